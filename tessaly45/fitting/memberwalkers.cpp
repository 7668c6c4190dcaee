#include "tessaly45/fitting/memberwalkers.h"

#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/memberbodies.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/member/memberdraw.h"
#include "tessaly45/run/runwalkers.h"
#include "tessaly45/run/segment.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

namespace {

constexpr int kSolidKind = 2;

bool passes(const TevbGeCurveSweep& sweep, int endFilter) {
    if (endFilter == 1) return !sweep.isFlagBit3();
    if (endFilter == 2) return sweep.isFlagBit3();
    return true;
}

// A fitting definition open for read while it lives.
class OpenDefinition {
public:
    explicit OpenDefinition(const ZkDbObjectId& id) {
        if (id.isNull() || TevbDbFittingDef::openAndCast(def_, id, ZkDb::kForRead) != Zkad::eOk)
            def_ = nullptr;
    }
    ~OpenDefinition() {
        if (def_) def_->close();
    }
    OpenDefinition(const OpenDefinition&) = delete;
    OpenDefinition& operator=(const OpenDefinition&) = delete;
    explicit operator bool() const { return def_ != nullptr; }
    const TevbDbFittingDef& operator*() const { return *def_; }

private:
    TevbDbFittingDef* def_ = nullptr;
};

// --- what the member walks ask of runs and fittings ----------------------------------------

Zkad::ErrorStatus runPlainBodies(TevbAcisBody& target, const ZkDbObject& member,
                                 const ZkGeMatrix3d& transform, ZkDbDatabase* db) {
    const auto* run = TevbDbSegment::cast(&member);
    if (!run) return Zkad::eWrongObjectType;
    return tevbAddRunSweepBodies(target, 0, *run, transform, 0.0, db);
}

Zkad::ErrorStatus runListBodies(TevbAcisBody& target, int endFilter, const ZkDbObject& member,
                                const ZkGeMatrix3d& transform, double offset, ZkDbDatabase* db) {
    const auto* run = TevbDbSegment::cast(&member);
    if (!run) return Zkad::eWrongObjectType;
    return tevbAddRunBodies(target, endFilter, *run, transform, offset, db);
}

double runInsulation(const ZkDbObject& member) {
    const auto* run = TevbDbSegment::cast(&member);
    return run ? run->getInsulationThickness() : 0.0;
}

// The member's facet bodies are built on a read open (they are drawn graphics).
Zkad::ErrorStatus memberFacetBody(ZkDbObject& member, int type, Facetmodeler::Body& body) {
    auto* m = TevbDbBuildingServiceMember::cast(&member);
    if (!m) return Zkad::eWrongObjectType;
    return m->getFacetBody(body, type);
}

ZkGeMatrix3d fittingCoordSystem(const ZkDbObject& member) {
    const auto* fitting = TevbDbFitting::cast(&member);
    const TevbImpFitting* imp = fitting ? fitting->getImpForRead() : nullptr;
    return imp ? imp->coordSystem() : ZkGeMatrix3d::kIdentity;
}

bool fittingJoints(const ZkDbObject& member, ZkDbObjectId& first, ZkDbObjectId& second) {
    const auto* fitting = TevbDbFitting::cast(&member);
    if (!fitting || !fitting->isJoined()) return false;
    uint32_t index = 0;
    fitting->getFirstJoinedMember(first, index);
    fitting->getSecondJoinedMember(second, index);
    return true;
}

Zkad::ErrorStatus fittingPlainBodies(TevbAcisBody& target, const ZkDbObject& member,
                                     const ZkGeMatrix3d& transform, ZkDbDatabase* db) {
    const auto* fitting = TevbDbFitting::cast(&member);
    if (!fitting) return Zkad::eWrongObjectType;
    return tevbAddFittingBodies(target, 0, *fitting, transform, 0.0, db);
}

Zkad::ErrorStatus fittingListBodies(TevbAcisBody& target, int endFilter, const ZkDbObject& member,
                                    const ZkGeMatrix3d& transform, double offset,
                                    ZkDbDatabase* db) {
    const auto* fitting = TevbDbFitting::cast(&member);
    if (!fitting) return Zkad::eWrongObjectType;
    return tevbAddFittingBodies(target, endFilter, *fitting, transform, offset, db);
}

double fittingShell(const ZkDbObject& member) {
    const auto* fitting = TevbDbFitting::cast(&member);
    return fitting ? fitting->getShellThickness() : 0.0;
}

TevbMemberBodyCalls runCalls() {
    TevbMemberBodyCalls calls;
    calls.classOf = &TevbDbSegment::desc;
    calls.family = TevbMemberFamily::kRun;
    calls.coordSystem = &tevbRunCoordSystem;
    calls.endConnections = &tevbRunEndConnections;
    calls.addPlainBodies = &runPlainBodies;
    calls.addListBodies = &runListBodies;
    calls.outerThickness = &runInsulation;
    calls.facetBody = &memberFacetBody;
    return calls;
}

TevbMemberBodyCalls fittingCalls() {
    TevbMemberBodyCalls calls;
    calls.classOf = &TevbDbFitting::desc;
    calls.family = TevbMemberFamily::kFitting;
    calls.coordSystem = &fittingCoordSystem;
    calls.endConnections = &fittingJoints;
    calls.addPlainBodies = &fittingPlainBodies;
    calls.addListBodies = &fittingListBodies;
    calls.outerThickness = &fittingShell;
    calls.facetBody = &memberFacetBody;
    return calls;
}

// A fitting cuts its whole facet body out of the object it depends on through the second
// dependents query, unless the object is its own fitting definition.
Zkad::ErrorStatus fittingDependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                       Facetmodeler::Body& body) {
    const auto* fitting = TevbDbFitting::cast(dependent);
    if (fitting && object && fitting->getFittingDefId() == object->objectId())
        return Zkad::eNotApplicable;
    return tevbMemberDependentBody(dependent, object, body);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Fitting definitions and fittings

int tevbAddFittingDefSegmentBodies(const TevbDbFittingDef& definition, TevbAcisBody* solidTarget,
                                   int& solidCount, Facetmodeler::Body& facetBody, int& facetCount,
                                   void* drawTarget, const ZkGeMatrix3d& transform,
                                   const ZkGeVector3d& a, const ZkGeVector3d& v, int endFilter,
                                   ZkDbDatabase* db, double offset) {
    int code = -1;
    const int32_t count = definition.getSegmentCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbGeCurveSweep* segment = definition.getSegment(i);
        if (!segment || !passes(*segment, endFilter)) continue;
        Facetmodeler::Body piece;
        code = tevbClassifyCurveToView(solidTarget, &piece, drawTarget, transform, a, v, endFilter,
                                       db, *segment, offset, false, false);
        if (code == 3) ++solidCount;
        if (code == 1) {
            ++facetCount;
            facetBody.unite(piece);
        }
        if (code == -1) {
            solidCount = facetCount = 0;
            break;
        }
    }
    return code;
}

Zkad::ErrorStatus tevbAddFittingDefSweepBodies(TevbAcisBody& target, int endFilter,
                                               const TevbDbFittingDef& definition,
                                               const ZkGeMatrix3d& transform, double offset,
                                               ZkDbDatabase* db) {
    const int32_t count = definition.getSegmentCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbGeCurveSweep* segment = definition.getSegment(i);
        if (!segment || !passes(*segment, endFilter)) continue;
        const Zkad::ErrorStatus es =
            tevbAddSweepBody(&target, kSolidKind, db, *segment, transform, offset);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbAddTakeoffSweepBodies(TevbAcisBody& target, const TevbDbFitting& fitting,
                                            const ZkGeMatrix3d& transform, double offset,
                                            ZkDbDatabase* db) {
    const TevbImpFitting* imp = fitting.getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    const int32_t count = imp->getTakeoffSegmentCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbGeCurveSweep* segment = imp->getTakeoffSegment(i);
        if (!segment) continue;
        const Zkad::ErrorStatus es =
            tevbAddSweepBody(&target, kSolidKind, db, *segment, transform, offset);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbAddFittingBodies(TevbAcisBody& target, int endFilter,
                                       const TevbDbFitting& fitting, const ZkGeMatrix3d& transform,
                                       double offset, ZkDbDatabase* db) {
    // A fitting that uses its takeoff definition is shaped by that definition, placed by the
    // takeoff frame inside the fitting's own coordinates (as the fitting builds its own body).
    const bool takeoff =
        fitting.usesTakeoffDefinition() && !fitting.getTakeoffDefinitionId().isNull();
    const ZkDbObjectId defId =
        takeoff ? fitting.getTakeoffDefinitionId() : fitting.getFittingDefId();
    const ZkGeMatrix3d placed = takeoff ? transform * fitting.getTakeoffFrame() : transform;
    Zkad::ErrorStatus es = Zkad::eInvalidInput;
    {
        OpenDefinition def(defId);
        if (def) {
            es = tevbAddFittingDefSweepBodies(target, endFilter, *def, placed, offset, db);
            if (es != Zkad::eOk) return es;
        }
    }
    if (endFilter == 2) return es;
    return tevbAddTakeoffSweepBodies(target, fitting, transform, offset, db);
}

Zkad::ErrorStatus tevbAddEndFittingDefBodies(TevbAcisBody& target, int endFilter,
                                             const TevbDbFittingDef& definition, bool atEnd,
                                             double runLength, const ZkGeMatrix3d& transform,
                                             double offset, ZkDbDatabase* db) {
    if (endFilter == 1) return Zkad::eInvalidInput;
    ZkGeBoundBlock3d box;
    const Zkad::ErrorStatus es = definition.getBoundBlock(box);
    if (es != Zkad::eOk) return es;
    const double length = box.getMaxPoint().x - box.getMinPoint().x;
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    transform.getCoordSystem(o, x, y, z);
    ZkGeMatrix3d frame;
    if (atEnd)
        frame.setCoordSystem(o + x * (runLength - length), x, y, z);
    else
        frame.setCoordSystem(o + x * length, -x, -y, -z);
    return tevbAddFittingDefSweepBodies(target, endFilter, definition, frame, offset, db);
}

Zkad::ErrorStatus tevbAddRunBodies(TevbAcisBody& target, int endFilter, const TevbDbSegment& run,
                                   const ZkGeMatrix3d& transform, double offset, ZkDbDatabase* db) {
    Zkad::ErrorStatus es = Zkad::eInvalidInput;
    if (endFilter != 1) {
        const double length = run.getLength();
        for (const bool atEnd : {false, true}) {
            const bool alternative =
                atEnd ? run.usesEndAltFittingDef() : run.usesStartAltFittingDef();
            const ZkDbObjectId id =
                atEnd ? (alternative ? run.getEndAltFittingDefId() : run.getEndFittingDefId())
                      : (alternative ? run.getStartAltFittingDefId() : run.getStartFittingDefId());
            OpenDefinition def(id);
            if (!def) continue;
            es = tevbAddEndFittingDefBodies(target, endFilter, *def, atEnd, length, transform,
                                            offset, db);
            if (es != Zkad::eOk) return es;
        }
    }
    if (endFilter == 2) return es;
    return tevbAddRunSweepBodies(target, endFilter, run, transform, offset, db);
}

// ---------------------------------------------------------------------------------------------
// Registration

void tevbInstallRunAndFittingBodyCalls() {
    tevbRegisterMemberBodyCalls(runCalls());
    tevbRegisterMemberBodyCalls(fittingCalls());
    // Dependent runs are cut out of either query's body, fittings out of the second one's.
    tevbRegisterDependentBodyBuilder(TevbDbFitting::desc(), &fittingDependentBody, true);
    for (bool second : {false, true})
        tevbRegisterDependentBodyBuilder(TevbDbSegment::desc(), &tevbMemberDependentBody, second);
}

void tevbUninstallRunAndFittingBodyCalls() {
    tevbUnregisterMemberBodyCalls(&TevbDbSegment::desc);
    tevbUnregisterMemberBodyCalls(&TevbDbFitting::desc);
    tevbRegisterDependentBodyBuilder(TevbDbFitting::desc(), nullptr, true);
    for (bool second : {false, true})
        tevbRegisterDependentBodyBuilder(TevbDbSegment::desc(), nullptr, second);
}

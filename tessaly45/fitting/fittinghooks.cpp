/*
 * Answers what other code asks about runs, fittings and fitting definitions: their solid and facet
 * bodies, end gaps, extents, connection profiles and label curves. A table pairs each of the three
 * classes with a stateless kind object, and registering that table makes the kinds available. A
 * kind method typically casts the object it is given, reports a wrong type by status or by 0, and
 * hands the work to the object or to a shared body builder. Objects passed in stay as the caller
 * opened them, while definitions and styles opened here by id are closed again before the method
 * returns.
 */
#include "tessaly45/fitting/fittinghooks.h"

#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/fitting/memberwalkers.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/member/memberdraw.h"
#include "tessaly45/run/runwalkers.h"
#include "tessaly45/run/segment.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "tevmodeler/body.h"

#include <cmath>

namespace {

// What a definition takes up at its connection nearest to point (given in the definition's
// coordinates): the style's dimension of that connection; 0 when the definition does not open
// or has no such dimension.
double lengthAtNearestConnection(const ZkDbObjectId& defId, const ZkGePoint3d& point) {
    TevbDbFittingDef* def = nullptr;
    // A definition that fails to open counts as taking up nothing, so takeoffGap can subtract two
    // lengths without a status check.
    if (TevbDbFittingDef::openAndCast(def, defId, ZkDb::kForRead) != Zkad::eOk) return 0.0;
    double length = 0.0;
    // The length is reset on failure, so a value half written by the lookup cannot reach the
    // caller. The definition is closed below in both cases.
    if (def->getDimensionAtNearestConnection(point, length) != Zkad::eOk) length = 0.0;
    def->close();
    return length;
}

Zkad::ErrorStatus fittingEndPartBody(const ZkDbObject* definition, double offset,
                                     Facetmodeler::Body& body);

// The fitting definition a run has open (for read): its body builders keep what they build in
// the definition's cells under that read open. A definition in no drawing is its maker's to use
// as it stands. Null when the object is no definition or is not open.
TevbDbFittingDef* openedFittingDef(const ZkDbObject* object) {
    // The object is neither opened nor closed here. The caller's own open is used, so users of the
    // returned pointer must not close it.
    auto* def = TevbDbFittingDef::cast(const_cast<ZkDbObject*>(object));
    return def && def->assertReadEnabled() ? def : nullptr;
}

// The part a definition gives at a run's end, in its own coordinates: the plain body for an
// offset of 0, the insulation shell grown by the offset above 0, the lining shrunk by it below
// 0. The body is the caller's: it is filled, and left empty when the definition gives none.
Zkad::ErrorStatus fittingEndPartBody(const ZkDbObject* definition, double offset,
                                     Facetmodeler::Body& body) {
    // Clearing first keeps an earlier result out of the answer when the object turns out to be no
    // definition.
    body.init();
    TevbDbFittingDef* def = openedFittingDef(definition);
    if (!def) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es;
    // Offsets within 1e-8 of 0 count as no offset, so rounding noise does not ask for a paper-thin
    // shell. For example 5e-9 gives the plain body, 0.5 the shell, and -0.25 the lining; the
    // lining call receives the negative value with its sign.
    if (std::fabs(offset) <= 1e-8)
        es = def->getBody(body);
    else if (offset > 0.0)
        es = def->getShellBody(body, offset);
    else
        es = def->getLiningBody(body, offset);
    // A builder that fails midway may leave faces behind, and this keeps the promise of an empty
    // body on failure.
    if (es != Zkad::eOk) body.init();
    return es;
}

// The solid counterpart of fittingEndPartBody, with the same 1e-8 band and the same meaning of the
// offset's sign. The two must choose alike, or a run's facet and solid end parts would differ. The
// solid is emptied at the start and again on failure, so whatever it held before the call is lost.
Zkad::ErrorStatus fittingEndPartSolid(const ZkDbObject* definition, double offset,
                                      TevbAcisBody& solid) {
    solid.deleteBody();
    TevbDbFittingDef* def = openedFittingDef(definition);
    if (!def) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es;
    if (std::fabs(offset) <= 1e-8)
        es = def->getSolid(&solid);
    else if (offset > 0.0)
        es = def->getShellSolid(&solid, offset);
    else
        es = def->getLiningSolid(&solid, offset);
    if (es != Zkad::eOk) solid.deleteBody();
    return es;
}

// The fitting's curves in the label gaps' end-gap variant: the segments of its takeoff
// definition, placed by the takeoff frame and then by the fitting's own coordinates.
Zkad::ErrorStatus takeoffLabelCurves(TevbDbBuildingServiceMember* member,
                                     std::vector<std::unique_ptr<ZkGeCurve3d>>& out) {
    // The curves are appended to out, which is not cleared. A member that is no fitting, a fitting
    // without readable data, or a takeoff definition that does not open returns before anything is
    // added.
    TevbDbFitting* fitting = TevbDbFitting::cast(member);
    if (!fitting) return Zkad::eWrongObjectType;
    const TevbImpFitting* imp = fitting->getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    TevbDbFittingDef* def = nullptr;
    const Zkad::ErrorStatus es =
        TevbDbFittingDef::openAndCast(def, imp->getTakeoffDefinitionId(), ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    // Both matrices are read once, before the loop, since they are the same for each segment.
    const ZkGeMatrix3d frame = imp->getTakeoffFrame();
    const ZkGeMatrix3d placement = imp->coordSystem();
    for (int32_t j = 0; j < def->getSegmentCount(); ++j) {
        std::unique_ptr<ZkGeCurve3d> curve = def->getSegmentGeCurve(j);
        // A segment without a curve is skipped, so out can hold fewer curves than the definition
        // has segments, and a curve's position in out is not its segment number.
        if (!curve) continue;
        // The order matters: the frame takes the curve from the takeoff definition into the
        // fitting's coordinates, and the placement takes it on into the drawing. takeoffGap undoes
        // the same product, placement * frame, so the two have to change together.
        curve->transformBy(frame);
        curve->transformBy(placement);
        out.push_back(std::move(curve));
    }
    def->close();
    return Zkad::eOk;
}

Zkad::ErrorStatus takeoffLabelSplit(TevbDbBuildingServiceMember* member,
                                    const std::vector<ZkGePoint3d>& points,
                                    std::vector<std::unique_ptr<ZkGeCurve3d>>& out) {
    // The fitting does the splitting itself, and takeoffLabelCurves is not called on this path.
    TevbDbFitting* fitting = TevbDbFitting::cast(member);
    return fitting ? fitting->splitAtPoints(points, out) : Zkad::eWrongObjectType;
}

// ---------------------------------------------------------------------------------------------
// The member kinds of fittings and fitting definitions (the runs' kind, TevbRunKind, below).

// The member's facet bodies are built on a read open (they are drawn graphics).
Zkad::ErrorStatus memberFacetBody(ZkDbObject& member, int type, Facetmodeler::Body& body) {
    // Shared by the fittings' kind and by TevbRunKind. The type number is passed on unread, and
    // its meaning is left to the member.
    auto* m = TevbDbBuildingServiceMember::cast(&member);
    if (!m) return Zkad::eWrongObjectType;
    return m->getFacetBody(body, type);
}

// Solid bodies go to tevbAddFittingBodies, while gap and end-segment questions are answered from
// the fitting's placement and its definitions. A takeoff definition, where one is in use, matters
// to the gap and the label curves, but the joined end segment comes from the main definition.
class FittingKind : public TevbJoinedMemberKind<TevbDbFitting, TevbMemberFamily::kFitting> {
public:
    Zkad::ErrorStatus addPlainBodies(TevbAcisBody& target, const ZkDbObject& member,
                                     const ZkGeMatrix3d& transform,
                                     ZkDbDatabase* db) const override {
        const auto* fitting = TevbDbFitting::cast(&member);
        if (!fitting) return Zkad::eWrongObjectType;
        // The same builder as addListBodies, with an end filter of 0 and an offset of 0.0.
        return tevbAddFittingBodies(target, 0, *fitting, transform, 0.0, db);
    }
    Zkad::ErrorStatus addListBodies(TevbAcisBody& target, int endFilter, const ZkDbObject& member,
                                    const ZkGeMatrix3d& transform, double offset,
                                    ZkDbDatabase* db) const override {
        const auto* fitting = TevbDbFitting::cast(&member);
        if (!fitting) return Zkad::eWrongObjectType;
        return tevbAddFittingBodies(target, endFilter, *fitting, transform, offset, db);
    }
    double outerThickness(const ZkDbObject& member) const override {
        const auto* fitting = TevbDbFitting::cast(&member);
        // A fitting answers with its shell thickness and a run with its insulation thickness. An
        // object of another class gives 0, as this method has no status to return.
        return fitting ? fitting->getShellThickness() : 0.0;
    }
    Zkad::ErrorStatus facetBody(ZkDbObject& member, int type,
                                Facetmodeler::Body& body) const override {
        return memberFacetBody(member, type, body);
    }
    // A fitting cuts its whole facet body out of the object it depends on through the second
    // dependents query, unless the object is its own fitting definition.
    Zkad::ErrorStatus dependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                    Facetmodeler::Body& body, bool second) const override {
        // The first query is declined with eNotApplicable, which tells the caller that there is no
        // cut to make, as opposed to a cut that failed.
        if (!second) return Zkad::eNotApplicable;
        const auto* fitting = TevbDbFitting::cast(dependent);
        // The definition is recognised by comparing ids, so the object need not be cast. A
        // dependent that is no fitting, or a null object, passes this test and goes on to the
        // general member cut.
        if (fitting && object && fitting->getFittingDefId() == object->objectId())
            return Zkad::eNotApplicable;
        return tevbMemberDependentBody(dependent, object, body);
    }

    bool isFitting(const ZkDbObject& object) const override {
        return TevbDbFitting::cast(&object) != nullptr;
    }
    Zkad::ErrorStatus takeoffGap(const ZkDbObject& member, const ZkGePoint3d& point,
                                 bool& usesTakeoff, double& gap) const override {
        // Both outputs are set before the first return, so a caller reads no gap and no takeoff
        // even on an error.
        usesTakeoff = false;
        gap = 0.0;
        const auto* fitting = TevbDbFitting::cast(&member);
        if (!fitting) return Zkad::eWrongObjectType;
        const TevbImpFitting* imp = fitting->getImpForRead();
        // A fitting without a takeoff definition is a normal case: the answer is eOk with
        // usesTakeoff false and a gap of 0.
        if (!imp || !imp->usesTakeoffDefinition()) return Zkad::eOk;
        usesTakeoff = true;
        // The point in each definition's own coordinates.
        const ZkGeMatrix3d placement = imp->coordSystem();
        ZkGePoint3d inMain = point;
        // The inverse of the placement takes the drawing point into the main definition's
        // coordinates.
        inMain.transformBy(placement.inverse());
        ZkGePoint3d inTakeoff = point;
        // The takeoff definition sits in its own frame inside the fitting, so the point has to go
        // back through both matrices. With the main definition's point, the nearest connection
        // could come out as a different one.
        inTakeoff.transformBy((placement * imp->getTakeoffFrame()).inverse());
        // The gap is signed: a takeoff connection of 3 against a main connection of 2 gives 1, and
        // the reverse gives -1. A side that cannot be read counts as 0, so the other length then
        // stands alone.
        gap = lengthAtNearestConnection(imp->getTakeoffDefinitionId(), inTakeoff) -
              lengthAtNearestConnection(imp->getFittingDefId(), inMain);
        return Zkad::eOk;
    }

    // The run's end point in the fitting's coordinates, the definition's connection nearest to
    // it and that connection's segment; the style's part subtype.
    Zkad::ErrorStatus joinedEndSegment(const ZkDbObject& member, const ZkGePoint3d& point,
                                       TevbJoinedEndSegment& out) const override {
        const auto* fitting = TevbDbFitting::cast(&member);
        const TevbImpFitting* imp = fitting ? fitting->getImpForRead() : nullptr;
        if (!imp) return Zkad::eWrongObjectType;
        out.fitting = true;
        out.coordSystem = imp->coordSystem();
        out.point = out.coordSystem.inverse() * point;
        TevbDbFittingStyle* style = nullptr;
        // The style is optional here. When it does not open, partSubtype keeps the value it came
        // in with and the search for the segment goes on.
        if (TevbDbFittingStyle::openAndCast(style, fitting->getStyleId(), ZkDb::kForRead) ==
            Zkad::eOk) {
            out.partSubtype = style->getPartSubtype();
            style->close();
        }
        TevbDbFittingDef* def = nullptr;
        Zkad::ErrorStatus es =
            TevbDbFittingDef::openAndCast(def, fitting->getFittingDefId(), ZkDb::kForRead);
        if (es != Zkad::eOk) return es;
        int32_t nearest = 0;
        // If no nearest connection is found, out.connection keeps its incoming value, and the
        // segment lookup below uses that number.
        if (def->findNearestConnection(out.point, nearest) == Zkad::eOk) out.connection = nearest;
        const TevbGeCurveSweep* segment = def->getConnectionSegment(out.connection);
        if (segment) {
            // The curve and the two flags are taken while the definition is still open, because
            // the segment pointer belongs to the definition and must not be used after the close.
            out.path = segment->makeGeCurve();
            out.startConnection = segment->isStartConnection();
            out.endConnection = segment->isEndConnection();
        }
        def->close();
        // The path decides the result. Even on eInvalidInput the placement, the point and the
        // connection number have been filled in, so callers must look at the status and not at
        // those fields.
        return out.path ? Zkad::eOk : Zkad::eInvalidInput;
    }

    Zkad::ErrorStatus
    labelGapCurves(TevbDbBuildingServiceMember& member,
                   std::vector<std::unique_ptr<ZkGeCurve3d>>& out) const override {
        return takeoffLabelCurves(&member, out);
    }
    Zkad::ErrorStatus labelGapSplit(TevbDbBuildingServiceMember& member,
                                    const std::vector<ZkGePoint3d>& points,
                                    std::vector<std::unique_ptr<ZkGeCurve3d>>& out) const override {
        return takeoffLabelSplit(&member, points, out);
    }
};

// The fitting definitions' kind: what they take up along a run, their connections' profiles
// and their bodies.
class FittingDefKind : public TevbMemberKind {
public:
    Zkad::ErrorStatus definitionExtent(const ZkDbObject& object, double& extentX) const override {
        extentX = 0.0;
        const auto* def = TevbDbFittingDef::cast(&object);
        if (!def) return Zkad::eWrongObjectType;
        ZkGeBoundBlock3d block;
        const Zkad::ErrorStatus es = def->getBoundBlock(block);
        if (es != Zkad::eOk) return es;
        // The extent is the box's width along the definition's own x axis, wherever the box lies:
        // from x = -2 to x = 5 it is 7.
        extentX = block.getMaxPoint().x - block.getMinPoint().x;
        return Zkad::eOk;
    }
    Zkad::ErrorStatus connectionProfile(const ZkDbObject& object, int32_t connection,
                                        ZkDbObjectId& profileDefId) const override {
        const auto* def = TevbDbFittingDef::cast(&object);
        if (!def) return Zkad::eWrongObjectType;
        // The direction is needed only to make the call. The profile id is what this method
        // answers.
        ZkGeVector3d direction;
        return def->getConnectionDirection(connection, profileDefId, direction);
    }
    Zkad::ErrorStatus definitionStyleDimension(const ZkDbObject& object, bool& styleOpened,
                                               double& value) const override {
        // styleOpened lets the caller tell two failures apart: false means that the style could
        // not be reached, true with an error status means that the style was read but gave no
        // dimension.
        styleOpened = false;
        value = 0.0;
        const auto* def = TevbDbFittingDef::cast(&object);
        if (!def) return Zkad::eWrongObjectType;
        TevbDbFittingStyle* style = nullptr;
        const Zkad::ErrorStatus es =
            TevbDbFittingStyle::openAndCast(style, def->getFittingStyleId(), ZkDb::kForRead);
        if (es != Zkad::eOk) return es;
        styleOpened = true;
        // The record's connector dimension takes its argument as a dimension code.
        const Zkad::ErrorStatus answer = style->getConnectorDimension(1, value);
        style->close();
        return answer;
    }
    Zkad::ErrorStatus definitionFirstSegmentLength(const ZkDbObject& object,
                                                   double& length) const override {
        length = 0.0;
        const auto* def = TevbDbFittingDef::cast(&object);
        if (!def) return Zkad::eWrongObjectType;
        // A definition with a single segment answers 0 and not that segment's length, and so does
        // one whose first segment is missing. Both return eOk, so 0 is a valid answer and no sign
        // of failure.
        if (def->getSegmentCount() > 1)
            if (const TevbGeCurveSweep* first = def->getSegment(0)) length = first->getLength();
        return Zkad::eOk;
    }
    Zkad::ErrorStatus definitionBody(const ZkDbObject& object,
                                     Facetmodeler::Body& body) const override {
        body.init();
        // The type is tested here first so that a foreign object gives eWrongObjectType.
        // fittingEndPartBody would answer eInvalidInput, which after this test means that the
        // definition is not open for read.
        if (!TevbDbFittingDef::cast(&object)) return Zkad::eWrongObjectType;
        return fittingEndPartBody(&object, 0.0, body);
    }
    Zkad::ErrorStatus definitionConnectionPoints(const ZkDbObject& object,
                                                 std::vector<ZkGePoint3d>& points) const override {
        const auto* def = TevbDbFittingDef::cast(&object);
        if (!def) return Zkad::eWrongObjectType;
        return def->getConnectionPoints(points);
    }
    Zkad::ErrorStatus definitionConnectionProfileAt(const ZkDbObject& object,
                                                    const ZkGePoint3d& point,
                                                    ZkDbObjectId& profileDefId) const override {
        const auto* def = TevbDbFittingDef::cast(&object);
        if (!def) return Zkad::eWrongObjectType;
        ZkGePoint3d connectionPoint;
        ZkGeVector3d direction;
        // The connection is chosen by distance from the point, where connectionProfile takes its
        // number. The connection's own point and direction are dropped.
        return def->getNearestConnectionDirection(point, connectionPoint, direction, profileDefId);
    }
    Zkad::ErrorStatus endPartBody(const ZkDbObject& definition, double offset,
                                  Facetmodeler::Body& body) const override {
        return fittingEndPartBody(&definition, offset, body);
    }
    Zkad::ErrorStatus endPartSolid(const ZkDbObject& definition, double offset,
                                   TevbAcisBody& solid) const override {
        return fittingEndPartSolid(&definition, offset, solid);
    }
};

// The rows below store the addresses of these three objects, so they have static storage and are
// const. The kinds keep no data between calls.
const TevbRunKind kRunKind;
const FittingKind kFittingKind;
const FittingDefKind kFittingDefKind;
const TevbMemberKindRow kFittingKinds[] = {
    {&TevbDbSegment::desc, &kRunKind},
    {&TevbDbFitting::desc, &kFittingKind},
    {&TevbDbFittingDef::desc, &kFittingDefKind},
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The runs' member kind

Zkad::ErrorStatus TevbRunKind::addPlainBodies(TevbAcisBody& target, const ZkDbObject& member,
                                              const ZkGeMatrix3d& transform,
                                              ZkDbDatabase* db) const {
    const auto* run = TevbDbSegment::cast(&member);
    if (!run) return Zkad::eWrongObjectType;
    // Plain bodies use the run's sweep builder, while addListBodies uses tevbAddRunBodies with an
    // end filter and an offset. Unlike the fittings, a run therefore has two separate builders,
    // and a change to one does not reach the other.
    return tevbAddRunSweepBodies(target, 0, *run, transform, 0.0, db);
}

Zkad::ErrorStatus TevbRunKind::addListBodies(TevbAcisBody& target, int endFilter,
                                             const ZkDbObject& member,
                                             const ZkGeMatrix3d& transform, double offset,
                                             ZkDbDatabase* db) const {
    const auto* run = TevbDbSegment::cast(&member);
    if (!run) return Zkad::eWrongObjectType;
    return tevbAddRunBodies(target, endFilter, *run, transform, offset, db);
}

double TevbRunKind::outerThickness(const ZkDbObject& member) const {
    const auto* run = TevbDbSegment::cast(&member);
    return run ? run->getInsulationThickness() : 0.0;
}

Zkad::ErrorStatus TevbRunKind::facetBody(ZkDbObject& member, int type,
                                         Facetmodeler::Body& body) const {
    return memberFacetBody(member, type, body);
}

// Dependent runs are cut out of either query's body.
Zkad::ErrorStatus TevbRunKind::dependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                             Facetmodeler::Body& body, bool) const {
    return tevbMemberDependentBody(dependent, object, body);
}

// Sweeps go to the member sweep builder.
Zkad::ErrorStatus TevbRunKind::addSweepBody(void* target, int bodyKind, ZkDbDatabase* db,
                                            const TevbGeCurveSweep& sweep,
                                            const ZkGeMatrix3d& transform, double offset) const {
    return tevbAddSweepBody(target, bodyKind, db, sweep, transform, offset);
}

// The member walks' cuts of the drawing's dependents.
Zkad::ErrorStatus TevbRunKind::cutDependentBodies(TevbAcisBody& solid, const ZkDbObject* owner,
                                                  bool requireAny, bool second) const {
    // Both cuts take the same arguments and differ only in which dependents query they follow.
    // requireAny is passed through unchanged.
    return second ? tevbCutSecondDependentEndBodies(solid, owner, requireAny)
                  : tevbCutDependentEndBodies(solid, owner, requireAny);
}

// ---------------------------------------------------------------------------------------------
// Registration

void tevbRegisterFittingKinds() {
    tevbRegisterMemberKinds(kFittingKinds);
}

void tevbUnregisterFittingKinds() {
    // Takes the same table as the registration, so a row added to kFittingKinds is covered in both
    // directions.
    tevbUnregisterMemberKinds(kFittingKinds);
}

/*
 * Gives the run of another modifier, an extrusion or a path sweep, with its ends cut by planes.
 * The cut modifier is held by id and asked for its axis, its profile and its section each time, so
 * nothing derived from it is stored here. Building first finds a straight axis, then either passes
 * on the cut modifier's own body, when the planes change nothing, or builds the run again with cut
 * ends. Cut planes may be nested, and the axis and body requests then share one depth counter. The
 * cut modifier is hidden while this one stands for it.
 */
#include "zelcor45/objects/modcutplane.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/profile.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/bodyutils.h"
#include "zelcor45/objects/modcombine.h"
#include "zelcor45/objects/modpath.h"
#include "zelcor45/objects/profile.h"
#include "zk/db/database.h"
#include "zk/ge/matrix2d.h"

TEV_RX_DEFINE_FILED(TevbImpColModCutPlane, TevbImpColModifier, &TevbImpColModCutPlane::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColModCutPlane, TevbDbColModifier, &TevbDbColModCutPlane::create)

namespace {

// Nested cut planes reach their axis and body through one another. A drawing read from a file
// may nest them in a cycle: the depth is bounded, and a request beyond it finds nothing.
constexpr int kMaxNesting = 64;
// Raised by body requests and axis requests alike. A cut plane over an extrusion reaches 2 while
// building: one level for buildBody and one for axisLineOf within it. Each further cut plane below
// adds a level to the axis search.
int gNesting = 0;
struct Nesting {
    Nesting() { ++gNesting; }
    ~Nesting() { --gNesting; }
    bool tooDeep() const {
        // Level 64 still passes and level 65 is refused, the request having counted itself
        // already.
        if (gNesting > kMaxNesting) {
            tevbNoteBodyCutShort();
            return true;
        }
        return false;
    }
};

ZkDbObjectId ownIdOf(const TevImpObj* imp) {
    ZkDbObject* owner = tevImpDbObject(imp);
    return owner ? owner->objectId() : ZkDbObjectId();
}

// Whether the run needs no cut for the mode: the flagged ends' normals run along the axis.
bool needsNoCut(int32_t mode, const ZkGeVector3d& direction, const ZkGeVector3d& startNormal,
                const ZkGeVector3d& endNormal) {
    // A loose tolerance: an end that is square to the axis to within about a thousandth is taken
    // as it is, and not cut for a sliver.
    const ZkGeTol tol(0.001, 0.001);
    // Mode 0 looks at the start only, 1 at the end only, 2 at both, and -1 asks for no cut. With
    // mode 2, one slanted end is enough to need the cut. A value outside these goes on to the
    // cutting code.
    switch (mode) {
    case 0:
        return startNormal.isParallelTo(direction, tol);
    case 1:
        return endNormal.isParallelTo(direction, tol);
    case 2:
        return startNormal.isParallelTo(direction, tol) && endNormal.isParallelTo(direction, tol);
    case -1:
        return true;
    default:
        return false;
    }
}

} // namespace

Zkad::ErrorStatus TevbImpColModCutPlane::copyFrom(const ZkRxObject* other) {
    TevbImpColModifier::copyFrom(other);
    const TevbImpColModCutPlane* src = TevbImpColModCutPlane::cast(other);
    if (!src) return Zkad::eInvalidInput;
    startNormal_ = src->startNormal_;
    endNormal_ = src->endNormal_;
    cutModifierId_ = src->cutModifierId_;
    cutMode_ = src->cutMode_;
    return Zkad::eOk;
}
Zkad::ErrorStatus
TevbImpColModCutPlane::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    // The cut modifier is reported only when one is set, ahead of what the base adds.
    if (!cutModifierId_.isNull()) ids.push_back(cutModifierId_);
    return TevbImpColModifier::registerDependencies(ids);
}
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColModCutPlane::walkDwg(Self& self, Io& io) {
    // The order is the file layout, for reading and writing alike, and must not change.
    io.vector3d(self.startNormal_);
    io.vector3d(self.endNormal_);
    io.hardPointer(self.cutModifierId_);
    io.int16As(self.cutMode_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColModCutPlane)

std::unique_ptr<ZkGeLineSeg3d> TevbImpColModCutPlane::axisLineOf(const ZkDbObjectId& id) const {
    // Counted here and not in axisLine, because nested cut planes call back into this method
    // through their own axisLine.
    Nesting nesting;
    if (nesting.tooDeep()) return nullptr;
    TevbDbColModifier* m = nullptr;
    if (TevbDbColModifier::openAndCast(m, id, ZkDb::kForRead) != Zkad::eOk) return nullptr;
    std::unique_ptr<ZkGeLineSeg3d> axis;
    if (const auto* extrusion = TevbDbColModExtrusion::cast(m)) {
        axis = extrusion->extrusionAxis();
    } else if (const auto* path = TevbDbColModPath::cast(m)) {
        std::unique_ptr<ZkGeCurve3d> curve = path->axisCurve();
        // Only a sweep along a single straight segment has an axis to cut across. The type test is
        // what makes the downcast valid; any other curve is freed here and the result stays null.
        if (curve && curve->type() == ZkGe::kLineSeg3d)
            axis.reset(static_cast<ZkGeLineSeg3d*>(curve.release()));
    } else if (const auto* cut = TevbDbColModCutPlane::cast(m)) {
        // A nested cut plane passes on the axis of what it cuts, so the search goes down until it
        // meets an extrusion or a path.
        axis = cut->axisLine();
    }
    m->close();
    return axis;
}

std::unique_ptr<ZkGeLineSeg3d> TevbImpColModCutPlane::axisLine() const {
    return axisLineOf(cutModifierId_);
}
std::unique_ptr<ZkGeLineSeg3d> TevbImpColModCutPlane::axisSegment() const {
    return axisLine();
}
std::unique_ptr<ZkGeCurve3d> TevbImpColModCutPlane::axisCurve() const {
    return axisLine();
}

ZkDbObjectId TevbImpColModCutPlane::profileId() const {
    if (cutModifierId_.isNull()) return ZkDbObjectId();
    TevbDbColModifier* m = nullptr;
    if (TevbDbColModifier::openAndCast(m, cutModifierId_, ZkDb::kForRead) != Zkad::eOk)
        return ZkDbObjectId();
    ZkDbObjectId id;
    if (const auto* extrusion = TevbDbColModExtrusion::cast(m)) {
        id = extrusion->profileId();
    } else if (const auto* path = TevbDbColModPath::cast(m)) {
        id = path->startProfileId();
        // Only the end cut takes the end profile, and only if the path has one. Mode 2 cuts both
        // ends and still answers with the start profile. Below a nested cut plane neither branch
        // applies and the id stays null.
        if (cutMode_ == 1 && !path->endProfileId().isNull()) id = path->endProfileId();
    }
    m->close();
    return id;
}

// The run to cut, laid as the cut modifier lays it: an extrusion's with its mirror and
// rotation, a path sweep's with the profile the mode takes (the end profile for the end cut).
// False for a modifier of another class (a nested cut plane has no profile of its own).
bool TevbImpColModCutPlane::runSectionOf(TevbRunSection& out) const {
    TevbDbColModifier* m = nullptr;
    if (TevbDbColModifier::openAndCast(m, cutModifierId_, ZkDb::kForRead) != Zkad::eOk)
        return false;
    bool laid = false;
    if (const auto* extrusion = TevbDbColModExtrusion::cast(m)) {
        if (const TevbImpColModExtrusion* imp = extrusion->getImpForRead())
            laid = imp->runSection(out);
    } else if (const auto* path = TevbDbColModPath::cast(m)) {
        if (const TevbImpColModPath* imp = path->getImpForRead())
            laid = imp->runSection(out, cutMode_ == 1);
    }
    m->close();
    return laid;
}

// The cut run is the run the cut modifier sweeps (the same steps build both), built in the
// same frame and carried into the world by the same matrix, its flagged ends then cut.
std::unique_ptr<ZelcorAcisBody> TevbImpColModCutPlane::buildBody() const {
    Nesting nesting;
    if (nesting.tooDeep()) return nullptr;
    std::unique_ptr<ZkGeLineSeg3d> axis = axisLine();
    // Required even when no cut is made, so a sweep along a curved path gives no body here
    // whatever the mode.
    if (!axis) return nullptr;
    // The normals are compared with the axis as they are stored, before any change of frame. This
    // is also the one way in which a cut plane over another cut plane gets a body, since
    // runSectionOf has no section for it.
    if (needsNoCut(cutMode_, axis->direction(), startNormal_, endNormal_)) {
        TevbDbColModifier* m = nullptr;
        if (TevbDbColModifier::openAndCast(m, cutModifierId_, ZkDb::kForRead) != Zkad::eOk)
            return nullptr;
        std::unique_ptr<ZelcorAcisBody> b = m->body();
        m->close();
        return b;
    }
    TevbRunSection run;
    if (!runSectionOf(run)) return nullptr;
    // The section lies in its own frame while the normals do not, so they are taken through the
    // inverse matrix before the cut. The finished body then goes back through the matrix itself.
    const ZkGeMatrix3d toRun = run.toWorld.inverse();
    std::unique_ptr<ZelcorAcisBody> body = tevbBuildEndCutBody(
        run.axis.get(), cutMode_, run.shape.get(), toRun * startNormal_, toRun * endNormal_);
    // A body that could not be carried over is dropped, as it would be left standing in the frame
    // of the run.
    if (body && !tevbCarryBody(*body, run.toWorld)) return nullptr;
    return body;
}

Zkad::ErrorStatus TevbImpColModCutPlane::getExtentsPoints(std::vector<ZkGePoint3d>& points) const {
    std::unique_ptr<ZelcorAcisBody> built = body();
    if (!built) return Zkad::eNullObjectPointer;
    std::unique_ptr<ZkGeLineSeg3d> axis = axisLine();
    // The box is aligned to the axis, and an axis of zero length has no direction to align it to.
    if (!axis || axis->length() == 0.0) return Zkad::eNullObjectPointer;
    return tevbAppendAlignedBoxCorners(built.get(), axis->direction(), points);
}

ZkGeVector3d TevbImpColModCutPlane::startNormal() const {
    return startNormal_;
}
Zkad::ErrorStatus TevbImpColModCutPlane::setStartNormal(const ZkGeVector3d& normal) {
    // An equal normal returns before the object is marked modified, so it needs no write access.
    if (normal.isEqualTo(startNormal_)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    startNormal_ = normal;
    return Zkad::eOk;
}
ZkGeVector3d TevbImpColModCutPlane::endNormal() const {
    return endNormal_;
}
Zkad::ErrorStatus TevbImpColModCutPlane::setEndNormal(const ZkGeVector3d& normal) {
    if (normal.isEqualTo(endNormal_)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    endNormal_ = normal;
    return Zkad::eOk;
}
ZkDbObjectId TevbImpColModCutPlane::cutModifierId() const {
    return cutModifierId_;
}
Zkad::ErrorStatus TevbImpColModCutPlane::setCutModifierId(const ZkDbObjectId& id) {
    if (id == cutModifierId_) return Zkad::eOk;
    const ZkDbObjectId self = ownIdOf(this);
    // Asked before anything changes, and it also refuses the cut plane itself. An object without
    // an id is in nobody's tree, so it skips the search.
    if (!self.isNull() && tevbModifierContains(id, self)) return Zkad::eInvalidInput;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    // The modifier cut so far is shown again before the new one is hidden; otherwise it would stay
    // invisible with nothing left that stands for it.
    if (!cutModifierId_.isNull()) setChildVisibility(cutModifierId_, ZkDb::kVisible);
    cutModifierId_ = id;
    setChildVisibility(id, ZkDb::kInvisible);
    return Zkad::eOk;
}
int32_t TevbImpColModCutPlane::cutMode() const {
    return cutMode_;
}
Zkad::ErrorStatus TevbImpColModCutPlane::setCutMode(int32_t mode) {
    return TevImpObj::setField(cutMode_, mode);
}

Zkad::ErrorStatus TevbDbColModCutPlane::subErase(bool erasing) {
    const Zkad::ErrorStatus es = TevDbShell::subErase(erasing);
    if (es != Zkad::eOk) return es;
    // Done only after the base class has accepted the change, so a refused erase does not show the
    // uncut run next to the cut one.
    if (TevbImpColModCutPlane* imp = getImpForWrite())
        imp->setChildVisibility(imp->cutModifierId(), erasing ? ZkDb::kVisible : ZkDb::kInvisible);
    return Zkad::eOk;
}

// The same forwarding scheme as for the combining modifiers, with a single list and pair of
// classes.
#define TEV_OPS_FILE "zelcor45/objects/modcutplane.ops"
#define TEV_OPS_DB TevbDbColModCutPlane
#define TEV_OPS_IMP TevbImpColModCutPlane
#include "tevbase/opsforward.inc"

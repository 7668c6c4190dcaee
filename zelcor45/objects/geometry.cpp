/*
 * Implements the 2D geometry of work planes, points and lines, and keeps it in step with the
 * dimension solver and with projected sources. The base class holds the work plane, the source and
 * the fixed and projected flags; the point adds its position, the line a stored segment and the
 * ids of its end points. Solver nodes are not members but are looked up by object id. When a
 * source changes, dependencyChanged leads to updateFromSource, which projects again and hands the
 * moves to the solver. A projection is worked out in full before anything is marked or changed.
 */
#include "zelcor45/objects/geometry.h"
#include "zk/ge/finite.h"

#include "dcm2d/dcm2d.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zelcor45/objects/bodyutils.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/session.h"
#include "zelcor45/objects/solverutils.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

TEV_RX_DEFINE_FILED(TevbImpColGeometry, TevbImpColObject, &TevbImpColGeometry::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColGeometry, TevbDbColObject, &TevbDbColGeometry::create)
TEV_RX_DEFINE_FILED(TevbImpColPoint2d, TevbImpColGeometry, &TevbImpColPoint2d::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColPoint2d, TevbDbColGeometry, &TevbDbColPoint2d::create)
TEV_RX_DEFINE_FILED(TevbImpColLine2d, TevbImpColGeometry, &TevbImpColLine2d::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColLine2d, TevbDbColGeometry, &TevbDbColLine2d::create)

namespace {

// The dimension system of a work plane, null when it does not open or has none.
DCM_dimension_system* systemOfWorkPlane(const ZkDbObjectId& id) {
    if (id.isNull()) return nullptr;
    // The pointer object closes the plane again on return, so callers work with the system while
    // the plane is not held open by this function.
    ZkDbObjectPointer<TevbDbColWorkPlane> plane(id, ZkDb::kForRead);
    return plane ? plane->dimensionSystem() : nullptr;
}

} // namespace

// ---- geometry base ----

Zkad::ErrorStatus TevbImpColGeometry::copyFrom(const ZkRxObject* other) {
    // The solver node is not copied: it is kept under the object's id, so a copy has none until it
    // is added to a system itself.
    TevbImpColObject::copyFrom(other);
    const TevbImpColGeometry* src = TevbImpColGeometry::cast(other);
    if (!src) return Zkad::eInvalidInput;
    geometryType_ = src->geometryType_;
    workPlaneId_ = src->workPlaneId_;
    sourceId_ = src->sourceId_;
    sourceIndex_ = src->sourceIndex_;
    fixed_ = src->fixed_;
    projected_ = src->projected_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpColGeometry::walkDwg(Self& self, Io& io) {
    io.int16As(self.geometryType_);
    io.hardPointer(self.workPlaneId_);
    io.hardPointer(self.sourceId_);
    io.int16(self.sourceIndex_);
    io.flag(self.fixed_);
    io.flag(self.projected_);
    // This must follow all the fields, because it uses both the work plane id and the fixed flag
    // just read. After a failed read they cannot be relied on, so the solver is left alone.
    if constexpr (Io::isReading())
        if (io.ok()) self.followUndoneFixed();
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColGeometry)

// An undo or redo puts the fixed flag back by reading the kept state, past setFixed: the kit's
// fixed state follows it here, as setFixed makes it follow, or the solver would hold the
// geometry as the undone change left it. A drawing read from its file has no nodes yet (its
// planes build their systems from the flags).
void TevbImpColGeometry::followUndoneFixed() const {
    ZkDbObject* owner = tevImpDbObject(this);
    ZkDbDatabase* db = owner ? owner->database() : nullptr;
    if (!db || !db->isUndoing()) return;
    syncFixedState(systemOfWorkPlane(workPlaneId_));
}

Zkad::ErrorStatus TevbImpColGeometry::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    if (!workPlaneId_.isNull()) ids.push_back(workPlaneId_);
    // The source counts only while the geometry is projected. A source id that is merely stored
    // does not make the geometry depend on it.
    if (projected_ && !sourceId_.isNull()) ids.push_back(sourceId_);
    return TevbImpColObject::registerDependencies(ids);
}

bool TevbImpColGeometry::isProjected() const {
    return projected_;
}
Zkad::ErrorStatus TevbImpColGeometry::setProjected(bool on) {
    if (on == projected_) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    projected_ = on;
    return Zkad::eOk;
}
int16_t TevbImpColGeometry::sourceIndex() const {
    return sourceIndex_;
}
ZkDbObjectId TevbImpColGeometry::sourceId() const {
    return sourceId_;
}
// The base form only records the source and the index. The point and the line have their own
// forms, which also project the source and then come back here through takeSource.
Zkad::ErrorStatus TevbImpColGeometry::setSource(const ZkDbObjectId& id, int16_t index) {
    if (id == sourceId_ && index == sourceIndex_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    sourceId_ = id;
    sourceIndex_ = index;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColGeometry::sourceSilhouette(const ZkDbObjectId& sourceId,
                                                       TevbSilhouette& silhouette) const {
    if (sourceId.isNull()) return Zkad::eNullObjectId;
    ZkGePlane plane;
    // The plane and its matrix are copied out so that the work plane is closed before the
    // modifier's body is built. With the matrix passed on, the silhouette comes back in the work
    // plane's coordinates, and callers can use x and y directly as 2D positions.
    ZkGeMatrix3d toWorld;
    {
        TevbDbColWorkPlane* wp = nullptr;
        const Zkad::ErrorStatus es =
            TevbDbColWorkPlane::openAndCast(wp, workPlaneId(), ZkDb::kForRead);
        if (es != Zkad::eOk) return es;
        plane = wp->plane();
        toWorld = wp->matrix();
        wp->close();
    }
    return tevbModifierSilhouette(sourceId, plane, silhouette, &toWorld);
}

void TevbImpColGeometry::takeSource(const ZkDbObjectId& id, int16_t index,
                                    const std::vector<ZkDbObjectId>& made) {
    // The qualified name picks the base form, which just stores the values. The derived forms end
    // by calling this method, so going through them here would lead round in a circle.
    TevbImpColGeometry::setSource(id, index);
    setProjected(true);
    setFixed(true);
    // Only end points newly created by the caller still have to be assigned to the work plane. A
    // projected point passes an empty list and stops here.
    if (made.empty()) return;
    ZkDbObject* owner = tevImpDbObject(this);
    ZelcorSession* session =
        owner && owner->database() ? tevbGetSession(owner->database()) : nullptr;
    if (!session) return;
    session->begin();
    tevbAssignToWorkPlane(made, workPlaneId());
    session->end();
}
int32_t TevbImpColGeometry::geometryType() const {
    return geometryType_;
}

// The node is looked up by the owner's object id on each call. Null means there is no owner or no
// node under that id, and callers treat both as not being in the solver.
TevbSolverNode TevbImpColGeometry::solverNode() const {
    ZkDbObject* owner = tevImpDbObject(this);
    return owner ? tevbSolverNodeForId(owner->objectId()) : nullptr;
}

Zkad::ErrorStatus TevbImpColGeometry::setSolverNode(TevbSolverNode node) {
    ZkDbObject* owner = tevImpDbObject(this);
    if (!owner) return Zkad::eNullObjectPointer;
    tevbSetSolverNodeForId(owner->objectId(), node);
    return Zkad::eOk;
}

// This and the next three methods are the answers of a geometry without a shape of its own; the
// point and the line put their own in place where they have one.
Zkad::ErrorStatus TevbImpColGeometry::transformBy(const ZkGeMatrix2d& /*m*/) {
    return Zkad::eNotApplicable;
}
ZkGeCurve2d* TevbImpColGeometry::curve2d() const {
    return nullptr;
}
ZkGePoint2d TevbImpColGeometry::closestPointTo(const ZkGePoint2d& /*p*/) const {
    return ZkGePoint2d::kOrigin;
}
Zkad::ErrorStatus TevbImpColGeometry::getEndPoints(ZkGePoint2d& /*first*/,
                                                   ZkGePoint2d& /*second*/) const {
    return Zkad::eNotApplicable;
}
ZkDbObjectId TevbImpColGeometry::workPlaneId() const {
    return workPlaneId_;
}
Zkad::ErrorStatus TevbImpColGeometry::setWorkPlaneId(const ZkDbObjectId& id) {
    // Only the id is stored here. A node the geometry already has is neither removed nor added to
    // the new plane's system.
    if (id == workPlaneId_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    workPlaneId_ = id;
    return Zkad::eOk;
}
bool TevbImpColGeometry::isFixed() const {
    return fixed_;
}

// A projected geometry stays fixed (-32). The kit's fixed state follows at once when the work
// plane has a system and the geometry a node.
Zkad::ErrorStatus TevbImpColGeometry::setFixed(bool on) {
    if (on == fixed_) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    if (projected_ && !on) return kTevbProjectedStaysFixed;
    fixed_ = on;
    // The flag must be set before this call, because the kit's state is compared with it.
    syncFixedState(systemOfWorkPlane(workPlaneId_));
    return Zkad::eOk;
}

void TevbImpColGeometry::syncFixedState(DCM_dimension_system* system) const {
    auto* node = static_cast<DCM_g_node*>(solverNode());
    if (!system || !node) return;
    // DCM_fix is used here as a switch, for fixing as well as for freeing, so it is called only
    // when the two states differ. For example, a kit state of fixed with the flag off calls it to
    // free the node; calling it when both agree would flip a correct state.
    const bool kitFixed = DCM_status_g(system, node) == G_FIXED;
    if (kitFixed != fixed_) DCM_fix(system, node);
}

void TevbImpColGeometry::addNode(DCM_dimension_system* system) {
    if (!system) return;
    ZkDbObject* owner = tevImpDbObject(this);
    if (!owner) return;
    // The node is recorded before the fixed state is matched, since syncFixedState finds it
    // through solverNode(). Each call adds a node without looking for an earlier one, so it
    // belongs to the building of a system, once for each geometry.
    setSolverNode(DCM_add_g(system, tevbSolverHandle(owner->objectId())));
    syncFixedState(system);
}

// The base adds no node and only matches the fixed state of one that exists. The point and the
// line replace this with addNode.
void TevbImpColGeometry::addToSolver(DCM_dimension_system* system) {
    syncFixedState(system);
}

int TevbImpColGeometry::solverStatus() const {
    // 0 stands for no status: the geometry has no node, or its work plane does not open or has no
    // system. The node is tested first, which spares opening the plane.
    auto* node = static_cast<DCM_g_node*>(solverNode());
    if (!node) return 0;
    DCM_dimension_system* system = systemOfWorkPlane(workPlaneId_);
    return system ? DCM_status_g(system, node) : 0;
}

Zkad::ErrorStatus TevbDbColGeometry::subErase(bool erasing) {
    // The base goes first, so the work plane hears only of a change that really took place. The
    // flag is passed on because the same path serves erasing and bringing back.
    Zkad::ErrorStatus es = TevbDbColObject::subErase(erasing);
    if (es != Zkad::eOk) return es;
    tevbWorkPlaneMemberErased(this, workPlaneId(), erasing);
    return Zkad::eOk;
}

void TevbDbColGeometry::dependencyChanged() {
    if (isErased()) return;
    // The object may arrive open for read or for write. It is upgraded only when needed and
    // downgraded only if it was upgraded here, so the caller finds it in the mode it left it in.
    // If the upgrade fails, nothing is updated.
    const bool upgraded = !isWriteEnabled();
    if (upgraded && upgradeOpen() != Zkad::eOk) return;
    recordGraphicsModified();
    // Graphics are marked as changed for every geometry, but only a projected one takes new
    // positions from its source.
    if (TevbImpColGeometry* imp = getImpForWrite())
        if (imp->isProjected()) imp->updateFromSource();
    if (upgraded) downgradeOpen();
}

// ---- point ----

Zkad::ErrorStatus TevbImpColPoint2d::copyFrom(const ZkRxObject* other) {
    TevbImpColGeometry::copyFrom(other);
    const TevbImpColPoint2d* src = TevbImpColPoint2d::cast(other);
    if (!src) return Zkad::eInvalidInput;
    point_ = src->point_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpColPoint2d::walkDwg(Self& self, Io& io) {
    io.point2d(self.point_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColPoint2d)

ZkGePoint2d TevbImpColPoint2d::point() const {
    return point_;
}
Zkad::ErrorStatus TevbImpColPoint2d::setPoint(const ZkGePoint2d& p) {
    if (!zkgeUsable(p)) return Zkad::eInvalidInput;
    // A projected point gets its position from its source alone, so setting it by hand is refused.
    // setSource and updateFromSource write the field directly for this reason.
    if (isProjected()) return Zkad::eNotApplicable;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    point_ = p;
    return Zkad::eOk;
}
// A transform that is not usable, or that would carry the point out of the usable range, is
// refused and changes nothing (the solver's moves come through here too).
Zkad::ErrorStatus TevbImpColPoint2d::transformBy(const ZkGeMatrix2d& m) {
    // The move is tried on a copy, so the stored point stays as it was until every check has
    // passed. Unlike setPoint, a projected point is not refused here, which lets the solver carry
    // it after its source.
    ZkGePoint2d moved = point_;
    moved.transformBy(m);
    if (!zkgeAllUsable(m, moved)) return Zkad::eInvalidInput;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    point_ = moved;
    return Zkad::eOk;
}
ZkGePoint2d TevbImpColPoint2d::closestPointTo(const ZkGePoint2d& /*p*/) const {
    return point_;
}
void TevbImpColPoint2d::addToSolver(DCM_dimension_system* system) {
    addNode(system);
}

// Takes the source point from its own plane to the world, drops it square onto this point's plane
// and expresses it in that plane's coordinates. For a source at (2,3) on an upright plane whose x
// is world x and whose y is world z, the world point is (2,0,3); on the world xy plane it becomes
// (2,0). The result is written only on success.
Zkad::ErrorStatus TevbImpColPoint2d::projectSource(const ZkDbObjectId& sourceId,
                                                   ZkGePoint2d& projected) const {
    const ZkDbObjectId ownPlaneId = workPlaneId();
    if (sourceId.isNull() || ownPlaneId.isNull()) return Zkad::eNullObjectId;
    ZkDbObjectId sourcePlaneId;
    ZkGePoint2d at;
    {
        // The inner blocks close the source and its plane before the next object is opened.
        ZkDbObjectPointer<TevbDbColPoint2d> source(sourceId, ZkDb::kForRead);
        if (!source) return source.openStatus();
        sourcePlaneId = source->workPlaneId();
        at = source->point();
    }
    // A source on the same plane would project onto itself, so it is refused with its own status.
    if (sourcePlaneId == ownPlaneId) return kTevbSourceOnOwnPlane;
    ZkGePoint3d world(at.x, at.y, 0.0);
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> plane(sourcePlaneId, ZkDb::kForRead);
        if (!plane) return plane.openStatus();
        world.transformBy(plane->matrix());
    }
    ZkDbObjectPointer<TevbDbColWorkPlane> own(ownPlaneId, ZkDb::kForRead);
    if (!own) return own.openStatus();
    ZkGePoint3d onPlane = own->plane().closestPointTo(world);
    // The inverse matrix leads from the world back to plane coordinates, where a point on the
    // plane has z of 0, so x and y carry the whole position.
    onPlane.transformBy(own->matrix().inverse());
    projected = ZkGePoint2d(onPlane.x, onPlane.y);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColPoint2d::setSource(const ZkDbObjectId& id, int16_t index) {
    if (id == sourceId()) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    ZkGePoint2d projected;
    // The projection runs before the object is marked, so a source that cannot be projected leaves
    // the point and its old source as they were.
    const Zkad::ErrorStatus es = projectSource(id, projected);
    if (es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    point_ = projected;
    takeSource(id, index, {});
    return Zkad::eOk;
}

void TevbImpColPoint2d::updateFromSource() {
    ZkGePoint2d projected;
    // When the source no longer opens or projects, the point keeps its last position.
    if (projectSource(sourceId(), projected) != Zkad::eOk) return;
    const ZkGeVector2d move = projected - point_;
    // Without this test an unchanged position would still cause a solver move for each change
    // notice.
    if (move.isZeroLength()) return;
    // Without a node the solver has nothing to move and nothing held to the point to carry
    // along: the point takes its new position itself, or it would never follow its source.
    if (!solverNode()) {
        if (tevMarkModified(this)) point_ = projected;
        return;
    }
    // The move goes through the solver rather than into the field, so that geometry constrained to
    // this point can follow.
    tevbMoveGeometry(TevbDbColGeometry::cast(tevImpDbObject(this)), move);
}

// ---- line ----

Zkad::ErrorStatus TevbImpColLine2d::copyFrom(const ZkRxObject* other) {
    TevbImpColGeometry::copyFrom(other);
    const TevbImpColLine2d* src = TevbImpColLine2d::cast(other);
    if (!src) return Zkad::eInvalidInput;
    segment_ = src->segment_;
    startPointId_ = src->startPointId_;
    endPointId_ = src->endPointId_;
    leader_ = src->leader_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpColLine2d::walkDwg(Self& self, Io& io) {
    // The locals serve both directions: when writing they carry the stored ends out, when reading
    // they are overwritten and put back below once both ends are in.
    ZkGePoint2d start = self.segment_.startPoint();
    ZkGePoint2d end = self.segment_.endPoint();
    io.point2d(start);
    io.point2d(end);
    if constexpr (Io::isReading()) self.segment_.set(start, end);
    io.hardPointer(self.startPointId_);
    io.hardPointer(self.endPointId_);
    io.flag(self.leader_);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColLine2d)

Zkad::ErrorStatus TevbImpColLine2d::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    // A free line follows its end points, so it depends on them. A projected line follows its
    // source and moves the end points itself, so they are not listed for it.
    if (!isProjected()) {
        if (!startPointId_.isNull()) ids.push_back(startPointId_);
        if (!endPointId_.isNull()) ids.push_back(endPointId_);
    }
    return TevbImpColGeometry::registerDependencies(ids);
}

void TevbImpColLine2d::endPositions(bool& hasStart, ZkGePoint2d& start, bool& hasEnd,
                                    ZkGePoint2d& end) const {
    // A position is written only when its point opens; otherwise the caller's value stays as it
    // was. updateFromSource relies on this by filling in the stored ends beforehand.
    hasStart = hasEnd = false;
    if (!startPointId_.isNull()) {
        ZkDbObjectPointer<TevbDbColPoint2d> p(startPointId_, ZkDb::kForRead);
        if (p) {
            hasStart = true;
            start = p->point();
        }
    }
    if (!endPointId_.isNull()) {
        ZkDbObjectPointer<TevbDbColPoint2d> p(endPointId_, ZkDb::kForRead);
        if (p) {
            hasEnd = true;
            end = p->point();
        }
    }
}

ZkGeLineSeg2d TevbImpColLine2d::segment() const {
    bool hasStart = false, hasEnd = false;
    ZkGePoint2d start, end;
    endPositions(hasStart, start, hasEnd, end);
    // With only one end point, the stored segment supplies length and direction. With (0,0)-(4,0)
    // stored, a start point at (1,1) alone gives (1,1)-(5,1), and an end point at (6,2) alone
    // gives (2,2)-(6,2).
    const ZkGeVector2d along = segment_.endPoint() - segment_.startPoint();
    if (hasStart && hasEnd) {
        // Two points at the same place have no direction between them, so the stored segment
        // answers instead.
        if (zkgeSamePoint(start, end)) return segment_;
        return ZkGeLineSeg2d(start, end);
    }
    if (hasStart) return ZkGeLineSeg2d(start, start + along);
    if (hasEnd) return ZkGeLineSeg2d(end - along, end);
    return segment_;
}

ZkGeLineSeg2d TevbImpColLine2d::rawSegment() const {
    return segment_;
}

ZkGeCurve2d* TevbImpColLine2d::curve2d() const {
    bool hasStart = false, hasEnd = false;
    ZkGePoint2d start, end;
    endPositions(hasStart, start, hasEnd, end);
    // Stricter than segment(): there is no curve when neither end point opens or when both lie at
    // the same place, although segment() would then fall back on the stored one. The curve is new
    // on each call and belongs to the caller.
    const bool complete =
        (hasStart || hasEnd) && !(hasStart && hasEnd && zkgeSamePoint(start, end));
    return complete ? new ZkGeLineSeg2d(segment()) : nullptr;
}

Zkad::ErrorStatus TevbImpColLine2d::getEndPoints(ZkGePoint2d& first, ZkGePoint2d& second) const {
    const ZkGeLineSeg2d seg = segment();
    first = seg.startPoint();
    second = seg.endPoint();
    return Zkad::eOk;
}

// On the unbounded line through the stored segment.
ZkGePoint2d TevbImpColLine2d::closestPointTo(const ZkGePoint2d& p) const {
    // The factor t is not limited to 0 to 1, so the answer may lie beyond the ends. For a stored
    // (0,0)-(4,0) and p at (6,3), len2 is 16 and t is 24 / 16 = 1.5, which gives (6,0).
    const ZkGeVector2d along = segment_.endPoint() - segment_.startPoint();
    const double len2 = along.x * along.x + along.y * along.y;
    // A segment of no length would divide by zero; its start is then the only point to answer.
    if (len2 <= 0.0) return segment_.startPoint();
    const ZkGeVector2d to = p - segment_.startPoint();
    const double t = (to.x * along.x + to.y * along.y) / len2;
    return segment_.startPoint() + along * t;
}

Zkad::ErrorStatus TevbImpColLine2d::transformBy(const ZkGeMatrix2d& m) {
    // Only the stored segment moves. The end points are objects of their own, and segment() keeps
    // answering from them.
    ZkGeLineSeg2d moved = segment_;
    moved.transformBy(m);
    if (!zkgeAllUsable(m, moved.startPoint(), moved.endPoint())) return Zkad::eInvalidInput;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    segment_ = moved;
    return Zkad::eOk;
}

void TevbImpColLine2d::addToSolver(DCM_dimension_system* system) {
    addNode(system);
}

Zkad::ErrorStatus TevbImpColLine2d::projectSource(const ZkDbObjectId& sourceId, int16_t index,
                                                  ZkGeLineSeg2d& projected) const {
    TevbSilhouette silhouette;
    const Zkad::ErrorStatus es = sourceSilhouette(sourceId, silhouette);
    if (es != Zkad::eOk) return es;
    // No straight edges at all and an index beyond them are told apart by status. The index counts
    // within the straight edges only, not arcs or circles.
    if (silhouette.lines.empty()) return Zkad::eNullObjectPointer;
    if (index < 0 || static_cast<size_t>(index) >= silhouette.lines.size())
        return Zkad::eInvalidIndex;
    const ZkGeCurve3d& edge = *silhouette.lines[static_cast<size_t>(index)];
    const ZkGeInterval range = edge.interval();
    const ZkGePoint3d s = edge.evalPoint(range.lowerBound());
    const ZkGePoint3d e = edge.evalPoint(range.upperBound());
    // The silhouette is already in the work plane's coordinates, with z about 0, so leaving z out
    // is the whole projection.
    projected.set(ZkGePoint2d(s.x, s.y), ZkGePoint2d(e.x, e.y));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColLine2d::setSource(const ZkDbObjectId& id, int16_t index) {
    if (id == sourceId()) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    ZkGeLineSeg2d projected;
    // The new segment is found before any change, so a failure up to here leaves the line and its
    // end points alone.
    Zkad::ErrorStatus es = projectSource(id, index, projected);
    if (es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    segment_ = projected;
    ZkDbObject* owner = tevImpDbObject(this);
    ZkDbDatabase* db = owner ? owner->database() : nullptr;
    std::vector<ZkDbObjectId> made;
    // Pointers to the two id fields let one loop serve both ends and store a new point's id
    // straight into the line.
    ZkDbObjectId* ids[2] = {&startPointId_, &endPointId_};
    const ZkGePoint2d ends[2] = {projected.startPoint(), projected.endPoint()};
    for (int i = 0; i < 2; ++i) {
        // An end that already has its point keeps that object, and the solver moves it by the
        // difference, so whatever is constrained to it stays attached. If it does not open, the
        // loop goes on with the other end.
        if (!ids[i]->isNull()) {
            TevbDbColPoint2d* point = nullptr;
            es = TevbDbColPoint2d::openAndCast(point, *ids[i], ZkDb::kForWrite);
            if (es != Zkad::eOk) continue;
            tevbMoveGeometry(point, ends[i] - point->point());
            point->close();
            continue;
        }
        // A missing end gets a new point in model space. Its position is set while it is not yet
        // projected, since setPoint refuses a projected one.
        auto* point = new TevbDbColPoint2d;
        point->setPoint(ends[i]);
        ZkDbObjectId newId;
        // Without a drawing the null id makes the open fail, and the branch below cleans up.
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db ? db->modelSpaceId() : ZkDbObjectId(),
                                                      ZkDb::kForWrite);
        es = space ? space->appendZkDbEntity(newId, point) : space.openStatus();
        if (es != Zkad::eOk) {
            // The point was not taken into the drawing, so it is still owned here and must be
            // deleted.
            delete point;
            continue;
        }
        *ids[i] = newId;
        made.push_back(newId);
        point->setWorkPlaneId(workPlaneId());
        // Once appended the point belongs to the drawing, so it is closed and not deleted. It is
        // closed before takeSource assigns the new points to the work plane.
        point->close();
    }
    // The source is stored and the flags are set once the ends are in place; only the points
    // created above go into the list.
    takeSource(id, index, made);
    return es;
}

void TevbImpColLine2d::updateFromSource() {
    ZkGeLineSeg2d projected;
    // If the source yields no edge at the stored index any more, the line keeps its last segment.
    if (projectSource(sourceId(), sourceIndex(), projected) != Zkad::eOk) return;
    bool hasStart = false, hasEnd = false;
    // The stored ends are the starting values, and endPositions replaces those whose points open.
    // Moves are thus measured from where the points are now. With the points at (0,0) and (3,0)
    // and a new projection (0,0)-(4,0), only the end moves, by (1,0).
    ZkGePoint2d now[2] = {segment_.startPoint(), segment_.endPoint()};
    endPositions(hasStart, now[0], hasEnd, now[1]);
    const ZkDbObjectId ids[2] = {startPointId_, endPointId_};
    const ZkGePoint2d to[2] = {projected.startPoint(), projected.endPoint()};
    // The two lists run in parallel: moves[k] belongs to moved[k], so they must be filled
    // together.
    std::vector<ZkDbObjectId> moved;
    std::vector<ZkGeMatrix2d> moves;
    bool anyMove = false;
    for (int i = 0; i < 2; ++i) {
        const ZkGeVector2d move = to[i] - now[i];
        if (move.isZeroLength()) continue;
        anyMove = true;
        // An end without its point object has nothing to move in the solver.
        if (ids[i].isNull()) continue;
        ZkGeMatrix2d m;
        m.setToTranslation(move);
        moved.push_back(ids[i]);
        moves.push_back(m);
    }
    // A move of an end without a point object still counts here, because the stored segment has to
    // follow it.
    if (!anyMove || !tevMarkModified(this)) return;
    segment_ = projected;
    // Both ends go to the solver in one call, not one after the other, so it gets the whole change
    // of the line at once.
    tevbMoveGeometries(moved, moves);
}

ZkDbObjectId TevbImpColLine2d::startPointId() const {
    return startPointId_;
}
ZkDbObjectId TevbImpColLine2d::endPointId() const {
    return endPointId_;
}

// The stored segment starts at the new point unless the point lies on its end.
Zkad::ErrorStatus TevbImpColLine2d::setStartPointId(const ZkDbObjectId& id) {
    if (id == startPointId_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    startPointId_ = id;
    // A null id leaves the stored segment as it is. Otherwise only this end changes: with
    // (0,0)-(4,0) stored, a point at (1,1) gives (1,1)-(4,0). A point at (4,0) is skipped here,
    // since the segment would shrink to nothing and lose its direction.
    if (!id.isNull()) {
        ZkDbObjectPointer<TevbDbColPoint2d> p(id, ZkDb::kForRead);
        if (p && !zkgeSamePoint(p->point(), segment_.endPoint()))
            segment_.set(p->point(), segment_.endPoint());
    }
    tevNotifyChanged(this);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColLine2d::setEndPointId(const ZkDbObjectId& id) {
    if (id == endPointId_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    endPointId_ = id;
    // The mirror of setStartPointId: the start is kept, and a point lying on it does not change
    // the stored segment.
    if (!id.isNull()) {
        ZkDbObjectPointer<TevbDbColPoint2d> p(id, ZkDb::kForRead);
        if (p && !zkgeSamePoint(p->point(), segment_.startPoint()))
            segment_.set(segment_.startPoint(), p->point());
    }
    tevNotifyChanged(this);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColLine2d::setPointIds(const ZkDbObjectId& start,
                                                const ZkDbObjectId& end) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    // The start goes first, so the end point is compared with a segment that may already begin at
    // the new start.
    setStartPointId(start);
    return setEndPointId(end);
}

Zkad::ErrorStatus TevbImpColLine2d::setSegment(const ZkGeLineSeg2d& segment) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    // Only the stored segment is replaced. While an end point is attached, segment() still takes
    // that end from the point.
    segment_ = segment;
    tevNotifyChanged(this);
    return Zkad::eOk;
}

ZkGeVector2d TevbImpColLine2d::direction() const {
    // This and startPoint() read the stored segment, not the end points, so they can differ from
    // segment() after a point has moved on its own.
    return segment_.direction();
}
ZkGePoint2d TevbImpColLine2d::startPoint() const {
    return segment_.startPoint();
}
bool TevbImpColLine2d::isLeader() const {
    return leader_;
}
Zkad::ErrorStatus TevbImpColLine2d::setLeader(bool on) {
    if (on == leader_) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    leader_ = on;
    return Zkad::eOk;
}

// Each of the three blocks names an operation list and the class pair it belongs to just before
// the include. The list and the pair must match, so a new geometry class needs a block of its own.
#define TEV_OPS_FILE "zelcor45/objects/geometry.ops"
#define TEV_OPS_DB TevbDbColGeometry
#define TEV_OPS_IMP TevbImpColGeometry
#include "tevbase/opsforward.inc"
// The names get new values here, which the language allows only once the include has undefined
// them.
#define TEV_OPS_FILE "zelcor45/objects/point2d.ops"
#define TEV_OPS_DB TevbDbColPoint2d
#define TEV_OPS_IMP TevbImpColPoint2d
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/line2d.ops"
#define TEV_OPS_DB TevbDbColLine2d
#define TEV_OPS_IMP TevbImpColLine2d
#include "tevbase/opsforward.inc"

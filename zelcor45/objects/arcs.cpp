/*
 * Implements the circular and elliptical arc objects of a drawing: geometry, filing, editing and,
 * for circular arcs, following a projected source. A circular arc is held twice, as the stored
 * arc_ and as two point objects named by its ids; arc() rebuilds the current shape from the
 * points, with the stored centre and radius as a guide. tevbNormalizeArc turns an arc
 * counter-clockwise, and reversed_ records that the stored start belongs to the end point object;
 * arc() and moveStoredEnd use that flag to pair ids with stored ends. Setters need tevMarkModified
 * to succeed before they change geometry. The elliptical arc has no point objects and keeps the
 * values it was read from, so an unchanged one is filed with the same numbers.
 */
#include "zelcor45/objects/arcs.h"

#include <cstring>
#include "zk/ge/finite.h"
#include "tevbase/samevalue.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zelcor45/objects/bodyutils.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/session.h"
#include "zelcor45/objects/solverutils.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <memory>

TEV_RX_DEFINE_FILED(TevbImpColCircArc2d, TevbImpColGeometry, &TevbImpColCircArc2d::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColCircArc2d, TevbDbColGeometry, &TevbDbColCircArc2d::create)
TEV_RX_DEFINE_FILED(TevbImpColEllipArc2d, TevbImpColGeometry, &TevbImpColEllipArc2d::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColEllipArc2d, TevbDbColGeometry, &TevbDbColEllipArc2d::create)

namespace {

// Two pi, a whole turn in radians.
constexpr double kFullTurn = 6.283185307179586;

// Takes the point at the middle of the parameter range. On a circular arc that is also halfway
// along its length: angles 0 to pi give the point at pi/2.
ZkGePoint2d midPointOf(const ZkGeCurve2d& curve) {
    const ZkGeInterval range = curve.interval();
    return curve.evalPoint(0.5 * (range.lowerBound() + range.upperBound()));
}

// The range of a full turn is what makes the result a closed arc, which is how callers later
// recognise a circle.
ZkGeCircArc2d wholeCircle(const ZkGePoint2d& center, double radius) {
    return ZkGeCircArc2d(center, radius, 0.0, kFullTurn);
}

// The counter-clockwise arc about `center` from `from` to `to` (both on the circle of radius
// `radius`): the complement of the clockwise arc between them.
ZkGeCircArc2d counterClockwise(const ZkGePoint2d& center, double radius, const ZkGePoint2d& from,
                               const ZkGePoint2d& to) {
    const ZkGeVector2d a = (from - center).normal();
    const ZkGeVector2d b = (to - center).normal();
    // atan2 gives the signed angle from a to b, above -pi and up to pi. For a = (1,0) and b =
    // (0,-1) it is -pi/2, and adding a turn gives the counter-clockwise sweep of 3pi/2. Equal
    // directions give 0 and so become a full turn.
    double sweep = std::atan2(a.crossProduct(b), a.dotProduct(b));
    if (sweep <= 0.0) sweep += kFullTurn;
    return ZkGeCircArc2d(center, radius, 0.0, sweep, a);
}

// The position of a point object; false when it does not open.
bool positionOf(const ZkDbObjectId& id, ZkGePoint2d& at, Zkad::ErrorStatus* es = nullptr) {
    TevbDbColPoint2d* p = nullptr;
    const Zkad::ErrorStatus status = TevbDbColPoint2d::openAndCast(p, id, ZkDb::kForRead);
    if (es) *es = status;
    // On failure the output point keeps the value it had, which updateFromSource uses as its
    // fallback. The open status goes to es when the caller passed one.
    if (status != Zkad::eOk) return false;
    at = p->point();
    p->close();
    return true;
}

} // namespace

// Rewrites an open arc as a counter-clockwise one over the same points: start angle 0, end angle
// equal to the sweep, reference vector towards the start. An arc from (1,0) through (0,-1) to
// (-1,0) comes out starting at (-1,0) with angles 0 to pi, and clockwise is set to true. For a
// closed arc, or three points that define no circle, both the arc and the flag stay as they were.
void tevbNormalizeArc(ZkGeCircArc2d& arc, bool* clockwise) {
    if (arc.isClosed()) return;
    const ZkGePoint2d s = arc.startPoint(), m = midPointOf(arc), e = arc.endPoint();
    ZkGeCircArc3d through;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    through.set(ZkGePoint3d(s.x, s.y, 0.0), ZkGePoint3d(m.x, m.y, 0.0), ZkGePoint3d(e.x, e.y, 0.0),
                error);
    if (error != ZkGe::kOk) return;
    // The normal of a circle laid through three points follows their order: +Z when they run
    // counter-clockwise, -Z when clockwise. Reversing the parameter keeps the points and swaps the
    // ends, so it has to happen before the start point and angles are read below.
    const bool turned = through.normal().isEqualTo(-ZkGeVector3d::kZAxis);
    if (turned) through.reverseParam();
    if (clockwise) *clockwise = turned;
    const ZkGePoint3d c = through.center();
    const ZkGePoint3d start = through.startPoint();
    const ZkGeVector2d ref = ZkGeVector2d(start.x - c.x, start.y - c.y).normal();
    arc.set(ZkGePoint2d(c.x, c.y), through.radius(), 0.0, through.endAng() - through.startAng(),
            ref, false);
}

// ---- circular arc ----

Zkad::ErrorStatus TevbImpColCircArc2d::copyFrom(const ZkRxObject* other) {
    // The base part is copied before the class is checked, so an object of another class gives
    // eInvalidInput with the base part already handed over.
    TevbImpColGeometry::copyFrom(other);
    const TevbImpColCircArc2d* src = TevbImpColCircArc2d::cast(other);
    if (!src) return Zkad::eInvalidInput;
    arc_ = src->arc_;
    // The filed points and their flag travel together, so that a copy of an arc just read writes
    // the same three points as its source.
    std::copy(src->filedPoints_, src->filedPoints_ + 3, filedPoints_);
    keepFiledPoints_ = src->keepFiledPoints_;
    startPointId_ = src->startPointId_;
    endPointId_ = src->endPointId_;
    fullCircle_ = src->fullCircle_;
    reversed_ = src->reversed_;
    return Zkad::eOk;
}

// A whole circle files its radius and centre, an arc three of its points; either is rebuilt
// and normalised when read, the orientation read from the file kept.
template <class Self, class Io> Zkad::ErrorStatus TevbImpColCircArc2d::walkDwg(Self& self, Io& io) {
    // The circle flag has to be filed first because it decides which of the two layouts follows.
    io.flag(self.fullCircle_);
    io.flag(self.reversed_);
    // Cleared before the branch: a circle has no filed points, and values left from an earlier
    // read must not be written for it.
    if constexpr (Io::isReading()) self.keepFiledPoints_ = false;
    if (self.fullCircle_) {
        double radius = self.arc_.radius();
        ZkGePoint2d center = self.arc_.center();
        io.real(radius);
        io.point2d(center);
        if constexpr (Io::isReading()) self.arc_ = wholeCircle(center, radius);
    } else {
        // Points kept from reading are written back as they were read. Recomputing them from the
        // normalised arc could change their last digits, and for an arc filed clockwise it would
        // also swap start and end. When reading, these initial values are simply overwritten.
        const bool kept = self.keepFiledPoints_;
        ZkGePoint2d start = kept ? self.filedPoints_[0] : self.arc_.startPoint();
        ZkGePoint2d middle = kept ? self.filedPoints_[1] : midPointOf(self.arc_);
        ZkGePoint2d end = kept ? self.filedPoints_[2] : self.arc_.endPoint();
        io.point2d(start);
        io.point2d(middle);
        io.point2d(end);
        if constexpr (Io::isReading()) {
            ZkGe::ErrorCondition error = ZkGe::kOk;
            self.arc_.set(start, middle, end, error);
            self.filedPoints_[0] = start;
            self.filedPoints_[1] = middle;
            self.filedPoints_[2] = end;
            self.keepFiledPoints_ = true;
        }
    }
    io.hardPointer(self.startPointId_);
    io.hardPointer(self.endPointId_);
    // The null flag pointer leaves reversed_ as read. It already describes the arc's orientation,
    // and taking it from this turn would replace the filed value.
    if constexpr (Io::isReading()) tevbNormalizeArc(self.arc_, nullptr);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColCircArc2d)

Zkad::ErrorStatus TevbImpColCircArc2d::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    // A projected arc leaves its end points out, since there the dependence runs the other way:
    // updateFromSource moves the points to match the source.
    if (!isProjected()) {
        if (!startPointId_.isNull()) ids.push_back(startPointId_);
        if (!endPointId_.isNull()) ids.push_back(endPointId_);
    }
    return TevbImpColGeometry::registerDependencies(ids);
}

// Lays the stored arc through three points given in stored order, not in the order of the point
// objects, then brings both flags in line with the result.
void TevbImpColCircArc2d::setStoredThrough(const ZkGePoint2d& start, const ZkGePoint2d& middle,
                                           const ZkGePoint2d& end) {
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc_.set(start, middle, end, error);
    arcChanged();
    // The stored arc was counter-clockwise, starting at the end point object when reversed, and
    // the new one is laid through the same ends in the same order: only a turn of its own
    // changes which object it starts at.
    bool turned = false;
    tevbNormalizeArc(arc_, &turned);
    // An exclusive or: an arc already reversed that turns once more gives false, because two swaps
    // bring the start point object back to the stored start. Without a turn the flag is unchanged.
    reversed_ = reversed_ != turned;
    fullCircle_ = arc_.isClosed();
}

// Gives the arc as the point objects stand now, which may differ from arc_ after a point has
// moved. If either point does not open, as with the null ids of a circle, the stored circle is
// returned whole.
ZkGeCircArc2d TevbImpColCircArc2d::arc() const {
    const ZkGePoint2d c = arc_.center();
    const double r = arc_.radius();
    ZkGePoint2d p1, p2;
    if (!positionOf(startPointId_, p1) || !positionOf(endPointId_, p2)) return wholeCircle(c, r);
    // From here on p1 is the stored start and p2 the stored end, so the way from p1 to p2 is
    // counter-clockwise.
    if (reversed_) std::swap(p1, p2);
    const ZkGePoint2d m = p1 + (p2 - p1) * 0.5;
    // Finds the direction for a third point on the stored circle. Normally it runs from the centre
    // to the middle of the chord; for a half circle the two coincide, and p1 - c turned by a
    // quarter is used instead. With c = (0,0), p1 = (1,0) and p2 = (-1,0) that gives (0,1), on the
    // counter-clockwise side.
    ZkGeVector2d d = zkgeSamePoint(m, c) ? ZkGeVector2d(-(p1 - c).y, (p1 - c).x) : m - c;
    d = d.normal();
    ZkGeCircArc2d through;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    through.set(p1, c + d * r, p2, error);
    // Points on one straight line define no circle, so the last stored arc stands in.
    if (error != ZkGe::kOk) return arc_;
    if (zkgeSamePoint(p1, p2)) return wholeCircle(c, r);
    // Counter-clockwise from p1 to p2 on the circle through the three points: the arc itself,
    // or the complement of a clockwise one.
    ZkGeCircArc2d result = counterClockwise(through.center(), through.radius(), p1, p2);
    tevbNormalizeArc(result, nullptr);
    return result;
}

// The stored arc as it is, without opening the point objects; compare arc().
ZkGeCircArc2d TevbImpColCircArc2d::rawArc() const {
    return arc_;
}

Zkad::ErrorStatus TevbImpColCircArc2d::setArcThroughPoints(const ZkDbObjectId& startId,
                                                           const ZkGePoint2d& middle,
                                                           const ZkDbObjectId& endId) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    ZkGePoint2d start, end;
    Zkad::ErrorStatus es = Zkad::eOk;
    // Both points must open before arc_ is touched, so a failure here leaves the geometry
    // unchanged and returns the open status.
    if (!positionOf(startId, start, &es)) return es;
    if (!positionOf(endId, end, &es)) return es;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc_.set(start, middle, end, error);
    arcChanged();
    // The arc runs from the start point to the end point as set, not yet normalised: the id
    // setters find both ends where they are and store the ids and nothing else.
    reversed_ = false;
    setStartPointId(startId);
    setEndPointId(endId);
    // Only now is the orientation recorded. Start (1,0), middle (0,-1) and end (-1,0) leave the
    // stored arc starting at (-1,0) and reversed_ true. Doing this before the id setters would
    // make them compare each point with a different stored end.
    tevbNormalizeArc(arc_, &reversed_);
    fullCircle_ = arc_.isClosed();
    return Zkad::eOk;
}

// Replaces the stored arc but not the ids, so arc() still takes its ends from the point objects
// while both of them open.
Zkad::ErrorStatus TevbImpColCircArc2d::setArc(const ZkGeCircArc2d& arc) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    arc_ = arc;
    arcChanged();
    tevbNormalizeArc(arc_, &reversed_);
    fullCircle_ = arc_.isClosed();
    return Zkad::eOk;
}

ZkDbObjectId TevbImpColCircArc2d::startPointId() const {
    return startPointId_;
}
ZkDbObjectId TevbImpColCircArc2d::endPointId() const {
    return endPointId_;
}

// The stored arc is set to end on the new point at the end the point stands for unless it ends
// there already. The stored arc is counter-clockwise: a reversed arc's start point is the stored
// arc's end and its end point the stored arc's start.
void TevbImpColCircArc2d::moveStoredEnd(const ZkDbObjectId& id, bool atStart) {
    ZkGePoint2d at;
    if (id.isNull() || !positionOf(id, at)) return;
    // True when the stored start has to move: the start point of an unreversed arc or the end
    // point of a reversed one.
    const bool storedStart = atStart != reversed_;
    if (zkgeSamePoint(at, storedStart ? arc_.startPoint() : arc_.endPoint())) return;
    // The old middle and the other end are held, so radius and centre follow from the move. Moving
    // the end of (1,0), (0,1), (-1,0) to (0,-1) keeps the unit circle and widens the sweep from pi
    // to 3pi/2.
    if (storedStart)
        setStoredThrough(at, midPointOf(arc_), arc_.endPoint());
    else
        setStoredThrough(arc_.startPoint(), midPointOf(arc_), at);
}

Zkad::ErrorStatus TevbImpColCircArc2d::setStartPointId(const ZkDbObjectId& id) {
    if (id == startPointId_) return Zkad::eOk;
    // Checked before the object is marked, so a refused id leaves no trace. A null id that gets
    // through is stored without changing the geometry, as moveStoredEnd ignores it.
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    startPointId_ = id;
    moveStoredEnd(id, true);
    tevNotifyChanged(this);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColCircArc2d::setEndPointId(const ZkDbObjectId& id) {
    if (id == endPointId_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    endPointId_ = id;
    moveStoredEnd(id, false);
    // Sent last, once both the id and the stored arc have their new values.
    tevNotifyChanged(this);
    return Zkad::eOk;
}

bool TevbImpColCircArc2d::isFullCircle() const {
    return fullCircle_;
}
ZkGePoint2d TevbImpColCircArc2d::center() const {
    return arc_.center();
}
double TevbImpColCircArc2d::radius() const {
    return arc_.radius();
}
Zkad::ErrorStatus TevbImpColCircArc2d::setRadius(double radius) {
    if (!zkgeUsable(radius)) return Zkad::eInvalidInput;
    // An equal radius counts as success and does not mark the object modified.
    if (tevSameValue(arc_.radius(), radius)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    arc_.setRadius(radius);
    arcChanged();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColCircArc2d::transformBy(const ZkGeMatrix2d& m) {
    ZkGePoint2d center = arc_.center();
    center.transformBy(m);
    // The test is made on a copy of the centre, so a matrix that is refused leaves the arc
    // unmarked and unchanged.
    if (!zkgeAllUsable(m, center)) return Zkad::eInvalidInput;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    arc_.transformBy(m);
    arcChanged();
    tevbNormalizeArc(arc_, nullptr);
    return Zkad::eOk;
}

// The curve is allocated here and the caller must delete it. It comes from arc() and so follows
// the point objects.
ZkGeCurve2d* TevbImpColCircArc2d::curve2d() const {
    return new ZkGeCircArc2d(arc());
}

// The box corners of the current arc's ends, or of the whole circle.
Zkad::ErrorStatus TevbImpColCircArc2d::getEndPoints(ZkGePoint2d& first, ZkGePoint2d& second) const {
    const ZkGeCircArc2d current = arc();
    if (fullCircle_) {
        const double r = current.radius();
        first = current.center() - ZkGeVector2d(r, r);
        second = current.center() + ZkGeVector2d(r, r);
        return Zkad::eOk;
    }
    // Only the ends count, not the bulge between them: the upper half of the unit circle gives
    // (-1,0) and (1,0), although it reaches up to (0,1).
    const ZkGePoint2d s = current.startPoint(), e = current.endPoint();
    first = ZkGePoint2d(std::min(s.x, e.x), std::min(s.y, e.y));
    second = ZkGePoint2d(std::max(s.x, e.x), std::max(s.y, e.y));
    return Zkad::eOk;
}

// Measured on the stored arc, so no point object is opened.
ZkGePoint2d TevbImpColCircArc2d::closestPointTo(const ZkGePoint2d& p) const {
    return arc_.closestPointTo(p);
}

void TevbImpColCircArc2d::addToSolver(DCM_dimension_system* system) {
    addNode(system);
}

// Fetches the source's outline and flattens one of its edges by dropping z. Nothing in the object
// changes, so setSource and updateFromSource can try it before they mark anything.
Zkad::ErrorStatus TevbImpColCircArc2d::projectSource(const ZkDbObjectId& sourceId, int16_t index,
                                                     ZkGeCircArc2d& projected) const {
    TevbSilhouette silhouette;
    const Zkad::ErrorStatus es = sourceSilhouette(sourceId, silhouette);
    if (es != Zkad::eOk) return es;
    // The index counts within one list only, circles for a full circle and arcs otherwise, so the
    // same number names different edges in the two cases. An empty list is reported apart from an
    // index out of range.
    const auto& edges = fullCircle_ ? silhouette.circles : silhouette.arcs;
    if (edges.empty()) return Zkad::eNullObjectPointer;
    if (index < 0 || static_cast<size_t>(index) >= edges.size()) return Zkad::eInvalidIndex;
    const ZkGeCurve3d& edge = *edges[static_cast<size_t>(index)];
    if (fullCircle_) {
        const auto& circle = static_cast<const ZkGeCircArc3d&>(edge);
        projected = wholeCircle(ZkGePoint2d(circle.center().x, circle.center().y), circle.radius());
        return Zkad::eOk;
    }
    const ZkGeInterval range = edge.interval();
    // An arc edge is used only through the general curve interface, so it is sampled at the start,
    // middle and end of its parameter range and the flat arc is laid through these three points.
    const ZkGePoint3d s = edge.evalPoint(range.lowerBound());
    const ZkGePoint3d m = edge.evalPoint(0.5 * (range.lowerBound() + range.upperBound()));
    const ZkGePoint3d e = edge.evalPoint(range.upperBound());
    ZkGe::ErrorCondition error = ZkGe::kOk;
    projected.set(ZkGePoint2d(s.x, s.y), ZkGePoint2d(m.x, m.y), ZkGePoint2d(e.x, e.y), error);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColCircArc2d::setSource(const ZkDbObjectId& id, int16_t index) {
    if (id == sourceId()) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    ZkGeCircArc2d projected;
    // The projection is tried before marking, so a source without a fitting edge leaves this arc
    // as it was.
    Zkad::ErrorStatus es = projectSource(id, index, projected);
    if (es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    arc_ = projected;
    arcChanged();
    fullCircle_ = arc_.isClosed();
    tevbNormalizeArc(arc_, nullptr);
    ZkDbObject* owner = tevImpDbObject(this);
    ZkDbDatabase* db = owner ? owner->database() : nullptr;
    // Collects the points created below, not those that existed already; takeSource receives this
    // list.
    std::vector<ZkDbObjectId> made;
    if (!fullCircle_) {
        ZkDbObjectId* ids[2] = {&startPointId_, &endPointId_};
        const ZkGePoint2d ends[2] = {arc_.startPoint(), arc_.endPoint()};
        for (int i = 0; i < 2; ++i) {
            // An end without a point object gets a new one in model space, marked projected and
            // fixed. An existing point is marked the same way and moved to the projected end.
            if (ids[i]->isNull()) {
                auto* point = new TevbDbColPoint2d;
                point->setPoint(ends[i]);
                point->setWorkPlaneId(workPlaneId());
                point->setProjected(true);
                point->setFixed(true);
                ZkDbObjectId newId;
                ZkDbObjectPointer<ZkDbBlockTableRecord> space(
                    db ? db->modelSpaceId() : ZkDbObjectId(), ZkDb::kForWrite);
                es = space ? space->appendZkDbEntity(newId, point) : space.openStatus();
                if (es != Zkad::eOk) {
                    // A point that was not appended does not belong to the database, so it is
                    // deleted here. After a successful append it is only closed, because the
                    // database then owns it.
                    delete point;
                    continue;
                }
                point->close();
                *ids[i] = newId;
                made.push_back(newId);
                continue;
            }
            TevbDbColPoint2d* point = nullptr;
            es = TevbDbColPoint2d::openAndCast(point, *ids[i], ZkDb::kForWrite);
            if (es != Zkad::eOk) continue;
            point->setProjected(true);
            point->setFixed(true);
            // The move is a difference: a point at (2,0) whose end is now at (2,3) is shifted by
            // (0,3).
            tevbMoveGeometry(point, ends[i] - point->point());
            point->close();
        }
    }
    takeSource(id, index, made);
    return es;
}

void TevbImpColCircArc2d::updateFromSource() {
    ZkGeCircArc2d projected;
    // A source that cannot be projected at the moment leaves the arc in its last shape.
    if (projectSource(sourceId(), sourceIndex(), projected) != Zkad::eOk) return;
    if (fullCircle_) {
        if (tevMarkModified(this)) {
            arc_ = projected;
            arcChanged();
        }
        return;
    }
    const ZkDbObjectId ids[2] = {startPointId_, endPointId_};
    ZkGePoint2d old[2] = {arc_.startPoint(), arc_.endPoint()};
    const ZkGePoint2d now[2] = {projected.startPoint(), projected.endPoint()};
    std::vector<ZkDbObjectId> moved;
    std::vector<ZkGeMatrix2d> moves;
    for (int i = 0; i < 2; ++i) {
        // Starts from where the point object really is; if it does not open, the stored end set
        // above remains as the old position.
        positionOf(ids[i], old[i]);
        const ZkGeVector2d move = now[i] - old[i];
        if (move.isZeroLength()) continue;
        ZkGeMatrix2d m;
        m.setToTranslation(move);
        moved.push_back(ids[i]);
        moves.push_back(m);
    }
    if (moved.empty() || !tevMarkModified(this)) return;
    arc_ = projected;
    arcChanged();
    // The shifts are gathered first and carried out in one call, after the arc itself holds its
    // new shape.
    tevbMoveGeometries(moved, moves);
}

// ---- elliptical arc ----

Zkad::ErrorStatus TevbImpColEllipArc2d::copyFrom(const ZkRxObject* other) {
    TevbImpColGeometry::copyFrom(other);
    const TevbImpColEllipArc2d* src = TevbImpColEllipArc2d::cast(other);
    if (!src) return Zkad::eInvalidInput;
    ellipse_ = src->ellipse_;
    // With the values read copied too, the copy files the same numbers as its source.
    read_ = src->read_;
    hasRead_ = src->hasRead_;
    return Zkad::eOk;
}

namespace {

// Compares bit patterns, not values: 0.0 and -0.0 differ here, while a NaN matches a NaN with the
// same bits. An ordinary comparison would call both cases the other way round.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

ZkGeEllipArc2d ellipseOf(const ZkGePoint2d& center, const ZkGeVector2d& major,
                         const ZkGeVector2d& minor, double majorRadius, double minorRadius,
                         double startAng, double endAng) {
    ZkGeEllipArc2d e;
    e.set(center, major, minor, majorRadius, minorRadius, startAng, endAng);
    return e;
}

bool sameEllipse(const ZkGeEllipArc2d& a, const ZkGeEllipArc2d& b) {
    return sameBits(a.center().x, b.center().x) && sameBits(a.center().y, b.center().y) &&
           sameBits(a.majorAxis().x, b.majorAxis().x) &&
           sameBits(a.majorAxis().y, b.majorAxis().y) &&
           sameBits(a.minorAxis().x, b.minorAxis().x) &&
           sameBits(a.minorAxis().y, b.minorAxis().y) &&
           sameBits(a.majorRadius(), b.majorRadius()) &&
           sameBits(a.minorRadius(), b.minorRadius()) && sameBits(a.startAng(), b.startAng()) &&
           sameBits(a.endAng(), b.endAng());
}

} // namespace

// Chooses the values to write. The ellipse is rebuilt from the values read and compared with the
// current one; if they agree bit for bit, the values read go back as they were, even where the
// geometry class reports them in another form. Setters therefore need not clear hasRead_: a change
// shows up in the comparison, and undoing it exactly brings the old values back.
TevbImpColEllipArc2d::Filed TevbImpColEllipArc2d::toFile() const {
    const Filed& r = read_;
    if (hasRead_ && sameEllipse(ellipseOf(r.center, r.major, r.minor, r.majorRadius, r.minorRadius,
                                          r.startAng, r.endAng),
                                ellipse_))
        return r;
    const ZkGeEllipArc2d& e = ellipse_;
    return {e.center(),      e.majorAxis(), e.minorAxis(), e.majorRadius(),
            e.minorRadius(), e.startAng(),  e.endAng()};
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpColEllipArc2d::walkDwg(Self& self, Io& io) {
    // Writing takes its values from here; reading overwrites them one by one in the same fixed
    // order.
    Filed f = self.toFile();
    io.point2d(f.center);
    io.vector2d(f.major);
    io.vector2d(f.minor);
    io.real(f.majorRadius);
    io.real(f.minorRadius);
    io.real(f.startAng);
    io.real(f.endAng);
    if constexpr (Io::isReading())
        if (io.status() == Zkad::eOk) {
            // The ellipse and the values read are replaced together, and only after a good read,
            // so a failed one leaves the former ellipse in place.
            self.ellipse_.set(f.center, f.major, f.minor, f.majorRadius, f.minorRadius, f.startAng,
                              f.endAng);
            self.read_ = f;
            self.hasRead_ = true;
        }
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColEllipArc2d)

ZkGeEllipArc2d TevbImpColEllipArc2d::ellipse() const {
    return ellipse_;
}
Zkad::ErrorStatus TevbImpColEllipArc2d::setEllipse(const ZkGeEllipArc2d& ellipse) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    ellipse_ = ellipse;
    return Zkad::eOk;
}
ZkGePoint2d TevbImpColEllipArc2d::center() const {
    return ellipse_.center();
}
Zkad::ErrorStatus TevbImpColEllipArc2d::setCenter(const ZkGePoint2d& center) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    const ZkGeEllipArc2d& e = ellipse_;
    ellipse_.set(center, e.majorAxis(), e.minorAxis(), e.majorRadius(), e.minorRadius(),
                 e.startAng(), e.endAng());
    return Zkad::eOk;
}
double TevbImpColEllipArc2d::majorRadius() const {
    return ellipse_.majorRadius();
}
Zkad::ErrorStatus TevbImpColEllipArc2d::setMajorRadius(double radius) {
    if (!zkgeUsable(radius)) return Zkad::eInvalidInput;
    // An unchanged radius returns before marking. Otherwise the ellipse is set anew from its own
    // centre, axes, other radius and angles, with just this value replaced.
    if (tevSameValue(ellipse_.majorRadius(), radius)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    const ZkGeEllipArc2d e = ellipse_;
    ellipse_.set(e.center(), e.majorAxis(), e.minorAxis(), radius, e.minorRadius(), e.startAng(),
                 e.endAng());
    return Zkad::eOk;
}
double TevbImpColEllipArc2d::minorRadius() const {
    return ellipse_.minorRadius();
}
Zkad::ErrorStatus TevbImpColEllipArc2d::setMinorRadius(double radius) {
    if (!zkgeUsable(radius)) return Zkad::eInvalidInput;
    if (tevSameValue(ellipse_.minorRadius(), radius)) return Zkad::eOk;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    const ZkGeEllipArc2d e = ellipse_;
    ellipse_.set(e.center(), e.majorAxis(), e.minorAxis(), e.majorRadius(), radius, e.startAng(),
                 e.endAng());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColEllipArc2d::transformBy(const ZkGeMatrix2d& m) {
    ZkGePoint2d center = ellipse_.center();
    center.transformBy(m);
    // As with the circular arc, the moved centre is tested on a copy before the ellipse is marked
    // or changed.
    if (!zkgeAllUsable(m, center)) return Zkad::eInvalidInput;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    ellipse_.transformBy(m);
    return Zkad::eOk;
}

// A new copy of the ellipse, which the caller must delete.
ZkGeCurve2d* TevbImpColEllipArc2d::curve2d() const {
    return new ZkGeEllipArc2d(ellipse_);
}

// Along the plane's axes, whatever the ellipse's direction.
Zkad::ErrorStatus TevbImpColEllipArc2d::getEndPoints(ZkGePoint2d& first,
                                                     ZkGePoint2d& second) const {
    // The radii serve directly as half width and half height, and the start and end angles play no
    // part: centre (10,10) with radii 4 and 2 gives (6,8) and (14,12), even for a quarter arc.
    const ZkGeVector2d half(ellipse_.majorRadius(), ellipse_.minorRadius());
    first = ellipse_.center() - half;
    second = ellipse_.center() + half;
    return Zkad::eOk;
}

ZkGePoint2d TevbImpColEllipArc2d::closestPointTo(const ZkGePoint2d& p) const {
    return ellipse_.closestPointTo(p);
}

void TevbImpColEllipArc2d::addToSolver(DCM_dimension_system* system) {
    addNode(system);
}

// These three macros are the input of the include that follows. They are defined again with other
// values for the elliptical arc, so the include has to leave them undefined.
#define TEV_OPS_FILE "zelcor45/objects/circarc2d.ops"
#define TEV_OPS_DB TevbDbColCircArc2d
#define TEV_OPS_IMP TevbImpColCircArc2d
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/elliparc2d.ops"
#define TEV_OPS_DB TevbDbColEllipArc2d
#define TEV_OPS_IMP TevbImpColEllipArc2d
#include "tevbase/opsforward.inc"

// The draws of sketch geometry, work planes, constraints and profiles.
#include "zelcor45/display/disprep.h"
#include "zelcor45/display/drawhelpers.h"

#include "tevbase/entitydefaults.h"
#include "tevbase/geo.h"
#include "tevdisplay/stream.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/session.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/annotation.h"
#include "zk/db/database.h"
#include "zk/db/ray.h"
#include "zk/db/text.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/elliparc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include <cmath>
#include <memory>

namespace {

// The drawing's solve session, and whether it defers its updates now.
ZelcorSession* sessionOf(const TevStreamZkad* stream) {
    return tevbGetSession(tevStreamDatabase(stream));
}

bool isDeferring(const ZelcorSession* session) {
    // A drawing without a session counts as not deferring, so callers need no null test of their
    // own.
    return session && session->isDeferringUpdates();
}

// Passes the object's id to the session, which draws what it holds back for it. The callers do
// this after popping their transform, so it is not drawn under the work plane's matrix.
void drawDeferred(ZelcorSession* session, TevStreamZkad* stream, const TevbDbColObject* obj) {
    if (session && obj) session->drawDeferredObjects(stream, obj->objectId());
}

// Draws a temporary entity and deletes it.
void drawTemporary(TevStreamZkad* stream, std::unique_ptr<ZkDbEntity> entity) {
    // The entity is freed when this returns, so ownership ends here and the caller's pointer is
    // empty after the move.
    stream->drawEntity(entity.get(), 1);
}

// A zero vector has no direction to normalize, so the fallback takes its place: (3,4) gives
// (0.6,0.8), while (0,0) with the X axis as fallback gives (1,0).
ZkGeVector3d unitOr(const ZkGeVector2d& v, const ZkGeVector2d& fallback) {
    ZkGeVector2d u = v;
    if (u.isZeroLength()) u = fallback;
    u.normalize();
    return tevVector3dFrom2d(u);
}

} // namespace

// --- point ----------------------------------------------------------------------------------

bool TevbDbDispRepColPoint2d::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* point = TevbDbColPoint2d::cast(drawnObjectOf(data));
    if (!point) return false;
    // A null stream leaves the class null, and the test further down returns before the stream is
    // used for drawing.
    const ZkRxClass* cls = stream ? stream->isA() : nullptr;
    double s = 0.05;
    if (ZkDbDatabase* db = tevStreamDatabase(stream)) s = db->pdsize();
    // Streams outside the graphics class have no view-relative size here, so a negative point size
    // is used by its amount: -5 gives 5. Without a drawing s stays 0.05.
    if (cls && !cls->isDerivedFrom(tevGraphicsStreamClass()))
        s = std::fabs(s);
    else if (tevStreamDatabase(stream))
        s = tevbViewRelativeSize(stream);
    // Leaves before the transform is pushed, so there is nothing to pop. A stream that wants no
    // markers counts as drawn.
    if (!cls || cls->isDerivedFrom(tevNoMarkerStreamClass())) return true;
    stream->pushTransform(tevbWorkPlaneMatrix(point->workPlaneId()));
    const ZkGePoint2d p = point->point();
    const double x = p.x, y = p.y;
    // Four strokes cross at the point: upright, level and the two diagonals. s is half the width:
    // at (2,3) with s 0.05 the upright runs from (2,2.95) to (2,3.05).
    stream->drawLineSeg2d(ZkGeLineSeg2d({x, y - s}, {x, y + s}), 0);
    stream->drawLineSeg2d(ZkGeLineSeg2d({x - s, y}, {x + s, y}), 0);
    stream->drawLineSeg2d(ZkGeLineSeg2d({x - s, y + s}, {x + s, y - s}), 0);
    stream->drawLineSeg2d(ZkGeLineSeg2d({x - s, y - s}, {x + s, y + s}), 0);
    ZelcorSession* session = sessionOf(stream);
    const bool deferring = isDeferring(session);
    stream->popTransform();
    if (deferring) drawDeferred(session, stream, point);
    return true;
}

Zkad::ErrorStatus TevbDbDispRepColPoint2d::getOsnapPoints(const ZkDbEntity* obj, int /*snapMode*/,
                                                          std::vector<ZkGePoint3d>& points) const {
    const auto* point = TevbDbColPoint2d::cast(obj);
    if (!point) return Zkad::eOk;
    // The stored point is in work plane coordinates, and the snap point must be in world
    // coordinates, hence the matrix.
    points.push_back(tevbWorkPlaneMatrix(point->workPlaneId()) * tevPoint3dFrom2d(point->point()));
    return Zkad::eOk;
}

// --- line -----------------------------------------------------------------------------------

bool TevbDbDispRepColLine2d::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* line = TevbDbColLine2d::cast(drawnObjectOf(data));
    if (!line) return false;
    ZelcorSession* session = sessionOf(stream);
    const bool deferring = isDeferring(session);
    const ZkGeMatrix3d t = tevbWorkPlaneMatrix(line->workPlaneId());
    // While updates are deferred the raw segment is read instead. It gives the direction, and a
    // start point when neither end exists; existing ends come from their point objects.
    const ZkGeLineSeg2d g = deferring ? line->rawSegment() : line->segment();

    // An end is there when its point opens; one the session answers belongs to the session.
    auto endAt = [&](const ZkDbObjectId& id, ZkGePoint2d& at) {
        TevbDbColPoint2d* p = nullptr;
        // Both eOk and eObjectFromSession give a usable point, but just the first was opened here
        // and must be closed. The position is copied out before that close.
        Zkad::ErrorStatus es = session ? session->openPoint2d(p, id, ZkDb::kForRead)
                                       : TevbDbColPoint2d::openAndCast(p, id, ZkDb::kForRead);
        if ((es != Zkad::eOk && es != Zkad::eObjectFromSession) || !p) return false;
        at = p->point();
        if (es == Zkad::eOk) p->close();
        return true;
    };
    ZkGePoint2d pa, pb;
    const bool a = endAt(line->startPointId(), pa);
    const bool b = endAt(line->endPointId(), pb);

    stream->pushTransform(t);
    // In work plane coordinates, from start to end; a segment of zero length falls back to the X
    // axis, so the infinite shapes below still have a direction.
    const ZkGeVector3d along = unitOr(g.endPoint() - g.startPoint(), ZkGeVector2d::kXAxis);
    // The ends that exist choose the shape: none gives an infinite line, one gives a ray from it,
    // two give a leader or a plain segment. The leader flag has no effect unless both ends are
    // there.
    if (!a && !b) {
        drawTemporary(stream,
                      std::make_unique<ZkDbXline>(tevPoint3dFrom2d(g.startPoint()), along));
    } else if (!a) {
        // With the start missing, the ray leaves the end point backwards, against the line's
        // direction: an end at (5,0) on a line along +X sends it towards -X.
        drawTemporary(stream, std::make_unique<ZkDbRay>(tevPoint3dFrom2d(pb), -along));
    } else if (!b) {
        drawTemporary(stream, std::make_unique<ZkDbRay>(tevPoint3dFrom2d(pa), along));
    } else if (line->isLeader()) {
        auto leader = std::make_unique<ZkDbLeader>();
        // The vertices go from the end point to the start point; swapping them would turn the
        // leader round.
        leader->appendVertex(tevPoint3dFrom2d(pb));
        leader->appendVertex(tevPoint3dFrom2d(pa));
        tevSetEntityDatabaseDefaults(leader.get(), line->database());
        // Two ends at the same place draw nothing, as there is no segment to show.
        drawTemporary(stream, std::move(leader));
    } else if (!zkgeSamePoint(pa, pb)) {
        stream->drawLineSeg2d(ZkGeLineSeg2d(pa, pb), 0);
    }
    stream->popTransform();
    if (deferring) drawDeferred(session, stream, line);
    return true;
}

// --- arcs -----------------------------------------------------------------------------------

bool TevbDbDispRepColCircArc2d::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* arc = TevbDbColCircArc2d::cast(drawnObjectOf(data));
    if (!arc) return false;
    ZelcorSession* session = sessionOf(stream);
    const bool deferring = isDeferring(session);
    const ZkGeMatrix3d t = tevbWorkPlaneMatrix(arc->workPlaneId());
    // Raw values are used while the session defers its updates, as for lines.
    const ZkGeCircArc2d c = deferring ? arc->rawArc() : arc->arc();
    stream->pushTransform(t);
    stream->drawCircArc2d(c);
    stream->popTransform();
    // The flag was read before drawing, so the choice of raw arc and the deferred draw follow the
    // same answer.
    if (deferring) drawDeferred(session, stream, arc);
    return true;
}

bool TevbDbDispRepColEllipArc2d::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* arc = TevbDbColEllipArc2d::cast(drawnObjectOf(data));
    if (!arc) return false;
    const ZkGeEllipArc2d e = arc->ellipse();
    const ZkGeMatrix3d t = tevbWorkPlaneMatrix(arc->workPlaneId());
    const ZkGePoint3d c = tevPoint3dFrom2d(e.center());
    // The axes are brought to unit length because the radii are passed separately; a zero axis
    // falls back to the plane's X or Y.
    const ZkGeVector3d u = unitOr(e.majorAxis(), ZkGeVector2d::kXAxis);
    const ZkGeVector3d v = unitOr(e.minorAxis(), ZkGeVector2d(0.0, 1.0));
    stream->pushTransform(t);
    // The whole ellipse: the arc's own angles are not used.
    stream->drawEllipArc3d(ZkGeEllipArc3d(c, u, v, e.majorRadius(), e.minorRadius()));
    // The leader marks the major radius, from the tip of the major axis to the centre: centre
    // (1,1), axis (1,0) and radius 3 give (4,1) to (1,1). It is built in work plane coordinates,
    // so it must be drawn before the pop.
    auto leader = std::make_unique<ZkDbLeader>();
    leader->appendVertex(c + u * e.majorRadius());
    leader->appendVertex(c);
    tevSetEntityDatabaseDefaults(leader.get(), tevStreamDatabase(stream));
    drawTemporary(stream, std::move(leader));
    stream->popTransform();
    return true;
}

// --- work plane -----------------------------------------------------------------------------

bool TevbDbDispRepColWorkPlane::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* plane = TevbDbColWorkPlane::cast(drawnObjectOf(data));
    if (!plane) return false;
    ZkDbDatabase* db = tevStreamDatabase(stream);
    const ZkGePlane p = plane->plane();
    ZkGePoint3d origin;
    ZkGeVector3d xAxis, yAxis;
    // Just the X axis is used afterwards, as the direction of the name; the other two are filled
    // because the call returns all three.
    p.getCoordSystem(origin, xAxis, yAxis);

    // The name. The drawing keeps its text styles, the standard one among them, but the host's
    // multiline text carries no text style: the name is drawn at the drawing's text size,
    // whatever height that style fixes.
    auto name = std::make_unique<ZkDbMText>();
    name->setLayer("0");
    name->setLinetype("Continuous");
    name->setColorIndex(0);
    name->setWidth(0.0);
    name->setAttachment(ZkDbMText::kBottomLeft);
    // Without a drawing there is no text size to read, so a fixed height is used.
    name->setTextHeight(db ? db->textsize() : 0.2);
    name->setContents(plane->parameterName());
    name->setNormal(p.normal());
    name->setDirection(xAxis);
    name->setLocation(plane->location());
    // No transform is pushed in this draw: the plane, its location and its corners are passed to
    // the stream as they are.
    drawTemporary(stream, std::move(name));

    const std::vector<ZkGePoint3d> q = plane->corners();
    // The modulo closes the outline: the fourth side runs from q[3] back to q[0]. With fewer than
    // four corners the name is drawn alone.
    if (q.size() >= 4)
        for (size_t i = 0; i < 4; ++i)
            stream->drawLineSeg3d(ZkGeLineSeg3d(q[i], q[(i + 1) % 4]), 0);
    return true;
}

// --- tangent constraint ---------------------------------------------------------------------

namespace {

// Returns a curve the caller owns, taken before the geometry is closed, or null when the id does
// not open.
std::unique_ptr<ZkGeCurve2d> curveOf(const ZkDbObjectId& id) {
    TevbDbColGeometry* g = nullptr;
    if (TevbDbColGeometry::openAndCast(g, id, ZkDb::kForRead) != Zkad::eOk) return nullptr;
    std::unique_ptr<ZkGeCurve2d> curve(g->curve2d());
    g->close();
    return curve;
}

// The point where the two curves touch, by the pairs of kinds that have a rule.
bool tangencyPoint(const ZkGeCurve2d& c1, const ZkGeCurve2d& c2, ZkGePoint2d& k) {
    std::vector<ZkGePoint2d> found;
    const auto* seg1 = dynamic_cast<const ZkGeLineSeg2d*>(&c1);
    const auto* seg2 = dynamic_cast<const ZkGeLineSeg2d*>(&c2);
    const auto* arc1 = dynamic_cast<const ZkGeCircArc2d*>(&c1);
    const auto* arc2 = dynamic_cast<const ZkGeCircArc2d*>(&c2);
    const auto* ell1 = dynamic_cast<const ZkGeEllipArc2d*>(&c1);
    const auto* ell2 = dynamic_cast<const ZkGeEllipArc2d*>(&c2);
    // The helper expects unit axes, with the radii given apart, so the axes are normalized first.
    // Results go to the shared list.
    auto lineEllipse = [&](const ZkGeLineSeg2d& s, const ZkGeEllipArc2d& e) {
        ZkGeVector2d u = e.majorAxis(), v = e.minorAxis();
        u.normalize();
        v.normalize();
        tevbIntersectLineEllipse(s.startPoint(), s.endPoint(), e.center(), u, v, e.majorRadius(),
                                 e.minorRadius(), found);
    };
    if (seg1 && arc2)
        tevbIntersectLineCircle(seg1->startPoint(), seg1->endPoint(), arc2->center(),
                                arc2->radius(), found);
    else if (seg1 && ell2)
        lineEllipse(*seg1, *ell2);
    else if (arc1 && seg2)
        tevbIntersectLineCircle(seg2->startPoint(), seg2->endPoint(), arc1->center(),
                                arc1->radius(), found);
    else if (arc1 && arc2) {
        // The circle intersections are kept apart first, because a point off the first arc must
        // not reach the list whose front is taken.
        std::vector<ZkGePoint2d> onCircles;
        tevbIntersectCircles(arc1->center(), arc1->radius(), arc2->center(), arc2->radius(),
                             onCircles);
        // The first arc is taken as bounded by its ends.
        for (const ZkGePoint2d& p : onCircles)
            if (arc1->isOn(p)) found.push_back(p);
    } else if (ell1 && seg2)
        lineEllipse(*seg2, *ell1);
    if (found.empty()) return false;
    k = found.front();
    return true;
}

} // namespace

bool TevbDbDispRepColConTangent::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* tangent = TevbDbColConTangent::cast(drawnObjectOf(data));
    if (!tangent) return false;
    const ZkGeMatrix3d t = tevbWorkPlaneMatrix(tangent->workPlaneId());
    std::unique_ptr<ZkGeCurve2d> c1 = curveOf(tangent->geometry1());
    std::unique_ptr<ZkGeCurve2d> c2 = curveOf(tangent->geometry2());
    stream->pushTransform(t);
    ZkGePoint2d k;
    // The contact is marked by a circle of fixed radius. Its centre and Z axis are in work plane
    // coordinates, so under the pushed transform it lies in the plane. A missing curve or contact
    // draws nothing, and the pop still runs.
    if (c1 && c2 && tangencyPoint(*c1, *c2, k))
        stream->drawCircArc3d(ZkGeCircArc3d(tevPoint3dFrom2d(k), ZkGeVector3d::kZAxis, 0.15));
    stream->popTransform();
    return true;
}

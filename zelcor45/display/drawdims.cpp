// The draws and grips of the dimensions: temporary host dimensions with the parameter's name
// and value.
#include "zelcor45/display/disprep.h"
#include "zelcor45/display/drawhelpers.h"

#include "tevbase/drawingsetup.h"
#include "tevbase/entitydefaults.h"
#include "tevbase/geo.h"
#include "tevdisplay/stream.h"
#include "tevresmgr/strings.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/modellimits.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/strings.h"
#include "zk/db/annotation.h"
#include "zk/db/database.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr double kDefectSignSize = 5.0;

// Whether a dimension draw goes on: not in draw mode 1, not into a stream that wants no markers
// or no dimensions, nor into one that reports no class.
bool drawsDimensions(const TevStreamZkad* stream) {
    // A null stream ends here, before its mode or class is read. The draws below treat a false
    // from this test as nothing to do and return true, not as a failure.
    if (!stream || tevStreamDrawMode(stream) == 1) return false;
    const ZkRxClass* cls = stream->isA();
    return cls && !cls->isDerivedFrom(tevNoMarkerStreamClass()) &&
           !cls->isDerivedFrom(tevNoDimensionStreamClass());
}

// A temporary dimension: the drawing's defaults, colour 4, its text; drawn and deleted. A
// failure of the stream while it draws is caught: the entity goes all the same.
void drawDimension(TevStreamZkad* stream, std::unique_ptr<ZkDbDimension> dim) {
    // Comes after the callers' setDatabaseDefaults, so colour 4 stands whatever the drawing's
    // defaults set.
    dim->setColorIndex(4);
    // The callers pop their transform after this call. An exception let through here would skip
    // that popTransform and leave their matrix on the stream for whatever is drawn next.
    try {
        stream->drawEntity(dim.get(), 1);
    } catch (...) {
    }
}

// Stands in for a dimension whose referenced geometry does not open. The point is in work-plane
// coordinates, so the plane's matrix must already be pushed on the stream.
void drawDefectSign(TevStreamZkad* stream, const ZkGePoint2d& at) {
    TevDrawShapeDefectSign sign(at, kDefectSignSize);
    sign.draw(stream);
}

std::string resourceString(int id) {
    return tevLoadString(zelcorResourceTable(), id);
}

// The placement point's grip in world coordinates.
Zkad::ErrorStatus placementGrip(const TevbDbColDimension* dim, std::vector<ZkGePoint3d>& points) {
    // The 2D placement point is lifted to 3D and carried into the world by the plane's matrix. A
    // plane that does not open yields the identity, and the grip then has the plane coordinates as
    // its world coordinates.
    points.push_back(tevbWorkPlaneMatrix(dim->workPlaneId()) *
                     tevPoint3dFrom2d(dim->placementPoint()));
    return Zkad::eOk;
}

// Moves the placement point by a world offset. The point is held in work-plane coordinates,
// so the offset is turned into the plane's coordinates first: a dimension on a turned plane
// moves where it is dragged.
Zkad::ErrorStatus movePlacement(TevbDbColDimension* dim, const ZkGeVector3d& offset) {
    ZkGeVector3d local = offset;
    // The matrix leads from plane to world, hence the inverse. With a plane turned by 90 degrees
    // about Z, a world drag of (0, 5, 0) becomes (5, 0, 0) in the plane. Being a vector, the
    // offset takes the turn of the matrix but not its origin.
    local.transformBy(tevbWorkPlaneMatrix(dim->workPlaneId()).inverse());
    const ZkGePoint3d moved = tevPoint3dFrom2d(dim->placementPoint()) + local;
    // The stored point is 2D, so it keeps no height above the plane: the part of a drag that runs
    // along the plane's normal is lost.
    return dim->setPlacementPoint(tevPoint2dFrom3d(moved));
}

bool isZeroOffset(const ZkGeVector3d& offset) {
    return offset.isZeroLength();
}

} // namespace

// --- grips of the work-plane dimensions -----------------------------------------------------

#define TEVB_PLACEMENT_GRIPS(REP, DRAWN)                                                           \
    Zkad::ErrorStatus REP::getGripPoints(const ZkDbEntity* obj, std::vector<ZkGePoint3d>& points)  \
        const {                                                                                    \
        const auto* dim = DRAWN::cast(obj);                                                        \
        return dim ? placementGrip(dim, points) : TevDbDispRep::getGripPoints(obj, points);        \
    }                                                                                              \
    Zkad::ErrorStatus REP::moveGripPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,      \
                                            const ZkGeVector3d& offset) {                          \
        if (isZeroOffset(offset)) return Zkad::eDegenerateGeometry;                                \
        auto* dim = DRAWN::cast(obj);                                                              \
        if (!dim) return TevDbDispRep::moveGripPointsAt(obj, indices, offset);                     \
        movePlacement(dim, offset);                                                                \
        return Zkad::eOk;                                                                          \
    }
// These three representations offer one grip, the placement point, so the move has no use for the
// indices. Objects of another class fall through to the base representation. The zero-offset test
// comes before the cast and so applies to those objects too.
TEVB_PLACEMENT_GRIPS(TevbDbDispRepColDimAngle, TevbDbColDimAngle)
TEVB_PLACEMENT_GRIPS(TevbDbDispRepColDimDistance, TevbDbColDimDistance)
TEVB_PLACEMENT_GRIPS(TevbDbDispRepColDimRadius, TevbDbColDimRadius)
#undef TEVB_PLACEMENT_GRIPS

Zkad::ErrorStatus TevbDbDispRepColDimLength::getGripPoints(const ZkDbEntity* obj,
                                                           std::vector<ZkGePoint3d>& points) const {
    const auto* dim = TevbDbColDimLength::cast(obj);
    if (!dim) return TevDbDispRep::getGripPoints(obj, points);
    // Unlike the placement points above, the location is a 3D point that belongs to no work plane,
    // so it goes out without a matrix, and the move below adds the offset to it unconverted.
    points.push_back(dim->location());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepColDimLength::moveGripPointsAt(ZkDbEntity* obj,
                                                              const std::vector<int>& indices,
                                                              const ZkGeVector3d& offset) {
    if (isZeroOffset(offset)) return Zkad::eDegenerateGeometry;
    auto* dim = TevbDbColDimLength::cast(obj);
    if (!dim) return TevDbDispRep::moveGripPointsAt(obj, indices, offset);
    // The location is changed through the implementation object, which has to be obtained for
    // writing. Without it nothing is changed and the caller gets eWasNotOpen; otherwise the caller
    // gets the status of setLocation itself.
    TevImpGeo* geo = dim->impForWrite<TevImpGeo>();
    if (!geo) return Zkad::eWasNotOpen;
    return geo->setLocation(dim->location() + offset);
}

// --- angle ----------------------------------------------------------------------------------

bool TevbDbDispRepColDimAngle::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    // The result is false when the drawn object is not of this class. A stream that takes no
    // dimensions, a line that does not open and parallel lines all return true.
    const auto* dim = TevbDbColDimAngle::cast(drawnObjectOf(data));
    if (!dim) return false;
    if (!drawsDimensions(stream)) return true;
    const ZkGeMatrix3d m = tevbWorkPlaneMatrix(dim->workPlaneId());
    const ZkGePoint2d p = dim->placementPoint();
    // Copies the segment out and closes the line at once, so that no database object is held open
    // while the stream draws. When the line does not open, s stays as it was and the result is
    // false.
    auto segmentOf = [](const ZkDbObjectId& id, ZkGeLineSeg2d& s) {
        TevbDbColLine2d* line = nullptr;
        if (TevbDbColLine2d::openAndCast(line, id, ZkDb::kForRead) != Zkad::eOk) return false;
        s = line->segment();
        line->close();
        return true;
    };
    ZkGeLineSeg2d s1, s2;
    const bool ok1 = segmentOf(dim->line1Id(), s1);
    const bool ok2 = segmentOf(dim->line2Id(), s2);
    // From here on all points are in work-plane coordinates. The branches below must not return
    // early, since the popTransform at the end is what balances this push.
    stream->pushTransform(m);
    ZkGePoint2d x;
    // Either line failing to open gives the defect sign at the placement point. Lines that do open
    // but are parallel have no vertex, and then neither a sign nor a dimension is drawn.
    if (!ok1 || !ok2) {
        drawDefectSign(stream, p);
    } else if (tevbIntersectLines(s1.startPoint(), s1.endPoint(), s2.startPoint(), s2.endPoint(),
                                  x)) {
        const double tol = ZkGeContext::gTol.equalPoint();
        // Picks the end of a segment that shows its direction from the vertex x. An end lying on x
        // would give an extension line of no length, so the start is taken instead. For
        // (0,0)-(4,0) and (4,3)-(4,0), x is (4,0), both ends coincide with it, and the legs become
        // (0,0) and (4,3). Squared lengths are compared, hence tol * tol.
        auto leg = [&](const ZkGeLineSeg2d& s) {
            return (s.endPoint() - x).dotProduct(s.endPoint() - x) < tol * tol ? s.startPoint()
                                                                               : s.endPoint();
        };
        auto angular = std::make_unique<ZkDb3PointAngularDimension>();
        angular->setDatabaseDefaults(tevStreamDatabase(stream));
        angular->setArcPoint(tevPoint3dFrom2d(p));
        angular->setCenterPoint(tevPoint3dFrom2d(x));
        angular->setXLine1Point(tevPoint3dFrom2d(leg(s1)));
        angular->setXLine2Point(tevPoint3dFrom2d(leg(s2)));
        angular->setNormal(dim->normal());
        // The value is held in radians and shown in degrees: a parameter named a with the value
        // pi/2 reads a=90.
        angular->setDimensionText(
            tevbDimensionText(dim->parameterName(), tevRadiansToDegrees(dim->value(false))));
        drawDimension(stream, std::move(angular));
    }
    stream->popTransform();
    return true;
}

// --- distance -------------------------------------------------------------------------------

bool TevbDbDispRepColDimDistance::dimensionPoints(TevDispRepTData* data, ZkGePoint2d& p1,
                                                  ZkGePoint2d& p2) const {
    // Finds the two measured points in a chain: the first comes from the placement point or from a
    // stored help point, and the second is normally the point of the other geometry closest to the
    // first. On false p1 and p2 are not set and neither geometry is left open.
    const auto* dim = TevbDbColDimDistance::cast(drawnObjectOf(data));
    if (!dim) return false;
    const ZkGePoint2d p = dim->placementPoint();
    TevbDbColGeometry* g1 = nullptr;
    TevbDbColGeometry* g2 = nullptr;
    if (TevbDbColGeometry::openAndCast(g1, dim->geometry1(), ZkDb::kForRead) != Zkad::eOk)
        return false;
    if (TevbDbColGeometry::openAndCast(g2, dim->geometry2(), ZkDb::kForRead) != Zkad::eOk) {
        // The first geometry is already open at this point and would stay open if the function
        // simply returned.
        g1->close();
        return false;
    }
    auto isPoint = [](const TevbDbColGeometry* g) { return TevbDbColPoint2d::cast(g) != nullptr; };
    auto isArc = [](const TevbDbColGeometry* g) {
        return TevbDbColCircArc2d::cast(g) != nullptr || TevbDbColEllipArc2d::cast(g) != nullptr;
    };
    // A first geometry that is a point or an arc settles p1. Arcs use the help points kept in the
    // dimension, because a closest point could not tell the near side of an arc from the far one.
    // With two arcs both ends are therefore help points, and the placement point has no say in
    // what is measured.
    if (isPoint(g1) || isArc(g1)) {
        p1 = isPoint(g1) ? g1->closestPointTo(p) : dim->helpPoint1();
        p2 = isArc(g2) ? dim->helpPoint2() : g2->closestPointTo(p1);
    } else if (isPoint(g2)) {
        // Here p1 lies on the second geometry and p2 on the first. Starting from the point object
        // matters: the foot on the other geometry is then measured from that point and not from
        // the placement point.
        p1 = g2->closestPointTo(p);
        p2 = g1->closestPointTo(p1);
    } else if (isArc(g2)) {
        // The same swap for an arc as the second geometry: its help point is fixed, so the other
        // end is looked up from there.
        p1 = dim->helpPoint2();
        p2 = g1->closestPointTo(p1);
    } else {
        // Neither geometry is a point or an arc. For two long lines y = 0 and y = 10 with the
        // placement point at (3, 4), p1 becomes (3, 0) and p2 (3, 10), so the distance is taken
        // square to the lines and passes by the placement point.
        p1 = g1->closestPointTo(p);
        p2 = g2->closestPointTo(p1);
    }
    g1->close();
    g2->close();
    return true;
}

bool TevbDbDispRepColDimDistance::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* dim = TevbDbColDimDistance::cast(drawnObjectOf(data));
    if (!dim) return false;
    if (!drawsDimensions(stream)) return true;
    const ZkGePoint2d p = dim->placementPoint();
    stream->pushTransform(tevbWorkPlaneMatrix(dim->workPlaneId()));
    ZkGePoint2d p1, p2;
    // Geometry that does not open leaves nothing to measure. The transform is already pushed, so
    // this exit has to pop it, as does the one for coinciding points below.
    if (!dimensionPoints(data, p1, p2)) {
        stream->popTransform();
        return true;
    }
    // Scale and unit format: the drawing setup's, else 2 and architectural; a drawing's own
    // overall dimension scale wins.
    ZkDbDatabase* db = tevStreamDatabase(stream);
    double v = 2.0;
    int u = 4;
    if (TevDbDrawingSetup* setup = tevOpenDrawingSetup(db)) {
        v = tevDrawingSetupScale(setup);
        u = tevDrawingSetupLinearUnits(setup);
        setup->close();
    }
    // A dimension scale of zero counts as not set. With a setup scale of 48, a drawing value of 0
    // leaves v at 48, while a drawing value of 1 makes it 1.
    if (db && std::fabs(db->dimscale()) > 1e-8) v = db->dimscale();
    const ZkDbDimStyleData style = db ? db->dimstyleData() : ZkDbDimStyleData();

    const ZkGePoint3d q1 = tevPoint3dFrom2d(p1), q2 = tevPoint3dFrom2d(p2);
    const ZkGeVector3d n = dim->normal();
    ZkGeVector3d d = q2 - q1;
    const int kind = dim->directionKind();
    // Kind 1 measures along the dimension's own direction, kind 2 square to the direction line and
    // kind 3 along it; for other kinds d stays the straight line from q1 to q2. For points (0,0)
    // and (3,4) the straight line spans 5, but kind 1 with direction (1,0) spans only 3.
    if (kind == 1) {
        d = tevVector3dFrom2d(dim->direction());
    } else if (kind == 2 || kind == 3) {
        ZkGeVector2d lineDir;
        TevbDbColLine2d* line = nullptr;
        if (TevbDbColLine2d::openAndCast(line, dim->directionLineId(), ZkDb::kForRead) ==
            Zkad::eOk) {
            lineDir = line->direction();
            line->close();
        }
        d = tevVector3dFrom2d(kind == 2 ? lineDir.perpVector() : lineDir);
    }
    // Two points that coincide within tolerance span no dimension. This exit reports false,
    // whereas geometry that does not open reports true.
    if (zkgeSamePoint(q1, q2)) {
        stream->popTransform();
        return false;
    }
    // A direction line that does not open leaves no direction: the dimension runs along X.
    const double rotation = d.isZeroLength() ? 0.0 : ZkGeVector3d::kXAxis.angleTo(d, n);
    auto rotated = std::make_unique<ZkDbRotatedDimension>();
    rotated->setDatabaseDefaults(db);
    rotated->setDimstyleData(style);
    // The angle is in radians, counted from the plane's X axis about the normal n: a direction of
    // (0, 1) with n along Z gives pi/2.
    rotated->setRotation(rotation);
    rotated->setXLine1Point(q1);
    rotated->setXLine2Point(q2);
    rotated->setDimLinePoint(tevPoint3dFrom2d(p));
    rotated->setNormal(n);
    // The scale and the unit format follow setDimstyleData, because the style data would otherwise
    // replace them. A scale of practically zero is not applied, and the style's own then remains.
    if (std::fabs(v) > 1e-8) rotated->setDimscale(v);
    rotated->setDimlunit(static_cast<std::int16_t>(u));
    rotated->setDimensionText(tevbDimensionText(dim->parameterName(), dim->value(false)));
    drawDimension(stream, std::move(rotated));
    stream->popTransform();
    return true;
}

// --- radius family --------------------------------------------------------------------------

namespace {

// A radial dimension from the centre towards the placement point, its chord point where the
// line through them meets the curve. A whole circle or ellipse is met on both sides of the
// centre: the point on the placement point's side is taken, so that the leader ends at the
// placement point; an arc met only behind the centre takes that point.
void drawRadial(TevStreamZkad* stream, const TevbDbColDimRadius* dim, const ZkGePoint2d& c,
                const std::vector<ZkGePoint2d>& hits, const std::string& text) {
    const ZkGePoint2d p = dim->placementPoint();
    auto radial = std::make_unique<ZkDbRadialDimension>();
    radial->setDatabaseDefaults(tevStreamDatabase(stream));
    radial->setNormal(dim->normal());
    radial->setCenter(tevPoint3dFrom2d(c));
    radial->setDimensionText(text);
    // Without a hit the chord point and the leader length are not set, and the dimension is drawn
    // with its centre and text alone.
    if (!hits.empty()) {
        const ZkGeVector2d towardsP = p - c;
        // The sign of the dot product tells the side. For centre (0,0), radius 5 and placement
        // point (8,0) the hits are (-5,0) and (5,0), with products -40 and 40, so the chord point
        // is (5,0) and the leader is 3 long.
        auto chord = std::find_if(hits.begin(), hits.end(), [&](const ZkGePoint2d& q) {
            return (q - c).dotProduct(towardsP) > 0.0;
        });
        if (chord == hits.end()) chord = hits.begin();
        radial->setChordPoint(tevPoint3dFrom2d(*chord));
        radial->setLeaderLength(chord->distanceTo(p));
    }
    drawDimension(stream, std::move(radial));
}

// The points of a bounded curve on the line through a and b.
template <class Curve>
std::vector<ZkGePoint2d> onCurve(const Curve& curve, const std::vector<ZkGePoint2d>& candidates) {
    // The intersection routines work on the whole circle or ellipse, so a hit may lie on the part
    // an arc leaves out. The tolerance keeps hits that are off the curve by rounding only. The
    // order of the candidates is kept, and the result may be empty.
    std::vector<ZkGePoint2d> out;
    for (const ZkGePoint2d& q : candidates)
        if (curve.isOn(q, ZkGeTol(1e-6, 1e-6))) out.push_back(q);
    return out;
}

// The elliptical-arc draw of the major- and minor-radius dimensions, with the resource texts
// of their kind (named: namedId, then the name and ":=" with the value; unnamed: unnamedId with
// the value).
bool drawEllipticalRadius(TevStreamZkad* stream, const TevbDbColDimRadius* dim, int namedId,
                          int unnamedId) {
    const ZkGeMatrix3d m = tevbWorkPlaneMatrix(dim->workPlaneId());
    const ZkGePoint2d p = dim->placementPoint();
    TevbDbColEllipArc2d* curve = nullptr;
    const bool opened =
        TevbDbColEllipArc2d::openAndCast(curve, dim->geometryId(), ZkDb::kForRead) == Zkad::eOk;
    ZkGeEllipArc2d e;
    // The ellipse is copied and its object closed before anything is drawn; afterwards only the
    // copy is used.
    if (opened) {
        e = curve->ellipse();
        curve->close();
    }
    stream->pushTransform(m);
    if (!opened) {
        drawDefectSign(stream, p);
    } else {
        const std::string name = dim->parameterName();
        const double value = dim->value(false);
        char tail[64];
        // %g prints six significant digits at most, so the tail fits the buffer with room to
        // spare: 2.5 gives :=2.5.
        std::snprintf(tail, sizeof tail, ":=%g", value);
        const std::string text = name.empty() ? tevbTextWithValue(resourceString(unnamedId), value)
                                              : resourceString(namedId) + name + tail;
        // The intersection projects onto these axes and divides by the radii separately, so they
        // must have length 1. An axis vector as long as its radius would bring that radius in a
        // second time.
        ZkGeVector2d u = e.majorAxis(), v = e.minorAxis();
        u.normalize();
        v.normalize();
        std::vector<ZkGePoint2d> hits;
        tevbIntersectLineEllipse(e.center(), p, e.center(), u, v, e.majorRadius(), e.minorRadius(),
                                 hits);
        drawRadial(stream, dim, e.center(), onCurve(e, hits), text);
    }
    stream->popTransform();
    return true;
}

} // namespace

bool TevbDbDispRepColDimRadius::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* dim = TevbDbColDimRadius::cast(drawnObjectOf(data));
    if (!dim) return false;
    if (!drawsDimensions(stream)) return true;
    const ZkGeMatrix3d m = tevbWorkPlaneMatrix(dim->workPlaneId());
    const ZkGePoint2d p = dim->placementPoint();
    TevbDbColCircArc2d* curve = nullptr;
    const bool opened =
        TevbDbColCircArc2d::openAndCast(curve, dim->geometryId(), ZkDb::kForRead) == Zkad::eOk;
    ZkGeCircArc2d arc;
    if (opened) {
        arc = curve->arc();
        curve->close();
    }
    const ZkGePoint2d c = arc.center();
    // A placement point on the centre gives the leader no direction. The test stands before
    // pushTransform, so this exit has nothing to pop.
    if (zkgeSamePoint(c, p)) return true;
    stream->pushTransform(m);
    if (!opened) {
        drawDefectSign(stream, p);
    } else {
        std::vector<ZkGePoint2d> hits;
        // The line runs through the centre, so a circle of positive radius is hit twice, at
        // opposite points. onCurve then drops those outside the arc's span.
        tevbIntersectLineCircle(c, p, c, arc.radius(), hits);
        drawRadial(stream, dim, c, onCurve(arc, hits),
                   tevbDimensionText(dim->parameterName(), dim->value(false)));
    }
    stream->popTransform();
    return true;
}

bool TevbDbDispRepColDimMajorRadius::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* dim = TevbDbColDimRadius::cast(drawnObjectOf(data));
    if (!dim) return false;
    if (!drawsDimensions(stream)) return true;
    // The leader runs from the centre towards the placement point, not along the major axis. This
    // draw and the minor one differ only in their text ids; the number shown is the dimension's
    // own value.
    return drawEllipticalRadius(stream, dim, kZelcorMajorRadiusNamedText, kZelcorMajorRadiusText);
}

bool TevbDbDispRepColDimMinorRadius::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* dim = TevbDbColDimRadius::cast(drawnObjectOf(data));
    if (!dim) return false;
    if (!drawsDimensions(stream)) return true;
    return drawEllipticalRadius(stream, dim, kZelcorMinorRadiusNamedText, kZelcorMinorRadiusText);
}

// --- length ---------------------------------------------------------------------------------

bool TevbDbDispRepColDimLength::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* dim = TevbDbColDimLength::cast(drawnObjectOf(data));
    if (!dim) return false;
    if (!drawsDimensions(stream)) return true;
    TevbDbColModExtrusion* extrusion = nullptr;
    // An extrusion that does not open, has no axis or has one of zero length is passed over
    // without a defect sign, and the draw still counts as done.
    if (TevbDbColModExtrusion::openAndCast(extrusion, dim->extrusionId(), ZkDb::kForRead) !=
        Zkad::eOk)
        return true;
    // The axis is held by its own pointer, so it remains usable once the extrusion is closed.
    std::unique_ptr<ZkGeLineSeg3d> axis = extrusion->extrusionAxis();
    extrusion->close();
    if (!axis) return true;
    ZkGePoint3d s = axis->startPoint(), e = axis->endPoint();
    ZkGeVector3d d = e - s;
    if (d.isZeroLength()) return true;
    d.normalize();
    // Any perpendicular will do for Y; the cross product with d then completes a right-handed
    // frame around the axis.
    const ZkGeVector3d y1 = d.perpVector();
    const ZkGeVector3d z1 = d.crossProduct(y1);
    // Carries the axis start to the origin and the axis direction onto X, so the dimension can be
    // built flat in the XY plane. An axis from (0,0,2) to (0,0,10) becomes (0,0,0) to (8,0,0).
    const ZkGeMatrix3d a =
        ZkGeMatrix3d::alignCoordSys(s, d, y1, z1, ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis,
                                    ZkGeVector3d(0, 1, 0), ZkGeVector3d::kZAxis);
    s = a * s;
    e = a * e;
    ZkGePoint3d l = a * dim->location();
    auto rotated = std::make_unique<ZkDbRotatedDimension>();
    // The spacing of stacked dimensions, as the new entity has it before the drawing's defaults.
    const double offset = rotated->dimdli() * rotated->dimlfac();
    // In this frame Y is square to the axis, so the dimension line shifts sideways from the stored
    // location and the measured length is not affected.
    l = l + ZkGeVector3d(0, 1, 0) * offset;
    rotated->setDatabaseDefaults(tevStreamDatabase(stream));
    rotated->setRotation(0.0);
    rotated->setXLine1Point(s);
    rotated->setXLine2Point(e);
    rotated->setDimLinePoint(l);
    rotated->setNormal(ZkGeVector3d::kZAxis);
    rotated->setDimensionText(tevbDimensionText(dim->parameterName(), dim->value()));
    // The points above were all converted by a, so its inverse on the stream puts the finished
    // dimension back at the extrusion.
    stream->pushTransform(a.inverse());
    drawDimension(stream, std::move(rotated));
    stream->popTransform();
    return true;
}

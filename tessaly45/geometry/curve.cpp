/*
 * Keeps a path as plain numbers for either a line or an arc and builds a fresh geometry curve from
 * them when one is needed. The numbers are what is filed, audited, copied and scaled. An existing
 * curve goes in through tevbReadPathCurve, which turns an arc to agree with a given up direction
 * and reports the reversal separately; makeCurve brings the numbers back out and applies that
 * reversal. Free helpers split, trim and measure curves and wrap them for layout. Most comparisons
 * take their tolerance from the global one, widened where coordinates are large.
 */
#include "tessaly45/geometry/curve.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/auditcheck.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/formatters.h"
#include "tevresmgr/strings.h"
#include "zk/db/arc.h"
#include "zk/db/entity.h"
#include "zk/db/line.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

TEV_RX_DEFINE_FILED(TevbGeCurve, TevImpLayoutTool, &zkrxCreate<TevbGeCurve>)

namespace {

// The thickness of the box of a bare path.
constexpr double kThinSide = 1e-5;

// Read from the global tolerance at each call, not kept in a constant, so that a tolerance changed
// for a while by a caller counts here too.
double pointTol() {
    return ZkGeContext::gTol.equalPoint();
}

// The setters through which the shared helpers write an arc's values, whether these come from a
// curve (setPathFromCurve) or from DXF groups (dxfInFields).
const TevbArcSetters<TevbGeCurve> kArcSetters{&TevbGeCurve::setCenter, &TevbGeCurve::setRadius,
                                              &TevbGeCurve::setAngle};

ZkGeInterval intervalOf(const ZkGeCurve3d& curve) {
    ZkGeInterval interval(kTevbIntervalTolerance);
    curve.getInterval(interval);
    return interval;
}

} // namespace

// A line's direction must be a unit vector, or the curve would not be length long. An arc starts
// at angle 0 on its reference direction, so with centre (0,0,0), direction +X, normal +Z, radius 2
// and angle 90° it runs from (2,0,0) to (0,2,0). Whatever kind is not a line is built as an arc,
// and reversed has no effect on a line.
std::unique_ptr<ZkGeCurve3d> TevbPathData::makeCurve(bool reversed) const {
    if (kind == kTevbPathLine)
        return std::make_unique<ZkGeLineSeg3d>(startPoint, startPoint + direction * length);
    auto arc = std::make_unique<ZkGeCircArc3d>(center, normal, direction, radius, 0.0, angle);
    if (reversed) arc->reverseParam();
    return arc;
}

// Takes local coordinates out to the path: the origin goes to the start point and local X runs
// along the line. lineBox relies on this to build its box at the origin first.
ZkGeMatrix3d TevbPathData::lineFrame() const {
    ZkGeMatrix3d frame;
    frame.setCoordSystem(startPoint, direction, direction.perpVector(), normal);
    return frame;
}

ZkGeBoundBlock3d TevbPathData::arcBox(bool reversed) const {
    // The arc's own box in world axes, as thin as a line's across an arc that lies level; an arc
    // that rises keeps its rise. (A box flattened at its lowest point would hold nothing of an
    // upright arc above that point.)
    const ZkGeBoundBlock3d box = makeCurve(reversed)->orthoBoundBlock();
    const ZkGePoint3d lo = box.getMinPoint(), hi = box.getMaxPoint();
    // X and Y keep the extent they have; only the height is raised to the thin side. A level arc
    // at z = 3 gets a box from 3 to 3.00001, one rising from 3 to 5 keeps its 2.
    ZkGeBoundBlock3d block;
    block.set(lo, ZkGeVector3d::kXAxis * (hi.x - lo.x), ZkGeVector3d::kYAxis * (hi.y - lo.y),
              ZkGeVector3d::kZAxis * std::max(hi.z - lo.z, kThinSide));
    return block;
}

// Built in the line's own frame and then carried out, so the box follows a slanted line instead of
// growing to its world extents. Centred, it reaches 5e-6 to each side of the line; otherwise the
// line runs along one edge of the box and the thickness of 1e-5 lies wholly on the positive Y and
// Z sides.
ZkGeBoundBlock3d TevbPathData::lineBox(double lineLength, bool centred) const {
    double half = centred ? kThinSide / 2 : 0.0;
    ZkGeBoundBlock3d block;
    block.set(ZkGePoint3d(0.0, -half, -half), ZkGeVector3d::kXAxis * lineLength,
              ZkGeVector3d::kYAxis * kThinSide, ZkGeVector3d::kZAxis * kThinSide);
    block.transformBy(lineFrame());
    return block;
}

bool tevbArcTurnsAgainst(const ZkGeCircArc3d& arc, const ZkGeVector3d& up) {
    const ZkGePoint3d c = arc.center();
    const double radius = arc.radius();
    // The normal of a small arc far from the origin is uncertain: points off by e tilt it by about
    // e / radius. With a point tolerance of 1e-6 at the centre and a radius of 0.01 the normals
    // may differ by 1e-4. A radius of 0 adds nothing, which also avoids the division.
    const double grown = radius > 0.0 ? zkgePointTolAt(c, c) / radius : 0.0;
    const ZkGeTol tol(ZkGeContext::gTol.equalPoint(),
                      std::max(ZkGeContext::gTol.equalVector(), grown));
    return arc.normal().isEqualTo(-up, tol);
}

// False when the two points giving the ray coincide, since it then has no direction, and for a
// point at the ray's start or behind it.
bool tevbOnRayFrom(const ZkGePoint3d& from, const ZkGePoint3d& through, const ZkGePoint3d& point) {
    const ZkGeVector3d ray = through - from;
    const double length = ray.length();
    if (!(length > zkgePointTolAt(from, through))) return false;
    const ZkGeVector3d along = ray / length;
    const ZkGeVector3d to = point - from;
    const double ahead = to.dotProduct(along);
    if (!(ahead > 0.0)) return false;
    const double off = (to - along * ahead).length();
    const double reach = to.length();
    // Three allowances add up: an angular one growing with the distance, the rounding of the
    // tested point, and the rounding of the ray's own two points, which is magnified when the
    // point lies beyond them. With through 10 away and the point 100 away, that last tolerance
    // counts 1 + 100/10 = 11 times.
    return off <= ZkGeContext::gTol.equalVector() * reach + zkgePointTolAt(point, from) +
                      zkgePointTolAt(from, through) * (1.0 + reach / length);
}

// d and up must be unit vectors for the limit to be a cosine and for the subtraction to remove
// exactly up's part along d. When the line leans too far z is left as it was.
bool tevbUpAcrossLine(const ZkGeVector3d& d, const ZkGeVector3d& up, ZkGeVector3d& z) {
    if (std::fabs(d.dotProduct(up)) > 1e-8) return false;
    z = d.isPerpendicularTo(up) ? up : (up - d * d.dotProduct(up)).normal();
    return true;
}

// Changes the curve passed in: an arc turning against up is reversed in place. For a kind other
// than line or arc the answer is false and out holds the defaults.
bool tevbReadPathCurve(ZkGeCurve3d& curve, const ZkGeVector3d& up, TevbPathFromCurve& out) {
    out = TevbPathFromCurve();
    if (curve.type() == ZkGe::kLineSeg3d) {
        auto& seg = static_cast<ZkGeLineSeg3d&>(curve);
        out.path.kind = kTevbPathLine;
        out.path.startPoint = seg.startPoint();
        out.path.length = seg.length();
        out.path.direction = (seg.endPoint() - seg.startPoint()).normal();
        out.path.normal = up;
        return true;
    }
    if (curve.type() != ZkGe::kCircArc3d) return false;
    auto& arc = static_cast<ZkGeCircArc3d&>(curve);
    // Reversing comes before any value is read, because it changes the normal and the angles; the
    // values below then all describe the same, turned arc. The flag lets the original run be
    // restored later.
    if (tevbArcTurnsAgainst(arc, up)) {
        arc.reverseParam();
        out.reversed = true;
    }
    out.path.kind = kTevbPathArc;
    out.path.radius = arc.radius();
    // Only the sweep is kept, since makeCurve starts at 0: an arc from 30° to 120° is stored as
    // 90° with a direction pointing to its 30° point.
    out.path.angle = arc.endAng() - arc.startAng();
    out.path.normal = arc.normal();
    out.path.center = arc.center();
    // The reference direction points from the centre to the start of the (reversed) arc: the
    // tangent there crossed with the normal, or start point - centre when there is no tangent.
    ZkGeVector3d tangent = arc.firstDeriv(arc.startAng());
    // For an arc about +Z starting at +X from its centre the tangent is +Y, and +Y × +Z gives +X,
    // the way to the start.
    if (tangent.isZeroLength())
        out.path.direction = (arc.startPoint() - arc.center()).normal();
    else
        out.path.direction = tangent.crossProduct(arc.normal()).normal();
    return true;
}

// The work is done by a database curve made from the path. Points off the path are ignored; when
// none is left the result is eOk with cut false and no pieces, so the caller must look at cut and
// go on with the path itself. Pieces are appended to what the list already holds.
Zkad::ErrorStatus tevbSplitPathAtPoints(const ZkGeCurve3d& path,
                                        const std::vector<ZkGePoint3d>& points,
                                        std::vector<std::unique_ptr<ZkGeCurve3d>>& pieces,
                                        bool& cut) {
    cut = false;
    std::unique_ptr<ZkDbCurve> host = tevMakeDatabaseCurve(&path);
    if (!host) return Zkad::eNotApplicable;
    std::vector<ZkGePoint3d> onPath;
    for (const ZkGePoint3d& point : points) {
        double param = 0.0;
        if (host->getParamAtPoint(point, param) == Zkad::eOk) onPath.push_back(point);
    }
    if (onPath.empty()) return Zkad::eOk;
    std::vector<std::unique_ptr<ZkDbCurve>> split;
    const Zkad::ErrorStatus es = host->getSplitCurves(onPath, split);
    if (es != Zkad::eOk) return es;
    cut = true;
    for (const auto& piece : split)
        if (std::unique_ptr<ZkGeCurve3d> geometry = piece->getGeCurve())
            pieces.push_back(std::move(geometry));
    return Zkad::eOk;
}

// from and to are parameters of the curve, not lengths; for an arc they are angles. Curves of
// other kinds stay as they are.
void tevbTrimPathCurve(ZkGeCurve3d& curve, double from, double to) {
    if (curve.type() == ZkGe::kLineSeg3d) {
        auto& line = static_cast<ZkGeLineSeg3d&>(curve);
        // Both ends are worked out before the line is set, because the parameters refer to the old
        // line.
        const ZkGePoint3d a = line.evalPoint(from);
        const ZkGePoint3d b = line.evalPoint(to);
        line.set(a, b);
    } else if (curve.type() == ZkGe::kCircArc3d) {
        static_cast<ZkGeCircArc3d&>(curve).setAngles(from, to);
    }
}

ZkGePoint3d tevbCurveStartPoint(const ZkGeCurve3d& curve) {
    return curve.evalPoint(intervalOf(curve).lowerBound());
}

ZkGePoint3d tevbCurveEndPoint(const ZkGeCurve3d& curve) {
    return curve.evalPoint(intervalOf(curve).upperBound());
}

// Halfway in parameter, which is halfway in length for a line or a circular arc but need not be
// for other curves.
ZkGePoint3d tevbCurveMidPoint(const ZkGeCurve3d& curve) {
    ZkGeInterval interval = intervalOf(curve);
    return curve.evalPoint((interval.lowerBound() + interval.upperBound()) * 0.5);
}

double tevbCurveLength(const ZkGeCurve3d& curve) {
    ZkGeInterval interval = intervalOf(curve);
    return curve.length(interval.lowerBound(), interval.upperBound(), pointTol());
}

// Keeps the height of the arc over its chord while the ends move, so the radius changes. An arc
// from (0,0) to (2,0) through (1,1) has height 1; with its end moved to (6,0) the new middle is
// (3,1) and the radius (3² + 1²) / 2 = 5. Null when the new ends coincide or no circle passes
// through the three points, as for a height of 0.
std::unique_ptr<ZkGeCurve3d>
tevbArcKeepingSagitta(const ZkGePoint3d& oldStart, const ZkGePoint3d& oldEnd,
                      const ZkGePoint3d& oldMiddle, const ZkGeVector3d& normal,
                      const ZkGePoint3d& start, const ZkGePoint3d& end) {
    // The ends and the middle are computed points: they coincide within a tolerance that grows
    // with their coordinates.
    const double tol = zkgePointTolAt(start, end);
    const ZkGePoint3d oldChordMid = oldStart + (oldEnd - oldStart) / 2.0;
    const double sagitta = oldChordMid.distanceTo(oldMiddle);
    const ZkGeVector3d half = (end - start) / 2.0;
    if (half.length() < tol) return nullptr;
    ZkGeVector3d side = normal.crossProduct(half);
    // A chord parallel to the normal leaves no cross product, so any direction square to the chord
    // serves.
    if (side.isZeroLength()) side = half.perpVector();
    side.normalize();
    const ZkGeVector3d bulge = oldMiddle - oldChordMid;
    // The side is chosen by where the old middle lay, not by the direction of travel, so swapping
    // start and end does not flip the bulge.
    if (!bulge.isZeroLength() && side.dotProduct(bulge) < 0.0) side = -side;
    const ZkGePoint3d middle = start + half + side * sagitta;
    if (middle.distanceTo(start) < tol || middle.distanceTo(end) < tol) return nullptr;
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(start, middle, end, error);
    if (error != ZkGe::kOk) return nullptr;
    return arc;
}

std::string tevbFormatDistance(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

TevbGeCurve::~TevbGeCurve() = default;

Zkad::ErrorStatus TevbGeCurve::setPathType(int kind) {
    path_.kind = kind;
    return Zkad::eOk;
}

TEVB_DEFINE_PATH_SETTERS(TevbGeCurve, setField, setCenter, setRadius, setAngle)

Zkad::ErrorStatus TevbGeCurve::setReversed(bool on) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    setBit(kReversed, on);
    return Zkad::eOk;
}

// The code is kept as one bit out of three, and the lowest one set wins. With none set, code is
// not written to.
Zkad::ErrorStatus TevbGeCurve::getTypeCode(int* code) const {
    static const uint32_t kBits[] = {kTypeCode0, kTypeCode1, kTypeCode2};
    for (int c = 0; c < 3; ++c) {
        if (!(flags_ & kBits[c])) continue;
        *code = c;
        return Zkad::eOk;
    }
    return Zkad::eNotApplicable;
}

Zkad::ErrorStatus TevbGeCurve::setTypeCode(int code) {
    int current = -1;
    // Setting the code already held succeeds before write access is asked for, so it works on an
    // object open for reading.
    if (getTypeCode(&current) == Zkad::eOk && current == code) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    static const uint32_t kBits[] = {kTypeCode0, kTypeCode1, kTypeCode2};
    if (code < 0 || code > 2) return Zkad::eInvalidInput;
    // The old bit is cleared first, so that at most one of the three is ever set here.
    flags_ = (flags_ & ~kTypeCodeMask) | kBits[code];
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurve::clearTypeCode() {
    if (!hasTypeCode()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    flags_ &= ~kTypeCodeMask;
    return Zkad::eOk;
}

TEVB_DEFINE_PATH_CURVE_ANSWERS(TevbGeCurve)

std::unique_ptr<TevLayoutGeometry> tevbPathLayoutGeometry(std::unique_ptr<ZkGeCurve3d> curve) {
    if (!curve) return nullptr;
    // The entity is made while curve still owns the geometry; the curve is handed over only
    // afterwards.
    std::unique_ptr<ZkDbCurve> entity = tevbMakeDatabaseCurve(*curve);
    if (!entity) return nullptr;
    return std::make_unique<TevbPathLayoutGeometry>(std::move(curve), std::move(entity));
}

std::unique_ptr<TevLayoutGeometry> tevbPathLayoutGeometryAbout(std::unique_ptr<ZkGeCurve3d> curve,
                                                               const ZkGeVector3d& normal) {
    if (curve && curve->type() == ZkGe::kCircArc3d) {
        auto& arc = static_cast<ZkGeCircArc3d&>(*curve);
        // An arc running about another normal than the one asked for is turned round, which keeps
        // its shape and swaps its ends.
        if (!arc.normal().isEqualTo(normal)) arc.reverseParam();
    }
    return tevbPathLayoutGeometry(std::move(curve));
}

std::unique_ptr<TevLayoutGeometry> TevbGeCurve::getLayoutGeometry() const {
    return tevbPathLayoutGeometry(makeGeCurve());
}

std::unique_ptr<TevLayoutGeometry> TevbGeCurve::getLayoutGeometryAt(int32_t /*index*/,
                                                                    int32_t /*reserved*/) const {
    // Unlike getLayoutGeometry, this brings an arc to run about the stored normal.
    return tevbPathLayoutGeometryAbout(makeGeCurve(), path_.normal);
}

Zkad::ErrorStatus TevbGeCurve::setPathFromCurve(std::unique_ptr<ZkGeCurve3d>& curve,
                                                const ZkGeVector3d& up) {
    return tevbSetPathFromCurve(*this, curve, up, kArcSetters);
}

Zkad::ErrorStatus TevbGeCurve::getBoundBlock(ZkGeBoundBlock3d& block) const {
    if (path_.kind == kTevbPathArc) {
        block = path_.arcBox(isReversed());
        return Zkad::eOk;
    }
    double length = getLength();
    // A line of no length would give a box without extent along it, so it is boxed as if 1 long.
    if (std::fabs(length) <= pointTol()) length = 1.0;
    block = path_.lineBox(length, true);
    return Zkad::eOk;
}

// Only the third part is used, as the new length; the first two must still not be zero, or the
// size is refused before anything changes.
Zkad::ErrorStatus TevbGeCurve::setSize(const ZkGeVector3d& size, unsigned) {
    double first = 0.0, second = 0.0, third = 0.0;
    tevSplitSize(size, &first, &second, &third);
    if (std::fabs(first) <= kTevSizeTolerance || std::fabs(second) <= kTevSizeTolerance)
        return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    setLength(third);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurve::copyFrom(const ZkRxObject* other) {
    const TevbGeCurve* src = nullptr;
    // The base level is copied first and also yields src, which is used only after that has
    // succeeded.
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpLayoutTool>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    path_ = src->path_;
    flags_ = src->flags_;
    return Zkad::eOk;
}

// The order and widths here are the stored layout: kind as 16 bits, then the geometry, then the
// flags. Changing them would make data already written unreadable.
template <class Self, class Io> Zkad::ErrorStatus TevbGeCurve::walkDwg(Self& self, Io& io) {
    io.uint16As(self.path_.kind);
    tevbWalkPathGeometry(io, self.path_);
    io.uint32(self.flags_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbGeCurve, TevImpLayoutTool)

Zkad::ErrorStatus TevbGeCurve::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevImpLayoutTool>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            // Groups 63 and 90 are the ones dxfInFields looks for; neither is used by
            // dxfOutGeometry, so the two sets cannot be confused.
            filer->writeInt16(63, static_cast<int16_t>(path_.kind));
            path_.dxfOutGeometry(filer);
            filer->writeUInt32(90, flags_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbGeCurve::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevImpLayoutTool>(this, desc(), filer, [&](const ZkDbDxfItem& item) {
        // The geometry groups are tried first, and what is left is the kind and the flags. A group
        // belonging to neither is answered with eEndOfObject.
        if (tevbDxfInPathGeometry(*this, item, kArcSetters)) return Zkad::eOk;
        switch (item.groupCode) {
        case 63:
            path_.kind = static_cast<int16_t>(item.integer);
            break;
        case 90:
            flags_ = static_cast<uint32_t>(item.integer);
            break;
        default:
            return Zkad::eEndOfObject;
        }
        return Zkad::eOk;
    });
}

// The points go through the full matrix, while length and radius take the plain factor: at a
// factor of 1000 a length of 2 becomes 2000. Direction, normal and angle carry no unit and stay.
void TevbPathData::convertUnits(const TevScaleData& data) {
    ZkGeMatrix3d scale;
    data.scale.getMatrix(scale);
    startPoint.transformBy(scale);
    center.transformBy(scale);
    length *= data.lengthFactor();
    radius *= data.lengthFactor();
}

void TevbPathData::dxfOutGeometry(ZkDbDxfFiler* filer) const {
    filer->writePoint3d(10, startPoint);
    filer->writeVector3d(11, direction);
    filer->writeDouble(41, length);
    filer->writePoint3d(12, center);
    filer->writeVector3d(210, normal);
    filer->writeDouble(40, radius);
    filer->writeDouble(50, angle);
}

bool tevbAuditPath(TevbPathData& path, TevAuditChecks& checks) {
    // The checks object may already have counted repairs, so only a rise in the count tells that
    // this path was changed.
    const int before = checks.repaired();
    const TevbPathData fresh;
    checks.finite(path.startPoint, fresh.startPoint);
    checks.finite(path.direction, fresh.direction);
    checks.finite(path.length, fresh.length);
    checks.finite(path.center, fresh.center);
    checks.finite(path.normal, fresh.normal);
    checks.finite(path.radius, fresh.radius);
    checks.finite(path.angle, fresh.angle);
    return checks.repaired() > before;
}

Zkad::ErrorStatus TevbGeCurve::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpLayoutTool::audit(info);
    if (es != Zkad::eOk) return es;
    TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
    // A replaced number changes what is drawn, so the graphics are marked only when a repair was
    // made.
    if (tevbAuditPath(path_, checks)) recordGraphicsModified();
    return Zkad::eOk;
}

void TevbGeCurve::list(TevListWriter& out) const {
    TevImpLayoutTool::list(out);
    // The base listing's distance entry: the default unit and precision.
    out.item(tevbText(584), tevFormatLengthDefault(getLength()));
}

Zkad::ErrorStatus TevbGeCurve::convertUnits(const TevScaleData& data) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = TevImpLayoutTool::convertUnits(data);
    if (es != Zkad::eOk) return es;
    path_.convertUnits(data);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Host entities of path curves

std::unique_ptr<ZkDbCurve> tevbMakeDatabaseCurve(const ZkGeCurve3d& curve) {
    return tevMakeDatabaseCurve(&curve);
}

TevbPathLayoutGeometry::TevbPathLayoutGeometry(std::unique_ptr<ZkGeCurve3d> curve,
                                               std::unique_ptr<ZkDbCurve> entity)
    : curve_(std::move(curve)), entity_(std::move(entity)) {}

TevbPathLayoutGeometry::~TevbPathLayoutGeometry() = default;

// Each call gives a new copy that the caller owns and may alter without touching the one held
// here.
std::unique_ptr<ZkGeCurve3d> TevbPathLayoutGeometry::getCurve() const {
    return curve_ ? curve_->copy() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Extents records

void tevbSetExtents(ZkDbExtents& extents, const ZkGePoint3d& minPoint,
                    const ZkGePoint3d& maxPoint) {
    extents.minPoint = minPoint;
    extents.maxPoint = maxPoint;
}

// Grows the first extents to enclose both and returns them, so calls can be chained: 0 to 2 joined
// with 5 to 6 gives 0 to 6, the space between included.
ZkDbExtents& tevbAddExtents(ZkDbExtents& extents, const ZkDbExtents& other) {
    ZkGePoint3d& lo = extents.minPoint;
    ZkGePoint3d& hi = extents.maxPoint;
    lo = {std::min(lo.x, other.minPoint.x), std::min(lo.y, other.minPoint.y),
          std::min(lo.z, other.minPoint.z)};
    hi = {std::max(hi.x, other.maxPoint.x), std::max(hi.y, other.maxPoint.y),
          std::max(hi.z, other.maxPoint.z)};
    return extents;
}

bool tevbExtentsOverlap(const ZkDbExtents& extents, const ZkDbExtents& other) {
    const ZkGePoint3d& lo = extents.minPoint;
    const ZkGePoint3d& hi = extents.maxPoint;
    const ZkGePoint3d& otherLo = other.minPoint;
    const ZkGePoint3d& otherHi = other.maxPoint;
    // Extents far from the origin carry the rounding of their coordinates: the tolerance grows
    // with them.
    const double t = std::max(zkgePointTolAt(lo, hi), zkgePointTolAt(otherLo, otherHi));
    // A clear distance along one axis is enough to part the two. Extents that touch, or lie no
    // further apart than the tolerance, count as overlapping: with t = 1e-6 one ending at 10 meets
    // one starting at 10.0000005.
    if (otherLo.x - t > hi.x || otherHi.x + t < lo.x) return false;
    if (otherLo.y - t > hi.y || otherHi.y + t < lo.y) return false;
    if (otherLo.z - t > hi.z || otherHi.z + t < lo.z) return false;
    return true;
}

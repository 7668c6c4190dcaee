#include "tevbase/profile.h"

#include "tevbase/auditcheck.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/db/polyline.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/finite.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Sizes and factors at or below this are taken as none.
constexpr double kSizeTolerance = 1e-12;

// Whether a size a maker is given makes a shape: a usable number (finite, not huge) above the
// size tolerance. The comparison alone would let a NaN through.
bool usableSize(double size) {
    return zkgeUsable(size) && size > kSizeTolerance;
}
// Points per arc when a ring's area is taken.
constexpr int kArcSamples = 64;

ZkRxObject* createProfile() {
    return new TevProfile;
}

bool isSupportedCurve(const ZkGeCurve2d& curve) {
    ZkGe::EntityId t = curve.type();
    return t == ZkGe::kLineSeg2d || t == ZkGe::kCircArc2d || t == ZkGe::kEllipArc2d;
}

ZkGePoint2d startOf(const ZkGeCurve2d& curve) {
    ZkGePoint2d p;
    curve.hasStartPoint(p);
    return p;
}

ZkGePoint2d endOf(const ZkGeCurve2d& curve) {
    ZkGePoint2d p;
    curve.hasEndPoint(p);
    return p;
}

// An arc as centre + A (cos t, sin t) over [start, end]: the columns of A are the images of
// the unit axes. Circles and ellipses both fit, and so does any affine image of them.
struct ConicArc {
    ZkGePoint2d center;
    ZkGeVector2d a1, a2;
    double start = 0.0, end = 0.0;
};

ConicArc conicOf(const ZkGeCurve2d& curve) {
    ConicArc c;
    if (curve.type() == ZkGe::kCircArc2d) {
        const auto& arc = static_cast<const ZkGeCircArc2d&>(curve);
        ZkGeVector2d ref = arc.refVec().normal();
        c.center = arc.center();
        c.a1 = ref * arc.radius();
        c.a2 = ref.perpVector() * (arc.isClockWise() ? -arc.radius() : arc.radius());
        c.start = arc.startAng();
        c.end = arc.endAng();
        return c;
    }
    const auto& ell = static_cast<const ZkGeEllipArc2d&>(curve);
    c.center = ell.center();
    c.a1 = ell.majorAxis() * ell.majorRadius();
    c.a2 = ell.minorAxis() * ell.minorRadius();
    c.start = ell.startAng();
    c.end = ell.endAng();
    return c;
}

// The elliptical arc of a conic arc: the principal axes of A are found from the eigenvectors
// of A^T A, which is a rotation of the parameter by theta; the longer axis becomes the major
// one. Null when an axis has no length.
std::unique_ptr<ZkGeCurve2d> ellipseOf(const ConicArc& c) {
    double p = c.a1.dotProduct(c.a1), q = c.a1.dotProduct(c.a2), r = c.a2.dotProduct(c.a2);
    double theta = 0.5 * std::atan2(2.0 * q, p - r);
    ZkGeVector2d e1 = c.a1 * std::cos(theta) + c.a2 * std::sin(theta);
    ZkGeVector2d e2 = c.a2 * std::cos(theta) - c.a1 * std::sin(theta);
    if (e2.length() > e1.length()) {
        theta += 0.5 * kPi;
        ZkGeVector2d old1 = e1;
        e1 = e2;
        e2 = -old1;
    }
    double a = e1.length(), b = e2.length();
    if (a <= kSizeTolerance || b <= kSizeTolerance) return nullptr;
    return std::make_unique<ZkGeEllipArc2d>(c.center, e1 / a, e2 / b, a, b, c.start - theta,
                                            c.end - theta);
}

// The image of a curve under a transform that may scale unevenly; null when an arc would
// collapse.
std::unique_ptr<ZkGeCurve2d> transformedCurve(const ZkGeCurve2d& curve, const ZkGeMatrix2d& mat) {
    if (curve.type() == ZkGe::kLineSeg2d ||
        (curve.type() == ZkGe::kCircArc2d && mat.isUniScaledOrtho())) {
        std::unique_ptr<ZkGeCurve2d> out = curve.copy();
        out->transformBy(mat);
        return out;
    }
    ConicArc c = conicOf(curve);
    ConicArc t;
    t.center = mat * c.center;
    t.a1 = mat * c.a1;
    t.a2 = mat * c.a2;
    t.start = c.start;
    t.end = c.end;
    return ellipseOf(t);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rings

TevProfileLoop::TevProfileLoop(const TevProfileLoop& other) {
    *this = other;
}

TevProfileLoop& TevProfileLoop::operator=(const TevProfileLoop& other) {
    if (this == &other) return *this;
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
    curves.reserve(other.curves_.size());
    for (const auto& c : other.curves_)
        curves.push_back(c->copy());
    curves_ = std::move(curves);
    return *this;
}

bool TevProfileLoop::appendCurve(std::unique_ptr<ZkGeCurve2d> curve) {
    if (!curve || !isSupportedCurve(*curve)) return false;
    curves_.push_back(std::move(curve));
    return true;
}

const ZkGeCurve2d* TevProfileLoop::curveAt(size_t index) const {
    return index < curves_.size() ? curves_[index].get() : nullptr;
}

bool TevProfileLoop::isClosed() const {
    if (curves_.empty()) return false;
    const ZkGeTol tol(kClosureTolerance, kClosureTolerance);
    for (size_t i = 0; i < curves_.size(); ++i) {
        const ZkGeCurve2d& next = *curves_[(i + 1) % curves_.size()];
        if (!endOf(*curves_[i]).isEqualTo(startOf(next), tol)) return false;
    }
    return true;
}

double TevProfileLoop::signedArea() const {
    std::vector<ZkGePoint2d> outline;
    for (const auto& c : curves_) {
        std::vector<ZkGePoint2d> pts;
        c->getSamplePoints(c->type() == ZkGe::kLineSeg2d ? 2 : kArcSamples, pts);
        // Each curve's last point is the next one's first.
        if (!pts.empty()) pts.pop_back();
        outline.insert(outline.end(), pts.begin(), pts.end());
    }
    double twice = 0.0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const ZkGePoint2d& a = outline[i];
        const ZkGePoint2d& b = outline[(i + 1) % outline.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return 0.5 * twice;
}

namespace {

// Segments for a curve so that no chord strays more than tolerance from it: one for a line;
// for an arc the angle step whose sagitta on the larger radius equals the tolerance.
int chordCount(const ZkGeCurve2d& curve, double tolerance) {
    if (curve.type() == ZkGe::kLineSeg2d) return 1;
    const ConicArc c = conicOf(curve);
    const double radius = std::max(c.a1.length(), c.a2.length());
    const double span = std::fabs(c.end - c.start);
    if (!(radius > kSizeTolerance) || !(tolerance > 0.0) || !std::isfinite(span)) return 1;
    const double step = 2.0 * std::acos(std::max(-1.0, 1.0 - tolerance / radius));
    if (!(step > 0.0)) return TevProfileLoop::kMaxArcSamples;
    const double n = std::ceil(span / step);
    return static_cast<int>(std::min<double>(std::max(n, 1.0), TevProfileLoop::kMaxArcSamples));
}

} // namespace

std::vector<ZkGePoint2d> TevProfileLoop::outline(double tolerance) const {
    std::vector<ZkGePoint2d> points;
    for (const auto& c : curves_) {
        std::vector<ZkGePoint2d> pts;
        c->getSamplePoints(chordCount(*c, tolerance) + 1, pts);
        // Each curve's last point is the next one's first.
        if (!pts.empty()) pts.pop_back();
        points.insert(points.end(), pts.begin(), pts.end());
    }
    return points;
}

TevProfileLoop TevProfileLoop::fromPoints(const std::vector<ZkGePoint2d>& points) {
    const ZkGeTol tol(kClosureTolerance, kClosureTolerance);
    std::vector<ZkGePoint2d> corners;
    for (const ZkGePoint2d& p : points)
        if (corners.empty() || !corners.back().isEqualTo(p, tol)) corners.push_back(p);
    while (corners.size() > 1 && corners.back().isEqualTo(corners.front(), tol))
        corners.pop_back();
    TevProfileLoop loop;
    if (corners.size() < 3) return loop;
    for (size_t i = 0; i < corners.size(); ++i)
        loop.appendCurve(
            std::make_unique<ZkGeLineSeg2d>(corners[i], corners[(i + 1) % corners.size()]));
    return loop;
}

void TevProfileLoop::reverse() {
    std::reverse(curves_.begin(), curves_.end());
    for (auto& c : curves_)
        c->reverseParam();
}

ZkGeBoundBlock2d TevProfileLoop::extents() const {
    if (curves_.empty()) return ZkGeBoundBlock2d();
    ZkGeBoundBlock2d box = curves_.front()->orthoBoundBlock();
    for (size_t i = 1; i < curves_.size(); ++i)
        box.extend(curves_[i]->orthoBoundBlock());
    return box;
}

bool TevProfileLoop::transformBy(const ZkGeMatrix2d& mat) {
    if (!zkgeUsable(mat) || mat.isSingular()) return false;
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
    curves.reserve(curves_.size());
    for (const auto& c : curves_) {
        std::unique_ptr<ZkGeCurve2d> t = transformedCurve(*c, mat);
        if (!t) return false;
        curves.push_back(std::move(t));
    }
    curves_ = std::move(curves);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Profiles

ZK_RX_DEFINE_MEMBERS(TevProfile, TevImpObj, createProfile)

ZkRxObject* TevProfile::create() {
    return createProfile();
}

TevProfile::TevProfile(const ZkGePoint2d& insertionPoint) : insertion_(insertionPoint) {}

TevProfile::~TevProfile() = default;

std::unique_ptr<TevProfile> TevProfile::copy() const {
    auto out = std::make_unique<TevProfile>(insertion_);
    out->loops_ = loops_;
    out->setObjectVersion(objectVersion());
    return out;
}

Zkad::ErrorStatus TevProfile::copyFrom(const ZkRxObject* other) {
    const TevProfile* src = TevProfile::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (src == this) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = TevImpObj::copyFrom(other);
    if (es != Zkad::eOk) return es;
    loops_ = src->loops_;
    insertion_ = src->insertion_;
    touched();
    return Zkad::eOk;
}

const TevProfileLoop* TevProfile::getLoop(size_t index) const {
    return index < loops_.size() ? &loops_[index] : nullptr;
}

size_t TevProfile::numCurves() const {
    size_t n = 0;
    for (const TevProfileLoop& l : loops_)
        n += l.numCurves();
    return n;
}

Zkad::ErrorStatus TevProfile::addLoop(TevProfileLoop loop) {
    if (!loop.isClosed()) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    loops_.push_back(std::move(loop));
    touched();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevProfile::clear() {
    if (loops_.empty()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    loops_.clear();
    touched();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevProfile::setInsertionPoint(const ZkGePoint2d& point) {
    return setField(insertion_, point);
}

ZkGeBoundBlock2d TevProfile::extents() const {
    if (extentsValid_) return extents_;
    extents_ = ZkGeBoundBlock2d();
    for (size_t i = 0; i < loops_.size(); ++i) {
        if (i == 0)
            extents_ = loops_[i].extents();
        else
            extents_.extend(loops_[i].extents());
    }
    extentsValid_ = true;
    return extents_;
}

bool TevProfile::getExtents(ZkGePoint2d& minPoint, ZkGePoint2d& maxPoint) const {
    if (loops_.empty()) return false;
    ZkGeBoundBlock2d box = extents();
    minPoint = box.getMinPoint();
    maxPoint = box.getMaxPoint();
    return true;
}

double TevProfile::width() const {
    if (loops_.empty()) return 0.0;
    ZkGeBoundBlock2d box = extents();
    return box.getMaxPoint().x - box.getMinPoint().x;
}

double TevProfile::height() const {
    if (loops_.empty()) return 0.0;
    ZkGeBoundBlock2d box = extents();
    return box.getMaxPoint().y - box.getMinPoint().y;
}

Zkad::ErrorStatus TevProfile::transformBy(const ZkGeMatrix2d& mat) {
    if (!zkgeUsable(mat) || mat.isSingular()) return Zkad::eInvalidInput;
    // Transformed on copies first, so that a refusal leaves the profile untouched.
    std::vector<TevProfileLoop> loops = loops_;
    for (TevProfileLoop& l : loops)
        if (!l.transformBy(mat)) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    loops_ = std::move(loops);
    insertion_ = mat * insertion_;
    touched();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevProfile::rotate(double angle, const ZkGePoint2d& center) {
    return transformBy(ZkGeMatrix2d::rotation(angle, center));
}

Zkad::ErrorStatus TevProfile::move(const ZkGeVector2d& offset) {
    return transformBy(ZkGeMatrix2d::translation(offset));
}

Zkad::ErrorStatus TevProfile::scale(double sx, double sy) {
    if (!usableSize(std::fabs(sx)) || !usableSize(std::fabs(sy))) return Zkad::eInvalidInput;
    ZkGeMatrix2d mat;
    mat(0, 0) = sx;
    mat(1, 1) = sy;
    return transformBy(mat);
}

Zkad::ErrorStatus TevProfile::resize(double width, double height) {
    if (!usableSize(width) || !usableSize(height)) return Zkad::eInvalidInput;
    double w = this->width(), h = this->height();
    if (w <= kSizeTolerance || h <= kSizeTolerance) return Zkad::eInvalidInput;
    ZkGeBoundBlock2d box = extents();
    ZkGePoint2d mid = box.getMinPoint() + (box.getMaxPoint() - box.getMinPoint()) * 0.5;
    // Centre to the origin, scale, and back.
    ZkGeMatrix2d mat = ZkGeMatrix2d::translation(mid.asVector());
    ZkGeMatrix2d scaling;
    scaling(0, 0) = width / w;
    scaling(1, 1) = height / h;
    mat = mat * scaling * ZkGeMatrix2d::translation(-mid.asVector());
    return transformBy(mat);
}

Zkad::ErrorStatus TevProfile::replaceLoops(TevProfileLoop loop) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    loops_.clear();
    loops_.push_back(std::move(loop));
    touched();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevProfile::makeCircle(double radius) {
    if (!usableSize(radius)) return Zkad::eInvalidInput;
    TevProfileLoop loop;
    loop.appendCurve(std::make_unique<ZkGeCircArc2d>(insertion_, radius, 0.0, 2.0 * kPi));
    return replaceLoops(std::move(loop));
}

Zkad::ErrorStatus TevProfile::makeEllipse(double majorAxis, double minorAxis, double rotation) {
    if (!usableSize(majorAxis) || !usableSize(minorAxis) || !zkgeUsable(rotation))
        return Zkad::eInvalidInput;
    ZkGeVector2d major(std::cos(rotation), std::sin(rotation));
    TevProfileLoop loop;
    loop.appendCurve(std::make_unique<ZkGeEllipArc2d>(
        insertion_, major, major.perpVector(), 0.5 * majorAxis, 0.5 * minorAxis, 0.0, 2.0 * kPi));
    return replaceLoops(std::move(loop));
}

Zkad::ErrorStatus TevProfile::makeRectangle(double width, double height, double rotation) {
    return makeRoundedRectangle(width, height, 0.0, rotation);
}

Zkad::ErrorStatus TevProfile::makeRoundedRectangle(double width, double height, double cornerRadius,
                                                   double rotation) {
    if (!usableSize(width) || !usableSize(height) || !zkgeUsable(cornerRadius) ||
        cornerRadius < 0.0 || !zkgeUsable(rotation))
        return Zkad::eInvalidInput;
    double hw = 0.5 * width, hh = 0.5 * height;
    double r = std::min(cornerRadius, std::min(hw, hh));
    if (r <= kSizeTolerance) r = 0.0;
    // Counter-clockwise from the bottom edge; each corner arc turns a quarter about its centre.
    const ZkGePoint2d corners[4] = {{hw, -hh}, {hw, hh}, {-hw, hh}, {-hw, -hh}};
    const ZkGeVector2d inward[4] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
    const ZkGePoint2d edgeStart[4] = {{-hw + r, -hh}, {hw, -hh + r}, {hw - r, hh}, {-hw, hh - r}};
    const ZkGePoint2d edgeEnd[4] = {{hw - r, -hh}, {hw, hh - r}, {-hw + r, hh}, {-hw, -hh + r}};
    TevProfileLoop loop;
    for (int i = 0; i < 4; ++i) {
        if (!zkgeSamePoint(edgeStart[i], edgeEnd[i]))
            loop.appendCurve(std::make_unique<ZkGeLineSeg2d>(edgeStart[i], edgeEnd[i]));
        if (r > 0.0) {
            double from = std::fmod(1.5 * kPi + 0.5 * kPi * i, 2.0 * kPi);
            loop.appendCurve(std::make_unique<ZkGeCircArc2d>(corners[i] + inward[i] * r, r, from,
                                                             from + 0.5 * kPi));
        }
    }
    ZkGeMatrix2d place =
        ZkGeMatrix2d::translation(insertion_.asVector()) * ZkGeMatrix2d::rotation(rotation);
    loop.transformBy(place);
    return replaceLoops(std::move(loop));
}

namespace {
// The curves' end points filed in square cells four tolerances wide, so that the curves with an
// end near a point are found among the nine cells around it, not by a scan of every curve.
class EndPointGrid {
public:
    explicit EndPointGrid(double tolerance) : cell_(4.0 * tolerance) {}
    void add(const ZkGePoint2d& p, size_t index) { cells_[keyOf(p)].push_back(index); }
    // The smallest index for which taken(index) holds, among the entries filed near p;
    // `none` when there is none.
    template <class Pred> size_t firstNear(const ZkGePoint2d& p, size_t none, Pred taken) const {
        const Key at = keyOf(p);
        size_t best = none;
        for (int64_t dx = -1; dx <= 1; ++dx)
            for (int64_t dy = -1; dy <= 1; ++dy) {
                auto found = cells_.find(Key{at.x + dx, at.y + dy});
                if (found == cells_.end()) continue;
                for (size_t index : found->second)
                    if (index < best && taken(index)) best = index;
            }
        return best;
    }

private:
    struct Key {
        int64_t x, y;
        bool operator<(const Key& o) const { return x != o.x ? x < o.x : y < o.y; }
    };
    // Coordinates beyond what a cell number holds, and ones that are not numbers, share the
    // outermost cells: their distances are checked all the same.
    int64_t cellOf(double v) const {
        const double c = std::floor(v / cell_);
        if (!(c > -1e15)) return -1000000000000000;
        if (!(c < 1e15)) return 1000000000000000;
        return static_cast<int64_t>(c);
    }
    Key keyOf(const ZkGePoint2d& p) const { return Key{cellOf(p.x), cellOf(p.y)}; }

    double cell_;
    std::map<Key, std::vector<size_t>> cells_;
};
} // namespace

// Chains the curves into closed rings: each ring starts at the first curve left and takes, again
// and again, the first curve left that starts (or, reversed, ends) where the ring ends. The
// curves are looked up by their end points, so a chain of n curves costs n log n.
Zkad::ErrorStatus TevProfile::makeFromCurves(const std::vector<const ZkGeCurve2d*>& curves,
                                             bool orientLoops) {
    const ZkGeTol tol(kChainTolerance, kChainTolerance);
    std::vector<std::unique_ptr<ZkGeCurve2d>> pool;
    for (const ZkGeCurve2d* c : curves)
        if (c && isSupportedCurve(*c)) pool.push_back(c->copy());
    std::vector<ZkGePoint2d> starts, ends;
    EndPointGrid grid(kChainTolerance);
    for (size_t i = 0; i < pool.size(); ++i) {
        starts.push_back(startOf(*pool[i]));
        ends.push_back(endOf(*pool[i]));
        grid.add(starts[i], i);
        grid.add(ends[i], i);
    }
    std::vector<TevProfileLoop> loops;
    std::vector<bool> used(pool.size(), false);
    for (size_t first = 0; first < pool.size(); ++first) {
        if (used[first]) continue;
        used[first] = true;
        const ZkGePoint2d ringStart = starts[first];
        ZkGePoint2d ringEnd = ends[first];
        TevProfileLoop loop;
        loop.appendCurve(pool[first]->copy());
        // Each pass takes one curve, so a ring is done after at most pool.size() passes.
        bool closed = ringEnd.isEqualTo(ringStart, tol);
        while (!closed) {
            const size_t i = grid.firstNear(ringEnd, pool.size(), [&](size_t k) {
                return !used[k] &&
                       (starts[k].isEqualTo(ringEnd, tol) || ends[k].isEqualTo(ringEnd, tol));
            });
            if (i == pool.size()) break;
            std::unique_ptr<ZkGeCurve2d> next = pool[i]->copy();
            if (!starts[i].isEqualTo(ringEnd, tol)) next->reverseParam();
            used[i] = true;
            ringEnd = endOf(*next);
            loop.appendCurve(std::move(next));
            closed = ringEnd.isEqualTo(ringStart, tol);
        }
        if (closed && loop.isClosed()) loops.push_back(std::move(loop));
    }
    if (loops.empty()) return Zkad::eInvalidInput;
    if (orientLoops) {
        std::stable_sort(loops.begin(), loops.end(),
                         [](const TevProfileLoop& a, const TevProfileLoop& b) {
                             return std::fabs(a.signedArea()) > std::fabs(b.signedArea());
                         });
        for (size_t i = 0; i < loops.size(); ++i) {
            const bool counterClockwise = loops[i].signedArea() > 0.0;
            if (counterClockwise != (i == 0)) loops[i].reverse();
        }
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    loops_ = std::move(loops);
    touched();
    return Zkad::eOk;
}

ZkGePoint2d TevProfile::referencePoint(double tolerance) const {
    double area = 0.0, mx = 0.0, my = 0.0;
    for (size_t i = 0; i < loops_.size(); ++i) {
        const std::vector<ZkGePoint2d> pts = loops_[i].outline(tolerance);
        double ringArea = 0.0, rx = 0.0, ry = 0.0;
        for (size_t k = 0; k < pts.size(); ++k) {
            const ZkGePoint2d& a = pts[k];
            const ZkGePoint2d& b = pts[(k + 1) % pts.size()];
            const double cross = a.x * b.y - b.x * a.y;
            ringArea += cross;
            rx += (a.x + b.x) * cross;
            ry += (a.y + b.y) * cross;
        }
        // The outer ring adds its area and the holes take theirs away, whichever way they run.
        const double sign = ((ringArea >= 0.0) == (i == 0)) ? 1.0 : -1.0;
        area += sign * ringArea;
        mx += sign * rx;
        my += sign * ry;
    }
    if (std::fabs(area) > kSizeTolerance) return ZkGePoint2d(mx / (3.0 * area), my / (3.0 * area));
    if (loops_.empty()) return ZkGePoint2d::kOrigin;
    const ZkGeBoundBlock2d box = extents();
    const ZkGePoint2d low = box.getMinPoint(), high = box.getMaxPoint();
    return ZkGePoint2d(0.5 * (low.x + high.x), 0.5 * (low.y + high.y));
}

Zkad::ErrorStatus TevProfile::makeFromPolyline(const ZkDbPolyline& polyline) {
    unsigned n = polyline.numVerts();
    if (n < 2) return Zkad::eInvalidInput;
    ZkGePoint2d first, last;
    polyline.getPointAt(0, first);
    polyline.getPointAt(n - 1, last);
    if (!polyline.isClosed() && !zkgeSamePoint(first, last)) return Zkad::eInvalidInput;
    // An open polyline that ends on its start has its last vertex as the closing one.
    unsigned segments = polyline.isClosed() ? n : n - 1;
    TevProfileLoop loop;
    for (unsigned i = 0; i < segments; ++i) {
        ZkDbPolyline::SegType kind = polyline.segType(i);
        if (kind == ZkDbPolyline::kLine) {
            auto seg = std::make_unique<ZkGeLineSeg2d>();
            polyline.getLineSegAt(i, *seg);
            loop.appendCurve(std::move(seg));
        } else if (kind == ZkDbPolyline::kArc) {
            auto arc = std::make_unique<ZkGeCircArc2d>();
            if (polyline.getArcSegAt(i, *arc) == Zkad::eOk) loop.appendCurve(std::move(arc));
        }
    }
    if (!loop.isClosed()) return Zkad::eInvalidInput;
    return replaceLoops(std::move(loop));
}

// ---------------------------------------------------------------------------------------------
// Filing

namespace {

// The numbers a curve files, in filing order (a circular arc's direction as 0 or 1).
std::vector<double> fieldsOf(const ZkGeCurve2d& curve) {
    switch (curve.type()) {
    case ZkGe::kLineSeg2d: {
        const auto& seg = static_cast<const ZkGeLineSeg2d&>(curve);
        return {seg.startPoint().x, seg.startPoint().y, seg.endPoint().x, seg.endPoint().y};
    }
    case ZkGe::kCircArc2d: {
        const auto& arc = static_cast<const ZkGeCircArc2d&>(curve);
        return {arc.center().x, arc.center().y, arc.radius(),   arc.startAng(),
                arc.endAng(),   arc.refVec().x, arc.refVec().y, arc.isClockWise() ? 1.0 : 0.0};
    }
    default: {
        const auto& ell = static_cast<const ZkGeEllipArc2d&>(curve);
        return {ell.center().x,    ell.center().y,    ell.majorAxis().x, ell.majorAxis().y,
                ell.minorAxis().x, ell.minorAxis().y, ell.majorRadius(), ell.minorRadius(),
                ell.startAng(),    ell.endAng()};
    }
    }
}

// The curve a reader makes of the fields another curve files: the arcs' constructors turn
// their axes into unit vectors (a zero axis into the X axis, or the major one turned) and
// shift their angles into the first turn.
std::unique_ptr<ZkGeCurve2d> rebuilt(const ZkGeCurve2d& curve) {
    switch (curve.type()) {
    case ZkGe::kLineSeg2d: {
        const auto& seg = static_cast<const ZkGeLineSeg2d&>(curve);
        return std::make_unique<ZkGeLineSeg2d>(seg.startPoint(), seg.endPoint());
    }
    case ZkGe::kCircArc2d: {
        const auto& arc = static_cast<const ZkGeCircArc2d&>(curve);
        return std::make_unique<ZkGeCircArc2d>(arc.center(), arc.radius(), arc.startAng(),
                                               arc.endAng(), arc.refVec(), arc.isClockWise());
    }
    default: {
        const auto& ell = static_cast<const ZkGeEllipArc2d&>(curve);
        return std::make_unique<ZkGeEllipArc2d>(ell.center(), ell.majorAxis(), ell.minorAxis(),
                                                ell.majorRadius(), ell.minorRadius(),
                                                ell.startAng(), ell.endAng());
    }
    }
}

// Bit for bit, so that NaN fields compare as the bytes they file.
bool sameFields(const ZkGeCurve2d& a, const ZkGeCurve2d& b) {
    std::vector<double> fa = fieldsOf(a), fb = fieldsOf(b);
    return fa.size() == fb.size() &&
           std::memcmp(fa.data(), fb.data(), fa.size() * sizeof(double)) == 0;
}

// The curve as it reads back: rebuilt until rebuilding keeps its fields. A curve made in memory
// may hold what its constructor never makes (zero axes after collapsing to a point, say); a
// rebuilt one settles after a round or two of rounding. Both writers write the settled curve and
// both readers settle what they read, so what is written reads back as it stands and a second
// save writes the same bytes as the first.
std::unique_ptr<ZkGeCurve2d> settled(const ZkGeCurve2d& curve) {
    constexpr int kMaxRounds = 8;
    std::unique_ptr<ZkGeCurve2d> current = rebuilt(curve);
    for (int round = 1; round < kMaxRounds; ++round) {
        std::unique_ptr<ZkGeCurve2d> next = rebuilt(*current);
        if (sameFields(*next, *current)) break;
        current = std::move(next);
    }
    return current;
}

void writeCurve(ZkDbDwgFiler* filer, const ZkGeCurve2d& written) {
    std::unique_ptr<ZkGeCurve2d> settledCurve = settled(written);
    const ZkGeCurve2d& curve = *settledCurve;
    filer->writeInt16(static_cast<int16_t>(curve.type()));
    switch (curve.type()) {
    case ZkGe::kLineSeg2d: {
        const auto& seg = static_cast<const ZkGeLineSeg2d&>(curve);
        filer->writePoint2d(seg.startPoint());
        filer->writePoint2d(seg.endPoint());
        break;
    }
    case ZkGe::kCircArc2d: {
        const auto& arc = static_cast<const ZkGeCircArc2d&>(curve);
        filer->writePoint2d(arc.center());
        filer->writeDouble(arc.radius());
        filer->writeDouble(arc.startAng());
        filer->writeDouble(arc.endAng());
        filer->writeVector2d(arc.refVec());
        filer->writeBool(arc.isClockWise());
        break;
    }
    default: {
        const auto& ell = static_cast<const ZkGeEllipArc2d&>(curve);
        filer->writePoint2d(ell.center());
        filer->writeVector2d(ell.majorAxis());
        filer->writeVector2d(ell.minorAxis());
        filer->writeDouble(ell.majorRadius());
        filer->writeDouble(ell.minorRadius());
        filer->writeDouble(ell.startAng());
        filer->writeDouble(ell.endAng());
        break;
    }
    }
}

// Null (with the filer's status, or 3 for an unknown kind) when the curve cannot be read.
std::unique_ptr<ZkGeCurve2d> readCurve(ZkDbDwgFiler* filer, Zkad::ErrorStatus& es) {
    int16_t kind = 0;
    es = filer->readInt16(&kind);
    if (es != Zkad::eOk) return nullptr;
    ZkGePoint2d p1, p2;
    ZkGeVector2d v1, v2;
    double d[4] = {};
    bool clockWise = false;
    switch (kind) {
    case ZkGe::kLineSeg2d:
        filer->readPoint2d(&p1);
        es = filer->readPoint2d(&p2);
        if (es != Zkad::eOk) return nullptr;
        return settled(ZkGeLineSeg2d(p1, p2));
    case ZkGe::kCircArc2d:
        filer->readPoint2d(&p1);
        for (int i = 0; i < 3; ++i)
            filer->readDouble(&d[i]);
        filer->readVector2d(&v1);
        es = filer->readBool(&clockWise);
        if (es != Zkad::eOk) return nullptr;
        return settled(ZkGeCircArc2d(p1, d[0], d[1], d[2], v1, clockWise));
    case ZkGe::kEllipArc2d:
        filer->readPoint2d(&p1);
        filer->readVector2d(&v1);
        filer->readVector2d(&v2);
        for (int i = 0; i < 4; ++i)
            es = filer->readDouble(&d[i]);
        if (es != Zkad::eOk) return nullptr;
        return settled(ZkGeEllipArc2d(p1, v1, v2, d[0], d[1], d[2], d[3]));
    default:
        es = Zkad::eInvalidInput;
        return nullptr;
    }
}

// The DXF form of one curve: 72 the kind, then lines 11 and 12; circular arcs 11 the centre,
// 40 the radius, 50 and 51 the angles, 13 the reference vector, 290 clockwise; elliptical arcs
// 11 the centre, 13 and 14 the axes, 40 and 41 the radii, 50 and 51 the angles.
void writeCurveDxf(ZkDbDxfFiler* filer, const ZkGeCurve2d& written) {
    std::unique_ptr<ZkGeCurve2d> settledCurve = settled(written);
    const ZkGeCurve2d& curve = *settledCurve;
    filer->writeInt16(72, static_cast<int16_t>(curve.type()));
    switch (curve.type()) {
    case ZkGe::kLineSeg2d: {
        const auto& seg = static_cast<const ZkGeLineSeg2d&>(curve);
        filer->writePoint2d(11, seg.startPoint());
        filer->writePoint2d(12, seg.endPoint());
        break;
    }
    case ZkGe::kCircArc2d: {
        const auto& arc = static_cast<const ZkGeCircArc2d&>(curve);
        filer->writePoint2d(11, arc.center());
        filer->writeDouble(40, arc.radius());
        filer->writeDouble(50, arc.startAng());
        filer->writeDouble(51, arc.endAng());
        filer->writeVector2d(13, arc.refVec());
        filer->writeBool(290, arc.isClockWise());
        break;
    }
    default: {
        const auto& ell = static_cast<const ZkGeEllipArc2d&>(curve);
        filer->writePoint2d(11, ell.center());
        filer->writeVector2d(13, ell.majorAxis());
        filer->writeVector2d(14, ell.minorAxis());
        filer->writeDouble(40, ell.majorRadius());
        filer->writeDouble(41, ell.minorRadius());
        filer->writeDouble(50, ell.startAng());
        filer->writeDouble(51, ell.endAng());
        break;
    }
    }
}

// Reads the items of a fixed sequence: each must carry the expected group code (51 otherwise).
class DxfSequence {
public:
    explicit DxfSequence(ZkDbDxfFiler* filer) : filer_(filer) {}
    Zkad::ErrorStatus status() const { return es_; }
    const ZkDbDxfItem& next(int groupCode) {
        if (es_ != Zkad::eOk) return item_;
        if (filer_->readItem(&item_) != Zkad::eOk || item_.groupCode != groupCode)
            es_ = Zkad::eBadDxfSequence;
        return item_;
    }
    ZkGePoint2d point(int groupCode) {
        const ZkDbDxfItem& i = next(groupCode);
        return {i.point.x, i.point.y};
    }
    ZkGeVector2d vector(int groupCode) {
        const ZkDbDxfItem& i = next(groupCode);
        return {i.point.x, i.point.y};
    }
    double real(int groupCode) { return next(groupCode).real; }
    int64_t integer(int groupCode) { return next(groupCode).integer; }

private:
    ZkDbDxfFiler* filer_;
    ZkDbDxfItem item_;
    Zkad::ErrorStatus es_ = Zkad::eOk;
};

std::unique_ptr<ZkGeCurve2d> readCurveDxf(DxfSequence& in) {
    int64_t kind = in.integer(72);
    if (in.status() != Zkad::eOk) return nullptr;
    if (kind == ZkGe::kLineSeg2d) {
        ZkGePoint2d a = in.point(11), b = in.point(12);
        if (in.status() != Zkad::eOk) return nullptr;
        return settled(ZkGeLineSeg2d(a, b));
    }
    if (kind == ZkGe::kCircArc2d) {
        ZkGePoint2d c = in.point(11);
        double r = in.real(40), s = in.real(50), e = in.real(51);
        ZkGeVector2d ref = in.vector(13);
        bool cw = in.integer(290) != 0;
        if (in.status() != Zkad::eOk) return nullptr;
        return settled(ZkGeCircArc2d(c, r, s, e, ref, cw));
    }
    if (kind == ZkGe::kEllipArc2d) {
        ZkGePoint2d c = in.point(11);
        ZkGeVector2d major = in.vector(13), minor = in.vector(14);
        double a = in.real(40), b = in.real(41), s = in.real(50), e = in.real(51);
        if (in.status() != Zkad::eOk) return nullptr;
        return settled(ZkGeEllipArc2d(c, major, minor, a, b, s, e));
    }
    return nullptr;
}

} // namespace

// The insertion point, a UInt32 count of loops and, for each loop, a UInt32 count of curves and
// the curves. Reading builds the loops aside and takes them only once all were read.
Zkad::ErrorStatus TevProfile::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpObj>(this, filer, [this](TevDwgWriter& io) {
        io.point2d(insertion_);
        io.uint32As(loops_.size());
        for (const TevProfileLoop& loop : loops_) {
            io.uint32As(loop.numCurves());
            for (size_t i = 0; i < loop.numCurves(); ++i)
                writeCurve(io.filer(), *loop.curveAt(i));
        }
        return io.status();
    });
}

Zkad::ErrorStatus TevProfile::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpObj>(this, desc(), filer, [this](TevDwgReader& io) {
        ZkGePoint2d insertion;
        uint32_t numLoops = 0;
        io.point2d(insertion);
        Zkad::ErrorStatus es = io.uint32(numLoops);
        if (es != Zkad::eOk) return es;
        std::vector<TevProfileLoop> loops;
        for (uint32_t l = 0; l < numLoops; ++l) {
            uint32_t numCurves = 0;
            es = io.uint32(numCurves);
            if (es != Zkad::eOk) return es;
            TevProfileLoop loop;
            for (uint32_t c = 0; c < numCurves; ++c) {
                std::unique_ptr<ZkGeCurve2d> curve = readCurve(io.filer(), es);
                if (!curve) return es != Zkad::eOk ? es : Zkad::eInvalidInput;
                loop.appendCurve(std::move(curve));
            }
            loops.push_back(std::move(loop));
        }
        loops_ = std::move(loops);
        insertion_ = insertion;
        touched();
        return io.status();
    });
}

Zkad::ErrorStatus TevProfile::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpObj>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        filer->writePoint2d(10, insertion_);
        filer->writeInt32(90, static_cast<int32_t>(loops_.size()));
        for (const TevProfileLoop& loop : loops_) {
            filer->writeInt32(91, static_cast<int32_t>(loop.numCurves()));
            for (size_t i = 0; i < loop.numCurves(); ++i)
                writeCurveDxf(filer, *loop.curveAt(i));
        }
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevProfile::dxfInFields(ZkDbDxfFiler* filer) {
    int16_t version = 0;
    // A DXF file filer is refused before the base's level reads anything.
    if (filer->filerType() == ZkDb::kFileFiler) return tevDxfInBegin(filer, desc(), &version);
    Zkad::ErrorStatus es = TevImpObj::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDxfInBegin(filer, desc(), &version);
    if (es != Zkad::eOk) return es;
    DxfSequence in(filer);
    ZkGePoint2d insertion = in.point(10);
    int64_t numLoops = in.integer(90);
    std::vector<TevProfileLoop> loops;
    for (int64_t l = 0; l < numLoops && in.status() == Zkad::eOk; ++l) {
        int64_t numCurves = in.integer(91);
        TevProfileLoop loop;
        for (int64_t c = 0; c < numCurves && in.status() == Zkad::eOk; ++c) {
            std::unique_ptr<ZkGeCurve2d> curve = readCurveDxf(in);
            if (!curve) return Zkad::eBadDxfSequence;
            loop.appendCurve(std::move(curve));
        }
        loops.push_back(std::move(loop));
    }
    if (in.status() != Zkad::eOk) return in.status();
    setObjectVersion(version);
    loops_ = std::move(loops);
    insertion_ = insertion;
    touched();
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// Audit

namespace {

// Whether every number that defines the curve is finite.
bool isFiniteCurve(const ZkGeCurve2d& curve) {
    switch (curve.type()) {
    case ZkGe::kLineSeg2d: {
        const auto& seg = static_cast<const ZkGeLineSeg2d&>(curve);
        return tevIsFinite(seg.startPoint()) && tevIsFinite(seg.endPoint());
    }
    case ZkGe::kCircArc2d: {
        const auto& arc = static_cast<const ZkGeCircArc2d&>(curve);
        return tevIsFinite(arc.center()) && tevIsFinite(arc.radius()) &&
               tevIsFinite(arc.startAng()) && tevIsFinite(arc.endAng()) &&
               tevIsFinite(arc.refVec());
    }
    case ZkGe::kEllipArc2d: {
        const auto& ell = static_cast<const ZkGeEllipArc2d&>(curve);
        return tevIsFinite(ell.center()) && tevIsFinite(ell.majorAxis()) &&
               tevIsFinite(ell.minorAxis()) && tevIsFinite(ell.majorRadius()) &&
               tevIsFinite(ell.minorRadius()) && tevIsFinite(ell.startAng()) &&
               tevIsFinite(ell.endAng());
    }
    default:
        return true;
    }
}

bool isFiniteLoop(const TevProfileLoop& loop) {
    for (size_t i = 0; i < loop.numCurves(); ++i)
        if (!isFiniteCurve(*loop.curveAt(i))) return false;
    return true;
}

} // namespace

Zkad::ErrorStatus TevProfile::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpObj::audit(info);
    if (es != Zkad::eOk || !info) return es;
    TevAuditChecks checks(*this, info, "Non-finite number of a profile");
    checks.finite(insertion_, ZkGePoint2d::kOrigin, "Non-finite insertion point of a profile");
    // One ring that cannot be drawn spoils the shape: the repair leaves the profile empty, as a
    // new one is.
    if (!std::all_of(loops_.begin(), loops_.end(), isFiniteLoop) &&
        checks.report("Non-finite curve of a profile")) {
        loops_.clear();
        touched();
    }
    if (checks.repaired() > 0) recordGraphicsModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus tevProfileTransformBy(TevProfile* profile, const ZkGeMatrix2d& mat) {
    if (!profile) return Zkad::eNullObjectPointer;
    return profile->transformBy(mat);
}

Zkad::ErrorStatus tevProfileScale(TevProfile* profile, double sx, double sy) {
    if (!profile) return Zkad::eNullObjectPointer;
    return profile->scale(sx, sy);
}

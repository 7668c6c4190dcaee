/*
 * Stores a spline in one of two forms, fit points with end tangents or control points with knots
 * and weights, and files, draws and converts it. The setters build a fresh Data and hand it to
 * store(), and the readers fill one of their own; either way isValid() must accept it before d_ is
 * replaced, which keeps the two forms from mixing. getNurbCurve() builds a geometry curve from
 * whichever form is held, and drawing and extents sample that curve through drawnPoints(). The
 * last function goes the other way and turns a line or circular arc into control-point data for a
 * spline.
 */
#include "zk/db/spline.h"

#include "zk/db/arc.h"
#include "zk/db/traits.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/spline3d.h"
#include "zk/gi/gi.h"

#include <algorithm>
#include <cmath>

namespace {
ZkRxObject* createSpline() {
    return new ZkDbSpline;
}

bool finite(const ZkGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool finite(const ZkGeVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

constexpr double kPi = 3.14159265358979323846;

// The drawn points of a curve: close to it within a thousandth of its box's diagonal.
std::vector<ZkGePoint3d> drawnPoints(const ZkGeCurve3d& curve) {
    ZkGeInterval range;
    curve.getInterval(range);
    const ZkGeBoundBlock3d box = curve.orthoBoundBlock();
    const double diagonal = (box.getMaxPoint() - box.getMinPoint()).length();
    std::vector<ZkGePoint3d> points;
    std::vector<double> params;
    // A box with a diagonal of 500 gives a tolerance of 0.5, so it grows with the curve. A curve
    // shrunk to one point passes 0.
    curve.getSamplePoints(range.lowerBound(), range.upperBound(),
                          diagonal > 0.0 ? diagonal * 1e-3 : 0.0, points, params);
    return points;
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbSpline, ZkDbCurve, createSpline)

bool ZkDbSpline::isValid(const Data& d) {
    // Three states are accepted: nothing held (the degree must then be 0), control form, or fit
    // form. Knots or weights without control points do not count as nothing and go to the NURBS
    // check.
    const bool noControl = d.control.empty() && d.knots.empty() && d.weights.empty();
    if (d.fitPoints.empty()) {
        if (noControl) return d.degree == 0;
        return d.control.size() <= kMaxPoints &&
               ZkGeNurbCurve3d::isValidNurbsData(d.degree, d.control, d.knots, d.weights);
    }
    if (!noControl) return false;
    if (d.fitPoints.size() < 2 || d.fitPoints.size() > kMaxPoints) return false;
    if (d.degree < 1 || d.degree > ZkGeNurbCurve3d::kMaxDegree) return false;
    // A NaN is not less than 0.0, so the comparison alone would let it through.
    if (!std::isfinite(d.fitTolerance) || d.fitTolerance < 0.0) return false;
    if (!finite(d.startTangent) || !finite(d.endTangent)) return false;
    return std::all_of(d.fitPoints.begin(), d.fitPoints.end(),
                       [](const ZkGePoint3d& p) { return finite(p); });
}

// Both setters end here. The data is taken by value, so a refusal drops only that copy and leaves
// d_ as it was.
Zkad::ErrorStatus ZkDbSpline::store(Data data) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!isValid(data)) return Zkad::eInvalidInput;
    d_ = std::move(data);
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbSpline::getFitData(std::vector<ZkGePoint3d>& fitPoints, int& degree,
                                         double& fitTolerance, ZkGeVector3d& startTangent,
                                         ZkGeVector3d& endTangent) const {
    if (!hasFitData()) return Zkad::eNotApplicable;
    fitPoints = d_.fitPoints;
    degree = d_.degree;
    fitTolerance = d_.fitTolerance;
    startTangent = d_.startTangent;
    endTangent = d_.endTangent;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbSpline::setFitData(const std::vector<ZkGePoint3d>& fitPoints, int degree,
                                         double fitTolerance, const ZkGeVector3d& startTangent,
                                         const ZkGeVector3d& endTangent) {
    Data d;
    d.degree = degree;
    d.fitPoints = fitPoints;
    d.fitTolerance = fitTolerance;
    d.startTangent = startTangent;
    d.endTangent = endTangent;
    if (fitPoints.empty()) return Zkad::eInvalidInput; // an empty list would clear the spline
    return store(std::move(d));
}

Zkad::ErrorStatus ZkDbSpline::getNurbsData(int& degree, std::vector<ZkGePoint3d>& controlPoints,
                                           std::vector<double>& knots,
                                           std::vector<double>& weights) const {
    if (d_.control.empty()) return Zkad::eNotApplicable;
    degree = d_.degree;
    controlPoints = d_.control;
    knots = d_.knots;
    // Absent weights mean that every point weighs 1, so the caller gets one weight per control
    // point: three points without weights give 1, 1, 1.
    weights = d_.weights.empty() ? std::vector<double>(d_.control.size(), 1.0) : d_.weights;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbSpline::setNurbsData(int degree,
                                           const std::vector<ZkGePoint3d>& controlPoints,
                                           const std::vector<double>& knots,
                                           const std::vector<double>& weights) {
    Data d;
    d.degree = degree;
    d.control = controlPoints;
    d.knots = knots;
    d.weights = weights;
    // With degree 0 and no knots or weights, an empty list would pass isValid() as a spline
    // holding nothing and erase the curve.
    if (controlPoints.empty()) return Zkad::eInvalidInput;
    return store(std::move(d));
}

std::unique_ptr<ZkGeNurbCurve3d> ZkDbSpline::getNurbCurve() const {
    // The fit curve is made from the points and end tangents alone; degree and fitTolerance are
    // kept and filed but not passed here.
    if (hasFitData())
        return std::make_unique<ZkGeNurbCurve3d>(d_.fitPoints, d_.startTangent, d_.endTangent);
    if (d_.control.empty()) return std::make_unique<ZkGeNurbCurve3d>();
    return std::make_unique<ZkGeNurbCurve3d>(d_.degree, d_.control, d_.knots, d_.weights);
}

std::unique_ptr<ZkGeCurve3d> ZkDbSpline::makeGeCurve() const {
    return getNurbCurve();
}

void ZkDbSpline::paramRange(double& start, double& end) const {
    ZkGeInterval range;
    getNurbCurve()->getInterval(range);
    start = range.lowerBound();
    end = range.upperBound();
}

Zkad::ErrorStatus ZkDbSpline::getSpline(ZkDbSpline& spline) const {
    // Copying onto itself is answered before the write check, so it succeeds even when the spline
    // is not open for write.
    if (&spline == this) return Zkad::eOk;
    if (!spline.assertWriteEnabled()) return Zkad::eWasNotOpen;
    spline.d_ = d_;
    spline.recordModified();
    zkdbCopyTraits(*this, spline);
    return Zkad::eOk;
}

bool ZkDbSpline::worldDraw(ZkGiWorldDraw* wd) const {
    if (!wd || (d_.fitPoints.empty() && d_.control.empty())) return false;
    std::vector<ZkGePoint3d> points = drawnPoints(*getNurbCurve());
    if (points.size() < 2) return false;
    return wd->geometry().polyline(static_cast<std::uint32_t>(points.size()), points.data());
}

Zkad::ErrorStatus ZkDbSpline::transformBy(const ZkGeMatrix3d& transform) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Under an affine matrix, moving the control points moves the curve exactly, which is why
    // knots and weights stay as they are. At most one of the two lists has points, so the other
    // loop does nothing.
    for (ZkGePoint3d& p : d_.fitPoints)
        p = transform * p;
    for (ZkGePoint3d& p : d_.control)
        p = transform * p;
    d_.startTangent.transformBy(transform);
    d_.endTangent.transformBy(transform);
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbSpline::getGeomExtents(ZkDbExtents& extents) const {
    if (d_.fitPoints.empty() && d_.control.empty()) return Zkad::eNotApplicable;
    // Drops what the caller passed in. The box then covers the sampled points, the same ones
    // worldDraw() draws, and not the control points, which can lie off the curve.
    extents = ZkDbExtents();
    for (const ZkGePoint3d& p : drawnPoints(*getNurbCurve()))
        extents.addPoint(p);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbSpline::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeInt16(static_cast<int16_t>(d_.degree));
    filer->writeBool(hasFitData());
    if (hasFitData()) {
        filer->writeUInt32(static_cast<uint32_t>(d_.fitPoints.size()));
        for (const ZkGePoint3d& p : d_.fitPoints)
            filer->writePoint3d(p);
        filer->writeDouble(d_.fitTolerance);
        filer->writeVector3d(d_.startTangent);
        filer->writeVector3d(d_.endTangent);
        return filer->filerStatus();
    }
    filer->writeUInt32(static_cast<uint32_t>(d_.control.size()));
    for (const ZkGePoint3d& p : d_.control)
        filer->writePoint3d(p);
    filer->writeUInt32(static_cast<uint32_t>(d_.knots.size()));
    for (double k : d_.knots)
        filer->writeDouble(k);
    // A count of 0 records that no weights are held, so the spline reads back without them and not
    // with a list of ones.
    filer->writeUInt32(static_cast<uint32_t>(d_.weights.size()));
    for (double w : d_.weights)
        filer->writeDouble(w);
    return filer->filerStatus();
}

namespace {
// A count read from a file, refused past its bound before it drives any reading.
bool readCount(ZkDbDwgFiler* filer, uint32_t bound, uint32_t& count) {
    count = 0;
    filer->readUInt32(&count);
    return filer->filerStatus() == Zkad::eOk && count <= bound;
}
} // namespace

Zkad::ErrorStatus ZkDbSpline::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    Data d;
    int16_t degree = 0;
    bool fit = false;
    filer->readInt16(&degree);
    filer->readBool(&fit);
    d.degree = degree;
    uint32_t count = 0;
    // A NURBS curve has as many knots as control points plus degree plus 1, so 4 points of degree
    // 3 need 8. This is that sum with both at their maximum.
    const uint32_t knotBound = kMaxPoints + ZkGeNurbCurve3d::kMaxDegree + 1;
    if (fit) {
        if (!readCount(filer, kMaxPoints, count)) return Zkad::eFilerError;
        // The status is tested on each turn, so a large count over a short stream ends at the
        // first failed read.
        for (uint32_t i = 0; i < count && filer->filerStatus() == Zkad::eOk; ++i) {
            ZkGePoint3d p;
            filer->readPoint3d(&p);
            d.fitPoints.push_back(p);
        }
        filer->readDouble(&d.fitTolerance);
        filer->readVector3d(&d.startTangent);
        filer->readVector3d(&d.endTangent);
    } else {
        if (!readCount(filer, kMaxPoints, count)) return Zkad::eFilerError;
        for (uint32_t i = 0; i < count && filer->filerStatus() == Zkad::eOk; ++i) {
            ZkGePoint3d p;
            filer->readPoint3d(&p);
            d.control.push_back(p);
        }
        for (std::vector<double>* values : {&d.knots, &d.weights}) {
            if (!readCount(filer, knotBound, count)) return Zkad::eFilerError;
            for (uint32_t i = 0; i < count && filer->filerStatus() == Zkad::eOk; ++i) {
                double v = 0.0;
                filer->readDouble(&v);
                values->push_back(v);
            }
        }
    }
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    // The whole form is judged before d_ changes, so a refused one leaves the old spline data in
    // place; the ZkDbCurve part has already been read by then.
    if (!isValid(d)) return Zkad::eFilerError;
    d_ = std::move(d);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbSpline::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbSpline");
    filer->writeInt16(70, hasFitData() ? 1 : 0);
    filer->writeInt16(71, static_cast<int16_t>(d_.degree));
    if (hasFitData()) {
        for (const ZkGePoint3d& p : d_.fitPoints)
            filer->writePoint3d(11, p);
        filer->writeDouble(44, d_.fitTolerance);
        filer->writeVector3d(12, d_.startTangent);
        filer->writeVector3d(13, d_.endTangent);
        return filer->filerStatus();
    }
    for (const ZkGePoint3d& p : d_.control)
        filer->writePoint3d(10, p);
    for (double k : d_.knots)
        filer->writeDouble(40, k);
    for (double w : d_.weights)
        filer->writeDouble(41, w);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbSpline::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbSpline")) return Zkad::eWrongSubclassMarker;
    Data d;
    const size_t knotBound = kMaxPoints + ZkGeNurbCurve3d::kMaxDegree + 1;
    // Every list stops growing at its bound: a longer one fails the read.
    auto add = [](auto& list, const auto& value, size_t bound) {
        if (list.size() >= bound) return Zkad::eInvalidInput;
        list.push_back(value);
        return Zkad::eOk;
    };
    // Groups go to their list by code, so the lists may be interleaved, but the values of one list
    // must come in order. The lengths are not filed; they follow from the groups collected.
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 70:
            return Zkad::eOk; // the form follows from the groups present
        case 71:
            d.degree = static_cast<int>(item.integer);
            return Zkad::eOk;
        case 11:
            return add(d.fitPoints, item.point, kMaxPoints);
        case 44:
            d.fitTolerance = item.real;
            return Zkad::eOk;
        case 12:
            d.startTangent = item.point.asVector();
            return Zkad::eOk;
        case 13:
            d.endTangent = item.point.asVector();
            return Zkad::eOk;
        case 10:
            return add(d.control, item.point, kMaxPoints);
        case 40:
            return add(d.knots, item.real, knotBound);
        case 41:
            return add(d.weights, item.real, kMaxPoints);
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    // Groups of both forms together fail here, since fit points allow no control data beside them.
    if (!isValid(d)) return Zkad::eInvalidInput;
    d_ = std::move(d);
    return Zkad::eOk;
}

// Writes a line or circular arc into the given spline over the curve's own parameter range; other
// kinds answer eNotApplicable. setNurbsData() does the write check and validation, and the traits
// are copied only after it succeeds.
Zkad::ErrorStatus ZkDbCurve::getSpline(ZkDbSpline& spline) const {
    std::unique_ptr<ZkGeCurve3d> curve = getGeCurve();
    if (!curve) return Zkad::eNotApplicable;
    ZkGeInterval range;
    curve->getInterval(range);
    const double a = range.lowerBound(), b = range.upperBound();
    Zkad::ErrorStatus es = Zkad::eNotApplicable;
    if (curve->isKindOf(ZkGe::kLinearEnt3d)) {
        // Each end knot is repeated degree + 1 times, here twice, so the curve starts and ends on
        // its control points.
        es = spline.setNurbsData(1, {curve->evalPoint(a), curve->evalPoint(b)}, {a, a, b, b}, {});
    } else if (curve->isKindOf(ZkGe::kCircArc3d)) {
        const ZkGePoint3d center = static_cast<const ZkGeCircArc3d&>(*curve).center();
        const double sweep = b - a;
        // The negated test refuses a NaN sweep too.
        if (!(sweep > 0.0)) return Zkad::eInvalidInput;
        // Pieces of at most a quarter turn; each piece's middle control point is where the
        // tangents at its ends meet, weighted by the cosine of half its angle.
        const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / (kPi / 2) - 1e-9)));
        // The 1e-9 above absorbs rounding: a full turn computed as 4.0000000001 quarters stays 4
        // pieces and does not become 5. The max keeps a tiny sweep, whose ceiling would be 0, at
        // one piece.
        const double step = sweep / pieces, w = std::cos(step / 2);
        std::vector<ZkGePoint3d> control{curve->evalPoint(a)};
        std::vector<double> weights{1.0}, knots{a, a, a};
        // A full circle takes 4 pieces with w = 0.7071. That makes 9 control points and weights,
        // and 3 + 3 * 2 + 3 = 12 knots, which is 9 + 2 + 1 as degree 2 needs.
        for (int k = 0; k < pieces; ++k) {
            // The last piece ends at b itself, so rounding in the steps cannot shift the curve's
            // end.
            const double from = a + step * k, to = k + 1 == pieces ? b : from + step;
            const ZkGePoint3d middle = curve->evalPoint((from + to) / 2);
            // middle lies on the arc, one radius from the center; dividing by w pushes it out to
            // where the tangents cross. For a quarter turn of radius 10 that is about 14.14 from
            // the center.
            control.push_back(center + (middle - center) / w);
            control.push_back(curve->evalPoint(to));
            weights.push_back(w);
            weights.push_back(1.0);
            // Inner joints get their knot twice, which makes the curve pass through the point the
            // two pieces share. The last knot comes three times, matching the three at the start.
            knots.insert(knots.end(), k + 1 == pieces ? 3 : 2, to);
        }
        es = spline.setNurbsData(2, control, knots, weights);
    }
    if (es != Zkad::eOk) return es;
    zkdbCopyTraits(*this, spline);
    return Zkad::eOk;
}

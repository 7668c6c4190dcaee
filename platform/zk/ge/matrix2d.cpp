/*
 * Builds, combines, inverts and tests 3x3 transforms of the plane. Rotation, scaling and mirroring
 * work out a 2x2 linear part and pass it to one helper, which finds the translation that keeps a
 * chosen point fixed; translation and coordinate systems write their entries directly. A setter
 * replaces the whole matrix rather than adding to it, so transforms are chained by products, where
 * the right-hand factor acts first.
 */
#include "zk/ge/matrix2d.h"

#include "zk/ge/lineseg2d.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The constexpr constructor makes this a constant initialization, so the value is ready before
// dynamic initializers in other files run.
const ZkGeMatrix2d ZkGeMatrix2d::kIdentity;

namespace {

// Solves t = p - L p, so that L p + t gives p back. Scaling by 2 about (3, 0) gives t.x = 3 - 2 *
// 3 = -3, and x = 3 then maps to 6 - 3 = 3.
void setLinearAbout(ZkGeMatrix2d& m, const double lin[2][2], const ZkGePoint2d& fixed) {
    // The loop writes the top two rows only; this resets the last row to (0, 0, 1).
    m.setToIdentity();
    const double p[2] = {fixed.x, fixed.y};
    for (int r = 0; r < 2; ++r) {
        double t = p[r];
        for (int c = 0; c < 2; ++c) {
            m.entry[r][c] = lin[r][c];
            t -= lin[r][c] * p[c];
        }
        m.entry[r][2] = t;
    }
}

} // namespace

ZkGeMatrix2d ZkGeMatrix2d::operator*(const ZkGeMatrix2d& m) const {
    // The sums go into a separate matrix because operator*= and preMultBy assign the product to
    // one of its own operands.
    ZkGeMatrix2d out;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k)
                s += entry[r][k] * m.entry[k][c];
            out.entry[r][c] = s;
        }
    return out;
}

ZkGeMatrix2d& ZkGeMatrix2d::setToTranslation(const ZkGeVector2d& v) {
    setToIdentity();
    entry[0][2] = v.x;
    entry[1][2] = v.y;
    return *this;
}

ZkGeMatrix2d& ZkGeMatrix2d::setToRotation(double angle, const ZkGePoint2d& center) {
    double c = std::cos(angle), s = std::sin(angle);
    const double lin[2][2] = {{c, -s}, {s, c}};
    setLinearAbout(*this, lin, center);
    return *this;
}

ZkGeMatrix2d& ZkGeMatrix2d::setToScaling(double scale, const ZkGePoint2d& center) {
    const double lin[2][2] = {{scale, 0}, {0, scale}};
    setLinearAbout(*this, lin, center);
    return *this;
}

ZkGeMatrix2d& ZkGeMatrix2d::setToMirroring(const ZkGePoint2d& point) {
    const double lin[2][2] = {{-1, 0}, {0, -1}};
    setLinearAbout(*this, lin, point);
    return *this;
}

ZkGeMatrix2d& ZkGeMatrix2d::setToMirroring(const ZkGeLineSeg2d& line) {
    ZkGeVector2d d = line.direction();
    // This is 2dd' - I: it keeps the part along d and negates the part across it. For d = (1, 0)
    // it gives {{1, 0}, {0, -1}}, which flips y.
    const double lin[2][2] = {{2 * d.x * d.x - 1, 2 * d.x * d.y},
                              {2 * d.x * d.y, 2 * d.y * d.y - 1}};
    setLinearAbout(*this, lin, line.startPoint());
    return *this;
}

ZkGeMatrix2d&
ZkGeMatrix2d::setToAlignCoordSys(const ZkGePoint2d& fromOrigin, const ZkGeVector2d& fromXAxis,
                                 const ZkGeVector2d& fromYAxis, const ZkGePoint2d& toOrigin,
                                 const ZkGeVector2d& toXAxis, const ZkGeVector2d& toYAxis) {
    ZkGeMatrix2d from, to;
    from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis);
    to.setCoordSystem(toOrigin, toXAxis, toYAxis);
    // The inverse takes world coordinates to "from" coordinates, and `to` takes those back to the
    // world. The "from" axes must be independent, since inverse() hands a singular matrix back
    // unchanged.
    return *this = to * from.inverse();
}

// The axes are stored as given, neither normalized nor checked, so they can also bring in scale or
// skew.
ZkGeMatrix2d& ZkGeMatrix2d::setCoordSystem(const ZkGePoint2d& origin, const ZkGeVector2d& xAxis,
                                           const ZkGeVector2d& yAxis) {
    setToIdentity();
    entry[0][0] = xAxis.x;
    entry[1][0] = xAxis.y;
    entry[0][1] = yAxis.x;
    entry[1][1] = yAxis.y;
    entry[0][2] = origin.x;
    entry[1][2] = origin.y;
    return *this;
}

void ZkGeMatrix2d::getCoordSystem(ZkGePoint2d& origin, ZkGeVector2d& xAxis,
                                  ZkGeVector2d& yAxis) const {
    origin = {entry[0][2], entry[1][2]};
    xAxis = {entry[0][0], entry[1][0]};
    yAxis = {entry[0][1], entry[1][1]};
}

ZkGeMatrix2d ZkGeMatrix2d::translation(const ZkGeVector2d& v) {
    return ZkGeMatrix2d().setToTranslation(v);
}

ZkGeMatrix2d ZkGeMatrix2d::rotation(double angle, const ZkGePoint2d& center) {
    return ZkGeMatrix2d().setToRotation(angle, center);
}

ZkGeMatrix2d ZkGeMatrix2d::scaling(double scale, const ZkGePoint2d& center) {
    return ZkGeMatrix2d().setToScaling(scale, center);
}

double ZkGeMatrix2d::det() const {
    const auto& a = entry;
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Row operations turn the left half of [M | I] into the identity and the right half into the
// inverse. On false, `result` is untouched; it may be this matrix, since the work is done on a
// copy.
bool ZkGeMatrix2d::inverse(ZkGeMatrix2d& result, double tol) const {
    double a[3][6];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c)
            a[r][c] = c < 3 ? entry[r][c] : (c - 3 == r ? 1.0 : 0.0);
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        // Taking the largest entry limits rounding error and copes with a zero on the diagonal:
        // for {{0, -1}, {1, 0}} the first pivot comes from row 1.
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) <= tol) return false;
        if (pivot != col)
            for (int c = 0; c < 6; ++c)
                std::swap(a[pivot][c], a[col][c]);
        // Saved first, because the loop overwrites a[col][col] and would divide the later columns
        // by 1.
        double p = a[col][col];
        for (int c = 0; c < 6; ++c)
            a[col][c] /= p;
        for (int r = 0; r < 3; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            double f = a[r][col];
            for (int c = 0; c < 6; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.entry[r][c] = a[r][c + 3];
    return true;
}

ZkGeMatrix2d ZkGeMatrix2d::inverse() const {
    ZkGeMatrix2d out;
    if (!inverse(out)) return *this;
    return out;
}

// Dividing out both lengths leaves the sine of the angle between the axes, so size does not
// matter: (0.001, 0) and (0, 0.001) give 1e-6 against tolerance * 1e-6. inverse() compares pivots
// with an absolute limit instead, so it can refuse a tiny scale that passes here.
bool ZkGeMatrix2d::isSingular(const ZkGeTol& tol) const {
    ZkGeVector2d x(entry[0][0], entry[1][0]), y(entry[0][1], entry[1][1]);
    double lx = x.length(), ly = y.length();
    if (lx == 0.0 || ly == 0.0) return true;
    return std::fabs(x.crossProduct(y)) <= tol.equalVector() * lx * ly;
}

// The last row must match exactly, while the angle and the lengths get a tolerance. A mirror
// passes too, as handedness is not tested.
bool ZkGeMatrix2d::isUniScaledOrtho(const ZkGeTol& tol) const {
    if (entry[2][0] != 0.0 || entry[2][1] != 0.0 || entry[2][2] != 1.0) return false;
    ZkGeVector2d x(entry[0][0], entry[1][0]), y(entry[0][1], entry[1][1]);
    if (!x.isPerpendicularTo(y, tol)) return false;
    double lx = x.length(), ly = y.length();
    return std::fabs(lx - ly) <= tol.equalVector() * std::max(lx, ly);
}

bool ZkGeMatrix2d::isEqualTo(const ZkGeMatrix2d& m, const ZkGeTol& tol) const {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(entry[r][c] - m.entry[r][c]) > tol.equalVector()) return false;
    return true;
}

// The longer axis column decides: scaling by 2 in x and 3 in y gives 3, and a factor of -2 gives
// 2.
double ZkGeMatrix2d::scale() const {
    return std::max(std::hypot(entry[0][0], entry[1][0]), std::hypot(entry[0][1], entry[1][1]));
}

ZkGePoint2d operator*(const ZkGeMatrix2d& mat, const ZkGePoint2d& pt) {
    const auto& e = mat.entry;
    double x = e[0][0] * pt.x + e[0][1] * pt.y + e[0][2];
    double y = e[1][0] * pt.x + e[1][1] * pt.y + e[1][2];
    double w = e[2][0] * pt.x + e[2][1] * pt.y + e[2][2];
    // With a last row of (0, 0, 1), w is 1 and no division is needed. A zero w would divide by
    // zero, so x and y are returned as they are.
    if (w != 1.0 && w != 0.0) return {x / w, y / w};
    return {x, y};
}

ZkGeVector2d operator*(const ZkGeMatrix2d& mat, const ZkGeVector2d& vec) {
    const auto& e = mat.entry;
    // The third column is left out: a shift by (5, 0) moves the point (1, 1) to (6, 1) but leaves
    // the vector (1, 1) alone.
    return {e[0][0] * vec.x + e[0][1] * vec.y, e[1][0] * vec.x + e[1][1] * vec.y};
}

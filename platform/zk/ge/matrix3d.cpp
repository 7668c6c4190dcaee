/*
 * Builds, combines, inverts and tests 4x4 transforms of space. Rotation, scaling and the plane and
 * point mirrors reduce to a 3x3 linear part plus a fixed point, from which one helper derives the
 * translation; a line mirror is passed on to rotation. Alignment chains an inverse and a product
 * of two coordinate-system matrices. The static factories run the matching setter on a fresh
 * matrix, while the tests and the scale read the axis columns. Results are returned by value or
 * written over the whole matrix, so old contents do not leak into a new transform.
 */
#include "zk/ge/matrix3d.h"

#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"

#include <algorithm>
#include <cmath>
#include <utility>

const ZkGeMatrix3d ZkGeMatrix3d::kIdentity;

namespace {

// Sets the upper-left 3x3 part to a linear map and the translation so that `fixed` stays put.
void setLinearAbout(ZkGeMatrix3d& m, const double lin[3][3], const ZkGePoint3d& fixed) {
    // Puts the last row back to (0, 0, 0, 1), which the loop below does not write.
    m.setToIdentity();
    const double p[3] = {fixed.x, fixed.y, fixed.z};
    for (int r = 0; r < 3; ++r) {
        // Ends as p[r] minus row r of L p. For a half turn about the z direction through (1, 0,
        // 0), the x row gives 1 - (-1 * 1) = 2, so x = 1 maps to -1 + 2 = 1.
        double t = p[r];
        for (int c = 0; c < 3; ++c) {
            m.entry[r][c] = lin[r][c];
            t -= lin[r][c] * p[c];
        }
        m.entry[r][3] = t;
    }
}

// Cofactor expansion along the first row. The sign is negative when the matrix reverses
// handedness.
double det3(const double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

} // namespace

ZkGeMatrix3d ZkGeMatrix3d::operator*(const ZkGeMatrix3d& m) const {
    // A separate result keeps the operands intact while they are still being read, which the
    // in-place products in the class depend on.
    ZkGeMatrix3d out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += entry[r][k] * m.entry[k][c];
            out.entry[r][c] = s;
        }
    return out;
}

ZkGeMatrix3d& ZkGeMatrix3d::setToTranslation(const ZkGeVector3d& v) {
    setToIdentity();
    entry[0][3] = v.x;
    entry[1][3] = v.y;
    entry[2][3] = v.z;
    return *this;
}

ZkGeMatrix3d& ZkGeMatrix3d::setToRotation(double angle, const ZkGeVector3d& axis,
                                          const ZkGePoint3d& center) {
    double len = axis.length();
    // Only an exact zero is caught, since dividing by it would fill the matrix with NaN. A very
    // short axis still counts as a direction and is normalized below.
    if (len == 0.0) return setToIdentity();
    ZkGeVector3d u = axis / len;
    // For a quarter turn about z, c is about 0 and s and t are about 1, so the rows come out near
    // (0, -1, 0), (1, 0, 0) and (0, 0, 1), which carries X onto Y.
    double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // Rodrigues' formula.
    const double lin[3][3] = {
        {t * u.x * u.x + c, t * u.x * u.y - s * u.z, t * u.x * u.z + s * u.y},
        {t * u.x * u.y + s * u.z, t * u.y * u.y + c, t * u.y * u.z - s * u.x},
        {t * u.x * u.z - s * u.y, t * u.y * u.z + s * u.x, t * u.z * u.z + c},
    };
    setLinearAbout(*this, lin, center);
    return *this;
}

ZkGeMatrix3d& ZkGeMatrix3d::setToScaling(double scale, const ZkGePoint3d& center) {
    return setToScaling(ZkGeScale3d(scale), center);
}

// Factors are taken unchecked: a negative one mirrors along its axis, and a zero one flattens
// space and leaves the matrix without an inverse.
ZkGeMatrix3d& ZkGeMatrix3d::setToScaling(const ZkGeScale3d& scale, const ZkGePoint3d& center) {
    const double lin[3][3] = {{scale.sx, 0, 0}, {0, scale.sy, 0}, {0, 0, scale.sz}};
    setLinearAbout(*this, lin, center);
    return *this;
}

ZkGeMatrix3d& ZkGeMatrix3d::setToMirroring(const ZkGePlane& plane) {
    const ZkGeVector3d& n = plane.normal();
    const double v[3] = {n.x, n.y, n.z};
    // Builds I - 2nn', which negates the part along n and keeps the rest; this is a reflection
    // only when n has unit length. For n = (0, 0, 1) it gives the diagonal (1, 1, -1).
    double lin[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            lin[r][c] = (r == c ? 1.0 : 0.0) - 2.0 * v[r] * v[c];
    // The linear part mirrors through the origin; fixing a point of the plane moves the mirror to
    // where the plane lies.
    setLinearAbout(*this, lin, plane.pointOnPlane());
    return *this;
}

ZkGeMatrix3d& ZkGeMatrix3d::setToMirroring(const ZkGePoint3d& point) {
    const double lin[3][3] = {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}};
    setLinearAbout(*this, lin, point);
    return *this;
}

ZkGeMatrix3d& ZkGeMatrix3d::setToMirroring(const ZkGeLinearEnt3d& line) {
    const double kPi = 3.141592653589793;
    // At half a turn the rotation becomes 2uu' - I, which keeps the part along the line and
    // negates the part across it. The sine of the rounded constant is not exactly 0, so tiny
    // residues can remain in the entries.
    return setToRotation(kPi, line.direction(), line.pointOnLine());
}

ZkGeMatrix3d&
ZkGeMatrix3d::setToAlignCoordSys(const ZkGePoint3d& fromOrigin, const ZkGeVector3d& fromXAxis,
                                 const ZkGeVector3d& fromYAxis, const ZkGeVector3d& fromZAxis,
                                 const ZkGePoint3d& toOrigin, const ZkGeVector3d& toXAxis,
                                 const ZkGeVector3d& toYAxis, const ZkGeVector3d& toZAxis) {
    ZkGeMatrix3d from, to;
    // These axes must be linearly independent. Otherwise inverse() below returns `from` itself and
    // the product is not an alignment.
    from.setCoordSystem(fromOrigin, fromXAxis, fromYAxis, fromZAxis);
    to.setCoordSystem(toOrigin, toXAxis, toYAxis, toZAxis);
    // World -> "from" local coordinates -> world through the "to" system.
    return *this = to * from.inverse();
}

// Perpendicular unit axes give a rigid motion, or a mirrored one if left-handed. Other lengths or
// angles are accepted too and become scale or shear.
ZkGeMatrix3d& ZkGeMatrix3d::setCoordSystem(const ZkGePoint3d& origin, const ZkGeVector3d& xAxis,
                                           const ZkGeVector3d& yAxis, const ZkGeVector3d& zAxis) {
    setToIdentity();
    const ZkGeVector3d* cols[3] = {&xAxis, &yAxis, &zAxis};
    for (int c = 0; c < 3; ++c) {
        entry[0][c] = cols[c]->x;
        entry[1][c] = cols[c]->y;
        entry[2][c] = cols[c]->z;
    }
    entry[0][3] = origin.x;
    entry[1][3] = origin.y;
    entry[2][3] = origin.z;
    return *this;
}

// The axes come back with the scale the matrix holds; they are not normalized.
void ZkGeMatrix3d::getCoordSystem(ZkGePoint3d& origin, ZkGeVector3d& xAxis, ZkGeVector3d& yAxis,
                                  ZkGeVector3d& zAxis) const {
    origin = getCsOrigin();
    xAxis = getCsXAxis();
    yAxis = getCsYAxis();
    zAxis = getCsZAxis();
}

ZkGeMatrix3d ZkGeMatrix3d::translation(const ZkGeVector3d& v) {
    return ZkGeMatrix3d().setToTranslation(v);
}

ZkGeMatrix3d ZkGeMatrix3d::rotation(double angle, const ZkGeVector3d& axis,
                                    const ZkGePoint3d& center) {
    return ZkGeMatrix3d().setToRotation(angle, axis, center);
}

ZkGeMatrix3d ZkGeMatrix3d::scaling(double scale, const ZkGePoint3d& center) {
    return ZkGeMatrix3d().setToScaling(scale, center);
}

ZkGeMatrix3d ZkGeMatrix3d::mirroring(const ZkGePlane& plane) {
    return ZkGeMatrix3d().setToMirroring(plane);
}

ZkGeMatrix3d ZkGeMatrix3d::mirroring(const ZkGePoint3d& point) {
    return ZkGeMatrix3d().setToMirroring(point);
}

ZkGeMatrix3d ZkGeMatrix3d::mirroring(const ZkGeLinearEnt3d& line) {
    return ZkGeMatrix3d().setToMirroring(line);
}

ZkGeMatrix3d ZkGeMatrix3d::alignCoordSys(const ZkGePoint3d& fromOrigin,
                                         const ZkGeVector3d& fromXAxis,
                                         const ZkGeVector3d& fromYAxis,
                                         const ZkGeVector3d& fromZAxis, const ZkGePoint3d& toOrigin,
                                         const ZkGeVector3d& toXAxis, const ZkGeVector3d& toYAxis,
                                         const ZkGeVector3d& toZAxis) {
    return ZkGeMatrix3d().setToAlignCoordSys(fromOrigin, fromXAxis, fromYAxis, fromZAxis, toOrigin,
                                             toXAxis, toYAxis, toZAxis);
}

double ZkGeMatrix3d::det() const {
    // Expansion along the last row; for an affine matrix this is the 3x3 determinant.
    double total = 0.0;
    // Zero entries are skipped, so a last row of (0, 0, 0, 1) needs just one minor, the upper-left
    // 3x3, with sign +1 because 3 + 3 is even.
    for (int skip = 0; skip < 4; ++skip) {
        double e = entry[3][skip];
        if (e == 0.0) continue;
        double minor[3][3];
        // `mc` advances only on kept columns, which packs them together: skip = 1 takes columns 0,
        // 2 and 3.
        for (int r = 0; r < 3; ++r)
            for (int c = 0, mc = 0; c < 4; ++c)
                if (c != skip) minor[r][mc++] = entry[r][c];
        double sign = ((3 + skip) % 2 == 0) ? 1.0 : -1.0;
        total += sign * e * det3(minor);
    }
    return total;
}

// For a pure rotation about the origin this equals the inverse. With a translation it does not,
// because the fourth column ends up in the last row.
ZkGeMatrix3d ZkGeMatrix3d::transpose() const {
    ZkGeMatrix3d out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.entry[r][c] = entry[c][r];
    return out;
}

// `result` is written only on success and may be this matrix. `tol` is an absolute limit on the
// pivots, so a uniform scale of 1e-13 is refused at the default although isSingular does not call
// it singular.
bool ZkGeMatrix3d::inverse(ZkGeMatrix3d& result, double tol) const {
    // Gauss-Jordan elimination with partial pivoting on [M | I].
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c)
            a[r][c] = c < 4 ? entry[r][c] : (c - 4 == r ? 1.0 : 0.0);
    // After each pass, column `col` of the left half is a column of the identity, and later passes
    // keep it so because the pivot row holds zeros there.
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // The search starts at the current row, since the rows above already hold finished pivots.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (std::fabs(a[pivot][col]) <= tol) return false;
        if (pivot != col)
            for (int c = 0; c < 8; ++c)
                std::swap(a[pivot][c], a[col][c]);
        double p = a[col][col];
        for (int c = 0; c < 8; ++c)
            a[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            // A copy is needed because the loop clears a[r][col] partway and the later columns
            // still need the factor.
            double f = a[r][col];
            for (int c = 0; c < 8; ++c)
                a[r][c] -= f * a[col][c];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.entry[r][c] = a[r][c + 4];
    return true;
}

ZkGeMatrix3d ZkGeMatrix3d::inverse() const {
    ZkGeMatrix3d out;
    if (!inverse(out)) return *this;
    return out;
}

// The triple product is the volume spanned by the axes; over the product of their lengths it is 1
// for perpendicular axes and 0 for coplanar ones. A uniform scale of 0.001 gives 1e-9 against
// tolerance * 1e-9. Translation and the last row play no part.
bool ZkGeMatrix3d::isSingular(const ZkGeTol& tol) const {
    ZkGeVector3d x = getCsXAxis(), y = getCsYAxis(), z = getCsZAxis();
    double lx = x.length(), ly = y.length(), lz = z.length();
    if (lx == 0.0 || ly == 0.0 || lz == 0.0) return true;
    double volume = x.dotProduct(y.crossProduct(z));
    return std::fabs(volume) <= tol.equalVector() * lx * ly * lz;
}

bool ZkGeMatrix3d::isScaledOrtho(const ZkGeTol& tol) const {
    // Compared exactly, with no tolerance, so rounding in the last row is enough to fail the test.
    if (entry[3][0] != 0.0 || entry[3][1] != 0.0 || entry[3][2] != 0.0 || entry[3][3] != 1.0)
        return false;
    ZkGeVector3d x = getCsXAxis(), y = getCsYAxis(), z = getCsZAxis();
    return x.isPerpendicularTo(y, tol) && y.isPerpendicularTo(z, tol) &&
           z.isPerpendicularTo(x, tol);
}

bool ZkGeMatrix3d::isUniScaledOrtho(const ZkGeTol& tol) const {
    if (!isScaledOrtho(tol)) return false;
    double lx = getCsXAxis().length(), ly = getCsYAxis().length(), lz = getCsZAxis().length();
    // The tolerance grows with the longest axis, so the verdict does not depend on overall size.
    // Both comparisons use lx, so ly and lz may differ from each other by up to 2e.
    double e = tol.equalVector() * std::max(lx, std::max(ly, lz));
    return std::fabs(lx - ly) <= e && std::fabs(lx - lz) <= e;
}

// The limit is absolute and also covers the translation column, so large coordinates get no extra
// allowance.
bool ZkGeMatrix3d::isEqualTo(const ZkGeMatrix3d& m, const ZkGeTol& tol) const {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(entry[r][c] - m.entry[r][c]) > tol.equalVector()) return false;
    return true;
}

double ZkGeMatrix3d::scale() const {
    return std::max(getCsXAxis().length(), std::max(getCsYAxis().length(), getCsZAxis().length()));
}

ZkGePoint3d operator*(const ZkGeMatrix3d& mat, const ZkGePoint3d& pt) {
    // The fourth component of 1 is what brings in the translation column.
    const double p[4] = {pt.x, pt.y, pt.z, 1.0};
    double out[4];
    for (int r = 0; r < 4; ++r) {
        out[r] = 0.0;
        for (int c = 0; c < 4; ++c)
            out[r] += mat.entry[r][c] * p[c];
    }
    // A projective last row divides through; an affine one leaves w at 1.
    if (out[3] != 1.0 && out[3] != 0.0) return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
    return {out[0], out[1], out[2]};
}

// The last row is ignored as well, so unlike a point, a vector is never divided by w, even under a
// projective matrix.
ZkGeVector3d operator*(const ZkGeMatrix3d& mat, const ZkGeVector3d& vec) {
    const double v[3] = {vec.x, vec.y, vec.z};
    double out[3];
    for (int r = 0; r < 3; ++r)
        out[r] = mat.entry[r][0] * v[0] + mat.entry[r][1] * v[1] + mat.entry[r][2] * v[2];
    return {out[0], out[1], out[2]};
}

ZkGeMatrix3d ZkGeMatrix3d::worldToPlane(const ZkGeVector3d& normal) {
    const ZkGePlane plane(ZkGePoint3d::kOrigin, normal);
    ZkGePoint3d origin;
    ZkGeVector3d xAxis, yAxis;
    plane.getCoordSystem(origin, xAxis, yAxis);
    // Read from the plane instead of the argument, because the rows need a unit normal for z to be
    // a true distance.
    const ZkGeVector3d n = plane.normal();
    ZkGeMatrix3d m;
    const ZkGeVector3d rows[3] = {xAxis, yAxis, n};
    // Axes go in as rows, not columns: each output coordinate is then a dot product with one axis.
    // This is the transpose, and so the inverse, of the plane-to-world rotation. The plane passes
    // through the origin, so the translation stays zero.
    for (int r = 0; r < 3; ++r) {
        m.entry[r][0] = rows[r].x;
        m.entry[r][1] = rows[r].y;
        m.entry[r][2] = rows[r].z;
    }
    return m;
}

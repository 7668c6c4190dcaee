/*
 * Builds, combines, inverts and applies affine maps of 3d space. The factories, composition and a
 * successful inversion fill a 3x4 row array and hand it to fromRows, which adds the row 0 0 0 1
 * and calls the 16-double constructor. Column 3 holds the translation, so points pick it up and
 * vectors do not. No method here alters an existing transform; each result is a new value.
 */
#include "solidkernel/transf.h"

#include <cmath>

namespace {

double len(const ZkGeVector3d& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A zero vector comes back unchanged instead of being divided by zero, so callers cannot count on
// length 1.
ZkGeVector3d unit(const ZkGeVector3d& v) {
    double l = len(v);
    if (l == 0.0) return v;
    return ZkGeVector3d(v.x / l, v.y / l, v.z / l);
}

ZkGeVector3d cross(const ZkGeVector3d& a, const ZkGeVector3d& b) {
    return ZkGeVector3d(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

transf fromRows(const double rows[3][4]) {
    double m[16] = {rows[0][0], rows[0][1], rows[0][2], rows[0][3], rows[1][0], rows[1][1],
                    rows[1][2], rows[1][3], rows[2][0], rows[2][1], rows[2][2], rows[2][3],
                    0.0,        0.0,        0.0,        1.0};
    return transf(m);
}

} // namespace

transf::transf() {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m_[r][c] = r == c ? 1.0 : 0.0;
}

transf::transf(const double m[16]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m_[r][c] = m[r * 4 + c];
}

transf operator*(const transf& a, const transf& b) {
    // Apply a, then b: the matrix product b·a.
    double rows[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The unstored last row of `a` is 0 0 0 1, so b's translation enters column 3 only.
            // With `a` moving x by 1 and `b` scaling by 2, the x translation is 0 + 2 * 1 = 2; in
            // the opposite order it is 1.
            double sum = c == 3 ? b.m_[r][3] : 0.0;
            for (int k = 0; k < 3; ++k)
                sum += b.m_[r][k] * a.m_[k][c];
            rows[r][c] = sum;
        }
    }
    return fromRows(rows);
}

// Expands along the first row of the linear part; translation has no effect. The sign is negative
// when the map mirrors.
double transf::determinant() const {
    return m_[0][0] * (m_[1][1] * m_[2][2] - m_[1][2] * m_[2][1]) -
           m_[0][1] * (m_[1][0] * m_[2][2] - m_[1][2] * m_[2][0]) +
           m_[0][2] * (m_[1][0] * m_[2][1] - m_[1][1] * m_[2][0]);
}

transf transf::inverse() const {
    double det = determinant();
    // Only an exact zero counts as singular. The identity returned then looks like a genuine
    // result, so callers who must tell them apart need to test determinant() themselves.
    if (det == 0.0) return transf();
    double inv[3][4];
    // Transposed cofactors over the determinant give the inverse of the linear part.
    inv[0][0] = (m_[1][1] * m_[2][2] - m_[1][2] * m_[2][1]) / det;
    inv[0][1] = (m_[0][2] * m_[2][1] - m_[0][1] * m_[2][2]) / det;
    inv[0][2] = (m_[0][1] * m_[1][2] - m_[0][2] * m_[1][1]) / det;
    inv[1][0] = (m_[1][2] * m_[2][0] - m_[1][0] * m_[2][2]) / det;
    inv[1][1] = (m_[0][0] * m_[2][2] - m_[0][2] * m_[2][0]) / det;
    inv[1][2] = (m_[0][2] * m_[1][0] - m_[0][0] * m_[1][2]) / det;
    inv[2][0] = (m_[1][0] * m_[2][1] - m_[1][1] * m_[2][0]) / det;
    inv[2][1] = (m_[0][1] * m_[2][0] - m_[0][0] * m_[2][1]) / det;
    inv[2][2] = (m_[0][0] * m_[1][1] - m_[0][1] * m_[1][0]) / det;
    // Needs the finished linear inverse, since the new translation is the old one sent through it
    // and negated: x -> 2x + 6 inverts to 0.5x - 3.
    for (int r = 0; r < 3; ++r)
        inv[r][3] = -(inv[r][0] * m_[0][3] + inv[r][1] * m_[1][3] + inv[r][2] * m_[2][3]);
    return fromRows(inv);
}

ZkGePoint3d transf::apply(const ZkGePoint3d& p) const {
    return ZkGePoint3d(m_[0][0] * p.x + m_[0][1] * p.y + m_[0][2] * p.z + m_[0][3],
                       m_[1][0] * p.x + m_[1][1] * p.y + m_[1][2] * p.z + m_[1][3],
                       m_[2][0] * p.x + m_[2][1] * p.y + m_[2][2] * p.z + m_[2][3]);
}

ZkGeVector3d transf::apply(const ZkGeVector3d& v) const {
    return ZkGeVector3d(m_[0][0] * v.x + m_[0][1] * v.y + m_[0][2] * v.z,
                        m_[1][0] * v.x + m_[1][1] * v.y + m_[1][2] * v.z,
                        m_[2][0] * v.x + m_[2][1] * v.y + m_[2][2] * v.z);
}

// Compares exactly, so a product that differs from the identity by rounding alone yields false.
bool transf::identity() const {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (m_[r][c] != (r == c ? 1.0 : 0.0)) return false;
    return true;
}

// `axis` must be 0 to 2 and is not checked. Being a length, the result loses the sign: a scale of
// -2 reports 2.
double transf::axis_scale(int axis) const {
    return len(ZkGeVector3d(m_[0][axis], m_[1][axis], m_[2][axis]));
}

bool transf::uniform() const {
    // The columns must have one length and be mutually perpendicular.
    double s = axis_scale(0);
    if (s <= 0.0) return false;
    const double tol = 1e-9 * s;
    for (int a = 1; a < 3; ++a)
        if (std::fabs(axis_scale(a) - s) > tol) return false;
    for (int a = 0; a < 3; ++a) {
        for (int b = a + 1; b < 3; ++b) {
            double dot = 0.0;
            for (int r = 0; r < 3; ++r)
                dot += m_[r][a] * m_[r][b];
            // Dot products grow with the square of the scale, hence the second factor s: at s =
            // 1000 lengths may differ by 1e-6 and dots by 1e-3.
            if (std::fabs(dot) > tol * s) return false;
        }
    }
    return true;
}

transf coordinate_transf(const ZkGePoint3d& origin, const ZkGeVector3d& x_axis,
                         const ZkGeVector3d& y_axis) {
    // y is not made perpendicular to x. Skewed axes give a sheared frame with z shorter than 1,
    // and parallel ones a singular matrix.
    ZkGeVector3d x = unit(x_axis), y = unit(y_axis), z = cross(x, y);
    const double rows[3][4] = {
        {x.x, y.x, z.x, origin.x}, {x.y, y.y, z.y, origin.y}, {x.z, y.z, z.z, origin.z}};
    return fromRows(rows);
}

transf scale_transf(double factor) {
    return scale_transf(factor, factor, factor);
}

transf scale_transf(double sx, double sy, double sz) {
    const double rows[3][4] = {{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, sz, 0}};
    return fromRows(rows);
}

// Computes I - 2nnᵀ, which mirrors only for a unit n. Normal (0, 0, 5) becomes (0, 0, 1), so
// rows[2][2] is 1 - 2 = -1 and z flips.
transf reflect_transf(const ZkGeVector3d& normal) {
    ZkGeVector3d n = unit(normal);
    const double c[3] = {n.x, n.y, n.z};
    double rows[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            rows[r][k] = (r == k ? 1.0 : 0.0) - 2.0 * c[r] * c[k];
        rows[r][3] = 0.0;
    }
    return fromRows(rows);
}

transf translate_transf(const ZkGeVector3d& v) {
    const double rows[3][4] = {{1, 0, 0, v.x}, {0, 1, 0, v.y}, {0, 0, 1, v.z}};
    return fromRows(rows);
}

// Axis-angle matrix, valid for a non-zero axis. A quarter turn about z has c = 0, s = 1, taking
// (1, 0, 0) to (0, 1, 0).
transf rotate_transf(double angle, const ZkGeVector3d& axis) {
    ZkGeVector3d a = unit(axis);
    double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double rows[3][4] = {
        {t * a.x * a.x + c, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y, 0},
        {t * a.x * a.y + s * a.z, t * a.y * a.y + c, t * a.y * a.z - s * a.x, 0},
        {t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, t * a.z * a.z + c, 0}};
    return fromRows(rows);
}

/*
 * Implements the out-of-line arithmetic of the 2d and 3d points, vectors and scale factors. The
 * comparisons reduce to a length, a sine or a cosine checked against the passed tolerance: points
 * use `equalPoint`, vectors and scales `equalVector`. Direction tests first refuse zero-length
 * input, then work on unit vectors, so the lengths of the operands do not sway them. Members that
 * return a reference overwrite the object and can be chained. Very large 3d vectors take a
 * separate path, since their squared length overflows.
 */
#include "zk/ge/vector.h"

#include "zk/ge/matrix2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTwoPi = 6.283185307179586;

} // namespace

// The constructors are constexpr, so these constants are set before any dynamic initialisation and
// static initialisers elsewhere can read them.
const ZkGeVector2d ZkGeVector2d::kIdentity(0, 0);
const ZkGeVector2d ZkGeVector2d::kXAxis(1, 0);
const ZkGeVector2d ZkGeVector2d::kYAxis(0, 1);
const ZkGePoint2d ZkGePoint2d::kOrigin(0, 0);
const ZkGeVector3d ZkGeVector3d::kIdentity(0, 0, 0);
const ZkGeVector3d ZkGeVector3d::kXAxis(1, 0, 0);
const ZkGeVector3d ZkGeVector3d::kYAxis(0, 1, 0);
const ZkGeVector3d ZkGeVector3d::kZAxis(0, 0, 1);
const ZkGePoint3d ZkGePoint3d::kOrigin(0, 0, 0);
const ZkGeScale3d ZkGeScale3d::kIdentity(1, 1, 1);

// ---- ZkGeVector2d ----

double ZkGeVector2d::length() const {
    // hypot does not overflow on the squares: (3e200, 4e200) gives 5e200, where `lengthSqrd` would
    // be infinite.
    return std::hypot(x, y);
}

ZkGeVector2d ZkGeVector2d::normal(const ZkGeTol& tol) const {
    // Guards the division. The result is then not of unit length, so a caller that needs a
    // direction has to test for zero itself.
    if (isZeroLength(tol)) return *this;
    return *this / length();
}

ZkGeVector2d& ZkGeVector2d::normalize(const ZkGeTol& tol) {
    return *this = normal(tol);
}

double ZkGeVector2d::angle() const {
    double a = std::atan2(y, x);
    // atan2 answers in [-pi, pi], so the lower half-plane is moved up a full turn: (0, -1) gives
    // -pi/2 and becomes 3pi/2.
    return a < 0.0 ? a + kTwoPi : a;
}

double ZkGeVector2d::angleTo(const ZkGeVector2d& v) const {
    // Cross and dot product both carry the product of the two lengths, which cancels in atan2, so
    // neither vector need be normalised. fabs drops the turning direction. A zero vector gives 0.
    return std::fabs(std::atan2(crossProduct(v), dotProduct(v)));
}

ZkGeVector2d& ZkGeVector2d::rotateBy(double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    // Both components are computed from the old x and y before the assignment; assigning x first
    // would spoil y.
    return *this = {c * x - s * y, s * x + c * y};
}

ZkGeVector2d& ZkGeVector2d::transformBy(const ZkGeMatrix2d& mat) {
    return *this = mat * *this;
}

bool ZkGeVector2d::isZeroLength(const ZkGeTol& tol) const {
    return length() <= tol.equalVector();
}

bool ZkGeVector2d::isUnitLength(const ZkGeTol& tol) const {
    return std::fabs(length() - 1.0) <= tol.equalVector();
}

bool ZkGeVector2d::isEqualTo(const ZkGeVector2d& v, const ZkGeTol& tol) const {
    return (*this - v).length() <= tol.equalVector();
}

bool ZkGeVector2d::isParallelTo(const ZkGeVector2d& v, const ZkGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    // The cross product of unit vectors is the sine of the angle between them, so opposite vectors
    // count as parallel too.
    return std::fabs(normal(tol).crossProduct(v.normal(tol))) <= tol.equalVector();
}

bool ZkGeVector2d::isCodirectionalTo(const ZkGeVector2d& v, const ZkGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    // Opposite unit vectors lie 2 apart, which is what separates this test from `isParallelTo`.
    return normal(tol).isEqualTo(v.normal(tol), tol);
}

bool ZkGeVector2d::isPerpendicularTo(const ZkGeVector2d& v, const ZkGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    return std::fabs(normal(tol).dotProduct(v.normal(tol))) <= tol.equalVector();
}

// ---- ZkGePoint2d ----

bool ZkGePoint2d::isEqualTo(const ZkGePoint2d& p, const ZkGeTol& tol) const {
    return distanceTo(p) <= tol.equalPoint();
}

ZkGePoint2d& ZkGePoint2d::rotateBy(double angle, const ZkGePoint2d& wrtPoint) {
    // Only the offset from wrtPoint is turned: (2, 1) about (1, 1) by a quarter turn has offset
    // (1, 0), which becomes (0, 1) and gives (1, 2).
    return *this = wrtPoint + (*this - wrtPoint).rotateBy(angle);
}

ZkGePoint2d& ZkGePoint2d::scaleBy(double factor, const ZkGePoint2d& wrtPoint) {
    return *this = wrtPoint + (*this - wrtPoint) * factor;
}

ZkGePoint2d& ZkGePoint2d::transformBy(const ZkGeMatrix2d& mat) {
    return *this = mat * *this;
}

// ---- ZkGeVector3d ----

double ZkGeVector3d::length() const {
    // Infinite once the squares overflow, even for finite components; `normal` and `perpVector`
    // allow for that.
    return std::sqrt(lengthSqrd());
}

ZkGeVector3d ZkGeVector3d::normal(const ZkGeTol& tol) const {
    if (isZeroLength(tol)) return *this;
    const double len = length();
    if (std::isfinite(len)) return *this / len;
    // Finite components whose squares overflow (about 1e154 and beyond): divided by the
    // largest of them first, so that the answer is a unit vector and not zero.
    const double largest = std::max({std::fabs(x), std::fabs(y), std::fabs(z)});
    // An infinite component cannot be scaled away: infinity over infinity makes it NaN.
    if (!std::isfinite(largest)) return *this / len;
    // For (3e200, 4e200, 0) this gives (0.75, 1, 0) of length 1.25, and the answer is (0.6, 0.8,
    // 0).
    const ZkGeVector3d scaled = *this / largest;
    return scaled / scaled.length();
}

bool zkgeUnitDirection(const ZkGeVector3d& v, ZkGeVector3d& unit) {
    // The finite tests are needed beside the zero test: a NaN length compares false with the
    // tolerance and would pass as non-zero.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || v.isZeroLength())
        return false;
    unit = std::fabs(v.length() - 1.0) <= 1e-12 ? v : v.normal();
    return true;
}

bool zkgeUnitDirectionOrNone(const ZkGeVector3d& v, ZkGeVector3d& unit) {
    // A NaN vector is not zero-length by this test, so it goes on to `zkgeUnitDirection` and is
    // refused there.
    if (!v.isZeroLength()) return zkgeUnitDirection(v, unit);
    unit = v;
    return true;
}

ZkGeVector3d& ZkGeVector3d::normalize(const ZkGeTol& tol) {
    return *this = normal(tol);
}

ZkGeVector3d ZkGeVector3d::perpVector() const {
    double len = length();
    // Compared with exact zero, not the tolerance, so a very short vector still gets a unit
    // perpendicular.
    if (len == 0.0) return {};
    ZkGeVector3d unit = std::isfinite(len) ? *this / len : normal();
    // The arbitrary-axis rule: near the Z axis use Y as the helper axis, else Z.
    const double kLimit = 1.0 / 64.0;
    // The Z axis itself takes Y as helper and gives (1, 0, 0); the X axis takes Z and gives (0, 1,
    // 0). Changing the limit or the operand order would turn the frames built from this rule.
    ZkGeVector3d helper =
        (std::fabs(unit.x) < kLimit && std::fabs(unit.y) < kLimit) ? kYAxis : kZAxis;
    ZkGeVector3d perp = helper.crossProduct(unit);
    // The helper is never parallel to a finite unit vector here, so the length divided by is not
    // zero.
    return perp / perp.length();
}

double ZkGeVector3d::angleTo(const ZkGeVector3d& v) const {
    // The cross product's length is not negative, which keeps the angle within [0, pi].
    return std::atan2(crossProduct(v).length(), dotProduct(v));
}

double ZkGeVector3d::angleTo(const ZkGeVector3d& v, const ZkGeVector3d& refVec) const {
    ZkGeVector3d n = refVec.normal();
    ZkGeVector3d a = *this - n * n.dotProduct(*this);
    ZkGeVector3d b = v - n * n.dotProduct(v);
    // The cross product of the two projections lies along n, so its dot product with n gives the
    // sine term a sign. From X to Y this is pi/2 about Z, but about -Z it is -pi/2, answered as
    // 3pi/2.
    double angle = std::atan2(a.crossProduct(b).dotProduct(n), a.dotProduct(b));
    return angle < 0.0 ? angle + kTwoPi : angle;
}

ZkGeVector3d& ZkGeVector3d::rotateBy(double angle, const ZkGeVector3d& axis) {
    return transformBy(ZkGeMatrix3d::rotation(angle, axis));
}

ZkGeVector3d& ZkGeVector3d::transformBy(const ZkGeMatrix3d& mat) {
    return *this = mat * *this;
}

bool ZkGeVector3d::isZeroLength(const ZkGeTol& tol) const {
    return length() <= tol.equalVector();
}

bool ZkGeVector3d::isUnitLength(const ZkGeTol& tol) const {
    return std::fabs(length() - 1.0) <= tol.equalVector();
}

bool ZkGeVector3d::isEqualTo(const ZkGeVector3d& v, const ZkGeTol& tol) const {
    return (*this - v).length() <= tol.equalVector();
}

bool ZkGeVector3d::isParallelTo(const ZkGeVector3d& v, const ZkGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    return normal(tol).crossProduct(v.normal(tol)).length() <= tol.equalVector();
}

bool ZkGeVector3d::isCodirectionalTo(const ZkGeVector3d& v, const ZkGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    return normal(tol).isEqualTo(v.normal(tol), tol);
}

bool ZkGeVector3d::isPerpendicularTo(const ZkGeVector3d& v, const ZkGeTol& tol) const {
    if (isZeroLength(tol) || v.isZeroLength(tol)) return false;
    return std::fabs(normal(tol).dotProduct(v.normal(tol))) <= tol.equalVector();
}

// ---- ZkGePoint3d ----

bool ZkGePoint3d::isEqualTo(const ZkGePoint3d& p, const ZkGeTol& tol) const {
    return distanceTo(p) <= tol.equalPoint();
}

ZkGePoint3d& ZkGePoint3d::rotateBy(double angle, const ZkGeVector3d& axis,
                                   const ZkGePoint3d& wrtPoint) {
    return transformBy(ZkGeMatrix3d::rotation(angle, axis, wrtPoint));
}

ZkGePoint3d& ZkGePoint3d::scaleBy(double factor, const ZkGePoint3d& wrtPoint) {
    return *this = wrtPoint + (*this - wrtPoint) * factor;
}

ZkGePoint3d& ZkGePoint3d::transformBy(const ZkGeMatrix3d& mat) {
    return *this = mat * *this;
}

ZkGePoint3d ZkGePoint3d::orthoProject(const ZkGePlane& plane) const {
    return plane.closestPointTo(*this);
}

// ---- ZkGeScale3d ----

ZkGeScale3d& ZkGeScale3d::extractScale(const ZkGeMatrix3d& mat) {
    sx = mat.getCsXAxis().length();
    sy = mat.getCsYAxis().length();
    sz = mat.getCsZAxis().length();
    // Column lengths lose all signs, and the determinant tells only whether their product is
    // negative. Factors (2, -3, 4) come back as (-2, 3, 4), and two negative factors come back
    // positive.
    if (mat.det() < 0.0) sx = -sx;
    return *this;
}

ZkGeMatrix3d& ZkGeScale3d::getMatrix(ZkGeMatrix3d& mat) const {
    mat.setToIdentity();
    mat.entry[0][0] = sx;
    mat.entry[1][1] = sy;
    mat.entry[2][2] = sz;
    return mat;
}

bool ZkGeScale3d::isEqualTo(const ZkGeScale3d& s, const ZkGeTol& tol) const {
    double e = tol.equalVector();
    // Each factor is compared on its own by absolute difference, unlike the vectors, which compare
    // the length of the difference.
    return std::fabs(sx - s.sx) <= e && std::fabs(sy - s.sy) <= e && std::fabs(sz - s.sz) <= e;
}

bool ZkGeScale3d::isProportional(const ZkGeTol& tol) const {
    double e = tol.equalVector();
    // Signs count: (-1, 1, 1) is not proportional, since its x and y factors differ by 2.
    return std::fabs(sx - sy) <= e && std::fabs(sx - sz) <= e;
}

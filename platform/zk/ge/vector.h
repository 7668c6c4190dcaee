#pragma once

#include "zk/ge/tol.h"

// The plain value types of the geometry library: points, vectors and scale factors in 2d and
// 3d. The fields are public (x, y, z; sx, sy, sz). `operator==` compares exactly; the
// `isEqualTo` family compares within a tolerance (the global one unless another is passed).
//
// The perpendicular-vector rule (`perpVector`) is the arbitrary-axis algorithm: when both |x|
// and |y| of the unit vector are below 1/64 the world Y axis is crossed with the vector,
// otherwise the world Z axis is; the result is normalised. It is the rule the plane axes and
// every frame built from a single direction use, so frames agree wherever they are built.

class ZkGeMatrix2d;
class ZkGeMatrix3d;
class ZkGePlane;

struct ZkGeVector2d {
    double x = 0.0, y = 0.0;
    constexpr ZkGeVector2d() = default;
    constexpr ZkGeVector2d(double xx, double yy) : x(xx), y(yy) {}

    static const ZkGeVector2d kIdentity; // the zero vector
    static const ZkGeVector2d kXAxis;
    static const ZkGeVector2d kYAxis;

    friend bool operator==(const ZkGeVector2d& a, const ZkGeVector2d& b) {
        return a.x == b.x && a.y == b.y;
    }
    friend bool operator!=(const ZkGeVector2d& a, const ZkGeVector2d& b) { return !(a == b); }

    ZkGeVector2d operator+(const ZkGeVector2d& v) const { return {x + v.x, y + v.y}; }
    ZkGeVector2d operator-(const ZkGeVector2d& v) const { return {x - v.x, y - v.y}; }
    ZkGeVector2d operator-() const { return {-x, -y}; }
    ZkGeVector2d operator*(double s) const { return {x * s, y * s}; }
    ZkGeVector2d operator/(double s) const { return {x / s, y / s}; }
    ZkGeVector2d& operator+=(const ZkGeVector2d& v) { return *this = *this + v; }
    ZkGeVector2d& operator-=(const ZkGeVector2d& v) { return *this = *this - v; }
    ZkGeVector2d& operator*=(double s) { return *this = *this * s; }
    ZkGeVector2d& operator/=(double s) { return *this = *this / s; }
    friend ZkGeVector2d operator*(double s, const ZkGeVector2d& v) { return v * s; }

    double length() const;
    double lengthSqrd() const { return x * x + y * y; }
    double dotProduct(const ZkGeVector2d& v) const { return x * v.x + y * v.y; }
    // The z component of the 3d cross product: positive when v lies counter-clockwise.
    double crossProduct(const ZkGeVector2d& v) const { return x * v.y - y * v.x; }
    // Unit vector in the same direction; a zero-length vector (within tol) is answered as it is.
    ZkGeVector2d normal(const ZkGeTol& tol = ZkGeContext::gTol) const;
    ZkGeVector2d& normalize(const ZkGeTol& tol = ZkGeContext::gTol);
    // The vector turned a quarter turn counter-clockwise (not normalised).
    ZkGeVector2d perpVector() const { return {-y, x}; }
    // Angle from the X axis, in [0, 2pi).
    double angle() const;
    // Unsigned angle to v, in [0, pi].
    double angleTo(const ZkGeVector2d& v) const;
    ZkGeVector2d& rotateBy(double angle);
    ZkGeVector2d& transformBy(const ZkGeMatrix2d& mat);

    bool isZeroLength(const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isUnitLength(const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isEqualTo(const ZkGeVector2d& v, const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isParallelTo(const ZkGeVector2d& v, const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isCodirectionalTo(const ZkGeVector2d& v, const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isPerpendicularTo(const ZkGeVector2d& v, const ZkGeTol& tol = ZkGeContext::gTol) const;
};

struct ZkGePoint2d {
    double x = 0.0, y = 0.0;
    constexpr ZkGePoint2d() = default;
    constexpr ZkGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    static const ZkGePoint2d kOrigin;

    friend bool operator==(const ZkGePoint2d& a, const ZkGePoint2d& b) {
        return a.x == b.x && a.y == b.y;
    }
    friend bool operator!=(const ZkGePoint2d& a, const ZkGePoint2d& b) { return !(a == b); }

    ZkGePoint2d operator+(const ZkGeVector2d& v) const { return {x + v.x, y + v.y}; }
    ZkGePoint2d operator-(const ZkGeVector2d& v) const { return {x - v.x, y - v.y}; }
    ZkGeVector2d operator-(const ZkGePoint2d& p) const { return {x - p.x, y - p.y}; }
    ZkGePoint2d& operator+=(const ZkGeVector2d& v) { return *this = *this + v; }
    ZkGePoint2d& operator-=(const ZkGeVector2d& v) { return *this = *this - v; }

    ZkGeVector2d asVector() const { return {x, y}; }
    double distanceTo(const ZkGePoint2d& p) const { return (*this - p).length(); }
    bool isEqualTo(const ZkGePoint2d& p, const ZkGeTol& tol = ZkGeContext::gTol) const;
    ZkGePoint2d& rotateBy(double angle, const ZkGePoint2d& wrtPoint = kOrigin);
    ZkGePoint2d& scaleBy(double factor, const ZkGePoint2d& wrtPoint = kOrigin);
    ZkGePoint2d& transformBy(const ZkGeMatrix2d& mat);
};

struct ZkGeVector3d {
    double x = 0.0, y = 0.0, z = 0.0;
    constexpr ZkGeVector3d() = default;
    constexpr ZkGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    static const ZkGeVector3d kIdentity; // the zero vector
    static const ZkGeVector3d kXAxis;
    static const ZkGeVector3d kYAxis;
    static const ZkGeVector3d kZAxis;

    friend bool operator==(const ZkGeVector3d& a, const ZkGeVector3d& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend bool operator!=(const ZkGeVector3d& a, const ZkGeVector3d& b) { return !(a == b); }

    ZkGeVector3d operator+(const ZkGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    ZkGeVector3d operator-(const ZkGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    ZkGeVector3d operator-() const { return {-x, -y, -z}; }
    ZkGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    ZkGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    ZkGeVector3d& operator+=(const ZkGeVector3d& v) { return *this = *this + v; }
    ZkGeVector3d& operator-=(const ZkGeVector3d& v) { return *this = *this - v; }
    ZkGeVector3d& operator*=(double s) { return *this = *this * s; }
    ZkGeVector3d& operator/=(double s) { return *this = *this / s; }
    friend ZkGeVector3d operator*(double s, const ZkGeVector3d& v) { return v * s; }

    double length() const;
    double lengthSqrd() const { return x * x + y * y + z * z; }
    double dotProduct(const ZkGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    ZkGeVector3d crossProduct(const ZkGeVector3d& v) const {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    // Unit vector in the same direction; a zero-length vector (within tol) is answered as it is.
    ZkGeVector3d normal(const ZkGeTol& tol = ZkGeContext::gTol) const;
    ZkGeVector3d& normalize(const ZkGeTol& tol = ZkGeContext::gTol);
    // A unit vector perpendicular to this one by the arbitrary-axis rule (see the top of this
    // file); the zero vector for a zero-length vector.
    ZkGeVector3d perpVector() const;
    // Unsigned angle to v, in [0, pi].
    double angleTo(const ZkGeVector3d& v) const;
    // Angle from this vector to v counter-clockwise about refVec, in [0, 2pi). Both vectors are
    // projected into the plane normal to refVec first.
    double angleTo(const ZkGeVector3d& v, const ZkGeVector3d& refVec) const;
    // Turns the vector by angle about axis (right-hand rule); a zero axis leaves it as it is.
    ZkGeVector3d& rotateBy(double angle, const ZkGeVector3d& axis);
    // Transforms as a direction: the translation part of the matrix is not applied.
    ZkGeVector3d& transformBy(const ZkGeMatrix3d& mat);

    bool isZeroLength(const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isUnitLength(const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isEqualTo(const ZkGeVector3d& v, const ZkGeTol& tol = ZkGeContext::gTol) const;
    // Parallel: both non-zero and the unit vectors' cross product is at most equalVector long.
    bool isParallelTo(const ZkGeVector3d& v, const ZkGeTol& tol = ZkGeContext::gTol) const;
    // Codirectional: both non-zero and the unit vectors differ by at most equalVector.
    bool isCodirectionalTo(const ZkGeVector3d& v, const ZkGeTol& tol = ZkGeContext::gTol) const;
    // Perpendicular: both non-zero and the unit vectors' dot product is at most equalVector.
    bool isPerpendicularTo(const ZkGeVector3d& v, const ZkGeTol& tol = ZkGeContext::gTol) const;
};

// The direction of a vector given from outside (read from a file, passed to a setter) as a unit
// vector in `unit`. One already of unit length (within 1e-12) is taken bit for bit: normalising
// it again can move its last bits, and a value written and read back would then drift on every
// save. A zero, infinite or NaN vector has no direction: false, and `unit` is left as it is
// (an infinite one would normalise to NaN).
bool zkgeUnitDirection(const ZkGeVector3d& v, ZkGeVector3d& unit);
// The same for a vector that may be zero (within tolerance) to mean "none": a zero one is taken
// as given, and only an infinite or NaN one answers false.
bool zkgeUnitDirectionOrNone(const ZkGeVector3d& v, ZkGeVector3d& unit);

struct ZkGePoint3d {
    double x = 0.0, y = 0.0, z = 0.0;
    constexpr ZkGePoint3d() = default;
    constexpr ZkGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}

    static const ZkGePoint3d kOrigin;

    friend bool operator==(const ZkGePoint3d& a, const ZkGePoint3d& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend bool operator!=(const ZkGePoint3d& a, const ZkGePoint3d& b) { return !(a == b); }

    ZkGePoint3d operator+(const ZkGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    ZkGePoint3d operator-(const ZkGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    ZkGeVector3d operator-(const ZkGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    ZkGePoint3d& operator+=(const ZkGeVector3d& v) { return *this = *this + v; }
    ZkGePoint3d& operator-=(const ZkGeVector3d& v) { return *this = *this - v; }

    ZkGeVector3d asVector() const { return {x, y, z}; }
    double distanceTo(const ZkGePoint3d& p) const { return (*this - p).length(); }
    bool isEqualTo(const ZkGePoint3d& p, const ZkGeTol& tol = ZkGeContext::gTol) const;
    ZkGePoint3d& rotateBy(double angle, const ZkGeVector3d& axis,
                          const ZkGePoint3d& wrtPoint = kOrigin);
    ZkGePoint3d& scaleBy(double factor, const ZkGePoint3d& wrtPoint = kOrigin);
    ZkGePoint3d& transformBy(const ZkGeMatrix3d& mat);
    // The foot of the perpendicular from this point onto the plane.
    ZkGePoint3d orthoProject(const ZkGePlane& plane) const;
};

// Scale factors along the three axes.
struct ZkGeScale3d {
    double sx = 1.0, sy = 1.0, sz = 1.0;
    constexpr ZkGeScale3d() = default;
    constexpr ZkGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
    explicit constexpr ZkGeScale3d(double factor) : sx(factor), sy(factor), sz(factor) {}

    static const ZkGeScale3d kIdentity;

    friend bool operator==(const ZkGeScale3d& a, const ZkGeScale3d& b) {
        return a.sx == b.sx && a.sy == b.sy && a.sz == b.sz;
    }
    friend bool operator!=(const ZkGeScale3d& a, const ZkGeScale3d& b) { return !(a == b); }

    ZkGeScale3d operator*(const ZkGeScale3d& s) const { return {sx * s.sx, sy * s.sy, sz * s.sz}; }
    ZkGeScale3d operator*(double f) const { return {sx * f, sy * f, sz * f}; }

    // The factors of a matrix: the lengths of its three axis columns. A matrix that mirrors
    // (negative determinant) gives a negative x factor, so that a scale whose x factor is
    // negative survives `getMatrix` followed by `extractScale`.
    ZkGeScale3d& extractScale(const ZkGeMatrix3d& mat);
    // The scaling matrix about the origin.
    ZkGeMatrix3d& getMatrix(ZkGeMatrix3d& mat) const;
    bool isEqualTo(const ZkGeScale3d& s, const ZkGeTol& tol = ZkGeContext::gTol) const;
    // True when the three factors are the same within tol (a uniform scale).
    bool isProportional(const ZkGeTol& tol = ZkGeContext::gTol) const;
};

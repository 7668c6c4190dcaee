#pragma once

#include "zk/ge/vector.h"

class ZkGeLinearEnt3d;

// A 4x4 transform acting on column vectors: p' = M p. The first three columns are the images
// of the X, Y and Z axes, the fourth the image of the origin (the translation). `entry[r][c]`
// is row r, column c.
class ZkGeMatrix3d {
public:
    constexpr ZkGeMatrix3d() : entry{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}} {}

    static const ZkGeMatrix3d kIdentity;

    double operator()(int row, int col) const { return entry[row][col]; }
    double& operator()(int row, int col) { return entry[row][col]; }

    ZkGeMatrix3d operator*(const ZkGeMatrix3d& m) const;
    ZkGeMatrix3d& operator*=(const ZkGeMatrix3d& m) { return *this = *this * m; }
    // this := left * this, i.e. this transform first, then `left`.
    ZkGeMatrix3d& preMultBy(const ZkGeMatrix3d& left) { return *this = left * *this; }
    // this := this * right, i.e. `right` first, then this transform.
    ZkGeMatrix3d& postMultBy(const ZkGeMatrix3d& right) { return *this = *this * right; }
    ZkGeMatrix3d& setToProduct(const ZkGeMatrix3d& a, const ZkGeMatrix3d& b) {
        return *this = a * b;
    }

    ZkGeMatrix3d& setToIdentity() { return *this = ZkGeMatrix3d(); }
    ZkGeMatrix3d& setToTranslation(const ZkGeVector3d& v);
    // Rotation by angle (right-hand rule) about the axis through center; a zero axis gives the
    // identity.
    ZkGeMatrix3d& setToRotation(double angle, const ZkGeVector3d& axis,
                                const ZkGePoint3d& center = ZkGePoint3d::kOrigin);
    ZkGeMatrix3d& setToScaling(double scale, const ZkGePoint3d& center = ZkGePoint3d::kOrigin);
    ZkGeMatrix3d& setToScaling(const ZkGeScale3d& scale,
                               const ZkGePoint3d& center = ZkGePoint3d::kOrigin);
    // Reflection in a plane (determinant -1).
    ZkGeMatrix3d& setToMirroring(const ZkGePlane& plane);
    // Reflection in a point: p' = 2c - p (determinant -1).
    ZkGeMatrix3d& setToMirroring(const ZkGePoint3d& point);
    // Reflection in a line: the half turn about it (determinant +1).
    ZkGeMatrix3d& setToMirroring(const ZkGeLinearEnt3d& line);
    // The transform that carries the first coordinate system onto the second: the "from"
    // origin goes to the "to" origin, each "from" axis to the matching "to" axis.
    ZkGeMatrix3d& setToAlignCoordSys(const ZkGePoint3d& fromOrigin, const ZkGeVector3d& fromXAxis,
                                     const ZkGeVector3d& fromYAxis, const ZkGeVector3d& fromZAxis,
                                     const ZkGePoint3d& toOrigin, const ZkGeVector3d& toXAxis,
                                     const ZkGeVector3d& toYAxis, const ZkGeVector3d& toZAxis);
    // The matrix whose columns are the given axes and origin (local to world).
    ZkGeMatrix3d& setCoordSystem(const ZkGePoint3d& origin, const ZkGeVector3d& xAxis,
                                 const ZkGeVector3d& yAxis, const ZkGeVector3d& zAxis);
    void getCoordSystem(ZkGePoint3d& origin, ZkGeVector3d& xAxis, ZkGeVector3d& yAxis,
                        ZkGeVector3d& zAxis) const;
    ZkGePoint3d getCsOrigin() const { return {entry[0][3], entry[1][3], entry[2][3]}; }
    ZkGeVector3d getCsXAxis() const { return {entry[0][0], entry[1][0], entry[2][0]}; }
    ZkGeVector3d getCsYAxis() const { return {entry[0][1], entry[1][1], entry[2][1]}; }
    ZkGeVector3d getCsZAxis() const { return {entry[0][2], entry[1][2], entry[2][2]}; }
    ZkGeVector3d getTranslation() const { return {entry[0][3], entry[1][3], entry[2][3]}; }

    static ZkGeMatrix3d translation(const ZkGeVector3d& v);
    // The world-to-plane transform for a plane through the origin with this normal: its rows are
    // the plane's axes by the arbitrary-axis rule and the unit normal, so a point on the plane
    // goes to z = 0.
    static ZkGeMatrix3d worldToPlane(const ZkGeVector3d& normal);
    static ZkGeMatrix3d rotation(double angle, const ZkGeVector3d& axis,
                                 const ZkGePoint3d& center = ZkGePoint3d::kOrigin);
    static ZkGeMatrix3d scaling(double scale, const ZkGePoint3d& center = ZkGePoint3d::kOrigin);
    static ZkGeMatrix3d mirroring(const ZkGePlane& plane);
    static ZkGeMatrix3d mirroring(const ZkGePoint3d& point);
    static ZkGeMatrix3d mirroring(const ZkGeLinearEnt3d& line);
    static ZkGeMatrix3d alignCoordSys(const ZkGePoint3d& fromOrigin, const ZkGeVector3d& fromXAxis,
                                      const ZkGeVector3d& fromYAxis, const ZkGeVector3d& fromZAxis,
                                      const ZkGePoint3d& toOrigin, const ZkGeVector3d& toXAxis,
                                      const ZkGeVector3d& toYAxis, const ZkGeVector3d& toZAxis);

    double det() const;
    ZkGeMatrix3d transpose() const;
    // The inverse; a singular matrix has none and is answered unchanged (test `isSingular`
    // first, or use the form that reports it).
    ZkGeMatrix3d inverse() const;
    bool inverse(ZkGeMatrix3d& result, double tol = 1e-12) const;
    ZkGeMatrix3d& invert() { return *this = inverse(); }

    // Singular: the three axis columns are linearly dependent (relative to their lengths, so a
    // tiny uniform scale is not singular) or one of them has zero length.
    bool isSingular(const ZkGeTol& tol = ZkGeContext::gTol) const;
    // Axis columns mutually perpendicular and non-zero; the last row (0, 0, 0, 1).
    bool isScaledOrtho(const ZkGeTol& tol = ZkGeContext::gTol) const;
    // Scaled ortho with the three columns of one length: a rigid motion, a uniform scale and
    // possibly a mirror.
    bool isUniScaledOrtho(const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isEqualTo(const ZkGeMatrix3d& m, const ZkGeTol& tol = ZkGeContext::gTol) const;
    // The largest length of the three axis columns.
    double scale() const;

    double entry[4][4];
};

// Transforms a point (with the translation) and a vector (without it).
ZkGePoint3d operator*(const ZkGeMatrix3d& mat, const ZkGePoint3d& pt);
ZkGeVector3d operator*(const ZkGeMatrix3d& mat, const ZkGeVector3d& vec);

#pragma once

#include "zk/ge/vector.h"

class ZkGeLineSeg2d;

// A 3x3 transform of the plane acting on column vectors: p' = M p. The first two columns are
// the images of the X and Y axes, the third the image of the origin. `entry[r][c]` is row r,
// column c.
class ZkGeMatrix2d {
public:
    constexpr ZkGeMatrix2d() : entry{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}} {}

    static const ZkGeMatrix2d kIdentity;

    double operator()(int row, int col) const { return entry[row][col]; }
    double& operator()(int row, int col) { return entry[row][col]; }

    ZkGeMatrix2d operator*(const ZkGeMatrix2d& m) const;
    ZkGeMatrix2d& operator*=(const ZkGeMatrix2d& m) { return *this = *this * m; }
    ZkGeMatrix2d& preMultBy(const ZkGeMatrix2d& left) { return *this = left * *this; }
    ZkGeMatrix2d& postMultBy(const ZkGeMatrix2d& right) { return *this = *this * right; }

    ZkGeMatrix2d& setToIdentity() { return *this = ZkGeMatrix2d(); }
    ZkGeMatrix2d& setToTranslation(const ZkGeVector2d& v);
    // Counter-clockwise rotation by angle about center.
    ZkGeMatrix2d& setToRotation(double angle, const ZkGePoint2d& center = ZkGePoint2d::kOrigin);
    ZkGeMatrix2d& setToScaling(double scale, const ZkGePoint2d& center = ZkGePoint2d::kOrigin);
    // Reflection in a point (a half turn about it, determinant +1).
    ZkGeMatrix2d& setToMirroring(const ZkGePoint2d& point);
    // Reflection in the line carrying the segment (determinant -1).
    ZkGeMatrix2d& setToMirroring(const ZkGeLineSeg2d& line);
    ZkGeMatrix2d& setToAlignCoordSys(const ZkGePoint2d& fromOrigin, const ZkGeVector2d& fromXAxis,
                                     const ZkGeVector2d& fromYAxis, const ZkGePoint2d& toOrigin,
                                     const ZkGeVector2d& toXAxis, const ZkGeVector2d& toYAxis);
    ZkGeMatrix2d& setCoordSystem(const ZkGePoint2d& origin, const ZkGeVector2d& xAxis,
                                 const ZkGeVector2d& yAxis);
    void getCoordSystem(ZkGePoint2d& origin, ZkGeVector2d& xAxis, ZkGeVector2d& yAxis) const;
    ZkGeVector2d getTranslation() const { return {entry[0][2], entry[1][2]}; }

    static ZkGeMatrix2d translation(const ZkGeVector2d& v);
    static ZkGeMatrix2d rotation(double angle, const ZkGePoint2d& center = ZkGePoint2d::kOrigin);
    static ZkGeMatrix2d scaling(double scale, const ZkGePoint2d& center = ZkGePoint2d::kOrigin);

    double det() const;
    // The inverse; a singular matrix is answered unchanged (see `isSingular`).
    ZkGeMatrix2d inverse() const;
    bool inverse(ZkGeMatrix2d& result, double tol = 1e-12) const;
    ZkGeMatrix2d& invert() { return *this = inverse(); }
    bool isSingular(const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isUniScaledOrtho(const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isEqualTo(const ZkGeMatrix2d& m, const ZkGeTol& tol = ZkGeContext::gTol) const;
    double scale() const;

    double entry[3][3];
};

ZkGePoint2d operator*(const ZkGeMatrix2d& mat, const ZkGePoint2d& pt);
ZkGeVector2d operator*(const ZkGeMatrix2d& mat, const ZkGeVector2d& vec);

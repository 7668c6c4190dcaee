#pragma once

#include "zk/ge/vector.h"

// A kernel transform: an affine map of 3d space (rotation, uniform or non-uniform scale,
// reflection, translation) held as the upper three rows of a 4x4 matrix acting on column vectors.
class transf {
public:
    transf(); // the identity

    // From a host matrix: 16 doubles, row by row; the columns are the x, y and z axes and the
    // translation. The last row is not read.
    explicit transf(const double row_major_4x4[16]);

    // `a * b` applies `a` first, then `b`.
    friend transf operator*(const transf& a, const transf& b);

    // The inverse; the identity when the matrix is singular.
    transf inverse() const;

    ZkGePoint3d apply(const ZkGePoint3d& p) const;
    ZkGeVector3d apply(const ZkGeVector3d& v) const;

    double element(int row, int column) const { return m_[row][column]; }
    double determinant() const;
    bool identity() const;

    // The scale factors of the three axes (column lengths).
    double axis_scale(int axis) const;
    // True when the linear part is a rotation or reflection times one scale factor.
    bool uniform() const;

private:
    double m_[3][4];
};

// The frame with the given origin, x axis and y axis (both normalised; z = x × y): maps local
// coordinates to world coordinates.
transf coordinate_transf(const ZkGePoint3d& origin, const ZkGeVector3d& x_axis,
                         const ZkGeVector3d& y_axis);
transf scale_transf(double factor);
transf scale_transf(double sx, double sy, double sz);
// Reflection in the plane through the origin with the given normal.
transf reflect_transf(const ZkGeVector3d& normal);
transf translate_transf(const ZkGeVector3d& offset);
// Rotation by `angle` (radians, right-handed) about the axis through the origin.
transf rotate_transf(double angle, const ZkGeVector3d& axis);

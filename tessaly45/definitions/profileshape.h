#pragma once

#include "zk/errorstatus.h"

#include <memory>

class TevProfile;

// Shape kinds of profiles and profile definitions; other values are built as rectangular.
enum TevbShapeKind {
    kTevbShapeRectangular = 0,
    kTevbShapeRound = 1,
    kTevbShapeOval = 2,
    kTevbShapeRectangular2 = 3,
};

// The size a width or height that is 0 (within 1e-8) or negative is taken as.
constexpr double kTevbDefaultShapeSize = 6.0;

// A new profile shape about the 2d origin: kind 1 a circle of diameter width; kind 2 an
// ellipse of axes max(w, h) and min(w, h), turned a quarter when it is taller than wide (a
// circle when w equals h); kind 3 the second rectangular form with corner radius 0.001; any
// other kind a width x height rectangle. Null for a size that is not a usable number (a NaN, an
// infinity, a huge value).
std::unique_ptr<TevProfile> tevbMakeProfileShape(double width, double height, int kind);

// The X and Y sizes of the shape's extents after turning a copy of it about the origin by
// *angle (no turn for a null angle or one that is 0 within 1e-8). 3 for a null shape, the
// outputs untouched.
Zkad::ErrorStatus tevbGetShapeSize(const TevProfile* shape, const double* angle, double& width,
                                   double& height);

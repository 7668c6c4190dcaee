/*
 * Builds profile outlines of a few kinds from a width and a height, and measures an outline's
 * extents at a given turn. Sizes are cleaned up first, so the kind is chosen from the sizes really
 * used.
 */
#include "tessaly45/definitions/profileshape.h"

#include "tessaly45/base/tolerance.h"
#include "tevbase/profile.h"

#include <algorithm>

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;
// The corner radius of the second rectangular form as the module makes it.
constexpr double kRectangular2CornerRadius = 0.001;

double shapeSizeOrDefault(double v) {
    return tevbIsZero(v) || v < 0.0 ? kTevbDefaultShapeSize : v;
}

} // namespace

std::unique_ptr<TevProfile> tevbMakeProfileShape(double width, double height, int kind) {
    auto shape = std::make_unique<TevProfile>(ZkGePoint2d(0, 0));
    double w = shapeSizeOrDefault(width), h = shapeSizeOrDefault(height);
    // Tested after the defaults are in, so an oval of 0 x 6 becomes 6 x 6 and is made as a circle.
    if (kind == kTevbShapeOval && tevbToleranceEqual(w, h, kTevbTolerance)) kind = kTevbShapeRound;
    Zkad::ErrorStatus es = Zkad::eOk;
    switch (kind) {
    case kTevbShapeRound:
        es = shape->makeCircle(0.5 * w);
        break;
    case kTevbShapeOval:
        // The larger size goes first and the angle stands it upright when it is the height: 2 x 5
        // gives axes 5 and 2 at a quarter turn.
        es = shape->makeEllipse(std::max(w, h), std::min(w, h), w > h ? 0.0 : kQuarterTurn);
        break;
    case kTevbShapeRectangular2:
        es = shape->makeRoundedRectangle(w, h, kRectangular2CornerRadius, 0.0);
        break;
    default:
        es = shape->makeRectangle(w, h, 0.0);
        break;
    }
    // A size that is no number (a NaN, an infinity, a huge value) makes no shape.
    if (es != Zkad::eOk) return nullptr;
    return shape;
}

Zkad::ErrorStatus tevbGetShapeSize(const TevProfile* shape, const double* angle, double& width,
                                   double& height) {
    if (!shape) return Zkad::eInvalidInput;
    // The turn is made on a copy, so the caller's shape stays as it is.
    std::unique_ptr<TevProfile> turned = shape->copy();
    if (angle && !tevbIsZero(*angle)) turned->rotate(*angle);
    width = turned->width();
    height = turned->height();
    return Zkad::eOk;
}

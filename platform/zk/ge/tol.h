#pragma once

// Tolerances of the geometry library. Two points are equal when their distance is at most
// `equalPoint`; two vectors are equal when their difference is at most `equalVector`, and the
// direction tests (parallel, codirectional, perpendicular) compare unit vectors with
// `equalVector`.
class ZkGeTol {
public:
    constexpr ZkGeTol() = default;
    constexpr ZkGeTol(double equalPointTol, double equalVectorTol)
        : equalPoint_(equalPointTol), equalVector_(equalVectorTol) {}

    double equalPoint() const { return equalPoint_; }
    double equalVector() const { return equalVector_; }
    void setEqualPoint(double val) { equalPoint_ = val; }
    void setEqualVector(double val) { equalVector_ = val; }

private:
    double equalPoint_ = 1e-10;
    double equalVector_ = 1e-10;
};

// The host's global geometry settings. `gTol` is the tolerance every geometry operation uses
// when none is passed; it starts at 1e-10 for points and vectors.
struct ZkGeContext {
    static ZkGeTol gTol;
};

#pragma once

// The schematic pipe's segments as a chain for the shared chain walk, and what the files of the
// pipe share beside it: each segment curve with its place in the pipe's parameters and
// distances (the walk's), the spans and offsets of segment curves.

#include "tessaly45/geometry/chaincurve.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/tol.h"

#include <memory>
#include <vector>

class TevbDbSchematicPipe;

namespace runnelpipe {

// The pipe's segments as a read-only chain for the shared chain walk: piece i is segment i's
// world curve, as a temporary host curve and as the geometric curve whose parameters are the
// pipe's (a line runs 0 to 1 whatever its length).
class PipeChain : public TevbCurveChain {
public:
    explicit PipeChain(const TevbDbSchematicPipe& pipe) : pipe_(pipe) {}
    int32_t pieceCount() const override;
    std::unique_ptr<ZkDbCurve> pieceCurve(int32_t i) const override;
    std::unique_ptr<ZkGeCurve3d> pieceGeometry(int32_t i) const override;
    bool hasGeometricParams() const override { return true; }

private:
    const TevbDbSchematicPipe& pipe_;
};

constexpr double kParamTolerance = 1e-8;
constexpr double kIntervalTolerance = 1e-12;

inline const ZkGeTol& pointTol() {
    static const ZkGeTol tol(1e-8, 1e-8);
    return tol;
}

// A segment curve with its place in the pipe: its own parameter range and the pipe parameter
// and distance at which it starts.
struct Placed {
    const ZkGeCurve3d* curve;
    double lower, upper; // own parameters
    double offset;       // pipe parameter of the own parameter 0
    double before;       // distance along the pipe before the segment
    double length;
};

// The segment curves of the pipe (its world curves) with their places from the chain walk;
// empty when the walk cannot place every one.
std::vector<Placed> place(const TevbDbSchematicPipe& pipe,
                          const std::vector<std::unique_ptr<ZkGeCurve3d>>& curves);

// The span of a line segment or circular arc between two of its own parameters.
inline std::unique_ptr<ZkGeCurve3d> spanOf(const ZkGeCurve3d& curve, double from, double to) {
    if (curve.type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(curve);
        return std::make_unique<ZkGeCircArc3d>(arc.center(), arc.normal(), arc.refVec(),
                                               arc.radius(), from, to);
    }
    return std::make_unique<ZkGeLineSeg3d>(curve.evalPoint(from), curve.evalPoint(to));
}

// A line offset sideways in the plane of normal, an arc about its centre (the distance counts
// against an arc about the other normal); null for an arc that would vanish or another kind.
inline std::unique_ptr<ZkGeCurve3d> offsetOf(const ZkGeCurve3d& c, double distance,
                                             const ZkGeVector3d& normal) {
    if (c.type() == ZkGe::kLineSeg3d) {
        std::vector<std::unique_ptr<ZkGeCurve3d>> out;
        if (c.getTrimmedOffset(distance, normal, out) && !out.empty()) return std::move(out.front());
        return nullptr;
    }
    if (c.type() != ZkGe::kCircArc3d) return nullptr;
    const auto& arc = static_cast<const ZkGeCircArc3d&>(c);
    const double d = arc.normal().isEqualTo(normal) ? distance : -distance;
    const double radius = arc.radius() + d;
    if (radius <= 0.0) return nullptr;
    return std::make_unique<ZkGeCircArc3d>(arc.center(), arc.normal(), arc.refVec(), radius,
                                           arc.startAng(), arc.endAng());
}

} // namespace runnelpipe

/*
 * Small geometry helpers that build on the host's curve classes, together with a guard for the
 * global tolerances and an exception printer. The projected intersection reads the same global
 * tolerance that the guard changes, so a guard alive in the caller also decides when a line counts
 * as running along the direction.
 */
#include "tevbase/curvetools.h"

#include "zk/db/curveprojected.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ui/output.h"

#include <cmath>
#include <vector>

ZkGePoint3d tevArcInteriorPoint(const ZkGeCircArc3d& arc, bool forNewEnd) {
    const double start = arc.startAng(), end = arc.endAng();
    // For an arc from angle 0 to 2 the quarter is 0.5: a new end gets the point at 0.5, a new
    // start the one at 1.5.
    const double quarter = 0.25 * (end - start);
    return arc.evalPoint(forNewEnd ? start + quarter : end - quarter);
}

std::unique_ptr<ZkGeCurve3d> tevOffsetCurveInPlane(const ZkGeCurve3d& curve, double distance,
                                                   const ZkGeVector3d& normal) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> offsets;
    if (!curve.getTrimmedOffset(distance, normal, offsets) || offsets.empty()) return nullptr;
    // Only the first piece is handed out; further pieces are destroyed with the vector.
    return std::move(offsets.front());
}

void tevReportException(const std::exception* error, int code) {
    zkuiPrintf("\nException %d: %s\n", code, error ? error->what() : "unknown");
}

// saved_ is filled in the initializer list, before the body overwrites the global values.
TevGeTolScope::TevGeTolScope(double equalPoint, double equalVector) : saved_(ZkGeContext::gTol) {
    ZkGeContext::gTol.setEqualPoint(equalPoint);
    ZkGeContext::gTol.setEqualVector(equalVector);
}

TevGeTolScope::~TevGeTolScope() {
    ZkGeContext::gTol = saved_;
}

Zkad::ErrorStatus tevIntersectProjected(const ZkGeCurve3d& a, const ZkGeCurve3d& b,
                                        const ZkGeVector3d& normal,
                                        std::vector<ZkGePoint3d>& points) {
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(normal.length() > 0.0)) return Zkad::eInvalidInput;
    std::vector<ZkGePoint3d> hits;
    if (!zkdbIntersectPiecesProjected(a, false, b, false, normal, hits))
        return Zkad::eInvalidInput;
    // A line running along the direction is seen as one point: the displays mark it once, at
    // the line's start, where the host form gives both ends.
    if (!hits.empty() && a.isKindOf(ZkGe::kLineSeg3d)) {
        const auto& line = static_cast<const ZkGeLineSeg3d&>(a);
        const ZkGeVector3d along = line.endPoint() - line.startPoint();
        // Takes away the part of the line parallel to the unit normal. With along (0,0,5) and
        // normal (0,0,2) the dot product is 5 and nothing is left across, so the line collapses to
        // one point.
        const ZkGeVector3d across = along - normal.normal() * along.dotProduct(normal.normal());
        if (across.length() <= ZkGeContext::gTol.equalPoint()) hits.assign(1, line.startPoint());
    }
    zkdbAppendDistinctPoints(hits, points);
    return Zkad::eOk;
}

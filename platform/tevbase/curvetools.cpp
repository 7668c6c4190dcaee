#include "tevbase/curvetools.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ui/output.h"

#include <vector>

ZkGePoint3d tevArcInteriorPoint(const ZkGeCircArc3d& arc, bool forNewEnd) {
    const double start = arc.startAng(), end = arc.endAng();
    const double quarter = 0.25 * (end - start);
    return arc.evalPoint(forNewEnd ? start + quarter : end - quarter);
}

std::unique_ptr<ZkGeCurve3d> tevOffsetCurveInPlane(const ZkGeCurve3d& curve, double distance,
                                                   const ZkGeVector3d& normal) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> offsets;
    if (!curve.getTrimmedOffset(distance, normal, offsets) || offsets.empty()) return nullptr;
    return std::move(offsets.front());
}

void tevReportException(const std::exception* error, int code) {
    zkuiPrintf("\nException %d: %s\n", code, error ? error->what() : "unknown");
}

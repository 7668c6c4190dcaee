#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <vector>

class TevbHaloedLines;
class ZkDb3dPolyline;
class ZkDbCurve;
class ZkGeCurve3d;

// Samples a curve between its interval bounds so that no chord strays more than the tolerance
// from the curve (at most 4097 points). False, with no points, when the bounds are equal within
// 1e-8.
bool tevbSampleCurve(const ZkGeCurve3d& curve, double tolerance, std::vector<ZkGePoint3d>& out);

// A world point projected along v onto the view plane through the origin, and its depth: the
// signed distance from that plane, positive towards v.
void tevbProjectWithDepth(const ZkGeVector3d& v, const ZkGePoint3d& p, ZkGePoint3d& projected,
                          double& depth);

// The pattern of a flexible run as haloed lines of its set: the stations and pieces of
// tevbDrawFlexGraphics along the path laid in the view plane, every point of a station at the
// depth of the 3d path there (seen along the view). 0; 3 for a missing path, a zero pitch, width
// or length, no station, or more than kTevbMaxFlexStations stations.
Zkad::ErrorStatus tevbAddFlexPatternLines(TevbHaloedLines* set, const ZkDbCurve* path3d,
                                          const ZkDb3dPolyline* planePath, const ZkGeVector3d& v,
                                          double& pitch, double& width, double& tolerance,
                                          int32_t kind, double startLimit, double endLimit);

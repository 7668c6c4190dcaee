#pragma once

#include "zk/ge/curve2d.h"
#include "zk/ge/vector.h"

#include <memory>
#include <vector>

class TevbAcisBody;
class ZkDbDatabase;

// The outline of a solid seen along view, as clean 2D curves of the view plane (the plane
// through the origin normal to view, with +Z turned onto view giving its axes) for a hatch:
// the solid's projected outline lines, arcs and circles; arcs lying on a circle that two other
// arcs already close are dropped; full circles come as two half arcs; each loose end is joined
// by a straight line to the nearest end of another piece (once per gap); zero-length and
// degenerate pieces are left out. The curves are appended to out.
void tevbBodyOutlineCurves(TevbAcisBody* body, const ZkGeVector3d& view, ZkDbDatabase* db,
                           std::vector<std::unique_ptr<ZkGeCurve2d>>& out);

#pragma once

#include "zk/ge/curve2d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <memory>
#include <vector>

class TevbAcisBody;
class ZkDbDatabase;

// The rotation that turns the world Z axis onto v: the frame of the view plane that body
// outlines are given in (the identity for +Z and for no direction at all, a half turn about X
// for -Z).
ZkGeMatrix3d tevbViewPlaneFrame(const ZkGeVector3d& v);

// The in-plane part of a map from one view plane to another: its turn and shift in x and y.
ZkGeMatrix2d tevbViewPlaneMatrix2d(const ZkGeMatrix3d& m);

// The outline of a solid seen along view, as clean 2D curves of the view plane (the plane
// through the origin normal to view, with +Z turned onto view giving its axes) for a hatch:
// the solid's projected outline lines, arcs and circles; arcs lying on a circle that two other
// arcs already close are dropped; full circles come as two half arcs; each loose end is joined
// by a straight line to the nearest end of another piece (once per gap); zero-length and
// degenerate pieces are left out. The curves are appended to out.
void tevbBodyOutlineCurves(TevbAcisBody* body, const ZkGeVector3d& view, ZkDbDatabase* db,
                           std::vector<std::unique_ptr<ZkGeCurve2d>>& out);

// The same outline as the points its curves are made from, compact enough to keep: for each
// piece a tag point (x 2: a line from the next point to the one after; x 3: an arc through the
// next three points), then its points (z 0). tevbOutlineCurvesFromPieces makes the curves of
// tevbBodyOutlineCurves from them, bit for bit, degenerate pieces left out; it stops at a tag it
// does not know or a piece cut short. Both append to out; the pieces are read from begin up to
// end.
void tevbBodyOutlinePieces(TevbAcisBody* body, const ZkGeVector3d& view, ZkDbDatabase* db,
                           std::vector<ZkGePoint3d>& out);
void tevbOutlineCurvesFromPieces(const ZkGePoint3d* begin, const ZkGePoint3d* end,
                                 std::vector<std::unique_ptr<ZkGeCurve2d>>& out);

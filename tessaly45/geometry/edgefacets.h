#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <vector>

class BODY;
class EDGE;
class FACE;
class ZkDbDatabase;
class ZkGeCurve3d;
class ZkGeMatrix3d;

// Kernel edges turned into host geometry for the wrapper's view and section operations. They
// run inside the caller's kernel call bracket and report nothing: a kernel failure only makes
// the result of one edge shorter or empty.

// The most samples one edge ever yields.
constexpr int kTevbEdgeSampleCap = 2000;

// Appends the edge's points: the two ends of a straight edge, or the faceted polyline of a
// curved one (chords within `tolerance`, in the curve's parameter direction). With a non-zero
// direction every point is projected along it onto the plane through the origin normal to it;
// otherwise z is kept or set to 0.
void tevbFacetEdge(EDGE* edge, std::vector<ZkGePoint3d>& points, double tolerance, bool keepZ,
                   ZkGeVector3d direction);

// Samples the edge as tevbFacetEdge does (projecting onto the plane through planePoint) and
// appends what the samples look like: a line segment, a three-point arc or a full circle; with
// chains every curved piece becomes a short chain of line segments. Curves are made with new
// and belong to the caller.
void tevbEdgeToOutlineCurves(EDGE* edge, std::vector<ZkGeCurve3d*>& lines,
                             std::vector<ZkGeCurve3d*>& arcs, std::vector<ZkGeCurve3d*>& circles,
                             double tolerance, bool keepZ, ZkGePoint3d planePoint,
                             ZkGeVector3d direction, bool chains);

// Appends evenly spread indices out of n samples for about k pieces: 0 first, n - 1 last, a
// stride of n / k + 0.5. Fewer than two samples give no index.
void tevbThinIndices(int n, int k, std::vector<int>& indices);

// Every face of every shell of every lump, in order. Answers 0; a null body adds nothing.
Zkad::ErrorStatus tevbCollectBodyFaces(BODY* body, std::vector<FACE*>& faces, bool append);

// The edges whose two end points do not both coincide with the ends of an edge kept before
// them; without keepZ only x and y are compared; with carry, the ends are compared where it
// carries them (the frame the edges are drawn in). Answers 0.
Zkad::ErrorStatus tevbRemoveCoincidentEdges(const std::vector<EDGE*>& in, std::vector<EDGE*>& out,
                                            bool keepZ, const ZkGeMatrix3d* carry = nullptr);

// The chord tolerance of a drawing's view operations: a hundredth of its unit's tolerance (in
// millimetres for the small metric units).
double tevbUnitFacetTolerance(ZkDbDatabase* db);

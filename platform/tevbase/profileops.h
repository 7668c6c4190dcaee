#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <vector>

class TevSegmentProfile;

// Area operations on boundary profiles of segment rings: the union of two profiles, the offset
// of a profile and its clean-up. They work on the rings as point loops (arcs replaced by chords
// within the sampling tolerance), so their results hold straight segments only. A profile's
// first ring is taken as its outer boundary, further rings as holes, whatever the turning
// sense they were given in.

// A region as point loops: outer loops counter-clockwise, holes clockwise.
using TevPointLoops = std::vector<std::vector<ZkGePoint2d>>;

// The profile's rings as loops turned as above (the first ring counter-clockwise, the others
// clockwise); arcs sampled within tolerance.
TevPointLoops tevProfileLoops(const TevSegmentProfile& profile, double tolerance);
// A profile of straight segments through the loops (loops of fewer than three points dropped).
// Outer loops come first, the largest first, then the holes.
void tevProfileFromLoops(const TevPointLoops& loops, TevSegmentProfile& out);

// The union of two regions: edges of each that lie outside the other, and edges the two share
// in the same sense once; edges the two share in opposite senses (a common wall) drop out.
// Points closer than tolerance meet. Inputs of more than kMaxUnionEdges edges together are
// refused (3, out untouched); an empty region is the other one.
constexpr std::size_t kMaxUnionEdges = 4096;
Zkad::ErrorStatus tevUniteLoops(const TevPointLoops& a, const TevPointLoops& b, double tolerance,
                                TevPointLoops& out);
// The region grown outwards by distance (shrunk for a negative one): every edge moved along its
// outer normal, neighbours meeting at the intersection of their moved lines. 3 (out untouched)
// when a loop would turn over or vanish, or for a distance that is not finite.
Zkad::ErrorStatus tevOffsetLoops(const TevPointLoops& in, double distance, TevPointLoops& out);
// Drops repeated points, points on the straight line through their neighbours and loops left
// without area (tolerance).
void tevCleanUpLoops(TevPointLoops& loops, double tolerance);
// Twice the signed area of a loop.
double tevLoopDoubleArea(const std::vector<ZkGePoint2d>& loop);

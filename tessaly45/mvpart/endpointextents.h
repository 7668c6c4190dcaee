#pragma once

#include "tessaly45/mvpart/mvpartbase.h"

#include <vector>

// Extents and end points that schematic parts (symbols, schematic pipe fittings) share: their
// end points are those of the top view when that view scales, and their box holds the end
// points as well as the part's blocks.

// The connector points of the top view when a view definition of the style draws in the top
// view with the annotation scale or its own scale; otherwise the part base's end points. 3
// without a style.
Zkad::ErrorStatus tevbTopViewEndPoints(const TevbImpMvPartBase& part,
                                       std::vector<ZkGePoint3d>& points);

// The box in part coordinates of the world end points (taken back through the part's
// placement), never flat, united with the base box when one is given; any size of 0 (within
// flat) becomes 1. Without end points and base box: the unit box at the origin.
ZkGeBoundBlock3d tevbEndPointExtents(const TevbImpMvPartBase& part,
                                     const std::vector<ZkGePoint3d>& ends,
                                     const ZkGeBoundBlock3d* base, double flat = 1e-8);

// The part's extents (its own getExtents) placed in the world; their failure is answered.
Zkad::ErrorStatus tevbPlacedPartExtents(const TevbImpMvPartBase& part, ZkGeBoundBlock3d& block);

#pragma once

#include "tevmodeler/body.h"
#include "zk/ge/vector.h"

#include <memory>
#include <vector>

class TevDrawContext;

// A facet body's visible edges seen along a view, laid flat on the plane through p with normal
// +Z. Each function works on its own copy of the body.

// Seen along the draw context's view direction and flattened along +Z; each visible polyline is
// drawn as its lines.
void tevbDrawBodyProjected(TevDrawContext* ctx, Facetmodeler::Body body, const ZkGePoint3d& p);

// Seen along the view direction given and flattened along that direction; each visible polyline
// of two points or more is appended as a new point array.
void tevbBodyProjectedPolylines(std::vector<std::unique_ptr<std::vector<ZkGePoint3d>>>& out,
                                Facetmodeler::Body body, const ZkGeVector3d& view,
                                const ZkGePoint3d& p);

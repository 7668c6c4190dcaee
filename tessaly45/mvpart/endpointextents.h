#pragma once

#include "tessaly45/mvpart/mvpartbase.h"

#include <vector>

// Extents and end points that schematic and electrical parts (symbols, schematic pipe fittings,
// devices, panels) share: their end points are those of the top view when that view scales, and
// their box holds the end points as well as the part's blocks.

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

// A new line from the part's location to the location plus the X axis of its placement, so as
// long as the placement's X scale (the part's own 3D scale, which sizes its connectors and view
// blocks within the placement, does not lengthen it): the polyline their grips and stretches
// follow (the caller deletes it).
ZkDbEntity* tevbPartAxisLine(const TevbImpMvPartBase& part);

// The implementation of a part whose box holds its end points (schematic symbols, devices,
// panels): the top view's end points, the axis line for grips, and the box in part coordinates
// that endPointBox computes, kept by updateExtents while what it was computed from stands
// (tevbase/cachecell.h) and the part has not marked it stale. Not a runtime class of its own: its
// parts register directly under the part base.
class TevbImpEndPointPart : public TevbImpMvPartBase {
public:
    // Served from the kept box while it stands; otherwise computed (endPointBox).
    Zkad::ErrorStatus getExtents(ZkGeBoundBlock3d& block) const override;
    // The extents placed (tevbPlacedPartExtents).
    Zkad::ErrorStatus getWorldExtents(ZkGeBoundBlock3d& block) const override;
    // The box computed again and kept, the part base's update within it, when either does not
    // stand.
    Zkad::ErrorStatus updateExtents() override;
    // tevbTopViewEndPoints.
    Zkad::ErrorStatus getEndPoints(std::vector<ZkGePoint3d>& points) const override;
    // tevbPartAxisLine (the caller deletes it).
    ZkDbEntity* getConnectorPolyline() const override;

protected:
    // The part's box in its own coordinates.
    virtual Zkad::ErrorStatus endPointBox(ZkGeBoundBlock3d& block) const = 0;
    void markEndPointBoxStale() { boxStale_ = true; }

private:
    // Whether the kept box may be served: not stale, what it was computed from (the style, its
    // view blocks, the part's own drawing's annotation scale) unchanged since, and the part
    // turned as it was then (a block drawn unturned, an isometric symbol's, lies turned back in
    // the part's coordinates).
    bool isBoxCurrent() const;

    ZkGeBoundBlock3d box_;
    bool boxStale_ = true;
    // The placement the box was computed at (its axes count).
    ZkGeMatrix3d boxPlacement_;
    // What the box was computed from.
    TevKeptSources boxSources_;
};

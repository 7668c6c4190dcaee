#pragma once

#include "tevbase/impobj.h"

class ZkGeBoundBlock3d;
class ZkGeMatrix3d;

// The frame of a cross-section carried along a direction: the matrix whose z axis is the unit
// direction and whose x and y axes follow the perpendicular-vector rule (as a plane with that
// normal), placed at origin. Local (x, y) of a profile maps into the plane across the direction.
ZkGeMatrix3d tevFrameAlong(const ZkGeVector3d& direction, const ZkGePoint3d& origin);

// The implementation half of a mass element: a body made from a few parameters. Only the part
// its derived classes use so far lives here; the base part files nothing of its own.
class TevImpMassElem : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevImpMassElem);

public:
    TevImpMassElem() = default;
    ~TevImpMassElem() override;

    // Brings what is derived from the parameters up to date after a change: the body to show
    // changes, so the owner is told that the graphics changed. Counted, so that a caller can
    // see whether a change refreshed the element.
    virtual void update();
    unsigned updateCount() const { return updates_; }

    // The body's extents in world coordinates; 1 (not implemented) here.
    virtual Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const;
    // Takes a size (split by tevSplitSize) with keep flags; 1 (not implemented) here.
    virtual Zkad::ErrorStatus setSize(const ZkGeVector3d& size, unsigned keepMask);

private:
    unsigned updates_ = 0;
};

#pragma once

#include "tevbase/impobj.h"

class ZkGeBoundBlock3d;

// How a size given as one vector splits into its three dimensions: x is the first (width), y
// the second (height), z the third (length). Dimensions at or below the size tolerance are too
// small to be a size.
constexpr double kTevSizeTolerance = 1e-8;
// Keep flags of a size change: the dimension keeps its current value whatever the size says.
enum TevSizeKeepFlags : unsigned {
    kTevKeepWidth = 1u << 0,
    kTevKeepHeight = 1u << 1,
    kTevKeepLength = 1u << 2,
};
void tevSplitSize(const ZkGeVector3d& size, double* first, double* second, double* third);

// The implementation half of a layout tool: an object laid out along geometry, answering its
// extents and taking a size. Only the part its derived classes use so far lives here; the base
// part files nothing of its own.
class TevImpLayoutTool : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevImpLayoutTool);

public:
    TevImpLayoutTool() = default;
    ~TevImpLayoutTool() override;

    // The object's extents in world coordinates; 1 (not implemented) here.
    virtual Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const;
    // Takes a size (split by tevSplitSize) with keep flags; 1 (not implemented) here.
    virtual Zkad::ErrorStatus setSize(const ZkGeVector3d& size, unsigned keepMask);
};

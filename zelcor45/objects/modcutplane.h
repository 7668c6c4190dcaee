#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/modifier.h"

#include <cstdint>

// A straight run (an extrusion, a straight path or another cut plane: the cut modifier) with
// oblique ends: its start, its end or both cut by planes through the run's end points with the
// stored normals. Cut modes: 0 the start, 1 the end, 2 both, -1 none; any other builds no body.
// While it belongs to a cut plane the cut modifier is hidden, so only the cut result is seen.
class TevbImpColModCutPlane : public TevImpShell<TevbImpColModCutPlane, TevbImpColModifier> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColModCutPlane);

public:
    TevbImpColModCutPlane() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The cut modifier, then what the object base adds.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    // The cut modifier's own body when no flagged end needs a cut; else the profile swept along
    // the axis with the flagged oblique ends cut.
    std::unique_ptr<ZelcorAcisBody> buildBody() const override;
    std::unique_ptr<ZkGeCurve3d> axisCurve() const override;
    // The corners of the body's box along the axis: 15 without body or axis.
    Zkad::ErrorStatus getExtentsPoints(std::vector<ZkGePoint3d>& points) const override;
    // The same as axisLine.
    std::unique_ptr<ZkGeLineSeg3d> axisSegment() const;
    TEV_DECLARE_DWG_WALK(TevbImpColModCutPlane);

#define TEV_OPS_FILE "zelcor45/objects/modcutplane.ops"
#include "tevbase/opsimp.inc"

private:
    bool runSectionOf(TevbRunSection& out) const;

    ZkGeVector3d startNormal_{0.0, 0.0, 0.0};
    ZkGeVector3d endNormal_{0.0, 0.0, 0.0};
    ZkDbObjectId cutModifierId_;
    int32_t cutMode_ = 0;
};

class TevbDbColModCutPlane
    : public TevDbShell<TevbDbColModCutPlane, TevbDbColModifier, TevbImpColModCutPlane, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColModCutPlane);

public:
    using TevDbShell::TevDbShell;
    // Erasing shows the cut modifier again, un-erasing hides it.
    Zkad::ErrorStatus subErase(bool erasing) override;

#define TEV_OPS_FILE "zelcor45/objects/modcutplane.ops"
#include "tevbase/opsdb.inc"
};

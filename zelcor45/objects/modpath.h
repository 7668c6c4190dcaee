#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/modifier.h"

#include <cstdint>
#include <vector>

// A profile swept along one 2D line or circular arc of a work plane, or skinned from a start
// profile to an end profile along it. An arc swept with one profile is revolved (segment count
// 1 or less) or replaced by that many straight, mitred pieces around its outside.
class TevbImpColModPath : public TevImpShell<TevbImpColModPath, TevbImpColModifier> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColModPath);

public:
    TevbImpColModPath() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The path, the start profile, the end profile, then what the object base adds.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    std::unique_ptr<ZelcorAcisBody> buildBody() const override;
    // The straight run the path sweeps with one profile, the start profile's, or the end
    // profile's when asked and there is one: false for a path that is no line segment or a
    // profile without a shape.
    bool runSection(TevbRunSection& out, bool endProfile) const;
    // The path in world coordinates: a line segment, an arc, or a whole circle.
    std::unique_ptr<ZkGeCurve3d> axisCurve() const override;
    // The body's box along the path's start direction: 15 for every failure.
    Zkad::ErrorStatus getExtentsPoints(std::vector<ZkGePoint3d>& points) const override;
    TEV_DECLARE_DWG_WALK(TevbImpColModPath);

#define TEV_OPS_FILE "zelcor45/objects/modpath.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId pathId_;
    ZkDbObjectId startProfileId_;
    ZkDbObjectId endProfileId_;
    int16_t segmentCount_ = 1;
};

class TevbDbColModPath
    : public TevDbShell<TevbDbColModPath, TevbDbColModifier, TevbImpColModPath, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColModPath);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "zelcor45/objects/modpath.ops"
#include "tevbase/opsdb.inc"
};

// A solid skinned from a start profile to an end profile on two work planes. It runs
// perpendicular to the end profile's plane, from the start profile's centre to where that
// centre meets the end plane; the end shape is shifted within its plane to where the end
// profile is drawn.
class TevbImpColModTransition : public TevImpShell<TevbImpColModTransition, TevbImpColModifier> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColModTransition);

public:
    TevbImpColModTransition() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    std::unique_ptr<ZelcorAcisBody> buildBody() const override;
    std::unique_ptr<ZkGeCurve3d> axisCurve() const override;
    Zkad::ErrorStatus getExtentsPoints(std::vector<ZkGePoint3d>& points) const override;
    TEV_DECLARE_DWG_WALK(TevbImpColModTransition);

#define TEV_OPS_FILE "zelcor45/objects/modtransition.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId startProfileId_;
    ZkDbObjectId endProfileId_;
};

class TevbDbColModTransition
    : public TevDbShell<TevbDbColModTransition, TevbDbColModifier, TevbImpColModTransition, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColModTransition);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "zelcor45/objects/modtransition.ops"
#include "tevbase/opsdb.inc"
};

// The corners of the body's box taken in the frame whose z runs along `direction`, mapped back
// to world coordinates and appended: the box's status, 15 without a body. The body is left
// turned into that frame.
Zkad::ErrorStatus tevbAppendAlignedBoxCorners(ZelcorAcisBody* body, const ZkGeVector3d& direction,
                                              std::vector<ZkGePoint3d>& points);

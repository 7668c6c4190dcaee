#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/modifier.h"

#include <cstdint>
#include <vector>

// The combining modifiers: one solid out of the solids of other modifiers, their children. The
// add modifier unites them, the subtract modifier takes them away from a base modifier's solid,
// the group puts them side by side in one body. A modifier that belongs to a combining modifier
// is hidden, so only the combined result is seen; taking it out, or erasing the combining
// modifier, shows it again. A modifier never becomes its own descendant: such a child is
// refused with 3, so building a body always ends.

// Whether `target` is `from` or lies below it: among the children of the combining modifiers,
// a subtract modifier's base and a cut plane's cut modifier, from `from` downwards.
bool tevbModifierContains(const ZkDbObjectId& from, const ZkDbObjectId& target);

class TevbImpColModAdd : public TevImpShell<TevbImpColModAdd, TevbImpColModifier> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColModAdd);

public:
    TevbImpColModAdd() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The children in list order, then what the object base adds.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    // The union of the children's bodies; null when no child gives one.
    std::unique_ptr<ZelcorAcisBody> buildBody() const override;
    const std::vector<ZkDbObjectId>& children() const { return children_; }
    TEV_DECLARE_DWG_WALK(TevbImpColModAdd);

#define TEV_OPS_FILE "zelcor45/objects/modadd.ops"
#include "tevbase/opsimp.inc"

private:
    std::vector<ZkDbObjectId> children_;
};

class TevbDbColModAdd
    : public TevDbShell<TevbDbColModAdd, TevbDbColModifier, TevbImpColModAdd, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColModAdd);

public:
    using TevDbShell::TevDbShell;
    // Erasing shows every child, un-erasing hides them again.
    Zkad::ErrorStatus subErase(bool erasing) override;

#define TEV_OPS_FILE "zelcor45/objects/modadd.ops"
#include "tevbase/opsdb.inc"
};

class TevbImpColModSubtract : public TevImpShell<TevbImpColModSubtract, TevbImpColModifier> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColModSubtract);

public:
    TevbImpColModSubtract() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The base modifier, the children, then what the object base adds.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    // The base modifier's body less each child's; null without a base body.
    std::unique_ptr<ZelcorAcisBody> buildBody() const override;
    const std::vector<ZkDbObjectId>& children() const { return children_; }
    TEV_DECLARE_DWG_WALK(TevbImpColModSubtract);

#define TEV_OPS_FILE "zelcor45/objects/modsubtract.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId baseModifierId_;
    std::vector<ZkDbObjectId> children_;
};

class TevbDbColModSubtract
    : public TevDbShell<TevbDbColModSubtract, TevbDbColModifier, TevbImpColModSubtract, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColModSubtract);

public:
    using TevDbShell::TevDbShell;
    // Erasing shows the base modifier and every child, un-erasing hides them again.
    Zkad::ErrorStatus subErase(bool erasing) override;

#define TEV_OPS_FILE "zelcor45/objects/modsubtract.ops"
#include "tevbase/opsdb.inc"
};

// The group also serves as a temporary object outside any drawing that turns a set of modifiers
// into one body (tevbGroupBody): such a group leaves its children's visibility alone.
class TevbImpColModGroup : public TevImpShell<TevbImpColModGroup, TevbImpColModifier> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColModGroup);

public:
    TevbImpColModGroup() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    // The children's bodies as separate lumps of one body; null when no child gives one.
    std::unique_ptr<ZelcorAcisBody> buildBody() const override;
    const std::vector<ZkDbObjectId>& children() const { return children_; }
    TEV_DECLARE_DWG_WALK(TevbImpColModGroup);

#define TEV_OPS_FILE "zelcor45/objects/modgroup.ops"
#include "tevbase/opsimp.inc"

private:
    std::vector<ZkDbObjectId> children_;
};

class TevbDbColModGroup
    : public TevDbShell<TevbDbColModGroup, TevbDbColModifier, TevbImpColModGroup, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColModGroup);

public:
    using TevDbShell::TevDbShell;
    Zkad::ErrorStatus subErase(bool erasing) override;

#define TEV_OPS_FILE "zelcor45/objects/modgroup.ops"
#include "tevbase/opsdb.inc"
};

class ZkDb3dSolid;
// One host solid from the bodies of the listed modifiers, built by a temporary group outside
// the drawing (which changes no visibility; invisible modifiers are passed over). Null when no
// listed id is a visible modifier or no body results. The solid is the caller's; the group and
// the body wrapper are freed here, the kernel body passing to the solid.
ZkDb3dSolid* tevbGroupBody(const std::vector<ZkDbObjectId>& modifierIds);

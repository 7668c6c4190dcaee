#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/limits.h"

// A driving dimension of one curve: the radius of a circular arc (and, below, its diameter and
// the major and minor radius of an elliptical arc). It is one radius node of the kit on the
// curve's node, recorded under the dimension's own id like every limit's node.
class TevbImpColDimRadius : public TevImpShell<TevbImpColDimRadius, TevbImpColDimension> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColDimRadius);

public:
    TevbImpColDimRadius() : TevImpShell(3) {}

    // The curve and the levels below; the copy starts without a radius node of its own, as a
    // copied geometry starts without its node: sharing the original's would leave one of the
    // two with a node the other erases. 3 for another class.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    // The kit's radius node on the curve's node; nothing when the curve has none.
    void addToSolver(DCM_dimension_system* system) override;
    // The kit's status of the radius node; 0 without a node, plane or system.
    int solverStatus() const override;
    TEV_DECLARE_DWG_WALK(TevbImpColDimRadius);

#define TEV_OPS_FILE "zelcor45/objects/dimradius.ops"
#include "tevbase/opsimp.inc"

protected:
    explicit TevbImpColDimRadius(int32_t type) : TevImpShell(type) {}

private:
    ZkDbObjectId geometryId_;
};

class TevbDbColDimRadius
    : public TevDbShell<TevbDbColDimRadius, TevbDbColDimension, TevbImpColDimRadius, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColDimRadius);

public:
    using TevDbShell::TevDbShell;
    // On erase: the radius node out of the solver (the graph held still), then the limit's
    // part (out of the work plane's children).
    Zkad::ErrorStatus subErase(bool erasing) override;

#define TEV_OPS_FILE "zelcor45/objects/dimradius.ops"
#include "tevbase/opsdb.inc"
};

// The diameter of a circular arc: the kit sees a radius, and half the value.
class TevbImpColDimDiameter : public TevImpShell<TevbImpColDimDiameter, TevbImpColDimRadius> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColDimDiameter);

public:
    TevbImpColDimDiameter() : TevImpShell(3) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // Half the stored value for the solver, the stored value otherwise.
    double value(bool forSolver) const override;
};

class TevbDbColDimDiameter
    : public TevDbShell<TevbDbColDimDiameter, TevbDbColDimRadius, TevbImpColDimDiameter, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColDimDiameter);

public:
    using TevDbShell::TevDbShell;
};

// The major radius of an elliptical arc.
class TevbImpColDimMajorRadius : public TevImpShell<TevbImpColDimMajorRadius, TevbImpColDimRadius> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColDimMajorRadius);

public:
    TevbImpColDimMajorRadius() : TevImpShell(10) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
};

class TevbDbColDimMajorRadius
    : public TevDbShell<TevbDbColDimMajorRadius, TevbDbColDimRadius, TevbImpColDimMajorRadius, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColDimMajorRadius);

public:
    using TevDbShell::TevDbShell;
};

// The minor radius of an elliptical arc.
class TevbImpColDimMinorRadius : public TevImpShell<TevbImpColDimMinorRadius, TevbImpColDimRadius> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColDimMinorRadius);

public:
    TevbImpColDimMinorRadius() : TevImpShell(11) {}
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
};

class TevbDbColDimMinorRadius
    : public TevDbShell<TevbDbColDimMinorRadius, TevbDbColDimRadius, TevbImpColDimMinorRadius, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColDimMinorRadius);

public:
    using TevDbShell::TevDbShell;
};

#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/colobject.h"

// Model limits: parametric objects that belong to no work plane and never enter the 2D
// solver. A model dimension carries a value and the parameter that drives it; a length
// dimension writes its value into one extrusion's length, so that a parameter can drive how far
// a profile is extruded.

// The empty base of the model limits: a filing level with its version and nothing else.
class TevbImpColModelLimit : public TevImpShell<TevbImpColModelLimit, TevbImpColObject> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColModelLimit);

public:
    TevbImpColModelLimit() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
};

class TevbDbColModelLimit
    : public TevDbShell<TevbDbColModelLimit, TevbDbColObject, TevbImpColModelLimit, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColModelLimit);

public:
    using TevDbShell::TevDbShell;
};

class TevbImpColModelDimension
    : public TevImpShell<TevbImpColModelDimension, TevbImpColModelLimit> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColModelDimension);

public:
    TevbImpColModelDimension() = default;
    // 3 for another class (after the base levels copied their part).
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The parameter, then what the object base adds.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    TEV_DECLARE_DWG_WALK(TevbImpColModelDimension);

#define TEV_OPS_FILE "zelcor45/objects/modeldimension.ops"
#include "tevbase/opsimp.inc"

private:
    double value_ = -1.0;
    ZkDbObjectId parameterId_;
};

class TevbDbColModelDimension : public TevDbShell<TevbDbColModelDimension, TevbDbColModelLimit,
                                                  TevbImpColModelDimension, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColModelDimension);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "zelcor45/objects/modeldimension.ops"
#include "tevbase/opsdb.inc"
};

// The length of one extrusion as a dimension: each non-zero value is also written into the
// extrusion's length.
class TevbImpColDimLength : public TevImpShell<TevbImpColDimLength, TevbImpColModelDimension> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColDimLength);

public:
    TevbImpColDimLength() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The extrusion, then what the model dimension adds.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    // Stores the value as a model dimension does, then sets the extrusion's length to it: 3 for
    // 0.0 (nothing changes), the open status when the id is no extrusion (46 for another
    // class), else 0. The extrusion is set even when the dimension already held the value.
    Zkad::ErrorStatus setValue(double value) override;
    TEV_DECLARE_DWG_WALK(TevbImpColDimLength);

#define TEV_OPS_FILE "zelcor45/objects/dimlength.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId extrusionId_;
};

class TevbDbColDimLength
    : public TevDbShell<TevbDbColDimLength, TevbDbColModelDimension, TevbImpColDimLength, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColDimLength);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "zelcor45/objects/dimlength.ops"
#include "tevbase/opsdb.inc"
};

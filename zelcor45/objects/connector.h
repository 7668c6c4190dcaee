#pragma once

#include "tevbase/impshell.h"
#include "zelcor45/objects/colobject.h"
#include "zk/ge/line3d.h"

#include <cstdint>
#include <memory>
#include <vector>

// A connection point of parametric content: the start (0) or the end (2) of a solid modifier's
// run. The point, the run's axis there, the profile there and its shape kind are worked out
// from the modifier on every request, so the connector follows the modifier's geometry.
class TevbImpColConnector : public TevImpShell<TevbImpColConnector, TevbImpColObject> {
    TEV_RX_DECLARE_MEMBERS(TevbImpColConnector);

public:
    TevbImpColConnector() = default;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // The modifier, then what the object base adds; the references are not listed.
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    // The placement's point is the connection point: the start or end of the modifier's axis
    // curve; the origin without a curve or for any other end.
    ZkGePoint3d location() const override;
    TEV_DECLARE_DWG_WALK(TevbImpColConnector);

#define TEV_OPS_FILE "zelcor45/objects/connector.ops"
#include "tevbase/opsimp.inc"

private:
    ZkDbObjectId modifierId_;
    int32_t connectionEnd_ = -1;
    int32_t value1_ = -2;
    int32_t value2_ = 0;
    int32_t value3_ = 0;
    int32_t value4_ = 0;
    ZkGeVector3d direction_{0.0, 0.0, 0.0};
    std::vector<ZkDbObjectId> references_;
};

class TevbDbColConnector
    : public TevDbShell<TevbDbColConnector, TevbDbColObject, TevbImpColConnector, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbColConnector);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "zelcor45/objects/connector.ops"
#include "tevbase/opsdb.inc"
};

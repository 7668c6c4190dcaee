#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/base/filedlevel.h"
#include "tessaly45/definitions/collectiondef.h"

#include <cstdint>

// An electrical supply: a phase count and three voltages, kept in "TEVB_VOLTAGEDEFINITIONS".
class TevbImpVoltageDefinition : public TevbImpCollectionDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpVoltageDefinition);

public:
    // DWG: version word, UInt16 phase count, three doubles. DXF: 100
    // "TevbImpVoltageDefinition", 170, 61 phase count, 140 141 142 voltages.
    TEVB_DECLARE_FILED_LEVEL(33);
    TEVB_DECLARE_DXF_GROUPS();
    // The collection definition's audit; then a voltage that is not finite is reported and,
    // when fixing, set to 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // A voltage definition lists nothing, not even its base's lines.
    void list(TevListWriter& out) const override;
    // 3 for an id that does not open as a dictionary record.
    Zkad::ErrorStatus addMember(const ZkDbObjectId& id) override;

#define TEV_OPS_FILE "tessaly45/definitions/voltagedef.ops"
#include "tevbase/opsimp.inc"

private:
    uint16_t phaseCount_ = 0;
    double voltage1_ = 0.0;
    double voltage2_ = 0.0;
    double voltage3_ = 0.0;
};

// Its automation class id is the module's string 61.
class TevbDbVoltageDefinition
    : public TevbWithClassId<
          TevDbShell<TevbDbVoltageDefinition, TevbDbCollectionDef, TevbImpVoltageDefinition, 33>,
          61> {
    TEV_RX_DECLARE_MEMBERS(TevbDbVoltageDefinition);

public:
    using TevbWithClassId::TevbWithClassId;

#define TEV_OPS_FILE "tessaly45/definitions/voltagedef.ops"
#include "tevbase/opsdb.inc"
};

TEVB_DECLARE_DICT(TevbDictVoltageDefinition);

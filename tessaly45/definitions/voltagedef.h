#pragma once

#include "tessaly45/definitions/collectiondef.h"

#include <cstdint>

// An electrical supply: a phase count and three voltages, kept in "TEVB_VOLTAGEDEFINITIONS".
class TevbImpVoltageDefinition : public TevbImpCollectionDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpVoltageDefinition);

public:
    static ZkRxObject* create();

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    // DWG: version word, UInt16 phase count, three doubles. DXF: 100
    // "TevbImpVoltageDefinition", 170, 61 phase count, 140 141 142 voltages.
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // A voltage definition lists nothing, not even its base's lines.
    void list(TevListWriter& out) const override;
    // 3 for an id that does not open as a dictionary record.
    Zkad::ErrorStatus addMember(const ZkDbObjectId& id) override;

    uint16_t getPhaseCount() const { return phaseCount_; }
    // Marks modified only on a change.
    Zkad::ErrorStatus setPhaseCount(uint16_t count) { return setField(phaseCount_, count); }
    double getVoltage() const { return voltage1_; }
    double getSecondVoltage() const { return voltage2_; }
    double getThirdVoltage() const { return voltage3_; }
    // Always mark modified.
    Zkad::ErrorStatus setVoltage(double value) { return setAlways(voltage1_, value); }
    Zkad::ErrorStatus setSecondVoltage(double value) { return setAlways(voltage2_, value); }
    Zkad::ErrorStatus setThirdVoltage(double value) { return setAlways(voltage3_, value); }

private:
    Zkad::ErrorStatus setAlways(double& field, double value);

    uint16_t phaseCount_ = 0;
    double voltage1_ = 0.0;
    double voltage2_ = 0.0;
    double voltage3_ = 0.0;
};

class TevbDbVoltageDefinition : public TevbDbCollectionDef {
    TEV_RX_DECLARE_MEMBERS(TevbDbVoltageDefinition);

public:
    static ZkRxObject* create();
    TevbDbVoltageDefinition();
    static Zkad::ErrorStatus openAndCast(TevbDbVoltageDefinition*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbVoltageDefinition*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased = false);
    TEVB_DECLARE_DB_LEVEL();

    uint16_t getPhaseCount() const;
    Zkad::ErrorStatus setPhaseCount(uint16_t count);
    double getVoltage() const;
    Zkad::ErrorStatus setVoltage(double value);
    double getSecondVoltage() const;
    Zkad::ErrorStatus setSecondVoltage(double value);
    double getThirdVoltage() const;
    Zkad::ErrorStatus setThirdVoltage(double value);
};

TEVB_DECLARE_DICT(TevbDictVoltageDefinition);

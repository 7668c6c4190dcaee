#pragma once

#include "runnel45/tables/tablerecord.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/collection.h"
#include "tevbase/layouttool.h"

#include <array>
#include <cstdint>
#include <string>

// One row of a fixture-unit table: a fixture name (compared ignoring case), a 16-bit type code
// and three load values.
class TevbFixtUnitRecord : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbFixtUnitRecord);

public:
    const std::string& getName() const { return name_; }
    int getType() const { return type_; }
    double getValue1() const { return values_[0]; }
    double getValue2() const { return values_[1]; }
    double getValue3() const { return values_[2]; }
    // A name equal to the stored one ignoring case is not stored (a change of case alone).
    Zkad::ErrorStatus setName(const std::string& name);
    // 151 for a type outside 0 to 65535, which a 16-bit field cannot keep.
    Zkad::ErrorStatus setType(int type);
    Zkad::ErrorStatus setValue1(double v) { return setField(values_[0], v); }
    Zkad::ErrorStatus setValue2(double v) { return setField(values_[1], v); }
    Zkad::ErrorStatus setValue3(double v) { return setField(values_[2], v); }
    // The three values at once, each as its setter or getter takes it.
    void setValues(double v1, double v2, double v3);
    void getValues(double& v1, double& v2, double& v3) const;

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 40; }
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    std::string name_;
    int32_t type_ = 0;
    double values_[3] = {0.0, 0.0, 0.0};
};

// A fixture-unit table: the rows of "TEVB_FIXTURE_UNIT_RECORDS", in insertion order, kept in
// "TEVB_FIXTUREUNITTABLEDEFS". Pure data: nothing computes with it, and unit conversion changes
// none of it.
class TevbImpFixtureUnitTableDef : public TevbRunnelTableShell<TevbImpFixtureUnitTableDef> {
    TEV_RX_DECLARE_MEMBERS(TevbImpFixtureUnitTableDef);

public:
    TevbImpFixtureUnitTableDef();

    TEV_DECLARE_DWG_WALK(TevbImpFixtureUnitTableDef);

    const TevNamedCollection& records() const { return records_; }

#define TEV_OPS_FILE "runnel45/tables/fixtureunittable.ops"
#include "tevbase/opsimp.inc"

private:
    friend class TevbRunnelTableShell<TevbImpFixtureUnitTableDef>;
    template <class S> static auto listsOf(S& self) {
        return std::array{&self.records_};
    }
    const TevbFixtUnitRecord* rowAt(int32_t index) const;
    TevbFixtUnitRecord* rowAt(int32_t index);
    // The index of the first row of the type whose name is name ignoring case; -1 for none.
    int32_t indexOf(const std::string& name, int type) const;

    TevNamedCollection records_;
};

class TevbDbFixtureUnitTableDef
    : public TevDbShell<TevbDbFixtureUnitTableDef, TevbDbDictRecord, TevbImpFixtureUnitTableDef, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbFixtureUnitTableDef);

public:
    using TevDbShell::TevDbShell;

    // The class identifier of the table's class-id string.
    Zkad::ErrorStatus getClassIdentifier(TevClassId& id) const;

#define TEV_OPS_FILE "runnel45/tables/fixtureunittable.ops"
#include "tevbase/opsdb.inc"
};

TEVB_DECLARE_DICT(TevbDictFixtureUnitTableDef);

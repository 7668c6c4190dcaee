#pragma once

#include "runnel45/tables/tablerecord.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/collection.h"
#include "tevbase/layouttool.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// A row of a supply pipe table: a 16-bit code, a name and a list of equivalent lengths. Each
// change marks the row modified; every operation answers 0 unless said otherwise.
class TevbEquivPipeLengthRecord : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbEquivPipeLengthRecord);

public:
    int getCode() const { return code_; }
    // 151 for a code outside 0 to 65535, which a 16-bit field cannot keep.
    Zkad::ErrorStatus setCode(int code);
    const std::string& getName() const { return name_; }
    // Stored when it differs, case counting.
    Zkad::ErrorStatus setName(const std::string& name);
    int32_t getLengthCount() const { return static_cast<int32_t>(lengths_.size()); }
    // 151 outside 0 to count - 1.
    Zkad::ErrorStatus getLengthAt(int32_t index, double& value) const;
    // Inserted before position index; index equal to the count appends; 151 below 0 or above.
    Zkad::ErrorStatus insertLengthAt(int32_t index, double value);
    Zkad::ErrorStatus appendLength(double value);
    // 151 outside 0 to count - 1.
    Zkad::ErrorStatus removeLengthAt(int32_t index);
    // The caller's list is emptied and receives a copy.
    Zkad::ErrorStatus getLengths(std::vector<double>& out) const;
    Zkad::ErrorStatus setLengths(const std::vector<double>& values);
    Zkad::ErrorStatus clearLengths();

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 40; }
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;
    // With the request's scale every length is multiplied by it; code and name stay.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    int32_t code_ = 0;
    std::string name_;
    std::vector<double> lengths_;
};

// A supply pipe table: rows of equivalent lengths in "TEVB_SUPPLY_PIPE_TABLE_RECORDS", kept in
// "TEVB_SUPPLYPIPETABLEDEFS".
class TevbImpSupplyPipeTableDef : public TevbRunnelTableShell<TevbImpSupplyPipeTableDef> {
    TEV_RX_DECLARE_MEMBERS(TevbImpSupplyPipeTableDef);

public:
    TevbImpSupplyPipeTableDef();

    TEV_DECLARE_DWG_WALK(TevbImpSupplyPipeTableDef);
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override { return convertRows(data); }

#define TEV_OPS_FILE "runnel45/tables/supplytable.ops"
#include "tevbase/opsimp.inc"

private:
    friend class TevbRunnelTableShell<TevbImpSupplyPipeTableDef>;
    template <class S> static auto listsOf(S& self) {
        return std::array{&self.records_};
    }
    bool holds(const TevbEquivPipeLengthRecord* row) const;

    TevNamedCollection records_;
};

class TevbDbSupplyPipeTableDef
    : public TevDbShell<TevbDbSupplyPipeTableDef, TevbDbDictRecord, TevbImpSupplyPipeTableDef, 33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSupplyPipeTableDef);

public:
    using TevDbShell::TevDbShell;

    // The class identifier of the table's class-id string.
    Zkad::ErrorStatus getClassIdentifier(TevClassId& id) const;

#define TEV_OPS_FILE "runnel45/tables/supplytable.ops"
#include "tevbase/opsdb.inc"
};

TEVB_DECLARE_DICT(TevbDictSupplyPipeTableDef);

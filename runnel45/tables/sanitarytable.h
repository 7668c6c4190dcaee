#pragma once

#include "runnel45/tables/tablerecord.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/collection.h"
#include "tevbase/layouttool.h"

#include <array>
#include <cstdint>

// A row of a sanitary sizing list: a pipe size and Count values. The three lists' rows share
// this one template; each row class names itself (its DXF marker and filed class name).
template <int Count> class TevbPipeSizeRecord : public TevImpObj {
public:
    static constexpr int kValueCount = Count;

    double getPipeSize() const { return size_; }
    // Value i, counted from 0.
    double getValue(int i) const { return values_[i]; }
    // Each setter marks the row modified only when the value differs.
    Zkad::ErrorStatus setPipeSize(double size) { return setField(size_, size); }
    Zkad::ErrorStatus setValue(int i, double value) { return setField(values_[i], value); }

    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 40; }
    // Every double; 3 for a row of another class.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    // Groups 40 size, 41 on the values.
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;
    // With the request's scale, the pipe size is multiplied by it; the values stay.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    double size_ = 0.0;
    double values_[Count] = {};
};

class TevbStackPipeRecord : public TevbPipeSizeRecord<2> {
    TEV_RX_DECLARE_MEMBERS(TevbStackPipeRecord);

public:
};

class TevbBranchPipeRecord : public TevbPipeSizeRecord<1> {
    TEV_RX_DECLARE_MEMBERS(TevbBranchPipeRecord);

public:
};

class TevbOffsetPipeRecord : public TevbPipeSizeRecord<3> {
    TEV_RX_DECLARE_MEMBERS(TevbOffsetPipeRecord);

public:
};

// A sanitary pipe table: the stack, branch and offset lists, kept in
// "TEVB_SANITARYPIPETABLEDEFS". Pure data: nothing computes with it.
// The lists in filing order: stack, branch, offset.
class TevbImpSanitaryPipeTableDef : public TevbRunnelTableShell<TevbImpSanitaryPipeTableDef> {
    TEV_RX_DECLARE_MEMBERS(TevbImpSanitaryPipeTableDef);

public:
    TevbImpSanitaryPipeTableDef();

    TEV_DECLARE_DWG_WALK(TevbImpSanitaryPipeTableDef);
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override { return convertRows(data); }

#define TEV_OPS_FILE "runnel45/tables/sanitarytable.ops"
#include "tevbase/opsimp.inc"

private:
    friend class TevbRunnelTableShell<TevbImpSanitaryPipeTableDef>;
    template <class S> static auto listsOf(S& self) {
        return std::array{&self.stack_, &self.branch_, &self.offset_};
    }

    TevNamedCollection stack_;
    TevNamedCollection branch_;
    TevNamedCollection offset_;
};

class TevbDbSanitaryPipeTableDef
    : public TevDbShell<TevbDbSanitaryPipeTableDef, TevbDbDictRecord, TevbImpSanitaryPipeTableDef,
                        33> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSanitaryPipeTableDef);

public:
    using TevDbShell::TevDbShell;

    // The class identifier of the table's class-id string.
    Zkad::ErrorStatus getClassIdentifier(TevClassId& id) const;

#define TEV_OPS_FILE "runnel45/tables/sanitarytable.ops"
#include "tevbase/opsdb.inc"
};

TEVB_DECLARE_DICT(TevbDictSanitaryPipeTableDef);

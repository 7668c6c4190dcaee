/*
 * Keeps a list of rows, each a 16-bit code, a name and a variable number of lengths, and files it
 * to DWG and DXF. Callers build the rows themselves and hand them over by pointer, and getRecordAt
 * gives back the stored row, not a copy. The table therefore guards against holding the same row
 * twice. Changes to the list ask the table for write access, while changes to a row's lengths ask
 * the row. Unit conversion of a row scales its lengths and leaves the code and name.
 */
#include "runnel45/tables/supplytable.h"

#include "runnel45/base/strings.h"
#include "runnel45/tables/tablerecord.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

TEV_RX_DEFINE_FILED(TevbEquivPipeLengthRecord, TevImpObj, &zkrxCreate<TevbEquivPipeLengthRecord>)
TEV_RX_DEFINE_FILED(TevbImpSupplyPipeTableDef, TevbImpDictRecord,
                    &TevbImpSupplyPipeTableDef::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbSupplyPipeTableDef, TevbDbDictRecord,
                         &TevbDbSupplyPipeTableDef::create)
TEVB_DEFINE_DICT(TevbDictSupplyPipeTableDef, "TEVB_SUPPLYPIPETABLEDEFS", TevbDbSupplyPipeTableDef,
                 true)

// ---------------------------------------------------------------------------------------------
// Row

Zkad::ErrorStatus TevbEquivPipeLengthRecord::setCode(int code) {
    // The code is filed as 16 bits, so a value that would wrap in that cast is refused here.
    if (code < 0 || code > kRunnelLargestCode) return Zkad::eIndexOutOfRange;
    return setField(code_, static_cast<int32_t>(code));
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::setName(const std::string& name) {
    return setField(name_, name);
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::getLengthAt(int32_t index, double& value) const {
    if (index < 0 || index >= getLengthCount()) return Zkad::eIndexOutOfRange;
    value = lengths_[static_cast<size_t>(index)];
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::insertLengthAt(int32_t index, double value) {
    // An index equal to the count is allowed and means the end: with three lengths, 3 appends and
    // 4 is refused. appendLength depends on this.
    if (index < 0 || index > getLengthCount()) return Zkad::eIndexOutOfRange;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    lengths_.insert(lengths_.begin() + index, value);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::appendLength(double value) {
    return insertLengthAt(getLengthCount(), value);
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::removeLengthAt(int32_t index) {
    // Unlike insertion, the count itself is out of range here, since there is no element at that
    // position to erase. An empty list refuses every index.
    if (index < 0 || index >= getLengthCount()) return Zkad::eIndexOutOfRange;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    lengths_.erase(lengths_.begin() + index);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::getLengths(std::vector<double>& out) const {
    out = lengths_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::setLengths(const std::vector<double>& values) {
    // Write access is asked before the list is touched, so a refused call leaves the old lengths
    // whole.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    lengths_ = values;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::clearLengths() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    lengths_.clear();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevImpObj::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevbEquivPipeLengthRecord::cast(other);
    // The cast gives null for a row of another class, which ends the copy before any of this
    // class's fields change.
    if (!src) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    code_ = src->code_;
    name_ = src->name_;
    lengths_ = src->lengths_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::dwgInFields(ZkDbDwgFiler* filer) {
    // The order code, name, lengths must match dwgOutFields, as nothing in the data names a field.
    // The code passes through a 16-bit local because code_ is wider than the value the filer
    // reads.
    return runnelRowDwgIn(this, desc(), filer, [this](ZkDbDwgFiler* f) {
        uint16_t code = 0;
        f->readUInt16(&code);
        code_ = code;
        f->readString(&name_);
        tevDwgInDoubleList(f, lengths_);
    });
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::dwgOutFields(ZkDbDwgFiler* filer) const {
    return runnelRowDwgOut(this, filer, [this](ZkDbDwgFiler* f) {
        f->writeUInt16(static_cast<uint16_t>(code_));
        f->writeString(name_);
        tevDwgOutDoubleList(f, lengths_);
    });
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::dxfInFields(ZkDbDxfFiler* filer) {
    return runnelRowDxfIn(this, desc(), filer, [this](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 63:
            // A code above 32767 may arrive as a negative integer. The cast brings it back, for
            // example -1 to 65535, and setCode then accepts it.
            return setCode(static_cast<uint16_t>(item.integer));
        case 305:
            return setName(item.text);
        case 40:
            // Each group 40 adds one length at the end, so the order of the groups in the file
            // becomes the order of the list.
            return appendLength(item.real);
        default:
            return Zkad::eEndOfObject;
        }
    });
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::dxfOutFields(ZkDbDxfFiler* filer) const {
    // Writes no count: a row with three lengths gives three groups 40, and a row with none gives
    // no such group.
    return runnelRowDxfOut(this, desc(), filer, [this](ZkDbDxfFiler* f) {
        f->writeUInt16(63, static_cast<uint16_t>(code_));
        f->writeString(305, name_);
        for (double v : lengths_)
            f->writeDouble(40, v);
    });
}

Zkad::ErrorStatus TevbEquivPipeLengthRecord::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpObj::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // Returns before the write check, so a row with nothing to scale does not need to be open for
    // writing.
    if (!data.hasScale || lengths_.empty()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Every length is multiplied by the same factor: with a factor of 12, lengths 2 and 5 become
    // 24 and 60.
    for (double& v : lengths_)
        v *= data.lengthFactor();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Table

TevbImpSupplyPipeTableDef::TevbImpSupplyPipeTableDef()
    : records_("TEVB_SUPPLY_PIPE_TABLE_RECORDS") {
    records_.setOwner(this);
}

// Compares addresses, not contents, so two separate rows with equal fields may both be in the
// table.
bool TevbImpSupplyPipeTableDef::holds(const TevbEquivPipeLengthRecord* row) const {
    for (int32_t i = 0; i < records_.count(); ++i)
        if (records_.at(i) == row) return true;
    return false;
}

int32_t TevbImpSupplyPipeTableDef::getRecordCount() const {
    return records_.count();
}

const TevbEquivPipeLengthRecord* TevbImpSupplyPipeTableDef::getRecordAt(int32_t index) const {
    // Gives null for an entry of another class, so callers must test the result before using it.
    return TevbEquivPipeLengthRecord::cast(records_.at(index));
}

TevbEquivPipeLengthRecord* TevbImpSupplyPipeTableDef::getRecordAt(int32_t index) {
    return TevbEquivPipeLengthRecord::cast(records_.at(index));
}

Zkad::ErrorStatus TevbImpSupplyPipeTableDef::appendRecord(TevbEquivPipeLengthRecord* row) {
    if (!row) return Zkad::eNullObjectPointer;
    // A row the table holds already would be owned twice.
    if (holds(row)) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // On eOk the table owns the row and the caller must not delete it. After any of the refusals
    // above, the row is still the caller's.
    return records_.append(row);
}

Zkad::ErrorStatus TevbImpSupplyPipeTableDef::setRecordAt(int32_t index,
                                                         TevbEquivPipeLengthRecord* row) {
    if (!row) return Zkad::eNullObjectPointer;
    if (index < 0 || index >= records_.count()) return Zkad::eIndexOutOfRange;
    // Must come before the holds test, which would otherwise refuse a row that is put back in its
    // own place.
    if (records_.at(index) == row) return Zkad::eOk;
    if (holds(row)) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The old row is taken out first, then the new one goes in at the same index, so later rows
    // shift down by one and back again. Replacing index 1 of three rows leaves the rows at 0 and 2
    // where they were.
    Zkad::ErrorStatus es = records_.removeAt(index);
    if (es != Zkad::eOk) return es;
    return records_.insertAt(index, row);
}

Zkad::ErrorStatus TevbImpSupplyPipeTableDef::removeRecordAt(int32_t index) {
    // Tested before write access, so a bad index gives the same status whether or not the table is
    // open for writing.
    if (index < 0 || index >= records_.count()) return Zkad::eIndexOutOfRange;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    return records_.removeAt(index);
}

Zkad::ErrorStatus TevbImpSupplyPipeTableDef::removeAllRecords() {
    // Asked once for the whole list, and also when the table is already empty.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    return records_.removeAll();
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpSupplyPipeTableDef::walkDwg(Self& self, Io& io) {
    // Passes on the collection's own status, so a row that fails to file is reported by the table.
    return io.fields(self.records_);
}
TEV_DEFINE_DWG_WALK(TevbImpSupplyPipeTableDef)

#define TEV_OPS_FILE "runnel45/tables/supplytable.ops"
#define TEV_OPS_DB TevbDbSupplyPipeTableDef
#define TEV_OPS_IMP TevbImpSupplyPipeTableDef
#include "tevbase/opsforward.inc"

Zkad::ErrorStatus TevbDbSupplyPipeTableDef::getClassIdentifier(TevClassId& id) const {
    return runnelClassId(kRunnelSupplyTableClassIdString, id);
}

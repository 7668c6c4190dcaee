/*
 * Stores a table of rows, each a name, a type code and three doubles, and files it to DWG and DXF.
 * Callers reach a row by name and type or by index. Both ways end in rowAt, which casts the
 * collection's entry, so a slot holding something else counts as no row. Access by name and type
 * first runs indexOf, a linear scan that gives the first match. Each row reads and writes its own
 * fields, while the table just hands its collection to the walk. Adding or removing rows asks the
 * table for write access first.
 */
#include "runnel45/tables/fixtureunittable.h"

#include "runnel45/base/strings.h"
#include "runnel45/tables/tablerecord.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <strings.h>

TEV_RX_DEFINE_FILED(TevbFixtUnitRecord, TevImpObj, &zkrxCreate<TevbFixtUnitRecord>)
TEV_RX_DEFINE_FILED(TevbImpFixtureUnitTableDef, TevbImpDictRecord,
                    &TevbImpFixtureUnitTableDef::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbFixtureUnitTableDef, TevbDbDictRecord,
                         &TevbDbFixtureUnitTableDef::create)
TEVB_DEFINE_DICT(TevbDictFixtureUnitTableDef, "TEVB_FIXTUREUNITTABLEDEFS",
                 TevbDbFixtureUnitTableDef, true)

namespace {

// The comparison goes through C strings, so it ends at the first NUL, and case is folded byte by
// byte under the current C locale.
bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Keeping codes in this range is what lets the filing methods narrow them to 16 bits without loss.
bool isCode(int value) {
    return value >= 0 && value <= kRunnelLargestCode;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Row

Zkad::ErrorStatus TevbFixtUnitRecord::setName(const std::string& name) {
    // This test comes before the write check, so setting "sink" over "Sink" answers eOk even on a
    // row that is not open for writing.
    if (sameNameIgnoringCase(name_, name)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    name_ = name;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbFixtUnitRecord::setType(int type) {
    // The range is tested before the value is stored because a later cast to 16 bits would wrap
    // silently: 65536 would be filed as 0 and -1 as 65535.
    if (!isCode(type)) return Zkad::eIndexOutOfRange;
    return setField(type_, static_cast<int32_t>(type));
}

void TevbFixtUnitRecord::setValues(double v1, double v2, double v3) {
    setValue1(v1);
    setValue2(v2);
    setValue3(v3);
}

void TevbFixtUnitRecord::getValues(double& v1, double& v2, double& v3) const {
    v1 = values_[0];
    v2 = values_[1];
    v3 = values_[2];
}

Zkad::ErrorStatus TevbFixtUnitRecord::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevImpObj::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevbFixtUnitRecord::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The fields are assigned directly. Going through setName would drop a name that differs from
    // the stored one in case alone, and the copy would then not match its source.
    name_ = src->name_;
    type_ = src->type_;
    for (int i = 0; i < 3; ++i)
        values_[i] = src->values_[i];
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbFixtUnitRecord::dwgInFields(ZkDbDwgFiler* filer) {
    // DWG fields carry no tags, so the order here (name, type, three values) must stay the same as
    // in dwgOutFields. The type is read into a 16-bit local because the filer writes through a
    // pointer of that width, and widening it afterwards keeps it within 0 to 65535.
    return runnelRowDwgIn(this, desc(), filer, [this](ZkDbDwgFiler* f) {
        uint16_t type = 0;
        f->readString(&name_);
        f->readUInt16(&type);
        type_ = type;
        for (double& v : values_)
            f->readDouble(&v);
    });
}

Zkad::ErrorStatus TevbFixtUnitRecord::dwgOutFields(ZkDbDwgFiler* filer) const {
    return runnelRowDwgOut(this, filer, [this](ZkDbDwgFiler* f) {
        f->writeString(name_);
        // The cast loses nothing: type_ starts at 0 and is changed by setType, by a copy from
        // another row or by a 16-bit read.
        f->writeUInt16(static_cast<uint16_t>(type_));
        for (double v : values_)
            f->writeDouble(v);
    });
}

Zkad::ErrorStatus TevbFixtUnitRecord::dxfInFields(ZkDbDxfFiler* filer) {
    // Fields are recognised by group code, so their order in the file does not matter here. A code
    // not listed answers eEndOfObject.
    return runnelRowDxfIn(this, desc(), filer, [this](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 3:
            return setName(item.text);
        // The cast undoes a signed reading of the group: a type of 40000 that arrives as -25536
        // becomes 40000 again, where setType would refuse the negative number.
        case 71:
            // A 16-bit group: whatever it holds is a code.
            return setType(static_cast<uint16_t>(item.integer));
        case 40:
            return setValue1(item.real);
        case 41:
            return setValue2(item.real);
        case 42:
            return setValue3(item.real);
        default:
            return Zkad::eEndOfObject;
        }
    });
}

Zkad::ErrorStatus TevbFixtUnitRecord::dxfOutFields(ZkDbDxfFiler* filer) const {
    // The group codes must stay paired with the cases in dxfInFields, which finds each field by
    // its code.
    return runnelRowDxfOut(this, desc(), filer, [this](ZkDbDxfFiler* f) {
        f->writeString(3, name_);
        f->writeUInt16(71, static_cast<uint16_t>(type_));
        f->writeDouble(40, values_[0]);
        f->writeDouble(41, values_[1]);
        f->writeDouble(42, values_[2]);
    });
}

// ---------------------------------------------------------------------------------------------
// Table

TevbImpFixtureUnitTableDef::TevbImpFixtureUnitTableDef() : records_("TEVB_FIXTURE_UNIT_RECORDS") {
    records_.setOwner(this);
}

const TevbFixtUnitRecord* TevbImpFixtureUnitTableDef::rowAt(int32_t index) const {
    // Gives null for an entry of another class. lookup and setRecord pass the -1 of indexOf
    // straight in, so they rely on the collection answering null for an index outside it.
    return TevbFixtUnitRecord::cast(records_.at(index));
}

TevbFixtUnitRecord* TevbImpFixtureUnitTableDef::rowAt(int32_t index) {
    return TevbFixtUnitRecord::cast(records_.at(index));
}

int32_t TevbImpFixtureUnitTableDef::indexOf(const std::string& name, int type) const {
    for (int32_t i = 0; i < records_.count(); ++i) {
        const TevbFixtUnitRecord* row = rowAt(i);
        // The type is compared first, which spares the string comparison for rows of other types.
        // Empty slots are skipped but still counted: with rows ("Sink", 1) and ("Bath", 2), a
        // search for "BATH" and 2 returns 1.
        if (row && row->getType() == type && sameNameIgnoringCase(row->getName(), name)) return i;
    }
    return -1;
}

int32_t TevbImpFixtureUnitTableDef::getRecordCount() const {
    return records_.count();
}

Zkad::ErrorStatus TevbImpFixtureUnitTableDef::lookup(const std::string& name, int type,
                                                     double& value1, double& value2,
                                                     double& value3) const {
    const TevbFixtUnitRecord* row = rowAt(indexOf(name, type));
    // The outputs are left as the caller had them when no row matches.
    if (!row) return Zkad::eKeyNotFound;
    row->getValues(value1, value2, value3);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFixtureUnitTableDef::getRecordAt(int32_t index, std::string& name,
                                                          int& type, double& value1,
                                                          double& value2, double& value3) const {
    // Checked here so that a bad index and a slot without a row give different statuses.
    if (index < 0 || index >= records_.count()) return Zkad::eIndexOutOfRange;
    const TevbFixtUnitRecord* row = rowAt(index);
    // A slot without a row has nothing to give: saying so keeps a caller from reading its own
    // untouched outputs as the row.
    if (!row) return Zkad::eKeyNotFound;
    name = row->getName();
    type = row->getType();
    row->getValues(value1, value2, value3);
    return Zkad::eOk;
}

// Updates the first row that matches, or appends a new one. An updated row keeps its position and
// the spelling of its stored name. A type outside the code range changes nothing.
void TevbImpFixtureUnitTableDef::setRecord(const std::string& name, int type, double value1,
                                           double value2, double value3) {
    if (!isCode(type)) return;
    if (TevbFixtUnitRecord* row = rowAt(indexOf(name, type))) {
        row->setValues(value1, value2, value3);
        return;
    }
    // Asked before the row is allocated, so a refusal leaves nothing to free.
    if (!assertWriteEnabled()) return;
    auto* row = new TevbFixtUnitRecord;
    row->setName(name);
    row->setType(type);
    row->setValues(value1, value2, value3);
    // The collection takes over the row only when append succeeds. On any other status the row
    // still belongs to this method and has to be deleted here.
    if (records_.append(row) != Zkad::eOk) delete row;
}

void TevbImpFixtureUnitTableDef::setValuesAt(int32_t index, double value1, double value2,
                                             double value3) {
    TevbFixtUnitRecord* row = rowAt(index);
    // Covers both a slot without a row and an index that the collection answers with null.
    if (!row) return;
    row->setValues(value1, value2, value3);
}

Zkad::ErrorStatus TevbImpFixtureUnitTableDef::removeRecordAt(int32_t index) {
    if (index < 0 || index >= records_.count()) return Zkad::eIndexOutOfRange;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    return records_.removeAt(index);
}

Zkad::ErrorStatus TevbImpFixtureUnitTableDef::removeAllRecords() {
    // Removing from the end keeps the indexes still to be visited valid: three rows go as 2, 1, 0.
    // A failure stops the loop with the lower rows still in place, and an empty table returns eOk
    // without asking for write access.
    for (int32_t i = records_.count() - 1; i >= 0; --i) {
        Zkad::ErrorStatus es = removeRecordAt(i);
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpFixtureUnitTableDef::walkDwg(Self& self, Io& io) {
    // The row collection is the table's whole contribution to the DWG data, and the direction of
    // the transfer is left to io.
    return io.fields(self.records_);
}
TEV_DEFINE_DWG_WALK(TevbImpFixtureUnitTableDef)

#define TEV_OPS_FILE "runnel45/tables/fixtureunittable.ops"
#define TEV_OPS_DB TevbDbFixtureUnitTableDef
#define TEV_OPS_IMP TevbImpFixtureUnitTableDef
#include "tevbase/opsforward.inc"

Zkad::ErrorStatus TevbDbFixtureUnitTableDef::getClassIdentifier(TevClassId& id) const {
    return runnelClassId(kRunnelFixtureUnitTableClassIdString, id);
}

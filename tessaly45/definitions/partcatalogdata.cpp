/*
 * Stores the catalog data of a part as a list of typed fields, each found by a numeric property id
 * and an instance number. The named getters and setters of the record are lookups in that list,
 * and domain and part type are kept as text and translated to codes on the way out. Numeric fields
 * can be handed out as a separate collection of variables. Older DWG and DXF layouts are read item
 * by item and turned into the same fields, so the rest of the code sees one form. At the end come
 * the helpers by which another object holds, replaces and reads such a record.
 */
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/base/auditedid.h"
#include "tessaly45/base/readrecord.h"
#include "tessaly45/base/levelfiling.h"

#include "zk/ge/finite.h"

#include "tessaly45/base/recordlist.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/auditcheck.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbenummap/enummap.h"
#include "tevresmgr/strings.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/finite.h"

TEV_RX_DEFINE_FILED(TevbPartCatalogDataField, TevImpObj, &zkrxCreate<TevbPartCatalogDataField>)
TEV_RX_DEFINE_FILED(TevbPdVariable, TevImpObj, &zkrxCreate<TevbPdVariable>)
TEV_RX_DEFINE_FILED(TevbPartCatalogData, TevImpObj, &zkrxCreate<TevbPartCatalogData>)

namespace {

// Number of the module string the audit uses for a field whose object id no longer opens.
constexpr int kAuditBadFieldIdMessage = 219;

// The property ids whose fields are numeric variables of a part.
bool isVariableProperty(int32_t id) {
    // Both ends of each range belong to it: 99 and 114 are variables, 115 is not. makeVariables
    // takes its fields by this test.
    return (id >= 99 && id <= 114) || id == 175 || (id >= 400 && id <= 402) ||
           (id >= 600 && id <= 607);
}

// Doubles of these properties are no lengths: a unit conversion leaves them.
bool keepsValueOnUnitConversion(int32_t id) {
    // Only a field's convertUnits asks this, and only for double values: 644 keeps its value,
    // while 645 is scaled.
    return (id >= 640 && id <= 644) || id == 681 || id == 682 || id == 955 || id == 958;
}

// The base library's value conversion of the dimension variables: values are handed out in
// drawing units, as stored.
double convertVariableValue(int32_t /*propertyId*/, double value) {
    return value;
}

bool isTextItem(const ZkDbDxfItem& item) {
    // Tests the kind of the item and not its group code, so the readers that take strings by
    // position accept a string under whatever code it has.
    return item.kind() == ZkDb::kDxfString;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TevbPartCatalogDataField

TevbPartCatalogDataField::TevbPartCatalogDataField() = default;
TevbPartCatalogDataField::~TevbPartCatalogDataField() = default;

Zkad::ErrorStatus TevbPartCatalogDataField::copyFrom(const ZkRxObject* other) {
    const TevbPartCatalogDataField* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    // The members below are assigned directly and not through setters that check, so the write
    // check has to come first.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    name_ = src->name_;
    displayName_ = src->displayName_;
    propertyId_ = src->propertyId_;
    propertyName_ = src->propertyName_;
    instance_ = src->instance_;
    units_ = src->units_;
    valueType_ = src->valueType_;
    code_ = src->code_;
    intValue_ = src->intValue_;
    doubleValue_ = src->doubleValue_;
    boolValue_ = src->boolValue_;
    stringValue_ = src->stringValue_;
    idValue_ = src->idValue_;
    flagA_ = src->flagA_;
    flagB_ = src->flagB_;
    overridable_ = src->overridable_;
    index_ = src->index_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::setName(const std::string& name) {
    // The comparison ignores case, so setting "width" over "Width" changes nothing and keeps the
    // old spelling. It also lets an equal name succeed without write access.
    if (zkdbEqualsIgnoreCase(name_, name)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    name_ = name;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::setDisplayName(const std::string& name) {
    if (zkdbEqualsIgnoreCase(displayName_, name)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    displayName_ = name;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::setPropertyId(int32_t id) {
    if (id == propertyId_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    propertyId_ = id;
    // Id and name describe the same property, so each of the two setters looks up the other half.
    // Assigning one member alone would let the lookups by id and by name disagree.
    propertyName_ = tevbPropertyName(id);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::setPropertyName(const std::string& name) {
    if (zkdbEqualsIgnoreCase(propertyName_, name)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    propertyName_ = name;
    // The id follows from the new name, so afterwards the field is found by findField under the id
    // that tevbPropertyId gives.
    propertyId_ = tevbPropertyId(name);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::setInstance(int32_t instance) {
    // Keeps the low 16 bits and reads them as a signed number: 70000 becomes 4464, and 40000
    // becomes -25536. DXF input passes through here too, while the DWG walk stores the full 32
    // bits.
    return setField(instance_, static_cast<int32_t>(static_cast<int16_t>(instance & 0xFFFF)));
}

Zkad::ErrorStatus TevbPartCatalogDataField::setUnits(const std::string& units) {
    return setField(units_, units);
}

Zkad::ErrorStatus TevbPartCatalogDataField::setCode(int32_t code) {
    return setField(code_, code);
}
Zkad::ErrorStatus TevbPartCatalogDataField::setIndex(int32_t index) {
    return setField(index_, index);
}
Zkad::ErrorStatus TevbPartCatalogDataField::setFlagA(bool value) {
    return setField(flagA_, value);
}
Zkad::ErrorStatus TevbPartCatalogDataField::setFlagB(bool value) {
    return setField(flagB_, value);
}
Zkad::ErrorStatus TevbPartCatalogDataField::setOverridable(bool value) {
    return setField(overridable_, value);
}

Zkad::ErrorStatus TevbPartCatalogDataField::getObjectIdValue(ZkDbObjectId& out) const {
    // The typed getters do not convert. When the field holds another type they answer
    // eInvalidInput and leave out untouched, which getText, getFlag305 and makeVariables build on.
    if (valueType_ != kObjectIdValue) return Zkad::eInvalidInput;
    out = idValue_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::getStringValue(std::string& out) const {
    if (valueType_ != kStringValue) return Zkad::eInvalidInput;
    out = stringValue_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::getBoolValue(bool& out) const {
    if (valueType_ != kBoolValue) return Zkad::eInvalidInput;
    out = boolValue_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::getDoubleValue(double& out) const {
    if (valueType_ != kDoubleValue) return Zkad::eInvalidInput;
    out = doubleValue_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::getIntValue(int32_t& out) const {
    if (valueType_ != kInt32Value) return Zkad::eInvalidInput;
    out = intValue_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::setObjectIdValue(const ZkDbObjectId& id) {
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    // A null id is accepted as it stands. Any other id must open for read at this moment, and the
    // object is closed again at once because only the fact of opening matters.
    if (!id.isNull()) {
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, id, ZkDb::kForRead) != Zkad::eOk) return Zkad::eInvalidInput;
        obj->close();
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The type is set even when the id is the same as before, since the field may have held a
    // number or text in between. Only a different id reports a graphics change.
    valueType_ = kObjectIdValue;
    if (id != idValue_) {
        idValue_ = id;
        recordGraphicsModified();
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::setStringValue(const std::string& value) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The members for the other value types keep their old content. valueType_ alone says which
    // one counts, so code that reads a value member directly must look at the type first.
    stringValue_ = value;
    valueType_ = kStringValue;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::setBoolValue(bool value) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    boolValue_ = value;
    valueType_ = kBoolValue;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::setDoubleValue(double value) {
    // Checked before anything is changed, so a refused number leaves both the old value and the
    // old type in place.
    if (!zkgeUsable(value)) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    doubleValue_ = value;
    valueType_ = kDoubleValue;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::setIntValue(int32_t value) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    intValue_ = value;
    valueType_ = kInt32Value;
    return Zkad::eOk;
}

// The value item depends on the value type. Before version 33 an object-id field carried
// neither its id nor the overridable flag.
template <class Self, class Io>
Zkad::ErrorStatus TevbPartCatalogDataField::walkDwg(Self& self, Io& io) {
    io.text(self.name_);
    io.text(self.displayName_);
    io.text(self.units_);
    io.flag(self.flagA_);
    io.flag(self.flagB_);
    io.int32(self.instance_);
    io.int16As(self.propertyId_);
    // The property name is not filed in DWG. It is looked up again from the id just read, which
    // keeps the two in step.
    if constexpr (Io::isReading()) self.propertyName_ = tevbPropertyName(self.propertyId_);
    io.int16As(self.code_);
    io.int16As(self.index_);
    io.int16As(self.valueType_);
    if constexpr (Io::isReading()) {
        // The branches below depend on the value type, so a failed read must stop here before an
        // unread type decides what is read next.
        if (!io.ok()) return io.status();
        // Data of version 32 or below ends here for an object-id field. Reading on would take the
        // next object's data for an id and a flag; from version 33 on both are there.
        if (!io.above(32) && self.valueType_ == kObjectIdValue) return io.status();
    }
    switch (self.valueType_) {
    case kDoubleValue:
        io.real(self.doubleValue_);
        break;
    case kInt32Value:
        io.int32(self.intValue_);
        break;
    case kBoolValue:
        io.flag(self.boolValue_);
        break;
    case kStringValue:
        io.text(self.stringValue_);
        break;
    case kObjectIdValue:
        io.hardPointer(self.idValue_);
        break;
    // An unknown value type has no value item, in reading as in writing, so the items after it
    // stay aligned.
    default:
        break;
    }
    // For the other value types older data does hold the value, so only this flag is left out when
    // the version is 32 or below.
    if (io.above(32)) io.flag(self.overridable_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbPartCatalogDataField, TevImpObj)

Zkad::ErrorStatus TevbPartCatalogDataField::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpObj>(this, TevbPartCatalogDataField::desc(), filer,
                                     [&]() -> Zkad::ErrorStatus {
                                         // These four strings come first and in this order because
                                         // dxfInFields reads them by position and not by group
                                         // code.
                                         filer->writeString(1, name_);
                                         filer->writeString(2, displayName_);
                                         filer->writeString(3, units_);
                                         // Written whatever the value type is, which is why the
                                         // switch below has no case for text.
                                         filer->writeString(4, stringValue_);
                                         filer->writeInt16(63, static_cast<int16_t>(propertyId_));
                                         filer->writeInt32(90, instance_);
                                         filer->writeInt16(66, static_cast<int16_t>(code_));
                                         filer->writeInt16(68, static_cast<int16_t>(index_));
                                         // Written ahead of the value group, so that on input the
                                         // type from 65 comes first and the value group then sets
                                         // the same type again.
                                         filer->writeInt16(65, static_cast<int16_t>(valueType_));
                                         switch (valueType_) {
                                         case kDoubleValue:
                                             filer->writeDouble(40, doubleValue_);
                                             break;
                                         case kInt32Value:
                                             filer->writeInt32(91, intValue_);
                                             break;
                                         case kBoolValue:
                                             filer->writeBool(280, boolValue_);
                                             break;
                                         case kObjectIdValue:
                                             filer->writeObjectId(341, idValue_);
                                             break;
                                         default:
                                             break;
                                         }
                                         filer->writeBool(281, flagA_);
                                         filer->writeBool(282, flagB_);
                                         filer->writeBool(283, overridable_);
                                         return filer->filerStatus();
                                     });
}

Zkad::ErrorStatus TevbPartCatalogDataField::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpObj>(
        this, TevbPartCatalogDataField::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            // Must list the members in the order in which dxfOutFields writes them. A missing or
            // non-text item among the four is an error and not the end of the list.
            std::string* texts[] = {&name_, &displayName_, &units_, &stringValue_};
            for (std::string* text : texts) {
                ZkDbDxfItem item;
                if (filer->readItem(&item) != Zkad::eOk || !isTextItem(item))
                    return Zkad::eBadDxfSequence;
                *text = item.text;
            }
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
                const auto whole = static_cast<int32_t>(item.integer);
                switch (item.groupCode) {
                case 40:
                    // Read as filed: the audit repairs a value that is not usable.
                    doubleValue_ = item.real;
                    valueType_ = kDoubleValue;
                    return Zkad::eOk;
                case 63:
                    // Goes through the setter so that the property name, which is not in the file,
                    // is filled in as well.
                    return setPropertyId(whole);
                case 65:
                    // For a text field this group is the only one that sets the type, since the
                    // text itself was stored directly by the loop above.
                    valueType_ = whole;
                    return Zkad::eOk;
                case 66:
                    return setCode(whole);
                case 68:
                    return setIndex(whole);
                case 90:
                    return setInstance(whole);
                case 91:
                    return setIntValue(whole);
                case 280:
                    return setBoolValue(item.integer != 0);
                case 281:
                    return setFlagA(item.integer != 0);
                case 282:
                    return setFlagB(item.integer != 0);
                case 283:
                    return setOverridable(item.integer != 0);
                case 341:
                    // Stored without setObjectIdValue, which would refuse an id whose object does
                    // not open at this point of the reading. Whether the id leads anywhere is left
                    // to audit and validate.
                    idValue_ = item.id;
                    valueType_ = kObjectIdValue;
                    return Zkad::eOk;
                default:
                    // A foreign group ends the field, because it belongs to the next object or to
                    // the collection around it.
                    return Zkad::eEndOfObject;
                }
            });
        });
}

void TevbPartCatalogDataField::collectReferences(TevReferenceCollector& ids) const {
    TevImpObj::collectReferences(ids);
    // An id left over from a time when the field was an object-id field must not count as a
    // reference, so the type decides.
    if (valueType_ == kObjectIdValue) ids.push_back(idValue_);
}

Zkad::ErrorStatus TevbPartCatalogDataField::validate(bool deep) const {
    Zkad::ErrorStatus es = TevImpObj::validate(deep);
    if (es != Zkad::eOk || !deep || valueType_ != kObjectIdValue) return es;
    // Stricter than the audit: an id that opens as something other than a dictionary record passes
    // the audit but gives eReferenceInvalid here. Without deep, the id is not opened at all.
    return tevbRecordOpenStatus<TevbDbDictRecord>(idValue_) == Zkad::eOk ? Zkad::eOk
                                                                         : Zkad::eReferenceInvalid;
}

Zkad::ErrorStatus TevbPartCatalogDataField::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpObj::audit(info);
    if (es != Zkad::eOk || !info) return es;
    // Only the value in use is checked. A number left behind under another type is neither tested
    // nor reported.
    if (valueType_ == kDoubleValue) {
        TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
        checks.finite(doubleValue_, 0.0);
    }
    // A null id is the "none" of an object-id field. The audit repairs only an id that no longer
    // opens at all; whether it opens as a style or definition is the deep validation's question.
    if (valueType_ != kObjectIdValue || idValue_.isNull()) return Zkad::eOk;
    ZkDbObject* object = nullptr;
    const Zkad::ErrorStatus openStatus = zkdbOpenObject(object, idValue_, ZkDb::kForRead);
    if (openStatus == Zkad::eOk) {
        // The open was only a test, and the object must not stay open after it.
        object->close();
        return Zkad::eOk;
    }
    tevbAuditClearedId(*this, *info, idValue_,
                       tevLoadString(tevbResourceModule(), kAuditBadFieldIdMessage), openStatus,
                       TevDict::standardName(), false);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogDataField::convertUnits(const TevScaleData& data) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = TevImpObj::convertUnits(data);
    if (es != Zkad::eOk || !data.hasScale) return es;
    // With a length factor of 25.4 a double of 2.0 becomes 50.8, unless its property is on the
    // list of those that keep their value. Whole numbers are not scaled, even when their field is
    // a variable of the part.
    if (valueType_ == kDoubleValue && !keepsValueOnUnitConversion(propertyId_))
        doubleValue_ *= data.lengthFactor();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbPdVariable

TevbPdVariable::TevbPdVariable(const std::string& name, double value, int32_t instance,
                               int32_t propertyId)
    : name_(name), value_(value), instance_(instance), propertyId_(propertyId) {}

Zkad::ErrorStatus TevbPdVariable::setName(const std::string& name) {
    // Compares without regard to case, as the field's setName does, so a change of case alone is
    // dropped.
    if (zkdbEqualsIgnoreCase(name_, name)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    name_ = name;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPdVariable::copyFrom(const ZkRxObject* other) {
    const TevbPdVariable* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    // Needed because the four members are assigned directly after the base copy.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    name_ = src->name_;
    value_ = src->value_;
    instance_ = src->instance_;
    propertyId_ = src->propertyId_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbPdVariable::walkDwg(Self& self, Io& io) {
    // The order of these items is the file layout. The property id takes 32 bits here, while a
    // field files its own as 16 bits.
    io.text(self.name_);
    io.real(self.value_);
    io.int32(self.instance_);
    io.int32(self.propertyId_);
    return io.status();
}

TEVB_DEFINE_FILED_LEVEL(TevbPdVariable, TevImpObj)

Zkad::ErrorStatus TevbPdVariable::dxfOutGroups(ZkDbDxfFiler* filer) const {
    filer->writeString(7, name_);
    filer->writeDouble(40, value_);
    // The codes are the other way round from what a field may suggest: here 91 is the instance and
    // 90 the property id, whereas a field writes its instance under 90 and an integer value under
    // 91.
    filer->writeInt32(91, instance_);
    filer->writeInt32(90, propertyId_);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbPdVariable::dxfInGroup(const ZkDbDxfItem& item) {
    switch (item.groupCode) {
    case 7:
        return setName(item.text);
    case 40:
        return setValue(item.real);
    case 91:
        return setInstance(static_cast<int32_t>(item.integer));
    case 90:
        return setPropertyId(static_cast<int32_t>(item.integer));
    default:
        return Zkad::eEndOfObject;
    }
}

Zkad::ErrorStatus TevbPdVariable::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpObj::audit(info);
    if (es != Zkad::eOk || !info) return es;
    TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
    checks.finite(value_, 0.0);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPdVariable::convertUnits(const TevScaleData& data) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = TevImpObj::convertUnits(data);
    if (es != Zkad::eOk || !data.hasScale) return es;
    // Scales without asking for the property. For variables from makeVariables this agrees with
    // the fields, since none of the variable ids is among those that keep their value.
    value_ *= data.lengthFactor();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbPartCatalogData

TevbPartCatalogData::TevbPartCatalogData() : fields_("TEVB_PART_DATA_FIELD_ARRAY") {
    fields_.setOwner(this);
}

TevbPartCatalogData::~TevbPartCatalogData() = default;

Zkad::ErrorStatus TevbPartCatalogData::copyFrom(const ZkRxObject* other) {
    const TevbPartCatalogData* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The collection copies the fields, so this record does not go through them one by one.
    return fields_.copyFrom(src->fields_);
}

bool TevbPartCatalogData::findFieldByName(const std::string& name,
                                          TevbPartCatalogDataField*& out) const {
    for (int32_t i = 0; i < getFieldCount(); ++i) {
        auto* f = TevbPartCatalogDataField::cast(fields_.at(i));
        // Case matters here, unlike in findFieldByPropertyName. The first match in list order
        // wins, and without a match out becomes null.
        if (f && f->getName() == name) {
            out = f;
            return true;
        }
    }
    out = nullptr;
    return false;
}

bool TevbPartCatalogData::findField(int32_t propertyId, TevbPartCatalogDataField*& out) const {
    for (int32_t i = 0; i < getFieldCount(); ++i) {
        auto* f = TevbPartCatalogDataField::cast(fields_.at(i));
        // The instance is not looked at, so when several fields share a property the earliest in
        // the list is found. findFieldInstance tells them apart.
        if (f && f->getPropertyId() == propertyId) {
            out = f;
            return true;
        }
    }
    out = nullptr;
    return false;
}

bool TevbPartCatalogData::findFieldByPropertyName(const std::string& text, int32_t instance,
                                                  TevbPartCatalogDataField*& out) const {
    for (int32_t i = 0; i < getFieldCount(); ++i) {
        auto* f = TevbPartCatalogDataField::cast(fields_.at(i));
        // Both the name, without regard to case, and the instance must match.
        if (f && zkdbEqualsIgnoreCase(f->getPropertyName(), text) && f->getInstance() == instance) {
            out = f;
            return true;
        }
    }
    out = nullptr;
    return false;
}

bool TevbPartCatalogData::findFieldInstance(int32_t propertyId, int32_t instance,
                                            TevbPartCatalogDataField*& out) const {
    for (int32_t i = 0; i < getFieldCount(); ++i) {
        auto* f = TevbPartCatalogDataField::cast(fields_.at(i));
        if (f && f->getPropertyId() == propertyId && f->getInstance() == instance) {
            out = f;
            return true;
        }
    }
    out = nullptr;
    return false;
}

int32_t TevbPartCatalogData::getLastInstance(int32_t propertyId) const {
    // Starts at 0, so a property without fields and one whose only instance is 0 give the same
    // answer. Instances 1, 3 and 2 give 3, whatever their order in the list.
    int32_t last = 0;
    for (int32_t i = 0; i < getFieldCount(); ++i) {
        const auto* f = getFieldAt(i);
        if (f && f->getPropertyId() == propertyId && f->getInstance() > last)
            last = f->getInstance();
    }
    return last;
}

int32_t TevbPartCatalogData::getFieldCount() const {
    return fields_.count();
}

TevbPartCatalogDataField* TevbPartCatalogData::getFieldAt(int32_t index) {
    // Gives null when the record at that place is of another class, so callers test the pointer.
    // The field stays in the collection and must not be deleted by the caller.
    return TevbPartCatalogDataField::cast(fields_.at(index));
}

const TevbPartCatalogDataField* TevbPartCatalogData::getFieldAt(int32_t index) const {
    return TevbPartCatalogDataField::cast(fields_.at(index));
}

Zkad::ErrorStatus
TevbPartCatalogData::getVariableFields(std::vector<TevbPartCatalogDataField*>& out) const {
    for (int32_t i = 0; i < getFieldCount(); ++i) {
        auto* f = TevbPartCatalogDataField::cast(fields_.at(i));
        // Appends pointers to the fields themselves and not to copies. They must not be kept
        // beyond a removal of fields, and out is not cleared first.
        if (f && isVariableProperty(f->getPropertyId())) out.push_back(f);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbPartCatalogData::addField(TevbPartCatalogDataField* field) {
    return tevbAddRecord(*this, fields_, field);
}

Zkad::ErrorStatus TevbPartCatalogData::removeFieldAt(int32_t index) {
    return tevbRemoveRecord(*this, fields_, index);
}

Zkad::ErrorStatus TevbPartCatalogData::removeAllFields() {
    return tevbRemoveAllRecords(*this, fields_);
}

void TevbPartCatalogData::getText(int32_t propertyId, std::string& out) const {
    TevbPartCatalogDataField* f = nullptr;
    // A missing field, or one that does not hold text, leaves out as it was, so a caller that
    // reuses a string has to clear it before the call.
    if (findField(propertyId, f)) f->getStringValue(out);
}

Zkad::ErrorStatus TevbPartCatalogData::setText(int32_t propertyId, const std::string& text) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    TevbPartCatalogDataField* f = nullptr;
    // Writes to the first field of the property and turns it into a text field if it held another
    // type. Only when there is none is a new field added, so repeated calls do not pile up fields.
    if (findField(propertyId, f)) return f->setStringValue(text);
    appendTextField(propertyId, text);
    return Zkad::eOk;
}

void TevbPartCatalogData::appendTextField(int32_t propertyId, const std::string& text) {
    // Adds a field without looking for one of the same property. If one is there already,
    // findField goes on finding the earlier one and the new text stays behind it.
    auto* f = new TevbPartCatalogDataField;
    f->setPropertyId(propertyId);
    f->setStringValue(text);
    fields_.append(f);
}

int32_t TevbPartCatalogData::getDomain() const {
    std::string text;
    TevbPartCatalogDataField* f = nullptr;
    // The domain is stored as text in field 800. A missing field and one that is not text both
    // give 0, without a look at the code table.
    if (!findField(800, f) || f->getStringValue(text) != Zkad::eOk) return 0;
    return tevbDomainCode(text);
}

Zkad::ErrorStatus TevbPartCatalogData::setDomain(int32_t code) {
    // Stores the text that belongs to the code and not the number, as getDomain expects to
    // translate it back.
    return setText(800, tevbDomainText(code));
}

int32_t TevbPartCatalogData::getPartType() const {
    std::string text;
    TevbPartCatalogDataField* f = nullptr;
    // Works like getDomain, with field 801 and the table of part types, and also gives 0 when
    // there is no usable text.
    if (!findField(801, f) || f->getStringValue(text) != Zkad::eOk) return 0;
    return tevbPartTypeCode(text);
}

Zkad::ErrorStatus TevbPartCatalogData::setPartType(int32_t code) {
    return setText(801, tevbPartTypeText(code));
}

// The texts of the record by their property ids (802 to 809): each reads and writes the text
// field of its id.
#define TEVB_CATALOG_TEXT_ACCESSORS(ID)                                                            \
    void TevbPartCatalogData::getText##ID(std::string& out) const {                                \
        getText(ID, out);                                                                          \
    }                                                                                              \
    Zkad::ErrorStatus TevbPartCatalogData::setText##ID(const std::string& text) {                  \
        return setText(ID, text);                                                                  \
    }
TEVB_CATALOG_TEXT_ACCESSORS(803)
TEVB_CATALOG_TEXT_ACCESSORS(804)
TEVB_CATALOG_TEXT_ACCESSORS(805)
TEVB_CATALOG_TEXT_ACCESSORS(806)
TEVB_CATALOG_TEXT_ACCESSORS(809)
TEVB_CATALOG_TEXT_ACCESSORS(802)
#undef TEVB_CATALOG_TEXT_ACCESSORS

void TevbPartCatalogData::getText810(std::string& out) const {
    getText(810, out);
}
void TevbPartCatalogData::getMaterial(std::string& out) const {
    getText(902, out);
}
void TevbPartCatalogData::getGauge(std::string& out) const {
    getText(901, out);
}

bool TevbPartCatalogData::getFlag305() const {
    bool value = false;
    TevbPartCatalogDataField* f = nullptr;
    // The getter leaves value alone when the field is not a boolean, so a field of the wrong type
    // reads as false, just as a missing one does.
    if (findField(305, f)) f->getBoolValue(value);
    return value;
}

std::unique_ptr<TevNamedCollection> TevbPartCatalogData::makeVariables() const {
    // A new collection is built at each call and belongs to the caller. Changes made to its
    // variables do not come back to the fields.
    auto variables = std::make_unique<TevNamedCollection>("TEVB_VARIABLE_ARRAY");
    std::vector<TevbPartCatalogDataField*> selected;
    getVariableFields(selected);
    for (const TevbPartCatalogDataField* f : selected) {
        double value = 0.0;
        int32_t whole = 0;
        // The double is tried first, then the whole number: an integer field of 12 gives 12.0. A
        // variable field of any other type is still listed, with the value 0.0.
        if (f->getDoubleValue(value) != Zkad::eOk && f->getIntValue(whole) == Zkad::eOk)
            value = whole;
        const int32_t id = f->getPropertyId();
        // convertVariableValue returns its argument, so these four properties come out as stored,
        // like the rest.
        if (id == 101 || id == 108 || id == 109 || id == 400)
            value = convertVariableValue(id, value);
        variables->append(new TevbPdVariable(f->getName(), value, f->getInstance(), id));
    }
    return variables;
}

// The fields as a collection; data from before version 31 has the older layout.
template <class Self, class Io> Zkad::ErrorStatus TevbPartCatalogData::walkDwg(Self& self, Io& io) {
    if constexpr (Io::isReading()) {
        // Version 30 and below takes the old layout and 31 and above the collection. The choice
        // exists only for reading, so writing goes straight to the collection.
        if (!io.above(30)) return self.dwgInOldFormat(io.filer());
    }
    return io.fields(self.fields_);
}

TEVB_DEFINE_DWG_LEVEL(TevbPartCatalogData, TevImpObj)

Zkad::ErrorStatus TevbPartCatalogData::convertVariables(TevNamedCollection& variables) {
    for (int32_t i = 0; i < variables.count(); ++i) {
        const auto* v = TevbPdVariable::cast(variables.at(i));
        if (!v) continue;
        auto* f = new TevbPartCatalogDataField;
        // The setters derive what a variable does not hold or holds more widely: the property name
        // is looked up, and the instance is cut to 16 bits.
        f->setPropertyId(v->getPropertyId());
        f->setInstance(v->getInstance());
        f->setName(v->getName());
        f->setDoubleValue(v->getValue());
        // Adds one field for each variable and does not look for an existing field of the same
        // property and instance.
        fields_.append(f);
    }
    return Zkad::eOk;
}

// The old format, as written before the record held fields: its texts, codes and flag become
// fields of the record as it stands (the setters reuse a field of their property; the other
// items always append one), and its variable collection becomes one double field per variable.
Zkad::ErrorStatus TevbPartCatalogData::dwgInOldFormat(ZkDbDwgFiler* filer) {
    // dropped takes the two strings of the old layout that have no field. They must still be read,
    // or each item after them would be taken for the wrong one.
    std::string text, dropped;
    uint16_t code = 0;
    bool flag = false;
    filer->readString(&text);
    setText803(text);
    filer->readString(&text);
    setText804(text);
    filer->readUInt16(&code);
    // The old layout has a number here. setDomain turns it into the text that field 800 holds, and
    // setPartType does the same for field 801.
    setDomain(code);
    filer->readUInt16(&code);
    setPartType(code);
    filer->readString(&dropped);
    filer->readString(&text);
    setText805(text);
    filer->readString(&dropped);
    filer->readString(&text);
    setText806(text);
    filer->readString(&text);
    setText809(text);
    filer->readString(&text);
    appendTextField(810, text);
    filer->readString(&text);
    setText802(text);
    filer->readString(&text);
    appendTextField(902, text);
    filer->readString(&text);
    appendTextField(901, text);
    filer->readBool(&flag);
    // The reads above are checked here together. On an error the fields made so far stay in the
    // record, and tevbDwgInPartData then throws that record away.
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    auto* f305 = new TevbPartCatalogDataField;
    f305->setPropertyId(305);
    f305->setBoolValue(flag);
    fields_.append(f305);
    TevNamedCollection variables("TEVB_VARIABLE_ARRAY");
    // The variables are the last item of the old layout and are read into a collection that lives
    // only until they have been converted.
    Zkad::ErrorStatus es = variables.dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    convertVariables(variables);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbPartCatalogData::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpObj>(
        this, TevbPartCatalogData::desc(), filer,
        [&]() -> Zkad::ErrorStatus { return fields_.dxfOutFields(filer); });
}

Zkad::ErrorStatus TevbPartCatalogData::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpObj>(
        this, TevbPartCatalogData::desc(), filer, [&](int16_t version) -> Zkad::ErrorStatus {
            // The same limit as in the DWG walk: version 30 is still the old layout.
            if (version < 31) return dxfInOldFormat(filer);
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
                if (!fields_.isStartItem(item)) return Zkad::eEndOfObject;
                // The item that starts the collection has been consumed by the test, so it is put
                // back for the collection's own reader.
                filer->pushBackItem();
                return fields_.dxfInFields(filer);
            });
        });
}

Zkad::ErrorStatus TevbPartCatalogData::dxfInOldFormat(ZkDbDxfFiler* filer) {
    for (int i = 0; i < 2; ++i) {
        ZkDbDxfItem item;
        // The first two strings are known by position only, the first as text 803 and the second
        // as 804. Anything else there makes the data unreadable.
        if (filer->readItem(&item) != Zkad::eOk || !isTextItem(item)) return Zkad::eBadDxfSequence;
        if (i == 0)
            setText803(item.text);
        else
            setText804(item.text);
    }
    TevNamedCollection variables("TEVB_VARIABLE_ARRAY");
    Zkad::ErrorStatus es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        const auto whole = static_cast<int32_t>(item.integer);
        switch (item.groupCode) {
        // These groups are read and dropped. Without a case of their own they would fall to the
        // default branch, which ends the reading at a group that does not start the variables.
        case 7:
        case 301:
            return Zkad::eOk;
        // Group codes mean something else here than in a field: 63 is the part type and not a
        // property id, and 64 is the domain.
        case 63:
            return setPartType(whole);
        case 64:
            return setDomain(whole);
        case 65: {
            auto* f = new TevbPartCatalogDataField;
            f->setPropertyId(305);
            // Only the number 1 counts as true, so 0 and 2 both store false.
            f->setBoolValue(whole == 1);
            fields_.append(f);
            return Zkad::eOk;
        }
        case 300:
            return setText805(item.text);
        case 302:
            return setText806(item.text);
        case 303:
            return setText809(item.text);
        case 304:
            appendTextField(810, item.text);
            return Zkad::eOk;
        // Group codes and property ids are different numbers: group 305 holds text 802, while the
        // boolean field with property 305 comes from group 65.
        case 305:
            return setText802(item.text);
        case 306:
            appendTextField(902, item.text);
            return Zkad::eOk;
        case 307:
            appendTextField(901, item.text);
            return Zkad::eOk;
        default:
            // A group that is neither listed above nor the start of the variables ends the record.
            if (!variables.isStartItem(item)) return Zkad::eEndOfObject;
            filer->pushBackItem();
            return variables.dxfInFields(filer);
        }
    });
    if (es != Zkad::eOk) return es;
    // Converted after all groups are read, so the variable fields follow the other fields in the
    // list wherever the variables stood in the data.
    return convertVariables(variables);
}

Zkad::ErrorStatus TevbPartCatalogData::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpObj::audit(info);
    if (es != Zkad::eOk) return es;
    // A record that belongs to no drawing is not audited beyond its base level, and this is not an
    // error.
    if (!database()) return Zkad::eOk;
    return fields_.audit(info);
}

void TevbPartCatalogData::collectReferences(TevReferenceCollector& ids) const {
    TevImpObj::collectReferences(ids);
    fields_.collectReferences(ids);
}

Zkad::ErrorStatus TevbPartCatalogData::validate(bool deep) const {
    Zkad::ErrorStatus es = TevImpObj::validate(deep);
    if (es != Zkad::eOk) return es;
    // Hands deep on to the fields, where it decides whether object ids are opened.
    return fields_.validate(deep);
}

Zkad::ErrorStatus TevbPartCatalogData::convertUnits(const TevScaleData& data) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = TevImpObj::convertUnits(data);
    // Without a scale the fields are left alone. With one, each field decides for itself whether
    // its value is a length.
    if (es != Zkad::eOk || !data.hasScale) return es;
    return fields_.convertUnits(data);
}

TevbHeldPartData::TevbHeldPartData() : data_(std::make_unique<TevbPartCatalogData>()) {}

TevbHeldPartData::~TevbHeldPartData() = default;

TevbPartCatalogData* TevbHeldPartData::of(const TevImpObj* owner) const {
    // Ties the record to the object that asks, at each call. The holder keeps ownership, so the
    // pointer is good only until replace puts another record in its place.
    tevAdoptEmbedded(owner, data_.get());
    return data_.get();
}

Zkad::ErrorStatus TevbHeldPartData::replace(TevImpObj* owner, TevbPartCatalogData* record) {
    // On this refusal the record has not been taken over and still belongs to the caller. After
    // eOk the holder owns it.
    if (!owner->assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Needed before the reset: resetting a unique_ptr to the pointer it already holds would delete
    // the record and keep a dangling pointer.
    if (record == data_.get()) return Zkad::eOk;
    data_.reset(record);
    tevAdoptEmbedded(owner, record);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbDwgInPartData(ZkDbDwgFiler* filer, std::unique_ptr<TevbPartCatalogData>& held,
                                    const TevImpObj* owner) {
    // Read into a new record, so that a failure leaves the held one untouched.
    auto read = std::make_unique<TevbPartCatalogData>();
    Zkad::ErrorStatus es = tevDwgInEmbedded(filer, *read);
    if (es != Zkad::eOk) return es;
    // Destroys the record held before, so pointers to it or to its fields end here. The adoption
    // below uses held because read is empty after the move.
    held = std::move(read);
    if (owner) tevAdoptEmbedded(owner, held.get());
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbDxfInPartData(ZkDbDxfFiler* filer, std::unique_ptr<TevbPartCatalogData>& held,
                                    const TevImpObj* owner) {
    auto read = std::make_unique<TevbPartCatalogData>();
    // Works as tevbDwgInPartData does, with the record reading its own DXF groups. The held record
    // is replaced only after the whole reading has succeeded.
    Zkad::ErrorStatus es = read->dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    held = std::move(read);
    // The owner may be null, and then the new record is held without being tied to an object.
    if (owner) tevAdoptEmbedded(owner, held.get());
    return Zkad::eOk;
}

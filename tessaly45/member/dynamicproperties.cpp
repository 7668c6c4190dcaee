/*
 * Reads and writes typed properties of a building-service member by numeric id, resolving each
 * from the member's style, the member's own data and a built-in table of defaults. A read prefers
 * the member's own field unless the style's field forbids overriding, then takes the style's, then
 * the default. A write first tests the style's lock, then compares with the value a read would
 * give, and touches the member's data only when the two differ. The public overloads pack their
 * arguments into a key and meet in two templates, where a small trait ties each C++ type to its
 * field type.
 */
#include "tessaly45/member/dynamicproperties.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/member/member.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/collection.h"
#include "tevbenummap/enummap.h"
#include "zk/db/dictionary.h"

#include <cmath>

namespace {

using Field = TevbPartCatalogDataField;

// Searched in this order; the first entry of an id wins.
const TevbDynamicProperties::DefaultEntry kDefaults[] = {
    {680, Field::kInt32Value, 0.0, -1, "", false},
    {681, Field::kDoubleValue, -1.0, 0, "", false},
    {682, Field::kDoubleValue, 0.0, 0, "", false},
    {683, Field::kObjectIdValue, 0.0, 0, "", false},
    {684, Field::kObjectIdValue, 0.0, 0, "", false},
    {930, Field::kObjectIdValue, 0.0, 0, "", false},
    {931, Field::kStringValue, 0.0, 0, "", false},
    {932, Field::kInt32Value, 0.0, 1, "", false},
    {640, Field::kDoubleValue, 0.0, 0, "", false},
    {950, Field::kDoubleValue, 0.0, 0, "", false},
    {951, Field::kInt32Value, 0.0, 1, "", false},
    {952, Field::kInt32Value, 0.0, 1, "", false},
    {953, Field::kStringValue, 0.0, 0, "", false},
    {954, Field::kStringValue, 0.0, 0, "", false},
};

// instance counts only when hasInstance is set. On success out points at the field inside data,
// not at a copy: setValue writes through it, and readers must copy it before the object holding
// data is closed.
bool findIn(const TevbPartCatalogData& data, int32_t id, bool hasInstance, int32_t instance,
            Field*& out) {
    return hasInstance ? data.findFieldInstance(id, instance, out) : data.findField(id, out);
}

// A free-standing copy of a field.
std::unique_ptr<Field> copyOf(const Field& field) {
    // A failed copy yields null, which getEffectiveField treats as if that source had no field.
    auto copy = std::make_unique<Field>();
    if (copy->copyFrom(&field) != Zkad::eOk) return nullptr;
    return copy;
}

} // namespace

// How each value type is read from a field, written to it and compared.
template <> struct TevbDynamicProperties::Access<int32_t> {
    // kType is the tag getValue demands of a field before reading it. A further value type needs
    // its own specialization, placed before the templates below are instantiated with it.
    static constexpr int32_t kType = Field::kInt32Value;
    static Zkad::ErrorStatus get(const Field& f, int32_t& out) { return f.getIntValue(out); }
    static Zkad::ErrorStatus set(Field& f, int32_t v) { return f.setIntValue(v); }
    static bool equal(int32_t a, int32_t b) { return a == b; }
};

template <> struct TevbDynamicProperties::Access<double> {
    static constexpr int32_t kType = Field::kDoubleValue;
    static Zkad::ErrorStatus get(const Field& f, double& out) { return f.getDoubleValue(out); }
    static Zkad::ErrorStatus set(Field& f, double v) { return f.setDoubleValue(v); }
    // The tolerance is absolute and inclusive. Within it setValue reports success and keeps the
    // old number, so many tiny steps, each compared with the stored value, change nothing until
    // one exceeds the tolerance.
    static bool equal(double a, double b) { return std::fabs(a - b) <= kTevbTolerance; }
};

template <> struct TevbDynamicProperties::Access<bool> {
    static constexpr int32_t kType = Field::kBoolValue;
    static Zkad::ErrorStatus get(const Field& f, bool& out) { return f.getBoolValue(out); }
    static Zkad::ErrorStatus set(Field& f, bool v) { return f.setBoolValue(v); }
    static bool equal(bool a, bool b) { return a == b; }
};

template <> struct TevbDynamicProperties::Access<std::string> {
    static constexpr int32_t kType = Field::kStringValue;
    static Zkad::ErrorStatus get(const Field& f, std::string& out) { return f.getStringValue(out); }
    static Zkad::ErrorStatus set(Field& f, const std::string& v) { return f.setStringValue(v); }
    // Letter case is ignored, so setting "ABC" over "abc" counts as no change and the stored
    // spelling stays.
    static bool equal(const std::string& a, const std::string& b) {
        return zkdbEqualsIgnoreCase(a, b);
    }
};

template <> struct TevbDynamicProperties::Access<ZkDbObjectId> {
    static constexpr int32_t kType = Field::kObjectIdValue;
    static Zkad::ErrorStatus get(const Field& f, ZkDbObjectId& out) {
        return f.getObjectIdValue(out);
    }
    static Zkad::ErrorStatus set(Field& f, const ZkDbObjectId& v) { return f.setObjectIdValue(v); }
    static bool equal(const ZkDbObjectId& a, const ZkDbObjectId& b) { return a == b; }
};

// An object that is not a building-service member leaves member_ null. Locks are then reported as
// set, no effective field is found, and typed reads and writes answer eInvalidInput.
TevbDynamicProperties::TevbDynamicProperties(ZkDbObject* object)
    : member_(TevbDbBuildingServiceMember::cast(object)) {}

TevbDynamicProperties::~TevbDynamicProperties() = default;

// ---------------------------------------------------------------------------------------------
// The defaults table

const TevbDynamicProperties::DefaultEntry* TevbDynamicProperties::findDefault(int32_t id) {
    // The result points into the constant table: it stays valid and must not be freed. An id
    // without an entry gives null.
    for (const DefaultEntry& entry : kDefaults) {
        if (entry.propertyId == id) return &entry;
    }
    return nullptr;
}

bool TevbDynamicProperties::getDefaultType(int32_t id, int32_t& type) {
    const DefaultEntry* entry = findDefault(id);
    if (!entry) return false;
    type = entry->valueType;
    return true;
}

bool TevbDynamicProperties::getDefaultInt32(int32_t id, int32_t& value) {
    const DefaultEntry* entry = findDefault(id);
    // The stored type must match exactly, with no conversion: id 680 yields -1, while id 681, a
    // double entry, answers false and leaves value untouched.
    if (!entry || entry->valueType != Field::kInt32Value) return false;
    value = entry->int32Default;
    return true;
}

bool TevbDynamicProperties::getDefaultDouble(int32_t id, double& value) {
    const DefaultEntry* entry = findDefault(id);
    if (!entry || entry->valueType != Field::kDoubleValue) return false;
    value = entry->doubleDefault;
    return true;
}

bool TevbDynamicProperties::getDefaultBool(int32_t id, bool& value) {
    const DefaultEntry* entry = findDefault(id);
    if (!entry || entry->valueType != Field::kBoolValue) return false;
    value = entry->boolDefault;
    return true;
}

bool TevbDynamicProperties::getDefaultString(int32_t id, std::string& value) {
    const DefaultEntry* entry = findDefault(id);
    if (!entry || entry->valueType != Field::kStringValue) return false;
    value = entry->stringDefault;
    return true;
}

bool TevbDynamicProperties::createDefaultField(int32_t id, std::unique_ptr<Field>& out) {
    const DefaultEntry* entry = findDefault(id);
    if (!entry) return false;
    auto field = std::make_unique<Field>();
    field->setPropertyId(id);
    // Nothing else here states the field's type, and getValue checks it later, so each type used
    // in the table needs a case with its matching setter.
    switch (entry->valueType) {
    case Field::kDoubleValue:
        field->setDoubleValue(entry->doubleDefault);
        break;
    case Field::kInt32Value:
        field->setIntValue(entry->int32Default);
        break;
    case Field::kBoolValue:
        field->setBoolValue(entry->boolDefault);
        break;
    case Field::kStringValue:
        field->setStringValue(entry->stringDefault);
        break;
    case Field::kObjectIdValue:
        // The table has no column for ids, so an object-id property starts out as the null id.
        field->setObjectIdValue(ZkDbObjectId());
        break;
    default:
        break;
    }
    field->setName(tevbPropertyName(id));
    field->setDisplayName(tevbPropertyDisplayName(id));
    out = std::move(field);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The style and the effective field

bool TevbDynamicProperties::isLockedByStyle(int32_t id) const {
    return isLockedByStyle(Key{id, false, 0});
}

bool TevbDynamicProperties::isLockedByStyle(int32_t id, int32_t instance) const {
    return isLockedByStyle(Key{id, true, instance});
}

bool TevbDynamicProperties::isLockedByStyle(const Key& key) const {
    // Without a member, or with a style that does not open, the answer is locked, which makes
    // setValue refuse. Reading is more lenient: getEffectiveField then still consults the member's
    // own data.
    if (!member_) return true;
    TevbDbDictRecord* style = nullptr;
    if (TevbDbDictRecord::openAndCast(style, member_->getStyleId(), ZkDb::kForRead) != Zkad::eOk)
        return true;
    bool locked = false;
    Field* field = nullptr;
    const TevbPartCatalogData* data = style->getPartCatalogData();
    // Only a field present in the style can lock. A style without data, or without this id and
    // instance, leaves the property free.
    if (data && findIn(*data, key.id, key.hasInstance, key.instance, field))
        locked = !field->isOverridable();
    style->close();
    return locked;
}

bool TevbDynamicProperties::getEffectiveField(int32_t id, std::unique_ptr<Field>& out) const {
    return getEffectiveField(Key{id, false, 0}, out);
}

bool TevbDynamicProperties::getEffectiveField(int32_t id, int32_t instance,
                                              std::unique_ptr<Field>& out) const {
    return getEffectiveField(Key{id, true, instance}, out);
}

bool TevbDynamicProperties::getEffectiveField(const Key& key, std::unique_ptr<Field>& out) const {
    if (!member_) return false;
    // Starts true so that a missing style, or a style without the field, leaves the member's own
    // data in play.
    bool overridable = true;
    std::unique_ptr<Field> styleCopy;
    TevbDbDictRecord* style = nullptr;
    if (TevbDbDictRecord::openAndCast(style, member_->getStyleId(), ZkDb::kForRead) == Zkad::eOk) {
        Field* field = nullptr;
        const TevbPartCatalogData* data = style->getPartCatalogData();
        if (data && findIn(*data, key.id, key.hasInstance, key.instance, field)) {
            overridable = field->isOverridable();
            // Copied while the style is open, because the found field belongs to the style's data
            // and must not be used after the close.
            styleCopy = copyOf(*field);
        }
        style->close();
    }
    if (overridable) {
        // The member's own data is read through its reading form, so that a member open for
        // read answers with its own values too.
        const TevbImpBuildingServiceMember* imp = member_->getImpForRead();
        const TevbPartCatalogData* own = imp ? imp->partCatalogData() : nullptr;
        Field* field = nullptr;
        if (own && findIn(*own, key.id, key.hasInstance, key.instance, field)) {
            // If this copy fails, control falls through to the style's copy instead of giving up.
            std::unique_ptr<Field> copy = copyOf(*field);
            if (copy) {
                out = std::move(copy);
                return true;
            }
        }
    }
    // Say the style holds 2.5 for id 682 and the member 3.0: an overridable style field gives 3.0,
    // a locked one 2.5. With neither source the answer is false, and getValue goes on to the
    // default, 0.0.
    if (!styleCopy) return false;
    out = std::move(styleCopy);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Typed access

template <class Value>
Zkad::ErrorStatus TevbDynamicProperties::getValue(const Key& key, Value& out) const {
    if (!member_) return Zkad::eInvalidInput;
    std::unique_ptr<Field> field;
    // The default does not depend on the instance.
    if (!getEffectiveField(key, field) && !createDefaultField(key.id, field))
        return Zkad::eNoSuchProperty;
    // Checked after the source is chosen, so the field found decides the type, even where the
    // table lists another. Asking for id 680 as a double when only its default exists gives
    // eWrongValueType and leaves out as it was.
    if (field->getValueType() != Access<Value>::kType) return Zkad::eWrongValueType;
    return Access<Value>::get(*field, out);
}

template <class Value>
Zkad::ErrorStatus TevbDynamicProperties::setValue(const Key& key, const Value& value) {
    if (!member_) return Zkad::eInvalidInput;
    // Tested before the value is looked up, so a style that does not open gives this status even
    // for an id that exists nowhere.
    if (isLockedByStyle(key)) return Zkad::ePropertyLockedByStyle;
    Value current{};
    // Besides fetching the value to compare, this rejects unknown ids and mismatched types before
    // the member's data is touched.
    Zkad::ErrorStatus es = getValue(key, current);
    if (es != Zkad::eOk) return es;
    // An equal value creates no field of the member's own, so the property keeps following the
    // style or the default. With id 932 found nowhere, setting 1 equals the default and stores
    // nothing, while setting 4 goes on to add a field.
    if (Access<Value>::equal(current, value)) return Zkad::eOk;

    // The member's own data, through its writing form: none when the member holds no data or
    // is not open for write. Either way nothing can be stored, and the caller is told so.
    TevbPartCatalogData* own = member_->getPartCatalogData();
    // Comes after the comparison, so setting an unchanged value succeeds even on a member that
    // cannot be written.
    if (!own) return Zkad::eInvalidInput;
    Field* held = nullptr;
    if (findIn(*own, key.id, key.hasInstance, key.instance, held))
        return Access<Value>::set(*held, value);

    // The member lacks the field: it gets one made from the default entry. A property without
    // an entry (its current value came from the style) has no field the member could hold.
    std::unique_ptr<Field> made;
    if (!createDefaultField(key.id, made)) return Zkad::eNoSuchProperty;
    // Made for the member before it takes the value, so that its setter's checks know the
    // member's drawing (an id of another drawing is refused).
    tevAdoptEmbedded(own, made.get());
    es = Access<Value>::set(*made, value);
    if (es != Zkad::eOk) return es;
    // The default is made without regard to instance, so the requested one is put in before the
    // field is added. Otherwise a later lookup by that instance would not find the value.
    if (key.hasInstance) made->setInstance(key.instance);
    es = own->addField(made.get());
    if (es != Zkad::eOk) return es;
    // Ownership is given up only once addField has succeeded. On the failing returns above, made
    // still owns the field and frees it; keeping it past this point would delete a field the
    // member's data now holds.
    made.release();
    return Zkad::eOk;
}

// Each expansion defines a getter and a setter, both with and without an instance. Leaving the
// instance out is not the same as passing 0: the first form searches by id alone, the second asks
// for instance 0.
#define TEVB_DYNAMIC_PROPERTY_ACCESS(GET, SET, VALUE, PARAM)                                       \
    Zkad::ErrorStatus TevbDynamicProperties::GET(int32_t id, VALUE& out) const {                   \
        return getValue(Key{id, false, 0}, out);                                                   \
    }                                                                                              \
    Zkad::ErrorStatus TevbDynamicProperties::GET(int32_t id, int32_t instance, VALUE& out) const { \
        return getValue(Key{id, true, instance}, out);                                             \
    }                                                                                              \
    Zkad::ErrorStatus TevbDynamicProperties::SET(int32_t id, PARAM value) {                        \
        return setValue<VALUE>(Key{id, false, 0}, value);                                          \
    }                                                                                              \
    Zkad::ErrorStatus TevbDynamicProperties::SET(int32_t id, int32_t instance, PARAM value) {      \
        return setValue<VALUE>(Key{id, true, instance}, value);                                    \
    }

// The template bodies live in this source file, so these expansions are what instantiate them.
// Each VALUE needs an Access specialization above; PARAM lets strings and ids be passed by
// reference.
TEVB_DYNAMIC_PROPERTY_ACCESS(getInt32Value, setInt32Value, int32_t, int32_t)
TEVB_DYNAMIC_PROPERTY_ACCESS(getDoubleValue, setDoubleValue, double, double)
TEVB_DYNAMIC_PROPERTY_ACCESS(getBoolValue, setBoolValue, bool, bool)
TEVB_DYNAMIC_PROPERTY_ACCESS(getStringValue, setStringValue, std::string, const std::string&)
TEVB_DYNAMIC_PROPERTY_ACCESS(getObjectIdValue, setObjectIdValue, ZkDbObjectId, const ZkDbObjectId&)

#undef TEVB_DYNAMIC_PROPERTY_ACCESS

#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <memory>
#include <string>

class TevbDbBuildingServiceMember;
class TevbPartCatalogDataField;
class ZkDbObject;

// Typed access to the dynamic properties of one building-services member: values held as
// part-catalog fields, identified by a property id and, for per-connector values, an instance.
// The member's style may hold the same field and lock it against overriding; a fixed table of
// defaults answers when neither the member nor its style holds the field.
//
// The accessor does not own the member: the caller keeps it open while the accessor is used
// (for read to query, for write to change).
//
// Statuses: 0; 3 without a member (and, for a setter, when the member offers no part-catalog
// data to write into); 91 when the style locks the property; -27 when no field can be found,
// made or stored; -28 when the field holds another value type.
class TevbDynamicProperties {
public:
    // One entry of the defaults table: only the default of the entry's own value type counts.
    struct DefaultEntry {
        int32_t propertyId;
        int32_t valueType;
        double doubleDefault;
        int32_t int32Default;
        const char* stringDefault;
        bool boolDefault;
    };

    // Keeps the object as a member; an object of another class leaves the accessor without one.
    explicit TevbDynamicProperties(ZkDbObject* object);
    virtual ~TevbDynamicProperties();

    Zkad::ErrorStatus getInt32Value(int32_t id, int32_t& out) const;
    Zkad::ErrorStatus getInt32Value(int32_t id, int32_t instance, int32_t& out) const;
    Zkad::ErrorStatus getDoubleValue(int32_t id, double& out) const;
    Zkad::ErrorStatus getDoubleValue(int32_t id, int32_t instance, double& out) const;
    Zkad::ErrorStatus getBoolValue(int32_t id, bool& out) const;
    Zkad::ErrorStatus getBoolValue(int32_t id, int32_t instance, bool& out) const;
    Zkad::ErrorStatus getStringValue(int32_t id, std::string& out) const;
    Zkad::ErrorStatus getStringValue(int32_t id, int32_t instance, std::string& out) const;
    Zkad::ErrorStatus getObjectIdValue(int32_t id, ZkDbObjectId& out) const;
    Zkad::ErrorStatus getObjectIdValue(int32_t id, int32_t instance, ZkDbObjectId& out) const;

    // A value equal to the current one stores nothing: doubles within 1e-8, texts ignoring
    // letter case.
    Zkad::ErrorStatus setInt32Value(int32_t id, int32_t value);
    Zkad::ErrorStatus setInt32Value(int32_t id, int32_t instance, int32_t value);
    Zkad::ErrorStatus setDoubleValue(int32_t id, double value);
    Zkad::ErrorStatus setDoubleValue(int32_t id, int32_t instance, double value);
    Zkad::ErrorStatus setBoolValue(int32_t id, bool value);
    Zkad::ErrorStatus setBoolValue(int32_t id, int32_t instance, bool value);
    Zkad::ErrorStatus setStringValue(int32_t id, const std::string& value);
    Zkad::ErrorStatus setStringValue(int32_t id, int32_t instance, const std::string& value);
    Zkad::ErrorStatus setObjectIdValue(int32_t id, const ZkDbObjectId& value);
    Zkad::ErrorStatus setObjectIdValue(int32_t id, int32_t instance, const ZkDbObjectId& value);

    // True without a member or when the style does not open; otherwise true only when the
    // style holds the field and does not let members override it.
    bool isLockedByStyle(int32_t id) const;
    bool isLockedByStyle(int32_t id, int32_t instance) const;
    // A copy of the field that counts for the member: its own when the style lets it override
    // (or holds no such field, or does not open), else the style's. False when neither holds it.
    bool getEffectiveField(int32_t id, std::unique_ptr<TevbPartCatalogDataField>& out) const;
    bool getEffectiveField(int32_t id, int32_t instance,
                           std::unique_ptr<TevbPartCatalogDataField>& out) const;

    // A new field of the property holding its default value; false when the id has no entry.
    static bool createDefaultField(int32_t id, std::unique_ptr<TevbPartCatalogDataField>& out);
    static bool getDefaultType(int32_t id, int32_t& type);
    static bool getDefaultInt32(int32_t id, int32_t& value);
    static bool getDefaultDouble(int32_t id, double& value);
    static bool getDefaultBool(int32_t id, bool& value);
    static bool getDefaultString(int32_t id, std::string& value);
    // The table entry of the id, or null.
    static const DefaultEntry* findDefault(int32_t id);

private:
    // A property id with or without an instance: the two forms of every operation.
    struct Key {
        int32_t id;
        bool hasInstance;
        int32_t instance;
    };
    template <class Value> struct Access;

    bool isLockedByStyle(const Key& key) const;
    bool getEffectiveField(const Key& key, std::unique_ptr<TevbPartCatalogDataField>& out) const;
    template <class Value> Zkad::ErrorStatus getValue(const Key& key, Value& out) const;
    template <class Value> Zkad::ErrorStatus setValue(const Key& key, const Value& value);

    TevbDbBuildingServiceMember* member_ = nullptr;
};

#pragma once

#include "tevbase/classrecord.h"
#include "tevscheduledata/query.h"

#include <cstdint>
#include <string>

class TevbPartCatalogData;
class TevbPartCatalogDataField;

// The schedule query of every building-service member: the thirteen properties all members
// offer (100 to 112: style name, the library's three style values, the style flag, system
// names, location as text and X, Y, Z, rotation, names and descriptions of the named elevations
// at the member's Z), the part-catalog properties of the member's style (an id above 9999 is
// catalog field id - 10000), and the shared operations the derived queries use. It holds no
// data; the library creates it, asks registerProperties once and getPropertyValue per object.
//
// A getter gets the object open (the library opened it) and never closes it; whatever it opens
// itself it closes on every path. Getters reading style data accept a member or a style itself;
// those reading system data a member or a system definition; any other object answers 46.
//
// The virtual order is fixed, since derived queries of the plumbing module bind to it: the
// query protocol (getQueriedClass, getClassificationFilter, getPropertyValue,
// registerProperties), then getStyleName ... getCatalogProperty as declared below. A class
// derived from this one adds its getters after getCatalogProperty. Its constructor, destructor,
// getPropertyValue, registerProperties and the getters up to getCatalogProperty are exported.
class TevbQueryTevbDbBldSrvMember : public TevQuery {
    TEV_RX_DECLARE_MEMBERS(TevbQueryTevbDbBldSrvMember);

public:
    static ZkRxObject* create();
    TevbQueryTevbDbBldSrvMember();
    ~TevbQueryTevbDbBldSrvMember() override;

    ZkRxClass* getQueriedClass() const override;
    // Above 9999: catalog field id - 10000; 100 to 112 the base properties; else the library.
    Zkad::ErrorStatus getPropertyValue(ZkDbObject* obj, int32_t id,
                                       TevScheduleValue& value) override;
    // The library's registration, then 100 to 112 by their name resources.
    Zkad::ErrorStatus registerProperties() override;

    virtual Zkad::ErrorStatus getStyleName(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getProperty101(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getProperty102(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getProperty103(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getProperty104(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSystemName(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getLocationText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getLocationX(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getLocationY(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getLocationZ(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getProperty110(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getElevationText(ZkDbObject* obj, TevScheduleValue& value,
                                               bool descriptions);
    virtual Zkad::ErrorStatus getCatalogProperty(ZkDbObject* obj, TevScheduleValue& value,
                                                 int32_t code);

    // Registers id base + code, named by the enumeration map's display name of the code.
    void registerCatalogProperty(int32_t base, int32_t code);
    // The value of catalog field code of a record: one field gives its typed value (or the
    // display text of an enumerated key); several fields (one per connection) give the typed
    // value of the first when their texts all agree, else the distinct texts joined with ";".
    // 2 without a record or field; 3 for a field of a value type that has no text.
    static Zkad::ErrorStatus getCatalogValue(TevbPartCatalogData* record, TevScheduleValue& value,
                                             int32_t code);
    // Type 1 real, 2 integer, 3 Boolean, 4 text; any other type 3.
    static Zkad::ErrorStatus catalogFieldToVariant(const TevbPartCatalogDataField* field,
                                                   TevScheduleValue& value);
    // The value as text through the base library's default formatters; any other type 3.
    static Zkad::ErrorStatus catalogFieldToText(const TevbPartCatalogDataField* field,
                                                std::string& text);
    // True with the display text when code is enumerated (501, 502, 801), the field holds
    // text and the enumeration knows the key.
    static bool catalogEnumText(const TevbPartCatalogDataField* field, int32_t code,
                                std::string& text);
    // The section size of a style's profile: round the typed field 600, rectangular message 651
    // of fields 604 and 603, oval of 606 and 605. 3 without a profile, for another shape or a
    // missing field; the profile's open status when it does not open.
    static Zkad::ErrorStatus getSizeText(TevbPartCatalogData* record, TevScheduleValue& value,
                                         const ZkDbObjectId& profileId);
    // The first and second section dimension: rectangular 603 and 604, round 600 and 600, oval
    // 605 and 606; failures as getSizeText.
    static Zkad::ErrorStatus getDimensionA(TevbPartCatalogData* record, TevScheduleValue& value,
                                           const ZkDbObjectId& profileId);
    static Zkad::ErrorStatus getDimensionB(TevbPartCatalogData* record, TevScheduleValue& value,
                                           const ZkDbObjectId& profileId);
    // Texts of the drawing's unit setup, by kind: 0 the drawing's length unit, 1 the area unit
    // the drawing's area conversion gives (square feet or metres), 2 the
    // flow unit, 3 the change-rate unit, 4 the flow-per-area unit. 15 when the object's
    // drawing has no unit setup.
    static Zkad::ErrorStatus getUnitText(ZkDbObject* obj, int32_t kind, TevScheduleValue& value);

    // The abbreviation of the system definition of obj when it is of class family, or of obj
    // itself when it is a system definition. A member whose system does not open: 0 and no
    // value; any other object 46.
    static Zkad::ErrorStatus getFamilySystemAbbreviation(ZkDbObject* obj, ZkRxClass* family,
                                                         TevScheduleValue& value);
    // Registers id with the display name of the module's string resource and its value's unit.
    void registerNamed(int32_t id, int resource, TevScheduleUnit unit = TevScheduleUnit::kNone);
};

/*
 * Answers the schedule columns that building service members share (style, system, placement,
 * elevation and catalog values) and gives derived queries helpers for sizes, dimensions, units and
 * abbreviations. getPropertyValue routes an id to a getter; the style and system getters accept
 * either a member or the definition they would read from it. Answers that depend only on a style,
 * a system or the drawing are shared during a schedule walk, keyed by the address of a static, an
 * object id and a sub-key, so members with the same style need not read it again. Catalog values
 * follow one path: find the fields, try the enumerated text, then convert by stored type.
 */
#include "tessaly45/schedule/memberquery.h"

#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tessaly45/schedule/querysupport.h"
#include "tessaly45/schedule/scheduletext.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/formatters.h"
#include "tevbase/units.h"
#include "tevbenummap/enummap.h"
#include "tevscheduledata/stylevalues.h"
#include "tevscheduledata/walkmemo.h"
#include "zk/db/database.h"
#include "zk/ge/tol.h"

#include <cmath>
#include <cstdlib>

TEVB_DEFINE_QUERY(TevbQueryTevbDbBldSrvMember, TevQuery, TevbDbBuildingServiceMember)

namespace {

// The base properties, their name resources and units: the location's coordinates are lengths,
// the rotation an angle in degrees.
const TevbNamedProperty kBaseProperties[] = {
    {100, 700},
    {101, 698},
    {102, 701},
    {103, 699},
    {104, 697},
    {105, 702},
    {106, 670},
    {107, 671, kTevbLengthUnit},
    {108, 672, kTevbLengthUnit},
    {109, 673, kTevbLengthUnit},
    {110, 691, TevScheduleUnit::kDegrees},
    {111, 757},
    {112, 758},
};

// Ids from here on are catalog fields, so 10901 asks for field 901. The derived queries split off
// theirs at 15000 or 20000 first, and lower ids they do not know end up here.
constexpr int32_t kCatalogBase = 10000;
constexpr int kLocationMessage = 650;
constexpr int kSizeMessage = 651;

using StyleValueById = Zkad::ErrorStatus (*)(const ZkDbObjectId&, TevScheduleValue&);
using StyleValueByObject = Zkad::ErrorStatus (*)(const ZkDbObject*, TevScheduleValue&);

// A member's answer read from its style by one of the library's answers (byId and byObject, its
// two forms): once per style in a walk (one kind of answer per instance); a style itself answers
// by object.
template <StyleValueById byId, StyleValueByObject byObject>
Zkad::ErrorStatus libraryStyleValue(ZkDbObject* obj, TevScheduleValue& value) {
    static char kKind; // its address names the kind of answer
    if (TevbDbBuildingServiceMember* member = TevbDbBuildingServiceMember::cast(obj)) {
        const ZkDbObjectId styleId = member->getStyleId();
        // The style id is the whole key besides the address, so the static must stay private to
        // one kind of answer. If two getters shared it, one would return the other's value for the
        // same style.
        return tevScheduleSharedValue(&kKind, styleId, 0, value,
                                      [&](TevScheduleValue& v) { return byId(styleId, v); });
    }
    // A style row is already open, so it is answered directly, without the shared store.
    if (TevDbDictRecord::cast(obj)) return byObject(obj, value);
    return Zkad::eWrongObjectType;
}

// The name of the system definition id when it opens (once per system in a walk).
void addSystemName(const ZkDbObjectId& id, TevbDistinctTexts& names) {
    if (id.isNull()) return;
    static char kKind; // its address names the kind of answer
    TevScheduleAnswer scratch;
    // The shared entry also records a miss: when the system does not open or has no readable name,
    // set stays false and nothing is added to the list.
    const TevScheduleAnswer& answer =
        tevScheduleShared(&kKind, id, 0, scratch, [&id](TevScheduleAnswer& a) {
            ZkDbObjectPointer<TevbDbSystemDef> system(id, ZkDb::kForRead);
            if (!system) return;
            std::string name;
            if (system->getName(name) != Zkad::eOk) return;
            a.set = true;
            a.value.setText(name);
        });
    // The list keeps distinct texts, so a system reached through several connections is named
    // once.
    if (answer.set) names.add(answer.value.text());
}

// A named elevation of the drawing: its height, name and description.
struct Elevation {
    double z = 0.0;
    std::string name, description;
};
// The drawing's named elevations, read once per walk.
struct Elevations {
    bool any = false; // the drawing lists any (readable or not)
    std::vector<Elevation> list;
};

// The result may refer to scratch, so the caller must keep scratch alive for as long as it reads
// the elevations.
const Elevations& elevationsOf(ZkDbDatabase* db, Elevations& scratch) {
    static char kKind; // its address names the kind of answer
    // Kept under the drawing's named-object dictionary, below which its settings hang.
    const ZkDbObjectId key = db ? db->namedObjectsDictionaryId() : ZkDbObjectId();
    return tevScheduleShared(&kKind, key, 0, scratch, [db](Elevations& e) {
        std::vector<std::string> list;
        // Taken from the number of entries listed, before parsing. It therefore stays true when no
        // entry can be read and the list ends up empty.
        e.any = tevbGetElevations(db, list) != 0;
        e.list.clear();
        for (size_t i = 0; i < list.size(); ++i) {
            Elevation elevation;
            std::string text;
            if (!tevbParseElevationEntry(list, i, text, elevation.name, elevation.description))
                continue;
            // strtod reads the leading number and ignores what follows; a text with no leading
            // number gives a height of 0.
            elevation.z = std::strtod(text.c_str(), nullptr);
            e.list.push_back(std::move(elevation));
        }
    });
}

const TevImpLayoutTool* placementOf(ZkDbObject* obj) {
    TevbDbBuildingServiceMember* member = TevbDbBuildingServiceMember::cast(obj);
    // Null covers both an object that is no member and a member that yields no placement, so
    // callers give both the same status.
    return member ? member->getImpForRead() : nullptr;
}

// What set(value, placement) answers from a member's placement; 46 for any other object.
template <class Set>
Zkad::ErrorStatus placementAnswer(ZkDbObject* obj, TevScheduleValue& value, Set set) {
    const TevImpLayoutTool* tool = placementOf(obj);
    if (!tool) return Zkad::eWrongObjectType;
    set(value, *tool);
    return Zkad::eOk;
}

// One coordinate of a member's location as a real; 46 for any other object.
Zkad::ErrorStatus locationCoordinate(ZkDbObject* obj, TevScheduleValue& value,
                                     double ZkGePoint3d::*axis) {
    // The pointer to a data member picks the axis, which lets X, Y and Z share this one function.
    return placementAnswer(obj, value, [axis](TevScheduleValue& v, const TevImpLayoutTool& tool) {
        v.setReal(tool.location().*axis);
    });
}

// The number of fields of the record that carry the code.
int32_t fieldCountOf(const TevbPartCatalogData* record, int32_t code) {
    // getCatalogValue chooses its path by this count: below 2 it reads a single field, from 2 on
    // it walks the instances.
    int32_t n = 0;
    for (int32_t i = 0; i < record->getFieldCount(); ++i)
        if (const TevbPartCatalogDataField* f = record->getFieldAt(i))
            if (f->getPropertyId() == code) ++n;
    return n;
}

// The field of a code: the one field when only one carries it (whatever its instance), else the
// instance given.
TevbPartCatalogDataField* fieldOf(const TevbPartCatalogData* record, int32_t code) {
    // Starts as null because the result of findField is not looked at; a code without a field has
    // to reach the caller as null.
    TevbPartCatalogDataField* field = nullptr;
    record->findField(code, field);
    return field;
}

// The shape of a profile definition; its open status when it does not open, 3 for a null id.
Zkad::ErrorStatus profileShape(const ZkDbObjectId& profileId, int32_t& shape) {
    if (profileId.isNull()) return Zkad::eInvalidInput;
    TevbDbProfileDef* profile = nullptr;
    Zkad::ErrorStatus es = TevbDbProfileDef::openAndCast(profile, profileId, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    shape = profile->getShapeType();
    // openAndCast left the profile open for reading, so it is closed here once the shape is
    // copied. The early return above has nothing to close.
    profile->close();
    return Zkad::eOk;
}

Zkad::ErrorStatus typedField(TevbPartCatalogData* record, int32_t code, TevScheduleValue& value) {
    // A missing record and a missing field are treated alike, and the value is left untouched in
    // both cases.
    TevbPartCatalogDataField* field = record ? fieldOf(record, code) : nullptr;
    if (!field) return Zkad::eInvalidInput;
    return TevbQueryTevbDbBldSrvMember::catalogFieldToVariant(field, value);
}

// The profile's shape decides which catalog fields hold the dimensions: 603 and 604 for shape 0,
// 605 and 606 for shape 2. Shape 1 has the single field 600, so it gives the same value for both
// dimensions. For example, shape 0 with second set reads 604. A shape outside these three is
// invalid input, and a profile that does not open returns its own status.
Zkad::ErrorStatus dimension(TevbPartCatalogData* record, TevScheduleValue& value,
                            const ZkDbObjectId& profileId, bool second) {
    int32_t shape = -1;
    Zkad::ErrorStatus es = profileShape(profileId, shape);
    if (es != Zkad::eOk) return es;
    switch (shape) {
    case 0:
        return typedField(record, second ? 604 : 603, value);
    case 1:
        return typedField(record, 600, value);
    case 2:
        return typedField(record, second ? 606 : 605, value);
    default:
        return Zkad::eInvalidInput;
    }
}

} // namespace

TevbQueryTevbDbBldSrvMember::TevbQueryTevbDbBldSrvMember() = default;
TevbQueryTevbDbBldSrvMember::~TevbQueryTevbDbBldSrvMember() = default;

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                                TevScheduleValue& value) {
    // Taken before the table because this getter needs a third argument, which the rows cannot
    // carry: 111 gives the names, 112 the descriptions.
    if (id == 111 || id == 112) return getElevationText(obj, value, id == 112);
    using Q = TevbQueryTevbDbBldSrvMember;
    // A call through a pointer to a virtual method still reaches the override. Id 105 on a
    // multi-segment query therefore runs that class's getSystemName, with its narrower type check,
    // although the row names this class.
    static constexpr TevbQueryRow<Q> kRows[] = {
        {100, &Q::getStyleName},    {101, &Q::getProperty101}, {102, &Q::getProperty102},
        {103, &Q::getProperty103},  {104, &Q::getProperty104}, {105, &Q::getSystemName},
        {106, &Q::getLocationText}, {107, &Q::getLocationX},   {108, &Q::getLocationY},
        {109, &Q::getLocationZ},    {110, &Q::getProperty110},
    };
    // Ids from 10000 on are catalog fields, the rows come next, and what is left goes to TevQuery.
    return tevbQueryDispatch<TevQuery>(*this, obj, id, value, kCatalogBase, kRows);
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::registerProperties() {
    // The parent's ids come first, an order the derived queries repeat.
    TevQuery::registerProperties();
    tevbRegisterNamed(*this, kBaseProperties);
    return Zkad::eOk;
}

void TevbQueryTevbDbBldSrvMember::registerNamed(int32_t id, int resource, TevScheduleUnit unit) {
    registerProperty(id, tevbScheduleString(resource), unit);
}

void TevbQueryTevbDbBldSrvMember::registerCatalogProperty(int32_t base, int32_t code) {
    // The connector dimensions (codes 600 to 607) are lengths in the drawing's units.
    const bool length = code >= 600 && code <= 607;
    // The id is the same sum that the dispatch takes apart again, so base must equal the query's
    // threshold. With base 20000, code 601 becomes 20601 with a length unit, and code 901 becomes
    // 20901 without one.
    registerProperty(base + code, tevbPropertyDisplayName(code),
                     length ? TevScheduleUnit::kLength : TevScheduleUnit::kNone);
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getStyleName(ZkDbObject* obj,
                                                            TevScheduleValue& value) {
    if (TevbDbBuildingServiceMember* member = TevbDbBuildingServiceMember::cast(obj)) {
        static char kKind; // its address names the kind of answer
        const ZkDbObjectId styleId = member->getStyleId();
        return tevScheduleSharedValue(&kKind, styleId, 0, value, [&styleId](TevScheduleValue& v) {
            std::string name;
            {
                // The inner block closes the style again before the library call below is given
                // the same id.
                ZkDbObjectPointer<TevDbDictRecord> style(styleId, ZkDb::kForRead);
                if (style) style->getName(name);
            }
            // The name is empty both when the style did not open and when it has none; either way
            // the library's style name is used instead.
            if (!name.empty()) {
                v.setText(name);
                return Zkad::eOk;
            }
            return tevScheduleStyleName(styleId, v);
        });
    }
    if (TevDbDictRecord* style = TevDbDictRecord::cast(obj)) {
        std::string name;
        style->getName(name);
        if (!name.empty()) {
            value.setText(name);
            return Zkad::eOk;
        }
        // The style is already open, so the cast selects the form that takes the object, not the
        // one that takes an id.
        return tevScheduleStyleName(static_cast<const ZkDbObject*>(obj), value);
    }
    return Zkad::eWrongObjectType;
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getProperty101(ZkDbObject* obj,
                                                              TevScheduleValue& value) {
    // The same name appears twice because the function is overloaded: the template parameter types
    // select the form by id first and the form by object second. 102 and 103 work the same way.
    return libraryStyleValue<&tevScheduleStyleValueA, &tevScheduleStyleValueA>(obj, value);
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getProperty102(ZkDbObject* obj,
                                                              TevScheduleValue& value) {
    return libraryStyleValue<&tevScheduleStyleValueB, &tevScheduleStyleValueB>(obj, value);
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getProperty103(ZkDbObject* obj,
                                                              TevScheduleValue& value) {
    return libraryStyleValue<&tevScheduleStyleValueC, &tevScheduleStyleValueC>(obj, value);
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getProperty104(ZkDbObject* obj,
                                                              TevScheduleValue& value) {
    static char kKind; // its address names the kind of answer
    return tevbStyleAnswer<TevbDbBuildingServiceMember, TevbDbDictRecord>(
        obj, value, &kKind, 0, Zkad::eWrongObjectType,
        [](TevbDbDictRecord& style, TevScheduleValue& v) {
            // This answer is a Boolean, read from a TevbDbDictRecord, while 101 to 103 accept a
            // TevDbDictRecord.
            v.setBoolean(style.isFlagSet());
            return Zkad::eOk;
        });
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getSystemName(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    // A system definition answers with its own name, even an empty one.
    if (TevbDbSystemDef* system = TevbDbSystemDef::cast(obj)) {
        std::string name;
        system->getName(name);
        value.setText(name);
        return Zkad::eOk;
    }
    TevbDbBuildingServiceMember* member = TevbDbBuildingServiceMember::cast(obj);
    if (!member) return Zkad::eWrongObjectType;
    TevbDistinctTexts names;
    // The member's own system is added before those of its connections. A member in system A with
    // connections in A and B gives "A;B".
    addSystemName(member->getSystemId(), names);
    for (int32_t i = 0; i < member->getConnectionComponentCount(); ++i)
        if (const TevbConnectionComponentMember* c =
                static_cast<const TevbDbBuildingServiceMember*>(member)->getConnectionComponent(i))
            addSystemName(c->getSystemId(), names);
    // Set even when no name was found, so a member without systems shows a blank and not an
    // earlier value.
    value.setText(names.joined(";"));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getLocationText(ZkDbObject* obj,
                                                               TevScheduleValue& value) {
    // This is display text, with each coordinate already formatted as a length. 107 to 109 return
    // the bare numbers and leave the formatting to the registered unit.
    return placementAnswer(obj, value, [](TevScheduleValue& v, const TevImpLayoutTool& tool) {
        const ZkGePoint3d& p = tool.location();
        v.setText(tevbScheduleMessage(kLocationMessage,
                                      {tevFormatLengthDefault(p.x), tevFormatLengthDefault(p.y),
                                       tevFormatLengthDefault(p.z)}));
    });
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getLocationX(ZkDbObject* obj,
                                                            TevScheduleValue& value) {
    return locationCoordinate(obj, value, &ZkGePoint3d::x);
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getLocationY(ZkDbObject* obj,
                                                            TevScheduleValue& value) {
    return locationCoordinate(obj, value, &ZkGePoint3d::y);
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getLocationZ(ZkDbObject* obj,
                                                            TevScheduleValue& value) {
    return locationCoordinate(obj, value, &ZkGePoint3d::z);
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getProperty110(ZkDbObject* obj,
                                                              TevScheduleValue& value) {
    return placementAnswer(obj, value, [](TevScheduleValue& v, const TevImpLayoutTool& tool) {
        // The angle goes through the default angle format first and is then set as number text,
        // unlike the coordinates, which are set as reals.
        v.setNumberText(tevFormatAngleDefault(tool.rotation()));
    });
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getElevationText(ZkDbObject* obj,
                                                                TevScheduleValue& value,
                                                                bool descriptions) {
    const TevImpLayoutTool* tool = placementOf(obj);
    if (!tool) return Zkad::eWrongObjectType;
    Elevations scratch;
    const Elevations& elevations = elevationsOf(obj->database(), scratch);
    // Not applicable is answered in two places: here when the drawing lists no elevations, and
    // below when none of the readable ones matches the member's height.
    if (!elevations.any) return Zkad::eNotApplicable;
    const double z = tool->location().z;
    // Only an elevation at the member's own height counts, within the library's point tolerance;
    // the nearest level below is not looked for. Several elevations at that height are joined.
    const double tol = ZkGeContext::gTol.equalPoint();
    TevbDistinctTexts texts;
    for (const Elevation& elevation : elevations.list) {
        if (std::fabs(elevation.z - z) > tol) continue;
        texts.add(descriptions ? elevation.description : elevation.name);
    }
    if (texts.empty()) return Zkad::eNotApplicable;
    value.setText(texts.joined(";"));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getCatalogProperty(ZkDbObject* obj,
                                                                  TevScheduleValue& value,
                                                                  int32_t code) {
    // Cleared first, so that a path which sets nothing leaves a blank and not the value of an
    // earlier column.
    value.setText(std::string());
    static char kKind; // its address names the kind of answer
    // The code is the sub-key. Without it, fields 901 and 902 of one style would share a single
    // answer.
    return tevbStyleAnswer<TevbDbBuildingServiceMember, TevbDbDictRecord>(
        obj, value, &kKind, code, Zkad::eOk, [code](TevbDbDictRecord& style, TevScheduleValue& v) {
            // v can be a different object from the value cleared above, and getCatalogValue
            // returns before clearing it when the style has no catalog record.
            v.setText(std::string());
            return getCatalogValue(style.getPartCatalogData(), v, code);
        });
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getCatalogValue(TevbPartCatalogData* record,
                                                               TevScheduleValue& value,
                                                               int32_t code) {
    if (!record) return Zkad::eNotApplicable;
    value.setText(std::string());
    const int32_t n = fieldCountOf(record, code);
    // A lone field is looked up by code only, so its instance number does not matter. Without an
    // enumerated text it keeps its stored type, and a double stays a number.
    if (n < 2) {
        TevbPartCatalogDataField* field = fieldOf(record, code);
        if (!field) return Zkad::eNotApplicable;
        std::string text;
        if (catalogEnumText(field, code, text)) {
            value.setText(text);
            return Zkad::eOk;
        }
        return catalogFieldToVariant(field, value);
    }
    TevbDistinctTexts texts;
    bool typed = false;
    // Instances are expected to be numbered 1 to n without gaps. Two fields numbered 1 and 3 give
    // n = 2, the lookup of instance 2 fails, and the whole answer is not applicable.
    for (int32_t i = 1; i <= n; ++i) {
        TevbPartCatalogDataField* field = nullptr;
        if (!record->findFieldInstance(code, i, field) || !field) return Zkad::eNotApplicable;
        std::string text;
        if (!catalogEnumText(field, code, text)) {
            Zkad::ErrorStatus es = catalogFieldToText(field, text);
            if (es != Zkad::eOk) return es;
            // Remembers that a text was made from a stored value, which the single-text case below
            // needs to know.
            typed = true;
        }
        texts.add(text);
    }
    // Every instance gave the same text. If it came from a stored value, the first instance is
    // converted again with its type: three fields holding 2.5 answer the real 2.5, not a text.
    if (texts.size() == 1) {
        if (!typed) {
            value.setText(texts.texts().front());
            return Zkad::eOk;
        }
        TevbPartCatalogDataField* first = nullptr;
        if (!record->findFieldInstance(code, 1, first) || !first) return Zkad::eNotApplicable;
        return catalogFieldToVariant(first, value);
    }
    // Differing values can only be shown as text: "A", "B" and "A" become "A;B".
    value.setText(texts.joined(";"));
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbQueryTevbDbBldSrvMember::catalogFieldToVariant(const TevbPartCatalogDataField* field,
                                                   TevScheduleValue& value) {
    if (!field) return Zkad::eInvalidInput;
    switch (field->getValueType()) {
    case TevbPartCatalogDataField::kDoubleValue: {
        // The getters' results are not checked in these cases, so the initial value is what is set
        // if a getter does not write one.
        double v = 0.0;
        field->getDoubleValue(v);
        value.setReal(v);
        return Zkad::eOk;
    }
    case TevbPartCatalogDataField::kInt32Value: {
        int32_t v = 0;
        field->getIntValue(v);
        value.setInteger(v);
        return Zkad::eOk;
    }
    case TevbPartCatalogDataField::kBoolValue: {
        bool v = false;
        field->getBoolValue(v);
        value.setBoolean(v);
        return Zkad::eOk;
    }
    case TevbPartCatalogDataField::kStringValue: {
        std::string v;
        field->getStringValue(v);
        value.setText(v);
        return Zkad::eOk;
    }
    default:
        return Zkad::eInvalidInput;
    }
}

Zkad::ErrorStatus
TevbQueryTevbDbBldSrvMember::catalogFieldToText(const TevbPartCatalogDataField* field,
                                                std::string& text) {
    if (!field) return Zkad::eInvalidInput;
    switch (field->getValueType()) {
    case TevbPartCatalogDataField::kDoubleValue: {
        double v = 0.0;
        field->getDoubleValue(v);
        // A double is written as a length whatever its code is, whereas catalogFieldToVariant
        // hands out the bare number.
        text = tevFormatLengthDefault(v);
        return Zkad::eOk;
    }
    case TevbPartCatalogDataField::kInt32Value: {
        int32_t v = 0;
        field->getIntValue(v);
        text = tevFormatIntegerDefault(v);
        return Zkad::eOk;
    }
    case TevbPartCatalogDataField::kBoolValue: {
        bool v = false;
        field->getBoolValue(v);
        text = tevFormatBooleanDefault(v);
        return Zkad::eOk;
    }
    case TevbPartCatalogDataField::kStringValue:
        field->getStringValue(text);
        return Zkad::eOk;
    default:
        return Zkad::eInvalidInput;
    }
}

bool TevbQueryTevbDbBldSrvMember::catalogEnumText(const TevbPartCatalogDataField* field,
                                                  int32_t code, std::string& text) {
    // False means there is no enumerated text, not that something failed; callers then convert the
    // field by its type. The key is read only from a string field.
    if (!field || !tevbIsEnumeratedField(code)) return false;
    if (field->getValueType() != TevbPartCatalogDataField::kStringValue) return false;
    std::string key;
    field->getStringValue(key);
    return tevbEnumeratedFieldText(code, key, text);
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getSizeText(TevbPartCatalogData* record,
                                                           TevScheduleValue& value,
                                                           const ZkDbObjectId& profileId) {
    int32_t shape = -1;
    Zkad::ErrorStatus es = profileShape(profileId, shape);
    if (es != Zkad::eOk) return es;
    int32_t first = 0, second = 0;
    // The two-field shapes put the higher code first, the reverse of getDimensionA and
    // getDimensionB. For shape 0 with 604 = 200 and 603 = 100, the message receives the text of
    // 200, then that of 100. Shape 1 has one field and answers it as a typed value, not as a
    // message.
    switch (shape) {
    case 1:
        return typedField(record, 600, value);
    case 0:
        first = 604, second = 603;
        break;
    case 2:
        first = 606, second = 605;
        break;
    default:
        return Zkad::eInvalidInput;
    }
    TevbPartCatalogDataField* a = record ? fieldOf(record, first) : nullptr;
    TevbPartCatalogDataField* b = record ? fieldOf(record, second) : nullptr;
    // Both fields must exist; half a size is not shown.
    if (!a || !b) return Zkad::eInvalidInput;
    std::string ta, tb;
    if ((es = catalogFieldToText(a, ta)) != Zkad::eOk) return es;
    if ((es = catalogFieldToText(b, tb)) != Zkad::eOk) return es;
    value.setText(tevbScheduleMessage(kSizeMessage, {ta, tb}));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getDimensionA(TevbPartCatalogData* record,
                                                             TevScheduleValue& value,
                                                             const ZkDbObjectId& profileId) {
    return dimension(record, value, profileId, false);
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getDimensionB(TevbPartCatalogData* record,
                                                             TevScheduleValue& value,
                                                             const ZkDbObjectId& profileId) {
    return dimension(record, value, profileId, true);
}

Zkad::ErrorStatus TevbQueryTevbDbBldSrvMember::getUnitText(ZkDbObject* obj, int32_t kind,
                                                           TevScheduleValue& value) {
    // Cleared first, so the early returns leave a blank. An unknown kind also gives a blank, but
    // with success.
    value.setText(std::string());
    if (!obj) return Zkad::eNullObjectPointer;
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(obj->database(), false),
                                               ZkDb::kForRead);
    if (!setup) return Zkad::eNullObjectPointer;
    const bool imperial = tevIsImperialUnitCode(setup->unitCode());
    switch (kind) {
    case 0:
        value.setText(tevUnitText(setup->unitCode()));
        break;
    case 1: {
        // The unit the drawing's area conversion gives: square feet or metres; the square of
        // the drawing unit when the conversion does not know it (and leaves areas as they are).
        const int base = imperial ? kTevUnitFeet : kTevUnitMeters;
        double factor = 1.0;
        // Only the result of this trial conversion matters; the factor is not used.
        const bool known = tevConvertUnitValue(1.0, setup->unitCode(), base, factor);
        value.setText(tevAreaUnitText(known ? base : setup->unitCode()));
        break;
    }
    case 2:
        // Kinds 2 and 4 pick their text by measuring system; kind 3 has one text for both.
        value.setText(tevbScheduleString(imperial ? 745 : 747));
        break;
    case 3:
        value.setText(tevbScheduleString(748));
        break;
    case 4:
        value.setText(tevbScheduleString(imperial ? 746 : 744));
        break;
    default:
        break;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbQueryTevbDbBldSrvMember::getFamilySystemAbbreviation(ZkDbObject* obj, ZkRxClass* family,
                                                         TevScheduleValue& value) {
    std::string abbreviation;
    // Answered before the family is tested, so a system definition works with whatever family is
    // passed, even null.
    if (TevbDbSystemDef* system = TevbDbSystemDef::cast(obj)) {
        system->getAbbreviation(abbreviation);
        value.setText(abbreviation);
        return Zkad::eOk;
    }
    TevbDbBuildingServiceMember* member = TevbDbBuildingServiceMember::cast(obj);
    // The order matters: a successful cast shows that obj is not null before isKindOf is called on
    // it.
    if (!member || !family || !obj->isKindOf(family)) return Zkad::eWrongObjectType;
    static char kKind; // its address names the kind of answer
    const ZkDbObjectId systemId = member->getSystemId();
    // The key leaves out the family because the abbreviation depends on the system alone; members
    // of different families in one system share the answer.
    return tevScheduleSharedValue(&kKind, systemId, 0, value, [&systemId](TevScheduleValue& v) {
        return tevbOpenedText<TevbDbSystemDef>(systemId, v, &TevbDbSystemDef::getAbbreviation);
    });
}

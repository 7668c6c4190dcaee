/*
 * Answers and registers the schedule columns of multi-segment members, flexible runs, custom
 * fittings and wires. The simpler queries are driven by a table holding a catalog threshold,
 * id-to-getter rows, names with units, and catalog codes; the pipe custom fitting and the wire
 * dispatch by hand. A request climbs from the derived query to its parent: catalog ids are split
 * off at the threshold, own ids go to their getter, and the rest moves up. Answering and
 * registering use separate lists, so a new id has to be added to both.
 */
#include "tessaly45/schedule/flexqueries.h"

#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/electrical/wirecircuits.h"
#include "tessaly45/schedule/familyqueries.h"
#include "tessaly45/schedule/wirevalues.h"
#include "tevbenummap/enummap.h"

TEVB_DEFINE_QUERY(TevbQueryTevbDbPipeCustomFitting, TevbQueryTevbDbBldSrvMember,
                  TevbDbPipeCustomFitting)
TEVB_DEFINE_QUERY(TevbQueryTevbDbWire, TevbQueryTevbDbMultiSegment, TevbDbWire)

TEVB_DEFINE_COMPSPEC(DuctFlex)
TEVB_DEFINE_COMPSPEC(PipeFlex)
TEVB_DEFINE_COMPSPEC(DuctCustomFitting)
TEVB_DEFINE_COMPSPEC(PipeCustomFitting)
TEVB_DEFINE_COMPSPEC(Wire)

// Multi-segment members.

const TevbQueryTable<TevbQueryTevbDbMultiSegment> kMultiSegmentQuery = {
    kTevbFamilyThreshold,
    {{3000, &TevbQueryTevbDbMultiSegment::getSummedLength},
     {3002, &TevbQueryTevbDbMultiSegment::getSystemAbbreviation}},
    {{3000, 667, kTevbLengthUnit}, {3002, 703}},
    {}};

TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbMultiSegment, TevbQueryTevbDbBldSrvMember,
                        TevbDbMultiSegment, kMultiSegmentQuery)

Zkad::ErrorStatus TevbQueryTevbDbMultiSegment::getSystemName(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    // The system definition is let through because the parent getter answers it with its own name.
    // Other kinds of member, which the parent would accept, are turned away here.
    if (!TevbDbSystemDef::cast(obj) && !TevbDbMultiSegment::cast(obj))
        return Zkad::eWrongObjectType;
    return TevbQueryTevbDbBldSrvMember::getSystemName(obj, value);
}

Zkad::ErrorStatus TevbQueryTevbDbMultiSegment::getSummedLength(ZkDbObject* obj,
                                                               TevScheduleValue& value) {
    // The chain's length: each swept segment's path over its whole interval; a missing
    // segment adds nothing.
    return tevbAnswerOf(obj, value, &TevbDbMultiSegment::getChainLength);
}

Zkad::ErrorStatus TevbQueryTevbDbMultiSegment::getSystemAbbreviation(ZkDbObject* obj,
                                                                     TevScheduleValue& value) {
    // Passing the class narrows the shared getter to multi-segment members; a system definition is
    // still answered, with its own abbreviation.
    return getFamilySystemAbbreviation(obj, TevbDbMultiSegment::desc(), value);
}

// Flexible ducts and pipes share one table: the system names at 3001, then the catalog codes of
// the type (the pipe's 601).

namespace {

// Each code in the pack becomes one catalog column above the threshold, so 601 is offered as
// 20601. With an empty pack, as for the duct, no catalog column is listed.
template <class Q, int32_t... catalogCodes>
const TevbQueryTable<Q> kFlexQuery = {
    kTevbTypeThreshold, {{3001, &Q::getSystemName}}, {{3001, 702}}, {catalogCodes...}};

} // namespace

// The pipe's table argument stands in parentheses because the comma in its template arguments
// would otherwise split it into two macro arguments.
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbDuctFlex, TevbQueryTevbDbMultiSegment, TevbDbDuctFlex,
                        kFlexQuery<TevbQueryTevbDbDuctFlex>)
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbPipeFlex, TevbQueryTevbDbMultiSegment, TevbDbPipeFlex,
                        (kFlexQuery<TevbQueryTevbDbPipeFlex, 601>))

// Custom fittings: the duct's query answers the member query's ids and its catalog fields only;
// the pipe's adds its connection widths.

const TevbQueryTable<TevbQueryTevbDbDuctCustomFitting> kDuctCustomFittingQuery = {
    kTevbFamilyThreshold, {}, {}, {}};

TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbDuctCustomFitting, TevbQueryTevbDbBldSrvMember,
                        TevbDbDuctCustomFitting, kDuctCustomFittingQuery)

Zkad::ErrorStatus TevbQueryTevbDbPipeCustomFitting::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                                     TevScheduleValue& value) {
    // With the threshold at 15000, id 15601 asks for catalog field 601.
    if (id >= kTevbFamilyThreshold)
        return getCatalogProperty(obj, value, id - kTevbFamilyThreshold);
    if (id == 1250) return getConnectionWidths(obj, value);
    return TevbQueryTevbDbBldSrvMember::getPropertyValue(obj, id, value);
}

Zkad::ErrorStatus TevbQueryTevbDbPipeCustomFitting::getConnectionWidths(ZkDbObject* obj,
                                                                        TevScheduleValue& value) {
    const TevbDbPipeCustomFitting* fitting = TevbDbPipeCustomFitting::cast(obj);
    if (!fitting) return Zkad::eWrongObjectType;
    return tevbScheduleConnectionWidths(fitting, value);
}

Zkad::ErrorStatus TevbQueryTevbDbPipeCustomFitting::registerProperties() {
    // The parent's ids go first, then 1250. It is registered directly because its name is a
    // catalog field's display name, not one of the numbered strings that tevbRegisterNamed takes.
    TevbQueryTevbDbBldSrvMember::registerProperties();
    // The widths are lengths in the drawing's units.
    registerProperty(1250, tevbPropertyDisplayName(601), TevScheduleUnit::kLength);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbWire::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                        TevScheduleValue& value) {
    // Id 20601 is field 601 here. Ids from 15000 to 19999 pass on to the multi-segment query,
    // whose lower threshold turns 15601 into the same field.
    if (id >= kTevbTypeThreshold) return getCatalogProperty(obj, value, id - kTevbTypeThreshold);
    switch (id) {
    case 8000:
    case 8017:
        return getCircuitTrace(id, obj, value);
    case 8015:
        return getDeviceCircuitNames(obj, value);
    case 8016:
        return getWireValue(obj, value);
    case 8018:
        return getFirstCircuitRunLength(obj, value);
    // Kept out of the range test below, so that 8011 goes to the parent and not to the style
    // values.
    case 8011:
        break;
    default:
        // After the cases above, this range leaves 8001 to 8010, 8012 to 8014 and 8019 to 8022.
        if (id > 8000 && id <= 8022) return getWireOrStyleValue(obj, id, value);
        break;
    }
    return TevbQueryTevbDbMultiSegment::getPropertyValue(obj, id, value);
}

Zkad::ErrorStatus TevbQueryTevbDbWire::registerProperties() {
    TevbQueryTevbDbMultiSegment::registerProperties();
    // One row for each wire id the dispatch answers itself, so 8011 has none. The three lengths
    // 8016, 8017 and 8018 carry the drawing's length unit.
    tevbRegisterNamed(*this, {{8000, 629},
                              {8018, 707, kTevbLengthUnit},
                              {8017, 708, kTevbLengthUnit},
                              {8001, 640},
                              {8002, 639},
                              {8003, 641},
                              {8004, 677},
                              {8005, 675},
                              {8006, 674},
                              {8007, 676},
                              {8008, 680},
                              {8009, 653},
                              {8010, 652},
                              {8012, 654},
                              {8013, 678},
                              {8014, 681},
                              {8015, 682},
                              {8016, 645, kTevbLengthUnit},
                              {8019, 664},
                              {8020, 663},
                              {8021, 665},
                              {8022, 679}});
    return Zkad::eOk;
}

namespace {

// The members a wire reaches, with the connector index each is reached at.
std::vector<TevbWireConnectedMember> connectedMembers(const TevbDbWire& wire) {
    std::vector<ZkDbObjectId> ids;
    std::vector<int32_t> indices;
    std::vector<TevbWireConnectedMember> members;
    // A failed read gives an empty list, which callers cannot tell from a wire that reaches
    // nothing.
    if (wire.getConnectedMembers(ids, indices) != Zkad::eOk) return members;
    // The two lists run in parallel; stopping at the shorter one keeps an id from being paired
    // with an index that does not exist.
    for (size_t i = 0; i < ids.size() && i < indices.size(); ++i)
        members.push_back({ids[i], indices[i]});
    return members;
}

} // namespace

Zkad::ErrorStatus TevbQueryTevbDbWire::getCircuitTrace(int32_t id, ZkDbObject* obj,
                                                       TevScheduleValue& value) {
    const TevbDbWire* wire = TevbDbWire::cast(obj);
    if (!wire) return Zkad::eWrongObjectType;
    std::vector<ZkDbObjectId> circuits;
    double load = 0.0, length = 0.0;
    // The status is handed on with the id, so that one function decides between the circuits
    // (8000) and the length (8017) and passes on a failed trace. The load is collected by the
    // trace but plays no part in either answer.
    const Zkad::ErrorStatus traced =
        tevbCollectWireCircuitsByIds({wire->objectId()}, circuits, load, length, wire->database());
    return tevbScheduleCircuitTrace(id, traced, circuits, length, value);
}

Zkad::ErrorStatus TevbQueryTevbDbWire::getDeviceCircuitNames(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    const TevbDbWire* wire = TevbDbWire::cast(obj);
    if (!wire) return Zkad::eWrongObjectType;
    return tevbScheduleDeviceCircuitNames(connectedMembers(*wire), value);
}

Zkad::ErrorStatus TevbQueryTevbDbWire::getWireValue(ZkDbObject* obj, TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbWire::getWiringElevation);
}

Zkad::ErrorStatus TevbQueryTevbDbWire::getFirstCircuitRunLength(ZkDbObject* obj,
                                                                TevScheduleValue& value) {
    const TevbDbWire* wire = TevbDbWire::cast(obj);
    if (!wire) return Zkad::eWrongObjectType;
    return tevbScheduleFirstCircuitRunLength(connectedMembers(*wire), wire->database(), value);
}

Zkad::ErrorStatus TevbQueryTevbDbWire::getWireOrStyleValue(ZkDbObject* obj, int32_t id,
                                                           TevScheduleValue& value) {
    // A schedule may list the styles themselves, so a wire style is tried first and answers from
    // its own values, without group texts.
    if (const TevbDbWireStyle* style = TevbDbWireStyle::cast(obj))
        return tevbWireStyleValue(*style, id, value);
    const TevbDbWire* wire = TevbDbWire::cast(obj);
    if (!wire) return Zkad::eInvalidInput;
    if (id < 8001 || id > 8022) return Zkad::eWrongObjectType;
    // The wire's own group texts take precedence; the style is opened only for ids they do not
    // cover.
    if (tevbWireGroupText(*wire, id, value)) return Zkad::eOk;
    // These ids belong to other getters, so the dispatch does not send them here; a direct call
    // with one is refused before the style is opened.
    if (id == 8011 || (id >= 8015 && id <= 8018)) return Zkad::eWrongObjectType;
    ZkDbObjectPointer<TevbDbWireStyle> style(wire->getStyleId(), ZkDb::kForRead);
    // Success with the value left as it was: a wire without a readable style does not count as an
    // error.
    if (!style) return Zkad::eOk;
    return tevbWireStyleValue(*style.object(), id, value);
}

/*
 * Turns property ids into schedule values for generic parts, fixtures, devices and panels, and
 * registers the names of those ids. The part, air terminal, VAV box, sprinkler and panel queries
 * are tables of ids, getters and name resources, while the fixture and device queries pick the
 * getter in their own getPropertyValue. Device values can lead through several objects: the
 * circuit of the first connector is opened, and either its own copied panel values answer or the
 * panel it names does, through the panel query. Each id that is registered must also be answered,
 * so tables and dispatch change together. Objects are opened for read in narrow scopes, and a
 * circuit is closed again before its panel is opened.
 */
#include "tessaly45/schedule/mvpartqueries.h"

#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuitloads.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/schedule/mvpartvalues.h"
#include "tessaly45/schedule/querysupport.h"
#include "tessaly45/schedule/scheduletext.h"
#include "tevbase/registries.h"
#include "tevbenummap/enummap.h"

// Fixtures are generic parts narrowed by classification, so their query runs over TevbDbMvPart,
// while devices have a class of their own. Both classes write getPropertyValue and
// registerProperties out further down.
TEVB_DEFINE_QUERY(TevbQueryTevbDbFixture, TevbQueryTevbDbMvPartBase, TevbDbMvPart)
TEVB_DEFINE_QUERY(TevbQueryTevbDbDevice, TevbQueryTevbDbMvPartBase, TevbDbDevice)
TEVB_DEFINE_COMPSPEC(MvPart)
TEVB_DEFINE_COMPSPEC(Device)
TEVB_DEFINE_COMPSPEC(Panel)

namespace {

// The records of the built-in classification codes of the generic parts' styles in the drawing,
// looked up by their enumeration names: a code without a name or a failing lookup ends the list
// with its status; a code the drawing holds no record of is left out. Asking changes nothing in
// the drawing.
Zkad::ErrorStatus partClassifications(ZkDbDatabase* db, std::initializer_list<uint32_t> codes,
                                      std::vector<ZkDbObjectId>& ids) {
    // Cleared first, so the result never mixes with ids the caller's vector held before. When a
    // later code fails, the ids found up to then stay in the list, and only the status tells that
    // it is incomplete.
    ids.clear();
    const TevClassificationManager* manager = nullptr;
    // The loop has no early exit: if several managers served the part style class, the last one
    // would be used.
    for (const TevClassificationManager* m : tevClassificationManagers())
        if (m->styleClass() == TevbDbMvPartStyle::desc()) manager = m;
    // Without a manager for part styles there is nothing to look up, which counts as success with
    // an empty list.
    if (!manager) return Zkad::eOk;
    for (uint32_t code : codes) {
        const std::string name = tevbClassificationName(static_cast<int32_t>(code));
        // An unnamed code is an error, unlike a named code the drawing has no record of, which is
        // merely skipped below.
        if (name.empty()) return Zkad::eInvalidInput;
        ZkDbObjectId id;
        Zkad::ErrorStatus es = manager->lookUpClassification(db, name, id);
        if (es != Zkad::eOk) return es;
        if (!id.isNull()) ids.push_back(id);
    }
    return Zkad::eOk;
}

// One fixture property: its connector property, system type and measure.
struct FixtureRow {
    int32_t id;
    int resource;
    int32_t property;
    int32_t systemType;
    TevbFixtureMeasure measure;
};
// Property 640 is summed and offered for system types 1, 2 and 3; the other four properties are
// offered for types 1 and 2 only, as a least or greatest value. For example, id 305 is the least
// 641 among connectors of type 1. Both registration and lookup walk this table, so a new row needs
// no other change, but its id must differ from 300 and 301, which are answered before the table is
// searched.
const FixtureRow kFixtureRows[] = {
    {302, 636, 640, 1, TevbFixtureMeasure::kSum},
    {303, 658, 640, 2, TevbFixtureMeasure::kSum},
    {304, 692, 640, 3, TevbFixtureMeasure::kSum},
    {305, 637, 641, 1, TevbFixtureMeasure::kLeast},
    {306, 659, 641, 2, TevbFixtureMeasure::kLeast},
    {307, 634, 643, 1, TevbFixtureMeasure::kGreatest},
    {308, 656, 643, 2, TevbFixtureMeasure::kGreatest},
    {309, 638, 642, 1, TevbFixtureMeasure::kLeast},
    {310, 660, 642, 2, TevbFixtureMeasure::kLeast},
    {311, 635, 644, 1, TevbFixtureMeasure::kGreatest},
    {312, 657, 644, 2, TevbFixtureMeasure::kGreatest},
};

// The voltage of the circuit a device connector follows (its real 681): a connector whose
// circuit id cannot be read is left out; a circuit that does not open (a null id among them)
// leaves volts as it is (-2, shown "-").
bool deviceCircuitVoltage(ZkDbObject* device, int32_t connectorIndex, double& volts) {
    // Handed as a callback to tevbDeviceConnectorVoltages by getConnectorVoltages. The result
    // tells whether the connector counts at all, not whether a voltage was found: true with volts
    // untouched still gives the connector a place in the answer.
    ZkDbObjectId circuit;
    if (TevbDynamicProperties(device).getObjectIdValue(kTevbCircuitProperty, connectorIndex,
                                                       circuit) != Zkad::eOk)
        return false;
    ZkDbObjectPointer<TevbDbCircuit> open(circuit, ZkDb::kForRead);
    if (open) open->getRealProperty(kTevbCircuitRealProperty, volts);
    return true;
}

// The circuit of a device's first connector (684 at instance 1); 46 for an object that is no
// device, 3 when the id cannot be read.
Zkad::ErrorStatus firstConnectorCircuit(ZkDbObject* device, ZkDbObjectId& circuit) {
    // The type is tested before the dynamic property is read, so a wrong object answers 46 and not
    // 3. The id handed back may still be null or fail to open; both callers check that when they
    // open it.
    if (!TevbDbDevice::cast(device)) return Zkad::eWrongObjectType;
    if (TevbDynamicProperties(device).getObjectIdValue(kTevbCircuitProperty, 1, circuit) !=
        Zkad::eOk)
        return Zkad::eInvalidInput;
    return Zkad::eOk;
}

// The device's properties in registration order.
const TevbNamedProperty kDeviceProperties[] = {
    {7001, 669}, {7000, 705}, {7002, 661}, {7003, 645, kTevbLengthUnit},
    {7004, 684}, {7008, 685}, {7005, 686}, {7007, 687},
    {7006, 688}, {7009, 683}, {7010, 630}, {7011, 627, kTevbLengthUnit},
    {7012, 628}, {7013, 632}, {7014, 631}, {7015, 633}};

} // namespace

// The length is worked out by the member kind of the opened object, which stays open for read
// until the calculation returns. A circuit that does not open counts as length 0.0, not as an
// error.
double tevbScheduleCircuitRunLength(const ZkDbObjectId& circuitId, ZkDbDatabase* db) {
    ZkDbObjectPointer<ZkDbObject> circuit(circuitId, ZkDb::kForRead);
    if (!circuit) return 0.0;
    return tevbMemberKindOf(*circuit.object()).circuitRunLength(*circuit.object(), db);
}

// The part base.

TevbQueryTevbDbMvPartBase::TevbQueryTevbDbMvPartBase() = default;
TevbQueryTevbDbMvPartBase::~TevbQueryTevbDbMvPartBase() = default;

// A table holds, in order, the id threshold, the id and getter rows, the id and name resource
// rows, and the catalog codes. The part base adds no rows of its own; it only supplies getters
// that derived tables point to.
const TevbQueryTable<TevbQueryTevbDbMvPartBase> kMvPartBaseQuery = {
    kTevbFamilyThreshold, {}, {}, {}};

TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbMvPartBase, TevbQueryTevbDbBldSrvMember, TevbDbMvPartBase,
                        kMvPartBaseQuery)

Zkad::ErrorStatus TevbQueryTevbDbMvPartBase::getFlowRate(ZkDbObject* obj, TevScheduleValue& value) {
    // Narrower than the queried class: an object of TevbDbMvPartBase that is no TevbDbMvPart
    // answers 46.
    if (!TevbDbMvPart::cast(obj)) return Zkad::eWrongObjectType;
    return tevbScheduleFlowRate(obj, value);
}

Zkad::ErrorStatus TevbQueryTevbDbMvPartBase::getProperty958(ZkDbObject* obj,
                                                            TevScheduleValue& value) {
    if (!TevbDbMvPart::cast(obj)) return Zkad::eWrongObjectType;
    return tevbScheduleDynamicReal(obj, 958, value);
}

// Generic parts: all of them, or those of the classifications of air terminals and VAV boxes
// (one table: their flow at 300) and of sprinklers (the dynamic real 958 at 350).

namespace {

// Generic parts add only catalog codes. Of these, 801, 502 and 501 are enumerated and can show a
// display text for their key, while 802 shows its field value as it is.
const TevbQueryTable<TevbQueryTevbDbMvPart> kMvPartQuery = {
    kTevbTypeThreshold, {}, {}, {801, 802, 502, 501}};
// A template because the rows are typed by the query class. Air terminals and VAV boxes thus share
// one definition of id 300 and name resource 649, and a change here reaches both.
template <class Q>
const TevbQueryTable<Q> kFlowPartQuery = {
    kTevbTypedPartThreshold, {{300, &Q::getFlowRate}}, {{300, 649}}, {}};
const TevbQueryTable<TevbQueryTevbDbSprinkler> kSprinklerQuery = {
    kTevbTypedPartThreshold, {{350, &TevbQueryTevbDbSprinkler::getProperty958}}, {{350, 666}}, {}};

} // namespace

// These four queries all run over TevbDbMvPart. Air terminals, VAV boxes and sprinklers are told
// apart only by the classification filters defined below, not by the type of the object, so their
// getters accept any generic part.
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbMvPart, TevbQueryTevbDbMvPartBase, TevbDbMvPart,
                        kMvPartQuery)
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbAirTerminal, TevbQueryTevbDbMvPartBase, TevbDbMvPart,
                        kFlowPartQuery<TevbQueryTevbDbAirTerminal>)
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbMvPartVavBox, TevbQueryTevbDbMvPartBase, TevbDbMvPart,
                        kFlowPartQuery<TevbQueryTevbDbMvPartVavBox>)
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbSprinkler, TevbQueryTevbDbMvPartBase, TevbDbMvPart,
                        kSprinklerQuery)

// The classification filter of a classified part query: the drawing's records of its codes.
#define TEVB_PART_CLASSIFICATIONS(CLASS, ...)                                                      \
    Zkad::ErrorStatus CLASS::getClassificationFilter(ZkDbDatabase* db,                             \
                                                     std::vector<ZkDbObjectId>& ids) const {       \
        return partClassifications(db, {__VA_ARGS__}, ids);                                        \
    }
TEVB_PART_CLASSIFICATIONS(TevbQueryTevbDbAirTerminal, 1002)
TEVB_PART_CLASSIFICATIONS(TevbQueryTevbDbMvPartVavBox, 1044)
TEVB_PART_CLASSIFICATIONS(TevbQueryTevbDbSprinkler, 1067)
TEVB_PART_CLASSIFICATIONS(TevbQueryTevbDbFixture, 1012, 1013, 1017, 1018, 1019, 1020, 1032, 1034,
                          1035, 1036, 1040, 1045, 1056, 1057)
#undef TEVB_PART_CLASSIFICATIONS

// Fixtures.

Zkad::ErrorStatus TevbQueryTevbDbFixture::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                           TevScheduleValue& value) {
    // Tested first, so ids from the threshold up never reach the fixture table: kTevbTypeThreshold
    // + 801 asks for catalog field 801.
    if (id >= kTevbTypeThreshold) return getCatalogProperty(obj, value, id - kTevbTypeThreshold);
    // Ids have meaning only within one query: 300 is a text here but the flow rate in the air
    // terminal and VAV box tables.
    if (id == 300 || id == 301) {
        if (!TevbDbMvPart::cast(obj)) return Zkad::eWrongObjectType;
        return tevbFixtureText(obj, id, value);
    }
    // For id 304 the matching row gives property 640, system type 3 and kSum, so the value is the
    // sum of 640 over that system type. An id without a row falls through to the part base.
    for (const FixtureRow& r : kFixtureRows) {
        if (r.id != id) continue;
        if (!TevbDbMvPart::cast(obj)) return Zkad::eWrongObjectType;
        return tevbFixtureConnectorValue(obj, r.property, r.systemType, r.measure, value);
    }
    return TevbQueryTevbDbMvPartBase::getPropertyValue(obj, id, value);
}

// The base properties are registered before the fixture's own. The rows come from the table
// getPropertyValue searches, which keeps names and answers in step.
Zkad::ErrorStatus TevbQueryTevbDbFixture::registerProperties() {
    TevbQueryTevbDbMvPartBase::registerProperties();
    tevbRegisterNamed(*this, {{300, 648}, {301, 647}});
    for (const FixtureRow& r : kFixtureRows)
        registerNamed(r.id, r.resource);
    return Zkad::eOk;
}

// Devices.

Zkad::ErrorStatus TevbQueryTevbDbDevice::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                          TevScheduleValue& value) {
    // The two ranges that need a circuit are taken out first, because their getters serve several
    // ids and so take the id as an argument, which the row table cannot pass. Only 7000 to 7003
    // are left for the rows.
    if (id >= 7004 && id <= 7009) return getCircuitOrPanelValue(id, obj, value);
    if (id >= 7010 && id <= 7015) return getCircuitValue(id, obj, value);
    using Q = TevbQueryTevbDbDevice;
    static constexpr TevbQueryRow<Q> kRows[] = {
        {7000, &Q::getConnectorVoltages},
        {7001, &Q::getConnectedLoad},
        {7002, &Q::getDeviceText},
        {7003, &Q::getWiringElevation},
    };
    return tevbQueryDispatch<TevbQueryTevbDbMvPartBase>(*this, obj, id, value,
                                                        kTevbTypedPartThreshold, kRows);
}

// kDeviceProperties lists the ids 7000 to 7015 once each, and getPropertyValue has a branch or row
// for every one of them. An id added to one place must be added to the other.
Zkad::ErrorStatus TevbQueryTevbDbDevice::registerProperties() {
    TevbQueryTevbDbMvPartBase::registerProperties();
    tevbRegisterNamed(*this, kDeviceProperties);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbDevice::getConnectedLoad(ZkDbObject* obj,
                                                          TevScheduleValue& value) {
    if (!TevbDbDevice::cast(obj)) return Zkad::eWrongObjectType;
    return tevbDeviceConnectedLoad(obj, value);
}

Zkad::ErrorStatus TevbQueryTevbDbDevice::getConnectorVoltages(ZkDbObject* obj,
                                                              TevScheduleValue& value) {
    if (!TevbDbDevice::cast(obj)) return Zkad::eWrongObjectType;
    // The helper walks the connectors and asks deviceCircuitVoltage for each one's voltage, so the
    // rule for leaving a connector out lives in that callback.
    return tevbDeviceConnectorVoltages(obj, &deviceCircuitVoltage, value);
}

Zkad::ErrorStatus TevbQueryTevbDbDevice::getDeviceText(ZkDbObject* obj, TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbDevice::getDeviceText);
}

Zkad::ErrorStatus TevbQueryTevbDbDevice::getWiringElevation(ZkDbObject* obj,
                                                            TevScheduleValue& value) {
    // The class is named explicitly as the template argument, so the object is checked as a
    // TevbDbDevice and not by the type of the method pointer.
    return tevbAnswerOfClass<TevbDbDevice>(obj, value, &TevbDbDevice::getWiringElevation);
}

// Answers 7010 to 7015 from the circuit of the device's first connector only; circuits on further
// connectors do not show here. 46 or 3 comes from finding the circuit id, and eNotApplicable means
// the circuit did not open or its loads could not be evaluated.
Zkad::ErrorStatus TevbQueryTevbDbDevice::getCircuitValue(int32_t id, ZkDbObject* obj,
                                                         TevScheduleValue& value) {
    ZkDbObjectId circuitId;
    Zkad::ErrorStatus es = firstConnectorCircuit(obj, circuitId);
    if (es != Zkad::eOk) return es;
    ZkDbDatabase* db = obj->database();
    std::string name;
    {
        // The block closes the circuit before evaluate and tevbScheduleCircuitRunLength work from
        // its id again. The name is copied out while the circuit is open. Opening it for every id
        // also makes 7011 answer eNotApplicable, not length 0, when the circuit is missing.
        ZkDbObjectPointer<TevbDbCircuit> open(circuitId, ZkDb::kForRead);
        if (!open) return Zkad::eNotApplicable;
        name = open->getCircuitName();
    }
    // A circuit that does not open has no loads: its values stay empty rather than zero.
    TevbCircuit circuit;
    // Only the loads need the evaluation; the name (7010) and run length (7011) skip it and cannot
    // fail through it.
    if (id >= 7012 && circuit.evaluate(circuitId, db, nullptr, nullptr) != Zkad::eOk)
        return Zkad::eNotApplicable;
    // The loads 7012 to 7015, in order.
    using Load = double (TevbCircuit::*)() const;
    // The position in this array is the id less 7012, so the order is binding: 7012 takes entry 0
    // and 7015 entry 3, the total.
    static constexpr Load kLoads[] = {&TevbCircuit::getKind2001Load, &TevbCircuit::getKind2000Load,
                                      &TevbCircuit::getOtherKindLoad, &TevbCircuit::getTotalLoad};
    // For id 7014 the index is 2, which calls getOtherKindLoad. The upper bound keeps the index
    // inside the four entries.
    if (id == 7010)
        value.setText(name);
    else if (id == 7011)
        value.setReal(tevbScheduleCircuitRunLength(circuitId, db));
    else if (id >= 7012 && id <= 7015)
        value.setReal((circuit.*kLoads[id - 7012])());
    return Zkad::eOk;
}

// Has two sources for the same six values. A circuit with state answers from the panel values
// copied into it, and its panel is not opened; otherwise the panel itself is asked. Both paths
// must give the same kind of value for an id, or a schedule column would mix types.
Zkad::ErrorStatus TevbQueryTevbDbDevice::getCircuitOrPanelValue(int32_t id, ZkDbObject* obj,
                                                                TevScheduleValue& value) {
    ZkDbObjectId circuitId;
    Zkad::ErrorStatus es = firstConnectorCircuit(obj, circuitId);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId panelId;
    {
        ZkDbObjectPointer<TevbDbCircuit> circuit(circuitId, ZkDb::kForRead);
        if (!circuit) return Zkad::eNotApplicable;
        // This branch returns on its own, so a circuit with state answers eOk even when it lacks
        // the requested value, and value then stays as the caller passed it.
        if (circuit->hasState()) {
            // Each copied panel value is set only when the circuit holds it.
            auto real = [&](int32_t property) {
                double v = 0.0;
                if (circuit->getRealProperty(property, v) == Zkad::eOk) value.setReal(v);
            };
            int32_t integer = 0;
            std::string text;
            switch (id) {
            case 7004:
                value.setText(circuit->getThirdText());
                break;
            case 7005:
                real(kTevbPanelSecondaryValueProperty);
                break;
            case 7006:
                if (circuit->getTextProperty(kTevbPanelSecondaryNameProperty, text) == Zkad::eOk)
                    value.setText(text);
                break;
            case 7007:
                if (circuit->getIntegerProperty(kTevbPanelCodeProperty, integer) == Zkad::eOk)
                    value.setInteger(integer);
                break;
            case 7008:
                // The circuit stores a count of phases: 1 gives text 709, 3 gives text 710. A
                // failed read becomes 0 and so yields an empty text, where the other properties
                // would leave value unset.
                if (circuit->getIntegerProperty(kTevbPanelPhasesProperty, integer) != Zkad::eOk)
                    integer = 0;
                value.setText(integer == 1   ? tevbScheduleString(709)
                              : integer == 3 ? tevbScheduleString(710)
                                             : std::string());
                break;
            case 7009:
                real(kTevbPanelElevationProperty);
                break;
            default:
                break;
            }
            return Zkad::eOk;
        }
        // Copied out while the circuit is open, since the block's end closes it before the panel
        // is opened.
        panelId = circuit->getPanelId();
    }
    if (panelId.isNull()) return Zkad::eNotApplicable;
    ZkDbObjectPointer<TevbDbPanel> panel(panelId, ZkDb::kForRead);
    if (!panel) return Zkad::eNotApplicable;
    TevbQueryTevbDbPanel panelQuery;
    // Device ids 7004 to 7009 lie 1004 above the panel ids 6000 to 6005: 7004 becomes 6000, the
    // panel name, and 7009 becomes 6005, the wiring elevation. A local query object is enough,
    // since the value is computed from the opened panel.
    return panelQuery.getPropertyValue(panel.object(), id - 1004, value);
}

// Panels.

const TevbQueryTable<TevbQueryTevbDbPanel> kPanelQuery = {
    kTevbTypedPartThreshold,
    {{6000, &TevbQueryTevbDbPanel::getPanelName},
     {6001, &TevbQueryTevbDbPanel::getSecondaryValue},
     {6002, &TevbQueryTevbDbPanel::getSecondaryName},
     {6003, &TevbQueryTevbDbPanel::getPanelCode},
     {6004, &TevbQueryTevbDbPanel::getPhaseText},
     {6005, &TevbQueryTevbDbPanel::getWiringElevation}},
    {{6000, 684}, {6004, 689}, {6001, 690}, {6003, 696}, {6002, 705}, {6005, 645, kTevbLengthUnit}},
    {}};

// The ids 6000 to 6005 are also reached from the device query by subtracting 1004, so renumbering
// or reordering them changes what devices show for 7004 to 7009.
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbPanel, TevbQueryTevbDbMvPartBase, TevbDbPanel, kPanelQuery)

Zkad::ErrorStatus TevbQueryTevbDbPanel::getPanelName(ZkDbObject* obj, TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbPanel::getPanelName);
}

Zkad::ErrorStatus TevbQueryTevbDbPanel::getPhaseText(ZkDbObject* obj, TevScheduleValue& value) {
    const TevbDbPanel* panel = TevbDbPanel::cast(obj);
    if (!panel) return Zkad::eWrongObjectType;
    // Here the value is a flag and not a count: 0 gives text 709 and 1 gives 710, the texts a
    // circuit's state gives for 1 and 3 phases. Any other value gives an empty text.
    const int32_t phase = panel->isThreePhase();
    value.setText(phase == 0   ? tevbScheduleString(709)
                  : phase == 1 ? tevbScheduleString(710)
                               : std::string());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbPanel::getSecondaryValue(ZkDbObject* obj,
                                                          TevScheduleValue& value) {
    // Also answers device id 7005 when the device's circuit has no state; with state, the copied
    // real value is used instead.
    return tevbAnswerOf(obj, value, &TevbDbPanel::getSecondaryValue);
}

Zkad::ErrorStatus TevbQueryTevbDbPanel::getPanelCode(ZkDbObject* obj, TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbPanel::getPanelCode);
}

Zkad::ErrorStatus TevbQueryTevbDbPanel::getSecondaryName(ZkDbObject* obj, TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbPanel::getSecondaryName);
}

Zkad::ErrorStatus TevbQueryTevbDbPanel::getWiringElevation(ZkDbObject* obj,
                                                           TevScheduleValue& value) {
    // Registered under name resource 645 with the length unit, the same as the device's own
    // elevation at 7003; device id 7009 shows this panel value under name 683 instead.
    return tevbAnswerOfClass<TevbDbPanel>(obj, value, &TevbDbPanel::getWiringElevation);
}

/*
 * Checks what schedules show of the circuits that devices are on. The fixture makes a drawing with
 * one panel for each test; the tests add circuits and devices, tie them together through
 * properties held per connector, and then ask the device query for one property id at a time. The
 * wire tests call the scheduling functions directly, with a list of connected members or an
 * already traced list of circuits. Run lengths depend on the member kind registered for circuits,
 * which is kept outside the drawing, so tests replace it only for a limited scope.
 */
#include "tessaly45/schedule/mvpartqueries.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/schedule/wirevalues.h"

#include "support/drawing.h"
#include "tessaly45/electrical/circuit.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace schedule_devicecircuit_test {

namespace {

// A drawing with a panel, circuits fed from it and devices whose first connector names a
// circuit, for the device query's circuit and panel values.
class DeviceCircuitTest : public ::testing::Test {
protected:
    // The panel's values all differ, so an answer to 7004 to 7009 shows which panel field it was
    // read from. The phase flag is the one that changes form on the way: 0 is listed as "Single
    // Phase".
    void SetUp() override {
        TevbDictCircuit(d.get()).dictionaryId(true);
        auto* p = new TevbDbPanel;
        p->setPanelName("LP-1");
        p->setSecondaryValue(225.0);
        p->setSecondaryName("208Y/120");
        p->setPanelCode(42);
        p->setThreePhase(0);
        p->setWiringElevation(1.5);
        panel = d.appendToModelSpace(p);
    }
    // Every circuit starts with the name "C-7"; a test that must tell circuits apart renames them.
    // A null panelId makes a circuit without a panel.
    ZkDbObjectId circuit(const ZkDbObjectId& panelId, int state,
                         const std::vector<TevbCircuitPropertyValue>& values = {}) {
        ZkDbObjectId id;
        EXPECT_EQ(
            tevbCreateCircuitIn(d.get(), "C-7", "", panelId, {}, kTevbPowerSystemType, values, id),
            Zkad::eOk);
        ZkDbObjectPointer<TevbDbCircuit> open(id, ZkDb::kForWrite);
        EXPECT_TRUE(open);
        // State 0 leaves the third text unset, so "PROJECT-LP" can turn up in an answer only when
        // the circuit was made with a nonzero state.
        if (open && state) {
            open->setState(state);
            open->setThirdText("PROJECT-LP");
        }
        return id;
    }
    ZkDbObjectId deviceStyle(uint16_t kind) {
        auto* style = new TevbDbDeviceStyle;
        EXPECT_EQ(style->setDeviceKind(kind), Zkad::eOk);
        // The counter gives each style its own dictionary name (DEVICESTYLE1, DEVICESTYLE2 and so
        // on), so several devices in one test never compete for an entry.
        return d.addToNamedObjects("DEVICESTYLE" + std::to_string(++styles_), style);
    }
    // A device with one electrical connector per load, all on the circuit (none set when the
    // circuit is left out).
    ZkDbObjectId device(const ZkDbObjectId& circuitId, const std::vector<double>& loads,
                        bool setCircuit = true, uint16_t kind = 2001) {
        // The connectors go on before the device is appended; their circuit and load are written
        // afterwards, through the reopened device. Connector numbers start at 1, so loads {100,
        // 50} give connector 1 a load of 100 and connector 2 a load of 50. An empty list makes a
        // device without connectors.
        auto* dev = new TevbDbDevice;
        dev->setStyleId(deviceStyle(kind));
        for (size_t i = 0; i < loads.size(); ++i) {
            auto* c = new TevbConnectionComponentMember;
            c->setConnectorIndex(static_cast<int32_t>(i + 1));
            c->setKey(static_cast<int32_t>(i + 1));
            c->setSystemType(kTevbPowerSystemType);
            // A component the device refuses still belongs to this function, which has to delete
            // it.
            if (dev->addConnectionComponent(c) != Zkad::eOk) delete c;
        }
        const ZkDbObjectId id = d.appendToModelSpace(dev);
        ZkDbObjectPointer<TevbDbDevice> open(id, ZkDb::kForWrite);
        TevbDynamicProperties props(open.object());
        for (size_t i = 0; i < loads.size(); ++i) {
            const int32_t n = static_cast<int32_t>(i + 1);
            // Leaving the property out is not the same as writing a null id. With setCircuit true
            // and a null circuitId the property exists and can be read, a difference the voltage
            // test with a null circuit relies on.
            if (setCircuit) {
                EXPECT_EQ(props.setObjectIdValue(kTevbCircuitProperty, n, circuitId), Zkad::eOk);
            }
            EXPECT_EQ(props.setDoubleValue(kTevbLoadProperty, n, loads[i]), Zkad::eOk);
        }
        return id;
    }
    // A device whose first connector's circuit property holds a real: the id cannot be read.
    ZkDbObjectId deviceWithRealCircuitField() {
        // The device is made without a circuit property, so the field added below is the one found
        // for connector 1.
        const ZkDbObjectId id = device({}, {100}, false);
        ZkDbObjectPointer<TevbDbDevice> open(id, ZkDb::kForWrite);
        auto* f = new TevbPartCatalogDataField;
        f->setPropertyId(kTevbCircuitProperty);
        f->setInstance(1);
        f->setDoubleValue(5.0);
        EXPECT_EQ(open->getPartCatalogData()->addField(f), Zkad::eOk);
        return id;
    }
    // Points the device's connector n at another circuit.
    void setCircuit(const ZkDbObjectId& device, int32_t n, const ZkDbObjectId& circuitId) {
        // A failed ASSERT here ends only this helper, not the test that called it; the test runs
        // on with the failure recorded.
        ZkDbObjectPointer<TevbDbDevice> open(device, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        EXPECT_EQ(TevbDynamicProperties(open.object())
                      .setObjectIdValue(kTevbCircuitProperty, n, circuitId),
                  Zkad::eOk);
    }
    void rename(const ZkDbObjectId& circuitId, const std::string& name) {
        ZkDbObjectPointer<TevbDbCircuit> open(circuitId, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        EXPECT_EQ(open->setCircuitName(name), Zkad::eOk);
    }
    // The id held by a device stays as it was after this, non-null but naming an object that no
    // longer opens. Devices must therefore be put on a circuit before it is erased.
    void erase(const ZkDbObjectId& id) {
        ZkDbObjectPointer<ZkDbObject> open(id, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        open->erase();
    }
    // Each call uses a new query, so no answer can lean on an earlier one. What the caller put in
    // v is passed on as it is, which lets a test see whether the getter wrote anything.
    Zkad::ErrorStatus ask(const ZkDbObjectId& id, int32_t property, TevScheduleValue& v) {
        TevbQueryTevbDbDevice q;
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        EXPECT_TRUE(obj);
        return q.getPropertyValue(obj.object(), property, v);
    }

    TestDrawing d;
    ZkDbObjectId panel;
    int styles_ = 0;
};

double runLengthOf12(const ZkDbObjectId&, ZkDbDatabase*) {
    return 12.0;
}

// Circuits whose wires are 12 long, in place of the circuits' own kind while it lives.
class RunLength12Scope : public TevbMemberKind {
public:
    // Registering returns the kind that was in force, and the destructor puts that one back.
    // Nested scopes must end in the reverse order of their making, or a kind already destroyed
    // would be registered again.
    RunLength12Scope() : previous_(tevbRegisterMemberKind(TevbDbCircuit::desc(), this)) {}
    ~RunLength12Scope() override { tevbRegisterMemberKind(TevbDbCircuit::desc(), previous_); }
    double circuitRunLength(const ZkDbObject& circuit, ZkDbDatabase* db) const override {
        return runLengthOf12(circuit.objectId(), db);
    }

private:
    const TevbMemberKind* previous_;
};

} // namespace

// A local circuit (state 0) hands 7004 to 7009 to its panel as 6000 to 6005; a linked one
// answers its own values, each only when the circuit holds it.
TEST_F(DeviceCircuitTest, CircuitOrPanelValues) {
    const ZkDbObjectId local = device(circuit(panel, 0), {100});
    const ZkDbObjectId linked = device(circuit(panel, 1,
                                               {{956, 20.0},
                                                {954, std::string("CU")},
                                                {951, int32_t(3)},
                                                {952, int32_t(3)},
                                                {957, 2.5}}),
                                       {100});
    // This circuit holds 952 alone, with the value 2, for the two odd cases: a phase count that
    // lists as blank text, and a property the circuit lacks.
    const ZkDbObjectId bare = device(circuit(panel, 1, {{952, int32_t(2)}}), {100});
    struct Case {
        const char* what;
        ZkDbObjectId device;
        int32_t id;
        TevScheduleValue want;
    };
    std::vector<Case> cases;
    // The reference returned points into the vector and lasts only until the next push_back, so
    // each wanted value has to be set in the same statement that adds its case.
    auto add = [&cases](const char* what, const ZkDbObjectId& dev,
                        int32_t id) -> TevScheduleValue& {
        cases.push_back({what, dev, id, {}});
        return cases.back().want;
    };
    add("local name", local, 7004).setText("LP-1");
    add("local secondary value", local, 7005).setReal(225.0);
    add("local secondary name", local, 7006).setText("208Y/120");
    add("local code", local, 7007).setInteger(42);
    add("local phase", local, 7008).setText("Single Phase");
    add("local elevation", local, 7009).setReal(1.5);
    add("linked panel", linked, 7004).setText("PROJECT-LP");
    add("linked 956", linked, 7005).setReal(20.0);
    add("linked 954", linked, 7006).setText("CU");
    add("linked 951", linked, 7007).setInteger(3);
    add("linked 952", linked, 7008).setText("Three Phase");
    add("linked 957", linked, 7009).setReal(2.5);
    add("phases 2", bare, 7008).setText("");
    add("956 missing", bare, 7005).setText("kept");
    for (const Case& c : cases) {
        TevScheduleValue v;
        // Starting from "kept" separates a getter that writes an empty text from one that writes
        // nothing: phases 2 ends as "", while the missing 956 answers eOk and leaves "kept"
        // standing.
        v.setText("kept");
        EXPECT_EQ(ask(c.device, c.id, v), Zkad::eOk) << c.what;
        EXPECT_EQ(v, c.want) << c.what;
    }
}

TEST_F(DeviceCircuitTest, CircuitOrPanelFailures) {
    const ZkDbObjectId gone = circuit(panel, 0);
    // The device must be put on the circuit while it still exists; erasing it afterwards leaves a
    // stale id rather than a null one.
    const ZkDbObjectId onGone = device(gone, {100});
    erase(gone);
    const ZkDbObjectId unreadable = deviceWithRealCircuitField();
    // An id that cannot be read is an error, eInvalidInput, while a missing circuit, connector or
    // panel is merely eNotApplicable. The panel passed as the object covers the wrong type.
    struct Case {
        const char* what;
        ZkDbObjectId device;
        Zkad::ErrorStatus want;
    } cases[] = {
        {"circuit id unreadable", unreadable, Zkad::eInvalidInput},
        {"no circuit named", device({}, {100}, false), Zkad::eNotApplicable},
        {"no connector", device({}, {}), Zkad::eNotApplicable},
        {"circuit does not open", onGone, Zkad::eNotApplicable},
        {"local circuit without panel", device(circuit({}, 0), {100}), Zkad::eNotApplicable},
        {"not a device", panel, Zkad::eWrongObjectType},
    };
    for (const Case& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(ask(c.device, 7004, v), c.want) << c.what;
        // A failure must leave the value empty, so that no cell shows half an answer beside its
        // status.
        EXPECT_EQ(v.kind(), TevScheduleValue::kEmpty) << c.what;
    }
}

TEST_F(DeviceCircuitTest, CircuitNameLengthAndLoads) {
    // Three devices share one circuit, each with a style of another kind. The lamp's own loads
    // make 100 + 50 = 150 for 7012; the 200 of kind 2000 and the 30 of kind 2005 come back as 7013
    // and 7014 although only the lamp is asked.
    const ZkDbObjectId power = circuit(panel, 0);
    const ZkDbObjectId lamp = device(power, {100, 50});
    device(power, {200}, true, 2000);
    device(power, {30}, true, 2005);
    struct Case {
        int32_t id;
        TevScheduleValue want;
    } cases[5];
    cases[0].id = 7010, cases[0].want.setText("C-7");
    // With no wire module installed the run length is a real 0, not an empty value.
    cases[1].id = 7011, cases[1].want.setReal(0.0);
    cases[2].id = 7012, cases[2].want.setReal(150.0);
    cases[3].id = 7013, cases[3].want.setReal(200.0);
    cases[4].id = 7014, cases[4].want.setReal(30.0);
    for (const Case& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(ask(lamp, c.id, v), Zkad::eOk) << c.id;
        EXPECT_EQ(v, c.want) << c.id;
    }
    TevScheduleValue v;
    EXPECT_EQ(ask(lamp, 7015, v), Zkad::eOk);
    // The total covers all three devices: 150 + 200 + 30 = 380.
    EXPECT_DOUBLE_EQ(v.real(), 380.0);
    // The run length comes from the wires' module once one is installed.
    {
        RunLength12Scope wires;
        EXPECT_EQ(ask(lamp, 7011, v), Zkad::eOk);
    }
    EXPECT_DOUBLE_EQ(v.real(), 12.0);
    // A device on no circuit (or on one that does not open) shows no circuit values at all.
    const ZkDbObjectId none = device({}, {1}, false);
    for (int32_t id = 7010; id <= 7015; ++id) {
        TevScheduleValue empty;
        EXPECT_EQ(ask(none, id, empty), Zkad::eNotApplicable) << id;
        EXPECT_EQ(empty.kind(), TevScheduleValue::kEmpty) << id;
    }
    // An unreadable circuit id is reported as such here too, not passed off as a device on no
    // circuit.
    EXPECT_EQ(ask(deviceWithRealCircuitField(), 7012, v), Zkad::eInvalidInput);
}

// A connector whose voltage follows its circuit (-2) takes the circuit's real 681.
TEST_F(DeviceCircuitTest, VoltageFollowsTheCircuit) {
    const ZkDbObjectId dev = device(circuit(panel, 0, {{kTevbCircuitRealProperty, 277.0}}), {1});
    {
        ZkDbObjectPointer<TevbDbDevice> open(dev, ZkDb::kForWrite);
        ASSERT_EQ(TevbDynamicProperties(open.object()).setDoubleValue(681, 1, -2.0), Zkad::eOk);
    }
    TevScheduleValue v;
    EXPECT_EQ(ask(dev, 7000, v), Zkad::eOk);
    // One connector's voltage comes back as a real; two connectors, as in the next test, are
    // joined into a text.
    EXPECT_EQ(v.kind(), TevScheduleValue::kReal);
    EXPECT_DOUBLE_EQ(v.real(), 277.0);
}

// A connector at -2 whose circuit id is null still counts: its circuit does not open, so it
// shows "-" beside the other connector's voltage. One whose circuit id cannot be read at all is
// left out.
TEST_F(DeviceCircuitTest, AFollowingConnectorWithANullCircuitShowsADash) {
    const ZkDbObjectId dev = device(ZkDbObjectId(), {1, 1});
    {
        ZkDbObjectPointer<TevbDbDevice> open(dev, ZkDb::kForWrite);
        TevbDynamicProperties props(open.object());
        ASSERT_EQ(props.setDoubleValue(681, 1, 120.0), Zkad::eOk);
        ASSERT_EQ(props.setDoubleValue(681, 2, -2.0), Zkad::eOk);
    }
    TevScheduleValue v;
    EXPECT_EQ(ask(dev, 7000, v), Zkad::eOk);
    EXPECT_EQ(v.kind(), TevScheduleValue::kText);
    EXPECT_EQ(v.text(), "120,-");

    // A circuit id that cannot be read (the field holds a real): that connector is left out.
    const ZkDbObjectId unread = deviceWithRealCircuitField();
    {
        ZkDbObjectPointer<TevbDbDevice> open(unread, ZkDb::kForWrite);
        TevbDynamicProperties props(open.object());
        ASSERT_EQ(props.setDoubleValue(681, 1, -2.0), Zkad::eOk);
    }
    // With its only connector left out, the device still answers eOk, and the cell shows "-"
    // rather than staying empty.
    EXPECT_EQ(ask(unread, 7000, v), Zkad::eOk);
    EXPECT_EQ(v.kind(), TevScheduleValue::kText);
    EXPECT_EQ(v.text(), "-");
}

TEST_F(DeviceCircuitTest, RegistrationOrder) {
    TevbQueryTevbDbDevice q;
    q.registerProperties();
    std::vector<int32_t> ids;
    for (const TevQueryProperty& p : q.properties())
        ids.push_back(p.id);
    // Guards the end() - 16 below, which would step before the start of a shorter list.
    ASSERT_GE(ids.size(), 16u);
    // The order is not numeric: 7001 precedes 7000, and 7008 precedes 7005. Only the last sixteen
    // ids are compared, so properties registered ahead of them can change without touching this
    // test.
    EXPECT_EQ(std::vector<int32_t>(ids.end() - 16, ids.end()),
              (std::vector<int32_t>{7001, 7000, 7002, 7003, 7004, 7008, 7005, 7007, 7006, 7009,
                                    7010, 7011, 7012, 7013, 7014, 7015}));
}

// The circuits a wire's devices are on, by the connector each is reached at: a linked circuit
// shows its project panel, a local one its panel; "<Unassigned>" without either.
TEST_F(DeviceCircuitTest, WireDeviceCircuitNames) {
    const ZkDbObjectId linked = circuit(panel, 1);
    const ZkDbObjectId local = circuit(panel, 0);
    const ZkDbObjectId noPanel = circuit({}, 0);
    const ZkDbObjectId gone = circuit(panel, 0);
    // Made with state 0 so that circuit() writes no third text, then moved to state 2. It does
    // have a panel, yet lists as "<Unassigned>": a linked circuit does not fall back on its
    // panel's name.
    const ZkDbObjectId emptyThird = circuit(panel, 0);
    {
        ZkDbObjectPointer<TevbDbCircuit> open(emptyThird, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        open->setState(2);
    }
    // Connector 1 stays on the local circuit and connector 2 moves to the linked one. The members
    // name connector 2 first, and the text follows their order: "PROJECT-LP, LP-1".
    const ZkDbObjectId twoWay = device(local, {1, 1});
    setCircuit(twoWay, 2, linked);
    const ZkDbObjectId onGone = device(gone, {1});
    erase(gone);
    struct Case {
        const char* what;
        std::vector<TevbWireConnectedMember> members;
        std::string want;
    } cases[] = {
        {"by connector", {{twoWay, 2}, {twoWay, 1}}, "PROJECT-LP, LP-1"},
        {"no panel, no third text",
         {{device(noPanel, {1}), 1}, {device(emptyThird, {1}), 1}},
         "<Unassigned>, <Unassigned>"},
        {"skipped", {{panel, 1}, {onGone, 1}, {deviceWithRealCircuitField(), 1}, {local, 1}}, ""},
        {"none", {}, ""},
    };
    for (const Case& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(tevbScheduleDeviceCircuitNames(c.members, v), Zkad::eOk) << c.what;
        // Members that are not devices, or whose circuit cannot be read or opened, add nothing,
        // not even "<Unassigned>". The result is still a text, though an empty one.
        EXPECT_EQ(v.kind(), TevScheduleValue::kText) << c.what;
        EXPECT_EQ(v.text(), c.want) << c.what;
    }
}

TEST_F(DeviceCircuitTest, WireFirstCircuitRunLength) {
    auto wires = std::make_unique<RunLength12Scope>();
    TevScheduleValue v;
    // The panel and the device with an unreadable circuit are passed over, and the third member
    // supplies the length. If no member leads to a circuit, the status is still eOk and the value
    // stays empty.
    EXPECT_EQ(
        tevbScheduleFirstCircuitRunLength(
            {{panel, 1}, {deviceWithRealCircuitField(), 1}, {device(circuit(panel, 0), {1}), 1}},
            d.get(), v),
        Zkad::eOk);
    EXPECT_DOUBLE_EQ(v.real(), 12.0);
    TevScheduleValue none;
    EXPECT_EQ(tevbScheduleFirstCircuitRunLength({{panel, 1}}, d.get(), none), Zkad::eOk);
    wires.reset();
    EXPECT_EQ(none.kind(), TevScheduleValue::kEmpty);
}

// A trace that failed (a suspended graph) is reported, not shown as no circuits and no length.
TEST_F(DeviceCircuitTest, WireCircuitTrace) {
    const ZkDbObjectId first = circuit(panel, 0);
    const ZkDbObjectId gone = circuit(panel, 0);
    const ZkDbObjectId second = circuit(panel, 0);
    // Both would otherwise be called "C-7", and the joined text could not show which circuits were
    // listed or in what order.
    rename(first, "C1");
    rename(second, "C2");
    erase(gone);
    const std::vector<ZkDbObjectId> circuits = {first, gone, second};
    struct Case {
        int32_t id;
        Zkad::ErrorStatus traced;
        Zkad::ErrorStatus want;
        TevScheduleValue value;
    } cases[5];
    // The erased circuit between the two drops out without leaving a gap, giving "C1,C2". For 8017
    // the length passed in, 42.5, comes back unchanged.
    cases[0] = {8000, Zkad::eOk, Zkad::eOk, {}};
    cases[0].value.setText("C1,C2");
    cases[1] = {8017, Zkad::eOk, Zkad::eOk, {}};
    cases[1].value.setReal(42.5);
    // Circuits and a length are passed even with the failed trace, so an empty value here proves
    // that the status is looked at before them.
    cases[2] = {8000, Zkad::eGraphBusy, Zkad::eGraphBusy, {}};
    cases[3] = {8017, Zkad::eGraphBusy, Zkad::eGraphBusy, {}};
    cases[4] = {8001, Zkad::eOk, Zkad::eWrongObjectType, {}};
    for (const Case& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(tevbScheduleCircuitTrace(c.id, c.traced, circuits, 42.5, v), c.want) << c.id;
        EXPECT_EQ(v, c.value) << c.id;
    }
}

} // namespace schedule_devicecircuit_test

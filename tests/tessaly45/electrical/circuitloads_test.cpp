/*
 * Builds small drawings of circuits, styles and devices, then checks which devices a circuit
 * collects and what load they add up to. The fixture's helpers create the records, and the tests
 * pass the ids they return to the evaluating, collecting, highlighting and panel-checking
 * functions. Expected loads are summed by hand, while expected device lists are written out or
 * come from scanned(), a slow walk over the whole drawing that serves as the reference. A
 * connector's circuit can come from the device's own value or from its style, and devices outside
 * model space do not count.
 */
#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuitloads.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/electrical/demandfactorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/panel.h"

#include "support/drawing.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace electrical_circuitloads_test {

namespace {

// A drawing with circuits, device styles of two kinds and devices whose connectors carry
// circuits, loads and demand-factor styles.
class CircuitLoadsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one starts with its own
    // drawing, and no style or circuit passes from one test to the next.
    void SetUp() override { TevbDictCircuit(drawing.get()).dictionaryId(true); }

    // A null style is not passed on at all, which leaves the circuit without a demand factor to
    // lend to its connectors. Every circuit here is named "C", so tests tell them apart by id
    // alone.
    ZkDbObjectId circuit(int systemType, const ZkDbObjectId& style = ZkDbObjectId()) {
        std::vector<TevbCircuitPropertyValue> values;
        if (!style.isNull()) values.emplace_back(kTevbDemandFactorStyleProperty, style);
        ZkDbObjectId id;
        EXPECT_EQ(tevbCreateCircuit("C", "", {}, {}, systemType, values, id), Zkad::eOk);
        return id;
    }
    // Only the id is handed on. The style is closed first, so that later code can open it through
    // that id.
    ZkDbObjectId factorStyle(const std::string& name, double factor) {
        auto* style = new TevbDbDemandFactorStyle;
        style->setFactor(factor);
        ZkDbObjectId id;
        EXPECT_EQ(TevbDictDemandFactorStyle(drawing.get()).add(name, style, id), Zkad::eOk);
        style->close();
        return id;
    }
    // The counter gives each style its own name (DEVICESTYLE1, DEVICESTYLE2 and so on), so a test
    // can make several styles of the same kind without a clash.
    ZkDbObjectId deviceStyle(uint16_t kind) {
        auto* style = new TevbDbDeviceStyle;
        EXPECT_EQ(style->setDeviceKind(kind), Zkad::eOk);
        return drawing.addToNamedObjects("DEVICESTYLE" + std::to_string(++styles_), style);
    }
    // What device() writes for one connector. A true hasFactor with a null factor stores a null
    // style as the device's own value, while a false one stores nothing; both cases are tested,
    // and both end at the circuit's factor.
    struct Connector {
        ZkDbObjectId circuit;
        double load;
        bool hasFactor;
        ZkDbObjectId factor;
        int systemType = kTevbPowerSystemType;
    };
    // Works in two passes: the connectors are added to the new device, then the device goes into
    // the drawing and is opened again by id to receive the values of each connector.
    ZkDbObjectId device(const ZkDbObjectId& style, const std::vector<Connector>& connectors,
                        bool inModelSpace = true) {
        auto* device = new TevbDbDevice;
        device->setStyleId(style);
        for (size_t i = 0; i < connectors.size(); ++i) {
            auto* c = new TevbConnectionComponentMember;
            // Index and key are both the position plus one, because the properties below are
            // addressed by connector number from 1: connectors[0] is written and read as number 1.
            c->setConnectorIndex(static_cast<int32_t>(i + 1));
            c->setKey(static_cast<int32_t>(i + 1));
            c->setSystemType(connectors[i].systemType);
            device->addConnectionComponent(c);
        }
        // The block case gives a device that names a circuit like any other but is not owned by
        // model space, which the circuit functions have to leave out.
        const ZkDbObjectId id = inModelSpace
                                    ? drawing.appendToModelSpace(device)
                                    : drawing.appendToBlock(drawing.addBlock("B"), device);
        ZkDbObjectPointer<TevbDbDevice> open(id, ZkDb::kForWrite);
        TevbDynamicProperties props(open.object());
        for (size_t i = 0; i < connectors.size(); ++i) {
            const int32_t n = static_cast<int32_t>(i + 1);
            EXPECT_EQ(props.setObjectIdValue(kTevbCircuitProperty, n, connectors[i].circuit),
                      Zkad::eOk);
            EXPECT_EQ(props.setDoubleValue(kTevbLoadProperty, n, connectors[i].load), Zkad::eOk);
            // The flag is tested, not the id, so that a null style can be written on purpose.
            if (connectors[i].hasFactor) {
                EXPECT_EQ(props.setObjectIdValue(kTevbDemandFactorStyleProperty, n,
                                                 connectors[i].factor),
                          Zkad::eOk);
            }
        }
        return id;
    }

    // A device style whose connector 1 names the circuit, locked or not.
    ZkDbObjectId styleNaming(const ZkDbObjectId& circuitId, bool overridable) {
        // The style is made first and then reopened for write, as its catalog field can be added
        // only to an open style.
        const ZkDbObjectId id = deviceStyle(2001);
        ZkDbObjectPointer<TevbDbDeviceStyle> open(id, ZkDb::kForWrite);
        auto* f = new TevbPartCatalogDataField;
        f->setPropertyId(kTevbCircuitProperty);
        // Instance 1 matches the number of the single connector that bareDevice() adds, so the
        // circuit named here applies to that connector.
        f->setInstance(1);
        f->setObjectIdValue(circuitId);
        f->setOverridable(overridable);
        EXPECT_EQ(open->getPartCatalogData()->addField(f), Zkad::eOk);
        return id;
    }
    // A model-space device of the style with one power connector and no values of its own.
    ZkDbObjectId bareDevice(const ZkDbObjectId& style) {
        // No dynamic property is written, so a circuit read from this device can come only from
        // its style.
        auto* device = new TevbDbDevice;
        device->setStyleId(style);
        auto* c = new TevbConnectionComponentMember;
        c->setConnectorIndex(1);
        c->setKey(1);
        c->setSystemType(kTevbPowerSystemType);
        device->addConnectionComponent(c);
        return drawing.appendToModelSpace(device);
    }
    // The devices of the circuit as found by opening every object of the drawing.
    std::vector<ZkDbObjectId> scanned(const ZkDbObjectId& circuitId) {
        std::vector<ZkDbObjectId> found;
        // The found ids keep the order of the drawing's object list. Tests compare this result
        // with collected() as whole vectors, so the function under test must give the same order,
        // not just the same devices.
        for (const ZkDbObjectId& id : drawing.get()->objectIds()) {
            if (id.isErased()) continue;
            ZkDbObjectPointer<TevbDbDevice> device(id, ZkDb::kForRead);
            // Opening an object of another class as a device fails, which skips it; the owner
            // check then drops devices that sit in a block.
            if (!device || device->ownerId() != drawing.get()->modelSpaceId()) continue;
            TevbDynamicProperties properties(device.object());
            for (int32_t n = 1; n <= device->getConnectionComponentCount(); ++n) {
                ZkDbObjectId named;
                // The read also yields a value that comes from the style, so devices without a
                // circuit of their own are found too. With a null circuitId it matches connectors
                // that read successfully but name no circuit.
                if (properties.getObjectIdValue(kTevbCircuitProperty, n, named) == Zkad::eOk &&
                    named == circuitId) {
                    found.push_back(id);
                    // One matching connector is enough; without the break, a device with two
                    // connectors on the circuit would be listed twice.
                    break;
                }
            }
        }
        return found;
    }
    // A failed collection fails the test here, so callers can compare the returned list directly.
    std::vector<ZkDbObjectId> collected(const ZkDbObjectId& circuitId) {
        std::vector<ZkDbObjectId> devices;
        EXPECT_EQ(tevbCollectCircuitDevices(circuitId, drawing.get(), devices), Zkad::eOk);
        return devices;
    }

    TestDrawing drawing;
    // Number of device styles made so far, used to name the next one.
    int styles_ = 0;
};

} // namespace

TEST_F(CircuitLoadsTest, LoadsSumByKindAndWeighByDemandFactor) {
    const ZkDbObjectId eighty = factorStyle("80", 0.8);
    const ZkDbObjectId half = factorStyle("50", 0.5);
    // The circuit's own 0.5 is the fallback for connectors that bring no factor style.
    const ZkDbObjectId power = circuit(102, half);
    const ZkDbObjectId other = circuit(102);
    const ZkDbObjectId lights = deviceStyle(2001);
    const ZkDbObjectId outlets = deviceStyle(2000);
    const ZkDbObjectId motors = deviceStyle(2005);
    // 100 at factor 0.8; 200 whose null style takes the circuit's 0.5; 50 without a style of
    // its own (the property's default is null: the circuit's 0.5 again); 400 on another
    // circuit; 30 on a connector of another type.
    device(lights, {{power, 100, true, eighty}, {other, 400, false, {}}});
    device(outlets, {{power, 200, true, {}}});
    // The second connector names the same circuit but has system type 101, so its 30 must stay out
    // of the load of a type 102 circuit.
    device(motors, {{power, 50, false, {}}, {power, 30, false, {}, 101}});
    device(lights, {{power, 1000, false, {}}}, false); // outside model space

    TevbCircuit loads;
    ASSERT_EQ(loads.evaluate(power, drawing.get(), nullptr, nullptr), Zkad::eOk);
    // The three devices are the first lights, the outlets and the motors. The motors count once
    // although two of their connectors name the circuit, and the device in the block is not
    // counted.
    EXPECT_EQ(loads.getDeviceCount(), 3);
    EXPECT_DOUBLE_EQ(loads.getKind2001Load(), 100);
    EXPECT_DOUBLE_EQ(loads.getKind2000Load(), 200);
    // Kind 2005 is neither 2001 nor 2000, so its 50 lands in the remaining sum.
    EXPECT_DOUBLE_EQ(loads.getOtherKindLoad(), 50);
    EXPECT_DOUBLE_EQ(loads.getTotalLoad(), 350);
    // Each load is weighed by its own factor before summing: 100 x 0.8 = 80, 200 x 0.5 = 100 and
    // 50 x 0.5 = 25, 205 in all.
    EXPECT_DOUBLE_EQ(loads.getDemandLoad(), 80 + 100 + 25);
    EXPECT_EQ(tevbCountCircuitDevices(power, drawing.get()), 3);
}

// On a circuit of type 101 devices are counted but their loads are ignored, so two devices of 100
// each still give a total of 0.
TEST_F(CircuitLoadsTest, OtherSystemTypesCountDevicesWithoutLoads) {
    const ZkDbObjectId data = circuit(101);
    const ZkDbObjectId style = deviceStyle(2001);
    const ZkDbObjectId a = device(style, {{data, 100, false, {}}});
    device(style, {{data, 100, false, {}}});
    TevbCircuit loads;
    ASSERT_EQ(loads.evaluate(data, drawing.get(), nullptr, nullptr), Zkad::eOk);
    EXPECT_EQ(loads.getDeviceCount(), 2);
    EXPECT_EQ(loads.getTotalLoad(), 0);
    // Excluded devices add no load but are counted; counts grow over calls.
    const ZkDbObjectId power = circuit(102);
    device(style, {{power, 10, false, {}}});
    const ZkDbObjectId excludedDevice = device(style, {{power, 20, false, {}}});
    std::map<ZkDbObjectId, int> excluded = {{excludedDevice, 1}};
    ASSERT_EQ(loads.evaluate(power, drawing.get(), nullptr, &excluded), Zkad::eOk);
    // The same TevbCircuit is used again without a reset: 2 devices from the data circuit plus 2
    // from this one, the excluded device included, make 4. The total is 10 because the excluded 20
    // is left out.
    EXPECT_EQ(loads.getDeviceCount(), 4);
    EXPECT_EQ(loads.getTotalLoad(), 10);
    // A null connector style on a circuit without one counts with factor 1.
    EXPECT_EQ(loads.getDemandLoad(), 10);
    // The id of a device in place of a circuit is refused.
    EXPECT_EQ(loads.evaluate(a, drawing.get(), nullptr, nullptr), Zkad::eInvalidInput);
}

TEST_F(CircuitLoadsTest, DevicesByCircuitHighlightAndPanelPhases) {
    const ZkDbObjectId first = circuit(102);
    const ZkDbObjectId second = circuit(102);
    const ZkDbObjectId style = deviceStyle(2001);
    // Connectors 1 and 3 name the first circuit and connector 2 the second, so the device must
    // appear under both circuits but only once under each.
    const ZkDbObjectId both = device(style, {{first, 1, false, {}}, {second, 1, false, {}},
                                             {first, 1, false, {}}});
    std::map<ZkDbObjectId, std::vector<ZkDbObjectId>> byCircuit;
    ASSERT_EQ(tevbCollectDevicesByCircuit({first, second}, drawing.get(), byCircuit), Zkad::eOk);
    EXPECT_EQ(byCircuit[first], std::vector<ZkDbObjectId>{both});
    EXPECT_EQ(byCircuit[second], std::vector<ZkDbObjectId>{both});

    EXPECT_EQ(tevbHighlightCircuitDevices(first, true), Zkad::eOk);
    {
        // The inner scope closes the entity before the next call has to reach it again.
        ZkDbObjectPointer<ZkDbEntity> entity(both, ZkDb::kForRead);
        EXPECT_TRUE(entity->isHighlighted());
    }
    tevbHighlightCircuitDevices(first, false);
    {
        ZkDbObjectPointer<ZkDbEntity> entity(both, ZkDb::kForRead);
        EXPECT_FALSE(entity->isHighlighted());
    }

    auto* single = new TevbDbPanel;
    const ZkDbObjectId panel = drawing.appendToModelSpace(single);
    // The new panel is not three-phase yet. That matters only for type 102: type 101 passes with
    // the same panel, a null panel passes too, and the id of a device is refused as invalid.
    EXPECT_EQ(tevbCheckPanelPhases(panel, 101), Zkad::eOk);
    EXPECT_EQ(tevbCheckPanelPhases(ZkDbObjectId(), 102), Zkad::eOk);
    EXPECT_EQ(tevbCheckPanelPhases(panel, 102), Zkad::eNotApplicable);
    EXPECT_EQ(tevbCheckPanelPhases(both, 102), Zkad::eInvalidInput);
    {
        ZkDbObjectPointer<TevbDbPanel> open(panel, ZkDb::kForWrite);
        open->setThreePhase(1);
    }
    EXPECT_EQ(tevbCheckPanelPhases(panel, 102), Zkad::eOk);
}

// The devices of a circuit are found among the objects that name it, or name a style that names
// it; the answer is the one opening every object gives, as devices come, go and change.
TEST_F(CircuitLoadsTest, CircuitDevicesAreThoseAScanOfTheDrawingFinds) {
    const ZkDbObjectId power = circuit(102);
    const ZkDbObjectId other = circuit(102);
    const ZkDbObjectId plain = deviceStyle(2000);
    const ZkDbObjectId lockedStyle = styleNaming(power, false);
    const ZkDbObjectId openStyle = styleNaming(power, true);
    // The circuit under test is named by connector 2, so a search that stopped at the first
    // connector would miss this device.
    const ZkDbObjectId own = device(plain, {{other, 1, false, {}}, {power, 5, false, {}}});
    // Named through its locked style, with a load of its own.
    const ZkDbObjectId byLockedStyle = bareDevice(lockedStyle);
    {
        ZkDbObjectPointer<TevbDbDevice> open(byLockedStyle, ZkDb::kForWrite);
        EXPECT_EQ(TevbDynamicProperties(open.object()).setDoubleValue(kTevbLoadProperty, 1, 7),
                  Zkad::eOk);
    }
    // Named through its style, having no value of its own.
    const ZkDbObjectId byStyle = bareDevice(openStyle);
    // Its own value overrides the style's.
    device(openStyle, {{other, 3, false, {}}});
    // Outside model space.
    device(plain, {{power, 9, false, {}}}, false);
    // Without a circuit.
    const ZkDbObjectId none = device(plain, {{ZkDbObjectId(), 2, false, {}}});

    // The order is that in which the devices were added to the drawing.
    const std::vector<ZkDbObjectId> expected = {own, byLockedStyle, byStyle};
    EXPECT_EQ(collected(power), expected);
    // The null id is checked as well: asking for no circuit has to give the same devices as the
    // scan.
    for (const ZkDbObjectId& id : {power, other, ZkDbObjectId()})
        EXPECT_EQ(collected(id), scanned(id));
    const std::vector<ZkDbObjectId> withoutCircuit = collected(ZkDbObjectId());
    EXPECT_NE(std::find(withoutCircuit.begin(), withoutCircuit.end(), none), withoutCircuit.end());
    TevbCircuit loads;
    ASSERT_EQ(loads.evaluate(power, drawing.get(), nullptr, nullptr), Zkad::eOk);
    EXPECT_EQ(loads.getDeviceCount(), 3);
    // The device named through the open style has no load and adds 0. The 3 on the other circuit
    // and the 9 in the block stay out, which leaves 5 + 7 = 12.
    EXPECT_DOUBLE_EQ(loads.getTotalLoad(), 5 + 7);

    // A device added later is found, an erased one is not, an un-erased one is again; one
    // pointed at another circuit moves over.
    const ZkDbObjectId added = device(plain, {{power, 11, false, {}}});
    EXPECT_EQ(collected(power), (std::vector<ZkDbObjectId>{own, byLockedStyle, byStyle, added}));
    auto eraseDevice = [](const ZkDbObjectId& id, bool erasing) {
        // The third argument allows an erased object to be opened; without it the call that
        // un-erases the device could not reach it.
        ZkDbObjectPointer<TevbDbDevice> open(id, ZkDb::kForWrite, true);
        ASSERT_TRUE(open);
        EXPECT_EQ(open->erase(erasing), Zkad::eOk);
    };
    eraseDevice(own, true);
    EXPECT_EQ(collected(power), (std::vector<ZkDbObjectId>{byLockedStyle, byStyle, added}));
    eraseDevice(own, false);
    {
        ZkDbObjectPointer<TevbDbDevice> open(added, ZkDb::kForWrite);
        EXPECT_EQ(TevbDynamicProperties(open.object())
                      .setObjectIdValue(kTevbCircuitProperty, 1, other),
                  Zkad::eOk);
    }
    // The un-erased device is back in its first place, and the one added later has left for the
    // other circuit, so the list is again the one from the start.
    EXPECT_EQ(collected(power), expected);
    for (const ZkDbObjectId& id : {power, other, ZkDbObjectId()})
        EXPECT_EQ(collected(id), scanned(id));

    std::map<ZkDbObjectId, std::vector<ZkDbObjectId>> byCircuit;
    ASSERT_EQ(tevbCollectDevicesByCircuit({power, other}, drawing.get(), byCircuit), Zkad::eOk);
    EXPECT_EQ(byCircuit[power], expected);
    // The other circuit now also holds the device that moved over, so its list is taken from a
    // fresh scan.
    EXPECT_EQ(byCircuit[other], scanned(other));
}

} // namespace electrical_circuitloads_test

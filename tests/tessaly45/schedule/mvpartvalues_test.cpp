/*
 * Checks the functions that work out schedule values from a building service member's connectors,
 * catalog fields and dynamic properties. A test builds a member, stores its values, then opens it
 * for read and compares the answer. Connectors are numbered from 1 and their values stored at the
 * same instance numbers, which is how a value is matched with the system type of its connector.
 * Writing has to end before the read begins, so the helpers keep their write opens to their own
 * scope.
 */
#include "tessaly45/schedule/mvpartvalues.h"

#include "support/drawing.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/member/member.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <vector>

namespace schedule_mvpartvalues_test {

namespace {

// Stores one real as a catalog data field of the member. A failed ASSERT leaves only this helper,
// so the calling test goes on and fails later at its comparison.
void addReal(const ZkDbObjectId& id, int32_t property, int32_t instance, double value) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForWrite);
    ASSERT_TRUE(m);
    auto* f = new TevbPartCatalogDataField;
    f->setPropertyId(property);
    f->setInstance(instance);
    f->setDoubleValue(value);
    ASSERT_EQ(m->getPartCatalogData()->addField(f), Zkad::eOk);
}

// A member with one connection component per system type, and per-connector values.
class MvPartValuesTest : public ::testing::Test {
protected:
    // Members keep their own dynamic values only with a style that opens (and locks nothing).
    ZkDbObjectId addMember(const std::vector<int32_t>& systemTypes) {
        // Made by the first call and shared by the later members of the same test; it belongs to
        // the drawing d, so a member of another drawing needs its own.
        if (styleId.isNull()) styleId = d.addToNamedObjects("Style", new TevbDbDictRecord);
        auto* m = new TevbDbBuildingServiceMember;
        m->setStyleId(styleId);
        // The key and the connector index both run from 1, in step with the instances that
        // setReals fills.
        int32_t key = 0;
        for (int32_t type : systemTypes) {
            auto* c = new TevbConnectionComponentMember;
            c->setKey(++key);
            c->setConnectorIndex(key);
            c->setSystemType(type);
            // A component the member did not accept still belongs to the caller.
            if (m->addConnectionComponent(c) != Zkad::eOk) delete c;
        }
        return d.appendToModelSpace(m);
    }
    // Gives the member the real property at instances 1, 2, ... with the values.
    void setReals(const ZkDbObjectId& id, int32_t property, const std::vector<double>& values) {
        for (size_t i = 0; i < values.size(); ++i)
            addReal(id, property, static_cast<int32_t>(i + 1), values[i]);
    }
    // Takes a function or lambda called with the object and the value to fill. It expects eOk, so
    // tests of failing reads call the functions directly.
    template <class Fn> TevScheduleValue answer(const ZkDbObjectId& id, Fn fn) {
        ZkDbObjectPointer<ZkDbObject> m(id, ZkDb::kForRead);
        TevScheduleValue v;
        EXPECT_EQ(fn(m.object(), v), Zkad::eOk);
        return v;
    }
    TestDrawing d;
    ZkDbObjectId styleId;
};

// A circuit whose voltage cannot be had: returns false and leaves the volts untouched.
bool circuitUnreadable(ZkDbObject*, int32_t, double&) {
    return false;
}
bool circuitAt277(ZkDbObject*, int32_t, double& volts) {
    volts = 277.0;
    return true;
}

} // namespace

// Zeros are values not given: the least and greatest do not depend on the order of the
// connectors, and a fixture without given values answers 0.0.
TEST_F(MvPartValuesTest, FixtureExtremesIgnoreValuesNotGiven) {
    // Only connectors of system type 1 count. With types 1, 2, 1 and values 4, 9, 2 the 9 is
    // passed over, so the greatest is 4 and the sum 4 + 2 = 6; with types 2, 2 nothing matches and
    // the sum is 0.
    struct Case {
        std::vector<int32_t> types;
        std::vector<double> values;
        TevbFixtureMeasure measure;
        double want;
    } cases[] = {
        {{1, 1, 1}, {0, 5, 3}, TevbFixtureMeasure::kLeast, 3.0},
        {{1, 1, 1}, {5, 0, 3}, TevbFixtureMeasure::kLeast, 3.0},
        {{1, 1, 1}, {0, 0, 0}, TevbFixtureMeasure::kLeast, 0.0},
        {{1, 1, 1}, {0, 5, 3}, TevbFixtureMeasure::kGreatest, 5.0},
        {{1, 2, 1}, {4, 9, 2}, TevbFixtureMeasure::kGreatest, 4.0},
        {{1, 2, 1}, {4, 9, 2}, TevbFixtureMeasure::kSum, 6.0},
        {{2, 2}, {4, 9}, TevbFixtureMeasure::kSum, 0.0},
    };
    for (const Case& c : cases) {
        ZkDbObjectId id = addMember(c.types);
        setReals(id, 641, c.values);
        TevScheduleValue v = answer(id, [&c](ZkDbObject* o, TevScheduleValue& out) {
            return tevbFixtureConnectorValue(o, 641, 1, c.measure, out);
        });
        // The answer is a real even when no connector matches, rather than an empty value.
        EXPECT_EQ(v.kind(), TevScheduleValue::kReal);
        EXPECT_DOUBLE_EQ(v.real(), c.want) << c.values[0] << " " << c.values[1];
    }
}

// The connected load sums every electrical connector, whatever the first connector is.
TEST_F(MvPartValuesTest, ConnectedLoadSumsTheElectricalConnectors) {
    ZkDbObjectId id = addMember({1, 102, 102});
    // The 50 sits on the connector of type 1 and is left out: 100 + 200 = 300.
    setReals(id, 682, {50, 100, 200});
    EXPECT_DOUBLE_EQ(answer(id, &tevbDeviceConnectedLoad).real(), 300.0);
    ZkDbObjectId none = addMember({1});
    EXPECT_DOUBLE_EQ(answer(none, &tevbDeviceConnectedLoad).real(), 0.0);
}

TEST_F(MvPartValuesTest, ConnectorVoltagesAsOneRealOrJoinedTexts) {
    struct Case {
        std::vector<int32_t> types;
        std::vector<double> volts;
        TevbCircuitVoltageFn circuit;
        TevScheduleValue want;
    } cases[5];
    // Two electrical connectors give one text, joined by a comma without a space; a single
    // readable voltage, as in the next case, stays a real.
    cases[0] = {{102, 102}, {120, 208}, nullptr, {}};
    cases[0].want.setText("120,208");
    cases[1] = {{102}, {120}, nullptr, {}};
    cases[1].want.setReal(120.0);
    // The stored -2 sends the question to the circuit function. When that fails the answer is the
    // text "-", even for a single connector.
    cases[2] = {{102}, {-2}, &circuitUnreadable, {}};
    cases[2].want.setText("-");
    // The 120 belongs to a connector of type 1 and is skipped. That leaves one electrical
    // connector, whose -2 is replaced by the circuit's 277, so the answer is a real and not a
    // joined text.
    cases[3] = {{1, 102}, {120, -2}, &circuitAt277, {}};
    cases[3].want.setReal(277.0);
    // A stored -1 shows as "-" with no circuit function given, and keeps its place in the joined
    // text.
    cases[4] = {{102, 102}, {-1, 120}, nullptr, {}};
    cases[4].want.setText("-,120");
    for (const Case& c : cases) {
        ZkDbObjectId id = addMember(c.types);
        setReals(id, 681, c.volts);
        TevScheduleValue v = answer(id, [&c](ZkDbObject* o, TevScheduleValue& out) {
            return tevbDeviceConnectorVoltages(o, c.circuit, out);
        });
        EXPECT_EQ(v, c.want) << v.display();
    }
}

// The flow follows the unit system of the object's own drawing, not the working drawing's.
TEST_F(MvPartValuesTest, FlowRateConvertsByTheObjectsDrawing) {
    // The stored 0.05 becomes 0.05 x 1000 = 50 in a millimeter drawing and about 0.05 x 2118.88 =
    // 105.944 in an inch drawing. A drawing without a unit setup answers as an inch drawing does.
    struct Case {
        int unitCode; // 0: no unit setup
        double want;
    } cases[] = {
        {0, 105.94400016446573}, {kTevUnitMillimeters, 50.0}, {kTevUnitInches, 105.94400016446573}};
    for (const Case& c : cases) {
        TestDrawing other(false);
        if (c.unitCode) {
            ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(other.get(), true),
                                                       ZkDb::kForWrite);
            ASSERT_TRUE(setup);
            setup->setUnitCode(c.unitCode);
        }
        auto* m = new TevbDbBuildingServiceMember;
        m->setStyleId(other.addToNamedObjects("Style", new TevbDbDictRecord));
        ZkDbObjectId id = other.appendToModelSpace(m);
        // The flow is stored at instance 0, not at a connector's number; this member has no
        // connectors.
        addReal(id, 955, 0, 0.05);
        EXPECT_DOUBLE_EQ(answer(id, &tevbScheduleFlowRate).real(), c.want) << c.unitCode;
    }
}

TEST_F(MvPartValuesTest, FixtureTextsAndFailingReads) {
    ZkDbObjectId id = addMember({1});
    {
        ZkDbObjectPointer<ZkDbObject> w(id, ZkDb::kForWrite);
        TevbDynamicProperties props(w.object());
        ASSERT_EQ(props.setStringValue(931, "Lavatory"), Zkad::eOk);
        ASSERT_EQ(props.setInt32Value(932, 2), Zkad::eOk);
    }
    ZkDbObjectPointer<ZkDbObject> m(id, ZkDb::kForRead);
    TevScheduleValue v;
    EXPECT_EQ(tevbFixtureText(m.object(), 300, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "Lavatory");
    // The integer 2 stored under 932 comes back as a text, while 300 returns the string under 931
    // unchanged. An id beyond these two, such as 302, gives eInvalidIndex.
    EXPECT_EQ(tevbFixtureText(m.object(), 301, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "Flush Valve");
    EXPECT_EQ(tevbFixtureText(m.object(), 302, v), Zkad::eInvalidIndex);
    // A property neither the member nor the defaults hold: the read's -27 passes through.
    EXPECT_EQ(static_cast<int>(tevbScheduleDynamicReal(m.object(), 958, v)), -27);
    EXPECT_EQ(static_cast<int>(tevbScheduleFlowRate(m.object(), v)), -27);
    // The named objects dictionary opens like any object but is no building service member, so
    // both functions must refuse it by its class.
    ZkDbObjectPointer<ZkDbObject> other(d.db().namedObjectsDictionaryId(), ZkDb::kForRead);
    EXPECT_EQ(tevbScheduleFlowRate(other.object(), v), Zkad::eWrongObjectType);
    EXPECT_EQ(tevbDeviceConnectedLoad(other.object(), v), Zkad::eWrongObjectType);
}

} // namespace schedule_mvpartvalues_test

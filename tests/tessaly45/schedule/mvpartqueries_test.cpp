/*
 * Checks that the part queries answer, refuse and register the ids expected of them. The answering
 * tests put an object with known settings into a test drawing and ask through one helper, which
 * opens the object for read and hands it to a query made for that single call. The last two tests
 * need no drawing: one compares registered ids in order, the other looks classes up by name in the
 * schedule registries.
 */
#include "tessaly45/schedule/mvpartqueries.h"

#include "support/drawing.h"
#include "tessaly45/frame/registration.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace schedule_mvpartqueries_test {

namespace {

// The query is new for each call and registerProperties is not called, so an answer cannot depend
// on registration or on an earlier question. The open is checked with EXPECT because ASSERT needs
// a function returning void.
template <class Q>
Zkad::ErrorStatus ask(const ZkDbObjectId& id, int32_t property, TevScheduleValue& v) {
    Q q;
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
    EXPECT_TRUE(obj);
    return q.getPropertyValue(obj.object(), property, v);
}

} // namespace

TEST(PartQueries, PanelsAnswerTheirElectricalData) {
    TestDrawing d;
    auto* panel = new TevbDbPanel;
    panel->setPanelName("LP-1");
    panel->setSecondaryValue(225.0);
    panel->setSecondaryName("208Y/120");
    panel->setPanelCode(42);
    panel->setThreePhase(1);
    panel->setWiringElevation(1.5);
    ZkDbObjectId id = d.appendToModelSpace(panel);
    struct Case {
        int32_t id;
        TevScheduleValue want;
    } cases[6];
    cases[0].id = 6000, cases[0].want.setText("LP-1");
    cases[1].id = 6001, cases[1].want.setReal(225.0);
    cases[2].id = 6002, cases[2].want.setText("208Y/120");
    cases[3].id = 6003, cases[3].want.setInteger(42);
    cases[4].id = 6004, cases[4].want.setText("Three Phase");
    cases[5].id = 6005, cases[5].want.setReal(1.5);
    for (const Case& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(ask<TevbQueryTevbDbPanel>(id, c.id, v), Zkad::eOk) << c.id;
        EXPECT_EQ(v, c.want) << c.id;
    }
    // A query refuses an object of a foreign class with eWrongObjectType; an id that the base
    // query does not know gives eKeyNotFound instead, although the panel itself is a part.
    TevScheduleValue v;
    EXPECT_EQ(ask<TevbQueryTevbDbDevice>(id, 7002, v), Zkad::eWrongObjectType);
    EXPECT_EQ(ask<TevbQueryTevbDbMvPartBase>(id, 300, v), Zkad::eKeyNotFound);
}

TEST(PartQueries, DeviceTextAndElevationAndPartOnlyGetters) {
    TestDrawing d;
    auto* device = new TevbDbDevice;
    device->setDeviceText("Receptacle");
    device->setWiringElevation(0.45);
    ZkDbObjectId id = d.appendToModelSpace(device);
    TevScheduleValue v;
    EXPECT_EQ(ask<TevbQueryTevbDbDevice>(id, 7002, v), Zkad::eOk);
    EXPECT_EQ(v.text(), "Receptacle");
    EXPECT_EQ(ask<TevbQueryTevbDbDevice>(id, 7003, v), Zkad::eOk);
    EXPECT_DOUBLE_EQ(v.real(), 0.45);
    // Nothing was set for 7001, yet it answers eOk with a real zero. As v still held 0.45 from the
    // question before, the zero shows that the getter wrote it.
    EXPECT_EQ(ask<TevbQueryTevbDbDevice>(id, 7001, v), Zkad::eOk);
    EXPECT_DOUBLE_EQ(v.real(), 0.0);
    // The flow and 958 belong to generic parts only.
    EXPECT_EQ(ask<TevbQueryTevbDbAirTerminal>(id, 300, v), Zkad::eWrongObjectType);
    EXPECT_EQ(ask<TevbQueryTevbDbSprinkler>(id, 350, v), Zkad::eWrongObjectType);
}

// 21001 on a sprinkler query is catalog field 1; on the generic part query field 1001.
TEST(PartQueries, ThresholdsOfThePartQueries) {
    struct Case {
        TevbQueryTevbDbMvPartBase* query;
        std::vector<int32_t> registered;
    };
    TevbQueryTevbDbMvPart part;
    TevbQueryTevbDbSprinkler sprinkler;
    TevbQueryTevbDbDevice device;
    part.registerProperties();
    sprinkler.registerProperties();
    device.registerProperties();
    // Gives the last four ids in registration order. At least four must be registered, since
    // out.end() - 4 would otherwise point before the start.
    auto ids = [](const TevQuery& q) {
        std::vector<int32_t> out;
        for (const TevQueryProperty& p : q.properties())
            out.push_back(p.id);
        return std::vector<int32_t>(out.end() - 4, out.end());
    };
    EXPECT_EQ(ids(part), (std::vector<int32_t>{20801, 20802, 20502, 20501}));
    EXPECT_EQ(ids(device), (std::vector<int32_t>{7012, 7013, 7014, 7015}));
    EXPECT_EQ(sprinkler.properties().back().id, 350);
}

TEST(PartQueries, TheirQueriesAndComponentDescriptionsAreRegistered) {
    std::vector<std::string> queries, specs;
    for (ZkRxClass* cls : tevScheduleQueryRegistry()->classes())
        queries.push_back(cls->name());
    for (ZkRxClass* cls : tevScheduleCompSpecRegistry()->classes())
        specs.push_back(cls->name());
    for (const char* name :
         {"TevbQueryTevbDbMvPart", "TevbQueryTevbDbMvPartVavBox", "TevbQueryTevbDbPanel",
          "TevbQueryTevbDbDevice", "TevbQueryTevbDbFixture", "TevbQueryTevbDbAirTerminal",
          "TevbQueryTevbDbSprinkler"})
        EXPECT_NE(std::find(queries.begin(), queries.end(), name), queries.end()) << name;
    // The base can be asked directly, as the panel test does, but must not be listed as a query of
    // its own.
    EXPECT_EQ(std::find(queries.begin(), queries.end(), "TevbQueryTevbDbMvPartBase"),
              queries.end());
    // Keeps the table's names that are registered, in table order: with A, B, C in the table and
    // A, C registered, A, C is wanted. The comparison thus fails on a registered class outside the
    // table or on a different order, but not on a missing one, so the loop after it requires three
    // names outright.
    std::vector<std::string> wantSpecs;
    for (size_t i = 0; i < kTessalyCompSpecClassCount; ++i)
        if (std::find(specs.begin(), specs.end(), kTessalyCompSpecClasses[i]) != specs.end())
            wantSpecs.push_back(kTessalyCompSpecClasses[i]);
    EXPECT_EQ(specs, wantSpecs);
    for (const char* name : {"TevbCompSpecMvPart", "TevbCompSpecDevice", "TevbCompSpecPanel"})
        EXPECT_NE(std::find(specs.begin(), specs.end(), name), specs.end()) << name;
}

} // namespace schedule_mvpartqueries_test

#include "tessaly45/schedule/spacequeries.h"

#include "support/drawing.h"
#include "tessaly45/frame/registration.h"
#include "tessaly45/space/ezone.h"
#include "tessaly45/space/locationfinders.h"
#include "tessaly45/schedule/querytesting.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <string>
#include <vector>

namespace schedule_spacequeries_test {

namespace {

// A drawing with an optional unit setup, a 120 x 144 space 96 high (in inches: 120 sq ft of
// floor, 960 cu ft, walls of 352 sq ft) named "Office", a smaller 60 x 144 one, and a zone.
class SpaceQueryTest : public ::testing::Test {
protected:
    void useUnits(int unitCode) {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(d.get(), true),
                                                   ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        setup->setUnitCode(unitCode);
    }
    ZkDbObjectId addSpace(double width, const char* name) {
        auto* space = new TevbDbESpace;
        TevbImpESpace* imp = space->getImpForWrite();
        auto profile = std::make_unique<TevSegmentProfile>();
        profile->addRing(TevSegmentRing::fromPoints({{0, 0}, {width, 0}, {width, 144}, {0, 144}}));
        imp->setProfile(*profile, 96.0);
        imp->setName(name);
        return d.appendToModelSpace(space);
    }
    ZkDbObjectId addZone(const std::vector<ZkDbObjectId>& members) {
        const ZkDbObjectId id = d.appendToModelSpace(new TevbDbEZone);
        ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForWrite);
        zone->setName("North");
        for (const ZkDbObjectId& m : members) EXPECT_EQ(zone->addMember(m), Zkad::eOk);
        return id;
    }
    double real(TevQuery& query, const ZkDbObjectId& id, int32_t property) {
        TevScheduleValue v;
        EXPECT_EQ(askQuery(query, id, property, v), Zkad::eOk) << property;
        EXPECT_EQ(v.kind(), TevScheduleValue::kReal) << property;
        return v.real();
    }

    TestDrawing d;
    TevbQueryTevbDbESpace spaces;
    TevbQueryTevbDbEZone zones;
};

} // namespace

// Volumes and areas follow the drawing's conversions: none without a unit setup, square and
// cubic feet or metres with one.
TEST_F(SpaceQueryTest, VolumesAndAreasInTheDrawingsUnits) {
    const ZkDbObjectId office = addSpace(120, "Office");
    const ZkDbObjectId store = addSpace(60, "Store");
    const ZkDbObjectId zone = addZone({office, store});
    struct Case {
        int unitCode; // 0: no unit setup
        double area, volume;
    } cases[] = {
        {0, 1.0, 1.0},
        {kTevUnitInches, 1.0 / 144.0, 1.0 / 1728.0},
        {kTevUnitMillimeters, 1e-6, 1e-9},
    };
    for (const Case& c : cases) {
        if (c.unitCode) useUnits(c.unitCode);
        const double tol = 1e-9;
        EXPECT_NEAR(real(spaces, office, 602), 120.0 * 144 * 96 * c.volume, tol) << c.unitCode;
        // Walls: the perimeter times the height.
        EXPECT_NEAR(real(spaces, office, 619), 528.0 * 96 * c.area, tol) << c.unitCode;
        EXPECT_NEAR(real(zones, zone, 501), 180.0 * 144 * c.area, tol) << c.unitCode;
        EXPECT_NEAR(real(zones, zone, 502), 180.0 * 144 * 96 * c.volume, tol) << c.unitCode;
    }
    useUnits(kTevUnitInches);
    EXPECT_NEAR(real(spaces, office, 602), 960.0, 1e-9);
    EXPECT_NEAR(real(spaces, office, 619), 352.0, 1e-9);
    EXPECT_NEAR(real(zones, zone, 501), 180.0, 1e-9);
}

// The surface area takes each surface's own height where it is overridden.
TEST_F(SpaceQueryTest, SurfaceAreaByEffectiveHeights) {
    const ZkDbObjectId office = addSpace(120, "Office");
    {
        ZkDbObjectPointer<TevbDbESpace> space(office, ZkDb::kForWrite);
        TevbESpaceSurface* first = space->getSurface(0); // the 120 long wall
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->setHeightOverridden(true), Zkad::eOk);
        ASSERT_EQ(first->setHeight(48.0), Zkad::eOk);
    }
    EXPECT_NEAR(real(spaces, office, 619), 408.0 * 96 + 120.0 * 48, 1e-9);
}

// The space's and the zone's ids by their getters, unit texts through the member query's
// operation, every other id (601, 526) by the library; another object 46.
TEST_F(SpaceQueryTest, DispatchByIdAndObject) {
    useUnits(kTevUnitFeet);
    const ZkDbObjectId office = addSpace(120, "Office");
    {
        ZkDbObjectPointer<TevbDbESpace> space(office, ZkDb::kForWrite);
        space->setChangeRate(4.0);
        space->setShareCount(3);
    }
    const ZkDbObjectId zone = addZone({office});
    struct Case {
        TevQuery* query;
        ZkDbObjectId id;
        int32_t property;
        Zkad::ErrorStatus status;
        std::string text; // the answer as text
    } cases[] = {
        {&spaces, office, 600, Zkad::eOk, "Office"},
        {&spaces, office, 603, Zkad::eOk, "4"},
        {&spaces, office, 609, Zkad::eOk, "3"},
        {&spaces, office, 614, Zkad::eOk, "ft"},
        {&spaces, office, 615, Zkad::eOk, "sq ft"},
        {&spaces, office, 618, Zkad::eOk, "cfm/sf"},
        {&zones, zone, 500, Zkad::eOk, "1"},
        {&zones, zone, 503, Zkad::eOk, "North"},
        {&zones, zone, 504, Zkad::eOk, "4"},
        {&zones, zone, 505, Zkad::eOk, "No"},
        {&zones, zone, 514, Zkad::eOk, "3"},
        {&zones, zone, 521, Zkad::eOk, "ft"},
        {&zones, zone, 525, Zkad::eOk, "cfm/sf"},
        {&spaces, zone, 600, Zkad::eWrongObjectType, ""},
        {&spaces, zone, 619, Zkad::eWrongObjectType, ""},
        {&zones, office, 500, Zkad::eWrongObjectType, ""},
    };
    for (const Case& c : cases) {
        TevScheduleValue v;
        EXPECT_EQ(askQuery(*c.query, c.id, c.property, v), c.status) << c.property;
        if (c.status == Zkad::eOk) {
            EXPECT_EQ(v.display(), c.text) << c.property;
        }
    }
    // The library answers what the queries do not.
    TevQuery library;
    for (auto [query, id, property] :
         {std::tuple<TevQuery*, ZkDbObjectId, int32_t>{&spaces, office, 601},
          {&spaces, office, TevQuery::kHandleProperty},
          {&zones, zone, 526},
          {&zones, zone, TevQuery::kObjectClassProperty}}) {
        TevScheduleValue got, want;
        EXPECT_EQ(askQuery(*query, id, property, got), askQuery(library, id, property, want))
            << property;
        EXPECT_EQ(got, want) << property;
    }
}

// A zone with no members counts none, sums nothing and holds no point.
TEST_F(SpaceQueryTest, AnEmptyZone) {
    const ZkDbObjectId zone = addZone({});
    TevScheduleValue v;
    EXPECT_EQ(askQuery(zones, zone, 500, v), Zkad::eOk);
    EXPECT_EQ(v.kind(), TevScheduleValue::kInteger);
    EXPECT_EQ(v.integer(), 0);
    EXPECT_DOUBLE_EQ(real(zones, zone, 501), 0.0);
    double best = -1.0;
    EXPECT_FALSE(TevbPropertyDefLocationFinderTevbDbEZone().findLocation(zone, {1, 1, 1}, best));
    EXPECT_DOUBLE_EQ(best, -1.0);
}

// Each query registers the library's properties, then its table; 601 and 526 stay the
// library's. A schedule over the drawing lists each space once.
TEST_F(SpaceQueryTest, RegistrationAndEvaluation) {
    ASSERT_EQ(spaces.registerProperties(), Zkad::eOk);
    ASSERT_EQ(zones.registerProperties(), Zkad::eOk);
    std::vector<int32_t> spaceIds, zoneIds;
    for (const TevQueryProperty& p : spaces.properties()) spaceIds.push_back(p.id);
    for (const TevQueryProperty& p : zones.properties()) zoneIds.push_back(p.id);
    ASSERT_EQ(spaceIds.size(), 21u);
    EXPECT_EQ(std::vector<int32_t>(spaceIds.begin(), spaceIds.begin() + 4),
              (std::vector<int32_t>{1, 2, 600, 602}));
    EXPECT_EQ(spaceIds.back(), 619);
    EXPECT_EQ(std::count(spaceIds.begin(), spaceIds.end(), 601), 0);
    ASSERT_EQ(zoneIds.size(), 28u);
    EXPECT_EQ(zoneIds[2], 500);
    EXPECT_EQ(zoneIds.back(), 525);
    EXPECT_EQ(spaces.properties()[2].name, "Name");
    EXPECT_EQ(spaces.properties().back().name, "Surface Area");

    const ZkDbObjectId office = addSpace(120, "Office");
    addSpace(60, "Store");
    addZone({office});
    TevScheduleTable table;
    ASSERT_EQ(tevEvaluateScheduleQuery(spaces, d.get(), table, nullptr), Zkad::eOk);
    ASSERT_EQ(table.rows.size(), 2u);
    EXPECT_EQ(table.rows[0].id, office);
    EXPECT_EQ(table.rows[0].cells[2].value.display(), "Office");
    ASSERT_EQ(tevEvaluateScheduleQuery(zones, d.get(), table, nullptr), Zkad::eOk);
    EXPECT_EQ(table.rows.size(), 1u);
}

// The space's description collects the space and its style id; another object only itself.
TEST_F(SpaceQueryTest, TheSpaceComponentDescription) {
    const ZkDbObjectId office = addSpace(120, "Office");
    const ZkDbObjectId plain = addSpace(60, "Store");
    const ZkDbObjectId style = d.addToNamedObjects("Office", new TevbDbESpaceStyle);
    {
        ZkDbObjectPointer<TevbDbESpace> space(office, ZkDb::kForWrite);
        ASSERT_EQ(space->getImpForWrite()->setStyleId(style), Zkad::eOk);
    }
    const ZkDbObjectId zone = addZone({});
    TevbCompSpecESpace description;
    EXPECT_EQ(description.getObjectClass(), TevbDbESpace::desc());
    std::vector<ZkRxClass*> styles;
    description.appendStyleClass(styles);
    EXPECT_EQ(styles, (std::vector<ZkRxClass*>{TevbDbESpaceStyle::desc()}));
    TevComponentIds ids;
    for (const ZkDbObjectId& id : {office, zone, plain}) {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        description.collectComponentIds(obj.object(), ids, 7);
    }
    // A space without a style passes the null id on.
    EXPECT_EQ(ids.objects, (std::vector<ZkDbObjectId>{office, zone, plain}));
    EXPECT_EQ(ids.styles, (std::vector<ZkDbObjectId>{style, ZkDbObjectId()}));
}

// The module registers both queries and the space's description in its order.
TEST(SpaceQueryRegistration, QueriesAndDescriptionAreRegistered) {
    std::vector<std::string> queries, specs;
    for (ZkRxClass* cls : tevScheduleQueryRegistry()->classes()) queries.push_back(cls->name());
    for (ZkRxClass* cls : tevScheduleCompSpecRegistry()->classes()) specs.push_back(cls->name());
    ASSERT_GE(queries.size(), 2u);
    EXPECT_EQ(queries[queries.size() - 2], "TevbQueryTevbDbESpace");
    EXPECT_EQ(queries.back(), "TevbQueryTevbDbEZone");
    ASSERT_FALSE(specs.empty());
    EXPECT_EQ(specs.back(), "TevbCompSpecESpace");
}

// The zone's finder leaves out a member that is erased; the nearer floor of a later member wins.
TEST_F(SpaceQueryTest, TheZoneFinderSkipsErasedMembers) {
    const ZkDbObjectId office = addSpace(120, "Office");
    const ZkDbObjectId store = addSpace(60, "Store");
    {
        ZkDbObjectPointer<TevbDbESpace> space(store, ZkDb::kForWrite);
        space->getImpForWrite()->setLocation(ZkGePoint3d(0, 0, 10));
    }
    const ZkDbObjectId zone = addZone({office, store});
    TevbPropertyDefLocationFinderTevbDbEZone finder;
    double best = -1.0;
    EXPECT_TRUE(finder.findLocation(zone, {30, 30, 12}, best));
    EXPECT_DOUBLE_EQ(best, 2.0);
    {
        ZkDbObjectPointer<TevbDbESpace> space(store, ZkDb::kForWrite);
        ASSERT_EQ(space->erase(), Zkad::eOk);
    }
    best = -1.0;
    EXPECT_TRUE(finder.findLocation(zone, {30, 30, 12}, best));
    EXPECT_DOUBLE_EQ(best, 12.0);
}

} // namespace schedule_spacequeries_test

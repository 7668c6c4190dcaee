// Fixed cases of what the properties over generated members found (properties_tests), each the
// case a property printed, checked as the property checks it.

#include "properties/properties.h"

#include "support/carried.h"
#include "support/loadedhost.h"
#include "support/sampleclasses.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <functional>
#include <iomanip>
#include <memory>
#include <string>
#include <vector>

namespace foundcases_test {

namespace {

// Whether the check passes; what it failed with otherwise.
::testing::AssertionResult holds(const std::function<void()>& check) {
    try {
        check();
    } catch (const rc::detail::CaseResult& r) {
        return ::testing::AssertionFailure() << r.description;
    }
    return ::testing::AssertionSuccess();
}

// A drawing the host makes, closed at the end.
struct Drawing {
    std::unique_ptr<ZkDbDatabase> db;
    Drawing() : db(loadedHost().newDrawing()) { zkdbSetWorkingDatabase(db.get()); }
    ~Drawing() {
        if (db) loadedHost().closeDrawing(db);
    }
};

// The volume of the body of the first member of the member's class in the drawing; -1 where
// there is none.
double bodyVolumeOf(ZkDbDatabase* db, const std::string& cls) {
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        if (!space) return -1.0;
        for (const ZkDbObjectId& e : space->entityIds())
            if (id.isNull() && classOfObject(e) == cls) id = e;
    }
    const Answer body = bodyOf(db, id, 0);
    return body.volume.empty() ? -1.0 : body.volume[0];
}

// Every object of model space moved by m.
void moveAll(ZkDbDatabase* db, const ZkGeMatrix3d& m) {
    std::vector<ZkDbObjectId> ids;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        if (space) ids = space->entityIds();
    }
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
        if (e) e->transformBy(m);
    }
}

} // namespace

// The panel circuit's wires placed far from the origin: each wire is the canonical wire
// carried, its crossings with the wires around it found so far out (they were lost, and with
// them the gaps and hops they cut). Turned 2.506 as the property first drew it, the wires that
// ran along +-X would run the other way round, and their tick groups, laid out from the
// drawing's left whichever way a wire runs, differ on purpose: the half turn is left out.
TEST(PropertiesFound, WireFarFromTheOriginIsTheCanonicalWireCarried) {
    const PropPlacement placements[] = {
        {2.5061618856448917 - M_PI, ZkGeVector3d::kZAxis,
         ZkGeVector3d(0, 1082579, -5517680.7940006256)},
        {1.5685068541491711, ZkGeVector3d::kZAxis, ZkGeVector3d(0, -2097171.5, -10000000)},
    };
    for (const PropPlacement& at : placements) {
        SCOPED_TRACE(at.describe());
        EXPECT_TRUE(holds([&] { propCheckPlacementOf(propSampleMember("TevbDbWire"), at); }));
    }
}

// A duct tee 6.87 x 0.1 with legs 24.79, turned 3.419 about Z, placed turned 2.506 about a
// slanted axis and moved out to 7e6: three of the body's ten faces are not the canonical
// faces carried.
TEST(PropertiesFound, DuctTeeTiltedFarFromTheOriginIsTheCanonicalTeeCarried) {
    const PropPlacement at{
        2.5061618856448917,
        ZkGeVector3d(0.69962131629122581, 0.29740363251011398, -0.64967768405627246),
        ZkGeVector3d(-2819805.6295514107, 1384003.6652982235, -7150296.4943647385)};
    EXPECT_TRUE(holds([&] {
        propCheckPlacementOf(
            propDuctTee(6.8726646965619196, 0.1, 24.790021625607384, 3.419056033864722), at);
    }));
}

// A duct tee and a pipe tee 2 x 0.1 with legs 10000, turned a half turn about (-1,-1,-1) and moved
// to (-1e7,-1e7,-1e7): its body is the canonical body carried, 5999.8 in volume, built there as
// moved there, undone and redone. Its faces' outlines, found again on the carried faces from edges
// a rounding off them, no longer closed, and its volume, taken about its box's middle, came 0.041
// short built there (5999.7587), and otherwise again moved away, undone and redone (5999.8003).
TEST(PropertiesFound, AThinTeeTurnedFarOutKeepsItsVolume) {
    const PropPlacement at{M_PI, ZkGeVector3d(-1, -1, -1).normal(), ZkGeVector3d(-1e7, -1e7, -1e7)};
    for (const char* cls : {"TevbDbDuctFitting", "TevbDbPipeFitting"}) {
        SCOPED_TRACE(cls);
        const PropMember tee = propTee(cls, 2.0, 0.1, 10000.0, 0.0);
        {
            // The reference: the canonical tee has its body, three legs 2 x 0.1 x 10000 that
            // share 2 x 1 x 0.1.
            Drawing canonical;
            tee.build(canonical.db.get(), ZkGeMatrix3d::kIdentity);
            ASSERT_NEAR(bodyVolumeOf(canonical.db.get(), cls), 3 * 2000.0 - 0.2, 1e-6);
        }
        EXPECT_TRUE(holds([&] { propCheckPlacementOf(tee, at); }));
        EXPECT_TRUE(holds([&] { propCheckUnchangedOf(tee, at, at); }));
    }
}

// A tee of thin legs up to 10000 long, anywhere (out to 1e7) and however it got there (built at
// the origin and moved there, or moved away first): its body's volume is the canonical tee's to
// 1e-6 of it. Coordinates of 1e7 round by 1e-9; a leg 0.1 thick moved by that much changes its
// volume by 1e-8 of it.
RC_GTEST_PROP(PropertiesFound, AThinTeesVolumeIsTheSameWhereverItStandsAndHoweverItGotThere, ()) {
    const std::string cls =
        *rc::gen::element<std::string>("TevbDbDuctFitting", "TevbDbPipeFitting");
    const double width = *propRoundOr({2.0, 0.1}, propBetween(0.1, 10.0));
    const double height = *propRoundOr({0.1}, propBetween(0.1, 1.0));
    const double leg = *propRoundOr({10000.0}, propBetween(width, 10000.0));
    const double rotation = *propAngle();
    const PropPlacement at = *propPlacement();
    const PropPlacement away = *propPlacement();
    RC_LOG() << std::setprecision(17) << cls << " tee " << width << " x " << height << ", legs "
             << leg << ", turned " << rotation << "; placed " << at.describe() << "; away "
             << away.describe() << "\n";
    const PropMember tee = propTee(cls, width, height, leg, rotation);
    double canonical = -1.0, builtThere = -1.0, movedThere = -1.0;
    {
        Drawing d;
        tee.build(d.db.get(), ZkGeMatrix3d::kIdentity);
        canonical = bodyVolumeOf(d.db.get(), cls);
    }
    {
        Drawing d;
        tee.build(d.db.get(), at.matrix());
        builtThere = bodyVolumeOf(d.db.get(), cls);
    }
    {
        Drawing d;
        tee.build(d.db.get(), ZkGeMatrix3d::kIdentity);
        moveAll(d.db.get(), away.matrix());
        moveAll(d.db.get(), at.matrix() * away.matrix().inverse());
        movedThere = bodyVolumeOf(d.db.get(), cls);
    }
    RC_LOG() << "volumes " << canonical << ", built there " << builtThere << ", moved there "
             << movedThere << "\n";
    RC_ASSERT(canonical > 0.0);
    RC_ASSERT(std::fabs(builtThere - canonical) <= 1e-6 * canonical);
    RC_ASSERT(std::fabs(movedThere - canonical) <= 1e-6 * canonical);
}

// The spaces sample's zone a hair off a turn about (-1,-1,-1) and moved to (-1e7,-1e7,-1e7): its
// fill, an outline 2 by 1, is the canonical fill carried. Its area seen along the view was taken
// from the cross products of the points' positions, 1e14 each there, which cancel to the area
// with a whole unit of rounding left over.
TEST(PropertiesFound, ZoneFarFromTheOriginIsTheCanonicalZoneCarried) {
    const PropPlacement at{5.8516723170686385e-09, ZkGeVector3d(-1, -1, -1).normal(),
                           ZkGeVector3d(-1e7, -1e7, -1e7)};
    EXPECT_TRUE(holds([&] { propCheckPlacementOf(propSampleMember("TevbDbEZone"), at); }));
}

// The zone placed at (-1e7,-1e7,-1e7), then moved away (turned 0.7 about -X, moved to
// (-1e7,-1e7,0)) and back, undone and redone: it draws its fill where it is.
TEST(PropertiesFound, ZoneMovedAndBackUndoneAndRedoneFarFromTheOriginKeepsItsFill) {
    const PropPlacement at{0.0, ZkGeVector3d(-1, -1, -1).normal(), ZkGeVector3d(-1e7, -1e7, -1e7)};
    const PropPlacement away{0.7, -ZkGeVector3d::kXAxis, ZkGeVector3d(-1e7, -1e7, 0)};
    EXPECT_TRUE(holds([&] { propCheckUnchangedOf(propSampleMember("TevbDbEZone"), at, away); }));
}

// The drainage sample with a drain from (0,-40) to (-30,-240) at slope 0.1, turned 0.1489 about Z
// (the drain then points straight down the world's y axis) and moved to (0,-1e7,-1e7): its slope
// annotation, mirrored unturned (the drain points leftwards), reads as the canonical one carried
// when the drawing's coordinate system is turned with it.
TEST(PropertiesFound, DrainTurnedFarFromTheOriginIsTheCanonicalDrainCarried) {
    const PropPlacement at{0.14888995043549444, ZkGeVector3d::kZAxis, ZkGeVector3d(0, -1e7, -1e7)};
    EXPECT_TRUE(holds([&] { propCheckPlacementOf(propDrainageMember(-30, -200, 0.1), at); }));
}

// The same drain placed at (0,-1e7,-1e7) and moved away (turned 0.7 about Z, moved to
// (-1e7,0,-1e7)), undone and redone: it draws the canonical drain carried away, its annotation
// read in the drawing's coordinate system carried with it.
TEST(PropertiesFound, DrainMovedUndoneAndRedoneIsTheDrainCarriedAway) {
    const PropPlacement at{0.0, ZkGeVector3d::kZAxis, ZkGeVector3d(0, -1e7, -1e7)};
    const PropPlacement away{0.7, ZkGeVector3d::kZAxis, ZkGeVector3d(-1e7, 0, -1e7)};
    EXPECT_TRUE(holds([&] { propCheckUnchangedOf(propDrainageMember(-30, -200, 0.1), at, away); }));
}

// A duct elbow 2 x 1 on a quarter arc of radius 10 that uses a takeoff definition inside it (the
// first half of its arc, half its section), turned 0.7 and tilted 0.9 about (1, 2, 3) at
// (1e5, -7e4, 30): its solid is the takeoff definition's, placed by the takeoff frame, so its ends
// are the takeoff definition's connection points (TevbImpFitting::getConnectionPoints), not the
// end points, which stay the main definition's.
TEST(PropertiesFound, ElbowWithATakeoffHasItsBodyEndsAtTheTakeoffsConnectionPoints) {
    PropArc path;
    path.radius = 10.0;
    const PropPlacement at{0.9, ZkGeVector3d(1, 2, 3).normal(), ZkGeVector3d(1e5, -7e4, 30)};
    EXPECT_TRUE(holds(
        [&] { propCheckSelfConsistentOf(propDuctElbowWithATakeoff(2.0, 1.0, path, 0.7), at); }));
}

// A duct elbow 2 x 1 on a quarter arc of radius 10 with a takeoff, as the generator draws it: its
// takeoff definition has the fitting's style, as a user's has, so that the fitting's solid (the
// takeoff definition's) is built; without a style it was refused and the model views drew only
// the centreline.
TEST(PropertiesFound, AGeneratedTakeoffDefinitionHasTheFittingsStyleAndBuildsTheSolid) {
    PropArc path;
    path.radius = 10.0;
    Drawing d;
    propDuctElbowWithATakeoff(2.0, 1.0, path, 0.7).build(d.db.get(), ZkGeMatrix3d::kIdentity);
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(d.db->modelSpaceId(), ZkDb::kForRead);
        ASSERT_TRUE(space);
        for (const ZkDbObjectId& e : space->entityIds())
            if (id.isNull() && classOfObject(e) == "TevbDbDuctFitting") id = e;
    }
    ZkDbObjectId style, takeoff;
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
        ASSERT_TRUE(fitting);
        ASSERT_TRUE(fitting->getImpForRead()->usesTakeoffDefinition());
        style = fitting->getImpForRead()->getStyleId();
        takeoff = fitting->getImpForRead()->getTakeoffDefinitionId();
    }
    ASSERT_FALSE(style.isNull());
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(takeoff, ZkDb::kForRead);
        ASSERT_TRUE(def);
        EXPECT_EQ(def->getImpForRead()->getFittingStyleId(), style);
    }
    EXPECT_GT(bodyVolumeOf(d.db.get(), "TevbDbDuctFitting"), 0.0);
}

// A custom duct fitting of one straight piece 10 long down -Y (its end a hair off the axis, as
// a heading of -90 degrees gives it), round 2, lined 1e-8, placed turned 0.5 about (-1,-1,-1)
// and moved to (-1e7,0,-1e7): moved by zero, it draws what it drew.
TEST(PropertiesFound, CustomFittingFarFromTheOriginMovedByZeroDrawsWhatItDrew) {
    const PropMember fitting = propChainMember(
        "TevbDbDuctCustomFitting",
        {ZkGePoint3d::kOrigin, ZkGePoint3d(10 * std::cos(-M_PI / 2), 10 * std::sin(-M_PI / 2), 0)},
        false, 2.0, 0.0, 1.4e-8);
    const PropPlacement at{0.5, ZkGeVector3d(-1, -1, -1).normal(), ZkGeVector3d(-1e7, 0, -1e7)};
    const PropPlacement away{0.7, ZkGeVector3d::kZAxis, ZkGeVector3d(1e6, 0, 0)};
    EXPECT_TRUE(holds([&] { propCheckUnchangedOf(fitting, at, away); }));
}

// A custom duct fitting of two straight pieces, 100 down -Y (its end a hair off the axis) and 40
// along -X, round 10, placed turned a quarter about (-1,-1,-1) at (-1e7,-1e7,0): its body ends
// at its connection points.
TEST(PropertiesFound, CustomFittingFarFromTheOriginHasItsBodyEndsAtItsConnectionPoints) {
    const PropMember fitting =
        propChainMember("TevbDbDuctCustomFitting",
                        {ZkGePoint3d::kOrigin, ZkGePoint3d(100 * std::cos(-M_PI / 2), -100, 0),
                         ZkGePoint3d(-39.999999999999993, -100, 0)},
                        false, 10.0, 0.0, 0.0);
    const PropPlacement at{M_PI / 2, ZkGeVector3d(-1, -1, -1).normal(),
                           ZkGeVector3d(-1e7, -1e7, 0)};
    EXPECT_TRUE(holds([&] { propCheckSelfConsistentOf(fitting, at); }));
}

// A flexible duct and a custom duct fitting 0.1 round along (0,0,0)-(1,0,0), placed turned about
// Z out to 1e7: each draws the canonical member carried, seen from plan and from (1,-1,1).
// Turned 0.7 at (1e6,-7e5,30) the plan kind drew the end line across the far end half as long
// as the canonical one, while its lines seen straight down were found on the solid placed there.
TEST(PropertiesFound, ThinFlexibleDuctAndCustomFittingFarFromTheOriginAreTheCanonicalOnesCarried) {
    const PropPlacement placements[] = {
        {0.7, ZkGeVector3d::kZAxis, ZkGeVector3d(1e6, -7e5, 30)},
        {2.5061618856448917, ZkGeVector3d::kZAxis, ZkGeVector3d(-1e7, -1e7, -1e7)},
        {M_PI / 2, ZkGeVector3d::kZAxis, ZkGeVector3d(1e7, 0, 1e7)},
        {-0.25, ZkGeVector3d::kZAxis, ZkGeVector3d(-3333333.5, 9999999.25, 0)},
    };
    for (const char* cls : {"TevbDbDuctFlex", "TevbDbDuctCustomFitting"})
        for (const PropPlacement& at : placements) {
            SCOPED_TRACE(std::string(cls) + " " + at.describe());
            EXPECT_TRUE(holds([&] {
                propCheckPlacementOf(propChainMember(cls,
                                                     {ZkGePoint3d::kOrigin, ZkGePoint3d(1, 0, 0)},
                                                     false, 0.1, 0.0, 0.0),
                                     at);
            }));
        }
}

// A flexible duct and a duct custom fitting of two legs through (4.087,-4.087) and on to
// (4.087,-6.587), round 0.36, with insulation and lining, placed turned 2.506 about a slanted
// axis at 7e6 from the origin and moved by zero (the first case ctest's seed draws for both
// classes): each draws seen from plan in view kind 1 what it drew before the move.
namespace {

void tiltedFarChainMovedByZero(const char* cls) {
    const std::vector<ZkGePoint3d> points{{0, 0, 0},
                                          {4.0872158201155564, -4.0872158201155555, 0},
                                          {4.0872158201155564, -6.5872158201155555, 0}};
    const PropPlacement at{
        2.5061618856448917,
        ZkGeVector3d(0.69962131629122581, 0.29740363251011398, -0.64967768405627246),
        ZkGeVector3d(-2819805.6295514107, 1384003.6652982235, -7150296.4943647385)};
    const PropPlacement away{0.7, -ZkGeVector3d::kXAxis,
                             ZkGeVector3d(-9710494.9690401554, 3920737.5, 0)};
    EXPECT_TRUE(holds([&] {
        propCheckUnchangedOf(propChainMember(cls, points, false, 0.36042113467403469,
                                             0.012697895153475698, 0.019612664516380246),
                             at, away);
    }));
}

} // namespace

// The custom fitting drew 24 lines where 25 before its insulation and lining were drawn in the
// chain's own frame.
TEST(PropertiesFound, CustomFittingTiltedFarFromTheOriginDrawsAlikeMovedByZero) {
    tiltedFarChainMovedByZero("TevbDbDuctCustomFitting");
}

// The flexible duct drew 2 of its 90 lines otherwise after the move by zero (a curve of 9
// points with 17): the view, taken into its own frame, where it lies along the frame's Z, came
// out a rounding off Z (1e-16), otherwise before and after the move, and the hidden-line pass
// faceted what it saw along it otherwise.
TEST(PropertiesFound, FlexibleDuctTiltedFarFromTheOriginDrawsAlikeMovedByZero) {
    tiltedFarChainMovedByZero("TevbDbDuctFlex");
}

// The spaces sample's zones standing upright (turned a quarter turn about X) at (-1e7,-1e7,0),
// moved away (turned 0.113 about a slanted axis, moved to (0,-1e7,-1e7)) and back, undone and
// redone and moved back again: the mirrored zone came back plain, its name text drawn 0.5 (its
// height) higher than before. A zone keeps whether it is mirrored in the sign of its normal's z
// (a normal pointing down is a mirrored zone seen from above), and in an upright plane that z is
// round-off: the mirrored zone's normal (0,1,-6e-17) was carried back with a z of exactly 0,
// which reads as pointing up.
TEST(PropertiesFound, ZoneStandingUprightMovedAwayAndBackKeepsItsText) {
    const PropPlacement at{1.5707963267948966, ZkGeVector3d::kXAxis,
                           ZkGeVector3d(-10000000, -10000000, 0)};
    const PropPlacement away{
        0.1126346857439091,
        ZkGeVector3d(-0.75522792444185416, 0.55841062930923302, -0.34323221180086722),
        ZkGeVector3d(0, -10000000, -10000000)};
    EXPECT_TRUE(holds([&] { propCheckUnchangedOf(propSampleMember("TevbDbEZone"), at, away); }));
}

// The spaces sample's zones standing upright, moved away by a turn that carries their planes to
// face the other way from above (tilted a hair off upright, or turned 0.7 about X) and back: a
// zone was drawn seen from above there, turned over, and came back upright facing the other way,
// its name text drawn 0.5 (its height) off. The first was found at seed 1, 23 cases.
TEST(PropertiesFound, ZoneStandingUprightTurnedOverAndBackKeepsItsText) {
    const struct {
        PropPlacement at, away;
    } cases[] = {
        {{4.7123889803846897, ZkGeVector3d::kYAxis, ZkGeVector3d(-10000000, -10000000, 0)},
         {5.8516723170686385e-09, ZkGeVector3d(-1, -1, -1).normal(),
          ZkGeVector3d(0, -10000000, -10000000)}},
        {{kPropQuarter, ZkGeVector3d::kXAxis, ZkGeVector3d(10000000, 0, 0)},
         {0.7, ZkGeVector3d::kXAxis, ZkGeVector3d(0, 0, 0)}},
        {{kPropQuarter, ZkGeVector3d::kXAxis, ZkGeVector3d(10000000, 0, 0)},
         {-0.7, ZkGeVector3d::kXAxis, ZkGeVector3d(0, 0, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.describe() + "; " + c.away.describe());
        EXPECT_TRUE(
            holds([&] { propCheckUnchangedOf(propSampleMember("TevbDbEZone"), c.at, c.away); }));
    }
}

// A smooth flexible duct round 0.25 through (0,0,0), (0.762,0.762,0) and (-0.554,2.350,0) with
// insulation 0.0365, turned 0.844 about Z and moved to (5149205,-4020588,1357939.24): seen
// from plan it draws the canonical duct carried (found at seed 2026, 20 cases; the custom
// fitting of the same chain alike, and the duct moved by zero there draws it with 64). Its
// hatch's filled polygon of 49 points was drawn with 65 there: traced on the body placed and
// carried back, on an own-frame body swept along end tangents a rounding off, and chained into
// its loop 5e6 from the origin.
TEST(PropertiesFound, SmoothInsulatedFlexibleDuctTurnedFarOutIsTheCanonicalOneCarried) {
    const PropPlacement at{0.84357817549133818, ZkGeVector3d::kZAxis,
                           ZkGeVector3d(5149205, -4020588, 1357939.2433166504)};
    EXPECT_TRUE(holds([&] {
        propCheckPlacementOf(
            propChainMember("TevbDbDuctFlex",
                            {ZkGePoint3d::kOrigin,
                             ZkGePoint3d(0.76186939628335459, 0.76186939628335448, 0),
                             ZkGePoint3d(-0.55383529788500618, 2.3498738564414725, 0)},
                            true, 0.25, 0.03651800150983036, 0.0),
            at);
    }));
}

// A smooth flexible pipe round 1.347 through (0,0,0), (10,0,0) and (16.740,7.387,0), moved to
// (0,-6694348,0) unturned: seen from plan it draws the canonical pipe carried (found at seed
// 2026, 20 cases). It drew two lines of no length at (10,-6694348,0) more: rebuilt from its
// spline sampled in the world's coordinates, it kept a piece 1e-10 long at the fit point.
TEST(PropertiesFound, SmoothFlexiblePipeMovedFarOutIsTheCanonicalOneCarried) {
    const PropPlacement at{
        0.0, ZkGeVector3d(0.34493816746870454, 0.8250562544451101, -0.44754869860646179),
        ZkGeVector3d(0, -6694348, 0)};
    EXPECT_TRUE(holds([&] {
        propCheckPlacementOf(
            propChainMember("TevbDbPipeFlex",
                            {ZkGePoint3d::kOrigin, ZkGePoint3d(10, 0, 0),
                             ZkGePoint3d(16.73996836538722, 7.3873423119264956, 0)},
                            true, 1.3469680810694058, 0.0, 0.0),
            at);
    }));
}

// A flat duct 32.26 x 0.5, 2 long, sloping down along (-0.669, -0.669, -0.323), turned three
// quarters about -Z and moved to (-1e7, -1e7, 0): seen from plan it draws the canonical duct
// carried (found at seed 31, 20 cases; the same at (-9e6, -9e6, 0), not at 8e6 nor 2e7), both
// long lines of its end 3.2e-4 apart among them. The hidden-line pass hides a stretch lying
// behind another within 1e-5 of the other's size (3.2255e-4 here), and these two lie 3.4e-9
// inside that: found on the body where it stands 9e6 out, whose coordinates carry that much
// rounding, one of them was hidden.
TEST(PropertiesFound, AFlatSlopingDuctFarOutDrawsBothSidesOfItsEndFaceInPlan) {
    const PropPlacement at{4.7123889803846897, -ZkGeVector3d::kZAxis,
                           ZkGeVector3d(-10000000, -10000000, 0)};
    EXPECT_TRUE(holds([&] {
        propCheckPlacementOf(
            propStraightRun(
                "TevbDbDuct", 32.255322599922572, 0.5,
                ZkGeVector3d(-0.66931313686043648, -0.66931313686043648, -0.32255208827735943), 2),
            at);
    }));
}

// Elbows on an eighth of a turn, reversed, turned three quarters about Z, placed far from the
// origin and moved away: asked again, moved by zero, moved and back, undone and redone, each
// draws what it drew, seen from (1,-1,1) (found at seed 1797502993 for the four fitting
// classes). The elbow 0.1 x 0.1 of radius 0.1 at (-1e7,-1e7,-1e7), drawn a second time, drew its
// hatch (a polygon of 96 points) otherwise; the elbow 1 x 2 of radius 2 at (0,-1e7,0), moved,
// undone and redone, drew 14 primitives in view kind 2 where 15.
TEST(PropertiesFound, ElbowsFarFromTheOriginDrawAgainWhatTheyDrew) {
    struct Case {
        double width, height;
        PropArc path;
        PropPlacement at, away;
    };
    const ZkGeVector3d slanted = ZkGeVector3d(-1, -1, -1).normal();
    const Case cases[] = {
        {0.1,
         0.1,
         {ZkGeVector3d::kZAxis, 3 * M_PI / 2, 0.1, M_PI / 4, true},
         {0.0, slanted, ZkGeVector3d(-1e7, -1e7, -1e7)},
         {3 * M_PI / 2, ZkGeVector3d::kZAxis, ZkGeVector3d(-1e7, -1e7, 0)}},
        {1.0,
         2.0,
         {ZkGeVector3d::kZAxis, 0.0, 2.0, M_PI / 4, true},
         {0.0, -ZkGeVector3d::kZAxis, ZkGeVector3d(0, -1e7, 0)},
         {0.7, slanted, ZkGeVector3d(0, -1e7, -1e7)}},
    };
    for (const char* cls : {"TevbDbDuctFitting", "TevbDbCableTrayFitting", "TevbDbPipeFitting",
                            "TevbDbConduitFitting"})
        for (const Case& c : cases) {
            const PropMember elbow = propElbow(cls, c.width, c.height, c.path, 3 * M_PI / 2);
            SCOPED_TRACE(elbow.text + "; " + c.at.describe() + "; " + c.away.describe());
            EXPECT_TRUE(holds([&] { propCheckUnchangedOf(elbow, c.at, c.away); }));
        }
}

// A thin elbow and a thin tee placed far from the origin, moved away and back, saved and opened
// again: each hatches in plan, seen from (1,-1,1), what it hatched (found at seeds 1798000012
// and 1798000013). The hatch's outline was traced on the placed body brought back into the
// fitting's own frame, which carried the rounding of where it stood (1e-9 at 1e7); the end face
// seen nearly edge-on is a sliver thinner than the outline's merge tolerance, and its merges fell
// otherwise: the elbow's outline of 328 points came back with 327, 2.4e-3 off.
TEST(PropertiesFound, ThinFittingsFarOutSavedAndOpenedAgainHatchWhatTheyHatched) {
    const PropMember elbow =
        propElbow("TevbDbDuctFitting", 0.1, 0.10000000085777981,
                  {ZkGeVector3d::kZAxis, 0.0, 1000.0, 2.0, false}, 3.9164316673962776);
    EXPECT_TRUE(holds([&] {
        propCheckUnchangedOf(elbow, {M_PI, ZkGeVector3d::kXAxis, ZkGeVector3d(-1e7, -1e7, 0)},
                             {0.7, ZkGeVector3d(-1, -1, -1).normal(), ZkGeVector3d(0, -1e7, -1e7)});
    }));
    const PropMember tee = propTee("TevbDbDuctFitting", 0.1, 0.1, 955.38640384920893, 0.7);
    EXPECT_TRUE(holds([&] {
        propCheckUnchangedOf(
            tee,
            {1.1703344634137277e-08,
             ZkGeVector3d(-0.57735028532060595, -0.57735028532060595, -0.57735023692766407),
             ZkGeVector3d(-1e7, -1e7, -8890928.5)},
            {0.0, ZkGeVector3d(-1, -1, -1).normal(), ZkGeVector3d(-1e7, -1e7, -1e7)});
    }));
}

// A smooth flexible pipe round 0.1 through (0,0,0), (0.4,0,0) and (0.4,-1,0), placed turned half
// a turn about Y at the origin: its box holds what it draws. The spline through the three points
// bulges past the straight pieces between them, and the box was taken from those pieces: a line
// along the pipe drawn from plan lay 0.018 past it in x and 0.007 in y.
TEST(PropertiesFound, SmoothFlexiblePipeBoxHoldsTheBulgeOfItsSpline) {
    const PropPlacement at{M_PI, ZkGeVector3d::kYAxis, ZkGeVector3d::kIdentity};
    EXPECT_TRUE(holds([&] {
        propCheckSelfConsistentOf(
            propChainMember("TevbDbPipeFlex",
                            {ZkGePoint3d::kOrigin, ZkGePoint3d(0.4, 0, 0), ZkGePoint3d(0.4, -1, 0)},
                            true, 0.1, 0.0, 0.0),
            at);
    }));
}

// A smooth insulated flexible pipe round 4.195 through (0,0,0), (20,0,0) and (36.213,-8.857,0)
// with insulation 0.794, placed unturned (a turn of 0 about (-1,-1,-1)) and moved to
// (-1e7,0,-1e7): its body with its shells is the canonical one carried, face for face.
TEST(PropertiesFound, SmoothInsulatedFlexiblePipeMovedFarOutIsTheCanonicalOneCarried) {
    const PropPlacement at{0.0, ZkGeVector3d(-1, -1, -1).normal(), ZkGeVector3d(-1e7, 0, -1e7)};
    EXPECT_TRUE(holds([&] {
        propCheckPlacementOf(
            propChainMember("TevbDbPipeFlex",
                            {ZkGePoint3d::kOrigin, ZkGePoint3d(20, 0, 0),
                             ZkGePoint3d(36.21335691688946, -8.8573972524227553, 0)},
                            true, 4.1949643658807103, 0.79376726866355207, 0.0),
            at);
    }));
}

// A duct or tray 0.1 x 0.1 along an eighth of a turn of radius 0.1, reversed, placed at
// (-1e7,-1e7,0), moved three quarters of a turn about (-1,-1,-1) and out by (0,-1e7,-1e7) and
// moved back: seen from (1,-1,1) it draws what it drew (found at seed 1797508900 for the four run
// classes: an end edge of a curved wall drawn twice, and the hatch 96 points where 12).
TEST(PropertiesFound, ATinyArcRunFarOutMovedAndBackDrawsWhatItDrew) {
    const PropArc path{ZkGeVector3d::kZAxis, 0.0, 0.1, M_PI / 4, true};
    const PropPlacement at{0.0, ZkGeVector3d(1, 2, 3).normal(), ZkGeVector3d(-1e7, -1e7, 0)};
    const PropPlacement away{3 * M_PI / 2, ZkGeVector3d(-1, -1, -1).normal(),
                             ZkGeVector3d(0, -1e7, -1e7)};
    for (const char* cls : {"TevbDbDuct", "TevbDbCableTray"}) {
        const PropMember run = propArcRun(cls, 0.1, 0.1, path);
        SCOPED_TRACE(run.text);
        EXPECT_TRUE(holds([&] { propCheckUnchangedOf(run, at, away); }));
    }
}

// A smooth lined flexible duct and custom fitting round 4 through (0,0,0), (0,-16,0) and
// (-16,-16,0) (headings of -90 and 180 degrees, a hair off the axes), lining 0.2, turned 0.5
// about Z and moved to (0,-1e7,-1e7): seen from (1,-1,1) each draws the canonical one carried
// (found at seed 1797509858), its hatch, a filled polygon of 162 points, among them.
TEST(PropertiesFound, SmoothLinedFlexibleDuctTurnedFarOutIsTheCanonicalOneCarried) {
    const PropPlacement at{0.5, ZkGeVector3d::kZAxis, ZkGeVector3d(0, -1e7, -1e7)};
    for (const char* cls : {"TevbDbDuctFlex", "TevbDbDuctCustomFitting"}) {
        SCOPED_TRACE(cls);
        EXPECT_TRUE(holds([&] {
            propCheckPlacementOf(
                propChainMember(cls,
                                {ZkGePoint3d::kOrigin, ZkGePoint3d(9.7971743931788257e-16, -16, 0),
                                 ZkGePoint3d(-15.999999999999998, -16.000000000000004, 0)},
                                true, 4.0, 0.0, 0.20000000000000001),
                at);
        }));
    }
}

// A segmented flexible duct 0.1 across through four points 2.4 long, turned 0.537 about -Y and
// moved to (0,-2.68e6,-1.83e6), then moved out by (0,-1e7,-1e7) and back: asked again, moved,
// saved and copied, its body with its shells is what it was, face for face (found at seed
// 1797509858). Its draws were measured all together for the check's tolerance, the plan view's
// hatch and lines (in the view plane through the origin, 1.6e6 from the duct along the tilted
// view) among them: a tolerance of 1.6 took any of its three round faces for any other, which of
// them depending on the order the faces came in, and now and then left one without its match.
// Each case is checked a few times, built anew, so that the faces come in more than one order.
TEST(PropertiesFound, SegmentedThinFlexibleDuctTiltedFarOutKeepsItsBody) {
    const PropPlacement at{0.53746276636154389, -ZkGeVector3d::kYAxis,
                           ZkGeVector3d(0, -2680303.5, -1834575.8877694607)};
    const PropPlacement away{0.0, ZkGeVector3d::kXAxis, ZkGeVector3d(0, -1e7, -1e7)};
    for (int round = 0; round < 4; ++round)
        EXPECT_TRUE(holds([&] {
            propCheckUnchangedOf(
                propChainMember("TevbDbDuctFlex",
                                {ZkGePoint3d::kOrigin,
                                 ZkGePoint3d(1.4142135623730951, -1.4142135623730949, 0),
                                 ZkGePoint3d(1.4142135623730951, -1.8566108071831016, 0),
                                 ZkGePoint3d(1.6853084713657451, -2.3764970240652303, 0)},
                                false, 0.10000000000000001, 0.0, 0.0),
                at, away);
        }));
}

// A smooth flexible pipe 0.1 across through four points 2.3 long, turned 0.936 about Y and
// moved to (0,-2.37e6,8.2e5), then moved a hair's turn about (-1,-1,-1) out by
// (-1e7,-8388607.5,0) and back: its body is what it was, face for face (found at seed
// 1797509858; the check's tolerance measured alike, as for the segmented duct above).
TEST(PropertiesFound, SmoothThinFlexiblePipeTiltedFarOutMovedAndBackKeepsItsBody) {
    const PropPlacement at{0.93625794473002055, ZkGeVector3d::kYAxis,
                           ZkGeVector3d(0, -2368859, 820607.78513550758)};
    const PropPlacement away{
        5.8516723170686385e-09,
        ZkGeVector3d(-0.57735026918962584, -0.57735026918962584, -0.57735026918962584),
        ZkGeVector3d(-10000000, -8388607.5, 0)};
    for (int round = 0; round < 4; ++round)
        EXPECT_TRUE(holds([&] {
            propCheckUnchangedOf(
                propChainMember("TevbDbPipeFlex",
                                {ZkGePoint3d::kOrigin,
                                 ZkGePoint3d(4.2844149407611561e-17, -0.69969805885976799, 0),
                                 ZkGePoint3d(7.3460319386295385e-17, -1.1996980588597679, 0),
                                 ZkGePoint3d(-0.83354906613560986, -2.0332471249953779, 0)},
                                true, 0.10000000000000001, 0.0, 0.0),
                at, away);
        }));
}

// The labelling sample's label curve, turned a hair about Z, moved 4.5e6 along X and 1e7 down and
// back, then saved and opened again: its labels' texts came back 2^-30 (the rounding of a
// coordinate of 4.5e6) from where they were drawn, within what the trip out rounds, beyond a
// tolerance that followed only where the member stood at the end (found at seed 1797528577).
TEST(PropertiesFound, LabelCurveMovedFarAndBackThenReopenedDrawsItsTextsWhereTheyWere) {
    const PropPlacement at{5.8516723170686385e-09, ZkGeVector3d::kZAxis, ZkGeVector3d(0, 0, 0)};
    const PropPlacement away{4.6813378536549108e-08, ZkGeVector3d::kZAxis,
                             ZkGeVector3d(4462204.3892741203, 0, -10000000)};
    EXPECT_TRUE(
        holds([&] { propCheckUnchangedOf(propSampleMember("TevbDbLabelCurve"), at, away); }));
}

// A smooth lined flexible duct and custom fitting round 0.519 through (0,0,0), (0,-4,0) and
// (1.637,-5.919,0), lining 0.026, only moved to (-1e7,-1e7,-1e7): each draws in plan the
// canonical one carried, the filled polygon of its hatch among them (found at seed 1797518795).
// The move closed the chain, which resampled it from the spline through vertices read back a
// rounding off, and the solid swept along the moved pieces hatched a loop of 45 points where the
// chain left in place hatched one of 43.
TEST(PropertiesFound, SmoothLinedFlexibleDuctMovedFarOutHatchesTheCanonicalOutlineCarried) {
    const PropPlacement at{0.0, ZkGeVector3d::kZAxis, ZkGeVector3d(-1e7, -1e7, -1e7)};
    for (const char* cls : {"TevbDbDuctFlex", "TevbDbDuctCustomFitting"}) {
        SCOPED_TRACE(cls);
        EXPECT_TRUE(holds([&] {
            propCheckPlacementOf(
                propChainMember(cls,
                                {ZkGePoint3d::kOrigin, ZkGePoint3d(2.4492935982947064e-16, -4, 0),
                                 ZkGePoint3d(1.6366358285646223, -5.9188067628945831, 0)},
                                true, 0.51947828921314931, 0.0, 0.025973914460657468),
                at);
        }));
    }
}

// A straight duct and a cable tray 20 x 0.1, 0.239 long down the world's Z, placed turned 0.5
// about a slanted axis far out, then moved away (turned 0.7 about Z, moved out to 1e7), undone
// and redone: in plan it draws what the canonical member carried draws (found at seed
// 1797528577).
TEST(PropertiesFound, AShortSteepRunFarOutMovedUndoneAndRedoneDrawsWhatItDrewInPlan) {
    const PropPlacement at{
        0.5, ZkGeVector3d(-0.75538257071989157, -0.52067191729505491, 0.39786671938338791),
        ZkGeVector3d(-8388608, -1e7, -1e7)};
    const PropPlacement away{0.7, ZkGeVector3d::kZAxis, ZkGeVector3d(-1e7, -1e7, -1e7)};
    for (const char* cls : {"TevbDbCableTray", "TevbDbDuct"}) {
        SCOPED_TRACE(cls);
        EXPECT_TRUE(holds([&] {
            propCheckUnchangedOf(
                propStraightRun(cls, 20, 0.1, -ZkGeVector3d::kZAxis, 0.23929349857302512), at,
                away);
        }));
    }
}

// A segmented flexible pipe 0.344 across through (0,0,0), (1.755,0.959,0), (2.415,-0.248,0)
// and (1.208,-0.908,0), placed at (0,-1e7,-1e7) and moved as far again, undone and redone:
// seen from plan it draws its pieces as it drew them (found at seed 1797518795).
TEST(PropertiesFound, SegmentedFlexiblePipeFarOutMovedUndoneAndRedoneDrawsWhatItDrew) {
    const PropPlacement at{0.0, ZkGeVector3d::kZAxis, ZkGeVector3d(0, -1e7, -1e7)};
    EXPECT_TRUE(holds([&] {
        propCheckUnchangedOf(
            propChainMember("TevbDbPipeFlex",
                            {ZkGePoint3d::kOrigin,
                             ZkGePoint3d(1.7551651237807455, 0.95885107720840601, 0),
                             ZkGePoint3d(2.4146122026098142, -0.24825870370734715, 0),
                             ZkGePoint3d(1.2075023619857101, -0.90770581515523652, 0)},
                            false, 0.34387356624189191, 0.0, 0.0),
            at, at);
    }));
}

// Straight ducts along slanted directions, moved far out: in plan each hatches the canonical
// outline carried (found at seeds 1 and 3). The outline traced on the solid placed there and
// carried back hatched a polygon of 171 points where the canonical duct's has 128 (1000 x 0.1,
// 0.1 long along (1,2,3), at (0,-1e7,-1e7)), and of 132 where 158 (0.25 x 0.1, 10 long
// along (-1,-1,-1), at (-1e7,-1e7,0)).
TEST(PropertiesFound, SlantedDuctsMovedFarOutHatchTheCanonicalOutlineCarried) {
    struct Case {
        double width, height, length;
        ZkGeVector3d direction;
        PropPlacement at;
    };
    const Case cases[] = {
        {1000,
         0.10000000000000001,
         0.10000000000000001,
         ZkGeVector3d(0.2672612419124244, 0.53452248382484879, 0.80178372573727319),
         {0.0, ZkGeVector3d::kXAxis, ZkGeVector3d(0, -1e7, -1e7)}},
        {0.25,
         0.10000000000000001,
         10,
         ZkGeVector3d(-0.57735026918962584, -0.57735026918962584, -0.57735026918962584),
         {0.0, -ZkGeVector3d::kZAxis, ZkGeVector3d(-1e7, -1e7, 0)}},
    };
    for (const Case& c : cases) {
        const PropMember duct =
            propStraightRun("TevbDbDuct", c.width, c.height, c.direction, c.length);
        SCOPED_TRACE(duct.text + "; " + c.at.describe());
        EXPECT_TRUE(holds([&] { propCheckPlacementOf(duct, c.at); }));
    }
}

// A smooth lined and insulated flexible duct (and custom fitting) round 0.25 through (0,0,0),
// (0,-2,0), (1.965,-2.370,0) and (2.984,-0.649,0), at the origin and moved to (-1e7,-1e7,-1e7):
// its box holds the mitred corner its insulation's outline makes in plan, where the chords its
// body is swept along meet (found at seed 1797543029).
TEST(PropertiesFound, SmoothLinedFlexibleDuctFarOutBoxHoldsItsPlanView) {
    const std::vector<ZkGePoint3d> through{
        ZkGePoint3d::kOrigin, ZkGePoint3d(1.2246467991473532e-16, -2, 0),
        ZkGePoint3d(1.9654235910399145, -2.3702838205806032, 0),
        ZkGePoint3d(2.9835158056442745, -0.64880531575924194, 0)};
    for (const char* cls : {"TevbDbDuctFlex", "TevbDbDuctCustomFitting"}) {
        for (const ZkGeVector3d& to : {ZkGeVector3d::kIdentity, ZkGeVector3d(-1e7, -1e7, -1e7)}) {
            SCOPED_TRACE(std::string(cls) + " moved " + std::to_string(to.x));
            const PropPlacement at{0.0, ZkGeVector3d::kXAxis, to};
            EXPECT_TRUE(holds([&] {
                propCheckSelfConsistentOf(propChainMember(cls, through, true, 0.25,
                                                          0.025000000000000001,
                                                          0.012500000000000001),
                                          at);
            }));
        }
    }
}

// A short cable tray down the world's Z, seen end-on in plan wherever it is placed (out to 1e7),
// moved anywhere, undone and redone: it draws its end's symbol as the canonical tray carried.
RC_GTEST_PROP(PropertiesFound, AShortRunSeenEndOnDrawsItsEndSymbolHoweverItGotThere, ()) {
    const double width = *propSize(0.1, 20.0);
    const double length = *propSize(0.05, 1.0);
    const PropPlacement at = *propPlacement();
    const PropPlacement away = *propPlacement();
    propCheckUnchangedOf(
        propStraightRun("TevbDbCableTray", width, 0.1, -ZkGeVector3d::kZAxis, length), at, away);
}

} // namespace foundcases_test

namespace foundcases_test {

namespace {

ZkGeMatrix3d mirrorInTheDiagonal() {
    ZkGeMatrix3d m;
    m.setToMirroring(ZkGePlane(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 1, 0).normal()));
    return m;
}

} // namespace

// Found by the command sequences, not mended yet (run by PROPERTIES_ALL=1 and
// --gtest_also_run_disabled_tests): the isometric riser mirrored in one command and mirrored
// back in the next; each valve refuses the mirror (150), its line takes both, and the valve is
// then drawn at its line's start, 9 from where it stood.
TEST(PropertiesFound, DISABLED_AValveStaysOnItsLineMirroredAndBack) {
    EXPECT_TRUE(holds([] {
        propCheckThereAndBackOf(propSampleMember("TevbDbSchematicSymbol"), PropPlacement(),
                                mirrorInTheDiagonal(), "mirrored in the diagonal and back");
    }));
}

// The riser diagram mirrored and mirrored back: the part that breaks its line refuses the
// mirror, and the line is then drawn unbroken through it.
TEST(PropertiesFound, DISABLED_ARiserLineStaysBrokenByItsPartMirroredAndBack) {
    EXPECT_TRUE(holds([] {
        propCheckThereAndBackOf(propSampleMember("TevbDbSchematic"), PropPlacement(),
                                mirrorInTheDiagonal(), "mirrored in the diagonal and back");
    }));
}

// A sample's spaces erased in one command and un-erased in the next answer as the spaces made
// fresh, each in a drawing of its own while another is open. Not mended yet: made while the
// drawing under test is open, a fresh space takes that drawing's wall style and its append is
// refused (3).
TEST(PropertiesFound, DISABLED_TheSampleSpacesErasedAndUnerasedAreTheSpacesMadeFresh) {
    for (const char* cls : {"TevbDbESpace", "TevbDbEZone"})
        EXPECT_TRUE(holds([cls] { propCheckErasedAndUnerasedOf(propSampleMember(cls), {}); }))
            << cls;
}

} // namespace foundcases_test

#include "tessaly45/space/ezone.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "support/rigidmotions.h"
#include "tessaly45/member/layerkey.h"
#include "tessaly45/space/espace.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/layerkey.h"
#include "tevbase/profiledef.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/referrers.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace space_ezone_test {

namespace {

ZkDbObjectId addSpace(TestDrawing& drawing, double x0, double changeRate, int32_t shares = 1) {
    auto* space = new TevbDbESpace;
    TevbImpESpace* imp = space->getImpForWrite();
    auto profile = std::make_unique<TevSegmentProfile>();
    profile->addRing(TevSegmentRing::fromPoints({{x0, 0}, {x0 + 4, 0}, {x0 + 4, 5}, {x0, 5}}));
    imp->setProfile(*profile, 3.0);
    imp->setChangeRate(changeRate);
    imp->setShareCount(shares);
    imp->setDesignValue1(1.5);
    return drawing.appendToModelSpace(space);
}

ZkDbObjectId addZone(TestDrawing& drawing, const std::vector<ZkDbObjectId>& members) {
    const ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbEZone);
    ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForWrite);
    for (const ZkDbObjectId& m : members)
        EXPECT_EQ(zone->addMember(m), Zkad::eOk);
    return id;
}

// The copy the mapping of a clone gives id; null when the clone made none.
ZkDbObjectId copyOf(const ZkDbIdMapping& mapping, const ZkDbObjectId& id) {
    ZkDbIdPair pair(id, ZkDbObjectId(), false);
    return mapping.compute(pair) && pair.isCloned() ? pair.value() : ZkDbObjectId();
}

ZkDbObjectId zoneOf(const ZkDbObjectId& space) {
    ZkDbObjectPointer<TevbDbESpace> open(space, ZkDb::kForRead);
    return open ? open->getZoneId() : ZkDbObjectId();
}

} // namespace

// A copy of a zone, in its drawing or written out to a new one, holds the copies of the
// spaces copied with it and nothing else: a space not copied stays the member of its own zone
// alone, and the copy's sums count only what it holds (0 with status 0 when it holds nothing).
TEST(TevbDbEZone, ACopyHoldsOnlyTheSpacesCopiedWithIt) {
    struct Case {
        const char* name;
        bool writeBlock;
        bool withSpaces;
        bool zoneFirst;
    } cases[] = {
        {"zone alone, same drawing", false, false, true},
        {"zone and spaces, same drawing", false, true, true},
        {"spaces and zone, same drawing", false, true, false},
        {"zone alone, write-block", true, false, true},
        {"zone and spaces, write-block", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        const ZkDbObjectId a = addSpace(drawing, 0, 1.0);
        const ZkDbObjectId b = addSpace(drawing, 10.0, 1.0);
        const ZkDbObjectId zone = addZone(drawing, {a, b});
        std::vector<ZkDbObjectId> ids = {zone};
        if (c.withSpaces) ids.insert(c.zoneFirst ? ids.end() : ids.begin(), {a, b});
        TestDrawing target(false);
        ZkDbIdMapping mapping;
        ASSERT_EQ(c.writeBlock
                      ? drawing.db().wblockCloneObjects(ids, target.db().modelSpaceId(), mapping)
                      : drawing.db().deepCloneObjects(ids, drawing.db().modelSpaceId(), mapping),
                  Zkad::eOk);
        const ZkDbObjectId copy = copyOf(mapping, zone);
        ASSERT_FALSE(copy.isNull());
        std::vector<ZkDbObjectId> expected;
        if (c.withSpaces) expected = {copyOf(mapping, a), copyOf(mapping, b)};
        for (const ZkDbObjectId& id : expected)
            ASSERT_FALSE(id.isNull());
        {
            ZkDbObjectPointer<TevbDbEZone> original(zone, ZkDb::kForRead);
            ASSERT_EQ(original->getMemberIds(), (std::vector<ZkDbObjectId>{a, b}));
        }
        EXPECT_EQ(zoneOf(a), zone);
        EXPECT_EQ(zoneOf(b), zone);
        for (const ZkDbObjectId& id : expected)
            EXPECT_EQ(zoneOf(id), copy);
        ZkDbObjectPointer<TevbDbEZone> copied(copy, ZkDb::kForRead);
        ASSERT_TRUE(copied);
        EXPECT_EQ(copied->getMemberIds(), expected);
        double area = -1;
        int32_t shares = -1;
        EXPECT_EQ(copied->getTotalArea(area), Zkad::eOk);
        EXPECT_EQ(copied->getTotalShareCount(shares), Zkad::eOk);
        EXPECT_DOUBLE_EQ(area, 20.0 * expected.size());
        EXPECT_EQ(shares, static_cast<int32_t>(expected.size()));
    }
}

TEST(TevbDbEZone, SumsCommonValuesAndDiffersTests) {
    struct Case {
        const char* name;
        std::vector<double> rates;
        double area, commonRate;
        bool varies;
        int32_t shares;
    } cases[] = {
        {"empty", {}, 0.0, 0.0, false, 0},
        {"alike", {2.0, 2.0}, 40.0, 2.0, false, 2},
        {"differing", {2.0, 3.0}, 40.0, 0.0, true, 2},
    };
    for (const auto& c : cases) {
        TestDrawing drawing;
        std::vector<ZkDbObjectId> spaces;
        for (size_t i = 0; i < c.rates.size(); ++i)
            spaces.push_back(addSpace(drawing, 10.0 * i, c.rates[i]));
        ZkDbObjectPointer<TevbDbEZone> zone(addZone(drawing, spaces), ZkDb::kForRead);
        double area = -1, rate = -1, volume = -1, design = -1;
        int32_t shares = -1;
        EXPECT_EQ(zone->getTotalArea(area), Zkad::eOk);
        EXPECT_EQ(zone->getTotalVolume(volume), Zkad::eOk);
        EXPECT_EQ(zone->getTotalShareCount(shares), Zkad::eOk);
        EXPECT_EQ(zone->getTotalDesignValue1(design), Zkad::eOk);
        EXPECT_EQ(zone->getChangeRate(rate), Zkad::eOk);
        EXPECT_DOUBLE_EQ(area, c.area) << c.name;
        EXPECT_DOUBLE_EQ(volume, 3.0 * c.area) << c.name;
        EXPECT_DOUBLE_EQ(design, 1.5 * c.rates.size()) << c.name;
        EXPECT_EQ(shares, c.shares) << c.name;
        EXPECT_DOUBLE_EQ(rate, c.commonRate) << c.name;
        EXPECT_EQ(zone->changeRateVaries(), c.varies) << c.name;
        EXPECT_FALSE(zone->flowPercentVaries()) << c.name;
    }
}

TEST(TevbDbEZone, SettingOnAllStopsAtAMemberThatDoesNotOpenOrRefuses) {
    TestDrawing drawing;
    const ZkDbObjectId a = addSpace(drawing, 0, 1.0);
    const ZkDbObjectId b = addSpace(drawing, 10, 1.0);
    const ZkDbObjectId zoneId = addZone(drawing, {a, b});
    {
        // The second member is held open elsewhere.
        ZkDbObjectPointer<TevbDbESpace> held(b, ZkDb::kForWrite);
        ZkDbObjectPointer<TevbDbEZone> zone(zoneId, ZkDb::kForWrite);
        EXPECT_EQ(zone->setChangeRate(5.0), Zkad::eWasOpenedForWrite);
        EXPECT_DOUBLE_EQ(held->getChangeRate(), 1.0);
    }
    {
        ZkDbObjectPointer<TevbDbESpace> first(a, ZkDb::kForRead);
        EXPECT_DOUBLE_EQ(first->getChangeRate(), 5.0) << "the first member kept the value";
    }
    ZkDbObjectPointer<TevbDbEZone> zone(zoneId, ZkDb::kForWrite);
    // A percentage the members cannot keep is refused by the first of them.
    EXPECT_EQ(zone->setFlowPercent(40000), Zkad::eInvalidInput);
    int32_t percent = -1;
    EXPECT_EQ(zone->getFlowPercent(percent), Zkad::eOk);
    EXPECT_EQ(percent, 0);
    EXPECT_EQ(zone->setFlowPercent(40), Zkad::eOk);
    EXPECT_EQ(zone->getFlowPercent(percent), Zkad::eOk);
    EXPECT_EQ(percent, 40);
}

TEST(TevbDbEZone, MembersMoveBetweenZonesAndErasedOnesLeave) {
    TestDrawing drawing;
    const ZkDbObjectId a = addSpace(drawing, 0, 1.0);
    const ZkDbObjectId b = addSpace(drawing, 10, 1.0);
    const ZkDbObjectId first = addZone(drawing, {a, b});
    const ZkDbObjectId second = addZone(drawing, {});
    {
        ZkDbObjectPointer<TevbDbESpace> space(a, ZkDb::kForRead);
        EXPECT_EQ(space->getZoneId(), first);
    }
    {
        ZkDbObjectPointer<TevbDbEZone> zone(second, ZkDb::kForWrite);
        EXPECT_EQ(zone->addMember(a), Zkad::eOk);
        EXPECT_EQ(zone->addMember(a), Zkad::eDuplicateKey);
        EXPECT_EQ(zone->addMember(ZkDbObjectId()), Zkad::eNullObjectId);
        EXPECT_EQ(zone->addMember(first), Zkad::eInvalidInput) << "not a space";
        EXPECT_EQ(zone->removeMember(b), Zkad::eKeyNotFound);
    }
    {
        ZkDbObjectPointer<TevbDbEZone> zone(first, ZkDb::kForRead);
        EXPECT_EQ(zone->getMemberIds(), std::vector<ZkDbObjectId>{b});
    }
    {
        ZkDbObjectPointer<TevbDbESpace> space(b, ZkDb::kForWrite);
        ASSERT_EQ(space->erase(), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbEZone> zone(first, ZkDb::kForRead);
    EXPECT_EQ(zone->getMemberCount(), 0);
    // A zone outside a drawing takes no member; a copy takes none of its source's.
    TevbDbEZone loose;
    EXPECT_EQ(loose.addMember(a), Zkad::eNullObjectId);
    TevbDbEZone copy;
    ASSERT_EQ(copy.getImpForWrite()->copyFrom(zone->getImpForRead()), Zkad::eOk);
    EXPECT_EQ(copy.getMemberCount(), 0);
}

TEST(TevbDbEZone, BoundaryOffsetDefaultsByUnitSystem) {
    struct Case {
        int unitCode;
        double offset;
    } cases[] = {{kTevUnitInches, 4.0}, {kTevUnitMillimeters, 100.0}};
    for (const auto& c : cases) {
        TestDrawing drawing;
        {
            ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(drawing.get(), true),
                                                       ZkDb::kForWrite);
            setup->setUnitCode(c.unitCode);
        }
        TevbDbEZone zone;
        ASSERT_EQ(zone.getImpForWrite()->setDatabaseDefaults(drawing.get()), Zkad::eOk);
        EXPECT_DOUBLE_EQ(zone.getBoundaryOffset(), c.offset) << c.unitCode;
        EXPECT_EQ(zone.getName(), "Zone");
    }
}

// Objects whose implementation has no filing id, each filed its own way (after the pair's -1
// word, or in place after the levels), in one drawing: the file opens again and every object,
// the one filed after them included, comes back with the bytes it had.
TEST(TevbDbEZone, ImplementationsWithoutAFilingIdSurviveTheDrawingFile) {
    TestDrawing drawing;
    auto* style = new TevDbSpaceStyle;
    style->setValue(TevImpSpaceStyle::kDefaultWidth, 7.0);
    const ZkDbObjectId styleId = drawing.addToNamedObjects("Office", style);
    auto* profileDef = new TevDbProfileDef;
    TevProfile shape;
    shape.makeRectangle(4, 2);
    profileDef->setProfile(&shape);
    const ZkDbObjectId profileDefId = drawing.addToNamedObjects("Plain", profileDef);
    auto* arch = new TevDbSpace;
    {
        auto* imp = TevImpSpace::cast(arch->imp());
        auto profile = std::make_unique<TevSegmentProfile>();
        profile->addRing(TevSegmentRing::fromPoints({{0, 0}, {6, 0}, {6, 5}, {0, 5}}));
        imp->setProfile(*profile, 2.5);
        imp->setStyleId(styleId);
    }
    const ZkDbObjectId archId = drawing.appendToModelSpace(arch);
    const ZkDbObjectId spaceId = addSpace(drawing, 10.0, 2.0);
    const ZkDbObjectId zoneId = addZone(drawing, {spaceId});
    {
        ZkDbObjectPointer<TevbDbEZone> zone(zoneId, ZkDb::kForWrite);
        ASSERT_EQ(zone->setName("North"), Zkad::eOk);
    }
    const ZkDbObjectId afterId = drawing.addToNamedObjects("After", new TevDbProfileDef);
    const struct {
        const char* name;
        ZkDbObjectId id;
    } objects[] = {{"space style", styleId},
                   {"profile definition", profileDefId},
                   {"architectural space", archId},
                   {"engineering space", spaceId},
                   {"zone", zoneId},
                   {"object after them", afterId}};
    for (const auto& o : objects) {
        SCOPED_TRACE(o.name);
        EXPECT_TRUE(givesBack(drawingFileRoundTrip(o.id), dwgBytesOf(o.id)));
    }
    ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    ZkDbObjectPointer<TevbDbEZone> zone(reopened.idOf(zoneId), ZkDb::kForRead);
    ASSERT_TRUE(zone);
    const std::vector<ZkDbObjectId> members = zone->getMemberIds();
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0], reopened.idOf(spaceId));
}

TEST(TevbDbEZone, AnErasedZoneIsAMarkedReferrerAndNoLongerHoldsItsSpace) {
    TestDrawing drawing;
    const ZkDbObjectId space = addSpace(drawing, 0, 1.0);
    const ZkDbObjectId zone = addZone(drawing, {space});
    struct Case {
        const char* name;
        bool erase;
        int mark;
        size_t plainCount;
        ZkDbObjectId zoneOfSpace;
    } cases[] = {
        {"live zone", false, 0, 1, zone},
        {"erased zone", true, 1, 0, ZkDbObjectId()},
    };
    for (const auto& c : cases) {
        if (c.erase) {
            ZkDbObjectPointer<TevbDbEZone> open(zone, ZkDb::kForWrite);
            ASSERT_TRUE(open) << c.name;
            ASSERT_EQ(open->erase(), Zkad::eOk) << c.name;
        }
        std::vector<ZkDbObjectId> ids, plain;
        std::vector<int> marks;
        ASSERT_EQ(zkdbFindReferringObjects(space, ids, marks), Zkad::eOk) << c.name;
        ASSERT_EQ(ids.size(), marks.size()) << c.name;
        auto at = std::find(ids.begin(), ids.end(), zone);
        ASSERT_NE(at, ids.end()) << c.name;
        EXPECT_EQ(marks[static_cast<size_t>(at - ids.begin())], c.mark) << c.name;
        ASSERT_EQ(zkdbFindReferringObjects(space, plain), Zkad::eOk) << c.name;
        EXPECT_EQ(std::count(plain.begin(), plain.end(), zone), static_cast<long>(c.plainCount))
            << c.name;
        ZkDbObjectPointer<TevbDbESpace> open(space, ZkDb::kForRead);
        EXPECT_EQ(open->getZoneId(), c.zoneOfSpace) << c.name;
    }
    std::vector<ZkDbObjectId> ids;
    std::vector<int> marks;
    EXPECT_EQ(zkdbFindReferringObjects(ZkDbObjectId(), ids, marks), Zkad::eNullObjectId);
}

// A zone moved, turned, scaled and mirrored: its coordinate system follows the transform; a
// mirror makes it mirrored (its name is then written to the left of its marker) and a second
// mirror turns it back. A transform that would stretch it is refused and changes nothing.
TEST(TevbDbEZone, TransformMovesTurnsAndMirrorsItsCoordinateSystem) {
    TestDrawing drawing;
    const ZkDbObjectId id = addZone(drawing, {});
    {
        ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForWrite);
        zone->getImpForWrite()->setLocation({10, 2, 0});
        zone->getImpForWrite()->setRotation(M_PI / 2);
        ASSERT_EQ(zone->setBoundaryOffset(1.5), Zkad::eOk);
    }
    const ZkGePlane acrossX(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis);
    struct Case {
        const char* what;
        ZkGeMatrix3d xform;
        Zkad::ErrorStatus status;
        ZkGePoint3d origin;
        ZkGeVector3d x, y;
        double det, offset;
    } cases[] = {
        {"moved",
         ZkGeMatrix3d::translation({1, 1, 0}),
         Zkad::eOk,
         {11, 3, 0},
         {0, 1, 0},
         {-1, 0, 0},
         1.0,
         1.5},
        {"turned a quarter",
         ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kZAxis),
         Zkad::eOk,
         {-3, 11, 0},
         {-1, 0, 0},
         {0, -1, 0},
         1.0,
         1.5},
        {"scaled",
         ZkGeMatrix3d::scaling(2.0),
         Zkad::eOk,
         {-6, 22, 0},
         {-1, 0, 0},
         {0, -1, 0},
         1.0,
         3.0},
        // x -> -x: the x axis turns over, the y axis keeps its side in plan (the mirrored
        // system flips z instead).
        {"mirrored",
         ZkGeMatrix3d::mirroring(acrossX),
         Zkad::eOk,
         {6, 22, 0},
         {1, 0, 0},
         {0, 1, 0},
         -1.0,
         3.0},
        {"stretched",
         ZkGeMatrix3d().setCoordSystem(ZkGePoint3d::kOrigin, {2, 0, 0}, {0, 1, 0}, {0, 0, 1}),
         Zkad::eTransformRefused,
         {6, 22, 0},
         {1, 0, 0},
         {0, 1, 0},
         -1.0,
         3.0},
        {"mirrored back",
         ZkGeMatrix3d::mirroring(acrossX),
         Zkad::eOk,
         {-6, 22, 0},
         {-1, 0, 0},
         {0, -1, 0},
         1.0,
         3.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForWrite);
        EXPECT_EQ(zone->transformBy(c.xform), c.status);
        const ZkGeMatrix3d frame = tevbZoneTransform(zone.object());
        EXPECT_TRUE(frame.getCsOrigin().isEqualTo(c.origin))
            << frame.getCsOrigin().x << "," << frame.getCsOrigin().y;
        EXPECT_TRUE(frame.getCsXAxis().isEqualTo(c.x));
        EXPECT_TRUE(frame.getCsYAxis().isEqualTo(c.y));
        EXPECT_NEAR(frame.det(), c.det, 1e-9);
        EXPECT_DOUBLE_EQ(zone->getBoundaryOffset(), c.offset);
    }
}

// The type word is the zone's layer key: applied without a key, a zone lands on the layer the
// drawing's layer-key style gives "EZONE".
TEST(TevbDbEZone, ItsTypeWordIsItsDefaultLayerKey) {
    TestDrawing drawing;
    {
        ZkDbObjectPointer<TevDbLayerKeyStyle> style(tevCurrentLayerKeyStyleId(drawing.get()),
                                                    ZkDb::kForWrite);
        ASSERT_EQ(style->setLayerKey("EZONE", "M-Zone"), Zkad::eOk);
    }
    const ZkDbObjectId id = addZone(drawing, {});
    ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForWrite);
    EXPECT_EQ(zone->defaultLayerKey(), "EZONE");
    EXPECT_EQ(zone->getLayerKey(), "EZONE");
    EXPECT_EQ(tevbApplyLayerKey(zone.object(), nullptr), Zkad::eOk);
    EXPECT_EQ(zone->layer(), "M-Zone");
}

namespace {

// The largest difference between two frames: origins, and axes scaled by `size`.
double frameDifference(const ZkGeMatrix3d& a, const ZkGeMatrix3d& b, double size) {
    double d = a.getCsOrigin().distanceTo(b.getCsOrigin());
    d = std::max(d, (a.getCsXAxis() - b.getCsXAxis()).length() * size);
    d = std::max(d, (a.getCsYAxis() - b.getCsYAxis()).length() * size);
    d = std::max(d, (a.getCsZAxis() - b.getCsZAxis()).length() * size);
    return d;
}

ZkGeMatrix3d zoneFrame(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForRead);
    return tevbZoneTransform(zone.object());
}

Zkad::ErrorStatus transformZone(const ZkDbObjectId& id, const ZkGeMatrix3d& m) {
    ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForWrite);
    return zone ? zone->transformBy(m) : zone.openStatus();
}

std::string describe(const ZkGeMatrix3d& m) {
    std::ostringstream out;
    out.precision(17);
    const ZkGeVector3d x = m.getCsXAxis(), z = m.getCsZAxis();
    out << "x (" << x.x << ", " << x.y << ", " << x.z << ") z (" << z.x << ", " << z.y << ", "
        << z.z << ") det " << m.det();
    return out.str();
}

} // namespace

// A zone stood upright (a quarter turn about X), carried by a turn and a move that keep it
// standing as it stands, then carried back: it stands as it stood, mirrored as it was. The
// round-off of the turns decided which side of the upright zone was up: the mirrored zone's
// normal, (0, 1, -6e-17), came back with a z of exactly 0, which reads as a plain zone; the plain
// one's, (0, 1, 6e-17), came back with a z of -1e-18, and the zone faced the other way.
TEST(TevbDbEZone, AnUprightZoneCarriedAndBackKeepsItsFrameAndItsMirror) {
    auto matrix = [](const double(&rows)[3][4]) {
        ZkGeMatrix3d m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m(r, c) = rows[r][c];
        return m;
    };
    const struct Case {
        bool mirrored;
        double stand;
        double carry[3][4];
    } cases[] = {
        {true,
         M_PI / 2,
         {{0.95383368612172426, 0.23419406967328618, -0.18802775579501044, -1000000},
          {-0.18802775579501044, 0.95383368612172426, 0.23419406967328618, 0},
          {0.23419406967328618, -0.18802775579501044, 0.95383368612172426, -1000000}}},
        {false,
         -M_PI / 2,
         {{-0.41843701644480885, -0.88646484183469709, 0.19771329611270999, 100000},
          {0.80565428323299615, -0.46277362349339124, -0.36981312754839324, -1000000},
          {0.41932283407548171, 0.0045450621318452733, 0.90782581106351223, 0}}},
    };
    const ZkGePlane acrossX(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mirrored ? "mirrored" : "plain");
        TestDrawing drawing;
        const ZkDbObjectId id = addZone(drawing, {});
        if (c.mirrored) ASSERT_EQ(transformZone(id, ZkGeMatrix3d::mirroring(acrossX)), Zkad::eOk);
        ASSERT_EQ(transformZone(id, ZkGeMatrix3d::rotation(c.stand, ZkGeVector3d::kXAxis)),
                  Zkad::eOk);
        const ZkGeMatrix3d placed = zoneFrame(id);
        // The reference: upright, mirrored as asked.
        ASSERT_NEAR(placed.getCsZAxis().z, 0.0, 1e-12);
        ASSERT_NEAR(placed.det(), c.mirrored ? -1.0 : 1.0, 1e-9);
        const ZkGeMatrix3d carry = matrix(c.carry);
        ASSERT_EQ(transformZone(id, carry), Zkad::eOk);
        EXPECT_LT(frameDifference(zoneFrame(id), carry * placed, 1.0), 1e-8)
            << describe(zoneFrame(id)) << " where " << describe(carry * placed);
        ASSERT_EQ(transformZone(id, carry.inverse()), Zkad::eOk);
        const ZkGeMatrix3d back = zoneFrame(id);
        EXPECT_NEAR(back.det(), placed.det(), 1e-9) << describe(back);
        EXPECT_LT(frameDifference(back, placed, 1.0), 1e-8)
            << describe(back) << " where " << describe(placed);
    }
}

// Nothing changes what should not: a zone, plain or mirrored, flat, upright or slanted, carried
// by a rigid motion (turned about any axis, moved out to a million) that does not turn it over
// (it is carried as it stands) and carried back stands as it stood, mirrored as it was.
RC_GTEST_PROP(TevbDbEZone, AZoneCarriedAndBackStandsAsItStood, ()) {
    const bool mirrored = *rc::gen::arbitrary<bool>();
    const ZkGeVector3d standAxis =
        *rc::gen::oneOf(rc::gen::element(ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                                         ZkGeVector3d(1, 1, 0).normal()),
                        anyAxis());
    const double standAngle = *roundOrBetween({0.0, M_PI / 2, -M_PI / 2}, -M_PI / 2, M_PI / 2);
    const ZkGeMatrix3d stand = ZkGeMatrix3d::rotation(standAngle, standAxis);
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    TestDrawing drawing;
    const ZkDbObjectId id = addZone(drawing, {});
    const ZkGePlane acrossX(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis);
    if (mirrored) RC_ASSERT(transformZone(id, ZkGeMatrix3d::mirroring(acrossX)) == Zkad::eOk);
    RC_ASSERT(transformZone(id, stand) == Zkad::eOk);
    const ZkGeMatrix3d placed = zoneFrame(id);
    RC_TAG(std::fabs(placed.getCsZAxis().z) < 1e-12 ? "upright" : "not upright", mirrored);
    RC_ASSERT(transformZone(id, m) == Zkad::eOk);
    const double tolerance = 1e-9 + 1e-14 * (m * ZkGePoint3d::kOrigin).asVector().length();
    // Carried as it stands: a zone turned over is kept seen from above, its frame turned over.
    RC_PRE(frameDifference(zoneFrame(id), m * placed, 1.0) <= tolerance);
    RC_ASSERT(transformZone(id, m.inverse()) == Zkad::eOk);
    const ZkGeMatrix3d back = zoneFrame(id);
    if (std::fabs(back.det() - placed.det()) > 1e-9 ||
        frameDifference(back, placed, 1.0) > tolerance)
        RC_FAIL(describe(back) + " where " + describe(placed));
}

} // namespace space_ezone_test

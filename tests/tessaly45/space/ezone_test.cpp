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
#include "zk/filer/dxffiler.h"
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

ZkGeMatrix3d carriedFrame(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForRead);
    return tevbZoneCarriedFrame(zone.object());
}

bool turnedOver(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForRead);
    return zone && zone->getImpForRead()->isTurnedOver();
}

// The frame turned a half turn about its x axis.
ZkGeMatrix3d turnedAboutX(const ZkGeMatrix3d& m) {
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    m.getCoordSystem(origin, x, y, z);
    return ZkGeMatrix3d().setCoordSystem(origin, x, -y, -z);
}

// Whether a frame faces as a zone is drawn: seen from above (a plain frame's z up, a mirrored
// one's down), or upright.
bool seenFromAbove(const ZkGeMatrix3d& m) {
    const double z = m.getCsZAxis().z;
    return std::fabs(z) <= 1e-12 || (m.det() < 0 ? z < 0 : z > 0);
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

// A zone carried so that its frame faces the other way from above (a plain zone's normal down,
// a mirrored one's up) is drawn seen from above, turned over, its carried frame the move's image
// of the one it had; carried back, in the drawing or in the drawing saved and opened again, it
// stands as it stood. Turned over and back, an upright zone came back facing the other way (its
// name drawn half its height off): which side of an upright plane is up is round-off, and the
// zone kept only the frame it is drawn in.
TEST(TevbDbEZone, AZoneTurnedOverAndCarriedBackStandsAsItStood) {
    const ZkGePlane acrossX(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis);
    const ZkGeMatrix3d mirror = ZkGeMatrix3d::mirroring(acrossX);
    const ZkGeMatrix3d upright = ZkGeMatrix3d::translation({0, 1e7, 0}) *
                                 ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kXAxis);
    const ZkGeMatrix3d uprightAlongX = ZkGeMatrix3d::translation({-1e7, -1e7, 0}) *
                                       ZkGeMatrix3d::rotation(3 * M_PI / 2, ZkGeVector3d::kYAxis);
    const ZkGeMatrix3d aHair =
        ZkGeMatrix3d::translation({0, -1e7, -1e7}) *
        ZkGeMatrix3d::rotation(5.8516723170686385e-09, ZkGeVector3d(-1, -1, -1).normal());
    const ZkGeMatrix3d turn07 = ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kXAxis);
    const struct Case {
        const char* what;
        ZkGeMatrix3d placed, move;
        bool reopened;
    } cases[] = {
        {"upright at 1e7, turned 0.7 about X", upright, turn07, false},
        {"upright at 1e7, turned 0.7 about X, saved and opened again", upright, turn07, true},
        {"mirrored, upright at 1e7, turned 0.7 about X", upright * mirror, turn07, false},
        {"upright at 1e7, tilted a hair", uprightAlongX, aHair, false},
        {"mirrored, upright at 1e7, tilted a hair", uprightAlongX * mirror, aHair, false},
        {"flat, turned a half about X and moved", ZkGeMatrix3d::kIdentity,
         ZkGeMatrix3d::translation({1e7, 0, 0}) *
             ZkGeMatrix3d::rotation(M_PI, ZkGeVector3d::kXAxis),
         true},
        {"mirrored flat, turned 2 about Y", mirror,
         ZkGeMatrix3d::rotation(2.0, ZkGeVector3d::kYAxis), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestDrawing drawing;
        const ZkDbObjectId id = addZone(drawing, {});
        if (c.placed.det() < 0) ASSERT_EQ(transformZone(id, mirror), Zkad::eOk);
        ASSERT_EQ(transformZone(id, c.placed.det() < 0 ? c.placed * mirror : c.placed), Zkad::eOk);
        const ZkGeMatrix3d placed = zoneFrame(id);
        const ZkGeMatrix3d placedCarried = carriedFrame(id);
        const bool placedTurned = turnedOver(id);
        const double tolerance = 1e-9 + 1e-14 * 2e7;
        ASSERT_EQ(transformZone(id, c.move), Zkad::eOk);
        // The reference: carried as it stands, the zone would face the other way from above.
        ASSERT_FALSE(seenFromAbove(c.move * placed)) << describe(c.move * placed);
        const ZkGeMatrix3d moved = zoneFrame(id);
        EXPECT_TRUE(seenFromAbove(moved)) << describe(moved);
        EXPECT_NE(turnedOver(id), placedTurned);
        EXPECT_LT(frameDifference(carriedFrame(id), c.move * placedCarried, 1.0), tolerance)
            << describe(carriedFrame(id)) << " where " << describe(c.move * placedCarried);
        EXPECT_LT(frameDifference(moved, turnedAboutX(c.move * placed), 1.0), tolerance)
            << describe(moved) << " where " << describe(turnedAboutX(c.move * placed));
        ZkDbObjectId backId = id;
        ReopenedDrawing reopened;
        if (c.reopened) {
            reopened = saveAndReopen(drawing.db());
            ASSERT_EQ(reopened.status, Zkad::eOk);
            backId = reopened.idOf(id);
        }
        ASSERT_EQ(transformZone(backId, c.move.inverse()), Zkad::eOk);
        const ZkGeMatrix3d back = zoneFrame(backId);
        EXPECT_NEAR(back.det(), placed.det(), 1e-9) << describe(back);
        EXPECT_LT(frameDifference(back, placed, 1.0), tolerance)
            << describe(back) << " where " << describe(placed);
        EXPECT_EQ(turnedOver(backId), placedTurned);
    }
}

namespace {

// The ways a zone is written out and read back into a new zone of the same drawing.
enum class Filing { DwgCopy, DwgFile, DxfCopy, CopyFrom };

const char* filingName(Filing f) {
    switch (f) {
    case Filing::DwgCopy:
        return "DWG copy filer";
    case Filing::DwgFile:
        return "DWG file filer";
    case Filing::DxfCopy:
        return "DXF copy filer";
    case Filing::CopyFrom:
        return "copyFrom";
    }
    return "?";
}

// Reads what the zone id writes the way asked into `into` (a zone of the same drawing, open for
// write).
Zkad::ErrorStatus fileInto(Filing f, const ZkDbObjectId& id, TevbDbEZone* into) {
    ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForRead);
    if (!zone) return zone.openStatus();
    switch (f) {
    case Filing::DwgCopy:
    case Filing::DwgFile: {
        const ZkDb::FilerType type = f == Filing::DwgCopy ? ZkDb::kCopyFiler : ZkDb::kFileFiler;
        return readDwgBytes(*into, dwgBytes(*zone.object(), type), type);
    }
    case Filing::DxfCopy: {
        // DXF files no placement (the base level is its marker and version): the zone read
        // into is given the placement first.
        const TevImpGeo* from = zone->getImpForRead();
        TevbImpEZone* to = into->getImpForWrite();
        to->setLocation(from->location());
        to->setNormal(from->normal());
        to->setRotation(from->rotation());
        ZkDbDxfFiler filer(ZkDb::kCopyFiler, zone->database());
        Zkad::ErrorStatus es = zone->dxfOutFields(&filer);
        if (es != Zkad::eOk) return es;
        filer.rewind();
        es = into->dxfInFields(&filer);
        if (es == Zkad::eOk && !filer.atEndOfObject()) es = Zkad::eFilerError;
        return es;
    }
    case Filing::CopyFrom:
        return into->getImpForWrite()->copyFrom(zone->getImpForRead());
    }
    return Zkad::eNotApplicable;
}

} // namespace

// A zone turned over keeps it in a bit of its flag byte, so it is filed as a zone always was
// (the version word 45, the same fields): written out and read back (DWG, DXF, or copied), it is
// still turned over, drawn as it was, and carried back by the opposite move it stands as it
// stood, not turned over.
TEST(TevbDbEZone, AZoneTurnedOverWrittenOutAndReadBackIsStillTurnedOver) {
    const ZkGeMatrix3d upright = ZkGeMatrix3d::translation({0, 1e7, 0}) *
                                 ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kXAxis);
    const ZkGeMatrix3d turn07 = ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kXAxis);
    const double tolerance = 1e-9 + 1e-14 * 2e7;
    for (const Filing f : {Filing::DwgCopy, Filing::DwgFile, Filing::DxfCopy, Filing::CopyFrom}) {
        SCOPED_TRACE(filingName(f));
        TestDrawing drawing;
        const ZkDbObjectId id = addZone(drawing, {});
        ASSERT_EQ(transformZone(id, upright), Zkad::eOk);
        const ZkGeMatrix3d placed = zoneFrame(id);
        ASSERT_FALSE(turnedOver(id));
        ASSERT_EQ(transformZone(id, turn07), Zkad::eOk);
        // The reference: the zone is turned over, its flag byte says so, its filed form is the
        // version 45 one.
        ASSERT_TRUE(turnedOver(id));
        const std::vector<uint8_t> written = dwgBytesOf(id);
        ASSERT_FALSE(int16ItemsHolding(written, 45).empty());
        ASSERT_TRUE(int16ItemsHolding(written, 46).empty());
        {
            ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForRead);
            ASSERT_EQ(zone->getImpForRead()->getFlags(), TevbImpEZone::kTurnedOverBit);
        }
        const ZkDbObjectId backId = addZone(drawing, {});
        {
            ZkDbObjectPointer<TevbDbEZone> back(backId, ZkDb::kForWrite);
            ASSERT_EQ(fileInto(f, id, back.object()), Zkad::eOk);
        }
        EXPECT_TRUE(turnedOver(backId));
        EXPECT_TRUE(sameDwgBytes(written, dwgBytesOf(backId)));
        EXPECT_LT(frameDifference(zoneFrame(backId), zoneFrame(id), 1.0), 1e-12);
        EXPECT_LT(frameDifference(carriedFrame(backId), carriedFrame(id), 1.0), 1e-12);
        ASSERT_EQ(transformZone(backId, turn07.inverse()), Zkad::eOk);
        EXPECT_FALSE(turnedOver(backId));
        EXPECT_LT(frameDifference(zoneFrame(backId), placed, 1.0), tolerance)
            << describe(zoneFrame(backId)) << " where " << describe(placed);
    }
}

// A zone filed before it could be turned over (its flag byte 0, which a zone not turned over
// still files) reads as not turned over, over a zone that was: drawn in the frame filed, and
// writing the bytes it was read from.
TEST(TevbDbEZone, AZoneFiledWithItsFlagByteClearReadsAsNotTurnedOver) {
    TestDrawing drawing;
    const ZkDbObjectId id = addZone(drawing, {});
    {
        ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForWrite);
        TevbImpEZone* imp = zone->getImpForWrite();
        ASSERT_EQ(imp->setLocation({3, 4, 5}), Zkad::eOk);
        ASSERT_EQ(imp->setNormal({0, 0, -1}), Zkad::eOk);
        ASSERT_EQ(imp->setRotation(0.5), Zkad::eOk);
        ASSERT_EQ(imp->setName("Filed"), Zkad::eOk);
    }
    // The reference: the form filed before, the version word 45 and the flag byte 0 last.
    ASSERT_FALSE(turnedOver(id));
    const std::vector<uint8_t> filed = dwgBytesOf(id);
    ASSERT_FALSE(int16ItemsHolding(filed, 45).empty());
    ASSERT_TRUE(int16ItemsHolding(filed, 46).empty());
    ZkDbDwgFiler clear(ZkDb::kCopyFiler);
    ASSERT_EQ(clear.writeInt8(0), Zkad::eOk);
    const std::vector<uint8_t> tail = clear.bytes();
    ASSERT_GT(filed.size(), tail.size());
    ASSERT_TRUE(std::equal(tail.rbegin(), tail.rend(), filed.rbegin()));
    for (const Filing f : {Filing::DwgCopy, Filing::DwgFile, Filing::DxfCopy, Filing::CopyFrom}) {
        SCOPED_TRACE(filingName(f));
        const ZkDbObjectId readId = addZone(drawing, {});
        {
            ZkDbObjectPointer<TevbDbEZone> read(readId, ZkDb::kForWrite);
            ASSERT_EQ(read->getImpForWrite()->setTurnedOver(true), Zkad::eOk);
            ASSERT_TRUE(read->getImpForRead()->isTurnedOver());
            ASSERT_EQ(fileInto(f, id, read.object()), Zkad::eOk);
        }
        EXPECT_FALSE(turnedOver(readId));
        EXPECT_LT(frameDifference(zoneFrame(readId), zoneFrame(id), 1.0), 1e-12);
        EXPECT_LT(frameDifference(carriedFrame(readId), zoneFrame(id), 1.0), 1e-12);
        EXPECT_TRUE(sameDwgBytes(filed, dwgBytesOf(readId)));
    }
}

// Turning a zone over and back sets and clears its own bit of the flag byte alone: a zone
// read with other bits of its byte set (none of which means anything to the zone) keeps them.
TEST(TevbDbEZone, TurningOverKeepsTheFlagBitsItDoesNotOwn) {
    TestDrawing drawing;
    const ZkDbObjectId id = addZone(drawing, {});
    const std::vector<uint8_t> filed = dwgBytesOf(id);
    ZkDbDwgFiler clear(ZkDb::kCopyFiler), others(ZkDb::kCopyFiler);
    ASSERT_EQ(clear.writeInt8(0), Zkad::eOk);
    ASSERT_EQ(others.writeInt8(0x06), Zkad::eOk);
    const std::vector<uint8_t> zero = clear.bytes(), six = others.bytes();
    // The reference: the flag byte is the last item, 0.
    ASSERT_GT(filed.size(), zero.size());
    ASSERT_TRUE(std::equal(zero.rbegin(), zero.rend(), filed.rbegin()));
    std::vector<uint8_t> withOthers(filed.begin(), filed.end() - static_cast<long>(zero.size()));
    withOthers.insert(withOthers.end(), six.begin(), six.end());
    TevbDbEZone zone;
    ASSERT_EQ(readDwgBytes(zone, withOthers, ZkDb::kCopyFiler, &drawing.db()), Zkad::eOk);
    TevbImpEZone* imp = zone.getImpForWrite();
    ASSERT_EQ(imp->getFlags(), 0x06u);
    EXPECT_FALSE(imp->isTurnedOver());
    ASSERT_EQ(imp->setTurnedOver(true), Zkad::eOk);
    EXPECT_TRUE(imp->isTurnedOver());
    EXPECT_EQ(imp->getFlags(), 0x06u | TevbImpEZone::kTurnedOverBit);
    ASSERT_EQ(imp->setTurnedOver(false), Zkad::eOk);
    EXPECT_EQ(imp->getFlags(), 0x06u);
}

namespace {

// How a zone is stood before it is carried: turned about X, Y, a level diagonal or any axis, by
// up to a quarter turn either way (flat, upright and slanted zones alike).
rc::Gen<ZkGeMatrix3d> zoneStandings() {
    const auto axes = rc::gen::oneOf(rc::gen::element(ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                                                      ZkGeVector3d(1, 1, 0).normal()),
                                     anyAxis());
    return rc::gen::map(
        rc::gen::pair(axes, roundOrBetween({0.0, M_PI / 2, -M_PI / 2}, -M_PI / 2, M_PI / 2)),
        [](const std::pair<ZkGeVector3d, double>& p) {
            return ZkGeMatrix3d::rotation(p.second, p.first);
        });
}

} // namespace

// Nothing changes what should not: a zone, plain or mirrored, flat, upright or slanted, carried
// by a rigid motion (turned about any axis, moved out to a million) and carried back stands as
// it stood, mirrored as it was. Carried, its frame is the motion's image of the frame it was
// carried by before, and it is drawn in that frame, or, where that faces the other way from
// above, in that frame turned over.
RC_GTEST_PROP(TevbDbEZone, AZoneCarriedAndBackStandsAsItStood, ()) {
    const bool mirrored = *rc::gen::arbitrary<bool>();
    const ZkGeMatrix3d stand = *zoneStandings();
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    TestDrawing drawing;
    const ZkDbObjectId id = addZone(drawing, {});
    const ZkGePlane acrossX(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis);
    if (mirrored) RC_ASSERT(transformZone(id, ZkGeMatrix3d::mirroring(acrossX)) == Zkad::eOk);
    RC_ASSERT(transformZone(id, stand) == Zkad::eOk);
    const ZkGeMatrix3d placed = zoneFrame(id);
    const ZkGeMatrix3d placedCarried = carriedFrame(id);
    RC_TAG(std::fabs(placed.getCsZAxis().z) < 1e-12 ? "upright" : "not upright", mirrored);
    RC_ASSERT(transformZone(id, m) == Zkad::eOk);
    const double tolerance = 1e-9 + 1e-14 * (m * ZkGePoint3d::kOrigin).asVector().length();
    const ZkGeMatrix3d carried = carriedFrame(id);
    if (frameDifference(carried, m * placedCarried, 1.0) > tolerance)
        RC_FAIL("carried " + describe(carried) + " where " + describe(m * placedCarried));
    const ZkGeMatrix3d moved = zoneFrame(id);
    const ZkGeMatrix3d drawnIn =
        seenFromAbove(m * placedCarried) ? m * placedCarried : turnedAboutX(m * placedCarried);
    RC_TAG(frameDifference(moved, m * placed, 1.0) <= tolerance ? "carried as it stands"
                                                                : "turned over");
    if (!seenFromAbove(moved) || frameDifference(moved, drawnIn, 1.0) > tolerance)
        RC_FAIL("drawn in " + describe(moved) + " where " + describe(drawnIn));
    RC_ASSERT(transformZone(id, m.inverse()) == Zkad::eOk);
    const ZkGeMatrix3d back = zoneFrame(id);
    if (std::fabs(back.det() - placed.det()) > 1e-9 ||
        frameDifference(back, placed, 1.0) > tolerance)
        RC_FAIL(describe(back) + " where " + describe(placed));
}

// A zone, plain or mirrored, flat, upright or slanted, mirrored in a plane and then carried by a
// rigid motion is the zone carried first and mirrored in the carried plane after: the same move
// in either order gives the same zone, drawn in the same frame and turned over alike. Mirrored
// and then stood upright, a zone stood otherwise than stood upright and then mirrored.
RC_GTEST_PROP(TevbDbEZone, MirroredThenCarriedIsCarriedThenMirrored, ()) {
    const bool mirrored = *rc::gen::arbitrary<bool>();
    const ZkGeMatrix3d stand = *zoneStandings();
    const ZkGeVector3d across = *rc::gen::oneOf(
        rc::gen::element(ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis, ZkGeVector3d::kZAxis),
        anyAxis());
    const ZkGeMatrix3d mirror = ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d::kOrigin, across));
    const ZkGeMatrix3d m = *rigidMotionsOutToAMillion();
    TestDrawing drawing;
    const ZkDbObjectId first = addZone(drawing, {}), after = addZone(drawing, {});
    const ZkGePlane acrossX(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis);
    for (const ZkDbObjectId& id : {first, after}) {
        if (mirrored) RC_ASSERT(transformZone(id, ZkGeMatrix3d::mirroring(acrossX)) == Zkad::eOk);
        RC_ASSERT(transformZone(id, stand) == Zkad::eOk);
    }
    RC_ASSERT(transformZone(first, mirror) == Zkad::eOk);
    RC_ASSERT(transformZone(first, m) == Zkad::eOk);
    RC_ASSERT(transformZone(after, m) == Zkad::eOk);
    RC_ASSERT(transformZone(after, m * mirror * m.inverse()) == Zkad::eOk);
    RC_TAG(std::fabs(zoneFrame(first).getCsZAxis().z) < 1e-12 ? "upright" : "not upright",
           turnedOver(first) ? "turned over" : "not turned over");
    const double tolerance = 1e-9 + 1e-14 * (m * ZkGePoint3d::kOrigin).asVector().length();
    if (frameDifference(zoneFrame(first), zoneFrame(after), 1.0) > tolerance)
        RC_FAIL(describe(zoneFrame(first)) + " where " + describe(zoneFrame(after)));
    RC_ASSERT(turnedOver(first) == turnedOver(after));
}

} // namespace space_ezone_test

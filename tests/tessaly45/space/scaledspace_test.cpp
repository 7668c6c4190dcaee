#include "tessaly45/space/espace.h"

#include "support/drawing.h"
#include "tessaly45/schedule/querytesting.h"
#include "tessaly45/schedule/spacequeries.h"
#include "tessaly45/space/ezone.h"
#include "tessaly45/space/spacesurface.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace space_scaledspace_test {

namespace {

// A drawing in feet, as a user's drawing is set up.
struct FeetDrawing {
    TestDrawing drawing;
    FeetDrawing() {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(drawing.get(), true),
                                                   ZkDb::kForWrite);
        EXPECT_TRUE(setup);
        if (setup) EXPECT_EQ(setup->setUnitCode(kTevUnitFeet), Zkad::eOk);
    }
};

// A w x d space h high at the origin changed 4 times an hour, with a door 1 wide and 2 high in
// its front wall, 0.5 along.
ZkDbObjectId addSpace(TestDrawing& drawing, double w, double d, double h, double doorWidth = 1.0,
                      double doorHeight = 2.0, double doorOffset = 0.5) {
    auto* space = new TevbDbESpace;
    TevSegmentProfile profile;
    EXPECT_EQ(profile.addRing(TevSegmentRing::fromPoints({{0, 0}, {w, 0}, {w, d}, {0, d}})),
              Zkad::eOk);
    EXPECT_EQ(space->getImpForWrite()->setProfile(profile, h), Zkad::eOk);
    EXPECT_EQ(space->getImpForWrite()->setChangeRate(4.0), Zkad::eOk);
    const ZkDbObjectId id = drawing.appendToModelSpace(space);
    ZkDbObjectPointer<TevbDbESpace> open(id, ZkDb::kForWrite);
    EXPECT_TRUE(open);
    TevbESpaceSurface* front = open ? open->getSurface(0) : nullptr;
    EXPECT_NE(front, nullptr);
    int32_t at = -1;
    if (front)
        EXPECT_EQ(front->addOpeningAt(doorHeight, doorWidth, 0.0, doorOffset, at), Zkad::eOk);
    return id;
}

ZkDbObjectId addZone(TestDrawing& drawing, const std::vector<ZkDbObjectId>& members) {
    const ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbEZone);
    ZkDbObjectPointer<TevbDbEZone> zone(id, ZkDb::kForWrite);
    for (const ZkDbObjectId& m : members)
        EXPECT_EQ(zone->addMember(m), Zkad::eOk);
    return id;
}

Zkad::ErrorStatus transform(const ZkDbObjectId& id, const ZkGeMatrix3d& xform) {
    ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForWrite);
    return entity ? entity->transformBy(xform) : entity.openStatus();
}

// What a user reads of a space: its area (the tag's), the schedule's volume, flows and surface
// area, its door's size, and the box it draws in.
std::vector<double> valuesOf(const ZkDbObjectId& id) {
    std::vector<double> out;
    {
        ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForRead);
        EXPECT_TRUE(space);
        if (!space) return out;
        const TevbImpESpace* imp = space->getImpForRead();
        out.push_back(imp->getArea(1));
        out.push_back(imp->getTotalHeight());
        const TevbESpaceSurface* front = imp->getSurfaceAt(0);
        const TevbESpaceSurfaceComponent* door = front ? front->getOpening(0) : nullptr;
        EXPECT_NE(door, nullptr);
        if (door) {
            out.push_back(door->getWidth());
            out.push_back(door->getHeight());
            out.push_back(door->getStartOffset());
        }
        ZkDbExtents box;
        EXPECT_EQ(space->getGeomExtents(box), Zkad::eOk);
        for (const ZkGePoint3d& p : {box.minPoint, box.maxPoint})
            out.insert(out.end(), {p.x, p.y, p.z});
    }
    TevbQueryTevbDbESpace query;
    for (int32_t property : {602, 604, 606, 607, 608, 619}) {
        TevScheduleValue v;
        EXPECT_EQ(askQuery(query, id, property, v), Zkad::eOk) << property;
        out.push_back(v.real());
    }
    return out;
}

std::vector<double> zoneTotals(const ZkDbObjectId& zone) {
    TevbQueryTevbDbEZone query;
    std::vector<double> out;
    for (int32_t property : {501, 502, 506}) {
        TevScheduleValue v;
        EXPECT_EQ(askQuery(query, zone, property, v), Zkad::eOk) << property;
        out.push_back(v.real());
    }
    return out;
}

std::string text(const std::vector<double>& values) {
    std::ostringstream out;
    out.precision(17);
    for (double v : values)
        out << v << ' ';
    return out.str();
}

// Each value within a tolerance relative to the larger of the two.
bool near(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-9 * std::max({1.0, std::fabs(a[i]), std::fabs(b[i])}))
            return false;
    return true;
}

} // namespace

// A space scaled answers what it draws: its area, heights, door, box, volume, flows and
// surface area are those of the space drawn at the scaled size and placed alike, and its zone
// sums them. A move or a turn changes no value. The reference (drawn scaled) is asserted to
// differ from the space as first drawn, so that the comparison shows the scale.
TEST(ScaledSpace, AScaledSpaceAnswersAsTheSpaceDrawnAtThatSize) {
    struct Case {
        const char* name;
        double scale;
        ZkGeMatrix3d rigid; // carried after the scale about the origin
    } cases[] = {
        {"scaled by 2", 2.0, ZkGeMatrix3d()},
        {"scaled by 2, turned 0.7 and moved", 2.0,
         ZkGeMatrix3d::translation(ZkGeVector3d(300, -40, 8)) *
             ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis)},
        {"scaled by 0.5 about (400, 300, 0)", 0.5,
         ZkGeMatrix3d::translation(ZkGeVector3d(200, 150, 0))},
        {"scaled by 3, stood up in a wall's plane", 3.0,
         ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kXAxis)},
        {"moved", 1.0, ZkGeMatrix3d::translation(ZkGeVector3d(1e5, 2e4, 0))},
        {"turned", 1.0, ZkGeMatrix3d::rotation(0.4, ZkGeVector3d(1, 2, 3).normal())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeetDrawing feet;
        TestDrawing& drawing = feet.drawing;
        const ZkDbObjectId space = addSpace(drawing, 6, 4, 3);
        const ZkDbObjectId other = addSpace(drawing, 4, 4, 3);
        const ZkDbObjectId zone = addZone(drawing, {space, other});
        const std::vector<double> drawn = valuesOf(space);
        const std::vector<double> drawnTotals = zoneTotals(zone);
        const ZkGeMatrix3d xform = c.rigid * ZkGeMatrix3d::scaling(c.scale);
        ASSERT_EQ(transform(space, xform), Zkad::eOk);
        const double s = c.scale;
        const ZkDbObjectId fresh = addSpace(drawing, 6 * s, 4 * s, 3 * s, s, 2 * s, 0.5 * s);
        ASSERT_EQ(transform(fresh, c.rigid), Zkad::eOk);
        // A space is a member of one zone: the reference zone holds a neighbour of its own.
        const ZkDbObjectId freshZone = addZone(drawing, {fresh, addSpace(drawing, 4, 4, 3)});
        const std::vector<double> expected = valuesOf(fresh);
        if (s != 1.0) {
            ASSERT_NE(expected[0], drawn[0]) << "the reference shows the scale";
        }
        EXPECT_TRUE(near(valuesOf(space), expected))
            << text(valuesOf(space)) << "\nexpected " << text(expected);
        EXPECT_TRUE(near(zoneTotals(zone), zoneTotals(freshZone)))
            << text(zoneTotals(zone)) << "\nexpected " << text(zoneTotals(freshZone));
        // Carried back, it answers as first drawn.
        ASSERT_EQ(transform(space, xform.inverse()), Zkad::eOk);
        EXPECT_TRUE(near(valuesOf(space), drawn))
            << text(valuesOf(space)) << "\nas drawn " << text(drawn);
        EXPECT_TRUE(near(zoneTotals(zone), drawnTotals));
    }
}

// A space keeps a right-handed frame: a mirror is refused (150) and changes nothing, scaled or
// not; its zone may be mirrored, and its totals (the spaces' values) stay as they were.
TEST(ScaledSpace, AMirrorIsRefusedByTheSpaceAndLeavesTheZonesTotals) {
    FeetDrawing feet;
    TestDrawing& drawing = feet.drawing;
    const ZkDbObjectId space = addSpace(drawing, 6, 4, 3);
    const ZkDbObjectId zone = addZone(drawing, {space});
    const std::vector<double> drawn = valuesOf(space);
    const std::vector<double> totals = zoneTotals(zone);
    const ZkGePlane yz(ZkGePoint3d(1, 0, 0), ZkGeVector3d::kXAxis);
    for (const ZkGeMatrix3d& mirror :
         {ZkGeMatrix3d::mirroring(yz), ZkGeMatrix3d::scaling(2.0) * ZkGeMatrix3d::mirroring(yz)}) {
        EXPECT_EQ(transform(space, mirror), Zkad::eTransformRefused);
        EXPECT_EQ(valuesOf(space), drawn);
        EXPECT_EQ(transform(zone, mirror), Zkad::eOk);
        EXPECT_EQ(zoneTotals(zone), totals);
    }
}

// Scaled by any factor and carried anywhere, a space answers its drawn size scaled: the area by
// the square, the volume by the cube, the surface area by the square.
RC_GTEST_PROP(ScaledSpace, ValuesFollowTheScaleAtAnyPlacement, ()) {
    const double s = *rc::gen::element(0.5, 2.0, 3.0, 0.1, 10.0);
    const double angle = *rc::gen::inRange(0, 628) / 100.0;
    const double x = *rc::gen::inRange(-1000000, 1000000);
    const double y = *rc::gen::inRange(-1000000, 1000000);
    FeetDrawing feet;
    const ZkDbObjectId space = addSpace(feet.drawing, 6, 4, 3);
    const ZkGeMatrix3d xform = ZkGeMatrix3d::translation(ZkGeVector3d(x, y, 0)) *
                               ZkGeMatrix3d::rotation(angle, ZkGeVector3d::kZAxis) *
                               ZkGeMatrix3d::scaling(s, ZkGePoint3d(x / 3, -y / 7, 2));
    RC_ASSERT(transform(space, xform) == Zkad::eOk);
    const std::vector<double> v = valuesOf(space);
    RC_ASSERT(v.size() == 17u);
    const auto close = [](double a, double b) {
        return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b));
    };
    RC_ASSERT(close(v[0], 24 * s * s));
    RC_ASSERT(close(v[1], 3 * s));
    RC_ASSERT(close(v[11], 72 * s * s * s));
    RC_ASSERT(close(v[16], 60 * s * s));
}

} // namespace space_scaledspace_test

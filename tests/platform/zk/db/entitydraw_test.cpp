// Entities drawn through the recording back end, moved by matrices and measured.

#include "zk/db/arc.h"
#include "zk/db/hatch.h"
#include "zk/db/line.h"
#include "zk/db/point.h"
#include "zk/db/polyline.h"
#include "zk/db/polyline3d.h"
#include "zk/db/text.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace db_entitydraw_test {

namespace {

constexpr double kPi = 3.14159265358979323846;
// For lengths, heights and angles. Whole points go through expectNear, which allows 1e-7 per
// coordinate.
constexpr double kTol = 1e-9;

// Compares coordinate by coordinate; what names the point in the failure message, since one test
// checks many.
void expectNear(const ZkGePoint3d& got, const ZkGePoint3d& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-7) << what;
    EXPECT_NEAR(got.y, want.y, 1e-7) << what;
    EXPECT_NEAR(got.z, want.z, 1e-7) << what;
}

// What a recording shows in world coordinates: per primitive its kind and points along it
// (text: its position and a point one unit along its direction, and its height).
struct Seen {
    ZkGiPrimitiveKind kind;
    std::vector<ZkGePoint3d> points;
    // Stays 0 for primitives other than text.
    double height = 0.0;
    bool filled = false;
};

// Reduces recorded primitives to world points, so that pictures drawn before and after a move can
// be compared without regard to how a primitive stores its frame. A primitive kind the switch does
// not name would come out with no points, and the loops over points would then check nothing for
// it.
std::vector<Seen> seen(const ZkGiRecorder& rec) {
    std::vector<Seen> out;
    for (const ZkGiPrimitive& p : rec.primitives()) {
        Seen s{p.kind, {}, 0.0, p.isFilled()};
        switch (p.kind) {
        case ZkGiPrimitiveKind::kPolyline:
        case ZkGiPrimitiveKind::kPolygon:
            s.points = p.worldPoints();
            break;
        case ZkGiPrimitiveKind::kCircle:
        case ZkGiPrimitiveKind::kCircularArc:
            // Twelve equal steps put the middle of an arc at index 6, which the polyline check
            // below relies on. Changing the number means changing that index too.
            s.points = p.worldSamples(12);
            break;
        case ZkGiPrimitiveKind::kText:
            // Both points go through the primitive's transform, so their difference gives the
            // direction in the world. The start vector is normalised first, since its length
            // should not move the second point.
            s.points = {p.worldCenter(), p.transform * (p.center + p.startVector.normal())};
            // A text primitive carries its height in the radius field.
            s.height = p.radius;
            break;
        }
        out.push_back(s);
    }
    return out;
}

// Uses a fresh recorder for each call, so the result holds this entity's primitives and nothing
// drawn earlier.
std::vector<Seen> drawn(const ZkDbEntity& e) {
    ZkGiRecorder rec;
    e.worldDraw(&rec);
    return seen(rec);
}

// Entities of every kind, away from the origin and off the world planes where it matters.
std::vector<std::pair<std::string, std::function<std::unique_ptr<ZkDbEntity>()>>> samples() {
    // Holds factories rather than entities, because transformBy changes an entity in place and
    // each check needs an untouched one. The order matters: tests below take the polyline, 3D
    // polyline, mtext and hatch by index 5, 6, 9 and 10, and the first test compares the names in
    // sequence. Add new kinds at the end.
    return {
        {"line",
         [] { return std::make_unique<ZkDbLine>(ZkGePoint3d(1, 2, 3), ZkGePoint3d(4, 6, 3)); }},
        {"circle",
         [] {
             return std::make_unique<ZkDbCircle>(ZkGePoint3d(2, 1, 0), ZkGeVector3d(0, 0, 1), 1.5);
         }},
        {"tilted circle",
         [] {
             return std::make_unique<ZkDbCircle>(ZkGePoint3d(0, 0, 2), ZkGeVector3d(1, 1, 1), 2.0);
         }},
        {"arc",
         [] {
             return std::make_unique<ZkDbArc>(ZkGePoint3d(1, 1, 0), ZkGeVector3d(0, 0, 1), 2.0,
                                              kPi / 6, 4 * kPi / 3);
         }},
        {"tilted arc",
         [] {
             // The end angle is smaller than the start, so the arc runs through angle 0: from 5.5
             // up to 2pi and on to 1.0, a sweep of about 1.78.
             return std::make_unique<ZkDbArc>(ZkGePoint3d(1, -1, 2), ZkGeVector3d(0, 1, 1), 1.0,
                                              5.5, 1.0);
         }},
        {"polyline",
         [] {
             // The bulge is the tangent of a quarter of the arc's sweep, so 1.0 means a half turn.
             // From (4, 0) to (4, 4) that is radius 2 about (4, 2), and the elevation puts all of
             // it at z = 1.
             auto pl = std::make_unique<ZkDbPolyline>();
             pl->addVertexAt(0, {0, 0});
             pl->addVertexAt(1, {4, 0}, 1.0); // a half circle to (4, 4)
             pl->addVertexAt(2, {4, 4});
             pl->addVertexAt(3, {0, 4});
             pl->setElevation(1.0);
             return pl;
         }},
        {"3d polyline",
         [] {
             // The true closes the polyline: three vertices are drawn as four points, the last one
             // equal to the first.
             return std::make_unique<ZkDb3dPolyline>(
                 std::vector<ZkGePoint3d>{{0, 0, 0}, {1, 2, 3}, {4, 0, 1}}, true);
         }},
        {"point", [] { return std::make_unique<ZkDbPoint>(ZkGePoint3d(3, 4, 5)); }},
        {"text",
         [] { return std::make_unique<ZkDbText>(ZkGePoint3d(1, 1, 0), "Valve", 0.5, kPi / 4); }},
        {"mtext",
         [] {
             // The \P in the contents breaks the line, giving "Supply" with 6 characters and "Air"
             // with 3. The unequal lengths let a test see that each line is centred by itself.
             auto m = std::make_unique<ZkDbMText>();
             m->setLocation({2, 3, 0});
             m->setContents("Supply\\PAir");
             m->setTextHeight(0.25);
             m->setAttachment(ZkDbMText::kMiddleCenter);
             return m;
         }},
        {"hatch",
         [] {
             // Two loops: a 3 by 2 rectangle, and inside it a circle of radius 0.5 about (1.5,
             // 0.5), made of two vertices with bulge 1.
             auto h = std::make_unique<ZkDbHatch>();
             h->appendLoop({{0, 0}, {3, 0}, {3, 2}, {0, 2}});
             h->appendLoop({{1, 0.5}, {2, 0.5}}, {1.0, 1.0}); // a circle of two half turns
             h->setElevation(0.5);
             return h;
         }},
    };
}

} // namespace

TEST(EntityDraw, EachKindDrawsItsPrimitives) {
    struct Case {
        const char* name;
        std::vector<ZkGiPrimitiveKind> kinds;
    };
    using K = ZkGiPrimitiveKind;
    // An entity can give several primitives: the polyline is split into straight, arc and
    // straight, the mtext gives one text per line, and the hatch one polygon per loop.
    const Case cases[] = {
        {"line", {K::kPolyline}},
        {"circle", {K::kCircle}},
        {"tilted circle", {K::kCircle}},
        {"arc", {K::kCircularArc}},
        {"tilted arc", {K::kCircularArc}},
        {"polyline", {K::kPolyline, K::kCircularArc, K::kPolyline}},
        {"3d polyline", {K::kPolyline}},
        {"point", {K::kPolyline}},
        {"text", {K::kText}},
        {"mtext", {K::kText, K::kText}},
        {"hatch", {K::kPolygon, K::kPolygon}},
    };
    auto all = samples();
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(all.size(), std::size(cases));
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].first);
        ASSERT_EQ(all[i].first, cases[i].name);
        const std::vector<Seen> got = drawn(*all[i].second());
        ASSERT_EQ(got.size(), cases[i].kinds.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].kind, cases[i].kinds[k]) << k;
            // Only a hatch fills.
            EXPECT_EQ(got[k].filled, all[i].first == "hatch") << k;
        }
    }
}

TEST(EntityDraw, GeometryLandsWhereTheEntitySaysItIs) {
    {
        // The line has no curvature to sample, so its first and last points are the two ends
        // given.
        const auto got = drawn(ZkDbLine({1, 2, 3}, {4, 6, 3}));
        ASSERT_EQ(got.size(), 1u);
        expectNear(got[0].points.front(), {1, 2, 3}, "line start");
        expectNear(got[0].points.back(), {4, 6, 3}, "line end");
    }
    {
        // Arc from 30 to 240 degrees: the sweep goes counter-clockwise through 90 degrees.
        ZkDbArc arc({1, 1, 0}, {0, 0, 1}, 2.0, kPi / 6, 4 * kPi / 3);
        const auto got = drawn(arc);
        ASSERT_EQ(got.size(), 1u);
        ZkGePoint3d start, end;
        arc.getStartPoint(start);
        arc.getEndPoint(end);
        expectNear(got[0].points.front(), start, "arc start");
        expectNear(got[0].points.back(), end, "arc end");
        // The top of the circle is y = 3 at 90 degrees. The samples are 17.5 degrees apart and
        // miss it, but those at 82.5 and 100 degrees still reach about 2.98 and 2.97, hence the
        // limit of 2.9. A sweep the wrong way round would never rise above the start at y = 2.
        bool passesTop = false;
        for (const ZkGePoint3d& p : got[0].points)
            passesTop = passesTop || p.y > 2.9;
        EXPECT_TRUE(passesTop);
    }
    {
        // The polyline's half circle bulges away from its inside: through (6, 2, 1).
        const auto pl = samples()[5].second();
        const auto got = drawn(*pl);
        ASSERT_EQ(got.size(), 3u);
        expectNear(got[0].points.front(), {0, 0, 1}, "first vertex");
        expectNear(got[1].points.front(), {4, 0, 1}, "arc start");
        // Index 6 of the 12 steps is the middle of the half turn. With the bulge's sign reversed
        // the arc would pass through (2, 2, 1) instead.
        expectNear(got[1].points[6], {6, 2, 1}, "arc middle");
        expectNear(got[1].points.back(), {4, 4, 1}, "arc end");
        expectNear(got[2].points.back(), {0, 4, 1}, "last vertex");
    }
    {
        // A closed 3D polyline comes back to its first point.
        const auto got = drawn(*samples()[6].second());
        ASSERT_EQ(got[0].points.size(), 4u);
        expectNear(got[0].points.back(), {0, 0, 0}, "closing point");
    }
    {
        // Text at 45 degrees; MText centred about its location, two lines one below the other.
        const auto text = drawn(ZkDbText({1, 1, 0}, "Valve", 0.5, kPi / 4));
        expectNear(text[0].points[0], {1, 1, 0}, "text position");
        // One unit along 45 degrees adds sqrt(0.5) to both x and y.
        expectNear(text[0].points[1], {1 + std::sqrt(0.5), 1 + std::sqrt(0.5), 0}, "direction");
        EXPECT_DOUBLE_EQ(text[0].height, 0.5);
        const auto m = drawn(*samples()[9].second());
        ASSERT_EQ(m.size(), 2u);
        // The location has y = 3 and the block is centred on it, so the first line must start
        // above and the second below.
        EXPECT_GT(m[0].points[0].y, 3.0);
        EXPECT_LT(m[1].points[0].y, 3.0);
        // A line starts half its own width left of x = 2. The width is the character count times
        // the height 0.25 times the width factor, with 6 characters here and 3 on the next line.
        EXPECT_NEAR(m[0].points[0].x, 2 - 6 * 0.25 * kZkDbCharWidthFactor / 2, kTol);
        EXPECT_NEAR(m[1].points[0].x, 2 - 3 * 0.25 * kZkDbCharWidthFactor / 2, kTol);
    }
    {
        // The hatch's circle loop samples stay on the circle about (1.5, 0.5).
        const auto got = drawn(*samples()[10].second());
        // The third corner given, (3, 2), lifted to the hatch's elevation of 0.5.
        expectNear(got[0].points[2], {3, 2, 0.5}, "rectangle corner");
        for (const ZkGePoint3d& p : got[1].points) {
            EXPECT_NEAR((p - ZkGePoint3d(1.5, 0.5, 0.5)).length(), 0.5, kTol);
        }
        // The loop is two half turns, and each must be cut into at least kArcSegmentsPerHalfTurn
        // pieces; a polygon with fewer points would be too coarse.
        EXPECT_GE(got[1].points.size(), 2u * ZkDbHatch::kArcSegmentsPerHalfTurn);
    }
}

TEST(EntityDraw, AHatchPutsTheFillTraitBack) {
    ZkGiRecorder rec;
    // Sets the trait to the opposite of what a hatch needs. The hatch must still come out filled,
    // and the caller's value must be back afterwards, or whatever is drawn next through the same
    // recorder would be filled as well.
    rec.subEntityTraits().setFillType(kZkGiFillNever);
    samples()[10].second()->worldDraw(&rec);
    EXPECT_EQ(rec.subEntityTraits().traits().fillType, kZkGiFillNever);
    ASSERT_FALSE(rec.primitives().empty());
    EXPECT_TRUE(rec.primitives().front().isFilled());
}

namespace {
// Mirrors in the plane x = 1, so x becomes 2 - x. As the plane misses the origin, the matrix has a
// translation part as well as a negative determinant.
ZkGeMatrix3d mirrorInYz() {
    return ZkGeMatrix3d::mirroring(ZkGePlane(ZkGePoint3d(1, 0, 0), ZkGeVector3d(1, 0, 0)));
}
} // namespace

// Moving an entity and drawing it shows what drawing it and moving the drawing shows, for every
// kind and matrix it takes; its extents hold what is drawn.
TEST(EntityDraw, TransformedEntitiesDrawTheTransformedPicture) {
    // In the last product the right factor acts first: mirror, then rotate. Its determinant is
    // negative like that of the plain mirror, so both take the mtext branch below.
    const struct {
        const char* name;
        ZkGeMatrix3d m;
    } matrices[] = {
        {"translation", ZkGeMatrix3d::translation({5, -2, 7})},
        {"rotation", ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(1, 2, 3), ZkGePoint3d(1, 0, 0))},
        {"uniform scale", ZkGeMatrix3d::scaling(2.5, ZkGePoint3d(1, 1, 1))},
        {"mirror", mirrorInYz()},
        {"rotated mirror", ZkGeMatrix3d::rotation(1.1, ZkGeVector3d(0, 1, 1)) * mirrorInYz()},
    };
    for (const auto& sample : samples()) {
        for (const auto& mat : matrices) {
            SCOPED_TRACE(sample.first + " under " + mat.name);
            auto e = sample.second();
            // Must be recorded before transformBy, which changes the entity itself.
            const std::vector<Seen> before = drawn(*e);
            ASSERT_EQ(e->transformBy(mat.m), Zkad::eOk);
            const std::vector<Seen> after = drawn(*e);
            ASSERT_EQ(after.size(), before.size());
            // For this case the lines cannot be compared point by point with the moved picture, so
            // just the location and the heights are checked, and the rest of the loop body is
            // skipped.
            if (sample.first == "mtext" && mat.m.det() < 0.0) {
                // Mirrored MText stays readable: its lines are laid out again about the moved
                // location, each the same way along the moved direction.
                const ZkGePoint3d was(2, 3, 0);
                expectNear(static_cast<ZkDbMText*>(e.get())->location(), mat.m * was, "location");
                for (size_t k = 0; k < after.size(); ++k)
                    EXPECT_NEAR(after[k].height, before[k].height, kTol);
                continue;
            }
            ZkDbExtents ext;
            // Measured after the move, as the box has to hold the moved samples.
            ASSERT_EQ(e->getGeomExtents(ext), Zkad::eOk);
            for (size_t k = 0; k < before.size(); ++k) {
                ASSERT_EQ(after[k].kind, before[k].kind);
                if (before[k].kind == ZkGiPrimitiveKind::kText) {
                    // Text keeps its position and baseline; a mirror keeps it readable.
                    expectNear(after[k].points[0], mat.m * before[k].points[0], "position");
                    // The difference of two points is a vector, so the matrix's translation does
                    // not affect it. It is normalised below because a scale of 2.5 would lengthen
                    // it, while the recorded direction stays one unit long.
                    const ZkGeVector3d d = mat.m * (before[k].points[1] - before[k].points[0]);
                    expectNear(after[k].points[1], after[k].points[0] + d.normal(), "direction");
                    // The height grows with the matrix: under the uniform scale 0.5 becomes 1.25,
                    // and rotations and mirrors leave it at 0.5.
                    EXPECT_NEAR(after[k].height, before[k].height * mat.m.scale(), kTol);
                    continue;
                }
                ASSERT_EQ(after[k].points.size(), before[k].points.size());
                const bool circle = before[k].kind == ZkGiPrimitiveKind::kCircle;
                for (size_t j = 0; j < before[k].points.size(); ++j) {
                    const ZkGePoint3d want = mat.m * before[k].points[j];
                    const ZkGePoint3d& got = after[k].points[j];
                    // A circle may start its samples elsewhere: each lies on the moved circle.
                    if (!circle) expectNear(got, want, std::to_string(k) + "/" + std::to_string(j));
                    // Samples can lie exactly on a face of a tight box, where rounding could put
                    // them just outside.
                    const double slack = 1e-7;
                    EXPECT_TRUE(
                        got.x >= ext.minPoint.x - slack && got.x <= ext.maxPoint.x + slack &&
                        got.y >= ext.minPoint.y - slack && got.y <= ext.maxPoint.y + slack &&
                        got.z >= ext.minPoint.z - slack && got.z <= ext.maxPoint.z + slack)
                        << "outside the extents: " << k << "/" << j;
                }
            }
        }
    }
}

TEST(EntityDraw, CirclesArcsAndTextRefuseMatricesThatWouldDistortThem) {
    ZkGeMatrix3d squash;
    // Doubles x alone, which would turn a circle into an ellipse.
    squash.setToScaling(ZkGeScale3d(2, 1, 1));
    ZkGeMatrix3d flat;
    // Flattens z to 0. The plain circle already lies in z = 0 and would not change shape, yet it
    // is expected to refuse too: the matrix decides, not its effect on the particular entity.
    flat.setToScaling(ZkGeScale3d(1, 1, 0));
    ZkGeMatrix3d shear;
    // One entry off the diagonal makes x gain half of y, so right angles are lost even though the
    // diagonal is untouched.
    shear(0, 1) = 0.5;
    const ZkGeMatrix3d refused[] = {squash, flat, shear};
    // Lines, points and 3D polylines follow any matrix; the polyline and the hatch here have
    // arcs.
    const char* const kinds[] = {"circle",   "tilted circle", "arc",   "tilted arc",
                                 "polyline", "text",          "mtext", "hatch"};
    for (const auto& sample : samples()) {
        bool refusing = false;
        for (const char* k : kinds)
            refusing = refusing || sample.first == k;
        for (const ZkGeMatrix3d& m : refused) {
            // Builds a new entity for each matrix, since those that accept one are changed by it.
            auto e = sample.second();
            const std::vector<Seen> before = drawn(*e);
            const Zkad::ErrorStatus es = e->transformBy(m);
            // For the kinds that follow any matrix the status is all that is checked here.
            if (!refusing) {
                EXPECT_EQ(es, Zkad::eOk) << sample.first;
                continue;
            }
            EXPECT_EQ(es, Zkad::eTransformRefused) << sample.first;
            // Refused: unchanged.
            const std::vector<Seen> after = drawn(*e);
            // The counts must agree before the loops index both pictures together.
            ASSERT_EQ(after.size(), before.size());
            for (size_t k = 0; k < after.size(); ++k)
                for (size_t j = 0; j < after[k].points.size(); ++j)
                    expectNear(after[k].points[j], before[k].points[j], sample.first);
        }
    }
}

// Tight means that the box touches the curve itself. An arc's box must not be that of its whole
// circle, and a tilted shape's must not be a cube of its radius.
TEST(EntityDraw, ExtentsAreTightForCurves) {
    struct Case {
        const char* name;
        // The entity is owned by its row, so rows cannot be copied and the loop below takes them
        // by reference.
        std::unique_ptr<ZkDbEntity> e;
        ZkGePoint3d lo, hi;
    };
    // The line's ends are given with mixed order, so low and high are picked per coordinate: (4,
    // 2, 3) and (1, 6, -3) give (1, 2, -3) and (4, 6, 3). The wide arc never reaches x = 1,
    // because it leaves out the 45 degrees on either side of it; its greatest x is at its ends,
    // cos 45 = sqrt(0.5).
    Case cases[] = {
        {"line",
         std::make_unique<ZkDbLine>(ZkGePoint3d(4, 2, 3), ZkGePoint3d(1, 6, -3)),
         {1, 2, -3},
         {4, 6, 3}},
        {"circle",
         std::make_unique<ZkDbCircle>(ZkGePoint3d(2, 1, 0), ZkGeVector3d(0, 0, 1), 1.5),
         {0.5, -0.5, 0},
         {3.5, 2.5, 0}},
        // A circle in the plane x = 0: it spans y and z only.
        {"circle on its side",
         std::make_unique<ZkDbCircle>(ZkGePoint3d(0, 0, 0), ZkGeVector3d(1, 0, 0), 2.0),
         {0, -2, -2},
         {0, 2, 2}},
        // A quarter arc from 0 to 90 degrees reaches only the positive quadrant.
        {"quarter arc",
         std::make_unique<ZkDbArc>(ZkGePoint3d(0, 0, 0), ZkGeVector3d(0, 0, 1), 1.0, 0.0, kPi / 2),
         {0, 0, 0},
         {1, 1, 0}},
        // From 45 to 315 degrees: through the top, left and bottom.
        {"wide arc",
         std::make_unique<ZkDbArc>(ZkGePoint3d(0, 0, 0), ZkGeVector3d(0, 0, 1), 1.0, kPi / 4,
                                   7 * kPi / 4),
         {-1, -1, 0},
         {std::sqrt(0.5), 1, 0}},
        {"point", std::make_unique<ZkDbPoint>(ZkGePoint3d(3, 4, 5)), {3, 4, 5}, {3, 4, 5}},
        {"text",
         std::make_unique<ZkDbText>(ZkGePoint3d(1, 1, 0), "ab", 0.5),
         {1, 1, 0},
         {1 + 2 * 0.5 * kZkDbCharWidthFactor, 1.5, 0}},
    };
    for (Case& c : cases) {
        ZkDbExtents ext;
        ASSERT_EQ(c.e->getGeomExtents(ext), Zkad::eOk) << c.name;
        expectNear(ext.minPoint, c.lo, c.name);
        expectNear(ext.maxPoint, c.hi, c.name);
    }
    // Nothing to measure: an empty polyline, 3D polyline and hatch.
    ZkDbExtents ext;
    // With no vertices or loops there is no point to build a box from, so the answer is a status
    // and not a box at the origin.
    EXPECT_EQ(ZkDbPolyline().getGeomExtents(ext), Zkad::eNotApplicable);
    EXPECT_EQ(ZkDb3dPolyline().getGeomExtents(ext), Zkad::eNotApplicable);
    EXPECT_EQ(ZkDbHatch().getGeomExtents(ext), Zkad::eNotApplicable);
}

// A slanted text centred on its alignment point, as labels are drawn: the alignment point
// shifted back by half the slant puts the slanted box's middle on the point.
TEST(EntityDraw, SlantedTextIsPlacedByItsAlignmentPoint) {
    // The slant w is 30 degrees. It moves the top of the text right by tan(w) * h, about 1.15 for
    // the height of 2, and the width is that of the 4 characters before slanting.
    const double h = 2.0, w = kPi / 6, width = 4 * h * kZkDbCharWidthFactor;
    ZkDbText t({0, 0, 0}, "DN50", h);
    ASSERT_EQ(t.setOblique(11 * kPi / 6), Zkad::eOk); // 330 degrees is -30
    // A slant above a half turn is kept as its negative equal, so code reading it back must not
    // expect the number that was set.
    EXPECT_NEAR(t.oblique(), -w, kTol);
    ASSERT_EQ(t.setOblique(w), Zkad::eOk);
    // At a right angle the tangent that shifts the top has no finite value, so this slant is
    // refused.
    EXPECT_EQ(t.setOblique(kPi / 2), Zkad::eInvalidInput);
    EXPECT_EQ(t.setOblique(std::nan("")), Zkad::eInvalidInput);
    // The casts make mode values outside those accepted, 3 and -1, to show that the setters check
    // their argument.
    EXPECT_EQ(t.setHorizontalMode(static_cast<ZkDbText::HorizontalMode>(3)), Zkad::eInvalidInput);
    EXPECT_EQ(t.setVerticalMode(static_cast<ZkDbText::VerticalMode>(-1)), Zkad::eInvalidInput);
    // The refused calls above must have left the earlier slant in place.
    EXPECT_NEAR(t.oblique(), w, kTol);

    // Left on the baseline: the alignment point follows the position.
    ASSERT_EQ(t.adjustAlignment(), Zkad::eOk);
    expectNear(t.alignmentPoint(), {0, 0, 0}, "left baseline");

    ASSERT_EQ(t.setHorizontalMode(ZkDbText::kHorzMid), Zkad::eOk);
    ASSERT_EQ(t.setVerticalMode(ZkDbText::kVertMid), Zkad::eOk);
    // Let a be tan(w) * h / 2, about 0.58. Centring the unslanted box on x = -a puts its left edge
    // at -width/2 - a and its right edge at width/2 - a. The slant then moves the top right by 2a,
    // so the slanted box ends at width/2 + a and its middle is x = 0.
    ASSERT_EQ(t.setAlignmentPoint({-std::tan(w) * h / 2, 0, 0}), Zkad::eOk);
    // Comes after both modes and the alignment point are set, as the position is worked out from
    // them; the extents below depend on that position.
    ASSERT_EQ(t.adjustAlignment(), Zkad::eOk);
    ZkDbExtents ext;
    ASSERT_EQ(t.getGeomExtents(ext), Zkad::eOk);
    expectNear(ext.minPoint, {-width / 2 - std::tan(w) * h / 2, -h / 2, 0}, "slanted box low");
    expectNear(ext.maxPoint, {width / 2 + std::tan(w) * h / 2, h / 2, 0}, "slanted box high");

    // Turned a quarter and moved: position, alignment point and slant go along.
    const ZkGeMatrix3d m = ZkGeMatrix3d::translation({10, 0, 0}) *
                           ZkGeMatrix3d::rotation(kPi / 2, ZkGeVector3d::kZAxis);
    // The quarter turn acts first and then the shift, so (x, y) becomes (10 - y, x). The alignment
    // point (-a, 0), with a = tan(w) * h / 2, goes to (10, -a).
    ASSERT_EQ(t.transformBy(m), Zkad::eOk);
    expectNear(t.alignmentPoint(), {10, -std::tan(w) * h / 2, 0}, "alignment moved");
    ZkGiRecorder rec;
    ASSERT_TRUE(t.worldDraw(&rec));
    ASSERT_EQ(rec.primitives().size(), 1u);
    // The slant is measured relative to the text's own direction, so turning the text does not
    // change it.
    EXPECT_NEAR(rec.primitives()[0].oblique, w, kTol);
    // Before the move the text started at the lower left of the unslanted box, (-a - width/2,
    // -h/2) with a = tan(w) * h / 2. The same mapping takes it to (10 + h/2, -a - width/2).
    expectNear(rec.primitives()[0].worldCenter(), {10 + h / 2, -std::tan(w) * h / 2 - width / 2, 0},
               "drawn start");
}

TEST(EntityDraw, EmptyEntitiesDrawNothing) {
    // One recorder serves all the empty entities, so the check at the end covers them together:
    // returning false is not enough if something was recorded.
    ZkGiRecorder rec;
    EXPECT_FALSE(ZkDbPolyline().worldDraw(&rec));
    EXPECT_FALSE(ZkDb3dPolyline().worldDraw(&rec));
    EXPECT_FALSE(ZkDbText({0, 0, 0}, "").worldDraw(&rec));
    EXPECT_FALSE(ZkDbHatch().worldDraw(&rec));
    // A different case from the others: the line is there, but without a target worldDraw has to
    // return false instead of using the pointer.
    EXPECT_FALSE(ZkDbLine().worldDraw(nullptr));
    EXPECT_TRUE(rec.primitives().empty());
}

} // namespace db_entitydraw_test

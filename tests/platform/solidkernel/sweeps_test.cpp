#include "support.h"
#include "support/generated.h"
#include "support/rigidmotions.h"

#include <rapidcheck/gtest.h>

#include <algorithm>
#include <vector>

namespace sweeps_test {

namespace {

FACE* firstFace(const BODY* body) {
    LUMP* lump = body->lump();
    if (!lump || !lump->shell()) return nullptr;
    return lump->shell()->face();
}

// A wire of one quarter circle of the radius about (radius, 0, 0) in the xz plane, from the
// origin along +z to (radius, 0, radius); null (and a test failure) when it cannot be made.
BodyPtr quarterArcPath(double radius) {
    EDGE* arc = nullptr;
    if (!api_mk_ed_ellipse({radius, 0, 0}, {0, 1, 0}, {-radius, 0, 0}, 1.0, 0.0, M_PI / 2, arc)
             .ok()) {
        ADD_FAILURE() << "no arc of radius " << radius;
        return nullptr;
    }
    BODY* path = nullptr;
    EXPECT_TRUE(api_make_ewire(1, &arc, path).ok());
    return BodyPtr(path);
}

TEST(SolidKernelSweeps, CoveredRectangleExtrudesAlongAVector) {
    BodyPtr wire = rectangleWire(0, 0, 4, 3);
    EXPECT_TRUE(api_check_wire_self_inters(wire.get()).ok());
    ENTITY_LIST faces;
    ASSERT_TRUE(api_cover_wires(wire.get(), nullptr, faces).ok());
    ASSERT_EQ(faces.count(), 1);
    FACE* face = firstFace(wire.get());
    ASSERT_EQ(face, faces[0]);
    ASSERT_TRUE(api_rsw_face_vec(face, 0, {0, 0, 5}, nullptr).ok());
    EXPECT_NEAR(volumeOf(wire.get()), 60, 1e-9);
    EXPECT_TRUE(is_solid_body(wire.get()));
    box b = get_body_box(wire.get());
    expectPoint(b.high(), {4, 3, 5}, 1e-9);
}

TEST(SolidKernelSweeps, DoubleSidedSheetSweepsEachFaceAlongItsOwnNormal) {
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        BodyPtr sheet = rectangleWire(0, 0, 2, 1);
        ENTITY_LIST covered, twins;
        ASSERT_TRUE(api_cover_wires(sheet.get(), nullptr, covered).ok());
        ASSERT_TRUE(api_cover_sheet(sheet.get(), nullptr, twins, false).ok());
        FACE* face = firstFace(sheet.get());
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->next(), nullptr);
        FACE* chosen = side == 0 ? face : face->next();
        ZkGeVector3d n;
        ASSERT_TRUE(chosen->normal_at({1, 0.5, 0}, n));
        ASSERT_TRUE(api_sw_face_norm(chosen, 0, 3, 0.0, 2).ok());
        EXPECT_NEAR(volumeOf(sheet.get()), 6, 1e-9);
        box b = get_body_box(sheet.get());
        EXPECT_NEAR(n.z > 0 ? b.high().z : b.low().z, n.z > 0 ? 3 : -3, 1e-9);
    }
}

TEST(SolidKernelSweeps, OpenWireCannotBeCovered) {
    const ZkGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    BODY* raw = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, points, raw).ok());
    BodyPtr wire(raw);
    ENTITY_LIST faces;
    EXPECT_EQ(api_cover_wires(raw, nullptr, faces).error_number(), SK_COVER_FAILED);
}

TEST(SolidKernelSweeps, SelfCrossingWireIsFound) {
    const ZkGePoint3d bowTie[] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}};
    BODY* raw = nullptr;
    ASSERT_TRUE(api_build_wire(nullptr, true, 4, bowTie, raw).ok());
    BodyPtr wire(raw);
    EXPECT_FALSE(api_check_wire_self_inters(raw).ok());
}

TEST(SolidKernelSweeps, ClosedWireSweepsIntoASolidInPlace) {
    struct Case {
        const char* name;
        std::function<outcome(BODY*, BODY*&)> sweep;
        double volume;
    };
    const Case cases[] = {
        {"along a vector",
         [](BODY* w, BODY*& out) {
             return api_sweep_with_options(w, ZkGeVector3d(0, 0, 2), nullptr, out);
         },
         24},
        {"full turn about an axis beside it",
         [](BODY* w, BODY*& out) {
             return api_sweep_with_options(w, ZkGePoint3d(-1, 0, 0), ZkGeVector3d(0, 1, 0), nullptr,
                                           out);
         },
         // Rectangle x in [0, 4] at distance 1..5 from the axis, y in [0, 3]: 3 pi (25 - 1).
         72 * M_PI},
        {"half turn with sw_wire_axis_sol",
         [](BODY* w, BODY*& out) {
             out = nullptr;
             return api_sw_wire_axis_sol(w, ZkGePoint3d(-1, 0, 0), ZkGeVector3d(0, 1, 0), M_PI, 0,
                                         0.0, 2);
         },
         36 * M_PI},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BodyPtr wire = rectangleWire(0, 0, 4, 3);
        BODY* made = nullptr;
        ASSERT_TRUE(c.sweep(wire.get(), made).ok());
        EXPECT_EQ(made, nullptr);
        EXPECT_NEAR(volumeOf(wire.get()), c.volume, 1e-6 * c.volume);
    }
}

TEST(SolidKernelSweeps, RevolutionWithDraftGrowsTheProfile) {
    // A 1 x 1 square turned a quarter about the z axis at radius 2..3, growing by 0.25 on each
    // side: the end section is 1.5 x 1.5.
    const ZkGePoint3d square[] = {{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}};
    BODY* raw = nullptr;
    ASSERT_TRUE(api_build_wire(nullptr, true, 4, square, raw).ok());
    BodyPtr wire(raw);
    sweep_options options;
    options.set_sweep_angle(M_PI / 2);
    options.set_end_draft_dist(0.25);
    BODY* made = nullptr;
    ASSERT_TRUE(
        api_sweep_with_options(raw, ZkGePoint3d(), ZkGeVector3d(0, 0, 1), &options, made).ok());
    const double plain = M_PI / 2 * 2.5 * 1.0;
    const double volume = volumeOf(raw);
    EXPECT_GT(volume, plain * 1.2);
    EXPECT_LT(volume, plain * 2.25);
}

// A square or circle that grows (or shrinks) by the draft on every side grows as a scaling about
// its centre, which runs round the axis at radius 2.5: the volume is that radius times the
// integral of the section's area over the turn, and comes out the same whichever way the
// profile runs and the turn goes.
TEST(SolidKernelSweeps, RevolutionTaperingUniformlyHasTheVolumeOfItsSections) {
    const ZkGePoint3d counterClockwise[] = {{2, 0, 0}, {3, 0, 0}, {3, 0, 1}, {2, 0, 1}};
    const ZkGePoint3d clockwise[] = {{2, 0, 1}, {3, 0, 1}, {3, 0, 0}, {2, 0, 0}};
    // The area of a section changing linearly in size from a to b, integrated over the angle.
    auto integral = [](double angle, double a, double b, double areaPerSquare) {
        return std::fabs(angle) * areaPerSquare * (a * a + a * b + b * b) / 3;
    };
    struct Case {
        const char* name;
        const ZkGePoint3d* square; // null for the circle of radius 0.5 about (2.5, 0, 0.5)
        double angle, draft;
        double volume;
    };
    const double quarter = M_PI / 2;
    const Case cases[] = {
        {"square growing", counterClockwise, quarter, 0.25, 2.5 * integral(quarter, 1, 1.5, 1)},
        {"square running the other way", clockwise, quarter, 0.25,
         2.5 * integral(quarter, 1, 1.5, 1)},
        {"square turning back", counterClockwise, -quarter, 0.25,
         2.5 * integral(quarter, 1, 1.5, 1)},
        {"square shrinking", clockwise, 2.0, -0.25, 2.5 * integral(2.0, 1, 0.5, 1)},
        {"circle growing", nullptr, quarter, 0.25, 2.5 * integral(quarter, 0.5, 0.75, M_PI)},
        {"circle shrinking three quarters", nullptr, -3 * quarter, -0.2,
         2.5 * integral(3 * quarter, 0.5, 0.3, M_PI)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* raw = nullptr;
        if (c.square) {
            ASSERT_TRUE(api_build_wire(nullptr, true, 4, c.square, raw).ok());
        } else {
            EDGE* edge = nullptr;
            ASSERT_TRUE(
                api_mk_ed_ellipse({2.5, 0, 0.5}, {0, 1, 0}, {0.5, 0, 0}, 1.0, 0.0, 2 * M_PI, edge)
                    .ok());
            ASSERT_TRUE(api_make_ewire(1, &edge, raw).ok());
        }
        BodyPtr wire(raw);
        sweep_options options;
        options.set_sweep_angle(c.angle);
        options.set_end_draft_dist(c.draft);
        BODY* made = nullptr;
        ASSERT_TRUE(
            api_sweep_with_options(raw, ZkGePoint3d(), ZkGeVector3d(0, 0, 1), &options, made).ok());
        ASSERT_TRUE(is_solid_body(raw));
        EXPECT_NEAR(volumeOf(raw), c.volume, 1e-5 * c.volume);
    }
}

// A circle of radius r about (2.5, 0, 0.5) in the xz plane, in one closed edge or in four
// quarter arcs end to end.
BodyPtr xzCircleWire(double r, bool quarters) {
    std::vector<EDGE*> edges;
    for (int i = 0; i < (quarters ? 4 : 1); ++i) {
        EDGE* edge = nullptr;
        const double from = quarters ? i * M_PI / 2 : 0.0;
        EXPECT_TRUE(api_mk_ed_ellipse({2.5, 0, 0.5}, {0, 1, 0}, {r, 0, 0}, 1.0, from,
                                      from + (quarters ? M_PI / 2 : 2 * M_PI), edge)
                        .ok());
        edges.push_back(edge);
    }
    BODY* raw = nullptr;
    EXPECT_TRUE(api_make_ewire(static_cast<int>(edges.size()), edges.data(), raw).ok());
    return BodyPtr(raw);
}

// The volume of a circle's revolution about the z axis through the angle, its radius changing
// linearly from a to b, its centre at distance 2.5 from the axis.
double taperedCircleVolume(double angle, double a, double b) {
    return 2.5 * std::fabs(angle) * M_PI * (a * a + a * b + b * b) / 3;
}

// A circle turned about its own centre is the same circle: a revolution that twists a circle as
// it tapers is the tapered revolution, whatever the twist, with its volume; a plain revolution
// when nothing tapers. A draft that shrinks the circle to nothing is refused. (The twist sent
// the circle to the loft, whose offset of a one-edge circle crashed in the kernel.)
TEST(SolidKernelSweeps, ACircleTwistedAsItTapersIsTheTaperedRevolution) {
    const double quarter = M_PI / 2;
    struct Case {
        const char* name;
        bool quarters;
        double angle, draft, twist;
        double volume; // 0: refused
    };
    const Case cases[] = {
        {"growing, twisted", false, quarter, 0.25, 0.5, taperedCircleVolume(quarter, 0.5, 0.75)},
        {"shrinking, twisted back", false, -M_PI / 6, -0.25, -M_PI / 2,
         taperedCircleVolume(M_PI / 6, 0.5, 0.25)},
        {"in quarters, shrinking, twisted", true, 3 * quarter, -0.2, 2.0,
         taperedCircleVolume(3 * quarter, 0.5, 0.3)},
        {"twisted only", false, 2.0, 0.0, 1.0, taperedCircleVolume(2.0, 0.5, 0.5)},
        {"twisted a whole turn", false, 2 * M_PI, 0.0, 1.0,
         taperedCircleVolume(2 * M_PI, 0.5, 0.5)},
        {"shrinking to nothing, twisted", false, quarter, -0.5, 0.5, 0.0},
        {"shrinking past nothing, twisted", true, quarter, -0.75, 0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BodyPtr wire = xzCircleWire(0.5, c.quarters);
        sweep_options options;
        options.set_sweep_angle(c.angle);
        options.set_end_draft_dist(c.draft);
        options.set_twist_angle(c.twist);
        BODY* made = nullptr;
        const outcome swept = api_sweep_with_options(wire.get(), ZkGePoint3d(),
                                                     ZkGeVector3d(0, 0, 1), &options, made);
        if (c.volume == 0.0) {
            EXPECT_FALSE(swept.ok());
            continue;
        }
        ASSERT_TRUE(swept.ok());
        ASSERT_TRUE(is_solid_body(wire.get()));
        EXPECT_NEAR(volumeOf(wire.get()), c.volume, 1e-5 * c.volume);
    }
}

// Any circle revolved about the z axis through any angle either way, tapering by any draft that
// leaves it a circle and twisted any amount: the tapered revolution's volume.
RC_GTEST_PROP(SolidKernelSweeps, AnyTwistedTaperingCircleHasTheVolumeOfItsSections, ()) {
    const bool quarters = *rc::gen::arbitrary<bool>();
    const double angle = *roundOr({M_PI / 2, M_PI / 6, -M_PI}, between(-6.2, 6.2));
    RC_PRE(std::fabs(angle) > 0.01);
    const double end = *roundOr({0.25, 1.0, 0.5}, between(0.05, 1.0, true));
    const double twist = *roundOr({M_PI / 2, M_PI, -M_PI / 2}, between(-M_PI, M_PI));
    RC_LOG() << (quarters ? "quarters" : "one edge") << ", angle " << angle << ", end radius "
             << end << ", twist " << twist << "\n";
    BodyPtr wire = xzCircleWire(0.5, quarters);
    sweep_options options;
    options.set_sweep_angle(angle);
    options.set_end_draft_dist(end - 0.5);
    options.set_twist_angle(twist);
    BODY* made = nullptr;
    RC_ASSERT(
        api_sweep_with_options(wire.get(), ZkGePoint3d(), ZkGeVector3d(0, 0, 1), &options, made)
            .ok());
    RC_ASSERT(is_solid_body(wire.get()));
    const double expected = taperedCircleVolume(angle, 0.5, end);
    RC_ASSERT(std::fabs(volumeOf(wire.get()) - expected) <= 1e-5 * expected);
}

// Transforms move and scale a swept solid's volume by the determinant's size and leave it the
// right way out: a transform of positive determinant keeps the orientation the solid had, a
// mirror turns it back the right way out, and the identity keeps the body and its faces.
TEST(SolidKernelTransforms, SweptSolidsKeepTheirVolumeAndOrientation) {
    struct Body {
        const char* name;
        std::function<BodyPtr()> make;
    };
    auto lSectionWire = [] {
        const ZkGePoint3d l[] = {{-2, -2, 0},     {2, -2, 0},   {2, -1.5, 0},
                                 {-1.5, -1.5, 0}, {-1.5, 2, 0}, {-2, 2, 0}};
        BODY* raw = nullptr;
        EXPECT_TRUE(api_build_wire(nullptr, true, 6, l, raw).ok());
        return BodyPtr(raw);
    };
    const Body bodies[] = {
        {"L-section along a polyline",
         [&] {
             BodyPtr wire = lSectionWire();
             const ZkGePoint3d points[] = {{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}};
             BODY* path = nullptr;
             EXPECT_TRUE(api_make_wire(nullptr, 4, points, path).ok());
             BodyPtr held(path);
             BODY* none = nullptr;
             EXPECT_TRUE(api_sweep_with_options(wire.get(), path, nullptr, none).ok());
             return wire;
         }},
        {"L-section about an axis",
         [&] {
             BodyPtr wire = lSectionWire();
             sweep_options options;
             options.set_sweep_angle(2.0);
             BODY* none = nullptr;
             EXPECT_TRUE(
                 api_sweep_with_options(wire.get(), {5, 0, 0}, {0, 1, 0}, &options, none).ok());
             return wire;
         }},
        {"square tapering about an axis",
         [&] {
             BodyPtr wire = rectangleWire(-1, -1, 1, 1);
             sweep_options options;
             options.set_sweep_angle(2.0);
             options.set_end_draft_dist(0.5);
             BODY* none = nullptr;
             EXPECT_TRUE(
                 api_sweep_with_options(wire.get(), {5, 0, 0}, {0, 1, 0}, &options, none).ok());
             return wire;
         }},
    };
    struct Move {
        const char* name;
        transf t;
        double tolerance; // relative: scaling other than uniform makes the faces splines
    };
    const Move moves[] = {
        {"identity", transf(), 1e-9},
        {"rotation and move", rotate_transf(0.7, {1, 2, 3}) * translate_transf({4, -5, 6}), 1e-6},
        {"half turn as a scaling", scale_transf(-1, -1, 1), 1e-6},
        {"uniform scale", scale_transf(2), 1e-6},
        {"non-uniform scale", scale_transf(2, 1, 3), 1e-2},
        {"mirror", reflect_transf({1, 1, 0}), 1e-6},
        {"mirror, scale and move",
         scale_transf(3) * reflect_transf({0, 0, 1}) * translate_transf({1, 2, 3}), 1e-6},
        {"non-uniform mirror", scale_transf(-2, 1, 1), 1e-2},
    };
    for (const Body& b : bodies) {
        const double before = volumeOf(b.make().get());
        ASSERT_GT(before, 1.0);
        for (const Move& m : moves) {
            SCOPED_TRACE(std::string(b.name) + ", " + m.name);
            BodyPtr body = b.make();
            ENTITY_LIST facesBefore;
            ASSERT_TRUE(api_get_faces(body.get(), facesBefore).ok());
            ASSERT_TRUE(api_apply_transf(body.get(), m.t).ok());
            ASSERT_TRUE(is_solid_body(body.get()));
            const double expected = before * std::fabs(m.t.determinant());
            EXPECT_NEAR(volumeOf(body.get()), expected, m.tolerance * expected);
            if (!m.t.identity()) continue;
            ENTITY_LIST facesAfter;
            ASSERT_TRUE(api_get_faces(body.get(), facesAfter).ok());
            ASSERT_EQ(facesAfter.count(), facesBefore.count());
            for (int i = 0; i < facesBefore.count(); ++i)
                EXPECT_EQ(facesAfter[i], facesBefore[i]);
        }
    }
}

TEST(SolidKernelSweeps, FaceSweptAlongAnArcPath) {
    BodyPtr profile = circleWire({0, 0, 0}, 0.5);
    ENTITY_LIST faces;
    ASSERT_TRUE(api_cover_wires(profile.get(), nullptr, faces).ok());
    const BodyPtr path = quarterArcPath(10);
    ASSERT_TRUE(path);
    ASSERT_TRUE(api_sw_face_wire(firstFace(profile.get()), 0, path.get(), 0.0, 2).ok());
    // Pappus: area times the length of the centre's path.
    EXPECT_NEAR(volumeOf(profile.get()), M_PI * 0.25 * (M_PI / 2 * 10), 1e-3);
}

// Along a wire with corners the section turns with each stretch of the path, and neighbouring
// stretches meet on the plane halving their corner: with the section's centre on the path the
// volume is the section's area times the path's length, and the last section stands square to
// the last stretch.
TEST(SolidKernelSweeps, ASectionTurnsWithAPathThatHasCorners) {
    struct Case {
        const char* name;
        std::vector<ZkGePoint3d> path;
        double length;
        ZkGePoint3d endLow, endHigh; // the box of the last section
    } cases[] = {
        {"one right angle", {{0, 0, 0}, {0, 0, 4}, {3, 0, 4}}, 7, {3, -0.5, 3.5}, {3, 0.5, 4.5}},
        {"two right angles out of plane",
         {{0, 0, 0}, {0, 0, 4}, {3, 0, 4}, {3, 5, 4}},
         12,
         {2.5, 5, 3.5},
         {3.5, 5, 4.5}},
        {"an obtuse bend", {{0, 0, 0}, {0, 0, 4}, {3, 0, 8}}, 9, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A unit square centred on the path's start, square to its first stretch.
        BodyPtr square = rectangleWire(-0.5, -0.5, 0.5, 0.5);
        ENTITY_LIST faces;
        ASSERT_TRUE(api_cover_wires(square.get(), nullptr, faces).ok());
        BODY* path = nullptr;
        ASSERT_TRUE(
            api_make_wire(nullptr, static_cast<int>(c.path.size()), c.path.data(), path).ok());
        BodyPtr held(path);
        ASSERT_TRUE(api_sw_face_wire(firstFace(square.get()), 0, path, 0.0, 2).ok());
        ASSERT_TRUE(is_solid_body(square.get()));
        EXPECT_NEAR(volumeOf(square.get()), c.length, 1e-6 * c.length);
        if (c.endLow.isEqualTo(c.endHigh)) continue;
        // The end face: sliced just short of the path's end, the section is the square again.
        const ZkGePoint3d end = c.path.back();
        const ZkGeVector3d along = (end - c.path[c.path.size() - 2]).normal();
        BODY* slice = nullptr;
        ASSERT_TRUE(api_planar_slice(square.get(), end - along * 1e-3, along, slice).ok());
        BodyPtr sliced(slice);
        box b = get_body_box(slice);
        expectPoint(b.low(), c.endLow - along * 1e-3, 1e-6);
        expectPoint(b.high(), c.endHigh - along * 1e-3, 1e-6);
    }
}

// A round section along a polyline, and along a path with a corner between a straight edge and
// an arc: the volume is the section's area times the path's length (along the line and the arc
// the general pipe's comes out 0.9% short of it, where the stretches meet), and that the section
// turns is checked by cutting the solid square to its last stretch, where the cut is the
// unit-diameter circle.
TEST(SolidKernelSweeps, ARoundSectionTurnsWithAPathThatHasCorners) {
    const double area = M_PI * 0.25;
    auto sweptRound = [](BODY* path) {
        BodyPtr round = circleWire({0, 0, 0}, 0.5);
        ENTITY_LIST faces;
        EXPECT_TRUE(api_cover_wires(round.get(), nullptr, faces).ok());
        EXPECT_TRUE(api_sw_face_wire(firstFace(round.get()), 0, path, 0.0, 2).ok());
        EXPECT_TRUE(is_solid_body(round.get()));
        return round;
    };
    auto expectUnitCircleCut = [](const BODY* body, const ZkGePoint3d& at,
                                  const ZkGeVector3d& normal, const ZkGePoint3d& centre) {
        BODY* slice = nullptr;
        ASSERT_TRUE(api_planar_slice(body, at, normal, slice).ok());
        BodyPtr sliced(slice);
        box b = get_body_box(slice);
        const ZkGeVector3d half =
            ZkGeVector3d(0.5, 0.5, 0.5) - normal * (0.5 * normal.dotProduct(ZkGeVector3d(1, 1, 1)));
        expectPoint(b.low(), centre - half, 1e-3);
        expectPoint(b.high(), centre + half, 1e-3);
    };
    {
        const ZkGePoint3d points[] = {{0, 0, 0}, {0, 0, 4}, {3, 0, 8}, {3, 6, 8}};
        BODY* path = nullptr;
        ASSERT_TRUE(api_make_wire(nullptr, 4, points, path).ok());
        BodyPtr held(path);
        BodyPtr swept = sweptRound(path);
        EXPECT_NEAR(volumeOf(swept.get()), area * 15, 1e-7 * area * 15);
        expectUnitCircleCut(swept.get(), {3, 5, 8}, {0, 1, 0}, {3, 5, 8});
    }
    {
        // Up the z axis by 4, then a quarter circle of radius 3 about (0, 0, 7) in the xz
        // plane: a right-angled corner where the line meets the arc, which ends going up at
        // (-3, 0, 7).
        EDGE* edges[2] = {nullptr, nullptr};
        ASSERT_TRUE(api_mk_ed_line({0, 0, 0}, {0, 0, 4}, edges[0]).ok());
        ASSERT_TRUE(
            api_mk_ed_ellipse({0, 0, 7}, {0, 1, 0}, {0, 0, -3}, 1.0, 0.0, M_PI / 2, edges[1]).ok());
        BODY* path = nullptr;
        ASSERT_TRUE(api_make_ewire(2, edges, path).ok());
        BodyPtr held(path);
        BodyPtr swept = sweptRound(path);
        const double length = 4 + 3 * M_PI / 2;
        EXPECT_NEAR(volumeOf(swept.get()), area * length, 0.01 * area * length);
        expectUnitCircleCut(swept.get(), {-3, 0, 6.999}, {0, 0, 1}, {-3, 0, 6.999});
    }
}

// A round face of the radius about the centre, square to the normal: its ring one closed edge,
// or four quarter arcs end to end (as a round profile's ring is drawn); null (and a test failure)
// when it cannot be made.
BodyPtr roundFace(const ZkGePoint3d& centre, const ZkGeVector3d& normal, double radius,
                  bool quarters) {
    const ZkGeVector3d major = normal.perpVector().normal() * radius;
    std::vector<EDGE*> edges;
    for (int i = 0; i < (quarters ? 4 : 1); ++i) {
        EDGE* edge = nullptr;
        const double from = quarters ? i * M_PI / 2 : 0.0;
        if (!api_mk_ed_ellipse(centre, normal.normal(), major, 1.0, from,
                               from + (quarters ? M_PI / 2 : 2 * M_PI), edge)
                 .ok()) {
            ADD_FAILURE() << "no circle of radius " << radius;
            for (EDGE* e : edges)
                api_del_entity(e);
            return nullptr;
        }
        edges.push_back(edge);
    }
    BODY* raw = nullptr;
    EXPECT_TRUE(api_make_ewire(static_cast<int>(edges.size()), edges.data(), raw).ok());
    BodyPtr wire(raw);
    ENTITY_LIST faces;
    EXPECT_TRUE(api_cover_wires(raw, nullptr, faces).ok());
    return wire;
}

// A round face square to the first stretch of the polyline at its start, swept along it; null
// when a step fails.
BodyPtr sweptAlongPolyline(const std::vector<ZkGePoint3d>& points, double radius, bool quarters) {
    BodyPtr round = roundFace(points[0], points[1] - points[0], radius, quarters);
    if (!round) return nullptr;
    BODY* path = nullptr;
    if (!api_make_wire(nullptr, static_cast<int>(points.size()), points.data(), path).ok())
        return nullptr;
    BodyPtr held(path);
    if (!api_sw_face_wire(firstFace(round.get()), 0, path, 0.0, 2).ok()) return nullptr;
    if (!is_solid_body(round.get())) return nullptr;
    return round;
}

double polylineLength(const std::vector<ZkGePoint3d>& points) {
    double length = 0.0;
    for (size_t i = 1; i < points.size(); ++i)
        length += points[i].distanceTo(points[i - 1]);
    return length;
}

// A round run swept along a long polyline (a smooth path sampled into chords, as a flexible
// run's path is) has the volume of its section times the path's length: the stretches meet
// mitred, and each turns by less than the section's radius allows. Its faces along the
// stretches are splines; their volume is the same however the run is turned and wherever it
// lies.
TEST(SolidKernelSweeps, ARoundRunAlongALongPolylineHasTheVolumeOfItsPath) {
    struct Case {
        const char* name;
        double radius;
        int chords;
        bool quarters;
    } cases[] = {
        {"10 across, 40 chords", 5, 40, false},
        {"10 across, 40 chords, ring of quarters", 5, 40, true},
        {"52.8 across, 12 chords", 26.4, 12, false},
        {"1 across, 6 chords", 0.5, 6, true},
    };
    const ZkGeMatrix3d turned = ZkGeMatrix3d::translation(ZkGeVector3d(3e6, -2.5e5, 7e5)) *
                                ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(1, -2, 2).normal());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZkGePoint3d> points;
        for (int i = 0; i <= c.chords; ++i) {
            const double x = 2300.0 * i / c.chords;
            points.emplace_back(x, 300 * std::sin(x / 400), 50 * std::cos(x / 700));
        }
        const double expected = M_PI * c.radius * c.radius * polylineLength(points);
        BodyPtr here = sweptAlongPolyline(points, c.radius, c.quarters);
        ASSERT_TRUE(here);
        const double volume = volumeOf(here.get());
        EXPECT_NEAR(volume, expected, 1e-7 * expected);
        for (ZkGePoint3d& p : points)
            p.transformBy(turned);
        BodyPtr there = sweptAlongPolyline(points, c.radius, c.quarters);
        ASSERT_TRUE(there);
        EXPECT_NEAR(volumeOf(there.get()), volume, 1e-7 * expected);
    }
}

// A round face swept along one straight stretch comes out the right way, however far from the
// origin: 9.9e6 out, a face 0.1 across along a stretch 0.6 long came out inside out.
TEST(SolidKernelSweeps, ARoundFaceAlongOneStretchFarOutIsTheRightWayOut) {
    std::vector<ZkGePoint3d> there{{-1570475.1200973988, 0, -9854024.0153670311},
                                   {-1570474.5832230721, -0.34685488078975563, -9854024.257037675}};
    std::vector<ZkGePoint3d> near = there;
    for (ZkGePoint3d& p : near)
        p -= there[0].asVector();
    const double expected = M_PI * 0.05 * 0.05 * polylineLength(near);
    for (const std::vector<ZkGePoint3d>* points : {&near, &there}) {
        SCOPED_TRACE(points == &near ? "at the origin" : "9.9e6 out");
        BodyPtr swept = sweptAlongPolyline(*points, 0.05, false);
        ASSERT_TRUE(swept);
        EXPECT_NEAR(volumeOf(swept.get()), expected, 1e-6 * expected);
    }
}

// A round section swept along any polyline whose turns leave the section room (stretches at
// least six radii long, turns up to 60 degrees either way in any plane), anywhere out to 1e7 and
// turned any way, of any size: the volume is the section's area times the path's length, the
// same as the run at the origin along the untouched path.
RC_GTEST_PROP(SolidKernelSweeps, AnyRoundRunAlongAPolylineHasTheVolumeOfItsPath, ()) {
    const double radius = *roundOr({0.05, 5.0, 26.4, 1e3}, between(0.05, 1e3, true));
    const bool quarters = *rc::gen::arbitrary<bool>();
    const int stretches = *anyIn(1, 7);
    std::vector<ZkGePoint3d> points{ZkGePoint3d::kOrigin};
    ZkGeVector3d along = ZkGeVector3d::kXAxis;
    for (int i = 0; i < stretches; ++i) {
        if (i > 0) {
            // A turn either way about an axis square to the stretch: the turn's plane is any
            // plane holding the stretch.
            const double turn = *roundOr({M_PI / 3, -M_PI / 6, 0.0}, between(-M_PI / 3, M_PI / 3));
            ZkGeVector3d axis = along.crossProduct(*anyAxis());
            if (axis.length() < 0.1) axis = along.perpVector();
            along = along.rotateBy(turn, axis.normal()).normal();
        }
        const double length = radius * *roundOr({6.0, 10.0}, between(6, 400, true));
        points.push_back(points.back() + along * length);
    }
    const ZkGeMatrix3d placed =
        ZkGeMatrix3d::translation(
            ZkGeVector3d(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7))) *
        ZkGeMatrix3d::rotation(*roundOrBetween({0.0, M_PI / 2, 0.7}, -M_PI, M_PI), *anyAxis());
    for (const ZkGePoint3d& p : points)
        RC_LOG() << "through (" << p.x << "," << p.y << "," << p.z << ")\n";
    RC_LOG() << "radius " << radius << (quarters ? " in quarters" : "") << ", placed by "
             << describeMatrix(placed) << "\n";
    const double expected = M_PI * radius * radius * polylineLength(points);
    BodyPtr here = sweptAlongPolyline(points, radius, quarters);
    RC_ASSERT(here != nullptr);
    const double volume = volumeOf(here.get());
    for (ZkGePoint3d& p : points)
        p.transformBy(placed);
    BodyPtr there = sweptAlongPolyline(points, radius, quarters);
    RC_ASSERT(there != nullptr);
    const double moved = volumeOf(there.get());
    RC_LOG() << "volumes " << volume << " and " << moved << ", expected " << expected << "\n";
    RC_ASSERT(std::fabs(volume - expected) <= 1e-7 * expected);
    RC_ASSERT(std::fabs(moved - expected) <= 1e-7 * expected);
}

// A section with a hole keeps its hole along a path with corners.
TEST(SolidKernelSweeps, ASectionWithAHoleSweptAlongAPathWithCorners) {
    BodyPtr outer = rectangleWire(-1, -1, 1, 1);
    BodyPtr inner = rectangleWire(-0.5, -0.5, 0.5, 0.5);
    ENTITY_LIST faces;
    ASSERT_TRUE(api_cover_wires(outer.get(), nullptr, faces).ok());
    ASSERT_TRUE(api_cover_wires(inner.get(), nullptr, faces).ok());
    ASSERT_TRUE(api_subtract(inner.get(), outer.get()).ok());
    inner.release(); // consumed by the subtraction
    FACE* ring = firstFace(outer.get());
    ASSERT_NE(ring, nullptr);
    const ZkGePoint3d points[] = {{0, 0, 0}, {0, 0, 4}, {3, 0, 4}};
    BODY* path = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, points, path).ok());
    BodyPtr held(path);
    ASSERT_TRUE(api_sw_face_wire(ring, 0, path, 0.0, 2).ok());
    ASSERT_TRUE(is_solid_body(outer.get()));
    EXPECT_NEAR(volumeOf(outer.get()), 3 * 7, 1e-6 * 21);
}

// The sweeps leave the orientation of their solids to the kernel except where the sections of a
// loft close on themselves; every sweep must still give solids the right way out, whichever way
// the profile runs, the sweep goes or the angle turns.
TEST(SolidKernelSweeps, EverySweepLeavesItsSolidsTheRightWayOut) {
    const ZkGePoint3d counterClockwise[] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
    const ZkGePoint3d clockwise[] = {{0, 3, 0}, {4, 3, 0}, {4, 0, 0}, {0, 0, 0}};
    struct Case {
        const char* name;
        std::function<outcome(BODY*)> sweep;
        double volume;
    };
    auto revolve = [](double angle, const ZkGeVector3d& axis, double draft, double twist) {
        return [=](BODY* w) {
            sweep_options options;
            options.set_sweep_angle(angle);
            options.set_end_draft_dist(draft);
            options.set_twist_angle(twist);
            BODY* none = nullptr;
            return api_sweep_with_options(w, ZkGePoint3d(-1, 0, 0), axis, &options, none);
        };
    };
    auto alongPath = [](std::vector<ZkGePoint3d> points) {
        return [=](BODY* w) {
            BODY* path = nullptr;
            outcome made =
                api_make_wire(nullptr, static_cast<int>(points.size()), points.data(), path);
            if (!made.ok()) return made;
            BodyPtr held(path);
            BODY* none = nullptr;
            return api_sweep_with_options(w, path, nullptr, none);
        };
    };
    auto faceSweep = [](std::function<outcome(FACE*)> sweep) {
        return [=](BODY* w) {
            ENTITY_LIST faces;
            outcome covered = api_cover_wires(w, nullptr, faces);
            if (!covered.ok()) return covered;
            return sweep(static_cast<FACE*>(faces[0]));
        };
    };
    const double turn = 2 * M_PI;
    const Case cases[] = {
        {"up",
         [](BODY* w) {
             BODY* n = nullptr;
             return api_sweep_with_options(w, ZkGeVector3d(0, 0, 2), nullptr, n);
         },
         24},
        {"down and aslant",
         [](BODY* w) {
             BODY* n = nullptr;
             return api_sweep_with_options(w, ZkGeVector3d(1, 0, -2), nullptr, n);
         },
         24},
        {"face up", faceSweep([](FACE* f) {
             return api_rsw_face_vec(f, 0, {0, 0, 2}, nullptr);
         }),
         24},
        {"face down", faceSweep([](FACE* f) {
             return api_rsw_face_vec(f, 0, {0, 0, -2}, nullptr);
         }),
         24},
        {"face along its normal",
         faceSweep([](FACE* f) { return api_sw_face_norm(f, 0, 2, 0, 2); }), 24},
        {"face against its normal",
         faceSweep([](FACE* f) { return api_sw_face_norm(f, 0, -2, 0, 2); }), 24},
        {"half turn", revolve(M_PI, {0, 1, 0}, 0, 0), 36 * M_PI},
        {"half turn back", revolve(-M_PI, {0, 1, 0}, 0, 0), 36 * M_PI},
        {"half turn about the reversed axis", revolve(M_PI, {0, -1, 0}, 0, 0), 36 * M_PI},
        {"full turn back", revolve(-turn, {0, 1, 0}, 0, 0), 72 * M_PI},
        {"twisted quarter turn", revolve(M_PI / 2, {0, 1, 0}, 0, 0.5), 0},
        {"twisted full turn", revolve(turn, {0, 1, 0}, 0, 0.5), 0},
        {"twisted full turn back", revolve(-turn, {0, 1, 0}, 0, -0.5), 0},
        // The section turns at the corner; the stretches meet mitred, so the volume is the
        // area times the length of the path of the section's centre, which lies 0.5 off the
        // path: across the turn's plane going up, towards the inside of the turn going down.
        {"up a polyline", alongPath({{2, 1, 0}, {2, 1, 5}, {12, 1, 5}}), 12 * 15},
        {"down a polyline", alongPath({{2, 1, 0}, {2, 1, -5}, {2, 11, -5}}), 12 * 14},
    };
    for (const auto* profile : {counterClockwise, clockwise}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (profile == clockwise ? " clockwise" : ""));
            BODY* raw = nullptr;
            ASSERT_TRUE(api_build_wire(nullptr, true, 4, profile, raw).ok());
            BodyPtr wire(raw);
            ASSERT_TRUE(c.sweep(raw).ok());
            ASSERT_TRUE(is_solid_body(raw));
            const double volume = volumeOf(raw);
            if (c.volume > 0)
                EXPECT_NEAR(volume, c.volume, 1e-6 * c.volume);
            else
                EXPECT_GT(volume, 1.0);
        }
    }

    // Skins: open runs of sections either way up, and a closed ring of sections.
    for (bool closed : {false, true}) {
        for (bool upwards : {true, false}) {
            SCOPED_TRACE(std::string(closed ? "closed" : "open") + (upwards ? " up" : " down"));
            std::vector<BodyPtr> held;
            std::vector<BODY*> wires;
            for (int i = 0; i < 4; ++i) {
                const double angle = (upwards ? 1 : -1) * M_PI / 2 * i;
                const double c = std::cos(angle), s = std::sin(angle);
                // A square of side 1 standing at radius 2..3 from the z axis, turned about it.
                const ZkGePoint3d corners[] = {
                    {2 * c, 2 * s, 0}, {3 * c, 3 * s, 0}, {3 * c, 3 * s, 1}, {2 * c, 2 * s, 1}};
                BODY* w = nullptr;
                ASSERT_TRUE(api_build_wire(nullptr, true, 4, corners, w).ok());
                held.emplace_back(w);
                wires.push_back(w);
            }
            if (!closed) wires.pop_back();
            skin_options options;
            options.closed = closed;
            BODY* raw = nullptr;
            ASSERT_TRUE(
                api_skin_wires(static_cast<int>(wires.size()), wires.data(), raw, &options).ok());
            BodyPtr skin(raw);
            EXPECT_GT(volumeOf(raw), 1.0);
        }
    }
}

TEST(SolidKernelSkins, SkinBetweenTwoCirclesIsAFrustum) {
    BodyPtr lower = circleWire({0, 0, 0}, 1);
    BodyPtr upper = circleWire({0, 0, 3}, 2);
    BODY* const wires[] = {lower.get(), upper.get()};
    BODY* raw = nullptr;
    ASSERT_TRUE(api_skin_wires(2, wires, raw, false, false, true, true, false, false).ok());
    BodyPtr skin(raw);
    EXPECT_TRUE(is_solid_body(raw));
    EXPECT_NEAR(volumeOf(raw), 7 * M_PI, 1e-3);
}

TEST(SolidKernelSkins, SkinThroughRectanglesOfChangingSize) {
    BodyPtr a = rectangleWire(-1, -1, 1, 1, 0);
    BodyPtr b = rectangleWire(-1, -1, 1, 1, 2);
    skin_options options;
    BODY* const wires[] = {a.get(), b.get()};
    BODY* raw = nullptr;
    ASSERT_TRUE(api_skin_wires(2, wires, raw, &options).ok());
    BodyPtr skin(raw);
    EXPECT_NEAR(volumeOf(raw), 8, 1e-6);
}

TEST(SolidKernelSkins, TooFewOrOpenWiresAreRefused) {
    BodyPtr a = circleWire({0, 0, 0}, 1);
    BODY* const one[] = {a.get()};
    BODY* raw = nullptr;
    EXPECT_FALSE(api_skin_wires(1, one, raw, nullptr).ok());
    EXPECT_EQ(raw, nullptr);
}

// Two sections of a rectangle tapering in one direction only (20 x 10 to 12 x 10) at the ends of
// a quarter arc of radius 40: the skin along the arc is one solid whose slices keep their
// centroids on the arc, so its volume is the radius times the integral of the section's area
// over the turn; the right way out whichever way the sections run. A path with corners, fewer
// than two sections and a missing section are refused.
TEST(SolidKernelSkins, SkinAlongAnArcThroughTwoTaperingSections) {
    // From the origin (along +z) to (40, 0, 40).
    const BodyPtr path = quarterArcPath(40);
    ASSERT_TRUE(path);
    auto section = [](std::vector<ZkGePoint3d> corners, bool reversed) {
        if (reversed) std::reverse(corners.begin(), corners.end());
        BODY* wire = nullptr;
        EXPECT_TRUE(api_build_wire(nullptr, true, 4, corners.data(), wire).ok());
        return BodyPtr(wire);
    };
    const std::vector<ZkGePoint3d> start = {{-10, -5, 0}, {10, -5, 0}, {10, 5, 0}, {-10, 5, 0}};
    const std::vector<ZkGePoint3d> end = {{40, -5, 46}, {40, -5, 34}, {40, 5, 34}, {40, 5, 46}};
    const double expected = 40 * (M_PI / 2) * (200 + 120) / 2;
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        BodyPtr a = section(start, reversed), b = section(end, reversed);
        BODY* const wires[] = {a.get(), b.get()};
        BODY* raw = nullptr;
        ASSERT_TRUE(api_skin_wires(2, wires, path.get(), raw, nullptr).ok());
        BodyPtr skin(raw);
        EXPECT_TRUE(is_solid_body(raw));
        EXPECT_NEAR(volumeOf(raw), expected, expected * 1e-6);
    }

    BodyPtr a = section(start, false), b = section(end, false);
    BODY* const wires[] = {a.get(), b.get()};
    BODY* const missing[] = {a.get(), nullptr};
    const ZkGePoint3d corner[] = {{0, 0, 0}, {0, 0, 40}, {40, 0, 40}};
    BODY* rawCorner = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, corner, rawCorner).ok());
    BodyPtr cornered(rawCorner);
    BODY* raw = nullptr;
    EXPECT_FALSE(api_skin_wires(2, wires, cornered.get(), raw, nullptr).ok());
    EXPECT_FALSE(api_skin_wires(1, wires, path.get(), raw, nullptr).ok());
    EXPECT_FALSE(api_skin_wires(2, missing, path.get(), raw, nullptr).ok());
    EXPECT_FALSE(api_skin_wires(2, wires, nullptr, raw, nullptr).ok());
    EXPECT_EQ(raw, nullptr);
}

TEST(SolidKernelEdges, EllipseArcRunsFromStartToEndAngle) {
    EDGE* raw = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse({1, 1, 0}, {0, 0, 1}, {2, 0, 0}, 0.5, 0, M_PI / 2, raw).ok());
    expectPoint(raw->start_pos(), {3, 1, 0}, 1e-12);
    expectPoint(raw->end_pos(), {1, 2, 0}, 1e-12);
    EXPECT_EQ(raw->geometry()->type(), ellipse_type);
    EXPECT_NEAR(raw->geometry()->radius_ratio(), 0.5, 1e-12);
    EXPECT_TRUE(api_del_entity(raw).ok());

    struct Case {
        const char* name;
        ZkGeVector3d normal, major;
        double ratio, start, end;
    };
    const Case refused[] = {
        {"zero normal", {0, 0, 0}, {1, 0, 0}, 1, 0, 1},
        {"zero axis", {0, 0, 1}, {0, 0, 0}, 1, 0, 1},
        {"axis along the normal", {0, 0, 1}, {0, 0, 1}, 1, 0, 1},
        {"no span", {0, 0, 1}, {1, 0, 0}, 1, 1, 1},
        {"no minor radius", {0, 0, 1}, {1, 0, 0}, 0, 0, 1},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EDGE* edge = nullptr;
        EXPECT_FALSE(
            api_mk_ed_ellipse({0, 0, 0}, c.normal, c.major, c.ratio, c.start, c.end, edge).ok());
        EXPECT_EQ(edge, nullptr);
    }
}

TEST(SolidKernelEdges, LineEdgesJoinIntoAWireThatOwnsThem) {
    EDGE* edges[3] = {};
    ASSERT_TRUE(api_mk_ed_line({0, 0, 0}, {1, 0, 0}, edges[0]).ok());
    ASSERT_TRUE(api_mk_ed_line({1, 0, 0}, {1, 1, 0}, edges[1]).ok());
    ASSERT_TRUE(api_mk_ed_line({1, 1, 0}, {0, 0, 0}, edges[2]).ok());
    BODY* raw = nullptr;
    ASSERT_TRUE(api_make_ewire(3, edges, raw).ok());
    BodyPtr wire(raw);
    ASSERT_NE(wire->wire(), nullptr);
    ENTITY_LIST list;
    ASSERT_TRUE(api_get_edges(wire->wire(), list).ok());
    EXPECT_EQ(list.count(), 3);
    // A part of a body cannot be deleted on its own.
    EXPECT_FALSE(api_del_entity(list[0]).ok());

    EDGE* apart[2] = {};
    ASSERT_TRUE(api_mk_ed_line({0, 0, 0}, {1, 0, 0}, apart[0]).ok());
    ASSERT_TRUE(api_mk_ed_line({5, 0, 0}, {6, 0, 0}, apart[1]).ok());
    BODY* none = nullptr;
    EXPECT_FALSE(api_make_ewire(2, apart, none).ok()); // the edges are freed all the same
    EXPECT_EQ(none, nullptr);
}

TEST(SolidKernelFaceLists, FacesOfACubeCloseIntoASolid) {
    const ZkGePoint3d v[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    BODY* raw = nullptr;
    ASSERT_TRUE(api_body(raw).ok());
    BodyPtr body(raw);
    for (const auto& q : quads) {
        const ZkGePoint3d corners[4] = {v[q[0]], v[q[1]], v[q[2]], v[q[3]]};
        BODY* face = nullptr;
        ASSERT_TRUE(api_build_wire(nullptr, true, 4, corners, face).ok());
        ENTITY_LIST faces;
        ASSERT_TRUE(api_cover_wires(face, nullptr, faces).ok());
        ASSERT_TRUE(api_unite(face, raw).ok());
    }
    ASSERT_TRUE(api_manifold_class(raw).ok());
    EXPECT_TRUE(is_solid_body(raw));
    EXPECT_NEAR(volumeOf(raw), 1, 1e-9);
}

} // namespace

namespace {

// A closed profile of radius 1 (semi-axes 1 and `ratio` for an ellipse) about (10, 0, 0) in the
// xz plane, which holds the z axis: its parameter starts along `start` (in that plane) and runs
// about `normal` (±y). Made of one edge, or of four arcs that each start where the last ends.
BodyPtr ductProfile(const ZkGeVector3d& start, const ZkGeVector3d& normal, int pieces,
                    double ratio = 1.0) {
    std::vector<EDGE*> edges;
    ZkGeVector3d major = start.normal();
    for (int i = 0; i < pieces; ++i) {
        EDGE* edge = nullptr;
        EXPECT_TRUE(
            api_mk_ed_ellipse({10, 0, 0}, normal, major, ratio, 0.0, 2 * M_PI / pieces, edge).ok());
        edges.push_back(edge);
        major.rotateBy(2 * M_PI / pieces, normal);
    }
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(pieces, edges.data(), wire).ok());
    return BodyPtr(wire);
}

BodyPtr revolved(BodyPtr profile, const ZkGeVector3d& axis, double angle) {
    EXPECT_TRUE(api_sw_wire_axis_sol(profile.get(), {0, 0, 0}, axis, angle, 0, 0.0, 2).ok());
    EXPECT_TRUE(api_clean_body(profile.get()).ok());
    return profile;
}

BodyPtr copyOf(const BODY* body) {
    BODY* copy = nullptr;
    EXPECT_TRUE(api_copy_body(body, copy).ok());
    return BodyPtr(copy);
}

} // namespace

// A duct bent about the z axis, cut by the first half of itself: the two bodies lie on each
// other along the whole stretch, whichever way the duct turns and wherever its profile's
// parameter starts.
TEST(SolidKernelSweeps, ARevolvedDuctLessAStretchOfItselfKeepsTheRest) {
    const double quarter = M_PI * M_PI * 10 / 2; // section π times the centre's path 10 · π/2
    const ZkGeVector3d outward(1, 0, 0), inward(-1, 0, 0), slanted(0.6, 0, 0.8);
    struct Case {
        const char* name;
        ZkGeVector3d start, normal;
        int pieces;
    } cases[] = {
        {"starting outward", outward, {0, 1, 0}, 1},
        {"starting outward, turned the other way", outward, {0, -1, 0}, 1},
        {"starting inward", inward, {0, 1, 0}, 1},
        {"starting inward, turned the other way", inward, {0, -1, 0}, 1},
        {"starting slanted", slanted, {0, 1, 0}, 1},
        {"four arcs starting slanted", slanted, {0, -1, 0}, 4},
        {"four arcs starting inward", inward, {0, 1, 0}, 4},
    };
    for (const Case& c : cases) {
        for (double z : {1.0, -1.0}) {
            for (double sense : {1.0, -1.0}) {
                SCOPED_TRACE(std::string(c.name) + (z > 0 ? ", about +z" : ", about -z") +
                             (sense > 0 ? ", positive angle" : ", negative angle"));
                const ZkGeVector3d axis(0, 0, z);
                auto make = [&](double angle) {
                    return revolved(ductProfile(c.start, c.normal, c.pieces), axis, sense * angle);
                };
                BodyPtr duct = make(M_PI / 2);
                ASSERT_TRUE(is_solid_body(duct.get()));
                ASSERT_NEAR(volumeOf(duct.get()), quarter, quarter * 1e-6);

                BodyPtr common = copyOf(duct.get());
                ASSERT_TRUE(api_intersect(make(M_PI / 4).release(), common.get()).ok());
                EXPECT_NEAR(volumeOf(common.get()), quarter / 2, quarter * 1e-6);

                // Cutting again by the same stretch takes nothing more.
                for (int cut = 1; cut <= 3; ++cut) {
                    SCOPED_TRACE(cut);
                    ASSERT_TRUE(api_subtract(make(M_PI / 4).release(), duct.get()).ok());
                    EXPECT_TRUE(is_solid_body(duct.get()));
                    EXPECT_NEAR(volumeOf(duct.get()), quarter / 2, quarter * 1e-6);
                }
            }
        }
    }
}

// An elliptic duct's surface is no torus, and the kernel may fail to cut it by a stretch of
// itself; the subtraction then fails and leaves the duct whole, never a wrong body.
TEST(SolidKernelSweeps, ARevolvedEllipticDuctLessAStretchOfItselfIsRightOrRefused) {
    const double quarter = M_PI * 0.5 * M_PI * 10 / 2;
    for (const ZkGeVector3d& start : {ZkGeVector3d(1, 0, 0), ZkGeVector3d(-1, 0, 0)}) {
        for (double z : {1.0, -1.0}) {
            SCOPED_TRACE(std::to_string(start.x) + (z > 0 ? ", about +z" : ", about -z"));
            auto make = [&](double angle) {
                return revolved(ductProfile(start, {0, 1, 0}, 1, 0.5), {0, 0, z}, angle);
            };
            BodyPtr duct = make(M_PI / 2);
            ASSERT_NEAR(volumeOf(duct.get()), quarter, quarter * 1e-6);
            BodyPtr stretch = make(M_PI / 4);
            if (api_subtract(stretch.get(), duct.get()).ok()) {
                stretch.release();
                EXPECT_TRUE(is_solid_body(duct.get()));
                EXPECT_NEAR(volumeOf(duct.get()), quarter / 2, quarter * 1e-6);
            } else {
                EXPECT_NEAR(volumeOf(duct.get()), quarter, quarter * 1e-6);
            }
        }
    }
}

} // namespace sweeps_test

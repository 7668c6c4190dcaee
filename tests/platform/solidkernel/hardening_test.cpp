/*
 * Gives the kernel's entries extreme or awkward input and checks that they refuse it, or answer
 * correctly, within a bounded time. The larger tests keep a table of callables with the answer
 * expected of each and run it in one loop, where shared outputs that stay empty show that nothing
 * was built. The clocks are read only after a call returns, so a slow call fails its test but an
 * endless one hangs the run. Raw results of successful calls are given an owner or handed on to a
 * call that takes them over.
 */
#include "support.h"

#include <chrono>
#include <limits>
#include <string>
#include <vector>

namespace hardening_test {

namespace {

// NaN compares false with every number, so a test such as x <= 0 does not stop it, while infinity
// passes x > 0. Both kinds therefore have to be tried.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Walks from the body's first lump to that lump's first shell and returns the shell's first face,
// or null when there is no lump or shell, as with a wire that is not covered. The face still
// belongs to the body.
FACE* firstFace(const BODY* body) {
    LUMP* lump = body->lump();
    if (!lump || !lump->shell()) return nullptr;
    return lump->shell()->face();
}

// Every entry refuses a NaN or infinite number with the status it gives any refused input,
// builds nothing and leaves its inputs alone. Several of these inputs used to spin inside the
// kernel (a NaN rotation or scale, a NaN cover plane, an infinite draft); most of the others
// used to answer success with a body of NaN coordinates.
TEST(SolidKernelHardening, NonFiniteNumbersAreRefusedAtEveryEntry) {
    // The inputs are built anew for each bad value, so damage done in the NaN round cannot disturb
    // the rounds with infinities.
    for (double bad : {kNaN, kInf, -kInf}) {
        SCOPED_TRACE(bad);
        BodyPtr block = makeBlock({0, 0, 0}, {1, 1, 1});
        BodyPtr wire = rectangleWire(0, 0, 4, 3);
        // The sheet starts as the same rectangle as the wire but is covered below to supply a
        // face. The wire stays uncovered, so the end of the round can check that no case covered
        // it.
        BodyPtr sheet = rectangleWire(0, 0, 4, 3);
        BodyPtr path = rectangleWire(0, 0, 1, 1);
        ENTITY_LIST covered;
        ASSERT_TRUE(api_cover_wires(sheet.get(), nullptr, covered).ok());
        FACE* face = firstFace(sheet.get());
        ASSERT_NE(face, nullptr);
        BODY* cylinderRaw = nullptr;
        ASSERT_TRUE(
            api_solid_cylinder_cone({0, 0, 0}, {0, 0, 1}, 1, 1, 1, nullptr, cylinderRaw).ok());
        // From here the BodyPtr owns the cylinder, and the face taken from it below stays valid
        // only as long as the BodyPtr holds it.
        BodyPtr cylinder(cylinderRaw);
        ENTITY_LIST cylinderFaces;
        ASSERT_TRUE(api_get_faces(cylinderRaw, cylinderFaces).ok());
        FACE* curved = static_cast<FACE*>(cylinderFaces[0]);
        EDGE* circle = nullptr;
        // The arc runs from 0 to 6 radians, a little short of the full turn of about 6.283, so the
        // edge has two separate ends.
        ASSERT_TRUE(api_mk_ed_ellipse({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1, 0, 6, circle).ok());
        // BodyPtr holds bodies, so this edge gets its own deleter, which frees it through the
        // kernel at the end of each round.
        std::unique_ptr<EDGE, void (*)(EDGE*)> circleHeld(circle,
                                                          [](EDGE* e) { api_del_entity(e); });

        double badMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        // Entry 5 is the second one on the diagonal of the 4 by 4 identity (1 * 4 + 1), so the
        // matrix is bad in a single place whether it is read by rows or by columns.
        badMatrix[5] = bad;
        const transf badTransf(badMatrix);
        // Each options object has one bad field, so a refusal can be traced to that field.
        sweep_options badAngle, badDraft, badTwist;
        badAngle.set_sweep_angle(bad);
        badDraft.set_end_draft_dist(bad);
        badTwist.set_twist_angle(bad);
        const plane badNormal{{0, 0, 0}, {0, 0, bad}}, badRoot{{bad, 0, 0}, {0, 0, 1}};
        // Only one coordinate is bad in the point and in the vector, and not the same one, so a
        // check that looks at the first coordinate alone would miss the point.
        const ZkGePoint3d badPoint(0, bad, 0);
        const ZkGeVector3d badVector(bad, 0, 1);
        const ZkGePoint3d origin;
        const ZkGeVector3d up(0, 0, 1), yAxis(0, 1, 0);

        BODY* made = nullptr;
        EDGE* edge = nullptr;
        ENTITY_LIST list;
        double volume = 0, accuracy = 0;
        ZkGePoint3d centroid;
        int count = 0;
        // The arrays have 64 places, matching the 64 passed to the facet calls below.
        ZkGePoint3d positions[64];
        double params[64];
        struct Case {
            const char* name;
            std::function<outcome()> call;
            // The status depends on the kind of entry: the calls that transform an entity answer
            // SK_TRANSFORM_REFUSED, the covers SK_COVER_FAILED and the others SK_KERNEL_FAILURE.
            int status;
        };
        const Case cases[] = {
            {"block corner", [&] { return api_solid_block(origin, badPoint, made); },
             SK_KERNEL_FAILURE},
            {"cylinder end",
             [&] { return api_solid_cylinder_cone(origin, badPoint, 1, 1, 1, nullptr, made); },
             SK_KERNEL_FAILURE},
            {"cylinder radius",
             [&] {
                 return api_solid_cylinder_cone(origin, {0, 0, 1}, bad, bad, bad, nullptr, made);
             },
             SK_KERNEL_FAILURE},
            {"cone top radius",
             [&] {
                 // The other radii are good here, so the top radius has to be checked by itself.
                 return api_solid_cylinder_cone(origin, {0, 0, 1}, 1, 1, bad, nullptr, made);
             },
             SK_KERNEL_FAILURE},
            {"cylinder x point",
             [&] {
                 // The x point is optional and passed by address, with null in the other cylinder
                 // cases, so it needs its own check when it is given.
                 return api_solid_cylinder_cone(origin, {0, 0, 1}, 1, 1, 1, &badPoint, made);
             },
             SK_KERNEL_FAILURE},
            {"sphere centre", [&] { return api_solid_sphere(badPoint, 1, made); },
             SK_KERNEL_FAILURE},
            {"sphere radius", [&] { return api_solid_sphere(origin, bad, made); },
             SK_KERNEL_FAILURE},
            {"torus major radius", [&] { return api_solid_torus(origin, bad, 1, made); },
             SK_KERNEL_FAILURE},
            {"torus minor radius", [&] { return api_solid_torus(origin, 3, bad, made); },
             SK_KERNEL_FAILURE},
            {"pyramid height", [&] { return api_make_pyramid(bad, 1, 1, 0, 4, made); },
             SK_KERNEL_FAILURE},
            {"prism radius", [&] { return api_make_prism(1, 1, bad, 4, made); }, SK_KERNEL_FAILURE},
            {"apply transform", [&] { return api_apply_transf(block.get(), badTransf); },
             SK_TRANSFORM_REFUSED},
            {"rotation", [&] { return api_apply_transf(block.get(), rotate_transf(bad, up)); },
             SK_TRANSFORM_REFUSED},
            {"scale", [&] { return api_apply_transf(block.get(), scale_transf(bad)); },
             SK_TRANSFORM_REFUSED},
            {"translation",
             [&] { return api_transform_entity(block.get(), translate_transf(badVector)); },
             SK_TRANSFORM_REFUSED},
            {"edge transform", [&] { return api_transform_entity(circle, scale_transf(bad)); },
             SK_TRANSFORM_REFUSED},
            {"body transform", [&] { return api_change_body_trans(block.get(), &badTransf); },
             SK_TRANSFORM_REFUSED},
            {"mass properties",
             [&] {
                 return api_body_mass_pr(block.get(), origin, badVector, 0, 0.1, volume, centroid,
                                         accuracy);
             },
             SK_KERNEL_FAILURE},
            {"slice normal", [&] { return api_planar_slice(block.get(), origin, badVector, made); },
             SK_KERNEL_FAILURE},
            {"slice root", [&] { return api_planar_slice(block.get(), badPoint, up, made); },
             SK_KERNEL_FAILURE},
            {"line end", [&] { return api_mk_ed_line(origin, badPoint, edge); }, SK_KERNEL_FAILURE},
            {"ellipse centre",
             [&] {
                 return api_mk_ed_ellipse(badPoint, up, {1, 0, 0}, 1, 0, 1, edge);
             },
             SK_KERNEL_FAILURE},
            {"ellipse ratio",
             [&] {
                 return api_mk_ed_ellipse(origin, up, {1, 0, 0}, bad, 0, 1, edge);
             },
             SK_KERNEL_FAILURE},
            {"ellipse end angle",
             [&] {
                 return api_mk_ed_ellipse(origin, up, {1, 0, 0}, 1, 0, bad, edge);
             },
             SK_KERNEL_FAILURE},
            {"ellipse start angle",
             [&] {
                 // The sign is turned so that positive infinity gives a start of minus infinity.
                 // That start lies below the end angle of 1, so a check of their order alone would
                 // let it through. NaN stays NaN.
                 return api_mk_ed_ellipse(origin, up, {1, 0, 0}, 1, -bad, 1, edge);
             },
             SK_KERNEL_FAILURE},
            {"polyline point",
             [&] {
                 // The bad point is in the middle here and last in the closed polyline below, so
                 // checking the first point is not enough.
                 const ZkGePoint3d points[] = {{0, 0, 0}, badPoint, {4, 3, 0}};
                 return api_make_wire(nullptr, 3, points, made);
             },
             SK_KERNEL_FAILURE},
            {"closed polyline point",
             [&] {
                 const ZkGePoint3d points[] = {{0, 0, 0}, {1, 0, 0}, badPoint};
                 return api_build_wire(nullptr, true, 3, points, made);
             },
             SK_KERNEL_FAILURE},
            {"cover plane normal", [&] { return api_cover_wires(wire.get(), &badNormal, list); },
             SK_COVER_FAILED},
            {"cover plane root", [&] { return api_cover_wires(wire.get(), &badRoot, list); },
             SK_COVER_FAILED},
            {"cover sheet plane",
             [&] { return api_cover_sheet(wire.get(), &badNormal, list, false); }, SK_COVER_FAILED},
            {"sweep vector",
             [&] { return api_sweep_with_options(wire.get(), badVector, nullptr, made); },
             SK_KERNEL_FAILURE},
            {"sweep axis",
             [&] {
                 // An infinite axis has no usable direction: dividing (0, inf, 0) by its length
                 // gives NaN in the middle.
                 return api_sweep_with_options(wire.get(), origin, ZkGeVector3d(0, bad, 0), nullptr,
                                               made);
             },
             SK_KERNEL_FAILURE},
            {"sweep root",
             [&] { return api_sweep_with_options(wire.get(), badPoint, yAxis, nullptr, made); },
             SK_KERNEL_FAILURE},
            {"sweep angle",
             [&] {
                 // The axis at x = -1 lies clear of the wire, which starts at x = 0, so the bad
                 // option is the only thing wrong with this sweep and the two after it.
                 return api_sweep_with_options(wire.get(), ZkGePoint3d(-1, 0, 0), yAxis, &badAngle,
                                               made);
             },
             SK_KERNEL_FAILURE},
            {"sweep draft",
             [&] {
                 return api_sweep_with_options(wire.get(), ZkGePoint3d(-1, 0, 0), yAxis, &badDraft,
                                               made);
             },
             SK_KERNEL_FAILURE},
            {"sweep twist",
             [&] {
                 return api_sweep_with_options(wire.get(), ZkGePoint3d(-1, 0, 0), yAxis, &badTwist,
                                               made);
             },
             SK_KERNEL_FAILURE},
            {"sweep vector options",
             [&] { return api_sweep_with_options(wire.get(), up, &badDraft, made); },
             SK_KERNEL_FAILURE},
            {"sweep path options",
             [&] { return api_sweep_with_options(wire.get(), path.get(), &badAngle, made); },
             SK_KERNEL_FAILURE},
            {"wire about axis angle",
             [&] {
                 return api_sw_wire_axis_sol(wire.get(), ZkGePoint3d(-1, 0, 0), yAxis, bad, 0, 0,
                                             2);
             },
             SK_KERNEL_FAILURE},
            {"wire about axis draft",
             [&] {
                 // The angle is a good 1 here, which leaves the draft as the only reason to
                 // refuse.
                 return api_sw_wire_axis_sol(wire.get(), ZkGePoint3d(-1, 0, 0), yAxis, 1, 0, bad,
                                             2);
             },
             SK_KERNEL_FAILURE},
            {"face along vector", [&] { return api_rsw_face_vec(face, 0, badVector, nullptr); },
             SK_KERNEL_FAILURE},
            {"face along normal distance", [&] { return api_sw_face_norm(face, 0, bad, 0, 2); },
             SK_KERNEL_FAILURE},
            {"face along normal draft", [&] { return api_sw_face_norm(face, 0, 1, bad, 2); },
             SK_KERNEL_FAILURE},
            {"face along path draft", [&] { return api_sw_face_wire(face, 0, path.get(), bad, 2); },
             SK_KERNEL_FAILURE},
            {"silhouette eye",
             [&] { return api_silhouette_edges(curved, nullptr, badPoint, origin, 0, list); },
             SK_KERNEL_FAILURE},
            {"silhouette transform",
             [&] {
                 // A bad transform that is only an argument of the silhouette gives
                 // SK_KERNEL_FAILURE, not the status of the calls that transform an entity.
                 return api_silhouette_edges(curved, &badTransf, {10, 0, 0}, origin, 0, list);
             },
             SK_KERNEL_FAILURE},
            {"facet end",
             [&] {
                 // This reads the curve of the edge that an earlier case tried to scale by the bad
                 // value, so that refusal must have left its geometry in place.
                 return api_facet_curve(*circle->geometry(), 0, bad, 0.01, 64, count, positions,
                                        params);
             },
             SK_KERNEL_FAILURE},
            {"facet tolerance",
             [&] {
                 return api_facet_curve(*circle->geometry(), 0, 1, bad, 64, count, positions,
                                        params);
             },
             SK_KERNEL_FAILURE},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            // The clock starts anew for each case, so the trace names the slow entry.
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(c.call().error_number(), c.status);
            EXPECT_LT(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                5.0);
            // The outputs are not reset between cases, so one that gets filled also fails the
            // cases after it.
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(edge, nullptr);
            EXPECT_EQ(list.count(), 0);
            EXPECT_EQ(count, 0);
        }
        // Nothing changed: the block, the wire and the sheet are as they were.
        EXPECT_NEAR(volumeOf(block.get()), 1, 1e-9);
        // The box is checked as well as the volume because a block that was only moved or turned
        // would still have a volume of 1.
        expectPoint(get_body_box(block.get()).high(), {1, 1, 1}, 1e-9);
        // A wire that had been covered or swept in place would now have a lump.
        EXPECT_NE(wire->wire(), nullptr);
        EXPECT_EQ(wire->lump(), nullptr);
        // The same face pointer shows that the refused face sweeps did not replace the sheet's
        // first face.
        EXPECT_EQ(firstFace(sheet.get()), face);
    }
}

// Sums whose parts are finite can overflow: a block or an edge whose length comes out infinite
// is refused too.
TEST(SolidKernelHardening, SizesThatOverflowAreRefused) {
    BODY* made = nullptr;
    // Each corner is finite, but 1e308 - (-1e308) is 2e308, above the largest double of about
    // 1.8e308, so the length becomes infinite. Checking the coordinates one by one would not catch
    // it.
    EXPECT_FALSE(api_solid_block({-1e308, 0, 0}, {1e308, 1, 1}, made).ok());
    EXPECT_EQ(made, nullptr);
    EDGE* edge = nullptr;
    EXPECT_FALSE(api_mk_ed_line({-1e308, 0, 0}, {1e308, 0, 0}, edge).ok());
    EXPECT_EQ(edge, nullptr);
}

// Counts above the documented limits are refused before the kernel starts; a pyramid of a
// million sides used to run for hours.
TEST(SolidKernelHardening, CountsAboveTheLimitsAreRefused) {
    BODY* made = nullptr;
    // One side above the limit catches a check that is off by one, and a million sides shows that
    // the refusal comes before any work that grows with the count.
    for (int sides : {max_polygon_sides + 1, 1000000}) {
        SCOPED_TRACE(sides);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(api_make_pyramid(2, 1, 1, 0, sides, made).error_number(), SK_KERNEL_FAILURE);
        EXPECT_EQ(api_make_prism(2, 1, 1, sides, made).error_number(), SK_KERNEL_FAILURE);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  1.0);
        EXPECT_EQ(made, nullptr);
    }

    // As an open wire these points make exactly max_wire_edges edges, and closed they make one
    // more. Both are refused, so for the open wire the limit applies to the number of points.
    std::vector<ZkGePoint3d> points(max_wire_edges + 1);
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = ZkGePoint3d(static_cast<double>(i), 0, 0);
    const int tooMany = static_cast<int>(points.size());
    EXPECT_FALSE(api_make_wire(nullptr, tooMany, points.data(), made).ok());
    EXPECT_FALSE(api_build_wire(nullptr, true, tooMany, points.data(), made).ok());
    EXPECT_EQ(made, nullptr);

    BodyPtr wire = rectangleWire(0, 0, 1, 1);
    // The list repeats one wire because only its length matters here. The wire keeps its single
    // owner, so the refused call must not free it.
    std::vector<BODY*> wires(max_skin_wires + 1, wire.get());
    EXPECT_FALSE(api_skin_wires(static_cast<int>(wires.size()), wires.data(), made, nullptr).ok());
    EXPECT_EQ(made, nullptr);
}

// An edge listed twice used to be freed twice. It is refused, and every listed edge is freed
// once (the sanitizer sees any second free or leak).
TEST(SolidKernelHardening, EdgeListedTwiceIsRefusedAndFreedOnce) {
    EDGE* a = nullptr;
    EDGE* b = nullptr;
    ASSERT_TRUE(api_mk_ed_line({0, 0, 0}, {1, 0, 0}, a).ok());
    ASSERT_TRUE(api_mk_ed_line({1, 0, 0}, {1, 1, 0}, b).ok());
    // The repeat is not next to its first use, so comparing neighbours would miss it. The second
    // list below has the two side by side.
    EDGE* const twice[] = {a, b, a};
    BODY* wire = nullptr;
    // The call takes over the listed edges even when it refuses them, so a and b must not be used
    // or freed after this line.
    EXPECT_EQ(api_make_ewire(3, twice, wire).error_number(), SK_KERNEL_FAILURE);
    EXPECT_EQ(wire, nullptr);

    // A new edge is needed because the refused call above has already freed a and b.
    EDGE* c = nullptr;
    ASSERT_TRUE(api_mk_ed_line({0, 0, 0}, {1, 0, 0}, c).ok());
    EDGE* const same[] = {c, c};
    EXPECT_FALSE(api_make_ewire(2, same, wire).ok());
    EXPECT_EQ(wire, nullptr);
}

// A wire's self-intersection check compares only edges whose boxes overlap: a wire of 100,000
// points answers in moments (it used to compare every pair of edges, for hours).
TEST(SolidKernelHardening, SelfIntersectionOfALongWireAnswersQuickly) {
    // A zigzag along x: no two edges but neighbours meet.
    const int n = 100000;
    std::vector<ZkGePoint3d> points;
    // One place more than n leaves room for the point that the crossing run adds.
    points.reserve(n + 1);
    for (int i = 0; i < n; ++i)
        points.emplace_back(i * 0.01, i % 2, 0);
    for (bool crossing : {false, true}) {
        SCOPED_TRACE(crossing);
        // With the crossing, the last edge runs back across every zigzag.
        std::vector<ZkGePoint3d> run = points;
        // This edge runs from (999.99, 1) to (-1, 0.5), so it stays between y = 0.5 and 1 and cuts
        // the zigzag's edges, which span y = 0 to 1. Its box overlaps nearly all the others, so
        // boxes rule out little for this one edge, yet that is about 100,000 comparisons against
        // some 5e9 for all pairs.
        if (crossing) run.emplace_back(-1, 0.5, 0);
        BODY* raw = nullptr;
        ASSERT_TRUE(api_make_wire(nullptr, static_cast<int>(run.size()), run.data(), raw).ok());
        BodyPtr wire(raw);
        // The clock starts after the wire is built, so only the check is timed.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(api_check_wire_self_inters(raw).ok(), !crossing);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  60.0);
    }
}

// The check finds what the pairwise one found: touching, crossing and overlapping edges,
// straight or curved, in a plane or skew in space; and near misses pass.
TEST(SolidKernelHardening, SelfIntersectionCases) {
    struct Case {
        const char* name;
        std::vector<ZkGePoint3d> points;
        // When closed is set, a further edge joins the last point to the first. The clean flag is
        // the expected answer: true means the check succeeds.
        bool closed;
        bool clean;
    };
    // In the bow tie the diagonals cross at (0.5, 0.5). In the folding case the edge from x = 2 to
    // 1 lies on the first edge. The near miss stops 0.001 above the first edge. The skew pair
    // differ only in the last z: five sixths of the way along the last edge y is 0, where z is 1 -
    // 1.2 * 5/6 = 0, on the first edge, or 1 - 1.19 * 5/6 = 0.0083, just above it. Edges that only
    // share a corner do not count as meeting.
    const Case cases[] = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, true, true},
        {"bow tie", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}, true, false},
        {"corner touching an edge",
         {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0, 0}, {1, -1, 0}},
         false,
         false},
        {"folding back along itself",
         {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 0, 0}, {1, 0, 0}},
         false,
         false},
        {"near miss", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 0.001, 0}, {0, 1, 0}}, false, true},
        {"skew edges crossing",
         {{0, 0, 0}, {2, 0, 0}, {2, 5, 0}, {1, 5, 1}, {1, -1, -0.2}},
         false,
         false},
        {"skew edges passing over",
         {{0, 0, 0}, {2, 0, 0}, {2, 5, 0}, {1, 5, 1}, {1, -1, -0.19}},
         false,
         true},
        {"spiral",
         {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {1, 4, 0}, {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {2, 3, 0}},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* raw = nullptr;
        ASSERT_TRUE(api_build_wire(nullptr, c.closed, static_cast<int>(c.points.size()),
                                   c.points.data(), raw)
                        .ok());
        BodyPtr wire(raw);
        EXPECT_EQ(api_check_wire_self_inters(raw).ok(), c.clean);
    }

    // Curved edges: a half circle from (1, 0) over (0, 1) to (-1, 0), on to (-1, -1), then a
    // line that runs below the arc or back up through it.
    for (bool crossing : {false, true}) {
        SCOPED_TRACE(crossing);
        EDGE* edges[3] = {};
        ASSERT_TRUE(api_mk_ed_ellipse({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, 1, 0, M_PI, edges[0]).ok());
        ASSERT_TRUE(api_mk_ed_line({-1, 0, 0}, {-1, -1, 0}, edges[1]).ok());
        // The line from (-1, -1) to (0, 2) follows y = 3x + 2 and cuts the upper half circle once,
        // near (-0.355, 0.935). The line to (2, -1) stays at y = -1, below the arc, whose lowest
        // points are at y = 0.
        const ZkGePoint3d last = crossing ? ZkGePoint3d(0, 2, 0) : ZkGePoint3d(2, -1, 0);
        ASSERT_TRUE(api_mk_ed_line({-1, -1, 0}, last, edges[2]).ok());
        BODY* raw = nullptr;
        // The wire takes over the three edges, so from here only the body has to be freed.
        ASSERT_TRUE(api_make_ewire(3, edges, raw).ok());
        BodyPtr wire(raw);
        EXPECT_EQ(api_check_wire_self_inters(raw).ok(), !crossing);
    }
}

} // namespace

} // namespace hardening_test

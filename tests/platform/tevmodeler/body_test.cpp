/*
 * Checks Body against results that can be worked out by hand, for boxes, copies, booleans,
 * transforms, plane cuts, sweeps and hidden lines. Volumes are often compared twice, once from
 * volume() and once from meshVolume, which sums the triangles itself and so can expose a gap or an
 * inward facet that volume() alone would not. The profile helpers build outlines centred on the
 * origin, and polygonArea gives the exact area expected of one. Each test makes its own bodies, so
 * the tests can run in any order.
 */
#include "tevmodeler/body.h"

#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace body_test {

using Facetmodeler::Body;

namespace {

// The volume the facets enclose: the sum over the triangles of the signed tetrahedra they make
// with the origin. It equals the body's volume only for a closed mesh turned outward.
double meshVolume(const Body& body) {
    const auto& v = body.vertices();
    const auto& t = body.triangles();
    double sum = 0.0;
    // The triangles are a flat list of vertex indices, three to a triangle. Testing i + 2 rather
    // than size() - 2 keeps the unsigned arithmetic from wrapping on an empty list.
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const ZkGeVector3d a = v[t[i]].asVector(), b = v[t[i + 1]].asVector(),
                           c = v[t[i + 2]].asVector();
        // Facets turned away from the origin add and those turned towards it subtract, so the body
        // need not contain the origin. For the box from (1, 2, 3) to (3, 5, 7), the two x faces of
        // area 12 give 3 x 12 / 3 - 1 x 12 / 3 = 8; the y and z pairs give 8 each as well, 24 in
        // all.
        sum += a.dotProduct(b.crossProduct(c)) / 6.0;
    }
    return sum;
}

void expectExtents(const Body& body, const ZkGePoint3d& lo, const ZkGePoint3d& hi,
                   double tol = 1e-6) {
    ZkGePoint3d low, high;
    // A failed assertion leaves only this helper, not the calling test; it keeps unfilled points
    // from being compared.
    ASSERT_TRUE(body.extents(low, high));
    EXPECT_NEAR(low.x, lo.x, tol);
    EXPECT_NEAR(low.y, lo.y, tol);
    EXPECT_NEAR(low.z, lo.z, tol);
    EXPECT_NEAR(high.x, hi.x, tol);
    EXPECT_NEAR(high.y, hi.y, tol);
    EXPECT_NEAR(high.z, hi.z, tol);
}

// Corners run counter-clockwise from the lower left; square(2) spans -1 to 1 and has area 4.
std::vector<ZkGePoint2d> square(double side) {
    const double h = side / 2;
    return {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
}

// Counter-clockwise from the positive x axis. The first point is not repeated at the end.
std::vector<ZkGePoint2d> polygon(int sides, double radius) {
    std::vector<ZkGePoint2d> points;
    for (int i = 0; i < sides; ++i)
        points.emplace_back(radius * std::cos(2 * M_PI * i / sides),
                            radius * std::sin(2 * M_PI * i / sides));
    return points;
}

double polygonArea(int sides, double radius) {
    // The area of the inscribed polygon, not of the circle: 32 sides at radius 1 give about
    // 3.1214, where pi would be too large for the tolerance used with it.
    return 0.5 * sides * radius * radius * std::sin(2 * M_PI / sides);
}

TEST(FacetBody, ABoxHasItsVolumeExtentsAndAClosedOutwardMesh) {
    // The arguments are a corner and the sizes, so the far corner is (3, 5, 7).
    const Body box = Body::box({1, 2, 3}, {2, 3, 4});
    EXPECT_FALSE(box.isEmpty());
    EXPECT_TRUE(box.isValid());
    EXPECT_NEAR(box.volume(), 24, 1e-9);
    expectExtents(box, {1, 2, 3}, {3, 5, 7});
    EXPECT_EQ(box.triangles().size(), 36u); // six faces, two triangles each
    EXPECT_NEAR(meshVolume(box), 24, 1e-9);
    // Only the box's real edges: its 12 triangles have 18 edges between them, of which 6 are face
    // diagonals.
    EXPECT_EQ(box.edgePolylines().size(), 12u);
    // A flat box is no body.
    EXPECT_TRUE(Body::box({0, 0, 0}, {1, 1, 0}).isEmpty());
}

TEST(FacetBody, CopiesAreIndependentAndReInitEmpties) {
    Body a = Body::box({0, 0, 0}, {1, 1, 1});
    Body b = a;
    ASSERT_TRUE(b.transform(Facetmodeler::Transf3d(ZkGeMatrix3d::translation({5, 0, 0}))));
    expectExtents(a, {0, 0, 0}, {1, 1, 1});
    expectExtents(b, {5, 0, 0}, {6, 1, 1});
    Body moved = std::move(b);
    // The test asks more than C++ generally promises of a moved-from object: the source must be
    // empty, not just usable.
    EXPECT_TRUE(b.isEmpty());
    EXPECT_NEAR(moved.volume(), 1, 1e-9);
    a = moved;
    expectExtents(a, {5, 0, 0}, {6, 1, 1});
    a.init();
    EXPECT_TRUE(a.isEmpty());
    // An empty body counts as valid, so isValid alone does not show that there is a solid.
    EXPECT_TRUE(a.isValid());
    EXPECT_TRUE(a.triangles().empty());
    EXPECT_NEAR(moved.volume(), 1, 1e-9);
}

TEST(FacetBody, BooleansMatchClosedForms) {
    // Two unit-height boxes overlapping in a 1 x 1 x 1 cube.
    const Body a = Body::box({0, 0, 0}, {2, 2, 1});
    // Reaches from (1, 1, 0) to (3, 3, 1). Both volumes are 4 and the overlap is 1, hence 4 + 4 -
    // 1 = 7 for the union and 4 - 1 = 3 for the subtraction.
    const Body b = Body::box({1, 1, 0}, {2, 2, 1});
    struct Case {
        const char* name;
        bool (Body::*op)(const Body&);
        double volume;
    } cases[] = {
        {"union", &Body::unite, 7},
        {"intersection", &Body::intersect, 1},
        {"subtraction", &Body::subtract, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The operations change the body they are called on, so each case starts from a fresh copy
        // of a.
        Body blank = a;
        ASSERT_TRUE((blank.*c.op)(b));
        EXPECT_NEAR(blank.volume(), c.volume, 1e-9);
        EXPECT_NEAR(meshVolume(blank), c.volume, 1e-9);
        EXPECT_TRUE(blank.isValid());
        EXPECT_NEAR(b.volume(), 4, 1e-9); // the tool is left alone
    }
    // With an empty operand.
    Body empty;
    ASSERT_TRUE(empty.unite(a));
    EXPECT_NEAR(empty.volume(), 4, 1e-9);
    Body blank = a;
    // True here means the operation succeeded, not that anything is left.
    ASSERT_TRUE(blank.intersect(Body()));
    EXPECT_TRUE(blank.isEmpty());
}

TEST(FacetBody, TransformAndPlaneCut) {
    Body box = Body::box({0, 0, 0}, {2, 2, 2});
    ZkGeMatrix3d turn = ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kZAxis);
    ASSERT_TRUE(box.transform(Facetmodeler::Transf3d(turn)));
    // The turn takes (x, y) to (-y, x), which moves the x range from 0..2 to -2..0.
    expectExtents(box, {-2, 0, 0}, {0, 2, 2});
    // The cut removes the normal's side.
    Body cut = box;
    // What stays is the slab below z = 0.5, of volume 2 x 2 x 0.5 = 2.
    ASSERT_TRUE(cut.cut({0, 0, 0.5}, {0, 0, 1}));
    expectExtents(cut, {-2, 0, 0}, {0, 2, 0.5});
    EXPECT_NEAR(cut.volume(), 2, 1e-9);
    // A slanted plane through the centre takes half.
    Body slanted = box;
    // (-1, 1, 1) is the centre of the turned box, and any plane through the centre halves a box
    // whatever its slant.
    ASSERT_TRUE(slanted.cut({-1, 1, 1}, {1, 1, 1}));
    EXPECT_NEAR(slanted.volume(), 4, 1e-9);
    // A plane beyond the body leaves it, one before it takes it all.
    Body beyond = box;
    ASSERT_TRUE(beyond.cut({0, 0, 5}, {0, 0, 1}));
    EXPECT_NEAR(beyond.volume(), 8, 1e-9);
    Body before = box;
    // A cut that removes everything still reports success and leaves a volume of 0.
    ASSERT_TRUE(before.cut({0, 0, -5}, {0, 0, 1}));
    EXPECT_NEAR(before.volume(), 0, 1e-9);
    // A zero normal gives no side to remove: the call returns false and the box keeps its volume
    // of 8.
    EXPECT_FALSE(box.cut({0, 0, 0}, {0, 0, 0}));
    EXPECT_NEAR(box.volume(), 8, 1e-9);
}

TEST(FacetBody, SweepsMatchClosedForms) {
    // The expected volumes are 4 x 10 = 40 for the straight sweep and 4 x (10 + 10) = 80 round the
    // corner. The frustum is height / 3 times both end areas plus the root of their product, 6 / 3
    // x (4 + 16 + 8) = 56.
    struct Case {
        const char* name;
        Body body;
        double volume;
        double tolerance;
    } cases[] = {
        {"square along a line", Body::sweep(square(2), {{0, 0, 0}, {10, 0, 0}}, 0.3), 40, 1e-6},
        // A mitred corner keeps the volume of area times centre-line length.
        {"square round a corner", Body::sweep(square(2), {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0),
         80, 1e-6},
        {"square into a larger square (frustum)",
         Body::sweep(square(2), square(4), {{0, 0, 0}, {0, 0, 6}}, 0, 0), 6.0 / 3 * (4 + 16 + 8),
         1e-6},
        {"ring along straight samples",
         Body::ringSweep(polygon(32, 1), {{0, 0, 0}, {0, 0, 2}, {0, 0, 5}}, ZkGeMatrix3d(),
                         ZkGeMatrix3d()),
         polygonArea(32, 1) * 5, 1e-6},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.body.isEmpty());
        EXPECT_TRUE(c.body.isValid());
        // The tolerance is relative: for a volume of 80 it allows 8e-5 here, and the mesh
        // comparison below allows 0.08.
        EXPECT_NEAR(c.body.volume(), c.volume, c.volume * c.tolerance);
        EXPECT_NEAR(meshVolume(c.body), c.volume, c.volume * 1e-3);
    }
    // The rotation turns the profile about the path.
    const Body turned =
        Body::sweep({{0, -0.5}, {3, -0.5}, {3, 0.5}, {0, 0.5}}, {{0, 0, 0}, {0, 0, 4}}, M_PI / 2);
    ZkGePoint3d lo, hi;
    ASSERT_TRUE(turned.extents(lo, hi));
    EXPECT_NEAR(hi.z - lo.z, 4, 1e-6);
    // Taking the larger width makes the check independent of which axis the 3 unit side ends up
    // along. A wrong angle would show: at 45 degrees the 3 x 1 profile would be about 2.83 wide
    // both ways.
    EXPECT_NEAR(std::max(hi.x - lo.x, hi.y - lo.y), 3, 1e-6);
    // Refused input builds nothing.
    EXPECT_TRUE(Body::sweep(square(2), {{0, 0, 0}}, 0).isEmpty());
    EXPECT_TRUE(Body::sweep({{0, 0}, {1, 0}}, {{0, 0, 0}, {1, 0, 0}}, 0).isEmpty());
    EXPECT_TRUE(Body::sweep(square(2), {{0, 0, 0}, {1, 0, 0}}, NAN).isEmpty());
    EXPECT_TRUE(Body::ringSweep(square(1), {{0, 0, 0}}, ZkGeMatrix3d(), ZkGeMatrix3d()).isEmpty());
}

TEST(FacetBody, ShownLineSelectionByFlags) {
    // The table covers all eight values of the low three bits. Bit 1 is required, and bit 4 hides
    // the line unless bit 2 is set too: 5 is not shown, but 7 is.
    struct Case {
        std::uint8_t flags;
        bool shown;
    } cases[] = {
        {0, false}, {1, true}, {2, false}, {3, true}, {4, false}, {5, false}, {6, false}, {7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        EXPECT_EQ(Facetmodeler::isShownLine(c.flags), c.shown);
    }
}

TEST(FacetBody, HiddenLinesKeepExactlyTheVisibleEdges) {
    const Body box = Body::box({0, 0, 0}, {2, 3, 4});
    struct Case {
        const char* name;
        ZkGeVector3d view;
        // From above, the four top edges count. From the corner, the three edges meeting at (0, 0,
        // 0) are behind the box, which leaves 12 - 3 = 9.
        size_t shown;
    } cases[] = {
        {"from above: the top outline", {0, 0, 1}, 4},
        {"from a corner: seven visible edges", {1, 1, 1}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Facetmodeler::HiddenLineCollector collector(c.view, 85);
        box.hiddenLineDisplay(collector);
        size_t shown = 0, hidden = 0;
        for (const auto& line : collector.lines()) {
            ASSERT_GE(line.points.size(), 2u);
            if (Facetmodeler::isShownLine(line.flags))
                ++shown;
            else
                ++hidden;
        }
        EXPECT_EQ(shown, c.shown);
        // Hidden lines are collected too and told apart by their flags, so a collector that
        // dropped them would fail here.
        EXPECT_GT(hidden, 0u);
        // Picks out the view from above, where each shown line must lie in the top face at z = 4.
        if (c.view.x == 0) {
            for (const auto& line : collector.lines()) {
                if (!Facetmodeler::isShownLine(line.flags)) continue;
                for (const ZkGePoint3d& p : line.points)
                    EXPECT_NEAR(p.z, 4, 1e-9);
            }
        }
    }
    Facetmodeler::HiddenLineCollector none({0, 0, 1}, 85);
    Body().hiddenLineDisplay(none);
    EXPECT_TRUE(none.lines().empty());
}

} // namespace

} // namespace body_test

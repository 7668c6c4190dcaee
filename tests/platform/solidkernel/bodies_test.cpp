/*
 * Checks a solid modelling kernel against results that can be worked out by hand: volumes,
 * centroids, boxes, edge and face counts, and the statuses of refused calls. Calls that make a
 * body return an outcome and hand the body back as a raw pointer, which the tests put into a
 * BodyPtr so that it is freed. The boolean calls change the blank in place and use up the tool, so
 * the tool is released to them. Shapes are compared by measured values within a tolerance, since
 * the order of edges and the rounding of coordinates are not fixed.
 */
#include "support.h"

namespace bodies_test {

namespace {

constexpr double kPi = M_PI;

// The square prism and pyramid have corner radius 1, so the base has a diagonal of 2 and an area
// of 2; with height 2 the volumes are 4 and 4/3. Both are centred on the origin in height, so the
// pyramid's base lies at z -1 and its centroid a quarter of the height above it, at -0.5.
TEST(SolidKernelPrimitives, VolumesAndCentroidsMatchClosedForms) {
    struct Case {
        const char* name;
        std::function<outcome(BODY*&)> make;
        double volume;
        ZkGePoint3d centroid;
    };
    // The cone's volume is pi * 1 * 3 / 3 = pi, with its centroid a quarter of the way up, at
    // 0.75. The frustum with radii 2 and 1 and length 3 has pi * 3 * (4 + 2 + 1) / 3 = 7 pi and
    // its centroid at 33/28, nearer the wide end. The torus has 2 * pi^2 * 3 * 1 = 6 pi^2.
    const Case cases[] = {
        {"block",
         [](BODY*& b) {
             return api_solid_block({0, 0, 0}, {1, 2, 3}, b);
         },
         6.0,
         {0.5, 1.0, 1.5}},
        {"block from swapped corners",
         [](BODY*& b) {
             return api_solid_block({1, 2, 3}, {0, 0, 0}, b);
         },
         6.0,
         {0.5, 1.0, 1.5}},
        {"cylinder",
         [](BODY*& b) {
             return api_solid_cylinder_cone({0, 0, 0}, {0, 0, 2}, 1, 1, 1, nullptr, b);
         },
         2 * kPi,
         {0, 0, 1}},
        {"cone to a point",
         [](BODY*& b) {
             return api_solid_cylinder_cone({0, 0, 0}, {0, 0, 3}, 1, 1, 0, nullptr, b);
         },
         kPi,
         {0, 0, 0.75}},
        {"frustum along x",
         [](BODY*& b) {
             return api_solid_cylinder_cone({0, 0, 0}, {3, 0, 0}, 2, 2, 1, nullptr, b);
         },
         7 * kPi,
         {3.0 * (4 + 2 * 2 + 3 * 1) / (4 * 7), 0, 0}},
        {"sphere",
         [](BODY*& b) {
             return api_solid_sphere({1, 1, 1}, 2, b);
         },
         32 * kPi / 3,
         {1, 1, 1}},
        {"torus",
         [](BODY*& b) {
             return api_solid_torus({0, 0, 5}, 3, 1, b);
         },
         6 * kPi * kPi,
         {0, 0, 5}},
        {"square prism", [](BODY*& b) { return api_make_prism(2, 1, 1, 4, b); }, 4.0, {0, 0, 0}},
        {"square pyramid",
         [](BODY*& b) { return api_make_pyramid(2, 1, 1, 0, 4, b); },
         4.0 / 3,
         {0, 0, -0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* raw = nullptr;
        ASSERT_TRUE(c.make(raw).ok());
        BodyPtr body(raw);
        double volume = 0.0, accuracy = 0.0;
        ZkGePoint3d centroid;
        ASSERT_TRUE(api_body_mass_pr(raw, {}, {0, 0, 1}, 0, 0.1, volume, centroid, accuracy).ok());
        // The tolerance grows with the volume, so large and small shapes are held to the same
        // relative accuracy of one in a million.
        EXPECT_NEAR(volume, c.volume, 1e-6 * c.volume);
        expectPoint(centroid, c.centroid, 1e-6);
        EXPECT_TRUE(is_solid_body(raw));
    }
}

TEST(SolidKernelPrimitives, BlockBoxIsItsCorners) {
    BodyPtr block = makeBlock({-1, 2, 3}, {4, 5, 9});
    box b = get_body_box(block.get());
    ASSERT_FALSE(b.empty());
    expectPoint(b.low(), {-1, 2, 3}, 1e-9);
    expectPoint(b.high(), {4, 5, 9}, 1e-9);
    // Scaling is about the box's centre and not the origin: the centre (1.5, 3.5, 6) stays and the
    // half sizes 2.5, 1.5 and 3 double to 5, 3 and 6, which gives -3.5 to 6.5 in x.
    box grown = b.scaled(2.0);
    expectPoint(grown.low(), {-3.5, 0.5, 0}, 1e-9);
    expectPoint(grown.high(), {6.5, 6.5, 12}, 1e-9);
}

TEST(SolidKernelPrimitives, DegenerateInputIsRefusedWithAStatus) {
    struct Case {
        const char* name;
        std::function<outcome(BODY*&)> make;
    };
    const Case cases[] = {
        {"flat block",
         [](BODY*& b) {
             return api_solid_block({0, 0, 0}, {1, 1, 0}, b);
         }},
        {"point block",
         [](BODY*& b) {
             return api_solid_block({2, 2, 2}, {2, 2, 2}, b);
         }},
        {"zero height cone",
         [](BODY*& b) {
             return api_solid_cylinder_cone({0, 0, 0}, {0, 0, 0}, 1, 1, 2, nullptr, b);
         }},
        {"cone without radius",
         [](BODY*& b) {
             return api_solid_cylinder_cone({0, 0, 0}, {0, 0, 1}, 0, 0, 0, nullptr, b);
         }},
        {"elliptic cylinder",
         [](BODY*& b) {
             return api_solid_cylinder_cone({0, 0, 0}, {0, 0, 1}, 2, 1, 2, nullptr, b);
         }},
        {"zero sphere",
         [](BODY*& b) {
             return api_solid_sphere({0, 0, 0}, 0, b);
         }},
        {"torus that crosses its axis",
         [](BODY*& b) {
             return api_solid_torus({0, 0, 0}, 1, 2, b);
         }},
        {"two-sided pyramid", [](BODY*& b) { return api_make_pyramid(1, 1, 1, 0, 2, b); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a pointer that is not null and is never followed, so the check for null below
        // proves that a refused call clears its output.
        BODY* body = reinterpret_cast<BODY*>(&body); // must be cleared
        outcome result = c.make(body);
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.error_number(), SK_KERNEL_FAILURE);
        EXPECT_EQ(body, nullptr);
    }
}

// The top radius differs from the base by only 1e-9, so the result has to measure as a cylinder of
// radius 2 and height 1, with a volume of 4 pi.
TEST(SolidKernelPrimitives, ConeWithEqualRadiiIsACylinder) {
    BODY* raw = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 1}, 2, 2, 2 + 1e-9, nullptr, raw).ok());
    BodyPtr body(raw);
    EXPECT_NEAR(volumeOf(raw), 4 * kPi, 1e-6);
}

TEST(SolidKernelBooleans, VolumesOfOverlappingAndDisjointBlocks) {
    enum Op { unite, subtract, intersect };
    struct Case {
        const char* name;
        Op op;
        // The overlapping tool shares a 1 x 2 x 2 piece with the blank, so the union is 8 + 8 - 4
        // = 12 and the difference 8 - 4 = 4. The unit tool standing apart gives 9, 8 and 0, and
        // the one wholly inside leaves a cavity and 8 - 1 = 7.
        ZkGePoint3d toolLow, toolHigh;
        double volume;
    };
    // The blank is always the 2 x 2 x 2 block at the origin.
    const Case cases[] = {
        {"overlapping union", unite, {1, 0, 0}, {3, 2, 2}, 12},
        {"overlapping difference", subtract, {1, 0, 0}, {3, 2, 2}, 4},
        {"overlapping intersection", intersect, {1, 0, 0}, {3, 2, 2}, 4},
        {"disjoint union", unite, {5, 0, 0}, {6, 1, 1}, 9},
        {"disjoint difference", subtract, {5, 0, 0}, {6, 1, 1}, 8},
        {"disjoint intersection", intersect, {5, 0, 0}, {6, 1, 1}, 0},
        {"contained difference", subtract, {0.5, 0.5, 0.5}, {1.5, 1.5, 1.5}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BodyPtr blank = makeBlock({0, 0, 0}, {2, 2, 2});
        // Released from its owner because a successful boolean deletes the tool; keeping it in a
        // BodyPtr would free it twice.
        BODY* tool = makeBlock(c.toolLow, c.toolHigh).release();
        // The tool comes first and the blank second; the result is left in the blank. For a
        // difference the order decides which body is cut.
        outcome result = c.op == unite      ? api_unite(tool, blank.get())
                         : c.op == subtract ? api_subtract(tool, blank.get())
                                            : api_intersect(tool, blank.get());
        // On success the tool is used up: nothing is left to delete (the leak check sees it).
        ASSERT_TRUE(result.ok());
        EXPECT_NEAR(volumeOf(blank.get()), c.volume, 1e-9);
    }
}

TEST(SolidKernelBooleans, UnionOfTouchingBlocksIsOneBlockWithTwelveEdges) {
    BodyPtr blank = makeBlock({0, 0, 0}, {1, 1, 1});
    // The blocks share the face at x = 1. If the flat faces on either side were not merged, the
    // four edges around the joint would remain and the count would be 12 + 12 - 4 = 20.
    ASSERT_TRUE(api_unite(makeBlock({1, 0, 0}, {2, 1, 1}).release(), blank.get()).ok());
    ENTITY_LIST edges;
    ASSERT_TRUE(api_get_edges(blank.get(), edges).ok());
    EXPECT_EQ(edges.count(), 12);
    EXPECT_NEAR(volumeOf(blank.get()), 2, 1e-9);
}

TEST(SolidKernelBooleans, UnionIntoAnEmptyBodyTakesTheTool) {
    BODY* raw = nullptr;
    // Makes a body without any lump, a possible start for collecting shapes one union at a time;
    // the first union then has to give just the tool.
    ASSERT_TRUE(api_body(raw).ok());
    BodyPtr empty(raw);
    EXPECT_TRUE(empty->empty());
    EXPECT_EQ(empty->lump(), nullptr);
    ASSERT_TRUE(api_unite(makeBlock({0, 0, 0}, {1, 2, 3}).release(), empty.get()).ok());
    EXPECT_NEAR(volumeOf(empty.get()), 6, 1e-9);
}

TEST(SolidKernelBooleans, CombineKeepsBothLumpsWithoutMerging) {
    BodyPtr to = makeBlock({0, 0, 0}, {1, 1, 1});
    // The blocks overlap between x 0.5 and 1, where a union would make one lump. Combining only
    // puts the lumps side by side in one body.
    ASSERT_TRUE(api_combine_body(makeBlock({0.5, 0, 0}, {1.5, 1, 1}).release(), to.get()).ok());
    int lumps = 0;
    for (LUMP* l = to->lump(); l; l = l->next())
        ++lumps;
    EXPECT_EQ(lumps, 2);
}

TEST(SolidKernelTransforms, ScaleAndMirrorApplyToTheGeometry) {
    struct Case {
        const char* name;
        transf t;
        double volume;
        ZkGePoint3d low, high;
    };
    const transf mirrorX = reflect_transf({1, 0, 0});
    // Products apply from left to right: the block's x range 0 to 1 is scaled to 0 to 2, mirrored
    // to -2 to 0 and moved to 8 to 10. The quarter turn sends y to -x, so the y range 0 to 2
    // becomes x -2 to 0.
    const Case cases[] = {
        {"uniform scale", scale_transf(2), 48, {0, 0, 0}, {2, 4, 6}},
        {"mirror in x", mirrorX, 6, {-1, 0, 0}, {0, 2, 3}},
        {"scale, mirror and move",
         scale_transf(2) * mirrorX * translate_transf({10, 0, 0}),
         48,
         {8, 0, 0},
         {10, 4, 6}},
        {"rotation about z", rotate_transf(M_PI / 2, {0, 0, 1}), 6, {-2, 0, 0}, {0, 1, 3}},
        {"non-uniform scale", scale_transf(2, 1, 1), 12, {0, 0, 0}, {2, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BodyPtr block = makeBlock({0, 0, 0}, {1, 2, 3});
        ASSERT_TRUE(api_apply_transf(block.get(), c.t).ok());
        // After this the body has no transform of its own, so the volume and box measured below
        // have to come from the geometry itself.
        ASSERT_TRUE(api_change_body_trans(block.get(), nullptr).ok());
        EXPECT_NEAR(volumeOf(block.get()), c.volume, 1e-6);
        // A mirror swaps left and right handedness, so the faces must be turned to match for the
        // result still to count as a solid.
        EXPECT_TRUE(is_solid_body(block.get()));
        box b = get_body_box(block.get());
        expectPoint(b.low(), c.low, 1e-6);
        expectPoint(b.high(), c.high, 1e-6);
    }
}

TEST(SolidKernelTransforms, SingularTransformIsRefusedWith150) {
    BodyPtr block = makeBlock({0, 0, 0}, {1, 1, 1});
    // Scaling z by 0 would flatten the block and can't be undone. The call is refused and the
    // block keeps its volume of 1.
    outcome result = api_apply_transf(block.get(), scale_transf(1, 1, 0));
    EXPECT_EQ(result.error_number(), SK_TRANSFORM_REFUSED);
    EXPECT_NEAR(volumeOf(block.get()), 1, 1e-9);
}

TEST(SolidKernelTransforms, HostMatrixColumnsAreTheAxes) {
    // x -> y, y -> -x, translation (1, 2, 3): a quarter turn about z, then a move.
    const double m[16] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    transf t(m);
    expectPoint(t.apply(ZkGePoint3d(1, 0, 0)), {1, 3, 3}, 1e-12);
    expectPoint((t * t.inverse()).apply(ZkGePoint3d(4, 5, 6)), {4, 5, 6}, 1e-12);
    // Turning and moving keep proportions, so this transform counts as uniform; stretching one
    // axis alone does not.
    EXPECT_TRUE(t.uniform());
    EXPECT_FALSE(scale_transf(1, 2, 1).uniform());
    // Only the axes' directions count: the x axis is given with length 2, but (1, 1, 1) maps to
    // the origin (1, 1, 1) plus (0, 1, 0), (-1, 0, 0) and (0, 0, 1), which is (0, 2, 2). An
    // unscaled axis would give y 3.
    expectPoint(coordinate_transf({1, 1, 1}, {0, 2, 0}, {-1, 0, 0}).apply(ZkGePoint3d(1, 1, 1)),
                {0, 2, 2}, 1e-12);
}

TEST(SolidKernelQueries, PlanarSliceOfABlockIsItsSection) {
    BodyPtr block = makeBlock({0, 0, 0}, {2, 3, 4});
    BODY* raw = nullptr;
    ASSERT_TRUE(api_planar_slice(block.get(), {0, 0, 1}, {0, 0, 1}, raw).ok());
    BodyPtr slice(raw);
    ENTITY_LIST edges;
    ASSERT_TRUE(api_get_edges(raw, edges).ok());
    ASSERT_EQ(edges.count(), 4);
    // The order of the edges isn't fixed, so their total is compared: the 2 by 3 section has a
    // perimeter of 10.
    double length = 0;
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        EXPECT_TRUE(is_linear_edge(e));
        EXPECT_NEAR(e->start_pos().z, 1, 1e-9);
        length += std::hypot(e->end_pos().x - e->start_pos().x, e->end_pos().y - e->start_pos().y);
    }
    EXPECT_NEAR(length, 10, 1e-9);
    // The section is an outline, held as a wire, and encloses no volume, so there is no lump.
    EXPECT_NE(slice->wire(), nullptr);
    EXPECT_EQ(slice->lump(), nullptr);
}

TEST(SolidKernelQueries, CylinderHasTwoCircularEdgesAndNoSeam) {
    BODY* raw = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 2}, 1, 1, 1, nullptr, raw).ok());
    BodyPtr cylinder(raw);
    ENTITY_LIST edges, faces;
    ASSERT_TRUE(api_get_edges(raw, edges).ok());
    ASSERT_TRUE(api_get_faces(raw, faces).ok());
    // The side and two caps. The line where the side surface closes on itself is not reported, so
    // only the two rims count as edges.
    EXPECT_EQ(faces.count(), 3);
    ASSERT_EQ(edges.count(), 2);
    for (int i = 0; i < edges.count(); ++i) {
        auto* e = static_cast<EDGE*>(edges[i]);
        EXPECT_TRUE(is_circular_edge(e));
        EXPECT_TRUE(is_closed_curve(e));
        // A circle is held as an ellipse whose radii have the ratio 1, so both the type and the
        // ratio are checked.
        ASSERT_EQ(e->geometry()->type(), ellipse_type);
        EXPECT_NEAR(e->geometry()->radius_ratio(), 1.0, 1e-12);
        FACE* a = nullptr;
        FACE* b = nullptr;
        // Fills in the faces on the edge's two sides. Each rim lies between the side and a cap, so
        // neither may be null.
        e->faces(a, b);
        EXPECT_NE(a, nullptr);
        EXPECT_NE(b, nullptr);
    }
}

TEST(SolidKernelQueries, FaceNormalsPointOutOfTheBody) {
    BodyPtr block = makeBlock({0, 0, 0}, {1, 1, 1});
    int checked = 0;
    for (FACE* f = block->lump()->shell()->face(); f; f = f->next()) {
        ZkGeVector3d n;
        // The point is the cube's centre and lies on none of the faces; that is enough because a
        // flat face has the same normal everywhere.
        ASSERT_TRUE(f->normal_at({0.5, 0.5, 0.5}, n));
        EXPECT_TRUE(f->planar());
        // The outward normal points away from the centre.
        ZkGeVector3d pushed(0.5 + n.x, 0.5 + n.y, 0.5 + n.z);
        EXPECT_GT(std::max({std::fabs(pushed.x - 0.5), std::fabs(pushed.y - 0.5),
                            std::fabs(pushed.z - 0.5)}),
                  0.9);
        ++checked;
    }
    // Makes sure that the walk along the linked faces really visited all six sides of the cube.
    EXPECT_EQ(checked, 6);
}

TEST(SolidKernelLists, RemovedEntriesLeaveHoles) {
    BodyPtr a = makeBlock({0, 0, 0}, {1, 1, 1});
    BodyPtr b = makeBlock({0, 0, 0}, {1, 1, 1});
    ENTITY_LIST list;
    EXPECT_EQ(list.add(a.get()), 0);
    EXPECT_EQ(list.add(b.get()), 1);
    // Adding an entry again returns the index it already has and doesn't lengthen the list.
    EXPECT_EQ(list.add(a.get()), 0);
    EXPECT_EQ(list.remove(a.get()), 0);
    // Removal empties the slot without moving later entries, so indices already handed out stay
    // good. count() includes the hole and iteration_count() leaves it out; a loop up to count()
    // therefore has to expect null.
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.iteration_count(), 1);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[1], b.get());
    // The entry is already gone, so there is no index to return and the answer is -1.
    EXPECT_EQ(list.remove(a.get()), -1);
}

} // namespace

// A cylinder made without an x point has its seam where the kernel puts it for the axis (where
// its circular edges start); an axis a round-off off a world axis or plane (a member moved far
// away and back) gets the seam of the exact one, so that its edges, silhouettes and outline come
// out as before.
TEST(KernelBodies, ACylinderARoundOffOffAnAxisHasTheSeamOfTheExactOne) {
    // Where the circular edge about the base starts.
    auto seamOf = [](const ZkGePoint3d& top) {
        BODY* raw = nullptr;
        EXPECT_TRUE(api_solid_cylinder_cone({0, 0, 0}, top, 1, 1, 1, nullptr, raw).ok());
        BodyPtr body(raw);
        ENTITY_LIST edges;
        EXPECT_TRUE(api_get_edges(raw, edges).ok());
        for (int i = 0; i < edges.count(); ++i) {
            const ZkGePoint3d p = static_cast<EDGE*>(edges[i])->start_pos();
            // The base has radius 1 about the origin, so its start point lies at distance 1. The
            // other rim starts farther off, at the square root of 5 for a height of 2, and is
            // passed over.
            if (std::fabs(p.distanceTo(ZkGePoint3d::kOrigin) - 1.0) < 1e-9) return p;
        }
        // Falls through to the origin, whose distance of 0 then fails the ASSERT on the exact case
        // below.
        ADD_FAILURE() << "no edge about the base";
        return ZkGePoint3d();
    };
    const struct {
        ZkGePoint3d exact, off;
    } cases[] = {
        {{2, 0, 0}, {2, 4.5e-13, 0}},    {{2, 0, 0}, {2, 0, -8.9e-16}}, {{0, 3, 0}, {1e-13, 3, 0}},
        {{0, 0, 4}, {-2e-14, 3e-14, 4}}, {{3, 4, 0}, {3, 4, 5e-13}},
    };
    for (const auto& c : cases) {
        const ZkGePoint3d want = seamOf(c.exact);
        ASSERT_NEAR(want.distanceTo(ZkGePoint3d::kOrigin), 1.0, 1e-9);
        const ZkGePoint3d got = seamOf(c.off);
        // The offsets are at most 5e-13, so an unchanged seam moves by far less than 1e-9, while a
        // seam put elsewhere on the unit circle would miss clearly.
        EXPECT_LT(got.distanceTo(want), 1e-9)
            << "seam at (" << got.x << "," << got.y << "," << got.z << ") where (" << want.x << ","
            << want.y << "," << want.z << ")";
    }
}

} // namespace bodies_test

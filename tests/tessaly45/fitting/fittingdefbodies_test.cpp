#include "tessaly45/fitting/fittingdef.h"

#include "support/drawing.h"
#include "support/placements.h"
#include "solidkernel/api.h"
#include "solidkernel/outcome.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/run/runsupport.h"
#include "tevbase/cachecell.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/solid3d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace fitting_fittingdefbodies_test {

namespace {

// The default tee with a style, in a drawing; the fixture holds it open for write.
class FittingDefinitionBodies : public ::testing::Test {
protected:
    void SetUp() override {
        styleId_ = d_.addToNamedObjects("Style", new TevbDbFittingStyle);
        TevbDictFittingDef dict(d_.get());
        id_ = dict.getDefaultId();
        ASSERT_FALSE(id_.isNull());
        open();
        ASSERT_EQ(def()->setFittingStyleId(styleId_), Zkad::eOk);
    }
    void open() {
        def_ = std::make_unique<ZkDbObjectPointer<TevbDbFittingDef>>(id_, ZkDb::kForWrite);
    }
    void reopen() {
        def_.reset();
        open();
    }
    TevbDbFittingDef* def() { return def_->object(); }
    const TevbImpFittingDef* imp() { return def()->getImpForRead(); }
    TevCacheCell::State state(int cell) { return imp()->cell(cell).getState(); }
    // An arc leg besides the three lines, with the run's default profile, so that the piece
    // builder makes a kernel piece as well as facet pieces.
    void addArcLeg() {
        std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
            ZkGePoint3d(0, 20, 0), ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 5.0, 0.0, 1.0);
        ASSERT_EQ(def()->appendSegmentFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
        ZkDbObjectId profileId;
        ASSERT_EQ(tevbRunDefaultProfileDef(d_.get(), false, profileId), Zkad::eOk);
        ASSERT_EQ(def()->setSegmentStartProfileFromDef(profileId, 3), Zkad::eOk);
    }
    // The piece builder's answer for kind 0 without thickness, into fresh bodies.
    Zkad::ErrorStatus buildPieces(int& kernelCount, int& facetCount) {
        TevbAcisBody kernel;
        Facetmodeler::Body facets;
        return def()->buildSolidAndBody(&kernel, kernelCount, facets, facetCount, 0, 0.0, nullptr);
    }

    TestDrawing d_;
    ZkDbObjectId styleId_;
    ZkDbObjectId id_;
    std::unique_ptr<ZkDbObjectPointer<TevbDbFittingDef>> def_;
};

} // namespace

TEST_F(FittingDefinitionBodies, WithoutAStyleTheCellsHaveNoKeyAndTheCallersBodyStays) {
    TestDrawing d;
    TevbDictFittingDef dict(d.get());
    ZkDbObjectPointer<TevbDbFittingDef> bare(dict.getDefaultId(), ZkDb::kForWrite);
    ASSERT_TRUE(bare);
    // The caller's body, holding a solid, is emptied but stays the caller's.
    TevbAcisBody body;
    ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
    EXPECT_EQ(bare->getSolid(&body), Zkad::eInvalidInput);
    EXPECT_TRUE(body.isNull());
    Facetmodeler::Body facets;
    EXPECT_EQ(bare->getUnmarkedBody(facets), Zkad::eInvalidInput);
    EXPECT_EQ(bare->getSolid(nullptr), Zkad::eInvalidInput);
}

TEST_F(FittingDefinitionBodies, ASolidIsBuiltOnceAndAProfileChangeBuildsAgain) {
    TevbAcisBody first;
    ASSERT_EQ(def()->getUnmarkedSolid(&first), Zkad::eOk);
    EXPECT_TRUE(first.isSolid());
    EXPECT_EQ(state(5), TevCacheCell::kCurrent);
    TevbAcisBody second;
    ASSERT_EQ(def()->getUnmarkedSolid(&second), Zkad::eOk);
    EXPECT_NEAR(second.getVolume(), first.getVolume(), 1e-6);
    // A thinner leg empties the cell; the next request builds the thinner body.
    ZkDbObjectId profileId;
    ASSERT_EQ(tevbRunDefaultProfileDef(d_.get(), true, profileId), Zkad::eOk);
    ASSERT_EQ(def()->setSegmentStartProfileFromDef(profileId, 2), Zkad::eOk);
    EXPECT_EQ(state(5), TevCacheCell::kEmpty);
    TevbAcisBody third;
    ASSERT_EQ(def()->getUnmarkedSolid(&third), Zkad::eOk);
    EXPECT_GT(std::fabs(third.getVolume() - first.getVolume()), 1e-3);
}

TEST_F(FittingDefinitionBodies, FacetBodiesOfTheKindsAndTheirCells) {
    Facetmodeler::Body all;
    ASSERT_EQ(def()->getBody(all), Zkad::eOk);
    EXPECT_TRUE(all.isValid());
    EXPECT_EQ(state(0), TevCacheCell::kCurrent);
    // Nothing marked: kind 2 is refused.
    Facetmodeler::Body marked;
    EXPECT_EQ(def()->getMarkedBody(marked), Zkad::eInvalidInput);
    // The third leg marked: kind 1 the two others, kind 2 the leg alone.
    def()->getSegment(2)->setFlagBit3(true);
    reopen();
    ASSERT_TRUE(imp()->hasMarkedSegments());
    Facetmodeler::Body unmarked;
    ASSERT_EQ(def()->getUnmarkedBody(unmarked), Zkad::eOk);
    ASSERT_EQ(def()->getMarkedBody(marked), Zkad::eOk);
    EXPECT_NEAR(unmarked.volume(), 2 * marked.volume(), 1e-3 * all.volume());
    TevbAcisBody solid;
    ASSERT_EQ(def()->getMarkedSolid(&solid), Zkad::eOk);
    EXPECT_NEAR(solid.getVolume(), marked.volume(), 0.05 * marked.volume());
}

// A unit conversion with a scale of 1 changes no length and keeps the cached bodies; another
// scale converts the segments and empties the cells.
TEST_F(FittingDefinitionBodies, AUnitScaleKeepsTheCachedBodies) {
    Facetmodeler::Body before;
    ASSERT_EQ(def()->getBody(before), Zkad::eOk);
    ASSERT_EQ(state(0), TevCacheCell::kCurrent);
    ASSERT_EQ(def()->convertUnits(TevScaleData(1.0)), Zkad::eOk);
    EXPECT_EQ(state(0), TevCacheCell::kCurrent);
    ASSERT_EQ(def()->convertUnits(TevScaleData(2.0)), Zkad::eOk);
    EXPECT_NE(state(0), TevCacheCell::kCurrent);
    Facetmodeler::Body after;
    ASSERT_EQ(def()->getBody(after), Zkad::eOk);
    EXPECT_NEAR(after.volume(), 8.0 * before.volume(), 1e-3 * after.volume());
}

TEST_F(FittingDefinitionBodies, ABlockMakesTheMainSolidAlone) {
    const ZkDbObjectId block = d_.addBlock("FITTING_BODY");
    BODY* box = nullptr;
    ASSERT_TRUE(api_solid_block({0, 0, 0}, {2, 3, 4}, box).ok());
    auto* solid = new ZkDb3dSolid;
    ASSERT_EQ(solid->setBody(box), Zkad::eOk);
    d_.appendToBlock(block, solid);
    // A body entity counts as well; a line does not.
    BODY* cube = nullptr;
    ASSERT_TRUE(api_solid_block({10, 0, 0}, {11, 1, 1}, cube).ok());
    auto* body = new ZkDbBody;
    ASSERT_EQ(body->setBody(cube), Zkad::eOk);
    d_.appendToBlock(block, body);
    d_.appendToBlock(block, new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(5, 5, 5)));
    ASSERT_EQ(def()->setBlockId(block), Zkad::eOk);
    TevbAcisBody main;
    ASSERT_EQ(def()->getSolid(&main), Zkad::eOk);
    EXPECT_NEAR(main.getVolume(), 25.0, 1e-6);
    Facetmodeler::Body facets;
    ASSERT_EQ(def()->getBody(facets), Zkad::eOk);
    EXPECT_NEAR(facets.volume(), 25.0, 1e-6);
    // The segments still make kind 1.
    TevbAcisBody segments;
    ASSERT_EQ(def()->getUnmarkedSolid(&segments), Zkad::eOk);
    EXPECT_GT(std::fabs(segments.getVolume() - 25.0), 1.0);
}

TEST_F(FittingDefinitionBodies, ShellsTakeTheirSegmentsByThickness) {
    TevbAcisBody shell;
    EXPECT_EQ(def()->getShellSolid(&shell, 0.0), Zkad::eInvalidInput);
    // A negative thickness: no unmarked segment takes part in the shell, every one in the
    // lining.
    EXPECT_EQ(def()->getShellSolid(&shell, -0.5), Zkad::eOk);
    EXPECT_TRUE(shell.isNull());
    TevbAcisBody lining;
    ASSERT_EQ(def()->getLiningSolid(&lining, -0.5), Zkad::eOk);
    EXPECT_FALSE(lining.isNull());
    TevbAcisBody plain;
    ASSERT_EQ(def()->getUnmarkedSolid(&plain), Zkad::eOk);
    EXPECT_LT(lining.getVolume(), plain.getVolume());
    Facetmodeler::Body grown;
    ASSERT_EQ(def()->getShellBody(grown, 0.5), Zkad::eOk);
    EXPECT_GT(grown.volume(), plain.getVolume());
}

// A marked 100-wide segment beside an unmarked 200-wide one: its shell meets the neighbour's
// outside, t + 200/2 - 100/2. A definition its maker holds before adding it to a drawing answers
// as one of a drawing open for write does.
TEST(FittingDefinitionNeighbour, AMarkedSegmentMeetsItsNeighboursOutside) {
    for (const bool inDrawing : {true, false}) {
        SCOPED_TRACE(inDrawing ? "in a drawing" : "in no drawing");
        TestDrawing d;
        auto owned = std::make_unique<TevbDbFittingDef>();
        TevbDbFittingDef* raw = owned.get();
        if (inDrawing) {
            TevbDictFittingDef dict(d.get());
            ZkDbObjectId id;
            ASSERT_EQ(dict.add("Reducer", owned.release(), id), Zkad::eOk);
        }
        auto leg = [&](const ZkGePoint3d& a, const ZkGePoint3d& b, double width, bool marked) {
            auto sweep = std::make_unique<TevbGeCurveSweep>();
            std::unique_ptr<ZkGeCurve3d> path = std::make_unique<ZkGeLineSeg3d>(a, b);
            ASSERT_EQ(sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
            auto profile = std::make_unique<TevProfile>();
            profile->makeRectangle(width, width);
            ASSERT_EQ(sweep->setStartProfile(std::move(profile)), Zkad::eOk);
            sweep->setFlagBit3(marked);
            ASSERT_EQ(raw->appendSegment(sweep.release()), Zkad::eOk);
        };
        leg(ZkGePoint3d(0, 0, 0), ZkGePoint3d(500, 0, 0), 200, false);
        leg(ZkGePoint3d(500, 0, 0), ZkGePoint3d(600, 0, 0), 100, true);
        EXPECT_DOUBLE_EQ(raw->getNeighbourWidthOffset(1, 2.0), 52.0);
        // No unmarked neighbour (the other one is marked), no segment: the thickness itself.
        EXPECT_DOUBLE_EQ(raw->getNeighbourWidthOffset(0, 2.0), 2.0);
        EXPECT_DOUBLE_EQ(raw->getNeighbourWidthOffset(5, 2.0), 2.0);
        // Its shells are built as well.
        Facetmodeler::Body shell;
        EXPECT_EQ(raw->getShellBody(shell, 2.0), Zkad::eOk);
        EXPECT_GT(shell.volume(), 0.0);
        if (inDrawing) raw->close();
    }
}

TEST_F(FittingDefinitionBodies, PiecesAreCachedOnlyWithoutThicknessOrForKindOne) {
    addArcLeg();
    TevbAcisBody kernel;
    Facetmodeler::Body facets;
    int kernelCount = 0, facetCount = 0;
    ASSERT_EQ(def()->buildSolidAndBody(&kernel, kernelCount, facets, facetCount, 0, 1.5, nullptr),
              Zkad::eOk);
    EXPECT_EQ(kernelCount, 1);
    EXPECT_EQ(facetCount, 3);
    EXPECT_EQ(state(7), TevCacheCell::kEmpty);
    EXPECT_EQ(state(10), TevCacheCell::kEmpty);
    TevbAcisBody kernel0;
    Facetmodeler::Body facets0;
    ASSERT_EQ(def()->buildSolidAndBody(&kernel0, kernelCount, facets0, facetCount, 0, 0.0, nullptr),
              Zkad::eOk);
    EXPECT_EQ(state(7), TevCacheCell::kCurrent);
    EXPECT_EQ(state(10), TevCacheCell::kCurrent);
    // From the cells: one piece each.
    TevbAcisBody again;
    Facetmodeler::Body againFacets;
    ASSERT_EQ(
        def()->buildSolidAndBody(&again, kernelCount, againFacets, facetCount, 0, 0.0, nullptr),
        Zkad::eOk);
    EXPECT_EQ(kernelCount, 1);
    EXPECT_EQ(facetCount, 1);
    EXPECT_NEAR(againFacets.volume(), facets0.volume(), 1e-6);
    // A segment without profile volume (flag bit 6) adds nothing: the arc gone, no kernel piece.
    def()->getSegment(3)->setFlagBit6(true);
    TevbAcisBody none;
    Facetmodeler::Body lines;
    ASSERT_EQ(def()->buildSolidAndBody(&none, kernelCount, lines, facetCount, 1, 0.0, nullptr),
              Zkad::eOk);
    EXPECT_EQ(kernelCount, 0);
    EXPECT_EQ(facetCount, 3);
}

// A piece that fails part-way through the piece builder (a kernel fault at each call in turn)
// leaves no part of the pieces cached: the build answers 3 with neither count, and the next
// request builds every piece again (the arc's kernel piece and the three legs' facet pieces).
TEST_F(FittingDefinitionBodies, AFailedPieceCachesNoPartOfThePieces) {
    addArcLeg();
    int failures = 0;
    for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        def()->getImpForWrite()->invalidateCache();
        int kernelCount = 0, facetCount = 0;
        sk_fail_call(n, SK_KERNEL_FAILURE);
        const Zkad::ErrorStatus es = buildPieces(kernelCount, facetCount);
        sk_fail_next_call(0);
        if (es != Zkad::eOk) {
            ++failures;
            EXPECT_EQ(kernelCount, 0);
            EXPECT_EQ(facetCount, 0);
            EXPECT_NE(state(7), TevCacheCell::kCurrent);
            EXPECT_NE(state(10), TevCacheCell::kCurrent);
        }
        ASSERT_EQ(buildPieces(kernelCount, facetCount), Zkad::eOk);
        if (es != Zkad::eOk) {
            EXPECT_EQ(kernelCount, 1);
            EXPECT_EQ(facetCount, 3);
        }
    }
    EXPECT_GT(failures, 0);
}

// Kernel faults at each call of a build in turn: the caller's body is emptied, never freed, the
// cell is left to build again, and a later request gives the whole body.
TEST_F(FittingDefinitionBodies, AKernelFaultLeavesTheCallersBodyEmptyAndTheCellToBuild) {
    TevbAcisBody reference;
    ASSERT_EQ(def()->getUnmarkedSolid(&reference), Zkad::eOk);
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        // Emptied cells, so that each round builds.
        def()->getImpForWrite()->invalidateCache();
        TevbAcisBody body;
        ASSERT_EQ(body.createBlock({0, 0, 0}, {1, 1, 1}), Zkad::eOk);
        sk_fail_call(n, SK_KERNEL_FAILURE);
        const Zkad::ErrorStatus es = def()->getUnmarkedSolid(&body);
        sk_fail_next_call(0);
        if (es != Zkad::eOk) {
            EXPECT_TRUE(body.isNull());
            EXPECT_NE(state(5), TevCacheCell::kCurrent);
        }
        TevbAcisBody again;
        ASSERT_EQ(def()->getUnmarkedSolid(&again), Zkad::eOk) << "after failing with " << es;
        EXPECT_NEAR(again.getVolume(), reference.getVolume(), 1e-6 * reference.getVolume());
    }
}

// A leg placed explicitly is its start profile stood upright over its justification size, in
// the solids, the facet bodies and the shells alike, not a sweep along its path.
TEST_F(FittingDefinitionBodies, AnExplicitlyPlacedLegIsItsProfileStoodUpright) {
    TevbGeCurveSweep* leg = def()->getSegment(2);
    ASSERT_NE(leg, nullptr);
    leg->setExplicitPlacement(true);
    ASSERT_EQ(leg->setStartJustificationSize(40.0), Zkad::eOk);
    def()->getImpForWrite()->invalidateCache();
    // The leg alone, stood upright: far below anything the swept legs reach.
    TevbAcisBody upright;
    ASSERT_EQ(tevbBuildOffsetProfileSolid(&upright, 2, *leg, ZkGeMatrix3d(), 0.0), Zkad::eOk);
    ZkGeBoundBlock3d legBox;
    ASSERT_EQ(upright.getBoundingBox(legBox), Zkad::eOk);
    const double below = legBox.getMinPoint().z;
    ASSERT_LT(below, -15.0);
    TevbAcisBody solid;
    ASSERT_EQ(def()->getSolid(&solid), Zkad::eOk);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(solid.getBoundingBox(box), Zkad::eOk);
    EXPECT_NEAR(box.getMinPoint().z, below, 1e-6);
    Facetmodeler::Body facets;
    ASSERT_EQ(def()->getBody(facets), Zkad::eOk);
    ZkGePoint3d low, high;
    ASSERT_TRUE(facets.extents(low, high));
    EXPECT_NEAR(low.z, below, 1e-6);
    TevbAcisBody shell;
    ASSERT_EQ(def()->getShellSolid(&shell, 0.5), Zkad::eOk);
    ASSERT_EQ(shell.getBoundingBox(box), Zkad::eOk);
    EXPECT_NEAR(box.getMinPoint().z, below, 1e-3);
}

// An arc leg whose sweep the kernel refuses is built again from straight pieces along it: the
// definition still has its whole body, near the arc's own.
TEST(FittingDefinitionArcs, AnArcWhoseSweepFailsIsBuiltFromStraightPieces) {
    TestDrawing d;
    const ZkDbObjectId styleId = d.addToNamedObjects("Style", new TevbDbFittingStyle);
    TevbDictFittingDef dict(d.get());
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId id;
    ASSERT_EQ(dict.add("BEND", def, id), Zkad::eOk);
    ASSERT_EQ(def->setFittingStyleId(styleId), Zkad::eOk);
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 5, 0), ZkGeVector3d::kZAxis, ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2);
    ASSERT_EQ(def->appendSegmentFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
    ZkDbObjectId profileId;
    ASSERT_EQ(tevbRunDefaultProfileDef(d.get(), true, profileId), Zkad::eOk);
    ASSERT_EQ(def->setSegmentStartProfileFromDef(profileId, 0), Zkad::eOk);
    TevbAcisBody whole;
    ASSERT_EQ(def->getSolid(&whole), Zkad::eOk);
    def->getImpForWrite()->invalidateCache();
    TevbAcisBody rebuilt;
    sk_fail_next_call(337);
    const Zkad::ErrorStatus es = def->getSolid(&rebuilt);
    sk_fail_next_call(0);
    ASSERT_EQ(es, Zkad::eOk);
    ASSERT_TRUE(rebuilt.isSolid());
    EXPECT_NEAR(rebuilt.getVolume(), whole.getVolume(), 0.03 * whole.getVolume());
    def->close();
}

// A reducer definition: leg A 4 wide along +X meets leg B 2 wide going +Y, both cut where they
// meet. A's cut piece is the 4 x 4 x 10 prism cut across by the mitre through the sides' corner
// and the joint (volume 160), wherever the reducer is drawn: turned, tilted or moved, its piece
// is the canonical one carried there.
TEST(FittingDefinitionMitre, AReducersCutPieceIsTheCanonicalOneWhereverItIsDrawn) {
    TestDrawing d;
    int made = 0;
    auto cutPieceVolume = [&](const ZkGeMatrix3d& m) {
        auto owned = std::make_unique<TevbDbFittingDef>();
        TevbDbFittingDef* raw = owned.get();
        TevbDictFittingDef dict(d.get());
        ZkDbObjectId id;
        EXPECT_EQ(dict.add("Reducer" + std::to_string(++made), owned.release(), id), Zkad::eOk);
        auto leg = [&](const ZkGePoint3d& a, const ZkGePoint3d& b, double width) {
            auto sweep = std::make_unique<TevbGeCurveSweep>();
            std::unique_ptr<ZkGeCurve3d> path = std::make_unique<ZkGeLineSeg3d>(m * a, m * b);
            EXPECT_EQ(sweep->setPathFromCurve(path, m * ZkGeVector3d::kZAxis), Zkad::eOk);
            auto profile = std::make_unique<TevProfile>();
            profile->makeRectangle(width, width);
            EXPECT_EQ(sweep->setStartProfile(std::move(profile)), Zkad::eOk);
            sweep->setStartIntersectionCut(true);
            sweep->setEndIntersectionCut(true);
            EXPECT_EQ(raw->appendSegment(sweep.release()), Zkad::eOk);
        };
        leg(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0), 4.0);
        leg(ZkGePoint3d(10, 0, 0), ZkGePoint3d(10, 10, 0), 2.0);
        std::unique_ptr<TevbGeCurveSweep> cut;
        double volume = -1.0;
        if (raw->getImpForRead()->copySegmentWithEndCuts(cut, 0, 0.0) == Zkad::eOk && cut &&
            cut->isEndCut()) {
            TevbAcisBody body;
            if (tevbAddSweepBody(&body, 2, d.get(), *cut, ZkGeMatrix3d(), 0.0) == Zkad::eOk)
                volume = body.getVolume();
        }
        raw->close();
        return volume;
    };
    const double canonical = cutPieceVolume(ZkGeMatrix3d());
    // The reference has its end cut: the mitre keeps the prism's volume.
    ASSERT_NEAR(canonical, 160.0, 1e-6);
    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        EXPECT_NEAR(cutPieceVolume(p.xform), canonical, 1e-6 * canonical);
    }
}

// The pieces of kind 1 are kept for the thickness they were built with: a request with another
// thickness builds its own pieces instead of taking the kept ones, and then keeps those.
TEST_F(FittingDefinitionBodies, KindOnePiecesOfAnotherThicknessAreBuiltNotTakenFromTheCell) {
    addArcLeg();
    struct Pieces {
        double facetVolume = 0.0, kernelVolume = 0.0;
        int kernelCount = 0, facetCount = 0;
    };
    auto build = [&](double t) {
        Pieces p;
        TevbAcisBody kernel;
        Facetmodeler::Body facets;
        EXPECT_EQ(
            def()->buildSolidAndBody(&kernel, p.kernelCount, facets, p.facetCount, 1, t, nullptr),
            Zkad::eOk);
        p.facetVolume = facets.volume();
        p.kernelVolume = kernel.isNull() ? 0.0 : kernel.getVolume();
        return p;
    };
    const Pieces fresh = build(2.0);
    def()->getImpForWrite()->invalidateCache();
    const Pieces bare = build(0.0);
    // The reference shows what is compared: the thicker pieces are larger, facets and solid.
    ASSERT_GT(fresh.facetVolume - bare.facetVolume, 1.0);
    ASSERT_GT(fresh.kernelVolume - bare.kernelVolume, 1.0);
    // Asked twice: built, then taken from the cells.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const Pieces again = build(2.0);
        EXPECT_NEAR(again.facetVolume, fresh.facetVolume, 1e-6);
        EXPECT_NEAR(again.kernelVolume, fresh.kernelVolume, 1e-6);
        EXPECT_EQ(again.kernelCount, 1);
    }
    EXPECT_EQ(state(6), TevCacheCell::kCurrent);
    EXPECT_EQ(state(9), TevCacheCell::kCurrent);
}

// An elbow of a definition: a leg of 10, a quarter arc of radius 20 about the origin and a leg of
// 10, round with radius 2 throughout. Turning right (its arc about -Z, stored reversed) the
// solid and the facet body are the left elbow's mirrored in y = 0; the left elbow drawn from its
// other end is the left elbow.
TEST(FittingDefinitionElbow, TurningRightIsTheLeftElbowMirrored) {
    const double pi = M_PI;
    const double volume = pi * 4 * (20 + 10 * pi);
    const ZkGeVector3d up = ZkGeVector3d::kZAxis;
    struct Sense {
        const char* name;
        ZkGePoint3d legStart, arcStart;
        ZkGeVector3d arcNormal, arcFrom;
        ZkGePoint3d arcEnd, legEnd;
        double mirror; // the sign of y against the left elbow's
    } senses[] = {
        {"left", {20, -10, 0}, {20, 0, 0}, up, ZkGeVector3d::kXAxis, {0, 20, 0}, {-10, 20, 0}, 1},
        {"right",
         {20, 10, 0},
         {20, 0, 0},
         -up,
         ZkGeVector3d::kXAxis,
         {0, -20, 0},
         {-10, -20, 0},
         -1},
        {"left, drawn from its other end",
         {-10, 20, 0},
         {0, 20, 0},
         -up,
         ZkGeVector3d::kYAxis,
         {20, 0, 0},
         {20, -10, 0},
         1},
    };
    TestDrawing d;
    const ZkDbObjectId styleId = d.addToNamedObjects("Style", new TevbDbFittingStyle);
    ZkGePoint3d leftCentroid;
    for (const Sense& s : senses) {
        SCOPED_TRACE(s.name);
        TevbDictFittingDef dict(d.get());
        ZkDbObjectId id;
        auto* added = new TevbDbFittingDef;
        ASSERT_EQ(dict.add(std::string("Elbow ") + s.name, added, id), Zkad::eOk);
        added->close();
        {
            ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
            ASSERT_TRUE(def);
            ASSERT_EQ(def->setFittingStyleId(styleId), Zkad::eOk);
            std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
            curves.push_back(std::make_unique<ZkGeLineSeg3d>(s.legStart, s.arcStart));
            curves.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d::kOrigin, s.arcNormal,
                                                             s.arcFrom, 20.0, 0.0, pi / 2));
            curves.push_back(std::make_unique<ZkGeLineSeg3d>(s.arcEnd, s.legEnd));
            for (int32_t i = 0; i < 3; ++i) {
                ASSERT_EQ(def->appendSegmentFromCurve(curves[i], up), Zkad::eOk);
                auto round = std::make_unique<TevProfile>();
                ASSERT_EQ(round->makeCircle(2.0), Zkad::eOk);
                ASSERT_EQ(def->setSegmentStartProfile(round.release(), i), Zkad::eOk);
            }
        }
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForRead);
        ASSERT_TRUE(def);
        TevbAcisBody solid;
        ASSERT_EQ(def->getSolid(&solid), Zkad::eOk);
        EXPECT_TRUE(solid.isSolid());
        EXPECT_NEAR(solid.getVolume(), volume, 2e-3 * volume);
        // The centroid in drawing coordinates: on the diagonal of the bend's quarter.
        double mass = 0.0;
        ZkGePoint3d centroid;
        ASSERT_EQ(solid.getCentroid(up, 0, mass, centroid, 0, 0), Zkad::eOk);
        ZkGeMatrix3d frame;
        def->getFrame(frame);
        centroid.transformBy(frame);
        if (s.mirror > 0 && leftCentroid == ZkGePoint3d()) {
            leftCentroid = centroid;
            ASSERT_GT(centroid.x, 5.0);
            ASSERT_NEAR(centroid.y, centroid.x, 1e-3 * 20);
        }
        const ZkGePoint3d want(leftCentroid.x, s.mirror * leftCentroid.y, leftCentroid.z);
        EXPECT_NEAR(centroid.distanceTo(want), 0.0, 1e-3 * 20)
            << "at (" << centroid.x << ", " << centroid.y << ", " << centroid.z << ")";
        Facetmodeler::Body facets;
        ASSERT_EQ(def->getBody(facets), Zkad::eOk);
        EXPECT_NEAR(facets.volume(), volume, 2e-2 * volume);
    }
}

} // namespace fitting_fittingdefbodies_test

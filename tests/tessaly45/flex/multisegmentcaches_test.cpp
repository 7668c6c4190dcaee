#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/member/haloroutines.h"

#include "samples/samples.h"
#include "support/drawing.h"
#include "support/turnedviews.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tevbase/profile.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"
#include "zk/gi/svg.h"
#include "tessaly45/base/settingsaccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace flex_multisegmentcaches_test {

namespace {

// A flexible duct in model space: a line of 10 along X, a quarter arc of radius 5, a line of 5
// along Y, each with a round profile of radius 1, opened for write.
struct Duct {
    TestDrawing d;
    // Lifted by z (a duct passing over another).
    explicit Duct(double z) : Duct() {
        ZkGeMatrix3d up;
        up.setToTranslation(ZkGeVector3d(0, 0, z));
        EXPECT_EQ(duct->transformBy(up), Zkad::eOk);
    }
    ZkDbObjectId id;
    TevbDbDuctFlex* duct = nullptr;
    TevbImpMultiSegment* imp = nullptr;
    Duct() {
        auto* made = new TevbDbDuctFlex;
        std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0),
                                                                         ZkGePoint3d(10, 0, 0));
        EXPECT_EQ(made->setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
        c = std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis,
                                            ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2);
        EXPECT_EQ(made->setSegmentCurve(c, ZkGeVector3d::kZAxis, 1), Zkad::eOk);
        c = std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(15, 5, 0), ZkGePoint3d(15, 10, 0));
        EXPECT_EQ(made->setSegmentCurve(c, ZkGeVector3d::kZAxis, 2), Zkad::eOk);
        for (int32_t i = 0; i < 3; ++i) {
            auto p = std::make_unique<TevProfile>();
            EXPECT_EQ(p->makeCircle(1.0), Zkad::eOk);
            EXPECT_EQ(made->getImpForWrite()->setStartProfile(std::move(p), i), Zkad::eOk);
        }
        id = d.appendToModelSpace(made);
        EXPECT_EQ(TevbDbDuctFlex::openAndCast(duct, id, ZkDb::kForWrite), Zkad::eOk);
        imp = duct->getImpForWrite();
    }
    ~Duct() {
        if (duct) duct->close();
    }
    bool current(int code) const {
        return imp->cell(TevbImpMultiSegment::haloedCellOf(code)).getState() ==
               TevCacheCell::kCurrent;
    }
};

} // namespace

TEST(TevbMultiSegmentCaches, PlanViewsCachePerKindAndOffsetSignOtherViewsNothing) {
    struct Case {
        const char* name;
        ZkGeVector3d view;
        int kind;
        double offset;
        int code; // -1: nothing cached
    } cases[] = {
        {"+Z own outline", ZkGeVector3d::kZAxis, 1, 0.0, 21},
        {"+Z all segments", ZkGeVector3d::kZAxis, 0, 0.0, 22},
        {"+Z lining", ZkGeVector3d::kZAxis, 0, -0.25, 23},
        {"+Z insulation: shares no cell with the plain outline", ZkGeVector3d::kZAxis, 0, 0.5, -1},
        {"-Z is no plan view", -ZkGeVector3d::kZAxis, 1, 0.0, -1},
        {"a side view", ZkGeVector3d::kXAxis, 1, 0.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Duct duct;
        const ZkDbObjectId style = duct.d.add(new TevbDbMultiSegmentStyle);
        ASSERT_EQ(duct.imp->setStyleId(style), Zkad::eOk);
        ASSERT_EQ(duct.imp->setInsulationThickness(0.5), Zkad::eOk);
        ASSERT_EQ(duct.imp->setLiningThickness(0.25), Zkad::eOk);
        bool cached = false;
        TevbHaloedLines* lines =
            duct.imp->getHaloedLines(c.view, cached, c.kind, ZkGeMatrix3d(), false, c.offset);
        ASSERT_TRUE(lines);
        EXPECT_GT(lines->lineCount(), 0);
        EXPECT_EQ(cached, c.code >= 0);
        for (int code = 15; code <= 25; ++code)
            EXPECT_EQ(duct.current(code), code == c.code) << code;
        bool again = false;
        TevbHaloedLines* second =
            duct.imp->getHaloedLines(c.view, again, c.kind, ZkGeMatrix3d(), false, c.offset);
        ASSERT_TRUE(second);
        if (c.code >= 0) {
            // The second request returns the very set the cell keeps.
            EXPECT_TRUE(again);
            EXPECT_EQ(second, lines);
        } else {
            EXPECT_FALSE(again);
            delete second;
            delete lines;
        }
    }
}

TEST(TevbMultiSegmentCaches, ResetPlanCacheActsOnlyAlongPlusZ) {
    Duct duct;
    bool cached = false;
    TevbHaloedLines* nested = duct.imp->getNestedHaloedLines(nullptr, ZkGeVector3d::kZAxis, 1,
                                                             ZkGeMatrix3d(), 0.0, cached);
    ASSERT_TRUE(nested);
    EXPECT_TRUE(cached);
    EXPECT_TRUE(duct.current(15));
    EXPECT_TRUE(duct.current(21));
    duct.imp->resetPlanCache(ZkGeVector3d::kXAxis);
    EXPECT_TRUE(duct.current(15));
    duct.imp->resetPlanCache(ZkGeVector3d::kZAxis);
    for (int code = 15; code <= 20; ++code)
        EXPECT_FALSE(duct.current(code)) << code;
    // The member's own plan graphics stay.
    EXPECT_TRUE(duct.current(21));
    EXPECT_TRUE(duct.imp->isGraphicsChanged());
}

// The nested outline (kind 5) is the member's outline graphics and its path, not the outline
// of its solid: every line lies on the path (the first piece along the X axis), none on the
// solid's sides a radius off it.
TEST(TevbMultiSegmentCaches, TheNestedOutlineLiesOnThePath) {
    Duct duct;
    bool cached = false;
    TevbHaloedLines* nested = duct.imp->getNestedHaloedLines(nullptr, ZkGeVector3d::kZAxis, 5,
                                                             ZkGeMatrix3d(), 0.0, cached);
    ASSERT_TRUE(nested);
    EXPECT_GT(nested->lineCount(), 0);
    for (int i = 0; i < nested->lineCount(); ++i)
        for (const ZkGePoint3d& p : nested->lineAt(i)->points())
            if (p.x < 9.0) {
                EXPECT_NEAR(p.y, 0.0, 1e-6) << p.x;
            }
    if (!cached) delete nested;
}

TEST(TevbMultiSegmentCaches, DrawingAnswersZeroAndDrawsOnlyWhatTheMemberHas) {
    Duct duct;
    EXPECT_EQ(duct.imp->drawOwnHaloedLines(nullptr, false), Zkad::eInvalidInput);
    struct Case {
        const char* name;
        Zkad::ErrorStatus (TevbImpMultiSegment::*draw)(TevDrawContext*, bool);
        bool drawsSomething;
    } cases[] = {
        {"own outline", &TevbImpMultiSegment::drawOwnHaloedLines, true},
        {"no insulation", &TevbImpMultiSegment::drawInsulationHaloedLines, false},
        {"no lining", &TevbImpMultiSegment::drawLiningHaloedLines, false},
        {"no flagged segments", &TevbImpMultiSegment::drawFlaggedHaloedLines, false},
        {"nested outline", &TevbImpMultiSegment::drawNestedOutline, true},
        {"flexible pattern", &TevbImpMultiSegment::drawFlexPattern, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, &duct.d.db());
        EXPECT_EQ((duct.imp->*c.draw)(&context, false), Zkad::eOk);
        EXPECT_EQ(!recorder.primitives().empty(), c.drawsSomething);
    }
}

TEST(TevbMultiSegmentCaches, ThePatternFollowsTheDoubleLineCode) {
    struct Case {
        int32_t code;
        bool lines;
    } cases[] = {{0, true}, {4, true}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Duct duct;
        ASSERT_EQ(duct.duct->setDoubleLinePattern(c.code), Zkad::eOk);
        ASSERT_EQ(duct.duct->setDoubleLineSpacing(2.0), Zkad::eOk);
        bool cached = false;
        TevbHaloedLines* lines =
            duct.imp->getHaloedLines(ZkGeVector3d::kZAxis, cached, 4, ZkGeMatrix3d(), false, 0.0);
        EXPECT_EQ(lines != nullptr, c.lines);
        if (lines) {
            EXPECT_GT(lines->lineCount(), 2);
        }
        EXPECT_EQ(duct.current(25), c.lines);
        if (lines && !cached) delete lines;
    }
}

TEST(TevbMultiSegmentCaches, AFlexibleDuctOverADuctShowsTheGapInItsHaloedLines) {
    Duct flex(5.0);
    tevbSetHaloedLinesGap(&flex.d.db(), 0.5, false);
    tevbSetSettingsBit15(&flex.d.db(), true, false);
    // A straight chain below it, along Y through the flexible duct's first line.
    auto* below = new TevbDbMultiSegment;
    std::unique_ptr<ZkGeCurve3d> c =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(5, -6, 0), ZkGePoint3d(5, 6, 0));
    ASSERT_EQ(below->setSegmentCurve(c, ZkGeVector3d::kZAxis, 0), Zkad::eOk);
    auto p = std::make_unique<TevProfile>();
    ASSERT_EQ(p->makeCircle(1.0), Zkad::eOk);
    ASSERT_EQ(below->getImpForWrite()->setStartProfile(std::move(p), 0), Zkad::eOk);
    flex.d.appendToModelSpace(below);
    TevbDbMultiSegment* lower = nullptr;
    ASSERT_EQ(TevbDbMultiSegment::openAndCast(lower, below->objectId(), ZkDb::kForWrite),
              Zkad::eOk);

    const ZkGeVector3d view = ZkGeVector3d::kZAxis;
    bool cached = false;
    TevbHaloedLines* nearer =
        flex.imp->getHaloedLines(view, cached, 1, ZkGeMatrix3d(), true, 0.0);
    ASSERT_TRUE(nearer);
    ASSERT_GT(nearer->otherLineCount(), 0) << "the outline the neighbours halo against";
    bool lowerCached = false;
    TevbHaloedLines* got = lower->getImpForWrite()->getHaloedLines(view, lowerCached, 1,
                                                                  ZkGeMatrix3d(), false, 0.0);
    ASSERT_TRUE(got);
    TevbHaloedLines far;
    far.copyFrom(*got);
    far.setViewDirection(view);
    const int before = far.lineCount();
    TevbHaloedLines n;
    TevbHaloedLineDataList records;
    int32_t number = 0;
    ASSERT_EQ(tevbAddNeighbourLines(n, records, *nearer, 0, number, view), Zkad::eOk);
    tevbHaloAgainstLines(far, n, records, 1, view);
    far.setDatabase(&flex.d.db());
    far.computeHalos();
    EXPECT_GT(far.lineCount(), before) << "the lower duct is cut where the flexible duct passes";
    int hidden = 0;
    for (int i = 0; i < far.lineCount(); ++i)
        hidden += far.lineAt(i)->isFlag0Set() ? 1 : 0;
    EXPECT_GE(hidden, 2) << "its stretch under the flexible duct, on each side";

    // Written as a picture: the flexible duct in green with its pattern, the duct below in
    // blue, its hidden stretch in red.
    bool patternCached = false;
    TevbHaloedLines* pattern =
        flex.imp->getHaloedLines(view, patternCached, 4, ZkGeMatrix3d(), false, 0.0);
    ZkGiRecorder recorder;
    TevDrawContext ctx(&recorder, &flex.d.db(), view);
    auto draw = [&](const TevbHaloedLines& set, int16_t colour) {
        for (int i = 0; i < set.lineCount(); ++i) {
            const TevbHaloedLine* l = set.lineAt(i);
            if (!l || l->pointCount() < 2) continue;
            ctx.pushColor(l->isFlag0Set() ? 1 : colour);
            ctx.drawPolyline(l->points());
            ctx.popColor();
        }
    };
    draw(*nearer, 3);
    if (pattern) draw(*pattern, 3);
    draw(far, 5);
    std::ofstream out(::testing::TempDir() + "flex_over_duct_plan.svg");
    EXPECT_TRUE(zkgiWriteSvg(recorder.primitives(), view, out));
    if (pattern && !patternCached) delete pattern;
    if (!lowerCached) delete got;
    if (!cached) delete nearer;
    lower->close();
}

// ---------------------------------------------------------------------------------------------
// The displays that show a chain: block-reference paths, recorded neighbours, pending paths.

namespace {

// Halo routines standing in for the frame's: a fixed neighbour list and block-reference paths,
// and what the chain hands on recorded. Installed while a test runs, the frame's put back after.
struct FakeRoutines {
    static FakeRoutines*& current() {
        static FakeRoutines* at = nullptr;
        return at;
    }
    std::vector<TevObjectPath> neighbours;
    std::vector<TevObjectPath> blockPaths;
    std::vector<TevObjectPath> pending;
    std::vector<TevObjectPath> touched;
    int blockPathQueries = 0;
    TevbMemberHaloRoutines saved = tevbMemberHaloRoutines();
    TessalyServices* services = TessalyServices::instance();

    FakeRoutines() {
        current() = this;
        TevbMemberHaloRoutines r{};
        r.findNeighbours = [](std::vector<TevObjectPath>& paths, const ZkDbObjectId&,
                              const ZkGeVector3d&, const ZkGeMatrix3d&) {
            paths = current()->neighbours;
            return Zkad::eOk;
        };
        r.touchXrefBlockReferences = [](const std::vector<TevObjectPath>& paths,
                                        const ZkGeVector3d&) {
            auto& t = current()->touched;
            t.insert(t.end(), paths.begin(), paths.end());
            return Zkad::eOk;
        };
        r.addPendingPaths = [](const std::vector<TevObjectPath>& paths) {
            auto& p = current()->pending;
            p.insert(p.end(), paths.begin(), paths.end());
            return Zkad::eOk;
        };
        r.blockReferencePaths = [](const ZkDbObjectId&, std::vector<TevObjectPath>& paths) {
            ++current()->blockPathQueries;
            paths = current()->blockPaths;
            return true;
        };
        tevbSetMemberHaloRoutines(&r);
    }
    ~FakeRoutines() {
        tevbSetMemberHaloRoutines(&saved);
        if (services) {
            services->state().deferringUpdates = false;
            services->setPlanCacheInUse(false);
            services->setOpeningDrawing(false);
        }
        current() = nullptr;
    }
    FakeRoutines(const FakeRoutines&) = delete;
    FakeRoutines& operator=(const FakeRoutines&) = delete;
};

ZkGeMatrix3d placedBy(double x) {
    ZkGeMatrix3d m;
    m.setToTranslation(ZkGeVector3d(x, 0, 0));
    return m;
}

} // namespace

TEST(TevbMultiSegmentCaches, SeveralBlockReferencePathsGiveUpTheOwnPlanCells) {
    struct Case {
        const char* name;
        size_t paths;       // the block-reference paths that show the member
        bool placed;        // drawn through a block reference transform
        int32_t state;      // planCacheState afterwards
        bool cached;        // the own kind-1 cell holds the lines
    } cases[] = {
        {"two paths: no own cells", 2, true, 2, false},
        {"one path: cached", 1, true, 1, true},
        {"seen directly: not counted", 2, false, 1, true},
        {"no paths known: state kept", 0, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Duct duct;
        FakeRoutines fake;
        const ZkDbObjectId other = duct.d.add(new TevbDbMultiSegmentStyle);
        fake.blockPaths.assign(c.paths, TevObjectPath(other));
        // Lines cached before the member turned out to be shown several times go too.
        bool cached = false;
        ASSERT_TRUE(duct.imp->getHaloedLines(ZkGeVector3d::kZAxis, cached, 1, ZkGeMatrix3d(),
                                             false, 0.0));
        ASSERT_TRUE(cached);
        duct.imp->enablePlanCache();
        const ZkGeMatrix3d m = c.placed ? placedBy(40.0) : ZkGeMatrix3d();
        TevbHaloedLines* lines =
            duct.imp->getHaloedLines(ZkGeVector3d::kZAxis, cached, 1, m, false, 0.0);
        ASSERT_TRUE(lines);
        EXPECT_EQ(cached, c.cached);
        EXPECT_EQ(duct.current(21), c.cached);
        EXPECT_EQ(duct.imp->planCacheState(), c.state);
        EXPECT_EQ(fake.blockPathQueries, c.placed ? 1 : 0);
        if (!cached) delete lines;
    }
}

TEST(TevbMultiSegmentCaches, PlanUpdatesRecordAndReleaseTheNestedDisplays) {
    Duct duct;
    FakeRoutines fake;
    ASSERT_TRUE(fake.services);
    const ZkDbObjectId neighbour = duct.d.add(new TevbDbMultiSegmentStyle);
    fake.neighbours = {TevObjectPath(neighbour)};
    const std::vector<TevObjectPath> expected{TevObjectPath(neighbour), TevObjectPath(duct.id)};

    // Only along +Z, not while a drawing is opened, not with the body cache on.
    struct Skipped {
        const char* name;
        ZkGeVector3d view;
        bool opening;
        bool bodyCache;
    } skipped[] = {
        {"side view", ZkGeVector3d::kXAxis, false, false},
        {"-Z", -ZkGeVector3d::kZAxis, false, false},
        {"opening", ZkGeVector3d::kZAxis, true, false},
        {"body cache on", ZkGeVector3d::kZAxis, false, true},
    };
    for (const Skipped& s : skipped) {
        SCOPED_TRACE(s.name);
        fake.services->setOpeningDrawing(s.opening);
        fake.services->state().deferringUpdates = s.bodyCache;
        duct.imp->updatePlanCache(s.view, TevObjectPath(), 0);
        EXPECT_TRUE(duct.imp->nestedDisplayPaths().empty());
        EXPECT_TRUE(fake.pending.empty());
    }
    fake.services->setOpeningDrawing(false);
    fake.services->state().deferringUpdates = false;

    // The member seen directly (its own path, or none): kept under the empty path.
    for (const TevObjectPath& given : {TevObjectPath(), TevObjectPath(duct.id)}) {
        fake.pending.clear();
        duct.imp->updatePlanCache(ZkGeVector3d::kZAxis, given, 0);
        ASSERT_EQ(duct.imp->nestedDisplayPaths().size(), 1u);
        EXPECT_EQ(duct.imp->nestedDisplayPaths().at(TevObjectPath()), expected);
        EXPECT_EQ(fake.pending, expected);
    }

    // A remove along another view changes nothing; along +Z the list is handed on and forgotten.
    fake.pending.clear();
    duct.imp->updatePlanCache(ZkGeVector3d::kXAxis, TevObjectPath(), 1);
    EXPECT_EQ(duct.imp->nestedDisplayPaths().size(), 1u);
    duct.imp->updatePlanCache(ZkGeVector3d::kZAxis, TevObjectPath(), 1);
    EXPECT_TRUE(duct.imp->nestedDisplayPaths().empty());
    EXPECT_EQ(fake.pending, expected);
    fake.pending.clear();
    duct.imp->updatePlanCache(ZkGeVector3d::kZAxis, TevObjectPath(), 1);
    EXPECT_TRUE(fake.pending.empty());
}

TEST(TevbMultiSegmentCaches, NestedDisplaysAreToldOnlyWhenTheServicesCanRebuildThem) {
    struct Case {
        const char* name;
        bool bodyCache;
        bool opening;
        bool pending; // the recorded valid paths reach the pending paths
        bool touched; // the external-reference block references are regenerated
    } cases[] = {
        {"body cache on", true, false, true, false},
        {"a drawing being opened", false, true, false, true},
        {"neither", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Duct duct;
        FakeRoutines fake;
        ASSERT_TRUE(fake.services);
        const ZkDbObjectId neighbour = duct.d.add(new TevbDbMultiSegmentStyle);
        // A recorded path whose object is gone is left out.
        fake.neighbours = {TevObjectPath(neighbour), TevObjectPath(ZkDbObjectId())};
        duct.imp->updatePlanCache(ZkGeVector3d::kZAxis, TevObjectPath(), 0);
        fake.pending.clear();
        fake.services->state().deferringUpdates = c.bodyCache;
        fake.services->setOpeningDrawing(c.opening);
        duct.imp->refreshNestedDisplays();
        const std::vector<TevObjectPath> valid{TevObjectPath(neighbour), TevObjectPath(duct.id)};
        EXPECT_EQ(fake.pending, c.pending ? valid : std::vector<TevObjectPath>{});
        EXPECT_EQ(fake.touched, c.touched ? valid : std::vector<TevObjectPath>{});

        // The block-reference paths that show the member, when its plan-cache graphics are
        // stale, only with the body cache on and no drawing being opened.
        fake.pending.clear();
        fake.blockPaths = {TevObjectPath(neighbour)};
        duct.imp->updateNestedDisplays(ZkGeVector3d::kZAxis, TevObjectPath());
        EXPECT_EQ(fake.pending.size(), c.pending ? 1u : 0u);
        fake.pending.clear();
        duct.imp->updateNestedDisplays(ZkGeVector3d::kXAxis, TevObjectPath());
        EXPECT_TRUE(fake.pending.empty());
    }
}

TEST(TevbMultiSegmentCaches, ErasingAChainTellsTheDisplaysThatShowIt) {
    Duct duct;
    FakeRoutines fake;
    ASSERT_TRUE(fake.services);
    const ZkDbObjectId reference = duct.d.add(new TevbDbMultiSegmentStyle);
    fake.blockPaths = {TevObjectPath(reference)};
    fake.services->state().deferringUpdates = true;
    ASSERT_EQ(duct.duct->erase(true), Zkad::eOk);
    duct.duct->close();
    duct.duct = nullptr;
    EXPECT_EQ(fake.pending, fake.blockPaths);
}

// A chain's haloed-line drawing tells the services that haloed lines were drawn.
TEST(TevbMultiSegmentCaches, DrawingHaloedLinesTellsTheServices) {
    Duct duct;
    FakeRoutines fake;
    ASSERT_TRUE(fake.services);
    fake.services->setPlanCacheInUse(false);
    ZkGiRecorder recorder;
    TevDrawContext context(&recorder, &duct.d.db());
    EXPECT_EQ(duct.imp->drawOwnHaloedLines(&context, false), Zkad::eOk);
    EXPECT_TRUE(fake.services->isPlanCacheInUse());
}

// The flexible duct of the flexible-runs sample drawn in its haloed-line view through a block
// reference turned 0.7, seen along (1,-1,1): its lines are built where the reference places it,
// in the world, and draw what its copy placed there draws. Its bend at (15, 2) is two segments
// whose cut ends lie on one another; of their common edge the kernel's hidden-line pass shows
// the stretch beyond the near segment's outline, up to the bend's outer point, for the world's
// view, and hid it for the view carried into the block and back, one rounding off.
TEST(TevbMultiSegmentCaches, HaloedLinesThroughATurnedReferenceAreThoseOfThePlacedCopy) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
    const ZkDbObjectId member = sampleBuildFlexRuns(db).flex;
    tevbFinishPendingUpdates();
    const int haloed = 13;
    {
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
        ASSERT_TRUE(config);
        ASSERT_EQ(config->configForWrite()->setRepresentation(haloed, "TevbDbDuctFlex",
                                                              "TevbDbDispRepDuctFlexHaloedLine"),
                  Zkad::eOk);
    }
    const ZkDbObjectId block = blockOfMembers(db, {member});
    const ZkDbObjectId ref = appendTurnedReference(
        db, block,
        {"turned 0.7", ZkGePoint3d(300, 200, 10), 0.7, ZkGeVector3d::kZAxis, ZkGeScale3d(1, 1, 1)});
    const ZkGeMatrix3d m = referenceTransform(ref);
    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    const DrawOptions options = DrawOptions().viewKind(haloed).view(view);
    setErased({ref}, true);
    const std::vector<ZkDbObjectId> copies = placeCopiesInModelSpace(db, block, m);
    const std::vector<ZkGiPrimitive> placed = drawnObjects(db, copies, options);
    setErased(copies, true);
    setErased({ref}, false);
    const std::vector<ZkGiPrimitive> seen = drawnThroughReference(db, ref, options);
    // The placed copy shows the stretch: a line of it ends on the bend's outer point, the
    // segments' radius over the cosine of their half turn (3 along, 2 up) above the bend.
    auto endsOnTheOuterPoint = [&](const std::vector<ZkGiPrimitive>& prims) {
        const ZkGePoint3d outer = m * ZkGePoint3d(15, 2 + std::sqrt(13.0) / 3, 0);
        const ZkGePoint3d at = outer - view * outer.asVector().dotProduct(view);
        for (const ZkGiPrimitive& p : prims) {
            const std::vector<ZkGePoint3d> places = drawnPlaces({p});
            for (const ZkGePoint3d* q : {&places.front(), &places.back()})
                if (places.size() > 2 &&
                    (*q - view * q->asVector().dotProduct(view)).distanceTo(at) < 1e-6)
                    return true;
        }
        return false;
    };
    ASSERT_GT(placed.size(), 16u);
    EXPECT_TRUE(endsOnTheOuterPoint(placed));
    EXPECT_TRUE(endsOnTheOuterPoint(seen));
    EXPECT_TRUE(sameShapes(placed, seen, 1e-6, view));
}

} // namespace flex_multisegmentcaches_test

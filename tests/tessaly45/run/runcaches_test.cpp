#include "tessaly45/run/runcaches.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/family/runprops.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/geometry/indexquery.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/graph/graphfixture.h"
#include "tessaly45/run/runs.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/blockreference.h"
#include "zk/db/drawingfile.h"
#include "zk/db/idmapping.h"
#include "zk/db/xref.h"
#include "zk/filer/filertype.h"
#include "zk/gi/recorder.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace run_runcaches_test {

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

// The ducts' haloed-line representation under its registered name, drawing with the family's
// properties (the run representations register the real one; whichever comes first is used).
// Moves a run by a translation, as a user's move does.
void moveRun(const ZkDbObjectId& id, const ZkGeVector3d& by) {
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
    ASSERT_TRUE(run);
    ASSERT_EQ(run->transformBy(ZkGeMatrix3d::translation(by)), Zkad::eOk);
}

class RunCacheDuctHaloedRep : public TevDbDispRep {
public:
    static ZkRxClass* desc() {
        return zkrxPlatformClass("TevbDbDispRepDuctHaloedLine", TevDbDispRep::desc(), &create, 129,
                                 "STAND_IN_REP_Duct");
    }
    ZkRxClass* isA() const override { return desc(); }
    static ZkRxObject* create() { return new RunCacheDuctHaloedRep; }
    ZkRxClass* getDisplayPropsClass() const override {
        return TevbDbDispPropsDuctHaloedLine::desc();
    }
};

std::unique_ptr<TevProfile> rectangle(double w, double h) {
    auto p = std::make_unique<TevProfile>();
    EXPECT_EQ(p->makeRectangle(w, h), Zkad::eOk);
    return p;
}

class RunCacheTest : public GraphDrawingTest {
protected:
    void TearDown() override {
        services->setOpeningDrawing(false);
        services->state().deferringUpdates = false;
        services->setPlanCacheInUse(false);
        GraphDrawingTest::TearDown();
    }

    // A duct from `at` along the x axis turned by `rotation` about z, in model space or the
    // block given.
    ZkDbObjectId addDuct(const ZkGePoint3d& at, double rotation = 0.0,
                         const ZkDbObjectId& block = ZkDbObjectId(), double insulation = 0.0) {
        auto* run = new TevbDbDuct;
        run->getImpForWrite()->setStartProfile(rectangle(4, 2));
        run->getImpForWrite()->setLocation(at);
        run->getImpForWrite()->setRotation(rotation);
        run->getImpForWrite()->setInsulationThickness(insulation);
        return testAppendToBlock(block.isNull() ? db->modelSpaceId() : block, run);
    }
    // The ends of the duct's visible haloed lines left and right of x = 5 (where the test lays a
    // duct across it), drawn in the duct's drawing.
    static std::pair<double, double> haloedEndsAround5(const ZkDbObjectId& duct) {
        ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForRead);
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, duct.database());
        EXPECT_EQ(run->drawHaloedRunBody(&context, false), Zkad::eOk);
        double leftEnd = -1.0, rightStart = 100.0;
        for (const ZkGiPrimitive& p : recorder.primitives())
            for (const ZkGePoint3d& q : p.worldPoints()) {
                if (q.x < 5.0) leftEnd = std::max(leftEnd, q.x);
                if (q.x > 5.0) rightStart = std::min(rightStart, q.x);
            }
        return std::make_pair(leftEnd, rightStart);
    }
    // The ducts' haloed-line display in the drawing (the test's by default), showing the body
    // (component 0) only.
    void showHaloedBodies(ZkDbDatabase* drawing = nullptr) {
        if (!drawing) drawing = db.get();
        tevDisplayConfigId(drawing, true);
        ZkRxClass* repClass = RunCacheDuctHaloedRep::desc();
        const ZkDbObjectId repId = tevRepresentationObjectId(drawing, repClass, true);
        ZkDbObjectPointer<TevDbDispRep> rep(repId, ZkDb::kForRead);
        ASSERT_TRUE(rep);
        ZkDbObjectPointer<TevDbDispProps> props(
            tevDefaultDisplayPropsId(drawing, rep.object(), true), ZkDb::kForWrite);
        ASSERT_TRUE(props);
        TevImpDispProps* imp = props->propsForWrite();
        for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i)
            imp->component(i)->setVisible(i == 0);
    }
    // Puts a value into every cell of the run.
    static void fillCells(TevbImpSegment& run) {
        for (int i = 0; i < TevbImpSegment::kCellCount; ++i) {
            TevCacheKey key;
            key.values = {TevCacheKeyValue::of(static_cast<long long>(i))};
            run.cell(i).reset(key);
            run.cell(i).store(new TevbStorageHaloedLines);
        }
    }
    static std::vector<int> filledCells(const TevbImpSegment& run) {
        std::vector<int> filled;
        for (int i = 0; i < TevbImpSegment::kCellCount; ++i)
            if (run.cell(i).get()) filled.push_back(i);
        return filled;
    }
    static std::vector<int> range(int first, int last) {
        std::vector<int> out;
        for (int i = first; i <= last; ++i)
            out.push_back(i);
        return out;
    }
    // Polylines drawn by a haloed-line draw of the run, visible or hidden ones.
    size_t haloedPolylines(const ZkDbObjectId& id, bool hidden,
                           const ZkGeVector3d& view = ZkGeVector3d::kZAxis) {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        EXPECT_TRUE(run);
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, db.get(), view);
        EXPECT_EQ(run->drawHaloedRunBody(&context, hidden), Zkad::eOk);
        return recorder.primitives().size();
    }
};

// A change of insulation empties every cell and marks the extents stale; while a drawing is
// being opened the haloed-line cells (which may have come from its file) stay.
TEST_F(RunCacheTest, InsulationChangeEmptiesEveryCellOrOnlyBodyCellsWhileOpening) {
    struct Case {
        const char* name;
        bool opening;
        std::vector<int> kept;
    } cases[] = {
        {"editing", false, {}},
        {"opening a drawing", true, range(28, 36)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId id = addDuct({0, 0, 0});
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        TevbImpSegment* imp = run->getImpForWrite();
        imp->updateExtents();
        fillCells(*imp);
        services->setOpeningDrawing(c.opening);
        ASSERT_EQ(run->setInsulationThickness(2.0), Zkad::eOk);
        services->setOpeningDrawing(false);
        EXPECT_EQ(filledCells(*imp), c.kept);
        EXPECT_TRUE(imp->extentsStale());
    }
}

// Moving a run keeps the end-part cells (built in the definitions' coordinates) and empties
// its placed bodies, view bodies and lines.
TEST_F(RunCacheTest, AMoveKeepsTheEndPartCells) {
    const ZkDbObjectId id = addDuct({0, 0, 0});
    using Move = std::function<void(TevbDbSegment&)>;
    const std::pair<const char*, Move> moves[] = {
        {"transform",
         [](TevbDbSegment& r) {
             EXPECT_EQ(r.transformBy(ZkGeMatrix3d::translation({5, 0, 0})), Zkad::eOk);
         }},
        {"location",
         [](TevbDbSegment& r) {
             r.getImpForWrite()->setLocation({1, 2, 3});
         }},
        {"rotation", [](TevbDbSegment& r) { r.getImpForWrite()->setRotation(0.5); }},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.first);
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        fillCells(*run->getImpForWrite());
        move.second(*run.object());
        EXPECT_EQ(filledCells(*run->getImpForWrite()), range(0, 17));
        EXPECT_TRUE(run->getImpForWrite()->graphicsChanged());
    }
}

// Seen through two block references the run caches no plan lines: each draw computes them. One
// reference keeps them.
TEST_F(RunCacheTest, ARunSeenThroughTwoBlockReferencesCachesNoPlanLines) {
    ZkDbObjectId twice, once;
    ASSERT_EQ(zkdbCreateBlock(db.get(), "TWICE", ZkGePoint3d::kOrigin, twice), Zkad::eOk);
    ASSERT_EQ(zkdbCreateBlock(db.get(), "ONCE", ZkGePoint3d::kOrigin, once), Zkad::eOk);
    const ZkDbObjectId shared = addDuct({0, 0, 0}, 0.0, twice);
    const ZkDbObjectId single = addDuct({0, 0, 0}, 0.0, once);
    addReference(twice, {100, 0, 0});
    addReference(twice, {200, 0, 0});
    addReference(once, {300, 0, 0});
    services->processMemberUpdates(db.get(), 0);

    struct Case {
        const char* name;
        ZkDbObjectId id;
        ZkGePoint3d at;
        int32_t count;
        bool cached;
    } cases[] = {
        {"two references", shared, {100, 0, 0}, 2, false},
        {"one reference", single, {300, 0, 0}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbObjectPointer<TevbDbSegment> run(c.id, ZkDb::kForRead);
        ASSERT_TRUE(run);
        auto* imp = const_cast<TevbImpSegment*>(run->getImpForRead());
        imp->enablePlanCache();
        const ZkGeMatrix3d m = ZkGeMatrix3d::translation(c.at.asVector());
        for (int round = 0; round < 2; ++round) {
            bool fromCache = false;
            TevbHaloedLines* lines =
                imp->getHaloedLines(ZkGeVector3d::kZAxis, fromCache, 1, m, false, 0.0);
            ASSERT_NE(lines, nullptr);
            EXPECT_GT(lines->lineCount(), 0);
            EXPECT_EQ(fromCache, c.cached);
            if (!fromCache) delete lines;
        }
        EXPECT_EQ(imp->planCacheCount(), c.count);
        EXPECT_EQ(imp->cell(29).get() != nullptr, c.cached);
        // The nested lines follow the same rule.
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, db.get());
        bool fromCache = false;
        TevbHaloedLines* nested =
            imp->getNestedHaloedLines(&context, ZkGeVector3d::kZAxis, 1, m, 0.0, fromCache);
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(fromCache, c.cached);
        if (!fromCache) delete nested;
        EXPECT_EQ(imp->cell(28).get() != nullptr, c.cached);
    }
}

// The nested plan lines of kind 1 and of kind 0 without offset share one cell: the second
// request answers the lines the first one cached. Kind 0 grown by the insulation is computed
// every time.
TEST_F(RunCacheTest, NestedKindZeroAfterKindOneAndInsulatedPlanLines) {
    const ZkDbObjectId id = addDuct({0, 0, 0}, 0.0, ZkDbObjectId(), 1.0);
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    ASSERT_TRUE(run);
    auto* imp = const_cast<TevbImpSegment*>(run->getImpForRead());
    ZkGiRecorder recorder;
    TevDrawContext context(&recorder, db.get());
    bool first = false, second = false;
    TevbHaloedLines* own = imp->getNestedHaloedLines(&context, ZkGeVector3d::kZAxis, 1,
                                                     ZkGeMatrix3d::kIdentity, 0.0, first);
    TevbHaloedLines* whole = imp->getNestedHaloedLines(&context, ZkGeVector3d::kZAxis, 0,
                                                       ZkGeMatrix3d::kIdentity, 0.0, second);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(whole, own);

    for (int round = 0; round < 2; ++round) {
        bool fromCache = true;
        TevbHaloedLines* insulated = imp->getHaloedLines(ZkGeVector3d::kZAxis, fromCache, 0,
                                                         ZkGeMatrix3d::kIdentity, false, 1.0);
        ASSERT_NE(insulated, nullptr);
        EXPECT_FALSE(fromCache);
        delete insulated;
    }
    // No cell keeps them: the plan cells hold only the kind-1 lines asked for above.
    for (int c : {31, 33, 35})
        EXPECT_EQ(imp->cell(c).get(), nullptr) << "cell " << c;
}

// Two ducts crossing at different heights: the lower, farther one is split where the upper one
// passes over it, and its lines under the upper duct are drawn by the hidden pass; the upper
// duct is neither split nor hidden.
TEST_F(RunCacheTest, CrossingDuctsHaloTheFartherOne) {
    showHaloedBodies();
    const ZkDbObjectId lower = addDuct({0, 0, 0});
    const ZkDbObjectId upper = addDuct({5, -5, 3}, kQuarterTurn);
    services->processMemberUpdates(db.get(), 0);

    // Its own lines, without neighbours.
    size_t plain = 0;
    {
        ZkDbObjectPointer<TevbDbSegment> run(lower, ZkDb::kForRead);
        auto* imp = const_cast<TevbImpSegment*>(run->getImpForRead());
        bool fromCache = false;
        TevbHaloedLines* lines = imp->getHaloedLines(ZkGeVector3d::kZAxis, fromCache, 1,
                                                     ZkGeMatrix3d::kIdentity, false, 0.0);
        ASSERT_NE(lines, nullptr);
        plain = static_cast<size_t>(lines->lineCount());
        if (!fromCache) delete lines;
    }
    EXPECT_GT(haloedPolylines(lower, false), plain);
    EXPECT_GT(haloedPolylines(lower, true), 0u);
    EXPECT_EQ(haloedPolylines(upper, true), 0u);
    // The changed run's draw recorded the neighbour its lines were haloed against.
    {
        ZkDbObjectPointer<TevbDbSegment> run(lower, ZkDb::kForRead);
        const auto& recorded = run->getImpForRead()->dependentPaths();
        ASSERT_EQ(recorded.count(TevObjectPath()), 1u);
        const std::vector<TevObjectPath> expected{TevObjectPath(upper), TevObjectPath(lower)};
        EXPECT_EQ(recorded.at(TevObjectPath()), expected);
    }
    // The neighbour answered its lines through the member's slot.
    ZkDbObjectPointer<TevbDbSegment> top(upper, ZkDb::kForRead);
    bool fromCache = false;
    TevbHaloedLines* given =
        top->getDisplayHaloedLines(ZkGeVector3d::kZAxis, fromCache, ZkGeMatrix3d::kIdentity, 1);
    ASSERT_NE(given, nullptr);
    EXPECT_GT(given->otherLineCount(), 0);
    if (!fromCache) delete given;
}

// Seen obliquely, the outline a duct offers its neighbours is its silhouette, a closed ring of
// six edges round the box (not the edges inside it), and the duct below is hidden under it.
TEST_F(RunCacheTest, SeenObliquelyTheNearerDuctOffersItsSilhouette) {
    showHaloedBodies();
    const ZkDbObjectId lower = addDuct({0, 0, 0});
    const ZkDbObjectId upper = addDuct({5, -5, 3}, kQuarterTurn);
    services->processMemberUpdates(db.get(), 0);
    const ZkGeVector3d view(1, -1, 1);
    {
        ZkDbObjectPointer<TevbDbSegment> run(upper, ZkDb::kForRead);
        auto* imp = const_cast<TevbImpSegment*>(run->getImpForRead());
        bool fromCache = false;
        TevbHaloedLines* got =
            imp->getHaloedLines(view, fromCache, 1, ZkGeMatrix3d::kIdentity, true, 0.0);
        ASSERT_TRUE(got);
        ASSERT_FALSE(fromCache) << "a view other than the plan is not cached";
        std::unique_ptr<TevbHaloedLines> lines(got);
        ASSERT_EQ(lines->otherLineCount(), 6);
        // Each end of an outline line meets exactly one other line's end: the ring is closed.
        std::vector<ZkGePoint3d> ends;
        for (int i = 0; i < lines->otherLineCount(); ++i) {
            ends.push_back(lines->otherLineAt(i)->points().front());
            ends.push_back(lines->otherLineAt(i)->points().back());
        }
        for (const ZkGePoint3d& p : ends)
            EXPECT_EQ(std::count_if(ends.begin(), ends.end(),
                                    [&](const ZkGePoint3d& q) { return q.isEqualTo(p); }),
                      2);
    }
    EXPECT_GT(haloedPolylines(lower, true, view), 0u);
    EXPECT_EQ(haloedPolylines(upper, true, view), 0u);
}

// The dependents protocol: a run's plan update records its neighbours and itself and hands them
// to the services; the remove flag takes the record back out and hands it on again.
TEST_F(RunCacheTest, PlanUpdatesRecordAndReleaseTheDependents) {
    const ZkDbObjectId lower = addDuct({0, 0, 0});
    const ZkDbObjectId upper = addDuct({5, -5, 3}, kQuarterTurn);
    services->processMemberUpdates(db.get(), 0);
    services->setCurrentDatabase(db.get());
    ZkDbObjectPointer<TevbDbSegment> run(lower, ZkDb::kForRead);
    auto* imp = const_cast<TevbImpSegment*>(run->getImpForRead());
    imp->updatePlanCache(ZkGeVector3d::kZAxis, TevObjectPath(), 0);
    const auto& recorded = imp->dependentPaths();
    ASSERT_EQ(recorded.count(TevObjectPath()), 1u);
    const std::vector<TevObjectPath> expected{TevObjectPath(upper), TevObjectPath(lower)};
    EXPECT_EQ(recorded.at(TevObjectPath()), expected);
    EXPECT_EQ(data()->pendingPaths, expected);

    // Other views, and body caching, record nothing.
    data()->pendingPaths.clear();
    imp->updatePlanCache(ZkGeVector3d::kXAxis, TevObjectPath(upper), 0);
    services->state().deferringUpdates = true;
    imp->updatePlanCache(ZkGeVector3d::kZAxis, TevObjectPath(upper), 0);
    EXPECT_EQ(recorded.size(), 1u);
    EXPECT_TRUE(data()->pendingPaths.empty());

    imp->updatePlanCache(ZkGeVector3d::kXAxis, TevObjectPath(), 1);
    EXPECT_TRUE(recorded.empty());
    EXPECT_EQ(data()->pendingPaths, expected);
}

// A haloed draw tells the services that plan caches are in use: from then on a member that a
// new block reference shows is queued, and once the updates are applied it records the
// neighbours it is seen against through that reference. Before any haloed draw nothing is
// queued.
TEST_F(RunCacheTest, AfterAHaloedDrawNestedRunsKeepTheirPlanCaches) {
    showHaloedBodies();
    ZkDbObjectId block;
    ASSERT_EQ(zkdbCreateBlock(db.get(), "NEST", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    const ZkDbObjectId nested = addDuct({0, 0, 0}, 0.0, block);
    const ZkDbObjectId top = addDuct({105, -5, 3}, kQuarterTurn);
    const ZkDbObjectId first = addReference(block, {100, 0, 0});
    services->processMemberUpdates(db.get(), 0);
    ASSERT_FALSE(services->isPlanCacheInUse());
    EXPECT_TRUE(data()->pendingObjects.empty());

    EXPECT_GT(haloedPolylines(top, false), 0u);
    EXPECT_TRUE(services->isPlanCacheInUse());

    const ZkDbObjectId second = addReference(block, {200, 0, 0});
    services->processMemberUpdates(db.get(), 1);
    const TevObjectPath throughSecond(nested, {second});
    EXPECT_EQ(data()->pendingObjects, std::vector<TevObjectPath>{throughSecond});

    // Applying the updates brings the nested run's plan cache up to date for that reference.
    services->setDeferredUpdates(false, false);
    EXPECT_TRUE(data()->pendingObjects.empty());
    ZkDbObjectPointer<TevbDbSegment> run(nested, ZkDb::kForRead);
    ASSERT_TRUE(run);
    const auto& recorded = run->getImpForRead()->dependentPaths();
    ASSERT_EQ(recorded.count(throughSecond), 1u);
    EXPECT_EQ(recorded.at(throughSecond).back(), throughSecond);
    EXPECT_EQ(recorded.count(TevObjectPath(nested, {first})), 0u);
}

// While updates are deferred (the body cache), a run's plan lines are drawn without the halos
// of its neighbours and the neighbours are queued; when the updates are applied the queued
// plan caches are reset and the next draw halos the lines again. A haloed draw does not turn
// the halos off.
TEST_F(RunCacheTest, WhileUpdatesAreDeferredHalosWaitForTheirApplication) {
    showHaloedBodies();
    const ZkDbObjectId lower = addDuct({0, 0, 0});
    const ZkDbObjectId upper = addDuct({5, -5, 3}, kQuarterTurn);
    services->processMemberUpdates(db.get(), 0);

    services->setDeferredUpdates(true, false);
    ASSERT_TRUE(services->isBodyCacheEnabled());
    const size_t deferred = haloedPolylines(lower, false);
    EXPECT_EQ(haloedPolylines(lower, true), 0u);
    const std::vector<TevObjectPath> queued{TevObjectPath(upper), TevObjectPath(lower)};
    EXPECT_EQ(data()->pendingPaths, queued);

    services->setDeferredUpdates(false, false);
    EXPECT_FALSE(services->isBodyCacheEnabled());
    EXPECT_TRUE(services->isPlanCacheInUse());
    EXPECT_TRUE(data()->pendingPaths.empty());
    EXPECT_GT(haloedPolylines(lower, false), deferred);
    EXPECT_GT(haloedPolylines(lower, true), 0u);
}

// The lines a file carries come back into the cells they were taken from, under the keys the
// run asks for them by, and the run draws them from there.
TEST_F(RunCacheTest, FiledPlanLinesComeBackIntoTheirCells) {
    ASSERT_EQ(tevbSetSaveCachedGraphics(db.get(), true, false), Zkad::eOk);
    const ZkDbObjectId id = addDuct({0, 0, 0});
    std::vector<uint8_t> bytes;
    int lineCount = 0;
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        auto* imp = const_cast<TevbImpSegment*>(run->getImpForRead());
        bool fromCache = false;
        TevbHaloedLines* lines = imp->getHaloedLines(ZkGeVector3d::kZAxis, fromCache, 1,
                                                     ZkGeMatrix3d::kIdentity, false, 0.0);
        ASSERT_NE(lines, nullptr);
        ASSERT_TRUE(fromCache);
        lineCount = lines->lineCount();
        bytes = dwgBytes(*run.object(), ZkDb::kFileFiler);
    }
    ZkDbObjectId copyId;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        auto* added = new TevbDbDuct;
        ASSERT_EQ(space->appendZkDbEntity(copyId, added), Zkad::eOk);
        added->close();
    }
    ZkDbObjectPointer<TevbDbDuct> back(copyId, ZkDb::kForWrite);
    ASSERT_TRUE(back);
    ASSERT_EQ(readDwgBytes(*back.object(), bytes, ZkDb::kFileFiler), Zkad::eOk);
    TevbImpSegment* imp = back->getImpForWrite();
    auto* stored = TevbStorageHaloedLines::cast(imp->cell(29).get());
    ASSERT_NE(stored, nullptr);
    ASSERT_NE(stored->haloedLines(), nullptr);
    EXPECT_EQ(stored->haloedLines()->lineCount(), lineCount);
    EXPECT_FALSE(imp->isPlanGraphicsStored());
    bool fromCache = false;
    EXPECT_EQ(imp->getHaloedLines(ZkGeVector3d::kZAxis, fromCache, 1, ZkGeMatrix3d::kIdentity,
                                  false, 0.0),
              stored->haloedLines());
    EXPECT_TRUE(fromCache);
}

// A drawing saved with cached graphics and opened again by the host (which reads it before it
// becomes the working drawing) draws the run's plan lines from the filed cells; a drawing read
// while another one is working (an external reference) keeps none.
TEST_F(RunCacheTest, SavedWithCachedGraphicsAndReopenedTheLinesComeBack) {
    ASSERT_EQ(tevbSetSaveCachedGraphics(db.get(), true, false), Zkad::eOk);
    const ZkDbObjectId id = addDuct({0, 0, 0});
    int lineCount = 0;
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        auto* imp = const_cast<TevbImpSegment*>(run->getImpForRead());
        bool fromCache = false;
        TevbHaloedLines* lines = imp->getHaloedLines(ZkGeVector3d::kZAxis, fromCache, 1,
                                                     ZkGeMatrix3d::kIdentity, false, 0.0);
        ASSERT_NE(lines, nullptr);
        ASSERT_TRUE(fromCache);
        lineCount = lines->lineCount();
    }
    const std::string path = ::testing::TempDir() + "runcaches_reopen." +
                             std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                             "." + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".vdw";
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), path), Zkad::eOk);
    struct Case {
        const char* name;
        bool anotherWorking;
        bool kept;
    } cases[] = {{"opened by the host", false, true}, {"read into another drawing", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zkdbSetWorkingDatabase(c.anotherWorking ? db.get() : nullptr);
        std::unique_ptr<ZkDbDatabase> reopened;
        const Zkad::ErrorStatus es = zkdbOpenDrawingFile(path, reopened);
        zkdbSetWorkingDatabase(db.get());
        ASSERT_EQ(es, Zkad::eOk);
        ZkDbObjectPointer<TevbDbSegment> run(reopened->getObjectId(id.handle()), ZkDb::kForRead);
        ASSERT_TRUE(run);
        auto* imp = const_cast<TevbImpSegment*>(run->getImpForRead());
        auto* stored = TevbStorageHaloedLines::cast(imp->cell(29).get());
        EXPECT_EQ(stored != nullptr, c.kept);
        if (!stored) continue;
        ASSERT_NE(stored->haloedLines(), nullptr);
        EXPECT_EQ(stored->haloedLines()->lineCount(), lineCount);
        run.close();
    }
    std::remove(path.c_str());
}

// With the drawing's visible lines trimmed, the lower duct's lines stop the drawing's gap short
// of the upper duct's outline (x from 3 to 7) on either side.
TEST_F(RunCacheTest, TheFartherDuctKeepsTheDrawingsGapFromTheNearerOne) {
    showHaloedBodies();
    ASSERT_EQ(tevbSetSettingsBit15(db.get(), true, false), Zkad::eOk);
    ASSERT_EQ(tevbSetHaloedLinesGap(db.get(), 0.5, false), Zkad::eOk);
    const ZkDbObjectId lower = addDuct({0, 0, 0});
    addDuct({5, -5, 3}, kQuarterTurn);
    services->processMemberUpdates(db.get(), 0);
    ZkDbObjectPointer<TevbDbSegment> run(lower, ZkDb::kForRead);
    ZkGiRecorder recorder;
    TevDrawContext context(&recorder, db.get());
    ASSERT_EQ(run->drawHaloedRunBody(&context, false), Zkad::eOk);
    double leftEnd = -1.0, rightStart = 100.0;
    for (const ZkGiPrimitive& p : recorder.primitives()) {
        const std::vector<ZkGePoint3d> points = p.worldPoints();
        for (const ZkGePoint3d& q : points) {
            EXPECT_FALSE(q.x > 2.5 + 1e-6 && q.x < 7.5 - 1e-6) << q.x << ", " << q.y;
            if (q.x < 5.0) leftEnd = std::max(leftEnd, q.x);
            if (q.x > 5.0) rightStart = std::min(rightStart, q.x);
        }
    }
    EXPECT_NEAR(leftEnd, 2.5, 1e-6);
    EXPECT_NEAR(rightStart, 7.5, 1e-6);
}

// The gap and the trimming are the drawing's settings of the moment: changed after a draw, the
// next draw follows them, as a new drawing's first draw does.
TEST_F(RunCacheTest, AChangedGapOrTrimmingTakesEffectAtTheNextDraw) {
    showHaloedBodies();
    ASSERT_EQ(tevbSetSettingsBit15(db.get(), true, false), Zkad::eOk);
    ASSERT_EQ(tevbSetHaloedLinesGap(db.get(), 0.5, false), Zkad::eOk);
    const ZkDbObjectId lower = addDuct({0, 0, 0});
    addDuct({5, -5, 3}, kQuarterTurn);
    services->processMemberUpdates(db.get(), 0);
    auto ends = [&] { return haloedEndsAround5(lower); };
    auto first = ends();
    EXPECT_NEAR(first.first, 2.5, 1e-6);
    EXPECT_NEAR(first.second, 7.5, 1e-6);
    ASSERT_EQ(tevbSetHaloedLinesGap(db.get(), 1.5, false), Zkad::eOk);
    auto wider = ends();
    EXPECT_NEAR(wider.first, 1.5, 1e-6);
    EXPECT_NEAR(wider.second, 8.5, 1e-6);
    // Untrimmed, the lines run on to the upper duct's outline.
    ASSERT_EQ(tevbSetSettingsBit15(db.get(), false, false), Zkad::eOk);
    auto untrimmed = ends();
    EXPECT_NEAR(untrimmed.first, 3.0, 1e-6);
    EXPECT_NEAR(untrimmed.second, 7.0, 1e-6);
}

// A drawing saved with its cached graphics and opened again by the host: the gap changed in the
// drawing's settings, before anything asks the duct or after one ask, is the gap of the next
// draw.
TEST_F(RunCacheTest, AReopenedDrawingsHaloedLinesTakeAChangedGap) {
    showHaloedBodies();
    ASSERT_EQ(tevbSetSaveCachedGraphics(db.get(), true, false), Zkad::eOk);
    ASSERT_EQ(tevbSetSettingsBit15(db.get(), true, false), Zkad::eOk);
    ASSERT_EQ(tevbSetHaloedLinesGap(db.get(), 0.5, false), Zkad::eOk);
    const ZkDbObjectId lower = addDuct({0, 0, 0});
    addDuct({5, -5, 3}, kQuarterTurn);
    services->processMemberUpdates(db.get(), 0);
    const auto first = haloedEndsAround5(lower);
    EXPECT_NEAR(first.first, 2.5, 1e-6);
    EXPECT_NEAR(first.second, 7.5, 1e-6);
    for (bool askedFirst : {false, true}) {
        SCOPED_TRACE(askedFirst ? "asked once first" : "edited first");
        ReopenedDrawing reopened = saveAndReopenAsTheHostOpens(*db);
        ASSERT_EQ(reopened.status, Zkad::eOk);
        // The opened drawing's members enter its member index, where the halo finds them.
        services->processMemberUpdates(reopened.db.get(), 0);
        const ZkDbObjectId back = reopened.idOf(lower);
        if (askedFirst) {
            const auto filed = haloedEndsAround5(back);
            EXPECT_NEAR(filed.first, 2.5, 1e-6);
        }
        ASSERT_EQ(tevbSetHaloedLinesGap(reopened.db.get(), 1.5, false), Zkad::eOk);
        const auto wider = haloedEndsAround5(back);
        EXPECT_NEAR(wider.first, 1.5, 1e-6);
        EXPECT_NEAR(wider.second, 8.5, 1e-6);
    }
}

// Writing the run through a filer that is not a file, copy, clone or purge filer (an undo or
// wblock record, a bag) drops its nested plan lines, which are drawn against its neighbours of
// the moment; the others keep every cell.
TEST_F(RunCacheTest, OtherWritersDropTheNestedPlanLines) {
    const ZkDbObjectId id = addDuct({0, 0, 0});
    struct Case {
        ZkDb::FilerType type;
        std::vector<int> dropped;
    } cases[] = {
        {ZkDb::kFileFiler, {}},
        {ZkDb::kCopyFiler, {}},
        {ZkDb::kDeepCloneFiler, {}},
        {ZkDb::kPurgeFiler, {}},
        {ZkDb::kUndoFiler, {28, 30, 32, 34, 36}},
        {ZkDb::kWblockCloneFiler, {28, 30, 32, 34, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        TevbImpSegment* imp = run->getImpForWrite();
        fillCells(*imp);
        EXPECT_FALSE(dwgBytes(*run.object(), c.type).empty());
        std::vector<int> expected;
        for (int i = 0; i < TevbImpSegment::kCellCount; ++i)
            if (std::find(c.dropped.begin(), c.dropped.end(), i) == c.dropped.end())
                expected.push_back(i);
        EXPECT_EQ(filledCells(*imp), expected);
    }
}

// An erased run hands the neighbours recorded against it to the services, so that they draw
// their lines again without it.
TEST_F(RunCacheTest, ErasingARunHandsItsDependentsOn) {
    const ZkDbObjectId lower = addDuct({0, 0, 0});
    const ZkDbObjectId upper = addDuct({5, -5, 3}, kQuarterTurn);
    services->processMemberUpdates(db.get(), 0);
    services->setCurrentDatabase(db.get());
    {
        ZkDbObjectPointer<TevbDbSegment> run(lower, ZkDb::kForRead);
        const_cast<TevbImpSegment*>(run->getImpForRead())
            ->updatePlanCache(ZkGeVector3d::kZAxis, TevObjectPath(), 0);
    }
    data()->pendingPaths.clear();
    services->state().deferringUpdates = true;
    {
        ZkDbObjectPointer<TevbDbSegment> run(lower, ZkDb::kForWrite);
        ASSERT_TRUE(run);
        ASSERT_EQ(run->erase(true), Zkad::eOk);
    }
    const std::vector<TevObjectPath> expected{TevObjectPath(upper), TevObjectPath(lower)};
    EXPECT_EQ(data()->pendingPaths, expected);
}

// An insert of a drawing file whose block reference shows a duct crossing above one of the
// working drawing's defers the working drawing's updates until its next set-up. A drawing that
// closes before then (the inserted file let go, or another one the user had open) empties its
// own pending updates, not the working drawing's: after the set-up the lower duct's halo lines
// are drawn again against the inserted duct.
TEST_F(RunCacheTest, AnotherDrawingClosingKeepsTheWorkingDrawingsDeferredUpdates) {
    struct Case {
        const char* closing;
        bool insertedFile;
        const char* block;
        double x; // where the case's ducts cross, apart from the other case's
    } cases[] = {{"the inserted file", true, "NEST", 100},
                 {"a drawing open beside", false, "BESIDE", 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.closing);
        showHaloedBodies();
        const ZkDbObjectId lower = addDuct({c.x, 0, 0});
        auto inserted = std::make_unique<ZkDbDatabase>();
        auto beside = std::make_unique<ZkDbDatabase>();
        prepare(inserted.get());
        prepare(beside.get());
        ZkDbObjectId block;
        ASSERT_EQ(zkdbCreateBlock(inserted.get(), c.block, ZkGePoint3d::kOrigin, block), Zkad::eOk);
        const ZkDbObjectId nested = addDuct({5, -5, 3}, kQuarterTurn, block);
        testAppendToBlock(inserted->modelSpaceId(), new ZkDbBlockReference({c.x, 0, 0}, block));
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get()), ZkRx::kRetOK);
        // Drawn once with nothing above it: the lower duct keeps lines with no halo.
        EXPECT_EQ(haloedPolylines(lower, true), 0u);
        ASSERT_TRUE(services->isPlanCacheInUse());

        ZkDbIdMapping mapping;
        ASSERT_EQ(db->insert(inserted.get(), mapping), Zkad::eOk);
        ZkDbIdPair copied(nested, ZkDbObjectId(), false);
        ASSERT_TRUE(mapping.compute(copied));
        ASSERT_TRUE(data()->updatesOutstanding);
        ASSERT_EQ(data()->pendingObjects.size(), 1u);
        EXPECT_EQ(data()->pendingObjects.front().leaf, copied.value());
        std::unique_ptr<ZkDbDatabase>& closing = c.insertedFile ? inserted : beside;
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kUnloadDwgMsg, closing.get()), ZkRx::kRetOK);
        closing.reset();
        EXPECT_EQ(data()->pendingObjects.size(), 1u);

        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get()), ZkRx::kRetOK);
        EXPECT_FALSE(services->isDeferringUpdates());
        EXPECT_GT(haloedPolylines(lower, true), 0u);
        tevbRegenerationRequests().clear();
    }
}

// Two inserts in a row, with no set-up of the working drawing between them: the second one
// keeps the updates the first one deferred, whether its own file holds a duct crossing another
// of the working drawing's or no member at all. After the set-up every lower duct draws its
// halo against the inserted duct above it.
TEST_F(RunCacheTest, ASecondInsertKeepsTheFirstInsertsDeferredUpdates) {
    // A drawing holding one reference at x to a block named `name`, with a duct crossing above
    // the origin of the block when `withDuct` is set.
    auto fileWithBlock = [this](const char* name, double x, bool withDuct) {
        auto file = std::make_unique<ZkDbDatabase>();
        prepare(file.get());
        ZkDbObjectId block;
        EXPECT_EQ(zkdbCreateBlock(file.get(), name, ZkGePoint3d::kOrigin, block), Zkad::eOk);
        if (withDuct) addDuct({5, -5, 3}, kQuarterTurn, block);
        testAppendToBlock(file->modelSpaceId(), new ZkDbBlockReference({x, 0, 0}, block));
        return file;
    };
    struct Case {
        const char* second;
        bool secondHasDuct;
        const char* blocks[2];
        double x; // where the case's ducts cross, apart from the other case's
        size_t pendingAfterSecond;
    } cases[] = {{"a file whose duct crosses another duct", true, {"FIRST_A", "SECOND_A"}, 100, 2},
                 {"a file without members", false, {"FIRST_B", "SECOND_B"}, 300, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        showHaloedBodies();
        const ZkDbObjectId firstLower = addDuct({c.x, 0, 0});
        const ZkDbObjectId secondLower = addDuct({c.x + 50, 0, 0});
        std::unique_ptr<ZkDbDatabase> first = fileWithBlock(c.blocks[0], c.x, true);
        std::unique_ptr<ZkDbDatabase> second =
            fileWithBlock(c.blocks[1], c.x + 50, c.secondHasDuct);
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get()), ZkRx::kRetOK);
        EXPECT_EQ(haloedPolylines(firstLower, true), 0u);
        EXPECT_EQ(haloedPolylines(secondLower, true), 0u);
        ASSERT_TRUE(services->isPlanCacheInUse());

        ZkDbIdMapping firstMapping, secondMapping;
        ASSERT_EQ(db->insert(first.get(), firstMapping), Zkad::eOk);
        ASSERT_TRUE(data()->updatesOutstanding);
        ASSERT_EQ(data()->pendingObjects.size(), 1u);
        ASSERT_EQ(db->insert(second.get(), secondMapping), Zkad::eOk);
        EXPECT_TRUE(data()->updatesOutstanding);
        EXPECT_TRUE(services->isDeferringUpdates());
        EXPECT_EQ(data()->pendingObjects.size(), c.pendingAfterSecond);

        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get()), ZkRx::kRetOK);
        EXPECT_FALSE(services->isDeferringUpdates());
        EXPECT_GT(haloedPolylines(firstLower, true), 0u);
        EXPECT_EQ(haloedPolylines(secondLower, true) > 0u, c.secondHasDuct);
        tevbRegenerationRequests().clear();
    }
}

} // namespace

// A duct drawn in the haloed view draws as a fresh drawing does after a member enters or leaves
// the index where it crosses: a duct appended across it cuts its gap, a crossing block reference
// erased takes the gap with it; and the undo and redo of either bring back what was drawn
// before and after.
TEST_F(RunCacheTest, ADrawnDuctFollowsNeighboursEnteringAndLeavingAcrossIt) {
    showHaloedBodies();
    db->setUndoRecording(true);
    auto draws = [&](const ZkDbObjectId& id) {
        services->processMemberUpdates(db.get(), 0);
        return haloedPolylines(id, false) + haloedPolylines(id, true);
    };
    // The counts of a fresh duct, alone and crossed, each far from the others.
    const size_t alone = draws(addDuct({0, 100, 0}));
    const ZkDbObjectId crossedFresh = addDuct({0, 200, 0});
    addDuct({5, 195, 3}, kQuarterTurn);
    const size_t crossed = draws(crossedFresh);
    ASSERT_NE(alone, crossed) << "the crossing duct cuts a gap";

    const ZkDbObjectId block = addBlock("CROSSING");
    addDuct({0, -5, 3}, kQuarterTurn, block);
    const ZkDbObjectId appendedTo = addDuct({0, 0, 0});
    const ZkDbObjectId erasedFrom = addDuct({0, 300, 0});
    const ZkDbObjectId reference = addReference(block, {5, 300, 0});
    EXPECT_EQ(draws(appendedTo), alone);
    EXPECT_EQ(draws(erasedFrom), crossed);
    struct Case {
        const char* name;
        ZkDbObjectId drawn;
        std::function<void()> edit;
        size_t before, after;
    } cases[] = {
        {"a duct appended across", appendedTo,
         [&] {
             addDuct({5, -5, 3}, kQuarterTurn);
         },
         alone, crossed},
        {"a crossing block reference erased", erasedFrom,
         [&] {
             ZkDbObjectPointer<ZkDbBlockReference> ref(reference, ZkDb::kForWrite);
             ASSERT_TRUE(ref);
             ASSERT_EQ(ref->erase(), Zkad::eOk);
         },
         crossed, alone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Recorded from here: the undo goes back to what was drawn before the edit.
        db->setUndoRecording(false);
        db->setUndoRecording(true);
        EXPECT_EQ(draws(c.drawn), c.before);
        c.edit();
        EXPECT_EQ(draws(c.drawn), c.after);
        ASSERT_EQ(db->undo(), Zkad::eOk);
        EXPECT_EQ(draws(c.drawn), c.before) << "undone";
        ASSERT_EQ(db->redo(), Zkad::eOk);
        EXPECT_EQ(draws(c.drawn), c.after) << "redone";
    }
    db->setUndoRecording(false);
}

// A drawn duct's haloed lines stand while no member enters, moves in or leaves the region its
// neighbours were looked for in: a duct appended, moved or erased far away leaves every one of
// them kept; a duct appended across it, or a far duct moved across it, ends those made beside
// its neighbours (the lines it offers its neighbours stand on itself alone).
TEST_F(RunCacheTest, ADrawnDuctsHaloedLinesStandWhileNothingChangesInTheirRegion) {
    showHaloedBodies();
    // The haloed lines the duct keeps, counted while they still stand.
    auto keptHaloedLines = [&](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        EXPECT_TRUE(run);
        size_t kept = 0;
        for (int i = 0; i < TevbImpSegment::kCellCount; ++i) {
            const TevCacheCell& cell = run->getImpForRead()->cell(i);
            if (cell.getState() == TevCacheCell::kCurrent &&
                TevbStorageHaloedLines::cast(cell.get()))
                ++kept;
        }
        return kept;
    };
    auto drawn = [&](const ZkDbObjectId& id) {
        services->processMemberUpdates(db.get(), 0);
        return haloedPolylines(id, false) + haloedPolylines(id, true);
    };
    const ZkDbObjectId lower = addDuct({0, 0, 0});
    addDuct({5, -5, 3}, kQuarterTurn);
    const ZkDbObjectId far = addDuct({2000, 2000, 0});
    const size_t crossed = drawn(lower);
    ASSERT_GT(haloedPolylines(lower, true), 0u) << "the crossing duct cuts a gap";
    auto moveFar = [&](const ZkGeVector3d& by) { moveRun(far, by); };
    struct Case {
        const char* name;
        std::function<void()> edit;
        bool keeps;
    } cases[] = {
        {"a duct appended far away",
         [&] {
             addDuct({3000, 0, 0});
         },
         true},
        {"a far duct moved far away",
         [&] {
             moveFar({0, 100, 0});
         },
         true},
        {"a far duct erased",
         [&] {
             const ZkDbObjectId gone = addDuct({0, 3000, 0});
             drawn(lower);
             ZkDbObjectPointer<TevbDbSegment> run(gone, ZkDb::kForWrite);
             ASSERT_TRUE(run);
             ASSERT_EQ(run->erase(), Zkad::eOk);
         },
         true},
        {"a far duct moved across it",
         [&] {
             moveFar({-2000, -2100, 3});
         },
         false},
        {"a duct appended across it",
         [&] {
             addDuct({1, -5, 3}, kQuarterTurn);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drawn(lower);
        const size_t kept = keptHaloedLines(lower);
        ASSERT_GT(kept, 0u) << "drawn, the duct keeps its haloed lines";
        c.edit();
        services->processMemberUpdates(db.get(), 0);
        if (c.keeps)
            EXPECT_EQ(keptHaloedLines(lower), kept);
        else
            EXPECT_LT(keptHaloedLines(lower), kept);
        if (c.keeps) EXPECT_EQ(drawn(lower), crossed);
    }
}

// An edit reaches a drawn duct's haloed lines through the members' own notices and what a
// command's end carries out (the pending member updates), with no registration of every member
// as an open makes: a duct moved across it, moved away and appended across it, each drawn as a
// fresh duct crossed, or alone, draws.
TEST_F(RunCacheTest, AnEditReachesTheHaloedLinesWithOnlyTheCommandsEndCarriedOut) {
    showHaloedBodies();
    auto drawn = [&](const ZkDbObjectId& id) {
        return haloedPolylines(id, false) + haloedPolylines(id, true);
    };
    // The references, registered as an open registers them: a fresh duct alone, and crossed.
    const ZkDbObjectId aloneFresh = addDuct({0, 100, 0});
    const ZkDbObjectId crossedFresh = addDuct({0, 200, 0});
    addDuct({5, 195, 3}, kQuarterTurn);
    const ZkDbObjectId lower = addDuct({0, 0, 0});
    const ZkDbObjectId far = addDuct({2000, 2000, 0}, kQuarterTurn);
    services->processMemberUpdates(db.get(), 0);
    const size_t alone = drawn(aloneFresh);
    const size_t crossed = drawn(crossedFresh);
    ASSERT_GT(haloedPolylines(crossedFresh, true), 0u) << "the crossing duct cuts a gap";
    ASSERT_NE(alone, crossed);
    ASSERT_EQ(drawn(lower), alone);
    auto moveFar = [&](const ZkGeVector3d& by) { moveRun(far, by); };
    struct Case {
        const char* name;
        std::function<void()> edit;
        size_t after;
    } cases[] = {
        {"a far duct moved across it",
         [&] {
             moveFar({-1995, -2005, 3});
         },
         crossed},
        {"moved away again",
         [&] {
             moveFar({1995, 2005, -3});
         },
         alone},
        {"a duct appended across it",
         [&] {
             addDuct({5, -5, 3}, kQuarterTurn);
         },
         crossed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        services->setDeferredUpdates(false, true);
        EXPECT_EQ(drawn(lower), c.after);
    }
}

// A duct haloed against a duct of an external reference: the referenced drawing reloaded,
// unloaded and loaded again, each time freed while the duct's haloed lines and the member index
// had read from it. After each, the duct draws as the reference now shows (the crossing's gap,
// then none, then the gap again), the member index answers a query, and a duct of the drawing's
// own moves and moves back.
TEST_F(RunCacheTest, AReloadedOrUnloadedReferenceEndsWhatWasKeptFromItsDrawing) {
    showHaloedBodies();
    const std::string file = ::testing::TempDir() + "runcaches_xref." +
                             std::to_string(reinterpret_cast<uintptr_t>(this)) + ".vdw";
    {
        auto referenced = std::make_unique<ZkDbDatabase>();
        prepare(referenced.get());
        showHaloedBodies(referenced.get());
        addDuct({5, -5, 3}, kQuarterTurn, referenced->modelSpaceId());
        ASSERT_EQ(zkdbSaveDrawingFile(referenced.get(), file), Zkad::eOk);
        zkdbSetWorkingDatabase(db.get());
    }
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db.get()), ZkRx::kRetOK);
    const ZkDbObjectId lower = addDuct({0, 0, 0});
    const ZkDbObjectId other = addDuct({0, 100, 0});
    auto draws = [&](const ZkDbObjectId& id) {
        services->processMemberUpdates(db.get(), 0);
        return haloedPolylines(id, false) + haloedPolylines(id, true);
    };
    const size_t alone = draws(lower);
    ZkDbObjectId block;
    ASSERT_EQ(zkdbAttachXref(block, db.get(), file, "CROSSING"), Zkad::eOk);
    addReference(block, {0, 0, 0});
    const size_t crossed = draws(lower);
    ASSERT_NE(crossed, alone) << "the referenced duct cuts a gap";
    ASSERT_GT(haloedPolylines(lower, true), 0u);

    // The members the member index finds around the duct, by whether they are the drawing's own.
    auto indexed = [&] {
        std::vector<ZkDbObjectId> ids;
        tevbQueryIdsInBox(data()->getMemberIndex(), ids, {-50, -50, -50}, {50, 50, 50});
        size_t referencedMembers = 0;
        for (const ZkDbObjectId& id : ids)
            if (id.database() != db.get()) ++referencedMembers;
        return std::make_pair(ids.size() - referencedMembers, referencedMembers);
    };
    ASSERT_EQ(indexed(), std::make_pair(size_t(1), size_t(1)));
    struct Case {
        const char* name;
        std::function<Zkad::ErrorStatus()> step;
        size_t drawn, referencedMembers;
    } cases[] = {
        {"reloaded", [&] { return zkdbReloadXref(block); }, crossed, 1},
        {"unloaded", [&] { return zkdbUnloadXref(block); }, alone, 0},
        {"loaded again", [&] { return zkdbReloadXref(block); }, crossed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.step(), Zkad::eOk);
        EXPECT_EQ(draws(lower), c.drawn);
        EXPECT_EQ(indexed(), std::make_pair(size_t(1), c.referencedMembers));
        for (double dx : {30.0, -30.0}) {
            ZkDbObjectPointer<TevbDbSegment> run(other, ZkDb::kForWrite);
            ASSERT_TRUE(run);
            ASSERT_EQ(run->transformBy(ZkGeMatrix3d::translation({dx, 0, 0})), Zkad::eOk);
            run.close();
            services->processMemberUpdates(db.get(), 0);
        }
        EXPECT_EQ(draws(lower), c.drawn);
    }
    std::remove(file.c_str());
}

} // namespace run_runcaches_test

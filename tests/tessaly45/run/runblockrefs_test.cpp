// A run drawn through block references: every view kind lands where the reference puts the run,
// whatever the run's plan-cache count, the order the references are drawn in, and before and
// after an edit.

#include "tessaly45/run/familydisplayfixture.h"

#include "support/drawone.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/run/segment.h"
#include "tevdisplay/dispconfig.h"
#include "zk/db/blockreference.h"
#include "zk/db/drawingfile.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/frame/services.h"
#include <cstdio>
#include <memory>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace run_runblockrefs_test {

namespace {

constexpr double kQuarterTurn = 1.5707963267948966;

struct Box {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    bool empty() const { return x0 > x1; }
    void add(const ZkGePoint3d& p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    bool holds(const Box& inner, double tol) const {
        return inner.x0 >= x0 - tol && inner.x1 <= x1 + tol && inner.y0 >= y0 - tol &&
               inner.y1 <= y1 + tol;
    }
    bool sameAs(const Box& other, double tol) const {
        return std::fabs(x0 - other.x0) <= tol && std::fabs(x1 - other.x1) <= tol &&
               std::fabs(y0 - other.y0) <= tol && std::fabs(y1 - other.y1) <= tol;
    }
    std::string text() const {
        return "x " + std::to_string(x0) + ".." + std::to_string(x1) + ", y " + std::to_string(y0) +
               ".." + std::to_string(y1);
    }
};

// The view kinds the runs are configured for here: plan (1), model (2), 1-line (11), 2-line (12)
// and haloed lines (13), each with the family's representation of the suffix given.
struct ViewKind {
    int kind;
    const char* rep;
    bool fillsTheBody; // draws the body's outline, not only its centre line
};
const ViewKind kKinds[] = {
    {1, "2Line", true},  {2, "Model", true},       {11, "1Line", false},
    {12, "2Line", true}, {13, "HaloedLine", true},
};
const char* const kFamilies[] = {"Duct", "Pipe", "CableTray", "Conduit"};

class RunBlockReferenceTest : public FamilyDisplayTest {
protected:
    void SetUp() override {
        FamilyDisplayTest::SetUp();
        for (const char* family : kFamilies)
            for (const ViewKind& k : kKinds)
                showAs(k.kind, family, k.rep);
    }

    // A run 40 long on the test's profile (with its family's style when it has one) in a block
    // referenced at the origin, at (100,0,0) and turned a quarter at (0,100,0).
    void placeInBlock(TevbDbSegment* run, const ZkDbObjectId& style) {
        ASSERT_EQ(zkdbCreateBlock(db.get(), "RUNS", ZkGePoint3d::kOrigin, block), Zkad::eOk);
        TevbImpSegment* imp = run->getImpForWrite();
        if (!style.isNull()) imp->setStyleId(style);
        EXPECT_EQ(imp->setProfile(rectId), Zkad::eOk);
        EXPECT_EQ(imp->setLineLength(40), Zkad::eOk);
        run_ = testAppendToBlock(block, run);
        refs = {addReference(block, {0, 0, 0}), addReference(block, {100, 0, 0}),
                addReference(block, {0, 100, 0})};
        ZkDbObjectPointer<ZkDbBlockReference> turned(refs[2], ZkDb::kForWrite);
        ASSERT_EQ(turned->setRotation(kQuarterTurn), Zkad::eOk);
    }

    // The box of what a draw of the reference leaves in the view kind.
    Box drawn(const ZkDbObjectId& ref, int kind) {
        OneDraw draw(db.get(), DrawOptions().viewKind(kind));
        EXPECT_TRUE(draw.context().drawEntity(ref));
        Box box;
        for (const ZkGiPrimitive& p : draw.primitives())
            for (const ZkGePoint3d& q : p.worldPoints())
                box.add(q);
        return box;
    }

    // Drawn in three orders, at every count the run can hold (the references known to the
    // member index or not, the plan cache enabled or not), before and after an edit, each
    // reference's lines lie in its own model box (and fill it where the view shows the body).
    void expectEveryViewWhereItsReferencePutsTheRun() {
        const std::vector<std::vector<size_t>> orders = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
        struct Start {
            const char* name;
            bool counted; // the member index knows the references
            bool enabled; // the plan cache is enabled first (count 1)
        } starts[] = {
            {"uncounted", false, false},
            {"uncounted, plan cache on", false, true},
            {"counted", true, false},
            {"counted, plan cache on", true, true},
        };
        double length = 40;
        for (const Start& s : starts) {
            if (s.counted) services->processMemberUpdates(db.get(), 0);
            for (int edit = 0; edit < 2; ++edit) {
                if (edit) {
                    length += 5;
                    ZkDbObjectPointer<TevbDbSegment> run(run_, ZkDb::kForWrite);
                    ASSERT_EQ(run->getImpForWrite()->setLineLength(length), Zkad::eOk);
                }
                if (s.enabled) {
                    ZkDbObjectPointer<TevbDbSegment> run(run_, ZkDb::kForWrite);
                    run->getImpForWrite()->enablePlanCache();
                }
                for (const std::vector<size_t>& order : orders)
                    for (const ViewKind& k : kKinds) {
                        std::vector<Box> model;
                        for (const ZkDbObjectId& ref : refs)
                            model.push_back(drawn(ref, 2));
                        for (size_t i : order) {
                            SCOPED_TRACE(std::string(s.name) + (edit ? ", edited" : "") +
                                         ", kind " + std::to_string(k.kind) + ", reference " +
                                         std::to_string(i) + ", first " + std::to_string(order[0]));
                            const Box got = drawn(refs[i], k.kind);
                            ASSERT_FALSE(got.empty());
                            EXPECT_TRUE(model[i].holds(got, 0.01))
                                << got.text() << " in " << model[i].text();
                            if (k.fillsTheBody) {
                                EXPECT_TRUE(got.sameAs(model[i], 0.01))
                                    << got.text() << " vs " << model[i].text();
                            }
                        }
                    }
            }
        }
    }

    ZkDbObjectId block, run_;
    std::vector<ZkDbObjectId> refs;
};

TEST_F(RunBlockReferenceTest, EveryViewOfADuctLandsWhereItsReferencePutsIt) {
    placeInBlock(new TevbDbDuct, ductStyle);
    expectEveryViewWhereItsReferencePutsTheRun();
}

TEST_F(RunBlockReferenceTest, EveryViewOfAPipeLandsWhereItsReferencePutsIt) {
    placeInBlock(new TevbDbPipe, addStyle<TevbDbPipeStyle, TevbDictPipeStyle>(rectId));
    expectEveryViewWhereItsReferencePutsTheRun();
}

TEST_F(RunBlockReferenceTest, EveryViewOfACableTrayLandsWhereItsReferencePutsIt) {
    placeInBlock(new TevbDbCableTray, trayStyle);
    expectEveryViewWhereItsReferencePutsTheRun();
}

TEST_F(RunBlockReferenceTest, EveryViewOfAConduitLandsWhereItsReferencePutsIt) {
    placeInBlock(new TevbDbConduit, addStyle<TevbDbConduitStyle, TevbDictConduitStyle>(rectId));
    expectEveryViewWhereItsReferencePutsTheRun();
}

// A run seen through one reference away from the origin, saved with its cached graphics and
// opened again, draws its plan where the reference puts it.
TEST_F(RunBlockReferenceTest, SavedWithCachedGraphicsARunThroughAReferenceReopensInPlace) {
    ASSERT_EQ(tevbSetSaveCachedGraphics(db.get(), true, false), Zkad::eOk);
    placeInBlock(new TevbDbDuct, ductStyle);
    for (const size_t other : {size_t(0), size_t(2)}) {
        ZkDbObjectPointer<ZkDbEntity> ref(refs[other], ZkDb::kForWrite);
        ASSERT_EQ(ref->erase(), Zkad::eOk);
    }
    services->processMemberUpdates(db.get(), 0);
    const Box before = drawn(refs[1], kTevViewKindPlan);
    ASSERT_TRUE(before.sameAs(drawn(refs[1], kTevViewKindModel), 0.01)) << before.text();
    const std::string file = ::testing::TempDir() + "/run_block_reference_cached.vdw";
    ASSERT_EQ(zkdbSaveDrawingFile(db.get(), file), Zkad::eOk);
    zkdbSetWorkingDatabase(nullptr);
    std::unique_ptr<ZkDbDatabase> reopened;
    const Zkad::ErrorStatus es = zkdbOpenDrawingFile(file, reopened);
    zkdbSetWorkingDatabase(db.get());
    std::remove(file.c_str());
    ASSERT_EQ(es, Zkad::eOk);
    services->getDatabaseData(reopened.get())->openProcessed = true;
    zkdbSetWorkingDatabase(reopened.get());
    Box after;
    {
        OneDraw draw(reopened.get(), DrawOptions().viewKind(kTevViewKindPlan));
        EXPECT_TRUE(draw.context().drawEntity(reopened->getObjectId(refs[1].handle())));
        for (const ZkGiPrimitive& p : draw.primitives())
            for (const ZkGePoint3d& q : p.worldPoints())
                after.add(q);
    }
    zkdbSetWorkingDatabase(db.get());
    EXPECT_TRUE(after.sameAs(before, 0.01)) << after.text() << " where it drew " << before.text();
}

} // namespace

} // namespace run_runblockrefs_test

// What a part keeps (its box, the box that holds its end points, its plan lines) against a part
// made fresh in the same state: after an edit of what it was made from, made in that object,
// without a reopen, after a save and reopen (asked before the edit or not), and after undo and
// redo. Every block-based part class goes through the same table.

#include "tessaly45/mvpart/mvpartbase.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "support/viewdefs.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tessaly45/definitions/partrecords.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace mvpart_keptvalues_test {

namespace {

// A class of block-based part, made with a style of its own kind.
struct PartClass {
    const char* name;
    std::function<TevbDbMvPartBaseDef*()> style;
    std::function<TevbDbMvPartBase*()> part;
};

const PartClass kPartClasses[] = {
    {"part", [] { return new TevbDbMvPartStyle; }, [] { return new TevbDbMvPart; }},
    {"device", [] { return new TevbDbDeviceStyle; }, [] { return new TevbDbDevice; }},
    {"panel", [] { return new TevbDbPanelStyle; }, [] { return new TevbDbPanel; }},
    {"symbol", [] { return new TevbDbSchematicSymbolStyle; },
     [] { return new TevbDbSchematicSymbol; }},
};

// What a part of the drawing is made from: its style, whose one view definition (every view,
// every representation, the annotation scale over a reference scale of 1) shows a block holding
// one line from the origin to (2, 1).
struct Made {
    ZkDbObjectId style, line, part;
};

ZkDbObjectId append(ZkDbDatabase& db, const ZkDbObjectId& block, ZkDbEntity* entity) {
    return testAppendToBlock(block.isNull() ? db.modelSpaceId() : block, entity);
}

ZkDbObjectId addPart(ZkDbDatabase& db, const PartClass& cls, const ZkDbObjectId& style) {
    TevbDbMvPartBase* part = cls.part();
    if (!style.isNull()) EXPECT_EQ(part->setStyleId(style), Zkad::eOk);
    return append(db, ZkDbObjectId(), part);
}

Made makePart(TestDrawing& d, const PartClass& cls) {
    Made made;
    const ZkDbObjectId block = d.addBlock("VIEW");
    made.line = d.appendToBlock(block, new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(2, 1, 0)));
    TevbDbMvPartBaseDef* style = cls.style();
    EXPECT_EQ(style->addViewDef(newAnnotationScaledViewOfEveryView(block)), Zkad::eOk);
    made.style = d.addToNamedObjects("STYLE", style);
    made.part = addPart(d.db(), cls, made.style);
    return made;
}

// The same objects in a drawing opened from a file.
Made in(const ReopenedDrawing& reopened, const Made& made) {
    return {reopened.idOf(made.style), reopened.idOf(made.line), reopened.idOf(made.part)};
}

// The part's box in the world, its status when it answers none.
struct Box {
    Zkad::ErrorStatus status = Zkad::eOk;
    ZkGePoint3d min, max;
};

Box worldBox(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
    Box box;
    if (!part) {
        box.status = part.openStatus();
        return box;
    }
    ZkGeBoundBlock3d block;
    box.status = part->getImpForRead()->getWorldExtents(block);
    if (box.status == Zkad::eOk) block.getMinMaxPoints(box.min, box.max);
    return box;
}

void expectSameBox(const Box& kept, const Box& fresh) {
    EXPECT_EQ(kept.status, fresh.status);
    EXPECT_TRUE(kept.min.isEqualTo(fresh.min)) << kept.min.x << "," << kept.min.y;
    EXPECT_TRUE(kept.max.isEqualTo(fresh.max))
        << kept.max.x << "," << kept.max.y << " where " << fresh.max.x << "," << fresh.max.y;
}

// An edit of what a part is made from, in its own object, and the box's top corner a part made
// fresh afterwards has.
struct Edit {
    const char* name;
    std::function<void(const Made&)> run;
    ZkGePoint3d freshMax;
};

const Edit kEdits[] = {
    {"a view-block line moved to (6, 3)",
     [](const Made& m) {
         ZkDbObjectPointer<ZkDbLine> line(m.line, ZkDb::kForWrite);
         ASSERT_TRUE(line);
         line->setEndPoint(ZkGePoint3d(6, 3, 0));
     },
     {6, 3, 1}},
    {"the view's reference scale set to 2",
     [](const Made& m) {
         ZkDbObjectPointer<TevbDbMvPartBaseDef> style(m.style, ZkDb::kForWrite);
         ASSERT_TRUE(style);
         ASSERT_EQ(style->getViewDef(0)->setReferenceScale(2.0), Zkad::eOk);
     },
     {1, 0.5, 1}},
};

// Whether a drawing is saved and opened again before the edit, and whether the part is asked for
// its box in between.
struct Reopening {
    const char* name;
    bool reopen;
    bool askedBeforeEdit;
};

const Reopening kReopenings[] = {
    {"without a reopen", false, true},
    {"after a reopen, asked before the edit", true, true},
    {"after a reopen, first asked after the edit", true, false},
};

} // namespace

TEST(KeptPartValues, AnEditedPartsBoxIsAFreshPartsBox) {
    for (const PartClass& cls : kPartClasses)
        for (const Edit& edit : kEdits)
            for (const Reopening& r : kReopenings) {
                SCOPED_TRACE(std::string(cls.name) + ", " + edit.name + ", " + r.name);
                TestDrawing d;
                ASSERT_EQ(d.db().setAnnotationScale(1.0), Zkad::eOk);
                Made made = makePart(d, cls);
                EXPECT_TRUE(worldBox(made.part).max.isEqualTo({2, 1, 1}));
                ReopenedDrawing reopened;
                ZkDbDatabase* db = d.get();
                if (r.reopen) {
                    reopened = saveAndReopen(d.db());
                    ASSERT_EQ(reopened.status, Zkad::eOk);
                    made = in(reopened, made);
                    db = reopened.db.get();
                }
                if (r.askedBeforeEdit) EXPECT_TRUE(worldBox(made.part).max.isEqualTo({2, 1, 1}));
                edit.run(made);
                const Box fresh = worldBox(addPart(*db, cls, made.style));
                // Devices and panels widen the box by their end points' (a unit box here).
                if (&cls == &kPartClasses[0]) EXPECT_TRUE(fresh.max.isEqualTo(edit.freshMax));
                expectSameBox(worldBox(made.part), fresh);
                // Kept by the close of that ask, the box is asked again.
                expectSameBox(worldBox(made.part), fresh);
            }
}

// A part without a style has no box of its view blocks to make (a generic part answers 3); saved
// and opened again it answers as it did, whatever its drawing filed in the place of that box.
TEST(KeptPartValues, APartWithoutAStyleAnswersItsBoxAsBuiltAlsoAfterAReopen) {
    for (const PartClass& cls : kPartClasses) {
        SCOPED_TRACE(cls.name);
        TestDrawing d;
        TevbDbMvPartBase* part = cls.part();
        part->getImpForWrite()->setLocation({30, 130, 0});
        const ZkDbObjectId id = d.appendToModelSpace(part);
        const Box built = worldBox(id);
        if (&cls == &kPartClasses[0]) EXPECT_EQ(built.status, Zkad::eInvalidInput);
        const ReopenedDrawing reopened = saveAndReopen(d.db());
        ASSERT_EQ(reopened.status, Zkad::eOk);
        expectSameBox(worldBox(reopened.idOf(id)), built);
    }
}

namespace {

// The greatest x of the part's own plan lines (cell 16: those its drawn lines and its neighbours'
// halos are made from), asked in plan.
double planLinesMaxX(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
    EXPECT_TRUE(part);
    if (!part) return 0.0;
    auto* imp = const_cast<TevbImpMvPartBase*>(part->getImpForRead());
    bool owned = false;
    TevbHaloedLines* lines = imp->TevbImpMvPartBase::getDisplayHaloedLines(
        ZkGeVector3d::kZAxis, owned, ZkGeMatrix3d(), 0);
    EXPECT_TRUE(lines);
    if (!lines) return 0.0;
    EXPECT_TRUE(owned) << "the plan lines are kept";
    double x = -1e300;
    for (int i = 0; i < lines->lineCount(); ++i)
        for (const ZkGePoint3d& p : lines->lineAt(i)->points())
            x = std::max(x, p.x);
    if (!owned) delete lines;
    return x;
}

void expectPlanLinesReach(const ZkDbObjectId& id, double x) {
    EXPECT_DOUBLE_EQ(planLinesMaxX(id), x);
}

void moveTheLine(const Made& made) {
    kEdits[0].run(made);
}

} // namespace

// A part's plan lines, kept, follow an edit of its view block as a fresh part's are made.
TEST(KeptPartValues, PlanLinesFollowAnEditOfTheViewBlock) {
    TestDrawing d;
    ASSERT_EQ(d.db().setAnnotationScale(1.0), Zkad::eOk);
    const Made made = makePart(d, kPartClasses[0]);
    expectPlanLinesReach(made.part, 2);
    moveTheLine(made);
    expectPlanLinesReach(made.part, 6);
}

TEST(KeptPartValues, PlanLinesFollowAnUndoneAndRedoneEditOfTheViewBlock) {
    TestDrawing d;
    ASSERT_EQ(d.db().setAnnotationScale(1.0), Zkad::eOk);
    const Made made = makePart(d, kPartClasses[0]);
    expectPlanLinesReach(made.part, 2);
    d.db().setUndoRecording(true);
    moveTheLine(made);
    expectPlanLinesReach(made.part, 6);
    ASSERT_EQ(d.db().undo(), Zkad::eOk);
    expectPlanLinesReach(made.part, 2);
    ASSERT_EQ(d.db().redo(), Zkad::eOk);
    expectPlanLinesReach(made.part, 6);
    d.db().setUndoRecording(false);
}

// Plan lines saved with the drawing (the working one, whose cached graphics are filed) stand for
// it as opened, and follow an edit made after, whether they were asked before it or not.
TEST(KeptPartValues, FiledPlanLinesFollowAnEditAfterTheReopen) {
    for (const bool askedBeforeEdit : {true, false}) {
        SCOPED_TRACE(askedBeforeEdit ? "asked before the edit" : "first asked after the edit");
        TestDrawing d;
        ASSERT_EQ(d.db().setAnnotationScale(1.0), Zkad::eOk);
        ASSERT_EQ(tevbSetSaveCachedGraphics(d.get(), true, false), Zkad::eOk);
        const Made made = makePart(d, kPartClasses[0]);
        expectPlanLinesReach(made.part, 2);
        ReopenedDrawing reopened = saveAndReopenAsTheHostOpens(d.db());
        ASSERT_EQ(reopened.status, Zkad::eOk);
        zkdbSetWorkingDatabase(reopened.db.get());
        const Made opened = in(reopened, made);
        {
            ZkDbObjectPointer<TevbDbMvPartBase> part(opened.part, ZkDb::kForRead);
            ASSERT_TRUE(part);
            EXPECT_EQ(part->getImpForRead()->cell(TevbImpMvPartBase::kOwnLinesCell).getState(),
                      TevCacheCell::kCurrent)
                << "the own lines read from the file";
        }
        if (askedBeforeEdit) expectPlanLinesReach(opened.part, 2);
        moveTheLine(opened);
        expectPlanLinesReach(opened.part, 6);
        zkdbSetWorkingDatabase(d.get());
    }
}

} // namespace mvpart_keptvalues_test

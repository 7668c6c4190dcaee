#pragma once

#include "tessaly45/family/customblock.h"
#include "tessaly45/geometry/crossingcleanup.h"
#include "support/drawone.h"
#include "tessaly45/graph/graphfixture.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/disprep.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/gi/recorder.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

// Connector styles for the tests of drawn lines that break at their crossings (wires, schematic
// lines): the connectors of styled members join the default collection and the named clean-up
// graph.
class CleanupGraphStyles : public GraphTestStyles {
public:
    explicit CleanupGraphStyles(const char* cleanupGraph) : cleanupGraph_(cleanupGraph) {}
    bool styleMayConnect(const ZkDbObjectId& styleId, const std::string&,
                         const TevbConnectionComponentMember&,
                         const TevbConnectionComponentMember&) const override {
        return !styleId.isNull();
    }
    Zkad::ErrorStatus getRuleSetNames(const ZkDbObjectId& styleId,
                                      std::vector<std::string>& names) const override {
        if (styleId.isNull()) return Zkad::eNullObjectId;
        names.push_back(TevbRgGraphManager::defaultCollectionName());
        names.push_back(cleanupGraph_);
        return Zkad::eOk;
    }

private:
    const char* cleanupGraph_;
};

// Two crossing lines, A drawn before B, with styles of the fields given (Fields: the test's own
// style fields), and the clean-up record each gets at the crossing (mode 0: none).
template <class Fields> struct CrossingCase {
    Fields a, b;
    int32_t aMode, bMode;
    double aSize, bSize;
};

// A drawing whose opening is processed (lines draw nothing before), whose display configuration
// draws the line class with Rep in view kinds 1 and 2, and whose members join the clean-up
// graph; the clean-up records Rep's begin finds for a line (Data its per-draw data) and what a
// plan viewport draw of a line records.
template <class Rep, class Data>
class LineDisplayTest : public GraphDrawingTest {
protected:
    LineDisplayTest(const char* lineClass, const char* cleanupGraph)
        : cleanup(cleanupGraph), lineClass_(lineClass) {}

    void SetUp() override {
        GraphDrawingTest::SetUp();
        tevbGraphSetStyleCalls(&cleanup);
        services->getDatabaseData(db.get())->openProcessed = true;
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db.get(), true),
                                                     ZkDb::kForWrite);
        for (int kind : {1, 2})
            config->configForWrite()->setRepresentation(kind, lineClass_, Rep::desc()->name());
    }
    std::vector<TevbCleanupRecord> records(const ZkDbObjectId& id) {
        ZkGiRecorder recorder;
        TevDrawContext ctx(&recorder, db.get(), ZkGeVector3d::kZAxis,
                           TevDrawContextClass::kViewportDraw);
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(db.get(), Rep::desc(), true), ZkDb::kForRead);
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        Data data;
        data.entity = entity.object();
        EXPECT_EQ(rep->beginDraw(&ctx, &data), Zkad::eOk);
        std::vector<TevbCleanupRecord> found = data.cleanupRecords;
        rep->endDraw(&data);
        return found;
    }
    // The line's begin finds one clean-up record, at the point with the mode and size; none
    // for mode 0.
    void expectOneRecordAt(const ZkDbObjectId& id, const ZkGePoint3d& at, int32_t mode,
                           double size) {
        const std::vector<TevbCleanupRecord> found = records(id);
        if (mode == 0) {
            EXPECT_TRUE(found.empty());
            return;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_TRUE(found[0].point.isEqualTo(at));
        EXPECT_EQ(found[0].mode, mode);
        EXPECT_DOUBLE_EQ(found[0].size, size);
    }
    // For each case, 100 along x from the one before: A from (x, 0) to (x + 10, 0), then B from
    // (x + 5, -5) to (x + 5, 5), each drawn by line(points, fields); each finds its case's record
    // at (x + 5, 0).
    template <class Fields, class Line>
    void expectCrossingRecords(const std::vector<CrossingCase<Fields>>& cases, Line line) {
        double x = 0.0;
        for (const CrossingCase<Fields>& c : cases) {
            SCOPED_TRACE(x);
            const ZkDbObjectId a = line({{x, 0, 0}, {x + 10, 0, 0}}, c.a);
            const ZkDbObjectId b = line({{x + 5, -5, 0}, {x + 5, 5, 0}}, c.b);
            for (const auto& [id, mode, size] :
                 {std::tuple{a, c.aMode, c.aSize}, std::tuple{b, c.bMode, c.bSize}}) {
                expectOneRecordAt(id, {x + 5, 0, 0}, mode, size);
            }
            x += 100.0;
        }
    }
    // A custom segment block of the default display properties of Rep (of the class Props) at
    // the middle of each piece: a block named blockName of one line 2 long on layer "ALONG".
    // line(points) draws a line of two pieces, (0, 0) to (10, 0) to (10, 10): each copy starts
    // at the middle of its piece and runs along it.
    template <class Props, class Line>
    void expectCustomSegmentBlockOnEachPiece(const char* blockName, Line line) {
        ZkDbObjectId block;
        {
            ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
            auto* record = new ZkDbBlockTableRecord;
            record->setName(blockName);
            ASSERT_EQ(table->add(block, record), Zkad::eOk);
            auto* edge = new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(2, 0, 0));
            edge->setLayer("ALONG");
            ZkDbObjectId edgeId;
            ASSERT_EQ(record->appendZkDbEntity(edgeId, edge), Zkad::eOk);
            edge->close();
            record->close();
        }
        {
            ZkDbObjectPointer<TevDbDispRep> rep(
                tevRepresentationObjectId(db.get(), Rep::desc(), true), ZkDb::kForRead);
            ZkDbObjectPointer<TevDbDispProps> props(
                tevDefaultDisplayPropsId(db.get(), rep.object(), true), ZkDb::kForWrite);
            auto* withBlocks = Props::cast(props.object());
            ASSERT_NE(withBlocks, nullptr);
            auto* along = new TevbCustomSegmentBlock;
            ASSERT_EQ(along->setBlockId(block), Zkad::eOk);
            ASSERT_EQ(along->setPositionAlongRun(TevbCustomSegmentBlock::kAtMiddle), Zkad::eOk);
            ASSERT_EQ(withBlocks->addCustomSegmentBlock(along), Zkad::eOk);
        }
        const ZkDbObjectId id = line(std::vector<ZkGePoint3d>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> copies;
        for (const ZkGiPrimitive& p : drawn(id)) {
            const std::vector<ZkGePoint3d> points = p.worldPoints();
            if (p.traits.layer == "ALONG" && points.size() == 2)
                copies.emplace_back(points[0], points[1]);
        }
        ASSERT_EQ(copies.size(), 2u);
        EXPECT_TRUE(copies[0].first.isEqualTo({5, 0, 0}));
        EXPECT_TRUE(copies[0].second.isEqualTo({7, 0, 0}));
        EXPECT_TRUE(copies[1].first.isEqualTo({10, 5, 0}));
        EXPECT_TRUE(copies[1].second.isEqualTo({10, 7, 0}));
    }
    // In the fixture's drawing, or in `in` (a drawing opened again).
    std::vector<ZkGiPrimitive> drawn(const ZkDbObjectId& id, ZkDbDatabase* in = nullptr) {
        bool drew = false;
        std::vector<ZkGiPrimitive> primitives =
            drawnPrimitives(in ? in : db.get(), id, DrawOptions().viewKind(1), &drew);
        EXPECT_TRUE(drew);
        return primitives;
    }

    CleanupGraphStyles cleanup;
    int styles_ = 0;

private:
    const char* lineClass_;
};

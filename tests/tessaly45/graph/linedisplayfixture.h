#pragma once

#include "tessaly45/geometry/crossingcleanup.h"
#include "tessaly45/graph/graphfixture.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/disprep.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/gi/recorder.h"

#include <string>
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
    // In the fixture's drawing, or in `in` (a drawing opened again).
    std::vector<ZkGiPrimitive> drawn(const ZkDbObjectId& id, ZkDbDatabase* in = nullptr) {
        ZkGiRecorder recorder;
        {
            TevDrawContext ctx(&recorder, in ? in : db.get(), ZkGeVector3d::kZAxis,
                               TevDrawContextClass::kViewportDraw);
            ctx.setViewKind(1);
            ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
            EXPECT_TRUE(tevDrawObject(&ctx, entity.object()));
        }
        return recorder.primitives();
    }

    CleanupGraphStyles cleanup;
    int styles_ = 0;

private:
    const char* lineClass_;
};

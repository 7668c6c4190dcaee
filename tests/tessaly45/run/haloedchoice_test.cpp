#include "tessaly45/run/runs.h"

#include "support/drawing.h"
#include "tessaly45/base/frameaccess.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

// Stand-ins for the haloed-line representations and properties of the runs, registered under
// the names the runs look them up by: properties with fourteen entity components, and a
// representation drawing with them.
#define STAND_IN(F)                                                                                \
    class TevbDbDispProps##F##HaloedLine : public TevDbDispProps {                                 \
    public:                                                                                        \
        ZK_RX_DECLARE_MEMBERS(TevbDbDispProps##F##HaloedLine);                                     \
        static ZkRxObject* create() { return new TevbDbDispProps##F##HaloedLine; }                 \
        TevbDbDispProps##F##HaloedLine() {                                                         \
            for (int i = 0; i < 14; ++i)                                                           \
                propsForWrite()->getDisplayComponents().append(new TevDispCompEnt);                \
        }                                                                                          \
    };                                                                                             \
    class TevbDbDispRep##F##HaloedLine : public TevDbDispRep {                                     \
    public:                                                                                        \
        ZK_RX_DECLARE_MEMBERS(TevbDbDispRep##F##HaloedLine);                                       \
        static ZkRxObject* create() { return new TevbDbDispRep##F##HaloedLine; }                   \
        ZkRxClass* getDisplayPropsClass() const override {                                         \
            return TevbDbDispProps##F##HaloedLine::desc();                                         \
        }                                                                                          \
    };                                                                                             \
    ZK_RX_DEFINE_MEMBERS(TevbDbDispProps##F##HaloedLine, TevDbDispProps,                           \
                         &TevbDbDispProps##F##HaloedLine::create, 129, "STAND_IN_PROPS_" #F)       \
    ZK_RX_DEFINE_MEMBERS(TevbDbDispRep##F##HaloedLine, TevDbDispRep,                               \
                         &TevbDbDispRep##F##HaloedLine::create, 129, "STAND_IN_REP_" #F)
STAND_IN(Pipe)
STAND_IN(CableTray)
#undef STAND_IN

namespace {

enum Visible { kBody = 1, kEnd = 2, kInsulation = 4 };

// A run of the family in a drawing with a display configuration, its haloed-line properties
// showing components 0 (body), 2 (end graphics) and 8 (insulation) as `shown` says. The run has
// no fitting definitions (they come with the fittings), so end graphics never count.
template <class Run, class Rep> TevbHaloedLineChoice choose(int shown, double insulation) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    tevDisplayConfigId(db, true);
    const ZkDbObjectId repId = tevRepresentationObjectId(db, Rep::desc(), true);
    EXPECT_FALSE(repId.isNull());
    {
        ZkDbObjectPointer<TevDbDispRep> rep(repId, ZkDb::kForRead);
        ZkDbObjectPointer<TevDbDispProps> props(tevDefaultDisplayPropsId(db, rep.object(), true),
                                                ZkDb::kForWrite);
        EXPECT_TRUE(props);
        TevImpDispProps* imp = props->propsForWrite();
        for (int32_t i = 0; i < 14; ++i)
            imp->component(i)->setVisible(false);
        if (shown & kBody) imp->component(0)->setVisible(true);
        if (shown & kEnd) imp->component(2)->setVisible(true);
        if (shown & kInsulation) imp->component(8)->setVisible(true);
    }
    auto* run = new Run;
    EXPECT_EQ(run->setInsulationThickness(insulation), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(run);
    ZkDbObjectPointer<TevbDbSegment> open(id, ZkDb::kForRead);
    return tevbRunHaloedLineChoice(*open->getImpForRead());
}

// The duct and pipe rule: insulation or end graphics draw the run with its end parts (grown by
// a shown insulation), else a shown body draws the run alone, else nothing.
TEST(RunHaloedLines, PipeChoiceFollowsBodyInsulationAndEndGraphics) {
    struct Case {
        const char* name;
        int shown;
        double insulation;
        bool draw;
        int kind;
        double offset;
    } cases[] = {
        {"body only", kBody, 0.0, true, 1, 0.0},
        {"body, insulation hidden", kBody, 2.0, true, 1, 0.0},
        {"insulation shown", kBody | kInsulation, 2.0, true, 0, 2.0},
        {"insulation shown, none there", kBody | kInsulation, 0.0, true, 1, 0.0},
        {"insulation without body", kInsulation, 2.0, true, 0, 2.0},
        {"end graphics without definitions", kEnd, 0.0, false, 1, 0.0},
        {"nothing shown", 0, 2.0, false, 1, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TevbHaloedLineChoice got =
            choose<TevbDbPipe, TevbDbDispRepPipeHaloedLine>(c.shown, c.insulation);
        EXPECT_EQ(got.draw, c.draw);
        if (!c.draw) continue;
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_DOUBLE_EQ(got.offset, c.offset);
    }
}

// The cable tray and conduit rule: a shown body or shown end graphics (with a definition at
// an end) draw; neither draws nothing; insulation plays no part.
TEST(RunHaloedLines, TrayChoiceFollowsBodyAndEndGraphicsFlags) {
    struct Case {
        const char* name;
        int shown;
        bool draw;
    } cases[] = {
        {"body", kBody, true},
        {"insulation only", kInsulation, false},
        {"end graphics without definitions", kEnd, false},
        {"nothing", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TevbHaloedLineChoice got =
            choose<TevbDbCableTray, TevbDbDispRepCableTrayHaloedLine>(c.shown, 1.0);
        EXPECT_EQ(got.draw, c.draw);
        EXPECT_FALSE(got.withEndGraphics);
    }
}

// Without the family's representation in the drawing, or without a configuration, a run shows
// no haloed lines; the member's slot answers none and leaves the set with the caller.
TEST(RunHaloedLines, NoRepresentationShowsNothing) {
    TestDrawing d;
    const ZkDbObjectId id = d.appendToModelSpace(new TevbDbConduit);
    ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
    EXPECT_FALSE(tevbRunHaloedLineChoice(*run->getImpForRead()).draw);
    bool fromCache = true;
    EXPECT_EQ(run->getDisplayHaloedLines(ZkGeVector3d::kZAxis, fromCache, ZkGeMatrix3d(), 1),
              nullptr);
    EXPECT_FALSE(fromCache);
}

} // namespace

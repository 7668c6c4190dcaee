#include "tessaly45/run/runs.h"

#include "tessaly45/run/rundisplays.h"
#include "tessaly45/family/runprops.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/fitting/fittingdef.h"

#include "support/currentdrawing.h"
#include "support/drawing.h"
#include "tessaly45/base/frameaccess.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace run_haloedchoice_test {

namespace {

enum Visible { kBody = 1, kEnd = 2, kInsulation = 4 };

// A run of the family in a drawing with a display configuration, its haloed-line properties
// showing components 0 (body), 2 (end graphics) and 8 (insulation) as `shown` says. The run has
// no fitting definitions unless endDefinition asks for the drawing's default one at its end;
// without one, end graphics never count.
template <class Run, class Rep>
TevbHaloedLineChoice choose(int shown, double insulation, bool endDefinition = false) {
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
        for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i)
            imp->component(i)->setVisible(false);
        if (shown & kBody) imp->component(0)->setVisible(true);
        if (shown & kEnd) imp->component(2)->setVisible(true);
        // The cable tray and conduit properties have no insulation component.
        if ((shown & kInsulation) && imp->component(8)) imp->component(8)->setVisible(true);
    }
    auto* run = new Run;
    EXPECT_EQ(run->setInsulationThickness(insulation), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(run);
    if (endDefinition) {
        ZkDbObjectPointer<TevbDbSegment> open(id, ZkDb::kForWrite);
        EXPECT_EQ(open->getImpForWrite()->setEndFittingDefId(TevbDictFittingDef(db).getDefaultId()),
                  Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbSegment> open(id, ZkDb::kForRead);
    return tevbRunHaloedLineChoice(*open->getImpForRead());
}

// The duct and pipe rule: insulation or end graphics draw the run with its end parts (grown by
// a shown insulation), else a shown body draws the run alone, else nothing.
TEST(RunHaloedLines, DuctAndPipeChoiceFollowsBodyInsulationAndEndGraphics) {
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
    using Choose = TevbHaloedLineChoice (*)(int, double, bool);
    const std::pair<const char*, Choose> families[] = {
        {"pipe", &choose<TevbDbPipe, TevbDbDispRepPipeHaloedLine>},
        {"duct", &choose<TevbDbDuct, TevbDbDispRepDuctHaloedLine>},
    };
    for (const auto& family : families)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(family.first) + ": " + c.name);
            const TevbHaloedLineChoice got = family.second(c.shown, c.insulation, false);
            EXPECT_EQ(got.draw, c.draw);
            if (!c.draw) continue;
            EXPECT_EQ(got.kind, c.kind);
            EXPECT_DOUBLE_EQ(got.offset, c.offset);
        }
}

// The cable tray and conduit rule: a shown body or shown end graphics (with a definition at
// an end) draw; neither draws nothing; insulation plays no part. The kind asked for is whether
// the end graphics are left out: the run alone (1) unless they show, then the run with its end
// parts (0).
TEST(RunHaloedLines, TrayAndConduitChoiceFollowsBodyAndEndGraphicsFlags) {
    struct Case {
        const char* name;
        int shown;
        bool endDefinition;
        bool draw;
        int kind;
        bool withEndGraphics;
    } cases[] = {
        {"body", kBody, false, true, 1, false},
        {"body, end graphics hidden", kBody, true, true, 1, false},
        {"body and end graphics", kBody | kEnd, true, true, 0, true},
        {"end graphics only", kEnd, true, true, 0, true},
        {"insulation only", kInsulation, false, false, 1, false},
        {"end graphics without definitions", kEnd, false, false, 1, false},
        {"nothing", 0, true, false, 1, false},
    };
    using Choose = TevbHaloedLineChoice (*)(int, double, bool);
    const std::pair<const char*, Choose> families[] = {
        {"cable tray", &choose<TevbDbCableTray, TevbDbDispRepCableTrayHaloedLine>},
        {"conduit", &choose<TevbDbConduit, TevbDbDispRepConduitHaloedLine>},
    };
    for (const auto& family : families)
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(family.first) + ": " + c.name);
            const TevbHaloedLineChoice got = family.second(c.shown, 1.0, c.endDefinition);
            EXPECT_EQ(got.draw, c.draw);
            if (!c.draw) continue;
            EXPECT_EQ(got.kind, c.kind);
            EXPECT_EQ(got.withEndGraphics, c.withEndGraphics);
        }
}

// The properties that choose a run's haloed lines are looked up for the run, then its system
// definition: an override on the run's style plays no part, one on the system definition does.
TEST(RunHaloedLines, TheLookUpAsksTheRunThenItsSystemNotItsStyle) {
    TestDrawing d;
    ZkDbDatabase* db = d.get();
    tevDisplayConfigId(db, true);
    const ZkDbObjectId repId =
        tevRepresentationObjectId(db, TevbDbDispRepPipeHaloedLine::desc(), true);
    ASSERT_FALSE(repId.isNull());
    {
        ZkDbObjectPointer<TevDbDispRep> rep(repId, ZkDb::kForRead);
        ASSERT_TRUE(tevDefaultDisplayPropsId(db, rep.object(), true).isValid());
    }
    auto* pipe = new TevbDbPipe;
    pipe->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(pipe, db);
    const ZkDbObjectId id = d.appendToModelSpace(pipe);
    ZkDbObjectId styleId, systemId;
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        styleId = run->getStyleId();
        systemId = run->getSystemId();
    }
    ASSERT_FALSE(styleId.isNull());
    ASSERT_FALSE(systemId.isNull());
    // An override that hides every component.
    auto hideAllOn = [](const ZkDbObjectId& owner) {
        auto* props = new TevbDbDispPropsPipeHaloedLine;
        TevImpDispProps* imp = props->propsForWrite();
        for (int32_t i = 0; i < imp->getDisplayComponents().count(); ++i)
            imp->component(i)->setVisible(false);
        const Zkad::ErrorStatus es =
            tevSetDisplayPropsOverride(owner, TevbDbDispRepPipeHaloedLine::desc(), props);
        if (es == Zkad::eOk)
            props->close();
        else
            delete props;
        return es;
    };
    auto choice = [&] {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        return tevbRunHaloedLineChoice(*run->getImpForRead());
    };
    ASSERT_TRUE(choice().draw);
    ASSERT_EQ(hideAllOn(styleId), Zkad::eOk);
    const TevbHaloedLineChoice withStyleOverride = choice();
    EXPECT_TRUE(withStyleOverride.draw);
    EXPECT_EQ(withStyleOverride.kind, 1);
    ASSERT_EQ(hideAllOn(systemId), Zkad::eOk);
    EXPECT_FALSE(choice().draw);
    // A system id naming a definition of another domain (a duct system that hides everything)
    // is not the pipe's system definition: the look-up leaves it out.
    const ZkDbObjectId ductSystem = TevbDictDuctSystemDef(db).getDefaultId();
    ASSERT_FALSE(ductSystem.isNull());
    ASSERT_EQ(hideAllOn(ductSystem), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForWrite);
        ASSERT_EQ(run->getImpForWrite()->setSystemId(ductSystem), Zkad::eOk);
        ASSERT_EQ(run->getSystemId(), ductSystem);
    }
    EXPECT_TRUE(choice().draw);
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

// A run in no drawing takes the drawing its haloed lines are chosen in from elsewhere: a cable
// tray or a conduit from the current drawing (none without one), a duct or a pipe from the
// working drawing. Only the drawing taken shows the family's body.
TEST(RunHaloedLines, ARunInNoDrawingChoosesInTheCurrentOrTheWorkingDrawingByFamily) {
    ScopedCurrentDrawing current;
    ASSERT_TRUE(current.usable());
    TestDrawing shown(false), blank(false);
    tevDisplayConfigId(shown.get(), true);
    for (ZkRxClass* repClass :
         {TevbDbDispRepDuctHaloedLine::desc(), TevbDbDispRepPipeHaloedLine::desc(),
          TevbDbDispRepCableTrayHaloedLine::desc(), TevbDbDispRepConduitHaloedLine::desc()}) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(shown.get(), repClass, true),
                                            ZkDb::kForRead);
        ASSERT_TRUE(rep);
        ZkDbObjectPointer<TevDbDispProps> props(
            tevDefaultDisplayPropsId(shown.get(), rep.object(), true), ZkDb::kForWrite);
        ASSERT_TRUE(props);
        props->propsForWrite()->component(0)->setVisible(true);
    }
    ZkDbDatabase* const working = zkdbWorkingDatabase();
    struct Case {
        const char* name;
        ZkDbDatabase* working;
        ZkDbDatabase* current;
        bool trayDraws;
        bool ductDraws;
    } cases[] = {
        {"current shows, working blank", blank.get(), shown.get(), true, false},
        {"working shows, current blank", shown.get(), blank.get(), false, true},
        {"working shows, no current", shown.get(), nullptr, false, true},
    };
    auto drawsOutside = [](TevbDbSegment* run) {
        const bool draw = tevbRunHaloedLineChoice(*run->getImpForRead()).draw;
        delete run;
        return draw;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zkdbSetWorkingDatabase(c.working);
        current.set(c.current);
        EXPECT_EQ(drawsOutside(new TevbDbCableTray), c.trayDraws);
        EXPECT_EQ(drawsOutside(new TevbDbConduit), c.trayDraws);
        EXPECT_EQ(drawsOutside(new TevbDbDuct), c.ductDraws);
        EXPECT_EQ(drawsOutside(new TevbDbPipe), c.ductDraws);
    }
    zkdbSetWorkingDatabase(working);
}

} // namespace

} // namespace run_haloedchoice_test

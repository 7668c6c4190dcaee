// The member display base: what the per-draw data holds open and when it lets go, the
// pending-open answers of a begin, and the view kinds' names shared by every family.

#include "tessaly45/run/familydisplayfixture.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdisp.h"
#include "tessaly45/fitting/fittingdisplays.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/flex/flexdisplays.h"
#include "tessaly45/flex/multisegmentdisp.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/rundisplays.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/run/segmentdisp.h"
#include "tevbase/profile.h"
#include "tevdisplay/drawcontext.h"
#include "zk/ge/line3d.h"
#include "zk/db/line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace family_memberdisplay_test {

namespace {

class MemberDisplayTest : public FamilyDisplayTest {
protected:
    // Whether the object opens for write, that is, nothing holds it open.
    bool opensForWrite(const ZkDbObjectId& id) {
        ZkDbObjectPointer<ZkDbObject> object(id, ZkDb::kForWrite);
        return static_cast<bool>(object);
    }
};

// Per-draw data that goes while it still holds its style and system definition open closes
// them, and a release closes them and forgets the context and the member drawn.
TEST_F(MemberDisplayTest, DataClosesWhatItHoldsWhenReleasedOrDestroyed) {
    {
        TevbDispRepTDataSegment data;
        ASSERT_EQ(zkdbOpenObject(data.style, ductStyle, ZkDb::kForRead), Zkad::eOk);
        ASSERT_EQ(zkdbOpenObject(data.systemDefinition, ductSystem, ZkDb::kForRead), Zkad::eOk);
        EXPECT_FALSE(opensForWrite(ductStyle));
        EXPECT_FALSE(opensForWrite(ductSystem));
    }
    EXPECT_TRUE(opensForWrite(ductStyle));
    EXPECT_TRUE(opensForWrite(ductSystem));

    TevDrawContext ctx(&recorder, db.get());
    TevbDbSegment run;
    TevbDispRepTDataSegment data;
    ASSERT_EQ(zkdbOpenObject(data.style, ductStyle, ZkDb::kForRead), Zkad::eOk);
    data.drawContext = &ctx;
    data.segment = &run;
    data.release();
    EXPECT_EQ(data.style, nullptr);
    EXPECT_EQ(data.drawContext, nullptr);
    EXPECT_EQ(data.segment, nullptr);
    EXPECT_TRUE(opensForWrite(ductStyle));
    data.release(); // a second release has nothing left to close
    EXPECT_EQ(data.style, nullptr);
}

// 151 while the drawing is being opened; a member drawn as a body also needs the context's
// graphics back end and draws in the context's drawing.
TEST_F(MemberDisplayTest, PendingOpenAnswers) {
    // An entity of no drawing: the context's drawing is the one drawn in.
    const ZkDbLine line;
    ZkDbDatabase* drawnIn = nullptr;
    TevDrawContext ctx(&recorder, db.get());
    EXPECT_EQ(tevbDrawingOpenPendingAnswer(db.get()), Zkad::eOk);
    EXPECT_EQ(tevbMemberDrawPendingAnswer(&ctx, line, drawnIn), Zkad::eOk);
    EXPECT_EQ(drawnIn, db.get());

    TevDrawContext noGraphics(nullptr, db.get());
    EXPECT_EQ(tevbMemberDrawPendingAnswer(&noGraphics, line, drawnIn), Zkad::eIndexOutOfRange);

    services->getDatabaseData(db.get())->openProcessed = false;
    EXPECT_EQ(tevbDrawingOpenPendingAnswer(db.get()), Zkad::eIndexOutOfRange);
    EXPECT_EQ(tevbMemberDrawPendingAnswer(&ctx, line, drawnIn), Zkad::eIndexOutOfRange);
    services->getDatabaseData(db.get())->openProcessed = true;
}

// A view straight down of a member lying flat to it draws through the cached plan graphics; a
// member lying otherwise does not, nor does any member under the members' draw-mode override.
TEST_F(MemberDisplayTest, BodyDrawViewTakesPlanGraphicsStraightDownOnly) {
    TevDrawContext down(&recorder, db.get());
    TevbBodyDrawView view = tevbBodyDrawView(down, db.get(), 0);
    EXPECT_EQ(view.viewIndex, 0);
    EXPECT_EQ(view.drawMode, 0);
    EXPECT_TRUE(view.usePlanGraphics);
    EXPECT_FALSE(view.showInterference);
    EXPECT_FALSE(tevbBodyDrawView(down, db.get(), 3).usePlanGraphics);

    TevDrawContext oblique(&recorder, db.get(), ZkGeVector3d(1, 1, 1).normal());
    view = tevbBodyDrawView(oblique, db.get(), 0);
    EXPECT_EQ(view.viewIndex, 6);
    EXPECT_FALSE(view.usePlanGraphics);

    TevbServiceState* state = tevbServiceState();
    ASSERT_NE(state, nullptr);
    state->drawModeOverride = true;
    view = tevbBodyDrawView(down, db.get(), 0);
    EXPECT_EQ(view.drawMode, 3);
    EXPECT_FALSE(view.usePlanGraphics);
    state->drawModeOverride = false;
}

// The six view kinds have six names, the plan and model ones the display system's, and every
// family's kind of a view answers the same name.
TEST_F(MemberDisplayTest, ViewKindNamesAreSharedByTheFamilies) {
    const TevbViewKind kinds[] = {TevbViewKind::kOneLine,    TevbViewKind::kTwoLine,
                                  TevbViewKind::kHaloedLine, TevbViewKind::kModel,
                                  TevbViewKind::kPlan,       TevbViewKind::kSchematic};
    std::set<std::string> names;
    for (TevbViewKind kind : kinds) {
        const std::string name = tevbViewKindDisplayName(kind);
        EXPECT_FALSE(name.empty());
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 6u);
    EXPECT_EQ(tevbViewKindDisplayName(TevbViewKind::kPlan),
              tevStandardDisplayName(kTevViewKindPlan));
    EXPECT_EQ(tevbViewKindDisplayName(TevbViewKind::kModel),
              tevStandardDisplayName(kTevViewKindModel));

    EXPECT_EQ(TevbDbDispRepSegment1Line().getDisplayName(),
              tevbViewKindDisplayName(TevbViewKind::kOneLine));
    EXPECT_EQ(TevbDbDispRepFitting2Line().getDisplayName(),
              tevbViewKindDisplayName(TevbViewKind::kTwoLine));
    EXPECT_EQ(TevbDbDispRepMultiSegmentHaloedLine().getDisplayName(),
              tevbViewKindDisplayName(TevbViewKind::kHaloedLine));
    EXPECT_EQ(TevbDbDispRepSegmentModel().getDisplayName(),
              tevbViewKindDisplayName(TevbViewKind::kModel));
    EXPECT_EQ(TevbDbDispRepFittingPlan().getDisplayName(),
              tevbViewKindDisplayName(TevbViewKind::kPlan));
    EXPECT_EQ(TevbDbDispRepMultiSegmentSchematic().getDisplayName(),
              tevbViewKindDisplayName(TevbViewKind::kSchematic));
}

// The generic kinds the kit declares for a family (TEVB_VIEW_KINDS_DECLARE) answer their own
// kind and stand under the family's base, which answers no kind; the class list finds each by
// its name.
TEST_F(MemberDisplayTest, GenericKindsAnswerTheirKindUnderTheFamilyBase) {
    struct Case {
        TevDbDispRep* rep;
        TevbViewKind answered; // the representation's viewKind()
        TevbViewKind kind;
        ZkRxClass* parent; // null for a family base, which has no kind
    };
    TevbDbDispRepSegment segment;
    TevbDbDispRepSegment1Line segmentOneLine;
    TevbDbDispRepSegmentSchematic segmentSchematic;
    TevbDbDispRepFitting fitting;
    TevbDbDispRepFitting2Line fittingTwoLine;
    TevbDbDispRepFittingModel fittingModel;
    TevbDbDispRepMultiSegment chain;
    TevbDbDispRepMultiSegmentHaloedLine chainHaloed;
    TevbDbDispRepMultiSegmentPlan chainPlan;
    const Case cases[] = {
        {&segmentOneLine, segmentOneLine.viewKind(), TevbViewKind::kOneLine,
         TevbDbDispRepSegment::desc()},
        {&segmentSchematic, segmentSchematic.viewKind(), TevbViewKind::kSchematic,
         TevbDbDispRepSegment::desc()},
        {&fittingTwoLine, fittingTwoLine.viewKind(), TevbViewKind::kTwoLine,
         TevbDbDispRepFitting::desc()},
        {&fittingModel, fittingModel.viewKind(), TevbViewKind::kModel,
         TevbDbDispRepFitting::desc()},
        {&chainHaloed, chainHaloed.viewKind(), TevbViewKind::kHaloedLine,
         TevbDbDispRepMultiSegment::desc()},
        {&chainPlan, chainPlan.viewKind(), TevbViewKind::kPlan, TevbDbDispRepMultiSegment::desc()},
        {&segment, segment.viewKind(), TevbViewKind::kNone, nullptr},
        {&fitting, fitting.viewKind(), TevbViewKind::kNone, nullptr},
        {&chain, chain.viewKind(), TevbViewKind::kNone, nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.rep->isA(), nullptr);
        const std::string name = c.rep->isA()->name();
        EXPECT_EQ(c.answered, c.kind) << name;
        if (!c.parent) continue;
        EXPECT_EQ(c.rep->isA()->myParent(), c.parent) << name;
        EXPECT_EQ(c.rep->getDisplayName(), tevbViewKindDisplayName(c.kind)) << name;
    }
    EXPECT_TRUE(tevbViewKindDisplayName(TevbViewKind::kNone).empty());
}

// A family's representation lists come from its table: each member class with its four
// representations, the 2-line one first for ducts and cable trays (and their fittings, flexible
// ducts and duct custom fittings), the 1-line one first otherwise; the bare member class last,
// with its family's generic kinds, plan first.
TEST(FamilyRepresentationLists, TwoLineFirstForDuctsAndTraysBareMemberPlanFirst) {
    struct Case {
        const std::vector<TevbRepresentationList>& lists;
        size_t at;
        const char* member;
        std::vector<std::string> reps;
    };
    const Case cases[] = {
        {tevbRunRepresentationLists(),
         0,
         "TevbDbDuct",
         {"TevbDbDispRepDuct2Line", "TevbDbDispRepDuct1Line", "TevbDbDispRepDuctHaloedLine",
          "TevbDbDispRepDuctModel"}},
        {tevbRunRepresentationLists(),
         3,
         "TevbDbPipe",
         {"TevbDbDispRepPipe1Line", "TevbDbDispRepPipe2Line", "TevbDbDispRepPipeHaloedLine",
          "TevbDbDispRepPipeModel"}},
        {tevbRunRepresentationLists(),
         4,
         "TevbDbSegment",
         {"TevbDbDispRepSegmentPlan", "TevbDbDispRepSegment1Line", "TevbDbDispRepSegment2Line",
          "TevbDbDispRepSegmentHaloedLine", "TevbDbDispRepSegmentModel",
          "TevbDbDispRepSegmentSchematic"}},
        {tevbFittingRepresentationLists(),
         1,
         "TevbDbCableTrayFitting",
         {"TevbDbDispRepCableTrayFitting2Line", "TevbDbDispRepCableTrayFitting1Line",
          "TevbDbDispRepCableTrayFittingHaloedLine", "TevbDbDispRepCableTrayFittingModel"}},
        {tevbFittingRepresentationLists(),
         2,
         "TevbDbConduitFitting",
         {"TevbDbDispRepConduitFitting1Line", "TevbDbDispRepConduitFitting2Line",
          "TevbDbDispRepConduitFittingHaloedLine", "TevbDbDispRepConduitFittingModel"}},
        {tevbFlexRepresentationLists(),
         2,
         "TevbDbDuctCustomFitting",
         {"TevbDbDispRepDuctCustomFitting2Line", "TevbDbDispRepDuctCustomFitting1Line",
          "TevbDbDispRepDuctCustomFittingHaloedLine", "TevbDbDispRepDuctCustomFittingModel"}},
        {tevbFlexRepresentationLists(),
         4,
         "TevbDbMultiSegment",
         {"TevbDbDispRepMultiSegmentPlan", "TevbDbDispRepMultiSegment1Line",
          "TevbDbDispRepMultiSegment2Line", "TevbDbDispRepMultiSegmentHaloedLine",
          "TevbDbDispRepMultiSegmentModel", "TevbDbDispRepMultiSegmentSchematic"}},
    };
    for (const Case& c : cases) {
        ASSERT_LT(c.at, c.lists.size()) << c.member;
        EXPECT_STREQ(c.lists[c.at].objectClass, c.member);
        EXPECT_EQ(c.lists[c.at].representations, c.reps) << c.member;
    }
    EXPECT_EQ(tevbRunRepresentationLists().size(), 5u);
    EXPECT_EQ(tevbFittingRepresentationLists().size(), 5u);
    EXPECT_EQ(tevbFlexRepresentationLists().size(), 5u);
}

// The display-properties owners of a family with styles: a member gives itself and its style;
// a style gives itself, and so does a system definition when the family names its class;
// anything else gives nothing.
TEST_F(MemberDisplayTest, StyledOwnersFollowTheFamilysClasses) {
    TevbDbDuct duct;
    ASSERT_EQ(duct.setStyleId(ductStyle), Zkad::eOk);
    ZkDbObjectPointer<ZkDbObject> style(ductStyle, ZkDb::kForRead);
    ZkDbObjectPointer<ZkDbObject> system(ductSystem, ZkDb::kForRead);
    const ZkDbLine line;
    struct Case {
        const ZkDbObject* obj;
        bool withSystem;
        std::vector<ZkDbObjectId> ids;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {&duct, true, {ZkDbObjectId(), ductStyle}, {"TevbDbDuct", "TevbDbDuctStyle"}},
        {&duct, false, {ZkDbObjectId(), ductStyle}, {"TevbDbDuct", "TevbDbDuctStyle"}},
        {style.object(), false, {ductStyle}, {"TevbDbDuctStyle"}},
        {system.object(), true, {ductSystem}, {"TevbDbDuctSystemDef"}},
        {system.object(), false, {}, {}},
        {&line, true, {}, {}},
        {nullptr, true, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<ZkDbObjectId> ids;
        std::vector<std::string> names;
        if (c.withSystem)
            tevbCollectStyledOwners<TevbDbDuct, TevbDbDuctStyle, TevbDbDuctSystemDef>(c.obj, ids,
                                                                                      names);
        else
            tevbCollectStyledOwners<TevbDbDuct, TevbDbDuctStyle>(c.obj, ids, names);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(names, c.names);
    }
}

} // namespace

// A segment's start mark: only a marked segment with a start profile gives one, and it is drawn
// as a sliver of that profile a hair's breadth long at the placed start, along the direction;
// a direction of no length draws nothing.
TEST_F(MemberDisplayTest, StartMarksOfMarkedSegments) {
    TevbGeCurveSweep sweep;
    std::unique_ptr<ZkGeCurve3d> path =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    ASSERT_EQ(sweep.setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(tevbMarkedStartProfile(nullptr), nullptr);
    EXPECT_EQ(tevbMarkedStartProfile(&sweep), nullptr) << "unmarked";
    sweep.setFlagBit3(true);
    EXPECT_EQ(tevbMarkedStartProfile(&sweep), nullptr) << "marked, no start profile";
    auto rectangle = std::make_unique<TevProfile>();
    ASSERT_EQ(rectangle->makeRectangle(2, 1), Zkad::eOk);
    sweep.setStartProfile(std::move(rectangle));
    const std::unique_ptr<TevProfile> profile = tevbMarkedStartProfile(&sweep);
    ASSERT_NE(profile, nullptr);

    const std::vector<ZkGePoint3d> outline = {
        {-1, -0.5, 0}, {1, -0.5, 0}, {1, 0.5, 0}, {-1, 0.5, 0}};
    ZkGeMatrix3d frame;
    frame.setToTranslation(ZkGeVector3d(5, 0, 0));
    TevDrawContext ctx(&recorder, db.get());
    tevbDrawStartMark(&ctx, outline, frame, ZkGePoint3d(0, 0, 0), ZkGeVector3d(0, 0, 0));
    EXPECT_TRUE(recorder.primitives().empty());
    tevbDrawStartMark(&ctx, outline, frame, ZkGePoint3d(0, 0, 0), ZkGeVector3d(3, 0, 0));
    ASSERT_FALSE(recorder.primitives().empty());
    for (const ZkGiPrimitive& p : recorder.primitives())
        for (const ZkGePoint3d& q : p.worldPoints()) {
            EXPECT_NEAR(q.x, 5.00005, 0.00006);
            EXPECT_LE(std::abs(q.y), 1.0 + 1e-9);
            EXPECT_LE(std::abs(q.z), 1.0 + 1e-9);
        }
}

} // namespace family_memberdisplay_test

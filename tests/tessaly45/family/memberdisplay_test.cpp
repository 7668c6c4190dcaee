// The member display base: what the per-draw data holds open and when it lets go, the
// pending-open answers of a begin, and the view kinds' names shared by every family.

#include "tessaly45/run/familydisplayfixture.h"

#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdisp.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/flex/multisegmentdisp.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/run/segmentdisp.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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
    TevbDispRepTDataSegment data;
    ASSERT_EQ(zkdbOpenObject(data.style, ductStyle, ZkDb::kForRead), Zkad::eOk);
    data.drawContext = &ctx;
    data.run.context = &ctx;
    data.release();
    EXPECT_EQ(data.style, nullptr);
    EXPECT_EQ(data.drawContext, nullptr);
    EXPECT_EQ(data.run.context, nullptr);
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

} // namespace

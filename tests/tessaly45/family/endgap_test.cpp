// Takeoff end gaps: each end of a run whose first joined object is a fitting on its takeoff
// definition gets its gap, whatever is joined at the other end.

#include "tessaly45/graph/graphfixture.h"

#include "tessaly45/family/memberkind.h"
#include "tessaly45/family/endgap.h"
#include "tessaly45/run/runs.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <cmath>
#include <map>

namespace family_endgap_test {

namespace {

// Stand-in fittings: members registered here answer as fittings, with a takeoff gap or none.
struct StandInFitting {
    bool usesTakeoff;
    double gap;
};
std::map<ZkDbObjectId, StandInFitting>& standIns() {
    static std::map<ZkDbObjectId, StandInFitting> fittings;
    return fittings;
}
// The stand-ins are plain members: the kind of their class answers for those registered.
class StandInKind : public TevbMemberKind {
public:
    bool isFitting(const ZkDbObject& object) const override {
        return standIns().count(object.objectId()) != 0;
    }
    Zkad::ErrorStatus takeoffGap(const ZkDbObject& object, const ZkGePoint3d&, bool& usesTakeoff,
                                 double& gap) const override {
        auto it = standIns().find(object.objectId());
        if (it == standIns().end()) return Zkad::eWrongObjectType;
        usesTakeoff = it->second.usesTakeoff;
        gap = it->second.gap;
        return Zkad::eOk;
    }
};
const StandInKind kStandInKind;

class EndGapTest : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        previousKind = tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), &kStandInKind);
    }
    void TearDown() override {
        standIns().clear();
        tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), previousKind);
        GraphDrawingTest::TearDown();
    }
    // A duct from (0, 0, 0) to (10, 0, 0).
    ZkDbObjectId addDuct() {
        auto* run = new TevbDbDuct;
        run->syncConnectionComponents(styleId, 0);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, run), Zkad::eOk);
        run->close();
        return id;
    }
    // What is joined at a point: nothing, a plain member (a run, say), a fitting without its
    // takeoff, or a takeoff fitting with a gap.
    enum Joined { kNothing, kPlain, kPlainFitting, kTakeoff };
    void join(Joined what, double x, double away, double gap) {
        if (what == kNothing) return;
        const ZkDbObjectId id = addMember({ZkGePoint3d(x, 0, 0), ZkGePoint3d(away, 0, 0)});
        if (what != kPlain) standIns()[id] = {what == kTakeoff, gap};
    }

    const TevbMemberKind* previousKind = nullptr;
};

} // namespace

TEST_F(EndGapTest, EachEndJoinedToATakeoffFittingGetsItsGap) {
    struct Case {
        const char* what;
        Joined start;
        double startGap;
        Joined end;
        double endGap;
        double from, to; // the path after the gaps
    };
    const Case cases[] = {
        {"a run at the start, a takeoff at the end", kPlain, 0, kTakeoff, 2, 0, 8},
        {"nothing at the start, a takeoff at the end", kNothing, 0, kTakeoff, 2, 0, 8},
        {"a plain fitting at the start, a takeoff at the end", kPlainFitting, 5, kTakeoff, 2, 0, 8},
        {"a takeoff at the start that lengthens", kTakeoff, -1.5, kNothing, 0, -1.5, 10},
        {"takeoffs at both ends", kTakeoff, 1, kTakeoff, 3, 1, 7},
        {"no takeoff anywhere", kPlain, 0, kPlainFitting, 4, 0, 10},
        {"gaps that would leave nothing", kTakeoff, 6, kTakeoff, 6, 6, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        const ZkDbObjectId duct = addDuct();
        join(c.start, 0, -5, c.startGap);
        join(c.end, 10, 15, c.endGap);
        ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForRead);
        ASSERT_TRUE(run);
        ZkGeLineSeg3d path({0, 0, 0}, {10, 0, 0});
        EXPECT_EQ(tevbApplyEndGapEitherEnd(run.object(), &path), Zkad::eOk);
        EXPECT_NEAR(path.startPoint().x, c.from, 1e-9);
        EXPECT_NEAR(path.endPoint().x, c.to, 1e-9);
    }
}

TEST_F(EndGapTest, OneEndAnswersWhatIsJoinedThere) {
    const ZkDbObjectId duct = addDuct();
    join(kPlain, 0, -5, 0);
    join(kTakeoff, 10, 15, 2);
    ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForRead);
    ASSERT_TRUE(run);
    ZkGeLineSeg3d path({0, 0, 0}, {10, 0, 0});
    // A run at the start is no fitting: 46 and the path as it was.
    EXPECT_EQ(tevbApplyEndGap(run.object(), &path, 0, 0.0), Zkad::eWrongObjectType);
    EXPECT_NEAR(path.startPoint().x, 0.0, 1e-9);
    // The extra length adds to the gap.
    EXPECT_EQ(tevbApplyEndGap(run.object(), &path, 1, 0.5), Zkad::eOk);
    EXPECT_NEAR(path.endPoint().x, 7.5, 1e-9);
    EXPECT_EQ(tevbApplyEndGap(nullptr, &path, 1, 0.0), Zkad::eInvalidInput);
    EXPECT_EQ(tevbApplyEndGap(run.object(), nullptr, 1, 0.0), Zkad::eInvalidInput);

    // An arc path is trimmed along its length.
    ZkGeCircArc3d arc({0, 0, 0}, ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis, 10.0, 0.0, M_PI / 2);
    EXPECT_EQ(tevbApplyEndGap(run.object(), &arc, 1, 0.0), Zkad::eOk);
    EXPECT_NEAR(arc.endAng(), M_PI / 2 - 0.2, 1e-9);

    // Without an installed fitting family nothing is a fitting, and no gap is applied.
    tevbRegisterMemberKind(TevbDbBuildingServiceMember::desc(), nullptr);
    ZkGeLineSeg3d untouched({0, 0, 0}, {10, 0, 0});
    EXPECT_EQ(tevbApplyEndGapEitherEnd(run.object(), &untouched), Zkad::eOk);
    EXPECT_NEAR(untouched.endPoint().x, 10.0, 1e-9);
    EXPECT_FALSE(tevbIsFitting(duct));
}

} // namespace family_endgap_test

#include "tessaly45/family/jointnotice.h"

#include "tessaly45/graph/graphfixture.h"
#include "tessaly45/run/runs.h"
#include "tevbase/notices.h"

#include <gtest/gtest.h>

namespace family_jointnotice_test {

namespace {

class JointNoticeTest : public GraphDrawingTest {
protected:
    // A duct from (from, 0, 0) to (from + 10, 0, 0), its connectors styled.
    ZkDbObjectId addDuct(double from) {
        auto* run = new TevbDbDuct;
        run->getImpForWrite()->setLocation(ZkGePoint3d(from, 0, 0));
        run->syncConnectionComponents(styleId, 0);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, run), Zkad::eOk);
        run->close();
        return id;
    }
    ZkGePoint3d startOf(const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbDuct> run(id, ZkDb::kForRead);
        ZkGePoint3d p;
        EXPECT_EQ(run->getStartPoint(p), Zkad::eOk);
        return p;
    }
};

} // namespace

// A moved run tells the runs joined to it through the drawing's reference index: the run
// joined at its start follows on its own; once it keeps no joints it stays.
TEST_F(JointNoticeTest, ARunFollowsTheRunJoinedAtItsStart) {
    const ZkDbObjectId a = addDuct(0), b = addDuct(10);
    {
        ZkDbObjectPointer<TevbDbDuct> run(b, ZkDb::kForWrite);
        ASSERT_EQ(run->getImpForWrite()->setStartConnection(a, 2), Zkad::eOk);
        ASSERT_EQ(run->getImpForWrite()->setConnected(true), Zkad::eOk);
    }
    EXPECT_NEAR(startOf(b).distanceTo(ZkGePoint3d(10, 0, 0)), 0.0, 1e-9);
    moveTo(a, ZkGePoint3d(0, 3, 0));
    EXPECT_NEAR(startOf(b).distanceTo(ZkGePoint3d(10, 3, 0)), 0.0, 1e-9);
    {
        ZkDbObjectPointer<TevbDbDuct> run(b, ZkDb::kForWrite);
        ASSERT_EQ(run->getImpForWrite()->setConnected(false), Zkad::eOk);
    }
    moveTo(a, ZkGePoint3d(0, 6, 0));
    EXPECT_NEAR(startOf(b).distanceTo(ZkGePoint3d(10, 3, 0)), 0.0, 1e-9);
}

// A notice reaches only a member that names the sender at one of its ends.
TEST_F(JointNoticeTest, OnlyAMemberJoinedToTheSenderFollows) {
    const ZkDbObjectId a = addDuct(0), b = addDuct(10), c = addDuct(30);
    {
        ZkDbObjectPointer<TevbDbDuct> run(b, ZkDb::kForWrite);
        ASSERT_EQ(run->getImpForWrite()->setStartConnection(a, 2), Zkad::eOk);
        ASSERT_EQ(run->getImpForWrite()->setConnected(true), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbDuct> sender(c, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbDuct> other(a, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbDuct> run(b, ZkDb::kForWrite);
    EXPECT_FALSE(tevbFollowJoinedMember(*run.object(), sender.object(), kTevNoticeChanged));
    EXPECT_FALSE(tevbFollowJoinedMember(*run.object(), other.object(), kTevNoticeErased));
    EXPECT_TRUE(tevbFollowJoinedMember(*run.object(), other.object(), kTevNoticeChanged));
    EXPECT_TRUE(run->isModifiedInOpen());
}

} // namespace family_jointnotice_test

/*
 * Checks the box query over a drawing's member index: which object ids it gives for two opposite
 * corners. The fixture draws one vertical member inside a block and shows it through two
 * references, so a hit at either place has to come back as the id of the one nested member. Edits
 * to references wait in a queue of the message object, and a query has to take that queue up
 * before it answers.
 */
#include "graphfixture.h"

#include "tessaly45/geometry/indexquery.h"
#include "zk/db/blockreference.h"

namespace graph_indexquery_test {

namespace {

// A block holding one member, shown twice in model space.
class IndexQueryTest : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        blockId = addBlock("UNIT");
        // The member runs up z from 0 to 5, so the boxes with z from 1 to 4 cut its middle and
        // hold neither end.
        nested =
            addMember({ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 0, 5)}, ZkGePoint3d::kOrigin, blockId);
        first = addReference(blockId, {50, 0, 0});
        second = addReference(blockId, {60, 0, 0});
        services->processMemberUpdates(db.get(), 1);
    }
    std::vector<ZkDbObjectId> query(const ZkGePoint3d& a, const ZkGePoint3d& b) {
        std::vector<ZkDbObjectId> ids;
        tevbQueryIdsInBox(data()->getMemberIndex(), ids, a, b);
        return ids;
    }

    ZkDbObjectId blockId, nested, first, second;
};

TEST_F(IndexQueryTest, AnswersEachObjectInTheBoxOnceWhateverTheCornerOrder) {
    const ZkDbObjectId plain = addMember({ZkGePoint3d(0, 20, 0), ZkGePoint3d(10, 20, 0)});
    const std::vector<ZkDbObjectId> none;
    EXPECT_EQ(query({-1, 19, -1}, {11, 21, 1}), std::vector<ZkDbObjectId>{plain});
    EXPECT_EQ(query({11, 21, 1}, {-1, 19, -1}), std::vector<ZkDbObjectId>{plain});
    // Seen through both references, the nested member is still one object.
    EXPECT_EQ(query({45, -1, 1}, {65, 1, 4}), std::vector<ZkDbObjectId>{nested});
    // Empty stretch: the plain member ends at x 10 and the first reference stands at x 50.
    EXPECT_EQ(query({20, -1, -1}, {30, 1, 1}), none);
    std::vector<ZkDbObjectId> ids;
    tevbQueryIdsInBox(nullptr, ids, {0, 0, 0}, {100, 100, 100});
    EXPECT_TRUE(ids.empty());
}

TEST_F(IndexQueryTest, QueuedReferenceChangesAreTakenUpBeforeTheQuery) {
    {
        // The pointer's scope ends the write access before the queue is counted below.
        ZkDbObjectPointer<ZkDbBlockReference> ref(first, ZkDb::kForWrite);
        ASSERT_EQ(ref->erase(), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<ZkDbBlockReference> ref(second, ZkDb::kForWrite);
        ASSERT_EQ(ref->setPosition({80, 0, 0}), Zkad::eOk);
    }
    // Makes sure the edits are still waiting, otherwise the query would have nothing to take up.
    ASSERT_GT(data()->getMessageObject()->queuedEventCount(), 0u);
    // The erased reference no longer shows the member; the moved one shows it where it is now.
    EXPECT_EQ(query({45, -1, 1}, {65, 1, 4}), std::vector<ZkDbObjectId>());
    EXPECT_EQ(data()->getMessageObject()->queuedEventCount(), 0u);
    EXPECT_EQ(query({75, -1, 1}, {85, 1, 4}), std::vector<ZkDbObjectId>{nested});
}

} // namespace

} // namespace graph_indexquery_test

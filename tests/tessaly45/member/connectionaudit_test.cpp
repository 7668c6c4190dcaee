// The audit of a member's connectors in a drawing opened from its file: the connections the file
// kept are judged against what stands in the drawing, so that a user's erase of a neighbour is
// no damage to the member it was joined to.

#include "tessaly45/graph/graphfixture.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tevbase/impobj.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <vector>

namespace member_connectionaudit_test {

namespace {

// The audit of the member's connectors alone (the member's own checks left out), fixing or
// not: the errors found and fixed.
struct ConnectorAudit {
    int errors = 0, fixes = 0;
};
ConnectorAudit auditConnectors(const ZkDbObjectId& member, bool fix) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> m(member,
                                                     fix ? ZkDb::kForWrite : ZkDb::kForRead);
    EXPECT_TRUE(m);
    if (!m) return {};
    TevAuditInfo info(fix);
    for (int32_t key : {1, 2}) {
        TevbConnectionComponentMember* c = m->findConnectionComponentByKey(key);
        EXPECT_NE(c, nullptr) << key;
        if (c) c->audit(&info);
    }
    return {info.numErrors(), info.numFixes()};
}

// The ids the member's connector of that key kept from the file.
std::vector<ZkDbObjectId> keptConnections(const ZkDbObjectId& member, int32_t key) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> m(member, ZkDb::kForRead);
    std::vector<ZkDbObjectId> ids;
    if (!m) return ids;
    if (const TevbConnectionComponentMember* c = m->findConnectionComponentByKey(key))
        c->getConnectedIds(ids);
    return ids;
}

// A drawing whose graph joins members as the frame's does, opened again as the frame opens one.
class ConnectionAuditTest : public GraphDrawingTest {};

} // namespace

// Two members drawn end to end, which the graph joins, saved and opened again as the frame opens
// a drawing: the first's end kept the second. Once the user erases the second, the first audits
// as it did, and a fixing audit keeps its connection; the erase undone, the connection names the
// member again.
TEST_F(ConnectionAuditTest, AJoinedNeighbourErasedSinceTheOpenIsNoDamage) {
    const ZkDbObjectId first = addPipe(0, 10);
    const ZkDbObjectId second = addPipe(10, 20);
    ASSERT_TRUE(joined(first, second));
    std::unique_ptr<ZkDbDatabase> reopened = savedAndReopened(db.get());
    ASSERT_TRUE(reopened);
    const ZkDbObjectId a = reopened->getObjectId(first.handle());
    const ZkDbObjectId b = reopened->getObjectId(second.handle());
    ASSERT_EQ(keptConnections(a, 2), std::vector<ZkDbObjectId>{b});
    // What the audit finds with the neighbour standing (the test's connector style is none of
    // the drawing's: each connector reports it), and nothing about the connections.
    const int sound = auditConnectors(a, false).errors;
    {
        ZkDbObjectPointer<ZkDbEntity> erased(b, ZkDb::kForWrite);
        ASSERT_TRUE(erased);
        ASSERT_EQ(erased->erase(), Zkad::eOk);
    }
    EXPECT_EQ(auditConnectors(a, false).errors, sound);
    const ConnectorAudit fixing = auditConnectors(a, true);
    EXPECT_EQ(fixing.errors, sound);
    EXPECT_EQ(keptConnections(a, 2), std::vector<ZkDbObjectId>{b});
    {
        ZkDbObjectPointer<ZkDbEntity> back(b, ZkDb::kForWrite, true);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->erase(false), Zkad::eOk);
    }
    EXPECT_EQ(keptConnections(a, 2), std::vector<ZkDbObjectId>{b});
}

} // namespace member_connectionaudit_test

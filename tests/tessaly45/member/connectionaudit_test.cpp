// The audit of a member's connectors in a drawing opened from its file: the connections the file
// kept are judged against what stands in the drawing, so that a user's erase of a neighbour is
// no damage to the member it was joined to.

#include "support/drawing.h"
#include "support/ducts.h"
#include "tessaly45/frame/hostopen.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tevbase/impobj.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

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

} // namespace

// Two ducts joined end to end, saved and opened again: the first's end kept the second. Once the
// user erases the second, the first audits clean, and a fixing audit changes nothing in it.
// Off for now: in this set-up the reopened ducts keep no connection at all (the precondition
// fails), so the case needs a set-up whose members the graph joins before it can run.
TEST(ConnectionAudit, DISABLED_AJoinedNeighbourErasedSinceTheOpenIsNoDamage) {
    TestDrawing drawing;
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, drawing.get()), ZkRx::kRetOK);
    const ZkDbObjectId first = addDuct(drawing);
    const ZkDbObjectId second = addDuct(drawing, ZkGePoint3d(10, 0, 0));
    const std::string file =
        ::testing::TempDir() + "connectionaudit." + std::to_string(::getpid()) + ".vdw";
    ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), file), Zkad::eOk);
    {
        std::unique_ptr<ZkDbDatabase> reopened = openAsTheHost(file, false);
        ASSERT_TRUE(reopened);
        const ZkDbObjectId a = reopened->getObjectId(first.handle());
        const ZkDbObjectId b = reopened->getObjectId(second.handle());
        ASSERT_EQ(keptConnections(a, 2), std::vector<ZkDbObjectId>{b});
        EXPECT_EQ(auditConnectors(a, false).errors, 0);
        {
            ZkDbObjectPointer<ZkDbEntity> erased(b, ZkDb::kForWrite);
            ASSERT_EQ(erased->erase(), Zkad::eOk);
        }
        EXPECT_EQ(auditConnectors(a, false).errors, 0);
        const ConnectorAudit fixing = auditConnectors(a, true);
        EXPECT_EQ(fixing.errors, 0);
        EXPECT_EQ(fixing.fixes, 0);
        EXPECT_EQ(keptConnections(a, 2), std::vector<ZkDbObjectId>{b});
        // The erase undone: the kept connection names the member again.
        {
            ZkDbObjectPointer<ZkDbEntity> back(b, ZkDb::kForWrite, true);
            ASSERT_EQ(back->erase(false), Zkad::eOk);
        }
        EXPECT_EQ(auditConnectors(a, false).errors, 0);
    }
    std::remove(file.c_str());
    zkdbSetWorkingDatabase(drawing.get());
}

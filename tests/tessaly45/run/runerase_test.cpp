#include "tessaly45/run/runs.h"

#include "support/drawing.h"
#include "tevbase/dbrecord.h"
#include "tevbase/msgobject.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

namespace run_runerase_test {

namespace {

// Counts the notices of a change told to dependants (code 3, which an un-erase shares) it
// hears.
class ChangeListener : public TevMsgObject {
public:
    int changes = 0;
    void onMessage(ZkDbObject*, int code) override {
        if (code == kTevMsgUnerased) ++changes;
    }
};

} // namespace

// Erasing a run tells what depends on its graphics that it went; a write close that changes
// nothing tells nobody.
TEST(RunClose, ErasingARunSendsTheChangeNotice) {
    TestDrawing d;
    const ZkDbObjectId id = d.appendToModelSpace(new TevbDbConduit);
    TevDbRecord* record = tevDbRecordOf(d.get());
    ASSERT_NE(record, nullptr);
    ChangeListener listener;
    ASSERT_EQ(record->subscribeId(&listener, id), Zkad::eOk);
    { ZkDbObjectPointer<TevbDbConduit> run(id, ZkDb::kForWrite); }
    EXPECT_EQ(listener.changes, 0);
    {
        ZkDbObjectPointer<TevbDbConduit> run(id, ZkDb::kForWrite);
        ASSERT_EQ(run->erase(), Zkad::eOk);
    }
    EXPECT_GE(listener.changes, 1);
    EXPECT_EQ(record->removeReceiver(&listener), Zkad::eOk);
}

} // namespace run_runerase_test

#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace database_change_notice_test {

namespace {

// Hears the change notice and notes, at that moment, whether the watched object was open for
// write (it must not be yet) and what the drawing's next handle was (no object added yet).
struct ChangeNoticeLog : ZkDbDatabaseReactor {
    ZkDbObjectId watched;
    int notices = 0;
    bool watchedWasWritable = false;
    uint64_t nextHandle = 0;
    // What the hearer does with the drawing: a change of its own must not be heard again.
    std::function<void(ZkDbDatabase*)> onNotice;
    void aboutToChange(const ZkDbDatabase* db) override {
        ++notices;
        nextHandle = db->nextHandle();
        ZkDbObject* obj = db->objectAt(watched.handle());
        watchedWasWritable = obj && obj->isWriteEnabled();
        if (onNotice) onNotice(const_cast<ZkDbDatabase*>(db));
    }
};

ZkDbObjectId appendEntity(ZkDbDatabase& db) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
    auto* ent = new ZkDbEntity;
    ZkDbObjectId id;
    EXPECT_EQ(ms->appendZkDbEntity(id, ent), Zkad::eOk);
    ent->close();
    return id;
}

} // namespace

// Once asked for, the notice comes once, before the first change of each kind: a write open,
// an upgrade of a read open, an object added; while the object it is about is not yet open for
// write (and nothing was added yet). Read opens and notify opens send nothing; the hearer may
// change the drawing itself without hearing it again; unasked, nothing is heard.
TEST(DatabaseChangeNotice, IsHeardOnceBeforeTheFirstChangeOfAnyKind) {
    struct Case {
        const char* name;
        std::function<void(ZkDbDatabase&, const ZkDbObjectId&)> change;
    } cases[] = {
        {"write open",
         [](ZkDbDatabase&, const ZkDbObjectId& id) {
             ZkDbObjectPointer<ZkDbEntity> ent(id, ZkDb::kForWrite);
             ASSERT_TRUE(ent);
             ent->setLayer("Pipes");
         }},
        {"upgraded read open",
         [](ZkDbDatabase&, const ZkDbObjectId& id) {
             ZkDbObjectPointer<ZkDbEntity> ent(id, ZkDb::kForRead);
             ASSERT_TRUE(ent);
             ASSERT_EQ(ent->upgradeOpen(), Zkad::eOk);
             ent->setLayer("Pipes");
         }},
        {"object added", [](ZkDbDatabase& db, const ZkDbObjectId&) { appendEntity(db); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbDatabase db;
        const ZkDbObjectId id = appendEntity(db);
        ChangeNoticeLog log;
        log.watched = id;
        db.addReactor(&log);
        {
            ZkDbObjectPointer<ZkDbEntity> read(id, ZkDb::kForRead);
            ZkDbObjectPointer<ZkDbEntity> notify(id, ZkDb::kForNotify);
        }
        c.change(db, id);
        EXPECT_EQ(log.notices, 0) << "not asked for";

        db.noticeNextChange();
        EXPECT_TRUE(db.isChangeNoticeAsked());
        {
            ZkDbObjectPointer<ZkDbEntity> read(id, ZkDb::kForRead);
            ZkDbObjectPointer<ZkDbEntity> notify(id, ZkDb::kForNotify);
        }
        EXPECT_EQ(log.notices, 0) << "reads are no change";
        const uint64_t next = db.nextHandle();
        log.onNotice = [](ZkDbDatabase* d) { appendEntity(*d); };
        c.change(db, id);
        EXPECT_EQ(log.notices, 1);
        EXPECT_FALSE(log.watchedWasWritable);
        EXPECT_EQ(log.nextHandle, next);
        EXPECT_FALSE(db.isChangeNoticeAsked());
        c.change(db, id);
        EXPECT_EQ(log.notices, 1) << "once";
        db.removeReactor(&log);
    }
}

} // namespace database_change_notice_test

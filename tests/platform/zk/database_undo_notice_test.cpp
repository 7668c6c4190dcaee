#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace database_undo_notice_test {

namespace {

// Writes each notice as a word, with the database's undo state at the time.
struct NoticeLog : ZkDbDatabaseReactor {
    std::vector<std::string> log;
    void objectAppended(const ZkDbDatabase* db, const ZkDbObject* obj) override {
        log.push_back(db->isInFirstOpen(obj) ? "appended(new)" : "appended");
    }
    void objectModified(const ZkDbDatabase* db, const ZkDbObject*) override {
        log.push_back(db->isUndoing() ? "modified(undo)" : "modified");
    }
    void objectErased(const ZkDbDatabase* db, const ZkDbObject*, bool erased) override {
        std::string word = erased ? "erased" : "unerased";
        log.push_back(db->isUndoing() ? word + "(undo)" : word);
    }
    void newObjectClosed(const ZkDbDatabase* db, const ZkDbObject* obj) override {
        log.push_back(db->isInFirstOpen(obj) ? "closed(new)" : "closed");
    }
};

ZkDbObjectId appendEntity(ZkDbDatabase& db, bool change) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
    auto* ent = new ZkDbEntity;
    ZkDbObjectId id;
    ms->appendZkDbEntity(id, ent);
    if (change) ent->setLayer("Pipes");
    ent->close();
    return id;
}

} // namespace

TEST(DatabaseNotices, ANewObjectIsAnnouncedOnceWhenItsFirstOpenCloses) {
    ZkDbDatabase db;
    NoticeLog r;
    db.addReactor(&r);
    ZkDbObjectId id = appendEntity(db, true);
    db.removeReactor(&r);
    // The block's own modified notice comes last, when the block closes.
    EXPECT_EQ(r.log, (std::vector<std::string>{"appended(new)", "modified", "closed", "modified"}));
    r.log.clear();
    db.addReactor(&r);
    {
        ZkDbObjectPointer<ZkDbEntity> again(id, ZkDb::kForWrite);
        again->setLayer("Ducts");
    }
    db.removeReactor(&r);
    EXPECT_EQ(r.log, std::vector<std::string>{"modified"});
}

TEST(DatabaseNotices, AFirstOpenDowngradedToReadEndsWhenTheReadCloses) {
    ZkDbDatabase db;
    NoticeLog r;
    db.addReactor(&r);
    ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
    auto* ent = new ZkDbEntity;
    ZkDbObjectId id;
    ms->appendZkDbEntity(id, ent);
    ASSERT_EQ(ent->downgradeOpen(), Zkad::eOk);
    EXPECT_TRUE(db.isInFirstOpen(ent));
    ent->close();
    EXPECT_FALSE(db.isInFirstOpen(ent));
    EXPECT_EQ(r.log, (std::vector<std::string>{"appended(new)", "closed"}));
    db.removeReactor(&r);
}

TEST(DatabaseUndo, NoticesOfAnUndoSeeTheUndoStateAndTheObjectAnswers84) {
    ZkDbDatabase db;
    ZkDbObjectId id = appendEntity(db, false);
    db.setUndoRecording(true);
    {
        ZkDbObjectPointer<ZkDbEntity> ent(id, ZkDb::kForWrite);
        ASSERT_EQ(ent->erase(), Zkad::eOk);
    }
    EXPECT_FALSE(db.isUndoing());

    struct DuringUndo : NoticeLog {
        ZkDbObjectId id;
        std::vector<int> opens;
        ZkDbObject* designated = nullptr;
        void objectErased(const ZkDbDatabase* db, const ZkDbObject* obj, bool erased) override {
            NoticeLog::objectErased(db, obj, erased);
            ZkDbObject* opened = nullptr;
            Zkad::ErrorStatus es = zkdbOpenObject(opened, id, ZkDb::kForRead, true);
            opens.push_back(es);
            if (es == Zkad::eOk) opened->close();
            designated = db->objectBeingUndone();
        }
    } r;
    r.id = id;
    db.addReactor(&r);
    ASSERT_EQ(db.undo(), Zkad::eOk);
    db.removeReactor(&r);
    EXPECT_EQ(r.log, (std::vector<std::string>{"unerased(undo)", "modified(undo)"}));
    EXPECT_EQ(r.opens, std::vector<int>{Zkad::eWasOpenedForUndo});
    ASSERT_NE(r.designated, nullptr);
    EXPECT_EQ(r.designated->objectId(), id);
    EXPECT_FALSE(db.isUndoing());
    EXPECT_EQ(db.objectBeingUndone(), nullptr);
    EXPECT_TRUE(id.isValid());
}

namespace {

// An entity whose erase hook writes what it hears, with the erased mark of its peer (an object
// of a higher handle changed in the same step) as the hook finds it.
struct HookedEntity : ZkDbEntity {
    std::vector<std::string>* log = nullptr;
    ZkDbObjectId peer;
    Zkad::ErrorStatus subErase(bool erasing) override {
        std::string word = erasing ? "erase" : "unerase";
        ZkDbDatabase* db = database();
        if (db && db->isUndoing()) word += isNotifyEnabled() ? "(undo, notify)" : "(undo)";
        word += peer.isErased() ? " peer erased" : " peer in";
        log->push_back(word);
        return ZkDbEntity::subErase(erasing);
    }
};

} // namespace

// After an undo or redo has put every object of the step back, each object whose erased mark
// it changed hears it through its erase hook, open for notify: the hook finds the other objects
// of the step as the step leaves them, whatever their handles.
TEST(DatabaseUndo, TheEraseHookHearsAnErasedMarkTheStepChangedOnceTheWholeStepIsBack) {
    enum class Step { kErase, kAppend };
    struct Case {
        Step recorded;
        std::vector<std::string> afterUndo, afterRedo;
    } cases[] = {
        {Step::kErase, {"unerase(undo, notify) peer in"}, {"erase(undo, notify) peer erased"}},
        {Step::kAppend, {"erase(undo, notify) peer erased"}, {"unerase(undo, notify) peer in"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recorded == Step::kErase ? "erase" : "append");
        ZkDbDatabase db;
        std::vector<std::string> log;
        auto* hooked = new HookedEntity;
        hooked->log = &log;
        ZkDbObjectId id, peer;
        if (c.recorded == Step::kAppend) db.setUndoRecording(true);
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
            ASSERT_EQ(ms->appendZkDbEntity(id, hooked), Zkad::eOk);
            hooked->close();
        }
        peer = appendEntity(db, false);
        hooked->peer = peer; // the hook's own note, not a field of the drawing
        if (c.recorded == Step::kErase) {
            db.setUndoRecording(true);
            for (const ZkDbObjectId& each : {id, peer}) {
                ZkDbObjectPointer<ZkDbEntity> ent(each, ZkDb::kForWrite);
                ASSERT_EQ(ent->erase(), Zkad::eOk);
            }
        }
        log.clear();
        ASSERT_EQ(db.undo(), Zkad::eOk);
        EXPECT_EQ(log, c.afterUndo);
        log.clear();
        ASSERT_EQ(db.redo(), Zkad::eOk);
        EXPECT_EQ(log, c.afterRedo);
        EXPECT_FALSE(db.isUndoing());
    }
}

} // namespace database_undo_notice_test

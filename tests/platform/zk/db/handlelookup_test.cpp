#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/objectid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

namespace db_handlelookup_test {

// A drawing finds its objects by handle through a list beside its table for the handles it can
// reach; these cases pin that every handle answers what the table holds, wherever it lies.

namespace {

// Objects entered as a read enters them, under the handles given, in that order.
std::vector<ZkDbObject*> enter(ZkDbDatabase& db, const std::vector<uint64_t>& handles) {
    std::vector<ZkDbObject*> made;
    for (uint64_t h : handles) {
        auto* obj = new ZkDbDictionary;
        EXPECT_EQ(db.addZkDbObjectWithHandle(obj, h, ZkDbObjectId()), Zkad::eOk) << h;
        made.push_back(obj);
    }
    return made;
}

} // namespace

TEST(HandleLookup, EveryHandleAnswersItsObjectWhereverItLies) {
    ZkDbDatabase db(false);
    // Dense from 1, a gap, a handle far beyond any reach (as a file may hold), then handles
    // below it that come within reach as the drawing grows, out of order.
    const uint64_t far = uint64_t(1) << 40;
    std::vector<uint64_t> handles = {1, 2, 3, 10, far, 9000, 7, 5000};
    for (uint64_t h = 11; h < 6000; ++h)
        if (h != 5000) handles.push_back(h);
    const std::vector<ZkDbObject*> made = enter(db, handles);
    for (size_t i = 0; i < handles.size(); ++i) {
        EXPECT_EQ(db.objectAt(handles[i]), made[i]) << handles[i];
        EXPECT_TRUE(db.hasHandle(handles[i])) << handles[i];
    }
    for (uint64_t h : {uint64_t(0), uint64_t(4), uint64_t(6), uint64_t(8), uint64_t(6000),
                       uint64_t(8999), uint64_t(9001), far - 1, far + 1})
        EXPECT_EQ(db.objectAt(h), nullptr) << h;
}

TEST(HandleLookup, ObjectsThatLeaveOrAreReplacedAreNoLongerFound) {
    ZkDbDatabase db(false);
    const uint64_t far = uint64_t(1) << 40;
    enter(db, {1, 2, 3, far});
    EXPECT_EQ(db.dropReadObject(2), Zkad::eOk);
    EXPECT_EQ(db.dropReadObject(far), Zkad::eOk);
    EXPECT_EQ(db.objectAt(2), nullptr);
    EXPECT_FALSE(db.hasHandle(2));
    EXPECT_EQ(db.objectAt(far), nullptr);

    auto* replacement = new ZkDbDictionary;
    EXPECT_EQ(db.replaceObjectWithHandle(replacement, 3), Zkad::eOk);
    EXPECT_EQ(db.objectAt(3), replacement);

    // A handle that left can be entered again.
    auto* again = new ZkDbDictionary;
    EXPECT_EQ(db.addZkDbObjectWithHandle(again, 2, ZkDbObjectId()), Zkad::eOk);
    EXPECT_EQ(db.objectAt(2), again);

    // Objects a drawing appends take the next handles and are found as well.
    auto* appended = new ZkDbDictionary;
    ZkDbObjectId id;
    ASSERT_EQ(db.addZkDbObject(id, appended), Zkad::eOk);
    EXPECT_EQ(db.objectAt(id.handle()), appended);
    appended->close();
}

// The drawing's walks in handle order read the list when it holds every object and the table
// otherwise: both answer every object once, in rising handle order, as objects come and go.
TEST(HandleLookup, WalksInHandleOrderAnswerEveryObjectOnceWhereverTheHandlesLie) {
    const uint64_t far = uint64_t(1) << 40;
    struct Case {
        const char* name;
        std::vector<uint64_t> handles; // entered in this order
        std::vector<uint64_t> dropped;
    };
    const std::vector<Case> cases = {
        {"dense", {1, 2, 3, 4, 5}, {}},
        {"gaps, out of order", {1, 9, 4, 2, 30, 17}, {}},
        {"last handle out of reach", {1, 2, 3, far, 5}, {}},
        {"out of reach dropped", {1, 2, 3, far, 5}, {far, 2}},
        {"all dropped", {1, 2}, {1, 2}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        ZkDbDatabase db(false);
        const std::vector<ZkDbObject*> made = enter(db, c.handles);
        std::map<uint64_t, ZkDbObject*> expected;
        for (size_t i = 0; i < c.handles.size(); ++i)
            expected[c.handles[i]] = made[i];
        for (uint64_t h : c.dropped) {
            EXPECT_EQ(db.dropReadObject(h), Zkad::eOk) << c.name;
            expected.erase(h);
        }
        std::vector<ZkDbObject*> objects;
        std::vector<ZkDbObjectId> ids;
        for (const auto& [handle, obj] : expected) {
            objects.push_back(obj);
            ids.push_back(ZkDbObjectId(&db, handle));
        }
        EXPECT_EQ(db.objectsInHandleOrder(), objects) << c.name;
        EXPECT_EQ(db.objectIds(), ids) << c.name;
    }
}

} // namespace db_handlelookup_test

/*
 * Checks three groups of helpers: the cache cell that owns one value built for a key, the checks
 * of object references with their audit report and drawing scale, and the accessors from a
 * database object to its implementation. The cell tests count live CachedThing objects to see when
 * a value is freed. The reference tests run one table of ids through both the object check and the
 * entity check, using real drawings.
 */
#include "tevbase/cachecell.h"
#include "tevbase/dictrecord.h"
#include "tevbase/framework.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profiledef.h"
#include "tevbase/vars.h"

#include "support/drawing.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/entity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace framework_test {

namespace {

// A value a cell can hold, counting the live ones.
class CachedThing : public ZkRxObject {
public:
    explicit CachedThing(int v) : value(v) { ++live; }
    ~CachedThing() override { --live; }
    ZkRxClass* isA() const override { return nullptr; }
    int value;
    // Shared by all tests in the process, so a test that relies on it sets it to zero first.
    static int live;
};
int CachedThing::live = 0;

// A key of two parts, a number and a text, so tests can vary one while the other stays the same.
TevCacheKey key(long long selector, const char* code) {
    TevCacheKey k;
    k.values = {TevCacheKeyValue::of(selector), TevCacheKeyValue::of(std::string(code))};
    return k;
}

} // namespace

TEST(TevCacheCell, StatesAcrossResetStoreAndInvalidate) {
    CachedThing::live = 0;
    {
        TevCacheCell cell;
        EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
        EXPECT_EQ(cell.get(), nullptr);
        cell.reset(key(1, "body"));
        // The cell takes ownership; the caller must not delete the value.
        cell.store(new CachedThing(7));
        EXPECT_EQ(cell.getState(), TevCacheCell::kCurrent);
        ASSERT_NE(cell.get(), nullptr);
        EXPECT_EQ(static_cast<CachedThing*>(cell.get())->value, 7);
        EXPECT_TRUE(cell.hasKey(key(1, "body")));
        // Both parts count: a different selector or a different code makes another key.
        EXPECT_FALSE(cell.hasKey(key(2, "body")));
        EXPECT_FALSE(cell.hasKey(key(1, "ends")));
        // A second store replaces (and frees) the first.
        cell.store(new CachedThing(8));
        EXPECT_EQ(CachedThing::live, 1);
        // Reset forgets the value.
        cell.reset(key(2, "body"));
        EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
        EXPECT_EQ(CachedThing::live, 0);
        // Caching off: build for once; what is stored is freed at once.
        cell.reset(key(2, "body"), 1);
        EXPECT_EQ(cell.getState(), TevCacheCell::kNoCaching);
        cell.store(new CachedThing(9));
        EXPECT_EQ(cell.get(), nullptr);
        EXPECT_EQ(CachedThing::live, 0);
        // Without the second argument the cell caches again, so the switch-off lasts just until
        // the next reset.
        cell.reset(key(3, "body"));
        cell.store(new CachedThing(10));
        cell.invalidate();
        EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty);
        // Invalidating drops the key along with the value, whereas a reset puts a new key in
        // place.
        EXPECT_FALSE(cell.hasKey(key(3, "body")));
        EXPECT_EQ(CachedThing::live, 0);
        cell.store(new CachedThing(11)); // freed with the cell
    }
    EXPECT_EQ(CachedThing::live, 0);
}

TEST(TevCacheCell, HeldForAnswersOnlyWhatWasBuiltForTheKey) {
    TevCacheCell cell;
    // Asking has a side effect: on a miss the cell is reset to the requested key, so the caller
    // can build the value and store it straight away.
    EXPECT_EQ(cell.heldFor(key(1, "body")), nullptr);
    EXPECT_TRUE(cell.hasKey(key(1, "body"))) << "an empty cell is reset to the key asked for";
    cell.store(new CachedThing(3));
    ZkRxObject* held = cell.heldFor(key(1, "body"));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(static_cast<CachedThing*>(held)->value, 3);
    EXPECT_EQ(cell.heldFor(key(2, "body")), nullptr) << "another key";
    EXPECT_EQ(cell.getState(), TevCacheCell::kEmpty) << "the value built for the old key went";
    cell.reset(key(3, "body"), 1);
    EXPECT_EQ(cell.heldFor(key(3, "body")), nullptr);
    EXPECT_EQ(cell.getState(), TevCacheCell::kNoCaching) << "a cell that caches nothing stays so";
}

TEST(TevObjectChecks, ReferencesAnswerTheirProblem) {
    TestDrawing drawing;
    TestDrawing other(false);
    ZkDbObjectId owner = drawing.addToNamedObjects("OWNER", new TevDbVars);
    ZkDbObjectId record = drawing.addToNamedObjects("REC", new TevDbVars);
    ZkDbObjectId entity = drawing.appendToModelSpace(new ZkDbEntity);
    ZkDbObjectId erased = drawing.addToNamedObjects("GONE", new TevDbVars);
    {
        // The block closes the object after erasing it, before the checks below look at the id.
        ZkDbObjectPointer<ZkDbObject> obj(erased, ZkDb::kForWrite);
        ASSERT_EQ(obj->erase(), Zkad::eOk);
    }
    ZkDbObjectId foreign = other.addToNamedObjects("F", new TevDbVars);
    // The object the references belong to; its database is what a referenced id has to match.
    ZkDbObjectPointer<ZkDbObject> ownerObj(owner, ZkDb::kForRead);
    struct Case {
        const char* name;
        ZkDbObjectId id;
        const ZkRxClass* cls;
        bool nullAllowed;
        // The expected answers of the object check and the entity check for the same row. They
        // differ where a record passes as an object but is no entity.
        Zkad::ErrorStatus object, entity;
    };
    const Case cases[] = {
        {"fine", record, TevDbVars::desc(), false, Zkad::eOk, Zkad::eWrongObjectType},
        {"any class", record, nullptr, false, Zkad::eOk, Zkad::eWrongObjectType},
        {"base class", record, TevDbDictRecord::desc(), false, Zkad::eOk, Zkad::eWrongObjectType},
        {"another class", record, ZkDbEntity::desc(), false, Zkad::eWrongObjectType,
         Zkad::eWrongObjectType},
        {"entity", entity, ZkDbEntity::desc(), false, Zkad::eOk, Zkad::eOk},
        {"entity, no class", entity, nullptr, false, Zkad::eOk, Zkad::eOk},
        {"null allowed", ZkDbObjectId(), TevDbVars::desc(), true, Zkad::eOk, Zkad::eOk},
        {"null refused", ZkDbObjectId(), TevDbVars::desc(), false, Zkad::eNullObjectId,
         Zkad::eNullObjectId},
        {"erased", erased, nullptr, false, Zkad::eWasErased, Zkad::eWasErased},
        {"another drawing", foreign, nullptr, false, Zkad::eWrongDatabase, Zkad::eWrongDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null class accepts objects of any class, and a base class accepts its derived ones. A
        // null id that is allowed passes even though a class is named.
        EXPECT_EQ(tevCheckObjectReference(ownerObj.object(), c.id, c.cls, c.nullAllowed, 0),
                  c.object);
        EXPECT_EQ(tevCheckEntityReference(ownerObj.object(), c.id, c.cls, c.nullAllowed, 0),
                  c.entity);
    }
    // A handle that names nothing does not open.
    ZkDbObjectId dangling(drawing.get(), 0xFFFFFF);
    // Allowing null does not help here: the id has a database and a handle, but no object stands
    // behind it.
    EXPECT_NE(tevCheckObjectReference(ownerObj.object(), dangling, nullptr, true), Zkad::eOk);
}

TEST(TevObjectChecks, AuditReportWritesOneLine) {
    TestDrawing drawing;
    ZkDbObjectId id = drawing.addToNamedObjects("V", new TevDbVars);
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
    TevAuditInfo info;
    tevAuditReport(&info, obj.object(), "Style reference", "does not open");
    // Without an audit there is nowhere to report, so the call is ignored and the count below
    // stays at one.
    tevAuditReport(nullptr, obj.object(), "ignored", "nothing");
    ASSERT_EQ(info.reports().size(), 1u);
    EXPECT_EQ(info.numErrors(), 1);
    EXPECT_EQ(info.reports()[0].objectId, id);
    EXPECT_EQ(info.reports()[0].message, "Style reference");
    EXPECT_EQ(info.reports()[0].statusText, "does not open");
    // The report takes its name from the object's class, not from the dictionary key "V".
    EXPECT_EQ(info.reports()[0].name, "TevDbVars");
}

TEST(TevObjectChecks, DrawingScaleWithoutAKeeper) {
    TestDrawing drawing;
    EXPECT_EQ(tevDrawingScale(nullptr), 1.0);
    EXPECT_EQ(tevSetDrawingScale(drawing.get(), 0.0), Zkad::eInvalidInput);
    // NaN needs its own case because every ordering comparison with it is false, so a plain test
    // for zero or less would let it through.
    EXPECT_EQ(tevSetDrawingScale(drawing.get(), std::nan("")), Zkad::eInvalidInput);
}

TEST(TevFramework, NamedAccessorsAreThePairsOwn) {
    TestDrawing drawing;
    ZkDbObjectId id = drawing.addToNamedObjects("P", new TevDbProfileDef);
    {
        ZkDbObjectPointer<TevDbProfileDef> vars(id, ZkDb::kForRead);
        EXPECT_EQ(tevDictRecordImpForRead(vars.object()), vars->impForRead());
        // The write accessor answers null rather than failing loudly, so callers must test the
        // result before using it.
        EXPECT_EQ(tevDictRecordImpForWrite(vars.object()), nullptr); // open for read only
    }
    // The read pointer above has gone out of scope by now, which frees the object to be opened for
    // write.
    ZkDbObjectPointer<TevDbProfileDef> vars(id, ZkDb::kForWrite);
    EXPECT_NE(tevDictRecordImpForWrite(vars.object()), nullptr);
    EXPECT_EQ(tevImpForRead(nullptr), nullptr);
}

} // namespace framework_test

/*
 * Runs deep clones, write-blocks, inserts and aborts between two drawings and checks how the
 * module's event reactor keeps parametric objects out of the target. In a prepared context the
 * reactor lists the source's parametric ids in the target's clone ids and maps them to the
 * target's named-object dictionary, so the clone takes them as done; when translation begins, both
 * are taken out again. Nothing of this is left once the clone returns, so a spy reactor records it
 * at the notices. The module must be initialised before a spy is made, because the spy has to come
 * second.
 */
#include "zelcor45/frame/eventreactor.h"

#include "loaded_module.h"
#include "tevbase/registries.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/objects/block.h"
#include "zelcor45/objects/colobject.h"
#include "zelcor45/objects/parameter.h"
#include "zk/db/clone.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/idmapping.h"
#include "zk/rx/dictionary.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace frame_eventreactor_test {

namespace {

constexpr const char* kParameterClass = "TevbDbColParameter";
TevbDatabaseDataZelcor* dataOf(ZkDbDatabase* db) {
    return ZelcorServices::instance()->getDatabaseData(db);
}

// What the reactors after the module's own find at one notice: the target's clone ids and the
// mapping's pairs.
struct Seen {
    // Tells a notice that found empty lists from one that did not come; without it, a check for
    // empty clone ids would also pass when nothing was sent.
    bool sent = false;
    std::vector<ZkDbObjectId> cloneIds;
    std::vector<ZkDbIdPair> pairs;
};

// Added after the module's reactor, so it hears each notice once the module has handled it.
class CloneSpy : public ZkRxEventReactor {
public:
    CloneSpy() { zkrxEvent()->addReactor(this); }
    // The event source keeps hearing reactors until they are removed, so a spy has to leave before
    // its memory goes.
    ~CloneSpy() override { zkrxEvent()->removeReactor(this); }

    using ZkRxEventReactor::beginWblock;
    void beginDeepClone(ZkDbDatabase*, ZkDbIdMapping& mapping) override { atBegin = look(mapping); }
    void beginWblock(ZkDbDatabase*, ZkDbDatabase*) override { wblockBegun = true; }
    void beginDeepCloneXlation(ZkDbIdMapping& mapping, Zkad::ErrorStatus*) override {
        atXlation = look(mapping);
    }
    void abortDeepClone(ZkDbIdMapping& mapping) override { atAbort = look(mapping); }

    Seen atBegin, atXlation, atAbort;
    bool wblockBegun = false;

private:
    // Copies the ids and pairs by value, because the reactor empties both later in the same clone.
    // A mapping without a target drawing leaves the pointer null, and the clone ids then stay
    // empty while the pairs are still recorded.
    static Seen look(const ZkDbIdMapping& mapping) {
        Seen seen;
        seen.sent = true;
        ZkDbDatabase* to = nullptr;
        mapping.destDb(to);
        if (TevbDatabaseDataZelcor* data = to ? dataOf(to) : nullptr)
            seen.cloneIds = data->cloneIds();
        seen.pairs = mapping.pairs();
        return seen;
    }
};

// Adds obj to the drawing's named-object dictionary under key and closes it.
ZkDbObjectId addNamed(ZkDbDatabase& db, const std::string& key, ZkDbObject* obj) {
    ZkDbObjectId id;
    ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
    EXPECT_EQ(nod->setAt(key, obj, id), Zkad::eOk);
    obj->close();
    return id;
}

bool hasKey(ZkDbDatabase& db, const std::string& key) {
    ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForRead);
    return nod->has(key);
}

// A source drawing with two parameters, a parametric object and one of a derived class,
// interleaved, and an ordinary dictionary.
class ZelcorClone : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come first: it puts the module's reactor in place ahead of the spy made at the
        // end, and the class descriptors are asked for only after it.
        zelcorLoadedApp();
        const std::string base = ZkDbObject::desc()->name();
        parameterClass_ = TevbDbColParameter::desc();
        objectClass_ = TevbDbColObject::desc();
        blockClass_ = TevbDbColBlock::desc();
        ASSERT_NE(parameterClass_, nullptr);
        ASSERT_NE(objectClass_, nullptr);
        ASSERT_NE(blockClass_, nullptr);

        from = std::make_unique<ZkDbDatabase>();
        to = std::make_unique<ZkDbDatabase>();
        // Parameters and objects alternate here on purpose. In creation order the ids would be p1,
        // o1, p2, b1, while the reactor is expected to give p1, p2, o1, b1, so a plain walk by
        // handle would fail the comparison.
        p1 = addNamed(*from, "P1", new TevbDbColParameter);
        o1 = addNamed(*from, "O1", new TevbDbColObject);
        p2 = addNamed(*from, "P2", new TevbDbColParameter);
        b1 = addNamed(*from, "B1", new TevbDbColBlock);
        plain = addNamed(*from, "PLAIN", new ZkDbDictionary);
        spy = std::make_unique<CloneSpy>();
    }

    void TearDown() override {
        // The spy goes first so that it is no longer registered while the drawings are destroyed.
        // Tests also call this in the middle of a loop, and resetting pointers that are already
        // empty does no harm.
        spy.reset();
        from.reset();
        to.reset();
    }

    // Parameters first, then objects (derived classes included), each in handle order.
    std::vector<ZkDbObjectId> parametricIds() const { return {p1, p2, o1, b1}; }

    // The preparation's pairs: each parametric id stands for the target's named-object
    // dictionary, marked cloned, primary and owner-translated.
    void expectPrepared(const Seen& seen) const {
        // A fatal check in a helper returns from the helper alone, so the calling test goes on
        // with its next line after a failure here.
        ASSERT_TRUE(seen.sent);
        EXPECT_EQ(seen.cloneIds, parametricIds());
        for (const ZkDbObjectId& id : parametricIds()) {
            // Without this flag an id missing from the mapping would pass unnoticed, as the checks
            // on its pair would simply not run.
            bool found = false;
            for (const ZkDbIdPair& pair : seen.pairs) {
                if (pair.key() != id) continue;
                found = true;
                EXPECT_EQ(pair.value(), to->namedObjectsDictionaryId());
                EXPECT_TRUE(pair.isCloned());
                EXPECT_TRUE(pair.isPrimary());
                EXPECT_TRUE(pair.isOwnerXlated());
            }
            EXPECT_TRUE(found);
        }
    }

    // One matching key is enough for true, so expecting false demands that none of the given ids
    // is mapped.
    static bool mapsAny(const Seen& seen, const std::vector<ZkDbObjectId>& ids) {
        for (const ZkDbIdPair& pair : seen.pairs)
            for (const ZkDbObjectId& id : ids)
                if (pair.key() == id) return true;
        return false;
    }

    ZkRxClass* parameterClass_ = nullptr;
    ZkRxClass* objectClass_ = nullptr;
    ZkRxClass* blockClass_ = nullptr;
    std::unique_ptr<ZkDbDatabase> from, to;
    std::unique_ptr<CloneSpy> spy;
    ZkDbObjectId p1, o1, p2, b1, plain;
};

} // namespace

// The clone is asked for p1 by name, yet in a prepared context P1 must not reach the target. The
// ids o1, p2 and b1 are not passed in at all but are still expected among the prepared ones, which
// shows that the reactor collects from the whole source drawing and not from the list being
// cloned.
TEST_F(ZelcorClone, PreparedContextsKeepParametricObjectsOutOfTheClone) {
    struct Case {
        ZkDb::DeepCloneType context;
        bool prepared;
    };
    const Case cases[] = {
        {ZkDb::kDcCopy, true},           {ZkDb::kDcBlock, true},    {ZkDb::kDcInsertCopy, true},
        {ZkDb::kDcWblkObjects, true},    {ZkDb::kDcExplode, false}, {ZkDb::kDcXrefBind, false},
        {ZkDb::kDcSymTableMerge, false}, {ZkDb::kDcObjects, false}, {ZkDb::kDcXrefInsert, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.context));
        // The framework has already run SetUp once, so the first pass throws that fixture away.
        // Starting over gives each context empty targets and a spy without records from the pass
        // before.
        TearDown();
        SetUp();
        ZkDbIdMapping mapping;
        ASSERT_EQ(
            from->deepCloneObjects({plain, p1}, to->namedObjectsDictionaryId(), mapping, c.context),
            Zkad::eOk);
        EXPECT_TRUE(hasKey(*to, "PLAIN"));
        // Prepared and ordinary contexts differ in this one key: with kDcCopy P1 must be missing,
        // with kDcExplode it must be there. PLAIN arrives in both, so a clone that copied nothing
        // would not pass.
        EXPECT_EQ(hasKey(*to, "P1"), !c.prepared);
        EXPECT_TRUE(dataOf(to.get())->cloneIds().empty());
        ASSERT_TRUE(spy->atXlation.sent);
        EXPECT_TRUE(spy->atXlation.cloneIds.empty());
        if (c.prepared) {
            expectPrepared(spy->atBegin);
            // Taken out again before the references are translated.
            EXPECT_FALSE(mapsAny(spy->atXlation, parametricIds()));
            EXPECT_FALSE(mapping.isMapped(p1));
        } else {
            EXPECT_TRUE(spy->atBegin.cloneIds.empty());
            EXPECT_FALSE(mapsAny(spy->atBegin, parametricIds()));
            EXPECT_TRUE(mapping.isMapped(p1));
        }
    }
}

TEST_F(ZelcorClone, WriteBlockOfObjectsIsPreparedAtItsDeepCloneBeginning) {
    ZkDbIdMapping mapping;
    // The parametric object is an entity, which goes into blocks only: the parameter stands for
    // the parametric objects among dictionary entries.
    ASSERT_EQ(from->wblockCloneObjects({plain, p1}, to->namedObjectsDictionaryId(), mapping),
              Zkad::eOk);
    // Confirms that this call runs under the context prepared at the deep clone's beginning,
    // although a write-block beginning is sent as well; kDcWblock waits for the latter.
    EXPECT_EQ(mapping.deepCloneContext(), ZkDb::kDcWblkObjects);
    EXPECT_TRUE(spy->wblockBegun);
    expectPrepared(spy->atBegin);
    EXPECT_FALSE(mapsAny(spy->atXlation, parametricIds()));
    EXPECT_TRUE(hasKey(*to, "PLAIN"));
    EXPECT_FALSE(hasKey(*to, "P1"));
    EXPECT_TRUE(dataOf(to.get())->cloneIds().empty());
}

TEST_F(ZelcorClone, InsertMergesTheDrawingWithoutItsParametricObjects) {
    ZkDbIdMapping mapping;
    ASSERT_EQ(to->insert(from.get(), mapping), Zkad::eOk);
    expectPrepared(spy->atBegin);
    EXPECT_FALSE(mapsAny(spy->atXlation, parametricIds()));
    EXPECT_TRUE(hasKey(*to, "PLAIN"));
    // Insert takes the whole drawing and no id list, so all four parametric entries would arrive
    // if the preparation did not hold them back.
    for (const char* key : {"P1", "O1", "P2", "B1"})
        EXPECT_FALSE(hasKey(*to, key)) << key;
    EXPECT_TRUE(dataOf(to.get())->cloneIds().empty());
}

// The host's write-blocks of objects run as context 11; a write-block of context 7 (a whole
// drawing) is driven here notice by notice, in the host's order.
TEST_F(ZelcorClone, WriteBlockIsPreparedOnlyWhenTheWriteBlockBegins) {
    ZelcorEventReactor* reactor = ZelcorServices::instance()->eventReactor();
    ZkDbIdMapping mapping;
    mapping.reset(from.get(), to.get(), ZkDb::kDcWblock);
    TevbDatabaseDataZelcor* data = dataOf(to.get());

    // Under kDcWblock this notice leaves the target's data and the mapping untouched. The reactor
    // has to remember the mapping, because beginWblock is given the two drawings and no mapping.
    reactor->beginDeepClone(to.get(), mapping);
    EXPECT_TRUE(data->cloneIds().empty());
    EXPECT_EQ(mapping.numPairs(), 0u);

    reactor->beginWblock(to.get(), from.get());
    EXPECT_EQ(data->cloneIds(), parametricIds());
    // One pair for each parametric id and nothing else: p1, p2, o1 and b1 make four, and PLAIN is
    // left for the ordinary clone.
    EXPECT_EQ(mapping.numPairs(), parametricIds().size());

    Zkad::ErrorStatus status = Zkad::eOk;
    reactor->beginDeepCloneXlation(mapping, &status);
    EXPECT_EQ(status, Zkad::eOk);
    EXPECT_EQ(mapping.numPairs(), 0u);
    EXPECT_TRUE(data->cloneIds().empty());

    // The preparation forgot the mapping: a further beginning prepares nothing.
    reactor->beginWblock(to.get(), from.get());
    EXPECT_TRUE(data->cloneIds().empty());
    EXPECT_EQ(mapping.numPairs(), 0u);
}

TEST_F(ZelcorClone, WriteBlockWhoseWriteBlockNeverBeganLeavesNoMappingBehind) {
    ZelcorEventReactor* reactor = ZelcorServices::instance()->eventReactor();
    auto mapping = std::make_unique<ZkDbIdMapping>();
    // A deep clone under the write-block context sends no write-block beginning.
    ASSERT_EQ(
        from->deepCloneObjects({p1}, to->namedObjectsDictionaryId(), *mapping, ZkDb::kDcWblock),
        Zkad::eOk);
    // P1 arriving shows that no preparation took place, since the write-block beginning it waits
    // for was not sent.
    EXPECT_TRUE(hasKey(*to, "P1"));
    mapping.reset();
    // A later beginning must not reach the mapping that is gone.
    reactor->beginWblock(to.get(), from.get());
    EXPECT_TRUE(dataOf(to.get())->cloneIds().empty());
}

TEST_F(ZelcorClone, AbortEmptiesTheCloneIdsExceptInASymbolTableMerge) {
    struct Case {
        ZkDb::DeepCloneType context;
        bool kept;
    };
    const Case cases[] = {
        {ZkDb::kDcCopy, false},
        {ZkDb::kDcExplode, false},
        {ZkDb::kDcSymTableMerge, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.context));
        TearDown();
        SetUp();
        TevbDatabaseDataZelcor* data = dataOf(to.get());
        const std::vector<ZkDbObjectId> earlier = {to->namedObjectsDictionaryId()};
        // Seeds the list through the reference that cloneIds returns, so there is something to
        // lose. Under kDcExplode nothing is prepared, so an empty list afterwards can come only
        // from the abort; under kDcSymTableMerge the seeded id must survive.
        data->cloneIds() = earlier;
        ZkDbIdMapping mapping;
        // Makes the clone fail, which leads to the abort notice in place of the translation
        // notice.
        zkdbFailCloneAt(1);
        EXPECT_EQ(
            from->deepCloneObjects({plain}, to->namedObjectsDictionaryId(), mapping, c.context),
            Zkad::eFilerError);
        ASSERT_TRUE(spy->atAbort.sent);
        EXPECT_FALSE(spy->atXlation.sent);
        EXPECT_FALSE(hasKey(*to, "PLAIN"));
        if (c.kept) {
            EXPECT_EQ(data->cloneIds(), earlier);
        } else {
            EXPECT_TRUE(data->cloneIds().empty());
            // Clearing a vector leaves its capacity as it was, so zero here means that the storage
            // was given up too.
            EXPECT_EQ(data->cloneIds().capacity(), 0u);
        }
    }
}

TEST_F(ZelcorClone, AbortOfAMappingWithoutDrawingsIsReported) {
    // The reported error outlives a call, so an earlier one is cleared to make sure that the code
    // read below comes from this abort.
    tevClearReportedError();
    ZkDbIdMapping mapping;
    ZelcorServices::instance()->eventReactor()->abortDeepClone(mapping);
    EXPECT_EQ(tevLastReportedError(), Zkad::eNoDatabase);
}

// Runs without the fixture, whose source drawing holds parametric objects. The spy is declared
// after both drawings and is therefore destroyed before them, the same order that the fixture's
// TearDown keeps.
TEST(ZelcorCloneWithoutParametricClasses, CollectsNothing) {
    zelcorLoadedApp();
    // The parameter and object classes are the module's own; the drawing has no object of them.
    ASSERT_EQ(zkrxClassDictionary()->at(kParameterClass), TevbDbColParameter::desc());
    ZkDbDatabase from, to;
    ZkDbObjectId plain = addNamed(from, "PLAIN", new ZkDbDictionary);
    CloneSpy spy;
    ZkDbIdMapping mapping;
    ASSERT_EQ(from.deepCloneObjects({plain}, to.namedObjectsDictionaryId(), mapping), Zkad::eOk);
    ASSERT_TRUE(spy.atBegin.sent);
    EXPECT_TRUE(spy.atBegin.cloneIds.empty());
    EXPECT_TRUE(hasKey(to, "PLAIN"));
}

} // namespace frame_eventreactor_test

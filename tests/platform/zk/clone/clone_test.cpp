/*
 * Checks the id mapping and the three ways of copying objects: deep clone, write-block and insert.
 * A test builds a source drawing, runs a clone into a target, then looks up each copy in the
 * mapping by its source id and compares fields, owners and references. Two small classes file an
 * id of each kind under test, so that the copies show how ownership and pointers are treated.
 * Reactors write their notices into one shared list, which fixes the order between
 * application-wide and per-drawing notices. Fingerprints of a whole drawing, taken before and
 * after, show that a refused or failed clone changed nothing.
 */
#include "zk/db/clone.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/rx/event.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace clone_clone_test {

namespace {

// An object with a label, one object it owns, a hard pointer and a soft pointer. Reading
// through a deep-clone filer fails while `refuseCloneRead` is set.
class CloneTestObject : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(CloneTestObject);

public:
    // Static because a test has no pointer to the clone while its fields are being read. It
    // affects later clones of this class too, so a test that sets it must clear it again.
    static bool refuseCloneRead;
    // Handed to the class macro below as the factory; the object it returns has empty fields until
    // dwgInFields fills them.
    static ZkRxObject* create() { return new CloneTestObject; }

    std::string label;
    ZkDbObjectId owned;
    ZkDbObjectId hard;
    ZkDbObjectId soft;

    // The fields carry no tags, so dwgInFields must read them in exactly this order.
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        filer->writeString(label);
        // The kind of id written decides what a clone does with it. An owned object is copied
        // along, a hard pointer brings its object when the clone goes to another drawing, and a
        // soft pointer brings nothing.
        filer->writeHardOwnershipId(owned);
        filer->writeHardPointerId(hard);
        filer->writeSoftPointerId(soft);
        return filer->filerStatus();
    }
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        // The refusal comes before the first read, so the clone's fields stay untouched. Other
        // filer types are still served.
        if (refuseCloneRead && filer->filerType() == ZkDb::kDeepCloneFiler)
            return Zkad::eNotApplicable;
        filer->readString(&label);
        filer->readHardOwnershipId(&owned);
        filer->readHardPointerId(&hard);
        filer->readSoftPointerId(&soft);
        return filer->filerStatus();
    }
};
bool CloneTestObject::refuseCloneRead = false;
ZK_RX_DEFINE_MEMBERS(CloneTestObject, ZkDbObject, CloneTestObject::create)

// An entity that points at another object through a hard pointer (as a reference points at
// its block or a member at its style).
class CloneRefEntity : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(CloneRefEntity);

public:
    static ZkRxObject* create() { return new CloneRefEntity; }
    ZkDbObjectId target;

    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        // The entity part, which holds the layer, goes first and the target follows; dwgInFields
        // keeps the same order. A failure in the base part ends the filing before the target.
        Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
        if (es != Zkad::eOk) return es;
        filer->writeHardPointerId(target);
        return filer->filerStatus();
    }
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        Zkad::ErrorStatus es = ZkDbEntity::dwgInFields(filer);
        if (es != Zkad::eOk) return es;
        filer->readHardPointerId(&target);
        return filer->filerStatus();
    }
};
ZK_RX_DEFINE_MEMBERS(CloneRefEntity, ZkDbEntity, CloneRefEntity::create)

// Writes down every clone notice as a line.
class NoticeLog : public ZkRxEventReactor {
public:
    // Public and shared: the drawing reactors in these tests append to it through a reference.
    // Declare the log before them, so that they are destroyed first.
    std::vector<std::string> lines;
    // Lets a test change the mapping at the moment the clone begins, before objects are copied.
    std::function<void(ZkDbIdMapping&)> onBegin;
    // The status given back from beginDeepCloneXlation; anything but eOk makes the clone abort.
    Zkad::ErrorStatus xlationAnswer = Zkad::eOk;

    // Registration lasts as long as the object, so a log hears the clones made in its scope, from
    // whichever drawing they start.
    NoticeLog() { zkrxEvent()->addReactor(this); }
    ~NoticeLog() override { zkrxEvent()->removeReactor(this); }

    void beginDeepClone(ZkDbDatabase*, ZkDbIdMapping& m) override {
        // The context number is part of the line, so the expected lists also check the kind of
        // clone: 0 for a plain deep clone, 11 for a write-block, 6 for an insert.
        lines.push_back("beginDeepClone " + std::to_string(m.deepCloneContext()));
        // An empty std::function throws when called, hence the test.
        if (onBegin) onBegin(m);
    }
    void beginDeepCloneXlation(ZkDbIdMapping&, Zkad::ErrorStatus* es) override {
        lines.push_back("beginDeepCloneXlation");
        *es = xlationAnswer;
    }
    void abortDeepClone(ZkDbIdMapping&) override { lines.push_back("abortDeepClone"); }
    void endDeepClone(ZkDbIdMapping&) override { lines.push_back("endDeepClone"); }
    void beginWblock(ZkDbDatabase*, ZkDbDatabase*) override { lines.push_back("beginWblock"); }
    void otherWblock(ZkDbDatabase*, ZkDbIdMapping&, ZkDbDatabase*) override {
        lines.push_back("otherWblock");
    }
    void abortWblock(ZkDbDatabase*) override { lines.push_back("abortWblock"); }
    void endWblock(ZkDbDatabase*) override { lines.push_back("endWblock"); }
    void beginInsert(ZkDbDatabase*, ZkDbDatabase*) override { lines.push_back("beginInsert"); }
    void otherInsert(ZkDbDatabase*, ZkDbIdMapping&, ZkDbDatabase*) override {
        lines.push_back("otherInsert");
    }
    void abortInsert(ZkDbDatabase*) override { lines.push_back("abortInsert"); }
    void endInsert(ZkDbDatabase*) override { lines.push_back("endInsert"); }
};

// Adds the per-object notice (the target's appended notice) to a log.
class AppendLog : public ZkDbDatabaseReactor {
public:
    // Keeps a pointer to the drawing and a reference to the list, so both must outlive this
    // object; the destructor still uses the drawing.
    AppendLog(ZkDbDatabase* db, std::vector<std::string>& lines) : db_(db), lines_(lines) {
        db_->addReactor(this);
    }
    ~AppendLog() override { db_->removeReactor(this); }
    void objectAppended(const ZkDbDatabase*, const ZkDbObject* obj) override {
        lines_.push_back(std::string("appended ") + obj->isA()->name());
    }

private:
    ZkDbDatabase* db_;
    std::vector<std::string>& lines_;
};

// The layer is set while the entity is still open from the append, since it cannot be changed
// through this pointer once closed. The caller goes on with the id.
ZkDbObjectId addEntity(const ZkDbObjectId& blockId, ZkDbEntity* ent, const std::string& layer) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForWrite);
    ZkDbObjectId id;
    EXPECT_EQ(block->appendZkDbEntity(id, ent), Zkad::eOk);
    ent->setLayer(layer);
    ent->close();
    return id;
}

// The dictionary becomes the owner of obj and gives it an id. The object is closed here, so
// callers open it again by id to change it.
ZkDbObjectId addToDictionary(const ZkDbObjectId& dictId, const std::string& key, ZkDbObject* obj) {
    ZkDbObjectPointer<ZkDbDictionary> dict(dictId, ZkDb::kForWrite);
    ZkDbObjectId id;
    EXPECT_EQ(dict->setAt(key, obj, id), Zkad::eOk);
    obj->close();
    return id;
}

ZkDbObjectId addDictionary(const ZkDbObjectId& parent, const std::string& key) {
    return addToDictionary(parent, key, new ZkDbDictionary);
}

// Returns a null id both when the key is missing and when the dictionary cannot be opened, so
// calls can be nested and a missing step shows up as null at the end.
ZkDbObjectId entryOf(const ZkDbObjectId& dictId, const std::string& key) {
    ZkDbObjectPointer<ZkDbDictionary> dict(dictId, ZkDb::kForRead);
    ZkDbObjectId id;
    if (dict) dict->getAt(key, id);
    return id;
}

ZkDbObjectId addBlock(ZkDbDatabase& db, const std::string& name) {
    ZkDbObjectPointer<ZkDbBlockTable> table(db.blockTableId(), ZkDb::kForWrite);
    auto* rec = new ZkDbBlockTableRecord;
    rec->setName(name);
    ZkDbObjectId id;
    EXPECT_EQ(table->add(id, rec), Zkad::eOk);
    rec->close();
    return id;
}

std::vector<ZkDbObjectId> entitiesOf(const ZkDbObjectId& blockId) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
    // With true the list includes erased entities, which the test of erased clones relies on.
    return block ? block->entityIds(true) : std::vector<ZkDbObjectId>();
}

// Every object of a drawing with its class and filed fields: two equal fingerprints mean the
// drawing holds the same objects with the same contents.
std::vector<std::string> fingerprint(ZkDbDatabase& db) {
    std::vector<std::string> out;
    for (const ZkDbObjectId& id : db.objectIds()) {
        // The object is fetched by handle without being opened, so erased objects can be read as
        // well.
        ZkDbObject* obj = db.objectAt(id.handle());
        ZkDbDwgFiler filer(ZkDb::kFileFiler, &db);
        obj->dwgOutFields(&filer);
        // Id, class, owner and the erased mark go in beside the fields, so a moved or erased
        // object changes the fingerprint even if its own data is the same.
        std::string line = id.asString() + " " + obj->isA()->name() + " " +
                           obj->ownerId().asString() + (obj->isErased() ? " erased " : " ");
        // The raw bytes may contain zeros, which std::string holds and compares like other
        // characters.
        line.append(filer.bytes().begin(), filer.bytes().end());
        out.push_back(line);
    }
    return out;
}

// compute fills in the rest of the pair from its key. A missing key fails the test but still
// returns, with a null value, so the caller's next checks run on that.
ZkDbIdPair pairOf(const ZkDbIdMapping& m, const ZkDbObjectId& key) {
    ZkDbIdPair p(key, ZkDbObjectId(), false);
    EXPECT_TRUE(m.compute(p)) << key.asString();
    return p;
}

TEST(IdMapping, PairsAreEnteredLookedUpAndRemovedByKey) {
    ZkDbDatabase db;
    ZkDbIdMapping m;
    // Starts as a real pointer, so the check below shows that the failing call sets it to null.
    ZkDbDatabase* out = &db;
    EXPECT_EQ(m.destDb(out), Zkad::eNoDatabase);
    EXPECT_EQ(out, nullptr);
    ZkDbObjectId a = db.modelSpaceId(), b = db.paperSpaceId();
    EXPECT_EQ(m.assoc(ZkDbIdPair(ZkDbObjectId(), a, true)), Zkad::eNullObjectId);
    // The three flags after the ids are cloned, primary and owner-translated; giving the last a
    // different value shows that it is kept apart from the others.
    ASSERT_EQ(m.assoc(ZkDbIdPair(b, a, true, true, false)), Zkad::eOk);
    // Entered second although its key sorts first, which makes the walking order below a real
    // check.
    ASSERT_EQ(m.assoc(ZkDbIdPair(a, b, false)), Zkad::eOk);
    ZkDbIdPair p = pairOf(m, b);
    EXPECT_EQ(p.value(), a);
    EXPECT_TRUE(p.isCloned());
    EXPECT_TRUE(p.isPrimary());
    EXPECT_FALSE(p.isOwnerXlated());
    // Walked in key order, whatever the order of entry.
    ASSERT_EQ(m.pairs().size(), 2u);
    EXPECT_EQ(m.pairs()[0].key(), a);
    EXPECT_EQ(m.del(a), Zkad::eOk);
    EXPECT_EQ(m.del(a), Zkad::eKeyNotFound);
    ZkDbIdPair missing(a, ZkDbObjectId(), false);
    EXPECT_FALSE(m.compute(missing));
    // The pair for b is still there at this point. A reset drops it and sets both drawings and the
    // context, so one mapping can serve another clone.
    m.reset(&db, &db, ZkDb::kDcWblock);
    EXPECT_EQ(m.numPairs(), 0u);
    EXPECT_EQ(m.origDb(out), Zkad::eOk);
    EXPECT_EQ(out, &db);
    EXPECT_EQ(m.deepCloneContext(), ZkDb::kDcWblock);
}

TEST(DeepClone, AnEntityIsCopiedIntoItsBlockWithTheNoticesInTheHostsOrder) {
    ZkDbDatabase db;
    ZkDbObjectId src = addEntity(db.modelSpaceId(), new ZkDbEntity, "WALLS");
    NoticeLog log;
    // Made after the source entity was added, so the only appended notice in the list is the
    // clone's.
    AppendLog appended(&db, log.lines);
    ZkDbIdMapping m;
    ASSERT_EQ(db.deepCloneObjects({src}, db.modelSpaceId(), m), Zkad::eOk);

    // The clone joins the drawing before translation begins, so its appended notice stands ahead
    // of beginDeepCloneXlation.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"beginDeepClone 0", "appended ZkDbEntity",
                                                   "beginDeepCloneXlation", "endDeepClone"}));
    ZkDbIdPair p = pairOf(m, src);
    EXPECT_TRUE(p.isCloned() && p.isPrimary() && p.isOwnerXlated());
    // The clone follows the source in the block, since both share one owner.
    EXPECT_EQ(entitiesOf(db.modelSpaceId()), (std::vector<ZkDbObjectId>{src, p.value()}));
    ZkDbObjectPointer<ZkDbEntity> clone(p.value(), ZkDb::kForRead);
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->layer(), "WALLS");
    EXPECT_EQ(clone->ownerId(), db.modelSpaceId());
}

TEST(DeepClone, OwnedObjectsComeAlongAndReferencesFollowTheMapping) {
    ZkDbDatabase db;
    ZkDbObjectId nod = db.namedObjectsDictionaryId();
    ZkDbObjectId outside = addToDictionary(nod, "OUTSIDE", new CloneTestObject);
    ZkDbObjectId sibling = addToDictionary(nod, "SIBLING", new CloneTestObject);
    auto* parent = new CloneTestObject;
    ZkDbObjectId parentId = addToDictionary(nod, "PARENT", parent);
    {
        ZkDbObjectPointer<CloneTestObject> p(parentId, ZkDb::kForWrite);
        auto* child = new CloneTestObject;
        child->label = "child";
        // The id of the new child is written straight into the parent's owned field, and the
        // parent is named as its owner.
        ASSERT_EQ(db.addZkDbObject(p->owned, child, parentId), Zkad::eOk);
        child->close();
        p->hard = sibling;
        p->soft = outside;
        p->label = "parent";
    }
    ZkDbIdMapping m;
    // The child is left out of the list on purpose: it must arrive through the parent's ownership
    // id. The sibling is listed, so it has a clone for the hard pointer to follow.
    ASSERT_EQ(db.deepCloneObjects({parentId, sibling}, nod, m), Zkad::eOk);

    ZkDbObjectPointer<CloneTestObject> orig(parentId, ZkDb::kForRead);
    ZkDbIdPair p = pairOf(m, parentId);
    ZkDbIdPair child = pairOf(m, orig->owned);
    // Primary marks objects named in the call; the child was reached through its owner.
    EXPECT_FALSE(child.isPrimary());
    EXPECT_TRUE(child.isCloned());
    ZkDbObjectPointer<CloneTestObject> copy(p.value(), ZkDb::kForRead);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->label, "parent");
    EXPECT_EQ(copy->owned, child.value());
    EXPECT_EQ(copy->hard, pairOf(m, sibling).value()); // cloned too: the clone's
    EXPECT_EQ(copy->soft, outside);                    // not cloned: within one drawing it stays
    ZkDbObjectPointer<CloneTestObject> childCopy(child.value(), ZkDb::kForRead);
    EXPECT_EQ(childCopy->label, "child");
    // The owner is translated as well: the child's copy belongs to the parent's copy, not to the
    // original.
    EXPECT_EQ(childCopy->ownerId(), p.value());
    // The keys were taken, so the copies have anonymous ones.
    EXPECT_EQ(entryOf(nod, "*A1"), p.value());
    // The anonymous numbers follow the order of the ids in the call: the parent took the first and
    // the sibling the second.
    EXPECT_EQ(entryOf(nod, "*A2"), pairOf(m, sibling).value());
}

TEST(DeepClone, AnErasedOwnedObjectIsClonedErased) {
    ZkDbDatabase db;
    ZkDbObjectId block = addBlock(db, "DOOR");
    ZkDbObjectId live = addEntity(block, new ZkDbEntity, "0");
    ZkDbObjectId gone = addEntity(block, new ZkDbEntity, "0");
    {
        ZkDbObjectPointer<ZkDbEntity> e(gone, ZkDb::kForWrite);
        e->erase();
    }
    ZkDbDatabase target;
    ZkDbIdMapping m;
    // Only the block is named here, and the erased entity comes along as its content. Named
    // directly, an erased id would be refused with eWasErased. The new owner is the block table
    // because the object cloned is a block record.
    ASSERT_EQ(db.wblockCloneObjects({block}, target.blockTableId(), m), Zkad::eOk);
    ZkDbObjectId copy = pairOf(m, block).value();
    EXPECT_EQ(entitiesOf(copy),
              (std::vector<ZkDbObjectId>{pairOf(m, live).value(), pairOf(m, gone).value()}));
    // The copy keeps its place in the block's list as well as its erased state, so the block's
    // content matches entry by entry.
    EXPECT_TRUE(pairOf(m, gone).value().isErased());
    EXPECT_FALSE(pairOf(m, live).value().isErased());
    ZkDbObjectPointer<ZkDbBlockTable> table(target.blockTableId(), ZkDb::kForRead);
    ZkDbObjectId byName;
    table->getAt("DOOR", byName);
    EXPECT_EQ(byName, copy);
}

TEST(DeepClone, AReactorThatMapsAnObjectInBeginDeepCloneKeepsItFromBeingCloned) {
    ZkDbDatabase db;
    ZkDbObjectId nod = db.namedObjectsDictionaryId();
    auto* parent = new CloneTestObject;
    ZkDbObjectId parentId = addToDictionary(nod, "PARENT", parent);
    ZkDbObjectId kept;
    {
        ZkDbObjectPointer<CloneTestObject> p(parentId, ZkDb::kForWrite);
        auto* child = new CloneTestObject;
        ASSERT_EQ(db.addZkDbObject(p->owned, child, parentId), Zkad::eOk);
        child->close();
        kept = p->owned;
    }
    NoticeLog log;
    log.onBegin = [&](ZkDbIdMapping& m) {
        ZkDbDatabase* to = nullptr;
        // The mapping already knows its target drawing when this notice is sent, so a reactor can
        // pick an object there.
        m.destDb(to);
        // A source id that already has a pair is not copied, and references to it are translated
        // to the value given here.
        m.assoc(ZkDbIdPair(kept, to->namedObjectsDictionaryId(), true, true, true));
    };
    size_t before = db.numObjects();
    ZkDbIdMapping m;
    ASSERT_EQ(db.deepCloneObjects({parentId}, nod, m), Zkad::eOk);
    EXPECT_EQ(db.numObjects(), before + 1); // the parent only
    ZkDbObjectPointer<CloneTestObject> copy(pairOf(m, parentId).value(), ZkDb::kForRead);
    // The dictionary is an unlikely value for this field, so it can only have come from the
    // reactor's pair.
    EXPECT_EQ(copy->owned, nod);
}

TEST(DeepClone, BetweenDrawingsAHardPointerBringsItsObjectOrTheTargetsNamesake) {
    ZkDbDatabase src;
    ZkDbObjectId styles = addDictionary(src.namedObjectsDictionaryId(), "STYLES");
    auto* standard = new CloneTestObject;
    standard->label = "source standard";
    ZkDbObjectId standardId = addToDictionary(styles, "Standard", standard);
    ZkDbObjectId otherId = addToDictionary(styles, "Other", new CloneTestObject);
    auto* ent = new CloneRefEntity;
    // The entity names only "Standard"; the rest of the dictionary matters in the first case
    // below, where it comes along unasked.
    ent->target = standardId;
    ZkDbObjectId entId = addEntity(src.modelSpaceId(), ent, "0");

    // A target without the dictionary receives it whole.
    {
        ZkDbDatabase target;
        ZkDbIdMapping m;
        // The hard pointer needs "Standard" in the target, and "Standard" needs its owner. The
        // target has no "STYLES", so that dictionary is copied with its entries, "Other" included.
        ASSERT_EQ(src.wblockCloneObjects({entId}, target.modelSpaceId(), m), Zkad::eOk);
        ZkDbObjectId stylesCopy = entryOf(target.namedObjectsDictionaryId(), "STYLES");
        ASSERT_FALSE(stylesCopy.isNull());
        EXPECT_EQ(pairOf(m, styles).value(), stylesCopy);
        EXPECT_FALSE(entryOf(stylesCopy, "Other").isNull());
        ZkDbObjectPointer<CloneRefEntity> copy(pairOf(m, entId).value(), ZkDb::kForRead);
        EXPECT_EQ(copy->target, entryOf(stylesCopy, "Standard"));
        EXPECT_EQ(copy->database(), &target);
        (void)otherId;
    }
    // A target that has a namesake keeps its own, and the reference goes to it.
    {
        ZkDbDatabase target;
        ZkDbObjectId tStyles = addDictionary(target.namedObjectsDictionaryId(), "STYLES");
        auto* own = new CloneTestObject;
        own->label = "target standard";
        // The key differs from the source's "Standard" only in case, so finding it shows that the
        // lookup ignores case.
        ZkDbObjectId ownId = addToDictionary(tStyles, "STANDARD", own);
        ZkDbIdMapping m;
        ASSERT_EQ(src.deepCloneObjects({entId}, target.modelSpaceId(), m), Zkad::eOk);
        ZkDbObjectPointer<CloneRefEntity> copy(pairOf(m, entId).value(), ZkDb::kForRead);
        EXPECT_EQ(copy->target, ownId);
        // The mapping has a pair for the style that leads to the target's own object, and the flag
        // tells that no copy was made.
        EXPECT_FALSE(pairOf(m, standardId).isCloned());
        // An existing dictionary is used as it is, not filled up with the source's other entries.
        // An insert, in contrast, merges them.
        EXPECT_TRUE(entryOf(tStyles, "Other").isNull());
        ZkDbObjectPointer<CloneTestObject> kept(ownId, ZkDb::kForRead);
        EXPECT_EQ(kept->label, "target standard");
    }
}

// Told of each clone closed, a reactor of the target opens what the clone refers to (as the
// connectivity graph opens a member's style): every clone is closed by then, whichever was made
// first, and the notices come in the order the clones were made, before endDeepClone.
TEST(DeepClone, TheTargetHearsOfTheClonesClosedOnceEveryCloneIsClosed) {
    class OpensWhatItRefersTo : public ZkDbDatabaseReactor {
    public:
        OpensWhatItRefersTo(ZkDbDatabase* db, std::vector<std::string>& lines)
            : db_(db), lines_(lines) {
            db_->addReactor(this);
        }
        ~OpensWhatItRefersTo() override { db_->removeReactor(this); }
        void newObjectClosed(const ZkDbDatabase*, const ZkDbObject* obj) override {
            std::string line = std::string("closed ") + obj->isA()->name();
            // The cast gives null for objects of another class, so only the reference entity tries
            // to open its target.
            if (const auto* ent = CloneRefEntity::cast(obj)) {
                // An object still open for write cannot be opened for read, so this succeeds only
                // if the target is already closed.
                ZkDbObjectPointer<CloneTestObject> target(ent->target, ZkDb::kForRead);
                line += target ? " opens " + target->label : " cannot open its target";
            }
            lines_.push_back(line);
        }

    private:
        ZkDbDatabase* db_;
        std::vector<std::string>& lines_;
    };

    for (bool between : {true, false}) {
        SCOPED_TRACE(between ? "write-block to another drawing" : "clone within the drawing");
        ZkDbDatabase src;
        ZkDbObjectId styles = addDictionary(src.namedObjectsDictionaryId(), "STYLES");
        auto* style = new CloneTestObject;
        style->label = "the style";
        ZkDbObjectId styleId = addToDictionary(styles, "Standard", style);
        auto* ent = new CloneRefEntity;
        ent->target = styleId;
        ZkDbObjectId entId = addEntity(src.modelSpaceId(), ent, "0");

        ZkDbDatabase target;
        // The reactor must be attached to the drawing that receives the clones, which is the
        // source itself in the second round.
        ZkDbDatabase& to = between ? target : src;
        NoticeLog log;
        OpensWhatItRefersTo reactor(&to, log.lines);
        ZkDbIdMapping m;
        if (between) {
            ASSERT_EQ(src.wblockCloneObjects({entId}, target.modelSpaceId(), m), Zkad::eOk);
            // The entity was made first and its notice comes first, yet it can already open the
            // style, which was made last. That works only if the notices wait until the clones are
            // all closed.
            EXPECT_EQ(log.lines,
                      (std::vector<std::string>{"beginDeepClone 11", "beginWblock", "otherWblock",
                                                "beginDeepCloneXlation",
                                                "closed CloneRefEntity opens the style",
                                                "closed ZkDbDictionary", "closed CloneTestObject",
                                                "endDeepClone", "endWblock"}));
        } else {
            ASSERT_EQ(src.deepCloneObjects({entId}, src.modelSpaceId(), m), Zkad::eOk);
            // Within one drawing the style is not copied. The reference stays on the original, so
            // there is one closed notice.
            EXPECT_EQ(log.lines, (std::vector<std::string>{
                                     "beginDeepClone 0", "beginDeepCloneXlation",
                                     "closed CloneRefEntity opens the style", "endDeepClone"}));
        }
    }
}

TEST(DeepClone, BetweenDrawingsAReferenceToAnObjectThatIsNotClonedBecomesNull) {
    ZkDbDatabase src;
    auto* obj = new CloneTestObject;
    ZkDbObjectId objId = addToDictionary(src.namedObjectsDictionaryId(), "OBJ", obj);
    ZkDbObjectId other =
        addToDictionary(src.namedObjectsDictionaryId(), "OTHER", new CloneTestObject);
    {
        ZkDbObjectPointer<CloneTestObject> o(objId, ZkDb::kForWrite);
        o->soft = other;
    }
    ZkDbDatabase target;
    ZkDbIdMapping m;
    ASSERT_EQ(src.wblockCloneObjects({objId}, target.namedObjectsDictionaryId(), m), Zkad::eOk);
    ZkDbObjectPointer<CloneTestObject> copy(pairOf(m, objId).value(), ZkDb::kForRead);
    // Keeping the old id would leave an object of one drawing pointing into another.
    EXPECT_TRUE(copy->soft.isNull());
    // The key is free in the target, so the copy keeps it instead of getting an anonymous one.
    EXPECT_EQ(entryOf(target.namedObjectsDictionaryId(), "OBJ"), copy->objectId());
}

TEST(DeepClone, RefusedArgumentsSendNoNoticeAndChangeNothing) {
    ZkDbDatabase db;
    ZkDbDatabase other;
    ZkDbObjectId ent = addEntity(db.modelSpaceId(), new ZkDbEntity, "0");
    ZkDbObjectId erased = addEntity(db.modelSpaceId(), new ZkDbEntity, "0");
    {
        ZkDbObjectPointer<ZkDbEntity> e(erased, ZkDb::kForWrite);
        e->erase();
    }
    ZkDbObjectId ms = db.modelSpaceId();
    ZkDbObjectId nod = db.namedObjectsDictionaryId();
    // Each case holds its call as a function that takes a mapping, so each one runs with a fresh
    // mapping and a fresh log.
    struct Case {
        const char* what;
        std::function<Zkad::ErrorStatus(ZkDbIdMapping&)> run;
        Zkad::ErrorStatus expected;
    };
    const Case cases[] = {
        {"null id", [&](ZkDbIdMapping& m) { return db.deepCloneObjects({ZkDbObjectId()}, ms, m); },
         Zkad::eNullObjectId},
        {"id of another drawing",
         [&](ZkDbIdMapping& m) { return db.deepCloneObjects({other.modelSpaceId()}, ms, m); },
         Zkad::eWrongDatabase},
        {"erased id", [&](ZkDbIdMapping& m) { return db.deepCloneObjects({erased}, ms, m); },
         Zkad::eWasErased},
        {"null owner",
         [&](ZkDbIdMapping& m) { return db.deepCloneObjects({ent}, ZkDbObjectId(), m); },
         Zkad::eNullObjectId},
        {"entity into a dictionary",
         [&](ZkDbIdMapping& m) { return db.deepCloneObjects({ent}, nod, m); },
         Zkad::eWrongObjectType},
        {"write-block into its own drawing",
         [&](ZkDbIdMapping& m) { return db.wblockCloneObjects({ent}, ms, m); },
         Zkad::eInvalidInput},
        {"insert of nothing", [&](ZkDbIdMapping& m) { return db.insert(nullptr, m); },
         Zkad::eNullObjectPointer},
        {"insert of itself", [&](ZkDbIdMapping& m) { return db.insert(&db, m); },
         Zkad::eInvalidInput},
    };
    for (const Case& c : cases) {
        // Taken again for each case, so a change is reported against the case that made it.
        std::vector<std::string> before = fingerprint(db);
        NoticeLog log;
        ZkDbIdMapping m;
        EXPECT_EQ(c.run(m), c.expected) << c.what;
        // An empty log shows that the arguments are checked before the first begin notice, so
        // reactors never have to undo a refused call.
        EXPECT_TRUE(log.lines.empty()) << c.what;
        EXPECT_EQ(fingerprint(db), before) << c.what;
    }
}

TEST(DeepClone, EachKindSendsItsNoticesInTheHostsOrder) {
    ZkDbDatabase src;
    ZkDbObjectId ent = addEntity(src.modelSpaceId(), new ZkDbEntity, "0");
    struct Case {
        const char* what;
        std::function<Zkad::ErrorStatus(ZkDbDatabase&, ZkDbIdMapping&)> run;
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {"deep clone",
         [&](ZkDbDatabase& t, ZkDbIdMapping& m) {
             // A context other than the default is passed, and the expected list shows its number,
             // 10, in the begin notice.
             return src.deepCloneObjects({ent}, t.modelSpaceId(), m, ZkDb::kDcInsertCopy);
         },
         {"beginDeepClone 10", "appended ZkDbEntity", "beginDeepCloneXlation", "endDeepClone"}},
        {"write-block",
         [&](ZkDbDatabase& t, ZkDbIdMapping& m) {
             return src.wblockCloneObjects({ent}, t.modelSpaceId(), m);
         },
         {"beginDeepClone 11", "beginWblock", "appended ZkDbEntity", "otherWblock",
          "beginDeepCloneXlation", "endDeepClone", "endWblock"}},
        {"insert",
         [&](ZkDbDatabase& t, ZkDbIdMapping& m) { return t.insert(&src, m); },
         {"beginInsert", "beginDeepClone 6", "appended ZkDbEntity", "otherInsert",
          "beginDeepCloneXlation", "endDeepClone", "endInsert"}},
    };
    // The order of the opening notices differs: a write-block announces itself after
    // beginDeepClone, an insert before it. The closing notices are alike, with endDeepClone ahead
    // of the outer one.
    for (const Case& c : cases) {
        ZkDbDatabase target;
        NoticeLog log;
        AppendLog appended(&target, log.lines);
        ZkDbIdMapping m;
        ASSERT_EQ(c.run(target, m), Zkad::eOk) << c.what;
        EXPECT_EQ(log.lines, c.notices) << c.what;
        ZkDbDatabase* from = nullptr;
        ZkDbDatabase* to = nullptr;
        // The mapping still knows its drawings after the clone has ended. An insert is called on
        // the target, unlike the other two, but its origin is still the source.
        m.origDb(from);
        m.destDb(to);
        EXPECT_EQ(from, &src) << c.what;
        EXPECT_EQ(to, &target) << c.what;
    }
}

// Each way a clone can fail after it began, for each kind of clone: the abort notices go out
// and the target is as it was.
TEST(DeepClone, AFailureMidwayAbortsAndLeavesTheTargetAsItWas) {
    enum Kind { kDeepClone, kWblock, kInsert };
    enum Fault {
        // The faults strike at different stages: while copies are being made, at the translation
        // notice, while a copy reads its fields, and when the owner has to be opened.
        kMakingTheSecondObject,
        kReactorRefusesXlation,
        kCloneRefusesItsFields,
        kOwnerOpenElsewhere
    };
    struct Case {
        Kind kind;
        Fault fault;
        Zkad::ErrorStatus expected;
        std::vector<std::string> tail; // the notices from the failure on
    };
    // Inner before outer: the clone's own abort goes out ahead of that of the write-block or
    // insert around it.
    const std::vector<std::string> abortClone = {"abortDeepClone"};
    const std::vector<std::string> abortWblock = {"abortDeepClone", "abortWblock"};
    const std::vector<std::string> abortInsert = {"abortDeepClone", "abortInsert"};
    const std::vector<std::string> xlation = {"beginDeepCloneXlation"};
    // Takes the first list by value, so it can be extended and returned without changing the
    // shared lists above.
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Faults before translation leave only abort notices in the tail. A refusal at translation or
    // later also has beginDeepCloneXlation there, preceded by otherWblock or otherInsert for those
    // two kinds.
    const Case cases[] = {
        {kDeepClone, kMakingTheSecondObject, Zkad::eFilerError, abortClone},
        {kDeepClone, kReactorRefusesXlation, Zkad::eNotApplicable, join(xlation, abortClone)},
        {kDeepClone, kCloneRefusesItsFields, Zkad::eNotApplicable, join(xlation, abortClone)},
        {kDeepClone, kOwnerOpenElsewhere, Zkad::eWasOpenedForWrite, abortClone},
        {kWblock, kMakingTheSecondObject, Zkad::eFilerError, abortWblock},
        {kWblock, kReactorRefusesXlation, Zkad::eNotApplicable,
         join({"otherWblock"}, join(xlation, abortWblock))},
        {kWblock, kOwnerOpenElsewhere, Zkad::eWasOpenedForWrite, abortWblock},
        {kInsert, kMakingTheSecondObject, Zkad::eFilerError, abortInsert},
        {kInsert, kReactorRefusesXlation, Zkad::eNotApplicable,
         join({"otherInsert"}, join(xlation, abortInsert))},
        {kInsert, kOwnerOpenElsewhere, Zkad::eWasOpenedForWrite, abortInsert},
    };
    for (const Case& c : cases) {
        // The numbers are the positions in the two enums: 1/3 is a write-block whose owner is open
        // elsewhere.
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.fault));
        ZkDbDatabase src;
        ZkDbObjectId nod = src.namedObjectsDictionaryId();
        // Both drawings have "STYLES" but only the source has "Nested" in it, so an insert has
        // something to merge into a dictionary that already exists.
        addDictionary(addDictionary(nod, "STYLES"), "Nested");
        ZkDbObjectId e1 = addEntity(src.modelSpaceId(), new ZkDbEntity, "0");
        ZkDbObjectId e2 = addEntity(src.modelSpaceId(), new ZkDbEntity, "0");
        auto* obj = new CloneTestObject;
        ZkDbObjectId objId = addToDictionary(nod, "OBJ", obj);

        ZkDbDatabase target;
        addEntity(target.modelSpaceId(), new ZkDbEntity, "KEEP");
        addDictionary(target.namedObjectsDictionaryId(), "STYLES");
        std::vector<std::string> before = fingerprint(target);
        size_t nextHandle = target.nextHandle();

        NoticeLog log;
        if (c.fault == kReactorRefusesXlation) log.xlationAnswer = Zkad::eNotApplicable;
        // The second object fails, so one copy has already been made and has to be taken back.
        if (c.fault == kMakingTheSecondObject) zkdbFailCloneAt(2);
        if (c.fault == kCloneRefusesItsFields) CloneTestObject::refuseCloneRead = true;
        ZkDbObject* blocker = nullptr;
        if (c.fault == kOwnerOpenElsewhere) {
            // Holds the target's model space open for write, so the clone cannot open it to add
            // entities.
            ASSERT_EQ(zkdbOpenObject(blocker, target.modelSpaceId(), ZkDb::kForWrite), Zkad::eOk);
        }

        ZkDbIdMapping m;
        Zkad::ErrorStatus es = Zkad::eOk;
        switch (c.kind) {
        case kDeepClone:
            // Only CloneTestObject can refuse its fields, so that fault clones the dictionary
            // entry; the other faults clone the two entities.
            es = c.fault == kCloneRefusesItsFields
                     ? src.deepCloneObjects({objId}, target.namedObjectsDictionaryId(), m)
                     : src.deepCloneObjects({e1, e2}, target.modelSpaceId(), m);
            break;
        case kWblock:
            es = src.wblockCloneObjects({e1, e2}, target.modelSpaceId(), m);
            break;
        case kInsert:
            es = target.insert(&src, m);
            break;
        }
        // Both switches are global, so they are cleared before the first check: a failing ASSERT
        // leaves the function and would carry the fault into later tests.
        CloneTestObject::refuseCloneRead = false;
        zkdbFailCloneAt(0);
        // Model space has to be closed before the second clone below, which adds to it.
        if (blocker) blocker->close();

        EXPECT_EQ(es, c.expected);
        // Guards the subtraction below, which would step before the start of the list if fewer
        // notices had arrived.
        ASSERT_GE(log.lines.size(), c.tail.size());
        // Only the end of the log is compared, as the notices before the failure are covered by
        // the test of successful clones.
        EXPECT_EQ(std::vector<std::string>(log.lines.end() - c.tail.size(), log.lines.end()),
                  c.tail);
        EXPECT_EQ(fingerprint(target), before);
        // The counter may have moved on: copies that were taken back had used up handles.
        EXPECT_GE(target.nextHandle(), nextHandle); // handles are not given out again
        // The target is sound afterwards: a clone into it now works.
        log.xlationAnswer = Zkad::eOk;
        // A fresh mapping, since the first one may still hold pairs from the failed run.
        ZkDbIdMapping again;
        EXPECT_EQ(src.deepCloneObjects({e1}, target.modelSpaceId(), again), Zkad::eOk);
    }
}

TEST(Insert, AWholeDrawingMergesItsRecordsAndDictionariesByName) {
    ZkDbDatabase src;
    ZkDbDatabase target;
    // Layers: "0" in both, "PIPES" only in the source.
    for (const char* name : {"PIPES"}) {
        ZkDbObjectPointer<ZkDbLayerTable> layers(src.layerTableId(), ZkDb::kForWrite);
        auto* rec = new ZkDbLayerTableRecord;
        rec->setName(name);
        ZkDbObjectId id;
        ASSERT_EQ(layers->add(id, rec), Zkad::eOk);
        rec->close();
    }
    // Blocks: "VALVE" in both (the target's wins), "PUMP" only in the source.
    ZkDbObjectId srcValve = addBlock(src, "VALVE");
    // The source's "VALVE" holds an entity and the target's is empty, so the check for an empty
    // block below tells which definition survived.
    addEntity(srcValve, new ZkDbEntity, "SOURCE");
    ZkDbObjectId srcPump = addBlock(src, "PUMP");
    addEntity(srcPump, new ZkDbEntity, "0");
    ZkDbObjectId tValve = addBlock(target, "VALVE");
    // Dictionaries: "SYSTEMS" in both (merged entry by entry), "CIRCUITS" only in the source.
    ZkDbObjectId srcSystems = addDictionary(src.namedObjectsDictionaryId(), "SYSTEMS");
    addToDictionary(srcSystems, "Supply", new CloneTestObject);
    addToDictionary(srcSystems, "Return", new CloneTestObject);
    // The source's new dictionary has an entry of its own, which shows that it arrives with its
    // content.
    addToDictionary(addDictionary(src.namedObjectsDictionaryId(), "CIRCUITS"), "C1",
                    new CloneTestObject);
    ZkDbObjectId tSystems = addDictionary(target.namedObjectsDictionaryId(), "SYSTEMS");
    // Its id is kept so that the check can tell the target's own "Supply" from a copy under the
    // same key.
    ZkDbObjectId tSupply = addToDictionary(tSystems, "Supply", new CloneTestObject);
    // Model space: a plain entity and one that refers to the shared block.
    ZkDbObjectId plain = addEntity(src.modelSpaceId(), new ZkDbEntity, "PIPES");
    auto* ref = new CloneRefEntity;
    ref->target = srcValve;
    ZkDbObjectId refId = addEntity(src.modelSpaceId(), ref, "0");
    // Already in model space before the insert, so it must stay first and untouched.
    ZkDbObjectId kept = addEntity(target.modelSpaceId(), new ZkDbEntity, "0");

    ZkDbIdMapping m;
    ASSERT_EQ(target.insert(&src, m), Zkad::eOk);

    ZkDbObjectPointer<ZkDbLayerTable> layers(target.layerTableId(), ZkDb::kForRead);
    EXPECT_TRUE(layers->has("PIPES"));
    // Two records, "0" and "PIPES": the layer both drawings have was matched by name, not added
    // twice.
    EXPECT_EQ(layers->recordIds().size(), 2u);
    layers.close();
    ZkDbObjectPointer<ZkDbBlockTable> blocks(target.blockTableId(), ZkDb::kForRead);
    ZkDbObjectId valve, pump;
    blocks->getAt("VALVE", valve);
    blocks->getAt("PUMP", pump);
    blocks.close();
    EXPECT_EQ(valve, tValve);
    EXPECT_TRUE(entitiesOf(tValve).empty());
    ASSERT_FALSE(pump.isNull());
    EXPECT_EQ(entitiesOf(pump).size(), 1u);
    // The shared dictionary is merged: "Supply" stays the target's object, while "Return", which
    // it lacked, is added.
    EXPECT_EQ(entryOf(tSystems, "Supply"), tSupply);
    EXPECT_FALSE(entryOf(tSystems, "Return").isNull());
    EXPECT_FALSE(entryOf(entryOf(target.namedObjectsDictionaryId(), "CIRCUITS"), "C1").isNull());

    std::vector<ZkDbObjectId> ms = entitiesOf(target.modelSpaceId());
    // One entity was there and two came from the source; these follow in source order, added to
    // the target's own model space.
    ASSERT_EQ(ms.size(), 3u);
    EXPECT_EQ(ms[0], kept);
    EXPECT_EQ(ms[1], pairOf(m, plain).value());
    EXPECT_EQ(ms[2], pairOf(m, refId).value());
    ZkDbObjectPointer<CloneRefEntity> copy(ms[2], ZkDb::kForRead);
    // The source block was matched to the target's namesake, so the copied reference now shows
    // that one, although its definition differs from the source's.
    EXPECT_EQ(copy->target, tValve);
    EXPECT_EQ(m.deepCloneContext(), ZkDb::kDcInsert);
}

} // namespace

} // namespace clone_clone_test

#include "support/referrerscan.h"
#include "vellum_test_paths.h"

#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/drawingfile.h"
#include "zk/db/entity.h"
#include "zk/db/idmapping.h"
#include "zk/db/referenceindex.h"
#include "zk/db/referrers.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace db_referenceindex_test {

namespace {

// An entity that refers to other objects through ids of every kind, registered as a module
// registers its classes so that it survives a save and reopen.
class RefIndexTestEntity : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(RefIndexTestEntity);

public:
    static constexpr const char* kClassName = "RefIndexTestEntity";
    static ZkRxClass* registerClass() {
        if (ZkRxClass* cls = desc()) return cls;
        return newZkRxClass(kClassName, ZkDbEntity::desc()->name(), 23, 3, 0,
                            [] { return static_cast<ZkRxObject*>(new RefIndexTestEntity); });
    }

    std::vector<std::pair<ZkDb::DwgItemType, ZkDbObjectId>> refs;

    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
        if (es != Zkad::eOk) return es;
        filer->writeUInt32(static_cast<uint32_t>(refs.size()));
        for (const auto& r : refs) {
            filer->writeInt8(static_cast<int8_t>(r.first));
            switch (r.first) {
            case ZkDb::kDwgHardOwnershipId:
                filer->writeHardOwnershipId(r.second);
                break;
            case ZkDb::kDwgSoftOwnershipId:
                filer->writeSoftOwnershipId(r.second);
                break;
            case ZkDb::kDwgHardPointerId:
                filer->writeHardPointerId(r.second);
                break;
            default:
                filer->writeSoftPointerId(r.second);
                break;
            }
        }
        return filer->filerStatus();
    }
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        Zkad::ErrorStatus es = ZkDbEntity::dwgInFields(filer);
        if (es != Zkad::eOk) return es;
        uint32_t n = 0;
        filer->readUInt32(&n);
        refs.clear();
        for (uint32_t i = 0; i < n && i < 64 && filer->filerStatus() == Zkad::eOk; ++i) {
            int8_t kind = 0;
            filer->readInt8(&kind);
            ZkDbObjectId id;
            switch (kind) {
            case ZkDb::kDwgHardOwnershipId:
                filer->readHardOwnershipId(&id);
                break;
            case ZkDb::kDwgSoftOwnershipId:
                filer->readSoftOwnershipId(&id);
                break;
            case ZkDb::kDwgHardPointerId:
                filer->readHardPointerId(&id);
                break;
            default:
                filer->readSoftPointerId(&id);
                break;
            }
            refs.emplace_back(static_cast<ZkDb::DwgItemType>(kind), id);
        }
        return filer->filerStatus();
    }
};

ZkRxClass* RefIndexTestEntity::desc() {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(kClassName));
}
ZkRxClass* RefIndexTestEntity::isA() const {
    return desc();
}

// A test entity that files one more id for a file filer alone, as a class that keeps in the
// file what other filings leave out: the ids its read meets are not what its purge walk names.
class RefIndexFileOnlyEntity : public RefIndexTestEntity {
    ZK_RX_DECLARE_MEMBERS(RefIndexFileOnlyEntity);

public:
    static constexpr const char* kClassName = "RefIndexFileOnlyEntity";
    static ZkRxClass* registerClass() {
        RefIndexTestEntity::registerClass();
        if (ZkRxClass* cls = desc()) return cls;
        return newZkRxClass(kClassName, RefIndexTestEntity::kClassName, 23, 3, 0,
                            [] { return static_cast<ZkRxObject*>(new RefIndexFileOnlyEntity); });
    }

    ZkDbObjectId fileOnly;

    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        Zkad::ErrorStatus es = RefIndexTestEntity::dwgOutFields(filer);
        if (es == Zkad::eOk && filer->filerType() == ZkDb::kFileFiler)
            filer->writeSoftPointerId(fileOnly);
        return es == Zkad::eOk ? filer->filerStatus() : es;
    }
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        Zkad::ErrorStatus es = RefIndexTestEntity::dwgInFields(filer);
        if (es == Zkad::eOk && filer->filerType() == ZkDb::kFileFiler)
            filer->readSoftPointerId(&fileOnly);
        return es == Zkad::eOk ? filer->filerStatus() : es;
    }
};

ZkRxClass* RefIndexFileOnlyEntity::desc() {
    return static_cast<ZkRxClass*>(zkrxClassDictionary()->at(kClassName));
}
ZkRxClass* RefIndexFileOnlyEntity::isA() const {
    return desc();
}

// Random edits of a drawing of test entities, blocks, block references and dictionaries, each
// followed by the comparison of index and scan on every object.
class RandomEdits {
public:
    // pointersOnly: the entities refer through pointer ids alone (an ownership id naming an
    // object another owns makes the file refuse the drawing, and it is not reopened).
    explicit RandomEdits(unsigned seed, bool pointersOnly = false)
        : rng_(seed), pointersOnly_(pointersOnly) {
        RefIndexTestEntity::registerClass();
        db_ = std::make_unique<ZkDbDatabase>();
        db_->setUndoRecording(true);
    }

    // One random edit; compared with the scan when compare is set (otherwise the index is not
    // asked, and an index not built yet stays so).
    // op picks the edit (0 to 12, 12 a save and reopen); a random one when negative.
    void step(int i, bool compare = true, int op = -1) {
        if (op < 0) op = pick(13);
        std::string what;
        switch (op) {
        case 0:
        case 1:
            what = "append";
            append(db_->modelSpaceId());
            break;
        case 2:
            what = "append to a block";
            append(block());
            break;
        case 3:
        case 4:
            what = "modify";
            modify(false);
            break;
        case 5:
            what = "modify, compared while open";
            modify(true);
            break;
        case 6:
            what = "erase";
            erase(true);
            break;
        case 7:
            what = "un-erase";
            erase(false);
            break;
        case 8:
            what = "undo";
            db_->undo();
            break;
        case 9:
            what = "redo";
            db_->redo();
            break;
        case 10:
            what = "clone";
            clone();
            break;
        case 11:
            what = "into a dictionary";
            intoDictionary();
            break;
        default:
            what = "save and reopen";
            reopen();
            break;
        }
        if (compare)
            expectReferrersAsScanned(*db_, "step " + std::to_string(i) + " (" + what + ")");
    }

    ZkDbDatabase& db() { return *db_; }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Any object of the drawing, erased ones included.
    ZkDbObjectId anyObject() {
        const std::vector<ZkDbObjectId> ids = db_->objectIds();
        return ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))];
    }

    ZkDbObjectId anyTestEntity() {
        std::vector<ZkDbObjectId> ids;
        for (const ZkDbObjectId& id : db_->objectIds())
            if (RefIndexTestEntity::cast(db_->objectAt(id.handle()))) ids.push_back(id);
        if (ids.empty()) return ZkDbObjectId();
        return ids[static_cast<size_t>(pick(static_cast<int>(ids.size())))];
    }

    void randomRefs(RefIndexTestEntity* e) {
        e->refs.clear();
        const ZkDb::DwgItemType kinds[] = {ZkDb::kDwgHardOwnershipId, ZkDb::kDwgSoftOwnershipId,
                                           ZkDb::kDwgHardPointerId, ZkDb::kDwgSoftPointerId};
        for (int n = pick(4); n > 0; --n)
            e->refs.emplace_back(kinds[pointersOnly_ ? 2 + pick(2) : pick(4)], anyObject());
    }

    ZkDbObjectId block() {
        if (blocks_.size() < 2 || pick(4) == 0) {
            const ZkDbObjectId modelSpace = db_->modelSpaceId();
            ZkDbObjectPointer<ZkDbBlockTable> table(db_->blockTableId(), ZkDb::kForWrite);
            auto* rec = new ZkDbBlockTableRecord;
            rec->setName("B" + std::to_string(blocks_.size()));
            ZkDbObjectId id;
            if (table->add(id, rec) != Zkad::eOk) {
                delete rec;
                return db_->modelSpaceId();
            }
            rec->close();
            blocks_.push_back(id);
            // A reference to the new block in model space.
            auto* ref = new ZkDbBlockReference;
            ref->setBlockTableRecord(id);
            table.close();
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(modelSpace, ZkDb::kForWrite);
            ZkDbObjectId refId;
            space->appendZkDbEntity(refId, ref);
            ref->close();
        }
        return blocks_[static_cast<size_t>(pick(static_cast<int>(blocks_.size())))];
    }

    void append(const ZkDbObjectId& owner) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(owner, ZkDb::kForWrite);
        if (!space) return;
        auto* e = new RefIndexTestEntity;
        randomRefs(e);
        ZkDbObjectId id;
        ASSERT_EQ(space->appendZkDbEntity(id, e), Zkad::eOk);
        e->close();
    }

    void modify(bool compareWhileOpen) {
        const ZkDbObjectId id = anyTestEntity();
        if (id.isNull()) return;
        RefIndexTestEntity* e = nullptr;
        if (zkdbOpenObject(e, id, ZkDb::kForWrite, true) != Zkad::eOk) return;
        randomRefs(e);
        e->recordModified();
        if (compareWhileOpen) expectReferrersAsScanned(*db_, "open for write");
        e->close();
    }

    void erase(bool erasing) {
        const ZkDbObjectId id = anyTestEntity();
        if (id.isNull()) return;
        ZkDbObjectPointer<RefIndexTestEntity> e(id, ZkDb::kForWrite, true);
        if (e) e->erase(erasing);
    }

    void clone() {
        const ZkDbObjectId id = anyTestEntity();
        if (id.isNull() || id.isErased()) return;
        ZkDbIdMapping mapping;
        db_->deepCloneObjects({id}, db_->modelSpaceId(), mapping);
    }

    // An entity taken into a dictionary, which becomes its owner: the block that lists it is
    // now one of its referrers.
    void intoDictionary() {
        const ZkDbObjectId id = anyTestEntity();
        if (id.isNull()) return;
        ZkDbObjectPointer<ZkDbDictionary> nod(db_->namedObjectsDictionaryId(), ZkDb::kForWrite);
        if (nod && nod->setAt("*A", id) == Zkad::eOk) ownedTwice_ = true;
    }

    void reopen() {
        const std::string path =
            (std::filesystem::temp_directory_path() /
             ("refindex_" + std::to_string(::getpid()) + "_" + std::to_string(saves_++) + ".vdw"))
                .string();
        // A drawing in which a block still lists an entity a dictionary now owns is not saved:
        // the file keeps one owner per object.
        if (ownedTwice_) {
            EXPECT_EQ(zkdbSaveDrawingFile(db_.get(), path), Zkad::eReferenceInvalid);
            return;
        }
        ASSERT_EQ(zkdbSaveDrawingFile(db_.get(), path), Zkad::eOk);
        std::unique_ptr<ZkDbDatabase> again;
        ASSERT_EQ(zkdbOpenDrawingFile(path, again), Zkad::eOk);
        std::filesystem::remove(path);
        std::vector<ZkDbObjectId> blocks;
        for (const ZkDbObjectId& b : blocks_)
            blocks.push_back(again->getObjectId(b.handle()));
        blocks_ = blocks;
        db_ = std::move(again);
        db_->setUndoRecording(true);
    }

    std::mt19937 rng_;
    bool pointersOnly_ = false;
    std::unique_ptr<ZkDbDatabase> db_;
    std::vector<ZkDbObjectId> blocks_;
    int saves_ = 0;
    bool ownedTwice_ = false; // an entity listed by a block and owned by a dictionary
};

TEST(ReferenceIndex, AnswersAsTheScanDoesThroughRandomEdits) {
    for (unsigned seed : {1u, 2u, 3u}) {
        RandomEdits edits(seed);
        for (int i = 0; i < 70 && !::testing::Test::HasFailure(); ++i)
            edits.step(i);
    }
}

// A drawing read from a file builds its index at the first question: edits made before it (of
// every kind, undo and redo included) are in what the first question finds.
TEST(ReferenceIndex, AnIndexFirstAskedAfterEditsAnswersAsTheScanDoes) {
    int unbuiltEdits = 0;
    for (unsigned seed : {1u, 2u, 3u}) {
        RandomEdits edits(seed, true);
        // Edits other than taking an entity into a dictionary (op 11), after which the file
        // refuses the drawing and it is not reopened: that one comes last.
        std::mt19937 rng(seed);
        for (int i = 0; i < 30 && !::testing::Test::HasFailure(); ++i)
            edits.step(i, true, std::uniform_int_distribution<int>(0, 10)(rng));
        // Each kind of edit, and one more, made to a reopened drawing before the index is asked.
        for (int op = 0; op < 12 && !::testing::Test::HasFailure(); ++op) {
            edits.step(100 + op, false, 12);
            for (int k : {op, (op + 5) % 11}) {
                if (!zkdbReferenceIndex(&edits.db())->isBuilt()) ++unbuiltEdits;
                edits.step(200 + k, false, k);
            }
            expectReferrersAsScanned(edits.db(), "edited before asked, op " + std::to_string(op));
        }
    }
    // Most reopened drawings were edited before their index was built (a drawing whose save the
    // file refuses is not reopened, and an edit may ask the index itself).
    EXPECT_GT(unbuiltEdits, 24);
}

// A drawing read from a file builds its index from what the reads of its objects met. An
// object changed between the open and the first question in any way (its ids changed in a
// write open, with or without a modified mark, in an upgraded read open, read again from other
// bytes, replaced, erased, put back by undo) and one whose class files other ids for the file
// than for its walk are collected instead: each answer is the scan's.
TEST(ReferenceIndex, ObjectsChangedBetweenTheOpenAndTheFirstQuestionAnswerAsTheScanDoes) {
    RefIndexFileOnlyEntity::registerClass();
    using Entities = std::vector<ZkDbObjectId>;
    auto setRefs = [](ZkDbObject* obj, const ZkDbObjectId& target) {
        auto* e = RefIndexTestEntity::cast(obj);
        ASSERT_NE(e, nullptr);
        e->refs = {{ZkDb::kDwgHardPointerId, target}};
    };
    struct Case {
        const char* what;
        std::function<void(ZkDbDatabase&, const Entities&)> edit;
    };
    const Case cases[] = {
        {"nothing", [](ZkDbDatabase&, const Entities&) {}},
        {"modified",
         [&](ZkDbDatabase&, const Entities& e) {
             ZkDbObjectPointer<RefIndexTestEntity> p(e[0], ZkDb::kForWrite);
             setRefs(p.object(), e[2]);
             p->recordModified();
         }},
        {"changed with no modified mark",
         [&](ZkDbDatabase&, const Entities& e) {
             ZkDbObjectPointer<RefIndexTestEntity> p(e[1], ZkDb::kForWrite);
             setRefs(p.object(), e[3]);
         }},
        {"changed in an upgraded read open",
         [&](ZkDbDatabase&, const Entities& e) {
             ZkDbObjectPointer<RefIndexTestEntity> p(e[2], ZkDb::kForRead);
             ASSERT_EQ(p->upgradeOpen(), Zkad::eOk);
             setRefs(p.object(), e[0]);
             p->recordModified();
         }},
        {"appended",
         [](ZkDbDatabase& db, const Entities& e) {
             ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
             auto* added = new RefIndexTestEntity;
             added->refs = {{ZkDb::kDwgSoftPointerId, e[1]}};
             ZkDbObjectId id;
             ASSERT_EQ(space->appendZkDbEntity(id, added), Zkad::eOk);
             added->close();
         }},
        {"erased",
         [](ZkDbDatabase&, const Entities& e) {
             ZkDbObjectPointer<RefIndexTestEntity> p(e[3], ZkDb::kForWrite);
             ASSERT_EQ(p->erase(), Zkad::eOk);
         }},
        {"read again from another object's bytes",
         [](ZkDbDatabase& db, const Entities& e) {
             ZkDbDwgFiler filer(ZkDb::kFileFiler, &db);
             ASSERT_EQ(db.objectAt(e[3].handle())->dwgOutFields(&filer), Zkad::eOk);
             filer.rewind();
             ASSERT_EQ(db.readEnteredObject(db.objectAt(e[0].handle()), &filer), Zkad::eOk);
         }},
        {"dropped after its read",
         [](ZkDbDatabase& db, const Entities& e) {
             ASSERT_EQ(db.dropReadObject(e[2].handle()), Zkad::eOk);
         }},
        {"replaced",
         [](ZkDbDatabase& db, const Entities& e) {
             auto* other = new RefIndexTestEntity;
             other->refs = {{ZkDb::kDwgHardPointerId, db.layerTableId()}};
             ASSERT_EQ(db.replaceObjectWithHandle(other, e[1].handle()), Zkad::eOk);
         }},
        {"changed and undone",
         [&](ZkDbDatabase& db, const Entities& e) {
             db.setUndoRecording(true);
             {
                 ZkDbObjectPointer<RefIndexTestEntity> p(e[0], ZkDb::kForWrite);
                 setRefs(p.object(), e[0]);
                 p->recordModified();
             }
             {
                 ZkDbObjectPointer<RefIndexTestEntity> p(e[2], ZkDb::kForWrite);
                 setRefs(p.object(), e[1]);
                 p->recordModified();
             }
             ASSERT_EQ(db.undo(), Zkad::eOk);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkDbDatabase db;
        Entities entities;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
            for (int i = 0; i < 5; ++i) {
                RefIndexTestEntity* e =
                    i == 4 ? new RefIndexFileOnlyEntity : new RefIndexTestEntity;
                ZkDbObjectId id;
                ASSERT_EQ(space->appendZkDbEntity(id, e), Zkad::eOk);
                e->close();
                entities.push_back(id);
            }
        }
        // Each names the next, the last the first; the one of a class filing more for the file
        // names the layer table in the file alone.
        for (size_t i = 0; i < entities.size(); ++i) {
            ZkDbObjectPointer<RefIndexTestEntity> e(entities[i], ZkDb::kForWrite);
            e->refs = {{ZkDb::kDwgHardPointerId, entities[(i + 1) % entities.size()]},
                       {ZkDb::kDwgSoftPointerId, db.modelSpaceId()}};
            if (auto* fileOnly = RefIndexFileOnlyEntity::cast(e.object()))
                fileOnly->fileOnly = db.layerTableId();
        }
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("refindex_between_" + std::to_string(::getpid()) + ".vdw"))
                                     .string();
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path), Zkad::eOk);
        std::unique_ptr<ZkDbDatabase> again;
        ASSERT_EQ(zkdbOpenDrawingFile(path, again), Zkad::eOk);
        std::filesystem::remove(path);
        Entities read;
        for (const ZkDbObjectId& id : entities)
            read.push_back(again->getObjectId(id.handle()));
        ASSERT_FALSE(zkdbReferenceIndex(again.get())->isBuilt());
        c.edit(*again, read);
        ASSERT_FALSE(zkdbReferenceIndex(again.get())->isBuilt());
        expectReferrersAsScanned(*again, c.what);
        std::vector<ZkDbObjectId> referrers;
        ASSERT_EQ(zkdbFindReferringObjects(again->layerTableId(), referrers), Zkad::eOk);
        for (const ZkDbObjectId& id : referrers)
            EXPECT_FALSE(RefIndexFileOnlyEntity::cast(again->objectAt(id.handle())));
    }
}

TEST(ReferenceIndex, AnswersAsTheScanDoesOnEveryDrawingOfTheTestData) {
    RefIndexTestEntity::registerClass();
    EXPECT_GE(expectReferrersAsScannedInFolder(VELLUM_TEST_DATA_DIR), 3);
}

// The index holds what an object refers to: a reference names its block, a block that lists an
// entity it no longer owns names it, and the owner itself is never a referrer.
TEST(ReferenceIndex, OwnersAreLeftOutUntilTheyNoLongerOwn) {
    RefIndexTestEntity::registerClass();
    ZkDbDatabase db;
    ZkDbObjectId entityId;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db.modelSpaceId(), ZkDb::kForWrite);
        auto* e = new RefIndexTestEntity;
        ASSERT_EQ(space->appendZkDbEntity(entityId, e), Zkad::eOk);
        e->close();
    }
    std::vector<ZkDbObjectId> referrers;
    ASSERT_EQ(zkdbFindReferringObjects(entityId, referrers), Zkad::eOk);
    EXPECT_TRUE(referrers.empty());
    EXPECT_EQ(zkdbOwnedObjects(db.modelSpaceId()), std::vector<ZkDbObjectId>{entityId});
    {
        ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
        ASSERT_EQ(nod->setAt("TAKEN", entityId), Zkad::eOk);
    }
    ASSERT_EQ(zkdbFindReferringObjects(entityId, referrers), Zkad::eOk);
    EXPECT_EQ(referrers, std::vector<ZkDbObjectId>{db.modelSpaceId()});
    EXPECT_TRUE(zkdbOwnedObjects(db.modelSpaceId()).empty());
    EXPECT_EQ(zkdbOwnedObjects(db.namedObjectsDictionaryId()).back(), entityId);
    expectReferrersAsScanned(db, "after the dictionary took the entity");
}

TEST(ReferenceIndex, NullAndLooseIdsAnswerTheirStatuses) {
    std::vector<ZkDbObjectId> out;
    std::vector<int> marks;
    EXPECT_EQ(zkdbFindReferringObjects(ZkDbObjectId(), out), Zkad::eNullObjectId);
    EXPECT_EQ(zkdbFindReferringObjects(ZkDbObjectId(nullptr, 5), out, marks), Zkad::eNoDatabase);
    ZkDbDatabase db;
    EXPECT_EQ(zkdbFindReferringObjects(ZkDbObjectId(&db, 0xFFFF), out), Zkad::eOk);
    EXPECT_TRUE(out.empty());
}

} // namespace

} // namespace db_referenceindex_test

// Damaged drawings: what the reader refuses, and the promise that a drawing that opens also
// saves and opens again unchanged. The damages are made by a helper from a small drawing of the
// runtime's own classes; the same helper wrote the committed corpus in tests/data/damaged
// (VELLUM_WRITE_DAMAGED_CORPUS=<folder> writes it again), which the test reads as well.

#include "zk/db/drawingfile.h"
#include "vellum_test_paths.h"

#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include "platform/zk/drawingfile/drawingrows.h"
#include "support/filing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <unistd.h>

namespace drawingfile_damaged_test {

namespace fs = std::filesystem;

namespace {

// Gives each test a folder of its own. The process id in its name keeps test programs that run at
// the same time apart.
class DamagedDrawings : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("zk_damaged_") + info->name() + "_" + std::to_string(::getpid()));
        // A folder left by an earlier run that crashed could have the same name, so it is emptied
        // before use.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// The handles of the sample drawing that the damages name.
struct Sample {
    // Plain numbers and not object ids, because the damages address rows of the saved file and not
    // live objects.
    uint64_t blockTable = 0, layerTable = 0, modelSpace = 0, door = 0, leaf = 0, frame = 0;
    uint64_t walls = 0, anonymous = 0, modelLine = 0;
};

// Takes a new entity, hands it to the block and closes it. The returned id can therefore be opened
// again at once, as buildSample does to erase the frame.
ZkDbObjectId addEntity(const ZkDbObjectId& blockId, ZkDbEntity* ent) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForWrite);
    ZkDbObjectId id;
    EXPECT_EQ(block->appendZkDbEntity(id, ent), Zkad::eOk);
    ent->close();
    return id;
}

// A drawing of the runtime's classes only: dictionaries with an anonymous entry, a layer, a
// block with two entities (one erased), and in model space an entity and a reference to the
// block.
Sample buildSample(ZkDbDatabase& db) {
    Sample s;
    s.blockTable = db.blockTableId().handle();
    s.layerTable = db.layerTableId().handle();
    s.modelSpace = db.modelSpaceId().handle();
    {
        // Builds two levels, STYLES in the drawing's top dictionary and "*A" within it. The inner
        // one is closed before the outer one, and both before the scope gives up the top
        // dictionary.
        ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
        auto* styles = new ZkDbDictionary;
        ZkDbObjectId stylesId, anonId;
        EXPECT_EQ(nod->setAt("STYLES", styles, stylesId), Zkad::eOk);
        auto* anon = new ZkDbDictionary;
        EXPECT_EQ(styles->setAt("*A", anon, anonId), Zkad::eOk);
        anon->close();
        styles->close();
        s.anonymous = anonId.handle();
    }
    {
        ZkDbObjectPointer<ZkDbLayerTable> layers(db.layerTableId(), ZkDb::kForWrite);
        auto* walls = new ZkDbLayerTableRecord;
        // The name is set before the record goes into the table, since the table lists its records
        // by name.
        walls->setName("Walls");
        ZkDbObjectId id;
        EXPECT_EQ(layers->add(id, walls), Zkad::eOk);
        walls->close();
        s.walls = id.handle();
    }
    // Declared outside the scope because the entities and the block reference below need it after
    // the block table has been closed.
    ZkDbObjectId doorId;
    {
        ZkDbObjectPointer<ZkDbBlockTable> blocks(db.blockTableId(), ZkDb::kForWrite);
        auto* door = new ZkDbBlockTableRecord;
        door->setName("Door");
        EXPECT_EQ(blocks->add(doorId, door), Zkad::eOk);
        door->close();
        s.door = doorId.handle();
    }
    s.leaf = addEntity(doorId, new ZkDbEntity).handle();
    ZkDbObjectId frame = addEntity(doorId, new ZkDbEntity);
    s.frame = frame.handle();
    {
        // Erased only after it was appended, so the block still lists it and the file still has a
        // row for it. The owner cycle of three changes that row.
        ZkDbObjectPointer<ZkDbEntity> ent(frame, ZkDb::kForWrite);
        EXPECT_EQ(ent->erase(), Zkad::eOk);
    }
    s.modelLine = addEntity(db.modelSpaceId(), new ZkDbEntity).handle();
    // The reference gives the door block a user from outside. Its handle is not kept, as no damage
    // names it.
    addEntity(db.modelSpaceId(), new ZkDbBlockReference(ZkGePoint3d(1, 2, 0), doorId));
    return s;
}

// A symbol table's data with one more name for a record it holds.
std::vector<uint8_t> withSecondName(const std::vector<uint8_t>& tableData, const std::string& alias,
                                    uint64_t record) {
    // Table data are a count followed by pairs of name and owned id. The pairs are copied one by
    // one and the new pair goes at the end, so a table of two records comes out with the count 3
    // and three pairs, two of them naming the same record.
    ZkDbDwgFiler in;
    EXPECT_EQ(in.setBytes(tableData), Zkad::eOk);
    uint32_t count = 0;
    in.readUInt32(&count);
    ZkDbDwgFiler out;
    // The count has to grow with the extra pair, or the reader would stop before reaching it and
    // the damage would go unnoticed.
    out.writeUInt32(count + 1);
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        ZkDbObjectId id;
        in.readString(&name);
        in.readHardOwnershipId(&id);
        out.writeString(name);
        out.writeHardOwnershipId(id);
    }
    // Confirms that nothing follows the pairs. If the table's format gains a field, this fails
    // here instead of producing data damaged in some other way.
    EXPECT_TRUE(in.atEnd());
    out.writeString(alias);
    // The id is made from the bare handle without a database, which is enough for writing it out.
    out.writeHardOwnershipId(ZkDbObjectId(nullptr, record));
    return out.bytes();
}

// 9223372036854775807, the largest value of a signed 64-bit integer and so the largest that an
// integer column of the file can hold.
const std::string kMaxHandleText = std::to_string(INT64_MAX);
// One less than the largest value, so that a next handle can still be counted after it.
const std::string kLastHandleText = std::to_string(INT64_MAX - 1);

struct Damage {
    const char* name;
    // What open answers for it.
    Zkad::ErrorStatus expected;
    // Called with a drawing that has already been saved, and the handles of its objects. It
    // changes the file in place.
    std::function<void(const std::string& path, const Sample& s)> apply;
};

std::string h(uint64_t handle) {
    return std::to_string(handle);
}

using namespace ZkDbDrawingLayout;

// SQL that enters a copy of the row that `where` picks under another handle, as a row of its own.
std::string copiedRowSql(const std::string& handle, const std::string& where) {
    // The stored object count goes up along with the row. Otherwise the file would also disagree
    // with its own count, and the reader might refuse it for that and not for the damage under
    // test.
    return copyRowSql(handle, where) + "; " + addToObjectCountSql(1);
}

// SQL that removes the row of handle.
std::string removedRowSql(uint64_t handle) {
    // The count goes down with the row for the same reason: the missing object should be noticed
    // through whoever still refers to it.
    return deleteSql(kObjects, rowOf(handle)) + "; " + addToObjectCountSql(-1);
}

// Each damage, applied to a saved sample drawing. The first ones are the reproducers of faults
// the reader once let through.
const std::vector<Damage>& damages() {
    // Built on the first call and then shared by the tests that go through it. The names also
    // become file names, so they must be unique and fit for a path.
    static const std::vector<Damage> list = {
        {"block-record-under-two-names", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             // The door block is now listed as both "Door" and "Gate", so one record would be
             // owned through two entries.
             setRowDataOf(p, s.blockTable,
                          withSecondName(rowDataOf(p, s.blockTable), "Gate", s.door));
         }},
        {"layer-record-under-two-names", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             setRowDataOf(p, s.layerTable,
                          withSecondName(rowDataOf(p, s.layerTable), "0", s.walls));
         }},
        {"handle-2to63-minus-1", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             // This handle fits the column, but the next one after it would overflow a signed
             // 64-bit integer.
             runSqlOn(p, copiedRowSql(kMaxHandleText, rowOf(s.modelLine)));
         }},
        {"handle-2to63-minus-2", Zkad::eOk,
         [](const std::string& p, const Sample& s) {
             // The neighbour that must be accepted: the next handle after it is 2^63 - 1, which
             // still fits. Together the two cases pin the limit to a single value.
             runSqlOn(p, copiedRowSql(kLastHandleText, rowOf(s.modelLine)));
         }},
        {"next-handle-2to63-minus-1", Zkad::eOk,
         [](const std::string& p, const Sample&) {
             runSqlOn(p, updateSql({{kNextHandle, kMaxHandleText}}));
         }},
        {"next-handle-0", Zkad::eOk,
         [](const std::string& p, const Sample&) {
             // Zero lies below the handles already in use. The drawing must open all the same, and
             // the save that follows must not be spoiled by it.
             runSqlOn(p, updateSql({{kNextHandle, "0"}}));
         }},
        {"next-handle-negative", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample&) {
             runSqlOn(p, updateSql({{kNextHandle, "-3"}}));
         }},
        {"owner-negative", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             // The right owner with its sign turned. A reader that took the value as unsigned
             // would see a huge handle instead.
             runSqlOn(p, updateSql({{kOwner, "-" + h(s.door)}}, rowOf(s.leaf)));
         }},
        {"owner-2to63-minus-1", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             runSqlOn(p, updateSql({{kOwner, kMaxHandleText}}, rowOf(s.leaf)));
         }},
        {"owners-own-each-other", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             // The leaf is already owned by the door, so this one change closes a loop of two.
             runSqlOn(p, updateSql({{kOwner, h(s.leaf)}}, rowOf(s.door)));
         }},
        {"owner-of-itself", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             // The new value is the row's own handle column, so the database engine itself makes
             // the object its own owner.
             runSqlOn(p, updateSql({{kOwner, nameOf(kHandle)}}, rowOf(s.modelLine)));
         }},
        {"owner-cycle-of-three-above-a-tree", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             // Two changes close the loop: the door belongs to the frame, the frame to the leaf,
             // and the leaf still to the door. Comparing an object with its owner's owner would
             // not find it, so the reader has to follow the whole chain.
             runSqlOn(p, updateSql({{kOwner, h(s.frame)}}, rowOf(s.door)) + "; " +
                             updateSql({{kOwner, h(s.leaf)}}, rowOf(s.frame)));
         }},
        {"block-entity-that-is-missing", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) { runSqlOn(p, removedRowSql(s.leaf)); }},
        {"dictionary-entry-that-is-missing", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) { runSqlOn(p, removedRowSql(s.anonymous)); }},
        {"table-record-that-is-missing", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) { runSqlOn(p, removedRowSql(s.walls)); }},
        {"owner-that-is-missing", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             // A handle the small sample does not reach, so the row names an owner that has no
             // row.
             runSqlOn(p, updateSql({{kOwner, "99999"}}, rowOf(s.leaf)));
         }},
        {"owner-foreign", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             // The door block holds the leaf; its row names model space for its owner.
             runSqlOn(p, updateSql({{kOwner, h(s.modelSpace)}}, rowOf(s.leaf)));
         }},
        {"owner-none-for-an-owned-object", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             // Zero stands for no owner, yet the layer table still lists this record as its own.
             // The two statements contradict each other.
             runSqlOn(p, updateSql({{kOwner, "0"}}, rowOf(s.walls)));
         }},
        {"dictionary-owned-twice", Zkad::eCorruptDrawingFile,
         [](const std::string& p, const Sample& s) {
             // A second dictionary holding the same entry as the first.
             const std::string ownerOfEntry =
                 "(" + selectSql(kObjects, kOwner, kOwner + 1, " WHERE " + rowOf(s.anonymous)) +
                 ")";
             // The sample does not keep the handle of STYLES, so a nested query finds it as the
             // owner of the anonymous entry. The copied row has the same data, so two dictionaries
             // now claim that entry.
             runSqlOn(p, copiedRowSql(kLastHandleText, rowOf(ownerOfEntry)));
         }},
        {"entity-of-an-unknown-class", Zkad::eOk,
         [](const std::string& p, const Sample& s) {
             // An unknown class is no damage: the object has to be kept and written back, which
             // the comparison after reopening checks.
             runSqlOn(p, updateSql({{kClass, "'NoSuchClass'"}}, rowOf(s.modelLine)));
         }},
        {"block-of-an-unknown-class", Zkad::eOk,
         [](const std::string& p, const Sample& s) {
             // Harder than the entity, because this object owns the leaf and the frame and is
             // named by the block reference. They all have to survive an owner whose class is
             // unknown.
             runSqlOn(p, updateSql({{kClass, "'NoSuchBlock'"}}, rowOf(s.door)));
         }},
        {"entity-erased", Zkad::eOk,
         [](const std::string& p, const Sample& s) {
             runSqlOn(p, updateSql({{kErased, "1"}}, rowOf(s.modelLine)));
         }},
    };
    return list;
}

// Saves the sample and applies a damage to it.
void writeDamaged(const std::string& path, const Damage& damage) {
    // Returns nothing because ASSERT_EQ can only be used in void functions. If the save fails, the
    // damage is not applied.
    ZkDbDatabase db;
    Sample s = buildSample(db);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path), Zkad::eOk);
    damage.apply(path, s);
}

// The promise: a drawing that opens saves, and what was saved opens again with the same
// objects. Answers the open's status.
Zkad::ErrorStatus openSaveAndReopen(const std::string& path, const std::string& resaved) {
    std::unique_ptr<ZkDbDatabase> db;
    Zkad::ErrorStatus es = zkdbOpenDrawingFile(path, db);
    if (es != Zkad::eOk) {
        // A refused open must not hand out a half-read drawing.
        EXPECT_FALSE(db);
        return es;
    }
    EXPECT_EQ(zkdbSaveDrawingFile(db.get(), resaved), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> again;
    EXPECT_EQ(zkdbOpenDrawingFile(resaved, again), Zkad::eOk);
    // The open above is only an EXPECT, so the pointer may be null here.
    if (again) {
        // Compared with what the first open gave, not with the undamaged sample, as an accepted
        // damage may well have changed the contents.
        EXPECT_EQ(describeDrawing(*again), describeDrawing(*db));
    }
    return es;
}

} // namespace

TEST_F(DamagedDrawings, EachDamageIsRefusedOrOpensAndThenSavesAndReopens) {
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.name);
        const std::string file = path(std::string(d.name) + ".vdwg");
        writeDamaged(file, d);
        // The same target name serves every damage, so from the second accepted one on the save
        // also has to replace an existing file.
        EXPECT_EQ(openSaveAndReopen(file, path("resaved.vdwg")), d.expected);
    }
}

TEST_F(DamagedDrawings, EveryDrawingOfTheCommittedCorpusThatOpensAlsoReopens) {
    const fs::path corpus = fs::path(VELLUM_TEST_DATA_DIR) / "damaged";
    int files = 0, opened = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        if (entry.path().extension() != ".vdwg") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        // The committed file is read from a copy: a save never touches the source tree.
        const std::string copy = path("copy.vdwg");
        fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
        // Which files open is not laid down here. For a refused one the helper checks just that no
        // drawing was handed out.
        if (openSaveAndReopen(copy, path("resaved.vdwg")) == Zkad::eOk) ++opened;
    }
    // Guards against passing without work: an empty corpus fails the first check, and a reader
    // that refuses everything fails the second.
    EXPECT_GE(files, 10);
    EXPECT_GT(opened, 0);
}

TEST_F(DamagedDrawings, RandomDamageToTheFileNeverBreaksThePromise) {
    ZkDbDatabase db;
    buildSample(db);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("good.vdwg")), Zkad::eOk);
    std::ifstream in(path("good.vdwg"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    // A fixed seed makes each run damage the same bits as long as the saved file is the same, so a
    // failing round can be repeated by its number.
    std::mt19937 rng(1515);
    for (int round = 0; round < 60; ++round) {
        std::string bad = good;
        // Rounds 0 to 3 flip 1, 2, 3 and 4 bits, and then the count starts again at 1. A bit drawn
        // twice in one round is turned back.
        const int flips = 1 + round % 4;
        for (int i = 0; i < flips; ++i)
            bad[rng() % bad.size()] ^= static_cast<char>(1u << (rng() % 8));
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before it is opened below.
        std::ofstream(path("bad.vdwg"), std::ios::binary | std::ios::trunc) << bad;
        SCOPED_TRACE(round);
        // The status is ignored, since a flipped bit may be refused or may do no harm. The checks
        // are the ones inside the helper.
        openSaveAndReopen(path("bad.vdwg"), path("resaved.vdwg"));
    }
}

// Writes the corpus of damaged drawings into the folder VELLUM_WRITE_DAMAGED_CORPUS names;
// without it the test does nothing. The files are kept small (512-byte pages).
TEST_F(DamagedDrawings, WriteTheCorpusWhenAsked) {
    const char* folder = std::getenv("VELLUM_WRITE_DAMAGED_CORPUS");
    if (!folder) GTEST_SKIP() << "set VELLUM_WRITE_DAMAGED_CORPUS to a folder to write the corpus";
    for (const Damage& d : damages()) {
        const std::string file = (fs::path(folder) / (std::string(d.name) + ".vdwg")).string();
        // Starts without an old file, so that nothing of an earlier corpus can remain in the new
        // one.
        fs::remove(file);
        writeDamaged(file, d);
        // SQLite applies a new page size to an existing file only when VACUUM rebuilds it, so the
        // two statements belong together and in this order.
        runSqlOn(file, "PRAGMA page_size = 512; VACUUM");
    }
}

// Feeds the table reader directly, without a file around it, so the refusal is shown to come from
// the table's own reading in both formats.
TEST(SymbolTableReading, ARecordUnderTwoNamesIsRefusedInDwgAndInDxf) {
    ZkDbDatabase db;
    const ZkDbObjectId model = db.modelSpaceId();

    // The count and the two pairs are well formed, and the repeated id is the sole reason to
    // refuse them.
    ZkDbDwgFiler dwg(ZkDb::kFileFiler, &db);
    dwg.writeUInt32(2);
    dwg.writeString("*Model_Space");
    dwg.writeHardOwnershipId(model);
    dwg.writeString("Gate");
    dwg.writeHardOwnershipId(model);
    dwg.rewind();
    ZkDbBlockTable fromDwg;
    EXPECT_EQ(fromDwg.dwgInFields(&dwg), Zkad::eFilerError);
    // The first pair was valid by itself. The table must still end up empty, so entries may not be
    // kept from a reading that fails later.
    EXPECT_TRUE(fromDwg.recordIds().empty());

    // The same two entries as group codes: 2 for a name and 360 for the owned record that follows
    // it. Here the refusal has a more precise status than the filer error of the binary form.
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, &db);
    dxf.writeString(100, "ZkDbSymbolTable");
    dxf.writeString(2, "*Model_Space");
    dxf.writeObjectId(360, model);
    dxf.writeString(2, "Gate");
    dxf.writeObjectId(360, model);
    dxf.rewind();
    ZkDbBlockTable fromDxf;
    EXPECT_EQ(fromDxf.dxfInFields(&dxf), Zkad::eDuplicateKey);
    EXPECT_TRUE(fromDxf.recordIds().empty());
}

} // namespace drawingfile_damaged_test

/*
 * Saves drawings built in memory to SQLite files, opens them into a second database and compares
 * the two, mostly as text from describeDrawing and by handle, since ids belong to one database.
 * Other tests change the saved file by SQL, cut it short or make the save fail, then check the
 * returned status and that no drawing is handed out. Each test works in its own directory, which
 * the fixture creates and removes. The registration and write version of ZkTestFiledObject are
 * static state shared by the tests, so the fixture sets both before and after each one.
 */
#include "zk/db/drawingfile.h"

#include "platform/zk/drawingfile/drawingrows.h"
#include "platform/zk/filer/testfiledobject.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/dictionary.h"

#include "support/files.h"
#include "support/filing.h"
#include "vellum_test_paths.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace drawingfile_drawingfile_test {

namespace fs = std::filesystem;

namespace {

class DrawingFile : public ::testing::Test {
protected:
    // Starts from a registered class and version 45 whatever ran before. The directory name joins
    // the test name and the process id, so tests running in parallel processes do not share files.
    void SetUp() override {
        ZkTestFiledObject::registerClass();
        ZkTestFiledObject::writeVersion = 45;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("zk_drawingfile_") + info->name() + "_" + std::to_string(::getpid()));
        // A directory left by an earlier run that had the same process id would otherwise add
        // files to the listings that tests compare exactly.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    // A failed ASSERT returns from the test body at once, possibly while the class is unregistered
    // or the version is 46. Restoring both here still happens then, which a line at the end of the
    // test could not promise.
    void TearDown() override {
        ZkTestFiledObject::writeVersion = 45;
        ZkTestFiledObject::registerClass();
        fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    std::vector<std::string> filesInDir() const { return sortedNamesIn(dir_); }

    fs::path dir_;
};

// Opens the block itself, so callers let go of their own write open of it first. The new entity is
// still open after the append, which is why the layer can be set before it is closed. Failures are
// reported with EXPECT because a fatal ASSERT can only be used in a function returning void.
ZkDbObjectId addEntity(const ZkDbObjectId& blockId, const std::string& layer) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForWrite);
    auto* ent = new ZkDbEntity;
    ZkDbObjectId id;
    EXPECT_EQ(block->appendZkDbEntity(id, ent), Zkad::eOk);
    ent->setLayer(layer);
    ent->close();
    return id;
}

// Ids into the database that buildSample filled. To find the same object in a drawing read from a
// file, tests take the handle and build a new id with the other database.
struct Sample {
    ZkDbObjectId styles, anon1, anon2, settings, door, walls, doorLeaf, doorFrame, modelLine;
};

// A drawing with nested and anonymous dictionary entries, a block with entities (one erased),
// a locked layer and a test object that points at the block.
Sample buildSample(ZkDbDatabase& db) {
    Sample s;
    {
        // Each braced block in this function ends the open of its container before later steps
        // open objects again, such as the Door block in addEntity.
        ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
        auto* styles = new ZkDbDictionary;
        EXPECT_EQ(nod->setAt("TEVB_DUCT_STYLES", styles, s.styles), Zkad::eOk);
        // Both entries are given the same key "*A". The dictionary turns it into a numbered name
        // for each, "*A1" and "*A2", which the round trip test looks for.
        for (ZkDbObjectId* anon : {&s.anon1, &s.anon2}) {
            auto* d = new ZkDbDictionary;
            EXPECT_EQ(styles->setAt("*A", d, *anon), Zkad::eOk);
            d->close();
        }
        styles->close();
        auto* settings = new ZkTestFiledObject;
        EXPECT_EQ(nod->setAt("Settings", settings, s.settings), Zkad::eOk);
        settings->close();
    }
    {
        ZkDbObjectPointer<ZkDbLayerTable> layers(db.layerTableId(), ZkDb::kForWrite);
        auto* walls = new ZkDbLayerTableRecord;
        walls->setName("Walls");
        EXPECT_EQ(layers->add(s.walls, walls), Zkad::eOk);
        walls->setIsLocked(true);
        walls->close();
    }
    {
        ZkDbObjectPointer<ZkDbBlockTable> blocks(db.blockTableId(), ZkDb::kForWrite);
        auto* door = new ZkDbBlockTableRecord;
        door->setName("Door");
        EXPECT_EQ(blocks->add(s.door, door), Zkad::eOk);
        door->setPathName("");
        door->close();
    }
    s.doorLeaf = addEntity(s.door, "Walls");
    s.doorFrame = addEntity(s.door, "0");
    s.modelLine = addEntity(db.modelSpaceId(), "Walls");
    {
        // Erasing leaves the frame in the block's list, so Door has one live entity and two when
        // erased ones are counted. The file has to carry the erased one too.
        ZkDbObjectPointer<ZkDbEntity> frame(s.doorFrame, ZkDb::kForWrite);
        EXPECT_EQ(frame->erase(), Zkad::eOk);
    }
    {
        // Opened a second time because ref needs the id of Door, which did not exist when the
        // object was added. The label ends in a two-byte UTF-8 character, so text beyond ASCII
        // goes through the file as well.
        ZkDbObjectPointer<ZkTestFiledObject> settings(s.settings, ZkDb::kForWrite);
        settings->count = 17;
        settings->label = "Kanal \xc3\xa4";
        settings->where = ZkGePoint3d(1.5, -2, 3);
        settings->ref = s.door;
    }
    return s;
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are on their way to the file system before SQLite opens the path; binary
// mode keeps them unchanged.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Gives an empty string when the file cannot be opened, so callers that need content check the
// size or rely on a save that was asserted before.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Compares the whole drawing as text first, then looks up single objects by name, handle and
// owner, so that the lookups are tested on a drawing that came from a file and not just the stored
// values.
TEST_F(DrawingFile, ANewDrawingRoundTripsWithItsDictionariesBlocksAndLayers) {
    ZkDbDatabase db;
    Sample s = buildSample(db);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);

    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
    ASSERT_TRUE(read);
    // Handles differ only in their database: describe prints handles.
    EXPECT_EQ(describeDrawing(*read), describeDrawing(db));
    EXPECT_EQ(read->fileName(), path("a.vdwg"));

    // Names and entries through the runtime's own protocol.
    ZkDbDatabase* r = read.get();
    ZkDbObjectPointer<ZkDbDictionary> nod(r->namedObjectsDictionaryId(), ZkDb::kForRead);
    ASSERT_TRUE(nod);
    ZkDbObjectId stylesId;
    // The key was stored in capitals, so this also shows that the lookup ignores case in a drawing
    // that was read; "DOOR" below does the same for block names.
    ASSERT_EQ(nod->getAt("tevb_duct_styles", stylesId), Zkad::eOk);
    // The id in s belongs to db and would not equal one of the read drawing, so it is rebuilt from
    // the handle, which the file preserves.
    EXPECT_EQ(stylesId, ZkDbObjectId(r, s.styles.handle()));
    ZkDbObjectPointer<ZkDbDictionary> styles(stylesId, ZkDb::kForRead);
    ASSERT_TRUE(styles);
    ASSERT_EQ(styles->numEntries(), 2u);
    EXPECT_EQ(styles->entries()[0].name, "*A1");
    EXPECT_EQ(styles->entries()[1].name, "*A2");
    EXPECT_EQ(styles->ownerId(), nod->objectId());

    ZkDbObjectPointer<ZkDbBlockTable> blocks(r->blockTableId(), ZkDb::kForRead);
    ASSERT_TRUE(blocks);
    // The sample adds only Door; the other two records are those a new database comes with.
    ASSERT_EQ(blocks->recordIds().size(), 3u);
    ZkDbObjectId doorId;
    ASSERT_EQ(blocks->getAt("DOOR", doorId), Zkad::eOk);
    ZkDbObjectPointer<ZkDbBlockTableRecord> door(doorId, ZkDb::kForRead);
    EXPECT_EQ(door->getName(), "Door");
    EXPECT_EQ(door->entityIds().size(), 1u); // the frame is erased
    EXPECT_EQ(door->entityIds(true).size(), 2u);
    // The erased mark has to survive together with the object, so the id still leads to it and
    // reports it as erased.
    EXPECT_TRUE(ZkDbObjectId(r, s.doorFrame.handle()).isErased());
    EXPECT_NE(r->modelSpaceId(), ZkDbObjectId());

    ZkDbObjectPointer<ZkDbLayerTableRecord> walls(ZkDbObjectId(r, s.walls.handle()),
                                                  ZkDb::kForRead);
    ASSERT_TRUE(walls);
    EXPECT_EQ(walls->getName(), "Walls");
    EXPECT_TRUE(walls->isLocked());

    ZkDbObjectPointer<ZkTestFiledObject> settings(ZkDbObjectId(r, s.settings.handle()),
                                                  ZkDb::kForRead);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->label, "Kanal \xc3\xa4");
    // The reference was saved from the other database and must now lead to the Door of this one.
    EXPECT_EQ(settings->ref, doorId);
}

TEST_F(DrawingFile, SavingClearsModifiedMarksAndReadingLeavesNone) {
    ZkDbDatabase db;
    buildSample(db);
    // Makes sure there is a mark to clear; without it the loop after the save could pass on a
    // drawing that was never marked.
    ASSERT_TRUE(db.objectAt(db.namedObjectsDictionaryId().handle())->isModified());
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    EXPECT_EQ(db.fileName(), path("a.vdwg"));
    for (const ZkDbObjectId& id : db.objectIds())
        EXPECT_FALSE(db.objectAt(id.handle())->isModified());

    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
    for (const ZkDbObjectId& id : read->objectIds())
        EXPECT_FALSE(read->objectAt(id.handle())->isModified());
    // New objects continue after the saved handles.
    ZkDbObjectId added = addEntity(read->modelSpaceId(), "0");
    // Nothing was added to db after the save, so its next handle is still the one the file was
    // saved with, and the first object added to the read drawing must take exactly that.
    EXPECT_EQ(added.handle(), db.nextHandle());
}

// An object whose close after a write open adds a dictionary to its drawing while `armed`: read
// from a file then, it adds one to the drawing being read.
class AddsOnClose : public ZkTestFiledSubclass<AddsOnClose> {
public:
    static constexpr const char* kClassName = "ZkTestAddsOnClose";
    // Static because the open creates its own instance of the class, which the test has no pointer
    // to beforehand.
    static bool armed;
    // Does nothing for a close after a read open or for an object outside a database. With the
    // flag off the class behaves as a plain test object, so the drawing can be prepared without
    // extra dictionaries.
    void subClose() override {
        ZkDbDatabase* db = database();
        if (!armed || !db || !isWriteEnabled()) return;
        // Once the database has taken the dictionary it owns it, and the dictionary only needs
        // closing; when the add fails, ownership stays here and it is deleted.
        auto* added = new ZkDbDictionary;
        ZkDbObjectId id;
        if (db->addZkDbObject(id, added) == Zkad::eOk)
            added->close();
        else
            delete added;
    }
};
bool AddsOnClose::armed = false;

// Covers objects that come into being during the open, beyond the rows of the file: they must be
// counted in the drawing and be unmarked like the others.
TEST_F(DrawingFile, ObjectsAReadAddsAreHandedOutUnmodifiedToo) {
    ASSERT_NE(AddsOnClose::registerClass(), nullptr);
    ZkDbDatabase db;
    buildSample(db);
    // The last row: the object it adds takes the next handle, which no row has.
    auto* adds = new AddsOnClose;
    ZkDbObjectId id;
    ASSERT_EQ(db.addZkDbObject(id, adds), Zkad::eOk);
    // The flag is still off, so this close adds nothing and the count taken next is the number of
    // objects that goes into the file.
    ASSERT_EQ(adds->close(), Zkad::eOk);
    const size_t saved = db.numObjects();
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> read;
    // Armed for the open alone. Left on, later closes of such an object could add more
    // dictionaries and upset the count below.
    AddsOnClose::armed = true;
    ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
    AddsOnClose::armed = false;
    // One more than was saved: the single AddsOnClose object was closed once after a write open
    // while the file was read.
    EXPECT_EQ(read->numObjects(), saved + 1);
    for (const ZkDbObjectId& each : read->objectIds())
        EXPECT_FALSE(read->objectAt(each.handle())->isModified()) << each.handle();
    read.reset();
    // Registration outlasts the test's own variables, so it is undone here to keep the class out
    // of the tests that follow.
    AddsOnClose::unregisterClass();
}

TEST_F(DrawingFile, AnObjectOfAClassThatIsNotLoadedIsKeptAsAProxyAndWrittenBack) {
    std::string before;
    uint64_t settingsHandle = 0;
    {
        // The inner scope destroys the database, and with it its instance of the class, before the
        // class is unregistered. What is needed later is kept as a handle and a text.
        ZkDbDatabase db;
        settingsHandle = buildSample(db).settings.handle();
        before = describeDrawing(db);
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    }
    ZkTestFiledObject::unregisterClass();
    {
        // This drawing knows the object only as a proxy. It is gone again before the class
        // returns, so the last open starts from the file written out of the proxy.
        std::unique_ptr<ZkDbDatabase> read;
        ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
        ZkDbObject* obj = read->objectAt(settingsHandle);
        auto* proxy = ZkDbProxyObject::cast(obj);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->originalClassName(), "ZkTestFiledObject");
        EXPECT_FALSE(proxy->originalData().empty());
        // The proxy still sits in its dictionary.
        ZkDbObjectPointer<ZkDbDictionary> nod(read->namedObjectsDictionaryId(), ZkDb::kForRead);
        ZkDbObjectId id;
        EXPECT_EQ(nod->getAt("Settings", id), Zkad::eOk);
        EXPECT_EQ(id.handle(), settingsHandle);
        ASSERT_EQ(zkdbSaveDrawingFile(read.get(), path("b.vdwg")), Zkad::eOk);
    }
    ZkTestFiledObject::registerClass();
    std::unique_ptr<ZkDbDatabase> again;
    ASSERT_EQ(zkdbOpenDrawingFile(path("b.vdwg"), again), Zkad::eOk);
    // Equality with the text taken before the first save shows that the detour through the proxy
    // lost nothing describeDrawing prints, and that the object is of its real class again.
    EXPECT_EQ(describeDrawing(*again), before);
    ZkDbObjectPointer<ZkTestFiledObject> settings(again->getObjectId(settingsHandle),
                                                  ZkDb::kForRead);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->count, 17);
}

TEST_F(DrawingFile, DataOfANewerClassVersionIsKeptAsAProxyAndWrittenBackUnchanged) {
    uint64_t settingsHandle = 0;
    {
        ZkDbDatabase db;
        settingsHandle = buildSample(db).settings.handle();
        ZkTestFiledObject::writeVersion = 46; // as a newer module would write it
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
        // Back to 45 before the open, so the 46 in the file is newer than what the class itself
        // writes. Unlike in the test before, the class is registered here and the version alone
        // leads to the proxy.
        ZkTestFiledObject::writeVersion = 45;
    }
    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
    auto* proxy = ZkDbProxyObject::cast(read->objectAt(settingsHandle));
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->originalClassName(), "ZkTestFiledObject");
    // Reads the kept bytes as the class would: its version is the first 16-bit value, and it must
    // still be 46, not replaced by the version of the loaded class.
    ZkDbDwgFiler f;
    ASSERT_EQ(f.setBytes(proxy->originalData()), Zkad::eOk);
    int16_t version = 0;
    ASSERT_EQ(f.readInt16(&version), Zkad::eOk);
    EXPECT_EQ(version, 46);

    ASSERT_EQ(zkdbSaveDrawingFile(read.get(), path("b.vdwg")), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> again;
    ASSERT_EQ(zkdbOpenDrawingFile(path("b.vdwg"), again), Zkad::eOk);
    auto* proxyAgain = ZkDbProxyObject::cast(again->objectAt(settingsHandle));
    ASSERT_NE(proxyAgain, nullptr);
    // Compared as raw bytes, because the loaded class cannot interpret them and a second save must
    // pass them on as they are.
    EXPECT_EQ(proxyAgain->originalData(), proxy->originalData());
    EXPECT_EQ(describeDrawing(*again), describeDrawing(*read));
}

TEST_F(DrawingFile, FilesThatAreNoDrawingsAreRefusedWithAStatus) {
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 rng(99);
    std::string random(8192, '\0');
    for (char& c : random)
        c = static_cast<char>(rng());
    writeFile(path("zero.vdwg"), "");
    writeFile(path("random.vdwg"), random);
    // Shares its first 15 characters with the start of an SQLite file, but a space follows where
    // SQLite has a zero byte.
    writeFile(path("text.vdwg"), "SQLite format 3 is what this file claims, and nothing more.\n");
    // The explicit length 16 keeps the zero byte after "SQLite format 3", which a plain C string
    // would drop. With 84 random bytes the file is 100 bytes long, the size of an SQLite header,
    // and has nothing after it.
    writeFile(path("header-only.vdwg"),
              std::string("SQLite format 3\0", 16) + random.substr(0, 84));
    runSqlOn(path("foreign.sqlite"), "CREATE TABLE parts (id INTEGER, name TEXT);"
                                     "INSERT INTO parts VALUES (1, 'elbow');");
    // Our application id ('VLMD') but none of our tables.
    runSqlOn(path("ours-but-empty.vdwg"),
             "PRAGMA application_id = " + std::to_string(ZkDbDrawingLayout::kApplicationId) +
                 "; CREATE TABLE unrelated (x);");
    fs::create_directories(path("folder.vdwg"));

    struct Case {
        const char* file;
        Zkad::ErrorStatus expected;
    };
    // The status tells the kinds of failure apart: nothing at the path, a path that cannot be read
    // as a file, content that is not a drawing, and a file that carries the drawing's application
    // id but lacks its tables, which counts as corrupt.
    const Case cases[] = {
        {"missing.vdwg", Zkad::eFileNotFound},
        {"no-such-folder/missing.vdwg", Zkad::eFileNotFound},
        {"zero.vdwg", Zkad::eNotADrawingFile},
        {"random.vdwg", Zkad::eNotADrawingFile},
        {"text.vdwg", Zkad::eNotADrawingFile},
        {"header-only.vdwg", Zkad::eNotADrawingFile},
        {"foreign.sqlite", Zkad::eNotADrawingFile},
        {"ours-but-empty.vdwg", Zkad::eCorruptDrawingFile},
        {"folder.vdwg", Zkad::eFileAccessError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::unique_ptr<ZkDbDatabase> read;
        EXPECT_EQ(zkdbOpenDrawingFile(path(c.file), read), c.expected);
        EXPECT_FALSE(read);
    }
}

TEST_F(DrawingFile, TruncatedFilesAreRefused) {
    ZkDbDatabase db;
    buildSample(db);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    const std::string whole = readFile(path("a.vdwg"));
    // Also guards the cuts below: with a size above 4096, the unsigned subtraction of 4096 cannot
    // wrap around and leaves at least one byte.
    ASSERT_GT(whole.size(), 4096u);
    // The cuts lie around the edges that matter: 99 and 100 bytes are just short of and exactly
    // the SQLite header, 4096 is a common page size, and the last one loses a single byte.
    for (size_t cut : {size_t(1), size_t(50), size_t(99), size_t(100), size_t(512), size_t(4096),
                       whole.size() / 2, whole.size() - 4096, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        writeFile(path("cut.vdwg"), whole.substr(0, cut));
        std::unique_ptr<ZkDbDatabase> read;
        Zkad::ErrorStatus es = zkdbOpenDrawingFile(path("cut.vdwg"), read);
        // How much is left decides whether the file can still be recognised as a drawing, so
        // either refusal is accepted, but not success or another status.
        EXPECT_TRUE(es == Zkad::eNotADrawingFile || es == Zkad::eCorruptDrawingFile)
            << Zkad::errorStatusText(es);
        EXPECT_FALSE(read);
    }
}

namespace {

// The tables of the file at path and their columns, in order, as SQLite reports them; and the
// file's format (0 when the header does not read).
std::map<std::string, std::vector<std::string>> tablesInFile(const std::string& path,
                                                             int64_t& format) {
    std::map<std::string, std::vector<std::string>> tables;
    format = 0;
    sqlite3* file = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(file, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st,
                       nullptr);
    // Indexing the map creates the entry with an empty column list. The columns are filled in a
    // second pass, after this statement is finalized and st can be used again.
    while (sqlite3_step(st) == SQLITE_ROW)
        tables[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))];
    sqlite3_finalize(st);
    for (auto& [name, columns] : tables) {
        sqlite3_prepare_v2(file, ("SELECT name FROM pragma_table_info('" + name + "')").c_str(), -1,
                           &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            columns.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // The range runs from kFormat up to but not including kFormat + 1, so one column is selected.
    // If the table is missing, the prepare leaves st null, the step then returns no row, and
    // format stays 0.
    const std::string header = ZkDbDrawingLayout::selectSql(
        ZkDbDrawingLayout::kHeader, ZkDbDrawingLayout::kFormat, ZkDbDrawingLayout::kFormat + 1);
    sqlite3_prepare_v2(file, header.c_str(), -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) format = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    // SQLite refuses to close a connection that still has open statements, so each one is
    // finalized before this point.
    sqlite3_close(file);
    return tables;
}

// What the layout gives a file of format: each table of that format with its columns of that
// format, in order.
std::map<std::string, std::vector<std::string>> layoutOfFormat(int64_t format) {
    std::map<std::string, std::vector<std::string>> tables;
    for (const ZkDbFileTable* table : ZkDbDrawingLayout::kTables) {
        // For example, in format 1 a table that came with format 2 is left out entirely, while a
        // table of format 1 is listed without the columns that came with format 2.
        if (table->sinceFormat > format) continue;
        std::vector<std::string>& columns = tables[table->name];
        for (int c = 0; c < table->count; ++c)
            if (table->columns[c].sinceFormat <= format) columns.push_back(table->columns[c].name);
    }
    return tables;
}

} // namespace

// The layout the save, the open and the tests share says, column by column, what the stored
// drawings of the first format hold and what a save writes now: the format each table and
// column came in is what the open goes by when it reads an older file.
TEST_F(DrawingFile, TheTablesOfStoredAndSavedDrawingsAreTheLayoutOfTheirFormat) {
    ZkDbDatabase db;
    buildSample(db);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    std::vector<std::string> files = {path("a.vdwg")};
    const fs::path data(VELLUM_TEST_DATA_DIR);
    for (const char* stored : {"tessaly45-populated.vdw", "zelcor45-vars.vdw"})
        files.push_back((data / stored).string());
    // Picks up the stored damaged drawings by extension, so their tables and columns have to match
    // the layout too, whatever is wrong with their content.
    for (const auto& e : fs::directory_iterator(data / "damaged"))
        if (e.path().extension() == ".vdwg") files.push_back(e.path().string());
    std::set<int64_t> formats;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        int64_t format = 0;
        const auto tables = tablesInFile(file, format);
        EXPECT_EQ(tables, layoutOfFormat(format));
        formats.insert(format);
    }
    // Comparing the whole set shows that both the first and the current format were really met,
    // and that no file reported another one, such as the 0 of an unreadable header.
    EXPECT_EQ(formats, (std::set<int64_t>{1, ZkDb::kCurrentDataFormat}));
}

TEST_F(DrawingFile, DamagedContentIsRefusedAsCorruptOrForeign) {
    ZkDbDatabase db;
    Sample s = buildSample(db);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    // The good file is kept in memory and written anew for each case, so every case carries
    // exactly one kind of damage.
    const std::string good = readFile(path("a.vdwg"));
    // Kept as text because it serves twice: to pick the dictionary's row, and as a wrong value for
    // the block table, a handle that exists but belongs to an object of another class.
    const std::string nod = std::to_string(db.namedObjectsDictionaryId().handle());

    using namespace ZkDbDrawingLayout;
    const std::string leafRow = rowOf(s.doorLeaf.handle());
    const std::string nodRow = rowOf(nod);
    struct Case {
        std::string sql;
        Zkad::ErrorStatus expected;
    };
    // The cases go from damaged object rows over header values to missing rows, tables and
    // columns. Copying the header table into itself gives two header rows, which is refused like
    // none at all. The last three change what identifies the file or its format, one above the
    // current, and so give eNotADrawingFile instead of the corrupt status.
    const Case cases[] = {
        {updateSql({{kData, "randomblob(40)"}}, leafRow), Zkad::eCorruptDrawingFile},
        {updateSql({{kData, "x''"}, {kChecksum, "0"}}, nodRow), Zkad::eCorruptDrawingFile},
        {updateSql({{kData, "'text'"}}, leafRow), Zkad::eCorruptDrawingFile},
        {updateSql({{kOwner, "99999"}}, leafRow), Zkad::eCorruptDrawingFile},
        {updateSql({{kErased, "7"}}, leafRow), Zkad::eCorruptDrawingFile},
        {updateSql({{kHandle, "-5"}}, leafRow), Zkad::eCorruptDrawingFile},
        {updateSql({{kClass, "'ZkRxDictionary'"}}, nodRow), Zkad::eCorruptDrawingFile},
        {updateSql({{kClass, "'ZkDbEntity'"}}, nodRow), Zkad::eCorruptDrawingFile},
        {deleteSql(kObjects, leafRow), Zkad::eCorruptDrawingFile},
        {updateSql({{kBlockTable, nod}}), Zkad::eCorruptDrawingFile},
        {updateSql({{kNamedObjects, "123456"}}), Zkad::eCorruptDrawingFile},
        {updateSql({{kNextHandle, "'x'"}}), Zkad::eCorruptDrawingFile},
        {deleteSql(kHeader), Zkad::eCorruptDrawingFile},
        {std::string("INSERT INTO ") + kHeader.name + " SELECT * FROM " + kHeader.name,
         Zkad::eCorruptDrawingFile},
        {dropTableSql(kObjects), Zkad::eCorruptDrawingFile},
        {updateSql({{kAnnotationScale, "-1.0"}}), Zkad::eCorruptDrawingFile},
        {updateSql({{kAnnotationScale, "'big'"}}), Zkad::eCorruptDrawingFile},
        {updateSql({{kProxyGraphics, "2"}}), Zkad::eCorruptDrawingFile},
        {updateSql({{kExtmaxX, "'far'"}}), Zkad::eCorruptDrawingFile},
        {dropColumnSql(kProxyGraphics), Zkad::eCorruptDrawingFile},
        {updateSql({{kMagic, "'SomethingElse'"}}), Zkad::eNotADrawingFile},
        {updateSql({{kFormat, std::to_string(ZkDb::kCurrentDataFormat + 1)}}),
         Zkad::eNotADrawingFile},
        {"PRAGMA application_id = 7", Zkad::eNotADrawingFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        writeFile(path("bad.vdwg"), good);
        runSqlOn(path("bad.vdwg"), c.sql);
        std::unique_ptr<ZkDbDatabase> read;
        EXPECT_EQ(zkdbOpenDrawingFile(path("bad.vdwg"), read), c.expected);
        EXPECT_FALSE(read);
    }
}

TEST_F(DrawingFile, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    ZkDbDatabase db;
    buildSample(db);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    const std::string saved = describeDrawing(db);

    // Makes the drawing differ from the file, so that the old content and a partly written new one
    // could be told apart afterwards.
    addEntity(db.modelSpaceId(), "Walls");
    zkdbFailNextDrawingFileWrite();
    EXPECT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eFileAccessError);
    // The exact listing shows both that the old file is still there and that the failed save left
    // nothing beside it.
    EXPECT_EQ(filesInDir(), (std::vector<std::string>{"a.vdwg"}));
    // The mark must stay until a save succeeds, otherwise the drawing would pass as saved while
    // the file lacks the new entity.
    EXPECT_TRUE(db.objectAt(db.modelSpaceId().handle())->isModified());

    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
    EXPECT_EQ(describeDrawing(*read), saved);

    // The hook fires once: the next save goes through.
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("a.vdwg")), Zkad::eOk);
    ASSERT_EQ(zkdbOpenDrawingFile(path("a.vdwg"), read), Zkad::eOk);
    EXPECT_EQ(describeDrawing(*read), describeDrawing(db));
}

TEST_F(DrawingFile, SavingWhereNoFileCanBeWrittenIsRefused) {
    ZkDbDatabase db;
    // A missing parent folder is not created by the save; the listing at the end would show it.
    EXPECT_EQ(zkdbSaveDrawingFile(&db, path("no-such-folder/a.vdwg")), Zkad::eFileAccessError);
    EXPECT_EQ(zkdbSaveDrawingFile(&db, ""), Zkad::eInvalidInput);
    EXPECT_EQ(zkdbSaveDrawingFile(nullptr, path("a.vdwg")), Zkad::eNullObjectPointer);
    EXPECT_TRUE(filesInDir().empty());
}

// A drawing saved before every drawing held the standard text style (its row gone) opens with
// one, unmodified, which the next save writes; a drawing that has it opens with the one it has,
// and one whose user erased it opens as it was saved, the erased style in it and no other.
TEST_F(DrawingFile, ADrawingSavedWithoutTheStandardTextStyleOpensWithIt) {
    // The last two differ in where the change is made: kErased erases the style in the drawing
    // before the save, so its row remains, while kRowRemoved deletes the row from the file after
    // the save.
    enum class Before { kKept, kRowRemoved, kErased };
    const struct {
        const char* name;
        Before before;
    } cases[] = {{"kept", Before::kKept},
                 {"saved before drawings held it", Before::kRowRemoved},
                 {"erased", Before::kErased}};
    using namespace ZkDbDrawingLayout;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbDatabase db;
        buildSample(db);
        ZkDbObjectId standard;
        ASSERT_EQ(zkdbFindTextStyle(&db, "Standard", standard), Zkad::eOk);
        if (c.before == Before::kErased) {
            ZkDbObjectPointer<ZkDbObject> style(standard, ZkDb::kForWrite);
            ASSERT_EQ(style->erase(), Zkad::eOk);
        }
        const std::string file = path("a.vdwg");
        ASSERT_EQ(zkdbSaveDrawingFile(&db, file), Zkad::eOk);
        size_t rows = db.numObjects();
        if (c.before == Before::kRowRemoved) {
            // The object count in the header goes down with the row. A row removed on its own
            // makes the file corrupt, as the damage test shows, and the open would refuse it
            // before any style could be added.
            runSqlOn(file, deleteSql(kObjects, rowOf(standard.handle())) + "; " +
                               addToObjectCountSql(-1));
            --rows;
        }
        std::unique_ptr<ZkDbDatabase> read;
        ASSERT_EQ(zkdbOpenDrawingFile(file, read), Zkad::eOk);
        ZkDbObjectId found;
        const Zkad::ErrorStatus es = zkdbFindTextStyle(read.get(), "Standard", found);
        switch (c.before) {
        case Before::kKept:
            ASSERT_EQ(es, Zkad::eOk);
            EXPECT_EQ(found.handle(), standard.handle());
            EXPECT_EQ(read->numObjects(), rows);
            break;
        case Before::kRowRemoved:
            // The one it gets takes the next handle.
            ASSERT_EQ(es, Zkad::eOk);
            // The handle of the removed style is not used again: the new one is numbered like any
            // object added after the save.
            EXPECT_EQ(found.handle(), db.nextHandle());
            EXPECT_EQ(read->numObjects(), rows + 1);
            break;
        case Before::kErased: {
            EXPECT_EQ(es, Zkad::eKeyNotFound);
            EXPECT_EQ(read->numObjects(), rows);
            // The last argument lets an erased object be opened, which is needed to look at the
            // mark itself.
            ZkDbObjectPointer<ZkDbObject> erased(read->getObjectId(standard.handle()),
                                                 ZkDb::kForRead, true);
            ASSERT_TRUE(erased);
            EXPECT_TRUE(erased->isErased());
            break;
        }
        }
        for (const ZkDbObjectId& id : read->objectIds())
            EXPECT_FALSE(read->objectAt(id.handle())->isModified()) << id.handle();
        // Saved again, the file holds what the drawing held, and the drawing opens with the same
        // objects.
        ASSERT_EQ(zkdbSaveDrawingFile(read.get(), file), Zkad::eOk);
        EXPECT_TRUE(fileRowsAreWhatTheObjectsFileNow(file, *read));
        std::unique_ptr<ZkDbDatabase> again;
        ASSERT_EQ(zkdbOpenDrawingFile(file, again), Zkad::eOk);
        EXPECT_EQ(again->numObjects(), read->numObjects());
        // Gives the next case an empty place to save to, since all three use the same path.
        fs::remove(file);
    }
}

// The standard text style keeps its name, through its setter and a DXF read alike, so that a
// saved drawing shows that it held one; another style takes any name, and the style a user
// brings back under the name after erasing the first one is the standard one then.
TEST_F(DrawingFile, TheStandardTextStyleKeepsItsName) {
    ZkDbDatabase db;
    ZkDbObjectId standard;
    ASSERT_EQ(zkdbFindTextStyle(&db, "Standard", standard), Zkad::eOk);
    auto* notes = new ZkDbTextStyleTableRecord;
    ASSERT_EQ(notes->setName("Notes"), Zkad::eOk);
    ZkDbObjectId notesId;
    ASSERT_EQ(db.addZkDbObject(notesId, notes), Zkad::eOk);
    notes->close();
    {
        ZkDbObjectPointer<ZkDbTextStyleTableRecord> style(standard, ZkDb::kForWrite);
        ASSERT_TRUE(style);
        // A different name is refused, while setting the name it already has is accepted, so code
        // that writes the name back unchanged keeps working.
        EXPECT_EQ(style->setName("Titles"), Zkad::eInvalidInput);
        EXPECT_EQ(style->setName("Standard"), Zkad::eOk);
        // A DXF copy of the other style read into it.
        ZkDbObjectPointer<ZkDbTextStyleTableRecord> other(notesId, ZkDb::kForRead);
        ZkDbDxfFiler filer(ZkDb::kCopyFiler, &db);
        ASSERT_EQ(other->dxfOutFields(&filer), Zkad::eOk);
        // The filer was just written to and is read from next, so it has to go back to its start
        // first.
        filer.rewind();
        EXPECT_EQ(style->dxfInFields(&filer), Zkad::eInvalidInput);
        // The refusal has to show in the filer as well as in the return value, for callers that
        // check the filer after reading.
        EXPECT_EQ(filer.filerStatus(), Zkad::eInvalidInput);
        EXPECT_EQ(style->getName(), "Standard");
    }
    {
        ZkDbObjectPointer<ZkDbTextStyleTableRecord> other(notesId, ZkDb::kForWrite);
        EXPECT_EQ(other->setName("Titles"), Zkad::eOk);
    }
    {
        // The first style has to be erased and closed before the other may take its name; from
        // then on the rule applies to the style that holds the name, as the refused "Titles" below
        // shows.
        ZkDbObjectPointer<ZkDbObject> style(standard, ZkDb::kForWrite);
        ASSERT_EQ(style->erase(), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<ZkDbTextStyleTableRecord> other(notesId, ZkDb::kForWrite);
        ASSERT_EQ(other->setName("Standard"), Zkad::eOk);
        EXPECT_EQ(other->setName("Titles"), Zkad::eInvalidInput);
    }
    ZkDbObjectId found;
    ASSERT_EQ(zkdbFindTextStyle(&db, "Standard", found), Zkad::eOk);
    EXPECT_EQ(found, notesId);
}

TEST_F(DrawingFile, AnEmptyDatabaseRoundTrips) {
    // With false the database is made without its default objects, so there are no tables and no
    // root dictionary to save.
    ZkDbDatabase db(false);
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path("empty.vdwg")), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> read;
    ASSERT_EQ(zkdbOpenDrawingFile(path("empty.vdwg"), read), Zkad::eOk);
    // Zero also means that the open adds no standard text style here, unlike for the drawing whose
    // style row was removed.
    EXPECT_EQ(read->numObjects(), 0u);
    EXPECT_TRUE(read->namedObjectsDictionaryId().isNull());
}

} // namespace drawingfile_drawingfile_test

// The drawing-file open path as vellumhost takes it: the input is written to a temporary file,
// opened through the host with every module loaded (the host's file-opened notices and the
// modules' drawing-loaded message included), listed object by object as `vellumhost info`
// lists it, drawn in every view kind (and once with reduced detail), scheduled by every
// registered schedule query, saved, and closed. The oracle: no sanitizer report, no hang (the
// session bounds the time of an input), and what opened must reopen: a save may refuse a
// drawing it cannot store, but a save that answers success must give a file that opens again
// with the same listing. The drawing reopened is saved again, then drawn, scheduled and edited
// as a user would (an entity erased, one moved, one changed through its DXF groups) and saved
// once more: what a class files may change with what its neighbours do, and that file must
// reopen listing the drawing as it was saved. Each input ends with a new drawing made and
// closed, so that what a closed drawing leaves behind shows within the input that left it.
//
// Every row of a drawing file carries a checksum of its data, so a mutated object would only
// ever be refused as damaged: for three inputs in four (chosen by a hash of the input, so that
// an input always takes the same path) the target recomputes the checksums of the rows before
// the open, and the mutated data reaches the objects' readers.

#include "fuzzsupport.h"
#include "samples.h"
#include "vellum_test_paths.h"

#include "host/host.h"
#include "solidkernel/api.h"
#include "tevbase/classification.h"
#include "tevbase/dbobject.h"
#include "tevdisplay/display.h"
#include "tevscheduledata/query.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/drawinglayout.h"
#include "zk/db/entity.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"

#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

bool writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
}

// A row's checksum as the drawing file keeps it: zlib's CRC-32 of the data.
void crcFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* p = static_cast<const Bytef*>(sqlite3_value_blob(argv[0]));
    const int n = sqlite3_value_bytes(argv[0]);
    uLong crc = crc32(0L, Z_NULL, 0);
    if (p && n > 0) crc = crc32(crc, p, static_cast<uInt>(n));
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(crc));
}

// Recomputes the checksum of every row of the file's objects; a file SQLite cannot update is
// left as it is (the open refuses it, as it should).
void recomputeChecksums(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_create_function(db, "fuzz_crc32", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                &crcFunction, nullptr, nullptr);
        using namespace ZkDbDrawingLayout;
        const std::string sql = std::string("PRAGMA journal_mode=OFF; UPDATE ") + kObjects.name +
                                " SET " + nameOf(kChecksum) + " = fuzz_crc32(" + nameOf(kData) +
                                ");";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);
}

uint32_t inputHash(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ data[i]) * 16777619u;
    return h;
}

// Lists every object as `vellumhost info` does: open for read (erased ones too), the class name
// (the original class of a proxy), the listing of the base library's objects and entities.
std::vector<std::string> listDrawing(ZkDbDatabase& db) {
    std::vector<std::string> lines;
    for (const ZkDbObjectId& id : db.objectIds()) {
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, id, ZkDb::kForRead, true) != Zkad::eOk) continue;
        std::string name;
        if (const ZkDbProxyObject* proxy = ZkDbProxyObject::cast(obj))
            name = proxy->originalClassName();
        else if (obj->isA())
            name = obj->isA()->name();
        lines.push_back(std::to_string(id.handle()) + " " + name);
        TevListWriter out;
        if (const TevDbObject* tev = TevDbObject::cast(obj)) tev->list(out);
        if (const TevDbEntity* tev = TevDbEntity::cast(obj)) tev->list(out);
        for (const std::string& line : out.lines())
            lines.push_back("  " + line);
        obj->close();
    }
    return lines;
}

// Output nobody reads.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Draws model space in every view kind: the standard ones, one without a standard name, and a
// reduced-detail plan.
void drawEveryView(ZkDbDatabase* db) {
    NullBuffer buffer;
    std::ostream sink(&buffer);
    for (int kind : {int(kTevViewKindPlan), int(kTevViewKindModel), int(kTevViewKindReflected), 3})
        vhRenderDrawing(db, kind, vhDefaultViewDirection(kind), sink);
    vhRenderDrawing(db, kTevViewKindPlan, vhDefaultViewDirection(kTevViewKindPlan), sink, nullptr,
                    true);
}

// Runs every registered schedule query over the drawing and writes its table as text.
void runEverySchedule(ZkDbDatabase* db) {
    TevClassListRegistry* queries = tevScheduleQueryRegistry();
    if (!queries) return;
    for (ZkRxClass* cls : queries->classes()) {
        std::unique_ptr<ZkRxObject> made(cls->create());
        TevQuery* query = TevQuery::cast(made.get());
        if (!query) continue;
        TevScheduleTable table;
        if (tevEvaluateScheduleQuery(*query, db, table, &tevScheduleClassificationOf) == Zkad::eOk)
            (void)tevScheduleTableText(table);
    }
}

// Edits three entities of model space, picked from choice: erases one, moves another and reads
// a third back from its DXF groups with its layer changed. What an entity refuses stays as it
// is.
void editEntities(ZkDbDatabase* db, uint32_t choice) {
    std::vector<ZkDbObjectId> entities;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        if (!space) return;
        entities = space->entityIds();
    }
    if (entities.empty()) return;
    auto entity = [&](uint32_t k) { return entities[(choice + k) % entities.size()]; };
    {
        ZkDbObjectPointer<ZkDbEntity> erased(entity(0), ZkDb::kForWrite);
        if (erased) erased->erase();
    }
    {
        ZkDbObjectPointer<ZkDbEntity> moved(entity(1), ZkDb::kForWrite);
        if (moved) moved->transformBy(ZkGeMatrix3d::translation(ZkGeVector3d(7.0, -3.0, 1.0)));
    }
    ZkDbObjectPointer<ZkDbEntity> edited(entity(2), ZkDb::kForWrite);
    if (!edited) return;
    ZkDbDxfFiler out(ZkDb::kCopyFiler, db);
    if (edited->dxfOutFields(&out) != Zkad::eOk) return;
    ZkDbDxfFiler in(ZkDb::kCopyFiler, db);
    for (ZkDbDxfItem item : out.items()) {
        if (item.groupCode == 8) item.text = "Edited";
        in.writeItem(item);
    }
    edited->dxfInFields(&in);
}

void removeFiles(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
}

void reportListings(const std::vector<std::string>& saved, const std::vector<std::string>& again) {
    size_t i = 0;
    while (i < saved.size() && i < again.size() && saved[i] == again[i])
        ++i;
    std::fprintf(stderr, "fuzz: %zu lines saved, %zu reopened; first difference at line %zu:\n",
                 saved.size(), again.size(), i);
    std::fprintf(stderr, "  saved:    %s\n  reopened: %s\n",
                 i < saved.size() ? saved[i].c_str() : "(none)",
                 i < again.size() ? again[i].c_str() : "(none)");
}

// Saves db to path; when the save answers success, closes db, opens the file into it again and
// answers true with the reopened drawing's listing. A save that succeeded must give a file that
// opens with as many objects.
bool saveAndReopen(VhHost& host, std::unique_ptr<ZkDbDatabase>& db, const std::string& path,
                   std::vector<std::string>& listing) {
    const size_t objects = db->numObjects();
    if (host.saveDrawing(db.get(), path) != Zkad::eOk) return false;
    host.closeDrawing(db);
    if (host.openDrawing(path, db) != Zkad::eOk) {
        std::fprintf(stderr, "fuzz: reopening the saved drawing: %s\n", host.lastError().c_str());
        fuzzFail("a drawing that opened and saved must reopen");
    }
    if (db->numObjects() != objects) {
        std::fprintf(stderr, "fuzz: %zu objects saved, %zu reopened\n", objects, db->numObjects());
        fuzzFail("the reopened drawing holds the objects that were saved");
    }
    listing = listDrawing(*db);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VhHost& host = fuzzHost();
    const std::string in = fuzzTempPath("fuzz-drawing-in", ".vdw");
    const std::string out = fuzzTempPath("fuzz-drawing-out", ".vdw");
    const std::string again = fuzzTempPath("fuzz-drawing-again", ".vdw");
    for (const std::string& path : {in, out, again})
        removeFiles(path);
    if (!writeFile(in, data, size)) fuzzFail("writing the input to a temporary file");
    if (inputHash(data, size) % 4 != 0) recomputeChecksums(in);

    std::unique_ptr<ZkDbDatabase> db;
    if (host.openDrawing(in, db) == Zkad::eOk) {
        listDrawing(*db);
        drawEveryView(db.get());
        runEverySchedule(db.get());
        // Opening a drawing may mark it (the settings object records that the drawing's
        // connections were processed on open; the draws may make that object), so the listing
        // is held to the file from the first reopen on: saved, drawn, edited and saved again, the
        // drawing reopens listing as it was when saved.
        std::vector<std::string> first, second;
        if (saveAndReopen(host, db, out, first)) {
            if (host.saveDrawing(db.get(), again) != Zkad::eOk)
                fuzzFail("a drawing that reopened saves again");
            drawEveryView(db.get());
            runEverySchedule(db.get());
            editEntities(db.get(), inputHash(data, size));
            const std::vector<std::string> edited = listDrawing(*db);
            if (!saveAndReopen(host, db, again, second))
                fuzzFail("a drawing that reopened, saved, drawn and edited saves again");
            if (second != edited) {
                reportListings(edited, second);
                fuzzFail("the reopened drawing lists as the drawing that was saved");
            }
        }
        host.closeDrawing(db);
    }
    // The host goes on after a drawing closed: a new drawing made and closed must find nothing
    // of the ones before it.
    std::unique_ptr<ZkDbDatabase> fresh = host.newDrawing();
    host.closeDrawing(fresh);
    for (const std::string& path : {in, out, again})
        removeFiles(path);
    // Each input starts as the first of a process would: no boolean or silhouette kept from the
    // inputs before it, so that an input found replays alone as it ran.
    sk_forget_kept();
    return 0;
}

// Seeds: a new drawing as the host makes it, the sample drawings (samples/samples.h, named
// "sample-NAME") and the test data's saved drawings, as files.
int fuzzWriteSeeds(const std::string& dir) {
    VhHost& host = fuzzHost();
    int written = 0;
    const std::string path = fuzzTempPath("fuzz-drawing-seed", ".vdw");
    auto seed = [&](const std::string& name, ZkDbDatabase* db) {
        removeFiles(path);
        const Zkad::ErrorStatus es = host.saveDrawing(db, path);
        if (es != Zkad::eOk) {
            std::fprintf(stderr, "fuzz: saving %s: %s\n", name.c_str(), host.lastError().c_str());
            return;
        }
        if (fuzzWriteSeed(dir, name + ".vdw", readFile(path))) ++written;
    };
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    seed("new-drawing", db.get());
    host.closeDrawing(db);
    sampleForEach(host, [&](const std::string& name, ZkDbDatabase* sample) {
        seed("sample-" + name, sample);
    });
    for (const char* file : {"tessaly45-populated", "zelcor45-vars"}) {
        const std::vector<uint8_t> bytes =
            readFile(std::string(VELLUM_TEST_DATA_DIR) + "/" + file + ".vdw");
        if (!bytes.empty() && fuzzWriteSeed(dir, std::string(file) + ".vdw", bytes)) ++written;
    }
    removeFiles(path);
    return written;
}

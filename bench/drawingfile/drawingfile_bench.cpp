// Saving and opening a drawing file at 1k, 10k and 100k members, side by side with SQLite
// writing the very same rows (every column of the objects table, with the file's own tables as
// zk/db/drawinglayout.h describes them) into a fresh file in one transaction and reading them
// back. The reference writes as the save does: a new
// file beside the target with 16 KiB pages, no rollback journal and no syncs but one of the
// complete file, renamed over the target, the folder synced. Like the save and the open, it
// computes each row's checksum as it writes the row (the drawing file's own CRC-32) and checks
// it as it reads the row back. Open is the file read alone; open plus after-open adds the
// reference index the host builds once a drawing is open.
//
// A save files out every object, and reads back through its class only the rows of objects
// changed since their data was last read back whole (by the open or an earlier save): the
// drawing saved round after round is unchanged, so its rows go unread, as in a save after a few
// edits. "save, all changed" marks every member changed first (untimed), so that every row is
// read back as in the first save of a drawing made anew. "save, just opened" saves the drawing
// the open read, before anything else touches it, as the first save after an open does.
//
// The members are host objects of a benchmark class that files the item mix of a building
// service member as Tessaly45 writes it (about 140 items, 1.1 kB: short integers, flags, thirty
// short strings, points, vectors, a scale and pointer ids), so the filers do the same work
// per member as for a real one. Real members would add the connectivity graph's rebuild to the
// open, which has its own benchmark.
//
// Each figure is printed twice: in wall time, and in the CPU time of the process ("(CPU)"), the
// steadier of the two on a machine shared with other work.
//
// Run by hand from a Release build: build-rel/bench/drawingfile_bench [folder [members ...]]
// (the files go to /tmp by default; the sizes are 1000, 10000 and 100000 by default).

#include "benchutil.h"

#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/drawinglayout.h"
#include "zk/db/referrers.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/rx/dictionary.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A member-sized entity. Its fields are built from its number so that no two are alike.
class BenchMember : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(BenchMember);

public:
    int32_t seed = 0;
    ZkDbObjectId neighbour;
    // A member holds its names and descriptions as strings; they are filed as they stand.
    std::string texts[29];

    void fill(int32_t number, const ZkDbObjectId& next) {
        seed = number;
        neighbour = next;
        for (int i = 0; i < 29; ++i)
            texts[i] = "Supply air " + std::to_string(i);
    }

    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
        if (es != Zkad::eOk) return es;
        filer->writeInt16(45);
        filer->writeInt32(seed);
        for (int i = 0; i < 33; ++i)
            filer->writeInt16(static_cast<int16_t>(seed + i));
        for (int i = 0; i < 39; ++i)
            filer->writeInt32(seed * 7 + i);
        filer->writeUInt16(2);
        filer->writeUInt16(3);
        for (int i = 0; i < 3; ++i)
            filer->writeUInt32(static_cast<uint32_t>(seed + i));
        for (int i = 0; i < 19; ++i)
            filer->writeBool(((seed + i) & 1) != 0);
        for (int i = 0; i < 4; ++i)
            filer->writeDouble(seed * 0.5 + i);
        for (const std::string& text : texts)
            filer->writeString(text);
        for (int i = 0; i < 4; ++i) {
            filer->writePoint3d(ZkGePoint3d(seed, i, 2.5));
            filer->writeVector3d(ZkGeVector3d(0, 0, 1));
        }
        filer->writeScale3d(ZkGeScale3d(1, 1, 1));
        for (int i = 0; i < 8; ++i)
            filer->writeHardPointerId(neighbour);
        return filer->filerStatus();
    }

    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        Zkad::ErrorStatus es = ZkDbEntity::dwgInFields(filer);
        if (es != Zkad::eOk) return es;
        int16_t version = 0, s16 = 0;
        int32_t s32 = 0;
        uint16_t u16 = 0;
        uint32_t u32 = 0;
        bool flag = false;
        double d = 0;
        ZkGePoint3d pt;
        ZkGeVector3d vec;
        ZkGeScale3d scale;
        filer->readInt16(&version);
        filer->readInt32(&seed);
        for (int i = 0; i < 33; ++i)
            filer->readInt16(&s16);
        for (int i = 0; i < 39; ++i)
            filer->readInt32(&s32);
        filer->readUInt16(&u16);
        filer->readUInt16(&u16);
        for (int i = 0; i < 3; ++i)
            filer->readUInt32(&u32);
        for (int i = 0; i < 19; ++i)
            filer->readBool(&flag);
        for (int i = 0; i < 4; ++i)
            filer->readDouble(&d);
        for (std::string& text : texts)
            filer->readString(&text);
        for (int i = 0; i < 4; ++i) {
            filer->readPoint3d(&pt);
            filer->readVector3d(&vec);
        }
        filer->readScale3d(&scale);
        for (int i = 0; i < 8; ++i)
            filer->readHardPointerId(&neighbour);
        return filer->filerStatus();
    }
};

ZkRxObject* createBenchMember() {
    return new BenchMember;
}

// A module's class keeps its descriptor once found, as the modules' own classes do.
ZkRxClass* BenchMember::desc() {
    static ZkRxClass* cls = zkrxPlatformClass("BenchMember", ZkDbEntity::desc(), createBenchMember);
    return cls;
}
ZkRxClass* BenchMember::isA() const {
    return desc();
}

std::unique_ptr<ZkDbDatabase> buildDrawing(int members) {
    auto db = std::make_unique<ZkDbDatabase>();
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId previous;
    for (int i = 0; i < members; ++i) {
        auto* m = new BenchMember;
        m->fill(i, previous);
        ZkDbObjectId id;
        space->appendZkDbEntity(id, m);
        m->close();
        previous = id;
    }
    return db;
}

using namespace ZkDbDrawingLayout;

struct Row {
    int64_t handle, owner, erased, format;
    std::string className;
    std::vector<uint8_t> data;
};

// The rows of a saved drawing, as the reference writes them (its checksum computed anew).
std::vector<Row> rowsOf(const std::string& path) {
    std::vector<Row> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, selectSql(kObjects, kHandle, kObjects.count).c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row r;
        r.handle = sqlite3_column_int64(st, kHandle);
        r.className = reinterpret_cast<const char*>(sqlite3_column_text(st, kClass));
        r.owner = sqlite3_column_int64(st, kOwner);
        r.erased = sqlite3_column_int64(st, kErased);
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, kData));
        r.data.assign(p, p + sqlite3_column_bytes(st, kData));
        r.format = sqlite3_column_int64(st, kDataFormat);
        rows.push_back(std::move(r));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// SQLite writing the rows into a fresh file in one transaction with the save's settings: a new
// file beside the target, 16 KiB pages, no journal, no syncs but one of the complete file, then
// renamed over the target and the folder synced. Each row's checksum is computed as it is
// written, as the save computes it.
void referenceWrite(const std::string& path, const std::vector<Row>& rows) {
    const std::string temp = path + ".saving";
    std::remove(temp.c_str());
    sqlite3* db = nullptr;
    sqlite3_open_v2(temp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::string schema = "PRAGMA page_size = 16384;"
                         "PRAGMA journal_mode = OFF;"
                         "PRAGMA synchronous = OFF;"
                         "BEGIN;";
    for (const ZkDbFileTable* table : kTables)
        schema += createTableSql(*table) + ";";
    sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr);
    // A header row of the magic, the format and zeros; no settings.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, insertRowSql(kHeader).c_str(), -1, &st, nullptr);
    for (int c = 0; c < kHeader.count; ++c)
        sqlite3_bind_int(st, 1 + c, 0);
    sqlite3_bind_text(st, 1 + kMagic, kDrawingMagic, -1, SQLITE_STATIC);
    sqlite3_bind_int(st, 1 + kFormat, ZkDb::kCurrentDataFormat);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db, insertRowSql(kObjects).c_str(), -1, &st, nullptr);
    for (const Row& r : rows) {
        sqlite3_bind_int64(st, 1 + kHandle, r.handle);
        sqlite3_bind_text(st, 1 + kClass, r.className.data(), static_cast<int>(r.className.size()),
                          SQLITE_STATIC);
        sqlite3_bind_int64(st, 1 + kOwner, r.owner);
        sqlite3_bind_int64(st, 1 + kErased, r.erased);
        sqlite3_bind_blob64(st, 1 + kData, r.data.data(), r.data.size(), SQLITE_STATIC);
        sqlite3_bind_int64(st, 1 + kChecksum,
                           zkdbDrawingDataChecksum(r.data.data(), r.data.size()));
        sqlite3_bind_int64(st, 1 + kDataFormat, r.format);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const int fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::close(fd);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) std::abort();
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

// SQLite reading every row back in handle order in one transaction; each row's checksum is
// checked against its data, as the open checks it.
size_t referenceRead(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, selectObjectRowsSql().c_str(), -1, &st, nullptr);
    size_t total = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        total += static_cast<size_t>(sqlite3_column_int64(st, kHandle));
        total += static_cast<size_t>(sqlite3_column_bytes(st, kClass));
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, kData));
        const int n = sqlite3_column_bytes(st, kData);
        if (sqlite3_column_int64(st, kChecksum) !=
            zkdbDrawingDataChecksum(p, static_cast<size_t>(n)))
            std::abort();
        total += static_cast<size_t>(sqlite3_column_int64(st, kDataFormat));
        total += n > 0 ? p[n - 1] : 0;
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return total;
}

// A save or open of the benchmark's own files that fails ends the run with what failed and
// why (a folder that does not exist or cannot be written, a full disc), not a bare abort.
void mustSucceed(Zkad::ErrorStatus es, const char* what, const std::string& path) {
    if (es == Zkad::eOk) return;
    const std::string& why = zkdbDrawingFileFailure();
    std::fprintf(stderr, "drawingfile_bench: %s %s failed (status %d%s%s)\n", what, path.c_str(),
                 static_cast<int>(es), why.empty() ? "" : ": ", why.c_str());
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const std::string tag = std::to_string(::getpid());
    const std::string ours = folder + "/bench_drawing_" + tag + ".vdwg";
    const std::string reference = folder + "/bench_reference_" + tag + ".sqlite";
    const std::string opened = folder + "/bench_opened_" + tag + ".vdwg";
    ZkDbEntity::desc();
    BenchMember::desc();

    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};

    std::printf("%-40s %14s | %14s | %7s\n", "members", "drawing file", "SQLite", "ratio");
    for (int members : sizes) {
        std::unique_ptr<ZkDbDatabase> db = buildDrawing(members);
        mustSucceed(zkdbSaveDrawingFile(db.get(), ours), "saving", ours);
        const std::vector<Row> rows = rowsOf(ours);
        size_t bytes = 0;
        for (const Row& r : rows)
            bytes += r.data.size();

        // The four are timed in turn, round after round, so that a machine whose load drifts
        // weighs on both sides alike; each figure is the median of its rounds. Each is taken
        // twice: wall time, and the CPU time of the process (which leaves out the waits for a
        // free core on a loaded machine, and the waits for the disk on both sides).
        std::vector<bench::Times> saves, fullSaves, openedSaves, opens, afterOpens, writes, reads;
        const std::vector<ZkDbObject*> objects = db->objectsInHandleOrder();
        size_t sink = 0;
        const double budget = members >= 100000 ? 20.0 : 4.0;
        double spent = 0;
        while (saves.size() < 5 || spent < budget) {
            saves.push_back(bench::onceTimes(
                [&] { mustSucceed(zkdbSaveDrawingFile(db.get(), ours), "saving", ours); }));
            writes.push_back(bench::onceTimes([&] { referenceWrite(reference, rows); }));
            for (ZkDbObject* obj : objects)
                obj->recordModified();
            fullSaves.push_back(bench::onceTimes(
                [&] { mustSucceed(zkdbSaveDrawingFile(db.get(), ours), "saving", ours); }));
            // Closing the drawing is not part of the open: the drawing read is closed untimed.
            std::unique_ptr<ZkDbDatabase> read;
            opens.push_back(bench::onceTimes(
                [&] { mustSucceed(zkdbOpenDrawingFile(ours, read), "opening", ours); }));
            const bench::Times index =
                bench::onceTimes([&] { zkdbBuildReferenceIndex(read.get()); });
            afterOpens.push_back({opens.back().wall + index.wall, opens.back().cpu + index.cpu});
            openedSaves.push_back(bench::onceTimes(
                [&] { mustSucceed(zkdbSaveDrawingFile(read.get(), opened), "saving", opened); }));
            read.reset();
            reads.push_back(bench::onceTimes([&] { sink += referenceRead(reference); }));
            spent += saves.back().wall + writes.back().wall + opens.back().wall + reads.back().wall;
            if (saves.size() >= 200) break;
        }
        auto median = [](const std::vector<bench::Times>& v, bool cpu) {
            std::vector<double> x;
            for (const bench::Times& t : v)
                x.push_back(cpu ? t.cpu : t.wall);
            std::sort(x.begin(), x.end());
            return x[x.size() / 2];
        };
        const std::string n = std::to_string(members / 1000) + "k";
        std::printf("-- %s members, %zu rows, %.1f MB of object data, %zu rounds%s\n", n.c_str(),
                    rows.size(), bytes / 1e6, saves.size(), sink == 42 ? " " : "");
        for (bool cpu : {false, true}) {
            const std::string clock = cpu ? " (CPU)" : "";
            const double save = median(saves, cpu), open = median(opens, cpu);
            const double fullSave = median(fullSaves, cpu);
            const double openedSave = median(openedSaves, cpu);
            const double afterOpen = median(afterOpens, cpu);
            const double write = median(writes, cpu), read = median(reads, cpu);
            std::vector<double> ratios;
            for (size_t i = 0; i < saves.size(); ++i)
                ratios.push_back(
                    cpu ? (saves[i].cpu + opens[i].cpu) / (writes[i].cpu + reads[i].cpu)
                        : (saves[i].wall + opens[i].wall) / (writes[i].wall + reads[i].wall));
            std::sort(ratios.begin(), ratios.end());
            bench::printRatio("save " + n + clock, save, write);
            bench::printRatio("save, all changed " + n + clock, fullSave, write);
            bench::printRatio("save, just opened " + n + clock, openedSave, write);
            bench::printRatio("open " + n + clock, open, read);
            bench::printRatio("open + after-open " + n + clock, afterOpen, read);
            bench::printRatio("save + open " + n + clock, save + open, write + read);
            bench::printRatio("save, all changed + open " + n + clock, fullSave + open,
                              write + read);
            std::printf("%-40s %40.2fx\n", ("median of the rounds' ratios " + n + clock).c_str(),
                        ratios[ratios.size() / 2]);
        }
    }
    std::remove(ours.c_str());
    std::remove(opened.c_str());
    std::remove(reference.c_str());
    return 0;
}

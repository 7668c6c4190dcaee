// The schedule command's work on drawings of 1,000, 10,000 and 100,000 members (three ducts for
// every two duct fittings), side by side with SQLite doing the same reading and writing.
//
// Ours: the drawing file opened through the host with the modules loaded as `vellumhost` loads
// them, opened to be read as `vellumhost schedule` opens it (the modules put off what only an
// edit needs), the text of every registered query from one walk (vhWriteSchedule, as
// `vellumhost schedule` calls it) written to a file. The drawing is closed untimed. The figures are
// split into the open (the drawing file and the modules' work after it) and the schedule itself.
// Beside the open to be read, the same drawing opened for editing (as `vellumhost info` opens it:
// the members placed in the member indexes and the connectivity graph with the open), with the
// open to be read as its reference.
//
// Reference: SQLite opening the same file as the open does (read-only, without mutexes) with the
// drawing file's own settings (its 16 KiB pages, no journal, no syncs), reading every object row
// in handle order in one read transaction as the open does (handle, class, owner, erased mark,
// data, checksum, data format; the CRC-32 of the data checked), and writing the same text to a
// file: per table its heading and, for each
// row read whose object the table lists, the handle formatted from the row and the object's
// property lines. The property lines are taken from our own output beforehand (SQLite cannot
// compute them), and the reference's text is checked to be the same bytes as ours.
//
// Run by hand from a Release build: build-rel/bench/schedule_bench [members ...]
// (the sizes are 1000, 10000 and 100000 by default; the files go to the temporary folder).
// With SCHEDULE_BENCH_KEEP set to a folder, each drawing is left there as drawing-N.vdwg (N the
// members), to be scheduled or profiled by `vellumhost schedule` itself; a drawing already there
// is taken as it is instead of being built again. SCHEDULE_BENCH_MODULES names another folder to
// load the modules from.

#include "benchutil.h"

#include "host/host.h"
#include "host/schedule.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/run/runs.h"
#include "zk/db/database.h"
#include "zk/db/drawinglayout.h"
#include "zk/db/symboltable.h"

#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

ZkDbObjectId append(ZkDbDatabase* db, ZkDbEntity* entity) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId id;
    if (!space || space->appendZkDbEntity(id, entity) != Zkad::eOk) std::abort();
    entity->close();
    return id;
}

// A drawing of members along x: of every five, three ducts of lengths 8 to 14 and two duct
// fittings of the drawing's standard definition.
void buildDrawing(VhHost& host, int members, const std::string& path) {
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    const ZkDbObjectId definition = TevbDictFittingDef(db.get()).getDefaultId();
    for (int i = 0; i < members; ++i) {
        const ZkGePoint3d at(16.0 * i, 0, 0);
        if (i % 5 < 3) {
            auto* duct = new TevbDbDuct;
            TevbImpSegment* imp = duct->getImpForWrite();
            imp->setLocation(at);
            imp->setPathDirection(ZkGeVector3d::kXAxis);
            imp->setLineLength(8.0 + i % 7);
            append(db.get(), duct);
        } else {
            auto* fitting = new TevbDbDuctFitting;
            fitting->setDatabaseDefaults(db.get());
            fitting->setFittingDefId(definition);
            fitting->getImpForWrite()->setLocation(at);
            append(db.get(), fitting);
        }
    }
    if (host.saveDrawing(db.get(), path) != Zkad::eOk) {
        std::fprintf(stderr, "%s\n", host.lastError().c_str());
        std::abort();
    }
    host.closeDrawing(db);
}

// Ours: open, schedule, write. open gets the times of the open alone.
bench::Times schedule(VhHost& host, const std::string& path, const std::string& out,
                      bench::Times& open) {
    std::unique_ptr<ZkDbDatabase> db;
    std::ostringstream errors;
    const bench::Times total = bench::onceTimes([&] {
        open = bench::onceTimes([&] {
            if (host.openDrawing(path, db, true) != Zkad::eOk) std::abort();
        });
        std::ofstream file(out, std::ios::binary);
        if (vhWriteSchedule(db.get(), "", TevScheduleFormat::kText, file, errors) != 0)
            std::abort();
    });
    host.closeDrawing(db);
    return total;
}

// The drawing opened for editing, closed untimed.
bench::Times openForEditing(VhHost& host, const std::string& path) {
    std::unique_ptr<ZkDbDatabase> db;
    const bench::Times open = bench::onceTimes([&] {
        if (host.openDrawing(path, db) != Zkad::eOk) std::abort();
    });
    host.closeDrawing(db);
    return open;
}

// The text of a schedule, cut into what the reference formats itself (headings, handles) and
// what it is handed (each object's property lines).
struct ScheduleText {
    struct Table {
        std::string heading;
    };
    std::vector<Table> tables;
    // Per handle: the tables that list it, with its property lines there.
    std::unordered_map<uint64_t, std::vector<std::pair<size_t, std::string>>> lines;
};

ScheduleText cut(const std::string& text) {
    ScheduleText cutText;
    std::istringstream in(text);
    std::string line;
    std::string* current = nullptr;
    while (std::getline(in, line)) {
        if (line.compare(0, 4, "    ") == 0) {
            if (current) *current += line + "\n";
        } else if (line.compare(0, 2, "  ") == 0) {
            auto& entry = cutText.lines[std::strtoull(line.c_str() + 2, nullptr, 16)];
            entry.emplace_back(cutText.tables.size() - 1, std::string());
            current = &entry.back().second;
        } else {
            cutText.tables.push_back({line + "\n"});
            current = nullptr;
        }
    }
    return cutText;
}

struct StatementFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};

// The reference: SQLite reads every row and the same text is written. Answers the rows whose
// checksum did not match (none).
size_t reference(const std::string& path, const ScheduleText& text, const std::string& out) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK)
        std::abort();
    sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr,
                 nullptr);
    std::unique_ptr<sqlite3_stmt, StatementFinalizer> st;
    {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db, ZkDbDrawingLayout::selectObjectRowsSql().c_str(), -1, &raw, nullptr);
        st.reset(raw);
    }
    std::vector<std::string> bodies(text.tables.size());
    std::vector<size_t> counts(text.tables.size());
    size_t bad = 0;
    char handle[32];
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        using namespace ZkDbDrawingLayout;
        const auto id = static_cast<uint64_t>(sqlite3_column_int64(st.get(), kHandle));
        const unsigned char* className = sqlite3_column_text(st.get(), kClass);
        const int64_t owner = sqlite3_column_int64(st.get(), kOwner);
        const int64_t erased = sqlite3_column_int64(st.get(), kErased);
        const auto* data = static_cast<const Bytef*>(sqlite3_column_blob(st.get(), kData));
        const int size = sqlite3_column_bytes(st.get(), kData);
        const auto checksum = static_cast<uLong>(sqlite3_column_int64(st.get(), kChecksum));
        const int64_t format = sqlite3_column_int64(st.get(), kDataFormat);
        if (!className || owner < 0 || erased < 0 || format < 0 ||
            crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)) != checksum)
            ++bad;
        auto found = text.lines.find(id);
        if (found == text.lines.end()) continue;
        std::snprintf(handle, sizeof handle, "  %llX\n", static_cast<unsigned long long>(id));
        for (const auto& [table, lines] : found->second) {
            bodies[table] += handle;
            bodies[table] += lines;
            ++counts[table];
        }
    }
    st.reset();
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    std::ofstream file(out, std::ios::binary);
    for (size_t t = 0; t < text.tables.size(); ++t) {
        file << text.tables[t].heading;
        file.write(bodies[t].data(), static_cast<std::streamsize>(bodies[t].size()));
    }
    return bad;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};

    VhHost host;
    // The modules of this build, or of the folder SCHEDULE_BENCH_MODULES names (a copy of another
    // build's programs, compared with this one).
    const char* modules = std::getenv("SCHEDULE_BENCH_MODULES");
    for (const std::string& module :
         vhFindModules(modules && *modules ? modules : SCHEDULE_BENCH_MODULES)) {
        if (host.loadModule(module) != Zkad::eOk) {
            std::fprintf(stderr, "%s\n", host.lastError().c_str());
            return 1;
        }
    }
    const char* keep = std::getenv("SCHEDULE_BENCH_KEEP");
    const std::string dir = keep && *keep ? std::string(keep)
                                          : (std::filesystem::temp_directory_path() /
                                             ("schedule_bench_" + std::to_string(::getpid())))
                                                .string();
    std::filesystem::create_directories(dir);
    const std::string oursOut = dir + "/ours.txt", referenceOut = dir + "/reference.txt";

    std::printf("%-40s %14s | %14s | %7s\n", "members", "schedule", "SQLite", "ratio");
    for (int members : sizes) {
        const std::string drawing =
            dir + (keep && *keep ? "/drawing-" + std::to_string(members) : "/drawing") + ".vdwg";
        if (!(keep && *keep && std::filesystem::exists(drawing)))
            buildDrawing(host, members, drawing);
        bench::Times open;
        schedule(host, drawing, oursOut, open);
        const std::string ours = readFile(oursOut);
        const ScheduleText text = cut(ours);
        if (reference(drawing, text, referenceOut) != 0 || readFile(referenceOut) != ours) {
            std::fprintf(stderr, "the reference did not read or write the same\n");
            return 1;
        }

        // Timed in turn, round after round, so that a drifting load weighs on both alike. Wall
        // time counts the waits for a free core on a loaded machine; CPU time (the process's,
        // the kernel's reading and writing for it included) does not, and is the steadier.
        struct Series {
            std::vector<double> schedules, opens, walks, references, ratios, walkRatios;
            std::vector<double> editOpens, editRatios;
            void add(const bench::Times& total, const bench::Times& open,
                     const bench::Times& reference, const bench::Times& editOpen,
                     double bench::Times::*part) {
                schedules.push_back(total.*part);
                opens.push_back(open.*part);
                walks.push_back(total.*part - open.*part);
                references.push_back(reference.*part);
                ratios.push_back(schedules.back() / references.back());
                walkRatios.push_back(walks.back() / references.back());
                editOpens.push_back(editOpen.*part);
                editRatios.push_back(editOpens.back() / opens.back());
            }
        } wall, cpu;
        const double budget = members >= 100000 ? 30.0 : 5.0;
        double spent = 0;
        while (wall.schedules.size() < 3 || spent < budget) {
            bench::Times open;
            const bench::Times total = schedule(host, drawing, oursOut, open);
            const bench::Times ref =
                bench::onceTimes([&] { reference(drawing, text, referenceOut); });
            const bench::Times editOpen = openForEditing(host, drawing);
            wall.add(total, open, ref, editOpen, &bench::Times::wall);
            cpu.add(total, open, ref, editOpen, &bench::Times::cpu);
            spent += total.wall + ref.wall + editOpen.wall;
            if (wall.schedules.size() >= 100) break;
        }
        const std::string n = std::to_string(members / 1000) + "k";
        std::printf("-- %s members, %zu tables, %.1f MB of text, %zu rounds\n", n.c_str(),
                    text.tables.size(), ours.size() / 1e6, wall.schedules.size());
        for (const auto& [series, kind] :
             {std::make_pair(&cpu, "CPU"), std::make_pair(&wall, "wall")}) {
            const Series& t = *series;
            const std::string k = std::string(kind) + " ";
            bench::printRatio(k + "schedule " + n, median(t.schedules), median(t.references));
            bench::printRatio(k + "  of which the open " + n, median(t.opens),
                              median(t.references));
            bench::printRatio(k + "  of which the schedule (walk, text) " + n, median(t.walks),
                              median(t.references));
            bench::printFigure(k + "  per member " + n, median(t.schedules) / members);
            bench::printFigure(k + "  per member, the schedule alone " + n,
                               median(t.walks) / members);
            std::printf("%-40s %40.2fx\n", (k + "median of the rounds' ratios " + n).c_str(),
                        median(t.ratios));
            std::printf("%-40s %40.2fx\n", (k + "  the same, the schedule alone " + n).c_str(),
                        median(t.walkRatios));
            // The reference of these rows is the open to be read (of the schedule above).
            bench::printRatio(k + "open for editing / to read " + n, median(t.editOpens),
                              median(t.opens));
            bench::printFigure(k + "  per member, for editing " + n, median(t.editOpens) / members);
            std::printf("%-40s %40.2fx\n", (k + "  median of the rounds' ratios " + n).c_str(),
                        median(t.editRatios));
        }
        std::fflush(stdout);
    }
    if (keep && *keep) {
        std::filesystem::remove(oursOut);
        std::filesystem::remove(referenceOut);
    } else {
        std::filesystem::remove_all(dir);
    }
    host.unloadAll();
    return 0;
}

// The haloed view after an edit: a field of crossing ducts (each duct along x crossed above its
// middle by one along y) of 2,000 and 10,000 members, built through the module's API in a drawing
// set up as the host sets one up (the building sample's display configuration, which shows
// ducts by their haloed lines in view kind 13), drawn once so that every member keeps its haloed
// lines. Then, by turns, the haloed redraw after an edit (one duct at the field's corner moved by
// one unit and back, the pending member updates carried out as a command's end does) beside the
// redraw with no edit, the reference; the edit with its updates alone (within the first figure);
// and the resident memory per member once the haloed view is drawn, beside it before the first
// draw. Each size runs in its own process, so that its memory is its own.
//
//   build-rel/bench/halo_bench              2,000 and 10,000 members
//   build-rel/bench/halo_bench 500 4000     chosen sizes
//   build-rel/bench/halo_bench --here 2000  one size in this process, for a heap profiler
//                                           (which follows no child process)
#include "benchutil.h"
#include "host/host.h"
#include "samples.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/profile.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kHaloedView = 13;

ZkDbObjectId addDuct(ZkDbDatabase* db, const ZkGePoint3d& at, const ZkGeVector3d& along) {
    auto* run = new TevbDbDuct;
    TevbImpSegment* imp = run->getImpForWrite();
    auto profile = std::make_unique<TevProfile>();
    profile->makeRectangle(8.0, 4.0);
    imp->setStartProfile(std::move(profile));
    imp->setLocation(at);
    imp->setPathDirection(along);
    imp->setLineLength(40.0);
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId id;
    space->appendZkDbEntity(id, run);
    run->close();
    return id;
}

struct Figures {
    int64_t size = 0;
    double edited = 0.0, plain = 0.0; // CPU seconds of one haloed redraw, with and without an edit
    double edit = 0.0;                // CPU seconds of the edit and its member updates alone
    long builtKb = 0, drawnKb = 0;    // resident before the first draw, and after it
    bool ok = false;
};

// Every member of the drawing placed in the member indexes and the graph, as an open registers
// them.
void registerMembers(ZkDbDatabase* db) {
    TessalyServices::instance()->processMemberUpdates(db, 0);
}

// What a command's end carries out: the pending member updates (the queued block-reference
// events, the pending objects and paths). A member's own change has reached the indexes through
// its notice when it closed; registering every member again, as an open does, is no part of an
// edit.
void endCommand() {
    TessalyServices::instance()->setDeferredUpdates(false, true);
}

bool haloedRedraw(ZkDbDatabase* db) {
    std::ostringstream svg;
    return vhRenderDrawing(db, kHaloedView, ZkGeVector3d(0, 0, 1), svg) == Zkad::eOk;
}

// In a child process: builds the field and measures.
Figures measure(VhHost& host, int64_t n) {
    Figures f;
    f.size = n;
    std::unique_ptr<ZkDbDatabase> owned = host.newDrawing();
    ZkDbDatabase* db = owned.get();
    sampleBuildBuilding(db);
    // Crossing pairs on a square grid, apart from the building's members.
    const int64_t pairs = n / 2;
    const int64_t side = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(pairs))));
    ZkDbObjectId corner;
    for (int64_t i = 0; i < pairs; ++i) {
        const double x = 1000.0 + 60.0 * static_cast<double>(i % side);
        const double y = 1000.0 + 60.0 * static_cast<double>(i / side);
        const ZkDbObjectId lower = addDuct(db, {x, y, 0}, ZkGeVector3d::kXAxis);
        addDuct(db, {x + 20.0, y - 20.0, 20.0}, ZkGeVector3d::kYAxis);
        if (i == 0) corner = lower;
    }
    registerMembers(db);
    f.builtKb = bench::processStatusKb("VmRSS:");
    if (!haloedRedraw(db)) return f;
    f.drawnKb = bench::processStatusKb("VmRSS:");

    double dy = 1.0;
    auto edit = [&] {
        ZkDbObjectPointer<ZkDbEntity> duct(corner, ZkDb::kForWrite);
        if (duct) duct->transformBy(ZkGeMatrix3d::translation({0, dy, 0}));
        duct.close();
        dy = -dy;
        endCommand();
    };
    // By turns, in the process's CPU time (the steadier on a loaded machine): an edit and its
    // redraw, then a redraw with no edit; the median of each.
    bool ok = true;
    std::vector<double> edited, plain, edits;
    for (int round = 0; round < 9; ++round) {
        double t0 = bench::processCpuSeconds();
        edit();
        edits.push_back(bench::processCpuSeconds() - t0);
        ok = haloedRedraw(db) && ok;
        edited.push_back(bench::processCpuSeconds() - t0);
        t0 = bench::processCpuSeconds();
        ok = haloedRedraw(db) && ok;
        plain.push_back(bench::processCpuSeconds() - t0);
    }
    std::sort(edited.begin(), edited.end());
    std::sort(plain.begin(), plain.end());
    std::sort(edits.begin(), edits.end());
    f.edit = edits[edits.size() / 2];
    f.edited = edited[edited.size() / 2];
    f.plain = plain[plain.size() / 2];
    f.ok = ok;
    (void)owned.release(); // the process ends here; the close is not what is measured
    return f;
}

// Prints one size's figures; false when the field did not draw.
bool report(const Figures& f) {
    if (!f.ok) {
        std::fprintf(stderr, "the field of %lld did not draw\n", static_cast<long long>(f.size));
        return false;
    }
    const std::string size = " (" + std::to_string(f.size) + ")";
    const double members = static_cast<double>(f.size);
    bench::printRatio("haloed redraw" + size, f.edited, f.plain);
    bench::printFigure("the edit and its updates alone" + size, f.edit);
    std::printf("%-44s %11.1f KB | %11.1f KB | %6.2fx\n",
                ("memory per member: drawn, built" + size).c_str(), f.drawnKb / members,
                f.builtKb / members, f.builtKb > 0 ? double(f.drawnKb) / f.builtKb : 0.0);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int64_t> sizes;
    bool here = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--here") == 0) {
            here = true;
            continue;
        }
        sizes.push_back(std::atoll(argv[i]));
    }
    if (sizes.empty()) sizes = {2000, 10000};

    VhHost host;
    for (const std::string& path : vhFindModules(vhExecutableFolder() + "/../bin"))
        if (host.loadModule(path) != Zkad::eOk) {
            std::fprintf(stderr, "%s\n", host.lastError().c_str());
            return 1;
        }

    std::printf("%-44s %14s | %14s | %7s\n", "figure (members)", "after an edit", "no edit",
                "ratio");
    for (int64_t n : sizes) {
        if (here) {
            if (!report(measure(host, n))) return 1;
            continue;
        }
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return 1;
        pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            Figures f = measure(host, n);
            ssize_t w = write(pipeFds[1], &f, sizeof f);
            _exit(w == static_cast<ssize_t>(sizeof f) ? 0 : 1);
        }
        close(pipeFds[1]);
        Figures f;
        const bool got = read(pipeFds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        if (!got) {
            f = Figures{};
            f.size = n;
        }
        if (!report(f)) return 1;
    }
    return 0;
}

// The haloed view (view kind 13) seen from a chosen direction, beside the plan's: a field of
// ducts, duct tees and duct elbows built through the module's API in a drawing set up as the host
// sets one up (tests/support/haloedfield.h, shared with the tests of the haloed view: the building
// sample's display configuration, which shows ducts and duct fittings by their haloed lines in
// view kind 13). For each size and direction, in a process of its own:
//   first     the first haloed draw, per member;
//   again     a redraw with nothing changed, over the first draw;
//   move, append, erase, undo
//             the redraw after an edit (a duct at the field's corner moved by one unit; a duct
//             added inside the field; that duct erased; the move undone), each with the pending
//             member updates carried out as a command's end does, over the redraw with nothing
//             changed;
//   memory    the resident size per member once the view is drawn, and what the draws added to
//             it per member (drawn minus built).
// Each figure of a direction is printed beside the plan's of the same size in the same run. CPU
// time of the process; the redraws the median of 15 rounds of the edits (or of --rounds N): at 50
// members a redraw is a few milliseconds, and one round's ratio swings with the machine's load.
//
// The field: cells of four members (a duct along x, a duct crossing above it along y, a tee and
// an elbow after the first duct's end) on a square grid, 100 apart along x and 60 along y. Seen
// along a level direction (+X) a flat field's rows stand each behind each other, every member
// of a row the neighbour of every other, which measures the rows' length and not the view: for
// a level direction each column of cells stands 16 higher than the one before it (a
// staircase), so that a member there has the few neighbours it has along the other views.
//
//   build-rel/bench/halo_bench                          50, 200, 2,000 and 10,000 members;
//                                                       plan, (1,-1,1), (-1,1,1) and +X
//   build-rel/bench/halo_bench 500 4000                 chosen sizes
//   build-rel/bench/halo_bench --view 1,-1,1 [sizes]    one direction (beside plan)
//   build-rel/bench/halo_bench --here 2000              in this process, for a heap profiler
//   build-rel/bench/halo_bench --count 50               each draw's time and the members it
//                                                       made, by class (the figures then
//                                                       include the counting)
//   build-rel/bench/halo_bench --rounds 5 10000         rounds of the edits (15 by default)
#include "benchutil.h"
#include "tests/support/haloedfield.h"
#include "kit.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/member/haloroutines.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kHaloedView = 13;

struct View {
    std::string name;
    ZkGeVector3d direction;
};

struct Figures {
    int64_t size = 0;
    double first = 0.0, again = 0.0;                          // CPU seconds of one haloed draw
    double move = 0.0, append = 0.0, erase = 0.0, undo = 0.0; // of the redraw after each edit
    long builtKb = 0, drawnKb = 0; // resident before the first draw, and after the last
    bool ok = false;
};

// With --count: the members whose haloed lines each draw made against their neighbours (each
// making passes through the halo routines once), printed by class after each draw with the
// draw's time, so that an edit's redraw is seen to remake the members near it and no others.
bool gCount = false;
// The rounds of the edits whose redraws' medians are taken.
int gRounds = 15;

void printMade(const char* what, double seconds) {
    std::map<std::string, int> byClass;
    for (const auto& made : gHaloMade) {
        ZkDbObject* object = nullptr;
        std::string name = "?";
        if (zkdbOpenObject(object, made.first, ZkDb::kForRead) == Zkad::eOk) {
            name = object->isA()->name();
            object->close();
        }
        ++byClass[name];
    }
    static uint64_t runsBefore = 0;
    const uint64_t runs = tevbHaloedLineRunCount();
    std::printf("    %-7s %8.2f ms  %3llu hidden-line runs  %3zu made:", what, 1e3 * seconds,
                static_cast<unsigned long long>(runs - runsBefore), gHaloMade.size());
    runsBefore = runs;
    for (const auto& c : byClass)
        std::printf(" %s %d", c.first.c_str(), c.second);
    std::printf("\n");
    std::fflush(stdout);
    gHaloMade.clear();
}

bool haloedDraw(ZkDbDatabase* db, const ZkGeVector3d& view) {
    std::ostringstream svg;
    return vhRenderDrawing(db, kHaloedView, view, svg) == Zkad::eOk;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// In a child process: builds the field and measures.
Figures measure(VhHost& host, int64_t n, const ZkGeVector3d& view) {
    Figures f;
    f.size = n;
    std::unique_ptr<ZkDbDatabase> owned = newHaloedDrawing(host);
    ZkDbDatabase* db = owned.get();
    const ZkDbObjectId tee = sampleAddTeeDef(db, "Bench tee 8x4", 8, 4, 10);
    std::vector<std::unique_ptr<ZkGeCurve3d>> arc;
    arc.push_back(std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(0, 10, 0), ZkGeVector3d::kZAxis,
                                                  ZkGeVector3d(0, -1, 0), 10.0, 0.0, M_PI / 2));
    const ZkDbObjectId elbow = sampleAddFittingDef(db, "Bench elbow 8x4", std::move(arc), 8, 4);
    const bool stairs = std::fabs(view.normal().z) < 1e-9;
    const int64_t cells = (n + 3) / 4;
    const int64_t side = static_cast<int64_t>(std::ceil(std::sqrt(static_cast<double>(cells))));
    ZkDbObjectId corner;
    int64_t made = 0;
    for (int64_t i = 0; i < cells && made < n; ++i) {
        const double column = static_cast<double>(i % side);
        const double x = 1000.0 + 100.0 * column;
        const double y = 1000.0 + 60.0 * static_cast<double>(i / side);
        const double z = stairs ? 16.0 * column : 0.0;
        const ZkDbObjectId lower = addHaloedFieldDuct(db, {x, y, z}, ZkGeVector3d::kXAxis);
        if (i == 0) corner = lower;
        if (++made < n)
            addHaloedFieldDuct(db, {x + 20.0, y - 20.0, z + 10.0}, ZkGeVector3d::kYAxis), ++made;
        if (made < n) addHaloedFieldFitting(db, tee, {x + 50.0, y, z}), ++made;
        if (made < n) addHaloedFieldFitting(db, elbow, {x + 62.0, y, z}), ++made;
    }
    TessalyServices::instance()->processMemberUpdates(db, 0);
    endHaloedCommand();
    f.builtKb = bench::processStatusKb("VmRSS:");
    // The counting routines stand in while this measure lasts (with --here the next measure
    // counts through the routines installed before, not through these).
    struct Counting {
        TevbMemberHaloRoutines routines;
        bool installed = false;
        ~Counting() {
            if (installed) tevbSetMemberHaloRoutines(&gHaloRoutinesInstalled);
        }
    } counting;
    if (gCount) {
        gHaloRoutinesInstalled = tevbMemberHaloRoutines();
        counting.routines = gHaloRoutinesInstalled;
        counting.routines.haloAgainstNeighbours = &countingHaloMakings;
        tevbSetMemberHaloRoutines(&counting.routines);
        counting.installed = true;
        std::printf("  view (%g,%g,%g), %lld members\n", view.x, view.y, view.z,
                    static_cast<long long>(n));
    }
    double t0 = bench::processCpuSeconds();
    bool ok = haloedDraw(db, view);
    f.first = bench::processCpuSeconds() - t0;
    if (gCount) printMade("first", f.first);
    if (!ok) return f;

    auto timedDraw = [&](const char* what) {
        const double start = bench::processCpuSeconds();
        ok = haloedDraw(db, view) && ok;
        const double seconds = bench::processCpuSeconds() - start;
        if (gCount) printMade(what, seconds);
        return seconds;
    };
    std::vector<double> again, moved, appended, erased, undone;
    double dy = 1.0;
    for (int round = 0; round < gRounds; ++round) {
        again.push_back(timedDraw("again"));
        // A move, recorded for undo.
        db->setUndoRecording(true);
        {
            ZkDbObjectPointer<ZkDbEntity> duct(corner, ZkDb::kForWrite);
            if (duct) duct->transformBy(ZkGeMatrix3d::translation({0, dy, 0}));
        }
        db->setUndoRecording(false);
        endHaloedCommand();
        moved.push_back(timedDraw("move"));
        // The move undone.
        db->undo();
        endHaloedCommand();
        undone.push_back(timedDraw("undo"));
        // A duct added inside the field, beside the corner cell, and erased again.
        const ZkDbObjectId added =
            addHaloedFieldDuct(db, {1030.0, 1030.0, 2.0}, ZkGeVector3d::kXAxis);
        endHaloedCommand();
        appended.push_back(timedDraw("append"));
        {
            ZkDbObjectPointer<ZkDbEntity> duct(added, ZkDb::kForWrite);
            if (duct) duct->erase();
        }
        endHaloedCommand();
        erased.push_back(timedDraw("erase"));
        dy = -dy;
    }
    f.drawnKb = bench::processStatusKb("VmRSS:");
    f.again = median(again);
    f.move = median(moved);
    f.append = median(appended);
    f.erase = median(erased);
    f.undo = median(undone);
    f.ok = ok;
    (void)owned.release(); // the process ends here; the close is not what is measured
    return f;
}

Figures measureApart(VhHost& host, int64_t n, const ZkGeVector3d& view, bool here) {
    if (here) return measure(host, n, view);
    Figures f;
    f.size = n;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return f;
    pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        Figures got = measure(host, n, view);
        ssize_t w = write(pipeFds[1], &got, sizeof got);
        _exit(w == static_cast<ssize_t>(sizeof got) ? 0 : 1);
    }
    close(pipeFds[1]);
    const bool got = read(pipeFds[0], &f, sizeof f) == static_cast<ssize_t>(sizeof f);
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!got) {
        f = Figures{};
        f.size = n;
    }
    return f;
}

// One row: the direction's figures, and the plan's beside them.
void report(const std::string& view, const Figures& f, const Figures& plan) {
    if (!f.ok || !plan.ok) {
        std::printf("%-9s %6lld  did not draw\n", view.c_str(), static_cast<long long>(f.size));
        return;
    }
    const double members = static_cast<double>(f.size);
    auto perMember = [&](double s) { return 1e3 * s / members; };
    auto over = [](double a, double b) { return b > 0.0 ? a / b : 0.0; };
    std::printf("%-9s %6lld  %7.3f %7.3f | %5.2f %5.2f | %5.2f %5.2f | %5.2f %5.2f | %5.2f "
                "%5.2f | %5.2f %5.2f | %6.1f %6.1f | %6.1f %6.1f\n",
                view.c_str(), static_cast<long long>(f.size), perMember(f.first),
                perMember(plan.first), over(f.again, f.first), over(plan.again, plan.first),
                over(f.move, f.again), over(plan.move, plan.again), over(f.append, f.again),
                over(plan.append, plan.again), over(f.erase, f.again), over(plan.erase, plan.again),
                over(f.undo, f.again), over(plan.undo, plan.again), f.drawnKb / members,
                plan.drawnKb / members, (f.drawnKb - f.builtKb) / members,
                (plan.drawnKb - plan.builtKb) / members);
    std::fflush(stdout);
}

bool parseView(const char* text, View& view) {
    double x = 0, y = 0, z = 0;
    if (std::sscanf(text, "%lf,%lf,%lf", &x, &y, &z) != 3) return false;
    view.direction = ZkGeVector3d(x, y, z);
    if (view.direction.isZeroLength()) return false;
    view.name = text;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int64_t> sizes;
    std::vector<View> views;
    bool here = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0) {
            gCount = true;
            continue;
        }
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            gRounds = std::atoi(argv[++i]);
            if (gRounds < 1 || gRounds > 1000) {
                std::fprintf(stderr, "rounds: 1 to 1000\n");
                return 1;
            }
            continue;
        }
        if (std::strcmp(argv[i], "--here") == 0) {
            here = true;
            continue;
        }
        if (std::strcmp(argv[i], "--view") == 0 && i + 1 < argc) {
            View view;
            if (!parseView(argv[++i], view)) {
                std::fprintf(stderr, "a view is three numbers: x,y,z\n");
                return 1;
            }
            views.push_back(view);
            continue;
        }
        sizes.push_back(std::atoll(argv[i]));
    }
    if (sizes.empty()) sizes = {50, 200, 2000, 10000};
    if (views.empty())
        views = {{"1,-1,1", ZkGeVector3d(1, -1, 1)},
                 {"-1,1,1", ZkGeVector3d(-1, 1, 1)},
                 {"+X", ZkGeVector3d::kXAxis}};

    VhHost host;
    for (const std::string& path : vhFindModules(vhExecutableFolder() + "/../bin"))
        if (host.loadModule(path) != Zkad::eOk) {
            std::fprintf(stderr, "%s\n", host.lastError().c_str());
            return 1;
        }

    std::printf("each pair: the direction's figure, then the plan's of the same size\n");
    std::printf("%-9s %6s  %15s | %11s | %11s | %11s | %11s | %11s | %13s | %13s\n", "view", "size",
                "first ms/memb", "again/first", "move/again", "append/again", "erase/again",
                "undo/again", "KB/member", "drawn-built");
    bool ok = true;
    for (int64_t n : sizes) {
        const Figures plan = measureApart(host, n, ZkGeVector3d::kZAxis, here);
        report("plan", plan, plan);
        ok = ok && plan.ok;
        for (const View& view : views) {
            const Figures f = measureApart(host, n, view.direction, here);
            report(view.name, f, plan);
            ok = ok && f.ok;
        }
    }
    return ok ? 0 : 1;
}

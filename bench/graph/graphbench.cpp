// The connectivity graph at scale: members drawn end to end, each placed at its own location, in
// networks of 1,000, 10,000 and 100,000 members, twice: plain pipes, and ducts (runs) with a
// fitting between each two. Multi-segment chains are joined to the network (one at its start,
// one at the member in the middle), so every modified close runs the notice path that tells
// the chains joined to a member. For each size it prints the cost of adding one member (over
// the whole build and for members added to the finished network), of one move, one erase and
// one un-erase, of saving, of closing the drawing, of opening it saved (the file read, then with
// the after-open work: stored connections into the graph and the reference index), and the heap
// per member (the C library's heap only: the objects, graph nodes, connectors and member-index
// records the object pool holds are not counted); each figure also as a ratio to the
// 1,000-member figure.
//
// Times are the process's CPU time: on a machine shared with other work, wall time counts the
// waits for a free core and varies by a third from one run to the next. Before the figures, a
// round at the first size is run and not shown: the process's first drawing pays for the first
// touches of code, caches, the heap's and the pools' pages, which would inflate the figures of
// the first size that every ratio divides by.
//
//   build-rel/bench/graph_bench            1k, 10k and 100k
//   build-rel/bench/graph_bench 1000 5000  chosen sizes (the first is the reference)

#include "benchstyles.h"
#include "benchutil.h"

#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/member/connectivity.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/runs.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/referrers.h"
#include "zk/db/symboltable.h"
#include "zk/ge/line3d.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kLength = 10.0;

size_t heapInUse() {
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A drawing followed by its graph as the frame sets it up.
void prepare(TessalyServices* services, ZkDbDatabase* db) {
    TevbDatabaseDataTessaly* data = services->getDatabaseData(db);
    data->getMessageObject()->subscribeClasses({TevbDbBuildingServiceMember::desc()});
    data->getMessageObject()->setGraphTracking(true);
    data->graphManager()->setCollectionsFlag(false);
}

enum class Kind { kPipes, kRunsAndFittings };

ZkDbObjectId append(ZkDbDatabase* db, TevbDbBuildingServiceMember* member) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId id;
    space->appendZkDbEntity(id, member);
    member->close();
    return id;
}

// Pipe i runs from 10 i to 10 (i + 1) along x, located at its start.
ZkDbObjectId addPipe(ZkDbDatabase* db, const ZkDbObjectId& style, int64_t i) {
    auto* member = new TevbDbBuildingServiceMember;
    TevbImpBuildingServiceMember* imp = member->getImpForWrite();
    imp->setLocation(ZkGePoint3d(kLength * static_cast<double>(i), 0, 0));
    imp->addConnector(1, ZkGePoint3d(0, 0, 0));
    imp->addConnector(2, ZkGePoint3d(kLength, 0, 0));
    member->syncConnectionComponents(style, 0);
    return append(db, member);
}

// A fitting definition of one straight segment as long as a member.
ZkDbObjectId addFittingDef(ZkDbDatabase* db) {
    TevbDictFittingDef dict(db);
    auto* def = new TevbDbFittingDef;
    ZkDbObjectId defId;
    if (dict.add("Bench straight", def, defId) != Zkad::eOk) std::abort();
    auto* sweep = new TevbGeCurveSweep;
    std::unique_ptr<ZkGeCurve3d> line =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(kLength, 0, 0));
    sweep->setPathFromCurve(line, ZkGeVector3d::kZAxis);
    def->appendSegment(sweep);
    def->close();
    return defId;
}

// Member i of a network of runs and fittings: a duct at even places, a fitting at odd ones,
// each from 10 i to 10 (i + 1) along x.
ZkDbObjectId addRunOrFitting(ZkDbDatabase* db, const ZkDbObjectId& style,
                             const ZkDbObjectId& fittingDef, int64_t i) {
    const ZkGePoint3d at(kLength * static_cast<double>(i), 0, 0);
    if (i % 2 == 0) {
        auto* run = new TevbDbDuct; // from (0, 0, 0) to (10, 0, 0) about its location
        run->getImpForWrite()->setLocation(at);
        run->syncConnectionComponents(style, 0);
        return append(db, run);
    }
    auto* fitting = new TevbDbFitting;
    TevbImpFitting* imp = fitting->getImpForWrite();
    imp->setFittingDefId(fittingDef);
    imp->setLocation(at);
    imp->addConnector(1, ZkGePoint3d(0, 0, 0));
    imp->addConnector(2, ZkGePoint3d(kLength, 0, 0));
    fitting->syncConnectionComponents(style, 0);
    return append(db, fitting);
}

// A chain drawn from member a's location to member b's, joined to both.
ZkDbObjectId addChain(ZkDbDatabase* db, const ZkDbObjectId& a, const ZkDbObjectId& b, double from,
                      double to) {
    auto* chain = new TevbDbMultiSegment;
    std::unique_ptr<ZkGeCurve3d> line =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(from, 0, 0), ZkGePoint3d(to, 0, 0));
    chain->setSegmentCurve(line, ZkGeVector3d::kZAxis, 0);
    chain->updateJointCuts();
    chain->setStartConnection(a, 1);
    chain->setEndConnection(b, 1);
    chain->setConnected(true);
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
    ZkDbObjectId id;
    space->appendZkDbEntity(id, chain);
    chain->close();
    return id;
}

ZkGePoint3d chainStart(const ZkDbObjectId& chain) {
    ZkDbObjectPointer<TevbDbMultiSegment> m(chain, ZkDb::kForRead);
    ZkGePoint3d start;
    if (m) m->getStartPoint(start);
    return start;
}

void moveTo(const ZkDbObjectId& id, double x) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForWrite);
    m->getImpForWrite()->setLocation(ZkGePoint3d(x, 0, 0));
}

// A chain follows its members on its next modified close.
void touch(const ZkDbObjectId& chain) {
    ZkDbObjectPointer<TevbDbMultiSegment> m(chain, ZkDb::kForWrite);
    if (m) m->recordModified();
}

void erase(const ZkDbObjectId& id, bool erasing) {
    ZkDbObjectPointer<TevbDbBuildingServiceMember> m(id, ZkDb::kForWrite, true);
    m->erase(erasing);
}

template <class Fn> double cpuSeconds(Fn&& fn) {
    return bench::onceTimes(fn).cpu;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Figures {
    int64_t size = 0;
    double addAverage = 0, addMarginal = 0, move = 0, erase = 0, unerase = 0, save = 0, close = 0;
    double open = 0, afterOpen = 0, heapPerMember = 0;
    bool connected = true, chainFollows = true;
};

Figures measure(TessalyServices* services, int64_t n, const std::string& dir, Kind kind) {
    Figures f;
    f.size = n;
    auto db = std::make_unique<ZkDbDatabase>();
    zkdbSetWorkingDatabase(db.get());
    prepare(services, db.get());
    const ZkDbObjectId style = db->namedObjectsDictionaryId();
    const ZkDbObjectId fittingDef =
        kind == Kind::kRunsAndFittings ? addFittingDef(db.get()) : ZkDbObjectId();
    auto add = [&](int64_t i) {
        return kind == Kind::kPipes ? addPipe(db.get(), style, i)
                                    : addRunOrFitting(db.get(), style, fittingDef, i);
    };
    const size_t heapBefore = heapInUse();
    std::vector<ZkDbObjectId> ids;
    ids.reserve(static_cast<size_t>(n));
    f.addAverage = cpuSeconds([&] {
                       for (int64_t i = 0; i < n; ++i) {
                           ids.push_back(add(i));
                           // A chain joined to the first two members from the start.
                           if (i == 1) addChain(db.get(), ids[0], ids[1], 0.0, kLength);
                       }
                   }) /
                   static_cast<double>(n);
    f.heapPerMember = static_cast<double>(heapInUse() - heapBefore) / static_cast<double>(n);

    // Members added to the finished network (at its end), then taken away again: the median
    // of several rounds, so that one round meeting a page fault or the machine's other work
    // does not make the figure.
    const int kExtra = 100;
    std::vector<double> rounds;
    for (int r = 0; r < 7; ++r) {
        std::vector<ZkDbObjectId> extra;
        rounds.push_back(cpuSeconds([&] {
                             for (int i = 0; i < kExtra; ++i)
                                 extra.push_back(add(n + i));
                         }) /
                         kExtra);
        for (auto it = extra.rbegin(); it != extra.rend(); ++it)
            erase(*it, true);
    }
    f.addMarginal = median(rounds);

    // One member in the middle moved away and back, erased and un-erased.
    const ZkDbObjectId middle = ids[static_cast<size_t>(n / 2)];
    const double home = kLength * static_cast<double>(n / 2);
    // A chain joined to the middle member and the one after it: moving the member tells it.
    const ZkDbObjectId chain =
        addChain(db.get(), middle, ids[static_cast<size_t>(n / 2 + 1)], home, home + kLength);
    std::vector<double> moves, erases, unerases;
    for (int r = 0; r < 15; ++r) {
        moves.push_back(cpuSeconds([&] { moveTo(middle, home + 0.5 * kLength); }));
        moves.push_back(cpuSeconds([&] { moveTo(middle, home); }));
        erases.push_back(cpuSeconds([&] { erase(middle, true); }));
        unerases.push_back(cpuSeconds([&] { erase(middle, false); }));
    }
    moveTo(middle, home + 0.5 * kLength);
    touch(chain);
    f.chainFollows = chainStart(chain).distanceTo(ZkGePoint3d(home + 0.5 * kLength, 0, 0)) < 1e-6;
    moveTo(middle, home);
    touch(chain);
    f.chainFollows = f.chainFollows && chainStart(chain).distanceTo(ZkGePoint3d(home, 0, 0)) < 1e-6;
    f.move = median(moves);
    f.erase = median(erases);
    f.unerase = median(unerases);

    TevbRgGraphCollection* standard =
        services->getDatabaseData(db.get())->graphManager()->findCollection(
            TevbRgGraphManager::defaultCollectionName());
    const TevbRgNodeGroup* g = standard->findGroup(middle);
    f.connected = g && g->getSuccessorCount() == 2;

    const std::string file = dir + "/network_" + std::to_string(n) + ".zdw";
    f.save = cpuSeconds([&] {
        if (zkdbSaveDrawingFile(db.get(), file) != Zkad::eOk) std::abort();
    });
    zkdbSetWorkingDatabase(nullptr);
    f.close = cpuSeconds([&] {
        services->setCurrentDatabase(nullptr);
        db.reset();
    });

    // Opened as the frame registers a drawing's members: stored connections in use.
    std::unique_ptr<ZkDbDatabase> reopened;
    f.open = cpuSeconds([&] {
        if (zkdbOpenDrawingFile(file, reopened) != Zkad::eOk) std::abort();
    });
    f.afterOpen = f.open + cpuSeconds([&] {
                      zkdbBuildReferenceIndex(reopened.get());
                      zkdbSetWorkingDatabase(reopened.get());
                      prepare(services, reopened.get());
                      TevbDatabaseDataTessaly* data = services->getDatabaseData(reopened.get());
                      data->graphManager()->setCollectionsFlag(true);
                      data->getMessageObject()->setGraphTracking(false);
                      services->processMemberUpdates(reopened.get(), 0);
                      data->graphManager()->setCollectionsFlag(false);
                  });
    TevbRgGraphCollection* again =
        services->getDatabaseData(reopened.get())
            ->graphManager()
            ->findCollection(TevbRgGraphManager::defaultCollectionName());
    // The middle member by its handle in the drawing read back: an id of the closed drawing
    // names nothing there (it would match only where the new drawing reuses the old address).
    const TevbRgNodeGroup* g2 =
        again->findGroup(reopened->getObjectId(ids[static_cast<size_t>(n / 2)].handle()));
    f.connected = f.connected && again->getMemberGraph()->getNodeCount() >= n && g2 &&
                  g2->getSuccessorCount() == 2;
    zkdbSetWorkingDatabase(nullptr);
    services->setCurrentDatabase(nullptr);
    reopened.reset();
    std::filesystem::remove(file);
    return f;
}

void row(const char* label, double value, double reference) {
    bench::printRatio(label, value, reference);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int64_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoll(argv[i]));
    if (sizes.empty()) sizes = {1000, 10000, 100000};

    if (zkrxEntryPoint(ZkRx::kInitAppMsg, nullptr) != ZkRx::kRetOK) {
        std::fprintf(stderr, "the module did not initialise\n");
        return 1;
    }
    TessalyServices* services = TessalyServices::instance();
    TevbMemberConnectivity* previousCalls = &tevbMemberConnectivity();
    TevbMemberConnectivity* previousStyles = tevbGraphStyleCalls();
    bench::BenchStyles styles;
    tevbSetMemberConnectivity(tevbGraphConnectivity());
    tevbGraphSetStyleCalls(&styles);

    const std::string dir =
        (std::filesystem::temp_directory_path() / ("graph_bench_" + std::to_string(::getpid())))
            .string();
    std::filesystem::create_directories(dir);

    for (Kind kind : {Kind::kPipes, Kind::kRunsAndFittings})
        measure(services, sizes.front(), dir, kind); // the warm-up round
    for (Kind kind : {Kind::kPipes, Kind::kRunsAndFittings}) {
        std::vector<Figures> all;
        for (int64_t n : sizes) {
            all.push_back(measure(services, n, dir, kind));
            std::fflush(stdout);
        }
        const Figures& ref = all.front();
        std::printf("\n%s, chains joined\n",
                    kind == Kind::kPipes ? "Plain pipes" : "Runs and fittings");
        std::printf("%-40s %14s | %14s | %7s\n", "figure (members)", "this size", "first size",
                    "ratio");
        for (const Figures& f : all) {
            const std::string n = " (" + std::to_string(f.size) + ")";
            row(("add one member, build average" + n).c_str(), f.addAverage, ref.addAverage);
            row(("add one member to the network" + n).c_str(), f.addMarginal, ref.addMarginal);
            row(("one move" + n).c_str(), f.move, ref.move);
            row(("one erase" + n).c_str(), f.erase, ref.erase);
            row(("one un-erase" + n).c_str(), f.unerase, ref.unerase);
            row(("save, per member" + n).c_str(), f.save / f.size, ref.save / ref.size);
            row(("close the drawing" + n).c_str(), f.close, ref.close);
            row(("close, per member" + n).c_str(), f.close / f.size, ref.close / ref.size);
            row(("open the saved drawing (file read)" + n).c_str(), f.open, ref.open);
            row(("open, per member" + n).c_str(), f.open / f.size, ref.open / ref.size);
            row(("open + after-open, per member" + n).c_str(), f.afterOpen / f.size,
                ref.afterOpen / ref.size);
            std::printf("%-40s %11.0f B | %12.0f B | %6.2fx\n", ("heap per member" + n).c_str(),
                        f.heapPerMember, ref.heapPerMember, f.heapPerMember / ref.heapPerMember);
            if (!f.connected)
                std::printf("  (the network of %lld was not connected as drawn)\n",
                            static_cast<long long>(f.size));
            if (!f.chainFollows)
                std::printf("  (the chain did not follow its moved member at %lld)\n",
                            static_cast<long long>(f.size));
        }
    }
    std::filesystem::remove_all(dir);
    tevbGraphSetStyleCalls(previousStyles);
    tevbSetMemberConnectivity(previousCalls);
    zkrxEntryPoint(ZkRx::kUnloadAppMsg, nullptr);
    return 0;
}

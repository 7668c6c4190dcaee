// The merge of duplicate project circuits (tevbMergeDuplicateCircuits) on drawings of 8,000 and
// 16,000 linked circuits, the work the second synchronisation of a project and every combining of
// drawings ask of it. Two drawings per size: every circuit linked to a circuit of its own (the
// second synchronisation: nothing to merge, every circuit looked at), and every link held by two
// circuits (half of them fold into the other half, their connectors moved on). Each figure is
// one run's process CPU time (the merge changes its drawing, so a run is not repeated), with its
// ratio to the first size's: a merge that finds duplicates by key grows as the circuits do,
// twice the circuits about twice the time.
//
//   build-rel/bench/circuitmerge_bench              8,000 and 16,000 circuits
//   build-rel/bench/circuitmerge_bench 2000 4000    chosen sizes (the first is the reference)

#include "benchutil.h"

#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuithooks.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/frame/entry.h"
#include "zk/db/database.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A drawing of n linked circuits, each link held by `copies` circuits (copies 1: all distinct).
// Answers the ids in the order made.
std::vector<ZkDbObjectId> makeCircuits(ZkDbDatabase* db, int64_t n, int copies) {
    TevbDictCircuit(db).dictionaryId(true);
    std::vector<ZkDbObjectId> ids;
    ids.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        ZkDbObjectId id;
        if (tevbCreateCircuitIn(db, std::to_string(i), "", {}, {}, 0, {}, id) != Zkad::eOk)
            std::abort();
        ZkDbObjectPointer<TevbDbCircuit> circuit(id, ZkDb::kForWrite);
        circuit->setState(1);
        circuit->setSecondText("Project");
        circuit->setStoredHandle(static_cast<ZkDbHandle>(i % (n / copies) + 1));
        ids.push_back(id);
    }
    return ids;
}

// The CPU time of one merge over a new drawing of n circuits; erased counts what it folded.
double mergeSeconds(int64_t n, int copies, int64_t& erased) {
    auto db = std::make_unique<ZkDbDatabase>();
    zkdbSetWorkingDatabase(db.get());
    const std::vector<ZkDbObjectId> ids = makeCircuits(db.get(), n, copies);
    const double cpu0 = bench::processCpuSeconds();
    tevbMergeDuplicateCircuits(db.get());
    const double cpu = bench::processCpuSeconds() - cpu0;
    erased = 0;
    for (const ZkDbObjectId& id : ids)
        erased += id.isErased() ? 1 : 0;
    zkdbSetWorkingDatabase(nullptr);
    return cpu;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<int64_t> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoll(argv[i]));
    if (sizes.empty()) sizes = {8000, 16000};
    if (zkrxEntryPoint(ZkRx::kInitAppMsg, nullptr) != ZkRx::kRetOK) {
        std::fprintf(stderr, "the module did not initialise\n");
        return 1;
    }
    int64_t erased = 0;
    mergeSeconds(sizes.front() / 8, 1, erased); // the first touches of code and heap, not shown
    std::printf("%-44s %14s | %14s | %7s\n", "merge (circuits)", "this size", "first size",
                "ratio");
    for (int copies : {1, 2}) {
        double first = 0.0;
        for (int64_t n : sizes) {
            const double s = mergeSeconds(n, copies, erased);
            if (first == 0.0) first = s;
            const std::string label =
                std::string(copies == 1 ? "all distinct" : "each link twice") + " (" +
                std::to_string(n) + ", " + std::to_string(erased) + " folded)";
            bench::printRatio(label, s, first);
            std::fflush(stdout);
        }
    }
    zkrxEntryPoint(ZkRx::kUnloadAppMsg, nullptr);
    return 0;
}

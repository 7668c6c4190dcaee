#include "zelcor45/frame/registration.h"

#include "tevbase/classrecord.h"
#include "zelcor45/frame/app.h"
#include "zelcor45/frame/eventreactor.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/frame/solverconstants.h"
#include "zelcor45/frame/solvernodes.h"
#include "zelcor45/frame/vars.h"

#include <memory>
#include <vector>

void* gZelcorInstanceHandle = nullptr;

namespace {

// One step of the load: a class record, or the construction of a module global together with
// what frees it again. Unloading undoes the steps last to first.
struct LoadStep {
    std::unique_ptr<TevClassRecord> record;
    void (*undo)() = nullptr;
};

// A plain pointer, not a static object: the steps must be undone at a moment the library entry
// chooses, not whenever the loader runs static destructors.
std::vector<LoadStep>* gSteps = nullptr;

template <class T, class P> void record(int stringId1 = -1, int stringId2 = -1) {
    LoadStep step;
    step.record = std::make_unique<TevClassRecord>(
        tevRecordInfo<T, P>(&gZelcorInstanceHandle, stringId1, stringId2));
    gSteps->push_back(std::move(step));
}

void global(void (*construct)(), void (*undo)()) {
    construct();
    LoadStep step;
    step.undo = undo;
    gSteps->push_back(std::move(step));
}

} // namespace

// The table grows as the module's classes are built, each record at its place in the order.
void zelcorBuildClassRecords() {
    if (gSteps) return;
    gSteps = new std::vector<LoadStep>;

    record<ZelcorApp, TevAppZor>();
    record<ZelcorEventReactor, ZkRxEventReactor>();
    global(&zelcorCreateSolverNodeRegistry, &zelcorDestroySolverNodeRegistry);
    record<ZelcorServices, ZkRxService>();
    global(&zelcorComputeModuleTolerance, nullptr);
    record<TevbDatabaseDataZelcor, TevDatabaseData>();
    record<TevbDbVarsZelcor, TevDbVars>(13051);
}

void zelcorDestroyClassRecords() {
    if (!gSteps) return;
    while (!gSteps->empty()) {
        LoadStep step = std::move(gSteps->back());
        gSteps->pop_back();
        if (step.undo) step.undo();
    }
    delete gSteps;
    gSteps = nullptr;
}

size_t zelcorClassRecordCount() {
    if (!gSteps) return 0;
    size_t count = 0;
    for (const LoadStep& step : *gSteps)
        if (step.record) ++count;
    return count;
}

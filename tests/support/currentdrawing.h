#pragma once

// The services' current drawing set for the length of a test, and the one before put back; the
// host's working drawing likewise; and the three drawings a step that reads its own drawing is
// run under: none, another one, and its own.

#include "tessaly45/base/frameaccess.h"
#include "zk/db/database.h"

#include <vector>

class ScopedCurrentDrawing {
public:
    ScopedCurrentDrawing()
        : state_(tevbServiceState()), before_(state_ ? state_->currentDatabase : nullptr) {}
    ~ScopedCurrentDrawing() {
        if (state_) state_->currentDatabase = before_;
    }
    ScopedCurrentDrawing(const ScopedCurrentDrawing&) = delete;
    ScopedCurrentDrawing& operator=(const ScopedCurrentDrawing&) = delete;

    // False when the module's services are not there to hold a current drawing.
    bool usable() const { return state_ != nullptr; }
    void set(ZkDbDatabase* db) { state_->currentDatabase = db; }

private:
    TevbServiceState* state_;
    ZkDbDatabase* before_;
};

class ScopedWorkingDrawing {
public:
    ScopedWorkingDrawing() : before_(zkdbWorkingDatabase()) {}
    ~ScopedWorkingDrawing() { zkdbSetWorkingDatabase(before_); }
    ScopedWorkingDrawing(const ScopedWorkingDrawing&) = delete;
    ScopedWorkingDrawing& operator=(const ScopedWorkingDrawing&) = delete;

    void set(ZkDbDatabase* db) { zkdbSetWorkingDatabase(db); }

private:
    ZkDbDatabase* before_;
};

// A drawing in force while a step runs, named for the trace.
struct DrawingInForce {
    const char* what;
    ZkDbDatabase* drawing;
};

// No current drawing (as between commands), another drawing current, the step's own current.
inline std::vector<DrawingInForce> currentDrawingCases(ZkDbDatabase* own, ZkDbDatabase* other) {
    return {{"no current drawing", nullptr},
            {"another drawing current", other},
            {"its own drawing current", own}};
}

// The step's own drawing working, another drawing working, no working drawing.
inline std::vector<DrawingInForce> workingDrawingCases(ZkDbDatabase* own, ZkDbDatabase* other) {
    return {{"its own drawing working", own},
            {"another drawing working", other},
            {"no working drawing", nullptr}};
}

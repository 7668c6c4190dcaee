#pragma once

// The services' current drawing set for the length of a test, and the one before put back.

#include "tessaly45/base/frameaccess.h"

class ZkDbDatabase;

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

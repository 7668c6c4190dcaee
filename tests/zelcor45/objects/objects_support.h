#pragma once

#include "support/drawing.h"
#include "zelcor45/frame/loaded_module.h"
#include "zelcor45/objects/colobject.h"

#include <string>
#include <vector>

class TevbDatabaseDataZelcor;

// A parametric object for the tests: it depends on the ids it is given (then on what the
// drawing's store holds for it), counts the dependency notices it hears and, when asked, is
// changed by each (so its close tells its own dependants).
class TestDependent : public TevbDbColObject {
    ZK_RX_DECLARE_MEMBERS(TestDependent);

public:
    explicit TestDependent(std::vector<ZkDbObjectId> refs = {}, bool changesOnUpdate = false)
        : refs_(std::move(refs)), changesOnUpdate_(changesOnUpdate) {}
    Zkad::ErrorStatus registerDependencies(std::vector<ZkDbObjectId>& ids) const override;
    void dependencyChanged() override;
    int updates() const { return updates_; }

private:
    std::vector<ZkDbObjectId> refs_;
    bool changesOnUpdate_;
    int updates_ = 0;
};

// The module loaded before the drawing is made, so the drawing has its base-library record.
struct ZelcorModuleReady {
    ZelcorModuleReady() { zelcorLoadedApp(); }
};

// What the host's open of a drawing file ends with for db: its dependency graph rebuilt.
void zelcorOpenComplete(ZkDbDatabase* db);

// A drawing with parametric objects in model space, and its per-drawing data on request.
struct ParametricDrawing : ZelcorModuleReady {
    TestDrawing drawing;

    ZkDbObjectId add(std::vector<ZkDbObjectId> refs = {}, bool changesOnUpdate = false);
    TevbDatabaseDataZelcor* data();
    // What the host's open of a drawing file ends with: the graph rebuilt.
    void openComplete();
    // Changes the object (its parameter name) in one write open.
    void touch(const ZkDbObjectId& id);
    int updatesOf(const ZkDbObjectId& id);
    bool isErased(const ZkDbObjectId& id);
};

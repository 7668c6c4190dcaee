#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <vector>

class ZelcorGraphManager;
class ZelcorParameterManager;
class ZelcorSession;
class ZkDbDatabase;

// What the parametric objects, the session and the dependency graph ask of the module's frame:
// the per-drawing session, graph manager and parameter manager, and the drawing's dependency store
// (kept by the drawing's variables object). The frame installs its answers while its services
// exist; until then there is no per-drawing state and no store.
class ZelcorFrameAccess {
public:
    virtual ~ZelcorFrameAccess();
    virtual ZelcorSession* session(ZkDbDatabase* db) const = 0;
    virtual ZelcorGraphManager* graphManager(ZkDbDatabase* db) const = 0;
    virtual ZelcorParameterManager* parameterManager(ZkDbDatabase* db) const = 0;
    // Adds (or removes) the pair to the store of id's drawing. `hasStore` false and 0 when the
    // drawing has no variables object; otherwise the status of closing it.
    virtual Zkad::ErrorStatus changeStoredDependency(const ZkDbObjectId& id,
                                                     const ZkDbObjectId& dependencyId, bool add,
                                                     bool& hasStore) const = 0;
    // Appends to ids what the store of id's drawing holds for id and ids lacks: the status of
    // closing the store, 0 when there is none.
    virtual Zkad::ErrorStatus mergeStoredDependencies(const ZkDbObjectId& id,
                                                      std::vector<ZkDbObjectId>& ids) const = 0;
    // The drawing the user works in; by default the host's working drawing.
    virtual ZkDbDatabase* currentDatabase() const;
};

// The installed access, null when none is. The access object stays the caller's.
const ZelcorFrameAccess* zelcorFrameAccess();
void zelcorSetFrameAccess(const ZelcorFrameAccess* access);

// The drawing's session and dependency-graph manager: null for a null drawing, without
// per-drawing data, or before the frame has installed its access.
ZelcorSession* tevbGetSession(ZkDbDatabase* db);
ZelcorGraphManager* tevbGetGraphManager(ZkDbDatabase* db);
// The drawing the user works in: the installed access's answer, else the host's working drawing.
ZkDbDatabase* tevbCurrentDatabase();

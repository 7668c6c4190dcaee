#pragma once

#include "zk/db/graph.h"
#include "zk/db/objectid.h"
#include "zk/db/objectidhash.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class ZkDbObject;

// The dependency graph of one drawing: a node per parametric object and parameter, and an edge
// from every object to each object that depends on it. The edges are rebuilt from the objects'
// own dependency lists (registerDependencies); what lasts in the drawing is its dependency
// store. The graph propagates a change to the dependants and erases the dependants of an
// erased object.
//
// The walks test classes by name through the class dictionary (work planes, connectors,
// modifiers, blocks, parameters, model dimensions), so the graph includes none of the object
// families' headers.
class ZelcorGraphManager {
public:
    ZelcorGraphManager();
    virtual ~ZelcorGraphManager();
    ZelcorGraphManager(const ZelcorGraphManager&) = delete;
    ZelcorGraphManager& operator=(const ZelcorGraphManager&) = delete;

    // While the counter is above 0 no change is propagated. unlock never goes below 0.
    void lock() { ++lockCount_; }
    void unlock() {
        if (lockCount_ > 0) --lockCount_;
    }
    int32_t lockCount() const { return lockCount_; }

    // A node for the object, with an edge from each dependency that has a node.
    void addObject(ZkDbObject* obj);
    // Re-links the object's incoming edges; unless locked, propagates to its dependants.
    void updateObject(ZkDbObject* obj);
    // Opens id for write, runs its update hook, closes it and goes on to its dependants;
    // visited stops cycles. Objects that do not open are skipped.
    void propagate(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& visited);
    // Tells every direct dependant that obj was erased (which erases it), then drops obj's
    // edges.
    void eraseDependents(ZkDbObject* obj);
    void removeObject(const ZkDbObjectId& id);
    void removeObject(ZkDbObject* obj);
    bool hasNode(const ZkDbObjectId& id) const { return index_.count(id) != 0; }
    size_t numNodes() const { return index_.size(); }

    // The dependencies the object reports (its own references, then the stored ones).
    void collectDependencies(ZkDbObject* obj, std::vector<ZkDbObjectId>& ids) const;
    // Direct dependants, each once.
    void collectDependents(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& out) const;
    // Every dependant, depth first, each once.
    void collectAllDependents(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& out) const;
    // The set connected to id through constraints, dimensions, geometry and extrusions; never
    // through work planes, connectors, other modifiers, blocks, parameters or geometry
    // projected from elsewhere.
    void collectConnected(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& out) const;
    void collectConnectedGeometry(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& out) const;
    void collectConnectedDimensions(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& out) const;
    void collectConnectedProfiles(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& out) const;
    void collectConnectedParameters(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& out) const;
    // The same kept to one work plane (nothing for a null plane id); dimensions keep model
    // dimensions too.
    void collectConnectedGeometryOnPlane(const ZkDbObjectId& id, const ZkDbObjectId& planeId,
                                         std::vector<ZkDbObjectId>& out) const;
    void collectConnectedDimensionsOnPlane(const ZkDbObjectId& id, const ZkDbObjectId& planeId,
                                           std::vector<ZkDbObjectId>& out) const;
    void collectConnectedProfilesOnPlane(const ZkDbObjectId& id, const ZkDbObjectId& planeId,
                                         std::vector<ZkDbObjectId>& out) const;

    // Changes one pair of the drawing's dependency store, then re-links id. 0 when the drawing
    // has no store; else id's open status, or the status of closing it.
    Zkad::ErrorStatus addDependency(const ZkDbObjectId& id, const ZkDbObjectId& dependencyId);
    Zkad::ErrorStatus removeDependency(const ZkDbObjectId& id, const ZkDbObjectId& dependencyId);
    // Appends the stored dependencies of id that ids lacks: the store's close status, 0 when
    // the drawing has none.
    Zkad::ErrorStatus mergeStoredDependencies(const ZkDbObjectId& id,
                                              std::vector<ZkDbObjectId>& ids) const;

private:
    class Node;
    Node* nodeOf(const ZkDbObjectId& id) const;
    void linkDependencies(ZkDbObject* obj, Node* node);
    Zkad::ErrorStatus changeDependency(const ZkDbObjectId& id, const ZkDbObjectId& dependencyId,
                                       bool add);
    void keepOnly(std::vector<ZkDbObjectId>& out, const char* className) const;

    int32_t lockCount_ = 0;
    ZkDbGraph graph_;
    std::unordered_map<ZkDbObjectId, Node*> index_;
    // The visited list of the propagation running now. Propagation opens dependants for write,
    // and their close notices come back here; they join the running walk instead of starting
    // one of their own, so a cycle ends even when its objects change each other.
    std::vector<ZkDbObjectId>* running_ = nullptr;
};

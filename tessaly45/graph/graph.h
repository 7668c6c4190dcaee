#pragma once

#include "tessaly45/graph/graphnode.h"
#include "zk/db/objectidhash.h"
#include "zk/errorstatus.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TevDatabaseData;
class TevbDbBuildingServiceMember;
class TevbRgGraphManager;
class ZkDbDatabase;

// The graph of one connection rule set: every member whose connectors name the set is a group
// node in the member graph, its connectors are nodes in the connector graph, and edges join
// connectors that may connect under the set (and their members likewise).
class TevbRgGraphCollection {
public:
    TevbRgGraphCollection(TevbRgGraphManager* manager, const std::string& name);
    virtual ~TevbRgGraphCollection();
    TevbRgGraphCollection(const TevbRgGraphCollection&) = delete;
    TevbRgGraphCollection& operator=(const TevbRgGraphCollection&) = delete;

    const std::string& getName() const { return name_; }
    TevbRgGraphManager* getManager() const { return manager_; }
    TevbRgNodeMap* getMemberGraph() const { return memberGraph_.get(); }
    TevbRgNodeMap* getConnectorGraph() const { return connectorGraph_.get(); }
    bool isUsingStoredConnections() const { return useStoredConnections_; }
    void setUsingStoredConnections(bool value) { useStoredConnections_ = value; }
    bool isForcingSearch() const { return forceSearch_; }
    void setForcingSearch(bool value) { forceSearch_ = value; }
    Zkad::ErrorStatus setHashSize(int32_t n);

    TevbRgNodeGroup* findGroup(const ZkDbObjectId& id) const;
    TevbRgNodeGroup* findGroupForObject(const TevbDbBuildingServiceMember* member) const;

    // The member's group joins the graph (a group it had already leaves first); 0.
    Zkad::ErrorStatus addMember(const TevbDbBuildingServiceMember* member);
    // 85 while the manager is busy.
    Zkad::ErrorStatus addMemberGuarded(const TevbDbBuildingServiceMember* member);
    // The member's group and its connector nodes leave the graph; 0.
    Zkad::ErrorStatus removeMember(const TevbDbBuildingServiceMember* member);
    Zkad::ErrorStatus removeMemberGuarded(const TevbDbBuildingServiceMember* member);
    // Joins the member to its neighbours: from the stored connections in the default
    // collection while they are used, else with the members the member index finds near it.
    Zkad::ErrorStatus connectMember(const TevbDbBuildingServiceMember* member);
    // Edges from the connections the member's connectors read from the file.
    Zkad::ErrorStatus reconnectFromStoredConnections(const TevbDbBuildingServiceMember* member);
    // The spatial search of connectMember for a member whose stored connections did not
    // answer (result: what they answered, kept where the search decides nothing).
    Zkad::ErrorStatus searchNeighbours(const TevbDbBuildingServiceMember* member,
                                       Zkad::ErrorStatus result);
    // Erased: removed. Otherwise, unless the manager is busy, removed, added and connected.
    void updateMember(const TevbDbBuildingServiceMember* member);
    // Every member of the drawing leaves, joins again and is connected again.
    Zkad::ErrorStatus rebuild();

private:
    Zkad::ErrorStatus connectTo(const TevbDbBuildingServiceMember* member, TevbRgNodeGroup* group,
                                const TevbDbBuildingServiceMember* candidate,
                                TevbRgNodeGroup* candidateGroup, bool& stop);
    void indexGroup(const ZkDbObjectId& id, TevbRgNodeGroup* group);
    void clear();

    TevbRgGraphManager* manager_;
    std::string name_;
    std::unique_ptr<TevbRgNodeMap> memberGraph_;
    std::unique_ptr<TevbRgNodeMap> connectorGraph_;
    // Pooled, as the nodes are: one entry per member.
    using GroupIndex =
        std::unordered_map<ZkDbObjectId, TevbRgNodeGroup*, std::hash<ZkDbObjectId>,
                           std::equal_to<ZkDbObjectId>,
                           ZkDbPoolAllocator<std::pair<const ZkDbObjectId, TevbRgNodeGroup*>>>;
    GroupIndex groupIndex_;
    bool useStoredConnections_ = true;
    bool forceSearch_ = false;
};

// The connectivity graph of one drawing: one collection per rule set, the first being the
// default collection (the base library's standard name). The busy flag is the graph's
// re-entry guard: while a graph operation or a walk runs, the guarded operations refuse with
// 85 and member updates are skipped.
class TevbRgGraphManager {
public:
    explicit TevbRgGraphManager(TevDatabaseData* owner);
    ~TevbRgGraphManager();
    TevbRgGraphManager(const TevbRgGraphManager&) = delete;
    TevbRgGraphManager& operator=(const TevbRgGraphManager&) = delete;

    // The name of the default collection.
    static const char* defaultCollectionName();

    bool getSuspendFlag() const { return busy_; }
    void setSuspendFlag(bool busy) { busy_ = busy; }
    bool getForceSearch() const { return forceSearch_; }
    void setForceSearch(bool value) { forceSearch_ = value; }
    TevDatabaseData* owner() const { return owner_; }
    ZkDbDatabase* getDatabase() const;

    int32_t getCollectionCount() const { return static_cast<int32_t>(collections_.size()); }
    TevbRgGraphCollection* getCollection(int32_t i) const;
    // Names compare ignoring case.
    TevbRgGraphCollection* findCollection(const std::string& name) const;
    // 23 when the name is used.
    Zkad::ErrorStatus addCollection(const std::string& name);
    // 22 when no collection has the name.
    Zkad::ErrorStatus removeCollection(const std::string& name);
    TevbRgNodeGroup* findNode(const ZkDbObjectId& id, const std::string& name) const;
    TevbRgNodeGroup* findNodeForObject(const TevbDbBuildingServiceMember* member,
                                       const std::string& name) const;
    TevbRgNodeMap* getMemberGraph(const std::string& name) const;
    TevbRgNodeMap* getConnectorGraph(const std::string& name) const;
    bool getCollectionsFlag() const;
    Zkad::ErrorStatus setCollectionsFlag(bool value);
    int32_t getHashSize() const { return hashSize_; }
    Zkad::ErrorStatus setHashSize(int32_t n);
    Zkad::ErrorStatus rebuildAll();

    // The member in every collection its connectors' rule sets name, each once.
    Zkad::ErrorStatus addToCollections(const TevbDbBuildingServiceMember* member);
    Zkad::ErrorStatus removeFromCollections(const TevbDbBuildingServiceMember* member);
    Zkad::ErrorStatus updateInCollections(const TevbDbBuildingServiceMember* member);
    Zkad::ErrorStatus connectInCollections(const TevbDbBuildingServiceMember* member);
    // Opens the id as a member and updates it; the open status when it does not open.
    Zkad::ErrorStatus updateById(const ZkDbObjectId& id);

private:
    friend class TevbRgOpenPlacement;
    std::vector<TevbRgGraphCollection*> collectionsOf(const TevbDbBuildingServiceMember* member);
    // As connectInCollections, in the count collections given (the member's).
    Zkad::ErrorStatus connectIn(const TevbDbBuildingServiceMember* member,
                                TevbRgGraphCollection* const* collections, size_t count);

    bool busy_ = false;
    int32_t hashSize_ = 256;
    TevDatabaseData* owner_;
    std::vector<std::unique_ptr<TevbRgGraphCollection>> collections_;
    bool forceSearch_ = false;
};

// The members an open places in a drawing's graph, connected in bulk. Each member joins its
// collections as addToCollections has it join them (add), and then every member is connected in
// the order added as connectInCollections connects each (connect), with one difference in how:
// where the default collection reconnects from stored connections, the connections every
// member's connectors read from the file are read into one table as the member joins (its
// connectors are at hand then), and the edges are made from the table without opening each
// neighbour again and reading its lists. The edges, their order, and the members that fall back to
// the spatial search are those of connecting member by member. Where the bulk does not apply (the
// manager busy, a forced search, stored connections not in use), add and connect are
// addToCollections and connectInCollections member by member, in the collections each member's add
// found (a member in none is not opened again).
class TevbRgOpenPlacement {
public:
    // Without bulk, or where it does not apply, member by member. With it, sizes the default
    // collection's group index and node maps for that many members while the collection is
    // empty.
    TevbRgOpenPlacement(TevbRgGraphManager* manager, size_t members, bool bulk);
    ~TevbRgOpenPlacement();
    TevbRgOpenPlacement(const TevbRgOpenPlacement&) = delete;
    TevbRgOpenPlacement& operator=(const TevbRgOpenPlacement&) = delete;

    // The member (open for read) joins its collections; it is connected by connect().
    void add(const TevbDbBuildingServiceMember* member);
    // Every member added, connected in the order added. Members are opened again only where
    // connecting needs them open: other collections, the spatial search, and connectors
    // measured against a neighbour's.
    void connect();

private:
    struct Placed {
        ZkDbObjectId id;
        uint32_t firstCollection = 0, collectionCount = 0;
        bool connects = false; // connectors, an id: connectMember does more than answer 0
        int32_t record = -1;   // reconnected from that record of the table
    };
    class Table;

    TevbRgGraphManager* manager_;
    TevbRgGraphCollection* standard_ = nullptr; // null: the bulk does not apply
    std::vector<Placed> placed_;
    std::vector<TevbRgGraphCollection*> collections_; // each member's, one after another
    std::unique_ptr<Table> table_;
    // The drawing whose graph is this manager's (members of another drawing are connected
    // one by one, as the reconnection looks their graph up by their drawing).
    ZkDbDatabase* drawing_ = nullptr;
};

// Holds a graph manager busy for a scope: sets the flag and puts back what it was on every way
// out, so that no return path can leave the graph refusing every later update.
class TevbRgBusyScope {
public:
    TevbRgBusyScope() = default;
    explicit TevbRgBusyScope(TevbRgGraphManager* manager) { hold(manager); }
    ~TevbRgBusyScope() { release(); }
    TevbRgBusyScope(const TevbRgBusyScope&) = delete;
    TevbRgBusyScope& operator=(const TevbRgBusyScope&) = delete;

    // Holds the manager (releasing one held before); null holds nothing.
    void hold(TevbRgGraphManager* manager);
    // Puts the flag back; nothing when nothing is held.
    void release();
    TevbRgGraphManager* manager() const { return manager_; }

private:
    TevbRgGraphManager* manager_ = nullptr;
    bool previous_ = false;
};

// The drawing's graph manager through the services' per-drawing data; null when either is
// missing. Without create, data that does not exist yet is not made.
TevbRgGraphManager* tevbGraphManagerOf(ZkDbDatabase* db, bool create = true);

// The member's connectivity calls into the graph, installed while the module is loaded. The
// connector-style calls go on to the calls that were installed before (the styles' own, or
// the defaults); `tevbGraphSetStyleCalls` replaces them (null: the defaults).
void tevbInstallGraphConnectivity();
void tevbUninstallGraphConnectivity();
class TevbMemberConnectivity;
void tevbGraphSetStyleCalls(TevbMemberConnectivity* styles);
TevbMemberConnectivity* tevbGraphStyleCalls();
// The graph's calls object itself (installed or not).
TevbMemberConnectivity* tevbGraphConnectivity();

// The host's regeneration queue: the ids queued for regeneration, in order. The stand-in host
// has no display list to regenerate, so the queue is a record of the requests.
std::vector<ZkDbObjectId>& tevbRegenerationRequests();

// The objects next to a member in the named graph: those of the nodes that follow its node and
// its node's sub-nodes, each once, without the member itself, in the order met. False (out
// left as it is) when the member has no node in that graph.
bool tevbGraphNeighbours(TevbRgGraphManager& manager, const TevbDbBuildingServiceMember* member,
                         const char* graphName, std::vector<ZkDbObjectId>& out);

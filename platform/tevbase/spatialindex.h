#pragma once

#include "tevbase/objectpath.h"
#include "zk/db/entity.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

class ZkDbDatabase;

// The base library's spatial index of object paths of one drawing: each indexed path keeps
// the extents its leaf shows through the path (measured when the path is added or updated),
// and box queries find the paths whose extents meet a box.
//
// The index is a hierarchy of uniform grids of cubic cells. It is built with two numbers:
//   levels    the number of grid levels (at least 1);
//   cellSize  the edge of a cell of the finest level, in drawing units; each further level
//             doubles it.
// An entry lives in the finest level whose cells are at least half as large as its largest
// extent, so that it covers few cells; an entry too large for every level lives in a coarser
// grid still (each doubling the cell again) where it covers few cells, so that no entry is
// tested by queries that do not come near it. The drawings' member indexes are built with
// (1, 16.0): one grid of 16-unit cells.
//
// A box query visits the cells the box covers in each grid that holds entries and tests each
// entry met there once, so it costs what it finds and not what the index holds.
//
// Entries whose leaf cannot be measured now (open for write elsewhere, or without geometry)
// are still indexed and found through their leaf, but not by box queries until an update
// measures them. Every query answers paths in the order the paths were first added.
class TevSpatialIndex {
public:
    TevSpatialIndex(ZkDbDatabase* db, int levels, double cellSize);
    TevSpatialIndex(const TevSpatialIndex&) = delete;
    TevSpatialIndex& operator=(const TevSpatialIndex&) = delete;

    ZkDbDatabase* database() const { return db_; }
    int levels() const { return levels_; }
    double cellSize() const { return cellSize_; }
    size_t size() const { return entries_.size(); }
    bool contains(const TevObjectPath& path) const { return byPath_.count(path) != 0; }

    // Adds the path of an object of the drawing's own spaces; as addPath.
    Zkad::ErrorStatus addId(const ZkDbObjectId& id);
    // Adds a path (an indexed path is measured again). 16 for a null leaf; 35 for a path of
    // another drawing; 46 for a leaf that is not an entity; the open status for a leaf that
    // does not exist or is erased. Nothing is added on failure.
    Zkad::ErrorStatus addPath(const TevObjectPath& path);
    // Measures every indexed path of the leaf again; 22 when it has none.
    Zkad::ErrorStatus updateId(const ZkDbObjectId& id);
    // Measures an indexed path again; 22 when it is not indexed.
    Zkad::ErrorStatus updatePath(const TevObjectPath& path);
    // Removes every indexed path of the leaf; 22 when it has none.
    Zkad::ErrorStatus removeId(const ZkDbObjectId& id);
    // 22 when the path is not indexed.
    Zkad::ErrorStatus removePath(const TevObjectPath& path);

    // Appends the paths whose extents meet the box from minPt to maxPt (they meet unless some
    // axis separates them by more than the point-equality tolerance).
    Zkad::ErrorStatus queryBox(const ZkGePoint3d& minPt, const ZkGePoint3d& maxPt,
                               std::vector<TevObjectPath>& paths) const;
    // Appends the indexed paths of a leaf; 22 when it has none.
    Zkad::ErrorStatus getPaths(const ZkDbObjectId& leaf, std::vector<TevObjectPath>& paths) const;
    // The index's own candidates for a leaf: the paths of other leaves whose stored extents meet
    // the stored extents of one of the leaf's paths, as the index last measured them (what a
    // caller uses while the leaf is being undone and cannot be measured). 22 when the leaf has
    // no path.
    Zkad::ErrorStatus getCandidates(const ZkDbObjectId& leaf,
                                    std::vector<TevObjectPath>& paths) const;

    // The drawing's unit code changed: the cell size keeps its length in the new units and
    // every entry is measured again. Equal codes change nothing.
    Zkad::ErrorStatus unitsChanged(int oldCode, int newCode);
    // Forgets every entry.
    void clear();

private:
    using CellKey = std::array<int64_t, 4>; // level, x, y, z
    struct CellKeyHash {
        size_t operator()(const CellKey& k) const noexcept;
    };
    struct Entry {
        uint64_t seq = 0;
        TevObjectPath path;
        ZkDbExtents extents;
        bool placed = false;
        bool oversized = false; // covers too many cells even in the coarsest grid
        std::vector<CellKey> cells;
        mutable uint64_t visit = 0; // the last query that met it
    };

    double levelCellSize(int level) const;
    int levelFor(const ZkDbExtents& ext) const;
    // The cell ranges of a box at a level; false when they hold more than the cell limit.
    bool cellRange(const ZkDbExtents& ext, int level, CellKey& lo, CellKey& hi) const;
    void place(Entry& e);
    void unplace(Entry& e);
    void measure(Entry& e);
    // Appends the entries whose extents meet the box and that the visit has not met yet, in no
    // particular order.
    void collectInBox(const ZkDbExtents& box, uint64_t visit,
                      std::vector<const Entry*>& hits) const;
    // Paths of the hits in the order they were first added.
    static void appendInOrder(std::vector<const Entry*>& hits, std::vector<TevObjectPath>& paths);
    void eraseEntry(uint64_t seq);

    ZkDbDatabase* db_;
    int levels_;
    double cellSize_;
    uint64_t nextSeq_ = 1;
    std::map<uint64_t, Entry> entries_;        // by the order paths were added
    std::map<TevObjectPath, uint64_t> byPath_; // path to its entry
    std::map<ZkDbObjectId, std::set<uint64_t>> byLeaf_;
    std::unordered_map<CellKey, std::vector<const Entry*>, CellKeyHash> cells_;
    std::map<int, size_t> levelCounts_; // grids that hold entries, with their entry counts
    std::set<uint64_t> oversized_;
    mutable uint64_t lastVisit_ = 0;
};

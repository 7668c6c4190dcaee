#pragma once

#include "tevbase/objectpath.h"
#include "zk/db/entity.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class ZkDbDatabase;
class ZkGeBoundBlock3d;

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
// An entry's extents follow what its leaf's measure read besides the leaf and its containers (a
// style, a definition, a view block: the objects opened while measuring, by change stamp) and
// the drawing's annotation scale: a box query first measures again the entries whose sources
// changed since (all of them when the scale changed), so that a member grown by a style edit or
// by the annotation scale is found where it now is. An entry that cannot be measured then (its
// leaf open for write) keeps its extents until the leaf's own update.
//
// Every entry that enters, moves (its extents change) or leaves renews the drawing's member-index
// value (ZkDbDrawingValue::kMemberIndex), and the regions of the drawing it was in and is in now
// (zkdbDrawingRegionId: columns of kRegionCells by kRegionCells cells of the finest level, every
// height): a value made from what a box query found notes the regions of its box
// (noteRegionsRead), and stands while no member enters, moves in or leaves them; an edit
// elsewhere leaves it standing. The columns cut into cubes (bands, at a few scales) are renewed
// the same way, for a box that is not upright (a view box seen from the side or slanted), which
// notes the bands it passes through (noteBlockRead) rather than every height of its columns.
// Regions, bands and rows are named only while a read may hold the stamp of one of them
// (zkdbDrawingRegionsWatched), and only those a read holds are renewed: an open, or a drawing
// built and not yet viewed, places its members without a stamp for each region they pass into.
//
// Entries whose leaf cannot be measured now (open for write elsewhere, or without geometry)
// are still indexed and found through their leaf, but not by box queries until an update
// measures them. Every query answers paths in the order the paths were first added.
//
// Its tables are flat: entries in slots (chunks of a fixed size that never move), the leaves and
// the cells in open hash tables of slot numbers, each cell's entries a list threaded through one
// array of links. A drawing's open indexes every member, so adding an entry allocates nothing of
// its own (a chunk now and then; the tables grow by doubling unless reserved; freed slots and links
// are reused).
class TevSpatialIndex {
public:
    TevSpatialIndex(ZkDbDatabase* db, int levels, double cellSize);
    TevSpatialIndex(const TevSpatialIndex&) = delete;
    TevSpatialIndex& operator=(const TevSpatialIndex&) = delete;

    ZkDbDatabase* database() const { return db_; }
    int levels() const { return levels_; }
    double cellSize() const { return cellSize_; }
    size_t size() const { return count_; }
    bool contains(const TevObjectPath& path) const { return findPath(path) != kNone; }

    // Adds the path of an object of the drawing's own spaces; as addPath.
    Zkad::ErrorStatus addId(const ZkDbObjectId& id);
    // Adds a path. An indexed path is measured again unless it was measured since its leaf and
    // containers last changed (a drawing registered again, as a copy into another drawing
    // registers its source, measures only what changed; what else a measure read is checked by
    // the next query). 16 for a null leaf; 35 for a path of another drawing; 46 for a leaf that
    // is not an entity; the open status for a leaf that does not exist or is erased. Nothing is
    // added on failure.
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
    // Appends the paths whose extents meet the bound block itself, slanted or not (a view box,
    // a prism reaching far along the view): the block is first clipped to the overall bounds
    // of what the index holds, the entries met by the clipped block's world-axis hull are the
    // candidates, and those the block itself is disjoint from (ZkGeBoundBlock3d::isDisjoint)
    // are left out. So a long prism through a large drawing finds what it passes through and
    // not the whole drawing.
    Zkad::ErrorStatus queryBlock(const ZkGeBoundBlock3d& block,
                                 std::vector<TevObjectPath>& paths) const;
    // Notes what a queryBlock of the block read: the index's overall bounds
    // (ZkDbDrawingValue::kMemberBounds) when the clip to them narrowed the block, and the regions
    // bounded in height (bands: cubes from a cell's side up, at a few scales) that the clipped
    // block meets, at the finest of kBandLevels scales where they are no more than 256 (and the
    // bands of that scale as a whole); a block along a world axis that passes through more of the
    // finest bands notes the rows along that axis it meets instead, at the finest row scale where
    // they are no more than 256 (and the finest bands as a whole), so that a view from the side
    // stands on the heights it passes through; too many at every scale, the member-index value
    // instead. A
    // block that misses the bounds notes the bounds alone. So a view box seen from the side,
    // which passes over a whole row of columns, stands while no member enters, moves in or
    // leaves the heights it passes through.
    void noteBlockRead(const ZkGeBoundBlock3d& block) const;
    // The overall bounds of the entries placed since the index was made or cleared: they grow
    // (by a margin, so that members added near their edge seldom grow them again) and never
    // shrink; empty when nothing was placed.
    const ZkDbExtents& bounds() const { return bounds_; }
    // Notes, in every read recorder in force, the regions the box from minPt to maxPt covers
    // (and the regions as a whole), so that what is made from a box query's answer stands while
    // no member enters, moves in or leaves the box's regions. A box over more regions than
    // kMaxRegionsNoted notes the member-index value of the drawing instead.
    void noteRegionsRead(const ZkGePoint3d& minPt, const ZkGePoint3d& maxPt) const;
    static constexpr int kRegionCells = 4;
    static constexpr double kMaxRegionsNoted = 64.0;
    // The bands: cubes of a cell's side at the finest scale (a quarter of a region's, so that a
    // slanted view box, which passes through the bands beside a member as well as its own,
    // stands on few more members than its projection meets), each further scale kBandScale
    // times as large. A member's changes note its bands at every scale (over kMaxBandsChanged
    // at one scale, the bands of that scale as a whole instead), and the rows along each world
    // axis it passes into, at every row scale.
    static constexpr int kBandLevels = 5;
    static constexpr int kBandScale = 4;
    static constexpr double kMaxBandsChanged = 4096.0;
    // The rows: cubes in a line along a world axis, the whole length of the index, at kRowScales
    // scales; the finest a kRowSplit-th of a cell's side, each further scale kRowSplit times as
    // large (the coarsest a cell's side). Finer than the bands, so that a view box from the side
    // stands on the members near its own heights alone, not on every member within a cell's
    // side of them (a staircase whose steps are a cell's side high shares each step's rows with
    // the one above it).
    static constexpr int kRowScales = 2;
    static constexpr int kRowSplit = 4;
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
    // Makes room for that many entries in all (an open knows how many members it indexes): the
    // tables of leaves and of cells take that many keys without growing (an entry lists in one
    // cell at least), and the entries' chunks and the links are reserved. A count below what the
    // index holds changes nothing.
    void reserve(size_t entries);
    // How many times the index has measured an entry's leaf (a test counts them).
    uint64_t measureCount() const { return measures_; }
    // Forgets every entry.
    void clear();

private:
    static constexpr uint32_t kNone = 0xffffffffu;
    using CellKey = std::array<int64_t, 4>; // level, x, y, z
    struct CellKeyHash {
        size_t operator()(const CellKey& k) const noexcept;
    };
    struct LeafHash {
        size_t operator()(const ZkDbObjectId& id) const noexcept;
    };

    // An open hash table (linear probing, erasure by shifting back) from keys to slot numbers:
    // one array, nothing allocated per key.
    template <class Key, class Hash> class Table {
    public:
        size_t size() const { return size_; }
        // The number stored for the key; kNone when the key is absent.
        uint32_t find(const Key& key) const;
        // Stores a number (not kNone) for the key, replacing what was stored.
        void set(const Key& key, uint32_t value);
        // As set, in one look-up; answers what was stored (kNone when the key was absent).
        uint32_t exchange(const Key& key, uint32_t value);
        // Room for that many keys in all, so that storing up to that many grows nothing.
        void reserve(size_t keys);
        void erase(const Key& key);
        void clear();

    private:
        struct Slot {
            Key key{};
            uint32_t value = kNone; // kNone: the slot is free
        };
        size_t home(const Key& key) const { return Hash()(key) & (slots_.size() - 1); }
        size_t locate(const Key& key) const; // the key's slot, or the free slot ending its run
        void grow();
        void rehash(size_t slotCount);
        std::vector<Slot> slots_;
        size_t size_ = 0;
    };

    struct Entry {
        uint64_t seq = 0; // 0: a free slot
        TevObjectPath path;
        ZkDbExtents extents;
        bool placed = false;
        bool oversized = false;      // covers too many cells even in the coarsest grid
        bool inCells = false;        // lo and hi name the cells it is listed in
        CellKey lo{}, hi{};          // the cells it covers: level, then x, y, z from lo to hi
        uint32_t nextOfLeaf = kNone; // the leaf's next path, in the order added
        // The largest change stamp of the leaf and its containers when it was last measured
        // and placed (pathStamp); 0 when it is not placed.
        uint64_t measuredAt = 0;
        mutable uint64_t visit = 0; // the last query that met it
    };
    // One entry listed in one cell.
    struct Link {
        uint32_t entry;
        uint32_t next;
    };

    double levelCellSize(int level) const;
    int levelFor(const ZkDbExtents& ext) const;
    // The cell ranges of a box widened by the margin at a level; false when they hold more
    // than the cell limit.
    bool cellRange(const ZkDbExtents& ext, int level, double margin, CellKey& lo,
                   CellKey& hi) const;
    uint32_t findPath(const TevObjectPath& path) const;
    void place(uint32_t slot);
    void unplace(uint32_t slot);
    void measure(uint32_t slot);
    // The slot's leaf measured through its path; what the measure read besides the path's own
    // objects becomes the slot's sources. False when it cannot be measured or shows nothing.
    bool measureSources(uint32_t slot, ZkDbExtents& ext);
    // Takes ext as the slot's extents and lists it in its cells.
    void placeAt(uint32_t slot, const ZkDbExtents& ext);
    // An entry entered, moved or left: the drawing's member index value is renewed
    // (zk/db/readrecorder.h), so that what was made from an answer of the index is made again;
    // and the regions of each of the extents given (where it was, where it is), those of an
    // empty extents none.
    void indexChanged(const ZkDbExtents& was = ZkDbExtents(),
                      const ZkDbExtents& is = ZkDbExtents()) const;
    // The range of regions (x, y) an extents covers; false when it is empty or covers more
    // than kMaxRegionsNoted.
    bool regionRange(const ZkDbExtents& ext, int64_t lo[2], int64_t hi[2]) const;
    double regionSize() const;
    // The edge of a band at a scale (0 the finest).
    double bandSize(int level) const;
    // The range of bands (x, y, z) an extents covers at a scale: every band it touches, widened
    // as regionRange widens it; with widened false, the bands it passes into (an end on a band's
    // face does not reach the band beyond). False when it is empty or covers more than limit.
    bool bandRange(const ZkDbExtents& ext, int level, double limit, int64_t lo[3], int64_t hi[3],
                   bool widened = true) const;
    // The side of a row's cubes at a scale (0 the finest).
    double rowSize(int scale) const;
    // As bandRange, for cubes of the side given.
    bool cubeRange(const ZkDbExtents& ext, double size, double limit, int64_t lo[3], int64_t hi[3],
                   bool widened = true) const;
    // Measures again the entries whose sources changed, or every entry after a change of the
    // drawing's annotation scale.
    void refreshChanged();
    void listInCell(const CellKey& key, uint32_t slot);
    void unlistFromCell(const CellKey& key, uint32_t slot);
    // Appends the entries whose extents meet the box and that the visit has not met yet, in no
    // particular order.
    void collectInBox(const ZkDbExtents& box, uint64_t visit,
                      std::vector<const Entry*>& hits) const;
    // Paths of the hits in the order they were first added.
    static void appendInOrder(std::vector<const Entry*>& hits, std::vector<TevObjectPath>& paths);
    void eraseEntry(uint32_t slot);
    // The world-axis hull of the part of the block within the bounds (widened by the point
    // tolerance); false when the block misses them.
    bool clippedHull(const ZkGeBoundBlock3d& block, ZkDbExtents& hull) const;
    // The ids a read of the block notes (see noteBlockRead), appended to ids.
    void blockReads(const ZkGeBoundBlock3d& block, std::vector<ZkDbObjectId>& ids) const;
    // The last block read, with what it noted: asked again with the same bounds and cells, the
    // same ids are noted.
    struct LastBlockRead {
        bool made = false;
        ZkGePoint3d base;
        ZkGeVector3d edges[3];
        ZkDbExtents bounds;
        double cellSize = 0.0;
        std::vector<ZkDbObjectId> ids;
    };

    ZkDbDatabase* db_;
    int levels_;
    double cellSize_;
    uint64_t nextSeq_ = 1;
    size_t count_ = 0;
    static constexpr uint32_t kChunkBits = 8; // 256 entries a chunk
    Entry& entry(uint32_t slot) {
        return chunks_[slot >> kChunkBits][slot & ((1u << kChunkBits) - 1)];
    }
    const Entry& entry(uint32_t slot) const {
        return chunks_[slot >> kChunkBits][slot & ((1u << kChunkBits) - 1)];
    }
    std::vector<std::unique_ptr<Entry[]>> chunks_; // the slots; a free slot has seq 0
    uint32_t slotCount_ = 0;                       // slots made so far
    std::vector<uint32_t> freeEntries_;            // free slots for the next entries
    Table<ZkDbObjectId, LeafHash> leaves_;         // leaf to its first path's slot
    Table<CellKey, CellKeyHash> cells_;            // cell to its first link
    std::vector<Link> links_;
    uint32_t freeLinks_ = kNone;        // free links, chained through next
    std::map<int, size_t> levelCounts_; // grids that hold entries, with their entry counts
    std::vector<uint32_t> oversized_;   // slots of the oversized entries
    mutable uint64_t lastVisit_ = 0;
    // An object entries' measures read: its stamp then, and the entries (slot, sequence number)
    // that read it; an entry erased since (its slot holds another sequence number) is skipped.
    struct Source {
        uint64_t stamp = 0;
        std::set<std::pair<uint32_t, uint64_t>> readers;
    };
    std::map<ZkDbObjectId, Source> sources_;
    ZkDbExtents bounds_;         // see bounds()
    double measuredScale_ = 0.0; // the annotation scale the entries were measured at
    mutable LastBlockRead lastBlockRead_;
    uint64_t measures_ = 0;
};

#include "tevbase/spatialindex.h"

#include "tevbase/units.h"
#include "zk/db/database.h"

#include <algorithm>
#include <cmath>

namespace {

// An entry or a query covering more cells than this is tested against every entry instead.
constexpr double kMaxCells = 4096.0;
constexpr int kMaxLevels = 16;
// Grids beyond the built levels, for entries too large for the coarsest one: the cell doubles
// up to this level (far beyond any finite drawing's extents).
constexpr int kMaxOverflowLevel = 1000;
// Cell coordinates are kept well inside 64 bits.
constexpr double kMaxCellCoordinate = 1e15;

int64_t cellCoordinate(double value, double size) {
    double c = std::floor(value / size);
    c = std::max(-kMaxCellCoordinate, std::min(kMaxCellCoordinate, c));
    return static_cast<int64_t>(c);
}

bool extentsMeet(const ZkDbExtents& a, const ZkDbExtents& b) {
    const double t = ZkGeContext::gTol.equalPoint();
    return !(b.minPoint.x - t > a.maxPoint.x || b.maxPoint.x + t < a.minPoint.x ||
             b.minPoint.y - t > a.maxPoint.y || b.maxPoint.y + t < a.minPoint.y ||
             b.minPoint.z - t > a.maxPoint.z || b.maxPoint.z + t < a.minPoint.z);
}

} // namespace

size_t TevSpatialIndex::CellKeyHash::operator()(const CellKey& k) const noexcept {
    size_t h = 1469598103934665603ull;
    for (int64_t v : k)
        h = (h ^ std::hash<int64_t>()(v)) * 1099511628211ull;
    return h;
}

TevSpatialIndex::TevSpatialIndex(ZkDbDatabase* db, int levels, double cellSize)
    : db_(db), levels_(std::max(1, std::min(kMaxLevels, levels))),
      cellSize_(std::isfinite(cellSize) && cellSize > 0.0 ? cellSize : 1.0) {}

double TevSpatialIndex::levelCellSize(int level) const {
    return std::ldexp(cellSize_, level);
}

int TevSpatialIndex::levelFor(const ZkDbExtents& ext) const {
    const double largest =
        std::max({ext.maxPoint.x - ext.minPoint.x, ext.maxPoint.y - ext.minPoint.y,
                  ext.maxPoint.z - ext.minPoint.z});
    for (int level = 0; level < levels_; ++level)
        if (2.0 * levelCellSize(level) >= largest) return level;
    return levels_ - 1;
}

bool TevSpatialIndex::cellRange(const ZkDbExtents& ext, int level, CellKey& lo, CellKey& hi) const {
    const double size = levelCellSize(level);
    const double t = ZkGeContext::gTol.equalPoint();
    const double mins[3] = {ext.minPoint.x - t, ext.minPoint.y - t, ext.minPoint.z - t};
    const double maxs[3] = {ext.maxPoint.x + t, ext.maxPoint.y + t, ext.maxPoint.z + t};
    lo[0] = hi[0] = level;
    double count = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis + 1] = cellCoordinate(mins[axis], size);
        hi[axis + 1] = cellCoordinate(maxs[axis], size);
        count *= static_cast<double>(hi[axis + 1] - lo[axis + 1]) + 1.0;
    }
    return count <= kMaxCells;
}

void TevSpatialIndex::place(Entry& e) {
    CellKey lo, hi;
    int level = levelFor(e.extents);
    while (!cellRange(e.extents, level, lo, hi)) {
        if (++level > kMaxOverflowLevel) {
            e.oversized = true;
            oversized_.insert(e.seq);
            return;
        }
    }
    ++levelCounts_[level];
    for (int64_t x = lo[1]; x <= hi[1]; ++x)
        for (int64_t y = lo[2]; y <= hi[2]; ++y)
            for (int64_t z = lo[3]; z <= hi[3]; ++z) {
                CellKey key{lo[0], x, y, z};
                cells_[key].push_back(&e);
                e.cells.push_back(key);
            }
}

void TevSpatialIndex::unplace(Entry& e) {
    for (const CellKey& key : e.cells) {
        auto it = cells_.find(key);
        if (it == cells_.end()) continue;
        auto& list = it->second;
        auto at = std::find(list.begin(), list.end(), &e);
        if (at != list.end()) {
            // Order inside a cell does not matter: queries sort what they find.
            *at = list.back();
            list.pop_back();
        }
        if (list.empty()) cells_.erase(it);
    }
    if (!e.cells.empty()) {
        auto level = levelCounts_.find(static_cast<int>(e.cells.front()[0]));
        if (level != levelCounts_.end() && --level->second == 0) levelCounts_.erase(level);
    }
    e.cells.clear();
    if (e.oversized) oversized_.erase(e.seq);
    e.oversized = false;
    e.placed = false;
}

void TevSpatialIndex::measure(Entry& e) {
    unplace(e);
    ZkDbExtents ext;
    if (e.path.getExtents(ext) != Zkad::eOk || ext.isEmpty()) return;
    e.extents = ext;
    e.placed = true;
    place(e);
}

Zkad::ErrorStatus TevSpatialIndex::addId(const ZkDbObjectId& id) {
    return addPath(TevObjectPath(id, {}, db_));
}

Zkad::ErrorStatus TevSpatialIndex::addPath(const TevObjectPath& path) {
    if (path.leaf.isNull()) return Zkad::eNullObjectId;
    if (path.database() != db_) return Zkad::eWrongDatabase;
    // Checked without opening: the leaf may be open for write, or under undo, right now.
    ZkDbDatabase* leafDb = path.leaf.database();
    const ZkDbObject* leaf = leafDb ? leafDb->objectAt(path.leaf.handle()) : nullptr;
    if (!leaf) return Zkad::eUnknownHandle;
    if (leaf->isErased()) return Zkad::eWasErased;
    if (!ZkDbEntity::cast(leaf)) return Zkad::eWrongObjectType;

    auto found = byPath_.find(path);
    if (found != byPath_.end()) {
        measure(entries_[found->second]);
        return Zkad::eOk;
    }
    const uint64_t seq = nextSeq_++;
    Entry& e = entries_[seq];
    e.seq = seq;
    e.path = path;
    e.path.drawing = db_;
    byPath_[path] = seq;
    byLeaf_[path.leaf].insert(seq);
    measure(e);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::updateId(const ZkDbObjectId& id) {
    auto it = byLeaf_.find(id);
    if (it == byLeaf_.end()) return Zkad::eKeyNotFound;
    for (uint64_t seq : it->second)
        measure(entries_[seq]);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::updatePath(const TevObjectPath& path) {
    auto it = byPath_.find(path);
    if (it == byPath_.end()) return Zkad::eKeyNotFound;
    measure(entries_[it->second]);
    return Zkad::eOk;
}

void TevSpatialIndex::eraseEntry(uint64_t seq) {
    auto it = entries_.find(seq);
    if (it == entries_.end()) return;
    Entry& e = it->second;
    unplace(e);
    byPath_.erase(e.path);
    auto leaf = byLeaf_.find(e.path.leaf);
    if (leaf != byLeaf_.end()) {
        leaf->second.erase(seq);
        if (leaf->second.empty()) byLeaf_.erase(leaf);
    }
    entries_.erase(it);
}

Zkad::ErrorStatus TevSpatialIndex::removeId(const ZkDbObjectId& id) {
    auto it = byLeaf_.find(id);
    if (it == byLeaf_.end()) return Zkad::eKeyNotFound;
    const std::set<uint64_t> seqs = it->second;
    for (uint64_t seq : seqs)
        eraseEntry(seq);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::removePath(const TevObjectPath& path) {
    auto it = byPath_.find(path);
    if (it == byPath_.end()) return Zkad::eKeyNotFound;
    eraseEntry(it->second);
    return Zkad::eOk;
}

void TevSpatialIndex::collectInBox(const ZkDbExtents& box, uint64_t visit,
                                   std::vector<const Entry*>& hits) const {
    auto test = [&](const Entry& e) {
        if (e.visit == visit) return;
        e.visit = visit;
        if (e.placed && extentsMeet(e.extents, box)) hits.push_back(&e);
    };
    // The cells the box covers in each grid that holds entries; a box covering more cells than
    // the index has entries (or too many to visit) tests every entry instead.
    struct Range {
        CellKey lo, hi;
    };
    std::vector<Range> ranges;
    ranges.reserve(levelCounts_.size());
    double cells = 0.0;
    bool scanAll = false;
    for (const auto& grid : levelCounts_) {
        Range r;
        if (!cellRange(box, grid.first, r.lo, r.hi)) {
            scanAll = true;
            break;
        }
        double count = 1.0;
        for (int axis = 1; axis < 4; ++axis)
            count *= static_cast<double>(r.hi[axis] - r.lo[axis]) + 1.0;
        cells += count;
        ranges.push_back(r);
    }
    if (cells > static_cast<double>(entries_.size())) scanAll = true;
    if (!scanAll) {
        for (const Range& r : ranges)
            for (int64_t x = r.lo[1]; x <= r.hi[1]; ++x)
                for (int64_t y = r.lo[2]; y <= r.hi[2]; ++y)
                    for (int64_t z = r.lo[3]; z <= r.hi[3]; ++z) {
                        auto it = cells_.find(CellKey{r.lo[0], x, y, z});
                        if (it == cells_.end()) continue;
                        for (const Entry* e : it->second)
                            test(*e);
                    }
    }
    if (scanAll) {
        for (const auto& e : entries_)
            test(e.second);
        return;
    }
    for (uint64_t seq : oversized_)
        test(entries_.at(seq));
}

void TevSpatialIndex::appendInOrder(std::vector<const Entry*>& hits,
                                    std::vector<TevObjectPath>& paths) {
    std::sort(hits.begin(), hits.end(),
              [](const Entry* a, const Entry* b) { return a->seq < b->seq; });
    paths.reserve(paths.size() + hits.size());
    for (const Entry* e : hits)
        paths.push_back(e->path);
}

Zkad::ErrorStatus TevSpatialIndex::queryBox(const ZkGePoint3d& minPt, const ZkGePoint3d& maxPt,
                                            std::vector<TevObjectPath>& paths) const {
    ZkDbExtents box;
    box.addPoint(minPt);
    box.addPoint(maxPt);
    std::vector<const Entry*> hits;
    collectInBox(box, ++lastVisit_, hits);
    appendInOrder(hits, paths);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::getPaths(const ZkDbObjectId& leaf,
                                            std::vector<TevObjectPath>& paths) const {
    auto it = byLeaf_.find(leaf);
    if (it == byLeaf_.end()) return Zkad::eKeyNotFound;
    for (uint64_t seq : it->second)
        paths.push_back(entries_.at(seq).path);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::getCandidates(const ZkDbObjectId& leaf,
                                                 std::vector<TevObjectPath>& paths) const {
    auto it = byLeaf_.find(leaf);
    if (it == byLeaf_.end()) return Zkad::eKeyNotFound;
    std::vector<const Entry*> hits;
    const uint64_t visit = ++lastVisit_;
    for (uint64_t seq : it->second) {
        const Entry& own = entries_.at(seq);
        if (own.placed) collectInBox(own.extents, visit, hits);
    }
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [&](const Entry* e) { return e->path.leaf == leaf; }),
               hits.end());
    appendInOrder(hits, paths);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::unitsChanged(int oldCode, int newCode) {
    if (oldCode == newCode) return Zkad::eOk;
    const double factor = tevUnitsPerInch(newCode) / tevUnitsPerInch(oldCode);
    if (std::isfinite(factor) && factor > 0.0) cellSize_ *= factor;
    cells_.clear();
    levelCounts_.clear();
    oversized_.clear();
    for (auto& e : entries_) {
        e.second.cells.clear();
        e.second.oversized = false;
        measure(e.second);
    }
    return Zkad::eOk;
}

void TevSpatialIndex::clear() {
    entries_.clear();
    byPath_.clear();
    byLeaf_.clear();
    cells_.clear();
    levelCounts_.clear();
    oversized_.clear();
}

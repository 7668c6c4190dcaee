#include "tevbase/spatialindex.h"

#include "tevbase/units.h"
#include "zk/db/database.h"

#include <algorithm>
#include <cmath>

namespace {

// An entry or a query covering more cells than this is tested against every entry instead.
constexpr double kMaxCells = 4096.0;
constexpr int kMaxLevels = 16;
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

void TevSpatialIndex::place(uint64_t seq, Entry& e) {
    CellKey lo, hi;
    if (!cellRange(e.extents, levelFor(e.extents), lo, hi)) {
        e.oversized = true;
        oversized_.insert(seq);
        return;
    }
    for (int64_t x = lo[1]; x <= hi[1]; ++x)
        for (int64_t y = lo[2]; y <= hi[2]; ++y)
            for (int64_t z = lo[3]; z <= hi[3]; ++z) {
                CellKey key{lo[0], x, y, z};
                cells_[key].push_back(seq);
                e.cells.push_back(key);
            }
}

void TevSpatialIndex::unplace(uint64_t seq, Entry& e) {
    for (const CellKey& key : e.cells) {
        auto it = cells_.find(key);
        if (it == cells_.end()) continue;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), seq), list.end());
        if (list.empty()) cells_.erase(it);
    }
    e.cells.clear();
    if (e.oversized) oversized_.erase(seq);
    e.oversized = false;
    e.placed = false;
}

void TevSpatialIndex::measure(uint64_t seq, Entry& e) {
    unplace(seq, e);
    ZkDbExtents ext;
    if (e.path.getExtents(ext) != Zkad::eOk || ext.isEmpty()) return;
    e.extents = ext;
    e.placed = true;
    place(seq, e);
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
        measure(found->second, entries_[found->second]);
        return Zkad::eOk;
    }
    const uint64_t seq = nextSeq_++;
    Entry& e = entries_[seq];
    e.path = path;
    e.path.drawing = db_;
    byPath_[path] = seq;
    byLeaf_[path.leaf].insert(seq);
    measure(seq, e);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::updateId(const ZkDbObjectId& id) {
    auto it = byLeaf_.find(id);
    if (it == byLeaf_.end()) return Zkad::eKeyNotFound;
    for (uint64_t seq : it->second)
        measure(seq, entries_[seq]);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::updatePath(const TevObjectPath& path) {
    auto it = byPath_.find(path);
    if (it == byPath_.end()) return Zkad::eKeyNotFound;
    measure(it->second, entries_[it->second]);
    return Zkad::eOk;
}

void TevSpatialIndex::eraseEntry(uint64_t seq) {
    auto it = entries_.find(seq);
    if (it == entries_.end()) return;
    Entry& e = it->second;
    unplace(seq, e);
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

void TevSpatialIndex::collectInBox(const ZkDbExtents& box, std::set<uint64_t>& hits) const {
    std::set<uint64_t> near(oversized_.begin(), oversized_.end());
    bool scanAll = false;
    for (int level = 0; level < levels_ && !scanAll; ++level) {
        CellKey lo, hi;
        if (!cellRange(box, level, lo, hi)) {
            scanAll = true;
            break;
        }
        for (int64_t x = lo[1]; x <= hi[1]; ++x)
            for (int64_t y = lo[2]; y <= hi[2]; ++y)
                for (int64_t z = lo[3]; z <= hi[3]; ++z) {
                    auto it = cells_.find(CellKey{level, x, y, z});
                    if (it != cells_.end()) near.insert(it->second.begin(), it->second.end());
                }
    }
    if (scanAll)
        for (const auto& e : entries_)
            if (e.second.placed) near.insert(e.first);
    for (uint64_t seq : near) {
        const Entry& e = entries_.at(seq);
        if (e.placed && extentsMeet(e.extents, box)) hits.insert(seq);
    }
}

Zkad::ErrorStatus TevSpatialIndex::queryBox(const ZkGePoint3d& minPt, const ZkGePoint3d& maxPt,
                                            std::vector<TevObjectPath>& paths) const {
    ZkDbExtents box;
    box.addPoint(minPt);
    box.addPoint(maxPt);
    std::set<uint64_t> hits;
    collectInBox(box, hits);
    for (uint64_t seq : hits)
        paths.push_back(entries_.at(seq).path);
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
    std::set<uint64_t> hits;
    for (uint64_t seq : it->second) {
        const Entry& own = entries_.at(seq);
        if (own.placed) collectInBox(own.extents, hits);
    }
    for (uint64_t seq : hits) {
        const Entry& e = entries_.at(seq);
        if (e.path.leaf != leaf) paths.push_back(e.path);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::unitsChanged(int oldCode, int newCode) {
    if (oldCode == newCode) return Zkad::eOk;
    const double factor = tevUnitsPerInch(newCode) / tevUnitsPerInch(oldCode);
    if (std::isfinite(factor) && factor > 0.0) cellSize_ *= factor;
    cells_.clear();
    oversized_.clear();
    for (auto& e : entries_) {
        e.second.cells.clear();
        e.second.oversized = false;
        measure(e.first, e.second);
    }
    return Zkad::eOk;
}

void TevSpatialIndex::clear() {
    entries_.clear();
    byPath_.clear();
    byLeaf_.clear();
    cells_.clear();
    oversized_.clear();
}

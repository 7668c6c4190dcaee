#include "tevbase/spatialindex.h"

#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/db/readrecorder.h"
#include "zk/db/regionstamps.h"
#include "zk/ge/boundblock.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// An entry or a query covering more cells than this is tested against every entry instead.
constexpr double kMaxCells = 4096.0;
// The most bands a block's read notes at one scale: a view box seen from the side passes through
// a row of them, which at the finest scale stays far below this in a drawing of some thousands
// of members, so that an edit ends the lines of the members whose boxes pass near it and not
// those of every member in a coarse band around it.
constexpr size_t kMaxBandsNoted = 256;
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

// The last cell an interval ending at value reaches into: a value on a cell's face ends the
// interval in the cell before it.
int64_t lastCellCoordinate(double value, double size) {
    double c = std::ceil(value / size) - 1.0;
    c = std::max(-kMaxCellCoordinate, std::min(kMaxCellCoordinate, c));
    return static_cast<int64_t>(c);
}

bool sameExtents(const ZkDbExtents& a, const ZkDbExtents& b) {
    return a.minPoint == b.minPoint && a.maxPoint == b.maxPoint;
}

// The largest change stamp of a path's leaf and containers: any change of one of them gives it a
// number larger than every earlier one (zk/db/readrecorder.h), so a path whose number is the one
// it was measured at has not changed since. kZkDbNoObjectStamp when one of them lies in a drawing
// that has gone.
uint64_t pathStamp(const TevObjectPath& path) {
    uint64_t stamp = zkdbChangeStamp(path.leaf);
    for (const ZkDbObjectId& container : path.containers) {
        if (stamp == kZkDbNoObjectStamp) break;
        stamp = std::max(stamp, zkdbChangeStamp(container));
    }
    return stamp;
}

bool extentsMeet(const ZkDbExtents& a, const ZkDbExtents& b) {
    const double t = ZkGeContext::gTol.equalPoint();
    return !(b.minPoint.x - t > a.maxPoint.x || b.maxPoint.x + t < a.minPoint.x ||
             b.minPoint.y - t > a.maxPoint.y || b.maxPoint.y + t < a.minPoint.y ||
             b.minPoint.z - t > a.maxPoint.z || b.maxPoint.z + t < a.minPoint.z);
}

} // namespace

namespace {

// Spreads a 64-bit value over all its bits, so that the tables' low bits depend on all of it.
size_t mixBits(uint64_t h) {
    h ^= h >> 31;
    h *= 0xbf58476d1ce4e5b9ull;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebull;
    h ^= h >> 31;
    return static_cast<size_t>(h);
}

} // namespace

size_t TevSpatialIndex::CellKeyHash::operator()(const CellKey& k) const noexcept {
    const uint64_t h = static_cast<uint64_t>(k[0]) * 0x9e3779b97f4a7c15ull +
                       static_cast<uint64_t>(k[1]) * 0xc2b2ae3d27d4eb4full +
                       static_cast<uint64_t>(k[2]) * 0x165667b19e3779f9ull +
                       static_cast<uint64_t>(k[3]) * 0x27d4eb2f165667c5ull;
    return mixBits(h);
}

size_t TevSpatialIndex::LeafHash::operator()(const ZkDbObjectId& id) const noexcept {
    return mixBits(id.handle() ^
                   (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(id.database())) << 16));
}

template <class Key, class Hash>
size_t TevSpatialIndex::Table<Key, Hash>::locate(const Key& key) const {
    const size_t mask = slots_.size() - 1;
    size_t i = home(key);
    while (slots_[i].value != kNone && !(slots_[i].key == key))
        i = (i + 1) & mask;
    return i;
}

template <class Key, class Hash>
uint32_t TevSpatialIndex::Table<Key, Hash>::find(const Key& key) const {
    if (size_ == 0) return kNone;
    return slots_[locate(key)].value;
}

template <class Key, class Hash>
void TevSpatialIndex::Table<Key, Hash>::set(const Key& key, uint32_t value) {
    exchange(key, value);
}

template <class Key, class Hash>
uint32_t TevSpatialIndex::Table<Key, Hash>::exchange(const Key& key, uint32_t value) {
    // At most seven tenths full, so that runs of occupied slots stay short.
    if ((size_ + 1) * 10 > slots_.size() * 7) grow();
    Slot& slot = slots_[locate(key)];
    const uint32_t stored = slot.value;
    if (stored == kNone) {
        slot.key = key;
        ++size_;
    }
    slot.value = value;
    return stored;
}

template <class Key, class Hash> void TevSpatialIndex::Table<Key, Hash>::erase(const Key& key) {
    if (size_ == 0) return;
    size_t hole = locate(key);
    if (slots_[hole].value == kNone) return;
    --size_;
    // Each later slot of the run moves into the hole unless its home lies after the hole (then
    // a lookup from its home would no longer pass through it).
    const size_t mask = slots_.size() - 1;
    for (size_t j = (hole + 1) & mask; slots_[j].value != kNone; j = (j + 1) & mask) {
        const size_t k = home(slots_[j].key);
        const bool staysAfterHole = hole <= j ? (hole < k && k <= j) : (hole < k || k <= j);
        if (staysAfterHole) continue;
        slots_[hole] = slots_[j];
        hole = j;
    }
    slots_[hole] = Slot();
}

template <class Key, class Hash> void TevSpatialIndex::Table<Key, Hash>::clear() {
    std::vector<Slot>().swap(slots_);
    size_ = 0;
}

template <class Key, class Hash> void TevSpatialIndex::Table<Key, Hash>::grow() {
    rehash(std::max<size_t>(16, slots_.size() * 2));
}

template <class Key, class Hash> void TevSpatialIndex::Table<Key, Hash>::reserve(size_t keys) {
    // Slot numbers are 32 bits: no table holds more keys than they number.
    keys = std::min<size_t>(keys, kNone);
    size_t slotCount = std::max<size_t>(16, slots_.size());
    while (keys * 10 > slotCount * 7)
        slotCount *= 2;
    if (slotCount > slots_.size()) rehash(slotCount);
}

template <class Key, class Hash> void TevSpatialIndex::Table<Key, Hash>::rehash(size_t slotCount) {
    std::vector<Slot> old(slotCount);
    old.swap(slots_);
    for (const Slot& slot : old)
        if (slot.value != kNone) slots_[locate(slot.key)] = slot;
}

TevSpatialIndex::TevSpatialIndex(ZkDbDatabase* db, int levels, double cellSize)
    : db_(db), levels_(std::max(1, std::min(kMaxLevels, levels))),
      cellSize_(std::isfinite(cellSize) && cellSize > 0.0 ? cellSize : 1.0),
      measuredScale_(db ? db->annotationScale() : 0.0) {}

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

bool TevSpatialIndex::cellRange(const ZkDbExtents& ext, int level, double margin, CellKey& lo,
                                CellKey& hi) const {
    const double size = levelCellSize(level);
    const double mins[3] = {ext.minPoint.x - margin, ext.minPoint.y - margin,
                            ext.minPoint.z - margin};
    const double maxs[3] = {ext.maxPoint.x + margin, ext.maxPoint.y + margin,
                            ext.maxPoint.z + margin};
    lo[0] = hi[0] = level;
    double count = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        lo[axis + 1] = cellCoordinate(mins[axis], size);
        hi[axis + 1] = cellCoordinate(maxs[axis], size);
        count *= static_cast<double>(hi[axis + 1] - lo[axis + 1]) + 1.0;
    }
    return count <= kMaxCells;
}

uint32_t TevSpatialIndex::findPath(const TevObjectPath& path) const {
    uint32_t slot = leaves_.find(path.leaf);
    while (slot != kNone && entry(slot).path.containers != path.containers)
        slot = entry(slot).nextOfLeaf;
    return slot;
}

void TevSpatialIndex::listInCell(const CellKey& key, uint32_t slot) {
    uint32_t link = freeLinks_;
    if (link != kNone) {
        freeLinks_ = links_[link].next;
    } else {
        link = static_cast<uint32_t>(links_.size());
        links_.push_back(Link());
    }
    // Order inside a cell does not matter: queries sort what they find.
    links_[link].entry = slot;
    links_[link].next = cells_.exchange(key, link);
}

void TevSpatialIndex::unlistFromCell(const CellKey& key, uint32_t slot) {
    const uint32_t first = cells_.find(key);
    uint32_t previous = kNone;
    for (uint32_t link = first; link != kNone; previous = link, link = links_[link].next) {
        if (links_[link].entry != slot) continue;
        const uint32_t next = links_[link].next;
        if (previous != kNone)
            links_[previous].next = next;
        else if (next != kNone)
            cells_.set(key, next);
        else
            cells_.erase(key);
        links_[link].next = freeLinks_;
        freeLinks_ = link;
        return;
    }
}

void TevSpatialIndex::place(uint32_t slot) {
    Entry& e = entry(slot);
    CellKey lo, hi;
    int level = levelFor(e.extents);
    // An entry is listed in the cells its extents cover; queries widen their box by the
    // tolerance instead, so that an entry within the tolerance of a box is still met, and an
    // entry on a cell's edge is listed in one cell, not in both.
    while (!cellRange(e.extents, level, 0.0, lo, hi)) {
        if (++level > kMaxOverflowLevel) {
            e.oversized = true;
            oversized_.push_back(slot);
            return;
        }
    }
    ++levelCounts_[level];
    e.lo = lo;
    e.hi = hi;
    e.inCells = true;
    for (int64_t x = lo[1]; x <= hi[1]; ++x)
        for (int64_t y = lo[2]; y <= hi[2]; ++y)
            for (int64_t z = lo[3]; z <= hi[3]; ++z)
                listInCell(CellKey{lo[0], x, y, z}, slot);
}

void TevSpatialIndex::unplace(uint32_t slot) {
    Entry& e = entry(slot);
    if (e.inCells) {
        for (int64_t x = e.lo[1]; x <= e.hi[1]; ++x)
            for (int64_t y = e.lo[2]; y <= e.hi[2]; ++y)
                for (int64_t z = e.lo[3]; z <= e.hi[3]; ++z)
                    unlistFromCell(CellKey{e.lo[0], x, y, z}, slot);
        auto level = levelCounts_.find(static_cast<int>(e.lo[0]));
        if (level != levelCounts_.end() && --level->second == 0) levelCounts_.erase(level);
        e.inCells = false;
    }
    if (e.oversized) {
        auto at = std::find(oversized_.begin(), oversized_.end(), slot);
        if (at != oversized_.end()) {
            *at = oversized_.back();
            oversized_.pop_back();
        }
    }
    e.oversized = false;
    e.placed = false;
}

bool TevSpatialIndex::measureSources(uint32_t slot, ZkDbExtents& ext) {
    // Measuring opens the leaf: the entry is looked up again afterwards rather than held.
    Zkad::ErrorStatus es;
    ZkDbReadRecorder::Reads reads;
    // Taken before the measure, so that a change made while measuring is measured again.
    const uint64_t stamp = pathStamp(entry(slot).path);
    ++measures_;
    {
        ZkDbReadRecorder recorder;
        es = entry(slot).path.getExtents(ext);
        reads = recorder.reads();
    }
    Entry& e = entry(slot);
    e.measuredAt = 0;
    for (const auto& read : reads) {
        // The leaf's and its containers' own changes reach the index through their notices.
        if (read.first == e.path.leaf ||
            std::find(e.path.containers.begin(), e.path.containers.end(), read.first) !=
                e.path.containers.end())
            continue;
        Source& source = sources_[read.first];
        // The earliest stamp stays, so that a change after it reaches every entry that read it.
        if (source.readers.empty()) source.stamp = read.second;
        source.readers.emplace(slot, e.seq);
    }
    if (es != Zkad::eOk || ext.isEmpty()) return false;
    if (stamp != kZkDbNoObjectStamp) e.measuredAt = stamp;
    return true;
}

void TevSpatialIndex::placeAt(uint32_t slot, const ZkDbExtents& ext) {
    if (!ext.isEmpty() &&
        (bounds_.isEmpty() || ext.minPoint.x < bounds_.minPoint.x ||
         ext.minPoint.y < bounds_.minPoint.y || ext.minPoint.z < bounds_.minPoint.z ||
         ext.maxPoint.x > bounds_.maxPoint.x || ext.maxPoint.y > bounds_.maxPoint.y ||
         ext.maxPoint.z > bounds_.maxPoint.z)) {
        // Grown with room to spare on each side the extents went past, a cell or an eighth of
        // the bounds' size along that axis, so that a drawing growing member by member renews
        // the bounds now and then, not each time; a side not passed stays where it is (a flat
        // drawing's bounds stay flat however often they grow).
        ZkDbExtents grown = bounds_;
        grown.addExt(ext);
        const ZkGeVector3d size = grown.maxPoint - grown.minPoint;
        const double sizes[3] = {size.x, size.y, size.z};
        double* mins[3] = {&grown.minPoint.x, &grown.minPoint.y, &grown.minPoint.z};
        double* maxs[3] = {&grown.maxPoint.x, &grown.maxPoint.y, &grown.maxPoint.z};
        const double extMins[3] = {ext.minPoint.x, ext.minPoint.y, ext.minPoint.z};
        const double extMaxs[3] = {ext.maxPoint.x, ext.maxPoint.y, ext.maxPoint.z};
        const double boundMins[3] = {bounds_.minPoint.x, bounds_.minPoint.y, bounds_.minPoint.z};
        const double boundMaxs[3] = {bounds_.maxPoint.x, bounds_.maxPoint.y, bounds_.maxPoint.z};
        const bool first = bounds_.isEmpty();
        for (int axis = 0; axis < 3; ++axis) {
            const double room = std::max(cellSize_, 0.125 * sizes[axis]);
            if (!std::isfinite(room)) continue;
            if (first || extMins[axis] < boundMins[axis]) *mins[axis] -= room;
            if (first || extMaxs[axis] > boundMaxs[axis]) *maxs[axis] += room;
        }
        bounds_ = grown;
        zkdbNoteDrawingValueChanged(db_, ZkDbDrawingValue::kMemberBounds);
    }
    const Entry& before = entry(slot);
    if (!before.placed || !sameExtents(before.extents, ext))
        indexChanged(before.placed ? before.extents : ZkDbExtents(), ext);
    unplace(slot);
    Entry& e = entry(slot);
    e.extents = ext;
    e.placed = true;
    place(slot);
}

void TevSpatialIndex::measure(uint32_t slot) {
    ZkDbExtents ext;
    if (measureSources(slot, ext)) {
        placeAt(slot, ext);
        return;
    }
    if (entry(slot).placed) indexChanged(entry(slot).extents);
    unplace(slot);
}

namespace {

// A key of integer coordinates under a salt of their kind: each coordinate is mixed into what
// the ones before it made, so that coordinates that differ anywhere share a key by chance alone.
// (The products of the coordinates with constants XORed together are the same for (x, y) and
// (-x, -y) whenever x and y hold the same power of two: a band and the band opposite it across
// the origin shared a key, and an edit of the one ended what was made over the other.)
uint64_t coordinateKey(uint64_t salt, std::initializer_list<int64_t> coordinates) {
    uint64_t h = mixBits(salt);
    for (const int64_t c : coordinates)
        h = mixBits(h ^ static_cast<uint64_t>(c));
    return h;
}

uint64_t regionKey(int64_t x, int64_t y) {
    return coordinateKey(0x9e3779b97f4a7c15ull, {x, y});
}

// A band's key: apart from the regions' keys by a salt of its own, with its scale mixed in (a
// shared key only ends values more often). The key of the bands of a scale as a whole (they were
// laid out anew, or a member too large for them entered, moved or left) is that of a band beyond
// every cell coordinate.
constexpr int64_t kAllBands = INT64_MIN;
uint64_t bandKey(int level, int64_t x, int64_t y, int64_t z) {
    return coordinateKey(0xd6e8feb86659fd93ull, {level, x, y, z});
}

// The key of a row at a scale (see TevSpatialIndex::rowSize): the cubes of the row's side along
// the world axis `axis` whose other two coordinates (in axis order) are c1 and c2, the whole
// length of the index. A view box along a world axis (a drawing seen from the side) passes along
// rows, through more bands than a read notes one by one; it notes its rows instead, and a
// member's change renews the rows it passes into at every scale. Apart from the bands' keys by a
// salt of its own.
uint64_t rowKey(int scale, int axis, int64_t c1, int64_t c2) {
    return coordinateKey(0x5851f42d4c957f2dull, {scale, axis, c1, c2});
}

// Whether a block meets world-axis boxes, as ZkGeBoundBlock3d::isDisjoint tells it (the same
// separating axes, projections and slack), with what does not change from box to box worked out
// once: a view box's read tests it against thousands of bands. A box's edges lie along the world
// axes, so the axes that cross them with the block's edges are taken along the world axes too
// (whatever the box's size: a separation along an axis does not depend on its length).
class BlockMeetsBoxes {
public:
    explicit BlockMeetsBoxes(const ZkGeBoundBlock3d& block)
        : base_(block.getBasePoint()), box_(block.isBox()),
          tolerance_(ZkGeContext::gTol.equalPoint()) {
        block.getMinMaxPoints(lo_, hi_);
        const ZkGeVector3d a[3] = {block.getDirection1(), block.getDirection2(),
                                   block.getDirection3()};
        half_ = (a[0] + a[1] + a[2]) * 0.5;
        const ZkGeVector3d world[3] = {ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                                       ZkGeVector3d::kZAxis};
        auto add = [&](const ZkGeVector3d& n, double edges) {
            const double length = n.length();
            // An axis from two edges (nearly) along each other says nothing the others do not.
            if (!(length > 1e-12 * edges)) return;
            Axis axis;
            axis.n = n;
            axis.length = length;
            for (const ZkGeVector3d& t : a) {
                axis.blockRadius += std::fabs(t.dotProduct(n));
                axis.blockSize +=
                    std::fabs(t.x * n.x) + std::fabs(t.y * n.y) + std::fabs(t.z * n.z);
            }
            axes_.push_back(axis);
        };
        for (int i = 0; i < 3; ++i) {
            add(a[i].crossProduct(a[(i + 1) % 3]), a[i].length() * a[(i + 1) % 3].length());
            add(world[i], 1.0);
        }
        for (const ZkGeVector3d& ai : a)
            for (const ZkGeVector3d& w : world)
                add(ai.crossProduct(w), ai.length());
    }

    // Whether the block meets the box from lo to hi (not told apart from it).
    bool meets(const ZkGePoint3d& lo, const ZkGePoint3d& hi) const {
        const double e = tolerance_;
        if (lo.x - e > hi_.x || hi.x + e < lo_.x || lo.y - e > hi_.y || hi.y + e < lo_.y ||
            lo.z - e > hi_.z || hi.z + e < lo_.z)
            return false;
        if (box_) return true;
        const ZkGeVector3d sides = hi - lo;
        const ZkGeVector3d between = (lo - base_) + (sides * 0.5 - half_);
        for (const Axis& axis : axes_) {
            const ZkGeVector3d& n = axis.n;
            const double boxRadius =
                std::fabs(sides.x * n.x) + std::fabs(sides.y * n.y) + std::fabs(sides.z * n.z);
            const double size = std::fabs(between.x * n.x) + std::fabs(between.y * n.y) +
                                std::fabs(between.z * n.z) + axis.blockSize + boxRadius;
            const double slack =
                e * axis.length + 16.0 * std::numeric_limits<double>::epsilon() * size;
            if (std::fabs(between.dotProduct(n)) > 0.5 * (axis.blockRadius + boxRadius) + slack)
                return false;
        }
        return true;
    }

private:
    struct Axis {
        ZkGeVector3d n;
        double length = 0.0;
        double blockRadius = 0.0; // the block's edges projected, added up
        double blockSize = 0.0;   // the same, each coordinate's product taken apart
    };
    ZkGePoint3d base_, lo_, hi_;
    ZkGeVector3d half_;
    bool box_ = true;
    double tolerance_ = 0.0;
    std::vector<Axis> axes_;
};

} // namespace

double TevSpatialIndex::regionSize() const {
    return cellSize_ * kRegionCells;
}

bool TevSpatialIndex::regionRange(const ZkDbExtents& ext, int64_t lo[2], int64_t hi[2]) const {
    const double size = regionSize();
    if (ext.isEmpty() || !(size > 0.0)) return false;
    // Widened as a query widens its box, so that an entry a query meets across a region's
    // border lies in one of the query's regions.
    const double margin = ZkGeContext::gTol.equalPoint();
    lo[0] = cellCoordinate(ext.minPoint.x - margin, size);
    hi[0] = cellCoordinate(ext.maxPoint.x + margin, size);
    lo[1] = cellCoordinate(ext.minPoint.y - margin, size);
    hi[1] = cellCoordinate(ext.maxPoint.y + margin, size);
    const double count =
        (static_cast<double>(hi[0] - lo[0]) + 1.0) * (static_cast<double>(hi[1] - lo[1]) + 1.0);
    return count <= kMaxRegionsNoted;
}

double TevSpatialIndex::bandSize(int level) const {
    double size = cellSize_;
    for (int k = 0; k < level; ++k)
        size *= kBandScale;
    return size;
}

bool TevSpatialIndex::bandRange(const ZkDbExtents& ext, int level, double limit, int64_t lo[3],
                                int64_t hi[3], bool widened) const {
    return cubeRange(ext, bandSize(level), limit, lo, hi, widened);
}

double TevSpatialIndex::rowSize(int scale) const {
    double size = cellSize_ / kRowSplit;
    for (int k = 0; k < scale; ++k)
        size *= kRowSplit;
    return size;
}

bool TevSpatialIndex::cubeRange(const ZkDbExtents& ext, double size, double limit, int64_t lo[3],
                                int64_t hi[3], bool widened) const {
    if (ext.isEmpty() || !(size > 0.0)) return false;
    const double margin = ZkGeContext::gTol.equalPoint();
    const double mins[3] = {ext.minPoint.x, ext.minPoint.y, ext.minPoint.z};
    const double maxs[3] = {ext.maxPoint.x, ext.maxPoint.y, ext.maxPoint.z};
    double count = 1.0;
    for (int axis = 0; axis < 3; ++axis) {
        if (widened) {
            // Every band the extents touch, a band whose face they only reach too (far from the
            // origin the tolerance is lost in the coordinates' rounding).
            lo[axis] = std::min(cellCoordinate(mins[axis] - margin, size),
                                lastCellCoordinate(mins[axis], size));
            hi[axis] = cellCoordinate(maxs[axis] + margin, size);
        } else {
            // The bands the extents pass into: an end that lies on a band's face (a duct on the
            // floor) does not reach the band beyond it.
            lo[axis] = cellCoordinate(mins[axis], size);
            hi[axis] = std::max(lo[axis], lastCellCoordinate(maxs[axis], size));
        }
        count *= static_cast<double>(hi[axis] - lo[axis]) + 1.0;
    }
    return count <= limit;
}

void TevSpatialIndex::indexChanged(const ZkDbExtents& was, const ZkDbExtents& is) const {
    zkdbNoteDrawingValueChanged(db_, ZkDbDrawingValue::kMemberIndex);
    // While no read holds the stamp of any region (an open placing every member, a drawing built
    // and not yet viewed), naming the regions would renew nothing: only the values as a whole
    // are renewed.
    const bool regionsWatched = zkdbDrawingRegionsWatched(db_);
    for (const ZkDbExtents* ext : {&was, &is}) {
        if (ext->isEmpty()) continue;
        int64_t lo[3], hi[3];
        // An entry over more regions than a query notes reaches every query through the
        // regions as a whole.
        if (!regionRange(*ext, lo, hi)) {
            zkdbNoteDrawingValueChanged(db_, ZkDbDrawingValue::kMemberRegions);
        } else if (regionsWatched) {
            for (int64_t x = lo[0]; x <= hi[0]; ++x)
                for (int64_t y = lo[1]; y <= hi[1]; ++y)
                    zkdbNoteDrawingRegionChanged(db_, regionKey(x, y));
        }
        if (!regionsWatched) continue;
        // Its bands at every scale; too many at one, the bands of that scale as a whole. The
        // bands it passes into, not widened: every point of it lies in one of them (bands are
        // closed), and a read notes every band the block meets, each widened by the tolerance,
        // so that a member a query meets there is in a band the read noted; and a member that
        // rests on a band's face (a duct on the floor at z = 0) does not renew the band beyond
        // the face, where other members' view boxes pass.
        for (int level = 0; level < kBandLevels; ++level) {
            if (!bandRange(*ext, level, kMaxBandsChanged, lo, hi, false)) {
                zkdbNoteDrawingRegionChanged(db_, bandKey(level, kAllBands, kAllBands, kAllBands));
                continue;
            }
            for (int64_t x = lo[0]; x <= hi[0]; ++x)
                for (int64_t y = lo[1]; y <= hi[1]; ++y)
                    for (int64_t z = lo[2]; z <= hi[2]; ++z)
                        zkdbNoteDrawingRegionChanged(db_, bandKey(level, x, y, z));
            // The rows it passes into along each axis, at every scale; too many along one axis,
            // the finest bands as a whole (which every read of rows notes).
            if (level == 0)
                for (int scale = 0; scale < kRowScales; ++scale) {
                    int64_t rowLo[3], rowHi[3];
                    cubeRange(*ext, rowSize(scale), std::numeric_limits<double>::infinity(), rowLo,
                              rowHi, false);
                    for (int axis = 0; axis < 3; ++axis) {
                        const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
                        const int first = std::min(a1, a2), second = std::max(a1, a2);
                        if ((static_cast<double>(rowHi[first] - rowLo[first]) + 1.0) *
                                (static_cast<double>(rowHi[second] - rowLo[second]) + 1.0) >
                            kMaxBandsChanged) {
                            zkdbNoteDrawingRegionChanged(
                                db_, bandKey(0, kAllBands, kAllBands, kAllBands));
                            continue;
                        }
                        for (int64_t c1 = rowLo[first]; c1 <= rowHi[first]; ++c1)
                            for (int64_t c2 = rowLo[second]; c2 <= rowHi[second]; ++c2)
                                zkdbNoteDrawingRegionChanged(db_, rowKey(scale, axis, c1, c2));
                    }
                }
        }
    }
}

void TevSpatialIndex::noteRegionsRead(const ZkGePoint3d& minPt, const ZkGePoint3d& maxPt) const {
    if (!db_ || !ZkDbReadRecorder::anyRecording()) return;
    ZkDbExtents box;
    box.addPoint(minPt);
    box.addPoint(maxPt);
    int64_t lo[2], hi[2];
    if (!regionRange(box, lo, hi)) {
        ZkDbReadRecorder::noteDrawingValue(db_, ZkDbDrawingValue::kMemberIndex);
        return;
    }
    ZkDbReadRecorder::noteDrawingValue(db_, ZkDbDrawingValue::kMemberRegions);
    for (int64_t x = lo[0]; x <= hi[0]; ++x)
        for (int64_t y = lo[1]; y <= hi[1]; ++y)
            ZkDbReadRecorder::noteOpen(zkdbDrawingRegionId(db_, regionKey(x, y)));
}

void TevSpatialIndex::refreshChanged() {
    // A measure that asks the index itself is answered from the entries as they stand.
    static std::vector<const TevSpatialIndex*> refreshing;
    if (std::find(refreshing.begin(), refreshing.end(), this) != refreshing.end()) return;
    struct Refreshing {
        const TevSpatialIndex* index;
        explicit Refreshing(const TevSpatialIndex* i) : index(i) { refreshing.push_back(i); }
        ~Refreshing() { refreshing.erase(std::find(refreshing.begin(), refreshing.end(), index)); }
    } scope(this);
    std::vector<uint32_t> stale;
    if (db_ && db_->annotationScale() != measuredScale_) {
        measuredScale_ = db_->annotationScale();
        for (uint32_t slot = 0; slot < slotCount_; ++slot)
            if (entry(slot).seq != 0) stale.push_back(slot);
        sources_.clear();
    } else {
        for (auto it = sources_.begin(); it != sources_.end();) {
            const ZkDbObjectId& id = it->first;
            // A source in a drawing that has gone (an external reference reloaded or unloaded)
            // is changed, and not looked at.
            const bool live = zkdbDrawingIsLive(id.database());
            if (live && zkdbChangeStamp(id) == it->second.stamp) {
                ++it;
                continue;
            }
            // An object open for write is looked at once its change has ended.
            const ZkDbObject* obj = live ? id.database()->objectAt(id.handle()) : nullptr;
            if (obj && obj->isWriteEnabled()) {
                ++it;
                continue;
            }
            for (const auto& reader : it->second.readers)
                if (entry(reader.first).seq == reader.second) stale.push_back(reader.first);
            it = sources_.erase(it);
        }
    }
    std::sort(stale.begin(), stale.end());
    stale.erase(std::unique(stale.begin(), stale.end()), stale.end());
    for (uint32_t slot : stale) {
        ZkDbExtents ext;
        if (measureSources(slot, ext)) placeAt(slot, ext);
    }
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

    const uint32_t found = findPath(path);
    if (found != kNone) {
        // Placed where its leaf and containers stood when last measured: a change of either
        // reaches the index through its notice, and a change of anything else the measure read
        // through the next query (refreshChanged).
        const Entry& e = entry(found);
        if (!e.placed || e.measuredAt == 0 || pathStamp(e.path) != e.measuredAt) measure(found);
        return Zkad::eOk;
    }
    uint32_t slot;
    if (!freeEntries_.empty()) {
        slot = freeEntries_.back();
        freeEntries_.pop_back();
    } else {
        // Entries live in chunks that never move: a growing index copies nothing.
        slot = slotCount_++;
        if ((slot >> kChunkBits) == chunks_.size())
            chunks_.push_back(std::make_unique<Entry[]>(size_t(1) << kChunkBits));
    }
    Entry& e = entry(slot);
    e.seq = nextSeq_++;
    e.path = path;
    e.path.drawing = db_;
    ++count_;
    // The leaf's paths are chained in the order they were added.
    const uint32_t first = leaves_.find(path.leaf);
    if (first == kNone) {
        leaves_.set(path.leaf, slot);
    } else {
        uint32_t last = first;
        while (entry(last).nextOfLeaf != kNone)
            last = entry(last).nextOfLeaf;
        entry(last).nextOfLeaf = slot;
    }
    // A path found through its leaf is an answer of the index even before it is measured.
    indexChanged();
    measure(slot);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::updateId(const ZkDbObjectId& id) {
    uint32_t slot = leaves_.find(id);
    if (slot == kNone) return Zkad::eKeyNotFound;
    for (; slot != kNone; slot = entry(slot).nextOfLeaf)
        measure(slot);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::updatePath(const TevObjectPath& path) {
    const uint32_t slot = findPath(path);
    if (slot == kNone) return Zkad::eKeyNotFound;
    measure(slot);
    return Zkad::eOk;
}

void TevSpatialIndex::eraseEntry(uint32_t slot) {
    indexChanged(entry(slot).placed ? entry(slot).extents : ZkDbExtents());
    unplace(slot);
    Entry& e = entry(slot);
    const uint32_t first = leaves_.find(e.path.leaf);
    if (first == slot) {
        if (e.nextOfLeaf != kNone)
            leaves_.set(e.path.leaf, e.nextOfLeaf);
        else
            leaves_.erase(e.path.leaf);
    } else {
        uint32_t previous = first;
        while (previous != kNone && entry(previous).nextOfLeaf != slot)
            previous = entry(previous).nextOfLeaf;
        if (previous != kNone) entry(previous).nextOfLeaf = e.nextOfLeaf;
    }
    e = Entry();
    freeEntries_.push_back(slot);
    --count_;
}

Zkad::ErrorStatus TevSpatialIndex::removeId(const ZkDbObjectId& id) {
    uint32_t slot = leaves_.find(id);
    if (slot == kNone) return Zkad::eKeyNotFound;
    while (slot != kNone) {
        const uint32_t next = entry(slot).nextOfLeaf;
        eraseEntry(slot);
        slot = next;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::removePath(const TevObjectPath& path) {
    const uint32_t slot = findPath(path);
    if (slot == kNone) return Zkad::eKeyNotFound;
    eraseEntry(slot);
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
        if (!cellRange(box, grid.first, ZkGeContext::gTol.equalPoint(), r.lo, r.hi)) {
            scanAll = true;
            break;
        }
        double count = 1.0;
        for (int axis = 1; axis < 4; ++axis)
            count *= static_cast<double>(r.hi[axis] - r.lo[axis]) + 1.0;
        cells += count;
        ranges.push_back(r);
    }
    if (cells > static_cast<double>(count_)) scanAll = true;
    if (scanAll) {
        for (uint32_t slot = 0; slot < slotCount_; ++slot)
            if (entry(slot).seq != 0) test(entry(slot));
        return;
    }
    for (const Range& r : ranges)
        for (int64_t x = r.lo[1]; x <= r.hi[1]; ++x)
            for (int64_t y = r.lo[2]; y <= r.hi[2]; ++y)
                for (int64_t z = r.lo[3]; z <= r.hi[3]; ++z)
                    for (uint32_t link = cells_.find(CellKey{r.lo[0], x, y, z}); link != kNone;
                         link = links_[link].next)
                        test(entry(links_[link].entry));
    for (uint32_t slot : oversized_)
        test(entry(slot));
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
    // Measures brought up to date do not change what the index holds, only where it is found.
    const_cast<TevSpatialIndex*>(this)->refreshChanged();
    ZkDbExtents box;
    box.addPoint(minPt);
    box.addPoint(maxPt);
    std::vector<const Entry*> hits;
    collectInBox(box, ++lastVisit_, hits);
    appendInOrder(hits, paths);
    return Zkad::eOk;
}

namespace {

// Narrows the range [t0, t1] of the parameter t to where lo <= a + t * d <= hi; false when
// nothing of it is left.
bool clipParameter(double a, double d, double lo, double hi, double& t0, double& t1) {
    if (d == 0.0) return a >= lo && a <= hi;
    double from = (lo - a) / d, to = (hi - a) / d;
    if (from > to) std::swap(from, to);
    t0 = std::max(t0, from);
    t1 = std::min(t1, to);
    return t0 <= t1;
}

// The world-axis hull of the part of the block within the box from lo to hi, clipped to that box;
// false when the block misses it. It holds that part (up to rounding), and more where the block
// crosses the box slantwise.
bool clipBlockToBox(const ZkGeBoundBlock3d& block, const double lo[3], const double hi[3],
                    ZkDbExtents& hull) {
    ZkGePoint3d base = block.getBasePoint();
    ZkGeVector3d edges[3] = {block.getDirection1(), block.getDirection2(), block.getDirection3()};
    // Each edge in turn is cut to the stretch along which the block's slice across it (the
    // other two edges whole) can meet the box: a prism reaching far along the view keeps the
    // stretch that passes through the drawing.
    for (int k = 0; k < 3; ++k) {
        double t0 = 0.0, t1 = 1.0;
        for (int axis = 0; axis < 3; ++axis) {
            const auto at = [axis](const ZkGeVector3d& v) {
                return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
            };
            const double b = axis == 0 ? base.x : axis == 1 ? base.y : base.z;
            double sliceLo = b, sliceHi = b;
            for (int other = 0; other < 3; ++other) {
                if (other == k) continue;
                sliceLo += std::min(0.0, at(edges[other]));
                sliceHi += std::max(0.0, at(edges[other]));
            }
            // The slice [sliceLo, sliceHi] + t * d meets [lo, hi] while
            // sliceLo + t d <= hi and sliceHi + t d >= lo.
            const double d = at(edges[k]);
            double u0 = t0, u1 = t1;
            if (!clipParameter(sliceLo, d, -1e308, hi[axis], u0, u1) ||
                !clipParameter(sliceHi, d, lo[axis], 1e308, u0, u1))
                return false;
            t0 = u0;
            t1 = u1;
        }
        base += edges[k] * t0;
        edges[k] = edges[k] * (t1 - t0);
    }
    ZkGePoint3d minPt, maxPt;
    ZkGeBoundBlock3d(base, edges[0], edges[1], edges[2]).getMinMaxPoints(minPt, maxPt);
    hull = ZkDbExtents();
    hull.addPoint(
        ZkGePoint3d(std::max(minPt.x, lo[0]), std::max(minPt.y, lo[1]), std::max(minPt.z, lo[2])));
    hull.addPoint(
        ZkGePoint3d(std::min(maxPt.x, hi[0]), std::min(maxPt.y, hi[1]), std::min(maxPt.z, hi[2])));
    return true;
}

} // namespace

bool TevSpatialIndex::clippedHull(const ZkGeBoundBlock3d& block, ZkDbExtents& hull) const {
    if (bounds_.isEmpty()) return false;
    const double margin = ZkGeContext::gTol.equalPoint();
    const double lo[3] = {bounds_.minPoint.x - margin, bounds_.minPoint.y - margin,
                          bounds_.minPoint.z - margin};
    const double hi[3] = {bounds_.maxPoint.x + margin, bounds_.maxPoint.y + margin,
                          bounds_.maxPoint.z + margin};
    return clipBlockToBox(block, lo, hi, hull);
}

Zkad::ErrorStatus TevSpatialIndex::queryBlock(const ZkGeBoundBlock3d& block,
                                              std::vector<TevObjectPath>& paths) const {
    const_cast<TevSpatialIndex*>(this)->refreshChanged();
    ZkDbExtents hull;
    if (!clippedHull(block, hull)) return Zkad::eOk;
    std::vector<const Entry*> hits;
    collectInBox(hull, ++lastVisit_, hits);
    if (!block.isBox()) {
        // The candidates met by the hull, kept when they meet the block itself.
        hits.erase(std::remove_if(hits.begin(), hits.end(),
                                  [&](const Entry* e) {
                                      return block.isDisjoint(ZkGeBoundBlock3d(
                                          e->extents.minPoint, e->extents.maxPoint));
                                  }),
                   hits.end());
    }
    appendInOrder(hits, paths);
    return Zkad::eOk;
}

namespace {
// The world axis a block's longest edge lies along (within a part in 1e12 of its length), or -1.
int worldAxisAlong(const ZkGeBoundBlock3d& block) {
    const ZkGeVector3d dirs[3] = {block.getDirection1(), block.getDirection2(),
                                  block.getDirection3()};
    const ZkGeVector3d* longest = &dirs[0];
    for (const ZkGeVector3d& d : dirs)
        if (d.length() > longest->length()) longest = &d;
    const double length = longest->length();
    if (!(length > 0.0)) return -1;
    const double c[3] = {longest->x, longest->y, longest->z};
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(c[(axis + 1) % 3]) <= 1e-12 * length &&
            std::fabs(c[(axis + 2) % 3]) <= 1e-12 * length)
            return axis;
    return -1;
}
} // namespace

void TevSpatialIndex::noteBlockRead(const ZkGeBoundBlock3d& block) const {
    if (!db_ || !ZkDbReadRecorder::anyRecording()) return;
    // What a block's read notes follows from the block, the bounds and the cell size alone: a
    // member's halo and the record of its dependents ask the same view box one after the other.
    LastBlockRead& last = lastBlockRead_;
    const ZkGeVector3d edges[3] = {block.getDirection1(), block.getDirection2(),
                                   block.getDirection3()};
    const bool same = last.made && last.base == block.getBasePoint() && last.edges[0] == edges[0] &&
                      last.edges[1] == edges[1] && last.edges[2] == edges[2] &&
                      sameExtents(last.bounds, bounds_) && last.cellSize == cellSize_;
    if (!same) {
        last.made = false;
        last.ids.clear();
        blockReads(block, last.ids);
        last.base = block.getBasePoint();
        for (int k = 0; k < 3; ++k)
            last.edges[k] = edges[k];
        last.bounds = bounds_;
        last.cellSize = cellSize_;
        last.made = true;
    }
    for (const ZkDbObjectId& id : last.ids)
        ZkDbReadRecorder::noteOpen(id);
}

void TevSpatialIndex::blockReads(const ZkGeBoundBlock3d& block,
                                 std::vector<ZkDbObjectId>& ids) const {
    ZkDbExtents hull;
    if (!clippedHull(block, hull)) {
        ids.push_back(zkdbDrawingValueId(db_, ZkDbDrawingValue::kMemberBounds));
        return;
    }
    // The bands noted lie within the bounds: a member that enters beyond them grows them.
    ZkGePoint3d minPt, maxPt;
    block.getMinMaxPoints(minPt, maxPt);
    if (hull.minPoint.x > minPt.x || hull.minPoint.y > minPt.y || hull.minPoint.z > minPt.z ||
        hull.maxPoint.x < maxPt.x || hull.maxPoint.y < maxPt.y || hull.maxPoint.z < maxPt.z)
        ids.push_back(zkdbDrawingValueId(db_, ZkDbDrawingValue::kMemberBounds));
    // The bands the block meets (a slanted block's hull covers more than it passes through; a
    // level one passes over a whole row of columns but through few heights): a member that
    // meets the block lies, where it meets it, in one of them. At the finest scale where they
    // are few enough; too many at every scale, the member index as a whole.
    const double margin = ZkGeContext::gTol.equalPoint();
    const BlockMeetsBoxes meets(block);
    // A block along a world axis (a view box seen from the side) passes along rows of the finest
    // bands, too many of them to note one by one: it notes the rows it meets within the hull
    // instead, at the finest scale where they are no more than the bands noted at most. False
    // for any other block, or when the rows are too many at every scale.
    const int axis = worldAxisAlong(block);
    ZkDbExtents searched; // the hull widened by the clip's rounding (below)
    auto noteRowsRead = [&]() -> bool {
        if (axis < 0) return false;
        const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
        const int first = std::min(a1, a2), second = std::max(a1, a2);
        int64_t lo[3], hi[3];
        int scale = 0;
        for (; scale < kRowScales; ++scale) {
            cubeRange(searched, rowSize(scale), std::numeric_limits<double>::infinity(), lo, hi);
            if ((static_cast<double>(hi[first] - lo[first]) + 1.0) *
                    (static_cast<double>(hi[second] - lo[second]) + 1.0) <=
                static_cast<double>(kMaxBandsNoted))
                break;
        }
        if (scale == kRowScales) return false;
        const double size = rowSize(scale);
        std::vector<std::array<int64_t, 2>> rows;
        for (int64_t c1 = lo[first]; c1 <= hi[first]; ++c1)
            for (int64_t c2 = lo[second]; c2 <= hi[second]; ++c2) {
                // The row within the hull: the bands the block can meet in it.
                double from[3], to[3];
                from[axis] = static_cast<double>(lo[axis]) * size - margin;
                to[axis] = static_cast<double>(hi[axis] + 1) * size + margin;
                from[first] = static_cast<double>(c1) * size - margin;
                to[first] = static_cast<double>(c1 + 1) * size + margin;
                from[second] = static_cast<double>(c2) * size - margin;
                to[second] = static_cast<double>(c2 + 1) * size + margin;
                if (meets.meets(ZkGePoint3d(from[0], from[1], from[2]),
                                ZkGePoint3d(to[0], to[1], to[2])))
                    rows.push_back({c1, c2});
            }
        ids.push_back(zkdbDrawingRegionId(db_, bandKey(0, kAllBands, kAllBands, kAllBands)));
        for (const auto& r : rows)
            ids.push_back(zkdbDrawingRegionId(db_, rowKey(scale, axis, r[0], r[1])));
        return true;
    };
    // A slanted block passes through few of the bands of its hull's columns (a view box crosses
    // the drawing's height along a diagonal strip): in each column only the heights where the
    // part of the block within the column lies are tested, widened well beyond what the test's
    // slack and the clip's rounding can reach (a part of the band's size), so that the bands met
    // are those a test of every band of the hull finds.
    const bool slanted = !block.isBox();
    double reach = std::fabs(block.getBasePoint().x) + std::fabs(block.getBasePoint().y) +
                   std::fabs(block.getBasePoint().z) + std::fabs(hull.minPoint.x) +
                   std::fabs(hull.minPoint.y) + std::fabs(hull.minPoint.z) +
                   std::fabs(hull.maxPoint.x) + std::fabs(hull.maxPoint.y) +
                   std::fabs(hull.maxPoint.z);
    for (const ZkGeVector3d& e :
         {block.getDirection1(), block.getDirection2(), block.getDirection3()})
        reach += std::fabs(e.x) + std::fabs(e.y) + std::fabs(e.z);
    // The bands and rows tested are those of the hull widened by the clip's rounding: clipped far
    // from where the block starts (a view box starts a million units back), the hull may stop
    // short of a face the block reaches, and a member that touches the block there lies beyond
    // it. Each band tested is still kept only when the block meets it.
    const double rounding = 64.0 * std::numeric_limits<double>::epsilon() * reach;
    searched = hull;
    searched.minPoint -= ZkGeVector3d(rounding, rounding, rounding);
    searched.maxPoint += ZkGeVector3d(rounding, rounding, rounding);
    // One that reaches past both ends of the bounds along its axis (a view box from the side)
    // meets, in each row it passes through, the row's bands within the bounds from end to end:
    // its rows stand on what its bands would, finer across the axis.
    if (axis >= 0) {
        const double mins[3] = {minPt.x, minPt.y, minPt.z}, maxs[3] = {maxPt.x, maxPt.y, maxPt.z};
        const double boundMins[3] = {bounds_.minPoint.x, bounds_.minPoint.y, bounds_.minPoint.z};
        const double boundMaxs[3] = {bounds_.maxPoint.x, bounds_.maxPoint.y, bounds_.maxPoint.z};
        if (mins[axis] <= boundMins[axis] && maxs[axis] >= boundMaxs[axis] && noteRowsRead())
            return;
    }
    std::vector<std::array<int64_t, 3>> met;
    for (int level = 0; level < kBandLevels; ++level) {
        int64_t lo[3], hi[3];
        if (!bandRange(searched, level, kMaxCells, lo, hi)) {
            if (level == 0 && noteRowsRead()) return;
            continue;
        }
        const double size = bandSize(level);
        const double pad =
            2.0 * margin + 64.0 * std::numeric_limits<double>::epsilon() * reach + size / 64.0;
        met.clear();
        for (int64_t x = lo[0]; x <= hi[0] && met.size() <= kMaxBandsNoted; ++x)
            for (int64_t y = lo[1]; y <= hi[1] && met.size() <= kMaxBandsNoted; ++y) {
                int64_t zFrom = lo[2], zTo = hi[2];
                if (slanted) {
                    const double columnLo[3] = {static_cast<double>(x) * size - pad,
                                                static_cast<double>(y) * size - pad,
                                                static_cast<double>(lo[2]) * size - pad};
                    const double columnHi[3] = {static_cast<double>(x + 1) * size + pad,
                                                static_cast<double>(y + 1) * size + pad,
                                                static_cast<double>(hi[2] + 1) * size + pad};
                    ZkDbExtents part;
                    if (!clipBlockToBox(block, columnLo, columnHi, part)) continue;
                    zFrom = std::max(zFrom, cellCoordinate(part.minPoint.z - pad, size));
                    zTo = std::min(zTo, cellCoordinate(part.maxPoint.z + pad, size));
                }
                for (int64_t z = zFrom; z <= zTo && met.size() <= kMaxBandsNoted; ++z) {
                    const ZkGePoint3d lo(static_cast<double>(x) * size - margin,
                                         static_cast<double>(y) * size - margin,
                                         static_cast<double>(z) * size - margin);
                    const ZkGePoint3d hi(static_cast<double>(x + 1) * size + margin,
                                         static_cast<double>(y + 1) * size + margin,
                                         static_cast<double>(z + 1) * size + margin);
                    if (meets.meets(lo, hi)) met.push_back({x, y, z});
                }
            }
        if (met.size() > kMaxBandsNoted) {
            if (level == 0 && noteRowsRead()) return;
            continue;
        }
        ids.push_back(zkdbDrawingRegionId(db_, bandKey(level, kAllBands, kAllBands, kAllBands)));
        for (const auto& b : met)
            ids.push_back(zkdbDrawingRegionId(db_, bandKey(level, b[0], b[1], b[2])));
        return;
    }
    ids.push_back(zkdbDrawingValueId(db_, ZkDbDrawingValue::kMemberIndex));
}

Zkad::ErrorStatus TevSpatialIndex::getPaths(const ZkDbObjectId& leaf,
                                            std::vector<TevObjectPath>& paths) const {
    uint32_t slot = leaves_.find(leaf);
    if (slot == kNone) return Zkad::eKeyNotFound;
    for (; slot != kNone; slot = entry(slot).nextOfLeaf)
        paths.push_back(entry(slot).path);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::getCandidates(const ZkDbObjectId& leaf,
                                                 std::vector<TevObjectPath>& paths) const {
    uint32_t slot = leaves_.find(leaf);
    if (slot == kNone) return Zkad::eKeyNotFound;
    // Each of the leaf's paths is a query of its own (an entry that misses one path's extents
    // may meet another's); an entry met by several is answered once.
    std::vector<const Entry*> hits;
    for (; slot != kNone; slot = entry(slot).nextOfLeaf) {
        const Entry& own = entry(slot);
        if (own.placed) collectInBox(own.extents, ++lastVisit_, hits);
    }
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [&](const Entry* e) { return e->path.leaf == leaf; }),
               hits.end());
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    appendInOrder(hits, paths);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSpatialIndex::unitsChanged(int oldCode, int newCode) {
    if (oldCode == newCode) return Zkad::eOk;
    const double factor = tevUnitsPerInch(newCode) / tevUnitsPerInch(oldCode);
    if (std::isfinite(factor) && factor > 0.0) cellSize_ *= factor;
    // The regions are laid out anew with the cells.
    zkdbNoteDrawingValueChanged(db_, ZkDbDrawingValue::kMemberRegions);
    for (int level = 0; level < kBandLevels; ++level)
        zkdbNoteDrawingRegionChanged(db_, bandKey(level, kAllBands, kAllBands, kAllBands));
    cells_.clear();
    links_.clear();
    freeLinks_ = kNone;
    levelCounts_.clear();
    oversized_.clear();
    for (uint32_t slot = 0; slot < slotCount_; ++slot) {
        if (entry(slot).seq == 0) continue;
        entry(slot).inCells = false;
        entry(slot).oversized = false;
        measure(slot);
    }
    return Zkad::eOk;
}

void TevSpatialIndex::reserve(size_t entries) {
    leaves_.reserve(entries);
    cells_.reserve(entries);
    entries = std::min<size_t>(entries, kNone);
    // The lists grow at least by doubling: an index reserved again and again for a few more
    // entries (each update of a handful of members) copies its links once in a while, not on
    // every reserve.
    if (entries > links_.capacity()) links_.reserve(std::max(entries, 2 * links_.capacity()));
    const size_t chunks = (entries >> kChunkBits) + 1;
    if (chunks > chunks_.capacity()) chunks_.reserve(std::max(chunks, 2 * chunks_.capacity()));
}

void TevSpatialIndex::clear() {
    std::vector<std::unique_ptr<Entry[]>>().swap(chunks_);
    slotCount_ = 0;
    std::vector<uint32_t>().swap(freeEntries_);
    count_ = 0;
    leaves_.clear();
    cells_.clear();
    std::vector<Link>().swap(links_);
    freeLinks_ = kNone;
    levelCounts_.clear();
    std::vector<uint32_t>().swap(oversized_);
    sources_.clear();
    bounds_ = ZkDbExtents();
    zkdbNoteDrawingValueChanged(db_, ZkDbDrawingValue::kMemberBounds);
}

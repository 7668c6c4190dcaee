/*
 * Keeps a member's solid body or haloed lines in cache objects that own them, files the lines in
 * DWG, and manages lines already made so that they can be found again. The held-object template
 * does ownership, copying and filing once for both caches, and each concrete cache supplies only
 * its walkDwg. For a cache cell, tevbHeldHaloedLines is asked first; on a miss it resets the cell
 * to the key, the lines are made, and tevbStoreHaloedLines hands them over. TevbKeptViewLines does
 * the same for several views at once, with a use counter deciding which set gives way. Raw
 * pointers cross many of these calls, so ownership depends on the held flag or the returned value.
 */
#include "tessaly45/geometry/storage.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tevbase/cachecell.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/impobj.h"
#include "zk/ge/matrix3d.h"

#include <algorithm>

TEV_RX_DEFINE_FILED(TevbStorageAcisBody, TevGraphicsStorage, &TevbStorageAcisBody::create)
TEV_RX_DEFINE_FILED(TevbStorageHaloedLines, TevGraphicsStorage, &TevbStorageHaloedLines::create)

namespace {

// The two held classes take copyFrom differently, one a pointer and one a reference; these
// overloads let the template's copyFrom be written once.
void copyHeld(TevbAcisBody& to, const TevbAcisBody& from) {
    to.copyFrom(&from);
}

void copyHeld(TevbHaloedLines& to, const TevbHaloedLines& from) {
    to.copyFrom(from);
}

} // namespace

// Null empties the cache. The object must not be the one already held, because reset deletes the
// old pointer after storing the new one.
template <class Self, class Held> void TevbHeldObjectStorage<Self, Held>::hold(Held* object) {
    assertWriteEnabled();
    held_.reset(object);
}

template <class Self, class Held>
Zkad::ErrorStatus TevbHeldObjectStorage<Self, Held>::copyFrom(const ZkRxObject* other) {
    const Self* source = nullptr;
    const Zkad::ErrorStatus es =
        tevbCopyBaseLevel<TevGraphicsStorage>(static_cast<Self&>(*this), other, source);
    // A failed base copy returns before held_ is touched. After that the old object goes even when
    // the source holds none, so the copy ends up as empty as its source.
    if (es != Zkad::eOk) return es;
    held_.reset();
    if (source->held_) {
        held_ = std::make_unique<Held>();
        copyHeld(*held_, *source->held_);
    }
    return Zkad::eOk;
}

template <class Self, class Held>
Zkad::ErrorStatus TevbHeldObjectStorage<Self, Held>::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevGraphicsStorage::convertUnits(data);
    if (es != Zkad::eOk) return es;
    assertWriteEnabled();
    return Zkad::eOk;
}

template <class Self, class Held>
Zkad::ErrorStatus TevbHeldObjectStorage<Self, Held>::dwgInFields(ZkDbDwgFiler* filer) {
    // The concrete type is passed, not the template's, so that the level can reach Self::walkDwg.
    return tevDwgInLevel<TevGraphicsStorage>(static_cast<Self*>(this), Self::desc(), filer);
}

template <class Self, class Held>
Zkad::ErrorStatus TevbHeldObjectStorage<Self, Held>::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevGraphicsStorage>(static_cast<const Self*>(this), filer);
}

template <class Self, class Held>
Zkad::ErrorStatus TevbHeldObjectStorage<Self, Held>::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevGraphicsStorage>(this, Self::desc(), filer,
                                             [](int16_t) { return Zkad::eOk; });
}

template <class Self, class Held>
Zkad::ErrorStatus TevbHeldObjectStorage<Self, Held>::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevGraphicsStorage>(this, Self::desc(), filer, [] { return Zkad::eOk; });
}

// Constructors and destructors are defined here because the header only forward-declares the held
// classes, and unique_ptr needs the complete type to delete one.
TevbStorageAcisBody::TevbStorageAcisBody() = default;
TevbStorageAcisBody::~TevbStorageAcisBody() = default;

TevbStorageHaloedLines::TevbStorageHaloedLines() = default;
TevbStorageHaloedLines::~TevbStorageHaloedLines() = default;

// --- DWG ---------------------------------------------------------------------------------------

// The body cache files only its version word: a body is built again from the member.
template <class Self, class Io> Zkad::ErrorStatus TevbStorageAcisBody::walkDwg(Self&, Io& io) {
    return io.status();
}

namespace {

// Record layout: point count, points, depths, flags, two directions, reference point. Depths have
// no count of their own, so exactly one goes out per point: 3 points are followed by 3 reals.
// readLine must follow any change of order here.
void writeLine(TevDwgWriter& io, const TevbHaloedLine& line) {
    const uint32_t k = static_cast<uint32_t>(line.pointCount());
    io.uint32(k);
    for (const ZkGePoint3d& p : line.points())
        io.point3d(p);
    for (uint32_t i = 0; i < k; ++i)
        io.real(line.getDepthAt(static_cast<int>(i)));
    io.int32(line.flags());
    io.vector3d(line.getDirection1());
    io.vector3d(line.getDirection2());
    io.point3d(line.getReferencePoint());
}

// The count precedes the records, so the lines are walked twice, and both passes must skip the
// same ones. Of 5 lines with one null and one without points, the count is 3 and 3 records follow.
// A null set writes a count of 0.
void writeList(TevDwgWriter& io, const TevbHaloedLines* set, bool second) {
    const int n = set ? (second ? set->otherLineCount() : set->lineCount()) : 0;
    uint32_t written = 0;
    for (int i = 0; i < n; ++i) {
        const TevbHaloedLine* l = second ? set->otherLineAt(i) : set->lineAt(i);
        if (l && l->pointCount() > 0) ++written;
    }
    io.uint32(written);
    for (int i = 0; i < n; ++i) {
        const TevbHaloedLine* l = second ? set->otherLineAt(i) : set->lineAt(i);
        if (l && l->pointCount() > 0) writeLine(io, *l);
    }
}

// Reads one line record, item by item; false at the first failed read.
bool readLine(TevDwgReader& io, TevbHaloedLine& line) {
    uint32_t k = 0;
    if (io.uint32(k) != Zkad::eOk) return false;
    for (uint32_t i = 0; i < k; ++i) {
        ZkGePoint3d p;
        if (io.point3d(p) != Zkad::eOk) return false;
        line.appendPoint(p);
    }
    for (uint32_t i = 0; i < k; ++i) {
        double d = 0.0;
        if (io.real(d) != Zkad::eOk) return false;
        line.appendDepth(d);
    }
    int32_t flags = 0;
    ZkGeVector3d d1, d2;
    ZkGePoint3d centre;
    // These four reads are not checked one by one; the io.ok() below answers for them together,
    // before any of the values reaches the line.
    io.int32(flags);
    io.vector3d(d1);
    io.vector3d(d2);
    io.point3d(centre);
    if (!io.ok()) return false;
    line.setFlags(flags);
    line.setDirection1(d1);
    line.setDirection2(d2);
    line.setReferencePoint(centre);
    return true;
}

// Each line belongs to the unique_ptr until its record is complete, so a half-read line is deleted
// and not appended. Lines appended before a failure stay in set, which the caller then discards.
bool readList(TevDwgReader& io, TevbHaloedLines& set, bool second) {
    uint32_t n = 0;
    if (io.uint32(n) != Zkad::eOk) return false;
    for (uint32_t i = 0; i < n; ++i) {
        auto line = std::make_unique<TevbHaloedLine>();
        if (!readLine(io, *line)) return false;
        if (second)
            set.appendOtherLine(line.release());
        else
            set.appendLine(line.release());
    }
    return true;
}

} // namespace

template <class Self, class Io>
Zkad::ErrorStatus TevbStorageHaloedLines::walkDwg(Self& self, Io& io) {
    if constexpr (Io::isReading()) {
        // The old set goes first and the new one is built aside, to be moved in only after the
        // last item is read. Every early return below therefore leaves the cache empty, not partly
        // filled.
        self.held_.reset();
        auto set = std::make_unique<TevbHaloedLines>();
        // The order of the two calls is the order in the stream; the second list is read only when
        // the first succeeded.
        if (!readList(io, *set, false) || !readList(io, *set, true)) return io.status();
        uint32_t m = 0;
        if (io.uint32(m) != Zkad::eOk) return io.status();
        for (uint32_t i = 0; i < m; ++i) {
            ZkGePoint3d p;
            if (io.point3d(p) != Zkad::eOk) return io.status();
            set->addPoint(p);
        }
        ZkGeVector3d view;
        int32_t flags = 0;
        io.vector3d(view);
        io.int32(flags);
        if (!io.ok()) return io.status();
        set->setViewDirection(view);
        set->setFlags(flags);
        set->setDatabase(nullptr);
        self.held_ = std::move(set);
    } else {
        // Without a set, two zero line counts, a zero point count, the Z axis and zero flags are
        // written, so the stream keeps its shape. Reading that back gives a set object with no
        // lines, not a null one, which is why tevbHeldHaloedLines also checks lineCount.
        const TevbHaloedLines* set = self.held_.get();
        writeList(io, set, false);
        writeList(io, set, true);
        const uint32_t m = set ? static_cast<uint32_t>(set->pointCount()) : 0;
        io.uint32(m);
        for (uint32_t i = 0; i < m; ++i)
            io.point3d(set->pointAt(static_cast<int>(i)));
        io.vector3d(set ? set->viewDirection() : ZkGeVector3d::kZAxis);
        io.int32(set ? set->flags() : 0);
    }
    return io.status();
}

// The template's methods are defined in this source file, so they are instantiated here for use
// elsewhere. Another concrete cache needs its own line here and a copyHeld overload.
template class TevbHeldObjectStorage<TevbStorageAcisBody, TevbAcisBody>;
template class TevbHeldObjectStorage<TevbStorageHaloedLines, TevbHaloedLines>;

// The pointer answered stays the cell's. A cell with the right key but a set without lines counts
// as a miss and is reset too. Resetting before the lines are made lets tevbStoreHaloedLines keep
// what their making read.
TevbHaloedLines* tevbHeldHaloedLines(TevCacheCell& cell, const TevCacheKey& key) {
    const TevCacheCell::State state = cell.getState();
    if (state == TevCacheCell::kNoCaching) return nullptr;
    if (state == TevCacheCell::kCurrent && cell.hasKey(key)) {
        auto* storage = TevbStorageHaloedLines::cast(cell.get());
        TevbHaloedLines* lines = storage ? storage->haloedLines() : nullptr;
        if (lines && lines->lineCount() > 0) return lines;
    }
    cell.reset(key);
    return nullptr;
}

bool tevbStoreHaloedLines(TevCacheCell& cell, const TevCacheKey& key, TevbHaloedLines* lines) {
    // A cell reset with key before the lines were made keeps what their making read.
    if (!cell.hasKey(key) || !cell.sources().isRecording()) cell.reset(key);
    // Tested before the storage takes the lines: returning false after that would delete them with
    // the storage, though the caller still owns them.
    if (cell.getState() == TevCacheCell::kNoCaching) return false;
    auto storage = std::make_unique<TevbStorageHaloedLines>();
    storage->setHaloedLines(lines);
    cell.store(storage.release());
    return true;
}

// tevbViewLinesKey appends its own values after these three, so their order also begins its keys.
TevCacheKey tevbGraphicsCellKey(const TevImpObj& member, double offset, long long code) {
    TevCacheKey key;
    key.values = {TevCacheKeyValue::of(static_cast<long long>(member.ownerId().handle())),
                  TevCacheKeyValue::of(offset), TevCacheKeyValue::of(code)};
    key.ownerClass = member.isA();
    return key;
}

std::unique_ptr<TevbHaloedLines> tevbCopyOwnHaloedLines(TevbHaloedLines* own, bool held,
                                                        ZkDbDatabase* db) {
    // Takes own when no cell holds it, so each return path deletes it, also when it has no lines.
    // It goes at scope exit, after the copy is made; the caller must not use own afterwards unless
    // held is true.
    std::unique_ptr<TevbHaloedLines> dropped(held ? nullptr : own);
    if (!own || own->lineCount() == 0) return nullptr;
    auto lines = std::make_unique<TevbHaloedLines>();
    lines->copyFrom(*own);
    // Set after copyFrom, so that db is the drawing the result ends with.
    lines->setDatabase(db);
    return lines;
}

// Lines not held are wrapped without copying, and the caller's raw pointer must not be deleted
// again. Null gives null.
std::unique_ptr<TevbHaloedLines> tevbOwnedHaloedLines(TevbHaloedLines* own, bool held) {
    if (!held || !own) return std::unique_ptr<TevbHaloedLines>(own);
    auto lines = std::make_unique<TevbHaloedLines>();
    lines->setDatabase(own->database());
    lines->copyFrom(*own);
    return lines;
}

struct TevbKeptViewLines::Set {
    TevCacheKey key;
    std::unique_ptr<TevKeptSources> sources;
    std::unique_ptr<TevbHaloedLines> lines;
    // The value of lastUse_ when the set was last found or kept; the smallest marks the set unused
    // for longest.
    uint64_t used = 0;
};

TevbKeptViewLines::TevbKeptViewLines() = default;
TevbKeptViewLines::~TevbKeptViewLines() = default;

// Like copyOf, defined here because the header's templates see only a forward declaration of
// TevbHaloedLines.
bool TevbKeptViewLines::hasLines(const TevbHaloedLines& lines) {
    return lines.lineCount() > 0;
}

TevbHaloedLines* TevbKeptViewLines::copyOf(const TevbHaloedLines& lines) {
    auto copy = std::make_unique<TevbHaloedLines>();
    copy->setDatabase(lines.database());
    copy->copyFrom(lines);
    return copy.release();
}

TevbHaloedLines* TevbKeptViewLines::find(const TevCacheKey& key) {
    for (auto it = sets_.begin(); it != sets_.end(); ++it) {
        Set& set = **it;
        if (!(set.key == key)) continue;
        if (!set.sources->stands()) {
            // Erasing deletes the lines, so a pointer answered earlier for this key ends here. The
            // search can stop, since keep holds at most one set per key.
            sets_.erase(it);
            return nullptr;
        }
        set.used = ++lastUse_;
        return set.lines.get();
    }
    return nullptr;
}

TevbHaloedLines* TevbKeptViewLines::keep(const TevCacheKey& key,
                                         std::unique_ptr<TevKeptSources> sources,
                                         TevbHaloedLines* lines) {
    std::unique_ptr<TevbHaloedLines> owned(lines);
    // A set under the same key (one that no longer stood) is replaced; beyond the limit the set
    // used longest ago goes.
    auto same = std::find_if(sets_.begin(), sets_.end(),
                             [&](const std::unique_ptr<Set>& set) { return set->key == key; });
    // With 8 sets whose used values run from 3 to 10, a new key overwrites the set at 3 in place,
    // deleting its lines. A key already present is replaced without evicting another.
    if (same == sets_.end() && sets_.size() >= kMaxSets)
        same = std::min_element(sets_.begin(), sets_.end(),
                                [](const std::unique_ptr<Set>& a, const std::unique_ptr<Set>& b) {
                                    return a->used < b->used;
                                });
    if (same == sets_.end()) {
        sets_.push_back(std::make_unique<Set>());
        // Taken afresh because push_back may move the vector's storage and invalidate the earlier
        // iterator.
        same = sets_.end() - 1;
    }
    Set& set = **same;
    set.key = key;
    set.sources = std::move(sources);
    set.lines = std::move(owned);
    set.used = ++lastUse_;
    return set.lines.get();
}

void TevbKeptViewLines::clear() {
    // Swapping with an empty vector frees the vector's storage as well as the sets. lastUse_ runs
    // on.
    std::vector<std::unique_ptr<Set>>().swap(sets_);
}

TevCacheKey tevbViewLinesKey(const TevImpObj& member, double offset, long long code,
                             const ZkGeMatrix3d& placement, const ZkGeVector3d& view) {
    TevCacheKey key = tevbGraphicsCellKey(member, offset, code);
    tevPlacementKeyValues(key.values, placement, view);
    // The services' modes that decide whether the lines are haloed against the neighbours.
    const long long modes = (tevbBodyCacheEnabled() ? 1 : 0) +
                            (tevbServiceMode(&TevbServiceState::drawModeOverride) ? 2 : 0) +
                            (tevbServiceMode(&TevbServiceState::haloedCacheMode) ? 4 : 0);
    // The modes are packed as bits: body cache and haloedCacheMode on without the draw override
    // give 1 + 4 = 5. Switching a mode changes this value, so lines made under the other setting
    // are not taken for these.
    key.values.push_back(TevCacheKeyValue::of(modes));
    return key;
}

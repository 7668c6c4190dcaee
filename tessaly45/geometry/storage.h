#pragma once

#include "tevbase/cachecell.h"
#include "tevbase/classrecord.h"
#include "tevbase/graphicsstorage.h"
#include "zk/db/readrecorder.h"

#include <cstdint>
#include <memory>
#include <vector>

class TevbAcisBody;
class TevbHaloedLines;
class TevImpObj;
class ZkDbDatabase;
class ZkGeMatrix3d;
struct ZkGeVector3d;

// A graphics cache that owns one object of class Held (a member's solid body, its haloed lines):
// the object is set with hold (the cache marked modified, what it held before deleted), copied
// with the cache and deleted with it. A change of units changes nothing it holds; its DXF level
// is the subclass marker and the version word only; its DWG level is the version word and the
// items of the concrete cache class Self (its walkDwg).
template <class Self, class Held> class TevbHeldObjectStorage : public TevGraphicsStorage {
public:
    static ZkRxObject* create() { return zkrxCreate<Self>(); }

    Held* held() const { return held_.get(); }
    void hold(Held* object);

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

protected:
    std::unique_ptr<Held> held_;
};

// A graphics cache that holds a member's solid body. The body is not filed: a cache read from a
// drawing holds none, and the member builds its body again.
class TevbStorageAcisBody : public TevbHeldObjectStorage<TevbStorageAcisBody, TevbAcisBody> {
    TEV_RX_DECLARE_MEMBERS(TevbStorageAcisBody);

public:
    TevbStorageAcisBody();
    ~TevbStorageAcisBody() override;

    int getFirstVersion() const override { return 30; }
    // DWG after the base: the version word only.
    template <class Self, class Io> static Zkad::ErrorStatus walkDwg(Self& self, Io& io);

    TevbAcisBody* body() const { return held(); }
    // Marks the cache modified and takes ownership of the body, dropping any held before.
    void setBody(TevbAcisBody* body) { hold(body); }
};

// A graphics cache that holds a member's haloed lines for one view. A cache without a set files
// an empty set.
class TevbStorageHaloedLines
    : public TevbHeldObjectStorage<TevbStorageHaloedLines, TevbHaloedLines> {
    TEV_RX_DECLARE_MEMBERS(TevbStorageHaloedLines);

public:
    TevbStorageHaloedLines();
    ~TevbStorageHaloedLines() override;

    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    // Reading sizes nothing from a stored count: lines and points are read one at a time until
    // the count is reached or the stream fails. A failed read leaves the cache without a set
    // (the member computes its lines again) and answers the filer's status.
    template <class Self, class Io> static Zkad::ErrorStatus walkDwg(Self& self, Io& io);

    TevbHaloedLines* haloedLines() const { return held(); }
    // Marks the cache modified, deletes the set it held and takes ownership of the new one.
    void setHaloedLines(TevbHaloedLines* lines) { hold(lines); }
};

// Hands haloed lines to a member's cache cell under key: true when the cell keeps them (it owns
// them then, in a new storage); false when the cell caches nothing, and the lines stay the
// caller's. A cell reset with key before the lines were made stores them with what was read
// since (tevbase/cachecell.h).
bool tevbStoreHaloedLines(TevCacheCell& cell, const TevCacheKey& key, TevbHaloedLines* lines);
// The haloed lines a member's cache cell holds for key, when it holds a set with lines; else
// null, and a cell that caches (something else, or nothing yet) is reset to key.
TevbHaloedLines* tevbHeldHaloedLines(TevCacheCell& cell, const TevCacheKey& key);

// The key of a member's graphics cache cell (haloed lines, view bodies): the member's id, the
// offset of the request and the cell's code, for the member's class.
TevCacheKey tevbGraphicsCellKey(const TevImpObj& member, double offset, long long code);
// A copy of a member's own lines, for a pass that changes them (its halos), set to the drawing
// db; null when there are none. own is deleted here unless a cache cell holds it (held).
std::unique_ptr<TevbHaloedLines> tevbCopyOwnHaloedLines(TevbHaloedLines* own, bool held,
                                                        ZkDbDatabase* db);
// Lines the caller owns: own itself, or a copy of it when a cache cell holds it (held).
std::unique_ptr<TevbHaloedLines> tevbOwnedHaloedLines(TevbHaloedLines* own, bool held);

// The haloed lines a member keeps for views other than the plan: a few sets, each under its key
// (the member, the kind of lines and their offset, the placement and the view direction: see
// tevbViewLinesKey) with what its making read (tevbase/cachecell.h, TevKeptSources), so that
// turning the model to one slanted view and back, or drawing a run's body and its insulation in
// it, remakes nothing while nothing they read changed. The member keeps its own change among
// what was read: a set stands while neither the member nor its neighbours nor the member index's
// regions its view box covers change. The set used longest ago gives way when a new one is kept
// beyond kMaxSets. Not filed and not copied: a copy makes its lines again.
class TevbKeptViewLines {
public:
    static constexpr size_t kMaxSets = 8;

    TevbKeptViewLines();
    ~TevbKeptViewLines();
    TevbKeptViewLines(const TevbKeptViewLines&) = delete;
    TevbKeptViewLines& operator=(const TevbKeptViewLines&) = delete;

    // The lines kept under key while what they read stands (their record then passes up to the
    // recorders in force); else null, and a set that no longer stands is dropped.
    TevbHaloedLines* find(const TevCacheKey& key);
    // The lines kept under key, or those make() answers (a std::unique_ptr<TevbHaloedLines>,
    // null or empty for none), made with what they read recorded and kept under key. fromCache
    // tells whether the answer is kept here (the caller must not delete it; it lives until the
    // next set is kept or the sets are cleared); a set without lines is handed to the caller.
    // own is the member that keeps the sets: its change ends them.
    template <class Make>
    TevbHaloedLines* keptOrMade(const TevCacheKey& key, const ZkDbObjectId& own, bool& fromCache,
                                Make&& make) {
        fromCache = false;
        if (TevbHaloedLines* held = find(key)) {
            fromCache = true;
            return held;
        }
        auto sources = std::make_unique<TevKeptSources>();
        sources->begin();
        ZkDbReadRecorder::noteOpen(own);
        auto lines = make();
        sources->finish();
        if (!lines || !hasLines(*lines)) return lines.release();
        fromCache = true;
        return keep(key, std::move(sources), lines.release());
    }
    // As keptOrMade, but the answer is always the caller's to delete: a kept set is handed as a
    // copy (of its drawing too), since the draw that goes on with the lines (a neighbour's halo,
    // an update of the dependents) may keep another set or drop them.
    template <class Make>
    TevbHaloedLines* copiedOrMade(const TevCacheKey& key, const ZkDbObjectId& own, Make&& make) {
        bool kept = false;
        TevbHaloedLines* lines = keptOrMade(key, own, kept, std::forward<Make>(make));
        return lines && kept ? copyOf(*lines) : lines;
    }
    // Forgets every set.
    void clear();
    size_t size() const { return sets_.size(); }

private:
    struct Set;
    static bool hasLines(const TevbHaloedLines& lines);
    static TevbHaloedLines* copyOf(const TevbHaloedLines& lines);
    TevbHaloedLines* keep(const TevCacheKey& key, std::unique_ptr<TevKeptSources> sources,
                          TevbHaloedLines* lines);
    std::vector<std::unique_ptr<Set>> sets_;
    uint64_t lastUse_ = 0;
};

// The key of a member's haloed lines kept for a view that is not the plan (TevbKeptViewLines):
// the member's cell key for the offset and the kind's code (tevbGraphicsCellKey), then the
// placement's twelve numbers, the view direction's three and the services' modes that decide
// whether lines are haloed against their neighbours (the body cache, the draw-mode override, the
// haloed-cache mode).
TevCacheKey tevbViewLinesKey(const TevImpObj& member, double offset, long long code,
                             const ZkGeMatrix3d& placement, const ZkGeVector3d& view);

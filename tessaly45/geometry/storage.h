#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/graphicsstorage.h"

#include <memory>

class TevbAcisBody;
class TevbHaloedLines;
class TevCacheCell;
class TevImpObj;
class ZkDbDatabase;
struct TevCacheKey;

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

#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/graphicsstorage.h"
#include "tessaly45/base/filedlevel.h"

#include <memory>

class TevbAcisBody;
class TevbHaloedLines;
class TevCacheCell;
class TevImpObj;
class ZkDbDatabase;
struct TevCacheKey;

// A graphics cache that holds a member's solid body. The body is not filed: a cache read from a
// drawing holds none, and the member builds its body again.
class TevbStorageAcisBody : public TevGraphicsStorage {
    TEV_RX_DECLARE_MEMBERS(TevbStorageAcisBody);

public:
    static ZkRxObject* create();
    TevbStorageAcisBody();
    ~TevbStorageAcisBody() override;

    TEVB_DECLARE_FILED_LEVEL(30);
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    TevbAcisBody* body() const { return body_.get(); }
    // Marks the cache modified and takes ownership of the body, dropping any held before.
    void setBody(TevbAcisBody* body);

private:
    std::unique_ptr<TevbAcisBody> body_;
};

// A graphics cache that holds a member's haloed lines for one view. A cache without a set files
// an empty set.
class TevbStorageHaloedLines : public TevGraphicsStorage {
    TEV_RX_DECLARE_MEMBERS(TevbStorageHaloedLines);

public:
    static ZkRxObject* create();
    TevbStorageHaloedLines();
    ~TevbStorageHaloedLines() override;

    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // Reading sizes nothing from a stored count: lines and points are read one at a time until
    // the count is reached or the stream fails. A failed read leaves the cache without a set
    // (the member computes its lines again) and answers the filer's status.
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    TevbHaloedLines* haloedLines() const { return lines_.get(); }
    // Marks the cache modified, deletes the set it held and takes ownership of the new one.
    void setHaloedLines(TevbHaloedLines* lines);

private:
    std::unique_ptr<TevbHaloedLines> lines_;
};

// Hands haloed lines to a member's cache cell under key: true when the cell keeps them (it owns
// them then, in a new storage); false when the cell caches nothing, and the lines stay the
// caller's.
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

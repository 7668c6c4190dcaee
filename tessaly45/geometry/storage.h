#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/graphicsstorage.h"

#include <memory>

class TevbAcisBody;
class TevbHaloedLines;

// A graphics cache that holds a member's solid body. The body is not filed: a cache read from a
// drawing holds none, and the member builds its body again.
class TevbStorageAcisBody : public TevGraphicsStorage {
    TEV_RX_DECLARE_MEMBERS(TevbStorageAcisBody);

public:
    static ZkRxObject* create();
    TevbStorageAcisBody();
    ~TevbStorageAcisBody() override;

    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }

    TevbAcisBody* body() const { return body_.get(); }
    // Marks the cache modified and takes ownership of the body, dropping any held before.
    void setBody(TevbAcisBody* body);

private:
    std::unique_ptr<TevbAcisBody> body_;
};

// A graphics cache that holds a member's haloed lines for one view.
class TevbStorageHaloedLines : public TevGraphicsStorage {
    TEV_RX_DECLARE_MEMBERS(TevbStorageHaloedLines);

public:
    static ZkRxObject* create();
    TevbStorageHaloedLines();
    ~TevbStorageHaloedLines() override;

    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }

    TevbHaloedLines* haloedLines() const { return lines_.get(); }
    // Marks the cache modified, deletes the set it held and takes ownership of the new one.
    void setHaloedLines(TevbHaloedLines* lines);

private:
    std::unique_ptr<TevbHaloedLines> lines_;
};

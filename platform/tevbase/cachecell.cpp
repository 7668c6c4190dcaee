#include "tevbase/cachecell.h"

TevCacheCell::~TevCacheCell() = default;

void TevCacheCell::reset(const TevCacheKey& key, int flags) {
    value_.reset();
    key_ = key;
    keyed_ = true;
    caching_ = flags == 0;
}

void TevCacheCell::invalidate() {
    value_.reset();
    key_ = TevCacheKey();
    keyed_ = false;
}

void TevCacheCell::store(ZkRxObject* object) {
    std::unique_ptr<ZkRxObject> owned(object);
    if (!caching_) return;
    value_ = std::move(owned);
}

TevCacheCell::State TevCacheCell::getState() const {
    if (!caching_) return kNoCaching;
    return value_ ? kCurrent : kEmpty;
}

ZkRxObject* TevCacheCell::heldFor(const TevCacheKey& key) {
    const State state = getState();
    if (state == kNoCaching) return nullptr;
    if (state == kCurrent && hasKey(key)) return get();
    reset(key);
    return nullptr;
}

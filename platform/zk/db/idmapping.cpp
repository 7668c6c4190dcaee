/*
 * Holds what a deep clone has done as a map from source id to pair. reset empties it and names the
 * two drawings, assoc and del then edit it, and compute and pairs hand entries back as copies.
 */
#include "zk/db/idmapping.h"

ZK_RX_DEFINE_MEMBERS(ZkDbIdMapping, ZkRxObject)

Zkad::ErrorStatus ZkDbIdMapping::assoc(const ZkDbIdPair& pair) {
    if (pair.key().isNull()) return Zkad::eNullObjectId;
    // The map key is taken from the pair itself, so the two agree; a second pair with that key
    // overwrites the first.
    pairs_[pair.key()] = pair;
    return Zkad::eOk;
}

bool ZkDbIdMapping::compute(ZkDbIdPair& pair) const {
    auto it = pairs_.find(pair.key());
    if (it == pairs_.end()) return false;
    pair = it->second;
    return true;
}

Zkad::ErrorStatus ZkDbIdMapping::del(const ZkDbObjectId& key) {
    return pairs_.erase(key) ? Zkad::eOk : Zkad::eKeyNotFound;
}

std::vector<ZkDbIdPair> ZkDbIdMapping::pairs() const {
    std::vector<ZkDbIdPair> out;
    out.reserve(pairs_.size());
    for (const auto& e : pairs_)
        out.push_back(e.second);
    return out;
}

Zkad::ErrorStatus ZkDbIdMapping::origDb(ZkDbDatabase*& db) const {
    db = from_;
    return db ? Zkad::eOk : Zkad::eNoDatabase;
}

Zkad::ErrorStatus ZkDbIdMapping::destDb(ZkDbDatabase*& db) const {
    db = to_;
    return db ? Zkad::eOk : Zkad::eNoDatabase;
}

void ZkDbIdMapping::reset(ZkDbDatabase* from, ZkDbDatabase* to, ZkDb::DeepCloneType context) {
    pairs_.clear();
    from_ = from;
    to_ = to;
    context_ = context;
}

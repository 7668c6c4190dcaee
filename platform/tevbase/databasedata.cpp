#include "tevbase/databasedata.h"

#include "zk/db/database.h"
#include "zk/rx/event.h"

#include <vector>

ZK_RX_DEFINE_MEMBERS(TevDatabaseData, ZkRxObject)

TevDatabaseDataPart::~TevDatabaseDataPart() = default;

ZkDbDatabase* TevDatabaseDataPart::database() const {
    return owner_ ? owner_->database() : nullptr;
}

// Parts go in the reverse order of their making: a later part may hold on to an earlier one.
// Each leaves the list before it is destroyed, so that its destructor cannot find itself.
TevDatabaseData::~TevDatabaseData() {
    while (!parts_.empty()) {
        std::unique_ptr<TevDatabaseDataPart> part = std::move(parts_.back().second);
        parts_.pop_back();
    }
}

std::vector<const TevDatabaseDataPartKey*> TevDatabaseData::partKeys() const {
    std::vector<const TevDatabaseDataPartKey*> keys;
    keys.reserve(parts_.size());
    for (const auto& p : parts_)
        keys.push_back(p.first);
    return keys;
}

TevDatabaseDataPart* TevDatabaseData::findPart(const TevDatabaseDataPartKey* key) const {
    for (const auto& p : parts_)
        if (p.first == key) return p.second.get();
    return nullptr;
}

Zkad::ErrorStatus TevDatabaseData::joinPart(const TevDatabaseDataPartKey* key,
                                            TevDatabaseDataPart* part) {
    part->owner_ = this;
    parts_.emplace_back(key, std::unique_ptr<TevDatabaseDataPart>(part));
    return part->initialize();
}

namespace {

bool gFailCreation = false;

std::map<const void*, std::unique_ptr<TevDatabaseDataMap>>& allMaps() {
    static auto* maps = new std::map<const void*, std::unique_ptr<TevDatabaseDataMap>>;
    return *maps;
}

// The drawings whose destruction has begun. An address stays here until a new drawing is made
// there, so that a pointer somebody kept to a freed drawing is refused, not followed.
std::set<const ZkDbDatabase*>& goneDatabases() {
    static auto* gone = new std::set<const ZkDbDatabase*>;
    return *gone;
}

// Drops every module's data of a drawing that is being destroyed, and refuses new data for it
// from then on (also while the data's own destructors run).
class DatabaseDataReaper : public ZkRxEventReactor {
public:
    void databaseConstructed(ZkDbDatabase* db) override { goneDatabases().erase(db); }
    void databaseToBeDestroyed(ZkDbDatabase* db) override {
        goneDatabases().insert(db);
        for (auto& m : allMaps())
            m.second->release(db);
    }
};

void watchDatabases() {
    static DatabaseDataReaper* reaper = nullptr;
    if (reaper) return;
    reaper = new DatabaseDataReaper;
    zkrxEvent()->addReactor(reaper);
}

} // namespace

TevDatabaseDataMap::~TevDatabaseDataMap() {
    while (!data_.empty())
        data_.erase(data_.begin());
}

TevDatabaseData* TevDatabaseDataMap::get(ZkDbDatabase* db) {
    if (!db) return nullptr;
    if (TevDatabaseData* found = find(db)) return found;
    if (gFailCreation || tevIsDatabaseGone(db) || releasing_.count(db)) return nullptr;
    ZkRxObject* obj = dataClass_ ? dataClass_->create() : nullptr;
    TevDatabaseData* data = TevDatabaseData::cast(obj);
    if (!data) {
        delete obj;
        return nullptr;
    }
    data->db_ = db;
    data_[db].reset(data);
    data->initialize();
    return data;
}

TevDatabaseData* TevDatabaseDataMap::find(ZkDbDatabase* db) const {
    auto it = data_.find(db);
    return it == data_.end() ? nullptr : it->second.get();
}

void TevDatabaseDataMap::release(ZkDbDatabase* db) {
    auto it = data_.find(db);
    if (it == data_.end()) return;
    // Taken out of the map first so that the data's destructor cannot find itself, and kept
    // from being made again while it goes.
    std::unique_ptr<TevDatabaseData> data = std::move(it->second);
    data_.erase(it);
    releasing_.insert(db);
    data.reset();
    releasing_.erase(db);
}

bool tevIsDatabaseGone(const ZkDbDatabase* db) {
    return db && goneDatabases().count(db) != 0;
}

Zkad::ErrorStatus tevRegisterDatabaseDataClass(const void* moduleHandle, ZkRxClass* dataClass,
                                               TevDatabaseDataMap*& map) {
    map = nullptr;
    if (!moduleHandle || !dataClass) return Zkad::eNullObjectPointer;
    auto& maps = allMaps();
    if (maps.count(moduleHandle)) return Zkad::eDuplicateKey;
    watchDatabases();
    auto& slot = maps[moduleHandle];
    slot = std::make_unique<TevDatabaseDataMap>(dataClass);
    map = slot.get();
    return Zkad::eOk;
}

Zkad::ErrorStatus tevUnregisterDatabaseDataClass(const void* moduleHandle) {
    auto& maps = allMaps();
    auto it = maps.find(moduleHandle);
    if (it == maps.end()) return Zkad::eKeyNotFound;
    std::unique_ptr<TevDatabaseDataMap> map = std::move(it->second);
    maps.erase(it);
    return Zkad::eOk;
}

void tevFailDatabaseDataCreation(bool fail) {
    gFailCreation = fail;
}

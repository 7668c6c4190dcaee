#include "zelcor45/frame/vars.h"

#include "tevbase/impobj.h"
#include "tevbase/dbpair.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/filing.h"
#include "tevbase/registries.h"
#include "zelcor45/frame/services.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <algorithm>

const char kTevbVarsZelcorKey[] = "TEVB_VARS_COLE";

TEV_RX_DEFINE_PERSISTENT(TevbDbVarsZelcor, TevDbVars, &zkrxCreate<TevbDbVarsZelcor>)

namespace {

// The first class version that files the dependency store.
constexpr int16_t kFirstVersionWithStore = 34;

TevbDatabaseDataZelcor* dataOf(ZkDbDatabase* db) {
    ZelcorServices* services = ZelcorServices::instance();
    return services ? services->getDatabaseData(db) : nullptr;
}

// An id list inside a DWG stream: its length, then each id as a hard pointer.
void writeIdArray(ZkDbDwgFiler* filer, const std::vector<ZkDbObjectId>& ids) {
    filer->writeInt32(static_cast<int32_t>(ids.size()));
    for (const ZkDbObjectId& id : ids)
        filer->writeHardPointerId(id);
}

// The length read is checked (a negative one or one beyond what a file may hold is a filer
// error) and then only ends the loop: a short stream stops it at the filer's first failure.
Zkad::ErrorStatus readIdArray(ZkDbDwgFiler* filer, std::vector<ZkDbObjectId>& ids) {
    int32_t count = 0;
    Zkad::ErrorStatus es = tevDwgInCount(filer, count);
    if (es != Zkad::eOk) return es;
    for (int32_t i = 0; i < count; ++i) {
        ZkDbObjectId id;
        es = filer->readHardPointerId(&id);
        if (es != Zkad::eOk) return es;
        ids.push_back(id);
    }
    return filer->filerStatus();
}

} // namespace

TevbDbVarsZelcor::TevbDbVarsZelcor() = default;
TevbDbVarsZelcor::~TevbDbVarsZelcor() = default;

// ---------------------------------------------------------------------------------------------
// Finding and opening

Zkad::ErrorStatus TevbDbVarsZelcor::openAndCast(TevbDbVarsZelcor*& out, const ZkDbObjectId& id,
                                                ZkDb::OpenMode mode, bool openErased) {
    return tevOpenAndCast(out, id, mode, openErased);
}

Zkad::ErrorStatus TevbDbVarsZelcor::openInTransaction(TevbDbVarsZelcor*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased) {
    return tevOpenAndCastInTransaction(out, id, mode, openErased);
}

TevbDbVarsZelcor* TevbDbVarsZelcor::open(ZkDb::OpenMode mode, ZkDbDatabase* db,
                                         bool retryForNotify) {
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return nullptr;
    TevbDatabaseDataZelcor* data = dataOf(db);

    if (data && !data->varsObjectId().isNull()) {
        TevbDbVarsZelcor* vars = nullptr;
        Zkad::ErrorStatus es = openAndCast(vars, data->varsObjectId(), mode);
        if (es == Zkad::eOk) return vars;
        // Only a read is retried for notify: a caller that asked for write must not be handed an
        // object it cannot change.
        if (es == Zkad::eWasOpenedForWrite && mode == ZkDb::kForRead && retryForNotify) {
            es = openAndCast(vars, data->varsObjectId(), ZkDb::kForNotify);
            if (es == Zkad::eOk) return vars;
            tevReportError(es, "TevbDbVarsZelcor::open");
        }
    }

    ZkDbObjectId id = tevVarsFindId(db, kTevbVarsZelcorKey, desc(), true);
    TevbDbVarsZelcor* vars = nullptr;
    if (openAndCast(vars, id, mode) != Zkad::eOk) return nullptr;
    if (data) data->setVarsObjectId(id);
    return vars;
}

ZkDbObjectId TevbDbVarsZelcor::idFor(ZkDbDatabase* db) {
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return {};
    TevbDatabaseDataZelcor* data = dataOf(db);
    if (data && !data->varsObjectId().isNull()) return data->varsObjectId();
    return tevVarsFindId(db, kTevbVarsZelcorKey, desc(), true);
}

// ---------------------------------------------------------------------------------------------
// The dependency store

Zkad::ErrorStatus TevbDbVarsZelcor::addDependency(const ZkDbObjectId& id,
                                                  const ZkDbObjectId& dependencyId) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (id.isNull() || dependencyId.isNull()) return Zkad::eNullObjectId;
    // Both objects are of this drawing: the store files their handles.
    for (const ZkDbObjectId& named : {id, dependencyId})
        if (Zkad::ErrorStatus es = tevCheckIdOfDrawing(database(), named); es != Zkad::eOk)
            return es;
    auto entry = store_.find(id);
    if (entry != store_.end()) {
        std::vector<ZkDbObjectId>& ids = entry->second;
        if (std::find(ids.begin(), ids.end(), dependencyId) != ids.end()) return Zkad::eOk;
        ids.push_back(dependencyId);
    } else {
        store_.emplace(id, std::vector<ZkDbObjectId>{dependencyId});
    }
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbVarsZelcor::removeDependency(const ZkDbObjectId& id,
                                                     const ZkDbObjectId& dependencyId) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    auto entry = store_.find(id);
    if (entry == store_.end()) return Zkad::eOk;
    std::vector<ZkDbObjectId>& ids = entry->second;
    auto found = std::find(ids.begin(), ids.end(), dependencyId);
    if (found == ids.end()) return Zkad::eOk;
    ids.erase(found);
    if (ids.empty()) store_.erase(entry);
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbVarsZelcor::getDependencies(const ZkDbObjectId& id,
                                                    std::vector<ZkDbObjectId>& out) const {
    if (id.isNull()) return Zkad::eOk;
    if (!assertReadEnabled()) return Zkad::eWasNotOpen;
    auto entry = store_.find(id);
    if (entry == store_.end()) return Zkad::eOk;
    for (const ZkDbObjectId& dependency : entry->second)
        if (std::find(out.begin(), out.end(), dependency) == out.end()) out.push_back(dependency);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

// The store: an Int32 count of entries, each a key and the key's id list. Older versions carry
// no store: what the object holds stays.
template <class Self, class Io> Zkad::ErrorStatus TevbDbVarsZelcor::walkDwg(Self& self, Io& io) {
    if (!io.above(kFirstVersionWithStore - 1)) return io.status();
    if constexpr (!Io::isReading()) {
        io.int32As(self.store_.size());
        for (const auto& entry : self.store_) {
            io.hardPointer(entry.first);
            writeIdArray(io.filer(), entry.second);
        }
        return io.status();
    } else {
        // The entries are gathered aside and replace the store only once all of them were
        // read, so a damaged stream leaves the store as it was.
        std::map<ZkDbObjectId, std::vector<ZkDbObjectId>> read;
        int32_t count = 0;
        Zkad::ErrorStatus es = io.count(count);
        if (es != Zkad::eOk) return es;
        for (int32_t i = 0; i < count; ++i) {
            ZkDbObjectId key;
            es = io.hardPointer(key);
            if (es != Zkad::eOk) return es;
            std::vector<ZkDbObjectId> ids;
            ids.reserve(8);
            es = readIdArray(io.filer(), ids);
            if (es != Zkad::eOk) return es;
            // A null key is never stored; its list is read past.
            if (key.isNull()) continue;
            read[key] = std::move(ids);
        }
        self.store_ = std::move(read);
        return io.status();
    }
}

Zkad::ErrorStatus TevbDbVarsZelcor::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevDbVars>(this, filer);
}

Zkad::ErrorStatus TevbDbVarsZelcor::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevDbVars>(this, desc(), filer);
}

Zkad::ErrorStatus TevbDbVarsZelcor::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (filer->filerType() == ZkDb::kFileFiler) return Zkad::eNotImplementedYet;
    Zkad::ErrorStatus es = TevDbVars::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    return tevDxfOutBegin(filer, desc());
}

Zkad::ErrorStatus TevbDbVarsZelcor::dxfInFields(ZkDbDxfFiler* filer) {
    int16_t version = kTevCurrentVersion;
    // The file filer is refused before anything is read; the base library sets the filer's
    // error with its own message.
    if (filer->filerType() == ZkDb::kFileFiler) return tevDxfInBegin(filer, desc(), &version);
    TevFilerScope scope(filer, this, desc());
    Zkad::ErrorStatus es = TevDbVars::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDxfInBegin(filer, desc(), &version);
    if (es != Zkad::eOk) return es;
    setObjectVersion(version);
    return filer->filerStatus();
}

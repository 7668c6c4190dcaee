#pragma once

// Helpers the multi-segment families (flexible runs, custom fittings) define their classes
// with. Internal to the flex folder.

#include "tessaly45/base/strings.h"
#include "tevbase/classification.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/flex/multisegmentstyle.h"
#include "zk/db/database.h"

#include <memory>
#include <vector>
#include "zk/db/object.h"

#include <string>

namespace tevbflex {

// A class id parsed once from the module's string id into its cache.
inline Zkad::ErrorStatus cachedClassId(TevClassId& cache, int stringId, TevClassId& out) {
    if (cache == TevClassId{}) {
        TevClassId parsed{};
        Zkad::ErrorStatus es =
            tevParseClassId(tevLoadString(tevbResourceModule(), stringId), parsed);
        if (es != Zkad::eOk) return es;
        cache = parsed;
    }
    out = cache;
    return Zkad::eOk;
}

// One reference of a member checked against the class it must be of; when fixing, the
// drawing's default replaces it (counted when the setter takes it).
template <class Setter>
void auditReference(TevAuditInfo* info, ZkDbObject* owner, const ZkDbObjectId& id,
                    const ZkRxClass* cls, const ZkDbObjectId& fallback, Setter set) {
    const Zkad::ErrorStatus why = tevCheckObjectReference(owner, id, cls, false);
    if (why == Zkad::eOk) return;
    tevAuditReport(info, owner, cls ? cls->name() : std::string(), std::to_string(why));
    if (info->fixErrors() && !fallback.isNull() && set(fallback) == Zkad::eOk) info->errorsFixed(1);
}

// The default entry of a dictionary of the drawing; the null id without one.
template <class Dict> ZkDbObjectId defaultOf(ZkDbDatabase* db) {
    Dict dict(db);
    return dict.isUsable() ? dict.TevDict::getDefaultId() : ZkDbObjectId();
}

// The registered classification manager of a style class; null when none is registered.
inline TevClassificationManager* classificationManagerOf(const ZkRxClass* styleClass) {
    for (TevClassificationManager* m : tevClassificationManagers())
        if (m && m->styleClass() == styleClass) return m;
    return nullptr;
}

// Makes a style of the family in the drawing's dictionary (a null drawing: the services' current
// one, then the working one) with copies of the records (null ones passed over). 3 without a
// usable dictionary; 23 for a name already there, whose id is then given out.
template <class Style, class Dict>
Zkad::ErrorStatus createMultiSegmentStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                          const std::string& name,
                                          const std::vector<const TevbPartStyleData*>& records) {
    if (!db) {
        const TevbServiceState* state = tevbServiceState();
        db = state && state->currentDatabase ? state->currentDatabase : zkdbWorkingDatabase();
    }
    Dict dict(db);
    if (!db || !dict.isUsable()) return Zkad::eInvalidInput;
    if (dict.has(name)) {
        dict.getAt(name, id);
        return Zkad::eDuplicateKey;
    }
    auto style = std::make_unique<Style>();
    TevbImpMultiSegmentStyle* imp = style->getImpForWrite();
    if (!imp) return Zkad::eInvalidInput;
    for (const TevbPartStyleData* record : records) {
        if (!record) continue;
        auto copy = std::make_unique<TevbPartStyleData>();
        if (copy->copyFrom(record) == Zkad::eOk && imp->appendPartStyleData(copy.get()) == Zkad::eOk)
            copy.release();
    }
    ZkDbObjectId added;
    const Zkad::ErrorStatus es = dict.add(name, style.get(), added);
    if (es != Zkad::eOk) return es;
    style.release()->close();
    id = added;
    return Zkad::eOk;
}

} // namespace tevbflex

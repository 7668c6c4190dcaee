#pragma once

// Helpers the multi-segment families (flexible runs, custom fittings) define their classes
// with, beside the kit's family shells. Internal to the flex folder.

#include "tessaly45/base/strings.h"
#include "tessaly45/family/familysupport.h"
#include "tevbase/classification.h"
#include "tevbase/filing.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/flex/multisegmentstyle.h"

#include <memory>
#include <string>
#include <vector>

namespace tevbflex {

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
        if (copy->copyFrom(record) == Zkad::eOk &&
            imp->appendPartStyleData(copy.get()) == Zkad::eOk)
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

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
#include "tessaly45/definitions/stylecreate.h"
#include "tessaly45/flex/multisegmentstyle.h"

#include <memory>
#include <string>
#include <vector>

namespace tevbflex {

// Makes a style of the family in the drawing's dictionary (a null drawing: the host's working
// one) with its object defaults and copies of the records (null ones passed over). 3 without a
// usable dictionary; 23 for a name already there, whose id is then given out.
template <class Style, class Dict>
Zkad::ErrorStatus createMultiSegmentStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                          const std::string& name,
                                          const std::vector<const TevbPartStyleData*>& records) {
    return tevbAddNewStyle<Style, Dict>(
        tevbDuctOrPipeCreatorDrawing(db), id, name, true, [&](Style& style) {
            TevbImpMultiSegmentStyle* imp = style.getImpForWrite();
            if (!imp) return Zkad::eInvalidInput;
            tevbAddPartStyleCopies(
                records, [&](TevbPartStyleData* copy) { return imp->appendPartStyleData(copy); });
            return Zkad::eOk;
        });
}

} // namespace tevbflex

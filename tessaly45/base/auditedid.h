#pragma once

#include "tevbase/impobj.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <string>

// What an audit does with a reference of a record that does not hold (a style, a profile, a
// block, a member of a collection): the problem is reported once, with the message, the status
// why and the name printError takes, and counted; when fixing and the record can be written, id
// is cleared, the record's graphics are marked modified when the record is drawn from id
// (marksGraphics), and the fix is counted. Answers whether id was cleared.
inline bool tevbAuditClearedId(TevImpObj& record, TevAuditInfo& info, ZkDbObjectId& id,
                               const std::string& message, Zkad::ErrorStatus why,
                               const std::string& name, bool marksGraphics) {
    info.printError(record.ownerId(), message, why, name);
    info.errorsFound(1);
    if (!info.fixErrors() || !record.assertWriteEnabled()) return false;
    id = ZkDbObjectId();
    if (marksGraphics) record.recordGraphicsModified();
    info.errorsFixed(1);
    return true;
}

/*
 * Finds a drawing's standard text style by searching for its fixed name.
 */
#include "tevbase/textdefaults.h"

#include "zk/db/symboltable.h"

Zkad::ErrorStatus tevFindStandardTextStyle(const ZkDbDatabase* db, ZkDbObjectId& id) {
    return zkdbFindTextStyle(db, kTevStandardTextStyleName, id);
}

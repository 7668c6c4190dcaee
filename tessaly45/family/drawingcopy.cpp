/*
 * Without a service state, or outside an active copy operation, no drawing counts as being copied.
 */
#include "tessaly45/family/drawingcopy.h"

#include "tessaly45/base/frameaccess.h"
#include "tevbase/layoutaccess.h"

bool tevbDrawingBeingCopied(const ZkDbDatabase* db) {
    const TevbServiceState* state = tevbServiceState();
    return state && state->copyOperationActive && tevIsDatabaseBeingCopied(db);
}

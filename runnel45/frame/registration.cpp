/*
 * Expands one class list, classes.def, three times, into declarations, table rows and constexpr
 * facts, so all three keep the same order. The record table lives on the heap from the build call
 * to the destroy call; the exported name lists come from the facts and do not need it.
 */
#include "runnel45/frame/registration.h"

#include "tevbase/classtable.h"

#include "tevbase/classlistdecls.inc"
#include "runnel45/frame/classes.def"

// The table is given this variable's address, so it can be built before the handle has a value.
void* gRunnelInstanceHandle = nullptr;

namespace {

const char kRunnelAppName[] = "Runnel45|Custom Application";

const TevClassTableRow kRunnelClassRows[] = {
#include "tevbase/classlistrows.inc"
#include "runnel45/frame/classes.def"
};

TevClassTable* gTable = nullptr;

// Every row of the class list with its facts, in the list's order.
constexpr TevListedFacts kListedFacts[] = {
#include "tevbase/classlistfacts.inc"
#include "runnel45/frame/classes.def"
};

using Lists = TevClassLists<kListedFacts, kRunnelFirstPersistentId>;

} // namespace

// A second call while the table exists does nothing.
void runnelBuildClassRecords() {
    if (!gTable)
        gTable = new TevClassTable(kRunnelClassRows, &gRunnelInstanceHandle, kRunnelAppName);
}

void runnelDestroyClassRecords() {
    delete gTable;
    gTable = nullptr;
}

size_t runnelClassRecordCount() {
    return gTable ? gTable->recordCount() : 0;
}

const char* const* const kRunnelPersistentIdClasses = Lists::persistentIdClasses.entries;
const size_t kRunnelPersistentIdCount = Lists::persistentIdCount;
const char* const* const kRunnelQueryClasses = Lists::queryClasses.entries;
const size_t kRunnelQueryClassCount = Lists::queryCount;
const char* const* const kRunnelCompSpecClasses = Lists::compSpecClasses.entries;
const size_t kRunnelCompSpecClassCount = Lists::compSpecCount;

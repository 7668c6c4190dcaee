#include "zelcor45/frame/registration.h"

#include "tevbase/classtable.h"

#include "tevbase/classlistdecls.inc"
#include "zelcor45/frame/classes.def"

void* gZelcorInstanceHandle = nullptr;

namespace {

// The application name the module's persistent classes are filed under.
const char kZelcorAppName[] = "Zelcor45|Custom Application";

// One row per class and per module global of the list, in the list's order.
const TevClassTableRow kZelcorClassRows[] = {
#include "tevbase/classlistrows.inc"
#include "zelcor45/frame/classes.def"
};

// Every class row of the list with its facts, in the list's order.
constexpr TevListedFacts kListedFacts[] = {
#include "tevbase/classlistfacts.inc"
#include "zelcor45/frame/classes.def"
};

using Lists = TevClassLists<kListedFacts, kZelcorFirstPersistentId>;

// A plain pointer, not a static object: the steps must be undone at a moment the library entry
// chooses, not whenever the loader runs static destructors.
TevClassTable* gTable = nullptr;

} // namespace

void zelcorBuildClassRecords() {
    if (!gTable)
        gTable = new TevClassTable(kZelcorClassRows, &gZelcorInstanceHandle, kZelcorAppName);
}

void zelcorDestroyClassRecords() {
    delete gTable;
    gTable = nullptr;
}

size_t zelcorClassRecordCount() {
    return gTable ? gTable->recordCount() : 0;
}

const char* const* const kZelcorPersistentIdClasses = Lists::persistentIdClasses.entries;
const size_t kZelcorPersistentIdCount = Lists::persistentIdCount;

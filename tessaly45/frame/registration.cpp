#include "tessaly45/frame/registration.h"

#include "tevbase/classtable.h"

#include "tevbase/classlistdecls.inc"
#include "tessaly45/frame/classes.def"

void* gTessalyInstanceHandle = nullptr;

namespace {

// The application name the module's persistent classes are filed under.
const char kTessalyAppName[] = "Tessaly45|Custom Application";

// One row per class of the list, in the list's order: persistent database classes first, then
// implementation and other filed classes, then transient classes.
const TevClassTableRow kTessalyClassRows[] = {
#include "tevbase/classlistrows.inc"
#include "tessaly45/frame/classes.def"
};

// A plain pointer, not a static object: the records must go at a moment the library entry
// chooses, not whenever the loader runs static destructors.
TevClassTable* gTable = nullptr;

} // namespace

void tessalyBuildClassRecords() {
    if (!gTable)
        gTable = new TevClassTable(kTessalyClassRows, &gTessalyInstanceHandle, kTessalyAppName);
}

void tessalyDestroyClassRecords() {
    delete gTable;
    gTable = nullptr;
}

size_t tessalyClassRecordCount() {
    return gTable ? gTable->recordCount() : 0;
}

namespace {

// Every row of the class list with its facts, in the list's order.
constexpr TevListedFacts kListedFacts[] = {
#include "tevbase/classlistfacts.inc"
#include "tessaly45/frame/classes.def"
};

using Lists = TevClassLists<kListedFacts, kTessalyFirstPersistentId>;

} // namespace

const char* const* const kTessalyPersistentIdClasses = Lists::persistentIdClasses.entries;
const size_t kTessalyPersistentIdCount = Lists::persistentIdCount;
const char* const* const kTessalyStyleClasses = Lists::styleClasses.entries;
const size_t kTessalyStyleClassCount = Lists::styleCount;
const TevClassificationEntry* const kTessalyClassifications = Lists::classifications.entries;
const size_t kTessalyClassificationCount = Lists::classificationCount;
const char* const* const kTessalyQueryClasses = Lists::queryClasses.entries;
const size_t kTessalyQueryClassCount = Lists::queryCount;
const char* const* const kTessalyCompSpecClasses = Lists::compSpecClasses.entries;
const size_t kTessalyCompSpecClassCount = Lists::compSpecCount;

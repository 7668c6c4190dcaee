#include "zelcor45/frame/registration.h"

#include "tevbase/classtable.h"

// The runtime functions of every listed class, defined beside the class by its TEV_RX_DEFINE_*
// line, and the functions of the module steps.
#define TEV_PERSISTENT_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_FILED_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_TRANSIENT_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_MODULE_STEP(...) TEV_DECLARE_MODULE_STEP(__VA_ARGS__)
#include "zelcor45/frame/classes.def"

void* gZelcorInstanceHandle = nullptr;

namespace {

// The application name the module's persistent classes are filed under.
const char kZelcorAppName[] = "Zelcor45|Custom Application";

// One row per class and per module global of the list, in the list's order.
const TevClassTableRow kZelcorClassRows[] = {
#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS)       \
    TEV_PERSISTENT_ROW(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2),
#define TEV_FILED_CLASS(CLASS, PARENT, STR1, STR2, FACTS) TEV_FILED_ROW(CLASS, PARENT, STR1, STR2),
#define TEV_TRANSIENT_CLASS(CLASS, PARENT, STR1, STR2, FACTS)                                      \
    TEV_TRANSIENT_ROW(CLASS, PARENT, STR1, STR2),
#define TEV_MODULE_STEP(...) TEV_MODULE_STEP_ROW(__VA_ARGS__),
#include "zelcor45/frame/classes.def"
};

// Every class row of the list with its facts, in the list's order.
constexpr TevListedFacts kListedFacts[] = {
#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS)       \
    TEV_FACTS_ROW(CLASS, FACTS),
#define TEV_FILED_CLASS(CLASS, PARENT, STR1, STR2, FACTS) TEV_FACTS_ROW(CLASS, FACTS),
#define TEV_TRANSIENT_CLASS(CLASS, PARENT, STR1, STR2, FACTS) TEV_FACTS_ROW(CLASS, FACTS),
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

#include "runnel45/frame/registration.h"

#include "tevbase/classtable.h"

// The runtime functions of every listed class, defined beside the class by its TEV_RX_DEFINE_*
// line.
#define TEV_PERSISTENT_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_FILED_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_TRANSIENT_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_MODULE_STEP(...) TEV_DECLARE_MODULE_STEP(__VA_ARGS__)
#include "runnel45/frame/classes.def"

void* gRunnelInstanceHandle = nullptr;

namespace {

const char kRunnelAppName[] = "Runnel45|Custom Application";

const TevClassTableRow kRunnelClassRows[] = {
#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS)       \
    TEV_PERSISTENT_ROW(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2),
#define TEV_FILED_CLASS(CLASS, PARENT, STR1, STR2, FACTS) TEV_FILED_ROW(CLASS, PARENT, STR1, STR2),
#define TEV_TRANSIENT_CLASS(CLASS, PARENT, STR1, STR2, FACTS)                                      \
    TEV_TRANSIENT_ROW(CLASS, PARENT, STR1, STR2),
#define TEV_MODULE_STEP(...) TEV_MODULE_STEP_ROW(__VA_ARGS__),
#include "runnel45/frame/classes.def"
};

TevClassTable* gTable = nullptr;

// Every row of the class list with its facts, in the list's order.
constexpr TevListedFacts kListedFacts[] = {
#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS)       \
    TEV_FACTS_ROW(CLASS, FACTS),
#define TEV_FILED_CLASS(CLASS, PARENT, STR1, STR2, FACTS) TEV_FACTS_ROW(CLASS, FACTS),
#define TEV_TRANSIENT_CLASS(CLASS, PARENT, STR1, STR2, FACTS) TEV_FACTS_ROW(CLASS, FACTS),
#include "runnel45/frame/classes.def"
};

using Lists = TevClassLists<kListedFacts, kRunnelFirstPersistentId>;

} // namespace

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

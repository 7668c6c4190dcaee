#include "runnel45/frame/registration.h"

#include "tevbase/classtable.h"

#define TEV_PERSISTENT_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_FILED_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_TRANSIENT_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_MODULE_STEP(...) TEV_DECLARE_MODULE_STEP(__VA_ARGS__)
#include "runnel45/frame/classes.def"

void* gRunnelInstanceHandle = nullptr;

const char* const kRunnelPersistentIdClasses[] = {
    "TevbImpSchematicPipeStyle",
    "TevbImpSchematicPipe",
    "TevbImpSchematicPipeFittingCategoryDef",
    "TevbImpSchematicPipeFittingStyle",
    "TevbImpSchematicPipeFitting",
    "TevbImpPlumbingSystemDef",
    "TevbImpFixtureUnitTableDef",
    "TevbImpPlumbingRiseDropStyle",
    "TevbImpSanitaryPipeTableDef",
    "TevbImpSupplyPipeTableDef",
};
const size_t kRunnelPersistentIdCount =
    sizeof kRunnelPersistentIdClasses / sizeof kRunnelPersistentIdClasses[0];

namespace {

const char kRunnelAppName[] = "Runnel45|Custom Application";

const TevClassTableRow kRunnelClassRows[] = {
#define TEV_PERSISTENT_CLASS(...) TEV_PERSISTENT_ROW(__VA_ARGS__),
#define TEV_FILED_CLASS(...) TEV_FILED_ROW(__VA_ARGS__),
#define TEV_TRANSIENT_CLASS(...) TEV_TRANSIENT_ROW(__VA_ARGS__),
#define TEV_MODULE_STEP(...) TEV_MODULE_STEP_ROW(__VA_ARGS__),
#include "runnel45/frame/classes.def"
};

TevClassTable* gTable = nullptr;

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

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

const char* const kZelcorPersistentIdClasses[] = {
    "TevbImpColBlock",
    "TevbImpColCircArc2d",
    "TevbImpColConCoincident",
    "TevbImpColConConcentric",
    "TevbImpColConEqualDistance",
    "TevbImpColConEqualRadius",
    "TevbImpColConMidpoint",
    "TevbImpColConNormal",
    "TevbImpColConParallel",
    "TevbImpColConPerpendicular",
    "TevbImpColConSymmetric",
    "TevbImpColConTangent",
    "TevbImpColConnector",
    "TevbImpColConstraint",
    "TevbImpColDimAngle",
    "TevbImpColDimDiameter",
    "TevbImpColDimDistance",
    "TevbImpColDimLength",
    "TevbImpColDimMajorRadius",
    "TevbImpColDimMinorRadius",
    "TevbImpColDimRadius",
    "TevbImpColDimension",
    "TevbImpColEllipArc2d",
    "TevbImpColGeometry",
    "TevbImpColLayoutData",
    "TevbImpColLine2d",
    "TevbImpColModAdd",
    "TevbImpColModCutPlane",
    "TevbImpColModExtrusion",
    "TevbImpColModGroup",
    "TevbImpColModPath",
    "TevbImpColModSubtract",
    "TevbImpColModTransition",
    "TevbImpColModelDimension",
    "TevbImpColModelLimit",
    "TevbImpColModifier",
    "TevbImpColObject",
    "TevbImpColParameter",
    "TevbImpColPoint2d",
    "TevbImpColProfile",
    "TevbImpColWorkPlane",
    "TevbImpColWorkPlaneLimit",
    "TevbImpColWorkPlaneRef",
};
const size_t kZelcorPersistentIdCount =
    sizeof kZelcorPersistentIdClasses / sizeof kZelcorPersistentIdClasses[0];

namespace {

// The application name the module's persistent classes are filed under.
const char kZelcorAppName[] = "Zelcor45|Custom Application";

// One row per class and per module global of the list, in the list's order.
const TevClassTableRow kZelcorClassRows[] = {
#define TEV_PERSISTENT_CLASS(...) TEV_PERSISTENT_ROW(__VA_ARGS__),
#define TEV_FILED_CLASS(...) TEV_FILED_ROW(__VA_ARGS__),
#define TEV_TRANSIENT_CLASS(...) TEV_TRANSIENT_ROW(__VA_ARGS__),
#define TEV_MODULE_STEP(...) TEV_MODULE_STEP_ROW(__VA_ARGS__),
#include "zelcor45/frame/classes.def"
};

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

#include "tessaly45/frame/registration.h"

#include "tevbase/classtable.h"

// The runtime functions of every listed class, defined beside the class by its TEV_RX_DEFINE_*
// line.
#define TEV_PERSISTENT_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_FILED_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_TRANSIENT_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#include "tessaly45/frame/classes.def"

void* gTessalyInstanceHandle = nullptr;

namespace {

// The application name the module's persistent classes are filed under.
const char kTessalyAppName[] = "Tessaly45|Custom Application";

// One row per class of the list, in the list's order: persistent database classes first, then
// implementation and other filed classes, then transient classes.
const TevClassTableRow kTessalyClassRows[] = {
#define TEV_PERSISTENT_CLASS(...) TEV_PERSISTENT_ROW(__VA_ARGS__),
#define TEV_FILED_CLASS(...) TEV_FILED_ROW(__VA_ARGS__),
#define TEV_TRANSIENT_CLASS(...) TEV_TRANSIENT_ROW(__VA_ARGS__),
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

const char* const kTessalyPersistentIdClasses[] = {
    "TevbImpBuildingServiceMember",
    "TevbConnectionComponentMember",
    "TevbGeCurve",
    "TevbGeCurveSweep",
    "TevbImpDictRecord",
    "TevbImpCollectionDef",
    "TevbImpSystemDef",
    "TevbPartCatalogData",
    "TevbPartStyleData",
    "TevbPartCatPref",
    "TevbImpPartCatPrefDef",
    "TevbImpDuctPartCatPrefStyle",
    "TevbImpPipePartCatPrefStyle",
    "TevbImpProfileDef",
    "TevbImpConnectorStyle",
    "TevbRlRule",
    "TevbCustomSegmentBlock",
    "TevbImpSegment",
    "TevbImpFitting",
    "TevbImpFittingDef",
    "TevbImpMultiSegment",
    "TevbImpMvPartBase",
    "TevbImpMvPartBaseDef",
    "TevbMvPartAnnotationBlock",
    "TevbMvPartConnector",
    "TevbMvPartViewDef",
    "TevbImpMvPart",
    "TevbImpMvPartStyle",
    "TevbImpLabelCurve",
    "TevbImpLabelCurveStyle",
    "TevbLayoutCurveNode",
    "TevbImpSchematic",
    "TevbImpSchematicSymbol",
    "TevbImpPanel",
    "TevbImpPanelStyle",
    "TevbImpPanelCategoryDef",
    "TevbImpDevice",
    "TevbImpDeviceStyle",
    "TevbImpDeviceCategoryDef",
    "TevbImpAnchorEntToCurve",
    "TevbImpAnchorEntToBSMember",
    "TevbImpCableTray",
    "TevbImpCableTrayStyle",
    "TevbImpCableTrayFitting",
    "TevbImpCableTrayFittingStyle",
    "TevbImpCableTrayPartCatPrefStyle",
    "TevbImpCableTrayRiseDropStyle",
    "TevbImpWire",
    "TevbImpWireStyle",
    "TevbWireAnnotationTick",
    "TevbImpConduit",
    "TevbImpConduitStyle",
    "TevbImpConduitFitting",
    "TevbImpConduitFittingStyle",
    "TevbImpConduitPartCatPrefStyle",
    "TevbImpConduitRiseDropStyle",
    "TevbImpDuct",
    "TevbImpDuctStyle",
    "TevbImpDuctFitting",
    "TevbImpDuctFittingStyle",
    "TevbImpDuctCustomFitting",
    "TevbImpDuctCustomFittingStyle",
    "TevbImpDuctFlex",
    "TevbImpDuctFlexStyle",
    "TevbImpDuctRiseDropStyle",
    "TevbImpDuctSystemDef",
    "TevbPdVariable",
    "TevbImpElecSystemDef",
    "TevbImpPipe",
    "TevbImpPipeStyle",
    "TevbImpPipeFitting",
    "TevbImpPipeFittingStyle",
    "TevbImpPipeCustomFitting",
    "TevbImpPipeCustomFittingStyle",
    "TevbImpPipeFlex",
    "TevbImpPipeFlexStyle",
    "TevbImpPipeRiseDropStyle",
    "TevbImpPipeSystemDef",
    "TevbImpSchematicStyle",
    "TevbImpSchematicSymbolCategoryDef",
    "TevbImpSchematicSymbolStyle",
    "TevbStorageAcisBody",
    "TevbImpSegmentStyle",
    "TevbImpFittingStyle",
    "TevbImpMultiSegmentStyle",
    "TevbImpSchematicSystemDef",
    "TevbImpCircuit",
    "TevbStorageHaloedLines",
    "TevbImpVoltageDefinition",
    "TevbImpAnchorFittingToCurve",
    "TevbImpDemandFactorStyle",
    "TevbTagReference",
    "TevbImpTagsDef",
    "TevbESpaceSurface",
    "TevbESpaceSurfaceComponent",
};
const size_t kTessalyPersistentIdCount =
    sizeof kTessalyPersistentIdClasses / sizeof kTessalyPersistentIdClasses[0];

const char* const kTessalyStyleClasses[] = {
    "TevbDbMvPartStyle",   "TevbDbCableTrayStyle",      "TevbDbCableTrayFittingStyle",
    "TevbDbConduitStyle",  "TevbDbConduitFittingStyle", "TevbDbDuctStyle",
    "TevbDbDuctFlexStyle", "TevbDbDuctFittingStyle",    "TevbDbPipeStyle",
    "TevbDbPipeFlexStyle", "TevbDbPipeFittingStyle",    "TevbDbDeviceStyle",
    "TevbDbESpaceStyle",
};
const size_t kTessalyStyleClassCount = sizeof kTessalyStyleClasses / sizeof kTessalyStyleClasses[0];

const TessalyClassificationEntry kTessalyClassifications[] = {
    {"TevbClassificationManagerMvPartStyle", "TevbDbMvPartStyle", "MvPart Type"},
    {"TevbClassificationManagerCableTrayStyle", "TevbDbCableTrayStyle", "CableTray Type"},
    {"TevbClassificationManagerCableTrayFittingStyle", "TevbDbCableTrayFittingStyle",
     "CableTrayFitting Type"},
    {"TevbClassificationManagerConduitStyle", "TevbDbConduitStyle", "Conduit Type"},
    {"TevbClassificationManagerConduitFittingStyle", "TevbDbConduitFittingStyle",
     "ConduitFitting Type"},
    {"TevbClassificationManagerDuctStyle", "TevbDbDuctStyle", "Duct Type"},
    {"TevbClassificationManagerDuctFlexStyle", "TevbDbDuctFlexStyle", "DuctFlex Type"},
    {"TevbClassificationManagerDuctFittingStyle", "TevbDbDuctFittingStyle", "DuctFitting Type"},
    {"TevbClassificationManagerPipeStyle", "TevbDbPipeStyle", "Pipe Type"},
    {"TevbClassificationManagerPipeFlexStyle", "TevbDbPipeFlexStyle", "PipeFlex Type"},
    {"TevbClassificationManagerPipeFittingStyle", "TevbDbPipeFittingStyle", "PipeFitting Type"},
    {"TevbClassificationManagerDeviceStyle", "TevbDbDeviceStyle", "Device Type"},
};
const size_t kTessalyClassificationCount =
    sizeof kTessalyClassifications / sizeof kTessalyClassifications[0];

const char* const kTessalyQueryClasses[] = {
    "TevbQueryTevbDbDuct",
    "TevbQueryTevbDbPipe",
    "TevbQueryTevbDbDuctFlex",
    "TevbQueryTevbDbPipeFlex",
    "TevbQueryTevbDbDuctFitting",
    "TevbQueryTevbDbPipeFitting",
    "TevbQueryTevbDbDuctCustomFitting",
    "TevbQueryTevbDbPipeCustomFitting",
    "TevbQueryTevbDbMvPart",
    "TevbQueryTevbDbMvPartVavBox",
    "TevbQueryTevbDbConduit",
    "TevbQueryTevbDbConduitFitting",
    "TevbQueryTevbDbCableTray",
    "TevbQueryTevbDbWire",
    "TevbQueryTevbDbPanel",
    "TevbQueryTevbDbDevice",
    "TevbQueryTevbDbCableTrayFitting",
    "TevbQueryTevbDbSchematic",
    "TevbQueryTevbDbSchematicSymbol",
    "TevbQueryTevbDbLabelCurve",
    "TevbQueryTevbDbFixture",
    "TevbQueryTevbDbAirTerminal",
    "TevbQueryTevbDbSprinkler",
    "TevbQueryTevbDbESpace",
    "TevbQueryTevbDbEZone",
};
const size_t kTessalyQueryClassCount = sizeof kTessalyQueryClasses / sizeof kTessalyQueryClasses[0];

const char* const kTessalyCompSpecClasses[] = {
    "TevbCompSpecDuctCustomFitting",
    "TevbCompSpecDuctFitting",
    "TevbCompSpecDuctFlex",
    "TevbCompSpecDuct",
    "TevbCompSpecMvPart",
    "TevbCompSpecPipeCustomFitting",
    "TevbCompSpecPipeFitting",
    "TevbCompSpecPipeFlex",
    "TevbCompSpecPipe",
    "TevbCompSpecSchematic",
    "TevbCompSpecWire",
    "TevbCompSpecCableTray",
    "TevbCompSpecCableTrayFitting",
    "TevbCompSpecConduit",
    "TevbCompSpecConduitFitting",
    "TevbCompSpecDevice",
    "TevbCompSpecPanel",
    "TevbCompSpecSchematicSymbol",
    "TevbCompSpecLabelCurve",
    "TevbCompSpecESpace",
};
const size_t kTessalyCompSpecClassCount =
    sizeof kTessalyCompSpecClasses / sizeof kTessalyCompSpecClasses[0];

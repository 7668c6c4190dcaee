#include "tessaly45/frame/registration.h"

#include "tessaly45/frame/app.h"
#include "tessaly45/frame/eventreactor.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/base/settings.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/member/member.h"
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/tagsdef.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/graph/rules.h"
#include "tevbase/classrecord.h"

#include <memory>
#include <vector>

void* gTessalyInstanceHandle = nullptr;

namespace {

// Plain pointers, not static objects: the records must go at a moment the library entry
// chooses, not whenever the loader runs static destructors.
std::vector<std::unique_ptr<TevClassRecord>>* gRecords = nullptr;

std::vector<std::unique_ptr<TevClassRecord>>& records() {
    if (!gRecords) gRecords = new std::vector<std::unique_ptr<TevClassRecord>>;
    return *gRecords;
}

template <class T, class P> void record(int stringId1 = -1, int stringId2 = -1) {
    records().push_back(std::make_unique<TevClassRecord>(
        tevRecordInfo<T, P>(&gTessalyInstanceHandle, stringId1, stringId2)));
}

} // namespace

// The table grows as the module's classes are built: persistent database classes first, then
// implementation and other filed classes, then transient classes, each at its place.
void tessalyBuildClassRecords() {
    if (!records().empty()) return;

    // Persistent database classes.
    record<TevbDbVarsTessaly, TevDbVars>();
    record<TevbDbBuildingServiceMember, TevDbLayoutTool>(240);
    record<TevbDbCollectionDef, TevbDbDictRecord>(248);
    record<TevbDbConnectorStyle, TevDbDictRecord>(422, 173);
    record<TevbDbDictRecord, TevDbDictRecord>(76);
    record<TevbDbProfileDef, TevDbProfileDef>(423);
    record<TevbDbDuctSystemDef, TevbDbSystemDef>(363, 137);
    record<TevbDbElecSystemDef, TevbDbSystemDef>(364, 138);
    record<TevbDbPipeSystemDef, TevbDbSystemDef>(393, 162);
    record<TevbDbSchematicSystemDef, TevbDbSystemDef>(399, 168);
    record<TevbDbSystemDef, TevbDbCollectionDef>(402);
    record<TevbDbTagsDef, TevDbDictRecord>(403);
    record<TevbDbVoltageDefinition, TevbDbCollectionDef>(405);

    // Implementation and other filed classes.
    record<TevbStorageAcisBody, TevGraphicsStorage>();
    record<TevbStorageHaloedLines, TevGraphicsStorage>();
    record<TevbDatabaseDataTessaly, TevDatabaseData>();
    record<TevbPdVariable, TevImpObj>();
    record<TevbPartCatalogData, TevImpObj>();
    record<TevbPartCatalogDataField, TevImpObj>();
    record<TevbPartStyleData, TevImpObj>();
    record<TevbRlRule, TevImpObj>();
    record<TevbLayerKeyOverride, TevImpObj>();
    record<TevbTagReference, TevImpObj>();
    record<TevbConnectionComponentMember, TevConnectionComponent>();
    record<TevbGeCurve, TevImpLayoutTool>();
    record<TevbImpBuildingServiceMember, TevImpLayoutTool>();
    record<TevbGeCurveSweep, TevImpMassElem>();
    record<TevbImpCollectionDef, TevbImpDictRecord>();
    record<TevbImpConnectorStyle, TevImpDictRecord>();
    record<TevbImpDictRecord, TevImpDictRecord>();
    record<TevbImpTagsDef, TevImpDictRecord>();
    record<TevbImpProfileDef, TevImpProfileDef>();
    record<TevbRlFlow, TevbRlRule>();
    record<TevbRlConnectionType, TevbRlRule>();
    record<TevbRlDomain, TevbRlRule>();
    record<TevbRlSystem, TevbRlRule>();
    record<TevbRlSystemType, TevbRlRule>();
    record<TevbRlProfile, TevbRlRule>();
    record<TevbRlStandardGeometry, TevbRlRule>();
    record<TevbRlIntersectGeometry, TevbRlRule>();
    record<TevbRlExtendedGeometry, TevbRlRule>();
    record<TevbRlDirection, TevbRlRule>();
    record<TevbRlMaterial, TevbRlRule>();
    record<TevbRlGauge, TevbRlRule>();
    record<TevbImpSystemDef, TevbImpCollectionDef>();
    record<TevbImpVoltageDefinition, TevbImpCollectionDef>();
    record<TevbImpDuctSystemDef, TevbImpSystemDef>();
    record<TevbImpElecSystemDef, TevbImpSystemDef>();
    record<TevbImpPipeSystemDef, TevbImpSystemDef>();
    record<TevbImpSchematicSystemDef, TevbImpSystemDef>();

    // Transient classes.
    record<TevbAcisBody, ZkRxObject>();
    record<TevbAppEditorServices, ZkRxService>();
    record<TessalyServices, ZkRxService>();
    record<TessalyApp, TevAppZor>();
    record<TessalyEventReactor, ZkRxEventReactor>();
    record<TevbDictCollectionDef, TevDict>(68);
    record<TevbDictConnectorStyle, TevDict>(72);
    record<TevbDictProfileDef, TevDict>(94);
    record<TevbDictDuctSystemDef, TevDict>(82);
    record<TevbDictElecSystemDef, TevDict>(83);
    record<TevbDictPipeSystemDef, TevDict>(93);
    record<TevbDictSchematicSystemDef, TevDict>(98);
    record<TevbDictSystemDef, TevDict>(99);
    record<TevbDictTagsDef, TevDict>(100);
    record<TevbDictVoltageDefinition, TevDict>(101);
    record<TevbRgGraphDatabaseReactor, ZkDbDatabaseReactor>();
    record<TevbRgMsgGraph, TevMsgObject>();
}

void tessalyDestroyClassRecords() {
    if (!gRecords) return;
    while (!gRecords->empty())
        gRecords->pop_back();
    delete gRecords;
    gRecords = nullptr;
}

size_t tessalyClassRecordCount() {
    return gRecords ? gRecords->size() : 0;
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

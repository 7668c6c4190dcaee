/*
 * Holds the default stored form of a set of classes to recorded values. A table pairs class names
 * with 64-bit values, and a single test passes the whole table to filedbytes::expectPinned,
 * together with a short list of classes whose items are not all read back. Rows stand in ASCII
 * order of the class name. The values are not unique: the TevbRl classes other than TevbRlRule
 * share one, and TevbStorageAcisBody and TevbStorageHaloedLines share another, so a row is
 * identified by its name and never by its value.
 */
#include "support/filedbytes.h"

namespace {

// The default DWG form of every class the module and its base libraries file.
const filedbytes::Pin kPins[] = {
    {"TevDbDrawingSetup", 0x98838fd081ae1996ull},
    {"TevDbLayerKeyStyle", 0x6f0b9686e22b3ea9ull},
    {"TevDbProfileDef", 0x1e06a0f75ad3c092ull},
    {"TevImpProfileDef", 0xa7240d804d132f29ull},
    {"TevProfile", 0xbf4618e84bb2ef7bull},
    {"TevbConnectionComponentMember", 0x168672a4965b8c45ull},
    {"TevbDbBuildingServiceMember", 0x7fe5373a30f0d89cull},
    {"TevbDbCollectionDef", 0x32eacdd823c65ea9ull},
    {"TevbDbConnectorStyle", 0xc3118fb75cca8eecull},
    {"TevbDbDictRecord", 0x1c9abb043be0a7d3ull},
    {"TevbDbDuctSystemDef", 0xa21d724331be7a47ull},
    {"TevbDbElecSystemDef", 0x391e5f28430b373aull},
    {"TevbDbMvPartBaseDef", 0x69783feebae9bf7bull},
    {"TevbDbPipeSystemDef", 0xbf6b62082780b302ull},
    {"TevbDbProfileDef", 0x5ea3b76f8a7e98baull},
    {"TevbDbSchematicSystemDef", 0x47763653bb9e3629ull},
    {"TevbDbSegment", 0xf8acaf56ef587ed6ull},
    {"TevbDbSegmentStyle", 0xeddf8baa658c0d3full},
    {"TevbDbSystemDef", 0x0548429e2bcb1e14ull},
    {"TevbDbTagsDef", 0x77de28dda49bcabdull},
    {"TevbDbVarsTessaly", 0x90353f53bae7fab6ull},
    {"TevbDbVoltageDefinition", 0xb139d16020809a34ull},
    {"TevbGeCurve", 0x5dbad1b52c81126dull},
    {"TevbGeCurveSweep", 0x369c7d1d8da1797full},
    {"TevbImpBuildingServiceMember", 0x3e7bb4f58f314889ull},
    {"TevbImpCollectionDef", 0x7d87d13fb1f10f9eull},
    {"TevbImpConnectorStyle", 0x80b31c8d1e40944dull},
    {"TevbImpDictRecord", 0x48dcc06333e998c6ull},
    {"TevbImpDuctSystemDef", 0xc2dc74bae76461aaull},
    {"TevbImpElecSystemDef", 0x70641970373d34d9ull},
    {"TevbImpMvPartBaseDef", 0x6fb198d440896a91ull},
    {"TevbImpPipeSystemDef", 0xd9eb7d22a5f7765full},
    {"TevbImpProfileDef", 0x5b40ca8034100908ull},
    {"TevbImpSchematicSystemDef", 0xaf5212870ef06002ull},
    {"TevbImpSegment", 0x7a0e3b6d30432133ull},
    {"TevbImpSegmentStyle", 0x7d6b7d3ad350f8f1ull},
    {"TevbImpSystemDef", 0xff3234880a141fe7ull},
    {"TevbImpTagsDef", 0x623a86b82e886d8cull},
    {"TevbImpVoltageDefinition", 0x3a72edf8f1044395ull},
    {"TevbLayerKeyOverride", 0xc8bdddc8b83a5174ull},
    {"TevbMvPartAnnotationBlock", 0xb94abfedefa98139ull},
    {"TevbMvPartConnector", 0x0b9ab25179823705ull},
    {"TevbMvPartViewDef", 0xb42c24083adda974ull},
    {"TevbPartCatalogData", 0xcd9579e966000747ull},
    {"TevbPartCatalogDataField", 0x9f9e5d2840c9ade7ull},
    {"TevbPartStyleData", 0xae572b97616e036bull},
    {"TevbPdVariable", 0x4bdefe6d6325070dull},
    {"TevbRlConnectionType", 0xd9841a2a3cdbb4a8ull},
    {"TevbRlDirection", 0xd9841a2a3cdbb4a8ull},
    {"TevbRlDomain", 0xd9841a2a3cdbb4a8ull},
    {"TevbRlExtendedGeometry", 0xd9841a2a3cdbb4a8ull},
    {"TevbRlFlow", 0xd9841a2a3cdbb4a8ull},
    {"TevbRlGauge", 0xd9841a2a3cdbb4a8ull},
    {"TevbRlIntersectGeometry", 0xd9841a2a3cdbb4a8ull},
    {"TevbRlMaterial", 0xd9841a2a3cdbb4a8ull},
    {"TevbRlProfile", 0xd9841a2a3cdbb4a8ull},
    {"TevbRlRule", 0x8da021d8b9948e25ull},
    {"TevbRlStandardGeometry", 0xd9841a2a3cdbb4a8ull},
    {"TevbRlSystem", 0xd9841a2a3cdbb4a8ull},
    {"TevbRlSystemType", 0xd9841a2a3cdbb4a8ull},
    {"TevbStorageAcisBody", 0x14650fb0739d0383ull},
    {"TevbStorageHaloedLines", 0x14650fb0739d0383ull},
    {"TevbTagReference", 0x6d190e81bb029656ull},
    {"ZkDbEntity", 0x77dfa5635ba6feadull},
};

// One call covers the table, so a class is put under this check by adding a row and no new test is
// needed. A deliberate change to what a class files by default has to come with a new value in its
// row. TevDbProfileDef stands both in the table and in the list of exceptions: being excused for
// unread items does not take away its pinned value. TevImpProfileDef has its own row and is not
// excused.
TEST(TessalyFiledBytes, EveryClassKeepsItsStoredFormAndRoundTrips) {
    // A profile definition's database object made outside a drawing files its implementation
    // under an id no reader here resolves, so the implementation's items stay unread.
    filedbytes::expectPinned(kPins, {"TevDbProfileDef"});
}

} // namespace

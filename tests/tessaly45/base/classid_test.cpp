#include "tessaly45/base/classid.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/electrical/demandfactorstyle.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/flex/multisegmentstyle.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segmentstyle.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tessaly45/space/espacestyle.h"
#include "tevbase/layouttool.h"
#include "tevresmgr/strings.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace base_classid_test {

namespace {

// The parser's answer for the module's string, and the id it gives.
Zkad::ErrorStatus parsedString(int stringId, TevClassId& id) {
    return tevParseClassId(tevLoadString(tevbResourceModule(), stringId), id);
}

template <class Style> Zkad::ErrorStatus classIdOf(TevClassId& id) {
    const Style style;
    return style.getClassID(id);
}

} // namespace

// Each style class answers the automation id parsed from its own module string (or the parser's
// status, the id untouched, where the string is none), again the same on a second call, and no
// two share one; a run family's style answers its family's id, not the straight-run style's it
// derives from.
TEST(ClassIds, StylesAnswerTheIdOfTheirOwnString) {
    struct Case {
        const char* name;
        std::function<Zkad::ErrorStatus(TevClassId&)> get;
        int stringId;
    };
    const Case cases[] = {
        {"ConnectorStyle", classIdOf<TevbDbConnectorStyle>, 15},
        {"DemandFactorStyle", classIdOf<TevbDbDemandFactorStyle>, 16},
        {"DeviceStyle", classIdOf<TevbDbDeviceStyle>, 18},
        {"ESpaceStyle", classIdOf<TevbDbESpaceStyle>, 30},
        {"FittingStyle", classIdOf<TevbDbFittingStyle>, 33},
        {"LabelCurveStyle", classIdOf<TevbDbLabelCurveStyle>, 35},
        {"MultiSegmentStyle", classIdOf<TevbDbMultiSegmentStyle>, 37},
        {"MvPartStyle", classIdOf<TevbDbMvPartStyle>, 40},
        {"PanelStyle", classIdOf<TevbDbPanelStyle>, 42},
        {"SchematicStyle", classIdOf<TevbDbSchematicStyle>, 54},
        {"SegmentStyle", classIdOf<TevbDbSegmentStyle>, 59},
        {"WireStyle", classIdOf<TevbDbWireStyle>, 63},
        {"DuctStyle", classIdOf<TevbDbDuctStyle>,
         tevbFamilyRecordOf<TevbDbDuctStyle>().styleIdString},
    };
    std::set<TevClassId> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevClassId want{};
        const Zkad::ErrorStatus parsed = parsedString(c.stringId, want);
        for (int call = 0; call < 2; ++call) {
            TevClassId id{};
            ASSERT_EQ(c.get(id), parsed);
            EXPECT_EQ(id, want);
        }
        if (parsed == Zkad::eOk) EXPECT_TRUE(seen.insert(want).second);
    }
}

// The collection definition and the definitions built on it answer the id of their own module
// string (10; system definitions 60, 27, 28, 51, 57; voltage definitions 61), as do profile
// definitions (52): parsed, the same on a second call, and none shared.
TEST(ClassIds, DefinitionsAnswerTheIdOfTheirOwnString) {
    struct Case {
        const char* name;
        std::function<Zkad::ErrorStatus(TevClassId&)> get;
        int stringId;
    };
    const Case cases[] = {
        {"CollectionDef", classIdOf<TevbDbCollectionDef>, 10},
        {"SystemDef", classIdOf<TevbDbSystemDef>, 60},
        {"DuctSystemDef", classIdOf<TevbDbDuctSystemDef>, 27},
        {"ElecSystemDef", classIdOf<TevbDbElecSystemDef>, 28},
        {"PipeSystemDef", classIdOf<TevbDbPipeSystemDef>, 51},
        {"SchematicSystemDef", classIdOf<TevbDbSchematicSystemDef>, 57},
        {"VoltageDefinition", classIdOf<TevbDbVoltageDefinition>, 61},
        {"ProfileDef", classIdOf<TevbDbProfileDef>, 52},
    };
    std::set<TevClassId> seen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevClassId want{};
        ASSERT_EQ(parsedString(c.stringId, want), Zkad::eOk);
        for (int call = 0; call < 2; ++call) {
            TevClassId id{};
            ASSERT_EQ(c.get(id), Zkad::eOk);
            EXPECT_EQ(id, want);
        }
        EXPECT_TRUE(seen.insert(want).second);
    }
}

} // namespace base_classid_test

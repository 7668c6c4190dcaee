#include "tessaly45/base/dxfunlessfile.h"
#include "support/drawing.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace base_dxfunlessfile_test {

namespace {

struct Level {
    std::string name;
    std::function<std::unique_ptr<TevImpObj>()> make;
    bool refusesRead; // the path curve and sweep refuse only to be written
};

template <class Imp> Level level(const std::string& name, bool refusesRead = true) {
    return {name, [] { return std::unique_ptr<TevImpObj>(new Imp); }, refusesRead};
}

const Level kLevels[] = {
    level<TevbImpSchematic>("schematic line"),
    level<TevbImpSchematicStyle>("schematic line style"),
    level<TevbImpSchematicSymbol>("schematic symbol"),
    level<TevbImpSchematicSymbolStyle>("schematic symbol style"),
    level<TevbImpLabelCurve>("label curve"),
    level<TevbImpLabelCurveStyle>("label curve style"),
    level<TevbImpMvPart>("multi-view part"),
    level<TevbImpMvPartStyle>("multi-view part style"),
    level<TevbImpDevice>("device"),
    level<TevbImpDeviceStyle>("device style"),
    level<TevbImpPanel>("panel"),
    level<TevbGeCurve>("path curve", false),
    level<TevbGeCurveSweep>("curve sweep", false),
};

} // namespace

// A DXF file holds none of these objects: writing one to a file filer writes nothing at all and
// answers eNotImplementedYet; reading one from a file filer checks the level's own subclass
// marker before any base level reads, so the groups a copy filer wrote (the base levels' first)
// are refused with the wrong-marker status. A copy filer files the levels as always.
TEST(DxfUnlessFile, MembersStylesAndGeometryRefuseADxfFileBeforeAnyLevel) {
    TestDrawing d;
    for (const Level& l : kLevels) {
        SCOPED_TRACE(l.name);
        const std::unique_ptr<TevImpObj> source = l.make();
        ZkDbDxfFiler file(ZkDb::kFileFiler, d.get());
        EXPECT_EQ(source->dxfOutFields(&file), Zkad::eNotImplementedYet);
        EXPECT_TRUE(file.items().empty());

        ZkDbDxfFiler copy(ZkDb::kCopyFiler, d.get());
        ASSERT_EQ(source->dxfOutFields(&copy), Zkad::eOk);
        ASSERT_FALSE(copy.items().empty());
        copy.rewind();
        const std::unique_ptr<TevImpObj> back = l.make();
        EXPECT_EQ(back->dxfInFields(&copy), Zkad::eOk);

        if (!l.refusesRead) continue;
        copy.rewind();
        copy.setFilerType(ZkDb::kFileFiler);
        const std::unique_ptr<TevImpObj> refused = l.make();
        EXPECT_EQ(refused->dxfInFields(&copy), Zkad::eWrongSubclassMarker);
    }
}

} // namespace base_dxfunlessfile_test

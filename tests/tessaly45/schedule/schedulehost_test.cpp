#include "tessaly45/base/settings.h"
#include "vellum_test_paths.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/schedule/schematicqueries.h"
#include "tessaly45/schedule/symbolquery.h"

#include "support/drawing.h"
#include "tevbase/classification.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A generic part of a new style, classified by code unless the code is 0.
ZkDbObjectId addClassifiedPart(TestDrawing& d, const std::string& styleName, uint32_t code) {
    const ZkDbObjectId styleId = d.addToNamedObjects(styleName, new TevbDbMvPartStyle);
    if (code != 0) {
        ZkDbObjectPointer<TevbDbMvPartStyle> style(styleId, ZkDb::kForWrite);
        EXPECT_TRUE(style);
        if (style) {
            EXPECT_EQ(style->getImpForWrite()->setClassification(code), Zkad::eOk) << code;
        }
    }
    auto* part = new TevbDbMvPart;
    part->setStyleId(styleId);
    return d.appendToModelSpace(part);
}

} // namespace

// A drawing with a schematic line of two pieces (3 and 4 long, system text "CW"), a label
// curve, a schematic symbol (system text "CHW", annotation "Valve 3") and two generic parts, one
// of a style classified as air terminal (1002), saved and printed by a fresh host process, which
// ends with status 0: every registered query prints its table, the schematic line's with its
// summed length and system text, the label curve's with the status of every column, the
// symbol's with its texts; the air-terminal query lists the classified part only, and the
// queries of classifications the drawing does not hold list no part.
TEST(ScheduleHost, PrintsATableForEveryRegisteredQuery) {
    TestDrawing d;
    addClassifiedPart(d, "AIR", 1002);
    addClassifiedPart(d, "PLAIN", 0);
    auto* line = new TevbDbSchematic;
    const ZkGePoint3d corners[] = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<ZkGeCurve3d> piece =
            std::make_unique<ZkGeLineSeg3d>(corners[i], corners[i + 1]);
        ASSERT_EQ(line->appendPieceCurve(piece, ZkGeVector3d::kZAxis), Zkad::eOk);
    }
    ASSERT_EQ(line->setSystemName("CW"), Zkad::eOk);
    d.appendToModelSpace(line);
    d.appendToModelSpace(new TevbDbLabelCurve);
    auto* symbol = new TevbDbSchematicSymbol;
    ASSERT_EQ(symbol->setSystemName("CHW"), Zkad::eOk);
    ASSERT_EQ(symbol->setAnnotation("Valve 3"), Zkad::eOk);
    d.appendToModelSpace(symbol);

    const fs::path dir = fs::path(::testing::TempDir()) / "schedule_host_drawing";
    fs::create_directories(dir);
    const std::string file = (dir / "schedule.zdw").string();
    const std::string out = (dir / "schedule.txt").string();
    ASSERT_EQ(zkdbSaveDrawingFile(d.get(), file), Zkad::eOk);
    const std::string command = std::string(VELLUM_BIN_DIR) + "/vellumhost schedule " + file +
                                " >" + out + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    const std::string printed = "\n" + text.str();
    fs::remove_all(dir);

    ASSERT_NE(tevScheduleQueryRegistry(), nullptr);
    for (ZkRxClass* cls : tevScheduleQueryRegistry()->classes())
        EXPECT_TRUE(printed.find("\n" + cls->name() + " (") != std::string::npos ||
                    printed.find("\n" + cls->name() + ": ") != std::string::npos)
            << cls->name();
    for (const char* expected : {
             "\nTevbQueryTevbDbSchematic (1 objects)\n",
             "\n    200 Length: 7\n",
             "\n    201 System Text: CW\n",
             "\nTevbQueryTevbDbLabelCurve (1 objects)\n",
             "\n    1 Handle: <status 22>\n",
             "\nTevbQueryTevbDbMvPart (2 objects)\n",
             "\nTevbQueryTevbDbAirTerminal (1 objects)\n",
             "\nTevbQueryTevbDbSprinkler (0 objects)\n",
             "\nTevbQueryTevbDbMvPartVavBox (0 objects)\n",
             "\nTevbQueryTevbDbFixture (0 objects)\n",
             "\nTevbQueryTevbDbSchematicSymbol (1 objects)\n",
             "\n    200 System Text: CHW\n",
             "\n    201 Description: Valve 3\n",
             "\n    202 Line System Text: \n",
         })
        EXPECT_NE(printed.find(expected), std::string::npos) << expected << printed;
}

// Scheduling reads the drawing only: running every registered query over a drawing with a
// classified part and an unclassified one makes no object (no classification record for the
// codes the queries ask about) and marks none modified. The sprinkler query lists the part
// classified as sprinkler and not the air terminal; the air-terminal query the other way round.
TEST(ScheduleHost, RunningTheQueriesLeavesTheDrawingUnmodified) {
    TestDrawing d;
    const ZkDbObjectId air = addClassifiedPart(d, "AIR", 1002);
    const ZkDbObjectId sprinkler = addClassifiedPart(d, "SPRINKLER", 1067);
    addClassifiedPart(d, "PLAIN", 0);
    // A drawing in use has its settings (made on first use, as a drawing read from a file has).
    TevbDbVarsTessaly* vars = TevbDbVarsTessaly::openOrCreate(ZkDb::kForRead, d.get(), false);
    ASSERT_NE(vars, nullptr);
    vars->close();
    d.get()->clearModifiedMarks();
    const size_t objects = d.get()->numObjects();
    const uint64_t next = d.get()->nextHandle();

    ASSERT_NE(tevScheduleQueryRegistry(), nullptr);
    std::map<std::string, std::vector<ZkDbObjectId>> listed;
    for (ZkRxClass* cls : tevScheduleQueryRegistry()->classes()) {
        std::unique_ptr<ZkRxObject> made(cls->create());
        TevQuery* query = TevQuery::cast(made.get());
        ASSERT_NE(query, nullptr) << cls->name();
        TevScheduleTable table;
        EXPECT_EQ(tevEvaluateScheduleQuery(*query, d.get(), table, &tevScheduleClassificationOf),
                  Zkad::eOk)
            << cls->name();
        for (const TevScheduleRow& row : table.rows) listed[cls->name()].push_back(row.id);
    }
    EXPECT_EQ(d.get()->numObjects(), objects);
    EXPECT_EQ(d.get()->nextHandle(), next);
    for (const ZkDbObjectId& id : d.get()->objectIds()) {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        if (obj) {
            EXPECT_FALSE(obj->isModified()) << obj->isA()->name();
        }
    }
    EXPECT_EQ(listed["TevbQueryTevbDbAirTerminal"], std::vector<ZkDbObjectId>{air});
    EXPECT_EQ(listed["TevbQueryTevbDbSprinkler"], std::vector<ZkDbObjectId>{sprinkler});
    EXPECT_TRUE(listed["TevbQueryTevbDbMvPartVavBox"].empty());
    EXPECT_TRUE(listed["TevbQueryTevbDbFixture"].empty());
    EXPECT_EQ(listed["TevbQueryTevbDbMvPart"].size(), 3u);
}

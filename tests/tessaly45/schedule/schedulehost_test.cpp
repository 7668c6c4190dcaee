#include "tessaly45/schedule/schematicqueries.h"
#include "tessaly45/schedule/symbolquery.h"

#include "support/drawing.h"
#include "tevscheduledata/registries.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

// A drawing with a schematic line of two pieces (3 and 4 long, system text "CW") and a label
// curve and a schematic symbol (system text "CHW", annotation "Valve 3"), saved and printed by a
// fresh host process: every registered query prints its table (or its failure), the schematic
// line's with its summed length and system text, the label curve's with the status of every
// column, the symbol's with its texts.
TEST(ScheduleHost, PrintsATableForEveryRegisteredQuery) {
    TestDrawing d;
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
    // The status is 1 while a query cannot evaluate (the classified part queries in a drawing
    // whose classification codes have no names); such a query is listed with its status.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(status == 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 1)) << status;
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
             "\nTevbQueryTevbDbSchematicSymbol (1 objects)\n",
             "\n    200 System Text: CHW\n",
             "\n    201 Description: Valve 3\n",
             "\n    202 Line System Text: \n",
         })
        EXPECT_NE(printed.find(expected), std::string::npos) << expected << printed;
}

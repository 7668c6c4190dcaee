#include "tessaly45/base/settings.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "../frame/hostopen.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/graph/graphdata.h"
#include "vellum_test_paths.h"
#include "samples.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/schedule/schematicqueries.h"
#include "tessaly45/schedule/symbolquery.h"

#include "support/drawing.h"
#include "support/files.h"
#include "tevbase/classification.h"
#include "tevscheduledata/registries.h"
#include "tevscheduledata/schedulewalk.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace schedule_schedulehost_test {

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

// A duct from the origin along x, length long.
ZkDbObjectId addDuct(TestDrawing& d, double length) {
    auto* duct = new TevbDbDuct;
    TevbImpSegment* imp = duct->getImpForWrite();
    EXPECT_EQ(imp->setPathDirection(ZkGeVector3d::kXAxis), Zkad::eOk);
    EXPECT_EQ(imp->setLineLength(length), Zkad::eOk);
    return d.appendToModelSpace(duct);
}

std::string hexHandle(const ZkDbObjectId& id) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(id.handle()));
    return buffer;
}

// Reads a file of separated tables back with Python's csv module, as a spreadsheet import
// would, into {query: {"header": [...], "rows": [[...], ...]}}: each table is a line with its
// name, a header line and its rows, up to an empty line. A row whose cell count differs from
// its header's, or a table not ended by an empty line, makes the answer null.
nlohmann::json readTables(const std::string& path, const char* dialect) {
    const std::string script = R"(
import csv, json, sys
tables, lines, current = {}, [], None
with open(sys.argv[1], newline='') as f:
    lines = list(csv.reader(f, dialect=sys.argv[2]))
i = 0
while i < len(lines):
    name, header = lines[i][0], lines[i + 1]
    rows = []
    i += 2
    while i < len(lines) and lines[i]:
        if len(lines[i]) != len(header): print('null'); sys.exit(0)
        rows.append(lines[i])
        i += 1
    if i == len(lines): print('null'); sys.exit(0)
    tables[name] = {'header': header, 'rows': rows}
    i += 1
print(json.dumps(tables))
)";
    const std::string scriptPath = path + ".py";
    std::ofstream(scriptPath) << script;
    const std::string command = "python3 " + scriptPath + " " + path + " " + dialect;
    std::string printed;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            printed.append(buffer, n);
        pclose(pipe);
    }
    fs::remove(scriptPath);
    return nlohmann::json::parse(printed, nullptr, false);
}

// The cell of a table's row under the column named.
std::string cellOf(const nlohmann::json& table, const nlohmann::json& row,
                   const std::string& name) {
    const auto& header = table["header"];
    for (size_t i = 0; i < header.size(); ++i)
        if (header[i] == name) return row[i].get<std::string>();
    ADD_FAILURE() << "no column " << name;
    return "";
}

// The handle a cell holds: a handle a spreadsheet would read as a number ("83", "1E1") is written
// after an apostrophe, which keeps it text.
std::string handleIn(const std::string& cell) {
    return !cell.empty() && cell[0] == '\'' ? cell.substr(1) : cell;
}

// Whether a cell reads whole as a number.
bool parsesAsNumber(const std::string& cell) {
    char* end = nullptr;
    std::strtod(cell.c_str(), &end);
    return !cell.empty() && end == cell.c_str() + cell.size();
}

// The text of every registered query over a drawing, as `vellumhost schedule` writes it.
std::string scheduleText(ZkDbDatabase* db) {
    std::vector<std::unique_ptr<ZkRxObject>> made;
    std::vector<TevQuery*> queries;
    for (ZkRxClass* cls : tevScheduleQueryRegistry()->classes()) {
        made.emplace_back(cls->create());
        if (TevQuery* query = TevQuery::cast(made.back().get())) queries.push_back(query);
    }
    std::vector<TevScheduleResult> results;
    std::vector<std::string> bodies(queries.size());
    std::vector<size_t> counts(queries.size());
    std::vector<std::unique_ptr<TevScheduleRowWriter>> writers(queries.size());
    EXPECT_EQ(
        tevWalkScheduleQueries(queries, db, results, &tevScheduleClassificationOf,
                               [&](size_t query, const TevScheduleRow& row) {
                                   if (!writers[query])
                                       writers[query] = std::make_unique<TevScheduleRowWriter>(
                                           results[query].table, TevScheduleFormat::kText);
                                   writers[query]->append(row, bodies[query]);
                                   ++counts[query];
                               }),
        Zkad::eOk);
    std::string text;
    for (size_t i = 0; i < results.size(); ++i) {
        tevAppendScheduleHeading(results[i].table, counts[i], TevScheduleFormat::kText, text);
        text += bodies[i];
        tevAppendScheduleEnd(TevScheduleFormat::kText, text);
    }
    return text;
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
    const std::string command =
        std::string(VELLUM_BIN_DIR) + "/vellumhost schedule " + file + " >" + out + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string printed = "\n" + fileContent(out);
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
        for (const TevScheduleRow& row : table.rows)
            listed[cls->name()].push_back(row.id);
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

// `schedule --format csv` (and tsv) of a drawing with ducts writes tables a CSV reader reads
// back: the duct table has a row per duct with its handle and length under the properties'
// names, a symbol's description holding a comma and quotes comes back as written, a label
// curve's failed properties leave empty cells and are named in its Status cell, and every
// registered query has its table. --output writes the file; nothing goes to standard output.
TEST(ScheduleHost, SeparatedTablesReadBackWithACsvReader) {
    TestDrawing d;
    const std::map<std::string, std::string> lengths = {{hexHandle(addDuct(d, 120.0)), "120"},
                                                        {hexHandle(addDuct(d, 42.5)), "42.5"}};
    auto* symbol = new TevbDbSchematicSymbol;
    ASSERT_EQ(symbol->setAnnotation("Valve \"3\", main"), Zkad::eOk);
    d.appendToModelSpace(symbol);
    d.appendToModelSpace(new TevbDbLabelCurve);

    const fs::path dir = fs::path(::testing::TempDir()) / "schedule_host_csv";
    fs::create_directories(dir);
    const std::string file = (dir / "ducts.zdw").string();
    ASSERT_EQ(zkdbSaveDrawingFile(d.get(), file), Zkad::eOk);
    for (const char* format : {"csv", "tsv"}) {
        SCOPED_TRACE(format);
        const std::string table = (dir / (std::string("ducts.") + format)).string();
        const std::string printed = (dir / "printed.txt").string();
        const std::string command = std::string(VELLUM_BIN_DIR) + "/vellumhost schedule " + file +
                                    " --format " + format + " --output " + table + " >" + printed;
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(fs::file_size(printed), 0u);

        const nlohmann::json tables =
            readTables(table, std::string(format) == "csv" ? "excel" : "excel-tab");
        ASSERT_TRUE(tables.is_object()) << tables.dump();
        for (ZkRxClass* cls : tevScheduleQueryRegistry()->classes())
            EXPECT_TRUE(tables.contains(cls->name())) << cls->name();
        const nlohmann::json& ducts = tables["TevbQueryTevbDbDuct"];
        ASSERT_EQ(ducts["rows"].size(), 2u) << ducts.dump();
        EXPECT_EQ(ducts["header"].back(), "Status");
        for (const nlohmann::json& row : ducts["rows"]) {
            const std::string handle = handleIn(cellOf(ducts, row, "Handle"));
            ASSERT_EQ(lengths.count(handle), 1u) << handle;
            EXPECT_EQ(cellOf(ducts, row, "Length (in)"), lengths.at(handle));
            EXPECT_EQ(cellOf(ducts, row, "Object Class"), "TevbDbDuct");
        }
        const nlohmann::json& symbols = tables["TevbQueryTevbDbSchematicSymbol"];
        ASSERT_EQ(symbols["rows"].size(), 1u);
        EXPECT_EQ(cellOf(symbols, symbols["rows"][0], "Description"), "Valve \"3\", main");
        const nlohmann::json& labels = tables["TevbQueryTevbDbLabelCurve"];
        ASSERT_EQ(labels["rows"].size(), 1u);
        EXPECT_EQ(cellOf(labels, labels["rows"][0], "Handle"), "");
        EXPECT_NE(cellOf(labels, labels["rows"][0], "Status").find("Handle: key not found"),
                  std::string::npos);
    }
    fs::remove_all(dir);
}

// The building sample's schedule as CSV opens as tables in a spreadsheet's reader: the ducts'
// table holds the sample's duct with its length, and every duct row has a length and the size
// its style's catalog record gives (20 x 10), as do the tray's and the conduit's rows (the
// conduit 6 across). Every table's header names are unique; handles (some all digits) do not
// read as numbers, and the location, the rotation and the length of every duct do.
TEST(ScheduleHost, TheBuildingSampleReadsBackAsTables) {
    TestDrawing d;
    const int refused = sampleRefusedSteps();
    const SampleBuilding building = sampleBuildBuilding(d.get());
    ASSERT_EQ(sampleRefusedSteps(), refused);
    const fs::path dir = fs::path(::testing::TempDir()) / "schedule_host_building";
    fs::create_directories(dir);
    const std::string file = (dir / "building.vdw").string();
    ASSERT_EQ(zkdbSaveDrawingFile(d.get(), file), Zkad::eOk);
    const std::string table = (dir / "building.csv").string();
    const std::string command = std::string(VELLUM_BIN_DIR) + "/vellumhost schedule " + file +
                                " --format csv --output " + table;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const nlohmann::json tables = readTables(table, "excel");
    ASSERT_TRUE(tables.is_object()) << tables.dump();
    const nlohmann::json& ducts = tables["TevbQueryTevbDbDuct"];
    ASSERT_GE(ducts["rows"].size(), 3u) << ducts.dump();
    bool found = false;
    for (const nlohmann::json& row : ducts["rows"]) {
        EXPECT_FALSE(cellOf(ducts, row, "Length (in)").empty());
        for (const char* number : {"Length (in)", "Location X (in)", "Rotation (deg)"})
            EXPECT_TRUE(parsesAsNumber(cellOf(ducts, row, number))) << number;
        if (handleIn(cellOf(ducts, row, "Handle")) == hexHandle(building.duct)) {
            found = true;
            EXPECT_EQ(cellOf(ducts, row, "Length (in)"), "120");
        }
    }
    EXPECT_TRUE(found);
    struct Sizes {
        const char* table;
        const char* size;
        const char* a;
        const char* b;
    };
    const Sizes sizes[] = {{"TevbQueryTevbDbDuct", "20.0000 x 10.0000", "10", "20"},
                           {"TevbQueryTevbDbCableTray", "20.0000 x 10.0000", "10", "20"},
                           {"TevbQueryTevbDbConduit", "6", "6", "6"}};
    for (const Sizes& expected : sizes) {
        SCOPED_TRACE(expected.table);
        const nlohmann::json& runs = tables[expected.table];
        ASSERT_FALSE(runs["rows"].empty()) << runs.dump();
        for (const nlohmann::json& row : runs["rows"]) {
            EXPECT_EQ(cellOf(runs, row, "Size"), expected.size);
            EXPECT_EQ(cellOf(runs, row, "Dimension A (in)"), expected.a);
            EXPECT_EQ(cellOf(runs, row, "Dimension B (in)"), expected.b);
        }
    }
    // Lengths, areas and volumes name their units: the drawing is in inches, its spaces'
    // areas and volumes are in square and cubic feet.
    const nlohmann::json& spaces = tables["TevbQueryTevbDbESpace"];
    ASSERT_FALSE(spaces["rows"].empty()) << spaces.dump();
    for (const nlohmann::json& row : spaces["rows"])
        EXPECT_TRUE(parsesAsNumber(cellOf(spaces, row, "Volume (cu ft)"))) << spaces.dump();
    for (const auto& table : tables.items()) {
        SCOPED_TRACE(table.key());
        std::set<std::string> names;
        for (const auto& name : table.value()["header"]) {
            for (const char* bare : {"Volume", "Total Volume", "Total Area", "Surface Area",
                                     "Connector Dimension A", "Connector Dimension B"})
                EXPECT_NE(name.get<std::string>(), bare);
        }
        for (const auto& name : table.value()["header"])
            EXPECT_TRUE(names.insert(name.get<std::string>()).second) << name;
        for (const auto& row : table.value()["rows"])
            EXPECT_FALSE(parsesAsNumber(cellOf(table.value(), row, "Handle")));
    }
    fs::remove_all(dir);
}

// A schedule only reads: a drawing opened for it keeps its members' registration with the
// graph put off through the whole schedule, and the schedule's text is the one of the drawing
// opened plainly, byte for byte (ducts, and a duct fitting at each one's end).
TEST(ScheduleHost, ADrawingOpenedToReadSchedulesAsOneOpenedPlainlyWithoutItsGraph) {
    std::string file;
    {
        TestDrawing d;
        const ZkDbObjectId definition = TevbDictFittingDef(d.get()).getDefaultId();
        for (double length : {8.0, 9.0, 10.0, 11.0, 12.0, 13.0}) {
            addDuct(d, length);
            auto* fitting = new TevbDbDuctFitting;
            fitting->setDatabaseDefaults(d.get());
            tevSetDefaultsIfWritable(fitting, d.get());
            fitting->setFittingDefId(definition);
            fitting->getImpForWrite()->setLocation(ZkGePoint3d(length, 0, 0));
            d.appendToModelSpace(fitting);
        }
        file = ::testing::TempDir() + "schedule_to_read." +
               std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".zdw";
        ASSERT_EQ(zkdbSaveDrawingFile(d.get(), file), Zkad::eOk);
    }
    ZkDbDatabase* previous = zkdbWorkingDatabase();
    std::string texts[2];
    for (bool toRead : {false, true}) {
        std::unique_ptr<ZkDbDatabase> opened = openAsTheHost(file, toRead);
        ASSERT_TRUE(opened);
        TevbDatabaseDataTessaly* data = TessalyServices::instance()->getDatabaseData(opened.get());
        ASSERT_NE(data, nullptr);
        texts[toRead] = scheduleText(opened.get());
        EXPECT_EQ(data->graph()->isRegistrationDeferred(), toRead);
        zkdbSetWorkingDatabase(previous);
    }
    fs::remove(file);
    EXPECT_NE(texts[0].find("TevbQueryTevbDbDuct (6 objects)"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], texts[0]);
}

} // namespace schedule_schedulehost_test

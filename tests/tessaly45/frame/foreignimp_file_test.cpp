#include "support/drawing.h"
#include "support/savedrows.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/graph/connectorstyle.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace frame_foreignimp_file_test {

namespace fs = std::filesystem;

// A drawing file whose style record holds the whole, readable data of another class's
// implementation (a connector style's record in a plain style's row, and the other way round)
// does not open: the object would be read as its own class with another class's data. The
// same rows with their own data, checksums rewritten the same way, open.
TEST(ForeignImplementationFile, ARowHoldingAnotherClasssImplementationIsRefused) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("tessaly_foreignimp_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string saved = (dir / "saved.vdwg").string();

    uint64_t recordHandle = 0, styleHandle = 0;
    {
        TestDrawing drawing(false);
        const ZkDbObjectId record = drawing.addToNamedObjects("Record", new TevbDbDictRecord);
        const ZkDbObjectId style = drawing.addToNamedObjects("Style", new TevbDbConnectorStyle);
        ASSERT_FALSE(record.isNull());
        ASSERT_FALSE(style.isNull());
        recordHandle = record.handle();
        styleHandle = style.handle();
        ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), saved), Zkad::eOk);
    }
    const std::vector<uint8_t> recordData = rowDataOf(saved, recordHandle);
    const std::vector<uint8_t> styleData = rowDataOf(saved, styleHandle);
    ASSERT_NE(recordData, styleData);

    struct Case {
        const char* name;
        const std::vector<uint8_t>* recordRow;
        const std::vector<uint8_t>* styleRow;
        Zkad::ErrorStatus status;
    };
    const Case cases[] = {
        {"own data", &recordData, &styleData, Zkad::eOk},
        {"a connector style's data in a style record's row", &styleData, &styleData,
         Zkad::eCorruptDrawingFile},
        {"a style record's data in a connector style's row", &recordData, &recordData,
         Zkad::eCorruptDrawingFile},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / ("case" + std::to_string(n++) + ".vdwg")).string();
        fs::copy_file(saved, path, fs::copy_options::overwrite_existing);
        setRowDataOf(path, recordHandle, *c.recordRow);
        setRowDataOf(path, styleHandle, *c.styleRow);
        std::unique_ptr<ZkDbDatabase> db;
        EXPECT_EQ(zkdbOpenDrawingFile(path, db), c.status);
        EXPECT_EQ(db != nullptr, c.status == Zkad::eOk);
        if (!db) continue;
        ZkDbObjectPointer<TevbDbConnectorStyle> style(db->getObjectId(styleHandle), ZkDb::kForRead);
        EXPECT_TRUE(style) << style.openStatus();
        ZkDbObjectPointer<TevbDbDictRecord> record(db->getObjectId(recordHandle), ZkDb::kForRead);
        EXPECT_TRUE(record) << record.openStatus();
    }
    fs::remove_all(dir);
}

} // namespace frame_foreignimp_file_test

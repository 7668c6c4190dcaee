#include "support/drawing.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/graph/connectorstyle.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The CRC-32 a drawing file keeps of each row's data (the reflected polynomial 0xEDB88320).
int64_t crc32Of(const std::vector<uint8_t>& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return static_cast<int64_t>(crc ^ 0xFFFFFFFFu);
}

std::vector<uint8_t> rowData(sqlite3* file, uint64_t handle) {
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(
        sqlite3_prepare_v2(file, "SELECT data FROM objects WHERE handle = ?", -1, &st, nullptr),
        SQLITE_OK);
    sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(handle));
    std::vector<uint8_t> data;
    if (sqlite3_step(st) == SQLITE_ROW) {
        const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
        data.assign(bytes, bytes + sqlite3_column_bytes(st, 0));
    } else {
        ADD_FAILURE() << "no row of handle " << handle;
    }
    sqlite3_finalize(st);
    return data;
}

// Replaces a row's data, with the checksum that goes with it.
void setRowData(sqlite3* file, uint64_t handle, const std::vector<uint8_t>& data) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(file, "UPDATE objects SET data = ?, checksum = ? WHERE handle = ?",
                                 -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_blob(st, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, crc32Of(data));
    sqlite3_bind_int64(st, 3, static_cast<sqlite3_int64>(handle));
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    EXPECT_EQ(sqlite3_changes(file), 1);
    sqlite3_finalize(st);
}

} // namespace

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
    std::vector<uint8_t> recordData, styleData;
    {
        sqlite3* file = nullptr;
        ASSERT_EQ(sqlite3_open(saved.c_str(), &file), SQLITE_OK);
        recordData = rowData(file, recordHandle);
        styleData = rowData(file, styleHandle);
        sqlite3_close(file);
    }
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
        {
            sqlite3* file = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &file), SQLITE_OK);
            setRowData(file, recordHandle, *c.recordRow);
            setRowData(file, styleHandle, *c.styleRow);
            sqlite3_close(file);
        }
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

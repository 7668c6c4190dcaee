#pragma once

// Helpers of the drawing-file tests that reach into a saved file's rows with SQL.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/zk/filer/testfiledobject.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

// CRC-32 as zlib computes it, bit by bit: the checksum of a row's data.
inline int64_t rowCrc32(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return static_cast<int64_t>(~crc & 0xFFFFFFFFu);
}

inline int64_t rowCrc32(const std::vector<uint8_t>& data) {
    return rowCrc32(data.data(), data.size());
}

// Runs SQL on the file at path; a failure fails the test.
inline void runSqlOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << message;
}

// Replaces a row's data, with a checksum that fits it: damage the checksum does not show.
inline void setRowDataOf(const std::string& path, uint64_t handle,
                         const std::vector<uint8_t>& data) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE objects SET data = ?, checksum = ? WHERE handle = ?", -1, &st,
                       nullptr);
    if (data.empty())
        sqlite3_bind_zeroblob(st, 1, 0);
    else
        sqlite3_bind_blob(st, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 2, rowCrc32(data));
    sqlite3_bind_int64(st, 3, static_cast<int64_t>(handle));
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// A folder of its own for each test, below the test temporary folder and named after the test
// and the process; the test class of filed objects is registered again at the end (a test may
// have unregistered it to read its objects as proxies).
class DrawingFolderTest : public ::testing::Test {
protected:
    explicit DrawingFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(::testing::TempDir()) /
               (prefix_ + info->name() + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        ZkTestFiledObject::registerClass();
        std::filesystem::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;

private:
    std::string prefix_;
};

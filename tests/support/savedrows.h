#pragma once

// A saved drawing's rows, read and changed with SQL straight on the file: what the tests that
// look into a drawing file or damage it on purpose share. Tables and columns are named through
// the file's own layout (zk/db/drawinglayout.h), which the save and the open build their SQL
// from, so that a change of the layout is made in one place.

#include "zk/db/drawinglayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class ZkDbDatabase;

// Passes when the drawing file at path holds exactly one row per object of db, in handle order,
// each with the object's class (a proxy's stored class), owner, erased mark and the data the
// object files now through a file filer (a proxy's data as it was read): what a save must have
// written of a drawing nobody changed since. Otherwise names the rows that differ. The
// objects are not opened: nothing about them changes by being looked at.
::testing::AssertionResult fileRowsAreWhatTheObjectsFileNow(const std::string& path,
                                                            const ZkDbDatabase& db);

// One row of the objects table of a drawing file of the current format, as the file holds it.
struct SavedRow {
    uint64_t handle = 0;
    std::string className;
    uint64_t owner = 0;
    bool erased = false;
    std::vector<uint8_t> data;
    int64_t checksum = 0;
    int64_t format = 0;
};
// Reads every row of the objects table of the drawing file at path, in handle order; false when
// the file or its rows do not read.
bool readSavedRows(const std::string& path, std::vector<SavedRow>& rows);

// The data of the row of handle in the drawing file at path; empty, and a test failure, when
// there is no such row.
std::vector<uint8_t> rowDataOf(const std::string& path, uint64_t handle);
// Replaces the data of the row of handle, with a checksum that fits it: damage the checksum does
// not show. A test failure when there is no such row.
void setRowDataOf(const std::string& path, uint64_t handle, const std::vector<uint8_t>& data);

// CRC-32 as zlib computes it, bit by bit: the checksum of a row's data, worked out apart from
// the drawing file's own.
int64_t rowCrc32(const uint8_t* p, size_t n);
inline int64_t rowCrc32(const std::vector<uint8_t>& data) {
    return rowCrc32(data.data(), data.size());
}

// Runs SQL on the file at path; a failure fails the test.
void runSqlOn(const std::string& path, const std::string& sql);

// SQL for such changes, values and conditions given as SQL text.

// "handle = <handle>": the condition that picks one object's row.
std::string rowOf(uint64_t handle);
std::string rowOf(const std::string& handle);
// "name = '<name>'": the condition that picks one setting's row.
std::string settingNamed(const std::string& name);

// "UPDATE <table> SET <column> = <value>, ...[ WHERE <where>]", of the columns' table.
std::string
updateSql(std::initializer_list<std::pair<ZkDbDrawingLayout::HeaderColumn, std::string>> sets,
          const std::string& where = std::string());
std::string
updateSql(std::initializer_list<std::pair<ZkDbDrawingLayout::ObjectColumn, std::string>> sets,
          const std::string& where = std::string());
std::string
updateSql(std::initializer_list<std::pair<ZkDbDrawingLayout::SettingColumn, std::string>> sets,
          const std::string& where = std::string());
// "DELETE FROM <table>[ WHERE <where>]".
std::string deleteSql(const ZkDbFileTable& table, const std::string& where = std::string());
// "INSERT INTO <table> VALUES (<values>)".
std::string insertSql(const ZkDbFileTable& table, const std::string& values);
// "DROP TABLE <table>".
std::string dropTableSql(const ZkDbFileTable& table);
// "ALTER TABLE <table> DROP COLUMN <column>".
template <typename Column> std::string dropColumnSql(Column column) {
    return std::string("ALTER TABLE ") + ZkDbDrawingLayout::tableOf(column).name + " DROP COLUMN " +
           ZkDbDrawingLayout::nameOf(column);
}
// A copy of the object row that `where` picks, under the handle given (SQL), and nothing else
// changed: the header's object count is not raised.
std::string copyRowSql(const std::string& handle, const std::string& where);
// The header's object count raised by delta (lowered when negative).
std::string addToObjectCountSql(int delta);

/*
 * Reads and alters the object rows of a drawing file directly through SQLite, and compares them
 * with what the objects in memory file. The functions that touch a file open their own connection
 * and share no state, so calls can come in any order. The SQL builders only return text, which
 * runSqlOn can execute; values and conditions are pasted in as given, so a string value must
 * arrive already quoted. fileRowsAreWhatTheObjectsFileNow pairs the rows from readSavedRows with
 * the objects by position, which relies on both being in handle order.
 */
#include "support/savedrows.h"

#include "support/filing.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/object.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

using namespace ZkDbDrawingLayout;

namespace {

// How many differing rows a failure message describes; those beyond it are only counted.
constexpr size_t kRowsNamed = 12;

// The table is taken from the first column, so sets must not be empty. The separator starts as SET
// and turns into a comma after the first pair, so two pairs give "SET a = 1, b = 2". With an empty
// where, the statement changes every row of the table.
template <typename Column>
std::string updateOf(std::initializer_list<std::pair<Column, std::string>> sets,
                     const std::string& where) {
    std::string sql = std::string("UPDATE ") + tableOf(sets.begin()->first).name;
    const char* separator = " SET ";
    for (const auto& [column, value] : sets) {
        sql += separator;
        sql += nameOf(column);
        sql += " = " + value;
        separator = ", ";
    }
    return where.empty() ? sql : sql + " WHERE " + where;
}

} // namespace

// Rows are appended to what the vector already holds, and those read before a failure stay in it
// when the answer is false.
bool readSavedRows(const std::string& path, std::vector<SavedRow>& rows) {
    sqlite3* file = nullptr;
    if (sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when the open fails, and it has to be closed
        // too; closing null does nothing.
        sqlite3_close(file);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    bool ok =
        sqlite3_prepare_v2(file, selectObjectRowsSql().c_str(), -1, &st, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    // The layout's column constants serve as result indexes, so the select must list the columns
    // in that same order from the first.
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        SavedRow row;
        row.handle = static_cast<uint64_t>(sqlite3_column_int64(st, kHandle));
        const auto* name = sqlite3_column_text(st, kClass);
        row.className = name ? reinterpret_cast<const char*>(name) : "";
        row.owner = static_cast<uint64_t>(sqlite3_column_int64(st, kOwner));
        row.erased = sqlite3_column_int(st, kErased) != 0;
        // A blob of length zero comes back as a null pointer with a size of 0, which makes an
        // empty range and so empty data.
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, kData));
        row.data.assign(p, p + sqlite3_column_bytes(st, kData));
        row.checksum = sqlite3_column_int64(st, kChecksum);
        row.format = sqlite3_column_int64(st, kDataFormat);
        rows.push_back(std::move(row));
    }
    // The loop also ends on an error such as a locked or corrupt file; only SQLITE_DONE means that
    // all rows were read.
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(file);
    return ok;
}

// Failures are recorded with EXPECT because the ASSERT forms cannot be used in a function that
// returns a value; the code then runs on to the cleanup.
std::vector<uint8_t> rowDataOf(const std::string& path, uint64_t handle) {
    std::vector<uint8_t> data;
    sqlite3* file = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK)
        << path;
    sqlite3_stmt* st = nullptr;
    // The column range is half open and picks the data column alone, so the result is read at
    // index 0 and not at kData.
    const std::string query = selectSql(kObjects, kData, kData + 1, " WHERE " + rowOf("?"));
    EXPECT_EQ(sqlite3_prepare_v2(file, query.c_str(), -1, &st, nullptr), SQLITE_OK) << query;
    sqlite3_bind_int64(st, 1, static_cast<int64_t>(handle));
    if (sqlite3_step(st) == SQLITE_ROW) {
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 0));
        data.assign(p, p + sqlite3_column_bytes(st, 0));
    } else {
        ADD_FAILURE() << "no row of handle " << handle << " in " << path;
    }
    sqlite3_finalize(st);
    sqlite3_close(file);
    return data;
}

void setRowDataOf(const std::string& path, uint64_t handle, const std::vector<uint8_t>& data) {
    sqlite3* file = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &file), SQLITE_OK) << path;
    sqlite3_stmt* st = nullptr;
    const std::string sql = updateSql({{kData, "?"}, {kChecksum, "?"}}, rowOf("?"));
    EXPECT_EQ(sqlite3_prepare_v2(file, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    // Binding a null pointer would store NULL, and an empty vector's data() may be null; the
    // zeroblob stores an empty blob instead.
    if (data.empty())
        sqlite3_bind_zeroblob(st, 1, 0);
    else
        sqlite3_bind_blob(st, 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    // Parameters are numbered from 1 in the order they stand in the text: data and checksum from
    // the SET list, then the handle from the condition.
    sqlite3_bind_int64(st, 2, rowCrc32(data));
    sqlite3_bind_int64(st, 3, static_cast<int64_t>(handle));
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    // An UPDATE that matches no row still ends in SQLITE_DONE, so the change count is what reveals
    // a missing handle.
    EXPECT_EQ(sqlite3_changes(file), 1) << "no row of handle " << handle << " in " << path;
    sqlite3_finalize(st);
    sqlite3_close(file);
}

int64_t rowCrc32(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // The term 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only when a one is shifted out.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The result lies between 0 and 4294967295, never negative, and no bytes at all give 0.
    return static_cast<int64_t>(~crc & 0xFFFFFFFFu);
}

void runSqlOn(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    // The text may hold several statements separated by semicolons; execution stops at the first
    // that fails.
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    // Checked last because ASSERT returns at once, which would skip freeing the message and
    // closing the file.
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << message;
}

std::string rowOf(uint64_t handle) {
    return rowOf(std::to_string(handle));
}

// Takes SQL text so that the handle can also be a "?" to bind later.
std::string rowOf(const std::string& handle) {
    return std::string(nameOf(kHandle)) + " = " + handle;
}

std::string settingNamed(const std::string& name) {
    return std::string(nameOf(kSettingName)) + " = '" + name + "'";
}

// The overloads for each column type let callers pass a braced list, from which the template could
// not deduce Column.
std::string updateSql(std::initializer_list<std::pair<HeaderColumn, std::string>> sets,
                      const std::string& where) {
    return updateOf(sets, where);
}

std::string updateSql(std::initializer_list<std::pair<ObjectColumn, std::string>> sets,
                      const std::string& where) {
    return updateOf(sets, where);
}

std::string updateSql(std::initializer_list<std::pair<SettingColumn, std::string>> sets,
                      const std::string& where) {
    return updateOf(sets, where);
}

std::string deleteSql(const ZkDbFileTable& table, const std::string& where) {
    const std::string sql = std::string("DELETE FROM ") + table.name;
    return where.empty() ? sql : sql + " WHERE " + where;
}

// No column names are given, so values must supply one for each column, in table order.
std::string insertSql(const ZkDbFileTable& table, const std::string& values) {
    return std::string("INSERT INTO ") + table.name + " VALUES (" + values + ")";
}

std::string dropTableSql(const ZkDbFileTable& table) {
    return std::string("DROP TABLE ") + table.name;
}

// The given handle takes the place of the first column and the others are selected from kHandle +
// 1 on, so kHandle must be the table's first column.
std::string copyRowSql(const std::string& handle, const std::string& where) {
    return std::string("INSERT INTO ") + kObjects.name + " SELECT " + handle + ", " +
           columnList(kObjects, kHandle + 1, kObjects.count) + " FROM " + kObjects.name +
           " WHERE " + where;
}

// The sign is written as the operator and the size after it: -2 gives "count - 2" and 3 gives
// "count + 3".
std::string addToObjectCountSql(int delta) {
    const std::string count = nameOf(kObjectCount);
    return updateSql({{kObjectCount, count + (delta < 0 ? " - " : " + ") +
                                         std::to_string(delta < 0 ? -delta : delta)}});
}

::testing::AssertionResult fileRowsAreWhatTheObjectsFileNow(const std::string& path,
                                                            const ZkDbDatabase& db) {
    std::vector<SavedRow> rows;
    if (!readSavedRows(path, rows))
        return ::testing::AssertionFailure() << "the rows of " << path << " do not read";
    const std::vector<ZkDbObject*> objects = db.objectsInHandleOrder();
    if (rows.size() != objects.size()) {
        ::testing::AssertionResult result = ::testing::AssertionFailure();
        result << path << " holds " << rows.size() << " rows for " << objects.size()
               << " objects; objects without a row:";
        // Both lists ascend, so one forward walk finds the gaps: with rows 1 and 3 for objects 1,
        // 2 and 3, r stops at row 3 for object 2, which is then named. Rows without an object show
        // only in the totals.
        size_t r = 0;
        for (const ZkDbObject* obj : objects) {
            while (r < rows.size() && rows[r].handle < obj->objectId().handle())
                ++r;
            if (r < rows.size() && rows[r].handle == obj->objectId().handle()) continue;
            result << " " << obj->objectId().handle() << " "
                   << (obj->isA() ? obj->isA()->name() : "?");
        }
        return result;
    }
    // Every row that differs is named (the first few), so one run shows all a save or an open
    // changed.
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    size_t differing = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const SavedRow& row = rows[i];
        const ZkDbObject& obj = *objects[i];
        const ZkDbProxyObject* proxy = ZkDbProxyObject::cast(&obj);
        const std::string className =
            proxy ? proxy->originalClassName() : (obj.isA() ? obj.isA()->name() : "");
        std::ostringstream why;
        // The first difference found decides the reason, so one row may differ in more than its
        // message says.
        if (row.handle != obj.objectId().handle()) {
            why << "stands where the object of handle " << obj.objectId().handle() << " does";
        } else if (row.className != className) {
            why << "names the class " << className;
        } else if (row.owner != obj.ownerId().handle()) {
            why << "names another owner than " << obj.ownerId().handle();
        } else if (row.erased != obj.isErased()) {
            why << "has another erased mark";
        } else {
            const std::vector<uint8_t> now =
                proxy ? proxy->originalData() : dwgBytes(obj, ZkDb::kFileFiler);
            const ::testing::AssertionResult same = sameDwgBytes(row.data, now);
            if (same) continue;
            why << "holds other data than its object files now: " << same.message();
        }
        // The first difference turns the result into a failure before text is added to it. With 15
        // differing rows, 12 are described and the last line gives the total of 15.
        if (differing++ == 0) result = ::testing::AssertionFailure();
        if (differing <= kRowsNamed)
            result << (differing > 1 ? "\n" : "") << "row " << i << " (handle " << row.handle
                   << ", " << row.className << ") " << why.str();
    }
    if (differing > kRowsNamed) result << "\n... " << differing << " rows differ in all";
    return result;
}

#pragma once

#include <cstddef>
#include <iterator>
#include <string>

// The drawing file's tables and their columns: the one description of its row layout. The
// save creates the tables and writes its rows from it, the open reads through it, and the tests
// and benchmarks that read or damage a saved file's rows name the tables and columns through it,
// so that a column renamed or added is changed here alone. What each value holds, and what the
// open accepts of it, is told at the top of drawingfile.cpp.

// One column: its name, its type and constraint as the save creates it, and the first file
// format that has it (a file of an earlier format has no such column).
struct ZkDbFileColumn {
    const char* name;
    const char* declaration;
    int sinceFormat;
};

// One table: its name, its columns in the order the save creates them, and the first file format
// that has it.
struct ZkDbFileTable {
    const char* name;
    const ZkDbFileColumn* columns;
    int count;
    int sinceFormat;
};

namespace ZkDbDrawingLayout {

// The SQLite application id that marks a drawing file ('VLMD'), and the header row's magic.
constexpr int kApplicationId = 0x564C4D44;
constexpr const char* kDrawingMagic = "VellumDrawing";

// "drawing": the header, exactly one row. Its columns, in this order.
enum HeaderColumn : int {
    kMagic,
    kFormat,
    kNextHandle,
    kNamedObjects,
    kBlockTable,
    kLayerTable,
    kObjectCount,
    kExtmaxX,
    kExtmaxY,
    kExtmaxZ,
    kAnnotationScale,
    kProxyGraphics,
};
inline constexpr ZkDbFileColumn kHeaderColumns[] = {
    {"magic", "TEXT NOT NULL", 1},
    {"format", "INTEGER NOT NULL", 1},
    {"next_handle", "INTEGER NOT NULL", 1},
    {"named_objects", "INTEGER NOT NULL", 1},
    {"block_table", "INTEGER NOT NULL", 1},
    {"layer_table", "INTEGER NOT NULL", 1},
    {"object_count", "INTEGER NOT NULL", 1},
    {"extmax_x", "REAL NOT NULL", 2},
    {"extmax_y", "REAL NOT NULL", 2},
    {"extmax_z", "REAL NOT NULL", 2},
    {"annotation_scale", "REAL NOT NULL", 2},
    {"proxy_graphics", "INTEGER NOT NULL", 2},
};
inline constexpr ZkDbFileTable kHeader = {"drawing", kHeaderColumns,
                                          static_cast<int>(std::size(kHeaderColumns)), 1};
static_assert(static_cast<size_t>(kProxyGraphics) + 1 == std::size(kHeaderColumns));

// "objects": one row per object, erased ones included. Its columns, in this order.
enum ObjectColumn : int {
    kHandle,
    kClass,
    kOwner,
    kErased,
    kData,
    kChecksum,
    kDataFormat,
};
inline constexpr ZkDbFileColumn kObjectColumns[] = {
    {"handle", "INTEGER PRIMARY KEY", 1}, {"class", "TEXT NOT NULL", 1},
    {"owner", "INTEGER NOT NULL", 1},     {"erased", "INTEGER NOT NULL", 1},
    {"data", "BLOB NOT NULL", 1},         {"checksum", "INTEGER NOT NULL", 1},
    {"format", "INTEGER NOT NULL", 4},
};
inline constexpr ZkDbFileTable kObjects = {"objects", kObjectColumns,
                                           static_cast<int>(std::size(kObjectColumns)), 1};
static_assert(static_cast<size_t>(kDataFormat) + 1 == std::size(kObjectColumns));

// "settings": one row per drawing setting. Its columns, in this order.
enum SettingColumn : int {
    kSettingName,
    kSettingValue,
};
inline constexpr ZkDbFileColumn kSettingColumns[] = {
    {"name", "TEXT NOT NULL", 4},
    {"value", "NOT NULL", 4},
};
inline constexpr ZkDbFileTable kSettings = {"settings", kSettingColumns,
                                            static_cast<int>(std::size(kSettingColumns)), 4};
static_assert(static_cast<size_t>(kSettingValue) + 1 == std::size(kSettingColumns));

// Every table, in the order the save creates them.
inline constexpr const ZkDbFileTable* kTables[] = {&kHeader, &kObjects, &kSettings};

// The table a column belongs to, and the column's name.
constexpr const ZkDbFileTable& tableOf(HeaderColumn) {
    return kHeader;
}
constexpr const ZkDbFileTable& tableOf(ObjectColumn) {
    return kObjects;
}
constexpr const ZkDbFileTable& tableOf(SettingColumn) {
    return kSettings;
}
template <typename Column> constexpr const char* nameOf(Column column) {
    return tableOf(column).columns[column].name;
}

// "a, b, c": the names of the columns first to end - 1 of the table.
inline std::string columnList(const ZkDbFileTable& table, int first, int end) {
    std::string list;
    for (int c = first; c < end; ++c) {
        if (c > first) list += ", ";
        list += table.columns[c].name;
    }
    return list;
}

// "CREATE TABLE t (a TYPE, ...)", as the save creates the table.
inline std::string createTableSql(const ZkDbFileTable& table) {
    std::string sql = std::string("CREATE TABLE ") + table.name + " (";
    for (int c = 0; c < table.count; ++c) {
        if (c > 0) sql += ", ";
        sql += table.columns[c].name;
        sql += ' ';
        sql += table.columns[c].declaration;
    }
    return sql + ")";
}

// "INSERT INTO t (a, b, ...) VALUES (?, ?, ...)": a whole row, its values bound in column order
// (column c at parameter c + 1).
inline std::string insertRowSql(const ZkDbFileTable& table) {
    std::string sql = std::string("INSERT INTO ") + table.name + " (" +
                      columnList(table, 0, table.count) + ") VALUES (";
    for (int c = 0; c < table.count; ++c)
        sql += c > 0 ? ", ?" : "?";
    return sql + ")";
}

// "SELECT a, b FROM t" of the columns first to end - 1 (result column c - first), followed by
// `rest` (" ORDER BY ...", " WHERE ...") when given.
inline std::string selectSql(const ZkDbFileTable& table, int first, int end,
                             const std::string& rest = std::string()) {
    return "SELECT " + columnList(table, first, end) + " FROM " + table.name + rest;
}

// "SELECT handle, ... FROM objects ORDER BY handle": the first `columns` columns of every
// object's row, in handle order, as the open reads them.
inline std::string selectObjectRowsSql(int columns = kObjects.count) {
    return selectSql(kObjects, kHandle, columns, std::string(" ORDER BY ") + nameOf(kHandle));
}

} // namespace ZkDbDrawingLayout

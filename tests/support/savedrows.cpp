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

namespace {

constexpr size_t kRowsNamed = 12;

struct FileRow {
    uint64_t handle = 0;
    std::string className;
    uint64_t owner = 0;
    bool erased = false;
    std::vector<uint8_t> data;
};

bool readRows(const std::string& path, std::vector<FileRow>& rows) {
    sqlite3* file = nullptr;
    if (sqlite3_open_v2(path.c_str(), &file, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(file);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(file,
                                 "SELECT handle, class, owner, erased, data FROM objects"
                                 " ORDER BY handle",
                                 -1, &st, nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        FileRow row;
        row.handle = static_cast<uint64_t>(sqlite3_column_int64(st, 0));
        const auto* name = sqlite3_column_text(st, 1);
        row.className = name ? reinterpret_cast<const char*>(name) : "";
        row.owner = static_cast<uint64_t>(sqlite3_column_int64(st, 2));
        row.erased = sqlite3_column_int(st, 3) != 0;
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 4));
        row.data.assign(p, p + sqlite3_column_bytes(st, 4));
        rows.push_back(std::move(row));
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(file);
    return ok;
}

} // namespace

::testing::AssertionResult fileRowsAreWhatTheObjectsFileNow(const std::string& path,
                                                            const ZkDbDatabase& db) {
    std::vector<FileRow> rows;
    if (!readRows(path, rows))
        return ::testing::AssertionFailure() << "the rows of " << path << " do not read";
    const std::vector<ZkDbObject*> objects = db.objectsInHandleOrder();
    if (rows.size() != objects.size()) {
        ::testing::AssertionResult result = ::testing::AssertionFailure();
        result << path << " holds " << rows.size() << " rows for " << objects.size()
               << " objects; objects without a row:";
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
        const FileRow& row = rows[i];
        const ZkDbObject& obj = *objects[i];
        const ZkDbProxyObject* proxy = ZkDbProxyObject::cast(&obj);
        const std::string className =
            proxy ? proxy->originalClassName() : (obj.isA() ? obj.isA()->name() : "");
        std::ostringstream why;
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
        if (differing++ == 0) result = ::testing::AssertionFailure();
        if (differing <= kRowsNamed)
            result << (differing > 1 ? "\n" : "") << "row " << i << " (handle " << row.handle
                   << ", " << row.className << ") " << why.str();
    }
    if (differing > kRowsNamed) result << "\n... " << differing << " rows differ in all";
    return result;
}

#include "support/savedrows.h"

#include "support/filing.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/object.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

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
    if (rows.size() != objects.size())
        return ::testing::AssertionFailure()
               << path << " holds " << rows.size() << " rows for " << objects.size() << " objects";
    for (size_t i = 0; i < rows.size(); ++i) {
        const FileRow& row = rows[i];
        const ZkDbObject& obj = *objects[i];
        const ZkDbProxyObject* proxy = ZkDbProxyObject::cast(&obj);
        const std::string className =
            proxy ? proxy->originalClassName() : (obj.isA() ? obj.isA()->name() : "");
        auto failure = [&] {
            return ::testing::AssertionFailure()
                   << "row " << i << " (handle " << row.handle << ", " << row.className << ") ";
        };
        if (row.handle != obj.objectId().handle())
            return failure() << "stands where the object of handle " << obj.objectId().handle()
                             << " does";
        if (row.className != className) return failure() << "names the class " << className;
        if (row.owner != obj.ownerId().handle())
            return failure() << "names another owner than " << obj.ownerId().handle();
        if (row.erased != obj.isErased()) return failure() << "has another erased mark";
        const std::vector<uint8_t> now =
            proxy ? proxy->originalData() : dwgBytes(obj, ZkDb::kFileFiler);
        const ::testing::AssertionResult same = sameDwgBytes(row.data, now);
        if (!same)
            return failure() << "holds other data than its object files now: " << same.message();
    }
    return ::testing::AssertionSuccess();
}

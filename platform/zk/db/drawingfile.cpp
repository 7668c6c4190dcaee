#include "zk/db/drawingfile.h"

#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/polyline.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/dictionary.h"

#include <sqlite3.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

// The drawing file
// ----------------
// A drawing file is an SQLite database. Its header says it is ours: the SQLite application id
// is kApplicationId ('VLMD') and the user version is kFormatVersion. Two tables:
//
//   drawing   exactly one row
//     magic          TEXT     "VellumDrawing"
//     format         INTEGER  kFormatVersion; a larger number is a format we cannot read
//     next_handle    INTEGER  the database's next handle
//     named_objects  INTEGER  handle of the named-object dictionary (0: none)
//     block_table    INTEGER  handle of the block table (0: none)
//     layer_table    INTEGER  handle of the layer table (0: none)
//     object_count   INTEGER  the number of rows in `objects`
//
//   objects   one row per object, erased ones included
//     handle         INTEGER PRIMARY KEY  the object's handle, > 0
//     class          TEXT     the runtime class name (a proxy's original class name)
//     owner          INTEGER  the owner's handle (0: none); it must be a handle of the file
//     erased         INTEGER  0 or 1
//     data           BLOB     the object's fields through a file filer, in the DWG filer's
//                             byte form (see zk/filer/dwgfiler.cpp)
//     checksum       INTEGER  CRC-32 of data
//
// A save writes everything in one transaction into a new file beside the target and renames it
// over the target. Opening reads in one read transaction, in handle order, into a fresh
// database, and hands the database out only when every check has passed.

namespace {

constexpr int kApplicationId = 0x564C4D44; // 'VLMD'
constexpr int kFormatVersion = 1;
constexpr const char* kMagic = "VellumDrawing";

std::atomic<bool> gFailNextWrite{false};

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// What a failed SQLite call means for a file being opened.
Zkad::ErrorStatus openStatusOf(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_NOTADB:
        return Zkad::eNotADrawingFile;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_AUTH:
        return Zkad::eFileAccessError;
    default:
        return Zkad::eCorruptDrawingFile;
    }
}

Statement prepare(sqlite3* db, const char* sql, int* rc) {
    sqlite3_stmt* st = nullptr;
    *rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    return Statement(st);
}

int64_t checksumOf(const std::vector<uint8_t>& data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes the length as uInt: feed large data in pieces.
    const uint8_t* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        uInt n = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
        crc = crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return static_cast<int64_t>(crc);
}

// The database classes of the runtime itself, entered in "ClassDictionary" before a drawing is
// read so that their rows find their classes by name.
void registerDatabaseClasses() {
    ZkDbObject::desc();
    ZkDbDictionary::desc();
    ZkDbSymbolTable::desc();
    ZkDbSymbolTableRecord::desc();
    ZkDbBlockTable::desc();
    ZkDbBlockTableRecord::desc();
    ZkDbLayerTable::desc();
    ZkDbLayerTableRecord::desc();
    ZkDbEntity::desc();
    ZkDbBlockReference::desc();
    ZkDbPolyline::desc();
    ZkDbProxyObject::desc();
}

struct Row {
    int64_t handle;
    std::string className;
    int64_t owner;
    bool erased;
    std::vector<uint8_t> data;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Proxy objects

ZK_RX_DEFINE_MEMBERS(ZkDbProxyObject, ZkDbObject)

ZkDbProxyObject::ZkDbProxyObject(std::string originalClassName, std::vector<uint8_t> originalData)
    : className_(std::move(originalClassName)), data_(std::move(originalData)) {}

Zkad::ErrorStatus ZkDbProxyObject::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(className_);
    filer->writeBytes(data_.data(), data_.size());
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbProxyObject::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    std::string name;
    std::vector<uint8_t> data;
    filer->readString(&name);
    es = filer->readBytes(&data);
    if (es != Zkad::eOk) return es;
    className_ = std::move(name);
    data_ = std::move(data);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbProxyObject::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbProxyObject");
    filer->writeString(1, className_);
    filer->writeBytes(310, data_.data(), data_.size());
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbProxyObject::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbProxyObject")) return Zkad::eWrongSubclassMarker;
    std::string name = className_;
    std::vector<uint8_t> data = data_;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        if (item.groupCode == 1) {
            name = item.text;
            return Zkad::eOk;
        }
        if (item.groupCode != 310) return Zkad::eEndOfObject;
        data = item.bytes;
        return Zkad::eOk;
    });
    if (es != Zkad::eOk) return es;
    className_ = std::move(name);
    data_ = std::move(data);
    return filer->filerStatus();
}

void zkdbFailNextDrawingFileWrite() {
    gFailNextWrite = true;
}

// ---------------------------------------------------------------------------------------------
// Saving

namespace {

// Files every object of db into rows, in handle order. Nothing is written when one fails.
Zkad::ErrorStatus collectRows(ZkDbDatabase* db, std::vector<Row>& rows) {
    for (const ZkDbObjectId& id : db->objectIds()) {
        const ZkDbObject* obj = db->objectAt(id.handle());
        Row row;
        row.handle = static_cast<int64_t>(id.handle());
        row.owner = static_cast<int64_t>(obj->ownerId().handle());
        row.erased = obj->isErased();
        if (const ZkDbProxyObject* proxy = ZkDbProxyObject::cast(obj)) {
            row.className = proxy->originalClassName();
            row.data = proxy->originalData();
        } else {
            // A class taken out of the runtime while its objects live cannot be named.
            if (!obj->isA()) return Zkad::eNotLoaded;
            row.className = obj->isA()->name();
            ZkDbDwgFiler filer(ZkDb::kFileFiler, db);
            Zkad::ErrorStatus es = obj->dwgOutFields(&filer);
            if (es == Zkad::eOk) es = filer.filerStatus();
            if (es != Zkad::eOk) return es;
            row.data = filer.bytes();
        }
        rows.push_back(std::move(row));
    }
    return Zkad::eOk;
}

bool bindBlob(sqlite3_stmt* st, int index, const std::vector<uint8_t>& data) {
    // An empty blob is bound as a zero-length blob, not as NULL.
    if (data.empty()) return sqlite3_bind_zeroblob(st, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob64(st, index, data.data(), data.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

// Writes the whole drawing into the empty SQLite file at path.
bool writeDrawing(const std::string& path, ZkDbDatabase* db, const std::vector<Row>& rows) {
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    SqliteDb file(raw);
    if (rc != SQLITE_OK) return false;
    const std::string schema =
        "PRAGMA application_id = " + std::to_string(kApplicationId) +
        ";"
        "PRAGMA user_version = " +
        std::to_string(kFormatVersion) +
        ";"
        "BEGIN;"
        "CREATE TABLE drawing (magic TEXT NOT NULL, format INTEGER NOT NULL,"
        " next_handle INTEGER NOT NULL, named_objects INTEGER NOT NULL,"
        " block_table INTEGER NOT NULL, layer_table INTEGER NOT NULL,"
        " object_count INTEGER NOT NULL);"
        "CREATE TABLE objects (handle INTEGER PRIMARY KEY, class TEXT NOT NULL,"
        " owner INTEGER NOT NULL, erased INTEGER NOT NULL, data BLOB NOT NULL,"
        " checksum INTEGER NOT NULL);";
    if (sqlite3_exec(file.get(), schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;

    Statement header = prepare(file.get(),
                               "INSERT INTO drawing (magic, format, next_handle, named_objects,"
                               " block_table, layer_table, object_count)"
                               " VALUES (?, ?, ?, ?, ?, ?, ?)",
                               &rc);
    if (rc != SQLITE_OK) return false;
    sqlite3_bind_text(header.get(), 1, kMagic, -1, SQLITE_STATIC);
    sqlite3_bind_int(header.get(), 2, kFormatVersion);
    sqlite3_bind_int64(header.get(), 3, static_cast<int64_t>(db->nextHandle()));
    sqlite3_bind_int64(header.get(), 4,
                       static_cast<int64_t>(db->namedObjectsDictionaryId().handle()));
    sqlite3_bind_int64(header.get(), 5, static_cast<int64_t>(db->blockTableId().handle()));
    sqlite3_bind_int64(header.get(), 6, static_cast<int64_t>(db->layerTableId().handle()));
    sqlite3_bind_int64(header.get(), 7, static_cast<int64_t>(rows.size()));
    if (sqlite3_step(header.get()) != SQLITE_DONE) return false;

    Statement insert = prepare(file.get(),
                               "INSERT INTO objects (handle, class, owner, erased, data, checksum)"
                               " VALUES (?, ?, ?, ?, ?, ?)",
                               &rc);
    if (rc != SQLITE_OK) return false;
    for (const Row& row : rows) {
        sqlite3_reset(insert.get());
        sqlite3_clear_bindings(insert.get());
        sqlite3_bind_int64(insert.get(), 1, row.handle);
        sqlite3_bind_text(insert.get(), 2, row.className.c_str(),
                          static_cast<int>(row.className.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert.get(), 3, row.owner);
        sqlite3_bind_int(insert.get(), 4, row.erased ? 1 : 0);
        if (!bindBlob(insert.get(), 5, row.data)) return false;
        sqlite3_bind_int64(insert.get(), 6, checksumOf(row.data));
        if (sqlite3_step(insert.get()) != SQLITE_DONE) return false;
    }
    header.reset();
    insert.reset();
    if (gFailNextWrite.exchange(false)) {
        sqlite3_exec(file.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    if (sqlite3_exec(file.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    return sqlite3_close(file.release()) == SQLITE_OK;
}

} // namespace

Zkad::ErrorStatus zkdbSaveDrawingFile(ZkDbDatabase* db, const std::string& path) {
    if (!db) return Zkad::eNullObjectPointer;
    if (path.empty()) return Zkad::eInvalidInput;
    std::vector<Row> rows;
    Zkad::ErrorStatus es = collectRows(db, rows);
    if (es != Zkad::eOk) return es;

    // The new file sits beside the target so that the rename stays within one file system.
    static std::atomic<unsigned> counter{0};
    const std::string temp =
        path + ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
    std::remove(temp.c_str());
    bool written = writeDrawing(temp, db, rows);
    if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        std::remove((temp + "-journal").c_str());
        return Zkad::eFileAccessError;
    }
    db->setFileName(path);
    db->clearModifiedMarks();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Opening

namespace {

struct Header {
    int64_t nextHandle = 0;
    int64_t namedObjects = 0;
    int64_t blockTable = 0;
    int64_t layerTable = 0;
    int64_t objectCount = 0;
};

// Checks that the file is a drawing file of ours and reads its header row.
Zkad::ErrorStatus readHeader(sqlite3* file, Header& header) {
    int rc = SQLITE_OK;
    Statement appId = prepare(file, "PRAGMA application_id", &rc);
    if (rc != SQLITE_OK) return openStatusOf(rc);
    rc = sqlite3_step(appId.get());
    if (rc != SQLITE_ROW) return openStatusOf(rc);
    if (sqlite3_column_int(appId.get(), 0) != kApplicationId) return Zkad::eNotADrawingFile;

    Statement st = prepare(file,
                           "SELECT magic, format, next_handle, named_objects, block_table,"
                           " layer_table, object_count FROM drawing",
                           &rc);
    // Ours by its id but without the header table: a damaged file.
    if (rc != SQLITE_OK) return rc == SQLITE_ERROR ? Zkad::eCorruptDrawingFile : openStatusOf(rc);
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE) return Zkad::eCorruptDrawingFile;
    if (rc != SQLITE_ROW) return openStatusOf(rc);
    const auto* magic = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    if (!magic || std::string(magic) != kMagic) return Zkad::eNotADrawingFile;
    for (int col = 1; col <= 6; ++col)
        if (sqlite3_column_type(st.get(), col) != SQLITE_INTEGER) return Zkad::eCorruptDrawingFile;
    if (sqlite3_column_int64(st.get(), 1) > kFormatVersion) return Zkad::eNotADrawingFile;
    header.nextHandle = sqlite3_column_int64(st.get(), 2);
    header.namedObjects = sqlite3_column_int64(st.get(), 3);
    header.blockTable = sqlite3_column_int64(st.get(), 4);
    header.layerTable = sqlite3_column_int64(st.get(), 5);
    header.objectCount = sqlite3_column_int64(st.get(), 6);
    // Exactly one header row.
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) return Zkad::eCorruptDrawingFile;
    if (rc != SQLITE_DONE) return openStatusOf(rc);
    return Zkad::eOk;
}

// Reads the current row of the objects query, checking each column's type and the checksum.
Zkad::ErrorStatus readRow(sqlite3_stmt* st, Row& row) {
    static const int kTypes[] = {SQLITE_INTEGER, SQLITE_TEXT, SQLITE_INTEGER,
                                 SQLITE_INTEGER, SQLITE_BLOB, SQLITE_INTEGER};
    for (int col = 0; col < 6; ++col)
        if (sqlite3_column_type(st, col) != kTypes[col]) return Zkad::eCorruptDrawingFile;
    row.handle = sqlite3_column_int64(st, 0);
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    row.className.assign(name ? name : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
    row.owner = sqlite3_column_int64(st, 2);
    int64_t erased = sqlite3_column_int64(st, 3);
    const void* blob = sqlite3_column_blob(st, 4);
    auto size = static_cast<size_t>(sqlite3_column_bytes(st, 4));
    const auto* bytes = static_cast<const uint8_t*>(blob);
    row.data.assign(bytes, bytes + (blob ? size : 0));
    if (row.handle <= 0 || row.className.empty() || (erased != 0 && erased != 1))
        return Zkad::eCorruptDrawingFile;
    row.erased = erased == 1;
    if (sqlite3_column_int64(st, 5) != checksumOf(row.data)) return Zkad::eCorruptDrawingFile;
    return Zkad::eOk;
}

// The object a row's class makes; null when the class is not loaded or cannot make objects,
// in which case the row becomes a proxy. A class that makes something other than a database
// object answers eCorruptDrawingFile: no drawing of ours names one.
Zkad::ErrorStatus makeObject(const std::string& className, ZkDbObject*& obj) {
    obj = nullptr;
    ZkRxObject* entry = zkrxClassDictionary()->at(className);
    ZkRxClass* cls = entry ? static_cast<ZkRxClass*>(entry) : nullptr;
    if (!cls || !cls->constructor()) return Zkad::eOk;
    if (!cls->isDerivedFrom(ZkDbObject::desc())) return Zkad::eCorruptDrawingFile;
    ZkRxObject* made = cls->create();
    if (!made) return Zkad::eOk;
    obj = ZkDbObject::cast(made);
    if (!obj) {
        delete made;
        return Zkad::eCorruptDrawingFile;
    }
    return Zkad::eOk;
}

// Enters one row's object in db and reads its fields.
Zkad::ErrorStatus loadRow(ZkDbDatabase* db, Row& row) {
    auto handle = static_cast<uint64_t>(row.handle);
    ZkDbObjectId owner(db, static_cast<uint64_t>(row.owner));
    ZkDbObject* obj = nullptr;
    Zkad::ErrorStatus es = makeObject(row.className, obj);
    if (es != Zkad::eOk) return es;
    if (!obj) {
        auto* proxy = new ZkDbProxyObject(row.className, std::move(row.data));
        es = db->addZkDbObjectWithHandle(proxy, handle, owner, row.erased);
        if (es != Zkad::eOk) delete proxy;
        return es == Zkad::eOk ? es : Zkad::eCorruptDrawingFile;
    }
    es = db->addZkDbObjectWithHandle(obj, handle, owner, row.erased);
    if (es != Zkad::eOk) {
        delete obj;
        return Zkad::eCorruptDrawingFile;
    }

    ZkDbDwgFiler filer(ZkDb::kFileFiler, db);
    if (filer.setBytes(row.data) != Zkad::eOk) return Zkad::eCorruptDrawingFile;
    ZkDbObject* opened = nullptr;
    es = zkdbOpenObject(opened, obj->objectId(), ZkDb::kForWrite, true);
    if (es != Zkad::eOk) return Zkad::eCorruptDrawingFile;
    es = obj->dwgInFields(&filer);
    obj->close();
    if (es == Zkad::eMakeMeProxy) {
        // Newer data than the loaded class reads: keep the bytes for the next save.
        es = db->replaceObjectWithHandle(new ZkDbProxyObject(row.className, std::move(row.data)),
                                         handle);
        return es == Zkad::eOk ? es : Zkad::eCorruptDrawingFile;
    }
    if (es != Zkad::eOk || filer.filerStatus() != Zkad::eOk || !filer.atEnd())
        return Zkad::eCorruptDrawingFile;
    return Zkad::eOk;
}

// The checks that need the whole drawing: owners and roots exist, roots are of their classes.
Zkad::ErrorStatus checkDrawing(ZkDbDatabase* db, const Header& header,
                               const std::set<int64_t>& handles) {
    if (static_cast<int64_t>(handles.size()) != header.objectCount)
        return Zkad::eCorruptDrawingFile;
    for (const ZkDbObjectId& id : db->objectIds()) {
        uint64_t owner = db->objectAt(id.handle())->ownerId().handle();
        if (owner != 0 && !db->hasHandle(owner)) return Zkad::eCorruptDrawingFile;
    }
    struct Root {
        int64_t handle;
        ZkRxClass* cls;
    };
    const Root roots[] = {{header.namedObjects, ZkDbDictionary::desc()},
                          {header.blockTable, ZkDbBlockTable::desc()},
                          {header.layerTable, ZkDbLayerTable::desc()}};
    for (const Root& root : roots) {
        if (root.handle == 0) continue;
        ZkDbObject* obj =
            root.handle > 0 ? db->objectAt(static_cast<uint64_t>(root.handle)) : nullptr;
        if (!obj || !obj->isKindOf(root.cls)) return Zkad::eCorruptDrawingFile;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus readDrawing(sqlite3* file, const std::string& path,
                              std::unique_ptr<ZkDbDatabase>& out) {
    if (sqlite3_exec(file, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Zkad::eFileAccessError;
    Header header;
    Zkad::ErrorStatus es = readHeader(file, header);
    if (es != Zkad::eOk) return es;

    registerDatabaseClasses();
    auto db = std::make_unique<ZkDbDatabase>(false);
    int rc = SQLITE_OK;
    Statement st = prepare(file,
                           "SELECT handle, class, owner, erased, data, checksum FROM objects"
                           " ORDER BY handle",
                           &rc);
    if (rc != SQLITE_OK) return rc == SQLITE_ERROR ? Zkad::eCorruptDrawingFile : openStatusOf(rc);
    std::set<int64_t> handles;
    int64_t maxHandle = 0;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        Row row;
        es = readRow(st.get(), row);
        if (es != Zkad::eOk) return es;
        if (!handles.insert(row.handle).second) return Zkad::eCorruptDrawingFile;
        maxHandle = std::max(maxHandle, row.handle);
        es = loadRow(db.get(), row);
        if (es != Zkad::eOk) return es;
    }
    if (rc != SQLITE_DONE) return openStatusOf(rc);
    st.reset();
    es = checkDrawing(db.get(), header, handles);
    if (es != Zkad::eOk) return es;

    db->setRootIds(db->getObjectId(static_cast<uint64_t>(header.namedObjects)),
                   db->getObjectId(static_cast<uint64_t>(header.blockTable)),
                   db->getObjectId(static_cast<uint64_t>(header.layerTable)));
    db->setNextHandle(static_cast<uint64_t>(std::max(header.nextHandle, maxHandle + 1)));
    db->clearModifiedMarks();
    db->setFileName(path);
    sqlite3_exec(file, "COMMIT", nullptr, nullptr, nullptr);
    out = std::move(db);
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus zkdbOpenDrawingFile(const std::string& path, std::unique_ptr<ZkDbDatabase>& out) {
    out.reset();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Zkad::eFileNotFound : Zkad::eFileAccessError;
    if (!S_ISREG(info.st_mode)) return Zkad::eFileAccessError;
    // SQLite takes an empty file for an empty database; for us it is no drawing.
    if (info.st_size == 0) return Zkad::eNotADrawingFile;
    if (::access(path.c_str(), R_OK) != 0) return Zkad::eFileAccessError;

    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqliteDb file(raw);
    if (rc != SQLITE_OK) return openStatusOf(rc);
    return readDrawing(file.get(), path, out);
}

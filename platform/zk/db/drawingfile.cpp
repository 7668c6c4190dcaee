#include "zk/db/drawingfile.h"

#include "zk/db/annotation.h"
#include "zk/db/blockreference.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/drawinglayout.h"
#include "zk/db/drawingsettings.h"
#include "zk/db/linetype.h"
#include "zk/db/arc.h"
#include "zk/db/curve.h"
#include "zk/db/line.h"
#include "zk/db/hatch.h"
#include "zk/db/point.h"
#include "zk/db/solid3d.h"
#include "zk/db/polyline.h"
#include "zk/db/polyline3d.h"
#include "zk/db/readrecorder.h"
#include "zk/db/ray.h"
#include "zk/db/referenceindex.h"
#include "zk/db/sidefile.h"
#include "zk/db/sortents.h"
#include "zk/db/spline.h"
#include "zk/db/text.h"
#include "zk/db/symboltable.h"
#include "zk/db/xdictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/dictionary.h"

#include <sqlite3.h>
#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// The drawing file
// ----------------
// A drawing file is an SQLite database. Its header says it is ours: the SQLite application id
// is kApplicationId ('VLMD') and the user version is kFormatVersion. Three tables (two before
// format 4), whose names and columns zk/db/drawinglayout.h lists for the save, the open and the
// tests alike:
//
//   drawing   exactly one row
//     magic          TEXT     "VellumDrawing"
//     format         INTEGER  kFormatVersion; a larger number is a format we cannot read
//     next_handle    INTEGER  the database's next handle
//     named_objects  INTEGER  handle of the named-object dictionary (0: none)
//     block_table    INTEGER  handle of the block table (0: none)
//     layer_table    INTEGER  handle of the layer table (0: none)
//     object_count   INTEGER  the number of rows in `objects`
//     extmax_x, extmax_y, extmax_z  REAL  the extents maximum         (from format 2)
//     annotation_scale  REAL     the annotation scale, > 0           (from format 2)
//     proxy_graphics    INTEGER  whether proxy graphics are saved: 0 or 1 (from format 2)
//
//   objects   one row per object, erased ones included
//     handle         INTEGER PRIMARY KEY  the object's handle, > 0
//     class          TEXT     the runtime class name (a proxy's original class name)
//     owner          INTEGER  the owner's handle (0: none); it must be a handle of the file
//     erased         INTEGER  0 or 1
//     data           BLOB     the object's fields through a file filer, in the DWG filer's
//                             byte form (see zk/filer/dwgfiler.cpp), in the row's data format
//                             (objects read data of earlier formats as that format: entities
//                             without traits before 2, solids without bodies before 3, layers
//                             without their off and frozen states and colour before 4)
//     checksum       INTEGER  CRC-32 of data
//     format         INTEGER  the data format of data, 1 to the file's format: the file's,
//                             but for a proxy kept from a drawing of an earlier format, whose
//                             bytes keep the format they were written in    (from format 4;
//                             before, every row's is the file's)
//
//   settings  (from format 4) one row per drawing setting the modules read, each exactly once
//     name           TEXT     (no index: the reader checks each name once)
//     value          INTEGER or REAL, as below, within what the database's setter takes
//   The settings (zk/db/drawingsettings.cpp holds the list in this order):
//     USERR1 ... USERR5                  REAL     the user's real variables, finite
//     UCSORG_X, UCSORG_Y, UCSORG_Z       REAL     the UCS: its origin,
//     UCSXDIR_X ... UCSZDIR_Z            REAL     and its X, Y and Z axes (a right-handed
//                                                 orthonormal frame)
//     MIRRTEXT                           INTEGER  0 or 1
//     PDSIZE                             REAL     the point display size, finite
//     TEXTSIZE                           REAL     the current text size, > 0
//     DIMSCALE, DIMTXT, DIMASZ, DIMEXE, DIMEXO, DIMDLI, DIMLFAC   REAL  the dimension
//                                                 variables, finite
//     DIMLUNIT                           INTEGER  the linear unit format, 1 to 6
//     LTSCALE                            REAL     the global linetype scale, > 0 (a file may
//                                                 lack it: the drawing keeps 1.0)
//   A layer's locked, off and frozen states and its colour are filed in its record's data.
//   A file of an earlier format keeps a new drawing's settings.
//
// Handles, owners and next_handle lie between 0 and 2^63-1. The database's next handle comes
// above every handle of the file (a smaller next_handle is raised when read) and must itself be
// stored, so the largest handle is 2^63-2. Ownership holds together: every owner and every
// ownership id (hard or soft) in an object's data names an object of the file, the object an
// ownership id names has the object holding the id for its owner, and no chain of owners comes
// back to where it started. A symbol table files each record once.
//
// A save writes everything into a new file beside the target, named "<target>.saving-<pid>-<n>"
// (pid: the saving process), with 16 KiB pages and SQLite's rollback journal off: the file is
// new, so there is nothing to roll back to. (A reader takes any page size.) The header and the
// empty tables are committed first, so that the new file says whose it is from its first
// moments. Once the file is complete it takes the target's permissions, is synced once, is checked
// to open again (each row passes through what the open does with it as it is written, the header
// and settings are read back; a file that would not open replaces nothing) and is renamed over
// the target, so the target holds either the old drawing or the new one, never a mixture. A
// target that is a symbolic link is saved through the link: the file it names is replaced, the
// link stays. A target its user may not write, or one with other names (hard links, which a
// rename would part from the new drawing), is refused. A save killed midway leaves its new file
// behind; the next save or open of that drawing removes such files of processes that are gone, when
// they begin as a save's file does (empty, or an SQLite header with our application id; or for
// journals "<name>-journal", left by earlier versions which kept one, a journal's header).
//
// Opening reads in one read transaction, in handle order, into a fresh database, and hands the
// database out only when every check has passed.

namespace {

using namespace ZkDbDrawingLayout;

constexpr int kFormatVersion = ZkDb::kCurrentDataFormat;

std::atomic<bool> gFailNextWrite{false};
std::atomic<void (*)(ZkDbSaveStage)> gSaveHook{nullptr};

// The largest number a column of the file holds.
constexpr uint64_t kMaxStored = static_cast<uint64_t>(INT64_MAX);

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// What the system or the file said of this thread's last open or save that failed, for the
// message beside its status.
thread_local std::string gFailure;

Zkad::ErrorStatus failedWith(Zkad::ErrorStatus es, const std::string& why) {
    gFailure = why;
    return es;
}

Zkad::ErrorStatus failedWith(Zkad::ErrorStatus es, int systemError) {
    if (systemError != 0) gFailure = std::strerror(systemError);
    return es;
}

// SQLite names a file by its full path, which it holds in 512 bytes: a longer path cannot be
// opened or made, whatever the file system takes.
constexpr size_t kSqlitePathMax = 512;

bool beyondSqlitePath(const std::string& path) {
    std::error_code ec;
    const std::string full = std::filesystem::absolute(path, ec).string();
    return (ec ? path : full).size() + 2 > kSqlitePathMax;
}

Zkad::ErrorStatus pathTooLong(const std::string& path) {
    return failedWith(Zkad::eFileAccessError, "the path is " + std::to_string(path.size()) +
                                                  " bytes long, longer than the " +
                                                  std::to_string(kSqlitePathMax - 2) +
                                                  " bytes a drawing file's path may have");
}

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
Statement prepare(sqlite3* db, const std::string& sql, int* rc) {
    return prepare(db, sql.c_str(), rc);
}

uLong zlibCrc(uLong crc, const uint8_t* p, size_t left) {
    // zlib takes the length as uInt: feed large data in segments.
    while (left > 0) {
        uInt n = left > 0x40000000u ? 0x40000000u : static_cast<uInt>(left);
        crc = crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return crc;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZK_DRAWING_FOLDED_CRC 1
// CRC-32 of zlib (the reflected polynomial 0xEDB88320) by folding with carry-less
// multiplication: four 16-byte lanes are folded 64 bytes at a time, then into one lane, which
// is reduced to 32 bits (Barrett). The constants are those of the reflected polynomial from
// "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ Instruction" (Gopal et al.,
// Intel, 2009). len is at least 64 and a multiple of 16; crc is the running value inverted, as
// zlib keeps it inside. About ten times zlib's speed on the rows of a drawing.
#define ZK_FOLDING __attribute__((target("pclmul,sse4.1")))
ZK_FOLDING inline __m128i load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
// One lane folded forward over 128 bits and merged with the next 16 bytes.
ZK_FOLDING inline __m128i fold(__m128i lane, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, k, 0x11), next),
                         _mm_clmulepi64_si128(lane, k, 0x00));
}

ZK_FOLDING uint32_t foldedCrc(const uint8_t* buf, size_t len, uint32_t crc) {
    alignas(16) static const uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const uint64_t poly[] = {0x01db710641, 0x01f7011641};
    __m128i x1 = _mm_xor_si128(load(buf), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(buf + 16), x3 = load(buf + 32), x4 = load(buf + 48);
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    for (buf += 64, len -= 64; len >= 64; buf += 64, len -= 64) {
        x1 = fold(x1, k, load(buf));
        x2 = fold(x2, k, load(buf + 16));
        x3 = fold(x3, k, load(buf + 32));
        x4 = fold(x4, k, load(buf + 48));
    }
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = fold(x1, k, x2);
    x1 = fold(x1, k, x3);
    x1 = fold(x1, k, x4);
    for (; len >= 16; buf += 16, len -= 16)
        x1 = fold(x1, k, load(buf));
    // 128 bits to 64, then to 32.
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x00),
                       _mm_srli_si128(x1, 4));
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    __m128i reduced = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), k, 0x10);
    reduced = _mm_clmulepi64_si128(_mm_and_si128(reduced, low32), k, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, reduced), 1));
}
#endif

// The checksum of a row's data: CRC-32 as zlib computes it.
int64_t checksumOf(const uint8_t* p, size_t size) {
#ifdef ZK_DRAWING_FOLDED_CRC
    static const bool folding =
        __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    if (folding && size >= 64) {
        const size_t bulk = size & ~size_t(15);
        const uLong crc = ~foldedCrc(p, bulk, 0xFFFFFFFFu) & 0xFFFFFFFFu;
        return static_cast<int64_t>(zlibCrc(crc, p + bulk, size - bulk));
    }
#endif
    return static_cast<int64_t>(zlibCrc(crc32(0L, Z_NULL, 0), p, size));
}

// The database classes of the runtime itself, entered in "ClassDictionary" before a drawing is
// read so that their rows find their classes by name. Every class of the runtime that makes
// objects is here: one left to be entered when first used would make a row of it a proxy in a
// fresh process and be read (or refused) by its class later in the same process.
void registerDatabaseClasses() {
    ZkDbObject::desc();
    ZkDbDictionary::desc();
    ZkDbSymbolTable::desc();
    ZkDbSymbolTableRecord::desc();
    ZkDbBlockTable::desc();
    ZkDbBlockTableRecord::desc();
    ZkDbLayerTable::desc();
    ZkDbLayerTableRecord::desc();
    ZkDbTextStyleTableRecord::desc();
    ZkDbEntity::desc();
    ZkDbBlockReference::desc();
    ZkDbCurve::desc();
    ZkDbLine::desc();
    ZkDb3dSolid::desc();
    ZkDbBody::desc();
    ZkDbArc::desc();
    ZkDbCircle::desc();
    ZkDbPolyline::desc();
    ZkDb3dPolyline::desc();
    ZkDbSpline::desc();
    ZkDbPoint::desc();
    ZkDbText::desc();
    ZkDbMText::desc();
    ZkDbHatch::desc();
    ZkDbRay::desc();
    ZkDbXline::desc();
    ZkDbLeader::desc();
    ZkDbDimension::desc();
    ZkDbRotatedDimension::desc();
    ZkDb3PointAngularDimension::desc();
    ZkDbRadialDimension::desc();
    ZkDbLinetypeTable::desc();
    ZkDbLinetypeTableRecord::desc();
    ZkDbSortentsTable::desc();
    ZkDbExtensionDictionary::desc();
    ZkDbProxyObject::desc();
}

// An object as the ownership check sees it.
struct Owned {
    uint64_t handle;
    uint64_t owner; // 0: none
    size_t idsEnd;  // its ownership ids end here in the list of all of them
    // The class of the object its row made once read (a proxy's for a proxy); null when the
    // row was refused. The roots are checked by it.
    const ZkRxClass* cls;
};

// Whether the ownership of a drawing holds together: every owner and every ownership id names
// one of its objects, the object an ownership id names has the holder of the id for its owner
// (not none, not another), and no chain of owners comes back to where it started (an object
// that owns itself included). `objects` are in rising handle order; `ownershipIds` are the
// handles the objects' data hold as ownership ids, object after object. Linear in the objects,
// but for the look-ups.
bool ownershipHoldsTogether(const std::vector<Owned>& objects,
                            const std::vector<uint64_t>& ownershipIds) {
    constexpr size_t kNone = SIZE_MAX;
    // Look-ups come in runs: the objects of one owner follow each other, and an owner's ids of
    // what it owns rise. The last one found, and the object after it, are tried before a search.
    size_t last = 0;
    auto indexOf = [&](uint64_t handle) {
        if (last < objects.size() && objects[last].handle == handle) return last;
        if (last + 1 < objects.size() && objects[last + 1].handle == handle) return ++last;
        auto it = std::lower_bound(objects.begin(), objects.end(), handle,
                                   [](const Owned& o, uint64_t h) { return o.handle < h; });
        if (it == objects.end() || it->handle != handle) return kNone;
        last = size_t(it - objects.begin());
        return last;
    };
    size_t id = 0;
    for (const Owned& holder : objects) {
        for (; id < holder.idsEnd && id < ownershipIds.size(); ++id) {
            const size_t owned = indexOf(ownershipIds[id]);
            if (owned == kNone || objects[owned].owner != holder.handle) return false;
        }
    }
    std::vector<size_t> ownerIndex(objects.size(), kNone);
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i].owner == 0) continue;
        ownerIndex[i] = indexOf(objects[i].owner);
        if (ownerIndex[i] == kNone) return false;
    }
    // Each chain is walked once: 1 marks the objects of the chain being walked, 2 the objects
    // whose chains are known to end.
    std::vector<uint8_t> state(objects.size(), 0);
    std::vector<size_t> chain;
    for (size_t i = 0; i < objects.size(); ++i) {
        size_t at = i;
        while (at != kNone && state[at] == 0) {
            state[at] = 1;
            chain.push_back(at);
            at = ownerIndex[at];
        }
        if (at != kNone && state[at] == 1) return false;
        for (size_t c : chain)
            state[c] = 2;
        chain.clear();
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Proxy objects

ZK_RX_DEFINE_MEMBERS(ZkDbProxyObject, ZkDbObject)

ZkDbProxyObject::ZkDbProxyObject(std::string originalClassName, std::vector<uint8_t> originalData,
                                 int dataFormat)
    : className_(std::move(originalClassName)), data_(std::move(originalData)),
      dataFormat_(dataFormat) {}

namespace {
bool dataFormatFits(int64_t format) {
    return format >= 1 && format <= ZkDb::kCurrentDataFormat;
}
} // namespace

Zkad::ErrorStatus ZkDbProxyObject::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(className_);
    filer->writeBytes(data_.data(), data_.size());
    filer->writeInt16(static_cast<int16_t>(dataFormat_));
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbProxyObject::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    std::string name;
    std::vector<uint8_t> data;
    int16_t format = 0;
    filer->readString(&name);
    filer->readBytes(&data);
    es = filer->readInt16(&format);
    if (es != Zkad::eOk) return es;
    if (!dataFormatFits(format)) return Zkad::eInvalidInput;
    className_ = std::move(name);
    data_ = std::move(data);
    dataFormat_ = format;
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbProxyObject::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbProxyObject");
    filer->writeString(1, className_);
    filer->writeBytes(310, data_.data(), data_.size());
    filer->writeInt16(70, static_cast<int16_t>(dataFormat_));
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbProxyObject::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbObject::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbProxyObject")) return Zkad::eWrongSubclassMarker;
    std::string name = className_;
    std::vector<uint8_t> data = data_;
    int64_t format = dataFormat_;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        if (item.groupCode == 1) {
            name = item.text;
            return Zkad::eOk;
        }
        if (item.groupCode == 70) {
            format = item.integer;
            return dataFormatFits(format) ? Zkad::eOk : Zkad::eBadDxfSequence;
        }
        if (item.groupCode != 310) return Zkad::eEndOfObject;
        data = item.bytes;
        return Zkad::eOk;
    });
    if (es != Zkad::eOk) return es;
    className_ = std::move(name);
    data_ = std::move(data);
    dataFormat_ = static_cast<int>(format);
    return filer->filerStatus();
}

int64_t zkdbDrawingDataChecksum(const uint8_t* data, size_t size) {
    return checksumOf(data, size);
}

void zkdbFailNextDrawingFileWrite() {
    gFailNextWrite = true;
}

void zkdbSetDrawingFileSaveHook(void (*fn)(ZkDbSaveStage)) {
    gSaveHook = fn;
}

// ---------------------------------------------------------------------------------------------
// Saving

namespace {

constexpr const char* kTempInfix = ".saving-";

// The new files of the saves under way in this process, so that no save takes another's for a
// leftover.
std::mutex gSavesMutex;
std::set<std::string>& savesUnderWay() {
    static std::set<std::string> names;
    return names;
}

// The file a save of path replaces: path itself, or the file a chain of symbolic links ending
// at path names (a relative link is taken from the folder of the link). False for a chain of
// more than 40 links or a link that cannot be read.
bool resolveLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::vector<char> buf(PATH_MAX + 1);
        ssize_t n = ::readlink(target.c_str(), buf.data(), buf.size());
        if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return false;
        std::string link(buf.data(), static_cast<size_t>(n));
        if (link[0] != '/') {
            size_t slash = target.rfind('/');
            link =
                (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
        }
        target = std::move(link);
    }
    return false;
}

// Whether the file at path begins as a save of ours does: empty (killed before its first write),
// a drawing file's SQLite header with our application id, or for a "-journal" name an SQLite
// rollback journal's header. It must be a regular file of this user's, not a link.
bool looksLikeOurSave(const std::string& path, bool journal) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    uint8_t head[100] = {};
    ssize_t n = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
        n = info.st_size == 0 ? 0 : ::pread(fd, head, sizeof head, 0);
    ::close(fd);
    if (n == 0) return true;
    if (journal) {
        static const uint8_t kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        return n >= 8 && std::memcmp(head, kJournalMagic, 8) == 0;
    }
    const uint32_t appId = uint32_t(head[68]) << 24 | uint32_t(head[69]) << 16 |
                           uint32_t(head[70]) << 8 | uint32_t(head[71]);
    return n == static_cast<ssize_t>(sizeof head) &&
           std::memcmp(head, "SQLite format 3\0", 16) == 0 &&
           appId == static_cast<uint32_t>(kApplicationId);
}

// Removes the files that earlier saves of target left behind when they were killed: files of
// ours named "<target>.saving-<pid>-<n>" (or that with "-journal") whose process is gone, or
// that are this process's own but belong to no save under way, and that begin as a save of ours
// does (`looksLikeOurSave`). Nothing else is touched: not a name of another form, not a file of
// other content, not a link or folder, not another user's file, not a file of a live process
// (another program may be saving the same drawing).
void removeLeftoverSaves(const std::string& target) {
    zkdbRemoveLeftoverSideFiles(target, kTempInfix, true, looksLikeOurSave,
                                [](const std::string& file) {
                                    std::lock_guard<std::mutex> lock(gSavesMutex);
                                    return savesUnderWay().count(file) > 0;
                                });
}

// The new file of one save: made empty and private beside the target, entered among the saves
// under way, and removed again unless the save renames it over the target.
class TempFile {
public:
    // A file that replaces a drawing is private while it is written (it takes the drawing's
    // permissions when complete); a new drawing's is made as any new file of the user's.
    TempFile(const std::string& target, bool replacing) {
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 3 && fd_ < 0; ++attempt) {
            name_ = zkdbSideFileName(target, kTempInfix, counter.fetch_add(1));
            {
                std::lock_guard<std::mutex> lock(gSavesMutex);
                savesUnderWay().insert(name_);
            }
            fd_ = ::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                         replacing ? 0600 : 0666);
            if (fd_ < 0) {
                error_ = errno;
                forget();
            }
        }
    }
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!renamed_ && !name_.empty()) {
            ::unlink(name_.c_str());
            forget();
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    bool made() const { return fd_ >= 0; }
    // The system's reason the file could not be made.
    int error() const { return error_; }
    const std::string& name() const { return name_; }
    // Gives the complete file the permissions of the file it replaces, when it replaces one,
    // and syncs it: the one sync of a save.
    bool finish(const struct stat* replaced) {
        if (replaced && ::fchmod(fd_, replaced->st_mode & 07777) != 0) return false;
        if (::fdatasync(fd_) != 0) return false;
        int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }
    bool renameOver(const std::string& target) {
        if (::rename(name_.c_str(), target.c_str()) != 0) return false;
        renamed_ = true;
        forget();
        return true;
    }

private:
    void forget() {
        std::lock_guard<std::mutex> lock(gSavesMutex);
        savesUnderWay().erase(name_);
    }

    std::string name_;
    int fd_ = -1;
    int error_ = 0;
    bool renamed_ = false;
};

bool bindBlob(sqlite3_stmt* st, int index, const std::vector<uint8_t>& data) {
    // An empty blob is bound as a zero-length blob, not as NULL. SQLite copies the bytes into its
    // page when the row is stepped, before the buffer changes.
    if (data.empty()) return sqlite3_bind_zeroblob(st, index, 0) == SQLITE_OK;
    return sqlite3_bind_blob64(st, index, data.data(), data.size(), SQLITE_STATIC) == SQLITE_OK;
}

void reachStage(void (*hook)(ZkDbSaveStage), ZkDbSaveStage stage) {
    if (hook) hook(stage);
}

// Writes the settings table: one row per filed setting, an integer or a real.
Zkad::ErrorStatus writeSettings(sqlite3* file, const ZkDbDrawingSettings& settings) {
    int rc = SQLITE_OK;
    Statement insert = prepare(file, insertRowSql(kSettings), &rc);
    if (rc != SQLITE_OK) return Zkad::eFileAccessError;
    size_t count = 0;
    const ZkDbSettingField* fields = zkdbSettingFields(count);
    for (size_t i = 0; i < count; ++i) {
        const double value = fields[i].get(settings);
        sqlite3_bind_text(insert.get(), 1 + kSettingName, fields[i].name, -1, SQLITE_STATIC);
        if (fields[i].integer)
            sqlite3_bind_int64(insert.get(), 1 + kSettingValue, static_cast<int64_t>(value));
        else
            sqlite3_bind_double(insert.get(), 1 + kSettingValue, value);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) return Zkad::eFileAccessError;
        sqlite3_reset(insert.get());
    }
    return Zkad::eOk;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Opening

namespace {

struct Header {
    int64_t format = 0;
    int64_t nextHandle = 0;
    int64_t namedObjects = 0;
    int64_t blockTable = 0;
    int64_t layerTable = 0;
    int64_t objectCount = 0;
    // The settings; a file of format 1 has none and keeps a new drawing's.
    ZkGePoint3d extmax{ZkDbDatabase::kNoExtents, ZkDbDatabase::kNoExtents,
                       ZkDbDatabase::kNoExtents};
    double annotationScale = 1.0;
    int16_t proxyGraphics = 1;
    // The settings table's; a file before format 4 has none and keeps a new drawing's.
    ZkDbDrawingSettings settings;
};

// Reads the settings table of a file of format 4 or later: each filed setting exactly once (a
// setting that may be absent at most once), an integer setting as an integer within 16 bits, a
// real one as a real; no other name. The values are checked when the database takes them.
Zkad::ErrorStatus readSettingsTable(sqlite3* file, Header& header) {
    int rc = SQLITE_OK;
    Statement st = prepare(file, selectSql(kSettings, kSettingName, kSettingValue + 1), &rc);
    if (rc != SQLITE_OK) return rc == SQLITE_ERROR ? Zkad::eCorruptDrawingFile : openStatusOf(rc);
    size_t count = 0;
    const ZkDbSettingField* fields = zkdbSettingFields(count);
    std::vector<bool> seen(count, false);
    size_t rows = 0;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        if (++rows > count || sqlite3_column_type(st.get(), kSettingName) != SQLITE_TEXT)
            return Zkad::eCorruptDrawingFile;
        const std::string_view name(
            reinterpret_cast<const char*>(sqlite3_column_text(st.get(), kSettingName)),
            static_cast<size_t>(sqlite3_column_bytes(st.get(), kSettingName)));
        size_t i = 0;
        while (i < count && name != fields[i].name)
            ++i;
        if (i == count || seen[i]) return Zkad::eCorruptDrawingFile;
        seen[i] = true;
        const int type = sqlite3_column_type(st.get(), kSettingValue);
        if (fields[i].integer) {
            const int64_t value = sqlite3_column_int64(st.get(), kSettingValue);
            if (type != SQLITE_INTEGER || value < INT16_MIN || value > INT16_MAX)
                return Zkad::eCorruptDrawingFile;
            fields[i].set(header.settings, static_cast<double>(value));
        } else {
            if (type != SQLITE_FLOAT) return Zkad::eCorruptDrawingFile;
            fields[i].set(header.settings, sqlite3_column_double(st.get(), kSettingValue));
        }
    }
    if (rc != SQLITE_DONE) return openStatusOf(rc);
    for (size_t i = 0; i < count; ++i)
        if (!seen[i] && !fields[i].mayBeAbsent) return Zkad::eCorruptDrawingFile;
    return Zkad::eOk;
}

// Reads the settings of a file of format 2 or later from its one header row: the header's
// columns from extmax_x on.
Zkad::ErrorStatus readSettings(sqlite3* file, Header& header) {
    int rc = SQLITE_OK;
    Statement st = prepare(file, selectSql(kHeader, kExtmaxX, kProxyGraphics + 1), &rc);
    if (rc != SQLITE_OK) return rc == SQLITE_ERROR ? Zkad::eCorruptDrawingFile : openStatusOf(rc);
    rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? Zkad::eCorruptDrawingFile : openStatusOf(rc);
    // The query's column of a header column.
    auto at = [](HeaderColumn column) { return column - kExtmaxX; };
    for (HeaderColumn col : {kExtmaxX, kExtmaxY, kExtmaxZ, kAnnotationScale})
        if (sqlite3_column_type(st.get(), at(col)) != SQLITE_FLOAT)
            return Zkad::eCorruptDrawingFile;
    if (sqlite3_column_type(st.get(), at(kProxyGraphics)) != SQLITE_INTEGER)
        return Zkad::eCorruptDrawingFile;
    const ZkGePoint3d extmax{sqlite3_column_double(st.get(), at(kExtmaxX)),
                             sqlite3_column_double(st.get(), at(kExtmaxY)),
                             sqlite3_column_double(st.get(), at(kExtmaxZ))};
    const double scale = sqlite3_column_double(st.get(), at(kAnnotationScale));
    const int64_t proxy = sqlite3_column_int64(st.get(), at(kProxyGraphics));
    if (!std::isfinite(extmax.x) || !std::isfinite(extmax.y) || !std::isfinite(extmax.z) ||
        !(scale > 0.0) || !std::isfinite(scale) || (proxy != 0 && proxy != 1))
        return Zkad::eCorruptDrawingFile;
    header.extmax = extmax;
    header.annotationScale = scale;
    header.proxyGraphics = static_cast<int16_t>(proxy);
    return Zkad::eOk;
}

// Checks that the file is a drawing file of ours and reads its header row.
Zkad::ErrorStatus readHeader(sqlite3* file, Header& header) {
    int rc = SQLITE_OK;
    Statement appId = prepare(file, "PRAGMA application_id", &rc);
    if (rc != SQLITE_OK) return openStatusOf(rc);
    rc = sqlite3_step(appId.get());
    if (rc != SQLITE_ROW) return openStatusOf(rc);
    if (sqlite3_column_int(appId.get(), 0) != kApplicationId) return Zkad::eNotADrawingFile;

    // The header's columns of format 1.
    Statement st = prepare(file, selectSql(kHeader, kMagic, kObjectCount + 1), &rc);
    // Ours by its id but without the header table: a damaged file.
    if (rc != SQLITE_OK) return rc == SQLITE_ERROR ? Zkad::eCorruptDrawingFile : openStatusOf(rc);
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE) return Zkad::eCorruptDrawingFile;
    if (rc != SQLITE_ROW) return openStatusOf(rc);
    const auto* magic = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), kMagic));
    if (!magic || std::string(magic) != kDrawingMagic) return Zkad::eNotADrawingFile;
    for (int col = kFormat; col <= kObjectCount; ++col)
        if (sqlite3_column_type(st.get(), col) != SQLITE_INTEGER) return Zkad::eCorruptDrawingFile;
    header.format = sqlite3_column_int64(st.get(), kFormat);
    if (header.format > kFormatVersion)
        return failedWith(Zkad::eNotADrawingFile,
                          "a drawing of format " + std::to_string(header.format) +
                              ", newer than the format " + std::to_string(kFormatVersion) +
                              " this program reads");
    header.nextHandle = sqlite3_column_int64(st.get(), kNextHandle);
    header.namedObjects = sqlite3_column_int64(st.get(), kNamedObjects);
    header.blockTable = sqlite3_column_int64(st.get(), kBlockTable);
    header.layerTable = sqlite3_column_int64(st.get(), kLayerTable);
    header.objectCount = sqlite3_column_int64(st.get(), kObjectCount);
    if (header.nextHandle < 0 || header.objectCount < 0) return Zkad::eCorruptDrawingFile;
    // Exactly one header row.
    rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) return Zkad::eCorruptDrawingFile;
    if (rc != SQLITE_DONE) return openStatusOf(rc);
    if (header.format < kHeaderColumns[kExtmaxX].sinceFormat) return Zkad::eOk;
    Zkad::ErrorStatus es = readSettings(file, header);
    if (es != Zkad::eOk || header.format < kSettings.sinceFormat) return es;
    return readSettingsTable(file, header);
}

// A file cut short reads as zeros where its pages are missing, which a page that is never read
// (an index, a free page) would not show: the file must hold every page its header counts.
Zkad::ErrorStatus checkFileHoldsEveryPage(sqlite3* file, uint64_t fileSize) {
    int64_t values[2] = {0, 0};
    const char* pragmas[2] = {"PRAGMA page_count", "PRAGMA page_size"};
    for (int i = 0; i < 2; ++i) {
        int rc = SQLITE_OK;
        Statement st = prepare(file, pragmas[i], &rc);
        if (rc != SQLITE_OK) return openStatusOf(rc);
        rc = sqlite3_step(st.get());
        if (rc != SQLITE_ROW) return openStatusOf(rc);
        values[i] = sqlite3_column_int64(st.get(), 0);
    }
    if (values[0] < 0 || values[1] <= 0 || values[1] > 65536) return Zkad::eCorruptDrawingFile;
    const uint64_t needed = static_cast<uint64_t>(values[0]) * static_cast<uint64_t>(values[1]);
    return needed <= fileSize ? Zkad::eOk : Zkad::eCorruptDrawingFile;
}

// One row of the objects table: as the open reads it (its text and bytes as SQLite holds them
// until the next step), or as the save writes it.
struct Row {
    uint64_t handle = 0;
    uint64_t owner = 0;
    bool erased = false;
    std::string_view className;
    const uint8_t* data = nullptr;
    size_t size = 0;
    int64_t checksum = 0; // of its bytes
    int format = 0;       // the data format of its bytes
};

// The read-back stamp of a row's data (ZkDbObject::readBackStamp): its checksum and length in
// one number, never 0; 0 for data of another format than the current one, which a save never
// writes, or too long to stamp.
uint64_t readBackStampOf(const Row& row) {
    if (row.format != ZkDb::kCurrentDataFormat || row.size >= UINT32_MAX) return 0;
    return (static_cast<uint64_t>(row.size) + 1) << 32 |
           (static_cast<uint64_t>(row.checksum) & 0xFFFFFFFFu);
}

// Whether a row's values are in range: handles rise from row to row (the query orders them; a
// damaged index might not), which makes each one unique; the class name is not empty; the data
// format lies between 1 and the file's.
bool rowFits(const Row& row, uint64_t previousHandle, int64_t fileFormat) {
    return row.handle > previousHandle && row.handle <= ZkDbDatabase::kMaxHandle &&
           row.owner <= kMaxStored && !row.className.empty() && row.format >= 1 &&
           row.format <= std::max<int64_t>(fileFormat, 1);
}

// Whether the rows of a file of this format have their own data format (before, every row's is
// the file's), and so the number of the objects table's columns, in its order, the file has.
bool rowsHaveFormat(int64_t fileFormat) {
    return fileFormat >= kObjectColumns[kDataFormat].sinceFormat;
}
int objectColumnsOf(int64_t fileFormat) {
    return rowsHaveFormat(fileFormat) ? kObjects.count : kDataFormat;
}

// Reads the current row of the objects query, checking each column's type and the checksum; the
// loader checks the values (rowFits). A row's data format is the file's before format 4; from
// format 4 each row has one.
Zkad::ErrorStatus readRow(sqlite3_stmt* st, int64_t fileFormat, Row& row) {
    // The type of each column of the objects table, in its order.
    static const int kTypes[] = {SQLITE_INTEGER, SQLITE_TEXT,    SQLITE_INTEGER, SQLITE_INTEGER,
                                 SQLITE_BLOB,    SQLITE_INTEGER, SQLITE_INTEGER};
    static_assert(std::size(kTypes) == std::size(kObjectColumns));
    // Each column's value is taken once and read through it: a column call costs a look-up of
    // the value and the connection's lock each time, for a dozen calls a row. (Read so, a value
    // is not safe across threads: the connection is this thread's alone.)
    sqlite3_value* values[std::size(kObjectColumns)] = {};
    const int columns = objectColumnsOf(fileFormat);
    for (int col = 0; col < columns; ++col) {
        values[col] = sqlite3_column_value(st, col);
        if (sqlite3_value_type(values[col]) != kTypes[col]) return Zkad::eCorruptDrawingFile;
    }
    const int64_t handle = sqlite3_value_int64(values[kHandle]);
    const int64_t owner = sqlite3_value_int64(values[kOwner]);
    const int64_t erased = sqlite3_value_int64(values[kErased]);
    if (handle <= 0 || owner < 0 || (erased != 0 && erased != 1)) return Zkad::eCorruptDrawingFile;
    row.handle = static_cast<uint64_t>(handle);
    row.owner = static_cast<uint64_t>(owner);
    row.erased = erased == 1;
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(values[kClass]));
    row.className = std::string_view(name ? name : "",
                                     static_cast<size_t>(sqlite3_value_bytes(values[kClass])));
    row.data = static_cast<const uint8_t*>(sqlite3_value_blob(values[kData]));
    row.size = row.data ? static_cast<size_t>(sqlite3_value_bytes(values[kData])) : 0;
    row.checksum = sqlite3_value_int64(values[kChecksum]);
    if (row.checksum != checksumOf(row.data, row.size)) return Zkad::eCorruptDrawingFile;
    int64_t format = std::max<int64_t>(fileFormat, 1);
    if (rowsHaveFormat(fileFormat)) {
        format = sqlite3_value_int64(values[kDataFormat]);
        if (format < 1 || format > fileFormat) return Zkad::eCorruptDrawingFile;
    }
    row.format = static_cast<int>(format);
    return Zkad::eOk;
}

// The class each class name of a drawing makes, looked up in "ClassDictionary" once per name.
class ClassCache {
public:
    // Answers the class of name, or null for a class that is not loaded or cannot make objects
    // (its rows become proxies). False for a class that makes something other than a database
    // object: no drawing of ours names one.
    bool find(std::string_view name, ZkRxClass*& cls) {
        if (last_ == classes_.end() || last_->first != name) {
            last_ = classes_.find(name);
            if (last_ == classes_.end())
                last_ = classes_.emplace(std::string(name), lookUp(name)).first;
        }
        cls = last_->second.cls;
        return !last_->second.refused;
    }
    // ZkDbObject's class, looked up once.
    ZkRxClass* dbObjectClass() const { return dbObject_; }

private:
    struct Entry {
        ZkRxClass* cls = nullptr;
        bool refused = false;
    };
    static Entry lookUp(std::string_view name) {
        ZkRxObject* found = zkrxClassDictionary()->at(std::string(name));
        auto* cls = found ? static_cast<ZkRxClass*>(found) : nullptr;
        if (!cls || !cls->constructor()) return {};
        if (!cls->isDerivedFrom(ZkDbObject::desc())) return {nullptr, true};
        return {cls, false};
    }

    ZkRxClass* const dbObject_ = ZkDbObject::desc();
    std::map<std::string, Entry, std::less<>> classes_;
    std::map<std::string, Entry, std::less<>>::iterator last_ = classes_.end();
};

// Enters one row's object in db and reads its fields through filer; handedOut says whether the
// object stays in the drawing an open hands out, or is dropped once read (a save's check). The
// handles of the ownership ids in its data are appended to ownershipIds: those the reader read,
// or for a proxy those its bytes hold. With readIds (an open's, whose filer keeps the ids it
// reads), the ids the read met are handed to the drawing's reference index when they are what
// the object's filing walk names: a proxy files its bytes as bytes, a read of an older data
// format or one that asked the filer's kind may read other ids than the object writes. Answers
// in `entered` the object the drawing holds under the row's handle once the row is taken.
Zkad::ErrorStatus loadRow(ZkDbDatabase* db, ZkDbDwgFiler& filer, ClassCache& classes,
                          const Row& row, bool handedOut, std::vector<uint64_t>& ownershipIds,
                          ZkDbReferenceIndex* readIds, ZkDbObject*& entered) {
    auto makeProxy = [&] {
        zkdbDwgOwnershipHandles(row.data, row.size, ownershipIds);
        return new ZkDbProxyObject(std::string(row.className),
                                   std::vector<uint8_t>(row.data, row.data + row.size), row.format);
    };
    const ZkDbObjectId owner(db, row.owner);
    ZkRxClass* cls = nullptr;
    if (!classes.find(row.className, cls)) return Zkad::eCorruptDrawingFile;
    ZkRxObject* made = cls ? cls->create() : nullptr;
    // An object of the class found is a database object (the class was checked when found).
    ZkDbObject* obj = made && (made->isA() == cls || made->isKindOf(classes.dbObjectClass()))
                          ? static_cast<ZkDbObject*>(made)
                          : nullptr;
    if (made && !obj) {
        delete made;
        return Zkad::eCorruptDrawingFile;
    }
    if (!obj) {
        ZkDbProxyObject* proxy = makeProxy();
        Zkad::ErrorStatus es = db->addZkDbObjectWithHandle(proxy, row.handle, owner, row.erased);
        if (es != Zkad::eOk) {
            delete proxy;
            return Zkad::eCorruptDrawingFile;
        }
        entered = proxy;
        return Zkad::eOk;
    }
    Zkad::ErrorStatus es = db->addZkDbObjectWithHandle(obj, row.handle, owner, row.erased);
    if (es != Zkad::eOk) {
        delete obj;
        return Zkad::eCorruptDrawingFile;
    }

    // The reader reads straight from SQLite's copy of the row; each item is checked as it is
    // read, and a reader that reads to the end has met only whole items.
    filer.setDataFormat(row.format);
    filer.setBorrowedBytes(row.data, row.size);
    // An open's read ends as every close does, the class's close hook included. A save's check
    // drops each object once read, so that a hook would look for objects the check holds no
    // more (a part's style): it checks the row's data and runs no module logic.
    es = db->readEnteredObject(obj, &filer, handedOut);
    if (es == Zkad::eMakeMeProxy) {
        // Newer data than the loaded class reads: keep the bytes for the next save, when they
        // are a whole stream.
        if (!ZkDbDwgFiler::isWholeStream(row.data, row.size)) return Zkad::eCorruptDrawingFile;
        ZkDbProxyObject* proxy = makeProxy();
        if (db->replaceObjectWithHandle(proxy, row.handle) != Zkad::eOk) {
            delete proxy;
            return Zkad::eCorruptDrawingFile;
        }
        entered = proxy;
        return Zkad::eOk;
    }
    if (es != Zkad::eOk || filer.filerStatus() != Zkad::eOk || !filer.atEnd())
        return Zkad::eCorruptDrawingFile;
    entered = obj;
    ownershipIds.insert(ownershipIds.end(), filer.ownershipHandles().begin(),
                        filer.ownershipHandles().end());
    if (readIds && row.format == ZkDb::kCurrentDataFormat && !filer.typeAsked())
        readIds->keepReadIds(row.handle, filer.idHandles());
    return Zkad::eOk;
}

// The roots are objects of the rows taken (in rising handle order), of their classes.
Zkad::ErrorStatus checkRoots(const std::vector<Owned>& objects, const Header& header) {
    struct Root {
        int64_t handle;
        ZkRxClass* cls;
    };
    const Root roots[] = {{header.namedObjects, ZkDbDictionary::desc()},
                          {header.blockTable, ZkDbBlockTable::desc()},
                          {header.layerTable, ZkDbLayerTable::desc()}};
    for (const Root& root : roots) {
        if (root.handle == 0) continue;
        if (root.handle < 0) return Zkad::eCorruptDrawingFile;
        const uint64_t handle = static_cast<uint64_t>(root.handle);
        auto it = std::lower_bound(objects.begin(), objects.end(), handle,
                                   [](const Owned& o, uint64_t h) { return o.handle < h; });
        if (it == objects.end() || it->handle != handle || !it->cls ||
            !it->cls->isDerivedFrom(root.cls))
            return Zkad::eCorruptDrawingFile;
    }
    return Zkad::eOk;
}

// The lists a loader keeps of the rows it takes, kept from one open or save to the next (per
// thread): a save reads every row back through a loader and an open of a large drawing fills
// them by the hundred thousand, and lists reserved afresh each time paid for their first touch
// each time. A loader made while another holds them starts from lists of its own.
struct LoaderLists {
    std::vector<Owned> owned;
    std::vector<uint64_t> ownershipIds;
    std::vector<ZkDbObject*> handedObjects;
    // The loader's filer's lists of the handles a row's read met (a block of a large drawing
    // names every entity it holds).
    std::vector<uint64_t> filerOwnership, filerIds;
};

LoaderLists& keptLoaderLists() {
    static thread_local LoaderLists lists;
    return lists;
}

// What an open makes of a drawing's rows: each row's object entered in a new database, the rows
// in rising handle order, and read through its class; then the checks of the whole drawing. The
// save passes the rows it writes through one too (see zkdbSaveDrawingFile), which keeps no
// object: each is taken out of the database again once read, so that the next one is made in
// the memory it leaves, still in the cache. The checks of the whole drawing need only what
// each row's read left in the loader (handle, owner, ownership ids, the class of its object).
class DrawingLoader {
public:
    // rows: how many rows are expected, for sizing (a count read from a file is bounded first);
    // fileFormat: the format of the file the rows are in; handedOut: whether the database made
    // is handed out with every object (an open's) or each object is dropped once read (a
    // save's check).
    DrawingLoader(size_t rows, int64_t fileFormat, bool handedOut)
        : db_(newDatabase()), filer_(ZkDb::kFileFiler, db_.get()), fileFormat_(fileFormat),
          handedOut_(handedOut), readIds_(handedOut ? zkdbReferenceIndex(db_.get()) : nullptr) {
        // A drawing handed out builds its reference index from what the reads met.
        filer_.setKeepsReadIds(readIds_ != nullptr);
        if (readIds_) readIds_->reserveReadIds(rows);
        LoaderLists& kept = keptLoaderLists();
        owned_.swap(kept.owned);
        ownershipIds_.swap(kept.ownershipIds);
        handedObjects_.swap(kept.handedObjects);
        filer_.swapHandleLists(kept.filerOwnership, kept.filerIds);
        owned_.clear();
        ownershipIds_.clear();
        handedObjects_.clear();
        owned_.reserve(rows);
        if (handedOut) handedObjects_.reserve(rows);
        // An object is owned once: a drawing holds about as many ownership ids as objects.
        ownershipIds_.reserve(rows);
    }
    // The lists go back to be kept, emptied, unless a loader made meanwhile kept larger ones.
    ~DrawingLoader() {
        LoaderLists& kept = keptLoaderLists();
        if (owned_.capacity() < kept.owned.capacity()) return;
        owned_.clear();
        ownershipIds_.clear();
        handedObjects_.clear();
        kept.owned.swap(owned_);
        kept.ownershipIds.swap(ownershipIds_);
        kept.handedObjects.swap(handedObjects_);
        filer_.swapHandleLists(kept.filerOwnership, kept.filerIds);
    }
    DrawingLoader(const DrawingLoader&) = delete;
    DrawingLoader& operator=(const DrawingLoader&) = delete;

    // Checks the next row's values and enters its object and reads its fields. After a failure
    // the loader reads no more rows. `written`, when given, are the ownership ids the row's data
    // holds (the save knows them as it writes): they stand for what a failed read would have
    // found, so that the ownership can still be checked. `source`, when given, is the object
    // the save wrote the row from: when it bears no modified mark and its data of this very
    // checksum and length has been read back whole through its class before (its read-back
    // stamp), the row is taken as that read took it (the object's class, the ownership ids
    // written), unread. Each current-format row read whole through its class stamps the object
    // it was read for: the one made (an open's) or the source (a save's).
    Zkad::ErrorStatus load(const Row& row, const std::vector<uint64_t>* written = nullptr,
                           const ZkDbObject* source = nullptr) {
        const uint64_t previous = owned_.empty() ? 0 : owned_.back().handle;
        Zkad::ErrorStatus es = Zkad::eCorruptDrawingFile;
        const size_t idsBefore = ownershipIds_.size();
        const uint64_t stamp = readBackStampOf(row);
        ZkDbObject* entered = nullptr;
        const ZkRxClass* cls = nullptr;
        bool read = false;
        if (!failed_ && rowFits(row, previous, fileFormat_)) {
            if (readBefore(row, stamp, written, source)) {
                cls = source->isA();
                ownershipIds_.insert(ownershipIds_.end(), written->begin(), written->end());
                es = Zkad::eOk;
            } else {
                read = true;
                es = loadRow(db_.get(), filer_, classes_, row, handedOut_, ownershipIds_, readIds_,
                             entered);
                if (es == Zkad::eOk) cls = entered->isA();
                if (es == Zkad::eOk && stamp != 0 && cls != proxyClass_) {
                    if (!source)
                        entered->setReadBackStamp(stamp);
                    else if (source->isA() == cls)
                        source->setReadBackStamp(stamp);
                }
            }
        }
        if (es != Zkad::eOk) {
            cls = nullptr;
            failed_ = true;
            ownershipIds_.resize(idsBefore);
            if (written)
                ownershipIds_.insert(ownershipIds_.end(), written->begin(), written->end());
        } else {
            ++made_;
            if (handedOut_ && entered) handedObjects_.push_back(entered);
        }
        // A refused row may have left its object entered, or not.
        if (read && !handedOut_ && db_->hasHandle(row.handle)) db_->dropReadObject(row.handle);
        owned_.push_back({row.handle, row.owner, ownershipIds_.size(), cls});
        return es;
    }

    // Whether the ownership of the rows taken holds together. Owners and owned objects that are
    // missing, and owners that own each other, are damage the runtime's walks up and down the
    // ownership cannot survive.
    bool ownershipHolds() {
        if (!ownershipChecked_) ownershipChecked_ = ownershipHoldsTogether(owned_, ownershipIds_);
        return ownershipChecked_;
    }

    // The checks of the whole drawing once every row is in, and the header's values taken.
    Zkad::ErrorStatus finish(const Header& header) {
        if (failed_ || owned_.size() != static_cast<uint64_t>(header.objectCount))
            return Zkad::eCorruptDrawingFile;
        if (!ownershipHolds()) return Zkad::eCorruptDrawingFile;
        Zkad::ErrorStatus es = checkRoots(owned_, header);
        if (es != Zkad::eOk) return es;
        ZkDbDatabase* db = db_.get();
        db->setRootIds(db->getObjectId(static_cast<uint64_t>(header.namedObjects)),
                       db->getObjectId(static_cast<uint64_t>(header.blockTable)),
                       db->getObjectId(static_cast<uint64_t>(header.layerTable)));
        // Both are at most 2^63-1: the last handle is below kMaxHandle + 1.
        const uint64_t last = owned_.empty() ? 0 : owned_.back().handle;
        db->setNextHandle(std::max(static_cast<uint64_t>(header.nextHandle), last + 1));
        db->setExtmax(header.extmax);
        db->setAnnotationScale(header.annotationScale);
        db->setSaveProxyGraphics(header.proxyGraphics);
        if (db->setDrawingSettings(header.settings) != Zkad::eOk) return Zkad::eCorruptDrawingFile;
        // Every drawing holds the standard text style: one saved before new drawings were made
        // with it gets it, as an object the read added. One whose user erased it opens as it was
        // saved, the erased style in it: a file that holds the style, erased or not, held it
        // (and the style keeps its name). An empty database saved as it was (no block table)
        // stays empty; a drawing whose handles are used up opens without it.
        if (handedOut_ && !db->blockTableId().isNull() && !zkdbHeldStandardTextStyle(db)) {
            ZkDbObjectId added;
            if (zkdbAddStandardTextStyle(db, added) == Zkad::eOk && !added.isNull())
                handedObjects_.push_back(db->objectAt(added.handle()));
        }
        // The drawing is handed out unmodified; a save's check drops its database unseen. While
        // the drawing holds only the objects the rows made (a read may have added others), the
        // marks are cleared through the list of them, without a walk of the drawing's table.
        if (handedOut_ && db->numObjects() == handedObjects_.size()) {
            for (ZkDbObject* obj : handedObjects_)
                obj->clearModified();
        } else if (handedOut_) {
            db->clearModifiedMarks();
        }
        return Zkad::eOk;
    }

    // The rows taken: each object entered and read (a save's check drops them after), or taken
    // as read before.
    size_t objects() const { return made_; }
    std::unique_ptr<ZkDbDatabase> take() { return std::move(db_); }

private:
    // Whether a save's row is data its source object has had read back whole through its class
    // already (see load), and the class of the row's name is still the object's.
    bool readBefore(const Row& row, uint64_t stamp, const std::vector<uint64_t>* written,
                    const ZkDbObject* source) {
        if (!source || !written || stamp == 0 || source->readBackStamp() != stamp ||
            source->isModified())
            return false;
        ZkRxClass* cls = nullptr;
        return classes_.find(row.className, cls) && cls && cls == source->isA();
    }

    static std::unique_ptr<ZkDbDatabase> newDatabase() {
        registerDatabaseClasses();
        return std::make_unique<ZkDbDatabase>(false);
    }

    std::unique_ptr<ZkDbDatabase> db_;
    ZkDbDwgFiler filer_;
    int64_t fileFormat_;
    bool handedOut_;
    ZkDbReferenceIndex* readIds_; // the index of the database handed out; null for a save's
    ZkRxClass* const proxyClass_ = ZkDbProxyObject::desc();
    ClassCache classes_;
    std::vector<Owned> owned_;
    std::vector<uint64_t> ownershipIds_;
    // The objects the rows made, in row order, when the database is handed out.
    std::vector<ZkDbObject*> handedObjects_;
    size_t made_ = 0;
    bool failed_ = false;
    bool ownershipChecked_ = false; // and found to hold together
};

// Opens the file at path for reading as a drawing: a regular, readable, non-empty file that
// SQLite takes. Answers its size.
Zkad::ErrorStatus openFile(const std::string& path, SqliteDb& file, uint64_t& size) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        const int error = errno;
        return failedWith(error == ENOENT || error == ENOTDIR ? Zkad::eFileNotFound
                                                              : Zkad::eFileAccessError,
                          error);
    }
    if (S_ISDIR(info.st_mode)) return failedWith(Zkad::eFileAccessError, "a folder, not a drawing");
    if (!S_ISREG(info.st_mode))
        return failedWith(Zkad::eFileAccessError, "not a regular file, not a drawing");
    // SQLite takes an empty file for an empty database; for us it is no drawing.
    if (info.st_size == 0)
        return failedWith(Zkad::eNotADrawingFile, "an empty file, not a drawing");
    if (::access(path.c_str(), R_OK) != 0) return failedWith(Zkad::eFileAccessError, errno);
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    file.reset(raw);
    if (rc != SQLITE_OK && beyondSqlitePath(path)) return pathTooLong(path);
    if (rc != SQLITE_OK) return failedWith(openStatusOf(rc), sqlite3_system_errno(raw));
    size = static_cast<uint64_t>(info.st_size);
    return Zkad::eOk;
}

// Begins the read transaction and reads the header and settings of an open file.
Zkad::ErrorStatus beginReading(sqlite3* file, uint64_t fileSize, Header& header) {
    if (sqlite3_exec(file, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Zkad::eFileAccessError;
    Zkad::ErrorStatus es = readHeader(file, header);
    if (es != Zkad::eOk) return es;
    return checkFileHoldsEveryPage(file, fileSize);
}

Zkad::ErrorStatus readDrawing(sqlite3* file, const std::string& path, uint64_t fileSize,
                              std::unique_ptr<ZkDbDatabase>& out) {
    Header header;
    Zkad::ErrorStatus es = beginReading(file, fileSize, header);
    if (es != Zkad::eOk) return es;

    // The stored count sizes nothing beyond what the file could hold (a row takes more than
    // eight bytes of it).
    DrawingLoader loader(static_cast<size_t>(std::min<uint64_t>(
                             static_cast<uint64_t>(header.objectCount), fileSize / 8)),
                         header.format, true);
    int rc = SQLITE_OK;
    Statement st = prepare(file, selectObjectRowsSql(objectColumnsOf(header.format)), &rc);
    if (rc != SQLITE_OK) return rc == SQLITE_ERROR ? Zkad::eCorruptDrawingFile : openStatusOf(rc);
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        Row row;
        es = readRow(st.get(), header.format, row);
        if (es != Zkad::eOk) return es;
        es = loader.load(row);
        if (es != Zkad::eOk) return es;
    }
    if (rc != SQLITE_DONE) return openStatusOf(rc);
    st.reset();
    es = loader.finish(header);
    if (es != Zkad::eOk) return es;
    std::unique_ptr<ZkDbDatabase> db = loader.take();
    db->setFileName(path);
    // What the read changed is the drawing as opened: values kept from its file stand until the
    // first change after this.
    zkdbForgetChangeStamps(db.get());
    sqlite3_exec(file, "COMMIT", nullptr, nullptr, nullptr);
    out = std::move(db);
    return Zkad::eOk;
}

Zkad::ErrorStatus openDrawingFile(const std::string& path, std::unique_ptr<ZkDbDatabase>& out) {
    out.reset();
    SqliteDb file;
    uint64_t size = 0;
    Zkad::ErrorStatus es = openFile(path, file, size);
    if (es != Zkad::eOk) return es;
    return readDrawing(file.get(), path, size, out);
}

} // namespace

const std::string& zkdbDrawingFileFailure() {
    return gFailure;
}

Zkad::ErrorStatus zkdbOpenDrawingFile(const std::string& path, std::unique_ptr<ZkDbDatabase>& out) {
    gFailure.clear();
    // What killed saves of this drawing left beside it goes first, whatever the open answers.
    std::string target;
    if (resolveLinks(path, target)) removeLeftoverSaves(target);
    return openDrawingFile(path, out);
}

// ---------------------------------------------------------------------------------------------
// Saving: the rows and their check

namespace {

// Asks for the memory of obj ahead of its filing. Its size is not known here: the objects of a
// drawing made or read one after another lie one after another, so when the next one starts
// a little after it, everything up to there is fetched (a member's fields span a kilobyte and
// more); else its first two cache lines. A prefetch never faults, whatever the address.
void prefetchObject(const ZkDbObject* obj, const ZkDbObject* next) {
    constexpr ptrdiff_t kLine = 64, kMost = 2048;
    const auto* at = reinterpret_cast<const char*>(obj);
    const ptrdiff_t gap = next ? reinterpret_cast<const char*>(next) - at : 0;
    const ptrdiff_t span = gap > 0 && gap <= kMost ? gap : 2 * kLine;
    for (ptrdiff_t offset = 0; offset < span; offset += kLine)
        __builtin_prefetch(at + offset);
    __builtin_prefetch(at + span - 1);
}

// Writes the whole drawing into the empty file at path: the objects are filed one by one, each
// straight into its row, and each row as written is passed to `check` (which stops taking rows
// at the first it refuses). The objects that bear a modified mark are appended to `modified`,
// noted while each is at hand, so that a save that succeeds clears the marks without a walk
// over every object of a large drawing. Answers an object's own status when it fails to file
// itself, 151 for a handle the file cannot hold, eReferenceInvalid when the ownership does not
// hold together (the file would not open), eFileAccessError when the file cannot be written.
Zkad::ErrorStatus writeDrawingInto(SqliteDb& file, ZkDbDatabase* db, void (*hook)(ZkDbSaveStage),
                                   DrawingLoader& check, std::vector<ZkDbObject*>& modified) {
    int rc = SQLITE_OK;
    // The file is new and is renamed into place only when complete: no journal to roll back
    // to and no sync but the one before the rename. An object's row is about a kilobyte:
    // 16 KiB pages take a dozen rows each, so that a large drawing has a quarter of the pages
    // to write and read of SQLite's default size (a new, empty drawing takes 64 KiB). The
    // header and the tables are committed first, so that a save killed later leaves a file
    // that says whose it is.
    std::string schema = "PRAGMA page_size = 16384;"
                         "PRAGMA journal_mode = OFF;"
                         "PRAGMA synchronous = OFF;"
                         "PRAGMA application_id = " +
                         std::to_string(kApplicationId) +
                         ";PRAGMA user_version = " + std::to_string(kFormatVersion) + ";BEGIN;";
    for (const ZkDbFileTable* table : kTables)
        schema += createTableSql(*table) + ";";
    schema += "COMMIT;BEGIN;";
    if (sqlite3_exec(file.get(), schema.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return Zkad::eFileAccessError;

    const std::vector<ZkDbObject*> objects = db->objectsInHandleOrder();
    // A row's column c is bound at parameter c + 1.
    Statement header = prepare(file.get(), insertRowSql(kHeader), &rc);
    if (rc != SQLITE_OK) return Zkad::eFileAccessError;
    sqlite3_stmt* const h = header.get();
    sqlite3_bind_text(h, 1 + kMagic, kDrawingMagic, -1, SQLITE_STATIC);
    sqlite3_bind_int(h, 1 + kFormat, kFormatVersion);
    sqlite3_bind_int64(h, 1 + kNextHandle, static_cast<int64_t>(db->nextHandle()));
    sqlite3_bind_int64(h, 1 + kNamedObjects,
                       static_cast<int64_t>(db->namedObjectsDictionaryId().handle()));
    sqlite3_bind_int64(h, 1 + kBlockTable, static_cast<int64_t>(db->blockTableId().handle()));
    sqlite3_bind_int64(h, 1 + kLayerTable, static_cast<int64_t>(db->layerTableId().handle()));
    sqlite3_bind_int64(h, 1 + kObjectCount, static_cast<int64_t>(objects.size()));
    sqlite3_bind_double(h, 1 + kExtmaxX, db->extmax().x);
    sqlite3_bind_double(h, 1 + kExtmaxY, db->extmax().y);
    sqlite3_bind_double(h, 1 + kExtmaxZ, db->extmax().z);
    sqlite3_bind_double(h, 1 + kAnnotationScale, db->annotationScale());
    sqlite3_bind_int(h, 1 + kProxyGraphics, db->saveProxyGraphics());
    if (sqlite3_step(header.get()) != SQLITE_DONE) return Zkad::eFileAccessError;
    Zkad::ErrorStatus es = writeSettings(file.get(), db->drawingSettings());
    if (es != Zkad::eOk) return es;

    Statement insert = prepare(file.get(), insertRowSql(kObjects), &rc);
    if (rc != SQLITE_OK) return Zkad::eFileAccessError;
    ZkRxClass* const proxyClass = ZkDbProxyObject::desc();
    ZkDbDwgFiler filer(ZkDb::kFileFiler, db);
    std::vector<uint64_t> proxyOwnershipIds;
    for (size_t i = 0; i < objects.size(); ++i) {
        ZkDbObject* const obj = objects[i];
        // The objects lie apart in memory: the object of the row after next is fetched while
        // this one is written (filing an object reads all of its fields).
        if (i + 2 < objects.size())
            prefetchObject(objects[i + 2], i + 3 < objects.size() ? objects[i + 3] : nullptr);
        if (obj->isModified()) modified.push_back(obj);
        const uint64_t handle = obj->objectId().handle();
        const uint64_t owner = obj->ownerId().handle();
        if (handle >= db->nextHandle() || owner > kMaxStored) return Zkad::eIndexOutOfRange;
        const ZkRxClass* cls = obj->isA();
        // A class taken out of the runtime while its objects live cannot be named.
        if (!cls) return Zkad::eNotLoaded;
        const std::string* className = &cls->name();
        const std::vector<uint8_t>* data = nullptr;
        int dataFormat = kFormatVersion;
        if (cls == proxyClass) {
            // A proxy's bytes are written as they were read, with the format they were read in.
            const auto* proxy = static_cast<const ZkDbProxyObject*>(obj);
            className = &proxy->originalClassName();
            data = &proxy->originalData();
            dataFormat = proxy->dataFormat();
        } else {
            // Every object is filed out at every save: what a class files may depend on more
            // than its own fields (the connectivity graph, the working drawing, a drawing
            // setting, a neighbour), which change with no open of the object.
            filer.clear();
            es = obj->dwgOutFields(&filer);
            if (es == Zkad::eOk) es = filer.filerStatus();
            if (es != Zkad::eOk) return es;
            data = &filer.bytes();
        }
        sqlite3_stmt* const st = insert.get();
        sqlite3_bind_int64(st, 1 + kHandle, static_cast<int64_t>(handle));
        sqlite3_bind_text(st, 1 + kClass, className->data(), static_cast<int>(className->size()),
                          SQLITE_STATIC);
        sqlite3_bind_int64(st, 1 + kOwner, static_cast<int64_t>(owner));
        sqlite3_bind_int(st, 1 + kErased, obj->isErased() ? 1 : 0);
        if (!bindBlob(st, 1 + kData, *data)) return Zkad::eFileAccessError;
        const int64_t checksum = checksumOf(data->data(), data->size());
        sqlite3_bind_int64(st, 1 + kChecksum, checksum);
        sqlite3_bind_int(st, 1 + kDataFormat, dataFormat);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) return Zkad::eFileAccessError;
        sqlite3_reset(insert.get());
        // The row goes through what the open does with it, from the bytes just written. The
        // ownership ids the open would find in it are the ones written: a reader that reads to
        // the end passes each item as its own kind. A proxy's bytes are kept as read; any
        // ownership ids they hold are checked all the same.
        Row row;
        row.handle = handle;
        row.owner = owner;
        row.erased = obj->isErased();
        row.className = *className;
        row.data = data->data();
        row.size = data->size();
        row.checksum = checksum;
        row.format = dataFormat;
        const std::vector<uint64_t>* written = &filer.ownershipHandles();
        if (cls == proxyClass) {
            proxyOwnershipIds.clear();
            zkdbDwgOwnershipHandles(data->data(), data->size(), proxyOwnershipIds);
            written = &proxyOwnershipIds;
        }
        check.load(row, written, obj);
        if (i == objects.size() / 2) reachStage(hook, ZkDbSaveStage::kHalfTheRowsWritten);
    }
    // What the reader would refuse is not written.
    if (!check.ownershipHolds()) return Zkad::eReferenceInvalid;
    header.reset();
    insert.reset();
    if (gFailNextWrite.exchange(false)) return Zkad::eFileAccessError;
    if (sqlite3_exec(file.get(), "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Zkad::eFileAccessError;
    return sqlite3_close(file.release()) == SQLITE_OK ? Zkad::eOk : Zkad::eFileAccessError;
}

// The system's reason a write to the file failed. The file itself keeps the error number of
// its last failed call, which is what the system said of the write; SQLite's own record of the
// connection's last system error takes errno as it is when the failure is reported, after the
// calls made in between. SQLite answers a full disk as such and drops its error number.
int writeFailureOf(sqlite3* file) {
    const int code = sqlite3_extended_errcode(file) & 0xFF;
    if (code == SQLITE_FULL) return ENOSPC;
    int last = 0;
    if (code == SQLITE_IOERR &&
        sqlite3_file_control(file, "main", SQLITE_FCNTL_LAST_ERRNO, &last) == SQLITE_OK &&
        last != 0)
        return last;
    return sqlite3_system_errno(file);
}

// Writes the drawing into the empty file at path (see writeDrawingInto); a write the system
// refused leaves its reason (a full disk, a file size limit) for the message.
Zkad::ErrorStatus writeDrawing(const std::string& path, ZkDbDatabase* db,
                               void (*hook)(ZkDbSaveStage), DrawingLoader& check,
                               std::vector<ZkDbObject*>& modified) {
    sqlite3* raw = nullptr;
    // One thread uses the connection: SQLite need not lock each call.
    const int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteDb file(raw);
    if (rc != SQLITE_OK) return failedWith(Zkad::eFileAccessError, sqlite3_system_errno(raw));
    const Zkad::ErrorStatus es = writeDrawingInto(file, db, hook, check, modified);
    if (es == Zkad::eFileAccessError && file) return failedWith(es, writeFailureOf(file.get()));
    return es;
}

// Syncs the folder that holds path, so that the rename is on the disk when the save answers.
void syncFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Whether the new file at path opens again, after its rows have passed through `check` as they
// were written: the header and settings are read back from the file, and the checks of the whole
// drawing are made. Answers what the open would.
Zkad::ErrorStatus checkSavedDrawing(const std::string& path, DrawingLoader& check) {
    SqliteDb file;
    uint64_t size = 0;
    Zkad::ErrorStatus es = openFile(path, file, size);
    if (es != Zkad::eOk) return es;
    Header header;
    es = beginReading(file.get(), size, header);
    if (es != Zkad::eOk) return es;
    sqlite3_exec(file.get(), "COMMIT", nullptr, nullptr, nullptr);
    return check.finish(header);
}

} // namespace

Zkad::ErrorStatus zkdbSaveDrawingFile(ZkDbDatabase* db, const std::string& path) {
    void (*hook)(ZkDbSaveStage) = gSaveHook.exchange(nullptr);
    if (!db) return Zkad::eNullObjectPointer;
    gFailure.clear();
    if (path.empty()) return failedWith(Zkad::eInvalidInput, "the file name is empty");
    // Every handle lies below the next one, so a next handle the file holds holds them all.
    if (db->nextHandle() > kMaxStored)
        return failedWith(Zkad::eIndexOutOfRange,
                          "the drawing has more handles than a drawing file can hold");

    std::string target;
    if (!resolveLinks(path, target))
        return failedWith(Zkad::eFileAccessError, "a symbolic link that cannot be followed");
    removeLeftoverSaves(target);
    // A drawing saved over another keeps that file's permissions.
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // Only a file is replaced: a rename over a folder fails, and one over a device or a pipe
    // would put the drawing in its place.
    if (replacing && S_ISDIR(old.st_mode)) return failedWith(Zkad::eFileAccessError, EISDIR);
    if (replacing && !S_ISREG(old.st_mode))
        return failedWith(
            Zkad::eFileAccessError,
            "not a regular file (a device or a pipe), which a drawing never replaces");
    if (replacing) {
        // A file its user may not write is not replaced behind its back, though the folder
        // would let the rename through.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return Zkad::eFileReadOnly;
        // The rename would part the file from its other names, which would keep the old
        // drawing; writing the new content into the file itself would lose the promise that
        // the file holds the old drawing or the new one whole. Such a file is refused.
        if (S_ISREG(old.st_mode) && old.st_nlink > 1) return Zkad::eFileHasHardLinks;
    }

    // The new file sits beside the target so that the rename stays within one file system.
    TempFile temp(target, replacing);
    if (!temp.made()) return failedWith(Zkad::eFileAccessError, temp.error());
    if (beyondSqlitePath(temp.name())) return pathTooLong(temp.name());
    // Nothing replaces the target that would not open again. Each row goes through what the
    // open does with a row as it is written (its values checked, its object made through its
    // class in a database of its own, entered under its handle and read from the row's bytes,
    // in handle order, then dropped: the checks of the whole drawing keep what they need of
    // it), so that no row is read back from the file: SQLite answered for storing what it was
    // given, and each row's checksum is computed from those same bytes. A row whose object is
    // unmarked and has had these very bytes read back whole through its class before, by an
    // open or an earlier save, is not read again: a save of a drawing costs the reads of what
    // changed. The header and settings are read back from the file, and the whole drawing is
    // checked as the open checks it.
    std::vector<ZkDbObject*> modified;
    {
        // The drawing takes no new object while its objects are filed and checked: the save
        // writes those it lists as it begins.
        const ZkDbDatabase::SaveScope beingSaved(db);
        DrawingLoader check(db->numObjects(), kFormatVersion, false);
        Zkad::ErrorStatus es = writeDrawing(temp.name(), db, hook, check, modified);
        if (es != Zkad::eOk) return es;
        if (!temp.finish(replacing ? &old : nullptr))
            return failedWith(Zkad::eFileAccessError, errno);
        es = checkSavedDrawing(temp.name(), check);
        if (es == Zkad::eFileAccessError) return es;
        if (es != Zkad::eOk || check.objects() != db->numObjects())
            return Zkad::eSavedFileUnreadable;
    }
    reachStage(hook, ZkDbSaveStage::kFileSynced);
    if (!temp.renameOver(target)) return failedWith(Zkad::eFileAccessError, errno);
    syncFolderOf(target);
    db->setFileName(path);
    // Every object was written; those that bore a mark were noted as they were.
    for (ZkDbObject* obj : modified)
        obj->clearModified();
    return Zkad::eOk;
}

#pragma once

#include "zk/db/object.h"
#include "zk/filer/dwgfiler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZkDbDatabase;

// An object read from a drawing whose class is not loaded, or whose class refused the data as
// written by a newer version of itself (301). It keeps the class name and the filed bytes as
// they were read, and the next save writes them back unchanged, under the original class name
// and with the data format they were written in (a drawing of an older format saved in the
// current one keeps its proxies' bytes readable).
class ZkDbProxyObject : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbProxyObject);

public:
    ZkDbProxyObject() = default;
    ZkDbProxyObject(std::string originalClassName, std::vector<uint8_t> originalData,
                    int dataFormat = ZkDb::kCurrentDataFormat);

    const std::string& originalClassName() const { return className_; }
    // The object's fields in the DWG filer's byte form, as the drawing file held them.
    const std::vector<uint8_t>& originalData() const { return data_; }
    // The data format of those bytes (1 to ZkDb::kCurrentDataFormat).
    int dataFormat() const { return dataFormat_; }

    // Through any filer a proxy files its class name and its bytes as one item each, then the
    // data format as an Int16 (1 to ZkDb::kCurrentDataFormat, else eInvalidInput). DXF: group
    // 100 "ZkDbProxyObject", group 1 the class name, group 310 the bytes, group 70 the format.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    std::string className_;
    std::vector<uint8_t> data_;
    int dataFormat_ = ZkDb::kCurrentDataFormat;
};

// Saves db to the drawing file at path. The whole drawing is written to a new file beside the
// target and then renamed over the target, so the target holds either the old drawing or the
// new one, never a mixture; the file replaced keeps its permissions, and a symbolic link is
// saved through (the file it names is replaced). Every object is filed out by every save, and
// the drawing takes no new object while the save runs (ZkDbDatabase::isBeingSaved). New files
// that earlier saves of the drawing left behind when they were killed are removed. On success
// the database takes path as its file name and every object's modified mark is cleared. Statuses:
// 15 for no database, 3 for an empty path, an object's own status when it fails to file itself, 151
// for a handle beyond what a drawing file holds (ZkDbDatabase::kMaxHandle), eReferenceInvalid when
// an owner or an ownership id names no object of the drawing or owners own each other (the file
// would not open), eFileAccessError when the file cannot be written. On failure the target is left
// as it was.
Zkad::ErrorStatus zkdbSaveDrawingFile(ZkDbDatabase* db, const std::string& path);

// Opens the drawing file at path into a new database, which is handed out only when the whole
// drawing has been read: on any failure `out` is left empty. Each object is made through its
// class in "ClassDictionary" and reads its fields through a file filer; an object whose class
// is not there (or has no creation function), or whose reader answers 301, becomes a
// ZkDbProxyObject. A drawing with a block table and no standard text style that is not erased
// (one saved before every new drawing held it) gets one, as every drawing holds it
// (zkdbAddStandardTextStyle); like every object the open makes, it bears no modified mark, and
// the drawing's next save writes it. Statuses: eFileNotFound when there is no such file,
// eFileAccessError when it cannot be read, eNotADrawingFile for a file that is not a drawing file
// of ours (not SQLite, another application's SQLite file, zero length, a newer format),
// eCorruptDrawingFile for a drawing file whose content is damaged (truncated, a row that fails
// its checksum, a reader that fails or leaves items unread, a handle out of range, a missing root
// object, an owner or ownership id that names no object of the file, owners that own each other,
// a symbol table record under two names).
Zkad::ErrorStatus zkdbOpenDrawingFile(const std::string& path, std::unique_ptr<ZkDbDatabase>& out);

// What the system or the file said of the last open or save of this thread that failed, in
// words for a message beside its status ("Permission denied", "a folder, not a drawing", "a
// drawing of format 6, newer than the format 5 this program reads"); empty when the status says
// all there is.
const std::string& zkdbDrawingFileFailure();

// The checksum a drawing file keeps of each object's data (its row's `checksum`): CRC-32 as zlib
// computes it. The open refuses a row whose data does not match it.
int64_t zkdbDrawingDataChecksum(const uint8_t* data, size_t size);

// Test hook: makes the next save fail as if the disk refused the write, just before its
// transaction would commit. The save answers eFileAccessError.
void zkdbFailNextDrawingFileWrite();

// Test hook: the points of a save at which the hook below is called.
enum class ZkDbSaveStage {
    kHalfTheRowsWritten, // the new file holds about half the objects
    kFileSynced,         // the new file is complete and synced, not yet renamed over the target
};
// Test hook: the next save calls fn at each stage it reaches, then forgets it. A test that
// kills its own process there sees what a save killed at that point leaves behind.
void zkdbSetDrawingFileSaveHook(void (*fn)(ZkDbSaveStage));

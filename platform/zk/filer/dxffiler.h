#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/filer/filertype.h"
#include "zk/ge/vector.h"
#include "zk/rx/object.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZkDb {
// The kind of value a DXF group code carries, fixed by the code's range as in DXF.
enum DxfValueKind {
    kDxfInvalid = 0, // not a group code an item can start with (20-37 and the like)
    kDxfString,
    kDxfDouble,
    kDxfPoint, // x, y and z in one item: 10 carries what DXF text spreads over 10, 20 and 30
    kDxfInt8,
    kDxfInt16,
    kDxfInt32,
    kDxfInt64,
    kDxfBool,
    kDxfObjectId,
    kDxfBinary,
};
DxfValueKind dxfValueKind(int groupCode);
} // namespace ZkDb

// One DXF item: a group code and its value. Only the field of the code's kind is meaningful;
// integer kinds keep their value in `integer`, already cut to the width of the code's kind
// (a 16-bit group holds what a 16-bit field holds).
struct ZkDbDxfItem {
    int groupCode = 0;
    std::string text;
    double real = 0.0;
    int64_t integer = 0;
    ZkGePoint3d point;
    ZkDbObjectId id;
    std::vector<uint8_t> bytes;

    ZkDb::DxfValueKind kind() const { return ZkDb::dxfValueKind(groupCode); }
    friend bool operator==(const ZkDbDxfItem& a, const ZkDbDxfItem& b);
    friend bool operator!=(const ZkDbDxfItem& a, const ZkDbDxfItem& b) { return !(a == b); }
};

// A DXF filer: a group-code item stream in memory. Writers append items; `readItem` hands them
// out in order and answers 41 (eEndOfObject) after the last. The last item read can be pushed
// back once, so a reader that meets a group it does not know can leave it for the next reader.
//
// Writing checks the group code against the value: a code of another kind (a double to group
// 70, anything to group 20) is refused with eInvalidInput, which also becomes the filer's
// status. Integers, Booleans and Bools go to any integer-kind group and are stored at that
// group's width. The end of the items is not an error: it leaves the status alone.
//
// A DXF filer is a copy filer unless made otherwise: every persistent class refuses DXF filing
// through a file filer.
class ZkDbDxfFiler : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbDxfFiler);

public:
    explicit ZkDbDxfFiler(ZkDb::FilerType type = ZkDb::kCopyFiler, ZkDbDatabase* db = nullptr);
    ~ZkDbDxfFiler() override;

    ZkDb::FilerType filerType() const { return type_; }
    void setFilerType(ZkDb::FilerType type) { type_ = type; }
    ZkDbDatabase* database() const { return db_; }
    void setDatabase(ZkDbDatabase* db) { db_ = db; }

    Zkad::ErrorStatus filerStatus() const { return status_; }
    const std::string& errorMessage() const { return message_; }
    // Sets the status (and a message saying why); eOk clears both.
    void setError(Zkad::ErrorStatus es, const std::string& message = {});
    void resetFilerStatus() { setError(Zkad::eOk); }

    Zkad::ErrorStatus writeItem(const ZkDbDxfItem& item);
    Zkad::ErrorStatus writeString(int groupCode, const std::string& value);
    Zkad::ErrorStatus writeDouble(int groupCode, double value);
    Zkad::ErrorStatus writeInt8(int groupCode, int8_t value);
    Zkad::ErrorStatus writeInt16(int groupCode, int16_t value);
    Zkad::ErrorStatus writeInt32(int groupCode, int32_t value);
    Zkad::ErrorStatus writeUInt16(int groupCode, uint16_t value);
    Zkad::ErrorStatus writeUInt32(int groupCode, uint32_t value);
    Zkad::ErrorStatus writeBool(int groupCode, bool value);
    Zkad::ErrorStatus writeBoolean(int groupCode, bool value);
    Zkad::ErrorStatus writePoint2d(int groupCode, const ZkGePoint2d& value);
    Zkad::ErrorStatus writePoint3d(int groupCode, const ZkGePoint3d& value);
    Zkad::ErrorStatus writeVector2d(int groupCode, const ZkGeVector2d& value);
    Zkad::ErrorStatus writeVector3d(int groupCode, const ZkGeVector3d& value);
    Zkad::ErrorStatus writeScale3d(int groupCode, const ZkGeScale3d& value);
    Zkad::ErrorStatus writeObjectId(int groupCode, const ZkDbObjectId& id);
    Zkad::ErrorStatus writeBytes(int groupCode, const void* data, size_t size);

    // The next item; 41 at the end (the item is then reset and the status stays as it was).
    // Once the status is an error, answers the status and hands out nothing.
    Zkad::ErrorStatus readItem(ZkDbDxfItem* item);
    // Makes the next readItem answer the last item read again. Only the last one: a second
    // push-back before the next read, or one before any read, answers 51 and changes nothing.
    Zkad::ErrorStatus pushBackItem();
    // True when the next item is group 100 with exactly this text; that item is then consumed.
    // Otherwise the item is left for the next read and the answer is false.
    bool atSubclassData(const char* className);
    bool atEndOfObject() const { return pos_ >= items_.size(); }

    const std::vector<ZkDbDxfItem>& items() const { return items_; }
    void rewind();
    void clear();

private:
    Zkad::ErrorStatus append(ZkDbDxfItem item, ZkDb::DxfValueKind given);

    ZkDb::FilerType type_;
    ZkDbDatabase* db_;
    Zkad::ErrorStatus status_ = Zkad::eOk;
    std::string message_;
    std::vector<ZkDbDxfItem> items_;
    size_t pos_ = 0;
    bool canPushBack_ = false;
};

// The reading loop every DXF reader runs after its subclass marker: reads items until the end
// of the object and hands each to `apply`, which answers eOk when it took the item and 41 when
// the group is not its own (the item is then pushed back for the next reader and the loop ends
// normally). Any other answer of `apply` is returned as it is; a read failure other than the
// end answers 51. At a normal end the answer is the filer's status.
template <class ApplyFn> Zkad::ErrorStatus zkdbReadDxfGroups(ZkDbDxfFiler* filer, ApplyFn apply) {
    ZkDbDxfItem item;
    for (;;) {
        Zkad::ErrorStatus es = filer->readItem(&item);
        if (es == Zkad::eEndOfObject) break;
        if (es != Zkad::eOk) return Zkad::eBadDxfSequence;
        es = apply(item);
        if (es == Zkad::eEndOfObject) {
            filer->pushBackItem();
            break;
        }
        if (es != Zkad::eOk) return es;
    }
    return filer->filerStatus();
}

/*
 * Holds a stream of group-code items in memory and checks and narrows each value on its way in.
 * The typed writers build an item and pass it to `append`, which looks up the code's kind in the
 * range table and either stores the item or puts the filer into error. Reading walks the same
 * vector through `pos_`, the index of the next unread item, with `canPushBack_` allowing a single
 * step back. Writing does not move `pos_`, so a filer just filled reads from its first item, while
 * a second pass needs `rewind`. An error status stops reading until it is reset.
 */
#include "zk/filer/dxffiler.h"

#include <cstring>

namespace {

// Both ends are inclusive, so a single code is written with first equal to last.
struct GroupRange {
    int first, last;
    ZkDb::DxfValueKind kind;
};

// The value kind of each group code range, as DXF assigns them. Codes not listed (the y and z
// codes 20-37, 120-139, 220-239, 1020-1039 among them) start no item.
const GroupRange kGroupRanges[] = {
    {0, 9, ZkDb::kDxfString},      {10, 18, ZkDb::kDxfPoint},      {38, 59, ZkDb::kDxfDouble},
    {60, 79, ZkDb::kDxfInt16},     {90, 99, ZkDb::kDxfInt32},      {100, 102, ZkDb::kDxfString},
    {105, 105, ZkDb::kDxfString},  {110, 112, ZkDb::kDxfPoint},    {140, 149, ZkDb::kDxfDouble},
    {160, 169, ZkDb::kDxfInt64},   {170, 179, ZkDb::kDxfInt16},    {210, 219, ZkDb::kDxfPoint},
    {270, 279, ZkDb::kDxfInt16},   {280, 289, ZkDb::kDxfInt8},     {290, 299, ZkDb::kDxfBool},
    {300, 309, ZkDb::kDxfString},  {310, 319, ZkDb::kDxfBinary},   {320, 369, ZkDb::kDxfObjectId},
    {370, 389, ZkDb::kDxfInt16},   {390, 399, ZkDb::kDxfString},   {400, 409, ZkDb::kDxfInt16},
    {410, 419, ZkDb::kDxfString},  {420, 429, ZkDb::kDxfInt32},    {430, 439, ZkDb::kDxfString},
    {440, 459, ZkDb::kDxfInt32},   {460, 469, ZkDb::kDxfDouble},   {470, 481, ZkDb::kDxfString},
    {999, 1003, ZkDb::kDxfString}, {1004, 1004, ZkDb::kDxfBinary}, {1005, 1009, ZkDb::kDxfString},
    {1010, 1019, ZkDb::kDxfPoint}, {1040, 1042, ZkDb::kDxfDouble}, {1070, 1070, ZkDb::kDxfInt16},
    {1071, 1071, ZkDb::kDxfInt32},
};

// Bool counts as an integer kind because its value also lives in `integer`; this is what lets
// `append` take a bool for group 70 or an int16 for group 290.
bool isIntegerKind(ZkDb::DxfValueKind kind) {
    return kind == ZkDb::kDxfInt8 || kind == ZkDb::kDxfInt16 || kind == ZkDb::kDxfInt32 ||
           kind == ZkDb::kDxfInt64 || kind == ZkDb::kDxfBool;
}

// Cuts an integer to what a group of this kind holds, as a DXF field of that width would.
int64_t fitToKind(int64_t value, ZkDb::DxfValueKind kind) {
    // The mask keeps the low bits and the signed cast reads them as two's complement: 65535 for a
    // 16-bit group becomes -1, and 300 for an 8-bit group becomes 44. Bool is tested against zero
    // instead of masked, so 256 still gives 1.
    switch (kind) {
    case ZkDb::kDxfInt8:
        return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
    case ZkDb::kDxfInt16:
        return static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
    case ZkDb::kDxfInt32:
        return static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFF));
    case ZkDb::kDxfBool:
        return value != 0 ? 1 : 0;
    default:
        return value;
    }
}

} // namespace

ZkDb::DxfValueKind ZkDb::dxfValueKind(int groupCode) {
    // The ranges do not overlap, so the first hit is the only one and the table's order does not
    // matter. Code 75 falls in 70-79 and gives Int16; code 25 falls in none.
    for (const GroupRange& r : kGroupRanges)
        if (groupCode >= r.first && groupCode <= r.last) return r.kind;
    return kDxfInvalid;
}

bool operator==(const ZkDbDxfItem& a, const ZkDbDxfItem& b) {
    if (a.groupCode != b.groupCode) return false;
    // The codes are equal here, so both items have the same kind and asking one is enough. Only
    // that kind's field is compared, and doubles exactly, with no tolerance.
    switch (a.kind()) {
    case ZkDb::kDxfString:
        return a.text == b.text;
    case ZkDb::kDxfDouble:
        return a.real == b.real;
    case ZkDb::kDxfPoint:
        return a.point == b.point;
    case ZkDb::kDxfObjectId:
        return a.id == b.id;
    case ZkDb::kDxfBinary:
        return a.bytes == b.bytes;
    case ZkDb::kDxfInvalid:
        return true;
    default:
        return a.integer == b.integer;
    }
}

ZK_RX_DEFINE_MEMBERS(ZkDbDxfFiler, ZkRxObject)

ZkDbDxfFiler::ZkDbDxfFiler(ZkDb::FilerType type, ZkDbDatabase* db) : type_(type), db_(db) {}

ZkDbDxfFiler::~ZkDbDxfFiler() = default;

void ZkDbDxfFiler::setError(Zkad::ErrorStatus es, const std::string& message) {
    status_ = es;
    // A message passed along with eOk is dropped, so a good status never carries a text.
    message_ = es == Zkad::eOk ? std::string() : message;
}

// Only the reading position is reset; an error status survives and still blocks `readItem`.
void ZkDbDxfFiler::rewind() {
    pos_ = 0;
    canPushBack_ = false;
}

void ZkDbDxfFiler::clear() {
    items_.clear();
    rewind();
    setError(Zkad::eOk);
}

// Takes the item by value so that it can be narrowed and moved into the vector without touching
// the caller's. `given` is the kind the writer supplies, which must match the kind of the code
// unless both are integer kinds.
Zkad::ErrorStatus ZkDbDxfFiler::append(ZkDbDxfItem item, ZkDb::DxfValueKind given) {
    ZkDb::DxfValueKind kind = item.kind();
    bool fits = kind != ZkDb::kDxfInvalid &&
                (kind == given || (isIntegerKind(kind) && isIntegerKind(given)));
    if (!fits) {
        setError(Zkad::eInvalidInput,
                 "group " + std::to_string(item.groupCode) + " does not take this value");
        // A refused item is not stored, and the items already held stay as they were.
        return status_;
    }
    if (isIntegerKind(kind)) item.integer = fitToKind(item.integer, kind);
    items_.push_back(std::move(item));
    // The answer is the filer's status, not the outcome of this call alone: after an earlier error
    // the item is stored, yet that error is answered until the status is reset.
    return status_;
}

Zkad::ErrorStatus ZkDbDxfFiler::writeItem(const ZkDbDxfItem& item) {
    // The item's own kind is given as the value's kind, so only a code without a kind is refused.
    // Which field the caller filled is not checked, but integers are still cut to width.
    return append(item, item.kind());
}

Zkad::ErrorStatus ZkDbDxfFiler::writeString(int groupCode, const std::string& value) {
    ZkDbDxfItem item;
    item.groupCode = groupCode;
    item.text = value;
    return append(std::move(item), ZkDb::kDxfString);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeDouble(int groupCode, double value) {
    ZkDbDxfItem item;
    item.groupCode = groupCode;
    item.real = value;
    return append(std::move(item), ZkDb::kDxfDouble);
}

namespace {
// Widens to 64 bits without cutting, since the width depends on the group code and is applied in
// `append`.
ZkDbDxfItem integerItem(int groupCode, int64_t value) {
    ZkDbDxfItem item;
    item.groupCode = groupCode;
    item.integer = value;
    return item;
}

ZkDbDxfItem pointItem(int groupCode, double x, double y, double z) {
    ZkDbDxfItem item;
    item.groupCode = groupCode;
    item.point = ZkGePoint3d(x, y, z);
    return item;
}
} // namespace

Zkad::ErrorStatus ZkDbDxfFiler::writeInt8(int groupCode, int8_t value) {
    return append(integerItem(groupCode, value), ZkDb::kDxfInt8);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeInt16(int groupCode, int16_t value) {
    return append(integerItem(groupCode, value), ZkDb::kDxfInt16);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeInt32(int groupCode, int32_t value) {
    return append(integerItem(groupCode, value), ZkDb::kDxfInt32);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeUInt16(int groupCode, uint16_t value) {
    // The value reaches `append` unsigned and whole, so the group decides what is left: 40000
    // stays 40000 in group 90 but becomes -25536 in group 70.
    return append(integerItem(groupCode, value), ZkDb::kDxfInt16);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeUInt32(int groupCode, uint32_t value) {
    return append(integerItem(groupCode, value), ZkDb::kDxfInt32);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeBool(int groupCode, bool value) {
    return append(integerItem(groupCode, value ? 1 : 0), ZkDb::kDxfBool);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeBoolean(int groupCode, bool value) {
    return append(integerItem(groupCode, value ? 1 : 0), ZkDb::kDxfBool);
}

Zkad::ErrorStatus ZkDbDxfFiler::writePoint2d(int groupCode, const ZkGePoint2d& value) {
    // The item has no mark of being 2d; it compares equal to a 3d point with the same x and y and
    // a zero z.
    return append(pointItem(groupCode, value.x, value.y, 0.0), ZkDb::kDxfPoint);
}

Zkad::ErrorStatus ZkDbDxfFiler::writePoint3d(int groupCode, const ZkGePoint3d& value) {
    return append(pointItem(groupCode, value.x, value.y, value.z), ZkDb::kDxfPoint);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeVector2d(int groupCode, const ZkGeVector2d& value) {
    return append(pointItem(groupCode, value.x, value.y, 0.0), ZkDb::kDxfPoint);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeVector3d(int groupCode, const ZkGeVector3d& value) {
    return append(pointItem(groupCode, value.x, value.y, value.z), ZkDb::kDxfPoint);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeScale3d(int groupCode, const ZkGeScale3d& value) {
    return append(pointItem(groupCode, value.sx, value.sy, value.sz), ZkDb::kDxfPoint);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeObjectId(int groupCode, const ZkDbObjectId& id) {
    ZkDbDxfItem item;
    item.groupCode = groupCode;
    item.id = id;
    return append(std::move(item), ZkDb::kDxfObjectId);
}

Zkad::ErrorStatus ZkDbDxfFiler::writeBytes(int groupCode, const void* data, size_t size) {
    // This refusal comes before `append` and leaves the filer's status alone. A null pointer with
    // size 0 passes and files an empty binary item.
    if (!data && size) return Zkad::eNullObjectPointer;
    ZkDbDxfItem item;
    item.groupCode = groupCode;
    const auto* p = static_cast<const uint8_t*>(data);
    if (size) item.bytes.assign(p, p + size);
    return append(std::move(item), ZkDb::kDxfBinary);
}

Zkad::ErrorStatus ZkDbDxfFiler::readItem(ZkDbDxfItem* item) {
    if (!item) return Zkad::eNullObjectPointer;
    *item = ZkDbDxfItem();
    // The caller's item has been reset by now, so no failing read leaves the previous item's value
    // in it.
    if (status_ != Zkad::eOk) return status_;
    if (pos_ >= items_.size()) {
        // Once the end has been answered, the last item can no longer be pushed back.
        canPushBack_ = false;
        return Zkad::eEndOfObject;
    }
    *item = items_[pos_++];
    canPushBack_ = true;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDxfFiler::pushBackItem() {
    // The position is unsigned, so stepping back from 0 would wrap round to a huge index.
    if (!canPushBack_ || pos_ == 0) return Zkad::eBadDxfSequence;
    --pos_;
    canPushBack_ = false;
    return Zkad::eOk;
}

bool ZkDbDxfFiler::atSubclassData(const char* className) {
    // False covers an error status and the end of the items as well as a different item; a caller
    // that must tell them apart has to ask the filer.
    if (!className || status_ != Zkad::eOk || pos_ >= items_.size()) return false;
    const ZkDbDxfItem& next = items_[pos_];
    if (next.groupCode != 100 || next.text != className) return false;
    ++pos_;
    // The marker counts as the last item read, so `pushBackItem` can return it.
    canPushBack_ = true;
    return true;
}

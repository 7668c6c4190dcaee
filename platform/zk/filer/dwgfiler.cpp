#include "zk/filer/dwgfiler.h"

#include "zk/db/database.h"
#include "zk/filer/dwgids.h"

#include <algorithm>
#include <cstring>

// The byte form of a DWG filer stream
// ------------------------------------
// A stream is a sequence of items and nothing else: no header, no count. Each item is one tag
// byte (ZkDb::DwgItemType) followed by its payload. All numbers are little-endian.
//
//   tag                 payload
//   Int8                1 byte, two's complement
//   Int16 / UInt16      2 bytes
//   Int32 / UInt32      4 bytes
//   Bool / Boolean      1 byte, 0 or 1 (any other value is a damaged stream)
//   Double              8 bytes, IEEE 754 binary64
//   Point2d / Vector2d  2 doubles: x, y
//   Point3d / Vector3d  3 doubles: x, y, z
//   Scale3d             3 doubles: sx, sy, sz
//   the four id kinds   8 bytes: the object's handle (0 for a null id)
//   String / Bytes      4-byte length n, then n bytes (a string is UTF-8, without terminator)
//
// A reader never trusts a length: a length that runs past the end of the stream, a tag that
// is not in the table or a payload cut short is a damaged stream (eFilerError).

// An item is written or read in a few instructions; a filer function marked so has everything
// it calls inlined into it, so that an item costs no calls beyond the one made for it.
// What only a filer keeping ids does stays out of line, out of the items' way.
#if defined(__GNUC__) || defined(__clang__)
#define ZK_FLATTEN __attribute__((flatten))
#define ZK_NOINLINE __attribute__((noinline))
#else
#define ZK_FLATTEN
#define ZK_NOINLINE
#endif

namespace {

struct ItemKind {
    const char* name;
    size_t payloadSize; // 0: a 4-byte length and that many bytes follow
};

// Indexed by tag; tag 0 is unused.
const ItemKind kItemKinds[] = {
    {"?", 0},
    {"Int8", 1},
    {"Int16", 2},
    {"Int32", 4},
    {"UInt16", 2},
    {"UInt32", 4},
    {"Bool", 1},
    {"Boolean", 1},
    {"Double", 8},
    {"String", 0},
    {"Point2d", 16},
    {"Point3d", 24},
    {"Vector2d", 16},
    {"Vector3d", 24},
    {"Scale3d", 24},
    {"HardOwnershipId", 8},
    {"SoftOwnershipId", 8},
    {"HardPointerId", 8},
    {"SoftPointerId", 8},
    {"Bytes", 0},
};
constexpr size_t kNumTags = sizeof(kItemKinds) / sizeof(kItemKinds[0]);

bool isKnownTag(uint8_t tag) {
    return tag > 0 && tag < kNumTags;
}

// Whether the tag is one of the four id kinds.
bool isIdItem(uint8_t tag) {
    return tag >= ZkDb::kDwgHardOwnershipId && tag <= ZkDb::kDwgSoftPointerId;
}

// On a little-endian host the stream's order is the host's: a number is one move.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kLittleEndianHost = true;
#else
constexpr bool kLittleEndianHost = false;
#endif

void putLE(uint8_t* out, uint64_t value, size_t n) {
    if (kLittleEndianHost) {
        std::memcpy(out, &value, n);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint64_t getLE(const uint8_t* in, size_t n) {
    uint64_t value = 0;
    if (kLittleEndianHost) {
        std::memcpy(&value, in, n);
        return value;
    }
    for (size_t i = 0; i < n; ++i)
        value |= static_cast<uint64_t>(in[i]) << (8 * i);
    return value;
}

// Length of the whole item starting at pos of bytes[0, size), or 0 when it is not a whole,
// well-formed item.
size_t itemLength(const uint8_t* bytes, size_t size, size_t pos) {
    if (pos >= size || !isKnownTag(bytes[pos])) return 0;
    size_t left = size - pos - 1;
    size_t fixed = kItemKinds[bytes[pos]].payloadSize;
    if (fixed) {
        if (left < fixed) return 0;
        auto tag = static_cast<ZkDb::DwgItemType>(bytes[pos]);
        if ((tag == ZkDb::kDwgBool || tag == ZkDb::kDwgBoolean) && bytes[pos + 1] > 1) return 0;
        return 1 + fixed;
    }
    if (left < 4) return 0;
    uint64_t n = getLE(&bytes[pos + 1], 4);
    if (n > left - 4) return 0;
    return 1 + 4 + static_cast<size_t>(n);
}

} // namespace

const char* ZkDb::dwgItemTypeName(DwgItemType type) {
    return isKnownTag(type) ? kItemKinds[type].name : "?";
}

ZK_RX_DEFINE_MEMBERS(ZkDbDwgFiler, ZkRxObject)

ZkDbDwgFiler::ZkDbDwgFiler(ZkDb::FilerType type, ZkDbDatabase* db) : type_(type), db_(db) {}

ZkDbDwgFiler::~ZkDbDwgFiler() = default;

void ZkDbDwgFiler::clear() {
    // The vector keeps its bytes, to be written over: only the stream is emptied.
    size_ = 0;
    borrowed_ = nullptr;
    borrowedSize_ = 0;
    pos_ = 0;
    status_ = Zkad::eOk;
    readData_ = nullptr;
    readLimit_ = 0;
    typeAsked_ = false;
    ownershipHandles_.clear();
    idHandles_.clear();
    idsOfOtherDrawings_ = 0;
}

void ZkDbDwgFiler::swapHandleLists(std::vector<uint64_t>& ownership, std::vector<uint64_t>& ids) {
    ownershipHandles_.swap(ownership);
    idHandles_.swap(ids);
    ownershipHandles_.clear();
    idHandles_.clear();
    ownership.clear();
    ids.clear();
}

bool ZkDbDwgFiler::isWholeStream(const uint8_t* bytes, size_t size) {
    for (size_t pos = 0; pos < size;) {
        size_t n = itemLength(bytes, size, pos);
        if (n == 0) return false;
        pos += n;
    }
    return true;
}

Zkad::ErrorStatus ZkDbDwgFiler::setBytes(std::vector<uint8_t> bytes) {
    clear();
    if (!isWholeStream(bytes.data(), bytes.size())) {
        status_ = Zkad::eFilerError;
        return status_;
    }
    bytes_ = std::move(bytes);
    size_ = bytes_.size();
    syncWriteLimit();
    openReadView();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDwgFiler::setBytes(const uint8_t* data, size_t size) {
    clear();
    if (size == 0) return Zkad::eOk;
    if (!data) return Zkad::eNullObjectPointer;
    if (!isWholeStream(data, size)) {
        status_ = Zkad::eFilerError;
        return status_;
    }
    bytes_.assign(data, data + size);
    size_ = size;
    syncWriteLimit();
    openReadView();
    return Zkad::eOk;
}

void ZkDbDwgFiler::setBorrowedBytes(const uint8_t* data, size_t size) {
    clear();
    if (data && size) {
        borrowed_ = data;
        borrowedSize_ = size;
        openReadView();
    }
}

namespace {

// Appends the non-null handles of the id items a stream holds whose tags `wanted` accepts.
template <class Wanted>
bool appendIdHandles(const uint8_t* bytes, size_t size, std::vector<uint64_t>& handles,
                     Wanted wanted) {
    if (!bytes) return size == 0;
    for (size_t pos = 0; pos < size;) {
        size_t n = itemLength(bytes, size, pos);
        if (n == 0) return false;
        if (wanted(bytes[pos])) {
            uint64_t handle = getLE(&bytes[pos + 1], 8);
            if (handle != 0) handles.push_back(handle);
        }
        pos += n;
    }
    return true;
}

} // namespace

bool zkdbDwgOwnershipHandles(const uint8_t* bytes, size_t size, std::vector<uint64_t>& handles) {
    return appendIdHandles(bytes, size, handles, [](uint8_t tag) {
        return tag == ZkDb::kDwgHardOwnershipId || tag == ZkDb::kDwgSoftOwnershipId;
    });
}

bool zkdbDwgIdHandles(const uint8_t* bytes, size_t size, std::vector<uint64_t>& handles) {
    return appendIdHandles(bytes, size, handles, isIdItem);
}

bool ZkDbDwgFiler::peekItemType(ZkDb::DwgItemType* type) const {
    if (itemLength(streamData(), streamSize(), pos_) == 0) return false;
    if (type) *type = static_cast<ZkDb::DwgItemType>(streamData()[pos_]);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace {

// Keeps the handle of an id item for a filer keeping ids only.
ZK_NOINLINE void keepIdHandle(ZkDb::DwgItemType type, const void* data, std::vector<uint64_t>& ids,
                              std::vector<uint64_t>& ownership) {
    const uint64_t handle = getLE(static_cast<const uint8_t*>(data), 8);
    if (handle == 0) return;
    ids.push_back(handle);
    if (type == ZkDb::kDwgHardOwnershipId || type == ZkDb::kDwgSoftOwnershipId)
        ownership.push_back(handle);
}

} // namespace

// The vector is grown to twice the stream, within its capacity, so that the items after this one
// are written in place for a while (growing clears what it adds: growing a filer reused for many
// objects straight to its capacity, after bytes() has cut it to a small stream, would clear the
// whole of that capacity for each object larger than the one before).
uint8_t* ZkDbDwgFiler::extend(size_t n) {
    const size_t at = size_;
    if (bytes_.size() - at < n) {
        // Growing may move the stream: the inline reads' view is closed.
        bytes_.resize(std::max(at + n, std::min(bytes_.capacity(), 2 * (at + n))));
        syncWriteLimit();
        readLimit_ = 0;
    }
    size_ = at + n;
    return bytes_.data() + at;
}

// An item that did not fit in place, or any item on a host whose order is not the stream's.
ZK_FLATTEN inline void ZkDbDwgFiler::put(ZkDb::DwgItemType type, const void* data, size_t size) {
    if (idsOnly_) {
        // The kind is known where put is inlined: an item that is no id costs the test alone.
        if (isIdItem(type)) keepIdHandle(type, data, idHandles_, ownershipHandles_);
        return;
    }
    uint8_t* out = extend(1 + size);
    out[0] = type;
    const auto* p = static_cast<const uint8_t*>(data);
    std::memcpy(out + 1, p, size);
    if (type == ZkDb::kDwgHardOwnershipId || type == ZkDb::kDwgSoftOwnershipId) {
        const uint64_t handle = getLE(p, 8);
        if (handle != 0) ownershipHandles_.push_back(handle);
    }
}

ZK_FLATTEN void ZkDbDwgFiler::putSized(ZkDb::DwgItemType type, const void* data, size_t size) {
    if (idsOnly_) return;
    uint8_t* out = extend(5 + size);
    out[0] = type;
    putLE(out + 1, size, 4);
    if (size) std::memcpy(out + 5, data, size);
}

// A fixed item on a host whose order is not the stream's: each number goes in little-endian.
Zkad::ErrorStatus ZkDbDwgFiler::putNumbers(ZkDb::DwgItemType type, const void* payload,
                                           size_t width, size_t size) {
    uint8_t b[24];
    const auto* in = static_cast<const uint8_t*>(payload);
    for (size_t at = 0; at < size && at < sizeof b; at += width) {
        uint64_t value = 0;
        switch (width) {
        case 1:
            value = in[at];
            break;
        case 2: {
            uint16_t v;
            std::memcpy(&v, in + at, 2);
            value = v;
            break;
        }
        case 4: {
            uint32_t v;
            std::memcpy(&v, in + at, 4);
            value = v;
            break;
        }
        default:
            std::memcpy(&value, in + at, 8);
            break;
        }
        putLE(b + at, value, width);
    }
    put(type, b, size);
    return status_;
}

Zkad::ErrorStatus ZkDbDwgFiler::putString(const char* data, size_t size) {
    putSized(ZkDb::kDwgString, data, size);
    return status_;
}

ZK_FLATTEN Zkad::ErrorStatus ZkDbDwgFiler::putId(ZkDb::DwgItemType type, const ZkDbObjectId& id) {
    const uint64_t handle = id.handle();
    if (idsOnly_ && handle != 0 && id.database() != db_) ++idsOfOtherDrawings_;
    uint8_t b[8];
    putLE(b, handle, 8);
    put(type, b, 8);
    return status_;
}

Zkad::ErrorStatus ZkDbDwgFiler::writeBytes(const void* data, size_t size) {
    if (!data && size) return Zkad::eNullObjectPointer;
    if (size > UINT32_MAX) return Zkad::eInvalidInput;
    putSized(ZkDb::kDwgBytes, data, size);
    return status_;
}

// ---------------------------------------------------------------------------------------------
// Reading

// The common reads are inline in the header; these are their out-of-line paths, and the reads
// of byte blocks. take is inline here (a function of a shared library that may be interposed is
// never inlined), so that each of them makes no calls of its own.

Zkad::ErrorStatus ZkDbDwgFiler::fail() {
    if (status_ == Zkad::eOk) status_ = Zkad::eFilerError;
    readLimit_ = 0;
    return status_;
}

// The tag is compared first and the length is that of the kind asked for: the same checks as
// itemLength, in the order that costs least on the common path.
inline const uint8_t* ZkDbDwgFiler::take(ZkDb::DwgItemType type, size_t* payloadSize) {
    if (status_ != Zkad::eOk) return nullptr;
    // No error met: the inline reads may take the items after this one (the stream may have
    // grown or moved since the view was opened).
    openReadView();
    const uint8_t* data = streamData();
    const size_t size = streamSize();
    if (pos_ >= size || data[pos_] != type || !isKnownTag(type)) {
        fail();
        return nullptr;
    }
    const size_t left = size - pos_ - 1;
    const uint8_t* item = data + pos_ + 1;
    size_t payload = kItemKinds[type].payloadSize;
    if (payload) {
        if (left < payload ||
            ((type == ZkDb::kDwgBool || type == ZkDb::kDwgBoolean) && item[0] > 1)) {
            fail();
            return nullptr;
        }
        pos_ += 1 + payload;
        *payloadSize = payload;
        return item;
    }
    if (left < 4 || getLE(item, 4) > left - 4) {
        fail();
        return nullptr;
    }
    payload = static_cast<size_t>(getLE(item, 4));
    pos_ += 5 + payload;
    *payloadSize = payload;
    return item + 4;
}

// A fixed item read out of line: a null output, an error already met, a damaged or other item,
// or a host whose order is not the stream's. The output is zero (all numbers zero, a flag
// false) unless the item is read whole.
ZK_FLATTEN Zkad::ErrorStatus ZkDbDwgFiler::takeNumbers(ZkDb::DwgItemType type, void* out,
                                                       size_t width, size_t size) {
    if (!out) return Zkad::eNullObjectPointer;
    std::memset(out, 0, size);
    size_t n = 0;
    const uint8_t* p = take(type, &n);
    if (!p) return status_;
    if (n != size) return fail();
    auto* o = static_cast<uint8_t*>(out);
    for (size_t at = 0; at < size; at += width) {
        const uint64_t value = getLE(p + at, width);
        switch (width) {
        case 1:
            o[at] = static_cast<uint8_t>(value);
            break;
        case 2: {
            auto v = static_cast<uint16_t>(value);
            std::memcpy(o + at, &v, 2);
            break;
        }
        case 4: {
            auto v = static_cast<uint32_t>(value);
            std::memcpy(o + at, &v, 4);
            break;
        }
        default:
            std::memcpy(o + at, &value, 8);
            break;
        }
    }
    return status_;
}

ZK_FLATTEN Zkad::ErrorStatus ZkDbDwgFiler::takeId(ZkDb::DwgItemType type, ZkDbObjectId* id) {
    if (!id) return Zkad::eNullObjectPointer;
    *id = ZkDbObjectId();
    size_t n = 0;
    const uint8_t* p = take(type, &n);
    if (!p) return status_;
    const uint64_t handle = getLE(p, 8);
    *id = ZkDbObjectId(db_, handle);
    if (handle == 0) return status_;
    if (type == ZkDb::kDwgHardOwnershipId || type == ZkDb::kDwgSoftOwnershipId)
        ownershipHandles_.push_back(handle);
    if (readIds_) idHandles_.push_back(handle);
    return status_;
}

ZK_FLATTEN Zkad::ErrorStatus ZkDbDwgFiler::takeString(std::string* value) {
    if (!value) return Zkad::eNullObjectPointer;
    value->clear();
    size_t n = 0;
    const uint8_t* p = take(ZkDb::kDwgString, &n);
    // The string is empty: appending costs a copy, where assigning would first ask whether the
    // text lies within the string itself.
    if (p) value->append(reinterpret_cast<const char*>(p), n);
    return status_;
}

ZK_FLATTEN Zkad::ErrorStatus ZkDbDwgFiler::readBytes(std::vector<uint8_t>* data) {
    if (!data) return Zkad::eNullObjectPointer;
    data->clear();
    size_t n = 0;
    const uint8_t* p = take(ZkDb::kDwgBytes, &n);
    if (p) data->assign(p, p + n);
    return status_;
}

#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/filer/filertype.h"
#include "zk/ge/vector.h"
#include "zk/rx/object.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

class ZkDbDatabase;

// The fixed-size items' fast paths are forced inline where they are called: left to itself the
// compiler calls one shared copy, and the call was most of an item's cost.
#if defined(__GNUC__) || defined(__clang__)
#define ZK_DWG_INLINE __attribute__((always_inline)) inline
#else
#define ZK_DWG_INLINE inline
#endif

namespace ZkDb {
// The kinds of item a DWG filer holds; each item in the stream is tagged with its kind so that
// a read of another kind is caught. The numbers are the tags in the byte form and never change.
enum DwgItemType : uint8_t {
    kDwgInt8 = 1,
    kDwgInt16 = 2,
    kDwgInt32 = 3,
    kDwgUInt16 = 4,
    kDwgUInt32 = 5,
    kDwgBool = 6,
    kDwgBoolean = 7,
    kDwgDouble = 8,
    kDwgString = 9,
    kDwgPoint2d = 10,
    kDwgPoint3d = 11,
    kDwgVector2d = 12,
    kDwgVector3d = 13,
    kDwgScale3d = 14,
    kDwgHardOwnershipId = 15,
    kDwgSoftOwnershipId = 16,
    kDwgHardPointerId = 17,
    kDwgSoftPointerId = 18,
    kDwgBytes = 19,
};
// The item kind's name ("Int16", "HardOwnershipId", ...); "?" for a tag that is none of them.
const char* dwgItemTypeName(DwgItemType type);

// The format of the data objects file. Format 1 entities carry their layer only; from format 2
// they also carry colour index, linetype, linetype scale and visibility; from format 3 a 3d
// solid carries its body's stored form; from format 4 a layer carries its off and frozen states
// and its colour. A filer writes the current format; one reading stored data is told the format
// it was written in.
constexpr int kCurrentDataFormat = 4;
} // namespace ZkDb

// A DWG filer: a typed binary item stream in memory. Objects write their fields in order and
// read them back in the same order. Every item carries its kind; reading an item of another
// kind, or reading past the end, sets the filer's status to eFilerError, leaves the output at
// its zero value and returns the status. Once the status is an error every further read fails
// the same way, so a reader that checks only at the end still never sees garbage.
//
// Object ids are stored as their handles and read back as ids of the filer's database.
class ZkDbDwgFiler : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbDwgFiler);

public:
    explicit ZkDbDwgFiler(ZkDb::FilerType type = ZkDb::kFileFiler, ZkDbDatabase* db = nullptr);
    ~ZkDbDwgFiler() override;
    // A filer reads through a view of its own stream, which a copy would share.
    ZkDbDwgFiler(const ZkDbDwgFiler&) = delete;
    ZkDbDwgFiler& operator=(const ZkDbDwgFiler&) = delete;

    // The kind of filer. Asking is noted (typeAsked): a walk that asks may file otherwise for
    // another kind.
    ZkDb::FilerType filerType() const {
        typeAsked_ = true;
        return type_;
    }
    void setFilerType(ZkDb::FilerType type) { type_ = type; }
    ZkDbDatabase* database() const { return db_; }
    void setDatabase(ZkDbDatabase* db) { db_ = db; }

    // The format of the data being read (ZkDb::kCurrentDataFormat unless set); emptying or
    // setting the stream keeps it.
    int dataFormat() const { return dataFormat_; }
    void setDataFormat(int format) { dataFormat_ = format; }

    Zkad::ErrorStatus filerStatus() const { return status_; }
    // Setting the status closes the inline reads' view; the next read out of line opens it again.
    void setFilerStatus(Zkad::ErrorStatus es) {
        status_ = es;
        readLimit_ = 0;
    }
    void resetFilerStatus() { setFilerStatus(Zkad::eOk); }

    // Writing appends one item and answers the filer's status.
    // The fixed-size items are written and read here, inline: an item is a few bytes, and a call
    // into the library per item was most of its cost.
    ZK_DWG_INLINE Zkad::ErrorStatus writeInt8(int8_t value) {
        return putInline(ZkDb::kDwgInt8, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeInt16(int16_t value) {
        return putInline(ZkDb::kDwgInt16, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeInt32(int32_t value) {
        return putInline(ZkDb::kDwgInt32, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeUInt16(uint16_t value) {
        return putInline(ZkDb::kDwgUInt16, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeUInt32(uint32_t value) {
        return putInline(ZkDb::kDwgUInt32, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeBool(bool value) {
        return putInline(ZkDb::kDwgBool, flagByte(value));
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeBoolean(bool value) {
        return putInline(ZkDb::kDwgBoolean, flagByte(value));
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeDouble(double value) {
        return putInline(ZkDb::kDwgDouble, value);
    }
    // A string, and an id below, is written and read inline too when it is whole and there is
    // room; anything else (growth, a damaged item, an error met, a filer keeping ids only) goes
    // out of line.
    ZK_DWG_INLINE Zkad::ErrorStatus writeString(const std::string& value) {
        const size_t n = value.size();
        const size_t at = size_;
        if (!kInlineItems || n > writeLimit_ || at + 5 + n > writeLimit_)
            return putString(value.data(), n);
        uint8_t* out = bytes_.data() + at;
        out[0] = ZkDb::kDwgString;
        const auto length = static_cast<uint32_t>(n);
        std::memcpy(out + 1, &length, 4);
        copyText(out + 5, value.data(), n);
        size_ = at + 5 + n;
        return status_;
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writePoint2d(const ZkGePoint2d& value) {
        return putInline(ZkDb::kDwgPoint2d, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writePoint3d(const ZkGePoint3d& value) {
        return putInline(ZkDb::kDwgPoint3d, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeVector2d(const ZkGeVector2d& value) {
        return putInline(ZkDb::kDwgVector2d, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeVector3d(const ZkGeVector3d& value) {
        return putInline(ZkDb::kDwgVector3d, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeScale3d(const ZkGeScale3d& value) {
        return putInline(ZkDb::kDwgScale3d, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeHardOwnershipId(const ZkDbObjectId& id) {
        return putIdInline(ZkDb::kDwgHardOwnershipId, id);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeSoftOwnershipId(const ZkDbObjectId& id) {
        return putIdInline(ZkDb::kDwgSoftOwnershipId, id);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeHardPointerId(const ZkDbObjectId& id) {
        return putIdInline(ZkDb::kDwgHardPointerId, id);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus writeSoftPointerId(const ZkDbObjectId& id) {
        return putIdInline(ZkDb::kDwgSoftPointerId, id);
    }
    Zkad::ErrorStatus writeBytes(const void* data, size_t size);

    // Reading takes the next item; a null output pointer is refused with 15 and nothing is read.
    ZK_DWG_INLINE Zkad::ErrorStatus readInt8(int8_t* value) {
        return takeInline(ZkDb::kDwgInt8, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readInt16(int16_t* value) {
        return takeInline(ZkDb::kDwgInt16, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readInt32(int32_t* value) {
        return takeInline(ZkDb::kDwgInt32, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readUInt16(uint16_t* value) {
        return takeInline(ZkDb::kDwgUInt16, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readUInt32(uint32_t* value) {
        return takeInline(ZkDb::kDwgUInt32, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readBool(bool* value) {
        return takeInline(ZkDb::kDwgBool, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readBoolean(bool* value) {
        return takeInline(ZkDb::kDwgBoolean, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readDouble(double* value) {
        return takeInline(ZkDb::kDwgDouble, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readString(std::string* value) {
        const size_t pos = pos_;
        const size_t limit = readLimit_;
        if (kInlineItems && value && pos + 4 < limit && readData_[pos] == ZkDb::kDwgString) {
            const uint8_t* item = readData_ + pos;
            uint32_t n;
            std::memcpy(&n, item + 1, 4);
            if (n <= limit - pos - 5) {
                // Appending to the emptied string costs a copy, where assigning would first ask
                // whether the text lies within the string itself.
                value->clear();
                value->append(reinterpret_cast<const char*>(item + 5), n);
                pos_ = pos + 5 + n;
                return Zkad::eOk;
            }
        }
        return takeString(value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readPoint2d(ZkGePoint2d* value) {
        return takeInline(ZkDb::kDwgPoint2d, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readPoint3d(ZkGePoint3d* value) {
        return takeInline(ZkDb::kDwgPoint3d, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readVector2d(ZkGeVector2d* value) {
        return takeInline(ZkDb::kDwgVector2d, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readVector3d(ZkGeVector3d* value) {
        return takeInline(ZkDb::kDwgVector3d, value);
    }
    // A failed read leaves all zeros, not the unit scale: it must not look like a plausible
    // value.
    ZK_DWG_INLINE Zkad::ErrorStatus readScale3d(ZkGeScale3d* value) {
        return takeInline(ZkDb::kDwgScale3d, value);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readHardOwnershipId(ZkDbObjectId* id) {
        return takeIdInline(ZkDb::kDwgHardOwnershipId, id);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readSoftOwnershipId(ZkDbObjectId* id) {
        return takeIdInline(ZkDb::kDwgSoftOwnershipId, id);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readHardPointerId(ZkDbObjectId* id) {
        return takeIdInline(ZkDb::kDwgHardPointerId, id);
    }
    ZK_DWG_INLINE Zkad::ErrorStatus readSoftPointerId(ZkDbObjectId* id) {
        return takeIdInline(ZkDb::kDwgSoftPointerId, id);
    }
    Zkad::ErrorStatus readBytes(std::vector<uint8_t>* data);

    // The kind of the next item, when there is a whole one; false at the end or on a bad tag.
    bool peekItemType(ZkDb::DwgItemType* type) const;
    bool atEnd() const { return pos_ >= streamSize(); }
    // The bytes of the stream not read yet: a count read from the stream sizes nothing beyond
    // what they could hold.
    size_t unreadBytes() const { return pos_ < streamSize() ? streamSize() - pos_ : 0; }
    // Starts reading from the first item again; the status is left as it is.
    void rewind() { pos_ = 0; }

    // The stream in its byte form, for storing it. The vector is the filer's own, cut to the
    // stream here (so that, though const, this is no call to make from two threads at once):
    // what is written after this call shows in it only when bytes() is asked again.
    const std::vector<uint8_t>& bytes() const {
        if (bytes_.size() != size_) {
            bytes_.resize(size_);
            syncWriteLimit();
        }
        return bytes_;
    }
    // Replaces the stream by a stored byte form and rewinds. The bytes are checked item by item
    // first: a bad tag, a truncated item or a length beyond the end answers eFilerError and
    // leaves the filer empty with that status.
    Zkad::ErrorStatus setBytes(std::vector<uint8_t> bytes);
    // The same from bytes the caller keeps: they are copied into the filer's own buffer, whose
    // storage a filer used for one object after another reuses.
    Zkad::ErrorStatus setBytes(const uint8_t* data, size_t size);
    // Reads from bytes the caller keeps alive and unchanged until the filer is next set, cleared
    // or destroyed: nothing is copied and, unlike setBytes, nothing is checked up front. Each
    // item is still checked as it is read, so a reader that reads to the end has met only whole,
    // well-formed items. Rewinds and resets the status; bytes() stays empty meanwhile (what is
    // written goes to the filer's own stream).
    void setBorrowedBytes(const uint8_t* data, size_t size);
    // Whether bytes[0, size) is a whole stream of well-formed items.
    static bool isWholeStream(const uint8_t* bytes, size_t size);
    // Empties the stream and resets the status.
    void clear();
    // The handles of the non-null ownership ids (hard and soft) written to or read from the
    // stream since it was last emptied or set, in that order. A reader that reads a stream to
    // its end has passed every ownership id of it: each item is read as its own kind.
    const std::vector<uint64_t>& ownershipHandles() const { return ownershipHandles_; }
    // Exchanges the filer's lists of handles (ownershipHandles, idHandles) with the given ones,
    // both sides left empty with their room: a caller that makes a filer for every drawing it
    // reads or writes keeps the room a container's long list of ids took from one to the next.
    void swapHandleLists(std::vector<uint64_t>& ownership, std::vector<uint64_t>& ids);

    // A filer that keeps ids only: what is written leaves the stream empty (bytes() stays as it
    // is), and the handles of the non-null ids of every kind written are kept in order in
    // idHandles(); ownershipHandles() is kept as ever. For a walk that wants to know what an
    // object names and nothing else, at the cost of the calls alone. Writes answer as they
    // would into a stream. Emptying the stream empties the handles; the setting stays.
    void setKeepsIdsOnly(bool on) {
        idsOnly_ = on;
        syncWriteLimit();
    }
    bool keepsIdsOnly() const { return idsOnly_; }
    const std::vector<uint64_t>& idHandles() const { return idHandles_; }
    // While the filer keeps ids only: how many of the non-null ids written since the stream was
    // last emptied name an object of another drawing than the filer's (an id of a drawing that
    // has gone counts too; the id is only compared, never opened).
    size_t idsOfOtherDrawings() const { return idsOfOtherDrawings_; }

    // A reader that keeps the ids it reads: the handles of the non-null ids of every kind read
    // are kept in order in idHandles(), as a filer keeping ids only keeps those written. Emptying
    // or setting the stream empties them; the setting stays.
    void setKeepsReadIds(bool on) { readIds_ = on; }
    // Whether anything asked the filer's kind since the stream was last emptied or set.
    bool typeAsked() const { return typeAsked_; }

private:
    // The stream being read: the filer's own or the borrowed one.
    const uint8_t* streamData() const { return borrowed_ ? borrowed_ : bytes_.data(); }
    size_t streamSize() const { return borrowed_ ? borrowedSize_ : size_; }
    // Opens the inline reads' view on the whole stream; the status must be eOk.
    void openReadView() {
        readData_ = streamData();
        readLimit_ = streamSize();
    }
    // The in-place writes' limit follows the vector's size: 0 while the filer keeps ids only.
    void syncWriteLimit() const { writeLimit_ = idsOnly_ ? 0 : bytes_.size(); }
    void put(ZkDb::DwgItemType type, const void* data, size_t size);
    // Makes room for n more bytes at the end of the stream and answers where they go.
    uint8_t* extend(size_t n);
    static constexpr bool isOwnershipItem(ZkDb::DwgItemType type) {
        return type == ZkDb::kDwgHardOwnershipId || type == ZkDb::kDwgSoftOwnershipId;
    }

    // The inline paths store a payload as it lies in memory: that is the stream's byte form
    // (little-endian numbers, doubles one after another) on a little-endian host only.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    static constexpr bool kInlineItems = true;
#else
    static constexpr bool kInlineItems = false;
#endif
    static uint8_t flagByte(bool value) {
        return value ? 1 : 0;
    }
    // Copies a string's n bytes into the stream. A short one (most of what a drawing's objects
    // file: names, descriptions) goes in two moves of fixed width that may overlap, made inline,
    // where a call to memcpy cost more than its copy; exactly the n bytes are read and written.
    static void copyText(uint8_t* out, const char* in, size_t n) {
        if (n >= 8 && n <= 16) {
            uint64_t head, tail;
            std::memcpy(&head, in, 8);
            std::memcpy(&tail, in + n - 8, 8);
            std::memcpy(out, &head, 8);
            std::memcpy(out + n - 8, &tail, 8);
        } else if (n >= 4 && n < 8) {
            uint32_t head, tail;
            std::memcpy(&head, in, 4);
            std::memcpy(&tail, in + n - 4, 4);
            std::memcpy(out, &head, 4);
            std::memcpy(out + n - 4, &tail, 4);
        } else if (n != 0) {
            std::memcpy(out, in, n);
        }
    }
    // The width of the numbers a payload is made of, for the byte order of the out-of-line path.
    template <class T> static constexpr size_t numberWidth() {
        if constexpr (std::is_arithmetic<T>::value)
            return sizeof(T);
        else
            return sizeof(double);
    }
    // Appends a fixed-size item in place; a filer keeping ids only keeps nothing of it (none of
    // these kinds is an id).
    template <class T> Zkad::ErrorStatus putInline(ZkDb::DwgItemType type, const T& payload) {
        static_assert(std::is_trivially_copyable<T>::value && sizeof(T) % numberWidth<T>() == 0,
                      "a fixed payload is numbers of one width");
        // Growing the stream is left out of line. A filer keeping ids only has no room
        // (writeLimit_ is 0), so that one test in the items' way stands for both.
        const size_t at = size_;
        if (!kInlineItems || at + sizeof(T) >= writeLimit_) {
            if (idsOnly_) return status_;
            return putNumbers(type, &payload, numberWidth<T>(), sizeof(T));
        }
        uint8_t* out = bytes_.data() + at;
        out[0] = type;
        std::memcpy(out + 1, &payload, sizeof(T));
        size_ = at + 1 + sizeof(T);
        return status_;
    }
    // An id item in place; the handle of a non-null ownership id is kept as ever.
    Zkad::ErrorStatus putIdInline(ZkDb::DwgItemType type, const ZkDbObjectId& id) {
        const uint64_t handle = id.handle();
        const size_t at = size_;
        if (!kInlineItems || at + sizeof handle >= writeLimit_) return putId(type, id);
        uint8_t* out = bytes_.data() + at;
        out[0] = type;
        std::memcpy(out + 1, &handle, sizeof handle);
        size_ = at + 1 + sizeof handle;
        if (isOwnershipItem(type) && handle != 0) ownershipHandles_.push_back(handle);
        return status_;
    }
    // Reads a whole id item of the kind asked for in place when the view holds it, keeping its
    // handle as takeId does; anything else is left to takeId.
    Zkad::ErrorStatus takeIdInline(ZkDb::DwgItemType type, ZkDbObjectId* id) {
        const size_t pos = pos_;
        if (kInlineItems && id && pos + 8 < readLimit_ && readData_[pos] == type) {
            uint64_t handle;
            std::memcpy(&handle, readData_ + pos + 1, sizeof handle);
            pos_ = pos + 1 + sizeof handle;
            *id = ZkDbObjectId(db_, handle);
            if (handle != 0) {
                if (isOwnershipItem(type)) ownershipHandles_.push_back(handle);
                if (readIds_) idHandles_.push_back(handle);
            }
            return Zkad::eOk;
        }
        return takeId(type, id);
    }
    // Reads a fixed-size item in place when the view holds a whole item of the kind asked for
    // (a flag 0 or 1). Anything else is left to takeNumbers, which reads it as it always has and
    // sets the status and the zero value.
    template <class T> Zkad::ErrorStatus takeInline(ZkDb::DwgItemType type, T* value) {
        static_assert(std::is_trivially_copyable<T>::value && sizeof(T) % numberWidth<T>() == 0,
                      "a fixed payload is numbers of one width");
        const size_t pos = pos_;
        if (kInlineItems && value && pos + sizeof(T) < readLimit_) {
            const uint8_t* item = readData_ + pos;
            if constexpr (std::is_same<T, bool>::value) {
                // Tag and flag in one test: the tag asked for and a flag byte of 0 or 1.
                uint16_t tagAndFlag;
                std::memcpy(&tagAndFlag, item, 2);
                if ((tagAndFlag & 0xFEFF) == type) {
                    *value = (tagAndFlag >> 8) != 0;
                    pos_ = pos + 2;
                    return Zkad::eOk;
                }
            } else if (item[0] == type) {
                std::memcpy(value, item + 1, sizeof(T));
                pos_ = pos + 1 + sizeof(T);
                return Zkad::eOk;
            }
        }
        return takeNumbers(type, value, numberWidth<T>(), sizeof(T));
    }
    // The out-of-line paths: a payload of `size` bytes made of little-endian numbers `width`
    // bytes wide, in the host's order in memory.
    Zkad::ErrorStatus putNumbers(ZkDb::DwgItemType type, const void* payload, size_t width,
                                 size_t size);
    Zkad::ErrorStatus takeNumbers(ZkDb::DwgItemType type, void* out, size_t width, size_t size);
    void putSized(ZkDb::DwgItemType type, const void* data, size_t size);
    // The out-of-line paths of strings and ids: growth, a filer keeping ids only, a damaged or
    // other item, an error met, a null output.
    Zkad::ErrorStatus putString(const char* data, size_t size);
    Zkad::ErrorStatus putId(ZkDb::DwgItemType type, const ZkDbObjectId& id);
    Zkad::ErrorStatus takeString(std::string* value);
    // Checks the next item's tag and length and hands out its payload; on any failure sets the
    // status and answers null.
    const uint8_t* take(ZkDb::DwgItemType type, size_t* payloadSize);
    Zkad::ErrorStatus takeId(ZkDb::DwgItemType type, ZkDbObjectId* id);
    Zkad::ErrorStatus fail();

    ZkDb::FilerType type_;
    ZkDbDatabase* db_;
    int dataFormat_ = ZkDb::kCurrentDataFormat;
    Zkad::ErrorStatus status_ = Zkad::eOk;
    // The filer's own stream is bytes_[0, size_). The vector is let grow past it and is written
    // over in place: growing a vector clears what it adds, and a call and a clearing per item
    // were most of a write's cost. bytes() cuts it to the stream.
    mutable std::vector<uint8_t> bytes_;
    size_t size_ = 0;
    // Where in-place writes stop: bytes_.size(), or 0 while the filer keeps ids only (so that
    // the one test of a string or an id sends it out of line then). Held apart from the vector
    // so that a write in place reads two numbers of the filer, not the vector's ends as well;
    // kept by syncWriteLimit wherever either changes.
    mutable size_t writeLimit_ = 0;
    const uint8_t* borrowed_ = nullptr;
    size_t borrowedSize_ = 0;
    size_t pos_ = 0;
    // The inline reads' view: readData_[0, readLimit_) is the start of the stream being read,
    // and the status is eOk, unless readLimit_ is 0 (closed). An inline read takes an item that
    // lies whole within it and nothing else, so that one test stands for the status and the
    // bounds. An error, a status set, a stream set or emptied and a growth of the own stream
    // (which may move it) close it; a read out of line with no error met opens it again. Writes
    // in place leave it open: the stream grows past it, and an item there is read out of line.
    const uint8_t* readData_ = nullptr;
    size_t readLimit_ = 0;
    std::vector<uint64_t> ownershipHandles_;
    bool idsOnly_ = false;
    bool readIds_ = false;
    mutable bool typeAsked_ = false;
    std::vector<uint64_t> idHandles_;
    size_t idsOfOtherDrawings_ = 0;
};

// Whether what walk files (walk is called with a purge filer of db that keeps ids only) names
// objects of db only; an id of another drawing, open or gone, is compared and never opened.
template <class Walk> bool zkdbFilesOnlyIdsOf(ZkDbDatabase* db, Walk&& walk) {
    ZkDbDwgFiler filer(ZkDb::kPurgeFiler, db);
    filer.setKeepsIdsOnly(true);
    walk(&filer);
    return filer.idsOfOtherDrawings() == 0;
}

// The handles of the ownership ids (hard and soft) a stream in its byte form holds, in stream
// order, null ones left out, appended to `handles`. Answers false when the bytes are not a whole
// stream; the handles before the damage are appended all the same.
bool zkdbDwgOwnershipHandles(const uint8_t* bytes, size_t size, std::vector<uint64_t>& handles);

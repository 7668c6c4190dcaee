#pragma once

// One walk files a level of a class chain in both directions.
//
// A level's DWG items are listed once, in a template over the item stream (`Io`): reading
// hands it a TevDwgReader, writing a TevDwgWriter, and both offer the same item methods, so
// the order of the items cannot drift apart between the two directions. Items added in a later
// version sit behind `io.above(v)`, which is true on writing and, on reading, when the level
// was written by a version after v. Where the two directions really differ (reading checks a
// count before it sizes anything, keeps a value aside until it is complete, drops legacy
// items), the walk says so with `if constexpr (Io::isReading())`.
//
// The level's prologue is one call for each direction:
//   reading: the filing scope, the base level's fields, the version word (kept on the object),
//            the walk, the filer's status;
//   writing: the base level's fields, the version word 45, the walk, the filer's status.
// A failing status at any step ends the level with that status and the walk is not run.
//
//   template <class Self, class Io>
//   Zkad::ErrorStatus TevbImpVoltageDefinition::walkDwg(Self& self, Io& io) {
//       io.uint16(self.phaseCount_);
//       io.real(self.voltage1_);
//       return io.status();
//   }
//   Zkad::ErrorStatus TevbImpVoltageDefinition::dwgInFields(ZkDbDwgFiler* filer) {
//       return tevDwgInLevel<TevbImpCollectionDef>(this, desc(), filer);
//   }
//   Zkad::ErrorStatus TevbImpVoltageDefinition::dwgOutFields(ZkDbDwgFiler* filer) const {
//       return tevDwgOutLevel<TevbImpCollectionDef>(this, filer);
//   }

#include "tevbase/filing.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/filer/dwgfiler.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

enum class TevIdKind;

// What a file may give for a count and for an index. A count above kTevMaxFiledCount, or below
// zero, sizes nothing; an index outside -1 .. kTevMaxFiledIndex (-1 is "none") is refused as it
// is read, so no index arithmetic (index - 1, index + 1) can overflow and no index reaches past
// anything a file can size. Both are filer errors: the level answers the failure.
constexpr int32_t kTevMaxFiledCount = 1 << 20;
constexpr int32_t kTevMaxFiledIndex = 1 << 20;
bool tevFiledIndexInRange(int64_t index);
// An Int32 count read from the filer and checked as above, for a reader that reads its items by
// hand: a count outside 0 .. kTevMaxFiledCount sets the filer's error and answers it.
Zkad::ErrorStatus tevDwgInCount(ZkDbDwgFiler* filer, int32_t& n);

// Reads a level's items into the fields, in the walk's order. Every item is read straight into
// its field; after a failed read the filer's status stays failed, so the remaining items of the
// walk read nothing (each field is left as the filer leaves it) and the level answers the
// failure.
class TevDwgReader {
public:
    TevDwgReader(ZkDbDwgFiler* filer, int16_t version) : f_(filer), version_(version) {}

    static constexpr bool isReading() { return true; }
    ZkDbDwgFiler* filer() const { return f_; }
    // The version word read for the level.
    int16_t version() const { return version_; }
    // Whether items written from version v + 1 on are present.
    bool above(int v) const { return version_ > v; }
    Zkad::ErrorStatus status() const { return f_->filerStatus(); }
    bool ok() const { return status() == Zkad::eOk; }

    Zkad::ErrorStatus text(std::string& v) { return f_->readString(&v); }
    // A Bool item; `boolean` is the other Boolean kind of the stream.
    Zkad::ErrorStatus flag(bool& v) { return f_->readBool(&v); }
    Zkad::ErrorStatus boolean(bool& v) { return f_->readBoolean(&v); }
    Zkad::ErrorStatus real(double& v) { return f_->readDouble(&v); }
    Zkad::ErrorStatus int8(int8_t& v) { return f_->readInt8(&v); }
    // An Int8 item held unsigned.
    Zkad::ErrorStatus int8(uint8_t& v) {
        int8_t x = 0;
        Zkad::ErrorStatus es = f_->readInt8(&x);
        v = static_cast<uint8_t>(x);
        return es;
    }
    Zkad::ErrorStatus int16(int16_t& v) { return f_->readInt16(&v); }
    Zkad::ErrorStatus int32(int32_t& v) { return f_->readInt32(&v); }
    Zkad::ErrorStatus uint16(uint16_t& v) { return f_->readUInt16(&v); }
    Zkad::ErrorStatus uint32(uint32_t& v) { return f_->readUInt32(&v); }
    // Items of one width held in a field of another integer type: the value read is converted
    // to the field's type.
    template <class T> Zkad::ErrorStatus int16As(T& v) { return readAs<int16_t>(v); }
    template <class T> Zkad::ErrorStatus int32As(T& v) { return readAs<int32_t>(v); }
    template <class T> Zkad::ErrorStatus uint16As(T& v) { return readAs<uint16_t>(v); }
    template <class T> Zkad::ErrorStatus uint32As(T& v) { return readAs<uint32_t>(v); }
    Zkad::ErrorStatus point2d(ZkGePoint2d& v) { return f_->readPoint2d(&v); }
    Zkad::ErrorStatus point3d(ZkGePoint3d& v) { return f_->readPoint3d(&v); }
    Zkad::ErrorStatus vector2d(ZkGeVector2d& v) { return f_->readVector2d(&v); }
    Zkad::ErrorStatus vector3d(ZkGeVector3d& v) { return f_->readVector3d(&v); }
    Zkad::ErrorStatus scale3d(ZkGeScale3d& v) { return f_->readScale3d(&v); }
    Zkad::ErrorStatus hardPointer(ZkDbObjectId& v) { return f_->readHardPointerId(&v); }
    Zkad::ErrorStatus softPointer(ZkDbObjectId& v) { return f_->readSoftPointerId(&v); }
    Zkad::ErrorStatus hardOwner(ZkDbObjectId& v) { return f_->readHardOwnershipId(&v); }
    Zkad::ErrorStatus softOwner(ZkDbObjectId& v) { return f_->readSoftOwnershipId(&v); }
    // The plain id item of the tree: a hard pointer.
    Zkad::ErrorStatus id(ZkDbObjectId& v) { return hardPointer(v); }
    // Items kept in the stream for older readers: written with the value given, read and
    // dropped.
    Zkad::ErrorStatus legacyText(const char* /*written*/ = "0") {
        std::string dropped;
        return f_->readString(&dropped);
    }
    Zkad::ErrorStatus legacyReal(double /*written*/ = 0.0) {
        double dropped = 0.0;
        return f_->readDouble(&dropped);
    }
    // A list of texts behind an Int16 count; a count of zero or less reads no entries. The
    // list is emptied first and holds the entries read until a read failed.
    Zkad::ErrorStatus list(std::vector<std::string>& entries);
    // An Int32 count that sizes what follows: a count below zero or above kTevMaxFiledCount is
    // a filer error (the filer's status is set), so nothing is sized from it.
    Zkad::ErrorStatus count(int32_t& n);
    // An index filed as a UInt32 item (-1 files as all bits set): a value outside
    // -1 .. kTevMaxFiledIndex is a filer error and the field keeps what it held.
    template <class T> Zkad::ErrorStatus uint32Index(T& v) {
        uint32_t x = 0;
        if (f_->readUInt32(&x) != Zkad::eOk) return status();
        const int32_t index = static_cast<int32_t>(x);
        if (!tevFiledIndexInRange(index)) return refuse();
        v = static_cast<T>(index);
        return Zkad::eOk;
    }
    // An Int32 count and the ids, each of the kind given (the base library's id lists).
    Zkad::ErrorStatus idList(std::vector<ZkDbObjectId>& ids, TevIdKind kind);
    // An Int32 count and the Int32 values (the base library's integer lists).
    Zkad::ErrorStatus int32List(std::vector<int32_t>& values);
    // An Int32 count and the doubles; the count sizes nothing (tevDwgInDoubleList).
    Zkad::ErrorStatus doubleList(std::vector<double>& values);
    // A record filed in place as its own fields (a collection, an embedded record).
    template <class Record> Zkad::ErrorStatus fields(Record& record) {
        return record.dwgInFields(f_);
    }

private:
    // Sets the filer's status to a filer error and answers it.
    Zkad::ErrorStatus refuse();
    template <class Filed, class T> Zkad::ErrorStatus readAs(T& v) {
        Filed x = 0;
        Zkad::ErrorStatus es = readFiled(x);
        v = static_cast<T>(x);
        return es;
    }
    Zkad::ErrorStatus readFiled(int16_t& x) { return f_->readInt16(&x); }
    Zkad::ErrorStatus readFiled(int32_t& x) { return f_->readInt32(&x); }
    Zkad::ErrorStatus readFiled(uint16_t& x) { return f_->readUInt16(&x); }
    Zkad::ErrorStatus readFiled(uint32_t& x) { return f_->readUInt32(&x); }

    ZkDbDwgFiler* f_;
    int16_t version_;
};

// Writes a level's items from the fields, in the walk's order; every versioned item is
// written, since a level is always written at the current version.
class TevDwgWriter {
public:
    explicit TevDwgWriter(ZkDbDwgFiler* filer) : f_(filer) {}

    static constexpr bool isReading() { return false; }
    ZkDbDwgFiler* filer() const { return f_; }
    int16_t version() const { return kTevCurrentVersion; }
    bool above(int) const { return true; }
    Zkad::ErrorStatus status() const { return f_->filerStatus(); }
    bool ok() const { return status() == Zkad::eOk; }

    Zkad::ErrorStatus text(const std::string& v) { return f_->writeString(v); }
    Zkad::ErrorStatus flag(bool v) { return f_->writeBool(v); }
    Zkad::ErrorStatus boolean(bool v) { return f_->writeBoolean(v); }
    Zkad::ErrorStatus real(double v) { return f_->writeDouble(v); }
    Zkad::ErrorStatus int8(int8_t v) { return f_->writeInt8(v); }
    Zkad::ErrorStatus int8(uint8_t v) { return f_->writeInt8(static_cast<int8_t>(v)); }
    Zkad::ErrorStatus int16(int16_t v) { return f_->writeInt16(v); }
    Zkad::ErrorStatus int32(int32_t v) { return f_->writeInt32(v); }
    Zkad::ErrorStatus uint16(uint16_t v) { return f_->writeUInt16(v); }
    Zkad::ErrorStatus uint32(uint32_t v) { return f_->writeUInt32(v); }
    template <class T> Zkad::ErrorStatus int16As(const T& v) {
        return f_->writeInt16(static_cast<int16_t>(v));
    }
    template <class T> Zkad::ErrorStatus int32As(const T& v) {
        return f_->writeInt32(static_cast<int32_t>(v));
    }
    template <class T> Zkad::ErrorStatus uint16As(const T& v) {
        return f_->writeUInt16(static_cast<uint16_t>(v));
    }
    template <class T> Zkad::ErrorStatus uint32As(const T& v) {
        return f_->writeUInt32(static_cast<uint32_t>(v));
    }
    template <class T> Zkad::ErrorStatus uint32Index(const T& v) { return uint32As(v); }
    Zkad::ErrorStatus point2d(const ZkGePoint2d& v) { return f_->writePoint2d(v); }
    Zkad::ErrorStatus point3d(const ZkGePoint3d& v) { return f_->writePoint3d(v); }
    Zkad::ErrorStatus vector2d(const ZkGeVector2d& v) { return f_->writeVector2d(v); }
    Zkad::ErrorStatus vector3d(const ZkGeVector3d& v) { return f_->writeVector3d(v); }
    Zkad::ErrorStatus scale3d(const ZkGeScale3d& v) { return f_->writeScale3d(v); }
    Zkad::ErrorStatus hardPointer(const ZkDbObjectId& v) { return f_->writeHardPointerId(v); }
    Zkad::ErrorStatus softPointer(const ZkDbObjectId& v) { return f_->writeSoftPointerId(v); }
    Zkad::ErrorStatus hardOwner(const ZkDbObjectId& v) { return f_->writeHardOwnershipId(v); }
    Zkad::ErrorStatus softOwner(const ZkDbObjectId& v) { return f_->writeSoftOwnershipId(v); }
    Zkad::ErrorStatus id(const ZkDbObjectId& v) { return hardPointer(v); }
    Zkad::ErrorStatus legacyText(const char* written = "0") { return f_->writeString(written); }
    Zkad::ErrorStatus legacyReal(double written = 0.0) { return f_->writeDouble(written); }
    Zkad::ErrorStatus list(const std::vector<std::string>& entries);
    Zkad::ErrorStatus count(int32_t n) { return f_->writeInt32(n); }
    Zkad::ErrorStatus idList(const std::vector<ZkDbObjectId>& ids, TevIdKind kind);
    Zkad::ErrorStatus int32List(const std::vector<int32_t>& values);
    Zkad::ErrorStatus doubleList(const std::vector<double>& values);
    template <class Record> Zkad::ErrorStatus fields(const Record& record) {
        return record.dwgOutFields(f_);
    }

private:
    ZkDbDwgFiler* f_;
};

namespace tevdwgwalk {
// A walk may answer a status or nothing; nothing counts as success (the filer's status still
// decides the level's answer).
template <class Walk, class Io> Zkad::ErrorStatus run(Walk&& walk, Io& io) {
    if constexpr (std::is_void_v<decltype(walk(io))>) {
        walk(io);
        return Zkad::eOk;
    } else {
        return walk(io);
    }
}
} // namespace tevdwgwalk

// Reads one level of obj's class chain: opens the filing scope of cls, reads Base's level,
// the version word (kept with setObjectVersion; above 45 answers 301, versions 20 to 29 drop
// their legacy Boolean), then runs walk(TevDwgReader&) and answers the filer's status. A level
// whose own current version is a later one (items added since) gives it as current.
template <class Base, class Obj, class Walk>
Zkad::ErrorStatus tevDwgInLevel(Obj* obj, const ZkRxClass* cls, ZkDbDwgFiler* filer, Walk&& walk,
                                int16_t current = kTevCurrentVersion) {
    TevFilerScope scope(filer, obj, cls);
    Zkad::ErrorStatus es = obj->Base::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    // The version is kept whenever the word was read, as the object's own reader does.
    int16_t version = obj->objectVersion();
    es = tevDwgInVersion(filer, &version, current);
    obj->setObjectVersion(version);
    if (es != Zkad::eOk) return es;
    TevDwgReader io(filer, version);
    es = tevdwgwalk::run(walk, io);
    if (es != Zkad::eOk) return es;
    return filer->filerStatus();
}

// Writes one level: Base's level, the version word 45 (or the level's own current version),
// walk(TevDwgWriter&), the filer's status.
template <class Base, class Obj, class Walk>
Zkad::ErrorStatus tevDwgOutLevel(const Obj* obj, ZkDbDwgFiler* filer, Walk&& walk,
                                 int16_t current = kTevCurrentVersion) {
    Zkad::ErrorStatus es = obj->Base::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDwgOutVersion(filer, current);
    if (es != Zkad::eOk) return es;
    TevDwgWriter io(filer);
    es = tevdwgwalk::run(walk, io);
    if (es != Zkad::eOk) return es;
    return filer->filerStatus();
}

// The same for a level whose items are one walk, `Obj::walkDwg(Self&, Io&)`, shared by both
// directions (declared by TEV_DECLARE_FILING).
template <class Base, class Obj>
Zkad::ErrorStatus tevDwgInLevel(Obj* obj, const ZkRxClass* cls, ZkDbDwgFiler* filer) {
    return tevDwgInLevel<Base>(obj, cls, filer,
                               [obj](TevDwgReader& io) { return Obj::walkDwg(*obj, io); });
}
template <class Base, class Obj>
Zkad::ErrorStatus tevDwgOutLevel(const Obj* obj, ZkDbDwgFiler* filer) {
    return tevDwgOutLevel<Base>(obj, filer,
                                [obj](TevDwgWriter& io) { return Obj::walkDwg(*obj, io); });
}

// A level that files no items of its own: the prologue alone.
struct TevNoItems {
    template <class Io> Zkad::ErrorStatus operator()(Io&) const { return Zkad::eOk; }
};

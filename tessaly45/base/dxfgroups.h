#pragma once

// A level's plain DXF groups listed once for both directions. A list is a callable that calls
// visit(code, field) for each group in the order the level writes them:
//
//   template <class Self, class Visit> void TevbThing::dxfGroups(Self& self, Visit&& visit) {
//       visit(40, self.height_);
//       visit(1, self.name_);
//   }
//
// Writing writes each field by its type; reading takes each following group whose code is in the
// list into its field, until a group that is not (left for the next reader), as
// zkdbReadDxfGroups reads them.

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/filer/dxffiler.h"

#include <cstdint>
#include <string>

inline void tevbWriteDxfGroup(ZkDbDxfFiler* filer, int code, double v) {
    filer->writeDouble(code, v);
}
inline void tevbWriteDxfGroup(ZkDbDxfFiler* filer, int code, const std::string& v) {
    filer->writeString(code, v);
}
inline void tevbWriteDxfGroup(ZkDbDxfFiler* filer, int code, int32_t v) {
    filer->writeInt32(code, v);
}
inline void tevbWriteDxfGroup(ZkDbDxfFiler* filer, int code, uint32_t v) {
    filer->writeUInt32(code, v);
}
inline void tevbWriteDxfGroup(ZkDbDxfFiler* filer, int code, uint8_t v) {
    filer->writeInt8(code, static_cast<int8_t>(v));
}
inline void tevbWriteDxfGroup(ZkDbDxfFiler* filer, int code, bool v) {
    filer->writeBoolean(code, v);
}
inline void tevbWriteDxfGroup(ZkDbDxfFiler* filer, int code, const ZkDbObjectId& v) {
    filer->writeObjectId(code, v);
}

inline void tevbReadDxfGroup(const ZkDbDxfItem& item, double& v) {
    v = item.real;
}
inline void tevbReadDxfGroup(const ZkDbDxfItem& item, std::string& v) {
    v = item.text;
}
inline void tevbReadDxfGroup(const ZkDbDxfItem& item, int32_t& v) {
    v = static_cast<int32_t>(item.integer);
}
inline void tevbReadDxfGroup(const ZkDbDxfItem& item, uint32_t& v) {
    v = static_cast<uint32_t>(item.integer);
}
inline void tevbReadDxfGroup(const ZkDbDxfItem& item, uint8_t& v) {
    v = static_cast<uint8_t>(item.integer);
}
inline void tevbReadDxfGroup(const ZkDbDxfItem& item, bool& v) {
    v = item.integer != 0;
}
inline void tevbReadDxfGroup(const ZkDbDxfItem& item, ZkDbObjectId& v) {
    v = item.id;
}

// A wider integer field filed as a 16-bit group: visit(70, tevbDxfInt16(self.count_)).
template <class T> struct TevbDxfInt16 { T& field; };
template <class T> TevbDxfInt16<T> tevbDxfInt16(T& field) {
    return {field};
}
template <class T> void tevbWriteDxfGroup(ZkDbDxfFiler* filer, int code, const TevbDxfInt16<T>& v) {
    filer->writeInt16(code, static_cast<int16_t>(v.field));
}
template <class T> void tevbReadDxfGroup(const ZkDbDxfItem& item, const TevbDxfInt16<T>& v) {
    v.field = static_cast<int16_t>(item.integer);
}

// A list of ids filed as one group each under the same code, read back in their order:
// visit(330, tevbDxfEachId(self.memberIds_)).
template <class List> struct TevbDxfEachId { List& ids; };
template <class List> TevbDxfEachId<List> tevbDxfEachId(List& ids) {
    return {ids};
}
template <class List>
void tevbWriteDxfGroup(ZkDbDxfFiler* filer, int code, const TevbDxfEachId<List>& v) {
    for (const ZkDbObjectId& id : v.ids)
        filer->writeObjectId(code, id);
}
template <class List> void tevbReadDxfGroup(const ZkDbDxfItem& item, const TevbDxfEachId<List>& v) {
    v.ids.push_back(item.id);
}

// Writes the groups of the list in their order.
template <class Groups> void tevbWriteDxfGroups(ZkDbDxfFiler* filer, Groups&& groups) {
    groups([&](int code, const auto& field) { tevbWriteDxfGroup(filer, code, field); });
}

// Reads the following groups that the list names; answers as zkdbReadDxfGroups does.
template <class Groups> Zkad::ErrorStatus tevbReadDxfGroups(ZkDbDxfFiler* filer, Groups&& groups) {
    return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        bool taken = false;
        groups([&](int code, auto&& field) {
            if (taken || code != item.groupCode) return;
            tevbReadDxfGroup(item, field);
            taken = true;
        });
        return taken ? Zkad::eOk : Zkad::eEndOfObject;
    });
}

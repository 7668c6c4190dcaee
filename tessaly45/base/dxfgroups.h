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

// Writes the groups of the list in their order.
template <class Groups> void tevbWriteDxfGroups(ZkDbDxfFiler* filer, Groups&& groups) {
    groups([&](int code, const auto& field) { tevbWriteDxfGroup(filer, code, field); });
}

// Reads the following groups that the list names; answers as zkdbReadDxfGroups does.
template <class Groups> Zkad::ErrorStatus tevbReadDxfGroups(ZkDbDxfFiler* filer, Groups&& groups) {
    return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        bool taken = false;
        groups([&](int code, auto& field) {
            if (taken || code != item.groupCode) return;
            tevbReadDxfGroup(item, field);
            taken = true;
        });
        return taken ? Zkad::eOk : Zkad::eEndOfObject;
    });
}

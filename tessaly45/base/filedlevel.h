#pragma once

#include "tevbase/impobj.h"

struct ZkDbDxfItem;
class ZkDbDxfFiler;

// What a filed level of an implementation chain declares beside its fields: its copy from
// another object of its class, its first version, FIRST (the current version stays the base's,
// 45), and its four filing operations with the walk of its DWG items (TEV_DECLARE_FILING). The
// level's file format is written above the line that declares it.
#define TEVB_DECLARE_FILED_LEVEL(FIRST)                                                            \
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;                                  \
    int getFirstVersion() const override {                                                         \
        return FIRST;                                                                              \
    }                                                                                              \
    TEV_DECLARE_FILING()

// The level's own DXF groups, filed by TEVB_DEFINE_DXF_LEVEL (base/levelfiling.h) behind the base
// level and the level's subclass marker: dxfInGroup takes one group read (eOk, a failure, or
// eEndOfObject for a group that is not the level's) and dxfOutGroups writes the groups and
// answers the filer's status.
#define TEVB_DECLARE_DXF_GROUPS()                                                                  \
    Zkad::ErrorStatus dxfInGroup(const ZkDbDxfItem& item);                                         \
    Zkad::ErrorStatus dxfOutGroups(ZkDbDxfFiler* filer) const

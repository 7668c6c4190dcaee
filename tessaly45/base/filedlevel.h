#pragma once

#include "tevbase/impobj.h"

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

#pragma once

#include "tevbase/impobj.h"
#include "zk/filer/dxffiler.h"

#include <cstdint>
#include <initializer_list>

// The pattern codes of cable trays, their fittings and flexible runs, as listings name them and
// as they are filed.

// The string id of a pattern code's name in a listing (any other code: 613).
inline int tevbPatternNameString(int32_t code) {
    switch (code) {
    case 0:
        return 612;
    case 1:
        return 607;
    case 2:
        return 611;
    case 3:
        return 609;
    case 4:
        return 610;
    case 5:
        return 608;
    default:
        return 613;
    }
}

// A filed pattern code: 7 and more stand for the negative codes (65535 is -1).
inline int32_t tevbPatternCodeFromFiled(uint16_t filed) {
    return filed >= 7 ? static_cast<int32_t>(filed) - 65536 : static_cast<int32_t>(filed);
}

// The DXF groups of a cable tray's or tray fitting's pattern: 63 the code (a signed 16-bit
// value) and 40 the spacing, in either order, each handed to its setter (whose answer is
// dropped); any other group ends them.
template <class SetCode, class SetSpacing>
Zkad::ErrorStatus tevbReadPatternGroups(ZkDbDxfFiler* filer, SetCode setCode,
                                        SetSpacing setSpacing) {
    return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
        switch (g.groupCode) {
        case 63:
            setCode(static_cast<int16_t>(g.integer));
            return Zkad::eOk;
        case 40:
            setSpacing(g.real);
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
}

// Writes those groups; the filer's status.
inline Zkad::ErrorStatus tevbWritePatternGroups(ZkDbDxfFiler* filer, int32_t code, double spacing) {
    filer->writeUInt16(63, static_cast<uint16_t>(code));
    filer->writeDouble(40, spacing);
    return filer->filerStatus();
}

// A unit conversion of a member's pattern spacings after its base level's (baseStatus, answered
// when not 0): each spacing scaled by the length factor (the absolute X factor: a spacing is
// never negative), asking for write access first (not when the factor is 1). 0.
inline Zkad::ErrorStatus tevbScalePatternSpacings(TevImpObj& imp, Zkad::ErrorStatus baseStatus,
                                                  const TevScaleData& data,
                                                  std::initializer_list<double*> spacings) {
    if (baseStatus != Zkad::eOk) return baseStatus;
    const double factor = data.lengthFactor();
    if (factor == 1.0) return Zkad::eOk;
    if (!imp.assertWriteEnabled()) return Zkad::eWasNotOpen;
    for (double* spacing : spacings)
        *spacing *= factor;
    return Zkad::eOk;
}

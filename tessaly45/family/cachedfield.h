#pragma once

#include "tevbase/samevalue.h"
#include "zk/errorstatus.h"
#include "zk/ge/finite.h"

// A number a member with cached bodies and graphics keeps (an insulation or a lining
// thickness), set as such members set it: 3 for a value that is not usable (a NaN, an infinity,
// a huge number), nothing at all (0) for the value stored, eWasNotOpen without write access;
// otherwise the member's caches go (its invalidateCache) and the value is stored.
template <class Imp> Zkad::ErrorStatus tevbSetCachedField(Imp& imp, double& field, double value) {
    if (!zkgeUsable(value)) return Zkad::eInvalidInput;
    if (tevSameValue(field, value)) return Zkad::eOk;
    if (!imp.assertWriteEnabled()) return Zkad::eWasNotOpen;
    imp.invalidateCache();
    field = value;
    return Zkad::eOk;
}

/*
 * Turns class id text into bytes once and answers later calls from the caller's cache, in which
 * all zeros means not yet parsed.
 */
#include "tessaly45/base/classid.h"

#include "tessaly45/base/strings.h"
#include "tevbase/layouttool.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"

Zkad::ErrorStatus tevbCachedClassId(TevClassId& cache, int stringId, TevClassId& out) {
    // A filled cache spares the string load too.
    if (cache == TevClassId{})
        return tevbCachedClassIdFromText(cache, tevLoadString(tevbResourceModule(), stringId), out);
    out = cache;
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCachedClassIdFromText(TevClassId& cache, const std::string& text,
                                            TevClassId& out) {
    if (cache == TevClassId{}) {
        // Parsed into a local, so a failure leaves cache and out untouched and the next call
        // parses again.
        TevClassId parsed{};
        Zkad::ErrorStatus es = tevParseClassId(text, parsed);
        if (es != Zkad::eOk) return es;
        cache = parsed;
    }
    out = cache;
    return Zkad::eOk;
}

#pragma once

#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/collection.h"
#include "zk/errorstatus.h"

// The part-catalog data a member or a style holds (`held`, a std::unique_ptr), as its DWG walk
// files it: read, a new record replaces the one held only when it read whole, and is adopted by
// owner where one is given; written, the record held, or an empty record where none is held.
template <class Io, class Held>
Zkad::ErrorStatus tevbWalkPartData(Io& io, Held& held, const TevImpObj* owner) {
    if constexpr (Io::isReading()) {
        return tevbDwgInPartData(io.filer(), held, owner);
    } else {
        if (held) return tevDwgOutEmbedded(io.filer(), *held);
        const TevbPartCatalogData empty;
        return tevDwgOutEmbedded(io.filer(), empty);
    }
}

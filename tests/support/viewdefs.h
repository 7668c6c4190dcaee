#pragma once

// View definitions that part tests build again and again.

#include "tessaly45/definitions/partrecords.h"
#include "zk/db/objectid.h"

// A view definition of block for every representation and every view (each of the seven view
// directions, the any-direction one among them), its block scaled by the drawing's annotation
// scale over a reference scale of 1. The caller adds it to a style, which then owns it.
inline TevbMvPartViewDef* newAnnotationScaledViewOfEveryView(const ZkDbObjectId& block) {
    auto* view = new TevbMvPartViewDef;
    view->setBlockId(block);
    view->setAppliesToAllReps(1);
    for (int32_t index = 0; index <= 6; ++index)
        view->setViewDirection(index, true);
    view->setUsesAnnotationScale(1);
    view->setReferenceScale(1.0);
    return view;
}

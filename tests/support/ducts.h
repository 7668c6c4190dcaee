#pragma once

// A duct as a user draws one: the drawing's defaults (style and system), placed by its start.

#include "support/drawing.h"
#include "tessaly45/run/runs.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/objectid.h"
#include "zk/ge/vector.h"

// A duct of the drawing's defaults from `from` along the turn angle, 30 long, in block (model
// space for a null id).
inline ZkDbObjectId addDuct(TestDrawing& d, const ZkGePoint3d& from = ZkGePoint3d::kOrigin,
                            double angle = 0.0, const ZkDbObjectId& block = ZkDbObjectId()) {
    auto* duct = new TevbDbDuct;
    duct->setDatabaseDefaults(d.get());
    tevSetDefaultsIfWritable(duct, d.get());
    duct->getImpForWrite()->setLocation(from);
    duct->getImpForWrite()->setRotation(angle);
    return block.isNull() ? d.appendToModelSpace(duct) : d.appendToBlock(block, duct);
}

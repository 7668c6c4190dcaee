/*
 * Answers questions about a layer by opening the drawing's layer table and then the layer's
 * record, both for read. When a lookup fails, the display test falls back to shown, while the
 * colour query hands the status to its caller.
 */
#include "tevbase/layershown.h"

#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/object.h"
#include "zk/db/symboltable.h"

bool tevIsLayerDisplayed(const ZkDbEntity* entity) {
    if (!entity) return false;
    // The entity's own visibility is tested first, so an invisible entity counts as hidden even
    // outside a drawing.
    if (entity->visibility() == ZkDb::kInvisible) return false;
    ZkDbDatabase* db = entity->database();
    if (!db) return true;
    ZkDbObjectPointer<ZkDbLayerTable> table(db->layerTableId(), ZkDb::kForRead);
    if (table.openStatus() != Zkad::eOk) return true;
    ZkDbObjectId layerId;
    if (table->getAt(entity->layer(), layerId) != Zkad::eOk) return true;
    ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layerId, ZkDb::kForRead);
    if (layer.openStatus() != Zkad::eOk) return true;
    return !layer->isOff() && !layer->isFrozen();
}

Zkad::ErrorStatus tevLayerColor(ZkDbDatabase* db, const std::string& name, std::int16_t& color) {
    if (!db) return Zkad::eNullObjectPointer;
    ZkDbObjectPointer<ZkDbLayerTable> table(db->layerTableId(), ZkDb::kForRead);
    if (table.openStatus() != Zkad::eOk) return table.openStatus();
    ZkDbObjectId layerId;
    Zkad::ErrorStatus es = table->getAt(name, layerId);
    if (es != Zkad::eOk) return es;
    ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layerId, ZkDb::kForRead);
    if (layer.openStatus() != Zkad::eOk) return layer.openStatus();
    // Written only after both opens and the name lookup succeeded.
    color = layer->colorIndex();
    return Zkad::eOk;
}

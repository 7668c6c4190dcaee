/*
 * Gives display code its entity defaults, symbol lookups and drawing-setup values, with a fallback
 * where a table, record or setup is absent. An opened setup is handed to the two value readers,
 * which also accept null.
 */
#include "tevbase/entitydefaults.h"

#include "tevbase/textdefaults.h"

#include "tevbase/drawingsetup.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/symboltable.h"

// Stops at the first setter that fails; properties set before it stay changed.
Zkad::ErrorStatus tevSetEntityDatabaseDefaults(ZkDbEntity* entity, ZkDbDatabase* /*db*/) {
    if (!entity) return Zkad::eNullObjectId;
    Zkad::ErrorStatus es = entity->setLayer("0");
    if (es == Zkad::eOk) es = entity->setColorIndex(256);
    if (es == Zkad::eOk) es = entity->setLinetype("ByLayer");
    if (es == Zkad::eOk) es = entity->setLinetypeScale(1.0);
    return es;
}

ZkDbObjectId tevSymbolRecordIdByName(const ZkDbObjectId& tableId, const std::string& name) {
    ZkDbObjectPointer<ZkDbSymbolTable> table(tableId, ZkDb::kForRead);
    ZkDbObjectId id;
    if (!table || table->getAt(name, id) != Zkad::eOk) return ZkDbObjectId();
    return id;
}

const char* tevDefaultTextStyleName() {
    return kTevStandardTextStyleName;
}

TevDbDrawingSetup* tevOpenDrawingSetup(ZkDbDatabase* db) {
    // Passing false keeps a mere query from adding a setup to the drawing.
    const ZkDbObjectId id = tevDrawingSetupId(db, false);
    if (id.isNull()) return nullptr;
    TevDbDrawingSetup* setup = nullptr;
    if (zkdbOpenObject(setup, id, ZkDb::kForRead) != Zkad::eOk) return nullptr;
    return setup;
}

double tevDrawingSetupScale(const TevDbDrawingSetup* setup) {
    // The scale comes from the database holding the setup, so a setup outside any database gives
    // 1.0.
    ZkDbDatabase* db = setup ? setup->database() : nullptr;
    return db ? db->annotationScale() : 1.0;
}

int tevDrawingSetupLinearUnits(const TevDbDrawingSetup* setup) {
    return setup ? setup->linearUnits() : 2;
}

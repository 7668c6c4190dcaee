/*
 * Builds the records that make up part definitions, stores whole part styles in a drawing's
 * dictionary, and derives a part's annotation blocks from a stored definition. The three
 * view-definition creators share one helper that checks the block and sets the direction bit, and
 * differ only in the fields they fill afterwards. Their records, together with connectors, can
 * then be handed to a style creator, which takes them over only when it succeeds. Deriving
 * annotation blocks reads a definition back and may also edit the drawing's blocks, moving their
 * base points and entities.
 */
#include "tessaly45/definitions/blockviewdef.h"

#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/definitions/profiledef.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/registries.h"

#include "tevbase/dict.h"
#include "zk/rx/dictionary.h"
#include "zk/trace.h"

#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/tol.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A new record for a block of db, with the view index's bit set; null when the block is not one
// of db's blocks or the record refuses it.
std::unique_ptr<TevbMvPartViewDef> recordFor(const ZkDbObjectId& blockId, int32_t viewIndex,
                                             ZkDbDatabase*& db) {
    // db is a reference, so the working drawing chosen here also replaces the caller's null. The
    // id is then tested against that drawing, which refuses a block of any other one.
    if (!db) db = zkdbWorkingDatabase();
    if (!db || blockId.isNull() || blockId.database() != db) return nullptr;
    {
        // The inner scope ends both pointers before the record is made. The owner test refuses a
        // block record that does not sit directly in this drawing's block table.
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForRead);
        if (!table) return nullptr;
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
        if (!block || block->ownerId() != db->blockTableId()) return nullptr;
    }
    auto record = std::make_unique<TevbMvPartViewDef>();
    // The unique_ptr frees the half-built record when either setter refuses, so a bad view index
    // leaves nothing behind.
    if (record->setBlockId(blockId) != Zkad::eOk) return nullptr;
    if (record->setViewDirection(viewIndex, true) != Zkad::eOk) return nullptr;
    return record;
}

} // namespace

Zkad::ErrorStatus tevbCreateBlockViewDef(TevbMvPartViewDef*& out, const ZkDbObjectId& blockId,
                                         int32_t viewIndex, const std::string& name,
                                         const std::string& repName, int32_t kind,
                                         ZkDbDatabase* db) {
    std::unique_ptr<TevbMvPartViewDef> record = recordFor(blockId, viewIndex, db);
    if (!record) return Zkad::eInvalidInput;
    record->setName(name);
    record->setDisplayRepName(repName);
    record->setUsesAnnotationScale(0);
    record->setUsesOwnScale(0);
    record->setKind(kind);
    // Ownership passes to the caller only here; on the refusal above, out keeps the value it had.
    out = record.release();
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCreateBlockViewDefForRep(TevbMvPartViewDef*& out, const ZkDbObjectId& blockId,
                                               int32_t viewIndex, const std::string& repName,
                                               ZkDbDatabase* db) {
    std::unique_ptr<TevbMvPartViewDef> record = recordFor(blockId, viewIndex, db);
    if (!record) return Zkad::eInvalidInput;
    record->setDisplayRepName(repName);
    out = record.release();
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCreateBlockViewDefAllReps(TevbMvPartViewDef*& out,
                                                const ZkDbObjectId& blockId, int32_t viewIndex,
                                                ZkDbDatabase* db) {
    std::unique_ptr<TevbMvPartViewDef> record = recordFor(blockId, viewIndex, db);
    if (!record) return Zkad::eInvalidInput;
    record->setDisplayRepName(std::string());
    // No single representation is named, because the flag set next makes the record apply to all
    // of them.
    record->setAppliesToAllReps(1);
    out = record.release();
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCreatePartStyleOfClass(const char* className, const char* dictionaryName,
                                             const std::string& name,
                                             const std::vector<TevbMvPartViewDef*>& views,
                                             const std::vector<TevbMvPartConnector*>& connectors,
                                             ZkDbDatabase* db) {
    if (!db) db = zkdbWorkingDatabase();
    // An unregistered name gives null, which the next line refuses. The derivation test there must
    // come before the object is created, since the rest relies on it being a part definition.
    auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(className));
    if (!db || !cls || !cls->isDerivedFrom(TevbDbMvPartBaseDef::desc())) return Zkad::eInvalidInput;
    TevDict dict(db, dictionaryName, cls, false);
    if (!dict.isUsable()) return Zkad::eInvalidInput;
    if (dict.has(name)) return Zkad::eDuplicateKey;
    // Checked before anything is made: a refused call leaves the dictionary alone.
    auto present = [](const auto* record) { return record != nullptr; };
    // none_of is true for an empty list, so two empty lists are refused just like lists of nulls.
    // One record in either list is enough to go on.
    if (std::none_of(views.begin(), views.end(), present) &&
        std::none_of(connectors.begin(), connectors.end(), present))
        return Zkad::eInvalidInput;

    ZkRxObject* made = cls->create();
    auto* style = TevbDbMvPartBaseDef::cast(made);
    // The cast gives null for a failed creation as well as for a wrong class; deleting a null
    // pointer is harmless, so one branch covers both.
    if (!style) {
        delete made;
        return Zkad::eInvalidInput;
    }
    tevSetDefaultsIfWritable(style, db);
    ZkDbObjectId id;
    if (dict.add(name, style, id) != Zkad::eOk) {
        // The dictionary did not take the style, so it is still a plain heap object and is
        // deleted. After a successful add it belongs to the drawing and has to be closed instead,
        // as at the end.
        delete style;
        zkTrace("Failed adding new definition to table.");
        return Zkad::eInvalidInput;
    }
    // From here on the call answers eOk whatever happens to single records. One that the style
    // refuses is deleted here, so after eOk the caller must not delete or reuse any pointer it
    // passed in.
    for (TevbMvPartConnector* connector : connectors)
        if (connector && style->addConnector(connector) != Zkad::eOk) delete connector;
    for (TevbMvPartViewDef* view : views)
        if (view && style->addViewDef(view) != Zkad::eOk) delete view;
    style->close();
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbAppendEntitiesToBlock(std::vector<ZkDbEntity*> entities,
                                            const ZkDbObjectId* blockId,
                                            ZkDbDatabase* /*db: the id names its drawing*/) {
    if (!blockId || blockId->isNull()) return Zkad::eNullObjectId;
    ZkDbBlockTableRecord* block = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(block, *blockId, ZkDb::kForWrite);
    if (es != Zkad::eOk) return es;
    // The vector is a copy, so the caller's own list still holds the pointer of an entity deleted
    // below. With an empty list, es keeps the eOk of the open.
    for (ZkDbEntity* entity : entities) {
        if (!entity) continue;
        ZkDbObjectId id;
        es = block->appendZkDbEntity(id, entity);
        if (es == Zkad::eOk) continue;
        delete entity;
        tevReportError(es, "tevbAppendEntitiesToBlock");
        // Leaving the loop keeps the failing status in es for the return. Entities appended before
        // this one stay in the block; nothing is rolled back.
        break;
    }
    block->close();
    return es;
}

Zkad::ErrorStatus tevbCreateMvPartConnector(std::unique_ptr<TevbMvPartConnector>& out,
                                            const ZkGePoint3d& position,
                                            const ZkGeVector3d& direction,
                                            const std::string& profileName, double rotation,
                                            ZkDbDatabase* db) {
    if (!db) db = zkdbWorkingDatabase();
    ZkDbObjectId profileId;
    // For an empty name the dictionary is not consulted and profileId stays null, which is what
    // the connector then stores.
    if (!profileName.empty()) {
        TevbDictProfileDef dict(db);
        if (!dict.isUsable() || dict.getAt(profileName, profileId) != Zkad::eOk)
            return Zkad::eInvalidInput;
    }
    auto connector = std::make_unique<TevbMvPartConnector>();
    connector->setPosition(position);
    connector->setDirection(direction);
    connector->setProfileId(profileId);
    connector->setRotation(rotation);
    // The move destroys any connector that out held before; a refused profile name returns earlier
    // and leaves it alone.
    out = std::move(connector);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCreateMvPartStyle(const std::string& name,
                                        const std::vector<TevbMvPartViewDef*>& views,
                                        const std::vector<TevbMvPartConnector*>& connectors,
                                        ZkDbDatabase* db) {
    // The class is found by its registered name at run time, so this code does not need the
    // style's own type. Until that class is registered the call answers eInvalidInput.
    return tevbCreatePartStyleOfClass("TevbDbMvPartStyle", "TEVB_MVPART_STYLES", name, views,
                                      connectors, db);
}

Zkad::ErrorStatus tevbCreateSchematicSymbolStyle(
    const std::string& name, const std::vector<TevbMvPartViewDef*>& views,
    const std::vector<TevbMvPartConnector*>& connectors, ZkDbDatabase* db) {
    return tevbCreatePartStyleOfClass("TevbDbSchematicSymbolStyle", "TEVB_SCHEMATICSYMBOL_STYLES",
                                      name, views, connectors, db);
}

Zkad::ErrorStatus
tevbMakeAnnotationBlocks(const ZkDbObjectId* definitionId, ZkDbDatabase* db,
                         std::vector<std::unique_ptr<TevbMvPartAnnotationBlock>>& out) {
    if (!definitionId || definitionId->isNull()) return Zkad::eNullObjectId;
    if (!db) db = zkdbWorkingDatabase();
    TevbDbMvPartBaseDef* def = nullptr;
    if (TevbDbMvPartBaseDef::openAndCast(def, *definitionId, ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eInvalidInput;
    // The const reference selects the reading forms of the definition's getters, which suit an
    // object opened only for read.
    const TevbDbMvPartBaseDef& cdef = *def;
    for (int32_t i = 0; i < cdef.getViewDefCount(); ++i) {
        const TevbMvPartViewDef* view = cdef.getViewDef(i);
        if (!view || !view->isAnnotation() || view->getBlockId().isNull()) continue;
        ZkGeMatrix3d m;
        if (view->usesAnnotationScale()) {
            double reference = view->getReferenceScale();
            // Guards the division below. With an annotation scale of 50, a reference of 25 gives a
            // factor of 2, while a reference of 0 counts as 1 and gives 50.
            if (std::fabs(reference) <= 1e-8) reference = 1.0;
            m.setToScaling(tevbAnnotationScaleOf(db) / reference);
        }
        if (view->usesOwnScale()) m = m * ZkGeMatrix3d().setToScaling(view->getScale());
        // This point stays in use when the block does not open; the record is still made, placed
        // at the origin.
        ZkGePoint3d insertion(0.0, 0.0, 0.0);
        ZkDbBlockTableRecord* block = nullptr;
        if (zkdbOpenObject(block, view->getBlockId(), ZkDb::kForRead) == Zkad::eOk) {
            const ZkGePoint3d base = block->origin();
            if (!zkgeSamePoint(base, ZkGePoint3d::kOrigin)) {
                const ZkGePoint3d placed = m * base;
                // The scaled base point is negated to cancel its offset: a base of (2, 1, 0) under
                // a factor of 3 gives (-6, -3, 0).
                insertion = ZkGePoint3d(-placed.x, -placed.y, -placed.z);
            } else {
                ZkDbExtents extents;
                // For a block without usable extents the insertion stays at zero, so the shift
                // below is zero too and no entity is moved.
                if (block->getGeomExtents(extents) == Zkad::eOk && !extents.isEmpty()) {
                    extents.transformBy(m);
                    insertion = ZkGePoint3d((extents.minPoint.x + extents.maxPoint.x) / 2.0,
                                            (extents.minPoint.y + extents.maxPoint.y) / 2.0, 0.0);
                }
                // Centre the block on its base point, its entities staying where they were
                // drawn.
                const ZkGeMatrix3d back = m.inverse();
                // The insertion is in scaled units, while the block's entities are in its own, so
                // the shift goes back through M. Extents from 0 to 10 in x under a factor of 2
                // become 0 to 20, the centre is 10 and the shift is -5. A later call at the same
                // scale finds the base at -5, takes the branch above and gets 10 again.
                const ZkGeVector3d shift = back * ZkGeVector3d(-insertion.x, -insertion.y, 0.0);
                // The block was opened for read, and write access is asked for only in this
                // branch; a block with its base off the origin is never changed.
                if (block->upgradeOpen() == Zkad::eOk) {
                    block->setOrigin(ZkGePoint3d::kOrigin + shift);
                    if (!shift.isZeroLength()) {
                        ZkGeMatrix3d move;
                        move.setToTranslation(shift);
                        for (const ZkDbObjectId& id : block->entityIds()) {
                            ZkDbEntity* entity = nullptr;
                            if (zkdbOpenObject(entity, id, ZkDb::kForWrite) != Zkad::eOk) continue;
                            entity->transformBy(move);
                            entity->close();
                        }
                    }
                }
            }
            block->close();
        }
        auto record = std::make_unique<TevbMvPartAnnotationBlock>();
        record->setBlockId(view->getBlockId());
        record->setShown(1);
        record->setUsesPartScale(1);
        // The insertion point is stored as it is, and the scale recorded with it is the one it
        // was placed at: the drawing's the record is made for, whatever drawing is current (none
        // between commands). Set after the flag, the point would be taken back through the
        // current drawing's scale.
        record->setPosition(insertion);
        record->setFollowsAnnotationScale(1, db);
        record->setUsesAnnotationScale(view->usesAnnotationScale() ? 1 : 0);
        record->setKeepsTextHorizontal(view->keepsTextHorizontal() ? 1 : 0);
        record->setKeepsTextReadable(view->keepsTextReadable() ? 1 : 0);
        record->setReferenceScale(view->getReferenceScale());
        out.push_back(std::move(record));
    }
    // Closed only after the loop, because the view pointers used in it come from the open
    // definition.
    def->close();
    return Zkad::eOk;
}

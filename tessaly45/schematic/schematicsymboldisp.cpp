#include "tessaly45/schematic/schematicsymboldisp.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/family/familyreps.h"
#include "tessaly45/family/ownedlists.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tevbase/versionfiling.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/layershown.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/point.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/gi/gi.h"

#include <cmath>

TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsSchematicSymbol, TevbDbDispPropsMvPartBase,
                         &zkrxCreate<TevbDbDispPropsSchematicSymbol>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSchematicSymbol, TevbDbDispRepMvPartBase,
                         &zkrxCreate<TevbDbDispRepSchematicSymbol>)

namespace {

ZkGeMatrix3d scaling(const ZkGeScale3d& s) {
    ZkGeMatrix3d m;
    return m.setToScaling(s);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Properties

TevbDbDispPropsSchematicSymbol::TevbDbDispPropsSchematicSymbol() {
    fileComponentsAtOwnLevel();
    makeComponents(fixedNames());
}

const ZkRxClass* TevbDbDispPropsSchematicSymbol::partClass() const {
    return TevbDbSchematicSymbol::desc();
}

const ZkRxClass* TevbDbDispPropsSchematicSymbol::styleClass() const {
    return TevbDbSchematicSymbolStyle::desc();
}

// The version word, then the component list (objects written before kept the list in the base
// library's level, where it is still read).
TEVB_OWNED_LISTS_FILING(TevbDbDispPropsSchematicSymbol, TevbDbDispPropsMvPartBase)

// ---------------------------------------------------------------------------------------------
// Representation

TevbDbDispRepSchematicSymbol::TevbDbDispRepSchematicSymbol() {
    tevbSetCompatibleReps(*this, kTevbSchematicCompatibleReps);
}

std::string TevbDbDispRepSchematicSymbol::getDisplayName() const {
    return tevStandardDisplayName(kTevViewKindPlan);
}

ZkRxClass* TevbDbDispRepSchematicSymbol::getObjectClass() const {
    return TevbDbSchematicSymbol::desc();
}

ZkRxClass* TevbDbDispRepSchematicSymbol::getDisplayPropsClass() const {
    return TevbDbDispPropsSchematicSymbol::desc();
}

void TevbDbDispRepSchematicSymbol::collectDisplayPropsOwners(
    const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids, std::vector<std::string>& names) const {
    tevbCollectStyledOwners<TevbDbSchematicSymbol, TevbDbSchematicSymbolStyle>(obj, ids, names);
}

namespace {
// The grip or stretch answer for obj by its kind: 46 for no schematic symbol, isometric() for an
// isometric one (the representation base's generic answer), plain() for any other (the part's).
template <class Isometric, class Plain>
Zkad::ErrorStatus bySymbolKind(const ZkDbEntity* obj, Isometric isometric, Plain plain) {
    const auto* symbol = TevbDbSchematicSymbol::cast(obj);
    if (!symbol) return Zkad::eWrongObjectType;
    return symbol->isIsometric() ? isometric() : plain();
}
} // namespace

Zkad::ErrorStatus
TevbDbDispRepSchematicSymbol::getGripPoints(const ZkDbEntity* obj,
                                            std::vector<ZkGePoint3d>& points) const {
    return bySymbolKind(
        obj, [&] { return TevDbDispRep::getGripPoints(obj, points); },
        [&] { return TevbDbDispRepMvPartBase::getGripPoints(obj, points); });
}

Zkad::ErrorStatus TevbDbDispRepSchematicSymbol::moveGripPointsAt(ZkDbEntity* obj,
                                                                 const std::vector<int>& indices,
                                                                 const ZkGeVector3d& offset) {
    return bySymbolKind(
        obj, [&] { return TevDbDispRep::moveGripPointsAt(obj, indices, offset); },
        [&] { return TevbDbDispRepMvPartBase::moveGripPointsAt(obj, indices, offset); });
}

Zkad::ErrorStatus
TevbDbDispRepSchematicSymbol::getStretchPoints(const ZkDbEntity* obj,
                                               std::vector<ZkGePoint3d>& points) const {
    return bySymbolKind(
        obj, [&] { return TevDbDispRep::getStretchPoints(obj, points); },
        [&] { return TevbDbDispRepMvPartBase::getStretchPoints(obj, points); });
}

Zkad::ErrorStatus TevbDbDispRepSchematicSymbol::moveStretchPointsAt(ZkDbEntity* obj,
                                                                    const std::vector<int>& indices,
                                                                    const ZkGeVector3d& offset) {
    return bySymbolKind(
        obj, [&] { return TevDbDispRep::moveStretchPointsAt(obj, indices, offset); },
        [&] { return moveGripPointsAt(obj, indices, offset); });
}

void TevbDbDispRepSchematicSymbol::drawConnectors(TevbDispRepTDataMvPartBase* data) {
    const auto* props = TevbDbDispPropsMvPartBase::cast(data->displayProps);
    const TevDispComp* comp = props ? props->getConnectorsComponent() : nullptr;
    if (!comp || !data->part || !data->style) return;
    TevDrawContext* ctx = data->drawContext;
    // A hidden component's bracket refuses every primitive until it is ended: it is ended here
    // too, so that the view blocks drawn next are not refused with it.
    if (!tevBeginDisplayComponent(ctx, data->entity, comp)) {
        tevEndDisplayComponent(ctx, data->entity, comp);
        return;
    }
    std::vector<ZkGePoint3d> ends;
    if (const TevbImpMvPartBase* imp = data->part->getImpForRead()) imp->getEndPoints(ends);
    const TevbDbMvPartBaseDef* def = data->style;
    for (size_t i = 0; i < ends.size(); ++i) {
        const TevbMvPartConnector* c = i < static_cast<size_t>(def->getConnectorCount())
                                           ? def->getConnectorAt(static_cast<int32_t>(i))
                                           : nullptr;
        if (!c) continue;
        // The end points are placed by the symbol: so is the direction the stub leaves along.
        ZkGeVector3d d = data->placement * c->getDirection();
        if (d.length() <= kTevbTolerance) continue;
        d.normalize();
        ctx->drawPolyline({ends[i], ends[i] + d * kStubLength});
    }
    tevEndDisplayComponent(ctx, data->entity, comp);
}

ZkGeMatrix3d
TevbDbDispRepSchematicSymbol::getViewBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                                    int index) const {
    // The style is open for read: its view definitions are read through the reading form (the
    // writing one answers null).
    const TevbDbMvPartBaseDef* style = data->style;
    if (!style) return ZkGeMatrix3d();
    const TevbImpMvPartBase* imp = data->part ? data->part->getImpForRead() : nullptr;
    const ZkGeScale3d partScale = imp ? imp->getScale() : ZkGeScale3d(1.0, 1.0, 1.0);
    const TevbMvPartViewDef* view = style->getViewDef(index);
    if (!view) return scaling(partScale);
    return tevbViewBlockScaleOnPartScale(
        *view, tevbAnnotationScaleOf(data->drawContext->database()), partScale);
}

void TevbDbDispRepSchematicSymbol::drawViewBlocks(TevbDispRepTDataMvPartBase* data) {
    const auto* symbol = TevbDbSchematicSymbol::cast(data->part);
    int32_t plane = -1;
    if (!symbol || !data->style || !symbol->isIsometric() ||
        symbol->getIsoPlane(plane) != Zkad::eOk || !TevbDbSchematicSymbolStyle::cast(data->style)) {
        TevbDbDispRepMvPartBase::drawViewBlocks(data);
        return;
    }
    // An unfixed symbol draws in the plane of the line piece under it (not stored).
    if (!symbol->isIsoPlaneFixed()) {
        int32_t followed = -1;
        if (tevbSymbolLinePlane(*symbol, followed) == Zkad::eOk) plane = followed;
    }
    const TevbImpMvPartBase* imp = symbol->getImpForRead();
    const int b = tevbIsoViewIndex(tevbIsoTurnAngle(imp ? imp->rotation() : 0.0), plane);
    const TevbDbMvPartBaseDef* def = data->style;
    struct Chosen {
        int32_t index;
        ZkDbObjectId block;
    };
    std::vector<Chosen> chosen;
    for (int32_t i = 0; i < def->getViewDefCount(); ++i) {
        const TevbMvPartViewDef* view = def->getViewDef(i);
        int32_t kind = -1;
        if (!view || view->isAnnotation() || view->getViewKind(kind) != Zkad::eOk ||
            kind != plane || !view->hasViewDirection(b))
            continue;
        chosen.push_back({i, view->getBlockId()});
    }
    if (chosen.empty()) {
        TevbDbDispRepMvPartBase::drawViewBlocks(data);
        return;
    }
    TevDrawContext* ctx = data->drawContext;
    const auto* props = TevbDbDispPropsMvPartBase::cast(data->displayProps);
    const TevDispComp* outer = props ? props->getViewBlocksComponent() : nullptr;
    const bool outerOpen = outer && tevBeginDisplayComponent(ctx, data->entity, outer);
    const ZkGePoint3d location = symbol->getLocation();
    // The view-block components are numbered as the display editor lists them: by the place of
    // a definition among those this representation is offered. A definition not offered to it
    // has no component of its own.
    TevbViewBlockMap offered;
    def->collectRepViewBlocks(getDisplayName(), offered);
    auto componentOf = [&](int32_t index) -> const TevDispComp* {
        int place = 0;
        for (const auto& entry : offered) {
            if (entry.first == index) return props ? props->getViewBlockComponent(place) : nullptr;
            ++place;
        }
        return nullptr;
    };
    for (const Chosen& c : chosen) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(c.block, ZkDb::kForRead);
        if (!block) continue;
        const std::vector<ZkDbObjectId> ids = block->entityIds();
        const ZkGePoint3d base = block->origin();
        block.close();
        const TevDispComp* own = componentOf(c.index);
        const bool ownOpen = own && tevBeginDisplayComponent(ctx, data->entity, own);
        if (own && !ownOpen) tevEndDisplayComponent(ctx, data->entity, own);
        if (!ownOpen && !outerOpen) continue;
        // At the symbol's location, neither turned nor scaled by its placement.
        // The block's base point on the location, scaled about it.
        ZkGeMatrix3d w =
            tevbViewBlockPlacement(ZkGeMatrix3d::translation(location - ZkGePoint3d::kOrigin),
                                   getViewBlockTransform(data, c.index), base);
        // Streamed seen from above, the blocks lie at height 0: above in the frame the
        // location's height is measured in (a block's, seen through its reference).
        if (data->drawKind == 2 && ctx->viewDirectionInModel().isEqualTo(ZkGeVector3d::kZAxis)) {
            const ZkGePoint3d o = w.getCsOrigin();
            w = ZkGeMatrix3d::translation(ZkGeVector3d(0, 0, -o.z)) * w;
        }
        tevbDrawViewBlockEntities(ctx, data->entity, ids, w, def->getViewDef(c.index), outer,
                                  outerOpen, own, ownOpen, false,
                                  TevbByBlockRule::kSchematicSymbol);
    }
    // Ended whether it opened or was refused, as every bracket begun.
    if (outer) tevEndDisplayComponent(ctx, data->entity, outer);
}

TEV_VERSION_WORD_FILING(TevbDbDispRepSchematicSymbol, TevbDbDispRepMvPartBase)

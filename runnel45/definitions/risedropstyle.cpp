/*
 * Supplies a part definition with no data of its own, whose only addition is a pair of ready-made
 * views given to it by its database defaults. Copying and filing run through the part definition
 * and the level helpers, which get nothing further to read or write. The defaults call appendView
 * once for the drop and once for the rise; each call obtains a block, wraps it in a view
 * definition and offers that to the style.
 */
#include "runnel45/definitions/risedropstyle.h"

#include "runnel45/base/strings.h"
#include "tessaly45/geometry/symbolblocks.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/filer/dxffiler.h"

TEV_RX_DEFINE_FILED(TevbImpPlumbingRiseDropStyle, TevbImpMvPartBaseDef,
                    &zkrxCreate<TevbImpPlumbingRiseDropStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbPlumbingRiseDropStyle, TevbDbMvPartBaseDef,
                         &TevbDbPlumbingRiseDropStyle::create)
RUNNEL_DEFINE_DICT(TevbDictPlumbingRiseDropStyle, "TEVB_PLUMBING_RISEDROP_STYLES",
                   TevbDbPlumbingRiseDropStyle, true)

namespace {

// The view definitions' kind and representation.
constexpr int kOneLineKind = 1;
// Must stay the same text as the representation name that the schematic pipe's draw passes when it
// asks for a rise or drop symbol.
const char kGeneralRep[] = "General";

// Appends a view of the block to the style; false when the block cannot be had.
bool appendView(TevbImpPlumbingRiseDropStyle* style,
                Zkad::ErrorStatus (*ensure)(ZkDbObjectId&, ZkDbDatabase*), int viewIndex,
                int nameString, ZkDbDatabase* db) {
    ZkDbObjectId block;
    if (ensure(block, db) != Zkad::eOk) return false;
    TevbMvPartViewDef* view = nullptr;
    if (tevbCreateBlockViewDef(view, block, viewIndex, runnelText(nameString), kGeneralRep,
                               kOneLineKind, db) != Zkad::eOk ||
        !view)
        return true;
    // The style takes the view over only when it accepts it; a refused view still belongs to this
    // function.
    if (style->addViewDef(view) != Zkad::eOk) delete view;
    return true;
}

} // namespace

Zkad::ErrorStatus TevbImpPlumbingRiseDropStyle::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpMvPartBaseDef::copyFrom(other);
    if (es != Zkad::eOk) return es;
    return TevbImpPlumbingRiseDropStyle::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbImpPlumbingRiseDropStyle::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpMvPartBaseDef>(this, desc(), filer, TevNoItems());
}

Zkad::ErrorStatus TevbImpPlumbingRiseDropStyle::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpMvPartBaseDef>(this, filer, TevNoItems());
}

Zkad::ErrorStatus TevbImpPlumbingRiseDropStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpMvPartBaseDef>(this, desc(), filer,
                                               [&](int16_t) { return filer->filerStatus(); });
}

Zkad::ErrorStatus TevbImpPlumbingRiseDropStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpMvPartBaseDef>(this, desc(), filer,
                                                [&] { return filer->filerStatus(); });
}

Zkad::ErrorStatus TevbImpPlumbingRiseDropStyle::setDatabaseDefaults(ZkDbDatabase* db) {
    TevbImpMvPartBaseDef::setDatabaseDefaults(db);
    // The view index tells the two symbols apart: a pipe's draw asks for 1 at a drop and 0 at a
    // rise, so these numbers are tied to it.
    appendView(this, tevbEnsureCircDrop1LineBlock, 1, kRunnelDropViewName, db);
    appendView(this, tevbEnsureCircRise1LineBlock, 0, kRunnelRiseViewName, db);
    return Zkad::eOk;
}

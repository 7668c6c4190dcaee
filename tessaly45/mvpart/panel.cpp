/*
 * Keeps, files and lists the values a panel adds to a block-based part: two names, a second value,
 * a code and a phase flag, with the elevation filed alongside them. The setters here share one
 * compare-then-write helper. DWG reading and writing share a single field walk, while DXF matches
 * values by group code and reads them back through the setters. Both readers mark the end-point
 * box stale before they take in data. The style and category classes at the end mainly tell their
 * bases which class they work with.
 */
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/family/memberdefaults.h"
#include "tevbase/formatters.h"
#include "tevbase/lengthformat.h"
#include "tevbase/samevalue.h"

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/family/familyrecord.h"
#include "tessaly45/member/layerkey.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

// Registers three pairs, each a TevbImp class beside its TevbDb class. The parent named for the
// panel, TevbImpMvPartBase, is also the level its DWG and DXF methods below hand on to, so the two
// must change together.
TEV_RX_DEFINE_FILED(TevbImpPanel, TevbImpMvPartBase, &zkrxCreate<TevbImpPanel>)
TEV_RX_DEFINE_PERSISTENT(TevbDbPanel, TevbDbMvPartBase, &TevbDbPanel::create)
TEV_RX_DEFINE_FILED(TevbImpPanelStyle, TevbImpMvPartBaseDef, &zkrxCreate<TevbImpPanelStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbPanelStyle, TevbDbMvPartBaseDef, &TevbDbPanelStyle::create)
TEV_RX_DEFINE_FILED(TevbImpPanelCategoryDef, TevbImpCollectionDef,
                    &zkrxCreate<TevbImpPanelCategoryDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbPanelCategoryDef, TevbDbCollectionDef,
                         &TevbDbPanelCategoryDef::create)
TEVB_DEFINE_DICT(TevbDictPanelStyle, "TEVB_PANEL_STYLES", TevbDbPanelStyle, true)
TEVB_DEFINE_DICT(TevbDictPanelCategoryDef, "TEVB_PANELCATEGORYDEFS", TevbDbPanelCategoryDef, false)

namespace {

// Listing labels.
constexpr int kLabelElevation = 546;
constexpr int kLabelName = 547;
constexpr int kLabelPhases = 548;
constexpr int kLabelSecondValue = 549;
constexpr int kLabelCode = 550;
constexpr int kLabelSecondName = 551;

// Compares before asking for write access, so setting an equal value succeeds even on an object
// not open for writing. A differing value on such an object gives eWasNotOpen and leaves the field
// as it was.
template <class T> Zkad::ErrorStatus setIfChanged(TevImpObj& imp, T& field, const T& value) {
    if (tevSameValue(field, value)) return Zkad::eOk;
    if (!imp.assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = value;
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus TevbImpPanel::setPanelName(const std::string& name) {
    return setIfChanged(*this, name_, name);
}

Zkad::ErrorStatus TevbImpPanel::setSecondaryValue(double value) {
    return setIfChanged(*this, secondValue_, value);
}

Zkad::ErrorStatus TevbImpPanel::setSecondaryName(const std::string& name) {
    return setIfChanged(*this, secondName_, name);
}

Zkad::ErrorStatus TevbImpPanel::setPanelCode(uint16_t code) {
    return setIfChanged(*this, code_, code);
}

// The flag is stored as given, not reduced to 0 or 1; list() treats 1 alone as three-phase.
Zkad::ErrorStatus TevbImpPanel::setThreePhase(int32_t flag) {
    return setIfChanged(*this, threePhase_, flag);
}

// The annotation is the panel name alone; an unnamed panel gives empty text and still eOk.
Zkad::ErrorStatus TevbImpPanel::getAnnotationText(std::string& out) const {
    out = name_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpPanel::copyFrom(const ZkRxObject* other) {
    const TevbImpPanel* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpElecPartBase>(*this, other, src);
    // The status must be tested before src is used: src starts null and is filled in by the
    // base-level copy.
    if (es != Zkad::eOk) return es;
    name_ = src->name_;
    secondValue_ = src->secondValue_;
    secondName_ = src->secondName_;
    code_ = src->code_;
    threePhase_ = src->threePhase_;
    return Zkad::eOk;
}

// The order of these calls is the DWG record layout for both directions, so a field moved, added
// or dropped here changes how existing drawings read. The flag has 16 bits on file: 1 is written
// as 1, but 65537 would be written as 1 too.
template <class Self, class Io> Zkad::ErrorStatus TevbImpPanel::walkDwg(Self& self, Io& io) {
    io.real(self.elevation_);
    io.text(self.name_);
    io.real(self.secondValue_);
    io.text(self.secondName_);
    io.uint16(self.code_);
    // Filed as UInt16, held wider.
    if constexpr (Io::isReading())
        io.uint16As(self.threePhase_);
    else
        io.uint16(static_cast<uint16_t>(self.threePhase_));
    return io.status();
}

Zkad::ErrorStatus TevbImpPanel::dwgInFields(ZkDbDwgFiler* filer) {
    // Marked before the read, so the box counts as stale even when the read stops with an error.
    markEndPointBoxStale();
    return tevDwgInLevel<TevbImpMvPartBase>(this, desc(), filer);
}

Zkad::ErrorStatus TevbImpPanel::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpMvPartBase>(this, filer);
}

Zkad::ErrorStatus TevbImpPanel::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevbImpMvPartBase>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            // The reader finds values by group code, not position, so this order may differ from
            // the DWG one, but each code must stay the same as in dxfInFields.
            filer->writeDouble(43, elevation_);
            filer->writeString(9, name_);
            filer->writeString(7, secondName_);
            filer->writeDouble(44, secondValue_);
            filer->writeUInt16(63, code_);
            filer->writeUInt16(64, static_cast<uint16_t>(threePhase_));
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpPanel::dxfInFields(ZkDbDxfFiler* filer) {
    // Refusal comes first, so a refused file leaves the panel and its end-point box untouched.
    if (tevbIsDxfFile(filer)) return tevbDxfFileRefused(filer, desc());
    markEndPointBoxStale();
    return tevDxfInGroups<TevbImpMvPartBase>(
        this, desc(), filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
            switch (g.groupCode) {
            case 7:
                // Going through the setters means a group repeating the present value writes
                // nothing, and a setter's error is returned as the group's result.
                return setSecondaryName(g.text);
            case 9:
                return setPanelName(g.text);
            case 43:
                return setElevation(g.real);
            case 44:
                return setSecondaryValue(g.real);
            case 63:
                // The group's integer is cut to 16 bits: 63 stays 63, 65536 becomes 0.
                return setPanelCode(static_cast<uint16_t>(g.integer));
            case 64:
                return setThreePhase(static_cast<int32_t>(g.integer));
            default:
                return Zkad::eEndOfObject;
            }
        });
}

Zkad::ErrorStatus TevbImpPanel::audit(TevAuditInfo* info) {
    // A panel without connectors has no system to check.
    return auditStyleAndSystem(info, TevbDbPanelStyle::desc(),
                               &tevbDictionaryDefault<TevbDictPanelStyle>, true);
}

void TevbImpPanel::list(TevListWriter& out) const {
    TevbImpMvPartBase::list(out);
    out.item(tevbText(kLabelElevation), tevFormatLengthDefault(elevation_));
    out.item(tevbText(kLabelName), name_);
    out.item(tevbText(kLabelSecondValue), tevFormatFixed(secondValue_, 2));
    out.item(tevbText(kLabelSecondName), secondName_);
    out.item(tevbText(kLabelCode), std::to_string(code_));
    // Shows the number of phases, not the stored flag: 1 lists as "3", while 0, 2 or any other
    // value lists as "1".
    out.item(tevbText(kLabelPhases), threePhase_ == 1 ? "3" : "1");
}

Zkad::ErrorStatus TevbImpPanel::setObjectDefaultsFor(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpMvPartBase::setObjectDefaultsFor(db);
    // Style and system are taken only once the base defaults are in place; a base failure returns
    // with neither set here.
    if (es != Zkad::eOk) return es;
    tevbTakeDefaultStyleAndSystem(*this, db, &tevbDictionaryDefault<TevbDictPanelStyle>);
    return Zkad::eOk;
}

// The forwarders of the panel's operation table.
#define TEV_OPS_FILE "tessaly45/mvpart/panel.ops"
#define TEV_OPS_DB TevbDbPanel
#define TEV_OPS_IMP TevbImpPanel
#include "tevbase/opsforward.inc"

// ---------------------------------------------------------------------------------------------
// Panel styles and categories

const ZkRxClass* TevbImpPanelStyle::styleClass() const {
    return TevbDbPanelStyle::desc();
}

Zkad::ErrorStatus TevbImpPanelStyle::setClassification(uint32_t kind) {
    // The kind reaches the base unchanged; no panel-specific range is applied.
    return TevbImpMvPartBaseDef::setClassification(kind);
}

// A category's members are panel styles, not panels.
const ZkRxClass* TevbImpPanelCategoryDef::memberClass() const {
    return TevbDbPanelStyle::desc();
}

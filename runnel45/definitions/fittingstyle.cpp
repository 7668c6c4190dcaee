/*
 * Implements the schematic pipe fitting style and the category that lists such styles. A style
 * adds a part-catalog record, a type code, a length and a text to the part definition, and its
 * copy, filing, audit and defaults run the base class first, then the record. The DWG field order
 * for both directions sits in walkDwg, while DXF has a separate reader and writer that must agree
 * on group codes. The category has no fields of its own, so its methods only add class checks to
 * what the collection does.
 */
#include "runnel45/definitions/fittingstyle.h"

#include "runnel45/base/strings.h"
#include "runnel45/definitions/runneldict.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbenummap/enummap.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/tol.h"

#include <cstdio>
#include <vector>

TEV_RX_DEFINE_FILED(TevbImpSchematicPipeFittingStyle, TevbImpMvPartBaseDef,
                    &zkrxCreate<TevbImpSchematicPipeFittingStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbSchematicPipeFittingStyle, TevbDbMvPartBaseDef,
                         &TevbDbSchematicPipeFittingStyle::create)
TEV_RX_DEFINE_FILED(TevbImpSchematicPipeFittingCategoryDef, TevbImpCollectionDef,
                    &zkrxCreate<TevbImpSchematicPipeFittingCategoryDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbSchematicPipeFittingCategoryDef, TevbDbCollectionDef,
                         &TevbDbSchematicPipeFittingCategoryDef::create)
RUNNEL_DEFINE_DICT(TevbDictSchematicPipeFittingStyle, "TEVB_SCHEMATICPIPEFITTING_STYLES",
                   TevbDbSchematicPipeFittingStyle, true)
RUNNEL_DEFINE_DICT(TevbDictSchematicPipeFittingCategoryDef, "TEVB_SCHEMATICPIPEFITTINGCATEGORYDEFS",
                   TevbDbSchematicPipeFittingCategoryDef, false)

// ---------------------------------------------------------------------------------------------
// Fitting style

TevbImpSchematicPipeFittingStyle::TevbImpSchematicPipeFittingStyle() = default;

TevbImpSchematicPipeFittingStyle::~TevbImpSchematicPipeFittingStyle() = default;

// Both getters hand out the held record itself. A pointer taken from either must not be used after
// setPartCatalogData, which deletes the record it replaces.
const TevbPartCatalogData* TevbImpSchematicPipeFittingStyle::partCatalogData() const {
    return data();
}

TevbPartCatalogData* TevbImpSchematicPipeFittingStyle::getPartCatalogData() {
    return data();
}

Zkad::ErrorStatus
TevbImpSchematicPipeFittingStyle::setPartCatalogData(TevbPartCatalogData* record) {
    // The style's other operations read the record unchecked: a null one is refused.
    if (!record) return Zkad::eNullObjectPointer;
    return partData_.replace(this, record);
}

uint32_t TevbImpSchematicPipeFittingStyle::getTypeCode() const {
    return typeCode_;
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::setTypeCode(uint32_t code) {
    // Both filers write the code as 16 bits, so a larger one would not survive a save: 65536 would
    // come back as 0.
    if (code > 0xFFFF) return Zkad::eIndexOutOfRange;
    return setField(typeCode_, code);
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::getTextValue(std::string& out) const {
    // An empty text counts as no text: the caller gets a status and out is left as it was.
    if (textValue_.empty()) return Zkad::eKeyNotFound;
    out = textValue_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::setTextValue(const std::string& value) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    textValue_ = value;
    return Zkad::eOk;
}

double TevbImpSchematicPipeFittingStyle::getLengthValue() const {
    return lengthValue_;
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::setLengthValue(double value) {
    return setDouble(lengthValue_, value, ZkGeContext::gTol.equalPoint());
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpMvPartBaseDef::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevbImpSchematicPipeFittingStyle::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The record's contents are copied into this style's own record, never the pointer, so each
    // style goes on owning exactly one. The plain fields follow only once that copy has succeeded.
    es = data()->copyFrom(src->partData_.get());
    if (es != Zkad::eOk) return es;
    typeCode_ = src->typeCode_;
    lengthValue_ = src->lengthValue_;
    textValue_ = src->textValue_;
    return Zkad::eOk;
}

// One body serves reading and writing, so the field order cannot drift apart between them.
// Reordering or inserting a field here changes the file layout. The record and the code need
// separate branches: reading may replace the record, and the code is 32 bits in memory but 16 in
// the file.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es;
    if constexpr (Io::isReading()) {
        // The record read replaces the one held only when it read whole.
        es = tevbDwgInPartData(io.filer(), self.partData_.held(), &self);
        if (es != Zkad::eOk) return es;
        uint16_t code = 0;
        io.uint16(code);
        self.typeCode_ = code;
    } else {
        es = tevDwgOutEmbedded(io.filer(), *self.data());
        if (es != Zkad::eOk) return es;
        // Nothing is lost in the cast, because setTypeCode and the DWG reader both keep the code
        // within 16 bits.
        uint16_t code = static_cast<uint16_t>(self.typeCode_);
        io.uint16(code);
    }
    io.real(self.lengthValue_);
    io.text(self.textValue_);
    return io.status();
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpMvPartBaseDef>(this, desc(), filer);
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpMvPartBaseDef>(this, filer);
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (filer->filerType() == ZkDb::kFileFiler) return Zkad::eNotImplementedYet;
    return tevDxfOutLevel<TevbImpMvPartBaseDef>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        // The record's groups have to come first, since dxfInFields reads them before it starts on
        // the style's own three groups.
        Zkad::ErrorStatus es = data()->dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        filer->writeUInt16(63, static_cast<uint16_t>(typeCode_));
        filer->writeDouble(40, lengthValue_);
        filer->writeString(9, textValue_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::dxfInFields(ZkDbDxfFiler* filer) {
    if (filer->filerType() == ZkDb::kFileFiler) {
        int16_t version = 0;
        return tevDxfInBegin(filer, desc(), &version);
    }
    return tevDxfInLevel<TevbImpMvPartBaseDef>(this, desc(), filer, [&](int16_t) {
        Zkad::ErrorStatus es = tevbDxfInPartData(filer, partData_.held(), this);
        if (es != Zkad::eOk) return es;
        es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
            switch (item.groupCode) {
            case 63:
                // Narrowing first turns a code delivered as a negative number back into its
                // unsigned form, -1 into 65535, and means the range check in setTypeCode cannot
                // refuse it.
                return setTypeCode(static_cast<uint16_t>(item.integer));
            case 40:
                return setLengthValue(item.real);
            case 9:
                return setTextValue(item.text);
            default:
                // Stops at the first group that is not the style's. Each of the three groups sets
                // its own field, so their order does not matter and an absent one leaves its field
                // unchanged.
                return Zkad::eEndOfObject;
            }
        });
        if (es != Zkad::eOk) return es;
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::audit(TevAuditInfo* info) {
    TevbImpMvPartBaseDef::audit(info);
    if (!ownerObject()) return Zkad::eOk;
    return data()->audit(info);
}

void TevbImpSchematicPipeFittingStyle::list(TevListWriter& out) const {
    TevbImpMvPartBaseDef::list(out);
    // The type code lists as its part-type text; a code the part-type table has no text for
    // lists as its number, so the line still tells the codes apart.
    const std::string typeText = tevbPartTypeText(static_cast<int32_t>(typeCode_));
    out.item(runnelText(kRunnelFittingTypeLabel),
             typeText.empty() ? std::to_string(typeCode_) : typeText);
    if (!textValue_.empty()) out.item(runnelText(kRunnelFittingTextLabel), textValue_);
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpMvPartBaseDef::setObjectDefaults(owner);
    // A failure in the base leaves the record without its defaults.
    if (es != Zkad::eOk) return es;
    return data()->setObjectDefaults(owner);
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingStyle::convertUnits(const TevScaleData& scale) {
    Zkad::ErrorStatus es = TevbImpMvPartBaseDef::convertUnits(scale);
    // With the scale flag set, the base's conversion still takes place and its status is answered;
    // only the length is left alone.
    if (es != Zkad::eOk || scale.hasScale) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // A length of 12 with a factor of 25.4 becomes 304.8.
    lengthValue_ *= scale.lengthFactor();
    return Zkad::eOk;
}

// The header gives the same .ops list to opsimp.inc and opsdb.inc, so an operation added to the
// list is declared in both classes and also needs an implementation in this file.
#define TEV_OPS_FILE "runnel45/definitions/fittingstyle.ops"
#define TEV_OPS_DB TevbDbSchematicPipeFittingStyle
#define TEV_OPS_IMP TevbImpSchematicPipeFittingStyle
#include "tevbase/opsforward.inc"

Zkad::ErrorStatus TevbDbSchematicPipeFittingStyle::getClassID(TevClassId& id) const {
    return runnelClassId(kRunnelFittingStyleClassIdString, id);
}

Zkad::ErrorStatus TevbDbSchematicPipeFittingStyle::notify(const ZkDbObject* notifier, int kind) {
    return tevbStyleNotice(this, notifier, kind);
}

void TevbDbSchematicPipeFittingStyle::notifyRelated(ZkDbObject* notifier, int kind, int flag) {
    tevbStyleNotifyRelated<TevbDbMvPartBaseDef>(*this, notifier, kind, flag);
}

// ---------------------------------------------------------------------------------------------
// Fitting category

Zkad::ErrorStatus TevbImpSchematicPipeFittingCategoryDef::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpCollectionDef::copyFrom(other);
    if (es != Zkad::eOk) return es;
    // The cast serves only as a class test; there is no field to copy beyond the collection's.
    return TevbImpSchematicPipeFittingCategoryDef::cast(other) ? Zkad::eOk : Zkad::eInvalidInput;
}

// The style is opened just to prove that the id names one, and closed again before the id is
// added. The collection is given the id, not the pointer, so nothing stays open.
Zkad::ErrorStatus TevbImpSchematicPipeFittingCategoryDef::addMember(const ZkDbObjectId& id) {
    TevbDbSchematicPipeFittingStyle* style = nullptr;
    if (TevbDbSchematicPipeFittingStyle::openAndCast(style, id, ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eInvalidInput;
    style->close();
    return addMemberId(id);
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingCategoryDef::dwgInFields(ZkDbDwgFiler* filer) {
    // TevNoItems stands where a class with fields would have them walked; the DXF methods below do
    // the same with callbacks that only return the filer's status.
    return tevDwgInLevel<TevbImpCollectionDef>(this, desc(), filer, TevNoItems());
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingCategoryDef::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpCollectionDef>(this, filer, TevNoItems());
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingCategoryDef::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpCollectionDef>(this, desc(), filer,
                                               [&](int16_t) { return filer->filerStatus(); });
}

Zkad::ErrorStatus TevbImpSchematicPipeFittingCategoryDef::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpCollectionDef>(this, desc(), filer,
                                                [&] { return filer->filerStatus(); });
}

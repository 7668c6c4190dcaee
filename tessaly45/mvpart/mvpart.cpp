/*
 * Holds the behaviour that part styles share, the generic part with its style, and two helpers
 * that set up a part from its style. The shared style level adds a part-catalog record and a
 * 16-bit kind to the base definition; copying, auditing, defaults, unit conversion and filing run
 * the base's step first and then the record's. The generic part files no values of its own:
 * reading an older drawing file only marks it as waiting, and upgradeLegacyData ends that state.
 */
#include "tessaly45/mvpart/mvpart.h"

#include "tevbase/objectdefaults.h"

#include "tessaly45/family/memberdefaults.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/family/familyrecord.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/family/partdata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/member/layerkey.h"
#include "tevbase/classification.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

TEV_RX_DEFINE_FILED(TevbImpMvPart, TevbImpMvPartBase, &zkrxCreate<TevbImpMvPart>)
TEV_RX_DEFINE_PERSISTENT(TevbDbMvPart, TevbDbMvPartBase, &TevbDbMvPart::create)
TEV_RX_DEFINE_FILED(TevbImpMvPartStyle, TevbImpMvPartBaseDef, &zkrxCreate<TevbImpMvPartStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbMvPartStyle, TevbDbMvPartBaseDef, &TevbDbMvPartStyle::create)
TEVB_DEFINE_DICT(TevbDictMvPartStyle, "TEVB_MVPART_STYLES", TevbDbMvPartStyle, true)

namespace {

// The status of a classification asked for kind 0.
constexpr Zkad::ErrorStatus kNoClassification = static_cast<Zkad::ErrorStatus>(335);
constexpr int kPartClassIdString = 38;

TevClassId gPartClassId{};

} // namespace

Zkad::ErrorStatus tevbApplyPartLayerKey(TevbDbMvPartBase* part) {
    // The catalog field that names the layer key of the style's parts.
    constexpr int32_t kLayerKeyField = 250;
    // Key and drawing stay empty and null when the part is null or its style does not open; the
    // layer-key call at the end is still made, with a null key and a null drawing.
    std::string key;
    ZkDbDatabase* db = nullptr;
    TevbDbMvPartBaseDef* def = nullptr;
    if (part &&
        TevbDbMvPartBaseDef::openAndCast(def, part->getStyleId(), ZkDb::kForRead) == Zkad::eOk) {
        if (const TevbImpDictRecord* imp = TevbImpDictRecord::cast(def->imp())) {
            // The cast is needed because getPartCatalogData is not const; the style is open for
            // read only, so nothing but the field's value may be taken through it.
            const TevbPartCatalogData* data =
                const_cast<TevbImpDictRecord*>(imp)->getPartCatalogData();
            TevbPartCatalogDataField* field = nullptr;
            if (data && data->findField(kLayerKeyField, field) && field) field->getStringValue(key);
        }
        // Taken before close, like the key, since the style must not be used afterwards.
        db = def->database();
        def->close();
    }
    // A part not yet added takes its style's drawing's layer-key style and layers.
    return tevbApplyLayerKey(part, key.empty() ? nullptr : key.c_str(), db);
}

// ---------------------------------------------------------------------------------------------
// The part-style pattern

TevbImpPartStyleBase::TevbImpPartStyleBase() = default;

TevbImpPartStyleBase::~TevbImpPartStyleBase() = default;

TevbPartCatalogData* TevbImpPartStyleBase::getPartCatalogData() {
    return partData_.of(this);
}

const TevbPartCatalogData* TevbImpPartStyleBase::partCatalogData() const {
    return partData_.of(this);
}

// An unchanged kind succeeds even when the style is not open for write, and does not mark it
// modified.
Zkad::ErrorStatus TevbImpPartStyleBase::setKind(uint16_t kind) {
    if (kind == kind_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    kind_ = kind;
    return Zkad::eOk;
}

// Takes over the record whether or not it succeeds, so the caller must not delete it or use it
// after a failure. Only a null pointer is turned away before that. Passing the record the style
// already holds is allowed for: a refusal does not delete it.
Zkad::ErrorStatus TevbImpPartStyleBase::setPartCatalogData(TevbPartCatalogData* data) {
    if (!data) return Zkad::eNullObjectPointer;
    const Zkad::ErrorStatus es = partData_.replace(this, data);
    // A new record is the style's even when it is refused; the one it holds stays held.
    if (es != Zkad::eOk && data != partData_.get()) delete data;
    return es;
}

Zkad::ErrorStatus TevbImpPartStyleBase::setClassification(uint32_t kind) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (kind == 0) return kNoClassification;
    TevClassificationManager* manager = tevbClassificationManagerOf(styleClass());
    // The classification is attached to the database object that owns this implementation, not to
    // the implementation itself, so a style without an owner cannot be classified.
    ZkDbObject* owner = ownerObject();
    if (!manager || !owner) return Zkad::eInvalidInput;
    ZkDbObjectId classification;
    // Looked up in the owner's drawing, because an object id means something only within its own
    // database.
    Zkad::ErrorStatus es = manager->getClassificationId(owner->database(), classification, kind);
    if (es != Zkad::eOk) return es;
    return tevSetClassification(owner, classification);
}

Zkad::ErrorStatus TevbImpPartStyleBase::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpMvPartBaseDef::copyFrom(other);
    if (es != Zkad::eOk) return es;
    // Only a style of the same class copies: then it is of this C++ class too.
    if (!other || other->isA() != isA()) return Zkad::eInvalidInput;
    const auto* src = static_cast<const TevbImpPartStyleBase*>(other);
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The contents are copied into the record this style already holds, so the two styles never
    // share one. The kind follows only when that succeeded.
    es = partData_.held()->copyFrom(src->partData_.get());
    if (es != Zkad::eOk) return es;
    kind_ = src->kind_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpPartStyleBase::audit(TevAuditInfo* info) {
    TevbImpMvPartBaseDef::audit(info);
    if (!info || !ownerObject()) return Zkad::eOk;
    return partData_.held()->audit(info);
}

void TevbImpPartStyleBase::collectReferences(TevReferenceCollector& ids) const {
    TevbImpMvPartBaseDef::collectReferences(ids);
    partData_.get()->collectReferences(ids);
}

Zkad::ErrorStatus TevbImpPartStyleBase::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpMvPartBaseDef::setObjectDefaults(owner);
    if (es != Zkad::eOk) return es;
    return partData_.held()->setObjectDefaults(owner);
}

Zkad::ErrorStatus TevbImpPartStyleBase::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpMvPartBaseDef::convertUnits(data);
    if (es != Zkad::eOk) return es;
    return partData_.held()->convertUnits(data);
}

// One walk for both directions of the pattern's level.
struct TevbPartStyleWalk {
    // The order, record first and then kind, is the layout in the drawing. Reading and writing
    // both take it from here, so a changed order would misread drawings already saved.
    template <class Io> static Zkad::ErrorStatus walk(TevbImpPartStyleBase& self, Io& io) {
        const Zkad::ErrorStatus es = tevbWalkPartData(io, self.partData_.held(), &self);
        if (es != Zkad::eOk) return es;
        io.uint16(self.kind_);
        // Runs on reading only, and after the kind, so a derived style can judge by the version
        // and the kind just read. The walk has no writing counterpart: whatever the hook took from
        // the filer would not be written here.
        if constexpr (Io::isReading()) {
            if (io.ok()) self.dwgInExtra(io.filer(), io.version());
        }
        return io.status();
    }
};

Zkad::ErrorStatus TevbImpPartStyleBase::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpMvPartBaseDef>(
        this, isA(), filer, [&](TevDwgReader& io) { return TevbPartStyleWalk::walk(*this, io); });
}

Zkad::ErrorStatus TevbImpPartStyleBase::dwgOutFields(ZkDbDwgFiler* filer) const {
    // The walk takes a style it can change because reading shares it; when writing, the kind is
    // only read from it.
    auto& self = const_cast<TevbImpPartStyleBase&>(*this);
    return tevDwgOutLevel<TevbImpMvPartBaseDef>(
        this, filer, [&](TevDwgWriter& io) { return TevbPartStyleWalk::walk(self, io); });
}

Zkad::ErrorStatus TevbImpPartStyleBase::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevbImpMvPartBaseDef>(
        this, isA(), filer, [&]() -> Zkad::ErrorStatus {
            // The record's groups go out before group 63, the order in which dxfInFields expects
            // them.
            Zkad::ErrorStatus es = partData_.get()->dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            filer->writeUInt16(63, kind_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpPartStyleBase::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevbImpMvPartBaseDef>(
        this, isA(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = tevbDxfInPartData(filer, partData_.held(), this);
            if (es != Zkad::eOk) return es;
            es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
                // Another group code ends this level's groups. If 63 does not come, the kind keeps
                // the value it had.
                if (item.groupCode != 63) return Zkad::eEndOfObject;
                // Goes through setKind, so a differing kind also needs the style to be open for
                // write.
                return setKind(static_cast<uint16_t>(item.integer));
            });
            if (es != Zkad::eOk) return es;
            return filer->filerStatus();
        });
}

// ---------------------------------------------------------------------------------------------
// The generic part

Zkad::ErrorStatus TevbImpMvPart::copyFrom(const ZkRxObject* other) {
    // Filled by the helper but not used further: this level has no field to copy, and
    // upgradePending_ is not carried over from the source.
    const TevbImpMvPart* src = nullptr;
    return tevbCopyBaseLevel<TevbImpMvPartBase>(*this, other, src);
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpMvPart::walkDwg(Self& self, Io& io) {
    if constexpr (Io::isReading()) {
        // A part of an older drawing file waits for the upgrade pass.
        if (io.version() < 45 && io.filer()->filerType() == ZkDb::kFileFiler)
            self.upgradePending_ = true;
    }
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpMvPart, TevbImpMvPartBase)

Zkad::ErrorStatus TevbImpMvPart::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevbImpMvPartBase>(
        this, desc(), filer, [&](int16_t) { return filer->filerStatus(); });
}

Zkad::ErrorStatus TevbImpMvPart::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevbImpMvPartBase>(this, desc(), filer,
                                                        [&] { return filer->filerStatus(); });
}

Zkad::ErrorStatus TevbImpMvPart::audit(TevAuditInfo* info) {
    TevbImpMvPartBase::audit(info);
    ZkDbObject* owner = ownerObject();
    if (!info || !owner) return Zkad::eOk;
    ZkDbDatabase* db = owner->database();
    // The default style is passed as a function, so the dictionary is consulted only if the audit
    // calls for it, and then in the owner's drawing.
    tevbAuditReference(
        info, owner, getStyleId(), TevbDbMvPartStyle::desc(),
        [db] { return tevbDictionaryDefault<TevbDictMvPartStyle>(db); },
        tevbUnlessNull([this](const ZkDbObjectId& id) { return setStyleId(id); }));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMvPart::setObjectDefaultsFor(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpMvPartBase::setObjectDefaultsFor(db);
    if (es != Zkad::eOk) return es;
    // A drawing without the dictionary leaves the part without a style.
    tevbTakeDefaultStyleAndSystem(*this, db, &tevbDictionaryDefault<TevbDictMvPartStyle>);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbMvPart::getClassID(TevClassId& id) const {
    return tevbCachedClassId(gPartClassId, kPartClassIdString, id);
}

Zkad::ErrorStatus TevbDbMvPart::upgradeLegacyData() {
    TevbImpMvPart* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    // Leaves before recordModified, so running the upgrade over a whole drawing does not mark
    // parts that have nothing waiting, and a second run does nothing.
    if (!imp->isUpgradePending()) return Zkad::eOk;
    recordModified();
    // The flag is not filed. A part read again from a file still below version 45 will wait again.
    imp->clearUpgradePending();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The generic part's style

const ZkRxClass* TevbImpMvPartStyle::styleClass() const {
    // Decides which classification manager setClassification asks.
    return TevbDbMvPartStyle::desc();
}

void tevbPreparePartOfStyle(TevbDbMvPartBase* part, const ZkDbObject& style) {
    // Every default comes from the style's drawing, which need not be the working one.
    ZkDbDatabase* db = style.database();
    // Comes first because it resets general entity properties, the layer among them, to the
    // drawing's current ones; the layer key applied last would otherwise be overwritten.
    part->setDatabaseDefaults(db);
    // Set before the object defaults, which could otherwise give the part the drawing's default
    // style. The style must already be in a drawing, or its id is null.
    part->setStyleId(style.objectId());
    tevSetDefaultsIfWritable(part, db);
    // The part's own key (its system definition's, when that names one), in the style's drawing;
    // the style's catalog key (field 250) is tevbApplyPartLayerKey's, for callers that ask.
    tevbApplyLayerKey(part, nullptr, db);
}

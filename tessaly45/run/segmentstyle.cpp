/*
 * Keeps a run style's own values, a style code, one profile definition id and a rotation, on top
 * of the dictionary record level, together with a catalogue part record that is filed and copied
 * along with them. The implementation class does the work and the database object at the end
 * forwards to it. Each operation that extends the base level runs that level first, then handles
 * the part record and the three values. The DWG and DXF routines describe the same values in two
 * layouts, so a new field has to be added to both as well as to the copy.
 */
#include "tessaly45/run/segmentstyle.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/styledxf.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/family/partdata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/run/runsupport.h"
#include "tessaly45/base/strings.h"
#include "tevresmgr/strings.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

TEV_RX_DEFINE_FILED(TevbImpSegmentStyle, TevbImpDictRecord, &zkrxCreate<TevbImpSegmentStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbSegmentStyle, TevbDbDictRecord, &TevbDbSegmentStyle::create)

TevbImpSegmentStyle::TevbImpSegmentStyle() = default;

TevbImpSegmentStyle::~TevbImpSegmentStyle() = default;

const TevbPartCatalogData* TevbImpSegmentStyle::partCatalogData() const {
    return data();
}

// DXF reading and the database defaults also store through these setters, while copying and audit
// assign the members directly after their own write check.
Zkad::ErrorStatus TevbImpSegmentStyle::setStyleCode(uint16_t code) {
    return setField(styleCode_, code);
}

Zkad::ErrorStatus TevbImpSegmentStyle::setRotation(double rotation) {
    return setField(rotation_, rotation);
}

Zkad::ErrorStatus TevbImpSegmentStyle::setProfileId(const ZkDbObjectId& id) {
    return setField(profileDefId_, id);
}

Zkad::ErrorStatus TevbImpSegmentStyle::getProfileId(ZkDbObjectId& out) const {
    out = profileDefId_;
    return Zkad::eOk;
}

// A style holds a single profile definition, so the end profile is the same id that getProfileId
// gives.
Zkad::ErrorStatus TevbImpSegmentStyle::getEndProfileId(ZkDbObjectId& out) const {
    out = profileDefId_;
    return Zkad::eOk;
}

TevbPartCatalogData* TevbImpSegmentStyle::getPartCatalogData() {
    return data();
}

Zkad::ErrorStatus TevbImpSegmentStyle::setPartCatalogData(TevbPartCatalogData* record) {
    // The style's other operations read the record unchecked: a null one is refused.
    if (!record) return Zkad::eNullObjectPointer;
    return partData_.replace(this, record);
}

// The base level is copied first and also yields the typed source. A failure in the part record
// returns before the three values are touched, though the base level has been copied by then.
Zkad::ErrorStatus TevbImpSegmentStyle::copyFrom(const ZkRxObject* other) {
    const TevbImpSegmentStyle* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpDictRecord>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    es = data()->copyFrom(src->partData_.get());
    if (es != Zkad::eOk) return es;
    styleCode_ = src->styleCode_;
    profileDefId_ = src->profileDefId_;
    rotation_ = src->rotation_;
    return Zkad::eOk;
}

// The order here is the DWG layout: part record, style code, profile as a hard pointer, rotation.
// Reordering the calls would make existing drawings read wrongly. Errors from the three values
// surface only through the final status.
template <class Self, class Io> Zkad::ErrorStatus TevbImpSegmentStyle::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es = tevbWalkPartData(io, self.partData_.held(), &self);
    if (es != Zkad::eOk) return es;
    io.uint16(self.styleCode_);
    io.hardPointer(self.profileDefId_);
    io.real(self.rotation_);
    return io.status();
}

Zkad::ErrorStatus TevbImpSegmentStyle::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpDictRecord>(this, desc(), filer);
}

Zkad::ErrorStatus TevbImpSegmentStyle::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpDictRecord>(this, filer);
}

// The group codes 63, 341 and 42 must stay paired with the cases in dxfInFields.
Zkad::ErrorStatus TevbImpSegmentStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutStyle(this, *data(), filer, [&]() -> Zkad::ErrorStatus {
        filer->writeUInt16(63, styleCode_);
        filer->writeObjectId(341, profileDefId_);
        filer->writeDouble(42, rotation_);
        return filer->filerStatus();
    });
}

// Values are matched by group code, so their order among themselves does not matter.
Zkad::ErrorStatus TevbImpSegmentStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInStyle(
        this, partData_.held(), filer,
        [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
            switch (item.groupCode) {
            case 63:
                // The cast keeps the low 16 bits: 65535 is stored unchanged, 65537 as 1.
                setStyleCode(static_cast<uint16_t>(item.integer));
                return Zkad::eOk;
            case 341:
                setProfileId(item.id);
                return Zkad::eOk;
            case 42:
                setRotation(item.real);
                return Zkad::eOk;
            default:
                return Zkad::eEndOfObject;
            }
        },
        [] {});
}

// The profile reference can be checked only with an owner object; the part record is audited
// either way, and its status is the result.
Zkad::ErrorStatus TevbImpSegmentStyle::audit(TevAuditInfo* info) {
    TevbImpDictRecord::audit(info);
    if (!info) return Zkad::eOk;
    ZkDbObject* owner = ownerObject();
    if (owner) {
        const Zkad::ErrorStatus why =
            tevCheckObjectReference(owner, profileDefId_, TevbDbProfileDef::desc(), true);
        if (why != Zkad::eOk) {
            tevAuditReport(info, owner, tevbRunText(kTevbRunBadProfileDef), std::to_string(why));
            // The problem is reported even when it may not be repaired; a repair needs both the
            // fix option and write access.
            if (info->fixErrors() && assertWriteEnabled()) {
                // The repair drops the reference to a null id and does not pick a substitute
                // profile.
                profileDefId_ = ZkDbObjectId();
                info->errorsFixed(1);
            }
        }
    }
    return data()->audit(info);
}

void TevbImpSegmentStyle::collectReferences(TevReferenceCollector& ids) const {
    TevbImpDictRecord::collectReferences(ids);
    ids.push_back(profileDefId_);
}

// Makes the same reference check as audit, but only for a deep validation, and answers with a
// status instead of reporting or changing anything. Without an owner the reference is not checked.
Zkad::ErrorStatus TevbImpSegmentStyle::validate(bool deep) const {
    Zkad::ErrorStatus es = TevbImpDictRecord::validate(deep);
    if (es != Zkad::eOk || !deep) return es;
    const ZkDbObject* owner = ownerObject();
    if (owner &&
        tevCheckObjectReference(owner, profileDefId_, TevbDbProfileDef::desc(), true) != Zkad::eOk)
        return Zkad::eReferenceInvalid;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegmentStyle::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpDictRecord::setObjectDefaults(owner);
    if (es != Zkad::eOk) return es;
    return data()->setObjectDefaults(owner);
}

// The default profile depends on whether the style is of the cable tray kind, which is asked by
// class name. Finding no default is not an error: the profile id stays as it was and the result is
// eOk.
Zkad::ErrorStatus TevbImpSegmentStyle::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpDictRecord::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId id;
    if (tevbRunDefaultProfileDef(db, tevbIsKindOfNamed(this, "TevbImpCableTrayStyle"), id) !=
        Zkad::eOk)
        return Zkad::eOk;
    return setProfileId(id);
}

// The three values of this level are left as they are; the scale goes to the base level and the
// part record.
Zkad::ErrorStatus TevbImpSegmentStyle::convertUnits(const TevScaleData& scale) {
    Zkad::ErrorStatus es = TevbImpDictRecord::convertUnits(scale);
    if (es != Zkad::eOk) return es;
    data()->convertUnits(scale);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The database object

#define TEV_OPS_FILE "tessaly45/run/segmentstyle.ops"
// These macros parameterise the include below and so must be defined before it.
#define TEV_OPS_DB TevbDbSegmentStyle
#define TEV_OPS_IMP TevbImpSegmentStyle
#include "tevbase/opsforward.inc"

// Gives a null id when there is no implementation object to read.
ZkDbObjectId TevbDbSegmentStyle::getProfileId() const {
    ZkDbObjectId id;
    if (const TevbImpSegmentStyle* imp = getImpForRead()) imp->getProfileId(id);
    return id;
}

Zkad::ErrorStatus TevbDbSegmentStyle::notify(const ZkDbObject* notifier, int kind) {
    return tevbStyleNotice(this, notifier, kind);
}

void TevbDbSegmentStyle::notifyRelated(ZkDbObject* notifier, int kind, int flag) {
    tevbStyleNotifyRelated<TevbDbDictRecord>(*this, notifier, kind, flag);
}

/*
 * Keeps a fitting's length, text and cached extents, and files, audits, scales and measures it on
 * top of the part base. Copying, reading from DWG, unit conversion and a change of style set
 * stale_; updateExtents then computes the box and records what it was computed from, and
 * getExtents serves that box while cacheStands holds. Reading an older drawing file sets a mark
 * that updateLegacyAnchor, on the database entity, later acts on and clears. New fittings come
 * from the style's createEntity.
 */
#include "runnel45/fitting/schematicpipefitting.h"

#include "tevbase/objectdefaults.h"

#include "runnel45/base/strings.h"
#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/family/memberdefaults.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/member/layerkey.h"
#include "tessaly45/mvpart/endpointextents.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/memberdefaults.h"
#include "tevbase/anchor.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/formatters.h"
#include "tevbase/objectcheck.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/tol.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

TEV_RX_DEFINE_FILED(TevbImpSchematicPipeFitting, TevbImpMvPartBase,
                    &zkrxCreate<TevbImpSchematicPipeFitting>)
TEV_RX_DEFINE_PERSISTENT(TevbDbSchematicPipeFitting, TevbDbMvPartBase,
                         &TevbDbSchematicPipeFitting::create)

namespace {

// The connection kind of pipes.
constexpr int32_t kPipeKind = 2;

} // namespace

double TevbImpSchematicPipeFitting::getLengthValue() const {
    return lengthValue_;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::setLengthValue(double value) {
    return setField(lengthValue_, value);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::getTextValue(std::string& out) const {
    out = textValue_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::setTextValue(const std::string& value) {
    return setField(textValue_, value);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::getAnnotationText(std::string& out) const {
    // The annotation text is the stored text value itself, so setTextValue changes both.
    out = textValue_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::getConnectionPoint(int32_t index,
                                                                  ZkGePoint3d& point) const {
    std::vector<ZkGePoint3d> points;
    Zkad::ErrorStatus es = getEndPoints(points);
    if (es != Zkad::eOk) return es;
    // The index counts from 1: with two end points, 1 gives points[0], 2 gives points[1], and 0 or
    // 3 gives eInvalidInput. Testing for less than 1 first also keeps a negative index from
    // turning into a huge size_t. The caller's point is written on success only.
    if (index < 1 || static_cast<size_t>(index) > points.size()) return Zkad::eInvalidInput;
    point = points[static_cast<size_t>(index) - 1];
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpMvPartBase::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevbImpSchematicPipeFitting::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    lengthValue_ = src->lengthValue_;
    textValue_ = src->textValue_;
    // The cached box and the re-anchoring mark are not copied. The box is computed for this
    // fitting at its next updateExtents.
    stale_ = true;
    return Zkad::eOk;
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpSchematicPipeFitting::walkDwg(Self& self, Io& io) {
    // The same body reads and writes, so the length comes before the text in both directions.
    // Swapping them, or putting a field between them without a version test, would misread
    // drawings already saved.
    io.real(self.lengthValue_);
    io.text(self.textValue_);
    // A file of version 44 sets the mark and one of version 45 does not; a filer of another kind
    // leaves the mark as it was. The if constexpr keeps these assignments out of the writing form,
    // where self is const.
    if constexpr (Io::isReading()) {
        // A fitting of an older drawing file is anchored again once the drawing is open.
        if (io.version() < 45 && io.filer()->filerType() == ZkDb::kFileFiler)
            self.legacyAnchorPending_ = true;
        self.stale_ = true;
    }
    return io.status();
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpMvPartBase>(this, desc(), filer);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpMvPartBase>(this, filer);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::dxfInFields(ZkDbDxfFiler* filer) {
    // With a file filer only the start of the level is read and its status returned; the length
    // and the text keep their values.
    if (filer->filerType() == ZkDb::kFileFiler) {
        int16_t version = 0;
        return tevDxfInBegin(filer, desc(), &version);
    }
    // Groups are matched by code, not by position. Both values go in through the setters, and a
    // setter's status goes back to the level reader.
    return tevDxfInGroups<TevbImpMvPartBase>(this, desc(), filer,
                                             [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
                                                 switch (item.groupCode) {
                                                 case 40:
                                                     return setLengthValue(item.real);
                                                 case 9:
                                                     return setTextValue(item.text);
                                                 default:
                                                     return Zkad::eEndOfObject;
                                                 }
                                             });
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::dxfOutFields(ZkDbDxfFiler* filer) const {
    // Refused before the base level is written, so a file filer does not receive part of a
    // fitting.
    if (filer->filerType() == ZkDb::kFileFiler) return Zkad::eNotImplementedYet;
    return tevDxfOutLevel<TevbImpMvPartBase>(this, desc(), filer, [&] {
        filer->writeDouble(40, lengthValue_);
        filer->writeString(9, textValue_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::audit(TevAuditInfo* info) {
    TevbImpMvPartBase::audit(info);
    ZkDbObject* owner = ownerObject();
    // Without an audit context or an owning entity there is nothing to report to and no database
    // to take defaults from, so the reference checks are left out.
    if (!info || !owner) return Zkad::eOk;
    ZkDbDatabase* db = owner->database();
    // A reference that is not of its class is reported under the fitting's own name for it; a
    // fixing audit takes the drawing's default (asked for only then: asking can make it).
    tevbAuditReference(
        info, owner, getStyleId(), TevbDbSchematicPipeFittingStyle::desc(),
        runnelText(kRunnelFittingStyleName),
        [db] { return TevbDictSchematicPipeFittingStyle::getDefaultId(db); },
        tevbUnlessNull([this](const ZkDbObjectId& id) { return setStyleId(id); }));
    // The system matters only to a fitting that can connect, so without connection components its
    // system id is left as it is, null or not.
    if (getConnectionComponentCount() < 1) return Zkad::eOk;
    tevbAuditReference(
        info, owner, getSystemId(), TevbDbPlumbingSystemDef::desc(),
        runnelText(kRunnelPlumbingSystemName),
        [db] { return TevbDictPlumbingSystemDef::getDefaultId(db); },
        tevbUnlessNull([this](const ZkDbObjectId& id) { return setSystemId(id); }));
    return Zkad::eOk;
}

void TevbImpSchematicPipeFitting::list(TevListWriter& out) const {
    TevbImpMvPartBase::list(out);
    const ZkDbObjectId system = getSystemId();
    // A null system prints no line, while the length and the text are printed even when they are 0
    // or empty.
    if (!system.isNull()) out.item(runnelText(kRunnelSystemLabel), system.asString());
    out.item(runnelText(kRunnelFittingLengthLabel), tevFormatLengthDefault(lengthValue_));
    out.item(runnelText(kRunnelFittingTextValueLabel), textValue_);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::setObjectDefaultsFor(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpMvPartBase::setObjectDefaultsFor(db);
    if (es != Zkad::eOk) return es;
    // Only null ids are filled, so a style set beforehand is kept; createEntity relies on this.
    tevbTakeDefaultStyleAndSystem(*this, db, &TevbDictSchematicPipeFittingStyle::getDefaultId,
                                  &TevbDictPlumbingSystemDef::getDefaultId);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpMvPartBase::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // The request changes either the scale or the length, not both. Without the flag, a part scale
    // of (2, 2, 1) and a request of (3, 3, 3) give (6, 6, 3) and the length stays. With it, a
    // length of 4 and a factor of 3 give 12 and this class leaves the part scale alone.
    if (!data.hasScale) {
        const ZkGeScale3d& s = getScale();
        setScale(ZkGeScale3d(data.scale.sx * s.sx, data.scale.sy * s.sy, data.scale.sz * s.sz));
    } else if (assertWriteEnabled()) {
        lengthValue_ *= data.lengthFactor();
    }
    stale_ = true;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::setStyleId(const ZkDbObjectId& id) {
    // Taken before the base call, since afterwards getStyleId can no longer tell what the style
    // was. Setting the same style again returns early and keeps the annotation blocks and the
    // cached box.
    const ZkDbObjectId old = getStyleId();
    Zkad::ErrorStatus es = TevbImpMvPartBase::setStyleId(id);
    if (es != Zkad::eOk || old == id) return es;
    // A new style brings its own annotation blocks; the old style's go.
    if (removeAllAnnotationBlocks() == Zkad::eOk) {
        // The vector owns the new blocks until release() hands each one to the fitting. The status
        // returned at the end stays that of the base's style change, whatever happens to the
        // blocks.
        std::vector<std::unique_ptr<TevbMvPartAnnotationBlock>> blocks;
        if (tevbMakeAnnotationBlocks(&id, partDrawing(), blocks) == Zkad::eOk)
            for (std::unique_ptr<TevbMvPartAnnotationBlock>& block : blocks)
                addAnnotationBlock(block.release());
    }
    stale_ = true;
    return es;
}

Zkad::ErrorStatus
TevbImpSchematicPipeFitting::getEndPoints(std::vector<ZkGePoint3d>& points) const {
    return tevbTopViewEndPoints(*this, points);
}

Zkad::ErrorStatus
TevbImpSchematicPipeFitting::computeConnectorPoints(std::vector<ZkGePoint3d>& points,
                                                    const TevbViewBlockMap&) const {
    // View definition 0 alone says how the connectors scale, whatever blocks are selected.
    return placeConnectorPoints(points, {{0, ZkDbObjectId()}}, tevbPartAnnotationScale(database()),
                                true);
}

std::vector<ZkGeMatrix3d>
TevbImpSchematicPipeFitting::viewBlockScales(const TevbMvPartViewDef& view, double s) const {
    return {tevbViewBlockScaleOnPartScale(view, s, getScale())};
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::syncConnectionComponents(const ZkDbObjectId& styleId,
                                                                        int32_t domain) {
    return syncInOwnDomain(styleId, domain, kPipeKind,
                           &TevbDictConnectorStyle::getDefaultPipeStyle);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::computeExtents(ZkGeBoundBlock3d& block) const {
    std::vector<ZkGePoint3d> ends;
    getEndPoints(ends);
    ZkGeBoundBlock3d base;
    // The base's version is named outright. A plain getExtents call would come back to this class,
    // which calls computeExtents while the cache does not stand, and the two would call each other
    // without end.
    Zkad::ErrorStatus es = TevbImpMvPartBase::getExtents(base);
    // Either source is enough on its own: this fails only when the base has no box and there are
    // no end points. End points (0, 0, 0) and (5, 0, 0) without a base box give a box of 5 by 1 by
    // 1, as the two flat sizes are taken as 1.
    if (es != Zkad::eOk && ends.empty()) return es;
    // A size within the point tolerance counts as flat.
    block = tevbEndPointExtents(*this, ends, es == Zkad::eOk ? &base : nullptr,
                                ZkGeContext::gTol.equalPoint());
    return Zkad::eOk;
}

bool TevbImpSchematicPipeFitting::cacheStands() const {
    return !stale_ && !isExtentsStale() && cachedSources_.stands();
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::getExtents(ZkGeBoundBlock3d& block) const {
    if (cacheStands()) {
        block = cached_;
        return Zkad::eOk;
    }
    // A box computed here is handed to the caller but not stored, since the method is const. Until
    // updateExtents runs, each further call computes it again.
    return computeExtents(block);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::getWorldExtents(ZkGeBoundBlock3d& block) const {
    return tevbPlacedPartExtents(*this, block);
}

ZkDbEntity* TevbImpSchematicPipeFitting::getConnectorPolyline() const {
    return tevbPartAxisLine(*this);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::updateExtents() {
    if (cacheStands()) return Zkad::eOk;
    // The cache may have stopped standing because of the base's mark or a changed source while
    // stale_ is still false. Setting it here keeps the old box out of use if the computation below
    // fails.
    stale_ = true;
    // The part base's box is made within the record: the box is computed from it. The fitting
    // itself is not among what its box stands on: its own changes mark it stale.
    cachedSources_.begin();
    TevbImpMvPartBase::updateExtents();
    ZkGeBoundBlock3d block;
    const Zkad::ErrorStatus es = computeExtents(block);
    if (es != Zkad::eOk) {
        // The unfinished record is dropped and stale_ stays true, so the next call tries again.
        cachedSources_.clear();
        return es;
    }
    cachedSources_.finish(ownerId());
    cached_ = block;
    // Cleared last, once the new box and the record of its sources are both in place.
    stale_ = false;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The database entity

#define TEV_OPS_FILE "runnel45/fitting/schematicpipefitting.ops"
#define TEV_OPS_DB TevbDbSchematicPipeFitting
#define TEV_OPS_IMP TevbImpSchematicPipeFitting
#include "tevbase/opsforward.inc"

Zkad::ErrorStatus TevbDbSchematicPipeFitting::getClassID(TevClassId& id) const {
    return runnelClassId(kRunnelFittingClassIdString, id);
}

void TevbDbSchematicPipeFitting::updateLegacyAnchor(ZkDbDatabase*) {
    TevbImpSchematicPipeFitting* imp = getImpForWrite();
    // The mark is cleared at the end, so a second call for the same fitting returns here and its
    // anchor is placed again only once.
    if (!imp || !imp->isLegacyAnchorPending()) return;
    TevDbAnchor* anchor = nullptr;
    if (openAnchor(anchor, ZkDb::kForWrite) == Zkad::eOk && anchor) {
        // The flag is cleared before onAnchorChanged, so the anchor is placed again with the flag
        // already off. Anchors of other kinds skip this and are still placed again.
        if (auto* member = TevbDbAnchorEntToBSMember::cast(anchor))
            member->setRotationChanged(false);
        onAnchorChanged(anchor);
        closeAnchor(anchor);
    }
    // Cleared also when the fitting has no anchor or the anchor does not open, so the pass is not
    // repeated for it.
    imp->clearLegacyAnchorPending();
}

// A free function, so that the app can hand it over as a callback when it starts. An object of
// another class gives eInvalidInput and is left untouched.
Zkad::ErrorStatus runnelUpdateFittingAnchor(ZkDbObject* object, ZkDbDatabase* db) {
    auto* fitting = TevbDbSchematicPipeFitting::cast(object);
    if (!fitting) return Zkad::eInvalidInput;
    fitting->updateLegacyAnchor(db);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// A new fitting of a style

TevbDbSchematicPipeFitting* TevbDbSchematicPipeFittingStyle::createEntity() const {
    // The new fitting is in no drawing yet: its defaults are the style's drawing's, the style
    // set first so that the drawing's default style is neither asked for nor made.
    auto* fitting = new TevbDbSchematicPipeFitting;
    ZkDbDatabase* db = database();
    // A style that is in no drawing has a null database; this step is then skipped, and the calls
    // below are given the null.
    if (db) fitting->setDatabaseDefaults(db);
    // Besides the id, this brings in the style's annotation blocks. The defaults that follow find
    // the style in place and fill in what is still null, such as the system.
    fitting->getImpForWrite()->setStyleId(objectId());
    tevSetDefaultsIfWritable(fitting, db);
    // No key is passed, so the fitting's own defaultLayerKey, "SchematicPipeFitting", decides its
    // layer.
    tevbApplyLayerKey(fitting, nullptr, db);
    return fitting;
}

#include "runnel45/fitting/schematicpipefitting.h"

#include "runnel45/base/strings.h"
#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/member/layerkey.h"
#include "tessaly45/mvpart/endpointextents.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/anchor.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/tol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

TEV_RX_DEFINE_FILED(TevbImpSchematicPipeFitting, TevbImpMvPartBase,
                    &TevbImpSchematicPipeFitting::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbSchematicPipeFitting, TevbDbMvPartBase,
                         &TevbDbSchematicPipeFitting::create)

namespace {

// The connection kind of pipes.
constexpr int32_t kPipeKind = 2;
// The annotation scale when the drawing gives none.
constexpr double kDefaultAnnotationScale = 12.0;

double annotationScale(const ZkDbDatabase* db) {
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return kDefaultAnnotationScale;
    const double s = tevbAnnotationScaleOf(db);
    return s > 0.0 ? s : kDefaultAnnotationScale;
}

ZkGeMatrix3d scaling(const ZkGeScale3d& s) {
    ZkGeMatrix3d m;
    return m.setToScaling(s);
}

TevClassId gFittingClassId{};

} // namespace

ZkRxObject* TevbImpSchematicPipeFitting::create() {
    return new TevbImpSchematicPipeFitting;
}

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
    out = textValue_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::getConnectionPoint(int32_t index,
                                                                  ZkGePoint3d& point) const {
    std::vector<ZkGePoint3d> points;
    Zkad::ErrorStatus es = getEndPoints(points);
    if (es != Zkad::eOk) return es;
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
    stale_ = true;
    return Zkad::eOk;
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpSchematicPipeFitting::walkDwg(Self& self, Io& io) {
    io.real(self.lengthValue_);
    io.text(self.textValue_);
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
    if (filer->filerType() == ZkDb::kFileFiler) {
        int16_t version = 0;
        return tevDxfInBegin(filer, desc(), &version);
    }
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
    if (!info || !owner) return Zkad::eOk;
    ZkDbDatabase* db = owner->database();
    Zkad::ErrorStatus why = tevCheckObjectReference(
        owner, getStyleId(), TevbDbSchematicPipeFittingStyle::desc(), false);
    if (why != Zkad::eOk) {
        tevAuditReport(info, owner, runnelText(kRunnelFittingStyleName), std::to_string(why));
        if (info->fixErrors()) {
            const ZkDbObjectId fallback = TevbDictSchematicPipeFittingStyle::getDefaultId(db);
            if (!fallback.isNull() && setStyleId(fallback) == Zkad::eOk) info->errorsFixed(1);
        }
    }
    if (getConnectionComponentCount() < 1) return Zkad::eOk;
    why = tevCheckObjectReference(owner, getSystemId(), TevbDbPlumbingSystemDef::desc(), false);
    if (why != Zkad::eOk) {
        tevAuditReport(info, owner, runnelText(kRunnelPlumbingSystemName), std::to_string(why));
        if (info->fixErrors()) {
            const ZkDbObjectId fallback = TevbDictPlumbingSystemDef::getDefaultId(db);
            if (!fallback.isNull() && setSystemId(fallback) == Zkad::eOk) info->errorsFixed(1);
        }
    }
    return Zkad::eOk;
}

void TevbImpSchematicPipeFitting::list(TevListWriter& out) const {
    TevbImpMvPartBase::list(out);
    const ZkDbObjectId system = getSystemId();
    if (!system.isNull()) out.item(runnelText(kRunnelSystemLabel), std::to_string(system.handle()));
    char number[64];
    std::snprintf(number, sizeof number, "%g", lengthValue_);
    out.item(runnelText(kRunnelFittingLengthLabel), number);
    out.item(runnelText(kRunnelFittingTextValueLabel), textValue_);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpMvPartBase::setObjectDefaults(owner);
    if (es != Zkad::eOk) return es;
    ZkDbDatabase* db = owner && owner->database() ? owner->database() : zkdbWorkingDatabase();
    if (getStyleId().isNull()) {
        const ZkDbObjectId id = TevbDictSchematicPipeFittingStyle::getDefaultId(db);
        if (!id.isNull()) setStyleId(id);
    }
    if (getSystemId().isNull()) {
        const ZkDbObjectId id = TevbDictPlumbingSystemDef::getDefaultId(db);
        if (!id.isNull()) setSystemId(id);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpMvPartBase::convertUnits(data);
    if (es != Zkad::eOk) return es;
    if (!data.hasScale) {
        const ZkGeScale3d& s = getScale();
        setScale(ZkGeScale3d(data.scale.sx * s.sx, data.scale.sy * s.sy, data.scale.sz * s.sz));
    } else if (assertWriteEnabled()) {
        lengthValue_ *= data.scale.sx;
    }
    stale_ = true;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::setStyleId(const ZkDbObjectId& id) {
    const ZkDbObjectId old = getStyleId();
    Zkad::ErrorStatus es = TevbImpMvPartBase::setStyleId(id);
    if (es != Zkad::eOk || old == id) return es;
    // A new style brings its own annotation blocks; the old style's go.
    if (removeAllAnnotationBlocks() == Zkad::eOk) {
        std::vector<std::unique_ptr<TevbMvPartAnnotationBlock>> blocks;
        if (tevbMakeAnnotationBlocks(&id, database(), blocks) == Zkad::eOk)
            for (std::unique_ptr<TevbMvPartAnnotationBlock>& block : blocks)
                addAnnotationBlock(block.release());
    }
    stale_ = true;
    return es;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::getEndPoints(std::vector<ZkGePoint3d>& points) const {
    return tevbTopViewEndPoints(*this, points);
}

Zkad::ErrorStatus
TevbImpSchematicPipeFitting::computeConnectorPoints(std::vector<ZkGePoint3d>& points,
                                                    const TevbViewBlockMap&) const {
    const ZkGeMatrix3d placed = placement();
    TevbDbMvPartBaseDef* def = openStyle();
    if (!def) return Zkad::eInvalidInput;
    const TevbDbMvPartBaseDef& cdef = *def;
    const double a = annotationScale(database());
    ZkGeScale3d s(1.0, 1.0, 1.0);
    if (const TevbMvPartViewDef* view = cdef.getViewDefCount() > 0 ? cdef.getViewDef(0) : nullptr) {
        if (view->usesAnnotationScale()) {
            const double r = view->getReferenceScale();
            const double c = tevbIsZero(r) ? a : a / r;
            s = ZkGeScale3d(s.sx * c, s.sy * c, s.sz * c);
        }
        if (view->usesOwnScale()) {
            const ZkGeScale3d& own = view->getScale();
            s = ZkGeScale3d(s.sx * own.sx, s.sy * own.sy, s.sz * own.sz);
        }
    }
    const ZkGeScale3d& part = getScale();
    if (!tevbIsZero(part.sx - 1.0)) s = ZkGeScale3d(s.sx * part.sx, s.sy * part.sy, s.sz * part.sz);
    const ZkGeScale3d used(tevbIsZero(s.sx) ? 1.0 : s.sx, tevbIsZero(s.sy) ? 1.0 : s.sy,
                           tevbIsZero(s.sz) ? 1.0 : s.sz);
    const ZkGeMatrix3d m = placed * scaling(used);
    for (int32_t i = 0; i < cdef.getConnectorCount(); ++i)
        if (const TevbMvPartConnector* c = cdef.getConnectorAt(i))
            points.push_back(m * c->getPosition());
    def->close();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::syncConnectionComponents(const ZkDbObjectId& styleId,
                                                                        int32_t domain) {
    ZkDbObjectId style = styleId;
    if (style.isNull()) {
        if (domain == 0) domain = kPipeKind;
        style = getConnectorStyleOfDomain(domain);
        if (style.isNull()) {
            ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
            TevbDictConnectorStyle::getDefaultPipeStyle(style, db);
        }
    }
    return TevbImpMvPartBase::syncConnectionComponents(style, domain == 0 ? kPipeKind : domain);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::computeExtents(ZkGeBoundBlock3d& block) const {
    std::vector<ZkGePoint3d> ends;
    getEndPoints(ends);
    ZkGeBoundBlock3d base;
    Zkad::ErrorStatus es = TevbImpMvPartBase::getExtents(base);
    if (es != Zkad::eOk && ends.empty()) return es;
    // A size within the point tolerance counts as flat.
    block = tevbEndPointExtents(*this, ends, es == Zkad::eOk ? &base : nullptr,
                                ZkGeContext::gTol.equalPoint());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::getExtents(ZkGeBoundBlock3d& block) const {
    if (!stale_) {
        block = cached_;
        return Zkad::eOk;
    }
    return computeExtents(block);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::getWorldExtents(ZkGeBoundBlock3d& block) const {
    return tevbPlacedPartExtents(*this, block);
}

Zkad::ErrorStatus TevbImpSchematicPipeFitting::updateExtents() {
    if (!isExtentsStale() && !stale_) return Zkad::eOk;
    TevbImpMvPartBase::updateExtents();
    ZkGeBoundBlock3d block;
    Zkad::ErrorStatus es = computeExtents(block);
    if (es != Zkad::eOk) return es;
    cached_ = block;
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
    if (gFittingClassId == TevClassId{}) {
        TevClassId parsed{};
        Zkad::ErrorStatus es = runnelClassId(kRunnelFittingClassIdString, parsed);
        if (es != Zkad::eOk) return es;
        gFittingClassId = parsed;
    }
    id = gFittingClassId;
    return Zkad::eOk;
}

void TevbDbSchematicPipeFitting::updateLegacyAnchor(ZkDbDatabase*) {
    TevbImpSchematicPipeFitting* imp = getImpForWrite();
    if (!imp || !imp->isLegacyAnchorPending()) return;
    TevDbAnchor* anchor = nullptr;
    if (openAnchor(anchor, ZkDb::kForWrite) == Zkad::eOk && anchor) {
        if (auto* member = TevbDbAnchorEntToBSMember::cast(anchor))
            member->setRotationChanged(false);
        onAnchorChanged(anchor);
        closeAnchor(anchor);
    }
    imp->clearLegacyAnchorPending();
}

Zkad::ErrorStatus runnelUpdateFittingAnchor(ZkDbObject* object, ZkDbDatabase* db) {
    auto* fitting = TevbDbSchematicPipeFitting::cast(object);
    if (!fitting) return Zkad::eInvalidInput;
    fitting->updateLegacyAnchor(db);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// A new fitting of a style

TevbDbSchematicPipeFitting* TevbDbSchematicPipeFittingStyle::createEntity() const {
    auto* fitting = new TevbDbSchematicPipeFitting;
    if (ZkDbDatabase* db = database()) fitting->setDatabaseDefaults(db);
    fitting->getImpForWrite()->setStyleId(objectId());
    tevbApplyLayerKey(fitting, nullptr);
    return fitting;
}

/*
 * Implements electrical parts that can be raised by an elevation, the devices built on them, and
 * the device styles and categories. The shared part base keeps the elevation and lifts extents and
 * bodies along the part's normal; devices add a text and a system id and file these together with
 * the elevation. Data read from an older drawing layout sets a flag on the device or style, and
 * upgradeLegacyData later turns it into the present form. Until a device is upgraded, its system
 * id is asked of and set through the base class, so code here must choose deliberately between
 * getSystemId() and the systemId_ field.
 */
#include "tessaly45/mvpart/device.h"

#include "tessaly45/family/memberdefaults.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/family/circuitproperties.h"
#include "tessaly45/family/familyrecord.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/member/layerkey.h"
#include "tessaly45/mvpart/endpointextents.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/formatters.h"
#include "tevbase/lengthformat.h"
#include "tevbase/dwgwalk.h"
#include "tevbenummap/enummap.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "tevmodeler/body.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ui/output.h"

#include <cmath>
#include <memory>

TEV_RX_DEFINE_FILED(TevbImpDevice, TevbImpMvPartBase, &zkrxCreate<TevbImpDevice>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDevice, TevbDbMvPartBase, &TevbDbDevice::create)
TEV_RX_DEFINE_FILED(TevbImpDeviceStyle, TevbImpMvPartBaseDef, &zkrxCreate<TevbImpDeviceStyle>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDeviceStyle, TevbDbMvPartBaseDef, &TevbDbDeviceStyle::create)
TEV_RX_DEFINE_FILED(TevbImpDeviceCategoryDef, TevbImpCollectionDef,
                    &zkrxCreate<TevbImpDeviceCategoryDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDeviceCategoryDef, TevbDbCollectionDef,
                         &TevbDbDeviceCategoryDef::create)
TEVB_DEFINE_DICT(TevbDictDeviceStyle, "TEVB_DEVICE_STYLES", TevbDbDeviceStyle, true)
TEVB_DEFINE_DICT(TevbDictDeviceCategoryDef, "TEVB_DEVICECATEGORYDEFS", TevbDbDeviceCategoryDef,
                 false)

namespace {

// Listing labels.
constexpr int kLabelElevation = 525;
constexpr int kLabelText = 526;
constexpr int kLabelFromCircuit = 522;
constexpr int kLabelCircuit = 523;
constexpr int kLabelDemandFactor = 524;
constexpr int kLabelLoad = 527;
constexpr int kLabelCircuitNumber = 528;
constexpr int kLabelVoltage = 530;
constexpr int kLabelSystemType = 529;

// A block from the corners, each side shorter than the tolerance made 1.
ZkGeBoundBlock3d boxOf(const ZkGePoint3d& min, const ZkGePoint3d& max) {
    // The box grows from min, so a widened side extends in the positive direction and is not
    // centred. Corners (0,0,0) and (10,0,0) give a box of 10 by 1 by 1 reaching (10,1,1).
    ZkGeVector3d d = max - min;
    if (d.x < kTevbTolerance) d.x = 1.0;
    if (d.y < kTevbTolerance) d.y = 1.0;
    if (d.z < kTevbTolerance) d.z = 1.0;
    return ZkGeBoundBlock3d(min, ZkGeVector3d(d.x, 0, 0), ZkGeVector3d(0, d.y, 0),
                            ZkGeVector3d(0, 0, d.z));
}

} // namespace

// Both upgrades below take the system type from here: the style's writes it to its connectors, the
// device's merges it with the type of its system definition. A kind not listed gives 101.
int32_t tevbDeviceKindSystemType(uint16_t kind) {
    switch (kind) {
    case 1027:
    case 2002:
        return kTevbMixedSystemType;
    case 2000:
    case 2001:
    case 2005:
        return kTevbPowerSystemType;
    default:
        return 101;
    }
}

// ---------------------------------------------------------------------------------------------
// What devices and panels share

Zkad::ErrorStatus TevbImpElecPartBase::setElevation(double elevation) {
    // An unchanged value succeeds before the write check, so it is accepted even when the part is
    // not open for write. The comparison is exact, without tolerance.
    if (elevation == elevation_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    elevation_ = elevation;
    noteGraphicsChanged();
    return Zkad::eOk;
}

// Joins the box of the end points with the base extents, in the part's own coordinates. When the
// base has no extents, the box of the end points stands alone and the call still succeeds.
Zkad::ErrorStatus TevbImpElecPartBase::endPointBox(ZkGeBoundBlock3d& block) const {
    std::vector<ZkGePoint3d> points;
    getEndPoints(points);
    const ZkGeMatrix3d toPart = placement().inverse();
    ZkGePoint3d min, max;
    for (size_t i = 0; i < points.size(); ++i) {
        const ZkGePoint3d p = toPart * points[i];
        // The first point seeds both corners; otherwise the default corners would take part in the
        // minimum and maximum and could stretch the box.
        if (i == 0) {
            min = max = p;
            continue;
        }
        min = ZkGePoint3d(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
        max = ZkGePoint3d(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
    }
    // A flat set of end points gets its thickness before the base extents are joined. End points
    // (0,0,0) and (4,0,0) become a box up to (4,1,1); with base extents from (1,-1,0) to (3,1,2)
    // the result runs from (0,-1,0) to (4,1,2).
    ZkGeBoundBlock3d own = boxOf(min, max);
    min = own.getMinPoint();
    max = own.getMaxPoint();
    ZkGeBoundBlock3d base;
    if (TevbImpMvPartBase::getExtents(base) == Zkad::eOk) {
        const ZkGePoint3d bmin = base.getMinPoint();
        const ZkGePoint3d bmax = base.getMaxPoint();
        min =
            ZkGePoint3d(std::min(min.x, bmin.x), std::min(min.y, bmin.y), std::min(min.z, bmin.z));
        max =
            ZkGePoint3d(std::max(max.x, bmax.x), std::max(max.y, bmax.y), std::max(max.z, bmax.z));
    }
    block = boxOf(min, max);
    return Zkad::eOk;
}

// Gives the extents at the raised position alone, unlike getGeomExtents, which covers the unraised
// position too. The part needs an owning object even when the elevation is zero.
Zkad::ErrorStatus TevbImpElecPartBase::getElevatedExtents(ZkGeBoundBlock3d& block) const {
    if (!ownerObject()) return Zkad::eInvalidInput;
    const Zkad::ErrorStatus es = getWorldExtents(block);
    if (es != Zkad::eOk) return es;
    if (!tevbIsZero(elevation_))
        block.transformBy(ZkGeMatrix3d::translation(normal().normal() * elevation_));
    return Zkad::eOk;
}

// The raised box is added to the base extents and does not replace them. A part from z 0 to 2 with
// an elevation of 10 along z gets extents from 0 to 12. If the world extents cannot be had, the
// base extents are returned as they are, with success.
Zkad::ErrorStatus TevbImpElecPartBase::getGeomExtents(ZkDbExtents& extents) const {
    const Zkad::ErrorStatus es = TevbImpMvPartBase::getGeomExtents(extents);
    if (es != Zkad::eOk || tevbIsZero(elevation_)) return es;
    ZkGeBoundBlock3d lifted;
    if (getWorldExtents(lifted) != Zkad::eOk) return es;
    lifted.transformBy(ZkGeMatrix3d::translation(normal().normal() * elevation_));
    ZkGePoint3d min, max;
    lifted.getMinMaxPoints(min, max);
    extents.addPoint(min);
    extents.addPoint(max);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpElecPartBase::buildViewBlockBody(Facetmodeler::Body& body) const {
    const Zkad::ErrorStatus es = TevbImpMvPartBase::buildViewBlockBody(body);
    if (es != Zkad::eOk || tevbIsZero(elevation_)) return es;
    if (!ownerObject()) return Zkad::eInvalidInput;
    // The inner normal() is the part's normal and the outer one makes it unit length, so the shift
    // is exactly elevation_ long. A negative elevation moves the body against the normal.
    body.transform(
        Facetmodeler::Transf3d(ZkGeMatrix3d::translation(normal().normal() * elevation_)));
    return Zkad::eOk;
}

// Connector indices start at 1: index 1 answers points[0], while 0 or a number above the count is
// refused. On failure point is left as it was.
Zkad::ErrorStatus TevbImpElecPartBase::getConnectorPoint(int32_t index, ZkGePoint3d& point) const {
    std::vector<ZkGePoint3d> points;
    const Zkad::ErrorStatus es = getEndPoints(points);
    if (es != Zkad::eOk) return es;
    if (index < 1 || index > static_cast<int32_t>(points.size())) return Zkad::eInvalidInput;
    point = points[static_cast<size_t>(index - 1)];
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpElecPartBase::setStyleId(const ZkDbObjectId& id) {
    // The old id has to be read before the base call replaces it; it decides whether the
    // annotation blocks are rebuilt. Setting the same style again leaves the existing blocks in
    // place.
    const ZkDbObjectId old = getStyleId();
    const Zkad::ErrorStatus es = TevbImpMvPartBase::setStyleId(id);
    if (es == Zkad::eOk && id != old && removeAllAnnotationBlocks() == Zkad::eOk) {
        // The new style's annotation blocks, made as every part makes them: centred, scaled with
        // the part and by the annotation scale, their texts kept as the view definitions say.
        std::vector<std::unique_ptr<TevbMvPartAnnotationBlock>> blocks;
        if (tevbMakeAnnotationBlocks(&id, partDrawing(), blocks) == Zkad::eOk)
            for (std::unique_ptr<TevbMvPartAnnotationBlock>& block : blocks)
                addAnnotationBlock(block.release());
    }
    // The box is marked stale whatever the outcome. The status returned is that of the style
    // change alone, so trouble with the annotation blocks does not show in it.
    markEndPointBoxStale();
    return es;
}

Zkad::ErrorStatus TevbImpElecPartBase::syncConnectionComponents(const ZkDbObjectId& styleId,
                                                                int32_t domain) {
    return syncInOwnDomain(styleId, domain, kTevbElectricDomain,
                           &tevbDefaultElectricConnectorStyle);
}

Zkad::ErrorStatus TevbImpElecPartBase::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpMvPartBase::copyFrom(other);
    if (es != Zkad::eOk) return es;
    // Only a part of the same class copies: then it is of this C++ class too.
    if (!other || other->isA() != isA()) return Zkad::eInvalidInput;
    const auto* src = static_cast<const TevbImpElecPartBase*>(other);
    elevation_ = src->elevation_;
    markEndPointBoxStale();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpElecPartBase::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpEndPointPart::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // With a length scale the elevation is converted like any other length: a factor of 25.4 turns
    // 10 into 254. Otherwise the elevation stays, and a part that scales when lengths are kept has
    // its scale multiplied axis by axis: (2,2,2) on (1,1,3) gives (2,2,6).
    if (data.hasScale) {
        elevation_ *= data.lengthFactor();
    } else if (scalesWhenLengthsKept()) {
        const ZkGeScale3d& s = getScale();
        es =
            setScale(ZkGeScale3d(data.scale.sx * s.sx, data.scale.sy * s.sy, data.scale.sz * s.sz));
        if (es != Zkad::eOk) return es;
    }
    markEndPointBoxStale();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Devices

Zkad::ErrorStatus TevbImpDevice::setDeviceText(const std::string& value) {
    if (value == text_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    text_ = value;
    return Zkad::eOk;
}

// While legacyData_ is set, systemId_ has not been read from the file, so the base class answers
// instead. setSystemId makes the same choice, which keeps the two in step.
ZkDbObjectId TevbImpDevice::getSystemId() const {
    return legacyData_ ? TevbImpMvPartBase::getSystemId() : systemId_;
}

Zkad::ErrorStatus TevbImpDevice::setSystemId(const ZkDbObjectId& id) {
    if (legacyData_) return TevbImpMvPartBase::setSystemId(id);
    // This comes before the null check, so setting null on a device whose id is already null
    // succeeds, while replacing a real id by null is refused. An id from another drawing is
    // refused too.
    if (id == systemId_) return Zkad::eOk;
    if (id.isNull()) return Zkad::eNullObjectId;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    systemId_ = id;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpDevice::getAnnotationText(std::string& out) const {
    out = text_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpDevice::computeConnectorPoints(std::vector<ZkGePoint3d>& points,
                                                        const TevbViewBlockMap& selection) const {
    return placeConnectorPoints(points, selection, partAnnotationScale(), true);
}

// The extra scale goes behind those of the base class, so their positions in the list do not
// change. A view that uses neither the annotation scale nor its own scale gets the base list
// alone.
std::vector<ZkGeMatrix3d> TevbImpDevice::viewBlockScales(const TevbMvPartViewDef& view,
                                                         double s) const {
    std::vector<ZkGeMatrix3d> scales = TevbImpElecPartBase::viewBlockScales(view, s);
    if (view.usesAnnotationScale() || view.usesOwnScale())
        scales.push_back(tevbViewBlockScaleOnPartScale(view, s, getScale()));
    return scales;
}

Zkad::ErrorStatus TevbImpDevice::copyFrom(const ZkRxObject* other) {
    const TevbImpDevice* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpElecPartBase>(*this, other, src);
    if (es != Zkad::eOk) return es;
    text_ = src->text_;
    legacyVoltage_ = src->legacyVoltage_;
    legacyLoad_ = src->legacyLoad_;
    systemId_ = src->systemId_;
    return Zkad::eOk;
}

// One body serves reading and writing, so the order of the calls is the file layout and must not
// change without a new version. Version 32 and below holds elevation, text, voltage and load; from
// version 33 on it is elevation, text and system id. The old branch is compiled for reading alone,
// so writing takes the new layout.
template <class Self, class Io> Zkad::ErrorStatus TevbImpDevice::walkDwg(Self& self, Io& io) {
    io.real(self.elevation_);
    io.text(self.text_);
    if constexpr (Io::isReading()) {
        if (!io.above(32)) {
            // The old layout: voltage and load; the system id is the connectors'.
            io.real(self.legacyVoltage_);
            io.real(self.legacyLoad_);
            // The legacy state starts only after a good read from a drawing file; reads through
            // other kinds of filer do not set it.
            if (io.ok() && io.filer()->filerType() == ZkDb::kFileFiler) self.legacyData_ = true;
            return io.status();
        }
    }
    io.hardPointer(self.systemId_);
    return io.status();
}

Zkad::ErrorStatus TevbImpDevice::dwgInFields(ZkDbDwgFiler* filer) {
    markEndPointBoxStale();
    // The level below is named as TevbImpMvPartBase, skipping TevbImpElecPartBase, because walkDwg
    // files elevation_ itself. Filing it in the shared base as well would put it in the stream
    // twice.
    return tevDwgInLevel<TevbImpMvPartBase>(this, desc(), filer);
}

Zkad::ErrorStatus TevbImpDevice::dwgOutFields(ZkDbDwgFiler* filer) const {
    // The new layout is written also while the legacy state lasts: the id the device answers.
    if (legacyData_) {
        // walkDwg writes the systemId_ field directly, so the id that getSystemId() answers is
        // placed there for the length of the write and the former value is put back afterwards.
        // Nothing may return between the two assignments, or a const write would leave the device
        // changed.
        auto* self = const_cast<TevbImpDevice*>(this);
        const ZkDbObjectId own = self->systemId_;
        self->systemId_ = getSystemId();
        const Zkad::ErrorStatus es = tevDwgOutLevel<TevbImpMvPartBase>(this, filer);
        self->systemId_ = own;
        return es;
    }
    return tevDwgOutLevel<TevbImpMvPartBase>(this, filer);
}

Zkad::ErrorStatus TevbImpDevice::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevbImpMvPartBase>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            filer->writeDouble(40, elevation_);
            filer->writeString(9, text_);
            // Written through getSystemId(), so a device still in the legacy state gives the id
            // held by its base class.
            filer->writeObjectId(341, getSystemId());
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpDevice::dxfInFields(ZkDbDxfFiler* filer) {
    if (tevbIsDxfFile(filer)) return tevbDxfFileRefused(filer, desc());
    markEndPointBoxStale();
    return tevDxfInGroups<TevbImpMvPartBase>(this, desc(), filer,
                                             [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
                                                 switch (g.groupCode) {
                                                 case 40:
                                                     return setElevation(g.real);
                                                 case 9:
                                                     return setDeviceText(g.text);
                                                 case 341:
                                                     // The id goes straight into the field: setSystemId
                                                     // would refuse a null id or one of another drawing,
                                                     // and would send it to the base class in the legacy
                                                     // state. Elevation and text do go through their
                                                     // setters, so the device must be open for write if
                                                     // they change.
                                                     systemId_ = g.id;
                                                     return Zkad::eOk;
                                                 default:
                                                     return Zkad::eEndOfObject;
                                                 }
                                             });
}

// Checks the style reference first and then the system reference, giving each a lookup for the
// default and a setter for the replacement. Without audit info or an owning object there is
// nothing to check against, and the call ends with success after the base audit.
Zkad::ErrorStatus
TevbImpElecPartBase::auditStyleAndSystem(TevAuditInfo* info, const ZkRxClass* styleClass,
                                         ZkDbObjectId (*defaultStyle)(ZkDbDatabase*),
                                         bool systemNeedsConnectors) {
    TevbImpMvPartBase::audit(info);
    ZkDbObject* owner = ownerObject();
    if (!info || !owner) return Zkad::eOk;
    ZkDbDatabase* db = owner->database();
    tevbAuditReference(
        info, owner, getStyleId(), styleClass, [&] { return defaultStyle(db); },
        tevbUnlessNull([this](const ZkDbObjectId& id) { return setStyleId(id); }));
    // A caller may ask that a part without connection components be let off the system check.
    // Devices pass false and so have their system checked regardless.
    if (systemNeedsConnectors && getConnectionComponentCount() == 0) return Zkad::eOk;
    tevbAuditReference(
        info, owner, getSystemId(), TevbDbElecSystemDef::desc(),
        [db] { return tevbDictionaryDefault<TevbDictElecSystemDef>(db); },
        tevbUnlessNull([this](const ZkDbObjectId& id) { return setSystemId(id); }));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpDevice::audit(TevAuditInfo* info) {
    return auditStyleAndSystem(info, TevbDbDeviceStyle::desc(),
                               &tevbDictionaryDefault<TevbDictDeviceStyle>, false);
}

void TevbImpDevice::collectReferences(TevReferenceCollector& ids) const {
    TevbImpMvPartBase::collectReferences(ids);
    ids.push_back(systemId_);
}

// The shallow check asks only that the system id is not null. The deep check has the reference
// tested against the dictionary record class and needs an owning object; without one it passes. A
// failure of the system check is reported as eReferenceInvalid, whatever the underlying status
// was.
Zkad::ErrorStatus TevbImpDevice::validate(bool deep) const {
    Zkad::ErrorStatus es = TevbImpMvPartBase::validate(deep);
    if (es != Zkad::eOk) return es;
    if (!deep) return systemId_.isNull() ? Zkad::eReferenceInvalid : Zkad::eOk;
    ZkDbObject* owner = ownerObject();
    if (!owner) return Zkad::eOk;
    return tevCheckObjectReference(owner, systemId_, TevbDbDictRecord::desc(), false) == Zkad::eOk
               ? Zkad::eOk
               : Zkad::eReferenceInvalid;
}

void TevbImpDevice::list(TevListWriter& out) const {
    TevbImpMvPartBase::list(out);
    const ZkDbObjectId system = getSystemId();
    if (!system.isNull()) out.item(tevbText(kTevbSystemLabel), system.asString());
    out.item(tevbText(kLabelElevation), tevFormatLengthDefault(elevation_));
    out.item(tevbText(kLabelText), text_);
    // Each connection, by its key: the name of its system type, its system definition and
    // circuit; a power connection also its circuit number, voltage, load and demand-factor style,
    // where -2 (a null style) means taken from the circuit.
    ZkDbObject* owner = ownerObject();
    // The items above come from the part itself; the connection properties below are read through
    // the owning object, so the listing stops here without one.
    if (!owner) return;
    TevbDynamicProperties properties(owner);
    const std::string fromCircuit = tevbText(kLabelFromCircuit);
    auto fixed2 = [](double v) { return tevFormatFixed(v, 2); };
    const int32_t count = getConnectionComponentCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbConnectionComponentMember* component = getConnectionComponent(i);
        if (!component) continue;
        // Properties are looked up by the component's key, not by its place i in the list. The two
        // need not be equal.
        const int32_t key = component->getKey();
        const std::string systemType = tevbSystemTypeName(component->getSystemType());
        if (!systemType.empty()) out.item(tevbText(kLabelSystemType), systemType);
        const ZkDbObjectId componentSystem = component->getSystemId();
        if (!componentSystem.isNull())
            out.item(tevbText(kTevbSystemLabel), componentSystem.asString());
        ZkDbObjectId circuit;
        if (properties.getObjectIdValue(kTevbCircuitProperty, key, circuit) == Zkad::eOk &&
            !circuit.isNull())
            out.item(tevbText(kLabelCircuit), circuit.asString());
        if (component->getSystemType() != kTevbPowerSystemType) continue;
        // The number starts at -1, the value that stands for none, and -1 is not listed. A value
        // of 12 is listed as 12, and the second sentinel as the text for taken from the circuit.
        int32_t number = -1;
        if (properties.getInt32Value(kTevbCircuitNumberProperty, key, number) == Zkad::eOk &&
            number != -1)
            out.item(tevbText(kLabelCircuitNumber),
                     number == tevbSecondSentinelInt ? fromCircuit : std::to_string(number));
        double voltage = -1.0;
        // Voltage follows the same two sentinels as the circuit number, but as a real it is
        // compared within the tolerance: -1 is left out and -2 is listed as taken from the
        // circuit.
        if (properties.getDoubleValue(kTevbCircuitRealProperty, key, voltage) == Zkad::eOk &&
            !tevbIsZero(voltage + 1.0))
            out.item(tevbText(kLabelVoltage),
                     tevbIsZero(voltage - tevbSecondSentinelInt) ? fromCircuit : fixed2(voltage));
        double load = 0.0;
        if (properties.getDoubleValue(kTevbLoadProperty, key, load) == Zkad::eOk && load > 0.0)
            out.item(tevbText(kLabelLoad), fixed2(load));
        ZkDbObjectId demand;
        // A null id is listed here, as taken from the circuit, whereas a null circuit above is
        // left out. The item is missing only when the property cannot be read.
        if (properties.getObjectIdValue(kTevbDemandFactorStyleProperty, key, demand) == Zkad::eOk)
            out.item(tevbText(kLabelDemandFactor),
                     demand.isNull() ? fromCircuit : demand.asString());
    }
}

Zkad::ErrorStatus TevbImpDevice::setObjectDefaultsFor(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpMvPartBase::setObjectDefaultsFor(db);
    if (es != Zkad::eOk) return es;
    tevbTakeDefaultStyleAndSystem(*this, db, &tevbDictionaryDefault<TevbDictDeviceStyle>,
                                  &tevbDictionaryDefault<TevbDictElecSystemDef>);
    return Zkad::eOk;
}

// The forwarders of the device's operation table.
#define TEV_OPS_FILE "tessaly45/mvpart/device.ops"
#define TEV_OPS_DB TevbDbDevice
#define TEV_OPS_IMP TevbImpDevice
#include "tevbase/opsforward.inc"

namespace {

// The voltage definition of one phase at voltage in drawing db: an existing one, or one added
// under an anonymous name.
void ensureVoltageDefinition(ZkDbDatabase* db, double voltage) {
    if (!db) return;
    TevbDictVoltageDefinition dict(db);
    if (!dict.isUsable()) return;
    for (const ZkDbObjectId& id : dict.entryIds()) {
        TevbDbVoltageDefinition* def = nullptr;
        if (TevbDbVoltageDefinition::openAndCast(def, id, ZkDb::kForRead) != Zkad::eOk) continue;
        // Only the first voltage is compared, and within the tolerance. The definition is closed
        // before the result is used, so neither path out of the loop leaves it open.
        const bool match = def->getPhaseCount() == 1 && tevbIsZero(def->getVoltage() - voltage);
        def->close();
        if (match) return;
    }
    auto* def = new TevbDbVoltageDefinition;
    def->setPhaseCount(1);
    def->setVoltage(voltage);
    def->setSecondVoltage(voltage);
    def->setThirdVoltage(voltage);
    ZkDbObjectId id;
    // Until the dictionary takes the definition it belongs to this function and is deleted on
    // failure. After a successful add it belongs to the drawing and may only be closed.
    if (dict.add("*A", def, id) != Zkad::eOk) {
        delete def;
        return;
    }
    def->close();
}

// The field of a connection's property at instance, added from a template when missing.
void addConnectionField(TevbPartCatalogData& data, int32_t propertyId, int32_t instance,
                        const TevbPartCatalogDataField& model) {
    TevbPartCatalogDataField* found = nullptr;
    // A field already present for this instance is left alone, so its value wins over the legacy
    // one and repeating the call adds nothing.
    if (data.findFieldInstance(propertyId, instance, found) && found) return;
    auto* field = new TevbPartCatalogDataField;
    field->copyFrom(&model);
    // Set after the copy so that the instance is the one asked for, whatever the template held.
    // The catalog data takes over the field only when addField succeeds.
    field->setInstance(instance);
    if (data.addField(field) != Zkad::eOk) delete field;
}

} // namespace

// Moves the old voltage, load and system id to where the present layout keeps them. It runs in two
// halves: up to clearLegacyData a failure leaves the device in its legacy state, so the upgrade
// can be tried again; after it the values are handed on to the system definition, the catalog data
// and the connection components. A device without legacy data succeeds at once.
Zkad::ErrorStatus TevbDbDevice::upgradeLegacyData() {
    TevbImpDevice* imp = getImpForWrite();
    if (!imp || !imp->hasLegacyData()) return Zkad::eOk;
    recordModified();
    imp->syncConnectionComponents(ZkDbObjectId(), 0);
    // Read while the legacy flag is still set, since the base class holds the id until then; once
    // the flag is cleared getSystemId() answers systemId_ instead.
    const ZkDbObjectId systemId = imp->getSystemId();
    const double load = imp->getLegacyLoad();
    const double voltage = imp->getLegacyVoltage();

    // The values are placed before the legacy state ends: a device whose values have no place
    // yet keeps them where they are.
    auto keepLegacy = [&](Zkad::ErrorStatus why) {
        zkuiOutput()->print("The device " + objectId().asString() +
                            " keeps its old electrical values: " + std::to_string(why) + "\n");
        return why;
    };
    const ZkDbObjectId styleId = imp->getStyleId();
    if (styleId.isNull()) return keepLegacy(Zkad::eNullObjectId);
    TevbDbDeviceStyle* style = nullptr;
    Zkad::ErrorStatus es = TevbDbDeviceStyle::openAndCast(style, styleId, ZkDb::kForRead);
    if (es != Zkad::eOk) return keepLegacy(es);
    const int32_t type = tevbDeviceKindSystemType(style->getDeviceKind());
    const TevbDbMvPartBaseDef& def = *style;
    TevbPartCatalogData* data = imp->getPartCatalogData();
    // Only the power type stores fields in the catalog data, so other types can go on without it.
    // This check is also what allows data to be dereferenced in the loop below.
    if (type == kTevbPowerSystemType && !data) {
        style->close();
        return keepLegacy(Zkad::eInvalidInput);
    }

    imp->clearLegacyData();
    // This must follow clearLegacyData: before it, setSystemId would pass the id to the base class
    // and systemId_ would stay unset.
    if (!systemId.isNull()) imp->setSystemId(systemId);

    bool systemOpened = false;
    TevbDbElecSystemDef* system = nullptr;
    if (!systemId.isNull() &&
        TevbDbElecSystemDef::openAndCast(system, systemId, ZkDb::kForRead) == Zkad::eOk) {
        systemOpened = true;
        const int32_t current = system->getSystemType();
        int32_t wanted = current;
        // A system without a type takes the device's. A power system used by a device of type 101
        // becomes mixed, while an already mixed system, an equal type or a mixed device leaves it
        // unchanged.
        if (current == 0)
            wanted = type;
        else if (current != kTevbMixedSystemType && current != type && type != kTevbMixedSystemType)
            wanted = kTevbMixedSystemType;
        if (wanted != current) {
            const Zkad::ErrorStatus up = system->upgradeOpen();
            // A system already open for write is accepted as well. If it cannot be opened for
            // write its type stays as it is, and the upgrade of the device carries on.
            if (up == Zkad::eOk || up == Zkad::eWasOpenedForWrite) system->setSystemType(wanted);
        }
        system->close();
    }
    if (systemOpened && type == kTevbPowerSystemType) {
        // In the device's own drawing: the one being opened need not be the working one.
        ensureVoltageDefinition(database() ? database() : zkdbWorkingDatabase(), voltage);
        TevbPartCatalogDataField voltageField, loadField, circuitField, factorField;
        voltageField.setPropertyId(kTevbCircuitRealProperty);
        voltageField.setDoubleValue(voltage);
        loadField.setPropertyId(kTevbLoadProperty);
        loadField.setDoubleValue(load);
        circuitField.setPropertyId(kTevbCircuitNumberProperty);
        // The old layout had no circuit number or demand factor, so both get the value that list()
        // shows as taken from the circuit: the second sentinel here and a null style id below.
        circuitField.setIntValue(tevbSecondSentinelInt);
        factorField.setPropertyId(kTevbDemandFactorStyleProperty);
        factorField.setObjectIdValue(ZkDbObjectId());
        // Field instances count from 1, connectors and components from 0. With three connectors of
        // which the second is not a power one, fields are added at instances 1 and 3, and
        // components 0 and 2 receive the system id.
        for (int32_t i = 1; i <= def.getConnectorCount(); ++i) {
            const TevbMvPartConnector* c = def.getConnectorAt(i - 1);
            if (!c || c->getSystemType() != kTevbPowerSystemType) continue;
            addConnectionField(*data, kTevbCircuitRealProperty, i, voltageField);
            addConnectionField(*data, kTevbLoadProperty, i, loadField);
            addConnectionField(*data, kTevbCircuitNumberProperty, i, circuitField);
            addConnectionField(*data, kTevbDemandFactorStyleProperty, i, factorField);
            if (TevbConnectionComponentMember* component = imp->getConnectionComponent(i - 1))
                component->setSystemId(systemId);
        }
    }
    // The style stays open until here because def refers to it and the loop reads its connectors.
    return style->close();
}

// ---------------------------------------------------------------------------------------------
// Device styles and categories

const ZkRxClass* TevbImpDeviceStyle::styleClass() const {
    return TevbDbDeviceStyle::desc();
}

void TevbImpDeviceStyle::dwgInExtra(ZkDbDwgFiler* filer, int16_t version) {
    // The limit matches walkDwg of the device, where versions up to 32 have the old layout. As
    // there, only a drawing file starts the legacy state.
    if (version < 33 && filer->filerType() == ZkDb::kFileFiler) legacyConnectors_ = true;
}

// The connectors of an old style get one system type, derived from the style's kind, overwriting
// what they held. The flag is cleared first, so a second call changes nothing.
Zkad::ErrorStatus TevbDbDeviceStyle::upgradeLegacyData() {
    TevbImpDeviceStyle* imp = getImpForWrite();
    if (!imp || !imp->hasLegacyConnectors()) return Zkad::eOk;
    recordModified();
    imp->clearLegacyConnectors();
    const int32_t type = tevbDeviceKindSystemType(imp->getKind());
    for (int32_t i = 0; i < imp->getConnectorCount(); ++i)
        if (TevbMvPartConnector* c = imp->getConnectorAt(i))
            c->setSystemType(static_cast<uint16_t>(type));
    return Zkad::eOk;
}

const ZkRxClass* TevbImpDeviceCategoryDef::memberClass() const {
    return TevbDbDeviceStyle::desc();
}

// ---------------------------------------------------------------------------------------------
// What the part categories share

Zkad::ErrorStatus TevbImpPartCategoryBase::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpCollectionDef::copyFrom(other);
    if (es != Zkad::eOk) return es;
    // A source of a derived class is accepted too, unlike the part copy above, which asks for the
    // very same class.
    return other && other->isKindOf(isA()) ? Zkad::eOk : Zkad::eInvalidInput;
}

// A level without fields of its own. The four filing functions must keep matching: a field added
// to a writer needs its counterpart in the reader. isA() gives the class of the actual category,
// as this base is shared.
Zkad::ErrorStatus TevbImpPartCategoryBase::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpCollectionDef>(this, isA(), filer,
                                               [](TevDwgReader& io) { return io.status(); });
}

Zkad::ErrorStatus TevbImpPartCategoryBase::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpCollectionDef>(this, filer,
                                                [](TevDwgWriter& io) { return io.status(); });
}

Zkad::ErrorStatus TevbImpPartCategoryBase::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevbImpCollectionDef>(this, isA(), filer,
                                               [&](int16_t) { return filer->filerStatus(); });
}

Zkad::ErrorStatus TevbImpPartCategoryBase::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpCollectionDef>(this, isA(), filer,
                                                [&] { return filer->filerStatus(); });
}

// The style is opened just to compare its class with memberClass(), which the concrete category
// supplies, and is closed before the id is added. An id that cannot be opened is answered like one
// of the wrong class.
Zkad::ErrorStatus TevbImpPartCategoryBase::addMember(const ZkDbObjectId& id) {
    ZkDbObject* style = nullptr;
    if (zkdbOpenObject(style, id, ZkDb::kForRead) != Zkad::eOk) return Zkad::eInvalidInput;
    const bool fits = style->isKindOf(memberClass());
    style->close();
    return fits ? addMemberId(id) : Zkad::eInvalidInput;
}

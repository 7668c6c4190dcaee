#include "tessaly45/space/ezone.h"

#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/dxfgroups.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/space/espace.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/notices.h"
#include "tevbase/preferences.h"
#include "tevbase/registries.h"
#include "tevdisplay/dispprops.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/referrers.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/finite.h"

#include <algorithm>
#include <cmath>

TEV_RX_DEFINE_FILED(TevbImpEZone, TevImpGeo, &zkrxCreate<TevbImpEZone>)
TEV_RX_DEFINE_PERSISTENT(TevbDbEZone, TevDbGeo, &TevbDbEZone::create)

#define TEV_OPS_FILE "tessaly45/space/ezone.ops"
#define TEV_OPS_DB TevbDbEZone
#define TEV_OPS_IMP TevbImpEZone
#include "tevbase/opsforward.inc"

namespace {

constexpr int kZoneNameString = 717;
constexpr int kZoneClassIdString = 31;
TevClassId gZoneClassId{};

// Sums a member value over the members; a member that does not open ends the sum with its
// status and 0.
template <class T, class Get>
Zkad::ErrorStatus sumOver(const std::vector<ZkDbObjectId>& ids, T& out, Get get) {
    out = T{};
    for (const ZkDbObjectId& id : ids) {
        TevbDbESpace* space = nullptr;
        Zkad::ErrorStatus es = TevbDbESpace::openAndCast(space, id, ZkDb::kForRead);
        if (es != Zkad::eOk) {
            out = T{};
            return es;
        }
        out += get(*space);
        space->close();
    }
    return Zkad::eOk;
}

template <class T> bool sameValue(T a, T b) {
    if constexpr (std::is_floating_point_v<T>)
        return tevbToleranceEqual(a, b, kTevbTolerance);
    else
        return a == b;
}

template <class Get> auto firstValue(const std::vector<ZkDbObjectId>& ids, Get get, bool& opened) {
    using T = decltype(get(std::declval<const TevbDbESpace&>()));
    opened = false;
    TevbDbESpace* space = nullptr;
    if (ids.empty() || TevbDbESpace::openAndCast(space, ids.front(), ZkDb::kForRead) != Zkad::eOk)
        return T{};
    opened = true;
    T v = get(*space);
    space->close();
    return v;
}

template <class Get> bool variesOver(const std::vector<ZkDbObjectId>& ids, Get get) {
    bool opened = false;
    const auto first = firstValue(ids, get, opened);
    if (!opened) return false;
    for (size_t i = 1; i < ids.size(); ++i) {
        TevbDbESpace* space = nullptr;
        if (TevbDbESpace::openAndCast(space, ids[i], ZkDb::kForRead) != Zkad::eOk) continue;
        const auto v = get(*space);
        space->close();
        if (!sameValue(v, first)) return true;
    }
    return false;
}

template <class T, class Get>
Zkad::ErrorStatus commonValue(const std::vector<ZkDbObjectId>& ids, T& out, Get get) {
    out = T{};
    if (ids.empty() || variesOver(ids, get)) return Zkad::eOk;
    TevbDbESpace* space = nullptr;
    Zkad::ErrorStatus es = TevbDbESpace::openAndCast(space, ids.front(), ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    out = get(*space);
    space->close();
    return Zkad::eOk;
}

template <class Set> Zkad::ErrorStatus setOnAll(const std::vector<ZkDbObjectId>& ids, Set set) {
    for (const ZkDbObjectId& id : ids) {
        TevbDbESpace* space = nullptr;
        Zkad::ErrorStatus es = TevbDbESpace::openAndCast(space, id, ZkDb::kForWrite);
        if (es != Zkad::eOk) return es;
        es = set(*space);
        space->close();
        // A member that refuses the value ends the sweep as a failing open does.
        if (es != Zkad::eOk) return es;
    }
    return Zkad::eOk;
}

} // namespace

ZkDbObjectId tevbZoneOfSpace(const ZkDbObjectId& spaceId) {
    std::vector<ZkDbObjectId> referrers;
    std::vector<int> marks;
    if (zkdbFindReferringObjects(spaceId, referrers, marks) != Zkad::eOk) return ZkDbObjectId();
    for (size_t i = 0; i < referrers.size(); ++i) {
        // A marked referrer is an erased one: it no longer holds the space.
        if (i < marks.size() && marks[i] != 0) continue;
        const ZkDbObjectId& id = referrers[i];
        TevbDbEZone* zone = nullptr;
        if (TevbDbEZone::openAndCast(zone, id, ZkDb::kForRead) != Zkad::eOk) continue;
        const std::vector<ZkDbObjectId> members = zone->getMemberIds();
        zone->close();
        if (std::find(members.begin(), members.end(), spaceId) != members.end()) return id;
    }
    return ZkDbObjectId();
}

// ---------------------------------------------------------------------------------------------
// TevbImpEZone

TevbImpEZone::TevbImpEZone() = default;
TevbImpEZone::~TevbImpEZone() = default;

TevbPartCatalogData* TevbImpEZone::getPartData() {
    return data();
}

std::string TevbImpEZone::getName() const {
    return name_;
}

Zkad::ErrorStatus TevbImpEZone::setName(const std::string& name) {
    return setField(name_, name);
}

std::vector<ZkDbObjectId> TevbImpEZone::getMemberIds() const {
    return memberIds_;
}

int32_t TevbImpEZone::getMemberCount() const {
    return static_cast<int32_t>(memberIds_.size());
}

Zkad::ErrorStatus TevbImpEZone::addMember(const ZkDbObjectId& spaceId) {
    if (!database() || spaceId.isNull()) return Zkad::eNullObjectId;
    // A space of another drawing is none of this zone's (nor is its zone this drawing's).
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(spaceId); es != Zkad::eOk) return es;
    if (std::find(memberIds_.begin(), memberIds_.end(), spaceId) != memberIds_.end())
        return Zkad::eDuplicateKey;
    {
        TevbDbESpace* space = nullptr;
        if (TevbDbESpace::openAndCast(space, spaceId, ZkDb::kForRead) != Zkad::eOk)
            return Zkad::eInvalidInput;
        space->close();
    }
    const ZkDbObjectId oldZone = tevbZoneOfSpace(spaceId);
    if (!oldZone.isNull() && oldZone != ownerId()) {
        TevbDbEZone* zone = nullptr;
        if (TevbDbEZone::openAndCast(zone, oldZone, ZkDb::kForWrite) != Zkad::eOk)
            return Zkad::eInvalidInput;
        Zkad::ErrorStatus es = zone->removeMember(spaceId);
        zone->close();
        if (es != Zkad::eOk) return es;
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    memberIds_.push_back(spaceId);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpEZone::removeMember(const ZkDbObjectId& spaceId) {
    auto it = std::find(memberIds_.begin(), memberIds_.end(), spaceId);
    if (it == memberIds_.end()) return Zkad::eKeyNotFound;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    memberIds_.erase(it);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpEZone::removeAllMembers() {
    if (memberIds_.empty()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    memberIds_.clear();
    return Zkad::eOk;
}

double TevbImpEZone::getBoundaryOffset() const {
    return boundaryOffset_;
}

Zkad::ErrorStatus TevbImpEZone::setTurnedOver(bool turned) {
    if (turned == isTurnedOver()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Only the bit it owns: the byte's other bits stay as they were filed.
    flags_ = static_cast<uint8_t>(turned ? flags_ | kTurnedOverBit : flags_ & ~kTurnedOverBit);
    recordGraphicsModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpEZone::setBoundaryOffset(double offset) {
    if (!std::isfinite(offset)) return Zkad::eInvalidInput;
    if (std::fabs(offset - boundaryOffset_) <= kTevbSpaceTolerance) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    boundaryOffset_ = offset;
    recordGraphicsModified();
    return Zkad::eOk;
}

#define TEVB_ZONE_SUM(NAME, T, EXPR)                                                               \
    Zkad::ErrorStatus TevbImpEZone::NAME(T& out) const {                                           \
        return sumOver(memberIds_, out, [](const TevbDbESpace& s) -> T { return EXPR; });          \
    }
TEVB_ZONE_SUM(getTotalArea, double, s.getImpForRead() ? s.getImpForRead()->getArea(1) : 0.0)
TEVB_ZONE_SUM(getTotalVolume, double, s.getVolume())
TEVB_ZONE_SUM(getTotalFlow, double, s.getFlow())
TEVB_ZONE_SUM(getTotalPercentFlow, double, s.getPercentFlow())
TEVB_ZONE_SUM(getTotalShareCount, int32_t, s.getShareCount())
TEVB_ZONE_SUM(getTotalDesignValue1, double, s.getDesignValue1())
TEVB_ZONE_SUM(getTotalDesignValue2, double, s.getDesignValue2())
#undef TEVB_ZONE_SUM

#define TEVB_ZONE_COMMON(GETTER, VARIES, SETTER, T, EXPR, SET)                                     \
    Zkad::ErrorStatus TevbImpEZone::GETTER(T& out) const {                                         \
        return commonValue(memberIds_, out, [](const TevbDbESpace& s) -> T { return EXPR; });      \
    }                                                                                              \
    bool TevbImpEZone::VARIES() const {                                                            \
        return variesOver(memberIds_, [](const TevbDbESpace& s) -> T { return EXPR; });            \
    }                                                                                              \
    Zkad::ErrorStatus TevbImpEZone::SETTER(T v) {                                                  \
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;                                       \
        return setOnAll(memberIds_, [v](TevbDbESpace& s) { return s.SET(v); });                    \
    }
TEVB_ZONE_COMMON(getChangeRate, changeRateVaries, setChangeRate, double, s.getChangeRate(),
                 setChangeRate)
TEVB_ZONE_COMMON(getFlowPercent, flowPercentVaries, setFlowPercent, int32_t, s.getFlowPercent(),
                 setFlowPercent)
TEVB_ZONE_COMMON(getFlowPerShare, flowPerShareVaries, setFlowPerShare, double, s.getFlowPerShare(),
                 setFlowPerShare)
TEVB_ZONE_COMMON(getFlowPerArea, flowPerAreaVaries, setFlowPerArea, double, s.getFlowPerArea(),
                 setFlowPerArea)
TEVB_ZONE_COMMON(getDesignValue3, designValue3Varies, setDesignValue3, double, s.getDesignValue3(),
                 setDesignValue3)
TEVB_ZONE_COMMON(getDesignValue4, designValue4Varies, setDesignValue4, double, s.getDesignValue4(),
                 setDesignValue4)
#undef TEVB_ZONE_COMMON

Zkad::ErrorStatus TevbImpEZone::copyFrom(const ZkRxObject* other) {
    const auto* src = TevbImpEZone::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (src == this) return Zkad::eOk;
    Zkad::ErrorStatus es = TevImpGeo::copyFrom(other);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    data()->copyFrom(src->partData_.get());
    name_ = src->name_;
    boundaryOffset_ = src->boundaryOffset_;
    flags_ = src->flags_;
    recordGraphicsModified();
    return es;
}

// The members a zone read back keeps: no null id (a member the read could not name: a
// write-block leaves the ids of the spaces not copied with the zone null) and, for a copy
// within a drawing, none that another zone lists: a space not copied with the zone keeps
// its id, and it stays the member of the zone it belongs to.
void TevbImpEZone::keepOwnMembers(ZkDbDwgFiler* filer) {
    std::vector<ZkDbObjectId> kept;
    kept.swap(memberIds_);
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [](const ZkDbObjectId& id) { return id.isNull(); }),
               kept.end());
    // The filer's kind is asked only when there is something to sort out.
    if (!kept.empty() && (filer->filerType() == ZkDb::kDeepCloneFiler ||
                          filer->filerType() == ZkDb::kWblockCloneFiler)) {
        const ZkDbObjectId self = ownerId();
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const ZkDbObjectId& id) {
                                      const ZkDbObjectId zone = tevbZoneOfSpace(id);
                                      return !zone.isNull() && zone != self;
                                  }),
                   kept.end());
    }
    memberIds_.swap(kept);
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpEZone::walkDwg(Self& self, Io& io) {
    io.idList(self.memberIds_, TevIdKind::SoftPointer);
    if constexpr (Io::isReading())
        if (io.ok()) self.keepOwnMembers(io.filer());
    io.text(self.name_);
    io.real(self.boundaryOffset_);
    io.int8(self.flags_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpEZone, TevImpGeo)

// The zone's plain DXF groups, after its members' ids (330 each).
template <class Self, class Visit> void TevbImpEZone::dxfGroups(Self& self, Visit&& visit) {
    visit(1, self.name_);
    visit(40, self.boundaryOffset_);
    visit(280, self.flags_);
}

Zkad::ErrorStatus TevbImpEZone::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevImpGeo>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        tevbWriteDxfGroups(filer, [&](auto&& visit) {
            visit(330, tevbDxfEachId(memberIds_));
            dxfGroups(*this, visit);
        });
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpEZone::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevImpGeo>(
        this, desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            std::vector<ZkDbObjectId> members;
            const Zkad::ErrorStatus es = tevbReadDxfGroups(filer, [&](auto&& visit) {
                visit(330, tevbDxfEachId(members));
                dxfGroups(*this, visit);
            });
            if (es != Zkad::eOk) return es;
            memberIds_ = std::move(members);
            return Zkad::eOk;
        });
}

void TevbImpEZone::collectReferences(TevReferenceCollector& ids) const {
    TevImpGeo::collectReferences(ids);
    data()->collectReferences(ids);
    for (const ZkDbObjectId& id : memberIds_)
        if (!id.isNull()) ids.push_back(id);
}

Zkad::ErrorStatus TevbImpEZone::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevImpGeo::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    TevPreferenceReader reader(db, tevbApplication(), "EZone", 0, 1);
    setBoundaryOffset(reader.readDouble("BoundaryOffset", reader.isImperial() ? 4.0 : 100.0));
    return setName(tevLoadString(tevbResourceModule(), kZoneNameString));
}

Zkad::ErrorStatus TevbImpEZone::convertUnits(const TevScaleData& data) {
    setBoundaryOffset(std::fabs(data.scale.sx) * boundaryOffset_);
    return TevImpGeo::convertUnits(data);
}

// ---------------------------------------------------------------------------------------------
// TevbDbEZone

Zkad::ErrorStatus TevbDbEZone::dwgInFields(ZkDbDwgFiler* filer) {
    // What the writer below writes: the curve level, the pair's id word (-1: no filing id), the
    // shell's version word, then the implementation. The pair's own reader would take the
    // implementation straight after the id word.
    TevFilerScope scope(filer, this, desc());
    Zkad::ErrorStatus es = ZkDbCurve::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    int32_t classId = -1;
    es = filer->readInt32(&classId);
    if (es != Zkad::eOk) return es;
    if (classId >= 0)
        return tevClassOfPersistentId(classId) ? Zkad::eWrongObjectType : Zkad::eMakeMeProxy;
    es = dwgInVersion(filer);
    if (es != Zkad::eOk || !imp()) return es;
    return imp()->dwgInFields(filer);
}

Zkad::ErrorStatus TevbDbEZone::dwgOutFields(ZkDbDwgFiler* filer) const {
    // The levels as the pair and the shell write them, but the implementation (which has no
    // filing id: the pair's id word says -1) written once, after the shell's version word,
    // where the reader above takes it.
    Zkad::ErrorStatus es = ZkDbCurve::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeInt32(-1);
    es = tevDwgOutVersion(filer);
    if (es != Zkad::eOk || !imp()) return es;
    return imp()->dwgOutFields(filer);
}

namespace {

// A carried unit normal whose z is no more than this stands upright: the rest is the round-off
// of the transforms that carried it.
constexpr double kUprightNormalZ = 1e-12;
// The z an upright mirrored zone's normal takes when its carried z is 0: below 0, so that it
// reads as mirrored, and too small to tilt the zone's plane.
constexpr double kMirroredUprightZ = 1e-300;

} // namespace

ZkGeMatrix3d tevbZoneTransform(const TevbDbEZone* zone) {
    if (!zone) return ZkGeMatrix3d();
    ZkGeVector3d normal = zone->normal();
    if (normal.length() <= 0) normal = ZkGeVector3d::kZAxis;
    normal = normal.normal();
    const ZkGeVector3d up = normal.z < 0 ? -normal : normal;
    ZkGeVector3d x = tevHatchReferenceDirection(up);
    x.transformBy(ZkGeMatrix3d::rotation(zone->rotation(), up));
    const ZkGeVector3d y = up.crossProduct(x);
    ZkGeMatrix3d m;
    m.setCoordSystem(zone->location(), x, y, normal);
    return m;
}

ZkGeMatrix3d tevbZoneCarriedFrame(const TevbDbEZone* zone) {
    ZkGeMatrix3d frame = tevbZoneTransform(zone);
    const TevbImpEZone* imp = zone ? zone->getImpForRead() : nullptr;
    if (!imp || !imp->isTurnedOver()) return frame;
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    frame.getCoordSystem(origin, x, y, z);
    return frame.setCoordSystem(origin, x, -y, -z);
}

Zkad::ErrorStatus TevbDbEZone::transformBy(const ZkGeMatrix3d& xform) {
    if (!zkgeUsable(xform)) return Zkad::eInvalidInput;
    if (!xform.isUniScaledOrtho()) return Zkad::eTransformRefused;
    TevbImpEZone* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    // The frame carried is the one the zone was carried to (turned over or not), so that the
    // opposite transform brings back the frame it had.
    const ZkGeMatrix3d frame = tevbZoneCarriedFrame(this);
    const ZkGePoint3d location = xform * imp->location();
    const double offset = imp->getBoundaryOffset() * xform.scale();
    if (!zkgeUsable(location) || !zkgeUsable(offset)) return Zkad::eInvalidInput;
    // The new axes; a transform that mirrors turns a plain zone into a mirrored one and back. The
    // mirror image of a zone is the zone seen from its other side: a mirroring transform carries
    // the frame turned a half turn about its x axis, so that a zone in plan mirrored in plan
    // stays facing as it did, and mirrored and turned it stands alike in either order. A frame
    // carried to face the other way from above is drawn seen from above: the zone is then turned
    // over (its normal is the carried axis reversed).
    const bool mirroring = xform.det() < 0.0;
    const ZkGeVector3d x = (xform * frame.getCsXAxis()).normal();
    const ZkGeVector3d axis = ((mirroring ? -1.0 : 1.0) * (xform * frame.getCsZAxis())).normal();
    const bool mirrored = (frame.det() < 0.0) != mirroring;
    ZkGeVector3d up = axis.z < 0 ? -axis : axis;
    ZkGeVector3d normal = mirrored ? -up : up;
    if (std::fabs(axis.z) <= kUprightNormalZ) {
        // Upright: which side is up is round-off, and a normal's z of exactly 0 cannot say that
        // the zone is mirrored. The side the carried frame faces is kept, and the normal's z is
        // given the sign that reads as the mirror the determinants say (below 0 when mirrored).
        normal = axis;
        normal.z = mirrored ? -std::max(std::fabs(axis.z), kMirroredUprightZ) : std::fabs(axis.z);
        up = mirrored ? -normal : normal;
    }
    imp->setLocation(location);
    imp->setNormal(normal);
    imp->setRotation(tevHatchReferenceDirection(up).angleTo(x, up));
    imp->setTurnedOver(normal.dotProduct(axis) < 0.0);
    imp->setBoundaryOffset(offset);
    recordGraphicsModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbEZone::getClassID(TevClassId& id) const {
    return tevbCachedClassId(gZoneClassId, kZoneClassIdString, id);
}

void TevbDbEZone::notifyRelated(ZkDbObject* object, int kind, int flag) {
    if (isErased() || flag != 0 || kind != kTevNoticeErased) return;
    dropMemberObject(object, true);
}

Zkad::ErrorStatus TevbDbEZone::dropMemberObject(ZkDbObject* object, bool drop) {
    if (!object || object->isA() != TevbDbESpace::desc() || !drop) return Zkad::eOk;
    if (!isWriteEnabled()) return Zkad::eWasNotOpen;
    return removeMember(object->objectId());
}

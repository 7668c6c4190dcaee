// The fitting anchor: its data, filing and small operations, and its placement (evaluate,
// re-anchoring from a new point, transformation and mirroring).

#include "tessaly45/anchor/anchors.h"
#include "tessaly45/base/filedcode.h"
#include "tessaly45/base/readrecord.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/anchor/anchortools.h"
#include "tessaly45/base/strides.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/base/classid.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/member/member.h"
#include "tessaly45/member/nearestconnector.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/geo.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/profile.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <string>

TEV_RX_DEFINE_FILED(TevbImpAnchorFittingToCurve, TevImpAnchorToRef,
                    &zkrxCreate<TevbImpAnchorFittingToCurve>)
TEV_RX_DEFINE_PERSISTENT(TevbDbAnchorFittingToCurve, TevDbAnchorToRef,
                         &TevbDbAnchorFittingToCurve::create)

#define TEV_OPS_FILE "tessaly45/anchor/curveanchor.ops"
#define TEV_OPS_DB TevbDbAnchorFittingToCurve
#define TEV_OPS_IMP TevbImpAnchorFittingToCurve
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "tessaly45/anchor/anchorfitting.ops"
#define TEV_OPS_DB TevbDbAnchorFittingToCurve
#define TEV_OPS_IMP TevbImpAnchorFittingToCurve
#include "tevbase/opsforward.inc"

namespace {

const char* const kFittingAnchorClassId = "{6C1D3F40-2A7B-4E51-9C0D-1A2B3C4D5E03}";

double pointTol() {
    return ZkGeContext::gTol.equalPoint();
}

// The shape code is filed as the 16 bits of a UInt16; a value read above 3 is the signed value
// of the same bits, so a written -3 reads back as -3.
int32_t shapeFromFiled(uint16_t bits) {
    return bits > 3 ? static_cast<int32_t>(static_cast<int16_t>(bits)) : bits;
}

} // namespace

TevbImpAnchorFittingToCurve::TevbImpAnchorFittingToCurve() = default;

TevbImpAnchorFittingToCurve::~TevbImpAnchorFittingToCurve() = default;

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::copyFrom(const ZkRxObject* other) {
    const TevbImpAnchorFittingToCurve* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpAnchorToRef>(*this, other, src);
    if (es != Zkad::eOk) return es;
    profile_.reset();
    if (src->profile_) {
        profile_ = std::make_unique<TevProfile>();
        profile_->copyFrom(src->profile_.get());
        tevAdoptEmbedded(this, profile_.get());
    }
    copyCurveAnchorFrom(*src);
    width_ = src->width_;
    height_ = src->height_;
    takeoffPoint_ = src->takeoffPoint_;
    offset_ = src->offset_;
    alignment_ = src->alignment_;
    side_ = src->side_;
    shape_ = src->shape_;
    return Zkad::eOk;
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpAnchorFittingToCurve::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es;
    if constexpr (Io::isReading()) {
        es = tevReadEmbeddedObject(io.filer(), self.profile_,
                                   [] { return std::make_unique<TevProfile>(); });
        if (es == Zkad::eOk && self.profile_) tevAdoptEmbedded(&self, self.profile_.get());
        if (es == Zkad::eOk) es = self.position_.dwgInFields(io.filer());
    } else {
        es = tevWriteEmbeddedObject(io.filer(), self.profile_.get());
        if (es == Zkad::eOk) es = self.position_.dwgOutFields(io.filer());
    }
    if (es != Zkad::eOk) return es;
    io.real(self.width_);
    io.real(self.height_);
    io.point3d(self.takeoffPoint_);
    io.real(self.offset_);
    io.int16As(self.alignment_);
    io.int16As(self.side_);
    io.real(self.zRotation_);
    io.real(self.xRotation_);
    io.real(self.yRotation_);
    io.int32(self.flags_);
    if (io.above(33)) tevbWalkFiledCode(io, self.shape_, shapeFromFiled);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpAnchorFittingToCurve, TevImpAnchorToRef)

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpAnchorToRef>(
        this, TevbImpAnchorFittingToCurve::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            // The profile: a presence group, then its own groups.
            ZkDbDxfItem item;
            Zkad::ErrorStatus es = filer->readItem(&item);
            if (es != Zkad::eOk) return es;
            if (item.groupCode != 290) return Zkad::eBadDxfSequence;
            if (item.integer != 0) {
                auto profile = std::make_unique<TevProfile>();
                es = profile->dxfInFields(filer);
                if (es != Zkad::eOk) return es;
                profile_ = std::move(profile);
                tevAdoptEmbedded(this, profile_.get());
            } else {
                profile_.reset();
            }
            es = position_.dxfInFields(filer);
            if (es != Zkad::eOk) return es;
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) {
                switch (g.groupCode) {
                case 10:
                    takeoffPoint_ = g.point;
                    return Zkad::eOk;
                case 40:
                    width_ = g.real;
                    return Zkad::eOk;
                case 41:
                    height_ = g.real;
                    return Zkad::eOk;
                case 42:
                    return setOffset(g.real);
                case 50:
                    return setZRotation(g.real);
                case 51:
                    return setXRotation(g.real);
                case 52:
                    return setYRotation(g.real);
                case 63:
                    shape_ = static_cast<int16_t>(g.integer);
                    return Zkad::eOk;
                case 73:
                    side_ = static_cast<int16_t>(g.integer);
                    return Zkad::eOk;
                case 79:
                    alignment_ = static_cast<int16_t>(g.integer);
                    return Zkad::eOk;
                case 90:
                    flags_ = static_cast<int32_t>(g.integer);
                    return Zkad::eOk;
                default:
                    return Zkad::eEndOfObject;
                }
            });
        });
}

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpAnchorToRef>(
        this, TevbImpAnchorFittingToCurve::desc(), filer, [&]() -> Zkad::ErrorStatus {
            filer->writeBool(290, profile_ != nullptr);
            Zkad::ErrorStatus es = Zkad::eOk;
            if (profile_) es = profile_->dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            es = position_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            filer->writeDouble(40, width_);
            filer->writeDouble(41, height_);
            filer->writePoint3d(10, takeoffPoint_);
            filer->writeDouble(42, offset_);
            filer->writeInt16(79, static_cast<int16_t>(alignment_));
            filer->writeInt16(73, static_cast<int16_t>(side_));
            filer->writeDouble(50, zRotation_);
            filer->writeDouble(51, xRotation_);
            filer->writeDouble(52, yRotation_);
            filer->writeInt32(90, flags_);
            filer->writeUInt16(63, static_cast<uint16_t>(shape_));
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpAnchorToRef::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // Only a conversion that carries a scale scales the run's cross-section: the profile by the
    // scale's x and y factors, the sizes and the offset as lengths.
    if (data.hasScale) {
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
        const double f = data.lengthFactor();
        if (profile_) profile_->scale(data.scale.sx, data.scale.sy);
        width_ *= f;
        height_ *= f;
        offset_ *= f;
    }
    return position_.convertUnits(data);
}

// Accessors

namespace {

// A setter of a value the placement depends on: nothing when the value counts as the stored one
// (same), else the value stored and the rebuild flag raised.
template <class T>
Zkad::ErrorStatus setAndRaise(TevImpObj* imp, T& field, T value, bool same, bool& flag) {
    if (same) return Zkad::eOk;
    if (!imp->assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = value;
    flag = true;
    return Zkad::eOk;
}

// A rotation: nothing within 1e-8.
Zkad::ErrorStatus setRotation(TevImpObj* imp, double& field, double value, bool& flag) {
    return setAndRaise(imp, field, value, tevbToleranceEqual(field, value, kTevbTolerance), flag);
}

} // namespace

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::setZRotation(double angle) {
    return setRotation(this, zRotation_, angle, rebuild_);
}
Zkad::ErrorStatus TevbImpAnchorFittingToCurve::setYRotation(double angle) {
    return setRotation(this, yRotation_, angle, rebuild_);
}
Zkad::ErrorStatus TevbImpAnchorFittingToCurve::setXRotation(double angle) {
    return setRotation(this, xRotation_, angle, xRotationRebuild_);
}
double TevbImpAnchorFittingToCurve::getProfileWidth() const {
    return width_;
}
double TevbImpAnchorFittingToCurve::getProfileHeight() const {
    return height_;
}
ZkGePoint3d TevbImpAnchorFittingToCurve::getTakeoffPoint() const {
    return takeoffPoint_;
}
double TevbImpAnchorFittingToCurve::getOffset() const {
    return offset_;
}

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::setOffset(double offset) {
    return setAndRaise(this, offset_, offset, std::fabs(offset - offset_) <= pointTol(), rebuild_);
}

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::setAlignmentCode(int32_t code) {
    return setAndRaise(this, alignment_, code, code == alignment_, rebuild_);
}

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::setSideCode(int32_t code) {
    return setAndRaise(this, side_, code, code == side_, rebuild_);
}

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::setProfile(TevProfile* profile) {
    std::unique_ptr<TevProfile> owned(profile);
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    profile_.reset();
    if (!owned) return Zkad::eOk;
    tevAdoptEmbedded(this, owned.get());
    profile_ = std::move(owned);
    ZkGePoint2d lo, hi;
    if (!profile_->getExtents(lo, hi)) return Zkad::eOk;
    const double w = hi.x - lo.x;
    height_ = hi.y - lo.y;
    if (std::fabs(w - width_) <= pointTol()) {
        rebuild_ = false;
    } else {
        width_ = w;
        rebuild_ = true;
    }
    profile_->move(ZkGeVector2d(-(lo.x + hi.x) * 0.5, -(lo.y + hi.y) * 0.5));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::reverseMeasuring(const TevDbEntity* entity) {
    return reverseFrom(entity, TevbDbAnchorFittingToCurve::cast(ownerObject()) != nullptr, true);
}

double TevbImpAnchorFittingToCurve::getReferenceThickness(const ZkDbObject* reference) const {
    return TevbDbBuildingServiceMember::cast(reference) ? height_ : 0.0;
}

double TevbImpAnchorFittingToCurve::getReferenceWidth(const ZkDbObject* reference) const {
    if (TevbDbBuildingServiceMember::cast(reference)) return width_;
    return TevbImpCurveAnchor::getReferenceWidth(reference);
}

// ---------------------------------------------------------------------------------------------
// Placement

void TevbImpAnchorFittingToCurve::rederiveDistance(const ZkDbCurve* curve, const ZkGePoint3d& point,
                                                   double lo, double hi) {
    const NearerEnd n = nearerEnd(curve, point, lo, hi);
    setDistanceFrom(n, std::max(n.d, 0.0));
}

namespace {

// When the reference is a run: the anchor takes the shape code and a copy of the profile of the
// run's connector nearest to point; anything else, or a profile definition that does not open,
// changes nothing.
void takeRunProfile(TevbImpAnchorFittingToCurve& anchor, const ZkDbCurve* reference,
                    const ZkGePoint3d& point) {
    const auto* member = TevbDbBuildingServiceMember::cast(reference);
    ZkDbObjectId profileId;
    if (!member || tevbNearestConnectorProfile(*member, point, profileId) != Zkad::eOk) return;
    tevbReadRecordById<TevbDbProfileDef>(&profileId, [&](TevbDbProfileDef& def) {
        anchor.setShapeCode(def.getShapeType());
        if (const TevProfile* profile = def.getProfile()) {
            auto copy = std::make_unique<TevProfile>();
            copy->copyFrom(profile);
            anchor.setProfile(copy.release());
        }
        return Zkad::eOk;
    });
}

// After the fitting's distance was re-derived: moves it on until the anchor point the placement
// takes (the extents t turned, measured on measure with the reference normal) lies where point
// does along the curve. The wall lies across the path at the anchor point, so the fitting stands
// where that point is. A flip negates the axes about the origin, which the rules take as the
// edges swapped about it.
void settleFittingDistance(TevbImpAnchorFittingToCurve& anchor, const ZkDbCurve* measure,
                           const ZkGeVector3d& normal, const TevbTurnedExtents& t,
                           const ZkGePoint3d& point) {
    const double width = t.turnedHi.x - t.turnedLo.x;
    const double startOffset = t.turnedLo.x - t.p.x;
    tevbSettleDistance(anchor.position(), measure, point, width, 0.0, anchor.isFlippedX(),
                       [&](ZkGePoint3d& origin, ZkGeVector3d& x) {
                           ZkGeVector3d y, z = normal;
                           return anchor.computeCurveFrame(measure, width, startOffset, origin, x,
                                                           y, z);
                       });
}

ZkGeMatrix3d frameMatrix(const ZkGePoint3d& o, const ZkGeVector3d& x, const ZkGeVector3d& y,
                         const ZkGeVector3d& z) {
    ZkGeMatrix3d f;
    f.setCoordSystem(o, x, y, z);
    return f;
}

} // namespace

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::evaluate(TevGeoPlacement& e) {
    ZkDbDatabase* db = nullptr;
    ZkDbCurve* curve =
        openForEvaluation(e, TevbDbAnchorFittingToCurve::cast(ownerObject()) != nullptr, db);
    if (!curve) return Zkad::eOk;
    TevDbEntity* entity = e.entity();
    TevOrientedBox box;
    if (!entity || getEntityExtents(entity, box) != Zkad::eOk) {
        curve->close();
        return Zkad::eOk;
    }
    markCurrentWhenMovedTogether(entity, db);
    const ZkGePoint3d localOrigin = e.getTransform() * e.origin;
    TevbTurnedExtents t;
    tevbTurnExtents(box, localOrigin, xRotation_, yRotation_, zRotation_, t);
    const double zExt = t.hi.z - t.lo.z;
    const double yExt = t.hi.y - t.lo.y;
    const ZkGePoint3d oldOrigin = e.origin;
    bool hasTakeoff = false;
    ZkGePoint3d c = tevbReferenceOffset(entity, hasTakeoff);
    const bool keep = hasFlag(kTevbAnchorRotationChanged) || hasFlag(kTevbAnchorCurrent);
    const double width = t.turnedHi.x - t.turnedLo.x;
    const double startOffset = t.turnedLo.x - t.p.x;
    if (!hasTakeoff && tevbIsZero(startOffset) &&
        position_.getReferencePoint() == TevAnchorCurvePosition::kOrigin)
        c.x = width * 0.5;
    bool deleteMeasure = false;
    ZkDbCurve* measure = getMeasureCurve(curve, deleteMeasure);
    if (!measure) {
        curve->close();
        setAnchorCurrent(false);
        return Zkad::eOk;
    }
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z = getReferenceNormal(curve);
    // Where the frame cannot be had (a fitting wider than its arc) the fitting stays as it
    // stands: placing it on the wall of its own frame would move it at every evaluation.
    if (!computeCurveFrame(measure, width, startOffset, origin, x, y, z)) {
        curve->close();
        if (deleteMeasure) delete measure;
        setAnchorCurrent(false);
        return Zkad::eOk;
    }
    const ZkGePoint3d anchorPoint = origin;
    // A fitting anchored to a run and not re-anchored yet has no profile of the run: it takes the
    // one a re-anchoring would take, so that its first placement stands on the wall where every
    // later one puts it (placed on the path first, it stepped onto the wall at its first edit,
    // mirrored or moved on its own).
    if (!profile_) {
        TevWriteUpgrade upgrade(ownerObject());
        if (upgrade.ok()) takeRunProfile(*this, curve, anchorPoint);
    }
    const ZkGeMatrix3d frame = frameMatrix(anchorPoint, x, y, z);
    tevbTurnFrame(xRotation_, yRotation_, zRotation_, x, y, z);
    const ZkGeVector3d cw = x * c.x + y * c.y + z * c.z;
    if (hasFlag(kTevbAnchorRotationChanged)) rebuild_ = true;
    placeOnRunWall(origin, measure, frame, anchorPoint, yExt, zExt,
                   TevbDbFitting::cast(entity) ? entity : nullptr);
    if (isFlippedX()) x = -x;
    if (isFlippedY()) y = -y;
    if (isFlippedZ()) z = -z;
    // A fitting the wall placement put off its path belongs on the wall: found on the path (its
    // run moved across by the wall's distance) it does not stand in its place, and keeping it
    // there would leave it on the run's axis.
    const bool onWall = !zkgeSamePoint(origin, anchorPoint);
    // A fitting standing where its anchor places it keeps the anchor's distance: measured again
    // from where it stands it would move on an arc at every evaluation.
    const bool standsPlaced =
        oldOrigin.distanceTo(origin) <=
        tevbLengthTolerance(std::max({width, yExt, zExt, 1.0}), oldOrigin.asVector().length());
    ZkGePoint3d near;
    if (!keep && !onWall && !standsPlaced &&
        measure->getClosestPointTo(oldOrigin, near) == Zkad::eOk) {
        const ZkGePoint3d standing = oldOrigin + cw;
        if ((near - standing).length() < std::fabs(cw.x) + 1e-6) {
            origin = oldOrigin;
            TevWriteUpgrade upgrade(ownerObject());
            if (upgrade.ok()) {
                rederiveDistance(measure, standing, t.turnedLo.x, t.turnedHi.x);
                settleFittingDistance(*this, measure, getReferenceNormal(curve), t, oldOrigin);
            }
        }
    }
    curve->close();
    if (deleteMeasure) delete measure;
    e.setFrame(origin, x, y, z);
    setAnchorCurrent(false);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::updateFromLocation(const ZkGePoint3d& point,
                                                                  TevGeoPlacement& e) {
    TevbRelocation r;
    Zkad::ErrorStatus es =
        openRelocation(point, e, TevbDbAnchorFittingToCurve::cast(ownerObject()) != nullptr, r);
    if (es != Zkad::eOk || r.deferred) return es;
    takeRunProfile(*this, r.curve, point);
    es = measureRelocation(e, r);
    if (es != Zkad::eOk) return es;
    const TevbTurnedExtents& t = r.t;
    const double yExt = t.turnedHi.y - t.turnedLo.y;
    const double zExt = t.turnedHi.z - t.turnedLo.z;
    ZkGePoint3d near = point;
    r.measure->getClosestPointTo(point, near);
    rederiveDistance(r.measure, near, t.turnedLo.x, t.turnedHi.x);
    settleFittingDistance(*this, r.measure, getReferenceNormal(r.curve), t, near);
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z = getReferenceNormal(r.curve);
    // The frame the next evaluation places the fitting by: the same width and start-edge offset.
    computeCurveFrame(r.measure, t.turnedHi.x - t.turnedLo.x, t.turnedLo.x - t.p.x, origin, x, y,
                      z);
    placeOnRunWall(takeoffPoint_, r.measure, frameMatrix(origin, x, y, z), near, yExt, zExt,
                   nullptr);
    r.finish();
    setAnchorCurrent(true);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpAnchorFittingToCurve::applyMirror(int referenceTransformed,
                                                           TevDbEntity* entity,
                                                           const ZkGeMatrix3d& m) {
    bool sideZero = false;
    bool reversesZ = false;
    if (!referenceTransformed && entity) {
        ZkGeMatrix3d ecs;
        entity->getEcs(ecs);
        const ZkGeVector3d ex = ecs.getCsXAxis().normal(), ey = ecs.getCsYAxis().normal();
        const ZkGeVector3d ez = ecs.getCsZAxis().normal();
        const ZkGeVector3d xt = m * ex;
        bool sameX = true;
        ZkGeVector3d zr;
        bool haveZr = false;
        if (ZkDbCurve* curve = openReferenceCurve()) {
            if (const auto* geo = TevDbEntity::cast(curve)) {
                ZkGeMatrix3d refEcs;
                if (geo->getEcs(refEcs) == Zkad::eOk) {
                    const ZkGeVector3d x2 = refEcs.getCsXAxis(), z2 = refEcs.getCsZAxis();
                    sameX = (m * x2).dotProduct(x2) >= 0.0;
                    reversesZ = (m * z2).dotProduct(z2) < 0.0;
                    zr = m * z2;
                    haveZr = true;
                }
            }
            curve->close();
        }
        if (!sameX) {
            const double p = xt.dotProduct(ey);
            sideZero = side_ == 0;
            bool turn = false;
            if (haveZr && zr.isParallelTo(ez)) {
                if (tevbIsZero(p)) {
                    setFlagBit(kTevbAnchorFlipY, !isFlippedY());
                    return Zkad::eOk;
                }
                turn = p > 0.0;
            } else {
                turn = p < 0.0 || tevbIsZero(p);
            }
            if (turn) {
                ZkGeVector3d x0 = ex;
                x0.rotateBy(-zRotation_, ez);
                zRotation_ = x0.angleTo(xt, ez);
                setFlagBit(kTevbAnchorRotationChanged, true);
                setFlagBit(kTevbAnchorFlipY, !isFlippedY());
                return Zkad::eOk;
            }
        }
    }
    rebuild_ = true;
    if (sideZero && side_ == 0) {
        zRotation_ = kTevHalfTurn - zRotation_;
        setFlagBit(kTevbAnchorFlipY, !isFlippedY());
    } else {
        xRotation_ = reversesZ ? kTevFullTurn - xRotation_ : kTevHalfTurn - xRotation_;
    }
    auto swapAlignment = [&](int32_t a, int32_t b) {
        if (alignment_ == a)
            alignment_ = b;
        else if (alignment_ == b)
            alignment_ = a;
        else
            offset_ = -offset_;
    };
    if (reversesZ) {
        if (side_ == 1 || side_ == 2)
            side_ = 3 - side_;
        else if (side_ == 3 || side_ == 4)
            swapAlignment(1, 2);
    } else {
        if (side_ == 3 || side_ == 4)
            side_ = 7 - side_;
        else if (side_ == 1 || side_ == 2)
            swapAlignment(3, 4);
    }
    setAnchorCurrent(true);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbDbAnchorFittingToCurve

Zkad::ErrorStatus TevbDbAnchorFittingToCurve::getClassID(TevClassId& id) const {
    static TevClassId cache{};
    return tevbCachedClassIdFromText(cache, kFittingAnchorClassId, id);
}

#include "zelcor45/objects/block.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <cmath>
#include <memory>
#include <string>

TEV_RX_DEFINE_FILED(TevbImpColBlock, TevbImpColObject, &TevbImpColBlock::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColBlock, TevbDbColObject, &TevbDbColBlock::create)

namespace {

ZkDbDatabase* databaseOf(const TevImpObj* imp) {
    ZkDbObject* owner = tevImpDbObject(imp);
    return owner ? owner->database() : nullptr;
}

// A new, empty block record for a block object's entities, under the first free name of the
// form "ZELCOR_BLOCK_<n>" (the layouts' "*" names are not for new
// blocks). The search is bounded: a drawing that has used up the names gets 23.
Zkad::ErrorStatus createBlockRecord(ZkDbDatabase* db, ZkDbObjectId& id) {
    constexpr int kMaxNames = 100000;
    for (int n = 1; n <= kMaxNames; ++n) {
        const std::string name = "ZELCOR_BLOCK_" + std::to_string(n);
        ZkDbObjectId existing;
        if (zkdbBlockIdByName(db, name, existing) == Zkad::eOk) continue;
        return zkdbCreateBlock(db, name, ZkGePoint3d::kOrigin, id);
    }
    return Zkad::eDuplicateKey;
}

// The level's version since the placed frame is filed.
constexpr int16_t kBlockFrameVersion = 46;

// Whether the frame turns nothing: its axes are the world's (a translation at most).
bool turnsNothing(const ZkGeMatrix3d& m) {
    constexpr double kTol = 1e-12;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs(m(r, c) - (r == c ? 1.0 : 0.0)) > kTol) return false;
    return true;
}

// What a file may give for a placed frame: finite, its origin within the coordinates the
// drawing can hold, its axes unit, at right angles and right-handed (a rigid motion), so that
// neither its inverse nor what it places can overflow or scale the entities.
bool isPlacedFrame(const ZkGePoint3d& origin, const ZkGeVector3d& x, const ZkGeVector3d& y,
                   const ZkGeVector3d& z) {
    constexpr double kMaxCoordinate = 1e15;
    constexpr double kTol = 1e-6;
    for (double c : {origin.x, origin.y, origin.z})
        if (!(std::fabs(c) <= kMaxCoordinate)) return false;
    for (const ZkGeVector3d* a : {&x, &y, &z})
        for (double c : {a->x, a->y, a->z})
            if (!std::isfinite(c)) return false;
    for (const ZkGeVector3d* a : {&x, &y, &z})
        if (std::fabs(a->length() - 1.0) > kTol) return false;
    if (std::fabs(x.dotProduct(y)) > kTol || std::fabs(y.dotProduct(z)) > kTol ||
        std::fabs(z.dotProduct(x)) > kTol)
        return false;
    return (x.crossProduct(y) - z).length() <= kTol;
}

} // namespace

Zkad::ErrorStatus TevbImpColBlock::copyFrom(const ZkRxObject* other) {
    TevbImpColObject::copyFrom(other);
    const TevbImpColBlock* src = TevbImpColBlock::cast(other);
    if (!src) return Zkad::eInvalidInput;
    modifierId_ = src->modifierId_;
    workPlaneId_ = src->workPlaneId_;
    blockId_ = src->blockId_;
    faceIndex_ = src->faceIndex_;
    alongNormal_ = src->alongNormal_;
    // The copy shares the record, so it shares the frame its entities lie in.
    placedFrame_ = src->placedFrame_;
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColBlock::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    for (const ZkDbObjectId& id : {workPlaneId_, modifierId_})
        if (!id.isNull()) ids.push_back(id);
    return TevbImpColObject::registerDependencies(ids);
}
template <class Self, class Io> Zkad::ErrorStatus TevbImpColBlock::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.blockId_);
    io.hardPointer(self.modifierId_);
    io.hardPointer(self.workPlaneId_);
    io.int16As(self.faceIndex_);
    io.flag(self.alongNormal_);
    // From version 46: the placed frame, as its origin and its three axes.
    if constexpr (Io::isReading()) {
        if (!io.above(kBlockFrameVersion - 1)) {
            self.placedFrame_.setToIdentity();
            return io.status();
        }
        ZkGePoint3d origin;
        ZkGeVector3d x, y, z;
        io.point3d(origin);
        io.vector3d(x);
        io.vector3d(y);
        io.vector3d(z);
        if (!io.ok()) return io.status();
        if (!isPlacedFrame(origin, x, y, z)) return Zkad::eFilerError;
        self.placedFrame_.setCoordSystem(origin, x, y, z);
    } else {
        ZkGePoint3d origin;
        ZkGeVector3d x, y, z;
        self.placedFrame_.getCoordSystem(origin, x, y, z);
        io.point3d(origin);
        io.vector3d(x);
        io.vector3d(y);
        io.vector3d(z);
    }
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColBlock)

int TevbImpColBlock::getCurrentVersion() const {
    return kBlockFrameVersion;
}
Zkad::ErrorStatus TevbImpColBlock::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevbImpColObject>(
        this, desc(), filer, [this](TevDwgReader& io) { return walkDwgIn(*this, io); },
        kBlockFrameVersion);
}
Zkad::ErrorStatus TevbImpColBlock::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpColObject>(
        this, filer, [this](TevDwgWriter& io) { return walkDwgOut(*this, io); },
        kBlockFrameVersion);
}

// A record with nothing measurable in it has no box: its extents' status, the box untouched.
Zkad::ErrorStatus TevbImpColBlock::blockExtents(ZkGeBoundBlock3d& extents) const {
    if (blockId_.isNull()) return Zkad::eNullObjectId;
    ZkDbBlockTableRecord* record = nullptr;
    const Zkad::ErrorStatus es = zkdbOpenObject(record, blockId_, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    ZkDbExtents box;
    const Zkad::ErrorStatus measured = record->getGeomExtents(box);
    record->close();
    if (measured != Zkad::eOk || box.isEmpty())
        return measured != Zkad::eOk ? measured : Zkad::eNotApplicable;
    extents.set(box.minPoint, box.maxPoint);
    return Zkad::eOk;
}

// Before any placement the frame is identity and this is blockExtents. A frame that only moves
// takes the world box back by its translation; a turning frame measures a copy of each entity
// taken back into it (the world box of turned entities is not their own box).
Zkad::ErrorStatus TevbImpColBlock::ownExtents(ZkGeBoundBlock3d& extents) const {
    if (turnsNothing(placedFrame_)) {
        ZkGeBoundBlock3d world;
        const Zkad::ErrorStatus es = blockExtents(world);
        if (es != Zkad::eOk) return es;
        const ZkGeVector3d shift = placedFrame_.getTranslation();
        extents.set(world.getMinPoint() - shift, world.getMaxPoint() - shift);
        return Zkad::eOk;
    }
    if (blockId_.isNull()) return Zkad::eNullObjectId;
    ZkDbBlockTableRecord* record = nullptr;
    const Zkad::ErrorStatus es = zkdbOpenObject(record, blockId_, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    const std::vector<ZkDbObjectId> ids = record->entityIds();
    record->close();
    const ZkGeMatrix3d back = placedFrame_.inverse();
    ZkDbExtents all;
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        // As the record measures: what is not drawn takes no room.
        if (!entity || entity->visibility() == ZkDb::kInvisible) continue;
        std::unique_ptr<ZkDbEntity> copy(ZkDbEntity::cast(entity->clone()));
        if (!copy || copy->transformBy(back) != Zkad::eOk) continue;
        ZkDbExtents one;
        const Zkad::ErrorStatus measured = copy->getGeomExtents(one);
        if (measured == Zkad::eInvalidInput) return measured;
        if (measured == Zkad::eOk) all.addExt(one);
    }
    if (all.isEmpty()) return Zkad::eNotApplicable;
    extents.set(all.minPoint, all.maxPoint);
    return Zkad::eOk;
}

// With no face chosen, the default plane with its axes (x and y) kept, so that the frame
// carries them.
ZkGePlane TevbImpColBlock::ownReferencePlane() const {
    ZkGeBoundBlock3d box;
    if (ownExtents(box) != Zkad::eOk) return ZkGePlane();
    Zkad::ErrorStatus es = Zkad::eOk;
    const std::vector<ZkGePlane> faces = tevbFacePlanes(es, box);
    if (faces.size() != 6 || faceIndex_ < 1 || faceIndex_ > 6)
        return ZkGePlane(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis);
    return faces[static_cast<size_t>(faceIndex_ - 1)];
}

// The face of the block's own box carried out by the placed frame: where the face lies now
// (with no face chosen, the own frame's XY plane: the default plane before any placement).
ZkGePlane TevbImpColBlock::referencePlane() const {
    ZkGePlane face = ownReferencePlane();
    if (placedFrame_.isEqualTo(ZkGeMatrix3d(), ZkGeTol(0.0, 0.0))) return face;
    return face.transformBy(placedFrame_);
}

ZkDbObjectId TevbImpColBlock::blockId() const {
    return blockId_;
}

Zkad::ErrorStatus TevbImpColBlock::setBlockEntities(const std::vector<ZkDbObjectId>& ids,
                                                    bool eraseSources) {
    if (ids.empty()) return Zkad::eInvalidInput;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    ZkDbDatabase* db = databaseOf(this);
    std::vector<ZkDbObjectId> plain = ids;
    for (size_t i = plain.size(); i-- > 0;) {
        TevbDbColObject* parametric = nullptr;
        if (TevbDbColObject::openAndCast(parametric, plain[i], ZkDb::kForRead) != Zkad::eOk)
            continue;
        parametric->close();
        plain.erase(plain.begin() + static_cast<ptrdiff_t>(i));
    }
    if (plain.empty()) return Zkad::eInvalidInput;
    if (!db) db = plain.front().database();
    if (!db) return Zkad::eNoDatabase;
    Zkad::ErrorStatus es = Zkad::eOk;
    if (blockId_.isNull()) {
        ZkDbObjectId created;
        es = createBlockRecord(db, created);
        if (es != Zkad::eOk) return es;
        blockId_ = created;
    }
    ZkDbIdMapping mapping;
    es = db->deepCloneObjects(plain, blockId_, mapping);
    if (es != Zkad::eOk) return es;
    if (!eraseSources) return Zkad::eOk;
    Zkad::ErrorStatus last = Zkad::eOk;
    for (const ZkDbObjectId& id : plain) {
        ZkDbObject* source = nullptr;
        last = zkdbOpenObject(source, id, ZkDb::kForWrite);
        if (last != Zkad::eOk) continue;
        source->erase();
        source->close();
    }
    return last;
}

ZkDbObjectId TevbImpColBlock::modifierId() const {
    return modifierId_;
}
Zkad::ErrorStatus TevbImpColBlock::setModifierId(const ZkDbObjectId& id) {
    return TevImpObj::setField(modifierId_, id);
}
ZkDbObjectId TevbImpColBlock::workPlaneId() const {
    return workPlaneId_;
}
Zkad::ErrorStatus TevbImpColBlock::setWorkPlaneId(const ZkDbObjectId& id) {
    if (id == workPlaneId_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    workPlaneId_ = id;
    recompute();
    return Zkad::eOk;
}
bool TevbImpColBlock::isAlongNormal() const {
    return alongNormal_;
}
Zkad::ErrorStatus TevbImpColBlock::setAlongNormal(bool on) {
    return TevImpObj::setField(alongNormal_, on);
}
int32_t TevbImpColBlock::faceIndex() const {
    return faceIndex_;
}
Zkad::ErrorStatus TevbImpColBlock::setFaceIndex(int32_t index) {
    return TevImpObj::setField(faceIndex_, index);
}

void TevbImpColBlock::recompute() {
    if (!tevMarkModified(this)) return;
    // The placement is found for the block as it lies in its own frame, so it depends on the
    // target alone: placing again on the same target moves nothing.
    const ZkGePlane reference = ownReferencePlane();
    const TevbPlaneAxes r(reference);
    const ZkGeVector3d rn = reference.normal();
    ZkGePlane target;
    TevbDbColModifier* modifier = nullptr;
    if (TevbDbColModifier::openAndCast(modifier, modifierId_, ZkDb::kForRead) == Zkad::eOk) {
        ZkGeBoundBlock3d box;
        modifier->getBoundBlock(box);
        modifier->close();
        Zkad::ErrorStatus es = Zkad::eOk;
        std::vector<ZkGePlane> faces = tevbFacePlanes(es, box);
        TevbDbColWorkPlane* plane = nullptr;
        if (TevbDbColWorkPlane::openAndCast(plane, workPlaneId_, ZkDb::kForRead) != Zkad::eOk)
            return;
        plane->close();
        const ZkGeVector3d facing = alongNormal_ ? rn : -rn;
        for (size_t i = faces.size(); i-- > 0;)
            if (!faces[i].normal().isCodirectionalTo(facing))
                faces.erase(faces.begin() + static_cast<ptrdiff_t>(i));
        if (faces.size() != 1) return;
        const TevbPlaneAxes f(faces.front());
        // Against the normal, the point is R's first axis, with its length, times the
        // default plane size from R's origin.
        const ZkGePoint3d toProject =
            alongNormal_ ? r.origin : r.origin + r.u * tevbDefaultPlaneSize(databaseOf(this));
        target = ZkGePlane(faces.front().closestPointTo(toProject), f.u, f.v);
    } else {
        TevbDbColWorkPlane* plane = nullptr;
        if (TevbDbColWorkPlane::openAndCast(plane, workPlaneId_, ZkDb::kForRead) != Zkad::eOk)
            return;
        target = plane->plane();
        plane->close();
    }
    // The axes are made unit: the faces' axes carry their edges' lengths, which would scale
    // the entities. A target whose axes are not at right angles (a skewed work plane) would
    // shear them: its second axis is taken at right angles to the first, in the plane.
    const TevbPlaneAxes t(target);
    const ZkGeVector3d tu = t.u.normal(), tn = target.normal();
    ZkGeVector3d tv = t.v.normal();
    if (std::fabs(tu.dotProduct(tv)) > 1e-12) tv = tn.crossProduct(tu);
    const ZkGeMatrix3d placed =
        ZkGeMatrix3d::alignCoordSys(r.origin, r.u.normal(), r.v.normal(), rn, t.origin, tu, tv, tn);
    // What is still no rigid motion (a target without axes) places nothing: the frame kept must
    // be one a file can give back.
    ZkGePoint3d po;
    ZkGeVector3d px, py, pz;
    placed.getCoordSystem(po, px, py, pz);
    if (!isPlacedFrame(po, px, py, pz)) return;
    // The entities move from the frame they lie in to the new one.
    const ZkGeMatrix3d m = placed * placedFrame_.inverse();
    ZkDbBlockTableRecord* record = nullptr;
    if (zkdbOpenObject(record, blockId_, ZkDb::kForWrite) != Zkad::eOk) return;
    for (const ZkDbObjectId& id : record->entityIds()) {
        ZkDbEntity* entity = nullptr;
        if (zkdbOpenObject(entity, id, ZkDb::kForWrite) != Zkad::eOk) continue;
        entity->transformBy(m);
        entity->close();
    }
    record->close();
    placedFrame_ = placed;
}

void TevbDbColBlock::dependencyChanged() {
    if (isErased()) return;
    const bool upgraded = !isWriteEnabled();
    if (upgraded && upgradeOpen() != Zkad::eOk) return;
    if (TevbImpColBlock* imp = getImpForWrite()) imp->recompute();
    if (upgraded) downgradeOpen();
}

#define TEV_OPS_FILE "zelcor45/objects/block.ops"
#define TEV_OPS_DB TevbDbColBlock
#define TEV_OPS_IMP TevbImpColBlock
#include "tevbase/opsforward.inc"

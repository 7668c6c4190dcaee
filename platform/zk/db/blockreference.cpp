/*
 * Shows a block's entities at a place in the drawing without copying them: position, normal,
 * rotation and scale become one matrix in blockTransform, which drawing and measuring share. Both
 * open the block anew at each call, so edits to it show in its references. Since a block may hold
 * further references, both count their depth in one per-thread counter. Setters ask for write
 * access first and record the change last, and the normal is kept at unit length because the
 * transform builds its axes from it.
 */
#include "zk/db/blockreference.h"

#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/gi/gi.h"

#include <cmath>

ZK_RX_DEFINE_MEMBERS(ZkDbBlockReference, ZkDbEntity, &ZkDbBlockReference::create)

Zkad::ErrorStatus ZkDbBlockReference::setBlockTableRecord(const ZkDbObjectId& blockId) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Setting the same block again returns before the block is opened and records no change.
    if (blockId == blockId_) return Zkad::eOk;
    if (!blockId.isNull()) {
        // A reference that is in no drawing yet has nothing to compare with, so this check is
        // skipped for it.
        if (database() && blockId.database() != database()) return Zkad::eWrongDatabase;
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
        if (!block) return block.openStatus();
        if (block->isLayout()) return Zkad::eInvalidInput;
    }
    blockId_ = blockId;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbBlockReference::setPosition(const ZkGePoint3d& position) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    position_ = position;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbBlockReference::setNormal(const ZkGeVector3d& normal) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!zkgeUnitDirection(normal, normal_)) return Zkad::eInvalidInput;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbBlockReference::setRotation(double angle) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Stored as given, not reduced to one turn.
    rotation_ = angle;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbBlockReference::setScaleFactors(const ZkGeScale3d& scale) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (scale.sx == 0.0 || scale.sy == 0.0 || scale.sz == 0.0) return Zkad::eInvalidInput;
    scale_ = scale;
    recordModified();
    return Zkad::eOk;
}

ZkGeMatrix3d ZkDbBlockReference::blockTransform() const {
    ZkGeMatrix3d scaling;
    scaling.setToScaling(scale_);
    ZkGeMatrix3d turn;
    turn.setToRotation(rotation_, ZkGeVector3d::kZAxis);
    // With a unit normal, x, normal cross x, and the normal form a right-handed set of unit axes,
    // so the plane adds no scale of its own.
    const ZkGeVector3d xAxis = normal_.perpVector();
    const ZkGeVector3d yAxis = normal_.crossProduct(xAxis);
    ZkGeMatrix3d plane;
    plane.setCoordSystem(position_, xAxis, yAxis, normal_);
    // The block's base point comes to the position. It is read without opening the block, so
    // that a block open for write (being edited while its references are drawn) still counts.
    ZkGePoint3d origin;
    ZkDbDatabase* db = blockId_.database();
    ZkDbObject* block = db ? db->objectAt(blockId_.handle()) : nullptr;
    if (block && block->isKindOf(ZkDbBlockTableRecord::desc()))
        origin = static_cast<const ZkDbBlockTableRecord*>(block)->origin();
    // Applied right to left. With base point (1,0,0), scale 2 and a quarter turn, block point
    // (3,0,0) goes to (2,0,0), (4,0,0), (0,4,0), and so ends 4 units from the position along the
    // plane's y axis.
    return plane * turn * scaling * ZkGeMatrix3d::translation(ZkGePoint3d::kOrigin - origin);
}

namespace {

thread_local int gNestingDepth = 0;

// Counts one level for the life of a call; the destructor takes it back on every return path,
// refusals included.
struct NestingGuard {
    NestingGuard() { ++gNestingDepth; }
    ~NestingGuard() { --gNestingDepth; }
};

} // namespace

Zkad::ErrorStatus ZkDbBlockReference::getGeomExtents(ZkDbExtents& extents) const {
    if (blockId_.isNull()) return Zkad::eNotApplicable;
    NestingGuard guard;
    // The guard has already counted this call: the outermost reference is at 1, the 32nd level
    // passes and the 33rd is refused.
    if (gNestingDepth > kZkDbMaxBlockNesting) return Zkad::eInvalidInput;
    // Measured into a local, so that the caller's extents stay as they were on every failing
    // return.
    ZkDbExtents inBlock;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId_, ZkDb::kForRead);
        if (!block) return block.openStatus();
        Zkad::ErrorStatus es = block->getGeomExtents(inBlock);
        if (es != Zkad::eOk) return es;
    }
    inBlock.transformBy(blockTransform());
    extents = inBlock;
    return Zkad::eOk;
}

bool ZkDbBlockReference::worldDraw(ZkGiWorldDraw* wd) const {
    if (!wd || blockId_.isNull()) return false;
    NestingGuard guard;
    if (gNestingDepth > kZkDbMaxBlockNesting) return false;
    // The ids are copied and the block is closed before any entity draws, so nested draws run
    // without this call holding the block open.
    std::vector<ZkDbObjectId> ids;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId_, ZkDb::kForRead);
        if (!block) return false;
        ids = block->entityIds();
    }
    ZkGiSubEntityTraits& traits = wd->subEntityTraits();
    // A copy, because the loop overwrites the traits in force and both the loop and the final
    // restore need the original.
    const ZkGiTraits outer = traits.traits();
    wd->geometry().pushModelTransform(blockTransform());
    bool drew = false;
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
        if (!entity || entity->visibility() == ZkDb::kInvisible) continue;
        // Each entity starts from the reference's traits again, so nothing carries over from the
        // entity before it. For a nested reference the traits set here become its own outer ones,
        // which passes by-block values down level by level.
        ZkGiTraits own = outer;
        if (entity->colorIndex() != kZkGiColorByBlock) own.color = entity->colorIndex();
        if (entity->layer() != "0") own.layer = entity->layer();
        if (entity->linetype() != "ByBlock") own.linetype = entity->linetype();
        // Scales multiply through the levels: 2 in force outside and 0.5 on the entity give 1.
        own.linetypeScale = outer.linetypeScale * entity->linetypeScale();
        own.fillType = kZkGiFillNever;
        traits.setTraits(own);
        // The draw stands left of the "or": the other way round, the first entity drawn would stop
        // the rest from being called.
        drew = entity->worldDraw(wd) || drew;
    }
    wd->geometry().popModelTransform();
    traits.setTraits(outer);
    return drew;
}

Zkad::ErrorStatus ZkDbBlockReference::transformBy(const ZkGeMatrix3d& transform) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Three factors along the block's own axes cannot hold a shear, which an uneven scale could
    // cause on a turned block.
    if (!transform.isUniScaledOrtho() || transform.isSingular()) return Zkad::eTransformRefused;
    const double s = transform.scale();
    const bool mirrored = transform.det() < 0.0;
    // The block's x axis in the world, and the new plane's normal: a mirror is taken up by the
    // x factor, so the block's axes stay right-handed about the new normal.
    ZkGeVector3d x = normal_.perpVector();
    x.rotateBy(rotation_, normal_);
    ZkGeVector3d newX = (transform * x) / s;
    // For a block x axis along world X and a transform that doubles and flips world x, newX is
    // (-1,0,0), turned back here to (1,0,0); factors (1,1,1) then become (-2,2,2).
    if (mirrored) newX = ZkGeVector3d() - newX;
    const ZkGeVector3d normal = ((transform * normal_) / s).normal();
    // The last refusal comes before the first member is written, so a refused transform leaves the
    // reference unchanged.
    if (normal.isZeroLength() || !std::isfinite(s)) return Zkad::eTransformRefused;
    position_ = transform * position_;
    normal_ = normal;
    // The angle is measured afresh because the perpendicular of the new normal need not be the old
    // one carried along.
    rotation_ = normal.perpVector().angleTo(newX, normal);
    scale_ = ZkGeScale3d(scale_.sx * s * (mirrored ? -1.0 : 1.0), scale_.sy * s, scale_.sz * s);
    recordModified();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Filing

Zkad::ErrorStatus ZkDbBlockReference::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    // Items carry no field names, so this order must match dwgInFields. As a hard pointer, the id
    // also makes a clone into another drawing bring the block along or map it to one of the same
    // name.
    filer->writeHardPointerId(blockId_);
    filer->writePoint3d(position_);
    filer->writeVector3d(normal_);
    filer->writeDouble(rotation_);
    filer->writeScale3d(scale_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbBlockReference::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZkDbEntity::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    // Read into locals first: a read that fails midway leaves this class's fields untouched,
    // though the entity part is already read.
    ZkDbObjectId blockId;
    ZkGePoint3d position;
    ZkGeVector3d normal;
    double rotation = 0.0;
    ZkGeScale3d scale;
    if ((es = filer->readHardPointerId(&blockId)) != Zkad::eOk) return es;
    if ((es = filer->readPoint3d(&position)) != Zkad::eOk) return es;
    if ((es = filer->readVector3d(&normal)) != Zkad::eOk) return es;
    if ((es = filer->readDouble(&rotation)) != Zkad::eOk) return es;
    if ((es = filer->readScale3d(&scale)) != Zkad::eOk) return es;
    blockId_ = blockId;
    position_ = position;
    // A normal with no direction (zero, infinite, NaN) is taken as the world Z axis.
    normal_ = ZkGeVector3d::kZAxis;
    // The result can be ignored: on refusal the Z axis set above stays.
    zkgeUnitDirection(normal, normal_);
    rotation_ = rotation;
    scale_ = scale;
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbBlockReference::dxfOutFields(ZkDbDxfFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbEntity::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbBlockReference");
    filer->writeObjectId(340, blockId_);
    filer->writePoint3d(10, position_);
    filer->writeVector3d(210, normal_);
    filer->writeDouble(50, rotation_);
    filer->writeDouble(41, scale_.sx);
    filer->writeDouble(42, scale_.sy);
    filer->writeDouble(43, scale_.sz);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbBlockReference::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = ZkDbEntity::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbBlockReference")) return Zkad::eWrongSubclassMarker;
    // Collects the groups in a fresh reference, so a group that is absent gives the default, not
    // this object's former value. Groups may come in any order, and the last of a repeated one
    // counts.
    ZkDbBlockReference read;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 340:
            read.blockId_ = item.id;
            break;
        case 10:
            read.position_ = item.point;
            break;
        case 210:
            read.normal_ = item.point.asVector();
            break;
        case 50:
            read.rotation_ = item.real;
            break;
        case 41:
            read.scale_.sx = item.real;
            break;
        case 42:
            read.scale_.sy = item.real;
            break;
        case 43:
            read.scale_.sz = item.real;
            break;
        default:
            return Zkad::eEndOfObject;
        }
        return Zkad::eOk;
    });
    if (es != Zkad::eOk) return es;
    blockId_ = read.blockId_;
    position_ = read.position_;
    // The collected normal is still raw; it is brought to unit length here, with Z as the
    // fallback, as in dwgInFields.
    normal_ = ZkGeVector3d::kZAxis;
    zkgeUnitDirection(read.normal_, normal_);
    rotation_ = read.rotation_;
    scale_ = read.scale_;
    return filer->filerStatus();
}

#include "zelcor45/objects/modifier.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/profile.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/body/geomutils.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <cmath>

TEV_RX_DEFINE_FILED(TevbImpColModifier, TevbImpColObject, &TevbImpColModifier::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColModifier, TevbDbColObject, &TevbDbColModifier::create)
TEV_RX_DEFINE_FILED(TevbImpColModExtrusion, TevbImpColModifier, &TevbImpColModExtrusion::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColModExtrusion, TevbDbColModifier, &TevbDbColModExtrusion::create)

void tevbWorkPlaneFrame(const ZkDbObjectId& id, ZkGePlane* plane, ZkGeMatrix3d* matrix) {
    TevbDbColWorkPlane* wp = nullptr;
    if (TevbDbColWorkPlane::openAndCast(wp, id, ZkDb::kForRead) != Zkad::eOk) return;
    if (plane) *plane = wp->plane();
    if (matrix) *matrix = wp->matrix();
    wp->close();
}

bool tevbCarryBody(ZelcorAcisBody& body, const ZkGeMatrix3d& matrix) {
    // The identity leaves the body as built, to the last place.
    if (matrix.isEqualTo(ZkGeMatrix3d::kIdentity)) return true;
    return body.transformBy(matrix) == Zkad::eOk;
}

double tevbProfileTurnForAxis(const ZkGeVector3d& n, const ZkGeTol& tol) {
    if (n.isEqualTo(-ZkGeVector3d::kZAxis, tol)) return kTevHalfTurn;
    for (const ZkGeVector3d& axis :
         {ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis, ZkGeVector3d::kZAxis})
        if (n.isEqualTo(axis, tol) || n.isEqualTo(-axis, tol)) return 0.0;
    return kTevQuarterTurn;
}

TevbRunSection::TevbRunSection() = default;
TevbRunSection::~TevbRunSection() = default;

std::unique_ptr<ZelcorAcisBody> tevbSweepRunSection(const TevbRunSection& section) {
    if (!section.shape || !section.axis) return nullptr;
    const ZkGePoint3d start = section.axis->startPoint();
    auto body = std::make_unique<ZelcorAcisBody>();
    if (body->extrudeProfile(section.axis.get(), start, section.axis->endPoint() - start,
                             section.shape.get(), 0.0) != Zkad::eOk ||
        !tevbCarryBody(*body, section.toWorld))
        return nullptr;
    return body;
}

ZkGeMatrix2d tevbLayAcross(const ZkGeMatrix3d& drawnIn, const ZkGeVector3d& tangent) {
    if (tangent.isZeroLength()) return ZkGeMatrix2d::kIdentity;
    const ZkGeVector3d t = tangent.normal();
    ZkGePoint3d origin;
    ZkGeVector3d x, y, n;
    drawnIn.getCoordSystem(origin, x, y, n);
    if (x.isZeroLength() || y.isZeroLength() || n.isZeroLength()) return ZkGeMatrix2d::kIdentity;
    x.normalize();
    y.normalize();
    n.normalize();
    // A plane the run lies in shows no section: the wrapper's own axes.
    const double along = n.dotProduct(t);
    if (std::fabs(along) < 1e-6) return ZkGeMatrix2d::kIdentity;
    // Stand the plane across the run: turn its normal onto the nearer sense of the tangent.
    const ZkGeVector3d target = along > 0.0 ? t : -t;
    const ZkGeVector3d hinge = n.crossProduct(target);
    if (hinge.length() > 1e-12) {
        const double angle = std::atan2(hinge.length(), n.dotProduct(target));
        const ZkGeMatrix3d stand = ZkGeMatrix3d::rotation(angle, hinge.normal());
        x.transformBy(stand);
        y.transformBy(stand);
    }
    // The wrapper's axes across the tangent, as it places a shape.
    ZkGePoint3d at;
    ZkGeVector3d fx, fy, fz;
    tevMatrixFromNormal(-t).getCoordSystem(at, fx, fy, fz);
    ZkGeMatrix2d lay;
    lay.setCoordSystem(ZkGePoint2d::kOrigin, ZkGeVector2d(fx.dotProduct(x), fy.dotProduct(x)),
                       ZkGeVector2d(fx.dotProduct(y), fy.dotProduct(y)));
    return lay;
}

// ---- modifier base ----

TevbImpColModifier::TevbImpColModifier() = default;
TevbImpColModifier::~TevbImpColModifier() = default;

std::unique_ptr<ZelcorAcisBody> TevbImpColModifier::buildBody() const {
    return nullptr;
}

namespace {
// Body builds under way, the outermost first counted, and whether one of them was cut short
// (a cycle back to a modifier being built, or a nesting bound) since the outermost began.
int gBuildsUnderway = 0;
bool gBuildCutShort = false;

std::unique_ptr<ZelcorAcisBody> copyOf(const ZelcorAcisBody& body) {
    std::unique_ptr<ZkRxObject> copy(body.clone());
    if (!ZelcorAcisBody::cast(copy.get())) return nullptr;
    return std::unique_ptr<ZelcorAcisBody>(static_cast<ZelcorAcisBody*>(copy.release()));
}
} // namespace

void tevbNoteBodyCutShort() {
    gBuildCutShort = true;
}

std::vector<uint8_t> TevbImpColModifier::filedData() const {
    ZkDbDwgFiler filer(ZkDb::kCopyFiler, database());
    if (dwgOutFields(&filer) != Zkad::eOk || filer.filerStatus() != Zkad::eOk) return {};
    return filer.bytes();
}

std::unique_ptr<ZelcorAcisBody> TevbImpColModifier::body() const {
    // A modifier outside a drawing has no stamps to compare: it builds every time.
    const ZkDbObject* owner = tevImpDbObject(this);
    const bool keepable = owner && !owner->objectId().isNull();
    if (building_) {
        // A cycle back to this modifier: its answer depends on the depth it is asked at.
        gBuildCutShort = true;
        return buildBody();
    }
    std::vector<uint8_t> data = keepable ? filedData() : std::vector<uint8_t>();
    if (kept_ && !data.empty() && data == keptData_ && ZkDbReadRecorder::unchanged(keptReads_)) {
        // The builds around this one read what this one's build read.
        ZkDbReadRecorder::noteReads(keptReads_);
        if (!keptBody_) return nullptr;
        if (std::unique_ptr<ZelcorAcisBody> copy = copyOf(*keptBody_)) return copy;
    }
    kept_ = false;
    keptBody_.reset();
    keptReads_.clear();
    keptData_.clear();

    building_ = true;
    if (gBuildsUnderway++ == 0) gBuildCutShort = false;
    ZkDbReadRecorder recorder;
    std::unique_ptr<ZelcorAcisBody> built = buildBody();
    --gBuildsUnderway;
    building_ = false;
    if (!keepable || data.empty() || gBuildCutShort) return built;
    // A body the kernel cannot copy is not kept.
    if (built && !(keptBody_ = copyOf(*built))) return built;
    keptReads_ = recorder.reads();
    keptData_ = std::move(data);
    kept_ = true;
    return built;
}

std::unique_ptr<ZkGeCurve3d> TevbImpColModifier::axisCurve() const {
    return nullptr;
}

Zkad::ErrorStatus TevbImpColModifier::getExtentsPoints(std::vector<ZkGePoint3d>& points) const {
    ZkGeBoundBlock3d block;
    const Zkad::ErrorStatus es = getBoundBlock(block);
    if (es != Zkad::eOk) return es;
    Zkad::ErrorStatus corners = Zkad::eOk;
    tevbAppendBoxCorners(corners, block, points);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColModifier::getBoundBlock(ZkGeBoundBlock3d& block) const {
    std::unique_ptr<ZelcorAcisBody> built = body();
    if (!built) return Zkad::eNullObjectPointer;
    return built->getBoundingBox(block);
}

Zkad::ErrorStatus TevbImpColModifier::setChildVisibility(const ZkDbObjectId& id, int visibility) {
    TevbDbColModifier* child = nullptr;
    const Zkad::ErrorStatus es = TevbDbColModifier::openAndCast(child, id, ZkDb::kForWrite);
    if (es != Zkad::eOk) return es;
    child->setVisibility(static_cast<ZkDb::Visibility>(visibility), true);
    return child->close();
}

// ---- extrusion ----

Zkad::ErrorStatus TevbImpColModExtrusion::copyFrom(const ZkRxObject* other) {
    TevbImpColModifier::copyFrom(other);
    const TevbImpColModExtrusion* src = TevbImpColModExtrusion::cast(other);
    if (!src) return Zkad::eInvalidInput;
    profileId_ = src->profileId_;
    endPlaneId_ = src->endPlaneId_;
    startPlaneId_ = src->startPlaneId_;
    length_ = src->length_;
    rotation_ = src->rotation_;
    extentMode_ = src->extentMode_;
    positiveDirection_ = src->positiveDirection_;
    mirrored_ = src->mirrored_;
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbImpColModExtrusion::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    for (const ZkDbObjectId& id : {endPlaneId_, startPlaneId_, profileId_})
        if (!id.isNull()) ids.push_back(id);
    return TevbImpColModifier::registerDependencies(ids);
}

// The mirror flag and the rotation came with version 34: older records keep what the object
// holds.
template <class Self, class Io>
Zkad::ErrorStatus TevbImpColModExtrusion::walkDwg(Self& self, Io& io) {
    io.hardPointer(self.profileId_);
    io.hardPointer(self.endPlaneId_);
    io.hardPointer(self.startPlaneId_);
    io.real(self.length_);
    io.int16As(self.extentMode_);
    io.flag(self.positiveDirection_);
    if (io.above(33)) {
        io.flag(self.mirrored_);
        io.real(self.rotation_);
    }
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColModExtrusion)

std::unique_ptr<ZkGeLineSeg3d> TevbImpColModExtrusion::extrusionAxis() const {
    ZkDbObjectId planeId;
    ZkGePoint2d centre = ZkGePoint2d::kOrigin;
    {
        TevbDbColProfile* profile = nullptr;
        if (TevbDbColProfile::openAndCast(profile, profileId_, ZkDb::kForRead) == Zkad::eOk) {
            planeId = profile->workPlaneId();
            centre = profile->centerPoint();
            profile->close();
        }
    }
    ZkGeMatrix3d m;
    tevbWorkPlaneFrame(planeId, nullptr, &m);
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    m.getCoordSystem(origin, x, y, z);
    ZkGePoint3d onPlane = tevPoint3dFrom2d(centre);
    onPlane.transformBy(m);
    ZkGePoint3d start = onPlane, end = onPlane;
    switch (extentMode_) {
    case 0: {
        const double reach = positiveDirection_ ? std::fabs(length_) : -std::fabs(length_);
        end = start + z * reach;
        break;
    }
    case 1: {
        const double reach = std::fabs(length_);
        start = onPlane - z * (reach * 0.5);
        end = start + z * reach;
        break;
    }
    case 2: {
        ZkGePlane endPlane;
        tevbWorkPlaneFrame(endPlaneId_, &endPlane, nullptr);
        end = endPlane.closestPointTo(start);
        break;
    }
    case 3: {
        ZkGePlane startPlane, endPlane;
        tevbWorkPlaneFrame(startPlaneId_, &startPlane, nullptr);
        tevbWorkPlaneFrame(endPlaneId_, &endPlane, nullptr);
        start = startPlane.closestPointTo(onPlane);
        end = endPlane.closestPointTo(onPlane);
        break;
    }
    default:
        return nullptr;
    }
    return std::make_unique<ZkGeLineSeg3d>(start, end);
}

std::unique_ptr<ZkGeCurve3d> TevbImpColModExtrusion::axisCurve() const {
    return extrusionAxis();
}

// The profile's shape, centred, is turned and mirrored so that the swept solid keeps the
// orientation the profile is drawn in on its work plane, then swept along the axis. The solid
// is built in the work plane's own coordinates, where the plane is the XY plane, and carried
// into the world by the plane's matrix: a sketch placed anywhere, on a plane turned about its
// normal too, gives the solid of the same sketch drawn on the world's XY plane, carried there.
bool TevbImpColModExtrusion::runSection(TevbRunSection& out) const {
    ZkDbObjectId planeId;
    {
        TevbDbColProfile* profile = nullptr;
        if (TevbDbColProfile::openAndCast(profile, profileId_, ZkDb::kForRead) == Zkad::eOk) {
            planeId = profile->workPlaneId();
            profile->close();
        }
    }
    ZkGePlane plane;
    ZkGeMatrix3d matrix;
    tevbWorkPlaneFrame(planeId, &plane, &matrix);
    // The work plane's own y axis, in its own coordinates.
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    matrix.getCoordSystem(origin, x, y, z);
    const ZkGeVector2d up = tevVector2dFrom3d(y.transformBy(matrix.inverse()));
    const ZkGeLineSeg2d mirrorLine(ZkGePoint2d::kOrigin, ZkGePoint2d::kOrigin + up);

    std::unique_ptr<ZkGeLineSeg3d> axis = extrusionAxis();
    if (!axis) return false;
    // The axis's ends carry the rounding of their world coordinates into its direction in the
    // plane's frame: far from the origin an axis along the plane's normal comes back a few 1e-10
    // off it, and must not be taken for a slanted one (whose profile is turned by a quarter).
    const double magnitude =
        std::max(axis->startPoint().asVector().length(), axis->endPoint().asVector().length());
    const double axisLength = axis->startPoint().distanceTo(axis->endPoint());
    ZkGeTol along = ZkGeContext::gTol;
    if (axisLength > 0.0)
        along.setEqualVector(along.equalVector() + 1e-14 * magnitude / axisLength);
    const ZkGeMatrix3d toPlane = matrix.inverse();
    axis->transformBy(toPlane);
    const ZkGeVector3d normal = ZkGeVector3d(plane.normal()).transformBy(toPlane);
    const ZkGeVector3d vector = axis->endPoint() - axis->startPoint();
    ZkGeVector3d n = vector.normal();

    // An axis that crosses the plane slantwise (to an end plane tilted against the work plane)
    // has the plane stood across it by the smallest turn, as a sweep lays a profile, so that
    // the section keeps the orientation it is drawn in; a fixed quarter turn laid it crosswise.
    // An axis along the plane's normal, or one in the plane, keeps the mirror and turns below.
    const bool slanted =
        !normal.isParallelTo(vector, along) && std::fabs(normal.normal().dotProduct(n)) >= 1e-6;
    ZkGeMatrix2d m;
    if (slanted)
        m = tevbLayAcross(ZkGeMatrix3d::kIdentity, vector);
    else if (normal.isCodirectionalTo(vector))
        m.setToMirroring(mirrorLine);
    else
        n = -n;
    std::unique_ptr<TevProfile> shape;
    {
        TevbDbColProfile* profile = nullptr;
        if (TevbDbColProfile::openAndCast(profile, profileId_, ZkDb::kForRead) == Zkad::eOk) {
            shape = profile->profileShape(true, m);
            profile->close();
        }
    }
    if (!shape) return false;
    if (const double turn = slanted ? 0.0 : tevbProfileTurnForAxis(n, along); turn != 0.0) {
        ZkGeMatrix2d rotate;
        rotate.setToRotation(turn);
        tevProfileTransformBy(shape.get(), rotate);
    }
    if (mirrored_) {
        ZkGeMatrix2d mirror;
        mirror.setToMirroring(mirrorLine);
        tevProfileTransformBy(shape.get(), mirror);
    }
    if (rotation_ != 0.0) {
        ZkGeMatrix2d rotate;
        rotate.setToRotation(rotation_);
        tevProfileTransformBy(shape.get(), rotate);
    }
    out.shape = std::move(shape);
    out.axis = std::move(axis);
    out.toWorld = matrix;
    return true;
}

std::unique_ptr<ZelcorAcisBody> TevbImpColModExtrusion::buildBody() const {
    TevbRunSection section;
    if (!runSection(section)) return nullptr;
    return tevbSweepRunSection(section);
}

Zkad::ErrorStatus TevbImpColModExtrusion::getExtentsPoints(std::vector<ZkGePoint3d>& points) const {
    std::unique_ptr<ZelcorAcisBody> built = body();
    std::unique_ptr<ZkGeLineSeg3d> axis = extrusionAxis();
    if (!built || !axis) return Zkad::eNullObjectPointer;
    const ZkGeMatrix3d toPlane = ZkGeMatrix3d::worldToPlane(axis->endPoint() - axis->startPoint());
    built->transformBy(toPlane);
    ZkGeBoundBlock3d block;
    const Zkad::ErrorStatus es = built->getBoundingBox(block);
    if (es != Zkad::eOk) return es;
    const size_t from = points.size();
    Zkad::ErrorStatus corners = Zkad::eOk;
    tevbAppendBoxCorners(corners, block, points);
    const ZkGeMatrix3d back = toPlane.inverse();
    for (size_t i = from; i < points.size(); ++i)
        points[i].transformBy(back);
    return es;
}

double TevbImpColModExtrusion::rotation() const {
    return rotation_;
}
double TevbDbColModExtrusion::rotation() const {
    const TevbImpColModExtrusion* imp = getImpForRead();
    return imp ? imp->rotation() : 0.0;
}
ZkDbObjectId TevbImpColModExtrusion::profileId() const {
    return profileId_;
}
Zkad::ErrorStatus TevbImpColModExtrusion::setProfileId(const ZkDbObjectId& id) {
    return TevImpObj::setField(profileId_, id);
}
int32_t TevbImpColModExtrusion::extentMode() const {
    return extentMode_;
}
Zkad::ErrorStatus TevbImpColModExtrusion::setExtentMode(int32_t mode) {
    return TevImpObj::setField(extentMode_, mode);
}
bool TevbImpColModExtrusion::isPositiveDirection() const {
    return positiveDirection_;
}
Zkad::ErrorStatus TevbImpColModExtrusion::setPositiveDirection(bool on) {
    return TevImpObj::setField(positiveDirection_, on);
}
ZkDbObjectId TevbImpColModExtrusion::endPlaneId() const {
    return endPlaneId_;
}
Zkad::ErrorStatus TevbImpColModExtrusion::setEndPlaneId(const ZkDbObjectId& id) {
    return TevImpObj::setField(endPlaneId_, id);
}
ZkDbObjectId TevbImpColModExtrusion::startPlaneId() const {
    return startPlaneId_;
}
Zkad::ErrorStatus TevbImpColModExtrusion::setStartPlaneId(const ZkDbObjectId& id) {
    return TevImpObj::setField(startPlaneId_, id);
}
double TevbImpColModExtrusion::length() const {
    return length_;
}
Zkad::ErrorStatus TevbImpColModExtrusion::setLength(double length) {
    return TevImpObj::setField(length_, length);
}
bool TevbImpColModExtrusion::isMirrored() const {
    return mirrored_;
}
Zkad::ErrorStatus TevbImpColModExtrusion::setMirrored(bool on) {
    return TevImpObj::setField(mirrored_, on);
}
Zkad::ErrorStatus TevbImpColModExtrusion::setRotation(double rotation) {
    return TevImpObj::setField(rotation_, rotation);
}

#define TEV_OPS_FILE "zelcor45/objects/modifier.ops"
#define TEV_OPS_DB TevbDbColModifier
#define TEV_OPS_IMP TevbImpColModifier
#include "tevbase/opsforward.inc"
#define TEV_OPS_FILE "zelcor45/objects/modextrusion.ops"
#define TEV_OPS_DB TevbDbColModExtrusion
#define TEV_OPS_IMP TevbImpColModExtrusion
#include "tevbase/opsforward.inc"

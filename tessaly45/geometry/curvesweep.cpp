#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tevbase/samevalue.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tevbase/auditcheck.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/formatters.h"
#include "tevbase/layouttool.h"
#include "tevbase/lengthformat.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/matrix3d.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

TEV_RX_DEFINE_FILED(TevbGeCurveSweep, TevImpMassElem, &zkrxCreate<TevbGeCurveSweep>)

namespace {

double pointTol() {
    return ZkGeContext::gTol.equalPoint();
}

bool isValidCode(int code) {
    return code >= 0 && code <= 9;
}

// The display text ids of the justification codes 0 to 9.
constexpr int kJustificationNameIds[10] = {476, 484, 483, 485, 481, 480, 482, 478, 477, 479};

// The list labels.
constexpr int kLabelAngle = 588;
constexpr int kLabelCenter = 589;
constexpr int kLabelEndPoint = 591;
constexpr int kLabelLength = 585;
constexpr int kLabelRadius = 601;
constexpr int kLabelStartPoint = 602;
constexpr int kLabelStartRotation = 586;

bool equalNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A free-standing copy of profile turned about the 2d origin, unless the angle is nought.
std::unique_ptr<TevProfile> rotatedCopy(const TevProfile& profile, double angle) {
    std::unique_ptr<TevProfile> copy = profile.copy();
    if (!tevbToleranceEqual(angle, 0.0, kTevbTolerance)) copy->rotate(angle);
    return copy;
}

Zkad::ErrorStatus writeProfile(ZkDbDwgFiler* filer, const TevProfile* profile) {
    filer->writeBool(profile != nullptr);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    return profile ? profile->dwgOutFields(filer) : Zkad::eOk;
}

Zkad::ErrorStatus readProfile(ZkDbDwgFiler* filer, std::unique_ptr<TevProfile>& profile) {
    bool present = false;
    Zkad::ErrorStatus es = filer->readBool(&present);
    if (es != Zkad::eOk) return es;
    if (!present) {
        profile.reset();
        return Zkad::eOk;
    }
    auto read = std::make_unique<TevProfile>();
    es = read->dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    profile = std::move(read);
    return Zkad::eOk;
}

Zkad::ErrorStatus writeProfile(ZkDbDxfFiler* filer, const TevProfile* profile) {
    filer->writeBool(290, profile != nullptr);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    return profile ? profile->dxfOutFields(filer) : Zkad::eOk;
}

Zkad::ErrorStatus readProfile(ZkDbDxfFiler* filer, std::unique_ptr<TevProfile>& profile) {
    ZkDbDxfItem item;
    if (filer->readItem(&item) != Zkad::eOk || item.groupCode != 290) return Zkad::eBadDxfSequence;
    if (item.integer == 0) {
        profile.reset();
        return Zkad::eOk;
    }
    auto read = std::make_unique<TevProfile>();
    Zkad::ErrorStatus es = read->dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    profile = std::move(read);
    return Zkad::eOk;
}

} // namespace

TevbGeCurveSweep::~TevbGeCurveSweep() {
    for (auto* slot : {&startProfile_, &endProfile_})
        if (*slot) (*slot)->setOwnerObject(nullptr);
}

template <class T> Zkad::ErrorStatus TevbGeCurveSweep::setAndRefresh(T& field, const T& value) {
    if (tevSameValue(field, value)) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(field, value);
    if (es != Zkad::eOk) return es;
    update();
    return Zkad::eOk;
}

// --- Path --------------------------------------------------------------------------------------

Zkad::ErrorStatus TevbGeCurveSweep::setPathType(int kind) {
    return setField(path_.kind, kind);
}

namespace {
const TevbArcSetters<TevbGeCurveSweep> kArcSetters{&TevbGeCurveSweep::setArcCenter,
                                                   &TevbGeCurveSweep::setArcRadius,
                                                   &TevbGeCurveSweep::setArcAngle};
} // namespace

TEVB_DEFINE_PATH_SETTERS(TevbGeCurveSweep, setAndRefresh, setArcCenter, setArcRadius, setArcAngle)

Zkad::ErrorStatus TevbGeCurveSweep::setReversed(bool on) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    setBit(kReversed, on);
    update();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::setPathFromCurve(std::unique_ptr<ZkGeCurve3d>& curve,
                                                     const ZkGeVector3d& up) {
    const Zkad::ErrorStatus es = tevbSetPathFromCurve(*this, curve, up, kArcSetters);
    if (es == Zkad::eOk) update();
    return es;
}

TEVB_DEFINE_PATH_CURVE_ANSWERS(TevbGeCurveSweep)

std::unique_ptr<TevLayoutGeometry> TevbGeCurveSweep::getLayoutGeometry() const {
    return tevbPathLayoutGeometry(makeGeCurve());
}

std::unique_ptr<TevLayoutGeometry>
TevbGeCurveSweep::getLayoutGeometryAt(int32_t /*index*/, int32_t /*reserved*/) const {
    return tevbPathLayoutGeometryAbout(makeGeCurve(), path_.normal);
}

// --- Profiles ----------------------------------------------------------------------------------

TevProfile* TevbGeCurveSweep::getEndProfile() const {
    return endProfile_ ? endProfile_.get() : startProfile_.get();
}

Zkad::ErrorStatus TevbGeCurveSweep::takeProfile(std::unique_ptr<TevProfile>& slot,
                                                std::unique_ptr<TevProfile> profile) {
    if (!profile) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The profile is handed its lower-left corner while it is still free-standing.
    profile->setOwnerObject(nullptr);
    ZkGePoint2d lo, hi;
    if (profile->getExtents(lo, hi)) profile->setInsertionPoint(lo);
    if (slot) slot->setOwnerObject(nullptr);
    slot = std::move(profile);
    tevAdoptEmbedded(this, slot.get());
    update();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::setStartProfile(std::unique_ptr<TevProfile> profile) {
    return takeProfile(startProfile_, std::move(profile));
}

Zkad::ErrorStatus TevbGeCurveSweep::setEndProfile(std::unique_ptr<TevProfile> profile) {
    return takeProfile(endProfile_, std::move(profile));
}

Zkad::ErrorStatus TevbGeCurveSweep::setProfileFromDef(std::unique_ptr<TevProfile>& slot,
                                                      const ZkDbObjectId& id) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    TevbDbProfileDef* def = nullptr;
    if (zkdbOpenObject(def, id, ZkDb::kForRead) == Zkad::eOk) {
        const TevProfile* shape = def->getProfile();
        std::unique_ptr<TevProfile> copy = shape ? shape->copy() : nullptr;
        def->close();
        if (copy) takeProfile(slot, std::move(copy));
        return Zkad::eOk;
    }
    if (!id.isNull()) return Zkad::eOk;
    if (slot) slot->setOwnerObject(nullptr);
    slot.reset();
    update();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::setStartProfileFromDef(const ZkDbObjectId& profileDefId) {
    return setProfileFromDef(startProfile_, profileDefId);
}

Zkad::ErrorStatus TevbGeCurveSweep::setEndProfileFromDef(const ZkDbObjectId& profileDefId) {
    return setProfileFromDef(endProfile_, profileDefId);
}

// --- Rotations, justification, offsets ---------------------------------------------------------

Zkad::ErrorStatus TevbGeCurveSweep::setStartRotation(double rotation) {
    return setAndRefresh(startRotation_, rotation);
}

double TevbGeCurveSweep::getEndRotation() const {
    return isEndRotationUnset() ? startRotation_ : endRotation_;
}

Zkad::ErrorStatus TevbGeCurveSweep::setEndRotation(double rotation) {
    return setAndRefresh(
        endRotation_, rotation < kTevbSweepUnsetRotationLimit ? kTevbSweepUnsetRotation : rotation);
}

Zkad::ErrorStatus TevbGeCurveSweep::setStartJustificationSize(double size) {
    return setAndRefresh(startJustSize_, size);
}

Zkad::ErrorStatus TevbGeCurveSweep::setEndJustificationSize(double size) {
    return setAndRefresh(endJustSize_, size);
}

Zkad::ErrorStatus TevbGeCurveSweep::setStartOffset(const ZkGeVector2d& offset) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    startOffset_ = offset;
    update();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::setEndOffset(const ZkGeVector2d& offset) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    endOffset_ = offset;
    update();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::setStartJustification(int code) {
    startJust_ = code;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::setEndJustification(int code) {
    endJust_ = code;
    return Zkad::eOk;
}

// --- Cuts and faces ----------------------------------------------------------------------------

// A cut or face normal may be of no length (there is none); an infinite or NaN one is refused.
Zkad::ErrorStatus TevbGeCurveSweep::setStartCutNormal(const ZkGeVector3d& normal) {
    ZkGeVector3d unit;
    if (!zkgeUnitDirectionOrNone(normal, unit)) return Zkad::eInvalidInput;
    return setAndRefresh(startCutNormal_, unit);
}

Zkad::ErrorStatus TevbGeCurveSweep::setEndCutNormal(const ZkGeVector3d& normal) {
    ZkGeVector3d unit;
    if (!zkgeUnitDirectionOrNone(normal, unit)) return Zkad::eInvalidInput;
    return setAndRefresh(endCutNormal_, unit);
}

Zkad::ErrorStatus TevbGeCurveSweep::setStartCutOffset(double offset) {
    return setAndRefresh(startCutOffset_, offset);
}

Zkad::ErrorStatus TevbGeCurveSweep::setEndCutOffset(double offset) {
    return setAndRefresh(endCutOffset_, offset);
}

Zkad::ErrorStatus TevbGeCurveSweep::setFaceNormal(ZkGeVector3d& field, const ZkGeVector3d& value) {
    if (tevSameValue(field, value)) return Zkad::eOk;
    ZkGeVector3d v;
    if (!zkgeUnitDirectionOrNone(value, v)) return Zkad::eInvalidInput;
    for (double* c : {&v.x, &v.y, &v.z})
        if (std::fabs(*c) < kTevbTolerance) *c = 0.0;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = v;
    update();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::setStartFaceNormal(const ZkGeVector3d& normal) {
    return setFaceNormal(startFaceNormal_, normal);
}

Zkad::ErrorStatus TevbGeCurveSweep::setEndFaceNormal(const ZkGeVector3d& normal) {
    return setFaceNormal(endFaceNormal_, normal);
}

void TevbGeCurveSweep::swapEndFlags() {
    static const uint32_t kPairs[][2] = {{kStartCut, kEndCut},
                                         {kStartConnection, kEndConnection},
                                         {kStartMitre, kEndMitre},
                                         {kStartIntersectionCut, kEndIntersectionCut},
                                         {kFlagBit15, kFlagBit16}};
    for (const auto& pair : kPairs) {
        bool start = (flags_ & pair[0]) != 0, end = (flags_ & pair[1]) != 0;
        setBit(pair[0], end);
        setBit(pair[1], start);
    }
}

// --- Justification -----------------------------------------------------------------------------

Zkad::ErrorStatus TevbGeCurveSweep::getJustificationOffset(const TevProfile* profile, int code,
                                                           ZkGeVector2d& offset) const {
    if (!isValidCode(code)) return Zkad::eInvalidInput;
    if (code == kJustifyNone) return Zkad::eOk;
    ZkGePoint2d lo, hi;
    if (!profile || !profile->getExtents(lo, hi)) return Zkad::eInvalidInput;
    int column = (code - 1) % 3, row = (code - 1) / 3;
    double x = column == 0 ? hi.x : column == 1 ? (lo.x + hi.x) * 0.5 : lo.x;
    double y = row == 0 ? hi.y : row == 1 ? (lo.y + hi.y) * 0.5 : lo.y;
    offset = ZkGeVector2d(-x, -y);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::getStartJustificationOffset(ZkGeVector2d& offset) const {
    if (!startProfile_) return Zkad::eInvalidInput;
    return getJustificationOffset(startProfile_.get(), startJust_, offset);
}

Zkad::ErrorStatus TevbGeCurveSweep::getEndJustificationOffset(ZkGeVector2d& offset) const {
    if (endProfile_) return getJustificationOffset(endProfile_.get(), endJust_, offset);
    if (startProfile_) return getJustificationOffset(startProfile_.get(), startJust_, offset);
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbGeCurveSweep::buildStartProfile(std::unique_ptr<TevProfile>& profile) const {
    if (!profile || profile->numCurves() == 0) {
        if (!startProfile_) return Zkad::eInvalidInput;
        profile = startProfile_->copy();
    }
    ZkGeVector2d offset;
    Zkad::ErrorStatus es = getJustificationOffset(profile.get(), startJust_, offset);
    if (es != Zkad::eOk) return es;
    profile->move(offset);
    profile->move(startOffset_);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::buildEndProfile(std::unique_ptr<TevProfile>& profile) const {
    ZkGeVector2d offset;
    if (profile && profile->numCurves() > 0 && isValidCode(endJust_)) {
        getJustificationOffset(profile.get(), endJust_, offset);
        profile->move(offset);
        profile->move(endOffset_);
        return Zkad::eOk;
    }
    const TevProfile* source = endProfile_ ? endProfile_.get() : startProfile_.get();
    if (!source) return Zkad::eInvalidInput;
    int code = endProfile_ ? endJust_ : startJust_;
    const ZkGeVector2d& extra = endProfile_ ? endOffset_ : startOffset_;
    profile = source->copy();
    Zkad::ErrorStatus es = getJustificationOffset(profile.get(), code, offset);
    if (es != Zkad::eOk) return es;
    profile->move(offset);
    profile->move(extra);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::getJustificationVector(const TevProfile* profile, int code,
                                                           bool atEnd, ZkGeVector3d& vector) const {
    if (!isValidCode(code)) return Zkad::eInvalidInput;
    if (code == kJustifyNone || code == kJustifyCenter) return Zkad::eOk;
    if (!profile) return Zkad::eInvalidInput;
    double w = profile->width() / 2, h = profile->height() / 2;
    int column = (code - 1) % 3, row = (code - 1) / 3;
    ZkGeVector3d local(column == 0   ? w
                       : column == 1 ? 0.0
                                     : -w,
                       row == 0   ? -h
                       : row == 1 ? 0.0
                                  : h,
                       0.0);
    std::unique_ptr<ZkGeCurve3d> curve = makeGeCurve();
    ZkGeInterval interval(kTevbIntervalTolerance);
    curve->getInterval(interval);
    double param = atEnd ? interval.upperBound() : interval.lowerBound();
    ZkGePoint3d point = curve->evalPoint(param);
    ZkGeVector3d tangent = curve->firstDeriv(param).normal();
    vector = tevFrameAlong(-tangent, point) * local;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::getStartJustificationVector(int code,
                                                                ZkGeVector3d& vector) const {
    if (!startProfile_ || !isValidCode(code)) return Zkad::eInvalidInput;
    return getJustificationVector(startProfile_.get(), code, false, vector);
}

Zkad::ErrorStatus TevbGeCurveSweep::getEndJustificationVector(int code,
                                                              ZkGeVector3d& vector) const {
    const TevProfile* profile = getEndProfile();
    if (!profile || !isValidCode(code)) return Zkad::eInvalidInput;
    return getJustificationVector(profile, code, true, vector);
}

namespace {
// The point moved by a justification vector (sign 1 adds it, -1 subtracts it), once the vector
// could be had.
Zkad::ErrorStatus shiftedBy(Zkad::ErrorStatus vectorStatus, const ZkGePoint3d& point,
                            const ZkGeVector3d& v, double sign, ZkGePoint3d& result) {
    if (vectorStatus != Zkad::eOk) return vectorStatus;
    result = ZkGePoint3d(point.x + sign * v.x, point.y + sign * v.y, point.z + sign * v.z);
    return Zkad::eOk;
}
} // namespace

Zkad::ErrorStatus TevbGeCurveSweep::addStartJustification(int code, const ZkGePoint3d& point,
                                                          ZkGePoint3d& result) const {
    ZkGeVector3d v;
    return shiftedBy(getStartJustificationVector(code, v), point, v, 1.0, result);
}

Zkad::ErrorStatus TevbGeCurveSweep::subtractStartJustification(int code, const ZkGePoint3d& point,
                                                               ZkGePoint3d& result) const {
    ZkGeVector3d v;
    return shiftedBy(getStartJustificationVector(code, v), point, v, -1.0, result);
}

Zkad::ErrorStatus TevbGeCurveSweep::addEndJustification(int code, const ZkGePoint3d& point,
                                                        ZkGePoint3d& result) const {
    ZkGeVector3d v;
    return shiftedBy(getEndJustificationVector(code, v), point, v, 1.0, result);
}

Zkad::ErrorStatus TevbGeCurveSweep::subtractEndJustification(int code, const ZkGePoint3d& point,
                                                             ZkGePoint3d& result) const {
    ZkGeVector3d v;
    return shiftedBy(getEndJustificationVector(code, v), point, v, -1.0, result);
}

bool TevbGeCurveSweep::getJustificationName(int code, std::string& name) {
    if (!isValidCode(code)) return false;
    name = tevbText(kJustificationNameIds[code]);
    return true;
}

std::string TevbGeCurveSweep::getJustificationName(int code) {
    std::string name;
    getJustificationName(code, name);
    return name;
}

bool TevbGeCurveSweep::getJustificationCode(const std::string& name, int& code) {
    for (int c = 0; c <= 9; ++c) {
        if (!equalNoCase(tevbText(kJustificationNameIds[c]), name)) continue;
        code = c;
        return true;
    }
    return false;
}

int TevbGeCurveSweep::getJustificationCode(const std::string& name) {
    int code = -1;
    getJustificationCode(name, code);
    return code;
}

// --- Whole-sweep operations --------------------------------------------------------------------

namespace {

// The connector end body of one end, built in the sweep's drawing or the working drawing.
Zkad::ErrorStatus addConnectorBodyAt(const TevbGeCurveSweep& sweep, int end, TevbAcisBody* body,
                                     bool flag, double offset) {
    ZkDbDatabase* db = sweep.database();
    return tevbAddConnectorBody(body, end, db ? db : zkdbWorkingDatabase(), sweep, flag, offset);
}

} // namespace

Zkad::ErrorStatus TevbGeCurveSweep::addStartConnectorBody(TevbAcisBody* body, bool flag,
                                                          double offset) const {
    return addConnectorBodyAt(*this, kTevbConnectorBodyStart, body, flag, offset);
}

Zkad::ErrorStatus TevbGeCurveSweep::addEndConnectorBody(TevbAcisBody* body, bool flag,
                                                        double offset) const {
    return addConnectorBodyAt(*this, kTevbConnectorBodyEnd, body, flag, offset);
}

Zkad::ErrorStatus TevbGeCurveSweep::reverse() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    std::unique_ptr<ZkGeCurve3d> curve = makeGeCurve();
    curve->reverseParam();
    Zkad::ErrorStatus es = setPathFromCurve(curve, path_.normal);
    if (es != Zkad::eOk) return es;
    if (startProfile_ && endProfile_) std::swap(startProfile_, endProfile_);
    // An unset end rotation stays unset: the end keeps following the start.
    if (!isEndRotationUnset()) std::swap(startRotation_, endRotation_);
    std::swap(startJustSize_, endJustSize_);
    std::swap(startOffset_, endOffset_);
    std::swap(startJust_, endJust_);
    std::swap(startCutNormal_, endCutNormal_);
    std::swap(startCutOffset_, endCutOffset_);
    update();
    return Zkad::eOk;
}

namespace {

// The frame a straight path's sections stand in, as the body lays them (tevbPlaceProfileWire):
// x along the path, y and z the section's own x and y axes, square to the path whatever way it
// runs and whatever its normal (the body turns the section by the path's direction alone). A
// box along the path frame's normal would stand askew on a slanted path and miss the section's
// corners, and would lay a justified section on the far side of the path.
ZkGeMatrix3d straightSectionFrame(const TevbPathData& path) {
    const ZkGeVector3d back = -path.direction.normal();
    const ZkGeVector3d across = back.perpVector();
    ZkGeMatrix3d frame;
    frame.setCoordSystem(path.startPoint, path.direction, across,
                         back.crossProduct(across).normal());
    return frame;
}

} // namespace

ZkGeBoundBlock3d TevbGeCurveSweep::pathOnlyBox(bool arcForm) const {
    if (!arcForm || path_.kind != kTevbPathArc) return path_.lineBox(getLength(), false);
    // The arc's own world box (a box along the arc's reference direction from the start point,
    // which an arc does not use, would not hold it).
    return path_.arcBox(isReversed());
}

namespace {

// A section laid across a path where the path runs along the tangent, as the body lays it
// (tevbPlaceProfileWire): turned by the rotation, its x along the perpendicular of the negated
// tangent and its y square to both. Its extents are read along two unit vectors square to the
// tangent, out from an arc's centre (radial) and along its normal (axial).
bool extentsAcross(const TevProfile& section, double rotation, const ZkGeVector3d& tangent,
                   const ZkGeVector3d& radial, const ZkGeVector3d& axial, ZkGeBoundBlock2d& box) {
    const ZkGeVector3d z = -tangent.normal();
    const ZkGeVector3d x = z.perpVector();
    const ZkGeVector3d y = z.crossProduct(x);
    ZkGeMatrix2d across;
    across.setCoordSystem(ZkGePoint2d::kOrigin,
                          ZkGeVector2d(x.dotProduct(radial), x.dotProduct(axial)),
                          ZkGeVector2d(y.dotProduct(radial), y.dotProduct(axial)));
    std::unique_ptr<TevProfile> laid = rotatedCopy(section, rotation);
    if (laid->transformBy(across) != Zkad::eOk) return false;
    ZkGePoint2d lo, hi;
    if (!laid->getExtents(lo, hi)) return false;
    box.extend(lo);
    box.extend(hi);
    return true;
}

// The world-axis box of a region of the plane square to an arc (across: out from the arc and
// along its normal) carried round the arc. A point of the region u out from the arc runs round
// an arc of radius R + u (past the centre for a negative one), moved by v along the normal; the
// point at any angle moves linearly with u and v, so the arcs of the region's box corners bound
// all the others.
ZkGeBoundBlock3d carriedRound(const ZkGeCircArc3d& arc, const ZkGeBoundBlock2d& across) {
    const ZkGePoint3d c = arc.center();
    ZkGeBoundBlock3d box;
    bool first = true;
    auto take = [&box, &first](const ZkGePoint3d& p) {
        if (first)
            box.set(p, p);
        else
            box.extend(p);
        first = false;
    };
    for (const double u : {across.getMinPoint().x, across.getMaxPoint().x})
        for (const double v : {across.getMinPoint().y, across.getMaxPoint().y}) {
            const ZkGePoint3d centre = c + arc.normal() * v;
            const double radius = arc.radius() + u;
            if (std::fabs(radius) <= kTevbTolerance) {
                take(centre);
                continue;
            }
            const ZkGeCircArc3d round(centre, arc.normal(),
                                      radius > 0 ? arc.refVec() : -arc.refVec(), std::fabs(radius),
                                      arc.startAng(), arc.endAng());
            const ZkGeBoundBlock3d b = round.orthoBoundBlock();
            take(b.getMinPoint());
            take(b.getMaxPoint());
        }
    return box;
}

// Whether the ring holds circular arcs and straight sides both (a rounded shape): a skin along
// an arc rebuilds the sections between its ends of such a ring about the path.
bool roundedRing(const TevProfile& section) {
    const TevProfileLoop* ring = section.getLoop(0);
    if (!ring) return false;
    bool lines = false, arcs = false;
    for (size_t i = 0; i < ring->numCurves(); ++i) {
        const ZkGeCurve2d* c = ring->curveAt(i);
        lines = lines || c->isKindOf(ZkGe::kLineSeg2d);
        arcs = arcs || c->isKindOf(ZkGe::kCircArc2d);
    }
    return lines && arcs;
}

// The box of an arc sweep's body from its two placed end sections. Alike ends: the start
// section carried round the arc as the body revolves it. Between different ends the body grows,
// tapers or skins from the start section to the end one, each section between no larger than the
// larger of the two and centred where the start is (about the path too for a rounded ring the skin
// rebuilds), turned as the start, or, where the two ends stand at different places, moving and
// growing evenly from the one to the other, within the box of the two; the end section stands at
// the end. Across an arc in its sweep's XY plane each section lies alike (x out from the arc or
// in, y along the normal), so the region they cover across the arc is the box of them all. On an
// arc in any other plane the sections laid along it turn across it: the region is then every turn
// of them about the path.
ZkGeBoundBlock3d arcSweepBox(const TevbGeCurveSweep& sweep, const ZkGeCircArc3d& arc,
                             const TevProfile& start, const TevProfile& end) {
    ZkGeInterval range;
    arc.getInterval(range);
    const ZkGePoint3d s = arc.evalPoint(range.lowerBound());
    const ZkGePoint3d e = arc.evalPoint(range.upperBound());
    const ZkGeVector3d ts = arc.firstDeriv(range.lowerBound());
    const ZkGeVector3d te = arc.firstDeriv(range.upperBound());
    const ZkGeVector3d rs = (s - arc.center()).normal(), re = (e - arc.center()).normal();
    const ZkGeVector3d& n = arc.normal();
    // The path itself (the run's centre line) is drawn too.
    ZkGeBoundBlock2d across(ZkGePoint2d::kOrigin, ZkGePoint2d::kOrigin);
    const double r1 = sweep.getStartRotation(), r2 = sweep.getEndRotation();
    extentsAcross(start, r1, ts, rs, n, across);
    // Ends alike, turned alike: the start section revolved round the arc, nothing else.
    if (tevbSweepEndsAlike(sweep, start, end) && tevbToleranceEqual(r1, r2, kTevbTolerance))
        return carriedRound(arc, across);
    extentsAcross(end, r2, te, re, n, across);
    ZkGePoint2d lo, hi, endLo, endHi;
    if (start.getExtents(lo, hi) && end.getExtents(endLo, endHi)) {
        const double w = std::max(hi.x - lo.x, endHi.x - endLo.x);
        const double h = std::max(hi.y - lo.y, endHi.y - endLo.y);
        std::vector<ZkGePoint2d> middles{ZkGePoint2d((lo.x + hi.x) / 2, (lo.y + hi.y) / 2)};
        if (roundedRing(start)) middles.push_back(ZkGePoint2d::kOrigin);
        for (const ZkGePoint2d& m : middles) {
            TevProfile between;
            if (between.makeRectangle(w, h) != Zkad::eOk) continue;
            ZkGePoint2d blo, bhi;
            if (!between.getExtents(blo, bhi)) continue;
            between.move(m - ZkGePoint2d((blo.x + bhi.x) / 2, (blo.y + bhi.y) / 2));
            extentsAcross(between, r1, ts, rs, n, across);
        }
    }
    if (!n.isParallelTo(ZkGeVector3d::kZAxis)) {
        double reach = 0.0;
        for (const double u : {across.getMinPoint().x, across.getMaxPoint().x})
            for (const double v : {across.getMinPoint().y, across.getMaxPoint().y})
                reach = std::max(reach, std::hypot(u, v));
        across.set(ZkGePoint2d(-reach, -reach), ZkGePoint2d(reach, reach));
    }
    return carriedRound(arc, across);
}

} // namespace

Zkad::ErrorStatus tevbLaidSectionsBox(const TevbGeCurveSweep& sweep, double offset,
                                      ZkGeBoundBlock3d& block) {
    if (!sweep.getStartProfile() || sweep.isFlagBit6() || sweep.isExplicitPlacement() ||
        sweep.isFlagBit9())
        return Zkad::eNotApplicable;
    std::unique_ptr<TevProfile> start, end;
    Zkad::ErrorStatus es = tevbPlacedSweepSections(sweep, offset, start, end);
    if (es != Zkad::eOk) return es;
    if (sweep.getPathType() == kTevbPathArc) {
        const std::unique_ptr<ZkGeCurve3d> path = sweep.makeGeCurve();
        if (!path || path->type() != ZkGe::kCircArc3d) return Zkad::eInvalidInput;
        block = arcSweepBox(sweep, static_cast<const ZkGeCircArc3d&>(*path), *start, *end);
        return Zkad::eOk;
    }
    // The path runs through the sections' origin: a section set off it by its offset leaves the
    // path (drawn as the run's centre line) outside the section.
    ZkGePoint2d lo = ZkGePoint2d::kOrigin, hi = ZkGePoint2d::kOrigin;
    auto take = [&lo, &hi](const TevProfile& section, double rotation) {
        ZkGePoint2d a, b;
        if (!rotatedCopy(section, rotation)->getExtents(a, b)) return;
        lo = ZkGePoint2d(std::min(lo.x, a.x), std::min(lo.y, a.y));
        hi = ZkGePoint2d(std::max(hi.x, b.x), std::max(hi.y, b.y));
    };
    take(*start, sweep.getStartRotation());
    take(*end, sweep.getEndRotation());
    // A cut end (a mitre) is lengthened and cut back on its plane: the plane leaves the body
    // longer than its path on one side. The plane's distance along the path is linear across
    // the section, so the section box's corners bound it.
    const double length = sweep.getLength();
    double x0 = 0.0, x1 = length;
    const std::unique_ptr<ZkGeCurve3d> path = sweep.makeGeCurve();
    const TevbSweepEndCuts cuts =
        path ? tevbSweepEndCuts(sweep, *path, *start, *end) : TevbSweepEndCuts();
    if (cuts.start || cuts.end) {
        const ZkGeMatrix3d frame = straightSectionFrame(sweep.path());
        ZkGePoint3d origin;
        ZkGeVector3d along, across, up;
        frame.getCoordSystem(origin, along, across, up);
        auto reach = [&](const ZkGeVector3d& normal, double at, double limit, bool atEnd) {
            const double n = normal.dotProduct(along);
            double far = atEnd ? x1 : x0;
            for (const double y : {lo.x, hi.x})
                for (const double z : {lo.y, hi.y}) {
                    const double x =
                        at - (normal.dotProduct(across) * y + normal.dotProduct(up) * z) / n;
                    far = atEnd ? std::max(far, std::min(x, limit))
                                : std::min(far, std::max(x, limit));
                }
            return far;
        };
        if (cuts.start)
            x0 = reach(sweep.getStartCutNormal(), sweep.getStartCutOffset(), -cuts.startExtension,
                       false);
        if (cuts.end)
            x1 = reach(sweep.getEndCutNormal(), length - sweep.getEndCutOffset(),
                       length + cuts.endExtension, true);
    }
    block.set(ZkGePoint3d(x0, lo.x, lo.y), ZkGeVector3d::kXAxis * (x1 - x0),
              ZkGeVector3d::kYAxis * (hi.x - lo.x), ZkGeVector3d::kZAxis * (hi.y - lo.y));
    block.transformBy(straightSectionFrame(sweep.path()));
    return Zkad::eOk;
}

// The box of a path's two end sections where the body lays them (tevbBuildSweepBody); along a
// straight path:
// each justified and moved by its offset in its own axes, then turned, the start by the start
// rotation and the end (the end profile, or the start profile again) by the end rotation; the
// skin between them stays within the box of the two. A section turned before it is justified,
// moved against its offset, or an end section left out, would box a section the body does not
// draw.
Zkad::ErrorStatus TevbGeCurveSweep::laidSectionsBox(ZkGeBoundBlock3d& block) const {
    if (tevbLaidSectionsBox(*this, 0.0, block) != Zkad::eOk) block = pathOnlyBox(true);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::getBoundBlock(ZkGeBoundBlock3d& block) const {
    if (!startProfile_ || isFlagBit6()) {
        block = pathOnlyBox(true);
        return Zkad::eOk;
    }
    if (!isExplicitPlacement() && !isFlagBit9()) return laidSectionsBox(block);
    // The start profile as placed across the path.
    std::unique_ptr<TevProfile> p = rotatedCopy(*startProfile_, startRotation_);
    if (isExplicitPlacement()) {
        p->move(-startOffset_);
    } else {
        if (buildStartProfile(p) != Zkad::eOk) {
            block = pathOnlyBox(true);
            return Zkad::eOk;
        }
        if (!startOffset_.isZeroLength()) p->move(startOffset_ * -2.0);
    }
    ZkGePoint2d lo, hi;
    p->getExtents(lo, hi);
    double w = hi.x - lo.x, h = hi.y - lo.y, x0 = lo.x, y0 = lo.y, length = 1.0;

    if (endProfile_) {
        std::unique_ptr<TevProfile> q = rotatedCopy(*endProfile_, getEndRotation());
        if (buildEndProfile(q) != Zkad::eOk) {
            block = pathOnlyBox(true);
            return Zkad::eOk;
        }
        if (isFlagBit9()) {
            ZkGeVector3d v = path_.direction * getLength();
            q->move(ZkGeVector2d(v.y, v.z));
            length = v.x;
        }
        if (!endOffset_.isZeroLength()) q->move(endOffset_ * -2.0);
        ZkGePoint2d qlo, qhi;
        q->getExtents(qlo, qhi);
        w = std::max(w, qhi.x - qlo.x);
        h = std::max(h, qhi.y - qlo.y);
        x0 = std::min(x0, qlo.x);
        y0 = std::min(y0, qlo.y);
    }

    if (isExplicitPlacement()) {
        double s = startJustSize_;
        double z0 = startJust_ >= 1 && startJust_ <= 3   ? -s
                    : startJust_ >= 4 && startJust_ <= 6 ? -s / 2
                                                         : 0.0;
        block.set(ZkGePoint3d(x0, y0, z0), ZkGeVector3d::kXAxis * w, ZkGeVector3d::kYAxis * h,
                  ZkGeVector3d::kZAxis * s);
        ZkGeMatrix3d frame;
        frame.setCoordSystem(path_.startPoint, -path_.direction, path_.direction.perpVector(),
                             path_.normal);
        block.transformBy(frame);
        return Zkad::eOk;
    }

    if (path_.kind == kTevbPathArc) {
        std::unique_ptr<ZkGeCurve3d> arc = makeGeCurve();
        // The box is read in the arc's own plane: its width across the arc in that plane, its
        // height along the normal. An arc lying in the world's XY plane is boxed in world axes;
        // one in any other plane is boxed the same way in a frame of its plane (normal as z)
        // and the box carried back, so an arc that rises keeps its rise and its width.
        const bool inWorldPlane = path_.normal.isParallelTo(ZkGeVector3d::kZAxis);
        ZkGeMatrix3d planeFrame;
        ZkGeVector3d offsetNormal = path_.normal;
        if (!inWorldPlane) {
            const ZkGeVector3d xAxis = path_.normal.perpVector().normal();
            planeFrame.setCoordSystem(path_.center, xAxis, path_.normal.crossProduct(xAxis),
                                      path_.normal);
            arc->transformBy(planeFrame.inverse());
            offsetNormal = ZkGeVector3d::kZAxis;
        }
        double xlo = 1e9, xhi = -1e9, ylo = 1e9, yhi = -1e9;
        auto widen = [&](const ZkGeCurve3d& c) {
            ZkGeBoundBlock3d box = c.orthoBoundBlock();
            ZkGePoint3d a = box.getMinPoint(), b = box.getMaxPoint();
            xlo = std::min({xlo, a.x, b.x});
            xhi = std::max({xhi, a.x, b.x});
            ylo = std::min({ylo, a.y, b.y});
            yhi = std::max({yhi, a.y, b.y});
        };
        for (double d : {-w / 2, w / 2}) {
            std::vector<std::unique_ptr<ZkGeCurve3d>> offsets;
            if (arc->getTrimmedOffset(d, offsetNormal, offsets) && offsets.size() == 1)
                widen(*offsets[0]);
        }
        widen(*arc);
        double z = arc->orthoBoundBlock().getMinPoint().z;
        if (startJust_ >= 1 && startJust_ <= 3)
            z -= h;
        else if (startJust_ >= 4 && startJust_ <= 6)
            z -= h / 2;
        block.set(ZkGePoint3d(xlo, ylo, z), ZkGeVector3d::kXAxis * (xhi - xlo),
                  ZkGeVector3d::kYAxis * (yhi - ylo), ZkGeVector3d::kZAxis * h);
        if (!inWorldPlane) block.transformBy(planeFrame);
        return Zkad::eOk;
    }

    if (!isFlagBit9()) length = getLength();
    block.set(ZkGePoint3d(0.0, x0, y0), ZkGeVector3d::kXAxis * length, ZkGeVector3d::kYAxis * w,
              ZkGeVector3d::kZAxis * h);
    if (isFlagBit9()) {
        block.transformBy(
            ZkGeMatrix3d::translation(ZkGeVector3d(path_.startPoint.x, path_.startPoint.y, 0.0)));
    } else {
        block.transformBy(straightSectionFrame(path_));
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::setSize(const ZkGeVector3d& size, unsigned keepMask) {
    if (!startProfile_) return Zkad::eInvalidInput;
    double width = 0.0, height = 0.0, length = 0.0;
    tevSplitSize(size, &width, &height, &length);
    if (keepMask & kTevKeepWidth) width = startProfile_->width();
    if (keepMask & kTevKeepHeight) height = startProfile_->height();
    if (std::fabs(width) <= kTevSizeTolerance || std::fabs(height) <= kTevSizeTolerance)
        return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    startProfile_->resize(width, height);
    if (endProfile_) endProfile_->resize(width, height);
    setLength(length);
    update();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbGeCurveSweep::copyFrom(const ZkRxObject* other) {
    const TevbGeCurveSweep* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpMassElem>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    auto copyProfile = [this](std::unique_ptr<TevProfile>& slot, const TevProfile* from) {
        if (slot) slot->setOwnerObject(nullptr);
        slot = from ? from->copy() : nullptr;
        tevAdoptEmbedded(this, slot.get());
    };
    copyProfile(startProfile_, src->startProfile_.get());
    copyProfile(endProfile_, src->endProfile_.get());
    startRotation_ = src->startRotation_;
    startJustSize_ = src->startJustSize_;
    startOffset_ = src->startOffset_;
    startJust_ = src->startJust_;
    endRotation_ = src->endRotation_;
    endJustSize_ = src->endJustSize_;
    endOffset_ = src->endOffset_;
    endJust_ = src->endJust_;
    startCutNormal_ = src->startCutNormal_;
    endCutNormal_ = src->endCutNormal_;
    startCutOffset_ = src->startCutOffset_;
    endCutOffset_ = src->endCutOffset_;
    flags_ = src->flags_;
    startFaceNormal_ = src->startFaceNormal_;
    endFaceNormal_ = src->endFaceNormal_;
    path_ = src->path_;
    update();
    return Zkad::eOk;
}

// --- Filing ------------------------------------------------------------------------------------

// The two profiles, each behind a Bool, then the sweep's own values; the face normals came in
// version 31.
template <class Self, class Io> Zkad::ErrorStatus TevbGeCurveSweep::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es;
    if constexpr (Io::isReading()) {
        es = readProfile(io.filer(), self.startProfile_);
        if (es != Zkad::eOk) return es;
        es = readProfile(io.filer(), self.endProfile_);
        if (es != Zkad::eOk) return es;
        tevAdoptEmbedded(&self, self.startProfile_.get());
        tevAdoptEmbedded(&self, self.endProfile_.get());
    } else {
        es = writeProfile(io.filer(), self.startProfile_.get());
        if (es != Zkad::eOk) return es;
        es = writeProfile(io.filer(), self.endProfile_.get());
        if (es != Zkad::eOk) return es;
    }
    io.real(self.startRotation_);
    io.real(self.endRotation_);
    io.real(self.startJustSize_);
    io.real(self.endJustSize_);
    io.uint16As(self.path_.kind);
    io.vector2d(self.startOffset_);
    io.vector2d(self.endOffset_);
    io.uint16As(self.startJust_);
    io.uint16As(self.endJust_);
    tevbWalkPathGeometry(io, self.path_);
    io.vector3d(self.startCutNormal_);
    io.vector3d(self.endCutNormal_);
    io.real(self.startCutOffset_);
    io.real(self.endCutOffset_);
    io.uint32(self.flags_);
    if (io.above(30)) {
        io.vector3d(self.startFaceNormal_);
        io.vector3d(self.endFaceNormal_);
    }
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbGeCurveSweep, TevImpMassElem)

Zkad::ErrorStatus TevbGeCurveSweep::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevImpMassElem>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = Zkad::eOk;
            es = writeProfile(filer, startProfile_.get());
            if (es != Zkad::eOk) return es;
            es = writeProfile(filer, endProfile_.get());
            if (es != Zkad::eOk) return es;
            filer->writeDouble(42, startRotation_);
            filer->writeDouble(43, endRotation_);
            filer->writeDouble(44, startJustSize_);
            filer->writeDouble(45, endJustSize_);
            filer->writeInt16(63, static_cast<int16_t>(path_.kind));
            filer->writeVector2d(13, startOffset_);
            filer->writeVector2d(14, endOffset_);
            filer->writeInt16(65, static_cast<int16_t>(startJust_));
            filer->writeInt16(66, static_cast<int16_t>(endJust_));
            path_.dxfOutGeometry(filer);
            filer->writeVector3d(15, startCutNormal_);
            filer->writeVector3d(16, endCutNormal_);
            filer->writeDouble(46, startCutOffset_);
            filer->writeDouble(47, endCutOffset_);
            filer->writeUInt32(90, flags_);
            filer->writeVector3d(211, startFaceNormal_);
            filer->writeVector3d(212, endFaceNormal_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbGeCurveSweep::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpMassElem>(this, desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
        Zkad::ErrorStatus es = Zkad::eOk;
        // The profiles are installed as they were filed, insertion points included.
        es = readProfile(filer, startProfile_);
        if (es != Zkad::eOk) return es;
        es = readProfile(filer, endProfile_);
        if (es != Zkad::eOk) return es;
        tevAdoptEmbedded(this, startProfile_.get());
        tevAdoptEmbedded(this, endProfile_.get());
        auto vector2d = [](const ZkGePoint3d& p) { return ZkGeVector2d(p.x, p.y); };
        return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
            if (tevbDxfInPathGeometry(*this, item, kArcSetters)) return Zkad::eOk;
            const ZkGeVector3d v = item.point.asVector();
            switch (item.groupCode) {
            case 13:
                setStartOffset(vector2d(item.point));
                break;
            case 14:
                setEndOffset(vector2d(item.point));
                break;
            case 15:
                setStartCutNormal(v);
                break;
            case 16:
                setEndCutNormal(v);
                break;
            case 42:
                setStartRotation(item.real);
                break;
            case 43:
                setEndRotation(item.real);
                break;
            case 44:
                setStartJustificationSize(item.real);
                break;
            case 45:
                setEndJustificationSize(item.real);
                break;
            case 46:
                setStartCutOffset(item.real);
                break;
            case 47:
                setEndCutOffset(item.real);
                break;
            case 63:
                setPathType(static_cast<int16_t>(item.integer));
                break;
            case 65:
                setStartJustification(static_cast<int16_t>(item.integer));
                break;
            case 66:
                setEndJustification(static_cast<int16_t>(item.integer));
                break;
            case 90:
                flags_ = static_cast<uint32_t>(item.integer);
                break;
            case 211:
                setStartFaceNormal(v);
                break;
            case 212:
                setEndFaceNormal(v);
                break;
            default:
                return Zkad::eEndOfObject;
            }
            return Zkad::eOk;
        });
    });
}

Zkad::ErrorStatus TevbGeCurveSweep::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpMassElem::audit(info);
    if (es != Zkad::eOk || !info) return es;
    const int fixesBefore = info->numFixes();
    for (TevProfile* profile : {startProfile_.get(), endProfile_.get()}) {
        if (!profile) continue;
        tevAdoptEmbedded(this, profile);
        profile->audit(info);
    }
    TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
    tevbAuditPath(path_, checks);
    checks.finite(startRotation_, 0.0);
    checks.finite(endRotation_, kTevbSweepUnsetRotation);
    checks.finite(startJustSize_, 0.0);
    checks.finite(endJustSize_, 0.0);
    checks.finite(startOffset_, ZkGeVector2d{});
    checks.finite(endOffset_, ZkGeVector2d{});
    checks.finite(startCutNormal_, ZkGeVector3d{});
    checks.finite(endCutNormal_, ZkGeVector3d{});
    checks.finite(startCutOffset_, 0.0);
    checks.finite(endCutOffset_, 0.0);
    checks.finite(startFaceNormal_, ZkGeVector3d{});
    checks.finite(endFaceNormal_, ZkGeVector3d{});
    if (info->numFixes() > fixesBefore) update();
    return Zkad::eOk;
}

void TevbGeCurveSweep::list(TevListWriter& out) const {
    TevImpMassElem::list(out);
    // The base listing's entries: points as listings show every point, distances in the
    // default unit and precision, angles in degrees at the default precision.
    auto point = [](const ZkGePoint3d& p) {
        std::string text;
        tevAppendGeneralTriple(text, p.x, p.y, p.z);
        return text;
    };
    if (path_.kind == kTevbPathLine) {
        out.item(tevbText(kLabelStartPoint), point(getCurveStartPoint()));
        out.item(tevbText(kLabelEndPoint), point(getCurveEndPoint()));
    } else if (path_.kind == kTevbPathArc) {
        out.item(tevbText(kLabelCenter), point(path_.center));
        out.item(tevbText(kLabelRadius), tevFormatLengthDefault(path_.radius));
        out.item(tevbText(kLabelAngle), tevFormatAngleDefault(path_.angle));
    }
    out.item(tevbText(kLabelLength), tevFormatLengthDefault(getLength()));
    out.item(tevbText(kLabelStartRotation), tevFormatAngleDefault(startRotation_));
}

Zkad::ErrorStatus TevbGeCurveSweep::convertUnits(const TevScaleData& data) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = TevImpMassElem::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // The cross-section's sizes follow the conversion only when it carries a scale; the path's
    // place and length always do.
    if (data.hasScale) {
        const double factor = data.lengthFactor();
        for (TevProfile* p : {startProfile_.get(), endProfile_.get()})
            if (p) p->scale(data.scale.sx, data.scale.sy);
        startJustSize_ *= factor;
        endJustSize_ *= factor;
        startOffset_ *= factor;
        endOffset_ *= factor;
    }
    path_.convertUnits(data);
    update();
    return Zkad::eOk;
}

#include "tessaly45/run/segment.h"
#include "tessaly45/run/runbody.h"
#include "tessaly45/base/corners.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/run/segmentdisp.h"
#include "tevmodeler/body.h"
#include "zk/ge/finite.h"

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/curvesplane.h"
#include "tessaly45/family/jointnotice.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/member/joinedrefs.h"
#include "tessaly45/member/connectivity.h"
#include "tessaly45/family/endgap.h"
#include "tessaly45/member/filedgraphics.h"
#include "tessaly45/member/nearestconnector.h"
#include "tessaly45/family/writeupgrade.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/run/runsupport.h"
#include "tessaly45/run/segmentstyle.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/formatters.h"
#include "tevbase/geo.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/lengthformat.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevbase/profiledef.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"
#include "tevresmgr/strings.h"

#include <cmath>

TEV_RX_DEFINE_FILED(TevbImpSegment, TevbImpBuildingServiceMember, &zkrxCreate<TevbImpSegment>)
TEV_RX_DEFINE_PERSISTENT(TevbDbSegment, TevbDbBuildingServiceMember, &TevbDbSegment::create)

namespace {

// The five cells a writer other than a file, copy, clone or purge filer resets (key codes 15,
// 18, 16, 17 and 19: the nested plan lines).
constexpr int kWriterResetCells[] = {28, 30, 32, 34, 36};

} // namespace

TevbImpSegment::TevbImpSegment() : sweep_(std::make_unique<TevbGeCurveSweep>()) {
    std::unique_ptr<ZkGeCurve3d> path =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    sweep_->setPathFromCurve(path, ZkGeVector3d::kZAxis);
    boundBlock_.set(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 0, 0), ZkGeVector3d(0, 1, 0),
                    ZkGeVector3d(0, 0, 1));
}

TevbImpSegment::~TevbImpSegment() {
    if (ownProfile_) ownProfile_->setOwnerObject(nullptr);
}

ZkGeMatrix3d TevbImpSegment::placement() const {
    return coordSystem();
}

Zkad::ErrorStatus TevbImpSegment::setFrame(const ZkGePoint3d& origin, const ZkGeVector3d& x,
                                           const ZkGeVector3d& z) {
    Zkad::ErrorStatus es = setNormal(z);
    if (es != Zkad::eOk) return es;
    // The rotation about the normal that turns the normal's own X axis onto x.
    const ZkGeVector3d n = normal();
    const ZkGeVector3d x0 = n.perpVector();
    const ZkGeVector3d y0 = n.crossProduct(x0);
    es = setRotation(std::atan2(x.dotProduct(y0), x.dotProduct(x0)));
    if (es != Zkad::eOk) return es;
    return setLocation(origin);
}

void TevbImpSegment::resetCells(int first, int last) {
    TevbPlacedExtentsImp::resetCells(first, last);
    if (first <= kTevbRunOwnSolidCell && kTevbRunOwnSolidCell <= last)
        cells_[kTevbRunHatchOutlineCell].invalidate();
}

// ---------------------------------------------------------------------------------------------
// Connections and flags

Zkad::ErrorStatus TevbImpSegment::setConnected(bool on) {
    return joints_.setJoinedFor(*this, on, [this](bool joined) { connectionsChanged_ = joined; });
}

Zkad::ErrorStatus TevbImpSegment::setStartConnection(const ZkDbObjectId& id, uint32_t index) {
    return joints_.setFirstFor(*this, id, index, [this] { connectionsChanged_ = true; });
}

Zkad::ErrorStatus TevbImpSegment::setEndConnection(const ZkDbObjectId& id, uint32_t index) {
    return joints_.setSecondFor(*this, id, index, [this] { connectionsChanged_ = true; });
}

Zkad::ErrorStatus TevbImpSegment::fittingDefStatus(const ZkDbObjectId& id) {
    // Fitting definitions are a class of their own; an id opens as one only when that class
    // is registered and the object is of it.
    return tevbOpenAsClassStatus(id, "TevbDbFittingDef");
}

Zkad::ErrorStatus TevbImpSegment::setFittingDefId(ZkDbObjectId& field, const ZkDbObjectId& id) {
    if (id == field) return Zkad::eOk;
    if (!id.isNull()) {
        // A definition of another drawing is as wrong an object as one of another class.
        if (checkIdOfThisDrawing(id) != Zkad::eOk) return Zkad::eWrongObjectType;
        const Zkad::ErrorStatus es = fittingDefStatus(id);
        if (es != Zkad::eOk) return es;
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    field = id;
    invalidateCache();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::setStartFittingDefId(const ZkDbObjectId& id) {
    return setFittingDefId(startDef_, id);
}
Zkad::ErrorStatus TevbImpSegment::setStartAltFittingDefId(const ZkDbObjectId& id) {
    return setFittingDefId(startAltDef_, id);
}
Zkad::ErrorStatus TevbImpSegment::setEndFittingDefId(const ZkDbObjectId& id) {
    return setFittingDefId(endDef_, id);
}
Zkad::ErrorStatus TevbImpSegment::setEndAltFittingDefId(const ZkDbObjectId& id) {
    return setFittingDefId(endAltDef_, id);
}
Zkad::ErrorStatus TevbImpSegment::setThirdFittingDefId(const ZkDbObjectId& id) {
    return setFittingDefId(thirdDef_, id);
}
Zkad::ErrorStatus TevbImpSegment::setThirdAltFittingDefId(const ZkDbObjectId& id) {
    return setFittingDefId(thirdAltDef_, id);
}

Zkad::ErrorStatus
TevbImpSegment::setUsesFlag(bool& flag, bool on,
                            Zkad::ErrorStatus (TevbImpSegment::*clearId)(const ZkDbObjectId&)) {
    if (on == flag) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    flag = on;
    connectionsChanged_ = true;
    // The flag chooses the profile or end definition the run is drawn with.
    invalidateCache();
    if (!on) (this->*clearId)(ZkDbObjectId());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::setUsesStartAltFittingDef(bool on) {
    return setUsesFlag(usesStartAlt_, on, &TevbImpSegment::setStartAltFittingDefId);
}

Zkad::ErrorStatus TevbImpSegment::setUsesEndAltFittingDef(bool on) {
    return setUsesFlag(usesEndAlt_, on, &TevbImpSegment::setEndAltFittingDefId);
}

Zkad::ErrorStatus TevbImpSegment::setUsesOwnProfile(bool on) {
    return setUsesFlag(usesOwnProfile_, on, &TevbImpSegment::setOwnProfile);
}

Zkad::ErrorStatus TevbImpSegment::replaceOwnProfile(std::unique_ptr<TevProfile> profile) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (ownProfile_) ownProfile_->setOwnerObject(nullptr);
    ownProfile_ = std::move(profile);
    tevAdoptEmbedded(this, ownProfile_.get());
    invalidateCache();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::setOwnProfile(const ZkDbObjectId& profileDefId) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    ZkDbObjectPointer<TevDbProfileDef> def(profileDefId, ZkDb::kForRead);
    if (!def) {
        if (profileDefId.isNull()) return replaceOwnProfile(nullptr);
        return Zkad::eOk;
    }
    const TevProfile* shape = def->getProfile();
    if (!shape) return Zkad::eOk;
    return replaceOwnProfile(shape->copy());
}

// ---------------------------------------------------------------------------------------------
// Path forwarders

namespace {

// What of the sweep's path the path setters below change, with the reversed-arc flag.
struct PathValues {
    int type;
    ZkGePoint3d start, center;
    ZkGeVector3d direction, normal;
    bool reversed;

    explicit PathValues(const TevbGeCurveSweep& sweep)
        : type(sweep.getPathType()), start(sweep.getStartPoint()), center(sweep.getArcCenter()),
          direction(sweep.getDirection()), normal(sweep.getNormal()), reversed(sweep.isReversed()) {
    }
    bool operator==(const PathValues& o) const {
        return type == o.type && start == o.start && center == o.center &&
               direction == o.direction && normal == o.normal && reversed == o.reversed;
    }
};

} // namespace

// Sets a value of the path on the sweep; when the path is then another, the bodies, lines and
// extents built from the old one are dropped, as for the length, radius and angle.
template <class Set> Zkad::ErrorStatus TevbImpSegment::changePath(Set set) {
    tevAdoptEmbedded(this, sweep_.get());
    const PathValues before(*sweep_);
    const Zkad::ErrorStatus es = set(*sweep_);
    if (!(PathValues(*sweep_) == before)) invalidateCache();
    return es;
}

int TevbImpSegment::getPathType() const {
    return sweep_->getPathType();
}
Zkad::ErrorStatus TevbImpSegment::setPathType(int kind) {
    return changePath([&](TevbGeCurveSweep& sweep) { return sweep.setPathType(kind); });
}
ZkGeVector3d TevbImpSegment::getPathDirection() const {
    return sweep_->getDirection();
}
Zkad::ErrorStatus TevbImpSegment::setPathDirection(const ZkGeVector3d& direction) {
    return changePath([&](TevbGeCurveSweep& sweep) { return sweep.setDirection(direction); });
}
ZkGePoint3d TevbImpSegment::getLineStartPoint() const {
    return sweep_->getStartPoint();
}
Zkad::ErrorStatus TevbImpSegment::setLineStartPoint(const ZkGePoint3d& point) {
    return changePath([&](TevbGeCurveSweep& sweep) { return sweep.setStartPoint(point); });
}
Zkad::ErrorStatus TevbImpSegment::setLineLength(double length) {
    invalidateCache();
    tevAdoptEmbedded(this, sweep_.get());
    return sweep_->setLength(length);
}
ZkGeVector3d TevbImpSegment::getPathNormal() const {
    return sweep_->getNormal();
}
Zkad::ErrorStatus TevbImpSegment::setPathNormal(const ZkGeVector3d& normal) {
    return changePath([&](TevbGeCurveSweep& sweep) { return sweep.setNormal(normal); });
}
ZkGePoint3d TevbImpSegment::getArcCenter() const {
    return sweep_->getArcCenter();
}
Zkad::ErrorStatus TevbImpSegment::setArcCenter(const ZkGePoint3d& center) {
    return changePath([&](TevbGeCurveSweep& sweep) { return sweep.setArcCenter(center); });
}
double TevbImpSegment::getArcRadius() const {
    return sweep_->getArcRadius();
}
Zkad::ErrorStatus TevbImpSegment::setArcRadius(double radius) {
    invalidateCache();
    tevAdoptEmbedded(this, sweep_.get());
    return sweep_->setArcRadius(radius);
}
double TevbImpSegment::getArcAngle() const {
    return sweep_->getArcAngle();
}
Zkad::ErrorStatus TevbImpSegment::setArcAngle(double angle) {
    invalidateCache();
    tevAdoptEmbedded(this, sweep_.get());
    return sweep_->setArcAngle(angle);
}
bool TevbImpSegment::isArcReversed() const {
    return sweep_->isReversed();
}
Zkad::ErrorStatus TevbImpSegment::setArcReversed(bool on) {
    return changePath([&](TevbGeCurveSweep& sweep) { return sweep.setReversed(on); });
}
const TevProfile* TevbImpSegment::getStartProfile() const {
    return sweep_->getStartProfile();
}
Zkad::ErrorStatus TevbImpSegment::setStartProfile(std::unique_ptr<TevProfile> profile) {
    invalidateCache();
    tevAdoptEmbedded(this, sweep_.get());
    return sweep_->setStartProfile(std::move(profile));
}
Zkad::ErrorStatus TevbImpSegment::setProfile(const ZkDbObjectId& profileDefId) {
    invalidateCache();
    tevAdoptEmbedded(this, sweep_.get());
    return sweep_->setStartProfileFromDef(profileDefId);
}
Zkad::ErrorStatus TevbImpSegment::buildStartProfile(std::unique_ptr<TevProfile>& profile) const {
    return sweep_->buildStartProfile(profile);
}
double TevbImpSegment::getStartRotation() const {
    return sweep_->getStartRotation();
}
Zkad::ErrorStatus TevbImpSegment::setStartRotation(double rotation) {
    invalidateCache();
    tevAdoptEmbedded(this, sweep_.get());
    return sweep_->setStartRotation(rotation);
}

Zkad::ErrorStatus TevbImpSegment::resizeProfile(const ZkGeVector3d& size, unsigned keepMask) {
    tevAdoptEmbedded(this, sweep_.get());
    const Zkad::ErrorStatus es = sweep_->setSize(size, keepMask);
    // A resized profile (and length) is another body: what was built from the old one goes.
    if (es == Zkad::eOk) invalidateCache();
    return es;
}

// ---------------------------------------------------------------------------------------------
// Points, curves and lengths

ZkGePoint3d TevbImpSegment::getStartPoint() const {
    return placement() * sweep_->getCurveStartPoint();
}

ZkGePoint3d TevbImpSegment::getMidPoint() const {
    return placement() * sweep_->getCurveMidPoint();
}

ZkGePoint3d TevbImpSegment::getEndPoint() const {
    return placement() * sweep_->getCurveEndPoint();
}

double TevbImpSegment::getLength() const {
    return sweep_->getLength();
}

std::unique_ptr<ZkGeCurve3d> TevbImpSegment::getPathCurve() const {
    std::unique_ptr<ZkGeCurve3d> curve = sweep_->makeGeCurve();
    if (curve) curve->transformBy(placement());
    return curve;
}

std::unique_ptr<ZkGeCurve3d> TevbImpSegment::getBoundCurve(int32_t flag) const {
    return flag ? nullptr : getPathCurve();
}

std::unique_ptr<ZkDbCurve> TevbImpSegment::getBoundCurveEntity() const {
    std::unique_ptr<ZkGeCurve3d> curve = getPathCurve();
    return tevMakeDatabaseCurve(curve.get());
}

std::unique_ptr<TevLayoutGeometry> TevbImpSegment::getLayoutGeometry() const {
    auto geometry = std::make_unique<TevbPathLayoutGeometry>(getPathCurve(), nullptr);
    geometry->connectorIndices = {1, 2};
    geometry->connectorPoints = {getStartPoint(), getEndPoint()};
    return geometry;
}

Zkad::ErrorStatus TevbImpSegment::getConnectorIndices(std::vector<int32_t>& indices) const {
    indices = {1, 2};
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::getConnectorPoint(int32_t index, ZkGePoint3d& point) const {
    if (index == 1) {
        point = getStartPoint();
        return Zkad::eOk;
    }
    if (index == 2) {
        point = getEndPoint();
        return Zkad::eOk;
    }
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbImpSegment::getEndPoints(std::vector<ZkGePoint3d>& points) const {
    points.push_back(getStartPoint());
    points.push_back(getEndPoint());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::fittingLengthAt(double extentX, int32_t connector,
                                                  double& length) const {
    length = extentX;
    if (connector == 0) return Zkad::eOk;
    int32_t type = 0;
    Zkad::ErrorStatus es = getConnectionTypeAt(connector, type);
    if (es != Zkad::eOk) return es;
    if (type >= 2 && type <= 6) return Zkad::eOk;
    if (type == 7 || type == 8) {
        std::vector<ZkDbObjectId> joined;
        const bool failed = getObjectsConnectedAtIndex(connector, joined) != Zkad::eOk;
        length = (failed || !joined.empty()) ? extentX / 2.0 : 0.0;
        return Zkad::eOk;
    }
    length = 0.0;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::fittingDefExtent(const ZkDbObjectId& id, double& extentX) {
    // The X extent of the definition's bound block is the fitting family's to answer, through
    // the member kind of the definition's class.
    return tevbFittingDefExtent(id, extentX);
}

double TevbImpSegment::fittingLength(const ZkDbObjectId& id, int32_t connector) const {
    double extent = 0.0;
    if (fittingDefExtent(id, extent) != Zkad::eOk) return 0.0;
    double length = 0.0;
    return fittingLengthAt(extent, connector, length) == Zkad::eOk ? length : 0.0;
}

double TevbImpSegment::getStartFittingLength(bool useAlternative) const {
    return fittingLength(useAlternative && usesStartAlt_ ? startAltDef_ : startDef_, 1);
}

double TevbImpSegment::getEndFittingLength(bool useAlternative) const {
    return fittingLength(useAlternative && usesEndAlt_ ? endAltDef_ : endDef_, 2);
}

double TevbImpSegment::fittingEngagement(const ZkDbObjectId& id, int32_t connector) const {
    if (fittingDefStatus(id) != Zkad::eOk) return 0.0;
    bool styleOpened = false;
    double value = 0.0;
    if (tevbFittingDefStyleDimension(id, styleOpened, value) == Zkad::eOk && !tevbIsZero(value))
        return value;
    // No engagement from the style: what the definition takes up at the end, less its first
    // segment when it has several.
    double first = 0.0;
    tevbFittingDefFirstSegmentLength(id, first);
    double extent = 0.0, length = 0.0;
    if (fittingDefExtent(id, extent) != Zkad::eOk ||
        fittingLengthAt(extent, connector, length) != Zkad::eOk)
        return 0.0;
    return length - first;
}

double TevbImpSegment::getStartFittingEngagement(bool useAlternative) const {
    return fittingEngagement(useAlternative && usesStartAlt_ ? startAltDef_ : startDef_, 1);
}

double TevbImpSegment::getEndFittingEngagement(bool useAlternative) const {
    return fittingEngagement(useAlternative && usesEndAlt_ ? endAltDef_ : endDef_, 2);
}

double TevbImpSegment::netLengthTakenAt(const ZkDbObjectId& id, int32_t connector) const {
    double extent = 0.0;
    const bool extentKnown = fittingDefExtent(id, extent) == Zkad::eOk;
    // The style's engagement, taken off the definition's length at the end: what the fitting
    // covers of the run beyond the run's own reach into it.
    bool styleUsed = false;
    double d = 0.0;
    const Zkad::ErrorStatus asked = tevbFittingDefStyleDimension(id, styleUsed, d);
    if (asked != Zkad::eOk) d = 0.0;
    bool fromStyle = false;
    double length = 0.0;
    if (styleUsed && asked == Zkad::eOk && extentKnown &&
        fittingLengthAt(extent, connector, length) == Zkad::eOk) {
        if (!tevbIsZero(length)) d = length - d;
        fromStyle = !tevbIsZero(d);
    }
    if (!fromStyle) {
        // Otherwise the definition's whole X extent.
        if (!extentKnown) return 0.0;
        d = extent;
    }
    int32_t type = 0;
    if (getConnectionTypeAt(connector, type) != Zkad::eOk) return 0.0;
    if (type < 2 || type > 6) return d;
    // A fitting over the full length of its definition: without a style, the first of several
    // segments is the run's own (not for type 4).
    double first = 0.0;
    if (!styleUsed && type != 4) tevbFittingDefFirstSegmentLength(id, first);
    return d - first;
}

double TevbImpSegment::getNetLength() const {
    // Without a definition that opens at an end, that end takes nothing off the path.
    double length = getLength();
    for (const int32_t connector : {1, 2}) {
        ZkDbObject* def = connector == 1 ? openStartFittingDef() : openEndFittingDef();
        if (!def) continue;
        length -= netLengthTakenAt(def->objectId(), connector);
        def->close();
    }
    return length;
}

ZkDbObject* TevbImpSegment::openStartFittingDef() const {
    return tevbOpenFittingDefForRead(startDef_, "The run's start fitting definition");
}

ZkDbObject* TevbImpSegment::openEndFittingDef() const {
    return tevbOpenFittingDefForRead(endDef_, "The run's end fitting definition");
}

std::unique_ptr<ZkGeCurve3d> TevbImpSegment::getTrimmedCurve(bool useAlternative) const {
    std::unique_ptr<ZkGeCurve3d> curve = sweep_->makeGeCurve();
    if (!curve) return nullptr;
    trimByFittingLengths(*curve, useAlternative);
    return curve;
}

void TevbImpSegment::trimByFittingLengths(ZkGeCurve3d& curve, bool useAlternative) const {
    ZkGeInterval interval;
    curve.getInterval(interval);
    const double lo = interval.lowerBound();
    const double hi = interval.upperBound();
    const double a = getStartFittingLength(useAlternative);
    const double b = getEndFittingLength(useAlternative);
    const double p1 = curve.paramAtLength(lo, a, true);
    const double p2 = curve.paramAtLength(hi, b, false);
    if (p2 > p1) tevbTrimPathCurve(curve, p1, p2);
}

// ---------------------------------------------------------------------------------------------
// Connector frames

Zkad::ErrorStatus TevbImpSegment::getConnectorProfile(int32_t index, ZkDbObjectId& profileId,
                                                      ZkGeVector3d& direction,
                                                      ZkGeVector3d& xDirection) const {
    if (index != 1 && index != 2) return Zkad::eInvalidInput;
    profileId = ZkDbObjectId();
    // The main fitting definition at the end gives the profile of its connection 2; without
    // one, or when it names none (its style may have no profile for that connection), the
    // run's style gives the profile of the run's start or end.
    Zkad::ErrorStatus es = Zkad::eInvalidInput;
    if (ZkDbObject* def = index == 1 ? openStartFittingDef() : openEndFittingDef()) {
        es = tevbFittingDefConnectionProfile(def->objectId(), 2, profileId);
        def->close();
    }
    if (profileId.isNull()) {
        ZkDbObjectPointer<TevbDbDictRecord> style(getStyleId(), ZkDb::kForRead);
        if (style)
            es = index == 1 ? style->getProfileId(profileId) : style->getEndProfileId(profileId);
    }
    std::unique_ptr<ZkGeCurve3d> path = getPathCurve();
    if (!path) return Zkad::eInvalidInput;
    ZkGeInterval interval;
    path->getInterval(interval);
    // Both connectors look out of the run: backwards along the path at the start, forwards at
    // the end. For an arc that is its tangent line at the start and the tangent line turned
    // round at the end, a tangent line of an arc running against the arc.
    if (index == 1) {
        direction = -path->firstDeriv(interval.lowerBound());
    } else {
        direction = path->firstDeriv(interval.upperBound());
    }
    direction.normalize();
    ZkGeVector3d r = index == 1 ? -ZkGeVector3d::kXAxis : ZkGeVector3d::kXAxis;
    const double rotation = sweep_->getStartRotation();
    if (!tevbIsZero(rotation)) r.rotateBy(rotation, ZkGeVector3d::kZAxis);
    r.transformBy(tevMatrixFromNormal(ZkGeVector3d::kXAxis));
    r.transformBy(placement());
    xDirection = r;
    return es;
}

Zkad::ErrorStatus TevbImpSegment::getConnectorMatrix(int32_t index, ZkGeMatrix3d& matrix) const {
    // A run whose profile query fails (one without a style) has no frame either.
    return tevbConnectorFrame(*this, index, matrix);
}

Zkad::ErrorStatus TevbImpSegment::getNearestConnector(
    const ZkGePoint3d& pick, ZkGePoint3d& point, int32_t& connectorIndex, ZkDbObjectId& systemId,
    ZkDbObjectId& profileId, ZkGeVector3d& direction, ZkGeVector3d& xDirection) const {
    return tevbNearestLayoutConnector(*this, pick, point, connectorIndex, systemId, profileId,
                                      direction, xDirection);
}

// ---------------------------------------------------------------------------------------------
// Ends follow the connections

int TevbImpSegment::endPoint(const ZkDbObjectId& id, uint32_t index, int32_t ownConnector,
                             ZkGePoint3d& point) const {
    return tevbJoinedConnectorPoint(
        id, index, [&](ZkGePoint3d& p) { return getConnectorPoint(ownConnector, p); }, point);
}

Zkad::ErrorStatus TevbImpSegment::updateFromConnections() {
    if (!joints_.isToFollow(database())) return Zkad::eOk;
    ZkGePoint3d start, end;
    const int startState = endPoint(joints_.firstId(), joints_.firstIndex(), 1, start);
    const int endState = endPoint(joints_.secondId(), joints_.secondIndex(), 2, end);
    if (startState == 1 && endState == 1) {
        // Neither joined object can say where the run ends: the run goes.
        ZkDbObject* owner = ownerObject();
        if (owner && owner->isWriteEnabled()) owner->erase(true);
        return Zkad::eOk;
    }
    const bool hasStart = startState == 0;
    const bool hasEnd = endState == 0;
    if (!hasStart && !hasEnd) return Zkad::eOk;
    if (!hasStart || !hasEnd) {
        // The free end is the current end farther from the joined connector.
        const ZkGePoint3d known = hasStart ? start : end;
        const ZkGePoint3d a = getStartPoint();
        const ZkGePoint3d b = getEndPoint();
        const ZkGePoint3d farther = a.distanceTo(known) > b.distanceTo(known) ? a : b;
        (hasStart ? end : start) = farther;
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    tevAdoptEmbedded(this, sweep_.get());
    ZkGeVector3d runNormal = sweep_->getNormal();
    runNormal.transformBy(placement());
    runNormal.normalize();
    if (sweep_->getPathType() == kArcPath) {
        const ZkGePoint3d mid = getMidPoint();
        ZkGeCircArc3d arc;
        ZkGe::ErrorCondition error = ZkGe::kOk;
        arc.set(start, mid, end, error);
        if (error == ZkGe::kOk) {
            // An arc turning against the run's normal is laid as the same arc about the normal,
            // from the end round to the start, and marked reversed, so that the run still
            // starts at its start (as a rebuild on a curve lays it); unmarked, its two ends
            // would change places. The arc's normal comes from differences of its three points,
            // which far from the origin carry the rounding of their coordinates (some 1e-10 at
            // half a million over a unit chord), so it is told by the side of the run's plane
            // it points to, not by equality within the vector tolerance.
            const bool reversed = arc.normal().dotProduct(runNormal) < 0.0;
            if (reversed) arc.reverseParam();
            ZkGeInterval interval;
            arc.getInterval(interval);
            // The frame runs along the arc's tangent line at its start, which points against
            // the arc, and from the centre to the start: (tangent line, normal x tangent line,
            // normal), as a rebuild on a curve places an arc run.
            ZkGeVector3d t = -arc.firstDeriv(interval.lowerBound());
            if (!t.isZeroLength() && !runNormal.isZeroLength()) {
                t.normalize();
                if (setFrame(arc.center(), t, runNormal) == Zkad::eOk) {
                    std::unique_ptr<ZkGeCurve3d> local = arc.copy();
                    local->transformBy(placement().inverse());
                    if (sweep_->setPathFromCurve(local, ZkGeVector3d::kZAxis) == Zkad::eOk)
                        sweep_->setReversed(reversed);
                }
            }
        }
    } else {
        ZkGeVector3d x = end - start;
        if (!x.isZeroLength()) {
            x.normalize();
            ZkGeVector3d z;
            // The run's normal is kept when it stands across the line between the ends, which
            // far from the origin carries the rounding of their coordinates.
            if (!tevbUpAcrossLine(x, runNormal, z)) {
                const ZkGeVector3d y = x.perpVector();
                z = x.crossProduct(y);
                z.normalize();
            }
            if (setFrame(start, x, z) == Zkad::eOk) {
                const ZkGeMatrix3d toLocal = placement().inverse();
                ZkGePoint3d a = start, b = end;
                a.transformBy(toLocal);
                b.transformBy(toLocal);
                ZkGeVector3d up = runNormal;
                up.transformBy(toLocal);
                std::unique_ptr<ZkGeCurve3d> line = std::make_unique<ZkGeLineSeg3d>(a, b);
                sweep_->setPathFromCurve(line, up);
            }
        }
    }
    connectionsChanged_ = false;
    extentsStale_ = true;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Extents

Zkad::ErrorStatus TevbImpSegment::getExtents(ZkGeBoundBlock3d& block) const {
    if (storedExtentsStand()) {
        block = boundBlock_;
        return Zkad::eOk;
    }
    ZkGeBoundBlock3d swept;
    Zkad::ErrorStatus es = sweep_->getBoundBlock(swept);
    if (es != Zkad::eOk) return es;
    TevbCorners corners;
    corners.take(swept.getMinPoint(), swept.getMaxPoint());
    takeEndParts(corners);
    const ZkGePoint3d lo = corners.low;
    const ZkGePoint3d hi = corners.high;
    auto size = [](double d) { return tevbIsZero(d) ? 1.0 : d; };
    block.set(lo, ZkGeVector3d(size(hi.x - lo.x), 0, 0), ZkGeVector3d(0, size(hi.y - lo.y), 0),
              ZkGeVector3d(0, 0, size(hi.z - lo.z)));
    return Zkad::eOk;
}

void TevbImpSegment::takeEndParts(TevbCorners& corners) const {
    // The parts the fitting definitions give at the run's ends, as the views draw them: bare,
    // and grown by the insulation or shrunk by the lining with the rest of the run, as facet
    // bodies and as solids (a definition may give one and not the other). The definitions they
    // are made from are opened on the way, so that a box kept from here follows their changes.
    if (!tevbRunHasEndFittingDef(*this)) return;
    auto* self = const_cast<TevbImpSegment*>(this);
    const ZkGeMatrix3d toOwn = placement().inverse();
    for (const double offset : {0.0, insulation_, -lining_}) {
        if (offset != 0.0 && tevbIsZero(offset)) continue;
        // The facet bodies the model view draws, placed: carried back into the run's frame.
        Facetmodeler::Body facets;
        ZkGePoint3d low, high;
        if (self->buildBody(facets, kTevbRunBodyEnds, offset) == Zkad::eOk && !facets.isEmpty() &&
            facets.transform(Facetmodeler::Transf3d(toOwn)) && facets.extents(low, high))
            corners.take(low, high);
        // The solids the 2-line view draws, built in the run's frame.
        TevbAcisBody ends;
        ZkGeBoundBlock3d box;
        if (self->buildSolid(&ends, kTevbRunBodyEnds, offset, ZkGeVector3d(), nullptr,
                             ZkGeMatrix3d::kIdentity, true) != Zkad::eOk ||
            ends.isNull() || ends.getBoundingBox(box) != Zkad::eOk)
            continue;
        box.setToBox(true);
        corners.take(box.getMinPoint(), box.getMaxPoint());
    }
}

namespace {

// The block grown by the thickness t across its first direction: its base moved by -t along
// its second and third directions, and those lengthened by 2t (a length of 0 becomes 1).
void growAcross(ZkGeBoundBlock3d& block, double t) {
    const ZkGeVector3d e1 = block.getDirection1();
    ZkGeVector3d e2 = block.getDirection2();
    ZkGeVector3d e3 = block.getDirection3();
    auto grow = [t](ZkGeVector3d& e, ZkGePoint3d& base) {
        const double len = e.length();
        if (tevbIsZero(len)) {
            // A side without a direction has nothing to grow along.
            return;
        }
        const ZkGeVector3d unit = e / len;
        base -= unit * t;
        const double grown = len + 2.0 * t;
        e = unit * (tevbIsZero(grown) ? 1.0 : grown);
    };
    ZkGePoint3d base = block.getBasePoint();
    grow(e2, base);
    grow(e3, base);
    block.set(base, e1, e2, e3);
}

} // namespace

Zkad::ErrorStatus TevbImpSegment::getOuterExtents(ZkGeBoundBlock3d& block) const {
    Zkad::ErrorStatus es = getTransformedExtents(block);
    if (es != Zkad::eOk || tevbIsZero(insulation_)) return es;
    growAcross(block, insulation_);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::getOuterExtents(ZkDbExtents& extents) const {
    ZkGeBoundBlock3d block;
    Zkad::ErrorStatus es = getOuterExtents(block);
    if (es != Zkad::eOk) return es;
    extents = ZkDbExtents(block.getMinPoint(), block.getMaxPoint());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSegment::getGeomExtents(ZkDbExtents& extents) const {
    const Zkad::ErrorStatus es = sweptGeomExtents(extents);
    if (es != Zkad::eOk || !tevbRunHasEndFittingDef(*this)) return es;
    // The end parts of the fitting definitions stand past the sweep: the extents hold them.
    ZkGeBoundBlock3d block;
    if (getTransformedExtents(block) != Zkad::eOk) return es;
    block.setToBox(true);
    extents.addPoint(block.getMinPoint());
    extents.addPoint(block.getMaxPoint());
    return es;
}

Zkad::ErrorStatus TevbImpSegment::sweptGeomExtents(ZkDbExtents& extents) const {
    // An insulated run: the box of its insulation as the body lays it, its sections grown by the
    // thickness, placed and turned as the run's own (carried round an arc); grown across a
    // turned section's box instead, a mitred corner of the insulation would reach past it.
    if (!tevbIsZero(insulation_)) {
        ZkGeBoundBlock3d laid;
        if (tevbLaidSectionsBox(*sweep_, insulation_, laid) == Zkad::eOk) {
            laid.transformBy(placement());
            extents = ZkDbExtents(laid.getMinPoint(), laid.getMaxPoint());
            return Zkad::eOk;
        }
    }
    // The outer extents grow the insulation across the block's first direction only, the run's
    // own x, along which a straight run lies. A straight path that runs another way in the
    // run's coordinates (set by its direction) has its sections askew to that block: its box is
    // the swept block, which stands along the path and across its sections, grown there and
    // placed.
    if (!tevbIsZero(insulation_) && sweep_->getPathType() != kArcPath &&
        !sweep_->getDirection().isParallelTo(ZkGeVector3d::kXAxis)) {
        ZkGeBoundBlock3d swept;
        if (sweep_->getBoundBlock(swept) == Zkad::eOk) {
            growAcross(swept, insulation_);
            swept.transformBy(placement());
            extents = ZkDbExtents(swept.getMinPoint(), swept.getMaxPoint());
            return Zkad::eOk;
        }
    }
    ZkGeBoundBlock3d block;
    const Zkad::ErrorStatus es = getOuterExtents(block);
    if (es != Zkad::eOk) return es;
    // Along an arc (in the run's XY plane) the sections turn, and the insulation reaches past
    // the bare run along the block's first direction as well: grown by the thickness there too.
    const ZkGeVector3d e1 = block.getDirection1();
    if (sweep_->getPathType() == kArcPath && !tevbIsZero(insulation_) && !tevbIsZero(e1.length())) {
        const ZkGeVector3d unit = e1.normal();
        block.set(block.getBasePoint() - unit * insulation_,
                  unit * (e1.length() + 2.0 * insulation_), block.getDirection2(),
                  block.getDirection3());
    }
    extents = ZkDbExtents(block.getMinPoint(), block.getMaxPoint());
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Style

Zkad::ErrorStatus TevbImpSegment::setStyleId(const ZkDbObjectId& id) {
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!id.isNull()) {
        ZkDbObjectPointer<TevbDbDictRecord> style(id, ZkDb::kForRead);
        const auto* imp = style ? style->impForRead<TevbImpSegmentStyle>() : nullptr;
        if (imp) {
            if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
            // A style that names no profile definition leaves the run its own cross-section:
            // applying the null id would clear the swept profile.
            ZkDbObjectId profileId;
            if (imp->getProfileId(profileId) == Zkad::eOk && !profileId.isNull())
                setProfile(profileId);
            setStartRotation(imp->getRotation());
        }
    }
    return TevbImpBuildingServiceMember::setStyleId(id);
}

// ---------------------------------------------------------------------------------------------
// Standard operations

Zkad::ErrorStatus TevbImpSegment::copyFrom(const ZkRxObject* other) {
    const TevbImpSegment* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpBuildingServiceMember>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    tevAdoptEmbedded(this, sweep_.get());
    es = sweep_->copyFrom(src->sweep_.get());
    if (es != Zkad::eOk) return es;
    if (ownProfile_) ownProfile_->setOwnerObject(nullptr);
    ownProfile_ = src->ownProfile_ ? src->ownProfile_->copy() : nullptr;
    tevAdoptEmbedded(this, ownProfile_.get());
    joints_ = src->joints_;
    insulation_ = src->insulation_;
    lining_ = src->lining_;
    startDef_ = src->startDef_;
    startAltDef_ = src->startAltDef_;
    usesStartAlt_ = src->usesStartAlt_;
    endDef_ = src->endDef_;
    endAltDef_ = src->endAltDef_;
    usesEndAlt_ = src->usesEndAlt_;
    thirdDef_ = src->thirdDef_;
    thirdAltDef_ = src->thirdAltDef_;
    usesOwnProfile_ = src->usesOwnProfile_;
    boundBlock_ = src->boundBlock_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpSegment::walkDwg(Self& self, Io& io) {
    ZkDbDwgFiler* filer = io.filer();
    Zkad::ErrorStatus es = Zkad::eOk;
    if constexpr (Io::isReading()) {
        bool present = false;
        es = tevReadEmbeddedPresence(filer, present);
        if (es == Zkad::eOk && present) es = tevReadEmbeddedFields(filer, *self.sweep_);
        if (es != Zkad::eOk) return es;
        es = tevReadEmbeddedObject(filer, self.ownProfile_,
                                   [] { return std::make_unique<TevProfile>(); });
        if (es != Zkad::eOk) return es;
        tevAdoptEmbedded(&self, self.sweep_.get());
        tevAdoptEmbedded(&self, self.ownProfile_.get());
    } else {
        es = tevWriteEmbeddedObject(filer, self.sweep_.get());
        if (es != Zkad::eOk) return es;
        es = tevWriteEmbeddedObject(filer, self.ownProfile_.get());
        if (es != Zkad::eOk) return es;
    }

    self.joints_.walk(io);
    self.walkThickness(io);
    io.hardPointer(self.startDef_);
    io.hardPointer(self.startAltDef_);
    io.flag(self.usesStartAlt_);
    io.hardPointer(self.endDef_);
    io.hardPointer(self.endAltDef_);
    io.flag(self.usesEndAlt_);
    io.hardPointer(self.thirdDef_);
    io.hardPointer(self.thirdAltDef_);
    io.flag(self.usesOwnProfile_);
    if (!io.ok()) return io.status();

    const TevFiledHaloedCells filed =
        tevbFiledHaloedCells<long long, kFiledHaloedCells, kFiledHaloedCodes>();
    const Zkad::ErrorStatus graphics =
        self.walkGraphics(io, filed, self.boundBlock_, self.extentsStale_, self.planGraphicsStored_,
                          self.graphicsChanged_, self.planCacheCount_);
    if constexpr (Io::isReading()) self.extentsRead(io.filer());
    return graphics;
}

Zkad::ErrorStatus TevbImpSegment::dwgInFields(ZkDbDwgFiler* filer) {
    return dwgInLevelValidated(filer);
}

Zkad::ErrorStatus TevbImpSegment::dwgOutFields(ZkDbDwgFiler* filer) const {
    // Lines built in a block reference's matrix would be read back from a drawing file as lines
    // in the run's own coordinates: the file gets none of them, and the next draw builds them.
    if (filer && filer->filerType() == ZkDb::kFileFiler)
        for (int c : kFiledHaloedCells)
            if (placedCells_[static_cast<size_t>(c)])
                const_cast<TevbImpSegment*>(this)->cells_[static_cast<size_t>(c)].invalidate();
    return dwgOutLevelDroppingPlan(this, filer, kWriterResetCells);
}

Zkad::ErrorStatus TevbImpSegment::dxfOutFields(ZkDbDxfFiler* filer) const {
    dropPlanCellsFor(filer, kWriterResetCells);
    // A DXF file is no place for the object: nothing of any level is written.
    return tevbDxfOutLevelUnlessFile<TevbImpBuildingServiceMember>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = sweep_->dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            filer->writeBool(290, ownProfile_ != nullptr);
            if (ownProfile_) {
                es = ownProfile_->dxfOutFields(filer);
                if (es != Zkad::eOk) return es;
            }
            joints_.dxfOut(filer, kJoinCodes);
            dxfOutThickness(filer);
            filer->writeObjectId(343, startDef_);
            filer->writeObjectId(344, startAltDef_);
            filer->writeUInt16(64, usesStartAlt_ ? 1 : 0);
            filer->writeObjectId(345, endDef_);
            filer->writeObjectId(346, endAltDef_);
            filer->writeUInt16(65, usesEndAlt_ ? 1 : 0);
            filer->writeObjectId(347, thirdDef_);
            filer->writeObjectId(348, thirdAltDef_);
            filer->writeUInt16(66, usesOwnProfile_ ? 1 : 0);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpSegment::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = dxfInLevelValidated(filer, [&](int16_t) -> Zkad::ErrorStatus {
        tevAdoptEmbedded(this, sweep_.get());
        Zkad::ErrorStatus read = sweep_->dxfInFields(filer);
        if (read != Zkad::eOk) return read;
        ZkDbDxfItem item;
        if (filer->readItem(&item) != Zkad::eOk || item.groupCode != 290)
            return Zkad::eBadDxfSequence;
        if (item.integer == 0) {
            if (ownProfile_) ownProfile_->setOwnerObject(nullptr);
            ownProfile_.reset();
        } else {
            auto profile = std::make_unique<TevProfile>();
            read = profile->dxfInFields(filer);
            if (read != Zkad::eOk) return read;
            if (ownProfile_) ownProfile_->setOwnerObject(nullptr);
            ownProfile_ = std::move(profile);
            tevAdoptEmbedded(this, ownProfile_.get());
        }
        return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
            if (joints_.dxfIn(g, kJoinCodes)) return Zkad::eOk;
            // A thickness the setter refuses keeps what was there.
            if (dxfInThickness(g) != Zkad::eEndOfObject) return Zkad::eOk;
            switch (g.groupCode) {
            case 64:
                setUsesStartAltFittingDef(g.integer == 1);
                break;
            case 65:
                setUsesEndAltFittingDef(g.integer == 1);
                break;
            case 66:
                setUsesOwnProfile(g.integer == 1);
                break;
            case 343:
                startDef_ = g.id;
                break;
            case 344:
                startAltDef_ = g.id;
                break;
            case 345:
                endDef_ = g.id;
                break;
            case 346:
                endAltDef_ = g.id;
                break;
            case 347:
                thirdDef_ = g.id;
                break;
            case 348:
                thirdAltDef_ = g.id;
                break;
            default:
                return Zkad::eEndOfObject;
            }
            return Zkad::eOk;
        });
    });
    if (es != Zkad::eOk) return es;
    // DXF carries no extents: they are made again from what was read, as a close would.
    if (extentsStale_) updateExtents();
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbImpSegment::audit(TevAuditInfo* info) {
    TevbImpBuildingServiceMember::audit(info);
    if (!info) return Zkad::eOk;
    ZkDbObject* owner = ownerObject();
    if (ZkDbEntity::cast(owner))
        joints_.audit(info, owner, *this, [this] { recordGraphicsModified(); });
    using Setter = Zkad::ErrorStatus (TevbImpSegment::*)(const ZkDbObjectId&);
    const std::pair<ZkDbObjectId*, Setter> defs[] = {
        {&startDef_, &TevbImpSegment::setStartFittingDefId},
        {&startAltDef_, &TevbImpSegment::setStartAltFittingDefId},
        {&endDef_, &TevbImpSegment::setEndFittingDefId},
        {&endAltDef_, &TevbImpSegment::setEndAltFittingDefId},
        {&thirdDef_, &TevbImpSegment::setThirdFittingDefId},
        {&thirdAltDef_, &TevbImpSegment::setThirdAltFittingDefId},
    };
    for (const auto& [field, setter] : defs) {
        if (field->isNull()) continue;
        const Zkad::ErrorStatus why = fittingDefStatus(*field);
        if (why == Zkad::eOk) continue;
        tevAuditReport(info, owner, tevbRunText(kTevbRunBadFittingDef), std::to_string(why));
        if (info->fixErrors() && (this->*setter)(ZkDbObjectId()) == Zkad::eOk) info->errorsFixed(1);
    }
    return Zkad::eOk;
}

void TevbImpSegment::collectReferences(TevReferenceCollector& ids) const {
    TevbImpBuildingServiceMember::collectReferences(ids);
    joints_.collectReferences(ids);
    for (const ZkDbObjectId& id :
         {startDef_, startAltDef_, endDef_, endAltDef_, thirdDef_, thirdAltDef_})
        ids.push_back(id);
    sweep_->collectReferences(ids);
}

void TevbImpSegment::list(TevListWriter& out) const {
    TevbImpBuildingServiceMember::list(out);
    // Lengths with six decimals, as std::to_string writes a double ("%f"), through to_chars: a
    // large drawing lists hundreds of thousands of them. The arc's angle in degrees, as every
    // path lists its angle.
    out.item(tevbRunText(kTevbRunLabelLength), tevFormatFixed(getLength(), 6));
    out.item(tevbRunText(kTevbRunLabelNetLength), tevFormatFixed(getNetLength(), 6));
    if (getPathType() == kArcPath) {
        ZkGePoint3d center = sweep_->getArcCenter();
        center.transformBy(placement());
        out.item(tevbRunText(kTevbRunLabelCenter), tevbListPointText(center));
        out.item(tevbRunText(kTevbRunLabelRadius), tevFormatFixed(getArcRadius(), 6));
        out.item(tevbRunText(kTevbRunLabelAngle), tevFormatAngleDefault(getArcAngle()));
    } else {
        out.item(tevbRunText(kTevbRunLabelStartPoint), tevbListPointText(getStartPoint()));
        out.item(tevbRunText(kTevbRunLabelEndPoint), tevbListPointText(getEndPoint()));
    }
    if (!tevbIsZero(insulation_))
        out.item(tevbRunText(kTevbRunLabelInsulation), tevFormatFixed(insulation_, 6));
    if (!tevbIsZero(lining_))
        out.item(tevbRunText(kTevbRunLabelLining), tevFormatFixed(lining_, 6));
    // The end definitions with what they take up (a definition that does not open takes up
    // nothing and is not listed).
    const struct {
        const ZkDbObjectId& id;
        int label;
        double length;
    } ends[] = {
        {startDef_, kTevbRunLabelStartFitting, getStartFittingLength(false)},
        {endDef_, kTevbRunLabelEndFitting, getEndFittingLength(false)},
        {startAltDef_, kTevbRunLabelStartAltFitting, getStartFittingLength(false)},
        {endAltDef_, kTevbRunLabelEndAltFitting, getEndFittingLength(false)},
    };
    for (const auto& e : ends) {
        if (e.id.isNull() || tevbIsZero(e.length)) continue;
        tevbStyleDisplayName(out, e.id, tevbRunText(e.label));
        out.item(tevbRunText(kTevbRunLabelLength), tevFormatFixed(e.length, 6));
    }
    if (!thirdDef_.isNull())
        tevbStyleDisplayName(out, thirdDef_, tevbRunText(kTevbRunLabelThirdFitting));
    if (!thirdAltDef_.isNull())
        tevbStyleDisplayName(out, thirdAltDef_, tevbRunText(kTevbRunLabelThirdAltFitting));
}

Zkad::ErrorStatus TevbImpSegment::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::setObjectDefaults(owner);
    if (es != Zkad::eOk) return es;
    tevAdoptEmbedded(this, sweep_.get());
    return sweep_->setObjectDefaults(owner);
}

Zkad::ErrorStatus TevbImpSegment::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId profileId;
    // Without the drawing's profile definitions there are no defaults to take.
    if (tevbRunDefaultProfileDef(db, tevbIsKindOfNamed(this, "TevbImpCableTray"), profileId) !=
        Zkad::eOk)
        return Zkad::eOk;
    const double s = tevbRunDefaultSize(db);
    tevAdoptEmbedded(this, sweep_.get());
    std::unique_ptr<ZkGeCurve3d> path =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(5.0 * s, 0, 0));
    es = sweep_->setPathFromCurve(path, ZkGeVector3d::kZAxis);
    if (es != Zkad::eOk) return es;
    invalidateCache();
    return sweep_->setStartProfileFromDef(profileId);
}

Zkad::ErrorStatus TevbImpSegment::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::convertUnits(data);
    if (es != Zkad::eOk) return es;
    tevAdoptEmbedded(this, sweep_.get());
    es = sweep_->convertUnits(data);
    if (es != Zkad::eOk) return es;
    // The thicknesses and the own profile are sizes: they follow a conversion that carries a
    // scale, whatever its factor, and stay as they are when it carries none. Thicknesses take
    // the length factor (a mirrored scale still converts lengths, never to a negative
    // thickness).
    if (data.hasScale) {
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
        scaleThickness(data.lengthFactor());
        if (ownProfile_) {
            tevAdoptEmbedded(this, ownProfile_.get());
            ownProfile_->scale(data.scale.sx, data.scale.sy);
        }
    }
    invalidateCache();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The database entity

#define TEV_OPS_FILE "tessaly45/run/segment.ops"
#define TEV_OPS_DB TevbDbSegment
#define TEV_OPS_IMP TevbImpSegment
#include "tevbase/opsforward.inc"

namespace {

// The string the run's automation identifier is parsed from.
constexpr int kSegmentClassIdString = 58;
TevClassId gSegmentClassId{};

} // namespace

void TevbDbSegment::subClose() {
    ZkDbDatabase* db = database();
    const bool undoing = db && db->isUndoing();
    // The implementation itself: the hook runs on the last close of an open, which is a read
    // close as often as a write one.
    auto* imp = TevbImpSegment::cast(this->imp());
    if (imp) {
        if (isWriteEnabled() && isModifiedInOpen() && !undoing && !isErased())
            imp->updateFromConnections();
        if (isErased() && !undoing) {
            // What depended on the run's graphics hears that it went.
            if (isWriteEnabled()) tevNotifyChanged(imp);
            imp->notifyTransformed(ZkGeVector3d(0.0, 0.0, 0.0), ZkGeMatrix3d::kIdentity);
        } else if (undoing) {
            imp->invalidateCache();
            imp->refreshAfterUndo();
        }
        imp->updateExtents();
    }
    TevbDbBuildingServiceMember::subClose();
}

Zkad::ErrorStatus TevbDbSegment::onReferenceNotification(const ZkDbObjectId& notifier) {
    TevbImpSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    imp->resetConnectionCache();
    if (imp->isJoinedAtEnd(notifier)) imp->markConnectionsChanged();
    return Zkad::eOk;
}

void TevbDbSegment::notifyRelated(ZkDbObject* object, int kind, int flag) {
    TevbDbBuildingServiceMember::notifyRelated(object, kind, flag);
    if (tevbFollowJoinedMember(*this, object, kind)) onReferenceNotification(object->objectId());
}

Zkad::ErrorStatus TevbDbSegment::refresh(const ZkGeVector3d& viewDirection) {
    if (isErased()) return Zkad::eNotImplementedYet;
    return tevbChangeInWriteOpen(*this, [&] {
        resetPlanCache(viewDirection);
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevbDbSegment::getClassID(TevClassId& id) const {
    return tevbCachedClassId(gSegmentClassId, kSegmentClassIdString, id);
}

Zkad::ErrorStatus TevbDbSegment::getPlane(ZkGePlane& plane, ZkDb::Planarity& type) const {
    // The run's own plane holds its path as every drawing and edit lays it; a path turned in the
    // run's own coordinates afterwards (an arc's normal or a line's direction set there) stands
    // out of it, and the answer is then the plane the path lies in.
    const TevbImpSegment* imp = getImpForRead();
    std::vector<ZkGePoint3d> points;
    if (imp) points = {imp->getStartPoint(), imp->getMidPoint(), imp->getEndPoint()};
    return tevbMemberCurvesPlane(imp, points, plane, type);
}

// The curve protocol: each query asks the host curve of the run's world path.
namespace {
template <class Query> Zkad::ErrorStatus askPathCurve(const TevbDbSegment& run, Query query) {
    std::unique_ptr<ZkDbCurve> curve = run.getLayoutToolGeometry();
    if (!curve) return Zkad::eNotApplicable;
    return query(*curve);
}
} // namespace

Zkad::ErrorStatus TevbDbSegment::getStartParam(double& param) const {
    return askPathCurve(*this, [&](const ZkDbCurve& c) { return c.getStartParam(param); });
}
Zkad::ErrorStatus TevbDbSegment::getEndParam(double& param) const {
    return askPathCurve(*this, [&](const ZkDbCurve& c) { return c.getEndParam(param); });
}
Zkad::ErrorStatus TevbDbSegment::getStartPoint(ZkGePoint3d& point) const {
    return askPathCurve(*this, [&](const ZkDbCurve& c) { return c.getStartPoint(point); });
}
Zkad::ErrorStatus TevbDbSegment::getEndPoint(ZkGePoint3d& point) const {
    return askPathCurve(*this, [&](const ZkDbCurve& c) { return c.getEndPoint(point); });
}
Zkad::ErrorStatus TevbDbSegment::getPointAtParam(double param, ZkGePoint3d& point) const {
    return askPathCurve(*this, [&](const ZkDbCurve& c) { return c.getPointAtParam(param, point); });
}
Zkad::ErrorStatus TevbDbSegment::getParamAtPoint(const ZkGePoint3d& point, double& param) const {
    return askPathCurve(*this, [&](const ZkDbCurve& c) { return c.getParamAtPoint(point, param); });
}
Zkad::ErrorStatus TevbDbSegment::getDistAtParam(double param, double& dist) const {
    return askPathCurve(*this, [&](const ZkDbCurve& c) { return c.getDistAtParam(param, dist); });
}
Zkad::ErrorStatus TevbDbSegment::getParamAtDist(double dist, double& param) const {
    return askPathCurve(*this, [&](const ZkDbCurve& c) { return c.getParamAtDist(dist, param); });
}
Zkad::ErrorStatus TevbDbSegment::getFirstDeriv(double param, ZkGeVector3d& deriv) const {
    return askPathCurve(*this, [&](const ZkDbCurve& c) { return c.getFirstDeriv(param, deriv); });
}
Zkad::ErrorStatus TevbDbSegment::getClosestPointTo(const ZkGePoint3d& givenPoint,
                                                   ZkGePoint3d& pointOnCurve) const {
    return askPathCurve(
        *this, [&](const ZkDbCurve& c) { return c.getClosestPointTo(givenPoint, pointOnCurve); });
}
Zkad::ErrorStatus TevbDbSegment::getClosestPointTo(const ZkGePoint3d& givenPoint,
                                                   const ZkGeVector3d& direction,
                                                   ZkGePoint3d& pointOnCurve, bool extend) const {
    return askPathCurve(*this, [&](const ZkDbCurve& c) {
        return c.getClosestPointTo(givenPoint, direction, pointOnCurve, extend);
    });
}
Zkad::ErrorStatus TevbDbSegment::intersectWith(const ZkDbCurve* other,
                                               std::vector<ZkGePoint3d>& points) const {
    std::unique_ptr<ZkDbCurve> curve = getLayoutToolGeometry();
    if (!curve) return Zkad::eOk;
    return curve->intersectWith(other, points);
}
Zkad::ErrorStatus TevbDbSegment::intersectWith(const ZkDbEntity* other, ZkDb::Intersect type,
                                               const ZkGePlane& projPlane,
                                               std::vector<ZkGePoint3d>& points) const {
    std::unique_ptr<ZkDbCurve> curve = getLayoutToolGeometry();
    if (!curve) return Zkad::eOk;
    return curve->intersectWith(other, type, projPlane, points);
}

std::unique_ptr<ZkDbCurve> TevbDbSegment::getLayoutToolGeometry() const {
    const TevbImpSegment* imp = getImpForRead();
    return imp ? imp->getBoundCurveEntity() : nullptr;
}
bool TevbDbSegment::hasLayoutToolGeometry() const {
    return true;
}
std::unique_ptr<ZkGeCurve3d> TevbDbSegment::getSegmentCurve(int32_t) const {
    const TevbImpSegment* imp = getImpForRead();
    return imp ? imp->getPathCurve() : nullptr;
}

// The line-only and arc-only operations.
namespace {
bool hasPath(const TevbImpSegment* imp, int kind) {
    return imp && imp->getPathType() == kind;
}
} // namespace

ZkGePoint3d TevbDbSegment::getLineStartPoint() const {
    const TevbImpSegment* imp = getImpForRead();
    return hasPath(imp, TevbImpSegment::kLinePath) ? imp->getLineStartPoint()
                                                   : ZkGePoint3d::kOrigin;
}
Zkad::ErrorStatus TevbDbSegment::setLineStartPoint(const ZkGePoint3d& point) {
    TevbImpSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (!hasPath(imp, TevbImpSegment::kLinePath)) return Zkad::eInvalidInput;
    return imp->setLineStartPoint(point);
}
Zkad::ErrorStatus TevbDbSegment::setLineLength(double length) {
    TevbImpSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (!hasPath(imp, TevbImpSegment::kLinePath)) return Zkad::eInvalidInput;
    return imp->setLineLength(length);
}
ZkGePoint3d TevbDbSegment::getArcCenter() const {
    const TevbImpSegment* imp = getImpForRead();
    return hasPath(imp, TevbImpSegment::kArcPath) ? imp->getArcCenter() : ZkGePoint3d::kOrigin;
}
Zkad::ErrorStatus TevbDbSegment::setArcCenter(const ZkGePoint3d& center) {
    TevbImpSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (!hasPath(imp, TevbImpSegment::kArcPath)) return Zkad::eInvalidInput;
    return imp->setArcCenter(center);
}
double TevbDbSegment::getArcRadius() const {
    const TevbImpSegment* imp = getImpForRead();
    return hasPath(imp, TevbImpSegment::kArcPath) ? imp->getArcRadius() : 0.0;
}
Zkad::ErrorStatus TevbDbSegment::setArcRadius(double radius) {
    TevbImpSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (!hasPath(imp, TevbImpSegment::kArcPath)) return Zkad::eInvalidInput;
    return imp->setArcRadius(radius);
}
double TevbDbSegment::getArcAngle() const {
    const TevbImpSegment* imp = getImpForRead();
    return hasPath(imp, TevbImpSegment::kArcPath) ? imp->getArcAngle() : 0.0;
}
Zkad::ErrorStatus TevbDbSegment::setArcAngle(double angle) {
    TevbImpSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (!hasPath(imp, TevbImpSegment::kArcPath)) return Zkad::eInvalidInput;
    return imp->setArcAngle(angle);
}
Zkad::ErrorStatus TevbDbSegment::setArcReversed(bool on) {
    TevbImpSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (!hasPath(imp, TevbImpSegment::kArcPath)) return Zkad::eInvalidInput;
    return imp->setArcReversed(on);
}

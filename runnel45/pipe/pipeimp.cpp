/*
 * Keeps a schematic pipe as a chain of line and arc records in the pipe's own coordinate frame,
 * together with its elevation, slope, end rises and two joint members. Curves come in as world
 * geometry through setSegment, which lays the frame from the first one, and go out again through
 * getSegmentCurve. Height queries measure the length along the chain up to the closest point, and
 * the box is built on those heights. The box is cached behind extentsDirty_, so code that changes
 * shape or height has to raise that flag. The DWG walk and the DXF pair file the same state.
 */
#include "runnel45/pipe/schematicpipe.h"

#include "runnel45/base/slope.h"
#include "runnel45/base/strings.h"
#include "runnel45/base/units.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/pipe/pipestyle.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/connectivity.h"
#include "tessaly45/member/joinedrefs.h"
#include "tessaly45/member/nearestconnector.h"
#include "tevbase/objectcheck.h"
#include "tessaly45/frame/names.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/geo.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/db/curve.h"
#include "zk/db/object.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"

#include <cmath>
#include <cstdio>
#include <string>

TEV_RX_DEFINE_FILED(TevbImpSchematicPipe, TevbImpBuildingServiceMember,
                    &zkrxCreate<TevbImpSchematicPipe>)

namespace {

// The option bit and the two rise bits share flags_, which is filed as one whole number in both
// formats, so changing a bit's value changes the meaning of existing drawings.
constexpr uint32_t kOptionBit = 1;
// The connection domain of pipes.
constexpr int32_t kPipeDomain = 2;
// Rises at both ends together make 2 + 4 = 6, which leaves the option bit 1 untouched.
constexpr uint32_t kRiseAtStart = 2;
constexpr uint32_t kRiseAtEnd = 4;
// The pipe's point tolerance.
constexpr double kPointTolerance = 1e-8;
// The last class version that filed no rise elevations.
constexpr int kLastVersionWithoutRiseElevations = 33;

// Built on the first call and shared afterwards. The same 1e-8 serves for the point and the vector
// comparisons of this class.
const ZkGeTol& pointTol() {
    static const ZkGeTol tol(kPointTolerance, kPointTolerance);
    return tol;
}

// Only these two filer types drop the joints. With any other type, walkDwg writes the joint state
// as it stands.
bool writesUnjoined(ZkDb::FilerType type) {
    return type == ZkDb::kCopyFiler || type == ZkDb::kDeepCloneFiler;
}

} // namespace

TevbImpSchematicPipe::TevbImpSchematicPipe() {
    segments_.setOwner(this);
}

TevbImpSchematicPipe::~TevbImpSchematicPipe() = default;

// The plain value setters go through this one call. Setters whose value feeds the box raise
// extentsDirty_ themselves before calling it, because nothing is marked here.
template <class T> Zkad::ErrorStatus TevbImpSchematicPipe::setValue(T& field, const T& value) {
    return setField(field, value);
}

// Raises both marks together: needsUpdate_ for whoever brings the pipe up to date, and
// extentsDirty_ so that getOwnBox stops answering from the cache.
void TevbImpSchematicPipe::segmentsChanged() {
    needsUpdate_ = true;
    extentsDirty_ = true;
}

// Takes pipe coordinates to world. The records are stored relative to this matrix, so a new
// placement carries the whole chain along without a record being rewritten. Its inverse brings
// incoming world curves into the records.
ZkGeMatrix3d TevbImpSchematicPipe::pipeToWorld() const {
    return coordSystem();
}

// Expects unit axes at right angles to each other. The frame is stored as a location, normal,
// rotation and scale, not as a matrix, so the axes have to be turned into those values here.
void TevbImpSchematicPipe::setPipeFrame(const ZkGePoint3d& origin, const ZkGeVector3d& x,
                                        const ZkGeVector3d& y, const ZkGeVector3d& z) {
    // The placement is the location, the plane of the normal turned about it, and a scale whose
    // y factor mirrors a left-handed frame. The turn is kept from 0 to a full turn, as the base
    // library keeps it when it places or moves an entity: a drain drawn towards -Y and one moved
    // there list the same rotation (270 degrees, not -90 for the one and 270 for the other).
    setLocation(origin);
    setNormal(z);
    // The x axis that the plane of this normal has by default; the rotation is measured from it,
    // so it cannot be taken to be world X when the normal is tilted.
    ZkGeVector3d planeX = ZkGeMatrix3d::planeToWorld(z) * ZkGeVector3d(1.0, 0.0, 0.0);
    // The cross product along z gives the sine and the dot product the cosine. For planeX = (1, 0,
    // 0) and x halfway between -X and -Y both are -0.707, so atan2 returns -135 degrees and the
    // next line makes it 225.
    double turn = std::atan2(planeX.crossProduct(x).dotProduct(z), planeX.dotProduct(x));
    if (turn < 0.0) turn += kTevFullTurn;
    setRotation(turn);
    // The triple product is +1 for a right-handed frame and -1 for a left-handed one. Rotation
    // alone cannot express the second, so y is mirrored by the scale.
    bool rightHanded = x.crossProduct(y).dotProduct(z) >= 0.0;
    setScale(ZkGeScale3d(1.0, rightHanded ? 1.0 : -1.0, 1.0));
}

// ---------------------------------------------------------------------------------------------
// Segments

int32_t TevbImpSchematicPipe::segmentCount() const {
    return segments_.count();
}

// The cast gives null when the entry is not a TevbGeCurve, so callers test the result before using
// it.
const TevbGeCurve* TevbImpSchematicPipe::getSegment(int32_t index) const {
    return TevbGeCurve::cast(segments_.at(index));
}

TevbGeCurve* TevbImpSchematicPipe::getSegment(int32_t index) {
    return TevbGeCurve::cast(segments_.at(index));
}

// The frame stays as it is even when the first segment goes, because the remaining records are
// stored relative to it. The marks are raised whatever removeAt returns; at worst that costs a
// recomputed box.
Zkad::ErrorStatus TevbImpSchematicPipe::removeSegment(int32_t index) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = segments_.removeAt(index);
    segmentsChanged();
    return es;
}

// Empties the chain but leaves coordinateSystemSet_ alone, so segments added afterwards are stored
// in the old frame unless setCoordinateSystemSet(false) is called first.
Zkad::ErrorStatus TevbImpSchematicPipe::removeAllSegments() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    segmentsChanged();
    return segments_.removeAll();
}

// Takes a world curve and stores it as a record in pipe coordinates. An index equal to the count
// appends, a lower one replaces. On eOk the caller's curve is deleted and its pointer is null; on
// an error the pointer stays with the caller.
Zkad::ErrorStatus TevbImpSchematicPipe::setSegment(std::unique_ptr<ZkGeCurve3d>& curve,
                                                   const ZkGeVector3d& normal, int32_t index) {
    // The curve is looked at first: a refused curve leaves the chain as it was.
    if (!curve) {
        needsUpdate_ = true;
        return Zkad::eInvalidInput;
    }
    const bool line = curve->type() == ZkGe::kLineSeg3d;
    const bool arc = curve->type() == ZkGe::kCircArc3d;
    if (!line && !arc) return Zkad::eInvalidInput;
    if (index < 0 || index > segments_.count()) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;

    auto record = std::make_unique<TevbGeCurve>();
    if (line) {
        const auto& seg = static_cast<const ZkGeLineSeg3d&>(*curve);
        ZkGePoint3d start = seg.startPoint();
        ZkGePoint3d end = seg.endPoint();
        // The frame is laid once, by the first segment. Later replacements of segment 0 keep it,
        // since moving the frame would shift the other records with it.
        if (index == 0 && !coordinateSystemSet_) {
            ZkGeVector3d t = (end - start);
            t.normalize();
            ZkGeVector3d n = normal;
            n.normalize();
            ZkGeVector3d u = n.crossProduct(t);
            // A line from (0, 0, 0) to (10, 0, 0) with normal Z gives t = (1, 0, 0), u = (0, 1, 0)
            // and t.n = 0, so it takes the other branch and x runs along the pipe. A line parallel
            // to its normal gives a zero u, and one not square to the normal fails the second
            // test; both land here.
            if (u.isZeroLength(pointTol()) || std::fabs(t.dotProduct(n)) > kPointTolerance) {
                // The line itself becomes the frame's z, and x is any direction square to it. With
                // y = x cross t the three axes are left-handed, so setPipeFrame stores a y scale
                // of -1 for these pipes.
                ZkGeVector3d x = t.perpVector();
                x.normalize();
                ZkGeVector3d y = x.crossProduct(t);
                y.normalize();
                setPipeFrame(start, x, y, t);
            } else {
                u.normalize();
                setPipeFrame(start, t, u, n);
            }
            coordinateSystemSet_ = true;
        }
        // Must come after the frame has been laid, because pipeToWorld reads the placement that
        // setPipeFrame has just written.
        ZkGeMatrix3d toPipe = pipeToWorld().inverse();
        ZkGePoint3d s = toPipe * start;
        ZkGePoint3d e = toPipe * end;
        ZkGeVector3d dir = e - s;
        double length = dir.length();
        // Guards the division. A line of no length is stored with length 0 and its undivided zero
        // vector as direction.
        if (length > 0.0) dir = dir / length;
        record->setPathType(kTevbPathLine);
        record->setReversed(false);
        record->setLength(length);
        record->setDirection(dir);
        record->setStartPoint(s);
        // Stored as given, not taken into pipe coordinates. appendSegmentRecord relies on this
        // when it hands the normal back.
        record->setNormal(normal);
    } else {
        auto& circ = static_cast<ZkGeCircArc3d&>(*curve);
        ZkGeVector3d n = normal;
        n.normalize();
        // An arc whose normal is opposite to the requested one is turned round before its tangent
        // and angles are read, so that they belong to the requested side. The record remembers the
        // turn.
        bool reversed = circ.normal().isEqualTo(-n);
        if (reversed) circ.reverseParam();
        // Read after a possible reversal, since the reversal changes which end is the start and so
        // which way the tangent points.
        ZkGeVector3d tangent = circ.firstDeriv(circ.startAng());
        if (index == 0 && !coordinateSystemSet_) {
            ZkGeVector3d t = tangent;
            t.normalize();
            ZkGeVector3d y = n.crossProduct(t);
            y.normalize();
            // The origin is the arc's centre, not its start. For a centre at (5, 5) and a start on
            // its +X side going counterclockwise, x = (0, 1, 0) and y = (-1, 0, 0), so the
            // direction to the start is filed as (0, -1, 0).
            setPipeFrame(circ.center(), t, y, n);
            coordinateSystemSet_ = true;
        }
        // Moves the caller's arc in place, so the radius, normal, centre and start read below are
        // in pipe coordinates.
        circ.transformBy(pipeToWorld().inverse());
        // The record keeps the direction from the centre towards the arc's start.
        record->setPathType(kTevbPathArc);
        record->setReversed(reversed);
        record->setRadius(circ.radius());
        // Only the sweep is kept as an angle. Where the arc begins is carried by the direction
        // stored further down, so the two must be written together.
        record->setAngle(circ.endAng() - circ.startAng());
        record->setNormal(circ.normal());
        record->setCenter(circ.center());
        ZkGeVector3d toStart = circ.startPoint() - circ.center();
        toStart.normalize();
        record->setDirection(toStart);
    }
    Zkad::ErrorStatus es = Zkad::eOk;
    // The list takes the record over only once it has accepted it. release() therefore follows a
    // good status, and a refused record is still freed by the unique_ptr.
    if (index == segments_.count()) {
        es = segments_.append(record.get());
        if (es != Zkad::eOk) return es;
        record.release();
    } else {
        es = segments_.removeAt(index);
        if (es == Zkad::eOk) es = segments_.insertAt(index, record.get());
        if (es != Zkad::eOk) return es;
        record.release();
    }
    // Reached only when the list has taken the record, so a refused curve does not mark the pipe
    // as changed.
    segmentsChanged();
    curve.reset();
    return Zkad::eOk;
}

// Adds a copy of a record that is given in this pipe's coordinates. It goes out to world and back
// in through setSegment, so the type checks, the frame and the change marks are handled in one
// place.
Zkad::ErrorStatus TevbImpSchematicPipe::appendSegmentRecord(const TevbGeCurve& record) {
    std::unique_ptr<ZkGeCurve3d> curve = record.makeGeCurve();
    if (!curve) return Zkad::eInvalidInput;
    // setSegment expects world geometry and applies the inverse; without this step the placement
    // would be taken off twice.
    curve->transformBy(pipeToWorld());
    // A line keeps the normal it was given; an arc's normal lies in the pipe's coordinates.
    ZkGeVector3d normal = record.getPathType() == kTevbPathArc ? pipeToWorld() * record.getNormal()
                                                               : record.getNormal();
    return setSegment(curve, normal, segments_.count());
}

// Returns a fresh world copy, or null for an empty chain or a record that yields no curve.
// Out-of-range indices are not refused: with 3 segments, 3 gives the last one, while 7 and -1 give
// the first. Loops must therefore keep their own bounds.
std::unique_ptr<ZkGeCurve3d> TevbImpSchematicPipe::getSegmentCurve(int32_t index) const {
    const int32_t count = segments_.count();
    if (count == 0) return nullptr;
    if (index == count) index = count - 1;
    if (index > count || index < 0) index = 0;
    const TevbGeCurve* record = getSegment(index);
    if (!record) return nullptr;
    std::unique_ptr<ZkGeCurve3d> curve = record->makeGeCurve();
    if (curve) curve->transformBy(pipeToWorld());
    return curve;
}

// The path is the first segment alone, even when the chain has several.
std::unique_ptr<ZkGeCurve3d> TevbImpSchematicPipe::getPathCurve() const {
    return getSegmentCurve(0);
}

std::unique_ptr<ZkGeCurve3d> TevbImpSchematicPipe::getBoundCurve(int32_t index) const {
    return getSegmentCurve(index);
}

std::unique_ptr<ZkDbCurve> TevbImpSchematicPipe::segmentAsHostCurve(int32_t index) const {
    std::unique_ptr<ZkGeCurve3d> curve = getSegmentCurve(index);
    return curve ? tevbMakeDatabaseCurve(*curve) : nullptr;
}

// Differs from segmentAsHostCurve in two ways: an index equal to the count falls back to the first
// segment instead of the last, and an arc is turned to match the pipe's normal.
std::unique_ptr<ZkDbCurve> TevbImpSchematicPipe::orientedSegmentCurve(int32_t index) const {
    if (index < 0 || index >= segments_.count()) index = 0;
    std::unique_ptr<ZkGeCurve3d> curve = getSegmentCurve(index);
    if (!curve) return nullptr;
    // The pipe's z axis in world. An arc not facing this way is reversed, so that the database
    // curve is made from one with the pipe's side up.
    const ZkGeVector3d normal = (pipeToWorld() * ZkGeVector3d(0.0, 0.0, 1.0)).normal();
    if (curve->type() == ZkGe::kCircArc3d &&
        !static_cast<const ZkGeCircArc3d&>(*curve).normal().isEqualTo(normal))
        curve->reverseParam();
    return tevbMakeDatabaseCurve(*curve);
}

std::unique_ptr<TevLayoutGeometry> TevbImpSchematicPipe::getLayoutGeometry() const {
    std::unique_ptr<ZkGeCurve3d> path = getPathCurve();
    // Has to be built before path is moved into the geometry on the next line, since it reads the
    // curve through that pointer.
    std::unique_ptr<ZkDbCurve> entity = path ? tevbMakeDatabaseCurve(*path) : nullptr;
    auto geometry = std::make_unique<TevbPathLayoutGeometry>(std::move(path), std::move(entity));
    std::vector<int32_t> nodes;
    getConnectorIndices(nodes);
    for (int32_t node : nodes) {
        ZkGePoint3d at;
        if (getConnectorPoint(node, at) != Zkad::eOk) continue;
        geometry->connectorIndices.push_back(node);
        geometry->connectorPoints.push_back(at);
    }
    return geometry;
}

// Adds to the caller's list without clearing it. Each segment gives its start and then its end, so
// two segments give four points, with the shared corner in there twice. An empty chain is not an
// error.
Zkad::ErrorStatus TevbImpSchematicPipe::getEndPoints(std::vector<ZkGePoint3d>& points) const {
    for (int32_t i = 0; i < segments_.count(); ++i) {
        std::unique_ptr<ZkGeCurve3d> curve = getSegmentCurve(i);
        if (!curve) continue;
        points.push_back(tevbCurveStartPoint(*curve));
        points.push_back(tevbCurveEndPoint(*curve));
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Joints

bool TevbImpSchematicPipe::isJoined() const {
    return joined_;
}

Zkad::ErrorStatus TevbImpSchematicPipe::setJoined(bool joined) {
    // Joining needs at least one member, so setStartJoint or setEndJoint has to be called before
    // setJoined(true).
    if (joined && startJointMember_.isNull() && endJointMember_.isNull())
        return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    joined_ = joined;
    // Letting go drops the members and indices too, so no stale id stays behind to be filed or
    // audited. With nothing left to follow, the update mark is cleared.
    if (!joined) {
        startJointMember_ = ZkDbObjectId();
        endJointMember_ = ZkDbObjectId();
        startJointIndex_ = 0;
        endJointIndex_ = 0;
        needsUpdate_ = false;
    } else {
        needsUpdate_ = true;
    }
    return Zkad::eOk;
}

ZkDbObjectId TevbImpSchematicPipe::getStartJoint(uint32_t& index) const {
    index = startJointIndex_;
    return startJointMember_;
}

// Serves both ends through references to the held pair. A member already held returns before write
// access is asked for. The id is checked before anything is written, so a refused one leaves the
// held joint intact. joined_ is not touched here; that is left to setJoined.
Zkad::ErrorStatus TevbImpSchematicPipe::setJoint(ZkDbObjectId& heldMember, uint32_t& heldIndex,
                                                 const ZkDbObjectId& member, uint32_t index) {
    if (member == heldMember) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(member); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    heldMember = member;
    heldIndex = index;
    needsUpdate_ = true;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipe::setStartJoint(const ZkDbObjectId& member, uint32_t index) {
    return setJoint(startJointMember_, startJointIndex_, member, index);
}

ZkDbObjectId TevbImpSchematicPipe::getEndJoint(uint32_t& index) const {
    index = endJointIndex_;
    return endJointMember_;
}

Zkad::ErrorStatus TevbImpSchematicPipe::setEndJoint(const ZkDbObjectId& member, uint32_t index) {
    return setJoint(endJointMember_, endJointIndex_, member, index);
}

bool TevbImpSchematicPipe::needsUpdate() const {
    return needsUpdate_;
}

// ---------------------------------------------------------------------------------------------
// Values

double TevbImpSchematicPipe::annotationValue() const {
    return annotationValue_;
}
Zkad::ErrorStatus TevbImpSchematicPipe::setAnnotationValue(double value) {
    return setValue(annotationValue_, value);
}
double TevbImpSchematicPipe::value1() const {
    return value1_;
}
Zkad::ErrorStatus TevbImpSchematicPipe::setValue1(double value) {
    return setValue(value1_, value);
}
double TevbImpSchematicPipe::elevation() const {
    return elevation_;
}
Zkad::ErrorStatus TevbImpSchematicPipe::setElevation(double value) {
    // Compared before setValue overwrites the field. The elevation is the base height of the box,
    // so a real change makes the kept box stale.
    if (elevation_ != value) extentsDirty_ = true;
    return setValue(elevation_, value);
}
double TevbImpSchematicPipe::slope() const {
    return slope_;
}
Zkad::ErrorStatus TevbImpSchematicPipe::setSlope(double value) {
    // The slope sets the height of points further along the chain, so it changes the box just as
    // the elevation does.
    if (slope_ != value) extentsDirty_ = true;
    return setValue(slope_, value);
}
double TevbImpSchematicPipe::value2() const {
    return value2_;
}
Zkad::ErrorStatus TevbImpSchematicPipe::setValue2(double value) {
    return setValue(value2_, value);
}
bool TevbImpSchematicPipe::hasValue2() const {
    // Anything within 1e-8 of zero, on either side, counts as not set.
    return std::fabs(value2_) > kPointTolerance;
}
Zkad::ErrorStatus TevbImpSchematicPipe::clearValue2() {
    // Does nothing when the value already counts as unset, so clearing twice does not write again.
    return hasValue2() ? setValue(value2_, 0.0) : Zkad::eOk;
}
double TevbImpSchematicPipe::rate1() const {
    return rate1_;
}
Zkad::ErrorStatus TevbImpSchematicPipe::setRate1(double value) {
    return setValue(rate1_, value);
}
double TevbImpSchematicPipe::rate2() const {
    return rate2_;
}
Zkad::ErrorStatus TevbImpSchematicPipe::setRate2(double value) {
    return setValue(rate2_, value);
}
bool TevbImpSchematicPipe::isOptionSet() const {
    return (flags_ & kOptionBit) != 0;
}
Zkad::ErrorStatus TevbImpSchematicPipe::setOption(bool on) {
    // Works out the whole flag word so that the rise bits survive: 6 becomes 7 when switched on,
    // and 7 becomes 6 when switched off.
    return setValue(flags_, on ? flags_ | kOptionBit : flags_ & ~kOptionBit);
}
bool TevbImpSchematicPipe::hasRiseAt(bool atStart) const {
    return (flags_ & (atStart ? kRiseAtStart : kRiseAtEnd)) != 0;
}
bool TevbImpSchematicPipe::hasAnyRise() const {
    return (flags_ & (kRiseAtStart | kRiseAtEnd)) != 0;
}
// Touches only the ends that are named. From flags 1, switching on the start gives 3, and
// switching off both ends then gives 1 again. The rise elevations are left as they are, so they
// are still there when the rise is switched back on.
Zkad::ErrorStatus TevbImpSchematicPipe::setRise(bool on, bool atStart, bool atEnd) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    uint32_t bits = (atStart ? kRiseAtStart : 0u) | (atEnd ? kRiseAtEnd : 0u);
    flags_ = on ? flags_ | bits : flags_ & ~bits;
    extentsDirty_ = true;
    return Zkad::eOk;
}
double TevbImpSchematicPipe::getRiseElevation(bool atStart) const {
    return atStart ? startRiseElevation_ : endRiseElevation_;
}
Zkad::ErrorStatus TevbImpSchematicPipe::setRiseElevation(double value, bool atStart) {
    // The rise elevations give the box its height at the ends.
    if (getRiseElevation(atStart) != value) extentsDirty_ = true;
    return setValue(atStart ? startRiseElevation_ : endRiseElevation_, value);
}
bool TevbImpSchematicPipe::isCoordinateSystemSet() const {
    return coordinateSystemSet_;
}
// Switching this off lets the next setSegment at index 0 lay a new frame. Records already in the
// chain are not recomputed for it, so this belongs with an empty chain.
Zkad::ErrorStatus TevbImpSchematicPipe::setCoordinateSystemSet(bool on) {
    return setValue(coordinateSystemSet_, on);
}

// ---------------------------------------------------------------------------------------------
// Geometry

Zkad::ErrorStatus TevbImpSchematicPipe::closestPoint(const ZkGePoint3d& point, ZkGePoint3d& closest,
                                                     double& distance) const {
    // Length of the segments already passed; added to the length within the winning segment, it
    // gives the distance from the start of the chain.
    double before = 0.0;
    // A negative value means no segment has been measured yet, since a real gap is never below
    // zero.
    double best = -1.0;
    for (int32_t i = 0; i < segments_.count(); ++i) {
        std::unique_ptr<ZkGeCurve3d> curve = getSegmentCurve(i);
        if (!curve) return Zkad::eInvalidInput;
        ZkGeInterval range = curve->interval();
        double param = curve->paramOf(point);
        // The nearest spot on the unbounded curve may lie beyond the segment, so the parameter is
        // pulled back to its ends.
        if (param < range.lowerBound()) param = range.lowerBound();
        if (param > range.upperBound()) param = range.upperBound();
        ZkGePoint3d on = curve->evalPoint(param);
        double gap = on.distanceTo(point);
        // On a tie the earlier segment wins. Take 10 along X and then 5 along Y, and the point
        // (12, 3): the first segment offers (10, 0) at a gap of about 3.6, the second offers (10,
        // 3) at 2, so the distance is 10 + 3 = 13.
        if (best < 0.0 || gap < best) {
            best = gap;
            closest = on;
            distance = before + curve->length(range.lowerBound(), param);
        }
        before += curve->length(range.lowerBound(), range.upperBound());
    }
    // An empty chain ends here with best still negative; closest and distance have then not been
    // written.
    return best < 0.0 ? Zkad::eInvalidInput : Zkad::eOk;
}

// Takes a world point, which need not lie on the pipe. On failure out is left untouched, so
// callers here preload it with the plain elevation.
Zkad::ErrorStatus TevbImpSchematicPipe::elevationAtPoint(const ZkGePoint3d& point, double& out,
                                                         bool useRises) const {
    ZkGePoint3d closest;
    double along = 0.0;
    Zkad::ErrorStatus es = closestPoint(point, closest, along);
    if (es != Zkad::eOk) return es;
    if (useRises && hasAnyRise()) {
        // Both curves exist at this point: closestPoint succeeds only when there is at least one
        // segment and each segment yields a curve.
        std::unique_ptr<ZkGeCurve3d> first = getSegmentCurve(0);
        std::unique_ptr<ZkGeCurve3d> last = getSegmentCurve(segments_.count() - 1);
        // A rise replaces the sloped height only exactly at its end, within the point tolerance.
        // The start is tested first, so it wins where both ends of the chain meet.
        if (hasRiseAt(true) && zkgeSamePoint(closest, tevbCurveStartPoint(*first), pointTol())) {
            out = startRiseElevation_;
            return Zkad::eOk;
        }
        if (hasRiseAt(false) && zkgeSamePoint(closest, tevbCurveEndPoint(*last), pointTol())) {
            out = endRiseElevation_;
            return Zkad::eOk;
        }
    }
    // The slope is height per unit of length along the chain: elevation 100 and slope -0.02 give
    // 99 at 50 along.
    out = elevation_ + slope_ * along;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipe::getOwnBox(ZkGePoint3d& minPoint, ZkGeVector3d& size) const {
    // The kept box answers unless it is stale or the pipe changed since it was kept.
    const ZkDbObject* owner = ownerObject();
    if (!extentsDirty_ && !(owner && owner->isModifiedInOpen())) {
        minPoint = cachedBoxMin_;
        size = cachedBoxSize_;
        return Zkad::eOk;
    }
    // The result is not kept here; refreshExtentsCache is what fills the cache.
    return computeOwnBox(minPoint, size);
}

void TevbImpSchematicPipe::refreshExtentsCache() const {
    const ZkDbObject* owner = ownerObject();
    const ZkDbDatabase* db = owner ? owner->database() : nullptr;
    // During an undo, or while the owner has changes in its current open, the kept box is treated
    // as stale even if no setter has marked it.
    if ((db && db->isUndoing()) || (owner && owner->isModifiedInOpen())) extentsDirty_ = true;
    if (!extentsDirty_) return;
    ZkGePoint3d lo;
    ZkGeVector3d size;
    // On failure the mark stays up, so the next call tries again instead of handing out an old
    // box.
    if (computeOwnBox(lo, size) != Zkad::eOk) return;
    cachedBoxMin_ = lo;
    cachedBoxSize_ = size;
    extentsDirty_ = false;
}

// Works in the pipe's x and y, with z replaced by the elevation at the nearest place on the path.
// Fails when no record yields a curve.
Zkad::ErrorStatus TevbImpSchematicPipe::computeOwnBox(ZkGePoint3d& minPoint,
                                                      ZkGeVector3d& size) const {
    if (segments_.count() == 0) return Zkad::eInvalidInput;
    const ZkGeMatrix3d toWorld = pipeToWorld();
    bool first = true;
    ZkGePoint3d lo, hi;
    for (int32_t i = 0; i < segments_.count(); ++i) {
        const TevbGeCurve* record = getSegment(i);
        // Built from the record and not through getSegmentCurve, which would give world geometry.
        // In pipe coordinates a straight pipe drawn at 45 degrees still gets a box that runs along
        // it.
        std::unique_ptr<ZkGeCurve3d> local = record ? record->makeGeCurve() : nullptr;
        if (!local) continue;
        ZkGeBoundBlock3d box = local->orthoBoundBlock();
        ZkGePoint3d corners[2];
        box.getMinMaxPoints(corners[0], corners[1]);
        for (const ZkGePoint3d& c : corners) {
            // Preloaded because elevationAtPoint leaves its result alone when it fails.
            double z = elevation_;
            // The query wants world points. A corner of an arc's box may lie off the arc; the
            // closest point on the chain then decides its height.
            elevationAtPoint(toWorld * c, z, true);
            ZkGePoint3d p(c.x, c.y, z);
            if (first) {
                lo = hi = p;
                first = false;
            }
            lo = ZkGePoint3d(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
            hi = ZkGePoint3d(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
        }
    }
    if (first) return Zkad::eInvalidInput;
    minPoint = lo;
    size = hi - lo;
    // A flat direction is given a size of 1 so that the box is never without thickness. A level
    // pipe 10 long on x at elevation 3 has the corner (0, 0, 3) and the size (10, 1, 1), not (10,
    // 0, 0).
    for (double* s : {&size.x, &size.y, &size.z})
        if (std::fabs(*s) <= kPointTolerance) *s = 1.0;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipe::getBoundBlock(ZkGeBoundBlock3d& block) const {
    ZkGePoint3d lo;
    ZkGeVector3d size;
    Zkad::ErrorStatus es = getOwnBox(lo, size);
    // A pipe with no usable segment has no box of its own, so the base class answers.
    if (es != Zkad::eOk) return TevbImpBuildingServiceMember::getBoundBlock(block);
    block = ZkGeBoundBlock3d(lo, lo + size);
    block.transformBy(pipeToWorld());
    return Zkad::eOk;
}

namespace {

// How far the marks a pipe's draw lays beside its path reach from it, in drawing scales: the end
// marks (a quarter across, three eighths along), the bend marks (0.7 back along the path, a
// quarter across) and the rise and drop symbols (half a scale).
constexpr double kMarkReach = 0.75;
// How far the slope annotation reaches from the middle of the middle segment, in point sizes:
// across the path (its anchor 4 off, its arrow 2 beyond) and along it (its arrow head and text).
constexpr double kSlopeAcross = 6.5;
constexpr double kSlopeAlong = 2.5;
// The point size of a draw that knows no viewport where the drawing's own is not positive.
constexpr double kDrawnPointSize = 5.0;

} // namespace

// The box of the pipe at its elevations (the own box) joined with what its draw lays in its
// plane: the path grown by the marks beside it, and the slope annotation beside the middle of
// its middle segment. The annotation's size follows a positive point size (PDSIZE) of the
// drawing; one that follows a viewport's height is held as a draw without a viewport draws it.
Zkad::ErrorStatus TevbImpSchematicPipe::getGeomExtents(ZkDbExtents& extents) const {
    ZkGePoint3d lo;
    ZkGeVector3d size;
    if (getOwnBox(lo, size) != Zkad::eOk)
        return TevbImpBuildingServiceMember::getGeomExtents(extents);
    const ZkGeMatrix3d toWorld = pipeToWorld();
    ZkGeBoundBlock3d block(lo, lo + size);
    block.transformBy(toWorld);
    ZkGePoint3d a, b;
    block.getMinMaxPoints(a, b);
    ZkDbExtents box;
    box.addPoint(a);
    box.addPoint(b);
    const ZkDbObject* owner = ownerObject();
    const ZkDbDatabase* db = owner ? owner->database() : nullptr;
    // With a drawing scale of 100 this is 75. The farthest mark is the bend mark, 0.7 along and
    // 0.25 across, or about 0.743 from the path; a longer mark would need a larger kMarkReach to
    // stay inside the extents.
    const double reach = kMarkReach * tevDrawingScale(db);
    auto addLocal = [&](const ZkGePoint3d& p) { box.addPoint(toWorld * p); };
    for (int32_t i = 0; i < segments_.count(); ++i) {
        const TevbGeCurve* record = getSegment(i);
        std::unique_ptr<ZkGeCurve3d> local = record ? record->makeGeCurve() : nullptr;
        if (!local) continue;
        ZkGePoint3d c0, c1;
        local->orthoBoundBlock().getMinMaxPoints(c0, c1);
        // Grown only in the pipe's x and y, since the marks lie in its plane. The corners are
        // taken to world one at a time because a turned or tilted frame can make any of them the
        // outermost.
        for (double x : {c0.x - reach, c1.x + reach})
            for (double y : {c0.y - reach, c1.y + reach})
                for (double z : {c0.z, c1.z})
                    addLocal(ZkGePoint3d(x, y, z));
    }
    const double pdsize = db ? db->pdsize() : 0.0;
    const double u = pdsize > 0.0 ? pdsize : kDrawnPointSize;
    // Whole-number division: of 3 segments this takes index 1, of 4 index 2, and of 1 index 0.
    const TevbGeCurve* middle = getSegment(segments_.count() / 2);
    std::unique_ptr<ZkGeCurve3d> local = middle ? middle->makeGeCurve() : nullptr;
    // A level pipe adds no room for the annotation. The finite check keeps a bad point size in the
    // drawing from blowing the extents up without limit.
    if (local && std::fabs(slope_) > 1e-8 && std::isfinite(u)) {
        ZkGeInterval range;
        local->getInterval(range);
        const double mid = (range.lowerBound() + range.upperBound()) / 2.0;
        const ZkGePoint3d m = local->evalPoint(mid);
        const ZkGeVector3d d = local->firstDeriv(mid).normal();
        const ZkGeVector3d across = ZkGeVector3d::kZAxis.crossProduct(d).normal();
        // Both sides are covered, so it does not matter on which side the annotation falls. With a
        // point size of 5 the corners lie 32.5 across and 12.5 along from the middle.
        for (double sx : {-1.0, 1.0})
            for (double sy : {-1.0, 1.0})
                addLocal(m + across * (sx * kSlopeAcross * u) + d * (sy * kSlopeAlong * u));
    }
    extents = box;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Copy, references, conversion, audit

Zkad::ErrorStatus TevbImpSchematicPipe::copyFrom(const ZkRxObject* other) {
    const auto* src = TevbImpSchematicPipe::cast(other);
    if (!src) return Zkad::eInvalidInput;
    // The base part goes first; if it fails, this pipe's own fields still hold their old values.
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::copyFrom(other);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    es = segments_.copyFrom(src->segments_);
    if (es != Zkad::eOk) return es;
    // The joint state is taken over as it is, unlike a copy through the copy or deep clone filer,
    // which comes out unjoined. needsUpdate_ is not copied and keeps this pipe's own value.
    joined_ = src->joined_;
    startJointMember_ = src->startJointMember_;
    endJointMember_ = src->endJointMember_;
    startJointIndex_ = src->startJointIndex_;
    endJointIndex_ = src->endJointIndex_;
    coordinateSystemSet_ = src->coordinateSystemSet_;
    annotationValue_ = src->annotationValue_;
    value1_ = src->value1_;
    elevation_ = src->elevation_;
    slope_ = src->slope_;
    flags_ = src->flags_;
    value2_ = src->value2_;
    rate1_ = src->rate1_;
    rate2_ = src->rate2_;
    startRiseElevation_ = src->startRiseElevation_;
    endRiseElevation_ = src->endRiseElevation_;
    // The source's kept box is not taken over, so it has to be worked out again here.
    extentsDirty_ = true;
    return Zkad::eOk;
}

void TevbImpSchematicPipe::collectReferences(TevReferenceCollector& ids) const {
    TevbImpBuildingServiceMember::collectReferences(ids);
    // The joint ids are added even when they are null, so the collector may receive null entries.
    ids.push_back(startJointMember_);
    ids.push_back(endJointMember_);
}

Zkad::ErrorStatus TevbImpSchematicPipe::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::convertUnits(data);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The lengths and the rates only when the request carries a scale; the segments whatever
    // it carries.
    if (data.hasScale) {
        const double factor = data.lengthFactor();
        // The slope is missing from this list on purpose of its nature: a ratio of two lengths
        // does not change with the unit. With a factor of 25.4 an elevation of 10 becomes 254,
        // while a slope of 0.02 stays 0.02.
        for (double* length : {&annotationValue_, &elevation_, &value2_, &value1_,
                               &startRiseElevation_, &endRiseElevation_})
            *length *= factor;
        const bool fromImperial =
            data.firstUnit == kTevUnitFeet || data.firstUnit == kTevUnitInches;
        const bool toImperial =
            data.secondUnit == kTevUnitFeet || data.secondUnit == kTevUnitInches;
        // The rates change only on the way from feet or inches to a unit that is neither. From
        // feet to inches, for instance, they stay as they are while the lengths are scaled.
        if (fromImperial && !toImperial) {
            runnelConvertRateToMetric(rate1_, 3, 2);
            runnelConvertRateToMetric(rate2_, 9, 8);
        }
    }
    extentsDirty_ = true;
    return segments_.convertUnits(data);
}

Zkad::ErrorStatus TevbImpSchematicPipe::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::audit(info);
    if (es != Zkad::eOk) return es;
    if (info) {
        const std::string name = desc()->name();
        const bool fix = info->fixErrors();
        bool cleared = false;
        // Handles one joint. A null member is valid and passes in silence. The index is cleared
        // along with the member, because it has no meaning without it.
        auto checkJoint = [&](ZkDbObjectId& member, uint32_t& index) {
            if (member.isNull()) return;
            const Zkad::ErrorStatus why =
                tevCheckObjectReference(ownerObject(), member, TevDbLayoutTool::desc(), false);
            if (why == Zkad::eOk) return;
            // A joint member that was erased is let go of without a report.
            if (why != Zkad::eWasErased) {
                info->printError(ownerId(), runnelText(kRunnelBadJointMemberMessage), why, name);
                info->errorsFound(1);
            }
            // A reporting audit, or a pipe that cannot be opened for write, stops after the
            // report, so cleared stays false and joined_ is kept.
            if (!fix || !assertWriteEnabled()) return;
            member = ZkDbObjectId();
            index = 0;
            needsUpdate_ = true;
            cleared = true;
            // The fixed count has to match the found count, so an erased member, which was not
            // counted as an error, is not counted as a fix.
            if (why != Zkad::eWasErased) info->errorsFixed(1);
        };
        checkJoint(startJointMember_, startJointIndex_);
        checkJoint(endJointMember_, endJointIndex_);
        // A pipe left without joint members is no longer joined.
        if (cleared && startJointMember_.isNull() && endJointMember_.isNull()) joined_ = false;

        // A style or system of the wrong class is reported; a fixing audit (only a fixing one:
        // asking for the default makes it when the drawing has none) takes the drawing's default.
        auto wrongClass = [&](int textId, ZkDbObjectId (*fallbackOf)(ZkDbDatabase*),
                              Zkad::ErrorStatus (TevbImpSchematicPipe::*set)(const ZkDbObjectId&)) {
            info->printError(ownerId(), runnelText(textId), Zkad::eWrongObjectType, name);
            info->errorsFound(1);
            if (!fix || !assertWriteEnabled()) return;
            // Asked for only after the checks above, because the request itself may add a default
            // to the drawing. When it comes back null the error stays reported but unfixed.
            const ZkDbObjectId fallback = fallbackOf(database());
            if (!fallback.isNull() && (this->*set)(fallback) == Zkad::eOk) info->errorsFixed(1);
        };
        const ZkDbObjectId style = getStyleId();
        // A null style is not an error here; setObjectDefaults is what fills one in.
        if (!style.isNull() &&
            tevbOpenAsClassStatus(style, "TevbDbSchematicPipeStyle") != Zkad::eOk)
            wrongClass(kRunnelSchematicPipeStyleName,
                       &TevbDictSchematicPipeStyle::getDefaultStyleId,
                       &TevbImpSchematicPipe::setStyleId);
        const ZkDbObjectId system = getSystemId();
        if (!system.isNull() &&
            tevCheckObjectReference(ownerObject(), system, TevbDbPlumbingSystemDef::desc(),
                                    false) != Zkad::eOk)
            wrongClass(kRunnelPlumbingSystemName, &TevbDictPlumbingSystemDef::getDefaultId,
                       &TevbImpSchematicPipe::setSystemId);
    }
    // Runs with or without an info object, so the records are audited even when the joint, style
    // and system checks are skipped.
    return segments_.audit(info);
}

// The joint members are looked up only by a deep check; a shallow one ends with the base result.
// The first bad reference ends the search, and null members are valid.
Zkad::ErrorStatus TevbImpSchematicPipe::validate(bool deep) const {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::validate(deep);
    if (es != Zkad::eOk || !deep) return es;
    for (const ZkDbObjectId* member : {&startJointMember_, &endJointMember_})
        if (!member->isNull() &&
            tevCheckObjectReference(ownerObject(), *member, TevDbLayoutTool::desc(), false) !=
                Zkad::eOk)
            return Zkad::eReferenceInvalid;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipe::validate(int& fixes, bool deep) {
    // Calls the base check and not the deep check of this class, which would return
    // eReferenceInvalid for the very joint ids that are to be repaired below.
    const Zkad::ErrorStatus es = TevbImpBuildingServiceMember::validate(deep);
    if (es != Zkad::eOk) return es;
    return tevbRepairJoinedIds(*this, ownerObject(), {&startJointMember_, &endJointMember_}, fixes);
}

Zkad::ErrorStatus TevbImpSchematicPipe::setObjectDefaults(ZkDbObject* owner) {
    // The base goes first, so a style or system that it has already set is kept and not replaced
    // by a default.
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::setObjectDefaults(owner);
    if (es != Zkad::eOk) return es;
    // A pipe without a style or system takes the drawing's default ones.
    if (getStyleId().isNull()) {
        const ZkDbObjectId style = TevbDictSchematicPipeStyle::getDefaultStyleId(database());
        // A drawing without a default leaves the pipe without a style, which is not a failure;
        // only a refused setStyleId is.
        if (!style.isNull() && (es = setStyleId(style)) != Zkad::eOk) return es;
    }
    if (getSystemId().isNull()) {
        const ZkDbObjectId system = TevbDictPlumbingSystemDef::getDefaultId(database());
        if (!system.isNull()) return setSystemId(system);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipe::syncConnectionComponents(const ZkDbObjectId& styleId,
                                                                 int32_t domain) {
    // A domain of 0 stands for the pipe domain 2; any other value is passed on as given.
    const int32_t kind = domain == 0 ? kPipeDomain : domain;
    ZkDbObjectId style = styleId;
    if (style.isNull()) {
        // The first component of the domain that has a style, else the drawing's default.
        for (int32_t i = 0; i < getConnectionComponentCount() && style.isNull(); ++i) {
            const TevbConnectionComponentMember* c = getConnectionComponent(i);
            if (c && c->getDomain() == kind) style = c->getStyleId();
        }
        // A pipe that is not in a drawing yet has no database, so the default is then taken from
        // the working one.
        if (style.isNull())
            TevbDictConnectorStyle::getDefaultPipeStyle(style, database() ? database()
                                                                          : zkdbWorkingDatabase());
    }
    return TevbImpBuildingServiceMember::syncConnectionComponents(style, kind);
}

Zkad::ErrorStatus TevbImpSchematicPipe::getAnnotationText(std::string& text) const {
    text = tevbFormatDistance(annotationValue_);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipe::getNearestConnector(
    const ZkGePoint3d& pick, ZkGePoint3d& point, int32_t& connectorIndex, ZkDbObjectId& systemId,
    ZkDbObjectId& profileId, ZkGeVector3d& direction, ZkGeVector3d& second) const {
    return tevbNearestLayoutConnector(*this, pick, point, connectorIndex, systemId, profileId,
                                      direction, second);
}

// ---------------------------------------------------------------------------------------------
// Filing

template <class Self, class Io>
Zkad::ErrorStatus TevbImpSchematicPipe::walkDwg(Self& self, Io& io) {
    // The two branches must file the same fields in the same order: segments, joined flag, two
    // members, two indices. They are split because writing may have to put out other values than
    // the held ones; a field added to one side belongs in the other as well.
    if constexpr (Io::isReading()) {
        io.fields(self.segments_);
        io.flag(self.joined_);
        io.hardPointer(self.startJointMember_);
        io.hardPointer(self.endJointMember_);
        io.uint32Index(self.startJointIndex_);
        io.uint32Index(self.endJointIndex_);
    } else {
        io.fields(self.segments_);
        // A copy of a joined pipe comes out unjoined.
        const bool unjoined = writesUnjoined(io.filer()->filerType());
        // An unjoined copy still writes each field, with false, null ids and zeros, so the reader
        // finds the usual layout and the source pipe itself is not changed.
        io.flag(unjoined ? false : self.joined_);
        io.hardPointer(unjoined ? ZkDbObjectId() : self.startJointMember_);
        io.hardPointer(unjoined ? ZkDbObjectId() : self.endJointMember_);
        io.uint32(unjoined ? 0u : self.startJointIndex_);
        io.uint32(unjoined ? 0u : self.endJointIndex_);
    }
    // From here on one list serves reading and writing, so the order of these lines is the order
    // in the drawing.
    io.flag(self.coordinateSystemSet_);
    io.real(self.annotationValue_);
    io.real(self.value1_);
    io.real(self.elevation_);
    io.real(self.slope_);
    io.uint32(self.flags_);
    io.real(self.value2_);
    io.real(self.rate1_);
    io.real(self.rate2_);
    // Versions up to 33 end before these two values, and reading them would run past this level's
    // data. From such a drawing the rise elevations keep what the object already holds.
    if (io.above(kLastVersionWithoutRiseElevations)) {
        io.real(self.startRiseElevation_);
        io.real(self.endRiseElevation_);
    }
    return io.status();
}

Zkad::ErrorStatus TevbImpSchematicPipe::dwgInFields(ZkDbDwgFiler* filer) {
    // Reading writes the fields directly and not through the setters, so the kept box has to be
    // marked stale here.
    extentsDirty_ = true;
    return tevDwgInLevel<TevbImpBuildingServiceMember>(this, desc(), filer);
}

Zkad::ErrorStatus TevbImpSchematicPipe::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevbImpBuildingServiceMember>(this, filer);
}

Zkad::ErrorStatus TevbImpSchematicPipe::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpBuildingServiceMember>(this, desc(), filer, [&] {
        // The segment list goes out first, and the reader knows it by its start item. The group
        // codes below must agree with the switch in dxfInFields.
        Zkad::ErrorStatus es = segments_.dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        // Written as held whatever the filer, so unlike the DWG copy this does not unjoin the
        // pipe. The reader takes 1 as joined and any other number as not joined.
        filer->writeInt16(63, joined_ ? 1 : 0);
        filer->writeObjectId(343, startJointMember_);
        filer->writeObjectId(344, endJointMember_);
        filer->writeUInt32(90, startJointIndex_);
        filer->writeUInt32(91, endJointIndex_);
        filer->writeInt16(64, coordinateSystemSet_ ? 1 : 0);
        filer->writeDouble(40, annotationValue_);
        filer->writeDouble(41, value1_);
        filer->writeDouble(42, elevation_);
        filer->writeDouble(43, slope_);
        filer->writeUInt32(92, flags_);
        filer->writeDouble(44, value2_);
        filer->writeDouble(45, rate1_);
        filer->writeDouble(46, rate2_);
        // Written without a version condition, unlike in the DWG walk; a reader that meets no
        // group 47 or 48 simply leaves the values alone.
        filer->writeDouble(47, startRiseElevation_);
        filer->writeDouble(48, endRiseElevation_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpSchematicPipe::dxfInFields(ZkDbDxfFiler* filer) {
    extentsDirty_ = true;
    return tevDxfInGroups<TevbImpBuildingServiceMember>(
        this, desc(), filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
            if (segments_.isStartItem(item)) {
                // The start item is given back so that the segment list can read its own data from
                // the very beginning.
                filer->pushBackItem();
                return segments_.dxfInFields(filer);
            }
            switch (item.groupCode) {
            case 40:
                return setAnnotationValue(item.real);
            case 41:
                return setValue1(item.real);
            case 42:
                return setElevation(item.real);
            case 43:
                return setSlope(item.real);
            case 44:
                return setValue2(item.real);
            case 45:
                return setRate1(item.real);
            case 46:
                return setRate2(item.real);
            case 47:
                return setRiseElevation(item.real, true);
            case 48:
                return setRiseElevation(item.real, false);
            case 63:
                joined_ = item.integer == 1;
                return Zkad::eOk;
            case 64:
                coordinateSystemSet_ = item.integer == 1;
                return Zkad::eOk;
            case 90:
            case 91: {
                const auto index = static_cast<int32_t>(static_cast<uint32_t>(item.integer));
                // Tested before it is stored, so a refused index ends the read with eInvalidInput
                // and leaves the held one unchanged.
                if (!tevFiledIndexInRange(index)) return Zkad::eInvalidInput;
                (item.groupCode == 90 ? startJointIndex_ : endJointIndex_) =
                    static_cast<uint32_t>(index);
                return Zkad::eOk;
            }
            case 92:
                flags_ = static_cast<uint32_t>(item.integer);
                return Zkad::eOk;
            case 343:
                // Stored directly and not through setStartJoint, so reading neither checks the id
                // against the drawing nor raises needsUpdate_. A bad id is left for audit or
                // validate to find.
                startJointMember_ = item.id;
                return Zkad::eOk;
            case 344:
                endJointMember_ = item.id;
                return Zkad::eOk;
            default:
                return Zkad::eEndOfObject;
            }
        });
}

// These three names are read by the included file, so they have to be defined before it.
#define TEV_OPS_FILE "runnel45/pipe/schematicpipe.ops"
#define TEV_OPS_DB TevbDbSchematicPipe
#define TEV_OPS_IMP TevbImpSchematicPipe
#include "tevbase/opsforward.inc"

// ---------------------------------------------------------------------------------------------
// Layout nodes

namespace {

// The open chain ends in walking order, in world coordinates.
std::vector<ZkGePoint3d> openEnds(const TevbImpSchematicPipe& pipe) {
    std::vector<ZkGePoint3d> ends;
    for (int32_t i = 0; i < pipe.segmentCount(); ++i) {
        const TevbGeCurve* record = pipe.getSegment(i);
        std::unique_ptr<ZkGeCurve3d> curve = pipe.getSegmentCurve(i);
        if (!record || !curve) continue;
        // The flags on the records decide which ends are open, not a comparison of points. Testing
        // the start before the end keeps walking order: a start flag on the first of two segments
        // and an end flag on the second give the start, then the far end.
        if (record->hasStartFlag()) ends.push_back(tevbCurveStartPoint(*curve));
        if (record->hasEndFlag()) ends.push_back(tevbCurveEndPoint(*curve));
    }
    return ends;
}

} // namespace

Zkad::ErrorStatus TevbImpSchematicPipe::getConnectorIndices(std::vector<int32_t>& indices) const {
    indices.clear();
    // Two open ends give the indices 1 to 4: 1 and 2 are the ends as drawn, 3 and 4 the same ends
    // at their elevations. A chain without open ends has no connectors at all.
    const int32_t ends = static_cast<int32_t>(openEnds(*this).size());
    if (ends == 0) return Zkad::eOk;
    for (int32_t n = 1; n <= ends + 2; ++n)
        indices.push_back(n);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematicPipe::getConnectorPoint(int32_t index, ZkGePoint3d& point) const {
    std::vector<ZkGePoint3d> ends = openEnds(*this);
    for (size_t k = 0; k < ends.size(); ++k) {
        const int32_t node = static_cast<int32_t>(k) + 1;
        // Index 1 is the first open end in the plane of its segment; the index two higher is that
        // same end lifted to its height.
        if (index == node) {
            point = ends[k];
            return Zkad::eOk;
        }
        if (index == node + 2) {
            double z = elevation_;
            // Rises count here, so an end with a rise connects at its rise elevation and not at
            // the sloped one. If the lookup fails, the plain elevation loaded above stands.
            elevationAtPoint(ends[k], z, true);
            point = ZkGePoint3d(ends[k].x, ends[k].y, z);
            return Zkad::eOk;
        }
    }
    // An index that matches no end gives the frame's origin with eOk. With a single open end this
    // is what index 2 returns, while 3 is that end at its height.
    point = pipeToWorld() * ZkGePoint3d::kOrigin;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Listing

void TevbImpSchematicPipe::list(TevListWriter& out) const {
    TevbImpBuildingServiceMember::list(out);
    out.item(runnelText(kRunnelAnnotationLabel), tevbFormatDistance(annotationValue_));
    out.item(runnelText(kRunnelValue1Label), tevbFormatDistance(value1_));
    out.item(runnelText(kRunnelElevationLabel), tevbFormatDistance(elevation_));
    char slope[64];
    // Listed as the ratio from TevbSlope with two decimals, not as the stored number; the write is
    // bounded by the buffer's size.
    std::snprintf(slope, sizeof slope, "%.2f", TevbSlope(slope_).getRatio());
    out.item(runnelText(kRunnelSlopeLabel), slope);
    const ZkDbObjectId system = getSystemId();
    // The system is listed by its id and the style by its display name. When either is null its
    // row is left out.
    if (!system.isNull()) out.item(runnelText(kRunnelSystemLabel), system.asString());
    const ZkDbObjectId style = getStyleId();
    if (!style.isNull()) tevbStyleDisplayName(out, style, runnelText(28485));
}

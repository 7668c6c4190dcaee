/*
 * Keeps a fitting as a chain of curve sweeps plus a coordinate frame, an anchor point and
 * references to a body block, a symbol and a style. Connections are not stored: a connection
 * number is looked up in the chain, which gives a segment and one of its ends, and point,
 * direction and profile follow from those. The bound block is cached with a record of what it was
 * made from, and adding, removing or rescaling segments empties that cache. Reading, copying and
 * setting the frame all end by rebuilding the matrix from origin and axes. When the database
 * object closes after a change, it rebuilds joints, drops the cache and computes the bound block
 * again, in that order.
 */
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/base/readrecord.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/drawnfield.h"
#include "tessaly45/family/sweepchain.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runsupport.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevresmgr/strings.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"

#include <algorithm>
#include <cmath>

TEV_RX_DEFINE_FILED(TevbImpFittingDef, TevbImpDictRecord, &zkrxCreate<TevbImpFittingDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbFittingDef, TevbDbDictRecord, &TevbDbFittingDef::create)
TEVB_DEFINE_DICT(TevbDictFittingDef, "TEVB_FITTINGDEFS", TevbDbFittingDef, true)

namespace {

constexpr const char* kSegmentsName = "TEVB_FITTING_SEGMENT";
// The legs of the default tee are this many default sizes long.
constexpr double kDefaultLegFactor = 1.5;
// What a nearest-connection search starts from.
constexpr double kFarAway = 1e9;

// A block reference must open as a block table record.
Zkad::ErrorStatus checkBlock(const ZkDbObject* owner, const ZkDbObjectId& id) {
    return tevCheckObjectReference(owner, id, ZkDbBlockTableRecord::desc(), true);
}

// A symbol is a multi-view part definition or a block table record.
Zkad::ErrorStatus checkSymbol(const ZkDbObject* owner, const ZkDbObjectId& id) {
    // A null id means no symbol and is accepted before anything is opened.
    if (id.isNull()) return Zkad::eOk;
    // The block test comes first, so the object is opened here only when it is not a usable block
    // table record. An id that cannot be opened returns the open error rather than
    // eWrongObjectType.
    if (checkBlock(owner, id) == Zkad::eOk) return Zkad::eOk;
    ZkDbObject* obj = nullptr;
    Zkad::ErrorStatus es = zkdbOpenObject(obj, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    // The answer is kept in a local so that the object can be closed before returning; both
    // outcomes pass through the same close.
    const bool isPartDef = tevbIsKindOfNamed(obj, "TevbDbMvPartBaseDef");
    obj->close();
    return isPartDef ? Zkad::eOk : Zkad::eWrongObjectType;
}

using BlockCheck = Zkad::ErrorStatus (*)(const ZkDbObject*, const ZkDbObjectId&);

// Sets one of the definition's block references (its body block, its symbol) to id once check
// accepts it (a null id is always taken): 0, marking nothing, when the field holds id already;
// 368 for a block the check refuses.
Zkad::ErrorStatus setCheckedBlock(TevbImpFittingDef& def, ZkDbObjectId& field,
                                  const ZkDbObjectId& id, BlockCheck check) {
    if (id == field) return Zkad::eOk;
    // Both tests run before write access is asked for, so a refused id leaves the definition
    // untouched. Skipping them for null is what lets the audit clear a bad reference through the
    // ordinary setters.
    if (!id.isNull() &&
        (def.checkIdOfThisDrawing(id) != Zkad::eOk || check(def.ownerObject(), id) != Zkad::eOk))
        return Zkad::eNotABodyWrapper;
    if (!def.assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = id;
    // Reached only when the field really changed, so setting the same id again does not mark the
    // graphics as modified.
    def.recordGraphicsModified();
    return Zkad::eOk;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Data

TevbImpFittingDef::TevbImpFittingDef() : segments_(kSegmentsName) {
    // The chain is a member, so this back pointer stays valid for as long as the chain exists.
    segments_.setOwner(this);
    // Gives the bound block a defined value and marks it stale, so the first request computes it.
    invalidateCache();
}

TevbImpFittingDef::~TevbImpFittingDef() = default;

// The matrix is derived from the origin and the three axes, which are the filed values. Code that
// changes any of those four must call this afterwards, or getFrame and the connection directions
// keep using the old placement.
void TevbImpFittingDef::rebuildFrameMatrix() {
    frame_.setCoordSystem(origin_, xAxis_, yAxis_, zAxis_);
}

// Empties everything derived from the definition: the cache cells, the stored bound block and the
// record of its sources. The block is put back to a unit cube at the origin, but the stale flag
// keeps getBoundBlock from handing that placeholder out.
void TevbImpFittingDef::invalidateCache() {
    for (TevCacheCell& cell : cells_)
        cell.invalidate();
    boundBlock_.set(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                    ZkGeVector3d::kZAxis);
    boundBlockStale_ = true;
    boundBlockSources_.clear();
}

int32_t TevbImpFittingDef::getSegmentCount() const {
    return segments_.count();
}

TevbGeCurveSweep* TevbImpFittingDef::getSegment(int32_t index) {
    return TevbGeCurveSweep::cast(segments_.at(index));
}

const TevbGeCurveSweep* TevbImpFittingDef::getSegment(int32_t index) const {
    return TevbGeCurveSweep::cast(segments_.at(index));
}

// On success the chain takes over the sweep; on an error the caller still owns it, which is why
// setDatabaseDefaults releases its pointer only after eOk. A null sweep is refused before write
// access is requested.
Zkad::ErrorStatus TevbImpFittingDef::appendSegment(TevbGeCurveSweep* sweep) {
    if (!sweep) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = segments_.append(sweep);
    // Runs whatever append answered, so a failed append costs at most a recomputation.
    invalidateCache();
    return es;
}

Zkad::ErrorStatus TevbImpFittingDef::removeSegment(int32_t index) {
    // Checked before asking for write access, so a bad index does not touch the object. With three
    // segments the accepted values are 0, 1 and 2.
    if (index < 0 || index >= segments_.count()) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    segments_.removeAt(index);
    invalidateCache();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFittingDef::removeAllSegments() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Going from the last index down means a removal never shifts a segment still to be removed:
    // with three segments it takes 2, 1, then 0. The cache is emptied once after the loop rather
    // than at each step.
    for (int32_t i = segments_.count() - 1; i >= 0; --i)
        segments_.removeAt(i);
    invalidateCache();
    return Zkad::eOk;
}

// The segment pointer goes through tevbSweepAnswer instead of being dereferenced here, and the
// other per-segment getters do the same, so the case of no sweep at that index is handled in one
// place.
TevProfile* TevbImpFittingDef::getSegmentStartProfile(int32_t index) const {
    return tevbSweepAnswer(getSegment(index), &TevbGeCurveSweep::getStartProfile);
}

TevProfile* TevbImpFittingDef::getSegmentEndProfile(int32_t index) const {
    return tevbSweepAnswer(getSegment(index), &TevbGeCurveSweep::getEndProfile);
}

Zkad::ErrorStatus TevbImpFittingDef::setSegmentStartProfile(TevProfile* profile, int32_t index) {
    // Ownership is taken on entry, before the index or write access is looked at. If the sweep
    // setter is never reached, the profile is deleted on return, so the caller must not use or
    // free the pointer after the call, whatever the result.
    std::unique_ptr<TevProfile> owned(profile);
    return tevbSetChainSweep(
        *this, index, [&](TevbGeCurveSweep& s) { return s.setStartProfile(std::move(owned)); });
}

Zkad::ErrorStatus TevbImpFittingDef::setSegmentEndProfile(TevProfile* profile, int32_t index) {
    // As with the start profile, the raw pointer belongs to this call from here on, on failure
    // too.
    std::unique_ptr<TevProfile> owned(profile);
    return tevbSetChainSweep(
        *this, index, [&](TevbGeCurveSweep& s) { return s.setEndProfile(std::move(owned)); });
}

Zkad::ErrorStatus TevbImpFittingDef::setSegmentStartProfileFromDef(const ZkDbObjectId& id,
                                                                   int32_t index) {
    // The id is captured by reference, which is enough because tevbSetChainSweep finishes before
    // this method returns.
    return tevbSetChainSweep(*this, index,
                             [&id](TevbGeCurveSweep& s) { return s.setStartProfileFromDef(id); });
}

Zkad::ErrorStatus TevbImpFittingDef::setSegmentEndProfileFromDef(const ZkDbObjectId& id,
                                                                 int32_t index) {
    return tevbSetChainSweep(*this, index,
                             [&id](TevbGeCurveSweep& s) { return s.setEndProfileFromDef(id); });
}

double TevbImpFittingDef::getSegmentStartRotation(int32_t index) const {
    return tevbSweepAnswer(getSegment(index), &TevbGeCurveSweep::getStartRotation);
}

double TevbImpFittingDef::getSegmentEndRotation(int32_t index) const {
    return tevbSweepAnswer(getSegment(index), &TevbGeCurveSweep::getEndRotation);
}

// Generates the setters that pass one double to one sweep method. They all go through
// tevbSetChainSweep, so a change in how a segment is edited reaches them together with the profile
// setters. The macro is undefined right after its last use.
#define TEVB_FITTINGDEF_SEGMENT_SETTER(NAME, SWEEP_SETTER)                                         \
    Zkad::ErrorStatus TevbImpFittingDef::NAME(double value, int32_t index) {                       \
        return tevbSetChainSweep(*this, index,                                                     \
                                 [value](TevbGeCurveSweep& s) { return s.SWEEP_SETTER(value); });  \
    }
TEVB_FITTINGDEF_SEGMENT_SETTER(setSegmentStartRotation, setStartRotation)
TEVB_FITTINGDEF_SEGMENT_SETTER(setSegmentEndRotation, setEndRotation)
TEVB_FITTINGDEF_SEGMENT_SETTER(setSegmentStartJustificationSize, setStartJustificationSize)
TEVB_FITTINGDEF_SEGMENT_SETTER(setSegmentEndJustificationSize, setEndJustificationSize)
#undef TEVB_FITTINGDEF_SEGMENT_SETTER

double TevbImpFittingDef::getSegmentStartJustificationSize(int32_t index) const {
    return tevbSweepAnswer(getSegment(index), &TevbGeCurveSweep::getStartJustificationSize);
}

double TevbImpFittingDef::getSegmentEndJustificationSize(int32_t index) const {
    return tevbSweepAnswer(getSegment(index), &TevbGeCurveSweep::getEndJustificationSize);
}

bool TevbImpFittingDef::isFramePlaced() const {
    return framePlaced_;
}

Zkad::ErrorStatus TevbImpFittingDef::setFramePlaced(bool placed) {
    return setField(framePlaced_, placed);
}

Zkad::ErrorStatus TevbImpFittingDef::setFrame(const ZkGeMatrix3d& frame) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Splits the matrix into the origin and axes that are filed, then rebuilds the matrix from
    // them, so the stored parts and the matrix agree. The axes are taken as given, without being
    // normalized.
    frame.getCoordSystem(origin_, xAxis_, yAxis_, zAxis_);
    rebuildFrameMatrix();
    return Zkad::eOk;
}

ZkGePoint3d TevbImpFittingDef::getOrigin() const {
    return origin_;
}

ZkGeVector3d TevbImpFittingDef::getXAxis() const {
    return xAxis_;
}

ZkGeVector3d TevbImpFittingDef::getZAxis() const {
    return zAxis_;
}

double TevbImpFittingDef::getRotation() const {
    // The angle about Z from the plane's reference X direction to the frame's X axis.
    const ZkGeVector3d reference = tevMatrixFromNormal(zAxis_).getCsXAxis();
    // Measured about zAxis_, so the sign follows the frame's own normal. If zAxis_ is world Z and
    // the reference is world X, an xAxis_ along world Y gives a quarter turn, pi/2.
    return reference.angleTo(xAxis_, zAxis_);
}

void TevbImpFittingDef::getFrame(ZkGeMatrix3d& frame) const {
    frame = frame_;
}

void TevbImpFittingDef::getInverseFrame(ZkGeMatrix3d& frame) const {
    // Inverted at each call rather than stored, so there is no second matrix to keep in step with
    // the frame.
    frame = frame_.inverse();
}

ZkGePoint3d TevbImpFittingDef::getAnchorPoint() const {
    return anchorPoint_;
}

Zkad::ErrorStatus TevbImpFittingDef::setAnchorPoint(const ZkGePoint3d& point) {
    return setField(anchorPoint_, point);
}

ZkGeVector3d TevbImpFittingDef::getAnchorVector() const {
    // Runs from the frame origin to the anchor. With the origin at (1,0,0) and the anchor at
    // (4,2,0) it is (3,2,0), so moving the frame alone changes it.
    return anchorPoint_ - origin_;
}

ZkDbObjectId TevbImpFittingDef::getBlockId() const {
    return blockId_;
}

Zkad::ErrorStatus TevbImpFittingDef::setBlockId(const ZkDbObjectId& id) {
    // setCheckedBlock also answers eOk for an unchanged id, so without this early return a call
    // that changes nothing would still empty the cache.
    if (id == blockId_) return Zkad::eOk;
    const Zkad::ErrorStatus es = setCheckedBlock(*this, blockId_, id, checkBlock);
    if (es == Zkad::eOk) invalidateCache();
    return es;
}

ZkDbObjectId TevbImpFittingDef::getSymbolId() const {
    return symbolId_;
}

Zkad::ErrorStatus TevbImpFittingDef::setSymbolId(const ZkDbObjectId& id) {
    return setCheckedBlock(*this, symbolId_, id, checkSymbol);
}

ZkDbObjectId TevbImpFittingDef::getFittingStyleId() const {
    return styleId_;
}

Zkad::ErrorStatus TevbImpFittingDef::setFittingStyleId(const ZkDbObjectId& id) {
    return tevbSetDrawnReference(*this, styleId_, id);
}

bool TevbImpFittingDef::hasMarkedSegments() const {
    return (flags_ & kHasMarkedSegments) != 0;
}

// Touches just its own bit. The other bits of flags_ must survive, since the whole word is copied
// and filed.
void TevbImpFittingDef::setHasMarkedSegments(bool marked) {
    if (marked)
        flags_ |= kHasMarkedSegments;
    else
        flags_ &= ~kHasMarkedSegments;
}

// Dimensions are not held here: the code is passed on to the style record, which is opened for the
// length of the call. The result is therefore the error of opening the style or the style's own
// answer.
Zkad::ErrorStatus TevbImpFittingDef::getDimension(int32_t code, double& out) const {
    return tevbReadRecordById<TevbDbDictRecord>(
        &styleId_, [&](const TevbDbDictRecord& style) { return style.getDimension(code, out); });
}

// ---------------------------------------------------------------------------------------------
// Extents

Zkad::ErrorStatus TevbImpFittingDef::computeBoundBlock(ZkGeBoundBlock3d& block) const {
    ZkGePoint3d low, high;
    // The corners come from the segments alone and frame_ is not applied here.
    tevbChainBoundCorners(segments_, low, high);
    // A flat extent becomes 1, so that the block always has a volume.
    auto extent = [](double d) { return tevbIsZero(d) ? 1.0 : d; };
    // The block grows from the low corner in the positive directions. Corners (0,0,0) and (3,2,0)
    // give edges of 3, 2 and 1, the last replacing the flat Z extent.
    block.set(low, ZkGeVector3d(extent(high.x - low.x), 0, 0),
              ZkGeVector3d(0, extent(high.y - low.y), 0),
              ZkGeVector3d(0, 0, extent(high.z - low.z)));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFittingDef::getBoundBlock(ZkGeBoundBlock3d& block) const {
    // The stored block is used only if it has not been marked stale and its recorded sources still
    // stand. Otherwise the block is computed for this caller alone: this const method stores
    // nothing, and updateBoundBlock is what refills the cache.
    if (!boundBlockStale_ && boundBlockSources_.stands()) {
        block = boundBlock_;
        return Zkad::eOk;
    }
    return computeBoundBlock(block);
}

void TevbImpFittingDef::updateBoundBlock() {
    if (!boundBlockStale_ && boundBlockSources_.stands()) return;
    // Marked stale before the computation and cleared only at the very end, so a failure leaves no
    // half-made block that getBoundBlock could return.
    boundBlockStale_ = true;
    boundBlock_.set(ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                    ZkGeVector3d::kZAxis);
    // What the making reads is what the block stands on; the definition's own changes empty it
    // by its setters and at a modified close (an undo among them).
    ZkGeBoundBlock3d block;
    // The recording must enclose the whole computation. Anything read before begin or after finish
    // would be absent from the sources, and a later change to it would leave an outdated block in
    // use.
    boundBlockSources_.begin();
    const Zkad::ErrorStatus es = computeBoundBlock(block);
    boundBlockSources_.finish(ownerId());
    if (es != Zkad::eOk) {
        // Sources recorded during a failed computation describe no block, so they are dropped.
        boundBlockSources_.clear();
        return;
    }
    boundBlock_ = block;
    boundBlockStale_ = false;
}

// ---------------------------------------------------------------------------------------------
// Segment curves

namespace {
// Index = count means the last segment, an index above it the first.
int32_t curveIndex(int32_t index, int32_t count) {
    // With three segments, index 3 gives 2, index 4 or more gives 0, and 0 to 2 stay as they are.
    // Negative values pass through unchanged.
    if (index == count) return count - 1;
    if (index > count) return 0;
    return index;
}
} // namespace

// The curve is in the segments' own coordinates; getSegmentDbCurve is the variant that places it
// with the frame. The caller owns the result, which is null when there is no such segment.
std::unique_ptr<ZkGeCurve3d> TevbImpFittingDef::getSegmentGeCurve(int32_t index) const {
    const TevbGeCurveSweep* s = getSegment(curveIndex(index, segments_.count()));
    if (!s) return nullptr;
    return s->makeGeCurve();
}

std::unique_ptr<ZkDbCurve> TevbImpFittingDef::getSegmentDbCurve(int32_t index) const {
    std::unique_ptr<ZkGeCurve3d> curve = getSegmentGeCurve(index);
    if (!curve) return nullptr;
    // Moved by the frame before conversion, so the database curve is created already in place. The
    // curve is this call's own object, so the segment is not altered.
    curve->transformBy(frame_);
    return tevMakeDatabaseCurve(curve.get());
}

// Stands for the path by the first segment alone, in the segments' own coordinates, and gives null
// for an empty chain.
std::unique_ptr<ZkGeCurve3d> TevbImpFittingDef::getPathGeCurve() const {
    const TevbGeCurveSweep* s = getSegment(0);
    return s ? s->makeGeCurve() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Connections

bool TevbImpFittingDef::findConnection(int32_t number, int32_t& segment, bool& atEnd) const {
    return tevbFindChainConnection(segments_, number, segment, atEnd);
}

Zkad::ErrorStatus TevbImpFittingDef::getConnectionNumbers(std::vector<int32_t>& numbers) const {
    tevbChainConnectionNumbers(segments_, numbers);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFittingDef::getConnectionPoint(int32_t number, ZkGePoint3d& point) const {
    int32_t segment = 0;
    bool atEnd = false;
    if (!findConnection(number, segment, atEnd)) return Zkad::eInvalidInput;
    const TevbGeCurveSweep* s = getSegment(segment);
    // The segment is used without a null test, relying on findConnection to return true only with
    // the index of an existing segment.
    point = atEnd ? s->getCurveEndPoint() : s->getCurveStartPoint();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFittingDef::getConnectionPoints(std::vector<ZkGePoint3d>& points) const {
    std::vector<int32_t> numbers;
    getConnectionNumbers(numbers);
    for (int32_t n : numbers) {
        ZkGePoint3d p;
        // Points are appended to what the caller's vector already holds, and a number without a
        // point is skipped. The positions in the result therefore need not match those in the list
        // of connection numbers.
        if (getConnectionPoint(n, p) == Zkad::eOk) points.push_back(p);
    }
    return Zkad::eOk;
}

TevbGeCurveSweep* TevbImpFittingDef::getConnectionSegment(int32_t number) {
    int32_t segment = 0;
    bool atEnd = false;
    return findConnection(number, segment, atEnd) ? getSegment(segment) : nullptr;
}

const TevbGeCurveSweep* TevbImpFittingDef::getConnectionSegment(int32_t number) const {
    int32_t segment = 0;
    bool atEnd = false;
    return findConnection(number, segment, atEnd) ? getSegment(segment) : nullptr;
}

// Gives the outward direction at a connection, the profile's X direction across it, and the
// profile id the style holds for that segment end. Both directions are written before the style is
// opened, so they are set even when reading the style fails.
Zkad::ErrorStatus TevbImpFittingDef::getConnectionFrame(int32_t number, ZkDbObjectId& profileId,
                                                        ZkGeVector3d& direction,
                                                        ZkGeVector3d& xDirection) const {
    int32_t segment = 0;
    bool atEnd = false;
    if (!findConnection(number, segment, atEnd)) return Zkad::eInvalidInput;
    const TevbGeCurveSweep* s = getSegment(segment);
    std::unique_ptr<ZkGeCurve3d> path = s->makeGeCurve();
    if (!path) return Zkad::eInvalidInput;
    // Out of the definition at every connection: a line's start looks back along it, its end
    // along it; an arc's ends look along their tangents away from the arc.
    ZkGeInterval interval(1e-12);
    path->getInterval(interval);
    const double param = atEnd ? interval.upperBound() : interval.lowerBound();
    ZkGeVector3d local = path->firstDeriv(param).normal();
    // The derivative follows the curve from start to end, so at the start it points into the
    // segment and has to be reversed.
    if (!atEnd) local = -local;
    direction = frame_ * local;
    const double rotation = atEnd ? s->getEndRotation() : s->getStartRotation();
    ZkGeVector3d x = ZkGeVector3d::kXAxis;
    // The turn is done about Z before the matrix maps Z onto the outward direction, so it ends up
    // as a twist of the profile about its own path. A quarter turn, for example, swaps X for Y in
    // the profile's plane first.
    if (!tevbIsZero(rotation)) x.rotateBy(rotation, ZkGeVector3d::kZAxis);
    // The plane is built from the local direction and the frame is applied last. Building it from
    // the already transformed direction could pick another reference X and turn the profile.
    xDirection = frame_ * (tevMatrixFromNormal(local) * x);

    return tevbReadRecordById<TevbDbDictRecord>(&styleId_, [&](const TevbDbDictRecord& style) {
        const Zkad::ErrorStatus es = atEnd ? style.getEndProfileId(segment, profileId)
                                           : style.getStartProfileId(segment, profileId);
        // A style without a profile for this end is not an error: the id becomes null and the
        // directions still count, so callers must test the id.
        if (es != Zkad::eOk) profileId = ZkDbObjectId();
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevbImpFittingDef::getConnectionDirection(int32_t number, ZkDbObjectId& profileId,
                                                            ZkGeVector3d& direction) const {
    ZkGeVector3d scratch;
    return getConnectionFrame(number, profileId, direction, scratch);
}

Zkad::ErrorStatus TevbImpFittingDef::getConnectionMatrix(int32_t number,
                                                         ZkGeMatrix3d& matrix) const {
    ZkGePoint3d point;
    Zkad::ErrorStatus es = getConnectionPoint(number, point);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId profileId;
    ZkGeVector3d direction, xDirection;
    es = getConnectionFrame(number, profileId, direction, xDirection);
    if (es != Zkad::eOk) return es;
    const ZkGeVector3d x = direction.normal();
    const ZkGeVector3d y = xDirection.normal();
    // X looks out of the connection, Y along the profile's X direction, and Z is their cross
    // product, which makes the system right-handed. Direction (1,0,0) with profile X (0,1,0) gives
    // Z (0,0,1).
    matrix.setCoordSystem(point, x, y, x.crossProduct(y).normal());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFittingDef::findNearestConnection(const ZkGePoint3d& point,
                                                           int32_t& number) const {
    // Stays 1 when the chain lists no connections, and the method still returns eOk. Callers learn
    // of the missing connection when they ask for its point.
    number = 1;
    std::vector<int32_t> numbers;
    if (getConnectionNumbers(numbers) != Zkad::eOk) return Zkad::eInvalidInput;
    double best = kFarAway;
    for (int32_t n : numbers) {
        ZkGePoint3d p;
        if (getConnectionPoint(n, p) != Zkad::eOk) continue;
        const double d = p.distanceTo(point);
        // The strict comparison lets the first of several equally near connections win: distances
        // 5, 2 and 2 for connections 1, 2 and 3 give 2. A connection at kFarAway or beyond is
        // never chosen.
        if (d < best) {
            best = d;
            number = n;
        }
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFittingDef::getNearestConnectionFrame(const ZkGePoint3d& point,
                                                               ZkGePoint3d& connectionPoint,
                                                               ZkGeVector3d& direction,
                                                               ZkGeVector3d& xDirection,
                                                               ZkDbObjectId& profileId) const {
    int32_t n = 1;
    if (findNearestConnection(point, n) != Zkad::eOk) return Zkad::eInvalidInput;
    if (getConnectionPoint(n, connectionPoint) != Zkad::eOk) return Zkad::eInvalidInput;
    if (getConnectionFrame(n, profileId, direction, xDirection) != Zkad::eOk && profileId.isNull())
        return Zkad::eInvalidInput;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFittingDef::getNearestConnectionDirection(const ZkGePoint3d& point,
                                                                   ZkGePoint3d& connectionPoint,
                                                                   ZkGeVector3d& direction,
                                                                   ZkDbObjectId& profileId) const {
    ZkGeVector3d scratch;
    return getNearestConnectionFrame(point, connectionPoint, direction, scratch, profileId);
}

Zkad::ErrorStatus TevbImpFittingDef::getDimensionAtNearestConnection(const ZkGePoint3d& point,
                                                                     double& value) const {
    int32_t n = 1;
    Zkad::ErrorStatus es = findNearestConnection(point, n);
    if (es != Zkad::eOk) return es;
    // The connection number itself serves as the dimension code, so if connection 2 is nearest,
    // the style is asked for dimension 2.
    return getDimension(n, value);
}

// ---------------------------------------------------------------------------------------------
// Copy, filing, audit

Zkad::ErrorStatus TevbImpFittingDef::copyFrom(const ZkRxObject* other) {
    const TevbImpFittingDef* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpDictRecord>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The chain is copied first, so if that fails, none of the fields below have changed.
    es = segments_.copyFrom(src->segments_);
    if (es != Zkad::eOk) return es;
    framePlaced_ = src->framePlaced_;
    blockId_ = src->blockId_;
    symbolId_ = src->symbolId_;
    styleId_ = src->styleId_;
    anchorPoint_ = src->anchorPoint_;
    origin_ = src->origin_;
    xAxis_ = src->xAxis_;
    yAxis_ = src->yAxis_;
    zAxis_ = src->zAxis_;
    flags_ = src->flags_;
    // The matrix is derived data and is rebuilt rather than copied.
    rebuildFrameMatrix();
    return Zkad::eOk;
}

// One walk serves both reading and writing, so the two cannot drift apart. The order of the calls
// is the layout of the stored data: moving, inserting or dropping one makes existing drawings read
// wrongly from that point on.
template <class Self, class Io> Zkad::ErrorStatus TevbImpFittingDef::walkDwg(Self& self, Io& io) {
    Zkad::ErrorStatus es = io.fields(self.segments_);
    if (es != Zkad::eOk) return es;
    io.flag(self.framePlaced_);
    io.hardPointer(self.blockId_);
    io.hardPointer(self.symbolId_);
    io.hardPointer(self.styleId_);
    io.point3d(self.anchorPoint_);
    io.point3d(self.origin_);
    io.vector3d(self.xAxis_);
    io.vector3d(self.yAxis_);
    io.vector3d(self.zAxis_);
    io.uint32(self.flags_);
    // The matrix is not filed, so it has to be made from the axes just read. When writing, nothing
    // may change and the line is compiled out.
    if constexpr (Io::isReading()) self.rebuildFrameMatrix();
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpFittingDef, TevbImpDictRecord)

Zkad::ErrorStatus TevbImpFittingDef::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevbImpDictRecord>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            // The segments go first, then the definition's own groups. Each group code here must
            // keep its matching case in dxfInFields.
            Zkad::ErrorStatus es = segments_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            filer->writeInt16(63, framePlaced_ ? 1 : 0);
            filer->writeObjectId(341, blockId_);
            filer->writeObjectId(342, symbolId_);
            filer->writeObjectId(343, styleId_);
            filer->writePoint3d(11, anchorPoint_);
            filer->writePoint3d(10, origin_);
            filer->writeVector3d(15, xAxis_);
            filer->writeVector3d(16, yAxis_);
            filer->writeVector3d(210, zAxis_);
            filer->writeUInt32(90, flags_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpFittingDef::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevbImpDictRecord>(
        this, desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            // Read into locals that start from the current values: an axis missing from the data
            // keeps its value, and the members change only after the whole read has succeeded.
            ZkGePoint3d origin = origin_;
            ZkGeVector3d x = xAxis_, y = yAxis_, z = zAxis_;
            auto vectorOf = [](const ZkGePoint3d& p) { return ZkGeVector3d(p.x, p.y, p.z); };
            Zkad::ErrorStatus es =
                zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
                    switch (item.groupCode) {
                    case 10:
                        origin = item.point;
                        return Zkad::eOk;
                    case 11:
                        anchorPoint_ = item.point;
                        return Zkad::eOk;
                    case 15:
                        x = vectorOf(item.point);
                        return Zkad::eOk;
                    case 16:
                        y = vectorOf(item.point);
                        return Zkad::eOk;
                    case 210:
                        z = vectorOf(item.point);
                        return Zkad::eOk;
                    case 63:
                        setFramePlaced(item.integer == 1);
                        return Zkad::eOk;
                    case 90:
                        flags_ = static_cast<uint32_t>(item.integer);
                        return Zkad::eOk;
                    case 341:
                        blockId_ = item.id;
                        return Zkad::eOk;
                    case 342:
                        symbolId_ = item.id;
                        return Zkad::eOk;
                    case 343:
                        styleId_ = item.id;
                        return Zkad::eOk;
                    default:
                        break;
                    }
                    // Codes without a case above either open the segment data or belong to
                    // something else, in which case eEndOfObject is returned.
                    if (!segments_.isStartItem(item)) return Zkad::eEndOfObject;
                    // The item just read is the first one of the segment data, so it is given back
                    // for the chain to read itself.
                    filer->pushBackItem();
                    return segments_.dxfInFields(filer);
                });
            if (es != Zkad::eOk) return es;
            // An axis read with no direction (zero, infinite, NaN) stays as it was rather than
            // break the frame.
            origin_ = origin;
            zkgeUnitDirection(x, xAxis_);
            zkgeUnitDirection(y, yAxis_);
            zkgeUnitDirection(z, zAxis_);
            rebuildFrameMatrix();
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpFittingDef::audit(TevAuditInfo* info) {
    TevbImpDictRecord::audit(info);
    if (!info) return Zkad::eOk;
    ZkDbObject* owner = ownerObject();
    // The reports name the owner and the reference checks are made against it, so without an owner
    // the references cannot be audited.
    if (!owner) return Zkad::eOk;
    segments_.audit(info);
    // A reference its check refuses is reported and, when fixing, cleared.
    const auto refused = [&](Zkad::ErrorStatus why, int message, auto clear) {
        if (why == Zkad::eOk) return;
        tevAuditReport(info, owner, tevbText(message), std::to_string(why));
        // Without the fix option the problem is only reported. An error counts as fixed only if
        // the clearing succeeded, for example not when write access is refused.
        if (info->fixErrors() && clear() == Zkad::eOk) info->errorsFixed(1);
    };
    refused(checkBlock(owner, blockId_), kTevbBadReferenceMessage,
            [&] { return setBlockId(ZkDbObjectId()); });
    refused(checkSymbol(owner, symbolId_), kTevbBadReferenceMessage,
            [&] { return setSymbolId(ZkDbObjectId()); });
    refused(tevCheckObjectReference(owner, styleId_, TevbDbDictRecord::desc(), true),
            kTevbBadStyleMessage, [&] {
                // The style is cleared directly, so write access and the graphics mark, which the
                // block setters handle for the other two references, are dealt with here.
                if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
                styleId_ = ZkDbObjectId();
                recordGraphicsModified();
                return Zkad::eOk;
            });
    return Zkad::eOk;
}

void TevbImpFittingDef::collectReferences(TevReferenceCollector& ids) const {
    TevbImpDictRecord::collectReferences(ids);
    ids.push_back(styleId_);
    ids.push_back(blockId_);
    ids.push_back(symbolId_);
}

// Fills a new definition with a default tee: two legs in line along X and a branch along Y, all
// meeting at the origin. Without a default profile it stays empty and the call still succeeds.
Zkad::ErrorStatus TevbImpFittingDef::setDatabaseDefaults(ZkDbDatabase* db) {
    Zkad::ErrorStatus es = TevbImpDictRecord::setDatabaseDefaults(db);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId profileId;
    // The drawing's round default profile, of the default size's diameter.
    if (tevbRunDefaultProfileDef(db, false, profileId) != Zkad::eOk) return Zkad::eOk;
    // A default size of 100 gives legs of 150: from (-150,0,0) to the origin, from the origin to
    // (150,0,0), and from the origin to (0,150,0).
    const double leg = kDefaultLegFactor * tevbRunDefaultSize(db);
    const ZkGePoint3d legs[3][2] = {
        {ZkGePoint3d(-leg, 0, 0), ZkGePoint3d::kOrigin},
        {ZkGePoint3d::kOrigin, ZkGePoint3d(leg, 0, 0)},
        {ZkGePoint3d::kOrigin, ZkGePoint3d(0, leg, 0)},
    };
    for (const auto& ends : legs) {
        std::unique_ptr<ZkGeCurve3d> line = std::make_unique<ZkGeLineSeg3d>(ends[0], ends[1]);
        auto sweep = std::make_unique<TevbGeCurveSweep>();
        // A leg that cannot be made ends the loop, while the legs already appended stay and the
        // method still returns eOk.
        if (sweep->setPathFromCurve(line, ZkGeVector3d::kZAxis) != Zkad::eOk) break;
        sweep->setStartProfileFromDef(profileId);
        sweep->setStartRotation(0.0);
        sweep->setEndRotation(kTevbSweepUnsetRotation);
        if (appendSegment(sweep.get()) != Zkad::eOk) break;
        // The chain owns the sweep once appendSegment has succeeded. Releasing earlier would leak
        // it on failure, and not releasing would delete it twice.
        sweep.release();
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFittingDef::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpDictRecord::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // A scale of 1 changes no length: the segments and the cached bodies stay as they are.
    if (data.lengthFactor() == 1.0) return Zkad::eOk;
    segments_.convertUnits(data);
    // The cached block was made from the old lengths, so it goes as soon as the segments are
    // scaled.
    invalidateCache();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The database object

#define TEV_OPS_FILE "tessaly45/fitting/fittingdef.ops"
// The included file reads these macros to learn which operation list to expand and which two
// classes to connect, so they must be defined before the include.
#define TEV_OPS_DB TevbDbFittingDef
#define TEV_OPS_IMP TevbImpFittingDef
#include "tevbase/opsforward.inc"

// Finishes a write before the object closes. Joints are rebuilt only after a real change, and not
// while undoing or for an erased definition; the cache is handled in every write-enabled close.
// The base class closes last, because the steps before it need the object still open for write.
void TevbDbFittingDef::subClose() {
    ZkDbDatabase* db = database();
    const bool undoing = db && db->isUndoing();
    if (isWriteEnabled() && isModifiedInOpen() && !undoing && !isErased()) rebuildJoints();
    if (isWriteEnabled()) {
        if (TevbImpFittingDef* imp = getImpForWrite()) {
            // Whatever changed (an undo restores the fields without a setter) changes the bodies.
            if (isModifiedInOpen()) imp->invalidateCache();
            // Runs even when nothing was modified, but then returns at once if the stored block
            // still stands.
            imp->updateBoundBlock();
        }
    }
    TevbDbDictRecord::subClose();
}

// Gives the first segment placed by the frame, or null if the definition has no segments; the
// caller owns the curve.
std::unique_ptr<ZkDbCurve> TevbDbFittingDef::getFirstSegmentDbCurve() const {
    return getSegmentDbCurve(0);
}

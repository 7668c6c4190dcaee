/*
 * Implements a fitting that takes its shape from a shared definition and may carry takeoff
 * segments of its own. TevbImpFitting holds the data and the numbered cache cells, while
 * TevbDbFitting is the database entity that gets it for read or write and forwards to it. A change
 * to the shape stores the data and empties the cells, so bodies, haloed lines and extents have to
 * be made again. When a modified fitting closes, it first follows its joined members, then takes a
 * pending definition, and brings its extents up to date before the base class closes.
 */
#include "tessaly45/fitting/fitting.h"
#include "tevbase/samevalue.h"
#include "zk/ge/finite.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/curvesplane.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/placement.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/family/writeupgrade.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/member/filedgraphics.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/formatters.h"
#include "tevbase/geo.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/notices.h"
#include "tevbase/objectcheck.h"
#include "tevbase/registries.h"
#include "tevresmgr/strings.h"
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
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

TEV_RX_DEFINE_FILED(TevbImpFitting, TevbImpBuildingServiceMember, &zkrxCreate<TevbImpFitting>)
TEV_RX_DEFINE_PERSISTENT(TevbDbFitting, TevbDbBuildingServiceMember, &TevbDbFitting::create)

namespace {

// The cells of the placed bodies, and the graphics cells.
constexpr int kLastBodyCell = 12;
// Cells from here on hold graphics and are emptied apart from the body cells, because graphics
// read from a drawing must outlive the invalidation that happens while it opens.
constexpr int kFirstHaloedCell = 13;
constexpr int kLastCell = TevbImpFitting::kCellCount - 1;
// The plan (+Z) haloed-line cells.
constexpr int kPlanCells[] = {13, 15, 17, 19, 21};

// Texts of the fitting's audit and listing lines.
constexpr int kLabelTakeoffDefinition = 532;
constexpr int kLabelInsulation = 533;
constexpr int kLabelLining = 534;
constexpr int kLabelConnectionPoint = 587;
// The string the generic fitting's automation identifier is parsed from.
constexpr int kFittingClassIdString = 32;

// The definition pending for the next modified close (set by a split).
ZkDbObjectId gPendingDefId;
// The flag, not the id, says whether a definition is pending, so a null id that was set counts as
// pending too.
bool gPendingDef = false;

TevClassId gFittingClassId{};

// The answer when an argument is an object of the wrong class (a definition that does not open
// as one).
constexpr Zkad::ErrorStatus kWrongArgumentClass = Zkad::eNotABodyWrapper;

} // namespace

// There is one pending definition for the whole module. A second call replaces the first, and the
// next modified fitting to close open for write and not erased takes it, whichever fitting that
// is. Set it directly before the close it is meant for.
void tevbSetPendingFittingDef(const ZkDbObjectId& id) {
    gPendingDefId = id;
    gPendingDef = true;
}

bool tevbHasPendingFittingDef() {
    return gPendingDef;
}

// ---------------------------------------------------------------------------------------------
// Construction and caches

TevbImpFitting::TevbImpFitting() {
    takeoffs_.setOwner(this);
    boundBlock_.set(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 0, 0), ZkGeVector3d(0, 1, 0),
                    ZkGeVector3d(0, 0, 1));
}

TevbImpFitting::~TevbImpFitting() = default;

// Empties only the cell about dependents; the fitting's own shape and graphics stay.
void TevbImpFitting::resetDependentsCell() {
    cells_[kDependentsCell].invalidate();
}

// For a change of place alone. Unlike invalidateCache it leaves the bound block, the extents flag
// and the other cells below 6 as they are, and it does not ask whether a drawing is being opened.
void TevbImpFitting::dropPlacedCaches() {
    graphicsStale_ = true;
    cells_[kModelerBodyCell].invalidate();
    cells_[kSolidCell].invalidate();
    resetCells(6, kLastCell);
}

// Empties what was derived from the fitting's data. Answers true when it stopped early because a
// drawing is being opened, false when everything was dropped.
bool TevbImpFitting::invalidateCache() {
    resetCells(0, kLastBodyCell);
    // While a drawing opens, the graphics cells and bound block may just have been filled by
    // walkDwg. Going on would throw them away, so only the body cells 0 to 12 are emptied.
    if (tevbOpeningDrawing()) return true;
    graphicsStale_ = true;
    // A counter of 0 stays 0; any other value becomes -1.
    if (planCacheCounter_ != 0) planCacheCounter_ = -1;
    resetCells(kFirstHaloedCell, kLastCell);
    boundBlock_.set(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 0, 0), ZkGeVector3d(0, 1, 0),
                    ZkGeVector3d(0, 0, 1));
    extentsStale_ = true;
    return false;
}

// Only the plan view has cells of its own here, so any direction other than +Z leaves the cache
// alone, as does a drawing being opened.
void TevbImpFitting::resetPlanCache(const ZkGeVector3d& viewDirection) {
    if (!viewDirection.isEqualTo(ZkGeVector3d::kZAxis) || tevbOpeningDrawing()) return;
    planCacheStale_ = true;
    for (int c : kPlanCells)
        cells_[static_cast<size_t>(c)].invalidate();
}

// Tells the graphics and the caches of a change made elsewhere; without write access neither is
// touched.
Zkad::ErrorStatus TevbImpFitting::markGeometryModified() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    invalidateCache();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Placement

Zkad::ErrorStatus TevbImpFitting::setNormal(const ZkGeVector3d& normal) {
    // The caches go before the base class is asked, so a placement it refuses costs only a rebuild
    // and cannot leave graphics of the old place behind.
    dropPlacedCaches();
    return TevbImpBuildingServiceMember::setNormal(normal);
}

Zkad::ErrorStatus TevbImpFitting::setScale(const ZkGeScale3d& scale) {
    dropPlacedCaches();
    return TevbImpBuildingServiceMember::setScale(scale);
}

Zkad::ErrorStatus TevbImpFitting::setCoordSystem(const ZkGePoint3d& origin, const ZkGeVector3d& x,
                                                 const ZkGeVector3d& z) {
    return tevbPlaceByAxes(*this, origin, x, z);
}

Zkad::ErrorStatus TevbImpFitting::setCoordSystem(const ZkGeMatrix3d& cs) {
    dropPlacedCaches();
    return TevbImpBuildingServiceMember::setCoordSystem(cs);
}

void TevbImpFitting::setPlacementOption() {
    // One current cell among these four is enough to keep all cells as they are; the emptying
    // below happens only when none of them is current.
    for (int c : {13, 15, 17, 19})
        if (cells_[static_cast<size_t>(c)].getState() == TevCacheCell::kCurrent) return;
    cells_[kModelerBodyCell].invalidate();
    cells_[kSolidCell].invalidate();
    resetCells(6, kLastBodyCell);
    if (!tevbOpeningDrawing()) resetCells(kFirstHaloedCell, kLastCell);
}

// ---------------------------------------------------------------------------------------------
// Data

Zkad::ErrorStatus TevbImpFitting::setFittingDefId(const ZkDbObjectId& id) {
    // Setting the definition already held succeeds without write access and keeps the caches.
    if (id == defId_) return Zkad::eOk;
    // A definition of another drawing is as wrong an object as one of another class.
    if (checkIdOfThisDrawing(id) != Zkad::eOk) return Zkad::eWrongObjectType;
    TevbDbFittingDef* def = nullptr;
    const Zkad::ErrorStatus es = TevbDbFittingDef::openAndCast(def, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    // The definition was opened only to prove that it exists and is of the right class, so it is
    // closed again at once. Write access is asked for after this, which means a refused id leaves
    // the fitting untouched.
    def->close();
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    defId_ = id;
    invalidateCache();
    recordGraphicsModified();
    return Zkad::eOk;
}

// The caller owns the open: a definition that comes back not null must be closed by whoever asked
// for it.
TevbDbFittingDef* TevbImpFitting::openFittingDef() const {
    return tevbOpenDefinitionForRead<TevbDbFittingDef>(
        defId_, "The fitting's definition cannot be opened.");
}

Zkad::ErrorStatus TevbImpFitting::setJoined(bool on) {
    // A joined fitting is joined already, open for write or not.
    if (on && joints_.hasMember() && joints_.isJoined()) return Zkad::eOk;
    return joints_.setJoinedFor(*this, on);
}

Zkad::ErrorStatus TevbImpFitting::setFirstJoinedMember(const ZkDbObjectId& id, uint32_t index) {
    // Null is refused here, so a joint cannot be cleared through this setter.
    if (id.isNull()) return Zkad::eNullObjectId;
    return joints_.setFirstFor(*this, id, index);
}

Zkad::ErrorStatus TevbImpFitting::setSecondJoinedMember(const ZkDbObjectId& id, uint32_t index) {
    if (id.isNull()) return Zkad::eNullObjectId;
    return joints_.setSecondFor(*this, id, index);
}

Zkad::ErrorStatus TevbImpFitting::setCurveAligned(bool on) {
    return setField(curveAligned_, on);
}

// Puts the four stored vectors back together as a matrix. setTakeoffDefinitionId computes them;
// clearing the takeoff definition makes them the identity.
ZkGeMatrix3d TevbImpFitting::getTakeoffFrame() const {
    ZkGeMatrix3d m;
    m.setCoordSystem(frameOrigin_, frameX_, frameY_, frameZ_);
    return m;
}

// Sets the definition used for takeoffs and computes the frame that joins it to the main
// definition. Both definitions are opened, read and closed before the first field changes, so a
// failure leaves the fitting as it was.
Zkad::ErrorStatus TevbImpFitting::setTakeoffDefinitionId(const ZkDbObjectId& id) {
    if (id == takeoffDefId_) return Zkad::eOk;
    ZkGeMatrix3d takeoffFrame, mainFrame;
    ZkGeVector3d takeoffVector, mainVector;
    if (!id.isNull()) {
        if (checkIdOfThisDrawing(id) != Zkad::eOk) return kWrongArgumentClass;
        TevbDbFittingDef* def = nullptr;
        if (TevbDbFittingDef::openAndCast(def, id, ZkDb::kForRead) != Zkad::eOk)
            return kWrongArgumentClass;
        def->getFrame(takeoffFrame);
        // The vector from the definition's origin to its anchor, still in the coordinates the
        // definition is drawn in.
        takeoffVector = def->getAnchorPoint() - def->getOrigin();
        def->close();
        TevbDbFittingDef* main = openFittingDef();
        if (!main) return kWrongArgumentClass;
        main->getFrame(mainFrame);
        mainVector = main->getAnchorPoint() - main->getOrigin();
        main->close();
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    takeoffDefId_ = id;
    // Even a null id turns the flag on: the fitting then uses takeoffs without naming a definition
    // for them.
    usesTakeoff_ = true;
    invalidateCache();
    recordGraphicsModified();
    // Without a definition there is nothing to align, so the frame goes back to the identity.
    if (id.isNull()) {
        frameOrigin_ = ZkGePoint3d::kOrigin;
        frameX_ = ZkGeVector3d::kXAxis;
        frameY_ = ZkGeVector3d::kYAxis;
        frameZ_ = ZkGeVector3d::kZAxis;
        return Zkad::eOk;
    }
    // Each definition's inverse frame, with the origin moved to its anchor vector; the frame
    // carries the takeoff definition's system onto the main one's.
    const ZkGeMatrix3d takeoffInverse = takeoffFrame.inverse();
    const ZkGeMatrix3d mainInverse = mainFrame.inverse();
    ZkGePoint3d o1, o2;
    ZkGeVector3d x1, y1, z1, x2, y2, z2;
    takeoffInverse.getCoordSystem(o1, x1, y1, z1);
    mainInverse.getCoordSystem(o2, x2, y2, z2);
    // Each anchor vector is brought into the same system as the axes beside it; only then can it
    // serve as that system's origin.
    takeoffVector.transformBy(takeoffInverse);
    mainVector.transformBy(mainInverse);
    o1 = ZkGePoint3d::kOrigin + takeoffVector;
    o2 = ZkGePoint3d::kOrigin + mainVector;
    // With both definition frames the identity, a takeoff anchor vector of (0,0,5) and a main one
    // of (10,0,0), the result moves (0,0,5) onto (10,0,0). The stored origin is then (10,0,-5) and
    // the axes stay unturned.
    const ZkGeMatrix3d frame = ZkGeMatrix3d::alignCoordSys(o1, x1, y1, z1, o2, x2, y2, z2);
    frame.getCoordSystem(frameOrigin_, frameX_, frameY_, frameZ_);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFitting::setUsesTakeoffDefinition(bool on) {
    // An unchanged value answers an error here, where setFittingDefId answers eOk. A caller that
    // does not mind has to ignore the status, as the DXF reading does.
    if (on == usesTakeoff_) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    usesTakeoff_ = on;
    invalidateCache();
    // Turning the use off also forgets the definition and its frame, so that no alignment to an
    // unused definition remains.
    if (!on && !takeoffDefId_.isNull()) {
        takeoffDefId_ = ZkDbObjectId();
        frameOrigin_ = ZkGePoint3d::kOrigin;
        frameX_ = ZkGeVector3d::kXAxis;
        frameY_ = ZkGeVector3d::kYAxis;
        frameZ_ = ZkGeVector3d::kZAxis;
        invalidateCache();
        recordGraphicsModified();
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Placement between the joined members

Zkad::ErrorStatus TevbImpFitting::reattachToConnectors() {
    // Moves the fitting so that it runs from its first joined point to its second. Does nothing
    // unless the joints say that the fitting is to follow.
    if (!joints_.isToFollow(database())) return Zkad::eOk;
    bool memberMissing = false, connectorMissing = false;
    ZkGePoint3d points[2];
    const std::pair<ZkDbObjectId, uint32_t> joints[2] = {
        {joints_.firstId(), joints_.firstIndex()}, {joints_.secondId(), joints_.secondIndex()}};
    for (int i = 0; i < 2; ++i) {
        TevDbLayoutTool* tool = nullptr;
        if (tevOpenLayoutTool(tool, joints[i].first, ZkDb::kForRead) != Zkad::eOk) {
            // A member that cannot be opened is no proof that the joint is gone. The fitting then
            // stays where it is, unless the other member has opened and lost its point.
            memberMissing = true;
            continue;
        }
        // The joint's index is the number of a layout point on the member. A member that opens but
        // no longer has that point means the connection itself has gone.
        if (tevGetLayoutPoint(tool, static_cast<int32_t>(joints[i].second), points[i]) != Zkad::eOk)
            connectorMissing = true;
        // The tool is closed before the next one is opened, so both joints may name the same
        // member.
        tool->close();
    }
    if (connectorMissing) {
        // What the fitting was joined by has gone: the fitting goes with it.
        ZkDbObject* owner = ownerObject();
        if (owner && owner->isWriteEnabled()) owner->erase(true);
        return Zkad::eOk;
    }
    if (memberMissing) return Zkad::eOk;
    ZkGeVector3d x = points[1] - points[0];
    // Two joined points at the same place give no direction to turn to, so the placement is kept.
    if (x.isZeroLength()) return Zkad::eOk;
    x.normalize();
    ZkGeVector3d z;
    const ZkGeVector3d current = normal();
    // The present normal is kept whenever it stands across the new direction, so the fitting does
    // not roll about its axis. With the normal +Z, points (0,0,0) and (10,0,0) keep it, while
    // (0,0,0) and (0,0,10) need another one.
    if (x.isPerpendicularTo(current)) {
        z = current;
    } else {
        // Any direction across x will do here; the cross product with it gives a unit normal that
        // is square to x.
        const ZkGeVector3d y = x.perpVector().normal();
        z = x.crossProduct(y).normal();
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    setCoordSystem(points[0], x, z);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Takeoff segments

TevbGeCurveSweep* TevbImpFitting::getTakeoffSegment(int32_t index) {
    return TevbGeCurveSweep::cast(takeoffs_.at(index));
}

const TevbGeCurveSweep* TevbImpFitting::getTakeoffSegment(int32_t index) const {
    return TevbGeCurveSweep::cast(takeoffs_.at(index));
}

// Takes a segment in drawing coordinates, rewrites it in the fitting's own system and adds it to
// the chain. Only straight and circular paths are accepted.
Zkad::ErrorStatus TevbImpFitting::appendTakeoffSegment(TevbGeCurveSweep* sweep) {
    if (!sweep) return Zkad::eNullObjectPointer;
    // The sweep belongs to this method from here on, so each refusal below frees it; the caller
    // must not use or delete it after the call, whatever the answer.
    std::unique_ptr<TevbGeCurveSweep> owned(sweep);
    std::unique_ptr<ZkGeCurve3d> path = owned->makeGeCurve();
    if (!path) return Zkad::eInvalidInput;
    const ZkGeVector3d sweepNormal = owned->getNormal();
    // Takeoff segments are kept relative to the fitting, so that they move along when it is placed
    // elsewhere.
    const ZkGeMatrix3d toLocal = placement().inverse();
    if (path->type() == ZkGe::kLineSeg3d) {
        auto& line = static_cast<ZkGeLineSeg3d&>(*path);
        // The length, direction and start point below are all taken after the transform, so they
        // agree with each other in local coordinates.
        line.transformBy(toLocal);
        const ZkGePoint3d a = line.startPoint(), b = line.endPoint();
        owned->setReversed(false);
        owned->setLength(a.distanceTo(b));
        owned->setDirection((b - a).normal());
        owned->setStartPoint(a);
        owned->setNormal(sweepNormal);
    } else if (path->type() == ZkGe::kCircArc3d) {
        auto& arc = static_cast<ZkGeCircArc3d&>(*path);
        // The arc must turn the way the sweep's normal says. When the two are opposed the
        // parameter is reversed, and the flag on the sweep records it.
        if (arc.normal().isEqualTo(-sweepNormal)) {
            owned->setReversed(true);
            arc.reverseParam();
        } else {
            owned->setReversed(false);
        }
        arc.transformBy(toLocal);
        ZkGeInterval interval;
        arc.getInterval(interval);
        const ZkGeVector3d d = arc.firstDeriv(interval.lowerBound()).normal();
        const ZkGeVector3d n = arc.normal();
        // For an arc turning about n with start tangent d, this is the unit vector from the centre
        // to the start point. With n = (0,0,1) and d = (0,1,0) the cross product is (-1,0,0), and
        // its negative (1,0,0) points to the start.
        const ZkGeVector3d reference = (-(n.crossProduct(d))).normal();
        owned->setArcRadius(arc.radius());
        owned->setArcAngle(arc.endAng() - arc.startAng());
        owned->setPathType(2);
        owned->setNormal(n);
        owned->setArcCenter(arc.center());
        owned->setDirection(reference);
    } else {
        return Zkad::eInvalidInput;
    }
    // Up to here only the sweep was changed, not the fitting, so a missing write access leaves the
    // chain as it was.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Ownership passes to the collection.
    takeoffs_.append(owned.release());
    invalidateCache();
    // A new segment can touch its neighbours or stand alone, so the ends are looked at again after
    // it is in the chain.
    matchTakeoffEnds();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFitting::removeTakeoffSegment(int32_t index) {
    // An index outside the chain is no error: nothing is there to remove, and write access is not
    // asked for.
    if (index < 0 || index >= takeoffs_.count()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    takeoffs_.removeAt(index);
    invalidateCache();
    // Taking a segment out can free an end of a neighbour, which then has to become a connection.
    matchTakeoffEnds();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFitting::removeAllTakeoffSegments() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Removing from the back keeps the indexes still to come valid while the collection shrinks.
    for (int32_t i = takeoffs_.count() - 1; i >= 0; --i)
        takeoffs_.removeAt(i);
    invalidateCache();
    return Zkad::eOk;
}

// Compares each segment's two ends with the ends of the others and marks those that touch none as
// connections without a cut. For (0,0,0)-(10,0,0) and (10,0,0)-(10,5,0), the ends at (10,0,0)
// touch, so the first one's start and the second one's end are marked.
void TevbImpFitting::matchTakeoffEnds() {
    const int32_t n = takeoffs_.count();
    for (int32_t i = 0; i < n; ++i) {
        TevbGeCurveSweep* s = getTakeoffSegment(i);
        if (!s || s->isFlagBit20()) continue;
        const ZkGePoint3d start = s->getCurveStartPoint(), end = s->getCurveEndPoint();
        bool startTouched = false, endTouched = false;
        for (int32_t j = 0; j < n; ++j) {
            const TevbGeCurveSweep* o = getTakeoffSegment(j);
            // A segment with this flag bit is left out on both sides: its ends are not marked, and
            // they do not count as touching another's.
            if (j == i || !o || o->isFlagBit20()) continue;
            const ZkGePoint3d os = o->getCurveStartPoint(), oe = o->getCurveEndPoint();
            startTouched = startTouched || zkgeSamePoint(start, os) || zkgeSamePoint(start, oe);
            endTouched = endTouched || zkgeSamePoint(end, os) || zkgeSamePoint(end, oe);
        }
        // Only an untouched end is written to; a touched one keeps the flags it has.
        if (!startTouched) {
            s->setStartCut(false);
            s->setStartConnection(true);
        }
        if (!endTouched) {
            s->setEndCut(false);
            s->setEndConnection(true);
        }
    }
}

void TevbImpFitting::takeoffChainEnds(ZkGePoint3d& start, ZkGePoint3d& end) const {
    start = ZkGePoint3d::kOrigin;
    end = ZkGePoint3d::kOrigin;
    // The walk does not stop at the first connection, so with several of a kind the last one in
    // chain order is answered. Without any, that point stays at the origin.
    for (int32_t i = 0; i < takeoffs_.count(); ++i) {
        const TevbGeCurveSweep* s = getTakeoffSegment(i);
        if (!s) continue;
        if (s->isStartConnection()) start = s->getCurveStartPoint();
        if (s->isEndConnection()) end = s->getCurveEndPoint();
    }
}

// ---------------------------------------------------------------------------------------------
// Extents

Zkad::ErrorStatus TevbImpFitting::getOuterExtents(ZkDbExtents& extents) const {
    ZkGeBoundBlock3d block;
    // The overload that takes a block is not const, hence the cast; this one only turns its answer
    // into database extents.
    Zkad::ErrorStatus es = const_cast<TevbImpFitting*>(this)->getOuterExtents(block);
    if (es != Zkad::eOk) return es;
    extents = ZkDbExtents(block.getMinPoint(), block.getMaxPoint());
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Standard operations

Zkad::ErrorStatus TevbImpFitting::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::copyFrom(other);
    if (es != Zkad::eOk) return es;
    // The base class copies first, so an object of another class may be refused only after the
    // base data has been taken over.
    const auto* src = TevbImpFitting::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The collection is the one part whose copy can fail, so it goes before the plain fields;
    // after a failure these still hold their old values.
    es = takeoffs_.copyFrom(src->takeoffs_);
    if (es != Zkad::eOk) return es;
    joints_ = src->joints_;
    curveAligned_ = src->curveAligned_;
    defId_ = src->defId_;
    insulation_ = src->insulation_;
    lining_ = src->lining_;
    takeoffDefId_ = src->takeoffDefId_;
    usesTakeoff_ = src->usesTakeoff_;
    frameOrigin_ = src->frameOrigin_;
    frameX_ = src->frameX_;
    frameY_ = src->frameY_;
    frameZ_ = src->frameZ_;
    boundBlock_ = src->boundBlock_;
    return Zkad::eOk;
}

// One field list serves reading and writing, and Io decides the direction. The order is the order
// in the drawing, so moving a line makes existing drawings unreadable, and a new field needs a
// version test of its own.
template <class Self, class Io> Zkad::ErrorStatus TevbImpFitting::walkDwg(Self& self, Io& io) {
    const Zkad::ErrorStatus es = io.fields(self.takeoffs_);
    if (es != Zkad::eOk) return es;

    self.joints_.walk(io);
    io.flag(self.curveAligned_);
    io.hardPointer(self.defId_);
    self.walkThickness(io);
    io.hardPointer(self.takeoffDefId_);
    io.flag(self.usesTakeoff_);
    io.point3d(self.frameOrigin_);
    io.vector3d(self.frameX_);
    io.vector3d(self.frameY_);
    io.vector3d(self.frameZ_);
    // Data up to version 32 ends here, without filed graphics. On reading, the cells then stay
    // empty, as dwgInFields left them, and are made when needed.
    if (!io.ok() || !io.above(32)) return io.status();

    const TevFiledHaloedCells filed =
        tevbFiledHaloedCells<double, kFiledHaloedCells, kFiledHaloedCodes>();
    // The choice is made at compile time because reading fills members of the fitting, which the
    // const object used for writing would not allow.
    if constexpr (Io::isReading()) {
        const Zkad::ErrorStatus es =
            self.dwgInGraphics(io, filed, self.boundBlock_, self.extentsStale_,
                               self.planCacheStale_, self.graphicsStale_, self.planCacheCounter_);
        self.extentsRead(io.filer());
        return es;
    } else
        return self.dwgOutGraphics(io, filed, self.boundBlock_);
}

Zkad::ErrorStatus TevbImpFitting::dwgInFields(ZkDbDwgFiler* filer) {
    // The cells are emptied before the read and not after it, since the read may fill them with
    // filed graphics.
    resetCells(0, kLastCell);
    takeoffs_.setOwner(this);
    Zkad::ErrorStatus es = tevDwgInLevel<TevbImpBuildingServiceMember>(this, desc(), filer);
    return es != Zkad::eOk ? es : filer->filerStatus();
}

Zkad::ErrorStatus TevbImpFitting::dwgOutFields(ZkDbDwgFiler* filer) const {
    return dwgOutLevelDroppingPlan(this, filer, kPlanCells);
}

Zkad::ErrorStatus TevbImpFitting::dxfOutFields(ZkDbDxfFiler* filer) const {
    dropPlanCellsFor(filer, kPlanCells);
    // A DXF file is no place for the object: nothing of any level is written.
    return tevbDxfOutLevelUnlessFile<TevbImpBuildingServiceMember>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = takeoffs_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            joints_.dxfOut(filer);
            // The group codes from here on are those dxfInFields switches on; a code changed in
            // one place must be changed in the other.
            filer->writeUInt16(64, curveAligned_ ? 1 : 0);
            filer->writeObjectId(345, defId_);
            dxfOutThickness(filer);
            filer->writeObjectId(346, takeoffDefId_);
            filer->writeUInt16(65, usesTakeoff_ ? 1 : 0);
            filer->writePoint3d(10, frameOrigin_);
            filer->writeVector3d(11, frameX_);
            filer->writeVector3d(12, frameY_);
            filer->writeVector3d(13, frameZ_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpFitting::dxfInFields(ZkDbDxfFiler* filer) {
    resetCells(0, kLastCell);
    takeoffs_.setOwner(this);
    // A DXF file is refused before any level reads: the filer carries the standard error.
    Zkad::ErrorStatus es = tevbDxfInGroupsUnlessFile<TevbImpBuildingServiceMember>(
        this, desc(), filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
            // The start group belongs to the collection, whose own reader has to see it, so it is
            // handed back to the filer first.
            if (takeoffs_.isStartItem(g)) {
                filer->pushBackItem();
                return takeoffs_.dxfInFields(filer);
            }
            // The joints and then the thicknesses get each group before the switch below. A code
            // that one of them claims would never reach a case here.
            if (joints_.dxfIn(g)) return Zkad::eOk;
            // A thickness the setter refuses keeps what was there.
            if (dxfInThickness(g) != Zkad::eEndOfObject) return Zkad::eOk;
            switch (g.groupCode) {
            case 10:
                // The frame is stored as read and is not computed again from the definitions.
                frameOrigin_ = g.point;
                break;
            case 11:
                frameX_ = g.point.asVector();
                break;
            case 12:
                frameY_ = g.point.asVector();
                break;
            case 13:
                frameZ_ = g.point.asVector();
                break;
            case 64:
                setCurveAligned(g.integer == 1);
                break;
            case 65:
                // Unchanged is refused by the setter and keeps what was read.
                setUsesTakeoffDefinition(g.integer == 1);
                break;
            case 345:
                // The id is taken as it stands, because setFittingDefId would have to open the
                // definition in the middle of a read. A bad reference is found later by audit.
                defId_ = g.id;
                break;
            case 346:
                takeoffDefId_ = g.id;
                break;
            default:
                // A group not known here ends this level and is not skipped.
                return Zkad::eEndOfObject;
            }
            return Zkad::eOk;
        });
    if (es != Zkad::eOk) return es;
    return filer->filerStatus();
}

// Checks both definitions, the joints and the takeoff segments, and repairs them only when the
// audit is a fixing one. The status of the base class's audit is not passed on.
Zkad::ErrorStatus TevbImpFitting::audit(TevAuditInfo* info) {
    TevbImpBuildingServiceMember::audit(info);
    ZkDbObject* owner = ownerObject();
    if (!info || !owner) return Zkad::eOk;
    const Zkad::ErrorStatus defWhy =
        tevCheckObjectReference(owner, defId_, TevbDbFittingDef::desc(), false);
    if (defWhy != Zkad::eOk) {
        tevAuditReport(info, owner, tevbText(kTevbBadReferenceMessage), std::to_string(defWhy));
        if (info->fixErrors()) {
            TevbDictFittingDef dict(owner->database());
            const ZkDbObjectId fallback = dict.getDefaultId();
            // A repair is counted only when the drawing has a default definition and the setter
            // accepts it; otherwise the error stays reported and uncounted.
            if (!fallback.isNull() && setFittingDefId(fallback) == Zkad::eOk) info->errorsFixed(1);
        }
    }
    const Zkad::ErrorStatus takeoffWhy =
        tevCheckObjectReference(owner, takeoffDefId_, TevbDbFittingDef::desc(), true);
    // A fitting may do without a takeoff definition, so no default replaces a bad one: the
    // reference is dropped.
    if (takeoffWhy != Zkad::eOk) {
        tevAuditReport(info, owner, tevbText(kTevbBadReferenceMessage), std::to_string(takeoffWhy));
        if (info->fixErrors() && assertWriteEnabled()) {
            takeoffDefId_ = ZkDbObjectId();
            recordGraphicsModified();
            info->errorsFixed(1);
        }
    }
    // The joints are audited only for an owner that is a database entity.
    if (ZkDbEntity::cast(owner)) joints_.audit(info, owner, *this, nullptr);
    return takeoffs_.audit(info);
}

void TevbImpFitting::collectReferences(TevReferenceCollector& ids) const {
    TevbImpBuildingServiceMember::collectReferences(ids);
    // The ids are added as they are, null ones included.
    ids.push_back(defId_);
    ids.push_back(takeoffDefId_);
    joints_.collectReferences(ids);
    takeoffs_.collectReferences(ids);
}

Zkad::ErrorStatus TevbImpFitting::validate(bool deep) const {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::validate(deep);
    if (es != Zkad::eOk) return es;
    if (!deep) return defId_.isNull() ? Zkad::eReferenceInvalid : Zkad::eOk;
    return Zkad::eOk;
}

void TevbImpFitting::list(TevListWriter& out) const {
    TevbImpBuildingServiceMember::list(out);
    std::vector<ZkGePoint3d> points;
    // The end points come in drawing order of the chain's ends, one listed line for each.
    getEndPoints(points);
    for (const ZkGePoint3d& p : points)
        out.item(tevbText(kLabelConnectionPoint), tevbListPointText(p));
    // The thicknesses as lengths in the listing's default unit and precision.
    if (!tevbIsZero(insulation_))
        out.item(tevbText(kLabelInsulation), tevFormatLengthDefault(insulation_));
    // A thickness of zero is left out of the listing, since it means there is none.
    if (!tevbIsZero(lining_)) out.item(tevbText(kLabelLining), tevFormatLengthDefault(lining_));
    if (!takeoffDefId_.isNull())
        out.item(tevbText(kLabelTakeoffDefinition), takeoffDefId_.asString());
}

Zkad::ErrorStatus TevbImpFitting::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // A conversion that carries no scale leaves the fitting's own lengths as they are.
    if (!data.hasScale) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    es = takeoffs_.convertUnits(data);
    if (es != Zkad::eOk) return es;
    // A thickness has no direction and takes the single length factor, while the frame's origin
    // below is scaled axis by axis. With 25.4 on each axis, (10,0,-5) becomes (254,0,-127); the
    // axis vectors are directions and stay.
    scaleThickness(data.lengthFactor());
    frameOrigin_ = ZkGePoint3d(frameOrigin_.x * data.scale.sx, frameOrigin_.y * data.scale.sy,
                               frameOrigin_.z * data.scale.sz);
    // Cached bodies and extents still have the old units and must not be used after the
    // conversion.
    invalidateCache();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The database entity

#define TEV_OPS_FILE "tessaly45/fitting/fitting.ops"
#define TEV_OPS_DB TevbDbFitting
#define TEV_OPS_IMP TevbImpFitting
#include "tevbase/opsforward.inc"

std::unique_ptr<TevProfile> TevbDbFitting::copySegmentStartProfile(int32_t index) const {
    const TevbImpFitting* imp = getImpForRead();
    return imp ? imp->getSegmentStartProfile(index) : nullptr;
}

std::unique_ptr<TevProfile> TevbDbFitting::copySegmentEndProfile(int32_t index) const {
    const TevbImpFitting* imp = getImpForRead();
    return imp ? imp->getSegmentEndProfile(index) : nullptr;
}

// Hands out a copy that belongs to the caller, so a change to it does not reach the shared
// definition. It still needs the fitting open for write; without that the answer is null.
std::unique_ptr<TevbGeCurveSweep> TevbDbFitting::getSegment(int32_t index) {
    TevbImpFitting* imp = getImpForWrite();
    return imp ? imp->copyDefinitionSegment(index) : nullptr;
}

// What the entity calls its shell is the insulation of the implementation, for the thickness here
// as for the shell solid and body below.
double TevbDbFitting::getShellThickness() const {
    const TevbImpFitting* imp = getImpForRead();
    return imp ? imp->getInsulationThickness() : 0.0;
}

Zkad::ErrorStatus TevbDbFitting::setShellThickness(double t) {
    TevbImpFitting* imp = getImpForWrite();
    return imp ? imp->setInsulationThickness(t) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevbDbFitting::addTakeoffSegment(TevbGeCurveSweep* sweep) {
    TevbImpFitting* imp = getImpForWrite();
    if (!imp) {
        // The segment is consumed on this path too, so that the caller has one rule: after the
        // call it is no longer theirs.
        delete sweep;
        return Zkad::eWasNotOpen;
    }
    return imp->appendTakeoffSegment(sweep);
}

// Defines a member that passes its argument to the implementation's method. ARG must declare a
// parameter named body, because the expansion passes on that name. The fitting has to be open for
// write, even though the caller only asks for a result.
#define TEVB_FITTING_BODY_FORWARD(NAME, IMPNAME, ARG)                                              \
    Zkad::ErrorStatus TevbDbFitting::NAME(ARG) {                                                   \
        TevbImpFitting* imp = getImpForWrite();                                                    \
        return imp ? imp->IMPNAME(body) : Zkad::eWasNotOpen;                                       \
    }
TEVB_FITTING_BODY_FORWARD(getSolid, getSolidKind0, TevbAcisBody* body)
TEVB_FITTING_BODY_FORWARD(getUnmarkedSolid, getSolidKind1, TevbAcisBody* body)
TEVB_FITTING_BODY_FORWARD(getMarkedSolid, getSolidKind2, TevbAcisBody* body)
TEVB_FITTING_BODY_FORWARD(getShellSolid, getInsulationSolid, TevbAcisBody* body)
TEVB_FITTING_BODY_FORWARD(getBody, getModelerBodyKind0, Facetmodeler::Body& body)
TEVB_FITTING_BODY_FORWARD(getUnmarkedBody, getModelerBodyKind1, Facetmodeler::Body& body)
TEVB_FITTING_BODY_FORWARD(getMarkedBody, getModelerBodyKind2, Facetmodeler::Body& body)
TEVB_FITTING_BODY_FORWARD(getShellBody, getInsulationModelerBody, Facetmodeler::Body& body)
TEVB_FITTING_BODY_FORWARD(getLiningBody, getLiningModelerBody, Facetmodeler::Body& body)
#undef TEVB_FITTING_BODY_FORWARD

Zkad::ErrorStatus TevbDbFitting::drawBody(TevDrawContext* context) {
    // The numbers 0, 1 and 2 in these three members are the same kinds that getBody,
    // getUnmarkedBody and getMarkedBody ask for.
    TevbImpFitting* imp = getImpForWrite();
    return imp ? imp->drawModelerBody(context, 0) : Zkad::eWasNotOpen;
}
Zkad::ErrorStatus TevbDbFitting::drawUnmarkedBody(TevDrawContext* context) {
    TevbImpFitting* imp = getImpForWrite();
    return imp ? imp->drawModelerBody(context, 1) : Zkad::eWasNotOpen;
}
Zkad::ErrorStatus TevbDbFitting::drawMarkedBody(TevDrawContext* context) {
    TevbImpFitting* imp = getImpForWrite();
    return imp ? imp->drawModelerBody(context, 2) : Zkad::eWasNotOpen;
}

std::unique_ptr<ZkDbCurve> TevbDbFitting::getLayoutToolGeometry() const {
    const TevbImpFitting* imp = getImpForRead();
    // Only the first segment serves as layout geometry, even when the definition has several.
    return imp ? imp->getSegmentCurve(0) : nullptr;
}

std::vector<ZkGePoint3d>
TevbDbFitting::sortedAlongChain(const std::vector<ZkGePoint3d>& points) const {
    // Each point goes before the first one already placed whose parameter is greater: points of
    // equal parameter keep their order. A point the chain does not hold counts as parameter 0.
    std::vector<std::pair<double, ZkGePoint3d>> keyed;
    keyed.reserve(points.size());
    for (const ZkGePoint3d& point : points) {
        double param = 0.0;
        if (getParamAtPoint(point, param) != Zkad::eOk) param = 0.0;
        keyed.emplace_back(param, point);
    }
    // The sort must be a stable one: points A, B and C with the parameters 7, 2 and 2 come out as
    // B, C, A, with B still before C.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ZkGePoint3d> sorted;
    sorted.reserve(keyed.size());
    for (const auto& entry : keyed)
        sorted.push_back(entry.second);
    return sorted;
}

// The definition's segments cut at the points in chain order, every segment of the chain (the
// member's split knows only the path, the first segment).
Zkad::ErrorStatus
TevbDbFitting::splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    if (points.empty()) return Zkad::eInvalidInput;
    const TevbImpFitting* imp = getImpForRead();
    return imp ? imp->getCurveIntervals(sortedAlongChain(points), curves) : Zkad::eWasNotOpen;
}

// Drawn graphics ask it (the label gaps of a fitting open for read): read access.
Zkad::ErrorStatus TevbDbFitting::splitAtPoints(const std::vector<ZkGePoint3d>& points,
                                               std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    if (points.empty()) return Zkad::eInvalidInput;
    const TevbImpFitting* imp = getImpForRead();
    // Sorts the points as splitCurveAtPoints does, but cuts the takeoff curves.
    return imp ? imp->getTakeoffCurveIntervals(sortedAlongChain(points), curves)
               : Zkad::eWasNotOpen;
}

// Last work on the fitting before it closes. The base class comes at the end, because the steps
// above still need the object open.
void TevbDbFitting::subClose() {
    ZkDbDatabase* db = database();
    const bool undoing = db && db->isUndoing();
    auto* imp = TevbImpFitting::cast(this->imp());
    if (imp) {
        if (isWriteEnabled() && isModifiedInOpen() && !isErased()) {
            // During an undo the placement is being restored, so moving the fitting to its members
            // would work against it.
            if (!undoing) imp->reattachToConnectors();
            // Asked a second time because following the members may just have erased this fitting;
            // the pending definition then waits for another one.
            if (gPendingDef && !isErased()) {
                imp->setFittingDefId(gPendingDefId);
                // Cleared whether or not the definition was accepted, so a refused one is not
                // tried again on the next fitting to close.
                gPendingDef = false;
                gPendingDefId = ZkDbObjectId();
            }
        }
        if (isErased() && !undoing) {
            // What depended on the fitting's graphics hears that it went, and the neighbours
            // whose haloed lines took it into account are drawn again.
            if (isWriteEnabled()) tevNotifyChanged(imp);
            imp->updateDependents();
        } else if (undoing) {
            // An undo changes the data behind the caches, so they are emptied before the
            // dependents are told to look again.
            imp->invalidateCache();
            imp->notifyDependents();
        }
        // Kept stale while the definition is not ready (a read or a copy under way): made when
        // asked.
        if (tevbDefinitionReadyForClose(imp->getFittingDefId())) imp->updateExtents();
    }
    TevbDbBuildingServiceMember::subClose();
}

void TevbDbFitting::notifyRelated(ZkDbObject* object, int kind, int flag) {
    TevbDbBuildingServiceMember::notifyRelated(object, kind, flag);
    // Of the notices passed on by the base class, only a change of the related object matters
    // here, since it can alter how this fitting is drawn beside it.
    if (kind == kTevNoticeChanged && object) noteJoinedMemberChange(object->objectId());
}

Zkad::ErrorStatus TevbDbFitting::noteJoinedMemberChange(const ZkDbObjectId& notifier) {
    (void)notifier;
    // Takes the implementation directly and not through getImpForWrite, so a notice is handled in
    // whatever way the fitting is open. Only a cache cell is emptied; no filed data changes.
    TevbImpFitting* imp = TevbImpFitting::cast(this->imp());
    if (!imp) return Zkad::eWasNotOpen;
    imp->resetDependentsCell();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbFitting::refreshPlanCache(const ZkGeVector3d& viewDirection) {
    if (isErased()) return Zkad::eOk;
    // A fitting open for read is raised for this one change and lowered again. When it cannot be
    // raised, that status is answered and the cache stays.
    return tevbChangeInWriteOpen(*this, [&] {
        recordGraphicsChange();
        TevbImpFitting* imp = getImpForWrite();
        if (!imp) return Zkad::eWasNotOpen;
        imp->resetPlanCache(viewDirection);
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevbDbFitting::getClassID(TevClassId& id) const {
    return tevbCachedClassId(gFittingClassId, kFittingClassIdString, id);
}

Zkad::ErrorStatus TevbDbFitting::getPlane(ZkGePlane& plane, ZkDb::Planarity& type) const {
    // The fitting's own plane holds a definition drawn in its XY plane; one whose segments rise
    // out of it (an elbow turning up) lies in a plane of its own, or in none.
    const TevbImpFitting* imp = getImpForRead();
    std::vector<ZkGePoint3d> points;
    // Without an implementation the loop does not run, and the helper below gets no points.
    for (int32_t i = 0; imp && i < imp->getBoundCurveCount(); ++i) {
        const std::unique_ptr<ZkDbCurve> curve = imp->getSegmentCurve(i);
        double start = 0.0, end = 0.0;
        if (!curve || curve->getStartParam(start) != Zkad::eOk ||
            curve->getEndParam(end) != Zkad::eOk)
            continue;
        // The middle point is needed for arcs: the two ends alone give just a line, while start,
        // middle and end of a quarter arc fix its plane.
        for (double t : {start, 0.5 * (start + end), end}) {
            ZkGePoint3d p;
            if (curve->getPointAtParam(t, p) == Zkad::eOk) points.push_back(p);
        }
    }
    return tevbMemberCurvesPlane(imp, points, plane, type);
}

// Places a fitting on a line or arc. Mode 0 places one that is not yet aligned and marks it
// aligned; mode 1 only turns one that is aligned already. Any other pairing changes nothing and
// still answers eOk, while a curve of another type is refused.
Zkad::ErrorStatus TevbDbFitting::alignToCurve(const ZkGeCurve3d& curve, const ZkGeVector3d& up,
                                              int mode) {
    TevbImpFitting* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (curve.type() == ZkGe::kLineSeg3d) {
        const auto& line = static_cast<const ZkGeLineSeg3d&>(curve);
        const ZkGePoint3d s = line.startPoint();
        ZkGeVector3d d = line.endPoint() - s;
        if (d.isZeroLength()) return Zkad::eInvalidInput;
        d.normalize();
        if (mode == 0 && !imp->isCurveAligned()) {
            const ZkGeVector3d v = up.crossProduct(d);
            // For a line along (1,0,0), an up of (0,0,1) is square to it and is used. An up of
            // (1,0,1) has the dot product 1 and is not, and one along the line gives a zero cross
            // product.
            if (v.isZeroLength() || std::fabs(d.dotProduct(up)) > kTevbTolerance) {
                // The up vector cannot stand across the line: the line's own frame.
                const ZkGeVector3d p = d.perpVector().normal();
                imp->setCoordSystem(s, d, d.crossProduct(p).normal());
            } else {
                imp->setCoordSystem(s, d, up.normal());
            }
            // The mark makes a later call in mode 0 leave this placement alone and lets mode 1
            // work on it.
            imp->setCurveAligned(true);
        } else if (mode == 1 && imp->isCurveAligned()) {
            ZkGeVector3d x = ZkGeVector3d::kXAxis;
            x.transformBy(imp->coordSystem());
            // A fitting that points against the line turns half a turn about its normal.
            if (x.dotProduct(d) < 0.0) imp->setRotation(imp->rotation() + M_PI);
        }
        return Zkad::eOk;
    }
    if (curve.type() == ZkGe::kCircArc3d) {
        // A copy, because reversing the parameter would otherwise change the caller's curve.
        ZkGeCircArc3d arc = static_cast<const ZkGeCircArc3d&>(curve);
        // Afterwards the arc turns about up and not against it, so its lower parameter is the
        // start that belongs to this up direction.
        if (arc.normal().isEqualTo(-up)) arc.reverseParam();
        ZkGeInterval interval;
        arc.getInterval(interval);
        if (mode == 0 && !imp->isCurveAligned()) {
            ZkGeVector3d t = arc.firstDeriv(interval.lowerBound());
            const ZkGeVector3d u = up.normal();
            if (t.isZeroLength() || u.isZeroLength()) return Zkad::eInvalidInput;
            t.normalize();
            // On an arc the origin is the centre, not a point of the curve; the X axis follows the
            // tangent at the start.
            imp->setCoordSystem(arc.center(), t, u);
            imp->setCurveAligned(true);
        } else if (mode == 1 && imp->isCurveAligned()) {
            const ZkGeVector3d t = -arc.firstDeriv(interval.upperBound());
            ZkGeVector3d x = ZkGeVector3d::kXAxis;
            x.transformBy(imp->coordSystem());
            if (x.dotProduct(t) < 0.0) imp->setRotation(imp->rotation() + M_PI);
        }
        return Zkad::eOk;
    }
    return Zkad::eInvalidInput;
}

// Answers the box of the definition as drawn, in the definition's coordinates, without the
// fitting's position, turn or scale.
Zkad::ErrorStatus TevbDbFitting::getExtentsWithoutPlacement(ZkGePoint3d& lo,
                                                            ZkGePoint3d& hi) const {
    const TevbImpFitting* imp = getImpForRead();
    TevbDbFittingDef* def = imp ? imp->openFittingDef() : nullptr;
    if (!def) return Zkad::eInvalidInput;
    ZkGeBoundBlock3d block;
    const Zkad::ErrorStatus es = def->getBoundBlock(block);
    // Closed before the status is looked at, so that a definition without a box is not left open.
    def->close();
    if (es != Zkad::eOk) return es;
    block.getMinMaxPoints(lo, hi);
    return Zkad::eOk;
}

/*
 * Answers for a part whose shape is its style's view blocks: connectors, extents and bodies are
 * read from the part definition, opened for read and closed again within a call, and carried into
 * the drawing by the placement. Changes to place, size, style or joints raise the graphics flag
 * and, where they matter, empty the cache cells or mark the kept box stale. The database entity
 * does the deferred work on close: a modified part is first re-placed between its joined members,
 * then its box is brought up to date if the style is ready. The member kinds at the end let the
 * generic body walks reach parts and part definitions.
 */
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/mvpart/device.h"

#include "tevbase/objectdefaults.h"

#include "tessaly45/base/corners.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/recordlist.h"
#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/drawingcopy.h"
#include "tessaly45/family/endgap.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/jointnotice.h"
#include "tessaly45/family/memberdefaults.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/family/placement.h"
#include "tessaly45/mvpart/partkind.h"
#include "tessaly45/mvpart/symboltrim.h"
#include "tessaly45/geometry/chainedits.h"
#include "tessaly45/geometry/profilesweep.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/member/filedgraphics.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/mvpart/partbodies.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/geo.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevbase/profiledef.h"
#include "tevbase/registries.h"
#include "tevdisplay/blockfacets.h"
#include "tevdisplay/display.h"
#include "tevmodeler/body.h"
#include "zk/db/symboltable.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/line.h"
#include "zk/db/polyline3d.h"
#include "zk/db/text.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix2d.h"
#include "zk/ui/output.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

TEV_RX_DEFINE_FILED(TevbImpMvPartBase, TevbImpBuildingServiceMember, &zkrxCreate<TevbImpMvPartBase>)
TEV_RX_DEFINE_PERSISTENT(TevbDbMvPartBase, TevbDbBuildingServiceMember, &TevbDbMvPartBase::create)

namespace {

// The annotation scale when a drawing gives none.
constexpr double kDefaultAnnotationScale = 12.0;
// Texts of the audit and listing lines.
constexpr int kTextConnectorCountDiffers = 229;
constexpr int kLabelConnector = 603;
// The string the part's automation identifier is parsed from.
constexpr int kPartClassIdString = 39;
// The view index whose blocks stand for the whole part.
constexpr int32_t kAnyView = 6;

// The plan cells a writer that drops plan caches empties.
constexpr int kPlanCells[] = {TevbImpMvPartBase::kPlanLinesCell};

// One value serves the whole class, so nothing about a single part may be kept in it; getClassID
// hands it to tevbCachedClassId together with the string number.
TevClassId gPartClassId{};

// Scales about the origin. Put to the right of a placement, it therefore stretches the part's own
// coordinates and leaves the insertion point where it is.
ZkGeMatrix3d scaling(const ZkGeScale3d& s) {
    ZkGeMatrix3d m;
    return m.setToScaling(s);
}

// A block from a corner with edges along the axes; an edge of no length becomes 1.
ZkGeBoundBlock3d boxFrom(const ZkGePoint3d& min, ZkGeVector3d edges) {
    // A flat symbol has no height: edges (4, 2, 0) come out as (4, 2, 1). The box grows from its
    // minimum corner and keeps three usable directions, which a body made from it needs.
    if (tevbIsZero(edges.x)) edges.x = 1.0;
    if (tevbIsZero(edges.y)) edges.y = 1.0;
    if (tevbIsZero(edges.z)) edges.z = 1.0;
    return ZkGeBoundBlock3d(min, ZkGeVector3d(edges.x, 0, 0), ZkGeVector3d(0, edges.y, 0),
                            ZkGeVector3d(0, 0, edges.z));
}

// What a definition lookup finds, the definition closed again.
template <class Lookup> Zkad::ErrorStatus withStyle(const TevbImpMvPartBase& part, Lookup lookup) {
    // The lookup runs while the definition is open for read and must copy out what it needs: a
    // connector or view pointer kept beyond the call would outlast the open. A style that cannot
    // be opened gives eInvalidInput and the lookup does not run.
    TevbDbMvPartBaseDef* def = part.openStyle();
    if (!def) return Zkad::eInvalidInput;
    const Zkad::ErrorStatus es = lookup(static_cast<const TevbDbMvPartBaseDef&>(*def));
    def->close();
    return es;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction, caches and data

TevbImpMvPartBase::TevbImpMvPartBase() {
    annotationBlocks_.setOwner(this);
    // Three edges of no length are the mark of extents that were never made; keepFiledGraphics
    // tells a measured box from this one by them.
    storedExtents_.set(ZkGePoint3d::kOrigin, ZkGeVector3d(0, 0, 0), ZkGeVector3d(0, 0, 0),
                       ZkGeVector3d(0, 0, 0));
}

TevbImpMvPartBase::~TevbImpMvPartBase() = default;

// Invalidates the cells whatever they hold. The placement setters and both field readers call it,
// because what was cached belongs to the state before the change.
void TevbImpMvPartBase::resetCells() {
    for (TevCacheCell& c : cells_)
        c.invalidate();
}

// Raises the flag and nothing more: cells and extents stay as they are. A change that alters the
// part's size has to mark the extents stale itself, as setScale and setStyleId do.
void TevbImpMvPartBase::noteGraphicsChanged() {
    graphicsChanged_ = true;
}

// The path count doubles as the switch of the plan cache: zero or less means off. A count already
// above zero is kept, so enabling twice does not reset a count of 3 to 1.
void TevbImpMvPartBase::enablePlanCache() {
    if (pathCount_ <= 0) pathCount_ = 1;
}

bool TevbImpMvPartBase::isPlanCacheEnabled() {
    return pathCount_ > 0;
}

// A definition returned here is open for read and the caller must close it on each way out,
// failures included. Short questions go through withStyle, which does the closing.
TevbDbMvPartBaseDef* TevbImpMvPartBase::openStyle() const {
    return tevbOpenDefinitionForRead<TevbDbMvPartBaseDef>(
        getStyleId(), "The part's definition cannot be opened.");
}

// Null for an index outside 0 to count - 1, and also for a record of another class, which the cast
// refuses; callers have to test the result even for an index within range.
TevbMvPartAnnotationBlock* TevbImpMvPartBase::getAnnotationBlockAt(int32_t index) {
    if (index < 0 || index >= annotationBlocks_.count()) return nullptr;
    return TevbMvPartAnnotationBlock::cast(annotationBlocks_.at(index));
}

const TevbMvPartAnnotationBlock* TevbImpMvPartBase::getAnnotationBlockAt(int32_t index) const {
    if (index < 0 || index >= annotationBlocks_.count()) return nullptr;
    return TevbMvPartAnnotationBlock::cast(annotationBlocks_.at(index));
}

// Takes over the block: when the part is not open for write the block is deleted here, so after
// the call the caller must neither use nor delete it, whatever the status.
Zkad::ErrorStatus TevbImpMvPartBase::addAnnotationBlock(TevbMvPartAnnotationBlock* block) {
    if (!block) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) {
        delete block;
        return Zkad::eWasNotOpen;
    }
    return annotationBlocks_.append(block);
}

Zkad::ErrorStatus TevbImpMvPartBase::removeAnnotationBlockAt(int32_t index) {
    return tevbRemoveRecord(*this, annotationBlocks_, index);
}

Zkad::ErrorStatus TevbImpMvPartBase::removeAllAnnotationBlocks() {
    return tevbRemoveAllRecords(*this, annotationBlocks_);
}

Zkad::ErrorStatus
TevbImpMvPartBase::getAnnotationBlockPoints(std::vector<ZkGePoint3d>& points) const {
    // Block positions are kept relative to the part, so the placement carries them into the
    // drawing. The points are appended; what the caller already holds in the vector stays.
    const ZkGeMatrix3d m = placement();
    for (int32_t i = 0; i < annotationBlocks_.count(); ++i)
        if (const TevbMvPartAnnotationBlock* block = getAnnotationBlockAt(i))
            points.push_back(m * block->getPosition());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMvPartBase::setJoined(bool on) {
    // Joining only switches on members recorded earlier by setJoinedMember and is refused while
    // there is none. Releasing clears the joint record itself, not just the switch, and drops the
    // pending re-placement with it.
    if (on) {
        if (!joints_.hasMember()) return Zkad::eInvalidInput;
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
        joints_.setJoined(true);
        // The part does not move yet. The move is made by reattachToConnectors, which the entity's
        // subClose calls for a part modified while it was open.
        reattachPending_ = true;
        return Zkad::eOk;
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    joints_.clear();
    reattachPending_ = false;
    noteGraphicsChanged();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMvPartBase::setJoinedMember(bool second, const ZkDbObjectId& id,
                                                     uint32_t index) {
    // A null id, or one that checkIdOfThisDrawing refuses, is turned away before write access is
    // asked for, so a refused call does not leave the part marked modified.
    if (id.isNull()) return Zkad::eNullObjectId;
    if (id == (second ? joints_.secondId() : joints_.firstId())) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    noteGraphicsChanged();
    if (second)
        joints_.setSecond(id, index);
    else
        joints_.setFirst(id, index);
    reattachPending_ = true;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMvPartBase::setJoinedMember1(const ZkDbObjectId& id, uint32_t index) {
    return setJoinedMember(false, id, index);
}

Zkad::ErrorStatus TevbImpMvPartBase::setJoinedMember2(const ZkDbObjectId& id, uint32_t index) {
    return setJoinedMember(true, id, index);
}

Zkad::ErrorStatus TevbImpMvPartBase::setScale(const ZkGeScale3d& scale) {
    if (scale == partScale_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    partScale_ = scale;
    // The part's scale can enter the scale of the view blocks (viewBlockScales), so the box
    // measured before no longer fits and must be measured again.
    extentsStale_ = true;
    noteGraphicsChanged();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMvPartBase::setDefaultView(uint32_t index) {
    // Views are numbered 0 to 5. Anything higher is stored as kNoDefaultView, so setting 6 and
    // then 99 changes the part at most once: both come to the same value before the comparison.
    const uint32_t value = index <= 5 ? index : kNoDefaultView;
    if (value == defaultView_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    defaultView_ = value;
    noteGraphicsChanged();
    return Zkad::eOk;
}

// Mode 0 takes the part's solid from its view blocks, modes 1 and 2 from a stored box. Each of
// these two has its own pair of corners, and changing the mode leaves both pairs as they are.
Zkad::ErrorStatus TevbImpMvPartBase::setExtentsMode(uint16_t mode) {
    if (mode == extentsMode_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    extentsMode_ = mode;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMvPartBase::getStoredExtents(ZkGeBoundBlock3d& block) const {
    // Mode 1 reads the first box, any other mode the second. Corners (1, 1, 0) and (4, 3, 2) give
    // a block from (1, 1, 0) with edges of 3, 2 and 2 along the axes.
    const ZkGePoint3d& min = extentsMode_ == 1 ? box1Min_ : box2Min_;
    const ZkGePoint3d& max = extentsMode_ == 1 ? box1Max_ : box2Max_;
    block.set(min, ZkGeVector3d(max.x - min.x, 0, 0), ZkGeVector3d(0, max.y - min.y, 0),
              ZkGeVector3d(0, 0, max.z - min.z));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMvPartBase::setStoredExtents(const ZkGeBoundBlock3d& block) {
    // The mode in force chooses the box that is written, so a caller who changes both must set the
    // mode first; otherwise the corners land in the other pair.
    ZkGePoint3d& min = extentsMode_ == 1 ? box1Min_ : box2Min_;
    ZkGePoint3d& max = extentsMode_ == 1 ? box1Max_ : box2Max_;
    const ZkGePoint3d newMin = block.getMinPoint();
    const ZkGePoint3d newMax = block.getMaxPoint();
    // Equal corners return before write access is asked for, so storing the same box again does
    // not mark the part modified.
    if (newMin == min && newMax == max) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    min = newMin;
    max = newMax;
    return Zkad::eOk;
}

ZkDbObjectId TevbImpMvPartBase::getConnectorStyleOfDomain(int32_t domain) const {
    // The first component of the domain in list order decides. A null id means that no component
    // serves the domain, which syncInOwnDomain takes as the sign to use the drawing's default
    // style.
    for (int32_t i = 0; i < getConnectionComponentCount(); ++i) {
        const TevbConnectionComponentMember* c = getConnectionComponent(i);
        if (c && c->getDomain() == domain) return c->getStyleId();
    }
    return ZkDbObjectId();
}

// ---------------------------------------------------------------------------------------------
// Placement

Zkad::ErrorStatus TevbImpMvPartBase::setLocation(const ZkGePoint3d& location) {
    // Flag and cells are dealt with before the base setter runs. If the base then refuses the
    // move, the cost is a needless rebuild, not lines kept from the wrong place.
    noteGraphicsChanged();
    resetCells();
    return TevbImpBuildingServiceMember::setLocation(location);
}

Zkad::ErrorStatus TevbImpMvPartBase::setRotation(double angle) {
    noteGraphicsChanged();
    resetCells();
    return TevbImpBuildingServiceMember::setRotation(angle);
}

Zkad::ErrorStatus TevbImpMvPartBase::setNormal(const ZkGeVector3d& normal) {
    noteGraphicsChanged();
    resetCells();
    return TevbImpBuildingServiceMember::setNormal(normal);
}

Zkad::ErrorStatus TevbImpMvPartBase::setScaleFactor(const ZkGeScale3d& scale) {
    noteGraphicsChanged();
    resetCells();
    // The qualified call matters: a plain setScale would reach this class's own method and change
    // partScale_, which is a separate factor from the one the base level keeps.
    return TevbImpBuildingServiceMember::setScale(scale);
}

Zkad::ErrorStatus TevbImpMvPartBase::transformBy(const ZkGeMatrix3d& xform) {
    // A transform the part cannot take is refused before the flag is raised or a cell dropped, so
    // a failing call leaves the cached graphics usable.
    const Zkad::ErrorStatus refused = checkTransform(xform);
    if (refused != Zkad::eOk) return refused;
    noteGraphicsChanged();
    resetCells();
    return TevbImpBuildingServiceMember::transformBy(xform);
}

Zkad::ErrorStatus TevbImpMvPartBase::setCoordSystem(const ZkGePoint3d& origin,
                                                    const ZkGeVector3d& x, const ZkGeVector3d& z) {
    return tevbPlaceByAxes(*this, origin, x, z);
}

Zkad::ErrorStatus TevbImpMvPartBase::setCoordSystem(const ZkGeMatrix3d& cs) {
    noteGraphicsChanged();
    resetCells();
    return TevbImpBuildingServiceMember::setCoordSystem(cs);
}

void TevbImpMvPartBase::setPlacementOption() {
    // Plan lines that are still current keep the whole set of cells. If they are not, the cells
    // all go, except while a drawing is being opened, so that cells read from the file are not
    // thrown away.
    if (cells_[kPlanLinesCell].getState() != TevCacheCell::kCurrent && !tevbOpeningDrawing())
        resetCells();
}

Zkad::ErrorStatus TevbImpMvPartBase::setStyleId(const ZkDbObjectId& id) {
    // Another style brings other view blocks, so the kept box goes stale together with the
    // graphics. Both are marked even if the base refuses the id, which costs only a fresh
    // measurement.
    extentsStale_ = true;
    noteGraphicsChanged();
    return TevbImpBuildingServiceMember::setStyleId(id);
}

// ---------------------------------------------------------------------------------------------
// Connectors

Zkad::ErrorStatus TevbImpMvPartBase::getConnectorIndices(std::vector<int32_t>& indices) const {
    // Connector indices count from 1: a definition with three connectors gives 1, 2 and 3. A
    // definition without connectors, or one that cannot be opened, gives eInvalidInput and leaves
    // the vector untouched.
    int32_t n = 0;
    const Zkad::ErrorStatus es = withStyle(*this, [&](const TevbDbMvPartBaseDef& def) {
        n = def.getConnectorCount();
        return Zkad::eOk;
    });
    if (es != Zkad::eOk || n <= 0) return Zkad::eInvalidInput;
    for (int32_t k = 1; k <= n; ++k)
        indices.push_back(k);
    return Zkad::eOk;
}

namespace {
// The definition's connector a part's connector index names: indices count from 1, so 0, -1
// ("none") and any other index below 1 name none, without the index - 1 that would overflow.
const TevbMvPartConnector* connectorNumbered(const TevbDbMvPartBaseDef& def, int32_t index) {
    return index >= 1 ? def.getConnectorAt(index - 1) : nullptr;
}
} // namespace

Zkad::ErrorStatus TevbImpMvPartBase::getConnectorPoint(int32_t index, ZkGePoint3d& point) const {
    return withStyle(*this, [&](const TevbDbMvPartBaseDef& def) {
        const TevbMvPartConnector* c = connectorNumbered(def, index);
        if (!c) return Zkad::eInvalidInput;
        // Only the placement is applied; the part's scale does not enter here as it does in
        // getEndPoints, so the two can give different points for the same connector of a scaled
        // part.
        point = placement() * c->getPosition();
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevbImpMvPartBase::getEndPoints(std::vector<ZkGePoint3d>& points) const {
    return withStyle(*this, [&](const TevbDbMvPartBaseDef& def) {
        // With a part scale of (2, 1, 1) a connector at (3, 5, 0) is placed from (6, 5, 0). With
        // (1, 2, 1) it is placed from (3, 5, 0), as the X factor alone switches the scaling on.
        ZkGeMatrix3d m = placement();
        // The part's scale counts only when it scales along X.
        if (!tevbToleranceEqual(partScale_.sx, 1.0, ZkGeContext::gTol.equalPoint()))
            m = m * scaling(partScale_);
        // Points follow the order of the definition's connectors. addConnectorMarks pairs the
        // points with the connectors by position, so a change of order here would give its strokes
        // the wrong directions.
        for (int32_t i = 0; i < def.getConnectorCount(); ++i)
            if (const TevbMvPartConnector* c = def.getConnectorAt(i))
                points.push_back(m * c->getPosition());
        return Zkad::eOk;
    });
}

int32_t TevbImpMvPartBase::getNearestConnectorIndex(const ZkGePoint3d& point) const {
    return tevbNearestConnectorIndex(*this, point);
}

Zkad::ErrorStatus TevbImpMvPartBase::getConnectorProfile(int32_t index, ZkDbObjectId& profileId,
                                                         ZkGeVector3d& direction,
                                                         ZkGeVector3d& up) const {
    return withStyle(*this, [&](const TevbDbMvPartBaseDef& def) {
        const TevbMvPartConnector* c = connectorNumbered(def, index);
        if (!c) return Zkad::eInvalidInput;
        const ZkGeMatrix3d m = placement();
        profileId = c->getProfileId();
        // The placement may carry a scale, so the placed direction is made a unit vector again;
        // the turn about it further down needs that.
        direction = (m * c->getDirection()).normal();
        const double rho = c->getRotation();
        up = c->getUpVector();
        // Without an up vector the X axis stands in. It is turned by the rotation while still in
        // the profile's plane, then laid into the plane normal to the connector's direction, and
        // placed last; turning it after the placement would need the placed axis instead.
        if (up.isZeroLength()) {
            up = ZkGeVector3d::kXAxis;
            if (std::fabs(rho) > kTevbTolerance)
                up = ZkGeMatrix3d::rotation(rho, ZkGeVector3d::kZAxis) * up;
            up = m * (tevMatrixFromNormal(c->getDirection()) * up);
            return Zkad::eOk;
        }
        up = (m * up).normal();
        // An up vector the connector does give is placed first and then turned about the placed
        // direction. With no placement, direction Z, up X and a quarter turn, the answer is Y.
        if (std::fabs(rho) > kTevbTolerance) up = ZkGeMatrix3d::rotation(rho, direction) * up;
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevbImpMvPartBase::getConnectorMatrix(int32_t index, ZkGeMatrix3d& matrix) const {
    return tevbConnectorFrame(*this, index, matrix);
}

Zkad::ErrorStatus TevbImpMvPartBase::getNearestConnector(const ZkGePoint3d& point,
                                                         ZkGePoint3d& outPoint,
                                                         ZkGeVector3d& direction, ZkGeVector3d& up,
                                                         ZkDbObjectId& profileId,
                                                         ZkDbObjectId& systemId) const {
    TevbDbMvPartBaseDef* def = openStyle();
    if (!def) return Zkad::eInvalidInput;
    int32_t reserved = 0;
    const Zkad::ErrorStatus es = static_cast<const TevbDbMvPartBaseDef&>(*def).findNearestConnector(
        point, placement(), outPoint, direction, up, profileId, reserved);
    def->close();
    const TevbConnectionComponentMember* c =
        findConnectionComponent(getNearestConnectorIndex(point));
    // The nearest connector's own system comes first, the part's system when there is no such
    // component or its system is null. This is filled in even when the lookup failed, so a caller
    // must go by the status and not by a non-null system.
    systemId = c && !c->getSystemId().isNull() ? c->getSystemId() : getSystemId();
    return es;
}

Zkad::ErrorStatus TevbImpMvPartBase::getNearestConnector(
    const ZkGePoint3d& pick, ZkGePoint3d& point, int32_t& connectorIndex, ZkDbObjectId& systemId,
    ZkDbObjectId& profileId, ZkGeVector3d& direction, ZkGeVector3d& up) const {
    // The two overloads take the ids in opposite order: this one has the system before the
    // profile, the one called has the profile before the system. Both are plain object ids, so a
    // swap would compile without a word.
    const Zkad::ErrorStatus es =
        getNearestConnector(pick, point, direction, up, profileId, systemId);
    // Asked with the pick and not with the point found, so the index is chosen from the same input
    // as the point and directions.
    connectorIndex = getNearestConnectorIndex(pick);
    return es;
}

Zkad::ErrorStatus TevbImpMvPartBase::syncConnectionComponents(const ZkDbObjectId& styleId,
                                                              int32_t domain) {
    // The base level's pass runs first, and the loop below only refreshes the components that
    // exist after it; it makes none itself.
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::syncConnectionComponents(styleId, domain);
    if (es != Zkad::eOk) return es;
    TevbDbMvPartBaseDef* def = openStyle();
    // A part whose style cannot be opened has nothing to compare with, so the components stay as
    // the base left them and the call counts as done.
    if (!def) return Zkad::eOk;
    const TevbDbMvPartBaseDef& cdef = *def;
    if (cdef.getConnectorCount() != getConnectionComponentCount()) {
        // The counts must match. With four connectors against three components there is no telling
        // which is the odd one, so all components are removed and the caller gets eInvalidInput.
        // The definition is closed before the part is changed.
        def->close();
        removeAllConnectionComponents();
        return Zkad::eInvalidInput;
    }
    for (int32_t i = 0; i < getConnectionComponentCount(); ++i) {
        TevbConnectionComponentMember* c = getConnectionComponent(i);
        // A component whose index names no connector of the definition keeps what it has.
        const TevbMvPartConnector* source =
            c ? connectorNumbered(cdef, c->getConnectorIndex()) : nullptr;
        if (!source) continue;
        // The connector's own domain replaces the one passed in, so a definition whose connectors
        // belong to different domains keeps them apart on the components.
        c->setDomain(source->getDomain());
        c->setDirection(source->getDirection());
        c->setSystemType(source->getSystemType());
    }
    def->close();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Connector points scaled like the chosen view blocks

Zkad::ErrorStatus TevbImpMvPartBase::getConnectorPointsForViewAndRep(
    std::vector<ZkGePoint3d>& points, int32_t viewIndex, const std::string& repName) const {
    // The style is opened once to collect the selection and again to place the points. That works
    // because the map holds view keys and block ids, not pointers into the definition, so it
    // outlives the first open.
    TevbViewBlockMap selection;
    Zkad::ErrorStatus es = withStyle(*this, [&](const TevbDbMvPartBaseDef& def) {
        return def.collectViewRepViewBlockMap(viewIndex, repName, selection);
    });
    return es != Zkad::eOk ? es : computeConnectorPoints(points, selection);
}

Zkad::ErrorStatus TevbImpMvPartBase::getConnectorPointsForRep(std::vector<ZkGePoint3d>& points,
                                                              const std::string& repName) const {
    TevbViewBlockMap selection;
    Zkad::ErrorStatus es = withStyle(*this, [&](const TevbDbMvPartBaseDef& def) {
        return def.collectRepViewBlocks(repName, selection);
    });
    return es != Zkad::eOk ? es : computeConnectorPoints(points, selection);
}

Zkad::ErrorStatus TevbImpMvPartBase::getConnectorPointsForView(std::vector<ZkGePoint3d>& points,
                                                               int32_t viewIndex) const {
    TevbViewBlockMap selection;
    Zkad::ErrorStatus es = withStyle(*this, [&](const TevbDbMvPartBaseDef& def) {
        return def.collectViewBlockMap(viewIndex, selection);
    });
    return es != Zkad::eOk ? es : computeConnectorPoints(points, selection);
}

Zkad::ErrorStatus TevbImpMvPartBase::getConnectorPoints(std::vector<ZkGePoint3d>& points) const {
    TevbViewBlockMap selection;
    Zkad::ErrorStatus es = withStyle(*this, [&](const TevbDbMvPartBaseDef& def) {
        return def.collectAllViewBlockMap(selection);
    });
    return es != Zkad::eOk ? es : computeConnectorPoints(points, selection);
}

Zkad::ErrorStatus
TevbImpMvPartBase::computeConnectorPoints(std::vector<ZkGePoint3d>& points,
                                          const TevbViewBlockMap& selection) const {
    // The last argument leaves the part's own scale out. The annotation scale is that of the
    // part's drawing, or of the working drawing for a part that is in none.
    return placeConnectorPoints(points, selection, tevbPartAnnotationScale(database()), false);
}

Zkad::ErrorStatus TevbImpMvPartBase::placeConnectorPoints(std::vector<ZkGePoint3d>& points,
                                                          const TevbViewBlockMap& selection,
                                                          double s, bool withPartScale) const {
    const ZkGeMatrix3d m = placement();
    return withStyle(*this, [&](const TevbDbMvPartBaseDef& def) {
        // The factors multiply into one. With s = 48, a view with reference scale 12 and an own
        // scale of (2, 2, 1), total goes from 1 to (4, 4, 4) and then to (8, 8, 4), so a connector
        // at (1, 0, 1) is placed from (8, 0, 4).
        ZkGeScale3d total(1.0, 1.0, 1.0);
        bool annotated = false, ownScaled = false;
        for (const auto& entry : selection) {
            const TevbMvPartViewDef* view = def.getViewDef(entry.first);
            if (!view) continue;
            if (view->usesAnnotationScale() && !annotated) {
                // The annotation factor counts once however many blocks follow it.
                const double r = view->getReferenceScale();
                // The annotation factor is the drawing's scale over the scale the block was made
                // for. A reference scale of zero cannot divide, so the drawing's scale is taken
                // whole.
                const double c = tevbIsZero(r) ? s : s / r;
                total = ZkGeScale3d(total.sx * c, total.sy * c, total.sz * c);
                annotated = true;
            }
            if (view->usesOwnScale() && !ownScaled) {
                // So does the own scale, the first view's that has one: each block is drawn at
                // its own scale, none at the product of its neighbours', and a point scaled by
                // every selected view's would stand far off the blocks drawn about it.
                const ZkGeScale3d& own = view->getScale();
                total = ZkGeScale3d(total.sx * own.sx, total.sy * own.sy, total.sz * own.sz);
                ownScaled = true;
            }
        }
        const ZkGeScale3d& part = partScale_;
        if (withPartScale && !tevbIsZero(part.sx - 1.0))
            total = ZkGeScale3d(total.sx * part.sx, total.sy * part.sy, total.sz * part.sz);
        // A factor of zero would press the connectors into a plane, so it counts as 1. The test is
        // made on the product, since one zero among the factors is enough.
        if (tevbIsZero(total.sx)) total.sx = 1.0;
        if (tevbIsZero(total.sy)) total.sy = 1.0;
        if (tevbIsZero(total.sz)) total.sz = 1.0;
        const ZkGeMatrix3d t = m * scaling(total);
        for (int32_t i = 0; i < def.getConnectorCount(); ++i)
            if (const TevbMvPartConnector* c = def.getConnectorAt(i))
                points.push_back(t * c->getPosition());
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus
TevbImpMvPartBase::syncInOwnDomain(const ZkDbObjectId& styleId, int32_t domain, int32_t ownDomain,
                                   ZkDbObjectId& (*defaultStyle)(ZkDbObjectId&, ZkDbDatabase*),
                                   ZkDbDatabase* outside) {
    // Domain 0 asks for the caller's own domain. It has to be settled before the style is looked
    // for, because the style is searched by domain.
    if (domain == 0) domain = ownDomain;
    ZkDbObjectId style = styleId;
    // Three sources in turn: the style given, the style of a component that already serves the
    // domain, and the default of a drawing. The drawing is the part's, else its style's, else the
    // one named by the caller, else the working one.
    if (style.isNull()) style = getConnectorStyleOfDomain(domain);
    if (style.isNull()) {
        ZkDbDatabase* db = database() ? database() : getStyleId().database();
        defaultStyle(style, db ? db : outside ? outside : zkdbWorkingDatabase());
    }
    // The qualified call stays at this level, so a subclass's own version can go through this
    // helper without being entered a second time.
    return TevbImpMvPartBase::syncConnectionComponents(style, domain);
}

ZkDbDatabase* TevbImpMvPartBase::partDrawing() const {
    // A part not yet added to a drawing has no database of its own; the drawing of its style comes
    // next. The result can still be null when there is no working drawing either.
    if (ZkDbDatabase* db = database()) return db;
    if (ZkDbDatabase* db = getStyleId().database()) return db;
    return zkdbWorkingDatabase();
}

Zkad::ErrorStatus TevbImpMvPartBase::setObjectDefaults(ZkDbObject* owner) {
    // The drawing the defaults are given (the owner's, or the one handed to a running
    // tevSetDefaultsIfWritable), else the style's; a loose part with neither takes no default
    // style or system, so that nothing is made in a drawing the call never named.
    ZkDbDatabase* db = owner ? tevDefaultsDatabase(owner) : nullptr;
    if (!db) db = getStyleId().database();
    if (!db) return TevbImpBuildingServiceMember::setObjectDefaults(ownerObject());
    return setObjectDefaultsFor(db);
}

Zkad::ErrorStatus TevbImpMvPartBase::setObjectDefaultsFor(ZkDbDatabase*) {
    // The drawing goes unused at this level. A subclass that wants more from it, such as a default
    // style, overrides this method and is reached through setObjectDefaults, which has settled on
    // a drawing by then.
    return TevbImpBuildingServiceMember::setObjectDefaults(ownerObject());
}

double tevbPartAnnotationScale(const ZkDbDatabase* db) {
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return kDefaultAnnotationScale;
    const double s = tevbAnnotationScaleOf(db);
    // Zero would collapse annotated blocks and a negative scale would mirror them, so the default
    // stands in for both, as it does when there is no drawing at all.
    return s > 0.0 ? s : kDefaultAnnotationScale;
}

ZkGeMatrix3d tevbViewBlockScale(const TevbMvPartViewDef& view, double s,
                                const ZkGeScale3d& partScale) {
    // The part's scale counts only for a view that has neither other scale. With s = 48, reference
    // 12, own scale 2 and part scale 3, a view using both gives 4 * 2 = 8, one using only its own
    // gives 2, and one using neither gives 3.
    if (view.usesAnnotationScale()) {
        const double r = view.getReferenceScale();
        ZkGeMatrix3d t = ZkGeMatrix3d::scaling(tevbIsZero(r) ? s : s / r);
        if (view.usesOwnScale()) t = t * scaling(view.getScale());
        return t;
    }
    if (view.usesOwnScale()) return scaling(view.getScale());
    return scaling(partScale);
}

ZkGeMatrix3d tevbViewBlockScaleOnPartScale(const TevbMvPartViewDef& view, double s,
                                           const ZkGeScale3d& partScale) {
    // Here the part's scale multiplies in each case, unlike in tevbViewBlockScale. With s = 48,
    // reference 12, own scale 2 and part scale 3, a view using both gives 4 * 2 * 3 = 24, and one
    // using neither gives 3.
    ZkGeMatrix3d m;
    if (view.usesAnnotationScale()) {
        const double r = view.getReferenceScale();
        m = ZkGeMatrix3d::scaling(tevbIsZero(r) ? s : s / r);
    }
    if (view.usesOwnScale()) m = m * scaling(view.getScale());
    return m * scaling(partScale);
}

ZkGeMatrix3d tevbViewBlockPlacement(const ZkGeMatrix3d& frame, const ZkGeMatrix3d& scale,
                                    const ZkGePoint3d& base) {
    // Read from right to left: the base point is moved to the origin, then scaled, then placed.
    // With base (1, 0, 0) and scale 2, a block point (3, 0, 0) comes to (4, 0, 0) in the frame;
    // scaling before the shift would give 5.
    if (base == ZkGePoint3d::kOrigin) return frame * scale;
    return frame * scale * ZkGeMatrix3d::translation(ZkGePoint3d::kOrigin - base);
}

ZkGeMatrix3d tevbPartConnectorFrame(const TevbMvPartConnector& c) {
    ZkGeVector3d d = c.getDirection();
    d = d.isZeroLength() ? ZkGeVector3d::kXAxis : d.normal();
    ZkGeVector3d u = c.getUpVector();
    // The part of the up vector that lies along the direction is taken out, so the two axes stand
    // square. Direction (0, 0, 1) and up (1, 0, 1) give (1, 0, 0), and the cross product then
    // gives (0, 1, 0). An up vector that is zero or parallel to the direction leaves nothing, and
    // a perpendicular is made up instead.
    u = u - d * u.dotProduct(d);
    u = u.isZeroLength() ? d.perpVector().normal() : u.normal();
    ZkGeMatrix3d frame;
    // The connector's direction becomes the frame's Z axis, so a profile drawn in the XY plane
    // stands across the connector. The order d x u keeps the frame right-handed.
    frame.setCoordSystem(c.getStoredPosition(), u, d.crossProduct(u), d);
    return frame;
}

std::vector<ZkGePoint3d> tevbPartConnectorProfileOutline(const TevbMvPartConnector& c,
                                                         const ZkGeMatrix3d& toWorld) {
    std::vector<ZkGePoint3d> points;
    std::unique_ptr<TevProfile> profile;
    {
        // The profile is copied inside this scope so that the definition is closed again at its
        // end and the shifting and turning below do not touch the definition's own profile.
        ZkDbObjectPointer<TevDbProfileDef> def(c.getProfileId(), ZkDb::kForRead);
        if (!def || !def->getProfile()) return points;
        profile = def->getProfile()->copy();
    }
    ZkGePoint2d lo, hi;
    if (!profile || !profile->getExtents(lo, hi)) return points;
    // The centre of the extents on the connector point, the point a run joined there passes
    // through: a shift by half the profile's size alone would lay a profile made about its
    // insertion point (a rectangle from -w/2 to w/2) beside the connector, on one of its corners.
    ZkGeMatrix2d centre;
    // A profile with extents from (0, 0) to (4, 2) is shifted by (-2, -1); one that already lies
    // evenly about its insertion point is not moved.
    centre.setToTranslation(ZkGeVector2d(-(lo.x + hi.x) / 2.0, -(lo.y + hi.y) / 2.0));
    profile->transformBy(centre);
    // Turned after the shift. The other way round, the turned profile would be moved by the centre
    // of the unturned one and would miss the connector point.
    if (!tevbIsZero(c.getRotation())) profile->rotate(c.getRotation());
    tevbProfileEdgesToPoints(*profile, points);
    if (points.size() < 2) return {};
    for (ZkGePoint3d& p : points)
        p = toWorld * p;
    // The first point is repeated to close the outline: four corners come back as five points. An
    // outline of fewer than two points was already given up as empty, so front() has something to
    // return.
    points.push_back(points.front());
    return points;
}

// ---------------------------------------------------------------------------------------------
// Extents and bodies

bool TevbImpMvPartBase::isExtentsCurrent() const {
    return !extentsStale_ && extentsSources_.stands();
}

void tevbWidenByViewBlock(TevbCorners& box, const ZkDbObjectId& block, const ZkGeMatrix3d& frame,
                          const std::vector<ZkGeMatrix3d>& scales) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForRead);
    if (!record) return;
    std::vector<ZkGeMatrix3d> placements;
    // The block's base point is needed for the placements and its entity ids for the loop, so both
    // are taken while the record is open. The record is closed before its entities are opened.
    for (const ZkGeMatrix3d& scale : scales)
        placements.push_back(tevbViewBlockPlacement(frame, scale, record->origin()));
    const std::vector<ZkDbObjectId> ids = record->entityIds();
    record.close();
    for (const ZkDbObjectId& id : ids)
        for (const ZkGeMatrix3d& t : placements) {
            ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
            // Texts do not size the part.
            if (!entity || ZkDbText::cast(entity.object()) || ZkDbMText::cast(entity.object()))
                continue;
            ZkDbExtents e;
            // An entity without extents is passed over; an empty box would otherwise widen the
            // part's box by meaningless corners.
            if (entity->getGeomExtents(e) != Zkad::eOk || e.isEmpty()) continue;
            // The entity's box is carried and not its geometry. Under a turned frame the result
            // still holds the entity but may be larger than it.
            e.transformBy(t);
            box.take(e.minPoint, e.maxPoint);
        }
}

std::vector<ZkGeMatrix3d> TevbImpMvPartBase::viewBlockScales(const TevbMvPartViewDef& view,
                                                             double s) const {
    // One scale at this level. The answer is a list because tevbWidenByViewBlock can widen the box
    // by the same block at several scales.
    return {tevbViewBlockScale(view, s, partScale_)};
}

Zkad::ErrorStatus TevbImpMvPartBase::getExtents(ZkGeBoundBlock3d& block) const {
    const bool current = isExtentsCurrent();
    if ((extentsMode_ == 1 && current) || extentsMode_ == 2) {
        block = boxFrom(box1Min_, box1Max_ - box1Min_);
        return Zkad::eOk;
    }
    if (current) {
        block = storedExtents_;
        return Zkad::eOk;
    }
    TevbDbMvPartBaseDef* def = openStyle();
    if (!def) return Zkad::eInvalidInput;
    const TevbDbMvPartBaseDef& cdef = *def;
    // Every view definition's block: the box holds the part whichever view it is seen in (a
    // part on a wall seen from above draws its side blocks, which view 6 does not select).
    TevbViewBlockMap selection;
    Zkad::ErrorStatus es = cdef.collectAllViewBlockMap(selection);
    if (es != Zkad::eOk) {
        def->close();
        return es;
    }
    // The scale the part's own drawing draws the blocks at.
    const double s = partAnnotationScale();
    // The blocks are measured with an identity frame, so the box lies in the part's own
    // coordinates and moving the part does not make it wrong. getWorldExtents adds the placement.
    TevbCorners box;
    for (const auto& entry : selection)
        if (const TevbMvPartViewDef* view = cdef.getViewDef(entry.first))
            tevbWidenByViewBlock(box, entry.second, ZkGeMatrix3d(), viewBlockScales(*view, s));
    def->close();
    // The part's scale is in each block's scale already, where the drawers apply it.
    block = boxFrom(box.low, box.high - box.low);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMvPartBase::getWorldExtents(ZkGeBoundBlock3d& block) const {
    const Zkad::ErrorStatus es = getExtents(block);
    if (es != Zkad::eOk) return es;
    // The block turns with the part, so its edges need not lie along the drawing's axes
    // afterwards; getGeomExtents reduces it to an upright box.
    block.transformBy(placement());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMvPartBase::getBoundBlock(ZkGeBoundBlock3d& block) const {
    return getWorldExtents(block);
}

Zkad::ErrorStatus TevbImpMvPartBase::getGeomExtents(ZkDbExtents& extents) const {
    ZkGeBoundBlock3d block;
    const Zkad::ErrorStatus es = getWorldExtents(block);
    if (es != Zkad::eOk) return es;
    ZkGePoint3d min, max;
    block.getMinMaxPoints(min, max);
    extents = ZkDbExtents(min, max);
    // The connector marks can reach beyond the view blocks, so they widen the box last. Callers
    // that want the part without its marks use getWorldExtents.
    addConnectorMarks(extents);
    return Zkad::eOk;
}

void TevbImpMvPartBase::addConnectorMarks(ZkDbExtents& extents) const {
    const ZkGeMatrix3d m = placement();
    if (dynamic_cast<const TevbImpEndPointPart*>(this)) {
        // A stroke at each end point, along its connector's direction placed by the part.
        std::vector<ZkGePoint3d> ends;
        // getEndPoints opens and closes the style by itself, so it is asked before the style is
        // opened below and the two opens do not nest.
        if (getEndPoints(ends) != Zkad::eOk || ends.empty()) return;
        TevbDbMvPartBaseDef* def = openStyle();
        if (!def) return;
        const TevbDbMvPartBaseDef& cdef = *def;
        for (size_t i = 0; i < ends.size() && i < static_cast<size_t>(cdef.getConnectorCount());
             ++i) {
            const TevbMvPartConnector* c = cdef.getConnectorAt(static_cast<int32_t>(i));
            if (!c) continue;
            ZkGeVector3d d = m * c->getDirection();
            // Made a unit vector after the placement, so these strokes have the same length
            // however the part is scaled. A connector without a direction adds its end point
            // alone.
            if (!d.isZeroLength()) d = d.normal();
            extents.addPoint(ends[i]);
            extents.addPoint(ends[i] + d * kTevbConnectorStrokeLength);
        }
        def->close();
        return;
    }
    // Each connector of the definition: its fitting definition's body, else its profile's
    // outline, else a stroke from its stored position.
    std::vector<ZkDbObjectId> fittings;
    std::vector<ZkGeMatrix3d> fittingFrames;
    {
        TevbDbMvPartBaseDef* def = openStyle();
        if (!def) return;
        const TevbDbMvPartBaseDef& cdef = *def;
        for (int32_t i = 0; i < cdef.getConnectorCount(); ++i) {
            const TevbMvPartConnector* c = cdef.getConnectorAt(i);
            if (!c) continue;
            const ZkGeMatrix3d frame = tevbPartConnectorFrame(*c);
            if (!c->getFittingDefId().isNull()) {
                fittings.push_back(c->getFittingDefId());
                fittingFrames.push_back(m * frame);
                continue;
            }
            if (!c->getProfileId().isNull()) {
                // A profile that yields no outline adds nothing, and the stroke is not used in its
                // place: the connector is done once it names a profile.
                for (const ZkGePoint3d& p : tevbPartConnectorProfileOutline(*c, m * frame))
                    extents.addPoint(p);
                continue;
            }
            const ZkGePoint3d p = c->getStoredPosition();
            ZkGeVector3d d = c->getDirection();
            d = d.isZeroLength() ? ZkGeVector3d::kXAxis : d.normal();
            extents.addPoint(m * p);
            // This stroke is laid out in the part's coordinates and then placed, so a scale in the
            // placement stretches it, unlike the strokes at end points above.
            extents.addPoint(m * (p + d * kTevbConnectorStrokeLength));
        }
        def->close();
    }
    // The fitting definitions' bodies, read with the part's definition closed again.
    for (size_t i = 0; i < fittings.size(); ++i) {
        Facetmodeler::Body body;
        // A fitting definition without a usable body is passed over and the remaining ones still
        // count; the method reports no failure, as the extents found so far stand.
        if (tevbFittingDefBody(fittings[i], body) != Zkad::eOk || body.isEmpty()) continue;
        body.transform(Facetmodeler::Transf3d(fittingFrames[i]));
        ZkGePoint3d low, high;
        if (!body.extents(low, high)) continue;
        extents.addPoint(low);
        extents.addPoint(high);
    }
}

Zkad::ErrorStatus TevbImpMvPartBase::getOuterExtents(ZkDbExtents& extents) const {
    return getGeomExtents(extents);
}

Zkad::ErrorStatus TevbImpMvPartBase::getFacetBody(Facetmodeler::Body& body, int32_t type) {
    // Both accepted types give the same body; a part has only the one made from its view blocks or
    // stored box.
    if (type != 0 && type != 1) return Zkad::eInvalidInput;
    return buildViewBlockBody(body);
}

Zkad::ErrorStatus TevbImpMvPartBase::updateExtents() {
    if (isExtentsCurrent()) return Zkad::eOk;
    // The part base's own extents: a family's wider ones are kept by the family. What they are
    // measured from is recorded while they are measured; the part's own changes mark them stale.
    extentsStale_ = true;
    // The flag raised just before keeps isExtentsCurrent false while the recording runs, so
    // getExtents does not answer with the old kept box. A recording begun here has to end in
    // finish or clear.
    extentsSources_.begin();
    ZkGeBoundBlock3d block;
    const Zkad::ErrorStatus es = TevbImpMvPartBase::getExtents(block);
    if (es != Zkad::eOk) {
        // On failure the half-made record of sources is dropped and the extents stay stale, so the
        // next call tries again.
        extentsSources_.clear();
        return es;
    }
    extentsSources_.finish(ownerId());
    storedExtents_ = block;
    ZkDbObject* owner = ownerObject();
    // Storing the box changes filed data and needs write access. A part merely open for read gets
    // its kept box updated and leaves the stored corners alone.
    if (extentsMode_ == 1 && owner && owner->isWriteEnabled()) setStoredExtents(block);
    extentsStale_ = false;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMvPartBase::buildViewBlockBody(Facetmodeler::Body& body) const {
    const ZkGeMatrix3d m = placement();
    // Modes 1 and 2 take a stored box and do not open the style, so such a part has a body even
    // when its definition is gone. Corners that enclose no volume are refused.
    if (extentsMode_ == 1 || extentsMode_ == 2) {
        const ZkGePoint3d& min = extentsMode_ == 1 ? box1Min_ : box2Min_;
        const ZkGePoint3d& max = extentsMode_ == 1 ? box1Max_ : box2Max_;
        body = Facetmodeler::Body::box(min, max - min);
        if (!body.isValid() || body.isEmpty()) return Zkad::eInvalidInput;
        body.transform(Facetmodeler::Transf3d(m));
        return Zkad::eOk;
    }
    TevbDbMvPartBaseDef* def = openStyle();
    if (!def) return Zkad::eInvalidInput;
    const TevbDbMvPartBaseDef& cdef = *def;
    TevbViewBlockMap selection;
    Zkad::ErrorStatus es =
        cdef.collectViewRepViewBlockMap(kAnyView, tevStandardDisplayName(2), selection);
    // The representation named by standard name 2 is preferred. If it fails or selects nothing,
    // the blocks of the same view in any representation are taken, with the map emptied first so
    // that no entry of the first attempt remains.
    if (es != Zkad::eOk || selection.empty()) {
        selection.clear();
        es = cdef.collectViewBlockMap(kAnyView, selection);
    }
    // Each block where its view draws it: its base point on the insertion point, scaled about
    // it as the view scales it (the part's box measures it there too).
    std::vector<std::pair<ZkDbObjectId, ZkGeMatrix3d>> placed;
    if (es == Zkad::eOk) {
        const double s = partAnnotationScale();
        for (const auto& entry : selection) {
            if (entry.second.isNull()) continue;
            ZkDbObjectPointer<ZkDbBlockTableRecord> blockRecord(entry.second, ZkDb::kForRead);
            // A block that cannot be opened is left out and the rest still make the body. The base
            // point is read here, while the record is open, and goes into the block's placement.
            if (!blockRecord) continue;
            const TevbMvPartViewDef* view = cdef.getViewDef(entry.first);
            const ZkGeMatrix3d scale =
                view ? tevbViewBlockScale(*view, s, partScale_) : ZkGeMatrix3d();
            placed.emplace_back(
                entry.second, tevbViewBlockPlacement(ZkGeMatrix3d(), scale, blockRecord->origin()));
        }
    }
    // Closed before the blocks are turned into bodies; from here on only the ids and placements
    // gathered above are needed.
    def->close();
    if (es != Zkad::eOk) return es;
    // The caller's body may hold something already. It is emptied first, since the blocks are
    // united into it and old content would become part of the result.
    body.init();
    for (const auto& [blockId, blockPlacement] : placed) {
        Facetmodeler::Body part;
        if (tevBlockToFacetBody(blockId, part) == Zkad::eOk && part.isValid() && !part.isEmpty()) {
            part.transform(Facetmodeler::Transf3d(blockPlacement));
            body.unite(part);
        }
    }
    if (body.isValid() && !body.isEmpty()) {
        // The blocks were united in the part's own coordinates, so the placement is applied once
        // to the whole.
        body.transform(Facetmodeler::Transf3d(m));
        return Zkad::eOk;
    }
    if (!body.isValid()) return Zkad::eInvalidInput;
    // No solid among the blocks: the box of the extents stands for the part.
    ZkGeBoundBlock3d block;
    // getExtents answers in the part's own coordinates, so the box made from it still needs the
    // placement below, just like the united blocks.
    es = getExtents(block);
    if (es != Zkad::eOk) return Zkad::eInvalidInput;
    ZkGePoint3d min, max;
    block.getMinMaxPoints(min, max);
    body = Facetmodeler::Body::box(min, max - min);
    if (!body.isValid() || body.isEmpty()) return Zkad::eInvalidInput;
    body.transform(Facetmodeler::Transf3d(m));
    return Zkad::eOk;
}

ZkDbEntity* TevbImpMvPartBase::getConnectorPolyline() const {
    std::vector<ZkGePoint3d> points;
    const ZkGeVector3d stub(1, 0, 0);
    // With fewer than two end points there is no line to draw through them, so a segment of length
    // 1 along X is made at the one point, or at the origin. The caller owns the entity returned.
    if (getEndPoints(points) != Zkad::eOk || points.size() < 2) {
        const ZkGePoint3d p = points.empty() ? ZkGePoint3d::kOrigin : points.front();
        return new ZkDb3dPolyline({p, p + stub});
    }
    std::vector<ZkGePoint3d> vertices;
    // Each end point is followed by a point 1 further along X, so three connectors give a polyline
    // of six vertices. Grips and stretch points are read from these vertices.
    for (const ZkGePoint3d& p : points) {
        vertices.push_back(p);
        vertices.push_back(p + stub);
    }
    return new ZkDb3dPolyline(vertices);
}

// ---------------------------------------------------------------------------------------------
// Re-placement between the joined members

namespace {

// The connection point of a joined member. Present: the member opened; point filled unless
// connectorGone (the member says the index names none of its connectors) or another failure
// (unknown) was met.
struct JoinedEnd {
    bool present = false;
    bool connectorGone = false;
    bool unknown = false;
    ZkGePoint3d point;
};

JoinedEnd joinedEnd(const ZkDbObjectId& id, uint32_t index) {
    JoinedEnd end;
    if (id.isNull()) return end;
    TevDbLayoutTool* tool = nullptr;
    const Zkad::ErrorStatus es = tevOpenLayoutTool(tool, id, ZkDb::kForRead);
    // A member that is null, erased or away for an undo counts as absent and the other end may
    // still place the part. Any other failure is unknown and stops the re-placement.
    if (es == Zkad::eNullObjectId || es == Zkad::eWasErased || es == Zkad::eWasOpenedForUndo)
        return end;
    if (es != Zkad::eOk) {
        end.unknown = true;
        return end;
    }
    end.present = true;
    const int32_t k = static_cast<int32_t>(index);
    if (tevGetLayoutPoint(tool, k, end.point) != Zkad::eOk) {
        // Only the member's own list of connectors may say the index has gone; any other failure
        // (the query itself) leaves the part where it is.
        std::vector<int32_t> indices;
        const auto* layout = TevImpLayoutTool::cast(tool->imp());
        if (layout && tool->impForRead() && layout->getConnectorIndices(indices) == Zkad::eOk &&
            std::find(indices.begin(), indices.end(), k) == indices.end())
            end.connectorGone = true;
        else
            end.unknown = true;
    }
    tool->close();
    return end;
}

} // namespace

Zkad::ErrorStatus TevbImpMvPartBase::reattachToConnectors() {
    // While a drawing is being copied the joined members may not be in place yet, and a part
    // judged by them could be moved or erased wrongly.
    if (tevbDrawingBeingCopied(database())) return Zkad::eOk;
    const JoinedEnd end1 = joinedEnd(joints_.firstId(), joints_.firstIndex());
    // The unknown cases of both ends are settled before a lost connector is acted on, so the part
    // is not erased on half the information.
    if (end1.unknown) return Zkad::eOk;
    const JoinedEnd end2 = joinedEnd(joints_.secondId(), joints_.secondIndex());
    if (end2.unknown) return Zkad::eOk;
    if (end1.connectorGone || end2.connectorGone) {
        // What the part was joined by has gone: the part goes with it.
        ZkDbObject* owner = ownerObject();
        // Erasing needs write access; without it the part stays as it is. subClose asks isErased
        // again after this call, so an erasure made here is followed up in the same close.
        if (owner && owner->isWriteEnabled()) owner->erase(true);
        return Zkad::eOk;
    }
    if (!end1.present && !end2.present) return Zkad::eOk;
    const ZkGeMatrix3d m = placement();
    // The part's present X axis holds unless both ends are known. Members at (0, 0, 0) and (3, 4,
    // 0) turn it to (0.6, 0.8, 0); ends that coincide give no direction and leave the axis alone.
    ZkGeVector3d x = m.getCsXAxis();
    if (end1.present && end2.present) {
        const ZkGeVector3d d = end2.point - end1.point;
        if (!d.isZeroLength()) x = d.normal();
    }
    x.normalize();
    const ZkGeVector3d n = normal();
    ZkGeVector3d z;
    // The part keeps its normal as long as it is square to the new X axis. Otherwise the two would
    // not make a proper frame, and a normal is derived from X alone.
    if (x.isPerpendicularTo(n)) {
        z = n;
    } else {
        const ZkGeVector3d y = x.perpVector().normal();
        z = x.crossProduct(y).normal();
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The first member's point is the new origin, and the second's serves only when the first is
    // absent. Afterwards the pending mark can go.
    setCoordSystem(end1.present ? end1.point : end2.point, x, z);
    reattachPending_ = false;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Standard operations

Zkad::ErrorStatus TevbImpMvPartBase::copyFrom(const ZkRxObject* other) {
    // src is filled in by the shared base-level copy and may be read only after its status has
    // been checked.
    const TevbImpMvPartBase* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpBuildingServiceMember>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The list's copy can fail, so it runs before the plain fields: a failure leaves this level's
    // other fields as they were.
    es = annotationBlocks_.copyFrom(src->annotationBlocks_);
    if (es != Zkad::eOk) return es;
    joints_ = src->joints_;
    partScale_ = src->partScale_;
    defaultView_ = src->defaultView_;
    extentsMode_ = src->extentsMode_;
    box1Min_ = src->box1Min_;
    box1Max_ = src->box1Max_;
    box2Min_ = src->box2Min_;
    box2Max_ = src->box2Max_;
    storedExtents_ = src->storedExtents_;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpMvPartBase::walkDwg(Self& self, Io& io) {
    // One walk serves reading and writing, so the order of these calls is the file format. A field
    // added or moved here changes both directions at once, and older files still hold the old
    // order.
    const Zkad::ErrorStatus es = io.fields(self.annotationBlocks_);
    if (es != Zkad::eOk) return es;
    self.joints_.walk(io);
    io.scale3d(self.partScale_);
    io.uint32(self.defaultView_);
    io.uint16(self.extentsMode_);
    io.point3d(self.box1Min_);
    io.point3d(self.box1Max_);
    io.point3d(self.box2Min_);
    io.point3d(self.box2Max_);
    if constexpr (Io::isReading()) {
        // The extents mode came in version 45; older files hold no meaningful value there.
        if (!io.above(44)) self.extentsMode_ = 0;
    }
    // Cached graphics and extents are filed only above version 32: a version 32 record ends here,
    // and a version 33 record goes on.
    if (!io.ok() || !io.above(32)) return io.status();

    // The two arrays belong together by position: the cell at place k is filed under the code at
    // place k. An entry added to one needs its partner in the other, and the count handed to the
    // filing has to follow.
    static constexpr int kFiledCells[] = {kOwnLinesCell, kPlanLinesCell};
    static constexpr int kFiledCodes[] = {kOwnLinesCode, kPlanLinesCode};
    const TevFiledHaloedCells filed{
        kFiledCells, 2,
        [](size_t k) { return TevCacheKeyValue::of(static_cast<double>(kFiledCodes[k])); }};
    if constexpr (Io::isReading())
        return self.dwgInGraphics(io, filed, self.storedExtents_, self.extentsStale_,
                                  self.planGraphicsFlag_, self.graphicsChanged_, self.pathCount_);
    else {
        // A drawing file holds the box as it stands at the save: a kept box whose sources changed
        // since it was made (nothing asked the part since) is filed as it is made now.
        ZkGeBoundBlock3d box = self.storedExtents_;
        if (io.filer()->filerType() == ZkDb::kFileFiler && !self.extentsStale_ &&
            !self.isExtentsCurrent()) {
            // Measured into a local box, because writing must not change the part. If the
            // measurement fails, the kept box is filed after all.
            ZkGeBoundBlock3d now;
            if (self.TevbImpMvPartBase::getExtents(now) == Zkad::eOk) box = now;
        }
        return self.dwgOutGraphics(io, filed, box);
    }
}

Zkad::ErrorStatus TevbImpMvPartBase::dwgInFields(ZkDbDwgFiler* filer) {
    // Cells and recorded sources describe the part as it was before the read, so they are dropped
    // before the first field arrives.
    resetCells();
    extentsSources_.clear();
    annotationBlocks_.setOwner(this);
    Zkad::ErrorStatus es = tevDwgInLevel<TevbImpBuildingServiceMember>(this, desc(), filer);
    if (es != Zkad::eOk) return es;
    // Only a part read from a drawing file is checked and has its cached graphics keyed. Other
    // filers, such as those of undo and copy, hand back the state as it was written.
    if (filer->filerType() == ZkDb::kFileFiler) {
        // A part that is being read may not belong to a database yet; the filer's stands in.
        keepFiledGraphics(database() ? database() : filer->database());
        int fixes = 0;
        validate(fixes, false);
        annotationBlocks_.validate(false);
    }
    return filer->filerStatus();
}

void TevbImpMvPartBase::keepFiledGraphics(const ZkDbDatabase* db) {
    // The filed lines are keyed first, because they are kept even when the extents turn out to be
    // stale and the method ends early.
    keyFiledLines(db);
    if (extentsStale_) return;
    // A part files its stored extents whether or not they were ever made (a part whose style
    // gave none): extents made have a size along each axis, those never made none.
    const bool made = !storedExtents_.getDirection1().isZeroLength() ||
                      !storedExtents_.getDirection2().isZeroLength() ||
                      !storedExtents_.getDirection3().isZeroLength();
    // One edge with a length is enough to show that the box was measured. A box with three zero
    // edges is marked stale instead, so that updateExtents makes it when the part is next closed
    // with its style ready.
    if (made)
        extentsSources_.filedIn(db);
    else
        extentsStale_ = true;
}

Zkad::ErrorStatus TevbImpMvPartBase::dwgOutFields(ZkDbDwgFiler* filer) const {
    return dwgOutLevelDroppingPlan(this, filer, kPlanCells);
}

Zkad::ErrorStatus TevbImpMvPartBase::dxfOutFields(ZkDbDxfFiler* filer) const {
    dropPlanCellsFor(filer, kPlanCells);
    return tevbDxfOutLevelUnlessFile<TevbImpBuildingServiceMember>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = annotationBlocks_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            joints_.dxfOut(filer);
            // The group codes written here are the cases of the switch in dxfInFields. A code
            // changed on one side has to change on the other.
            filer->writeScale3d(15, partScale_);
            filer->writeUInt32(92, defaultView_);
            filer->writeUInt16(64, extentsMode_);
            filer->writePoint3d(11, box1Min_);
            filer->writePoint3d(12, box1Max_);
            filer->writePoint3d(13, box2Min_);
            filer->writePoint3d(14, box2Max_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpMvPartBase::dxfInFields(ZkDbDxfFiler* filer) {
    resetCells();
    annotationBlocks_.setOwner(this);
    Zkad::ErrorStatus es = tevbDxfInGroupsUnlessFile<TevbImpBuildingServiceMember>(
        this, desc(), filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
            if (annotationBlocks_.isStartItem(g)) {
                // The item that announces the list belongs to the list, so it is put back and the
                // list's own reader finds it as its first group.
                filer->pushBackItem();
                return annotationBlocks_.dxfInFields(filer);
            }
            // The joint record sees a group before the switch does, so its codes must differ from
            // those below or the fields there would not be reached.
            if (joints_.dxfIn(g)) return Zkad::eOk;
            switch (g.groupCode) {
            case 11:
                box1Min_ = g.point;
                break;
            case 12:
                box1Max_ = g.point;
                break;
            case 13:
                box2Min_ = g.point;
                break;
            case 14:
                box2Max_ = g.point;
                break;
            case 15:
                setScale(ZkGeScale3d(g.point.x, g.point.y, g.point.z));
                break;
            case 64:
                setExtentsMode(static_cast<uint16_t>(g.integer));
                break;
            case 92:
                // Kept as read; the getter answers 6 for anything outside 0 to 5.
                defaultView_ = static_cast<uint32_t>(g.integer);
                break;
            default:
                // A group that belongs to none of this level's fields ends its reading.
                return Zkad::eEndOfObject;
            }
            return Zkad::eOk;
        });
    if (es != Zkad::eOk) return es;
    int fixes = 0;
    validate(fixes, false);
    annotationBlocks_.validate(false);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbImpMvPartBase::audit(TevAuditInfo* info) {
    TevbImpBuildingServiceMember::audit(info);
    annotationBlocks_.audit(info);
    // The records are repaired only when the audit may fix; a report-only audit leaves them as
    // they are.
    if (info && info->fixErrors()) annotationBlocks_.validate(true);
    ZkDbObject* owner = ownerObject();
    if (!info || !owner) return Zkad::eOk;
    if (ZkDbEntity::cast(owner)) joints_.audit(info, owner, *this, [&] { noteGraphicsChanged(); });
    // A count of -1 says that the style could not be opened. The comparison is skipped then, since
    // a missing definition is no proof that the components are wrong.
    int32_t connectors = -1;
    if (TevbDbMvPartBaseDef* def = openStyle()) {
        connectors = static_cast<const TevbDbMvPartBaseDef&>(*def).getConnectorCount();
        def->close();
    }
    if (connectors >= 0 && connectors != getConnectionComponentCount()) {
        tevAuditReport(info, owner, tevbText(kTextConnectorCountDiffers), std::string());
        if (info->fixErrors() && assertWriteEnabled()) {
            // A null style and domain 0 leave both choices to the sync. A subclass that goes
            // through syncInOwnDomain reads them as its own domain and the style already used
            // there.
            syncConnectionComponents(ZkDbObjectId(), 0);
            info->errorsFixed(1);
        }
    }
    return Zkad::eOk;
}

void TevbImpMvPartBase::collectReferences(TevReferenceCollector& ids) const {
    TevbImpBuildingServiceMember::collectReferences(ids);
    annotationBlocks_.collectReferences(ids);
    joints_.collectReferences(ids);
}

void TevbImpMvPartBase::list(TevListWriter& out) const {
    TevbImpBuildingServiceMember::list(out);
    if (!getStyleId().isNull()) tevbStyleDisplayName(out, getStyleId(), std::string());
    std::vector<ZkGePoint3d> points;
    // The status is not needed: a part whose style cannot be opened gives no points, and the
    // listing simply has no connector lines.
    getEndPoints(points);
    for (const ZkGePoint3d& p : points)
        out.item(tevbText(kLabelConnector), tevbListPointText(p));
}

Zkad::ErrorStatus TevbImpMvPartBase::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::convertUnits(data);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    es = annotationBlocks_.convertUnits(data);
    if (es != Zkad::eOk) return es;
    // The stored boxes are sizes: they follow the conversion only when it carries a scale.
    if (data.hasScale) {
        // With a scale of 25.4 a corner at (2, 1, 0) moves to (50.8, 25.4, 0). The part's scale is
        // a ratio and not a length, so it is not converted.
        const ZkGeMatrix3d s = scaling(data.scale);
        box1Min_ = s * box1Min_;
        box1Max_ = s * box1Max_;
        box2Min_ = s * box2Min_;
        box2Max_ = s * box2Max_;
    }
    extentsStale_ = true;
    noteGraphicsChanged();
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The database entity

#define TEV_OPS_FILE "tessaly45/mvpart/mvpartbase.ops"
// These names tell the included forwarding code which entity class passes its calls to which
// implementation class, so they must stand before the include.
#define TEV_OPS_DB TevbDbMvPartBase
#define TEV_OPS_IMP TevbImpMvPartBase
#include "tevbase/opsforward.inc"

ZkGeScale3d TevbDbMvPartBase::getScale() const {
    const TevbImpMvPartBase* imp = getImpForRead();
    return imp ? imp->getScale() : ZkGeScale3d();
}

void TevbDbMvPartBase::subClose() {
    ZkDbDatabase* db = database();
    // While an undo runs, the part is being put back to an earlier state; re-placing it or
    // announcing an erasure then would alter what the undo restores.
    const bool undoing = db && db->isUndoing();
    auto* imp = TevbImpMvPartBase::cast(this->imp());
    if (imp) {
        if (isWriteEnabled() && isModifiedInOpen() && !isErased() && !undoing)
            imp->reattachToConnectors();
        // Asked after the re-placement, because reattachToConnectors may have erased the part; the
        // neighbours then hear of it in this same close.
        if (isErased() && !undoing) {
            // What halos against the part hears that it went, and the neighbours it haloed are
            // handed to the pending updates.
            if (isWriteEnabled()) tevNotifyChanged(imp);
            imp->refreshNeighbours(ZkGeVector3d(0, 0, 0), ZkGeMatrix3d());
        } else if (undoing) {
            imp->resetPlanCache(ZkGeVector3d::kZAxis);
            imp->refreshNeighboursAfterUndo();
        }
        // Kept stale while the style is not ready (a read or a copy under way): made when asked.
        if (tevbDefinitionReadyForClose(imp->getStyleId())) imp->updateExtents();
    }
    // The base's close comes last: the steps above still need the part open, some of them for
    // write.
    TevbDbBuildingServiceMember::subClose();
}

Zkad::ErrorStatus TevbDbMvPartBase::getClassID(TevClassId& id) const {
    return tevbCachedClassId(gPartClassId, kPartClassIdString, id);
}

bool TevbDbMvPartBase::isConnectedTo(const ZkDbObject* object) {
    auto* imp = TevbImpMvPartBase::cast(this->imp());
    // The null test on the object's id is needed: a part joined at one end only holds a null id
    // for the other, and an object not yet in a drawing would match it.
    if (!imp || !imp->isJoined() || !object || object->objectId().isNull()) return false;
    ZkDbObjectId id1, id2;
    uint32_t i1 = 0, i2 = 0;
    imp->getJoinedMember1(id1, i1);
    imp->getJoinedMember2(id2, i2);
    const ZkDbObjectId other = object->objectId();
    if (other != id1 && other != id2) return false;
    // The question has an effect: a match also marks the part for re-placement. notifyRelated
    // calls the method for this alone and drops the answer.
    imp->setReattachPending();
    return true;
}

void TevbDbMvPartBase::notifyRelated(ZkDbObject* object, int kind, int flag) {
    TevbDbBuildingServiceMember::notifyRelated(object, kind, flag);
    if (tevbFollowJoinedMember(*this, object, kind)) isConnectedTo(object);
}

Zkad::ErrorStatus TevbDbMvPartBase::invalidatePlanGraphics() {
    if (isErased()) return Zkad::eOk;
    const bool wasWritable = isWriteEnabled();
    Zkad::ErrorStatus es = upgradeOpen();
    // eWasOpenedForWrite means that the part was open for write already, which serves as well as a
    // successful upgrade. Whether it was is remembered above, so that the part can be left as it
    // was found.
    if (es != Zkad::eOk && es != Zkad::eWasOpenedForWrite) return es;
    TevbImpMvPartBase* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    imp->noteGraphicsChanged();
    const ZkGeVector3d view = tevCurrentView().direction;
    // A current view without a direction cannot key the plan cache, so the view from above is
    // taken.
    imp->resetPlanCache(view.isZeroLength() ? ZkGeVector3d::kZAxis : view);
    if (wasWritable) return Zkad::eOk;
    // The downgrade must not queue a graph update: the graph's suspension is held around it.
    TevbRgBusyScope suspended(tevbGraphManagerOf(database(), false));
    return downgradeOpen();
}

namespace {

// The points of the part's connector polyline, grips and stretch points alike: a 3D polyline's
// vertices, or a line's two ends (the axis line that devices, panels, schematic symbols and
// schematic pipe fittings answer instead).
Zkad::ErrorStatus connectorPolylinePoints(const TevbImpMvPartBase* imp,
                                          std::vector<ZkGePoint3d>& points) {
    if (!imp) return Zkad::eWasNotOpen;
    // The implementation makes a new entity for each call; holding it here deletes it on each way
    // out, also when it is neither a polyline nor a line.
    std::unique_ptr<ZkDbEntity> polyline(imp->getConnectorPolyline());
    if (const auto* vertices = ZkDb3dPolyline::cast(polyline.get()))
        return vertices->getGripPoints(points);
    if (const auto* line = ZkDbLine::cast(polyline.get())) {
        points.push_back(line->startPoint());
        points.push_back(line->endPoint());
        return Zkad::eOk;
    }
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus wholePartOnly(const TevbDbMvPartBase* part,
                                std::vector<std::unique_ptr<ZkDbEntity>>& pieces) {
    tevbSplitCommandMode(); // the hint under "BREAK" and "TRIM"
    // A part is not cut into pieces: the answer is one full copy, whatever the split points. The
    // copy passes from one owner to the next through release, and a clone that is not an entity is
    // deleted with the first owner.
    std::unique_ptr<ZkDbObject> copy(part->clone());
    if (auto* entity = ZkDbEntity::cast(copy.get())) {
        copy.release();
        pieces.emplace_back(entity);
    }
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus TevbDbMvPartBase::getGripPoints(std::vector<ZkGePoint3d>& points) const {
    // Only in connector editing mode do the grips sit on the connectors; otherwise the base class
    // answers with its own. Stretch points follow the same rule, so both sets stay alike.
    if (tevFrameworkManager()->isEditingMode(kTevConnectorEditingMode))
        return connectorPolylinePoints(getImpForRead(), points);
    return TevbDbBuildingServiceMember::getGripPoints(points);
}

Zkad::ErrorStatus TevbDbMvPartBase::getStretchPoints(std::vector<ZkGePoint3d>& points) const {
    if (tevFrameworkManager()->isEditingMode(kTevConnectorEditingMode))
        return connectorPolylinePoints(getImpForRead(), points);
    return TevbDbBuildingServiceMember::getStretchPoints(points);
}

Zkad::ErrorStatus
TevbDbMvPartBase::getSplitCurvesAtPoints(const std::vector<ZkGePoint3d>& /*points*/,
                                         std::vector<std::unique_ptr<ZkDbEntity>>& pieces) const {
    return wholePartOnly(this, pieces);
}

Zkad::ErrorStatus
TevbDbMvPartBase::getSplitCurvesAtParams(const std::vector<double>& /*params*/,
                                         std::vector<std::unique_ptr<ZkDbEntity>>& pieces) const {
    return wholePartOnly(this, pieces);
}

// ---------------------------------------------------------------------------------------------
// The member-body walks

namespace {

Zkad::ErrorStatus partFacetBody(ZkDbObject& member, int type, Facetmodeler::Body& body) {
    auto* part = TevbDbMvPartBase::cast(&member);
    if (!part) return Zkad::eWrongObjectType;
    return part->getFacetBody(body, type);
}

// The part's solid for the walks: the solids of its style's view blocks in extents mode 0,
// otherwise the box of the mode's stored extents; carried by the transform (the walks hand the
// part's own coordinate system).
Zkad::ErrorStatus partSolid(TevbAcisBody& target, const ZkDbObject& member,
                            const ZkGeMatrix3d& transform, ZkDbDatabase* db) {
    const auto* part = TevbDbMvPartBase::cast(&member);
    const TevbImpMvPartBase* imp = part ? part->getImpForRead() : nullptr;
    if (!imp) return Zkad::eWrongObjectType;
    if (imp->getExtentsMode() == 0)
        return tevbAddStyleViewBlockSolids(target, imp->getStyleId(), transform,
                                           imp->partAnnotationScale(), imp->getScale(), db);
    ZkGeBoundBlock3d box;
    imp->getStoredExtents(box);
    return tevbAddStoredExtentsSolid(target, box.getMinPoint(), box.getMaxPoint(), transform);
}

// A part has no end parts and no offset of its own: it adds its solid whatever the end filter.
Zkad::ErrorStatus partListSolid(TevbAcisBody& target, int, const ZkDbObject& member,
                                const ZkGeMatrix3d& transform, double, ZkDbDatabase* db) {
    return partSolid(target, member, transform, db);
}

Zkad::ErrorStatus partExtents(const ZkDbObject& member, ZkGeBoundBlock3d& box) {
    const auto* part = TevbDbMvPartBase::cast(&member);
    const TevbImpMvPartBase* imp = part ? part->getImpForRead() : nullptr;
    if (!imp) return Zkad::eWrongObjectType;
    return imp->getInterferenceExtents(box);
}

// A part that depends on another object cuts the body of its view blocks out of that
// object's facet body (first dependents query).
Zkad::ErrorStatus partDependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                    Facetmodeler::Body& body) {
    // An object does not cut itself, so the part is passed over when both are the same object.
    if (!dependent || dependent == object) return Zkad::eNotApplicable;
    const auto* part = TevbDbMvPartBase::cast(dependent);
    const TevbImpMvPartBase* imp = part ? part->getImpForRead() : nullptr;
    if (!imp) return Zkad::eWrongObjectType;
    return imp->buildViewBlockBody(body);
}

// The part definitions' kind: the view blocks a definition shows.
class PartDefKind : public TevbMemberKind {
public:
    Zkad::ErrorStatus viewBlocks(const ZkDbObject& object, const ZkGeMatrix3d& placement,
                                 const TevDrawContext* context,
                                 std::vector<ZkDbObjectId>& blocks) const override {
        return tevbSymbolViewBlocks(object.objectId(), placement, context, blocks);
    }
};

const TevbPartKind kPartKind;
const PartDefKind kPartDefKind;
// The rows hold addresses of the two kind objects, so those objects and the table must live as
// long as the registration; at namespace scope they do.
const TevbMemberKindRow kPartKinds[] = {
    {&TevbDbMvPartBase::desc, &kPartKind},
    {&TevbDbMvPartBaseDef::desc, &kPartDefKind},
};

} // namespace

Zkad::ErrorStatus TevbImpMvPartBase::getInterferenceExtents(ZkGeBoundBlock3d& block) const {
    // The connector marks that getGeomExtents adds are left out, so a stroke or outline at a
    // connector does not count as part of the body in an interference test.
    return getWorldExtents(block);
}

// ---------------------------------------------------------------------------------------------
// The parts' member kind

Zkad::ErrorStatus TevbPartKind::addPlainBodies(TevbAcisBody& target, const ZkDbObject& member,
                                               const ZkGeMatrix3d& transform,
                                               ZkDbDatabase* db) const {
    return partSolid(target, member, transform, db);
}

Zkad::ErrorStatus TevbPartKind::addListBodies(TevbAcisBody& target, int endFilter,
                                              const ZkDbObject& member,
                                              const ZkGeMatrix3d& transform, double offset,
                                              ZkDbDatabase* db) const {
    return partListSolid(target, endFilter, member, transform, offset, db);
}

Zkad::ErrorStatus TevbPartKind::facetBody(ZkDbObject& member, int type,
                                          Facetmodeler::Body& body) const {
    return partFacetBody(member, type, body);
}

Zkad::ErrorStatus TevbPartKind::extents(const ZkDbObject& member, ZkGeBoundBlock3d& box) const {
    return partExtents(member, box);
}

Zkad::ErrorStatus TevbPartKind::dependentBody(const ZkDbObject* dependent, const ZkDbObject* object,
                                              Facetmodeler::Body& body, bool second) const {
    // A part answers only the first dependents query; the second finds nothing to cut.
    if (second) return Zkad::eNotApplicable;
    return partDependentBody(dependent, object, body);
}

Zkad::ErrorStatus TevbPartKind::viewBlocks(const ZkDbObject& object, const ZkGeMatrix3d& placement,
                                           const TevDrawContext* context,
                                           std::vector<ZkDbObjectId>& blocks) const {
    return tevbSymbolViewBlocks(object.objectId(), placement, context, blocks);
}

// ---------------------------------------------------------------------------------------------
// Registration

void tevbRegisterPartKinds() {
    // Must run before the body walks can find a kind for parts and part definitions.
    tevbRegisterMemberKinds(kPartKinds);
}

void tevbUnregisterPartKinds() {
    // Takes the same table as the registration, so a row added to it is registered and withdrawn
    // without a change here.
    tevbUnregisterMemberKinds(kPartKinds);
}

// The schematic line's implementation: its pieces, joins, connection points, bound block,
// following of joined members, filing and checks.

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/recordlist.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicdisp.h"

#include "tessaly45/base/corners.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/family/familyrecord.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/memberdefaults.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/joinedrefs.h"
#include "tessaly45/member/nearestconnector.h"
#include "tessaly45/member/filedgraphics.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/objectcheck.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

// A schematic line is kept as a list of pieces in the line's own coordinates, each a straight
// line, an arc or still empty, and placement() carries them into the world. updateEndMarks
// compares the piece ends and flags those that meet no other piece; these free ends, in piece
// order, are the numbered connection points that joins, connectors and following all work with.
// When the line is joined, updateFromConnections asks the joined members for their points and
// moves the outer pieces' ends onto them. Code that changes pieces sets blockDirty_, so that the
// cached bound block is built again on its next use.
TEV_RX_DEFINE_FILED(TevbImpSchematic, TevbImpBuildingServiceMember, &zkrxCreate<TevbImpSchematic>)

namespace {

// The distance is read from the global tolerance at each call, so a change of that setting takes
// effect at once.
double pointTol() {
    return ZkGeContext::gTol.equalPoint();
}

// Compares squared lengths, which saves the square root; the bound is strict, so two points
// exactly one tolerance apart count as different.
bool samePoint(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    const double t = pointTol();
    return (a - b).lengthSqrd() < t * t;
}

// Where the connection point of a joined member is. While an undo holds the member, the layout
// tool in the undo's hands answers, unless it is this line or not open for read.
bool joinedPoint(const TevbImpSchematic& line, const ZkDbObjectId& id, uint32_t number,
                 ZkGePoint3d& point, bool& active) {
    // The result and active say different things: false stops the whole following for now, while
    // true with active false only leaves this side out. A null id, meaning nothing is joined on
    // this side, is the second case.
    active = false;
    if (id.isNull()) return true;
    TevDbLayoutTool* tool = nullptr;
    const Zkad::ErrorStatus es = tevOpenLayoutTool(tool, id, ZkDb::kForRead);
    if (es == Zkad::eOk) {
        // The status is kept while the tool is closed, so the member is closed whether or not it
        // had the point. A member that opens but does not answer the point gives false, which
        // keeps the other side from moving as well.
        const Zkad::ErrorStatus asked =
            tevGetLayoutPoint(tool, static_cast<int32_t>(number), point);
        tool->close();
        active = asked == Zkad::eOk;
        return active;
    }
    if (es != Zkad::eWasOpenedForUndo) return true; // the side is dropped
    ZkDbEntity* held = tevObjectManagerEntity(id.database());
    const auto* heldTool = held ? TevDbLayoutTool::cast(held) : nullptr;
    if (!heldTool) return true;
    // Asking this line for the point would make it follow itself, and a member not open for read
    // cannot be asked, so both cases stop the following instead of dropping the side.
    if (held == line.ownerObject() || !held->assertReadEnabled()) return false;
    active = tevGetLayoutPoint(heldTool, static_cast<int32_t>(number), point) == Zkad::eOk;
    return active;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and pieces

TevbImpSchematic::TevbImpSchematic() : pieces_("TEVB_SCHEMATIC") {
    pieces_.setOwner(this);
}

TevbImpSchematic::~TevbImpSchematic() = default;

TevbGeCurve* TevbImpSchematic::getPiece(int32_t i) {
    if (i < 0 || i >= pieces_.count()) return nullptr;
    return TevbGeCurve::cast(pieces_.at(i));
}

// Answers null for an index outside the list as well as for a record that is no curve, so callers
// test the pointer or go through isPieceSet first.
const TevbGeCurve* TevbImpSchematic::getPiece(int32_t i) const {
    if (i < 0 || i >= pieces_.count()) return nullptr;
    return TevbGeCurve::cast(pieces_.at(i));
}

// Only lines and arcs count as set. A piece of another path type is treated as empty throughout:
// it has no world curve, no free ends and no share in the bound block.
bool TevbImpSchematic::isPieceSet(int32_t i) const {
    const TevbGeCurve* p = getPiece(i);
    return p && (p->getPathType() == kTevbPathLine || p->getPathType() == kTevbPathArc);
}

// Takes over the piece. The list gets the raw pointer first and the unique_ptr lets go only after
// a successful append, so a refused piece is deleted here and an accepted one is not deleted
// twice.
Zkad::ErrorStatus TevbImpSchematic::adoptPiece(std::unique_ptr<TevbGeCurve> piece) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    Zkad::ErrorStatus es = pieces_.append(piece.get());
    if (es != Zkad::eOk) return es;
    piece.release();
    needsUpdate_ = true;
    blockDirty_ = true;
    return Zkad::eOk;
}

// The new piece counts as unset until it is given a line or arc, yet it takes up an index, so code
// that walks the pieces has to pass over it.
Zkad::ErrorStatus TevbImpSchematic::appendEmptyPiece() {
    return adoptPiece(std::make_unique<TevbGeCurve>());
}

Zkad::ErrorStatus TevbImpSchematic::appendPieceCopy(const TevbGeCurve& source) {
    auto piece = std::make_unique<TevbGeCurve>();
    piece->copyFrom(&source);
    return adoptPiece(std::move(piece));
}

// The index is checked before write access, so a wrong index answers eInvalidInput even on a line
// not open for write. Later pieces move down by one: after removing piece 1 of 4, the old piece 2
// is piece 1.
Zkad::ErrorStatus TevbImpSchematic::removePiece(int32_t i) {
    if (i < 0 || i >= pieces_.count()) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    pieces_.removeAt(i);
    needsUpdate_ = true;
    blockDirty_ = true;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematic::removeAllPieces() {
    const Zkad::ErrorStatus es = tevbRemoveAllRecords(*this, pieces_);
    if (es != Zkad::eOk) return es;
    needsUpdate_ = true;
    blockDirty_ = true;
    return Zkad::eOk;
}

// The caller owns the curve, and placement() is applied to that curve alone, so the stored piece
// stays in line coordinates.
std::unique_ptr<ZkGeCurve3d> TevbImpSchematic::pieceWorldCurve(int32_t i) const {
    if (!isPieceSet(i)) return nullptr;
    std::unique_ptr<ZkGeCurve3d> curve = getPiece(i)->makeGeCurve();
    if (curve) curve->transformBy(placement());
    return curve;
}

// Forgives a wrong index: with 3 pieces, index 3 gives piece 2, while -1 or 7 gives piece 0. The
// result can still be null, when there are no pieces or the chosen one is empty.
std::unique_ptr<ZkGeCurve3d> TevbImpSchematic::pieceOrFirstWorldCurve(int32_t i) const {
    const int32_t n = pieces_.count();
    if (n == 0) return nullptr;
    if (i == n) i = n - 1;
    else if (i < 0 || i > n) i = 0;
    return pieceWorldCurve(i);
}

std::unique_ptr<ZkDbCurve> TevbImpSchematic::getPieceAsHostCurve(int32_t i) const {
    std::unique_ptr<ZkGeCurve3d> curve = pieceOrFirstWorldCurve(i);
    return curve ? tevMakeDatabaseCurve(curve.get()) : nullptr;
}

// Unlike getPieceAsHostCurve, a wrong index gives null here and not a neighbouring piece.
std::unique_ptr<ZkDbCurve> TevbImpSchematic::getPieceHostCurve(int32_t i) const {
    std::unique_ptr<ZkGeCurve3d> curve = pieceWorldCurve(i);
    if (!curve) return nullptr;
    if (curve->type() == ZkGe::kCircArc3d) {
        auto& arc = static_cast<ZkGeCircArc3d&>(*curve);
        ZkGeVector3d n = normal();
        // An arc whose normal differs from the line's has its parameter direction reversed before
        // the database curve is made. A zero normal of the line gives nothing to compare with, so
        // the arc then stays as it is.
        if (!n.isZeroLength() && !arc.normal().isEqualTo(n.normal())) arc.reverseParam();
    }
    return tevMakeDatabaseCurve(curve.get());
}

// ---------------------------------------------------------------------------------------------
// Joins and texts

Zkad::ErrorStatus TevbImpSchematic::setJoined(bool on) {
    // Joining asks for an update from the joined members; unjoining withdraws one that is still
    // pending.
    return joints_.setJoinedFor(*this, on, [this](bool joined) { needsUpdate_ = joined; });
}

void TevbImpSchematic::getStartConnection(ZkDbObjectId& id, uint32_t& number) const {
    joints_.getFirst(id, number);
}

void TevbImpSchematic::getEndConnection(ZkDbObjectId& id, uint32_t& number) const {
    joints_.getSecond(id, number);
}

Zkad::ErrorStatus TevbImpSchematic::setStartConnection(const ZkDbObjectId& id, uint32_t number) {
    // A new join target only sets needsUpdate_; the piece itself moves later, in
    // updateFromConnections.
    return joints_.setFirstFor(*this, id, number, [this] { needsUpdate_ = true; });
}

Zkad::ErrorStatus TevbImpSchematic::setEndConnection(const ZkDbObjectId& id, uint32_t number) {
    return joints_.setSecondFor(*this, id, number, [this] { needsUpdate_ = true; });
}

Zkad::ErrorStatus TevbImpSchematic::setSystemName(const std::string& value) {
    // Neither needsUpdate_ nor blockDirty_ is set, since the pieces and their box do not depend on
    // the text.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    systemText_ = value;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematic::setAnnotationText(const std::string& value) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    annotationText_ = value;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematic::getAnnotationText(std::string& value) const {
    value = annotationText_;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// End marks and connection points

void TevbImpSchematic::updateEndMarks() {
    const int32_t n = pieces_.count();
    const ZkGeMatrix3d m = placement();
    // The world ends of all pieces are worked out once, ahead of the pairwise comparison. Entries
    // of empty pieces keep their default point, which is why both loops below must test isPieceSet
    // before using them.
    std::vector<ZkGePoint3d> starts(static_cast<size_t>(n)), ends(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        if (!isPieceSet(i)) continue;
        starts[i] = getPiece(i)->getCurveStartPoint();
        ends[i] = getPiece(i)->getCurveEndPoint();
        starts[i].transformBy(m);
        ends[i].transformBy(m);
    }
    for (int32_t i = 0; i < n; ++i) {
        TevbGeCurve* p = getPiece(i);
        if (!p) continue;
        // Both flags are cleared before the test for an empty piece, so a piece that has lost its
        // path does not keep old free ends.
        p->setStartFlag(false);
        p->setEndFlag(false);
        // An empty piece has no ends: it is passed over, and no other piece meets it.
        if (!isPieceSet(i)) continue;
        int32_t js = -1, je = -1;
        // Looks for the first other piece that touches the start and the first that touches the
        // end, and stops once both are found. Either end of the other piece may touch, because
        // pieces need not run in the same direction.
        for (int32_t j = 0; j < n && (js < 0 || je < 0); ++j) {
            if (j == i || !isPieceSet(j)) continue;
            if (js < 0 &&
                (zkgeSamePoint(starts[j], starts[i]) || zkgeSamePoint(ends[j], starts[i])))
                js = j;
            if (je < 0 && (zkgeSamePoint(starts[j], ends[i]) || zkgeSamePoint(ends[j], ends[i])))
                je = j;
        }
        if (p->getPathType() == kTevbPathArc && ((js >= 0 && js > i) || (je >= 0 && je < i)))
            p->setReversed(true);
        p->setStartFlag(js < 0);
        p->setEndFlag(je < 0);
    }
}

std::vector<std::pair<int32_t, bool>> TevbImpSchematic::freeEnds() const {
    std::vector<std::pair<int32_t, bool>> out;
    for (int32_t i = 0; i < pieces_.count(); ++i) {
        if (!isPieceSet(i)) continue;
        const TevbGeCurve* p = getPiece(i);
        if (p->hasStartFlag()) out.emplace_back(i, false);
        if (p->hasEndFlag()) out.emplace_back(i, true);
    }
    return out;
}

std::vector<uint32_t> TevbImpSchematic::getConnectionPointNumbers() const {
    std::vector<uint32_t> numbers;
    const size_t k = freeEnds().size();
    for (size_t n = 1; n <= k; ++n) numbers.push_back(static_cast<uint32_t>(n));
    return numbers;
}

Zkad::ErrorStatus TevbImpSchematic::getConnectionPoint(uint32_t n, ZkGePoint3d& point) const {
    const std::vector<std::pair<int32_t, bool>> ends = freeEnds();
    // Numbers start at 1. Number 0 or one past the last free end still succeeds and gives the
    // line's location, so callers that must tell a missing point apart use getConnectorPoint.
    if (n < 1 || n > ends.size()) {
        point = location();
        return Zkad::eOk;
    }
    const auto& [i, atEnd] = ends[n - 1];
    point = atEnd ? getPiece(i)->getCurveEndPoint() : getPiece(i)->getCurveStartPoint();
    point.transformBy(placement());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematic::getConnectionPointMatrix(uint32_t n,
                                                             ZkGeMatrix3d& matrix) const {
    ZkGePoint3d p;
    // The status needs no test, as getConnectionPoint answers eOk in each case. The axes are those
    // of the line's placement and not the direction of the piece at that end.
    getConnectionPoint(n, p);
    const ZkGeMatrix3d m = placement();
    ZkGeVector3d x = ZkGeVector3d::kXAxis, y = ZkGeVector3d::kYAxis, z = ZkGeVector3d::kZAxis;
    x.transformBy(m);
    y.transformBy(m);
    z.transformBy(m);
    matrix.setCoordSystem(p, x, y, z);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematic::getConnectorIndices(std::vector<int32_t>& indices) const {
    // Adds to the caller's list without emptying it first.
    for (uint32_t n : getConnectionPointNumbers()) indices.push_back(static_cast<int32_t>(n));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematic::getConnectorPoint(int32_t index, ZkGePoint3d& point) const {
    // The range is tested here because getConnectionPoint would answer a wrong index with the
    // line's location.
    if (index < 1 || static_cast<size_t>(index) > freeEnds().size()) return Zkad::eKeyNotFound;
    return getConnectionPoint(static_cast<uint32_t>(index), point);
}

std::unique_ptr<TevLayoutGeometry> TevbImpSchematic::getLayoutGeometry() const {
    std::unique_ptr<ZkGeCurve3d> curve = getPathCurve();
    if (!curve) return nullptr;
    // The database curve is made while curve is still held here; the next statement moves it away.
    // Only piece 0 is covered, so a line whose first piece is empty has no layout geometry.
    std::unique_ptr<ZkDbCurve> entity = tevMakeDatabaseCurve(curve.get());
    return std::make_unique<TevbPathLayoutGeometry>(std::move(curve), std::move(entity));
}

// ---------------------------------------------------------------------------------------------
// Member slots

int32_t TevbImpSchematic::getBoundCurveCount() const {
    return pieces_.count();
}

std::unique_ptr<ZkGeCurve3d> TevbImpSchematic::getBoundCurve(int32_t i) const {
    return pieceOrFirstWorldCurve(i);
}

std::unique_ptr<ZkGeCurve3d> TevbImpSchematic::getPathCurve() const {
    return pieceWorldCurve(0);
}

// Gives both ends of each set piece, joined or not, so a corner shared by two pieces appears
// twice: two joined lines give four points. The points are added to what the list already holds.
Zkad::ErrorStatus TevbImpSchematic::getEndPoints(std::vector<ZkGePoint3d>& points) const {
    const ZkGeMatrix3d m = placement();
    for (int32_t i = 0; i < pieces_.count(); ++i) {
        if (!isPieceSet(i)) continue;
        for (ZkGePoint3d p : {getPiece(i)->getCurveStartPoint(), getPiece(i)->getCurveEndPoint()}) {
            p.transformBy(m);
            points.push_back(p);
        }
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematic::syncConnectionComponents(const ZkDbObjectId& styleId,
                                                             int32_t domain) {
    if (domain == 0) domain = 7; // schematic
    ZkDbObjectId style = styleId;
    // No style given: the first own connector of the domain that has one, else the drawing's.
    const TevbImpSchematic* self = this;
    // The null test in the loop condition ends the search at the first style found, and skips it
    // altogether when the caller gave one.
    for (int32_t i = 0; style.isNull() && i < self->getConnectionComponentCount(); ++i) {
        const TevbConnectionComponentMember* c = self->getConnectionComponent(i);
        if (c && c->getDomain() == domain) style = c->getStyleId();
    }
    if (style.isNull()) {
        ZkDbDatabase* db = database();
        // A line in no drawing falls back on the current drawing for its default style; db may
        // still be null when there is no service state.
        if (!db && tevbServiceState()) db = tevbServiceState()->currentDatabase;
        tevbDefaultSchematicConnectorStyle(style, db);
    }
    return TevbImpBuildingServiceMember::syncConnectionComponents(style, domain);
}

Zkad::ErrorStatus TevbImpSchematic::getNearestConnector(const ZkGePoint3d& pick,
                                                        ZkGePoint3d& point,
                                                        int32_t& connectorIndex,
                                                        ZkDbObjectId& systemId,
                                                        ZkDbObjectId& profileId,
                                                        ZkGeVector3d& direction,
                                                        ZkGeVector3d& up) const {
    // The nearest connection point, the first of equally near ones wherever the line is carried
    // (tevbNearestConnectorIndex); a connection point is always had.
    std::vector<int32_t> numbers;
    for (uint32_t n : getConnectionPointNumbers()) numbers.push_back(static_cast<int32_t>(n));
    Zkad::ErrorStatus lastStatus = Zkad::eOk;
    const int32_t winner = tevbNearestConnectorIndex(
        numbers, pick,
        [this](int32_t n, ZkGePoint3d& at) {
            return getConnectionPoint(static_cast<uint32_t>(n), at);
        },
        point, lastStatus);
    connectorIndex = winner;
    systemId = getSystemId();
    // Index 0 stands for no connector found. The index and system id are already filled in when
    // this fails, so a caller must look at the status before using them.
    if (winner == 0 || systemId.isNull()) return Zkad::eInvalidInput;
    const Zkad::ErrorStatus es = getConnectorProfile(winner, profileId, direction, up);
    // A failed profile lookup that leaves no profile id still counts as success, since the point
    // itself was found. It is an error only when a profile id is set and the lookup failed.
    return (es == Zkad::eOk || profileId.isNull()) ? Zkad::eOk : Zkad::eInvalidInput;
}

// ---------------------------------------------------------------------------------------------
// Bound block

void TevbImpSchematic::refreshBoundBlock() const {
    // The block is built on demand from const readers, so code that changes a piece must set
    // blockDirty_, or the old box is handed out.
    if (!blockDirty_) return;
    TevbCorners corners;
    for (int32_t i = 0; i < pieces_.count(); ++i) {
        if (!isPieceSet(i)) continue;
        ZkGeBoundBlock3d b;
        if (getPiece(i)->getBoundBlock(b) != Zkad::eOk) continue;
        b.setToBox(true);
        corners.take(b.getMinPoint(), b.getMaxPoint());
    }
    // A flat direction gets the length 1, so that the block keeps three usable sides. A line from
    // (0,0,0) to (10,0,0) gives a box of 10 by 1 by 1 standing on its low corner.
    auto extent = [](double d) { return std::fabs(d) <= kTevbTolerance ? 1.0 : d; };
    const ZkGeVector3d size = corners.high - corners.low;
    localBlock_.set(corners.low, ZkGeVector3d::kXAxis * extent(size.x),
                    ZkGeVector3d::kYAxis * extent(size.y), ZkGeVector3d::kZAxis * extent(size.z));
    blockDirty_ = false;
}

Zkad::ErrorStatus TevbImpSchematic::getLocalBoundBlock(ZkGeBoundBlock3d& block) const {
    refreshBoundBlock();
    block = localBlock_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematic::getWorldBoundBlock(ZkGeBoundBlock3d& block) const {
    getLocalBoundBlock(block);
    block.transformBy(placement());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematic::getGeomExtents(ZkDbExtents& extents) const {
    bool any = false;
    for (int32_t i = 0; i < pieces_.count() && !any; ++i) any = isPieceSet(i);
    // Without a set piece there is no box of its own to report, so the base level answers.
    if (!any) return TevbImpBuildingServiceMember::getGeomExtents(extents);
    ZkGeBoundBlock3d block;
    Zkad::ErrorStatus es = getWorldBoundBlock(block);
    if (es != Zkad::eOk) return es;
    // The placement can turn the block, so it is made an axis-aligned box before its corners are
    // read as extents.
    block.setToBox(true);
    extents = ZkDbExtents(block.getMinPoint(), block.getMaxPoint());
    // The marker or junction blocks drawn at the ends, which may reach past the pieces.
    ZkDbExtents ends;
    if (const TevbDbSchematic* line = TevbDbSchematic::cast(ownerObject()))
        if (tevbSchematicEndBlocksBox(*line, ends)) extents.addExt(ends);
    // A hop over a crossing line is a half circle of half the crossing size about the crossing,
    // standing off the line across it.
    TevbDbSchematicStyle* style = nullptr;
    // A style that cannot be opened is no failure: the extents found so far are answered without
    // room for hops.
    if (TevbDbSchematicStyle::openAndCast(style, getStyleId(), ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eOk;
    const bool hops = style->getCrossingMode() == 1;
    const double reach =
        std::fabs(style->getCrossingSize()) *
        tevbAnnotationScaleOf(ownerObject() ? ownerObject()->database() : nullptr) / 2.0;
    style->close();
    // The box grows by the reach on all sides, as the place and direction of the hops are not
    // looked up. A crossing size of 4 at annotation scale 50 gives 4 * 50 / 2 = 100. A value that
    // is not finite is passed over, as it would spoil the extents.
    if (hops && reach > 0.0 && std::isfinite(reach)) {
        const ZkGeVector3d grow(reach, reach, reach);
        extents = ZkDbExtents(extents.minPoint - grow, extents.maxPoint + grow);
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Following the joined members

// Moves the end of piece i nearer to own onto target (line coordinates). A line is laid again
// between its ends; an arc is fitted through its ends and a middle point at its old sagitta
// from the new chord, on the side it bulged to: an arc over half a circle keeps its sagitta
// and does not flatten.
bool TevbImpSchematic::movePieceEnd(int32_t i, const ZkGePoint3d& target, const ZkGePoint3d& own,
                                    bool keepEndOnCollapse) {
    TevbGeCurve* p = getPiece(i);
    if (!p || !isPieceSet(i)) return false;
    ZkGePoint3d f = p->getCurveStartPoint(), g = p->getCurveEndPoint();
    // Copies of the ends are kept because w below refers to f or g and overwrites one of them,
    // while the arc still needs its old chord.
    const ZkGePoint3d oldStart = f, oldEnd = g;
    // The end nearer to own is the one that moves; at equal distance it is the curve's end.
    const bool movesEnd = own.distanceTo(g) <= own.distanceTo(f);
    ZkGePoint3d& w = movesEnd ? g : f;
    // Nothing to move, so false is answered and blockDirty_ stays as it was; true means that the
    // piece has changed.
    if (samePoint(w, target)) return false;
    const ZkGePoint3d old = w;
    w = target;
    if (p->getPathType() == kTevbPathLine) {
        // A move that would shrink the line to a point is refused, and the piece keeps its old
        // path.
        if (samePoint(f, g)) return false;
        std::unique_ptr<ZkGeCurve3d> line = std::make_unique<ZkGeLineSeg3d>(f, g);
        if (p->setPathFromCurve(line, normal().isZeroLength() ? ZkGeVector3d::kZAxis : normal()) !=
            Zkad::eOk)
            return false;
        blockDirty_ = true;
        return true;
    }
    const ZkGePoint3d m = p->getCurveMidPoint();
    // No arc can be fitted between two equal points, so the moved end's old place is put back into
    // one of them. The caller's flag decides which one, whichever end was moving.
    if (samePoint(f, g)) (keepEndOnCollapse ? g : f) = old;
    // For example, an arc from (0,0) to (10,0) with its middle at (5,2) has a sagitta of 2; with
    // its end moved to (20,0), the new arc passes through (10,2).
    std::unique_ptr<ZkGeCurve3d> curve =
        tevbArcKeepingSagitta(oldStart, oldEnd, m, p->getNormal(), f, g);
    if (!curve) return false;
    // The cast relies on tevbArcKeepingSagitta giving a circular arc. The arc's own normal is
    // stored with the path and not the line's, so that the two agree.
    const ZkGeVector3d arcNormal = static_cast<const ZkGeCircArc3d&>(*curve).normal();
    if (p->setPathFromCurve(curve, arcNormal) != Zkad::eOk) return false;
    blockDirty_ = true;
    return true;
}

Zkad::ErrorStatus TevbImpSchematic::updateFromConnections() {
    if (!joints_.isToFollow(database())) return Zkad::eOk;
    ZkGePoint3d startTarget, endTarget;
    bool startActive = false, endActive = false;
    // Both targets are read before anything moves, so a side that stops the following leaves the
    // line untouched. needsUpdate_ is then left alone, and a pending update stays pending.
    if (!joinedPoint(*this, joints_.firstId(), joints_.firstIndex(), startTarget, startActive) ||
        !joinedPoint(*this, joints_.secondId(), joints_.secondIndex(), endTarget, endActive))
        return Zkad::eOk;
    if (!startActive && !endActive) return Zkad::eOk;
    // Write access is asked for only once there is a target to follow, so a line with nothing to
    // follow can be only open for read.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const std::vector<uint32_t> numbers = getConnectionPointNumbers();
    // A closed line has no free ends and so nothing to move; the request counts as done.
    if (numbers.empty()) {
        needsUpdate_ = false;
        return Zkad::eOk;
    }
    const ZkGeMatrix3d toLocal = placement().inverse();
    int32_t first = -1, last = -1;
    for (int32_t i = 0; i < pieces_.count(); ++i)
        if (isPieceSet(i)) {
            if (first < 0) first = i;
            last = i;
        }
    // Moves the piece's end at the line's connection point number onto the target (world).
    auto follow = [&](int32_t piece, uint32_t number, ZkGePoint3d target, bool atEnd) {
        ZkGePoint3d own;
        // The line's own point is read again for each move, so the second move sees the result of
        // the first. With a single piece from 0 to 10 and targets 2 and 15, the start goes to 2,
        // and then the end, still at 10, goes to 15.
        getConnectionPoint(number, own);
        movePieceEnd(piece, target.transformBy(toLocal), own.transformBy(toLocal), atEnd);
    };
    // The start side takes the first set piece with the lowest number, the end side the last set
    // piece with the highest. Each side works alone, so a line joined at one end moves only there.
    if (startActive && first >= 0) follow(first, numbers.front(), startTarget, false);
    if (endActive && last >= 0) follow(last, numbers.back(), endTarget, true);
    needsUpdate_ = false;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Standard operations

Zkad::ErrorStatus TevbImpSchematic::copyFrom(const ZkRxObject* other) {
    const TevbImpSchematic* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpBuildingServiceMember>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The pieces are copied first, as this step can answer an error; the joins, options and texts
    // are then still the old ones. The cached block is not copied but marked for rebuilding.
    es = pieces_.copyFrom(src->pieces_);
    if (es != Zkad::eOk) return es;
    joints_ = src->joints_;
    optionA_ = src->optionA_;
    optionB_ = src->optionB_;
    coordinateSystemSet_ = src->coordinateSystemSet_;
    systemText_ = src->systemText_;
    annotationText_ = src->annotationText_;
    blockDirty_ = true;
    return Zkad::eOk;
}

// One walk serves reading and writing, so the order of these calls is the stored order. A field
// moved, added or dropped changes the layout of stored data in both directions.
template <class Self, class Io> Zkad::ErrorStatus TevbImpSchematic::walkDwg(Self& self, Io& io) {
    const Zkad::ErrorStatus es = io.fields(self.pieces_);
    // A piece list that fails ends the walk at once, because the fields after it could not be read
    // from the right place.
    if (es != Zkad::eOk) return es;
    self.joints_.walk(io);
    io.flag(self.optionA_);
    io.flag(self.optionB_);
    io.flag(self.coordinateSystemSet_);
    io.text(self.systemText_);
    io.text(self.annotationText_);
    // Reading replaces the pieces, so the cached block no longer fits them; writing changes
    // nothing.
    if constexpr (Io::isReading()) self.blockDirty_ = true;
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpSchematic, TevbImpBuildingServiceMember)

Zkad::ErrorStatus TevbImpSchematic::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevbImpBuildingServiceMember>(
        this, desc(), filer, [&]() -> Zkad::ErrorStatus {
            // The group codes written here must match the cases in dxfInFields: 65 and 66 for the
            // options, 64 for the coordinate system flag, 7 and 9 for the texts.
            Zkad::ErrorStatus es = pieces_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            joints_.dxfOut(filer);
            filer->writeUInt16(65, optionA_ ? 1 : 0);
            filer->writeUInt16(66, optionB_ ? 1 : 0);
            filer->writeUInt16(64, coordinateSystemSet_ ? 1 : 0);
            filer->writeString(7, systemText_);
            filer->writeString(9, annotationText_);
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevbImpSchematic::dxfInFields(ZkDbDxfFiler* filer) {
    if (tevbIsDxfFile(filer)) return tevbDxfFileRefused(filer, desc());
    // Marked before reading starts, so the block is rebuilt even when reading stops after some
    // pieces have been replaced.
    blockDirty_ = true;
    return tevDxfInGroups<TevbImpBuildingServiceMember>(
        this, desc(), filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
            // The joins see each group first, so a code they accept never reaches the switch; a
            // new case here must not use one of theirs.
            if (joints_.dxfIn(g)) return Zkad::eOk;
            switch (g.groupCode) {
            case 7:
                systemText_ = g.text;
                return Zkad::eOk;
            case 9:
                annotationText_ = g.text;
                return Zkad::eOk;
            case 64:
                // Only the value 1 turns the flag on; any other number reads as off. The two
                // options below follow the same rule.
                coordinateSystemSet_ = g.integer == 1;
                return Zkad::eOk;
            case 65:
                return setOptionA(g.integer == 1);
            case 66:
                return setOptionB(g.integer == 1);
            default:
                break;
            }
            if (pieces_.isStartItem(g)) {
                // The start item belongs to the piece list, which reads it again itself, so it is
                // put back before the list takes over.
                filer->pushBackItem();
                return pieces_.dxfInFields(filer);
            }
            return Zkad::eEndOfObject;
        });
}

Zkad::ErrorStatus TevbImpSchematic::audit(TevAuditInfo* info) {
    TevbImpBuildingServiceMember::audit(info);
    // Without an audit info only the base level's check runs.
    if (!info) return Zkad::eOk;
    ZkDbObject* owner = ownerObject();
    // The joins are audited only when the owner is an entity, while the style and system checks
    // below need just an owner, whose drawing supplies the default entries.
    if (ZkDbEntity::cast(owner))
        joints_.audit(info, owner, *this, [&] { recordGraphicsModified(); });
    if (owner) {
        ZkDbDatabase* db = owner->database();
        tevbAuditReference(
            info, owner, getStyleId(), TevbDbSchematicStyle::desc(),
            [db] { return tevbDictionaryDefault<TevbDictSchematicStyle>(db); },
            tevbUnlessNull([this](const ZkDbObjectId& id) { return setStyleId(id); }));
        tevbAuditReference(
            info, owner, getSystemId(), TevbDbSchematicSystemDef::desc(),
            [db] { return tevbDictionaryDefault<TevbDictSchematicSystemDef>(db); },
            tevbUnlessNull([this](const ZkDbObjectId& id) { return setSystemId(id); }));
    }
    pieces_.audit(info);
    return Zkad::eOk;
}

void TevbImpSchematic::collectReferences(TevReferenceCollector& ids) const {
    TevbImpBuildingServiceMember::collectReferences(ids);
    joints_.collectReferences(ids);
    pieces_.collectReferences(ids);
}

void TevbImpSchematic::list(TevListWriter& out) const {
    TevbImpBuildingServiceMember::list(out);
    if (!getSystemId().isNull()) out.item(tevbText(616), getSystemId().asString());
    if (!getStyleId().isNull()) tevbStyleDisplayName(out, getStyleId(), std::string());
    out.item(tevbText(555), annotationText_);
}

Zkad::ErrorStatus TevbImpSchematic::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::setObjectDefaults(owner);
    // Without an owner there is no drawing to take defaults from, so only the base level's
    // defaults are set.
    if (es != Zkad::eOk || !owner) return es;
    // A line in no drawing takes the defaults of the drawing they are being set for.
    tevbTakeDefaultStyleAndSystem(*this, tevDefaultsDatabase(owner),
                                  &tevbDictionaryDefault<TevbDictSchematicStyle>,
                                  &tevbDictionaryDefault<TevbDictSchematicSystemDef>);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpSchematic::convertUnits(const TevScaleData& data) {
    // The base level goes first, and its failure leaves the pieces in their old units.
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::convertUnits(data);
    if (es != Zkad::eOk) return es;
    pieces_.convertUnits(data);
    // The cached box was measured in the old units, so it has to be built again from the converted
    // pieces.
    blockDirty_ = true;
    return Zkad::eOk;
}

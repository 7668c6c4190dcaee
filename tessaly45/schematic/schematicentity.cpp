// The schematic line entity: setting pieces, the close hook, clean-up propagation and the host's
// curve protocol over the chain (the chain walk of geometry/chaincurve).

#include "tessaly45/schematic/schematic.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/family/chainframe.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/writeupgrade.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/graph/cleanuppropagation.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphnode.h"
#include "tessaly45/schematic/schematicchain.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/notices.h"
#include "tevresmgr/strings.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <algorithm>
#include <cmath>

TEV_RX_DEFINE_PERSISTENT(TevbDbSchematic, TevbDbBuildingServiceMember, &TevbDbSchematic::create)

namespace {

// The normal a piece's curve is set with: +Z stands in for a zero one.
ZkGeVector3d pieceNormal(const ZkGeVector3d& givenNormal) {
    return givenNormal.isZeroLength() ? ZkGeVector3d::kZAxis : givenNormal.normal();
}

// An arc turning against the normal is reversed, so that it runs about the normal (the piece is
// then marked reversed); whether it was. A line is never reversed.
bool reverseAgainstNormal(ZkGeCurve3d& curve, const ZkGeVector3d& normal) {
    if (curve.type() != ZkGe::kCircArc3d) return false;
    if (!static_cast<const ZkGeCircArc3d&>(curve).normal().isEqualTo(-normal)) return false;
    curve.reverseParam();
    return true;
}

} // namespace

Zkad::ErrorStatus TevbDbSchematic::getPlane(ZkGePlane& plane, ZkDb::Planarity& type) const {
    return tevbMemberPlane(getImpForRead(), plane, type);
}

// ---------------------------------------------------------------------------------------------
// Pieces

Zkad::ErrorStatus TevbDbSchematic::setPieceCurve(std::unique_ptr<ZkGeCurve3d>& curve,
                                                 const ZkGeVector3d& givenNormal, int32_t i) {
    TevbImpSchematic* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    if (i < 0) return Zkad::eInvalidInput;
    // The curve is checked before the chain grows: a refused curve leaves no empty pieces.
    if (!curve) {
        imp->markExtentsDirty();
        return Zkad::eInvalidInput;
    }
    const bool isLine = curve->type() == ZkGe::kLineSeg3d;
    const bool isArc = curve->type() == ZkGe::kCircArc3d;
    if (!isLine && !isArc) return Zkad::eInvalidInput;
    const ZkGeVector3d normal = pieceNormal(givenNormal);
    // Reversed before it places the line: a first arc's X axis is the tangent at its new start.
    const bool reversed = reverseAgainstNormal(*curve, normal);
    if (i == 0) {
        // Placed before the chain grows: a normal the placement refuses leaves no empty piece.
        Zkad::ErrorStatus es = tevbPlaceByFirstCurve(*imp, *curve, normal);
        if (es != Zkad::eOk) return es;
    }
    while (imp->getPieceCount() <= i) {
        Zkad::ErrorStatus es = imp->appendEmptyPiece();
        if (es != Zkad::eOk) return es;
    }
    const ZkGeMatrix3d toLocal = imp->placement().inverse();
    TevbGeCurve* piece = imp->getPiece(i);
    if (isLine) {
        curve->transformBy(toLocal);
        const auto& line = static_cast<const ZkGeLineSeg3d&>(*curve);
        const ZkGeVector3d v = line.endPoint() - line.startPoint();
        piece->setPathType(kTevbPathLine);
        piece->setReversed(false);
        piece->setLength(v.length());
        piece->setDirection(v);
        piece->setStartPoint(line.startPoint());
        // The normal as passed, not taken into line coordinates.
        piece->setNormal(normal);
    } else {
        auto& arc = static_cast<ZkGeCircArc3d&>(*curve);
        piece->setReversed(reversed);
        curve->transformBy(toLocal);
        ZkGeInterval iv;
        arc.getInterval(iv);
        // The reference direction runs from the centre to the arc's start.
        const ZkGeVector3d ref = arc.evalPoint(iv.lowerBound()) - arc.center();
        piece->setRadius(arc.radius());
        piece->setAngle(arc.endAng() - arc.startAng());
        piece->setPathType(kTevbPathArc);
        piece->setNormal(arc.normal());
        piece->setCenter(arc.center());
        if (!ref.isZeroLength()) piece->setDirection(ref.normal());
    }
    curve.reset();
    imp->markExtentsDirty();
    imp->recordGraphicsModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematic::appendPieceCurve(std::unique_ptr<ZkGeCurve3d>& curve,
                                                    const ZkGeVector3d& normal) {
    return setPieceCurve(curve, normal, getPieceCount());
}

Zkad::ErrorStatus TevbDbSchematic::appendPiece(const TevbGeCurve& piece) {
    TevbImpSchematic* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    // The piece is set again from its own curve (a line or an arc), which brings it into the
    // line's coordinates.
    std::unique_ptr<ZkGeCurve3d> curve = piece.makeGeCurve();
    const int32_t i = imp->getPieceCount();
    if (i == 0 && curve) {
        // A first piece places the line before the chain grows: a normal the placement refuses
        // leaves the line as it was. It places as setPieceCurve would: an arc against the
        // normal by its reversed copy.
        const ZkGeVector3d normal = pieceNormal(piece.getNormal());
        const std::unique_ptr<ZkGeCurve3d> placing = curve->copy();
        reverseAgainstNormal(*placing, normal);
        Zkad::ErrorStatus es = tevbPlaceByFirstCurve(*imp, *placing, normal);
        if (es != Zkad::eOk) return es;
    }
    Zkad::ErrorStatus es = imp->appendPieceCopy(piece);
    if (es != Zkad::eOk) return es;
    return setPieceCurve(curve, piece.getNormal(), i);
}

const TevbGeCurve* TevbDbSchematic::getPieceNearestPoint(const ZkGePoint3d& point) const {
    const TevbImpSchematic* imp = getImpForRead();
    if (!imp) return nullptr;
    int32_t best = 0;
    double bestDistance = 0.0;
    bool found = false;
    for (int32_t i = 0; i < imp->getPieceCount(); ++i) {
        std::unique_ptr<ZkGeCurve3d> c = imp->pieceWorldCurve(i);
        if (!c) continue;
        const double d = c->closestPointTo(point).distanceTo(point);
        if (!found || d < bestDistance) {
            best = i;
            bestDistance = d;
            found = true;
        }
    }
    return imp->getPiece(best);
}

std::unique_ptr<ZkGeCurve3d> TevbDbSchematic::getPieceCurve(int32_t i) const {
    const TevbImpSchematic* imp = getImpForRead();
    return imp ? imp->pieceWorldCurve(i) : nullptr;
}

bool TevbDbSchematic::hasPieceIsoPlane(int32_t i) const {
    const TevbGeCurve* p = getPiece(i);
    return p && p->hasTypeCode();
}

Zkad::ErrorStatus TevbDbSchematic::getPieceIsoPlane(int32_t i, int& code) const {
    const TevbGeCurve* p = getPiece(i);
    if (!p) return Zkad::eIndexOutOfRange;
    return p->getTypeCode(&code);
}

Zkad::ErrorStatus TevbDbSchematic::setPieceIsoPlane(int32_t i, int code) {
    TevbImpSchematic* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    TevbGeCurve* p = imp->getPiece(i);
    return p ? p->setTypeCode(code) : Zkad::eIndexOutOfRange;
}

Zkad::ErrorStatus TevbDbSchematic::clearPieceIsoPlane(int32_t i) {
    TevbImpSchematic* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    TevbGeCurve* p = imp->getPiece(i);
    return p ? p->clearTypeCode() : Zkad::eIndexOutOfRange;
}

// ---------------------------------------------------------------------------------------------
// Joins, options and texts

Zkad::ErrorStatus TevbDbSchematic::getStartConnection(ZkDbObjectId& id, uint32_t& number) const {
    const TevbImpSchematic* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    imp->getStartConnection(id, number);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematic::getEndConnection(ZkDbObjectId& id, uint32_t& number) const {
    const TevbImpSchematic* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    imp->getEndConnection(id, number);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSchematic::getSystemName(std::string& value) const {
    const TevbImpSchematic* imp = getImpForRead();
    if (!imp) return Zkad::eWasNotOpen;
    value = imp->getSystemName();
    return Zkad::eOk;
}

// The forwarders of the schematic line's operation table.
#define TEV_OPS_FILE "tessaly45/schematic/schematic.ops"
#define TEV_OPS_DB TevbDbSchematic
#define TEV_OPS_IMP TevbImpSchematic
#include "tevbase/opsforward.inc"

// ---------------------------------------------------------------------------------------------
// Close hook, clean-up propagation and refresh

Zkad::ErrorStatus TevbDbSchematic::updateEndMarks() {
    TevbImpSchematic* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    imp->updateEndMarks();
    return Zkad::eOk;
}

void TevbDbSchematic::subClose() {
    ZkDbDatabase* db = database();
    const bool undoing = db && db->isUndoing();
    const bool changed = isWriteEnabled() && isModifiedInOpen() && !isErased();
    auto* imp = TevbImpSchematic::cast(this->imp());
    if (imp) {
        if (changed) {
            imp->updateEndMarks();
            if (!undoing) imp->updateFromConnections();
        }
        if (undoing) imp->markExtentsDirty();
        imp->refreshBoundBlock();
    }
    if (changed && propagate_ && !undoing) propagateCleanup();
    propagate_ = true;
    TevbDbBuildingServiceMember::subClose();
}

// Neighbours hear of this line as a related object that changed.
Zkad::ErrorStatus TevbDbSchematic::propagateCleanup() {
    return tevbPropagateCleanup<TevbDbSchematicStyle>(
        *this, kTevbSchematicCleanupName,
        [this](TevbDbSchematic& other) { other.onRelatedObjectModified(this); });
}

Zkad::ErrorStatus TevbDbSchematic::recordRefresh(bool holdGraph) {
    if (isErased()) return Zkad::eWasErased;
    bool wasUpgraded = false;
    if (!tevbUpgradeForChange(this, wasUpgraded)) return Zkad::eWasNotOpen;
    if (TevbImpSchematic* imp = getImpForWrite()) imp->recordGraphicsModified();
    if (!wasUpgraded) return Zkad::eOk;
    if (!holdGraph) return downgradeOpen();
    TevbRgBusyScope busy(tevbGraphManagerOf(database(), false));
    return downgradeOpen();
}

Zkad::ErrorStatus TevbDbSchematic::refreshGraphics() {
    if (isErased()) return Zkad::eWasErased;
    propagate_ = false;
    return recordRefresh(true);
}

Zkad::ErrorStatus TevbDbSchematic::onRelatedObjectModified(const ZkDbObject*) {
    return recordRefresh(false);
}

Zkad::ErrorStatus TevbDbSchematic::onRelatedObjectModified(const ZkDbObject*, int32_t) {
    return recordRefresh(false);
}

bool TevbDbSchematic::onDependencyModified(const ZkDbObject* changed, int32_t code1,
                                           int32_t code2, int32_t) {
    TevbImpSchematic* imp = getImpForWrite();
    if (!imp || !changed) return false;
    imp->recordGraphicsModified();
    if (TevbDbSchematicSymbol::cast(changed) &&
        (code1 == kTevNoticeChanged || code1 == kTevNoticeErased) && code2 == kTevbNoticeFromSymbol) {
        std::vector<ZkDbObjectId> neighbours;
        const TevbDbSchematic* self = this; // the components as read
        for (int32_t k = 0; k < self->getConnectionComponentCount(); ++k) {
            std::vector<ZkDbObjectId> joined;
            self->getObjectsConnectedAtComponent(self->getConnectionComponent(k), joined);
            neighbours.insert(neighbours.end(), joined.begin(), joined.end());
        }
        std::vector<ZkDbObjectId> done;
        for (const ZkDbObjectId& id : neighbours) {
            if (id == objectId() || std::find(done.begin(), done.end(), id) != done.end()) continue;
            done.push_back(id);
            TevbDbSchematic* other = nullptr;
            if (TevbDbSchematic::openAndCast(other, id, ZkDb::kForRead) != Zkad::eOk) continue;
            other->refreshGraphics();
            other->close();
        }
    }
    if (!imp->isJoined()) return false;
    ZkDbObjectId start, end;
    uint32_t number = 0;
    imp->getStartConnection(start, number);
    imp->getEndConnection(end, number);
    const ZkDbObjectId id = changed->objectId();
    if (id.isNull() || (id != start && id != end)) return false;
    imp->setNeedsUpdate();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The host's curve protocol over the chain

std::unique_ptr<TevbEditableChain> TevbDbSchematic::editableChain() const {
    return std::make_unique<TevbSchematicChain>(this);
}

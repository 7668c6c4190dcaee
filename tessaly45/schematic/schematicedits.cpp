// The host's curve edits of a schematic line: the chain edits of geometry/chainedits.h over the
// line's pieces, whole and one piece at a time.

#include "tessaly45/schematic/schematic.h"

#include "tessaly45/geometry/chaincurve.h"
#include "tessaly45/schematic/schematicchain.h"
#include "tevbase/layoutaccess.h"
#include "zk/db/curve.h"
#include "zk/db/spline.h"
#include "zk/db/traits.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/plane.h"

namespace {

// Piece i alone as a chain of one piece (none for an empty piece or one outside the line).
class OnePiece : public TevbCurveChain {
public:
    // Keeps a bare pointer to the line, so the line must outlive this chain. The index is not
    // checked here; a bad one shows as a chain without pieces.
    OnePiece(const TevbDbSchematic* line, int32_t i) : line_(line), i_(i) {}
    // Builds the curve just to see whether there is one, so a piece that yields no curve counts as
    // none.
    int32_t pieceCount() const override { return pieceCurve(0) ? 1 : 0; }
    std::unique_ptr<ZkDbCurve> pieceCurve(int32_t k) const override {
        const TevbImpSchematic* imp = line_->getImpForRead();
        // Chain index 0 stands for piece i_ of the line; every other k answers null.
        std::unique_ptr<ZkGeCurve3d> c = imp && k == 0 ? imp->pieceWorldCurve(i_) : nullptr;
        return c ? tevMakeDatabaseCurve(c.get()) : nullptr;
    }

private:
    const TevbDbSchematic* line_;
    int32_t i_;
};

// The answer of edit(chain, k) for piece i of line as chain index k; 3 for an empty piece or one
// outside the line.
template <class Edit>
Zkad::ErrorStatus editPiece(const TevbDbSchematic* line, int32_t i, Edit edit) {
    // Callers count every piece of the line while the chain counts the set ones, so i is
    // translated first. With pieces set, empty, set, i = 2 becomes k = 1, and i = 1 becomes -1 and
    // is refused before edit runs. The chain lives only for this call, so edit must not keep a
    // reference to it.
    TevbSchematicChain chain(line);
    const int32_t k = chain.chainIndexOf(i);
    return k < 0 ? Zkad::eInvalidInput : edit(chain, k);
}

// The derivative of the piece whose closest point to the point is nearest (a later piece must
// be strictly nearer), at that closest point; 3 without pieces. A zero second derivative (a
// line's) answers a vector across the piece, as the chain's query at a parameter does.
Zkad::ErrorStatus derivAtNearest(const TevbSchematicChain& chain, const ZkGePoint3d& point,
                                 bool second, ZkGeVector3d& deriv) {
    std::unique_ptr<ZkGeCurve3d> best;
    // Means nothing until best is set; the test below looks at best first, so the first curve
    // found is taken at whatever distance.
    double bestDistance = 0.0;
    for (int32_t k = 0; k < chain.pieceCount(); ++k) {
        std::unique_ptr<ZkDbCurve> piece = chain.pieceCurve(k);
        std::unique_ptr<ZkGeCurve3d> c = piece ? piece->getGeCurve() : nullptr;
        if (!c) continue;
        const double d = c->closestPointTo(point).distanceTo(point);
        // At a corner shared by two pieces both distances are 0, and 0 < 0 fails, so the earlier
        // piece stays and its derivative is the answer there.
        if (!best || d < bestDistance) {
            best = std::move(c);
            bestDistance = d;
        }
    }
    if (!best) return Zkad::eInvalidInput;
    // The parameter is taken at the closest point, not at the given point, which may lie off the
    // curve.
    const double at = best->paramOf(best->closestPointTo(point));
    if (!second) {
        deriv = best->firstDeriv(at);
        return Zkad::eOk;
    }
    // As at a parameter: a line's zero second derivative answers a vector across it.
    deriv = best->secondDeriv(at);
    if (deriv.isZeroLength()) deriv = best->firstDeriv(at).perpVector();
    return Zkad::eOk;
}

} // namespace

// Holds the line without owning it and caches nothing: each call reads the pieces as they stand,
// so a chain index found before an append or a removal must be looked up again.
TevbSchematicChain::TevbSchematicChain(const TevbDbSchematic* line) : line_(line) {}

// Chain index to line index. The && lets k count down at set pieces only. With pieces set, empty,
// set and k = 1: piece 0 lowers k to 0, piece 1 is passed over, piece 2 meets 0 and is returned. A
// negative k, or one past the last set piece, answers -1.
int32_t TevbSchematicChain::pieceIndexOf(int32_t k) const {
    const TevbImpSchematic* imp = line_->getImpForRead();
    if (!imp || k < 0) return -1;
    for (int32_t i = 0; i < imp->getPieceCount(); ++i)
        if (imp->isPieceSet(i) && k-- == 0) return i;
    return -1;
}

// The inverse of pieceIndexOf: the chain index is the number of set pieces before i. An empty
// piece has no chain index and answers -1.
int32_t TevbSchematicChain::chainIndexOf(int32_t i) const {
    const TevbImpSchematic* imp = line_->getImpForRead();
    if (!imp || !imp->isPieceSet(i)) return -1;
    int32_t k = 0;
    for (int32_t j = 0; j < i; ++j)
        if (imp->isPieceSet(j)) ++k;
    return k;
}

int32_t TevbSchematicChain::pieceCount() const {
    const TevbImpSchematic* imp = line_->getImpForRead();
    if (!imp) return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < imp->getPieceCount(); ++i)
        if (imp->isPieceSet(i)) ++n;
    return n;
}

// The caller owns the curve, which is in world coordinates. To change the line, a curve has to go
// back through writePiece.
std::unique_ptr<ZkDbCurve> TevbSchematicChain::pieceCurve(int32_t k) const {
    const TevbImpSchematic* imp = line_->getImpForRead();
    const int32_t i = pieceIndexOf(k);
    if (!imp || i < 0) return nullptr;
    std::unique_ptr<ZkGeCurve3d> c = imp->pieceWorldCurve(i);
    return c ? tevMakeDatabaseCurve(c.get()) : nullptr;
}

// On success setPieceCurve takes the curve and leaves the pointer null. It refuses anything but a
// line segment or an arc, and may reverse an arc that turns against up. Writing the line's piece 0
// also sets the line's placement from the curve.
Zkad::ErrorStatus TevbSchematicChain::writePiece(int32_t k, std::unique_ptr<ZkGeCurve3d>& curve,
                                                 const ZkGeVector3d& up) {
    const int32_t i = pieceIndexOf(k);
    if (i < 0) return Zkad::eInvalidInput;
    return writable()->setPieceCurve(curve, up, i);
}

std::unique_ptr<ZkDbCurve> TevbSchematicChain::cloneOwner() const {
    std::unique_ptr<ZkDbObject> copy(line_->clone());
    // Tested while copy still owns the clone, so a clone of another class is freed on this return.
    if (!TevbDbSchematic::cast(copy.get())) return nullptr;
    return std::unique_ptr<ZkDbCurve>(static_cast<TevbDbSchematic*>(copy.release()));
}

// The new chain points at copy without owning it, so copy must stay alive as long as the chain is
// used.
std::unique_ptr<TevbEditableChain> TevbSchematicChain::chainOf(ZkDbCurve& copy) const {
    auto* line = TevbDbSchematic::cast(&copy);
    return line ? std::make_unique<TevbSchematicChain>(line) : nullptr;
}

Zkad::ErrorStatus TevbSchematicChain::removePiece(int32_t k) {
    const int32_t i = pieceIndexOf(k);
    if (i < 0) return Zkad::eInvalidInput;
    return writable()->removePiece(i);
}

// The new piece goes after the last one, empty pieces included. On a line without pieces it
// becomes piece 0 and so also places the line.
Zkad::ErrorStatus TevbSchematicChain::appendPiece(std::unique_ptr<ZkGeCurve3d>& curve,
                                                  const ZkGeVector3d& up) {
    return writable()->appendPieceCurve(curve, up);
}

// Answers a unit vector in every case, with +Z standing in for a zero normal, so callers need no
// check of their own.
ZkGeVector3d TevbSchematicChain::chainNormal() const {
    const TevbImpSchematic* imp = line_->getImpForRead();
    if (!imp || imp->normal().isZeroLength()) return ZkGeVector3d::kZAxis;
    return imp->normal().normal();
}

bool TevbSchematicChain::isJoined() const {
    return line_->isJoined();
}

// The status of the getters is dropped: when the line has no implementation to read, id and index
// keep the values the caller gave them.
void TevbSchematicChain::getJoin(bool atEnd, ZkDbObjectId& id, uint32_t& index) const {
    if (atEnd)
        line_->getEndConnection(id, index);
    else
        line_->getStartConnection(id, index);
}

void TevbSchematicChain::setJoin(bool atEnd, const ZkDbObjectId& id, uint32_t index) {
    if (atEnd)
        writable()->setEndConnection(id, index);
    else
        writable()->setStartConnection(id, index);
    // The flag is needed beside the ids: onDependencyModified stops before comparing the changed
    // object with the two ends when the line is not marked joined.
    writable()->setJoined(true);
}

// ---------------------------------------------------------------------------------------------
// The whole chain

Zkad::ErrorStatus TevbDbSchematic::getDistAtParam(double param, double& dist) const {
    return tevbChainDistAtHeldParam(*curveChain(), param, dist);
}

Zkad::ErrorStatus TevbDbSchematic::intersectWith(const ZkDbCurve* other,
                                                 std::vector<ZkGePoint3d>& points) const {
    // The host curve's composite walk, over segments().
    return ZkDbCurve::intersectWith(other, points);
}

// Empty pieces leave no gap, so a position in the result is not a piece index of the line.
std::vector<std::unique_ptr<ZkDbCurve>> TevbDbSchematic::segments() const {
    std::vector<std::unique_ptr<ZkDbCurve>> out;
    TevbSchematicChain chain(this);
    for (int32_t k = 0; k < chain.pieceCount(); ++k)
        if (std::unique_ptr<ZkDbCurve> c = chain.pieceCurve(k)) out.push_back(std::move(c));
    return out;
}

Zkad::ErrorStatus TevbDbSchematic::getFirstDerivAt(const ZkGePoint3d& point,
                                                   ZkGeVector3d& deriv) const {
    return derivAtNearest(TevbSchematicChain(this), point, false, deriv);
}

Zkad::ErrorStatus TevbDbSchematic::getSecondDerivAt(const ZkGePoint3d& point,
                                                    ZkGeVector3d& deriv) const {
    return derivAtNearest(TevbSchematicChain(this), point, true, deriv);
}

Zkad::ErrorStatus
TevbDbSchematic::getPieceOrthoProjectedCurve(const ZkGePlane& plane,
                                             std::unique_ptr<ZkDbCurve>& projected,
                                             int32_t i) const {
    // The plane's own normal as direction makes the projection orthogonal. OnePiece takes i as the
    // line counts it, so no chain index is needed here.
    return projectWithTraits(OnePiece(this, i), plane, plane.normal(), projected);
}

Zkad::ErrorStatus TevbDbSchematic::getPieceProjectedCurve(const ZkGePlane& plane,
                                                          const ZkGeVector3d& direction,
                                                          std::unique_ptr<ZkDbCurve>& projected,
                                                          int32_t i) const {
    return projectWithTraits(OnePiece(this, i), plane, direction, projected);
}

// Judged piece by piece from the curve type. A line without pieces answers true, since the loop
// never runs.
bool TevbDbSchematic::isPlanar() const {
    TevbSchematicChain chain(this);
    for (int32_t k = 0; k < chain.pieceCount(); ++k) {
        std::unique_ptr<ZkDbCurve> piece = chain.pieceCurve(k);
        std::unique_ptr<ZkGeCurve3d> c = piece ? piece->getGeCurve() : nullptr;
        // Lines and arcs lie in a plane; nothing else does here.
        if (!c || (c->type() != ZkGe::kLineSeg3d && c->type() != ZkGe::kCircArc3d)) return false;
    }
    return true;
}

std::unique_ptr<ZkDbCurve> TevbDbSchematic::getLayoutToolGeometry() const {
    TevbSchematicChain chain(this);
    // Chain index 0 is the first set piece: when piece 0 is empty and piece 1 is set, this is
    // piece 1.
    return chain.pieceCount() > 0 ? chain.pieceCurve(0) : nullptr;
}

// Here i counts every piece, so an empty piece answers null instead of passing on to the next set
// one.
std::unique_ptr<ZkDbCurve> TevbDbSchematic::getLayoutGeometry(int32_t i) const {
    std::unique_ptr<ZkGeCurve3d> curve = getPieceCurve(i);
    return curve ? tevMakeDatabaseCurve(curve.get()) : nullptr;
}

Zkad::ErrorStatus
TevbDbSchematic::splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                                    std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    return tevbChainSplitCurveAtPoints(TevbSchematicChain(this), points, curves);
}

// ---------------------------------------------------------------------------------------------
// One piece (index i counts every piece; an empty one answers 3)

Zkad::ErrorStatus
TevbDbSchematic::getPieceOffsetCurves(double distance,
                                      std::vector<std::unique_ptr<ZkGeCurve3d>>& out,
                                      int32_t i) const {
    // Capturing by reference holds because editPiece runs the edit before it returns.
    return editPiece(this, i, [&](TevbSchematicChain& chain, int32_t k) {
        return tevbChainOffsetPiece(chain, distance, k, out);
    });
}

Zkad::ErrorStatus
TevbDbSchematic::getPieceSplitCurvesAtPoints(const std::vector<ZkGePoint3d>& points,
                                             std::vector<std::unique_ptr<ZkGeCurve3d>>& out,
                                             int32_t i) const {
    return editPiece(this, i, [&](TevbSchematicChain& chain, int32_t k) {
        return tevbChainSplitPieceAtPoints(chain, points, k, out);
    });
}

// The parameters are those of the piece's own curve, not of the whole line. They are turned into
// points because the split works on points.
Zkad::ErrorStatus
TevbDbSchematic::getPieceSplitCurvesAtParams(const std::vector<double>& params,
                                             std::vector<std::unique_ptr<ZkGeCurve3d>>& out,
                                             int32_t i) const {
    return editPiece(this, i, [&](TevbSchematicChain& chain, int32_t k) {
        std::unique_ptr<ZkDbCurve> c = chain.pieceCurve(k);
        if (!c) return Zkad::eInvalidInput;
        std::vector<ZkGePoint3d> points;
        for (double t : params) {
            ZkGePoint3d p;
            // A parameter the curve refuses is left out without failing the call: of three with
            // one refused, two points go to the split.
            if (c->getPointAtParam(t, p) == Zkad::eOk) points.push_back(p);
        }
        return tevbChainSplitPieceAtPoints(chain, points, k, out);
    });
}

// This and the extends below change the line, although editPiece takes it as const: the chain's
// writes go through writable().
Zkad::ErrorStatus TevbDbSchematic::trimPieceByLength(bool atStart, double length, int32_t i) {
    return editPiece(this, i, [&](TevbSchematicChain& chain, int32_t k) {
        return tevbChainTrimPieceByLength(chain, atStart, length, k);
    });
}

Zkad::ErrorStatus TevbDbSchematic::extendPieceToPoint(bool atStart, const ZkGePoint3d& point,
                                                      int32_t i) {
    return editPiece(this, i, [&](TevbSchematicChain& chain, int32_t k) {
        return tevbChainExtendPieceToPoint(chain, atStart, point, k);
    });
}

Zkad::ErrorStatus TevbDbSchematic::extendPieceToParam(double param, int32_t i) {
    return editPiece(this, i, [&](TevbSchematicChain& chain, int32_t k) {
        // Unlike the trim and the extend to a point, this edit is given a normal: the line's own,
        // or +Z when that is zero.
        return tevbChainExtendPieceToParam(chain, param, k, chain.chainNormal());
    });
}

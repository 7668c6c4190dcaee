// Smooth-path sweeps of profiles, profile outlines and blocks of a solid's visible lines.

#include "tessaly45/geometry/profilesweep.h"

#include "tessaly45/geometry/acisbody.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/polyline3d.h"
#include "zk/db/solid3d.h"
#include "zk/db/symboltable.h"
#include "zk/ge/curve2d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"
#include "zk/ge/pointtol.h"

#include <cmath>
#include <memory>

namespace {

// Turns profiles into swept bodies or point outlines, and solids into blocks of lines. For a
// sweep, the path is sampled into parameters, each parameter becomes a frame across the path, and
// each profile ring is reduced to points and swept through those frames. The first ring gives the
// body and later ones are cut from it. For a block, the visible lines of a copied solid are
// gathered before the block is created, then written into it as polylines. Nothing is kept between
// calls.
constexpr int kArcSteps = 16;
// The samples of a path: the kernel skins at most this many rings.
constexpr std::size_t kMaxSamples = 1000;
// How often a path piece may be halved while it strays from its chord.
constexpr int kMaxHalvings = 12;
constexpr int kMaxUnnamedBlocks = 100000;

ZkGePoint3d flat(const ZkGePoint2d& p) {
    return ZkGePoint3d(p.x, p.y, 0.0);
}

// Compares with the whole list, not just the last point, so the shared corner of two edges goes in
// once and the ring's closing point is dropped when it meets the first.
void appendOnce(std::vector<ZkGePoint3d>& points, const ZkGePoint3d& p) {
    for (const ZkGePoint3d& held : points)
        if (zkgeSamePoint(held, p)) return;
    points.push_back(p);
}

// The ring's outline: 3 for a ring that gives no polygon.
Zkad::ErrorStatus ringPoints(const TevProfileLoop& ring, std::vector<ZkGePoint3d>& points) {
    for (size_t i = 0; i < ring.numCurves(); ++i) {
        const ZkGeCurve2d* edge = ring.curveAt(i);
        if (!edge) continue;
        const ZkGeInterval range = edge->interval();
        const double lo = range.lowerBound(), hi = range.upperBound();
        if (edge->isKindOf(ZkGe::kLineSeg2d)) {
            appendOnce(points, flat(edge->evalPoint(lo)));
            appendOnce(points, flat(edge->evalPoint(hi)));
            continue;
        }
        const double step = (hi - lo) / kArcSteps;
        appendOnce(points, flat(edge->evalPoint(lo)));
        for (int k = 1; k < kArcSteps; ++k)
            points.push_back(flat(edge->evalPoint(lo + k * step)));
        appendOnce(points, flat(edge->evalPoint(hi)));
    }
    return points.size() > 2 ? Zkad::eOk : Zkad::eInvalidInput;
}

// The parameters of the path's samples: pieces are halved while their middle strays more than
// tol from their chord, a bounded number of times and up to kMaxSamples samples.
std::vector<double> sampleParams(const ZkGeCurve3d& path, double lo, double hi, double tol) {
    std::vector<double> params{lo};
    struct Piece {
        double a, b;
        int depth;
    };
    std::vector<Piece> stack{{lo, hi, 0}};
    while (!stack.empty()) {
        const Piece piece = stack.back();
        stack.pop_back();
        const double mid = 0.5 * (piece.a + piece.b);
        const ZkGePoint3d pa = path.evalPoint(piece.a), pb = path.evalPoint(piece.b);
        const ZkGePoint3d pm = path.evalPoint(mid);
        const ZkGePoint3d chordMid = pa + (pb - pa) * 0.5;
        // The first piece is split regardless of its chord: an S-shaped path can have its middle
        // exactly on the chord and would otherwise pass as straight. A straight path thus gives
        // three samples. The size test counts samples taken, pieces waiting and the two halves
        // about to be added, so the total stays below kMaxSamples; once it is reached, the pieces
        // still waiting are taken unsplit.
        const bool split = piece.depth < kMaxHalvings &&
                           params.size() + stack.size() + 2 < kMaxSamples &&
                           (piece.depth < 1 || pm.distanceTo(chordMid) > tol);
        if (split) {
            // The later half waits under the earlier one, so parameters come out in order.
            stack.push_back({mid, piece.b, piece.depth + 1});
            stack.push_back({piece.a, mid, piece.depth + 1});
        } else {
            params.push_back(piece.b);
        }
    }
    return params;
}

std::vector<ZkGePoint2d> toRing(const std::vector<ZkGePoint3d>& points) {
    std::vector<ZkGePoint2d> ring;
    ring.reserve(points.size());
    for (const ZkGePoint3d& p : points)
        ring.emplace_back(p.x, p.y);
    return ring;
}

} // namespace

Zkad::ErrorStatus tevbProfileEdgesToPoints(const TevProfile& profile,
                                           std::vector<ZkGePoint3d>& points) {
    const TevProfileLoop* ring = profile.getLoop(0);
    if (!ring) return Zkad::eInvalidInput;
    return ringPoints(*ring, points);
}

Zkad::ErrorStatus tevbSweepProfileAlongPath(ZkDbDatabase* db, Facetmodeler::Body& body,
                                            const ZkGeCurve3d& path, const ZkGeMatrix3d& transform,
                                            const TevProfile& startProfile, double startRotation,
                                            const TevProfile* endProfile, double endRotation) {
    ZkGeInterval range(1e-12);
    path.getInterval(range);
    const double lo = range.lowerBound(), hi = range.upperBound();
    const ZkGePoint3d start = path.evalPoint(lo), end = path.evalPoint(hi);
    // Written as !(hi > lo) so that a range with a NaN bound is refused too.
    if (zkgeSamePoint(start, end) || !(hi > lo)) return Zkad::eInvalidInput;

    const double tol = tevGapLength(db);
    // Frames across the path at the samples: the x axis carried along from the start frame
    // (turned as little as the path turns), the rotation going from the start's to the end's.
    std::vector<double> params = sampleParams(path, lo, hi, tol > 0.0 ? tol : 0.125);
    std::vector<ZkGeMatrix3d> frames;
    frames.reserve(params.size());
    ZkGeVector3d carried;
    for (size_t i = 0; i < params.size(); ++i) {
        const ZkGeVector3d tangent = path.firstDeriv(params[i]);
        if (tangent.isZeroLength()) return Zkad::eInvalidInput;
        const ZkGeVector3d z = -tangent.normal();
        if (i == 0) {
            carried = z.perpVector();
        } else {
            // The carried axis, made square to the new direction again.
            carried = carried - z * z.dotProduct(carried);
            if (carried.isZeroLength()) carried = z.perpVector();
            carried = carried.normal();
        }
        // The share of the rotation goes by sample number, not by length along the path: with five
        // samples, the third has s = 0.5 wherever it lies.
        const double s = params.size() > 1 ? static_cast<double>(i) / (params.size() - 1) : 0.0;
        // The rotation is applied to a copy; turning carried itself would add each sample's
        // rotation to those before it.
        ZkGeVector3d x = carried;
        x.rotateBy(startRotation * (1 - s) + endRotation * s, z);
        const ZkGeVector3d y = z.crossProduct(x).normal();
        ZkGeMatrix3d frame;
        frame.setCoordSystem(path.evalPoint(params[i]), x, y, z);
        frames.push_back(frame);
    }

    // Built apart from body, so a failure at a later ring never leaves a half-cut result with the
    // caller.
    Facetmodeler::Body built;
    for (size_t i = 0; i < startProfile.numLoops(); ++i) {
        std::vector<ZkGePoint3d> from, to;
        const TevProfileLoop* ring = startProfile.getLoop(i);
        // A ring for which the end profile returns no loop keeps its start shape along the whole
        // path.
        const TevProfileLoop* endRing = endProfile ? endProfile->getLoop(i) : nullptr;
        Zkad::ErrorStatus es = ring ? ringPoints(*ring, from) : Zkad::eInvalidInput;
        if (es == Zkad::eOk && endRing) es = ringPoints(*endRing, to);
        // A rectangle of 4 points cannot end as a one-edge circle of 16, for example.
        if (es == Zkad::eOk && endRing && to.size() != from.size()) es = Zkad::eInvalidInput;
        Facetmodeler::Body piece;
        if (es == Zkad::eOk) {
            const std::vector<ZkGePoint2d> shape = toRing(from);
            piece = Facetmodeler::Body::ringSweep(shape, endRing ? toRing(to) : shape, frames);
            if (piece.isEmpty()) es = Zkad::eInvalidInput;
        }
        if (es == Zkad::eOk) {
            // The first ring is moved in and counts as success through the comma expression; only
            // the rings after it can fail here, at the subtraction.
            const bool ok = i == 0 ? (built = std::move(piece), true) : built.subtract(piece);
            if (!ok) es = Zkad::eInvalidInput;
        }
        if (es != Zkad::eOk) {
            body.init();
            return es;
        }
    }
    // A profile without rings reaches this point with an empty body, which skips the transform and
    // is returned with eOk.
    if (!built.isEmpty() && !built.transform(Facetmodeler::Transf3d(transform))) {
        body.init();
        return Zkad::eInvalidInput;
    }
    body = std::move(built);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbBlockFromSolidView(ZkDbObjectId& blockId, const ZkDbEntity& entity,
                                         const std::string& blockName, const ZkGeVector3d& view,
                                         ZkDbDatabase* db) {
    if (view.isZeroLength()) return Zkad::eInvalidInput;
    // isA compares the exact class, so entities of derived classes are refused as well.
    if (entity.isA() != ZkDb3dSolid::desc() && entity.isA() != ZkDbBody::desc())
        return Zkad::eInvalidInput;
    const auto& solid = static_cast<const ZkDb3dSolid&>(entity);
    if (solid.isNull()) return Zkad::eInvalidInput;
    TevbAcisBody copy;
    if (copy.setBodyCopy(static_cast<const BODY*>(solid.body())) != Zkad::eOk || !copy.isSolid())
        return Zkad::eInvalidInput;
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return Zkad::eInvalidInput;

    std::vector<std::vector<ZkGePoint3d>*> lines;
    copy.getVisibleLinesForView(lines, view, db, true);
    // The lines arrive as raw pointers that this function must free; holding them here releases
    // them on every return below.
    std::vector<std::unique_ptr<std::vector<ZkGePoint3d>>> held;
    for (std::vector<ZkGePoint3d>* line : lines)
        held.emplace_back(line);
    // Checked before any block is created, so a solid with nothing to show leaves no empty block
    // in the drawing.
    if (held.empty()) return Zkad::eInvalidInput;

    ZkDbObjectId made;
    if (!blockName.empty()) {
        ZkDbObjectId existing;
        const Zkad::ErrorStatus found = zkdbBlockIdByName(db, blockName, existing);
        if (found == Zkad::eOk) {
            blockId = existing;
            return Zkad::eInvalidInput;
        }
        // Only a clear "not found" allows the block to be created; any other lookup error stops
        // here.
        if (found != Zkad::eKeyNotFound) return Zkad::eInvalidInput;
        if (zkdbCreateBlock(db, blockName, ZkGePoint3d::kOrigin, made) != Zkad::eOk)
            return Zkad::eInvalidInput;
    } else {
        bool named = false;
        // The search starts from 1 on each call, so with 1 and 2 taken the block gets 3.
        for (int n = 1; n <= kMaxUnnamedBlocks && !named; ++n) {
            const std::string name = "TEVB_SOLID_VIEW_" + std::to_string(n);
            ZkDbObjectId existing;
            if (zkdbBlockIdByName(db, name, existing) == Zkad::eOk) continue;
            if (zkdbCreateBlock(db, name, ZkGePoint3d::kOrigin, made) != Zkad::eOk)
                return Zkad::eInvalidInput;
            named = true;
        }
        if (!named) return Zkad::eInvalidInput;
    }
    // Set before the block is filled, so the caller has the new block's id even when a later step
    // fails.
    blockId = made;

    ZkDbObjectPointer<ZkDbBlockTableRecord> record(made, ZkDb::kForWrite);
    if (!record) return Zkad::eInvalidInput;
    Zkad::ErrorStatus result = Zkad::eOk;
    for (const auto& line : held) {
        if (line->empty()) continue;
        auto* polyline = new ZkDb3dPolyline(*line, false);
        ZkDbObjectId id;
        result = record->appendZkDbEntity(id, polyline);
        // A polyline that was not appended still belongs to this function and is deleted; an
        // appended one belongs to the database and is only closed.
        if (result != Zkad::eOk) {
            delete polyline;
            continue;
        }
        polyline->close();
    }
    return result;
}

Zkad::ErrorStatus tevbSolidViewLinesToBlockAlias(ZkDbObjectId& blockId, const ZkDbEntity& entity,
                                                 const std::string& blockName,
                                                 const ZkGeVector3d& view, ZkDbDatabase* db) {
    return tevbBlockFromSolidView(blockId, entity, blockName, view, db);
}

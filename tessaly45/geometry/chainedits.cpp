// The host's curve edits over a chain of line and arc pieces: offset copies, break and trim
// copies, extending an end, trimming a piece by a length and the split into plain curves.

#include "tessaly45/geometry/chainedits.h"
#include "zk/ge/finite.h"

#include "tessaly45/base/extremes.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/curve.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/layoutaccess.h"
#include "tevresmgr/strings.h"
#include "zk/db/curve.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ui/output.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {

// The messages the edits print under their host commands.
constexpr int kExtendMessage = 432;
constexpr int kOffsetMessage = 467;
constexpr int kBreakMessage = 468;
constexpr int kTrimMessage = 469;

bool commandIs(const char* name) {
    std::string command = tevFrameworkManager()->commandName();
    std::transform(command.begin(), command.end(), command.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return command == name;
}

void printMessage(int id) {
    const std::string text = tevbText(id);
    if (!text.empty()) zkuiPrintf("\n%s", text.c_str());
}

std::unique_ptr<ZkGeCurve3d> pieceGeometry(const TevbCurveChain& chain, int32_t i) {
    std::unique_ptr<ZkDbCurve> c = chain.pieceCurve(i);
    return c ? c->getGeCurve() : nullptr;
}

bool isLine(const ZkGeCurve3d& c) {
    return c.type() == ZkGe::kLineSeg3d;
}

bool isArc(const ZkGeCurve3d& c) {
    return c.type() == ZkGe::kCircArc3d;
}

// The line offset by the distance in the plane of the normal; a line along the normal is
// offset in the plane its own perpendicular gives.
std::unique_ptr<ZkGeCurve3d> offsetLine(const ZkGeCurve3d& line, double distance,
                                        const ZkGeVector3d& normal) {
    const ZkGeVector3d u = (tevbCurveEndPoint(line) - tevbCurveStartPoint(line)).normal();
    ZkGeVector3d n = normal;
    if (u.isParallelTo(n)) n = -(u.crossProduct(u.perpVector())).normal();
    std::vector<std::unique_ptr<ZkGeCurve3d>> offsets;
    if (!line.getTrimmedOffset(distance, n, offsets) || offsets.empty()) return nullptr;
    return std::move(offsets.front());
}

// The arc with its radius grown by the distance; null when nothing is left of it.
std::unique_ptr<ZkGeCircArc3d> grownArc(const ZkGeCurve3d& arc, double distance) {
    const auto& a = static_cast<const ZkGeCircArc3d&>(arc);
    if (a.radius() + distance <= kTevbTolerance) return nullptr;
    auto grown = std::make_unique<ZkGeCircArc3d>(a);
    grown->setRadius(a.radius() + distance);
    return grown;
}

// The arc through three points; null when they make none.
std::unique_ptr<ZkGeCurve3d> arcThrough(const ZkGePoint3d& a, const ZkGePoint3d& m,
                                        const ZkGePoint3d& b) {
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(a, m, b, error);
    if (error != ZkGe::kOk) return nullptr;
    return arc;
}

// The point of the list nearest to p (searched from a far start); false for an empty list.
bool nearestTo(const std::vector<ZkGePoint3d>& points, ZkGePoint3d& p) {
    TevbLowest<ZkGePoint3d> nearest{1e11};
    for (const ZkGePoint3d& q : points)
        nearest.take(q.distanceTo(p), q);
    if (nearest.taken) p = nearest.item;
    return nearest.taken;
}

// The offset of piece i as a temporary host curve for the trim of a neighbour: a line offset,
// an arc grown, or (an arc the offset removes) the line from its centre to its middle.
std::unique_ptr<ZkDbCurve> neighbourOffset(const TevbCurveChain& chain, int32_t i, double d,
                                           const ZkGeVector3d& memberNormal,
                                           const ZkGeVector3d& lineNormal) {
    std::unique_ptr<ZkGeCurve3d> g = pieceGeometry(chain, i);
    if (!g) return nullptr;
    if (isLine(*g)) {
        std::unique_ptr<ZkGeCurve3d> off = offsetLine(*g, d, lineNormal);
        return off ? tevMakeDatabaseCurve(off.get()) : nullptr;
    }
    if (!isArc(*g)) return nullptr;
    const auto& arc = static_cast<const ZkGeCircArc3d&>(*g);
    const double di = arc.normal().isEqualTo(memberNormal) ? d : -d;
    if (std::unique_ptr<ZkGeCircArc3d> grown = grownArc(arc, di))
        return tevMakeDatabaseCurve(grown.get());
    ZkGeLineSeg3d radial(arc.center(), tevbCurveMidPoint(arc));
    return tevMakeDatabaseCurve(&radial);
}

} // namespace

Zkad::ErrorStatus tevbChainOffset(const TevbEditableChain& chain, double d,
                                  const ZkGeVector3d* planeNormal,
                                  std::vector<std::unique_ptr<ZkDbCurve>>& out) {
    if (commandIs("OFFSET")) printMessage(kOffsetMessage);
    std::unique_ptr<ZkDbCurve> copy = chain.cloneOwner();
    std::unique_ptr<TevbEditableChain> target = copy ? chain.chainOf(*copy) : nullptr;
    if (!target) return Zkad::eInvalidInput;
    const int32_t n = chain.pieceCount();
    const ZkGeVector3d memberNormal = chain.chainNormal();
    const ZkGeVector3d lineNormal = planeNormal ? *planeNormal : memberNormal;
    std::vector<int32_t> removed;
    int32_t w = 0;
    for (int32_t i = 0; i < n; ++i) {
        std::unique_ptr<ZkGeCurve3d> g = pieceGeometry(chain, i);
        if (!g || (!isLine(*g) && !isArc(*g))) continue;
        const bool arc = isArc(*g);
        double di = d;
        if (arc && !static_cast<const ZkGeCircArc3d&>(*g).normal().isEqualTo(memberNormal))
            di = -d;
        ZkGePoint3d s, e, m;
        std::unique_ptr<ZkDbCurve> temp;
        if (!arc) {
            std::unique_ptr<ZkGeCurve3d> off = offsetLine(*g, di, lineNormal);
            if (!off) continue;
            s = tevbCurveStartPoint(*off);
            e = tevbCurveEndPoint(*off);
            temp = tevMakeDatabaseCurve(off.get());
        } else {
            std::unique_ptr<ZkGeCircArc3d> grown = grownArc(*g, di);
            if (!grown) {
                removed.push_back(i);
                continue;
            }
            s = tevbCurveStartPoint(*grown);
            e = tevbCurveEndPoint(*grown);
            m = tevbCurveMidPoint(*grown);
            temp = tevMakeDatabaseCurve(grown.get());
        }
        if (!temp) continue;
        // S is made the end towards the previous piece, E the end towards the next one.
        bool swapped = false;
        const int32_t nb = i == 0 ? 1 : i - 1;
        if (nb < n) {
            if (std::unique_ptr<ZkGeCurve3d> other = pieceGeometry(chain, nb)) {
                const ZkGePoint3d a = tevbCurveStartPoint(*other), b = tevbCurveEndPoint(*other);
                const double fromS = std::min(s.distanceTo(a), s.distanceTo(b));
                const double fromE = std::min(e.distanceTo(a), e.distanceTo(b));
                const double least = std::min(fromS, fromE);
                const bool atS = std::fabs(least - fromS) <= kTevbTolerance;
                const bool atE = std::fabs(least - fromE) <= kTevbTolerance;
                // A tie (both ends as near, as in a closed chain of two pieces) swaps too,
                // for every piece alike.
                if ((i == 0 && atS) || (i > 0 && atE)) {
                    std::swap(s, e);
                    swapped = true;
                }
            }
        }
        if (i > 0) {
            if (std::unique_ptr<ZkDbCurve> previous = target->pieceCurve(w)) {
                std::vector<ZkGePoint3d> meet;
                if (previous->intersectExtended(temp.get(), meet) == Zkad::eOk) nearestTo(meet, s);
            }
        }
        if (i < n - 1) {
            if (std::unique_ptr<ZkDbCurve> next =
                    neighbourOffset(chain, i + 1, d, memberNormal, lineNormal)) {
                std::vector<ZkGePoint3d> meet;
                if (next->intersectExtended(temp.get(), meet) == Zkad::eOk) nearestTo(meet, e);
            }
        }
        if (swapped) std::swap(s, e);
        std::unique_ptr<ZkGeCurve3d> piece;
        ZkGeVector3d up = lineNormal;
        if (!arc) {
            piece = std::make_unique<ZkGeLineSeg3d>(s, e);
        } else {
            piece = arcThrough(s, m, e);
            if (planeNormal) up = static_cast<const ZkGeCircArc3d&>(*g).normal();
            else up = memberNormal;
        }
        if (piece && target->writePiece(i, piece, up) == Zkad::eOk) w = i;
    }
    for (auto it = removed.rbegin(); it != removed.rend(); ++it)
        target->removePiece(*it);
    target.reset();
    out.push_back(std::move(copy));
    return Zkad::eOk;
}

bool tevbCommandHint(const char* name, int message) {
    if (!commandIs(name)) return false;
    printMessage(message);
    return true;
}

int tevbSplitCommandMode() {
    if (commandIs("BREAK")) {
        printMessage(kBreakMessage);
        return 1;
    }
    if (commandIs("TRIM")) {
        printMessage(kTrimMessage);
        return 2;
    }
    return 0;
}

Zkad::ErrorStatus tevbChainSplitAtPoints(const TevbEditableChain& chain,
                                         const std::vector<ZkGePoint3d>& points,
                                         std::vector<std::unique_ptr<ZkDbCurve>>& out) {
    const int mode = tevbSplitCommandMode();
    const int32_t n = chain.pieceCount();
    const ZkGeVector3d memberNormal = chain.chainNormal();
    std::unique_ptr<ZkDbCurve> single;
    std::unique_ptr<TevbEditableChain> singleChain;
    if (mode == 0) {
        single = chain.cloneOwner();
        singleChain = single ? chain.chainOf(*single) : nullptr;
        if (!singleChain) return Zkad::eInvalidInput;
    }
    const size_t firstOut = out.size();
    // Under BREAK and TRIM the chain is cut at every point, and each run of pieces between two
    // cuts (or a cut and an end of the chain) becomes one copy, its pieces in chain order: every
    // part of the chain lands in exactly one copy. A point at a joint between two segments cuts
    // there.
    std::vector<std::vector<std::pair<std::unique_ptr<ZkGeCurve3d>, ZkGeVector3d>>> runs(1);
    for (int32_t i = 0; i < n; ++i) {
        std::unique_ptr<ZkDbCurve> e = chain.pieceCurve(i);
        if (!e) continue;
        std::vector<std::unique_ptr<ZkDbCurve>> pieces;
        Zkad::ErrorStatus es = e->getSplitCurves(points, pieces);
        if (es == Zkad::eInvalidInput) {
            // Some points are off this piece: each point is tried alone and the piece is cut at
            // every one that lies on it. The cuts are made together, so that two points on the
            // piece give three parts end to end rather than two overlapping pairs.
            std::vector<ZkGePoint3d> on;
            for (const ZkGePoint3d& p : points) {
                double param = 0.0;
                if (e->getParamAtPoint(p, param) == Zkad::eOk) on.push_back(p);
            }
            if (!on.empty()) {
                pieces.clear();
                es = e->getSplitCurves(on, pieces);
            }
        }
        if (mode != 0) {
            // A segment the points do not cut goes whole into the run it lies in.
            if (es != Zkad::eOk || pieces.empty()) {
                pieces.clear();
                pieces.push_back(std::move(e));
            }
            for (size_t k = 0; k < pieces.size(); ++k) {
                std::unique_ptr<ZkGeCurve3d> g = pieces[k]->getGeCurve();
                if (!g) continue;
                const ZkGeVector3d up =
                    isArc(*g) ? static_cast<const ZkGeCircArc3d&>(*g).normal() : memberNormal;
                if (k > 0) runs.emplace_back();
                runs.back().emplace_back(std::move(g), up);
            }
            if (i < n - 1) {
                std::unique_ptr<ZkGeCurve3d> g = pieceGeometry(chain, i);
                if (g && !runs.back().empty() &&
                    std::any_of(points.begin(), points.end(), [&](const ZkGePoint3d& p) {
                        return zkgeSamePoint(p, tevbCurveEndPoint(*g));
                    }))
                    runs.emplace_back();
            }
            continue;
        }
        if (es != Zkad::eOk) continue;
        for (size_t k = 0; k < pieces.size(); ++k) {
            std::unique_ptr<ZkGeCurve3d> g = pieces[k]->getGeCurve();
            if (!g) continue;
            const ZkGeVector3d up =
                isArc(*g) ? static_cast<const ZkGeCircArc3d&>(*g).normal() : memberNormal;
            if (k == 0)
                singleChain->writePiece(i, g, up);
            else
                singleChain->appendPiece(g, up);
        }
    }
    if (mode != 0) {
        // Each copy takes its run's pieces in its first places and drops the rest.
        for (auto& run : runs) {
            if (run.empty()) continue;
            std::unique_ptr<ZkDbCurve> copy = chain.cloneOwner();
            std::unique_ptr<TevbEditableChain> c = copy ? chain.chainOf(*copy) : nullptr;
            if (!c) continue;
            const int32_t m = static_cast<int32_t>(run.size());
            for (int32_t j = 0; j < m; ++j)
                c->writePiece(j, run[static_cast<size_t>(j)].first,
                              run[static_cast<size_t>(j)].second);
            for (int32_t r = n - 1; r >= m; --r)
                c->removePiece(r);
            c.reset();
            out.push_back(std::move(copy));
        }
    }
    if (mode == 0) {
        singleChain.reset();
        out.push_back(std::move(single));
        return Zkad::eOk;
    }
    // The joins at the chain's ends pass to the copies that share its end points.
    if (chain.isJoined()) {
        ZkGePoint3d first, last;
        if (tevbChainStartPoint(chain, first) != Zkad::eOk ||
            tevbChainEndPoint(chain, last) != Zkad::eOk)
            return Zkad::eOk;
        for (size_t k = firstOut; k < out.size(); ++k) {
            std::unique_ptr<TevbEditableChain> c = out[k] ? chain.chainOf(*out[k]) : nullptr;
            if (!c) continue;
            ZkGePoint3d a, b;
            if (tevbChainStartPoint(*c, a) != Zkad::eOk || tevbChainEndPoint(*c, b) != Zkad::eOk)
                continue;
            for (const bool atEnd : {false, true}) {
                const ZkGePoint3d& own = atEnd ? last : first;
                if (!zkgeSamePoint(own, a) && !zkgeSamePoint(own, b)) continue;
                ZkDbObjectId id;
                uint32_t index = 0;
                chain.getJoin(atEnd, id, index);
                c->setJoin(atEnd, id, index);
            }
        }
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbChainExtendPieceToPoint(TevbEditableChain& chain, bool atStart,
                                              const ZkGePoint3d& point, int32_t i) {
    if (!zkgeUsable(point)) return Zkad::eInvalidInput;
    std::unique_ptr<ZkGeCurve3d> g = pieceGeometry(chain, i);
    if (!g) return Zkad::eInvalidInput;
    std::unique_ptr<ZkGeCurve3d> made;
    ZkGeVector3d up = chain.chainNormal();
    const ZkGePoint3d a = tevbCurveStartPoint(*g), b = tevbCurveEndPoint(*g);
    if (isLine(*g)) {
        // The point must lie on the ray from the kept end through the moved one.
        const ZkGePoint3d& kept = atStart ? b : a;
        const ZkGePoint3d& moved = atStart ? a : b;
        if (zkgeSamePoint(point, kept) || !tevbOnRayFrom(kept, moved, point))
            return Zkad::eInvalidInput;
        made = atStart ? std::make_unique<ZkGeLineSeg3d>(point, b)
                       : std::make_unique<ZkGeLineSeg3d>(a, point);
    } else if (isArc(*g)) {
        // Any point strictly inside the old arc keeps its circle.
        const ZkGePoint3d inner = tevbCurveMidPoint(*g);
        up = static_cast<const ZkGeCircArc3d&>(*g).normal();
        made = atStart ? arcThrough(point, inner, b) : arcThrough(a, inner, point);
        if (!made) return Zkad::eInvalidInput;
    } else {
        return Zkad::eInvalidInput;
    }
    // A curve the chain refuses leaves it as it was; the new curve was made all the same.
    chain.writePiece(i, made, up);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbChainExtendToPoint(TevbEditableChain& chain, bool atStart,
                                         const ZkGePoint3d& point) {
    if (commandIs("EXTEND")) printMessage(kExtendMessage);
    if (!zkgeUsable(point)) return Zkad::eInvalidInput;
    const int32_t n = chain.pieceCount();
    if (n <= 0) return Zkad::eInvalidInput;
    // Only an end of the chain grows: the first segment at the start, the last at the end. The
    // segment nearest the point may be an inner one, whose extension would tear its joint.
    const int32_t end = atStart ? 0 : n - 1;
    if (!chain.pieceCurve(end)) return Zkad::eInvalidInput;
    return tevbChainExtendPieceToPoint(chain, atStart, point, end);
}

Zkad::ErrorStatus tevbChainTrimPieceByLength(TevbEditableChain& chain, bool atStart,
                                             double length, int32_t i) {
    std::unique_ptr<ZkGeCurve3d> g = pieceGeometry(chain, i);
    if (!g || !std::isfinite(length) || (!isLine(*g) && !isArc(*g))) return Zkad::eInvalidInput;
    ZkGeInterval range;
    g->getInterval(range);
    double lo = range.lowerBound(), hi = range.upperBound();
    // Nothing would be left of a piece trimmed by its whole length.
    if (length < 0.0 || length >= g->length(lo, hi) - ZkGeContext::gTol.equalPoint())
        return Zkad::eInvalidInput;
    if (atStart)
        lo = g->paramAtLength(lo, length, true);
    else
        hi = g->paramAtLength(hi, length, false);
    std::unique_ptr<ZkGeCurve3d> made;
    if (isLine(*g))
        made = std::make_unique<ZkGeLineSeg3d>(g->evalPoint(lo), g->evalPoint(hi));
    else
        made = arcThrough(g->evalPoint(lo), g->evalPoint(0.5 * (lo + hi)), g->evalPoint(hi));
    if (!made) return Zkad::eInvalidInput;
    chain.writePiece(i, made, chain.chainNormal());
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbChainSplitCurveAtPoints(const TevbCurveChain& chain,
                                              const std::vector<ZkGePoint3d>& points,
                                              std::vector<std::unique_ptr<ZkGeCurve3d>>& out) {
    if (points.empty()) return Zkad::eInvalidInput;
    // The points in their order along the chain; points off it are passed over.
    std::vector<std::pair<double, ZkGePoint3d>> ordered;
    for (const ZkGePoint3d& p : points) {
        double t = 0.0;
        if (tevbChainParamAtPoint(chain, p, t) == Zkad::eOk) ordered.emplace_back(t, p);
    }
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    for (int32_t i = 0; i < chain.pieceCount(); ++i) {
        std::unique_ptr<ZkGeCurve3d> g = pieceGeometry(chain, i);
        if (!g) continue;
        ZkGeInterval range;
        g->getInterval(range);
        double lower = range.lowerBound();
        const double upper = range.upperBound();
        auto emit = [&](double from, double to) {
            if (to - from <= kTevbTolerance) return;
            std::unique_ptr<ZkGeCurve3d> piece;
            if (isLine(*g))
                piece = std::make_unique<ZkGeLineSeg3d>(g->evalPoint(from), g->evalPoint(to));
            else
                piece = arcThrough(g->evalPoint(from), g->evalPoint(0.5 * (from + to)),
                                   g->evalPoint(to));
            if (piece) out.push_back(std::move(piece));
        };
        for (const auto& entry : ordered) {
            double t = 0.0;
            // Far out a point on the piece carries the rounding of its coordinates: on the
            // piece within the tolerance those coordinates give.
            if (!g->isOn(entry.second, t, zkgeTolAt(entry.second, entry.second))) continue;
            if (t <= lower + kTevbTolerance || t >= upper - kTevbTolerance) continue;
            emit(lower, t);
            lower = t;
        }
        emit(lower, upper);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbChainOffsetPiece(const TevbEditableChain& chain, double d, int32_t i,
                                       std::vector<std::unique_ptr<ZkGeCurve3d>>& out) {
    std::unique_ptr<ZkGeCurve3d> g = pieceGeometry(chain, i);
    if (!g) return Zkad::eInvalidInput;
    const ZkGeVector3d memberNormal = chain.chainNormal();
    std::unique_ptr<ZkGeCurve3d> made;
    if (isLine(*g)) {
        made = offsetLine(*g, d, memberNormal);
    } else if (isArc(*g)) {
        const bool turned = !static_cast<const ZkGeCircArc3d&>(*g).normal().isEqualTo(memberNormal);
        made = grownArc(*g, turned ? -d : d);
    } else {
        return Zkad::eOk;
    }
    if (!made) return Zkad::eInvalidInput;
    out.push_back(std::move(made));
    return Zkad::eOk;
}

namespace {

// Piece i split by split (the host's split of the temporary curve), its lines and arcs kept.
template <class Split>
Zkad::ErrorStatus splitPiece(const TevbCurveChain& chain, int32_t i,
                             std::vector<std::unique_ptr<ZkGeCurve3d>>& out, Split split) {
    std::unique_ptr<ZkDbCurve> piece = chain.pieceCurve(i);
    if (!piece) return Zkad::eInvalidInput;
    std::vector<std::unique_ptr<ZkDbCurve>> pieces;
    const Zkad::ErrorStatus es = split(*piece, pieces);
    for (const auto& p : pieces) {
        std::unique_ptr<ZkGeCurve3d> g = p ? p->getGeCurve() : nullptr;
        if (g && (isLine(*g) || isArc(*g))) out.push_back(std::move(g));
    }
    return es;
}

} // namespace

Zkad::ErrorStatus tevbChainSplitPieceAtPoints(const TevbCurveChain& chain,
                                              const std::vector<ZkGePoint3d>& points, int32_t i,
                                              std::vector<std::unique_ptr<ZkGeCurve3d>>& out) {
    return splitPiece(chain, i, out, [&](const ZkDbCurve& c, auto& pieces) {
        return c.getSplitCurves(points, pieces);
    });
}

Zkad::ErrorStatus tevbChainSplitPieceAtParams(const TevbCurveChain& chain,
                                              const std::vector<double>& params, int32_t i,
                                              std::vector<std::unique_ptr<ZkGeCurve3d>>& out) {
    return splitPiece(chain, i, out, [&](const ZkDbCurve& c, auto& pieces) {
        return c.getSplitCurves(params, pieces);
    });
}


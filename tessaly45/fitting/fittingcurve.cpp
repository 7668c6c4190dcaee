// The fitting as a curve: the host's curve queries answered over the chain of its definition's
// segment curves (family/chaincurve.h), and the host's edits (offset, split, extend) answered
// the fitting's way.
//
// The fitting gives the chain walk its pieces: how many, one piece as a temporary host curve,
// one piece written back into a definition.

#include "tessaly45/fitting/fitting.h"

#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/chaincurve.h"
#include "tessaly45/geometry/chainedits.h"
#include "tessaly45/geometry/curvesweep.h"
#include "zk/db/database.h"
#include "zk/db/curve.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

namespace {

// The pieces of the chain: the number of the definition's segments (0 without a definition).
int32_t fittingPieceCount(const TevbDbFitting* fitting) {
    const TevbImpFitting* imp = fitting->getImpForRead();
    TevbDbFittingDef* def = imp ? imp->openFittingDef() : nullptr;
    if (!def) return 0;
    const int32_t n = def->getSegmentCount();
    def->close();
    return n;
}

// Piece i placed by the fitting, as a temporary host curve the caller owns.
std::unique_ptr<ZkDbCurve> fittingPieceCurve(const TevbDbFitting* fitting, int32_t i) {
    return fitting->getSegmentCurve(i);
}

// Writes a geometric curve into piece i of def (replacing it), or appends it.
Zkad::ErrorStatus writePiece(TevbDbFittingDef* def, int32_t i, std::unique_ptr<ZkGeCurve3d>& curve,
                             const ZkGeVector3d& up, bool append) {
    return append ? def->appendSegmentFromCurve(curve, up) : def->setSegmentFromCurve(curve, up, i);
}

// The fitting's definition segments, placed, as a chain for the chain walk.
class FittingChain : public TevbCurveChain {
public:
    explicit FittingChain(const TevbDbFitting* fitting) : fitting_(fitting) {}
    int32_t pieceCount() const override { return fittingPieceCount(fitting_); }
    std::unique_ptr<ZkDbCurve> pieceCurve(int32_t i) const override {
        return fittingPieceCurve(fitting_, i);
    }

private:
    const TevbDbFitting* fitting_;
};

// The messages a fitting's edits print under their host commands.
constexpr int kExtendMessage = 432;
constexpr int kOffsetMessage = 467;

} // namespace

std::unique_ptr<TevbCurveChain> TevbDbFitting::curveChain() const {
    return std::make_unique<FittingChain>(this);
}

Zkad::ErrorStatus TevbDbFitting::getDistAtParam(double param, double& dist) const {
    return tevbChainDistAtHeldParam(*curveChain(), param, dist);
}

Zkad::ErrorStatus TevbDbFitting::getDistAtPoint(const ZkGePoint3d& point, double& dist) const {
    double walked = 0.0;
    const Zkad::ErrorStatus es = tevbChainDistAtPoint(*curveChain(), point, dist, &walked);
    if (es != Zkad::eOk) dist = walked;
    return es;
}

Zkad::ErrorStatus TevbDbFitting::getClosestPointTo(const ZkGePoint3d& givenPoint,
                                                   const ZkGeVector3d& direction,
                                                   ZkGePoint3d& pointOnCurve, bool extend) const {
    return tevbChainClosestPointAlong(*curveChain(), givenPoint, direction, pointOnCurve, extend);
}

Zkad::ErrorStatus
TevbDbFitting::getOffsetCurves(double distance,
                               std::vector<std::unique_ptr<ZkDbCurve>>& offsets) const {
    tevbCommandHint("OFFSET", kOffsetMessage);
    std::unique_ptr<ZkDbObject> copy(clone());
    auto* fitting = TevbDbFitting::cast(copy.get());
    const TevbImpFitting* imp = getImpForRead();
    if (!fitting || !imp) return Zkad::eInvalidInput;
    ZkGeMatrix3d cs = imp->coordSystem();
    const ZkGePoint3d origin = cs.getCsOrigin() + cs.getCsYAxis().normal() * distance;
    cs(0, 3) = origin.x;
    cs(1, 3) = origin.y;
    cs(2, 3) = origin.z;
    Zkad::ErrorStatus es = fitting->setEcs(cs);
    if (es != Zkad::eOk) return es;
    copy.release();
    offsets.emplace_back(fitting);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbFitting::extend(double /*param*/) {
    tevbCommandHint("EXTEND", kExtendMessage);
    return Zkad::eInvalidInput;
}

namespace {

// One segment of a definition a split makes: a copy of the sweep data of the segment it comes
// from and, for a piece cut from it, its path in the coordinates the definition's segment
// setter takes (null: the segment's own path).
struct CutSegment {
    std::unique_ptr<TevbGeCurveSweep> sweep;
    std::unique_ptr<ZkGeCurve3d> path;
    ZkGeVector3d up;
};

// The fitting's segments cut at the points, in chain order, each piece with its segment's
// sweep data, read from the fitting's definition base. Where the cut chain may be broken into
// copies is added to breaks: the index of each entry that starts a copy, after a point strictly
// inside a segment or at the joint of two segments (the chain's own ends break nothing).
std::vector<CutSegment> cutSegments(const TevbDbFitting* fitting, const TevbDbFittingDef* base,
                                    const std::vector<ZkGePoint3d>& points,
                                    std::set<size_t>& breaks) {
    const TevbImpFitting* imp = fitting->getImpForRead();
    const TevbImpFittingDef* baseImp = base->getImpForRead();
    // The definition's segment setter takes curves in the coordinates its frame places them in
    // and brings them back through the frame. A cut piece, placed by the fitting, goes back
    // through the fitting's placement into definition coordinates and out through the frame.
    ZkGeMatrix3d frame;
    baseImp->getFrame(frame);
    const ZkGeMatrix3d toSetter = frame * imp->coordSystem().inverse();
    std::vector<CutSegment> chain;
    const int32_t n = baseImp->getSegmentCount();
    for (int32_t i = 0; i < n; ++i) {
        const TevbGeCurveSweep* segment = baseImp->getSegment(i);
        if (!segment) continue;
        auto copySegment = [&] {
            auto sweep = std::make_unique<TevbGeCurveSweep>();
            sweep->copyFrom(segment);
            return sweep;
        };
        std::unique_ptr<ZkDbCurve> curve = fittingPieceCurve(fitting, i);
        double lo = 0.0, hi = 0.0;
        if (curve && (curve->getStartParam(lo) != Zkad::eOk || curve->getEndParam(hi) != Zkad::eOk))
            curve.reset();
        std::vector<ZkGePoint3d> on;
        bool atEnd = false;
        for (const ZkGePoint3d& p : points) {
            ZkGePoint3d near;
            double t = 0.0;
            if (!curve || curve->getClosestPointTo(p, near) != Zkad::eOk ||
                !zkgeSamePoint(near, p) || curve->getParamAtPoint(p, t) != Zkad::eOk)
                continue;
            const double slack = 1e-9 * std::max(1.0, hi - lo);
            if (t <= lo + slack) {
                if (i > 0) breaks.insert(chain.size());
            } else if (t >= hi - slack) {
                atEnd = i + 1 < n;
            } else {
                on.push_back(p);
            }
        }
        std::vector<std::unique_ptr<ZkDbCurve>> cut;
        if (on.empty() || curve->getSplitCurves(on, cut) != Zkad::eOk || cut.empty()) {
            chain.push_back({copySegment(), nullptr, ZkGeVector3d()});
        } else {
            for (size_t k = 0; k < cut.size(); ++k) {
                std::unique_ptr<ZkGeCurve3d> ge = cut[k]->getGeCurve();
                if (!ge) continue;
                ge->transformBy(toSetter);
                if (k > 0) breaks.insert(chain.size());
                chain.push_back({copySegment(), std::move(ge), frame * segment->getNormal()});
            }
        }
        // A point at this segment's end breaks before the next segment's first entry.
        if (atEnd) breaks.insert(chain.size());
    }
    breaks.erase(0);
    breaks.erase(chain.size());
    return chain;
}

// A new definition (in no drawing) that starts as a copy of base, so that its style, profiles
// and legs are the fitting's, holding the segments given in order. Null when it cannot be made.
std::unique_ptr<TevbDbFittingDef> cutDefinition(ZkDbDatabase* db, const TevbDbFittingDef* base,
                                                std::vector<CutSegment>::iterator first,
                                                std::vector<CutSegment>::iterator last) {
    auto def = std::make_unique<TevbDbFittingDef>();
    def->setDatabaseDefaults(db);
    if (def->getImpForWrite()->copyFrom(base->getImpForRead()) != Zkad::eOk) return nullptr;
    // The copy keeps the frame it has: marked placed, the first piece written does not move it.
    TevbImpFittingDef* defImp = def->getImpForWrite();
    defImp->setFramePlaced(true);
    if (defImp->removeAllSegments() != Zkad::eOk) return nullptr;
    for (auto it = first; it != last; ++it) {
        if (defImp->appendSegment(it->sweep.get()) != Zkad::eOk) return nullptr;
        it->sweep.release();
        if (it->path && writePiece(def.get(), defImp->getSegmentCount() - 1, it->path, it->up,
                                   false) != Zkad::eOk)
            return nullptr;
    }
    return def;
}

// Adds the definition to the dictionary under name followed by the first free number; its id.
Zkad::ErrorStatus addCutDefinition(TevbDictFittingDef& dict, const std::string& name,
                                   std::unique_ptr<TevbDbFittingDef>& def, ZkDbObjectId& id) {
    std::string newName;
    for (int k = 1; newName.empty(); ++k) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%s%d", name.c_str(), k);
        if (!dict.has(buffer)) newName = buffer;
    }
    if (dict.add(newName, def.get(), id) != Zkad::eOk) return Zkad::eInvalidInput;
    def.release()->close();
    return Zkad::eOk;
}

// The definitions a split that fails part-way added go again.
void eraseDefinitions(const std::vector<ZkDbObjectId>& ids) {
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
        if (def) def->erase();
    }
}

} // namespace

Zkad::ErrorStatus
TevbDbFitting::getSplitCurves(const std::vector<double>& params,
                              std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const {
    // Under the break and trim commands the fitting is cut into copies, one per stretch of its
    // chain between two cuts; otherwise one copy holds every piece in order.
    const bool cutting = tevbSplitCommandMode() != 0;
    std::vector<ZkGePoint3d> points;
    for (double t : params) {
        ZkGePoint3d p;
        if (getPointAtParam(t, p) == Zkad::eOk) points.push_back(p);
    }
    const TevbImpFitting* imp = getImpForRead();
    // A fitting not yet in a drawing splits into the working drawing's dictionary.
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    if (!imp || !db) return Zkad::eInvalidInput;
    TevbDictFittingDef dict(db);
    if (!dict.isUsable()) return Zkad::eInvalidInput;
    std::string name;
    for (const std::string& n : dict.names()) {
        ZkDbObjectId id;
        if (dict.getAt(n, id) == Zkad::eOk && id == imp->getFittingDefId()) name = n;
    }
    if (name.empty()) return Zkad::eInvalidInput;
    TevbDbFittingDef* base = imp->openFittingDef();
    if (!base) return Zkad::eInvalidInput;
    std::set<size_t> breaks;
    std::vector<CutSegment> chain = cutSegments(this, base, points, breaks);
    // Points that part nothing break nothing: the fitting stays as it is, and nothing is made.
    if (cutting && breaks.empty()) {
        base->close();
        return Zkad::eInvalidInput;
    }
    // The stretches of the chain each copy takes: the whole chain outside break and trim.
    std::vector<size_t> starts{0};
    if (cutting) starts.insert(starts.end(), breaks.begin(), breaks.end());
    starts.push_back(chain.size());
    std::vector<std::unique_ptr<TevbDbFittingDef>> defs;
    for (size_t k = 0; k + 1 < starts.size(); ++k) {
        defs.push_back(cutDefinition(db, base, chain.begin() + static_cast<ptrdiff_t>(starts[k]),
                                     chain.begin() + static_cast<ptrdiff_t>(starts[k + 1])));
        if (!defs.back()) break;
    }
    base->close();
    std::vector<ZkDbObjectId> added;
    for (std::unique_ptr<TevbDbFittingDef>& def : defs) {
        ZkDbObjectId id;
        if (!def || addCutDefinition(dict, name, def, id) != Zkad::eOk) {
            eraseDefinitions(added);
            return Zkad::eInvalidInput;
        }
        added.push_back(id);
    }
    // Each copy takes its new definition itself: no other fitting can.
    std::vector<std::unique_ptr<ZkDbCurve>> copies;
    for (const ZkDbObjectId& id : added) {
        std::unique_ptr<ZkDbObject> copy(clone());
        auto* fitting = TevbDbFitting::cast(copy.get());
        if (!fitting || fitting->getImpForWrite()->setFittingDefId(id) != Zkad::eOk) {
            eraseDefinitions(added);
            return Zkad::eInvalidInput;
        }
        copy.release();
        copies.emplace_back(fitting);
    }
    for (std::unique_ptr<ZkDbCurve>& copy : copies)
        pieces.push_back(std::move(copy));
    return Zkad::eOk;
}

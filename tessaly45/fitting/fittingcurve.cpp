// The fitting as a curve: the host's curve queries answered over the chain of its definition's
// segment curves (family/chaincurve.h), and the host's edits (offset, split, extend) answered
// the fitting's way.
//
// The fitting gives the chain walk its pieces: how many, one piece as a temporary host curve,
// one piece written back into a definition.

#include "tessaly45/fitting/fitting.h"

#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/curve.h"
#include "zk/ge/curve3d.h"
#include "zk/ui/output.h"

#include <cmath>
#include <cstdio>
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

void printHint(const char* text) {
    zkuiPrintf("%s", text);
}

bool commandIs(const char* name) {
    return tevFrameworkManager()->commandName() == name;
}

} // namespace

std::unique_ptr<TevbCurveChain> TevbDbFitting::curveChain() const {
    return std::make_unique<FittingChain>(this);
}

Zkad::ErrorStatus
TevbDbFitting::getOffsetCurves(double distance,
                               std::vector<std::unique_ptr<ZkDbCurve>>& offsets) const {
    if (commandIs("OFFSET")) printHint("\nA fitting is offset as a copy moved along its Y axis.");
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
    if (commandIs("EXTEND")) printHint("\nA fitting cannot be extended.");
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus
TevbDbFitting::getSplitCurves(const std::vector<double>& params,
                              std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const {
    // Under the break and trim commands a fitting stays whole: cutting it would hand back
    // copies that lie on top of each other.
    if (commandIs("BREAK") || commandIs("TRIM")) {
        printHint(commandIs("BREAK") ? "\nA fitting cannot be broken."
                                     : "\nA fitting cannot be trimmed.");
        return Zkad::eInvalidInput;
    }
    std::vector<ZkGePoint3d> points;
    for (double t : params) {
        ZkGePoint3d p;
        if (getPointAtParam(t, p) == Zkad::eOk) points.push_back(p);
    }
    const TevbImpFitting* imp = getImpForRead();
    ZkDbDatabase* db = database();
    if (!imp || !db) return Zkad::eInvalidInput;
    TevbDictFittingDef dict(db);
    if (!dict.isUsable()) return Zkad::eInvalidInput;
    std::string name;
    for (const std::string& n : dict.names()) {
        ZkDbObjectId id;
        if (dict.getAt(n, id) == Zkad::eOk && id == imp->getFittingDefId()) name = n;
    }
    if (name.empty()) return Zkad::eInvalidInput;
    std::string newName;
    for (int k = 1; newName.empty(); ++k) {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%s%d", name.c_str(), k);
        if (!dict.has(buffer)) newName = buffer;
    }
    // The new definition starts as a copy of the fitting's, so that its style, profiles and
    // legs are the fitting's; the cut pieces replace its segments.
    TevbDbFittingDef* old = imp->openFittingDef();
    if (!old) return Zkad::eInvalidInput;
    auto* def = new TevbDbFittingDef;
    def->setDatabaseDefaults(db);
    Zkad::ErrorStatus es = def->getImpForWrite()->copyFrom(old->getImpForRead());
    old->close();
    if (es != Zkad::eOk) {
        delete def;
        return es;
    }
    // The definition's segment setter takes curves in the coordinates its frame places them in
    // and brings them back through the frame. A cut piece, placed by the fitting, goes back
    // through the fitting's placement into definition coordinates and out through the frame.
    // The copy keeps the frame it has: marked placed, the first piece written does not move it.
    TevbImpFittingDef* defImp = def->getImpForWrite();
    ZkGeMatrix3d frame;
    defImp->getFrame(frame);
    defImp->setFramePlaced(true);
    const ZkGeMatrix3d toSetter = frame * imp->coordSystem().inverse();
    // The new chain in order: each segment, or in its place the pieces cut from it, each piece
    // with its segment's sweep data.
    struct Entry {
        std::unique_ptr<TevbGeCurveSweep> sweep;
        std::unique_ptr<ZkGeCurve3d> path; // null: the segment as it was
        ZkGeVector3d up;
    };
    std::vector<Entry> chain;
    const int32_t n = fittingPieceCount(this);
    for (int32_t i = 0; i < n; ++i) {
        const TevbGeCurveSweep* segment = defImp->getSegment(i);
        if (!segment) continue;
        auto copySegment = [&] {
            auto sweep = std::make_unique<TevbGeCurveSweep>();
            sweep->copyFrom(segment);
            return sweep;
        };
        std::unique_ptr<ZkDbCurve> curve = fittingPieceCurve(this, i);
        std::vector<std::unique_ptr<ZkDbCurve>> cut;
        std::vector<ZkGePoint3d> on;
        for (const ZkGePoint3d& p : points) {
            ZkGePoint3d near;
            if (curve && curve->getClosestPointTo(p, near) == Zkad::eOk && near.isEqualTo(p))
                on.push_back(p);
        }
        if (on.empty() || curve->getSplitCurves(on, cut) != Zkad::eOk || cut.empty()) {
            chain.push_back({copySegment(), nullptr, ZkGeVector3d()});
            continue;
        }
        for (const std::unique_ptr<ZkDbCurve>& piece : cut) {
            std::unique_ptr<ZkGeCurve3d> ge = piece->getGeCurve();
            if (!ge) continue;
            ge->transformBy(toSetter);
            chain.push_back({copySegment(), std::move(ge), frame * segment->getNormal()});
        }
    }
    es = defImp->removeAllSegments();
    for (Entry& entry : chain) {
        if (es != Zkad::eOk) break;
        es = defImp->appendSegment(entry.sweep.get());
        if (es != Zkad::eOk) break;
        entry.sweep.release();
        if (entry.path)
            es = writePiece(def, defImp->getSegmentCount() - 1, entry.path, entry.up, false);
    }
    if (es != Zkad::eOk) {
        delete def;
        return es;
    }
    ZkDbObjectId newId;
    if (dict.add(newName, def, newId) != Zkad::eOk) {
        delete def;
        return Zkad::eInvalidInput;
    }
    def->close();
    std::unique_ptr<ZkDbObject> copy(clone());
    auto* fitting = TevbDbFitting::cast(copy.get());
    if (!fitting) return Zkad::eInvalidInput;
    // The copy the split returns takes the new definition itself: no other fitting can.
    es = fitting->getImpForWrite()->setFittingDefId(newId);
    if (es != Zkad::eOk) return es;
    copy.release();
    pieces.emplace_back(fitting);
    return Zkad::eOk;
}

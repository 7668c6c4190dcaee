// The run's curve edits: the rebuild on a curve that every edit comes down to, offset and split
// copies, extension, trimming and the break of a run in two.

#include "tessaly45/run/runedits.h"
#include "zk/ge/finite.h"

#include "tessaly45/family/endgap.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/segment.h"
#include "tevbase/anchor.h"
#include "tevbase/curvetools.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/layoutaccess.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

namespace {

const TevbRunAnchorHooks* gAnchorHooks = nullptr;

double pointTol() {
    return ZkGeContext::gTol.equalPoint();
}

std::unique_ptr<ZkGeCurve3d> pathCurveOf(const TevbDbSegment* run) {
    const TevbImpSegment* imp = run->getImpForRead();
    return imp ? imp->getPathCurve() : nullptr;
}

ZkGeVector3d runNormal(const TevbDbSegment* run) {
    const TevbImpSegment* imp = run->getImpForRead();
    return imp ? imp->normal() : ZkGeVector3d(0.0, 0.0, 1.0);
}

// A copy of the run that belongs to no drawing, filed across through the copy filer (so it
// carries no end connections).
std::unique_ptr<TevbDbSegment> cloneRun(const TevbDbSegment* run) {
    ZkDbObject* copy = run->clone();
    TevbDbSegment* segment = TevbDbSegment::cast(copy);
    if (!segment) {
        delete copy;
        return nullptr;
    }
    return std::unique_ptr<TevbDbSegment>(segment);
}

void reattach(TevbDbSegment* run, TevbDbSegment* newRun,
              const TevbAnchoredObjectRecordArray& records) {
    if (!gAnchorHooks || !gAnchorHooks->reattach || records.empty()) return;
    std::vector<TevbDbSegment*> runs{run};
    if (newRun) runs.push_back(newRun);
    gAnchorHooks->reattach(runs, records);
}

} // namespace

const TevbRunAnchorHooks* tevbSetRunAnchorHooks(const TevbRunAnchorHooks* hooks) {
    const TevbRunAnchorHooks* before = gAnchorHooks;
    gAnchorHooks = hooks;
    return before;
}

Zkad::ErrorStatus TevbDbSegment::rebuildOnCurve(std::unique_ptr<ZkGeCurve3d> curve,
                                                const ZkGeVector3d& normal) {
    if (!curve) return Zkad::eInvalidInput;
    if (tevIsOnLockedLayer(this)) return Zkad::eOnLockedLayer;
    const ZkGeVector3d n = normal.normal();
    ZkGePoint3d origin;
    ZkGeVector3d x, z;
    bool reversed = false;
    if (curve->type() == ZkGe::kLineSeg3d) {
        ZkGePoint3d s, e;
        curve->hasStartPoint(s);
        curve->hasEndPoint(e);
        if ((e - s).length() <= zkgePointTolAt(s, e)) return Zkad::eInvalidInput;
        const ZkGeVector3d d = (e - s).normal();
        origin = s;
        x = d;
        // The normal stands across the line, squared to it if the line's direction carries the
        // rounding of far coordinates, or the coordinate system would be refused and the run
        // left where it was.
        if (!tevbUpAcrossLine(d, n, z)) {
            // The normal given is not across the line: a perpendicular of the line serves.
            const ZkGeVector3d y = d.perpVector();
            z = d.crossProduct(y).normal();
        }
    } else if (curve->type() == ZkGe::kCircArc3d) {
        auto* arc = static_cast<ZkGeCircArc3d*>(curve.get());
        if (tevbArcTurnsAgainst(*arc, n)) {
            // The same arc run the other way: its old end becomes its start.
            reversed = true;
            const ZkGePoint3d newStart = arc->endPoint();
            const double sweep = arc->endAng() - arc->startAng();
            ZkGeCircArc3d turned(arc->center(), n, newStart - arc->center(), arc->radius(), 0.0,
                                 sweep);
            *arc = turned;
        }
        // The frame of an arc run: X along the arc's tangent line at its start (which points
        // against the arc), Y = normal x X from the centre to the start, Z the normal; the path
        // then starts along +Y. The run's ends following their connections build the same
        // frame, so an arc run sits the same whichever of the two rebuilt it last.
        ZkGeInterval interval;
        arc->getInterval(interval);
        const ZkGeVector3d t = -arc->firstDeriv(interval.lowerBound());
        if (t.isZeroLength()) return Zkad::eInvalidInput;
        origin = arc->center();
        x = t.normal();
        z = arc->normal().normal();
    } else {
        return Zkad::eInvalidInput;
    }
    TevbImpSegment* imp = getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    const ZkGeVector3d y = z.crossProduct(x).normal();
    ZkGeMatrix3d frame;
    frame.setCoordSystem(origin, x, y, z);
    std::unique_ptr<ZkGeCurve3d> local = curve->copy();
    local->transformBy(frame.inverse());
    Zkad::ErrorStatus es = imp->setCoordSystem(frame);
    if (es != Zkad::eOk) return es;
    TevbGeCurveSweep* sweep = imp->getCurveSweep();
    if (!sweep) return Zkad::eInvalidInput;
    es = sweep->setPathFromCurve(local, ZkGeVector3d(0.0, 0.0, 1.0));
    if (es != Zkad::eOk) return es;
    imp->setArcReversed(reversed);
    imp->invalidateCache();
    imp->recordGraphicsModified();
    recordGraphicsModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbDbSegment::getOffsetCurves(double distance,
                               std::vector<std::unique_ptr<ZkDbCurve>>& offsets) const {
    std::unique_ptr<ZkGeCurve3d> path = pathCurveOf(this);
    if (!path) return Zkad::eInvalidInput;
    if (tevIsOnLockedLayer(this)) return Zkad::eOnLockedLayer;
    const ZkGeVector3d n = runNormal(this);
    if (path->type() == ZkGe::kCircArc3d &&
        !static_cast<const ZkGeCircArc3d*>(path.get())->normal().isEqualTo(n))
        distance = -distance;
    std::unique_ptr<ZkGeCurve3d> moved = tevOffsetCurveInPlane(*path, distance, n);
    if (!moved) return Zkad::eOk;
    std::unique_ptr<TevbDbSegment> copy = cloneRun(this);
    if (!copy) return Zkad::eInvalidInput;
    // A copy whose rebuild fails is not handed out: it would lie on top of the run.
    const Zkad::ErrorStatus es = copy->rebuildOnCurve(std::move(moved), runNormal(copy.get()));
    if (es != Zkad::eOk) return es;
    offsets.push_back(std::move(copy));
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbDbSegment::getSplitCurves(const std::vector<double>& params,
                              std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const {
    std::unique_ptr<ZkDbCurve> geometry = getLayoutToolGeometry();
    if (!geometry) return Zkad::eInvalidInput;
    if (tevIsOnLockedLayer(this)) return Zkad::eOnLockedLayer;
    std::vector<std::unique_ptr<ZkDbCurve>> hostPieces;
    Zkad::ErrorStatus es = geometry->getSplitCurves(params, hostPieces);
    if (es != Zkad::eOk) return es;
    const ZkGeVector3d n = runNormal(this);
    std::vector<std::unique_ptr<ZkDbCurve>> made;
    for (const std::unique_ptr<ZkDbCurve>& piece : hostPieces) {
        std::unique_ptr<ZkGeCurve3d> curve = piece->getGeCurve();
        if (!curve) continue;
        std::unique_ptr<TevbDbSegment> copy = cloneRun(this);
        if (!copy) return Zkad::eInvalidInput;
        es = copy->rebuildOnCurve(std::move(curve), n);
        if (es != Zkad::eOk) return es;
        made.push_back(std::move(copy));
    }
    const TevbImpSegment* imp = getImpForRead();
    if (imp && imp->isConnected()) {
        const ZkGePoint3d s = imp->getStartPoint(), e = imp->getEndPoint();
        ZkDbObjectId startId, endId;
        uint32_t startIndex = 0, endIndex = 0;
        imp->getStartConnection(startId, startIndex);
        imp->getEndConnection(endId, endIndex);
        for (const std::unique_ptr<ZkDbCurve>& piece : made) {
            TevbImpSegment* p = static_cast<TevbDbSegment*>(piece.get())->getImpForWrite();
            if (!p) continue;
            const ZkGePoint3d ps = p->getStartPoint(), pe = p->getEndPoint();
            if ((ps - s).length() <= zkgePointTolAt(ps, s) ||
                (pe - s).length() <= zkgePointTolAt(pe, s)) {
                p->setStartConnection(startId, startIndex);
                p->setConnected(true);
            }
            if ((ps - e).length() <= zkgePointTolAt(ps, e) ||
                (pe - e).length() <= zkgePointTolAt(pe, e)) {
                p->setEndConnection(endId, endIndex);
                p->setConnected(true);
            }
        }
    }
    for (std::unique_ptr<ZkDbCurve>& piece : made)
        pieces.push_back(std::move(piece));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbSegment::extend(bool start, const ZkGePoint3d& point) {
    if (!zkgeUsable(point)) return Zkad::eInvalidInput;
    std::unique_ptr<ZkGeCurve3d> path = pathCurveOf(this);
    if (!path) return Zkad::eInvalidInput;
    ZkGePoint3d s, e;
    path->hasStartPoint(s);
    path->hasEndPoint(e);
    if (path->type() == ZkGe::kLineSeg3d) {
        const ZkGePoint3d fixed = start ? e : s;
        if (zkgeSamePoint(point, fixed)) return Zkad::eInvalidInput;
        // The point must lie on the ray from the fixed end through the moving one.
        if (!tevbOnRayFrom(fixed, start ? s : e, point)) return Zkad::eInvalidInput;
        std::unique_ptr<ZkGeCurve3d> line = start ? std::make_unique<ZkGeLineSeg3d>(point, e)
                                                  : std::make_unique<ZkGeLineSeg3d>(s, point);
        return rebuildOnCurve(std::move(line), runNormal(this));
    }
    if (path->type() != ZkGe::kCircArc3d) return Zkad::eInvalidInput;
    const auto* arc = static_cast<const ZkGeCircArc3d*>(path.get());
    const ZkGePoint3d m = tevArcInteriorPoint(*arc, !start);
    const ZkGePoint3d a = start ? point : s;
    const ZkGePoint3d c = start ? e : point;
    if (zkgeSamePoint(a, m) || zkgeSamePoint(c, m) || zkgeSamePoint(a, c))
        return Zkad::eInvalidInput;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    auto through = std::make_unique<ZkGeCircArc3d>();
    through->set(a, m, c, error);
    if (error != ZkGe::kOk) return Zkad::eInvalidInput;
    return rebuildOnCurve(std::move(through), runNormal(this));
}

Zkad::ErrorStatus TevbDbSegment::extend(double param) {
    if (!zkgeUsable(param)) return Zkad::eInvalidInput;
    std::unique_ptr<ZkDbCurve> geometry = getLayoutToolGeometry();
    if (!geometry) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = geometry->extend(param);
    if (es != Zkad::eOk) return es;
    std::unique_ptr<ZkGeCurve3d> curve = geometry->getGeCurve();
    if (!curve) return Zkad::eInvalidInput;
    return rebuildOnCurve(std::move(curve), runNormal(this));
}

Zkad::ErrorStatus TevbDbSegment::trimByLength(bool fromStart, double length) {
    std::unique_ptr<ZkGeCurve3d> path = pathCurveOf(this);
    if (!path) return Zkad::eInvalidInput;
    ZkGeInterval range;
    path->getInterval(range);
    const double a = range.lowerBound(), b = range.upperBound();
    const double from = fromStart ? path->paramAtLength(a, length, true, pointTol()) : a;
    const double to = fromStart ? b : path->paramAtLength(b, length, false, pointTol());
    std::unique_ptr<ZkGeCurve3d> bounded;
    if (path->type() == ZkGe::kLineSeg3d) {
        bounded = std::make_unique<ZkGeLineSeg3d>(path->evalPoint(from), path->evalPoint(to));
    } else if (path->type() == ZkGe::kCircArc3d) {
        auto arc = std::make_unique<ZkGeCircArc3d>(*static_cast<const ZkGeCircArc3d*>(path.get()));
        arc->setAngles(from, to);
        bounded = std::move(arc);
    }
    if (!bounded) return Zkad::eInvalidInput;
    return rebuildOnCurve(std::move(bounded), runNormal(this));
}

Zkad::ErrorStatus
TevbDbSegment::splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    if (points.empty()) return Zkad::eInvalidInput;
    std::unique_ptr<ZkGeCurve3d> path = pathCurveOf(this);
    if (!path) return Zkad::eInvalidInput;
    // The path as the outline shows it: shortened (or lengthened) at each end joined to a
    // takeoff fitting by that fitting's gap. A point off it (in a gap too) cuts nothing; when
    // none lies on it the whole path comes back.
    std::unique_ptr<ZkGeCurve3d> gapped = path->copy();
    tevbApplyEndGapEitherEnd(this, gapped.get());
    bool cut = false;
    const Zkad::ErrorStatus es = tevbSplitPathAtPoints(*gapped, points, curves, cut);
    if (es == Zkad::eOk && !cut) curves.push_back(std::move(path));
    return es;
}

Zkad::ErrorStatus TevbDbSegment::breakAtPoint(const ZkGePoint3d& point, ZkDbObjectId& newId) {
    newId = ZkDbObjectId();
    std::unique_ptr<ZkGeCurve3d> path = pathCurveOf(this);
    if (!path) return Zkad::eInvalidInput;
    ZkGePoint3d s, e;
    path->hasStartPoint(s);
    path->hasEndPoint(e);
    if (!path->isOn(point, zkgeTolAtMagnitude(zkgeMagnitude(point))) || zkgeSamePoint(point, s) ||
        zkgeSamePoint(point, e))
        return Zkad::eInvalidInput;

    TevbAnchoredObjectRecordArray records;
    if (gAnchorHooks && gAnchorHooks->collect) gAnchorHooks->collect(this, records);
    const ZkGePoint3d q = path->closestPointTo(point);

    TevWriteUpgrade upgrade(this);
    if (!upgrade.ok()) {
        reattach(this, nullptr, records);
        return Zkad::eNotOpenForWrite;
    }
    // The new run would join the drawing on this run's layer: a locked one refuses it, as
    // adding any new member does. Asked before the run is made, so that making it (the defaults
    // of the drawing it takes) leaves nothing behind.
    if (tevIsOnLockedLayer(this)) {
        reattach(this, nullptr, records);
        return Zkad::eNullObjectId;
    }
    ZkDbDatabase* db = database();
    ZkRxObject* made = isA()->create();
    auto* newRun = TevbDbSegment::cast(made);
    if (!newRun || !db) {
        delete made;
        reattach(this, nullptr, records);
        return Zkad::eNullObjectId;
    }
    newRun->setDatabaseDefaults(db);
    TevbImpSegment* newImp = newRun->getImpForWrite();
    const TevbImpSegment* source = getImpForRead();
    if (!newImp || !source || newImp->copyFrom(source) != Zkad::eOk) {
        delete newRun;
        reattach(this, nullptr, records);
        return Zkad::eNullObjectId;
    }
    newRun->setLayer(layer());
    // The new run joins the space that holds this run; nothing of this run has changed before
    // it is in.
    ZkDbBlockTableRecord* space = nullptr;
    ZkDbObjectId owner = ownerId();
    if (owner.isNull() ||
        zkdbOpenObject(space, owner, ZkDb::kForWrite) != Zkad::eOk) {
        delete newRun;
        reattach(this, nullptr, records);
        return Zkad::eNullObjectId;
    }
    // The cut ends are free: the new run keeps the old end's connection, this run its start's.
    newImp->setStartConnection(ZkDbObjectId(), 0);
    const Zkad::ErrorStatus added = space->appendZkDbEntity(newId, newRun);
    space->close();
    if (added != Zkad::eOk) {
        delete newRun;
        newId = ZkDbObjectId();
        reattach(this, nullptr, records);
        return Zkad::eNullObjectId;
    }
    if (TevbImpSegment* imp = getImpForWrite()) imp->setEndConnection(ZkDbObjectId(), 0);
    const Zkad::ErrorStatus moved = newRun->extend(true, q);
    newRun->close();
    if (moved == Zkad::eOk) extend(false, q);

    TevbDbSegment* reopened = nullptr;
    const Zkad::ErrorStatus es = TevbDbSegment::openAndCast(reopened, newId, ZkDb::kForWrite);
    reattach(this, es == Zkad::eOk ? reopened : nullptr, records);
    if (reopened) reopened->close();
    return es;
}

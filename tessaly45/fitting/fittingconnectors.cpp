// The fitting's connections and placement: everything it reads from its definition's segments
// (connection numbers, points, directions and profiles, the segment curves, the extents) and
// the style that chooses the definition.

#include "tessaly45/base/tolerance.h"
#include "tessaly45/fitting/fitting.h"

#include "tessaly45/family/sweepchain.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/member/nearestconnector.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/dict.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/profile.h"
#include "zk/db/curve.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/rx/dictionary.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

namespace {

// The answer for a connection number the definition does not have.
constexpr Zkad::ErrorStatus kNoSuchConnection = Zkad::eKeyNotFound;

// A definition open for read for one scope.
class DefOpen {
public:
    explicit DefOpen(TevbDbFittingDef* def) : def_(def) {}
    ~DefOpen() {
        if (def_) def_->close();
    }
    DefOpen(const DefOpen&) = delete;
    DefOpen& operator=(const DefOpen&) = delete;
    const TevbDbFittingDef* operator->() const { return def_; }
    const TevbDbFittingDef* get() const { return def_; }
    explicit operator bool() const { return def_ != nullptr; }

private:
    TevbDbFittingDef* def_;
};

TevbDbFittingDef* openDef(const ZkDbObjectId& id) {
    TevbDbFittingDef* def = nullptr;
    if (id.isNull() || TevbDbFittingDef::openAndCast(def, id, ZkDb::kForRead) != Zkad::eOk)
        return nullptr;
    return def;
}

// The segment and end that carry connection n: numbered from 1 in segment order, the start
// before the end of each segment.
struct ConnectionEnd {
    int32_t segment = -1;
    bool atStart = false;
    const TevbGeCurveSweep* sweep = nullptr;
};

ConnectionEnd findConnection(const TevbDbFittingDef* def, int32_t n) {
    ConnectionEnd found;
    int32_t k = 0;
    for (int32_t i = 0; i < def->getSegmentCount(); ++i) {
        const TevbGeCurveSweep* s = def->getSegment(i);
        if (!s) continue;
        if (s->isStartConnection() && ++k == n) return {i, true, s};
        if (s->isEndConnection() && ++k == n) return {i, false, s};
    }
    return found;
}

// The direction out of the segment at a connection end, in definition coordinates
// (tevbSweepOutward); false when there is none.
bool connectionDirection(const TevbGeCurveSweep& sweep, bool atStart, ZkGeVector3d& direction) {
    const ZkGeVector3d d = tevbSweepOutward(sweep, !atStart);
    if (d.isZeroLength()) return false;
    direction = d;
    return true;
}

// The X axis of a connection: the X axis turned about Z by the end's rotation, then carried
// into the plane of the (unplaced) direction.
ZkGeVector3d connectionXDirection(double rotation, const ZkGeVector3d& direction) {
    ZkGeVector3d x = ZkGeVector3d::kXAxis;
    if (std::fabs(rotation) > kTevbTolerance) x.rotateBy(rotation, ZkGeVector3d::kZAxis);
    x.transformBy(tevMatrixFromNormal(direction));
    return x;
}

bool hasNumber(const TevbDbFittingDef* def, int32_t n) {
    std::vector<int32_t> numbers;
    if (def->getConnectionNumbers(numbers) != Zkad::eOk) return false;
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Connection points

bool TevbImpFitting::definitionPoint(const TevbDbFittingDef* def, int32_t n, ZkGePoint3d& point,
                                     bool alongChain) const {
    if (!hasNumber(def, n)) return false;
    def->getConnectionPoint(n, point);
    if (!alongChain || takeoffs_.isEmpty()) return true;
    // A connection where the takeoff chain starts moves to where it ends, and the reverse.
    ZkGePoint3d start, end;
    takeoffChainEnds(start, end);
    if (zkgeSamePoint(start, point))
        point = end;
    else if (zkgeSamePoint(end, point))
        point = start;
    return true;
}

Zkad::ErrorStatus TevbImpFitting::getConnectorIndices(std::vector<int32_t>& indices) const {
    DefOpen def(openFittingDef());
    if (!def) return Zkad::eInvalidInput;
    std::vector<int32_t> numbers;
    Zkad::ErrorStatus es = def->getConnectionNumbers(numbers);
    if (es != Zkad::eOk) return es;
    indices.insert(indices.end(), numbers.begin(), numbers.end());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFitting::placedConnectionPoint(int32_t number, ZkGePoint3d& point,
                                                        bool alongChain) const {
    DefOpen def(openFittingDef());
    if (!def) return Zkad::eInvalidInput;
    ZkGePoint3d p = point;
    // A number the definition does not have is no connector: the answer says so (the point is
    // left as it was), so that whoever joined it sees the connector gone.
    if (!definitionPoint(def.get(), number, p, alongChain)) return kNoSuchConnection;
    p.transformBy(placement());
    point = p;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFitting::getConnectorPoint(int32_t number, ZkGePoint3d& point) const {
    return placedConnectionPoint(number, point, true);
}

Zkad::ErrorStatus TevbImpFitting::getLayoutPoint(int32_t number, ZkGePoint3d& point) const {
    return placedConnectionPoint(number, point, false);
}

Zkad::ErrorStatus TevbImpFitting::getEndPoints(std::vector<ZkGePoint3d>& points) const {
    DefOpen def(openFittingDef());
    if (!def) return Zkad::eInvalidInput;
    std::vector<int32_t> numbers;
    Zkad::ErrorStatus es = def->getConnectionNumbers(numbers);
    if (es != Zkad::eOk) return es;
    const ZkGeMatrix3d m = placement();
    for (int32_t n : numbers) {
        ZkGePoint3d p;
        if (!definitionPoint(def.get(), n, p)) continue;
        p.transformBy(m);
        points.push_back(p);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFitting::getConnectionPoints(std::vector<ZkGePoint3d>& points) const {
    const bool takeoff = usesTakeoff_ && !takeoffDefId_.isNull();
    DefOpen def(takeoff ? openDef(takeoffDefId_) : openFittingDef());
    if (!def) return Zkad::eInvalidInput;
    std::vector<int32_t> numbers;
    Zkad::ErrorStatus es = def->getConnectionNumbers(numbers);
    if (es != Zkad::eOk) return es;
    const ZkGeMatrix3d m = placement();
    const ZkGeMatrix3d frame = getTakeoffFrame();
    for (int32_t n : numbers) {
        ZkGePoint3d p;
        if (!definitionPoint(def.get(), n, p)) continue;
        if (takeoff) p.transformBy(frame);
        p.transformBy(m);
        points.push_back(p);
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Connection frames

Zkad::ErrorStatus TevbImpFitting::getConnectorProfile(int32_t number, ZkDbObjectId& profileId,
                                                      ZkGeVector3d& direction,
                                                      ZkGeVector3d& xDirection) const {
    ZkDbObjectId styleId;
    ConnectionEnd end;
    ZkGeVector3d local;
    double rotation = 0.0;
    {
        DefOpen def(openFittingDef());
        if (!def) return Zkad::eInvalidInput;
        end = findConnection(def.get(), number);
        if (!end.sweep) return Zkad::eInvalidInput;
        if (!connectionDirection(*end.sweep, end.atStart, local)) return Zkad::eInvalidInput;
        styleId = def->getFittingStyleId();
        rotation = end.atStart ? end.sweep->getStartRotation() : end.sweep->getEndRotation();
    }
    const ZkGeMatrix3d m = placement();
    direction = local;
    direction.transformBy(m);
    xDirection = connectionXDirection(rotation, local);
    xDirection.transformBy(m);
    TevbDbDictRecord* style = nullptr;
    if (styleId.isNull() ||
        TevbDbDictRecord::openAndCast(style, styleId, ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eInvalidInput;
    // The style keeps one record per segment of the definition.
    const Zkad::ErrorStatus asked = end.atStart ? style->getStartProfileId(end.segment, profileId)
                                                : style->getEndProfileId(end.segment, profileId);
    style->close();
    if (asked != Zkad::eOk) profileId = ZkDbObjectId();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpFitting::getConnectorMatrix(int32_t number, ZkGeMatrix3d& matrix) const {
    return tevbConnectorFrame(*this, number, matrix);
}

Zkad::ErrorStatus TevbImpFitting::getNearestConnector(
    const ZkGePoint3d& pick, ZkGePoint3d& point, int32_t& connectorIndex, ZkDbObjectId& systemId,
    ZkDbObjectId& profileId, ZkGeVector3d& direction, ZkGeVector3d& xDirection) const {
    std::vector<int32_t> numbers;
    if (getConnectorIndices(numbers) != Zkad::eOk) return Zkad::eInvalidInput;
    int32_t best = 0;
    {
        DefOpen def(openFittingDef());
        if (!def) return Zkad::eInvalidInput;
        const ZkGeMatrix3d m = placement();
        // Every connection's point counts, as the definition gives it (placed).
        Zkad::ErrorStatus last = Zkad::eOk;
        best = tevbNearestConnectorIndex(
            numbers, pick,
            [&](int32_t n, ZkGePoint3d& p) {
                def->getConnectionPoint(n, p);
                p.transformBy(m);
                return Zkad::eOk;
            },
            point, last);
    }
    connectorIndex = best;
    systemId = getSystemId();
    const Zkad::ErrorStatus es = getConnectorProfile(best, profileId, direction, xDirection);
    return es == Zkad::eOk || profileId.isNull() ? Zkad::eOk : Zkad::eInvalidInput;
}

// ---------------------------------------------------------------------------------------------
// Segment curves

int32_t TevbImpFitting::getBoundCurveCount() const {
    DefOpen def(openFittingDef());
    return def ? def->getSegmentCount() : 0;
}

std::unique_ptr<ZkGeCurve3d> TevbImpFitting::getBoundCurve(int32_t index) const {
    DefOpen def(openFittingDef());
    if (!def) return nullptr;
    if (index < 0 || index >= def->getSegmentCount()) index = 0;
    std::unique_ptr<ZkGeCurve3d> curve = def->getSegmentGeCurve(index);
    if (curve) curve->transformBy(placement());
    return curve;
}

std::unique_ptr<ZkGeCurve3d> TevbImpFitting::getPathCurve() const {
    return getBoundCurve(0);
}

std::unique_ptr<ZkDbCurve> TevbImpFitting::getBoundCurveEntity(int32_t index) const {
    std::unique_ptr<ZkGeCurve3d> curve = getBoundCurve(index);
    if (!curve) return nullptr;
    if (curve->type() == ZkGe::kCircArc3d &&
        !static_cast<const ZkGeCircArc3d&>(*curve).normal().isEqualTo(normal()))
        curve->reverseParam();
    return tevMakeDatabaseCurve(curve.get());
}

std::unique_ptr<ZkDbCurve> TevbImpFitting::getSegmentCurve(int32_t index) const {
    DefOpen def(openFittingDef());
    if (!def || index < 0) return nullptr;
    // The definition's rule: the count takes the last segment, beyond it the first.
    std::unique_ptr<ZkGeCurve3d> curve = def->getSegmentGeCurve(index);
    if (!curve) return nullptr;
    curve->transformBy(placement());
    return tevMakeDatabaseCurve(curve.get());
}

std::unique_ptr<TevLayoutGeometry> TevbImpFitting::getLayoutGeometry() const {
    auto geometry = std::make_unique<TevbPathLayoutGeometry>(getPathCurve(), nullptr);
    std::vector<int32_t> numbers;
    if (getConnectorIndices(numbers) == Zkad::eOk) {
        for (int32_t n : numbers) {
            ZkGePoint3d p;
            if (getConnectorPoint(n, p) != Zkad::eOk) continue;
            geometry->connectorIndices.push_back(n);
            geometry->connectorPoints.push_back(p);
        }
    }
    return geometry;
}

// ---------------------------------------------------------------------------------------------
// Definition queries

Zkad::ErrorStatus TevbImpFitting::getDimension(int32_t code, double& value) const {
    DefOpen def(openFittingDef());
    return def ? def->getDimension(code, value) : Zkad::eInvalidInput;
}

std::unique_ptr<TevProfile> TevbImpFitting::getSegmentStartProfile(int32_t index) const {
    DefOpen def(openFittingDef());
    const TevProfile* profile = def ? def->getSegmentStartProfile(index) : nullptr;
    return profile ? profile->copy() : nullptr;
}

std::unique_ptr<TevProfile> TevbImpFitting::getSegmentEndProfile(int32_t index) const {
    DefOpen def(openFittingDef());
    const TevProfile* profile = def ? def->getSegmentEndProfile(index) : nullptr;
    return profile ? profile->copy() : nullptr;
}

double TevbImpFitting::getSegmentStartRotation(int32_t index) const {
    DefOpen def(openFittingDef());
    return def ? def->getSegmentStartRotation(index) : 0.0;
}

double TevbImpFitting::getSegmentEndRotation(int32_t index) const {
    DefOpen def(openFittingDef());
    return def ? def->getSegmentEndRotation(index) : 0.0;
}

double TevbImpFitting::getSegmentStartJustificationSize(int32_t index) const {
    DefOpen def(openFittingDef());
    return def ? def->getSegmentStartJustificationSize(index) : 0.0;
}

double TevbImpFitting::getSegmentEndJustificationSize(int32_t index) const {
    DefOpen def(openFittingDef());
    return def ? def->getSegmentEndJustificationSize(index) : 0.0;
}

std::unique_ptr<TevbGeCurveSweep> TevbImpFitting::copyDefinitionSegment(int32_t index) const {
    DefOpen def(openFittingDef());
    const TevbGeCurveSweep* segment = def ? def->getSegment(index) : nullptr;
    if (!segment) return nullptr;
    auto copy = std::make_unique<TevbGeCurveSweep>();
    if (copy->copyFrom(segment) != Zkad::eOk) return nullptr;
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Extents

Zkad::ErrorStatus TevbImpFitting::getExtents(ZkGeBoundBlock3d& block) const {
    // The stored block is a kept value like the cells: it stands on the definitions it was made
    // from (the caller may hold the fitting for read).
    if (storedExtentsStand()) {
        block = boundBlock_;
        return Zkad::eOk;
    }
    ZkGeBoundBlock3d defBlock;
    {
        DefOpen def(openFittingDef());
        if (!def) return Zkad::eInvalidInput;
        Zkad::ErrorStatus es = def->getBoundBlock(defBlock);
        if (es != Zkad::eOk) return es;
    }
    if (takeoffs_.isEmpty()) {
        block = defBlock;
        return Zkad::eOk;
    }
    ZkGeBoundBlock3d grown(defBlock.getMinPoint(), defBlock.getMaxPoint());
    const ZkGePoint3d storedMin = boundBlock_.getMinPoint(), storedMax = boundBlock_.getMaxPoint();
    if (zkgeSamePoint(storedMin, ZkGePoint3d::kOrigin) ||
        zkgeSamePoint(storedMax, ZkGePoint3d::kOrigin)) {
        for (int32_t i = 0; i < takeoffs_.count(); ++i) {
            const TevbGeCurveSweep* s = getTakeoffSegment(i);
            ZkGeBoundBlock3d b;
            if (!s || s->getBoundBlock(b) != Zkad::eOk) continue;
            grown.extend(b.getMinPoint());
            grown.extend(b.getMaxPoint());
        }
    } else {
        grown.extend(storedMin);
        grown.extend(storedMax);
    }
    const ZkGePoint3d lo = grown.getMinPoint(), hi = grown.getMaxPoint();
    auto size = [](double v) { return std::fabs(v) <= kTevbTolerance ? 1.0 : v; };
    block.set(lo, ZkGeVector3d(size(hi.x - lo.x), 0, 0), ZkGeVector3d(0, size(hi.y - lo.y), 0),
              ZkGeVector3d(0, 0, size(hi.z - lo.z)));
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Style

Zkad::ErrorStatus TevbImpFitting::setStyleId(const ZkDbObjectId& id) {
    if (id.isNull()) return TevbImpBuildingServiceMember::setStyleId(id);
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    TevbDbFittingStyle* style = nullptr;
    if (TevbDbFittingStyle::openAndCast(style, id, ZkDb::kForRead) == Zkad::eOk) {
        // The definition named like the style, else the standard one, takes the style.
        std::string name;
        style->getName(name);
        ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
        TevbDictFittingDef dict(db);
        ZkDbObjectId defId;
        if (dict.isUsable() && dict.getAt(name, defId) != Zkad::eOk)
            dict.getAt(TevDict::standardName(), defId);
        if (!defId.isNull() && setFittingDefId(defId) == Zkad::eOk) {
            TevbDbFittingDef* def = nullptr;
            if (TevbDbFittingDef::openAndCast(def, defId, ZkDb::kForWrite) == Zkad::eOk) {
                def->setFittingStyleId(id);
                def->close();
            }
        }
        if (!takeoffs_.isEmpty()) {
            // The takeoff segments take the profile and rotation of the style's first record.
            ZkDbObjectId profileId;
            if (style->getStartProfileIdAt(0, profileId) != Zkad::eOk) profileId = ZkDbObjectId();
            const double rotation = style->getStartRotationAt(0);
            for (int32_t i = 0; i < takeoffs_.count(); ++i) {
                TevbGeCurveSweep* s = getTakeoffSegment(i);
                if (!s) continue;
                s->setStartProfileFromDef(profileId);
                s->setStartRotation(rotation);
            }
        }
        style->close();
    }
    if (usesTakeoff_ && !takeoffDefId_.isNull()) {
        // The frame is taken again against the definition the style chose.
        const ZkDbObjectId old = takeoffDefId_;
        if (assertWriteEnabled()) {
            takeoffDefId_ = ZkDbObjectId();
            setTakeoffDefinitionId(old);
        }
    }
    return TevbImpBuildingServiceMember::setStyleId(id);
}

// ---------------------------------------------------------------------------------------------
// Takeoff curve intervals

namespace {

// The curves of a definition's segments, each placed by m, cut at the points in list order
// (sorted along the curve by the caller). For each segment a fresh copy runs from the last cut
// (its start at first) to the segment's end: a point on that stretch closes the piece before it
// and becomes the next cut, and after the last point the rest of the stretch follows; a segment
// no point lies on comes whole. Each piece is a new curve of its own (a line runs from 0 to 1
// again, an arc keeps its angles), so that no piece reaches back over the one before it.
void cutSegmentCurves(const TevbDbFittingDef& def, const ZkGeMatrix3d& m,
                      const std::vector<ZkGePoint3d>& points,
                      std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    auto placed = [&](int32_t j) {
        std::unique_ptr<ZkGeCurve3d> c = def.getSegmentGeCurve(j);
        if (c) c->transformBy(m);
        return c;
    };
    const size_t n = points.size();
    for (int32_t j = 0; j < def.getSegmentCount(); ++j) {
        std::unique_ptr<ZkGeCurve3d> whole = placed(j);
        if (!whole) continue;
        ZkGeInterval interval;
        whole->getInterval(interval);
        double lo = interval.lowerBound();
        const double hi = interval.upperBound();
        bool found = false;
        for (size_t k = 0; k < n; ++k) {
            std::unique_ptr<ZkGeCurve3d> c = placed(j);
            double t = 0.0;
            // On the stretch still to cut: on the curve, and not before the last cut.
            if (c->isOn(points[k], t) && t >= lo - kTevbTolerance && t <= hi + kTevbTolerance) {
                found = true;
                t = std::min(std::max(t, lo), hi);
                tevbTrimPathCurve(*c, lo, t);
                curves.push_back(std::move(c));
                if (k + 1 == n) {
                    std::unique_ptr<ZkGeCurve3d> rest = placed(j);
                    tevbTrimPathCurve(*rest, t, hi);
                    curves.push_back(std::move(rest));
                }
                lo = t;
            } else if (k + 1 == n) {
                found = true;
                tevbTrimPathCurve(*c, lo, hi);
                curves.push_back(std::move(c));
            }
        }
        if (!found) curves.push_back(std::move(whole));
    }
}

} // namespace

Zkad::ErrorStatus
TevbImpFitting::getTakeoffCurveIntervals(const std::vector<ZkGePoint3d>& points,
                                         std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) const {
    if (takeoffDefId_.isNull()) return Zkad::eInvalidInput;
    TevbDbFittingDef* raw = nullptr;
    Zkad::ErrorStatus es = TevbDbFittingDef::openAndCast(raw, takeoffDefId_, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    DefOpen def(raw);
    cutSegmentCurves(*def.get(), placement() * getTakeoffFrame(), points, curves);
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbImpFitting::getCurveIntervals(const std::vector<ZkGePoint3d>& points,
                                  std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) const {
    DefOpen def(openFittingDef());
    if (!def) return Zkad::eInvalidInput;
    cutSegmentCurves(*def.get(), placement(), points, curves);
    return Zkad::eOk;
}

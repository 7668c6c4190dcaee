/*
 * Holds a profile as a work plane id and a list of geometry ids, and derives its outline, centre
 * and kind of shape from the geometries whenever asked; nothing derived is stored. Outline curves
 * are opened, copied out and chained end to end, and the joins between neighbours then tell a
 * circle, a rectangle or an oval from other shapes. centerPoint() and profileShape() call each
 * other, and the centre flag keeps that from running in a circle. The free functions at the end
 * open a profile by id to change its members or to find the dimensions that touch it.
 */
#include "zelcor45/objects/profile.h"

#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/profile.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/lineseg2d.h"

#include <algorithm>
#include <limits>

TEV_RX_DEFINE_FILED(TevbImpColProfile, TevbImpColObject, &TevbImpColProfile::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbColProfile, TevbDbColObject, &TevbDbColProfile::create)

namespace {

constexpr double kFullTurn = 6.283185307179586;
// Ends and directions of a standard shape's curves compare within this.
const ZkGeTol kShapeTol(0.001, 0.001);
// The tolerance of the reference point of a shape that is no standard one.
constexpr double kReferenceTolerance = 0.01;

ZkGePoint2d startOf(const ZkGeCurve2d& c) {
    return c.evalPoint(c.interval().lowerBound());
}
ZkGePoint2d endOf(const ZkGeCurve2d& c) {
    return c.evalPoint(c.interval().upperBound());
}
// The middle of the parameter range, which on an arc is the point halfway along it.
ZkGePoint2d midOf(const ZkGeCurve2d& c) {
    const ZkGeInterval range = c.interval();
    return c.evalPoint(0.5 * (range.lowerBound() + range.upperBound()));
}
bool same(const ZkGePoint2d& a, const ZkGePoint2d& b) {
    return a.isEqualTo(b, kShapeTol);
}

// Answers null for a missing curve as well as for one of another type, so callers can test both at
// once.
const ZkGeLineSeg2d* asLine(const ZkGeCurve2d* c) {
    return c && c->type() == ZkGe::kLineSeg2d ? static_cast<const ZkGeLineSeg2d*>(c) : nullptr;
}
const ZkGeCircArc2d* asArc(const ZkGeCurve2d* c) {
    return c && c->type() == ZkGe::kCircArc2d ? static_cast<const ZkGeCircArc2d*>(c) : nullptr;
}

// Runs a curve the other way: a line's ends swapped, an arc set through its end, its middle and
// its start.
void reverseCurve(ZkGeCurve2d& c) {
    if (c.type() == ZkGe::kLineSeg2d) {
        auto& line = static_cast<ZkGeLineSeg2d&>(c);
        const ZkGePoint2d start = line.startPoint(), end = line.endPoint();
        line.set(end, start);
        return;
    }
    if (c.type() == ZkGe::kCircArc2d) {
        auto& arc = static_cast<ZkGeCircArc2d&>(c);
        // All three points are read before set() overwrites the arc. Passing through the same
        // middle keeps the bulge on its side: a half circle from (1,0) over (0,1) to (-1,0)
        // becomes one from (-1,0) over (0,1) to (1,0).
        const ZkGePoint2d start = arc.startPoint(), middle = midOf(arc), end = arc.endPoint();
        ZkGe::ErrorCondition error = ZkGe::kOk;
        arc.set(end, middle, start, error);
        return;
    }
    c.reverseParam();
}

// A line and an open arc meeting at `at`, the line along the arc's tangent there.
bool lineAlongArc(const ZkGeLineSeg2d& line, const ZkGeCircArc2d& arc, const ZkGePoint2d& at) {
    const ZkGeVector2d tangent = arc.firstDeriv(arc.paramOf(at));
    const ZkGeVector2d along = line.endPoint() - line.startPoint();
    // A vector of no length has no direction to compare, so a collapsed line or a missing tangent
    // is no join.
    return !tangent.isZeroLength() && !along.isZeroLength() &&
           along.isParallelTo(tangent, kShapeTol);
}

// Accepts only joins where one curve ends and the other starts; start on start or end on end is
// refused, which is why the curves are chained and turned first. Both orders of the arguments test
// the same two pairs. lineFirst matters when line and arc touch at both ends, because the first
// pair that meets decides.
bool lineJoinsArc(const ZkGeLineSeg2d& line, const ZkGeCircArc2d& arc, bool lineFirst) {
    if (arc.isClosed()) return false;
    if (lineFirst) {
        if (same(line.startPoint(), arc.endPoint())) return lineAlongArc(line, arc, arc.endPoint());
        if (same(line.endPoint(), arc.startPoint()))
            return lineAlongArc(line, arc, arc.startPoint());
        return false;
    }
    if (same(arc.startPoint(), line.endPoint())) return lineAlongArc(line, arc, arc.startPoint());
    if (same(arc.endPoint(), line.startPoint())) return lineAlongArc(line, arc, arc.endPoint());
    return false;
}

// Two halves of one circle.
bool halvesOfOneCircle(const ZkGeCircArc2d& a, const ZkGeCircArc2d& b) {
    if (std::abs(a.radius() - b.radius()) > 0.001) return false;
    if (!same(a.center(), b.center())) return false;
    const ZkGePoint2d as = a.startPoint(), ae = a.endPoint();
    const ZkGePoint2d bs = b.startPoint(), be = b.endPoint();
    // The ends may match in either order, since the two arcs can run the same way round or against
    // each other.
    if (!same(as, bs) && !same(as, be)) return false;
    if (!same(ae, be) && !same(ae, bs)) return false;
    const ZkGePoint2d am = midOf(a), bm = midOf(b);
    // Equal middles mean the same arc given twice, not two parts of a circle.
    if (same(am, bm)) return false;
    // For radius 1, an upper half from (1,0) to (-1,0) has its middle at (0,1) and the lower half
    // at (0,-1). The line between the middles is (0,-2), the chord (-2,0), and their product is 0.
    // Two unequal arcs that make up the whole circle pass as well.
    const ZkGeVector2d across = bm - am, chord = ae - as;
    return !across.isZeroLength() && !chord.isZeroLength() &&
           across.isPerpendicularTo(chord, kShapeTol);
}

} // namespace

// Starts with the first curve and keeps adding one that touches the last curve of the chain,
// turning it where needed so that ends meet starts. Curves the chain does not reach are dropped,
// so a caller can tell a broken outline by the smaller count.
void tevbChainCurves(std::vector<std::unique_ptr<ZkGeCurve2d>>& curves) {
    if (curves.empty()) return;
    std::vector<std::unique_ptr<ZkGeCurve2d>> chain;
    chain.push_back(std::move(curves.front()));
    curves.erase(curves.begin());
    while (!curves.empty()) {
        const ZkGePoint2d s = startOf(*chain.back()), e = endOf(*chain.back());
        // The size itself stands for "nothing found"; a valid index is always below it.
        size_t taken = curves.size();
        bool reverse = false;
        // Searched from the back, and against both ends of the last curve. For a rectangle listed
        // in order a, b, c, d, the curve d ends where a starts and is found first, so the chain
        // becomes a, d, c, b and runs backwards.
        for (size_t i = curves.size(); i-- > 0;) {
            const ZkGePoint2d cs = startOf(*curves[i]), ce = endOf(*curves[i]);
            // Start on start or end on end means the two run against each other. After
            // (0,0)-(1,0), a line (1,1)-(1,0) is turned into (1,0)-(1,1).
            if (same(cs, s) || same(ce, e)) {
                taken = i;
                reverse = true;
                break;
            }
            if (same(ce, s) || same(cs, e)) {
                taken = i;
                break;
            }
        }
        if (taken == curves.size()) break;
        if (reverse) reverseCurve(*curves[taken]);
        chain.push_back(std::move(curves[taken]));
        curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(taken));
    }
    curves = std::move(chain);
}

bool tevbIsShapeJoin(const ZkGeCurve2d* c1, const ZkGeCurve2d* c2) {
    if (!c1 || !c2) return false;
    const ZkGeLineSeg2d* l1 = asLine(c1);
    const ZkGeLineSeg2d* l2 = asLine(c2);
    const ZkGeCircArc2d* a1 = asArc(c1);
    const ZkGeCircArc2d* a2 = asArc(c2);
    // Two lines are tested for a right angle alone, not for a common point; that they touch has to
    // come from the chaining before.
    if (l1 && l2) {
        const ZkGeVector2d d1 = l1->endPoint() - l1->startPoint();
        const ZkGeVector2d d2 = l2->endPoint() - l2->startPoint();
        return !d1.isZeroLength() && !d2.isZeroLength() && d1.isPerpendicularTo(d2, kShapeTol);
    }
    if (l1 && a2) return lineJoinsArc(*l1, *a2, true);
    if (a1 && l2) return lineJoinsArc(*l2, *a1, false);
    if (a1 && a2) return halvesOfOneCircle(*a1, *a2);
    return false;
}

// ---- profile ----

TevbImpColProfile::~TevbImpColProfile() = default;

Zkad::ErrorStatus TevbImpColProfile::copyFrom(const ZkRxObject* other) {
    TevbImpColObject::copyFrom(other);
    const TevbImpColProfile* src = TevbImpColProfile::cast(other);
    if (!src) return Zkad::eInvalidInput;
    workPlaneId_ = src->workPlaneId_;
    // Ids are copied, not geometry, so both profiles refer to the same records.
    geometryIds_ = src->geometryIds_;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpColProfile::registerDependencies(std::vector<ZkDbObjectId>& ids) const {
    // A missing work plane is left out, so no null id from it reaches the caller's list.
    if (!workPlaneId_.isNull()) ids.push_back(workPlaneId_);
    ids.insert(ids.end(), geometryIds_.begin(), geometryIds_.end());
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevbImpColProfile::walkDwg(Self& self, Io& io) {
    // The order of these two calls is the order of the fields in the record; swapping them would
    // misread drawings already stored.
    io.hardPointer(self.workPlaneId_);
    io.idList(self.geometryIds_, TevIdKind::HardPointer);
    return io.status();
}
TEV_DEFINE_DWG_WALK(TevbImpColProfile)

std::vector<std::unique_ptr<ZkGeCurve2d>> TevbImpColProfile::outlineCurves() const {
    // The id list also holds the points that came along with lines and arcs, so only lines and
    // arcs are taken here. The curves belong to the returned list, and an id that does not open is
    // passed over.
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
    for (const ZkDbObjectId& id : geometryIds_) {
        TevbDbColGeometry* g = nullptr;
        if (TevbDbColGeometry::openAndCast(g, id, ZkDb::kForRead) != Zkad::eOk) continue;
        if (TevbDbColLine2d::cast(g) || TevbDbColCircArc2d::cast(g))
            if (ZkGeCurve2d* c = g->curve2d()) curves.emplace_back(c);
        g->close();
    }
    return curves;
}

std::unique_ptr<TevProfile> TevbImpColProfile::profileShape(bool centre,
                                                            const ZkGeMatrix2d& m) const {
    ZkGeMatrix2d toOrigin;
    // centerPoint() may itself ask for the shape, but with centre off, so the two calls end there.
    if (centre) toOrigin.setToTranslation(ZkGePoint2d::kOrigin - centerPoint());
    const bool moves = !m.isEqualTo(ZkGeMatrix2d::kIdentity);
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves = outlineCurves();
    for (auto& c : curves) {
        // Moved to the origin first, so that m turns or scales the shape about its own centre.
        c->transformBy(toOrigin);
        if (moves) c->transformBy(m);
    }
    // A circle drawn as two arcs becomes one full circle, which the single-curve branch below can
    // take. shapeKind() has already checked that the second arc completes the first.
    if (curves.size() == 2 && asArc(curves[0].get()) && shapeKind() == TevbImpColProfile::kRound) {
        const ZkGeCircArc2d* first = asArc(curves[0].get());
        auto circle =
            std::make_unique<ZkGeCircArc2d>(first->center(), first->radius(), 0.0, kFullTurn);
        curves.clear();
        curves.push_back(std::move(circle));
    }
    if (curves.empty()) return nullptr;
    auto shape = std::make_unique<TevProfile>();
    if (curves.size() == 1) {
        const ZkGeCircArc2d* arc = asArc(curves[0].get());
        // One curve encloses an area only when it is a full circle; a lone line or open arc makes
        // no shape.
        if (!arc || !arc->isClosed()) return nullptr;
        TevProfileLoop loop;
        loop.appendCurve(std::move(curves[0]));
        // The loop is turned when its signed area is negative, so the outer loop runs the same way
        // however the circle was drawn.
        if (loop.signedArea() < 0.0) loop.reverse();
        if (shape->addLoop(std::move(loop)) != Zkad::eOk) return nullptr;
        return shape;
    }
    // Borrowed pointers only: curves keeps the ownership and has to outlive the call below.
    std::vector<const ZkGeCurve2d*> list;
    for (const auto& c : curves)
        list.push_back(c.get());
    if (shape->makeFromCurves(list, true) != Zkad::eOk) return nullptr;
    return shape;
}

// Widens the box passed in and does not reset it, so the caller must seed it, as centerPoint()
// does with the largest values turned inside out.
Zkad::ErrorStatus TevbImpColProfile::getExtents(ZkGePoint2d& minPoint,
                                                ZkGePoint2d& maxPoint) const {
    Zkad::ErrorStatus es = Zkad::eOk;
    for (const ZkDbObjectId& id : geometryIds_) {
        TevbDbColGeometry* g = nullptr;
        es = TevbDbColGeometry::openAndCast(g, id, ZkDb::kForRead);
        if (es != Zkad::eOk) continue;
        ZkGePoint2d lo, hi;
        if (g->getEndPoints(lo, hi) == Zkad::eOk) {
            minPoint.x = std::min(minPoint.x, lo.x);
            minPoint.y = std::min(minPoint.y, lo.y);
            maxPoint.x = std::max(maxPoint.x, hi.x);
            maxPoint.y = std::max(maxPoint.y, hi.y);
        }
        g->close();
    }
    return es;
}

// The middle of the geometries' box, or the reference point of the outline when it is no
// standard shape.
ZkGePoint2d TevbImpColProfile::centerPoint() const {
    ZkGePoint2d center = ZkGePoint2d::kOrigin;
    constexpr double big = std::numeric_limits<double>::max();
    // The first geometry replaces both corners, since any point is below the one and above the
    // other. A box grown to (0,0) and (4,2) gives the centre (2,1).
    ZkGePoint2d lo(big, big), hi(-big, -big);
    // A box no geometry grew has no middle.
    if (getExtents(lo, hi) == Zkad::eOk && lo.x <= hi.x && lo.y <= hi.y)
        center = lo + (hi - lo) * 0.5;
    // For an outline of no standard kind the middle of the box is replaced by the reference point.
    // When no shape can be made either, the value found so far stays.
    if (shapeKind() == TevbImpColProfile::kNone) {
        if (std::unique_ptr<TevProfile> shape = profileShape(false, ZkGeMatrix2d::kIdentity))
            center = shape->referencePoint(kReferenceTolerance);
    }
    return center;
}

// Decides by the number of ids first, then by the curves and their joins. Any id added to the
// profile changes that number, so a rectangle with one extra point is no longer a rectangle here.
int TevbImpColProfile::shapeKind() const {
    if (geometryIds_.size() == 1) {
        TevbDbColCircArc2d* arc = nullptr;
        if (TevbDbColCircArc2d::openAndCast(arc, geometryIds_.front(), ZkDb::kForRead) != Zkad::eOk)
            return kNone;
        const bool whole = arc->isFullCircle();
        arc->close();
        return whole ? kRound : kNone;
    }
    // Four lines and their four shared corner points make eight ids.
    if (geometryIds_.size() != 8) return kNone;
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
    for (const ZkDbObjectId& id : geometryIds_) {
        TevbDbColGeometry* g = nullptr;
        if (TevbDbColGeometry::openAndCast(g, id, ZkDb::kForRead) != Zkad::eOk) continue;
        // An entry that yields no curve adds nothing here, so curves can be much shorter than the
        // id list.
        if (ZkGeCurve2d* c = g->curve2d()) curves.emplace_back(c);
        g->close();
    }
    tevbChainCurves(curves);
    if (curves.size() == 2)
        return tevbIsShapeJoin(curves[0].get(), curves[1].get()) ? kRound : kNone;
    // Fewer than four also means that the chain broke off and left curves out.
    if (curves.size() != 4) return kNone;
    int lines = 0, arcs = 0;
    for (size_t i = 0; i < 4; ++i) {
        const ZkGeCurve2d* c = curves[i].get();
        // The neighbours wrap around: for i = 0 they are curves 3 and 1, so the join that closes
        // the outline is tested like the others.
        const ZkGeCurve2d* before = curves[(i + 3) % 4].get();
        const ZkGeCurve2d* after = curves[(i + 1) % 4].get();
        const bool linesBeside = asLine(before) && asLine(after);
        const bool arcsBeside = asArc(before) && asArc(after);
        // A line needs two lines or two arcs beside it, an arc needs two lines. That leaves four
        // lines, or lines and arcs in turn; three lines with one arc fail at a line that has one
        // of each beside it.
        if (asLine(c) && (linesBeside || arcsBeside))
            ++lines;
        else if (asArc(c) && linesBeside)
            ++arcs;
        else
            return kNone;
        // Lines must meet at right angles, and a line must run into an arc along its tangent; one
        // bad corner is enough for kNone.
        if (!tevbIsShapeJoin(c, before) || !tevbIsShapeJoin(c, after)) return kNone;
    }
    if (lines == 4) return kRectangle;
    if (lines == 2 && arcs == 2) return kOval;
    return kNone;
}

ZkDbObjectId TevbImpColProfile::workPlaneId() const {
    return workPlaneId_;
}
Zkad::ErrorStatus TevbImpColProfile::setWorkPlaneId(const ZkDbObjectId& id) {
    // Setting the same plane again returns before the record is marked, so it does not count as a
    // change.
    if (id == workPlaneId_) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    // Marked before the member changes; when marking fails, the profile is left as it was.
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    workPlaneId_ = id;
    return Zkad::eOk;
}

// The geometry and, one after another, what it depends on that is geometry too (a line's or
// an arc's end points): each id once.
Zkad::ErrorStatus TevbImpColProfile::addGeometry(const ZkDbObjectId& id) {
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    std::vector<ZkDbObjectId> pending = {id};
    // The list grows while it is walked, hence an index and a copied id instead of iterators or
    // references. Adding a line L from p to q gives L, p, q; a second line from q to r then adds
    // itself and r, because q is already there.
    for (size_t next = 0; next < pending.size(); ++next) {
        const ZkDbObjectId candidate = pending[next];
        // Skipping ids already in the profile also ends the walk when geometries depend on each
        // other.
        if (candidate.isNull() || hasGeometry(candidate)) continue;
        TevbDbColGeometry* g = nullptr;
        // A dependency that is no geometry fails the cast and is left out, without failing the
        // whole call.
        if (TevbDbColGeometry::openAndCast(g, candidate, ZkDb::kForRead) != Zkad::eOk) continue;
        geometryIds_.push_back(candidate);
        g->registerDependencies(pending);
        g->close();
    }
    return Zkad::eOk;
}
// An id that cannot be added does not stop the others, and its status is not passed on.
Zkad::ErrorStatus TevbImpColProfile::addGeometries(const std::vector<ZkDbObjectId>& ids) {
    for (const ZkDbObjectId& id : ids)
        addGeometry(id);
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColProfile::removeGeometry(const ZkDbObjectId& id) {
    if (!tevMarkModified(this)) return Zkad::eWasNotOpen;
    // Takes out this id alone; the points that addGeometry() brought along with it stay in the
    // profile.
    geometryIds_.erase(std::remove(geometryIds_.begin(), geometryIds_.end(), id),
                       geometryIds_.end());
    return Zkad::eOk;
}
Zkad::ErrorStatus TevbImpColProfile::removeGeometries(const std::vector<ZkDbObjectId>& ids) {
    for (const ZkDbObjectId& id : ids)
        removeGeometry(id);
    return Zkad::eOk;
}
int TevbImpColProfile::geometryCount() const {
    return static_cast<int>(geometryIds_.size());
}
ZkDbObjectId TevbImpColProfile::geometryAt(int index) const {
    // An index out of range, negative ones included, answers a null id.
    if (index < 0 || static_cast<size_t>(index) >= geometryIds_.size()) return ZkDbObjectId();
    return geometryIds_[static_cast<size_t>(index)];
}
bool TevbImpColProfile::findGeometry(const ZkDbObjectId& id, int& index) const {
    auto it = std::find(geometryIds_.begin(), geometryIds_.end(), id);
    // index keeps its old value when the id is not found.
    if (it == geometryIds_.end()) return false;
    index = static_cast<int>(it - geometryIds_.begin());
    return true;
}
Zkad::ErrorStatus TevbImpColProfile::getGeometryIds(std::vector<ZkDbObjectId>& ids) const {
    ids.insert(ids.end(), geometryIds_.begin(), geometryIds_.end());
    return Zkad::eOk;
}
bool TevbImpColProfile::hasGeometry(const ZkDbObjectId& id) const {
    return std::find(geometryIds_.begin(), geometryIds_.end(), id) != geometryIds_.end();
}

// ---- membership ----

Zkad::ErrorStatus tevbAddToProfile(const std::vector<ZkDbObjectId>& ids,
                                   const ZkDbObjectId& profileId) {
    // Returns before the profile is opened, so an empty list gives eOk whatever profileId is.
    if (ids.empty()) return Zkad::eOk;
    TevbDbColProfile* profile = nullptr;
    Zkad::ErrorStatus es = TevbDbColProfile::openAndCast(profile, profileId, ZkDb::kForWrite);
    if (es != Zkad::eOk) return es;
    profile->addGeometries(ids);
    return profile->close();
}

void tevbAddOneToProfile(const ZkDbObjectId& id, const ZkDbObjectId& profileId) {
    tevbAddToProfile({id}, profileId);
}

Zkad::ErrorStatus tevbRemoveFromProfile(const std::vector<ZkDbObjectId>& ids,
                                        const ZkDbObjectId& profileId) {
    TevbDbColProfile* profile = nullptr;
    Zkad::ErrorStatus es = TevbDbColProfile::openAndCast(profile, profileId, ZkDb::kForWrite);
    if (es != Zkad::eOk) return es;
    profile->removeGeometries(ids);
    return profile->close();
}

// Finds the dimensions on the profile's work plane that depend on at least one geometry connected
// with the profile, and appends their ids. The profile and the plane are each closed before the
// next step, so neither is open while the graph is searched.
Zkad::ErrorStatus tevbProfileDimensions(const ZkDbObjectId& profileId,
                                        std::vector<ZkDbObjectId>& ids) {
    if (profileId.isNull()) return Zkad::eNullObjectId;
    ZkDbDatabase* db = profileId.database();
    ZelcorGraphManager* graph = db ? tevbGetGraphManager(db) : nullptr;
    if (!graph) return Zkad::eNullObjectPointer;
    ZkDbObjectId planeId;
    {
        TevbDbColProfile* profile = nullptr;
        Zkad::ErrorStatus es = TevbDbColProfile::openAndCast(profile, profileId, ZkDb::kForRead);
        if (es != Zkad::eOk) return es;
        planeId = profile->workPlaneId();
        profile->close();
    }
    Zkad::ErrorStatus es = Zkad::eOk;
    std::vector<ZkDbObjectId> dimensions;
    {
        TevbDbColWorkPlane* plane = nullptr;
        es = TevbDbColWorkPlane::openAndCast(plane, planeId, ZkDb::kForRead);
        if (es != Zkad::eOk) return es;
        // Only dimensions of this plane are candidates; the graph below just narrows them down.
        plane->childrenOfClass(TevbDbColDimension::desc(), dimensions);
        plane->close();
    }
    std::vector<ZkDbObjectId> connected;
    graph->collectConnectedGeometry(profileId, connected);
    for (const ZkDbObjectId& dimId : dimensions) {
        TevbDbColDimension* dim = nullptr;
        es = TevbDbColDimension::openAndCast(dim, dimId, ZkDb::kForRead);
        if (es != Zkad::eOk) continue;
        std::vector<ZkDbObjectId> deps;
        dim->registerDependencies(deps);
        dim->close();
        // One shared geometry is enough: a dimension on p1 and p9 is taken when the connected list
        // holds p1 and p2.
        const bool touches = std::any_of(deps.begin(), deps.end(), [&](const ZkDbObjectId& d) {
            return std::find(connected.begin(), connected.end(), d) != connected.end();
        });
        if (touches) ids.push_back(dimId);
    }
    return es;
}

// These three names are read by the include below, so they have to be defined before it.
#define TEV_OPS_FILE "zelcor45/objects/profile.ops"
#define TEV_OPS_DB TevbDbColProfile
#define TEV_OPS_IMP TevbImpColProfile
#include "tevbase/opsforward.inc"

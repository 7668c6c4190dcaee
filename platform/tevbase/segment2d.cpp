/*
 * Implements straight and arc segments, the rings they form and a profile made of such rings, with
 * measuring, cutting, joining and filing. A segment is two end points and a bulge; sweep, radius,
 * centre and length are worked out from these on each call. Rings own their segments and the
 * profile owns its rings, so area, centroid, containment and nearest point are sums or searches
 * over the segments. In both file forms a profile's segment is preceded by its class, from which
 * the reader creates the object before that object reads its own fields.
 */
#include "tevbase/segment2d.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/registries.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxArcChords = 1024;

ZkRxObject* createSegment() {
    return new TevGeSegment2d;
}

ZkRxObject* createSegmentProfile() {
    return new TevSegmentProfile;
}

// A new segment of the class filed under id: null for an id of no segment class.
std::unique_ptr<TevGeSegment2d> makeSegmentOfClass(ZkRxClass* cls) {
    if (!cls || !cls->isDerivedFrom(TevGeSegment2d::desc())) return nullptr;
    std::unique_ptr<ZkRxObject> made(cls->create());
    auto* segment = TevGeSegment2d::cast(made.get());
    if (!segment) return nullptr;
    made.release();
    return std::unique_ptr<TevGeSegment2d>(segment);
}

// The filing id of a segment class: its registered persistent id; the base segment files under
// its own id without a registration.
int filingIdOf(const ZkRxClass* cls) {
    const int id = tevPersistentIdOf(cls);
    if (id >= 0) return id;
    return cls == TevGeSegment2d::desc() ? TevGeSegment2d::kPersistentId : -1;
}

ZkRxClass* classOfFilingId(int id) {
    // The base id is answered before the registry is asked, so base segments can be read back even
    // when nobody registered their class.
    if (id == TevGeSegment2d::kPersistentId) return TevGeSegment2d::desc();
    return tevClassOfPersistentId(id);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TevGeSegment2d

ZK_RX_DEFINE_MEMBERS(TevGeSegment2d, TevImpObj, createSegment)

ZkRxObject* TevGeSegment2d::create() {
    return createSegment();
}

TevGeSegment2d::TevGeSegment2d() = default;

// A bulge that is not finite becomes a straight line here, while set refuses it; the sweep and
// radius formulas count on a finite bulge_.
TevGeSegment2d::TevGeSegment2d(const ZkGePoint2d& start, const ZkGePoint2d& end, double bulge)
    : start_(start), end_(end), bulge_(std::isfinite(bulge) ? bulge : 0.0) {}

TevGeSegment2d::~TevGeSegment2d() = default;

Zkad::ErrorStatus TevGeSegment2d::set(const ZkGePoint2d& start, const ZkGePoint2d& end,
                                      double bulge) {
    if (!std::isfinite(bulge)) return Zkad::eInvalidInput;
    if (start == start_ && end == end_ && bulge == bulge_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    start_ = start;
    end_ = end;
    bulge_ = bulge;
    return Zkad::eOk;
}

// The bulge is the tangent of a quarter of the swept angle, positive for counter-clockwise: 0 is a
// line, 1 a half circle (4 * atan 1 = pi), -1 a half circle run clockwise.
double TevGeSegment2d::sweep() const {
    return 4.0 * std::atan(bulge_);
}

// A chord is 2r * sin(sweep / 2), solved here for r: a chord of 2 with bulge 1 sweeps pi and gives
// radius 1. A line has a sine of 0 and answers 0 instead of dividing by it.
double TevGeSegment2d::radius() const {
    const double chord = start_.distanceTo(end_);
    const double s = std::sin(std::fabs(sweep()) / 2.0);
    return s > 0.0 ? chord / (2.0 * s) : 0.0;
}

ZkGePoint2d TevGeSegment2d::center() const {
    const ZkGePoint2d mid((start_.x + end_.x) / 2.0, (start_.y + end_.y) / 2.0);
    if (isLine()) return mid;
    // The centre lies on the chord's bisector, to the left of the chord for a counter-clockwise
    // arc, at (chord / 2) * (1 - b^2) / (2b) from the chord's middle.
    const ZkGeVector2d chord = end_ - start_;
    // The divisor is 4b, not 2b, because the perpendicular carries the full chord length. From
    // (0,0) to (2,0) with bulge 0.4142, a quarter circle, the offset is 0.5 and the centre (1,1).
    // Beyond a half circle the sign flips and the centre changes sides.
    const double offset = (1.0 - bulge_ * bulge_) / (4.0 * bulge_);
    return mid + chord.perpVector() * offset;
}

double TevGeSegment2d::length() const {
    const double chord = start_.distanceTo(end_);
    if (isLine()) return chord;
    // Coincident ends give a zero chord, hence zero radius and length whatever the bulge, so a
    // full circle needs at least two arcs.
    return radius() * std::fabs(sweep());
}

// Distances outside the segment clamp to its ends. An arc turns the vector from centre to start by
// a share of the signed sweep, so clockwise arcs need no case of their own.
ZkGePoint2d TevGeSegment2d::pointAtDistance(double d) const {
    const double len = length();
    if (len <= 0.0) return start_;
    const double f = std::clamp(d / len, 0.0, 1.0);
    if (isLine()) return start_ + (end_ - start_) * f;
    const ZkGePoint2d c = center();
    ZkGeVector2d v = start_ - c;
    v.rotateBy(sweep() * f);
    return c + v;
}

ZkGePoint2d TevGeSegment2d::nearestPoint(const ZkGePoint2d& p, double* distanceAlong) const {
    const double len = length();
    if (len <= 0.0) {
        if (distanceAlong) *distanceAlong = 0.0;
        return start_;
    }
    double t = 0.0;
    if (isLine()) {
        const ZkGeVector2d d = end_ - start_;
        t = std::clamp((p - start_).dotProduct(d) / d.lengthSqrd(), 0.0, 1.0);
    } else {
        // The angle of p about the centre, measured from the start in the arc's sense; outside
        // the sweep the nearer end wins.
        const ZkGePoint2d c = center();
        const ZkGeVector2d a = start_ - c;
        const ZkGeVector2d b = p - c;
        const double sw = sweep();
        // For the half circle from (1,0) to (-1,0) with bulge 1 and p at (0,2), the angle is pi/2,
        // the span pi and t 0.5, giving (0,1). With p at (0,-2) the angle -pi/2 wraps to 3pi/2,
        // beyond the span; both ends are equally near and the start wins.
        double ang = std::atan2(a.crossProduct(b), a.dotProduct(b));
        if (sw < 0.0) ang = -ang;
        if (ang < 0.0) ang += 2.0 * kPi;
        const double span = std::fabs(sw);
        if (ang <= span) {
            t = ang / span;
        } else {
            t = p.distanceTo(start_) <= p.distanceTo(end_) ? 0.0 : 1.0;
        }
    }
    if (distanceAlong) *distanceAlong = t * len;
    return pointAtDistance(t * len);
}

// One edge's share of twice the signed area. The terms mean an area only when summed round a
// closed ring, as signedArea does.
double TevGeSegment2d::doubleAreaTerm() const {
    double term = start_.asVector().crossProduct(end_.asVector());
    if (!isLine()) {
        // The circular segment between the chord and the arc, on the arc's turning side.
        const double r = radius();
        const double sw = sweep();
        // This is twice the area between chord and arc, signed by the sweep. The half circle from
        // (1,0) to (-1,0) has a cross product of 0 and adds pi, twice the half disc's area.
        term += r * r * (sw - std::sin(sw));
    }
    return term;
}

std::vector<ZkGePoint2d> TevGeSegment2d::sample(double tolerance) const {
    std::vector<ZkGePoint2d> out{start_};
    if (!isLine()) {
        const double r = radius();
        const double span = std::fabs(sweep());
        int n = 1;
        if (tolerance > 0.0 && r > tolerance) {
            // The angle whose chord strays from the arc by just the tolerance. With radius 1 and
            // tolerance 0.01 the step is 0.283, so a half circle takes 11.1 steps, rounded up to
            // 12 chords. The radius test above keeps the acos argument between 0 and 1.
            const double step = 2.0 * std::acos(1.0 - tolerance / r);
            if (step > 0.0) n = static_cast<int>(std::ceil(span / step));
        } else {
            n = 16;
        }
        n = std::clamp(n, 1, kMaxArcChords);
        const double len = length();
        for (int i = 1; i < n; ++i) out.push_back(pointAtDistance(len * i / n));
    }
    out.push_back(end_);
    return out;
}

// Goes through the class's own factory, so the copy has this segment's run-time class and not just
// the base. Null when creating or copying fails.
std::unique_ptr<TevGeSegment2d> TevGeSegment2d::copy() const {
    std::unique_ptr<TevGeSegment2d> out = makeSegmentOfClass(isA());
    if (!out || out->copyFrom(this) != Zkad::eOk) return nullptr;
    return out;
}

Zkad::ErrorStatus TevGeSegment2d::copyFrom(const ZkRxObject* other) {
    const auto* src = TevGeSegment2d::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (src == this) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    start_ = src->start_;
    end_ = src->end_;
    bulge_ = src->bulge_;
    return Zkad::eOk;
}

// This segment keeps the first part and the returned piece runs on to the old end, so a ring stays
// closed if the piece is inserted right after it. Null, with nothing changed, when either part
// would be no longer than the point tolerance or d is not a number.
std::unique_ptr<TevGeSegment2d> TevGeSegment2d::split(double d) {
    const double len = length();
    if (!(d > kPointTolerance && d < len - kPointTolerance)) return nullptr;
    std::unique_ptr<TevGeSegment2d> piece = copy();
    if (!piece) return nullptr;
    if (!assertWriteEnabled()) return nullptr;
    const ZkGePoint2d at = pointAtDistance(d);
    const double f = d / len;
    const double sw = sweep();
    // Sweep divides in proportion to length, bulge does not: a half circle (bulge 1) cut in the
    // middle gives two quarters of bulge tan(pi/8) = 0.414. These values must be taken before end_
    // and bulge_ are overwritten.
    const double firstBulge = isLine() ? 0.0 : std::tan(sw * f / 4.0);
    const double secondBulge = isLine() ? 0.0 : std::tan(sw * (1.0 - f) / 4.0);
    piece->start_ = at;
    piece->end_ = end_;
    piece->bulge_ = secondBulge;
    end_ = at;
    bulge_ = firstBulge;
    return piece;
}

// Extends this segment over other, which must start where this one ends and lie on the same line
// or circle. other itself is left alone, so the caller takes it out of its ring. The tests all
// come before the first write, so a refusal changes nothing.
Zkad::ErrorStatus TevGeSegment2d::join(const TevGeSegment2d& other) {
    if (!end_.isEqualTo(other.start_, ZkGeTol(kPointTolerance, kPointTolerance)))
        return Zkad::eInvalidInput;
    if (isLine() != other.isLine()) return Zkad::eInvalidInput;
    double newBulge = 0.0;
    if (isLine()) {
        const ZkGeVector2d a = end_ - start_;
        const ZkGeVector2d b = other.end_ - other.start_;
        const double la = a.length(), lb = b.length();
        if (la <= 0.0 || lb <= 0.0) return Zkad::eInvalidInput;
        // The cross product over both lengths is the sine of the angle between the lines; the dot
        // product turns away a segment that doubles back.
        if (std::fabs(a.crossProduct(b)) > 1e-9 * la * lb || a.dotProduct(b) <= 0.0)
            return Zkad::eInvalidInput;
    } else {
        const double total = sweep() + other.sweep();
        // A whole turn has no finite bulge, so the sum must stay below it. Two quarter arcs
        // turning the same way sum to pi and join into bulge tan(pi/4) = 1.
        if ((sweep() > 0.0) != (other.sweep() > 0.0) || std::fabs(total) >= 2.0 * kPi)
            return Zkad::eInvalidInput;
        const double tol = 1e-7 * std::max(1.0, radius());
        if (center().distanceTo(other.center()) > tol ||
            std::fabs(radius() - other.radius()) > tol)
            return Zkad::eInvalidInput;
        newBulge = std::tan(total / 4.0);
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    end_ = other.end_;
    bulge_ = newBulge;
    return Zkad::eOk;
}

// One body serves both reading and writing, so the field order cannot differ between them. That
// order is the stored layout.
template <class Self, class Io> Zkad::ErrorStatus TevGeSegment2d::walkDwg(Self& self, Io& io) {
    io.point2d(self.start_);
    io.point2d(self.end_);
    io.real(self.bulge_);
    if constexpr (Io::isReading()) {
        if (io.ok() && !std::isfinite(self.bulge_)) self.bulge_ = 0.0;
    }
    return io.status();
}

Zkad::ErrorStatus TevGeSegment2d::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpObj>(this, TevGeSegment2d::desc(), filer);
}

Zkad::ErrorStatus TevGeSegment2d::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpObj>(this, filer);
}

Zkad::ErrorStatus TevGeSegment2d::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpObj>(this, TevGeSegment2d::desc(), filer, [&] {
        filer->writePoint2d(10, start_);
        filer->writePoint2d(11, end_);
        filer->writeDouble(42, bulge_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevGeSegment2d::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevImpObj>(this, TevGeSegment2d::desc(), filer,
                                     [&](const ZkDbDxfItem& item) {
                                         switch (item.groupCode) {
                                         case 10:
                                             start_ = ZkGePoint2d(item.point.x, item.point.y);
                                             return Zkad::eOk;
                                         case 11:
                                             end_ = ZkGePoint2d(item.point.x, item.point.y);
                                             return Zkad::eOk;
                                         case 42:
                                             bulge_ = std::isfinite(item.real) ? item.real : 0.0;
                                             return Zkad::eOk;
                                         default:
                                             return Zkad::eEndOfObject;
                                         }
                                     });
}

// ---------------------------------------------------------------------------------------------
// TevSegmentRing

TevSegmentRing TevSegmentRing::clone() const {
    TevSegmentRing out;
    for (const auto& s : segments_)
        if (auto c = s->copy()) out.segments_.push_back(std::move(c));
    return out;
}

void TevSegmentRing::append(std::unique_ptr<TevGeSegment2d> segment) {
    if (segment) segments_.push_back(std::move(segment));
}

void TevSegmentRing::insert(size_t i, std::unique_ptr<TevGeSegment2d> segment) {
    if (!segment) return;
    i = std::min(i, segments_.size());
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(i), std::move(segment));
}

std::unique_ptr<TevGeSegment2d> TevSegmentRing::take(size_t i) {
    if (i >= segments_.size()) return nullptr;
    std::unique_ptr<TevGeSegment2d> out = std::move(segments_[i]);
    segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(i));
    return out;
}

std::unique_ptr<TevGeSegment2d> TevSegmentRing::replace(size_t i,
                                                        std::unique_ptr<TevGeSegment2d> segment) {
    // On a null answer nothing was replaced, and the segment passed in is destroyed with the
    // parameter that owns it.
    if (i >= segments_.size() || !segment) return nullptr;
    std::swap(segments_[i], segment);
    return segment;
}

// An empty ring counts as open. The index wraps, so the last segment is tested against the first,
// and a lone segment against itself.
bool TevSegmentRing::isClosed() const {
    if (segments_.empty()) return false;
    const ZkGeTol tol(1e-6, 1e-6);
    for (size_t i = 0; i < segments_.size(); ++i) {
        const TevGeSegment2d& a = *segments_[i];
        const TevGeSegment2d& b = *segments_[(i + 1) % segments_.size()];
        if (!a.endPoint().isEqualTo(b.startPoint(), tol)) return false;
    }
    return true;
}

// Positive for a counter-clockwise ring, with arcs counted exactly. The unit square at the origin
// has terms 0, 1, 1 and 0, which sum to 2 and give area 1.
double TevSegmentRing::signedArea() const {
    double twice = 0.0;
    for (const auto& s : segments_) twice += s->doubleAreaTerm();
    return twice / 2.0;
}

std::vector<ZkGePoint2d> TevSegmentRing::outline(double tolerance) const {
    std::vector<ZkGePoint2d> out;
    for (const auto& s : segments_) {
        std::vector<ZkGePoint2d> pts = s->sample(tolerance);
        // The last point is left out because the next segment starts there, so an outline does not
        // repeat its first point and users wrap round by index. sample returns at least both ends,
        // which keeps end() - 1 valid.
        out.insert(out.end(), pts.begin(), pts.end() - 1);
    }
    return out;
}

TevSegmentRing TevSegmentRing::fromPoints(const std::vector<ZkGePoint2d>& points) {
    TevSegmentRing out;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const ZkGePoint2d& a = points[i];
        const ZkGePoint2d& b = points[(i + 1) % n];
        // Edges between coincident points are skipped, so a list that repeats its first point at
        // the end gets no zero-length closing segment. The tolerance is the one isClosed uses.
        if (a.isEqualTo(b, ZkGeTol(1e-6, 1e-6))) continue;
        out.append(std::make_unique<TevGeSegment2d>(a, b));
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// TevSegmentProfile

ZK_RX_DEFINE_MEMBERS(TevSegmentProfile, TevImpObj, createSegmentProfile)

ZkRxObject* TevSegmentProfile::create() {
    return createSegmentProfile();
}

TevSegmentProfile::TevSegmentProfile() = default;
TevSegmentProfile::~TevSegmentProfile() = default;

std::unique_ptr<TevSegmentProfile> TevSegmentProfile::copy() const {
    auto out = std::make_unique<TevSegmentProfile>();
    for (const auto& r : rings_) out->rings_.push_back(r.clone());
    return out;
}

Zkad::ErrorStatus TevSegmentProfile::copyFrom(const ZkRxObject* other) {
    const auto* src = TevSegmentProfile::cast(other);
    if (!src) return Zkad::eInvalidInput;
    if (src == this) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    std::vector<TevSegmentRing> rings;
    for (const auto& r : src->rings_) rings.push_back(r.clone());
    rings_ = std::move(rings);
    adoptSegments();
    return Zkad::eOk;
}

size_t TevSegmentProfile::numSegments() const {
    size_t n = 0;
    for (const auto& r : rings_) n += r.size();
    return n;
}

Zkad::ErrorStatus TevSegmentProfile::addRing(TevSegmentRing ring) {
    // Editing a ring does not test closure, so it is tested here before the ring joins the
    // profile.
    if (!ring.isClosed()) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    rings_.push_back(std::move(ring));
    adoptSegments();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevSegmentProfile::clear() {
    if (rings_.empty()) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    rings_.clear();
    return Zkad::eOk;
}

// Segments get the profile's own owner, not the profile. This has to run after rings are added or
// replaced; the read paths instead set the owner on each segment before it reads its fields.
void TevSegmentProfile::adoptSegments() {
    for (auto& r : rings_)
        for (size_t i = 0; i < r.size(); ++i) r.at(i)->setOwnerObject(ownerObject());
}

double TevSegmentProfile::area() const {
    double a = 0.0;
    for (size_t i = 0; i < rings_.size(); ++i) {
        // The sign is dropped, so a hole subtracts whichever way it runs: a 10 by 10 outer ring
        // with a 2 by 2 hole gives 96.
        const double ra = std::fabs(rings_[i].signedArea());
        a += i == 0 ? ra : -ra;
    }
    return a;
}

ZkGePoint2d TevSegmentProfile::centroid() const {
    if (rings_.empty() || rings_[0].size() == 0) return ZkGePoint2d::kOrigin;
    double cx = 0.0, cy = 0.0, total = 0.0;
    for (size_t i = 0; i < rings_.size(); ++i) {
        const std::vector<ZkGePoint2d> pts = rings_[i].outline(1e-6);
        double a = 0.0, x = 0.0, y = 0.0;
        for (size_t k = 0; k < pts.size(); ++k) {
            const ZkGePoint2d& p = pts[k];
            const ZkGePoint2d& q = pts[(k + 1) % pts.size()];
            // c sums to twice the area, and the x terms to six times area times centre x, hence
            // the division by 3 * total below. For the unit square a is 2 and x is 3, giving 3 / 6
            // = 0.5.
            const double c = p.x * q.y - q.x * p.y;
            a += c;
            x += (p.x + q.x) * c;
            y += (p.y + q.y) * c;
        }
        // Holes count against the outer ring whatever their running sense.
        const double sign = (i == 0) == (a >= 0.0) ? 1.0 : -1.0;
        total += sign * a;
        cx += sign * x;
        cy += sign * y;
    }
    if (std::fabs(total) < 1e-12) return rings_[0].at(0)->startPoint();
    return ZkGePoint2d(cx / (3.0 * total), cy / (3.0 * total));
}

// Answers 0 inside, 1 outside and 2 on the boundary. The boundary is tested first, against the
// true arcs, because the even-odd count works on chords and cannot settle a point lying on an
// edge.
int TevSegmentProfile::contains(const ZkGePoint2d& p, double tolerance) const {
    if (rings_.empty()) return 1;
    ZkGePoint2d near;
    if (nearestPoint(p, near) && near.distanceTo(p) <= tolerance) return 2;
    // Even-odd over every ring's outline: inside the outer ring and outside the holes.
    bool inside = false;
    for (const auto& r : rings_) {
        const std::vector<ZkGePoint2d> pts = r.outline(tolerance > 0.0 ? tolerance : 1e-6);
        for (size_t k = 0, j = pts.size() - 1; k < pts.size(); j = k++) {
            const ZkGePoint2d& a = pts[k];
            const ZkGePoint2d& b = pts[j];
            // Requiring one end above p and the other not skips horizontal edges, so the divisor
            // is never zero, and counts a vertex the outline passes through once. For (1,1) in the
            // square from 0 to 2, only the edge at x = 2 lies to the right: one flip, inside.
            if ((a.y > p.y) != (b.y > p.y) &&
                p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    }
    return inside ? 0 : 1;
}

bool TevSegmentProfile::nearestPoint(const ZkGePoint2d& p, ZkGePoint2d& out, size_t* ringIndex,
                                     size_t* segmentIndex, double* distanceAlong) const {
    bool found = false;
    double best = 0.0;
    for (size_t r = 0; r < rings_.size(); ++r) {
        for (size_t s = 0; s < rings_[r].size(); ++s) {
            double along = 0.0;
            const ZkGePoint2d q = rings_[r].at(s)->nearestPoint(p, &along);
            const double d = q.distanceTo(p);
            // Strictly nearer, so on a tie the earliest ring and segment win. With no segments the
            // outputs stay untouched and the answer is false.
            if (!found || d < best) {
                found = true;
                best = d;
                out = q;
                if (ringIndex) *ringIndex = r;
                if (segmentIndex) *segmentIndex = s;
                if (distanceAlong) *distanceAlong = along;
            }
        }
    }
    return found;
}

template <class Self, class Io>
Zkad::ErrorStatus TevSegmentProfile::walkDwg(Self& self, Io& io) {
    if constexpr (Io::isReading()) {
        ZkDbDwgFiler* filer = io.filer();
        uint32_t ringCount = 0;
        if (filer->readUInt32(&ringCount) != Zkad::eOk) return filer->filerStatus();
        if (ringCount > kMaxFiledSegments) return Zkad::eInvalidInput;
        std::vector<TevSegmentRing> rings;
        uint32_t total = 0;
        for (uint32_t r = 0; r < ringCount; ++r) {
            uint32_t count = 0;
            if (filer->readUInt32(&count) != Zkad::eOk) return filer->filerStatus();
            // Compared with what is left of the limit instead of adding first, so a huge count
            // cannot wrap round; total never passes the limit.
            if (count > kMaxFiledSegments - total) return Zkad::eInvalidInput;
            total += count;
            TevSegmentRing ring;
            for (uint32_t s = 0; s < count; ++s) {
                int32_t classId = -1;
                if (filer->readInt32(&classId) != Zkad::eOk) return filer->filerStatus();
                std::unique_ptr<TevGeSegment2d> segment =
                    makeSegmentOfClass(classOfFilingId(classId));
                // A segment of an unknown class cannot be stepped over, since its class decides
                // which fields follow, so the whole read stops here.
                if (!segment) return Zkad::eMakeMeProxy;
                segment->setOwnerObject(self.ownerObject());
                Zkad::ErrorStatus es = segment->dwgInFields(filer);
                if (es != Zkad::eOk) return es;
                ring.append(std::move(segment));
            }
            rings.push_back(std::move(ring));
        }
        // Assigned only once each ring has been read, so an early return leaves the profile's
        // rings as they were.
        self.rings_ = std::move(rings);
        return filer->filerStatus();
    } else {
        ZkDbDwgFiler* filer = io.filer();
        filer->writeUInt32(static_cast<uint32_t>(self.rings_.size()));
        for (const auto& ring : self.rings_) {
            filer->writeUInt32(static_cast<uint32_t>(ring.size()));
            for (size_t s = 0; s < ring.size(); ++s) {
                const TevGeSegment2d* segment = ring.at(s);
                filer->writeInt32(filingIdOf(segment->isA()));
                Zkad::ErrorStatus es = segment->dwgOutFields(filer);
                if (es != Zkad::eOk) return es;
            }
        }
        return filer->filerStatus();
    }
}

Zkad::ErrorStatus TevSegmentProfile::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpObj>(this, TevSegmentProfile::desc(), filer);
}

Zkad::ErrorStatus TevSegmentProfile::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpObj>(this, filer);
}

Zkad::ErrorStatus TevSegmentProfile::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpObj>(this, TevSegmentProfile::desc(), filer,
                                     [&]() -> Zkad::ErrorStatus {
                                         // The layout dxfInFields insists on: 90 with the ring
                                         // count, then for each ring 91 with its segment count,
                                         // and for each segment 1 with the class name followed by
                                         // its own groups. Classes go by name here, not by number
                                         // as in walkDwg.
                                         filer->writeInt32(90, static_cast<int32_t>(rings_.size()));
                                         for (const auto& ring : rings_) {
                                             filer->writeInt32(91, static_cast<int32_t>(ring.size()));
                                             for (size_t s = 0; s < ring.size(); ++s) {
                                                 filer->writeString(1, ring.at(s)->isA()->name());
                                                 Zkad::ErrorStatus es =
                                                     ring.at(s)->dxfOutFields(filer);
                                                 if (es != Zkad::eOk) return es;
                                             }
                                         }
                                         return filer->filerStatus();
                                     });
}

Zkad::ErrorStatus TevSegmentProfile::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpObj>(
        this, TevSegmentProfile::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            ZkDbDxfItem item;
            auto readCount = [&](int group, int64_t limit, int64_t& out) -> Zkad::ErrorStatus {
                if (filer->readItem(&item) != Zkad::eOk || item.groupCode != group ||
                    item.integer < 0 || item.integer > limit)
                    return Zkad::eBadDxfSequence;
                out = item.integer;
                return Zkad::eOk;
            };
            int64_t ringCount = 0;
            if (readCount(90, kMaxFiledSegments, ringCount) != Zkad::eOk)
                return Zkad::eBadDxfSequence;
            std::vector<TevSegmentRing> rings;
            int64_t total = 0;
            for (int64_t r = 0; r < ringCount; ++r) {
                int64_t count = 0;
                // The limit shrinks by what earlier rings used, so it bounds the segments of the
                // whole profile and not of one ring.
                if (readCount(91, kMaxFiledSegments - total, count) != Zkad::eOk)
                    return Zkad::eBadDxfSequence;
                total += count;
                TevSegmentRing ring;
                for (int64_t s = 0; s < count; ++s) {
                    if (filer->readItem(&item) != Zkad::eOk || item.groupCode != 1)
                        return Zkad::eBadDxfSequence;
                    auto* cls = static_cast<ZkRxClass*>(zkrxClassDictionary()->at(item.text));
                    std::unique_ptr<TevGeSegment2d> segment = makeSegmentOfClass(cls);
                    if (!segment) return Zkad::eBadDxfSequence;
                    segment->setOwnerObject(ownerObject());
                    Zkad::ErrorStatus es = segment->dxfInFields(filer);
                    if (es != Zkad::eOk) return es;
                    ring.append(std::move(segment));
                }
                rings.push_back(std::move(ring));
            }
            // As in walkDwg, the new rings replace the old ones only after the last has been read.
            rings_ = std::move(rings);
            return Zkad::eOk;
        });
}

/*
 * Builds solid bodies in the modelling kernel, combines and cuts them, and turns them into
 * triangles and display polylines. Profiles become wires placed in 3D, which are swept or skinned
 * into a solid; a builder that fails returns an empty body. The operations that change a body work
 * on a kernel copy and swap it in through replace only on success, so one that reports false
 * leaves the body as it was. That swap also drops the cached mesh, which is built again at the
 * next request for vertices or triangles. Edge, silhouette and hidden-line polylines are computed
 * from the kernel body at each call.
 */
#include "tevmodeler/body.h"

#include "solidkernel/ahl.h"
#include "solidkernel/api.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Facetmodeler {

namespace {

// Deletes a kernel body when it goes out of scope unless released.
struct Held {
    BODY* body = nullptr;
    ~Held() {
        if (body) api_del_entity(body);
    }
    // Gives up ownership, so the destructor deletes nothing. A Held must not be copied, since both
    // copies would delete the same body.
    BODY* release() { return std::exchange(body, nullptr); }
};

bool finitePoints2(const std::vector<ZkGePoint2d>& points) {
    for (const ZkGePoint2d& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

// A unit vector perpendicular to d.
ZkGeVector3d perpendicular(const ZkGeVector3d& d) {
    // The same d gives the same result, so two profiles placed along one direction start from the
    // same axes and differ only by their rotations.
    return d.perpVector().normal();
}

// The closed polyline wire of a 2d ring placed in a frame: x along xAxis, y along yAxis.
BODY* placedRing(const std::vector<ZkGePoint2d>& ring, const ZkGePoint3d& origin,
                 const ZkGeVector3d& xAxis, const ZkGeVector3d& yAxis) {
    // Fewer than three points cannot enclose an area. The checks come before any kernel call, and
    // callers take null as failure.
    if (ring.size() < 3 || ring.size() > Body::kMaxPoints || !finitePoints2(ring)) return nullptr;
    std::vector<ZkGePoint3d> points;
    points.reserve(ring.size());
    for (const ZkGePoint2d& p : ring)
        points.push_back(origin + xAxis * p.x + yAxis * p.y);
    BODY* wire = nullptr;
    if (!api_build_wire(nullptr, true, static_cast<int>(points.size()), points.data(), wire).ok())
        return nullptr;
    return wire;
}

// The frame of a profile at the start of a path: z along the path, x turned by rotation.
void profileFrame(const ZkGeVector3d& direction, double rotation, ZkGeVector3d& x,
                  ZkGeVector3d& y) {
    // The three axes are right-handed. With z up and a rotation of pi/2, x ends where y would have
    // been without rotation, and y points opposite to the unrotated x.
    const ZkGeVector3d z = direction.normal();
    x = perpendicular(z);
    x.rotateBy(rotation, z);
    y = z.crossProduct(x).normal();
}

bool usablePath(const std::vector<ZkGePoint3d>& path) {
    if (path.size() < 2 || path.size() > Body::kMaxPoints) return false;
    for (const ZkGePoint3d& p : path)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    // The first stretch must have length because a sweep takes its starting frame from it.
    // Repeated points further on are let through here.
    return !(path[1] - path[0]).isZeroLength();
}

} // namespace

Body::~Body() {
    if (body_) api_del_entity(body_);
}

Body::Body(const Body& other) : tolerance_(other.tolerance_) {
    // Only the kernel body and the tolerance are copied; the copy makes its own mesh when asked.
    body_ = other.copyKernelBody();
}

Body& Body::operator=(const Body& other) {
    if (this != &other) {
        tolerance_ = other.tolerance_;
        // replace deletes the old body, hence the self-assignment test above. If the kernel cannot
        // copy the source, this body ends up empty.
        replace(other.copyKernelBody());
    }
    return *this;
}

Body::Body(Body&& other) noexcept
    : body_(std::exchange(other.body_, nullptr)), tolerance_(other.tolerance_) {
    // Makes the emptied source mesh again at the next request, which clears the lists it still
    // holds from the body it gave away.
    other.meshed_ = false;
}

Body& Body::operator=(Body&& other) noexcept {
    if (this != &other) {
        replace(std::exchange(other.body_, nullptr));
        tolerance_ = other.tolerance_;
        other.meshed_ = false;
    }
    return *this;
}

// Takes ownership of the given body, or of nothing for null. It must not be handed the body
// already held, which it would delete and then keep; adopt guards against that. Every change of an
// existing body has to come through here so that no old mesh outlives it.
void Body::replace(BODY* body) {
    if (body_) api_del_entity(body_);
    body_ = body;
    meshed_ = false;
    vertices_.clear();
    triangles_.clear();
}

void Body::adopt(BODY* body) {
    if (body != body_) replace(body);
}

// The caller owns the copy. Null means either an empty body or a failed copy, so callers that must
// tell them apart test isEmpty first.
BODY* Body::copyKernelBody() const {
    if (!body_) return nullptr;
    BODY* copy = nullptr;
    if (!api_copy_body(body_, copy).ok()) return nullptr;
    return copy;
}

Body Body::box(const ZkGePoint3d& corner, const ZkGeVector3d& size) {
    Body result;
    BODY* built = nullptr;
    // A new Body has nothing to delete and no mesh to drop, so the pointer can be set directly.
    if (api_solid_block(corner, corner + size, built).ok()) result.body_ = built;
    return result;
}

namespace {

// The profile swept straight from `from` along `along`, its x axis `x`; empty on failure.
Body prism(const std::vector<ZkGePoint2d>& profile, const ZkGePoint3d& from,
           const ZkGeVector3d& along, const ZkGeVector3d& x) {
    const ZkGeVector3d z = along.normal();
    const ZkGeVector3d y = z.crossProduct(x).normal();
    // The kernel sweeps the wire in place: the body that went in as a wire comes out as the solid.
    // That is why wire.body is tested for being solid and then adopted, while Held still deletes
    // it on an early return.
    Held wire{placedRing(profile, from, x, y)};
    if (!wire.body) return Body();
    BODY* unused = nullptr;
    if (!api_sweep_with_options(wire.body, along, nullptr, unused).ok() ||
        !is_solid_body(wire.body))
        return Body();
    Body result;
    result.adopt(wire.release());
    return result;
}

} // namespace

Body Body::sweep(const std::vector<ZkGePoint2d>& profile, const std::vector<ZkGePoint3d>& path,
                 double rotation, unsigned) {
    if (!usablePath(path) || !std::isfinite(rotation)) return Body();
    // Each stretch of the path is a prism, lengthened past its inner ends and cut back there
    // by the plane that halves the corner (a mitre), so that neighbours meet face to face. The
    // profile's x axis is carried round each corner by the turn that takes one stretch into
    // the next.
    double reach = 0.0;
    for (const ZkGePoint2d& p : profile)
        reach = std::max(reach, std::hypot(p.x, p.y));
    ZkGeVector3d x, y;
    profileFrame(path[1] - path[0], rotation, x, y);
    Body result;
    ZkGeVector3d previous;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const ZkGeVector3d d = path[i + 1] - path[i];
        if (d.isZeroLength()) continue; // a repeated point adds no stretch
        const ZkGeVector3d z = d.normal();
        if (!previous.isZeroLength()) {
            // The cross product is zero when the path runs straight on, and then x needs no turn.
            // Otherwise x turns about the corner's own axis, which adds no twist around the path.
            const ZkGeVector3d axis = previous.crossProduct(z);
            if (!axis.isZeroLength()) x.rotateBy(previous.angleTo(z), axis.normal());
            // Takes out any part of x along z left by rounding, so the profile stays square to its
            // stretch after many corners.
            x = (x - z * x.dotProduct(z)).normal();
        }
        const bool first = previous.isZeroLength();
        const bool last = i + 2 == path.size();
        // Past a corner the prism needs at most the profile's reach times the corner's
        // tangent; four times the reach plus one covers corners up to about 75 degrees each
        // side, and the cut takes away whatever is too much.
        const double extra = 4.0 * reach + 1.0;
        const ZkGePoint3d from = first ? path[i] : path[i] - z * extra;
        const ZkGePoint3d to = last ? path[i + 1] : path[i + 1] + z * extra;
        Body piece = prism(profile, from, to - from, x);
        if (piece.isEmpty()) return Body();
        // The cut removes what lies on the normal's side. Where the path turns from +X to +Y the
        // normal here is (-0.707, -0.707, 0), which trims the part behind the corner; the stretch
        // before was cut at the same point with (0.707, 0.707, 0), so both end on one plane.
        if (!first && !piece.cut(path[i], -(previous + z).normal())) return Body();
        if (!last) {
            // Looks past repeated points for the next real direction, so that the mitre matches
            // the one the following stretch will cut for itself.
            ZkGeVector3d next;
            for (std::size_t k = i + 2; k < path.size() && next.isZeroLength(); ++k)
                next = path[k] - path[i + 1];
            if (!next.isZeroLength() && !piece.cut(path[i + 1], (z + next.normal()).normal()))
                return Body();
        }
        if (!result.unite(piece)) return Body();
        previous = z;
    }
    return result;
}

Body Body::sweep(const std::vector<ZkGePoint2d>& startProfile,
                 const std::vector<ZkGePoint2d>& endProfile, const std::vector<ZkGePoint3d>& path,
                 double startRotation, double endRotation, unsigned) {
    Body result;
    if (!usablePath(path) || !std::isfinite(startRotation) || !std::isfinite(endRotation))
        return result;
    // Only the two ends of the path count: the solid is skinned straight between them and points
    // in between do not bend it. A path that ends where it starts has no direction and gives an
    // empty body.
    const ZkGeVector3d direction = path.back() - path.front();
    if (direction.isZeroLength()) return result;
    ZkGeVector3d x0, y0, x1, y1;
    profileFrame(direction, startRotation, x0, y0);
    profileFrame(direction, endRotation, x1, y1);
    // The wires stay owned here after skinning and are deleted on return, whether or not a solid
    // was built.
    Held first{placedRing(startProfile, path.front(), x0, y0)};
    Held last{placedRing(endProfile, path.back(), x1, y1)};
    if (!first.body || !last.body) return result;
    BODY* const wires[] = {first.body, last.body};
    skin_options options;
    BODY* built = nullptr;
    if (!api_skin_wires(2, wires, built, &options).ok()) return result;
    result.body_ = built;
    return result;
}

Body Body::ringSweep(const std::vector<ZkGePoint2d>& ring, const std::vector<ZkGePoint3d>& samples,
                     const ZkGeMatrix3d& startFrame, const ZkGeMatrix3d& endFrame) {
    const std::size_t n = samples.size();
    if (n < 2 || n > static_cast<std::size_t>(max_skin_wires)) return Body();
    ZkGePoint3d o0, o1;
    ZkGeVector3d x0, y0, z0, x1, y1, z1;
    startFrame.getCoordSystem(o0, x0, y0, z0);
    endFrame.getCoordSystem(o1, x1, y1, z1);
    // The frame at each sample: the axes interpolated between the two frames.
    std::vector<ZkGeMatrix3d> frames(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double s = static_cast<double>(i) / static_cast<double>(n - 1);
        // Halfway between x axes (1, 0, 0) and (0, 1, 0) the blend is (0.5, 0.5, 0), made unit
        // length below. Opposite axes cancel to zero at the middle sample, and the whole sweep is
        // then given up. The frames' origins are not used; positions come from the samples.
        const ZkGeVector3d x = x0 * (1 - s) + x1 * s, y = y0 * (1 - s) + y1 * s;
        if (x.isZeroLength() || y.isZeroLength()) return Body();
        frames[i].setCoordSystem(samples[i], x.normal(), y.normal(), x.crossProduct(y));
    }
    return ringSweep(ring, ring, frames);
}

Body Body::ringSweep(const std::vector<ZkGePoint2d>& ring, const std::vector<ZkGePoint2d>& endRing,
                     const std::vector<ZkGeMatrix3d>& frames) {
    Body result;
    const std::size_t n = frames.size();
    // Points of the two rings are paired by index, so both need the same count and should start at
    // corresponding corners. The upper limit is the number of wires the kernel skins at once.
    if (n < 2 || n > static_cast<std::size_t>(max_skin_wires) || endRing.size() != ring.size())
        return result;
    std::vector<BODY*> wires;
    wires.reserve(n);
    bool ok = true;
    std::vector<ZkGePoint2d> shape(ring.size());
    for (std::size_t i = 0; i < n && ok; ++i) {
        const double s = static_cast<double>(i) / static_cast<double>(n - 1);
        // With three frames the middle one has s = 0.5, so a point at x = 10 in the first ring and
        // x = 20 in the last is placed at 15.
        for (std::size_t k = 0; k < ring.size(); ++k)
            shape[k] = ZkGePoint2d(ring[k].x * (1 - s) + endRing[k].x * s,
                                   ring[k].y * (1 - s) + endRing[k].y * s);
        ZkGePoint3d o;
        ZkGeVector3d x, y, z;
        frames[i].getCoordSystem(o, x, y, z);
        // Axes are made unit length, so a scale in a frame does not change the ring's size; only
        // the ring blend does.
        BODY* wire = (x.isZeroLength() || y.isZeroLength())
                         ? nullptr
                         : placedRing(shape, o, x.normal(), y.normal());
        if (!wire)
            ok = false;
        else
            wires.push_back(wire);
    }
    BODY* built = nullptr;
    skin_options options;
    if (ok && api_skin_wires(static_cast<int>(wires.size()), wires.data(), built, &options).ok())
        result.body_ = built;
    // Skinning does not take the wires over. This loop also runs after a failure and deletes those
    // made before it.
    for (BODY* w : wires)
        api_del_entity(w);
    return result;
}

void Body::init() {
    replace(nullptr);
}

bool Body::isEmpty() const {
    return !body_ || body_->empty();
}

bool Body::isValid() const {
    // An empty body counts as valid, so callers that need a solid must also test isEmpty.
    if (isEmpty()) return true;
    if (!is_solid_body(body_)) return false;
    // A solid the mesher can cover, enclosing a positive volume (turned the right way out).
    const std::vector<int>& t = triangles();
    const std::vector<ZkGePoint3d>& v = vertices();
    if (t.empty()) return false;
    return volume() > 0.0 && v.size() >= 4;
}

bool Body::unite(const Body& other) {
    if (other.isEmpty()) return true;
    // The kernel uses up the tool when the operation succeeds, so it gets a copy and other stays
    // whole. On failure the tool is still ours to delete.
    BODY* tool = other.copyKernelBody();
    if (!tool) return false;
    // Uniting into an empty body is just taking the copy, which lets sweep start from an empty
    // result and add piece by piece.
    if (isEmpty()) {
        replace(tool);
        return true;
    }
    Held blank{copyKernelBody()};
    if (!blank.body || !api_unite(tool, blank.body).ok()) {
        api_del_entity(tool);
        return false;
    }
    replace(blank.release());
    return true;
}

bool Body::intersect(const Body& other) {
    if (isEmpty()) return true;
    if (other.isEmpty()) {
        // Nothing is common with an empty body, so the result is empty and counts as success.
        init();
        return true;
    }
    BODY* tool = other.copyKernelBody();
    Held blank{copyKernelBody()};
    if (!tool || !blank.body || !api_intersect(tool, blank.body).ok()) {
        api_del_entity(tool);
        return false;
    }
    replace(blank.release());
    return true;
}

bool Body::subtract(const Body& other) {
    // Taking nothing away, or taking from nothing, changes nothing and succeeds.
    if (isEmpty() || other.isEmpty()) return true;
    BODY* tool = other.copyKernelBody();
    Held blank{copyKernelBody()};
    if (!tool || !blank.body || !api_subtract(tool, blank.body).ok()) {
        api_del_entity(tool);
        return false;
    }
    replace(blank.release());
    return true;
}

bool Body::transform(const Transf3d& t) {
    if (isEmpty()) return true;
    double m[16];
    // Laid out row by row: element (1, 3) goes to m[7].
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r * 4 + c] = t.matrix()(r, c);
    Held copy{copyKernelBody()};
    if (!copy.body || !api_apply_transf(copy.body, transf(m)).ok()) return false;
    replace(copy.release());
    return true;
}

// Removes the material on the side the normal points to and keeps the rest. A plane that misses
// the body leaves it whole or empties it, depending on the side.
bool Body::cut(const ZkGePoint3d& point, const ZkGeVector3d& normal) {
    if (isEmpty()) return true;
    if (normal.isZeroLength() || !std::isfinite(normal.length()) ||
        !std::isfinite(point.x + point.y + point.z))
        return false;
    ZkGePoint3d low, high;
    if (!extents(low, high)) return false;
    // A cube around the body and the point, standing on the plane on the normal's side.
    const double reach = 4.0 * ((high - low).length() + (point - low).length() + 1.0);
    const ZkGeVector3d z = normal.normal();
    const ZkGeVector3d x = perpendicular(z);
    const ZkGeVector3d y = z.crossProduct(x);
    Held cutter;
    if (!api_solid_block(ZkGePoint3d(-reach, -reach, 0), ZkGePoint3d(reach, reach, reach),
                         cutter.body)
             .ok())
        return false;
    // The block is built on z = 0 and then moved so that its base lies in the cutting plane and
    // its height runs along the normal, as x cross y equals z.
    if (!api_apply_transf(cutter.body, coordinate_transf(point, x, y)).ok()) return false;
    Held blank{copyKernelBody()};
    if (!blank.body || !api_subtract(cutter.body, blank.body).ok()) return false;
    cutter.release(); // used up by the kernel
    replace(blank.release());
    return true;
}

double Body::volume() const {
    if (isEmpty()) return 0.0;
    double volume = 0.0, accuracy = 0.0;
    ZkGePoint3d centroid;
    // A failed calculation also gives 0, which makes isValid answer false.
    if (!api_body_mass_pr(body_, ZkGePoint3d(), ZkGeVector3d(0, 0, 1), 0, 1e-6, volume, centroid,
                          accuracy)
             .ok())
        return 0.0;
    return volume;
}

bool Body::extents(ZkGePoint3d& low, ZkGePoint3d& high) const {
    if (isEmpty()) return false;
    const ::box b = get_body_box(body_);
    if (b.empty()) return false;
    low = b.low();
    high = b.high();
    return true;
}

void Body::setChordTolerance(double tolerance) {
    // Written as a negated comparison so that NaN is refused too. An unchanged value returns early
    // and keeps the mesh.
    if (!(tolerance > 0.0) || !std::isfinite(tolerance) || tolerance == tolerance_) return;
    tolerance_ = tolerance;
    meshed_ = false;
}

void Body::mesh() const {
    if (meshed_) return;
    // Set before the work, so a body the kernel cannot facet is not tried again at every call; the
    // lists stay empty until the body or the tolerance changes.
    meshed_ = true;
    vertices_.clear();
    triangles_.clear();
    if (isEmpty()) return;
    if (!api_facet_body(body_, tolerance_, vertices_, triangles_).ok()) {
        vertices_.clear();
        triangles_.clear();
    }
}

const std::vector<ZkGePoint3d>& Body::vertices() const {
    // The reference is to the cached list, whose contents change when the body is altered or
    // meshed again; copy it to keep it longer. The indices in triangles belong to this same list.
    mesh();
    return vertices_;
}

const std::vector<int>& Body::triangles() const {
    mesh();
    return triangles_;
}

std::vector<std::vector<ZkGePoint3d>> Body::edgePolylines() const {
    std::vector<std::vector<ZkGePoint3d>> lines;
    if (!isEmpty()) api_facet_body_edges(body_, tolerance_, lines);
    return lines;
}

std::vector<std::vector<ZkGePoint3d>> Body::silhouettePolylines(const ZkGeVector3d& view) const {
    if (isEmpty()) return {};
    // Qualified because the member of the same name would otherwise hide the free function.
    return Facetmodeler::silhouettePolylines(body_, view, tolerance_);
}

std::vector<std::vector<ZkGePoint3d>>
silhouettePolylines(const BODY* body, const ZkGeVector3d& view, double tolerance) {
    std::vector<std::vector<ZkGePoint3d>> lines;
    if (!body || view.isZeroLength() || !(tolerance > 0.0)) return lines;
    ENTITY_LIST faces;
    if (!api_get_faces(const_cast<BODY*>(body), faces).ok()) return lines;
    // The view vector points towards the viewer, so the line of sight runs from the origin to its
    // negative.
    const ZkGePoint3d target = ZkGePoint3d() - view;
    std::vector<ZkGePoint3d> positions(2000);
    std::vector<double> params(2000);
    for (int i = 0; i < faces.count(); ++i) {
        ENTITY_LIST found;
        FACE* face = static_cast<FACE*>(faces[i]);
        const bool ok =
            face && api_silhouette_edges(face, nullptr, ZkGePoint3d(), target, 0, found).ok();
        // The edges found are new and belong to this function. The loop runs even when the search
        // failed, so that any already made are deleted; ok only decides whether they are drawn.
        for (int k = 0; k < found.count(); ++k) {
            EDGE* edge = static_cast<EDGE*>(found[k]);
            const curve* geometry = ok && edge ? edge->geometry() : nullptr;
            int n = 0;
            if (geometry &&
                api_facet_curve(*geometry, edge->start_param(), edge->end_param(), tolerance, 2000,
                                n, positions.data(), params.data())
                    .ok() &&
                n >= 2)
                lines.emplace_back(positions.begin(), positions.begin() + n);
            if (edge) api_del_entity(edge);
        }
    }
    return lines;
}

void Body::hiddenLineDisplay(HiddenLineCollector& collector) const {
    if (isEmpty() || collector.view().isZeroLength()) return;
    AHL ahl;
    ahl.set_smooth_angle(0.1, 1);
    ahl.set_view(ZkGePoint3d(), ZkGePoint3d() - collector.view(), false);
    BODY* const bodies[] = {body_};
    ahl.set_bodies(1, bodies);
    // On failure the collector is left as it came, with no lines added.
    if (!ahl.compute_hidden_line().ok()) return;
    std::vector<AHL_EDGE*> results;
    if (!ahl.get_hidden_line_results(results).ok()) return;
    std::vector<ZkGePoint3d> positions(2000);
    std::vector<double> params(2000);
    for (AHL_EDGE* result : results) {
        if (!result || !result->edge()) continue;
        const curve* geometry = result->edge()->geometry();
        if (!geometry) continue;
        for (const AHL_SEGMENT& seg : result->segment_list()) {
            const double a = seg.start_pt(), b = seg.end_pt();
            // Skips segments with next to no parameter length, which would give a line of
            // coinciding points.
            if (std::fabs(b - a) <= resabs) continue;
            HiddenLinePolyline line;
            int n = 0;
            // Straight edges need only their two ends. A curve that cannot be faceted also falls
            // to the branch below and is drawn as its chord, and a segment whose ends cannot be
            // evaluated is left out.
            if (geometry->type() != straight_type &&
                api_facet_curve(*geometry, a, b, tolerance_, 2000, n, positions.data(),
                                params.data())
                    .ok() &&
                n >= 2) {
                line.points.assign(positions.begin(), positions.begin() + n);
            } else {
                ZkGePoint3d p, q;
                if (!geometry->eval(a, p) || !geometry->eval(b, q)) continue;
                line.points = {p, q};
            }
            // Only a visibility of 0 counts as visible; every other value is hidden. The outline
            // flag is added on top, so a line can be both hidden and outline.
            line.flags = seg.visibility() == 0 ? kLineVisible : kLineHidden;
            if (seg.outline()) line.flags |= kLineOutline;
            collector.lines().push_back(std::move(line));
        }
    }
}

} // namespace Facetmodeler

#include "tessaly45/geometry/acisbody.h"

#include "solidkernel/api.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/bodymakers.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

TEV_RX_DEFINE_TRANSIENT(TevbAcisBody, ZkRxObject)

// --- the call bracket and the status rules -----------------------------------------------------

TevbKernelCallGuard::TevbKernelCallGuard() : wasLogging_(application_logging_on()) {
    api_logging(false);
}

// The facade keeps no roll-back history, so restoring the logging switch is all that closing
// the bracket has to do.
TevbKernelCallGuard::~TevbKernelCallGuard() {
    api_logging(wasLogging_);
}

Zkad::ErrorStatus tevbDeleteKernelEntity(ENTITY* entity) {
    TevbKernelCallGuard guard;
    api_del_entity(entity);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbKernelOutcomeToStatus(const outcome& result, BODY** body) {
    if (result.ok()) return Zkad::eOk;
    if (body && *body) {
        api_del_entity(*body);
        *body = nullptr;
    }
    return Zkad::eKernelFailure;
}

Zkad::ErrorStatus tevbKernelFailureDelete(const outcome& result, BODY** body) {
    if (result.ok()) return Zkad::eOk;
    if (body && *body) api_del_entity(*body);
    return Zkad::eKernelFailure;
}

bool tevbWithinDistance(const ZkGeVector3d& u, const ZkGeVector3d& v, double r) {
    return (u - v).lengthSqrd() < r * r;
}

Zkad::ErrorStatus tevbMatrixToKernelTransform(const ZkGeMatrix3d& matrix, transf& result) {
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    matrix.getCoordSystem(origin, x, y, z);
    const double lx = x.length(), ly = y.length(), lz = z.length();
    const double sum = lx + ly + lz;
    const double s = sum / 3.0;
    // A matrix with a non-finite entry would pass every comparison below (each is false on NaN).
    if (!std::isfinite(origin.x + origin.y + origin.z + sum)) return Zkad::eInvalidInput;
    if (sum < 1e-10 || s <= 1e-13) return Zkad::eInvalidInput;
    if ((std::fabs(s - lz) + std::fabs(s - ly) + std::fabs(s - lx)) / s > 1e-10)
        return Zkad::eInvalidInput;
    transf t = coordinate_transf(origin, x / lx, y / ly);
    // `a * b` applies a first: the scale and the mirror act in the local frame.
    if (std::fabs(s - 1.0) > 1e-10) t = scale_transf(s) * t;
    if (matrix.det() < 0.0) t = reflect_transf(ZkGeVector3d(0, 0, 1)) * t;
    result = t;
    return Zkad::eOk;
}

bool tevbPlaneCutsBox(const ZkGePlane& plane, const ZkGeBoundBlock3d& box) {
    const ZkGePoint3d lo = box.getMinPoint(), hi = box.getMaxPoint();
    ZkGePoint3d c[8];
    for (int i = 0; i < 8; ++i)
        c[i] = ZkGePoint3d(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    // The twelve edges join corners that differ in one coordinate bit.
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            if (i & bit) continue;
            ZkGePoint3d hit;
            if (plane.intersectWith(ZkGeLineSeg3d(c[i], c[i | bit]), hit)) return true;
        }
    }
    return false;
}

ENTITY* tevbMakeLineEdge(const ZkGePoint3d& start, const ZkGePoint3d& end, bool makeWire) {
    EDGE* edge = nullptr;
    if (!api_mk_ed_line(start, end, edge).ok()) return nullptr;
    if (!makeWire) return edge;
    BODY* wire = nullptr;
    if (!api_make_ewire(1, &edge, wire).ok()) return nullptr;
    return wire;
}

Zkad::ErrorStatus tevbCollectEdges(ENTITY* entity, std::vector<EDGE*>& edges, bool append) {
    if (!entity) return Zkad::eOk;
    ENTITY_LIST list;
    if (!api_get_edges(entity, list).ok()) return Zkad::eInvalidInput;
    if (!append) edges.clear();
    edges.reserve(edges.size() + list.iteration_count());
    for (int i = 0; i < list.count(); ++i)
        if (ENTITY* e = list[i]) edges.push_back(static_cast<EDGE*>(e));
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCollectWireEdges(WIRE* wire, std::vector<EDGE*>& edges) {
    ENTITY_LIST seen;
    for (WIRE* w = wire; w; w = w->next()) {
        ENTITY_LIST list;
        if (!api_get_edges(w, list).ok()) continue;
        for (int i = 0; i < list.count(); ++i) {
            ENTITY* e = list[i];
            if (!e || seen.lookup(e) >= 0) continue;
            seen.add(e);
            edges.push_back(static_cast<EDGE*>(e));
        }
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCollectWireEdges(BODY* body, std::vector<EDGE*>& edges, bool append) {
    if (!append) edges.clear();
    if (!body) return Zkad::eOk;
    WIRE* wire = nullptr;
    api_guarded([&] { wire = tevbBodyWire(body); });
    if (wire) tevbCollectWireEdges(wire, edges);
    return Zkad::eOk;
}

bool tevbFaceNormalAt(const FACE* face, const ZkGePoint3d& point, ZkGeVector3d& normal) {
    // The facade's normal is already the outward one, the face's sense taken into account.
    return face && face->normal_at(point, normal);
}

void tevbEdgeFaces(const EDGE* edge, FACE*& face1, FACE*& face2) {
    face1 = face2 = nullptr;
    if (edge) edge->faces(face1, face2);
}

WIRE* tevbBodyWire(const BODY* body) {
    if (!body) return nullptr;
    if (body->wire() && !body->lump()) return body->wire();
    return nullptr;
}

bool tevbFarthestPointPair(int& i, int& j, const std::vector<ZkGePoint3d>& points) {
    i = j = -1;
    double best = 0.0;
    const int n = static_cast<int>(points.size());
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) {
            const double d = points[a].distanceTo(points[b]);
            // Of pairs equally far apart (the diameters of a sampled circle) the first wins
            // whatever the rounding: the same curve moved elsewhere keeps its pair.
            if (d > best + kTevbTolerance) {
                best = d;
                i = a;
                j = b;
            }
        }
    }
    return i >= 0;
}

bool tevbMostEquidistantPoint(int& index, const std::vector<ZkGePoint3d>& points, int a, int b,
                              bool inside) {
    index = -1;
    const int n = static_cast<int>(points.size());
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    double best = 1e300;
    for (int k = 0; k < n; ++k) {
        const bool within = k >= a && k <= b;
        if (within != inside) continue;
        const double diff =
            std::fabs(points[k].distanceTo(points[a]) - points[k].distanceTo(points[b]));
        if (diff < best) {
            best = diff;
            index = k;
        }
    }
    return index >= 0;
}

// --- lifetime and copies -----------------------------------------------------------------------

TevbAcisBody::~TevbAcisBody() {
    if (body_ && !ownershipReleased_) tevbDeleteKernelEntity(body_);
}

void TevbAcisBody::replaceBody(BODY* built) {
    deleteBody();
    body_ = built;
}

TevbAcisBody* TevbAcisBody::clone() const {
    TevbKernelCallGuard guard;
    BODY* copy = nullptr;
    if (!api_copy_body(body_, copy).ok()) return nullptr;
    auto* result = new TevbAcisBody;
    result->body_ = copy;
    return result;
}

Zkad::ErrorStatus TevbAcisBody::copyFrom(const ZkRxObject* other) {
    const TevbAcisBody* source = TevbAcisBody::cast(other);
    if (!source) return Zkad::eNotABodyWrapper;
    // Copying onto itself would drop the body it copies from.
    if (source == this) return Zkad::eOk;
    TevbKernelCallGuard guard;
    deleteBody();
    BODY* copy = nullptr;
    if (!api_copy_body(source->body_, copy).ok()) return Zkad::eKernelFailure;
    body_ = copy;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::setBodyCopy(const BODY* body) {
    if (!body) return Zkad::eNotABodyWrapper;
    TevbKernelCallGuard guard;
    deleteBody();
    BODY* copy = nullptr;
    if (!api_copy_body(body, copy).ok()) return Zkad::eKernelFailure;
    body_ = copy;
    return Zkad::eOk;
}

bool TevbAcisBody::deleteBody(int) {
    if (!body_) return true;
    // A released body belongs to the host solid it was handed to, which frees it itself; the
    // release covered that body only, so whatever the wrapper holds next is its own again.
    if (ownershipReleased_)
        ownershipReleased_ = false;
    else
        tevbDeleteKernelEntity(body_);
    body_ = nullptr;
    return true;
}

Zkad::ErrorStatus TevbAcisBody::cleanBody() {
    if (!body_) return Zkad::eOk;
    TevbKernelCallGuard guard;
    if (api_clean_body(body_).ok()) return Zkad::eOk;
    deleteBody();
    return Zkad::eKernelFailure;
}

Zkad::ErrorStatus TevbAcisBody::releaseBodyOwnership() {
    ownershipReleased_ = true;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::planarSlice(const ZkGePlane& plane, BODY*& slice) const {
    slice = nullptr;
    if (!body_) return Zkad::eNullObjectPointer;
    TevbKernelCallGuard guard;
    if (!api_planar_slice(body_, plane.pointOnPlane(), plane.normal(), slice).ok())
        return Zkad::eKernelFailure;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::setBodyCombined(BODY* body) {
    TevbKernelCallGuard guard;
    deleteBody();
    BODY* fresh = nullptr;
    if (!api_body(fresh).ok()) return Zkad::eKernelFailure;
    if (!api_combine_body(body, fresh).ok()) {
        api_del_entity(fresh);
        return Zkad::eKernelFailure;
    }
    body_ = fresh;
    return Zkad::eOk;
}

// --- primitives --------------------------------------------------------------------------------

namespace {

// Keeps a built body or reports the failure; the partial body is gone either way on failure.
Zkad::ErrorStatus keepBuilt(const outcome& result, BODY* built, BODY*& target,
                            TevbAcisBody& wrapper) {
    Zkad::ErrorStatus es = tevbKernelOutcomeToStatus(result, &built);
    if (es != Zkad::eOk) return es;
    wrapper.deleteBody();
    target = built;
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus TevbAcisBody::createManifoldBlock(const ZkGePoint3d& corner,
                                                    const ZkGeVector3d& size) {
    TevbKernelCallGuard guard;
    BODY* built = nullptr;
    outcome result = api_solid_block(corner, corner + size, built);
    if (result.ok()) result = api_manifold_class(built);
    return keepBuilt(result, built, body_, *this);
}

Zkad::ErrorStatus TevbAcisBody::createBlockAlongSegment(const ZkGeLineSeg3d& segment, double width,
                                                        double height) {
    // The block runs along x whatever the segment's direction: callers turn it into place.
    const ZkGePoint3d s = segment.startPoint();
    const double length = segment.length();
    TevbKernelCallGuard guard;
    BODY* built = nullptr;
    outcome result = api_solid_block({s.x, s.y - width / 2, s.z - height / 2},
                                     {s.x + length, s.y + width / 2, s.z + height / 2}, built);
    return keepBuilt(result, built, body_, *this);
}

Zkad::ErrorStatus TevbAcisBody::createBlock(const ZkGePoint3d& corner, const ZkGeVector3d& size) {
    TevbKernelCallGuard guard;
    BODY* built = nullptr;
    outcome result = api_solid_block(corner, corner + size, built);
    return keepBuilt(result, built, body_, *this);
}

Zkad::ErrorStatus TevbAcisBody::createCone(const ZkGeLineSeg3d& axis, double baseRadius,
                                           double topRadius) {
    TevbKernelCallGuard guard;
    BODY* built = nullptr;
    outcome result = api_solid_cylinder_cone(axis.startPoint(), axis.endPoint(), baseRadius,
                                             baseRadius, topRadius, nullptr, built);
    return keepBuilt(result, built, body_, *this);
}

Zkad::ErrorStatus TevbAcisBody::createCylinder(const ZkGeLineSeg3d& axis, double radius) {
    TevbKernelCallGuard guard;
    BODY* built = nullptr;
    outcome result = api_solid_cylinder_cone(axis.startPoint(), axis.endPoint(), radius, radius,
                                             radius, nullptr, built);
    return keepBuilt(result, built, body_, *this);
}

Zkad::ErrorStatus TevbAcisBody::createSphere(const ZkGePoint3d& centre, double radius) {
    TevbKernelCallGuard guard;
    BODY* built = nullptr;
    outcome result = api_solid_sphere(centre, radius, built);
    return keepBuilt(result, built, body_, *this);
}

Zkad::ErrorStatus TevbAcisBody::createPyramid(double height, double radius1, double radius2) {
    TevbKernelCallGuard guard;
    BODY* built = nullptr;
    outcome result = api_make_pyramid(height, radius1, radius2, 0.0, 4, built);
    return keepBuilt(result, built, body_, *this);
}

// --- booleans ----------------------------------------------------------------------------------

namespace {

enum class BooleanKind { Unite, Intersect, Subtract, Combine };

outcome runBoolean(BooleanKind kind, BODY* tool, BODY* blank) {
    switch (kind) {
    case BooleanKind::Unite:
        return api_unite(tool, blank);
    case BooleanKind::Intersect:
        return api_intersect(tool, blank);
    case BooleanKind::Subtract:
        return api_subtract(tool, blank);
    case BooleanKind::Combine:
        return api_combine_body(tool, blank);
    }
    return outcome(SK_KERNEL_FAILURE);
}

// The boolean of self's body (the blank) with other's (the tool), both reached through body (the
// members that call name their private body field). Another object than a body, a null one or
// self itself is refused (3).
Zkad::ErrorStatus booleanWith(BooleanKind kind, TevbAcisBody* self, TevbAcisBody* other,
                              BODY* TevbAcisBody::*body) {
    if (!TevbAcisBody::cast(other)) return Zkad::eInvalidInput;
    if (!other || other == self) return Zkad::eInvalidInput;
    BODY*& blank = self->*body;
    BODY*& toolSlot = other->*body;
    TevbKernelCallGuard guard;
    if (!blank) {
        BODY* empty = nullptr;
        if (!api_body(empty).ok()) return Zkad::eKernelFailure;
        blank = empty;
    }
    if (runBoolean(kind, toolSlot, blank).ok()) {
        toolSlot = nullptr; // the kernel used the tool up
        return Zkad::eOk;
    }
    if (kind == BooleanKind::Unite) {
        // The lumps are still joined so that nothing is lost, but the caller learns that the
        // result is no union.
        self->combine(other);
        return Zkad::eKernelFailure;
    }
    other->deleteBody();
    return Zkad::eKernelFailure;
}

} // namespace

Zkad::ErrorStatus TevbAcisBody::unite(TevbAcisBody* other) {
    return booleanWith(BooleanKind::Unite, this, other, &TevbAcisBody::body_);
}

Zkad::ErrorStatus TevbAcisBody::intersect(TevbAcisBody* other) {
    return booleanWith(BooleanKind::Intersect, this, other, &TevbAcisBody::body_);
}

Zkad::ErrorStatus TevbAcisBody::subtract(TevbAcisBody* other) {
    return booleanWith(BooleanKind::Subtract, this, other, &TevbAcisBody::body_);
}

Zkad::ErrorStatus TevbAcisBody::combine(TevbAcisBody* other) {
    return booleanWith(BooleanKind::Combine, this, other, &TevbAcisBody::body_);
}

// --- faces -------------------------------------------------------------------------------------

Zkad::ErrorStatus TevbAcisBody::createPlanarFace(const std::vector<ZkGePoint3d>& points,
                                                 const ZkGeVector3d& normal) {
    if (points.empty() || normal.isZeroLength()) return Zkad::eInvalidInput;
    const ZkGeVector3d unit = normal.normal();
    const ZkGePlane onto(points.front(), unit);
    std::vector<ZkGePoint3d> ring;
    ring.reserve(points.size());
    for (const ZkGePoint3d& p : points) {
        ZkGePoint3d q = p;
        onto.projectPoint(p, unit, q);
        if (ring.empty() || !zkgeSamePoint(ring.back(), q)) ring.push_back(q);
    }
    while (ring.size() > 1 && zkgeSamePoint(ring.back(), ring.front()))
        ring.pop_back();
    if (ring.size() < 3) return Zkad::eInvalidInput;

    TevbKernelCallGuard guard;
    BODY* built = nullptr;
    Zkad::ErrorStatus es = tevbMakeClosedPolylineWire(built, ring);
    if (es != Zkad::eOk) return es;
    const plane surface{ring.front(), unit};
    ENTITY_LIST faces;
    es = tevbKernelOutcomeToStatus(api_cover_wires(built, &surface, faces), &built);
    if (es != Zkad::eOk) return es;
    replaceBody(built);
    return Zkad::eOk;
}

// --- transforms --------------------------------------------------------------------------------

Zkad::ErrorStatus TevbAcisBody::transformBy(const ZkGeMatrix3d& matrix) {
    transf t;
    if (tevbMatrixToKernelTransform(matrix, t) != Zkad::eOk) return Zkad::eInvalidInput;
    TevbKernelCallGuard guard;
    if (!api_apply_transf(body_, t).ok()) return Zkad::eTransformRefused;
    if (!api_change_body_trans(body_, nullptr, false).ok()) return Zkad::eTransformRefused;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::translateBy(const ZkGeVector3d& offset) {
    if (!body_) return Zkad::eNullObjectPointer;
    TevbKernelCallGuard guard;
    if (!api_transform_entity(body_, translate_transf(offset)).ok()) return Zkad::eInvalidInput;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::rotateAboutAxis(const ZkGeLineSeg3d& axis, double angle) {
    if (!body_) return Zkad::eNullObjectPointer;
    // Only the segment's direction counts: the turn is about the parallel axis through the
    // origin.
    const ZkGeVector3d direction = axis.endPoint() - axis.startPoint();
    TevbKernelCallGuard guard;
    if (!api_transform_entity(body_, rotate_transf(angle, direction)).ok())
        return Zkad::eInvalidInput;
    return Zkad::eOk;
}

namespace {

// The side of the plane a body the plane misses lies on: +1 on the normal's side, -1 on the
// other, 0 when the plane's section of the body is not empty (or cannot be made), or when the
// body's edges' ends do not all lie on one side of the plane (a section missed by the kernel).
int sideOfMissedBody(BODY* body, const ZkGePlane& plane) {
    BODY* slice = nullptr;
    if (!api_planar_slice(body, plane.pointOnPlane(), plane.normal(), slice).ok()) return 0;
    ENTITY_LIST cut;
    const bool sliced = slice && api_get_edges(slice, cut).ok();
    if (slice) api_del_entity(slice);
    if (!sliced || cut.count() > 0) return 0;
    ENTITY_LIST edges;
    if (!api_get_edges(body, edges).ok() || edges.count() == 0) return 0;
    bool ahead = false, behind = false;
    const bool read = api_guarded([&] {
                          for (int i = 0; i < edges.count(); ++i) {
                              const auto* edge = static_cast<const EDGE*>(edges[i]);
                              if (!edge) continue;
                              for (const ZkGePoint3d& p : {edge->start_pos(), edge->end_pos()}) {
                                  const double d = plane.signedDistanceTo(p);
                                  ahead = ahead || d > 0.0;
                                  behind = behind || d < 0.0;
                              }
                          }
                      }).ok();
    if (!read || ahead == behind) return 0;
    return ahead ? 1 : -1;
}

// The clip of clipByPlane, made where it stands.
Zkad::ErrorStatus clipWhereItStands(TevbAcisBody& self, const ZkGePlane& plane) {
    TevbKernelCallGuard guard;
    box bodyBox;
    if (!api_guarded([&] { bodyBox = get_body_box(self.body()); }).ok() || bodyBox.empty())
        return Zkad::eInvalidInput;
    const box big = bodyBox.scaled(10.0);
    const ZkGePoint3d lo = big.low(), hi = big.high();
    const ZkGeVector3d size(std::fabs(hi.x - lo.x), std::fabs(hi.y - lo.y), std::fabs(hi.z - lo.z));
    if (!tevbPlaneCutsBox(plane, ZkGeBoundBlock3d(lo, lo + size))) return Zkad::eInvalidInput;

    const ZkGePoint3d bottom((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, lo.z);
    ZkGePoint3d onPlane;
    if (!plane.intersectWith(ZkGeLine3d(bottom, ZkGeVector3d::kZAxis), onPlane))
        return Zkad::eInvalidInput;

    // A plane that leaves the body's own box on one side keeps all of the body or none of it:
    // no boolean is made. The kernel's intersection of a body with a block that holds it whole,
    // no face crossing another, can come back empty without a failure (a round duct 0.5 across
    // and 10000 long along (1, 2, 3), turned 0.7 about -X, was lost under a level plane above
    // it, at the origin as 1e7 out, whatever the block's size; the same plane through its
    // middle cut it right).
    const ZkGePoint3d bodyLo = bodyBox.low(), bodyHi = bodyBox.high();
    double lowest = 0.0, highest = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const ZkGePoint3d c((corner & 1) ? bodyHi.x : bodyLo.x, (corner & 2) ? bodyHi.y : bodyLo.y,
                            (corner & 4) ? bodyHi.z : bodyLo.z);
        const double side = plane.signedDistanceTo(c);
        lowest = corner == 0 ? side : std::min(lowest, side);
        highest = corner == 0 ? side : std::max(highest, side);
    }
    // A plane crossing the box can still miss the body (beside a long thin body lying aslant in
    // its box), and there too the kernel's intersection can come back empty (the same duct lost
    // under a plane along it, 2 beside its axis): the plane's section of the body is asked
    // first. With none, the body lies on one side of the plane, the side its edges' ends lie on.
    if (lowest < 0.0 && highest > 0.0) {
        const int side = sideOfMissedBody(self.body(), plane);
        if (side > 0) lowest = 0.0;
        if (side < 0) highest = 0.0;
    }
    if (lowest >= 0.0) return Zkad::eOk;
    if (highest <= 0.0) {
        BODY* nothing = nullptr;
        if (!api_body(nothing).ok()) return Zkad::eKernelFailure;
        return self.setBodyCombined(nothing);
    }
    const ZkGeVector3d z = ZkGeVector3d::kZAxis, n = plane.normal();
    const ZkGeVector3d fromX = z.perpVector(), toX = n.perpVector();
    const ZkGeMatrix3d align = ZkGeMatrix3d::alignCoordSys(bottom, fromX, z.crossProduct(fromX), z,
                                                           onPlane, toX, n.crossProduct(toX), n);

    // A block standing on the plane keeps the part of the body on the normal's side. It must
    // reach past the body there however the plane is tilted: a steep plane meets the line
    // through the box's middle far from the body, so the block is a cube about the same bottom
    // middle whose side is at least twice the distance from that meeting point to the enlarged
    // box's farthest corner (and never less than the enlarged box).
    double reach = 0.0;
    for (int corner = 0; corner < 8; ++corner) {
        const ZkGePoint3d c((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y,
                            (corner & 4) ? hi.z : lo.z);
        reach = std::max(reach, c.distanceTo(onPlane));
    }
    const double side = std::max({size.x, size.y, size.z, 2.0 * reach});
    TevbAcisBody cutter;
    if (cutter.createBlock(ZkGePoint3d(bottom.x - side / 2, bottom.y - side / 2, bottom.z),
                           ZkGeVector3d(side, side, side)) != Zkad::eOk)
        return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = cutter.transformBy(align);
    if (es != Zkad::eOk) return es;
    return self.intersect(&cutter);
}

} // namespace

Zkad::ErrorStatus TevbAcisBody::clipByPlane(const ZkGePlane& plane) {
    if (!body_) return Zkad::eNullObjectPointer;
    box bodyBox;
    {
        TevbKernelCallGuard guard;
        if (!api_guarded([&] { bodyBox = get_body_box(body_); }).ok() || bodyBox.empty())
            return Zkad::eInvalidInput;
    }
    // The clip is made about the middle of the body's box and moved back: far from the origin
    // the kernel's boolean of a small body with the large cutting block loses the body (both
    // sides of a plane came back empty 4e6 out).
    const ZkGeVector3d middle = (bodyBox.low().asVector() + bodyBox.high().asVector()) / 2;
    if (translateBy(-middle) != Zkad::eOk) return Zkad::eInvalidInput;
    const Zkad::ErrorStatus es =
        clipWhereItStands(*this, ZkGePlane(plane.pointOnPlane() - middle, plane.normal()));
    if (!isNull() && translateBy(middle) != Zkad::eOk) return Zkad::eInvalidInput;
    return es;
}

// --- queries -----------------------------------------------------------------------------------

double TevbAcisBody::getVolume() const {
    if (!body_) return 0.0;
    TevbKernelCallGuard guard;
    double volume = 0.0, accuracy = 0.0;
    ZkGePoint3d centroid;
    if (!api_body_mass_pr(body_, ZkGePoint3d(), ZkGeVector3d(0, 0, 1), 2, 0.1, volume, centroid,
                          accuracy)
             .ok())
        return 0.0;
    return volume;
}

Zkad::ErrorStatus TevbAcisBody::getCentroid(const ZkGeVector3d& direction, int, double& volume,
                                            ZkGePoint3d& centroid, int, int) const {
    double accuracy = 0.0;
    if (!api_body_mass_pr(body_, ZkGePoint3d(), -direction, 0, 0.1, volume, centroid, accuracy)
             .ok())
        return Zkad::eInvalidInput;
    return Zkad::eOk;
}

bool TevbAcisBody::isSheet() const {
    return false;
}

bool TevbAcisBody::isNull() const {
    return body_ == nullptr;
}

bool TevbAcisBody::isSolid() const {
    return body_ && is_solid_body(body_);
}

Zkad::ErrorStatus TevbAcisBody::takeBody(ZkRxObject* other) {
    TevbAcisBody* giver = TevbAcisBody::cast(other);
    if (!giver) return Zkad::eNotABodyWrapper;
    if (giver == this) return Zkad::eOk;
    deleteBody();
    body_ = giver->body_;
    giver->body_ = nullptr;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::getBoundingBox(ZkGeBoundBlock3d& block) const {
    if (!body_) return Zkad::eNullObjectPointer;
    TevbKernelCallGuard guard;
    box bodyBox;
    if (!api_guarded([&] { bodyBox = get_body_box(body_); }).ok() || bodyBox.empty())
        return Zkad::eInvalidInput;
    block.set(bodyBox.low(), bodyBox.high());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbAcisBody::setSweepDirection(const ZkGeMatrix3d& matrix) {
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    matrix.getCoordSystem(origin, x, y, z);
    sweepDirection_ = z - y;
    if (sweepDirection_.length() < ZkGeContext::gTol.equalPoint()) return Zkad::eInvalidInput;
    sweepDirection_.normalize();
    return Zkad::eOk;
}

/*
 * Wraps OpenCASCADE shapes as a kernel-style graph of bodies, lumps, shells, faces, wires and
 * edges. An entity holds a shape, and a body's graph is built from that shape on the first call to
 * cache() and then shared by later queries. Navigation runs from the body to its first lump or
 * wire and on through next pointers, while geometric questions go back to the shape or to the
 * curve an edge keeps. After a shape changes, the graph must be dropped with invalidate(), as
 * sk::setShape does, and pointers taken from it before then must not be used again.
 */
#include "solidkernel/entity.h"

#include "internal.h"

#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepLib_FindSurface.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Curve.hxx>
#include <gp_Lin2d.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <algorithm>

// --- ENTITY and its kinds ------------------------------------------------------------------

ENTITY::ENTITY(BODY* owner) : rep_(std::make_unique<SkShape>()), owner_(owner) {}
// Defined here because the header only forward-declares SkShape, and unique_ptr needs the complete
// type to delete it. The destructors of BODY and curve are out of line for the same reason, with
// SkBodyCache and SkCurve.
ENTITY::~ENTITY() = default;

BODY::BODY() : ENTITY(nullptr) {}
BODY::~BODY() = default;

// Builds at most once until invalidate() is called. The const_cast is there because the new
// entities store a non-const pointer to their body; build() reads the body's shape and leaves it
// as it is.
SkBodyCache& BODY::cache() const {
    if (!cache_) {
        cache_ = std::make_unique<SkBodyCache>();
        cache_->build(const_cast<BODY&>(*this));
    }
    return *cache_;
}

// Destroys the lumps, shells, faces, wires and edges of this body, along with the curves those
// edges have handed out. The next call to cache() makes new objects, so addresses must not be
// compared across this call.
void BODY::invalidate() {
    cache_.reset();
}

// The first call pays for building the whole topology. The result is preset to null and stays so
// if the guarded call ends before the assignment.
LUMP* BODY::lump() const {
    LUMP* found = nullptr;
    api_guarded([&] { found = cache().firstLump; });
    return found;
}

WIRE* BODY::wire() const {
    WIRE* found = nullptr;
    api_guarded([&] { found = cache().firstWire; });
    return found;
}

bool BODY::empty() const {
    return sk::isEmptyShape(rep().shape);
}

LUMP::LUMP(BODY* owner) : ENTITY(owner) {}
SHELL::SHELL(BODY* owner) : ENTITY(owner) {}
FACE::FACE(BODY* owner) : ENTITY(owner) {}
WIRE::WIRE(BODY* owner) : ENTITY(owner) {}
EDGE::EDGE(BODY* owner) : ENTITY(owner) {}
EDGE::~EDGE() = default;

// --- Body topology -------------------------------------------------------------------------

void SkBodyCache::build(BODY& body) {
    // A null shape leaves the lists empty and both first pointers null, so lump() and wire()
    // answer null.
    const TopoDS_Shape& shape = body.rep().shape;
    if (shape.IsNull()) return;
    // This map has to be filled before the edges are collected at the end, because isHiddenEdge
    // looks up each edge's faces in it.
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);

    LUMP* lastLump = nullptr;
    // Appends to the chain of lumps: with solids A and B, firstLump becomes A and then A's next_
    // becomes B. The raw pointers stay good while `owned` grows, since the vector moves the
    // unique_ptrs and not the entities.
    auto addLump = [&]() {
        auto lump = std::make_unique<LUMP>(&body);
        LUMP* raw = lump.get();
        owned.push_back(std::move(lump));
        (lastLump ? lastLump->next_ : firstLump) = raw;
        lastLump = raw;
        return raw;
    };
    // lastShell belongs to the caller and starts null for each lump, so the first shell goes into
    // the lump's shell_ and later ones into the previous shell's next_. Faces are chained the same
    // way within a shell and are also added to the flat `faces` list.
    auto addShell = [&](LUMP* lump, SHELL*& lastShell, const TopoDS_Shape& shellShape) {
        auto shell = std::make_unique<SHELL>(&body);
        SHELL* raw = shell.get();
        raw->rep().shape = shellShape;
        owned.push_back(std::move(shell));
        (lastShell ? lastShell->next_ : lump->shell_) = raw;
        lastShell = raw;
        FACE* lastFace = nullptr;
        // The explorer combines the orientations and locations of the parents into Current(), so a
        // face inside a reversed solid arrives already turned. FACE::sense() and normal_at() rely
        // on this.
        for (TopExp_Explorer f(shellShape, TopAbs_FACE); f.More(); f.Next()) {
            auto face = std::make_unique<FACE>(&body);
            face->rep().shape = f.Current();
            FACE* rawFace = face.get();
            owned.push_back(std::move(face));
            (lastFace ? lastFace->next_ : raw->face_) = rawFace;
            lastFace = rawFace;
            faces.push_back(rawFace);
        }
    };

    for (TopExp_Explorer s(shape, TopAbs_SOLID); s.More(); s.Next()) {
        LUMP* lump = addLump();
        lump->rep().shape = s.Current();
        SHELL* lastShell = nullptr;
        for (TopExp_Explorer sh(s.Current(), TopAbs_SHELL); sh.More(); sh.Next())
            addShell(lump, lastShell, sh.Current());
    }
    // The last argument makes the explorer skip shells inside solids, which the loop above has
    // already handled. Each free shell becomes a lump of its own.
    for (TopExp_Explorer sh(shape, TopAbs_SHELL, TopAbs_SOLID); sh.More(); sh.Next()) {
        LUMP* lump = addLump();
        lump->rep().shape = sh.Current();
        SHELL* lastShell = nullptr;
        addShell(lump, lastShell, sh.Current());
    }
    // Loose faces form one sheet lump with one shell.
    BRep_Builder builder;
    TopoDS_Compound looseFaces;
    builder.MakeCompound(looseFaces);
    bool anyLooseFace = false;
    for (TopExp_Explorer f(shape, TopAbs_FACE, TopAbs_SHELL); f.More(); f.Next()) {
        builder.Add(looseFaces, f.Current());
        anyLooseFace = true;
    }
    if (anyLooseFace) {
        LUMP* lump = addLump();
        // The lump and its single shell both hold this compound, so a SHELL entity's shape is not
        // necessarily a TopoDS_Shell and must not be cast to one unchecked.
        lump->rep().shape = looseFaces;
        SHELL* lastShell = nullptr;
        addShell(lump, lastShell, looseFaces);
    }

    // Wires that bound no face, then loose edges as one more wire.
    WIRE* lastWire = nullptr;
    auto addWire = [&](const TopoDS_Shape& wireShape) {
        auto wire = std::make_unique<WIRE>(&body);
        wire->rep().shape = wireShape;
        WIRE* raw = wire.get();
        owned.push_back(std::move(wire));
        (lastWire ? lastWire->next_ : firstWire) = raw;
        lastWire = raw;
    };
    // Wires inside faces are boundaries and are skipped.
    for (TopExp_Explorer w(shape, TopAbs_WIRE, TopAbs_FACE); w.More(); w.Next())
        addWire(w.Current());
    TopoDS_Compound looseEdges;
    builder.MakeCompound(looseEdges);
    bool anyLooseEdge = false;
    // Edges inside a face are skipped too, because they sit in one of the face's wires.
    for (TopExp_Explorer e(shape, TopAbs_EDGE, TopAbs_WIRE); e.More(); e.Next()) {
        builder.Add(looseEdges, e.Current());
        anyLooseEdge = true;
    }
    // This wire's shape is a compound of edges that need not touch, not a TopoDS_Wire. It comes
    // last in the chain.
    if (anyLooseEdge) addWire(looseEdges);

    TopTools_IndexedMapOfShape edgeMap;
    // The map keeps one entry per edge whatever its orientation, so the edge shared by two faces
    // of a box gives one EDGE and not two. Its indexes start at 1.
    TopExp::MapShapes(shape, TopAbs_EDGE, edgeMap);
    for (int i = 1; i <= edgeMap.Extent(); ++i) {
        const TopoDS_Edge& e = TopoDS::Edge(edgeMap(i));
        if (sk::isHiddenEdge(e, edgeFaces)) continue;
        auto edge = std::make_unique<EDGE>(&body);
        // Orientation is cleared so that the edge runs with its curve's parameter, which
        // EDGE::sense() promises.
        edge->rep().shape = e.Oriented(TopAbs_FORWARD);
        edges.push_back(edge.get());
        owned.push_back(std::move(edge));
    }
}

// Compares without regard to orientation, since the stored edges are all forward while the one
// passed in may be reversed. Hidden edges were left out of `edges` and give null.
EDGE* SkBodyCache::edgeFor(const TopoDS_Shape& edge) const {
    for (EDGE* e : edges)
        if (e->rep().shape.IsSame(edge)) return e;
    return nullptr;
}

// The same face can occur twice with opposite orientations, for instance between two solids that
// share it. The exact match is tried first to pick the right side; the second pass accepts either
// orientation.
FACE* SkBodyCache::faceFor(const TopoDS_Shape& face) const {
    for (FACE* f : faces)
        if (f->rep().shape.IsEqual(face)) return f;
    for (FACE* f : faces)
        if (f->rep().shape.IsSame(face)) return f;
    return nullptr;
}

// --- Faces ---------------------------------------------------------------------------------

sense_type FACE::sense() const {
    return rep().shape.Orientation() == TopAbs_REVERSED ? REVERSED : FORWARD;
}

bool FACE::planar() const {
    bool isPlane = false;
    api_guarded([&] {
        // The flag limits the search to planes, and the negative tolerance makes it use the
        // tolerance of the shape itself.
        BRepLib_FindSurface find(rep().shape, -1, Standard_True);
        isPlane = find.Found();
    });
    return isPlane;
}

bool FACE::normal_at(const ZkGePoint3d& near, ZkGeVector3d& unit_normal) const {
    bool found = false;
    api_guarded([&] {
        const TopoDS_Face& face = TopoDS::Face(rep().shape);
        Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
        if (surface.IsNull()) return;
        // The projection goes to the underlying surface and ignores the face's trimmed outline, so
        // a point beyond the face's edge can still get a normal.
        GeomAPI_ProjectPointOnSurf project(sk::pnt(near), surface);
        if (project.NbPoints() == 0) return;
        double u = 0.0, v = 0.0;
        project.LowerDistanceParameters(u, v);
        GeomLProp_SLProps props(surface, u, v, 1, 1e-9);
        // The normal can be undefined at a singular point such as the apex of a cone. unit_normal
        // is then left untouched.
        if (!props.IsNormalDefined()) return;
        gp_Dir n = props.Normal();
        // The surface normal knows nothing of the face's orientation, so it is flipped here to
        // point outward.
        if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
        unit_normal = ZkGeVector3d(n.X(), n.Y(), n.Z());
        found = true;
    });
    return found;
}

// --- Edges ---------------------------------------------------------------------------------

const curve* EDGE::geometry() const {
    // The curve is made once and owned by the edge, so the pointer lasts as long as the edge does.
    // A missing curve is not remembered and is looked up again on the next call.
    if (curve_) return curve_.get();
    api_guarded([&] {
        auto rep = std::make_unique<SkCurve>();
        // The local `rep` hides the method of that name, hence `this->rep()`. The call also fills
        // in the parameter range that start_param() and end_param() report.
        rep->curve = BRep_Tool::Curve(TopoDS::Edge(this->rep().shape), rep->first, rep->last);
        if (rep->curve.IsNull()) return;
        curve_ = std::make_unique<curve>(std::move(rep));
    });
    return curve_.get();
}

// Zero is also a valid parameter, so callers that must tell a missing curve apart should test
// geometry() first.
double EDGE::start_param() const {
    const curve* c = geometry();
    return c ? c->rep().first : 0.0;
}

double EDGE::end_param() const {
    const curve* c = geometry();
    return c ? c->rep().last : 0.0;
}

ZkGePoint3d EDGE::start_pos() const {
    const curve* c = geometry();
    return c ? c->eval_position(c->rep().first) : ZkGePoint3d();
}

ZkGePoint3d EDGE::end_pos() const {
    const curve* c = geometry();
    return c ? c->eval_position(c->rep().last) : ZkGePoint3d();
}

// Two faces at most are reported, even where more meet at the edge. A free edge has no owner and
// so leaves both null.
void EDGE::faces(FACE*& first, FACE*& second) const {
    first = second = nullptr;
    BODY* body = owner();
    if (!body) return;
    api_guarded([&] {
        SkBodyCache& cache = body->cache();
        if (!cache.edgeFaces.Contains(rep().shape)) return;
        for (TopTools_ListIteratorOfListOfShape it(cache.edgeFaces.FindFromKey(rep().shape));
             it.More(); it.Next()) {
            FACE* face = cache.faceFor(it.Value());
            // The map can list one face more than once, as it does for an edge that the face uses
            // twice. Repeats are skipped here, and the IsSame test below also rejects the first
            // face met again in the opposite orientation.
            if (!face || face == first) continue;
            if (!first) {
                first = face;
            } else if (!second && !face->rep().shape.IsSame(first->rep().shape)) {
                second = face;
                return;
            }
        }
    });
}

namespace {

// A null edge and an edge without a curve both answer GeomAbs_OtherCurve, so the predicates below
// return false for them. Only the kind of curve counts: an arc is circular just as a full circle
// is.
GeomAbs_CurveType curveKind(const EDGE* edge) {
    if (!edge) return GeomAbs_OtherCurve;
    const curve* c = edge->geometry();
    if (!c) return GeomAbs_OtherCurve;
    return GeomAdaptor_Curve(c->rep().curve).GetType();
}

} // namespace

bool is_linear_edge(const EDGE* edge) {
    return curveKind(edge) == GeomAbs_Line;
}
bool is_circular_edge(const EDGE* edge) {
    return curveKind(edge) == GeomAbs_Circle;
}
bool is_curve_edge(const EDGE* edge) {
    return edge && edge->geometry() != nullptr;
}

// Compares end positions, not parameters. A full circle from 0 to 2 pi meets itself and is closed;
// a half circle of radius 5 has its ends 10 apart and is not.
bool is_closed_curve(const EDGE* edge) {
    if (!is_curve_edge(edge)) return false;
    gp_Pnt a = sk::pnt(edge->start_pos()), b = sk::pnt(edge->end_pos());
    return a.Distance(b) <= resabs;
}

bool is_solid_body(const BODY* body) {
    if (!body) return false;
    bool solid = false;
    api_guarded([&] {
        for (TopExp_Explorer s(body->rep().shape, TopAbs_SOLID); s.More(); s.Next()) {
            for (TopExp_Explorer sh(s.Current(), TopAbs_SHELL); sh.More(); sh.Next())
                if (!BRep_Tool::IsClosed(sh.Current())) return;
            solid = true;
        }
    });
    return solid;
}

// --- Curves --------------------------------------------------------------------------------

curve::curve(std::unique_ptr<SkCurve> rep) : rep_(std::move(rep)) {}
curve::~curve() = default;

// Circles are reported as ellipses, and radius_ratio() of 1 tells them apart. Whatever is neither
// a line nor a conic handled here becomes intcurve_type.
curve_type curve::type() const {
    switch (GeomAdaptor_Curve(rep_->curve).GetType()) {
    case GeomAbs_Line:
        return straight_type;
    case GeomAbs_Circle:
    case GeomAbs_Ellipse:
        return ellipse_type;
    default:
        return intcurve_type;
    }
}

namespace {
// For curves other than circles and ellipses the radii are zero and the frame is the default one.
// centre() then gives the origin, major_axis() a zero vector and radius_ratio() zero, so check
// type() before trusting them.
gp_Ax2 conicFrame(const SkCurve& c, double& major, double& minor) {
    GeomAdaptor_Curve adaptor(c.curve);
    if (adaptor.GetType() == GeomAbs_Circle) {
        gp_Circ circle = adaptor.Circle();
        major = minor = circle.Radius();
        return circle.Position();
    }
    if (adaptor.GetType() == GeomAbs_Ellipse) {
        gp_Elips ellipse = adaptor.Ellipse();
        major = ellipse.MajorRadius();
        minor = ellipse.MinorRadius();
        return ellipse.Position();
    }
    major = minor = 0.0;
    return gp_Ax2();
}
} // namespace

ZkGePoint3d curve::centre() const {
    double major, minor;
    return sk::point(conicFrame(*rep_, major, minor).Location());
}

ZkGeVector3d curve::normal() const {
    double major, minor;
    return sk::vector(gp_Vec(conicFrame(*rep_, major, minor).Direction()));
}

// For an ellipse with radii 10 and 4 this vector has length 10, and radius_ratio() gives 0.4.
ZkGeVector3d curve::major_axis() const {
    double major, minor;
    gp_Ax2 frame = conicFrame(*rep_, major, minor);
    return sk::vector(gp_Vec(frame.XDirection()) * major);
}

double curve::radius_ratio() const {
    double major, minor;
    conicFrame(*rep_, major, minor);
    return major > 0.0 ? minor / major : 0.0;
}

bool curve::periodic() const {
    return rep_->curve->IsPeriodic();
}

// The outputs are written after the kernel call returns, so a failed evaluation leaves them as
// they were.
bool curve::eval(double t, ZkGePoint3d& position, ZkGeVector3d* first, ZkGeVector3d* second) const {
    outcome result = api_guarded([&] {
        gp_Pnt p;
        gp_Vec d1, d2;
        rep_->curve->D2(t, p, d1, d2);
        position = sk::point(p);
        if (first) *first = sk::vector(d1);
        if (second) *second = sk::vector(d2);
    });
    return result.ok();
}

ZkGePoint3d curve::eval_position(double t) const {
    ZkGePoint3d p;
    eval(t, p);
    return p;
}

// --- Lists and boxes -----------------------------------------------------------------------

int ENTITY_LIST::add(ENTITY* entity) {
    // Adding an entity again after its removal gives it a new index at the end, because its old
    // slot now holds null.
    int index = lookup(entity);
    if (index >= 0) return index;
    items_.push_back(entity);
    return count() - 1;
}

// With A, B and C listed, removing B returns 1 and leaves count() at 3, iteration_count() at 2 and
// entry 1 null. C keeps index 2.
int ENTITY_LIST::remove(const ENTITY* entity) {
    int index = lookup(entity);
    if (index >= 0) items_[index] = nullptr;
    return index;
}

// Null is refused up front; otherwise the search would match the first hole and return its index.
int ENTITY_LIST::lookup(const ENTITY* entity) const {
    if (!entity) return -1;
    auto it = std::find(items_.begin(), items_.end(), entity);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int ENTITY_LIST::iteration_count() const {
    return static_cast<int>(
        std::count_if(items_.begin(), items_.end(), [](const ENTITY* e) { return e != nullptr; }));
}

ENTITY* ENTITY_LIST::operator[](int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return items_[index];
}

box::box(const ZkGePoint3d& low, const ZkGePoint3d& high) : low_(low), high_(high), empty_(false) {}

// Each corner moves away from the centre by the factor: 0 to 10 scaled by 1.2 has centre 5 and
// becomes -1 to 11. The factor should not be negative, since that would swap low and high.
box box::scaled(double factor) const {
    if (empty_) return *this;
    ZkGePoint3d c((low_.x + high_.x) / 2, (low_.y + high_.y) / 2, (low_.z + high_.z) / 2);
    auto at = [&](const ZkGePoint3d& p) {
        return ZkGePoint3d(c.x + (p.x - c.x) * factor, c.y + (p.y - c.y) * factor,
                           c.z + (p.z - c.z) * factor);
    };
    return box(at(low_), at(high_));
}

box get_body_box(const BODY* body) {
    box result;
    if (!body) return result;
    api_guarded([&] {
        if (sk::isEmptyShape(body->rep().shape)) return;
        Bnd_Box bounds;
        // The two false flags measure the exact geometry instead of any triangulation, and keep
        // the shape's tolerances from widening the box.
        BRepBndLib::AddOptimal(body->rep().shape, bounds, Standard_False, Standard_False);
        // Bnd_Box::Get raises an exception on a void box, so this test must come first.
        if (bounds.IsVoid()) return;
        double x0, y0, z0, x1, y1, z1;
        bounds.Get(x0, y0, z0, x1, y1, z1);
        result = box(ZkGePoint3d(x0, y0, z0), ZkGePoint3d(x1, y1, z1));
    });
    return result;
}

// --- Shared helpers ------------------------------------------------------------------------

namespace sk {

const TopoDS_Shape& shapeOf(const ENTITY* entity) {
    return entity->rep().shape;
}

void setShape(BODY* body, const TopoDS_Shape& shape) {
    body->invalidate();
    body->rep().shape = shape;
}

// The caller owns the new body. Its topology is not built until something asks for it.
BODY* newBody(const TopoDS_Shape& shape) {
    auto* body = new BODY();
    body->rep().shape = shape;
    return body;
}

// The null owner marks the edge as free: bodyOf() finds no body for it, and faces() reports none.
EDGE* newFreeEdge(const TopoDS_Edge& edge) {
    auto* e = new EDGE(nullptr);
    e->rep().shape = edge;
    return e;
}

// The cast comes first because a body's own owner() is null.
BODY* bodyOf(ENTITY* entity) {
    if (!entity) return nullptr;
    if (auto* body = dynamic_cast<BODY*>(entity)) return body;
    return entity->owner();
}

// A compound with nothing in it is not null but still counts as empty. A single vertex is enough
// to make a shape non-empty.
bool isEmptyShape(const TopoDS_Shape& shape) {
    if (shape.IsNull()) return true;
    TopExp_Explorer vertices(shape, TopAbs_VERTEX);
    TopExp_Explorer faces(shape, TopAbs_FACE);
    return !vertices.More() && !faces.More();
}

// Whether the edge lies on the face's surface along the line where that surface closes on
// itself: a line of constant u at its first or last u on a surface closed in u (a whole turn of
// a cylinder, a cone, a sphere), or the same in v.
static bool onClosingLine(const TopoDS_Edge& edge, const TopoDS_Face& face) {
    const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface.IsNull()) return false;
    double first = 0.0, last = 0.0;
    // The edge's curve in the face's (u, v) plane. Constant u shows there as a straight line whose
    // direction has no x part.
    const Handle(Geom2d_Curve) onFace = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (onFace.IsNull()) return false;
    const Geom2dAdaptor_Curve curve(onFace, first, last);
    if (curve.GetType() != GeomAbs_Line) return false;
    const gp_Lin2d line = curve.Line();
    double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
    surface->Bounds(u1, u2, v1, v2);
    // The tolerance grows with the parameter range: for u from 0 to 2 pi it is about 6.3e-9, and
    // for ranges shorter than 1 it stays at 1e-9.
    auto at = [](double x, double a, double b) {
        const double tol = 1e-9 * std::max(1.0, std::fabs(b - a));
        return std::fabs(x - a) <= tol || std::fabs(x - b) <= tol;
    };
    const double angular = 1e-12;
    // A direction is tested only if the surface closes in it, so the unbounded v range of a
    // cylinder is never compared.
    if (surface->IsUClosed() && std::fabs(line.Direction().X()) <= angular &&
        at(line.Location().X(), u1, u2))
        return true;
    return surface->IsVClosed() && std::fabs(line.Direction().Y()) <= angular &&
           at(line.Location().Y(), v1, v2);
}

bool isHiddenEdge(const TopoDS_Edge& edge,
                  const TopTools_IndexedDataMapOfShapeListOfShape& edgeFaces) {
    // A degenerate edge has collapsed to a point, such as the pole of a sphere.
    if (BRep_Tool::Degenerated(edge)) return true;
    if (!edgeFaces.Contains(edge)) return false;
    const TopTools_ListOfShape& faces = edgeFaces.FindFromKey(edge);
    for (TopTools_ListIteratorOfListOfShape it(faces); it.More(); it.Next())
        if (BRep_Tool::IsClosed(edge, TopoDS::Face(it.Value()))) return true;
    // Two faces cut from one closed surface meet along its seam: the surface goes on across the
    // edge, which is hidden as the seam of one face is. A body carried to where it stands holds
    // a surface of its own for each face, no longer the one they shared: the edge is found by
    // where it lies on each instead, the closing line of a surface of one kind.
    if (faces.Extent() != 2) return false;
    const TopoDS_Face& a = TopoDS::Face(faces.First());
    const TopoDS_Face& b = TopoDS::Face(faces.Last());
    // A list of two may still name one face twice, which is not two faces meeting.
    if (a.IsSame(b)) return false;
    if (GeomAdaptor_Surface(BRep_Tool::Surface(a)).GetType() !=
        GeomAdaptor_Surface(BRep_Tool::Surface(b)).GetType())
        return false;
    return onClosingLine(edge, a) && onClosingLine(edge, b);
}

// Works down through nested compounds and rebuilds each one, so a compsolid comes back as a plain
// compound. Shapes of other kinds, such as loose shells and faces, pass through unchanged. The
// shape must not be null, since its type is read at once.
TopoDS_Shape orientSolids(const TopoDS_Shape& shape) {
    if (shape.ShapeType() == TopAbs_SOLID) {
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        // The signed volume shows which way the faces point: a cube of side 2 with its faces
        // turned inward measures -8 and is reversed.
        return props.Mass() < 0.0 ? shape.Reversed() : shape;
    }
    if (shape.ShapeType() != TopAbs_COMPOUND && shape.ShapeType() != TopAbs_COMPSOLID) return shape;
    BRep_Builder builder;
    TopoDS_Compound result;
    builder.MakeCompound(result);
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        builder.Add(result, orientSolids(it.Value()));
    return result;
}

} // namespace sk

// Out of line so that each class's type information and virtual table live in this library
// only, never in a module that uses the class.
const char* BODY::type_name() const {
    return "body";
}
const char* LUMP::type_name() const {
    return "lump";
}
const char* SHELL::type_name() const {
    return "shell";
}
const char* FACE::type_name() const {
    return "face";
}
const char* WIRE::type_name() const {
    return "wire";
}
const char* EDGE::type_name() const {
    return "edge";
}

#include "solidkernel/ahl.h"

#include "internal.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <HLRAlgo_EdgeIterator.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_Data.hxx>
#include <HLRBRep_EdgeData.hxx>
#include <HLRTopoBRep_OutLiner.hxx>
#include <NCollection_DataMap.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListIteratorOfListOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>
#include <gp.hxx>
#include <gp_Ax2.hxx>

#include <algorithm>
#include <cmath>

// Hidden lines come from the kernel's exact hidden-line removal. All bodies are loaded into one
// run, so that they hide one another; the run adds the outlines of curved faces to each body
// (new edges along which the surface turns away from the viewer) and may split body edges where
// such outlines meet them. Each piece the run reports is mapped back to the body edge it lies
// on: the edge itself, or the edge it was split from. Pieces of outlines become extra result
// edges, free edges owned by the AHL, after the body's own edges.

namespace {

// A face whose normal is this close to perpendicular to the view is seen edge-on.
constexpr double kEdgeOn = 1e-6;

using EdgeIndexMap = NCollection_DataMap<TopoDS_Shape, int, TopTools_ShapeMapHasher>;
using ShapeMap = NCollection_DataMap<TopoDS_Shape, TopoDS_Shape, TopTools_ShapeMapHasher>;

// A visible or hidden stretch of an edge, in its curve's parameter.
struct Piece {
    double start, end;
    bool hidden;
};

// The distinct faces on either side of an edge (a seam's face counts once).
void edgeFaces(const SkBodyCache& cache, const TopoDS_Shape& edge, TopoDS_Face& first,
               TopoDS_Face& second) {
    first.Nullify();
    second.Nullify();
    const int index = cache.edgeFaces.FindIndex(edge);
    if (index == 0) return;
    for (TopTools_ListIteratorOfListOfShape it(cache.edgeFaces(index)); it.More(); it.Next()) {
        const TopoDS_Face& face = TopoDS::Face(it.Value());
        if (first.IsNull()) {
            first = face;
        } else if (!face.IsSame(first)) {
            second = face;
            return;
        }
    }
}

// The outward unit normal of the face at the point of the edge at curve parameter t, from the
// edge's curve on the face. False where the face has no such curve or the normal is undefined.
bool normalOnEdge(const TopoDS_Edge& edge, const TopoDS_Face& face, double t, gp_Vec& normal) {
    double first = 0.0, last = 0.0;
    Handle(Geom2d_Curve) onFace = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (onFace.IsNull()) return false;
    const gp_Pnt2d uv = onFace->Value(t);
    BRepAdaptor_Surface surface(face, Standard_False);
    gp_Pnt p;
    gp_Vec du, dv;
    surface.D1(uv.X(), uv.Y(), p, du, dv);
    normal = du.Crossed(dv);
    const double length = normal.Magnitude();
    if (length < 1e-12) return false;
    normal /= length;
    if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
    return true;
}

// A parameter of a piece carried past the period of a closed edge, taken back into the edge's
// range [first, last].
double middleInRange(double t, double first, double last) {
    return t > last ? t - (last - first) : t;
}

// Sorts the pieces along the edge and joins neighbours of the same visibility that meet.
void joinPieces(std::vector<Piece>& pieces) {
    std::sort(pieces.begin(), pieces.end(),
              [](const Piece& a, const Piece& b) { return a.start < b.start; });
    std::vector<Piece> joined;
    for (const Piece& p : pieces) {
        if (!joined.empty() && joined.back().hidden == p.hidden &&
            std::fabs(joined.back().end - p.start) <= resabs) {
            joined.back().end = std::max(joined.back().end, p.end);
            continue;
        }
        joined.push_back(p);
    }
    pieces.swap(joined);
}

// With periodic segments on, a closed edge on a periodic curve (a full circle) is one loop: a
// stretch that runs through the point where its parameter starts again (the seam) is one piece,
// its end carried past the period, so that where the seam lies never splits what is seen.
// `first` and `last` are the edge's parameter range; the pieces are sorted and joined.
void joinAcrossSeam(std::vector<Piece>& pieces, const TopoDS_Edge& edge, double first,
                    double last) {
    if (pieces.size() < 2) return;
    double from = 0.0, to = 0.0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, from, to);
    if (curve.IsNull() || !curve->IsPeriodic()) return;
    const double period = curve->Period();
    if (std::fabs(last - first - period) > resabs) return;
    Piece& head = pieces.front();
    Piece& tail = pieces.back();
    if (head.hidden != tail.hidden || std::fabs(head.start - first) > resabs ||
        std::fabs(tail.end - last) > resabs)
        return;
    tail.end = head.end + period;
    pieces.erase(pieces.begin());
}

// How far apart, as a share of a visible stretch's size, two projected lines may lie and still
// be one line in the view.
constexpr double kCoincidentShare = 1e-5;

// The places along a visible stretch whose cover is checked: inside it, away from its ends, where
// a neighbour that meets it at an end lies at its depth.
constexpr double kCoverPlaces[] = {0.1, 0.3, 0.5, 0.7, 0.9};

// The even samples of a visible stretch's projection.
constexpr int kStretchSamples = 16;

// The point's place on the view plane (u, v) and its depth, positive towards the viewer.
struct ViewAxes {
    gp_Dir u, v, towards;
    void place(const gp_Pnt& p, double& pu, double& pv, double& depth) const {
        const gp_Vec w(p.XYZ());
        pu = w.Dot(gp_Vec(u));
        pv = w.Dot(gp_Vec(v));
        depth = w.Dot(gp_Vec(towards));
    }
};

// A visible stretch of a result edge seen along a parallel view: its curve and range, its size,
// its projection sampled evenly, the longest step between samples and the box of the samples.
struct SeenStretch {
    Handle(Geom_Curve) curve;
    double start = 0.0, end = 0.0;
    size_t result = 0, segment = 0;
    double size = 0.0, step = 0.0;
    double samples[kStretchSamples + 1][2] = {};
    double lowU = 0.0, highU = 0.0, lowV = 0.0, highV = 0.0;

    void sample(const ViewAxes& axes) {
        gp_Pnt first;
        for (int i = 0; i <= kStretchSamples; ++i) {
            const gp_Pnt p = curve->Value(start + (end - start) * i / double(kStretchSamples));
            if (i == 0) first = p;
            size = std::max(size, p.Distance(first));
            double depth = 0.0;
            axes.place(p, samples[i][0], samples[i][1], depth);
            const double pu = samples[i][0], pv = samples[i][1];
            if (i > 0)
                step = std::max(step, std::hypot(pu - samples[i - 1][0], pv - samples[i - 1][1]));
            lowU = i == 0 ? pu : std::min(lowU, pu);
            highU = i == 0 ? pu : std::max(highU, pu);
            lowV = i == 0 ? pv : std::min(lowV, pv);
            highV = i == 0 ? pv : std::max(highV, pv);
        }
    }
};

// Whether the stretch passes over the point (pu, pv) of the view plane nearer the viewer than
// depth: its projection comes within a share of the larger stretch's size (at least tol) of the
// point there, and it lies nearer by more than that.
bool passesInFront(const SeenStretch& s, const ViewAxes& axes, double pu, double pv, double depth,
                   double tol) {
    const double within = std::max(tol, s.size * kCoincidentShare);
    // Between two samples the projection strays from them by no more than the step between them.
    const double reach = s.step + within;
    if (pu < s.lowU - reach || pu > s.highU + reach || pv < s.lowV - reach || pv > s.highV + reach)
        return false;
    int best = 0;
    double bestDistance = 0.0;
    for (int k = 0; k <= kStretchSamples; ++k) {
        const double d = std::hypot(s.samples[k][0] - pu, s.samples[k][1] - pv);
        if (k == 0 || d < bestDistance) {
            best = k;
            bestDistance = d;
        }
    }
    if (bestDistance > reach) return false;
    auto distanceAt = [&](double t, double& d) {
        double qu = 0.0, qv = 0.0;
        axes.place(s.curve->Value(t), qu, qv, d);
        return std::hypot(qu - pu, qv - pv);
    };
    // Narrowed between the nearest sample's neighbours.
    const double step = (s.end - s.start) / kStretchSamples;
    const double at = s.start + step * best;
    double lo = std::max(s.start, at - step), hi = std::min(s.end, at + step), unused = 0.0;
    for (int k = 0; k < 50 && hi - lo > 0.0; ++k) {
        const double a = lo + (hi - lo) / 3, b = hi - (hi - lo) / 3;
        if (distanceAt(a, unused) <= distanceAt(b, unused))
            hi = b;
        else
            lo = a;
    }
    double near = 0.0;
    if (distanceAt((lo + hi) / 2, near) > within) return false;
    return near > depth + within;
}

} // namespace

struct AHL::Impl {
    double smoothAngle = 0.0;
    bool hideSmooth = false;
    bool periodicSegments = false;
    bool outline = false;
    gp_Pnt eye, target;
    bool perspective = false;
    bool viewSet = false;
    std::vector<BODY*> bodies;
    std::vector<std::unique_ptr<AHL_EDGE>> results;
    std::vector<std::unique_ptr<EDGE>> outlineEdges; // the extra result edges' edges
    bool computed = false;

    gp_Vec towardsViewer(const gp_Pnt& p) const {
        gp_Vec d = perspective ? gp_Vec(p, eye) : gp_Vec(target, eye);
        return d.Magnitude() > 0.0 ? d.Normalized() : d;
    }
    HLRAlgo_Projector projector() const {
        const gp_Ax2 frame(target, gp_Dir(gp_Vec(target, eye)));
        return perspective ? HLRAlgo_Projector(frame, eye.Distance(target))
                           : HLRAlgo_Projector(frame);
    }
    void compute();
    void collectBody(BODY* body, const Handle(HLRBRep_Data) & data,
                     const Handle(HLRTopoBRep_OutLiner) & outliner, int firstEdge, int lastEdge);
    bool isSmooth(const SkBodyCache& cache, const EDGE* edge, bool& onOutline) const;
    bool seenEdgeOn(const TopoDS_Edge& edge, const TopoDS_Face& face, double first,
                    double last) const;
    bool seamOnOutline(const SkBodyCache& cache, const TopoDS_Edge& seam,
                       const TopoDS_Edge& piece) const;
    int outlineClass(const SkBodyCache& cache, const EDGE* edge, double t) const;
    void hideCoveredSegments();
};

AHL::AHL() : impl_(std::make_unique<Impl>()) {}
AHL::~AHL() = default;

void AHL::set_smooth_angle(double angle, int hide_smooth) {
    impl_->smoothAngle = angle;
    impl_->hideSmooth = hide_smooth != 0;
}
void AHL::set_periodic_segments(int on) {
    impl_->periodicSegments = on != 0;
}
void AHL::set_outline(int on) {
    impl_->outline = on != 0;
}

void AHL::set_view(const ZkGePoint3d& eye, const ZkGePoint3d& target, bool perspective) {
    impl_->eye = sk::pnt(eye);
    impl_->target = sk::pnt(target);
    impl_->perspective = perspective;
    impl_->viewSet = true;
}

void AHL::set_bodies(int count, BODY* const bodies[]) {
    if (count > 0 && bodies)
        impl_->bodies.assign(bodies, bodies + count);
    else
        impl_->bodies.clear();
}

outcome AHL::compute_hidden_line() {
    return api_guarded([&] {
        impl_->results.clear();
        impl_->outlineEdges.clear();
        impl_->computed = false;
        if (!impl_->viewSet || impl_->eye.Distance(impl_->target) < resabs)
            return outcome(SK_KERNEL_FAILURE);
        for (BODY* body : impl_->bodies)
            if (!body) return outcome(SK_KERNEL_FAILURE);
        impl_->compute();
        impl_->computed = true;
        return outcome();
    });
}

outcome AHL::get_hidden_line_results(std::vector<AHL_EDGE*>& edges) {
    return api_guarded([&] {
        if (!impl_->computed) return outcome(SK_KERNEL_FAILURE);
        for (const auto& edge : impl_->results)
            edges.push_back(edge.get());
        return outcome();
    });
}

void AHL::Impl::compute() {
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    std::vector<BODY*> loaded;
    for (BODY* body : bodies) {
        if (sk::isEmptyShape(body->rep().shape)) continue;
        if (std::find(loaded.begin(), loaded.end(), body) != loaded.end()) continue;
        algo->Add(body->rep().shape);
        loaded.push_back(body);
    }
    if (loaded.empty()) return;
    algo->Projector(projector());
    algo->Update();
    algo->Hide();
    Handle(HLRBRep_Data) data = algo->DataStructure();
    if (data.IsNull()) return;
    for (int i = 1; i <= algo->NbShapes() && i <= static_cast<int>(loaded.size()); ++i) {
        HLRBRep_ShapeBounds& bounds = algo->ShapeBounds(i);
        int v1, v2, e1, e2, f1, f2;
        bounds.Bounds(v1, v2, e1, e2, f1, f2);
        collectBody(loaded[i - 1], data, bounds.Shape(), e1, e2);
    }
    if (!perspective) hideCoveredSegments();
}

void AHL::Impl::collectBody(BODY* body, const Handle(HLRBRep_Data) & data,
                            const Handle(HLRTopoBRep_OutLiner) & outliner, int firstEdge,
                            int lastEdge) {
    const SkBodyCache& cache = body->cache();
    const TopoDS_Shape& shape = body->rep().shape;

    // Every edge of the body (seams and degenerate edges too, which draw nothing), the index
    // of each edge the callers know, and the pieces the run split edges into.
    TopTools_IndexedMapOfShape allEdges;
    TopExp::MapShapes(shape, TopAbs_EDGE, allEdges);
    EdgeIndexMap known(cache.edges.size() + 1);
    for (size_t i = 0; i < cache.edges.size(); ++i)
        known.Bind(cache.edges[i]->rep().shape, static_cast<int>(i));
    ShapeMap splitFrom;
    if (!outliner.IsNull()) {
        HLRTopoBRep_Data& topo = outliner->DataStructure();
        for (int i = 1; i <= allEdges.Extent(); ++i) {
            const TopoDS_Edge& e = TopoDS::Edge(allEdges(i));
            if (!topo.EdgeHasSplE(e)) continue;
            for (TopTools_ListIteratorOfListOfShape it(topo.EdgeSplE(e)); it.More(); it.Next())
                splitFrom.Bind(it.Value(), e);
        }
    }

    std::vector<std::vector<Piece>> edgePieces(cache.edges.size());
    struct OutlinePiece {
        TopoDS_Edge edge;
        std::vector<Piece> pieces;
    };
    std::vector<OutlinePiece> outlines;

    TopTools_IndexedMapOfShape& edgeMap = data->EdgeMap();
    HLRBRep_Array1OfEData& edgeData = data->EDataArray();
    for (int ie = firstEdge; ie <= lastEdge && ie <= edgeMap.Extent(); ++ie) {
        HLRBRep_EdgeData& ed = edgeData.ChangeValue(ie);
        // Seen end-on, the edge projects to a point.
        if (ed.Vertical()) continue;
        const TopoDS_Edge& runEdge = TopoDS::Edge(edgeMap(ie));
        std::vector<Piece>* pieces = nullptr;
        const TopoDS_Shape* original =
            allEdges.Contains(runEdge) ? &runEdge : splitFrom.Seek(runEdge);
        if (original) {
            const int* index = known.Seek(*original);
            if (index) {
                pieces = &edgePieces[*index];
            } else {
                // A seam draws nothing, unless the surface turns away from the viewer along
                // it: then it is the outline there, and the run makes no other.
                if (!seamOnOutline(cache, TopoDS::Edge(*original), runEdge)) continue;
                outlines.push_back({runEdge, {}});
                pieces = &outlines.back().pieces;
            }
        } else {
            outlines.push_back({runEdge, {}});
            pieces = &outlines.back().pieces;
        }
        // The run's intervals are in the parameter of the edge's own curve.
        HLRAlgo_EdgeIterator it;
        double start, end;
        float tolStart, tolEnd;
        for (it.InitVisible(ed.Status()); it.MoreVisible(); it.NextVisible()) {
            it.Visible(start, tolStart, end, tolEnd);
            pieces->push_back({start, end, false});
        }
        for (it.InitHidden(ed.Status()); it.MoreHidden(); it.NextHidden()) {
            it.Hidden(start, tolStart, end, tolEnd);
            pieces->push_back({start, end, true});
        }
    }

    auto segmentsOf = [&](std::vector<Piece>& pieces, const TopoDS_Edge& edge, auto&& outlineAt) {
        joinPieces(pieces);
        double first = 0.0, last = 0.0;
        BRep_Tool::Range(edge, first, last);
        if (periodicSegments) joinAcrossSeam(pieces, edge, first, last);
        std::vector<AHL_SEGMENT> segments;
        for (const Piece& p : pieces) {
            const double a = std::min(p.start, p.end), b = std::max(p.start, p.end);
            if (b - a <= resabs) continue;
            segments.emplace_back(a, b, p.hidden ? AHL_SEGMENT::hidden : AHL_SEGMENT::visible,
                                  outlineAt(middleInRange((a + b) / 2, first, last)));
        }
        return segments;
    };

    for (size_t i = 0; i < cache.edges.size(); ++i) {
        if (edgePieces[i].empty()) continue;
        EDGE* edge = cache.edges[i];
        bool onOutline = false;
        if (hideSmooth && isSmooth(cache, edge, onOutline) && !onOutline) continue;
        std::vector<AHL_SEGMENT> segments =
            segmentsOf(edgePieces[i], TopoDS::Edge(edge->rep().shape), [&](double t) {
                return onOutline ? int(AHL_SEGMENT::on_outline) : outlineClass(cache, edge, t);
            });
        if (segments.empty()) continue;
        results.push_back(std::make_unique<AHL_EDGE>(edge, std::move(segments)));
    }
    for (OutlinePiece& o : outlines) {
        if (o.pieces.empty()) continue;
        std::vector<AHL_SEGMENT> segments =
            segmentsOf(o.pieces, o.edge, [](double) { return int(AHL_SEGMENT::on_outline); });
        if (segments.empty()) continue;
        std::unique_ptr<EDGE> edge(sk::newFreeEdge(o.edge));
        if (!edge || !edge->geometry()) continue;
        results.push_back(std::make_unique<AHL_EDGE>(edge.get(), std::move(segments)));
        outlineEdges.push_back(std::move(edge));
    }
}

// Whether the faces on either side of the edge meet at less than the smoothing angle (at its
// middle). A smooth edge along which both faces are seen edge-on is the outline of the body
// there, and `onOutline` tells so.
bool AHL::Impl::isSmooth(const SkBodyCache& cache, const EDGE* edge, bool& onOutline) const {
    onOutline = false;
    TopoDS_Face face1, face2;
    edgeFaces(cache, edge->rep().shape, face1, face2);
    if (face1.IsNull() || face2.IsNull()) return false;
    const TopoDS_Edge& e = TopoDS::Edge(edge->rep().shape);
    const double mid = (edge->start_param() + edge->end_param()) / 2;
    gp_Vec n1, n2;
    if (!normalOnEdge(e, face1, mid, n1) || !normalOnEdge(e, face2, mid, n2) ||
        n1.Angle(n2) >= smoothAngle)
        return false;
    const double first = edge->start_param(), last = edge->end_param();
    onOutline = seenEdgeOn(e, face1, first, last) && seenEdgeOn(e, face2, first, last);
    return true;
}

// Whether the face is seen edge-on all along the edge from `first` to `last`, checked at a few
// places spread unevenly, so that a curve turning about the view cannot pass by symmetry.
bool AHL::Impl::seenEdgeOn(const TopoDS_Edge& edge, const TopoDS_Face& face, double first,
                           double last) const {
    double from = 0.0, to = 0.0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, from, to);
    if (curve.IsNull()) return false;
    int checked = 0;
    for (double f : {0.0, 0.19, 0.37, 0.5, 0.63, 0.81, 1.0}) {
        const double t = first + (last - first) * f;
        gp_Vec n;
        // A pole of the surface has no normal; the other places decide.
        if (!normalOnEdge(edge, face, t, n)) continue;
        if (std::fabs(n.Dot(towardsViewer(curve->Value(t)))) >= kEdgeOn) return false;
        ++checked;
    }
    return checked >= 3;
}

// Whether the face of a seam is seen edge-on all along the piece of it the run reported.
bool AHL::Impl::seamOnOutline(const SkBodyCache& cache, const TopoDS_Edge& seam,
                              const TopoDS_Edge& piece) const {
    TopoDS_Face face, other;
    edgeFaces(cache, seam, face, other);
    if (face.IsNull() || !other.IsNull()) return false;
    double first = 0.0, last = 0.0;
    BRep_Tool::Range(piece, first, last);
    return last - first > resabs && seenEdgeOn(seam, face, first, last);
}

// 1 where the edge bounds the outline at t: one face turned to the viewer and the other away,
// or an edge of one face only; 0 between two faces on the same side, and for loose edges.
int AHL::Impl::outlineClass(const SkBodyCache& cache, const EDGE* edge, double t) const {
    TopoDS_Face face1, face2;
    edgeFaces(cache, edge->rep().shape, face1, face2);
    if (face1.IsNull()) return AHL_SEGMENT::not_outline;
    if (face2.IsNull()) return AHL_SEGMENT::on_outline;
    const TopoDS_Edge& e = TopoDS::Edge(edge->rep().shape);
    gp_Vec n1, n2;
    if (!normalOnEdge(e, face1, t, n1) || !normalOnEdge(e, face2, t, n2))
        return AHL_SEGMENT::not_outline;
    const gp_Vec d = towardsViewer(sk::pnt(edge->geometry()->eval_position(t)));
    const bool front1 = n1.Dot(d) > 1e-7, front2 = n2.Dot(d) > 1e-7;
    return front1 != front2 ? AHL_SEGMENT::on_outline : AHL_SEGMENT::not_outline;
}

// A visible stretch that lies, all along, exactly behind another visible stretch in the view (the
// same line on the view plane, nearer the viewer there) is hidden. The kernel's run finds such an
// edge visible or hidden by rounding alone, as it lies on the rim of what hides it: the outlines of
// a zigzag of round segments seen along its length cover one another exactly, and a frame turned
// by a half turn changes which of them the run keeps.
void AHL::Impl::hideCoveredSegments() {
    const gp_Vec towards = towardsViewer(target);
    if (towards.Magnitude() <= 0.0) return;
    const gp_Ax2 frame(gp::Origin(), gp_Dir(towards));
    const ViewAxes axes{frame.XDirection(), frame.YDirection(), gp_Dir(towards)};
    std::vector<SeenStretch> seen;
    for (size_t r = 0; r < results.size(); ++r) {
        const EDGE* edge = results[r]->edge();
        if (!edge) continue;
        double from = 0.0, to = 0.0;
        Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(edge->rep().shape), from, to);
        if (curve.IsNull()) continue;
        const std::vector<AHL_SEGMENT>& segments = results[r]->segment_list();
        for (size_t k = 0; k < segments.size(); ++k) {
            if (segments[k].visibility() != AHL_SEGMENT::visible) continue;
            SeenStretch s;
            s.curve = curve;
            s.start = segments[k].start_pt();
            s.end = segments[k].end_pt();
            s.result = r;
            s.segment = k;
            s.sample(axes);
            seen.push_back(s);
        }
    }
    std::vector<bool> covered(seen.size(), false);
    for (size_t i = 0; i < seen.size(); ++i) {
        const SeenStretch& s = seen[i];
        const double tol = s.size * kCoincidentShare;
        if (tol <= 0.0) continue;
        bool all = true;
        for (double f : kCoverPlaces) {
            double pu = 0.0, pv = 0.0, depth = 0.0;
            axes.place(s.curve->Value(s.start + (s.end - s.start) * f), pu, pv, depth);
            bool here = false;
            for (size_t j = 0; j < seen.size() && !here; ++j)
                here = j != i && passesInFront(seen[j], axes, pu, pv, depth, tol);
            if (!here) {
                all = false;
                break;
            }
        }
        covered[i] = all;
    }
    for (size_t i = 0; i < seen.size(); ++i) {
        if (!covered[i]) continue;
        AHL_EDGE& result = *results[seen[i].result];
        std::vector<AHL_SEGMENT> segments = result.segment_list();
        const AHL_SEGMENT& old = segments[seen[i].segment];
        segments[seen[i].segment] =
            AHL_SEGMENT(old.start_pt(), old.end_pt(), AHL_SEGMENT::hidden, old.outline());
        result = AHL_EDGE(result.edge(), std::move(segments));
    }
}

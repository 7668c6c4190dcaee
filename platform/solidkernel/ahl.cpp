#include "solidkernel/ahl.h"

#include "internal.h"

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <gp_Lin.hxx>

#include <cmath>

// Visibility is found by looking back from the edge to the viewer: a point of an edge is hidden
// when the ray from just in front of it towards the eye meets the body. Each edge is cut into
// even pieces classified at their middles (the ends of an edge touch other faces and prove
// nothing), and the changes of visibility between pieces are narrowed down by bisection.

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
    bool computed = false;

    gp_Vec towardsViewer(const gp_Pnt& p) const {
        gp_Vec d = perspective ? gp_Vec(p, eye) : gp_Vec(target, eye);
        return d.Magnitude() > 0.0 ? d.Normalized() : d;
    }
    void computeBody(BODY* body);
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
    impl_->bodies.assign(bodies, bodies + (count > 0 ? count : 0));
}

outcome AHL::compute_hidden_line() {
    return api_guarded([&] {
        if (!impl_->viewSet || impl_->eye.Distance(impl_->target) < resabs)
            return outcome(SK_KERNEL_FAILURE);
        impl_->results.clear();
        impl_->computed = false;
        for (BODY* body : impl_->bodies) {
            if (!body) return outcome(SK_KERNEL_FAILURE);
            impl_->computeBody(body);
        }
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

void AHL::Impl::computeBody(BODY* body) {
    const TopoDS_Shape& shape = body->rep().shape;
    if (sk::isEmptyShape(shape)) return;
    Bnd_Box bounds;
    BRepBndLib::Add(shape, bounds);
    const double size = std::sqrt(bounds.SquareExtent());
    const double offset = std::max(1e-7, 1e-7 * size);
    IntCurvesFace_ShapeIntersector rays;
    rays.Load(shape, 1e-7);

    auto hidden = [&](const gp_Pnt& p) {
        gp_Vec d = towardsViewer(p);
        double reach = perspective ? p.Distance(eye) : 2.0 * size + 1.0;
        rays.Perform(gp_Lin(p, gp_Dir(d)), offset, reach);
        if (!rays.IsDone()) return false;
        for (int i = 1; i <= rays.NbPnt(); ++i)
            if (rays.WParameter(i) > offset) return true;
        return false;
    };

    for (EDGE* edge : body->cache().edges) {
        const curve* c = edge->geometry();
        if (!c) continue;
        const double t0 = edge->start_param(), t1 = edge->end_param();
        if (std::fabs(t1 - t0) <= resabs) continue;
        const bool straight = c->type() == straight_type;
        const int pieces = straight ? 8 : 32;
        auto at = [&](double t) { return sk::pnt(c->eval_position(t)); };
        auto param = [&](int i) { return t0 + (t1 - t0) * i / pieces; };

        // An edge seen end-on projects to a point: it draws nothing.
        const gp_Pnt first = at(t0);
        double spread = 0.0;
        for (int i = 1; i <= pieces; ++i) {
            gp_Vec d = towardsViewer(first);
            gp_Vec rel(first, at(param(i)));
            spread = std::max(spread, (rel - d * rel.Dot(d)).Magnitude());
        }
        if (spread < 10 * resabs) continue;

        FACE* face1 = nullptr;
        FACE* face2 = nullptr;
        edge->faces(face1, face2);
        auto normalAt = [&](FACE* face, const gp_Pnt& p, gp_Vec& n) {
            ZkGeVector3d normal;
            if (!face || !face->normal_at(sk::point(p), normal)) return false;
            n = sk::vec(normal);
            return true;
        };

        if (hideSmooth && face1 && face2) {
            gp_Pnt mid = at((t0 + t1) / 2);
            gp_Vec n1, n2;
            if (normalAt(face1, mid, n1) && normalAt(face2, mid, n2) && n1.Angle(n2) < smoothAngle)
                continue;
        }

        auto outlineAt = [&](double t) {
            if (!face1) return 0;
            if (!face2) return 1;
            gp_Pnt p = at(t);
            gp_Vec d = towardsViewer(p), n1, n2;
            if (!normalAt(face1, p, n1) || !normalAt(face2, p, n2)) return 0;
            bool front1 = n1.Dot(d) > 1e-7, front2 = n2.Dot(d) > 1e-7;
            return front1 != front2 ? 1 : 0;
        };

        std::vector<bool> pieceHidden(pieces);
        for (int i = 0; i < pieces; ++i)
            pieceHidden[i] = hidden(at((param(i) + param(i + 1)) / 2));

        std::vector<AHL_SEGMENT> segments;
        double segStart = t0;
        for (int i = 0; i < pieces; ++i) {
            const bool last = i + 1 == pieces;
            if (!last && pieceHidden[i + 1] == pieceHidden[i]) continue;
            double segEnd = t1;
            if (!last) {
                // The change lies between the two pieces' middles.
                double lo = (param(i) + param(i + 1)) / 2, hi = (param(i + 1) + param(i + 2)) / 2;
                for (int k = 0; k < 40; ++k) {
                    double mid = (lo + hi) / 2;
                    (hidden(at(mid)) == pieceHidden[i] ? lo : hi) = mid;
                }
                segEnd = (lo + hi) / 2;
            }
            if (std::fabs(segEnd - segStart) > resabs) {
                segments.emplace_back(segStart, segEnd,
                                      pieceHidden[i] ? AHL_SEGMENT::hidden : AHL_SEGMENT::visible,
                                      outlineAt((segStart + segEnd) / 2));
            }
            segStart = segEnd;
        }
        results.push_back(std::make_unique<AHL_EDGE>(edge, std::move(segments)));
    }
}

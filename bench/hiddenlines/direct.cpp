/*
 * Computes hidden lines with Open CASCADE's HLRBRep_Algo, then either counts the resulting edges
 * or compares them with stretches the caller supplies. Both public functions go through run(),
 * which repeats the whole computation on each call, and read the four compounds it returns. The
 * comparison projects the caller's 3d points with a projector built the same way as the
 * algorithm's, so that both sides meet in one 2d frame.
 */
#include "direct.h"

#include "solidkernel/internal.h"

#include <BRepAdaptor_Curve.hxx>
#include <HLRAlgo_Projector.hxx>
#include <HLRBRep_Algo.hxx>
#include <HLRBRep_HLRToShape.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pnt2d.hxx>

#include <cmath>
#include <limits>

namespace hlbench {

namespace {

// gp_Ax2 picks the in-plane axes from the direction alone, so equal views give equal 2d frames.
// The length of `view` does not matter, but it must not be zero.
HLRAlgo_Projector projectorFor(const ZkGeVector3d& view) {
    return HLRAlgo_Projector(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(view.x, view.y, view.z)));
}

int countEdges(const TopoDS_Shape& shape) {
    int n = 0;
    // A kind of line with no edges comes back as a null shape.
    if (shape.IsNull()) return 0;
    for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next())
        ++n;
    return n;
}

struct Runs {
    TopoDS_Shape visible, hidden, outlineVisible, outlineHidden;
};

Runs run(const BODY* body, const ZkGeVector3d& view) {
    Handle(HLRBRep_Algo) algo = new HLRBRep_Algo();
    algo->Add(body->rep().shape);
    algo->Projector(projectorFor(view));
    // Update() works in the projector's frame and Hide() on what Update() prepared, so this order
    // must stay.
    algo->Update();
    algo->Hide();
    HLRBRep_HLRToShape shapes(algo);
    return {shapes.VCompound(), shapes.HCompound(), shapes.OutLineVCompound(),
            shapes.OutLineHCompound()};
}

double distanceToSegment(const gp_Pnt2d& p, const gp_Pnt2d& a, const gp_Pnt2d& b) {
    const gp_Vec2d ab(a, b), ap(a, p);
    const double len2 = ab.SquareMagnitude();
    if (len2 <= 0.0) return p.Distance(a);
    // For p (5, 4) and the segment (0, 0) to (2, 0), t is 10 / 4 = 2.5, clamped to 1, and the
    // distance is measured to the end (2, 0): 5.
    double t = ap.Dot(ab) / len2;
    t = std::max(0.0, std::min(1.0, t));
    return p.Distance(gp_Pnt2d(a.X() + ab.X() * t, a.Y() + ab.Y() * t));
}

} // namespace

DirectCounts directHiddenLines(const BODY* body, const ZkGeVector3d& view) {
    const Runs r = run(body, view);
    DirectCounts counts;
    counts.visible = countEdges(r.visible);
    counts.hidden = countEdges(r.hidden);
    counts.outlineVisible = countEdges(r.outlineVisible);
    counts.outlineHidden = countEdges(r.outlineHidden);
    return counts;
}

int uncoveredPieces(const BODY* body, const ZkGeVector3d& view,
                    const std::vector<Stretch>& stretches) {
    const Runs r = run(body, view);
    const HLRAlgo_Projector projector = projectorFor(view);
    std::vector<std::vector<gp_Pnt2d>> projected[2]; // [0] visible, [1] hidden
    for (const Stretch& s : stretches) {
        std::vector<gp_Pnt2d> line;
        for (const ZkGePoint3d& p : s.points) {
            gp_Pnt2d q;
            projector.Project(gp_Pnt(p.x, p.y, p.z), q);
            line.push_back(q);
        }
        projected[s.visible ? 0 : 1].push_back(std::move(line));
    }
    int missing = 0;
    auto check = [&](const TopoDS_Shape& shape, int kind) {
        if (shape.IsNull()) return;
        for (TopExp_Explorer e(shape, TopAbs_EDGE); e.More(); e.Next()) {
            BRepAdaptor_Curve c(TopoDS::Edge(e.Current()));
            const gp_Pnt mid = c.Value((c.FirstParameter() + c.LastParameter()) / 2);
            const gp_Pnt2d m(mid.X(), mid.Y());
            double best = std::numeric_limits<double>::max();
            for (const auto& line : projected[kind])
                for (size_t i = 0; i + 1 < line.size(); ++i)
                    best = std::min(best, distanceToSegment(m, line[i], line[i + 1]));
            // With no stretch of this visibility `best` keeps its starting maximum, so the piece
            // counts as missing.
            if (best > 1e-3) ++missing;
        }
    };
    check(r.visible, 0);
    check(r.outlineVisible, 0);
    check(r.hidden, 1);
    check(r.outlineHidden, 1);
    return missing;
}

} // namespace hlbench

// Hidden lines through the facade's AHL against the kernel's exact hidden-line removal called
// directly (algorithm, projector, hiding and conversion of the result to edges) on the same
// bodies and views: a union of boxes and a pipe swept along a bent path.
//
// Run by hand from a Release build:  build-rel/bench/hiddenlines_bench

#include "benchutil.h"
#include "direct.h"

#include "solidkernel/ahl.h"
#include "solidkernel/api.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

namespace {

BODY* block(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    BODY* body = nullptr;
    if (!api_solid_block(a, b, body).ok()) std::abort();
    return body;
}

// Three boxes united into one stepped solid with a post standing on it.
BODY* boxUnion() {
    BODY* body = block({0, 0, 0}, {10, 4, 2});
    if (!api_unite(block({6, -2, 0}, {8, 8, 5}), body).ok()) std::abort();
    if (!api_unite(block({1, 1, 1}, {3, 3, 7}), body).ok()) std::abort();
    return body;
}

// A circle of radius 0.5 swept up the z axis and round a quarter bend of radius 10.
BODY* sweptPipe() {
    EDGE* circle = nullptr;
    if (!api_mk_ed_ellipse({0, 0, 0}, {0, 0, 1}, {0.5, 0, 0}, 1.0, 0.0, 2 * M_PI, circle).ok())
        std::abort();
    BODY* profile = nullptr;
    if (!api_make_ewire(1, &circle, profile).ok()) std::abort();
    ENTITY_LIST faces;
    if (!api_cover_wires(profile, nullptr, faces).ok()) std::abort();
    EDGE* path[2] = {nullptr, nullptr};
    if (!api_mk_ed_line({0, 0, 0}, {0, 0, 6}, path[0]).ok()) std::abort();
    if (!api_mk_ed_ellipse({10, 0, 6}, {0, 1, 0}, {-10, 0, 0}, 1.0, 0.0, M_PI / 2, path[1]).ok())
        std::abort();
    BODY* pathBody = nullptr;
    if (!api_make_ewire(2, path, pathBody).ok()) std::abort();
    if (!api_sw_face_wire(static_cast<FACE*>(faces[0]), 0, pathBody, 0.0, 2).ok()) std::abort();
    api_del_entity(pathBody);
    return profile;
}

struct FacadeCounts {
    int segments = 0;
    int visible = 0;
    int hidden = 0;
    int extraCurves = 0; // result edges that are no edge of the body
};

// The product's set-up: smooth edges left out, parallel view from the origin towards -view.
template <class Visit> bool facadeHiddenLines(BODY* body, const ZkGeVector3d& view, Visit&& visit) {
    AHL ahl;
    ahl.set_smooth_angle(0.1, 1);
    ahl.set_view(ZkGePoint3d(), ZkGePoint3d(-view.x, -view.y, -view.z), false);
    BODY* const bodies[] = {body};
    ahl.set_bodies(1, bodies);
    if (!ahl.compute_hidden_line().ok()) return false;
    std::vector<AHL_EDGE*> results;
    if (!ahl.get_hidden_line_results(results).ok()) return false;
    for (AHL_EDGE* e : results)
        visit(*e);
    return true;
}

FacadeCounts facadeCounts(BODY* body, const ZkGeVector3d& view,
                          std::vector<hlbench::Stretch>* stretches) {
    FacadeCounts counts;
    facadeHiddenLines(body, view, [&](const AHL_EDGE& e) {
        if (e.edge()->owner() != body) ++counts.extraCurves;
        const curve* c = e.edge()->geometry();
        for (const AHL_SEGMENT& s : e.segment_list()) {
            ++counts.segments;
            ++(s.visibility() == AHL_SEGMENT::visible ? counts.visible : counts.hidden);
            if (!stretches || !c) continue;
            hlbench::Stretch stretch;
            stretch.visible = s.visibility() == AHL_SEGMENT::visible;
            const int n = c->type() == straight_type ? 2 : 400;
            for (int k = 0; k < n; ++k)
                stretch.points.push_back(
                    c->eval_position(s.start_pt() + (s.end_pt() - s.start_pt()) * k / (n - 1)));
            stretches->push_back(std::move(stretch));
        }
    });
    return counts;
}

} // namespace

int main() {
    struct Body {
        const char* name;
        BODY* body;
    };
    const Body bodies[] = {{"box union", boxUnion()}, {"swept pipe", sweptPipe()}};
    const ZkGeVector3d views[] = {{1, 1, 1}, {1, -2, 0.5}, {0, -1, 0}, {-1, 0.5, 2}};

    std::printf("%-40s %14s | %14s | %7s\n", "case", "facade", "direct", "ratio");
    double facadeTotal = 0, directTotal = 0;
    for (const Body& b : bodies) {
        for (const ZkGeVector3d& v : views) {
            char label[96];
            std::snprintf(label, sizeof label, "%s, view (%g, %g, %g)", b.name, v.x, v.y, v.z);
            const double facade =
                bench::medianSeconds([&] { facadeHiddenLines(b.body, v, [](const AHL_EDGE&) {}); });
            const double direct =
                bench::medianSeconds([&] { hlbench::directHiddenLines(b.body, v); });
            facadeTotal += facade;
            directTotal += direct;
            bench::printRatio(label, facade, direct);

            std::vector<hlbench::Stretch> stretches;
            const FacadeCounts ours = facadeCounts(b.body, v, &stretches);
            const hlbench::DirectCounts theirs = hlbench::directHiddenLines(b.body, v);
            const int missing = hlbench::uncoveredPieces(b.body, v, stretches);
            std::printf("    facade: %d pieces (%d visible, %d hidden, %d extra curves)\n",
                        ours.segments, ours.visible, ours.hidden, ours.extraCurves);
            std::printf("    direct: %d pieces (%d visible, %d hidden, outline %d visible, %d "
                        "hidden); not covered by the facade: %d\n",
                        theirs.total(), theirs.visible, theirs.hidden, theirs.outlineVisible,
                        theirs.outlineHidden, missing);
        }
    }
    bench::printRatio("all cases", facadeTotal, directTotal);
    for (const Body& b : bodies)
        api_del_entity(b.body);
    return 0;
}

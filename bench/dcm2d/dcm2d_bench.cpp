// Solves sketches of 10 to 200 constraints with many angles through the solver kit and prints
// the time and the status of each solve, with the kit's own preparation of the problem on and
// off (off: every relation goes to libslvs as it stands).
//
//   build-rel/bench/dcm2d_bench

#include "benchutil.h"
#include "dcm2d/dcm2d.h"
#include "dcm2d/system.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Geo {
    int type = DCM_POINT;
    double p[2] = {0, 0};
    double dir[2] = {1, 0};
};
struct Dim {
    int type = DCM_DISTANCE;
    double value = 0;
};

Geo* G(void* ag) {
    return static_cast<Geo*>(ag);
}

DCM_callbacks table() {
    DCM_callbacks t{};
    t.DCM_g_identify = [](void* ag) { return G(ag)->type; };
    t.DCM_point_point = [](double o[2], void* ag) { o[0] = G(ag)->p[0], o[1] = G(ag)->p[1]; };
    t.DCM_line_point = t.DCM_point_point;
    t.DCM_line_direction = [](double o[2], void* ag) {
        o[0] = G(ag)->dir[0], o[1] = G(ag)->dir[1];
    };
    t.DCM_dimension_type = [](void* ad) { return static_cast<Dim*>(ad)->type; };
    t.DCM_dimension_value = [](void* ad) { return static_cast<Dim*>(ad)->value; };
    t.DCM_transform = [](double m[3][3], void* ag) {
        Geo* g = G(ag);
        const double x = g->p[0], y = g->p[1], dx = g->dir[0], dy = g->dir[1];
        g->p[0] = m[0][0] * x + m[0][1] * y + m[0][2];
        g->p[1] = m[1][0] * x + m[1][1] * y + m[1][2];
        g->dir[0] = m[0][0] * dx + m[0][1] * dy;
        g->dir[1] = m[1][0] * dx + m[1][1] * dy;
    };
    return t;
}

// One sketch: a polyline or polygon of n corners, each corner on its two sides, the sides' lengths
// and the angles between neighbouring sides given, the first corner and side fixed. The
// geometry starts a little off the answer.
struct Sketch {
    std::vector<std::unique_ptr<Geo>> geos;
    std::vector<std::unique_ptr<Dim>> dims;
    DCM_dimension_system* ds = DCM_create_dimension_system(1e-8, 1000.0);
    int constraints = 0;

    ~Sketch() { DCM_delete_dimension_system(ds); }

    Geo* add(int type, double x, double y, double dx = 1, double dy = 0) {
        geos.push_back(std::make_unique<Geo>());
        Geo* g = geos.back().get();
        g->type = type;
        g->p[0] = x, g->p[1] = y;
        const double n = std::hypot(dx, dy);
        g->dir[0] = dx / n, g->dir[1] = dy / n;
        return g;
    }
    DCM_g_node* node(Geo* g) {
        for (size_t i = 0; i < geos.size(); ++i)
            if (geos[i].get() == g) return nodes[i];
        return nullptr;
    }
    void dim(int type, DCM_g_node* a, DCM_g_node* b, double value = 0) {
        dims.push_back(std::make_unique<Dim>());
        dims.back()->type = type;
        dims.back()->value = value;
        DCM_add_d(ds, dims.back().get(), a, b);
        ++constraints;
    }
    std::vector<DCM_g_node*> nodes;

    // closed: a polygon (the last side back to the first corner), else a polyline.
    Sketch(int corners, bool closed, bool rightAngles, unsigned seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> jitter(-0.05, 0.05);
        // The answer: a polygon with sides of length 10 turning by the exterior angle (a
        // regular one when closed), or a zig-zag of right angles.
        const int sides = closed ? corners : corners - 1;
        std::vector<double> x(corners), y(corners), heading(sides);
        double h = 0, px = 0, py = 0;
        for (int i = 0; i < corners; ++i) {
            x[i] = px, y[i] = py;
            if (i < sides) {
                heading[i] = h;
                px += 10 * std::cos(h), py += 10 * std::sin(h);
                h += rightAngles ? (i % 2 ? -kPi / 2 : kPi / 2) : 2 * kPi / corners;
            }
        }
        std::vector<Geo*> pts, lines;
        // The fixed first corner and side start where they belong.
        const auto j = [&](int i) { return i == 0 ? 0.0 : jitter(rng); };
        for (int i = 0; i < corners; ++i)
            pts.push_back(add(DCM_POINT, x[i] + j(i), y[i] + j(i)));
        for (int i = 0; i < sides; ++i)
            lines.push_back(add(DCM_LINE, x[i] + j(i), y[i] + j(i), std::cos(heading[i] + j(i)),
                                std::sin(heading[i] + j(i))));
        for (auto& g : geos)
            nodes.push_back(DCM_add_g(ds, g.get()));
        for (int i = 0; i < sides; ++i) {
            const int j = (i + 1) % corners;
            dim(DCM_COINCIDENT, node(pts[i]), node(lines[i]));
            dim(DCM_COINCIDENT, node(pts[j]), node(lines[i]));
            dim(DCM_DISTANCE, node(pts[i]), node(pts[j]), 10.0);
        }
        for (int i = 0; i + 1 < sides || (closed && i < sides); ++i) {
            const int j = (i + 1) % sides;
            double a = heading[j] - heading[i];
            dim(DCM_ANGLE, node(lines[i]), node(lines[j]), std::remainder(a, 2 * kPi));
        }
        DCM_fix(ds, node(pts[0]));
        DCM_fix(ds, node(lines[0]));
    }
};

const char* statusName(int s) {
    switch (s) {
    case DCM_SOLVED:
        return "solved";
    case DCM_PARTLY_SOLVED:
        return "partly solved";
    case DCM_NOT_SOLVED:
        return "not solved";
    default:
        return "no callbacks";
    }
}

void run(const char* label, int corners, bool closed, bool rightAngles) {
    for (bool plain : {true, false}) {
        dcm2d::setPlainTranslation(plain);
        Sketch s(corners, closed, rightAngles, 7u + static_cast<unsigned>(corners));
        int status = -1;
        const double t = bench::onceSeconds([&] { status = DCM_evaluate(s.ds, 0, nullptr, 1); });
        char name[96];
        std::snprintf(name, sizeof name, "%s %3d constraints %s", label, s.constraints,
                      plain ? "plain  " : "handled");
        std::printf("%-52s %12s  %-14s", name, bench::formatSeconds(t).c_str(), statusName(status));
        std::printf("\n");
    }
}

} // namespace

int main() {
    const DCM_callbacks t = table();
    DCM_install_callbacks(&t);
    std::printf(
        "Each sketch solved once from a jittered start. \"plain\": every relation goes to libslvs "
        "as\n"
        "it stands. \"handled\": relations that follow from others are held back and checked "
        "after\n"
        "the solve, a line through two of its points is built on them, angles of 0, 90 and 180\n"
        "degrees go as parallels and perpendiculars, angles are measured in space.\n\n");
    for (int n : {3, 6, 12, 25, 50})
        run("polyline, turning angles", n + 1, false, false);
    for (int n : {3, 6, 12, 25, 50})
        run("polyline, right angles  ", n + 1, false, true);
    for (int n : {3, 6, 12, 25, 50})
        run("polygon,  turning angles", n, true, false);
    DCM_install_callbacks(nullptr);
    return 0;
}

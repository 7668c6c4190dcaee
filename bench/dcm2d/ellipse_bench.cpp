// Solves sketches of 1 to 200 ellipses through the solver kit, which hands a sketch holding an
// ellipse to its own Newton iteration, beside the same equations solved by that iteration
// directly (no callbacks, no preparation, no statuses): the kit's cost around the solve. Each
// ellipse has its radii dimensioned, touches a fixed floor and a fixed ceiling and has its centre
// on a fixed vertical line (normal to it), so it must turn its major axis to fit between them.
// Both sides start from the same jittered geometry and must end at the same answer.
//
//   build-rel/bench/dcm2d_ellipse_bench

#include "benchutil.h"
#include "dcm2d/dcm2d.h"
#include "kitbench.h"
#include "dcm2d/newton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr double kFloor = 0.0, kCeiling = 6.0, kMajor = 4.0, kMinor = 2.0;

struct Geo {
    int type = DCM_POINT;
    double p[2] = {0, 0};
    double dir[2] = {1, 0};
    double r = 1, r2 = 1;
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
    t.DCM_line_point = [](double o[2], void* ag) { o[0] = G(ag)->p[0], o[1] = G(ag)->p[1]; };
    t.DCM_line_direction = [](double o[2], void* ag) {
        o[0] = G(ag)->dir[0], o[1] = G(ag)->dir[1];
    };
    t.DCM_ellipse_center = t.DCM_line_point;
    t.DCM_ellipse_direction = t.DCM_line_direction;
    t.DCM_ellipse_major_radius = [](void* ag) { return G(ag)->r; };
    t.DCM_ellipse_minor_radius = [](void* ag) { return G(ag)->r2; };
    t.DCM_set_major_radius = [](double r, void* ag) { G(ag)->r = r; };
    t.DCM_set_minor_radius = [](double r, void* ag) { G(ag)->r2 = r; };
    t.DCM_dimension_type = [](void* ad) { return static_cast<Dim*>(ad)->type; };
    t.DCM_dimension_value = [](void* ad) { return static_cast<Dim*>(ad)->value; };
    t.DCM_transform = [](double m[3][3], void* ag) {
        kitbench::transformPlaced(m, G(ag)->p, G(ag)->dir);
    };
    return t;
}

// The start: ellipse i near (10 i, 3), its axis turned a little, its radii a little off.
struct Start {
    std::vector<double> x, y, turn, major, minor;
    explicit Start(int n) {
        std::mt19937 rng(7u + static_cast<unsigned>(n));
        std::uniform_real_distribution<double> jitter(-0.3, 0.3);
        for (int i = 0; i < n; ++i) {
            x.push_back(10.0 * i + jitter(rng));
            y.push_back(3.0 + jitter(rng));
            turn.push_back(0.5 + jitter(rng));
            major.push_back(kMajor + jitter(rng));
            minor.push_back(kMinor + jitter(rng));
        }
    }
};

// The sketch through the kit.
struct Sketch {
    std::vector<std::unique_ptr<Geo>> geos;
    std::vector<std::unique_ptr<Dim>> dims;
    std::vector<Geo*> ellipses;
    DCM_dimension_system* ds = DCM_create_dimension_system(1e-8, 1000.0);
    ~Sketch() { DCM_delete_dimension_system(ds); }

    Geo* add(int type, double x, double y, double dx, double dy, DCM_g_node*& node) {
        geos.push_back(std::make_unique<Geo>());
        Geo* g = geos.back().get();
        g->type = type;
        g->p[0] = x, g->p[1] = y;
        const double len = std::hypot(dx, dy);
        g->dir[0] = dx / len, g->dir[1] = dy / len;
        node = DCM_add_g(ds, g);
        return g;
    }
    Dim* dim(int type, double value = 0) {
        dims.push_back(std::make_unique<Dim>());
        dims.back()->type = type;
        dims.back()->value = value;
        return dims.back().get();
    }
    explicit Sketch(const Start& s) {
        DCM_g_node *floor = nullptr, *ceiling = nullptr;
        add(DCM_LINE, 0, kFloor, 1, 0, floor);
        add(DCM_LINE, 0, kCeiling, 1, 0, ceiling);
        DCM_fix(ds, floor);
        DCM_fix(ds, ceiling);
        for (size_t i = 0; i < s.x.size(); ++i) {
            DCM_g_node *post = nullptr, *e = nullptr;
            add(DCM_LINE, 10.0 * static_cast<double>(i), 0, 0, 1, post);
            DCM_fix(ds, post);
            Geo* g = add(DCM_ELLIPSE, s.x[i], s.y[i], std::cos(s.turn[i]), std::sin(s.turn[i]), e);
            g->r = s.major[i];
            g->r2 = s.minor[i];
            ellipses.push_back(g);
            DCM_add_r(ds, dim(DCM_MAJOR_RADIUS, kMajor), e);
            DCM_add_r(ds, dim(DCM_MINOR_RADIUS, kMinor), e);
            DCM_add_d(ds, dim(DCM_TANGENT), floor, e);
            DCM_add_d(ds, dim(DCM_TANGENT), ceiling, e);
            DCM_add_d(ds, dim(DCM_NORMAL), e, post);
        }
    }
};

// The same equations as the kit's, for the iteration directly: per ellipse its centre on its
// post, its radii, and its reach below and above its centre equal to the centre's height over
// the floor and under the ceiling.
class Direct final : public dcm2d::NewtonProblem {
public:
    explicit Direct(const Start& s) : n_(s.x.size()) {
        for (size_t i = 0; i < n_; ++i)
            for (double v : {s.x[i], s.y[i], s.turn[i], s.major[i], s.minor[i]})
                x_.push_back(v);
        for (size_t i = 0; i < n_; ++i)
            for (int k = 0; k < 5; ++k)
                on_.push_back(static_cast<int>(5 * i + static_cast<size_t>(k)));
    }
    size_t equations() const override { return 5 * n_; }
    size_t unknowns() const override { return 5 * n_; }
    const int* unknownsOf(size_t e, size_t& count) const override {
        count = 5;
        return on_.data() + 5 * (e / 5);
    }
    bool readsOnlyItsUnknowns(size_t) const override { return true; }
    double value(int u) const override { return x_[static_cast<size_t>(u)]; }
    void setValue(int u, double v) override { x_[static_cast<size_t>(u)] = v; }
    bool residual(size_t e, double& r) override {
        const size_t i = e / 5;
        const double* v = x_.data() + 5 * i;
        // The reach of the ellipse across a horizontal line: its support in (0, 1).
        const double reach = std::hypot(v[3] * std::sin(v[2]), v[4] * std::cos(v[2]));
        switch (e % 5) {
        case 0: // on its post (the normal): the centre's distance from the post
            r = v[0] - 10.0 * static_cast<double>(i);
            break;
        case 1:
            r = v[3] - kMajor;
            break;
        case 2:
            r = v[4] - kMinor;
            break;
        case 3:
            r = std::fabs(v[1] - kFloor) - reach;
            break;
        default:
            r = std::fabs(kCeiling - v[1]) - reach;
            break;
        }
        return true;
    }
    bool derivative(size_t, int, double&) override { return false; }
    const std::vector<double>& values() const { return x_; }

private:
    size_t n_;
    std::vector<double> x_;
    std::vector<int> on_;
};

void run(int n) {
    const Start start(n);
    int status = -1;
    std::unique_ptr<Sketch> solved;
    const double tKit = bench::medianSeconds([&] {
        auto s = std::make_unique<Sketch>(start);
        status = DCM_evaluate(s->ds, 0, nullptr, 1);
        solved = std::move(s);
    });
    bool converged = false;
    std::vector<double> direct;
    const double tDirect = bench::medianSeconds([&] {
        Direct d(start);
        converged = dcm2d::solveNewton(d, 1e-6, 100).converged;
        direct = d.values();
    });
    // The same answer: centre, radii and the axis's reach (a turn of t and -t reach the same).
    double differs = 0.0;
    for (int i = 0; i < n; ++i) {
        const Geo& g = *solved->ellipses[static_cast<size_t>(i)];
        const double* v = direct.data() + 5 * i;
        differs = std::max({differs, std::fabs(g.p[0] - v[0]), std::fabs(g.p[1] - v[1]),
                            std::fabs(g.r - v[3]), std::fabs(g.r2 - v[4]),
                            std::fabs(std::fabs(g.dir[1]) - std::fabs(std::sin(v[2])))});
    }
    std::printf("%4d ellipses, %4d relations  kit %12s  %-8s | Newton directly %12s  %-10s "
                "%7.2fx | answers differ by %.1e\n",
                n, 5 * n, bench::formatSeconds(tKit).c_str(),
                status == DCM_SOLVED ? "solved" : "not", bench::formatSeconds(tDirect).c_str(),
                converged ? "converged" : "not", tDirect > 0 ? tKit / tDirect : 0.0, differs);
}

} // namespace

int main() {
    const DCM_callbacks t = table();
    DCM_install_callbacks(&t);
    std::printf(
        "Ellipses between a floor and a ceiling, each turned to fit, through the kit beside\n"
        "the kit's Newton iteration on the same equations (median of repeated solves).\n\n");
    for (int n : {1, 5, 25, 100, 200})
        run(n);
    DCM_install_callbacks(nullptr);
    return 0;
}

// Solves sketches of 10 to 200 constraints with many angles through the solver kit and prints
// the time and the status of each solve, with the kit's own preparation of the problem on and
// off (off: every relation goes to libslvs as it stands), beside libslvs called directly on the
// system the kit hands it when off. Then solves variables and equations: chains of 1,000
// equations beside substitution, and 200 equations with one coupled block by blocks beside the
// same system solved as one block.
//
//   build-rel/bench/dcm2d_bench [equations [[anew ]ROW]]
//   build-rel/bench/dcm2d_bench points [SIZES]
//
// With DCM2D_BENCH_DUMP set, every answer of the equation rows goes to standard error.
// "equations": the variables and equations only; with ROW, only the rows whose label holds it,
// without the one-block column and the blocks kept ("anew ROW": worked out anew) or worked out
// anew only (for profiling one row).

#include "benchutil.h"
#include "dcm2d/dcm2d.h"
#include "kitbench.h"
#include "dcm2d/system.h"

#include <cstring> // before slvs.h, which uses memset

#include <slvs.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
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
    int a = -1, b = -1;   // the geometries, indices into the sketch's
    bool follows = false; // follows from the others (a closed polygon's last ones)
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
        kitbench::transformPlaced(m, G(ag)->p, G(ag)->dir);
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
    int indexOf(Geo* g) const {
        for (size_t i = 0; i < geos.size(); ++i)
            if (geos[i].get() == g) return static_cast<int>(i);
        return -1;
    }
    void dim(int type, Geo* a, Geo* b, double value = 0, bool follows = false) {
        dims.push_back(std::make_unique<Dim>());
        dims.back()->type = type;
        dims.back()->value = value;
        dims.back()->a = indexOf(a);
        dims.back()->b = indexOf(b);
        dims.back()->follows = follows;
        DCM_add_d(ds, dims.back().get(), node(a), node(b));
        ++constraints;
    }
    // The corners where they are now, x and y after each other.
    std::vector<double> corners() const {
        std::vector<double> out;
        for (const auto& g : geos)
            if (g->type == DCM_POINT) {
                out.push_back(g->p[0]);
                out.push_back(g->p[1]);
            }
        return out;
    }
    std::vector<DCM_g_node*> nodes;

    // closed: a polygon (the last side back to the first corner), else a polyline. A polygon's
    // shape has two freedoms per corner less three, so of its lengths and angles three follow
    // from the others: the closing side's length and the last two angles.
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
            dim(DCM_COINCIDENT, pts[i], lines[i]);
            dim(DCM_COINCIDENT, pts[j], lines[i]);
            dim(DCM_DISTANCE, pts[i], pts[j], 10.0, closed && i == sides - 1);
        }
        for (int i = 0; i + 1 < sides || (closed && i < sides); ++i) {
            const int j = (i + 1) % sides;
            double a = heading[j] - heading[i];
            dim(DCM_ANGLE, lines[i], lines[j], std::remainder(a, 2 * kPi),
                closed && i >= sides - 2);
        }
        DCM_fix(ds, node(pts[0]));
        DCM_fix(ds, node(lines[0]));
        fixed = {indexOf(pts[0]), indexOf(lines[0])};
    }
    std::vector<int> fixed;
};

// The sketch handed to libslvs directly, as the kit hands it when every relation goes as it
// stands: a point per point, a line as a segment of two points of its own (the kit's length for
// a line of its size), a point on a line, a distance of two points, an angle of two lines in the
// plane (built as the kit builds a turn: a helper point at the turn from the first line's start,
// along and across that line, and the second line parallel to the line to it); the fixed
// geometry's parameters held. A relation that follows from the others is left out, as a caller
// of libslvs leaves it out (libslvs calls a system with one inconsistent). Answers libslvs's
// result, and the solved corners in `corners` (x and y after each other). (The kit when "plain"
// hands it the relation between the fixed corner and side too, is refused, and solves again
// without it.)
int solveDirectly(const Sketch& s, std::vector<double>& corners) {
    const double lineLength = 10.0; // the kit's: 1% of the system's size, at least 1
    std::vector<Slvs_Param> params;
    std::vector<Slvs_Entity> entities;
    std::vector<Slvs_Constraint> constraints;
    const Slvs_hGroup fixedGroup = 1, solveGroup = 2;
    params.push_back(Slvs_MakeParam(1, fixedGroup, 0.0));
    params.push_back(Slvs_MakeParam(2, fixedGroup, 0.0));
    params.push_back(Slvs_MakeParam(3, fixedGroup, 0.0));
    params.push_back(Slvs_MakeParam(4, fixedGroup, 1.0));
    params.push_back(Slvs_MakeParam(5, fixedGroup, 0.0));
    params.push_back(Slvs_MakeParam(6, fixedGroup, 0.0));
    params.push_back(Slvs_MakeParam(7, fixedGroup, 0.0));
    entities.push_back(Slvs_MakePoint3d(1, fixedGroup, 1, 2, 3));
    entities.push_back(Slvs_MakeNormal3d(2, fixedGroup, 4, 5, 6, 7));
    entities.push_back(Slvs_MakeWorkplane(3, fixedGroup, 1, 2));
    const Slvs_hEntity workplane = 3;
    Slvs_hParam nextParam = 8;
    Slvs_hEntity nextEntity = 10;
    const auto point = [&](double x, double y, bool held) {
        const Slvs_hGroup group = held ? fixedGroup : solveGroup;
        params.push_back(Slvs_MakeParam(nextParam, group, x));
        params.push_back(Slvs_MakeParam(nextParam + 1, group, y));
        entities.push_back(
            Slvs_MakePoint2d(nextEntity, solveGroup, workplane, nextParam, nextParam + 1));
        nextParam += 2;
        return nextEntity++;
    };
    const auto held = [&](int g) {
        return std::find(s.fixed.begin(), s.fixed.end(), g) != s.fixed.end();
    };
    std::vector<Slvs_hEntity> handle(s.geos.size()), start(s.geos.size());
    std::vector<Slvs_hParam> cornerParams; // each corner's x (its y follows)
    for (size_t i = 0; i < s.geos.size(); ++i) {
        const Geo& g = *s.geos[i];
        const bool fixed = held(static_cast<int>(i));
        if (g.type == DCM_POINT) {
            cornerParams.push_back(nextParam);
            handle[i] = point(g.p[0], g.p[1], fixed);
            continue;
        }
        const Slvs_hEntity a = point(g.p[0], g.p[1], fixed);
        start[i] = a;
        const Slvs_hEntity b =
            point(g.p[0] + g.dir[0] * lineLength, g.p[1] + g.dir[1] * lineLength, fixed);
        entities.push_back(Slvs_MakeLineSegment(nextEntity, solveGroup, workplane, a, b));
        handle[i] = nextEntity++;
    }
    Slvs_hConstraint nextConstraint = 1;
    for (const auto& d : s.dims) {
        // A relation between held geometries has no unknown: libslvs calls it inconsistent, and
        // a caller of its own leaves it out.
        if (held(d->a) && held(d->b)) continue;
        if (d->follows) continue;
        const Slvs_hEntity a = handle[static_cast<size_t>(d->a)],
                           b = handle[static_cast<size_t>(d->b)];
        switch (d->type) {
        case DCM_COINCIDENT:
            constraints.push_back(Slvs_MakeConstraint(
                nextConstraint++, solveGroup, SLVS_C_PT_ON_LINE, workplane, 0.0, a, 0, b, 0));
            break;
        case DCM_DISTANCE:
            constraints.push_back(Slvs_MakeConstraint(nextConstraint++, solveGroup,
                                                      SLVS_C_PT_PT_DISTANCE, workplane, d->value, a,
                                                      b, 0, 0));
            break;
        default: {
            const Geo& first = *s.geos[static_cast<size_t>(d->a)];
            const double cs = std::cos(d->value), sn = std::sin(d->value);
            const double ux = first.dir[0], uy = first.dir[1];
            const Slvs_hEntity h = point(first.p[0] + lineLength * (cs * ux - sn * uy),
                                         first.p[1] + lineLength * (cs * uy + sn * ux), false);
            const Slvs_hEntity a0 = start[static_cast<size_t>(d->a)];
            constraints.push_back(Slvs_MakeConstraint(nextConstraint++, solveGroup,
                                                      SLVS_C_PROJ_PT_DISTANCE, workplane,
                                                      -lineLength * cs, a0, h, a, 0));
            constraints.push_back(Slvs_MakeConstraint(nextConstraint++, solveGroup,
                                                      SLVS_C_PT_LINE_DISTANCE, workplane,
                                                      -lineLength * sn, h, 0, a, 0));
            entities.push_back(Slvs_MakeLineSegment(nextEntity, solveGroup, workplane, a0, h));
            constraints.push_back(Slvs_MakeConstraint(nextConstraint++, solveGroup, SLVS_C_PARALLEL,
                                                      workplane, 0.0, 0, 0, nextEntity++, b));
            break;
        }
        }
    }
    std::vector<Slvs_hConstraint> failed(constraints.size() + 1, 0);
    Slvs_System sys;
    std::memset(&sys, 0, sizeof sys);
    sys.param = params.data();
    sys.params = static_cast<int>(params.size());
    sys.entity = entities.data();
    sys.entities = static_cast<int>(entities.size());
    sys.constraint = constraints.data();
    sys.constraints = static_cast<int>(constraints.size());
    sys.calculateFaileds = 1;
    sys.failed = failed.data();
    sys.faileds = static_cast<int>(failed.size());
    Slvs_Solve(&sys, solveGroup);
    corners.clear();
    for (Slvs_hParam h : cornerParams)
        for (Slvs_hParam k : {h, h + 1})
            for (const Slvs_Param& p : params)
                if (p.h == k) corners.push_back(p.val);
    return sys.result;
}

const char* slvsResultName(int r) {
    switch (r) {
    case SLVS_RESULT_OKAY:
        return "okay";
    case SLVS_RESULT_INCONSISTENT:
        return "inconsistent";
    case SLVS_RESULT_DIDNT_CONVERGE:
        return "didn't converge";
    default:
        return "too many unknowns";
    }
}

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

// The median of `runs` solves, each of a fresh sketch (made outside the timing).
template <class Solve> double medianSolve(int corners, bool closed, bool rightAngles, Solve solve) {
    const int runs = 5;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        Sketch s(corners, closed, rightAngles, 7u + static_cast<unsigned>(corners));
        times.push_back(bench::onceSeconds([&] { solve(s); }));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void run(const char* label, int corners, bool closed, bool rightAngles) {
    int direct = -1;
    std::vector<double> want, scratch;
    const double tDirect = medianSolve(
        corners, closed, rightAngles, [&](const Sketch& s) { direct = solveDirectly(s, scratch); });
    want = scratch; // the median's answers are the same as every other run's (one start)
    for (bool plain : {true, false}) {
        dcm2d::setPlainTranslation(plain);
        int status = -1, constraints = 0;
        std::vector<double> got;
        const double t = medianSolve(corners, closed, rightAngles, [&](Sketch& s) {
            status = DCM_evaluate(s.ds, 0, nullptr, 1);
            constraints = s.constraints;
            got = s.corners();
        });
        // The same answers: the largest difference of a corner's coordinate.
        double differs = got.size() == want.size() ? 0.0 : HUGE_VAL;
        for (size_t i = 0; i < got.size() && i < want.size(); ++i)
            differs = std::max(differs, std::fabs(got[i] - want[i]));
        char name[96];
        std::snprintf(name, sizeof name, "%s %3d constraints %s", label, constraints,
                      plain ? "plain  " : "handled");
        std::printf("%-52s %12s  %-14s | libslvs %12s  %-12s %6.2fx | corners differ by %.1e\n",
                    name, bench::formatSeconds(t).c_str(), statusName(status),
                    bench::formatSeconds(tDirect).c_str(), slvsResultName(direct),
                    tDirect > 0 ? t / tDirect : 0.0, differs);
    }
    dcm2d::setPlainTranslation(false);
}

// A closed chain of n points, each at a distance from the next and the last from the first, the
// first point fixed. The answer's sides are `side`; the points start on a circle of the given
// radius, each off it by up to 1% of a side.
class ChainSketch {
public:
    ChainSketch(int n, double radius, double side) : n_(n), side_(side) {
        ds_ = DCM_create_dimension_system(1e-8, 1000.0);
        std::mt19937 rng(5u + static_cast<unsigned>(n));
        std::uniform_real_distribution<double> jitter(-0.01, 0.01);
        for (int i = 0; i < n; ++i) {
            geos_.push_back(std::make_unique<Geo>());
            const double t = 2 * kPi * i / n;
            const double r = radius + (i == 0 ? 0.0 : side * jitter(rng));
            geos_.back()->p[0] = r * std::cos(t);
            geos_.back()->p[1] = r * std::sin(t);
            nodes_.push_back(DCM_add_g(ds_, geos_.back().get()));
        }
        for (int i = 0; i < n; ++i) {
            dims_.push_back(std::make_unique<Dim>());
            dims_.back()->value = side;
            dn_.push_back(DCM_add_d(ds_, dims_.back().get(), nodes_[i], nodes_[(i + 1) % n]));
        }
        DCM_fix(ds_, nodes_[0]);
    }
    ~ChainSketch() { DCM_delete_dimension_system(ds_); }
    ChainSketch(const ChainSketch&) = delete;
    ChainSketch& operator=(const ChainSketch&) = delete;

    int evaluate() { return DCM_evaluate(ds_, 0, nullptr, 1); }
    // One step of a drag of the second point, a tenth of a side along x.
    int dragStep() {
        double shift[1][3][3] = {{{1, 0, side_ / 10}, {0, 1, 0}, {0, 0, 1}}};
        DCM_g_node* moved[1] = {nodes_[1]};
        return DCM_move_and_evaluate(ds_, 1, moved, shift, nullptr, nullptr, 3);
    }
    // How many of the distances the kit reports solved, and the largest error of a side.
    void check(int& held, double& worst) const {
        held = 0;
        worst = 0.0;
        for (int i = 0; i < n_; ++i) {
            if (DCM_status_d(ds_, dn_[static_cast<size_t>(i)]) == D_SOLVED) ++held;
            const Geo& a = *geos_[static_cast<size_t>(i)];
            const Geo& b = *geos_[static_cast<size_t>((i + 1) % n_)];
            worst =
                std::max(worst, std::fabs(std::hypot(b.p[0] - a.p[0], b.p[1] - a.p[1]) - side_));
        }
    }

private:
    int n_;
    double side_;
    DCM_dimension_system* ds_ = nullptr;
    std::vector<std::unique_ptr<Geo>> geos_;
    std::vector<std::unique_ptr<Dim>> dims_;
    std::vector<DCM_g_node*> nodes_;
    std::vector<DCM_d_node*> dn_;
};

// Solves a chain once: answers the evaluation's status, and in `held` how many of the distances
// the kit reports solved and in `worst` the largest error of a side.
int solveChain(int n, double radius, double side, int& held, double& worst) {
    ChainSketch sketch(n, radius, side);
    const int status = sketch.evaluate();
    sketch.check(held, worst);
    return status;
}

void chainedPoints(const std::vector<int>& sizes) {
    std::printf(
        "Closed chains of points with a distance between each two neighbours, the first\n"
        "point fixed, started near the answer (sides 10, each point up to 0.1 off the circle\n"
        "through the answer's corners); one solve each:\n\n");
    for (int n : sizes) {
        int held = 0, status = 0;
        double worst = 0.0;
        const double radius = 10.0 / (2.0 * std::sin(kPi / n));
        const double t =
            bench::onceSeconds([&] { status = solveChain(n, radius, 10.0, held, worst); });
        std::printf("%6d points %12s  %-14s %6d of %d distances solved, largest side error %.1e\n",
                    n, bench::formatSeconds(t).c_str(), statusName(status), held, n, worst);
    }
    std::printf("\nStarted far from the answer: points on a circle of radius 100, sides of 0.3 "
                "asked:\n\n");
    for (int n : {10, 20, 40, 100}) {
        int held = 0, status = 0;
        double worst = 0.0;
        const double t =
            bench::onceSeconds([&] { status = solveChain(n, 100.0, 0.3, held, worst); });
        std::printf("%6d points %12s  %-14s %6d of %d distances solved, largest side error %.1e\n",
                    n, bench::formatSeconds(t).c_str(), statusName(status), held, n, worst);
    }
    std::printf(
        "\nNot solved: points on a circle of radius 100 asked to close with sides of 0.3. The "
        "first\n"
        "evaluation solves again in stages; evaluated again unchanged it does not, nor does a\n"
        "drag step. Reference: one solve, the drag step.\n\n");
    for (int n : {150, 600, 2000}) {
        ChainSketch sketch(n, 100.0, 0.3);
        int status = 0, again = 0;
        const double tFirst = bench::onceSeconds([&] { status = sketch.evaluate(); });
        const double tAgain = bench::onceSeconds([&] { again = sketch.evaluate(); });
        const double tDrag = bench::onceSeconds([&] { sketch.dragStep(); });
        std::printf("%6d points  first %12s %-11s again %12s %-11s | one solve %12s | again "
                    "%5.2fx, first %6.2fx\n",
                    n, bench::formatSeconds(tFirst).c_str(), statusName(status),
                    bench::formatSeconds(tAgain).c_str(), statusName(again),
                    bench::formatSeconds(tDrag).c_str(), tDrag > 0 ? tAgain / tDrag : 0.0,
                    tDrag > 0 ? tFirst / tDrag : 0.0);
    }
}

// Variables and equations. A variable's start value is read through the callbacks and its new
// value written through them; an equation is linear (constant and coefficients read through the
// callbacks) or one of a few non-linear forms whose residual reads the kit's values.
struct Var {
    double value = 0.0, start = 0.0;
    size_t index = 0; // in its system
    DCM_v_node* node = nullptr;
};
enum class Form {
    Linear,
    Step, // a = sqrt(b + 1) + b / 2
    Ring, // a = 0.1 sin(b) + c + k
    Read, // a = b^2 + 1
};
struct Eq {
    Form form = Form::Linear;
    double constant = 0.0;
    std::vector<std::pair<Var*, double>> terms;
    Var *a = nullptr, *b = nullptr, *c = nullptr;
    double k = 0.0;
    DCM_dimension_system* ds = nullptr;
};
bool gExact = false;        // the application answers exact derivatives
const char* gRow = nullptr; // only the rows whose label holds this, none of them as one block
bool gAnew = false;         // with gRow: only the solves that work the blocks out anew

bool rowWanted(const char* label) {
    return !gRow || std::strstr(label, gRow) != nullptr;
}

double valueOf(const Eq& e, const Var* v) {
    return DCM_value(e.ds, v->node);
}

// The value of the equation's first variable that makes it hold, from the others'.
double substitute(const Eq& e, double b, double c) {
    switch (e.form) {
    case Form::Step:
        return std::sqrt(b + 1.0) + b / 2.0;
    case Form::Ring:
        return 0.1 * std::sin(b) + c + e.k;
    case Form::Read:
        return b * b + 1.0;
    default:
        return 0.0;
    }
}

void installEquationCallbacks(DCM_callbacks& t) {
    t.DCM_variable_start_value = [](void* av) { return static_cast<Var*>(av)->value; };
    t.DCM_variable_new_value = [](double v, void* av) { static_cast<Var*>(av)->value = v; };
    t.DCM_equation_type = [](void* ae) {
        return static_cast<Eq*>(ae)->form == Form::Linear ? int(DCM_LINEAR_EQUATION)
                                                          : int(DCM_NONLINEAR_EQUATION);
    };
    t.DCM_equation_constant_value = [](void* ae) { return static_cast<Eq*>(ae)->constant; };
    t.DCM_equation_coefficient_value = [](void* ae, void* av) {
        for (const auto& term : static_cast<Eq*>(ae)->terms)
            if (term.first == av) return term.second;
        return 0.0;
    };
    t.DCM_equation_residual = [](double* r, void* ae) {
        const Eq& e = *static_cast<Eq*>(ae);
        *r = valueOf(e, e.a) - substitute(e, valueOf(e, e.b), e.c ? valueOf(e, e.c) : 0.0);
        return 0;
    };
    t.DCM_equation_derivative = [](double* d, void* ae, void* av) {
        const Eq& e = *static_cast<Eq*>(ae);
        if (!gExact) return 1;
        const double b = valueOf(e, e.b);
        if (av == e.a)
            *d = 1.0;
        else if (av == e.c)
            *d = -1.0;
        else if (e.form == Form::Step)
            *d = -(0.5 / std::sqrt(b + 1.0) + 0.5);
        else if (e.form == Form::Ring)
            *d = -0.1 * std::cos(b);
        else
            *d = -2.0 * b;
        return 0;
    };
}

// A system of variables and equations listed in an order they can be substituted in.
struct EquationSystem {
    DCM_dimension_system* ds = DCM_create_dimension_system(1e-8, 1000.0);
    std::vector<std::unique_ptr<Var>> vars;
    std::vector<std::unique_ptr<Eq>> eqs;

    ~EquationSystem() { DCM_delete_dimension_system(ds); }

    Var* var(double start) {
        vars.push_back(std::make_unique<Var>());
        Var* v = vars.back().get();
        v->value = v->start = start;
        v->index = vars.size() - 1;
        v->node = DCM_add_v(ds, v);
        return v;
    }
    // a * x + b * y + constant = 0, solved for x.
    void linear(Var* x, double a, Var* y, double b, double constant) {
        eqs.push_back(std::make_unique<Eq>());
        Eq* e = eqs.back().get();
        e->ds = ds;
        e->constant = constant;
        e->a = x;
        e->terms.push_back({x, a});
        if (y) e->terms.push_back({y, b});
        DCM_e_node* node = DCM_add_e_pointer_value(ds, e, constant);
        for (const auto& t : e->terms)
            DCM_add_v_to_e_value(ds, node, t.first->node, t.second);
    }
    void nonlinear(Form form, Var* a, Var* b, Var* c = nullptr, double k = 0.0) {
        eqs.push_back(std::make_unique<Eq>());
        Eq* e = eqs.back().get();
        e->ds = ds;
        e->form = form;
        e->a = a, e->b = b, e->c = c, e->k = k;
        DCM_e_node* node = DCM_add_e(ds, e);
        for (Var* v : {a, b, c})
            if (v) DCM_add_v_to_e(ds, node, v->node);
    }
    void restart() {
        for (auto& v : vars)
            v->value = v->start;
    }
    int solve() {
        restart();
        return DCM_evaluate(ds, 0, nullptr, 1);
    }
    // The reference: the same reads and writes through the callbacks, each equation solved for
    // its first variable in the order given.
    void substituteAll(const DCM_callbacks& t) {
        restart();
        std::vector<double> start(vars.size());
        for (size_t i = 0; i < vars.size(); ++i)
            start[i] = t.DCM_variable_start_value(vars[i].get());
        std::vector<double> x = start;
        const auto at = [&](const Var* v) { return x[v->index]; };
        for (const auto& e : eqs) {
            double value;
            if (e->form == Form::Linear) {
                double rest = t.DCM_equation_constant_value(e.get()), own = 1.0;
                for (const auto& term : e->terms) {
                    const double c = t.DCM_equation_coefficient_value(e.get(), term.first);
                    if (term.first == e->a)
                        own = c;
                    else
                        rest += c * at(term.first);
                }
                value = -rest / own;
            } else {
                value = substitute(*e, at(e->b), e->c ? at(e->c) : 0.0);
            }
            x[e->a->index] = value;
        }
        for (size_t i = 0; i < vars.size(); ++i)
            if (x[i] != start[i]) t.DCM_variable_new_value(x[i], vars[i].get());
    }
};

// 1,000 chained equations: x0 given, each next variable from the one before, listed last to
// first so that the order is the solver's to find.
void chain(const char* label, DCM_callbacks& t, bool linear, bool exact) {
    if (!rowWanted(label)) return;
    const int n = 1000;
    EquationSystem s;
    std::vector<Var*> x;
    for (int i = 0; i < n; ++i)
        x.push_back(s.var(0.0));
    // Substitution needs the order: the reference walks a list written first to last.
    EquationSystem forward;
    std::vector<Var*> y;
    for (int i = 0; i < n; ++i)
        y.push_back(forward.var(0.0));
    forward.linear(y[0], 1.0, nullptr, 0.0, -2.0);
    for (int i = 1; i < n; ++i)
        linear ? forward.linear(y[static_cast<size_t>(i)], 1.0, y[static_cast<size_t>(i - 1)], -0.5,
                                -1.0)
               : forward.nonlinear(Form::Step, y[static_cast<size_t>(i)],
                                   y[static_cast<size_t>(i - 1)]);
    for (int i = n - 1; i > 0; --i)
        linear ? s.linear(x[static_cast<size_t>(i)], 1.0, x[static_cast<size_t>(i - 1)], -0.5, -1.0)
               : s.nonlinear(Form::Step, x[static_cast<size_t>(i)], x[static_cast<size_t>(i - 1)]);
    s.linear(x[0], 1.0, nullptr, 0.0, -2.0);

    gExact = exact;
    int status = -1, anewStatus = -1;
    // The blocks kept from the last evaluation; the reference; the blocks worked out anew, as
    // when the equations changed since the last evaluation. By turns.
    const auto kept = [&] { status = s.solve(); };
    const auto anew = [&] {
        dcm2d::setEquationPlansKept(false);
        anewStatus = s.solve();
        dcm2d::setEquationPlansKept(true);
    };
    const std::vector<double> times = bench::medianSecondsByTurns(
        {gRow && gAnew ? std::function<void()>() : kept, [&] { forward.substituteAll(t); },
         gRow && !gAnew ? std::function<void()>() : anew});
    const double tBlocks = times[0], tSubst = times[1], tAnew = times[2];
    // Both ways give the answers of substitution.
    double diff = 0.0;
    for (const auto& solve : {std::function<void()>(kept), std::function<void()>(anew)}) {
        solve();
        if (std::getenv("DCM2D_BENCH_DUMP"))
            for (int i = 0; i < n; ++i)
                std::fprintf(stderr, "%s %d %.17g\n", label, i, x[static_cast<size_t>(i)]->value);
        for (int i = 0; i < n; ++i)
            diff = std::max(diff, std::fabs(x[static_cast<size_t>(i)]->value -
                                            y[static_cast<size_t>(i)]->value));
    }
    dcm2d::setWholeEquations(true);
    const double tWhole = gRow ? 0.0 : bench::onceSeconds([&] { s.solve(); });
    dcm2d::setWholeEquations(false);
    gExact = false;
    std::printf("%-44s by blocks %12s  %-8s | substitution %12s %6.2fx | blocks anew %12s "
                "%-8s %6.2fx | as one block %12s | differs from substitution by %.1e\n",
                label, bench::formatSeconds(tBlocks).c_str(), statusName(status),
                bench::formatSeconds(tSubst).c_str(), tSubst > 0 ? tBlocks / tSubst : 0.0,
                bench::formatSeconds(tAnew).c_str(), statusName(anewStatus),
                tSubst > 0 ? tAnew / tSubst : 0.0, bench::formatSeconds(tWhole).c_str(), diff);
}

// 200 equations: a linear chain of 100, a ring of 50 non-linear equations each reading the
// next (one coupled block) fed by the chain's end, and 50 non-linear readers of the ring.
void coupled(bool exact) {
    if (!rowWanted(exact ? "200 equations, exact" : "200 equations, numeric")) return;
    EquationSystem s;
    std::vector<Var*> a, y, b;
    for (int i = 0; i < 100; ++i)
        a.push_back(s.var(0.0));
    for (int i = 0; i < 50; ++i)
        y.push_back(s.var(0.0));
    for (int i = 0; i < 50; ++i)
        b.push_back(s.var(0.0));
    s.linear(a[0], 1.0, nullptr, 0.0, -1.0);
    for (size_t i = 1; i < a.size(); ++i)
        s.linear(a[i], 1.0, a[i - 1], -0.99, -0.01);
    for (size_t i = 0; i < y.size(); ++i)
        s.nonlinear(Form::Ring, y[i], y[(i + 1) % y.size()], a.back(), 0.01 * double(i));
    for (size_t i = 0; i < b.size(); ++i)
        s.nonlinear(Form::Read, b[i], y[i]);

    gExact = exact;
    int status = -1, wholeStatus = -1;
    const double tBlocks = bench::medianSeconds([&] { status = s.solve(); });
    std::vector<double> blocks;
    for (const auto& v : s.vars)
        blocks.push_back(v->value);
    dcm2d::setWholeEquations(true);
    const double tWhole = gRow ? 0.0 : bench::medianSeconds([&] { wholeStatus = s.solve(); });
    dcm2d::setWholeEquations(false);
    gExact = false;
    double diff = 0.0, sum = 0.0;
    if (std::getenv("DCM2D_BENCH_DUMP"))
        for (size_t i = 0; i < s.vars.size(); ++i)
            std::fprintf(stderr, "%s %zu %.17g\n", exact ? "exact" : "numeric", i, blocks[i]);
    for (size_t i = 0; i < s.vars.size(); ++i) {
        diff = std::max(diff, std::fabs(blocks[i] - s.vars[i]->value));
        sum += blocks[i];
    }
    std::printf("200 equations, one coupled block of 50, %-8s by blocks %12s  %-8s | as one "
                "block %12s  %-8s %6.2fx | differs from one block by %.1e (sum %.12g)\n",
                exact ? "exact" : "numeric", bench::formatSeconds(tBlocks).c_str(),
                statusName(status), bench::formatSeconds(tWhole).c_str(), statusName(wholeStatus),
                tWhole > 0 ? tBlocks / tWhole : 0.0, diff, sum);
}
} // namespace

int main(int argc, char** argv) {
    DCM_callbacks t = table();
    installEquationCallbacks(t);
    DCM_install_callbacks(&t);
    if (argc > 1 && std::strcmp(argv[1], "points") == 0) {
        std::vector<int> sizes;
        for (int i = 2; i < argc; ++i)
            sizes.push_back(std::atoi(argv[i]));
        if (sizes.empty()) sizes = {100, 200, 400, 800, 2000};
        chainedPoints(sizes);
        DCM_install_callbacks(nullptr);
        return 0;
    }
    const bool equationsOnly = argc > 1 && std::strcmp(argv[1], "equations") == 0;
    if (equationsOnly && argc > 2) gRow = argv[2];
    if (gRow && std::strncmp(gRow, "anew ", 5) == 0) {
        gAnew = true;
        gRow += 5;
    }
    if (!equationsOnly) {
        std::printf(
            "Each sketch solved from a jittered start. \"plain\": every relation goes to "
            "libslvs "
            "as\n"
            "it stands. \"handled\": relations that follow from others are held back and checked "
            "after\n"
            "the solve, a line through two of its points is built on them. Angles go as turns\n"
            "either way (a helper point at the turn, the second line parallel to the line to "
            "it). Each is the\n"
            "median of 5 solves beside libslvs solving the \"plain\" system called directly (a\n"
            "polygon's three relations that follow from the others left out), with the ratio of "
            "the\n"
            "kit's time to it and the largest difference of a solved corner's coordinate.\n\n");
        for (int n : {3, 6, 12, 25, 50})
            run("polyline, turning angles", n + 1, false, false);
        for (int n : {3, 6, 12, 25, 50})
            run("polyline, right angles  ", n + 1, false, true);
        for (int n : {3, 6, 12, 25, 50})
            run("polygon,  turning angles", n, true, false);
    }

    std::printf(
        "\nVariables and equations, solved by blocks from a start of 0. The reference does the\n"
        "same reads and writes through the callbacks and substitutes in the order it is given;\n"
        "\"by blocks\": the blocks of the last evaluation used again (the equations unchanged);\n"
        "\"blocks anew\": worked out on every evaluation, as after a change of the equations;\n"
        "\"as one block\": the whole system in one damped Newton iteration, as before blocks (one\n"
        "run). \"exact\": the application answers derivatives, else difference quotients.\n\n");
    chain("1,000 chained linear equations", t, true, false);
    chain("1,000 chained non-linear equations, numeric", t, false, false);
    chain("1,000 chained non-linear equations, exact", t, false, true);
    coupled(false);
    coupled(true);
    DCM_install_callbacks(nullptr);
    return 0;
}

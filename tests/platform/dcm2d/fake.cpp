/*
 * Lets tests drive the dimension solver with plain structs standing in for an application's model.
 * The constructor installs a callback table and creates the dimension system, and the builder
 * methods then allocate a struct, register its address with the kit and keep the returned node.
 * When the kit evaluates, it calls back with that address; the callbacks cast it to the struct,
 * answer from its fields, write results back and count or record calls. Since the callbacks carry
 * no state of their own, they find the test's switches and logs through Fake::current, so one Fake
 * should be alive at a time.
 */
#include "fake.h"

namespace dcm2dtest {

Fake* Fake::current = nullptr;
bool Fake::withClassCallbacks = true;

// The third column is the translation, and the weight w switches it off for directions. With an
// identity rotation and translation (5, 0), the point (1, 2) becomes (6, 2) while the vector (1,
// 2) stays unchanged.
P applyTo(const double m[3][3], P p, bool vector) {
    const double w = vector ? 0.0 : 1.0;
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * w,
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * w};
}

double dist(P a, P b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Cross product over dot product, so the inputs need not be unit length and the sign gives the
// turning sense. From (1, 0) to (0, 1) this is atan2(1, 0), a quarter turn; swapping the arguments
// gives minus a quarter turn.
double angleBetween(P u, P w) {
    return std::atan2(u.x * w.y - u.y * w.x, u.x * w.x + u.y * w.y);
}

namespace {

Geo* G(void* ag) {
    return static_cast<Geo*>(ag);
}
Dim* D(void* ad) {
    return static_cast<Dim*>(ad);
}
Var* V(void* av) {
    return static_cast<Var*>(av);
}
Eq* E(void* ae) {
    return static_cast<Eq*>(ae);
}

// Geometry queries go through seen() so that, while deferring, the kit reads back the positions it
// has already moved rather than the untouched originals.
const Geo& seenGeo(void* ag) {
    return Fake::current->seen(G(ag));
}

void put(double out[2], P p) {
    out[0] = p.x;
    out[1] = p.y;
}

void transformGeo(Geo& g, double m[3][3]) {
    g.p = applyTo(m, g.p);
    g.dir = applyTo(m, g.dir, true);
    ++g.transforms;
}

} // namespace

Fake::Fake() {
    // Set before the table is installed, because most callbacks that need the Fake dereference
    // current without a null check.
    current = this;
    const DCM_callbacks t = table();
    DCM_install_callbacks(&t);
    ds = DCM_create_dimension_system(1e-8, 1000.0);
}

Fake::~Fake() {
    // The system goes first, while the table and current are still in place, so callbacks raised
    // by the deletion still reach this object.
    DCM_delete_dimension_system(ds);
    DCM_install_callbacks(nullptr);
    current = nullptr;
}

Geo* Fake::point(double x, double y) {
    // Held by unique_ptr so that the struct's address, which the kit keeps as its application
    // pointer, survives growth of the vector.
    geos.push_back(std::make_unique<Geo>());
    Geo* g = geos.back().get();
    g->type = DCM_POINT;
    g->p = {x, y};
    // line, circle and ellipse fill in type and shape after this call, so they count on the kit
    // asking for them later than the add, not during it.
    g->node = DCM_add_g(ds, g);
    return g;
}

Geo* Fake::line(double x, double y, double dx, double dy) {
    Geo* g = point(x, y);
    g->type = DCM_LINE;
    // The direction is stored at unit length: (3, 4) has n = 5 and becomes (0.6, 0.8). A zero
    // vector would divide zero by zero and store NaN.
    const double n = std::hypot(dx, dy);
    g->dir = {dx / n, dy / n};
    return g;
}

Geo* Fake::circle(double x, double y, double r) {
    Geo* g = point(x, y);
    g->type = DCM_CIRCLE;
    g->r = r;
    return g;
}

Geo* Fake::ellipse(double x, double y, double r1, double r2) {
    Geo* g = point(x, y);
    g->type = DCM_ELLIPSE;
    g->r = r1;
    g->r2 = r2;
    return g;
}

Dim* Fake::dim(int type, Geo* a, Geo* b, double value) {
    dims.push_back(std::make_unique<Dim>());
    Dim* d = dims.back().get();
    d->type = type;
    d->value = value;
    d->g1 = a;
    d->g2 = b;
    d->node = DCM_add_d(ds, d, a->node, b->node);
    return d;
}

// Only the first two geometries are kept in the Dim; the rest are known to the kit alone. Any size
// other than 3 takes the four-geometry branch, so gs must hold three or four entries.
Dim* Fake::dims3or4(int type, std::vector<Geo*> gs) {
    dims.push_back(std::make_unique<Dim>());
    Dim* d = dims.back().get();
    d->type = type;
    d->g1 = gs[0];
    d->g2 = gs[1];
    d->node = gs.size() == 3
                  ? DCM_add_d3(ds, d, gs[0]->node, gs[1]->node, gs[2]->node)
                  : DCM_add_d4(ds, d, gs[0]->node, gs[1]->node, gs[2]->node, gs[3]->node);
    return d;
}

// The Dim comes back through out and the node as the return value, because Dim::node is of another
// node type and stays null here.
DCM_r_node* Fake::radius(Dim*& out, int type, Geo* g, double value) {
    dims.push_back(std::make_unique<Dim>());
    out = dims.back().get();
    out->type = type;
    out->value = value;
    out->g1 = g;
    return DCM_add_r(ds, out, g->node);
}

Var* Fake::var(double value) {
    vars.push_back(std::make_unique<Var>());
    Var* v = vars.back().get();
    v->value = value;
    v->node = DCM_add_v(ds, v);
    return v;
}

Eq* Fake::linear(double constant, std::vector<std::pair<Var*, double>> terms) {
    eqs.push_back(std::make_unique<Eq>());
    Eq* e = eqs.back().get();
    e->constant = constant;
    e->node = DCM_add_e_pointer_value(ds, e, constant);
    for (auto& t : terms) {
        // The coefficient is kept here for the callback and also passed to the kit by value, so
        // both routes agree. List a variable once per equation: a repeat would overwrite the map
        // entry.
        e->coefficients[t.first] = t.second;
        DCM_add_v_to_e_value(ds, e->node, t.first->node, t.second);
    }
    return e;
}

Eq* Fake::square(Var* target, Var* source) {
    eqs.push_back(std::make_unique<Eq>());
    Eq* e = eqs.back().get();
    e->linear = false;
    e->ds = ds;
    e->target = target;
    e->source = source;
    e->node = DCM_add_e(ds, e);
    DCM_add_v_to_e(ds, e->node, target->node);
    DCM_add_v_to_e(ds, e->node, source->node);
    return e;
}

const Geo& Fake::seen(const Geo* g) const {
    if (deferring) {
        auto it = copies.find(const_cast<Geo*>(g));
        if (it != copies.end()) return it->second;
    }
    return *g;
}

// Originals are moved by the kit's total transform, in the order they were first touched, so a
// geometry moved several times while deferring gains just one in its transforms count. Clearing
// deferring makes seen() return originals again; a test must set it anew to defer once more.
void Fake::applyDeferred() {
    deferring = false;
    for (Geo* g : deferredOrder) {
        double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        DCM_enquire_transform(ds, g->node, m, nullptr, nullptr);
        transformGeo(*g, m);
    }
    deferredOrder.clear();
    copies.clear();
}

DCM_callbacks Fake::table() {
    DCM_callbacks t{};
    t.DCM_g_identify = [](void* ag) { return seenGeo(ag).type; };
    t.DCM_point_point = [](double out[2], void* ag) { put(out, seenGeo(ag).p); };
    t.DCM_line_point = [](double out[2], void* ag) { put(out, seenGeo(ag).p); };
    t.DCM_line_direction = [](double out[2], void* ag) { put(out, seenGeo(ag).dir); };
    t.DCM_circle_center = [](double out[2], void* ag) { put(out, seenGeo(ag).p); };
    t.DCM_circle_radius = [](void* ag) { return seenGeo(ag).r; };
    t.DCM_ellipse_center = [](double out[2], void* ag) { put(out, seenGeo(ag).p); };
    t.DCM_ellipse_direction = [](double out[2], void* ag) { put(out, seenGeo(ag).dir); };
    t.DCM_ellipse_major_radius = [](void* ag) { return seenGeo(ag).r; };
    t.DCM_ellipse_minor_radius = [](void* ag) { return seenGeo(ag).r2; };
    t.DCM_dimension_type = [](void* ad) { return D(ad)->type; };
    t.DCM_dimension_value = [](void* ad) { return D(ad)->value; };
    // An output is written only for the kinds that use it: dir for a fixed direction, line for the
    // two line-relative kinds.
    t.DCM_directed_distance = [](void* ad, double dir[2], DCM_g_node** line) {
        Dim* d = D(ad);
        if (d->directed == DCM_FIXED_DIRECTION) put(dir, d->dir);
        if (d->directed == DCM_PERPENDICULAR_TO_LINE || d->directed == DCM_PARALLEL_TO_LINE)
            *line = d->line;
        return d->directed;
    };
    t.DCM_dimension_point = [](double out[2], void* ad, void* ag) {
        Dim* d = D(ad);
        if (!d->help) return 0;
        if (d->helpWritesNothing) return 1;
        if (G(ag) == d->g1)
            put(out, d->hp1);
        else if (G(ag) == d->g2)
            put(out, d->hp2);
        else
            return 1; // the module's answer for a foreign geometry: given, nothing written
        return 1;
    };
    t.DCM_dimension_point_update = [](double pt[2], void* ad, void* ag) {
        Dim* d = D(ad);
        ++d->helpUpdates;
        if (G(ag) == d->g1)
            d->hp1 = {pt[0], pt[1]};
        else if (G(ag) == d->g2)
            d->hp2 = {pt[0], pt[1]};
    };
    t.DCM_variable_start_value = [](void* av) { return V(av)->value; };
    t.DCM_variable_new_value = [](double value, void* av) {
        Fake* f = Fake::current;
        if (Var* victim = f->eraseOnNewValue) {
            // Cleared before the erase so it happens once, even if erasing re-enters this
            // callback. Only the node is erased; the struct stays in vars, so the writes below
            // remain valid even when the victim is av itself.
            f->eraseOnNewValue = nullptr;
            DCM_erase_v(f->ds, victim->node);
        }
        V(av)->value = value;
        ++V(av)->newValues;
    };
    t.DCM_equation_type = [](void* ae) {
        Fake* f = Fake::current;
        if (Eq* victim = f->eraseOnType) {
            f->eraseOnType = nullptr;
            DCM_erase_e(f->ds, victim->node);
        }
        if (Var* victim = f->eraseVariableOnType) {
            f->eraseVariableOnType = nullptr;
            DCM_erase_v(f->ds, victim->node);
        }
        ++E(ae)->types;
        return E(ae)->linear ? int(DCM_LINEAR_EQUATION) : int(DCM_NONLINEAR_EQUATION);
    };
    t.DCM_equation_constant_value = [](void* ae) { return E(ae)->constant; };
    t.DCM_equation_coefficient_value = [](void* ae, void* av) {
        auto it = E(ae)->coefficients.find(V(av));
        return it == E(ae)->coefficients.end() ? 0.0 : it->second;
    };
    t.DCM_equation_residual = [](double* r, void* ae) {
        Eq* e = E(ae);
        // Refuses before counting, so residuals holds answered calls only. Otherwise a target of
        // 10 and a source of 3 give 10 - 9 = 1.
        if (e->failing) return 1;
        ++e->residuals;
        const double s = DCM_value(e->ds, e->source->node);
        *r = DCM_value(e->ds, e->target->node) - s * s;
        return 0;
    };
    // Partial derivatives of target - source^2: 1 for the target, and -6 for a source currently at
    // 3. Returning 1 declines to answer when derivative is off.
    t.DCM_equation_derivative = [](double* d, void* ae, void* av) {
        Eq* e = E(ae);
        if (!e->derivative) return 1;
        ++e->derivatives;
        if (V(av) == e->target)
            *d = 1.0;
        else if (V(av) == e->source)
            *d = -2.0 * DCM_value(e->ds, e->source->node);
        else
            *d = 0.0;
        return 0;
    };
    t.DCM_transform = [](double m[3][3], void* ag) {
        Fake* f = Fake::current;
        Geo* g = G(ag);
        if (Geo* victim = f->eraseOnTransform) {
            f->eraseOnTransform = nullptr;
            DCM_erase_g(f->ds, victim->node);
        }
        if (!f->deferring) {
            transformGeo(*g, m);
            return;
        }
        // The first transform copies the original and records its order; later ones accumulate on
        // that same copy.
        auto it = f->copies.find(g);
        if (it == f->copies.end()) {
            it = f->copies.emplace(g, *g).first;
            f->deferredOrder.push_back(g);
        }
        transformGeo(it->second, m);
    };
    t.DCM_set_radius = [](double r, void* ag) { G(ag)->r = r; };
    t.DCM_set_major_radius = [](double r, void* ag) { G(ag)->r = r; };
    t.DCM_set_minor_radius = [](double r, void* ag) { G(ag)->r2 = r; };
    t.DCM_erased_node = [](int type, DCM_dimension_system*, void* app) {
        if (Fake::current) Fake::current->erased.emplace_back(type, app);
    };
    t.DCM_automatic_constraint = [](int type, void* a, void* b, double* hp1, double* hp2) {
        Fake::current->autoConstraints.push_back({type, {a, b}});
        // Pushed in step with autoConstraints, so equal indices describe the same constraint. NaN
        // marks a null pointer, which (0, 0) could not do because it is a valid point.
        const double nan = std::nan("");
        Fake::current->autoHelpPoints.push_back(
            {hp1 ? P{hp1[0], hp1[1]} : P{nan, nan}, hp2 ? P{hp2[0], hp2[1]} : P{nan, nan}});
    };
    // Read while the table is being built, so a test must change the flag before constructing the
    // Fake.
    if (withClassCallbacks) {
        t.DCM_automatic_class = [](int type, int count, void** ags) {
            // The array is copied, so the record does not depend on the kit's buffer after the
            // callback returns.
            Fake::current->autoClasses.push_back({type, std::vector<void*>(ags, ags + count)});
        };
        t.DCM_automatic_constraint3 = [](int, void* a, void* b, void* axis) {
            Fake::current->autoSymmetries.push_back({a, b, axis});
        };
    }
    return t;
}

} // namespace dcm2dtest

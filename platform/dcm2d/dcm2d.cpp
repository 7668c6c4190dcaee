// The kit's nodes and their life: adding, erasing, fixing, statuses, values and the callback
// table. Evaluation is in evaluate.cpp, the journal and the automatic operations in tools.cpp.

#include "dcm2d/system.h"

#include <algorithm>
#include <iterator>

namespace {
// The callback table is process-wide: every dimension system reports through the same gTable.
// gInstalled tells an installed table from the zeroed one, since a table may be installed with
// some or all of its entries null.
DCM_callbacks gTable;
DCM_callbacks gPrevious;
bool gInstalled = false;

// Takes the node out of the system. During an evaluation the node is kept alive until the
// evaluation ends (a callback may erase nodes the evaluation still holds).
template <class Node>
void removeNode(DCM_dimension_system* ds, std::vector<std::unique_ptr<Node>>& nodes,
                std::vector<std::unique_ptr<Node>>& dead, const Node* n) {
    // Searched from the back: deleting a system erases its nodes last to first, which this
    // keeps linear in the system's size.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (it->get() == n) {
            // The move leaves a null pointer in the slot, so the erase below drops an empty slot
            // while the node itself lives on in the dead list. Outside an evaluation that same
            // erase frees the node, and callers must not touch n afterwards.
            if (ds->evaluating) dead.push_back(std::move(*it));
            // A reverse iterator's base() is one element past the one it refers to, so stepping on
            // once before taking the base gives the forward iterator of this very node.
            nodes.erase(std::next(it).base());
            return;
        }
}

// Callers run this last, when the node is already out of the system and perhaps freed. That is why
// it takes the application's pointer, read beforehand, and not the node.
void reportErased(DCM_dimension_system* ds, int type, void* app) {
    const DCM_callbacks* cb = dcm2d::callbacks();
    if (cb && cb->DCM_erased_node) cb->DCM_erased_node(type, ds, app);
}

// Shared by dimensions and radii, which live in the one list ds->d and are told apart by the
// radius flag. All geometry is checked before anything is allocated, so a foreign node gives null
// and leaves the system unchanged. The same geometry given twice is accepted.
DCM_d_node* addDimension(DCM_dimension_system* ds, void* ad, std::vector<DCM_g_node*> gs,
                         bool radius) {
    if (!ds) return nullptr;
    for (DCM_g_node* g : gs)
        if (!ds->owns(g)) return nullptr;
    std::unique_ptr<DCM_d_node> n =
        radius ? std::make_unique<DCM_r_node>() : std::make_unique<DCM_d_node>();
    n->ds = ds;
    n->ad = ad;
    n->radius = radius;
    n->g = std::move(gs);
    DCM_d_node* raw = n.get();
    ds->live.insert(raw);
    ds->d.push_back(std::move(n));
    return raw;
}

// The kind and the application's pointer are read first, because removeNode may free d. The node
// is forgotten before the callback runs, so a callback that tries to erase the same dimension
// again is turned away by the ownership test.
void eraseDimension(DCM_dimension_system* ds, DCM_d_node* d) {
    if (!ds || !ds->owns(d)) return;
    const bool radius = d->radius;
    void* app = d->ad;
    ds->forget(d);
    removeNode(ds, ds->d, ds->deadD, d);
    reportErased(ds, radius ? DCM_R_NODE : DCM_D_NODE, app);
}
} // namespace

namespace dcm2d {
const DCM_callbacks* callbacks() {
    return gInstalled ? &gTable : nullptr;
}
} // namespace dcm2d

// The table is copied, so the caller need not keep its own alive. A null table clears the entries
// and makes callbacks() answer null. The result is null when nothing was installed before this
// call.
const DCM_callbacks* DCM_install_callbacks(const DCM_callbacks* table) {
    const bool had = gInstalled;
    gPrevious = gTable;
    if (table)
        gTable = *table;
    else
        gTable = DCM_callbacks{};
    gInstalled = table != nullptr;
    return had ? &gPrevious : nullptr;
}

DCM_dimension_system* DCM_create_dimension_system(double resolution, double size) {
    auto* ds = new DCM_dimension_system;
    // A value outside the open range 0 to 1, or NaN, fails the comparisons and leaves the system's
    // default in place; size is treated likewise for values not above zero.
    if (resolution > 0.0 && resolution < 1.0) ds->resolution = resolution;
    if (size > 0.0) ds->size = size;
    ds->backend = dcm2d::makeSlvsBackend();
    return ds;
}

// The order matters: equations go before the variables they name and dimensions before their
// geometry, so no erase has dependents left to clean up, and each node is reported once under its
// own type. Taking the last node each time lets removeNode find it at its first probe.
void DCM_delete_dimension_system(DCM_dimension_system* ds) {
    if (!ds) return;
    while (!ds->e.empty())
        DCM_erase_e(ds, ds->e.back().get());
    while (!ds->v.empty())
        DCM_erase_v(ds, ds->v.back().get());
    while (!ds->d.empty())
        eraseDimension(ds, ds->d.back().get());
    while (!ds->g.empty())
        DCM_erase_g(ds, ds->g.back().get());
    delete ds;
}

DCM_g_node* DCM_add_g(DCM_dimension_system* ds, void* ag) {
    if (!ds) return nullptr;
    auto n = std::make_unique<DCM_g_node>();
    n->ds = ds;
    n->ag = ag;
    DCM_g_node* raw = n.get();
    ds->live.insert(raw);
    ds->g.push_back(std::move(n));
    return raw;
}

DCM_d_node* DCM_add_d(DCM_dimension_system* ds, void* ad, DCM_g_node* g1, DCM_g_node* g2) {
    return addDimension(ds, ad, {g1, g2}, false);
}

DCM_d_node* DCM_add_d3(DCM_dimension_system* ds, void* ad, DCM_g_node* g1, DCM_g_node* g2,
                       DCM_g_node* g3) {
    return addDimension(ds, ad, {g1, g2, g3}, false);
}

DCM_d_node* DCM_add_d4(DCM_dimension_system* ds, void* ad, DCM_g_node* g1, DCM_g_node* g2,
                       DCM_g_node* g3, DCM_g_node* g4) {
    return addDimension(ds, ad, {g1, g2, g3, g4}, false);
}

DCM_r_node* DCM_add_r(DCM_dimension_system* ds, void* ad, DCM_g_node* g) {
    // The cast holds because addDimension builds a DCM_r_node whenever radius is true; a null
    // result stays null.
    return static_cast<DCM_r_node*>(addDimension(ds, ad, {g}, true));
}

DCM_v_node* DCM_add_v(DCM_dimension_system* ds, void* av) {
    if (!ds) return nullptr;
    auto n = std::make_unique<DCM_v_node>();
    n->ds = ds;
    n->av = av;
    DCM_v_node* raw = n.get();
    ds->live.insert(raw);
    // Variables are entered in a second set as well, besides the one shared by all node types.
    ds->liveV.insert(raw);
    ds->v.push_back(std::move(n));
    return raw;
}

static DCM_e_node* addEquation(DCM_dimension_system* ds, void* ae, bool linear, double value) {
    if (!ds) return nullptr;
    auto n = std::make_unique<DCM_e_node>();
    n->ds = ds;
    n->ae = ae;
    n->linear = linear;
    n->constant = value;
    DCM_e_node* raw = n.get();
    ds->live.insert(raw);
    ds->e.push_back(std::move(n));
    return raw;
}

DCM_e_node* DCM_add_e_pointer_value(DCM_dimension_system* ds, void* ae, double value) {
    return addEquation(ds, ae, true, value);
}

DCM_e_node* DCM_add_e(DCM_dimension_system* ds, void* ae) {
    return addEquation(ds, ae, false, 0.0);
}

// Answers 0 on success and 1 on refusal. A variable may stand in an equation once: adding it again
// is refused and keeps the first coefficient, it does not sum the two.
int DCM_add_v_to_e_value(DCM_dimension_system* ds, DCM_e_node* e, DCM_v_node* v, double coeff) {
    if (!ds || !ds->owns(e) || !ds->owns(v)) return 1;
    for (const auto& p : e->vars)
        if (p.first == v) return 1;
    e->vars.emplace_back(v, coeff);
    return 0;
}

int DCM_add_v_to_e(DCM_dimension_system* ds, DCM_e_node* e, DCM_v_node* v) {
    return DCM_add_v_to_e_value(ds, e, v, 0.0);
}

void DCM_erase_g(DCM_dimension_system* ds, DCM_g_node* g) {
    if (!ds || !ds->owns(g)) return;
    // The dimensions on the geometry go first, each reported.
    for (;;) {
        // The search restarts from the beginning after each erase, since the erase shifts the list
        // and its callback may erase further dimensions, either of which would leave a kept
        // iterator invalid.
        auto it =
            std::find_if(ds->d.begin(), ds->d.end(), [g](const std::unique_ptr<DCM_d_node>& d) {
                return std::find(d->g.begin(), d->g.end(), g) != d->g.end();
            });
        if (it == ds->d.end()) break;
        eraseDimension(ds, it->get());
    }
    void* app = g->ag;
    ds->forget(g);
    removeNode(ds, ds->g, ds->deadG, g);
    reportErased(ds, DCM_G_NODE, app);
}

// A radius node is ignored here, as a plain dimension is in DCM_erase_r, so a node goes only
// through the call of its own kind.
void DCM_erase_d(DCM_dimension_system* ds, DCM_d_node* d) {
    if (!ds || !ds->owns(d) || d->radius) return;
    eraseDimension(ds, d);
}

void DCM_erase_r(DCM_dimension_system* ds, DCM_r_node* r) {
    if (!ds || !ds->owns(r) || !r->radius) return;
    eraseDimension(ds, r);
}

void DCM_erase_v(DCM_dimension_system* ds, DCM_v_node* v) {
    if (!ds || !ds->owns(v)) return;
    // Equations outlive their variables: the term is dropped and the equation stays, even with no
    // terms left.
    for (auto& e : ds->e)
        e->vars.erase(
            std::remove_if(e->vars.begin(), e->vars.end(),
                           [v](const std::pair<DCM_v_node*, double>& p) { return p.first == v; }),
            e->vars.end());
    void* app = v->av;
    // An evaluation may still hold this node through the dead list; the flag makes DCM_value
    // answer 0 for it from now on.
    v->erased = true;
    ds->forget(v);
    removeNode(ds, ds->v, ds->deadV, v);
    reportErased(ds, DCM_V_NODE, app);
}

void DCM_erase_e(DCM_dimension_system* ds, DCM_e_node* e) {
    if (!ds || !ds->owns(e)) return;
    void* app = e->ae;
    ds->forget(e);
    removeNode(ds, ds->e, ds->deadE, e);
    reportErased(ds, DCM_E_NODE, app);
}

// A toggle, not a setter: a second call frees the geometry again. Freeing resets the status to
// unknown, as the one from before the fixing no longer applies.
void DCM_fix(DCM_dimension_system* ds, DCM_g_node* g) {
    if (!ds || !ds->owns(g)) return;
    g->fixed = !g->fixed;
    g->status = g->fixed ? G_FIXED : G_UNKNOWN;
}

int DCM_status_g(DCM_dimension_system* ds, DCM_g_node* g) {
    if (!ds || !ds->owns(g)) return G_UNKNOWN;
    return g->fixed ? G_FIXED : g->status;
}

int DCM_status_d(DCM_dimension_system* ds, DCM_d_node* d) {
    if (!ds || !ds->owns(d) || d->radius) return D_UNKNOWN;
    return d->status;
}

int DCM_status_r(DCM_dimension_system* ds, DCM_r_node* r) {
    if (!ds || !ds->owns(r) || !r->radius) return D_UNKNOWN;
    return r->status;
}

namespace {
// DCM_value of a variable the running residual does not name, or read outside a residual: the
// live set is asked, and a read by a residual noted. (Kept out of DCM_value, whose usual read
// then costs a few instructions.)
[[gnu::noinline]] double valueOfUnnamed(DCM_dimension_system* ds, DCM_v_node* v) {
    if (!ds->ownsVariable(v)) return 0.0;
    if (ds->tracking) ds->readOther = true;
    // The start value is asked for once and then kept. Without the callback, started stays false,
    // so a table installed later is still asked.
    if (!v->started) {
        const DCM_callbacks* cb = dcm2d::callbacks();
        if (cb && cb->DCM_variable_start_value) {
            v->value = cb->DCM_variable_start_value(v->av);
            v->started = true;
        }
    }
    return v->value;
}
} // namespace

double DCM_value(DCM_dimension_system* ds, DCM_v_node* v) {
    if (!ds) return 0.0;
    // A variable the running residual names: the evaluation holds its node, started, and
    // nothing needs noting (the usual read, answered without a probe of the live set).
    if (ds->tracking && ds->names(v)) return v->erased ? 0.0 : v->value;
    return valueOfUnnamed(ds, v);
}

// The node list and both integers are ignored; the system is evaluated with no moved geometry.
int DCM_evaluate(DCM_dimension_system* ds, int, DCM_g_node**, int) {
    if (!ds) return DCM_NOT_SOLVED;
    return dcm2d::evaluateSystem(ds, {}, {}, true, ds->solveStages);
}

int DCM_re_evaluate(DCM_dimension_system* ds, int, DCM_g_node**, int, int) {
    if (!ds) return DCM_NOT_SOLVED;
    return dcm2d::evaluateSystem(ds, {}, {}, true, ds->solveStages);
}

int DCM_move_and_evaluate(DCM_dimension_system* ds, int n, DCM_g_node** gn,
                          double (*transforms)[3][3], void*, void*, int) {
    if (!ds) return DCM_NOT_SOLVED;
    std::vector<DCM_g_node*> moved;
    std::vector<const double(*)[3]> mats;
    if (gn && transforms)
        for (int i = 0; i < n; ++i) {
            if (!ds->owns(gn[i])) continue;
            // A node listed twice keeps its first transform. Skipping both lists together keeps
            // moved[i] and mats[i] a pair; mats points into the caller's array, which must last
            // through the evaluation.
            if (std::find(moved.begin(), moved.end(), gn[i]) != moved.end()) continue;
            moved.push_back(gn[i]);
            mats.push_back(transforms[i]);
        }
    // A drag step answers at the pace of the drag: an unfinished sketch is not staged.
    return dcm2d::evaluateSystem(ds, moved, mats, false, 0);
}

// Multiplies the accumulated transform onto the caller's matrix from the left, so mat must be
// filled in beforehand: given the identity, it comes back as the accumulated transform itself. The
// product is built in out because mat is still being read.
int DCM_enquire_transform(DCM_dimension_system* ds, DCM_g_node* g, double mat[3][3], void*, void*) {
    if (!ds || !ds->owns(g) || !mat || !g->hasAccumulated) return 0;
    double out[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            out[i][j] = 0.0;
            for (int k = 0; k < 3; ++k)
                out[i][j] += g->accumulated[i][k] * mat[k][j];
        }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            mat[i][j] = out[i][j];
            // Reading consumes the transform: it returns to the identity, and a second call with
            // no new movement answers 0 and leaves mat as it was.
            g->accumulated[i][j] = i == j ? 1.0 : 0.0;
        }
    g->hasAccumulated = false;
    return 1;
}

int DCM_count_nodes(DCM_dimension_system* ds, int type) {
    if (!ds) return 0;
    int n = 0;
    switch (type) {
    case DCM_G_NODE:
        return static_cast<int>(ds->g.size());
    case DCM_D_NODE:
    case DCM_R_NODE:
        // Both kinds share one list, so they are counted by flag: with two dimensions and one
        // radius, DCM_D_NODE gives 2 and DCM_R_NODE gives 1.
        for (const auto& d : ds->d)
            n += d->radius == (type == DCM_R_NODE) ? 1 : 0;
        return n;
    case DCM_V_NODE:
        return static_cast<int>(ds->v.size());
    case DCM_E_NODE:
        return static_cast<int>(ds->e.size());
    default:
        return 0;
    }
}

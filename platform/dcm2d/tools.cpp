// The kit's counting and automatic operations and its text journal.

#include "dcm2d/geometry.h"
#include "dcm2d/system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dcm2d {
namespace {

struct Geo {
    int type = DCM_POINT;
    Vec p, dir{1.0, 0.0};
    double r = 1.0, r2 = 1.0;
};

Geo readGeo(const DCM_callbacks& cb, void* ag) {
    Geo g;
    double v[2] = {0.0, 0.0};
    g.type = cb.DCM_g_identify ? cb.DCM_g_identify(ag) : DCM_POINT;
    const auto read = [&](void (*fn)(double[2], void*), Vec& out) {
        v[0] = v[1] = 0.0;
        if (fn) fn(v, ag);
        out = {v[0], v[1]};
    };
    switch (g.type) {
    case DCM_LINE:
        read(cb.DCM_line_point, g.p);
        read(cb.DCM_line_direction, g.dir);
        break;
    case DCM_CIRCLE:
        read(cb.DCM_circle_center, g.p);
        g.r = cb.DCM_circle_radius ? cb.DCM_circle_radius(ag) : 1.0;
        break;
    case DCM_ELLIPSE:
        read(cb.DCM_ellipse_center, g.p);
        read(cb.DCM_ellipse_direction, g.dir);
        g.r = cb.DCM_ellipse_major_radius ? cb.DCM_ellipse_major_radius(ag) : 1.0;
        g.r2 = cb.DCM_ellipse_minor_radius ? cb.DCM_ellipse_minor_radius(ag) : 1.0;
        break;
    default:
        g.type = DCM_POINT;
        read(cb.DCM_point_point, g.p);
        break;
    }
    const double n = norm(g.dir);
    g.dir = n > 0.0 && std::isfinite(n) ? g.dir / n : Vec{1.0, 0.0};
    return g;
}

int freedomsOf(int type) {
    switch (type) {
    case DCM_POINT:
        return 2;
    case DCM_LINE:
        return 2;
    case DCM_CIRCLE:
        return 3;
    case DCM_ELLIPSE:
        return 5;
    default:
        return 0;
    }
}

// The freedoms a dimension of the type takes between geometries of the given types.
int equationsOf(int type, const std::vector<int>& g) {
    const auto has = [&](int t) { return std::count(g.begin(), g.end(), t) > 0; };
    switch (type) {
    case DCM_DISTANCE:
        return g.size() == 2 && g[0] == DCM_LINE && g[1] == DCM_LINE ? 2 : 1;
    case DCM_ANGLE:
    case DCM_PARALLEL:
    case DCM_PERPENDICULAR:
    case DCM_TANGENT:
    case DCM_RADIUS:
    case DCM_MAJOR_RADIUS:
    case DCM_MINOR_RADIUS:
    case DCM_EQUAL_RADIUS:
    case DCM_EQUAL_DISTANCE:
    case DCM_NORMAL:
        return 1;
    case DCM_CONCENTRIC:
    case DCM_SYMMETRIC:
    case DCM_MIDPOINT:
        return 2;
    case DCM_COINCIDENT:
    case DCM_IDENTICAL:
        if (g.size() != 2) return 0;
        if (g[0] == g[1]) return g[0] == DCM_CIRCLE ? 3 : g[0] == DCM_ELLIPSE ? 5 : 2;
        return has(DCM_POINT) ? 1 : 0;
    default:
        return 0;
    }
}

bool related(const DCM_dimension_system* ds, const DCM_g_node* a, const DCM_g_node* b) {
    for (const auto& d : ds->d)
        if (std::find(d->g.begin(), d->g.end(), a) != d->g.end() &&
            (b == nullptr || std::find(d->g.begin(), d->g.end(), b) != d->g.end()))
            return true;
    return false;
}

} // namespace
} // namespace dcm2d

using namespace dcm2d;

void DCM_constraint_balance(DCM_dimension_system* ds, int* freedoms, int* dimensions, int* fixed) {
    int f = 0, dims = 0, fx = 0;
    const DCM_callbacks* cb = callbacks();
    if (ds && cb) {
        std::vector<int> types;
        for (const auto& g : ds->g) {
            const int t = cb->DCM_g_identify ? cb->DCM_g_identify(g->ag) : DCM_POINT;
            types.push_back(t);
            f += freedomsOf(t);
            if (g->fixed) fx += freedomsOf(t);
        }
        for (const auto& d : ds->d) {
            std::vector<int> gt;
            for (DCM_g_node* g : d->g)
                for (size_t i = 0; i < ds->g.size(); ++i)
                    if (ds->g[i].get() == g) gt.push_back(types[i]);
            const int type = d->radius                ? DCM_RADIUS
                             : cb->DCM_dimension_type ? cb->DCM_dimension_type(d->ad)
                                                      : DCM_DISTANCE;
            dims += equationsOf(type, gt);
        }
    }
    if (freedoms) *freedoms = f;
    if (dimensions) *dimensions = dims;
    if (fixed) *fixed = fx;
}

void DCM_add_autodimension_mask(DCM_dimension_system* ds, int mask1, int mask2, int mask3, int,
                                void*, int, void*, int, void*) {
    if (!ds) return;
    ds->autodimMask[0] = mask1;
    ds->autodimMask[1] = mask2;
    ds->autodimMask[2] = mask3;
}

void DCM_autodimension(DCM_dimension_system* ds) {
    const DCM_callbacks* table = callbacks();
    if (!ds || !table || !table->DCM_automatic_dimension) return;
    const DCM_callbacks cb = *table;
    std::vector<DCM_g_node*> nodes;
    std::vector<Geo> geos;
    for (const auto& g : ds->g) {
        nodes.push_back(g.get());
        geos.push_back(readGeo(cb, g->ag));
    }
    // The first fixed point (or the first point) anchors the distances, the first fixed line
    // (or the first line) the angles.
    int anchorPoint = -1, anchorLine = -1;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (geos[i].type == DCM_POINT &&
            (anchorPoint < 0 ||
             (nodes[i]->fixed && !nodes[static_cast<size_t>(anchorPoint)]->fixed)))
            anchorPoint = static_cast<int>(i);
        if (geos[i].type == DCM_LINE &&
            (anchorLine < 0 || (nodes[i]->fixed && !nodes[static_cast<size_t>(anchorLine)]->fixed)))
            anchorLine = static_cast<int>(i);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->fixed || related(ds, nodes[i], nullptr)) continue;
        const Geo& g = geos[i];
        if (g.type == DCM_POINT && (ds->autodimMask[0] & 1) && anchorPoint >= 0 &&
            anchorPoint != static_cast<int>(i)) {
            const Geo& a = geos[static_cast<size_t>(anchorPoint)];
            cb.DCM_automatic_dimension(DCM_DISTANCE, nodes[static_cast<size_t>(anchorPoint)]->ag,
                                       nodes[i]->ag, norm(g.p - a.p));
        } else if (g.type == DCM_CIRCLE && (ds->autodimMask[1] & 1)) {
            cb.DCM_automatic_dimension(DCM_RADIUS, nodes[i]->ag, nullptr, g.r);
        } else if (g.type == DCM_LINE && (ds->autodimMask[2] & 8) && anchorLine >= 0 &&
                   anchorLine != static_cast<int>(i)) {
            const Geo& a = geos[static_cast<size_t>(anchorLine)];
            cb.DCM_automatic_dimension(DCM_ANGLE, nodes[static_cast<size_t>(anchorLine)]->ag,
                                       nodes[i]->ag,
                                       std::atan2(cross(a.dir, g.dir), dot(a.dir, g.dir)));
        }
    }
}

int DCM_autoconstrain(DCM_dimension_system* ds, double tolerance, double angTol, int mask, int,
                      void*, int, void*, int, void*, int, void*) {
    const DCM_callbacks* table = callbacks();
    if (!ds || !table || !table->DCM_automatic_constraint) return 0;
    const DCM_callbacks cb = *table;
    if (!(tolerance >= 0.0)) tolerance = ds->resolution;
    if (!(angTol >= 0.0)) angTol = ds->resolution / ds->size;
    std::vector<DCM_g_node*> nodes;
    std::vector<Geo> geos;
    for (const auto& g : ds->g) {
        nodes.push_back(g.get());
        geos.push_back(readGeo(cb, g->ag));
    }
    const auto wants = [&](int type) {
        return type >= 0 && type < 31 && (mask & (1 << type)) != 0;
    };
    int found = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            if (related(ds, nodes[i], nodes[j])) continue;
            const Geo &a = geos[i], &b = geos[j];
            int type = -1;
            if (a.type == DCM_POINT && b.type == DCM_POINT) {
                if (norm(a.p - b.p) <= tolerance) type = DCM_COINCIDENT;
            } else if (a.type == DCM_LINE && b.type == DCM_LINE) {
                const double s = std::fabs(cross(a.dir, b.dir)), c = std::fabs(dot(a.dir, b.dir));
                if (s <= angTol)
                    type = std::fabs(cross(a.dir, b.p - a.p)) <= tolerance ? DCM_COINCIDENT
                                                                           : DCM_PARALLEL;
                else if (c <= angTol)
                    type = DCM_PERPENDICULAR;
            } else if ((a.type == DCM_POINT) != (b.type == DCM_POINT) &&
                       (a.type == DCM_LINE || b.type == DCM_LINE)) {
                const Geo& pt = a.type == DCM_POINT ? a : b;
                const Geo& ln = a.type == DCM_LINE ? a : b;
                if (std::fabs(cross(ln.dir, pt.p - ln.p)) <= tolerance) type = DCM_COINCIDENT;
            } else if (a.type == DCM_CIRCLE && b.type == DCM_CIRCLE) {
                if (norm(a.p - b.p) <= tolerance)
                    type = std::fabs(a.r - b.r) <= tolerance ? DCM_COINCIDENT : DCM_CONCENTRIC;
                else if (std::fabs(a.r - b.r) <= tolerance)
                    type = DCM_EQUAL_RADIUS;
            }
            if (!wants(type)) continue;
            cb.DCM_automatic_constraint(type, nodes[i]->ag, nodes[j]->ag, nullptr, nullptr);
            ++found;
        }
    return found;
}

int DCM_debug_xmit(DCM_dimension_system* ds, const char* fileName, int) {
    if (!ds || !fileName || !*fileName) return 1;
    std::FILE* f = std::fopen(fileName, "w");
    if (!f) return 1;
    const DCM_callbacks* table = callbacks();
    static const char* const gNames[] = {"point", "line", "circle", "ellipse"};
    std::fprintf(f, "dimension_system resolution %.17g size %.17g\n", ds->resolution, ds->size);
    for (size_t i = 0; i < ds->g.size(); ++i) {
        const DCM_g_node* g = ds->g[i].get();
        const Geo geo = table ? readGeo(*table, g->ag) : Geo{};
        const int t = geo.type >= 0 && geo.type <= 3 ? geo.type : 0;
        std::fprintf(f,
                     "g %zu %p %s at %.17g %.17g dir %.17g %.17g radii %.17g %.17g%s status %d\n",
                     i, g->ag, gNames[t], geo.p.x, geo.p.y, geo.dir.x, geo.dir.y, geo.r, geo.r2,
                     g->fixed ? " fixed" : "", DCM_status_g(ds, const_cast<DCM_g_node*>(g)));
    }
    for (size_t i = 0; i < ds->d.size(); ++i) {
        const DCM_d_node* d = ds->d[i].get();
        const int type = d->radius                            ? DCM_RADIUS
                         : table && table->DCM_dimension_type ? table->DCM_dimension_type(d->ad)
                                                              : DCM_DISTANCE;
        std::fprintf(f, "%s %zu %p type %d", d->radius ? "r" : "d", i, d->ad, type);
        if (table && table->DCM_dimension_value)
            std::fprintf(f, " value %.17g", table->DCM_dimension_value(d->ad));
        std::fprintf(f, " on");
        for (const DCM_g_node* g : d->g)
            for (size_t k = 0; k < ds->g.size(); ++k)
                if (ds->g[k].get() == g) std::fprintf(f, " g%zu", k);
        std::fprintf(f, " status %d\n", d->status);
    }
    for (size_t i = 0; i < ds->v.size(); ++i)
        std::fprintf(f, "v %zu %p value %.17g\n", i, ds->v[i]->av, ds->v[i]->value);
    for (size_t i = 0; i < ds->e.size(); ++i) {
        const DCM_e_node* e = ds->e[i].get();
        std::fprintf(f, "e %zu %p %s constant %.17g", i, e->ae, e->linear ? "linear" : "nonlinear",
                     e->constant);
        for (const auto& p : e->vars)
            for (size_t k = 0; k < ds->v.size(); ++k)
                if (ds->v[k].get() == p.first) std::fprintf(f, " v%zu*%.17g", k, p.second);
        std::fprintf(f, "\n");
    }
    return std::fclose(f) == 0 ? 0 : 1;
}

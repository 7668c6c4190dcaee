// The kit's counting and automatic operations and its text journal.

#include "dcm2d/geometry.h"
#include "dcm2d/system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace dcm2d {
namespace {

// Counts the freedoms of a sketch, proposes dimensions and constraints for it and writes it out as
// text. Geometries are read through the application's callbacks into plain values with unit
// directions, and the tests for relations work on those values alone. Automatic constraining tests
// each pair not yet related, drops the kinds the mask leaves out, gathers what passes on from pair
// to pair into classes, and then looks for symmetries. Proposals go to the application through
// callbacks, and nothing here adds them to the system. Automatic dimensioning proposes nothing
// until its masks are set, since they start at 0.
struct Geo {
    int type = DCM_POINT;
    Vec p, dir{1.0, 0.0};
    double r = 1.0, r2 = 1.0;
};

// A callback that is not installed leaves a default: a position of (0, 0), a radius of 1, a
// direction along x. A type code not known here is read as a point.
Geo readGeo(const DCM_callbacks& cb, void* ag) {
    Geo g;
    double v[2] = {0.0, 0.0};
    g.type = cb.DCM_g_identify ? cb.DCM_g_identify(ag) : DCM_POINT;
    const auto read = [&](void (*fn)(double[2], void*), Vec& out) {
        // Cleared before each call, so a callback that writes nothing gives (0, 0) and not the
        // values of the previous read.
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
    // Later tests take cross and dot products of directions as sines, cosines and distances, which
    // holds only for unit length: (3, 4) becomes (0.6, 0.8). A zero or non-finite direction
    // becomes the x axis.
    const double n = norm(g.dir);
    g.dir = n > 0.0 && std::isfinite(n) ? g.dir / n : Vec{1.0, 0.0};
    return g;
}

// A line counts as unbounded, so it has a direction and an offset but no ends. An ellipse has two
// for its centre, one for its turn and two for its radii.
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
        // A distance between two lines also makes them parallel, so it takes the turn as well as
        // the gap.
        return g.size() == 2 && g[0] == DCM_LINE && g[1] == DCM_LINE ? 2 : 1;
    case DCM_ANGLE:
    case DCM_PARALLEL:
    case DCM_PERPENDICULAR:
    case DCM_TANGENT:
    case DCM_RADIUS:
    case DCM_MAJOR_RADIUS:
    case DCM_MINOR_RADIUS:
    case DCM_EQUAL_DISTANCE:
    case DCM_NORMAL:
        return 1;
    case DCM_EQUAL_RADIUS: // two ellipses: both radii
        return g.size() == 2 && g[0] == DCM_ELLIPSE && g[1] == DCM_ELLIPSE ? 2 : 1;
    case DCM_SYMMETRIC: // two ellipses: centres, radii and major axes
        return g.size() == 3 && g[0] == DCM_ELLIPSE && g[1] == DCM_ELLIPSE ? 5 : 2;
    case DCM_CONCENTRIC:
    case DCM_MIDPOINT:
        return 2;
    case DCM_COINCIDENT:
    case DCM_IDENTICAL:
        // Between two of one kind all the freedoms of one are taken: 3 for circles, 5 for
        // ellipses, 2 for points or lines. A point on another kind of geometry loses one freedom.
        // Other mixtures count nothing.
        if (g.size() != 2) return 0;
        if (g[0] == g[1]) return g[0] == DCM_CIRCLE ? 3 : g[0] == DCM_ELLIPSE ? 5 : 2;
        return has(DCM_POINT) ? 1 : 0;
    default:
        return 0;
    }
}

// Whether a dimension or radius node names a, and b too when b is given. With b null, a circle
// that has only a radius counts as related. Each call walks through all the dimensions.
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

// The counts are plain sums and do not notice dimensions that repeat each other. Two points with a
// distance between them, one of them fixed, give 4 freedoms, 1 dimension and 2 fixed. Any of the
// three outputs may be null, and without a system or callbacks the answers are 0.
void DCM_constraint_balance(DCM_dimension_system* ds, int* freedoms, int* dimensions, int* fixed) {
    int f = 0, dims = 0, fx = 0;
    const DCM_callbacks* cb = callbacks();
    if (ds && cb) {
        // Kept in the order of ds->g, so the dimensions below look a type up by position and do
        // not ask the application again.
        std::vector<int> types;
        for (const auto& g : ds->g) {
            const int t = cb->DCM_g_identify ? cb->DCM_g_identify(g->ag) : DCM_POINT;
            types.push_back(t);
            f += freedomsOf(t);
            if (g->fixed) fx += freedomsOf(t);
        }
        for (const auto& d : ds->d) {
            // Filled in the dimension's own order, because equationsOf tells the geometries apart
            // by their place.
            std::vector<int> gt;
            for (DCM_g_node* g : d->g)
                for (size_t i = 0; i < ds->g.size(); ++i)
                    if (ds->g[i].get() == g) gt.push_back(types[i]);
            // A radius node has its type by being one, so the application is not asked about it.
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

// Replaces the masks of an earlier call instead of joining them. DCM_autodimension reads bit 1 of
// the first for distances between points, bit 1 of the second for radii and bit 8 of the third for
// angles between lines. The remaining arguments have no effect.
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
    // A copy, so the same functions are called to the end even if the installed table changes
    // during a callback.
    const DCM_callbacks cb = *table;
    // nodes and geos run in parallel: one index means the same geometry in both.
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
        // A later point takes over only when it is fixed and the present anchor is not. With
        // points 0, 1 and 2 of which 2 is fixed, 0 is chosen first and then gives way to 2.
        if (geos[i].type == DCM_POINT &&
            (anchorPoint < 0 ||
             (nodes[i]->fixed && !nodes[static_cast<size_t>(anchorPoint)]->fixed)))
            anchorPoint = static_cast<int>(i);
        if (geos[i].type == DCM_LINE &&
            (anchorLine < 0 || (nodes[i]->fixed && !nodes[static_cast<size_t>(anchorLine)]->fixed)))
            anchorLine = static_cast<int>(i);
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Only geometries with no dimension at all get a proposal. The question is asked anew for
        // each one, so a dimension the application adds during a callback counts for those that
        // follow.
        if (nodes[i]->fixed || related(ds, nodes[i], nullptr)) continue;
        const Geo& g = geos[i];
        if (g.type == DCM_POINT && (ds->autodimMask[0] & 1) && anchorPoint >= 0 &&
            anchorPoint != static_cast<int>(i)) {
            const Geo& a = geos[static_cast<size_t>(anchorPoint)];
            cb.DCM_automatic_dimension(DCM_DISTANCE, nodes[static_cast<size_t>(anchorPoint)]->ag,
                                       nodes[i]->ag, norm(g.p - a.p));
        } else if (g.type == DCM_CIRCLE && (ds->autodimMask[1] & 1)) {
            // A radius needs no partner, so the second geometry is null and no anchor is looked
            // for.
            cb.DCM_automatic_dimension(DCM_RADIUS, nodes[i]->ag, nullptr, g.r);
        } else if (g.type == DCM_LINE && (ds->autodimMask[2] & 8) && anchorLine >= 0 &&
                   anchorLine != static_cast<int>(i)) {
            const Geo& a = geos[static_cast<size_t>(anchorLine)];
            // The angle is signed, from the anchor line to this one, between minus pi and pi. From
            // (1, 0) to (0, 1) the cross product is 1 and the dot product 0, which gives a quarter
            // turn to the left.
            cb.DCM_automatic_dimension(DCM_ANGLE, nodes[static_cast<size_t>(anchorLine)]->ag,
                                       nodes[i]->ag,
                                       std::atan2(cross(a.dir, g.dir), dot(a.dir, g.dir)));
        }
    }
}

namespace dcm2d {
namespace {

// Whether the automatic constraining mask selects relations of the type: bit (1 << type) for
// the types below 9; the three kinds of higher codes take the bits of the dimensions automatic
// constraining never proposes (equal radius the radius bit, normal the angle bit, symmetric the
// distance bit), so that the nine low bits (511) ask for every kind.
bool maskWants(int mask, int type) {
    switch (type) {
    case DCM_EQUAL_RADIUS:
        type = DCM_RADIUS;
        break;
    case DCM_NORMAL:
        type = DCM_ANGLE;
        break;
    case DCM_SYMMETRIC:
        type = DCM_DISTANCE;
        break;
    default:
        // These three have lent their bits to the kinds above, so they must not answer to them
        // themselves.
        if (type == DCM_DISTANCE || type == DCM_ANGLE || type == DCM_RADIUS) return false;
        break;
    }
    // The range is tested before the shift, which would be undefined for a negative type.
    return type >= 0 && type < 9 && (mask & (1 << type)) != 0;
}

// A relation found between two geometries, with the spot where it holds on each when it has one
// (a tangency's touching point).
struct FoundPair {
    int type = -1;
    // Positions in the list of geometries, with i below j.
    size_t i = 0, j = 0;
    // Tells whether hp holds a spot; without it hp means nothing.
    bool help = false;
    Vec hp;
};

// Relations that pass on from one pair to the next among geometries of one kind: three points
// at one spot, three parallel lines, three concentric circles are each one class.
bool classKind(int type, int geometryType) {
    switch (type) {
    case DCM_COINCIDENT:
    case DCM_IDENTICAL:
        // True only among geometries of one kind: two points on one line need not meet. The caller
        // tests for equal kinds as well.
        return true;
    case DCM_PARALLEL:
        return geometryType == DCM_LINE;
    case DCM_CONCENTRIC:
    case DCM_EQUAL_RADIUS:
        return geometryType == DCM_CIRCLE || geometryType == DCM_ELLIPSE;
    default:
        return false;
    }
}

// The angle of the major axis from the x axis in radians, the form closestOnEllipse takes.
double turnOf(const Geo& e) {
    return std::atan2(e.dir.y, e.dir.x);
}

// Whether two ellipses have one axis, either way round, within the angular tolerance.
bool sameAxis(const Geo& a, const Geo& b, double angTol) {
    // For unit directions the cross product is the sine of the angle between them, so opposite
    // directions pass as well as equal ones.
    return std::fabs(cross(a.dir, b.dir)) <= angTol;
}

// The relations that hold between two geometries within the tolerances (linear, angular).
void relationsBetween(const Geo& a, const Geo& b, size_t i, size_t j, double tol, double angTol,
                      std::vector<FoundPair>& out) {
    // For relations without a spot of their own; addTouching below also records where the two
    // meet.
    const auto add = [&](int type) { out.push_back({type, i, j, false, {}}); };
    const auto addTouching = [&](int type, Vec at) { out.push_back({type, i, j, true, at}); };
    if (a.type == DCM_POINT && b.type == DCM_POINT) {
        if (norm(a.p - b.p) <= tol) add(DCM_COINCIDENT);
    } else if (a.type == DCM_LINE && b.type == DCM_LINE) {
        // The sine and cosine of the angle between the lines, without sign, so the sense of either
        // line plays no part. For (1, 0) and (0.6, 0.8) they are 0.8 and 0.6, and neither relation
        // holds.
        const double s = std::fabs(cross(a.dir, b.dir)), c = std::fabs(dot(a.dir, b.dir));
        if (s <= angTol)
            add(std::fabs(cross(a.dir, b.p - a.p)) <= tol ? DCM_COINCIDENT : DCM_PARALLEL);
        else if (c <= angTol)
            add(DCM_PERPENDICULAR);
    } else if ((a.type == DCM_POINT) != (b.type == DCM_POINT) &&
               (a.type == DCM_LINE || b.type == DCM_LINE)) {
        const Geo& pt = a.type == DCM_POINT ? a : b;
        const Geo& ln = a.type == DCM_LINE ? a : b;
        // The cross product with a unit direction is the distance from the unbounded line, so a
        // point beyond a segment's ends counts too.
        if (std::fabs(cross(ln.dir, pt.p - ln.p)) <= tol) add(DCM_COINCIDENT);
    } else if ((a.type == DCM_LINE && b.type == DCM_CIRCLE) ||
               (a.type == DCM_CIRCLE && b.type == DCM_LINE)) {
        const Geo& ln = a.type == DCM_LINE ? a : b;
        const Geo& ci = a.type == DCM_CIRCLE ? a : b;
        const double off = std::fabs(cross(ln.dir, ci.p - ln.p));
        const Vec foot = ln.p + ln.dir * dot(ci.p - ln.p, ln.dir);
        // Tangency is tested first. A circle no larger than the tolerance is kept out of it, since
        // a line touching it could not be told from one through its centre. For a centre (0, 5),
        // radius 5 and the x axis, off is 5 and the spot is the foot (0, 0).
        if (std::fabs(off - ci.r) <= tol && ci.r > tol)
            addTouching(DCM_TANGENT, foot);
        else if (off <= tol)
            add(DCM_NORMAL);
    } else if (a.type == DCM_ELLIPSE || b.type == DCM_ELLIPSE) {
        // An ellipse: a point on it; a line touching it, or through its centre; a circle or
        // another ellipse about one centre, or touching it where the nearest spots meet.
        const Geo& el = a.type == DCM_ELLIPSE ? a : b;
        const Geo& other = a.type == DCM_ELLIPSE ? b : a;
        // The spot nearest to the other's position: the point itself, a circle's centre, or
        // another ellipse's centre, where the search for a touching spot begins. The case of a
        // line does not use it.
        const Vec near = closestOnEllipse(el.p, turnOf(el), el.r, el.r2, other.p);
        switch (other.type) {
        case DCM_POINT:
            if (norm(near - other.p) <= tol) add(DCM_COINCIDENT);
            break;
        case DCM_LINE: {
            Vec n{-other.dir.y, other.dir.x};
            const double off = dot(n, other.p - el.p);
            if (off < 0.0) n = n * -1.0; // from the centre towards the line
            // The parts of the normal along the major and the minor axis. From them reach is how
            // far the ellipse extends from its centre in that direction. With radii 5 and 3 along
            // x and y and the line y = 3, mu is 0, mv is 1 and reach is 3, so the line touches at
            // (0, 3) from the centre.
            const double mu = dot(n, el.dir), mv = cross(el.dir, n);
            const double reach = std::hypot(el.r * mu, el.r2 * mv);
            // off keeps its sign when n is turned round, so its size is compared here.
            if (std::fabs(std::fabs(off) - reach) <= tol && reach > tol) {
                // The touching spot: the ellipse's farthest point towards the line.
                const Vec v{-el.dir.y, el.dir.x};
                addTouching(DCM_TANGENT,
                            el.p +
                                (el.dir * (el.r * el.r * mu) + v * (el.r2 * el.r2 * mv)) / reach);
            } else if (std::fabs(off) <= tol) {
                add(DCM_NORMAL);
            }
            break;
        }
        case DCM_CIRCLE:
            if (norm(el.p - other.p) <= tol) {
                add(DCM_CONCENTRIC);
            } else {
                // Touching: the circle's centre as far from the ellipse as its radius (outside)
                // or the circle round the nearest spot from inside; the spot is on both.
                const double d = norm(near - other.p);
                if (std::fabs(d - other.r) <= tol) addTouching(DCM_TANGENT, near);
            }
            break;
        case DCM_ELLIPSE: {
            const bool sameRadii =
                std::fabs(el.r - other.r) <= tol && std::fabs(el.r2 - other.r2) <= tol;
            // About one centre the two are either the same ellipse or merely concentric. The
            // return keeps equal radii and tangency from being added to that.
            if (norm(el.p - other.p) <= tol) {
                add(sameRadii && sameAxis(el, other, angTol) ? DCM_COINCIDENT : DCM_CONCENTRIC);
                return;
            }
            if (sameRadii) add(DCM_EQUAL_RADIUS);
            // Touching: their nearest spots (projected from one onto the other in turn) meet,
            // with one normal there.
            Vec p = near, q = other.p;
            for (int it = 0; it < 50; ++it) {
                const Vec q2 = closestOnEllipse(other.p, turnOf(other), other.r, other.r2, p);
                const Vec p2 = closestOnEllipse(el.p, turnOf(el), el.r, el.r2, q2);
                // The movement of both spots together is compared with a thousandth of the
                // tolerance: for 1e-6 the loop ends at 1e-9. If 50 rounds do not get there, the
                // last spots are judged as they are.
                const bool settled = norm(p2 - p) + norm(q2 - q) <= 1e-3 * tol;
                p = p2, q = q2;
                if (settled) break;
            }
            // The gradient of the ellipse's equation, scaled to length 1. With radii 2 and 1, the
            // end of the major axis gives (0.5, 0) and so (1, 0). At the centre the gradient
            // vanishes and the axis direction is returned.
            const auto normal = [](const Geo& e, Vec at) {
                const Vec v{-e.dir.y, e.dir.x};
                const Vec g = e.dir * (dot(at - e.p, e.dir) / (e.r * e.r)) +
                              v * (dot(at - e.p, v) / (e.r2 * e.r2));
                const double len = norm(g);
                return len > 0.0 ? g / len : e.dir;
            };
            // Near a touching spot a small gap goes with a much larger difference in direction,
            // growing with the square root. A tolerance of 1e-6 and a larger radius of 100 allow
            // 1e-4. Having tol among the maxima keeps the ratio from exceeding 1.
            const double bend = std::sqrt(tol / std::max({el.r, other.r, tol}));
            if (norm(p - q) <= tol &&
                std::fabs(cross(normal(el, p), normal(other, q))) <= std::max(angTol, bend))
                addTouching(DCM_TANGENT, (p + q) * 0.5);
            break;
        }
        default:
            break;
        }
    } else if (a.type == DCM_CIRCLE && b.type == DCM_CIRCLE) {
        const double d = norm(a.p - b.p);
        if (d <= tol) {
            add(std::fabs(a.r - b.r) <= tol ? DCM_COINCIDENT : DCM_CONCENTRIC);
            return;
        }
        if (std::fabs(a.r - b.r) <= tol) add(DCM_EQUAL_RADIUS);
        // Concentric circles have returned above, so d is greater than the tolerance and u has
        // length 1.
        const Vec u = (b.p - a.p) / d;
        // Outside, the centres are as far apart as the sum of the radii; inside, as far as their
        // difference, and the spot lies on the larger circle beyond the smaller one's centre.
        // Radius 5 at (0, 0) and radius 2 at (3, 0) have d = 3 and touch at (5, 0).
        if (std::fabs(d - (a.r + b.r)) <= tol)
            addTouching(DCM_TANGENT, a.p + u * a.r);
        else if (std::fabs(d - std::fabs(a.r - b.r)) <= tol)
            addTouching(DCM_TANGENT, a.r > b.r ? a.p + u * a.r : b.p - u * b.r);
    }
}

} // namespace
} // namespace dcm2d

int DCM_autoconstrain(DCM_dimension_system* ds, double tolerance, double angTol, int mask, int,
                      void*, int, void*, int, void*, int, void*) {
    const DCM_callbacks* table = callbacks();
    if (!ds || !table) return 0;
    const DCM_callbacks cb = *table;
    // One callback is enough to go on, and kinds whose callback is absent are neither reported nor
    // counted.
    if (!cb.DCM_automatic_constraint && !cb.DCM_automatic_class && !cb.DCM_automatic_constraint3)
        return 0;
    // The negated test catches NaN as well as negative values. With the system's defaults, 1e-8
    // and 1000, the linear tolerance becomes 1e-8 and the angular one 1e-11.
    if (!(tolerance >= 0.0)) tolerance = ds->resolution;
    if (!(angTol >= 0.0)) angTol = ds->resolution / ds->size;
    std::vector<DCM_g_node*> nodes;
    std::vector<Geo> geos;
    for (const auto& g : ds->g) {
        nodes.push_back(g.get());
        geos.push_back(readGeo(cb, g->ag));
    }
    // Every pair not yet related, in the order of the geometries.
    std::vector<FoundPair> pairs;
    for (size_t i = 0; i < nodes.size(); ++i)
        for (size_t j = i + 1; j < nodes.size(); ++j) {
            if (related(ds, nodes[i], nodes[j])) continue;
            relationsBetween(geos[i], geos[j], i, j, tolerance, angTol, pairs);
        }
    // Done before the classes are formed, so a relation that is not wanted never leads one. The
    // order of the pairs is kept, which the gathering below needs.
    pairs.erase(std::remove_if(pairs.begin(), pairs.end(),
                               [&](const FoundPair& f) { return !maskWants(mask, f.type); }),
                pairs.end());

    int found = 0;
    const auto reportPair = [&](const FoundPair& f) {
        if (!cb.DCM_automatic_constraint) return;
        // Each geometry gets its own array with the same spot, so a callback that writes into one
        // does not change the other. Without a spot both are null.
        double hp1[2] = {f.hp.x, f.hp.y}, hp2[2] = {f.hp.x, f.hp.y};
        cb.DCM_automatic_constraint(f.type, nodes[f.i]->ag, nodes[f.j]->ag, f.help ? hp1 : nullptr,
                                    f.help ? hp2 : nullptr);
        ++found;
    };
    // A class is reported once, from its first geometry to each of the others it holds with;
    // the pairs among those others follow and are not reported again.
    std::vector<std::vector<int>> leader(19, std::vector<int>(nodes.size(), -1));
    for (size_t k = 0; k < pairs.size(); ++k) {
        const FoundPair& f = pairs[k];
        if (!classKind(f.type, geos[f.i].type) || geos[f.i].type != geos[f.j].type) {
            reportPair(f);
            continue;
        }
        // For each geometry the index of the first one of its class, or -1, kept apart for each
        // type: a line may be in one class by direction and in another by position.
        std::vector<int>& lead = leader[static_cast<size_t>(f.type)];
        // Both follow the same leader, so this pair is already implied by what was reported.
        if (lead[f.i] >= 0 && lead[f.i] == lead[f.j]) continue;
        // Within a tolerance a relation need not pass on. Points at 0, 0.9 and 1.8 with a
        // tolerance of 1 give the pairs 0-1 and 1-2 only: the first makes a class, and the second
        // is reported by itself without joining the third point to it.
        if (lead[f.i] >= 0 || lead[f.j] >= 0) {
            reportPair(f);
            continue;
        }
        std::vector<void*> members{nodes[f.i]->ag};
        lead[f.i] = static_cast<int>(f.i);
        std::vector<const FoundPair*> star;
        // Pairs come sorted by their first geometry, so none that f.i leads lies before k. The
        // first one met is f itself, so star is never empty. Geometries already in a class are
        // left for the main loop.
        for (size_t n = k; n < pairs.size(); ++n) {
            const FoundPair& g = pairs[n];
            if (g.i != f.i || g.type != f.type || geos[g.j].type != geos[f.i].type ||
                lead[g.j] >= 0)
                continue;
            lead[g.j] = static_cast<int>(f.i);
            members.push_back(nodes[g.j]->ag);
            star.push_back(&g);
        }
        // A class of n members counts as n - 1 relations, the same as when reported pair by pair.
        // Three points at one spot give one call with 3 members and add 2, and the pair of the
        // second and third is then skipped. A single pair goes out as a pair.
        if (star.size() >= 2 && cb.DCM_automatic_class) {
            cb.DCM_automatic_class(f.type, static_cast<int>(members.size()), members.data());
            found += static_cast<int>(star.size());
        } else {
            for (const FoundPair* g : star)
                reportPair(*g);
        }
    }

    // Symmetries: two points, or two circles of one radius, mirrored in a line of the sketch.
    if (maskWants(mask, DCM_SYMMETRIC) && cb.DCM_automatic_constraint3) {
        // A position seen from the line: the distance along it from its point, and the signed
        // distance to its left.
        struct Side {
            double along, across;
            size_t g;
        };
        std::vector<Side> sides;
        for (size_t l = 0; l < nodes.size(); ++l) {
            const Geo& ln = geos[l];
            if (ln.type != DCM_LINE) continue;
            sides.clear();
            for (size_t g = 0; g < nodes.size(); ++g)
                if (geos[g].type == DCM_POINT || geos[g].type == DCM_CIRCLE)
                    sides.push_back(
                        {dot(geos[g].p - ln.p, ln.dir), cross(ln.dir, geos[g].p - ln.p), g});
            // Mirrored partners have nearly the same place along the line. Sorted by it they lie
            // close together, and the inner loop can stop at the first one too far on instead of
            // testing every pair.
            std::sort(sides.begin(), sides.end(),
                      [](const Side& a, const Side& b) { return a.along < b.along; });
            for (size_t x = 0; x < sides.size(); ++x)
                for (size_t y = x + 1;
                     y < sides.size() && sides[y].along - sides[x].along <= 2 * tolerance; ++y) {
                    const Side &s1 = sides[x], &s2 = sides[y];
                    const Geo &g1 = geos[s1.g], &g2 = geos[s2.g];
                    // The two must lie on opposite sides at equal distances, so their signed
                    // distances cancel: (4, 3) and (4, -3) in the x axis give 3 and -3. One lying
                    // on the line is left out, as it would be its own mirror image.
                    if (g1.type != g2.type || std::fabs(s1.across) <= tolerance ||
                        std::fabs(s1.across + s2.across) > 2 * tolerance)
                        continue;
                    if (g1.type == DCM_CIRCLE && std::fabs(g1.r - g2.r) > tolerance) continue;
                    // Sorting has mixed the order, so the earlier geometry is put first again, as
                    // in the pairs above.
                    const size_t first = std::min(s1.g, s2.g), second = std::max(s1.g, s2.g);
                    if (related(ds, nodes[first], nodes[second])) continue;
                    cb.DCM_automatic_constraint3(DCM_SYMMETRIC, nodes[first]->ag, nodes[second]->ag,
                                                 nodes[l]->ag);
                    ++found;
                }
        }
    }
    return found;
}

// Answers 0 when the file was written and 1 when it was not, for want of a system or a name or
// because opening or closing failed. A file already there is replaced.
int DCM_debug_xmit(DCM_dimension_system* ds, const char* fileName, int) {
    if (!ds || !fileName || !*fileName) return 1;
    std::FILE* f = std::fopen(fileName, "w");
    if (!f) return 1;
    const DCM_callbacks* table = callbacks();
    static const char* const gNames[] = {"point", "line", "circle", "ellipse"};
    // Seventeen significant digits are enough for a double to be read back exactly.
    std::fprintf(f, "dimension_system resolution %.17g size %.17g\n", ds->resolution, ds->size);
    for (size_t i = 0; i < ds->g.size(); ++i) {
        const DCM_g_node* g = ds->g[i].get();
        // Without callbacks the line still appears, with the values of a new Geo in place of the
        // application's.
        const Geo geo = table ? readGeo(*table, g->ag) : Geo{};
        // Keeps the index within the four names.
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
        // Geometries are named by their position among the g lines above; one that is not in the
        // system's list leaves no entry.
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
        // Each term is written as its variable's position and its coefficient, as in v2*0.5.
        for (const auto& p : e->vars)
            for (size_t k = 0; k < ds->v.size(); ++k)
                if (ds->v[k].get() == p.first) std::fprintf(f, " v%zu*%.17g", k, p.second);
        std::fprintf(f, "\n");
    }
    // Closing writes out what is still buffered, so a full disk may show only here.
    return std::fclose(f) == 0 ? 0 : 1;
}

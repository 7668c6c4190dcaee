#pragma once

// A fake application for the solver kit: geometries, dimensions, variables and equations held in
// plain structs whose addresses are the nodes' application pointers, answered through one
// callback table. Transforms are applied at once, or, while deferring, to copies that the test
// applies later with the kit's accumulated transforms.

#include "dcm2d/dcm2d.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace dcm2dtest {

constexpr double kPi = 3.14159265358979323846;

struct P {
    double x = 0.0, y = 0.0;
};

struct Geo {
    int type = DCM_POINT;
    P p;         // point, line point or centre
    P dir{1, 0}; // line or ellipse direction
    double r = 1.0, r2 = 0.5;
    DCM_g_node* node = nullptr;
    int transforms = 0; // transforms applied to this object
};

struct Dim {
    int type = DCM_DISTANCE;
    double value = 1.0;
    int directed = DCM_NOT_DIRECTED;
    P dir;
    DCM_g_node* line = nullptr;
    Geo* g1 = nullptr;
    Geo* g2 = nullptr;
    bool help = false;
    bool helpWritesNothing = false; // answers "given" without writing a point
    P hp1, hp2;
    int helpUpdates = 0;
    DCM_d_node* node = nullptr;
};

struct Var {
    double value = 0.0;
    int newValues = 0;
    DCM_v_node* node = nullptr;
};

// An equation: linear (sum coefficient * variable + constant) or, when `square` is set,
// target - source^2 through the kit's current values.
struct Eq {
    bool linear = true;
    double constant = 0.0;
    std::map<const Var*, double> coefficients;
    DCM_dimension_system* ds = nullptr;
    Var* target = nullptr;
    Var* source = nullptr;
    bool failing = false;
    bool derivative = false;            // answers the exact derivative through the callback
    int residuals = 0, derivatives = 0; // callbacks answered
    int types = 0;                      // kind asked
    DCM_e_node* node = nullptr;
};

struct Fake {
    static Fake* current;

    std::vector<std::unique_ptr<Geo>> geos;
    std::vector<std::unique_ptr<Dim>> dims;
    std::vector<std::unique_ptr<Var>> vars;
    std::vector<std::unique_ptr<Eq>> eqs;
    std::vector<std::pair<int, void*>> erased;
    DCM_dimension_system* ds = nullptr;

    // Deferring: transforms go to copies (keyed by the original) instead of the objects.
    bool deferring = false;
    std::map<Geo*, Geo> copies;
    std::vector<Geo*> deferredOrder;

    std::vector<std::pair<int, std::pair<void*, void*>>> autoConstraints;
    // Help points given with each of autoConstraints (NaN when none).
    std::vector<std::pair<P, P>> autoHelpPoints;
    // Classes (type, the geometries) and symmetries (the two geometries and the axis).
    std::vector<std::pair<int, std::vector<void*>>> autoClasses;
    std::vector<std::vector<void*>> autoSymmetries;
    // Whether the automatic constraining callbacks are in the table.
    static bool withClassCallbacks;

    // Erased from inside the next transform, new-value or equation-kind callback (the
    // application erasing objects while the kit evaluates).
    Geo* eraseOnTransform = nullptr;
    Var* eraseOnNewValue = nullptr;
    Eq* eraseOnType = nullptr;
    Var* eraseVariableOnType = nullptr;

    Fake();
    ~Fake();

    Geo* point(double x, double y);
    Geo* line(double x, double y, double dx, double dy);
    Geo* circle(double x, double y, double r);
    Geo* ellipse(double x, double y, double r1, double r2);
    Dim* dim(int type, Geo* a, Geo* b, double value = 0.0);
    // A relation of three or four geometries (DCM_add_d3, DCM_add_d4).
    Dim* dims3or4(int type, std::vector<Geo*> gs);
    DCM_r_node* radius(Dim*& out, int type, Geo* g, double value);
    void fix(Geo* g) { DCM_fix(ds, g->node); }
    Var* var(double value);
    Eq* linear(double constant, std::vector<std::pair<Var*, double>> terms);
    Eq* square(Var* target, Var* source);

    // The geometry as the application sees it now (its copy while deferring).
    const Geo& seen(const Geo* g) const;
    // Applies the kit's accumulated transforms to the deferred geometries, once each.
    void applyDeferred();

    static DCM_callbacks table();
};

// A geometry's position after transforming with a 3x3 matrix.
P applyTo(const double m[3][3], P p, bool vector = false);
double dist(P a, P b);
double angleBetween(P u, P w); // from u to w, counter-clockwise

} // namespace dcm2dtest

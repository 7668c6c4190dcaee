#pragma once

// The 2D constraint-solver kit: dimension systems of geometry (points, infinite lines, circles,
// ellipses), dimensions and constraints between them, variables and equations. The kit keeps no
// geometry of its own: each evaluation asks the application for every node through the
// callback table the application installs (DCM_install_callbacks), solves, and reports one
// rigid 3x3 transform per moved geometry, new radii and new variable values through the same
// table. Every node carries the application pointer it was added with.

struct DCM_dimension_system;
struct DCM_g_node;
struct DCM_d_node;
struct DCM_r_node;
struct DCM_v_node;
struct DCM_e_node;

// Geometry types answered by DCM_g_identify.
enum DCM_g_type { DCM_POINT = 0, DCM_LINE = 1, DCM_CIRCLE = 2, DCM_ELLIPSE = 3 };

// Dimension types answered by DCM_dimension_type.
enum DCM_d_type {
    DCM_DISTANCE = 0,
    DCM_ANGLE = 1,
    DCM_CONCENTRIC = 2,
    DCM_RADIUS = 3,
    DCM_PARALLEL = 4,
    DCM_PERPENDICULAR = 5,
    DCM_COINCIDENT = 6,
    DCM_TANGENT = 7,
    DCM_IDENTICAL = 8,
    DCM_SYMMETRIC = 9,
    DCM_MAJOR_RADIUS = 10,
    DCM_MINOR_RADIUS = 11,
    DCM_EQUAL_RADIUS = 12,
    DCM_EQUAL_DISTANCE = 13,
    DCM_MIDPOINT = 14,
    DCM_DEPENDENCE = 15,
    DCM_PATTERNED = 16,
    DCM_EQUAL_PARAMETER = 17,
    DCM_NORMAL = 18
};

// How a distance is directed (DCM_directed_distance).
enum DCM_directed_type {
    DCM_NOT_DIRECTED = 0,
    DCM_FIXED_DIRECTION = 1,
    DCM_PERPENDICULAR_TO_LINE = 2,
    DCM_PARALLEL_TO_LINE = 3
};

// Status of a geometry node (DCM_status_g).
enum DCM_g_status {
    G_UNKNOWN = 0,
    G_FIXED = 1,
    G_WELL_DEFINED = 2,
    G_UNDER_DEFINED = 3,
    G_OVER_DEFINED = 4,
    G_NOT_CHANGED = 5
};

// Status of a dimension or radius node (DCM_status_d, DCM_status_r). 3 has no name.
enum DCM_d_status {
    D_UNKNOWN = 0,
    D_OVER_DEFINED = 1,
    D_NON_ALGEBRAIC = 2,
    D_NOT_CONSISTENT_DIMENSIONS = 4,
    D_NOT_CONSISTENT_OTHER = 5,
    D_NOT_CONSISTENT_UNKNOWN = 6,
    D_NOT_CHANGED = 7,
    D_SOLVED = 8
};

// Node types of DCM_erased_node.
enum DCM_node_type {
    DCM_G_NODE = 0,
    DCM_D_NODE = 1,
    DCM_R_NODE = 2,
    DCM_E_NODE = 3,
    DCM_V_NODE = 4
};

// Equation kinds answered by DCM_equation_type.
enum DCM_e_type { DCM_LINEAR_EQUATION = 0, DCM_NONLINEAR_EQUATION = 1 };

// Result of an evaluation.
enum DCM_solve_status {
    DCM_SOLVED = 0,        // every dimension and equation holds
    DCM_PARTLY_SOLVED = 1, // some dimensions or equations could not be satisfied
    DCM_NOT_SOLVED = 2,    // nothing was moved
    DCM_NO_CALLBACKS = 3   // no callback table is installed
};

// The application's answers. A null entry answers the default given beside it (and a null
// writing callback is not called). Points and vectors are two doubles (x, y); a transform is
// a 3x3 array of doubles row by row, acting on column vectors (x, y, 1).
struct DCM_callbacks {
    // Geometry (default: a point at the origin, direction (0, 0), radius 1.0).
    int (*DCM_g_identify)(void* ag);
    void (*DCM_point_point)(double point[2], void* ag);
    void (*DCM_line_point)(double point[2], void* ag);
    void (*DCM_line_direction)(double dir[2], void* ag);
    void (*DCM_circle_center)(double point[2], void* ag);
    double (*DCM_circle_radius)(void* ag);
    void (*DCM_ellipse_center)(double point[2], void* ag);
    void (*DCM_ellipse_direction)(double dir[2], void* ag);
    double (*DCM_ellipse_major_radius)(void* ag);
    double (*DCM_ellipse_minor_radius)(void* ag);

    // Dimensions (default: a distance of value 1.0, not directed, no help points).
    int (*DCM_dimension_type)(void* ad);
    double (*DCM_dimension_value)(void* ad);
    // Answers a DCM_directed_type; writes the direction (kind 1) or the line's node (2, 3).
    int (*DCM_directed_distance)(void* ad, double dir[2], DCM_g_node** line);
    // Answers 1 when the dimension has a help point on the geometry and writes it.
    int (*DCM_dimension_point)(double point[2], void* ad, void* ag);
    void (*DCM_dimension_point_update)(double point[2], void* ad, void* ag);

    // Variables and equations (defaults: 0.0; linear; residual 0.0).
    double (*DCM_variable_start_value)(void* av);
    void (*DCM_variable_new_value)(double value, void* av);
    int (*DCM_equation_type)(void* ae);
    double (*DCM_equation_constant_value)(void* ae);
    double (*DCM_equation_coefficient_value)(void* ae, void* av);
    // Writes the residual at the kit's current values (DCM_value); answers 1 on failure.
    int (*DCM_equation_residual)(double* residual, void* ae);
    // Writes the derivative of a non-linear equation's residual by the variable at the kit's
    // current values; answers 1 when it has none, and the kit takes a difference quotient.
    int (*DCM_equation_derivative)(double* derivative, void* ae, void* av);

    // Results.
    void (*DCM_transform)(double mat[3][3], void* ag);
    void (*DCM_set_radius)(double radius, void* ag);
    void (*DCM_set_major_radius)(double radius, void* ag);
    void (*DCM_set_minor_radius)(double radius, void* ag);
    // A node the kit erases: its DCM_node_type, the system, its application pointer.
    void (*DCM_erased_node)(int type, DCM_dimension_system* ds, void* app);

    // Automatic constraining: a class of geometries that share one relation with the first;
    // one relation between two geometries with optional help points (null when not given);
    // a symmetry of two geometries about an axis line.
    void (*DCM_automatic_class)(int type, int count, void** ags);
    void (*DCM_automatic_constraint)(int type, void* ag1, void* ag2, double* hp1, double* hp2);
    void (*DCM_automatic_constraint3)(int type, void* ag1, void* ag2, void* axis);
    // Automatic dimensioning: a proposed dimension between two geometries (the second may be
    // null for a radius).
    void (*DCM_automatic_dimension)(int type, void* ag1, void* ag2, double value);
};

// Installs the callback table used by every system (copied); null removes it. Answers the
// table installed before (null when none); the pointer stays valid until the next call.
const DCM_callbacks* DCM_install_callbacks(const DCM_callbacks* table);

// Systems. resolution: the linear tolerance; size: the extent of the geometry expected.
DCM_dimension_system* DCM_create_dimension_system(double resolution, double size);
// Erases every node (reporting each through DCM_erased_node) and frees the system. Never from
// inside one of the system's own callbacks (erasing single nodes there is fine: the evaluation
// leaves them alone from then on).
void DCM_delete_dimension_system(DCM_dimension_system* ds);

// Nodes. Adding answers null for a null system, or for a dimension given a null or foreign
// geometry node.
DCM_g_node* DCM_add_g(DCM_dimension_system* ds, void* ag);
DCM_d_node* DCM_add_d(DCM_dimension_system* ds, void* ad, DCM_g_node* g1, DCM_g_node* g2);
DCM_d_node* DCM_add_d3(DCM_dimension_system* ds, void* ad, DCM_g_node* g1, DCM_g_node* g2,
                       DCM_g_node* g3);
DCM_d_node* DCM_add_d4(DCM_dimension_system* ds, void* ad, DCM_g_node* g1, DCM_g_node* g2,
                       DCM_g_node* g3, DCM_g_node* g4);
DCM_r_node* DCM_add_r(DCM_dimension_system* ds, void* ad, DCM_g_node* g);
DCM_v_node* DCM_add_v(DCM_dimension_system* ds, void* av);
// A linear equation (sum of coefficient * variable + constant = 0); value is its constant.
DCM_e_node* DCM_add_e_pointer_value(DCM_dimension_system* ds, void* ae, double value);
// A non-linear equation, reached through DCM_equation_residual.
DCM_e_node* DCM_add_e(DCM_dimension_system* ds, void* ae);
// Adds a variable to an equation; answers 0, or 1 when either node is foreign or the variable
// is already in it.
int DCM_add_v_to_e_value(DCM_dimension_system* ds, DCM_e_node* e, DCM_v_node* v, double coeff);
int DCM_add_v_to_e(DCM_dimension_system* ds, DCM_e_node* e, DCM_v_node* v);

// Erasing a node reports it through DCM_erased_node. Erasing a geometry erases the dimensions
// and radii on it first (reported the same way); erasing a variable takes it out of its
// equations. Foreign or null nodes are ignored.
void DCM_erase_g(DCM_dimension_system* ds, DCM_g_node* g);
void DCM_erase_d(DCM_dimension_system* ds, DCM_d_node* d);
void DCM_erase_r(DCM_dimension_system* ds, DCM_r_node* r);
void DCM_erase_v(DCM_dimension_system* ds, DCM_v_node* v);
void DCM_erase_e(DCM_dimension_system* ds, DCM_e_node* e);

// Switches the geometry's fixed state.
void DCM_fix(DCM_dimension_system* ds, DCM_g_node* g);
// Statuses from the last evaluation (G_FIXED always for a fixed geometry); 0 for a foreign node.
int DCM_status_g(DCM_dimension_system* ds, DCM_g_node* g);
int DCM_status_d(DCM_dimension_system* ds, DCM_d_node* d);
int DCM_status_r(DCM_dimension_system* ds, DCM_r_node* r);

// Evaluates the whole system: pulls every node through the callbacks, solves, reports moved
// geometry, new radii, moved help points and new variable values. An angle is the
// counter-clockwise turn from the first line's direction to the second's and solves to that
// turn (never its mirror image or the turn plus a half turn). A system that holds an ellipse
// is solved by the kit's own Newton iteration (libslvs has no ellipse): a point on an ellipse;
// a line, circle or ellipse touching it; distances from it; its major and minor radius
// dimensions; equal radii and identical ellipses; its centre in concentric and normal
// relations; its major axis parallel or perpendicular to a line or to another ellipse's major
// axis; two ellipses symmetric about a line, each the other's mirror image (centre, major axis
// and radii). An ellipse is reported as one rigid transform (it turns with its major axis) and
// its new radii. ng and gn are accepted and not used; opt is not used either. Answers a
// DCM_solve_status.
int DCM_evaluate(DCM_dimension_system* ds, int ng, DCM_g_node** gn, int opt);
// The same as DCM_evaluate in this kit (the system is rebuilt on every evaluation).
int DCM_re_evaluate(DCM_dimension_system* ds, int ng, DCM_g_node** gn, int opt1, int opt2);
// Moves n geometries by their transforms and solves the rest around them: the moved
// geometries stay where their transforms put them. Null or foreign nodes are skipped. The
// two pointers and opt are accepted and not used.
int DCM_move_and_evaluate(DCM_dimension_system* ds, int n, DCM_g_node** gn,
                          double (*transforms)[3][3], void* unused1, void* unused2, int opt);
// The transform the kit has reported for the geometry since the last DCM_evaluate or
// DCM_re_evaluate (or since the last enquiry): moves accumulate, so an application that
// defers them can apply them once. Writes it (composed onto mat) and starts the
// accumulation again. Answers 1 when a transform was accumulated, else 0.
int DCM_enquire_transform(DCM_dimension_system* ds, DCM_g_node* g, double mat[3][3], void* unused1,
                          void* unused2);

// The kit's value of a variable: during an evaluation the trial value, afterwards the solved
// one (the start value before any evaluation). 0.0 for a foreign node.
double DCM_value(DCM_dimension_system* ds, DCM_v_node* v);

// Freedom count: geometry freedoms, freedoms taken by dimensions and constraints, freedoms
// taken by fixing. Their difference first - second - third is below 0 for an over-defined,
// 0 for a well-defined and above 0 for an under-defined sketch. Reads the dimension types
// through the callbacks.
void DCM_constraint_balance(DCM_dimension_system* ds, int* freedoms, int* dimensions, int* fixed);

// Automatic dimensioning: the mask's three values select distances between points (bit 0 of
// the first), radii (bit 0 of the second) and angles between lines (bit 3 of the third).
// DCM_autodimension proposes, through DCM_automatic_dimension, one dimension for each free
// geometry not yet dimensioned of the selected kinds, at its current value.
void DCM_add_autodimension_mask(DCM_dimension_system* ds, int mask1, int mask2, int mask3, int,
                                void*, int, void*, int, void*);
void DCM_autodimension(DCM_dimension_system* ds);
// Automatic constraining: relations holding within the tolerance (linear) or angTol (angular)
// between geometries not yet related: coincident points, point on line, identical lines and
// circles, parallel and perpendicular lines, concentric and equal circles, a line or circle
// tangent to a circle (with the touching point as both help points), a line through a circle's
// centre (normal), and two points or equal circles mirrored in a line (symmetric). The mask
// selects the kinds: bit (1 << type) for the types below 9, and for the three of higher codes
// the bits of the dimensions automatic constraining never proposes (equal radius the radius
// bit 3, normal the angle bit 1, symmetric the distance bit 0): 511 asks for every kind.
// Three or more geometries of one kind sharing a relation that passes on (coincident,
// identical, parallel, concentric, equal radius) are one class, reported once through
// DCM_automatic_class (first geometry, then the others; pair by pair when that callback is not
// installed); every other relation between two through DCM_automatic_constraint; symmetries
// through DCM_automatic_constraint3 (the two geometries, then the line). Answers the number of
// relations found (a class of n geometries counts n - 1).
int DCM_autoconstrain(DCM_dimension_system* ds, double tolerance, double angTol, int mask, int,
                      void*, int, void*, int, void*, int, void*);

// Writes a text journal of the system (its nodes, their application pointers, the geometry and
// values read through the callbacks and the last statuses) to the file. Answers 0, or 1 when
// the file cannot be written.
int DCM_debug_xmit(DCM_dimension_system* ds, const char* fileName, int level);

// Counts of the system's nodes, for tests and tools.
int DCM_count_nodes(DCM_dimension_system* ds, int type);

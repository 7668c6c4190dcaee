#pragma once

#include "solidkernel/entity.h"
#include "solidkernel/outcome.h"
#include "solidkernel/transf.h"

#include <cstddef>
#include <string>
#include <vector>

// The kernel's operations. Each answers an outcome and never throws; a failed operation leaves
// its inputs as they were and its outputs null, unless its comment says otherwise. Operations
// that consume an input say so.

// The absolute resolution of the kernel: lengths and parameter spans below it are zero.
constexpr double resabs = 1e-6;

// What every operation refuses before it does anything: a NaN or infinite number among its
// arguments (coordinates, vectors, radii, distances, angles, transforms, options, planes), and
// a count above the limits below. Transforms answer SK_TRANSFORM_REFUSED, covers
// SK_COVER_FAILED, every other operation SK_KERNEL_FAILURE, as for any other input they refuse.
// The kernel's work grows faster than linearly with these counts, so they are bounded:
constexpr int max_polygon_sides = 1000; // sides of api_make_pyramid and api_make_prism
constexpr int max_wire_edges = 1000000; // points of a polyline wire, edges of api_make_ewire
constexpr int max_skin_wires = 1000;    // wires of api_skin_wires

// A plane given by a point on it and its normal.
struct plane {
    ZkGePoint3d root;
    ZkGeVector3d normal;
};

// Options of a sweep. A rotational sweep turns by the sweep angle (radians; a full turn unless
// set). The end draft distance grows the profile outward by that much at the sweep's end; the
// twist angle turns the profile about its own normal over the sweep; both change linearly.
class sweep_options {
public:
    void set_sweep_angle(double angle) { sweep_angle_ = angle; }
    void set_end_draft_dist(double distance) { end_draft_dist_ = distance; }
    void set_twist_angle(double angle) { twist_angle_ = angle; }
    // Closed planar profiles become solids (the default) or open shells.
    void set_solid(bool solid) { solid_ = solid; }
    double sweep_angle() const { return sweep_angle_; }
    double end_draft_dist() const { return end_draft_dist_; }
    double twist_angle() const { return twist_angle_; }
    bool solid() const { return solid_; }

private:
    double sweep_angle_ = 6.283185307179586;
    double end_draft_dist_ = 0.0;
    double twist_angle_ = 0.0;
    bool solid_ = true;
};

// Options of a skin through wires. `align` turns the wires to run the same way and start at
// matching points; `closed` joins the last wire back to the first; `perpendicular` and
// `arc_length` ask for a smoother, less twisted surface; `solid` closes the ends with faces
// when the wires are closed. `no_twist` and `simplify` are accepted and left to the kernel.
struct skin_options {
    bool arc_length = false;
    bool no_twist = false;
    bool align = true;
    bool perpendicular = false;
    bool simplify = false;
    bool closed = false;
    bool solid = true;
};

// The modeller, logging and the fault hook are in outcome.h.

// --- Bodies from numbers ------------------------------------------------------------------
// An empty body.
outcome api_body(BODY*& body);
// The world-axis block with the two opposite corners; refused when it is flat in any direction.
outcome api_solid_block(const ZkGePoint3d& corner1, const ZkGePoint3d& corner2, BODY*& body);
// A cylinder (all radii equal) or a frustum of a cone from `bottom` to `top`. The base is a
// circle of `major_radius`; an elliptic base (minor ≠ major) is refused, as are a zero height and
// a body with no radius at either end. `x_point` is accepted and not needed for circular bases.
outcome api_solid_cylinder_cone(const ZkGePoint3d& bottom, const ZkGePoint3d& top,
                                double major_radius, double minor_radius, double top_radius,
                                const ZkGePoint3d* x_point, BODY*& body);
outcome api_solid_sphere(const ZkGePoint3d& centre, double radius, BODY*& body);
outcome api_solid_torus(const ZkGePoint3d& centre, double major_radius, double minor_radius,
                        BODY*& body);
// A pyramid standing on the origin plane, centred on the z axis from -height/2 to height/2: its
// base polygon has `sides` corners on the ellipse with radii major (along x) and minor (along y);
// its top is the base scaled to `top` / major (a point when top is 0).
outcome api_make_pyramid(double height, double major_radius, double minor_radius, double top,
                         int sides, BODY*& body);
// A prism: the pyramid with an equal top.
outcome api_make_prism(double height, double major_radius, double minor_radius, int sides,
                       BODY*& body);

// --- Copy, delete, clean ------------------------------------------------------------------
outcome api_copy_body(const BODY* body, BODY*& copy);
// The body's whole content (geometry, topology, tolerances, placement and orientation) written
// out exactly as bytes: two bodies of equal bytes are the same body wherever they were made, and
// any change of one changes its bytes. Fails, leaving bytes empty, for a null body or one that
// cannot be written.
outcome api_body_content(const BODY* body, std::string& bytes);
// Deletes a body or a free entity; a null entity is no failure. Parts of a body cannot be
// deleted alone. A forced failure (sk_fail_next_call) is reported but the free entity is still
// freed: after this call the pointer is never valid, whatever the outcome.
outcome api_del_entity(ENTITY* entity);
// Merges faces on one surface and edges on one curve.
outcome api_clean_body(BODY* body);
// Stitches the faces of a body into shells and makes solids of the closed ones.
outcome api_manifold_class(BODY* body);
// Kept for callers that mark planar bodies; changes nothing.
outcome api_body_to_2d(BODY* body);

// --- Booleans: the result replaces `blank`; `tool` is consumed (deleted) on success ---------
// A boolean fails where the kernel could not intersect two faces of the bodies or could not
// place a face in the result: its answer would miss or keep pieces.
outcome api_unite(BODY* tool, BODY* blank);
outcome api_subtract(BODY* tool, BODY* blank); // blank minus tool
outcome api_intersect(BODY* tool, BODY* blank);
// Moves the lumps and wires of `from` into `to` without a boolean; `from` is consumed.
outcome api_combine_body(BODY* from, BODY* to);

// --- Kept answers -------------------------------------------------------------------------
// The facade keeps the booleans and the silhouettes it has worked out lately, by the shapes'
// whole content, each store bounded in bytes: every key and every answer kept counts, the answers
// kept written out. The booleans keep at most 256 answers in 64 MB, the silhouettes 512 in 32 MB;
// the oldest is dropped first.
// The bytes both stores keep now.
std::size_t sk_kept_bytes();
// Drops every kept answer (a fuzz target starts each input so, as a fresh process would).
void sk_forget_kept();
// Bounds each store to `bytes` from now, dropping what passes it; 0 restores the bounds above.
void sk_bound_kept_bytes(std::size_t bytes);

// --- Transforms ---------------------------------------------------------------------------
// Applies the transform to the body's geometry. Scales, reflections and non-uniform scales are
// applied as well as rigid motions; a singular transform is refused (SK_TRANSFORM_REFUSED).
outcome api_apply_transf(BODY* body, const transf& t);
// Bodies keep no pending transform: their geometry is always in place, so this only checks
// the body.
outcome api_change_body_trans(BODY* body, const transf* t, bool negate = false);
// The same as api_apply_transf for a body, a free edge or the body that owns a part.
outcome api_transform_entity(ENTITY* entity, const transf& t);

// --- Queries ------------------------------------------------------------------------------
// Volume and centre of gravity. The projection plane (root, normal) and the selector are
// accepted for the callers' sake; the volume and centroid do not depend on them. A requested
// relative accuracy of kFixedRuleAccuracy or coarser (what the members' bodies ask) is answered
// by a fixed integration rule, close on planes, cylinders and whole tori bounded by lines and
// conics but only to about 1e-4 on a long curved face cut across, with the faces it is not close
// on (splines, or bounded by splines) integrated adaptively; a finer request by an adaptive
// integration to it, whose estimate of its error is answered in est_rel_accy (0 for the fixed
// rule).
constexpr double kFixedRuleAccuracy = 1e-6;
outcome api_body_mass_pr(const BODY* body, const ZkGePoint3d& root, const ZkGeVector3d& normal,
                         int selector, double req_rel_accy, double& volume, ZkGePoint3d& centroid,
                         double& est_rel_accy);
// The edges (without seams of closed surfaces) and faces of a body, face, wire or edge,
// appended to the list.
outcome api_get_edges(ENTITY* entity, ENTITY_LIST& edges);
outcome api_get_faces(ENTITY* entity, ENTITY_LIST& faces);
// The section of the body with the plane, as a new wire body (empty when the plane misses).
outcome api_planar_slice(const BODY* body, const ZkGePoint3d& root, const ZkGeVector3d& normal,
                         BODY*& slice);

// --- Edges and wires ----------------------------------------------------------------------
outcome api_mk_ed_line(const ZkGePoint3d& start, const ZkGePoint3d& end, EDGE*& edge);
// An elliptic (ratio 1: circular) arc from start to end angle, measured from the major axis
// about the normal; a span of a full turn or more makes a closed ellipse.
outcome api_mk_ed_ellipse(const ZkGePoint3d& centre, const ZkGeVector3d& normal,
                          const ZkGeVector3d& major_axis, double radius_ratio, double start_angle,
                          double end_angle, EDGE*& edge);
// A wire body of connected edges. An edge listed twice is refused. The edges are consumed
// whatever the outcome: each free edge of the array is deleted once.
outcome api_make_ewire(int count, EDGE* const edges[], BODY*& wire);
// A polyline wire body through the points (`in` must be null; coincident neighbours are
// skipped).
outcome api_make_wire(BODY* in, int count, const ZkGePoint3d points[], BODY*& wire);
// A polyline wire body, closed back to the first point when asked.
outcome api_build_wire(BODY* in, bool closed, int count, const ZkGePoint3d points[], BODY*& wire);
// Fails when two non-neighbouring edges of the body's wires touch (come within resabs).
// Only edges whose boxes overlap are compared, so a wire that does not fold back on itself
// costs about n log n for n edges.
outcome api_check_wire_self_inters(const BODY* wire);

// --- Covering -----------------------------------------------------------------------------
// Covers each closed wire of the body with a face on the given plane (null: the plane the
// wire lies in); the body becomes a sheet. The new faces are appended to the list.
outcome api_cover_wires(BODY* body, const plane* surface, ENTITY_LIST& faces);
// Makes each single-sided face of a sheet double-sided: a reversed twin follows it, so that the
// sheet has a face looking either way. A body that still has wires is covered first.
outcome api_cover_sheet(BODY* sheet, const plane* surface, ENTITY_LIST& faces, bool multiple);

// --- Sweeps: a swept wire or sheet body becomes the swept body in place (new_body stays null);
// a swept face makes the body that owns it the swept solid --------------------------------
// Along a vector.
outcome api_sweep_with_options(ENTITY* profile, const ZkGeVector3d& vector,
                               const sweep_options* options, BODY*& new_body);
// About the axis through `root` along `axis`, by the options' sweep angle. A circle of the
// profile in a plane through the axis sweeps a torus; arcs that together make one such circle
// sweep it as one face.
outcome api_sweep_with_options(ENTITY* profile, const ZkGePoint3d& root, const ZkGeVector3d& axis,
                               const sweep_options* options, BODY*& new_body);
// Along a path: a wire body or an edge. The section turns with the path, keeping its place
// across it; where the path has a corner the two stretches meet on the plane halving the corner.
outcome api_sweep_with_options(ENTITY* profile, ENTITY* path, const sweep_options* options,
                               BODY*& new_body);
// A wire revolved about an axis into a solid.
outcome api_sw_wire_axis_sol(BODY* wire, const ZkGePoint3d& root, const ZkGeVector3d& axis,
                             double angle, int steps, double draft_angle, int gap_type);
// A face swept along a vector.
outcome api_rsw_face_vec(FACE* face, int reserved, const ZkGeVector3d& vector,
                         const sweep_options* options);
// A face swept along its outward normal by `distance` (no draft).
outcome api_sw_face_norm(FACE* face, int reserved, double distance, double draft_angle,
                         int gap_type);
// A face swept along a path wire (no draft), turned with the path as above; the path is not
// consumed. The gap type is accepted; corners are always mitred.
outcome api_sw_face_wire(FACE* face, int reserved, const BODY* path, double draft_angle,
                         int gap_type);

// --- Skins: a new body through the wires, which are not consumed ----------------------------
outcome api_skin_wires(int count, BODY* const wires[], BODY*& body, const skin_options* options);
outcome api_skin_wires(int count, BODY* const wires[], BODY*& body, bool arc_length, bool no_twist,
                       bool align, bool perpendicular, bool simplify, bool closed);
// A skin through the sections guided by a smooth path wire (not consumed): the first section is
// placed at the path's start, the last at its end and any others where they lie along it, and
// the kernel's pipe blends from one to the next as it follows the path's turn. One pipe, where a
// skin through sections alone needs many sections to follow a curved path: the sweep of a
// section that tapers along an arc. Refused for a path with corners and for sections that are
// not each one wire. options: solid (closed sections make a solid) and closed (the first
// section again at the end); the others are for skins without a path.
outcome api_skin_wires(int count, BODY* const wires[], const BODY* path, BODY*& body,
                       const skin_options* options);

// --- Display ------------------------------------------------------------------------------
// The silhouette edges of a face seen from `eye` towards `target` (projection 0: parallel),
// as new free edges appended to the list; the caller deletes them. Planar faces have none;
// cylinders, cones and spheres give theirs in closed form, any other surface the polylines
// along which its normal turns perpendicular to the view, traced over its parameters.
// `face_transf` places the face (null: as it is).
outcome api_silhouette_edges(FACE* face, const transf* face_transf, const ZkGePoint3d& eye,
                             const ZkGePoint3d& target, int projection, ENTITY_LIST& edges);
// Points along the curve from t0 to t1 whose chords stay within `tolerance` of it, in parameter
// order, both ends included. Fails when more than `max_points` would be needed. A tolerance
// below kFacetToleranceFloor, or below a billionth of the curve's size, is raised to that floor.
constexpr double kFacetToleranceFloor = 1e-9;
outcome api_facet_curve(const curve& crv, double t0, double t1, double tolerance, int max_points,
                        int& count, ZkGePoint3d positions[], double params[]);

// --- Meshing ------------------------------------------------------------------------------
// The faces of the body as triangles whose chords stay within `tolerance` of the surfaces:
// shared vertices, and three vertex indices per triangle, turned so that their normal points
// out of the body. Both lists are replaced. An empty body gives none. Refused for a tolerance
// that is not positive or above max_triangles triangles.
constexpr int max_triangles = 2000000;
outcome api_facet_body(const BODY* body, double tolerance, std::vector<ZkGePoint3d>& vertices,
                       std::vector<int>& triangles);
// Each edge of the body (as api_get_edges lists them) as a polyline within `tolerance`,
// appended. Refused for a tolerance that is not positive.
outcome api_facet_body_edges(const BODY* body, double tolerance,
                             std::vector<std::vector<ZkGePoint3d>>& polylines);

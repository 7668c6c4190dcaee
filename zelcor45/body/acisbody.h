#pragma once

#include "tevbase/classrecord.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <functional>
#include <vector>

class BODY;
class EDGE;
class ENTITY;
class FACE;
class ENTITY_LIST;
class WIRE;
class outcome;
class transf;
class TevProfile;
class ZkDbDatabase;
class ZkGeBoundBlock3d;
class ZkGeCircArc3d;
class ZkGeCurve2d;
class ZkGeCurve3d;
class ZkGeLineSeg3d;
class ZkGeMatrix3d;
class ZkGePlane;

// Zelcor45's wrapper of one solid-kernel body. Every solid of the parametric content is built,
// combined, moved and queried through it. The wrapper owns its body: destroying it, deleteBody
// and every operation that replaces the body delete the previous one. A construction replaces
// the held body only when it succeeded. A boolean consumes the other wrapper's body once it
// has reached its kernel call, whether it succeeds or not; the other wrapper object stays its
// owner's.
//
// Every kernel call runs inside a bracket that turns kernel logging off and restores it on
// every path, and no kernel failure leaves an operation as an exception: each becomes a status
// (0 success, 3 invalid or degenerate input, 15 no body, 34 the argument is no body wrapper,
// 150 a refused transform, 191 no face to sweep, 337 a failed kernel operation).
class TevStreamZkad;

class ZelcorAcisBody : public ZkRxObject {
    TEV_RX_DECLARE_MEMBERS(ZelcorAcisBody);

public:
    ZelcorAcisBody();
    ~ZelcorAcisBody() override;
    ZelcorAcisBody(const ZelcorAcisBody&) = delete;
    ZelcorAcisBody& operator=(const ZelcorAcisBody&) = delete;

    // --- object and ownership --------------------------------------------------------------
    // A new wrapper holding a kernel copy of the body (the caller owns it); null when the
    // kernel refuses the copy, as it does for an empty wrapper.
    virtual ZkRxObject* clone() const;
    // The body becomes a kernel copy of the other wrapper's: 34 for null or another class;
    // 337 (and the wrapper empty) when the copy fails.
    virtual Zkad::ErrorStatus copyFrom(const ZkRxObject* other);
    // The body becomes a kernel copy of `body`, which stays the caller's: 34 for null, 337
    // (and the wrapper empty) when the copy fails.
    virtual Zkad::ErrorStatus setBodyCopy(const BODY* body);
    // Deletes and clears the held body; answers 1.
    virtual Zkad::ErrorStatus deleteBody();
    // The kernel's clean (faces on one surface, edges on one curve merged). A failed clean
    // deletes the body: 337.
    virtual Zkad::ErrorStatus cleanBody();

    // --- primitives and point lists ----------------------------------------------------------
    // The world-axis box from corner to corner + size, classified into shells and solids.
    virtual Zkad::ErrorStatus createManifoldBlock(const ZkGePoint3d& corner,
                                                  const ZkGeVector3d& size);
    // A box of the segment's length running along +x from its start, whatever its direction,
    // width along y and height along z centred on the start.
    virtual Zkad::ErrorStatus createBlockAlongSegment(const ZkGeLineSeg3d& segment, double width,
                                                      double height);
    virtual Zkad::ErrorStatus createBlock(const ZkGePoint3d& corner, const ZkGeVector3d& size);
    // A frustum along the axis with the base radius at its start and the top radius at its end.
    virtual Zkad::ErrorStatus createCone(const ZkGeLineSeg3d& axis, double baseRadius,
                                         double topRadius);
    virtual Zkad::ErrorStatus createCylinder(const ZkGeLineSeg3d& axis, double radius);
    virtual Zkad::ErrorStatus createSphere(const ZkGePoint3d& centre, double radius);
    // A four-sided pointed pyramid about the z axis (see the kernel's api_make_pyramid).
    virtual Zkad::ErrorStatus createPyramid(double height, double majorRadius, double minorRadius);

    // --- profile bodies ------------------------------------------------------------------------
    // A skin from the start profile placed at the start point to the end profile placed at the
    // path's end.
    virtual Zkad::ErrorStatus createSkin(const ZkGeCurve3d* path, ZkGePoint3d startPoint,
                                         const TevProfile* startProfile, double startAngle,
                                         const TevProfile* endProfile, double endAngle);
    // The profile, placed across the path at origin and turned by the rotation angle, covered
    // and swept along the vector.
    virtual Zkad::ErrorStatus extrudeProfile(const ZkGeCurve3d* path, ZkGePoint3d origin,
                                             const ZkGeVector3d& vector, const TevProfile* profile,
                                             double rotationAngle);
    // A closed point polygon swept along its plane's normal by |vector|, to the side the
    // vector points to; 191 when the polygon gives no face.
    virtual Zkad::ErrorStatus extrudePlanarFace(const std::vector<ZkGePoint3d>& points,
                                                const ZkGeVector3d& vector);
    // The start profile swept about the axis by the sweep angle, growing towards the end
    // profile's width and twisted by the difference of the angles.
    virtual Zkad::ErrorStatus
    sweepProfileAlongPath(const ZkGeCurve3d* path, ZkGePoint3d origin, ZkGePoint3d axisRoot,
                          const ZkGeVector3d& axisVector, double sweepAngle,
                          const TevProfile* startProfile, double startAngle,
                          const TevProfile* endProfile, double endAngle);
    virtual Zkad::ErrorStatus revolveProfile(const ZkGeCurve3d* path, ZkGePoint3d origin,
                                             ZkGePoint3d axisPoint,
                                             const ZkGeVector3d& axisDirection, double sweepAngle,
                                             const TevProfile* profile, double rotationAngle);
    // A skin through sections along the path: 2 for a line, from the drawing's unit code for
    // an arc (3 to 32), 16 for any other curve. 3 for a closed path.
    virtual Zkad::ErrorStatus createSkinAlongPath(const ZkGeCurve3d* path,
                                                  const TevProfile* startProfile, double startAngle,
                                                  const TevProfile* endProfile, double endAngle,
                                                  ZkDbDatabase* db);
    virtual Zkad::ErrorStatus sweepCoveredProfile(const ZkGeCurve3d* path,
                                                  const TevProfile* profile, ZkDbDatabase* db);
    // A closed point polygon swept along the segment; 3 for a segment without length.
    virtual Zkad::ErrorStatus extrudeAlongSegment(const std::vector<ZkGePoint3d>& points,
                                                  const ZkGeLineSeg3d& path);
    // A closed point polygon swept from its first point to its last; 3 for fewer than 3.
    virtual Zkad::ErrorStatus extrudePointProfile(const std::vector<ZkGePoint3d>& points);
    // A body from vertices and a face list: counts, each followed by that many vertex indices;
    // a positive count starts a face, a negative one is a hole in the face before it. The held
    // body is deleted first. 3 for a face of fewer than four vertices, a face running past the
    // list, an index outside the vertices, or a result that is no shell.
    virtual Zkad::ErrorStatus createFromFaceList(int vertexCount, const ZkGePoint3d* vertices,
                                                 unsigned listLength, const int32_t* faceList);
    // Removes the part of the body beyond the cut plane at the path's end (atEnd) or start: the
    // plane through cutPoint whose normal points away from the part kept (nothing is cut when it
    // points into it). On a line the far half-space goes; on an arc what lies beyond the plane
    // up to the arc's end, following the arc. 15 without body or for a cut no cutter is built
    // for (another kind of curve, an arc without profile or too tight for it).
    virtual Zkad::ErrorStatus cutEndAtCurvePoint(const ZkGeCurve3d* path, const TevProfile* profile,
                                                 ZkGeVector3d cutNormal, ZkGePoint3d cutPoint,
                                                 bool atEnd);
    virtual Zkad::ErrorStatus cutEndAtCurveEnd(const ZkGeCurve3d* path, const TevProfile* profile,
                                               ZkGeVector3d cutNormal, bool atEnd);

    // --- booleans ------------------------------------------------------------------------------
    // 3 for an object of another class, nothing changed. A failed union falls back to merging
    // the lumps (nothing is lost) and answers 337.
    virtual Zkad::ErrorStatus unite(ZkRxObject* other);
    virtual Zkad::ErrorStatus intersect(ZkRxObject* other);
    virtual Zkad::ErrorStatus subtract(ZkRxObject* other);
    // Moves the other body's lumps in without a boolean.
    virtual Zkad::ErrorStatus combine(ZkRxObject* other);

    // --- transforms ----------------------------------------------------------------------------
    // Uniform scales, mirrors and rigid motions; 3 for a matrix the kernel transform cannot
    // take (zero or uneven scale), 15 without a body, 150 when the kernel refuses.
    virtual Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& m);
    virtual Zkad::ErrorStatus translateBy(const ZkGeVector3d& v);
    // Turns about the axis through the world origin along the segment's direction (the
    // segment's position is not used).
    virtual Zkad::ErrorStatus rotateAboutAxis(const ZkGeLineSeg3d& axis, double angle);
    // Keeps the part on the side the plane's normal points to.
    virtual Zkad::ErrorStatus clipByPlane(const ZkGePlane& plane);

    // --- queries -------------------------------------------------------------------------------
    // 0.0 without a body or when the kernel fails.
    virtual double getVolume() const;
    // Computes nothing; answers 1.
    virtual Zkad::ErrorStatus getCentroid(ZkGePoint3d& centroid) const;
    virtual bool isSheet() const { return false; }
    virtual bool isNull() const { return body_ == nullptr; }
    virtual bool isSolid() const;
    // Takes over the other wrapper's body (34 for another class); the other is left empty.
    virtual Zkad::ErrorStatus takeBody(ZkRxObject* other);
    // The section by the plane as a new profile in the plane's coordinates given by the matrix
    // (the caller owns it); null without a body or when the plane misses.
    virtual TevProfile* sliceByPlane(const ZkGePlane& plane, const ZkGeMatrix3d& toProfile) const;
    // 15 without a body (box untouched); 3 for an empty kernel box.
    virtual Zkad::ErrorStatus getBoundingBox(ZkGeBoundBlock3d& box) const;
    // Draws the body's edges and the silhouettes of its faces seen along the stream's view as
    // polylines into the stream (chords of 0.5 for a coarse draw, else 0.001). With flag3d the
    // points keep their z; a view along +z clears it: the points are flattened to z = 0 and,
    // for a coarse draw, edges that fall on each other in plan are drawn once.
    virtual void drawSilhouetteCurves(TevStreamZkad* stream, bool flag3d) const;
    // Two operations of the exported interface that do nothing: the lines stay as they are.
    virtual void getVisibleLines(std::vector<std::vector<ZkGePoint3d>*>& lines,
                                 const ZkGeVector3d* viewDirection) const;
    virtual void getHaloedLines(std::vector<std::vector<ZkGePoint3d>*>& visible,
                                std::vector<std::vector<ZkGePoint3d>*>& haloed,
                                const ZkGeVector3d* viewDirection, bool flag3d) const;
    // The edges and the silhouettes of the faces seen along viewDirection, each as a new point
    // array the caller owns, appended. With flag3d (or a view along +z) the points are
    // projected along the view onto the plane through the origin and duplicate edges dropped;
    // otherwise they are flattened to z = 0.
    virtual void getVisibleLinesForView(std::vector<std::vector<ZkGePoint3d>*>& lines,
                                        const ZkGeVector3d* viewDirection, bool flag3d) const;
    // The same edges projected onto the plane through planePoint (flag3d) or flattened: each
    // straight edge becomes a new line segment the caller owns; curved edges give none.
    virtual void getProjectedEdgeCurves(std::vector<ZkGeCurve3d*>& curves,
                                        const ZkGePoint3d* planePoint,
                                        const ZkGeVector3d* viewDirection, bool flag3d) const;
    // Stores the unit direction z axis - y axis of the matrix; 3 (the difference kept as it
    // is) when it has no length.
    virtual Zkad::ErrorStatus setSweepDirection(const ZkGeMatrix3d& m);
    const ZkGeVector3d& sweepDirection() const { return sweepDirection_; }

    // The held body, readable so that the display code can hand it to a host solid.
    BODY* body() const { return body_; }
    // Gives the held body up to a new owner (a host solid): the wrapper is left empty and no
    // longer deletes it. Null when the wrapper holds none.
    BODY* releaseBody() {
        BODY* held = body_;
        body_ = nullptr;
        return held;
    }
    // Deletes the held body and moves the lumps of `body` (consumed) into a new one: 337, and
    // the wrapper empty, when that fails.
    Zkad::ErrorStatus adoptBody(BODY* body);

    // --- kernel utilities ----------------------------------------------------------------------
    // Deletes a kernel entity (null is nothing); always 0.
    static Zkad::ErrorStatus deleteEntity(ENTITY* entity);
    // 0 for a good outcome; otherwise deletes the partial body, clears it and answers 337.
    static Zkad::ErrorStatus outcomeToStatus(const outcome& result, BODY*& partial);
    // The kernel transform of a host matrix: rotation and translation, one uniform scale
    // applied first, a mirror in the local xy plane applied first; 3 for a zero or uneven
    // scale or a non-finite entry.
    static Zkad::ErrorStatus matrixToTransf(const ZkGeMatrix3d& m, transf& t);
    // The body's own wire when it has no lump, else null (the facade keeps a lump's edges in
    // its faces).
    static WIRE* wireOfBody(const BODY* body);
    static double determinant(const ZkGeMatrix3d& m);
    static void matrixColumn(double out[3], const double m[16], int i);

    static Zkad::ErrorStatus makePointWire(BODY*& wire, const std::vector<ZkGePoint3d>& points);
    static Zkad::ErrorStatus makePolygonSheet(BODY*& sheet, const std::vector<ZkGePoint3d>& points);
    static Zkad::ErrorStatus makePlanarSheet(BODY*& sheet, const std::vector<ZkGePoint3d>& points);
    static Zkad::ErrorStatus coverWire(BODY* wire, bool tolerateFailure);

    // A line edge, or a wire body of it with asWire; null on failure.
    static ENTITY* makeLineEdge(const ZkGePoint3d& p1, const ZkGePoint3d& p2, bool asWire);
    // An elliptic arc edge (or wire), null for a degenerate one (see the checks in the source).
    static ENTITY* makeEllipseEdge(const ZkGePoint3d& centre, const ZkGeVector3d& normal,
                                   const ZkGeVector3d& majorAxis, double radiusRatio,
                                   double startAngle, double endAngle, bool asWire);
    // The first ring of the profile as a wire in the xy plane: 3 without a ring, 337 when the
    // kernel refuses.
    static Zkad::ErrorStatus makeProfileWire(BODY*& wire, const TevProfile* profile);
    // The profile's wire turned by the rotation and placed across the path at origin.
    static Zkad::ErrorStatus placeProfileWire(BODY*& wire, const TevProfile* profile,
                                              double rotationAngle, const ZkGeCurve3d* path,
                                              const ZkGePoint3d& origin, double param);
    // A circle (kind 1) or oval (kind 2) of |width| x height about the origin; 3 for a size
    // that is no shape, 15 for another kind.
    static Zkad::ErrorStatus makeProfileShape(TevProfile* profile, int kind, double width,
                                              double height);
    // Sections of a skin along an arc or another curve (see createSkinAlongPath).
    static int skinSectionCount(const ZkGeCurve3d* path, ZkDbDatabase* db);

    static Zkad::ErrorStatus planarSlice(const ZelcorAcisBody* wrapper, const ZkGePlane& plane,
                                         BODY*& slice);
    static bool planeCrossesBlock(const ZkGePlane& plane, const ZkGeBoundBlock3d& block);
    static Zkad::ErrorStatus collectEdges(ENTITY* entity, std::vector<EDGE*>& edges, bool append);
    static void collectFaces(const BODY* body, std::vector<FACE*>& faces, bool append);
    static void collectWireEdges(WIRE* wire, std::vector<EDGE*>& edges);
    static void collectBodyWireEdges(const BODY* body, std::vector<EDGE*>& edges, bool append);
    static void removeDuplicateEdges(const std::vector<EDGE*>& in, std::vector<EDGE*>& out,
                                     bool flag3d);
    static void edgeToPoints(const EDGE* edge, std::vector<ZkGePoint3d>& points, double tolerance,
                             bool flag3d, ZkGeVector3d projection);
    // One new line segment per straight edge, appended to curves: its end points projected
    // along projection onto the plane through planePoint (flag3d), or with z set to 0; curved
    // edges give none.
    static void edgesToProjectedCurves(const std::vector<EDGE*>& edges,
                                       std::vector<ZkGeCurve3d*>& curves, double tolerance,
                                       bool flag3d, const ZkGeVector3d& projection,
                                       const ZkGePoint3d& planePoint);
    static void sliceToLineSegments2d(const BODY* slice, std::vector<ZkGeCurve2d*>& segments,
                                      const ZkGeMatrix3d& m);

private:
    // Replaces the held body by `body` (deleting the old one).
    void hold(BODY* body);
    // Runs a kernel construction into a new body and holds it on success.
    template <class Make> Zkad::ErrorStatus makeBody(Make make);
    // The shared steps of the booleans; `kind` picks the kernel call.
    enum class Boolean { unite, intersect, subtract, combine };
    Zkad::ErrorStatus runBoolean(ZkRxObject* other, Boolean kind);
    // Builds into this wrapper the part of a body swept along the arc that lies beyond the
    // plane through `at` with unit normal n (pointing away from the part kept) up to the arc's
    // end (atEnd) or start. nothing: no part lies beyond the plane (nothing built).
    Zkad::ErrorStatus buildArcEndCutter(const ZkGeCircArc3d& arc, const TevProfile& profile,
                                        const ZkGeVector3d& n, const ZkGePoint3d& at, bool atEnd,
                                        bool& nothing);
    // The edges of the body seen along the view, handed to visit: the body's own edges (without
    // duplicates in space when projecting), then each face's silhouette edges, deleted once
    // visited. A view along z turns projecting on (flag3d set).
    void viewEdges(const ZkGeVector3d& view, bool& flag3d,
                   const std::function<void(const std::vector<EDGE*>&)>& visit) const;

    BODY* body_ = nullptr;
    ZkGeVector3d sweepDirection_;
};

#pragma once

#include "tevbase/classrecord.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class BODY;
class EDGE;
class ENTITY;
class FACE;
class WIRE;
class outcome;
class transf;
class TevDrawContext;
class TevProfile;
class TevbHaloedLines;
class ZkDbDatabase;
class ZkGeBoundBlock3d;
class ZkGeCurve2d;
class ZkGeCurve3d;
class ZkGeLineSeg3d;
class ZkGeMatrix3d;
class ZkGePlane;

// The module's holder of one solid-kernel body. Every build happens into a local body first and
// replaces the held one only when it succeeded; no kernel failure leaves the class as anything
// but a status or an empty result. The virtual operations keep the order the module's callers
// rely on.
class TevbAcisBody : public ZkRxObject {
    TEV_RX_DECLARE_MEMBERS(TevbAcisBody);

public:
    TevbAcisBody() = default;
    // Deletes the held body unless its ownership was released to a host solid.
    ~TevbAcisBody() override;
    TevbAcisBody(const TevbAcisBody&) = delete;
    TevbAcisBody& operator=(const TevbAcisBody&) = delete;

    // --- copying and lifetime -------------------------------------------------------------
    // A new wrapper holding a kernel copy of the body; null when the copy fails.
    virtual TevbAcisBody* clone() const;
    virtual Zkad::ErrorStatus copyFrom(const ZkRxObject* other);
    virtual Zkad::ErrorStatus setBodyCopy(const BODY* body);
    // Drops the held body; a body whose ownership was released is only let go, never deleted,
    // because the host solid it was handed to frees it, and the wrapper owns what it holds
    // next. Answers true.
    virtual bool deleteBody(int reserved = 0);
    virtual Zkad::ErrorStatus cleanBody();

    // --- primitives -----------------------------------------------------------------------
    virtual Zkad::ErrorStatus createManifoldBlock(const ZkGePoint3d& corner,
                                                  const ZkGeVector3d& size);
    virtual Zkad::ErrorStatus createBlockAlongSegment(const ZkGeLineSeg3d& segment, double width,
                                                      double height);
    virtual Zkad::ErrorStatus createBlock(const ZkGePoint3d& corner, const ZkGeVector3d& size);
    virtual Zkad::ErrorStatus createCone(const ZkGeLineSeg3d& axis, double baseRadius,
                                         double topRadius);
    virtual Zkad::ErrorStatus createCylinder(const ZkGeLineSeg3d& axis, double radius);
    virtual Zkad::ErrorStatus createSphere(const ZkGePoint3d& centre, double radius);
    virtual Zkad::ErrorStatus createPyramid(double height, double radius1, double radius2);

    // --- bodies from profiles, polygons and face lists (bodymakers.cpp) -------------------
    virtual Zkad::ErrorStatus createSkin(const ZkGeCurve3d& path, ZkGePoint3d point,
                                         const void* reserved, TevProfile* profile1,
                                         double rotation1, TevProfile* profile2, double rotation2);
    virtual Zkad::ErrorStatus extrudeProfile(const ZkGeCurve3d& path, ZkGePoint3d point,
                                             const ZkGeVector3d& vector, TevProfile* profile,
                                             double rotation);
    virtual Zkad::ErrorStatus extrudePlanarProfile(const std::vector<ZkGePoint3d>& points,
                                                   const ZkGeVector3d& vector);
    // A planar face bounded by the polygon of the points (closed back to the first), lying in
    // the plane through the first point with the given normal; the points are taken onto that
    // plane along the normal. Repeated neighbouring points count once. 3 for fewer than three
    // distinct points or a zero normal; 337 when the polygon cannot be covered.
    virtual Zkad::ErrorStatus createPlanarFace(const std::vector<ZkGePoint3d>& points,
                                               const ZkGeVector3d& normal);
    virtual Zkad::ErrorStatus revolveTransition(const ZkGeCurve3d& path, ZkGePoint3d point,
                                                const ZkGePoint3d& axisRoot,
                                                const ZkGeVector3d& axis, double sweepAngle,
                                                TevProfile* profile1, double rotation1,
                                                TevProfile* profile2, double rotation2);
    virtual Zkad::ErrorStatus revolveProfile(const ZkGeCurve3d& path, ZkGePoint3d point,
                                             const ZkGePoint3d& axisRoot, const ZkGeVector3d& axis,
                                             double angle, TevProfile* profile, double rotation);
    virtual Zkad::ErrorStatus createSkinAlongPath(const ZkGeCurve3d& path, TevProfile* profile1,
                                                  double rotation1, TevProfile* profile2,
                                                  double rotation2, ZkDbDatabase* db);
    virtual Zkad::ErrorStatus sweepCoveredProfile(const ZkGeCurve3d& path, TevProfile* profile,
                                                  ZkDbDatabase* db);
    virtual Zkad::ErrorStatus revolvePointProfile(const std::vector<ZkGePoint3d>& points,
                                                  int reserved1, const ZkGeLineSeg3d& axis,
                                                  double reserved2, int reserved3);
    virtual Zkad::ErrorStatus revolvePointProfileAboutChord(const std::vector<ZkGePoint3d>& points,
                                                            int reserved1, double reserved2,
                                                            int reserved3);
    virtual Zkad::ErrorStatus createFromFaceList(int reserved,
                                                 const std::vector<ZkGePoint3d>& vertices,
                                                 unsigned valueCount, const int* values);
    // Cuts away what lies beyond the point on the normal's side: a huge slab for a line path;
    // for an arc an enlarged profile slab along the normal, plus the profile revolved over the
    // stretch of the arc between the point and the chosen end (bodycuts.cpp). A normal that does
    // not point out of the path there cuts nothing (0). 15 without a body or a cutting body;
    // 337 when the subtraction fails, and the body is gone.
    virtual Zkad::ErrorStatus sweepProfileAlongCurve(const ZkGeCurve3d& path, TevProfile* profile,
                                                     const ZkGePoint3d& point,
                                                     const ZkGeVector3d& direction, bool useEnd);
    virtual Zkad::ErrorStatus sweepProfileFromCurveEnd(const ZkGeCurve3d& path, TevProfile* profile,
                                                       const ZkGeVector3d& direction, bool useEnd);

    // --- booleans and transforms ----------------------------------------------------------
    // The other wrapper's body is the tool and is used up on success.
    virtual Zkad::ErrorStatus unite(TevbAcisBody* other);
    virtual Zkad::ErrorStatus intersect(TevbAcisBody* other);
    virtual Zkad::ErrorStatus subtract(TevbAcisBody* other);
    virtual Zkad::ErrorStatus combine(TevbAcisBody* other);
    virtual Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& matrix);
    virtual Zkad::ErrorStatus translateBy(const ZkGeVector3d& offset);
    virtual Zkad::ErrorStatus rotateAboutAxis(const ZkGeLineSeg3d& axis, double angle);
    virtual Zkad::ErrorStatus clipByPlane(const ZkGePlane& plane);

    // --- queries --------------------------------------------------------------------------
    virtual double getVolume() const;
    virtual Zkad::ErrorStatus getCentroid(const ZkGeVector3d& direction, int reserved1,
                                          double& volume, ZkGePoint3d& centroid, int reserved2,
                                          int reserved3) const;
    virtual bool isSheet() const;
    virtual bool isNull() const;
    virtual bool isSolid() const;
    virtual Zkad::ErrorStatus takeBody(ZkRxObject* other);
    // A profile of the body's section with the plane, its points taken through the frame (x
    // and y used); owned by the caller; null when the plane misses or no ring closes.
    virtual TevProfile* sliceByPlane(const ZkGePlane& plane, const ZkGeMatrix3d& frame);
    virtual Zkad::ErrorStatus getBoundingBox(ZkGeBoundBlock3d& block) const;

    // --- views (hiddenlines.cpp; without hidden lines, bodyviews.cpp) ----------------------
    // Every edge and every face's silhouette edges, as polylines drawn into the context (no
    // hidden-line removal). The view vector is the context's, taken through its model
    // transform; a plan view flattens to z = 0, and a coarse flat draw leaves out edges whose
    // ends repeat an earlier edge's in x and y. Facets at 0.5 when coarse, else at the
    // drawing's unit tolerance.
    virtual void getSilhouetteCurves(TevDrawContext* context, bool keep3d);
    // The same of a body that lies in another frame than the context's (toContext carries its
    // coordinates into the context's, as for getVisibleLines below): the silhouettes are found
    // in the body's frame and their points carried into the context's before they are
    // flattened and drawn.
    void getSilhouetteCurves(TevDrawContext* context, bool keep3d, const ZkGeMatrix3d& toContext);
    // The visible edges seen along the context's view direction (taken through its model
    // transform), drawn into the context as polylines; flattened to z = 0 unless keep3d.
    // Facets with tolerance 0.5 in a coarse context, else the drawing's unit tolerance.
    virtual void getVisibleLines(TevDrawContext* context, bool keep3d);
    // The same of a body that lies in another frame than the context's: toContext carries its
    // coordinates into the context's (a member's own frame, the body carried back into it). The
    // hidden-line pass then sees the body where it stands in that frame, whatever the frame's
    // place and turn in the context's, so that a member draws the same lines wherever it stands;
    // the lines are carried into the context's frame before they are flattened and drawn.
    void getVisibleLines(TevDrawContext* context, bool keep3d, const ZkGeMatrix3d& toContext);
    virtual void getHaloedLines(TevbHaloedLines* lines, const ZkGeVector3d& view, ZkDbDatabase* db,
                                bool chainFirst, bool outline, bool chainSecond);
    virtual void getVisibleLinesForView(std::vector<std::vector<ZkGePoint3d>*>& out,
                                        const ZkGeVector3d& view, ZkDbDatabase* db, bool project);
    // The same edges as new point arrays (one per edge, the caller's), projected along the
    // view onto the plane through the origin when project is set or the view is exactly
    // (0, 0, 1), else flattened; projected edges whose ends repeat an earlier edge's are left
    // out. The outline form sorts them into new lines, arcs and circles (edgefacets.h).
    virtual void getProjectedEdgeCurves(std::vector<std::vector<ZkGePoint3d>*>& out,
                                        const ZkGeVector3d& view, ZkDbDatabase* db, bool project);
    virtual void getProjectedOutlineCurves(std::vector<ZkGeCurve3d*>& lines,
                                           std::vector<ZkGeCurve3d*>& arcs,
                                           std::vector<ZkGeCurve3d*>& circles,
                                           const ZkGePoint3d& planePoint, const ZkGeVector3d& view,
                                           ZkDbDatabase* db, bool project, bool chains);
    virtual Zkad::ErrorStatus setSweepDirection(const ZkGeMatrix3d& matrix);

    // --- non-virtual ----------------------------------------------------------------------
    Zkad::ErrorStatus releaseBodyOwnership();
    // The section of the body with the plane as a new wire body owned by the caller.
    Zkad::ErrorStatus planarSlice(const ZkGePlane& plane, BODY*& slice) const;
    // Holds a fresh body that the given body's lumps are joined into; the given body is used up.
    Zkad::ErrorStatus setBodyCombined(BODY* body);

    BODY* body() const { return body_; }
    const ZkGeVector3d& sweepDirection() const { return sweepDirection_; }
    bool isOwnershipReleased() const { return ownershipReleased_; }

    // The skin of createSkin between the two profiles exactly as given: neither is offered to
    // the four-segment normalisation first.
    Zkad::ErrorStatus skinProfilesAsGiven(const ZkGeCurve3d& path, ZkGePoint3d point,
                                          TevProfile* profile1, double rotation1,
                                          TevProfile* profile2, double rotation2);

private:
    // Replaces the held body by a newly built one.
    void replaceBody(BODY* built);

    BODY* body_ = nullptr;
    ZkGeVector3d sweepDirection_;
    bool ownershipReleased_ = false;
};

// How many hidden-line runs of haloed lines (TevbAcisBody::getHaloedLines of a body) this process
// has made: what a redraw makes again is counted by the haloed view's tests and benchmark.
uint64_t tevbHaloedLineRunCount();

// The haloed lines of the few bodies a member saw last, each set under what the hidden-line run
// turns on: the body's whole content written out exactly (api_body_content), the view direction,
// the drawing's chord tolerance and the options of TevbAcisBody::getHaloedLines. A body of the
// same content seen along the same view gives the same lines, so a member built in its own frame
// and seen along the view taken into it (a run moved, or turned about the view) takes its lines
// again without a run; any change of the body changes its content and finds nothing kept, so
// nothing needs emptying. The set seen longest ago gives way when a new one is kept beyond
// kMaxSets. Not filed and not copied: a copy makes its lines again.
class TevbSeenBodyLines {
public:
    static constexpr size_t kMaxSets = 2;

    TevbSeenBodyLines();
    ~TevbSeenBodyLines();
    TevbSeenBodyLines(const TevbSeenBodyLines&) = delete;
    TevbSeenBodyLines& operator=(const TevbSeenBodyLines&) = delete;

    // What body.getHaloedLines(lines, view, db, chainFirst, outline, chainSecond) adds to lines:
    // copies of the lines kept for the same content, view, tolerance and options, or the run's,
    // which are kept. Lines that hold any line already (the run would chain into them), or a
    // body whose content cannot be written, are made by the run and not kept.
    void getHaloedLines(TevbAcisBody& body, TevbHaloedLines& lines, const ZkGeVector3d& view,
                        ZkDbDatabase* db, bool chainFirst, bool outline, bool chainSecond);
    // Forgets every set.
    void clear();
    size_t size() const { return sets_.size(); }

private:
    struct Set;
    std::vector<std::unique_ptr<Set>> sets_;
    uint64_t lastUse_ = 0;
};

// The kernel call bracket: kernel logging is off while it lives and restored after.
class TevbKernelCallGuard {
public:
    TevbKernelCallGuard();
    ~TevbKernelCallGuard();
    TevbKernelCallGuard(const TevbKernelCallGuard&) = delete;
    TevbKernelCallGuard& operator=(const TevbKernelCallGuard&) = delete;

private:
    bool wasLogging_;
};

// Deletes a kernel entity inside its own bracket; failures are swallowed. Answers 0.
Zkad::ErrorStatus tevbDeleteKernelEntity(ENTITY* entity);
// 0 for a good outcome; otherwise deletes *body, clears it and answers 337.
Zkad::ErrorStatus tevbKernelOutcomeToStatus(const outcome& result, BODY** body);
// The same, but the caller's pointer is left as it was.
Zkad::ErrorStatus tevbKernelFailureDelete(const outcome& result, BODY** body);
bool tevbWithinDistance(const ZkGeVector3d& u, const ZkGeVector3d& v, double r);
// A uniform-scale rigid motion (possibly mirrored) as a kernel transform; 3 for anything else.
Zkad::ErrorStatus tevbMatrixToKernelTransform(const ZkGeMatrix3d& matrix, transf& result);
bool tevbPlaneCutsBox(const ZkGePlane& plane, const ZkGeBoundBlock3d& box);
// A line edge, or with makeWire its wire body; null on failure.
ENTITY* tevbMakeLineEdge(const ZkGePoint3d& start, const ZkGePoint3d& end, bool makeWire);
Zkad::ErrorStatus tevbCollectEdges(ENTITY* entity, std::vector<EDGE*>& edges, bool append);
Zkad::ErrorStatus tevbCollectWireEdges(WIRE* wire, std::vector<EDGE*>& edges);
// The edges of a wire body's wires, each once (emptied first unless appending). A body with
// lumps gives the loose wire edges of each lump's first shell, which the kernel's shells never
// hold: none.
Zkad::ErrorStatus tevbCollectWireEdges(BODY* body, std::vector<EDGE*>& edges, bool append);
// The section's edges as 2d line segments, appended, made with new: each point is taken
// through the frame and its x and y are used. Curved edges are faceted at the chord tolerance
// 0.001 and closed ones get their closing segment; segments without length are skipped.
void tevbSectionEdgesTo2d(BODY* section, std::vector<ZkGeCurve2d*>& pieces,
                          const ZkGeMatrix3d& frame);
// A profile of the closed rings the pieces chain into (a piece may be turned round to fit);
// pieces that close no ring are dropped. Takes the pieces over (the list is emptied). Null when
// no ring closes; otherwise owned by the caller.
TevProfile* tevbProfileFromPieces(std::vector<ZkGeCurve2d*>& pieces);
bool tevbFaceNormalAt(const FACE* face, const ZkGePoint3d& point, ZkGeVector3d& normal);
void tevbEdgeFaces(const EDGE* edge, FACE*& face1, FACE*& face2);
WIRE* tevbBodyWire(const BODY* body);
bool tevbFarthestPointPair(int& i, int& j, const std::vector<ZkGePoint3d>& points);
bool tevbMostEquidistantPoint(int& index, const std::vector<ZkGePoint3d>& points, int a, int b,
                              bool inside);

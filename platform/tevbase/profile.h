#pragma once

#include "tevbase/impobj.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve2d.h"

#include <memory>
#include <vector>

class ZkDbPolyline;
class ZkGeMatrix2d;

// One closed ring of a profile: 2d line segments, circular arcs and elliptical arcs, each
// starting where the one before it ends, the last one ending where the first starts.
class TevProfileLoop {
public:
    // Ends closer than this count as meeting when a ring is checked for closure.
    static constexpr double kClosureTolerance = 1e-6;

    TevProfileLoop() = default;
    TevProfileLoop(const TevProfileLoop& other);
    TevProfileLoop& operator=(const TevProfileLoop& other);
    TevProfileLoop(TevProfileLoop&&) = default;
    TevProfileLoop& operator=(TevProfileLoop&&) = default;

    // Takes the curve; curves other than lines and circular or elliptical arcs are refused
    // (false, and the curve is dropped).
    bool appendCurve(std::unique_ptr<ZkGeCurve2d> curve);
    size_t numCurves() const { return curves_.size(); }
    const ZkGeCurve2d* curveAt(size_t index) const;
    bool isEmpty() const { return curves_.empty(); }
    // True when the ring holds curves and each one ends where the next one starts.
    bool isClosed() const;
    // The area the ring encloses, positive when it runs counter-clockwise: the orientation
    // value. Arcs are taken by sampling.
    double signedArea() const;
    // The ring as a polygon: each curve's points from its start, arcs sampled so that no chord
    // strays more than `tolerance` from its arc (at most kMaxArcSamples points per arc).
    std::vector<ZkGePoint2d> outline(double tolerance) const;
    static constexpr int kMaxArcSamples = 4096;
    // Runs the ring the other way round.
    void reverse();
    // The world-axis box of the ring's curves; an empty box at the origin for an empty ring.
    ZkGeBoundBlock2d extents() const;
    // Any transform the plane allows: a transform that does not keep circles (an uneven scale)
    // turns circular arcs into elliptical ones. False for a singular transform, which leaves
    // the ring as it was.
    bool transformBy(const ZkGeMatrix2d& mat);

    // A ring of line segments through the points and back to the first. Neighbours that
    // coincide (within kClosureTolerance) are taken once, and so is a last point that repeats
    // the first; fewer than three points left give an empty ring, which a profile refuses.
    static TevProfileLoop fromPoints(const std::vector<ZkGePoint2d>& points);

private:
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves_;
};

// A profile shape: closed rings of 2d curves about an insertion point. The first ring is the
// outer boundary; further rings are holes. The extents of the rings are cached and refreshed
// after every change.
//
// A profile is an embedded record: it may be owned by a database object (directly or through
// an implementation object), which then must be open for write for a change to go ahead
// (eWasNotOpen otherwise) and is marked modified by it. A free-standing profile changes freely.
//
// Makers replace the rings by one ring built about the insertion point, counter-clockwise:
// a circle, an ellipse, a rectangle, a rectangle with rounded corners (the second rectangular
// form), or the outline of a lightweight polyline. A maker that refuses its input leaves the
// profile as it was.
// The turn added to a profile's start rotation when a profiled curve is appended to a chain of
// swept segments: the rotation measured from the chain's reference axis already lays the
// profile's X axis where it belongs, so no further turn is added.
constexpr double kTevSweptCurveRotation = 0.0;

class TevProfile : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevProfile);

public:
    static ZkRxObject* create();
    explicit TevProfile(const ZkGePoint2d& insertionPoint = ZkGePoint2d::kOrigin);
    ~TevProfile() override;

    // A new profile with this one's rings and insertion point, owned by the caller and by no
    // object.
    std::unique_ptr<TevProfile> copy() const;
    // Takes the rings and the insertion point of another profile (3 for anything else).
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;

    size_t numLoops() const { return loops_.size(); }
    // Ring index (the outer one by default); null past the last.
    const TevProfileLoop* getLoop(size_t index = 0) const;
    // The number of curves of all rings.
    size_t numCurves() const;
    bool isEmpty() const { return loops_.empty(); }
    // Adds a ring; an empty ring or one that is not closed is refused with 3.
    Zkad::ErrorStatus addLoop(TevProfileLoop loop);
    Zkad::ErrorStatus clear();

    const ZkGePoint2d& insertionPoint() const { return insertion_; }
    // The point operation: keeps the point as the profile's insertion point. The rings stay
    // where they are.
    Zkad::ErrorStatus setInsertionPoint(const ZkGePoint2d& point);

    // The world-axis box of all rings: false (and nothing set) for an empty profile.
    bool getExtents(ZkGePoint2d& minPoint, ZkGePoint2d& maxPoint) const;
    ZkGeBoundBlock2d extents() const;
    // The X and Y sizes of the extents; 0 for an empty profile.
    double width() const;
    double height() const;

    // Transforms the rings (and the insertion point); 3 for a singular transform.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix2d& mat);
    // Counter-clockwise rotation about a point.
    Zkad::ErrorStatus rotate(double angle, const ZkGePoint2d& center = ZkGePoint2d::kOrigin);
    Zkad::ErrorStatus move(const ZkGeVector2d& offset);
    // Scales X by sx and Y by sy about the 2d origin; a zero factor is refused with 3. Circular
    // arcs scaled unevenly become elliptical arcs.
    Zkad::ErrorStatus scale(double sx, double sy);
    // Scales about the centre of the extents so that the extents become width x height; 3 for
    // a size that is not positive or a profile whose extents have no width or no height.
    Zkad::ErrorStatus resize(double width, double height);

    Zkad::ErrorStatus makeCircle(double radius);
    // An ellipse whose axes have the given full lengths, the major one along the X axis turned
    // by rotation.
    Zkad::ErrorStatus makeEllipse(double majorAxis, double minorAxis, double rotation = 0.0);
    // A width x height rectangle centred on the insertion point, turned by rotation about it.
    Zkad::ErrorStatus makeRectangle(double width, double height, double rotation = 0.0);
    // The second rectangular form: a width x height rectangle whose corners are rounded with
    // arcs of cornerRadius (at most half the smaller side; 0 makes the plain rectangle), turned
    // by rotation about the insertion point.
    Zkad::ErrorStatus makeRoundedRectangle(double width, double height, double cornerRadius,
                                           double rotation = 0.0);
    // The outline of a lightweight polyline in its own plane: its straight and bulged
    // segments, coincident vertices skipped. A polyline that is neither closed nor ends where
    // it starts, or that has no segment, is refused with 3.
    Zkad::ErrorStatus makeFromPolyline(const ZkDbPolyline& polyline);
    // Rings chained from an unordered list of 2d curves (copies are taken; the caller keeps the
    // list). Starting from the first curve not used yet, a ring takes, again and again, a
    // curve that starts where the ring ends, or a reversed copy of one that ends there (ends
    // meeting within kChainTolerance), until it closes. A chain that cannot be closed is
    // dropped, and so are curves of other kinds than lines and arcs. Rings come in the order
    // of their first curves. With orientLoops the ring of the largest area comes first and runs
    // counter-clockwise and every other ring runs clockwise (outer boundary, then holes).
    // 3, and the profile as it was, when no ring closes.
    static constexpr double kChainTolerance = 1e-6;
    Zkad::ErrorStatus makeFromCurves(const std::vector<const ZkGeCurve2d*>& curves,
                                     bool orientLoops);

    // The reference point of the shape: the centre of the area inside the outer ring and
    // outside the others, with arcs sampled to within `tolerance`. A shape without area (or no
    // rings) gives the centre of its extents (the origin when empty).
    ZkGePoint2d referencePoint(double tolerance) const;

    // DWG: the version word; the insertion point; the ring count (UInt32) and per ring its
    // curve count (UInt32) and per curve its kind (Int16, the geometry entity id) and data.
    // DXF: 100 "TevProfile", 170; 10 the insertion point; 90 the ring count; per ring 91 the
    // curve count; per curve 72 the kind and then its data in fixed order. A read that fails
    // leaves the rings as they were. Curves are filed as they read back (an arc's axes as the
    // unit vectors its reader makes of them, a zero axis included), so a second save of what
    // was read writes the same bytes.
    TEV_DECLARE_FILING();
    // Reports a non-finite insertion point (repaired to the origin) and rings holding a curve
    // with a non-finite number (repaired by removing every ring: the shape of a new profile).
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;

private:
    // Installs a maker's ring after the write check; the ring is closed by construction.
    Zkad::ErrorStatus replaceLoops(TevProfileLoop loop);
    void touched() { extentsValid_ = false; }

    std::vector<TevProfileLoop> loops_;
    ZkGePoint2d insertion_;
    mutable ZkGeBoundBlock2d extents_;
    mutable bool extentsValid_ = false;
};

// The profile operations as free functions: 15 for a null profile, else the operation's status
// (`TevProfile::transformBy`, `TevProfile::scale`).
Zkad::ErrorStatus tevProfileTransformBy(TevProfile* profile, const ZkGeMatrix2d& mat);
Zkad::ErrorStatus tevProfileScale(TevProfile* profile, double sx, double sy);

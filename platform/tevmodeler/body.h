#pragma once

#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <vector>

class BODY;

namespace Facetmodeler {

// A rigid or uniformly scaled placement of a body.
class Transf3d {
public:
    Transf3d() = default;
    explicit Transf3d(const ZkGeMatrix3d& matrix) : matrix_(matrix) {}
    const ZkGeMatrix3d& matrix() const { return matrix_; }

private:
    ZkGeMatrix3d matrix_;
};

// One line of a hidden-line display: its points and a flag byte. Bit 0 marks a visible line;
// bit 2 without bit 1 marks a hidden one. A line is kept for display when bit 0 is set, unless
// bit 2 is set while bit 1 is clear.
struct HiddenLinePolyline {
    std::vector<ZkGePoint3d> points;
    std::uint8_t flags = 0;
};
enum : std::uint8_t {
    kLineVisible = 0x01,
    kLineOutline = 0x02, // on the body's outline in this view
    kLineHidden = 0x04,
};
// Whether a line of a hidden-line display shows.
inline bool isShownLine(std::uint8_t flags) {
    return (flags & 0x01) && !((flags & 0x04) && !(flags & 0x02));
}

// Receives the lines of a hidden-line display.
class HiddenLineCollector {
public:
    HiddenLineCollector(const ZkGeVector3d& view, double angleDegrees)
        : view_(view), angle_(angleDegrees) {}
    const ZkGeVector3d& view() const { return view_; }
    double angle() const { return angle_; }
    std::vector<HiddenLinePolyline>& lines() { return lines_; }
    const std::vector<HiddenLinePolyline>& lines() const { return lines_; }

private:
    ZkGeVector3d view_;
    double angle_;
    std::vector<HiddenLinePolyline> lines_;
};

// The silhouettes of a kernel body's curved faces seen along the view direction (where a
// surface turns away from the viewer), as polylines within the chord tolerance; none for a null
// body or a zero view.
std::vector<std::vector<ZkGePoint3d>>
silhouettePolylines(const BODY* body, const ZkGeVector3d& view, double tolerance);

// A facet body: a solid-kernel body and the triangles its mesher gives at the body's chord
// tolerance. Every operation builds into a new kernel body and replaces the held one only when
// it succeeded; a failed operation answers false and leaves the body as it was. The facets are
// made on first use after a change.
class Body {
public:
    // The option word of the sweeps: the profile keeps its plane perpendicular to the path.
    static constexpr unsigned kSweepPerpendicular = 0x80;
    // The largest number of points a profile, path or sample list may have.
    static constexpr std::size_t kMaxPoints = 100000;

    Body() = default;
    ~Body();
    Body(const Body& other);
    Body& operator=(const Body& other);
    Body(Body&& other) noexcept;
    Body& operator=(Body&& other) noexcept;

    // An axis-aligned box from a corner and a size; empty for a size without volume.
    static Body box(const ZkGePoint3d& corner, const ZkGeVector3d& size);
    // The profile (closed 2d polygon in the plane of x and y) swept along the polyline path:
    // the profile's plane stands perpendicular to the path at its start, its x axis turned by
    // `rotation` about the path. Empty on failure.
    static Body sweep(const std::vector<ZkGePoint2d>& profile, const std::vector<ZkGePoint3d>& path,
                      double rotation, unsigned options = kSweepPerpendicular);
    // A body from one profile at the path's start to another at its end (straight path).
    static Body sweep(const std::vector<ZkGePoint2d>& startProfile,
                      const std::vector<ZkGePoint2d>& endProfile,
                      const std::vector<ZkGePoint3d>& path, double startRotation,
                      double endRotation, unsigned options = kSweepPerpendicular);
    // A ring (closed 2d polygon) carried along sample points from one frame to another: at
    // sample i the ring lies in the frame interpolated between the two by i / (n - 1) and
    // centred on the sample. The frames' x and y axes span the ring's plane.
    static Body ringSweep(const std::vector<ZkGePoint2d>& ring,
                          const std::vector<ZkGePoint3d>& samples, const ZkGeMatrix3d& startFrame,
                          const ZkGeMatrix3d& endFrame);
    // A ring placed in each of the frames in turn (centred on the frame's origin, in the plane
    // of its x and y axes), its shape going over into endRing (as many points) along the way:
    // point k in frame i lies between the two rings' points k by i / (n - 1).
    static Body ringSweep(const std::vector<ZkGePoint2d>& ring,
                          const std::vector<ZkGePoint2d>& endRing,
                          const std::vector<ZkGeMatrix3d>& frames);

    // Empties the body (re-init).
    void init();
    bool isEmpty() const;
    // Holds a closed, consistently oriented solid (or is empty).
    bool isValid() const;

    bool unite(const Body& other);
    bool intersect(const Body& other);
    bool subtract(const Body& other);
    bool transform(const Transf3d& transf);
    // Removes what lies on the normal's side of the plane through the point.
    bool cut(const ZkGePoint3d& point, const ZkGeVector3d& normal);

    double volume() const;
    // The world-axis box; false for an empty body.
    bool extents(ZkGePoint3d& low, ZkGePoint3d& high) const;

    // The mesher's facets: vertices, and three vertex indices per triangle facing out.
    double chordTolerance() const { return tolerance_; }
    void setChordTolerance(double tolerance);
    const std::vector<ZkGePoint3d>& vertices() const;
    const std::vector<int>& triangles() const;
    // The body's edges as polylines at the chord tolerance.
    std::vector<std::vector<ZkGePoint3d>> edgePolylines() const;

    // The silhouettes of the body's curved faces seen along the view direction (where a
    // surface turns away from the viewer), as polylines at the chord tolerance: with the edges,
    // the lines a round body shows its sides by.
    std::vector<std::vector<ZkGePoint3d>> silhouettePolylines(const ZkGeVector3d& view) const;

    // Hidden-line display seen along the collector's view direction (pointing at the viewer):
    // every stretch of every edge and outline, flagged visible or hidden.
    void hiddenLineDisplay(HiddenLineCollector& collector) const;

    // The kernel body; owned by this body.
    const BODY* kernelBody() const { return body_; }
    // A kernel copy for a caller that keeps it; null for an empty body.
    BODY* copyKernelBody() const;
    // Takes a kernel body over (deleting the one held).
    void adopt(BODY* body);

private:
    void replace(BODY* body);
    void mesh() const;

    BODY* body_ = nullptr;
    double tolerance_ = 0.01;
    mutable bool meshed_ = false;
    mutable std::vector<ZkGePoint3d> vertices_;
    mutable std::vector<int> triangles_;
};

} // namespace Facetmodeler

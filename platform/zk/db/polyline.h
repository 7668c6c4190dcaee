#pragma once

#include "zk/db/curve.h"
#include "zk/ge/vector.h"

#include <vector>

class ZkGeCircArc2d;
class ZkGeLineSeg2d;

// The lightweight polyline: a chain of 2d vertices in its own plane (the plane normal to
// `normal` at `elevation` along it). Segment i runs from vertex i to vertex i + 1; a closed
// polyline has one more segment, from the last vertex back to the first. Each vertex carries
// the bulge of the segment that starts there (the tangent of a quarter of the segment's
// included angle; positive turns counter-clockwise, 0 is straight) and the segment's start and
// end widths.
//
// As a curve its parameter runs from 0 at the first vertex to the vertex count less one (open)
// or the vertex count (closed), one unit per segment.
//
// Changes need the entity open for write (eWasNotOpen otherwise) and mark it modified; an
// index outside the vertices answers eInvalidIndex and changes nothing.
class ZkDbPolyline : public ZkDbCurve {
    ZK_RX_DECLARE_MEMBERS(ZkDbPolyline);

public:
    enum SegType { kLine = 0, kArc = 1, kCoincident = 2, kPoint = 3, kEmpty = 4 };

    ZkDbPolyline() = default;
    // A polyline reserved for numVerts vertices; it holds none until they are added.
    explicit ZkDbPolyline(unsigned numVerts) { verts_.reserve(numVerts); }

    unsigned numVerts() const { return static_cast<unsigned>(verts_.size()); }
    // Inserts a vertex before index (index equal to the count appends).
    Zkad::ErrorStatus addVertexAt(unsigned index, const ZkGePoint2d& pt, double bulge = 0.0,
                                  double startWidth = 0.0, double endWidth = 0.0);
    Zkad::ErrorStatus removeVertexAt(unsigned index);

    Zkad::ErrorStatus getPointAt(unsigned index, ZkGePoint2d& pt) const;
    // The vertex in world coordinates: (x, y, elevation) in the polyline's plane.
    Zkad::ErrorStatus getPointAt(unsigned index, ZkGePoint3d& pt) const;
    Zkad::ErrorStatus setPointAt(unsigned index, const ZkGePoint2d& pt);
    Zkad::ErrorStatus getBulgeAt(unsigned index, double& bulge) const;
    Zkad::ErrorStatus setBulgeAt(unsigned index, double bulge);
    Zkad::ErrorStatus getWidthsAt(unsigned index, double& startWidth, double& endWidth) const;
    Zkad::ErrorStatus setWidthsAt(unsigned index, double startWidth, double endWidth);

    bool isClosed() const override { return closed_; }
    Zkad::ErrorStatus setClosed(bool closed);
    double elevation() const { return elevation_; }
    Zkad::ErrorStatus setElevation(double elevation);
    const ZkGeVector3d& normal() const { return normal_; }
    // A zero-length normal is refused (eInvalidInput); others are kept normalised.
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);

    // The kind of segment index: kPoint for a single vertex, kCoincident for a segment whose
    // ends are equal (global tolerance), kLine or kArc by its bulge, kEmpty for no vertices or
    // an index past the last segment.
    SegType segType(unsigned index) const;
    // The 2d geometry of segment index; eInvalidIndex when the segment is not of that kind.
    Zkad::ErrorStatus getLineSegAt(unsigned index, ZkGeLineSeg2d& seg) const;
    Zkad::ErrorStatus getArcSegAt(unsigned index, ZkGeCircArc2d& arc) const;

    // Straight runs as polylines, arcs as arcs; a single vertex as a point (a polyline of two
    // equal points). Widths are not drawn.
    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // A polyline with arcs takes only a rigid motion with a uniform scale, mirrored or not
    // (150 otherwise); a straight one any matrix that keeps its plane a plane (not singular).
    // Widths scale with a uniform scale.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // DWG: the entity's part, then the vertex count (UInt32), the closed flag (Bool), the
    // elevation, the normal, and per vertex its point, bulge, start and end width. DXF: group
    // 100 "ZkDbPolyline", 90 the vertex count, 70 the flags (1 closed), 38 the elevation, 210
    // the normal, and per vertex 10 the point, 40 and 41 the widths, 42 the bulge. A read that
    // fails leaves the polyline as it was.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

protected:
    bool isComposite() const override { return true; }
    std::vector<std::unique_ptr<ZkDbCurve>> segments() const override;
    std::unique_ptr<ZkGeCurve3d> makeGeCurve() const override;
    void paramRange(double& start, double& end) const override;
    Carrier carrier() const override { return Carrier{}; }

private:
    struct Vertex {
        ZkGePoint2d point;
        double bulge = 0.0;
        double startWidth = 0.0;
        double endWidth = 0.0;
    };
    // Checks write access and the index; eOk when the change may go ahead.
    Zkad::ErrorStatus checkChange(unsigned index) const;
    unsigned numSegments() const;

    std::vector<Vertex> verts_;
    bool closed_ = false;
    double elevation_ = 0.0;
    ZkGeVector3d normal_{0, 0, 1};
};

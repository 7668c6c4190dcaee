#pragma once

#include "zk/db/curve.h"
#include "zk/ge/vector.h"

#include <vector>

// A 3D polyline: straight segments through points in space, open or closed. Its parameter
// runs from 0 at the first vertex to the vertex count less one (open) or the vertex count
// (closed), one unit per segment. Its vertices are plain points, not objects of their own, so
// the trait setters have nothing beneath it to pass a value on to.
class ZkDb3dPolyline : public ZkDbCurve {
    ZK_RX_DECLARE_MEMBERS(ZkDb3dPolyline);

public:
    ZkDb3dPolyline() = default;
    explicit ZkDb3dPolyline(const std::vector<ZkGePoint3d>& points, bool closed = false)
        : points_(points), closed_(closed) {}

    unsigned numVerts() const { return static_cast<unsigned>(points_.size()); }
    const std::vector<ZkGePoint3d>& vertices() const { return points_; }
    // Need the polyline open for write (eWasNotOpen); an index past the vertices answers
    // eInvalidIndex and a point that is not finite eInvalidInput.
    Zkad::ErrorStatus appendVertex(const ZkGePoint3d& point);
    Zkad::ErrorStatus setVertexAt(unsigned index, const ZkGePoint3d& point);
    Zkad::ErrorStatus removeVertexAt(unsigned index);
    bool isClosed() const override { return closed_; }
    Zkad::ErrorStatus setClosed(bool closed);

    // One polyline primitive; a closed one comes back to its first point.
    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // Any matrix: every vertex moves.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;
    // Grip and stretch points: the vertices in order, appended to points.
    Zkad::ErrorStatus getGripPoints(std::vector<ZkGePoint3d>& points) const {
        points.insert(points.end(), points_.begin(), points_.end());
        return Zkad::eOk;
    }
    Zkad::ErrorStatus getStretchPoints(std::vector<ZkGePoint3d>& points) const {
        return getGripPoints(points);
    }

    // Pieces of the same kind between the sorted inner parameters: each runs from the point at
    // one cut through the vertices it passes to the point at the next cut. A closed polyline is
    // cut as the walk from its first vertex round to it again, so its first and last pieces
    // meet at that vertex. The pieces are open.
    Zkad::ErrorStatus
    getSplitCurves(const std::vector<double>& params,
                   std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const override;
    using ZkDbCurve::getSplitCurves;

    // DWG: the entity's part, the vertex count (UInt32), the closed flag (Bool), the points.
    // DXF: group 100 "ZkDb3dPolyline", 70 the flags (1 closed), 10 per vertex. A read that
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
    std::vector<ZkGePoint3d> points_;
    bool closed_ = false;
};

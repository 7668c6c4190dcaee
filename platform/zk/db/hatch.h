#pragma once

#include "zk/db/entity.h"
#include "zk/ge/vector.h"

#include <string>
#include <vector>

// A hatch: closed loops in a plane (the plane normal to `normal` at `elevation` along it, with
// the plane's axes by the perpendicular-vector rule), each a chain of 2d vertices where a
// vertex's bulge shapes the segment to the next one (0 straight, as a polyline's), and a
// pattern name ("SOLID" by default). It is drawn filled with its pattern: its loops one area (a
// loop inside another a hole), arcs sampled.
//
// Changes need the hatch open for write (eWasNotOpen); an index past the loops answers
// eInvalidIndex.
class ZkDbHatch : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(ZkDbHatch);

public:
    struct Loop {
        std::vector<ZkGePoint2d> vertices;
        std::vector<double> bulges; // one per vertex
    };
    // Segments an arc of a loop is drawn with, for a half turn.
    static constexpr int kArcSegmentsPerHalfTurn = 16;

    const ZkGeVector3d& normal() const { return normal_; }
    // A zero vector is refused (3); others are kept unit length.
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    double elevation() const { return elevation_; }
    Zkad::ErrorStatus setElevation(double elevation);
    const std::string& patternName() const { return pattern_; }
    // An empty name is refused (3).
    Zkad::ErrorStatus setPattern(const std::string& name);

    int numLoops() const { return static_cast<int>(loops_.size()); }
    // Appends a loop; bulges empty means all straight, else one per vertex. Fewer than two
    // vertices, bulges of another count and values that are not finite are refused (3).
    Zkad::ErrorStatus appendLoop(const std::vector<ZkGePoint2d>& vertices,
                                 const std::vector<double>& bulges = {});
    Zkad::ErrorStatus getLoopAt(int index, Loop& loop) const;
    Zkad::ErrorStatus removeLoopAt(int index);

    // The loops as world points, arcs sampled (what is drawn).
    std::vector<std::vector<ZkGePoint3d>> loopPoints() const;

    // Sets the fill and pattern traits, draws the loops as one region and puts the traits back.
    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // A hatch with arcs takes only a rigid motion with a uniform scale, mirrored or not (150
    // otherwise); a straight one any matrix that is not singular.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // DWG: the entity's part, normal, elevation, pattern name, loop count (UInt32), and per loop
    // its vertex count (UInt32) and per vertex the point and the bulge. DXF: group 100
    // "ZkDbHatch", 210 the normal, 38 the elevation, 2 the pattern, 91 the loop count, and per
    // loop 93 its vertex count, then per vertex 10 the point and 42 the bulge. A read that
    // fails leaves the hatch as it was.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    ZkGeVector3d normal_ = ZkGeVector3d::kZAxis;
    double elevation_ = 0.0;
    std::string pattern_ = "SOLID";
    std::vector<Loop> loops_;
};

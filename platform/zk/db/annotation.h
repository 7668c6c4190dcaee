#pragma once

#include "zk/db/dimstyle.h"
#include "zk/db/entity.h"
#include "zk/ge/vector.h"

#include <string>
#include <vector>

class ZkDbDatabase;

// Annotation entities the host draws for the modules: construction lines, leaders and
// dimensions. The modules make them for one draw (as temporary entities handed to a draw) and
// delete them; they carry only the entity's own filing.

// A construction line: infinite both ways through a base point along a unit direction. It has
// no extent, so like the ray it draws nothing of its own.
class ZkDbXline : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(ZkDbXline);

public:
    ZkDbXline() = default;
    // A zero or non-finite direction leaves the line along +X.
    ZkDbXline(const ZkGePoint3d& basePoint, const ZkGeVector3d& direction);
    const ZkGePoint3d& basePoint() const { return base_; }
    const ZkGeVector3d& unitDir() const { return dir_; }
    // 3 for a point that is not finite or a direction of no length.
    Zkad::ErrorStatus setBasePoint(const ZkGePoint3d& point);
    Zkad::ErrorStatus setUnitDir(const ZkGeVector3d& direction);
    bool worldDraw(ZkGiWorldDraw* wd) const override;

private:
    ZkGePoint3d base_;
    ZkGeVector3d dir_ = ZkGeVector3d::kXAxis;
};

// A leader: a polyline through its vertices, with an arrowhead at the first vertex.
class ZkDbLeader : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(ZkDbLeader);

public:
    // 3 for a point that is not finite.
    Zkad::ErrorStatus appendVertex(const ZkGePoint3d& point);
    const std::vector<ZkGePoint3d>& vertices() const { return vertices_; }
    int numVertices() const { return static_cast<int>(vertices_.size()); }
    // The arrowhead's length; 3 for one not finite or negative.
    double arrowSize() const { return arrow_; }
    Zkad::ErrorStatus setArrowSize(double size);
    // The polyline, and two short strokes back from the first vertex along the first segment.
    bool worldDraw(ZkGiWorldDraw* wd) const override;

private:
    std::vector<ZkGePoint3d> vertices_;
    double arrow_ = 0.18;
};

// What every dimension shares: its plane's normal, the text it shows and its dimension
// variables. The text "" shows the measurement; "<>" in the text stands for the measurement.
class ZkDbDimension : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(ZkDbDimension);

public:
    const ZkGeVector3d& normal() const { return normal_; }
    // 3 for a vector of no length.
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    const std::string& dimensionText() const { return text_; }
    Zkad::ErrorStatus setDimensionText(const std::string& text);
    const ZkDbDimStyleData& dimstyleData() const { return style_; }
    Zkad::ErrorStatus setDimstyleData(const ZkDbDimStyleData& data);
    // The drawing's defaults: layer "0", colour by layer, linetype by layer, and the drawing's
    // current dimension variables (the defaults without a drawing).
    Zkad::ErrorStatus setDatabaseDefaults(const ZkDbDatabase* db);

    double dimscale() const { return style_.dimscale; }
    Zkad::ErrorStatus setDimscale(double scale);
    std::int16_t dimlunit() const { return style_.dimlunit; }
    Zkad::ErrorStatus setDimlunit(std::int16_t format);
    double dimdli() const { return style_.dimdli; }
    double dimlfac() const { return style_.dimlfac; }

    // What the dimension measures, in its own units (degrees for an angle).
    virtual double measurement() const = 0;
    // The text drawn: the dimension text with "<>" replaced by the measurement, or the
    // measurement alone when the text is empty.
    std::string displayedText() const;

protected:
    ZkDbDimension() = default;
    // The text drawn at position along direction, of the dimension's text height.
    bool drawText(ZkGiWorldDraw* wd, const ZkGePoint3d& position,
                  const ZkGeVector3d& direction) const;
    // The X axis of the dimension's plane.
    ZkGeVector3d planeXAxis() const;

private:
    ZkGeVector3d normal_ = ZkGeVector3d::kZAxis;
    std::string text_;
    ZkDbDimStyleData style_;
};

// A linear dimension measured along a rotation (about the normal, from the plane's X axis)
// between two extension-line points, its dimension line through a point.
class ZkDbRotatedDimension : public ZkDbDimension {
    ZK_RX_DECLARE_MEMBERS(ZkDbRotatedDimension);

public:
    ZkDbRotatedDimension() = default;
    double rotation() const { return rotation_; }
    Zkad::ErrorStatus setRotation(double angle);
    const ZkGePoint3d& xLine1Point() const { return x1_; }
    Zkad::ErrorStatus setXLine1Point(const ZkGePoint3d& p);
    const ZkGePoint3d& xLine2Point() const { return x2_; }
    Zkad::ErrorStatus setXLine2Point(const ZkGePoint3d& p);
    const ZkGePoint3d& dimLinePoint() const { return dimLine_; }
    Zkad::ErrorStatus setDimLinePoint(const ZkGePoint3d& p);
    // The measuring direction in the plane.
    ZkGeVector3d direction() const;
    double measurement() const override;
    // Two extension lines, the dimension line between their feet, and the text over its
    // middle.
    bool worldDraw(ZkGiWorldDraw* wd) const override;

private:
    double rotation_ = 0.0;
    ZkGePoint3d x1_, x2_, dimLine_;
};

// An angle given by its vertex, a point on each leg and a point the arc passes through.
class ZkDb3PointAngularDimension : public ZkDbDimension {
    ZK_RX_DECLARE_MEMBERS(ZkDb3PointAngularDimension);

public:
    ZkDb3PointAngularDimension() = default;
    const ZkGePoint3d& arcPoint() const { return arc_; }
    Zkad::ErrorStatus setArcPoint(const ZkGePoint3d& p);
    const ZkGePoint3d& centerPoint() const { return center_; }
    Zkad::ErrorStatus setCenterPoint(const ZkGePoint3d& p);
    const ZkGePoint3d& xLine1Point() const { return x1_; }
    Zkad::ErrorStatus setXLine1Point(const ZkGePoint3d& p);
    const ZkGePoint3d& xLine2Point() const { return x2_; }
    Zkad::ErrorStatus setXLine2Point(const ZkGePoint3d& p);
    // The angle between the legs in degrees (0 for a leg of no length).
    double measurement() const override;
    // The two legs out to the arc, the arc through the arc point, and the text at it.
    bool worldDraw(ZkGiWorldDraw* wd) const override;

private:
    ZkGePoint3d arc_, center_, x1_, x2_;
};

// A radius: from the centre to a chord point on the curve, the leader running on beyond it.
class ZkDbRadialDimension : public ZkDbDimension {
    ZK_RX_DECLARE_MEMBERS(ZkDbRadialDimension);

public:
    ZkDbRadialDimension() = default;
    const ZkGePoint3d& center() const { return center_; }
    Zkad::ErrorStatus setCenter(const ZkGePoint3d& p);
    const ZkGePoint3d& chordPoint() const { return chord_; }
    Zkad::ErrorStatus setChordPoint(const ZkGePoint3d& p);
    double leaderLength() const { return leader_; }
    // 3 for a length not finite.
    Zkad::ErrorStatus setLeaderLength(double length);
    double measurement() const override;
    // The line from the centre through the chord point and the leader beyond, the text at its
    // end.
    bool worldDraw(ZkGiWorldDraw* wd) const override;

private:
    ZkGePoint3d center_, chord_;
    double leader_ = 0.0;
};

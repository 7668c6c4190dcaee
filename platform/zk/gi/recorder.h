#pragma once

#include "zk/gi/gi.h"

#include <vector>

// The recording back end: every primitive drawn is kept, in order, with the traits in force
// when it was drawn and the composed model transform. Its geometry is kept as it was passed
// (local coordinates); the `world...` helpers apply the transform. Display tests assert on the
// list; the SVG writer (zk/gi/svg.h) projects it.

enum class ZkGiPrimitiveKind { kPolyline, kPolygon, kCircle, kCircularArc, kText };

struct ZkGiPrimitive {
    ZkGiPrimitiveKind kind = ZkGiPrimitiveKind::kPolyline;
    ZkGiTraits traits;
    ZkGeMatrix3d transform;          // local to world
    std::vector<ZkGePoint3d> points; // polyline, polygon
    ZkGePoint3d center;              // circle, arc; text position
    double radius = 0.0;             // circle, arc; text height
    ZkGeVector3d normal = ZkGeVector3d::kZAxis;
    ZkGeVector3d startVector; // arc start; text direction
    double sweepAngle = 0.0;  // arc
    double oblique = 0.0;     // text slant from upright (radians)
    std::string string;       // text
    // A polygon that is another outline of the area the polygon before it belongs to (drawn
    // by one region call): they are filled as one area (ZkGiWorldGeometry::region).
    bool joinsPrevious = false;

    bool isFilled() const;
    // The points in world coordinates (polyline, polygon).
    std::vector<ZkGePoint3d> worldPoints() const;
    // Circles and arcs as world points along them: nbSegments + 1 points, closing on a circle.
    std::vector<ZkGePoint3d> worldSamples(int nbSegments) const;
    ZkGePoint3d worldCenter() const { return transform * center; }
};

class ZkGiRecorder : public ZkGiWorldDraw, private ZkGiWorldGeometry, private ZkGiSubEntityTraits {
public:
    ZkGiWorldGeometry& geometry() override { return *this; }
    ZkGiSubEntityTraits& subEntityTraits() override { return *this; }

    const std::vector<ZkGiPrimitive>& primitives() const { return mPrimitives; }
    // Forgets the primitives; traits and transform stack stay as they are.
    void clear() { mPrimitives.clear(); }
    std::size_t transformDepth() const { return mStack.size(); }

private:
    bool polyline(std::uint32_t nbPoints, const ZkGePoint3d* points) override;
    bool polygon(std::uint32_t nbPoints, const ZkGePoint3d* points) override;
    // Each outline is a polygon of its own; the second and later drawn join the first.
    bool region(const std::vector<std::vector<ZkGePoint3d>>& loops) override;
    bool circle(const ZkGePoint3d& center, double radius, const ZkGeVector3d& normal) override;
    bool circularArc(const ZkGePoint3d& center, double radius, const ZkGeVector3d& normal,
                     const ZkGeVector3d& startVector, double sweepAngle) override;
    bool text(const ZkGePoint3d& position, const ZkGeVector3d& normal,
              const ZkGeVector3d& direction, double height, const std::string& string,
              double oblique = 0.0) override;
    void pushModelTransform(const ZkGeMatrix3d& transform) override;
    bool popModelTransform() override;
    ZkGeMatrix3d modelTransform() const override { return mCurrent; }

    void setColor(std::int16_t color) override { mTraits.color = color; }
    void setLayer(const std::string& layer) override { mTraits.layer = layer; }
    void setLineType(const std::string& linetype) override { mTraits.linetype = linetype; }
    void setLineTypeScale(double scale) override { mTraits.linetypeScale = scale; }
    void setLineWeight(int lineWeight) override { mTraits.lineWeight = lineWeight; }
    void setFillType(ZkGiFillType fillType) override { mTraits.fillType = fillType; }
    const ZkGiTraits& traits() const override { return mTraits; }
    void setTraits(const ZkGiTraits& traits) override { mTraits = traits; }

    ZkGiPrimitive& add(ZkGiPrimitiveKind kind);

    std::vector<ZkGiPrimitive> mPrimitives;
    ZkGiTraits mTraits;
    ZkGeMatrix3d mCurrent;
    std::vector<ZkGeMatrix3d> mStack; // the transforms before each push
};

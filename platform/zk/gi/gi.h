#pragma once

#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <string>
#include <vector>

// The graphics interface entities draw into. An entity's world draw receives a `ZkGiWorldDraw`
// and asks it for two parts: the geometry (primitives and the model-transform stack) and the
// sub-entity traits (colour, layer, linetype, fill) that apply to every primitive drawn after
// they are set. Back ends implement both; the recording back end is `ZkGiRecorder`.

// Whether closed primitives (polygons, circles) are drawn filled.
enum ZkGiFillType : int {
    kZkGiFillAlways = 1,
    kZkGiFillNever = 2,
};

// Colour indices with a meaning of their own.
enum : std::int16_t {
    kZkGiColorByBlock = 0,
    kZkGiColorByLayer = 256,
};

// Lineweights with a meaning of their own; the others are hundredths of a millimetre.
enum : int {
    kZkGiLineWeightByLayer = -1,
    kZkGiLineWeightByBlock = -2,
    kZkGiLineWeightDefault = -3,
};

// The traits one primitive is drawn with. Layer, linetype and fill pattern are kept by name.
// The fill pattern is the hatch pattern a filled primitive is filled with (zk/gi/hatchpattern.h),
// laid in the primitive's own plane (the x and y axes of its model transform), turned by its
// angle (radians) and scaled by its scale.
struct ZkGiTraits {
    std::int16_t color = 7;
    std::string layer = "0";
    std::string linetype = "ByLayer";
    double linetypeScale = 1.0;
    int lineWeight = kZkGiLineWeightByLayer;
    ZkGiFillType fillType = kZkGiFillNever;
    std::string fillPattern = "SOLID";
    double fillPatternScale = 1.0;
    double fillPatternAngle = 0.0;

    friend bool operator==(const ZkGiTraits& a, const ZkGiTraits& b) {
        return a.color == b.color && a.layer == b.layer && a.linetype == b.linetype &&
               a.linetypeScale == b.linetypeScale && a.lineWeight == b.lineWeight &&
               a.fillType == b.fillType && a.fillPattern == b.fillPattern &&
               a.fillPatternScale == b.fillPatternScale && a.fillPatternAngle == b.fillPatternAngle;
    }
    friend bool operator!=(const ZkGiTraits& a, const ZkGiTraits& b) { return !(a == b); }
};

class ZkGiSubEntityTraits {
public:
    virtual ~ZkGiSubEntityTraits() = default;
    virtual void setColor(std::int16_t color) = 0;
    virtual void setLayer(const std::string& layer) = 0;
    virtual void setLineType(const std::string& linetype) = 0;
    virtual void setLineTypeScale(double scale) = 0;
    virtual void setLineWeight(int lineWeight) = 0;
    virtual void setFillType(ZkGiFillType fillType) = 0;
    // The hatch pattern of filled primitives, with its scale and angle (radians).
    virtual void setFillPattern(const std::string& name, double scale = 1.0, double angle = 0.0) {
        ZkGiTraits t = traits();
        t.fillPattern = name;
        t.fillPatternScale = scale;
        t.fillPatternAngle = angle;
        setTraits(t);
    }
    // The traits in force now; every setter changes one field of them.
    virtual const ZkGiTraits& traits() const = 0;
    // Replaces all traits at once (the draw context restores a saved set this way).
    virtual void setTraits(const ZkGiTraits& traits) = 0;
};

class ZkGiWorldGeometry {
public:
    virtual ~ZkGiWorldGeometry() = default;

    // Primitives, in the coordinates of the current model transform. Each answers false when
    // it was not drawn (too few points, a null point list, a non-positive radius or height).
    virtual bool polyline(std::uint32_t nbPoints, const ZkGePoint3d* points) = 0;
    // A closed outline; filled when the fill trait says so.
    virtual bool polygon(std::uint32_t nbPoints, const ZkGePoint3d* points) = 0;
    // Closed outlines that are one area (a hatch's loops): filled, an outline inside an odd number
    // of the others is a hole, and outlines that overlap without one holding the other fill
    // together. A back end that knows no such areas draws each outline as a polygon (this
    // default). True when any was drawn.
    virtual bool region(const std::vector<std::vector<ZkGePoint3d>>& loops) {
        bool drew = false;
        for (const std::vector<ZkGePoint3d>& loop : loops)
            drew = polygon(static_cast<std::uint32_t>(loop.size()), loop.data()) || drew;
        return drew;
    }
    virtual bool circle(const ZkGePoint3d& center, double radius, const ZkGeVector3d& normal) = 0;
    // The arc from startVector (in the plane normal to `normal`) turning sweepAngle radians
    // counter-clockwise about the normal.
    virtual bool circularArc(const ZkGePoint3d& center, double radius, const ZkGeVector3d& normal,
                             const ZkGeVector3d& startVector, double sweepAngle) = 0;
    // Text whose baseline starts at position and runs along direction, in the plane normal to
    // `normal`; oblique slants the characters by that angle (radians) from upright, towards
    // the direction for a positive angle.
    virtual bool text(const ZkGePoint3d& position, const ZkGeVector3d& normal,
                      const ZkGeVector3d& direction, double height, const std::string& string,
                      double oblique = 0.0) = 0;

    // The model-transform stack: a push composes the matrix onto the current transform (it acts
    // first on what is drawn after it); a pop without a push is refused with false.
    virtual void pushModelTransform(const ZkGeMatrix3d& transform) = 0;
    virtual bool popModelTransform() = 0;
    virtual ZkGeMatrix3d modelTransform() const = 0;
};

class ZkGiWorldDraw {
public:
    virtual ~ZkGiWorldDraw() = default;
    virtual ZkGiWorldGeometry& geometry() = 0;
    virtual ZkGiSubEntityTraits& subEntityTraits() = 0;
};

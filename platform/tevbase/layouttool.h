#pragma once

#include "tevbase/dbobject.h"
#include "tevbase/impobj.h"
#include "zk/ge/vector.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ZkGeBoundBlock3d;
class ZkGeCurve3d;
class ZkGeMatrix3d;
struct ZkDbExtents;

// How a size given as one vector splits into its three dimensions: x is the first (width), y
// the second (height), z the third (length). Dimensions at or below the size tolerance are too
// small to be a size.
constexpr double kTevSizeTolerance = 1e-8;
// Keep flags of a size change: the dimension keeps its current value whatever the size says.
enum TevSizeKeepFlags : unsigned {
    kTevKeepWidth = 1u << 0,
    kTevKeepHeight = 1u << 1,
    kTevKeepLength = 1u << 2,
};
void tevSplitSize(const ZkGeVector3d& size, double* first, double* second, double* third);

// The geometry a layout tool is laid out on, handed out as a new object the caller owns: the
// tool's coordinate system and its connector points in world coordinates. A layout tool of the
// base has no path of its own, so its geometry gives no curve; tools laid out along a path
// answer it.
class TevLayoutGeometry {
public:
    TevLayoutGeometry() = default;
    virtual ~TevLayoutGeometry();
    TevLayoutGeometry(const TevLayoutGeometry&) = delete;
    TevLayoutGeometry& operator=(const TevLayoutGeometry&) = delete;

    // The path curve (the caller owns it); null when the geometry has none.
    virtual std::unique_ptr<ZkGeCurve3d> getCurve() const;

    std::vector<int32_t> connectorIndices;
    std::vector<ZkGePoint3d> connectorPoints;
};

// The implementation half of a layout tool: an object laid out along geometry, answering its
// extents and taking a size.
//
// A placed layout tool (the form its derived members take) also keeps a placement, that is a
// location, a rotation about its normal, a scale and the normal, which together make its
// coordinate system, and a list of connectors: each a connector index (1 and up, the number
// other objects connect by) and a point in the tool's own coordinates. Grips and stretch points
// are the location and the connector points.
//
// Filing: an unplaced tool files nothing of its own. A placed one files its placement and
// connectors. DWG: location Point3d, rotation Double, scale Scale3d, normal Vector3d, Int32
// count, then per connector Int32 index and Point3d point. DXF: 100 "TevImpLayoutTool", 10
// location, 50 rotation, 11 scale, 210 normal, 90 count, per connector 91 index and 12 point.
class TevImpLayoutTool : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevImpLayoutTool);

public:
    struct Connector {
        int32_t index = 0;
        ZkGePoint3d point; // in the tool's coordinates
        bool operator==(const Connector& o) const { return index == o.index && point == o.point; }
    };

    TevImpLayoutTool() = default;
    ~TevImpLayoutTool() override;

    bool isPlaced() const { return placed_; }

    // The object's extents in world coordinates; 1 (not implemented) here.
    virtual Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const;
    // Takes a size (split by tevSplitSize) with keep flags; 1 (not implemented) here.
    virtual Zkad::ErrorStatus setSize(const ZkGeVector3d& size, unsigned keepMask);

    // Placement. The setters follow the setter pattern and tell the owner the graphics changed.
    const ZkGePoint3d& location() const { return location_; }
    Zkad::ErrorStatus setLocation(const ZkGePoint3d& location);
    double rotation() const { return rotation_; }
    Zkad::ErrorStatus setRotation(double angle);
    const ZkGeScale3d& scale() const { return scale_; }
    // 3 for a factor of zero.
    Zkad::ErrorStatus setScale(const ZkGeScale3d& scale);
    const ZkGeVector3d& normal() const { return normal_; }
    // 3 for a zero vector; stored unit length.
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    // Tool coordinates to world: location, then the plane of the normal (arbitrary-axis rule),
    // the rotation about the normal and the scale.
    ZkGeMatrix3d coordSystem() const;
    // Takes the placement from a coordinate system of three perpendicular axes: the location,
    // the normal (the Z axis), the rotation and the lengths of the axes as the scale. A frame
    // whose axes turn the other way (a mirrored one) keeps its X axis through a negative X
    // scale. 3 for a frame whose axes are not perpendicular or have no length, or that holds a
    // number that is not finite or beyond the geometry's bound (zk/ge/finite.h).
    virtual Zkad::ErrorStatus setCoordSystem(const ZkGeMatrix3d& cs);

    // Connectors. 3 for an index below 1 or a point that is not usable (zk/ge/finite.h), 23 for
    // an index already used.
    Zkad::ErrorStatus addConnector(int32_t index, const ZkGePoint3d& point);
    // 3 for a point that is not usable, 22 when no connector has the index.
    Zkad::ErrorStatus setConnectorPoint(int32_t index, const ZkGePoint3d& point);
    Zkad::ErrorStatus removeConnector(int32_t index);
    const std::vector<Connector>& connectors() const { return connectors_; }

    // The connector indices of the geometry, in layout order (replacing the list's content).
    // 2 for a tool without placement.
    virtual Zkad::ErrorStatus getConnectorIndices(std::vector<int32_t>& indices) const;
    // The world point of a connector; 22 when no connector has the index.
    virtual Zkad::ErrorStatus getConnectorPoint(int32_t index, ZkGePoint3d& point) const;
    // The connector index at a layout position; 24 outside the list.
    virtual Zkad::ErrorStatus getConnectorIndexAt(int32_t layoutIndex, int32_t& index) const;
    // The geometry object; the caller owns it. Null for a tool without placement.
    virtual std::unique_ptr<TevLayoutGeometry> getLayoutGeometry() const;

    // The node protocol of a tool laid out along a curve: the ids of its nodes in node order
    // (appended), a node's world position and its coordinate system. A tool without nodes has
    // none: 1 (not implemented) here.
    virtual Zkad::ErrorStatus getNodeIds(std::vector<int32_t>& ids) const;
    virtual Zkad::ErrorStatus getNodePosition(int32_t nodeId, ZkGePoint3d& point) const;
    virtual Zkad::ErrorStatus getNodeCoordSystem(int32_t nodeId, ZkGeMatrix3d& cs) const;

    // World extents: the location and every connector point. 2 for a tool without placement.
    virtual Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const;
    // Carries the placement by a transform. 150 for a transform that is not a uniform scale of
    // a rigid motion, or that mirrors (a placement keeps a right-handed frame).
    virtual Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& xform);
    // What transformBy answers before it changes anything: 2 without a placement, 150 for a
    // transform it refuses, else 0. A family that does work of its own in transformBy asks it
    // first, so that a refused transform changes nothing.
    Zkad::ErrorStatus checkTransform(const ZkGeMatrix3d& xform) const;
    // Grip points: the location, then the connector points in layout order.
    virtual Zkad::ErrorStatus getGripPoints(std::vector<ZkGePoint3d>& points) const;
    // Grip 0 moves the whole tool (the other grips with it); any other grip moves its
    // connector. 24 for an index outside the grips (nothing moves).
    virtual Zkad::ErrorStatus moveGripPointsAt(const std::vector<int>& indices,
                                               const ZkGeVector3d& offset);
    // Stretch points: the connector points in layout order.
    virtual Zkad::ErrorStatus getStretchPoints(std::vector<ZkGePoint3d>& points) const;
    // Moves the connectors named; all of them together move the whole tool. 24 for an index
    // outside the list (nothing moves).
    virtual Zkad::ErrorStatus moveStretchPointsAt(const std::vector<int>& indices,
                                                  const ZkGeVector3d& offset);

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();
    // Reports each non-finite number (NaN, infinity) of the location, rotation, scale, normal
    // and connector points, one error per field; fixing puts the field's default back (origin,
    // 0, unit scale, Z axis; a connector point goes to the origin).
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void list(TevListWriter& out) const override;
    // Lengths (the location and the connector points) follow the unit scale with every
    // conversion, whether it carries a scale or not: they are places on the member's path, which
    // converts with every conversion, and the connectors must stay on it. (Sizes of the records
    // built on the tool are what a conversion without a scale leaves alone.)
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

protected:
    // A placed tool: location at the origin, no rotation, unit scale, normal along Z.
    struct Placed {};
    explicit TevImpLayoutTool(Placed) : placed_(true) {}

private:
    Zkad::ErrorStatus moveConnectors(const std::vector<size_t>& positions,
                                     const ZkGeVector3d& offset);

    bool placed_ = false;
    ZkGePoint3d location_;
    double rotation_ = 0.0;
    ZkGeScale3d scale_{1.0, 1.0, 1.0};
    ZkGeVector3d normal_{0.0, 0.0, 1.0};
    std::vector<Connector> connectors_;
};

// A class identifier: 16 bytes.
using TevClassId = std::array<uint8_t, 16>;
// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional, hex digits in either
// case) into an identifier; 3 for any other text (out untouched).
Zkad::ErrorStatus tevParseClassId(const std::string& text, TevClassId& out);

// The database half of a layout tool: an entity whose geometry questions its implementation
// answers. The entity protocol the derived members override lives here: extents, transform,
// grips and stretch, defaults, style and class identifier, and the erase and close hooks.
class TevDbLayoutTool : public TevDbEntity {
    ZK_RX_DECLARE_MEMBERS(TevDbLayoutTool);

public:
    TevDbLayoutTool() = default;
    explicit TevDbLayoutTool(int noImplementation) : TevDbEntity(noImplementation) {}

    // The implementation's extents (which the spatial index places the entity by).
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;
    // An anchored tool is moved by its anchor (tevbase/anchor.h), which keeps it on its
    // reference; any other is moved by the implementation.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& xform) override;
    // The placement as a coordinate system, and its extents in its own coordinates (the
    // location and the connector points), for the anchors.
    Zkad::ErrorStatus getEcs(ZkGeMatrix3d& ecs) const override;
    Zkad::ErrorStatus setEcs(const ZkGeMatrix3d& ecs) override;
    Zkad::ErrorStatus getExtentsWithoutPlacement(ZkGePoint3d& lo, ZkGePoint3d& hi) const override;
    virtual Zkad::ErrorStatus getGripPoints(std::vector<ZkGePoint3d>& points) const;
    // The flags are the host's drag flags; the layout tool does not use them.
    virtual Zkad::ErrorStatus moveGripPointsAt(const std::vector<int>& indices,
                                               const ZkGeVector3d& offset, int flags);
    virtual Zkad::ErrorStatus getStretchPoints(std::vector<ZkGePoint3d>& points) const;
    virtual Zkad::ErrorStatus moveStretchPointsAt(const std::vector<int>& indices,
                                                  const ZkGeVector3d& offset);
    // The implementation's defaults for this object.
    virtual Zkad::ErrorStatus setObjectDefaults();
    // The style of the object; the null id here.
    virtual ZkDbObjectId styleId() const { return ZkDbObjectId(); }
    // The geometry object of the implementation (the caller owns it); null when not open.
    virtual std::unique_ptr<TevLayoutGeometry> layoutGeometry() const;
    // The class identifier; 1 (none) here.
    virtual Zkad::ErrorStatus getClassID(TevClassId& id) const;

    // The hooks the database calls when the object is erased or closed; they do nothing here.
    Zkad::ErrorStatus subErase(bool erasing) override;
    void subClose() override;
};

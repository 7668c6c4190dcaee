#pragma once

#include "zk/db/object.h"
#include "zk/ge/vector.h"

#include <string>

class ZkGeMatrix3d;

// The extents of an entity: the world-axis box from a minimum to a maximum point. A new record
// is empty (its minimum lies above its maximum) until a point is added.
struct ZkDbExtents {
    ZkGePoint3d minPoint{1e300, 1e300, 1e300};
    ZkGePoint3d maxPoint{-1e300, -1e300, -1e300};

    ZkDbExtents() = default;
    ZkDbExtents(const ZkGePoint3d& minPt, const ZkGePoint3d& maxPt)
        : minPoint(minPt), maxPoint(maxPt) {}
    bool isEmpty() const {
        return minPoint.x > maxPoint.x || minPoint.y > maxPoint.y || minPoint.z > maxPoint.z;
    }
    void addPoint(const ZkGePoint3d& pt);
    void addExt(const ZkDbExtents& other);
    // The box of the eight transformed corners; an empty record stays empty.
    void transformBy(const ZkGeMatrix3d& mat);
};

// An object that lies in a block and is drawn. It sits on a layer, named.
class ZkDbEntity : public ZkDbObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbEntity);

public:
    ZkDbObjectId blockId() const { return ownerId(); }
    const std::string& layer() const { return layer_; }
    Zkad::ErrorStatus setLayer(const std::string& layer);
    // The entity's extents in world coordinates; 2 (nothing to measure) unless a class knows
    // its geometry.
    virtual Zkad::ErrorStatus getGeomExtents(ZkDbExtents& /*extents*/) const {
        return Zkad::eNotApplicable;
    }

    // Files the layer name. DXF: group 100 "ZkDbEntity", group 8 the layer.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    std::string layer_ = "0";
};

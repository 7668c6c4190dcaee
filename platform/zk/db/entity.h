#pragma once

#include "zk/db/object.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <string>

class ZkGeMatrix3d;
class ZkGiWorldDraw;

namespace ZkDb {
// Whether an entity is drawn.
enum Visibility { kVisible = 0, kInvisible = 1 };
} // namespace ZkDb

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
    // Traits every entity carries. A setter with doSubents set also gives the value to the
    // entity's sub-entities (classes that own some override the setter; none of the host's
    // entities here owns any: 3D polyline vertices are points and block references carry no
    // attributes).
    std::int16_t colorIndex() const { return color_; }
    virtual Zkad::ErrorStatus setColorIndex(std::int16_t color, bool doSubents = true);
    const std::string& linetype() const { return linetype_; }
    virtual Zkad::ErrorStatus setLinetype(const std::string& linetype, bool doSubents = true);
    double linetypeScale() const { return linetypeScale_; }
    virtual Zkad::ErrorStatus setLinetypeScale(double scale, bool doSubents = true);
    ZkDb::Visibility visibility() const { return visibility_; }
    virtual Zkad::ErrorStatus setVisibility(ZkDb::Visibility visibility, bool doSubents = true);

    // Draws the entity's geometry into wd; the caller has set the sub-entity traits from the
    // entity's own. False when the class has nothing to draw.
    virtual bool worldDraw(ZkGiWorldDraw* /*wd*/) const { return false; }
    // Moves the entity by a matrix; 2 unless a class knows its geometry.
    virtual Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& /*transform*/) {
        return Zkad::eNotApplicable;
    }
    // The entity's extents in world coordinates; 2 (nothing to measure) unless a class knows
    // its geometry.
    virtual Zkad::ErrorStatus getGeomExtents(ZkDbExtents& /*extents*/) const {
        return Zkad::eNotApplicable;
    }

    // Highlighting: a display state of the entity in the editor, never filed or copied. An
    // entity may be highlighted while open for read; unhighlighting one that is not
    // highlighted changes nothing. The sub-entity path is empty here: the whole entity.
    Zkad::ErrorStatus highlight() const {
        highlighted_ = true;
        return Zkad::eOk;
    }
    Zkad::ErrorStatus unhighlight() const {
        highlighted_ = false;
        return Zkad::eOk;
    }
    bool isHighlighted() const { return highlighted_; }

    // Files the layer name, then the colour index (Int16), linetype (String), linetype scale
    // (Double) and visibility (Int16); data of the first format (ZkDbDwgFiler::dataFormat 1)
    // holds the layer only and reads with the traits at their defaults. DXF: group 100
    // "ZkDbEntity", group 8 the layer, then 62 the colour, 6 the linetype, 48 the linetype scale
    // and 60 the visibility, each written only away from its default. A trait outside what its
    // setter takes is refused (DWG: eFilerError; DXF: 3) and the entity stays as it was.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    std::string layer_ = "0";
    std::int16_t color_ = 256; // by layer
    std::string linetype_ = "ByLayer";
    double linetypeScale_ = 1.0;
    ZkDb::Visibility visibility_ = ZkDb::kVisible;
    mutable bool highlighted_ = false;
};

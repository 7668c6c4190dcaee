#pragma once

#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/classrecord.h"
#include "tevbase/collection.h"
#include "tevbase/impobj.h"
#include "tevbase/segment2d.h"
#include "zk/db/objectid.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TevbDbESpace;
class ZkDbDatabase;
struct ZkGePoint3d;

// Surface type codes: the default of a boundary surface, of the floor and of the ceiling.
// Surfaces of types 2 to 5 are never linked to a neighbouring space.
constexpr uint32_t kTevbSurfaceTypeDefault = 1;
constexpr uint32_t kTevbSurfaceTypeFloor = 101;
constexpr uint32_t kTevbSurfaceTypeCeiling = 202;
// The part-data field that holds a surface's persistent id.
constexpr int32_t kTevbSurfaceIdProperty = 970;

// An opening (door or window) of a space surface: a rectangle in the surface's vertical plane,
// startOffset along the surface from its start, baseHeight above the floor, width x height.
// Types 200 and 201 are doors; every other type counts as a window for its defaults, and types
// 1, 2, 100 and 101 are the window types proper.
class TevbESpaceSurfaceComponent : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbESpaceSurfaceComponent);

public:
    TevbESpaceSurfaceComponent();
    ~TevbESpaceSurfaceComponent() override;

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG: the version word; height, width, baseHeight, startOffset; name; type (UInt32);
    // styleId (hard pointer); the part data; extraFlag; the flag byte. DXF (not to a DXF file):
    // the same values in groups.
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    double getHeight() const { return height_; }
    double getWidth() const { return width_; }
    double getBaseHeight() const { return baseHeight_; }
    double getStartOffset() const { return startOffset_; }
    const std::string& getName() const { return name_; }
    uint32_t getType() const { return type_; }
    ZkDbObjectId getStyleId() const { return styleId_; }
    bool getExtraFlag() const { return extraFlag_; }
    uint8_t getFlags() const { return flags_; }
    Zkad::ErrorStatus setHeight(double v);
    Zkad::ErrorStatus setWidth(double v);
    Zkad::ErrorStatus setBaseHeight(double v);
    Zkad::ErrorStatus setStartOffset(double v);
    Zkad::ErrorStatus setType(uint32_t type);
    Zkad::ErrorStatus setName(const std::string& name);
    Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id);
    // Scales width and height alike so that their product becomes area: 3 for an area of 0
    // (within the point tolerance) and for an opening without area to scale.
    Zkad::ErrorStatus setOpeningArea(double area);
    // The door or window style dictionary's default style of db; 15 when the drawing offers no
    // such dictionary. Other types keep their style.
    Zkad::ErrorStatus setDefaultStyle(ZkDbDatabase* db, int availabilityFlag);
    bool isWindowType() const;
    bool isDoorType() const;
    TevbPartCatalogData* getPartData() { return data(); }
    const TevbPartCatalogData* getPartData() const { return data(); }

private:
    // The plain DXF groups, in their order (base/dxfgroups.h).
    template <class Self, class Visit> static void dxfGroups(Self& self, Visit&& visit);
    TevbPartCatalogData* data() const { return partData_.of(this); }

    TevbHeldPartData partData_;
    double height_ = 0.0;
    double width_ = 0.0;
    double baseHeight_ = 0.0;
    double startOffset_ = 0.0;
    std::string name_;
    uint32_t type_ = 2;
    ZkDbObjectId styleId_;
    bool extraFlag_ = false;
    uint8_t flags_ = 0;
};

// A bounding surface of an engineering space: one segment of the space's boundary (or the floor
// or the ceiling), with a name, a type, a thickness, a height of its own when overridden, a
// style, part data holding its persistent surface id, a link to the matching surface of a
// neighbouring space and its openings, kept sorted by start offset.
class TevbESpaceSurface : public TevGeSegment2d {
    TEV_RX_DECLARE_MEMBERS(TevbESpaceSurface);

public:
    // Bit of the flag byte: the surface's own height is used instead of the space's.
    static constexpr uint8_t kHeightOverrideBit = 0x02;

    TevbESpaceSurface();
    TevbESpaceSurface(const ZkGePoint2d& start, const ZkGePoint2d& end, double bulge = 0.0);
    ~TevbESpaceSurface() override;

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG after the segment: the version word; height; openings; part data; linked space (soft
    // pointer); linked surface id (Int32); name; type (UInt32); style (hard pointer);
    // thickness; a reserved double (0.0); the flag byte. The surface-id field is ensured after
    // the part data is read.
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // The second piece loses its link, id and name; openings go to the piece they start on.
    std::unique_ptr<TevGeSegment2d> split(double d) override;
    // The other surface's openings move over behind this one's length; links merge.
    Zkad::ErrorStatus join(const TevGeSegment2d& other) override;

    virtual Zkad::ErrorStatus setFloorDefaults(ZkDbDatabase* db);
    virtual Zkad::ErrorStatus setCeilingDefaults(ZkDbDatabase* db);

    // The surface's own height when overridden, else the owning space's total height (0 without
    // an owning space).
    double getEffectiveHeight() const;
    double getHeight() const { return height_; }
    Zkad::ErrorStatus setHeight(double height);
    bool isHeightOverridden() const { return (flags_ & kHeightOverrideBit) != 0; }
    // Switching the override off also sets the height to 0.
    Zkad::ErrorStatus setHeightOverridden(bool on);
    // Only with the height overridden (3 otherwise): height = area / length; 404 for a segment
    // of no length.
    Zkad::ErrorStatus setSurfaceArea(double area);
    double getThickness() const { return thickness_; }
    Zkad::ErrorStatus setThickness(double thickness);
    uint32_t getType() const { return type_; }
    // A new type 2 to 5 also clears the link.
    Zkad::ErrorStatus setType(uint32_t type);
    const std::string& getName() const { return name_; }
    Zkad::ErrorStatus setName(const std::string& name);
    ZkDbObjectId getStyleId() const { return styleId_; }
    Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id);
    uint8_t getFlags() const { return flags_; }

    // The link to a neighbour's surface. setLink refuses (3) for types 2 to 5 and for a space
    // without a surface id; a null space clears the link (surface id -1).
    Zkad::ErrorStatus getLink(ZkDbObjectId& spaceId, int32_t& surfaceId) const;
    Zkad::ErrorStatus setLink(const ZkDbObjectId& spaceId, int32_t surfaceId);
    bool hasLink() const { return !linkedSpaceId_.isNull(); }

    // The persistent id: -1 when the part data holds no integer id field.
    int32_t getSurfaceId() const;
    // Creates the id field when missing; 3 when the field holds another kind of value.
    Zkad::ErrorStatus setSurfaceId(int32_t id);
    // Creates the id field (-1) when the part data lacks it.
    Zkad::ErrorStatus ensureSurfaceIdField();

    ZkDbObjectId getOwnerSpaceId() const { return ownerSpaceId_; }
    void setOwnerSpaceId(const ZkDbObjectId& id) { ownerSpaceId_ = id; }
    // The engineering space the surface belongs to: its owning database object when that is a
    // space, null for a free-standing surface or one held by any other object.
    TevbDbESpace* getOwnerSpace() const;

    int32_t getOpeningCount() const { return openings_.count(); }
    TevbESpaceSurfaceComponent* getOpening(int32_t i);
    const TevbESpaceSurfaceComponent* getOpening(int32_t i) const;
    // Inserts before the first opening that starts farther along; returns the position.
    int32_t insertOpening(TevbESpaceSurfaceComponent* opening);
    // Appends a new opening of the type, placed after the others (the gap of the last two
    // repeats); 0.
    Zkad::ErrorStatus addOpening(uint32_t type);
    // Inserts a new opening of these values in its place; its position is returned in index.
    Zkad::ErrorStatus addOpeningAt(double height, double width, double baseHeight,
                                   double startOffset, int32_t& index);
    std::string makeUniqueOpeningName() const;
    // Takes opening i out: detachOpening hands it to the caller, removeOpening deletes it; 24
    // outside the list.
    Zkad::ErrorStatus detachOpening(int32_t i, TevbESpaceSurfaceComponent*& out);
    Zkad::ErrorStatus removeOpening(int32_t i);
    // Gives the linked surface this surface's type, style, height, thickness, openings and part
    // data; the partner keeps its own surface id. Always 0.
    Zkad::ErrorStatus copyToLinkedSurface();
    // The four corners of the surface (start, end, end raised, start raised), and of an
    // opening, in the space's own coordinate system. 15 for an opening without owning space.
    Zkad::ErrorStatus getOutlinePoints(std::array<ZkGePoint3d, 4>& out) const;
    Zkad::ErrorStatus getOpeningPoints(const TevbESpaceSurfaceComponent& opening,
                                       std::array<ZkGePoint3d, 4>& out) const;

    TevbPartCatalogData* getPartData() { return data(); }
    const TevbPartCatalogData* getPartData() const { return data(); }

private:
    // The plain DXF groups, in their order (base/dxfgroups.h).
    template <class Self, class Visit> static void dxfGroups(Self& self, Visit&& visit);
    TevbPartCatalogData* data() const { return partData_.of(this); }
    void mergeLinksOnJoin(const TevbESpaceSurface& other);

    TevNamedCollection openings_;
    TevbHeldPartData partData_;
    double height_ = 0.0;
    ZkDbObjectId linkedSpaceId_;
    int32_t linkedSurfaceId_ = -1;
    std::string name_;
    uint32_t type_ = kTevbSurfaceTypeDefault;
    ZkDbObjectId styleId_;
    double thickness_ = 0.0;
    uint8_t flags_ = 0;
    ZkDbObjectId ownerSpaceId_;
};

#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tevbase/classrecord.h"
#include "tevbase/impobj.h"
#include "zk/db/objectid.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <string>

class ZkDbDatabase;

// The three records a block-based part is made of. A view definition names the block shown for
// some viewing directions and display representations; a part connector is one connection point
// in the part's own coordinates; an annotation block is one block placed with a part for
// annotation. They are embedded records, filed inside their owner's collection.
//
// Every setter answers 0 unless told otherwise and marks the record modified only when the value
// changes. The single-flag setters take 1 for on and any other value for off.

// A flag of a record's flag word (flags_): GET answers whether BIT is set; SET(1) sets it and
// SET of any other value clears it, through the record's setFlag.
#define TEVB_RECORD_FLAG(GET, SET, BIT)                                                            \
    bool GET() const {                                                                             \
        return (flags_ & (BIT)) != 0;                                                              \
    }                                                                                              \
    Zkad::ErrorStatus SET(int32_t on) {                                                            \
        return setFlag(BIT, on);                                                                   \
    }

// A view definition. Flags: 0x1 applies to every representation, 0x2 scaled by the annotation
// scale over the reference scale, 0x4 uses its own scale, 0x8 keeps texts horizontal, 0x10 keeps
// texts readable, 0x20 an annotation template; 0x40/0x80/0x100/0x200 the symbol shape 0, 1, 2,
// -1 (one at a time); 0x400/0x800/0x1000 the view kind 0, 1, 2 (one at a time).
//
// DWG: version word; hard pointer block; UInt32 direction mask; name; representation name;
// UInt32 flags; Scale3d scale; description (from version 31); Double reference scale (from
// version 32). DXF: 341 block, 90 mask, 2 name, 3 representation name, 91 flags, 15 scale,
// 4 description, 40 reference scale.
class TevbMvPartViewDef : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbMvPartViewDef);

public:
    TevbMvPartViewDef() = default;
    ~TevbMvPartViewDef() override;

    const ZkDbObjectId& getBlockId() const { return blockId_; }
    // The null id clears the block. Another id must open as a block: its open failure is
    // answered, a block of an external reference is refused with 35.
    Zkad::ErrorStatus setBlockId(const ZkDbObjectId& id);

    // View index 0 to 6 (+Z, -Z, -Y, +Y, -X, +X, other); false for any other index.
    bool hasViewDirection(int32_t viewIndex) const;
    // 3 for an index outside 0 to 6. Clearing marks the record modified even when the bit was
    // clear already.
    Zkad::ErrorStatus setViewDirection(int32_t viewIndex, bool on);
    // Marks the record modified; the mask becomes all seven directions or none.
    Zkad::ErrorStatus setAllViewDirections(bool on);
    uint32_t getViewDirectionMask() const { return mask_; }

    // The stored name, or the block's name when none is stored: 3 when there is no block or it
    // does not open (out untouched).
    Zkad::ErrorStatus getName(std::string& out) const;
    Zkad::ErrorStatus setName(const std::string& name);
    const std::string& getDisplayRepName() const { return repName_; }
    Zkad::ErrorStatus setDisplayRepName(const std::string& name);
    const std::string& getDescription() const { return description_; }
    Zkad::ErrorStatus setDescription(const std::string& text);
    const ZkGeScale3d& getScale() const { return scale_; }
    Zkad::ErrorStatus setScale(const ZkGeScale3d& scale);
    double getReferenceScale() const { return referenceScale_; }
    Zkad::ErrorStatus setReferenceScale(double scale);
    // The base point of the record's block, read or set through the block itself: 3 when there
    // is no block or it does not open (for read, or for write), out untouched.
    Zkad::ErrorStatus getBlockOrigin(ZkGePoint3d& out) const;
    Zkad::ErrorStatus setBlockOrigin(const ZkGePoint3d& origin);

    uint32_t flagWord() const { return flags_; }
    TEVB_RECORD_FLAG(appliesToAllReps, setAppliesToAllReps, 0x1u)
    TEVB_RECORD_FLAG(usesAnnotationScale, setUsesAnnotationScale, 0x2u)
    TEVB_RECORD_FLAG(usesOwnScale, setUsesOwnScale, 0x4u)
    TEVB_RECORD_FLAG(keepsTextHorizontal, setKeepsTextHorizontal, 0x8u)
    TEVB_RECORD_FLAG(keepsTextReadable, setKeepsTextReadable, 0x10u)
    TEVB_RECORD_FLAG(isAnnotation, setIsAnnotation, 0x20u)

    // Symbol shape: 0 rectangular, 1 round, 2 oval, -1; -3 when none is set (any shape).
    int32_t getKind() const;
    bool isKind(int32_t shape) const;
    // Marks the record modified and leaves exactly the shape's bit set; any other value clears
    // all four.
    Zkad::ErrorStatus setKind(int32_t shape);

    // The view kind 0, 1 or 2 into out and 0; 2 (out untouched) when none is set.
    Zkad::ErrorStatus getViewKind(int32_t& out) const;
    bool hasViewKind() const;
    // 3 for a kind other than 0 to 2; a kind set already changes nothing.
    Zkad::ErrorStatus setViewKind(int32_t kind);
    Zkad::ErrorStatus clearViewKind();

    // The copy: 3 from another class; the fields, the block through setBlockId.
    TEVB_DECLARE_FILED_LEVEL(32);
    TEVB_DECLARE_DXF_GROUPS();
    // Reports (and, when fixing, nulls) a block that is not a block of the owner's drawing.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // Shallow: 192 for a null block. Deep: 192 without an owning object or when the block is not
    // a block of the owner's drawing.
    Zkad::ErrorStatus validate(bool deep) const override;
    // The name under two labels; with a block, the block, the scale and the annotation flag.
    void list(TevListWriter& out) const override;
    // A conversion that carries a scale scales the reference scale by it, so that an annotation
    // block keeps its drawn size against the drawing's annotation scale in the new units.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    Zkad::ErrorStatus setFlag(uint32_t bit, int32_t on);

    ZkDbObjectId blockId_;
    uint32_t mask_ = 0;
    std::string name_;
    std::string repName_;
    uint32_t flags_ = 0;
    ZkGeScale3d scale_{1.0, 1.0, 1.0};
    std::string description_;
    double referenceScale_ = 1.0;
};

// A part connector.
//
// DWG: version word; hard pointer profile definition; Double rotation; Point3d position;
// Vector3d direction; hard pointer fitting definition; name; UInt16 domain; Vector3d up vector
// and UInt16 system type (both from version 33). DXF: 341 profile definition, 50 rotation,
// 10 position, 11 direction, 342 fitting definition, 3 name, 63 domain, 12 up vector, 64 system
// type.
class TevbMvPartConnector : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbMvPartConnector);

public:
    TevbMvPartConnector() = default;
    ~TevbMvPartConnector() override;

    // The stored position, or, when a fitting definition is set and opens and has exactly two
    // connections a distance d apart (d not zero), the stored position moved d along the
    // direction.
    ZkGePoint3d getPosition() const;
    const ZkGePoint3d& getStoredPosition() const { return position_; }
    Zkad::ErrorStatus setPosition(const ZkGePoint3d& point);
    const ZkGeVector3d& getDirection() const { return direction_; }
    Zkad::ErrorStatus setDirection(const ZkGeVector3d& direction);
    // The zero vector when none is set; a perpendicular of the direction when the stored one is
    // parallel to it; else the stored one.
    ZkGeVector3d getUpVector() const;
    // 3 (nothing changes) for a vector parallel to the direction; stored as given otherwise.
    Zkad::ErrorStatus setUpVector(const ZkGeVector3d& up);
    double getRotation() const { return rotation_; }
    Zkad::ErrorStatus setRotation(double rotation);
    // The profile definition of the fitting definition's connection nearest getPosition's point
    // when the fitting definition opens and names one; else the stored profile id.
    ZkDbObjectId getProfileId() const;
    // Marks the record modified and stores the id; its class is not checked.
    Zkad::ErrorStatus setProfileId(const ZkDbObjectId& id);
    const ZkDbObjectId& getFittingDefId() const { return fittingDefId_; }
    // A non-null id that does not open as a fitting definition is refused with 34.
    Zkad::ErrorStatus setFittingDefId(const ZkDbObjectId& id);
    const std::string& getName() const { return name_; }
    Zkad::ErrorStatus setName(const std::string& name);
    uint16_t getDomain() const { return domain_; }
    Zkad::ErrorStatus setDomain(uint16_t domain);
    uint16_t getSystemType() const { return systemType_; }
    Zkad::ErrorStatus setSystemType(uint16_t type);

    TEVB_DECLARE_FILED_LEVEL(30);
    TEVB_DECLARE_DXF_GROUPS();
    // Reports (and, when fixing, nulls) a profile id that is not a profile definition and a
    // fitting id set to something that is not a fitting definition.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The profile definition, then the fitting definition.
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus validate(bool deep) const override;
    void list(TevListWriter& out) const override;
    // Scales the position.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    ZkDbObjectId fittingDefId_;
    ZkDbObjectId profileId_;
    double rotation_ = 0.0;
    ZkGePoint3d position_;
    ZkGeVector3d direction_{1.0, 0.0, 0.0};
    ZkGeVector3d upVector_{0.0, 0.0, 0.0};
    std::string name_;
    uint16_t domain_ = 0;
    uint16_t systemType_ = 0;
};

// An annotation block placed with a part. Flags: 0x1 shown, 0x2 scaled by the annotation scale
// over the reference scale, 0x4 also by the part's scale, 0x8 keeps texts horizontal, 0x10 keeps
// texts readable, 0x20 the position follows the annotation scale.
//
// The stored annotation scale starts at 0.0, which the position's scaling reads as "none": a
// record never given one keeps its position as stored.
//
// DWG: version word; hard pointer block; Point3d position; Vector3d normal; Double rotation;
// UInt32 flags; Double reference scale and Double stored annotation scale (both from version
// 31). DXF: 341 block, 10 position, 11 normal, 50 rotation, 90 flags, 40 reference scale, 41
// stored annotation scale.
class TevbMvPartAnnotationBlock : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbMvPartAnnotationBlock);

public:
    TevbMvPartAnnotationBlock() = default;
    ~TevbMvPartAnnotationBlock() override;

    const ZkDbObjectId& getBlockId() const { return blockId_; }
    // A non-null id must open as a block (its failure answered) that is not an external
    // reference (35).
    Zkad::ErrorStatus setBlockId(const ZkDbObjectId& id);
    // Without flag 0x20 the stored position; with it, the stored position scaled about the
    // origin by the current drawing's annotation scale over the stored one (1 when either is 0).
    ZkGePoint3d getPosition() const;
    const ZkGePoint3d& getStoredPosition() const { return position_; }
    // With flag 0x20 the point is first scaled back to the stored annotation scale, so that
    // getPosition gives it back while the annotation scale stays.
    Zkad::ErrorStatus setPosition(const ZkGePoint3d& point);
    const ZkGeVector3d& getNormal() const { return normal_; }
    // Stored normalised.
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    double getRotation() const { return rotation_; }
    Zkad::ErrorStatus setRotation(double rotation);
    double getReferenceScale() const { return referenceScale_; }
    Zkad::ErrorStatus setReferenceScale(double scale);
    double getStoredAnnotationScale() const { return annotationScale_; }

    uint32_t flagWord() const { return flags_; }
    TEVB_RECORD_FLAG(isShown, setShown, 0x1u)
    TEVB_RECORD_FLAG(usesAnnotationScale, setUsesAnnotationScale, 0x2u)
    TEVB_RECORD_FLAG(usesPartScale, setUsesPartScale, 0x4u)
    TEVB_RECORD_FLAG(keepsTextHorizontal, setKeepsTextHorizontal, 0x8u)
    TEVB_RECORD_FLAG(keepsTextReadable, setKeepsTextReadable, 0x10u)
    bool followsAnnotationScale() const { return (flags_ & 0x20u) != 0; }
    // Records the annotation scale of the record's drawing first: its own, else `drawing` (the
    // drawing a record in none is made for, whose scale placed it), else the current one.
    Zkad::ErrorStatus setFollowsAnnotationScale(int32_t on, const ZkDbDatabase* drawing = nullptr);
    // Marks the record modified and clears every flag.
    Zkad::ErrorStatus clearFlags();

    TEVB_DECLARE_FILED_LEVEL(31);
    TEVB_DECLARE_DXF_GROUPS();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus validate(bool deep) const override;
    // Scales the stored position; a conversion that carries a scale also takes the drawing's
    // annotation scale as the stored one and scales the reference scale.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    Zkad::ErrorStatus setFlag(uint32_t bit, int32_t on);

    ZkDbObjectId blockId_;
    ZkGePoint3d position_;
    ZkGeVector3d normal_{0.0, 0.0, 0.0};
    double rotation_ = 0.0;
    uint32_t flags_ = 0;
    double referenceScale_ = 1.0;
    double annotationScale_ = 0.0;
};

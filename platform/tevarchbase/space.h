#pragma once

#include "tevbase/dbpair.h"
#include "tevbase/dictrecord.h"
#include "tevbase/layouttool.h"
#include "tevbase/segment2d.h"

#include <cstdint>
#include <memory>
#include <vector>

// The architectural base library: spaces (a boundary of segment rings in the space's own
// coordinate system, a height with the values below and above it, a style, base items) and
// space styles. Modules derive their own spaces and styles from these pairs.

// A layout tool laid out as a cell; it adds nothing of its own to the layout tool.
class TevImpCellLayoutTool : public TevImpLayoutTool {
    ZK_RX_DECLARE_MEMBERS(TevImpCellLayoutTool);

public:
    TevImpCellLayoutTool() : TevImpLayoutTool(Placed{}) {}
};

class TevDbCellLayoutTool : public TevDbLayoutTool {
    ZK_RX_DECLARE_MEMBERS(TevDbCellLayoutTool);

public:
    TevDbCellLayoutTool() = default;
    explicit TevDbCellLayoutTool(int noImplementation) : TevDbLayoutTool(noImplementation) {}
};

// The data of a space. The boundary profile holds the segments of the space's rings (a module's
// space may keep segments of its own class there; they are filed as that class). Area kinds:
// 1 is the net area of the boundary (the outer ring less the holes); every kind answers it.
class TevImpSpace : public TevImpCellLayoutTool {
    ZK_RX_DECLARE_MEMBERS(TevImpSpace);

public:
    TevImpSpace();
    ~TevImpSpace() override;

    // Null for a space without boundary.
    const TevSegmentProfile* getProfile() const { return profile_.get(); }
    TevSegmentProfile* getProfile() { return profile_.get(); }
    // Keeps a copy of profile (each segment of its own class); an empty profile removes the
    // boundary. 3 for a ring that is not closed (checked by the copy).
    virtual Zkad::ErrorStatus setProfile(const TevSegmentProfile& profile);
    // The same, then the height.
    virtual Zkad::ErrorStatus setProfile(const TevSegmentProfile& profile, double height);

    double getArea(int kind) const;
    double getHeight() const { return height_; }
    // 3 for a height that is not finite.
    Zkad::ErrorStatus setHeight(double height);
    // The values below (a floor's thickness) and above (a ceiling's) the height.
    double getHeightBelow() const { return below_; }
    Zkad::ErrorStatus setHeightBelow(double v);
    double getHeightAbove() const { return above_; }
    Zkad::ErrorStatus setHeightAbove(double v);

    virtual ZkDbObjectId getStyleId() const { return styleId_; }
    virtual Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id);
    // The reference that precedes the style (a boundary object the space follows).
    ZkDbObjectId getBaseReference() const { return baseReference_; }
    Zkad::ErrorStatus setBaseReference(const ZkDbObjectId& id);
    virtual bool hasNoBaseReference() const { return baseReference_.isNull(); }
    const std::vector<ZkDbObjectId>& getBaseItems() const { return baseItems_; }
    Zkad::ErrorStatus addBaseItem(const ZkDbObjectId& id);

    // The object this one was copied from, while the copy is new; not filed.
    ZkDbObjectId getCopySource() const { return copySource_; }
    void setCopySource(const ZkDbObjectId& id) { copySource_ = id; }

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG after the layout tool: the version word; Bool whether a boundary follows and the
    // boundary; height, below, above (doubles); base reference and style (hard pointers); the
    // base items (a count bounded by the stream, then hard pointers).
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    void list(TevListWriter& out) const override;
    // Lengths of the boundary and the three heights follow the conversion's length factor with
    // every conversion, as the engineering space's surfaces and openings and the zone's boundary
    // offset follow theirs: a space keeps one size with its openings.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // Carries the placement by a transform as the layout tool does, but a scale is taken into
    // the space's lengths (through convertUnits, so the boundary, the heights and what a derived
    // space keeps of its own, its surfaces and openings, grow alike) while the placement keeps
    // the scale it had: the space then draws as before and its area, volume and surfaces
    // answer what it draws. A move or a turn changes no length.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& xform) override;

private:
    void adopt(std::unique_ptr<TevSegmentProfile> profile);

    std::unique_ptr<TevSegmentProfile> profile_;
    double height_ = 0.0;
    double below_ = 0.0;
    double above_ = 0.0;
    ZkDbObjectId baseReference_;
    ZkDbObjectId styleId_;
    std::vector<ZkDbObjectId> baseItems_;
    ZkDbObjectId copySource_;
};

class TevDbSpace : public TevDbCellLayoutTool {
    ZK_RX_DECLARE_MEMBERS(TevDbSpace);

public:
    // Creates and attaches a TevImpSpace.
    TevDbSpace();
    // Attaches nothing: a derived class attaches its own implementation, which is filed.
    explicit TevDbSpace(int /*noImplementation*/) : TevDbCellLayoutTool(1) {}

    // The implementation is filed in place after the layout tool's level, without a class id:
    // the database class decides its implementation's class.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;

    // Copies the other space's data and remembers it as this object's copy source.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    ZkDbObjectId styleId() const override;
    // The space's plane normal (the placement's).
    ZkGeVector3d spaceNormal() const;
};

// The drawing's space pair as the module's space classes use it: the derived shell's integer
// form attaches nothing and the implementation it attaches is still filed.
template <> struct TevDbShellBaseAttachesNothing<TevDbSpace> : std::true_type {};

// The settings of a space style: a default height, three modes, a thickness, the target,
// smallest and largest areas, widths and depths.
class TevImpSpaceStyle : public TevImpDictRecord {
    ZK_RX_DECLARE_MEMBERS(TevImpSpaceStyle);

public:
    TevImpSpaceStyle();

    enum DoubleValue {
        kDefaultHeight, kThickness, kTargetArea, kMinimumArea, kMaximumArea, kDefaultWidth,
        kMinimumWidth, kMaximumWidth, kDefaultDepth, kMinimumDepth, kMaximumDepth, kDoubleCount
    };
    enum IntValue { kCalculationMode, kShapeMode, kNamingMode, kIntCount };
    double getValue(DoubleValue which) const { return doubles_[which]; }
    Zkad::ErrorStatus setValue(DoubleValue which, double v);
    int32_t getMode(IntValue which) const { return ints_[which]; }
    Zkad::ErrorStatus setMode(IntValue which, int32_t v);

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG after the record: the version word; the three modes (Int32); the eleven doubles.
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    double doubles_[kDoubleCount] = {};
    int32_t ints_[kIntCount] = {};
};

class TevDbSpaceStyle : public TevDbDictRecord {
    ZK_RX_DECLARE_MEMBERS(TevDbSpaceStyle);

public:
    TevDbSpaceStyle();
    explicit TevDbSpaceStyle(int /*noImplementation*/) : TevDbDictRecord(1) {}

    // Filed as the space's implementation is.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;

    // The settings, read from the implementation; 0 when not open.
    double getValue(TevImpSpaceStyle::DoubleValue which) const;
    int32_t getMode(TevImpSpaceStyle::IntValue which) const;
    Zkad::ErrorStatus setValue(TevImpSpaceStyle::DoubleValue which, double v);
    Zkad::ErrorStatus setMode(TevImpSpaceStyle::IntValue which, int32_t v);
};

template <> struct TevDbShellBaseAttachesNothing<TevDbSpaceStyle> : std::true_type {};

// Enters the library's classes in the class dictionary (once).
void tevInitArchClasses();

#pragma once

#include "tessaly45/flex/multisegment.h"
#include "tessaly45/flex/multisegmentstyle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TevbPartCatalogData;

// The flexible ducts and pipes: multi-segment members that add a flex pattern, the figure the
// one-line and two-line views draw along the run. Each run keeps two pattern settings, one for
// single-line and one for double-line display, each a pattern code and a spacing. Pattern -1 is
// no pattern; 0 to 6 select a figure; other codes are kept and draw nothing. A spacing is never
// negative; 0 stands for the drawing's annotation scale. Both families come from one row each
// of flexfamilies.def.
//
// DWG after the multi-segment's data: version word; from version 31 UInt16 single-line
// pattern, Double spacing, UInt16 double-line pattern, Double spacing (a pattern filed as 7 or
// more reads as the value - 65536, so 65535 is -1); older runs keep the defaults 5, 0, 4, 0. A
// negative spacing in the file reads as 0: no setter stores one.
// DXF (not for a file filer): 100 "TevbImp<F>", 170, 63 single-line pattern (signed 16 bits),
// 40 its spacing, 64 double-line pattern, 41 its spacing, read through the setters.
//
// The styles are multi-segment styles that hold part catalog data. DWG after the multi-segment
// style's data: version word, the part data (embedded); a version-30 style carries four flex
// values after it that are read and dropped.

// What one family is made of; the table runs in the order of flexfamilies.def.
struct TevbFlexFamily {
    const char* dbClass;         // "TevbDbDuctFlex"
    const char* styleClass;      // "TevbDbDuctFlexStyle"
    const char* typeWord;        // "DUCTFLEX", also the family's default layer key
    const char* styleDictionary; // "TEVB_DUCTFLEX_STYLES"
    const char* classification;  // "DuctFlex Type"
};
const TevbFlexFamily* tevbFlexFamilies();
size_t tevbFlexFamilyCount();

// The pattern a new run shows.
constexpr int32_t kTevbFlexDefaultSingleLinePattern = 5;
constexpr int32_t kTevbFlexDefaultDoubleLinePattern = 4;

// The data both families add to the chain.
class TevbImpFlexRun : public TevbImpMultiSegment {
public:
    TevbImpFlexRun();
    ~TevbImpFlexRun() override;

    int32_t getSingleLinePattern() const { return singlePattern_; }
    double getSingleLineSpacing() const { return singleSpacing_; }
    int32_t getDoubleLinePattern() const { return doublePattern_; }
    double getDoubleLineSpacing() const { return doubleSpacing_; }
    // A changed value is stored (asking for write access first); a negative spacing as 0. 0.
    Zkad::ErrorStatus setSingleLinePattern(const int32_t& code);
    Zkad::ErrorStatus setDoubleLinePattern(const int32_t& code);
    Zkad::ErrorStatus setSingleLineSpacing(double spacing);
    Zkad::ErrorStatus setDoubleLineSpacing(double spacing);
    // The pattern of the run's haloed lines: the double-line pattern and its spacing.
    int32_t haloedPattern(double& spacing) const override;
    // The run's lines for another object's display, as its family's haloed-line representation
    // and the properties it takes for the run decide (flexdisplays.cpp): none without a drawing,
    // display configuration or representation, nor while the configuration does not use that
    // representation for the family (unless the members' draw-mode override is on or the body
    // cache is off). The body (component 0, or the pattern in component 4 when there is one)
    // gives the run's own lines (kind 1); a shown insulation component 8 gives every segment's
    // lines grown by the insulation (kind 0). mode: a set of at most one line is split.
    TevbHaloedLines* getDisplayHaloedLines(const ZkGeVector3d& viewDirection, bool& fromCache,
                                           ZkGeMatrix3d xform, int32_t mode) override;

    // The chain's copy; 3 (after it) when other is of another family.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 31; }
    int getCurrentVersion() const override { return 45; }
    // The chain's conversion; both spacings scaled by the X factor.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // The chain's lines, then the system definition, the style and the two patterns (a zero
    // spacing listed as the drawing's annotation scale).
    void list(TevListWriter& out) const override;

protected:
    // Filing of the four pattern values (after the family's version word).
    template <class Self, class Io> static Zkad::ErrorStatus walkPattern(Self& self, Io& io);
    Zkad::ErrorStatus dxfInPattern(ZkDbDxfFiler* filer);
    Zkad::ErrorStatus dxfOutPattern(ZkDbDxfFiler* filer) const;
    // Whether other is of this object's own family.
    virtual bool isSameFamily(const ZkRxObject* other) const = 0;

private:
    int32_t singlePattern_ = kTevbFlexDefaultSingleLinePattern;
    double singleSpacing_ = 0.0;
    int32_t doublePattern_ = kTevbFlexDefaultDoubleLinePattern;
    double doubleSpacing_ = 0.0;
};

// The part data both families' styles hold.
class TevbImpFlexRunStyle : public TevbImpMultiSegmentStyle {
public:
    TevbImpFlexRunStyle();
    ~TevbImpFlexRunStyle() override;

    TevbPartCatalogData* getPartCatalogData() override;
    const TevbPartCatalogData* partCatalogData() const { return partData_.get(); }
    // Takes ownership of a new record and deletes the one held. A null record is refused with
    // 15 and the held record stays: copy and filing rely on one.
    Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data) override;

    int getFirstVersion() const override { return 31; }
    int getCurrentVersion() const override { return 45; }
    // The style's audit; with an owner the part data's audit, whose status is answered.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    void collectReferences(TevReferenceCollector& ids) const override;

protected:
    template <class Self, class Io> static Zkad::ErrorStatus walkPartData(Self& self, Io& io);
    Zkad::ErrorStatus copyPartData(const TevbImpFlexRunStyle& other);

    std::unique_ptr<TevbPartCatalogData> partData_;
};

#define TEVB_FLEX_IMP_MEMBERS(F)                                                                   \
    TEV_RX_DECLARE_MEMBERS(TevbImp##F);                                                            \
                                                                                                   \
public:                                                                                            \
    static ZkRxObject* create();                                                                   \
    TEV_DECLARE_FILING();                                                                          \
    /* The chain's audit; then a style or system definition that is not the family's is            \
       reported and, when fixing, replaced by the drawing's default. */                            \
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;                                          \
    /* The chain's defaults; then a run without style or system definition gets the drawing's      \
       default ones of the family. */                                                              \
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;                              \
                                                                                                   \
protected:                                                                                         \
    bool isSameFamily(const ZkRxObject* other) const override

#define TEVB_FLEX_DB_MEMBERS(F)                                                                    \
    TEV_RX_DECLARE_MEMBERS(TevbDb##F);                                                             \
                                                                                                   \
public:                                                                                            \
    using TevDbShell::TevDbShell;                                                                  \
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;                                   \
    /* The type word (also its default layer key). */                                              \
    std::string defaultLayerKey() const override;                                                  \
    /* Takes over the other entity's layer, colour and linetype. Needs write access. */            \
    Zkad::ErrorStatus setPropertiesFromEntity(const ZkDbEntity* other);                            \
    int32_t getSingleLinePattern() const;                                                          \
    double getSingleLineSpacing() const;                                                           \
    int32_t getDoubleLinePattern() const;                                                          \
    double getDoubleLineSpacing() const;                                                           \
    Zkad::ErrorStatus setSingleLinePattern(const int32_t& code);                                   \
    Zkad::ErrorStatus setDoubleLinePattern(const int32_t& code);                                   \
    Zkad::ErrorStatus setSingleLineSpacing(double spacing);                                        \
    Zkad::ErrorStatus setDoubleLineSpacing(double spacing)

#define TEVB_FLEX_STYLE_IMP_MEMBERS(F)                                                             \
    TEV_RX_DECLARE_MEMBERS(TevbImp##F##Style);                                                     \
                                                                                                   \
public:                                                                                            \
    static ZkRxObject* create();                                                                   \
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;                                  \
    TEV_DECLARE_FILING();                                                                          \
    /* Needs write access; 335 for 0; 3 when the family's classification manager is not            \
       registered; otherwise the manager's answer. */                                              \
    Zkad::ErrorStatus setClassification(uint32_t value) override

#define TEVB_FLEX_STYLE_DB_MEMBERS(F)                                                              \
    TEV_RX_DECLARE_MEMBERS(TevbDb##F##Style);                                                      \
                                                                                                   \
public:                                                                                            \
    using TevDbShell::TevDbShell;                                                                  \
    Zkad::ErrorStatus getClassID(TevClassId& id) const;                                            \
    /* A sample run of the style, not in the drawing (the caller owns it): the drawing's           \
       defaults, this style, the layer of its layer key and one line of 30 along X with a round    \
       profile of 10; null when the run cannot be made. */                                         \
    TevbDb##F* createSampleEntity() const

#define TEVB_FLEX_FAMILY(F, ...)                                                                   \
    class TevbImp##F : public TevbImpFlexRun {                                                     \
        TEVB_FLEX_IMP_MEMBERS(F);                                                                  \
    };                                                                                             \
    class TevbDb##F : public TevDbShell<TevbDb##F, TevbDbMultiSegment, TevbImp##F> {               \
        TEVB_FLEX_DB_MEMBERS(F);                                                                   \
    };                                                                                             \
    class TevbImp##F##Style : public TevbImpFlexRunStyle {                                         \
        TEVB_FLEX_STYLE_IMP_MEMBERS(F);                                                            \
    };                                                                                             \
    class TevbDb##F##Style                                                                         \
        : public TevDbShell<TevbDb##F##Style, TevbDbMultiSegmentStyle, TevbImp##F##Style> {        \
        TEVB_FLEX_STYLE_DB_MEMBERS(F);                                                             \
    };                                                                                             \
    TEVB_DECLARE_DICT(TevbDict##F##Style);
#include "tessaly45/flex/flexfamilies.def"

#undef TEVB_FLEX_IMP_MEMBERS
#undef TEVB_FLEX_DB_MEMBERS
#undef TEVB_FLEX_STYLE_IMP_MEMBERS
#undef TEVB_FLEX_STYLE_DB_MEMBERS

// Makes a flexible duct or pipe style of the name in the drawing's dictionary (a null drawing:
// the services' current one, then the working one) with copies of the records, one per
// segment (null records are passed over; the caller keeps its own). 3 without a usable
// dictionary; 23 for a name already there, whose id is then given out.
Zkad::ErrorStatus tevbCreateDuctFlexStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                          const std::string& name,
                                          const std::vector<const TevbPartStyleData*>& records);
Zkad::ErrorStatus tevbCreatePipeFlexStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                          const std::string& name,
                                          const std::vector<const TevbPartStyleData*>& records);

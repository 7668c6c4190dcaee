#pragma once

#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/run/segmentstyle.h"
#include "tevscheduledata/compdesc.h"

#include <cstdint>
#include <string>

// The four families of straight runs (ducts, pipes, cable trays and conduits): a database
// entity and its implementation, a style and its implementation, the style dictionary and the
// component description of each. They add no data to the run and the run style except the
// cable tray's pattern; what sets them apart is one row each of runfamilies.def.
//
// Filing of each level: the version word only (the cable tray adds its pattern, see below).

// What one family is made of; the table runs in the order of runfamilies.def.
struct TevbRunFamily {
    const char* name;            // "Duct"
    const char* dbClass;         // "TevbDbDuct"
    const char* impClass;        // "TevbImpDuct"
    const char* styleClass;      // "TevbDbDuctStyle"
    const char* styleImpClass;   // "TevbImpDuctStyle"
    const char* dictClass;       // "TevbDictDuctStyle"
    const char* compSpecClass;   // "TevbCompSpecDuct"
    const char* dxfName;         // "TEVB_DUCT"
    const char* styleDxfName;    // "TEVB_DUCT_STYLE"
    const char* typeWord;        // "DUCT", also the family's default layer key
    const char* styleDictionary; // "TEVB_DUCT_STYLES"
    const char* classification;  // "Duct Type"
    int idString;                // the module string of the entity's automation id
    int styleIdString;           // the same of the style
    int impId;                   // persistent id of the implementation class
    int styleImpId;              // persistent id of the style's implementation class
    int impFirstVersion;
    int styleImpFirstVersion;
    const char* systemClass; // the system definition of the family's runs
    // How haloed lines are chosen: true for the body, insulation and end-graphics kinds of
    // ducts and pipes, false for the two flags of cable trays and conduits.
    bool insulatedHaloedLines;
    const char* haloedRepClass;   // "TevbDbDispRepDuctHaloedLine"
    const char* haloedPropsClass; // "TevbDbDispPropsDuctHaloedLine"
};
const TevbRunFamily* tevbRunFamilies();
size_t tevbRunFamilyCount();
// The family of a run, a run style or their implementations (by class or parent class); null
// for anything else.
const TevbRunFamily* tevbRunFamilyOf(const ZkRxObject* obj);

// Where a point inside a box leaves it going against an outward direction: the face of the
// box (min and max points, axis-aligned) first met along -outward, its outward normal and the
// distance to it. False when the point is outside the box or no axis carries the direction (a
// zero direction finds no face, and no cut is made).
bool tevbBoxFaceSearch(const ZkGePoint3d& boxMin, const ZkGePoint3d& boxMax,
                       const ZkGePoint3d& point, const ZkGeVector3d& outward, ZkGeVector3d& normal,
                       double& distance);

// What a run's haloed-line graphics show under the drawing's current display: nothing, or the
// run's body of a kind grown by an offset, with or without its end graphics. The display
// representation and properties are found by the family's class names; the components read
// are 0 (body, visible), 2 (end graphics, visible, counted only when the run has a fitting
// definition at an end) and, for ducts and pipes, 8 (insulation, visible, counted only for an
// insulated run; when hidden the body is not grown).
struct TevbHaloedLineChoice {
    bool draw = false;
    int kind = 1;        // 0: the run with its end parts; 1: the run alone
    double offset = 0.0; // how far the body is grown (the insulation)
    bool withEndGraphics = false;
};
TevbHaloedLineChoice tevbRunHaloedLineChoice(const TevbImpSegment& run);

// The answer of a style's classification setter for classification 0.
constexpr Zkad::ErrorStatus kTevbNoClassification = static_cast<Zkad::ErrorStatus>(335);

// The members every family's classes share.
#define TEVB_RUN_IMP_MEMBERS(F)                                                                    \
    TEV_RX_DECLARE_MEMBERS(TevbImp##F);                                                            \
                                                                                                   \
public:                                                                                            \
    static ZkRxObject* create();                                                                   \
    /* The run's copy; 3 (after it) when other is of another family. */                            \
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;                                  \
    int getFirstVersion() const override;                                                          \
    int getCurrentVersion() const override {                                                       \
        return 45;                                                                                 \
    }                                                                                              \
    TEV_DECLARE_FILING();                                                                          \
    /* The run's audit; then a style or system definition that is not the family's is reported     \
       and, when fixing, replaced by the drawing's default. */                                     \
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;                                          \
    /* The run's lines, then the system definition and the style. */                               \
    void list(TevListWriter& out) const override;                                                  \
    /* The run's defaults; then a run without style or system definition gets the drawing's        \
       default ones of the family. */                                                              \
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;                              \
                                                                                                   \
private:                                                                                           \
    /* The family's own listing lines (after the system and the style). */                         \
    void listOwn(TevListWriter& out) const

#define TEVB_RUN_DB_MEMBERS(F)                                                                     \
    TEV_RX_DECLARE_MEMBERS(TevbDb##F);                                                             \
                                                                                                   \
public:                                                                                            \
    using TevDbShell::TevDbShell;                                                                  \
    /* The family's automation identifier, parsed once. */                                         \
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;                                   \
    /* The type word (also its default layer key). */                                              \
    std::string defaultLayerKey() const override;                                                  \
    std::string getTypeName() const

#define TEVB_RUN_STYLE_IMP_MEMBERS(F)                                                              \
    TEV_RX_DECLARE_MEMBERS(TevbImp##F##Style);                                                     \
                                                                                                   \
public:                                                                                            \
    static ZkRxObject* create();                                                                   \
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;                                  \
    int getFirstVersion() const override;                                                          \
    int getCurrentVersion() const override {                                                       \
        return 45;                                                                                 \
    }                                                                                              \
    TEV_DECLARE_FILING();                                                                          \
    /* The style's audit; its answer is 0. */                                                      \
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;                                          \
    /* Needs write access (the change is undone like any other); 335 for 0; 3 when the family's    \
       classification manager is not registered; otherwise the manager's answer. */                \
    Zkad::ErrorStatus setClassification(uint32_t value) override

#define TEVB_RUN_STYLE_DB_MEMBERS(F)                                                               \
    TEV_RX_DECLARE_MEMBERS(TevbDb##F##Style);                                                      \
                                                                                                   \
public:                                                                                            \
    using TevDbShell::TevDbShell;                                                                  \
    Zkad::ErrorStatus getClassID(TevClassId& id) const;                                            \
    /* A new run of the family with this style, the defaults of the style's drawing and the        \
       layer of its layer key, not yet in the drawing (the caller owns it); null when the run      \
       cannot be made. */                                                                          \
    TevbDb##F* createObject() const

// ---------------------------------------------------------------------------------------------
// Ducts

class TevbImpDuct : public TevbImpSegment {
    TEVB_RUN_IMP_MEMBERS(Duct);
};
class TevbDbDuct : public TevDbShell<TevbDbDuct, TevbDbSegment, TevbImpDuct> {
    TEVB_RUN_DB_MEMBERS(Duct);
};
class TevbImpDuctStyle : public TevbImpSegmentStyle {
    TEVB_RUN_STYLE_IMP_MEMBERS(Duct);
};
class TevbDbDuctStyle : public TevDbShell<TevbDbDuctStyle, TevbDbSegmentStyle, TevbImpDuctStyle> {
    TEVB_RUN_STYLE_DB_MEMBERS(Duct);
};

// ---------------------------------------------------------------------------------------------
// Pipes

class TevbImpPipe : public TevbImpSegment {
    TEVB_RUN_IMP_MEMBERS(Pipe);
};
class TevbDbPipe : public TevDbShell<TevbDbPipe, TevbDbSegment, TevbImpPipe> {
    TEVB_RUN_DB_MEMBERS(Pipe);
};
class TevbImpPipeStyle : public TevbImpSegmentStyle {
    TEVB_RUN_STYLE_IMP_MEMBERS(Pipe);
};
class TevbDbPipeStyle : public TevDbShell<TevbDbPipeStyle, TevbDbSegmentStyle, TevbImpPipeStyle> {
    TEVB_RUN_STYLE_DB_MEMBERS(Pipe);
};

// ---------------------------------------------------------------------------------------------
// Cable trays: a pattern drawn inside the tray (-1 none, 0 rungs across, 6 diagonals at 45
// degrees, 1 to 5 named but drawn as nothing) at a spacing (0 draws none).
//
// DWG after the version word, from version 31: UInt16 pattern kind (-1 filed as 65535; a
// filed value of 7 or more reads as value - 65536), Double spacing; older data keeps the
// defaults. DXF: 63 pattern kind (a signed 16-bit value), 40 spacing, in either order.

class TevbImpCableTray : public TevbImpSegment {
    TEVB_RUN_IMP_MEMBERS(CableTray);

public:
    static constexpr int32_t kDefaultPatternKind = 6;
    int32_t getPatternKind() const { return patternKind_; }
    Zkad::ErrorStatus setPatternKind(int32_t kind);
    double getPatternSpacing() const { return patternSpacing_; }
    Zkad::ErrorStatus setPatternSpacing(double spacing);
    // The run's conversion; the spacing is scaled by its X factor.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // Cuts the tray's ends where it meets other cable trays: at an end joined to a tray that
    // runs at an angle, the cut plane halves the angle between the two; at an end lying inside
    // a tray it meets end to end, the cut follows the face of that tray's box it leaves
    // through. Neighbours that do not open are left out; collinear trays get no cut. 0.
    Zkad::ErrorStatus updateEndCuts();

private:
    int32_t patternKind_ = kDefaultPatternKind;
    double patternSpacing_ = 0.0;
};
class TevbDbCableTray : public TevDbShell<TevbDbCableTray, TevbDbSegment, TevbImpCableTray> {
    TEVB_RUN_DB_MEMBERS(CableTray);

public:
    // The run's close hook; then a write close recomputes the end cuts.
    void subClose() override;
    // Refreshes the cable trays the graph joins to this one (the graph's update suspended
    // meanwhile); nothing without the drawing's graph.
    Zkad::ErrorStatus refreshConnectedTrays();
#define TEV_OPS_FILE "tessaly45/run/cabletray.ops"
#include "tevbase/opsdb.inc"
};
// A cable tray style read from version 30 carries a UInt16 and a Double after its version
// word; they are read and dropped.
class TevbImpCableTrayStyle : public TevbImpSegmentStyle {
    TEVB_RUN_STYLE_IMP_MEMBERS(CableTray);
};
class TevbDbCableTrayStyle
    : public TevDbShell<TevbDbCableTrayStyle, TevbDbSegmentStyle, TevbImpCableTrayStyle> {
    TEVB_RUN_STYLE_DB_MEMBERS(CableTray);
};

// ---------------------------------------------------------------------------------------------
// Conduits

class TevbImpConduit : public TevbImpSegment {
    TEVB_RUN_IMP_MEMBERS(Conduit);
};
class TevbDbConduit : public TevDbShell<TevbDbConduit, TevbDbSegment, TevbImpConduit> {
    TEVB_RUN_DB_MEMBERS(Conduit);
};
class TevbImpConduitStyle : public TevbImpSegmentStyle {
    TEVB_RUN_STYLE_IMP_MEMBERS(Conduit);
};
class TevbDbConduitStyle
    : public TevDbShell<TevbDbConduitStyle, TevbDbSegmentStyle, TevbImpConduitStyle> {
    TEVB_RUN_STYLE_DB_MEMBERS(Conduit);
};

#undef TEVB_RUN_IMP_MEMBERS
#undef TEVB_RUN_DB_MEMBERS
#undef TEVB_RUN_STYLE_IMP_MEMBERS
#undef TEVB_RUN_STYLE_DB_MEMBERS

// The style dictionaries and the component descriptions.
#define TEVB_RUN_FAMILY(F, ...)                                                                    \
    TEVB_DECLARE_DICT(TevbDict##F##Style);                                                         \
    class TevbCompSpec##F                                                                          \
        : public TevCompSpecOf<TevbDb##F, TevbDb##F##Style, TevbMemberStyleIdReader> {                 \
        TEV_RX_DECLARE_MEMBERS(TevbCompSpec##F);                                                   \
                                                                                                   \
    public:                                                                                        \
        static ZkRxObject* create();                                                               \
    };
#include "tessaly45/run/runfamilies.def"

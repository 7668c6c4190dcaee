#pragma once

#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/family/familyshell.h"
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

// What one family is made of: its family record and the display classes its haloed lines are
// chosen by; the table runs in the order of runfamilies.def.
struct TevbRunFamily : TevbFamilyRecord {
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

// The shells the run families' classes stand on, and what their own classes add: a run's type
// name (its type word); a style's new run of the family with this style, the defaults of the
// style's drawing and the layer of its layer key, not yet in the drawing (the caller owns it),
// null when the run cannot be made.
template <class Self> using TevbRunImpShell = TevbFamilyMemberImp<Self, TevbImpSegment>;
template <class Self, class Imp>
class TevbRunDbShell : public TevbFamilyMemberDb<Self, TevbDbSegment, Imp> {
public:
    using TevbFamilyMemberDb<Self, TevbDbSegment, Imp>::TevbFamilyMemberDb;
    std::string getTypeName() const { return this->defaultLayerKey(); }
};
template <class Self> using TevbRunStyleImpShell = TevbFamilyStyleImp<Self, TevbImpSegmentStyle>;
template <class Self, class Imp, class Run>
class TevbRunStyleDbShell : public TevbFamilyStyleDb<Self, TevbDbSegmentStyle, Imp> {
public:
    using TevbFamilyStyleDb<Self, TevbDbSegmentStyle, Imp>::TevbFamilyStyleDb;
    Run* createObject() const;
};

// ---------------------------------------------------------------------------------------------
// Ducts

class TevbImpDuct : public TevbRunImpShell<TevbImpDuct> {
    TEV_RX_DECLARE_MEMBERS(TevbImpDuct);
};
class TevbDbDuct : public TevbRunDbShell<TevbDbDuct, TevbImpDuct> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuct);

public:
    using TevbRunDbShell::TevbRunDbShell;
};
class TevbImpDuctStyle : public TevbRunStyleImpShell<TevbImpDuctStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpDuctStyle);
};
class TevbDbDuctStyle : public TevbRunStyleDbShell<TevbDbDuctStyle, TevbImpDuctStyle, TevbDbDuct> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuctStyle);

public:
    using TevbRunStyleDbShell::TevbRunStyleDbShell;
};

// ---------------------------------------------------------------------------------------------
// Pipes

class TevbImpPipe : public TevbRunImpShell<TevbImpPipe> {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipe);
};
class TevbDbPipe : public TevbRunDbShell<TevbDbPipe, TevbImpPipe> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipe);

public:
    using TevbRunDbShell::TevbRunDbShell;
};
class TevbImpPipeStyle : public TevbRunStyleImpShell<TevbImpPipeStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipeStyle);
};
class TevbDbPipeStyle : public TevbRunStyleDbShell<TevbDbPipeStyle, TevbImpPipeStyle, TevbDbPipe> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipeStyle);

public:
    using TevbRunStyleDbShell::TevbRunStyleDbShell;
};

// ---------------------------------------------------------------------------------------------
// Cable trays: a pattern drawn inside the tray (-1 none, 0 rungs across, 6 diagonals at 45
// degrees, 1 to 5 named but drawn as nothing) at a spacing (0 draws none).
//
// DWG after the version word, from version 31: UInt16 pattern kind (-1 filed as 65535; a
// filed value of 7 or more reads as value - 65536), Double spacing; older data keeps the
// defaults. DXF: 63 pattern kind (a signed 16-bit value), 40 spacing, in either order.

class TevbImpCableTray : public TevbRunImpShell<TevbImpCableTray> {
    TEV_RX_DECLARE_MEMBERS(TevbImpCableTray);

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

    // The family's own data for the shell: the pattern kind and spacing.
    template <class S, class Io> static Zkad::ErrorStatus walkOwn(S& self, Io& io);
    Zkad::ErrorStatus dxfInOwn(ZkDbDxfFiler* filer);
    Zkad::ErrorStatus dxfOutOwn(ZkDbDxfFiler* filer) const;
    Zkad::ErrorStatus copyOwn(const TevbImpCableTray& src);
    void listOwn(TevListWriter& out) const;

private:
    int32_t patternKind_ = kDefaultPatternKind;
    double patternSpacing_ = 0.0;
};
class TevbDbCableTray : public TevbRunDbShell<TevbDbCableTray, TevbImpCableTray> {
    TEV_RX_DECLARE_MEMBERS(TevbDbCableTray);

public:
    using TevbRunDbShell::TevbRunDbShell;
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
class TevbImpCableTrayStyle : public TevbRunStyleImpShell<TevbImpCableTrayStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpCableTrayStyle);

public:
    template <class S, class Io> static Zkad::ErrorStatus walkOwn(S& self, Io& io);
};
class TevbDbCableTrayStyle
    : public TevbRunStyleDbShell<TevbDbCableTrayStyle, TevbImpCableTrayStyle, TevbDbCableTray> {
    TEV_RX_DECLARE_MEMBERS(TevbDbCableTrayStyle);

public:
    using TevbRunStyleDbShell::TevbRunStyleDbShell;
};

// ---------------------------------------------------------------------------------------------
// Conduits

class TevbImpConduit : public TevbRunImpShell<TevbImpConduit> {
    TEV_RX_DECLARE_MEMBERS(TevbImpConduit);
};
class TevbDbConduit : public TevbRunDbShell<TevbDbConduit, TevbImpConduit> {
    TEV_RX_DECLARE_MEMBERS(TevbDbConduit);

public:
    using TevbRunDbShell::TevbRunDbShell;
};
class TevbImpConduitStyle : public TevbRunStyleImpShell<TevbImpConduitStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpConduitStyle);
};
class TevbDbConduitStyle
    : public TevbRunStyleDbShell<TevbDbConduitStyle, TevbImpConduitStyle, TevbDbConduit> {
    TEV_RX_DECLARE_MEMBERS(TevbDbConduitStyle);

public:
    using TevbRunStyleDbShell::TevbRunStyleDbShell;
};

// The shells of the four families are instantiated once, in runs.cpp.
#define TEVB_RUN_FAMILY(D, ...)                                                                    \
    TEVB_DECLARE_FAMILY_RECORD_OF(D);                                                              \
    TEVB_FAMILY_SHELLS(extern template, D, TevbImpSegment, TevbDbSegment, TevbImpSegmentStyle,     \
                       TevbDbSegmentStyle, TevbImp##D, TevbImp##D##Style);                         \
    extern template class TevbRunStyleDbShell<TevbDb##D##Style, TevbImp##D##Style, TevbDb##D>;
#include "tessaly45/run/runfamilies.def"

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

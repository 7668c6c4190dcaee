#pragma once

#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/family/familyshell.h"
#include "tessaly45/family/traypatternimp.h"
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
// name (its type word); a style's new run of the family (tevbSampleRun), also by the name
// createObject.
template <class Self> using TevbRunImpShell = TevbFamilyMemberImp<Self, TevbImpSegment>;
template <class Self, class Imp>
class TevbRunDbShell : public TevbFamilyMemberDb<Self, TevbDbSegment, Imp> {
public:
    using TevbFamilyMemberDb<Self, TevbDbSegment, Imp>::TevbFamilyMemberDb;
    std::string getTypeName() const { return this->defaultLayerKey(); }
};
template <class Self> using TevbRunStyleImpShell = TevbFamilyStyleImp<Self, TevbImpSegmentStyle>;
// A run style's new run: a Run with this style, the defaults of the style's drawing and the
// layer of its layer key, not yet in the drawing (the caller owns it); null when the run cannot
// be made.
template <class Run> Run* tevbSampleRun(const TevbDbDictRecord& style);
template <class Self, class Imp, class Run>
class TevbRunStyleDbShell
    : public TevbFamilySampleStyleDb<Self, TevbDbSegmentStyle, Imp, Run, &tevbSampleRun<Run>> {
public:
    Run* createObject() const { return this->createSampleEntity(); }
};

// ---------------------------------------------------------------------------------------------
// Ducts

class TevbImpDuct : public TevbRunImpShell<TevbImpDuct> {
    TEV_RX_DECLARE_MEMBERS(TevbImpDuct);
};
class TevbDbDuct : public TevbRunDbShell<TevbDbDuct, TevbImpDuct> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuct);
};
class TevbImpDuctStyle : public TevbRunStyleImpShell<TevbImpDuctStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpDuctStyle);
};
class TevbDbDuctStyle : public TevbRunStyleDbShell<TevbDbDuctStyle, TevbImpDuctStyle, TevbDbDuct> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuctStyle);
};

// ---------------------------------------------------------------------------------------------
// Pipes

class TevbImpPipe : public TevbRunImpShell<TevbImpPipe> {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipe);
};
class TevbDbPipe : public TevbRunDbShell<TevbDbPipe, TevbImpPipe> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipe);
};
class TevbImpPipeStyle : public TevbRunStyleImpShell<TevbImpPipeStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipeStyle);
};
class TevbDbPipeStyle : public TevbRunStyleDbShell<TevbDbPipeStyle, TevbImpPipeStyle, TevbDbPipe> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipeStyle);
};

// ---------------------------------------------------------------------------------------------
// Cable trays: a pattern drawn inside the tray (-1 none, 0 rungs across, 6 diagonals at 45
// degrees, 1 to 5 named but drawn as nothing) at a spacing (0 draws none), kept and filed as
// family/traypatternimp.h says (the pattern code is the tray's pattern kind); a change is told
// to the drawing's records besides.

using TevbRunTrayPattern = TevbTrayPatternImp<TevbImpSegment, true>;
class TevbImpCableTray
    : public TevbFamilyMemberImp<TevbImpCableTray, TevbRunTrayPattern, TevbRunTrayPattern> {
    TEV_RX_DECLARE_MEMBERS(TevbImpCableTray);

public:
    static constexpr int32_t kDefaultPatternKind = kDefaultPatternCode;
    int32_t getPatternKind() const { return getPatternCode(); }
    Zkad::ErrorStatus setPatternKind(int32_t kind) { return setPatternCode(kind); }
    // Cuts the tray's ends where it meets other cable trays: at an end joined to a tray that
    // runs at an angle, the cut plane halves the angle between the two; at an end lying inside
    // a tray it meets end to end, the cut follows the face of that tray's box it leaves
    // through. Neighbours that do not open are left out; collinear trays get no cut. 0.
    Zkad::ErrorStatus updateEndCuts();
};
class TevbDbCableTray : public TevbRunDbShell<TevbDbCableTray, TevbImpCableTray> {
    TEV_RX_DECLARE_MEMBERS(TevbDbCableTray);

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
class TevbImpCableTrayStyle : public TevbRunStyleImpShell<TevbImpCableTrayStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpCableTrayStyle);

public:
    template <class S, class Io> static Zkad::ErrorStatus walkOwn(S& self, Io& io);
};
class TevbDbCableTrayStyle
    : public TevbRunStyleDbShell<TevbDbCableTrayStyle, TevbImpCableTrayStyle, TevbDbCableTray> {
    TEV_RX_DECLARE_MEMBERS(TevbDbCableTrayStyle);
};

// ---------------------------------------------------------------------------------------------
// Conduits

class TevbImpConduit : public TevbRunImpShell<TevbImpConduit> {
    TEV_RX_DECLARE_MEMBERS(TevbImpConduit);
};
class TevbDbConduit : public TevbRunDbShell<TevbDbConduit, TevbImpConduit> {
    TEV_RX_DECLARE_MEMBERS(TevbDbConduit);
};
class TevbImpConduitStyle : public TevbRunStyleImpShell<TevbImpConduitStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpConduitStyle);
};
class TevbDbConduitStyle
    : public TevbRunStyleDbShell<TevbDbConduitStyle, TevbImpConduitStyle, TevbDbConduit> {
    TEV_RX_DECLARE_MEMBERS(TevbDbConduitStyle);
};

// The shells of the four families are instantiated once, in runs.cpp.
#define TEVB_RUN_FAMILY(D, ...)                                                                    \
    TEVB_DECLARE_FAMILY_RECORD_OF(D);                                                              \
    TEVB_FAMILY_SHELLS(extern template, D);                                                        \
    extern template TevbDb##D* tevbSampleRun(const TevbDbDictRecord&);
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

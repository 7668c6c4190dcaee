#pragma once

#include "tessaly45/family/familyreps.h"
#include "tessaly45/flex/multisegmentdisp.h"

// The display representations of flexible ducts and pipes and of duct and pipe custom fittings:
// one per view kind (1-line, 2-line, haloed line, model), each derived from the generic
// multi-segment kind (multisegmentdisp.h).
// Each puts every draw hook of its kind inside the display component of the straight runs'
// properties (family/runprops.h) that governs it: a step runs only inside the begin and end of its
// component (a hidden component skips it; the end follows every begin). A step does nothing
// when the draw has no properties, properties of another class, or no component at the index.
// Flexible runs add their pattern (1-line and 2-line); the duct families their lining and the
// hatch of the body outline (2-line, and haloed line seen along Z), turned over for a custom
// fitting seen from behind. Custom fittings draw no pattern and have fewer guards.
//
// Which family each class belongs to is one row of flexdisplays.def. Each class files its
// version word only (as the generic kinds).

// One representation class's row: the kit's columns (familyreps.h), then the family's.
struct TevbFlexRepShape : TevbFamilyRepRow {
    bool duct;   // lining components, the 1-line symbol component 6 (pipe: 5), hatch
    bool custom; // custom fittings
};
const std::vector<TevbFlexRepShape>& tevbFlexRepShapes();
using TevbFlexRepRows = TevbFamilyRepTable<TevbFlexRepShape, &tevbFlexRepShapes>;

// The representations each multi-segment class is drawn with (memberdisplay.h): flexible ducts
// show their 2-line representation first (in plan), flexible pipes their 1-line one (custom
// fittings alike), a bare multi-segment member its plan kind.
const std::vector<TevbRepresentationList>& tevbFlexRepresentationLists();

// The representation that adds the component brackets to a generic multi-segment kind.
template <class Kind> class TevbFlexRepOf : public TevbFamilyRepOf<Kind, TevbFlexRepRows> {
public:
    using TevbFamilyRepOf<Kind, TevbFlexRepRows>::shape;

    void drawFlaggedSegments(TevbDispRepTDataMultiSegment* data) override;
    void drawSegments(TevbDispRepTDataMultiSegment* data) override;
    void drawOutline(TevbDispRepTDataMultiSegment* data) override;
    // The flexible pattern (1-line: the single-line pair, 2-line: the double-line pair; the
    // haloed-line kind its kind-4 lines), not under the override, reduced detail or a plain
    // display. A zero spacing takes the drawing's annotation scale.
    void drawPattern(TevbDispRepTDataMultiSegment* data) override;
    void drawCustomSegmentBlocks(TevbDispRepTDataMultiSegment* data) override;
    // The duct's 2-line and haloed-line (seen along +Z or -Z) hatch of the body outline.
    void drawHatch(TevbDispRepTDataMultiSegment* data) override;

protected:
    TevbFlexRepOf() = default;
};

// The classes of the table (flexdisplays.def), each declared the same way.
#define TEVB_FLEX_REP_ROW(CLASS, KIND, ...) TEVB_FAMILY_REP_DECLARE(CLASS, TevbFlexRepOf<KIND>)
#include "tessaly45/flex/flexdisplays.def"

class TevbHaloedLines;
class TevbImpMultiSegment;
// The haloed lines a flexible run or custom fitting gives another object's display, as its
// family's haloed-line representation and the properties it takes for the member decide: none
// without a drawing, display configuration or representation, nor while the configuration does
// not use that representation for the family (unless the members' draw-mode override is on or
// the body cache is off). Shown are the body (component 0, or a flexible run's pattern in 4 when
// it has one), the insulation (component 8, with a positive thickness; hidden, it counts as no
// thickness) and a custom fitting's component 2: the body alone gives the own lines (kind 1),
// anything else shown every segment's lines grown by the insulation (kind 0). mode: a set of at
// most one line is split.
TevbHaloedLines* tevbMultiSegmentDisplayHaloedLines(TevbImpMultiSegment& member,
                                                    const ZkGeVector3d& viewDirection,
                                                    bool& fromCache, const ZkGeMatrix3d& xform,
                                                    int32_t mode);

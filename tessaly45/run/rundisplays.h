#pragma once

#include "tessaly45/family/familyreps.h"
#include "tessaly45/run/segmentdisp.h"

#include <memory>
#include <string>
#include <vector>

class ZkGeCurve2d;

// The display representations of ducts, cable trays, conduits and pipes: one per view kind
// (1-line, 2-line, haloed line, model), each derived from the generic kind (segmentdisp.h).
// They decide, step by step, which display component of the run's properties (runprops.h)
// brackets which drawing step of the generic kind: a step runs only inside the begin and end of
// its component (a hidden component skips it and nothing of it is computed; the end follows
// every begin, as the display system requires). The duct's length ticks and the model views'
// rise and drop symbols are drawn outside any component. A step does nothing when the draw has
// no properties, properties of another class, or no component at the index.
//
// Which component each step takes is one row per class of rundisplays.def. Haloed-line rows give
// the first component of each pair: the first brackets the visible lines (flag 0), the next one
// the hidden lines (flag 1).
//
// Each class files its version word only (as the generic kinds).

// One representation class's row: the kit's columns (familyreps.h), then the run family's.
struct TevbRunRepShape : TevbFamilyRepRow {
    int firstVersion;
    int body, ends, centreline, riseDrop, pattern, insulation, lining; // component index; -1 none
    bool hatch;               // the duct hatch
    bool ticks;               // the duct's length ticks
    bool pipe;                // the pipe's haloed-line rules
};
const std::vector<TevbRunRepShape>& tevbRunRepShapes();
using TevbRunRepRows = TevbFamilyRepTable<TevbRunRepShape, &tevbRunRepShapes>;

// The representations each run class is drawn with (memberdisplay.h): ducts and cable trays
// show their 2-line representation first (in plan), conduits and pipes their 1-line one; the
// bare segment its plan kind in plan.
const std::vector<TevbRepresentationList>& tevbRunRepresentationLists();

// The spacing of a duct's length ticks: -USERR5 of the working drawing, when that is negative.
// The ticks of a 2-line duct in reduced draw: at d, 2d, ... nd from the run's start point along
// the straight line to its end point, each across the run, 2w long for the width w of the
// run's start profile, in red. None for a spacing below the scalar tolerance or when more than
// kTevbMaxRunTicks would be needed. Appends each tick's two ends.
void tevbRunLengthTicks(const TevbDbSegment* run, double spacing,
                        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>& ticks);

// The representation that adds the component brackets to a generic kind.
template <class Kind> class TevbRunRepOf : public TevbFamilyRepOf<Kind, TevbRunRepRows> {
public:
    using TevbFamilyRepOf<Kind, TevbRunRepRows>::shape;

    int getMinimumVersion() const override { return shape().firstVersion; }

    void drawCustomSegmentBlocks(TevbDispRepTDataSegment* data) override;
    void drawRunGraphics(TevbDispRepTDataSegment* data) override;
    void drawEndFittingGraphics(TevbDispRepTDataSegment* data) override;
    void drawOutline(TevbDispRepTDataSegment* data) override;
    void drawRiseDropSymbols(TevbDispRepTDataSegment* data) override;
    void drawPatternGraphics(TevbDispRepTDataSegment* data) override;
    void drawHatchGraphics(TevbDispRepTDataSegment* data) override;

protected:
    TevbRunRepOf();
};

// The classes of the table (rundisplays.def), each declared the same way.
#define TEVB_RUN_REP_ROW(CLASS, KIND, ...) TEVB_FAMILY_REP_DECLARE(CLASS, TevbRunRepOf<KIND>)
#include "tessaly45/run/rundisplays.def"

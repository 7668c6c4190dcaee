#pragma once

#include "tessaly45/family/familyrecord.h"
#include "tessaly45/family/familyreps.h"
#include "tessaly45/fitting/fittingdisp.h"

#include <string>
#include <vector>

class TevbImpFitting;
class ZkDbObject;
struct ZkGeVector3d;
struct TevbOutlineKey;

// The display representations of duct, pipe, cable tray and conduit fittings: one per view kind
// (1-line, 2-line, haloed line, model), each derived from the generic kind (fittingdisp.h).
// They decide, step by step, which display component of the family's properties (the runs'
// properties classes, family/runprops.h) brackets which drawing step of the generic kind: a step
// runs only inside the begin and end of its component (a hidden component skips it; the end
// follows every begin, as the display system requires). A step does nothing when the draw has
// no properties, properties of another class, or no component at the index.
//
// Which component each step takes is one row per class of fittingdisplays.def. Haloed-line rows
// give the first component of each pair: the first brackets the visible lines (flag clear), the
// next one the hidden lines (flag set).
//
// On top of the mapping: the duct and pipe fittings' definition symbol (a duct fitting only
// when its symbol flag is set), the duct fitting's hatch of its body section (2-line; haloed
// line only seen along Z) and the cable tray fitting's tray pattern (2-line and haloed line).
//
// Each class files its version word only (as the generic kinds).

// One representation class's row: the kit's columns (familyreps.h), then the family's.
struct TevbFittingRepShape : TevbFamilyRepRow {
    TevbDomain family;
    int firstVersion;
    int segment, whole, second, body, ends, symbol, insulation, lining, pattern; // -1 none
    bool hatch;
};
const std::vector<TevbFittingRepShape>& tevbFittingRepShapes();
using TevbFittingRepRows = TevbFamilyRepTable<TevbFittingRepShape, &tevbFittingRepShapes>;

// The representations each fitting class is drawn with (memberdisplay.h): duct and cable tray
// fittings show their 2-line representation first, conduit and pipe fittings their 1-line one,
// the bare fitting its plan kind.
const std::vector<TevbRepresentationList>& tevbFittingRepresentationLists();

// What a fitting's haloed-line graphics show under the drawing's current display (the haloed-
// line representation of the fitting's family and the properties it resolves for the fitting and,
// for ducts and pipes, its system definition): nothing, or the lines built in a mode with a
// thickness (TevbImpFitting::buildTwoLineGraphics). Ducts and pipes: a visible insulation
// (component 8, thickness above 0) or visible component 2 give mode 0 with that thickness
// (0 when the insulation component is hidden); else a visible body (component 0) mode 1. Cable
// trays and conduits: component 2 visible mode 0, else component 0 visible mode 1. Nothing for a
// fitting of no family, without a display configuration or representation, or, while bodies
// are cached and the members' override is off, a configuration that does not use the
// representation for the family.
struct TevbFittingHaloedLineChoice {
    bool draw = false;
    int mode = 1;
    double thickness = 0.0;
};
TevbFittingHaloedLineChoice tevbFittingHaloedLineChoice(const TevbImpFitting& fitting);

// The key under which a fitting's view graphics are shared with the equal fittings: those whose
// body is their definition's solid placed rigidly, with no takeoff and nothing cut out of it
// (drawing, definition and its style, the view in the fitting's frame and in the world; the
// caller adds what else its graphics depend on). False for any other fitting.
bool tevbFittingSharedKey(const TevbImpFitting& imp, const ZkDbObject& fitting,
                          const ZkGeVector3d& view, TevbOutlineKey& key);

// The most strokes a tray pattern draws along one curve: a spacing so small against the curve
// that it would take more draws none (stored spacings are only floored at 1e-8).
constexpr long kTevbMaxFittingTraySteps = 10000;

// The strokes of a tray pattern along a length at a spacing: n = length / spacing truncated, one
// more when the remainder is above one half (within the tolerance, as a run's pattern rounds:
// tevbTrayStepCount); the step is length / n. False (nothing to draw)
// for a length or spacing of no size, n of 0, n above kTevbMaxFittingTraySteps, or values that
// are not finite.
bool tevbTrayPatternSteps(double length, double spacing, long& count, double& step);

// Draws the tray pattern along bound curve index of the draw's cable tray fitting: probes across
// the curve, from one start width before its start to one end width after its end, every step,
// each cut to the outline of the tray run (the two caps and two sides); code 6 draws them
// diagonally. 0, the open status of the definition, or 3 for a curve without ends.
Zkad::ErrorStatus tevbDrawTrayPatternAlongCurve(TevbDispRepTDataFitting* data, int32_t index,
                                                int32_t code, double spacing);

// The representation that adds the component brackets to a generic kind.
template <class Kind> class TevbFittingRepOf : public TevbFamilyRepOf<Kind, TevbFittingRepRows> {
public:
    using TevbFamilyRepOf<Kind, TevbFittingRepRows>::shape;

    int getMinimumVersion() const override { return shape().firstVersion; }

    void drawSegmentGraphics(TevbDispRepTDataFitting* data) override;
    void drawFittingGraphics(TevbDispRepTDataFitting* data) override;
    void drawBodyGraphics(TevbDispRepTDataFitting* data) override;
    void drawCustomSegmentBlocks(TevbDispRepTDataFitting* data) override;
    void drawSymbolGraphics(TevbDispRepTDataFitting* data) override;
    void drawHatchGraphics(TevbDispRepTDataFitting* data) override;
    void drawPatternGraphics(TevbDispRepTDataFitting* data) override;

protected:
    TevbFittingRepOf() = default;
};

// The classes of the table (fittingdisplays.def), each declared the same way.
#define TEVB_FITTING_REP_ROW(CLASS, KIND, ...)                                                     \
    TEVB_FAMILY_REP_DECLARE(CLASS, TevbFittingRepOf<KIND>)
#include "tessaly45/fitting/fittingdisplays.def"

#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"

#include <cstdint>
#include <vector>

class TevbDispRepTDataSegment;

// What the single-line views of a run mark at its ends: one-line end symbols, schematic end
// ticks, the one-line run line, and the rise and drop symbols where the run turns towards or
// away from the viewer. Each works on the per-draw data of one draw of one run and draws through
// its context; nothing is reported: what cannot be read is left out. A fitting or flexible run
// joined at an end gives its rise and drop symbol the direction of its segment there (through
// its member kind, TevbMemberKind::joinedEndSegment) and, at a tee's branch, the drop tee.

// The kinds of single-line representation whose end graphics differ.
enum class TevbRunEndKind { kOneLine, kPlan, kSchematic };

// The end fitting graphics of a kind: one-line end symbols (1-line and plan; none for a run
// seen end-on), or the schematic ticks across each end that has a fitting definition.
void tevbDrawRunEndFittingGraphics(const TevbDispRepTDataSegment& data, TevbRunEndKind kind);

// The 1-line kind's run line: the run's world path with its takeoff end gaps, flattened to the
// drawing's elevation in draw mode 2 seen along +Z. With end graphics shown in a view along an
// axis, each joined end gets an outline (the end's profile as the run sweeps it, sized by the
// rise and drop symbol's scale, projected along the view) and the line, projected onto the
// view plane, stops where it enters one; a line with both ends inside one outline is not drawn.
void tevbDrawRunLine(const TevbDispRepTDataSegment& data);

// One rise and drop symbol at a run end: the style's view block drawn by
// tevbDrawRiseDropSymbol, or, nearly across a plan view, the line drawn instead.
struct TevbRiseDropSymbol {
    int32_t connector = 1; // 1 the start, 2 the end
    bool line = false;     // the line across the end instead of the symbol
    ZkGePoint3d from, to;  // the line
    ZkDbObjectId style;
    int32_t viewIndex = 0; // 0 rise, 1 drop, 5 drop tee
    double sizeX = 0.0, sizeY = 0.0;
    double rotation = 0.0;
    ZkGeMatrix3d frame;
    int32_t shapeKind = 1;
    bool drawWhole = false;
};

// The symbols of the 1-line, model, plan and schematic kinds (twoLine clear) or of the 2-line
// and haloed-line kinds (twoLine set), in the order they are drawn.
void tevbRunRiseDropSymbols(const TevbDispRepTDataSegment& data, bool twoLine,
                            std::vector<TevbRiseDropSymbol>& out);
// Draws them.
void tevbDrawRunRiseDropSymbols(const TevbDispRepTDataSegment& data, bool twoLine);

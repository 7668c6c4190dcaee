/*
 * Draws ducts, cable trays, conduits and pipes in their 1-line, 2-line, haloed-line and model
 * representations. One template serves the four kinds: it takes component indices from the row
 * that shape() gives, finds the components in the draw's run properties, and brackets with them
 * what the base Kind draws or what the run's own haloed operations draw. The draw's state travels
 * in TevbDispRepTDataSegment, which carries the context, the run, the properties and the view's
 * orientation. Nearly all drawing stops quietly when the properties are of another class. Length
 * ticks, hatches and tray patterns are added on top, depending on the level of detail.
 */
#include "tessaly45/run/rundisplays.h"

#include "tessaly45/base/strides.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/family/familyreps.h"
#include "tessaly45/family/runprops.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/run/traypattern.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/curve2d.h"
#include "zk/ge/curve3d.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <type_traits>

namespace {

constexpr const char* kPlanList = kTevbPlanCompatibleReps;
constexpr const char* kModelList = kTevbModelCompatibleReps;

// The included rows expand through this macro into brace initialisers, so the order of the values
// must stay that of TevbRunRepShape's fields. Where the drawing code tests an index (pattern,
// insulation, lining), a negative one means the representation has no such component.
const std::vector<TevbRunRepShape> kShapes{
// clang-format off
#define TEVB_RUN_REP_ROW(CLASS, KIND, PROPS, RUN, STYLE, SYSTEM, FIRST, COMPATIBLE, BODY, ENDS,    \
                         CENTRE, RISEDROP, PATTERN, INSULATION, LINING, HATCH, TICKS, PIPE)        \
    {{#CLASS, #PROPS, #RUN, #STYLE, #SYSTEM, COMPATIBLE},                                          \
     FIRST, BODY, ENDS, CENTRE, RISEDROP, PATTERN, INSULATION, LINING, HATCH, TICKS, PIPE},
// clang-format on
#include "tessaly45/run/rundisplays.def"
};

// The member classes in the order the representation lists name them, and whether each shows its
// 2-line representation first.
const std::vector<TevbRepListMember> kListed{{"TevbDbDuct", true},
                                             {"TevbDbCableTray", true},
                                             {"TevbDbConduit", false},
                                             {"TevbDbPipe", false}};

// The run properties of the draw when they are of the representation's class.
const TevbDbDispPropsRun* propsOf(const TevDbDispRep& rep, const TevbDispRepTDataSegment* data) {
    // Null when the draw carries no data; the drawing methods then leave without opening a
    // component.
    return tevbFamilyPropsOf(rep, data ? data->displayProps : nullptr);
}

// Runs draw inside the bracket of one component; the end follows every begin.
template <class Draw>
void inComponent(TevbDispRepTDataSegment* data, const TevDispComp* component, Draw&& draw) {
    tevbInComponent(data->drawContext, data->entity, component, std::forward<Draw>(draw));
}

const TevDispComp* componentAt(const TevbDbDispPropsRun* props, int index) {
    return tevbFamilyComponentAt(props, index);
}

TevbDbSegment* runOf(TevbDispRepTDataSegment* data) {
    return data->segment;
}

// Null without a run. The callers that dereference the result test it first.
const TevbImpSegment* impOf(const TevbDispRepTDataSegment* data) {
    return data->segment ? data->segment->getImpForRead() : nullptr;
}

// A draw without a context counts as full detail.
bool reduced(const TevbDispRepTDataSegment* data) {
    return data->drawContext && data->drawContext->isReducedDetail();
}

// The run's haloed drawing operations by name.
using HaloedDraw = Zkad::ErrorStatus (TevbDbSegment::*)(TevDrawContext*, bool);

// A pair of components: the first with flag 0, the second with flag 1.
void haloedPair(TevbDispRepTDataSegment* data, const TevbDbDispPropsRun* props, int first,
                HaloedDraw draw, bool secondToo = true) {
    // The operation comes as a member pointer, so body, insulation, lining, end fittings and
    // outline share this pairing. With secondToo false the second component is left out.
    TevbDbSegment* run = runOf(data);
    if (!run) return;
    tevbHaloedPair(
        data->drawContext, data->entity, props, first,
        [&](bool hidden) { (run->*draw)(data->drawContext, hidden); }, secondToo);
}

// The duct's length ticks, drawn outside any component, spaced by USERR5 of the run's own drawing
// (the working drawing's for a run in none), whichever drawing the host works in.
void drawTicks(TevbDispRepTDataSegment* data) {
    // Ticks belong to reduced detail, the reverse of the hatch and the tray pattern, which are
    // left out there.
    if (!reduced(data) || !data->segment) return;
    ZkDbDatabase* db = data->segment->database();
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return;
    const double userR5 = db->userReal(5);
    // Only a negative USERR5 turns the ticks on, and its magnitude is the spacing: -12.0 puts a
    // tick every 12.0 units. Zero, a positive value and NaN all fail this test.
    if (!(userR5 < 0.0)) return;
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> ticks;
    tevbRunLengthTicks(data->segment, -userR5, ticks);
    TevDrawContext* ctx = data->drawContext;
    // No component sets the colour here, so it is pushed for the ticks and must be popped after
    // them, or later graphics would inherit it.
    ctx->pushColor(1);
    for (const auto& tick : ticks)
        ctx->drawPolyline({tick.first, tick.second});
    ctx->popColor();
}

// The duct hatch of the run's body outline, in the hatch component's bracket.
void drawHatch(TevbDispRepTDataSegment* data, const TevbDbDispPropsRun* props) {
    const TevDispCompHatch* hatch = props ? props->getHatchComponent() : nullptr;
    TevDrawContext* ctx = data->drawContext;
    const TevbImpSegment* imp = impOf(data);
    if (!hatch || !ctx || !imp || ctx->isReducedDetail()) return;
    // The outline is drawn graphics kept in the run's caches, filled on a read open too.
    auto* run = const_cast<TevbImpSegment*>(imp);
    // Its curves come in the run's own frame, chained into loops there and only the loops'
    // points carried out, so that the run hatches the same area wherever it stands.
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
    bool own = false;
    // The view direction goes in because the outline depends on where the run is seen from. Any
    // status but eOk leaves the run without a hatch, and the draw goes on.
    if (run->getHatchOutline(ctx->viewDirectionInModel(), data->segment->database(), curves, own) !=
        Zkad::eOk)
        return;
    // The run sets own to say which frame its curves are in, and the matching routine must be
    // chosen; both are given the run's coordinate system.
    if (own) {
        tevbDrawOwnFrameOutlineHatch(ctx, data->entity, hatch, curves, imp->coordSystem(), false);
        return;
    }
    tevbDrawOutlineHatch(ctx, data->entity, hatch, curves, imp->coordSystem(), false);
}

} // namespace

const std::vector<TevbRunRepShape>& tevbRunRepShapes() {
    return kShapes;
}

const std::vector<TevbRepresentationList>& tevbRunRepresentationLists() {
    return TevbRunRepRows::representationLists(kListed, "TevbDbSegment", "TevbDbDispRepSegment");
}

void tevbRunLengthTicks(const TevbDbSegment* run, double spacing,
                        std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>>& ticks) {
    const TevbImpSegment* imp = run ? run->getImpForRead() : nullptr;
    // The lower bound on the spacing keeps the division into strides meaningful; ticks is left as
    // it was on every early return.
    if (!imp || !std::isfinite(spacing) || spacing < 1e-10) return;
    // Without a start profile the width stays 0, and both points of a tick then coincide.
    double width = 0.0;
    if (const TevProfile* profile = imp->getStartProfile()) width = profile->width();
    const ZkGePoint3d s = imp->getStartPoint();
    const ZkGePoint3d e = imp->getEndPoint();
    const double length = s.distanceTo(e);
    if (!std::isfinite(length)) return;
    // A run a whole number of spacings long ticks its end wherever it stands: measured between
    // placed points its length comes out a few units of the last place short.
    const double magnitude = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z),
                                       std::fabs(e.x), std::fabs(e.y), std::fabs(e.z)});
    // With length 10 and spacing 2.5 the count is 4. The tolerance grows with the coordinates'
    // magnitude, so a length measured a hair under 10 far from the origin still gives 4 and not 3.
    const double count = tevbWholeStrides(length, spacing, tevbLengthTolerance(length, magnitude));
    // Written as a negation so that NaN is refused too. A run with more than kTevbMaxRunTicks
    // ticks gets none at all, not a shortened row.
    if (!(count >= 1.0) || count > static_cast<double>(kTevbMaxRunTicks)) return;
    // u is one spacing long, so k times u is the k-th tick's distance from the start.
    const ZkGeVector3d u = (e - s).normal() * spacing;
    // u turned a quarter turn about the run's normal: normal x u.
    const ZkGeVector3d across = imp->normal().crossProduct(u).normal() * width;
    // Counting starts at 1, so the start point has no tick, while the end has one when the length
    // is a whole number of spacings. In the example the ticks stand at 2.5, 5, 7.5 and 10.
    for (long k = 1; k <= static_cast<long>(count); ++k) {
        // Each point is reckoned from the start and not from the tick before, so rounding does not
        // build up along the run.
        const ZkGePoint3d p = s + u * static_cast<double>(k);
        // The tick reaches a full width to either side, so a width of 12 gives a tick 24 long.
        ticks.emplace_back(p + across, p - across);
    }
}

// ---------------------------------------------------------------------------------------------
// The template

template <class Kind> TevbRunRepOf<Kind>::TevbRunRepOf() {
    // The concrete class is constructed after this part: its row is set there.
}

template <class Kind>
void TevbRunRepOf<Kind>::drawCustomSegmentBlocks(TevbDispRepTDataSegment* data) {
    // The shared routine picks the blocks from the properties and hands each one back to this
    // representation to draw.
    tevbDrawCustomSegmentBlocks(
        data, propsOf(*this, data),
        [&](const TevbCustomSegmentBlock* block) { this->drawCustomSegmentBlock(block, data); });
}

template <class Kind> void TevbRunRepOf<Kind>::drawRunGraphics(TevbDispRepTDataSegment* data) {
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    if (!props) return;
    const TevbRunRepShape& s = shape();
    // The haloed kind calls the run's own operations in pairs of components; the other kinds let
    // Kind draw inside one component. Only the chosen branch is compiled for a Kind, so neither
    // has to be valid for the other kinds.
    if constexpr (std::is_same_v<Kind, TevbDbDispRepSegmentHaloedLine>) {
        TevbDbSegment* run = runOf(data);
        if (!run) return;
        if (s.pipe) {
            const bool reducedDraw = reduced(data);
            // A pipe takes drawHaloedBody only in full detail and without insulation; reduced
            // detail or insulation switches it to drawHaloedRunBody.
            HaloedDraw body = reducedDraw || tevbInsulated(impOf(data))
                                  ? &TevbDbSegment::drawHaloedRunBody
                                  : &TevbDbSegment::drawHaloedBody;
            // In reduced detail a pipe keeps only the first component of the pair, the one drawn
            // with flag 0.
            haloedPair(data, props, s.body, body, !reducedDraw);
        } else {
            haloedPair(data, props, s.body, &TevbDbSegment::drawHaloedBody);
        }
        // Both must hold: the representation has the component and this run is insulated. Lining
        // follows the same rule.
        if (s.insulation >= 0 && tevbInsulated(impOf(data)))
            haloedPair(data, props, s.insulation, &TevbDbSegment::drawHaloedInsulation);
        if (s.lining >= 0 && tevbLined(impOf(data)))
            haloedPair(data, props, s.lining, &TevbDbSegment::drawHaloedLining);
    } else {
        // Must come before the body is drawn, since showEndGraphics is passed on in data to
        // Kind::drawRunGraphics. It follows the visibility of the rise and drop component; without
        // that component the flag keeps its value.
        if constexpr (std::is_same_v<Kind, TevbDbDispRepSegment1Line>) {
            if (const TevDispComp* riseDrop = componentAt(props, s.riseDrop))
                data->showEndGraphics = riseDrop->isVisible();
        }
        inComponent(data, componentAt(props, s.body), [&] { Kind::drawRunGraphics(data); });
        // The 1-line kind has no insulation or lining graphics.
        if constexpr (!std::is_same_v<Kind, TevbDbDispRepSegment1Line>) {
            if (s.insulation >= 0 && tevbInsulated(impOf(data)))
                inComponent(data, componentAt(props, s.insulation),
                            [&] { Kind::drawInsulationGraphics(data); });
            if (s.lining >= 0 && tevbLined(impOf(data)))
                inComponent(data, componentAt(props, s.lining),
                            [&] { Kind::drawLiningGraphics(data); });
        }
        // Drawn after the component brackets have closed, because ticks carry their own colour.
        // The haloed kind does not reach this.
        if (s.ticks) drawTicks(data);
    }
}

template <class Kind>
void TevbRunRepOf<Kind>::drawEndFittingGraphics(TevbDispRepTDataSegment* data) {
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    if (!props) return;
    const TevbRunRepShape& s = shape();
    if constexpr (std::is_same_v<Kind, TevbDbDispRepSegmentHaloedLine>) {
        const TevbImpSegment* run = impOf(data);
        // Haloed end fittings are full-detail graphics; the other kinds leave that decision to
        // Kind.
        if (!run || reduced(data)) return;
        // Outside orientation 0 a pipe shows its haloed end fittings only when it is insulated.
        if (s.pipe && data->orientation != 0 && !tevbInsulated(impOf(data))) return;
        if (!tevbRunHasEndFittingDef(*run)) return;
        haloedPair(data, props, s.ends, &TevbDbSegment::drawHaloedEndFittingBody);
    } else {
        inComponent(data, componentAt(props, s.ends), [&] { Kind::drawEndFittingGraphics(data); });
    }
}

template <class Kind> void TevbRunRepOf<Kind>::drawOutline(TevbDispRepTDataSegment* data) {
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    if (!props) return;
    const TevbRunRepShape& s = shape();
    if constexpr (std::is_same_v<Kind, TevbDbDispRepSegmentHaloedLine>) {
        // Kind 5 is the run's outline and path rather than a body, so it has its own haloed
        // operation.
        haloedPair(data, props, s.centreline, &TevbDbSegment::drawHaloedBodyKind5);
    } else {
        if constexpr (std::is_same_v<Kind, TevbDbDispRepSegment1Line>) {
            // Only the 1-line kind drops its outline in reduced detail; the 2-line and model kinds
            // keep it.
            if (reduced(data)) return;
        }
        // Named from the common base class, so these kinds all draw the same outline and differ
        // only in the component.
        inComponent(data, componentAt(props, s.centreline),
                    [&] { TevbDbDispRepSegment::drawOutline(data); });
    }
}

template <class Kind> void TevbRunRepOf<Kind>::drawRiseDropSymbols(TevbDispRepTDataSegment* data) {
    // The model kinds draw the symbols outside any component.
    if constexpr (std::is_same_v<Kind, TevbDbDispRepSegmentModel>) {
        Kind::drawRiseDropSymbols(data);
    } else {
        const TevbDbDispPropsRun* props = propsOf(*this, data);
        if (!props) return;
        inComponent(data, componentAt(props, shape().riseDrop),
                    [&] { Kind::drawRiseDropSymbols(data); });
    }
}

template <class Kind> void TevbRunRepOf<Kind>::drawPatternGraphics(TevbDispRepTDataSegment* data) {
    const TevbRunRepShape& s = shape();
    if (s.pattern < 0 || reduced(data)) return;
    const TevbDbDispPropsRun* props = propsOf(*this, data);
    const TevDispComp* component = componentAt(props, s.pattern);
    // Checked here because the properties may be missing as well as the component.
    if (!component) return;
    inComponent(data, component, [&] {
        const auto* tray = TevbDbCableTray::cast(data->segment);
        // Tested inside the bracket, so the component is opened even when no pattern follows. Only
        // a cable tray seen at orientation 0 has one.
        if (data->orientation != 0 || !tray) return;
        const int32_t kind = tray->getPatternKind();
        // A kind of -1 means the tray has no pattern.
        if (kind != -1) tevbDrawTrayPattern(*data, kind, tray->getPatternSpacing());
    });
}

template <class Kind> void TevbRunRepOf<Kind>::drawHatchGraphics(TevbDispRepTDataSegment* data) {
    if (!shape().hatch) return;
    if constexpr (std::is_same_v<Kind, TevbDbDispRepSegmentHaloedLine>) {
        // The haloed kind hatches in views 0 and 1 only; the other kinds have no such limit. The
        // remaining conditions are tested in drawHatch.
        if (data->viewIndex != 0 && data->viewIndex != 1) return;
    }
    drawHatch(data, propsOf(*this, data));
}

// The members are defined in this source file, so a representation built on another Kind needs its
// own instantiation here, or its calls will not link.
template class TevbRunRepOf<TevbDbDispRepSegment1Line>;
template class TevbRunRepOf<TevbDbDispRepSegment2Line>;
template class TevbRunRepOf<TevbDbDispRepSegmentHaloedLine>;
template class TevbRunRepOf<TevbDbDispRepSegmentModel>;

// ---------------------------------------------------------------------------------------------
// The classes

#define TEVB_RUN_REP_ROW(CLASS, KIND, ...) TEVB_FAMILY_REP_DEFINE(CLASS, KIND, TevbRunRepRows)
#include "tessaly45/run/rundisplays.def"

#include "tessaly45/run/segmentdisp.h"

#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/connectionmarker.h"
#include "tessaly45/geometry/displaygeom.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/segmentblocks.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/family/endgap.h"
#include "tessaly45/family/labelgaps.h"
#include "tessaly45/member/memberdraw.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/run/endgraphics.h"
#include "tessaly45/run/segment.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/versionfiling.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/curve3d.h"

#include "tevmodeler/body.h"

#include <cmath>
#include <memory>

TEV_RX_DEFINE_FILED(TevbDispRepTDataSegment, TevDispRepTData, &zkrxCreate<TevbDispRepTDataSegment>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSegment, TevDbDispRep, &zkrxCreate<TevbDbDispRepSegment>)
TEVB_VIEW_KINDS_DEFINE(TevbDbDispRepSegment)

namespace {

// The run of a draw, for its drawing operations. The display holds the run open for read; its
// bodies and solids are drawn graphics kept in caches beside the filed data, which a draw may
// fill (as the member's facet body query does).
TevbImpSegment* drawingRun(const TevbDispRepTDataSegment* data) {
    const TevbDbSegment* run = data ? data->segment : nullptr;
    return run ? const_cast<TevbImpSegment*>(run->getImpForRead()) : nullptr;
}

// How the run lies to the view (see TevbBodyDrawData).
int orientationOf(const TevbImpSegment& run, const ZkGeVector3d& view) {
    bool noPath = false;
    return tevbMemberOrientationToView(run, view, noPath);
}

void drawCurve(TevDrawContext* ctx, const ZkGeCurve3d& curve, bool flat) {
    tevbDrawMemberCurve(ctx, curve, flat);
}

// The 2-line kinds' solid slots.
enum class SolidSlot { kRun, kEnds, kInsulation, kLining };

// Draws a kernel solid: in draw mode 3 its silhouettes first and the solid in colour 255.
void drawSolid(TevbDispRepTDataSegment* data, std::unique_ptr<TevbAcisBody> solid) {
    TevDrawContext* ctx = data->drawContext;
    if (data->drawMode == 3) {
        solid->getSilhouetteCurves(ctx, true);
        ctx->pushColor(255);
        tevbDrawAcisBody(ctx, solid.release());
        ctx->popColor();
        return;
    }
    tevbDrawAcisBody(ctx, solid.release());
}

// What each solid slot draws through in a view straight down, and the solid it gets otherwise,
// in SolidSlot's order (the end parts are drawn straight down whatever the draw answers).
using SolidDrawer = Zkad::ErrorStatus (TevbImpSegment::*)(TevDrawContext*);
using SolidGetter = Zkad::ErrorStatus (TevbImpSegment::*)(TevbAcisBody*);
constexpr SolidDrawer kPlanSolids[] = {
    &TevbImpSegment::drawRunSolid, &TevbImpSegment::drawEndFittingSolid,
    &TevbImpSegment::drawInsulationSolid, &TevbImpSegment::drawLiningSolid};
constexpr SolidGetter kSolids[] = {
    &TevbImpSegment::getRunSolid, &TevbImpSegment::getEndFittingSolid,
    &TevbImpSegment::getInsulationSolid, &TevbImpSegment::getLiningSolid};

// The 2-line rule (see the 2-line kind, segmentdisp.h); answers whether the outline is to be
// drawn instead.
bool drawTwoLineSlot(TevbDispRepTDataSegment* data, SolidSlot slot) {
    TevbImpSegment* run = drawingRun(data);
    TevDrawContext* ctx = data->drawContext;
    if (!run || !ctx) return false;
    const size_t at = static_cast<size_t>(slot);
    if (data->usePlanGraphics && data->drawMode != 3) {
        if (slot == SolidSlot::kEnds) {
            // The lengths of the definitions in use, as the end parts are built from them.
            if (tevbIsZero(run->getStartFittingLength(true)) &&
                tevbIsZero(run->getEndFittingLength(true)))
                return false;
            (run->*kPlanSolids[at])(ctx);
            return false;
        }
        return (run->*kPlanSolids[at])(ctx) != Zkad::eOk;
    }
    auto solid = std::make_unique<TevbAcisBody>();
    if ((run->*kSolids[at])(solid.get()) != Zkad::eOk) return slot == SolidSlot::kRun;
    drawSolid(data, std::move(solid));
    return false;
}

TevbDispRepTDataSegment* segmentData(TevDispRepTData* data) {
    return TevbDispRepTDataSegment::cast(data);
}

} // namespace

bool tevbRunHasEndFittingDef(const TevbImpSegment& run) {
    // An end on its alternative definition shows that definition's part whether or not it has
    // a main one.
    const bool start = run.usesStartAltFittingDef() ? !run.getStartAltFittingDefId().isNull()
                                                    : !run.getStartFittingDefId().isNull();
    const bool end = run.usesEndAltFittingDef() ? !run.getEndAltFittingDefId().isNull()
                                                : !run.getEndFittingDefId().isNull();
    return start || end;
}

// ---------------------------------------------------------------------------------------------
// Per-draw data

void TevbDispRepTDataSegment::forgetMember() {
    segment = nullptr;
}

std::unique_ptr<ZkGeCurve3d> tevbRunDisplayPath(const TevbDbSegment* run, bool model) {
    const TevbImpSegment* imp = run ? run->getImpForRead() : nullptr;
    std::unique_ptr<ZkGeCurve3d> path = imp ? imp->getPathCurve() : nullptr;
    if (path && !model) tevbApplyEndGapEitherEnd(const_cast<TevbDbSegment*>(run), path.get());
    return path;
}

// ---------------------------------------------------------------------------------------------
// The base representation

Zkad::ErrorStatus TevbDbDispRepSegment::nodeSnapPoints(const TevbDbSegment& run,
                                                       std::vector<ZkGePoint3d>& points) const {
    const TevbImpSegment* imp = run.getImpForRead();
    if (!imp) return Zkad::eOk;
    if (isModelRepresentation()) {
        points.push_back(imp->getStartPoint());
        points.push_back(imp->getEndPoint());
        points.push_back(imp->getMidPoint());
        return Zkad::eOk;
    }
    std::unique_ptr<ZkGeCurve3d> path = tevbRunDisplayPath(&run, false);
    if (!path) return Zkad::eOk;
    const ZkGeInterval range = path->interval();
    const double length = path->length(range.lowerBound(), range.upperBound());
    points.push_back(path->evalPoint(range.lowerBound()));
    points.push_back(path->evalPoint(range.upperBound()));
    points.push_back(path->evalPoint(path->paramAtLength(range.lowerBound(), length / 2.0)));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepSegment::beginMemberDraw(TevDrawContext* ctx,
                                                        TevbDispRepTDataSegment& data,
                                                        TevbDbSegment& run) {
    const TevbImpSegment* imp = run.getImpForRead();
    if (!imp) return Zkad::eInvalidInput;
    data.segment = &run;
    ZkDbDatabase* db = nullptr;
    Zkad::ErrorStatus es =
        openMemberDraw(ctx, data, run, imp->getStyleId(), imp->getSystemId(), db);
    if (es != Zkad::eOk) return es;

    data.placement = imp->coordSystem();
    data.inversePlacement = data.placement.inverse();
    data.repName = getDisplayName();
    data.showEndGraphics = true;
    data.orientation = orientationOf(*imp, ctx->viewDirectionInModel());
    static_cast<TevbBodyDrawView&>(data) = tevbBodyDrawView(*ctx, db, data.orientation);
    return Zkad::eOk;
}

bool TevbDbDispRepSegment::draw(TevDispRepTData* base) {
    TevbDispRepTDataSegment* data = segmentData(base);
    if (!data || !data->segment || !data->drawContext) return false;
    using Rep = TevbDbDispRepSegment;
    static const TevbMemberDrawSteps<Rep, TevbDispRepTDataSegment> kSteps = {
        &Rep::drawCustomSegmentBlocks, &Rep::drawRunGraphics,
        &Rep::drawEndFittingGraphics,  &Rep::drawOutline,
        &Rep::drawRiseDropSymbols,     &Rep::drawHatchGraphics,
        &Rep::drawPatternGraphics};
    const int mode = data->drawMode;
    if (tevbDrawMemberSteps(*this, data, mode, kSteps)) return true;
    TevDrawContext* ctx = data->drawContext;
    ZkDbDatabase* db = ctx->database();
    if (!ctx->isReducedDetail() && data->showInterference)
        tevbDrawMemberInterferences(ctx, data->segment);
    if (!ctx->isReducedDetail()) drawOpenConnectorMarkers(data);
    if (!ctx->isReducedDetail() && mode != 2 && tevbGetSettingsBit14(db)) drawFlowArrow(data);
    return true;
}

void TevbDbDispRepSegment::drawPatternGraphics(TevbDispRepTDataSegment*) {}
void TevbDbDispRepSegment::drawCustomSegmentBlocks(TevbDispRepTDataSegment*) {}
void TevbDbDispRepSegment::drawHatchGraphics(TevbDispRepTDataSegment*) {}

void TevbDbDispRepSegment::drawOutline(TevbDispRepTDataSegment* data) {
    TevDrawContext* ctx = data->drawContext;
    if (!ctx || !data->segment) return;
    const int mode = data->drawMode;
    const bool flat = (mode == 1 || mode == 2) && tevbViewAlongZ(*ctx);
    const bool model = isModelRepresentation();
    // The member's curves cut at the labels laid along it, drawn as they are cut; a run without
    // labels (no dependents) is drawn whole here.
    std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
    if (tevbCutCurvesAtLabels(ctx, data->segment, pieces, true, !model, flat) == Zkad::eOk) return;
    if (std::unique_ptr<ZkGeCurve3d> path = tevbRunDisplayPath(data->segment, model))
        drawCurve(ctx, *path, flat);
}

void TevbDbDispRepSegment::drawRiseDropSymbols(TevbDispRepTDataSegment* data) {
    const TevbViewKind kind = viewKind();
    tevbDrawRunRiseDropSymbols(*data,
                               kind == TevbViewKind::kTwoLine || kind == TevbViewKind::kHaloedLine);
}

void TevbDbDispRepSegment::drawOpenConnectorMarkers(TevbDispRepTDataSegment* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpSegment* run = drawingRun(data);
    if (!ctx || !run || !ctx->isWorldDraw()) return;
    tevbDrawOpenConnectorMarkers(ctx, *run);
}

void TevbDbDispRepSegment::drawFlowArrow(TevbDispRepTDataSegment* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpSegment* run = drawingRun(data);
    if (!ctx || !run) return;
    std::unique_ptr<ZkGeCurve3d> path = tevbRunDisplayPath(data->segment, isModelRepresentation());
    if (!path) return;
    const TevbConnectionComponentMember* connector = run->findConnectionComponent(1);
    // The arrow lies in the run's own plane: the path's normal carried by the run's placement,
    // in the path's coordinates, so that a run standing in a wall's plane draws it there.
    const ZkGeVector3d normal = run->placement() * run->getPathNormal();
    tevbDrawFlowArrow(ctx, *path, connector ? connector->getFlowDirection() : 0,
                      tevDrawingScale(ctx->database()), normal);
}

void TevbDbDispRepSegment::drawCustomSegmentBlock(const TevbCustomSegmentBlock* block,
                                                  TevbDispRepTDataSegment* data) {
    TevDrawContext* ctx = data ? data->drawContext : nullptr;
    const TevbImpSegment* run = drawingRun(data);
    if (!block || !ctx || !run) return;
    std::unique_ptr<ZkGeCurve3d> path = run->getTrimmedCurve(true);
    if (!path) return;
    // The run's start profile gives the size even when it has no shape.
    double width = 1.0, height = 1.0;
    if (const TevProfile* profile = run->getStartProfile()) {
        width = profile->width();
        height = profile->height();
    }
    tevbDrawSegmentBlockAlong(ctx, block->drawData(), *path, data->placement, ZkGeMatrix3d(),
                              data->drawMode, run->normal(), width, height);
}

// ---------------------------------------------------------------------------------------------
// The view kinds

void TevbDbDispRepSegment::drawRunGraphics(TevbDispRepTDataSegment* data) {
    switch (viewKind()) {
    case TevbViewKind::kOneLine:
        tevbDrawRunLine(*data);
        return;
    case TevbViewKind::kTwoLine:
        if (drawTwoLineSlot(data, SolidSlot::kRun)) drawOutline(data);
        return;
    case TevbViewKind::kHaloedLine:
        // The run's haloed drawing operations (they draw nothing until runs keep haloed lines,
        // and answer so).
        if (data->segment) data->segment->drawHaloedRunBody(data->drawContext, false);
        return;
    case TevbViewKind::kModel: {
        TevbImpSegment* run = drawingRun(data);
        if (run && run->drawRunBody(data->drawContext) != Zkad::eOk) drawOutline(data);
        return;
    }
    case TevbViewKind::kPlan:
    case TevbViewKind::kSchematic:
        // The path with its takeoff end gaps as one curve.
        if (auto path = tevbRunDisplayPath(data->segment, false))
            data->drawContext->drawCurve(*path);
        return;
    case TevbViewKind::kNone:
        return;
    }
}

void TevbDbDispRepSegment::drawEndFittingGraphics(TevbDispRepTDataSegment* data) {
    const TevbViewKind kind = viewKind();
    if (kind == TevbViewKind::kNone) return;
    // The line kinds draw the run's end graphics of their kind.
    if (kind == TevbViewKind::kOneLine || kind == TevbViewKind::kPlan ||
        kind == TevbViewKind::kSchematic) {
        tevbDrawRunEndFittingGraphics(*data,
                                      kind == TevbViewKind::kOneLine ? TevbRunEndKind::kOneLine
                                      : kind == TevbViewKind::kPlan  ? TevbRunEndKind::kPlan
                                                                     : TevbRunEndKind::kSchematic);
        return;
    }
    // The body kinds draw the end parts, for a run with a fitting definition at an end.
    TevbImpSegment* run = drawingRun(data);
    if (!run || !tevbRunHasEndFittingDef(*run)) return;
    if (kind == TevbViewKind::kTwoLine)
        drawTwoLineSlot(data, SolidSlot::kEnds);
    else if (kind == TevbViewKind::kHaloedLine)
        data->segment->drawHaloedEndFittingBody(data->drawContext, false);
    else if (run->drawEndFittingBody(data->drawContext) != Zkad::eOk)
        drawOutline(data);
}

namespace {

// The insulation or lining (slot) of a run as the view kind draws it: nothing for a thickness of
// zero; 2-line the solid, haloed line the haloed operations, model the facet body (the outline
// when it cannot be had).
void drawRunShell(TevbDbDispRepSegment& rep, TevbDispRepTDataSegment* data, SolidSlot slot) {
    const bool insulation = slot == SolidSlot::kInsulation;
    TevbImpSegment* run = drawingRun(data);
    if (!run || tevbIsZero(insulation ? run->getInsulationThickness() : run->getLiningThickness()))
        return;
    TevDrawContext* ctx = data->drawContext;
    const TevbViewKind kind = rep.viewKind();
    if (kind == TevbViewKind::kTwoLine) {
        if (drawTwoLineSlot(data, slot)) rep.drawOutline(data);
    } else if (kind == TevbViewKind::kHaloedLine) {
        if (insulation)
            data->segment->drawHaloedInsulation(ctx, false);
        else
            data->segment->drawHaloedLining(ctx, false);
    } else if (kind == TevbViewKind::kModel) {
        Facetmodeler::Body body;
        const Zkad::ErrorStatus es =
            insulation ? run->getInsulationBody(body) : run->getLiningBody(body);
        if (es != Zkad::eOk || !ctx->drawFacetBody(body)) rep.drawOutline(data);
    }
}

} // namespace

void TevbDbDispRepSegment::drawInsulationGraphics(TevbDispRepTDataSegment* data) {
    drawRunShell(*this, data, SolidSlot::kInsulation);
}
void TevbDbDispRepSegment::drawLiningGraphics(TevbDispRepTDataSegment* data) {
    drawRunShell(*this, data, SolidSlot::kLining);
}

// ---------------------------------------------------------------------------------------------
// Filing: the base level its version word (the view kinds file theirs, memberdisplay.h)

TEV_VERSION_WORD_FILING(TevbDbDispRepSegment, TevDbDispRep)

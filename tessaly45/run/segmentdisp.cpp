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

TEV_RX_DEFINE_FILED(TevbDispRepTDataSegment, TevDispRepTData, &TevbDispRepTDataSegment::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSegment, TevDbDispRep, &TevbDbDispRepSegment::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSegment1Line, TevbDbDispRepSegment,
                         &TevbDbDispRepSegment1Line::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSegment2Line, TevbDbDispRepSegment,
                         &TevbDbDispRepSegment2Line::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSegmentHaloedLine, TevbDbDispRepSegment,
                         &TevbDbDispRepSegmentHaloedLine::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSegmentModel, TevbDbDispRepSegment,
                         &TevbDbDispRepSegmentModel::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSegmentPlan, TevbDbDispRepSegment,
                         &TevbDbDispRepSegmentPlan::create)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSegmentSchematic, TevbDbDispRepSegment,
                         &TevbDbDispRepSegmentSchematic::create)

namespace {

// The run of a draw, for its drawing operations. The display holds the run open for read; its
// bodies and solids are drawn graphics kept in caches beside the filed data, which a draw may
// fill (as the member's facet body query does).
TevbImpSegment* drawingRun(const TevbDispRepTDataSegment* data) {
    const TevbDbSegment* run = data ? data->run.segment : nullptr;
    return run ? const_cast<TevbImpSegment*>(run->getImpForRead()) : nullptr;
}

bool hasEndFittingDef(const TevbImpSegment& run) {
    return !run.getStartFittingDefId().isNull() || !run.getEndFittingDefId().isNull();
}

// How the run lies to the view (see TevbRunDrawData).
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
    TevDrawContext* ctx = data->run.context;
    if (data->run.drawMode == 3) {
        solid->getSilhouetteCurves(ctx, true);
        ctx->pushColor(255);
        tevbDrawAcisBody(ctx, solid.release());
        ctx->popColor();
        return;
    }
    tevbDrawAcisBody(ctx, solid.release());
}

// The 2-line rule (see TevbDbDispRepSegment2Line); answers whether the outline is to be drawn
// instead.
bool drawTwoLineSlot(TevbDispRepTDataSegment* data, SolidSlot slot) {
    TevbImpSegment* run = drawingRun(data);
    TevDrawContext* ctx = data->run.context;
    if (!run || !ctx) return false;
    if (data->usePlanGraphics && data->run.drawMode != 3) {
        Zkad::ErrorStatus es = Zkad::eOk;
        switch (slot) {
        case SolidSlot::kRun:
            es = run->drawRunSolid(ctx);
            break;
        case SolidSlot::kEnds:
            if (tevbIsZero(run->getStartFittingLength(false)) &&
                tevbIsZero(run->getEndFittingLength(false)))
                return false;
            run->drawEndFittingSolid(ctx);
            return false;
        case SolidSlot::kInsulation:
            es = run->drawInsulationSolid(ctx);
            break;
        case SolidSlot::kLining:
            es = run->drawLiningSolid(ctx);
            break;
        }
        return es != Zkad::eOk;
    }
    auto solid = std::make_unique<TevbAcisBody>();
    Zkad::ErrorStatus es = Zkad::eOk;
    switch (slot) {
    case SolidSlot::kRun:
        es = run->getRunSolid(solid.get());
        break;
    case SolidSlot::kEnds:
        es = run->getEndFittingSolid(solid.get());
        break;
    case SolidSlot::kInsulation:
        es = run->getInsulationSolid(solid.get());
        break;
    case SolidSlot::kLining:
        es = run->getLiningSolid(solid.get());
        break;
    }
    if (es != Zkad::eOk) return slot == SolidSlot::kRun;
    drawSolid(data, std::move(solid));
    return false;
}

TevbDispRepTDataSegment* segmentData(TevDispRepTData* data) {
    return TevbDispRepTDataSegment::cast(data);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Per-draw data

ZkRxObject* TevbDispRepTDataSegment::create() {
    return new TevbDispRepTDataSegment;
}

void TevbDispRepTDataSegment::forgetMember() {
    run.segment = nullptr;
    run.systemDef = nullptr;
    run.context = nullptr;
}

std::unique_ptr<ZkGeCurve3d> tevbRunDisplayPath(const TevbDbSegment* run, bool model) {
    const TevbImpSegment* imp = run ? run->getImpForRead() : nullptr;
    std::unique_ptr<ZkGeCurve3d> path = imp ? imp->getPathCurve() : nullptr;
    if (path && !model) tevbApplyEndGapEitherEnd(const_cast<TevbDbSegment*>(run), path.get());
    return path;
}

// ---------------------------------------------------------------------------------------------
// The base representation

ZkRxObject* TevbDbDispRepSegment::create() {
    return new TevbDbDispRepSegment;
}

Zkad::ErrorStatus TevbDbDispRepSegment::getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                                       std::vector<ZkGePoint3d>& points) const {
    const TevbDbSegment* run = TevbDbSegment::cast(obj);
    if (!run) return Zkad::eInvalidInput;
    if (snapMode != 4) return Zkad::eOk;
    const TevbImpSegment* imp = run->getImpForRead();
    if (!imp) return Zkad::eOk;
    if (isModelRepresentation()) {
        points.push_back(imp->getStartPoint());
        points.push_back(imp->getEndPoint());
        points.push_back(imp->getMidPoint());
        return Zkad::eOk;
    }
    std::unique_ptr<ZkGeCurve3d> path = tevbRunDisplayPath(run, false);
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
    data.run.segment = &run;
    ZkDbDatabase* db = nullptr;
    Zkad::ErrorStatus es =
        openMemberDraw(ctx, data, run, imp->getStyleId(), imp->getSystemId(), db);
    if (es != Zkad::eOk) return es;

    TevbRunDrawData& d = data.run;
    d.context = ctx;
    d.systemDef = data.systemDefinition;
    d.placement = imp->coordSystem();
    d.secondFrame = d.placement.inverse();
    d.repName = getDisplayName();
    d.showEndGraphics = true;
    d.orientation = orientationOf(*imp, ctx->viewDirection());
    const TevbBodyDrawView view = tevbBodyDrawView(*ctx, db, d.orientation);
    data.showInterference = view.showInterference;
    d.drawMode = view.drawMode;
    d.viewIndex = view.viewIndex;
    data.usePlanGraphics = view.usePlanGraphics;
    return Zkad::eOk;
}

bool TevbDbDispRepSegment::draw(TevDispRepTData* base) {
    TevbDispRepTDataSegment* data = segmentData(base);
    if (!data || !data->run.segment || !data->run.context) return false;
    const int mode = data->run.drawMode;
    drawCustomSegmentBlocks(data);
    drawRunGraphics(data);
    drawEndFittingGraphics(data);
    if (mode != 3) drawOutline(data);
    drawRiseDropSymbols(data);
    drawHatchGraphics(data);
    if (mode != 3) drawPatternGraphics(data);
    if (mode == 1) return true;
    TevDrawContext* ctx = data->run.context;
    ZkDbDatabase* db = ctx->database();
    if (!ctx->isReducedDetail() && data->showInterference)
        tevbDrawMemberInterferences(ctx, data->run.segment);
    if (!ctx->isReducedDetail()) drawOpenConnectorMarkers(data);
    if (!ctx->isReducedDetail() && mode != 2 && tevbGetSettingsBit14(db)) drawFlowArrow(data);
    return true;
}

void TevbDbDispRepSegment::drawEndFittingGraphics(TevbDispRepTDataSegment*) {}
void TevbDbDispRepSegment::drawRunGraphics(TevbDispRepTDataSegment*) {}
void TevbDbDispRepSegment::drawPatternGraphics(TevbDispRepTDataSegment*) {}
void TevbDbDispRepSegment::drawCustomSegmentBlocks(TevbDispRepTDataSegment*) {}
void TevbDbDispRepSegment::drawHatchGraphics(TevbDispRepTDataSegment*) {}

void TevbDbDispRepSegment::drawOutline(TevbDispRepTDataSegment* data) {
    TevDrawContext* ctx = data->run.context;
    if (!ctx || !data->run.segment) return;
    const int mode = data->run.drawMode;
    const bool flat = (mode == 1 || mode == 2) && tevbViewAlongZ(*ctx);
    const bool model = isModelRepresentation();
    // The member's curves cut at the labels laid along it, drawn as they are cut; a run without
    // labels (no dependents) is drawn whole here.
    std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
    if (tevbCutCurvesAtLabels(ctx, data->run.segment, pieces, true, !model, flat) == Zkad::eOk)
        return;
    if (std::unique_ptr<ZkGeCurve3d> path = tevbRunDisplayPath(data->run.segment, model))
        drawCurve(ctx, *path, flat);
}

void TevbDbDispRepSegment::drawRiseDropSymbols(TevbDispRepTDataSegment* data) {
    tevbDrawRunRiseDropSymbols(data->run, false);
}

void TevbDbDispRepSegment::drawOpenConnectorMarkers(TevbDispRepTDataSegment* data) {
    TevDrawContext* ctx = data->run.context;
    const TevbImpSegment* run = drawingRun(data);
    if (!ctx || !run || !ctx->isWorldDraw()) return;
    tevbDrawOpenConnectorMarkers(ctx, *run);
}

void TevbDbDispRepSegment::drawFlowArrow(TevbDispRepTDataSegment* data) {
    TevDrawContext* ctx = data->run.context;
    const TevbImpSegment* run = drawingRun(data);
    if (!ctx || !run) return;
    std::unique_ptr<ZkGeCurve3d> path =
        tevbRunDisplayPath(data->run.segment, isModelRepresentation());
    if (!path) return;
    const TevbConnectionComponentMember* connector = run->findConnectionComponent(1);
    tevbDrawFlowArrow(ctx, *path, connector ? connector->getFlowDirection() : 0);
}

void TevbDbDispRepSegment::drawCustomSegmentBlock(const TevbCustomSegmentBlock* block,
                                                  TevbDispRepTDataSegment* data) {
    TevDrawContext* ctx = data ? data->run.context : nullptr;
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
    tevbDrawSegmentBlockAlong(ctx, block->drawData(), *path, data->run.placement, ZkGeMatrix3d(),
                              data->run.drawMode, run->normal(), width, height);
}

// ---------------------------------------------------------------------------------------------
// The view kinds

// 1-line
template <>
void TevbSegmentViewKind<TevbDbDispRepSegment1Line, TevbViewKind::kOneLine>::drawRunGraphics(
    TevbDispRepTDataSegment* data) {
    tevbDrawRunLine(data->run);
}
template <>
void TevbSegmentViewKind<TevbDbDispRepSegment1Line, TevbViewKind::kOneLine>::drawEndFittingGraphics(
    TevbDispRepTDataSegment* data) {
    tevbDrawRunEndFittingGraphics(data->run, TevbRunEndKind::kOneLine);
}

// 2-line
template <>
void TevbSegmentViewKind<TevbDbDispRepSegment2Line, TevbViewKind::kTwoLine>::drawRunGraphics(
    TevbDispRepTDataSegment* data) {
    if (drawTwoLineSlot(data, SolidSlot::kRun)) drawOutline(data);
}
template <>
void TevbSegmentViewKind<TevbDbDispRepSegment2Line, TevbViewKind::kTwoLine>::drawEndFittingGraphics(
    TevbDispRepTDataSegment* data) {
    const TevbImpSegment* run = drawingRun(data);
    if (run && hasEndFittingDef(*run)) drawTwoLineSlot(data, SolidSlot::kEnds);
}
void TevbDbDispRepSegment2Line::drawInsulationGraphics(TevbDispRepTDataSegment* data) {
    const TevbImpSegment* run = drawingRun(data);
    if (!run || tevbIsZero(run->getInsulationThickness())) return;
    if (drawTwoLineSlot(data, SolidSlot::kInsulation)) drawOutline(data);
}
void TevbDbDispRepSegment2Line::drawLiningGraphics(TevbDispRepTDataSegment* data) {
    const TevbImpSegment* run = drawingRun(data);
    if (!run || tevbIsZero(run->getLiningThickness())) return;
    if (drawTwoLineSlot(data, SolidSlot::kLining)) drawOutline(data);
}
void TevbDbDispRepSegment2Line::drawRiseDropSymbols(TevbDispRepTDataSegment* data) {
    tevbDrawRunRiseDropSymbols(data->run, true);
}

// Haloed line: the run's haloed drawing operations (they draw nothing until runs keep haloed
// lines, and answer so).
template <>
void TevbSegmentViewKind<TevbDbDispRepSegmentHaloedLine, TevbViewKind::kHaloedLine>::
    drawRunGraphics(TevbDispRepTDataSegment* data) {
    if (data->run.segment) data->run.segment->drawHaloedRunBody(data->run.context, false);
}
template <>
void TevbSegmentViewKind<TevbDbDispRepSegmentHaloedLine, TevbViewKind::kHaloedLine>::
    drawEndFittingGraphics(TevbDispRepTDataSegment* data) {
    const TevbImpSegment* run = drawingRun(data);
    if (run && hasEndFittingDef(*run))
        data->run.segment->drawHaloedEndFittingBody(data->run.context, false);
}
void TevbDbDispRepSegmentHaloedLine::drawInsulationGraphics(TevbDispRepTDataSegment* data) {
    const TevbImpSegment* run = drawingRun(data);
    if (run && !tevbIsZero(run->getInsulationThickness()))
        data->run.segment->drawHaloedInsulation(data->run.context, false);
}
void TevbDbDispRepSegmentHaloedLine::drawLiningGraphics(TevbDispRepTDataSegment* data) {
    const TevbImpSegment* run = drawingRun(data);
    if (run && !tevbIsZero(run->getLiningThickness()))
        data->run.segment->drawHaloedLining(data->run.context, false);
}
void TevbDbDispRepSegmentHaloedLine::drawRiseDropSymbols(TevbDispRepTDataSegment* data) {
    tevbDrawRunRiseDropSymbols(data->run, true);
}

// Model
template <>
void TevbSegmentViewKind<TevbDbDispRepSegmentModel, TevbViewKind::kModel>::drawRunGraphics(
    TevbDispRepTDataSegment* data) {
    TevbImpSegment* run = drawingRun(data);
    if (run && run->drawRunBody(data->run.context) != Zkad::eOk) drawOutline(data);
}
template <>
void TevbSegmentViewKind<TevbDbDispRepSegmentModel, TevbViewKind::kModel>::drawEndFittingGraphics(
    TevbDispRepTDataSegment* data) {
    TevbImpSegment* run = drawingRun(data);
    if (!run || !hasEndFittingDef(*run)) return;
    if (run->drawEndFittingBody(data->run.context) != Zkad::eOk) drawOutline(data);
}
void TevbDbDispRepSegmentModel::drawInsulationGraphics(TevbDispRepTDataSegment* data) {
    TevbImpSegment* run = drawingRun(data);
    if (!run || tevbIsZero(run->getInsulationThickness())) return;
    Facetmodeler::Body body;
    if (run->getInsulationBody(body) != Zkad::eOk || !data->run.context->drawFacetBody(body))
        drawOutline(data);
}
void TevbDbDispRepSegmentModel::drawLiningGraphics(TevbDispRepTDataSegment* data) {
    TevbImpSegment* run = drawingRun(data);
    if (!run || tevbIsZero(run->getLiningThickness())) return;
    Facetmodeler::Body body;
    if (run->getLiningBody(body) != Zkad::eOk || !data->run.context->drawFacetBody(body))
        drawOutline(data);
}

// Plan and schematic: the path with its takeoff end gaps as one curve.
template <>
void TevbSegmentViewKind<TevbDbDispRepSegmentPlan, TevbViewKind::kPlan>::drawRunGraphics(
    TevbDispRepTDataSegment* data) {
    if (auto path = tevbRunDisplayPath(data->run.segment, false))
        data->run.context->drawCurve(*path);
}
template <>
void TevbSegmentViewKind<TevbDbDispRepSegmentPlan, TevbViewKind::kPlan>::drawEndFittingGraphics(
    TevbDispRepTDataSegment* data) {
    tevbDrawRunEndFittingGraphics(data->run, TevbRunEndKind::kPlan);
}
template <>
void TevbSegmentViewKind<TevbDbDispRepSegmentSchematic, TevbViewKind::kSchematic>::drawRunGraphics(
    TevbDispRepTDataSegment* data) {
    if (auto path = tevbRunDisplayPath(data->run.segment, false))
        data->run.context->drawCurve(*path);
}
template <>
void TevbSegmentViewKind<TevbDbDispRepSegmentSchematic, TevbViewKind::kSchematic>::
    drawEndFittingGraphics(TevbDispRepTDataSegment* data) {
    tevbDrawRunEndFittingGraphics(data->run, TevbRunEndKind::kSchematic);
}

// ---------------------------------------------------------------------------------------------
// Filing: the base level its version word (the view kinds file theirs, memberdisplay.h)

TEV_VERSION_WORD_FILING(TevbDbDispRepSegment, TevDbDispRep)

#include "tessaly45/fitting/fittingdisp.h"

#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/settingspreferences.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/profileshape.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/bodyprojection.h"
#include "tessaly45/geometry/connectionmarker.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/displaygeom.h"
#include "tessaly45/geometry/endsymbols.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/profilesweep.h"
#include "tessaly45/geometry/segmentblocks.h"
#include "tessaly45/geometry/sweepbody.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/family/labelgaps.h"
#include "tessaly45/member/memberdraw.h"
#include "tessaly45/family/risedrop.h"
#include "tessaly45/family/symboldraw.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/family/endoutlines.h"
#include "tessaly45/run/segment.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/dependents.h"
#include "tevbase/curvetools.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/masselem.h"
#include "tevbase/versionfiling.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/curve.h"
#include "zk/db/line.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/curve2d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

#include "tevmodeler/body.h"

#include <algorithm>
#include <cmath>
#include <memory>

TEV_RX_DEFINE_FILED(TevbDispRepTDataFitting, TevDispRepTData, &zkrxCreate<TevbDispRepTDataFitting>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepFitting, TevDbDispRep, &zkrxCreate<TevbDbDispRepFitting>)
TEVB_VIEW_KINDS_DEFINE(TevbDbDispRepFitting)

namespace {

// The fitting of a draw, for its drawing operations. The display holds the fitting open for
// read; its bodies and solids are drawn graphics kept in caches beside the filed data, which a
// draw may fill (as the member's facet body query does).
TevbImpFitting* drawingFitting(const TevbDispRepTDataFitting* data) {
    const TevbDbFitting* fitting = data ? data->fitting : nullptr;
    return fitting ? const_cast<TevbImpFitting*>(fitting->getImpForRead()) : nullptr;
}

// A fitting definition open for read, closed when this goes.
class OpenDef {
public:
    explicit OpenDef(const ZkDbObjectId& id) {
        if (!id.isNull() && TevbDbFittingDef::openAndCast(def_, id, ZkDb::kForRead) != Zkad::eOk)
            def_ = nullptr;
    }
    ~OpenDef() {
        if (def_) def_->close();
    }
    OpenDef(const OpenDef&) = delete;
    OpenDef& operator=(const OpenDef&) = delete;
    const TevbImpFittingDef* operator->() const { return def_->getImpForRead(); }
    const TevbImpFittingDef& operator*() const { return *def_->getImpForRead(); }
    explicit operator bool() const { return def_ && def_->getImpForRead(); }

private:
    TevbDbFittingDef* def_ = nullptr;
};

// The definition a draw takes: the takeoff definition (with the takeoff frame) or the fitting
// definition (identity frame).
struct DefInUse {
    ZkDbObjectId id;
    ZkGeMatrix3d frame;
};

DefInUse definitionInUse(const TevbImpFitting& fitting, bool takeoff) {
    if (takeoff) return {fitting.getTakeoffDefinitionId(), fitting.getTakeoffFrame()};
    return {fitting.getFittingDefId(), ZkGeMatrix3d()};
}

void drawCurve(TevDrawContext* ctx, const ZkGeCurve3d& curve, bool flat) {
    tevbDrawMemberCurve(ctx, curve, flat);
}

bool isFlat(const TevbDispRepTDataFitting* data) {
    return (data->drawMode == 1 || data->drawMode == 2) && tevbViewAlongZ(*data->drawContext);
}

// The placed path of segment i of a definition (its takeoff frame, then the placement).
std::unique_ptr<ZkGeCurve3d> placedSegmentPath(const OpenDef& def, const DefInUse& use, int32_t i,
                                               const ZkGeMatrix3d& placement) {
    const TevbGeCurveSweep* sweep = def->getSegment(i);
    std::unique_ptr<ZkGeCurve3d> path = sweep ? sweep->makeGeCurve() : nullptr;
    if (!path) return nullptr;
    path->transformBy(placement * use.frame);
    return path;
}

TevbDispRepTDataFitting* fittingData(TevDispRepTData* data) {
    return TevbDispRepTDataFitting::cast(data);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Per-draw data

// ---------------------------------------------------------------------------------------------
// The base representation

bool TevbDbDispRepFitting::drawsTakeoff(const TevbDispRepTDataFitting* data) const {
    return data && data->usesTakeoff && !isModelRepresentation();
}

Zkad::ErrorStatus TevbDbDispRepFitting::nodeSnapPoints(const TevbDbFitting& fitting,
                                                       std::vector<ZkGePoint3d>& points) const {
    const TevbImpFitting* imp = fitting.getImpForRead();
    if (!imp) return Zkad::eOk;
    if (!isModelRepresentation() && imp->usesTakeoffDefinition())
        imp->getConnectionPoints(points);
    else
        imp->getEndPoints(points);
    return Zkad::eOk;
}

void TevbDbDispRepFitting::bodyGripPoints(const TevbDbFitting& fitting,
                                          std::vector<ZkGePoint3d>& points) const {
    const TevbImpFitting* imp = fitting.getImpForRead();
    if (imp && !imp->isJoined()) nodeSnapPoints(fitting, points);
}

Zkad::ErrorStatus TevbDbDispRepFitting::getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                                       std::vector<ZkGePoint3d>& points) const {
    if (snapMode != 4) return Zkad::eOk;
    return TevbBodyDispRep::getOsnapPoints(obj, snapMode, points);
}

void TevbDbDispRepFitting::moveBodyGrips(TevbDbFitting& fitting, const std::vector<int>&,
                                         const ZkGeVector3d& offset) {
    fitting.setLocation(fitting.getLocation() + offset);
}

Zkad::ErrorStatus TevbDbDispRepFitting::beginMemberDraw(TevDrawContext* ctx,
                                                        TevbDispRepTDataFitting& data,
                                                        TevbDbFitting& fitting) {
    const TevbImpFitting* imp = fitting.getImpForRead();
    if (!imp) return Zkad::eInvalidInput;
    data.fitting = &fitting;
    data.usesTakeoff = imp->usesTakeoffDefinition();
    data.showEndGraphics = true;
    data.partSubtype = 0;
    return openBodyDraw(ctx, data, fitting, *imp, imp->getStyleId(), imp->getSystemId());
}

bool TevbDbDispRepFitting::draw(TevDispRepTData* base) {
    TevbDispRepTDataFitting* data = fittingData(base);
    if (!data || !data->fitting || !data->drawContext) return false;
    using Rep = TevbDbDispRepFitting;
    static const TevbMemberDrawSteps<Rep, TevbDispRepTDataFitting> kSteps = {
        &Rep::drawCustomSegmentBlocks, &Rep::drawSegmentGraphics, &Rep::drawFittingGraphics,
        &Rep::drawBodyGraphics,        &Rep::drawSymbolGraphics,  &Rep::drawHatchGraphics,
        &Rep::drawPatternGraphics};
    if (tevbDrawMemberSteps(*this, data, data->drawMode, kSteps)) return true;
    TevDrawContext* ctx = data->drawContext;
    if (!ctx->isReducedDetail() && data->showInterference)
        tevbDrawMemberInterferences(ctx, data->fitting);
    if (!ctx->isReducedDetail()) drawOpenConnectorMarkers(data);
    return true;
}

void TevbDbDispRepFitting::drawPatternGraphics(TevbDispRepTDataFitting*) {}
void TevbDbDispRepFitting::drawCustomSegmentBlocks(TevbDispRepTDataFitting*) {}
void TevbDbDispRepFitting::drawSymbolGraphics(TevbDispRepTDataFitting*) {}
void TevbDbDispRepFitting::drawHatchGraphics(TevbDispRepTDataFitting*) {}

void TevbDbDispRepFitting::drawBodyGraphics(TevbDispRepTDataFitting* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpFitting* imp = drawingFitting(data);
    if (!ctx || !imp) return;
    const bool takeoff = drawsTakeoff(data);
    const bool flat = isFlat(data);
    std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
    if (tevbCutCurvesAtLabels(ctx, data->fitting, pieces, false, takeoff, false) == Zkad::eOk) {
        for (const auto& piece : pieces)
            if (piece) drawCurve(ctx, *piece, flat);
        return;
    }
    const DefInUse use = definitionInUse(*imp, takeoff);
    OpenDef def(use.id);
    if (!def) return;
    for (int32_t i = 0; i < def->getSegmentCount(); ++i)
        if (auto path = placedSegmentPath(def, use, i, data->placement))
            drawCurve(ctx, *path, flat);
}

void TevbDbDispRepFitting::drawOpenConnectorMarkers(TevbDispRepTDataFitting* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpFitting* fitting = drawingFitting(data);
    if (!ctx || !fitting || !ctx->isViewportDraw()) return;
    tevbDrawOpenConnectorMarkers(ctx, *fitting);
}

void TevbDbDispRepFitting::drawCustomSegmentBlock(const TevbCustomSegmentBlock* block,
                                                  TevbDispRepTDataFitting* data) {
    TevDrawContext* ctx = data ? data->drawContext : nullptr;
    const TevbImpFitting* imp = drawingFitting(data);
    if (!block || !ctx || !imp) return;
    // The segments are read from the definition that is counted, each placed by that
    // definition's frame: the takeoff definition's through the takeoff frame.
    const DefInUse use = definitionInUse(*imp, drawsTakeoff(data));
    OpenDef def(use.id);
    if (!def) return;
    for (int32_t i = 0; i < def->getSegmentCount(); ++i) {
        const TevbGeCurveSweep* sweep = def->getSegment(i);
        std::unique_ptr<ZkGeCurve3d> path = sweep ? sweep->makeGeCurve() : nullptr;
        if (!path) continue;
        double width = 1.0, height = 1.0;
        tevbSegmentBlockSize(def->getSegmentStartProfile(i), width, height);
        tevbDrawSegmentBlockAlong(ctx, block->drawData(), *path, data->placement, use.frame,
                                  data->drawMode, imp->normal(), width, height);
    }
}

void TevbDbDispRepFitting::drawDefinitionSymbol(TevbDispRepTDataFitting* data) {
    TevDrawContext* ctx = data ? data->drawContext : nullptr;
    const TevbImpFitting* imp = drawingFitting(data);
    if (!ctx || !imp) return;
    ZkDbObjectId symbolId;
    {
        OpenDef def(imp->getFittingDefId());
        if (!def) return;
        symbolId = def->getSymbolId();
    }
    if (symbolId.isNull()) return;
    ZkGeMatrix3d frame = data->placement;
    const int viewIndex = tevbViewIndexOfObject(ctx, data->placement);
    const int mode = data->drawMode;
    if (tevbViewAlongZ(*ctx) && (mode == 1 || mode == 2)) {
        if (data->orientation != 0) return;
        ZkGePoint3d origin;
        ZkGeVector3d x, y, z;
        frame.getCoordSystem(origin, x, y, z);
        if (mode == 1) {
            ZkGeBoundBlock3d box;
            if (imp->getBoundBlock(box) == Zkad::eOk) origin.z = box.getMaxPoint().z;
        } else {
            origin.z = 0.0;
        }
        frame.setCoordSystem(origin, x, y, z);
    }
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    frame.getCoordSystem(origin, x, y, z);
    if (tevbDrawViewBlock(ctx, symbolId, std::string(), viewIndex, x.length(), y.length(),
                          z.length(), 0.0, frame) != Zkad::eOk)
        tevbDrawBlockContents(ctx, &symbolId, frame);
}

void tevbDrawFittingSolid(TevbDispRepTDataFitting* data, std::unique_ptr<TevbAcisBody> solid) {
    tevbDrawBodySolid(data, std::move(solid), false, true);
}

// ---------------------------------------------------------------------------------------------
// The view kinds

namespace {

// The end symbol at a connection end of the definition in use (point in definition
// coordinates): none where two or more members, or one that is not a fitting, are joined; a
// rise or drop symbol where the connection points along the view (not in an oblique view);
// else the one-line end symbol of the connection's type across the end.
void drawEndSymbol(TevbDispRepTDataFitting* data, const TevbImpFittingDef& def,
                   const ZkGePoint3d& point, double size, bool shortFlag,
                   const std::string& repName) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpFitting* fitting = drawingFitting(data);
    int32_t k = 0;
    if (def.findNearestConnection(point, k) != Zkad::eOk) return;
    std::vector<ZkDbObjectId> joined;
    if (fitting->getObjectsConnectedAtIndex(k, joined) != Zkad::eOk) return;
    if (joined.size() >= 2) return;
    if (joined.size() == 1) {
        TevbDbFitting* other = nullptr;
        if (TevbDbFitting::openAndCast(other, joined[0], ZkDb::kForRead) != Zkad::eOk) return;
        other->close();
    }
    const ZkGePoint3d placed = data->placement * point;
    ZkGePoint3d p;
    int32_t index = 0;
    ZkDbObjectId systemId, profileId;
    ZkGeVector3d d;
    if (fitting->getNearestConnector(placed, p, index, systemId, profileId, d) != Zkad::eOk) return;
    if (d.isZeroLength()) return;
    d = d.normal();
    double width = size, height = size;
    int32_t kind = 1;
    TevbDbProfileDef* profile = nullptr;
    if (!profileId.isNull() &&
        TevbDbProfileDef::openAndCast(profile, profileId, ZkDb::kForRead) == Zkad::eOk) {
        kind = profile->getShapeType();
        if (const TevProfile* shape = profile->getProfile()) {
            if (!shape->isEmpty()) {
                width = shape->width();
                height = shape->height();
            }
        }
        profile->close();
    }
    width /= 2.0;
    height /= 2.0;
    int32_t type = 0;
    fitting->getConnectionTypeAt(k, type);
    const ZkGeVector3d view = ctx->viewDirectionInModel();
    if (data->drawMode == 2 && tevbViewAlongZ(*ctx)) p.z = 0.0;
    ZkGeVector3d side = d.perpVector();
    const double c = view.dotProduct(d);
    constexpr double kTol = 1e-10;
    if (data->viewIndex != 6 && std::fabs(c) >= 10.0 * kTol) {
        // The connection runs towards or away from the viewer: a rise or drop symbol.
        ZkGeMatrix3d frame;
        ZkGeVector3d px = d.perpVector().normal();
        frame.setCoordSystem(p, px, d.crossProduct(px), d);
        width *= 2.0;
        height *= 2.0;
        const ZkGeVector3d across = view.perpVector().normal();
        ZkGePoint3d o;
        ZkGeVector3d x, y, z;
        data->placement.getCoordSystem(o, x, y, z);
        if ((!y.isParallelTo(across) && data->orientation == 1) ||
            (!x.isParallelTo(across) && data->orientation == 2))
            std::swap(width, height);
        ZkDbObjectId style;
        if (tevbDefaultRiseDropStyle(style, data->fitting, data->systemDefinition, kind,
                                     ctx->database()) != Zkad::eOk ||
            style.isNull())
            return;
        bool whole = false;
        if (tevbViewAlongZ(*ctx)) {
            ZkGePoint3d origin;
            frame.getCoordSystem(origin, x, y, z);
            if (data->drawMode == 2) {
                origin.z = 0.0;
                whole = true;
            } else if (data->drawMode == 1 && ctx->database() &&
                       std::fabs(ctx->database()->extmax().z) < 1e20) {
                origin.z = ctx->database()->extmax().z;
            }
            frame.setCoordSystem(origin, x, y, z);
        }
        tevbDrawRiseDropSymbol(ctx, style, repName, 0, width, height, 1.0, 0.0, frame, kind, whole);
        return;
    }
    const ZkGeVector3d w = side.crossProduct(d);
    double half = width;
    if (data->orientation == 1 || data->orientation == 2) {
        if (!view.isParallelTo(w)) side = w;
        half = height;
    } else if (view.isParallelTo(side)) {
        side = w;
    }
    double length = half * 0.25;
    ZkGeVector3d along = d;
    if (shortFlag && type >= 2 && type <= 6) {
        length = half * 0.125;
        along = -d;
    }
    const int symbol = static_cast<int>(type);
    tevbDrawOneLineEndSymbol(ctx, &symbol, p, side.normal(), half, along, length, 0.0);
}

// The end symbols at every connection end of the definition in use.
void drawEndSymbols(TevbDispRepTDataFitting* data, const DefInUse& use, const std::string& rep) {
    OpenDef def(use.id);
    if (!def) return;
    const bool shortFlag = def->hasMarkedSegments();
    const double size = tevDrawingScale(data->drawContext->database());
    for (int32_t i = 0; i < def->getSegmentCount(); ++i) {
        const TevbGeCurveSweep* sweep = def->getSegment(i);
        if (!sweep) continue;
        if (sweep->isStartConnection())
            drawEndSymbol(data, *def, sweep->getCurveStartPoint(), size, shortFlag, rep);
        if (sweep->isEndConnection())
            drawEndSymbol(data, *def, sweep->getCurveEndPoint(), size, shortFlag, rep);
    }
}

} // namespace

namespace {

// The part subtype of the fitting's style catalog (0 without one).
int32_t catalogSubtype(const TevbDispRepTDataFitting* data) {
    const auto* style = TevbDbFittingStyle::cast(data->style);
    const TevbImpFittingStyle* imp = style ? style->getImpForRead() : nullptr;
    return imp ? imp->getPartSubtype() : 0;
}

// The points of a profile's loops, each curve sampled, as closed point lists in the profile's
// plane (z = 0).
std::vector<std::vector<ZkGePoint3d>> profileLoops(const TevProfile& profile) {
    std::vector<std::vector<ZkGePoint3d>> loops;
    for (size_t l = 0; l < profile.numLoops(); ++l) {
        const TevProfileLoop* loop = profile.getLoop(l);
        if (!loop) continue;
        std::vector<ZkGePoint3d> points;
        for (size_t c = 0; c < loop->numCurves(); ++c) {
            const ZkGeCurve2d* curve = loop->curveAt(c);
            if (!curve) continue;
            const ZkGeInterval range = curve->interval();
            const bool straight = curve->type() == ZkGe::kLineSeg2d;
            const int samples = straight ? 1 : 16;
            for (int i = (points.empty() ? 0 : 1); i <= samples; ++i) {
                const double t =
                    range.lowerBound() + (range.upperBound() - range.lowerBound()) * i / samples;
                const ZkGePoint2d p = curve->evalPoint(t);
                points.emplace_back(p.x, p.y, 0.0);
            }
        }
        if (points.size() >= 2) loops.push_back(std::move(points));
    }
    return loops;
}

// A 2D profile's loop points moved so that its extents are centred on the origin and turned by
// rotation.
std::vector<std::vector<ZkGePoint3d>> centredProfileLoops(const TevProfile& profile,
                                                          double rotation) {
    std::vector<std::vector<ZkGePoint3d>> loops = profileLoops(profile);
    ZkGePoint2d lo, hi;
    if (!profile.getExtents(lo, hi)) return loops;
    const double cx = (lo.x + hi.x) / 2.0, cy = (lo.y + hi.y) / 2.0;
    const double c = std::cos(rotation), s = std::sin(rotation);
    for (auto& loop : loops)
        for (ZkGePoint3d& p : loop) {
            const double x = p.x - cx, y = p.y - cy;
            p = ZkGePoint3d(x * c - y * s, x * s + y * c, 0.0);
        }
    return loops;
}

// Plan and schematic: a thin body of the start profile at the start of each marked segment.
void drawStartMarks(TevbDispRepTDataFitting* data, const DefInUse& use) {
    OpenDef def(use.id);
    if (!def) return;
    TevDrawContext* ctx = data->drawContext;
    const ZkGeMatrix3d frame = data->placement * use.frame;
    for (int32_t i = 0; i < def->getSegmentCount(); ++i) {
        const TevbGeCurveSweep* sweep = def->getSegment(i);
        const std::unique_ptr<TevProfile> profile = tevbMarkedStartProfile(sweep);
        if (!profile) continue;
        const std::vector<std::vector<ZkGePoint3d>> loops = profileLoops(*profile);
        if (loops.empty()) continue;
        tevbDrawStartMark(ctx, loops.front(), frame, sweep->getCurveStartPoint(),
                          sweep->getDirection());
    }
}

// Plan and schematic: the takeoff segments and every segment's path; a segment running along
// the view as its start profile (plan) or a circle of half the drawing scale (schematic).
void drawPlanSegments(TevbDispRepTDataFitting* data, const DefInUse& use, bool schematic) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpFitting* imp = drawingFitting(data);
    for (int32_t i = 0; i < imp->getTakeoffSegmentCount(); ++i) {
        const TevbGeCurveSweep* takeoff = imp->getTakeoffSegment(i);
        std::unique_ptr<ZkGeCurve3d> path = takeoff ? takeoff->makeGeCurve() : nullptr;
        if (!path) continue;
        path->transformBy(data->placement);
        ctx->drawCurve(*path);
    }
    OpenDef def(use.id);
    if (!def) return;
    const ZkGeVector3d view = ctx->viewDirectionInModel();
    for (int32_t i = 0; i < def->getSegmentCount(); ++i) {
        const TevbGeCurveSweep* sweep = def->getSegment(i);
        std::unique_ptr<ZkGeCurve3d> path = placedSegmentPath(def, use, i, data->placement);
        if (!sweep || !path) continue;
        const ZkGeInterval range = path->interval();
        const ZkGeVector3d t0 = path->firstDeriv(range.lowerBound()).normal();
        const ZkGeVector3d t1 = path->firstDeriv(range.upperBound()).normal();
        ZkGeVector3d d;
        ZkGePoint3d p;
        if (!t0.isZeroLength() && t0.isParallelTo(view)) {
            d = t0;
            p = path->evalPoint(range.lowerBound());
        } else if (!t1.isZeroLength() && t1.isParallelTo(view)) {
            d = t1;
            p = path->evalPoint(range.upperBound());
        } else {
            ctx->drawCurve(*path);
            continue;
        }
        d = data->inversePlacement * d;
        p = data->inversePlacement * p;
        if (!schematic) d = d.normal();
        // An arc's m is its bend at its end, carried back with d into the fitting's own frame:
        // the frame is built there and placed once, so that a fitting placed anywhere (or seen
        // through a turned reference) shows its profile as the fitting at the origin does.
        ZkGeVector3d m = d.perpVector().normal();
        if (sweep->getPathType() != 1) {
            m = data->inversePlacement * path->secondDeriv(range.upperBound());
            m = m.normal();
        }
        ZkGeVector3d y = d.crossProduct(m);
        if (y.isZeroLength()) {
            ctx->drawCurve(*path);
            continue;
        }
        y = y.normal();
        ZkGeMatrix3d local;
        local.setCoordSystem(p, m, y, d);
        const ZkGeMatrix3d frame = data->placement * local;
        if (schematic) {
            ctx->pushModelTransform(frame);
            ctx->drawCircle(ZkGePoint3d::kOrigin, 0.5 * tevDrawingScale(ctx->database()));
            ctx->popModelTransform();
            continue;
        }
        const TevProfile* profile = sweep->getStartProfile();
        if (!profile || profile->isEmpty()) continue;
        ctx->pushModelTransform(frame);
        for (auto& loop : centredProfileLoops(*profile, sweep->getStartRotation()))
            ctx->drawPolyline(loop);
        ctx->popModelTransform();
    }
}

} // namespace

namespace {

// How a connection end lies to the view, as the one-line outlines judge it: the frame at the
// point with its Z axis along the tangent and its X axis the tangent's side facing the world's
// +Z (worldUp: the world's +Z in the coordinates the fitting is drawn in, so that a fitting
// seen through a turned or tilted block reference takes the side its placed copy takes; carried
// into definition coordinates), placed. 3 when its X axis runs along the view; 4 when the view
// is across its X and Z axes; with refit, also 4 when the placed tangent runs across the view
// (the frame then rebuilt along the tangent at the placed origin). Else 0: the end faces the
// viewer and gets an outline.
int classifyEndFrame(const ZkGeVector3d& view, const ZkGeVector3d& worldUp,
                     const ZkGePoint3d& point, const ZkGeVector3d& tangent,
                     const ZkGeMatrix3d& placement, ZkGeMatrix3d& frame, bool refit) {
    constexpr double kBaseTol = 1e-10;
    if (tangent.isZeroLength()) return 3;
    const ZkGeVector3d t = tangent.normal();
    const ZkGeVector3d up = placement.inverse() * worldUp;
    const ZkGeVector3d across = t.crossProduct(up);
    if (across.isZeroLength()) {
        frame = tevFrameAlong(t, point);
    } else {
        const ZkGeVector3d side = across.crossProduct(t).normal();
        frame.setCoordSystem(point, side, t.crossProduct(side), t);
    }
    frame = placement * frame;
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    frame.getCoordSystem(origin, x, y, z);
    if (x.isZeroLength() || z.isZeroLength()) return 3;
    const double vx = view.dotProduct(x.normal()), vz = view.dotProduct(z.normal());
    if (std::fabs(std::fabs(vx) - 1.0) <= kTevbTolerance) return 3;
    if (std::fabs(vx) <= kTevbTolerance && std::fabs(vz) <= kTevbTolerance) return 4;
    if (!refit) return 0;
    ZkGeVector3d placed = placement * t;
    if (placed.isZeroLength()) return 0;
    if (std::fabs(view.dotProduct(placed.normal())) > 10.0 * kBaseTol) return 0;
    frame = tevFrameAlong(t, origin);
    return 4;
}

// The profile of the definition's connection nearest to point (definition coordinates): the
// connection's profile definition gives kind and size (else a round one of the default size);
// a scale other than 1 in x or y gives width and height instead.
Zkad::ErrorStatus buildEndProfile(const TevbImpFittingDef& def, const ZkGePoint3d& point,
                                  double size, const ZkGeScale3d& scale,
                                  std::unique_ptr<TevProfile>& out) {
    int32_t k = 0;
    Zkad::ErrorStatus es = def.findNearestConnection(point, k);
    if (es != Zkad::eOk) return es;
    ZkDbObjectId profileId;
    ZkGeVector3d direction;
    es = def.getConnectionDirection(k, profileId, direction);
    if (es != Zkad::eOk) return es;
    double width = size, height = size;
    int kind = kTevbShapeRound;
    if (!profileId.isNull()) {
        TevbDbProfileDef* profile = nullptr;
        es = TevbDbProfileDef::openAndCast(profile, profileId, ZkDb::kForRead);
        if (es != Zkad::eOk) return es;
        kind = profile->getShapeType();
        const double noTurn = 0.0;
        es = tevbGetShapeSize(profile->getProfile(), &noTurn, width, height);
        profile->close();
        if (es != Zkad::eOk) return es;
    }
    if (!tevbIsZero(scale.sx - 1.0) || !tevbIsZero(scale.sy - 1.0)) {
        width = scale.sx;
        height = scale.sy;
    }
    out = tevbMakeProfileShape(width, height, kind);
    return out ? Zkad::eOk : Zkad::eInvalidInput;
}

// The outlines around each connection end that faces the viewer: the end's profile as the
// segment sweeps it, in the end's frame. The one-line paths are cut back to these outlines.
void buildEndOutlines(TevbDispRepTDataFitting* data, const DefInUse& use, const std::string& rep,
                      TevbEndOutlines& outlines) {
    TevDrawContext* ctx = data->drawContext;
    ZkDbDatabase* db = ctx->database();
    const ZkGeVector3d view = ctx->viewDirectionInModel();
    ZkGeVector3d worldUp = ZkGeVector3d::kZAxis;
    worldUp.transformBy(ctx->modelTransform().inverse());
    const double scale = tevDrawingScale(db);
    const ZkGeScale3d symbolScale =
        tevbRiseDropSymbolScale(&scale, rep, data->fitting, data->systemDefinition, db);
    OpenDef def(use.id);
    if (!def) return;
    for (int32_t i = 0; i < def->getSegmentCount(); ++i) {
        const TevbGeCurveSweep* sweep = def->getSegment(i);
        if (!sweep || !(sweep->isStartConnection() || sweep->isEndConnection())) continue;
        std::unique_ptr<ZkGeCurve3d> path = sweep->makeGeCurve();
        if (!path) continue;
        path->transformBy(use.frame);
        const ZkGeInterval range = path->interval();
        for (const bool atEnd : {false, true}) {
            if (!(atEnd ? sweep->isEndConnection() : sweep->isStartConnection())) continue;
            const double at = atEnd ? range.upperBound() : range.lowerBound();
            ZkGeMatrix3d frame;
            if (classifyEndFrame(view, worldUp, path->evalPoint(at), path->firstDeriv(at),
                                 data->placement, frame, true) != 0)
                continue;
            std::unique_ptr<TevProfile> profile;
            const ZkGePoint3d own = atEnd ? sweep->getCurveEndPoint() : sweep->getCurveStartPoint();
            if (buildEndProfile(*def, own, scale, symbolScale, profile) != Zkad::eOk) continue;
            outlines.addSweptEnd(*sweep, atEnd, std::move(profile), view, frame);
        }
    }
}

// Draws a placed curve: directly in oblique views or without outlines; else projected onto the
// view plane and cut back at the outlines, drawing what is left outside them.
void drawTrimmed(TevDrawContext* ctx, const TevbEndOutlines& outlines, const ZkGeCurve3d& curve,
                 int viewIndex, bool flat) {
    if (viewIndex == 6 || outlines.empty()) {
        drawCurve(ctx, curve, flat);
        return;
    }
    if (std::unique_ptr<ZkGeCurve3d> cut = outlines.cut(curve, ctx->viewDirectionInModel()))
        drawCurve(ctx, *cut, flat);
}

} // namespace

// 1-line
namespace {

// The marked segments' paths as single lines cut back at the end outlines, with extent lines
// across their connection ends, else the end symbols.
void drawOneLineSegments(const TevbDbDispRepFitting& rep, TevbDispRepTDataFitting* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpFitting* imp = drawingFitting(data);
    if (!ctx || !imp) return;
    const DefInUse use = definitionInUse(*imp, rep.drawsTakeoff(data));
    int32_t type = 0;
    imp->getConnectionTypeAt(1, type);
    const bool wantEndLines = type >= 2 && type <= 6;
    TevbEndOutlines outlines;
    if (data->showEndGraphics && data->viewIndex != 6)
        buildEndOutlines(data, use, rep.getDisplayName(), outlines);
    const bool flat = data->drawMode == 2 && tevbViewAlongZ(*ctx);
    const ZkGeVector3d view = ctx->viewDirectionInModel();
    int endsMet = 0, endLinesDrawn = 0;
    {
        OpenDef def(use.id);
        if (!def) return;
        for (int32_t i = 0; i < def->getSegmentCount(); ++i) {
            const TevbGeCurveSweep* sweep = def->getSegment(i);
            if (!sweep || !sweep->isFlagBit3()) continue;
            std::unique_ptr<ZkGeCurve3d> segmentPath = sweep->makeGeCurve();
            if (!segmentPath) continue;
            segmentPath->transformBy(use.frame);
            if (data->viewIndex != 6 && wantEndLines) {
                const ZkGeInterval range = segmentPath->interval();
                for (const bool atEnd : {false, true}) {
                    if (!(atEnd ? sweep->isEndConnection() : sweep->isStartConnection())) continue;
                    ++endsMet;
                    const double at = atEnd ? range.upperBound() : range.lowerBound();
                    ZkGeMatrix3d frame;
                    if (tevbCheckViewAlignment(view, segmentPath->evalPoint(at),
                                               segmentPath->firstDeriv(at), data->placement, frame,
                                               true) == Zkad::eOk)
                        continue;
                    std::unique_ptr<TevProfile> profile;
                    const ZkGePoint3d own =
                        atEnd ? sweep->getCurveEndPoint() : sweep->getCurveStartPoint();
                    if (buildEndProfile(*def, own, tevDrawingScale(ctx->database()),
                                        ZkGeScale3d::kIdentity, profile) != Zkad::eOk)
                        continue;
                    const Zkad::ErrorStatus es =
                        atEnd ? sweep->buildEndProfile(profile) : sweep->buildStartProfile(profile);
                    if (es != Zkad::eOk || !profile) continue;
                    const double angle =
                        atEnd ? sweep->getEndRotation() : sweep->getStartRotation();
                    if (tevbDrawProfileExtentLine(ctx, profile.get(), &angle, frame) == Zkad::eOk)
                        ++endLinesDrawn;
                }
            }
            segmentPath->transformBy(data->placement);
            drawTrimmed(ctx, outlines, *segmentPath, data->viewIndex, flat);
        }
    }
    if (endLinesDrawn == 0 || endLinesDrawn < endsMet)
        drawEndSymbols(data, use, rep.getDisplayName());
}

} // namespace

namespace {

// A copy of a takeoff definition's segment whose path is rebuilt from its own curve and up
// vector; false when the copy or the path cannot be made.
bool copyWithRebuiltPath(const TevbGeCurveSweep& sweep, TevbGeCurveSweep& copy) {
    std::unique_ptr<ZkGeCurve3d> curve = sweep.makeGeCurve();
    return copy.copyFrom(&sweep) == Zkad::eOk && curve &&
           copy.setPathFromCurve(curve, sweep.path().normal) == Zkad::eOk;
}

// Subtype 307's end symbol: a bracket (kind 9) at the end of segment 1 for a first connection
// of type 7 on a definition of two or more segments, else at the start of segment 0 (the end of
// segment 0 when the first connection's component exists and its domain is not 1), across the
// segment's start profile (the drawing scale without one).
void drawSubtypeEndSymbol(TevbDispRepTDataFitting* data, const TevbImpFittingDef& def,
                          double scale) {
    TevDrawContext* ctx = data->drawContext;
    TevbImpFitting* imp = drawingFitting(data);
    const TevbConnectionComponentMember* component = imp->findConnectionComponent(1);
    int32_t index = 0;
    bool atEnd = false;
    if (component && component->getConnectionType() == 7 && def.getSegmentCount() >= 2) {
        index = 1;
        atEnd = true;
    } else {
        atEnd = component && component->getDomain() != 1;
    }
    const TevbGeCurveSweep* sweep = def.getSegment(index);
    std::unique_ptr<ZkGeCurve3d> path = sweep ? sweep->makeGeCurve() : nullptr;
    if (!path) return;
    const ZkGeInterval range = path->interval();
    const double at = atEnd ? range.upperBound() : range.lowerBound();
    ZkGeVector3d dir = path->firstDeriv(at);
    if (dir.isZeroLength()) return;
    dir = atEnd ? -dir.normal() : dir.normal();
    ZkGeVector3d side = dir.perpVector();
    if (data->orientation == 2) side = dir.crossProduct(side);
    ZkGePoint3d point = data->placement * path->evalPoint(at);
    dir = data->placement * dir;
    side = data->placement * side;
    if (dir.isZeroLength() || side.isZeroLength()) return;
    double width = scale, height = 0.0;
    if (const TevProfile* profile = sweep->getStartProfile()) {
        const double angle = sweep->getStartRotation();
        if (tevbGetShapeSize(profile, &angle, width, height) != Zkad::eOk) width = scale;
    }
    if (data->drawMode == 2 && tevbViewAlongZ(*ctx)) point.z = 0.0;
    const int kind = 9;
    tevbDrawOneLineEndSymbol(ctx, &kind, point, side.normal(), width * 0.5, dir.normal(),
                             scale * 0.06, scale * 0.25);
}

// The X width of a profile turned by rotation; fallback when there is no profile.
double turnedWidth(const TevProfile* profile, double rotation, double fallback) {
    double width = fallback, height = 0.0;
    if (!profile || tevbGetShapeSize(profile, &rotation, width, height) != Zkad::eOk)
        return fallback;
    return width;
}

// The segments among the objects the drawing relates to the fitting (its dependents).
std::vector<ZkDbObjectId> relatedSegments(const TevbDbFitting& fitting) {
    std::vector<ZkDbObjectId> out;
    ZkDbDatabase* db = fitting.database();
    auto* service = tevbFindDrawingPart<TevDependencyService>(db);
    if (!service) return out;
    std::vector<ZkDbObjectId> ids;
    {
        TevbVisitingDependentsScope visiting;
        service->getDependents(fitting.objectId(), ids);
    }
    for (const ZkDbObjectId& id : ids) {
        if (id == fitting.objectId()) continue;
        TevbDbSegment* segment = nullptr;
        if (TevbDbSegment::openAndCast(segment, id, ZkDb::kForRead) != Zkad::eOk) continue;
        segment->close();
        out.push_back(id);
    }
    return out;
}

// The first point where the line from `from` through `to`, extended, meets a related segment's
// path; false when none does.
bool firstHit(const std::vector<ZkDbObjectId>& segments, const ZkGePoint3d& from,
              const ZkGePoint3d& to, ZkGePoint3d& hit) {
    if (zkgeSamePoint(from, to)) return false;
    const ZkGeLineSeg3d line(from, to);
    std::unique_ptr<ZkDbCurve> probe = tevMakeDatabaseCurve(&line);
    if (!probe) return false;
    for (const ZkDbObjectId& id : segments) {
        TevbDbSegment* segment = nullptr;
        if (TevbDbSegment::openAndCast(segment, id, ZkDb::kForRead) != Zkad::eOk) continue;
        std::unique_ptr<ZkGeCurve3d> path = segment->getBoundCurve(0);
        segment->close();
        std::unique_ptr<ZkDbCurve> other = path ? tevMakeDatabaseCurve(path.get()) : nullptr;
        std::vector<ZkGePoint3d> points;
        if (!other || probe->intersectExtendingThis(other.get(), points) != Zkad::eOk ||
            points.empty())
            continue;
        hit = points.front();
        return true;
    }
    return false;
}

// Oblique views of subtypes 304, 306 and 308: the takeoff's side lines run on to the segments
// they meet (its centre line when none does); then subtype 304 without such a meeting draws the
// chords of its segments, the others the outlines of their segments (each side at half the
// profile's width off the path in the definition's Y, end lines at the first and last, or
// every, segment) and, round to rectangular, the transition lines.
void drawObliqueOutlines(TevDrawContext* ctx, TevbDispRepTDataFitting* data,
                         const TevbImpFittingDef& def, const DefInUse& use, int subtype) {
    TevbImpFitting* imp = drawingFitting(data);
    const ZkGeMatrix3d place = data->placement;
    auto line = [&](const ZkGePoint3d& a, const ZkGePoint3d& b, const ZkGeMatrix3d& m) {
        const ZkGePoint3d p = m * a, q = m * b;
        if (!zkgeSamePoint(p, q)) ctx->drawCurve(ZkGeLineSeg3d(p, q));
    };
    const ZkGeVector3d y = ZkGeVector3d::kYAxis;
    bool anyHit = false;
    const int32_t n = imp->getTakeoffSegmentCount();
    std::vector<ZkDbObjectId> related;
    if (n > 0 && data->fitting) related = relatedSegments(*data->fitting);
    for (int32_t i = 0; i < n; ++i) {
        const TevbGeCurveSweep* takeoff = imp->getTakeoffSegment(i);
        if (!takeoff || !takeoff->getStartProfile() || !takeoff->getEndProfile()) continue;
        const double w1 = turnedWidth(takeoff->getStartProfile(), takeoff->getStartRotation(), 0);
        const double w2 = turnedWidth(takeoff->getEndProfile(), takeoff->getEndRotation(), 0);
        const ZkGePoint3d a = takeoff->getCurveStartPoint(), b = takeoff->getCurveEndPoint();
        const ZkGePoint3d l1a = place * (a - y * (w1 / 2)), l1b = place * (b - y * (w2 / 2));
        const ZkGePoint3d l2a = place * (b + y * (w2 / 2)), l2b = place * (a + y * (w1 / 2));
        ZkGePoint3d hit;
        if (firstHit(related, l1a, l1b, hit)) {
            line(l1a, hit, ZkGeMatrix3d::kIdentity);
            anyHit = true;
        }
        if (firstHit(related, l2a, l2b, hit)) {
            line(hit, l2b, ZkGeMatrix3d::kIdentity);
            anyHit = true;
        }
        if (!anyHit) line(a, b, place);
    }
    const ZkGeMatrix3d m = place * use.frame;
    const int32_t count = def.getSegmentCount();
    if (!anyHit && subtype == 304) {
        for (int32_t i = 0; i < count; ++i)
            if (const TevbGeCurveSweep* sweep = def.getSegment(i))
                line(sweep->getCurveStartPoint(), sweep->getCurveEndPoint(), m);
        return;
    }
    const bool pictured = subtype == 306 || subtype == 308;
    bool hasMarked = false;
    for (int32_t i = 0; i < count; ++i) {
        const TevbGeCurveSweep* sweep = def.getSegment(i);
        if (!sweep) continue;
        if (subtype == 306 && sweep->isFlagBit3()) hasMarked = true;
        if (pictured && (sweep->isFlagBit3() || sweep->isFlagBit6())) continue;
        const TevProfile* startProfile = sweep->getStartProfile();
        const TevProfile* endProfile = sweep->getEndProfile();
        if (!startProfile || !endProfile) continue;
        const double w1 = turnedWidth(startProfile, sweep->getStartRotation(), 0.0);
        const double w2 = turnedWidth(endProfile, sweep->getEndRotation(), 0.0);
        const ZkGePoint3d a = sweep->getCurveStartPoint(), b = sweep->getCurveEndPoint();
        const ZkGePoint3d aPlus = a + y * (w1 / 2), aMinus = a - y * (w1 / 2);
        const ZkGePoint3d bPlus = b + y * (w2 / 2), bMinus = b - y * (w2 / 2);
        if (hasMarked || (pictured && i == 0)) line(aPlus, aMinus, m);
        line(aMinus, bMinus, m);
        if (hasMarked || i == count - 1) line(bMinus, bPlus, m);
        line(bPlus, aPlus, m);
        // A round end meeting a rectangular one: lines from the round end's sides and from its
        // middle to the rectangular end's corners.
        if (!(hasMarked || subtype == 306)) continue;
        const int k1 = tevbProfileItemKind(*startProfile), k2 = tevbProfileItemKind(*endProfile);
        if (!((k1 == 1 && k2 == 4) || (k1 == 4 && k2 == 1))) continue;
        ZkGeVector3d v = y;
        if (sweep->isFlagBit9()) {
            ZkGePoint3d p;
            int32_t index = 0;
            ZkDbObjectId systemId, profileId;
            ZkGeVector3d d;
            if (imp->getNearestConnector(m * a, p, index, systemId, profileId, d) == Zkad::eOk) {
                d = data->inversePlacement * d;
                if (!d.isZeroLength()) v = d.perpVector().normal();
            }
        }
        const bool roundAtStart = k1 == 1;
        const ZkGePoint3d apex = roundAtStart ? a : b;
        const double w = roundAtStart ? w1 : w2;
        const ZkGePoint3d p1 = apex + v * (w / 2), p2 = apex - v * (w / 2);
        const ZkGePoint3d c1 = roundAtStart ? bPlus : aPlus, c2 = roundAtStart ? bMinus : aMinus;
        line(p1, c1, m);
        line(p2, c2, m);
        line(apex, c1, m);
        line(apex, c2, m);
    }
}

// Subtype 304 seen along an axis: the takeoff and the definition's segments built into one
// solid (the first takeoff segment cut at its end across the run it sits on), placed, and its
// visible lines drawn.
void drawTakeoffSolid(TevDrawContext* ctx, TevbDispRepTDataFitting* data, const DefInUse& use,
                      bool takeoffInUse) {
    TevbImpFitting* imp = drawingFitting(data);
    ZkDbDatabase* db = ctx->database();
    ZkGePoint3d origin;
    ZkGeVector3d px, py, pz;
    data->placement.getCoordSystem(origin, px, py, pz);
    // The reference direction the pieces are judged against (the placement's z axis moved on by
    // one in x and in y, its z component standing for y).
    const ZkGeVector3d against(pz.x + 1.0, pz.z + 1.0, ctx->viewDirectionInModel().z);
    const ZkGeMatrix3d identity;
    TevbAcisBody solid;
    int count = 0;
    bool stopped = false;
    // Adds one piece: 3 counts it; 0 is skipped where allowed; anything else stops the build.
    auto add = [&](const TevbGeCurveSweep& sweep, bool zeroSkips) {
        Facetmodeler::Body piece;
        const int answer = tevbClassifyCurveToView(&solid, &piece, ctx, identity, pz, against, 1,
                                                   db, sweep, 0.0, false, true);
        if (answer == 3) {
            ++count;
        } else if (!(answer == 0 && zeroSkips)) {
            count = 0;
            stopped = true;
        }
    };
    const int32_t n = imp->getTakeoffSegmentCount();
    for (int32_t i = 0; i < n && !stopped; ++i) {
        const TevbGeCurveSweep* takeoff = imp->getTakeoffSegment(i);
        if (!takeoff) continue;
        if (i > 0) {
            add(*takeoff, false);
            continue;
        }
        // The first takeoff segment ends cut along the run it sits on: across the run's frame
        // (its y axis) when the run lies in the fitting's plane, else back along the takeoff.
        TevbGeCurveSweep first;
        if (first.copyFrom(takeoff) != Zkad::eOk) {
            count = 0;
            break;
        }
        ZkGeVector3d d = data->placement * -takeoff->getDirection();
        for (const ZkDbObjectId& id : relatedSegments(*data->fitting)) {
            TevbDbSegment* segment = nullptr;
            if (TevbDbSegment::openAndCast(segment, id, ZkDb::kForRead) != Zkad::eOk) continue;
            const TevbImpSegment* run = segment->getImpForRead();
            const ZkGeVector3d z = run->getPathNormal(), x = run->getPathDirection();
            segment->close();
            if (z.isZeroLength() || x.isZeroLength() || !z.normal().isEqualTo(pz.normal()))
                continue;
            ZkGeVector3d y = z.crossProduct(x);
            if (y.isZeroLength()) continue;
            y = y.normal();
            d = y.dotProduct(d) > 0.0 ? -y : y;
        }
        // Carried back into the fitting's own coordinates once, whatever it was taken from.
        d = data->inversePlacement * d;
        if (!d.isZeroLength()) {
            first.setEndCut(true);
            first.setEndCutNormal(d.normal());
        }
        add(first, false);
    }
    OpenDef def(use.id);
    if (def) {
        for (int32_t i = 0; i < def->getSegmentCount() && !stopped; ++i) {
            const TevbGeCurveSweep* sweep = def->getSegment(i);
            if (!sweep) continue;
            if (!takeoffInUse) {
                add(*sweep, true);
                continue;
            }
            TevbGeCurveSweep copy;
            if (!copyWithRebuiltPath(*sweep, copy)) {
                count = 0;
                break;
            }
            add(copy, true);
        }
    }
    if (count <= 0) return;
    if (takeoffInUse && solid.transformBy(use.frame) != Zkad::eOk) return;
    if (solid.transformBy(data->placement) != Zkad::eOk) return;
    solid.getVisibleLines(ctx, !(data->drawMode == 2 && tevbViewAlongZ(*ctx)));
}

} // namespace

namespace {

// The takeoff segments' paths and the outline curves (else the segments' paths) cut back at the
// end outlines; the subtypes' own symbols and outlines.
void drawOneLineFitting(const TevbDbDispRepFitting& rep, TevbDispRepTDataFitting* data) {
    TevDrawContext* ctx = data->drawContext;
    TevbImpFitting* imp = drawingFitting(data);
    if (!ctx || !imp) return;
    const int32_t n = imp->getTakeoffSegmentCount();
    const int subtype = data->partSubtype;
    const bool special = (n > 0 || subtype == 306 || subtype == 308) && !data->usePlanGraphics;
    if (!special) {
        for (int32_t i = 0; i < n; ++i) {
            const TevbGeCurveSweep* takeoff = imp->getTakeoffSegment(i);
            std::unique_ptr<ZkGeCurve3d> path = takeoff ? takeoff->makeGeCurve() : nullptr;
            if (!path) continue;
            path->transformBy(data->placement);
            ctx->drawCurve(*path);
        }
    }
    const DefInUse use = definitionInUse(*imp, rep.drawsTakeoff(data));
    {
        // The outline curves (else the segments' paths), cut back at the end outlines.
        TevbEndOutlines outlines;
        if (data->showEndGraphics && data->viewIndex != 6)
            buildEndOutlines(data, use, rep.getDisplayName(), outlines);
        if (!special) {
            const bool flat = data->drawMode == 2 && tevbViewAlongZ(*ctx);
            std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
            if (tevbCutCurvesAtLabels(ctx, data->fitting, pieces, false, data->usesTakeoff,
                                      false) == Zkad::eOk) {
                for (const auto& piece : pieces)
                    if (piece) drawTrimmed(ctx, outlines, *piece, data->viewIndex, flat);
            } else if (!(data->orientation == 0 && (subtype == 306 || subtype == 308))) {
                OpenDef def(use.id);
                if (def) {
                    for (int32_t i = 0; i < def->getSegmentCount(); ++i)
                        if (auto path = placedSegmentPath(def, use, i, data->placement))
                            drawTrimmed(ctx, outlines, *path, data->viewIndex, flat);
                }
            }
        }
    }
    {
        OpenDef def(use.id);
        if (!def) return;
        const double scale = tevDrawingScale(ctx->database());
        if (data->orientation != 1 && subtype == 307) drawSubtypeEndSymbol(data, *def, scale);
        if (data->viewIndex == 6 && data->orientation != 1 &&
            (subtype == 304 || subtype == 306 || subtype == 308))
            drawObliqueOutlines(ctx, data, *def, use, subtype);
    }
    // Seen along an axis, a duct transition (306) and subtype 308 show their haloed lines,
    // visible ones and those hidden behind a nearer outline; subtype 304 with takeoff segments
    // draws its takeoff as one solid.
    if (data->viewIndex != 6 && data->orientation != 1) {
        if ((subtype == 306 || subtype == 308) && data->fitting) {
            data->fitting->drawHaloedUnmarkedBody(ctx, false);
            data->fitting->drawHaloedUnmarkedBody(ctx, true);
        }
        if (special && subtype == 304 && data->fitting)
            drawTakeoffSolid(ctx, data, use, rep.drawsTakeoff(data));
    }
}

} // namespace

// 2-line
namespace {

using SolidGetter = Zkad::ErrorStatus (TevbImpFitting::*)(TevbAcisBody*);
using SolidDrawer = Zkad::ErrorStatus (TevbImpFitting::*)(TevDrawContext*);

// The 2-line way of one solid: through the plan lines straight down, else the solid drawn by
// draw mode. Answers whether the body outline is to be drawn instead.
bool drawTwoLineSolid(TevbDispRepTDataFitting* data, SolidDrawer plan, SolidGetter get) {
    TevbImpFitting* imp = drawingFitting(data);
    if (!imp) return false;
    if (plan && data->usePlanGraphics && data->drawMode != 3)
        return (imp->*plan)(data->drawContext) != Zkad::eOk;
    auto solid = std::make_unique<TevbAcisBody>();
    if ((imp->*get)(solid.get()) != Zkad::eOk) return true;
    tevbDrawFittingSolid(data, std::move(solid));
    return false;
}

// The whole fitting the 2-line way: its plan lines straight down (flat fittings), else its
// unmarked solid drawn by draw mode; the body outline when neither can be had.
void drawUnmarkedTwoLine(TevbDbDispRepFitting& rep, TevbDispRepTDataFitting* data) {
    TevbImpFitting* imp = drawingFitting(data);
    if (!imp) return;
    if (data->usePlanGraphics && data->drawMode != 3) {
        if (imp->drawUnmarkedSolid(data->drawContext) != Zkad::eOk) rep.drawBodyGraphics(data);
        return;
    }
    auto solid = std::make_unique<TevbAcisBody>();
    if (imp->getSolid(solid.get(), 1) != Zkad::eOk) {
        rep.drawBodyGraphics(data);
        return;
    }
    tevbDrawFittingSolid(data, std::move(solid));
}

} // namespace

void TevbDbDispRepFitting::drawSegmentGraphics(TevbDispRepTDataFitting* data) {
    switch (viewKind()) {
    case TevbViewKind::kOneLine:
        drawOneLineSegments(*this, data);
        return;
    case TevbViewKind::kTwoLine: {
        TevbImpFitting* imp = drawingFitting(data);
        if (!imp) return;
        auto solid = std::make_unique<TevbAcisBody>();
        if (imp->getSolid(solid.get(), 2) != Zkad::eOk) return;
        tevbDrawFittingSolid(data, std::move(solid));
        return;
    }
    case TevbViewKind::kHaloedLine:
        // The fitting's haloed lines, visible ones.
        if (data->fitting) data->fitting->drawHaloedMarkedBody(data->drawContext, false);
        return;
    case TevbViewKind::kModel:
        if (TevbImpFitting* imp = drawingFitting(data)) imp->drawModelerBody(data->drawContext, 2);
        return;
    case TevbViewKind::kPlan:
    case TevbViewKind::kSchematic:
        if (const TevbImpFitting* imp = drawingFitting(data))
            drawStartMarks(data, definitionInUse(*imp, data->usesTakeoff));
        return;
    case TevbViewKind::kNone:
        return;
    }
}

void TevbDbDispRepFitting::drawFittingGraphics(TevbDispRepTDataFitting* data) {
    switch (viewKind()) {
    case TevbViewKind::kOneLine:
        drawOneLineFitting(*this, data);
        return;
    case TevbViewKind::kTwoLine:
        drawUnmarkedTwoLine(*this, data);
        return;
    case TevbViewKind::kHaloedLine:
        if (data->fitting) data->fitting->drawHaloedUnmarkedBody(data->drawContext, false);
        return;
    case TevbViewKind::kModel: {
        TevbImpFitting* imp = drawingFitting(data);
        if (!imp) return;
        const int32_t subtype = catalogSubtype(data);
        if (!tevbIsFacetmodelerFittingDisplay() && !data->drawContext->isReducedDetail() &&
            (subtype == 301 || subtype == 302 || subtype == 313)) {
            drawSpecialPartGraphics(data);
            return;
        }
        if (imp->drawModelerBody(data->drawContext, 1) != Zkad::eOk) drawBodyGraphics(data);
        return;
    }
    case TevbViewKind::kPlan:
    case TevbViewKind::kSchematic:
        if (const TevbImpFitting* imp = drawingFitting(data))
            drawPlanSegments(data, definitionInUse(*imp, data->usesTakeoff),
                             viewKind() == TevbViewKind::kSchematic);
        return;
    case TevbViewKind::kNone:
        return;
    }
}

void TevbDbDispRepFitting::drawSpecialPartGraphics(TevbDispRepTDataFitting* data) {
    drawUnmarkedTwoLine(*this, data);
}

namespace {

// Counts a piece the curved builder made: a kernel piece (3) went into the solid; a facet
// piece (1) is united into the pieces (a union that throws or fails is reported and the facet
// count starts again). False for a failed build (-1), after which the caller stops.
bool countCurvedPiece(int r, Facetmodeler::Body& piece, Facetmodeler::Body& pieces, int& solidCount,
                      int& pieceCount) {
    if (r == -1) {
        solidCount = 0;
        return false;
    }
    if (r == 3) ++solidCount;
    if (r != 1) return true;
    bool united = false;
    try {
        if (pieces.isEmpty()) {
            pieces = piece;
            united = true;
        } else {
            united = pieces.unite(piece);
        }
    } catch (...) {
        united = false;
    }
    if (united) {
        ++pieceCount;
    } else {
        tevReportException(nullptr, 0);
        pieceCount = 0;
    }
    return true;
}

bool visitingDependents() {
    return tevbServiceMode(&TevbServiceState::visitingDependents);
}

} // namespace

void TevbDbDispRepFitting::drawCurvedGraphics(TevbDispRepTDataFitting* data, int kind,
                                              double value) {
    if (viewKind() != TevbViewKind::kTwoLine) return;
    TevbImpFitting* imp = drawingFitting(data);
    TevDrawContext* ctx = data ? data->drawContext : nullptr;
    if (!imp || !ctx) return;
    const DefInUse use = definitionInUse(*imp, data->usesTakeoff);
    ZkDbDatabase* db = imp->database() ? imp->database() : zkdbWorkingDatabase();
    // Kind 2 takes neither the takeoff segments nor the part subtype into account.
    int32_t takeoffs = 0;
    bool ductTransition = false;
    if (kind != 2) {
        takeoffs = imp->getTakeoffSegmentCount();
        ductTransition = !ctx->isReducedDetail() && catalogSubtype(data) == 306 &&
                         data->fitting->isKindOf(TevbDbDuctFitting::desc());
    }

    auto solid = std::make_unique<TevbAcisBody>();
    Facetmodeler::Body pieces;
    int solidCount = 0, pieceCount = 0;
    Zkad::ErrorStatus es = Zkad::eOk;
    {
        ZkDbObjectPointer<TevbDbFittingDef> open(use.id, ZkDb::kForRead);
        const TevbImpFittingDef* def = open ? open->getImpForRead() : nullptr;
        if (!def) return;
        // The takeoff segments' pieces first, then one piece per definition segment; a failed
        // piece (-1) ends its own walk only.
        for (int32_t i = 0; i < takeoffs; ++i) {
            const TevbGeCurveSweep* s = imp->getTakeoffSegment(i);
            if (!s) continue;
            Facetmodeler::Body piece;
            const int r = tevbBuildCurvedPiece(solid.get(), piece, kind, db, *s, value);
            if (!countCurvedPiece(r, piece, pieces, solidCount, pieceCount)) break;
        }
        for (int32_t i = 0; i < def->getSegmentCount(); ++i) {
            const TevbGeCurveSweep* s = def->getSegment(i);
            if (!s) continue;
            // A marked segment grows to meet its nearest unmarked neighbour's wall.
            double d = value;
            if (value > 0.0 && s->isFlagBit3())
                d = std::max(0.0, def->getNeighbourWidthOffset(i, value));
            // A takeoff definition's segment goes as a copy whose path is rebuilt from its own
            // curve.
            TevbGeCurveSweep copy;
            const bool rebuilt = data->usesTakeoff && copyWithRebuiltPath(*s, copy);
            Facetmodeler::Body piece;
            const int r =
                tevbBuildCurvedPiece(solid.get(), piece, kind, db, rebuilt ? copy : *s, d);
            if (ductTransition && r != -1) drawTransitionLines(data, *s, use.frame);
            if (!countCurvedPiece(r, piece, pieces, solidCount, pieceCount)) break;
        }
    }

    // The arc pieces: placed, cut by the members depending on the fitting, drawn.
    if (solidCount > 0) {
        if (es == Zkad::eOk && data->usesTakeoff) es = solid->transformBy(use.frame);
        if (es == Zkad::eOk) es = solid->transformBy(data->placement);
        if (es == Zkad::eOk && kind != 2 && !visitingDependents()) {
            es = tevbCutDependentEndBodies(*solid, data->fitting, false);
            if (es == Zkad::eOk) es = tevbCutSecondDependentEndBodies(*solid, data->fitting, false);
        }
        if (es == Zkad::eOk) tevbDrawAcisBody(ctx, solid.release());
    }
    // The other pieces, placed, with the members depending on the fitting cut out as from the
    // solid, projected at the fitting; not when the solid failed.
    if (pieceCount > 0) {
        if (data->usesTakeoff) pieces.transform(Facetmodeler::Transf3d(use.frame));
        pieces.transform(Facetmodeler::Transf3d(data->placement));
        if (es == Zkad::eOk && kind != 2 && !visitingDependents()) {
            es = tevbSubtractDependentBodies(pieces, data->fitting, false);
            if (es == Zkad::eOk)
                es = tevbSubtractSecondDependentBodies(pieces, data->fitting, false);
        }
        if (es == Zkad::eOk && !pieces.isEmpty())
            tevbDrawBodyProjected(ctx, pieces, imp->location());
    }
    if (solidCount < 1 && pieceCount < 1 && value == 0.0) drawBodyGraphics(data);
}

Zkad::ErrorStatus drawTransitionLines(TevbDispRepTDataFitting* data,
                                      const TevbGeCurveSweep& segment,
                                      const ZkGeMatrix3d& takeoffFrame) {
    TevDrawContext* ctx = data ? data->drawContext : nullptr;
    if (!ctx) return Zkad::eInvalidInput;
    std::unique_ptr<TevProfile> start, end;
    const Zkad::ErrorStatus es = segment.buildStartProfile(start);
    if (es != Zkad::eOk) return es;
    if (segment.buildEndProfile(end) != Zkad::eOk || !start || !end) return Zkad::eOk;
    const int k1 = tevbProfileItemKind(*start), k2 = tevbProfileItemKind(*end);
    if (!((k1 == 1 && k2 == 4) || (k1 == 4 && k2 == 1))) return Zkad::eOk;
    double w1 = 0.0, w2 = 0.0, unused = 0.0;
    const double startTurn = segment.getStartRotation(), endTurn = segment.getEndRotation();
    tevbGetShapeSize(start.get(), &startTurn, w1, unused);
    tevbGetShapeSize(end.get(), &endTurn, w2, unused);
    ZkGeVector3d v = segment.getDirection().perpVector();
    if (v.isZeroLength()) return Zkad::eOk;
    v.normalize();
    // The round end fans out to the rectangular end's corners.
    const bool roundAtStart = k1 == 1;
    const ZkGePoint3d a = segment.getCurveStartPoint(), b = segment.getCurveEndPoint();
    const ZkGePoint3d& round = roundAtStart ? a : b;
    const ZkGePoint3d& square = roundAtStart ? b : a;
    const double q = (roundAtStart ? w1 : w2) * 0.25;
    const double h = (roundAtStart ? w2 : w1) * 0.5;
    const ZkGePoint3d upper = square + v * h, lower = square - v * h;
    const ZkGePoint3d lines[4][2] = {
        {round, upper}, {round + v * q, upper}, {round, lower}, {round - v * q, lower}};
    const ZkGeMatrix3d place = data->usesTakeoff ? data->placement * takeoffFrame : data->placement;
    for (const auto& ends : lines) {
        ZkDbLine line(ends[0], ends[1]);
        line.transformBy(place);
        ctx->drawEntity(&line);
    }
    return Zkad::eOk;
}

namespace {

// The shell (insulation) or lining of a fitting as the view kind draws it: nothing for a
// thickness of zero; 2-line the solid (through the plan lines straight down), haloed line the
// fitting's haloed lines, model the facet body; the body outline when a solid or body cannot be
// had.
void drawFittingShell(TevbDbDispRepFitting& rep, TevbDispRepTDataFitting* data, bool shell) {
    TevbImpFitting* imp = drawingFitting(data);
    if (!imp || tevbIsZero(shell ? imp->getInsulationThickness() : imp->getLiningThickness()))
        return;
    switch (rep.viewKind()) {
    case TevbViewKind::kTwoLine:
        if (shell ? drawTwoLineSolid(data, &TevbImpFitting::drawShellSolid,
                                     &TevbImpFitting::getInsulationSolid)
                  : drawTwoLineSolid(data, &TevbImpFitting::drawLiningSolid,
                                     &TevbImpFitting::getLiningSolid))
            rep.drawBodyGraphics(data);
        return;
    case TevbViewKind::kHaloedLine:
        if (shell)
            data->fitting->drawHaloedShell(data->drawContext, false);
        else
            data->fitting->drawHaloedLining(data->drawContext, false);
        return;
    case TevbViewKind::kModel: {
        Facetmodeler::Body body;
        const Zkad::ErrorStatus es =
            shell ? imp->getInsulationModelerBody(body) : imp->getLiningModelerBody(body);
        if (es != Zkad::eOk || !data->drawContext->drawFacetBody(body)) rep.drawBodyGraphics(data);
        return;
    }
    default:
        return;
    }
}

} // namespace

void TevbDbDispRepFitting::drawShellGraphics(TevbDispRepTDataFitting* data) {
    drawFittingShell(*this, data, true);
}
void TevbDbDispRepFitting::drawLiningGraphics(TevbDispRepTDataFitting* data) {
    drawFittingShell(*this, data, false);
}

// ---------------------------------------------------------------------------------------------
// Filing: the base level its version word (the view kinds file theirs, memberdisplay.h)

TEV_VERSION_WORD_FILING(TevbDbDispRepFitting, TevDbDispRep)

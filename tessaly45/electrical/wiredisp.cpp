/*
 * Draws a wire entity and answers its grip and stretch points. A draw starts in beginMemberDraw,
 * which fills the per-draw data with the wire, whether another wire joins each end, and the
 * clean-up records; draw then reads that data for the path, ticks, junctions, arrows and markers,
 * and endDraw refreshes what is anchored to a home run. Neighbouring wires affect the path through
 * the clean-up records, which must therefore be gathered before the path is drawn. Dragging runs
 * from moveGripPointsAt or moveStretchPointsAt into moveCollected, which rebuilds the segments
 * that have a dragged point. Tick positions are running curve parameters along the segments, not
 * lengths.
 */
#include "tessaly45/electrical/wiredisp.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/electrical/wirecircuits.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/connectionmarker.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/displaygeom.h"
#include "tessaly45/geometry/displayorder.h"
#include "tessaly45/geometry/segmentblocks.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphnode.h"
#include "tessaly45/family/labelgaps.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/mvpart/symboltrim.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/family/familyreps.h"
#include "tessaly45/family/memberdisplay.h"
#include "tevbase/curvetools.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/geo.h"
#include "tevbase/layershown.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/tol.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsWire, TevDbDispProps, &zkrxCreate<TevbDbDispPropsWire>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepWire, TevDbDispRep, &zkrxCreate<TevbDbDispRepWire>)
TEV_RX_DEFINE_FILED(TevbDispRepTDataWire, TevDispRepTData, &zkrxCreate<TevbDispRepTDataWire>)

namespace {

using namespace tevbline;

// The listed components' names (module strings), components 0 to 3.
constexpr int kComponentNames[4] = {448, 449, 447, 446};

// The length in drawing units over the curve's whole range. Tick positions are parameters instead,
// so the two are converted with paramAtLength and never mixed directly.
double lengthOf(const ZkGeCurve3d& c) {
    const ZkGeInterval i = intervalOf(c);
    return c.length(i.lowerBound(), i.upperBound());
}

// A curve with no derivative at param answers the X axis, so that markFrame still gets a direction
// it can normalize.
ZkGeVector3d unitTangent(const ZkGeCurve3d& c, double param) {
    ZkGeVector3d d = c.firstDeriv(param);
    return d.length() > 0 ? d.normal() : ZkGeVector3d::kXAxis;
}

// The annotation scale of the wire's drawing (its drawing-setup value, not its display scale).
double annotationScale(const TevbDispRepTDataWire* data) {
    // Data without a wire asks for the scale of a null database. Ticks, arrows, junctions and
    // crossing sizes take their scale from here, so they stay in proportion to each other.
    return tevbAnnotationScaleOf(data->wire ? data->wire->database() : nullptr);
}

// The world curves of the wire's segments.
TevbWireCurveList segmentCurves(const TevbImpWire* imp) {
    TevbWireCurveList curves;
    if (!imp) return curves;
    // A segment whose curve cannot be made is left out, so a position in this list is not always
    // the segment's index.
    for (int32_t i = 0; i < imp->getBoundCurveCount(); ++i)
        if (std::unique_ptr<ZkGeCurve3d> c = imp->getBoundCurve(i)) curves.push_back(std::move(c));
    return curves;
}

// Whether the context draws flattened for an explode along +Z.
bool flatExplode(const TevDrawContext* ctx) {
    // Both conditions must hold: an explode seen from another direction keeps its elevations. The
    // class name is tested as well because that context is recognised by its class, not by its
    // context class value.
    return ctx &&
           (ctx->contextClass() == TevDrawContextClass::kExplode ||
            ctx->isClass("TevStreamObjExplode")) &&
           tevbViewAlongZ(*ctx);
}

// Whether a wire is connected at the point (before any multi-view part there).
bool joinsWireAt(const TevbDbWire* wire, const ZkGePoint3d& point) {
    // A multi-view part at the point overrides any wire there, wherever it stands in the list.
    // With another wire first and a device second, joins is set, the loop goes on, and the device
    // still makes the answer false. This is why finding a wire does not return at once.
    std::vector<ZkDbObjectId> ids;
    if (wire->getObjectsConnectedAtPoint(point, ids) != Zkad::eOk) return false;
    bool joins = false;
    for (const ZkDbObjectId& id : ids) {
        // The wire may be listed at its own end and must not count as its own neighbour.
        if (id == wire->objectId()) continue;
        if (ZkDbObjectPointer<TevbDbWire>(id, ZkDb::kForRead)) {
            joins = true;
            continue;
        }
        if (ZkDbObjectPointer<TevbDbMvPartBase>(id, ZkDb::kForRead)) return false;
    }
    return joins;
}

// The size is stored before annotation scaling; applyCleanup passes the scale along with the
// records, so scaling it here would count it twice.
void addRecord(TevbDispRepTDataWire* data, const ZkGePoint3d& p, double size, int32_t mode) {
    data->cleanupRecords.push_back({p, size, mode});
}

// The frame of a tick or junction: x the unit tangent, y normal x x, z the normal; turned by
// rotation about the normal and scaled.
ZkGeMatrix3d markFrame(const ZkGePoint3d& at, const ZkGeVector3d& tangent,
                       const ZkGeVector3d& normal, double rotation, const ZkGeScale3d& scale) {
    // The tangent must not run along the normal, since y is their cross product and would have no
    // direction.
    const ZkGeVector3d x = tangent.normal();
    const ZkGeVector3d y = normal.crossProduct(x).normal();
    ZkGeMatrix3d frame;
    frame.setCoordSystem(at, x, y, normal.normal());
    ZkGeMatrix3d turn;
    turn.setToRotation(rotation, ZkGeVector3d::kZAxis);
    ZkGeMatrix3d scaling;
    scaling.setToScaling(scale);
    // The product acts from right to left: the block is scaled in its own axes, turned about its
    // own z, and only then placed on the wire. Another order would turn or scale it about the
    // wrong origin.
    return frame * turn * scaling;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Display properties

TevbDbDispPropsWire::TevbDbDispPropsWire() {
    // Wires have no hatches: the properties file no hatch list.
    if (TevImpDispProps* imp = TevImpDispProps::cast(this->imp())) imp->setHasHatchList(false);
    addEntityComponents(kComponentCount, kComponentNames, 4);
}

// The custom blocks belong to this properties object, so the list is put together from the four
// fixed components and the blocks it holds at the time of the call.
void TevbDbDispPropsWire::getComponentNames(std::vector<std::string>& names,
                                            std::vector<const TevDispComp*>& components) const {
    tevbListCustomBlockComponents(*this, kComponentNames, 4, customBlocks_, names, components);
}

// ---------------------------------------------------------------------------------------------
// Per-draw data

// ---------------------------------------------------------------------------------------------
// The representation: classes, filing

TevbDbDispRepWire::TevbDbDispRepWire() {
    tevbSetCompatibleReps(*this, kTevbPlanCompatibleReps);
}

TEV_VERSION_WORD_FILING(TevbDbDispRepWire, TevDbDispRep)

// ---------------------------------------------------------------------------------------------
// Begin, draw, end

Zkad::ErrorStatus TevbDbDispRepWire::beginMemberDraw(TevDrawContext* ctx,
                                                     TevbDispRepTDataWire& data,
                                                     TevbDbWire& member) {
    // Fills the data that draw and its helpers rely on. The wire is set first because
    // collectCleanupRecords and annotationScale read it from the data.
    const TevbDbWire* wire = &member;
    data.wire = wire;
    const std::unique_ptr<ZkGeCurve3d> path = wire->getPathCurve();
    Zkad::ErrorStatus es = openLineDraw(ctx, data, *wire, path.get(), pointTol());
    // When the line cannot be opened for drawing, the joins and the records are left ungathered
    // and the status goes back to the caller.
    if (es != Zkad::eOk) return es;
    const TevbImpWire* imp = wire->getImpForRead();
    const TevbWireCurveList curves = segmentCurves(imp);
    // The two flags are found once here and used twice: drawWireGraphics cuts the path back for
    // the junction block, and draw then places the block. Both must see the same answer, or a
    // block would sit on an uncut line or a gap would stay empty.
    data.startJoinsWire = !curves.empty() && joinsWireAt(wire, startOf(*curves.front()));
    data.endJoinsWire = !curves.empty() && joinsWireAt(wire, endOf(*curves.back()));
    findCleanupRecords(ctx, data);
    return Zkad::eOk;
}

// Adds to the data the records that later break this wire's path. It needs the wire and its style;
// without either the wire is drawn unbroken.
void TevbDbDispRepWire::collectCleanupRecords(TevbDispRepTDataWire* data) {
    const TevbDbWire* wire = data->wire;
    if (!wire || !data->style) return;
    // Candidates: the wire's neighbours in the clean-up collection, then the wire itself.
    const TevbWireCurveList own = segmentCurves(wire->getImpForRead());
    // The first and the last curve are read below for the wire's ends, so a wire without curves
    // has to leave here.
    if (own.empty()) return;
    // The crossings are found and told from the wires' ends at the tolerance the cut works to:
    // wires moved far away and back carry the rounding of the far coordinates (some 1e-9 at ten
    // million), so that ends joined at a tee no longer meet within the host's 1e-10, and the
    // tee would be taken for a crossing and hopped.
    TevGeTolScope tolerances(kTevbCleanupTolerance, kTevbCleanupTolerance);
    // The callbacks give a neighbour's curves, its two ends, and what to do where a neighbour ends
    // on this wire. In that last case the gap takes the neighbour's junction scale, not this
    // wire's, because the block belongs to the wire that ends there. A neighbour whose style has
    // no junction block leaves no gap.
    collectCrossingRecords(
        data, wire, kTevbWireCleanupName, own, startOf(*own.front()), endOf(*own.back()),
        [](const TevbDbWire* other) { return segmentCurves(other->getImpForRead()); },
        [](const TevbDbWire*, const TevbWireCurveList& xs, ZkGePoint3d& start, ZkGePoint3d& end) {
            start = startOf(*xs.front());
            end = endOf(*xs.back());
        },
        [data](const TevbDbWire*, const TevbDbWireStyle* xStyle, const ZkGePoint3d& pt,
               const ZkGePoint3d&) {
            // X ends here: a junction block cuts a gap of its scale into this wire.
            if (xStyle && !xStyle->getJunctionBlockId().isNull())
                addRecord(data, pt, xStyle->getJunctionScale(), 2);
        });
}

// Answers false, with nothing drawn, when the data has no wire or no context. The junctions come
// after the path, which has already been cut back to make room for them, and each is drawn just
// where the matching join flag was set.
bool TevbDbDispRepWire::draw(TevDispRepTData* base) {
    TevbDispRepTDataWire* data = lineData(base);
    if (!data || !data->wire || !data->drawContext) return false;
    drawCustomSegmentBlocks(data);
    drawNothing(data);
    drawWireGraphics(data);
    drawTicks(data);
    if (data->startJoinsWire) drawStartJunction(data);
    if (data->endJoinsWire) drawEndJunction(data);
    drawHomeRunArrows(data);
    drawConnectionMarkers(data);
    return true;
}

namespace {

// The entities anchored to a home-run wire (the framework's index of its drawing lists them)
// are told that their graphics changed, so that what hangs on the run is drawn again with it.
// An entity that cannot be opened for write (open elsewhere, on a locked layer) is passed over.
// A draw edits nothing: the write opens leave no undo state, so a redo after a redraw still
// puts back what the undo took.
void refreshAnchoredEntities(const TevbDbWire* wire) {
    // A wire that is in no drawing, or whose drawing has no index, has nothing to refresh.
    ZkDbDatabase* db = wire->database();
    TevFrameworkManager* manager = tevFrameworkManager();
    TevDatabaseIndex* index = manager && db ? manager->getDatabaseIndex(db) : nullptr;
    if (!index) return;
    std::vector<ZkDbObjectId> ids;
    if (index->getDependents(wire->objectId(), ids) != Zkad::eOk) return;
    // The pause lasts until the function returns, so it covers every write open in the loop. It
    // has to be declared before the loop.
    ZkDbDatabase::UndoRecordingPause unrecorded(db);
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForWrite);
        if (entity) entity->recordGraphicsModified();
    }
}

} // namespace

// The refresh is done for home runs only and is left out at reduced detail. The base class's
// endDraw runs in every case, data or not, and its status is the one returned.
Zkad::ErrorStatus TevbDbDispRepWire::endDraw(TevDispRepTData* base) {
    if (TevbDispRepTDataWire* data = lineData(base)) {
        if (data->wire && data->wire->isHomeRun() && data->drawContext &&
            !data->drawContext->isReducedDetail())
            refreshAnchoredEntities(data->wire);
    }
    return TevbLineDispRep::endDraw(base);
}

// ---------------------------------------------------------------------------------------------
// The path

void TevbDbDispRepWire::drawWireGraphics(TevbDispRepTDataWire* data) {
    // Draws the path piece by piece in component 0, with its two outer ends cut back at device
    // symbols and junction blocks.
    const TevbDbDispPropsWire* props = lineProps(data);
    const TevbImpWire* imp = data->wire->getImpForRead();
    if (!props || !imp) return;
    TevDrawContext* ctx = data->drawContext;
    tevbInComponent(data, props->getComponent0(), [&] {
        // Label gaps are cut first, then the breaks from the clean-up records. One segment can
        // become several pieces: with a gap in its middle it gives two. From here on a position in
        // the list no longer tells the segment, which is why the sweeps below are looked up as
        // segment 0 and count - 1.
        TevbWireCurveList curves =
            labelCutCurves(data, data->wire, [imp] { return segmentCurves(imp); });
        breakAtCleanupRecords(data, curves);
        const double a = annotationScale(data);
        // The style's junction scale works in the block's plane, while z takes the annotation
        // scale alone. With a junction scale of 2 and an annotation scale of 10 the block is
        // scaled 20, 20, 10. junctionFrame uses the same three factors, so that the cut fits the
        // block drawn.
        const double j = data->style->getJunctionScale() * a;
        const ZkGeScale3d junctionScale(j, j, a);
        const ZkDbObjectId junction = data->style->getJunctionBlockId();
        const int32_t count = imp->getSegmentCount();
        for (size_t i = 0; i < curves.size(); ++i) {
            ZkGeCurve3d* c = curves[i].get();
            // Inner pieces need no trimming here, and reduced detail leaves out the trimming
            // altogether.
            if (!ctx->isReducedDetail() && (i == 0 || i + 1 == curves.size())) {
                // With three pieces, piece 0 takes the start pass, piece 2 the end pass and piece
                // 1 neither. A single piece is both first and last and takes both passes.
                for (const bool atStart : {true, false}) {
                    if (atStart ? i != 0 : i + 1 != curves.size()) continue;
                    const TevbGeCurveSweep* sweep = imp->getSegment(atStart ? 0 : count - 1);
                    if (!sweep) continue;
                    // An end is cut back only when its segment marks it as a connection; a free
                    // end keeps its full length.
                    if (atStart ? !sweep->isStartConnection() : !sweep->isEndConnection()) continue;
                    // The range is read again in each pass, because the start pass may have
                    // shortened a piece that is also the last one.
                    const ZkGeInterval range = intervalOf(*c);
                    const double param = atStart ? range.lowerBound() : range.upperBound();
                    std::vector<ZkDbObjectId> ids;
                    data->wire->getObjectsConnectedAtPoint(c->evalPoint(param), ids);
                    // Several parts can meet at one end and each trims the curve in turn. Each
                    // gets its own copy of the end's parameter as it was before the first trim.
                    for (const ZkDbObjectId& id : ids) {
                        ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
                        if (!part) continue;
                        ZkDbObjectPointer<TevbDbMvPartBaseDef> def(part->getStyleId(),
                                                                   ZkDb::kForRead);
                        if (!def) continue;
                        ZkGeMatrix3d placement;
                        part->getEcs(placement);
                        const ZkGeScale3d scale = part->getScale();
                        const double p = param;
                        tevbTrimCurveAtSymbolOfType(def->getPartType(), c, &p, placement, ctx, &id,
                                                    scale, false);
                    }
                    // joinsWireAt answers false where a multi-view part sits, so this cut is for
                    // ends that meet other wires. The range is taken afresh, since the part
                    // trimming above may have moved the end.
                    if (atStart ? data->startJoinsWire : data->endJoinsWire) {
                        const ZkGeInterval now = intervalOf(*c);
                        const double at = atStart ? now.lowerBound() : now.upperBound();
                        tevbTrimCurveAtBlock(c, &at, data->localToWorld, &junction, junctionScale,
                                             atStart);
                    }
                }
            }
            if (flatExplode(ctx))
                tevbDrawCurveAtElevation(*c, ctx);
            else
                ctx->drawCurve(*c);
        }
    });
}

// The records and the crossing size are both unscaled and share the one annotation scale passed
// here. Without a style the crossing size is zero.
Zkad::ErrorStatus TevbDbDispRepWire::applyCleanup(TevbDispRepTDataWire* data,
                                                  TevbWireCurveList curves,
                                                  TevbWireCurveList& out) {
    return tevbApplyCleanupRecords(data->cleanupRecords, std::move(curves), out,
                                   annotationScale(data),
                                   data->style ? data->style->getCrossingSize() : 0.0,
                                   data->frameNormal(), data->crossingRules());
}

// ---------------------------------------------------------------------------------------------
// Ticks, arrows, junctions, custom blocks, markers

double TevbDbDispRepWire::tickGroupWidth(const TevbDbWireStyle* style, double annotationScale) {
    // The width is made of the spaces between the ticks plus the gaps after groups 1 and 2. With
    // counts 3, 0 and 2, spacing 1 and both gaps 2, it is 2 + 0 + 1 + 4 = 7, and at annotation
    // scale 2 it is 14. No style gives zero.
    if (!style) return 0.0;
    double w = 0.0;
    for (int g = 1; g <= 3; ++g) {
        const int count = style->getGroupTickCount(g);
        // A group of n ticks has n - 1 spaces. An empty group is skipped, as it would otherwise
        // take one space off the width.
        if (count != 0) w += (count - 1) * style->getTickSpacing();
    }
    w += style->getGapAfterGroup(1) + style->getGapAfterGroup(2);
    return w * annotationScale;
}

// Zero means that there is no arrow block, and drawHomeRunArrows then draws nothing. A block that
// cannot be opened or has no extents counts as one unit long, so the arrows are still drawn.
double TevbDbDispRepWire::arrowLength(const TevbDbWireStyle* style, double annotationScale) {
    if (!style || style->getArrowBlockId().isNull()) return 0.0;
    // The absolute value keeps the length positive when the style's arrow scale is negative.
    const double scale = std::fabs(style->getArrowScale()) * annotationScale;
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(style->getArrowBlockId(), ZkDb::kForRead);
    ZkDbExtents extents;
    if (!block || block->getGeomExtents(extents) != Zkad::eOk) return scale;
    // A block 2.5 wide with arrow scale 0.5 and annotation scale 10 gives 2.5 * 5 = 12.5.
    return (extents.maxPoint.x - extents.minPoint.x) * scale;
}

void TevbDbDispRepWire::drawTicks(TevbDispRepTDataWire* data) {
    const TevbDbDispPropsWire* props = lineProps(data);
    const TevbDbWire* wire = data->wire;
    const TevbDbWireStyle* style = data->style;
    const TevbImpWire* imp = wire->getImpForRead();
    if (!props || !style || !imp || !wire->isTicksShown()) return;
    // Home runs and other wires have separate switches in the style, and the wire's own switch
    // above has to be on as well.
    if (wire->isHomeRun() ? !style->isTicksOnHomeRuns() : !style->isTicksOnWires()) return;
    TevDrawContext* ctx = data->drawContext;
    tevbInComponent(data, props->getComponent2(), [&] {
        const bool flat = flatExplode(ctx);
        ZkGeVector3d axisX, axisY;
        tevAnnotationAxes(wire->database(), axisX, axisY);
        const double a = annotationScale(data);
        // The groups' width in the scale the ticks are drawn at: the wire's drawing's.
        const double w = tickGroupWidth(style, a);
        std::vector<double> ticks;
        wire->getTickPositions(ticks);
        const ZkGeVector3d normal = data->frameNormal();
        // t0 is the sum of the upper parameter bounds of the segments already passed. With bounds
        // 10 and 6, a tick at 13 falls in the second segment, at parameter 3.
        double t0 = 0.0;
        for (int32_t k = 0; k < imp->getBoundCurveCount(); ++k) {
            const std::unique_ptr<ZkGeCurve3d> c = imp->getBoundCurve(k);
            if (!c) continue;
            const ZkGeInterval range = intervalOf(*c);
            const double l = range.lowerBound(), u = range.upperBound();
            const double t1 = t0 + u;
            double length = c->length(l, u);
            // The tangent as the wire is shown: a wire seen through a turned reference reads
            // against the drawing's axes as the same wire placed in model space does.
            ZkGeVector3d mid = unitTangent(*c, (l + u) / 2.0);
            mid.transformBy(ctx->modelTransform());
            const double along = mid.dotProduct(axisX);
            // The sign keeps the tick groups in reading order. A segment running against the
            // drawing's x axis, or straight down its y axis, gets -1 and its groups are laid out
            // backwards along the curve. The 1e-8 margin keeps a vertical segment from flipping
            // through rounding.
            const double sigma =
                (along < -1e-8 || (std::fabs(along) <= 1e-8 && mid.dotProduct(axisY) < 0)) ? -1.0
                                                                                           : 1.0;
            // On a home run, room for an arrow length at either end is taken off before the groups
            // are tested for fit. This changes the test alone, not where the ticks go.
            if (wire->isHomeRun()) length -= 2.0 * arrowLength(style, a);
            // A segment no longer than the groups shows no ticks at all, rather than marks running
            // past its ends.
            if (length > w && !ticks.empty()) {
                for (double d : ticks) {
                    if (d < t0 || d > t1) continue;
                    // The tick's distance from the segment's start, less half the groups
                    // so that they centre on it.
                    double y = c->length(l, d - t0) - sigma * w / 2.0;
                    // With w = 4 and a tick 10 from the segment's start, y begins at 8 and grows
                    // when sigma is 1, and begins at 12 and shrinks when sigma is -1. Either way
                    // the layout runs through the tick's own place.
                    for (int g = 1; g <= 4; ++g) {
                        // On a reversed segment the marks are turned by the flip angle too, so
                        // that they match the reversed order.
                        double r =
                            style->getTickRotation(g) + (sigma < 0 ? kTevTickFlipAngle : 0.0);
                        if (g > 1) y += style->getGapAfterGroup(g - 1) * a * sigma;
                        const int count = style->getGroupTickCount(g);
                        const ZkDbObjectId block = style->getTickBlockId(g);
                        const double scale = style->getTickScale(g) * a;
                        for (int n = 0; n < count; ++n) {
                            // The step comes before each tick but the first, so no spacing is left
                            // over after a group's last tick.
                            if (n > 0) y += style->getTickSpacing() * a * sigma;
                            const double param = c->paramAtLength(l, y);
                            // A group without a block draws nothing, but y has already moved on,
                            // so the groups after it keep their places.
                            if (block.isNull()) continue;
                            ZkGePoint3d at = c->evalPoint(param);
                            if (flat) at.z = 0.0;
                            tevbDrawBlockContents(ctx, &block,
                                                  markFrame(at, unitTangent(*c, param), normal, r,
                                                            ZkGeScale3d(scale, scale, scale)));
                        }
                    }
                }
            }
            // The base moves on whether or not this segment drew its ticks; otherwise the ticks of
            // later segments would be looked for at the wrong parameters.
            t0 = t1;
        }
    });
}

// Draws one arrow at the end of a home run, or one for each circuit the wire carries when the
// style asks for it.
void TevbDbDispRepWire::drawHomeRunArrows(TevbDispRepTDataWire* data) {
    const TevbDbDispPropsWire* props = lineProps(data);
    const TevbDbWire* wire = data->wire;
    const TevbDbWireStyle* style = data->style;
    const TevbImpWire* imp = wire->getImpForRead();
    if (!props || !style || !imp || !wire->isHomeRun() || style->getArrowBlockId().isNull()) return;
    tevbInComponent(data, props->getComponent3(), [&] {
        const double a = annotationScale(data);
        const double length = arrowLength(style, a);
        const std::unique_ptr<ZkGeCurve3d> last = imp->getBoundCurve(imp->getBoundCurveCount() - 1);
        if (!last || length <= 0.0) return;
        // One arrow is the least. It also stands when the circuits cannot be collected, as when
        // the connectivity graph is held busy, or when the wire carries none.
        int32_t n = 1;
        if (style->isOneArrowPerCircuit()) {
            std::vector<ZkDbObjectId> circuits;
            double load = 0.0, total = 0.0;
            if (tevbCollectWireCircuitsByIds({wire->objectId()}, circuits, load, total,
                                             wire->database()) == Zkad::eOk)
                n = std::max<int32_t>(1, static_cast<int32_t>(circuits.size()));
        }
        // The arrows stand one behind the other at the end of the last segment, each one arrow
        // length back from the one before.
        TevbCustomSegmentBlockData block;
        block.blockId = style->getArrowBlockId();
        block.flags = TevbCustomSegmentBlockData::kAlongEnd;
        for (int32_t i = 1; i <= n; ++i) {
            // With an arrow length of 5, the first arrow is at offset 0, the second at -5 and the
            // third at -10.
            block.offset = ZkGeVector3d(-(i - 1) * length, 0.0, 0.0);
            tevbDrawCustomSegmentBlock(data->drawContext, block, *last, data->frameNormal(), length,
                                       length);
        }
    });
}

namespace {

// The frame at one end of the wire for its junction block.
ZkGeMatrix3d junctionFrame(const TevbDispRepTDataWire* data, bool atStart) {
    // Finds the point and direction for a junction block on the first or the last segment, and
    // scales it as drawWireGraphics scaled the cut.
    const TevbImpWire* imp = data->wire->getImpForRead();
    const int32_t count = imp->getBoundCurveCount();
    const int32_t k = atStart ? 0 : count - 1;
    const TevbGeCurveSweep* sweep = imp->getSegment(k);
    const std::unique_ptr<ZkGeCurve3d> c = imp->getBoundCurve(k);
    if (!sweep || !c) return ZkGeMatrix3d();
    const ZkGeInterval range = intervalOf(*c);
    const bool startMarked = sweep->isStartConnection(), endMarked = sweep->isEndConnection();
    double param;
    // The segment's end on the asked side is used when it is marked as a connection, else its
    // other end when that one is marked. With neither marked the frame stays the identity, as it
    // does when the segment has no sweep or curve.
    if (atStart ? startMarked : endMarked)
        param = atStart ? range.lowerBound() : range.upperBound();
    else if (atStart ? endMarked : startMarked)
        param = atStart ? range.upperBound() : range.lowerBound();
    else
        return ZkGeMatrix3d();
    const double a = annotationScale(data);
    const double j = data->style->getJunctionScale() * a;
    // The block at the start is turned by the flip angle, because the tangent there points into
    // the wire while at the end it points out of it.
    return markFrame(c->evalPoint(param), unitTangent(*c, param), data->frameNormal(),
                     atStart ? kTevTickFlipAngle : 0.0, ZkGeScale3d(j, j, a));
}

// The style's junction block at the wire's start or end, in component 0.
void drawJunction(TevbDispRepTDataWire* data, bool atStart) {
    // Uses the same component as the path, so a junction follows the path's display settings and
    // is hidden along with it.
    const TevbDbDispPropsWire* props = TevbDbDispRepWire::lineProps(data);
    if (!props || !data->style) return;
    tevbInComponent(data, props->getComponent0(), [&] {
        const ZkDbObjectId block = data->style->getJunctionBlockId();
        tevbDrawBlockContents(data->drawContext, &block, junctionFrame(data, atStart));
    });
}

} // namespace

void TevbDbDispRepWire::drawStartJunction(TevbDispRepTDataWire* data) {
    drawJunction(data, true);
}

void TevbDbDispRepWire::drawEndJunction(TevbDispRepTDataWire* data) {
    drawJunction(data, false);
}

// Each custom block in the properties is a component of its own and is repeated on every segment
// that has a curve.
void TevbDbDispRepWire::drawCustomSegmentBlocks(TevbDispRepTDataWire* data) {
    const TevbDbDispPropsWire* props = lineProps(data);
    const TevbImpWire* imp = data->wire->getImpForRead();
    if (!props || !imp) return;
    for (int32_t b = 0; b < props->customSegmentBlockCount(); ++b) {
        const TevbCustomSegmentBlock* block = props->getCustomSegmentBlock(b);
        if (!block) continue;
        tevbInComponent(data, block, [&] {
            for (int32_t k = 0; k < imp->getBoundCurveCount(); ++k) {
                const std::unique_ptr<ZkGeCurve3d> c = imp->getBoundCurve(k);
                const TevbGeCurveSweep* sweep = imp->getSegment(k);
                if (!c) continue;
                // Without a sweep or a start profile the block is drawn for a size of 1 by 1;
                // otherwise it takes the profile's width and height.
                double width = 1.0, height = 1.0;
                if (const TevProfile* profile = sweep ? sweep->getStartProfile() : nullptr) {
                    width = profile->width();
                    height = profile->height();
                }
                tevbDrawCustomSegmentBlock(data->drawContext, block->drawData(), *c,
                                           data->frameNormal(), width, height);
            }
        });
    }
}

// Marks the connectors that nothing is joined to. The markers are made for viewport draws only, so
// an explode or another kind of draw does not turn them into geometry, and the drawing's setting
// can switch them off.
void TevbDbDispRepWire::drawConnectionMarkers(TevbDispRepTDataWire* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpWire* imp = data->wire->getImpForRead();
    if (!ctx || !imp || !ctx->isViewportDraw()) return;
    ZkDbDatabase* db = data->wire->database();
    if (!tevbGetShowBrokenConnectionMarkers(db)) return;
    const double size = tevbGetConnectionMarkerSize(db);
    std::vector<int32_t> indices;
    if (imp->getConnectorIndices(indices) != Zkad::eOk) return;
    for (int32_t index : indices) {
        std::vector<ZkDbObjectId> joined;
        // A connector whose neighbours cannot be found out is passed over too: a marker needs a
        // successful lookup that came back empty.
        if (data->wire->getObjectsConnectedAtIndex(index, joined) != Zkad::eOk || !joined.empty())
            continue;
        ZkGePoint3d point;
        if (imp->getConnectorPoint(index, point) != Zkad::eOk) continue;
        tevbDrawConnectionMarker(ctx, point, &size);
    }
}

// ---------------------------------------------------------------------------------------------
// Grips, stretch points, snaps

Zkad::ErrorStatus TevbDbDispRepWire::getGripPoints(const ZkDbEntity* obj,
                                                   std::vector<ZkGePoint3d>& points) const {
    // The tick grips are put in before the vertices, and moveGripPointsAt takes an index below the
    // tick count for a tick. The two methods must keep to the same order.
    const TevbDbWire* wire = TevbDbWire::cast(obj);
    const TevbImpWire* imp = wire ? wire->getImpForRead() : nullptr;
    // An object that is no wire simply has no grips here, whereas getStretchPoints answers an
    // error for it.
    if (!imp) return Zkad::eOk;
    std::vector<double> ticks;
    wire->getTickPositions(ticks);
    double t0 = 0.0;
    for (int32_t k = 0; k < imp->getBoundCurveCount(); ++k) {
        const std::unique_ptr<ZkGeCurve3d> c = imp->getBoundCurve(k);
        if (!c) continue;
        // The same running sum of upper bounds as in drawTicks, so a grip lies on the point its
        // tick is centred on.
        const double t1 = t0 + intervalOf(*c).upperBound();
        for (double d : ticks)
            if (d > t0 && d < t1) points.push_back(c->evalPoint(d - t0));
        t0 = t1;
    }
    return imp->getVertices(points, true);
}

Zkad::ErrorStatus TevbDbDispRepWire::getStretchPoints(const ZkDbEntity* obj,
                                                      std::vector<ZkGePoint3d>& points) const {
    // Vertices only, without ticks, so the indices here differ from those of the grips.
    const TevbDbWire* wire = TevbDbWire::cast(obj);
    const TevbImpWire* imp = wire ? wire->getImpForRead() : nullptr;
    if (!imp) return Zkad::eInvalidInput;
    return imp->getVertices(points, true);
}

Zkad::ErrorStatus TevbDbDispRepWire::moveCollected(TevbDbWire* wire,
                                                   const std::vector<ZkGePoint3d>& points,
                                                   const ZkGeVector3d& offset) {
    // The wire has to be open for write; otherwise nothing has changed yet and eWasNotOpen is
    // returned.
    TevbImpWire* imp = wire->getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    // Points are matched by place, not by index. Where two segments meet, a dragged vertex matches
    // the end of one and the start of the other, so both are rebuilt and the joint stays closed.
    auto collected = [&](const ZkGePoint3d& p) {
        for (const ZkGePoint3d& q : points)
            if (zkgeSamePoint(q, p)) return true;
        return false;
    };
    for (int32_t k = 0; k < imp->getBoundCurveCount(); ++k) {
        const std::unique_ptr<ZkGeCurve3d> c = imp->getBoundCurve(k);
        // Other kinds of curve cannot be rebuilt from two or three points and are left as they
        // are.
        if (!c || !(isLine(*c) || isArc(*c))) continue;
        const ZkGeInterval range = intervalOf(*c);
        ZkGePoint3d s = startOf(*c), e = endOf(*c);
        ZkGePoint3d m = c->evalPoint((range.lowerBound() + range.upperBound()) / 2.0);
        // All three tests are made before any of the points is moved, because an already moved
        // point would no longer match. The middle counts for arcs alone; a line is not moved by
        // its midpoint.
        const bool ms = collected(s), me = collected(e), mm = isArc(*c) && collected(m);
        if (!ms && !me && !mm) continue;
        const TevbGeCurveSweep* sweep = imp->getSegment(k);
        ZkGeVector3d up = sweep ? sweep->getNormal() : ZkGeVector3d::kZAxis;
        if (ms) s += offset;
        if (me) e += offset;
        if (mm) m += offset;
        // With one end dragged the arc keeps passing through its point just inside the other,
        // whether or not its middle was dragged along.
        if (isArc(*c) && ms != me) tevbArcPointNearKeptEnd(*c, me, m);
        // A segment whose ends would fall together has no direction, so it keeps its old shape.
        if (zkgeSamePoint(s, e)) continue;
        std::unique_ptr<ZkGeCurve3d> rebuilt;
        if (isLine(*c)) {
            const ZkGeVector3d dir = (e - s).normal();
            // The segment's normal has to stay square to the line. If a line along x with normal z
            // has one end lifted, the new direction is no longer perpendicular to z, and a
            // perpendicular of that direction is used instead.
            if (!up.isPerpendicularTo(dir)) up = dir.perpVector();
            rebuilt = std::make_unique<ZkGeLineSeg3d>(s, e);
        } else {
            rebuilt = tevbArcThroughMovedPoints(s, m, e, up);
            // When no arc passes through the three moved points, the segment keeps its old curve
            // and the loop goes on to the next one.
            if (!rebuilt) continue;
        }
        const Zkad::ErrorStatus es = wire->setSegmentCurve(rebuilt, up, k);
        // An error ends the move at once, so the joint cuts below are brought up to date only
        // after every touched segment has been set.
        if (es != Zkad::eOk) return es;
    }
    return wire->updateJointCuts();
}

// Sorts the dragged indices into ticks and vertices, replaces the dragged ticks, then moves the
// touched segments. The new tick positions are worked out on the wire as it was before the drag.
Zkad::ErrorStatus TevbDbDispRepWire::moveGripPointsAt(ZkDbEntity* obj,
                                                      const std::vector<int>& indices,
                                                      const ZkGeVector3d& offset) {
    // A drag of zero length is refused before anything is opened or changed.
    if (offset.length() <= 0.0) return Zkad::eDegenerateGeometry;
    TevbDbWire* wire = TevbDbWire::cast(obj);
    const TevbImpWire* imp = wire ? wire->getImpForRead() : nullptr;
    if (!imp) return Zkad::eInvalidInput;
    std::vector<double> ticks;
    wire->getTickPositions(ticks);
    const int32_t tickCount = static_cast<int32_t>(ticks.size());
    std::vector<ZkGePoint3d> grips;
    // The grips are taken before any tick is removed, as the indices passed in refer to this list.
    getGripPoints(obj, grips);
    ZkDbObjectPointer<TevbDbWireStyle> style(wire->getStyleId(), ZkDb::kForRead);
    // The width the ticks are drawn at, used below as the least segment length and as the margin.
    // It is zero when the style cannot be opened.
    const double w = tickGroupWidth(style.object(), tevbAnnotationScaleOf(wire->database()));
    std::vector<ZkGePoint3d> collected;
    std::vector<int32_t> movedTicks;
    std::vector<double> newPositions;
    for (int index : indices) {
        if (index < 0) continue;
        if (index < tickCount) {
            // The tick's segment; a segment no longer than the tick groups keeps its ticks.
            const double d = ticks[static_cast<size_t>(index)];
            double t0 = 0.0;
            for (int32_t k = 0; k < imp->getBoundCurveCount(); ++k) {
                const std::unique_ptr<ZkGeCurve3d> c = imp->getBoundCurve(k);
                if (!c) continue;
                const ZkGeInterval range = intervalOf(*c);
                const double t1 = t0 + range.upperBound();
                if (d >= t0 && d <= t1) {
                    // On a segment that fails this test the drag of the tick has no effect at all:
                    // its point is not collected either.
                    if (lengthOf(*c) > w) {
                        const ZkGePoint3d p = c->evalPoint(d - t0);
                        collected.push_back(p);
                        // The nearest point to the moved grip on the wire, away from the
                        // wire's two ends by half the tick groups: the first and the last curve
                        // keep that margin at both ends of theirs.
                        double best = -1.0, position = d, base = 0.0;
                        const int32_t count = imp->getBoundCurveCount();
                        // The whole wire is searched, not just the tick's own segment, so a tick
                        // can be dragged from one segment onto another.
                        for (int32_t m = 0; m < count; ++m) {
                            const std::unique_ptr<ZkGeCurve3d> cm = imp->getBoundCurve(m);
                            if (!cm) continue;
                            const ZkGeInterval rm = intervalOf(*cm);
                            double lo = rm.lowerBound(), hi = rm.upperBound();
                            // With w = 4 on a first curve 20 long, the tick is held between
                            // lengths 2 and 18. A curve too short for that margin keeps its full
                            // range, and so do the inner curves.
                            if ((m == 0 || m == count - 1) && lengthOf(*cm) > w) {
                                lo = cm->paramAtLength(lo, w / 2.0);
                                hi = cm->paramAtLength(rm.upperBound(), w / 2.0, false);
                            }
                            double t = cm->paramOf(p + offset);
                            // Clamping comes before the distance is measured, so the curves are
                            // compared by the places the tick could really take.
                            t = std::min(std::max(t, lo), hi);
                            const double dist = cm->evalPoint(t).distanceTo(p + offset);
                            // A negative best means that no curve has been tried yet. On a tie the
                            // earlier curve keeps the tick, for instance at a joint that is
                            // equally near on both sides.
                            if (best < 0 || dist < best) {
                                best = dist;
                                position = base + t;
                            }
                            // The base grows by the upper bound, as in the walk that found the
                            // tick, so position is in the same running parameters that
                            // getTickPositions gives.
                            base += rm.upperBound();
                        }
                        movedTicks.push_back(index);
                        newPositions.push_back(position);
                    }
                    break;
                }
                t0 = t1;
            }
        } else if (static_cast<size_t>(index) < grips.size()) {
            // A vertex grip is only collected here; the move itself is left to moveCollected.
            collected.push_back(grips[static_cast<size_t>(index)]);
        }
    }
    // Each dragged tick is taken out and put back at its new place, at the end of the list.
    std::vector<int32_t> order(movedTicks.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int32_t>(i);
    // Ticks are removed from the highest index down, since a removal shifts those behind it. For
    // ticks 1 and 3, taking out 3 first leaves 1 in place; the other way round the old 3 would by
    // then be at 2.
    std::sort(order.begin(), order.end(),
              [&](int32_t x, int32_t y) { return movedTicks[x] > movedTicks[y]; });
    for (int32_t i : order) {
        Zkad::ErrorStatus es = wire->removeTick(movedTicks[i]);
        if (es != Zkad::eOk) return es;
    }
    // Ticks are added only after all the removals, so that the new entries cannot disturb the
    // indices still to be removed.
    for (double position : newPositions) {
        Zkad::ErrorStatus es = wire->addTick(new TevbWireAnnotationTick(position));
        if (es != Zkad::eOk) return es;
    }
    // The vertex grips and the points under the dragged ticks move the segments that start,
    // end or have their arc middle there.
    return collected.empty() ? Zkad::eOk : moveCollected(wire, collected, offset);
}

// Moves vertices by index into the getStretchPoints list and leaves the tick list as it is.
Zkad::ErrorStatus TevbDbDispRepWire::moveStretchPointsAt(ZkDbEntity* obj,
                                                         const std::vector<int>& indices,
                                                         const ZkGeVector3d& offset) {
    if (offset.length() <= 0.0) return Zkad::eDegenerateGeometry;
    TevbDbWire* wire = TevbDbWire::cast(obj);
    if (!wire) return Zkad::eInvalidInput;
    std::vector<ZkGePoint3d> stretch;
    getStretchPoints(obj, stretch);
    std::vector<ZkGePoint3d> collected;
    // Indices outside the list are passed over without an error, and when none is left the call
    // succeeds with the wire unchanged.
    for (int index : indices)
        if (index >= 0 && static_cast<size_t>(index) < stretch.size())
            collected.push_back(stretch[static_cast<size_t>(index)]);
    return collected.empty() ? Zkad::eOk : moveCollected(wire, collected, offset);
}

// ---------------------------------------------------------------------------------------------

const std::vector<TevbRepresentationList>& tevbWireRepresentationLists() {
    // Built on the first call and kept for the life of the program, so the reference returned
    // stays valid. The names are plain strings and have to match the registered class names
    // exactly.
    static const std::vector<TevbRepresentationList> lists = {
        {"TevbDbWire", {"TevbDbDispRepWire"}}};
    return lists;
}

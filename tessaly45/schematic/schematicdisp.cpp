#include "tessaly45/schematic/schematicdisp.h"

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/crossingcleanup.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/displaygeom.h"
#include "tessaly45/geometry/displayorder.h"
#include "tessaly45/geometry/segmentblocks.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphnode.h"
#include "tessaly45/family/labelgaps.h"
#include "tessaly45/member/memberdraw.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/mvpart/symboltrim.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/family/familyreps.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicstyle.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tevbase/curvetools.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/geo.h"
#include "tevbase/layershown.h"
#include "tevbase/objectcheck.h"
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

TEV_RX_DEFINE_PERSISTENT(TevbDbDispPropsSchematic, TevDbDispProps,
                         &zkrxCreate<TevbDbDispPropsSchematic>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSchematic, TevDbDispRep, &zkrxCreate<TevbDbDispRepSchematic>)
TEV_RX_DEFINE_FILED(TevbDispRepTDataSchematic, TevDispRepTData,
                    &zkrxCreate<TevbDispRepTDataSchematic>)

namespace {

using namespace tevbline;

// The listed components' names (module strings), components 0 to 2.
constexpr int kComponentNames[3] = {445, 443, 444};

// The annotation scale of the drawing drawn into (the draw context's; its drawing-setup value,
// not its display scale), read afresh by every hook.
double annotationScale(const TevbDispRepTDataSchematic* data) {
    return tevbAnnotationScaleOf(data->drawContext ? data->drawContext->database() : nullptr);
}

ZkGeScale3d scaled(const ZkGeScale3d& s, double a) {
    return ZkGeScale3d(s.sx * a, s.sy * a, s.sz * a);
}

// The indices of the set pieces (pieces left empty on purpose are passed over).
std::vector<int32_t> setPieces(const TevbImpSchematic* imp) {
    std::vector<int32_t> set;
    if (!imp) return set;
    for (int32_t i = 0; i < imp->getPieceCount(); ++i)
        if (imp->isPieceSet(i)) set.push_back(i);
    return set;
}

// The world curves of the line's set pieces.
TevbCurveList pieceCurves(const TevbDbSchematic* line) {
    TevbCurveList curves;
    const TevbImpSchematic* imp = line ? line->getImpForRead() : nullptr;
    for (int32_t i : setPieces(imp))
        if (std::unique_ptr<ZkGeCurve3d> c = imp->pieceWorldCurve(i)) curves.push_back(std::move(c));
    return curves;
}

// The first (atEnd clear) or last set piece, or null.
const TevbGeCurve* endPiece(const TevbDbSchematic* line, bool atEnd) {
    const TevbImpSchematic* imp = line ? line->getImpForRead() : nullptr;
    const std::vector<int32_t> set = setPieces(imp);
    if (set.empty()) return nullptr;
    return imp->getPiece(atEnd ? set.back() : set.front());
}

// What is joined at one end of the line: another line, or a multi-view part with its trim mode,
// scale and frame (a later object overwrites what an earlier one set).
void readEnd(const TevbDbSchematic* line, const ZkGePoint3d& point, bool& joinsLine,
             ZkDbObjectId& symbol, int32_t& trimMode, ZkGeScale3d& scale, ZkGeMatrix3d& frame) {
    joinsLine = false;
    symbol = ZkDbObjectId();
    trimMode = 0;
    scale = ZkGeScale3d(1.0, 1.0, 1.0);
    frame = ZkGeMatrix3d();
    std::vector<ZkDbObjectId> ids;
    if (line->getObjectsConnectedAtPoint(point, ids) != Zkad::eOk) return;
    for (const ZkDbObjectId& id : ids) {
        if (id == line->objectId()) continue;
        if (ZkDbObjectPointer<TevbDbSchematic>(id, ZkDb::kForRead)) {
            joinsLine = true;
            continue;
        }
        ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
        if (!part) continue;
        symbol = id;
        scale = part->getScale();
        part->getEcs(frame);
        if (ZkDbObjectPointer<TevbDbMvPartBaseDef> def(part->getStyleId(), ZkDb::kForRead); def)
            trimMode = def->getPartType();
    }
}

// Trims the curve's start (atEnd clear) or end at the symbol joined there, by its trim mode.
void trimAtEndSymbol(const TevbDispRepTDataSchematic* data, ZkGeCurve3d* curve, bool atEnd) {
    const ZkDbObjectId& symbol = atEnd ? data->endSymbol : data->startSymbol;
    if (symbol.isNull() || !curve) return;
    const ZkGeInterval range = intervalOf(*curve);
    const double param = atEnd ? range.upperBound() : range.lowerBound();
    tevbTrimCurveAtSymbolOfType(atEnd ? data->endTrimMode : data->startTrimMode, curve, &param,
                                atEnd ? data->endSymbolMatrix : data->startSymbolMatrix,
                                data->drawContext, &symbol,
                                atEnd ? data->endSymbolScale : data->startSymbolScale, false);
}

// Whether the line's start (atEnd clear) or end shows its marker rather than its junction: it
// is free or joined to a symbol.
bool showsMarker(const TevbDispRepTDataSchematic* data, bool atEnd) {
    return atEnd ? !data->endJoinsLine || !data->endSymbol.isNull()
                 : !data->startJoinsLine || !data->startSymbol.isNull();
}

// The length of a piece of the line.
double pieceLength(const TevbGeCurve* piece) {
    return piece ? piece->getLength() : 0.0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Display properties

TevbDbDispPropsSchematic::TevbDbDispPropsSchematic() {
    // Schematic lines have no hatches: the properties file no hatch list.
    if (TevImpDispProps* imp = TevImpDispProps::cast(this->imp())) imp->setHasHatchList(false);
    addEntityComponents(kComponentCount, kComponentNames, kComponentCount);
}

void TevbDbDispPropsSchematic::getComponentNames(std::vector<std::string>& names,
                                                std::vector<const TevDispComp*>& components) const {
    tevbListCustomBlockComponents(*this, kComponentNames, kComponentCount, customBlocks_, names,
                                  components);
}

// ---------------------------------------------------------------------------------------------
// Per-draw data

TevbDispRepTDataSchematic::TevbDispRepTDataSchematic()
    : startSymbolScale(1.0, 1.0, 1.0), endSymbolScale(1.0, 1.0, 1.0) {}

// ---------------------------------------------------------------------------------------------
// The representation: classes, filing

TevbDbDispRepSchematic::TevbDbDispRepSchematic() {
    tevbSetCompatibleReps(*this, kTevbSchematicCompatibleReps);
}

TEV_VERSION_WORD_FILING(TevbDbDispRepSchematic, TevDbDispRep)

// ---------------------------------------------------------------------------------------------
// Begin, draw, end

Zkad::ErrorStatus TevbDbDispRepSchematic::beginMemberDraw(TevDrawContext* ctx,
                                                          TevbDispRepTDataSchematic& data,
                                                          TevbDbSchematic& member) {
    const TevbDbSchematic* line = &member;
    data.schematic = line;
    const TevbImpSchematic* imp = line->getImpForRead();
    const std::unique_ptr<ZkGeCurve3d> path = imp ? imp->getPathCurve() : nullptr;
    Zkad::ErrorStatus es = openLineDraw(ctx, data, *line, path.get(), 1e-12);
    if (es != Zkad::eOk) return es;
    ZkGePoint3d start, end;
    if (line->getStartPoint(start) == Zkad::eOk)
        readEnd(line, start, data.startJoinsLine, data.startSymbol, data.startTrimMode,
                data.startSymbolScale, data.startSymbolMatrix);
    if (line->getEndPoint(end) == Zkad::eOk)
        readEnd(line, end, data.endJoinsLine, data.endSymbol, data.endTrimMode, data.endSymbolScale,
                data.endSymbolMatrix);
    findCleanupRecords(ctx, data);
    return Zkad::eOk;
}

void TevbDbDispRepSchematic::collectCleanupRecords(TevbDispRepTDataSchematic* data) {
    data->cleanupRecords.clear();
    const TevbDbSchematic* line = data->schematic;
    if (!line || !data->style) return;
    // Candidates: the line's neighbours in the clean-up collection, then the line itself.
    const TevbCurveList own = pieceCurves(line);
    if (own.empty()) return;
    ZkGePoint3d ownStart, ownEnd;
    line->getStartPoint(ownStart);
    line->getEndPoint(ownEnd);
    // The crossings are found and told from the lines' ends at the tolerance the cut works to,
    // as wires find theirs: lines moved far away and back carry the rounding of the far
    // coordinates (some 1e-9 at ten million), so that ends joined at a tee no longer meet within
    // the host's 1e-10, and the tee would be taken for a crossing and hopped.
    TevGeTolScope tolerances(kTevbCleanupTolerance, kTevbCleanupTolerance);
    collectCrossingRecords(
        data, line, kTevbSchematicCleanupName, own, ownStart, ownEnd, pieceCurves,
        [](const TevbDbSchematic* other, const TevbCurveList&, ZkGePoint3d& start,
           ZkGePoint3d& end) {
            other->getStartPoint(start);
            other->getEndPoint(end);
        },
        [data, line](const TevbDbSchematic* other, const TevbDbSchematicStyle* xStyle,
                     const ZkGePoint3d& pt, const ZkGePoint3d& xEndPoint) {
            // X ends on this line and is joined to it there without a symbol: its junction
            // block cuts a gap of the block's X scale.
            if (other == line || !xStyle || xStyle->getJunctionBlockId().isNull()) return;
            std::vector<ZkDbObjectId> joined;
            other->getObjectsConnectedAtPoint(xEndPoint, joined);
            bool symbol = false, joinsThis = false;
            for (const ZkDbObjectId& j : joined) {
                joinsThis = joinsThis || j == line->objectId();
                symbol = symbol || ZkDbObjectPointer<TevbDbMvPartBase>(j, ZkDb::kForRead);
            }
            if (!symbol && joinsThis)
                data->cleanupRecords.push_back({pt, xStyle->getJunctionScale().sx, 2});
        });
}

bool TevbDbDispRepSchematic::draw(TevDispRepTData* base) {
    TevbDispRepTDataSchematic* data = lineData(base);
    if (!data || !data->schematic || !data->drawContext) return false;
    drawCustomSegmentBlocks(data);
    drawLineGraphics(data);
    if (showsMarker(data, false))
        drawStartMarker(data);
    else
        drawStartJunction(data);
    if (showsMarker(data, true))
        drawEndMarker(data);
    else
        drawEndJunction(data);
    if (!data->drawContext->isReducedDetail()) drawConnectionMarkers(data);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The line

void TevbDbDispRepSchematic::drawLineGraphics(TevbDispRepTDataSchematic* data) {
    const TevbDbDispPropsSchematic* props = lineProps(data);
    if (!props || !data->style) return;
    TevDrawContext* ctx = data->drawContext;
    tevbInComponent(data, props->getComponent0(), [&] {
        const double a = annotationScale(data);
        const ZkGeScale3d ms = scaled(data->style->getStartMarkerScale(), a);
        const ZkGeScale3d j = scaled(data->style->getJunctionScale(), a);
        const ZkGeScale3d me = scaled(data->style->getEndMarkerScale(), a);
        TevbCurveList curves =
            labelCutCurves(data, data->schematic, [data] { return pieceCurves(data->schematic); });
        {
            // A line with no symbol on it (the break answers 3) keeps its curves as the labels
            // cut them: taking its pieces whole again would run it through its labels.
            TevbCurveList copies, broken;
            for (const auto& c : curves)
                copies.push_back(c->copy());
            if (breakAtSymbols(data, std::move(copies), broken) == Zkad::eOk)
                curves = std::move(broken);
        }
        breakAtCleanupRecords(data, curves);
        const TevbGeCurve* first = endPiece(data->schematic, false);
        const TevbGeCurve* last = endPiece(data->schematic, true);
        // An end of the line trimmed at its symbol, then at its junction block (joined to
        // another line and to no symbol) or its marker block, taken as the block is drawn
        // there: turned a half turn at the start, unturned at the end.
        auto trimEnd = [&](ZkGeCurve3d* c, bool atEnd) {
            trimAtEndSymbol(data, c, atEnd);
            const ZkGeInterval range = intervalOf(*c);
            const double at = atEnd ? range.upperBound() : range.lowerBound();
            const bool junction = atEnd ? data->endJoinsLine && data->endSymbol.isNull()
                                        : data->startJoinsLine && data->startSymbol.isNull();
            const ZkDbObjectId block = junction ? data->style->getJunctionBlockId()
                                       : atEnd  ? data->style->getEndMarkerBlockId()
                                                : data->style->getStartMarkerBlockId();
            tevbTrimCurveAtBlock(c, &at, data->localToWorld, &block,
                                 junction ? j : (atEnd ? me : ms), !atEnd);
        };
        for (size_t i = 0; i < curves.size(); ++i) {
            ZkGeCurve3d* c = curves[i].get();
            if (!ctx->isReducedDetail()) {
                // With a single curve both ends are judged by piece 0's marks.
                const TevbGeCurve* piece = i == 0 ? first : last;
                if (i == 0 && piece && piece->hasStartFlag()) trimEnd(c, false);
                if (i + 1 == curves.size() && piece && piece->hasEndFlag()) trimEnd(c, true);
            }
            ctx->drawCurve(*c);
        }
    });
}

Zkad::ErrorStatus TevbDbDispRepSchematic::applyCleanup(TevbDispRepTDataSchematic* data,
                                                       TevbCurveList curves, TevbCurveList& out) {
    return tevbApplyCleanupRecords(data->cleanupRecords, std::move(curves), out,
                                   annotationScale(data),
                                   data->style ? data->style->getCrossingSize() : 0.0,
                                   data->frameNormal(), data->crossingRules());
}

Zkad::ErrorStatus TevbDbDispRepSchematic::breakAtSymbols(TevbDispRepTDataSchematic* data,
                                                         TevbCurveList curves, TevbCurveList& out) {
    if (curves.empty() || !data || !data->schematic) return Zkad::eInvalidInput;
    const TevbDbSchematic* line = data->schematic;
    // The objects anchored to the line, then those anchored to the lines joined to it (the
    // drawing's attachment registry, which holds across saving and reopening).
    std::vector<ZkDbObjectId> symbols;
    tevGetAnchoredEntities(line, symbols);
    for (int32_t k = 0; k < line->getConnectionComponentCount(); ++k) {
        std::vector<ZkDbObjectId> joined;
        line->getObjectsConnectedAtComponent(line->getConnectionComponent(k), joined);
        for (const ZkDbObjectId& id : joined) {
            if (id == line->objectId()) continue;
            ZkDbObjectPointer<TevbDbSchematic> other(id, ZkDb::kForRead);
            if (other) tevGetAnchoredEntities(other.object(), symbols);
        }
    }
    if (symbols.empty()) return Zkad::eInvalidInput;
    TevbVisitingDependentsScope visiting;
    TevbCurveList w;
    for (const auto& c : curves) {
        if (!c) continue;
        if (isLine(*c)) {
            w.push_back(std::make_unique<ZkGeLineSeg3d>(startOf(*c), endOf(*c)));
        } else if (isArc(*c)) {
            ZkGePoint3d mid;
            if (!tevbCurveMidPoint(mid, *c)) continue;
            auto arc = std::make_unique<ZkGeCircArc3d>();
            ZkGe::ErrorCondition error = ZkGe::kOk;
            arc->set(startOf(*c), mid, endOf(*c), error);
            if (error == ZkGe::kOk) w.push_back(std::move(arc));
        }
    }
    for (size_t i = 0; i < w.size(); ++i) {
        for (const ZkDbObjectId& id : symbols) {
            if (i >= w.size()) break;
            ZkDbObjectId styleId;
            ZkGeMatrix3d m;
            ZkGeScale3d scale;
            double d = 0.0;
            {
                ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
                if (!part) continue;
                styleId = part->getStyleId();
                scale = part->getScale();
                part->getEcs(m);
                ZkDbExtents extents;
                if (part->getGeomExtents(extents) == Zkad::eOk)
                    d = extents.minPoint.distanceTo(extents.maxPoint);
                // The symbol's own axes, as at the line's ends: the trim itself takes the
                // world's axes for the isometric blocks an isometric symbol is drawn with
                // (tevbTrimCurveAtSymbolOfType), so both cut at the outline drawn.
            }
            ZkGePoint3d location;
            ZkGeVector3d ax, ay, az;
            m.getCoordSystem(location, ax, ay, az);
            ZkGeCurve3d& piece = *w[i];
            const ZkGePoint3d p = piece.closestPointTo(location);
            if (p.distanceTo(location) > d) continue;
            const ZkGeInterval range = intervalOf(piece);
            const double at = piece.paramOf(p);
            if (!zkgeSamePoint(piece.evalPoint(at), p) || at < range.lowerBound() - 1e-12 ||
                at > range.upperBound() + 1e-12)
                continue;
            // A split at an end of the piece leaves it as it is (so the walk always ends).
            if (zkgeSamePoint(p, startOf(piece)) || zkgeSamePoint(p, endOf(piece))) continue;
            ZkDbObjectPointer<TevbDbMvPartBaseDef> def(styleId, ZkDb::kForRead);
            if (!def) continue;
            const int32_t t = def->getPartType();
            const bool trims = t >= 1 && t <= 4;
            std::unique_ptr<ZkGeCurve3d> f, g;
            if (isLine(piece)) {
                f = std::make_unique<ZkGeLineSeg3d>(startOf(piece), p);
                g = std::make_unique<ZkGeLineSeg3d>(p, endOf(piece));
            } else {
                const auto& arc = static_cast<const ZkGeCircArc3d&>(piece);
                f = std::make_unique<ZkGeCircArc3d>(arc.center(), arc.normal(), arc.refVec(),
                                                    arc.radius(), arc.startAng(), at);
                g = std::make_unique<ZkGeCircArc3d>(arc.center(), arc.normal(), arc.refVec(),
                                                    arc.radius(), at, arc.endAng());
            }
            const TevDrawContext* ctx = data->drawContext;
            if (trims) {
                const double gAt = intervalOf(*g).lowerBound();
                tevbTrimCurveAtSymbolOfType(t, g.get(), &gAt, m, ctx, &id, scale, false);
                const double fAt = intervalOf(*f).upperBound();
                tevbTrimCurveAtSymbolOfType(t, f.get(), &fAt, m, ctx, &id, scale, false);
            }
            const bool gInside = trims && tevbCurveLiesInSymbolExtents(g.get(), m, ctx, &id, scale, false);
            const bool fInside = trims && tevbCurveLiesInSymbolExtents(f.get(), m, ctx, &id, scale, false);
            if (!gInside)
                w.insert(w.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(g));
            if (fInside)
                w.erase(w.begin() + static_cast<std::ptrdiff_t>(i));
            else
                w[i] = std::move(f);
        }
    }
    for (auto& c : w) out.push_back(std::move(c));
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Markers, junctions, custom blocks, broken connections

void TevbDbDispRepSchematic::getEndFrame(const TevbDispRepTDataSchematic* data, bool atEnd,
                                         ZkGeMatrix3d& frame) {
    const TevbGeCurve* piece = endPiece(data->schematic, atEnd);
    if (!piece) return;
    std::unique_ptr<ZkGeCurve3d> c = piece->makeGeCurve();
    if (!c) return;
    c->transformBy(data->localToWorld);
    const bool s = piece->hasStartFlag(), e = piece->hasEndFlag();
    if (!s && !e) return;
    const bool useStart = s && (!e || !atEnd);
    trimAtEndSymbol(data, c.get(), !useStart);
    const ZkGeInterval range = intervalOf(*c);
    const double u = useStart ? range.lowerBound() : range.upperBound();
    const ZkGeVector3d d = c->firstDeriv(u);
    const ZkGeVector3d x = d.length() > 0 ? d.normal() : ZkGeVector3d::kXAxis;
    const ZkGeVector3d z = data->frameNormal();
    const ZkGeVector3d y = z.crossProduct(x).normal();
    frame.setCoordSystem(c->evalPoint(u), x, y, z);
}

namespace {

// The frame at one end turned by a half turn at the start, scaled.
ZkGeMatrix3d blockFrame(const TevbDispRepTDataSchematic* data, bool atEnd,
                        const ZkGeScale3d& scale) {
    ZkGeMatrix3d frame;
    TevbDbDispRepSchematic::getEndFrame(data, atEnd, frame);
    if (!atEnd) {
        ZkGeMatrix3d turn;
        turn.setToRotation(kTevHalfTurn, ZkGeVector3d::kZAxis);
        frame = frame * turn;
    }
    ZkGeMatrix3d scaling;
    scaling.setToScaling(scale);
    return frame * scaling;
}

// The block at the line's start or end and where it is drawn: the end's marker, left out when
// half the end piece is not longer than the marker, or the junction; scaled by the style's scale
// for it times the annotation scale a. False when there is none to draw.
bool endBlock(const TevbDispRepTDataSchematic* data, bool atEnd, bool marker, double a,
              ZkDbObjectId& block, ZkGeMatrix3d& frame) {
    const auto* style = data->style;
    if (!style) return false;
    block = !marker ? style->getJunctionBlockId()
            : atEnd ? style->getEndMarkerBlockId()
                    : style->getStartMarkerBlockId();
    if (block.isNull()) return false;
    const ZkGeScale3d scale = !marker ? style->getJunctionScale()
                              : atEnd ? style->getEndMarkerScale()
                                      : style->getStartMarkerScale();
    if (marker && pieceLength(endPiece(data->schematic, atEnd)) * 0.5 <= std::fabs(scale.sx) * a)
        return false;
    frame = blockFrame(data, atEnd, scaled(scale, a));
    return true;
}

// The block at the line's start or end (endBlock), in that end's component (1 for the start, 2
// for the end).
void drawEndBlock(TevbDispRepTDataSchematic* data, bool atEnd, bool marker) {
    const TevbDbDispPropsSchematic* props = TevbDbDispRepSchematic::lineProps(data);
    if (!props || !data->style) return;
    tevbInComponent(data, atEnd ? props->getComponent2() : props->getComponent1(), [&] {
        ZkDbObjectId block;
        ZkGeMatrix3d frame;
        if (endBlock(data, atEnd, marker, annotationScale(data), block, frame))
            tevbDrawBlockContents(data->drawContext, &block, frame);
    });
}

} // namespace

void TevbDbDispRepSchematic::drawStartMarker(TevbDispRepTDataSchematic* data) {
    drawEndBlock(data, false, true);
}

void TevbDbDispRepSchematic::drawEndMarker(TevbDispRepTDataSchematic* data) {
    drawEndBlock(data, true, true);
}

void TevbDbDispRepSchematic::drawStartJunction(TevbDispRepTDataSchematic* data) {
    drawEndBlock(data, false, false);
}

void TevbDbDispRepSchematic::drawEndJunction(TevbDispRepTDataSchematic* data) {
    drawEndBlock(data, true, false);
}

bool tevbSchematicEndBlocksBox(const TevbDbSchematic& line, ZkDbExtents& box) {
    // What is joined at the ends is read through the connection graph, which may measure the
    // line's box again: that inner measure goes without its end blocks.
    static thread_local bool measuring = false;
    if (measuring) return false;
    measuring = true;
    struct Done {
        ~Done() { measuring = false; }
    } done;
    TevbDispRepTDataSchematic data;
    data.schematic = &line;
    if (line.getStyleId().isNull() ||
        zkdbOpenObject(data.style, line.getStyleId(), ZkDb::kForRead) != Zkad::eOk) {
        data.style = nullptr;
        return false;
    }
    if (line.getEcs(data.localToWorld) != Zkad::eOk) data.localToWorld = ZkGeMatrix3d();
    data.worldToLocal = data.localToWorld.inverse();
    ZkGePoint3d start, end;
    if (line.getStartPoint(start) == Zkad::eOk)
        readEnd(&line, start, data.startJoinsLine, data.startSymbol, data.startTrimMode,
                data.startSymbolScale, data.startSymbolMatrix);
    if (line.getEndPoint(end) == Zkad::eOk)
        readEnd(&line, end, data.endJoinsLine, data.endSymbol, data.endTrimMode,
                data.endSymbolScale, data.endSymbolMatrix);
    const double a = tevbAnnotationScaleOf(line.database());
    bool any = false;
    for (bool atEnd : {false, true}) {
        ZkDbObjectId blockId;
        ZkGeMatrix3d frame;
        if (!endBlock(&data, atEnd, showsMarker(&data, atEnd), a, blockId, frame)) continue;
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(blockId, ZkDb::kForRead);
        if (!block) continue;
        // Placed as tevbDrawBlockContents places it: its base point on the frame's origin.
        const ZkGeMatrix3d placed =
            frame * ZkGeMatrix3d::translation(ZkGePoint3d::kOrigin - block->origin());
        for (const ZkDbObjectId& id : block->entityIds()) {
            ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
            ZkDbExtents e;
            if (!entity || entity->getGeomExtents(e) != Zkad::eOk || e.isEmpty()) continue;
            e.transformBy(placed);
            if (!any)
                box = e;
            else
                box.addExt(e);
            any = true;
        }
    }
    return any;
}

void TevbDbDispRepSchematic::drawBlockAlongPieces(TevbDispRepTDataSchematic* data,
                                                  const TevbCustomSegmentBlock* block) {
    if (!block) return;
    for (const auto& c : pieceCurves(data->schematic))
        tevbDrawCustomSegmentBlock(data->drawContext, block->drawData(), *c, data->frameNormal(),
                                   1.0, 1.0);
}

void TevbDbDispRepSchematic::drawCustomSegmentBlocks(TevbDispRepTDataSchematic* data) {
    const TevbDbDispPropsSchematic* props = lineProps(data);
    if (!props) return;
    for (int32_t b = 0; b < props->customSegmentBlockCount(); ++b) {
        const TevbCustomSegmentBlock* block = props->getCustomSegmentBlock(b);
        if (!block) continue;
        tevbInComponent(data, block, [&] { drawBlockAlongPieces(data, block); });
    }
}

void TevbDbDispRepSchematic::drawConnectionMarkers(TevbDispRepTDataSchematic* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpSchematic* imp = data->schematic->getImpForRead();
    if (!ctx || !imp || !ctx->isViewportDraw()) return;
    tevbDrawOpenConnectorMarkers(ctx, *imp);
}

// ---------------------------------------------------------------------------------------------
// Grips, stretch points, snaps

namespace {

// The line's open implementation, or null for an object that is no schematic line.
const TevbImpSchematic* lineImp(const ZkDbEntity* obj) {
    const TevbDbSchematic* line = TevbDbSchematic::cast(obj);
    return line ? line->getImpForRead() : nullptr;
}

// The start of the first set piece, then each set piece's middle (with middles) and end, in
// world coordinates.
void collectPiecePoints(const TevbImpSchematic& imp, bool middles,
                        std::vector<ZkGePoint3d>& points) {
    const ZkGeMatrix3d m = imp.placement();
    const std::vector<int32_t> set = setPieces(&imp);
    for (size_t k = 0; k < set.size(); ++k) {
        const TevbGeCurve* piece = imp.getPiece(set[k]);
        if (k == 0) points.push_back(piece->getCurveStartPoint().transformBy(m));
        if (middles) points.push_back(piece->getCurveMidPoint().transformBy(m));
        points.push_back(piece->getCurveEndPoint().transformBy(m));
    }
}

} // namespace

Zkad::ErrorStatus TevbDbDispRepSchematic::getGripPoints(const ZkDbEntity* obj,
                                                        std::vector<ZkGePoint3d>& points) const {
    if (const TevbImpSchematic* imp = lineImp(obj)) collectPiecePoints(*imp, true, points);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepSchematic::getStretchPoints(const ZkDbEntity* obj,
                                                           std::vector<ZkGePoint3d>& points) const {
    const TevbImpSchematic* imp = lineImp(obj);
    if (!imp) return Zkad::eInvalidInput;
    collectPiecePoints(*imp, false, points);
    return Zkad::eOk;
}

// Moves every piece end (and arc middle) at one of the points (line coordinates) by the offset
// (world); nothing for no points.
Zkad::ErrorStatus TevbDbDispRepSchematic::moveCollected(TevbDbSchematic* line,
                                                        const std::vector<ZkGePoint3d>& points,
                                                        const ZkGeVector3d& worldOffset) {
    if (points.empty()) return Zkad::eOk;
    TevbImpSchematic* imp = line->getImpForWrite();
    if (!imp) return Zkad::eWasNotOpen;
    ZkGeVector3d offset = worldOffset;
    offset.transformBy(imp->placement().inverse());
    auto collected = [&](const ZkGePoint3d& p) {
        for (const ZkGePoint3d& q : points)
            if (q.distanceTo(p) < zkgePointTolAt(q, p)) return true;
        return false;
    };
    bool changed = false;
    for (int32_t k : setPieces(imp)) {
        TevbGeCurve* piece = imp->getPiece(k);
        const std::unique_ptr<ZkGeCurve3d> c = piece->makeGeCurve();
        if (!c || !(isLine(*c) || isArc(*c))) continue;
        ZkGePoint3d s = piece->getCurveStartPoint(), e = piece->getCurveEndPoint();
        ZkGePoint3d mid = piece->getCurveMidPoint();
        const bool ms = collected(s), me = collected(e), mm = isArc(*c) && collected(mid);
        if (!ms && !me && !mm) continue;
        if (ms) s += offset;
        if (me) e += offset;
        if (mm) mid += offset;
        // With exactly one end moved the arc keeps passing through its point just inside the end
        // that stays, whether or not its middle was moved as well.
        if (isArc(*c) && ms != me) tevbArcPointNearKeptEnd(*c, me, mid);
        if (s.distanceTo(e) < zkgePointTolAt(s, e)) continue;
        ZkGeVector3d up = piece->getNormal();
        std::unique_ptr<ZkGeCurve3d> rebuilt;
        if (isLine(*c)) {
            const ZkGeVector3d dir = (e - s).normal();
            if (!up.isPerpendicularTo(dir)) up = dir.crossProduct(dir.perpVector()).normal();
            rebuilt = std::make_unique<ZkGeLineSeg3d>(s, e);
        } else {
            if (mid.distanceTo(s) < zkgePointTolAt(mid, s) ||
                mid.distanceTo(e) < zkgePointTolAt(mid, e))
                continue;
            rebuilt = tevbArcThroughMovedPoints(s, mid, e, up);
            if (!rebuilt) continue; // the three points lie on one line
        }
        const Zkad::ErrorStatus es = piece->setPathFromCurve(rebuilt, up);
        if (es != Zkad::eOk) return es;
        changed = true;
    }
    if (changed) {
        imp->markExtentsDirty();
        line->recordGraphicsModified();
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepSchematic::moveIndexed(ZkDbEntity* obj,
                                                      const std::vector<int>& indices,
                                                      const ZkGeVector3d& offset, bool grips) {
    if (offset.length() <= 0.0) return Zkad::eDegenerateGeometry;
    TevbDbSchematic* line = TevbDbSchematic::cast(obj);
    const TevbImpSchematic* imp = line ? line->getImpForRead() : nullptr;
    if (!imp || (grips && !imp->getPiece(0))) return Zkad::eOk;
    const std::vector<int32_t> set = setPieces(imp);
    std::vector<ZkGePoint3d> points;
    for (int index : indices) {
        if (index < 0) continue;
        if (index == 0) {
            if (!set.empty()) points.push_back(imp->getPiece(set.front())->getCurveStartPoint());
            continue;
        }
        // A grip 2k + 1 names the middle of piece k, 2k + 2 its end; a stretch point k + 1 the
        // end of piece k.
        const size_t k = static_cast<size_t>(grips ? (index - 1) / 2 : index - 1);
        if (k >= set.size()) continue;
        const TevbGeCurve* piece = imp->getPiece(set[k]);
        if (!grips || index % 2 == 0) {
            points.push_back(piece->getCurveEndPoint());
        } else if (piece->getPathType() == kTevbPathArc) {
            points.push_back(piece->getCurveMidPoint());
        } else {
            points.push_back(piece->getCurveStartPoint());
            points.push_back(piece->getCurveEndPoint());
        }
    }
    return moveCollected(line, points, offset);
}

Zkad::ErrorStatus TevbDbDispRepSchematic::moveGripPointsAt(ZkDbEntity* obj,
                                                           const std::vector<int>& indices,
                                                           const ZkGeVector3d& offset) {
    return moveIndexed(obj, indices, offset, true);
}

Zkad::ErrorStatus TevbDbDispRepSchematic::moveStretchPointsAt(ZkDbEntity* obj,
                                                              const std::vector<int>& indices,
                                                              const ZkGeVector3d& offset) {
    return moveIndexed(obj, indices, offset, false);
}

// ---------------------------------------------------------------------------------------------

const std::vector<TevbRepresentationList>& tevbSchematicRepresentationLists() {
    static const std::vector<TevbRepresentationList> lists = {
        {"TevbDbSchematic", {"TevbDbDispRepSchematic"}}};
    return lists;
}

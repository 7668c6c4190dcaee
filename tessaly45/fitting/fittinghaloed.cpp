// The haloed-line graphics of a fitting: the visible edges of its solids seen along a view, kept
// in cells 13 to 21 for a view straight down, the halo pass against the nearer neighbours, the
// drawing the fitting entity forwards, and the record of the neighbours whose haloed lines took
// the fitting into account.

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/cachekey.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingdisplays.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/bodyprojection.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/drawingsetup.h"
#include "tevmodeler/body.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tessaly45/geometry/outlinecache.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/family/labelgaps.h"
#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/run/runcaches.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/ge/curve3d.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace {

// The fitting whose own lines along a view other than the plan are being made for its kept sets
// (TevbImpFitting::buildTwoLineGraphics asks itself for them once more, without keeping them).
thread_local const TevbImpFitting* tMakingKeptOwnLines = nullptr;

// The code of a fitting's own lines of a mode among the sets it keeps for other views, apart
// from the codes of its haloed lines (the modes, and those of reduced detail 100 on).
constexpr long long kKeptOwnLinesCode = 300;

bool isIdentity(const ZkGeMatrix3d& m) {
    return m.isEqualTo(ZkGeMatrix3d::kIdentity);
}

bool isPlanView(const ZkGeVector3d& view) {
    return view.isCodirectionalTo(ZkGeVector3d::kZAxis);
}

// A cell and the code of its key.
struct CellCode {
    int cell = -1;
    long long code = 0;
};

// The view cells (straight down, the lines as built).
CellCode viewCell(int mode, double t) {
    switch (mode) {
    case 1:
        return {14, 20};
    case 2:
        return {16, 23};
    case 0:
        if (tevbIsZero(t)) return {18, 21};
        if (t < 0.0) return {20, 22};
        return {}; // the insulation's lines are never cached
    default:
        return {};
    }
}

// The plan cells (straight down, the lines with their halos).
CellCode planCell(int mode, double t) {
    switch (mode) {
    case 1:
        return {13, 15};
    case 2:
        return {15, 18};
    case 5:
        return {21, 19};
    case 0:
        if (tevbIsZero(t)) return {13, 15};
        return t > 0.0 ? CellCode{17, 16} : CellCode{19, 17};
    default:
        return {};
    }
}

// The point projected along view onto the plane through the origin normal to it.
ZkGePoint3d onViewPlane(const ZkGePoint3d& p, const ZkGeVector3d& view) {
    const ZkGeVector3d v = view.normal();
    return p - v * v.dotProduct(p.asVector());
}

// Whether the fitting's style opens as a fitting style whose catalog data names part type 300.
bool stylePartType300(const TevbImpFitting& fitting) {
    TevbDbFittingStyle* style = nullptr;
    if (TevbDbFittingStyle::openAndCast(style, fitting.getStyleId(), ZkDb::kForRead) != Zkad::eOk)
        return false;
    const TevbPartCatalogData* data = style->getPartCatalogData();
    const bool is300 = data && data->getPartType() == 300;
    style->close();
    return is300;
}

// The connection marker of the fitting's haloed lines, in the world: its main definition's
// anchor point, or, when the style names part type 300, the point nine tenths of the way from
// the definition's origin to its anchor; both taken into the definition's own coordinates by its
// inverse frame, then placed by the fitting. The fitting's origin when the definition does not
// open.
ZkGePoint3d connectionMarkerPoint(const TevbImpFitting& fitting) {
    ZkGePoint3d marker = ZkGePoint3d::kOrigin;
    TevbDbFittingDef* def = nullptr;
    if (TevbDbFittingDef::openAndCast(def, fitting.getFittingDefId(), ZkDb::kForRead) ==
        Zkad::eOk) {
        ZkGeMatrix3d toDefinition;
        def->getInverseFrame(toDefinition);
        const ZkGePoint3d reference = toDefinition * def->getOrigin();
        const ZkGePoint3d anchor = toDefinition * def->getAnchorPoint();
        ZkGeVector3d toAnchor = def->getAnchorVector();
        toAnchor.transformBy(toDefinition);
        def->close();
        marker = stylePartType300(fitting) ? reference + toAnchor * 0.9 : anchor;
    }
    return fitting.placement() * marker;
}

// The fitting's outline curves, cut at the labels laid along it; when the outline operation
// fails, the placed segment paths of the definition in use instead. The outline operation's
// status (3 without an owner).
Zkad::ErrorStatus outlineCurves(const TevbImpFitting& fitting, TevDrawContext* context,
                                std::vector<std::unique_ptr<ZkGeCurve3d>>& pieces) {
    ZkDbObject* owner = fitting.ownerObject();
    const Zkad::ErrorStatus es =
        owner ? tevbCutCurvesAtLabels(context, owner, pieces, false, false, false)
              : Zkad::eInvalidInput;
    if (es != Zkad::eOk) {
        pieces.clear();
        for (int32_t i = 0; i < fitting.getBoundCurveCountInUse(); ++i)
            if (auto curve = fitting.getPlacedCurveInUse(i)) pieces.push_back(std::move(curve));
    }
    return es;
}

// The key under which equal fittings share their two-line graphics of a mode: those of the whole
// and unmarked solids and the shells (the marked end pieces follow the members joined at the
// ends), built by the fitting itself and not seen through a block reference. False for any other
// fitting, which builds its own. Lines for halos (the fitting's haloed-line view, a neighbour's
// halo test) are kept for the fitting's own placement: moved from an equal fitting's they are right
// only up to rounding, and where the fitting's outline meets a neighbour's that rounding decides
// whether one breaks the other.
bool sharedLinesKey(const TevbImpFitting& fitting, const ZkGeVector3d& view, int mode, double t,
                    bool placed, bool forHalos, TevbOutlineKey& key) {
    if (placed || (mode != 0 && mode != 1)) return false;
    // The bodies built while dependents are visited take no cuts: they are not the fitting's.
    if (tevbServiceMode(&TevbServiceState::visitingDependents)) return false;
    const ZkDbObject* owner = fitting.ownerObject();
    if (!owner || !tevbFittingSharedKey(fitting, *owner, view, key)) return false;
    key.memberStyle = fitting.getStyleId().handle();
    key.memberClass = owner->isA();
    key.offset = t;
    key.bodyKind = 10 + mode;
    if (forHalos) tevbKeyToPlacement(key, fitting.coordSystem());
    return true;
}

// The cell a build of the fitting's lines is kept in (cellOf(mode, t), in a plan view only) and
// its key (with the matrix of the block reference the lines are made in), and the lines the cell
// holds for that key. Seen through two or more block references (counter 2 and up) the fitting
// keeps no lines: the cells given are dropped and none is chosen.
TevbHaloedLines* heldLinesOf(TevbImpFitting& fitting, int32_t counter, bool planView,
                             std::initializer_list<int> dropped, CellCode (*cellOf)(int, double),
                             int mode, double t, const ZkGeMatrix3d& blockXform, CellCode& at,
                             TevCacheKey& key) {
    if (counter >= 2) {
        for (int c : dropped)
            fitting.cell(c).invalidate();
        planView = false;
    }
    at = planView ? cellOf(mode, t) : CellCode{};
    if (at.cell < 0) return nullptr;
    // Lines seen through a block reference are made in its matrix.
    key = tevbPlacedCellKey(tevbGraphicsCellKey(fitting, t, at.code),
                            counter != 0 ? blockXform : ZkGeMatrix3d::kIdentity);
    return tevbHeldHaloedLines(fitting.cell(at.cell), key);
}

// Settles a plan cache counter left unknown (-1) by the block reference's matrix: 0 when the
// fitting is seen directly, 1 through a block reference. Seen through one in a reduced-detail
// draw, the fitting drops its plan cells (13 to 21).
void settlePlanCache(TevbImpFitting& fitting, int32_t& counter, const ZkGeMatrix3d& blockXform,
                     const TevDrawContext& context) {
    if (counter == 0) return;
    if (counter == -1) counter = isIdentity(blockXform) ? 0 : 1;
    if (counter > 0 && context.isReducedDetail())
        for (int c = 13; c <= 21; ++c)
            fitting.cell(c).invalidate();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Plan-cache counter

void TevbImpFitting::enablePlanCache() {
    if (planCacheCounter_ < 1) planCacheCounter_ = 1;
}

bool TevbImpFitting::isPlanCacheEnabled() {
    return planCacheCounter_ > 0;
}

bool TevbImpFitting::refreshPlanCacheCounter(const ZkGeMatrix3d& blockXform) {
    return tevbRecountBlockReferencePaths(ownerId(), blockXform, planCacheCounter_);
}

// ---------------------------------------------------------------------------------------------
// Building

// The lines of one mode built from the fitting's own solid (placed by the block reference when
// one is given); false when the solid cannot be had or shows nothing.
bool TevbImpFitting::buildTwoLineLines(TevbHaloedLines& out, const ZkGeVector3d& view, int mode,
                                       double t, const ZkGeMatrix3d* blockXform) {
    // The solid of the mode; the caller's rule: a failing builder leaves it empty, and it is
    // ours to delete on every path. A fitting lying flat and seen straight down is built piece
    // by piece first (curved graphics), which may give the lines of the whole fitting.
    auto solid = std::make_unique<TevbAcisBody>();
    std::vector<ZkGePoint3d> curvedPoints;
    bool curvedUsed = false, skipSolid = false;
    // The curved graphics are built in the fitting's own frame: they serve a view down its own Z,
    // whatever the block reference the lines are placed by does to it.
    ZkGeVector3d ownView = view;
    if (blockXform) ownView.transformBy(blockXform->inverse());
    if (ownView.isParallelTo(ZkGeVector3d::kZAxis) && normal().isParallelTo(ZkGeVector3d::kZAxis)) {
        int32_t solidMade = 0, bodyMade = 0;
        Facetmodeler::Body unused;
        const Zkad::ErrorStatus curvedEs = buildCurvedGraphics(
            solid.get(), solidMade, unused, bodyMade, curvedPoints, mode, t, true);
        // Lines come from the solid only: a fitting that also has facet pieces (its straight
        // segments) is seen through its whole solid instead, so that no piece goes missing.
        if (solidMade && !bodyMade) {
            curvedUsed = true;
            skipSolid = curvedEs == Zkad::eOk;
        } else {
            solid = std::make_unique<TevbAcisBody>();
        }
    }
    Zkad::ErrorStatus es = skipSolid ? Zkad::eOk : Zkad::eInvalidInput;
    if (!skipSolid) {
        switch (mode) {
        case 1:
            es = getSolid(solid.get(), 1);
            break;
        case 2:
            es = getSolid(solid.get(), 2);
            break;
        case 0:
            if (tevbIsZero(t))
                es = getSolid(solid.get(), 0);
            else
                es = t > 0.0 ? getInsulationSolid(solid.get()) : getLiningSolid(solid.get());
            break;
        default:
            break;
        }
    }
    if (es != Zkad::eOk) return false;
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    if (blockXform) solid->transformBy(*blockXform);
    solid->getHaloedLines(&out, view, db, curvedUsed || !isPipeFitting(), true, false);
    solid.reset();
    if (out.lineCount() == 0) return false;
    // The connection marker point, on the view plane.
    ZkGePoint3d marker = connectionMarkerPoint(*this);
    if (blockXform) marker = *blockXform * marker;
    out.addPoint(onViewPlane(marker, view));
    // The transition lines of the curved graphics, with their depths along the view.
    if (curvedPoints.size() > 1) {
        auto transition = new TevbHaloedLine;
        const ZkGeVector3d v = view.normal();
        for (ZkGePoint3d p : curvedPoints) {
            if (blockXform) p.transformBy(*blockXform);
            const ZkGePoint3d q = onViewPlane(p, view);
            transition->appendPoint(q);
            transition->appendDepth(v.dotProduct(p - q));
        }
        out.appendLine(transition);
    }
    out.setViewDirection(view);
    out.setComputed(curvedUsed);
    return true;
}

TevbHaloedLines* TevbImpFitting::buildTwoLineGraphics(const ZkGeVector3d& view, bool& cached,
                                                      int mode, const ZkGeMatrix3d& blockXform,
                                                      bool halo, double t, bool forHalos) {
    cached = false;
    if (view.isZeroLength()) return nullptr;
    refreshPlanCacheCounter(blockXform);
    CellCode at;
    TevCacheKey key;
    if (TevbHaloedLines* held =
            heldLinesOf(*this, planCacheCounter_, isPlanView(view), {14, 18, 20, 16}, viewCell,
                        mode, t, blockXform, at, key)) {
        if (halo && held->otherLineCount() <= 1) {
            if (isPipeFitting()) addPipeBendDepths(*held, view);
            held->splitAtHalos();
        }
        cached = true;
        return held;
    }

    const bool placed = planCacheCounter_ != 0 && !isIdentity(blockXform);
    const bool pipe = isPipeFitting();
    // Seen along any other view, the fitting's own lines are kept with what they read among the
    // few sets it keeps for other views: each neighbour whose lines are made asks for them, and
    // an edit makes the lines of the members near it again without making each of their
    // neighbours' lines. The caller gets a copy of its own, split for the halos as lines made
    // here are.
    if (at.cell < 0 && !isPlanView(view) && tMakingKeptOwnLines != this) {
        auto made = [&]() -> std::unique_ptr<TevbHaloedLines> {
            const TevbImpFitting* outer = tMakingKeptOwnLines;
            tMakingKeptOwnLines = this;
            bool held = false;
            TevbHaloedLines* own =
                buildTwoLineGraphics(view, held, mode, blockXform, false, t, halo || forHalos);
            tMakingKeptOwnLines = outer;
            // A cell's lines (never so away from the plan) are copied.
            return tevbOwnedHaloedLines(own, held);
        };
        TevbHaloedLines* lines = viewLines().copiedOrMade(
            tevbViewLinesKey(*this, t, kKeptOwnLinesCode + mode,
                             placed ? blockXform : ZkGeMatrix3d::kIdentity, view),
            ownerId(), made);
        if (lines && halo && lines->otherLineCount() <= 1) {
            if (!pipe || addPipeBendDepths(*lines, view) == Zkad::eOk) lines->splitAtHalos();
        }
        return lines;
    }
    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    auto lines = std::make_unique<TevbHaloedLines>();
    lines->setDatabase(db);
    // An equal fitting seen the same way has shown these lines already: they are moved here.
    TevbOutlineKey shared;
    const bool sharing = sharedLinesKey(*this, view, mode, t, placed, halo || forHalos, shared);
    if (!tevbSharedOutlineLines(sharing ? &shared : nullptr, ownerId(), coordSystem(), *lines,
                                [&](TevbHaloedLines& made) {
                                    return buildTwoLineLines(made, view, mode, t,
                                                             placed ? &blockXform : nullptr);
                                })) {
        if (at.cell >= 0) cell(at.cell).invalidate();
        return nullptr;
    }
    if (halo && lines->otherLineCount() <= 1) {
        if (!pipe || addPipeBendDepths(*lines, view) == Zkad::eOk) lines->splitAtHalos();
    }

    if (at.cell >= 0) {
        lastViewDirection_ = view;
        planCacheStale_ = true;
        cached = tevbStoreHaloedLines(cell(at.cell), key, lines.get());
    }
    return lines.release();
}

TevbHaloedLines* TevbImpFitting::buildHaloedLineGraphics(TevDrawContext* context,
                                                         const ZkGeVector3d& view, int mode,
                                                         const ZkGeMatrix3d& blockXform,
                                                         bool& cached, double t) {
    cached = false;
    if (view.isZeroLength()) return nullptr;
    if (refreshPlanCacheCounter(blockXform)) graphicsStale_ = true;
    CellCode at;
    TevCacheKey key;
    if (TevbHaloedLines* held =
            heldLinesOf(*this, planCacheCounter_, isPlanView(view), {13, 17, 19, 15, 21}, planCell,
                        mode, t, blockXform, at, key)) {
        cached = true;
        return held;
    }

    ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();
    const bool placed = planCacheCounter_ != 0 && !isIdentity(blockXform);
    const bool reduced = context && context->isReducedDetail();
    auto make = [&]() -> std::unique_ptr<TevbHaloedLines> {
        std::unique_ptr<TevbHaloedLines> lines;
        if (mode != 5) {
            bool held = false;
            TevbHaloedLines* own =
                buildTwoLineGraphics(view, held, mode, blockXform, false, t, true);
            lines = tevbCopyOwnHaloedLines(own, held, db);
            if (!lines) {
                if (at.cell >= 0) cell(at.cell).invalidate();
                return nullptr;
            }
            lines->deleteOtherLines();
        } else {
            lines = std::make_unique<TevbHaloedLines>();
            lines->setDatabase(db);
            std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
            outlineCurves(*this, context, pieces);
            std::vector<ZkGeCurve3d*> curves;
            for (auto& piece : pieces)
                curves.push_back(piece.release());
            if (curves.empty()) {
                cell(21).invalidate();
                return nullptr;
            }
            lines->setViewDirection(view);
            // addCurves takes the curves over.
            // Sampled with the drawing offset of the fitting's drawing (the working one without).
            double tolerance = tevDrawingOffset(db);
            lines->addCurves(curves, placed ? blockXform : ZkGeMatrix3d::kIdentity, tolerance);
            if (lines->lineCount() == 0) {
                cell(21).invalidate();
                return nullptr;
            }
        }

        // The halos of the nearer neighbours, unless the services keep them for cached bodies.
        if (!reduced)
            tevbHaloAgainstNearerNeighbours(*lines, context, ownerId(), view, blockXform,
                                            planCacheCounter_);
        planCacheStale_ = false;
        if (graphicsStale_ && context && !context->isStream()) updateDependents();
        return lines;
    };
    // Seen along any other view (or through two or more block references), the lines are kept
    // with what they read among the few sets the fitting keeps for other views; a reduced-detail
    // draw's lines (without halos) apart. A kept set lives only until the fitting keeps another
    // or drops its sets, which the draw that goes on with the lines may bring about (a
    // neighbour's halo, an update of the dependents): the caller gets a copy of its own.
    if (at.cell < 0)
        return viewLines().copiedOrMade(
            tevbViewLinesKey(*this, t, mode + (reduced ? 100 : 0), blockXform, view), ownerId(),
            make);
    std::unique_ptr<TevbHaloedLines> lines = make();
    if (!lines) return nullptr;
    cached = tevbStoreHaloedLines(cell(at.cell), key, lines.get());
    return lines.release();
}

TevbHaloedLines* TevbImpFitting::getDisplayHaloedLines(const ZkGeVector3d& viewDirection,
                                                       bool& fromCache, ZkGeMatrix3d xform,
                                                       int32_t mode) {
    fromCache = false;
    const TevbFittingHaloedLineChoice choice = tevbFittingHaloedLineChoice(*this);
    if (!choice.draw) return nullptr;
    return buildTwoLineGraphics(viewDirection, fromCache, choice.mode, xform, mode != 0,
                                choice.thickness, true);
}

// ---------------------------------------------------------------------------------------------
// Drawing

Zkad::ErrorStatus TevbImpFitting::drawHaloedLines(TevDrawContext* context, int mode,
                                                  bool solidLines, double t) {
    if (!context) return Zkad::eInvalidInput;
    if (context->isReducedDetail() && (mode != 0 || solidLines)) return Zkad::eOk;
    tevbSetHaloedLinesDrawn();
    const bool lifted = tevbServiceMode(&TevbServiceState::drawModeOverride);
    const ZkGeMatrix3d blockXform = context->blockReferenceMatrix();
    settlePlanCache(*this, planCacheCounter_, blockXform, *context);
    const bool placed = planCacheCounter_ != 0 && !isIdentity(blockXform);
    // The view in the frame the lines are built in: the block reference's when they are placed
    // by it, else the fitting's own (a reference the fitting does not count, turned or tilted).
    const ZkGeVector3d view = tevbWorldDirectionIn(*context, context->viewDirection(),
                                                   placed ? blockXform : ZkGeMatrix3d::kIdentity);
    // Under the draw-mode override the lines, built on the view plane, are lifted back to the
    // fitting's own depth along the view; the hidden ones a unit tolerance further.
    TevbViewPlaneLift lift;
    if (lifted)
        lift = tevbViewPlaneLift(placed ? blockXform * location() : location(), view,
                                 context->database());
    bool cached = false;
    TevbHaloedLines* lines = buildHaloedLineGraphics(context, view, mode, blockXform, cached, t);
    if (!lines) {
        // Nothing to see along the view: the bends of a pipe fitting and the other fittings'
        // kinds fall back to the fitting's outline curves.
        const bool fallBack = isPipeFitting() ? mode == 0 && tevbIsZero(t) : mode != 0;
        if (!fallBack) return Zkad::eOk;
        std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
        const Zkad::ErrorStatus es = outlineCurves(*this, context, pieces);
        // The curves lie where the fitting does; seen through a block reference they are
        // carried into the drawing like the lines and drawn back out of it.
        if (placed) context->pushModelTransform(blockXform.inverse());
        for (auto& piece : pieces) {
            if (placed) piece->transformBy(blockXform);
            context->drawCurve(*piece);
        }
        if (placed) context->popModelTransform();
        return es;
    }
    if (placed) context->pushModelTransform(blockXform.inverse());
    const ZkGeVector3d unit = view.normal();
    const double shift = solidLines ? lift.depth + lift.nudge : lift.depth;
    // Lines with flag bit 0 (hidden behind a nearer outline) are drawn when the flag is set,
    // the others when it is clear.
    for (int i = 0; i < lines->lineCount(); ++i) {
        const TevbHaloedLine* line = lines->lineAt(i);
        if (!line || line->pointCount() < 2 || line->isFlag0Set() != solidLines) continue;
        std::vector<ZkGePoint3d> points = line->points();
        if (lifted)
            for (ZkGePoint3d& p : points)
                p = p + unit * shift;
        context->drawPolyline(points);
    }
    if (placed) context->popModelTransform();
    if (!cached) delete lines;
    // Drawn lines answer 3; only the outline fall-back passes a status on.
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus TevbImpFitting::drawBodyHaloedLines(TevDrawContext* context, bool flag) {
    return drawHaloedLines(context, 0, flag, 0.0);
}

Zkad::ErrorStatus TevbImpFitting::drawKind1HaloedLines(TevDrawContext* context, bool flag) {
    return drawHaloedLines(context, 1, flag, 0.0);
}

Zkad::ErrorStatus TevbImpFitting::drawInsulationHaloedLines(TevDrawContext* context, bool flag) {
    if (tevbIsZero(insulation_)) return Zkad::eOk;
    return drawHaloedLines(context, 0, flag, insulation_);
}

Zkad::ErrorStatus TevbImpFitting::drawLiningHaloedLines(TevDrawContext* context, bool flag) {
    if (tevbIsZero(lining_)) return Zkad::eOk;
    return drawHaloedLines(context, 0, flag, -lining_);
}

Zkad::ErrorStatus TevbImpFitting::drawKind2HaloedLines(TevDrawContext* context, bool flag) {
    const ZkDbObjectId id = usesTakeoff_ ? takeoffDefId_ : defId_;
    TevbDbFittingDef* def = nullptr;
    const Zkad::ErrorStatus es = TevbDbFittingDef::openAndCast(def, id, ZkDb::kForRead);
    if (es != Zkad::eOk) return es;
    const bool marked = def->getImpForRead() && def->getImpForRead()->hasMarkedSegments();
    def->close();
    if (!marked) return Zkad::eOk;
    return drawHaloedLines(context, 2, flag, 0.0);
}

Zkad::ErrorStatus TevbImpFitting::drawOutlineHaloedLines(TevDrawContext* context, bool flag) {
    return drawHaloedLines(context, 5, flag, 0.0);
}

int32_t TevbImpFitting::getBoundCurveCountInUse() const {
    const ZkDbObjectId id = usesTakeoff_ ? takeoffDefId_ : defId_;
    TevbDbFittingDef* def = nullptr;
    if (TevbDbFittingDef::openAndCast(def, id, ZkDb::kForRead) != Zkad::eOk) return 0;
    const int32_t count = def->getImpForRead() ? def->getImpForRead()->getSegmentCount() : 0;
    def->close();
    return count;
}

std::unique_ptr<ZkGeCurve3d> TevbImpFitting::getPlacedCurveInUse(int32_t index) const {
    const ZkDbObjectId id = usesTakeoff_ ? takeoffDefId_ : defId_;
    TevbDbFittingDef* def = nullptr;
    if (TevbDbFittingDef::openAndCast(def, id, ZkDb::kForRead) != Zkad::eOk) return nullptr;
    const TevbImpFittingDef* imp = def->getImpForRead();
    const TevbGeCurveSweep* sweep = imp ? imp->getSegment(index) : nullptr;
    std::unique_ptr<ZkGeCurve3d> curve = sweep ? sweep->makeGeCurve() : nullptr;
    def->close();
    if (!curve) return nullptr;
    curve->transformBy(usesTakeoff_ ? coordSystem() * getTakeoffFrame() : coordSystem());
    return curve;
}

// ---------------------------------------------------------------------------------------------
// Dependents

void TevbImpFitting::updatePlanCache(const ZkGeVector3d& viewDirection, TevObjectPath path,
                                     int remove) {
    const bool plan = viewDirection.isEqualTo(ZkGeVector3d::kZAxis) &&
                      !tevbServiceMode(&TevbServiceState::openingDrawing);
    if (plan && !tevbBodyCacheEnabled() && !remove) {
        const bool throughPath = planCacheCounter_ != 0 && path.hasContainers();
        ZkGeMatrix3d xform = ZkGeMatrix3d::kIdentity;
        if (throughPath && path.getTransform(xform) != Zkad::eOk) xform = ZkGeMatrix3d::kIdentity;
        std::vector<TevObjectPath>& kept =
            tevbRecordDependentPaths(dependents_, path, ownerId(), viewDirection, xform,
                                     path.leaf.isNull() ? TevObjectPath(ownerId()) : path);
        std::sort(kept.begin(), kept.end());
        return;
    }
    if (remove) tevbReleaseDependentPaths(dependents_, path);
}

void TevbImpFitting::updateDependents() {
    const TevbRunHaloRoutines& routines = tevbRunHaloRoutines();
    std::vector<TevObjectPath> paths;
    routines.blockReferencePaths(ownerId(), paths);
    for (const auto& entry : dependents_)
        paths.insert(paths.end(), entry.second.begin(), entry.second.end());
    if (!paths.empty()) routines.addPendingPaths(paths);
    routines.addPendingObject(TevObjectPath(ownerId()));
    graphicsStale_ = false;
}

void TevbImpFitting::notifyDependents() {
    tevbPushNestedDependentPaths(dependents_);
}

// ---------------------------------------------------------------------------------------------
// The fitting entity's haloed-line drawing: drawn graphics, so a fitting open for read draws
// them.

#define TEVB_FITTING_HALOED_DRAW(NAME, IMP)                                                        \
    TEVB_HALOED_DRAW_FORWARD(TevbDbFitting, TevbImpFitting, NAME, IMP)
TEVB_FITTING_HALOED_DRAW(drawHaloedBody, drawBodyHaloedLines)
TEVB_FITTING_HALOED_DRAW(drawHaloedUnmarkedBody, drawKind1HaloedLines)
TEVB_FITTING_HALOED_DRAW(drawHaloedShell, drawInsulationHaloedLines)
TEVB_FITTING_HALOED_DRAW(drawHaloedLining, drawLiningHaloedLines)
TEVB_FITTING_HALOED_DRAW(drawHaloedMarkedBody, drawKind2HaloedLines)
TEVB_FITTING_HALOED_DRAW(drawHaloedBodyKind5, drawOutlineHaloedLines)
#undef TEVB_FITTING_HALOED_DRAW

// ---------------------------------------------------------------------------------------------
// Solid drawing

Zkad::ErrorStatus TevbImpFitting::drawSolidGraphics(TevDrawContext* context, int mode, double t) {
    if (!context) return Zkad::eInvalidInput;
    if (context->isReducedDetail()) {
        if (mode == 1)
            for (int c : {6, 9, 12})
                cell(c).invalidate();
        else if (mode == 0 && t > 0.0)
            for (int c : {7, 10})
                cell(c).invalidate();
        else if (mode == 0 && t < 0.0)
            for (int c : {8, 11})
                cell(c).invalidate();
    }
    if (context->contextKind() == 1 || tevbServiceMode(&TevbServiceState::drawModeOverride))
        return drawCurvedPieces(context, mode, t);
    if (context->isReducedDetail() && mode == 0) return Zkad::eOk;
    const ZkGeMatrix3d blockRef = context->blockReferenceMatrix();
    settlePlanCache(*this, planCacheCounter_, blockRef, *context);
    const ZkGeMatrix3d xform = planCacheCounter_ == 0 ? ZkGeMatrix3d::kIdentity : blockRef;
    // Seen down the world's Z, taken into the frame the lines are built in (the fitting's own
    // through a reference it does not count, so that a tilted one shows its placed copy's lines).
    const ZkGeVector3d down = tevbWorldDirectionIn(*context, ZkGeVector3d::kZAxis, xform);
    bool cached = false;
    TevbHaloedLines* lines = buildTwoLineGraphics(down, cached, mode, xform, false, t);
    if (!lines) return Zkad::eInvalidInput;
    if (planCacheCounter_ != 0) context->pushModelTransform(xform.inverse());
    for (int i = 0; i < lines->lineCount(); ++i) {
        const TevbHaloedLine* line = lines->lineAt(i);
        if (line && line->pointCount() > 1) context->drawPolyline(line->points());
    }
    if (planCacheCounter_ != 0) context->popModelTransform();
    if (!cached) delete lines;
    return Zkad::eOk;
}

bool TevbImpFitting::isPipeFitting() const {
    const ZkDbObject* owner = ownerObject();
    return owner && owner->isKindOf(TevbDbPipeFitting::desc());
}

Zkad::ErrorStatus TevbImpFitting::drawCurvedPieces(TevDrawContext* context, int mode, double t) {
    auto solid = std::make_unique<TevbAcisBody>();
    Facetmodeler::Body body;
    std::vector<ZkGePoint3d> points;
    int32_t solidMade = 0, bodyMade = 0;
    const Zkad::ErrorStatus r =
        buildCurvedGraphics(solid.get(), solidMade, body, bodyMade, points, mode, t, false);
    // Exploded or streamed graphics lie flat.
    const bool flat = context->isStream();
    if (bodyMade) {
        if (context->contextKind() == 1) {
            context->drawFacetBody(body);
        } else {
            ZkGePoint3d at = location();
            if (flat) at.z = 0.0;
            tevbDrawBodyProjected(context, body, at);
        }
    }
    if (solidMade) tevbDrawAcisBody(context, solid.release());
    if (points.size() > 1) {
        if (flat)
            for (ZkGePoint3d& p : points)
                p.z = 0.0;
        context->drawPolyline(points);
    }
    return r;
}

Zkad::ErrorStatus TevbImpFitting::drawUnmarkedSolid(TevDrawContext* context) {
    return drawSolidGraphics(context, 1, 0.0);
}

Zkad::ErrorStatus TevbImpFitting::drawShellSolid(TevDrawContext* context) {
    if (tevbIsZero(insulation_)) return Zkad::eOk;
    return drawSolidGraphics(context, 0, insulation_);
}

Zkad::ErrorStatus TevbImpFitting::drawLiningSolid(TevDrawContext* context) {
    if (tevbIsZero(lining_)) return Zkad::eOk;
    return drawSolidGraphics(context, 0, -lining_);
}

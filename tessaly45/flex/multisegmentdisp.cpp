/*
 * Draws a multi-segment member in its several view kinds and moves its points when grips are
 * dragged. beginMemberDraw puts the member into the per-draw data; draw then runs the hooks in a
 * fixed order, and the hooks read member, context, placement and draw mode back out of that data.
 * The segment and shell hooks switch on viewKind() and end in curves, haloed lines, facet bodies
 * or kernel solids. Several of them fall back on drawOutline when a body cannot be had, and that
 * takes its curves from outlineCurves. The 2-line class supplies its own flagged-segment hook,
 * since the base one does nothing for that kind.
 */
#include "tessaly45/flex/multisegmentdisp.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/base/readrecord.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/profileshape.h"
#include "tessaly45/family/risedrop.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/bodyprojection.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/displaygeom.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/profilesweep.h"
#include "tessaly45/geometry/segmentblocks.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/family/labelgaps.h"
#include "tessaly45/member/memberdraw.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/objectcheck.h"
#include "tevbase/versionfiling.h"
#include "tevbase/profile.h"
#include "tevbase/profiledef.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "tevresmgr/strings.h"
#include "zk/db/polyline3d.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/pointtol.h"
#include "zk/ge/spline3d.h"

#include "tevmodeler/body.h"

#include <cmath>
#include <memory>

TEV_RX_DEFINE_FILED(TevbDispRepTDataMultiSegment, TevDispRepTData,
                    &zkrxCreate<TevbDispRepTDataMultiSegment>)
TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepMultiSegment, TevDbDispRep,
                         &zkrxCreate<TevbDbDispRepMultiSegment>)
TEVB_VIEW_KINDS_DEFINE(TevbDbDispRepMultiSegment)

namespace {

// The member of a draw, for its drawing operations. The display holds the member open for
// read; its bodies and haloed lines are drawn graphics kept in caches beside the filed data,
// which a draw may fill (as the member's facet body query does).
TevbImpMultiSegment* drawingMember(const TevbDispRepTDataMultiSegment* data) {
    // Null data and data without a member both give null here, so callers can pass on the result
    // of a failed cast and need to test only the member they get back.
    const TevbDbMultiSegment* member = data ? data->member : nullptr;
    return member ? const_cast<TevbImpMultiSegment*>(member->getImpForRead()) : nullptr;
}

// The cast answers null for data of another class. draw hands that null straight to drawingMember
// and tests the member first, before it touches the data.
TevbDispRepTDataMultiSegment* memberData(TevDispRepTData* data) {
    return TevbDispRepTDataMultiSegment::cast(data);
}

// The shape of the 1-line symbol at a connector: the kind and size of the connector's profile
// definition, else a square of the drawing's annotation scale; a symbol scale other than 1 in X
// or Y (the rise and drop symbol's) gives the size instead.
std::unique_ptr<TevProfile> symbolShape(const TevbImpMultiSegment& member, const ZkGePoint3d& end,
                                        const ZkGeScale3d& scale, ZkDbDatabase* db) {
    // The lookup's answer is not tested: if it leaves profileId null, the defaults below stand.
    // Only profileId is used afterwards; the other outputs are there because the call needs them.
    ZkGePoint3d at;
    int32_t index = 0;
    ZkDbObjectId systemId, profileId;
    ZkGeVector3d direction, up;
    member.getNearestConnector(end, at, index, systemId, profileId, direction, up);
    int kind = kTevbShapeRectangular;
    // With an annotation scale of 48 and no profile definition the symbol is a 48 by 48 rectangle
    // shape, that is, a square.
    double width = tevbAnnotationScaleOf(db), height = width;
    if (!profileId.isNull())
        tevbReadRecordById<TevbDbProfileDef>(&profileId, [&](const TevbDbProfileDef& def) {
            // The size is read into locals and copied only after the call succeeds, so a
            // definition whose size cannot be read leaves kind, width and height at their defaults
            // together.
            double w = 0.0, h = 0.0;
            const double noTurn = 0.0;
            const Zkad::ErrorStatus es = tevbGetShapeSize(def.getProfile(), &noTurn, w, h);
            if (es != Zkad::eOk) return es;
            kind = def.getShapeType();
            width = w;
            height = h;
            return Zkad::eOk;
        });
    // One factor off 1 replaces both sizes: a scale of (96, 1) gives a shape 96 wide and 1 high,
    // not 96 by the profile's height. The kind found above is kept. A caller that wants the
    // profile's own size passes (1, 1, 1).
    if (std::fabs(scale.sx - 1.0) > kTevbTolerance || std::fabs(scale.sy - 1.0) > kTevbTolerance) {
        width = scale.sx;
        height = scale.sy;
    }
    return tevbMakeProfileShape(width, height, kind);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Per-draw data

// ---------------------------------------------------------------------------------------------
// The base representation

void TevbDbDispRepMultiSegment::bodyGripPoints(const TevbDbMultiSegment& member,
                                               std::vector<ZkGePoint3d>& points) const {
    if (const TevbImpMultiSegment* imp = member.getImpForRead()) imp->getVertices(points, true);
}

// A member without readable data adds no points and still answers eOk, so an empty list is not a
// sign of failure.
Zkad::ErrorStatus
TevbDbDispRepMultiSegment::nodeSnapPoints(const TevbDbMultiSegment& member,
                                          std::vector<ZkGePoint3d>& points) const {
    if (const TevbImpMultiSegment* imp = member.getImpForRead()) imp->getEndPoints(points);
    return Zkad::eOk;
}

// Works in three steps: list the points the indices can name, pick those asked for, then go over
// the segments again and move each end or arc middle that lies on a picked point. Indices are used
// only for picking; the moving goes by position.
void TevbDbDispRepMultiSegment::moveBodyGrips(TevbDbMultiSegment& member,
                                              const std::vector<int>& indices,
                                              const ZkGeVector3d& offset) {
    TevbImpMultiSegment* imp = member.getImpForWrite();
    if (!imp) return;
    // Segment points are stored in the member's own frame, so the offset is turned back by the
    // inverse placement before it is added to them.
    const ZkGeVector3d local = imp->placement().inverse() * offset;
    const int32_t n = imp->getSegmentCount();
    if (n == 0) return;

    // The points the indices name, in segment coordinates.
    std::vector<ZkGePoint3d> listed;
    const bool smooth = imp->isSmoothPath();
    // The order of this list is what gives an index its meaning. For a line followed by an arc, 0
    // and 1 are the line's ends and 2, 3 and 4 the arc's start, middle and end. The joint is
    // listed twice, as 1 and 2. A change of order here must go with one in whatever hands out the
    // indices.
    for (int32_t i = 0; i < n; ++i) {
        const TevbGeCurveSweep* s = imp->getSegment(i);
        if (!s) continue;
        // On a smooth path only ends carrying the flags get a place in the list, so an unmarked
        // end cannot be picked by an index and does not use one up.
        if (smooth) {
            if (s->isFlagBit17()) listed.push_back(s->getCurveStartPoint());
            if (s->isFlagBit18()) listed.push_back(s->getCurveEndPoint());
            continue;
        }
        listed.push_back(s->getCurveStartPoint());
        if (s->getPathType() == TevbImpMultiSegment::kArcPath)
            listed.push_back(s->getCurveMidPoint());
        listed.push_back(s->getCurveEndPoint());
    }
    // Indices below zero or past the end of the list are dropped. The points are copied before a
    // segment changes, so the comparisons below still use the old positions after earlier segments
    // have moved.
    std::vector<ZkGePoint3d> picked;
    for (int index : indices)
        if (index >= 0 && static_cast<size_t>(index) < listed.size())
            picked.push_back(listed[static_cast<size_t>(index)]);

    for (int32_t i = 0; i < n; ++i) {
        TevbGeCurveSweep* s = imp->getSegment(i);
        if (!s) continue;
        const bool arc = s->getPathType() == TevbImpMultiSegment::kArcPath;
        ZkGePoint3d a = s->getCurveStartPoint(), b = s->getCurveEndPoint();
        ZkGePoint3d c = arc ? s->getCurveMidPoint() : a;
        bool movedA = false, movedB = false, movedC = false;
        // Comparing by position keeps joints closed: picking only index 1 of the line and arc
        // above also moves the arc's start, which lies at the same place. The flags make each
        // point move once, even if an index is repeated or both 1 and 2 are given.
        for (const ZkGePoint3d& p : picked) {
            if (!movedA && zkgeSamePoint(p, s->getCurveStartPoint())) movedA = true;
            if (!movedB && zkgeSamePoint(p, s->getCurveEndPoint())) movedB = true;
            if (arc && !movedC && zkgeSamePoint(p, s->getCurveMidPoint())) movedC = true;
        }
        if (movedA) a += local;
        if (movedB) b += local;
        if (movedC) c += local;
        // A segment no picked point touches keeps its path, and so does one whose ends would fall
        // together, since neither a line nor an arc can be fitted between equal ends.
        if (!(movedA || movedB || movedC) || zkgeSamePoint(a, b)) continue;
        s->setStartCut(false);
        s->setEndCut(false);
        std::unique_ptr<ZkGeCurve3d> path;
        ZkGeVector3d up = s->getNormal();
        if (!arc) {
            // The up direction has to stay square to the line. With up (0, 0, 1) and an end moved
            // so that d is (10, 0, 5), the two are no longer perpendicular; crossing d with a
            // vector perpendicular to it gives a new up that is.
            const ZkGeVector3d d = b - a;
            if (!d.isPerpendicularTo(up)) up = d.crossProduct(d.perpVector());
            path = std::make_unique<ZkGeLineSeg3d>(a, b);
        } else {
            // One end moved: the arc keeps passing just inside its other end.
            if (movedA != movedB) {
                std::unique_ptr<ZkGeCurve3d> old = s->makeGeCurve();
                if (old) {
                    const ZkGeInterval range = old->interval();
                    // The point lies 0.0001 of the parameter away from the end that stays, so the
                    // new arc leaves that end in nearly its old direction. With a range of 0 to
                    // 1.5, moving the end evaluates at 0.0001 and moving the start at 1.4999. This
                    // replaces the arc's middle even if that was picked too; a range too short for
                    // the step keeps the middle.
                    if (movedB && range.lowerBound() + 0.0001 < range.upperBound())
                        c = old->evalPoint(range.lowerBound() + 0.0001);
                    else if (movedA && range.upperBound() - 0.0001 > range.lowerBound())
                        c = old->evalPoint(range.upperBound() - 0.0001);
                }
            }
            const ZkGeLineSeg3d chord(a, b);
            // An arc through three points needs them distinct and not in one line. When they are
            // not, the segment keeps its old path.
            if (zkgeSamePoint(c, a) || zkgeSamePoint(c, b) || chord.isOn(c)) continue;
            path = tevbArcThroughMovedPoints(a, c, b, up);
            if (!path) continue;
        }
        // A direction without length cannot be normalised, so the segment is left with its old
        // path instead.
        if (up.isZeroLength()) continue;
        up = up.normal();
        s->setPathFromCurve(path, up);
        // The member's caches go with the changed segment.
        std::unique_ptr<ZkGeCurve3d> none;
        // The new path is already set on the segment itself, so the member gets an empty curve and
        // the index tells it which segment changed.
        member.setSegmentCurve(none, ZkGeVector3d::kZAxis, i);
    }
}

// Fills in the member before the common body opening runs; drawingMember reads that field, so
// without it the hooks would find nothing to draw. endSymbolsOn is set back to true at each begin,
// so a value left from an earlier draw does not carry over.
Zkad::ErrorStatus TevbDbDispRepMultiSegment::beginMemberDraw(TevDrawContext* ctx,
                                                             TevbDispRepTDataMultiSegment& data,
                                                             TevbDbMultiSegment& member) {
    const TevbImpMultiSegment* imp = member.getImpForRead();
    if (!imp) return Zkad::eInvalidInput;
    data.member = &member;
    data.endSymbolsOn = true;
    return openBodyDraw(ctx, data, member, *imp, imp->getStyleId(), imp->getSystemId());
}

// Runs the hooks of one draw. drawInsulation and drawLining are not among them, so a
// representation that shows those shells has to call them itself. The member is tested before the
// data is used, because a failed cast leaves the data null.
bool TevbDbDispRepMultiSegment::draw(TevDispRepTData* base) {
    TevbDispRepTDataMultiSegment* data = memberData(base);
    const TevbImpMultiSegment* imp = drawingMember(data);
    if (!imp || !data->drawContext) return false;
    const int mode = data->drawMode;
    drawCustomSegmentBlocks(data);
    drawFlaggedSegments(data);
    drawSegments(data);
    drawHatch(data);
    // Draw mode 3 leaves out only this call; a hook that falls back on the outline still draws it
    // in that mode.
    if (mode != 3) drawOutline(data);
    drawPattern(data);
    if (mode == 1) return true;
    TevDrawContext* ctx = data->drawContext;
    ZkDbDatabase* db = ctx->database();
    // Plain display stops interference and markers but not the flow arrows, which have their own
    // test. In mode 2 at full detail the markers are drawn and the arrows are not; for a plain
    // member in mode 0 it is the other way round, if the drawing's settings ask for arrows.
    const bool decorate = !ctx->isReducedDetail() && !imp->isPlainDisplay();
    if (decorate && data->showInterference) tevbDrawMemberInterferences(ctx, data->member);
    if (decorate) drawOpenConnectorMarkers(data);
    if (!ctx->isReducedDetail() && mode != 2 && tevbGetSettingsBit14(db)) drawFlowArrows(data);
    return true;
}

// Empty in the base, but draw still calls these three at their fixed places, so a derived class
// can fill one in without changing the order.
void TevbDbDispRepMultiSegment::drawPattern(TevbDispRepTDataMultiSegment*) {}
void TevbDbDispRepMultiSegment::drawCustomSegmentBlocks(TevbDispRepTDataMultiSegment*) {}
void TevbDbDispRepMultiSegment::drawHatch(TevbDispRepTDataMultiSegment*) {}

// Tries three sources in turn: the curves cut at the labels, the polyline of a smooth path, and
// last the path of each segment. The first that succeeds is used alone, so the sources are not
// mixed.
void TevbDbDispRepMultiSegment::outlineCurves(TevbDispRepTDataMultiSegment* data,
                                              std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    const TevbImpMultiSegment* imp = drawingMember(data);
    if (!imp) return;
    if (tevbCutCurvesAtLabels(data->drawContext, data->member, curves, false, false, false) ==
        Zkad::eOk)
        return;
    // The failed cut may have added curves already; without this they would be drawn together with
    // the uncut path.
    curves.clear();
    // A smooth path's line follows the points its solid is swept along, as its pattern does.
    std::vector<ZkGePoint3d> drawn;
    if (imp->getSmoothDrawnPath(drawn)) {
        curves.push_back(ZkGeNurbCurve3d::polyline(drawn));
        return;
    }
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i)
        if (auto path = imp->getSegmentGeCurve(i)) curves.push_back(std::move(path));
}

// Also serves as the fallback of other hooks when they cannot get a body, so it must not depend on
// one itself. The data must not be null here, though its context may be.
void TevbDbDispRepMultiSegment::drawOutline(TevbDispRepTDataMultiSegment* data) {
    TevDrawContext* ctx = data->drawContext;
    if (!ctx) return;
    // Both conditions are needed: in draw mode 1 or 2 a view that is not along Z draws the curves
    // at their true heights, as do the other modes in all views.
    const bool flat = (data->drawMode == 1 || data->drawMode == 2) && tevbViewAlongZ(*ctx);
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    outlineCurves(data, curves);
    for (const auto& curve : curves)
        if (curve) tevbDrawMemberCurve(ctx, *curve, flat);
}

void TevbDbDispRepMultiSegment::drawOpenConnectorMarkers(TevbDispRepTDataMultiSegment* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpMultiSegment* imp = drawingMember(data);
    if (!ctx || !imp || !ctx->isViewportDraw()) return;
    tevbDrawOpenConnectorMarkers(ctx, *imp);
}

void TevbDbDispRepMultiSegment::drawFlowArrows(TevbDispRepTDataMultiSegment* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpMultiSegment* imp = drawingMember(data);
    if (!ctx || !imp) return;
    // One connector, asked for by number 1, decides the flow for the whole chain. Without it the
    // flow counts as 0 and no segment gets an arrow.
    const TevbConnectionComponentMember* connector = imp->findConnectionComponent(1);
    const int32_t flow = connector ? connector->getFlowDirection() : 0;
    if (flow == 0) return;
    // The chain's arrows are sized by the drawing's annotation scale and lie in its plane.
    const double scale = tevbAnnotationScaleOf(ctx->database());
    const ZkGeVector3d normal = imp->normal();
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i)
        if (std::unique_ptr<ZkGeCurve3d> path = imp->getSegmentGeCurve(i))
            tevbDrawFlowArrow(ctx, *path, flow, scale, normal);
}

Zkad::ErrorStatus TevbDbDispRepMultiSegment::getSamplePolyline(TevbDispRepTDataMultiSegment* data,
                                                               std::vector<ZkGePoint3d>& points) {
    TevDrawContext* ctx = data ? data->drawContext : nullptr;
    const TevbImpMultiSegment* imp = drawingMember(data);
    if (!ctx || !imp) return Zkad::eInvalidInput;
    // The chain lies in its block's frame: it is laid in the view plane of that frame.
    return imp->getSamplePolyline(points, ctx->viewDirectionInModel(), ZkGeMatrix3d());
}

int32_t
TevbDbDispRepMultiSegment::drawSegmentBlocksAlongPath(TevbDispRepTDataMultiSegment* data,
                                                      const TevbCustomSegmentBlockData& block) {
    TevDrawContext* ctx = data ? data->drawContext : nullptr;
    const TevbImpMultiSegment* imp = drawingMember(data);
    if (!ctx || !imp) return 0;
    const int32_t n = imp->getSegmentCount();
    for (int32_t i = 0; i < n; ++i) {
        const TevbGeCurveSweep* sweep = imp->getSegment(i);
        std::unique_ptr<ZkGeCurve3d> path = sweep ? sweep->makeGeCurve() : nullptr;
        if (!path) continue;
        // Set anew for each segment, so a segment whose profile gives no size gets 1 by 1 and not
        // the size of the one before it.
        double width = 1.0, height = 1.0;
        tevbSegmentBlockSize(imp->getStartProfile(i), width, height);
        tevbDrawSegmentBlockAlong(ctx, block, *path, data->placement, ZkGeMatrix3d(),
                                  data->drawMode, imp->normal(), width, height);
    }
    // Segments skipped for want of a path are counted too, so this is not the number of blocks
    // drawn.
    return n;
}

// First collects a closed outline for each connection end that shows a symbol, then draws the
// curves with the parts inside those outlines cut away. The curves must already be placed, since
// no placement is applied to them here.
void TevbDbDispRepMultiSegment::drawClippedCurves(
    TevbDispRepTDataMultiSegment* data, std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    TevDrawContext* ctx = data->drawContext;
    const TevbImpMultiSegment* imp = drawingMember(data);
    if (!ctx || !imp) return;
    const ZkGeVector3d view = ctx->viewDirectionInModel();
    const bool flat = data->drawMode == 2 && tevbViewAlongZ(*ctx);
    // The outlines of the end symbols, in the view plane, at the rise and drop symbol's scale.
    std::vector<ZkDb3dPolyline*> outlines;
    if (data->endSymbolsOn && data->viewIndex != 6) {
        ZkDbDatabase* db = ctx->database();
        const double annotation = tevbAnnotationScaleOf(db);
        const ZkGeScale3d symbolScale = tevbRiseDropSymbolScale(
            &annotation, getDisplayName(), data->member, data->systemDefinition, db);
        for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
            const TevbGeCurveSweep* sweep = imp->getSegment(i);
            std::unique_ptr<ZkGeCurve3d> path = sweep ? sweep->makeGeCurve() : nullptr;
            if (!path) continue;
            const ZkGeInterval range = path->interval();
            for (const bool atEnd : {false, true}) {
                // Only ends marked as connections carry a symbol; inner joints of the chain are
                // passed over.
                if (!(atEnd ? sweep->isEndConnection() : sweep->isStartConnection())) continue;
                const double at = atEnd ? range.upperBound() : range.lowerBound();
                const ZkGePoint3d point = path->evalPoint(at);
                ZkGeVector3d tangent = path->firstDeriv(at);
                if (tangent.isZeroLength()) continue;
                tangent = tangent.normal();
                ZkGeMatrix3d frame;
                // An end gets its outline only when this check answers eOk, and the points are
                // then laid out with the frame it filled. oneLineFlaggedPaths makes the opposite
                // choice and draws its extent line when the check does not answer eOk.
                if (tevbCheckViewAlignment(view, point, tangent, data->placement, frame, false) !=
                    Zkad::eOk)
                    continue;
                // The end is placed before the nearest connector is looked up, while the alignment
                // check above takes the unplaced point together with the placement.
                std::unique_ptr<TevProfile> profile =
                    symbolShape(*imp, data->placement * point, symbolScale, db);
                if (!profile) continue;
                // The call receives the owning pointer itself and may change what it holds, so the
                // profile is tested again before it is used.
                const Zkad::ErrorStatus es =
                    atEnd ? sweep->buildEndProfile(profile) : sweep->buildStartProfile(profile);
                if (es != Zkad::eOk || !profile) continue;
                const double angle = atEnd ? sweep->getEndRotation() : sweep->getStartRotation();
                if (!tevbIsZero(angle)) profile->transformBy(ZkGeMatrix2d::rotation(angle));
                std::vector<ZkGePoint3d> points;
                // Fewer than three points enclose no area, so there would be nothing to clip
                // against.
                if (tevbProfileEdgesToPoints(*profile, points) != Zkad::eOk || points.size() < 3)
                    continue;
                tevbProjectPointsToPlane(points, view, frame);
                outlines.push_back(new ZkDb3dPolyline(points, true));
            }
        }
    }
    for (auto& curve : curves) {
        if (!curve) continue;
        // Without outlines the curves are drawn as they are. Only clipping needs the projection,
        // because a curve and an outline have to lie in one plane to be intersected.
        if (outlines.empty()) {
            tevbDrawMemberCurve(ctx, *curve, flat);
            continue;
        }
        std::unique_ptr<ZkGeCurve3d> projected = tevbProjectCurveToPlane(*curve, view);
        if (!projected) continue;
        // A curve wholly inside an outline is not drawn.
        if (tevbIntersectPolylinesWithCurve(projected.get(), outlines) != Zkad::eOk) continue;
        tevbDrawMemberCurve(ctx, *projected, flat);
    }
    tevbDeletePolylines(outlines);
}

void tevbDrawMultiSegmentSolid(TevbDispRepTDataMultiSegment* data,
                               std::unique_ptr<TevbAcisBody> solid, bool silhouetteOnly) {
    tevbDrawBodySolid(data, std::move(solid), silhouetteOnly, false);
}

// ---------------------------------------------------------------------------------------------
// The view kinds

namespace {

// The 1-line kind's flagged segments: their placed paths, with extent lines drawn across their
// connection ends (connection types 2 to 6, not in an oblique view).
std::vector<std::unique_ptr<ZkGeCurve3d>> oneLineFlaggedPaths(TevbDispRepTDataMultiSegment* data) {
    // Does two jobs: it draws the extent lines straight into the context and returns the placed
    // paths for the caller to draw. Calling it twice in a draw would therefore draw the extent
    // lines twice.
    std::vector<std::unique_ptr<ZkGeCurve3d>> paths;
    TevDrawContext* ctx = data->drawContext;
    TevbImpMultiSegment* imp = drawingMember(data);
    if (!ctx || !imp) return paths;
    // Starts at 0, which is outside 2 to 6, so a connection type that cannot be read simply gives
    // no extent lines.
    int32_t type = 0;
    imp->getConnectionTypeAt(1, type);
    const bool extentLines = type >= 2 && type <= 6 && data->viewIndex != 6;
    const ZkGeVector3d view = ctx->viewDirectionInModel();
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
        const TevbGeCurveSweep* sweep = imp->getSegment(i);
        std::unique_ptr<ZkGeCurve3d> path = sweep ? sweep->makeGeCurve() : nullptr;
        // Unflagged segments are left to drawSegments and contribute neither a path nor extent
        // lines.
        if (!path || !sweep->isFlagBit3()) continue;
        if (extentLines) {
            const ZkGeInterval range = path->interval();
            for (const bool atEnd : {false, true}) {
                if (!(atEnd ? sweep->isEndConnection() : sweep->isStartConnection())) continue;
                const double at = atEnd ? range.upperBound() : range.lowerBound();
                ZkGeMatrix3d frame;
                if (tevbCheckViewAlignment(view, path->evalPoint(at), path->firstDeriv(at),
                                           data->placement, frame, true) == Zkad::eOk)
                    continue;
                // The scale of 1 in X and Y makes symbolShape keep the connector profile's own
                // size, so the extent line is not sized by the rise and drop symbol.
                std::unique_ptr<TevProfile> profile =
                    symbolShape(*imp, data->placement * path->evalPoint(at),
                                ZkGeScale3d(1.0, 1.0, 1.0), ctx->database());
                if (!profile) continue;
                const Zkad::ErrorStatus es =
                    atEnd ? sweep->buildEndProfile(profile) : sweep->buildStartProfile(profile);
                if (es != Zkad::eOk || !profile) continue;
                const double angle = atEnd ? sweep->getEndRotation() : sweep->getStartRotation();
                tevbDrawProfileExtentLine(ctx, profile.get(), &angle, frame);
            }
        }
        // The placement comes last because the end tests above evaluate the path in segment
        // coordinates and apply the placement themselves. Done earlier, it would be applied twice.
        path->transformBy(data->placement);
        paths.push_back(std::move(path));
    }
    return paths;
}

// Thickness and result are treated differently: a shell of no thickness draws nothing at all,
// while a thick one whose body fails or is empty draws the outline in its place.
void drawFacetShell(TevbDbDispRepMultiSegment& rep, TevbDispRepTDataMultiSegment* data,
                    bool insulation) {
    TevbImpMultiSegment* imp = drawingMember(data);
    if (!imp) return;
    if (tevbIsZero(insulation ? imp->getInsulationThickness() : imp->getLiningThickness())) return;
    Facetmodeler::Body body;
    const Zkad::ErrorStatus es =
        insulation ? imp->getFacetInsulationBody(body) : imp->getFacetLiningBody(body);
    if (es != Zkad::eOk || body.isEmpty()) {
        rep.drawOutline(data);
        return;
    }
    data->drawContext->drawFacetBody(body);
}

// The 2-line kind's insulation or lining: through the member's cached bodies in a view
// straight down, else the solid; the outline when neither can be had.
void drawTwoLineShell(TevbDbDispRepMultiSegment& rep, TevbDispRepTDataMultiSegment* data,
                      bool insulation) {
    TevbImpMultiSegment* imp = drawingMember(data);
    if (!imp || tevbIsZero(insulation ? imp->getInsulationThickness() : imp->getLiningThickness()))
        return;
    // The cached drawing is used alone: if it fails, the outline is drawn and the solid is not
    // tried as a second choice.
    if (data->usePlanGraphics) {
        const Zkad::ErrorStatus es = insulation ? imp->drawInsulationBody(data->drawContext)
                                                : imp->drawLiningBody(data->drawContext);
        if (es != Zkad::eOk) rep.drawOutline(data);
        return;
    }
    // The shell in the chain's own frame, where its visible lines are found as for the body: a
    // thin lining's two faces lie closer than the round-off of a place far from the origin,
    // and which of their lines a placed shell shows would turn on the last bit.
    auto solid = std::make_unique<TevbAcisBody>();
    const Zkad::ErrorStatus es = insulation ? imp->getSolidInsulationBodyInOwnFrame(*solid)
                                            : imp->getSolidLiningBodyInOwnFrame(*solid);
    if (es != Zkad::eOk || solid->isNull()) {
        rep.drawOutline(data);
        return;
    }
    tevbDrawOwnFrameSolid(data, std::move(solid), false, false);
}

// The insulation or lining as the view kind draws it (nothing in the kinds without).
void drawMemberShell(TevbDbDispRepMultiSegment& rep, TevbDispRepTDataMultiSegment* data,
                     bool insulation) {
    // Both shells share this switch, and the flag picks between them. The 1-line, plan and
    // schematic kinds reach the default and draw nothing.
    switch (rep.viewKind()) {
    case TevbViewKind::kTwoLine:
        drawTwoLineShell(rep, data, insulation);
        return;
    case TevbViewKind::kHaloedLine: {
        TevbImpMultiSegment* imp = drawingMember(data);
        if (!imp) return;
        if (insulation && !tevbIsZero(imp->getInsulationThickness()))
            imp->drawInsulationHaloedLines(data->drawContext, false);
        if (!insulation && !tevbIsZero(imp->getLiningThickness()))
            imp->drawLiningHaloedLines(data->drawContext, false);
        return;
    }
    case TevbViewKind::kModel:
        drawFacetShell(rep, data, insulation);
        return;
    default:
        return;
    }
}

// A thin body of the start profile at the start of each flagged segment.
void drawFlaggedStarts(TevbDispRepTDataMultiSegment* data) {
    // Segments without a marked start profile are passed over. For the rest the profile's ring is
    // set at the lower bound of the path's range, using the point and the direction found there.
    TevDrawContext* ctx = data->drawContext;
    const TevbImpMultiSegment* imp = drawingMember(data);
    if (!ctx || !imp) return;
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
        const TevbGeCurveSweep* sweep = imp->getSegment(i);
        const std::unique_ptr<TevProfile> profile = tevbMarkedStartProfile(sweep);
        if (!profile) continue;
        std::vector<ZkGePoint3d> ring;
        if (tevbProfileEdgesToPoints(*profile, ring) != Zkad::eOk || ring.size() < 3) continue;
        std::unique_ptr<ZkGeCurve3d> path = sweep->makeGeCurve();
        if (!path) continue;
        const double t0 = path->interval().lowerBound();
        tevbDrawStartMark(ctx, ring, data->placement, path->evalPoint(t0), path->firstDeriv(t0));
    }
}

// Draws the curves unchanged in every draw mode, unlike drawOutline, which may flatten them.
void drawPlanSegments(TevbDispRepTDataMultiSegment* data,
                      const std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    for (const auto& curve : curves)
        if (curve) data->drawContext->drawCurve(*curve);
}

} // namespace

// Draws the segments flagged for separate treatment, while drawSegments handles the others or the
// chain's outline curves. Keeping the two as separate hooks lets a derived class show them under
// different settings.
void TevbDbDispRepMultiSegment::drawFlaggedSegments(TevbDispRepTDataMultiSegment* data) {
    TevbImpMultiSegment* imp = drawingMember(data);
    switch (viewKind()) {
    case TevbViewKind::kOneLine: {
        // Must come first: it draws the extent lines and produces the paths that drawClippedCurves
        // then clips at the end symbols.
        std::vector<std::unique_ptr<ZkGeCurve3d>> paths = oneLineFlaggedPaths(data);
        if (data->drawContext && imp) drawClippedCurves(data, paths);
        return;
    }
    case TevbViewKind::kTwoLine: // the 2-line kind's own
        return;
    case TevbViewKind::kHaloedLine:
        if (imp && imp->hasFlaggedSegments()) imp->drawFlaggedHaloedLines(data->drawContext, false);
        return;
    case TevbViewKind::kModel:
        if (imp && imp->drawFacetFlagged(data->drawContext) != Zkad::eOk) drawOutline(data);
        return;
    case TevbViewKind::kPlan:
    case TevbViewKind::kSchematic:
        drawFlaggedStarts(data);
        return;
    case TevbViewKind::kNone:
        return;
    }
}

// Each kind takes its own source: clipped or plain outline curves, the cached body, a kernel
// solid, haloed lines or facets. The 2-line and model kinds fall back on the outline when their
// body fails; the haloed-line kind has no such fallback here.
void TevbDbDispRepMultiSegment::drawSegments(TevbDispRepTDataMultiSegment* data) {
    TevbImpMultiSegment* imp = drawingMember(data);
    switch (viewKind()) {
    case TevbViewKind::kOneLine: {
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        outlineCurves(data, curves);
        drawClippedCurves(data, curves);
        return;
    }
    case TevbViewKind::kTwoLine: {
        if (!imp) return;
        if (data->usePlanGraphics) {
            if (imp->drawOwnBody(data->drawContext) != Zkad::eOk) drawOutline(data);
            return;
        }
        // The solid in the chain's own frame, where its visible lines are found.
        auto solid = std::make_unique<TevbAcisBody>();
        if (imp->getSolidBodyInOwnFrame(*solid, 1) != Zkad::eOk) {
            drawOutline(data);
            return;
        }
        // Silhouette lines alone are asked for in orientation 3, except for a smooth path at full
        // detail. So a straight chain gives true, a smooth one gives false at full detail and true
        // at reduced detail, and other orientations give false for both.
        const bool silhouette = data->orientation == 3 &&
                                !(imp->isSmoothPath() && !data->drawContext->isReducedDetail());
        tevbDrawOwnFrameSolid(data, std::move(solid), silhouette, false);
        return;
    }
    case TevbViewKind::kHaloedLine:
        if (imp) imp->drawOwnHaloedLines(data->drawContext, false);
        return;
    case TevbViewKind::kModel:
        if (imp && imp->drawFacetUnflagged(data->drawContext) != Zkad::eOk) drawOutline(data);
        return;
    case TevbViewKind::kPlan:
    case TevbViewKind::kSchematic: {
        std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
        outlineCurves(data, curves);
        drawPlanSegments(data, curves);
        return;
    }
    case TevbViewKind::kNone:
        return;
    }
}

void TevbDbDispRepMultiSegment::drawInsulation(TevbDispRepTDataMultiSegment* data) {
    drawMemberShell(*this, data, true);
}
void TevbDbDispRepMultiSegment::drawLining(TevbDispRepTDataMultiSegment* data) {
    drawMemberShell(*this, data, false);
}

// ---------------------------------------------------------------------------------------------
// The 2-line kind's flagged segments

void TevbDbDispRepMultiSegment2Line::drawFlaggedSegments(TevbDispRepTDataMultiSegment* data) {
    // Two ways of drawing, chosen by mode and view: piece by piece as seen from above, or one
    // solid of the flagged segments. Neither falls back on the outline, so a chain without such a
    // body adds nothing here.
    TevbImpMultiSegment* imp = drawingMember(data);
    if (!imp) return;
    if (data->drawMode != 1 && data->usePlanGraphics) {
        // Kind 2 selects the flagged segments. It also switches off both the cutting by dependents
        // and the outline fallback inside drawSegmentBodies.
        drawSegmentBodies(data, 2, 0.0);
        return;
    }
    auto solid = std::make_unique<TevbAcisBody>();
    if (imp->getSolidFlagged(*solid) != Zkad::eOk) return;
    tevbDrawMultiSegmentSolid(data, std::move(solid));
}

// Adds the pieces segment by segment to a working solid and a facet body, counting them in solids
// and sheets, and draws each body only if its count is above zero. Both can be drawn in one call.
void TevbDbDispRepMultiSegment2Line::drawSegmentBodies(TevbDispRepTDataMultiSegment* data, int kind,
                                                       double offset) {
    TevbImpMultiSegment* imp = drawingMember(data);
    TevDrawContext* ctx = data ? data->drawContext : nullptr;
    if (!imp || !ctx) return;
    // Sheets go into the facet body of a chain whose pieces are united, into the working solid
    // of one whose pieces are only combined.
    const bool solidSheets = !imp->isSolidUnion();
    auto working = std::make_unique<TevbAcisBody>();
    Facetmodeler::Body united;
    int solids = 0, sheets = 0;
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
        const TevbGeCurveSweep* s = imp->getSegment(i);
        if (!s) continue;
        // On -1 the half-built solid is given up, but sheets gathered so far are kept. If the
        // counts stand at 2 solids and 1 sheet when a segment fails, only the facet body is drawn,
        // and the outline is not, because sheets is still 1.
        if (imp->addSegmentSeenAlongZ(*s, data->placement, kind, offset, solidSheets, ctx, *working,
                                      solids, united, sheets) == -1) {
            solids = 0;
            break;
        }
    }
    const ZkDbObject* owner = imp->ownerObject();
    // All three conditions are needed for cutting; the owner is handed to the cutting calls, so a
    // member without one is drawn uncut.
    const bool cut = kind != 2 && owner && !tevbServiceMode(&TevbServiceState::visitingDependents);
    if (solids > 0) {
        if (cut && tevbCutDependentEndBodies(*working, owner, false) != Zkad::eOk)
            tevbCutSecondDependentEndBodies(*working, owner, false);
        // The body is given away here, so working is empty afterwards and must not be used again.
        tevbDrawAcisBody(ctx, working.release());
    }
    if (sheets > 0) {
        if (cut && tevbSubtractDependentBodies(united, owner, false) != Zkad::eOk)
            tevbSubtractSecondDependentBodies(united, owner, false);
        // Cutting may have removed everything, so the body is tested again although sheets were
        // counted.
        if (!united.isEmpty()) tevbDrawBodyProjected(ctx, std::move(united), imp->location());
    }
    // The outline stands in only for a plain draw that produced nothing. Kind 1 with offset 0 and
    // no pieces draws it; the same call with offset 0.5 draws nothing, as the ungrown outline
    // would not show the shell asked for.
    if (solids == 0 && sheets == 0 && kind != 2 && tevbIsZero(offset)) drawOutline(data);
}

// ---------------------------------------------------------------------------------------------
// Filing: the base level its version word (the view kinds file theirs, memberdisplay.h)

TEV_VERSION_WORD_FILING(TevbDbDispRepMultiSegment, TevDbDispRep)

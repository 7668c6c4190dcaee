/*
 * Works out how a member drawn as a body lies to the view, then turns its solids into kernel
 * bodies, visible lines or silhouettes by draw mode. A begin asks the pending-open answer first,
 * then tevbBeginBodyView fills the per-draw data with placement, orientation and view answers. The
 * solid-drawing functions choose their branch from that data, so it must be filled before they
 * run. The other functions keep nothing between calls: they size and place segment blocks, mark
 * segment starts, re-fit dragged arcs, carry directions between frames and name view kinds.
 */
#include "tessaly45/family/memberdisplay.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/segmentblocks.h"
#include "tessaly45/member/member.h"
#include "tessaly45/member/memberdraw.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/profile.h"
#include "tevresmgr/strings.h"
#include "tevdisplay/drawcontext.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"

#include <strings.h>

Zkad::ErrorStatus tevbDrawingOpenPendingAnswer(ZkDbDatabase* db) {
    // This test comes first so that a refusal leaves the queued changes alone; they are taken up
    // by a later call, once the open has completed.
    if (tevbFrameAccess().isDrawingOpenPending(db)) return Zkad::eIndexOutOfRange;
    // The block-reference changes still queued for the drawing (members copied into a block and
    // shown by a reference) are taken up before the member reads its joins: its first draw is
    // then the one drawn after they are processed, not its lines unjoined.
    if (db) tevbFrameAccess().updateMemberIndexes(db);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbMemberDrawPendingAnswer(const TevDrawContext* ctx, const ZkDbEntity& member,
                                              ZkDbDatabase*& db) {
    // A context without a graphics back end takes nothing from members.
    if (!ctx->worldDraw()) return Zkad::eIndexOutOfRange;
    // db is written only past the graphics check, so a refusal there leaves the caller's value as
    // it was. It may still be null when neither source has a drawing, and the pending-open answer
    // then skips the index update.
    db = ctx->database() ? ctx->database() : member.database();
    return tevbDrawingOpenPendingAnswer(db);
}

TevbBodyDrawView tevbBodyDrawView(const TevDrawContext& ctx, ZkDbDatabase* db, int orientation) {
    TevbBodyDrawView view;
    const TevbServiceState* state = tevbServiceState();
    // Without a service state no copy counts as under way, so the drawing's setting alone decides.
    view.showInterference =
        tevbGetAlertOnInterferenceDetection(db) && !(state && state->copyOperationActive);
    view.drawMode = tevbMemberDrawMode(ctx);
    // The index tells a view along one of the drawing's axes from any other: it gates the end
    // graphics and the plan graphics, it is compared with no geometry, and a member seen through
    // a reference gates them as the same member placed in model space does.
    view.viewIndex = tevbViewIndexOfDirection(ctx.viewDirection());
    // A member at orientation 0 seen at view index 0 in draw mode 2 passes here. One at
    // orientation 3 in draw mode 0 fails here and gets plan graphics only through the
    // saved-graphics setting below. Draw mode 3 passes neither test.
    view.usePlanGraphics = view.viewIndex == 0 && orientation == 0 && view.drawMode != 3;
    if (!view.usePlanGraphics && view.viewIndex == 0 && view.drawMode == 0 &&
        tevbGetSaveCachedGraphics(db))
        view.usePlanGraphics = true;
    return view;
}

bool tevbViewAlongZ(const TevDrawContext& ctx) {
    // Only the +Z direction counts: a view direction of (0, 0, -1) answers false.
    return ctx.viewDirectionInModel().isEqualTo(ZkGeVector3d::kZAxis);
}

ZkGeVector3d tevbWorldDirectionIn(const TevDrawContext& ctx, const ZkGeVector3d& world,
                                  const ZkGeMatrix3d& frame) {
    const ZkGeMatrix3d model = ctx.modelTransform();
    // Here frame would undo the inverse of the model transform, so the world direction needs only
    // its length set to one. A vector of no length is handed back as it is.
    if (frame.isEqualTo(model)) return world.isZeroLength() ? world : world.normal();
    ZkGeVector3d carried = world;
    // The inverse takes the direction from the world into the frame being drawn, and frame carries
    // it on. With a model transform that scales by 2 and an identity frame, (0, 0, 1) becomes (0,
    // 0, 0.5), which the division below brings back to unit length.
    carried.transformBy(frame * model.inverse());
    const double length = carried.length();
    // The negated comparison also catches a length that is not a number, so the division never
    // sees one.
    if (!(length > 1e-12)) return world;
    return carried / length;
}

bool tevbIsModelDisplayName(const std::string& name) {
    return strcasecmp(name.c_str(), tevStandardDisplayName(kTevViewKindModel).c_str()) == 0;
}

void tevbDrawMemberInterferences(TevDrawContext* ctx, const ZkDbObject* member) {
    ZkDbDatabase* db = ctx->database();
    // The colour is pushed for the highlights alone and popped after them, so that what is drawn
    // next keeps its own colour.
    ctx->pushColor(static_cast<int16_t>(tevbGetCollisionColor(db)));
    tevbHighlightInterferences(member, ctx, db);
    ctx->popColor();
}

void tevbSegmentBlockSize(const TevProfile* profile, double& width, double& height) {
    // The defaults are written before the profile is looked at, so both results are set on every
    // path.
    width = 1.0;
    height = 1.0;
    if (!profile || profile->isEmpty()) return;
    width = profile->width();
    height = profile->height();
}

void tevbDrawSegmentBlockAlong(TevDrawContext* ctx, const TevbCustomSegmentBlockData& block,
                               ZkGeCurve3d& path, ZkGeMatrix3d frame, const ZkGeMatrix3d& inner,
                               int drawMode, const ZkGeVector3d& up, double width, double height) {
    if (tevbViewAlongZ(*ctx) && (drawMode == 1 || drawMode == 2)) {
        ZkGePoint3d origin;
        ZkGeVector3d x, y, z;
        frame.getCoordSystem(origin, x, y, z);
        // With height 4, an origin at z 10 goes to 12 in draw mode 1 and to 0 in draw mode 2. Only
        // this by-value copy of the frame changes; the caller's matrix stays as it was.
        origin.z = drawMode == 1 ? origin.z + 0.5 * height : 0.0;
        frame.setCoordSystem(origin, x, y, z);
    }
    // inner applies first, then the frame as adjusted above, so the lift is not turned or scaled
    // by inner.
    path.transformBy(frame * inner);
    tevbDrawCustomSegmentBlock(ctx, block, path, up, width, height);
}

Zkad::ErrorStatus tevbBeginBodyView(TevDrawContext* ctx, ZkDbDatabase* db,
                                    const TevbImpBuildingServiceMember& imp,
                                    TevbBodyDrawData& data) {
    data.drawContext = ctx;
    data.placement = imp.coordSystem();
    data.inversePlacement = data.placement.inverse();
    bool noPath = false;
    // The orientation must be known before the view is built, because the choice of plan graphics
    // depends on it. A member without a path is refused before the view's answers are stored.
    data.orientation = tevbMemberOrientationToView(imp, ctx->viewDirectionInModel(), noPath);
    if (noPath) return Zkad::eInvalidInput;
    // Assigns the view part of the data alone; the placement and orientation set above stay.
    static_cast<TevbBodyDrawView&>(data) = tevbBodyDrawView(*ctx, db, data.orientation);
    return Zkad::eOk;
}

namespace {

// Whether a solid of the member is drawn as its visible lines (tevbDrawBodySolid).
bool drawnAsVisibleLines(const TevbBodyDrawData& data, bool silhouetteOnly) {
    // Draw modes 1 and 3 have branches of their own. In draw mode 2, orientation 0 gives visible
    // lines and orientation 3 gives silhouettes.
    return data.drawMode != 1 && data.drawMode != 3 && data.orientation != 3 && !silhouetteOnly;
}

// Visible lines are flattened in draw mode 2 seen along +Z.
bool keepsVisibleLines3d(const TevbBodyDrawData& data) {
    return !(data.drawMode == 2 && tevbViewAlongZ(*data.drawContext));
}

} // namespace

namespace {

// Draw mode 3's body behind its silhouettes: set back along the view by twice the drawing
// offset when asked, in colour 255.
void drawBodyBehindSilhouettes(TevDrawContext* ctx, std::unique_ptr<TevbAcisBody> solid,
                               bool setBack) {
    if (setBack) {
        ZkDbDatabase* db = ctx->database() ? ctx->database() : zkdbWorkingDatabase();
        // With a drawing offset of 2 and a view direction of (0, 0, 1), the solid moves by (0, 0,
        // -4).
        solid->translateBy(ctx->viewDirectionInModel() * (-2.0 * tevDrawingOffset(db)));
    }
    ctx->pushColor(255);
    tevbDrawAcisBody(ctx, solid.release());
    ctx->popColor();
}

} // namespace

void tevbDrawOwnFrameSolid(TevbBodyDrawData* data, std::unique_ptr<TevbAcisBody> solid,
                           bool silhouetteOnly, bool setBack) {
    TevDrawContext* ctx = data ? data->drawContext : nullptr;
    if (!ctx || !solid) return;
    // Visible lines and silhouettes are found in the solid's own frame and carried by the
    // placement, so that the member draws the same lines wherever it stands.
    if (drawnAsVisibleLines(*data, silhouetteOnly)) {
        solid->getVisibleLines(ctx, keepsVisibleLines3d(*data), data->placement);
        return;
    }
    if (data->drawMode == 1) {
        // A solid that cannot be placed is not drawn. Once placed it lies in the drawn frame,
        // which is what tevbDrawBodySolid expects.
        if (solid->transformBy(data->placement) != Zkad::eOk) return;
        tevbDrawBodySolid(data, std::move(solid), silhouetteOnly, setBack);
        return;
    }
    // Taken before the solid is transformed, since the placement is passed along here; placing the
    // solid first would apply it twice. In draw mode 3 these curves stay even when the placing
    // below fails.
    solid->getSilhouetteCurves(ctx, true, data->placement);
    if (data->drawMode != 3 || solid->transformBy(data->placement) != Zkad::eOk) return;
    drawBodyBehindSilhouettes(ctx, std::move(solid), setBack);
}

void tevbDrawBodySolid(TevbBodyDrawData* data, std::unique_ptr<TevbAcisBody> solid,
                       bool silhouetteOnly, bool setBack) {
    TevDrawContext* ctx = data ? data->drawContext : nullptr;
    if (!ctx || !solid) return;
    switch (data->drawMode) {
    case 1:
        tevbDrawAcisBody(ctx, solid.release());
        return;
    case 3:
        // The silhouettes come from the solid where it stands, so they must be taken before the
        // next call moves it back and gives it up.
        solid->getSilhouetteCurves(ctx, true);
        drawBodyBehindSilhouettes(ctx, std::move(solid), setBack);
        return;
    default:
        if (drawnAsVisibleLines(*data, silhouetteOnly))
            solid->getVisibleLines(ctx, keepsVisibleLines3d(*data));
        else
            solid->getSilhouetteCurves(ctx, true);
        return;
    }
}

std::unique_ptr<ZkGeCurve3d> tevbArcThroughMovedPoints(const ZkGePoint3d& start,
                                                       const ZkGePoint3d& middle,
                                                       const ZkGePoint3d& end, ZkGeVector3d& up) {
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(start, middle, end, error);
    if (error != ZkGe::kOk) return nullptr;
    // For the points (0, 0, 0), (1, 1, 0) and (2, 0, 0) the normal lies along the Z axis, so an up
    // of (1, 0, 0) is replaced.
    if (!up.isParallelTo(arc->normal())) up = arc->normal();
    return arc;
}

bool tevbArcPointNearKeptEnd(const ZkGeCurve3d& arc, bool endMoved, ZkGePoint3d& middle) {
    constexpr double kStep = 0.0001;
    ZkGeInterval range;
    arc.getInterval(range);
    // On an interval from 0 to 1.5 this gives 0.0001 when the end moved and 1.4999 when the start
    // moved. A point so near the kept end holds the re-fitted arc close to its old direction
    // there.
    const double at = endMoved ? range.lowerBound() + kStep : range.upperBound() - kStep;
    // The bounds themselves are refused, because there the middle point would fall on an end of
    // the arc and leave too few distinct points for a fit.
    if (!(at > range.lowerBound() && at < range.upperBound())) return false;
    middle = arc.evalPoint(at);
    return true;
}

std::string tevbViewKindDisplayName(TevbViewKind kind) {
    switch (kind) {
    case TevbViewKind::kOneLine:
        return tevLoadString(tevbResourceModule(), 620);
    case TevbViewKind::kTwoLine:
        return tevLoadString(tevbResourceModule(), 621);
    case TevbViewKind::kHaloedLine:
        return tevLoadString(tevbResourceModule(), 622);
    case TevbViewKind::kModel:
        return tevStandardDisplayName(kTevViewKindModel);
    case TevbViewKind::kPlan:
        return tevStandardDisplayName(kTevViewKindPlan);
    case TevbViewKind::kSchematic:
        return tevLoadString(tevbResourceModule(), 623);
    case TevbViewKind::kNone:
        break;
    }
    return std::string();
}

std::unique_ptr<TevProfile> tevbMarkedStartProfile(const TevbGeCurveSweep* sweep) {
    std::unique_ptr<TevProfile> profile;
    if (!sweep || !sweep->isFlagBit3()) return nullptr;
    // The status is tested first, then the pointer, and only then is the profile asked whether it
    // is empty.
    if (sweep->buildStartProfile(profile) != Zkad::eOk || !profile || profile->isEmpty())
        return nullptr;
    return profile;
}

void tevbDrawStartMark(TevDrawContext* ctx, const std::vector<ZkGePoint3d>& outline,
                       const ZkGeMatrix3d& frame, const ZkGePoint3d& start,
                       const ZkGeVector3d& dir) {
    const ZkGeVector3d along = dir.normal();
    if (along.isZeroLength()) return;
    std::vector<ZkGePoint2d> outer;
    for (const ZkGePoint3d& p : outline)
        outer.emplace_back(p.x, p.y);
    const ZkGePoint3d a = frame * start;
    // The direction has unit length before the frame applies, so the sweep is 0.0001 long in the
    // frame's own coordinates whatever the length of dir. From start (5, 0, 0) along (0, 0, 3) it
    // ends at (5, 0, 0.0001), then placed by frame.
    const ZkGePoint3d b = frame * (start + along * 0.0001);
    const Facetmodeler::Body body = Facetmodeler::Body::sweep(outer, {a, b}, 0.0);
    if (!body.isEmpty()) ctx->drawFacetBody(body);
}

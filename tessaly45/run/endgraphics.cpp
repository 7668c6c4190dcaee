#include "tessaly45/run/endgraphics.h"

#include "tessaly45/base/tolerance.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/profileshape.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/geometry/displaygeom.h"
#include "tessaly45/geometry/endsymbols.h"
#include "tessaly45/geometry/profilesweep.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/family/endgap.h"
#include "tessaly45/family/endoutlines.h"
#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/family/risedrop.h"
#include "tessaly45/family/symboldraw.h"
#include "tessaly45/run/segmentdisp.h"
#include "tessaly45/run/segment.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/tol.h"

#include <cmath>
#include <memory>

namespace {

// Ten of the base library's one-degree steps, compared with a dot product as the displays do.
constexpr double kNearlyAcross = 10.0 * M_PI / 180.0;

const TevbImpSegment* runOf(const TevbDispRepTDataSegment& data) {
    return data.segment ? data.segment->getImpForRead() : nullptr;
}

ZkGePoint3d originOf(const ZkGeMatrix3d& m) {
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    m.getCoordSystem(origin, x, y, z);
    return origin;
}

ZkGeMatrix3d withOrigin(const ZkGeMatrix3d& m, const ZkGePoint3d& origin) {
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    m.getCoordSystem(o, x, y, z);
    ZkGeMatrix3d out;
    out.setCoordSystem(origin, x, y, z);
    return out;
}

bool joinedAt(const TevbImpSegment& run, int32_t connector) {
    std::vector<ZkDbObjectId> ids;
    return run.getObjectsConnectedAtIndex(connector, ids) == Zkad::eOk && !ids.empty();
}

ZkDbObjectId firstJoinedAt(const TevbImpSegment& run, int32_t connector) {
    std::vector<ZkDbObjectId> ids;
    if (run.getObjectsConnectedAtIndex(connector, ids) != Zkad::eOk || ids.empty())
        return ZkDbObjectId();
    return ids.front();
}

// What a profile definition holds: its shape kind, its nominal sizes and the size of its shape
// turned by angle (radians). False when the id is no profile definition.
struct ProfileSizes {
    int32_t kind = 1;
    double width = 0.0, height = 0.0;           // nominal
    double shapeWidth = 0.0, shapeHeight = 0.0; // the shape's extents
    std::unique_ptr<TevProfile> shape;
};
bool readProfile(const ZkDbObjectId& id, double angle, ProfileSizes& out) {
    if (id.isNull()) return false;
    ZkDbObjectPointer<TevbDbProfileDef> def(id, ZkDb::kForRead);
    if (!def) return false;
    out.kind = def->getShapeType();
    out.width = def->getWidth();
    out.height = def->getHeight();
    if (const TevProfile* shape = def->getProfile()) {
        out.shape = shape->copy();
        if (std::fabs(angle) > kTevbTolerance) out.shape->rotate(angle);
        out.shapeWidth = out.shape->width();
        out.shapeHeight = out.shape->height();
    }
    return true;
}

// The profile definition of a fitting definition's connection 2, through the fitting family.
ZkDbObjectId connectionTwoProfile(const ZkDbObjectId& defId) {
    ZkDbObjectId profile;
    if (defId.isNull() || tevbFittingDefConnectionProfile(defId, 2, profile) != Zkad::eOk)
        return ZkDbObjectId();
    return profile;
}

// The world path of the run with its takeoff end gaps.
std::unique_ptr<ZkGeCurve3d> gappedPath(const TevbDispRepTDataSegment& data) {
    const TevbImpSegment* run = runOf(data);
    std::unique_ptr<ZkGeCurve3d> path = run ? run->getPathCurve() : nullptr;
    if (path) tevbApplyEndGapEitherEnd(data.segment, path.get());
    return path;
}

bool viewAlongZ(const TevbDispRepTDataSegment& data) {
    return tevbViewAlongZ(*data.drawContext);
}

double topElevation(const TevbDispRepTDataSegment& data) {
    ZkDbDatabase* db = data.drawContext->database();
    if (!db) return 0.0;
    const double z = db->extmax().z;
    return std::isfinite(z) && std::fabs(z) < 1e20 ? z : 0.0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// End fitting graphics

namespace {

// The host's perpendicular of a direction of what is drawn now, taken in the world and carried
// back: the rule gives another perpendicular in a turned or tilted frame, and a run seen through
// a reference then marks its ends as its placed copy does.
ZkGeVector3d worldPerpendicular(const TevDrawContext& ctx, const ZkGeVector3d& direction) {
    ZkGeVector3d world = direction;
    world.transformBy(ctx.modelTransform());
    return tevbWorldDirectionIn(ctx, world.perpVector());
}

// The normal (the Z axis of its coordinate system) of the first fitting joined at the run's
// start, else at its end; the host's perpendicular of the (world's) view when neither end has
// one.
ZkGeVector3d joinedFittingNormal(const TevDrawContext& ctx, const TevbImpSegment& run) {
    for (int32_t connector = 1; connector <= 2; ++connector) {
        const ZkDbObjectId id = firstJoinedAt(run, connector);
        if (id.isNull() || !tevbIsFitting(id)) continue;
        ZkDbObjectPointer<ZkDbObject> fitting(id, ZkDb::kForRead);
        if (!fitting) continue;
        const ZkGeVector3d normal =
            tevbUnitAxis(tevbMemberKindOf(*fitting.object()).coordSystem(*fitting.object()), 2);
        if (!normal.isZeroLength()) return normal;
    }
    return tevbWorldDirectionIn(ctx, ctx.viewDirection().perpVector());
}

// The half sizes of an end's symbol, false when a query fails.
bool endHalfSizes(const TevbDispRepTDataSegment& data, const TevbImpSegment& run, int32_t connector,
                  const ZkGePoint3d& point, TevbRunEndKind kind, double& w, double& h,
                  ZkGeVector3d& across) {
    const bool alternative =
        connector == 1 ? run.usesStartAltFittingDef() : run.usesEndAltFittingDef();
    const double turn = kind == TevbRunEndKind::kPlan ? run.getStartRotation() : 0.0;
    // The run's nearest connector gives the across direction and, without an alternative
    // definition, the profile.
    ZkGePoint3d at;
    int32_t index = 0;
    ZkDbObjectId systemId, profileId;
    ZkGeVector3d direction;
    if (run.getNearestConnector(point, at, index, systemId, profileId, direction, across) !=
        Zkad::eOk)
        return false;
    if (alternative) {
        if (kind == TevbRunEndKind::kOneLine) {
            const TevProfile* own = run.getOwnProfile();
            if (!own) return false;
            w = own->width();
            h = own->height();
        } else {
            const ZkDbObjectId defId =
                connector == 1 ? run.getStartAltFittingDefId() : run.getEndAltFittingDefId();
            ProfileSizes sizes;
            if (!readProfile(connectionTwoProfile(defId), turn, sizes) || !sizes.shape)
                return false;
            w = sizes.shapeWidth;
            h = sizes.shapeHeight;
        }
    } else if (!profileId.isNull()) {
        ProfileSizes sizes;
        if (!readProfile(profileId, turn, sizes)) return false;
        w = sizes.width;
        h = sizes.height;
        if (kind == TevbRunEndKind::kPlan && sizes.shape) {
            w = sizes.shapeWidth;
            h = sizes.shapeHeight;
        }
    } else {
        w = h = tevDrawingScale(data.drawContext->database());
    }
    w /= 2.0;
    h /= 2.0;
    return true;
}

void drawEndSymbols(const TevbDispRepTDataSegment& data, TevbRunEndKind kind) {
    const TevbImpSegment* run = runOf(data);
    if (!run || data.orientation == 1) return;
    std::unique_ptr<ZkGeCurve3d> path = gappedPath(data);
    if (!path) return;
    ZkGeInterval range;
    path->getInterval(range);
    const ZkGeVector3d view = data.drawContext->viewDirectionInModel();
    const ZkGeVector3d normal = run->normal().normal();
    const ZkGeVector3d d = path->firstDeriv(range.lowerBound()).normal();
    // Whether the side rule of the oblique case, decided at the start, holds for both ends.
    bool sideRule = false;
    for (int32_t connector = 1; connector <= 2; ++connector) {
        const bool atStart = connector == 1;
        ZkGePoint3d point = path->evalPoint(atStart ? range.lowerBound() : range.upperBound());
        double w = 0.0, h = 0.0;
        ZkGeVector3d c;
        if (!endHalfSizes(data, *run, connector, point, kind, w, h, c)) return;
        int32_t type = 0;
        if (run->getConnectionTypeAt(connector, type) != Zkad::eOk) return;
        const ZkGeVector3d along = atStart ? d : -d;
        double half = w;
        ZkGeVector3d side = c;
        if (kind == TevbRunEndKind::kPlan) {
            // The side: seen along its normal, the perpendicular of d in the run's own plane
            // (the view's plane then, so that the view sees the symbol whole across the run;
            // the host's perpendicular of d leaves that plane when the run is tilted); else the
            // normal of the fitting joined at the start (or the end), else a perpendicular of
            // the view; the run's normal with the half height when the run's normal lies across
            // the view or the side runs along it.
            if (data.orientation == 0) {
                side = view.crossProduct(d).normal();
                // Turned the way the host's perpendicular of d points, which it is for a run
                // lying flat seen from above or below.
                if (side.dotProduct(worldPerpendicular(*data.drawContext, d)) < 0.0) side = -side;
            } else {
                side = joinedFittingNormal(*data.drawContext, *run);
            }
            if (data.orientation == 2 || side.isParallelTo(normal)) {
                side = normal;
                half = h;
            }
            if (side.isParallelTo(view)) side = worldPerpendicular(*data.drawContext, side);
        } else {
            if (data.orientation == 2 || (!c.isZeroLength() && c.isParallelTo(normal))) half = h;
            const double facing = std::fabs(d.dotProduct(view));
            if (atStart) {
                const bool across = data.orientation == 2 && facing <= kTevbTolerance;
                const bool oblique = data.orientation == 3 && data.viewIndex != 6 &&
                                     data.showEndGraphics && facing > kNearlyAcross;
                sideRule = data.orientation == 3 && data.viewIndex != 6 && data.showEndGraphics &&
                           facing <= kNearlyAcross;
                if ((across || oblique) && tevbIsFitting(firstJoinedAt(*run, 1))) continue;
            }
            if (sideRule) {
                const ZkGeVector3d turned = d.crossProduct(view);
                if (!turned.isZeroLength()) side = turned;
            }
            if (data.drawMode == 2 && viewAlongZ(data)) point.z = 0.0;
        }
        const double engagement =
            atStart ? run->getStartFittingEngagement(true) : run->getEndFittingEngagement(true);
        const double length =
            atStart ? run->getStartFittingLength(true) : run->getEndFittingLength(true);
        if (tevbDrawOneLineEndSymbol(data.drawContext, &type, point, side, half, along, engagement,
                                     length) != Zkad::eOk)
            return;
    }
}

// A tick across each end that has a fitting definition: as long as the definition's connection
// profile is high, centred on the end point, along the perpendicular of the path's direction
// there (a line's own direction; an arc's tangent at that end, so that the tick crosses an arc
// run at either end), taken by the host's rule in the world.
void drawEndTicks(const TevbDispRepTDataSegment& data) {
    const TevbImpSegment* run = runOf(data);
    std::unique_ptr<ZkGeCurve3d> path = run ? run->getPathCurve() : nullptr;
    if (!path) return;
    ZkGeInterval range;
    path->getInterval(range);
    for (int32_t connector = 1; connector <= 2; ++connector) {
        const bool atStart = connector == 1;
        const double at = atStart ? range.lowerBound() : range.upperBound();
        // The host's perpendicular of the direction in the world, carried into the frame drawn
        // in: through a turned or tilted reference the tick lies as its placed copy's does.
        const ZkGeVector3d across = worldPerpendicular(*data.drawContext, path->firstDeriv(at));
        const bool alternative =
            atStart ? run->usesStartAltFittingDef() : run->usesEndAltFittingDef();
        const ZkDbObjectId defId =
            atStart ? (alternative ? run->getStartAltFittingDefId() : run->getStartFittingDefId())
                    : (alternative ? run->getEndAltFittingDefId() : run->getEndFittingDefId());
        ProfileSizes sizes;
        if (!readProfile(connectionTwoProfile(defId), run->getStartRotation(), sizes) ||
            !sizes.shape)
            continue;
        const double s = sizes.shapeHeight / 2.0;
        const ZkGePoint3d point = path->evalPoint(at);
        data.drawContext->drawCurve(ZkGeLineSeg3d(point + across * s, point - across * s));
    }
}

} // namespace

void tevbDrawRunEndFittingGraphics(const TevbDispRepTDataSegment& data, TevbRunEndKind kind) {
    if (!data.drawContext || !data.segment) return;
    if (kind == TevbRunEndKind::kSchematic)
        drawEndTicks(data);
    else
        drawEndSymbols(data, kind);
}

namespace {

// The profile a run's end outline is made of: the shape of the profile definition of the run's
// connector nearest to the end (else a copy of the run's own start profile, else a round one of
// the drawing's scale), given the rise and drop symbol's size where that scales.
std::unique_ptr<TevProfile> endOutlineProfile(const TevbDispRepTDataSegment& data,
                                              const TevbImpSegment& run,
                                              const ZkGePoint3d& worldEnd) {
    ZkDbDatabase* db = data.drawContext->database();
    const double scale = tevDrawingScale(db);
    ZkGePoint3d at;
    int32_t index = 0;
    ZkDbObjectId systemId, profileId;
    ZkGeVector3d direction, across;
    if (run.getNearestConnector(worldEnd, at, index, systemId, profileId, direction, across) !=
        Zkad::eOk)
        return nullptr;
    double width = scale, height = scale;
    int kind = kTevbShapeRound;
    std::unique_ptr<TevProfile> shape;
    if (!profileId.isNull()) {
        ProfileSizes sizes;
        if (!readProfile(profileId, 0.0, sizes) || !sizes.shape) return nullptr;
        kind = sizes.kind;
        width = sizes.shapeWidth;
        height = sizes.shapeHeight;
        shape = std::move(sizes.shape);
    } else if (const TevProfile* own = run.getStartProfile()) {
        shape = own->copy();
        width = shape->width();
        height = shape->height();
    }
    const ZkGeScale3d symbol =
        tevbRiseDropSymbolScale(&scale, data.repName, data.segment, data.systemDefinition, db);
    if (std::fabs(symbol.sx - 1.0) > kTevbTolerance ||
        std::fabs(symbol.sy - 1.0) > kTevbTolerance) {
        width = symbol.sx;
        height = symbol.sy;
        shape.reset();
    }
    if (!shape) shape = tevbMakeProfileShape(width, height, kind);
    return shape;
}

// The outlines around each joined end of the run: the end's profile as the run sweeps it there
// (placed by the sweep's justification), in the plane across the path, projected along the
// view. The run line is cut back to them.
void buildRunEndOutlines(const TevbDispRepTDataSegment& data, TevbEndOutlines& outlines) {
    const TevbImpSegment* run = runOf(data);
    const TevbGeCurveSweep* sweep = run ? run->getCurveSweep() : nullptr;
    std::unique_ptr<ZkGeCurve3d> path = sweep ? sweep->makeGeCurve() : nullptr;
    if (!path) return;
    const ZkGeVector3d view = data.drawContext->viewDirectionInModel();
    ZkGeInterval range;
    path->getInterval(range);
    for (int32_t connector = 1; connector <= 2; ++connector) {
        if (!joinedAt(*run, connector)) continue;
        const bool atStart = connector == 1;
        const double param = atStart ? range.lowerBound() : range.upperBound();
        const ZkGePoint3d end = path->evalPoint(param);
        std::unique_ptr<TevProfile> profile = endOutlineProfile(data, *run, data.placement * end);
        if (!profile) continue;
        ZkGeVector3d tangent = path->firstDeriv(param);
        if (tangent.isZeroLength()) continue;
        // The frame the sweep lays its profiles in: Z against the path, X its perpendicular.
        const ZkGeVector3d z = -tangent.normal();
        const ZkGeVector3d x = z.perpVector().normal();
        ZkGeMatrix3d across;
        across.setCoordSystem(end, x, z.crossProduct(x), z);
        outlines.addSweptEnd(*sweep, !atStart, std::move(profile), view, data.placement * across);
    }
}

} // namespace

void tevbDrawRunLine(const TevbDispRepTDataSegment& data) {
    if (!data.drawContext || !data.segment) return;
    const bool flat = data.drawMode == 2 && viewAlongZ(data);
    TevbEndOutlines outlines;
    if (data.showEndGraphics && data.viewIndex != 6) buildRunEndOutlines(data, outlines);
    std::unique_ptr<ZkGeCurve3d> path = gappedPath(data);
    if (!path) return;
    if (data.viewIndex != 6 && !outlines.empty()) {
        path = outlines.cut(*path, data.drawContext->viewDirectionInModel());
        if (!path) return;
    }
    if (flat)
        tevbDrawCurveAtElevation(*path, data.drawContext);
    else
        data.drawContext->drawCurve(*path);
}

// ---------------------------------------------------------------------------------------------
// Rise and drop symbols

namespace {

// The flow value of the run's connector, -1 without one.
int32_t flowAt(const TevbImpSegment& run, int32_t connector) {
    const TevbConnectionComponentMember* component = run.findConnectionComponent(connector);
    return component ? component->getFlowDirection() : -1;
}

// The direction of the member joined at a run's end, in the member's coordinates.
struct MemberDirection {
    bool fitting = false;
    ZkGeMatrix3d coordSystem; // the member's coordinates to the drawing's
    ZkGePoint3d origin;       // the run's end point, in the member's coordinates
    ZkGeVector3d direction;   // along the member's segment there, unit
    int32_t connection = 1;   // a fitting's connection nearest to the end
    int32_t partSubtype = -1;
};

// The member joined first at connection k of the run asked through its kind (a fitting or a
// flexible run), with
// the direction of its segment at the end point (world): on an arc, the direction of travel at
// the connection end (the start when it is one, unless the end is one too and lies nearer);
// on a line, from its start to its end, reversed for a fitting whose start is a connection end
// (a one-symbol end counts as one), for a flexible run whose start is not. False when no
// member answers, or it answers no direction.
bool memberDirection(const TevbImpSegment& run, int32_t k, const ZkGePoint3d& point, bool oneSymbol,
                     MemberDirection& out) {
    const ZkDbObjectId id = firstJoinedAt(run, k);
    if (id.isNull()) return false;
    ZkDbObjectPointer<ZkDbObject> member(id, ZkDb::kForRead);
    if (!member) return false;
    TevbJoinedEndSegment segment;
    segment.connection = k;
    if (tevbMemberKindOf(*member.object()).joinedEndSegment(*member.object(), point, segment) !=
            Zkad::eOk ||
        !segment.path)
        return false;
    const ZkGeCurve3d& path = *segment.path;
    ZkGeInterval range;
    path.getInterval(range);
    const ZkGePoint3d first = path.evalPoint(range.lowerBound());
    const ZkGePoint3d last = path.evalPoint(range.upperBound());
    ZkGeVector3d d;
    if (path.type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(path);
        const bool s = segment.startConnection, e = segment.endConnection;
        ZkGePoint3d q = s ? first : last;
        if (s && e && last.distanceTo(segment.point) < first.distanceTo(segment.point)) q = last;
        d = arc.normal().crossProduct(q - arc.center());
    } else if (path.type() == ZkGe::kLineSeg3d) {
        const bool s = segment.startConnection || oneSymbol;
        d = last - first;
        if (segment.fitting ? s : !s) d = -d;
    } else {
        return false;
    }
    if (d.isZeroLength()) return false;
    out.fitting = segment.fitting;
    out.coordSystem = segment.coordSystem;
    out.origin = segment.point;
    out.direction = d.normal();
    out.connection = segment.connection;
    out.partSubtype = segment.partSubtype;
    return true;
}

// The symbol frame of a two-symbol end in the member's coordinates: the frame whose axes are
// U (a perpendicular of +Z), Z x U and Z, carried onto the frame at the end point with Z along
// the member's direction and X as near the world's down direction as that allows. The world's
// down is taken through the reference the run is seen through (ctx), then into the member's
// coordinates, so that a tilted reference lays the frame as the placed copy's.
ZkGeMatrix3d alongMember(const TevDrawContext& ctx, const MemberDirection& member) {
    const ZkGeVector3d& d = member.direction;
    const ZkGeVector3d down =
        member.coordSystem.inverse() * tevbWorldDirectionIn(ctx, -ZkGeVector3d::kZAxis);
    const ZkGeVector3d x = d.crossProduct(down).crossProduct(d);
    ZkGeVector3d y = d.crossProduct(x);
    if (x.isZeroLength() || y.isZeroLength()) return tevMatrixFromNormal(d, member.origin);
    y = y.normal();
    ZkGeMatrix3d target;
    target.setCoordSystem(member.origin, x, y, d);
    const ZkGeVector3d uAxis = ZkGeVector3d::kZAxis.perpVector().normal();
    ZkGeMatrix3d source;
    source.setCoordSystem(ZkGePoint3d::kOrigin, uAxis,
                          ZkGeVector3d::kZAxis.crossProduct(uAxis).normal(), ZkGeVector3d::kZAxis);
    return target * source.inverse();
}

// For an unconnected run of unequal sides: whether the symbol's sizes are exchanged. A
// rectangle height wide and width high, laid by the run's sweep as its start profile and turned
// by its start rotation, is outlined on the view plane by the symbol frame; the sizes are
// exchanged when its edge from the second to the third point measures the height there.
bool sidesExchanged(const TevbImpSegment& run, const ZkGeMatrix3d& frame, const ZkGeVector3d& view,
                    double width, double height) {
    const TevbGeCurveSweep* sweep = run.getCurveSweep();
    if (!sweep) return false;
    std::unique_ptr<TevProfile> rectangle =
        tevbMakeProfileShape(height, width, kTevbShapeRectangular);
    if (!rectangle || sweep->buildStartProfile(rectangle) != Zkad::eOk || !rectangle) return false;
    const double turn = sweep->getStartRotation();
    if (std::fabs(turn) > kTevbTolerance) rectangle->rotate(turn);
    std::vector<ZkGePoint3d> points;
    if (tevbProfileEdgesToPoints(*rectangle, points) != Zkad::eOk || points.size() < 3)
        return false;
    tevbProjectPointsToPlane(points, view, frame);
    return tevbToleranceEqual(points[1].distanceTo(points[2]), height,
                              ZkGeContext::gTol.equalPoint());
}

// The symbol's frame for the view: seen along +Z, in draw mode 2 moved to zero elevation and
// drawn whole, in draw mode 1 lifted to the top of the drawing's extents.
void placeSymbolFrame(const TevbDispRepTDataSegment& data, ZkGeMatrix3d frame,
                      TevbRiseDropSymbol& symbol) {
    if (viewAlongZ(data) && (data.drawMode == 1 || data.drawMode == 2)) {
        ZkGePoint3d o = originOf(frame);
        o.z = data.drawMode == 2 ? 0.0 : topElevation(data);
        frame = withOrigin(frame, o);
        symbol.drawWhole = data.drawMode == 2;
    }
    symbol.frame = frame;
}

// The directions of the run's path at its start and end and its chord from end to start,
// taken on the path in the run's own frame and carried by its placement. Taken on the placed
// path they would carry the rounding of its end points: a run 0.24 long 1e7 from the origin,
// moved there and back, has its direction a few parts in 1e9 off, and seen end-on would no
// longer be parallel to the view.
struct PathDirections {
    ZkGeVector3d start, end, chord;
};
bool pathDirections(const TevbImpSegment& run, PathDirections& out) {
    const TevbGeCurveSweep* sweep = run.getCurveSweep();
    std::unique_ptr<ZkGeCurve3d> local = sweep ? sweep->makeGeCurve() : nullptr;
    if (!local) return false;
    ZkGeInterval range;
    local->getInterval(range);
    const ZkGeMatrix3d placement = run.placement();
    const ZkGeVector3d t = placement * local->firstDeriv(range.lowerBound());
    const ZkGeVector3d u = placement * local->firstDeriv(range.upperBound());
    if (t.isZeroLength() || u.isZeroLength()) return false;
    out.start = t.normal();
    out.end = u.normal();
    out.chord = placement *
                (local->evalPoint(range.lowerBound()) - local->evalPoint(range.upperBound()));
    return true;
}

void baseSymbols(const TevbDispRepTDataSegment& data, std::vector<TevbRiseDropSymbol>& out) {
    const TevbImpSegment* run = runOf(data);
    if (!run || data.drawContext->isReducedDetail() || data.viewIndex == 6) return;
    const ZkGeVector3d view = data.drawContext->viewDirectionInModel();
    const ZkGeVector3d runX = tevbUnitAxis(data.placement, 0);
    const double d = view.dotProduct(runX);
    if (std::fabs(d) <= kTevbTolerance) return;
    const bool nearlyAcross = std::fabs(d) <= kNearlyAcross;
    std::unique_ptr<ZkGeCurve3d> path = run->getPathCurve();
    if (!path) return;
    ZkGeInterval range;
    path->getInterval(range);
    const ZkGePoint3d start = path->evalPoint(range.lowerBound());
    const ZkGePoint3d end = path->evalPoint(range.upperBound());
    PathDirections directions;
    if (!pathDirections(*run, directions)) return;
    const ZkGeVector3d t = directions.start;
    const ZkGeVector3d u = directions.end;
    const bool startJoined = joinedAt(*run, 1), endJoined = joinedAt(*run, 2);

    std::vector<int32_t> ends;
    if (t.isParallelTo(view) || u.isParallelTo(view)) {
        const bool atEnd =
            endJoined && (!startJoined || !directions.chord.isCodirectionalTo(view));
        ends.push_back(atEnd ? 2 : 1);
    } else {
        if (startJoined || !endJoined) ends.push_back(1);
        if (endJoined) ends.push_back(2);
    }

    // The sizes: the run's connector profile at its start, else the drawing scale.
    ZkDbObjectId profileId;
    ZkGeVector3d unused;
    ProfileSizes sizes;
    if (run->getConnectorProfile(1, profileId, unused) != Zkad::eOk ||
        !readProfile(profileId, 0.0, sizes)) {
        sizes.kind = 1;
        sizes.width = sizes.height = tevDrawingScale(data.drawContext->database());
    }
    const ZkGeVector3d runNormal = run->normal().normal();

    const bool oneSymbol = t.isParallelTo(view) || u.isParallelTo(view);
    for (int32_t k : ends) {
        const bool atStart = k == 1;
        const ZkGePoint3d p = atStart ? start : end;
        const ZkGePoint3d local = data.inversePlacement * p;
        // The member joined here gives the symbol its direction; without one the frame lies
        // across the run, its Z along the run.
        MemberDirection member;
        const bool directed = memberDirection(*run, k, p, oneSymbol, member);
        ZkGeMatrix3d frame;
        if (!directed) {
            ZkGeMatrix3d across;
            across.setCoordSystem(local, -ZkGeVector3d::kZAxis, ZkGeVector3d::kYAxis,
                                  ZkGeVector3d::kXAxis);
            frame = data.placement * across;
        } else if (oneSymbol) {
            frame = member.coordSystem * tevMatrixFromNormal(member.direction, member.origin);
        } else {
            frame = member.coordSystem * alongMember(*data.drawContext, member);
        }
        const ZkGeVector3d r = (directed && !oneSymbol && !atStart) ? -u : (atStart ? t : u);
        const double vr = view.dotProduct(r);
        // A drop at connection 3 or above of a tee (subtype 301 or 303) is the drop tee while
        // the symbol frame lies across the view.
        const bool tee = directed && member.fitting && member.connection > 2 &&
                         (member.partSubtype == 301 || member.partSubtype == 303) &&
                         std::fabs(view.dotProduct(tevbUnitAxis(frame, 0))) <= kTevbTolerance;
        const int32_t drop = tee ? 5 : 1;
        int32_t viewIndex = 0;
        switch (flowAt(*run, k)) {
        case -1:
            viewIndex = 1;
            break;
        case 0:
            viewIndex = drop;
            break;
        case 1:
            viewIndex = (atStart ? vr < 0.0 : vr > 0.0) ? drop : 0;
            break;
        case 2:
            viewIndex = (atStart ? vr > 0.0 : vr < 0.0) ? drop : 0;
            break;
        default:
            break;
        }

        double s1 = sizes.height, s2 = sizes.width;
        if (tevbToleranceEqual(sizes.width, sizes.height, kTevbTolerance) || startJoined ||
            endJoined) {
            // The view's perpendicular and the world's +Z are taken in the world and carried
            // into the member's frame, so that a run seen through a turned or tilted reference
            // sizes its symbol as its placed copy does.
            const ZkGeVector3d p2 = tevbWorldDirectionIn(
                *data.drawContext, data.drawContext->viewDirection().normal().perpVector());
            const ZkGeVector3d up = tevbWorldDirectionIn(*data.drawContext, ZkGeVector3d::kZAxis);
            const ZkGeVector3d yf = tevbUnitAxis(frame, 1);
            if (std::fabs(yf.dotProduct(p2)) < M_PI / 4.0) {
                const bool vertical = yf.isParallelTo(up);
                const ZkGeVector3d memberZ = directed ? tevbUnitAxis(member.coordSystem, 2) : up;
                const bool parallel = runNormal.isParallelTo(memberZ);
                if (vertical != parallel) std::swap(s1, s2);
            }
        } else if (sidesExchanged(*run, frame, view, sizes.width, sizes.height)) {
            std::swap(s1, s2);
        }

        TevbRiseDropSymbol symbol;
        symbol.connector = k;
        if (tevbDefaultRiseDropStyle(symbol.style, data.segment, data.systemDefinition, sizes.kind,
                                     data.drawContext->database()) != Zkad::eOk ||
            symbol.style.isNull())
            continue;
        symbol.viewIndex = viewIndex;
        symbol.sizeX = s1;
        symbol.sizeY = s2;
        symbol.rotation = run->getStartRotation();
        symbol.shapeKind = sizes.kind;
        if (viewAlongZ(data) && nearlyAcross) {
            ZkGePoint3d o = originOf(frame);
            o.z = 0.0;
            ZkGeVector3d w = t.crossProduct(view);
            if (w.isZeroLength()) continue;
            w = w.normal();
            symbol.line = true;
            symbol.from = o + w * (s1 / 2.0);
            symbol.to = o - w * (s1 / 2.0);
        } else {
            placeSymbolFrame(data, frame, symbol);
        }
        out.push_back(symbol);
    }
}

void twoLineSymbols(const TevbDispRepTDataSegment& data, std::vector<TevbRiseDropSymbol>& out) {
    const TevbImpSegment* run = runOf(data);
    if (!run || !TevbDbSystemDef::cast(data.systemDefinition)) return;
    const ZkGeVector3d view = data.drawContext->viewDirectionInModel();
    std::unique_ptr<ZkGeCurve3d> path = run->getPathCurve();
    if (!path) return;
    ZkGeInterval range;
    path->getInterval(range);
    PathDirections directions;
    if (!pathDirections(*run, directions)) return;
    const ZkGeVector3d t = directions.start;
    const ZkGeVector3d u = directions.end;
    bool atStart = true;
    if (t.isParallelTo(view))
        atStart = true;
    else if (u.isParallelTo(view))
        atStart = false;
    else
        return;
    const double param = atStart ? range.lowerBound() : range.upperBound();
    const ZkGePoint3d p = path->evalPoint(param);
    const ZkGeVector3d z = (data.inversePlacement * view).normal();
    ZkGeVector3d x = z.perpVector();
    if (run->getPathType() == TevbImpSegment::kArcPath) {
        const ZkGeVector3d bend = data.inversePlacement * path->secondDeriv(param);
        if (!bend.isZeroLength()) x = bend.normal();
    }
    ZkGeVector3d y = z.crossProduct(x);
    if (y.isZeroLength()) return;
    y = y.normal();
    ZkGeMatrix3d local;
    local.setCoordSystem(data.inversePlacement * p, x, y, z);
    ZkGeMatrix3d frame = data.placement * local;
    // Turned to read in the drawing's current user coordinate system, by that system's X axis
    // (a direction of the world, taken into the frame the run is drawn in).
    {
        ZkGePoint3d o = originOf(frame);
        ZkGeVector3d fx = tevbUnitAxis(frame, 0), fy = tevbUnitAxis(frame, 1),
                     fz = tevbUnitAxis(frame, 2);
        const ZkDbDatabase* drawing = data.drawContext->database();
        const ZkGeVector3d ucsX =
            tevbWorldDirectionIn(*data.drawContext, drawing ? tevbUnitAxis(drawing->ucs(), 0)
                                                            : ZkGeVector3d(ZkGeVector3d::kXAxis));
        const double a = ucsX.dotProduct(fx);
        const double b = ucsX.dotProduct(fy);
        if (b > M_PI / 4.0) {
            fy = -fy;
        } else if (b < -M_PI / 4.0) {
            fx = -fx;
        } else if (a < -M_PI / 4.0 || (a < 0.0 && b != 0.0)) {
            fx = -fx;
            fy = -fy;
        }
        frame.setCoordSystem(o, fx, fy, fz);
    }

    ZkDbObjectId profileId;
    ZkGeVector3d unused;
    ProfileSizes sizes;
    if (run->getConnectorProfile(1, profileId, unused) != Zkad::eOk ||
        !readProfile(profileId, 0.0, sizes) || !sizes.shape) {
        sizes.kind = 1;
        sizes.shapeWidth = sizes.shapeHeight = tevDrawingScale(data.drawContext->database());
    }
    TevbRiseDropSymbol symbol;
    symbol.connector = atStart ? 1 : 2;
    if (tevbDefaultRiseDropStyle(symbol.style, data.segment, data.systemDefinition, sizes.kind,
                                 data.drawContext->database()) != Zkad::eOk ||
        symbol.style.isNull())
        return;
    const bool tAlong = t.isCodirectionalTo(view), uAlong = u.isCodirectionalTo(view);
    switch (flowAt(*run, symbol.connector)) {
    case -1:
        symbol.viewIndex = 0;
        break;
    case 1:
        symbol.viewIndex = (atStart ? !tAlong : uAlong) ? 1 : 0;
        break;
    case 2:
        symbol.viewIndex = (atStart ? tAlong : !uAlong) ? 1 : 0;
        break;
    default:
        symbol.viewIndex = 1;
        break;
    }
    placeSymbolFrame(data, frame, symbol);
    symbol.sizeX = sizes.shapeWidth;
    symbol.sizeY = sizes.shapeHeight;
    symbol.rotation = run->getStartRotation();
    symbol.shapeKind = sizes.kind;
    out.push_back(symbol);
}

} // namespace

void tevbRunRiseDropSymbols(const TevbDispRepTDataSegment& data, bool twoLine,
                            std::vector<TevbRiseDropSymbol>& out) {
    if (!data.drawContext || !data.segment) return;
    if (twoLine)
        twoLineSymbols(data, out);
    else
        baseSymbols(data, out);
}

void tevbDrawRunRiseDropSymbols(const TevbDispRepTDataSegment& data, bool twoLine) {
    std::vector<TevbRiseDropSymbol> symbols;
    tevbRunRiseDropSymbols(data, twoLine, symbols);
    for (const TevbRiseDropSymbol& s : symbols) {
        if (s.line) {
            data.drawContext->drawCurve(ZkGeLineSeg3d(s.from, s.to));
            continue;
        }
        tevbDrawRiseDropSymbol(data.drawContext, s.style, data.repName, s.viewIndex, s.sizeX,
                               s.sizeY, 1.0, s.rotation, s.frame, s.shapeKind, s.drawWhole);
    }
}

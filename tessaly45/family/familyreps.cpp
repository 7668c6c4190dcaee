#include "tessaly45/family/familyreps.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodyoutline.h"
#include "tessaly45/geometry/convexlines.h"
#include "tessaly45/family/runprops.h"
#include "tevdisplay/disprep.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve2d.h"
#include "zk/ge/interval.h"
#include "zk/ge/matrix2d.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

ZkRxClass* tevbRepClassNamed(const char* name) {
    ZkRxDictionary* dict = name ? zkrxClassDictionary() : nullptr;
    return dict ? static_cast<ZkRxClass*>(dict->at(name)) : nullptr;
}

ZkRxClass* tevbHaloedRepClassInUse(ZkDbDatabase* db, const ZkRxClass* memberClass,
                                   ZkRxClass* repClass) {
    if (!db || !repClass || !repClass->isDerivedFrom(TevDbDispRep::desc())) return nullptr;
    const TevbServiceState* state = tevbServiceState();
    if (state && !state->drawModeOverride && tevbBodyCacheEnabled()) {
        std::vector<ZkRxClass*> used;
        if (tevRepresentationClassesUsed(db, memberClass, used) &&
            std::find(used.begin(), used.end(), repClass) == used.end())
            return nullptr;
    }
    return repClass;
}

TevbHaloedPropsLookup::TevbHaloedPropsLookup(ZkDbDatabase* db, ZkRxClass* repClass,
                                             const std::vector<ZkDbObjectId>& owners) {
    if (!db || !repClass) return;
    {
        ZkDbObjectPointer<TevDbDispRep> stored(tevRepresentationObjectId(db, repClass, false),
                                               ZkDb::kForRead);
        if (stored) {
            opened_ = tevResolveDisplayProps(stored.object(), owners);
            props_ = opened_;
            return;
        }
    }
    // Not drawn through yet: the representation is asked of a free-standing one, and nothing
    // is made for it (its first draw makes it and its default properties).
    std::unique_ptr<ZkRxObject> madeRep(repClass->constructor() ? repClass->create() : nullptr);
    const TevDbDispRep* rep = TevDbDispRep::cast(madeRep.get());
    ZkRxClass* propsClass = rep ? rep->getDisplayPropsClass() : nullptr;
    if (!propsClass) return;
    ZkDbObjectId found;
    for (const ZkDbObjectId& owner : owners) {
        if (owner.isNull()) continue;
        found = tevDisplayPropsOverride(owner, repClass);
        if (!found.isNull()) break;
    }
    if (found.isNull()) found = tevDefaultDisplayPropsId(db, rep, false);
    if (!found.isNull()) {
        if (zkdbOpenObject(opened_, found, ZkDb::kForRead) != Zkad::eOk) opened_ = nullptr;
        props_ = opened_;
        return;
    }
    if (!propsClass->constructor()) return;
    free_.reset(propsClass->create());
    props_ = TevDbDispProps::cast(free_.get());
}

TevbHaloedPropsLookup::~TevbHaloedPropsLookup() {
    if (opened_) opened_->close();
}

std::vector<TevbRepresentationList>
tevbFamilyRepresentationLists(const std::vector<const TevbFamilyRepRow*>& rows,
                              const std::vector<TevbRepListMember>& members, const char* bareMember,
                              const std::string& base) {
    std::vector<TevbRepresentationList> lists;
    for (const TevbRepListMember& member : members) {
        TevbRepresentationList list{member.memberClass, {}};
        for (const TevbFamilyRepRow* row : rows)
            if (row->memberClass && std::string(row->memberClass) == member.memberClass)
                list.representations.push_back(row->className);
        if (member.twoLineFirst && list.representations.size() >= 2)
            std::swap(list.representations[0], list.representations[1]);
        lists.push_back(std::move(list));
    }
    TevbRepresentationList bare{bareMember, {}};
    for (const char* kind : {"Plan", "1Line", "2Line", "HaloedLine", "Model", "Schematic"})
        bare.representations.push_back(base + kind);
    lists.push_back(std::move(bare));
    return lists;
}

ZkDbDatabase* tevbHaloedDrawingOf(const ZkDbObject* owner) {
    ZkDbDatabase* db = owner && owner->database() ? owner->database() : zkdbWorkingDatabase();
    if (!owner || !db || tevDisplayConfigId(db, false).isNull()) return nullptr;
    return db;
}

bool tevbHaloedComponentsShown(ZkDbDatabase* db, ZkRxClass* repClass, const ZkDbObjectId& memberId,
                               const ZkDbObjectId& systemId, const char* propsClass, bool insulated,
                               double thickness, TevbHaloedComponents& shown) {
    shown = TevbHaloedComponents();
    TevbHaloedPropsLookup lookup(db, repClass, std::vector<ZkDbObjectId>{memberId, systemId});
    const TevDbDispProps* props = lookup.props();
    if (!props) return false;
    auto visible = [props](int32_t index) {
        const TevDispComp* c = props->component(index);
        return c && c->isVisible();
    };
    ZkRxClass* family = tevbRepClassNamed(propsClass);
    shown.thickness = thickness;
    if (family && props->isKindOf(family)) {
        shown.body = visible(0);
        shown.ends = visible(2);
        shown.pattern = visible(4);
        if (insulated && thickness > 0.0 && props->component(8)) {
            shown.insulation = visible(8);
            if (!shown.insulation) shown.thickness = 0.0;
        }
    }
    return true;
}

void tevbSetCompatibleReps(TevDbDispRep& rep, const char* list) {
    if (!list) return;
    if (TevImpDispRep* imp = TevImpDispRep::cast(rep.imp()))
        imp->setCompatibleReps(tevbSplitRepList(list));
}

std::vector<std::string> tevbSplitRepList(const char* list) {
    std::vector<std::string> names;
    if (!list) return names;
    std::string text(list);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(';', start);
        names.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return names;
}

const TevbDbDispPropsRun* tevbFamilyPropsOf(const TevDbDispRep& rep, const TevDbDispProps* props) {
    ZkRxClass* cls = rep.getDisplayPropsClass();
    if (!cls || !props || !props->isKindOf(cls)) return nullptr;
    return tevbRunDispProps(props);
}

const TevDispComp* tevbFamilyComponentAt(const TevbDbDispPropsRun* props, int index) {
    return props && index >= 0 ? props->component(index) : nullptr;
}

void tevbCollectFamilyPropsOwners(const ZkDbObject* obj, const char* memberClass,
                                  const char* styleClass, const char* systemClass,
                                  ZkDbObjectId (*styleId)(const ZkDbObject*),
                                  std::vector<ZkDbObjectId>& ids, std::vector<std::string>& names) {
    if (!obj || !memberClass) return;
    ZkRxClass* member = tevbRepClassNamed(memberClass);
    ZkRxClass* style = tevbRepClassNamed(styleClass);
    ZkRxClass* system = tevbRepClassNamed(systemClass);
    if (member && obj->isKindOf(member)) {
        ids.push_back(obj->objectId());
        names.push_back(member->name());
        ids.push_back(styleId(obj));
        names.push_back(style ? style->name() : std::string(styleClass));
    } else if (style && obj->isKindOf(style)) {
        ids.push_back(obj->objectId());
        names.push_back(style->name());
    } else if (system && obj->isKindOf(system)) {
        ids.push_back(obj->objectId());
        names.push_back(system->name());
    }
}

void tevbDrawCustomSegmentBlocks(const TevDispRepTData* data, const TevbDbDispPropsRun* props,
                                 const std::function<void(const TevbCustomSegmentBlock*)>& draw) {
    if (!props) return;
    const TevNamedCollection& blocks = props->customSegmentBlocks();
    for (int32_t i = 0; i < blocks.count(); ++i)
        if (const auto* block = TevbCustomSegmentBlock::cast(blocks.at(i)))
            tevbInComponent(data, block, [&] { draw(block); });
}

namespace {

// The map from the view plane of the frame `own` places a body from (the member's own frame) to
// the view plane of the frame it is drawn in, for the view given in the latter: own view is the
// view carried into the own frame. Only a rigid motion keeps the view plane's normal, so that
// the map is a turn and a shift within the plane; false for any other frame (scaled, mirrored).
bool ownViewPlaneMap(const ZkGeMatrix3d& own, const ZkGeVector3d& view, ZkGeVector3d& ownView,
                     ZkGeMatrix3d& toViewPlane) {
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    own.getCoordSystem(origin, x, y, z);
    constexpr double kTol = 1e-9;
    if (std::fabs(x.length() - 1.0) > kTol || std::fabs(y.length() - 1.0) > kTol ||
        std::fabs(z.length() - 1.0) > kTol || std::fabs(x.dotProduct(y)) > kTol ||
        std::fabs(y.dotProduct(z)) > kTol || std::fabs(z.dotProduct(x)) > kTol ||
        x.crossProduct(y).dotProduct(z) < 0.0 || view.isZeroLength())
        return false;
    // Carried into the own frame, a view along one of its axes or planes comes out a round-off
    // off it: such components are taken as zero, so that the member is seen there exactly as
    // where it was made (a silhouette along a seam is found or not by the last bit).
    ownView = tevbViewInFrame(view, own);
    toViewPlane = tevbViewPlaneFrame(view).inverse() * own * tevbViewPlaneFrame(ownView);
    return true;
}

// Draws the loops of an outline of the view plane as the hatch (tevbDrawOutlineHatch).
void drawOutlineLoops(TevDrawContext* ctx, const ZkDbEntity* entity, const TevDispCompHatch* hatch,
                      std::vector<std::vector<ZkGePoint3d>> loops, const ZkGeMatrix3d& placement,
                      bool flipBehind) {
    if (loops.empty()) return;
    // The outline and the placement lie in the frame of what is drawn now (a block's, seen
    // through its reference): the view plane is taken in that frame.
    const ZkGeVector3d view = ctx->viewDirectionInModel();
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    placement.getCoordSystem(origin, x, y, z);
    // F mirrors x and z: the frame a hatch seen from behind is drawn through.
    ZkGeMatrix3d flipFrame;
    flipFrame.setCoordSystem(ZkGePoint3d::kOrigin, -ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                             -ZkGeVector3d::kZAxis);
    double angle = 0.0;
    bool flip = false;
    if (hatch->isOrientedToObject()) {
        angle = x.isParallelTo(ZkGeVector3d::kZAxis) ? 0.0 : std::atan2(x.y, x.x);
    } else {
        // Seen from behind, the pattern is turned over with the body; a solid fill has nothing
        // to turn over.
        flip = flipBehind && z.dotProduct(view) < 0.0 && hatch->kind() != kTevHatchSolidFill;
        if (flip) {
            for (auto& loop : loops)
                for (ZkGePoint3d& p : loop)
                    p = flipFrame * p;
            x = flipFrame * x;
            z = flipFrame * z;
        }
        angle = tevHatchReferenceDirection(z).angleTo(x, z);
        if (flip) angle -= 2.0 * hatch->patternAngle();
    }
    const ZkGeMatrix3d r = ZkGeMatrix3d::translation(origin.asVector()) *
                           ZkGeMatrix3d::rotation(angle, ZkGeVector3d::kZAxis);
    const ZkGeMatrix3d back = r.inverse();
    for (auto& loop : loops)
        for (ZkGePoint3d& p : loop)
            p = back * p;
    ctx->pushModelTransform(tevbViewPlaneFrame(view));
    if (flip) ctx->pushModelTransform(flipFrame);
    ctx->pushModelTransform(r);
    tevbInComponent(ctx, entity, hatch, [&] { ctx->drawHatch(loops); });
    ctx->popModelTransform();
    if (flip) ctx->popModelTransform();
    ctx->popModelTransform();
}

} // namespace

bool tevbOwnFrameOutlinePieces(TevbAcisBody* body, const ZkGeMatrix3d& placement,
                               const ZkGeVector3d& view, ZkDbDatabase* db,
                               std::vector<ZkGePoint3d>& out) {
    if (!body) return false;
    // The outline is worked out in the member's own frame, where the body lies as it does
    // wherever the member stands: the kernel's outline of a curved face then follows the body,
    // not its distance from the origin (far away it comes back faceted, and the hatch of such
    // line work covers its hull), and a moved or turned member hatches the area it hatched
    // before.
    ZkGeVector3d ownView;
    ZkGeMatrix3d toViewPlane;
    if (ownViewPlaneMap(placement, view, ownView, toViewPlane)) {
        std::unique_ptr<TevbAcisBody> own(body->clone());
        if (own && own->transformBy(placement.inverse()) == Zkad::eOk) {
            tevbBodyOutlinePieces(own.get(), ownView, db, out);
            return true;
        }
    }
    tevbBodyOutlinePieces(body, view, db, out);
    return false;
}

bool tevbOwnBodyOutlinePieces(TevbAcisBody* ownBody, const ZkGeMatrix3d& placement,
                              const ZkGeVector3d& view, ZkDbDatabase* db,
                              std::vector<ZkGePoint3d>& out) {
    ZkGeVector3d ownView;
    ZkGeMatrix3d toViewPlane;
    if (!ownBody || !ownViewPlaneMap(placement, view, ownView, toViewPlane)) return false;
    tevbBodyOutlinePieces(ownBody, ownView, db, out);
    return true;
}

void tevbOutlineCurvesInViewPlane(const ZkGePoint3d* begin, const ZkGePoint3d* end, bool own,
                                  const ZkGeMatrix3d& placement, const ZkGeVector3d& view,
                                  std::vector<std::unique_ptr<ZkGeCurve2d>>& out) {
    const std::size_t from = out.size();
    tevbOutlineCurvesFromPieces(begin, end, out);
    ZkGeVector3d ownView;
    ZkGeMatrix3d toViewPlane;
    if (!own || !ownViewPlaneMap(placement, view, ownView, toViewPlane)) return;
    // A rigid motion keeping the view: a turn and a shift within the view plane.
    const ZkGeMatrix2d inPlane = tevbViewPlaneMatrix2d(toViewPlane);
    for (std::size_t i = from; i < out.size(); ++i)
        out[i]->transformBy(inPlane);
}

void tevbDrawBodyHatch(TevDrawContext* ctx, const ZkDbEntity* entity, const TevDispCompHatch* hatch,
                       TevbAcisBody* body, ZkDbDatabase* db, const ZkGeMatrix3d& placement,
                       bool flipBehind) {
    if (!ctx || !hatch || !body) return;
    const ZkGeVector3d view = ctx->viewDirectionInModel();
    std::vector<ZkGePoint3d> pieces;
    const bool own = tevbOwnFrameOutlinePieces(body, placement, view, db, pieces);
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
    tevbOutlineCurvesInViewPlane(pieces.data(), pieces.data() + pieces.size(), own, placement, view,
                                 curves);
    tevbDrawOutlineHatch(ctx, entity, hatch, curves, placement, flipBehind);
}

bool tevbOwnFrameOutlineCurves(TevbAcisBody* ownBody, const ZkGeMatrix3d& placement,
                               const ZkGeVector3d& view, ZkDbDatabase* db,
                               std::vector<std::unique_ptr<ZkGeCurve2d>>& out) {
    std::vector<ZkGePoint3d> pieces;
    if (!tevbOwnBodyOutlinePieces(ownBody, placement, view, db, pieces)) return false;
    tevbOutlineCurvesFromPieces(pieces.data(), pieces.data() + pieces.size(), out);
    return true;
}

bool tevbDrawOwnFrameOutlineHatch(TevDrawContext* ctx, const ZkDbEntity* entity,
                                  const TevDispCompHatch* hatch,
                                  const std::vector<std::unique_ptr<ZkGeCurve2d>>& ownCurves,
                                  const ZkGeMatrix3d& placement, bool flipBehind) {
    if (!ctx || !hatch) return false;
    const ZkGeVector3d view = ctx->viewDirectionInModel();
    ZkGeVector3d ownView;
    ZkGeMatrix3d toViewPlane;
    if (!ownViewPlaneMap(placement, view, ownView, toViewPlane)) return false;
    // The loops are traced in the own frame's view plane too, and only their points carried out
    // by the turn and shift within the plane: traced 1e6 from the origin, where the curves'
    // points lie a rounding of the place off, the cuts and merges of the line work would fall
    // otherwise and the loops come out with other points.
    std::vector<std::vector<ZkGePoint3d>> loops = tevbOutlineLoops(ownCurves);
    const ZkGeMatrix2d inPlane = tevbViewPlaneMatrix2d(toViewPlane);
    for (auto& loop : loops)
        for (ZkGePoint3d& p : loop) {
            const ZkGePoint2d q = inPlane * ZkGePoint2d(p.x, p.y);
            p = ZkGePoint3d(q.x, q.y, 0.0);
        }
    drawOutlineLoops(ctx, entity, hatch, std::move(loops), placement, flipBehind);
    return true;
}

void tevbDrawOwnFrameBodyHatch(TevDrawContext* ctx, const ZkDbEntity* entity,
                               const TevDispCompHatch* hatch, TevbAcisBody* ownBody,
                               ZkDbDatabase* db, const ZkGeMatrix3d& placement, bool flipBehind) {
    if (!ctx || !hatch || !ownBody) return;
    const ZkGeVector3d view = ctx->viewDirectionInModel();
    std::vector<std::unique_ptr<ZkGeCurve2d>> curves;
    if (!tevbOwnFrameOutlineCurves(ownBody, placement, view, db, curves)) {
        std::unique_ptr<TevbAcisBody> placed(ownBody->clone());
        if (placed && placed->transformBy(placement) == Zkad::eOk)
            tevbDrawBodyHatch(ctx, entity, hatch, placed.get(), db, placement, flipBehind);
        return;
    }
    tevbDrawOwnFrameOutlineHatch(ctx, entity, hatch, curves, placement, flipBehind);
}

void tevbDrawOutlineHatch(TevDrawContext* ctx, const ZkDbEntity* entity,
                          const TevDispCompHatch* hatch,
                          const std::vector<std::unique_ptr<ZkGeCurve2d>>& curves,
                          const ZkGeMatrix3d& placement, bool flipBehind) {
    if (!ctx || !hatch) return;
    drawOutlineLoops(ctx, entity, hatch, tevbOutlineLoops(curves), placement, flipBehind);
}

// ---------------------------------------------------------------------------------------------
// Hatch outlines

namespace {

// The convex hull of points of the XY plane, counter-clockwise (Andrew's monotone chain).
std::vector<ZkGePoint3d> convexHull(std::vector<ZkGePoint3d> points) {
    std::sort(points.begin(), points.end(), [](const ZkGePoint3d& a, const ZkGePoint3d& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    if (points.size() < 3) return points;
    auto cross = [](const ZkGePoint3d& o, const ZkGePoint3d& a, const ZkGePoint3d& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<ZkGePoint3d> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k > 0 ? k - 1 : 0);
    return hull;
}

// The most segments an outline's boundary is traced through; an outline of more is filled as
// its convex hull, so that no drawing costs more than this bounded work.
constexpr std::size_t kMaxTracedSegments = 4000;

// The outer boundaries of the line work the pieces make: the pieces are cut where they cross
// or touch, their ends merged within tol, and the outside of each connected part is walked
// counter-clockwise, always turning as far right as the line work allows. That is the area a
// body covers seen along the view, inner edges (mitres, seams, far edges) left inside it. A
// part lying inside another's boundary, or enclosing no area, gives no loop. Empty when the
// pieces hold more than kMaxTracedSegments segments.
std::vector<std::vector<ZkGePoint3d>>
outerBoundaries(const std::vector<std::vector<ZkGePoint3d>>& pieces, double tol) {
    struct Segment {
        ZkGePoint3d a, b;
        std::vector<double> cuts;
    };
    // Each piece as segments longer than tol: samples nearer than tol to the last one kept are
    // passed over, and the last segment ends at the piece's end. A piece is kept whole however
    // short its samples lie (a short bridge across a gap is many samples closer than tol), and
    // left out only when its ends are within tol.
    std::vector<Segment> segments;
    for (const auto& piece : pieces) {
        size_t from = 0;
        for (size_t i = 1; i < piece.size(); ++i) {
            if (piece[from].distanceTo(piece[i]) <= tol) continue;
            segments.push_back({piece[from], piece[i], {}});
            from = i;
        }
        if (from > 0 && from + 1 < piece.size()) segments.back().b = piece.back();
    }
    std::vector<std::vector<ZkGePoint3d>> loops;
    if (segments.size() > kMaxTracedSegments) return loops;
    auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
    // Where segments i < j meet, as parameters along each.
    auto meet = [&](size_t i, size_t j) {
        {
            Segment& s = segments[i];
            Segment& t = segments[j];
            const double rx = s.b.x - s.a.x, ry = s.b.y - s.a.y;
            const double qx = t.b.x - t.a.x, qy = t.b.y - t.a.y;
            const double lr = std::hypot(rx, ry), lq = std::hypot(qx, qy);
            const double denom = cross(rx, ry, qx, qy);
            const double cx = t.a.x - s.a.x, cy = t.a.y - s.a.y;
            if (std::fabs(denom) > 1e-9 * lr * lq) {
                const double u = cross(cx, cy, qx, qy) / denom;
                const double v = cross(cx, cy, rx, ry) / denom;
                const double eu = tol / lr, ev = tol / lq;
                if (u < -eu || u > 1 + eu || v < -ev || v > 1 + ev) return;
                s.cuts.push_back(std::min(1.0, std::max(0.0, u)));
                t.cuts.push_back(std::min(1.0, std::max(0.0, v)));
                return;
            }
            // Parallel: only segments on one line meet, where one's end lies on the other.
            if (std::fabs(cross(cx, cy, rx, ry)) > tol * lr) return;
            for (const ZkGePoint3d& p : {t.a, t.b}) {
                const double u = ((p.x - s.a.x) * rx + (p.y - s.a.y) * ry) / (lr * lr);
                if (u > 0.0 && u < 1.0) s.cuts.push_back(u);
            }
            for (const ZkGePoint3d& p : {s.a, s.b}) {
                const double v = ((p.x - t.a.x) * qx + (p.y - t.a.y) * qy) / (lq * lq);
                if (v > 0.0 && v < 1.0) t.cuts.push_back(v);
            }
        }
    };
    // Two segments meet only where each comes within tol of the point they share, so only pairs
    // whose boxes come within 2 tol of each other are tried: swept along x in order of the
    // boxes' left sides. The margin is wider, 4 tol and a millionth of the line work's size, so
    // that rounding in the meeting point of nearly parallel segments (up to about 1e-7 of their
    // distance apart) never leaves out a pair that meets. Each segment's cuts are sorted before
    // use, so the order the pairs are tried in changes nothing. Line work of a few segments, or
    // holding a coordinate that is not finite, has every pair tried and every vertex scanned
    // (the sweep's and the grid's own allocations cost more there).
    constexpr std::size_t kFewSegments = 64;
    bool swept = segments.size() > kFewSegments;
    for (const Segment& s : segments)
        swept = swept && std::isfinite(s.a.x) && std::isfinite(s.a.y) && std::isfinite(s.b.x) &&
                std::isfinite(s.b.y);
    if (!swept) {
        for (size_t i = 0; i < segments.size(); ++i)
            for (size_t j = i + 1; j < segments.size(); ++j)
                meet(i, j);
    } else {
        struct Box {
            double x0, x1, y0, y1;
            size_t index;
        };
        std::vector<Box> boxes;
        boxes.reserve(segments.size());
        double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
        for (size_t i = 0; i < segments.size(); ++i) {
            const Segment& s = segments[i];
            boxes.push_back({std::min(s.a.x, s.b.x), std::max(s.a.x, s.b.x), std::min(s.a.y, s.b.y),
                             std::max(s.a.y, s.b.y), i});
            const Box& b = boxes.back();
            x0 = i == 0 ? b.x0 : std::min(x0, b.x0);
            x1 = i == 0 ? b.x1 : std::max(x1, b.x1);
            y0 = i == 0 ? b.y0 : std::min(y0, b.y0);
            y1 = i == 0 ? b.y1 : std::max(y1, b.y1);
        }
        const double margin = 4.0 * tol + 1e-6 * std::max(x1 - x0, y1 - y0);
        std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
            return a.x0 < b.x0 || (a.x0 == b.x0 && a.index < b.index);
        });
        for (size_t k = 0; k < boxes.size(); ++k)
            for (size_t l = k + 1; l < boxes.size() && boxes[l].x0 <= boxes[k].x1 + margin; ++l) {
                if (boxes[l].y0 > boxes[k].y1 + margin || boxes[k].y0 > boxes[l].y1 + margin)
                    continue;
                meet(std::min(boxes[k].index, boxes[l].index),
                     std::max(boxes[k].index, boxes[l].index));
            }
    }
    // The vertices, merged within tol: a point takes the first vertex made within tol of it.
    // The vertices are kept in a grid of cells 4 tol wide, so that those within tol of a point
    // lie in its cell or the eight around it (the cells far out of the line work's reach share
    // the edge cells; a point that is not finite merges with none).
    std::vector<ZkGePoint3d> vertices;
    const double cell = 4.0 * tol;
    auto cellOf = [cell](double x) {
        const double c = std::floor(x / cell);
        return static_cast<long long>(std::max(-1e15, std::min(1e15, c)));
    };
    std::map<std::pair<long long, long long>, std::vector<size_t>> grid;
    auto vertexOf = [&](const ZkGePoint3d& p) {
        if (!swept || !std::isfinite(p.x) || !std::isfinite(p.y) || !(cell > 0.0)) {
            for (size_t k = 0; k < vertices.size(); ++k)
                if (vertices[k].distanceTo(p) <= tol) return k;
            vertices.push_back(p);
            return vertices.size() - 1;
        }
        const long long cx = cellOf(p.x), cy = cellOf(p.y);
        size_t found = vertices.size();
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto at = grid.find({cx + dx, cy + dy});
                if (at == grid.end()) continue;
                for (size_t k : at->second)
                    if (k < found && vertices[k].distanceTo(p) <= tol) found = k;
            }
        if (found < vertices.size()) return found;
        vertices.push_back(p);
        grid[{cx, cy}].push_back(vertices.size() - 1);
        return vertices.size() - 1;
    };
    std::vector<std::pair<size_t, size_t>> edges;
    for (Segment& s : segments) {
        s.cuts.push_back(0.0);
        s.cuts.push_back(1.0);
        std::sort(s.cuts.begin(), s.cuts.end());
        size_t from = vertexOf(s.a);
        for (size_t k = 1; k < s.cuts.size(); ++k) {
            const size_t to = vertexOf(s.a + (s.b - s.a) * s.cuts[k]);
            if (to != from) edges.emplace_back(std::min(from, to), std::max(from, to));
            from = to;
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::vector<size_t>> around(vertices.size());
    for (const auto& [a, b] : edges) {
        around[a].push_back(b);
        around[b].push_back(a);
    }
    // The connected parts, each walked from its lowest (then leftmost) vertex.
    std::vector<int> part(vertices.size(), -1);
    std::vector<size_t> lowest;
    for (size_t v = 0; v < vertices.size(); ++v) {
        if (part[v] >= 0 || around[v].empty()) continue;
        const int id = static_cast<int>(lowest.size());
        lowest.push_back(v);
        std::vector<size_t> stack{v};
        part[v] = id;
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            const ZkGePoint3d& p = vertices[at];
            const ZkGePoint3d& low = vertices[lowest[id]];
            if (p.y < low.y || (p.y == low.y && p.x < low.x)) lowest[id] = at;
            for (size_t next : around[at])
                if (part[next] < 0) {
                    part[next] = id;
                    stack.push_back(next);
                }
        }
    }
    const double full = 2.0 * M_PI;
    for (size_t start : lowest) {
        // Arrived from below: the first edge is the one turning least counter-clockwise from
        // straight down, the outside kept on the right from there on.
        size_t previous = vertices.size(), at = start;
        double backX = 0.0, backY = -1.0;
        std::vector<ZkGePoint3d> loop;
        size_t firstNext = vertices.size();
        for (size_t step = 0; step <= 2 * edges.size() + 2; ++step) {
            const double back = std::atan2(backY, backX);
            size_t best = vertices.size();
            double bestTurn = 0.0;
            for (size_t next : around[at]) {
                const ZkGePoint3d& p = vertices[next];
                double turn = std::atan2(p.y - vertices[at].y, p.x - vertices[at].x) - back;
                while (turn <= 0.0)
                    turn += full;
                while (turn > full)
                    turn -= full;
                if (next == previous) turn = full;
                if (best == vertices.size() || turn < bestTurn) best = next, bestTurn = turn;
            }
            if (at == start && step > 0 && best == firstNext) break;
            if (step == 0) firstNext = best;
            loop.push_back(vertices[at]);
            backX = vertices[at].x - vertices[best].x;
            backY = vertices[at].y - vertices[best].y;
            previous = at;
            at = best;
        }
        double area = 0.0;
        for (size_t k = 0; k < loop.size(); ++k) {
            const ZkGePoint3d& p = loop[k];
            const ZkGePoint3d& q = loop[(k + 1) % loop.size()];
            area += cross(p.x, p.y, q.x, q.y);
        }
        if (loop.size() >= 3 && area / 2.0 > tol * tol) loops.push_back(std::move(loop));
    }
    // A part inside another's boundary is covered by it.
    auto inside = [](const ZkGePoint3d& p, const std::vector<ZkGePoint3d>& loop) {
        bool in = false;
        for (size_t k = 0, l = loop.size() - 1; k < loop.size(); l = k++)
            if ((loop[k].y > p.y) != (loop[l].y > p.y) &&
                p.x < (loop[l].x - loop[k].x) * (p.y - loop[k].y) / (loop[l].y - loop[k].y) +
                          loop[k].x)
                in = !in;
        return in;
    };
    std::vector<std::vector<ZkGePoint3d>> kept;
    for (size_t k = 0; k < loops.size(); ++k) {
        bool covered = false;
        for (size_t l = 0; l < loops.size() && !covered; ++l)
            covered = l != k && inside(loops[k].front(), loops[l]);
        if (!covered) kept.push_back(loops[k]);
    }
    return kept;
}

} // namespace

// Chains outline curves of the view plane into closed point loops: each piece sampled, a
// piece repeating another's ends left out, the pieces joined end to end, nearest end first;
// when some end does not meet exactly one other piece, the outer boundaries of the line work
// (the convex hull of it all only when it is too large to trace).
std::vector<std::vector<ZkGePoint3d>>
tevbOutlineLoops(const std::vector<std::unique_ptr<ZkGeCurve2d>>& curves) {
    // The tolerance ends meet within follows the size of the outline (the diagonal of the box
    // of its curves' ends), never its distance from the origin: the same body traced anywhere
    // merges the same ends.
    double tol = 0.0;
    {
        ZkGeBoundBlock2d box;
        bool any = false;
        for (const std::unique_ptr<ZkGeCurve2d>& curve : curves) {
            if (!curve) continue;
            const ZkGeInterval range = curve->interval();
            for (const double t : {range.lowerBound(), range.upperBound()}) {
                const ZkGePoint2d p = curve->evalPoint(t);
                if (!any)
                    box.set(p, p);
                else
                    box.extend(p);
                any = true;
            }
        }
        const double size = any ? box.getMinPoint().distanceTo(box.getMaxPoint()) : 0.0;
        tol = 1e-6 * (1.0 + size);
    }
    std::vector<std::vector<ZkGePoint3d>> pieces;
    for (const std::unique_ptr<ZkGeCurve2d>& curve : curves) {
        if (!curve) continue;
        const ZkGeInterval range = curve->interval();
        constexpr int kSamples = 16;
        std::vector<ZkGePoint3d> points;
        for (int i = 0; i <= kSamples; ++i) {
            const double t = range.lowerBound() + (range.upperBound() - range.lowerBound()) * i /
                                                      static_cast<double>(kSamples);
            const ZkGePoint2d p = curve->evalPoint(t);
            points.emplace_back(p.x, p.y, 0.0);
        }
        // The outline of a body seen along a face repeats that face's edges (the near and the
        // far one project onto each other): a piece with the ends of one kept already is left
        // out, so that a loop never runs back over itself.
        const bool repeated = std::any_of(pieces.begin(), pieces.end(), [&](const auto& kept) {
            return (kept.front().distanceTo(points.front()) <= tol &&
                    kept.back().distanceTo(points.back()) <= tol) ||
                   (kept.front().distanceTo(points.back()) <= tol &&
                    kept.back().distanceTo(points.front()) <= tol);
        });
        if (!repeated) pieces.push_back(std::move(points));
    }
    std::vector<std::vector<ZkGePoint3d>> loops;
    if (pieces.empty()) return loops;
    // Each end must meet exactly one other piece for the pieces to chain into loops. Seen along
    // no face, a body's outline holds its inner edges too (a tee's mitres, the far edges of a
    // turned run): the area it covers is then bounded by the outside of that line work, which
    // for a straight run of a convex profile is the convex hull of the pieces, and for a tee or
    // a bent run is not.
    for (const auto& piece : pieces)
        for (const ZkGePoint3d& end : {piece.front(), piece.back()}) {
            int meeting = 0;
            for (const auto& other : pieces)
                meeting +=
                    (other.front().distanceTo(end) <= tol) + (other.back().distanceTo(end) <= tol);
            if (meeting != 2) {
                loops = outerBoundaries(pieces, tol);
                if (!loops.empty()) return loops;
                std::vector<ZkGePoint3d> all;
                for (const auto& p : pieces)
                    all.insert(all.end(), p.begin(), p.end());
                std::vector<ZkGePoint3d> hull = convexHull(all);
                if (hull.size() >= 3) loops.push_back(std::move(hull));
                return loops;
            }
        }
    std::vector<bool> used(pieces.size(), false);
    for (size_t start = 0; start < pieces.size(); ++start) {
        if (used[start]) continue;
        used[start] = true;
        std::vector<ZkGePoint3d> loop = pieces[start];
        for (;;) {
            size_t best = pieces.size();
            bool reversed = false;
            double nearest = tol;
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (used[i]) continue;
                const double a = loop.back().distanceTo(pieces[i].front());
                const double b = loop.back().distanceTo(pieces[i].back());
                if (a <= nearest) best = i, reversed = false, nearest = a;
                if (b < nearest) best = i, reversed = true, nearest = b;
            }
            if (best == pieces.size()) break;
            used[best] = true;
            std::vector<ZkGePoint3d> next = pieces[best];
            if (reversed) std::reverse(next.begin(), next.end());
            loop.insert(loop.end(), next.begin() + 1, next.end());
        }
        if (loop.size() >= 3) loops.push_back(std::move(loop));
    }
    return loops;
}

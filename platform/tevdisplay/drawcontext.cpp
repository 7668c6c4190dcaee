/*
 * Wraps a graphics back end for one draw: it stacks model transforms and traits on it, refuses
 * output inside hidden components, and breaks curves, bodies, hatches, entities and blocks down
 * into back-end calls. Entities go through drawEntity, which sets their traits and then
 * dispatches; a block reference leads to drawBlock, which calls drawEntity for what the block
 * holds, so nested references are recursion with a depth limit. Colour, linetype, fill and
 * component pushes share one stack of saved traits and must be undone in reverse order. Without a
 * back end, pushes do nothing and primitives answer false.
 */
#include "tevdisplay/drawcontext.h"

#include "tevdisplay/display.h"
#include "tevmodeler/body.h"
#include "zk/db/solid3d.h"
#include "zk/db/blockreference.h"
#include "zk/db/entity.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/gi/hatchpattern.h"
#include "zk/gi/viewport.h"

#include <cmath>
#include <strings.h>

namespace {

constexpr double kTwoPi = 6.283185307179586;

} // namespace

TevDrawContext::TevDrawContext(ZkGiWorldDraw* worldDraw, ZkDbDatabase* db,
                               const ZkGeVector3d& viewDirection, TevDrawContextClass cls)
    : wd_(worldDraw), db_(db), cls_(cls) {
    setViewDirection(viewDirection);
    viewKind_ = tevCurrentView().kind;
}

TevDrawContext::~TevDrawContext() {
    // Components end first because a shown one has its own entry on the traits stack; the last
    // loop then unwinds the direct pushes, back to the traits in force before the first push.
    while (endComponent()) {
    }
    while (popModelTransform()) {
    }
    while (popTraits()) {
    }
}

void TevDrawContext::setViewDirection(const ZkGeVector3d& direction) {
    double len = direction.length();
    // A zero, tiny, infinite or NaN length falls back to +Z, so view_ is a unit vector whatever
    // comes in: (0, 0, 5) becomes (0, 0, 1).
    view_ = std::isfinite(len) && len > 1e-12 ? direction / len : ZkGeVector3d::kZAxis;
}

void TevDrawContext::pushModelTransform(const ZkGeMatrix3d& transform) {
    if (!wd_) return;
    wd_->geometry().pushModelTransform(transform);
    // Counts only the pushes made through this context, so popModelTransform cannot remove a
    // transform that was on the back end before.
    ++pushes_;
}

bool TevDrawContext::popModelTransform() {
    if (!wd_ || pushes_ == 0) return false;
    --pushes_;
    return wd_->geometry().popModelTransform();
}

ZkGeMatrix3d TevDrawContext::modelTransform() const {
    return wd_ ? wd_->geometry().modelTransform() : ZkGeMatrix3d();
}

void TevDrawContext::pushTraits(const ZkGiTraits& traits) {
    if (!wd_) return;
    // Read from the back end before being replaced, so the pop puts back exactly what was in
    // force.
    saved_.push_back(wd_->subEntityTraits().traits());
    wd_->subEntityTraits().setTraits(traits);
}

bool TevDrawContext::popTraits() {
    if (!wd_ || saved_.empty()) return false;
    wd_->subEntityTraits().setTraits(saved_.back());
    saved_.pop_back();
    return true;
}

const ZkGiTraits& TevDrawContext::traits() const {
    static const ZkGiTraits kNone;
    return wd_ ? wd_->subEntityTraits().traits() : kNone;
}

// A count rather than a flag keeps nesting right: a shown component inside a hidden one still
// pushes its traits, but hidden_ stays 1 and primitives go on being refused until the outer one
// ends.
void TevDrawContext::beginComponent(bool shown, const ZkGiTraits& traits) {
    components_.push_back(shown);
    if (shown)
        pushTraits(traits);
    else
        ++hidden_;
}

bool TevDrawContext::endComponent() {
    if (components_.empty()) return false;
    bool shown = components_.back();
    components_.pop_back();
    // This takes the top entry of the shared stack, so traits pushed inside the component must be
    // popped before its end; otherwise the inner push is undone and the component's own traits
    // stay in force.
    if (shown)
        popTraits();
    else
        --hidden_;
    return true;
}

void TevDrawContext::pushColor(std::int16_t color) {
    ZkGiTraits t = traits();
    t.color = color;
    pushTraits(t);
}

void TevDrawContext::pushLinetype(const std::string& linetype, double scale) {
    ZkGiTraits t = traits();
    t.linetype = linetype;
    t.linetypeScale = scale;
    pushTraits(t);
}

void TevDrawContext::pushFill() {
    ZkGiTraits t = traits();
    t.fillType = kZkGiFillAlways;
    pushTraits(t);
}

bool TevDrawContext::drawPolyline(const std::vector<ZkGePoint3d>& points) {
    return wd_ && !isHidden() &&
           wd_->geometry().polyline(static_cast<std::uint32_t>(points.size()), points.data());
}

bool TevDrawContext::drawPolygon(const std::vector<ZkGePoint3d>& points) {
    return wd_ && !isHidden() &&
           wd_->geometry().polygon(static_cast<std::uint32_t>(points.size()), points.data());
}

bool TevDrawContext::drawCircle(const ZkGePoint3d& center, double radius,
                                const ZkGeVector3d& normal) {
    return wd_ && !isHidden() && wd_->geometry().circle(center, radius, normal);
}

bool TevDrawContext::drawText(const ZkGePoint3d& position, const ZkGeVector3d& direction,
                              double height, const std::string& text, const ZkGeVector3d& normal) {
    return wd_ && !isHidden() && wd_->geometry().text(position, normal, direction, height, text);
}

bool TevDrawContext::drawCurve(const ZkGeCurve3d& curve) {
    if (!wd_ || isHidden()) return false;
    if (curve.type() == ZkGe::kLineSeg3d) {
        const auto& seg = static_cast<const ZkGeLineSeg3d&>(curve);
        return drawPolyline({seg.startPoint(), seg.endPoint()});
    }
    if (curve.type() == ZkGe::kCircArc3d) {
        const auto& arc = static_cast<const ZkGeCircArc3d&>(curve);
        double sweep = arc.endAng() - arc.startAng();
        // A sweep within 1e-12 of a full turn goes out as a circle; a shorter one goes out as an
        // arc, given by the vector from centre to start point and the angle swept.
        if (sweep >= kTwoPi - 1e-12) return drawCircle(arc.center(), arc.radius(), arc.normal());
        ZkGeVector3d start = arc.startPoint() - arc.center();
        return wd_->geometry().circularArc(arc.center(), arc.radius(), arc.normal(), start, sweep);
    }
    ZkGeInterval range;
    curve.getInterval(range);
    // Sampling needs two ends, so an unbounded curve is refused. A bounded one is cut into n equal
    // parameter steps with both ends included: the range 0 to 10 drawn coarse gives 17 points,
    // 0.625 apart.
    if (!range.isBounded()) return false;
    const int n = coarse_ ? 16 : 64;
    std::vector<ZkGePoint3d> points;
    points.reserve(n + 1);
    for (int i = 0; i <= n; ++i)
        points.push_back(curve.evalPoint(range.lowerBound() + range.length() * i / n));
    return drawPolyline(points);
}

bool TevDrawContext::drawHatch(const std::vector<std::vector<ZkGePoint3d>>& loops) {
    if (!wd_ || isHidden()) return false;
    // The loops are one area: a loop inside another is a hole.
    pushFill();
    const bool drew = wd_->geometry().region(loops);
    // Popped whatever region answered, so that fill does not carry over to later primitives.
    popFill();
    return drew;
}

bool TevDrawContext::drawEntity(const ZkDbObjectId& id) {
    ZkDbEntity* entity = nullptr;
    if (zkdbOpenObject(entity, id, ZkDb::kForRead) != Zkad::eOk) return false;
    bool drew = drawEntity(entity);
    entity->close();
    return drew;
}

bool TevDrawContext::drawEntity(const ZkDbEntity* entity, bool includeInvisible) {
    if (!wd_ || isHidden() || !entity) return false;
    if (entity->visibility() == ZkDb::kInvisible && !includeInvisible) return false;
    ZkGiTraits t = traits();
    // By block: the traits of the reference being drawn, which are in force now.
    if (entity->colorIndex() != kZkGiColorByBlock) t.color = entity->colorIndex();
    t.layer = entity->layer();
    if (strcasecmp(entity->linetype().c_str(), "ByBlock") != 0) t.linetype = entity->linetype();
    t.linetypeScale = entity->linetypeScale();
    // Fill and its pattern are a hatch's own: an entity starts without them.
    t.fillType = kZkGiFillNever;
    t.fillPattern = kZkGiSolidHatch;
    t.fillPatternScale = 1.0;
    t.fillPatternAngle = 0.0;
    // Pushed before the dispatch so that entities inside a block reference find these as the
    // traits in force and can inherit them: a by-block line in a reference of colour 1 is drawn in
    // 1. The silhouettes below also rely on them, so the pop comes last.
    pushTraits(t);
    bool drew = false;
    if (const auto* ref = ZkDbBlockReference::cast(entity))
        drew = drawBlock(ref->blockTableRecord(), ref->blockTransform());
    else if (tevIsDisplayedObject(entity))
        drew = tevDrawObject(this, entity);
    else
        drew = entity->worldDraw(wd_);
    // A 3d solid draws its edges; drawn for one view, as a host's viewport draw of a solid does,
    // the sides of its curved faces that this view sees are drawn beside them in the solid's
    // traits. A draw for every view, or a stream, takes the solid alone.
    if (const auto* solid = ZkDb3dSolid::cast(entity); drew && solid && isViewportDraw())
        drawSilhouettes(Facetmodeler::silhouettePolylines(static_cast<const BODY*>(solid->body()),
                                                          viewDirectionInModel(), kSolidChordTolerance));
    popTraits();
    return drew;
}

bool TevDrawContext::drawBlock(const ZkDbObjectId& blockId, const ZkGeMatrix3d& transform) {
    if (nesting_ >= kMaxBlockNesting) return false;
    ZkDbBlockTableRecord* block = nullptr;
    if (zkdbOpenObject(block, blockId, ZkDb::kForRead) != Zkad::eOk) return false;
    // The ids are copied and the block closed before drawing, so it is not held open while the
    // recursion opens its entities or, in a block that holds itself, the same block again.
    std::vector<ZkDbObjectId> ids = block->entityIds();
    block->close();
    // The matrix accumulates through nesting: a reference with transform B inside one with
    // transform A gives A * B. The outer value is saved and put back, which needs no inverse.
    ZkGeMatrix3d outer = blockRef_;
    blockRef_ = blockRef_ * transform;
    ++nesting_;
    pushModelTransform(transform);
    for (const ZkDbObjectId& id : ids)
        drawEntity(id);
    popModelTransform();
    --nesting_;
    blockRef_ = outer;
    // True says that the block opened, even if it is empty or none of its entities drew.
    return true;
}

const char* TevDrawContext::className() const {
    switch (cls_) {
    case TevDrawContextClass::kWorldDraw:
        return "TevWorldDrawContext";
    case TevDrawContextClass::kViewportDraw:
        return "TevViewportDrawContext";
    case TevDrawContextClass::kStream:
        return "TevStreamDrawContext";
    case TevDrawContextClass::kExplode:
        return "TevStreamObjExplode";
    case TevDrawContextClass::kBitmapFilled:
        return "TevStreamBitmapFilled";
    }
    return "";
}

bool TevDrawContext::isClass(const std::string& name) const {
    return strcasecmp(name.c_str(), className()) == 0;
}

int TevDrawContext::contextKind() const {
    // The proxy flag counts for kStream alone; an explode or bitmap context with the flag set
    // still answers 0.
    return cls_ == TevDrawContextClass::kStream && proxy_ ? 1 : 0;
}

int TevDrawContext::drawMode() const {
    // Tested first because a proxy stream is also a stream and would otherwise answer 2.
    if (contextKind() == 1) return 1;
    if (isStream() || isClass("TevStreamObjExplode")) return 2;
    return 0;
}

bool TevDrawContext::drawFacetBody(const Facetmodeler::Body& body, int) {
    if (hidden_ > 0) return false;
    bool drew = false;
    // The draw call stands to the left of ||, so each line is drawn even after an earlier one
    // succeeded; the other way round, drawing would stop at the first success.
    for (const std::vector<ZkGePoint3d>& line : body.edgePolylines())
        drew = drawPolyline(line) || drew;
    // Drawn for one view, the sides of its curved faces as this view sees them, as a host's
    // viewport draw shows a body's silhouettes: without them a round pipe would show its end
    // circles only.
    if (!isViewportDraw()) return drew;
    return drawSilhouettes(body.silhouettePolylines(viewDirectionInModel())) || drew;
}

ZkGeVector3d TevDrawContext::viewDirectionInModel() const {
    // What is drawn lies in the current model transform; the view direction is the world's.
    ZkGeVector3d view = view_;
    // The inverse also undoes scale: under a uniform scale of 2 the unit vector comes back with
    // length 0.5, hence the division below.
    view.transformBy(modelTransform().inverse());
    const double length = view.length();
    // Written as a negation so that a NaN length also takes the fallback, the world direction.
    if (!(length > 1e-12)) return view_;
    return view / length;
}

bool TevDrawContext::drawSilhouettes(const std::vector<std::vector<ZkGePoint3d>>& lines) {
    bool drew = false;
    for (const std::vector<ZkGePoint3d>& line : lines)
        drew = drawPolyline(line) || drew;
    return drew;
}

bool tevPointDisplaySize(const TevDrawContext* ctx, double pdsize, double& size) {
    if (!std::isfinite(pdsize)) return false;
    if (pdsize > 0.0) {
        size = pdsize;
        return true;
    }
    const ZkGiViewport* viewport = ctx ? ctx->viewport() : nullptr;
    if (!viewport) return false;
    ZkGePoint2d lower, upper;
    viewport->getViewportDcCorners(lower, upper);
    ZkGeMatrix3d eyeToModel;
    viewport->getEyeToModelTransform(eyeToModel);
    // Carried over as a vector, not as two points, so the transform's translation has no part in
    // the height.
    ZkGeVector3d height(0.0, upper.y - lower.y, 0.0);
    height.transformBy(eyeToModel);
    // With a viewport 200 model units high, 0 gives 200 * 0.05 = 10 and -10 gives 200 * 0.1 = 20.
    const double fraction = pdsize == 0.0 ? 0.05 : -0.01 * pdsize;
    const double result = height.length() * fraction;
    if (!std::isfinite(result) || result <= 0.0) return false;
    size = result;
    return true;
}

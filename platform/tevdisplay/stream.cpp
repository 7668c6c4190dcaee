/*
 * Gives drawing code a stream of simple calls over a draw context: flat and spatial lines and arcs
 * are reduced to polylines and curves, which the context passes on. A stream counts the transforms
 * and colours it pushes and undoes those left over when it is destroyed, so a context shared with
 * a caller is handed back as it was. It either borrows its context, as in tevMakeStream, or makes
 * and owns one, as when a host asks a TevDrawShape to draw. Without a context, draws answer false
 * and queries answer defaults.
 */
#include "tevdisplay/stream.h"

#include "tevbase/profile.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/entity.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/gi/gi.h"
#include "zk/gi/viewport.h"

ZK_RX_DEFINE_MEMBERS(TevStreamZkad, ZkRxObject)
ZK_RX_DEFINE_MEMBERS(TevStreamZkGi, TevStreamZkad)
ZK_RX_DEFINE_MEMBERS(TevStreamNoMarker, TevStreamZkad)
ZK_RX_DEFINE_MEMBERS(TevStreamNoDimension, TevStreamZkad)

namespace {

// The chord tolerance profile rings are drawn with.
constexpr double kProfileChord = 0.001;

} // namespace

TevStreamZkad::TevStreamZkad(TevDrawContext* ctx, const ZkDbObject* drawn)
    : ctx_(ctx), drawn_(drawn) {}

TevStreamZkad::~TevStreamZkad() {
    if (!ctx_) return;
    // Transforms and colours sit on separate stacks in the context, so they can be unwound one
    // kind after the other. For a TevStreamZkGi both counts are already 0 here, and the context is
    // not touched.
    for (; transforms_ > 0; --transforms_)
        ctx_->popModelTransform();
    for (; colors_ > 0; --colors_)
        ctx_->popColor();
}

ZkDbDatabase* TevStreamZkad::database() const {
    if (ctx_ && ctx_->database()) return ctx_->database();
    return drawn_ ? drawn_->database() : nullptr;
}

int TevStreamZkad::drawMode() const {
    return ctx_ ? ctx_->drawMode() : 0;
}

ZkGeVector3d TevStreamZkad::viewDirection() const {
    return ctx_ ? ctx_->viewDirection() : ZkGeVector3d::kZAxis;
}

void TevStreamZkad::pushColor(std::int16_t color) {
    if (ctx_) ctx_->pushColor(color);
    // Counted even without a context, so that pushes and pops still pair and popColor answers the
    // same either way.
    ++colors_;
}

bool TevStreamZkad::popColor() {
    // Checks this stream's own count, not the context's stack: if the caller pushed two colours
    // and the stream one, a second pop here answers false and leaves the caller's two in place.
    if (colors_ == 0) return false;
    --colors_;
    if (ctx_) ctx_->popColor();
    return true;
}

std::int16_t TevStreamZkad::currentColor() const {
    return ctx_ ? ctx_->traits().color : ZkGiTraits().color;
}

std::string TevStreamZkad::currentLayer() const {
    return ctx_ ? ctx_->traits().layer : ZkGiTraits().layer;
}

std::string TevStreamZkad::currentLinetype() const {
    return ctx_ ? ctx_->traits().linetype : ZkGiTraits().linetype;
}

double TevStreamZkad::currentLinetypeScale() const {
    return ctx_ ? ctx_->traits().linetypeScale : ZkGiTraits().linetypeScale;
}

void TevStreamZkad::pushTransform(const ZkGeMatrix3d& transform) {
    if (ctx_) ctx_->pushModelTransform(transform);
    ++transforms_;
}

bool TevStreamZkad::popTransform() {
    if (transforms_ == 0) return false;
    --transforms_;
    if (ctx_) ctx_->popModelTransform();
    return true;
}

void TevStreamZkad::pushMarker(int marker) {
    // Markers are kept in the stream alone; the context is not told of them.
    markers_.push_back(marker);
}

bool TevStreamZkad::popMarker() {
    if (markers_.empty()) return false;
    markers_.pop_back();
    return true;
}

bool TevStreamZkad::drawEntity(const ZkDbEntity* entity, int flags) {
    // Bit 1 of the flags asks for invisible entities too: flags 3 includes them, flags 2 does not.
    return ctx_ && ctx_->drawEntity(entity, (flags & 1) != 0);
}

bool TevStreamZkad::drawBlock(const ZkDbObjectId& blockId, int /*flags*/) {
    // The identity adds no placement of its own, so the block lands in whatever transform is
    // already pushed.
    return ctx_ && ctx_->drawBlock(blockId, ZkGeMatrix3d::kIdentity);
}

bool TevStreamZkad::drawLineSeg2d(const ZkGeLineSeg2d& segment, int /*flags*/) {
    const ZkGePoint2d a = segment.startPoint(), b = segment.endPoint();
    return drawPolyline({ZkGePoint3d(a.x, a.y, 0.0), ZkGePoint3d(b.x, b.y, 0.0)});
}

bool TevStreamZkad::drawCircArc2d(const ZkGeCircArc2d& arc) {
    // The arc is lifted to z = 0 with its angles unchanged; a clockwise one gets the normal -Z,
    // which reverses the way angles run. With reference vector (1, 0), a quarter turn clockwise
    // then ends in direction (0, -1), as it does in 2d.
    const ZkGePoint2d c = arc.center();
    const ZkGeVector2d r = arc.refVec();
    return drawCircArc3d(ZkGeCircArc3d(ZkGePoint3d(c.x, c.y, 0.0),
                                       ZkGeVector3d(0.0, 0.0, arc.isClockWise() ? -1.0 : 1.0),
                                       ZkGeVector3d(r.x, r.y, 0.0), arc.radius(), arc.startAng(),
                                       arc.endAng()));
}

bool TevStreamZkad::drawLineSeg3d(const ZkGeLineSeg3d& segment, int /*flags*/) {
    return drawPolyline({segment.startPoint(), segment.endPoint()});
}

bool TevStreamZkad::drawLine3d(const ZkGePoint3d& from, const ZkGePoint3d& to) {
    return drawPolyline({from, to});
}

bool TevStreamZkad::drawCircArc3d(const ZkGeCircArc3d& arc) {
    return drawCurve3d(arc);
}

bool TevStreamZkad::drawEllipArc3d(const ZkGeEllipArc3d& arc) {
    return drawCurve3d(arc);
}

bool TevStreamZkad::drawCurve3d(const ZkGeCurve3d& curve) {
    return ctx_ && ctx_->drawCurve(curve);
}

bool TevStreamZkad::drawPolyline(const std::vector<ZkGePoint3d>& points) {
    return ctx_ && ctx_->drawPolyline(points);
}

TevStreamZkGi::TevStreamZkGi(TevDrawContext* ctx, const ZkDbObject* drawn)
    : TevStreamZkad(ctx, drawn) {}

namespace {

// The presence of a viewport decides the kind of draw, and with it whether solids and facet bodies
// get silhouettes. The caller owns the result.
TevDrawContext* newHostContext(ZkGiWorldDraw* wd, ZkDbDatabase* db, const ZkGiViewport* viewport) {
    return new TevDrawContext(wd, db, ZkGeVector3d::kZAxis,
                              viewport ? TevDrawContextClass::kViewportDraw
                                       : TevDrawContextClass::kWorldDraw);
}

} // namespace

// The base is constructed before any member, so the context is made in the base's initialiser and
// owned_ takes it over from there.
TevStreamZkGi::TevStreamZkGi(ZkGiWorldDraw* wd, ZkDbDatabase* db, const ZkGiViewport* viewport)
    : TevStreamZkad(newHostContext(wd, db, viewport)), owned_(context()) {
    setViewport(viewport);
}

// Members are destroyed before the base destructor runs, so leaving the pushes to that one would
// pop them on a context already gone.
TevStreamZkGi::~TevStreamZkGi() {
    // The pushes are undone while the owned context still lives.
    while (popTransform()) {
    }
    while (popColor()) {
    }
}

ZkRxClass* tevGraphicsStreamClass() {
    return TevStreamZkGi::desc();
}

ZkRxClass* tevNoMarkerStreamClass() {
    return TevStreamNoMarker::desc();
}

ZkRxClass* tevNoDimensionStreamClass() {
    return TevStreamNoDimension::desc();
}

std::unique_ptr<TevStreamZkad> tevMakeStream(TevDrawContext* ctx, const ZkDbObject* drawn) {
    std::unique_ptr<TevStreamZkad> stream;
    // Export, explode and bitmap contexts get the plain stream; any other, a null one included,
    // gets the graphics stream.
    if (ctx && ctx->isStream())
        stream = std::make_unique<TevStreamZkad>(ctx, drawn);
    else
        stream = std::make_unique<TevStreamZkGi>(ctx, drawn);
    if (ctx && ctx->isViewportDraw()) stream->setViewport(ctx->viewport());
    return stream;
}

ZkDbDatabase* tevStreamDatabase(const TevStreamZkad* stream) {
    return stream ? stream->database() : nullptr;
}

const ZkDbObject* tevStreamDrawnObject(const TevStreamZkad* stream) {
    return stream ? stream->drawnObject() : nullptr;
}

int tevStreamDrawMode(const TevStreamZkad* stream) {
    return stream ? stream->drawMode() : 0;
}

bool tevProfileDraw(const TevProfile* profile, TevStreamZkad* stream) {
    if (!profile || !stream) return false;
    bool drew = false;
    for (size_t i = 0; i < profile->numLoops(); ++i) {
        const TevProfileLoop* loop = profile->getLoop(i);
        if (!loop) continue;
        std::vector<ZkGePoint2d> outline = loop->outline(kProfileChord);
        // A single point makes no line, so such a loop is skipped and the others are still drawn.
        if (outline.size() < 2) continue;
        std::vector<ZkGePoint3d> points;
        points.reserve(outline.size() + 1);
        for (const ZkGePoint2d& p : outline)
            points.emplace_back(p.x, p.y, 0.0);
        // Repeating the first point closes the ring: an outline of 4 points is drawn as a polyline
        // of 5, the size reserved above.
        points.push_back(points.front());
        drew = stream->drawPolyline(points) || drew;
    }
    return drew;
}

bool TevDrawShape::worldDraw(ZkGiWorldDraw* wd, ZkDbDatabase* db) {
    // The stream lives for this call only, so anything draw leaves pushed is undone on return. The
    // answer is true whether or not draw produced anything.
    TevStreamZkGi stream(wd, db);
    draw(&stream);
    return true;
}

void TevDrawShape::viewportDraw(ZkGiWorldDraw* wd, const ZkGiViewport& viewport, ZkDbDatabase* db) {
    TevStreamZkGi stream(wd, db, &viewport);
    draw(&stream);
}

void TevDrawShapeDefectSign::draw(TevStreamZkad* stream) {
    // The negated comparison turns away NaN as well as zero and negative sizes.
    if (!stream || !(size_ > 0.0)) return;
    const double h = size_ / 2.0;
    const ZkGePoint3d c(position_.x, position_.y, 0.0);
    stream->drawCircArc3d(ZkGeCircArc3d(c, ZkGeVector3d::kZAxis, h));
    // The factor is the sine and cosine of 45 degrees, so the strokes of the cross end on the
    // circle: size 10 gives radius 5 and d of about 3.54, and (3.54, 3.54) lies 5 from the centre.
    const double d = h * 0.7071067811865476;
    stream->drawLine3d(c + ZkGeVector3d(-d, -d, 0), c + ZkGeVector3d(d, d, 0));
    stream->drawLine3d(c + ZkGeVector3d(-d, d, 0), c + ZkGeVector3d(d, -d, 0));
}

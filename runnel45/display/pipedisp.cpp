#include "runnel45/display/pipedisp.h"

#include "runnel45/base/slope.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/definitions/risedropstyle.h"
#include "runnel45/display/pipeprops.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"
#include "tessaly45/geometry/endsymbols.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/mvpart/symboldraw.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/text.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/tol.h"

#include <cmath>
#include <cstdio>

TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSchematicPipe, TevDbDispRep,
                         &TevbDbDispRepSchematicPipe::create)
TEV_RX_DEFINE_FILED(TevbDispRepTDataSchematicPipe, TevDispRepTData,
                    &TevbDispRepTDataSchematicPipe::create)

namespace {

constexpr double kPi = 3.14159265358979323846;
// Two elevations closer than this are one.
constexpr double kElevationTolerance = 1e-4;
// The symbol size unit when the drawing's point size cannot be had.
constexpr double kDefaultSizeUnit = 5.0;
// The representation whose views the rise and drop styles hold.
const char kGeneralRep[] = "General";
constexpr int kEndMarkKind = 12;

double pointTol() {
    return ZkGeContext::gTol.equalPoint();
}

ZkGePoint3d startOf(const ZkGeCurve3d& c) {
    ZkGeInterval i;
    c.getInterval(i);
    return c.evalPoint(i.lowerBound());
}

ZkGePoint3d endOf(const ZkGeCurve3d& c) {
    ZkGeInterval i;
    c.getInterval(i);
    return c.evalPoint(i.upperBound());
}

double lengthOf(const ZkGeCurve3d& c) {
    ZkGeInterval i;
    c.getInterval(i);
    return c.length(i.lowerBound(), i.upperBound());
}

bool isLine(const ZkGeCurve3d& c) {
    return c.isKindOf(ZkGe::kLineSeg3d);
}

// In-plane perpendicular of a direction about the normal.
ZkGeVector3d perpendicular(const ZkGeVector3d& d, const ZkGeVector3d& normal) {
    return normal.crossProduct(d).normal();
}

TevbDispRepTDataSchematicPipe* pipeData(TevDispRepTData* base) {
    return TevbDispRepTDataSchematicPipe::cast(base);
}

const TevbDbDispPropsSchematicPipe* propsOf(const TevbDispRepTDataSchematicPipe* data) {
    return data ? TevbDbDispPropsSchematicPipe::cast(data->displayProps) : nullptr;
}

template <class Draw>
void inComponent(TevbDispRepTDataSchematicPipe* data, const TevDispComp* component, Draw&& draw) {
    if (!component) return;
    const bool shown = tevBeginDisplayComponent(data->drawContext, data->entity, component);
    if (shown) draw();
    tevEndDisplayComponent(data->drawContext, data->entity, component);
}

const TevbDbPlumbingSystemDef* plumbingSystem(const TevbDispRepTDataSchematicPipe* data) {
    return TevbDbPlumbingSystemDef::cast(data->system);
}

double drawingScale(const TevbDispRepTDataSchematicPipe* data) {
    const ZkDbDatabase* db = data->pipe ? data->pipe->database() : nullptr;
    return tevDrawingScale(db);
}

// Whether a pipe connected at one end meets it at another elevation; that pipe's id.
bool otherPipeAtOtherElevation(const TevbDbSchematicPipe* pipe, const std::vector<int32_t>& indices,
                               const ZkGePoint3d& at, ZkDbObjectId& other) {
    bool found = false;
    double own = 0.0;
    pipe->elevationAtPoint(at, own, true);
    for (int32_t index : indices) {
        std::vector<ZkDbObjectId> ids;
        pipe->getObjectsConnectedAtIndex(index, ids);
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<TevbDbSchematicPipe> neighbour(id, ZkDb::kForRead);
            if (!neighbour || id == pipe->objectId()) continue;
            const std::unique_ptr<ZkGeCurve3d> first = neighbour->getSegmentCurve(0);
            const int32_t n = neighbour->segmentCount();
            const std::unique_ptr<ZkGeCurve3d> last = neighbour->getSegmentCurve(n - 1);
            if (!first || !last) continue;
            if (!startOf(*first).isEqualTo(at) && !endOf(*last).isEqualTo(at)) continue;
            double theirs = 0.0;
            neighbour->elevationAtPoint(at, theirs, true);
            if (std::fabs(theirs - own) > pointTol()) {
                found = true;
                other = id;
            }
        }
    }
    return found;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Per-draw data

ZkRxObject* TevbDispRepTDataSchematicPipe::create() {
    return new TevbDispRepTDataSchematicPipe;
}

TevbDispRepTDataSchematicPipe::~TevbDispRepTDataSchematicPipe() {
    release();
}

void TevbDispRepTDataSchematicPipe::release() {
    if (style) style->close();
    style = nullptr;
    if (system) system->close();
    system = nullptr;
    if (displayProps) displayProps->close();
    displayProps = nullptr;
    pipe = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The representation

ZkRxObject* TevbDbDispRepSchematicPipe::create() {
    return new TevbDbDispRepSchematicPipe;
}

TevbDbDispRepSchematicPipe::TevbDbDispRepSchematicPipe() {
    if (TevImpDispRep* imp = TevImpDispRep::cast(this->imp()))
        imp->setCompatibleReps(
            {"TevDbDispRepWallPlan", "TevDbDispRepSpacePlan", "TevDbDispRepMemberPlanDesign"});
}

ZkRxClass* TevbDbDispRepSchematicPipe::getObjectClass() const {
    return TevbDbSchematicPipe::desc();
}

ZkRxClass* TevbDbDispRepSchematicPipe::getDisplayPropsClass() const {
    return TevbDbDispPropsSchematicPipe::desc();
}

ZkRxClass* TevbDbDispRepSchematicPipe::getDrawDataClass() const {
    return TevbDispRepTDataSchematicPipe::desc();
}

void TevbDbDispRepSchematicPipe::collectDisplayPropsOwners(const ZkDbObject* obj,
                                                           std::vector<ZkDbObjectId>& ids,
                                                           std::vector<std::string>& names) const {
    if (const TevbDbSchematicPipe* pipe = TevbDbSchematicPipe::cast(obj)) {
        ids.push_back(pipe->objectId());
        names.push_back(TevbDbSchematicPipe::desc()->name());
        ids.push_back(pipe->getStyleId());
        names.push_back(TevbDbSchematicPipeStyle::desc()->name());
    } else if (TevbDbSchematicPipeStyle::cast(obj)) {
        ids.push_back(obj->objectId());
        names.push_back(TevbDbSchematicPipeStyle::desc()->name());
    } else if (TevbDbPlumbingSystemDef::cast(obj)) {
        ids.push_back(obj->objectId());
        names.push_back(TevbDbPlumbingSystemDef::desc()->name());
    }
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                                             std::vector<ZkGePoint3d>& points) const {
    const TevbDbSchematicPipe* pipe = TevbDbSchematicPipe::cast(obj);
    if (!pipe) return Zkad::eInvalidInput;
    if (snapMode == 4) pipe->getEndPoints(points);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::getGripPoints(const ZkDbEntity* obj,
                                                            std::vector<ZkGePoint3d>& points) const {
    const TevbDbSchematicPipe* pipe = TevbDbSchematicPipe::cast(obj);
    if (!pipe) return Zkad::eOk;
    for (int32_t i = 0; i < pipe->segmentCount(); ++i) {
        const std::unique_ptr<ZkGeCurve3d> c = pipe->getSegmentCurve(i);
        if (!c) continue;
        ZkGeInterval range;
        c->getInterval(range);
        if (i == 0) points.push_back(startOf(*c));
        points.push_back(c->evalPoint((range.lowerBound() + range.upperBound()) / 2.0));
        points.push_back(endOf(*c));
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::getStretchPoints(
    const ZkDbEntity* obj, std::vector<ZkGePoint3d>& points) const {
    const TevbDbSchematicPipe* pipe = TevbDbSchematicPipe::cast(obj);
    if (!pipe) return Zkad::eInvalidInput;
    for (int32_t i = 0; i < pipe->segmentCount(); ++i) {
        const std::unique_ptr<ZkGeCurve3d> c = pipe->getSegmentCurve(i);
        if (!c) continue;
        if (i == 0) points.push_back(startOf(*c));
        points.push_back(endOf(*c));
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::beginDraw(TevDrawContext* ctx, TevDispRepTData* base) {
    Zkad::ErrorStatus es = TevDbDispRep::beginDraw(ctx, base);
    if (es != Zkad::eOk) return es;
    TevbDispRepTDataSchematicPipe* data = pipeData(base);
    if (!data) return Zkad::eInvalidInput;
    auto refuse = [data]() {
        data->release();
        return Zkad::eInvalidInput;
    };
    const TevbDbSchematicPipe* pipe = TevbDbSchematicPipe::cast(data->entity);
    if (!pipe) return refuse();
    data->pipe = pipe;
    if (TevbDbSchematicPipeStyle::openAndCast(data->style, pipe->getStyleId(), ZkDb::kForRead) !=
        Zkad::eOk)
        return refuse();
    ZkDbObject* system = nullptr;
    if (!pipe->getSystemId().isNull() &&
        zkdbOpenObject(system, pipe->getSystemId(), ZkDb::kForRead) == Zkad::eOk) {
        data->system = TevDbDictRecord::cast(system);
        if (!data->system) system->close();
    }
    const TevbImpSchematicPipe* imp = pipe->getImpForRead();
    if (!imp) return refuse();
    data->localToWorld = imp->pipeToWorld();
    data->worldToLocal = data->localToWorld.inverse();
    if (data->displayProps) data->displayProps->close();
    data->displayProps = tevResolveDisplayProps(this, pipe->objectId(), pipe->getStyleId(),
                                                pipe->getSystemId());
    const int32_t n = pipe->segmentCount();
    const std::unique_ptr<ZkGeCurve3d> first = pipe->getSegmentCurve(0);
    const std::unique_ptr<ZkGeCurve3d> last = pipe->getSegmentCurve(n - 1);
    if (n < 1 || !first || !last) return refuse();
    data->startRiseDrop =
        otherPipeAtOtherElevation(pipe, {1, 3}, startOf(*first), data->startOtherPipe);
    data->endRiseDrop = otherPipeAtOtherElevation(pipe, {2, 4}, endOf(*last), data->endOtherPipe);
    data->riseDropStyle = ZkDbObjectId();
    if (const TevbDbPlumbingSystemDef* def = plumbingSystem(data)) {
        std::vector<ZkDbObjectId> styles;
        def->getMembersOfClass(TevbDbPlumbingRiseDropStyle::desc(), styles);
        if (!styles.empty()) data->riseDropStyle = styles.front();
    }
    if (data->riseDropStyle.isNull())
        data->riseDropStyle = TevbDictPlumbingRiseDropStyle::getDefaultId(pipe->database());
    return Zkad::eOk;
}

bool TevbDbDispRepSchematicPipe::draw(TevDispRepTData* base) {
    TevbDispRepTDataSchematicPipe* data = pipeData(base);
    if (!data || !data->pipe || !data->drawContext) return false;
    drawLines(data);
    drawEndMarks(data);
    const TevbDbPlumbingSystemDef* system = plumbingSystem(data);
    if (system && system->isSwitchSet()) drawBendMarks(data);
    drawRiseDropSymbols(data);
    drawSlopeAnnotation(data);
    return true;
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::endDraw(TevDispRepTData* base) {
    if (TevbDispRepTDataSchematicPipe* data = pipeData(base)) data->release();
    return TevDbDispRep::endDraw(base);
}

// ---------------------------------------------------------------------------------------------
// Line work

void TevbDbDispRepSchematicPipe::drawLines(TevbDispRepTDataSchematicPipe* data) {
    const TevbDbDispPropsSchematicPipe* props = propsOf(data);
    if (!props) return;
    const TevbDbSchematicPipe* pipe = data->pipe;
    const double s = drawingScale(data);
    RunnelCurveList curves;
    for (int32_t i = 0; i < pipe->segmentCount(); ++i)
        if (std::unique_ptr<ZkGeCurve3d> c = pipe->getSegmentCurve(i)) curves.push_back(std::move(c));
    if (const TevbDbPlumbingSystemDef* system = plumbingSystem(data)) {
        RunnelCurveList cornered;
        Zkad::ErrorStatus es = Zkad::eInvalidInput;
        if (system->isKind(4))
            es = chamferCorners(curves, cornered, s * 0.5625);
        else if (system->isKind(1) || system->isKind(2) || system->isKind(3))
            es = filletCorners(curves, cornered, s * 0.7, s * 0.75,
                               data->localToWorld * ZkGeVector3d::kZAxis);
        if (es == Zkad::eOk) curves = std::move(cornered);
    }
    inComponent(data, props->lineComponent(), [&] {
        for (const std::unique_ptr<ZkGeCurve3d>& c : curves)
            data->drawContext->drawCurve(*c);
    });
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::chamferCorners(const RunnelCurveList& in,
                                                             RunnelCurveList& out, double cut) {
    if (in.size() < 2) return Zkad::eInvalidInput;
    RunnelCurveList list;
    for (const std::unique_ptr<ZkGeCurve3d>& c : in)
        if (c && (isLine(*c) || c->isKindOf(ZkGe::kCircArc3d))) list.push_back(c->copy());
    // Lines of no length go first: a corner is formed by the lines on both sides of them.
    for (size_t i = 0; i < list.size();)
        if (isLine(*list[i]) && lengthOf(*list[i]) <= pointTol())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        ZkGeCurve3d& a = *list[i];
        ZkGeCurve3d& b = *list[i + 1];
        if (!isLine(a) || !isLine(b) || !endOf(a).isEqualTo(startOf(b))) continue;
        const ZkGePoint3d corner = endOf(a);
        const ZkGeVector3d da = (corner - startOf(a)).normal();
        const ZkGeVector3d db = (endOf(b) - corner).normal();
        if (da.isParallelTo(db)) continue;
        // A line too short to give up the cut on both sides keeps its corners.
        if (lengthOf(a) <= cut || lengthOf(b) <= cut) continue;
        const ZkGePoint3d p = corner - da * cut;
        const ZkGePoint3d q = corner + db * cut;
        static_cast<ZkGeLineSeg3d&>(a).set(startOf(a), p);
        static_cast<ZkGeLineSeg3d&>(b).set(q, endOf(b));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    std::make_unique<ZkGeLineSeg3d>(p, q));
        ++i;
    }
    out = std::move(list);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::filletCorners(const RunnelCurveList& in,
                                                            RunnelCurveList& out, double radius,
                                                            double limit,
                                                            const ZkGeVector3d& normal) {
    if (in.size() < 2) return Zkad::eInvalidInput;
    RunnelCurveList list;
    for (const std::unique_ptr<ZkGeCurve3d>& c : in)
        if (c && (isLine(*c) || c->isKindOf(ZkGe::kCircArc3d))) list.push_back(c->copy());
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        ZkGeCurve3d& a = *list[i];
        ZkGeCurve3d& b = *list[i + 1];
        if (!isLine(a) || !isLine(b) || !endOf(a).isEqualTo(startOf(b))) continue;
        const ZkGePoint3d corner = endOf(a);
        const ZkGeVector3d da = (corner - startOf(a)).normal();
        const ZkGeVector3d db = (endOf(b) - corner).normal();
        const double theta = da.angleTo(db);
        const double half = (kPi - theta) / 2.0;
        if (theta <= 1e-10 || half <= 1e-10) continue;
        double r = radius;
        double t = r / std::tan(half);
        if (t > limit) {
            t = radius;
            r = t * std::tan(half);
        }
        if (lengthOf(a) <= t || lengthOf(b) <= t) continue;
        const ZkGePoint3d p = corner - da * t;
        const ZkGePoint3d q = corner + db * t;
        // The centre lies on the inner side of the corner, r from both lines.
        ZkGeVector3d inward = normal.crossProduct(da).normal();
        if (inward.dotProduct(db) < 0) inward = -inward;
        const ZkGePoint3d center = p + inward * r;
        ZkGeVector3d axis = da.crossProduct(db).normal();
        const ZkGeVector3d ref = (p - center).normal();
        const double sweep = theta;
        static_cast<ZkGeLineSeg3d&>(a).set(startOf(a), p);
        static_cast<ZkGeLineSeg3d&>(b).set(q, endOf(b));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                    std::make_unique<ZkGeCircArc3d>(center, axis, ref, r, 0.0, sweep));
        ++i;
    }
    out = std::move(list);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// End marks and bend marks

void TevbDbDispRepSchematicPipe::drawEndMarks(TevbDispRepTDataSchematicPipe* data) {
    const TevbDbDispPropsSchematicPipe* props = propsOf(data);
    if (!props) return;
    const TevbDbSchematicPipe* pipe = data->pipe;
    const double s = drawingScale(data);
    const double halfWidth = 0.25 * s;
    const double depth = 0.375 * s;
    const double shift = 0.75 * s;
    const ZkGeVector3d normal = data->localToWorld * ZkGeVector3d::kZAxis;
    const int32_t n = pipe->segmentCount();
    // The mark at one end of the pipe: dropped when something else than a pipe at another
    // elevation is connected there.
    auto endMark = [&](std::initializer_list<int32_t> indices, bool atStart, ZkGePoint3d& point,
                       const ZkGeVector3d& inward) {
        std::vector<ZkDbObjectId> ids;
        for (int32_t index : indices)
            pipe->getObjectsConnectedAtIndex(index, ids);
        if (ids.empty()) {
            if (pipe->hasRiseAt(atStart) &&
                std::fabs(pipe->getRiseElevation(atStart) - pipe->elevation()) > pointTol())
                point = point + inward * shift;
            return true;
        }
        bool mark = false;
        double own = 0.0;
        pipe->elevationAtPoint(point, own, true);
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<TevbDbSchematicPipe> other(id, ZkDb::kForRead);
            if (!other) return false;
            double theirs = 0.0;
            other->elevationAtPoint(point, theirs, true);
            if (std::fabs(theirs - own) > pointTol()) {
                mark = true;
                point = point + inward * shift;
            }
        }
        return mark;
    };
    inComponent(data, props->connectorComponent(), [&] {
        const int kind = kEndMarkKind;
        for (int32_t i = 0; i < n; ++i) {
            const std::unique_ptr<ZkGeCurve3d> c = pipe->getSegmentCurve(i);
            if (!c || lengthOf(*c) < 1.5 * s) continue;
            ZkGePoint3d p = startOf(*c);
            ZkGePoint3d q = endOf(*c);
            const ZkGeVector3d d = (q - p).normal();
            bool startMark = true;
            bool endMark_ = true;
            if (i == 0)
                startMark = endMark({1, 3}, true, p, d);
            else
                p = p + d * shift;
            if (i == n - 1)
                endMark_ = endMark({2, 4}, false, q, -d);
            else
                q = q - d * shift;
            if (startMark)
                tevbDrawOneLineEndSymbol(data->drawContext, &kind, p, perpendicular(d, normal),
                                         halfWidth, d, depth, 0.0);
            if (endMark_)
                tevbDrawOneLineEndSymbol(data->drawContext, &kind, q, perpendicular(-d, normal),
                                         halfWidth, -d, depth, 0.0);
        }
    });
}

void TevbDbDispRepSchematicPipe::drawBendMarks(TevbDispRepTDataSchematicPipe* data) {
    const TevbDbDispPropsSchematicPipe* props = propsOf(data);
    if (!props) return;
    const TevbDbSchematicPipe* pipe = data->pipe;
    const double s = drawingScale(data);
    const ZkGeVector3d normal = data->localToWorld * ZkGeVector3d::kZAxis;
    const TevbConnectionComponentMember* key1 = pipe->findConnectionComponentByKey(1);
    const bool backwards = pipe->getConnectionComponentCount() == 0 || !key1 ||
                           key1->getFlowDirection() == 1;
    const int32_t n = pipe->segmentCount();
    inComponent(data, props->lineComponent(), [&] {
        for (int32_t i = 0; i + 1 < n; ++i) {
            const std::unique_ptr<ZkGeCurve3d> a = pipe->getSegmentCurve(i);
            const std::unique_ptr<ZkGeCurve3d> b = pipe->getSegmentCurve(i + 1);
            if (!a || !b) continue;
            const ZkGePoint3d p = endOf(*a);
            const ZkGeVector3d da = (endOf(*a) - startOf(*a)).normal();
            const ZkGeVector3d db = (endOf(*b) - startOf(*b)).normal();
            ZkGeVector3d dir, other;
            if (backwards) {
                dir = -db;
                other = da;
                if (dir.angleTo(other) > kPi * 2.0 / 3.0 + 1e-12) continue;
            } else {
                dir = da;
                other = db;
                if (dir.angleTo(other) <= kPi / 3.0) continue;
            }
            const ZkGeVector3d perp = perpendicular(dir, normal);
            data->drawContext->drawPolyline({p - dir * (0.7 * s), p + dir * (0.25 * s)});
            const ZkGePoint3d q0 = p + perp * (0.25 * s) + dir * (0.125 * s);
            const ZkGePoint3d q1 = q0 + dir * (0.125 * s);
            const ZkGePoint3d q2 = q1 - perp * (0.5 * s);
            const ZkGePoint3d q3 = q2 - dir * (0.125 * s);
            data->drawContext->drawPolyline({q0, q1, q2, q3});
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Rise and drop symbols

void TevbDbDispRepSchematicPipe::drawRiseDropSymbols(TevbDispRepTDataSchematicPipe* data) {
    const TevbDbDispPropsSchematicPipe* props = propsOf(data);
    TevDrawContext* ctx = data->drawContext;
    if (!props || ctx->isReducedDetail() || data->riseDropStyle.isNull()) return;
    const TevbDbSchematicPipe* pipe = data->pipe;
    const int32_t n = pipe->segmentCount();
    if (n < 1) return;
    const double s = drawingScale(data);
    const double e = pipe->elevation();
    const ZkGeVector3d normal = data->localToWorld * ZkGeVector3d::kZAxis;
    const bool explode = ctx->isClass("TevStreamObjExplode");
    // 0 none, 1 rise, 2 drop.
    auto symbolAt = [&](bool atStart, const ZkGePoint3d& point) {
        if (pipe->hasRiseAt(atStart)) {
            const double z = pipe->getRiseElevation(atStart);
            if (std::fabs(z - e) > pointTol()) return e + kElevationTolerance < z ? 1 : 2;
        }
        int symbol = 0;
        std::vector<ZkDbObjectId> ids;
        pipe->getObjectsConnectedAtPoint(point, ids);
        double own = 0.0;
        pipe->elevationAtPoint(point, own, true);
        for (const ZkDbObjectId& id : ids) {
            if (id == pipe->objectId()) continue;
            ZkDbObjectPointer<TevbDbSchematicPipe> other(id, ZkDb::kForRead);
            if (!other || other->segmentCount() < 1) continue;
            const std::unique_ptr<ZkGeCurve3d> first = other->getSegmentCurve(0);
            const std::unique_ptr<ZkGeCurve3d> last = other->getSegmentCurve(other->segmentCount() - 1);
            if (!startOf(*first).isEqualTo(point) && !endOf(*last).isEqualTo(point)) continue;
            double theirs = 0.0;
            other->elevationAtPoint(point, theirs, true);
            symbol = own > theirs + kElevationTolerance ? 2 : 0;
        }
        return symbol;
    };
    inComponent(data, props->riseDropComponent(), [&] {
        for (bool atStart : {true, false}) {
            const std::unique_ptr<ZkGeCurve3d> c = pipe->getSegmentCurve(atStart ? 0 : n - 1);
            if (!c) continue;
            const ZkGePoint3d point = atStart ? startOf(*c) : endOf(*c);
            const int symbol = symbolAt(atStart, point);
            if (symbol == 0) continue;
            ZkGeVector3d x = (endOf(*c) - startOf(*c)).normal();
            if (!atStart) x = -x;
            const ZkGeVector3d y = x.crossProduct(normal);
            ZkGeMatrix3d placement;
            placement.setCoordSystem(point, x, y, normal);
            tevbDrawRiseDropSymbol(ctx, data->riseDropStyle, kGeneralRep, symbol == 2 ? 1 : 0,
                                   s * 0.5, s * 0.5, 1.0, 0.0, placement, 1, explode);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Slope annotation

std::string TevbDbDispRepSchematicPipe::slopeText(double ratio) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f%%", ratio * 100.0);
    return text;
}

void TevbDbDispRepSchematicPipe::drawSlopeAnnotation(TevbDispRepTDataSchematicPipe* data) {
    const TevbDbDispPropsSchematicPipe* props = propsOf(data);
    TevDrawContext* ctx = data->drawContext;
    const TevbDbSchematicPipe* pipe = data->pipe;
    if (!props || !ctx->isViewportDraw() || pipe->segmentCount() < 1) return;
    const double ratio = pipe->slope();
    if (std::fabs(ratio) <= 1e-8) return;
    const std::unique_ptr<ZkGeCurve3d> c = pipe->getSegmentCurve(pipe->segmentCount() / 2);
    if (!c) return;
    ZkGeInterval range;
    c->getInterval(range);
    const double mid = (range.lowerBound() + range.upperBound()) / 2.0;
    const ZkGePoint3d m = c->evalPoint(mid);
    const ZkGeVector3d d = c->firstDeriv(mid).normal();
    const ZkGeVector3d normal = data->localToWorld * ZkGeVector3d::kZAxis;
    // The drawing's point size is not at hand here: the fixed unit.
    const double u = kDefaultSizeUnit;
    const double l = 2.0 * u;
    const double h = 4.0 * u / 3.0;
    ZkGeVector3d perp = perpendicular(d, normal);
    ZkGeVector3d side = ratio > 0 ? perp : -perp;
    // Read from the left: a direction pointing leftwards mirrors the annotation about the pipe.
    double angle = std::atan2(d.y, d.x);
    if (angle < 0) angle += 2.0 * kPi;
    const bool mirrored = angle > kPi / 2.0 && angle < 3.0 * kPi / 2.0;
    if (mirrored) {
        perp = -perp;
        side = -side;
    }
    const ZkGePoint3d a = m + perp * (4.0 * u);
    inComponent(data, props->slopeComponent(), [&] {
        ctx->drawPolyline({a + d * l, a - d * l});
        const ZkGePoint3d t = a - d * l;
        const ZkGePoint3d b = t + d * (4.0 * u) + side * l;
        ctx->drawPolyline({t, b});
        ctx->drawPolyline({b - d * h, b, b - side * (0.8 * h) - d * (0.6 * h)});
        ZkDbMText text;
        text.setNormal(normal);
        text.setLocation(a + side * (0.25 * l) + d * (0.5 * h));
        text.setAttachment(ZkDbMText::kMiddleCenter);
        const double rotation = mirrored ? kPi + angle : angle;
        text.setDirection(ZkGeVector3d(std::cos(rotation), std::sin(rotation), 0.0));
        text.setTextHeight(h * 0.25);
        text.setContents(slopeText(ratio));
        ctx->drawEntity(&text);
    });
}

// ---------------------------------------------------------------------------------------------
// Filing: the version word only

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevDbDispRep>(this, desc(), filer, TevNoItems{});
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevDbDispRep>(this, filer, TevNoItems{});
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevDbDispRep>(this, desc(), filer,
                                       [filer](int16_t) { return filer->filerStatus(); });
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevDbDispRep>(this, desc(), filer,
                                        [filer]() { return filer->filerStatus(); });
}

#include "runnel45/display/pipedisp.h"

#include "tessaly45/base/corners.h"
#include "runnel45/base/slope.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/definitions/risedropstyle.h"
#include "runnel45/display/pipeprops.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"
#include "runnel45/utilities/plumbingutils.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/geometry/connectionmarker.h"
#include "tessaly45/geometry/crossingcleanup.h"
#include "tessaly45/geometry/displayorder.h"
#include "tessaly45/geometry/endsymbols.h"
#include "tessaly45/geometry/segmentblocks.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/family/labelgaps.h"
#include "tessaly45/family/customblock.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/family/symboldraw.h"
#include "tessaly45/mvpart/symboltrim.h"
#include "tevbase/textdefaults.h"
#include "tevbase/versionfiling.h"
#include "tevbase/curvetools.h"
#include "tevbase/dependents.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/filing.h"
#include "tevbase/layershown.h"
#include "tevbase/layoutsettings.h"
#include "tevbase/spatialindex.h"
#include "tevbase/objectcheck.h"
#include "tevbase/profile.h"
#include "tevbase/profiledef.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/text.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/tol.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

TEV_RX_DEFINE_PERSISTENT(TevbDbDispRepSchematicPipe, TevDbDispRep,
                         &zkrxCreate<TevbDbDispRepSchematicPipe>)
TEV_RX_DEFINE_FILED(TevbDispRepTDataSchematicPipe, TevDispRepTData,
                    &zkrxCreate<TevbDispRepTDataSchematicPipe>)

namespace {

constexpr double kPi = 3.14159265358979323846;
// Two elevations closer than this are one.
constexpr double kElevationTolerance = 1e-4;
// The symbol size unit when the drawing's point size cannot be had.
constexpr double kDefaultSizeUnit = 5.0;
// The representation whose views the rise and drop styles hold.
const char kGeneralRep[] = "General";
constexpr int kEndMarkKind = 12;
// Labels read per label curve at most (a node count read from a drawing bounds nothing else).
constexpr int32_t kMaxLabelNodes = 10000;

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

// The part of a line or an arc between two of its parameters (in order).
std::unique_ptr<ZkGeCurve3d> subCurve(const ZkGeCurve3d& c, double from, double to) {
    if (c.isKindOf(ZkGe::kCircArc3d)) {
        std::unique_ptr<ZkGeCurve3d> piece = c.copy();
        static_cast<ZkGeCircArc3d&>(*piece).setAngles(from, to);
        return piece;
    }
    return std::make_unique<ZkGeLineSeg3d>(c.evalPoint(from), c.evalPoint(to));
}

// The curve with its start moved forward, or its end moved back, by a length along it.
std::unique_ptr<ZkGeCurve3d> trimmedStart(const ZkGeCurve3d& c, double length) {
    ZkGeInterval i;
    c.getInterval(i);
    return subCurve(c, c.paramAtLength(i.lowerBound(), length, true), i.upperBound());
}

std::unique_ptr<ZkGeCurve3d> trimmedEnd(const ZkGeCurve3d& c, double length) {
    ZkGeInterval i;
    c.getInterval(i);
    return subCurve(c, i.lowerBound(), c.paramAtLength(i.upperBound(), length, false));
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

const TevbDbPlumbingSystemDef* plumbingSystem(const TevbDispRepTDataSchematicPipe* data) {
    return TevbDbPlumbingSystemDef::cast(data->systemDefinition);
}

// The drawing's default rise and drop style, made when the drawing has none yet. A draw is no
// edit of the drawing: what making it writes is not recorded for undo, so that a redraw between
// an undo and a redo leaves the redo what the undo took.
ZkDbObjectId defaultRiseDropStyle(ZkDbDatabase* db) {
    if (!db) return ZkDbObjectId();
    ZkDbDatabase::UndoRecordingPause unrecorded(db);
    return TevbDictPlumbingRiseDropStyle::getDefaultId(db);
}

double drawingScale(const TevbDispRepTDataSchematicPipe* data) {
    const ZkDbDatabase* db = data->pipe ? data->pipe->database() : nullptr;
    return tevDrawingScale(db);
}

// Whether the pipe's own riser at one end leaves the pipe there: its elevation differs from the
// pipe's own elevation at that end (the start's elevation, or the end's along the slope). A riser
// at the level the pipe already has draws nothing: no gap, no shifted end mark, no symbol.
bool ownRiserLeavesPipe(const TevbDbSchematicPipe* pipe, bool atStart) {
    if (!pipe->hasRiseAt(atStart)) return false;
    double own = pipe->elevation();
    if (!atStart) {
        const int32_t n = pipe->segmentCount();
        const std::unique_ptr<ZkGeCurve3d> last = n > 0 ? pipe->getSegmentCurve(n - 1) : nullptr;
        if (last) pipe->elevationAtPoint(endOf(*last), own, false);
    }
    return std::fabs(pipe->getRiseElevation(atStart) - own) > pointTol();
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
            if (!zkgeSamePoint(startOf(*first), at) && !zkgeSamePoint(endOf(*last), at)) continue;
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

// The objects that depend on the pipe: the parts anchored to it (the drawing's attachment
// registry, filed with the anchors), then the label curves that follow it (they record the
// curve they follow in the drawing's dependency service).
std::vector<ZkDbObjectId> dependentsOf(const TevbDbSchematicPipe* pipe) {
    std::vector<ZkDbObjectId> ids;
    ZkDbDatabase* db = pipe ? pipe->database() : nullptr;
    if (!db) return ids;
    tevGetAnchoredEntities(pipe, ids);
    const TevbLabelCurveAccess* labels = tevbLabelCurveAccess();
    std::vector<ZkDbObjectId> followers;
    if (auto* service = tevbFindDrawingPart<TevDependencyService>(db))
        service->getDependents(pipe->objectId(), followers);
    for (const ZkDbObjectId& id : followers) {
        ZkDbObjectId styleId;
        if (!labels || labels->getStyleId(id, styleId) != Zkad::eOk) continue;
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    return ids;
}

// Trims the curve's end at param back to the part's outline, by the part type.
void trimAtPart(ZkGeCurve3d* curve, double param, int32_t type, const ZkGeMatrix3d& transform,
                const TevDrawContext* ctx, const ZkDbObjectId& id, const ZkGeScale3d& scale) {
    switch (type) {
    case 1:
        tevbTrimCurveAtSymbolBox(curve, &param, transform, ctx, &id, scale, false);
        break;
    case 2:
        tevbTrimCurveAtSymbolCircleOnAxis(curve, &param, transform, ctx, &id, scale, false);
        break;
    case 3:
        tevbTrimCurveAtSymbolCircle(curve, &param, transform, ctx, &id, scale, false);
        break;
    case 4:
        tevbTrimCurveAtSymbolGeometry(curve, &param, transform, ctx, &id, scale, false);
        break;
    default:
        break;
    }
}

// Keeps the services' visiting-dependents mode set while it lives.
class VisitingDependents {
public:
    VisitingDependents() : services_(TessalyServices::instance()) {
        if (!services_) return;
        was_ = services_->isVisitingDependents();
        services_->setVisitingDependents(true);
    }
    ~VisitingDependents() {
        if (services_) services_->setVisitingDependents(was_);
    }
    VisitingDependents(const VisitingDependents&) = delete;
    VisitingDependents& operator=(const VisitingDependents&) = delete;

private:
    TessalyServices* services_;
    bool was_ = false;
};

// The multi-view part connected at one end (the last one found wins); a null id when none.
TevbPipeEndPart partAtEnd(const TevbDbSchematicPipe* pipe, const std::vector<int32_t>& indices) {
    TevbPipeEndPart part;
    for (int32_t index : indices) {
        std::vector<ZkDbObjectId> ids;
        pipe->getObjectsConnectedAtIndex(index, ids);
        for (const ZkDbObjectId& id : ids) {
            TevbDbMvPartBase* open = nullptr;
            if (TevbDbMvPartBase::openAndCast(open, id, ZkDb::kForRead) != Zkad::eOk) continue;
            if (const TevbImpMvPartBase* imp = open->getImpForRead()) {
                part = TevbPipeEndPart{};
                part.id = id;
                part.scale = imp->getScale();
                part.transform = imp->placement();
                if (TevbDbMvPartBaseDef* def = imp->openStyle()) {
                    part.type = def->getPartType();
                    def->close();
                }
            }
            open->close();
        }
    }
    return part;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Per-draw data

// ---------------------------------------------------------------------------------------------
// The representation

TevbDbDispRepSchematicPipe::TevbDbDispRepSchematicPipe() {
    if (TevImpDispRep* imp = TevImpDispRep::cast(this->imp()))
        imp->setCompatibleReps(
            {"TevDbDispRepWallPlan", "TevDbDispRepSpacePlan", "TevDbDispRepMemberPlanDesign"});
}

ZkRxClass* TevbDbDispRepSchematicPipe::getDisplayPropsClass() const {
    return TevbDbDispPropsSchematicPipe::desc();
}

void TevbDbDispRepSchematicPipe::collectDisplayPropsOwners(const ZkDbObject* obj,
                                                           std::vector<ZkDbObjectId>& ids,
                                                           std::vector<std::string>& names) const {
    tevbCollectStyledOwners<TevbDbSchematicPipe, TevbDbSchematicPipeStyle, TevbDbPlumbingSystemDef>(
        obj, ids, names);
}

Zkad::ErrorStatus
TevbDbDispRepSchematicPipe::nodeSnapPoints(const TevbDbSchematicPipe& pipe,
                                           std::vector<ZkGePoint3d>& points) const {
    pipe.getEndPoints(points);
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbDbDispRepSchematicPipe::getGripPoints(const ZkDbEntity* obj,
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

Zkad::ErrorStatus
TevbDbDispRepSchematicPipe::getStretchPoints(const ZkDbEntity* obj,
                                             std::vector<ZkGePoint3d>& points) const {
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

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::beginMemberDraw(TevDrawContext* ctx,
                                                              TevbDispRepTDataSchematicPipe& data,
                                                              TevbDbSchematicPipe& member) {
    const TevbDbSchematicPipe* pipe = &member;
    data.pipe = pipe;
    // The block-reference changes still queued for the drawing are taken up first, as every
    // member's draw does: the pipe's ends and crossings are then read from the drawing as it
    // stands, whichever member of a reference is drawn first.
    if (ZkDbDatabase* db = pipe->database()) tevbFrameAccess().updateMemberIndexes(db);
    if (openStyle(data, pipe->getStyleId()) != Zkad::eOk) return Zkad::eInvalidInput;
    openSystemDefinition(data, pipe->getSystemId());
    const TevbImpSchematicPipe* imp = pipe->getImpForRead();
    if (!imp) return Zkad::eInvalidInput;
    data.localToWorld = imp->pipeToWorld();
    data.worldToLocal = data.localToWorld.inverse();
    resolveDisplayProps(data, pipe->objectId(), pipe->getStyleId(), pipe->getSystemId());
    const int32_t n = pipe->segmentCount();
    const std::unique_ptr<ZkGeCurve3d> first = pipe->getSegmentCurve(0);
    const std::unique_ptr<ZkGeCurve3d> last = pipe->getSegmentCurve(n - 1);
    if (n < 1 || !first || !last) return Zkad::eInvalidInput;
    data.startRiseDrop =
        otherPipeAtOtherElevation(pipe, {1, 3}, startOf(*first), data.startOtherPipe);
    data.endRiseDrop = otherPipeAtOtherElevation(pipe, {2, 4}, endOf(*last), data.endOtherPipe);
    data.startPart = partAtEnd(pipe, {1, 3});
    data.endPart = partAtEnd(pipe, {2, 4});
    data.riseDropStyle = ZkDbObjectId();
    if (const TevbDbPlumbingSystemDef* def = plumbingSystem(&data)) {
        std::vector<ZkDbObjectId> styles;
        def->getMembersOfClass(TevbDbPlumbingRiseDropStyle::desc(), styles);
        if (!styles.empty()) data.riseDropStyle = styles.front();
    }
    if (data.riseDropStyle.isNull()) data.riseDropStyle = defaultRiseDropStyle(pipe->database());
    data.crossings.clear();
    if (!ctx->isReducedDetail()) computeCrossings(&data);
    return Zkad::eOk;
}

bool TevbDbDispRepSchematicPipe::draw(TevDispRepTData* base) {
    TevbDispRepTDataSchematicPipe* data = pipeData(base);
    if (!data || !data->pipe || !data->drawContext) return false;
    drawCustomSegmentBlocks(data);
    drawLines(data);
    drawEndMarks(data);
    const TevbDbPlumbingSystemDef* system = plumbingSystem(data);
    if (system && system->isSwitchSet()) drawBendMarks(data);
    drawRiseDropSymbols(data);
    drawSlopeAnnotation(data);
    if (!data->drawContext->isReducedDetail()) drawBrokenConnectionMarkers(data);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Line work

void TevbDbDispRepSchematicPipe::drawLines(TevbDispRepTDataSchematicPipe* data) {
    const TevbDbDispPropsSchematicPipe* props = propsOf(data);
    if (!props) return;
    const TevbDbSchematicPipe* pipe = data->pipe;
    const double s = drawingScale(data);
    RunnelCurveList curves;
    // The pipe's curves with the gaps of the labels laid on it; its segments when no label
    // cuts it. (The cut reads the pipe and its dependents only.)
    if (tevbCutCurvesAtLabels(data->drawContext, const_cast<TevbDbSchematicPipe*>(pipe), curves,
                              false, false, false) != Zkad::eOk) {
        curves.clear();
        for (int32_t i = 0; i < pipe->getBoundCurveCount(); ++i)
            if (std::unique_ptr<ZkGeCurve3d> c = pipe->getBoundCurve(i))
                curves.push_back(std::move(c));
    }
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
    {
        RunnelCurveList trimmed;
        if (trimAtAnchoredParts(data, curves, trimmed) == Zkad::eOk) curves = std::move(trimmed);
    }
    if (!data->crossings.empty()) {
        RunnelCurveList broken;
        ZkGePoint3d origin;
        ZkGeVector3d x, y, z;
        data->localToWorld.getCoordSystem(origin, x, y, z);
        if (applyCrossings(curves, broken, data->crossings, tevLayoutScale(pipe->database()),
                           data->style->crossingWidth(), z, x) == Zkad::eOk)
            curves = std::move(broken);
    }
    if (!data->drawContext->isReducedDetail()) trimLineEnds(data, curves);
    tevbInComponent(data, props->lineComponent(), [&] {
        for (const std::unique_ptr<ZkGeCurve3d>& c : curves)
            data->drawContext->drawCurve(*c);
    });
}

Zkad::ErrorStatus
TevbDbDispRepSchematicPipe::trimAtAnchoredParts(TevbDispRepTDataSchematicPipe* data,
                                                const RunnelCurveList& in, RunnelCurveList& out) {
    const std::vector<ZkDbObjectId> ids = dependentsOf(data->pipe);
    if (ids.empty()) return Zkad::eInvalidInput;
    VisitingDependents visiting;
    RunnelCurveList list;
    for (const std::unique_ptr<ZkGeCurve3d>& c : in)
        if (c && (isLine(*c) || c->isKindOf(ZkGe::kCircArc3d))) list.push_back(c->copy());
    TevDrawContext* ctx = data->drawContext;
    for (const ZkDbObjectId& id : ids) {
        TevbDbMvPartBase* part = nullptr;
        if (TevbDbMvPartBase::openAndCast(part, id, ZkDb::kForRead) != Zkad::eOk) continue;
        const TevbImpMvPartBase* imp = part->getImpForRead();
        ZkGeBoundBlock3d extents;
        if (!imp || imp->getWorldExtents(extents) != Zkad::eOk) {
            part->close();
            continue;
        }
        const ZkGeMatrix3d transform = imp->placement();
        const ZkGeScale3d scale = imp->getScale();
        const ZkGePoint3d position = transform * ZkGePoint3d::kOrigin;
        int32_t type = 0;
        if (TevbDbMvPartBaseDef* def = imp->openStyle()) {
            type = def->getPartType();
            def->close();
        }
        part->close();
        ZkGePoint3d lo, hi;
        extents.getMinMaxPoints(lo, hi);
        const double diagonal = (hi - lo).length();
        // Each curve of the list as it stands is cut once by this part.
        RunnelCurveList next;
        for (std::unique_ptr<ZkGeCurve3d>& curve : list) {
            double t = 0.0;
            const ZkGePoint3d closest = curve->closestPointTo(position);
            if (closest.distanceTo(position) > diagonal || !curve->isOn(closest, t)) {
                next.push_back(std::move(curve));
                continue;
            }
            ZkGeInterval range;
            curve->getInterval(range);
            const double eps = 1e-10 * std::max(1.0, std::fabs(range.upperBound()));
            // A part at the curve's start leaves all of it after the part, one at its end all
            // of it before: the trim then works on the end that meets the part.
            std::unique_ptr<ZkGeCurve3d> before, after;
            if (t - range.lowerBound() <= eps) {
                after = std::move(curve);
            } else if (range.upperBound() - t <= eps) {
                before = std::move(curve);
            } else {
                before = subCurve(*curve, range.lowerBound(), t);
                after = subCurve(*curve, t, range.upperBound());
            }
            if (before) {
                ZkGeInterval b;
                before->getInterval(b);
                trimAtPart(before.get(), b.upperBound(), type, transform, ctx, id, scale);
                if (!tevbCurveLiesInSymbolExtents(before.get(), transform, ctx, &id, scale, false))
                    next.push_back(std::move(before));
            }
            if (after) {
                ZkGeInterval a;
                after->getInterval(a);
                trimAtPart(after.get(), a.lowerBound(), type, transform, ctx, id, scale);
                if (!tevbCurveLiesInSymbolExtents(after.get(), transform, ctx, &id, scale, false))
                    next.push_back(std::move(after));
            }
        }
        list = std::move(next);
    }
    out = std::move(list);
    return Zkad::eOk;
}

void TevbDbDispRepSchematicPipe::trimLineEnds(TevbDispRepTDataSchematicPipe* data,
                                              RunnelCurveList& curves) {
    const TevbDbSchematicPipe* pipe = data->pipe;
    const TevbImpSchematicPipe* imp = pipe->getImpForRead();
    const int32_t n = pipe->segmentCount();
    if (curves.empty() || n < 1 || !imp) return;
    const double s = drawingScale(data);
    const ZkGeVector3d normal = data->localToWorld * ZkGeVector3d::kZAxis;
    auto treat = [&](std::unique_ptr<ZkGeCurve3d>& curve, bool atStart) {
        // A single curve consults the first segment for both ends.
        const TevbGeCurve* segment = pipe->getSegment(atStart || curves.size() == 1 ? 0 : n - 1);
        if (!segment || !curve) return;
        if (atStart ? !segment->hasStartFlag() : !segment->hasEndFlag()) return;
        auto moveInward = [&](double length) {
            if (!(length > 0.0) || lengthOf(*curve) <= length) return;
            curve = atStart ? trimmedStart(*curve, length) : trimmedEnd(*curve, length);
        };
        const TevbPipeEndPart& part = atStart ? data->startPart : data->endPart;
        if (!part.id.isNull()) {
            ZkGeInterval range;
            curve->getInterval(range);
            const double param = atStart ? range.lowerBound() : range.upperBound();
            TevDrawContext* ctx = data->drawContext;
            if (part.type >= 1 && part.type <= 4) {
                trimAtPart(curve.get(), param, part.type, part.transform, ctx, part.id, part.scale);
            } else if (!pipe->hasRiseAt(atStart)) {
                ZkGePoint3d connector, nearest;
                ZkGeVector3d direction, up;
                ZkDbObjectId profileId, systemId;
                ZkDbObjectPointer<TevbDbMvPartBase> open(part.id, ZkDb::kForRead);
                const TevbImpMvPartBase* partImp = open ? open->getImpForRead() : nullptr;
                if (partImp && imp->getConnectorPoint(atStart ? 3 : 4, connector) == Zkad::eOk &&
                    partImp->getNearestConnector(connector, nearest, direction, up, profileId,
                                                 systemId) == Zkad::eOk &&
                    direction.isParallelTo(normal)) {
                    ZkDbObjectPointer<TevDbProfileDef> profile(profileId, ZkDb::kForRead);
                    if (const TevProfile* shape = profile ? profile->getProfile() : nullptr)
                        moveInward(shape->height() / 2.0);
                }
            }
        }
        // A gap for the rise or drop symbol at this end.
        const ZkGePoint3d endPoint =
            atStart ? startOf(*pipe->getSegmentCurve(0)) : endOf(*pipe->getSegmentCurve(n - 1));
        bool gap = ownRiserLeavesPipe(pipe, atStart);
        const ZkDbObjectId& otherId = atStart ? data->startOtherPipe : data->endOtherPipe;
        if (!gap && (atStart ? data->startRiseDrop : data->endRiseDrop)) {
            ZkDbObjectPointer<TevbDbSchematicPipe> other(otherId, ZkDb::kForRead);
            double mine = 0.0, theirs = 0.0;
            gap = other && pipe->elevationAtPoint(endPoint, mine, true) == Zkad::eOk &&
                  other->elevationAtPoint(endPoint, theirs, true) == Zkad::eOk &&
                  std::fabs(mine - theirs) > pointTol();
        }
        if (gap) {
            const ZkGeScale3d scale = tevbGetViewDefScale(s, getDisplayName(), data->riseDropStyle);
            const double size = std::fabs(scale.sx - 1.0) <= 1e-8 ? s * 0.5 : scale.sx;
            moveInward(size / 2.0);
        }
    };
    treat(curves.front(), true);
    treat(curves.back(), false);
}

namespace {

// How a corner is cut: the length t cut from both lines, and the span a short second line must
// reach with the line after it for the corner to be cut (twice the cut or the radius).
struct CornerCut {
    double t = 0.0;
    double span = 0.0;
};

// One corner replaced: the first line's new end p and the second's new start q, with whether
// each line is kept (a line shorter than the cut is removed and the point lies at its far end).
struct CornerEnds {
    ZkGePoint3d p, q;
    ZkGeVector3d da, db;
    bool keepA = true, keepB = true;
};

// The lines and arcs of in (copies) with each corner where two lines meet replaced by a piece
// between the lines cut back at both sides: trim(da, db, cut) answers whether the corner (the
// lines' directions into and out of it) is replaced and how, join(ends) the piece between the
// new ends (null: none). Lines of no length go first (a corner is then formed by the lines on
// both sides of them). A line shorter than the cut is removed instead of cut, and the piece
// then reaches its far end, moved towards the corner by nudge. A second line shorter than the
// span with a curve after it has its corner cut only when that curve is a line of some length
// running on in its direction to beyond the span from its start; otherwise that corner and the
// next stay as they are. 3 (out untouched) for fewer than two curves.
template <class Trim, class Join>
Zkad::ErrorStatus replaceCorners(const RunnelCurveList& in, RunnelCurveList& out, double nudge,
                                 Trim trim, Join join) {
    if (in.size() < 2) return Zkad::eInvalidInput;
    RunnelCurveList list;
    for (const std::unique_ptr<ZkGeCurve3d>& c : in)
        if (c && (isLine(*c) || c->isKindOf(ZkGe::kCircArc3d))) list.push_back(c->copy());
    for (size_t i = 0; i < list.size();) {
        if (isLine(*list[i]) && lengthOf(*list[i]) <= pointTol())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    for (size_t i = 0; i + 1 < list.size();) {
        ZkGeCurve3d& a = *list[i];
        ZkGeCurve3d& b = *list[i + 1];
        if (!isLine(a) || !isLine(b) || !zkgeSamePoint(endOf(a), startOf(b))) {
            ++i;
            continue;
        }
        const ZkGePoint3d corner = endOf(a);
        CornerEnds ends;
        ends.da = (corner - startOf(a)).normal();
        ends.db = (endOf(b) - corner).normal();
        CornerCut cut;
        if (!trim(ends.da, ends.db, cut)) {
            ++i;
            continue;
        }
        const double lengthB = lengthOf(b);
        if (lengthB < cut.span && i + 2 < list.size()) {
            const ZkGeCurve3d& f = *list[i + 2];
            const bool runsOn = isLine(f) && lengthB > pointTol() && lengthOf(f) > pointTol() &&
                                (endOf(f) - startOf(f)).isParallelTo(ends.db) &&
                                endOf(f).distanceTo(startOf(b)) > cut.span;
            if (!runsOn) {
                i += 2;
                continue;
            }
        }
        ends.keepA = lengthOf(a) > cut.t + pointTol();
        ends.keepB = lengthB > cut.t + pointTol();
        ends.p = ends.keepA ? corner - ends.da * cut.t : startOf(a) + ends.da * nudge;
        ends.q = ends.keepB ? corner + ends.db * cut.t : endOf(b) - ends.db * nudge;
        std::unique_ptr<ZkGeCurve3d> piece = join(ends);
        const bool joined = piece != nullptr;
        // The pieces from the first line's place on: the first line (cut), the join, the
        // second line (cut); a removed line leaves its place.
        RunnelCurveList pieces;
        if (ends.keepA) {
            static_cast<ZkGeLineSeg3d&>(a).set(startOf(a), ends.p);
            pieces.push_back(std::move(list[i]));
        }
        if (piece) pieces.push_back(std::move(piece));
        if (ends.keepB) {
            static_cast<ZkGeLineSeg3d&>(b).set(ends.q, endOf(b));
            pieces.push_back(std::move(list[i + 1]));
        }
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i),
                   list.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i),
                    std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
        // The next corner is the second line's with the curve after it; with the second line
        // removed, the one after the join. Either begins after the first line and the join.
        i += (ends.keepA ? 1 : 0) + (joined ? 1 : 0);
    }
    out = std::move(list);
    return Zkad::eOk;
}

// The arc from p to q tangent to direction t at p (atP) or at q, in the plane of normal; null
// when the points do not bend away from the tangent.
std::unique_ptr<ZkGeCurve3d> tangentArc(const ZkGePoint3d& p, const ZkGePoint3d& q,
                                        const ZkGeVector3d& t, bool atP,
                                        const ZkGeVector3d& normal) {
    const ZkGePoint3d& from = atP ? p : q;
    const ZkGeVector3d chord = (atP ? q : p) - from;
    ZkGeVector3d side = normal.crossProduct(t).normal();
    double along = side.dotProduct(chord);
    if (along < 0) {
        side = -side;
        along = -along;
    }
    if (along <= pointTol()) return nullptr;
    const double radius = chord.lengthSqrd() / (2.0 * along);
    const ZkGePoint3d center = from + side * radius;
    const ZkGeVector3d ref = (p - center).normal();
    // The arc turns about the axis that carries the radius at the tangent point onto t.
    const ZkGeVector3d axis = (from - center).crossProduct(t).normal();
    const double sweep = ref.angleTo((q - center).normal(), axis);
    return std::make_unique<ZkGeCircArc3d>(center, axis, ref, radius, 0.0, sweep);
}

} // namespace

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::chamferCorners(const RunnelCurveList& in,
                                                             RunnelCurveList& out, double cut) {
    // A straight run through a corner keeps it.
    auto trim = [cut](const ZkGeVector3d& da, const ZkGeVector3d& db, CornerCut& c) {
        c.t = cut;
        c.span = 2.0 * cut;
        return !da.isParallelTo(db);
    };
    // The chamfer line joins the two cut points; where a line was removed its cut point lies
    // at the line's far end, so the chamfer is shorter by the length the line lacked.
    auto join = [](const CornerEnds& e) -> std::unique_ptr<ZkGeCurve3d> {
        if (zkgeSamePoint(e.p, e.q)) return nullptr;
        return std::make_unique<ZkGeLineSeg3d>(e.p, e.q);
    };
    return replaceCorners(in, out, 0.0, trim, join);
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::filletCorners(const RunnelCurveList& in,
                                                            RunnelCurveList& out, double radius,
                                                            double limit,
                                                            const ZkGeVector3d& normal) {
    // The fillet's radius: the one given, unless the cut it needs is above the limit; then the
    // cut is the radius given and the radius follows from it.
    double r = radius;
    auto trim = [&](const ZkGeVector3d& da, const ZkGeVector3d& db, CornerCut& c) {
        const double theta = da.angleTo(db);
        const double half = (kPi - theta) / 2.0;
        if (theta <= 1e-10 || half <= 1e-10) return false;
        r = radius;
        c.t = r / std::tan(half);
        if (c.t > limit) {
            c.t = radius;
            r = c.t * std::tan(half);
        }
        c.span = 2.0 * r;
        return true;
    };
    auto join = [&](const CornerEnds& e) -> std::unique_ptr<ZkGeCurve3d> {
        if (!e.keepA || !e.keepB) {
            // A removed line: the arc ends at its far end, tangent to the line kept (to the
            // first line when both went).
            const bool atP = e.keepA || !e.keepB;
            return tangentArc(e.p, e.q, atP ? e.da : e.db, atP, normal);
        }
        // The centre lies on the inner side of the corner, r from both lines.
        ZkGeVector3d inward = normal.crossProduct(e.da).normal();
        if (inward.dotProduct(e.db) < 0) inward = -inward;
        const ZkGePoint3d center = e.p + inward * r;
        ZkGeVector3d axis = e.da.crossProduct(e.db).normal();
        const ZkGeVector3d ref = (e.p - center).normal();
        return std::make_unique<ZkGeCircArc3d>(center, axis, ref, r, 0.0, e.da.angleTo(e.db));
    };
    // A removed line's far end is moved a little towards the corner, where the arc ends.
    return replaceCorners(in, out, 1e-6, trim, join);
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
            if (ownRiserLeavesPipe(pipe, atStart)) point = point + inward * shift;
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
    // Boxes an end mark keeps out of: the labels laid on the pipe (by label curves whose style
    // cuts gaps) and the parts on it that have a part type.
    std::vector<std::pair<ZkGePoint3d, ZkGePoint3d>> boxes;
    auto addBox = [&boxes](const ZkGeBoundBlock3d& box) {
        ZkGePoint3d lo, hi;
        ZkGeBoundBlock3d flat = box;
        flat.setToBox(true);
        flat.getMinMaxPoints(lo, hi);
        boxes.emplace_back(lo, hi);
    };
    const TevbLabelCurveAccess* labels = tevbLabelCurveAccess();
    for (const ZkDbObjectId& id : dependentsOf(pipe)) {
        {
            ZkDbObjectPointer<ZkDbEntity> entity(id, ZkDb::kForRead);
            if (!entity || !tevIsLayerDisplayed(entity.object())) continue;
        }
        ZkDbObjectId styleId;
        TevbLabelStyleData style;
        if (labels && labels->getStyleId(id, styleId) == Zkad::eOk) {
            ZkGeBoundBlock3d label;
            if (labels->getStyleData(styleId, style) != Zkad::eOk || style.noGaps ||
                labels->getLabelExtents(id, label) != Zkad::eOk)
                continue;
            const int32_t nodes = std::min<int32_t>(labels->getNodeCount(id), kMaxLabelNodes);
            for (int32_t k = 0; k < nodes; ++k) {
                ZkGeMatrix3d placement;
                if (labels->getNodeCoordSystem(id, k, placement) != Zkad::eOk) continue;
                ZkGeBoundBlock3d placed = label;
                placed.transformBy(placement);
                addBox(placed);
            }
            continue;
        }
        TevbDbMvPartBase* part = nullptr;
        if (TevbDbMvPartBase::openAndCast(part, id, ZkDb::kForRead) != Zkad::eOk) continue;
        if (const TevbImpMvPartBase* imp = part->getImpForRead()) {
            int32_t type = 0;
            if (TevbDbMvPartBaseDef* def = imp->openStyle()) {
                type = def->getPartType();
                def->close();
            }
            ZkGeBoundBlock3d extents;
            if (type != 0 && imp->getWorldExtents(extents) == Zkad::eOk) addBox(extents);
        }
        part->close();
    }
    auto inBox = [&boxes](const ZkGePoint3d& p) {
        return std::any_of(boxes.begin(), boxes.end(), [&p](const auto& b) {
            return p.x >= b.first.x && p.x <= b.second.x && p.y >= b.first.y && p.y <= b.second.y &&
                   p.z >= b.first.z && p.z <= b.second.z;
        });
    };
    tevbInComponent(data, props->connectorComponent(), [&] {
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
            if (startMark && inBox(p)) startMark = false;
            if (endMark_ && inBox(q)) endMark_ = false;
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
    const bool backwards =
        pipe->getConnectionComponentCount() == 0 || !key1 || key1->getFlowDirection() == 1;
    const int32_t n = pipe->segmentCount();
    tevbInComponent(data, props->lineComponent(), [&] {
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
        if (ownRiserLeavesPipe(pipe, atStart)) {
            double own = e;
            pipe->elevationAtPoint(point, own, false);
            return own + kElevationTolerance < pipe->getRiseElevation(atStart) ? 1 : 2;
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
            const std::unique_ptr<ZkGeCurve3d> last =
                other->getSegmentCurve(other->segmentCount() - 1);
            if (!zkgeSamePoint(startOf(*first), point) && !zkgeSamePoint(endOf(*last), point))
                continue;
            double theirs = 0.0;
            other->elevationAtPoint(point, theirs, true);
            symbol = own > theirs + kElevationTolerance ? 2 : 0;
        }
        return symbol;
    };
    tevbInComponent(data, props->riseDropComponent(), [&] {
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
    // The size unit: the drawing's point display size for this draw, or the fixed unit when
    // it cannot be had.
    double u = kDefaultSizeUnit;
    const ZkDbDatabase* db = pipe->database();
    if (db) tevPointDisplaySize(ctx, db->pdsize(), u);
    const double l = 2.0 * u;
    const double h = 4.0 * u / 3.0;
    ZkGeVector3d perp = perpendicular(d, normal);
    ZkGeVector3d side = ratio > 0 ? perp : -perp;
    // Read from the left of the drawing's current coordinate system: a direction pointing
    // leftwards in it (its angle from the system's x axis, about the system's z axis) mirrors
    // the annotation about the pipe. The system is the world's and the pipe lies in its
    // block: the pipe's direction is taken out to the world, where a reference shows it.
    const ZkGeMatrix3d ucs = db ? db->ucs() : ZkGeMatrix3d();
    // A pipe straight up or down the system's y axis reads from the left unmirrored: a round-off
    // either side of those two angles (the pipe turned away and back) must not flip it.
    const double angle = ucs.getCsXAxis().angleTo(ctx->modelTransform() * d, ucs.getCsZAxis());
    const double tie = 1e-9;
    const bool mirrored = angle > kPi / 2.0 + tie && angle < 3.0 * kPi / 2.0 - tie;
    if (mirrored) {
        perp = -perp;
        side = -side;
    }
    const ZkGePoint3d a = m + perp * (4.0 * u);
    tevbInComponent(data, props->slopeComponent(), [&] {
        ctx->drawPolyline({a + d * l, a - d * l});
        const ZkGePoint3d t = a - d * l;
        const ZkGePoint3d b = t + d * (4.0 * u) + side * l;
        ctx->drawPolyline({t, b});
        ctx->drawPolyline({b - d * h, b, b - side * (0.8 * h) - d * (0.6 * h)});
        // The text only in a drawing that has its default text style.
        ZkDbObjectId textStyle;
        if (tevFindStandardTextStyle(db, textStyle) != Zkad::eOk) return;
        ZkDbMText text;
        text.setNormal(normal);
        text.setLocation(a + side * (0.25 * l) + d * (0.5 * h));
        text.setAttachment(ZkDbMText::kMiddleCenter);
        // The text runs along the pipe, turned about with the mirrored annotation.
        text.setDirection(mirrored ? -d : d);
        text.setTextHeight(h * 0.25);
        text.setContents(slopeText(ratio));
        ctx->drawEntity(&text);
    });
}

// ---------------------------------------------------------------------------------------------
// Filing: the version word only

TEV_VERSION_WORD_FILING(TevbDbDispRepSchematicPipe, TevDbDispRep)

// ---------------------------------------------------------------------------------------------
// Custom segment blocks and broken-connection markers

void TevbDbDispRepSchematicPipe::drawCustomSegmentBlocks(TevbDispRepTDataSchematicPipe* data) {
    const TevbDbDispPropsSchematicPipe* props = propsOf(data);
    if (!props) return;
    const TevbDbSchematicPipe* pipe = data->pipe;
    const ZkGeVector3d normal = data->localToWorld * ZkGeVector3d::kZAxis;
    for (int32_t b = 0; b < props->customSegmentBlockCount(); ++b) {
        const auto* block = TevbCustomSegmentBlock::cast(props->getCustomSegmentBlock(b));
        if (!block) continue;
        tevbInComponent(data, block, [&] {
            for (int32_t i = 0; i < pipe->segmentCount(); ++i)
                if (const std::unique_ptr<ZkGeCurve3d> c = pipe->getSegmentCurve(i))
                    tevbDrawCustomSegmentBlock(data->drawContext, block->drawData(), *c, normal,
                                               1.0, 1.0);
        });
    }
}

void TevbDbDispRepSchematicPipe::drawBrokenConnectionMarkers(TevbDispRepTDataSchematicPipe* data) {
    TevDrawContext* ctx = data->drawContext;
    const TevbDbSchematicPipe* pipe = data->pipe;
    const TevbImpSchematicPipe* imp = pipe ? pipe->getImpForRead() : nullptr;
    ZkDbDatabase* db = pipe ? pipe->database() : nullptr;
    if (!ctx || !imp || !ctx->isWorldDraw() || !tevbGetShowBrokenConnectionMarkers(db)) return;
    const double size = tevbGetConnectionMarkerSize(db);
    std::vector<int32_t> connectors;
    if (imp->getConnectorIndices(connectors) != Zkad::eOk) return;
    auto isFree = [&](int32_t index) {
        std::vector<ZkDbObjectId> joined;
        return imp->getObjectsConnectedAtIndex(index, joined) == Zkad::eOk && joined.empty();
    };
    // Connectors k and k + 2 are the two connections of one end (in the plan and at its
    // elevation).
    for (size_t k = 0; k + 2 < connectors.size(); ++k) {
        const int32_t a = connectors[k], b = connectors[k + 2];
        if (!isFree(a) || !isFree(b)) continue;
        for (int32_t index : {a, b}) {
            ZkGePoint3d point;
            if (imp->getConnectorPoint(index, point) == Zkad::eOk)
                tevbDrawConnectionMarker(ctx, point, &size);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Crossings

namespace {

// The plan box of a pipe's segments (world coordinates); false without segments.
bool planBox(const TevbDbSchematicPipe& pipe, ZkGePoint3d& lo, ZkGePoint3d& hi) {
    TevbCorners corners;
    for (int32_t i = 0; i < pipe.segmentCount(); ++i) {
        const std::unique_ptr<ZkGeCurve3d> c = pipe.getSegmentCurve(i);
        if (!c) continue;
        ZkGePoint3d a, b;
        c->orthoBoundBlock().getMinMaxPoints(a, b);
        corners.take(a, b);
    }
    if (!corners.any) return false;
    lo = corners.low;
    hi = corners.high;
    return true;
}

bool planBoxesMeet(const ZkGePoint3d& alo, const ZkGePoint3d& ahi, const ZkGePoint3d& blo,
                   const ZkGePoint3d& bhi) {
    const double tol = pointTol();
    return alo.x <= bhi.x + tol && blo.x <= ahi.x + tol && alo.y <= bhi.y + tol &&
           blo.y <= ahi.y + tol;
}

} // namespace

// Pipes cross in the plan, mostly at other elevations: each box is the whole column over a plan
// box. The index holds a member of a layout (model or paper space) as it stands and a member of a
// block once per reference that shows it, in world coordinates: for a pipe of a block the plan box
// is carried into the world through each of its references and the column stands over the box of
// the carried box, as it would over the same pipe placed in model space. (Carrying the column
// itself through a tilted reference would tilt it across the whole drawing, every member a
// candidate.) A pipe the index does not hold (a block no reference shows) asks with its own
// column, as a pipe of a layout does.
void TevbDbDispRepSchematicPipe::crossingQueryBoxes(const TevSpatialIndex& index,
                                                    const TevbDbSchematicPipe& pipe,
                                                    std::vector<TevbPlanBox>& boxes) {
    ZkGePoint3d lo, hi;
    if (!planBox(pipe, lo, hi)) return;
    const double column = 1e12;
    auto columnOver = [&](const ZkGePoint3d& a, const ZkGePoint3d& b) {
        boxes.push_back({ZkGePoint3d(a.x, a.y, -column), ZkGePoint3d(b.x, b.y, column)});
    };
    ZkDbDatabase* db = pipe.database();
    std::vector<TevObjectPath> shown;
    if (db && pipe.blockId() != db->modelSpaceId() && pipe.blockId() != db->paperSpaceId())
        index.getPaths(pipe.objectId(), shown);
    if (shown.empty()) {
        columnOver(lo, hi);
        return;
    }
    for (const TevObjectPath& path : shown) {
        if (!path.hasContainers()) {
            columnOver(lo, hi);
            continue;
        }
        const ZkGeMatrix3d m = path.transformOrIdentity();
        TevbCorners corners;
        for (int k = 0; k < 8; ++k) {
            ZkGePoint3d p((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
            p.transformBy(m);
            corners.take(p, p);
        }
        columnOver(corners.low, corners.high);
    }
}

namespace {

// The member index's entries over the pipe's crossing query boxes.
void queryPlanColumns(const TevSpatialIndex& index, const TevbDbSchematicPipe& pipe,
                      std::vector<TevObjectPath>& paths) {
    std::vector<TevbPlanBox> boxes;
    TevbDbDispRepSchematicPipe::crossingQueryBoxes(index, pipe, boxes);
    for (const TevbPlanBox& box : boxes)
        index.queryBox(box.low, box.high, paths);
}

// A pipe's segment curves, the curves its crossings are found on.
TevbCurveList segmentCurves(const TevbDbSchematicPipe& pipe) {
    TevbCurveList curves;
    for (int32_t i = 0; i < pipe.segmentCount(); ++i)
        curves.push_back(pipe.getSegmentCurve(i));
    return curves;
}

// Whether two points are equal in the plan (their heights may differ).
bool samePlanPoint(const ZkGePoint3d& a, const ZkGePoint3d& b) {
    return std::hypot(a.x - b.x, a.y - b.y) <= zkgePointTolAt(a, b);
}

bool isPlanEndOf(const TevbDbSchematicPipe& pipe, const ZkGePoint3d& p) {
    ZkGePoint3d s, e;
    return (pipe.getStartPoint(s) == Zkad::eOk && samePlanPoint(s, p)) ||
           (pipe.getEndPoint(e) == Zkad::eOk && samePlanPoint(e, p));
}

} // namespace

void TevbDbDispRepSchematicPipe::computeCrossings(TevbDispRepTDataSchematicPipe* data) {
    data->crossings.clear();
    const TevbDbSchematicPipe* pipe = data->pipe;
    if (!pipe || !data->style) return;
    const int mode = data->style->crossingMode();
    const double width = data->style->crossingWidth();
    // Mode 0 takes no crossing at all.
    if (mode == 0) return;
    ZkDbDatabase* db = pipe->database();
    TessalyServices* tessaly = TessalyServices::instance();
    TevbDatabaseDataTessaly* tdata = db && tessaly ? tessaly->getDatabaseData(db) : nullptr;
    TevSpatialIndex* index = tdata ? tdata->getMemberIndex() : nullptr;
    ZkGePoint3d lo, hi;
    if (!index || !planBox(*pipe, lo, hi)) return;
    std::vector<TevObjectPath> paths;
    queryPlanColumns(*index, *pipe, paths);
    std::vector<ZkDbObjectId> seen;
    for (const TevObjectPath& path : paths) {
        if (std::find(seen.begin(), seen.end(), path.leaf) != seen.end()) continue;
        seen.push_back(path.leaf);
        const bool self = path.leaf == pipe->objectId();
        std::optional<ZkDbObjectPointer<TevbDbSchematicPipe>> open;
        const TevbDbSchematicPipe* other = pipe;
        if (!self) {
            open.emplace(path.leaf, ZkDb::kForRead);
            if (!*open) continue;
            other = open->object();
        }
        if (other->ownerId() != pipe->ownerId() || !tevIsLayerDisplayed(other)) continue;
        ZkGePoint3d olo, ohi;
        if (!planBox(*other, olo, ohi) || !planBoxesMeet(lo, hi, olo, ohi)) continue;
        int otherMode = 0;
        double otherWidth = 0.0;
        if (!self) {
            ZkDbObjectPointer<TevbDbSchematicPipeStyle> style(other->getStyleId(), ZkDb::kForRead);
            if (style) {
                otherMode = style->crossingMode();
                otherWidth = style->crossingWidth();
            }
            if (mode != 1 && otherMode != 2) continue;
        }
        std::vector<ZkGePoint3d> ends;
        if (self) pipe->getEndPoints(ends);
        const TevbCurveList own = segmentCurves(*pipe);
        std::vector<ZkGePoint3d> points;
        const TevbCurveList theirs = self ? TevbCurveList() : segmentCurves(*other);
        tevbCollectCrossingPoints(own, self ? own : theirs, self, points,
                                  TevbCrossingRules::pipes(ZkGeVector3d::kXAxis));
        for (const ZkGePoint3d& p : points) {
            if (isPlanEndOf(*other, p) || isPlanEndOf(*pipe, p)) continue;
            if (self) {
                // A pipe crossing itself: a gap of its own kind, but not at its joints.
                if (std::none_of(ends.begin(), ends.end(),
                                 [&p](const ZkGePoint3d& q) { return samePlanPoint(q, p); }))
                    data->crossings.push_back({p, width, mode});
                continue;
            }
            double mine = 0.0, theirs = 0.0;
            pipe->elevationAtPoint(p, mine, true);
            other->elevationAtPoint(p, theirs, true);
            // The higher pipe lies in front; at one height the one drawn later.
            TevbCrossingRule rule;
            rule.ownMode = mode;
            rule.ownSize = width;
            rule.otherStyled = true;
            rule.otherMode = otherMode;
            rule.otherSize = otherWidth;
            if (std::fabs(mine - theirs) <= pointTol())
                rule.otherDrawsFirst = tevbDrawOrderBefore(other->objectId(), pipe->objectId());
            else if (theirs < mine)
                rule.otherPriority = 1;
            else
                rule.ownPriority = 1;
            std::vector<TevbCleanupRecord> records;
            tevbAddCrossingRecord(rule, p, {}, records);
            for (const TevbCleanupRecord& r : records)
                data->crossings.push_back({r.point, r.size, r.mode});
        }
    }
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::applyCrossings(
    const RunnelCurveList& in, RunnelCurveList& out, const std::vector<TevbPipeCrossing>& crossings,
    double layoutScale, double styleWidth, const ZkGeVector3d& normal, const ZkGeVector3d& xAxis) {
    std::vector<TevbCleanupRecord> records;
    for (const TevbPipeCrossing& c : crossings)
        records.push_back({c.point, c.width, c.kind});
    TevbCurveList curves;
    for (const std::unique_ptr<ZkGeCurve3d>& c : in)
        if (c) curves.push_back(c->copy());
    out.clear();
    if (curves.empty()) return Zkad::eOk;
    return tevbApplyCleanupRecords(records, std::move(curves), out, layoutScale, styleWidth,
                                   normal.normal(), TevbCrossingRules::pipes(xAxis));
}

// ---------------------------------------------------------------------------------------------
// Grips and stretch points

namespace {

// Moves the listed points of a pipe by the offset (in the pipe's plane). Numbering: index 0 the
// first segment's start; then per segment, when withMiddles, its middle, and its end. A
// straight segment's middle selects both its ends; an arc's middle only the arc's middle.
Zkad::ErrorStatus movePipePoints(TevbDbSchematicPipe* pipe, const std::vector<int>& indices,
                                 const ZkGeVector3d& offset, bool withMiddles) {
    if (offset.length() <= pointTol()) return Zkad::eDegenerateGeometry;
    const TevbImpSchematicPipe* imp = pipe->getImpForRead();
    if (!imp) return Zkad::eInvalidInput;
    const ZkGeMatrix3d toWorld = imp->pipeToWorld();
    const ZkGeVector3d normal = (toWorld * ZkGeVector3d::kZAxis).normal();
    const ZkGeVector3d move = offset - normal * offset.dotProduct(normal);
    if (move.length() <= pointTol()) return Zkad::eDegenerateGeometry;
    const int32_t n = pipe->segmentCount();
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    for (int32_t i = 0; i < n; ++i)
        curves.push_back(pipe->getSegmentCurve(i));
    auto midOf = [](const ZkGeCurve3d& c) {
        ZkGeInterval r;
        c.getInterval(r);
        return c.evalPoint((r.lowerBound() + r.upperBound()) / 2.0);
    };
    // The selected points.
    std::vector<ZkGePoint3d> selected;
    for (int index : indices) {
        if (index < 0) continue;
        if (index == 0) {
            if (n > 0 && curves[0]) selected.push_back(startOf(*curves[0]));
            continue;
        }
        const int per = withMiddles ? 2 : 1;
        const int32_t seg = (index - 1) / per;
        if (seg >= n || !curves[static_cast<size_t>(seg)]) continue;
        const ZkGeCurve3d& c = *curves[static_cast<size_t>(seg)];
        const bool middle = withMiddles && (index - 1) % per == 0;
        if (!middle) {
            selected.push_back(endOf(c));
        } else if (c.isKindOf(ZkGe::kCircArc3d)) {
            selected.push_back(midOf(c));
        } else {
            selected.push_back(startOf(c));
            selected.push_back(endOf(c));
        }
    }
    auto isSelected = [&selected](const ZkGePoint3d& p) {
        return std::any_of(selected.begin(), selected.end(),
                           [&p](const ZkGePoint3d& q) { return zkgeSamePoint(q, p); });
    };
    Zkad::ErrorStatus result = Zkad::eOk;
    for (int32_t i = 0; i < n; ++i) {
        const ZkGeCurve3d* c = curves[static_cast<size_t>(i)].get();
        const TevbGeCurve* record = pipe->getSegment(i);
        if (!c || !record) continue;
        const bool arc = c->isKindOf(ZkGe::kCircArc3d);
        ZkGePoint3d s = startOf(*c), e = endOf(*c), m = midOf(*c);
        int moved = 0;
        if (isSelected(s)) moved |= 1;
        if (isSelected(e)) moved |= 2;
        if (arc && isSelected(m)) moved |= 4;
        if (!moved) continue;
        if (moved & 1) s = s + move;
        if (moved & 2) e = e + move;
        if (moved & 4) m = m + move;
        if (zkgeSamePoint(s, e)) continue;
        const ZkGeVector3d own = (toWorld * record->getNormal()).normal();
        std::unique_ptr<ZkGeCurve3d> rebuilt;
        ZkGeVector3d up = own;
        if (!arc) {
            const ZkGeVector3d dir = (e - s).normal();
            if (!dir.isPerpendicularTo(own)) up = dir.crossProduct(dir.perpVector()).normal();
            rebuilt = std::make_unique<ZkGeLineSeg3d>(s, e);
        } else {
            ZkGePoint3d through = m;
            // With one end moved, the arc keeps its direction at the end that stayed.
            if ((moved & 3) == 1 || (moved & 3) == 2) {
                ZkGeInterval r;
                c->getInterval(r);
                const ZkGePoint3d near = (moved & 3) == 1 ? c->evalPoint(r.upperBound() - 0.0001)
                                                          : c->evalPoint(r.lowerBound() + 0.0001);
                through = near;
            }
            if (zkgeSamePoint(through, s) || zkgeSamePoint(through, e) ||
                ((through - s).crossProduct(e - s)).length() <= pointTol() * (e - s).length())
                continue;
            ZkGe::ErrorCondition error = ZkGe::kOk;
            auto arcCurve = std::make_unique<ZkGeCircArc3d>();
            arcCurve->set(s, through, e, error);
            if (error != ZkGe::kOk) continue;
            if (!arcCurve->normal().isParallelTo(own)) up = arcCurve->normal();
            rebuilt = std::move(arcCurve);
        }
        const Zkad::ErrorStatus es = pipe->setSegment(rebuilt, up, i);
        if (es != Zkad::eOk) result = es;
    }
    return result;
}

} // namespace

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::moveGripPointsAt(ZkDbEntity* obj,
                                                               const std::vector<int>& indices,
                                                               const ZkGeVector3d& offset) {
    TevbDbSchematicPipe* pipe = TevbDbSchematicPipe::cast(obj);
    if (!pipe) return Zkad::eInvalidInput;
    return movePipePoints(pipe, indices, offset, true);
}

Zkad::ErrorStatus TevbDbDispRepSchematicPipe::moveStretchPointsAt(ZkDbEntity* obj,
                                                                  const std::vector<int>& indices,
                                                                  const ZkGeVector3d& offset) {
    TevbDbSchematicPipe* pipe = TevbDbSchematicPipe::cast(obj);
    if (!pipe) return Zkad::eInvalidInput;
    return movePipePoints(pipe, indices, offset, false);
}

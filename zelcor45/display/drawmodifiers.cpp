// The draws of modifiers, layout data, blocks and connectors.
#include "zelcor45/display/disprep.h"
#include "zelcor45/display/drawbody.h"
#include "zelcor45/display/drawhelpers.h"

#include "tevbase/geo.h"
#include "tevbase/profile.h"
#include "tevdisplay/stream.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/block.h"
#include "zelcor45/objects/connector.h"
#include "zelcor45/objects/layoutdata.h"
#include "zelcor45/objects/modcutplane.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/modpath.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/pointtol.h"

#include <memory>

// --- modifiers ------------------------------------------------------------------------------

bool TevbDbDispRepColModifier::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    // An object that is not a modifier fails the cast and returns false; a modifier without a body
    // draws nothing but still returns true.
    const auto* modifier = TevbDbColModifier::cast(drawnObjectOf(data));
    if (!modifier) return false;
    std::unique_ptr<ZelcorAcisBody> body = modifier->body();
    if (body) {
        // The body is handed over by move and is empty after the next call. Push and pop sit in
        // the same branch, so the colour stack stays balanced when there is no body.
        stream->pushColor(9);
        tevbColDrawBody(stream, std::move(body));
        stream->popColor();
    }
    return true;
}

namespace {

// A snapshot of one cut plane, read by tipsOf for the draw and for both grip methods, so that they
// agree on which tips exist. A tip is an axis end plus the normal at that end.
struct CutPlaneTips {
    int mode = 0;
    ZkGePoint3d a, b;
    ZkGeVector3d startNormal, endNormal;
    // Mode 2 shows both normals, mode 0 the start's alone, every other mode the end's alone.
    bool showsStart() const { return mode == 0 || mode == 2; }
    bool showsEnd() const { return mode != 0; }
};

// The cut plane's mode, the ends of its axis and its normals; false without an axis line.
bool tipsOf(const TevbDbColModCutPlane* cut, CutPlaneTips& tips) {
    // The line is owned here and freed on return, so its ends are copied into tips. Without a line
    // tips keeps its defaults and must not be used.
    std::unique_ptr<ZkGeLineSeg3d> axis = cut->axisLine();
    if (!axis) return false;
    tips.mode = cut->cutMode();
    tips.a = axis->startPoint();
    tips.b = axis->endPoint();
    tips.startNormal = cut->startNormal();
    tips.endNormal = cut->endNormal();
    return true;
}

} // namespace

bool TevbDbDispRepColModCutPlane::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    // The modifier's own body comes first and its result is ignored: a cut plane without an axis
    // still shows its body, although this draw then returns false.
    TevbDbDispRepColModifier::draw(stream, data);
    const auto* cut = TevbDbColModCutPlane::cast(drawnObjectOf(data));
    CutPlaneTips tips;
    if (!cut || !tipsOf(cut, tips)) return false;
    stream->pushColor(8);
    // The drawn lines end exactly where getGripPoints puts the grips; change the two together.
    if (tips.showsStart())
        stream->drawLineSeg3d(ZkGeLineSeg3d(tips.a, tips.a + tips.startNormal), 0);
    if (tips.showsEnd()) stream->drawLineSeg3d(ZkGeLineSeg3d(tips.b, tips.b + tips.endNormal), 0);
    stream->popColor();
    return true;
}

// Appends the start tip before the end tip, and moveGripPointsAt reads its indices in that order.
// Mode 2 gives grip 0 at the start and grip 1 at the end; mode 1 gives one grip, at the end.
// Without an axis nothing is appended and the result is still eOk.
Zkad::ErrorStatus TevbDbDispRepColModCutPlane::getGripPoints(const ZkDbEntity* obj,
                                                             std::vector<ZkGePoint3d>& points) const {
    const auto* cut = TevbDbColModCutPlane::cast(obj);
    CutPlaneTips tips;
    if (!cut || !tipsOf(cut, tips)) return Zkad::eOk;
    if (tips.showsStart()) points.push_back(tips.a + tips.startNormal);
    if (tips.showsEnd()) points.push_back(tips.b + tips.endNormal);
    return Zkad::eOk;
}

// Moves one tip by changing its normal; the axis stays as it is. Just the first index counts, and
// an empty list is taken as grip 0.
Zkad::ErrorStatus TevbDbDispRepColModCutPlane::moveGripPointsAt(ZkDbEntity* obj,
                                                                const std::vector<int>& indices,
                                                                const ZkGeVector3d& offset) {
    auto* cut = TevbDbColModCutPlane::cast(obj);
    CutPlaneTips tips;
    if (!cut || !tipsOf(cut, tips)) return Zkad::eOk;
    // Grip 0 is the start tip only where the start is shown; elsewhere it is the end tip, and
    // the end normal is the one that follows it.
    const int first = indices.empty() ? 0 : indices.front();
    // The axis end cancels out, leaving the old normal plus the offset: (0,0,1) moved by (0.5,0,0)
    // becomes (0.5,0,1). It is not brought to unit length here.
    if (first != 0 || !tips.showsStart())
        cut->setEndNormal((tips.b + tips.endNormal + offset) - tips.b);
    else
        cut->setStartNormal((tips.a + tips.startNormal + offset) - tips.a);
    return Zkad::eOk;
}

// --- layout data ----------------------------------------------------------------------------

bool TevbDbDispRepColLayoutData::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* layout = TevbDbColLayoutData::cast(drawnObjectOf(data));
    if (!layout) return false;
    stream->pushColor(4);
    // The fixed radius stays for a stream whose class does not derive from the graphics stream
    // class; other streams, and those without a class, get the view-relative size.
    double r = 0.05;
    const ZkRxClass* cls = stream->isA();
    if (!cls || cls->isDerivedFrom(tevGraphicsStreamClass())) r = tevbViewRelativeSize(stream);
    const ZkGeVector3d n = layout->normal();
    // The view-relative size can be zero or negative, for instance with such a point size and no
    // viewport; no circle is drawn then.
    auto circle = [&](const ZkGePoint3d& c, double radius) {
        if (radius > 0.0) stream->drawCircArc3d(ZkGeCircArc3d(c, n, radius));
    };
    if (layout->isFreePoint()) {
        circle(layout->freePoint(), r);
    } else {
        std::vector<ZkGePoint3d> pts;
        layout->layoutPoints(pts);
        ZkGePoint3d anchor;
        // The anchor is compared with the points only if anchorPoint succeeded.
        const bool anchored = layout->anchorPoint(anchor) == Zkad::eOk;
        // Points are numbered from 1 and the four segment numbers follow. With three points, the
        // points take 1 to 3 and the segments 4 to 7; if segment2 is missing, segment3 still has
        // 6.
        int marker = 1;
        for (const ZkGePoint3d& p : pts) {
            stream->pushMarker(marker++);
            // The anchor gets a second, larger ring under the same marker as its point, so both
            // circles belong to one number.
            if (anchored && zkgeSamePoint(p, anchor)) circle(p, 1.5 * r);
            circle(p, r);
            stream->popMarker();
        }
        const std::unique_ptr<ZkGeLineSeg3d> segments[] = {layout->segment1(), layout->segment2(),
                                                           layout->segment3(), layout->segment4()};
        for (const auto& segment : segments) {
            if (segment) {
                stream->pushMarker(marker);
                stream->drawCurve3d(*segment);
                stream->popMarker();
            }
            ++marker; // a missing segment leaves its number unused
        }
    }
    stream->popColor();
    return true;
}

// --- block ----------------------------------------------------------------------------------

bool TevbDbDispRepColBlock::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* block = TevbDbColBlock::cast(drawnObjectOf(data));
    if (!block) return false;
    const ZkDbObjectId id = block->blockId();
    {
        // Opened just to see whether the record can be read; the inner scope ends the pointer's
        // life before drawBlock gets the id. A record that does not open draws nothing and counts
        // as drawn.
        ZkDbObjectPointer<ZkDbBlockTableRecord> record(id, ZkDb::kForRead);
        if (!record) return true;
    }
    stream->drawBlock(id, 0);
    return true;
}

Zkad::ErrorStatus TevbDbDispRepColBlock::getGripPoints(const ZkDbEntity* obj,
                                                       std::vector<ZkGePoint3d>& points) const {
    if (const auto* block = TevbDbColBlock::cast(obj)) points.push_back(block->location());
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepColBlock::moveGripPointsAt(ZkDbEntity* obj,
                                                          const std::vector<int>& /*indices*/,
                                                          const ZkGeVector3d& offset) {
    // Tested before the object is touched, so a zero move never asks for write access.
    if (offset.isZeroLength()) return Zkad::eDegenerateGeometry;
    auto* block = TevbDbColBlock::cast(obj);
    if (!block) return Zkad::eOk;
    // The indices are ignored because the block has a single grip, its location. The move needs
    // the implementation object for write; without it the location stays unchanged.
    TevImpGeo* geo = block->impForWrite<TevImpGeo>();
    if (!geo) return Zkad::eWasNotOpen;
    geo->setLocation(block->location() + offset);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbDbDispRepColBlock::getOsnapPoints(const ZkDbEntity* obj, int /*snapMode*/,
                                                        std::vector<ZkGePoint3d>& points) const {
    const auto* block = TevbDbColBlock::cast(obj);
    if (!block) return Zkad::eOk;
    const ZkGePoint3d at = block->location();
    // The list may already hold points from elsewhere. The location is added once, so a repeated
    // call with the same list adds nothing.
    for (const ZkGePoint3d& p : points)
        if (zkgeSamePoint(p, at)) return Zkad::eOk;
    points.push_back(at);
    return Zkad::eOk;
}

// --- connector ------------------------------------------------------------------------------

namespace {

// Where the connector sits: at its end of its modifier's axis.
ZkGePoint3d connectorLocation(const TevbDbColConnector* connector) {
    const TevbImpColConnector* imp = connector->getImpForRead();
    return imp ? imp->location() : connector->location();
}

} // namespace

bool TevbDbDispRepColConnector::draw(TevStreamZkad* stream, TevDispRepTData* data) {
    const auto* connector = TevbDbColConnector::cast(drawnObjectOf(data));
    if (!connector) return false;
    const ZkGePoint3d l = connectorLocation(connector);
    // Profile and work plane are opened one after the other, and each is closed as soon as its
    // values are copied, before any test that can return. If either does not open, the direction
    // line is not drawn either.
    TevbDbColProfile* profile = nullptr;
    if (TevbDbColProfile::openAndCast(profile, connector->profileId(), ZkDb::kForRead) !=
        Zkad::eOk)
        return false;
    const ZkDbObjectId workPlaneId = profile->workPlaneId();
    std::unique_ptr<TevProfile> shape = profile->profileShape(true, ZkGeMatrix2d());
    profile->close();
    if (workPlaneId.isNull() || !shape) return false;
    TevbDbColWorkPlane* plane = nullptr;
    if (TevbDbColWorkPlane::openAndCast(plane, workPlaneId, ZkDb::kForRead) != Zkad::eOk)
        return false;
    const ZkGeMatrix3d m = plane->matrix();
    plane->close();

    // The frame at the connector: the work plane's axes for an extrusion or a transition; for
    // a path, its direction as Z, mirrored in X at the path's end.
    ZkGeVector3d x, y, z;
    // A modifier that does not open is no failure: the axes stay unset, the profile is skipped and
    // the direction line is still drawn.
    TevbDbColModifier* modifier = nullptr;
    if (TevbDbColModifier::openAndCast(modifier, connector->modifierId(), ZkDb::kForRead) ==
        Zkad::eOk) {
        if (TevbDbColModExtrusion::cast(modifier) || TevbDbColModTransition::cast(modifier)) {
            x = ZkGeVector3d::kXAxis;
            y = ZkGeVector3d(0, 1, 0);
            z = ZkGeVector3d::kZAxis;
            x.transformBy(m);
            y.transformBy(m);
            z.transformBy(m);
        } else if (TevbDbColModPath::cast(modifier)) {
            // Y is Z cross X, which makes the frame right-handed: Z (0,0,1) with X (1,0,0) gives Y
            // (0,1,0). Y is computed before X is negated, so at end 2 the flip mirrors the profile
            // instead of turning it.
            z = connector->direction();
            x = z.perpVector();
            y = z.crossProduct(x);
            if (connector->connectionEnd() == 2) x = -x;
        }
        modifier->close();
    }
    // A modifier that gives no frame draws no profile: a collapsed frame must not reach the
    // stream.
    if (!x.isZeroLength() && !y.isZeroLength() && !z.isZeroLength()) {
        // Maps the origin to l and the world axes to x, y and z, so a profile point (1,0,0) lands
        // at l + x.
        const ZkGeMatrix3d frame = ZkGeMatrix3d::alignCoordSys(
            ZkGePoint3d::kOrigin, ZkGeVector3d::kXAxis, ZkGeVector3d(0, 1, 0), ZkGeVector3d::kZAxis,
            l, x, y, z);
        // The profile is shown at a quarter of its size: a width of 4 is drawn as 1.
        tevProfileScale(shape.get(), 0.25, 0.25);
        stream->pushTransform(frame);
        tevProfileDraw(shape.get(), stream);
        stream->popTransform();
    }
    // Drawn after the pop because l and the direction are already in world coordinates.
    stream->drawLine3d(l, l + connector->direction());
    return true;
}

Zkad::ErrorStatus TevbDbDispRepColConnector::getOsnapPoints(const ZkDbEntity* obj, int /*snapMode*/,
                                                            std::vector<ZkGePoint3d>& points) const {
    if (const auto* connector = TevbDbColConnector::cast(obj))
        points.push_back(connectorLocation(connector));
    return Zkad::eOk;
}

/*
 * Answers what displays ask about fittings and their definitions, and shortens or lengthens a
 * run's path where it meets a takeoff fitting. Each question opens the object, looks up the member
 * kind of its class and lets that kind answer. For an end gap, the member supplies the joined
 * objects and its end points, the first joined object gives the gap at that point, and the
 * caller's curve is then changed in place.
 */
#include "tessaly45/family/endgap.h"

#include "tessaly45/family/memberkind.h"
#include "tessaly45/member/member.h"
#include "tevmodeler/body.h"
#include "zk/db/object.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

#include <vector>

namespace {

// Opens id for read and hands the object and its kind to ask; the open's status when it does
// not open.
template <class Ask> Zkad::ErrorStatus askKindOf(const ZkDbObjectId& id, Ask ask) {
    // The object stays open only while ask runs, so ask must not keep the references it is given.
    ZkDbObjectPointer<ZkDbObject> object(id, ZkDb::kForRead);
    if (!object) return object.openStatus();
    return ask(tevbMemberKindOf(*object.object()), *object.object());
}

// Trims a line segment or circular arc at one end by amount (negative: lengthens it). False,
// and the curve untouched, for another kind of curve or a trim that leaves nothing.
bool trimEnd(ZkGeCurve3d& curve, int end, double amount) {
    if (curve.type() != ZkGe::kLineSeg3d && curve.type() != ZkGe::kCircArc3d) return false;
    ZkGeInterval range;
    curve.getInterval(range);
    double lo = range.lowerBound(), hi = range.upperBound();
    if (end == 0)
        lo = curve.paramAtLength(lo, amount, true);
    else
        hi = curve.paramAtLength(hi, amount, false);
    // Only the local bounds have moved so far, so returning here leaves the curve as it was. The
    // negated test also catches a bound that is not a number.
    if (!(hi > lo)) return false;
    if (curve.type() == ZkGe::kLineSeg3d) {
        auto& line = static_cast<ZkGeLineSeg3d&>(curve);
        // Both points are taken before set changes the line they are evaluated on.
        const ZkGePoint3d a = line.evalPoint(lo), b = line.evalPoint(hi);
        if (zkgeSamePoint(a, b)) return false;
        line.set(a, b);
        return true;
    }
    static_cast<ZkGeCircArc3d&>(curve).setAngles(lo, hi);
    return true;
}

} // namespace

bool tevbIsFitting(const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbObject> object(id, ZkDb::kForRead);
    return object && tevbMemberKindOf(*object.object()).isFitting(*object.object());
}

Zkad::ErrorStatus tevbFittingTakeoffGap(const ZkDbObjectId& id, const ZkGePoint3d& point,
                                        bool& usesTakeoff, double& gap) {
    usesTakeoff = false;
    gap = 0.0;
    return askKindOf(id, [&](const TevbMemberKind& kind, const ZkDbObject& fitting) {
        return kind.takeoffGap(fitting, point, usesTakeoff, gap);
    });
}

Zkad::ErrorStatus tevbFittingDefExtent(const ZkDbObjectId& id, double& extentX) {
    extentX = 0.0;
    return askKindOf(id, [&](const TevbMemberKind& kind, const ZkDbObject& definition) {
        return kind.definitionExtent(definition, extentX);
    });
}

Zkad::ErrorStatus tevbFittingDefConnectionProfile(const ZkDbObjectId& defId, int32_t connection,
                                                  ZkDbObjectId& profileDefId) {
    // No preset here: when the definition does not open, profileDefId keeps the caller's value.
    return askKindOf(defId, [&](const TevbMemberKind& kind, const ZkDbObject& definition) {
        return kind.connectionProfile(definition, connection, profileDefId);
    });
}

Zkad::ErrorStatus tevbFittingDefStyleDimension(const ZkDbObjectId& defId, bool& styleOpened,
                                               double& value) {
    styleOpened = false;
    value = 0.0;
    return askKindOf(defId, [&](const TevbMemberKind& kind, const ZkDbObject& definition) {
        return kind.definitionStyleDimension(definition, styleOpened, value);
    });
}

Zkad::ErrorStatus tevbFittingDefFirstSegmentLength(const ZkDbObjectId& defId, double& length) {
    length = 0.0;
    return askKindOf(defId, [&](const TevbMemberKind& kind, const ZkDbObject& definition) {
        return kind.definitionFirstSegmentLength(definition, length);
    });
}

Zkad::ErrorStatus tevbFittingDefBody(const ZkDbObjectId& defId, Facetmodeler::Body& body) {
    body.init();
    const Zkad::ErrorStatus es =
        askKindOf(defId, [&](const TevbMemberKind& kind, const ZkDbObject& definition) {
            return kind.definitionBody(definition, body);
        });
    // Drops whatever a kind had built before it failed.
    if (es != Zkad::eOk) body.init();
    return es;
}

Zkad::ErrorStatus tevbApplyEndGap(TevbDbBuildingServiceMember* member, ZkGeCurve3d* path, int end,
                                  double extra) {
    if (!member || !path || (end != 0 && end != 1)) return Zkad::eInvalidInput;
    std::vector<ZkDbObjectId> joined;
    if (member->getObjectsConnectedAtIndex(end + 1, joined) != Zkad::eOk)
        return Zkad::eInvalidInput;
    if (joined.empty()) return Zkad::eOk;
    std::vector<ZkGePoint3d> ends;
    if (member->getEndPoints(ends) != Zkad::eOk || ends.empty()) return Zkad::eInvalidInput;
    // The point tells the fitting which of its connections this end meets.
    const ZkGePoint3d& point = end == 0 ? ends.front() : ends.back();
    bool usesTakeoff = false;
    double gap = 0.0;
    Zkad::ErrorStatus es = tevbFittingTakeoffGap(joined.front(), point, usesTakeoff, gap);
    if (es != Zkad::eOk) return es;
    // With a takeoff length of 3, a main length of 2 and extra 0.5, the path loses 1.5. The trim's
    // result is not passed on, so a curve it leaves alone still gives eOk.
    if (usesTakeoff) trimEnd(*path, end, gap + extra);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbApplyEndGapEitherEnd(TevbDbBuildingServiceMember* member, ZkGeCurve3d* path) {
    Zkad::ErrorStatus first = Zkad::eOk;
    for (int end = 0; end < 2; ++end) {
        const Zkad::ErrorStatus es = tevbApplyEndGap(member, path, end, 0.0);
        // A failure at the start does not stop the loop, so the path may have been trimmed at the
        // other end even when an error is returned.
        if (es != Zkad::eOk && es != Zkad::eWrongObjectType && first == Zkad::eOk) first = es;
    }
    return first;
}

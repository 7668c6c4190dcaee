#pragma once

#include "tessaly45/family/labelgaps.h"
#include "tessaly45/family/memberdisplay.h"
#include "tessaly45/geometry/crossingcleanup.h"
#include "tessaly45/geometry/displayorder.h"
#include "tessaly45/graph/graph.h"
#include "tevbase/layershown.h"
#include "tevbase/dbpair.h"
#include "tevbase/dictrecord.h"
#include "tevdisplay/drawcontext.h"
#include "tevdisplay/dispprops.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/tol.h"
#include "zk/ge/pointtol.h"

#include <cstdint>
#include <vector>

// What the displays of drawn lines that break at their crossings (wires, schematic lines)
// share over the member display (memberdisplay.h): the per-draw data every such draw fills and
// the representation's class answers.

// The curve questions both line displays ask of their pieces (each display names them into
// its own file with a using-directive).
namespace tevbline {

inline double pointTol() {
    return ZkGeContext::gTol.equalPoint();
}

inline ZkGeInterval intervalOf(const ZkGeCurve3d& c) {
    ZkGeInterval i;
    c.getInterval(i);
    return i;
}

inline ZkGePoint3d startOf(const ZkGeCurve3d& c) {
    return c.evalPoint(intervalOf(c).lowerBound());
}

inline ZkGePoint3d endOf(const ZkGeCurve3d& c) {
    return c.evalPoint(intervalOf(c).upperBound());
}

inline bool isLine(const ZkGeCurve3d& c) {
    return c.isKindOf(ZkGe::kLineSeg3d);
}

inline bool isArc(const ZkGeCurve3d& c) {
    return c.isKindOf(ZkGe::kCircArc3d);
}

// How a line's path meets the view: 0 its normal along the view, 1 its start tangent along it,
// 2 its normal across it, 3 other (also a start tangent no longer than tangentTol).
inline int32_t orientationOf(const ZkGeCurve3d& path, const ZkGeVector3d& normal,
                             const ZkGeVector3d& view, double tangentTol) {
    const ZkGeVector3d tangent = path.firstDeriv(intervalOf(path).lowerBound());
    if (tangent.length() <= tangentTol) return 3;
    if (tangent.isParallelTo(view)) return 1;
    if (normal.isParallelTo(view)) return 0;
    if (normal.isPerpendicularTo(view)) return 2;
    return 3;
}

} // namespace tevbline

// The lines whose crossings break line (its curves own, its style style): its neighbours in the
// clean-up collection cleanupName that open, share its owner and lie on a displayed layer, then
// line itself. For each whose curves (curvesOf, line's own for itself) cross own seen from
// above: visit(other, otherCurves, otherStyle, rule, points), otherStyle null when another
// line's style does not open, the rule's other priority the last one that opened (line's own
// before any).
template <class Member, class Style, class CurvesOf, class Visit>
void tevbVisitLineCrossings(const Member* line, const Style* style, const char* cleanupName,
                            const TevbCurveList& own, CurvesOf curvesOf, Visit visit) {
    std::vector<ZkDbObjectId> candidates;
    if (TevbRgGraphManager* manager = tevbGraphManagerOf(line->database(), false))
        tevbGraphNeighbours(*manager, line, cleanupName, candidates);
    candidates.push_back(line->objectId());
    const uint16_t p = style->getCrossingPriority();
    uint16_t q = p;
    for (const ZkDbObjectId& id : candidates) {
        const bool self = id == line->objectId();
        ZkDbObjectPointer<Member> opened(self ? ZkDbObjectId() : id, ZkDb::kForRead);
        const Member* other = line;
        if (!self) {
            if (!opened) continue;
            other = opened.object();
            if (other->ownerId() != line->ownerId() || !tevIsLayerDisplayed(other)) continue;
        }
        const TevbCurveList theirs = self ? TevbCurveList() : curvesOf(other);
        const TevbCurveList& xs = self ? own : theirs;
        if (xs.empty()) continue;
        std::vector<ZkGePoint3d> points;
        if (tevbCollectCrossingPoints(own, xs, self, points) != Zkad::eOk || points.empty())
            continue;
        ZkDbObjectPointer<Style> otherStyle(self ? ZkDbObjectId() : other->getStyleId(),
                                            ZkDb::kForRead);
        if (otherStyle) q = otherStyle->getCrossingPriority();
        const Style* xStyle = self ? style : otherStyle.object();
        TevbCrossingRule rule;
        rule.ownMode = style->getCrossingMode();
        rule.ownSize = style->getCrossingSize();
        rule.ownPriority = p;
        rule.otherPriority = q;
        rule.self = self;
        rule.otherStyled = xStyle != nullptr;
        rule.otherMode = xStyle ? xStyle->getCrossingMode() : 0;
        rule.otherSize = xStyle ? xStyle->getCrossingSize() : 0.0;
        rule.otherDrawsFirst = !self && tevbDrawOrderBefore(other->objectId(), line->objectId());
        visit(other, xs, xStyle, rule, points);
    }
}

// One draw of one line, from beginDraw to endDraw (the member drawn is the derived data's),
// with its style of class Style and its system definition open for read.
template <class Style> class TevbLineDrawData : public TevbMemberDrawData<Style, TevDbDictRecord> {
public:
    ZkGeMatrix3d localToWorld;
    ZkGeMatrix3d worldToLocal;
    // 0 normal along the view, 1 tangent along it, 2 normal across it, 3 other.
    int32_t orientation = 0;
    std::vector<TevbCleanupRecord> cleanupRecords;

    // The line's normal: the z axis of localToWorld (+Z when that has no length).
    ZkGeVector3d frameNormal() const {
        ZkGePoint3d o;
        ZkGeVector3d x, y, z;
        localToWorld.getCoordSystem(o, x, y, z);
        return z.length() > 0 ? z.normal() : ZkGeVector3d::kZAxis;
    }

    // The lines' crossing rules for this draw: a hop measured as the line is shown through the
    // draw's block transform.
    TevbCrossingRules crossingRules() const {
        return TevbCrossingRules::lines(this->drawContext ? this->drawContext->modelTransform()
                                                          : ZkGeMatrix3d());
    }

protected:
    TevbLineDrawData() { cleanupRecords.reserve(8); }
};

// The representation of one line class (Member) in every view, drawing with Props and Data;
// the line's system definition is of class SystemDef. Files its version word only (versions 30
// to 45).
template <class Derived, class Member, class Props, class Data, class SystemDef>
class TevbLineDispRep : public TevbMemberDispRep<Member, Data> {
public:
    static Zkad::ErrorStatus openAndCast(Derived*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                         bool openErased = false) {
        return tevOpenAndCast(out, id, mode, openErased);
    }
    ZkRxClass* getDisplayPropsClass() const override { return Props::desc(); }
    // A line: it and its style; a style of the line's class or a system definition of
    // SystemDef's: itself (tevbCollectStyledOwners).
    void collectDisplayPropsOwners(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                                   std::vector<std::string>& names) const override {
        tevbCollectStyledOwners<Member, std::remove_pointer_t<decltype(Data::style)>, SystemDef>(
            obj, ids, names);
    }
    // The draw's data (null for data of another class) and its display properties (null without
    // data, or for properties of another class).
    static Data* lineData(TevDispRepTData* base) { return Data::cast(base); }
    static const Props* lineProps(const Data* data) {
        return data ? Props::cast(data->displayProps) : nullptr;
    }
    // Node snaps (mode 4): the line's end points; 3 for an object of another class.
    Zkad::ErrorStatus nodeSnapPoints(const Member& line,
                                     std::vector<ZkGePoint3d>& points) const override {
        line.getEndPoints(points);
        return Zkad::eOk;
    }

    // The curves broken at the draw's clean-up records (Derived's applyCleanup on copies of
    // them); left whole without records or when the break answers other than 0.
    void breakAtCleanupRecords(Data* data, TevbCurveList& curves) {
        if (data->cleanupRecords.empty()) return;
        TevbCurveList copies, pieces;
        for (const auto& c : curves)
            copies.push_back(c->copy());
        if (static_cast<Derived*>(this)->applyCleanup(data, std::move(copies), pieces) == Zkad::eOk)
            curves = std::move(pieces);
    }

    // The line's curves cut at the labels laid along it (tevbCutCurvesAtLabels), or its own
    // curves (uncut()) when the cut fails or leaves none.
    template <class Uncut>
    static TevbCurveList labelCutCurves(const Data* data, const Member* line, Uncut uncut) {
        TevbCurveList curves;
        if (tevbCutCurvesAtLabels(data->drawContext, const_cast<Member*>(line), curves, false,
                                  false, false) != Zkad::eOk ||
            curves.empty())
            curves = uncut();
        return curves;
    }

protected:
    // The start of a line's begin: its style (3 when it cannot be opened), its system
    // definition, the pending-open answer of the line's own drawing (151 while it is being
    // opened), then the display properties in force for the line, its style and its system
    // definition (only when that opened, as for every member), the line's frame
    // (readLineFrame), and how its path meets the view (orientationOf with tangentTol; 3 without
    // a path).
    Zkad::ErrorStatus openLineDraw(const TevDrawContext* ctx, Data& data, const Member& line,
                                   const ZkGeCurve3d* path, double tangentTol) const {
        Zkad::ErrorStatus es = this->openStyle(data, line.getStyleId());
        if (es != Zkad::eOk) return es;
        this->openSystemDefinition(data, line.getSystemId());
        es = tevbDrawingOpenPendingAnswer(line.database());
        if (es != Zkad::eOk) return es;
        this->resolveDisplayProps(data, line.objectId(), line.getStyleId(),
                                  data.systemDefinition ? line.getSystemId() : ZkDbObjectId());
        readLineFrame(data, line);
        if (!path) return Zkad::eInvalidInput;
        data.orientation = tevbline::orientationOf(*path, data.frameNormal(),
                                                   ctx->viewDirectionInModel(), tangentTol);
        return Zkad::eOk;
    }
    // The clean-up records of the crossings that break line (tevbVisitLineCrossings, its curves
    // own, its ends ownStart and ownEnd; curvesOf gives another line's curves) added to the
    // draw's: nothing at a point on one of line's own ends; at an end of the crossing line (its
    // ends from endsOf(other, its curves, start, end)), what the family adds there
    // (atOtherEnd(other, its style, point, that end)); anywhere else the crossing rule's record.
    // The draw's records are then sorted along own (tevbSortCleanupRecordsAlong).
    template <class CurvesOf, class EndsOf, class AtOtherEnd>
    static void collectCrossingRecords(Data* data, const Member* line, const char* cleanupName,
                                       const TevbCurveList& own, const ZkGePoint3d& ownStart,
                                       const ZkGePoint3d& ownEnd, CurvesOf curvesOf, EndsOf endsOf,
                                       AtOtherEnd atOtherEnd) {
        std::vector<ZkGePoint3d> ownEnds;
        line->getEndPoints(ownEnds);
        auto atPoint = [](const ZkGePoint3d& a, const ZkGePoint3d& b) {
            return a.distanceTo(b) <
                   zkgePointTolAt(a, b, ZkGeTol(tevbline::pointTol(), tevbline::pointTol()));
        };
        using Style = std::remove_pointer_t<decltype(Data::style)>;
        tevbVisitLineCrossings(
            line, data->style, cleanupName, own, curvesOf,
            [&](const Member* other, const TevbCurveList& xs, const Style* xStyle,
                const TevbCrossingRule& rule, const std::vector<ZkGePoint3d>& points) {
                ZkGePoint3d xStart, xEnd;
                endsOf(other, xs, xStart, xEnd);
                for (const ZkGePoint3d& pt : points) {
                    const bool atOwnEnd = atPoint(pt, ownStart) || atPoint(pt, ownEnd);
                    const bool atStart = atPoint(pt, xStart);
                    if (atStart || atPoint(pt, xEnd)) {
                        if (!atOwnEnd) atOtherEnd(other, xStyle, pt, atStart ? xStart : xEnd);
                        continue;
                    }
                    if (!atOwnEnd) tevbAddCrossingRecord(rule, pt, ownEnds, data->cleanupRecords);
                }
            });
        tevbSortCleanupRecordsAlong(data->cleanupRecords, own);
    }
    // The end of a line's begin: the clean-up records found again (Derived's
    // collectCleanupRecords), none in reduced detail.
    void findCleanupRecords(const TevDrawContext* ctx, Data& data) {
        data.cleanupRecords.clear();
        if (!ctx->isReducedDetail()) static_cast<Derived*>(this)->collectCleanupRecords(&data);
    }
    // The line's frame into the data (identity when the line has none) and its inverse.
    static void readLineFrame(Data& data, const Member& line) {
        if (line.getEcs(data.localToWorld) != Zkad::eOk) data.localToWorld = ZkGeMatrix3d();
        data.worldToLocal = data.localToWorld.inverse();
    }
};

// Gaps in the members' line graphics where label curves lay their labels.

#include "tessaly45/family/labelgaps.h"

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/base/viewindex.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/geometry/blockcrossings.h"
#include "tessaly45/geometry/displaygeom.h"
#include "tessaly45/family/endgap.h"
#include "tessaly45/member/member.h"
#include "tevbase/dependents.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/layoutaccess.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/polyline3d.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"
#include "zk/ge/spline3d.h"
#include "zk/rx/dictionary.h"

#include <algorithm>
#include <cmath>

TevbLabelCurveAccess::~TevbLabelCurveAccess() = default;

namespace {

const TevbLabelCurveAccess* gAccess = nullptr;

// The frame a view index lays labels in: an axis view's own axes about the world origin; the
// user coordinate system of the drawing (the world's without one) for any other direction.
ZkGeMatrix3d viewFrame(int v, const ZkDbDatabase* db) {
    struct Axes {
        ZkGeVector3d x, y, z;
    };
    static const Axes kAxes[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}}, {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
    };
    ZkGeMatrix3d frame;
    if (v < 0 || v > 5) return db ? db->ucs() : frame;
    return frame.setCoordSystem(ZkGePoint3d::kOrigin, kAxes[v].x, kAxes[v].y, kAxes[v].z);
}

// p moved along direction onto the plane through origin with normal; p itself when the
// direction runs in the plane.
ZkGePoint3d projectAlong(const ZkGePoint3d& p, const ZkGeVector3d& direction,
                         const ZkGePoint3d& origin, const ZkGeVector3d& normal) {
    const double across = direction.dotProduct(normal);
    if (std::fabs(across) < 1e-12) return p;
    return p - direction * ((p - origin).dotProduct(normal) / across);
}

ZkGeVector3d unitOr(const ZkGeVector3d& v, const ZkGeVector3d& fallback) {
    const double len = v.length();
    return len > 1e-12 ? v / len : fallback;
}

// The label's outline (B, B+X, B+X+Y, B+Y) and the outline moved inwards by inset in the plane
// of X and Y (none when it would vanish), both carried by m.
struct Outlines {
    std::unique_ptr<ZkDb3dPolyline> outer;
    std::unique_ptr<ZkDb3dPolyline> inner;
};

std::vector<ZkGePoint3d> rectangle(const ZkGePoint3d& b, const ZkGeVector3d& x,
                                   const ZkGeVector3d& y, const ZkGeMatrix3d& m) {
    std::vector<ZkGePoint3d> corners{b, b + x, b + x + y, b + y};
    for (ZkGePoint3d& corner : corners)
        corner.transformBy(m);
    return corners;
}

Outlines labelOutlines(const ZkGePoint3d& b, const ZkGeVector3d& x, const ZkGeVector3d& y,
                       const ZkGeMatrix3d& m, double inset) {
    Outlines out;
    out.outer = std::make_unique<ZkDb3dPolyline>(rectangle(b, x, y, m), true);
    const double lx = x.length(), ly = y.length();
    if (lx > 2 * inset && ly > 2 * inset) {
        const ZkGeVector3d ux = x / lx, uy = y / ly;
        out.inner = std::make_unique<ZkDb3dPolyline>(
            rectangle(b + ux * inset + uy * inset, x - ux * (2 * inset), y - uy * (2 * inset), m),
            true);
    }
    return out;
}

// A piece passes through a label point when the point lies on it within tol.
bool passesThrough(const ZkGeCurve3d& piece, const std::vector<ZkGePoint3d>& labelPoints,
                   double tol) {
    const ZkGeTol within(tol, tol);
    for (const ZkGePoint3d& p : labelPoints)
        if (piece.isOn(p, within)) return true;
    return false;
}

double distanceToPolyline(const ZkGePoint3d& p, const std::vector<ZkGePoint3d>& points) {
    if (points.size() == 1) return p.distanceTo(points[0]);
    double best = 1e300;
    for (size_t k = 0; k + 1 < points.size(); ++k)
        best =
            std::min(best, ZkGeLineSeg3d(points[k], points[k + 1]).closestPointTo(p).distanceTo(p));
    return best;
}

// A fresh copy of a piece the way the caller receives it: a line segment by its ends, a circular
// arc through its start, middle and end (none when two of them coincide), a NURBS curve (the
// polylines of a smooth path) as a copy. Other kinds: none.
std::unique_ptr<ZkGeCurve3d> copyPiece(const ZkGeCurve3d& piece) {
    if (piece.isKindOf(ZkGe::kLineSeg3d)) {
        const auto& line = static_cast<const ZkGeLineSeg3d&>(piece);
        return std::make_unique<ZkGeLineSeg3d>(line.startPoint(), line.endPoint());
    }
    if (piece.type() == ZkGe::kNurbCurve3d) return piece.copy();
    if (piece.type() != ZkGe::kCircArc3d) return nullptr;
    const auto& arc = static_cast<const ZkGeCircArc3d&>(piece);
    const ZkGePoint3d a = arc.startPoint(), c = arc.endPoint();
    const ZkGePoint3d b = arc.evalPoint((arc.startAng() + arc.endAng()) / 2);
    // Computed points: they coincide within a tolerance that grows with their coordinates.
    if (a.isEqualTo(b, zkgeTolAt(a, b)) || b.isEqualTo(c, zkgeTolAt(b, c)) ||
        a.isEqualTo(c, zkgeTolAt(a, c)))
        return nullptr;
    ZkGe::ErrorCondition error = ZkGe::kOk;
    auto out = std::make_unique<ZkGeCircArc3d>();
    out->set(a, b, c, error);
    if (error != ZkGe::kOk) return nullptr;
    return out;
}

// A member curve as a host entity for the intersections: a smooth chain's polyline (a degree-1
// NURBS curve) as a 3D polyline, any other through the base library's conversion.
std::unique_ptr<ZkDbCurve> curveEntity(const ZkGeCurve3d& curve) {
    if (curve.type() == ZkGe::kNurbCurve3d) {
        const auto& nurbs = static_cast<const ZkGeNurbCurve3d&>(curve);
        if (nurbs.degree() != 1) return nullptr;
        return std::make_unique<ZkDb3dPolyline>(nurbs.controlPoints(), false);
    }
    return tevMakeDatabaseCurve(&curve);
}

void drawPiece(TevDrawContext* context, const ZkGeCurve3d& piece, bool atElevation) {
    if (!context) return;
    if (atElevation)
        tevbDrawCurveAtElevation(piece, context);
    else
        context->drawCurve(piece);
}

const ZkRxClass* segmentClass() {
    return static_cast<const ZkRxClass*>(zkrxClassDictionary()->at("TevbDbSegment"));
}

// The curves that stand for the member, as geometry; smooth set for a chain on a smooth path
// (its one curve the polyline of its samples seen along view).
std::vector<std::unique_ptr<ZkGeCurve3d>> memberCurves(TevbDbBuildingServiceMember* member,
                                                       bool endGap, const ZkGeVector3d& view,
                                                       bool& fittingSplit, bool& smooth) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    fittingSplit = false;
    smooth = false;
    if (endGap) {
        const ZkRxClass* segment = segmentClass();
        if (segment && member->isKindOf(segment)) {
            if (std::unique_ptr<ZkGeCurve3d> path = member->getPathCurve()) {
                tevbApplyEndGapEitherEnd(member, path.get());
                curves.push_back(std::move(path));
            }
            return curves;
        }
        std::vector<std::unique_ptr<ZkGeCurve3d>> takeoff;
        const Zkad::ErrorStatus es = tevbMemberKindOf(*member).labelGapCurves(*member, takeoff);
        if (es != Zkad::eWrongObjectType) {
            // A fitting: its takeoff curves, one per bound curve, split by the fitting.
            fittingSplit = true;
            const size_t n = static_cast<size_t>(std::max(member->getBoundCurveCount(), 0));
            for (size_t j = 0; j < takeoff.size() && j < n; ++j)
                curves.push_back(std::move(takeoff[j]));
            return curves;
        }
    }
    std::vector<ZkGePoint3d> samples;
    if (tevbMemberKindOf(*member).labelGapSamples(*member, view, samples)) {
        smooth = true;
        if (samples.size() >= 2) curves.push_back(ZkGeNurbCurve3d::polyline(samples));
        return curves;
    }
    const int32_t n = member->getBoundCurveCount();
    for (int32_t j = 0; j < n; ++j)
        if (std::unique_ptr<ZkGeCurve3d> curve = member->getBoundCurve(j))
            curves.push_back(std::move(curve));
    return curves;
}

// What the work on one member shares: the member, its drawing's gap length, the view.
struct Setup {
    TevbDbBuildingServiceMember* member = nullptr;
    ZkDbDatabase* db = nullptr;
    std::vector<ZkDbObjectId> dependents;
    double gap = 0.0;
    int v = 0;
    ZkGeVector3d d = ZkGeVector3d::kZAxis;
    ZkGeMatrix3d frame;
};

Zkad::ErrorStatus prepare(TevDrawContext* context, ZkDbObject* object, Setup& s) {
    if (!object || !object->database()) return Zkad::eInvalidInput;
    s.db = object->database();
    if (auto* service = tevbFindDrawingPart<TevDependencyService>(s.db))
        service->getDependents(object->objectId(), s.dependents);
    if (s.dependents.empty()) return Zkad::eInvalidInput;
    s.member = TevbDbBuildingServiceMember::cast(object);
    if (!s.member) return Zkad::eInvalidInput;
    s.gap = tevGapLength(s.db);
    // The labels are laid out by the view the world is seen in, as the label curves draw them:
    // its index picks the nodes' offsets and turns, and its frame, about the world's axes, is
    // what each label's box is carried from onto its node. A member seen through a turned or
    // tilted reference is so cut where the same member placed in model space is.
    s.v = tevbViewIndexOfDirection(context ? context->viewDirection() : tevCurrentView().direction);
    // The view in the member's own frame, for what is seen along it.
    s.d = context ? context->viewDirectionInModel() : tevCurrentView().direction;
    if (s.d.isZeroLength()) s.d = ZkGeVector3d::kZAxis;
    s.d = s.d.normal();
    ZkDbDatabase* frameDb =
        context && context->database() ? context->database() : zkdbWorkingDatabase();
    s.frame = viewFrame(s.v, frameDb);
    return Zkad::eOk;
}

// One label curve as the visit of its nodes needs it.
struct Label {
    ZkDbObjectId id;
    TevbLabelStyleData style;
    int r = 1;
    ZkGePoint3d b;
    ZkGeVector3d x, y, z;
    double width = 0.0; // the member's profile size across the view, for bits 9 and 11
};

// Steps shared by both cuts up to the nodes: false when the label curve is passed over.
bool readLabel(const Setup& s, const ZkDbObjectId& id, Label& label) {
    const TevbLabelCurveAccess* access = gAccess;
    if (!access || id == s.member->objectId()) return false;
    ZkDbObjectId styleId;
    if (access->getStyleId(id, styleId) != Zkad::eOk) return false;
    bool bit5 = false;
    if (access->isOutlineKept(id, bit5) != Zkad::eOk || bit5) return false;
    if (access->getNodeCount(id) <= 0) return false;
    label.id = id;
    if (access->getStyleData(styleId, label.style) != Zkad::eOk) return false;
    if (label.style.annotationScaled) {
        const double a = s.db->annotationScale();
        label.style.scale = ZkGeScale3d(label.style.scale.sx * a, label.style.scale.sy * a,
                                        label.style.scale.sz * a);
    }
    if (label.style.asksOrientation)
        access->getFlowDirection(styleId, s.member->objectId(), label.r);
    if (label.style.noGaps) return false;
    ZkGeBoundBlock3d box;
    if (access->getLabelExtents(id, box) != Zkad::eOk) return false;
    label.b = box.getBasePoint();
    label.x = box.getDirection1();
    label.y = box.getDirection2();
    label.z = box.getDirection3();
    // Seen from the side, a text label masks a cube of its largest size about its centre. The
    // outline tested is the cube's section through the plane of the label's origin, in which the
    // node and so the labelled curve lie (the cube's bottom face would lie half its size below
    // the label and meet nothing there); a cube that does not reach that plane masks nothing.
    if (s.v != 0 && s.v != 1 && label.style.blockId.isNull()) {
        const double size = std::max({label.x.length(), label.y.length(), label.z.length()});
        if (size <= kTevbTolerance) return false;
        const ZkGePoint3d centre = label.b + (label.x + label.y + label.z) / 2;
        label.x = unitOr(label.x, ZkGeVector3d::kXAxis) * size;
        label.y = unitOr(label.y, ZkGeVector3d::kYAxis) * size;
        label.z = unitOr(label.z, ZkGeVector3d::kZAxis) * size;
        const ZkGeVector3d up = label.z / size;
        const double depth = centre.asVector().dotProduct(up);
        if (std::fabs(depth) > size / 2 + kTevbTolerance) return false;
        label.b = centre - up * depth - (label.x + label.y) / 2;
    }
    if (label.style.fitsMemberWidth || label.style.fitsMemberWidthUnlessOffset) {
        if (tevbProfileSizeAcrossView(s.member, s.d, label.width) != Zkad::eOk) return false;
        if (label.y.length() > label.width) return false;
    }
    return true;
}

// A node's frame (origin moved by its offset for the view); false when the node is passed over.
struct Node {
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    double rotation = 0.0;
};

bool readNode(const Setup& s, const Label& label, int32_t i, Node& node) {
    ZkGeMatrix3d placement;
    if (gAccess->getNodeCoordSystem(label.id, i, placement) != Zkad::eOk) return false;
    placement.getCoordSystem(node.o, node.x, node.y, node.z);
    const ZkGeVector3d t = gAccess->getNodeDirection(label.id, i, s.v);
    if (label.style.fitsMemberWidthUnlessOffset && t.isZeroLength() &&
        label.y.length() < label.width)
        return false;
    node.o = node.o + t;
    node.rotation = gAccess->getNodeRotation(label.id, i, s.v);
    return true;
}

ZkGeMatrix3d alignment(const Setup& s, const Node& n) {
    ZkGePoint3d fo;
    ZkGeVector3d fx, fy, fz;
    s.frame.getCoordSystem(fo, fx, fy, fz);
    return ZkGeMatrix3d::alignCoordSys(fo, fx, fy, fz, n.o, n.x, n.y, n.z);
}

// A smooth chain's curve lies on the plane through the origin across the view: the node's
// frame is laid on that plane facing along the view (x its projected x, else any direction
// across the view), and the label's box becomes an axis-aligned cube of its largest size on
// its base point. The view frame's origin is laid on the plane too.
void layOnViewPlane(Setup& s, Node& n, Label& label) {
    const ZkGeVector3d d = s.d.normal();
    const ZkGePoint3d origin = ZkGePoint3d::kOrigin;
    n.o = projectAlong(n.o, d, origin, d);
    const ZkGePoint3d xPoint = projectAlong(ZkGePoint3d::kOrigin + n.x, d, origin, d);
    n.x = unitOr(xPoint.asVector(), d.perpVector().normal());
    n.y = d.crossProduct(n.x);
    n.z = d;
    ZkGePoint3d fo;
    ZkGeVector3d fx, fy, fz;
    s.frame.getCoordSystem(fo, fx, fy, fz);
    s.frame.setCoordSystem(projectAlong(fo, d, origin, d), fx, fy, fz);
    const double size = std::max({label.x.length(), label.y.length(), label.z.length()});
    label.x = ZkGeVector3d(size, 0, 0);
    label.y = ZkGeVector3d(0, size, 0);
    label.z = ZkGeVector3d(0, 0, size);
}

// The block label's placement at a node: its frame, turned over when the orientation flag is
// 0, then turned about its +Z by the node's rotation.
ZkGeMatrix3d blockPlacement(const Node& n, int r, bool fromAlignment, const ZkGeMatrix3d& aligned) {
    ZkGeMatrix3d m = aligned;
    if (!fromAlignment || r == 0) {
        const double sign = r == 0 ? -1.0 : 1.0;
        m.setCoordSystem(n.o, n.x * sign, n.y * sign, n.z * sign);
    }
    if (std::fabs(n.rotation) > kTevbTolerance)
        m = m * ZkGeMatrix3d::rotation(n.rotation, ZkGeVector3d::kZAxis);
    return m;
}

// Calls visit(label, node) for each node that reads of each label that reads among the
// member's dependents.
template <class Visit> void forEachLabelNode(Setup& s, Visit visit) {
    for (const ZkDbObjectId& id : s.dependents) {
        Label label;
        if (!readLabel(s, id, label)) continue;
        const int32_t count = gAccess->getNodeCount(id);
        for (int32_t i = 0; i < count; ++i) {
            Node node;
            if (readNode(s, label, i, node)) visit(label, node);
        }
    }
}

} // namespace

const TevbLabelCurveAccess* tevbLabelCurveAccess() {
    return gAccess;
}

void tevbSetLabelCurveAccess(const TevbLabelCurveAccess* access) {
    gAccess = access;
}

Zkad::ErrorStatus tevbCutCurvesAtLabels(TevDrawContext* context, ZkDbObject* object,
                                        std::vector<std::unique_ptr<ZkGeCurve3d>>& pieces,
                                        bool draw, bool endGap, bool atElevation) {
    Setup s;
    if (!object || !object->database()) return Zkad::eInvalidInput;
    TevbVisitingDependentsScope visiting;
    Zkad::ErrorStatus es = prepare(context, object, s);
    if (es != Zkad::eOk) return es;
    bool fittingSplit = false, smooth = false;
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves =
        memberCurves(s.member, endGap, s.d, fittingSplit, smooth);
    std::vector<std::unique_ptr<ZkDbCurve>> entities;
    for (const auto& curve : curves)
        entities.push_back(curveEntity(*curve));

    std::vector<ZkGePoint3d> splitPoints, labelPoints;
    forEachLabelNode(s, [&](Label& label, Node& node) {
        if (smooth) layOnViewPlane(s, node, label);
        const ZkGeMatrix3d m = alignment(s, node);
        if (!label.style.blockId.isNull()) {
            const ZkGeMatrix3d placed = blockPlacement(node, label.r, false, m);
            for (const auto& curve : curves) {
                std::unique_ptr<ZkDbCurve> entity = curveEntity(*curve);
                if (!entity) continue;
                std::vector<ZkGePoint3d> crossings;
                ZkGePoint3d middle;
                if (tevbCurveCrossingsWithBlock(crossings, middle, entity.get(),
                                                &label.style.blockId, placed, context,
                                                label.style.scale) != Zkad::eOk ||
                    crossings.empty())
                    continue;
                labelPoints.push_back(middle);
                splitPoints.insert(splitPoints.end(), crossings.begin(), crossings.end());
            }
            return;
        }
        const Outlines outlines = labelOutlines(label.b, label.x, label.y, m, s.gap / 2);
        for (const auto& entity : entities) {
            if (!entity) continue;
            std::vector<ZkGePoint3d> hits;
            if (entity->intersectWith(outlines.outer.get(), hits) != Zkad::eOk || hits.empty())
                continue;
            labelPoints.push_back(node.o);
            splitPoints.insert(splitPoints.end(), hits.begin(), hits.end());
            if (outlines.inner) entity->intersectWith(outlines.inner.get(), labelPoints);
        }
    });

    // Without a split point, when the split fails or when it cuts nothing, the member is handed
    // back whole.
    std::vector<std::unique_ptr<ZkGeCurve3d>> split;
    bool cut = false;
    if (!splitPoints.empty()) {
        // A run's own split takes its takeoff end gaps off; outside the end-gap variant the run
        // stands for its whole path, which the member's plain split cuts.
        const ZkRxClass* segment = segmentClass();
        const bool wholeRun = !endGap && segment && s.member->isKindOf(segment);
        if (fittingSplit)
            es = tevbMemberKindOf(*s.member).labelGapSplit(*s.member, splitPoints, split);
        else if (wholeRun)
            es = s.member->TevbDbBuildingServiceMember::splitCurveAtPoints(splitPoints, split);
        else
            es = s.member->splitCurveAtPoints(splitPoints, split);
        cut = es == Zkad::eOk;
        // A split that cut nothing (no split point lay on the path it cut) hands the path back
        // whole: one piece, neither end at a split point. It still stands for the member's
        // lines, which are drawn whole rather than dropped for passing through a label's middle.
        if (cut && split.size() == 1 && split.front()) {
            ZkGePoint3d a, b;
            const ZkGeTol within(s.gap / 8, s.gap / 8);
            cut = split.front()->hasStartPoint(a) && split.front()->hasEndPoint(b) &&
                  std::any_of(splitPoints.begin(), splitPoints.end(), [&](const ZkGePoint3d& p) {
                      return p.isEqualTo(a, within) || p.isEqualTo(b, within);
                  });
        }
    }
    if (!cut) {
        for (auto& curve : curves) {
            if (draw) drawPiece(context, *curve, atElevation);
            pieces.push_back(std::move(curve));
        }
        return Zkad::eOk;
    }
    const double tol = s.gap / 8;
    for (const auto& piece : split) {
        if (!piece || passesThrough(*piece, labelPoints, tol)) continue;
        std::unique_ptr<ZkGeCurve3d> copy = copyPiece(*piece);
        if (!copy) continue;
        if (draw) drawPiece(context, *copy, atElevation);
        pieces.push_back(std::move(copy));
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbCutPolylineAtLabels(TevDrawContext* context, ZkDbObject* object,
                                          const std::vector<ZkGePoint3d>& points,
                                          std::vector<std::vector<ZkGePoint3d>>& pieces) {
    Setup s;
    if (!object || !object->database()) return Zkad::eInvalidInput;
    TevbVisitingDependentsScope visiting;
    Zkad::ErrorStatus es = prepare(context, object, s);
    if (es != Zkad::eOk) return es;
    const ZkGeVector3d d = s.d;

    std::vector<ZkGePoint3d> splitPoints, labelPoints;
    forEachLabelNode(s, [&](const Label& label, Node& node) {
        if (!label.style.blockId.isNull() || points.size() < 2) {
            // The segments, seen along the view, against the block laid at the node.
            const ZkGeMatrix3d placed = blockPlacement(node, label.r, true, alignment(s, node));
            for (size_t j = 0; j + 1 < points.size(); ++j) {
                const ZkGePoint3d a = projectAlong(points[j], d, node.o, node.z);
                const ZkGePoint3d b = projectAlong(points[j + 1], d, node.o, node.z);
                ZkDbLine line(a, b);
                std::vector<ZkGePoint3d> crossings;
                ZkGePoint3d middle;
                if (tevbCurveCrossingsWithBlock(crossings, middle, &line, &label.style.blockId,
                                                placed, context, label.style.scale) != Zkad::eOk ||
                    crossings.empty())
                    continue;
                const ZkGeVector3d w = points[j + 1] - points[j];
                const ZkGeVector3d n = w.isParallelTo(d) ? w.perpVector() : d.crossProduct(w);
                const ZkGeVector3d normal = w.crossProduct(n);
                labelPoints.push_back(projectAlong(middle, d, points[j], normal));
                for (const ZkGePoint3d& c : crossings)
                    splitPoints.push_back(projectAlong(c, d, points[j], normal));
            }
            return;
        }
        // Text: the label faces the viewer, its x axis the node's seen along the view.
        const ZkGePoint3d origin = ZkGePoint3d::kOrigin;
        node.o = projectAlong(node.o, d, origin, d);
        if (label.style.xAxisWorld) node.x = ZkGeVector3d(std::fabs(node.x.x), 0, 0);
        const ZkGeVector3d seen = projectAlong(origin + node.x, d, origin, d) - origin;
        node.x = unitOr(seen, d.perpVector());
        node.y = d.crossProduct(node.x);
        node.z = d;
        Setup flat = s;
        flat.frame.setCoordSystem(projectAlong(s.frame.getCsOrigin(), d, origin, d),
                                  s.frame.getCsXAxis(), s.frame.getCsYAxis(), s.frame.getCsZAxis());
        const Outlines outlines =
            labelOutlines(label.b, label.x, label.y, alignment(flat, node), s.gap / 2);
        for (size_t j = 0; j + 1 < points.size(); ++j) {
            const ZkGePoint3d& pj = points[j];
            auto flatten = [&](const ZkDb3dPolyline& outline) {
                std::vector<ZkGePoint3d> corners = outline.vertices();
                for (ZkGePoint3d& c : corners)
                    c = projectAlong(c, d, pj, d);
                return ZkDb3dPolyline(corners, true);
            };
            const ZkDbLine segment(pj, projectAlong(points[j + 1], d, pj, d));
            const ZkDb3dPolyline outer = flatten(*outlines.outer);
            std::vector<ZkGePoint3d> hits;
            if (segment.intersectWith(&outer, hits) != Zkad::eOk) continue;
            const ZkGeVector3d w = points[j + 1] - pj;
            if (w.isParallelTo(d)) continue;
            const ZkGeVector3d q = w.crossProduct(d.crossProduct(w));
            if (!hits.empty()) {
                labelPoints.push_back(projectAlong(node.o, d, pj, q));
                for (const ZkGePoint3d& h : hits)
                    splitPoints.push_back(projectAlong(h, d, pj, q));
            }
            if (!outlines.inner) continue;
            std::vector<ZkGePoint3d> inner;
            const ZkDb3dPolyline innerFlat = flatten(*outlines.inner);
            segment.intersectWith(&innerFlat, inner);
            for (const ZkGePoint3d& h : inner)
                labelPoints.push_back(projectAlong(h, d, pj, q));
        }
    });

    if (splitPoints.empty()) {
        pieces.push_back(points);
        return Zkad::eOk;
    }
    const double tol = s.gap / 8;
    // The split points on the polyline, by their parameter along it (a vertex k has k).
    struct Cut {
        double param;
        ZkGePoint3d point;
    };
    std::vector<Cut> cuts;
    for (const ZkGePoint3d& p : splitPoints) {
        for (size_t k = 0; k + 1 < points.size(); ++k) {
            const ZkGeLineSeg3d seg(points[k], points[k + 1]);
            const double t = seg.paramOf(p);
            if (seg.evalPoint(t).distanceTo(p) > tol) continue;
            cuts.push_back({static_cast<double>(k) + t, p});
            break;
        }
    }
    std::stable_sort(cuts.begin(), cuts.end(),
                     [](const Cut& a, const Cut& b) { return a.param < b.param; });
    struct Vertex {
        double param;
        ZkGePoint3d point;
    };
    std::vector<Vertex> rest;
    for (size_t k = 0; k < points.size(); ++k)
        rest.push_back({static_cast<double>(k), points[k]});
    std::vector<std::vector<ZkGePoint3d>> found;
    for (const Cut& cut : cuts) {
        if (rest.size() < 2 || cut.param < rest.front().param - 1e-12) continue;
        std::vector<ZkGePoint3d> piece;
        bool among = false;
        for (const Vertex& v : rest)
            if (v.param < cut.param) {
                piece.push_back(v.point);
                among = among || v.point.isEqualTo(cut.point, zkgeTolAt(v.point, cut.point));
            }
        if (!among) piece.push_back(cut.point);
        if (piece.size() > 1) found.push_back(piece);
        std::vector<Vertex> remainder{{cut.param, cut.point}};
        for (const Vertex& v : rest)
            if (v.param > cut.param && !v.point.isEqualTo(cut.point, zkgeTolAt(v.point, cut.point)))
                remainder.push_back(v);
        rest = remainder.size() < 2 ? std::vector<Vertex>{} : remainder;
    }
    if (rest.size() > 1) {
        std::vector<ZkGePoint3d> last;
        for (const Vertex& v : rest)
            last.push_back(v.point);
        found.push_back(last);
    }
    for (auto& piece : found) {
        bool inside = false;
        for (const ZkGePoint3d& p : labelPoints)
            inside = inside || distanceToPolyline(p, piece) <= tol;
        if (!inside) pieces.push_back(std::move(piece));
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbProfileSizeAcrossView(const ZkDbObject* object,
                                            const ZkGeVector3d& viewDirection, double& size) {
    size = 0.0;
    const TevbDbBuildingServiceMember* member = TevbDbBuildingServiceMember::cast(object);
    if (!member) return Zkad::eInvalidInput;
    ZkDbObjectId profileId;
    {
        TevbDbDictRecord* style = nullptr;
        if (TevbDbDictRecord::openAndCast(style, member->getStyleId(), ZkDb::kForRead) != Zkad::eOk)
            return Zkad::eInvalidInput;
        Zkad::ErrorStatus es = style->getProfileId(profileId);
        if (es == Zkad::eInvalidInput) es = style->getStartProfileId(1, profileId);
        style->close();
        if (es != Zkad::eOk) return es;
    }
    TevbDbProfileDef* def = nullptr;
    if (TevbDbProfileDef::openAndCast(def, profileId, ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eInvalidInput;
    const int32_t kind = def->getShapeType();
    const TevProfile* shape = def->getProfile();
    const double width = shape ? shape->width() : 0.0, height = shape ? shape->height() : 0.0;
    def->close();
    if (!shape) return Zkad::eInvalidInput;
    if (kind == 1) {
        size = width;
        return Zkad::eOk;
    }
    const TevbImpBuildingServiceMember* imp = member->getImpForRead();
    const ZkGeVector3d z = imp ? imp->coordSystem().getCsZAxis() : ZkGeVector3d::kZAxis;
    const bool across =
        std::fabs(unitOr(z, ZkGeVector3d::kZAxis)
                      .dotProduct(unitOr(viewDirection, ZkGeVector3d::kZAxis))) < kTevbTolerance;
    size = across ? height : width;
    return Zkad::eOk;
}

// The hidden-line views of a body: visible edges as polylines, as haloed lines with depths and
// as point arrays, all from one walk over the kernel's hidden-line results.

#include "tessaly45/geometry/acisbody.h"

#include "solidkernel/ahl.h"
#include "solidkernel/api.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/geometry/convexlines.h"
#include "tessaly45/geometry/haloedlines.h"
#include "tevdisplay/drawcontext.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFacetCap = 2000;

// The chord tolerance of a drawing: a hundredth of its unit's tolerance, in millimetres for the
// small metric units.
double unitFacetTolerance(ZkDbDatabase* db) {
    const double f = tevbUnitToleranceFactor(db);
    return (f < 0.1 ? f * 25.4 : f) * 0.01;
}

// One visible stretch of a body edge, with its points in 3d.
struct VisibleSegment {
    const EDGE* edge = nullptr;
    const curve* geometry = nullptr;
    bool straight = false;
    int outline = 0;
    double s = 0.0, e = 0.0; // the stretch in the edge's direction
    double a = 0.0, b = 0.0; // the stretch in the curve's parameter direction
};

} // namespace

// The shared walk: sets up the hidden-line object, computes, and hands each qualifying
// segment's points to the visitor. Stops early when even sampling of a curve fails.
class TevbHiddenLineWalk {
public:
    TevbHiddenLineWalk(double tolerance) : tolerance_(tolerance) {
        positions_.resize(kFacetCap);
        params_.resize(kFacetCap);
    }

    // visit(segment, points) is called per visible segment (visibility 0) whose span exceeds
    // the kernel's resolution.
    template <class Visit>
    void run(BODY* body, const ZkGeVector3d& view, bool haloed, bool outline, Visit&& visit) {
        if (!body) return;
        TevbKernelCallGuard guard;
        AHL ahl;
        ahl.set_smooth_angle(0.1, 1);
        if (haloed) {
            ahl.set_periodic_segments(1);
            if (outline) ahl.set_outline(1);
        }
        ahl.set_view(ZkGePoint3d(), ZkGePoint3d() - view, false);
        BODY* const bodies[] = {body};
        ahl.set_bodies(1, bodies);
        if (!ahl.compute_hidden_line().ok()) return;
        std::vector<AHL_EDGE*> results;
        if (!ahl.get_hidden_line_results(results).ok()) return;

        std::vector<ZkGePoint3d> points;
        points.reserve(kFacetCap);
        bool stopped = false;
        for (AHL_EDGE* result : results) {
            if (!result) continue;
            const EDGE* edge = result->edge();
            const curve* geometry = edge ? edge->geometry() : nullptr;
            const bool reversed = edge && edge->sense() == REVERSED;
            for (const AHL_SEGMENT& seg : result->segment_list()) {
                if (stopped || !geometry) break;
                if (seg.visibility() != 0) continue;
                if (std::fabs(seg.start_pt() - seg.end_pt()) <= resabs) continue;
                VisibleSegment vs;
                vs.edge = edge;
                vs.geometry = geometry;
                vs.outline = seg.outline();
                vs.s = reversed ? -seg.end_pt() : seg.start_pt();
                vs.e = reversed ? -seg.start_pt() : seg.end_pt();
                vs.straight = geometry->type() == straight_type;
                points.clear();
                if (vs.straight) {
                    ZkGePoint3d p, q;
                    if (api_guarded([&] {
                            p = geometry->eval_position(vs.s);
                            q = geometry->eval_position(vs.e);
                        }).ok()) {
                        points.push_back(p);
                        points.push_back(q);
                    }
                } else {
                    vs.a = reversed ? -vs.e : vs.s;
                    vs.b = reversed ? -vs.s : vs.e;
                    if (!facet(*geometry, vs.a, vs.b, points)) {
                        stopped = true;
                        break;
                    }
                }
                visit(vs, points);
            }
            api_guarded([&] { result->release(); });
            if (stopped) break;
        }
    }

private:
    // The curve's points from a to b within the tolerance, or evenly spaced when the faceter
    // fails or gives too few or too many. False when even sampling fails too.
    bool facet(const curve& geometry, double a, double b, std::vector<ZkGePoint3d>& points) {
        int n = 0;
        if (!api_facet_curve(geometry, a, b, tolerance_, kFacetCap, n, positions_.data(),
                             params_.data())
                 .ok())
            n = kFacetCap;
        if (n >= 2 && n < kFacetCap) {
            points.assign(positions_.begin(), positions_.begin() + n);
            return true;
        }
        n = n < 2 ? 2 : kFacetCap;
        outcome evaluated = api_guarded([&] {
            for (int k = 0; k < n; ++k) {
                const double t = a + k * (b - a) / (n - 1);
                if (!geometry.eval(t, positions_[k])) return outcome(SK_KERNEL_FAILURE);
            }
            return outcome();
        });
        if (!evaluated.ok()) return false;
        points.assign(positions_.begin(), positions_.begin() + n);
        return true;
    }

    double tolerance_;
    std::vector<ZkGePoint3d> positions_;
    std::vector<double> params_;
};

namespace {

// The visible lines of body seen along the context's view, drawn into it as polylines. The
// context's frame is that of what is drawn now (a block's, seen through its reference); with
// toContext given, the body lies in the frame it carries into the context's: the view is taken
// into that frame and the lines carried out of it, before they are flattened (unless keep3d).
void drawVisibleLines(BODY* body, TevDrawContext* context, bool keep3d,
                      const ZkGeMatrix3d* toContext) {
    if (!context || !body) return;
    const double tolerance = context->isCoarse() ? 0.5 : unitFacetTolerance(context->database());
    ZkGeVector3d view = context->viewDirectionInModel();
    if (toContext) {
        view = tevbViewInFrame(view, *toContext);
        if (view.isZeroLength()) return;
    }
    TevbHiddenLineWalk walk(tolerance);
    std::vector<ZkGePoint3d> flat;
    walk.run(body, view, false, false,
             [&](const VisibleSegment&, const std::vector<ZkGePoint3d>& points) {
                 flat = points;
                 if (toContext)
                     for (ZkGePoint3d& p : flat)
                         p.transformBy(*toContext);
                 if (!keep3d)
                     for (ZkGePoint3d& p : flat)
                         p.z = 0.0;
                 context->drawPolyline(flat);
             });
}

} // namespace

void TevbAcisBody::getVisibleLines(TevDrawContext* context, bool keep3d) {
    drawVisibleLines(body_, context, keep3d, nullptr);
}

void TevbAcisBody::getVisibleLines(TevDrawContext* context, bool keep3d,
                                   const ZkGeMatrix3d& toContext) {
    drawVisibleLines(body_, context, keep3d, &toContext);
}

void TevbAcisBody::getVisibleLinesForView(std::vector<std::vector<ZkGePoint3d>*>& out,
                                          const ZkGeVector3d& view, ZkDbDatabase* db,
                                          bool project) {
    if (!body_) return;
    const ZkGePlane viewPlane(ZkGePoint3d::kOrigin, view);
    TevbHiddenLineWalk walk(unitFacetTolerance(db));
    walk.run(body_, view, false, false,
             [&](const VisibleSegment&, const std::vector<ZkGePoint3d>& points) {
                 if (points.size() < 2) return;
                 auto* line = new std::vector<ZkGePoint3d>;
                 line->reserve(points.size());
                 for (const ZkGePoint3d& p : points) {
                     ZkGePoint3d q(p.x, p.y, 0.0);
                     if (project) viewPlane.projectPoint(p, view, q);
                     line->push_back(q);
                 }
                 out.push_back(line);
             });
}

namespace {

// The point on the view plane and the signed distance to it, positive towards the viewer.
constexpr auto projectWithDepth = tevbProjectWithDepth;

// How far, as a share of a curve's size, its projection may stray from a line and still be a
// line: a curve seen edge-on whose frame was carried through a turn strays by rounding only.
constexpr double kEdgeOnShare = 1e-9;

// How far apart, as a share of the curve's radius, its two centre estimates may lie for the
// curve to count as an arc.
constexpr double kArcCentreShare = 1e-4;

// True when l lies on the ray from g through o, within a share of the distance from g to o.
bool onRay(const ZkGePoint3d& g, const ZkGePoint3d& o, const ZkGePoint3d& l) {
    const ZkGeVector3d d = o - g, w = l - g;
    const double length = d.length();
    if (length <= 0.0) return false;
    const double t = w.dotProduct(d) / d.lengthSqrd();
    const double tol = length * kEdgeOnShare;
    if (t * length < -tol) return false;
    return (w - d * t).length() <= tol;
}

// Whether the curve of a visible stretch is seen edge-on: an ellipse whose plane holds the view,
// or another curve whose quarter point l lies on the ray from its projected start g through its
// projected end o.
bool seenEdgeOn(const curve& geometry, const ZkGeVector3d& view, const ZkGePoint3d& g,
                const ZkGePoint3d& o, const ZkGePoint3d& l) {
    if (geometry.type() != ellipse_type) return onRay(g, o, l);
    ZkGeVector3d normal;
    if (!api_guarded([&] { normal = geometry.normal(); }).ok()) return false;
    const double lengths = normal.length() * view.length();
    return lengths > 0.0 && std::fabs(normal.dotProduct(view)) <= lengths * kEdgeOnShare;
}

// The parameters in (a, b) where an ellipse parametrised by angle reaches furthest along u, both
// ways: u.p(t) is a constant plus R cos(t - phi), with p(a) + p''(a) the centre.
std::vector<double> ellipseExtremes(const ZkGeVector3d& u, double a, double b,
                                    const ZkGeVector3d& firstAtA, const ZkGeVector3d& secondAtA) {
    std::vector<double> out;
    const double x = -u.dotProduct(secondAtA), y = -u.dotProduct(firstAtA);
    if (x == 0.0 && y == 0.0) return out;
    const double phi = a - std::atan2(y, x);
    double t = phi + std::ceil((a - phi) / M_PI) * M_PI;
    // A stretch spans at most a turn and a little more: a few half turns cover it.
    for (int k = 0; k < 6 && t < b; ++k, t += M_PI)
        if (t > a) out.push_back(t);
    return out;
}

// Bit 3 without the outline option: clear only for a straight segment whose two faces both
// turn to the viewer.
bool boundsFaceTurnedAway(const VisibleSegment& seg, const ZkGeVector3d& view) {
    if (!seg.straight) return true;
    ZkGePoint3d mid;
    if (!api_guarded([&] { mid = seg.geometry->eval_position((seg.s + seg.e) / 2); }).ok())
        return true;
    FACE *face1 = nullptr, *face2 = nullptr;
    tevbEdgeFaces(seg.edge, face1, face2);
    if (!face1 || !face2) return true;
    ZkGeVector3d n1, n2;
    if (!tevbFaceNormalAt(face1, mid, n1) || !tevbFaceNormalAt(face2, mid, n2)) return true;
    return !(view.dotProduct(n1) > 1e-7 && view.dotProduct(n2) > 1e-7);
}

// The stroke a curve seen edge-on draws: from its projected start g's end of what the visible
// stretch covers to the other end, with the depths there. The stretch's projection may run past
// its projected ends (a stretch of more than a half turn of an ellipse, or a whole ellipse whose
// back half the hidden-line pass finds lying exactly behind the front): the stroke covers all of
// it, so that what is drawn does not hang on which of the two halves the pass keeps. False when
// the projection is no more than a point.
bool edgeOnStroke(const VisibleSegment& seg, const ZkGeVector3d& view, const ZkGePlane& viewPlane,
                  const std::vector<ZkGePoint3d>& points, const ZkGeVector3d& firstAtA,
                  const ZkGeVector3d& secondAtA, const ZkGePoint3d& g,
                  std::vector<ZkGePoint3d>& projected, std::vector<double>& depths) {
    std::vector<ZkGePoint3d> candidates = points;
    ZkGePoint3d pa, pb;
    if (!api_guarded([&] {
             pa = seg.geometry->eval_position(seg.a);
             pb = seg.geometry->eval_position(seg.b);
         }).ok())
        return false;
    candidates.push_back(pa);
    candidates.push_back(pb);
    std::vector<ZkGePoint3d> flat(candidates.size());
    std::vector<double> depth(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        projectWithDepth(viewPlane, view, candidates[i], flat[i], depth[i]);
    // The stroke's direction: towards the projected point furthest from g.
    ZkGeVector3d u;
    for (const ZkGePoint3d& q : flat)
        if ((q - g).length() > u.length()) u = q - g;
    double size = 0.0;
    for (const ZkGePoint3d& p : candidates)
        size = std::max(size, p.distanceTo(pa));
    if (u.length() <= size * kEdgeOnShare) return false;
    u = u.normal();
    if (seg.geometry->type() == ellipse_type) {
        for (double t : ellipseExtremes(u, seg.a, seg.b, firstAtA, secondAtA)) {
            ZkGePoint3d p, q;
            double d = 0.0;
            if (!api_guarded([&] { p = seg.geometry->eval_position(t); }).ok()) continue;
            projectWithDepth(viewPlane, view, p, q, d);
            flat.push_back(q);
            depth.push_back(d);
        }
    }
    size_t low = 0, high = 0;
    for (size_t i = 0; i < flat.size(); ++i) {
        const double along = u.dotProduct(flat[i] - g);
        if (along < u.dotProduct(flat[low] - g)) low = i;
        if (along > u.dotProduct(flat[high] - g)) high = i;
    }
    // Starts at the end g lies at, as the stretch runs: the stretch starts at g.
    const size_t from = (flat[low] - g).length() <= (flat[high] - g).length() ? low : high;
    const size_t to = from == low ? high : low;
    projected = {flat[from], flat[to]};
    depths = {depth[from], depth[to]};
    return true;
}

uint64_t gHaloedLineRuns = 0;

} // namespace

uint64_t tevbHaloedLineRunCount() {
    return gHaloedLineRuns;
}

struct TevbSeenBodyLines::Set {
    std::string key;
    std::vector<std::unique_ptr<TevbHaloedLine>> lines, otherLines;
    uint64_t lastUse = 0;
};

TevbSeenBodyLines::TevbSeenBodyLines() = default;
TevbSeenBodyLines::~TevbSeenBodyLines() = default;

void TevbSeenBodyLines::clear() {
    sets_.clear();
}

void TevbSeenBodyLines::getHaloedLines(TevbAcisBody& body, TevbHaloedLines& lines,
                                       const ZkGeVector3d& view, ZkDbDatabase* db,
                                       bool chainFirst, bool outline, bool chainSecond) {
    std::string key;
    if (body.body() && lines.lineCount() == 0 && lines.otherLineCount() == 0) {
        TevbKernelCallGuard guard;
        if (api_body_content(body.body(), key).ok() && !key.empty()) {
            // What else the run turns on, after the content: the view, the tolerance, the options.
            const double numbers[4] = {view.x, view.y, view.z, unitFacetTolerance(db)};
            key.append(reinterpret_cast<const char*>(numbers), sizeof numbers);
            key.push_back(static_cast<char>((chainFirst ? 1 : 0) | (outline ? 2 : 0) |
                                            (chainSecond ? 4 : 0)));
        } else {
            key.clear();
        }
    }
    if (key.empty()) {
        body.getHaloedLines(&lines, view, db, chainFirst, outline, chainSecond);
        return;
    }
    for (const auto& set : sets_) {
        if (set->key != key) continue;
        set->lastUse = ++lastUse_;
        for (const auto& line : set->lines)
            lines.appendLine(new TevbHaloedLine(*line));
        for (const auto& line : set->otherLines)
            lines.appendOtherLine(new TevbHaloedLine(*line));
        return;
    }
    body.getHaloedLines(&lines, view, db, chainFirst, outline, chainSecond);
    auto set = std::make_unique<Set>();
    set->key = std::move(key);
    set->lastUse = ++lastUse_;
    for (int i = 0; i < lines.lineCount(); ++i)
        if (const TevbHaloedLine* line = lines.lineAt(i))
            set->lines.push_back(std::make_unique<TevbHaloedLine>(*line));
    for (int i = 0; i < lines.otherLineCount(); ++i)
        if (const TevbHaloedLine* line = lines.otherLineAt(i))
            set->otherLines.push_back(std::make_unique<TevbHaloedLine>(*line));
    if (sets_.size() >= kMaxSets) {
        auto oldest = std::min_element(sets_.begin(), sets_.end(), [](const auto& a, const auto& b) {
            return a->lastUse < b->lastUse;
        });
        *oldest = std::move(set);
    } else {
        sets_.push_back(std::move(set));
    }
}

void TevbAcisBody::getHaloedLines(TevbHaloedLines* lines, const ZkGeVector3d& view,
                                  ZkDbDatabase* db, bool chainFirst, bool outline,
                                  bool chainSecond) {
    if (!lines || !body_) return;
    ++gHaloedLineRuns;
    const ZkGePlane viewPlane(ZkGePoint3d::kOrigin, view);
    TevbHiddenLineWalk walk(unitFacetTolerance(db));
    std::vector<ZkGePoint3d> projected;
    std::vector<double> depths;
    walk.run(
        body_, view, true, outline,
        [&](const VisibleSegment& seg, const std::vector<ZkGePoint3d>& points) {
            projected.clear();
            depths.clear();
            bool arc = false;
            ZkGePoint3d centre;
            auto add = [&](const ZkGePoint3d& p) {
                ZkGePoint3d q;
                double depth = 0.0;
                projectWithDepth(viewPlane, view, p, q, depth);
                projected.push_back(q);
                depths.push_back(depth);
            };
            if (seg.straight) {
                for (const ZkGePoint3d& p : points)
                    add(p);
            } else {
                const double c = seg.a + (seg.b - seg.a) * 0.25;
                ZkGePoint3d pa, pb, pc;
                ZkGeVector3d da1, da2, dc1, dc2;
                const bool evaluated = api_guarded([&] {
                                           return seg.geometry->eval(seg.a, pa, &da1, &da2) &&
                                                          seg.geometry->eval(seg.b, pb) &&
                                                          seg.geometry->eval(c, pc, &dc1, &dc2)
                                                      ? outcome()
                                                      : outcome(SK_KERNEL_FAILURE);
                                       }).ok();
                double depthA = 0.0, depthB = 0.0, depthC = 0.0;
                ZkGePoint3d g, o, l;
                if (evaluated) {
                    projectWithDepth(viewPlane, view, pa, g, depthA);
                    projectWithDepth(viewPlane, view, pb, o, depthB);
                    projectWithDepth(viewPlane, view, pc, l, depthC);
                }
                if (evaluated && seenEdgeOn(*seg.geometry, view, g, o, l) &&
                    edgeOnStroke(seg, view, viewPlane, points, da1, da2, g, projected, depths)) {
                    // Seen edge-on: the curve is a straight stroke in this view.
                } else {
                    projected.clear();
                    depths.clear();
                    for (const ZkGePoint3d& p : points)
                        add(p);
                    // For a circle parametrised by angle, point plus second derivative
                    // is the centre wherever it is taken.
                    const ZkGePoint3d c1 = pa + da2, c2 = pc + dc2;
                    if (evaluated && c1.distanceTo(c2) <
                                         kArcCentreShare * std::max(da2.length(), dc2.length())) {
                        arc = true;
                        double unused = 0.0;
                        projectWithDepth(viewPlane, view, c1, centre, unused);
                    }
                }
            }
            if (projected.size() < 2) return;
            auto makeLine = [&](bool edgeMark) {
                auto* line = new TevbHaloedLine;
                if (arc) line->setReferencePoint(centre);
                line->setPoints(projected);
                line->setDepths(depths);
                line->setEdgeLine(edgeMark);
                line->setHasCentre(arc);
                return line;
            };
            // With the outline option the second list is the body's outline as seen:
            // the segments the kernel marks as outline (a face turned to the viewer
            // beside one turned away or seen edge-on, a face's free edge, a curved
            // face's silhouette). Neighbours halo against it and caps are cut from it.
            if (outline && seg.outline != 0) {
                TevbHaloedLine* line = makeLine(true);
                if (chainSecond)
                    lines->insertOtherLineChained(line);
                else
                    lines->appendOtherLine(line);
            }
            const bool mark = outline ? false : boundsFaceTurnedAway(seg, view);
            TevbHaloedLine* line = makeLine(mark);
            if (chainFirst)
                lines->insertLineChained(line);
            else
                lines->appendLine(line);
        });
}

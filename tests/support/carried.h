#pragma once

// A member's answers and how a placed member's answers compare with the canonical member's
// carried by the placement's transform: what the placement check over the sample drawings
// (tests/samples/placement_test.cpp) and the properties over generated members
// (tests/properties/) share. A draw is compared seen along the carried view (each primitive's
// kind and place, a filled outline's area, a circle's radius, a text's string and height); a
// body by its volume, centroid and faces; a box carried where nothing turns and within the
// carried corners otherwise.
//
// Header-only, as its users link the host and the modules, which the support library does not.

#include "support/sampleclasses.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/member/member.h"
#include "solidkernel/api.h"
#include "solidkernel/entity.h"
#include "zk/db/database.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline bool keepsWorldZ(const ZkGeMatrix3d& m) {
    return (m * ZkGeVector3d::kZAxis).isEqualTo(ZkGeVector3d::kZAxis);
}
inline bool turnsNothing(const ZkGeMatrix3d& m) {
    return (m * ZkGeVector3d::kXAxis).isEqualTo(ZkGeVector3d::kXAxis) && keepsWorldZ(m);
}
inline bool carriesNothing(const ZkGeMatrix3d& m) {
    return m.isEqualTo(ZkGeMatrix3d::kIdentity);
}

// The view kinds that draw along the world's -Z whatever the view (plan kinds): compared only
// under placements that keep the world's Z. Kinds 2 (model) and 13 (haloed lines) follow the view.
inline bool isPlanKind(int kind) {
    return kind != 2 && kind != 13;
}

// One query's answer: what a draw drew, points and directions, or a text.
struct Answer {
    std::vector<ZkGiPrimitive> drawn;
    std::vector<ZkGePoint3d> points;
    std::vector<ZkGeVector3d> directions;
    std::string text;
    // A body's volume (compared relative to itself); its points and directions are its centroid
    // and then each face's centre and, for a flat face, its outward normal, in any order.
    std::vector<double> volume;
};

inline Answer boxOf(ZkDbDatabase*, const ZkDbObjectId& id, const ZkGeMatrix3d&) {
    ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
    if (!e) return {{}, {}, {}, "does not open", {}};
    ZkDbExtents box;
    const Zkad::ErrorStatus es = e->getGeomExtents(box);
    if (es != Zkad::eOk) return {{}, {}, {}, "status " + std::to_string(es), {}};
    return {{}, {box.minPoint, box.maxPoint}, {}, "box", {}};
}

inline Answer connectorsOf(ZkDbDatabase*, const ZkDbObjectId& id, const ZkGeMatrix3d&) {
    ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
    const auto* member = e ? TevbDbBuildingServiceMember::cast(e.object()) : nullptr;
    if (!member) return {};
    Answer out;
    out.text = "status " + std::to_string(member->getEndPoints(out.points));
    for (int32_t i = 0; i < static_cast<int32_t>(out.points.size()); ++i) {
        ZkDbObjectId profile;
        ZkGeVector3d direction;
        const Zkad::ErrorStatus es = member->getConnectorProfile(i, profile, direction);
        out.text += ", connector " + std::to_string(i) + " status " + std::to_string(es);
        out.directions.push_back(es == Zkad::eOk ? direction : ZkGeVector3d());
    }
    return out;
}

// Where an edge lies: an open edge by its ends and its middle, a closed one by the mean of points
// evenly spread over it (which does not depend on where its seam falls).
inline ZkGePoint3d edgeCentre(const EDGE* edge) {
    const curve* c = edge->geometry();
    if (!c) return edge->start_pos();
    const double t0 = edge->start_param(), t1 = edge->end_param();
    ZkGeVector3d sum;
    if (is_closed_curve(edge)) {
        const int n = 256;
        for (int i = 0; i < n; ++i)
            sum += c->eval_position(t0 + (t1 - t0) * i / n).asVector();
        return ZkGePoint3d() + sum / n;
    }
    sum = edge->start_pos().asVector() + edge->end_pos().asVector() +
          c->eval_position((t0 + t1) / 2).asVector();
    return ZkGePoint3d() + sum / 3;
}

// The member's solid (mode 0: the plain bodies; mode 3: grown by insulation and lining), where it
// lies: volume, centroid and each face's centre (the mean of its edges' centres) with a flat
// face's outward normal (its end cut or mitre plane among them).
inline Answer bodyOf(ZkDbDatabase* db, const ZkDbObjectId& id, int mode) {
    {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
        if (!e || !TevbDbBuildingServiceMember::cast(e.object())) return {};
    }
    TevbAcisBody body;
    Answer out;
    out.text = "status " + std::to_string(tevbAddMemberListBodies(body, mode, {id}, db));
    if (body.isNull() || !body.body()) return out;
    double volume = 0;
    ZkGePoint3d centroid;
    if (body.getCentroid(ZkGeVector3d::kZAxis, 0, volume, centroid, 0, 0) != Zkad::eOk) {
        out.text += ", no centroid";
        return out;
    }
    out.volume.push_back(volume);
    out.points.push_back(centroid);
    out.directions.push_back(ZkGeVector3d());
    ENTITY_LIST edges;
    if (!api_get_edges(body.body(), edges).ok()) {
        out.text += ", no edges";
        return out;
    }
    std::map<const FACE*, std::pair<ZkGeVector3d, int>> faces;
    for (int i = 0; i < edges.count(); ++i) {
        const EDGE* edge = dynamic_cast<const EDGE*>(edges[i]);
        if (!edge) continue;
        const ZkGePoint3d c = edgeCentre(edge);
        FACE* sides[2] = {nullptr, nullptr};
        edge->faces(sides[0], sides[1]);
        for (const FACE* f : sides)
            if (f) {
                faces[f].first += c.asVector();
                ++faces[f].second;
            }
    }
    for (const auto& [face, sum] : faces) {
        const ZkGePoint3d centre = ZkGePoint3d() + sum.first / sum.second;
        ZkGeVector3d normal;
        if (!face->planar() || !face->normal_at(centre, normal)) normal = ZkGeVector3d();
        out.points.push_back(centre);
        out.directions.push_back(normal);
    }
    out.text += ", " + std::to_string(faces.size()) + " faces";
    return out;
}

// The point seen along v (projected onto the plane through the origin normal to it).
inline ZkGePoint3d seenAlong(const ZkGePoint3d& p, const ZkGeVector3d& v) {
    return p - v * p.asVector().dotProduct(v);
}

// The area a closed outline covers seen along v.
inline double areaSeenAlong(const std::vector<ZkGePoint3d>& points, const ZkGeVector3d& v) {
    // Taken about the first point: the cross products of positions 1e7 from the origin are
    // 1e14 each and cancel to the area with their rounding, a whole unit, left over.
    ZkGeVector3d sum;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        const ZkGeVector3d a = points[i] - points[0];
        const ZkGeVector3d b = points[i + 1] - points[0];
        sum += a.crossProduct(b);
    }
    return std::fabs(sum.dotProduct(v)) / 2;
}

inline std::vector<ZkGePoint3d> placesOf(const ZkGiPrimitive& p) {
    switch (p.kind) {
    case ZkGiPrimitiveKind::kPolyline:
    case ZkGiPrimitiveKind::kPolygon:
        return p.worldPoints();
    case ZkGiPrimitiveKind::kCircularArc: {
        std::vector<ZkGePoint3d> ends = p.worldSamples(1);
        ends.push_back(p.worldCenter());
        return ends;
    }
    case ZkGiPrimitiveKind::kCircle:
    case ZkGiPrimitiveKind::kText:
        return {p.worldCenter()};
    }
    return {};
}

// The radius (circles, arcs) or height (texts) in the world.
inline double sizeOf(const ZkGiPrimitive& p) {
    ZkGeVector3d r = p.normal.perpVector().normal() * p.radius;
    r.transformBy(p.transform);
    return r.length();
}

// A primitive's places seen along v once carried by m, and its size: worked out once a primitive
// where a draw is matched against another.
struct SeenPrimitive {
    std::vector<ZkGePoint3d> places;
    double size = 0;
};

inline SeenPrimitive seenPrimitive(const ZkGiPrimitive& p, const ZkGeMatrix3d& m,
                                   const ZkGeVector3d& v) {
    SeenPrimitive out{placesOf(p), sizeOf(p)};
    for (ZkGePoint3d& w : out.places)
        w = seenAlong(m * w, v);
    return out;
}

// Whether q is p carried by m, both seen along v, within tol (areas within tol times size), from
// their places seen (sp of p carried by m, sq of q as drawn).
inline bool carriedSeen(const ZkGiPrimitive& p, const SeenPrimitive& sp, const ZkGiPrimitive& q,
                        const SeenPrimitive& sq, const ZkGeMatrix3d& m, const ZkGeVector3d& v,
                        double tol, double size) {
    if (p.kind != q.kind || p.isFilled() != q.isFilled()) return false;
    if (p.kind == ZkGiPrimitiveKind::kText && p.string != q.string) return false;
    const std::vector<ZkGePoint3d>& want = sp.places;
    const std::vector<ZkGePoint3d>& got = sq.places;
    if (want.size() != got.size()) return false;
    if (std::fabs(sp.size - sq.size) > tol) return false;
    if (p.kind == ZkGiPrimitiveKind::kText && !turnsNothing(m)) {
        // A text stays upright in its view: turned with the members, it is laid out from its
        // place the other way, so that its place moves along its own length (a few heights).
        const double reach = (p.string.size() + 1) * sp.size + tol;
        return want.front().distanceTo(got.front()) <= reach;
    }
    auto sameInOrder = [&](bool reversed) {
        for (size_t i = 0; i < want.size(); ++i)
            if (want[i].distanceTo(got[reversed ? got.size() - 1 - i : i]) > tol) return false;
        return true;
    };
    if (p.kind == ZkGiPrimitiveKind::kPolygon) {
        // Any start and any direction round the outline; the area it covers too.
        if (std::fabs(areaSeenAlong(want, v) - areaSeenAlong(got, v)) > tol * size) return false;
        for (const ZkGePoint3d& w : want)
            if (std::none_of(got.begin(), got.end(),
                             [&](const ZkGePoint3d& g) { return w.distanceTo(g) <= tol; }))
                return false;
        return true;
    }
    if (sameInOrder(false) || sameInOrder(true)) return true;
    // A closed polyline (its last point its first) draws the same lines from any of its corners.
    const size_t n = want.size();
    if (p.kind != ZkGiPrimitiveKind::kPolyline || n < 3 ||
        want.front().distanceTo(want.back()) > tol || got.front().distanceTo(got.back()) > tol)
        return false;
    for (size_t shift = 1; shift + 1 < n; ++shift)
        for (bool reversed : {false, true}) {
            bool same = true;
            for (size_t i = 0; i + 1 < n && same; ++i) {
                const size_t j = reversed ? (n - 1 + shift - i) % (n - 1) : (i + shift) % (n - 1);
                same = want[i].distanceTo(got[j]) <= tol;
            }
            if (same) return true;
        }
    return false;
}

// Whether q is p carried by m, both seen along v, within tol (areas within tol times size).
inline bool carriedPrimitive(const ZkGiPrimitive& p, const ZkGiPrimitive& q, const ZkGeMatrix3d& m,
                             const ZkGeVector3d& v, double tol, double size) {
    return carriedSeen(p, seenPrimitive(p, m, v), q, seenPrimitive(q, ZkGeMatrix3d(), v), m, v,
                       tol, size);
}

inline std::string describePrimitive(const ZkGiPrimitive& p) {
    static const char* kinds[] = {"polyline", "polygon", "circle", "arc", "text"};
    std::ostringstream s;
    s << kinds[static_cast<int>(p.kind)] << (p.isFilled() ? " filled" : "");
    if (p.kind == ZkGiPrimitiveKind::kText) s << " \"" << p.string << "\"";
    const std::vector<ZkGePoint3d> places = placesOf(p);
    for (size_t i = 0; i < places.size() && i < 3; ++i)
        s << (i ? " " : " at ") << checkPointText(places[i]);
    s << " (" << places.size() << " places, size " << sizeOf(p) << ")";
    return s.str();
}

// Passes when the placed draw is the canonical one carried by m, as seen along the carried view
// v, in any order (a turned body's edges need not come in the kernel's first order).
inline ::testing::AssertionResult sameDrawCarried(const std::vector<ZkGiPrimitive>& want,
                                                  const std::vector<ZkGiPrimitive>& got,
                                                  const ZkGeMatrix3d& m, const ZkGeVector3d& v,
                                                  double tol, double size) {
    if (want.size() != got.size()) {
        ::testing::AssertionResult off = ::testing::AssertionFailure();
        off << got.size() << " primitives drawn where " << want.size() << ":";
        for (const ZkGiPrimitive& g : got)
            off << "\n  " << describePrimitive(g);
        off << "\nwhere the canonical ones carried:";
        for (const ZkGiPrimitive& w : want) {
            ZkGiPrimitive carried = w;
            carried.transform = m * w.transform;
            off << "\n  " << describePrimitive(carried);
        }
        return off;
    }
    // Each primitive's places seen once; a draw mostly comes in the canonical order, so the
    // primitive at the same index is tried first.
    std::vector<SeenPrimitive> seenGot;
    seenGot.reserve(got.size());
    for (const ZkGiPrimitive& g : got)
        seenGot.push_back(seenPrimitive(g, ZkGeMatrix3d(), v));
    std::vector<bool> used(got.size(), false);
    size_t off = 0;
    std::string first;
    for (const ZkGiPrimitive& w : want) {
        const size_t at = static_cast<size_t>(&w - want.data());
        const SeenPrimitive seenWant = seenPrimitive(w, m, v);
        auto matches = [&](size_t j) {
            return !used[j] && carriedSeen(w, seenWant, got[j], seenGot[j], m, v, tol, size);
        };
        bool found = false;
        if (matches(at)) used[at] = found = true;
        for (size_t j = 0; j < got.size() && !found; ++j)
            if (matches(j)) used[j] = found = true;
        if (found || off++ > 0) continue;
        ZkGiPrimitive carried = w;
        carried.transform = m * w.transform;
        first = "nothing drawn as the canonical " + describePrimitive(w) + " carried to " +
                describePrimitive(carried) + "; drawn in its place: " + describePrimitive(got[at]);
    }
    if (off == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << off << " of " << want.size() << " primitives not carried; " << first;
}

// Whether two listings say the same, their numbers within tol (a place back where it was may
// differ by a round-off).
inline bool sameListing(const std::string& a, const std::string& b, double tol) {
    std::istringstream x(a), y(b);
    std::string s, t;
    auto number = [](const std::string& w, double& v) {
        std::string clean;
        for (char c : w)
            if (c != '(' && c != ')' && c != ',') clean += c;
        char* end = nullptr;
        v = std::strtod(clean.c_str(), &end);
        return !clean.empty() && end && *end == '\0';
    };
    while (true) {
        const bool more = static_cast<bool>(x >> s);
        if (more != static_cast<bool>(y >> t)) return false;
        if (!more) return true;
        double u = 0, v = 0;
        if (number(s, u) && number(t, v)) {
            if (std::fabs(u - v) > tol) return false;
        } else if (s != t) {
            return false;
        }
    }
}

// Whether the placed body is the canonical one carried by m: the same volume, centroid and faces
// (each face's centre, and a flat face's normal, carried), the faces in any order.
inline ::testing::AssertionResult sameBodyCarried(const Answer& w, const Answer& g,
                                                  const ZkGeMatrix3d& m, double tol) {
    if (w.text != g.text || w.volume.size() != g.volume.size() ||
        w.points.size() != g.points.size())
        return ::testing::AssertionFailure() << "body " << g.text << " where " << w.text;
    if (w.volume.empty()) return ::testing::AssertionSuccess();
    if (std::fabs(w.volume[0] - g.volume[0]) > 1e-6 * std::fabs(w.volume[0]) + 1e-12)
        return ::testing::AssertionFailure()
               << "volume " << g.volume[0] << " where " << w.volume[0];
    if ((m * w.points[0]).distanceTo(g.points[0]) > tol)
        return ::testing::AssertionFailure() << "centroid " << checkPointText(g.points[0])
                                             << " where " << checkPointText(m * w.points[0]);
    std::vector<bool> used(g.points.size(), false);
    size_t off = 0;
    std::string first;
    for (size_t i = 1; i < w.points.size(); ++i) {
        const ZkGePoint3d centre = m * w.points[i];
        const ZkGeVector3d normal = m * w.directions[i];
        bool found = false;
        for (size_t j = 1; j < g.points.size() && !found; ++j)
            if (!used[j] && centre.distanceTo(g.points[j]) <= tol &&
                normal.isEqualTo(g.directions[j], ZkGeTol(1e-6, 1e-6)))
                used[j] = found = true;
        if (!found && off++ == 0)
            first = "no face centred at " + checkPointText(centre) + " as the canonical one";
    }
    if (off == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << off << " of " << w.points.size() - 1 << " faces not carried; " << first;
}

// Where nothing turns, the box is the canonical box carried. Under a turn a box is not carried:
// it must lie within the box of the canonical box's corners carried, and hold what of the body
// the canonical box holds, carried (the centroid and the face centres inside it: a run's end
// part may stand beyond its run's box).
inline ::testing::AssertionResult boxCarried(const Answer& w, const Answer& g,
                                             const std::vector<Answer>& canonical,
                                             const ZkGeMatrix3d& m, double tol) {
    if (w.text != g.text || w.points.size() != g.points.size())
        return ::testing::AssertionFailure() << "answers " << g.text << " where " << w.text;
    if (w.points.size() != 2) return ::testing::AssertionSuccess(); // no box on either side
    ZkGeBoundBlock3d outer;
    for (int i = 0; i < 8; ++i) {
        const ZkGePoint3d corner(w.points[i & 1].x, w.points[(i >> 1) & 1].y,
                                 w.points[(i >> 2) & 1].z);
        if (i == 0)
            outer.set(m * corner, m * corner);
        else
            outer.extend(m * corner);
    }
    auto inside = [tol](const ZkGePoint3d& p, const ZkGePoint3d& lo, const ZkGePoint3d& hi) {
        return p.x >= lo.x - tol && p.y >= lo.y - tol && p.z >= lo.z - tol && p.x <= hi.x + tol &&
               p.y <= hi.y + tol && p.z <= hi.z + tol;
    };
    const ZkGePoint3d& lo = g.points[0];
    const ZkGePoint3d& hi = g.points[1];
    // Where nothing turns, the box is the canonical one carried.
    if (turnsNothing(m) &&
        ((m * w.points[0]).distanceTo(lo) > tol || (m * w.points[1]).distanceTo(hi) > tol))
        return ::testing::AssertionFailure()
               << "box " << checkPointText(lo) << ".." << checkPointText(hi) << " where "
               << checkPointText(m * w.points[0]) << ".." << checkPointText(m * w.points[1]);
    if (!inside(lo, outer.getMinPoint(), outer.getMaxPoint()) ||
        !inside(hi, outer.getMinPoint(), outer.getMaxPoint()))
        return ::testing::AssertionFailure()
               << "box " << checkPointText(lo) << ".." << checkPointText(hi)
               << " beyond the canonical box carried " << checkPointText(outer.getMinPoint())
               << ".." << checkPointText(outer.getMaxPoint());
    for (const Answer& a : canonical)
        if (!a.volume.empty())
            for (const ZkGePoint3d& p : a.points)
                if (inside(p, w.points[0], w.points[1]) && !inside(m * p, lo, hi))
                    return ::testing::AssertionFailure()
                           << "box " << checkPointText(lo) << ".." << checkPointText(hi)
                           << " leaves out the body's " << checkPointText(m * p);
    return ::testing::AssertionSuccess();
}

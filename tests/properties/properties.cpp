#include "properties/properties.h"

#include "host/host.h"
#include "support/carried.h"
#include "support/drawone.h"
#include "support/loadedhost.h"
#include "support/sampleclasses.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/flex/multisegment.h"
#include "samples.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include "zk/ge/plane.h"

#include <rapidcheck.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <rapidcheck/state.h>
#include <sstream>
#include <unistd.h>

namespace {

// ---- The placements a case is built at

// How the member's class lets it be turned: any turn, about Z only, about Z by at most an
// eighth turn either way, or none, with why.
struct Turns {
    enum Kind { kAny, kAboutZ, kAboutZReadable, kNone } kind = kAny;
    std::string why;
};

Turns turnsOf(const PropMember& m) {
    // Drawn by the world's directions on purpose: an isometric symbol's view block along the
    // plan's isometric axes, a hop's arc turned so that every hop bulges to one side.
    if (m.cls == "TevbDbSchematicSymbol")
        return {Turns::kNone, "an isometric symbol is drawn along the plan's isometric axes"};
    if (m.cls == "TevbDbSchematic")
        return {Turns::kNone, "a hop's arc runs the way the world's direction gives it"};
    if (!m.readsAlongTheDrawing.empty()) return {Turns::kAboutZReadable, m.readsAlongTheDrawing};
    if (!m.worldFixed.empty()) return {Turns::kAboutZ, m.worldFixed};
    return {};
}

PropPlacement placementFor(const PropMember& m) {
    switch (turnsOf(m).kind) {
    case Turns::kNone:
        return PropPlacement{0.0, ZkGeVector3d::kZAxis, *propPosition() - ZkGePoint3d::kOrigin};
    case Turns::kAboutZ:
        return *propPlanPlacement();
    case Turns::kAboutZReadable: {
        // The turn taken by quarter turns to above -45 degrees up to 45, so that a placement
        // and a move from it together stay above -90 degrees up to 90: turned further, the
        // pieces that read along the drawing would turn the other way round.
        PropPlacement p = *propPlanPlacement();
        p.angle = std::remainder(p.angle, M_PI / 2);
        if (p.angle <= -M_PI / 4) p.angle += M_PI / 2;
        return p;
    }
    case Turns::kAny:
        break;
    }
    return *propPlacement();
}

// ---- The queries

struct Query {
    std::string name;
    int kind = 0; // the view kind drawn; 0 for a query that draws nothing
    ZkGeVector3d view;
};

std::vector<Query> queriesFor(const PropMember& m) {
    std::vector<Query> rows;
    std::vector<int> views;
    for (const SampleDrawing& s : sampleDrawings())
        if (m.sample == s.name) views = s.views;
    forEachSampleView(m.sample.c_str(), views,
                      [&](int kind, const std::string& from, const ZkGeVector3d& direction) {
                          // The haloed-line view is drawn from plan only in the samples that
                          // have one; a generated member is drawn in plan and model.
                          rows.push_back({"view kind " + std::to_string(kind) + " from " + from,
                                          kind, direction});
                      });
    rows.push_back({"box", 0, {}});
    rows.push_back({"body", 0, {}});
    rows.push_back({"body with its shells", 0, {}});
    rows.push_back({"connection points and directions", 0, {}});
    return rows;
}

Answer askOne(ZkDbDatabase* db, const ZkDbObjectId& id, const Query& q, const ZkGeMatrix3d& m) {
    if (q.kind != 0) {
        OneDraw draw(db, DrawOptions().viewKind(q.kind).view(m * q.view));
        draw.context().drawEntity(id);
        return Answer{draw.primitives(), {}, {}, {}, {}};
    }
    if (q.name == "box") return boxOf(db, id, m);
    if (q.name == "body") return bodyOf(db, id, 0);
    if (q.name == "body with its shells") return bodyOf(db, id, kTevbOuterThicknessMode);
    return connectorsOf(db, id, m);
}

using Answers = std::vector<std::vector<Answer>>; // by checked member, by query

std::vector<ZkDbObjectId> modelSpace(ZkDbDatabase* db) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
    return space ? space->entityIds() : std::vector<ZkDbObjectId>();
}

// The members of the case's class, in the order they were made.
std::vector<uint64_t> checkedOf(ZkDbDatabase* db, const std::string& cls) {
    std::vector<uint64_t> out;
    for (const ZkDbObjectId& id : modelSpace(db))
        if (classOfObject(id) == cls) out.push_back(id.handle());
    return out;
}

Answers ask(ZkDbDatabase* db, const std::vector<uint64_t>& handles,
            const std::vector<Query>& queries, const ZkGeMatrix3d& m) {
    zkdbSetWorkingDatabase(db);
    Answers out;
    for (uint64_t h : handles) {
        out.emplace_back();
        for (const Query& q : queries)
            out.back().push_back(askOne(db, db->getObjectId(h), q, m));
    }
    return out;
}

// The size of a member's work: its box's diagonal, or what one view draws where that is larger.
// A draw is measured seen along its view (carried by viewedAt, the placement it was drawn
// from), one view at a time: a plan view's hatch and lines lie in the view plane through the
// origin, which for a member far out lies a long way along the view from what the other views
// draw about the member, and that way is no part of its size.
double sizeOf(const std::vector<Answer>& answers, const std::vector<Query>& queries,
              const ZkGeMatrix3d& viewedAt = ZkGeMatrix3d::kIdentity) {
    double size = 0.0;
    for (size_t q = 0; q < queries.size(); ++q) {
        const Answer& a = answers[q];
        if (queries[q].name == "box" && a.points.size() == 2)
            size = std::max(size, a.points[0].distanceTo(a.points[1]));
        if (a.drawn.empty()) continue;
        const ZkGeVector3d view = (viewedAt * queries[q].view).normal();
        ZkGeBoundBlock3d extent;
        bool any = false;
        for (const ZkGiPrimitive& p : a.drawn)
            for (const ZkGePoint3d& pt : placesOf(p)) {
                const ZkGePoint3d seen = pt - view * pt.asVector().dotProduct(view);
                if (!any)
                    extent.set(seen, seen);
                else
                    extent.extend(seen);
                any = true;
            }
        if (any) size = std::max(size, extent.getMinPoint().distanceTo(extent.getMaxPoint()));
    }
    return std::max(size, 1e-3);
}

// A tolerance that follows the size of the work and the magnitude of the coordinates: those of
// the member's box and of what it draws, and of where m carries them (a point 1e7 from the origin
// carries its rounding, about 2e-9 a coordinate, through every transform; a member without a
// box, a label's text, has only its draw to say where it lies).
double toleranceFor(double size, const std::vector<Answer>& answers,
                    const std::vector<Query>& queries, const ZkGeMatrix3d& m) {
    double magnitude = (m * ZkGePoint3d::kOrigin).asVector().length();
    auto reach = [&](const ZkGePoint3d& p) {
        magnitude = std::max(magnitude, (m * p).asVector().length() + p.asVector().length());
    };
    for (size_t q = 0; q < queries.size(); ++q) {
        if (queries[q].name == "box")
            for (const ZkGePoint3d& p : answers[q].points)
                reach(p);
        for (const ZkGiPrimitive& p : answers[q].drawn)
            for (const ZkGePoint3d& pt : placesOf(p))
                reach(pt);
    }
    return 1e-6 * size + 1e-13 * magnitude;
}

// Whether the answer g is the answer w carried by m; what differs otherwise.
::testing::AssertionResult carried(const Query& q, const Answer& w, const Answer& g,
                                   const std::vector<Answer>& all, const ZkGeMatrix3d& m,
                                   double tol, double size) {
    if (q.kind != 0) return sameDrawCarried(w.drawn, g.drawn, m, (m * q.view).normal(), tol, size);
    if (q.name == "box") return boxCarried(w, g, all, m, tol);
    if (!w.volume.empty() || !g.volume.empty()) return sameBodyCarried(w, g, m, tol);
    if (w.text != g.text || w.points.size() != g.points.size() ||
        w.directions.size() != g.directions.size())
        return ::testing::AssertionFailure() << "answers " << g.text << " where " << w.text;
    for (size_t i = 0; i < w.points.size(); ++i)
        if ((m * w.points[i]).distanceTo(g.points[i]) > tol)
            return ::testing::AssertionFailure()
                   << "point " << i << " " << checkPointText(g.points[i]) << " where "
                   << checkPointText(m * w.points[i]);
    for (size_t i = 0; i < w.directions.size(); ++i)
        if (!(m * w.directions[i]).isEqualTo(g.directions[i], ZkGeTol(1e-6, 1e-6)))
            return ::testing::AssertionFailure() << "direction " << i << " differs";
    return ::testing::AssertionSuccess();
}

// Every answer of got is the answer of want carried by m (the queries that apply under m). The
// views of want were drawn carried by viewedAt (the placement its member was built at, whose
// view it was asked from); a draw is compared seen along its view carried by m: a hatch lies in
// the view plane through the origin, which a shift along the view does not carry. A member that
// went by `through` on its way (moved away and back) carries the rounding of the coordinates
// it had there as well.
void expectCarried(const std::string& what, const Answers& want, const Answers& got,
                   const std::vector<Query>& asked, const ZkGeMatrix3d& m,
                   const ZkGeMatrix3d& viewedAt = ZkGeMatrix3d::kIdentity,
                   const ZkGeMatrix3d& through = ZkGeMatrix3d::kIdentity) {
    RC_ASSERT(want.size() == got.size());
    std::vector<Query> queries = asked;
    for (Query& q : queries)
        q.view = viewedAt * q.view;
    for (size_t i = 0; i < want.size(); ++i) {
        const double size = sizeOf(want[i], queries);
        const double tol = std::max(toleranceFor(size, want[i], queries, m),
                                    toleranceFor(size, want[i], queries, through));
        for (size_t q = 0; q < queries.size(); ++q) {
            if (queries[q].kind != 0 && isPlanKind(queries[q].kind) && !keepsWorldZ(m)) continue;
            const ::testing::AssertionResult same =
                carried(queries[q], want[i][q], got[i][q], want[i], m, tol, size);
            if (!same)
                RC_FAIL(what + ", member " + std::to_string(i) + ", " + queries[q].name + ": " +
                        same.message());
        }
    }
}

// A drawing the host makes, closed at the end.
struct Drawing {
    std::unique_ptr<ZkDbDatabase> db;
    Drawing() : db(loadedHost().newDrawing()) { zkdbSetWorkingDatabase(db.get()); }
    ~Drawing() {
        if (db) loadedHost().closeDrawing(db);
    }
    ZkDbDatabase* get() { return db.get(); }
};

struct Built {
    Drawing drawing;
    std::vector<uint64_t> handles;
};

// The case's member built in a new drawing, placed by m.
void build(Built& b, const PropMember& member, const ZkGeMatrix3d& m) {
    member.build(b.drawing.get(), m);
    b.handles = checkedOf(b.drawing.get(), member.cls);
    RC_ASSERT(!b.handles.empty());
}

// The case: a member of the class, logged.
PropMember memberCase(const std::string& cls) {
    PropMember m = *propMemberOf(cls);
    RC_LOG() << m.text << "\n";
    RC_TAG(m.sample.empty() ? "generated" : "sample " + m.sample);
    return m;
}

void transformEach(ZkDbDatabase* db, const ZkGeMatrix3d& m) {
    for (const ZkDbObjectId& id : modelSpace(db)) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
        if (!e) continue;
        const Zkad::ErrorStatus es = e->transformBy(m);
        RC_ASSERT(es == Zkad::eOk || es == Zkad::eNotApplicable);
    }
}

// The points a primitive draws through (an arc's and a circle's points on the curve, not their
// centres).
std::vector<ZkGePoint3d> drawnPoints(const ZkGiPrimitive& p) {
    if (p.kind == ZkGiPrimitiveKind::kCircularArc || p.kind == ZkGiPrimitiveKind::kCircle)
        return p.worldSamples(16);
    return placesOf(p);
}

// The drawing's current coordinate system carried by m (the world's when m is the identity),
// for a member that reads it: what it draws there is then the canonical draw carried.
void carryUcs(ZkDbDatabase* db, const PropMember& member, const ZkGeMatrix3d& m) {
    if (member.readsUcs.empty()) return;
    RC_ASSERT(db->setUcs(m) == Zkad::eOk);
}

// The points where the member's body ends: its connection points, except that a fitting that
// uses its takeoff definition is shaped by that definition placed by the takeoff frame, while its
// connection (end) points stay the main definition's; its body ends at the takeoff definition's
// connection points placed the same way (TevbImpFitting::getConnectionPoints).
std::vector<ZkGePoint3d> bodyEnds(ZkDbDatabase* db, uint64_t handle, const Answer& connectors) {
    // A flexible run's or custom fitting's end points are the vertices of its chain, the joints
    // between its pieces among them (TevbImpMultiSegment::getEndPoints), where a united body has
    // no face: its body ends at its connection ends, the chain's open ends.
    ZkDbObjectPointer<TevbDbMultiSegment> chain(db->getObjectId(handle), ZkDb::kForRead);
    if (const TevbImpMultiSegment* imp = chain ? chain->getImpForRead() : nullptr) {
        std::vector<int32_t> indices;
        RC_ASSERT(imp->getConnectorIndices(indices) == Zkad::eOk);
        std::vector<ZkGePoint3d> points;
        for (int32_t index : indices) {
            ZkGePoint3d p;
            RC_ASSERT(imp->getConnectorPoint(index, p) == Zkad::eOk);
            points.push_back(p);
        }
        return points;
    }
    ZkDbObjectPointer<TevbDbFitting> fitting(db->getObjectId(handle), ZkDb::kForRead);
    const TevbImpFitting* imp = fitting ? fitting->getImpForRead() : nullptr;
    if (!imp || !imp->usesTakeoffDefinition() || imp->getTakeoffDefinitionId().isNull())
        return connectors.points;
    std::vector<ZkGePoint3d> points;
    RC_ASSERT(imp->getConnectionPoints(points) == Zkad::eOk);
    return points;
}

void startCommand(ZkDbDatabase* db) {
    db->setUndoRecording(false);
    db->setUndoRecording(true);
}

// The canonical member's answers (built at the identity), kept for the cases that draw the
// same member again: a sample's member is the same in every case, and a failing case's shrinking
// tries many placements of one member. The member's text says every value it was drawn from, so
// members of one text are built alike; the few last kept are enough for both.
Answers canonicalAnswers(const PropMember& member, const std::vector<Query>& queries) {
    static std::vector<std::pair<std::string, Answers>> kept;
    const std::string key = member.cls + "\n" + member.text;
    for (const auto& k : kept)
        if (k.first == key) return k.second;
    Built canonical;
    build(canonical, member, ZkGeMatrix3d::kIdentity);
    Answers want =
        ask(canonical.drawing.get(), canonical.handles, queries, ZkGeMatrix3d::kIdentity);
    if (kept.size() >= 8) kept.erase(kept.begin());
    kept.emplace_back(key, want);
    return want;
}

} // namespace

void propCheckPlacement(const std::string& cls) {
    const PropMember member = memberCase(cls);
    const PropPlacement p = placementFor(member);
    RC_LOG() << "placed " << p.describe() << "\n";
    propCheckPlacementOf(member, p);
}

void propCheckPlacementOf(const PropMember& member, const PropPlacement& p) {
    const ZkGeMatrix3d m = p.matrix();
    const std::vector<Query> queries = queriesFor(member);
    const Answers want = canonicalAnswers(member, queries);
    Built placed;
    build(placed, member, m);
    carryUcs(placed.drawing.get(), member, m);
    RC_ASSERT(placed.handles.size() == want.size());
    const Answers got = ask(placed.drawing.get(), placed.handles, queries, m);
    expectCarried("placed", want, got, queries, m);
}

void propCheckSelfConsistent(const std::string& cls) {
    const PropMember member = memberCase(cls);
    const PropPlacement p = placementFor(member);
    RC_LOG() << "placed " << p.describe() << "\n";
    propCheckSelfConsistentOf(member, p);
}

void propCheckSelfConsistentOf(const PropMember& member, const PropPlacement& p) {
    const ZkGeMatrix3d m = p.matrix();
    const std::vector<Query> queries = queriesFor(member);
    Built b;
    build(b, member, m);
    const Answers answers = ask(b.drawing.get(), b.handles, queries, m);
    for (size_t i = 0; i < answers.size(); ++i) {
        const std::vector<Answer>& a = answers[i];
        const double tol = toleranceFor(sizeOf(a, queries, m), a, queries, ZkGeMatrix3d::kIdentity);
        const Answer* box = nullptr;
        const Answer* body = nullptr;
        const Answer* connectors = nullptr;
        for (size_t q = 0; q < queries.size(); ++q) {
            if (queries[q].name == "box") box = &a[q];
            if (queries[q].name == "body") body = &a[q];
            if (queries[q].name == "connection points and directions") connectors = &a[q];
        }
        if (!box || box->points.size() != 2) continue; // no box to hold anything
        const ZkGePoint3d& lo = box->points[0];
        const ZkGePoint3d& hi = box->points[1];
        auto inside = [&](const ZkGePoint3d& pt) {
            return pt.x >= lo.x - tol && pt.y >= lo.y - tol && pt.z >= lo.z - tol &&
                   pt.x <= hi.x + tol && pt.y <= hi.y + tol && pt.z <= hi.z + tol;
        };
        const std::string where = "member " + std::to_string(i) + ", box " + checkPointText(lo) +
                                  ".." + checkPointText(hi);
        for (size_t q = 0; q < queries.size(); ++q) {
            // What a view draws in the model (a plan kind draws in plan whatever the member).
            if (queries[q].kind != 0 && isPlanKind(queries[q].kind)) continue;
            for (const ZkGiPrimitive& prim : a[q].drawn)
                if (prim.kind != ZkGiPrimitiveKind::kText)
                    for (const ZkGePoint3d& pt : drawnPoints(prim))
                        if (!inside(pt))
                            RC_FAIL(where + " leaves out " + describePrimitive(prim) +
                                    " drawn in " + queries[q].name);
            if (!a[q].volume.empty())
                for (const ZkGePoint3d& pt : a[q].points)
                    if (!inside(pt))
                        RC_FAIL(where + " leaves out " + checkPointText(pt) + " of the " +
                                queries[q].name);
        }
        // The body's ends meet the connection points: each point is the centre of a face.
        if (body && connectors && !body->volume.empty())
            for (const ZkGePoint3d& end : bodyEnds(b.drawing.get(), b.handles[i], *connectors)) {
                bool met = false;
                for (size_t f = 1; f < body->points.size() && !met; ++f)
                    met = body->points[f].distanceTo(end) <= tol;
                if (!met)
                    RC_FAIL("member " + std::to_string(i) +
                            ": no face of the body centred at "
                            "the connection point " +
                            checkPointText(end));
            }
    }
}

void propCheckUnchanged(const std::string& cls) {
    const PropMember member = memberCase(cls);
    const PropPlacement p = placementFor(member);
    const PropPlacement q = placementFor(member);
    RC_LOG() << "placed " << p.describe() << "; moved " << q.describe() << "\n";
    propCheckUnchangedOf(member, p, q);
}

void propCheckUnchangedOf(const PropMember& member, const PropPlacement& p,
                          const PropPlacement& q) {
    const ZkGeMatrix3d m = p.matrix();
    const ZkGeMatrix3d away = q.matrix();
    const ZkGeMatrix3d same = ZkGeMatrix3d::kIdentity;
    const std::vector<Query> queries = queriesFor(member);
    Built b;
    build(b, member, m);
    ZkDbDatabase* db = b.drawing.get();
    const Answers first = ask(db, b.handles, queries, m);
    expectCarried("asked again", first, ask(db, b.handles, queries, m), queries, same, m);
    if (member.sample != "sketch") {
        transformEach(db, same);
        expectCarried("moved by zero", first, ask(db, b.handles, queries, m), queries, same, m);
        transformEach(db, away);
        transformEach(db, away.inverse());
        expectCarried("moved and moved back", first, ask(db, b.handles, queries, m), queries, same,
                      m, away);
        startCommand(db);
        transformEach(db, away);
        RC_ASSERT(db->undo() == Zkad::eOk);
        expectCarried("moved and undone", first, ask(db, b.handles, queries, m), queries, same, m,
                      away);
        RC_ASSERT(db->redo() == Zkad::eOk);
        db->setUndoRecording(false);
        carryUcs(db, member, away);
        expectCarried("moved, undone and redone", first, ask(db, b.handles, queries, away * m),
                      queries, away, m);
        carryUcs(db, member, ZkGeMatrix3d::kIdentity);
        transformEach(db, away.inverse());
    }
    // Where the member went before it came back (a sketch stays where it was built).
    const ZkGeMatrix3d went = member.sample != "sketch" ? away : same;
    // Saved and opened again.
    const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                       ("properties_" + std::to_string(::getpid()) + ".vdw");
    RC_ASSERT(loadedHost().saveDrawing(db, file.string()) == Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> reopened;
    const Zkad::ErrorStatus opened = loadedHost().openDrawing(file.string(), reopened);
    std::filesystem::remove(file);
    RC_ASSERT(opened == Zkad::eOk);
    Drawing again;
    loadedHost().closeDrawing(again.db);
    again.db = std::move(reopened);
    expectCarried("saved and opened again", first, ask(again.get(), b.handles, queries, m), queries,
                  same, m, went);
    // Copied in one command, the originals erased (a sketch's objects are kept out of a host's
    // copy on purpose).
    if (member.sample.empty()) {
        ZkDbIdMapping copies;
        std::vector<ZkDbObjectId> ids = modelSpace(db);
        zkdbSetWorkingDatabase(db);
        RC_ASSERT(db->deepCloneObjects(ids, db->modelSpaceId(), copies) == Zkad::eOk);
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            if (e) RC_ASSERT(e->erase() == Zkad::eOk);
        }
        std::vector<uint64_t> copied;
        for (uint64_t h : b.handles) {
            ZkDbIdPair pair(db->getObjectId(h), ZkDbObjectId(), false);
            RC_ASSERT(copies.compute(pair));
            copied.push_back(pair.value().handle());
        }
        expectCarried("copied, the original erased", first, ask(db, copied, queries, m), queries,
                      same, m, went);
    }
}

void propCheckMirrorAndReverse(const std::string& cls) {
    const PropMember member = memberCase(cls);
    // A case drawn neither way (a transition or a tee among the fittings) checks nothing: it is
    // discarded, not counted as passed.
    if (!member.reversed && !member.mirrored) RC_DISCARD("neither reversed nor mirrored");
    const std::vector<Query> queries{
        {"body", 0, {}}, {"box", 0, {}}, {"connection points and directions", 0, {}}};
    Built canonical;
    build(canonical, member, ZkGeMatrix3d::kIdentity);
    const Answers want =
        ask(canonical.drawing.get(), canonical.handles, queries, ZkGeMatrix3d::kIdentity);
    RC_ASSERT(want.size() == 1u);
    const double size = sizeOf(want[0], queries);
    const double tol = toleranceFor(size, want[0], queries, ZkGeMatrix3d::kIdentity);
    const Answer& body = want[0][0];
    RC_ASSERT(!body.volume.empty());
    auto other = [&](const std::function<void(ZkDbDatabase*)>& make) {
        auto b = std::make_unique<Built>();
        make(b->drawing.get());
        b->handles = checkedOf(b->drawing.get(), member.cls);
        RC_ASSERT(b->handles.size() == 1u);
        return ask(b->drawing.get(), b->handles, queries, ZkGeMatrix3d::kIdentity)[0];
    };
    auto samePointSets = [&](const std::vector<ZkGePoint3d>& a, const std::vector<ZkGePoint3d>& b) {
        if (a.size() != b.size()) return false;
        for (const ZkGePoint3d& p : a)
            if (std::none_of(b.begin(), b.end(),
                             [&](const ZkGePoint3d& o) { return o.distanceTo(p) <= tol; }))
                return false;
        return true;
    };
    if (member.reversed) {
        RC_TAG("reversed");
        const std::vector<Answer> got = other(member.reversed);
        RC_ASSERT(!got[0].volume.empty());
        if (std::fabs(got[0].volume[0] - body.volume[0]) > 1e-6 * body.volume[0])
            RC_FAIL("reversed: volume " + std::to_string(got[0].volume[0]) + " where " +
                    std::to_string(body.volume[0]));
        if (got[0].points[0].distanceTo(body.points[0]) > tol)
            RC_FAIL("reversed: centroid " + checkPointText(got[0].points[0]) + " where " +
                    checkPointText(body.points[0]));
        if (!samePointSets(got[0].points, body.points)) RC_FAIL("reversed: the faces differ");
        if (!samePointSets(got[1].points, want[0][1].points)) RC_FAIL("reversed: the box differs");
        if (!samePointSets(got[2].points, want[0][2].points))
            RC_FAIL("reversed: the connection points differ");
    }
    if (member.mirrored) {
        RC_TAG("mirrored");
        const ZkGeVector3d n = member.mirror.normal();
        auto mirror = [&](const ZkGePoint3d& p) {
            return p - n * (2 * p.asVector().dotProduct(n));
        };
        const std::vector<Answer> got = other(member.mirrored);
        RC_ASSERT(!got[0].volume.empty());
        if (std::fabs(got[0].volume[0] - body.volume[0]) > 1e-6 * body.volume[0])
            RC_FAIL("mirrored: volume " + std::to_string(got[0].volume[0]) + " where " +
                    std::to_string(body.volume[0]));
        std::vector<ZkGePoint3d> mirrored;
        for (const ZkGePoint3d& p : body.points)
            mirrored.push_back(mirror(p));
        if (got[0].points[0].distanceTo(mirrored[0]) > tol)
            RC_FAIL("mirrored: centroid " + checkPointText(got[0].points[0]) + " where " +
                    checkPointText(mirrored[0]));
        if (!samePointSets(got[0].points, mirrored)) RC_FAIL("mirrored: the faces differ");
        std::vector<ZkGePoint3d> ends;
        for (const ZkGePoint3d& p : want[0][2].points)
            ends.push_back(mirror(p));
        if (!samePointSets(got[2].points, ends)) RC_FAIL("mirrored: the connection points differ");
    }
}

// ---- What users do to members: generated sequences of commands (RapidCheck's state machines)
//
// The model is where the member stands (the placement it was built at, carried by every move,
// turn and mirror since) with what undo and redo would take it back and forward to; the drawing
// under test holds the member the commands ran on. After each command the member answers as the
// same member made fresh where the model says it stands, in a drawing of its own: its draws in
// each view kind its samples use (the views carried with it), its box, body and connection
// points.

namespace {

struct SeqModel {
    PropMember member;
    ZkGeMatrix3d at; // where the member stands
    // Where an undo or a redo takes it: the host undoes the last command only, and redoes the
    // last undo only.
    std::vector<ZkGeMatrix3d> undos;
    std::vector<ZkGeMatrix3d> redos;
    // The farthest placement the member went through: its coordinates' rounding stays with it.
    ZkGeMatrix3d through;
    bool turnsFreely = true; // false for a member turned about Z only or not at all
};

// The drawing under test and the member's handles in it.
using SeqSut = Built;

// What the sequences reached, a count a command, printed after each class's run.
std::map<std::string, int>& seqReached() {
    static std::map<std::string, int> reached;
    return reached;
}

double reachOf(const ZkGeMatrix3d& m) {
    return (m * ZkGePoint3d::kOrigin).asVector().length();
}

// The member as the model says it stands, against the same member made fresh there.
void seqCheckFresh(const std::string& what, const SeqModel& s, SeqSut& sut) {
    const std::vector<Query> queries = queriesFor(s.member);
    Built fresh;
    build(fresh, s.member, s.at);
    carryUcs(fresh.drawing.get(), s.member, s.at);
    RC_ASSERT(fresh.handles.size() == sut.handles.size());
    const Answers want = ask(fresh.drawing.get(), fresh.handles, queries, s.at);
    carryUcs(sut.drawing.get(), s.member, s.at);
    const Answers got = ask(sut.drawing.get(), sut.handles, queries, s.at);
    expectCarried(what + ", against the member made fresh there", want, got, queries,
                  ZkGeMatrix3d::kIdentity, s.at, s.through);
}

using SeqCommand = rc::state::Command<SeqModel, SeqSut>;

// A move and turn of everything in one command (transformBy), as a user's move, rotate or
// 3D rotate; the placement drawn as members are placed.
struct SeqMove : SeqCommand {
    PropPlacement by;
    explicit SeqMove(const SeqModel& s)
        : by(s.turnsFreely ? *propPlacement() : *propPlanPlacement()) {
        if (!s.turnsFreely && turnsOf(s.member).kind == Turns::kNone) by.angle = 0.0;
        if (turnsOf(s.member).kind == Turns::kAboutZReadable) {
            // Kept where a wire's pieces read the way they read (placementFor).
            by.angle = 0.0;
        }
    }
    void apply(SeqModel& s) const override {
        s.undos = {s.at};
        s.redos.clear();
        s.at = by.matrix() * s.at;
        if (reachOf(s.at) > reachOf(s.through)) s.through = s.at;
    }
    void run(const SeqModel& s, SeqSut& sut) const override {
        ++seqReached()["move and turn"];
        startCommand(sut.drawing.get());
        transformEach(sut.drawing.get(), by.matrix());
        seqCheckFresh("moved " + by.describe(), nextState(s), sut);
    }
    void show(std::ostream& os) const override { os << "move " << by.describe(); }
};

// A command and its inverse: moved and moved back, or mirrored in a plane and mirrored back,
// each a command of its own: the member stands where it stood.
struct SeqThereAndBack : SeqCommand {
    ZkGeMatrix3d there;
    std::string text;
    SeqThereAndBack(const ZkGeMatrix3d& m, const std::string& what) : there(m), text(what) {}
    explicit SeqThereAndBack(const SeqModel& s) {
        if (*rc::gen::arbitrary<bool>()) {
            // A mirror in the plane through a generated point normal to a generated direction.
            const ZkGePoint3d on = *propPosition();
            const ZkGeVector3d n = s.turnsFreely ? *propDirection() : *propPlanDirection();
            there.setToMirroring(ZkGePlane(on, n));
            text = "mirrored in the plane through " + propText(on) + " normal to " + propText(n) +
                   " and back";
        } else {
            const PropPlacement by = SeqMove(s).by;
            there = by.matrix();
            text = "moved " + by.describe() + " and back";
        }
    }
    void apply(SeqModel& s) const override {
        s.undos.clear(); // the undo would take back the second command alone
        s.redos.clear();
        const ZkGeMatrix3d went = there * s.at;
        if (reachOf(went) > reachOf(s.through)) s.through = went;
    }
    void run(const SeqModel& s, SeqSut& sut) const override {
        const bool mirror = text.rfind("mirrored", 0) == 0;
        ZkDbDatabase* db = sut.drawing.get();
        // A member that cannot be mirrored refuses the transform (150) and stays as it was.
        bool refused = false;
        auto transform = [&](const ZkGeMatrix3d& m) {
            startCommand(db);
            for (const ZkDbObjectId& id : modelSpace(db)) {
                ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
                if (!e) continue;
                const Zkad::ErrorStatus es = e->transformBy(m);
                refused = refused || es == Zkad::eTransformRefused;
                RC_ASSERT(es == Zkad::eOk || es == Zkad::eNotApplicable ||
                          (mirror && es == Zkad::eTransformRefused));
            }
        };
        transform(there);
        transform(there.inverse());
        ++seqReached()[!mirror   ? "move and move back"
                       : refused ? "mirror (refused)"
                                 : "mirror and mirror back"];
        db->setUndoRecording(false);
        seqCheckFresh(text, nextState(s), sut);
    }
    void show(std::ostream& os) const override { os << text; }
};

// Undo of the last command that moved the member, or redo of the last undo: the host undoes the
// last command only, and redoes the last undo only.
template <bool Redo> struct SeqUndoOrRedo : SeqCommand {
    explicit SeqUndoOrRedo(const SeqModel&) {}
    void checkPreconditions(const SeqModel& s) const override {
        RC_PRE(!(Redo ? s.redos : s.undos).empty());
    }
    void apply(SeqModel& s) const override {
        std::vector<ZkGeMatrix3d>& from = Redo ? s.redos : s.undos;
        (Redo ? s.undos : s.redos) = {s.at};
        s.at = from.back();
        from.clear();
    }
    void run(const SeqModel& s, SeqSut& sut) const override {
        ++seqReached()[Redo ? "redo" : "undo"];
        RC_ASSERT((Redo ? sut.drawing.get()->redo() : sut.drawing.get()->undo()) == Zkad::eOk);
        seqCheckFresh(Redo ? "redone" : "undone", nextState(s), sut);
    }
    void show(std::ostream& os) const override { os << (Redo ? "redo" : "undo"); }
};
using SeqUndo = SeqUndoOrRedo<false>;
using SeqRedo = SeqUndoOrRedo<true>;

// Saved and opened again (a new session: nothing to undo).
struct SeqSaveAndReopen : SeqCommand {
    explicit SeqSaveAndReopen(const SeqModel&) {}
    void apply(SeqModel& s) const override {
        s.undos.clear();
        s.redos.clear();
    }
    void run(const SeqModel& s, SeqSut& sut) const override {
        ++seqReached()["save and reopen"];
        const std::filesystem::path file = std::filesystem::path(::testing::TempDir()) /
                                           ("sequences_" + std::to_string(::getpid()) + ".vdw");
        RC_ASSERT(loadedHost().saveDrawing(sut.drawing.get(), file.string()) == Zkad::eOk);
        std::unique_ptr<ZkDbDatabase> reopened;
        const Zkad::ErrorStatus opened = loadedHost().openDrawing(file.string(), reopened);
        std::filesystem::remove(file);
        RC_ASSERT(opened == Zkad::eOk);
        loadedHost().closeDrawing(sut.drawing.db);
        sut.drawing.db = std::move(reopened);
        seqCheckFresh("saved and opened again", nextState(s), sut);
    }
    void show(std::ostream& os) const override { os << "save and reopen"; }
};

// Erased in one command, un-erased in the next (as an undo would not: the objects' own
// un-erase).
struct SeqEraseAndUnerase : SeqCommand {
    explicit SeqEraseAndUnerase(const SeqModel&) {}
    void apply(SeqModel& s) const override {
        // Two commands: undoing either is not modelled, so undo starts afresh.
        s.undos.clear();
        s.redos.clear();
    }
    void run(const SeqModel& s, SeqSut& sut) const override {
        ++seqReached()["erase and un-erase"];
        ZkDbDatabase* db = sut.drawing.get();
        const std::vector<ZkDbObjectId> ids = modelSpace(db);
        startCommand(db);
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            if (e) RC_ASSERT(e->erase() == Zkad::eOk);
        }
        startCommand(db);
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite, true);
            if (e) RC_ASSERT(e->erase(false) == Zkad::eOk);
        }
        db->setUndoRecording(false);
        seqCheckFresh("erased and un-erased", nextState(s), sut);
    }
    void show(std::ostream& os) const override { os << "erase and un-erase"; }
};

// Copied in one command, the originals erased: the copies are the member from then on.
struct SeqCopy : SeqCommand {
    explicit SeqCopy(const SeqModel&) {}
    void checkPreconditions(const SeqModel& s) const override { RC_PRE(s.member.sample.empty()); }
    void apply(SeqModel& s) const override {
        s.undos.clear();
        s.redos.clear();
    }
    void run(const SeqModel& s, SeqSut& sut) const override {
        ++seqReached()["copy, the original erased"];
        ZkDbDatabase* db = sut.drawing.get();
        ZkDbIdMapping copies;
        const std::vector<ZkDbObjectId> ids = modelSpace(db);
        zkdbSetWorkingDatabase(db);
        db->setUndoRecording(false);
        RC_ASSERT(db->deepCloneObjects(ids, db->modelSpaceId(), copies) == Zkad::eOk);
        for (const ZkDbObjectId& id : ids) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            if (e) RC_ASSERT(e->erase() == Zkad::eOk);
        }
        for (uint64_t& h : sut.handles) {
            ZkDbIdPair pair(db->getObjectId(h), ZkDbObjectId(), false);
            RC_ASSERT(copies.compute(pair));
            h = pair.value().handle();
        }
        seqCheckFresh("copied, the original erased", nextState(s), sut);
    }
    void show(std::ostream& os) const override { os << "copy, the original erased"; }
};

// Written into a new drawing (a write-block of the member with what it needs): the drawing the
// member stands in from then on.
struct SeqWriteBlock : SeqCommand {
    explicit SeqWriteBlock(const SeqModel&) {}
    void checkPreconditions(const SeqModel& s) const override { RC_PRE(s.member.sample.empty()); }
    void apply(SeqModel& s) const override {
        s.undos.clear();
        s.redos.clear();
    }
    void run(const SeqModel& s, SeqSut& sut) const override {
        ++seqReached()["write-block into a new drawing"];
        ZkDbDatabase* db = sut.drawing.get();
        const std::vector<ZkDbObjectId> ids = modelSpace(db);
        Drawing into;
        ZkDbIdMapping copies;
        zkdbSetWorkingDatabase(db);
        RC_ASSERT(db->wblockCloneObjects(ids, into.get()->modelSpaceId(), copies) == Zkad::eOk);
        for (uint64_t& h : sut.handles) {
            ZkDbIdPair pair(db->getObjectId(h), ZkDbObjectId(), false);
            RC_ASSERT(copies.compute(pair));
            h = pair.value().handle();
        }
        std::swap(sut.drawing.db, into.db);
        zkdbSetWorkingDatabase(sut.drawing.get());
        seqCheckFresh("written into a new drawing", nextState(s), sut);
    }
    void show(std::ostream& os) const override { os << "write-block into a new drawing"; }
};

} // namespace

void propCheckCommandSequences(const std::string& cls, size_t maxCommands) {
    SeqModel s0;
    s0.member = memberCase(cls);
    const Turns turns = turnsOf(s0.member);
    s0.turnsFreely = turns.kind == Turns::kAny;
    const PropPlacement p = placementFor(s0.member);
    RC_LOG() << "built " << p.describe() << "\n";
    s0.at = p.matrix();
    s0.through = s0.at;
    SeqSut sut;
    build(sut, s0.member, s0.at);
    // A sketch's objects follow their plane: the sketch is checked as built, saved and opened.
    const bool moves = s0.member.sample != "sketch";
    // A sequence as long as a large case's whatever the case's size (the first cases of a run
    // are small), cut to maxCommands.
    auto commands = *rc::gen::resize(
        50, rc::state::gen::commands(s0, [moves](const SeqModel& s) {
            using namespace rc::state::gen;
            if (!moves) return execOneOfWithArgs<SeqSaveAndReopen, SeqEraseAndUnerase>()(s);
            return execOneOfWithArgs<SeqMove, SeqMove, SeqMove, SeqThereAndBack, SeqUndo, SeqUndo,
                                     SeqRedo, SeqRedo, SeqSaveAndReopen, SeqEraseAndUnerase,
                                     SeqCopy, SeqWriteBlock>()(s);
        }));
    if (commands.size() > maxCommands) commands.resize(maxCommands);
    RC_TAG(std::to_string(commands.size()) + " commands");
    seqCheckFresh("built", s0, sut);
    rc::state::runAll(commands, s0, sut);
}

std::map<std::string, int> propCommandsReached() {
    std::map<std::string, int> out;
    std::swap(out, seqReached());
    return out;
}

namespace {

// One command run on the member built at p, against the member made fresh where it then stands.
void runOne(const PropMember& member, const PropPlacement& p,
            const std::function<void(const SeqModel&, SeqSut&)>& command) {
    SeqModel s;
    s.member = member;
    s.turnsFreely = turnsOf(member).kind == Turns::kAny;
    s.at = p.matrix();
    s.through = s.at;
    SeqSut sut;
    build(sut, member, s.at);
    command(s, sut);
}

} // namespace

void propCheckErasedAndUnerasedOf(const PropMember& member, const PropPlacement& p) {
    runOne(member, p, [](const SeqModel& s, SeqSut& sut) { SeqEraseAndUnerase(s).run(s, sut); });
}

void propCheckSavedAndReopenedOf(const PropMember& member, const PropPlacement& p) {
    runOne(member, p, [](const SeqModel& s, SeqSut& sut) { SeqSaveAndReopen(s).run(s, sut); });
}

void propCheckThereAndBackOf(const PropMember& member, const PropPlacement& p,
                             const ZkGeMatrix3d& there, const std::string& what) {
    runOne(member, p,
           [&](const SeqModel& s, SeqSut& sut) { SeqThereAndBack(there, what).run(s, sut); });
}

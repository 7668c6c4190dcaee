// A member placed anywhere is the canonical member carried there, whatever came first: each
// sample drawing is built as it is (canonical), and built again under each placement of a table;
// every query of a placed member answers as the same query of the canonical member carried by
// the placement's transform.
//
// The placements: the whole sample moved far from the origin, turned about Z, turned a quarter
// about X and turned about (1,2,3), each member moved as a user's MOVE or ROTATE of everything
// moves it (its transformBy); the sketch, whose objects refuse a transform, built on a work
// plane the transform places. And every block's base point moved away from the block's origin,
// its objects with it, so that whatever a member draws from a block lands where it did.
//
// The order variants are rows of the same table: the members asked in reverse order with every
// other query before any draw; asked twice; the first draw of the placed drawing saved and opened
// again; the base points and the move made in one command, undone and redone, then a redo with
// nothing to redo, against the same as two commands each undone and redone; the members moved
// away and back in steps against never moved; and every object copied in one command, last first
// (the members made again in reverse) and in order, the originals erased.
//
// The queries: a draw in each of the sample's view kinds from plan and from (1,-1,1), the view
// direction carried with the members (each primitive's kind and place seen along the view, a
// filled outline's area, a circle's radius, a text's string and height); the connection points
// and the connectors' directions; the box (carried where the placement turns nothing; under a
// turn, within the canonical box's corners carried and holding what of the body it held); the
// body, plain and with its shells (volume, centroid, each face's centre and a flat face's
// normal: end cuts and mitre planes among them); whether the
// member index finds the member over its box; the listing and the schedule (where the placement
// carries nothing: they give places). Where a view kind draws along the world's -Z on purpose (a
// plan), or a sample's members fix the world's down (risers, rises and drops, slopes) or lie on
// the plan's isometric planes (schematic diagrams), a placement that tilts the world's Z leaves
// them out, as kWorldFixed and kPlanKinds say.
//
// No comparison passes empty: each draw of the canonical member a row compares must draw
// something, and what a row of kAbout is about (the hatch and its area, the hop, the insulation
// body...) must show in the canonical answer, or the row fails.
//
// Tolerances follow the member's size (its canonical box), never its distance from the origin.

#include "samples.h"

#include "host/schedule.h"
#include "support/carried.h"
#include "support/loadedhost.h"
#include "support/sampleclasses.h"
#include "support/turnedviews.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/indexquery.h"
#include "tessaly45/member/member.h"
#include "tevbase/dbobject.h"
#include "tevbase/objectcheck.h"
#include "solidkernel/api.h"
#include "solidkernel/entity.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/db/symboltable.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace placement_test {

namespace {

// ---- The placements

// How a placed drawing is made from the sample.
enum class How {
    kTransformed, // every model-space object transformed by the placement
    kBasePoints,  // every block's base point and objects moved by (10,10,0)
    kOneCommand,  // base points and members moved in one command, undone and redone, redone again
    kTwoCommands, // the same as two commands, each undone and redone
    kAwayAndBack, // the members moved away and turned, then back, in steps
    kReopened,    // transformed, saved and opened again
    kCopiedBack,  // copied in one command last first, the originals erased: made in reverse
    kCopied,      // the same in the order the members were made
};

struct Placement {
    const char* name;
    How how;
    ZkGeMatrix3d m;       // what carries a canonical answer to the placed one
    bool reverse = false; // members asked last first, every query before any draw
    bool twice = false;   // every member asked twice; the second answers compared too
};

const ZkGeVector3d kBasePointShift(10, 10, 0);

const std::vector<Placement>& placements() {
    static const std::vector<Placement> rows{
        {"moved (5000,3000,0)", How::kTransformed, ZkGeMatrix3d::translation({5000, 3000, 0})},
        {"moved (256,128,8)", How::kTransformed, ZkGeMatrix3d::translation({256, 128, 8})},
        {"turned 0.7 about Z", How::kTransformed,
         ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis)},
        {"turned a quarter about X", How::kTransformed,
         ZkGeMatrix3d::rotation(1.5707963267948966, ZkGeVector3d::kXAxis)},
        {"turned 0.7 about (1,2,3)", How::kTransformed,
         ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(1, 2, 3).normal())},
        {"base points moved", How::kBasePoints, ZkGeMatrix3d::kIdentity},
        {"moved (256,128,8) asked in reverse, every query before any draw", How::kTransformed,
         ZkGeMatrix3d::translation({256, 128, 8}), true},
        {"moved (256,128,8) asked twice", How::kTransformed,
         ZkGeMatrix3d::translation({256, 128, 8}), false, true},
        {"moved (256,128,8) saved and reopened", How::kReopened,
         ZkGeMatrix3d::translation({256, 128, 8})},
        {"base points and move in one command, undone, redone, redone again", How::kOneCommand,
         ZkGeMatrix3d::translation({256, 128, 8})},
        {"base points and move as two commands, each undone and redone", How::kTwoCommands,
         ZkGeMatrix3d::translation({256, 128, 8})},
        {"moved away and back in steps", How::kAwayAndBack, ZkGeMatrix3d::kIdentity},
        {"copied in one command last first", How::kCopiedBack, ZkGeMatrix3d::kIdentity},
        {"copied in one command", How::kCopied, ZkGeMatrix3d::kIdentity},
    };
    return rows;
}

// The samples whose members fix a world direction on purpose: compared only under placements
// that keep the world's Z.
const struct {
    const char* sample;
    const char* why;
} kWorldFixed[] = {
    {"drainage", "drains slope to the world's down"},
    {"wiring", "a circuit's wires are drawn in plan at their elevation"},
    {"isoriser", "the isometric planes are the plan's"},
    {"riserdiagram", "a riser diagram is drawn in plan"},
    {"labelling", "labels stand upright in plan"},
};

// ---- The queries

struct QueryRow {
    std::string name;
    int kind = 0;      // the view kind drawn; 0 for a query that draws nothing
    ZkGeVector3d view; // the canonical view direction
    std::function<Answer(ZkDbDatabase*, const ZkDbObjectId&, const ZkGeMatrix3d&)> ask;
    // Whether the row compares under a placement.
    std::function<bool(const ZkGeMatrix3d&)> applies;
};

Answer indexedOf(ZkDbDatabase* db, const ZkDbObjectId& id, const ZkGeMatrix3d&) {
    ZkDbExtents box;
    {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
        if (!e || !TevbDbBuildingServiceMember::cast(e.object()) ||
            e->getGeomExtents(box) != Zkad::eOk)
            return {};
    }
    TevSpatialIndex* first = nullptr;
    TevSpatialIndex* second = nullptr;
    tevbFrameAccess().memberIndexes(db, first, second);
    std::vector<ZkDbObjectId> ids;
    tevbQueryIdsInBox(first, ids, box.minPoint, box.maxPoint);
    const bool found = std::find(ids.begin(), ids.end(), id) != ids.end();
    return {{}, {}, {}, found ? "found" : "not found", {}};
}

Answer listingOf(ZkDbDatabase*, const ZkDbObjectId& id, const ZkGeMatrix3d&) {
    ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForRead);
    TevListWriter out;
    if (const TevDbEntity* tev = e ? TevDbEntity::cast(e.object()) : nullptr) tev->list(out);
    std::string text;
    for (const std::string& line : out.lines())
        text += line + "\n";
    return {{}, {}, {}, text, {}};
}

std::vector<QueryRow> queriesFor(const SampleDrawing& sample) {
    std::vector<QueryRow> rows;
    forEachSampleView(
        sample.name, sample.views,
        [&](int kind, const std::string& from, const ZkGeVector3d& direction) {
            rows.push_back(
                {"view kind " + std::to_string(kind) + " from " + from, kind, direction,
                 [kind, direction](ZkDbDatabase* db, const ZkDbObjectId& id,
                                   const ZkGeMatrix3d& m) {
                     OneDraw draw(db, DrawOptions().viewKind(kind).view(m * direction));
                     draw.context().drawEntity(id);
                     return Answer{draw.primitives(), {}, {}, {}, {}};
                 },
                 [kind](const ZkGeMatrix3d& m) { return !isPlanKind(kind) || keepsWorldZ(m); }});
        });
    auto always = [](const ZkGeMatrix3d&) { return true; };
    rows.push_back({"box", 0, {}, &boxOf, always});
    rows.push_back({"body",
                    0,
                    {},
                    [](ZkDbDatabase* db, const ZkDbObjectId& id, const ZkGeMatrix3d&) {
                        return bodyOf(db, id, 0);
                    },
                    always});
    rows.push_back({"body with its shells",
                    0,
                    {},
                    [](ZkDbDatabase* db, const ZkDbObjectId& id, const ZkGeMatrix3d&) {
                        return bodyOf(db, id, kTevbOuterThicknessMode);
                    },
                    always});
    rows.push_back({"connection points and directions", 0, {}, &connectorsOf, always});
    rows.push_back({"member index over its box", 0, {}, &indexedOf, always});
    rows.push_back({"listing", 0, {}, &listingOf, &carriesNothing});
    return rows;
}

// ---- Comparing a placed answer with the canonical one carried

// The text with each handle a copy was given named as its original's: a word after "Handle:" or
// "Curve:", or opening a line after two spaces (a listing and a schedule name handles, and a copy
// has new ones).
std::string withOriginalHandles(const std::string& text,
                                const std::map<std::string, std::string>& originals) {
    if (originals.empty()) return text;
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t next = std::string::npos;
        size_t after = 0;
        for (const char* label : {"Handle: ", "Curve: ", "\n  "}) {
            const size_t found = text.find(label, at);
            if (found < next) {
                next = found;
                after = found + std::strlen(label);
            }
        }
        if (next == std::string::npos) break;
        size_t stop = after;
        while (stop < text.size() && std::isalnum(static_cast<unsigned char>(text[stop])))
            ++stop;
        const std::string word = text.substr(after, stop - after);
        const auto it = originals.find(word);
        out += text.substr(at, after - at) + (it == originals.end() ? word : it->second);
        at = stop;
    }
    return out + text.substr(std::min(at, text.size()));
}

// A schedule with each class's objects in the order of their texts (a member made again in
// another order is listed in another place).
std::string withObjectsSorted(const std::string& schedule) {
    std::istringstream in(schedule);
    std::string line, out;
    std::vector<std::string> objects;
    auto flush = [&] {
        std::sort(objects.begin(), objects.end());
        for (const std::string& o : objects)
            out += o;
        objects.clear();
    };
    while (std::getline(in, line)) {
        if (line.rfind("    ", 0) == 0 && !objects.empty()) {
            objects.back() += line + "\n";
        } else if (line.rfind("  ", 0) == 0) {
            objects.push_back(line + "\n");
        } else {
            flush();
            out += line + "\n";
        }
    }
    flush();
    return out;
}

// The haloed-line view (kind 13) hatches a duct's and a duct fitting's body outline only in views
// along the world's +Z or -Z, whatever the member's frame: the canonical plan's hatch is set aside
// under a placement that tilts the world's Z (the placed member, seen along the carried view, is
// seen along no such direction and draws none).
std::vector<ZkGiPrimitive> haloedHatchSetAside(const std::vector<ZkGiPrimitive>& drawn,
                                               const QueryRow& row, const ZkGeMatrix3d& m) {
    if (row.kind != 13 || keepsWorldZ(m) || !row.view.isParallelTo(ZkGeVector3d::kZAxis))
        return drawn;
    std::vector<ZkGiPrimitive> kept;
    for (const ZkGiPrimitive& p : drawn)
        if (!(p.isFilled() && p.kind == ZkGiPrimitiveKind::kPolygon)) kept.push_back(p);
    return kept;
}

// ---- What a row is about

// The canonical answer must show what the row compares: a row whose reference lacks it fails.
using Shows = std::function<bool(const Answer&)>;

bool drawsAFilledArea(const Answer& a) {
    return std::any_of(a.drawn.begin(), a.drawn.end(), [](const ZkGiPrimitive& p) {
        return p.isFilled() && p.kind == ZkGiPrimitiveKind::kPolygon &&
               areaSeenAlong(p.worldPoints(), ZkGeVector3d::kZAxis) > 0;
    });
}
bool drawsAnArc(const Answer& a) {
    return std::any_of(a.drawn.begin(), a.drawn.end(), [](const ZkGiPrimitive& p) {
        return p.kind == ZkGiPrimitiveKind::kCircularArc;
    });
}
bool drawsAText(const Answer& a) {
    return std::any_of(a.drawn.begin(), a.drawn.end(),
                       [](const ZkGiPrimitive& p) { return p.kind == ZkGiPrimitiveKind::kText; });
}
bool hasConnectors(const Answer& a) {
    return !a.points.empty();
}
bool hasABody(const Answer& a) {
    return !a.volume.empty() && a.volume[0] > 0 && a.points.size() > 1;
}

const struct {
    const char* cls;
    const char* query;
    const char* what;
    bool (*shows)(const Answer&);
} kAbout[] = {
    {"TevbDbDuctFlex", "view kind 1 from plan", "the hatch with its area", &drawsAFilledArea},
    {"TevbDbSchematicPipe", "view kind 1 from plan", "the hop over the vent", &drawsAnArc},
    {"TevbDbESpace", "view kind 1 from plan", "the area tag", &drawsAText},
    {"TevbDbDuct", "connection points", "the connection points", &hasConnectors},
    {"TevbDbDuctFitting", "connection points", "the connection points", &hasConnectors},
    {"TevbDbCableTrayFitting", "connection points", "the connection points", &hasConnectors},
    {"TevbDbDevice", "connection points", "the connection points", &hasConnectors},
    {"TevbDbDuct", "body", "a solid", &hasABody},
    {"TevbDbPipe", "body", "a solid", &hasABody},
    {"TevbDbDuctFitting", "body", "a solid", &hasABody},
    {"TevbDbDuctFlex", "body", "a solid", &hasABody},
    {"TevbDbDuctFlex", "body with its shells", "a solid", &hasABody},
    {"TevbDbCableTray", "body", "a solid", &hasABody},
};

// Draws that show nothing in the canonical sample, on purpose.
const struct {
    const char* cls;
    const char* query;
    const char* why;
} kDrawsNothing[] = {
    {"TevbDbCol", "", "constraints and dimensions show only while their sketch is edited"},
};

// ---- Known differences

// A difference this check finds whose cause is being mended elsewhere (KnownRow: its edit field
// names the placement): reported, not failed.
const std::vector<KnownRow> kKnown = {
    // Drawn by the world's direction on purpose: the haloed-line duct representation hatches
    // only in a view along the world's +Z or -Z (view index 0 or 1), so that a tilted member
    // seen along its carried plan draws no hatch there.
    {"TevbDbDuctFlex", "turned", "", "view kind 13",
     "the haloed-line hatch is drawn only in a view along the world's Z"},
    {"TevbDbDuctCustomFitting", "turned", "", "view kind 13",
     "the haloed-line hatch is drawn only in a view along the world's Z"},
    // Drawn by the world's directions on purpose: an isometric symbol's view block along the
    // plan's isometric axes, a hop's arc turned round so that every hop bulges to one side.
    {"TevbDbSchematicSymbol", "turned 0.7 about Z", "", "view kind",
     "an isometric symbol is drawn along the plan's isometric axes, not turned with its line"},
    {"TevbDbSchematic", "turned 0.7 about Z", "", "view kind",
     "a hop's arc runs the way the world's direction gives it (every hop bulges to one side)"},
    // Of two crossing wires of one priority the one drawn later hops: made in reverse, the other
    // wire of a crossing hops.
    {"TevbDbWire", "copied in one command last first", "", "view kind",
     "of two crossing wires of one priority the later one hops"},
    // A circuit copied with its panel, devices and wires by the host's copy, the originals
    // erased: the copied devices stay on the circuit, which the host's copy leaves fed by the
    // source panel (only a copy of objects or an explode hands it to the copied panel), so the
    // circuit has no panel left once the originals are erased.
    {"schedule of wiring", "copied in one command", "", "schedule",
     "the host's copy leaves a circuit fed by its source panel: erased, the copies' circuit has "
     "no panel"},
};

const KnownRow* known(const std::string& cls, const std::string& placement,
                      const std::string& query) {
    return knownRowOf(kKnown, cls, placement, "", query);
}

// ---- The check

// The answers of a drawing's checked members, by handle, and its schedule.
struct Answers {
    std::map<uint64_t, std::vector<Answer>> members;
    std::string schedule;
};

std::string scheduleOf(ZkDbDatabase* db) {
    std::ostringstream schedule, errors;
    vhWriteSchedule(db, "", TevScheduleFormat::kText, schedule, errors);
    return schedule.str() + errors.str();
}

// Every query of the members; with reverse set, the members last first and the queries that do
// not draw before those that do.
Answers ask(ZkDbDatabase* db, const std::vector<QueryRow>& queries,
            const std::vector<uint64_t>& handles, const ZkGeMatrix3d& m, bool reverse) {
    zkdbSetWorkingDatabase(db);
    Answers out;
    std::vector<uint64_t> order = handles;
    if (reverse) std::reverse(order.begin(), order.end());
    for (uint64_t handle : order)
        out.members[handle].resize(queries.size());
    for (int pass = 0; pass < 2; ++pass)
        for (uint64_t handle : order) {
            const ZkDbObjectId id = db->getObjectId(handle);
            for (size_t q = 0; q < queries.size(); ++q) {
                const bool drawn = queries[q].kind != 0;
                const bool now = reverse ? (pass == 0) != drawn : pass == 0;
                if (now) out.members[handle][q] = queries[q].ask(db, id, m);
            }
        }
    out.schedule = scheduleOf(db);
    return out;
}

std::vector<ZkDbObjectId> entitiesOf(const ZkDbObjectId& block) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> b(block, ZkDb::kForRead);
    return b ? b->entityIds() : std::vector<ZkDbObjectId>();
}

// Transforms every object of model space by m, as a user's move of everything: the objects
// that refused (a label on its curve follows the curve, a sketch's objects follow their plane:
// their eNotApplicable is no refusal).
std::vector<std::string> transformAll(ZkDbDatabase* db, const ZkGeMatrix3d& m) {
    std::vector<std::string> refused;
    for (const ZkDbObjectId& id : entitiesOf(db->modelSpaceId())) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
        if (!e) continue;
        const Zkad::ErrorStatus es = e->transformBy(m);
        if (es != Zkad::eOk && es != Zkad::eNotApplicable)
            refused.push_back(e->isA()->name() + " status " + std::to_string(es));
    }
    return refused;
}

// Moves everything of model space by m: a sketch's objects, which refuse a transform, by moving
// their work plane (its outline with it), as a user places a sketch.
void moveAll(ZkDbDatabase* db, const ZkGeMatrix3d& m) {
    for (const std::string& r : transformAll(db, m))
        ADD_FAILURE() << r << " refuses the move";
    for (const ZkDbObjectId& id : entitiesOf(db->modelSpaceId())) {
        ZkDbObjectPointer<TevbDbColWorkPlane> plane(id, ZkDb::kForWrite);
        if (!plane) continue;
        std::vector<ZkGePoint3d> corners = plane->corners();
        for (ZkGePoint3d& c : corners)
            c = m * c;
        EXPECT_EQ(plane->setMatrix(m * plane->matrix()), Zkad::eOk);
        EXPECT_EQ(plane->setCorners(corners), Zkad::eOk);
        plane->solve(true);
    }
}

// Moves every block's base point by kBasePointShift and its objects with it, but the layouts'.
void moveBasePoints(ZkDbDatabase* db) {
    std::vector<ZkDbObjectId> blocks;
    {
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForRead);
        blocks = table->recordIds();
    }
    for (const ZkDbObjectId& block : blocks) {
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> b(block, ZkDb::kForRead);
            if (!b || b->isLayout()) continue;
        }
        for (const ZkDbObjectId& id : entitiesOf(block)) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            if (e)
                EXPECT_EQ(e->transformBy(ZkGeMatrix3d::translation(kBasePointShift)), Zkad::eOk)
                    << e->isA()->name() << " in a block";
        }
        ZkDbObjectPointer<ZkDbBlockTableRecord> b(block, ZkDb::kForWrite);
        EXPECT_EQ(b->setOrigin(b->origin() + kBasePointShift), Zkad::eOk);
    }
}

// One command: undo recording started afresh, so that an undo goes back to here.
void startCommand(ZkDbDatabase* db) {
    db->setUndoRecording(false);
    db->setUndoRecording(true);
}

// Samples checked whole: every member of a class of the table, wherever the table checks the
// class (the building holds the members the others hold alone, joined as a project joins them).
const char* const kWholeSamples[] = {"building"};

bool isWholeSample(const std::string& sample) {
    return std::any_of(std::begin(kWholeSamples), std::end(kWholeSamples),
                       [&](const char* s) { return sample == s; });
}

struct CheckedPart {
    std::string sample;
    size_t placement;
};

void PrintTo(const CheckedPart& p, std::ostream* out) {
    *out << p.sample << " " << placements()[p.placement].name;
}

class Placed : public ::testing::TestWithParam<CheckedPart> {
protected:
    void SetUp() override {
        host_ = &loadedHost();
        for (const SampleDrawing& s : sampleDrawings())
            if (GetParam().sample == s.name) sample_ = &s;
        ASSERT_TRUE(sample_);
        queries_ = queriesFor(*sample_);
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("placement_" + GetParam().sample + "_" + std::to_string(GetParam().placement) +
                "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The sample built, placed by m (the sketch on a placed work plane; every other sample
    // built where it stands and transformed).
    std::unique_ptr<ZkDbDatabase> build(const ZkGeMatrix3d& m) {
        std::unique_ptr<ZkDbDatabase> db = host_->newDrawing();
        zkdbSetWorkingDatabase(db.get());
        if (GetParam().sample == "sketch") {
            sampleBuildSketch(db.get(), m);
            return db;
        }
        sample_->build(db.get());
        if (!carriesNothing(m))
            for (const std::string& r : transformAll(db.get(), m))
                ADD_FAILURE() << r << " refuses the placement";
        return db;
    }

    // The checked members: those of the classes whose row names this sample.
    std::vector<uint64_t> checked(ZkDbDatabase* db) {
        std::vector<uint64_t> out;
        for (const ZkDbObjectId& id : entitiesOf(db->modelSpaceId())) {
            const std::string cls = classOfObject(id);
            const ClassRow* row = sampleClassRow(cls);
            if (!row || (GetParam().sample != row->sample && !isWholeSample(GetParam().sample)))
                continue;
            out.push_back(id.handle());
            classes_[id.handle()] = cls;
        }
        return out;
    }

    VhHost* host_ = nullptr;
    const SampleDrawing* sample_ = nullptr;
    std::vector<QueryRow> queries_;
    std::filesystem::path dir_;
    std::map<uint64_t, std::string> classes_;
};

// The canonical answers of a sample, made once in a process.
const Answers& canonicalAnswers(Placed& test, const std::function<Answers()>& make,
                                const std::string& sample) {
    static std::map<std::string, Answers> made;
    auto it = made.find(sample);
    if (it == made.end()) it = made.emplace(sample, make()).first;
    (void)test;
    return it->second;
}

TEST_P(Placed, EveryMemberAnswersAsTheCanonicalMemberCarried) {
    const Placement& placement = placements()[GetParam().placement];
    const ZkGeMatrix3d& m = placement.m;
    for (const auto& fixed : kWorldFixed)
        if (GetParam().sample == fixed.sample && !keepsWorldZ(m))
            GTEST_SKIP() << fixed.why << ": compared under placements that keep the world's Z";

    // The canonical drawing: its members and their answers.
    std::vector<uint64_t> handles;
    std::map<uint64_t, double> sizes;
    std::unique_ptr<ZkDbDatabase> canonical = build(ZkGeMatrix3d::kIdentity);
    handles = checked(canonical.get());
    ASSERT_FALSE(handles.empty());
    for (const ClassRow& row : sampleCheckedClasses())
        if (GetParam().sample == row.sample)
            EXPECT_TRUE(std::any_of(classes_.begin(), classes_.end(),
                                    [&](const auto& c) { return c.second == row.name; }))
                << "the sample holds no " << row.name;
    const Answers& want = canonicalAnswers(
        *this,
        [&] { return ask(canonical.get(), queries_, handles, ZkGeMatrix3d::kIdentity, false); },
        GetParam().sample);
    for (uint64_t h : handles) {
        const Answer box = boxOf(canonical.get(), canonical->getObjectId(h), m);
        double size = box.points.size() == 2 ? box.points[0].distanceTo(box.points[1]) : 0.0;
        // A member without a box (a sketch's constraint) is as large as what it draws.
        ZkGeBoundBlock3d extent;
        bool any = false;
        for (const Answer& a : want.members.at(h))
            for (const ZkGePoint3d& p : drawnPlaces(a.drawn)) {
                if (!any)
                    extent.set(p, p);
                else
                    extent.extend(p);
                any = true;
            }
        if (any) size = std::max(size, extent.getMinPoint().distanceTo(extent.getMaxPoint()));
        sizes[h] = std::max(size, 1e-3);
    }
    host_->closeDrawing(canonical);

    // The placed drawing, made as the row says.
    std::unique_ptr<ZkDbDatabase> placed;
    ZkDbDatabase* copiedFrom = nullptr; // the drawing whose members were copied
    ZkDbIdMapping copied;
    switch (placement.how) {
    case How::kCopiedBack:
    case How::kCopied: {
        // Every object copied in one command (last first for kCopiedBack), the originals then
        // erased: the members made again in that order, in a drawing that keeps its settings.
        placed = build(ZkGeMatrix3d::kIdentity);
        std::vector<ZkDbObjectId> ids = entitiesOf(placed->modelSpaceId());
        if (placement.how == How::kCopiedBack) std::reverse(ids.begin(), ids.end());
        ASSERT_EQ(placed->deepCloneObjects(ids, placed->modelSpaceId(), copied), Zkad::eOk);
        for (const ZkDbObjectId& id : ids) {
            // An object erased with its owner (a sketch's objects with their plane) is gone.
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            if (e) EXPECT_EQ(e->erase(), Zkad::eOk) << classOfObject(id);
        }
        copiedFrom = placed.get();
        break;
    }
    case How::kTransformed:
        placed = build(m);
        break;
    case How::kBasePoints:
        placed = build(m);
        moveBasePoints(placed.get());
        break;
    case How::kReopened: {
        std::unique_ptr<ZkDbDatabase> made = build(m);
        const std::string file = (dir_ / "placed.vdw").string();
        ASSERT_EQ(host_->saveDrawing(made.get(), file), Zkad::eOk) << host_->lastError();
        host_->closeDrawing(made);
        ASSERT_EQ(host_->openDrawing(file, placed), Zkad::eOk) << host_->lastError();
        break;
    }
    case How::kOneCommand:
    case How::kTwoCommands: {
        placed = build(ZkGeMatrix3d::kIdentity);
        ZkDbDatabase* db = placed.get();
        // Every member asked first, so that what it keeps must follow the changes.
        ask(db, queries_, handles, ZkGeMatrix3d::kIdentity, false);
        startCommand(db);
        moveBasePoints(db);
        if (placement.how == How::kTwoCommands) {
            ASSERT_EQ(db->undo(), Zkad::eOk);
            ASSERT_EQ(db->redo(), Zkad::eOk);
            startCommand(db);
        }
        moveAll(db, m);
        ASSERT_EQ(db->undo(), Zkad::eOk);
        ASSERT_EQ(db->redo(), Zkad::eOk);
        if (placement.how == How::kOneCommand) db->redo(); // nothing to redo
        db->setUndoRecording(false);
        break;
    }
    case How::kAwayAndBack: {
        placed = build(ZkGeMatrix3d::kIdentity);
        ask(placed.get(), queries_, handles, ZkGeMatrix3d::kIdentity, false);
        const ZkGeMatrix3d away = ZkGeMatrix3d::translation({5000, 3000, 0});
        const ZkGeMatrix3d turn = ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis);
        for (const ZkGeMatrix3d& step : {away, turn, turn.inverse(), away.inverse()})
            moveAll(placed.get(), step);
        break;
    }
    }
    ASSERT_TRUE(placed);
    // Each checked member's handle in the placed drawing (a copy gives new handles).
    std::vector<uint64_t> placedHandles = handles;
    if (copiedFrom)
        for (uint64_t& h : placedHandles) {
            ZkDbIdPair pair(copiedFrom->getObjectId(h), ZkDbObjectId(), false);
            ASSERT_TRUE(copied.compute(pair) && pair.value().database() == placed.get())
                << "member " << h << " (" << classOfObject(copiedFrom->getObjectId(h))
                << ") not copied: " << copied.numPairs() << " pairs";
            h = pair.value().handle();
        }
    for (size_t i = 0; i < handles.size(); ++i)
        ASSERT_EQ(classOfObject(placed->getObjectId(placedHandles[i])), classes_[handles[i]])
            << "the placed sample differs";
    // The placed answers, by the canonical member's handle, the copies' handles in their texts
    // given as their originals'.
    std::map<std::string, std::string> originals;
    for (const ZkDbIdPair& pair : copied.pairs())
        if (pair.value().database() == placed.get() && pair.key() != pair.value())
            originals[pair.value().asString()] = pair.key().asString();
    auto askPlaced = [&](bool reverse) {
        Answers asked = ask(placed.get(), queries_, placedHandles, m, reverse);
        Answers out;
        out.schedule = withOriginalHandles(asked.schedule, originals);
        if (copiedFrom) out.schedule = withObjectsSorted(out.schedule);
        for (size_t i = 0; i < handles.size(); ++i) {
            out.members[handles[i]] = asked.members[placedHandles[i]];
            for (Answer& a : out.members[handles[i]])
                a.text = withOriginalHandles(a.text, originals);
        }
        return out;
    };
    Answers got = askPlaced(placement.reverse);
    std::vector<std::pair<std::string, Answers>> compared{{"", got}};
    if (placement.twice) compared.push_back({" (asked again)", askPlaced(false)});

    const ZkGeMatrix3d& turn = m; // carries a direction without its translation
    std::set<std::string> knownSeen;
    for (const auto& [again, answers] : compared)
        for (uint64_t h : handles) {
            const std::string& cls = classes_[h];
            const double tol = 1e-6 * sizes[h];
            for (size_t q = 0; q < queries_.size(); ++q) {
                const QueryRow& row = queries_[q];
                if (!row.applies(m)) continue;
                const Answer& w = want.members.at(h)[q];
                const Answer& g = answers.members.at(h)[q];
                const std::string where = GetParam().sample + ": " + cls + " " +
                                          ZkDbObjectId(nullptr, h).asString() + ", " +
                                          placement.name + again + ", " + row.name;
                // The reference shows what the row is about.
                bool empty = row.kind != 0 && w.drawn.empty() &&
                             std::none_of(std::begin(kDrawsNothing), std::end(kDrawsNothing),
                                          [&](const auto& d) {
                                              return cls.find(d.cls) == 0 &&
                                                     row.name.find(d.query) != std::string::npos;
                                          });
                std::string lacking = empty ? "something drawn" : "";
                // What kAbout names must show in the canonical answer of some member of the class.
                for (const auto& about : kAbout) {
                    if (cls != about.cls || row.name.find(about.query) != 0) continue;
                    const bool shown = std::any_of(handles.begin(), handles.end(), [&](uint64_t o) {
                        return classes_[o] == cls && about.shows(want.members.at(o)[q]);
                    });
                    if (!shown) lacking = about.what;
                }
                ::testing::AssertionResult same = ::testing::AssertionSuccess();
                if (!lacking.empty()) {
                    same = ::testing::AssertionFailure()
                           << "the canonical answer lacks " << lacking << ": nothing to compare";
                } else if (row.kind != 0) {
                    same = sameDrawCarried(haloedHatchSetAside(w.drawn, row, m), g.drawn, m,
                                           (m * row.view).normal(), tol, sizes[h]);
                } else if (row.name == "listing") {
                    if (!sameListing(w.text, g.text, tol))
                        same = ::testing::AssertionFailure() << "lists\n"
                                                             << g.text << "where canonical\n"
                                                             << w.text;
                } else if (row.name == "box") {
                    same = boxCarried(w, g, want.members.at(h), m, tol);
                } else if (!w.volume.empty() || !g.volume.empty()) {
                    same = sameBodyCarried(w, g, m, tol);
                } else if (w.text != g.text || w.points.size() != g.points.size() ||
                           w.directions.size() != g.directions.size()) {
                    same = ::testing::AssertionFailure()
                           << "answers " << g.text << " where " << w.text << " carried";
                } else {
                    for (size_t i = 0; i < w.points.size() && same; ++i)
                        if ((m * w.points[i]).distanceTo(g.points[i]) > tol) {
                            same = ::testing::AssertionFailure() << "points";
                            for (const ZkGePoint3d& p : g.points)
                                same << " " << checkPointText(p);
                            same << " where";
                            for (const ZkGePoint3d& p : w.points)
                                same << " " << checkPointText(m * p);
                        }
                    for (size_t i = 0; i < w.directions.size() && same; ++i)
                        if (!(turn * w.directions[i])
                                 .isEqualTo(g.directions[i], ZkGeTol(1e-6, 1e-6)))
                            same = ::testing::AssertionFailure()
                                   << "direction " << i << " (" << g.directions[i].x << ","
                                   << g.directions[i].y << "," << g.directions[i].z << ") where ("
                                   << (turn * w.directions[i]).x << ","
                                   << (turn * w.directions[i]).y << ","
                                   << (turn * w.directions[i]).z << ")";
                }
                if (same) continue;
                if (const KnownRow* k = known(cls, placement.name + again, row.name)) {
                    knownSeen.insert(std::string(k->cause) + ": " + where);
                    continue;
                }
                ADD_FAILURE() << where << ": " << same.message();
            }
        }
    // The schedule gives places: compared where the placement carries nothing, its numbers
    // within the largest member's tolerance.
    double largest = 0;
    for (const auto& [h, size] : sizes)
        largest = std::max(largest, size);
    const std::string wantSchedule = copiedFrom ? withObjectsSorted(want.schedule) : want.schedule;
    if (carriesNothing(m) && !sameListing(wantSchedule, got.schedule, 1e-6 * largest)) {
        if (const KnownRow* k =
                known("schedule of " + GetParam().sample, placement.name, "schedule"))
            knownSeen.insert(std::string(k->cause) + ": " + GetParam().sample + " schedule");
        else
            ADD_FAILURE() << GetParam().sample << ", " << placement.name
                          << ": the schedule differs from the canonical one:\n"
                          << got.schedule << "\nwhere canonical:\n"
                          << wantSchedule;
    }
    for (const std::string& k : knownSeen)
        std::printf("known: %s\n", k.c_str());
    host_->closeDrawing(placed);
}

std::vector<CheckedPart> checkedParts() {
    std::vector<CheckedPart> parts;
    std::set<std::string> samples;
    for (const ClassRow& row : sampleCheckedClasses())
        if (samples.insert(row.sample).second)
            for (size_t p = 0; p < placements().size(); ++p) {
                // A sketch's objects are kept out of a host's copy on purpose.
                const How how = placements()[p].how;
                if (std::string(row.sample) == "sketch" &&
                    (how == How::kCopied || how == How::kCopiedBack))
                    continue;
                parts.push_back({row.sample, p});
            }
    // The whole samples under the placements that reach what the others do not (far, tilted,
    // base points, one command), to keep the check's time modest.
    for (const char* sample : kWholeSamples)
        for (size_t p : {0, 3, 4, 5, 9})
            parts.push_back({sample, p});
    return parts;
}

INSTANTIATE_TEST_SUITE_P(EverySample, Placed, ::testing::ValuesIn(checkedParts()),
                         [](const ::testing::TestParamInfo<CheckedPart>& info) {
                             return info.param.sample + "_" + std::to_string(info.param.placement);
                         });

} // namespace

} // namespace placement_test

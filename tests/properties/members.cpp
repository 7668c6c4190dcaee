#include "properties/members.h"

#include "kit.h"
#include "samples.h"

#include "support/sampleclasses.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/spline3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

namespace {

// Every object of model space moved by m, as a user's move of everything: those that follow
// another (a label on its curve, a sketch's objects on their plane) answer eNotApplicable.
void moveEverything(ZkDbDatabase* db, const ZkGeMatrix3d& m) {
    if (m.isEqualTo(ZkGeMatrix3d::kIdentity)) return;
    std::vector<ZkDbObjectId> ids;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        if (space) ids = space->entityIds();
    }
    for (const ZkDbObjectId& id : ids) {
        ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
        if (!e) continue;
        const Zkad::ErrorStatus es = e->transformBy(m);
        RC_ASSERT(es == Zkad::eOk || es == Zkad::eNotApplicable);
    }
}

// Places the member's own coordinate system where at carries it, through its placement setters
// (its normal, its turn about the normal, its location), as a user draws the member where it
// stands rather than moving it there. at is a rigid motion.
template <class Imp> void standAt(Imp* imp, const ZkGeMatrix3d& at) {
    if (at.isEqualTo(ZkGeMatrix3d::kIdentity)) return;
    const ZkGeMatrix3d to = at * imp->coordSystem();
    const ZkGeVector3d x = to.getCsXAxis().normal();
    RC_ASSERT(imp->setNormal(to.getCsZAxis().normal()) == Zkad::eOk);
    RC_ASSERT(imp->setRotation(0.0) == Zkad::eOk);
    const ZkGeMatrix3d unturned = imp->coordSystem();
    const ZkGeVector3d x0 = unturned.getCsXAxis().normal();
    const ZkGeVector3d y0 = unturned.getCsYAxis().normal();
    RC_ASSERT(imp->setRotation(std::atan2(x.dotProduct(y0), x.dotProduct(x0))) == Zkad::eOk);
    RC_ASSERT(imp->setLocation(to.getCsOrigin()) == Zkad::eOk);
}

std::string number(double v) {
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
}

// A section: a circle of diameter width, or a width x height rectangle.
struct Section {
    bool round = true;
    double width = 1.0, height = 1.0;
    std::unique_ptr<TevProfile> make() const {
        auto p = std::make_unique<TevProfile>();
        RC_ASSERT((round ? p->makeCircle(width / 2) : p->makeRectangle(width, height)) ==
                  Zkad::eOk);
        return p;
    }
    std::string describe() const {
        return round ? "round " + number(width) : number(width) + " x " + number(height);
    }
};

rc::Gen<Section> sections(double lo, double hi) {
    return rc::gen::apply(
        [](bool round, double w, double h) {
            return Section{round, w, round ? w : h};
        },
        rc::gen::arbitrary<bool>(), propSize(lo, hi), propSize(lo, hi));
}

// ---- Runs

// A run as a user draws one: the drawing's defaults, a section, and a straight path from the
// origin along a direction (a riser along +-Z), or an arc turning either way.
struct RunValues {
    Section section;
    bool arc = false;
    ZkGeVector3d direction = ZkGeVector3d::kXAxis;
    double length = 10.0;
    PropArc path;
    double insulation = 0.0, lining = 0.0;
    std::string describe() const {
        std::string s = section.describe() + ", ";
        s += arc ? path.describe() : "along " + propText(direction) + " " + number(length);
        if (insulation > 0) s += ", insulation " + number(insulation);
        if (lining > 0) s += ", lining " + number(lining);
        return s;
    }
};

rc::Gen<RunValues> runValues(bool thicknesses) {
    return rc::gen::mapcat(sections(0.1, 1000.0), [thicknesses](const Section& s) {
        const double across = std::max(s.width, s.height);
        return rc::gen::apply(
            [s, thicknesses](bool arc, const ZkGeVector3d& direction, double length,
                             const PropArc& path, double insulation, double lining) {
                RunValues v{s, arc, direction, length, path};
                if (thicknesses) {
                    v.insulation = insulation;
                    v.lining = lining;
                }
                return v;
            },
            rc::gen::arbitrary<bool>(), propDirection(), propSize(0.1, 1e4),
            // The arc's centreline keeps the whole section on its side of the centre.
            propArc(across, std::max(1e4, 2 * across)),
            propRoundOr({0.0, 0.0, 0.05 * across, 0.1 * across}, propBetween(0, 0.2 * across)),
            propRoundOr({0.0, 0.0, 0.05 * across}, propBetween(0, 0.1 * across)));
    });
}

// The arc from the origin: its centre lies back along the start direction; mirrored, the arc is
// the mirror image in the XZ plane (the start direction's Y negated, turning the other way).
std::unique_ptr<ZkGeCurve3d> arcFromOrigin(const PropArc& a, bool mirrored = false) {
    ZkGeVector3d start = a.startDirection();
    ZkGeVector3d normal = a.normal;
    if (mirrored) {
        start.y = -start.y;
        normal = ZkGeVector3d(-normal.x, normal.y, -normal.z);
    }
    std::unique_ptr<ZkGeCurve3d> c = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d::kOrigin - start * a.radius, normal, start, a.radius, 0.0, a.angle);
    if (a.reversed) c->reverseParam();
    return c;
}

template <class Run>
ZkDbObjectId addRun(ZkDbDatabase* db, const RunValues& v, bool backwards,
                    const ZkGeMatrix3d& at = ZkGeMatrix3d::kIdentity) {
    auto* run = new Run;
    RC_ASSERT(run->setDatabaseDefaults(db) == Zkad::eOk);
    tevSetDefaultsIfWritable(run, db);
    TevbImpSegment* imp = run->getImpForWrite();
    RC_ASSERT(imp->setStartProfile(v.section.make()) == Zkad::eOk);
    if (v.arc) {
        // Backwards: the same arc run from its other end.
        std::unique_ptr<ZkGeCurve3d> path = arcFromOrigin(v.path);
        if (backwards) path->reverseParam();
        RC_ASSERT(imp->getCurveSweep()->setPathFromCurve(path, v.path.normal) == Zkad::eOk);
        imp->invalidateCache();
    } else {
        if (backwards) imp->setLocation(ZkGePoint3d::kOrigin + v.direction * v.length);
        RC_ASSERT(imp->setPathDirection(backwards ? -v.direction : v.direction) == Zkad::eOk);
        if (v.direction.isParallelTo(ZkGeVector3d::kZAxis))
            RC_ASSERT(imp->setPathNormal(ZkGeVector3d::kXAxis) == Zkad::eOk);
        RC_ASSERT(imp->setLineLength(v.length) == Zkad::eOk);
    }
    RC_ASSERT(imp->setInsulationThickness(v.insulation) == Zkad::eOk);
    RC_ASSERT(imp->setLiningThickness(v.lining) == Zkad::eOk);
    standAt(imp, at);
    run->syncConnectionComponents(run->getStyleId(), 0);
    return sampleAppend(db, run);
}

template <class Run> rc::Gen<PropMember> runs(const char* cls, bool thicknesses) {
    return rc::gen::map(runValues(thicknesses), [cls](const RunValues& v) {
        PropMember m;
        m.cls = cls;
        m.text = std::string(cls) + ", " + v.describe();
        m.build = [v](ZkDbDatabase* db, const ZkGeMatrix3d& at) { addRun<Run>(db, v, false, at); };
        m.reversed = [v](ZkDbDatabase* db) { addRun<Run>(db, v, true); };
        return m;
    });
}

// ---- Fittings

// A fitting definition as a catalog's: an elbow (an arc turning either way), a transition (a
// straight path whose section narrows or widens), a tee of three legs, or an elbow with a
// takeoff definition placed in it.
struct FittingValues {
    int kind = 0; // 0 elbow, 1 transition, 2 tee, 3 elbow with a takeoff
    double width = 2.0, height = 1.0, endWidth = 0.0;
    PropArc path;
    double length = 10.0;
    double rotation = 0.0;
    std::string describe() const {
        static const char* kinds[] = {"elbow", "transition", "tee", "elbow with a takeoff"};
        std::string s = std::string(kinds[kind]) + " " + number(width) + " x " + number(height);
        if (kind == 0 || kind == 3) s += ", " + path.describe();
        if (kind == 1) s += " to " + number(endWidth) + " wide, " + number(length) + " long";
        if (kind == 2) s += ", legs " + number(length);
        return s + ", turned " + number(rotation);
    }
};

rc::Gen<FittingValues> fittingValues() {
    return rc::gen::mapcat(
        rc::gen::tuple(propAnyIn(0, 4), propSize(0.1, 1000.0), propSize(0.1, 1000.0)),
        [](const std::tuple<int, double, double>& t) {
            const int kind = std::get<0>(t);
            const double w = std::get<1>(t), h = std::get<2>(t);
            return rc::gen::apply(
                [kind, w, h](double endWidth, const PropArc& path, double length, double rotation) {
                    return FittingValues{kind, w, h, endWidth, path, length, rotation};
                },
                propSize(0.1, 1000.0), propArc(std::max(w, h), std::max(1e4, 2 * std::max(w, h))),
                propSize(std::max(w, h), std::max(1e4, 2 * std::max(w, h))), propAngle());
        });
}

std::vector<std::unique_ptr<ZkGeCurve3d>> onePath(std::unique_ptr<ZkGeCurve3d> c) {
    std::vector<std::unique_ptr<ZkGeCurve3d>> paths;
    paths.push_back(std::move(c));
    return paths;
}

ZkDbObjectId addDefinition(ZkDbDatabase* db, const FittingValues& v, bool mirrored) {
    static int made = 0;
    const std::string name = "Generated " + std::to_string(++made);
    switch (v.kind) {
    case 1:
        return sampleAddFittingDef(db, name,
                                   onePath(std::make_unique<ZkGeLineSeg3d>(
                                       ZkGePoint3d::kOrigin, ZkGePoint3d(v.length, 0, 0))),
                                   v.width, v.height, v.endWidth);
    case 2:
        return sampleAddTeeDef(db, name, v.width, v.height, v.length);
    default:
        return sampleAddFittingDef(db, name, onePath(arcFromOrigin(v.path, mirrored)), v.width,
                                   v.height);
    }
}

template <class Fitting>
ZkDbObjectId addFitting(ZkDbDatabase* db, const FittingValues& v, bool mirrored, double rotation,
                        const ZkGeMatrix3d& at = ZkGeMatrix3d::kIdentity) {
    const ZkDbObjectId def = addDefinition(db, v, mirrored);
    RC_ASSERT(!def.isNull());
    auto* fitting = new Fitting;
    RC_ASSERT(fitting->setDatabaseDefaults(db) == Zkad::eOk);
    tevSetDefaultsIfWritable(fitting, db);
    RC_ASSERT(fitting->setFittingDefId(def) == Zkad::eOk);
    TevbImpFitting* imp = fitting->getImpForWrite();
    // Each definition builds its bodies with the fitting's style, as a user's definitions do.
    auto styled = [imp](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbFittingDef> open(id, ZkDb::kForWrite);
        if (open && open->getImpForRead()->getFittingStyleId().isNull())
            open->getImpForWrite()->setFittingStyleId(imp->getStyleId());
    };
    styled(def);
    if (v.kind == 3) {
        // A takeoff definition: a second form of the fitting placed inside the first, as a
        // catalog's is (the fitting's solid and connection points are then the takeoff
        // definition's, its box and end points the main one's): the first half of the elbow's
        // arc with a section half its size, so that its ends are not the elbow's.
        PropArc half = v.path;
        half.angle /= 2;
        const ZkDbObjectId takeoff =
            sampleAddFittingDef(db, "Takeoff of " + std::to_string(def.handle()),
                                onePath(arcFromOrigin(half, mirrored)), v.width / 2, v.height / 2);
        styled(takeoff);
        RC_ASSERT(imp->setTakeoffDefinitionId(takeoff) == Zkad::eOk);
    }
    imp->setRotation(rotation);
    standAt(imp, at);
    return sampleAppend(db, fitting);
}

template <class Fitting>
ZkDbObjectId addFitting(ZkDbDatabase* db, const FittingValues& v, bool mirrored,
                        const ZkGeMatrix3d& at = ZkGeMatrix3d::kIdentity) {
    return addFitting<Fitting>(db, v, mirrored, v.rotation, at);
}

template <class Fitting> rc::Gen<PropMember> fittings(const char* cls) {
    return rc::gen::map(fittingValues(), [cls](const FittingValues& v) {
        PropMember m;
        m.cls = cls;
        m.text = std::string(cls) + ", " + v.describe();
        m.build = [v](ZkDbDatabase* db, const ZkGeMatrix3d& at) {
            addFitting<Fitting>(db, v, false, at);
        };
        if (v.kind == 0) {
            // An elbow turning the other way is the elbow mirrored in the XZ plane of the
            // fitting's turn (the fitting's own frame: turned about Z by its rotation). A
            // definition lays an arc in its frame as the arc turning left about the drawing's
            // up, from that arc's start: the definition of the arc turning right takes its frame
            // at the arc's far end, so that it lies as the mirror image of the other turned by a
            // half turn and the arc's angle about the frame's origin (its centre). The mirrored
            // fitting is turned back by as much, whichever of the two arcs turns right.
            m.mirrored = [v](ZkDbDatabase* db) {
                addFitting<Fitting>(db, v, true, v.rotation - 2 * kPropQuarter - v.path.angle);
            };
            m.mirror = ZkGeVector3d(-std::sin(v.rotation), std::cos(v.rotation), 0);
        }
        return m;
    });
}

// ---- Flexible runs and custom fittings

// A chain of segments through points a user picks (each turn a round angle or any), or a smooth
// path through them; a round section; insulation and lining.
struct ChainValues {
    std::vector<ZkGePoint3d> points;
    bool smooth = false;
    double diameter = 1.0;
    double insulation = 0.0, lining = 0.0;
    std::string describe() const {
        std::string s = smooth ? "smooth through" : "segmented through";
        for (const ZkGePoint3d& p : points)
            s += " " + propText(p);
        s += ", round " + number(diameter);
        if (insulation > 0) s += ", insulation " + number(insulation);
        if (lining > 0) s += ", lining " + number(lining);
        return s;
    }
};

rc::Gen<ChainValues> chainValues(bool thicknesses) {
    return rc::gen::mapcat(
        // One to three legs: three hold a joint between two joints, and each leg more only
        // multiplies the facets every draw meshes (a flexible run's case costs seconds a leg
        // under the sanitizers).
        rc::gen::pair(propSize(0.1, 100.0), propAnyIn(1, 4)),
        [thicknesses](const std::pair<double, int>& sized) {
            const double diameter = sized.first;
            // Legs four to twenty diameters long, turning at most a right angle in the plan.
            auto legs = rc::gen::container<std::vector<std::pair<double, double>>>(
                static_cast<std::size_t>(sized.second),
                rc::gen::pair(propSize(4 * diameter, 20 * diameter),
                              propRoundOr({0.0, 0.5, -0.5, kPropQuarter / 2, -kPropQuarter / 2},
                                          propBetween(-kPropQuarter, kPropQuarter))));
            return rc::gen::apply(
                [diameter, thicknesses](const std::vector<std::pair<double, double>>& l,
                                        bool smooth, double insulation, double lining) {
                    ChainValues v;
                    v.diameter = diameter;
                    v.smooth = smooth && l.size() >= 2;
                    ZkGePoint3d at = ZkGePoint3d::kOrigin;
                    double heading = 0.0;
                    v.points.push_back(at);
                    for (const auto& [length, turn] : l) {
                        heading += turn;
                        at += ZkGeVector3d(std::cos(heading), std::sin(heading), 0) * length;
                        v.points.push_back(at);
                    }
                    if (thicknesses) {
                        v.insulation = insulation;
                        v.lining = lining;
                    }
                    return v;
                },
                legs, rc::gen::arbitrary<bool>(),
                propRoundOr({0.0, 0.1 * diameter}, propBetween(0, 0.2 * diameter)),
                propRoundOr({0.0, 0.05 * diameter}, propBetween(0, 0.1 * diameter)));
        });
}

template <class Chain> ZkDbObjectId addChain(ZkDbDatabase* db, const ChainValues& v) {
    auto* chain = new Chain;
    chain->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(chain, db);
    if (v.smooth) {
        std::unique_ptr<ZkGeCurve3d> spline = std::make_unique<ZkGeNurbCurve3d>(
            v.points, v.points[1] - v.points[0], v.points.back() - v.points[v.points.size() - 2]);
        RC_ASSERT(chain->setSmoothPath(spline, ZkGeVector3d::kZAxis) == Zkad::eOk);
    } else {
        for (size_t i = 0; i + 1 < v.points.size(); ++i) {
            std::unique_ptr<ZkGeCurve3d> c =
                std::make_unique<ZkGeLineSeg3d>(v.points[i], v.points[i + 1]);
            RC_ASSERT(chain->setSegmentCurve(c, ZkGeVector3d::kZAxis, static_cast<int32_t>(i)) ==
                      Zkad::eOk);
        }
    }
    TevbImpMultiSegment* imp = chain->getImpForWrite();
    for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
        auto p = std::make_unique<TevProfile>();
        RC_ASSERT(p->makeCircle(v.diameter / 2) == Zkad::eOk);
        RC_ASSERT(imp->setStartProfile(std::move(p), i) == Zkad::eOk);
    }
    RC_ASSERT(imp->setInsulationThickness(v.insulation) == Zkad::eOk);
    RC_ASSERT(imp->setLiningThickness(v.lining) == Zkad::eOk);
    RC_ASSERT(chain->updateJointCuts() == Zkad::eOk);
    return sampleAppend(db, chain);
}

template <class Chain> PropMember chainMember(const char* cls, const ChainValues& v) {
    PropMember m;
    m.cls = cls;
    m.text = std::string(cls) + ", " + v.describe();
    m.build = [v](ZkDbDatabase* db, const ZkGeMatrix3d& at) {
        addChain<Chain>(db, v);
        moveEverything(db, at);
    };
    return m;
}

template <class Chain> rc::Gen<PropMember> chains(const char* cls, bool thicknesses) {
    return rc::gen::map(chainValues(thicknesses),
                        [cls](const ChainValues& v) { return chainMember<Chain>(cls, v); });
}

// ---- The members the sample drawings hold

// Why a sample's members are placed by turns about Z only (as the placement check says).
const char* worldFixedWhy(const std::string& sample) {
    if (sample == "drainage") return "drains slope to the world's down";
    if (sample == "wiring") return "a circuit's wires are drawn in plan at their elevation";
    if (sample == "isoriser") return "the isometric planes are the plan's";
    if (sample == "riserdiagram") return "a riser diagram is drawn in plan";
    if (sample == "labelling") return "labels stand upright in plan";
    return "";
}

// The drainage sample's member m with a drain from (0,-40) to (x,-40+y) at the slope added.
PropMember withDrain(const PropMember& m, double x, double y, double slope) {
    PropMember d = m;
    d.text += ", a drain to " + propText(ZkGePoint3d(x, y, 0)) + " at slope " + number(slope);
    d.build = [x, y, slope](ZkDbDatabase* db, const ZkGeMatrix3d& at) {
        const SampleDrainage drainage = sampleBuildDrainage(db, false);
        sampleAddDrain(db, drainage, {{0, -40, 0}, {x, -40 + y, 0}}, slope, 10.0, {"WC"});
        moveEverything(db, at);
    };
    return d;
}

// The member of the class as the sample holds it, yet to be given what builds it.
PropMember sampleMemberOf(const std::string& cls, const std::string& sample) {
    PropMember m;
    m.cls = cls;
    m.sample = sample;
    m.worldFixed = worldFixedWhy(sample);
    if (sample == "drainage")
        m.readsUcs = "a drain's slope annotation reads from the left of the drawing's current "
                     "coordinate system, mirrored where the drain points leftwards in it";
    if (sample == "wiring")
        m.readsAlongTheDrawing = "a wire's tick groups read from the drawing's left, whichever "
                                 "way it runs, and its hops bulge up the drawing";
    m.text = cls + " of the " + sample + " sample";
    return m;
}

rc::Gen<PropMember> sampleMembers(const std::string& cls, const std::string& sample) {
    PropMember m = sampleMemberOf(cls, sample);
    if (sample == "sketch") {
        m.build = [](ZkDbDatabase* db, const ZkGeMatrix3d& at) { sampleBuildSketch(db, at); };
        return rc::gen::just(m);
    }
    const SampleDrawing* drawing = nullptr;
    for (const SampleDrawing& s : sampleDrawings())
        if (sample == s.name) drawing = &s;
    RC_ASSERT(drawing != nullptr);
    if (sample == "drainage") {
        // A drain of generated points and slope joins the sample's.
        return rc::gen::apply(
            [m](double x, double y, double slope) { return withDrain(m, x, y, slope); },
            propRoundOr({10.0, 20.0, -30.0}, propBetween(-200, 200)),
            propRoundOr({0.0, -15.0}, propBetween(-200, 0)),
            propRoundOr({0.5, 1.0, 2.0}, propBetween(0.1, 4)));
    }
    m.build = [drawing](ZkDbDatabase* db, const ZkGeMatrix3d& at) {
        drawing->build(db);
        moveEverything(db, at);
    };
    return rc::gen::just(m);
}

} // namespace

PropMember propDrainageMember(double x, double y, double slope) {
    return withDrain(sampleMemberOf("TevbDbSchematicPipe", "drainage"), x, y, slope);
}

PropMember propSampleMember(const std::string& cls) {
    const ClassRow* row = sampleClassRow(cls);
    RC_ASSERT(row != nullptr);
    RC_ASSERT(std::string(row->sample) != "drainage");
    return sampleMembers(cls, row->sample)(rc::Random(), 0).value();
}

namespace {

// A fitting of the class (one of the four fitting classes) of the given values, built at the
// origin and moved as a user's move of everything.
PropMember fittingMember(const std::string& cls, const FittingValues& v) {
    PropMember m;
    m.cls = cls;
    m.text = m.cls + ", " + v.describe();
    m.build = [cls, v](ZkDbDatabase* db, const ZkGeMatrix3d& at) {
        if (cls == "TevbDbPipeFitting")
            addFitting<TevbDbPipeFitting>(db, v, false);
        else if (cls == "TevbDbCableTrayFitting")
            addFitting<TevbDbCableTrayFitting>(db, v, false);
        else if (cls == "TevbDbConduitFitting")
            addFitting<TevbDbConduitFitting>(db, v, false);
        else
            addFitting<TevbDbDuctFitting>(db, v, false);
        moveEverything(db, at);
    };
    return m;
}

PropMember ductFittingMember(const FittingValues& v) {
    return fittingMember("TevbDbDuctFitting", v);
}

} // namespace

PropMember propChainMember(const std::string& cls, const std::vector<ZkGePoint3d>& points,
                           bool smooth, double diameter, double insulation, double lining) {
    ChainValues v;
    v.points = points;
    v.smooth = smooth;
    v.diameter = diameter;
    v.insulation = insulation;
    v.lining = lining;
    if (cls == "TevbDbDuctFlex") return chainMember<TevbDbDuctFlex>("TevbDbDuctFlex", v);
    if (cls == "TevbDbPipeFlex") return chainMember<TevbDbPipeFlex>("TevbDbPipeFlex", v);
    return chainMember<TevbDbDuctCustomFitting>("TevbDbDuctCustomFitting", v);
}

namespace {

// A duct or cable tray (TevbDbDuct, TevbDbCableTray) of the run values, as a user draws one.
PropMember ductOrTrayRun(const std::string& cls, const RunValues& v) {
    auto gen = [&](auto tag) {
        using Run = typename decltype(tag)::type;
        PropMember m;
        m.cls = cls;
        m.text = cls + ", " + v.describe();
        m.build = [v](ZkDbDatabase* db, const ZkGeMatrix3d& at) { addRun<Run>(db, v, false, at); };
        m.reversed = [v](ZkDbDatabase* db) { addRun<Run>(db, v, true); };
        return m;
    };
    struct Duct {
        using type = TevbDbDuct;
    };
    struct Tray {
        using type = TevbDbCableTray;
    };
    return cls == "TevbDbCableTray" ? gen(Tray{}) : gen(Duct{});
}

} // namespace

PropMember propStraightRun(const std::string& cls, double width, double height,
                           const ZkGeVector3d& direction, double length) {
    RunValues v;
    v.section = Section{false, width, height};
    v.direction = direction;
    v.length = length;
    return ductOrTrayRun(cls, v);
}

PropMember propArcRun(const std::string& cls, double width, double height, const PropArc& path) {
    RunValues v;
    v.section = Section{false, width, height};
    v.arc = true;
    v.path = path;
    return ductOrTrayRun(cls, v);
}

PropMember propDuctTee(double width, double height, double leg, double rotation) {
    return ductFittingMember({2, width, height, 0.0, PropArc(), leg, rotation});
}

PropMember propTee(const std::string& cls, double width, double height, double leg,
                   double rotation) {
    return fittingMember(cls, {2, width, height, 0.0, PropArc(), leg, rotation});
}

PropMember propDuctElbowWithATakeoff(double width, double height, const PropArc& path,
                                     double rotation) {
    return ductFittingMember({3, width, height, 0.0, path, 10.0, rotation});
}

PropMember propElbow(const std::string& cls, double width, double height, const PropArc& path,
                     double rotation) {
    return fittingMember(cls, {0, width, height, 0.0, path, 10.0, rotation});
}

bool propDrawsMirroredOrReversed(const std::string& cls) {
    static const char* const kDrawn[] = {
        "TevbDbDuct",        "TevbDbPipe",        "TevbDbCableTray",        "TevbDbConduit",
        "TevbDbDuctFitting", "TevbDbPipeFitting", "TevbDbCableTrayFitting", "TevbDbConduitFitting"};
    for (const char* c : kDrawn)
        if (cls == c) return true;
    return false;
}

std::vector<std::string> propGeneratedClasses() {
    std::vector<std::string> out;
    for (const ClassRow& row : sampleCheckedClasses())
        out.push_back(row.name);
    return out;
}

rc::Gen<PropMember> propMemberOf(const std::string& cls) {
    if (cls == "TevbDbDuct") return runs<TevbDbDuct>("TevbDbDuct", true);
    if (cls == "TevbDbPipe") return runs<TevbDbPipe>("TevbDbPipe", true);
    if (cls == "TevbDbCableTray") return runs<TevbDbCableTray>("TevbDbCableTray", false);
    if (cls == "TevbDbConduit") return runs<TevbDbConduit>("TevbDbConduit", false);
    if (cls == "TevbDbDuctFitting") return fittings<TevbDbDuctFitting>("TevbDbDuctFitting");
    if (cls == "TevbDbPipeFitting") return fittings<TevbDbPipeFitting>("TevbDbPipeFitting");
    if (cls == "TevbDbCableTrayFitting")
        return fittings<TevbDbCableTrayFitting>("TevbDbCableTrayFitting");
    if (cls == "TevbDbConduitFitting")
        return fittings<TevbDbConduitFitting>("TevbDbConduitFitting");
    if (cls == "TevbDbDuctFlex") return chains<TevbDbDuctFlex>("TevbDbDuctFlex", true);
    if (cls == "TevbDbPipeFlex") return chains<TevbDbPipeFlex>("TevbDbPipeFlex", true);
    if (cls == "TevbDbDuctCustomFitting")
        return chains<TevbDbDuctCustomFitting>("TevbDbDuctCustomFitting", true);
    const ClassRow* row = sampleClassRow(cls);
    RC_ASSERT(row != nullptr);
    return sampleMembers(cls, row->sample);
}

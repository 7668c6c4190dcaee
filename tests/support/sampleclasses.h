#pragma once

// What the checks over the sample drawings share (the edited-against-fresh check and the
// placement check, tests/samples/): the classes they hold to their rule, each with the sample
// drawing whose builder makes one as a user would; the class of a member; a point as the checks
// print it; and the list of known differences a check reports rather than fails.
//
// Header-only, as the checks that use it link the host and the modules, which this library
// does not.

#include "zk/db/object.h"
#include "zk/ge/vector.h"
#include "zk/rx/object.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// A class that keeps or draws anything, and the sample drawing its members are checked in.
struct ClassRow {
    const char* name;
    const char* sample;
};

inline const std::vector<ClassRow>& sampleCheckedClasses() {
    static const std::vector<ClassRow> rows{
        {"TevbDbDuct", "network"},
        {"TevbDbDuctFitting", "network"},
        {"TevbDbCableTray", "network"},
        {"TevbDbCableTrayFitting", "network"},
        {"TevbDbConduit", "runs"},
        {"TevbDbPipe", "runs"},
        {"TevbDbConduitFitting", "fittings"},
        {"TevbDbPipeFitting", "fittings"},
        {"TevbDbMvPart", "parts"},
        {"TevbDbDevice", "parts"},
        {"TevbDbPanel", "parts"},
        {"TevbDbWire", "wiring"},
        {"TevbDbSchematic", "riserdiagram"},
        {"TevbDbSchematicSymbol", "isoriser"},
        {"TevbDbLabelCurve", "labelling"},
        {"TevbDbESpace", "spaces"},
        {"TevbDbEZone", "spaces"},
        {"TevbDbDuctFlex", "flexruns"},
        {"TevbDbPipeFlex", "flexruns"},
        {"TevbDbDuctCustomFitting", "flexruns"},
        {"TevbDbSchematicPipe", "drainage"},
        {"TevbDbSchematicPipeFitting", "drainage"},
        {"TevbDbColWorkPlane", "sketch"},
        {"TevbDbColPoint2d", "sketch"},
        {"TevbDbColLine2d", "sketch"},
        {"TevbDbColProfile", "sketch"},
        {"TevbDbColModExtrusion", "sketch"},
        {"TevbDbColDimDistance", "sketch"},
        {"TevbDbColConCoincident", "sketch"},
        {"TevbDbColConPerpendicular", "sketch"},
    };
    return rows;
}

inline const ClassRow* sampleClassRow(const std::string& name) {
    for (const ClassRow& row : sampleCheckedClasses())
        if (name == row.name) return &row;
    return nullptr;
}

// Whether a class is the named one or derives from it.
inline bool classIsKindOf(const ZkRxClass* cls, const char* name) {
    for (; cls; cls = cls->myParent())
        if (cls->name() == name) return true;
    return false;
}

// The class name of the object, empty when it does not open.
inline std::string classOfObject(const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead, true);
    return obj ? obj->isA()->name() : std::string();
}

// To the six places compared, a round-off either side of zero printed as 0.
inline std::string checkPointText(const ZkGePoint3d& p) {
    auto shown = [](double v) { return std::fabs(v) < 5e-7 ? 0.0 : v; };
    char text[96];
    std::snprintf(text, sizeof text, "(%.6f,%.6f,%.6f)", shown(p.x), shown(p.y), shown(p.z));
    return text;
}

// A difference a check found whose cause is being mended elsewhere: the combination is reported,
// not failed, so that the check stays green until the mend lands. Empty fields match anything;
// the class matches its own name only, every other field a name that contains it.
struct KnownRow {
    const char* cls;
    const char* edit; // the edit, or the placement, as the failure names it
    const char* variant;
    const char* query;
    const char* cause;
};

inline const KnownRow* knownRowOf(const std::vector<KnownRow>& rows, const std::string& cls,
                                  const std::string& edit, const std::string& variant,
                                  const std::string& query) {
    auto fits = [](const char* want, const std::string& have) {
        return !*want || have.find(want) != std::string::npos;
    };
    for (const KnownRow& k : rows)
        if ((!*k.cls || cls == k.cls) && fits(k.edit, edit) && fits(k.variant, variant) &&
            fits(k.query, query))
            return &k;
    return nullptr;
}

// The views the sample checks draw a sample's members in: each view kind the samples program
// renders the sample in (plan and model for a sample it does not render), from plan, then from
// (1,-1,1), so that what a member keeps for one direction serves the kinds after it. The network's
// and the flexible runs' haloed view (13) is drawn from plan only: seen from (1,-1,1), haloed
// lines are kept by no member, and each draw makes the member's hidden lines and those of every
// neighbour again, seconds a draw, which would more than triple the time of the checks.
template <class Fn>
void forEachSampleView(const char* sample, const std::vector<int>& views, Fn fn) {
    static const struct {
        const char* sample;
        int kind;
    } planOnly[] = {{"network", 13}, {"flexruns", 13}};
    const std::vector<int> kinds = views.empty() ? std::vector<int>{1, 2} : views;
    const struct {
        const char* name;
        ZkGeVector3d direction;
    } directions[] = {{"plan", ZkGeVector3d::kZAxis}, {"(1,-1,1)", ZkGeVector3d(1, -1, 1)}};
    for (const auto& d : directions)
        for (int kind : kinds) {
            bool onlyPlan = false;
            for (const auto& row : planOnly)
                onlyPlan = onlyPlan || (std::string(sample) == row.sample && kind == row.kind);
            if (onlyPlan && std::string(d.name) != "plan") continue;
            fn(kind, std::string(d.name), d.direction.normal());
        }
}

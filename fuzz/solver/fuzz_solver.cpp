// The sketch solver: the input is a script that builds a sketch on a work plane of a new drawing
// (points, lines, circular arcs and ellipses; constraints of every kind between them; distance,
// angle and radius dimensions whose values range over zero, negative, tiny, huge, infinite and
// NaN numbers besides the ones the input spells), fixes some of its geometry, erases some of
// it, and solves the plane, some inputs more than once. The oracle: the solve ends (the session
// bounds its time), every geometry and limit answers a solver status, and no fixed or erased
// geometry moves.
//
// The script begins with two bytes: the mask of the first eight objects made that are erased
// once the sketch is on its plane, and the number of solves (1 to 3; a step runs between two
// solves, as an edit does). Then come the steps, each a byte that picks the step and the bytes
// it reads:
// object picks are one byte each (modulo the count of objects of the kind), coordinates and
// values one byte that picks a special number or, for the byte 0xFF, the 8 bytes of a double
// that follow. The script ends where the input ends, or after kMaxSteps steps.

#include "fuzzsupport.h"

#include "host/host.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/symboltable.h"
#include "zk/db/database.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/lineseg2d.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kMaxSteps = 64;

// Reads the script's bytes; past the end every read gives zero.
class Script {
public:
    Script(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool done() const { return p_ >= end_; }
    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    // A number: a special value by the byte, or the double spelled by the next 8 bytes.
    double number() {
        static const double kSpecial[] = {0.0,
                                          -0.0,
                                          1.0,
                                          -1.0,
                                          10.0,
                                          -10.0,
                                          25.0,
                                          40.0,
                                          0.5,
                                          1e-12,
                                          -1e-12,
                                          1e-300,
                                          1e12,
                                          -1e12,
                                          1e300,
                                          -1e300,
                                          std::numeric_limits<double>::max(),
                                          std::numeric_limits<double>::denorm_min(),
                                          std::numeric_limits<double>::infinity(),
                                          -std::numeric_limits<double>::infinity(),
                                          std::numeric_limits<double>::quiet_NaN(),
                                          3.14159265358979323846,
                                          1.5707963267948966,
                                          6.283185307179586};
        constexpr size_t kCount = sizeof(kSpecial) / sizeof(kSpecial[0]);
        const uint8_t b = byte();
        if (b == 0xFF) {
            double v = 0.0;
            for (size_t i = 0; i < sizeof v; ++i)
                reinterpret_cast<uint8_t*>(&v)[i] = byte();
            return v;
        }
        if (b < kCount) return kSpecial[b];
        // Small whole numbers, the usual case of a sketch.
        return static_cast<double>(static_cast<int>(b) - 128);
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

// Where a geometry lies, as numbers: a moved geometry changes one of them.
std::vector<double> placeOf(const ZkDbObjectId& id) {
    std::vector<double> v;
    ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForRead, true);
    if (!g) return v;
    if (const auto* p = TevbDbColPoint2d::cast(g.object())) {
        const ZkGePoint2d q = p->point();
        v = {q.x, q.y};
    } else if (const auto* l = TevbDbColLine2d::cast(g.object())) {
        const ZkGeLineSeg2d s = l->rawSegment();
        v = {s.startPoint().x, s.startPoint().y, s.endPoint().x, s.endPoint().y};
    } else if (const auto* a = TevbDbColCircArc2d::cast(g.object())) {
        const ZkGeCircArc2d arc = a->rawArc();
        v = {arc.center().x, arc.center().y, arc.radius(), arc.startAng(), arc.endAng()};
    } else if (const auto* e = TevbDbColEllipArc2d::cast(g.object())) {
        const ZkGeEllipArc2d el = e->ellipse();
        v = {el.center().x,    el.center().y,    el.majorRadius(),
             el.minorRadius(), el.majorAxis().x, el.majorAxis().y};
    }
    return v;
}

// The same place: equal numbers (NaN equals NaN), or equal to a few units of the last place,
// which a solver that writes back what it was given may round.
bool samePlace(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(a[i]) && std::isnan(b[i])) continue;
        if (a[i] == b[i]) continue;
        const double scale = std::max(std::fabs(a[i]), std::fabs(b[i]));
        if (!(std::fabs(a[i] - b[i]) <= 1e-12 * scale)) return false;
    }
    return true;
}

struct Sketch {
    ZkDbDatabase* db = nullptr;
    ZkDbObjectId plane;
    std::vector<ZkDbObjectId> points, curves, lines, circles, ellipses, limits;
    std::vector<ZkDbObjectId> all; // every object on the plane, in the order made

    ZkDbObjectId append(ZkDbEntity* entity) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        if (!space || space->appendZkDbEntity(id, entity) != Zkad::eOk) {
            delete entity;
            return ZkDbObjectId();
        }
        entity->close();
        return id;
    }
    // Geometry of any kind, picked by the script; null when there is none.
    ZkDbObjectId pickGeometry(Script& s) {
        const size_t n = points.size() + curves.size();
        if (n == 0) {
            s.byte();
            return ZkDbObjectId();
        }
        const size_t i = s.byte() % n;
        return i < points.size() ? points[i] : curves[i - points.size()];
    }
    static ZkDbObjectId pick(Script& s, const std::vector<ZkDbObjectId>& from) {
        const uint8_t b = s.byte();
        return from.empty() ? ZkDbObjectId() : from[b % from.size()];
    }
    ZkDbObjectId addPoint(const ZkGePoint2d& at) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(at);
        const ZkDbObjectId id = append(p);
        if (!id.isNull()) points.push_back(id), all.push_back(id);
        return id;
    }
    void addCurve(ZkDbEntity* entity, std::vector<ZkDbObjectId>& kind) {
        const ZkDbObjectId id = append(entity);
        if (id.isNull()) return;
        kind.push_back(id);
        curves.push_back(id);
        all.push_back(id);
    }
    void addLimit(ZkDbEntity* entity) {
        const ZkDbObjectId id = append(entity);
        if (id.isNull()) return;
        limits.push_back(id);
        all.push_back(id);
    }
};

ZkGePoint2d pointAt(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbColPoint2d> p(id, ZkDb::kForRead);
    return p ? p->point() : ZkGePoint2d();
}

template <class T> void addPair(Sketch& k, Script& s) {
    auto* c = new T;
    c->setGeometry1(k.pickGeometry(s));
    c->setGeometry2(k.pickGeometry(s));
    k.addLimit(c);
}

template <class T> void addRadius(Sketch& k, Script& s, const std::vector<ZkDbObjectId>& from) {
    auto* d = new T;
    d->setGeometryId(Sketch::pick(s, from));
    d->setValue(s.number());
    k.addLimit(d);
}

void step(Sketch& k, Script& s) {
    switch (s.byte() % 22) {
    case 0:
    case 1: {
        const double x = s.number();
        k.addPoint(ZkGePoint2d(x, s.number()));
        return;
    }
    case 2: { // a line through two points of the sketch (made when it has fewer)
        while (k.points.size() < 2)
            k.addPoint(ZkGePoint2d(static_cast<double>(k.points.size()) * 10.0, 0.0));
        const ZkDbObjectId a = Sketch::pick(s, k.points), b = Sketch::pick(s, k.points);
        auto* l = new TevbDbColLine2d;
        l->setSegment(ZkGeLineSeg2d(pointAt(a), pointAt(b)));
        l->setPointIds(a, b);
        k.addCurve(l, k.lines);
        return;
    }
    case 3: { // a circular arc or circle
        const double x = s.number(), y = s.number(), r = s.number();
        const double from = s.number(), to = s.number();
        auto* a = new TevbDbColCircArc2d;
        a->setArc(ZkGeCircArc2d(ZkGePoint2d(x, y), r, from, to));
        k.addCurve(a, k.circles);
        return;
    }
    case 4: { // an ellipse
        const double x = s.number(), y = s.number(), ax = s.number(), ay = s.number();
        const double major = s.number(), minor = s.number();
        auto* e = new TevbDbColEllipArc2d;
        e->setEllipse(ZkGeEllipArc2d(ZkGePoint2d(x, y), ZkGeVector2d(ax, ay), ZkGeVector2d(-ay, ax),
                                     major, minor));
        k.addCurve(e, k.ellipses);
        return;
    }
    case 5: {
        auto* c = new TevbDbColConCoincident;
        c->setGeometry1(k.pickGeometry(s));
        c->setGeometry2(k.pickGeometry(s));
        if (s.byte() & 1) {
            const double x = s.number();
            c->setHelpPoint1(ZkGePoint2d(x, s.number()));
            c->setUseHelpPoints(true);
        }
        k.addLimit(c);
        return;
    }
    case 6:
        return addPair<TevbDbColConConcentric>(k, s);
    case 7:
        return addPair<TevbDbColConParallel>(k, s);
    case 8:
        return addPair<TevbDbColConPerpendicular>(k, s);
    case 9:
        return addPair<TevbDbColConEqualRadius>(k, s);
    case 10:
        return addPair<TevbDbColConNormal>(k, s);
    case 11: {
        auto* c = new TevbDbColConTangent;
        c->setGeometry1(k.pickGeometry(s));
        c->setGeometry2(k.pickGeometry(s));
        k.addLimit(c);
        return;
    }
    case 12: {
        auto* c = new TevbDbColConMidpoint;
        c->setGeometry1(k.pickGeometry(s));
        c->setGeometry2(k.pickGeometry(s));
        c->setGeometry3(k.pickGeometry(s));
        k.addLimit(c);
        return;
    }
    case 13: {
        auto* c = new TevbDbColConSymmetric;
        c->setGeometry1(k.pickGeometry(s));
        c->setGeometry2(k.pickGeometry(s));
        c->setAxis(Sketch::pick(s, k.lines));
        k.addLimit(c);
        return;
    }
    case 14: {
        auto* c = new TevbDbColConEqualDistance;
        c->setGeometry1(k.pickGeometry(s));
        c->setGeometry2(k.pickGeometry(s));
        c->setGeometry3(k.pickGeometry(s));
        c->setGeometry4(k.pickGeometry(s));
        k.addLimit(c);
        return;
    }
    case 15: {
        auto* d = new TevbDbColDimDistance;
        d->setGeometry1(k.pickGeometry(s));
        d->setGeometry2(k.pickGeometry(s));
        d->setValue(s.number());
        const uint8_t kind = s.byte();
        if (kind & 1) d->setDirectionKind(kind >> 1 & 3);
        k.addLimit(d);
        return;
    }
    case 16: {
        auto* d = new TevbDbColDimAngle;
        d->setLine1Id(Sketch::pick(s, k.lines));
        d->setLine2Id(Sketch::pick(s, k.lines));
        d->setValue(s.number());
        k.addLimit(d);
        return;
    }
    case 17:
        return addRadius<TevbDbColDimRadius>(k, s, k.circles);
    case 18:
        return addRadius<TevbDbColDimDiameter>(k, s, k.circles);
    case 19: {
        const bool major = s.byte() & 1;
        if (major) return addRadius<TevbDbColDimMajorRadius>(k, s, k.ellipses);
        return addRadius<TevbDbColDimMinorRadius>(k, s, k.ellipses);
    }
    case 20: { // a geometry fixed (or freed)
        const ZkDbObjectId id = k.pickGeometry(s);
        const bool on = !(s.byte() & 0x80);
        ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForWrite);
        if (g) g->setFixed(on);
        return;
    }
    default: { // a dimension's value changed
        const ZkDbObjectId id = Sketch::pick(s, k.limits);
        const double value = s.number();
        ZkDbObjectPointer<TevbDbColDimension> d(id, ZkDb::kForWrite);
        if (d) d->setValue(value);
        return;
    }
    }
}

bool isErased(const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead, true);
    return obj && obj->isErased();
}

bool isFixed(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForRead);
    return g && g->isFixed();
}

void solve(const ZkDbObjectId& plane) {
    ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForWrite);
    if (p) p->solve(true);
}

// After a solve: no fixed or erased geometry moved, and every object on the plane answers a
// status (the call itself is what is checked: a limit that lost its geometry must still answer).
void checkSolved(Sketch& k, const std::vector<ZkDbObjectId>& held,
                 const std::vector<std::vector<double>>& before) {
    for (size_t i = 0; i < held.size(); ++i) {
        if (!samePlace(before[i], placeOf(held[i]))) {
            std::fprintf(stderr, "fuzz: geometry %llx (%s) moved\n",
                         static_cast<unsigned long long>(held[i].handle()),
                         isErased(held[i]) ? "erased" : "fixed");
            fuzzFail("a solve moves no fixed or erased geometry");
        }
    }
    for (const ZkDbObjectId& id : k.all) {
        if (isErased(id)) continue;
        if (ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForRead); g) {
            (void)g->solverStatus();
        } else if (ZkDbObjectPointer<TevbDbColWorkPlaneLimit> l(id, ZkDb::kForRead); l) {
            (void)l->solverStatus();
        }
    }
}

// With FUZZ_SOLVER_VERBOSE set, each solve prints where the geometry lies and each object's
// solver status, for looking into a reproducer.
void printSketch(Sketch& k) {
    for (const ZkDbObjectId& id : k.all) {
        std::string line = std::to_string(id.handle()) + (isErased(id) ? " erased" : "");
        for (double v : placeOf(id))
            line += " " + std::to_string(v);
        if (ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForRead); g)
            line += " status " + std::to_string(g->solverStatus());
        else if (ZkDbObjectPointer<TevbDbColWorkPlaneLimit> l(id, ZkDb::kForRead); l)
            line += " status " + std::to_string(l->solverStatus());
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VhHost& host = fuzzHost();
    std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
    {
        Sketch k;
        k.db = db.get();
        k.plane = k.append(new TevbDbColWorkPlane);
        Script s(data, size);
        const uint8_t erasing = s.byte();
        const int solves = 1 + s.byte() % 3;
        for (size_t i = 0; i < kMaxSteps && !s.done(); ++i)
            step(k, s);
        // Onto the plane, as the module's commands put a sketch there; then some of the
        // geometry erased (which takes it off the plane), and solves.
        tevbAssignToWorkPlane(k.all, k.plane);
        for (size_t i = 0; i < k.all.size() && i < 8; ++i) {
            if (!(erasing >> i & 1)) continue;
            ZkDbObjectPointer<ZkDbObject> obj(k.all[i], ZkDb::kForWrite);
            if (obj) obj->erase(true);
        }
        for (int i = 0; i < solves; ++i) {
            std::vector<ZkDbObjectId> held;
            std::vector<std::vector<double>> before;
            for (const ZkDbObjectId& id : k.points)
                if (isErased(id) || isFixed(id)) held.push_back(id);
            for (const ZkDbObjectId& id : k.curves)
                if (isErased(id) || isFixed(id)) held.push_back(id);
            for (const ZkDbObjectId& id : held)
                before.push_back(placeOf(id));
            solve(k.plane);
            checkSolved(k, held, before);
            if (std::getenv("FUZZ_SOLVER_VERBOSE")) printSketch(k);
            // Between solves a dimension may change, as an edit does.
            if (i + 1 < solves) step(k, s);
        }
    }
    host.closeDrawing(db);
    return 0;
}

// Seeds: the rectangle of the module's own sketches (four corners and sides, coincident and
// perpendicular constraints, a width and a height, a corner fixed), a circle and an ellipse with
// their radii, the same with contradictory and redundant dimensions, and each special value as a
// dimension.
int fuzzWriteSeeds(const std::string& dir) {
    auto num = [](int v) { return static_cast<uint8_t>(v + 128); };
    auto add = [](std::vector<uint8_t>& to, std::initializer_list<uint8_t> bytes) {
        to.insert(to.end(), bytes);
    };
    // The steps of the rectangle. Points (0,0) (37,2) (42,22) (-3,27); sides 0-1, 1-2, 2-3, 3-0.
    std::vector<uint8_t> rect;
    add(rect, {0, num(0), num(0), 0, num(37), num(2), 0, num(42), num(22), 0, num(-3), num(27)});
    add(rect, {2, 0, 1, 2, 1, 2, 2, 2, 3, 2, 3, 0});
    // Each corner coincident with its two sides (geometry picks: points 0-3, then sides 4-7),
    // three right angles, then limits 11 and 12: the width 40 and the height 25.
    for (uint8_t i = 0; i < 4; ++i)
        add(rect, {5, i, static_cast<uint8_t>(4 + i), 0, 5, static_cast<uint8_t>((i + 1) % 4),
                   static_cast<uint8_t>(4 + i), 0});
    for (uint8_t i = 0; i < 3; ++i)
        add(rect, {8, static_cast<uint8_t>(4 + i), static_cast<uint8_t>(5 + i)});
    add(rect, {15, 0, 1, num(40), 0, 15, 1, 2, num(25), 0});
    // The first corner and the first side fixed.
    add(rect, {20, 0, 0, 20, 4, 0});

    auto withHeader = [](uint8_t erasing, uint8_t solves, const std::vector<uint8_t>& steps) {
        std::vector<uint8_t> bytes{erasing, solves};
        bytes.insert(bytes.end(), steps.begin(), steps.end());
        return bytes;
    };
    int written = 0;
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        if (fuzzWriteSeed(dir, name, bytes)) ++written;
    };
    write("rectangle", withHeader(0, 0, rect));
    // Solved twice, the width changed in between.
    std::vector<uint8_t> resized = rect;
    add(resized, {21, 11, num(60)});
    write("rectangle-resized", withHeader(0, 1, resized));
    // Corners 0 and 2 erased: the fixed one and a free one.
    write("rectangle-erased-corners", withHeader(0x05, 0, rect));
    // The width given twice, once differently, and two sides both parallel and perpendicular.
    std::vector<uint8_t> contradictory = rect;
    add(contradictory, {15, 0, 1, num(30), 0, 15, 0, 1, num(40), 0, 7, 4, 5});
    write("rectangle-contradictory", withHeader(0, 0, contradictory));
    // Every special number as the width.
    for (uint8_t special = 0; special < 24; ++special) {
        std::vector<uint8_t> bytes = rect;
        add(bytes, {21, 11, special});
        write("rectangle-width-special-" + std::to_string(special), withHeader(0, 0, bytes));
    }
    // A full circle of radius 5 and an ellipse 8 by 3 with their radii as dimensions, made
    // concentric; then the same with the circle fixed and its radius contradicted.
    std::vector<uint8_t> curves;
    add(curves, {3, num(0), num(0), num(5), 0, 23});
    add(curves, {4, num(20), num(0), 2, 0, num(8), num(3)});
    add(curves, {17, 0, num(7), 19, 1, 0, num(9), 19, 0, 0, num(4), 6, 0, 1});
    write("circle-ellipse", withHeader(0, 0, curves));
    std::vector<uint8_t> fixedCircle = curves;
    add(fixedCircle, {20, 0, 0, 18, 0, num(20), 9, 0, 1});
    write("circle-ellipse-fixed", withHeader(0, 1, fixedCircle));
    // A tangent line and an angle, a midpoint, a symmetry and an equal distance.
    std::vector<uint8_t> mixed = rect;
    add(mixed, {3, num(20), num(12), num(6), 0, 23, 11, 8, 5, 16, 0, 1,  22, 12, 0,
                1, 4,       13,      0,      2, 3,  14, 0, 1, 2,  3, 10, 4,  6});
    write("rectangle-circle-mixed", withHeader(0, 2, mixed));
    return written;
}

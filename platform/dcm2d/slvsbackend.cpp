// The solver backend over SolveSpace's libslvs: every problem becomes one libslvs system on the
// xy work plane, solved as one group; fixed parameters sit in another group and stay constant.

#include "dcm2d/backend.h"

#include <array>
#include <cmath>
#include <cstring>

#include <slvs.h>

namespace dcm2d {
namespace {

// Translates a Problem into one libslvs system, has it solved and translates the answer back. The
// parts refer to each other by handles computed from the problem's counts: the fixed frame first,
// then the problem's parameters and geometries, then helpers made for angles. Relations become
// constraints with handles from 1, and a list of owners kept beside them leads from a constraint
// that libslvs blames back to its relation. The vectors must be complete before their addresses go
// into the system, because libslvs writes the solved values into them in place. Only a finished
// solve changes the values returned.
constexpr Slvs_hGroup kFixedGroup = 1;
constexpr Slvs_hGroup kSolveGroup = 2;

// Handles: the work plane's own parameters and entities first, the problem's after them.
constexpr Slvs_hParam kFirstParam = 8;
constexpr Slvs_hEntity kOrigin = 1, kNormal3d = 2, kWorkplane = 3, kNormal2d = 4;
constexpr Slvs_hEntity kFirstEntity = 10;

// Keeps no state: each solve builds its own vectors and only reads the problem, so nothing carries
// over from one call to the next.
class SlvsBackend final : public Backend {
public:
    const char* name() const override { return "libslvs"; }

    // The indices in the problem (a point's parameters, a line's ends, a relation's geometries)
    // are used without a check and must lie within their lists.
    Result solve(const Problem& pb) override {
        std::vector<Slvs_Param> params;
        std::vector<Slvs_Entity> entities;
        std::vector<Slvs_Constraint> constraints;
        // An angle is the largest relation: it brings two parameters, two entities and three
        // constraints, hence the factors. The 7 and the 4 are the work plane's own, and a circle
        // takes two entities, its radius and itself.
        params.reserve(pb.params.size() + 7 + 2 * pb.relations.size());
        entities.reserve(pb.points.size() + pb.lines.size() + 2 * pb.circles.size() + 4 +
                         2 * pb.relations.size());
        constraints.reserve(3 * pb.relations.size());

        // The xy plane: origin (0, 0, 0), identity orientation.
        params.push_back(Slvs_MakeParam(1, kFixedGroup, 0.0));
        params.push_back(Slvs_MakeParam(2, kFixedGroup, 0.0));
        params.push_back(Slvs_MakeParam(3, kFixedGroup, 0.0));
        // Parameters 4 to 7 form a quaternion with its real part first, so the single 1.0 belongs
        // here.
        params.push_back(Slvs_MakeParam(4, kFixedGroup, 1.0));
        params.push_back(Slvs_MakeParam(5, kFixedGroup, 0.0));
        params.push_back(Slvs_MakeParam(6, kFixedGroup, 0.0));
        params.push_back(Slvs_MakeParam(7, kFixedGroup, 0.0));
        entities.push_back(Slvs_MakePoint3d(kOrigin, kFixedGroup, 1, 2, 3));
        entities.push_back(Slvs_MakeNormal3d(kNormal3d, kFixedGroup, 4, 5, 6, 7));
        entities.push_back(Slvs_MakeWorkplane(kWorkplane, kFixedGroup, kOrigin, kNormal3d));
        entities.push_back(Slvs_MakeNormal2d(kNormal2d, kFixedGroup, kWorkplane));

        // Pushed in the problem's order right after the seven above, so parameter i has handle i +
        // 8 and position i + 7. Reading the answer back relies on that position.
        for (size_t i = 0; i < pb.params.size(); ++i)
            params.push_back(Slvs_MakeParam(paramHandle(static_cast<int>(i)),
                                            pb.params[i].fixed ? kFixedGroup : kSolveGroup,
                                            pb.params[i].value));

        const auto pointHandle = [&](int i) { return kFirstEntity + static_cast<Slvs_hEntity>(i); };
        const Slvs_hEntity firstLine = kFirstEntity + static_cast<Slvs_hEntity>(pb.points.size());
        const auto lineHandle = [&](int i) { return firstLine + static_cast<Slvs_hEntity>(i); };
        const Slvs_hEntity firstRadius = firstLine + static_cast<Slvs_hEntity>(pb.lines.size());
        const Slvs_hEntity firstCircle = firstRadius + static_cast<Slvs_hEntity>(pb.circles.size());
        const auto circleHandle = [&](int i) { return firstCircle + static_cast<Slvs_hEntity>(i); };

        for (size_t i = 0; i < pb.points.size(); ++i)
            entities.push_back(Slvs_MakePoint2d(pointHandle(static_cast<int>(i)), kSolveGroup,
                                                kWorkplane, paramHandle(pb.points[i].x),
                                                paramHandle(pb.points[i].y)));
        for (size_t i = 0; i < pb.lines.size(); ++i)
            entities.push_back(Slvs_MakeLineSegment(lineHandle(static_cast<int>(i)), kSolveGroup,
                                                    kWorkplane, pointHandle(pb.lines[i].a),
                                                    pointHandle(pb.lines[i].b)));
        // A circle entity names its radius as a distance entity, not as a parameter, so each
        // circle needs this one as well. Two circles may share a radius parameter and still get
        // separate distance entities.
        for (size_t i = 0; i < pb.circles.size(); ++i)
            entities.push_back(Slvs_MakeDistance(firstRadius + static_cast<Slvs_hEntity>(i),
                                                 kSolveGroup, kWorkplane,
                                                 paramHandle(pb.circles[i].radius)));
        for (size_t i = 0; i < pb.circles.size(); ++i)
            entities.push_back(Slvs_MakeCircle(circleHandle(static_cast<int>(i)), kSolveGroup,
                                               kWorkplane, pointHandle(pb.circles[i].center),
                                               kNormal2d,
                                               firstRadius + static_cast<Slvs_hEntity>(i)));

        // Helpers some relations need: parameters after the problem's, entities after its
        // circles, each constraint remembering the relation it comes from.
        Slvs_hParam nextParam = paramHandle(static_cast<int>(pb.params.size()));
        Slvs_hEntity nextEntity = firstCircle + static_cast<Slvs_hEntity>(pb.circles.size());
        // Runs parallel to constraints: owner[k] is the relation behind the constraint with handle
        // k + 1. Both must grow together, which is why constraints are added only through the
        // lambda below.
        std::vector<int> owner;
        owner.reserve(pb.relations.size());
        const auto paramValue = [&](int i) { return pb.params[static_cast<size_t>(i)].value; };
        const auto pointAt = [&](int point) {
            const Problem::Point& q = pb.points[static_cast<size_t>(point)];
            return std::array<double, 2>{paramValue(q.x), paramValue(q.y)};
        };

        for (size_t i = 0; i < pb.relations.size(); ++i) {
            const Problem::Relation& r = pb.relations[i];
            // Takes the constraint by value, so a half-filled one can serve as a pattern for
            // several. The handle is the position plus one, which leaves 0 free to mean no
            // constraint.
            const auto add = [&](Slvs_Constraint c) {
                c.h = static_cast<Slvs_hConstraint>(constraints.size() + 1);
                constraints.push_back(c);
                owner.push_back(static_cast<int>(i));
            };
            // The common pattern: no points, no entities, value 0, and a handle that add()
            // replaces. A case sets only the fields its type reads.
            Slvs_Constraint c = Slvs_MakeConstraint(0, kSolveGroup, 0, kWorkplane, 0.0, 0, 0, 0, 0);
            using K = Problem::Kind;
            switch (r.kind) {
            case K::Coincident:
                c.type = SLVS_C_POINTS_COINCIDENT;
                c.ptA = pointHandle(r.a);
                c.ptB = pointHandle(r.b);
                break;
            case K::PointDistance:
                c.type = SLVS_C_PT_PT_DISTANCE;
                c.valA = r.value;
                c.ptA = pointHandle(r.a);
                c.ptB = pointHandle(r.b);
                break;
            case K::ProjectedDistance:
                // libslvs measures from the second point to the first.
                c.type = SLVS_C_PROJ_PT_DISTANCE;
                // With the sign turned, r.value counts positive from point a towards point b along
                // the line's direction.
                c.valA = -r.value;
                c.ptA = pointHandle(r.a);
                c.ptB = pointHandle(r.b);
                c.entityA = lineHandle(r.l);
                break;
            case K::PointLineDistance:
                // libslvs counts the right of the line positive.
                c.type = SLVS_C_PT_LINE_DISTANCE;
                // With the sign turned, r.value is positive for a point on the left of the line's
                // direction.
                c.valA = -r.value;
                c.ptA = pointHandle(r.a);
                c.entityA = lineHandle(r.l);
                break;
            case K::PointOnLine:
                c.type = SLVS_C_PT_ON_LINE;
                c.ptA = pointHandle(r.a);
                c.entityA = lineHandle(r.l);
                break;
            case K::PointOnCircle:
                c.type = SLVS_C_PT_ON_CIRCLE;
                c.ptA = pointHandle(r.a);
                c.entityA = circleHandle(r.c);
                break;
            case K::Parallel:
                // Parallel says nothing about sense: lines running in opposite directions satisfy
                // it too.
                c.type = SLVS_C_PARALLEL;
                c.entityA = lineHandle(r.l);
                c.entityB = lineHandle(r.m);
                break;
            case K::Perpendicular:
                c.type = SLVS_C_PERPENDICULAR;
                // Without the work plane libslvs compares the directions as vectors in space
                // instead of their projections. The lines lie in the plane either way, so the
                // condition stays the same and only its equations differ.
                if (pb.orientationsIn3d) c.wrkpl = SLVS_FREE_IN_3D;
                c.entityA = lineHandle(r.l);
                c.entityB = lineHandle(r.m);
                break;
            case K::Angle: {
                // libslvs measures angles through their cosine, which cannot tell a turn from
                // its mirror image. The turn is built instead: a helper point H at the turn from
                // the first line's start A (its distances along and across that line), and the
                // second line parallel to A-H. That leaves the turn and the turn plus a half
                // turn, of which the kit starts on the right side.
                const Problem::Line& ln = pb.lines[static_cast<size_t>(r.l)];
                const std::array<double, 2> a = pointAt(ln.a), b = pointAt(ln.b);
                double ux = b[0] - a[0], uy = b[1] - a[1];
                double len = std::hypot(ux, uy);
                // Written so that a NaN length lands here as well as a zero one. The line has no
                // direction to turn from, so the x axis and a length of 1 stand in.
                if (!(len > 0.0)) {
                    ux = 1.0, uy = 0.0, len = 1.0;
                } else {
                    ux /= len, uy /= len;
                }
                const double cs = std::cos(r.value), sn = std::sin(r.value);
                const Slvs_hParam hx = nextParam++, hy = nextParam++;
                // H starts where both of its constraints already hold for the starting line. For A
                // (0, 0), B (10, 0) and a quarter turn, cs is 0, sn is 1 and len is 10, which puts
                // H at (0, 10).
                params.push_back(Slvs_MakeParam(hx, kSolveGroup, a[0] + len * (cs * ux - sn * uy)));
                params.push_back(Slvs_MakeParam(hy, kSolveGroup, a[1] + len * (cs * uy + sn * ux)));
                const Slvs_hEntity h = nextEntity++;
                entities.push_back(Slvs_MakePoint2d(h, kSolveGroup, kWorkplane, hx, hy));
                const Slvs_hEntity toH = nextEntity++;
                entities.push_back(
                    Slvs_MakeLineSegment(toH, kSolveGroup, kWorkplane, pointHandle(ln.a), h));
                // Both distances use the length the line has at the start. If the solve makes the
                // line longer or shorter, H keeps its distance from A, and only the direction A-H
                // matters to the parallel below.
                Slvs_Constraint along = c;
                along.type = SLVS_C_PROJ_PT_DISTANCE;
                along.valA = -len * cs;
                along.ptA = pointHandle(ln.a);
                along.ptB = h;
                along.entityA = lineHandle(r.l);
                add(along);
                Slvs_Constraint across = c;
                across.type = SLVS_C_PT_LINE_DISTANCE;
                across.valA = -len * sn;
                across.ptA = h;
                across.entityA = lineHandle(r.l);
                add(across);
                // The third constraint of the angle; the add after the switch takes it in. All
                // three carry the same owner.
                c.type = SLVS_C_PARALLEL;
                c.entityA = toH;
                c.entityB = lineHandle(r.m);
                break;
            }
            case K::Diameter:
                c.type = SLVS_C_DIAMETER;
                // The circle is built on its radius parameter but this value is a diameter: 10
                // here means a radius of 5.
                c.valA = r.value;
                c.entityA = circleHandle(r.c);
                break;
            case K::EqualRadius:
                c.type = SLVS_C_EQUAL_RADIUS;
                c.entityA = circleHandle(r.c);
                c.entityB = circleHandle(r.d);
                break;
            case K::EqualLength:
                c.type = SLVS_C_EQUAL_LENGTH_LINES;
                c.entityA = lineHandle(r.l);
                c.entityB = lineHandle(r.m);
                break;
            case K::LengthIsDistance:
                c.type = SLVS_C_EQ_LEN_PT_LINE_D;
                // Makes the length of line l equal to the distance of point a from line m, so the
                // order of the two entities matters.
                c.ptA = pointHandle(r.a);
                c.entityA = lineHandle(r.l);
                c.entityB = lineHandle(r.m);
                break;
            case K::Symmetric:
                c.type = SLVS_C_SYMMETRIC_LINE;
                c.ptA = pointHandle(r.a);
                c.ptB = pointHandle(r.b);
                c.entityA = lineHandle(r.l);
                break;
            case K::Midpoint:
                c.type = SLVS_C_AT_MIDPOINT;
                c.ptA = pointHandle(r.a);
                c.entityA = lineHandle(r.l);
                break;
            // Leaving by continue skips the add below, so such a relation gets neither a
            // constraint nor an owner and can never be among the failed ones.
            case K::PointOnEllipse:
            case K::TangentEllipse:
            case K::MajorRadius:
            case K::MinorRadius:
            case K::EllipseNormalThrough:
            case K::EllipsesTouch:
            case K::PointOffCircle:
            case K::EqualEllipseRadii:
            case K::ParallelAxes:
            case K::PerpendicularAxes:
            case K::MirroredAxes:
                // libslvs has no ellipse; the kit hands such sketches to its own iteration.
                continue;
            }
            add(c);
        }

        // One entry more than there are constraints, all 0, so an entry libslvs leaves alone is
        // not taken for a handle when the list is read.
        std::vector<Slvs_hConstraint> failed(constraints.size() + 1, 0);
        Slvs_System sys;
        // Clears the dragged slots too: parameter handles start at 1, so a slot left at 0 names
        // none.
        std::memset(&sys, 0, sizeof sys);
        sys.param = params.data();
        sys.params = static_cast<int>(params.size());
        sys.entity = entities.data();
        sys.entities = static_cast<int>(entities.size());
        sys.constraint = constraints.data();
        sys.constraints = static_cast<int>(constraints.size());
        // The system has four slots for dragged parameters; further ones are passed over and get
        // no preference.
        for (size_t i = 0; i < pb.dragged.size() && i < 4; ++i)
            sys.dragged[i] = paramHandle(pb.dragged[i]);
        sys.calculateFaileds = 1;
        sys.failed = failed.data();
        sys.faileds = static_cast<int>(failed.size());

        Result out;
        out.params.resize(pb.params.size());
        if (constraints.empty()) {
            // libslvs answers nothing useful for an empty group: everything stays.
            for (size_t i = 0; i < pb.params.size(); ++i)
                out.params[i] = pb.params[i].value;
            // Also reached when every relation was of a kind skipped above. Status and freedoms
            // keep the values a new Result has.
            return out;
        }
        Slvs_Solve(&sys, kSolveGroup);

        switch (sys.result) {
        case SLVS_RESULT_OKAY:
            out.status = Result::Status::Solved;
            break;
        case SLVS_RESULT_INCONSISTENT:
            out.status = Result::Status::Inconsistent;
            break;
        case SLVS_RESULT_DIDNT_CONVERGE:
            out.status = Result::Status::NotConverged;
            break;
        // Every result code not named above ends here.
        default:
            out.status = Result::Status::TooManyUnknowns;
            break;
        }
        out.freedoms = sys.dof;
        // Position i + 7 steps over the work plane's parameters: the first of the problem's sits
        // at 7. After an unfinished solve the vector may hold values from the middle of the
        // iteration, so the starting ones are returned.
        for (size_t i = 0; i < pb.params.size(); ++i)
            out.params[i] =
                out.status == Result::Status::Solved ? params[i + 7].val : pb.params[i].value;
        // A solve that did not converge blames every constraint: that names no culprit.
        if (out.status == Result::Status::NotConverged) return out;
        // Bounded by the vector as well as by the count libslvs wrote back, and each handle is
        // checked before it is used as an index.
        for (int i = 0; i < sys.faileds && i < static_cast<int>(failed.size()); ++i)
            if (failed[i] >= 1 && failed[i] <= constraints.size()) {
                const int rel = owner[failed[i] - 1];
                // The constraints of one angle share an owner, so two of them blamed in a row give
                // one entry. Only neighbours are compared; a relation named again later would be
                // listed twice.
                if (out.failed.empty() || out.failed.back() != rel) out.failed.push_back(rel);
            }
        return out;
    }

private:
    // Valid for i equal to the number of parameters too, which gives the first helper its handle.
    static Slvs_hParam paramHandle(int i) { return kFirstParam + static_cast<Slvs_hParam>(i); }
};

} // namespace

// The class is local to this source, so callers reach it only through this function and the
// Backend interface.
std::unique_ptr<Backend> makeSlvsBackend() {
    return std::make_unique<SlvsBackend>();
}

} // namespace dcm2d

// The dimension draws: texts, the defect sign, the default scale and units, and grips on a
// turned work plane.
#include "display_support.h"

#include "tevbase/drawingsetup.h"
#include "tevbase/geo.h"
#include "tevbase/objectcheck.h"
#include "zelcor45/display/drawhelpers.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/modellimits.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/workplane.h"
#include "zk/db/database.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/pointtol.h"

#include <gtest/gtest.h>

namespace display_dimdisplay_test {

namespace {

// A drawing with one work plane and short ways to put geometry and dimensions on it. Points are
// given in the plane's own coordinates; the placement passed to the constructor decides where they
// land in the world.
struct DimDisplay : ParametricDrawing {
    ZkDbObjectId plane;
    explicit DimDisplay(const ZkGeMatrix3d& placement = ZkGeMatrix3d::kIdentity) {
        data();
        auto* p = new TevbDbColWorkPlane;
        p->setMatrix(placement);
        plane = drawing.appendToModelSpace(p);
    }
    // Ties the object to the plane before it enters the drawing, and hands back the id by which
    // the tests refer to it from then on.
    template <class T> ZkDbObjectId onPlane(T* obj) {
        obj->setWorkPlaneId(plane);
        return drawing.appendToModelSpace(obj);
    }
    ZkDbObjectId point(const ZkGePoint2d& at) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(at);
        return onPlane(p);
    }
    // The line first gets its segment and joins the drawing, then is opened again to learn the ids
    // of its two end points. Each call makes new points, so two lines that meet at (0, 0) share a
    // position but not a point object.
    ZkDbObjectId line(const ZkGePoint2d& a, const ZkGePoint2d& b) {
        auto* l = new TevbDbColLine2d;
        l->setSegment(ZkGeLineSeg2d(a, b));
        const ZkDbObjectId id = onPlane(l);
        ZkDbObjectPointer<TevbDbColLine2d> open(id, ZkDb::kForWrite);
        // C++ does not fix which argument is evaluated first, so the order in which the two points
        // enter model space must not be relied on.
        open->setPointIds(point(a), point(b));
        return id;
    }
    // The value is stored as given and is not measured here; at is the placement point in plane
    // coordinates.
    ZkDbObjectId distance(const ZkDbObjectId& a, const ZkDbObjectId& b, double value,
                          const char* name, const ZkGePoint2d& at) {
        return onPlane(newDistanceDimension(a, b, value, name, at));
    }
};

// Drops colour, transform and primitive records from the log, so the tests compare just the
// entities handed to the stream.
std::vector<std::string> entities(const std::vector<std::string>& log) {
    return linesStarting(log, "entity");
}

TEST(DimensionText, ReadsNameEqualsValueAndResourceTextsTakeTheirValueSafely) {
    EXPECT_EQ(tevbDimensionText("d1", 12.5), "d1=12.5");
    // Without a name there is no text at all, not "=12.5".
    EXPECT_EQ(tevbDimensionText("", 12.5), "");
    // The value replaces %1 when that occurs exactly once; otherwise it goes at the end. The text
    // is never used as a printf format, so %s and %d come through unharmed.
    struct Case {
        const char* text;
        const char* shown;
    } cases[] = {
        {"Major radius %1", "Major radius 2"},
        {"%1 along the major axis", "2 along the major axis"},
        {"Radius %s %d", "Radius %s %d2"}, // a stray conversion is shown as written
        {"R %1 and %1", "R %1 and %12"},   // not exactly one %1: the value is appended
        {"R=", "R=2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tevbTextWithValue(c.text, 2.0), c.shown) << c.text;
}

TEST(DimensionDisplay, ADistanceWithoutDrawingSetupTakesScale2AndArchitecturalUnits) {
    DimDisplay d;
    ZkDbDimStyleData style;
    // Zero leaves the overall dimension scale open, so the draw has to find one elsewhere; a value
    // such as 5 would be used directly.
    style.dimscale = 0.0;
    ASSERT_EQ(d.drawing.db().setDimstyleData(style), Zkad::eOk);
    const ZkDbObjectId dim = d.distance(d.point({0, 0}), d.point({4, 0}), 4.0, "w", {2, 1});
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    TevbDbDispRepColDimDistance rep;
    EXPECT_TRUE(drawThrough(rep, s, dim).drew);
    EXPECT_EQ(entities(s.log), std::vector<std::string>{
                                   "entity ZkDbRotatedDimension 'w=4' scale 2 units 4 colour 4"});
    // Both stacks must be back at zero, or the colour and the plane's transform would carry over
    // to whatever is drawn next.
    EXPECT_EQ(s.colorDepth(), 0u);
    EXPECT_EQ(s.transformDepth(), 0u);
}

// With a drawing setup, a distance takes the drawing's annotation scale, not its display
// scale; the drawing's own overall dimension scale still wins.
TEST(DimensionDisplay, ADistanceTakesTheAnnotationScaleOfTheDrawingSetup) {
    DimDisplay d;
    // The scales set below depend on a drawing setup being there, so the test stops if none is
    // obtained.
    ASSERT_FALSE(tevDrawingSetupId(d.drawing.get(), true).isNull());
    ASSERT_EQ(d.drawing.db().setAnnotationScale(10.0), Zkad::eOk);
    // Differs from the annotation scale of 10 on purpose: taking the wrong one would show as
    // "scale 3" in the log.
    ASSERT_EQ(tevSetDrawingScale(d.drawing.get(), 3.0), Zkad::eOk);
    const ZkDbObjectId dim = d.distance(d.point({0, 0}), d.point({4, 0}), 4.0, "w", {2, 1});
    struct Case {
        double dimscale;
        const char* drawn;
    } cases[] = {
        {0.0, "entity ZkDbRotatedDimension 'w=4' scale 10 units 2 colour 4"},
        {5.0, "entity ZkDbRotatedDimension 'w=4' scale 5 units 2 colour 4"},
    };
    // The same dimension is drawn both times with just the style changed in between, so the scale
    // has to be looked up at each draw and not kept from the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dimscale);
        ZkDbDimStyleData style;
        style.dimscale = c.dimscale;
        ASSERT_EQ(d.drawing.db().setDimstyleData(style), Zkad::eOk);
        GiStream s(static_cast<TevDrawContext*>(nullptr));
        TevbDbDispRepColDimDistance rep;
        EXPECT_TRUE(drawThrough(rep, s, dim).drew);
        EXPECT_EQ(entities(s.log), std::vector<std::string>{c.drawn});
    }
}

TEST(DimensionDisplay, ADistanceBetweenCoincidentPointsDrawsNothingAndAnswersFalse) {
    DimDisplay d;
    // Two separate point objects at the same place: both ids are good, but the distance has no
    // direction to be drawn along.
    const ZkDbObjectId dim = d.distance(d.point({1, 1}), d.point({1, 1}), 4.0, "w", {2, 1});
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    TevbDbDispRepColDimDistance rep;
    // False sets this case apart from streams that take no dimensions, where the draw also emits
    // nothing but answers true.
    EXPECT_FALSE(drawThrough(rep, s, dim).drew);
    EXPECT_TRUE(entities(s.log).empty());
    // Giving up early must still undo any transform that was pushed.
    EXPECT_EQ(s.transformDepth(), 0u);
}

TEST(DimensionDisplay, StreamsWithoutDimensionsAndDrawModeOneDrawNone) {
    DimDisplay d;
    const ZkDbObjectId dim = d.distance(d.point({0, 0}), d.point({4, 0}), 4.0, "w", {2, 1});
    TevbDbDispRepColDimDistance rep;
    NoDimensionStream none(nullptr);
    // Leaving the dimension out counts as success here, so the answer is true although the log has
    // no entity.
    EXPECT_TRUE(drawThrough(rep, none, dim).drew);
    EXPECT_TRUE(entities(none.log).empty());
    NoMarkerStream noMarkers(nullptr);
    EXPECT_TRUE(drawThrough(rep, noMarkers, dim).drew);
    EXPECT_TRUE(entities(noMarkers.log).empty());
}

TEST(DimensionDisplay, AnAngleShowsDegreesAndAMissingLineTheDefectSign) {
    DimDisplay d;
    const ZkDbObjectId l1 = d.line({0, 0}, {4, 0});
    const ZkDbObjectId l2 = d.line({0, 0}, {0, 4});
    auto* angle = new TevbDbColDimAngle;
    angle->setLine1Id(l1);
    angle->setLine2Id(l2);
    // Stored in radians, a quarter turn, and shown in degrees as 90.
    angle->setValue(1.5707963267948966);
    angle->setParameterName("a");
    const ZkDbObjectId id = d.onPlane(angle);
    {
        ZkDbObjectPointer<TevbDbColDimAngle> open(id, ZkDb::kForWrite);
        open->setPlacementPoint({1, 1});
    }
    TevbDbDispRepColDimAngle rep;
    {
        GiStream s(static_cast<TevDrawContext*>(nullptr));
        EXPECT_TRUE(drawThrough(rep, s, id).drew);
        const auto drawn = entities(s.log);
        ASSERT_EQ(drawn.size(), 1u);
        // rfind with position 0 can match at the very start only, which makes this a test for a
        // prefix; the rest of the record is left open.
        EXPECT_EQ(drawn[0].rfind("entity ZkDb3PointAngularDimension 'a=90'", 0), 0u) << drawn[0];
    }
    // A second angle whose second "line" does not open as a line.
    auto* broken = new TevbDbColDimAngle;
    broken->setLine1Id(l1);
    // A valid id of the wrong class: it opens, but not as a line.
    broken->setLine2Id(d.point({3, 3}));
    broken->setValue(1.0);
    const ZkDbObjectId brokenId = d.onPlane(broken);
    {
        ZkDbObjectPointer<TevbDbColDimAngle> open(brokenId, ZkDb::kForWrite);
        open->setPlacementPoint({1, 1});
    }
    GiStream s(static_cast<TevDrawContext*>(nullptr));
    // Drawing the sign counts as having drawn, so the answer stays true although no dimension
    // entity comes out.
    EXPECT_TRUE(drawThrough(rep, s, brokenId).drew);
    EXPECT_TRUE(entities(s.log).empty());
    // The sign: a circle and its cross at the placement point, inside the plane's transform.
    ZkGePoint2d at;
    {
        ZkDbObjectPointer<TevbDbColDimAngle> open(brokenId, ZkDb::kForRead);
        // Read back from the object, so that the expected circle follows the point it really
        // holds.
        at = open->placementPoint();
    }
    EXPECT_EQ(linesStarting(s.log, "circle"),
              std::vector<std::string>{"circle " + GiStream::pt(tevPoint3dFrom2d(at)) + " r2.5"});
    // The two strokes of the cross.
    EXPECT_EQ(linesStarting(s.log, "line3d").size(), 2u);
}

TEST(DimensionDisplay, MajorAndMinorRadiusTextsComeFromTheirResourceStrings) {
    // A name is put before the value with ":=", unlike the "=" of a distance text; without a name
    // the value stands alone.
    struct Case {
        bool major;
        const char* name;
        const char* text;
    } cases[] = {
        {true, "", "Major radius 3"},
        {true, "r", "Major radius r:=3"},
        {false, "", "Minor radius 3"},
        {false, "r", "Minor radius r:=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.major ? "major " : "minor ") + c.name);
        DimDisplay d;
        auto* e = new TevbDbColEllipArc2d;
        e->setEllipse(ZkGeEllipArc2d(ZkGePoint2d(0, 0), ZkGeVector2d(1, 0), ZkGeVector2d(0, 1), 3,
                                     2, 0.0, 6.283185307179586));
        const ZkDbObjectId ellipse = d.onPlane(e);
        // The two new expressions have different pointer types, so one is cast to the common base
        // to give the conditional a single type.
        TevbDbColDimRadius* dim =
            c.major ? static_cast<TevbDbColDimRadius*>(new TevbDbColDimMajorRadius)
                    : new TevbDbColDimMinorRadius;
        dim->setGeometryId(ellipse);
        // The ellipse's minor radius is 2, yet the minor cases expect 3: the text shows the stored
        // value, not a measurement.
        dim->setValue(3.0);
        dim->setParameterName(c.name);
        dim->setPlacementPoint({5, 0});
        const ZkDbObjectId id = d.onPlane(dim);
        GiStream s(static_cast<TevDrawContext*>(nullptr));
        TevbDbDispRepColDimMajorRadius major;
        TevbDbDispRepColDimMinorRadius minor;
        // Casting one side to a base reference makes the conditional yield a reference, so the
        // chosen representation is passed on without being copied or sliced.
        EXPECT_TRUE(drawThrough(c.major ? static_cast<TevbColDispRep&>(major) : minor, s, id).drew);
        const auto drawn = entities(s.log);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].rfind(std::string("entity ZkDbRadialDimension '") + c.text + "'", 0), 0u)
            << drawn[0];
        // Colour 4 and, without a radius node, 1: pushed and popped in balance.
        EXPECT_EQ(linesStarting(s.log, "color"),
                  (std::vector<std::string>{"color+ 4", "color+ 1", "color-", "color-"}));
    }
}

// On a whole circle or ellipse the line through the centre and the placement point meets the
// curve twice: the chord point is the one on the placement point's side, so the text (at the
// chord point plus the leader) lands at the placement point.
TEST(DimensionDisplay, ARadiusOnAWholeCurveTakesItsChordPointOnThePlacementSide) {
    // The leader is what remains from the chord point to the placement point: placed at (5, 0) on
    // radius 3 it is 5 - 3 = 2, and at (0, -5) on the minor radius 2 it is 3.
    struct Case {
        const char* what;
        int kind; // 0 circle, 1 major radius, 2 minor radius
        ZkGePoint2d at;
        const char* chord;
    } cases[] = {
        {"circle, placed right", 0, {5, 0}, "chord (3,0,0) leader 2"},
        {"circle, placed left", 0, {-5, 0}, "chord (-3,0,0) leader 2"},
        {"circle, placed above", 0, {0, 4}, "chord (0,3,0) leader 1"},
        {"major radius, placed right", 1, {5, 0}, "chord (3,0,0) leader 2"},
        {"minor radius, placed below", 2, {0, -5}, "chord (0,-2,0) leader 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DimDisplay d;
        TevbDbColDimRadius* dim = nullptr;
        if (c.kind == 0) {
            auto* circle = new TevbDbColCircArc2d;
            // Zero to a full turn, so the line through the centre crosses the curve on both sides
            // and a choice is needed.
            circle->setArc(ZkGeCircArc2d(ZkGePoint2d(0, 0), 3.0, 0.0, 6.283185307179586));
            dim = new TevbDbColDimRadius;
            dim->setGeometryId(d.onPlane(circle));
        } else {
            auto* e = new TevbDbColEllipArc2d;
            e->setEllipse(ZkGeEllipArc2d(ZkGePoint2d(0, 0), ZkGeVector2d(1, 0), ZkGeVector2d(0, 1),
                                         3, 2, 0.0, 6.283185307179586));
            dim = c.kind == 1 ? static_cast<TevbDbColDimRadius*>(new TevbDbColDimMajorRadius)
                              : new TevbDbColDimMinorRadius;
            dim->setGeometryId(d.onPlane(e));
        }
        // The same value in every case, also where the minor radius is 2. The chord point (0, -2,
        // 0) expected there can only come from the ellipse itself.
        dim->setValue(3.0);
        dim->setPlacementPoint(c.at);
        const ZkDbObjectId id = d.onPlane(dim);
        GiStream s(static_cast<TevDrawContext*>(nullptr));
        TevbDbDispRepColDimRadius radius;
        TevbDbDispRepColDimMajorRadius major;
        TevbDbDispRepColDimMinorRadius minor;
        // In the order of the kind numbers, which index this array.
        TevbColDispRep* reps[] = {&radius, &major, &minor};
        EXPECT_TRUE(drawThrough(*reps[c.kind], s, id).drew);
        const auto drawn = entities(s.log);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_NE(drawn[0].find(c.chord), std::string::npos) << drawn[0];
    }
}

// A stream that keeps the rotated dimensions it is handed with the transform pushed around
// them.
struct DimensionsSeen : GiStream {
    using GiStream::GiStream;
    // Points in world coordinates, with the pushed transforms already applied, and the text as the
    // dimension carries it.
    struct Seen {
        ZkGePoint3d x1, x2, line;
        std::string text;
    };
    // Starts with the identity, so back() is valid even when nothing has been pushed. The last
    // entry is the product of all transforms now in force.
    std::vector<ZkGeMatrix3d> pushed{ZkGeMatrix3d::kIdentity};
    std::vector<Seen> seen;
    void pushTransform(const ZkGeMatrix3d& m) override {
        // The new matrix goes on the right because it acts on a point first, before the ones
        // pushed around it.
        pushed.push_back(pushed.back() * m);
        GiStream::pushTransform(m);
    }
    bool popTransform() override {
        // Pops must match pushes; one too many would remove the identity and leave back() with
        // nothing to read.
        pushed.pop_back();
        return GiStream::popTransform();
    }
    // The cast gives null for other entities, which are passed on without being kept. Points and
    // text are copied, so nothing of the entity is needed after the call, and the base class still
    // writes its log.
    bool drawEntity(const ZkDbEntity* e, int flags) override {
        if (const auto* r = ZkDbRotatedDimension::cast(e))
            seen.push_back({pushed.back() * r->xLine1Point(), pushed.back() * r->xLine2Point(),
                            pushed.back() * r->dimLinePoint(), r->dimensionText()});
        return GiStream::drawEntity(e, flags);
    }
};

// A length dimension measures its extrusion's axis from end to end wherever the profile's plane
// stands, its dimension line beside its location; without an extrusion it draws nothing.
TEST(DimensionDisplay, ALengthDimensionMeasuresItsExtrusionsAxisWhereverItStands) {
    const ZkGeVector3d slant = ZkGeVector3d(1, 0.3, 0).normal();
    // The plane where it stands by default, then moved and tilted about a slanting axis, then a
    // million units out, turned about z and flipped over so that the extrusion points down.
    const ZkGeMatrix3d placements[] = {
        ZkGeMatrix3d::kIdentity,
        ZkGeMatrix3d::translation(ZkGeVector3d(5000, 3000, 0)) * ZkGeMatrix3d::rotation(0.6, slant),
        ZkGeMatrix3d::translation(ZkGeVector3d(1e6, 3000, 0)) *
            ZkGeMatrix3d::rotation(3.141592653589793, ZkGeVector3d::kXAxis) *
            ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis),
    };
    for (const ZkGeMatrix3d& m : placements) {
        DimDisplay d;
        // The builder leaves storing to the first callback, which appends the entity, closes it so
        // that later steps can open it by id, and returns that id. The second reports a failed
        // step by name and tells the builder whether to go on.
        SampleColBuilder build{[&](ZkDbEntity* e) {
                                   const ZkDbObjectId id = d.drawing.appendToModelSpace(e);
                                   e->close();
                                   return id;
                               },
                               [](Zkad::ErrorStatus es, const char* step) {
                                   EXPECT_EQ(es, Zkad::eOk) << step;
                                   return es == Zkad::eOk;
                               }};
        const ZkDbObjectId plane = build.plane(m);
        // The 4 by 2 rectangle from (1, 2) has its centre at (1 + 4 / 2, 2 + 2 / 2) = (3, 3), so
        // the axis runs from (3, 3, 0) to (3, 3, 7) in the plane's frame.
        const ZkDbObjectId extrusion =
            build.extrusion(build.rectangle(plane, ZkGePoint2d(1, 2), 4, 2), 7);
        auto* length = new TevbDbColDimLength;
        length->setExtrusionId(extrusion);
        length->setValue(7);
        length->setParameterName("h");
        // Half way up the axis, taken to world coordinates.
        const ZkGePoint3d location = m * ZkGePoint3d(3, 3, 3.5);
        ASSERT_EQ(length->impForWrite<TevImpGeo>()->setLocation(location), Zkad::eOk);
        const ZkDbObjectId id = d.drawing.appendToModelSpace(length);
        length->close();

        TevbDbDispRepColDimLength rep;
        DimensionsSeen s(static_cast<TevDrawContext*>(nullptr));
        EXPECT_TRUE(drawThrough(rep, s, id).drew);
        ASSERT_EQ(s.seen.size(), 1u);
        // Rounding grows with the size of the coordinates, so the tolerance does too: about 1e-3
        // at 1e6, and never less than 1e-9.
        const double tol = 1e-9 * std::max(1.0, zkgeMagnitude(location));
        const ZkGePoint3d start = m * ZkGePoint3d(3, 3, 0), end = m * ZkGePoint3d(3, 3, 7);
        // The recorded points are in world coordinates, so they compare directly with the axis
        // ends whatever transform the draw pushed.
        EXPECT_LE(s.seen[0].x1.distanceTo(start), tol);
        EXPECT_LE(s.seen[0].x2.distanceTo(end), tol);
        EXPECT_EQ(s.seen[0].text, "h=7");
        // Beside the location: moved across the axis by the dimension-line increment only.
        const ZkGeVector3d aside = s.seen[0].line - location;
        // No part of the shift may run along the axis; it goes purely sideways.
        EXPECT_NEAR(aside.dotProduct((end - start).normal()), 0.0, tol);
        // A newly made dimension supplies the default increment and length factor, so the expected
        // shift is not written down as a number of its own.
        const ZkDbRotatedDimension fresh;
        EXPECT_NEAR(aside.length(), fresh.dimdli() * fresh.dimlfac(), tol);
        EXPECT_EQ(s.transformDepth(), 0u);

        // Measuring what does not open as an extrusion.
        ASSERT_EQ(ZkDbObjectPointer<TevbDbColDimLength>(id, ZkDb::kForWrite)->setExtrusionId(plane),
                  Zkad::eOk);
        // A new stream, because the first still holds the dimension drawn before the id was
        // changed.
        DimensionsSeen after(static_cast<TevDrawContext*>(nullptr));
        // The answer is still true: a length with nothing to measure is skipped, not treated as a
        // failed draw.
        EXPECT_TRUE(drawThrough(rep, after, id).drew);
        EXPECT_TRUE(after.seen.empty());
        EXPECT_TRUE(entities(after.log).empty());
    }
}

TEST(DimensionDisplay, GripsMoveADimensionOnATurnedPlaneWhereItIsDragged) {
    // The plane's x axis is the world's y axis.
    DimDisplay d(ZkGeMatrix3d::translation(ZkGeVector3d(10, 0, 0)) *
                 ZkGeMatrix3d::rotation(1.5707963267948966, ZkGeVector3d::kZAxis));
    const ZkDbObjectId dim = d.distance(d.point({0, 0}), d.point({4, 0}), 4.0, "w", {2, 1});
    TevbDbDispRepColDimDistance rep;
    ZkDbObjectPointer<ZkDbEntity> open(dim, ZkDb::kForWrite);
    std::vector<ZkGePoint3d> grips;
    ASSERT_EQ(rep.getGripPoints(open.object(), grips), Zkad::eOk);
    ASSERT_EQ(grips.size(), 1u);
    // Plane point (2, 1) turned by a quarter becomes (-1, 2), and the shift of 10 along x brings
    // it to (9, 2).
    EXPECT_TRUE(grips[0].isEqualTo(ZkGePoint3d(9, 2, 0)));
    // An offset of no length is refused with an error; the position checked after the next move
    // shows that it changed nothing.
    EXPECT_EQ(rep.moveGripPointsAt(open.object(), {0}, ZkGeVector3d(0, 0, 0)),
              Zkad::eDegenerateGeometry);
    // The offset is in world coordinates. Three along the world's y is three along the plane's x,
    // so the placement goes from (2, 1) to (5, 1) and the grip to (9, 5); taken as a plane offset
    // it would have ended at (6, 2).
    ASSERT_EQ(rep.moveGripPointsAt(open.object(), {0}, ZkGeVector3d(0, 3, 0)), Zkad::eOk);
    // Emptied so that the size check counts the new grip alone, whether or not the call appends.
    grips.clear();
    rep.getGripPoints(open.object(), grips);
    ASSERT_EQ(grips.size(), 1u);
    EXPECT_TRUE(grips[0].isEqualTo(ZkGePoint3d(9, 5, 0)))
        << grips[0].x << ", " << grips[0].y << ", " << grips[0].z;
}

} // namespace

} // namespace display_dimdisplay_test

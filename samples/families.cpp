/*
 * Fills drawings with sample content: each builder here works on one database, and a table pairs
 * names and descriptions with the functions that build them. A typical builder creates an object,
 * gives it the drawing's defaults, sets its geometry and appends it to model space; links between
 * objects are then made by id, reopening for write the object that holds the link. Curves come
 * from a few small helpers whose end points meet, so a line and a quarter circle form one
 * continuous run. sampleForEach walks the table, builds each entry in a fresh drawing, hands it to
 * a callback and closes it. Builders share nothing but the database, so order matters only inside
 * a builder, or where one creates styles in a drawing that later ones add to.
 */
#include "colbuild.h"
#include "kit.h"
#include "samples.h"

#include "host/host.h"
#include "runnel45/fitting/schematicpipefitting.h"
#include "runnel45/pipe/schematicpipe.h"
#include "tessaly45/electrical/wire.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/family/risedrop.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/block.h"
#include "zelcor45/objects/connector.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/layoutdata.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/modcombine.h"
#include "zelcor45/objects/modcutplane.h"
#include "zelcor45/objects/modellimits.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/modpath.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/workplane.h"
#include "zelcor45/objects/workplaneref.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/symboltable.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/line.h"
#include "zk/db/polyline.h"
#include "zk/ge/circarc2d.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc2d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Serves as the normal handed over with each curve, the axis about which quarter turns left, the
// normal of the sketch plane and the path direction of the riser.
const ZkGeVector3d kUp(0.0, 0.0, 1.0);

// An object of the class with the drawing's defaults, placed at a point of model space.
template <class T> ZkDbObjectId addPlaced(ZkDbDatabase* db, const ZkGePoint3d& at) {
    // For classes that need no style or system definition here; addPlacedMember is the variant
    // that also applies the object defaults.
    auto* obj = new T;
    obj->setDatabaseDefaults(db);
    obj->setLocation(at);
    // The raw pointer is not used after this call; later changes go through the returned id,
    // reopened with ZkDbObjectPointer.
    return sampleAppend(db, obj);
}

// A member of a family (style and system definition by the object defaults) placed so.
template <class T> ZkDbObjectId addPlacedMember(ZkDbDatabase* db, const ZkGePoint3d& at) {
    auto* obj = new T;
    obj->setDatabaseDefaults(db);
    // This extra step is what separates a family member from addPlaced. Its result is not looked
    // at here, while addRun passes the same call to sampleCheck.
    tevSetDefaultsIfWritable(obj, db);
    obj->setLocation(at);
    return sampleAppend(db, obj);
}

// Both ends take the same z, so the segment is always level; without the last argument it lies at
// z = 0.
std::unique_ptr<ZkGeCurve3d> line(double x0, double y0, double x1, double y1, double z = 0.0) {
    return std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(x0, y0, z), ZkGePoint3d(x1, y1, z));
}

// A quarter circle from (x, y) turning left, of the radius given.
std::unique_ptr<ZkGeCurve3d> quarter(double x, double y, double radius) {
    // The centre lies straight above the start and the reference vector points down from it, so
    // angle 0 is (x, y) and the arc arrives at (x + radius, y + radius) heading along +y. For
    // quarter(10, 40, 5) the centre is (10, 45), the start (10, 40) and the end (15, 45). It joins
    // smoothly only to a line that arrives along +x.
    return std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(x, y + radius, 0), kUp,
                                           ZkGeVector3d(0, -1, 0), radius, 0.0, M_PI / 2.0);
}

// A straight run of the drawing's default style and system from `at` along `angle`.
template <class Run>
ZkDbObjectId addRun(ZkDbDatabase* db, const ZkGePoint3d& at, double angle, double length) {
    // Run is a duct, pipe, cable tray or conduit class. A failed step is reported by sampleCheck
    // but does not stop the others, so the run is appended either way.
    auto* run = new Run;
    sampleCheck(run->setDatabaseDefaults(db), "run defaults");
    sampleCheck(tevSetDefaultsIfWritable(run, db), "run object defaults");
    // Location and rotation go through the implementation object, whereas length and insulation
    // are set on the run itself. The angle is in radians, as the M_PI / 6 of the cable tray shows.
    run->getImpForWrite()->setLocation(at);
    run->getImpForWrite()->setRotation(angle);
    sampleCheck(run->setLineLength(length), "run length");
    sampleCheck(run->setInsulationThickness(0.05), "run insulation");
    return sampleAppend(db, run);
}

// One run of each family side by side, and a riser: a duct going up, with the rise and drop
// styles of every family.
void addRuns(ZkDbDatabase* db) {
    // The runs start 5 units apart in y. The tray is turned by 30 degrees and the conduit by 180,
    // so rotations other than zero are covered too.
    addRun<TevbDbDuct>(db, ZkGePoint3d(0, 0, 0), 0.0, 12.0);
    addRun<TevbDbPipe>(db, ZkGePoint3d(0, 5, 0), 0.0, 9.0);
    addRun<TevbDbCableTray>(db, ZkGePoint3d(0, 10, 0), M_PI / 6, 7.5);
    addRun<TevbDbConduit>(db, ZkGePoint3d(0, 15, 0), M_PI, 4.0);
}

void addRiser(ZkDbDatabase* db) {
    // The styles are created before the riser exists, so they are already in the drawing when it
    // takes its defaults. Only the duct is drawn; the pipe, tray and conduit styles are there
    // without a riser of their own.
    sampleCheck(tevbCreateDefaultDuctRiseDropStyles(db), "duct rise and drop styles");
    sampleCheck(tevbCreateDefaultPipeRiseDropStyle(db), "pipe rise and drop style");
    sampleCheck(tevbCreateDefaultCableTrayRiseDropStyle(db), "cable tray rise and drop style");
    sampleCheck(tevbCreateDefaultConduitRiseDropStyle(db), "conduit rise and drop style");
    auto* riser = new TevbDbDuct;
    sampleCheck(riser->setDatabaseDefaults(db), "riser defaults");
    sampleCheck(tevSetDefaultsIfWritable(riser, db), "riser object defaults");
    riser->getImpForWrite()->setLocation(ZkGePoint3d(30, 0, 0));
    // The riser is turned upright by its path direction instead of a rotation as in addRun. The
    // normal that follows is horizontal, because it has to stand at right angles to the path.
    sampleCheck(riser->setPathDirection(kUp), "riser direction");
    sampleCheck(riser->setPathNormal(ZkGeVector3d(1, 0, 0)), "riser normal");
    sampleCheck(riser->setLineLength(6.0), "riser length");
    sampleAppend(db, riser);
}

// A duct tee on the drawing's default fitting definition with a duct leaving each of its
// connections, and a pipe fitting on its own.
void addFittings(ZkDbDatabase* db) {
    // May be null when the drawing has no default fitting definition; the fitting then keeps
    // whatever the defaults gave it.
    const ZkDbObjectId tee = TevbDictFittingDef(db).getDefaultId();
    auto* fitting = new TevbDbDuctFitting;
    fitting->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(fitting, db);
    if (!tee.isNull()) sampleCheck(fitting->setFittingDefId(tee), "tee definition");
    fitting->setLocation(ZkGePoint3d(50, 0, 0));
    const ZkDbObjectId teeId = sampleAppend(db, fitting);
    std::vector<ZkGePoint3d> ends;
    {
        // The end points are read from the appended fitting, after its definition and location are
        // set. The inner block closes it again before ducts are added. If it can't be opened, ends
        // stays empty and no duct is drawn.
        ZkDbObjectPointer<TevbDbDuctFitting> open(teeId, ZkDb::kForRead);
        if (open) open->getImpForRead()->getEndPoints(ends);
    }
    // One direction per connection, matched by index: the first duct leaves to the left, the
    // second to the right, the third along +y. The table relies on the order in which getEndPoints
    // returns the ends of the tee.
    const double angles[] = {M_PI, 0.0, M_PI / 2};
    // Stops at whichever is shorter, the ends or the three angles, so a definition with fewer
    // connections gets fewer ducts and one with more leaves the rest bare.
    for (size_t i = 0; i < ends.size() && i < 3; ++i)
        addRun<TevbDbDuct>(db, ends[i], angles[i], 8.0);
    addPlacedMember<TevbDbPipeFitting>(db, ZkGePoint3d(50, 30, 0));
    addPlacedMember<TevbDbCableTrayFitting>(db, ZkGePoint3d(50, 40, 0));
    addPlacedMember<TevbDbConduitFitting>(db, ZkGePoint3d(50, 50, 0));
}

// Runnel45: a plumbing line of two lines and an arc, and a plumbing fitting.
void addPlumbing(ZkDbDatabase* db) {
    auto* pipe = new TevbDbSchematicPipe;
    pipe->setDatabaseDefaults(db);
    // The three curves chain end to end: the line reaches (10, 40), the arc carries on to (15, 45)
    // and the last line goes up from there to (15, 60). Changing a start or the radius means
    // changing its neighbours as well.
    std::unique_ptr<ZkGeCurve3d> first = line(0, 40, 10, 40);
    std::unique_ptr<ZkGeCurve3d> arc = quarter(10, 40, 5);
    std::unique_ptr<ZkGeCurve3d> last = line(15, 45, 15, 60);
    sampleCheck(pipe->appendSegment(first, kUp), "plumbing line");
    sampleCheck(pipe->appendSegment(arc, kUp), "plumbing arc");
    sampleCheck(pipe->appendSegment(last, kUp), "plumbing line");
    sampleAppend(db, pipe);
    // Placed at (0, 40), the start of the line above. The two share only the position; no link is
    // made between them.
    addPlaced<TevbDbSchematicPipeFitting>(db, ZkGePoint3d(0, 40, 0));
}

// A wire of a line and an arc with its group texts, between a device and a panel.
void addWiring(ZkDbDatabase* db) {
    addPlaced<TevbDbDevice>(db, ZkGePoint3d(0, 70, 0));
    addPlaced<TevbDbPanel>(db, ZkGePoint3d(20, 75, 0));
    auto* wire = new TevbDbWire;
    wire->setDatabaseDefaults(db);
    // The wire starts at the device's point (0, 70), runs to (15, 70) and turns up to (20, 75),
    // which is the panel's point. It meets both by coordinates alone, so moving either part means
    // moving these curves.
    std::unique_ptr<ZkGeCurve3d> first = line(0, 70, 15, 70);
    std::unique_ptr<ZkGeCurve3d> arc = quarter(15, 70, 5);
    // The first curve is set at segment index 0 and the second is appended after it; the flexible
    // runs and custom fittings below follow the same pattern.
    sampleCheck(wire->setSegmentCurve(first, kUp, 0), "wire line");
    sampleCheck(wire->appendCurveSegment(arc, kUp), "wire arc");
    // Groups 1 and 4 get texts while 2 and 3 are left alone, so the texts are not a gapless row
    // from the start.
    sampleCheck(wire->setGroupText(1, "L1"), "wire group text");
    sampleCheck(wire->setGroupText(4, "home run"), "wire group text");
    sampleAppend(db, wire);
}

// A custom fitting of the family's default style: a line and a quarter circle at y.
template <class Fitting> void addCustomFitting(ZkDbDatabase* db, double y) {
    auto* fitting = new Fitting;
    sampleCheck(fitting->setDatabaseDefaults(db), "custom fitting defaults");
    sampleCheck(tevSetDefaultsIfWritable(fitting, db), "custom fitting object defaults");
    // The line ends at (6, y), where the quarter begins, and the fitting finishes at (9, y + 3).
    // Only y varies between calls, which keeps the duct and pipe versions alike in shape.
    std::unique_ptr<ZkGeCurve3d> a = line(0, y, 6, y);
    std::unique_ptr<ZkGeCurve3d> b = quarter(6, y, 3);
    sampleCheck(fitting->setSegmentCurve(a, kUp, 0), "custom fitting line");
    sampleCheck(fitting->appendCurveSegment(b, kUp), "custom fitting arc");
    sampleAppend(db, fitting);
}

// Flexible runs (a duct of a line and an arc, a pipe of two lines) and custom fittings.
void addFlexRuns(ZkDbDatabase* db) {
    auto* duct = new TevbDbDuctFlex;
    duct->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(duct, db);
    std::unique_ptr<ZkGeCurve3d> a = line(0, 90, 10, 90);
    std::unique_ptr<ZkGeCurve3d> b = quarter(10, 90, 4);
    sampleCheck(duct->setSegmentCurve(a, kUp, 0), "flexible duct line");
    sampleCheck(duct->appendCurveSegment(b, kUp), "flexible duct arc");
    // Comes after both segments are in place, since a joint needs the curves on either side of it.
    // For this duct the joint is at (10, 90), where the line runs smoothly into the arc.
    sampleCheck(duct->updateJointCuts(), "flexible duct joints");
    sampleAppend(db, duct);
    auto* pipe = new TevbDbPipeFlex;
    pipe->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(pipe, db);
    std::unique_ptr<ZkGeCurve3d> c = line(0, 100, 10, 100);
    // Unlike the duct, the pipe has a sharp right-angled corner at (10, 100), so its joint cut is
    // taken between two straight pieces.
    std::unique_ptr<ZkGeCurve3d> d = line(10, 100, 10, 110);
    sampleCheck(pipe->setSegmentCurve(c, kUp, 0), "flexible pipe line");
    sampleCheck(pipe->appendCurveSegment(d, kUp), "flexible pipe line");
    sampleCheck(pipe->updateJointCuts(), "flexible pipe joints");
    sampleAppend(db, pipe);
    addCustomFitting<TevbDbDuctCustomFitting>(db, 120.0);
    addCustomFitting<TevbDbPipeCustomFitting>(db, 130.0);
}

// Builds a profile of one counter-clockwise ring from the corner (x0, y0). Counted from 0, its
// sides are bottom, right, top and left; addSpaces depends on this order when it links walls.
std::unique_ptr<TevSegmentProfile> rectangle(double x0, double y0, double w, double d) {
    auto p = std::make_unique<TevSegmentProfile>();
    sampleCheck(p->addRing(TevSegmentRing::fromPoints(
                    {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + d}, {x0, y0 + d}})),
                "space ring");
    return p;
}

// Three rooms of a floor, two side by side and one across their tops, linked through their
// shared walls, in a zone.
void addSpaces(ZkDbDatabase* db) {
    std::vector<ZkDbObjectId> rooms;
    // Each row is x, y, width and depth. The rooms cover x 60 to 65 and 65 to 71 side by side for
    // y 60 to 64, and x 60 to 71 across both for y 64 to 67, so neighbouring walls coincide
    // exactly.
    const double outline[3][4] = {{60, 60, 5, 4}, {65, 60, 6, 4}, {60, 64, 11, 3}};
    for (const auto& r : outline) {
        auto* space = new TevbDbESpace;
        space->getImpForWrite()->setDatabaseDefaults(db);
        // The temporary profile lives until the end of the full statement, so it is valid
        // throughout the setProfile call; no reference to it may be kept beyond that.
        sampleCheck(space->getImpForWrite()->setProfile(*rectangle(r[0], r[1], r[2], r[3]), 3.0),
                    "space profile");
        rooms.push_back(sampleAppend(db, space));
    }
    {
        ZkDbObjectPointer<TevbDbESpace> west(rooms[0], ZkDb::kForWrite);
        // With sides counted from 0, side 1 of the west room is its right wall and side 3 of the
        // east room its left wall; both lie at x = 65 from y 60 to 64.
        if (west) sampleCheck(west->linkSurface(1, rooms[1], 3, true), "space link");
    }
    auto* zone = new TevbDbEZone;
    zone->setDatabaseDefaults(db);
    // The x is the middle of the floor, halfway between 60 and 71, and the y lies 2 units below
    // the lowest wall.
    zone->getImpForWrite()->setLocation(ZkGePoint3d(65.5, 58, 0));
    zone->getImpForWrite()->setName("Floor 1");
    const ZkDbObjectId zoneId = sampleAppend(db, zone);
    // The zone is reopened by id to take its members, after the rooms and the zone itself have
    // been appended. If it doesn't open, the rooms stay in the drawing without a zone.
    ZkDbObjectPointer<TevbDbEZone> open(zoneId, ZkDb::kForWrite);
    if (open)
        for (const ZkDbObjectId& room : rooms)
            sampleCheck(open->addMember(room), "zone member");
}

// A schematic line of two pieces with its texts, a schematic symbol, a label curve of a style
// along a host line with nodes, and a generic part.
void addLabels(ZkDbDatabase* db) {
    auto* schematic = new TevbDbSchematic;
    schematic->setDatabaseDefaults(db);
    const ZkGePoint3d corners[] = {{0, 120, 0}, {3, 120, 0}, {3, 124, 0}};
    // Three corners give two pieces, each starting where the one before ended, with a right angle
    // at (3, 120).
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<ZkGeCurve3d> piece =
            std::make_unique<ZkGeLineSeg3d>(corners[i], corners[i + 1]);
        sampleCheck(schematic->appendPieceCurve(piece, kUp), "schematic piece");
    }
    sampleCheck(schematic->setSystemName("CW"), "schematic system");
    sampleAppend(db, schematic);
    auto* symbol = new TevbDbSchematicSymbol;
    symbol->setDatabaseDefaults(db);
    sampleCheck(symbol->setSystemName("CHW"), "symbol system");
    sampleCheck(symbol->setAnnotation("Valve 3"), "symbol annotation");
    sampleAppend(db, symbol);

    auto* style = new TevbDbLabelCurveStyle;
    style->setDatabaseDefaults(db);
    ZkDbObjectId styleId;
    {
        ZkDbObjectPointer<ZkDbDictionary> named(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
        // Ownership is decided here. Once setAt succeeds the dictionary holds the style and it
        // only needs closing; if the dictionary didn't open or refused it, nobody else owns the
        // object and it is deleted.
        if (named && named->setAt("FUZZ_LABEL_STYLE", style, styleId) == Zkad::eOk)
            style->close();
        else
            delete style;
    }
    const ZkDbObjectId path =
        sampleAppend(db, new ZkDbLine(ZkGePoint3d(0, 130, 0), ZkGePoint3d(20, 130, 0)));
    // The label is appended bare and set up afterwards, since its style and path are given as ids
    // of objects already in the drawing.
    const ZkDbObjectId label = sampleAppend(db, new TevbDbLabelCurve);
    ZkDbObjectPointer<TevbDbLabelCurve> open(label, ZkDb::kForWrite);
    if (open) {
        // A null id means that the style was not stored; the label then keeps the style it has,
        // and its path and nodes are still set.
        if (!styleId.isNull()) sampleCheck(open->setStyleId(styleId), "label style");
        sampleCheck(open->setPathCurve(path), "label path");
        sampleCheck(open->addNode(5.0), "label node");
        sampleCheck(open->addNode(12.5), "label node");
    }
    open.close();
    addPlaced<TevbDbMvPart>(db, ZkGePoint3d(30, 130, 0));
}

// Zelcor45: a rectangle sketch on a work plane (corners, sides, coincidences, right angles, a
// width and a height, a corner and a side fixed), solved, its profile extruded into a solid.
void addSketch(ZkDbDatabase* db) {
    auto* plane = new TevbDbColWorkPlane;
    plane->setPlane(ZkGePoint3d(0, 150, 0), kUp);
    const ZkDbObjectId planeId = sampleAppend(db, plane);
    const double width = 40.0, height = 25.0;
    // Deliberately not a true rectangle: the corners start at (0, 0), (38, 0), (41, 23) and (-2,
    // 26), while the dimensions ask for 40 by 25. The solver therefore has real work to do, and
    // the shape is only right after solve.
    const ZkGePoint2d start[4] = {
        {0, 0}, {width - 2, 0}, {width + 1, height - 2}, {-2, height + 1}};
    ZkDbObjectId corner[4], side[4];
    for (int i = 0; i < 4; ++i) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(start[i]);
        corner[i] = sampleAppend(db, p);
    }
    for (int i = 0; i < 4; ++i) {
        auto* l = new TevbDbColLine2d;
        l->setSegment(ZkGeLineSeg2d(start[i], start[(i + 1) % 4]));
        // Side i runs from corner i to corner i + 1, the last one wrapping back to corner 0. So
        // side 0 is the bottom, 1 the right, 2 the top and 3 the left, which the constraints below
        // rely on.
        l->setPointIds(corner[i], corner[(i + 1) % 4]);
        side[i] = sampleAppend(db, l);
    }
    // Gathers the id of every point, side, curve, constraint and dimension of the sketch. Whatever
    // is not added here is not assigned to the work plane further down.
    std::vector<ZkDbObjectId> all(corner, corner + 4);
    all.insert(all.end(), side, side + 4);
    auto pair = [&](ZkDbEntity* c, const ZkDbObjectId& a, const ZkDbObjectId& b) {
        // The argument is a plain entity, so the class is found at run time. A constraint of any
        // other class would be appended without its two geometries; to use a new kind here, add a
        // branch.
        if (auto* co = TevbDbColConCoincident::cast(c)) {
            co->setGeometry1(a);
            co->setGeometry2(b);
        } else if (auto* pe = TevbDbColConPerpendicular::cast(c)) {
            pe->setGeometry1(a);
            pe->setGeometry2(b);
        }
        all.push_back(sampleAppend(db, c));
    };
    for (int i = 0; i < 4; ++i) {
        // Ties both ends of each side to their corners, eight constraints in all, so that moving a
        // corner takes the adjoining sides with it.
        pair(new TevbDbColConCoincident, corner[i], side[i]);
        pair(new TevbDbColConCoincident, corner[(i + 1) % 4], side[i]);
    }
    // Three right angles are enough: in a closed outline of four sides the fourth follows from
    // them.
    for (int i = 0; i < 3; ++i)
        pair(new TevbDbColConPerpendicular, side[i], side[i + 1]);
    auto distance = [&](const ZkDbObjectId& a, const ZkDbObjectId& b, double value) {
        auto* dim = new TevbDbColDimDistance;
        dim->setGeometry1(a);
        dim->setGeometry2(b);
        dim->setValue(value);
        all.push_back(sampleAppend(db, dim));
    };
    // The corners 0 and 1 bound the bottom side and 1 and 2 the right side, so these two values
    // fix the width at 40 and the height at 25.
    distance(corner[0], corner[1], width);
    distance(corner[1], corner[2], height);
    // Inside the rectangle: a circle and an ellipse about one centre, the circle touching the
    // top side; the constraint and dimension kinds the rectangle leaves out.
    auto* circleArc = new TevbDbColCircArc2d;
    // As placed, the top of the circle is at y = 18, well below the top side, so the tangent
    // constraint is not met until the sketch is solved.
    circleArc->setArc(ZkGeCircArc2d(ZkGePoint2d(20, 12), 6.0, 0.0, 2 * M_PI));
    const ZkDbObjectId circle = sampleAppend(db, circleArc);
    auto* ellipseArc = new TevbDbColEllipArc2d;
    ellipseArc->setEllipse(
        ZkGeEllipArc2d(ZkGePoint2d(20, 12), ZkGeVector2d(1, 0), ZkGeVector2d(0, 1), 9.0, 4.0));
    const ZkDbObjectId ellipse = sampleAppend(db, ellipseArc);
    all.push_back(circle);
    all.push_back(ellipse);
    // Takes the constraint by its own type, so any class with setGeometry1 and setGeometry2 works
    // without the casts that pair needs. Further references, such as an axis or a third geometry,
    // must be set before the call, because the call appends the constraint.
    auto limit = [&](auto* c, const ZkDbObjectId& a, const ZkDbObjectId& b) {
        c->setGeometry1(a);
        c->setGeometry2(b);
        all.push_back(sampleAppend(db, c));
        return c;
    };
    limit(new TevbDbColConConcentric, circle, ellipse);
    limit(new TevbDbColConTangent, circle, side[2]);
    limit(new TevbDbColConParallel, side[0], side[2]);
    limit(new TevbDbColConNormal, side[1], circle);
    limit(new TevbDbColConEqualRadius, circle, circle);
    auto* midpoint = new TevbDbColConMidpoint;
    midpoint->setGeometry3(side[0]);
    limit(midpoint, corner[0], corner[1]);
    auto* symmetric = new TevbDbColConSymmetric;
    symmetric->setAxis(side[3]);
    limit(symmetric, corner[0], corner[3]);
    auto* equal = new TevbDbColConEqualDistance;
    // With the first pair given in the call below, this asks that corners 0 and 1 be as far apart
    // as corners 2 and 3, that is, that bottom and top be equally long.
    equal->setGeometry3(corner[2]);
    equal->setGeometry4(corner[3]);
    limit(equal, corner[0], corner[1]);
    auto* angle = new TevbDbColDimAngle;
    angle->setLine1Id(side[0]);
    angle->setLine2Id(side[1]);
    angle->setValue(M_PI / 2);
    all.push_back(sampleAppend(db, angle));
    auto radius = [&](auto* dim, const ZkDbObjectId& of, double value) {
        dim->setGeometryId(of);
        dim->setValue(value);
        all.push_back(sampleAppend(db, dim));
    };
    // The values repeat the sizes the curves were made with: radius 6 and diameter 12 for the same
    // circle, 9 and 4 for the ellipse. They agree with each other, and changing one means changing
    // its partner.
    radius(new TevbDbColDimRadius, circle, 6.0);
    radius(new TevbDbColDimDiameter, circle, 12.0);
    radius(new TevbDbColDimMajorRadius, ellipse, 9.0);
    radius(new TevbDbColDimMinorRadius, ellipse, 4.0);
    // Holding one corner and the bottom side anchors the sketch; without it the dimensions would
    // fix its size but leave it free to slide and turn on the plane.
    for (const ZkDbObjectId& id : {corner[0], side[0]}) {
        ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForWrite);
        if (g) g->setFixed(true);
    }
    // Has to come after the last entity is collected and before solve, which is called on the
    // plane and not on the list.
    sampleCheck(tevbAssignToWorkPlane(all, planeId), "sketch on its plane");
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(planeId, ZkDb::kForWrite);
        if (p) p->solve(true);
    }
    auto* profile = new TevbDbColProfile;
    profile->setWorkPlaneId(planeId);
    const ZkDbObjectId profileId = sampleAppend(db, profile);
    // The braces build a vector from the pointer range, so all four sides are passed. The corners,
    // circle, ellipse and constraints stay out of the profile, and the extrusion has the rectangle
    // alone as its outline.
    sampleCheck(tevbAddToProfile({side, side + 4}, profileId), "sketch profile");
    auto* extrusion = new TevbDbColModExtrusion;
    extrusion->setProfileId(profileId);
    extrusion->setLength(10.0);
    sampleAppend(db, extrusion);
}

// Zelcor45 parametric content of the drawing.
SampleColBuilder colBuilder(ZkDbDatabase* db) {
    // The lambda keeps the bare database pointer, so the builder must not be used after the
    // drawing is closed.
    return {[db](ZkDbEntity* e) { return sampleAppend(db, e); }, &sampleCheck};
}

template <class T, class F> void change(const ZkDbObjectId& id, F f) {
    // Opens the object for write just while f runs and closes it on return. With a null id or an
    // object of another class f is not called, and nothing is reported.
    ZkDbObjectPointer<T> open(id, ZkDb::kForWrite);
    if (open) f(open.object());
}

// Zelcor45 solids of every modifier kind (a drawing of its own: its bodies are rebuilt on every
// draw, which makes it the slowest sample to open and draw): extrusions, a sweep along a quarter
// arc, a transition between two planes, a cut plane, an add, a group and a subtraction; a length
// dimension on an extrusion, a reference plane, a block of polylines, layout data and a
// connector.
void addStructure(ZkDbDatabase* db) {
    const SampleColBuilder col = colBuilder(db);
    ZkGeMatrix3d base;
    base.setToTranslation(ZkGeVector3d(100, 150, 0));
    // Two parallel planes 10 units apart with the same origin in x and y. Coordinates on them are
    // relative to (100, 150), so the same 2D point on both lies on one vertical.
    const ZkDbObjectId plane = col.plane(base);
    ZkGeMatrix3d up;
    up.setToTranslation(ZkGeVector3d(100, 150, 10));
    const ZkDbObjectId top = col.plane(up);
    // Used three times: for the plain extrusion, as the start of the sweep and as the start of the
    // transition. Changing this rectangle changes all three.
    const ZkDbObjectId small = col.rectangle(plane, {-2, -1}, 4, 2);
    const ZkDbObjectId run = col.extrusion(small, 10);
    const ZkDbObjectId other = col.extrusion(col.rectangle(plane, {0, -1}, 4, 2), 10);

    // The sweep's path: a quarter arc between two points.
    auto* path = new TevbDbColModPath;
    // The arc has radius 20 about the plane's origin, from (20, 0) to (0, 20) in plane
    // coordinates.
    path->setPathId(col.arc(plane, {0, 0}, 20.0, 0.0, M_PI / 2));
    path->setStartProfileId(small);
    path->setSegmentCount(4);
    const ZkDbObjectId pathId = sampleAppend(db, path);
    auto* transition = new TevbDbColModTransition;
    transition->setStartProfileId(small);
    // The end profile is the same 4 by 2 size on the upper plane but 3 units further along x (1 to
    // 5 against -2 to 2), so the transition leans instead of rising straight.
    transition->setEndProfileId(col.rectangle(top, {1, -1}, 4, 2));
    const ZkDbObjectId transitionId = sampleAppend(db, transition);
    // From here on, modifiers that refer to others are appended empty and filled through change.
    // They form a tree: the extrusion goes into the cut plane and that into the add, the sweep and
    // the transition go into the group, and the subtraction takes the add away from the group.
    const ZkDbObjectId cut = sampleAppend(db, new TevbDbColModCutPlane);
    change<TevbDbColModCutPlane>(cut, [&](TevbDbColModCutPlane* c) {
        sampleCheck(c->setCutModifierId(other), "cut plane modifier");
        c->setCutMode(2);
        c->setStartNormal(ZkGeVector3d(1, 0, 1));
        c->setEndNormal(ZkGeVector3d(0, 1, 1));
    });
    const ZkDbObjectId sum = sampleAppend(db, new TevbDbColModAdd);
    change<TevbDbColModAdd>(sum, [&](TevbDbColModAdd* a) { sampleCheck(a->addChild(cut), "add"); });
    const ZkDbObjectId group = sampleAppend(db, new TevbDbColModGroup);
    change<TevbDbColModGroup>(group, [&](TevbDbColModGroup* g) {
        sampleCheck(g->addChild(pathId), "group");
        sampleCheck(g->addChild(transitionId), "group");
    });
    const ZkDbObjectId difference = sampleAppend(db, new TevbDbColModSubtract);
    change<TevbDbColModSubtract>(difference, [&](TevbDbColModSubtract* s) {
        sampleCheck(s->setBaseModifierId(group), "subtraction base");
        sampleCheck(s->addChild(sum), "subtraction");
    });

    auto* length = new TevbDbColDimLength;
    length->setExtrusionId(run);
    const ZkDbObjectId lengthId = sampleAppend(db, length);
    // The dimension is tied to the extrusion and in the drawing before its value is set; 12
    // differs from the 10 that the extrusion was made with.
    change<TevbDbColDimLength>(lengthId, [](TevbDbColDimLength* l) { l->setValue(12.0); });
    auto* ref = new TevbDbColWorkPlaneRef;
    ref->setReferenceWorkPlaneId(plane);
    ref->setModifierId(run);
    sampleAppend(db, ref);
    const ZkDbObjectId block = sampleAppend(db, new TevbDbColBlock);
    change<TevbDbColBlock>(block, [&](TevbDbColBlock* b) {
        auto* square = new ZkDbPolyline;
        square->addVertexAt(0, {0, 0});
        square->addVertexAt(1, {1, 0});
        square->addVertexAt(2, {1, 1});
        // Each polyline is appended first because the block takes its entities by id. They are
        // created while the block itself is open for write.
        const ZkDbObjectId s1 = sampleAppend(db, square);
        auto* lifted = new ZkDbPolyline;
        lifted->addVertexAt(0, {0, 0});
        lifted->addVertexAt(1, {1, 1});
        lifted->setElevation(2.0);
        const ZkDbObjectId s2 = sampleAppend(db, lifted);
        sampleCheck(b->setBlockEntities({s1, s2}, true), "block entities");
        b->setFaceIndex(1);
        b->setAlongNormal(true);
        b->setModifierId(run);
        b->setWorkPlaneId(plane);
    });
    const ZkDbObjectId layout = sampleAppend(db, new TevbDbColLayoutData);
    change<TevbDbColLayoutData>(
        layout, [](TevbDbColLayoutData* l) { sampleCheck(l->setSegment1(1, 2), "layout data"); });
    auto* connector = new TevbDbColConnector;
    connector->setModifierId(run);
    connector->setConnectionEnd(2);
    sampleAppend(db, connector);
}

// Draws the parts into one database, so styles made by an early step are there for later ones. The
// wiring, flexible runs and spaces of this file have no table entry of their own and are reached
// only through this function.
void addEverything(ZkDbDatabase* db) {
    addRuns(db);
    addRiser(db);
    addFittings(db);
    addPlumbing(db);
    addWiring(db);
    addFlexRuns(db);
    addSpaces(db);
    addLabels(db);
    addSketch(db);
    addStructure(db);
}

// This and the similar functions below give the table one signature, a function that takes the
// database and returns nothing.
void buildBuilding(ZkDbDatabase* db) {
    sampleBuildBuilding(db);
}

void buildDrainage(ZkDbDatabase* db) {
    // True adds the vent and lets the drain style hop over what it crosses; the ids that the
    // builder returns are dropped.
    sampleBuildDrainage(db, true);
}

void buildWiring(ZkDbDatabase* db) {
    sampleBuildWiring(db);
}

void buildSketch(ZkDbDatabase* db) {
    sampleBuildSketch(db);
}

// The flexible runs with their 1-line (11) and haloed-line (13) drawings configured, the straight
// ducts and the custom fitting beside them alike. The plan is their 2-line drawing and flexible
// runs have no schematic one, so the sample writes no kind 12 or 15.
void buildFlexRuns(ZkDbDatabase* db) {
    sampleBuildFlexRuns(db);
    // The configuration is opened after the runs are built. If that fails, the drawing keeps its
    // content and only the two extra drawings stay unconfigured.
    ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true), ZkDb::kForWrite);
    if (!sampleCheck(config.openStatus(), "display configuration")) return;
    TevImpDisplayConfig* imp = config->configForWrite();
    const struct {
        int kind;
        const char* suffix;
    } kinds[] = {{11, "1Line"}, {13, "HaloedLine"}};
    // Class names are put together from the parts: DuctFlex with kind 11 pairs TevbDbDuctFlex with
    // TevbDbDispRepDuctFlex1Line. Two kinds times four members make eight entries, and a new
    // member must follow the same naming.
    for (const auto& k : kinds)
        for (const char* member : {"Duct", "DuctFlex", "PipeFlex", "DuctCustomFitting"})
            imp->setRepresentation(k.kind, std::string("TevbDb") + member,
                                   std::string("TevbDbDispRep") + member + k.suffix);
}

void buildSpaces(ZkDbDatabase* db) {
    sampleBuildSpaces(db);
    // Comes after the first zone and its spaces, adding the mirrored zone to the same drawing.
    sampleAddMirroredZone(db);
}

void buildIsoRiser(ZkDbDatabase* db) {
    sampleBuildIsoRiser(db);
}

void buildRiserDiagram(ZkDbDatabase* db) {
    sampleBuildRiserDiagram(db);
}

void buildLabelling(ZkDbDatabase* db) {
    sampleBuildLabelling(db);
}

void buildParts(ZkDbDatabase* db) {
    sampleBuildParts(db);
}

void buildNetwork(ZkDbDatabase* db) {
    sampleBuildNetwork(db);
}

} // namespace

const std::vector<SampleDrawing>& sampleDrawings() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. The order here is the order sampleForEach follows. Entries with numbers at the
    // end name the display kinds meant for them; those of the builders that cover families and
    // constraints leave the list empty.
    static const std::vector<SampleDrawing> samples{
        {"building",
         "ducts with insulation, hangers, a tee, a riser and a crossing; a cable tray, a conduit "
         "and a pipe; a panel circuit; two spaces in a zone",
         &buildBuilding,
         {1, 2, 11, 12, 13, 14, 15}},
        {"network",
         "a duct network: a tee, an elbow and a transition between ducts; a cable tray turning "
         "through a tray elbow with rungs",
         &buildNetwork,
         // Not kind 15: the network draws in it exactly as in kind 14.
         {1, 2, 11, 13, 14}},
        {"drainage",
         "drains sized from the drawing's tables, joined by fittings, hopping a vent",
         &buildDrainage,
         {1, 2}},
        {"wiring",
         "a panel circuit: devices wired with ticks, arrows, hops, gaps and a junction",
         &buildWiring,
         {1, 2}},
        {"isoriser",
         "an isometric riser diagram: lines on the three planes, valve symbols and labels",
         &buildIsoRiser,
         {1, 2}},
        {"riserdiagram",
         "a riser diagram: end markers, junction dots, a line hopping a branch, a part breaking "
         "the riser",
         &buildRiserDiagram,
         {1, 2}},
        {"labelling",
         "label curves: sizes spaced beside a duct, labels along steep lines, off a line and "
         "slanted on an isometric line",
         &buildLabelling,
         {1, 2}},
        {"parts",
         "a multi-view part, a device and a panel with view blocks and connectors",
         &buildParts,
         // Not kinds 4, 11 and 15: each part shows in them the symbol from above it shows in plan.
         {1, 2}},
        {"spaces",
         "two spaces sharing a wall, a door in one, in a zone; a mirrored zone with a third",
         &buildSpaces,
         {1, 2}},
        {"flexruns",
         "a flexible duct joined between two ducts, a flexible pipe and a custom duct fitting",
         &buildFlexRuns,
         {1, 2, 11, 13}},
        {"sketch",
         "a Zelcor45 sketch: a dimensioned, constrained profile extruded into a solid",
         &buildSketch,
         {1, 2}},
        {"runs", "one run of each family", &addRuns, {}},
        {"riser", "a riser with the rise and drop styles of every family", &addRiser, {}},
        {"fittings", "fittings of every family", &addFittings, {}},
        {"plumbing", "a plumbing line and a plumbing fitting", &addPlumbing, {}},
        {"labels", "schematic lines, a symbol, a label curve and a part", &addLabels, {}},
        {"constraints",
         "a Zelcor45 sketch with every constraint and dimension kind",
         &addSketch,
         {}},
        {"structure", "Zelcor45 solids of every modifier kind", &addStructure, {}},
        {"everything", "every family but the Zelcor45 solids", &addEverything, {}},
    };
    return samples;
}

void sampleForEach(VhHost& host,
                   const std::function<void(const std::string& name, ZkDbDatabase* db)>& fn) {
    for (const SampleDrawing& sample : sampleDrawings()) {
        // Each sample gets its own new drawing, so styles and definitions from one can't affect
        // the next.
        std::unique_ptr<ZkDbDatabase> db = host.newDrawing();
        sample.build(db.get());
        // The database pointer is good only during this call, as the drawing is closed straight
        // afterwards; a callback that needs the content later must save or copy it.
        fn(sample.name, db.get());
        host.closeDrawing(db);
    }
}

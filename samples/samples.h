#pragma once

// The sample drawings: each made in a new drawing through the modules' own API, as a program
// using the modules would. The modules make the styles, definitions and display objects the
// objects need as they would for a user; where a sample wants a look of its own (a hanger block,
// a valve symbol, a wire style with ticks) it makes that through the same API.
//
// Three users share them: the `samples` program (samples/main.cpp), which writes the drawings a
// newcomer looks at and renders them; the fuzz targets' seed writer, which seeds the drawing and
// object corpora from every sample; and the tests that pin these drawings.

#include "zk/db/objectid.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <functional>
#include <string>
#include <vector>

class VhHost;
class ZkDbDatabase;

// One sample drawing.
struct SampleDrawing {
    const char* name;  // a file name stem
    const char* title; // one line saying what it shows
    void (*build)(ZkDbDatabase* db);
    // The view kinds the samples program renders it in (plan first); empty for a sample kept
    // for the fuzz seeds only.
    std::vector<int> views;
};

// Every sample: first those the samples program writes, then the fuzz-only ones (runs of every
// family, fittings of every family, a plumbing line, labels and schematic lines, Zelcor45 solids
// of every modifier kind, and one drawing of them all but the Zelcor45 solids).
const std::vector<SampleDrawing>& sampleDrawings();

// How many steps the modules refused while building samples in this process. A refused step
// is reported on the error output and left out; the sample goes on without it.
int sampleRefusedSteps();

// Makes each sample drawing in turn through the host, hands it to fn with its name, and closes
// it.
void sampleForEach(VhHost& host,
                   const std::function<void(const std::string& name, ZkDbDatabase* db)>& fn);

// The building: two rooms 96 high in a zone, linked through their shared wall; below their
// ceiling a duct of 120 with insulation, hangers on its 2-line view and a flanged start (a collar
// definition at its start), joined to a riser at its end; two ducts crossing at different heights;
// a cable tray, a conduit and an insulated pipe; a 20 x 10 duct tee on its own; a panel feeding
// a circuit with a device on it. Each run style carries its catalog size. Drawn as an engineer's
// sheet: texts 6 high, centre lines in CENTER and thin, hidden lines in HIDDEN, insulation
// DASHED, duct outlines heavy, duct bodies hatched with ANSI31. In inches; plan graphics kept in
// the file. The view kinds 1 (plan), 2 (model), 11 (1-line), 12 (2-line), 13 (haloed line), 14
// (plan kind of the segment) and 15 (schematic) are configured for every run family and for
// duct fittings.
struct SampleBuilding {
    ZkDbObjectId duct, riser, lower, upper, tray, conduit, pipe, tee, panel, circuit, device;
    std::vector<ZkDbObjectId> spaces;
    ZkDbObjectId zone;
};
SampleBuilding sampleBuildBuilding(ZkDbDatabase* db);
// The view kinds the building configures, with the representation of each run family and of
// duct fittings.
struct SampleRunViewKind {
    int kind;
    const char* duct;
    const char* tray;
    const char* conduit;
    const char* pipe;
    const char* ductFitting;
};
const std::vector<SampleRunViewKind>& sampleBuildingViewKinds();

// The drainage system (Runnel45): a fixture-unit table and a sanitary table, a sanitary
// system with chamfered corners and bend marks, a drain style, elbow and tee fitting styles,
// three drains sloped the same way (2, 2 and 1 %) joined by two fittings, each drain sized from
// the tables by the fixture units it carries; slope marks 3 high (the drawing's point size).
// With the vent, a vent pipe of a style of its own runs below the second drain, which hops over
// it (the drain style's crossing mode 1, width 4); drains are drawn heavy (0.50 mm), the vent
// thin (0.25 mm) and dashed, through the vent style's display properties.
struct SampleDrainage {
    ZkDbObjectId system, pipeStyle, elbowStyle, teeStyle, vent;
    std::vector<ZkDbObjectId> pipes, fittings;
};
SampleDrainage sampleBuildDrainage(ZkDbDatabase* db, bool withVent);
// A drain of the drainage sample's style and system through the points, of a slope and an
// elevation, sized from the tables by the fixtures it carries.
ZkDbObjectId sampleAddDrain(ZkDbDatabase* db, const SampleDrainage& drainage,
                            const std::vector<ZkGePoint3d>& points, double slope, double elevation,
                            const std::vector<std::string>& fixtures);
// The sizes the drains of the drainage sample get from the tables: 2, 3 and 3.
std::vector<double> sampleDrainageSizes();

// The panel circuit: a panel feeding circuit C1 with three devices, wired with three wire
// styles of ticks, arrows and junction dots (one hops, one gaps, one lies behind); a home run
// with ticks, two wires crossing a ticked one, and a tee of three wires.
struct SampleWiring {
    ZkDbObjectId panel, circuit, home, between, crossing, gapping, feed, up, on;
    std::vector<ZkDbObjectId> devices;
};
SampleWiring sampleBuildWiring(ZkDbDatabase* db);

// The isometric riser: a hot-water riser on the left plane, a branch along 30 degrees on the
// top plane and a rise on the right plane, schematic lines with end markers and junction dots; a
// valve on each, drawn as a bow tie in its line's plane, the line broken at it and trimmed to its
// outline; label curves along the riser and the branch, their texts slanted to the planes.
struct SampleIsoRiser {
    struct Valve {
        ZkDbObjectId line;
        ZkGePoint3d at;
        int plane;
        ZkDbObjectId symbol;
    };
    ZkDbObjectId riser, branch, rise;
    std::vector<Valve> valves;
    std::vector<ZkDbObjectId> labels;
};
SampleIsoRiser sampleBuildIsoRiser(ZkDbDatabase* db);
// The direction at `degrees` from X in the XY plane (an isometric axis of the plan).
ZkGeVector3d sampleIsoAxis(double degrees);

// The flexible runs: two round ducts of a style 2 across and a flexible duct of four lines
// joined between them, leaving and reaching them along their axis; a flexible pipe of three lines
// and a custom duct fitting of two, all round; duct hatches in light grey.
struct SampleFlexRuns {
    ZkDbObjectId first, second, flex, pipe, custom;
};
SampleFlexRuns sampleBuildFlexRuns(ZkDbDatabase* db);

// The spaces: a zone "Zone A" (its hatch shown as light grey section lines, with a marker and
// its name, its member lines off so that the spaces' area tags stand clear) holding two 3-high
// spaces, 4 x 4 and 6 x 4, sharing a wall, a door in the first one's front wall; area tags 0.3
// high; plan and model views configured for spaces and zones. sampleAddMirroredZone adds a
// mirrored zone "Mirrored" holding a third space, 5 x 5, and answers the zone.
struct SampleSpaces {
    ZkDbObjectId zone, a, b;
};
SampleSpaces sampleBuildSpaces(ZkDbDatabase* db);
ZkDbObjectId sampleAddMirroredZone(ZkDbDatabase* db);

// The Zelcor45 sketch: on a work plane at the origin, a rectangle of four corner points and four
// sides drawn roughly, each side's ends coincident with its corners, the sides perpendicular, a
// width of 40 and a depth of 25, the first corner and side fixed; solved, and its profile
// extruded 10 into a solid.
constexpr double kSampleSketchWidth = 40.0;
constexpr double kSampleSketchDepth = 25.0;
constexpr double kSampleSketchHeight = 10.0;
// The sketch's texts (the dimensions', the work plane's name) and the margin of the work plane's
// outline around the sketch.
constexpr double kSampleSketchTextHeight = 1.5;
constexpr double kSampleSketchMargin = 5.0;
struct SampleSketch {
    ZkDbObjectId plane, profile, extrusion;
    std::vector<ZkDbObjectId> corners, sides, dimensions;
};
SampleSketch sampleBuildSketch(ZkDbDatabase* db);
// The same sketch on a work plane placed by `place` (a rigid transform): what the sketch is
// where a user draws it on a plane standing elsewhere.
SampleSketch sampleBuildSketch(ZkDbDatabase* db, const ZkGeMatrix3d& place);

// The parts: a generic multi-view part, a device 2 up and a panel 1 up, 20 apart along X, each of
// a style of its own look whose view blocks show its outline from above, its outline from the
// sides and a box in model, with a connector at each end of the long side: a 10 x 6 x 4
// air-handling unit labelled "AHU", a 4 x 4 x 3 motor (a circle marked "M") and an 8 x 2.5 x 6
// panelboard crossed corner to corner and named "LP-1"; the view kinds 1, 2, 4, 11 and 15
// configured for the three families.
struct SampleParts {
    ZkDbObjectId part, device, panel;
};
SampleParts sampleBuildParts(ZkDbDatabase* db);
// The view kinds the parts sample configures, with the representation of each family.
struct SamplePartViewKind {
    int kind;
    const char* part;
    const char* device;
    const char* panel;
};
const std::vector<SamplePartViewKind>& samplePartsViewKinds();

// The labelling: size labels spaced 12 apart beside a 1.2 x 0.8 duct; "AB" labels along
// schematic lines at 120 and 270 degrees; "OFF" labels off one (bit 11); "AB" labels slanted on
// an isometric schematic line; texts 0.6 high. Label curves and schematic lines drawn in view
// kinds 1 and 2.
struct SampleLabelling {
    ZkDbObjectId duct, ductLabels, steep, down, off, iso, isoLine, steepLine, downLine, offLine;
};
SampleLabelling sampleBuildLabelling(ZkDbDatabase* db);

// The riser diagram: a riser in two lines, (0,0)-(0,10) and (0,10)-(0,30), with end markers
// and junction dots, a branch (0,10)-(20,10) meeting it, a line (10,2)-(10,18) of a style that
// hops (size 1.5) crossing the branch in front of it, and a part of a 3 x 3 square at (0,20)
// anchored on the upper riser line, which is broken there; the lines carry the drawing's
// schematic connector style. Schematic lines and parts drawn in view kinds 1 and 2.
struct SampleRiserDiagram {
    ZkDbObjectId connectorStyle, lower, upper, branch, crossing, part;
};
SampleRiserDiagram sampleBuildRiserDiagram(ZkDbDatabase* db);

// The duct network: a duct tee at the origin on a 20 x 10 tee definition (legs 15) with a duct
// out of each connection (60, 60 and 100 long); an elbow (a quarter arc of radius 20) turning
// the long one to +Y, a duct of 60, a transition from 20 to 12 wide and a 12 wide duct of 50; a
// cable tray of 80 with rungs 6 apart turning to +Y through a tray elbow with rungs and on for
// 60; the 2-line hatch of ducts and duct fittings in light grey. The fittings are on definitions
// of their own swept paths, the runs 20 x 10 (but the narrow duct). members lists the fittings
// and runs. The view kinds of sampleNetworkViewKinds() are configured for the four families.
struct SampleNetwork {
    ZkDbObjectId tee, trayElbow;
    std::vector<ZkDbObjectId> members;
};
SampleNetwork sampleBuildNetwork(ZkDbDatabase* db);
struct SampleNetworkViewKind {
    int kind;
    const char* duct;
    const char* tray;
    const char* ductFitting;
    const char* trayFitting;
};
const std::vector<SampleNetworkViewKind>& sampleNetworkViewKinds();

#pragma once

// Members of the shared class table (tests/support/sampleclasses.h) as a user makes them in a
// drawing the host makes, from drawn values (properties/generators.h): runs of each family,
// straight (risers among them) or along an arc turning either way, round or rectangular, with
// insulation and lining; fittings of each family on an elbow turning either way, a transition,
// a tee or an elbow with a takeoff; flexible runs and custom fittings, segmented or smooth; and
// the members the sample drawings hold (parts, devices, panels, wires, schematic lines and
// symbols, label curves, spaces and zones, Runnel45 drains and their fittings, the Zelcor45
// sketch), a drain of generated points and slope added to the drainage.

#include "properties/generators.h"

#include "zk/ge/matrix3d.h"

#include <rapidcheck.h>

#include <functional>
#include <string>
#include <vector>

class ZkDbDatabase;

struct PropMember {
    std::string cls;  // the class the case is about
    std::string text; // how it was drawn
    // The sample whose view kinds are drawn and whose members are checked with this one; empty
    // for a member drawn alone.
    std::string sample;
    // Why the member fixes the world's down or draws in plan on purpose (placed by turns about Z
    // only); empty when it follows any turn.
    std::string worldFixed;
    // Why the member reads the drawing's current coordinate system on purpose (the system is
    // carried with the member wherever it is placed or moved, as a user's whole drawing is);
    // empty when it reads none.
    std::string readsUcs;
    // Why the member reads along the drawing's axes on purpose (a wire's tick groups laid out
    // from the drawing's left, its hops bulging up the drawing): placed by turns about Z of at
    // most an eighth turn either way (above -45 degrees, up to 45), which, a placement and a
    // move from it together, keep every piece reading the way it read; empty when any turn
    // about Z keeps what it draws.
    std::string readsAlongTheDrawing;
    // Builds the member (and what it is drawn with) in the drawing, placed by m: built where it
    // stands and moved there as a user's move of everything, or, for the sketch, drawn on a work
    // plane placed there.
    std::function<void(ZkDbDatabase*, const ZkGeMatrix3d&)> build;
    // The same member drawn the other way where that makes the same solid (a run along its path
    // reversed); empty where there is none.
    std::function<void(ZkDbDatabase*)> reversed;
    // The member drawn as its mirror image in the plane through the origin normal to `mirror`
    // (an elbow turning right for one turning left); empty where there is none.
    std::function<void(ZkDbDatabase*)> mirrored;
    ZkGeVector3d mirror;
};

// The generator of members of the class (a name of the shared table); null for a class none
// draws.
rc::Gen<PropMember> propMemberOf(const std::string& cls);
// The member of a sample drawing's class as the sample holds it (not the drainage's, whose drain
// is generated).
PropMember propSampleMember(const std::string& cls);
// The drainage sample's drains with one from (0,-40) to (x,-40+y) at the slope added.
PropMember propDrainageMember(double x, double y, double slope);
// A flexible run or custom fitting of the class (TevbDbDuctFlex, TevbDbPipeFlex or
// TevbDbDuctCustomFitting) through the points, segmented or smooth, of a round section with the
// insulation and lining.
PropMember propChainMember(const std::string& cls, const std::vector<ZkGePoint3d>& points,
                           bool smooth, double diameter, double insulation, double lining);
// A straight duct or cable tray (TevbDbDuct, TevbDbCableTray) of a width x height section from
// the origin along the direction, as a user draws one.
PropMember propStraightRun(const std::string& cls, double width, double height,
                           const ZkGeVector3d& direction, double length);
// A duct or cable tray (TevbDbDuct, TevbDbCableTray) of a width x height section along the arc.
PropMember propArcRun(const std::string& cls, double width, double height, const PropArc& path);
// A duct fitting on a tee definition of legs `leg` long of a width x height section, turned
// about Z by rotation.
PropMember propDuctTee(double width, double height, double leg, double rotation);
// The same tee as a fitting of the class (TevbDbDuctFitting, TevbDbPipeFitting,
// TevbDbCableTrayFitting or TevbDbConduitFitting).
PropMember propTee(const std::string& cls, double width, double height, double leg,
                   double rotation);
// A duct elbow of a width x height section along the arc, turned about Z by rotation, that uses a
// takeoff definition placed inside it (half the arc, half the section).
PropMember propDuctElbowWithATakeoff(double width, double height, const PropArc& path,
                                     double rotation);
// An elbow of the fitting class (TevbDbDuctFitting, TevbDbPipeFitting, TevbDbCableTrayFitting or
// TevbDbConduitFitting) of a width x height section along the arc, turned about Z by rotation.
PropMember propElbow(const std::string& cls, double width, double height, const PropArc& path,
                     double rotation);
// Whether the generator of the class draws members reversed or mirrored (runs along their path
// reversed, elbows turning the other way); the mirror property is not run for the others.
bool propDrawsMirroredOrReversed(const std::string& cls);
// The classes propMemberOf draws, in the table's order.
std::vector<std::string> propGeneratedClasses();

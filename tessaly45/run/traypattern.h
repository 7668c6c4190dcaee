#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <vector>

class TevbDispRepTDataSegment;

// The pattern inside a cable tray's outline in 2-line views: rungs straight across the tray
// (kind 0) or diagonals at 45 degrees (kind 6); other kinds draw nothing.

// The most pattern lines a tray draws. A spacing so small against the tray's length that it
// would take more draws no pattern: stored spacings are only floored at 1e-8, and a pattern of
// millions of lines helps nobody.
constexpr long kTevbMaxTrayPatternLines = 10000;

// The whole steps of about `spacing` a length divides into, for a length of at least one
// spacing: the nearer whole number, where half a step over rounds down within a tolerance that
// follows the length and the magnitude of the coordinates it was measured between (0: measured
// in the member's own frame; tevbLengthTolerance). The same tray placed turned or far away has
// its length a few units of the last place longer or shorter, and must take the same steps. 0
// for values that give no count.
long tevbTrayStepCount(double length, double spacing, double magnitude = 0.0);

// The run's profile placed on its two cut planes, in the run's coordinates: its n vertices (the
// end points of its outer loop's curves, in order) projected along the path direction onto the
// start cut plane, then the same n onto the end cut plane. A cut normal that is not set counts
// as -X at the start and +X at the end. status 0 with the 2n points; the failure of building
// the start profile with no points (3 for no run).
void tevbProfileSectionPoints(const TevbDispRepTDataSegment& data, Zkad::ErrorStatus& status,
                              std::vector<ZkGePoint3d>& points);

// Draws the pattern of kind at a spacing through the data's context: lines across the tray at
// positions that divide its length between the cuts (less half a spacing at each end) evenly,
// as near the spacing as whole steps allow, each cut back to the tray's slanted start or end
// edge where it would stick out. The first profile vertex's edge (the first two section points)
// gives the width across. Nothing for a zero spacing, a tray shorter than one spacing, a
// profile with no width across or fewer than four vertices, or more than
// kTevbMaxTrayPatternLines lines. The lines are laid out in the path's frame (along the path's
// direction, across it along the profile's x axis), so a run swept along any direction of its
// placement draws them across itself. In draw mode 2 seen along +Z the pattern lies at the run's
// elevation 0. 0, or the failure of tevbProfileSectionPoints.
Zkad::ErrorStatus tevbDrawTrayPattern(const TevbDispRepTDataSegment& data, int kind,
                                      double spacing);

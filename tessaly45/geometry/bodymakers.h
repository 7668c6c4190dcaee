#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <vector>

class BODY;
class ENTITY;
class TevProfile;
class ZkDbDatabase;
class ZkGeCurve3d;
class ZkGePlane;

// Kernel wires, faces and sheets from profiles and point lists. They run inside the caller's
// kernel call bracket; a body they answer belongs to the caller.

// An elliptical (ratio 1: circular) edge, or with makeWire its wire body; null for degenerate
// input or a kernel failure.
ENTITY* tevbMakeArcEdge(const ZkGePoint3d& centre, const ZkGeVector3d& normal,
                        const ZkGeVector3d& majorAxis, double radiusRatio, double startParam,
                        double endParam, bool makeWire);
// A closed polyline wire through the points.
Zkad::ErrorStatus tevbMakeClosedPolylineWire(BODY*& wire, const std::vector<ZkGePoint3d>& points);
// A planar face body bounded by the polygon.
Zkad::ErrorStatus tevbMakeFaceFromPolygon(BODY*& face, const std::vector<ZkGePoint3d>& points);
// A double-sided planar sheet of the polygon; the plane fitted to the points in fit, when given.
Zkad::ErrorStatus tevbMakePlanarSheet(BODY*& sheet, const std::vector<ZkGePoint3d>& points,
                                      ZkGePlane* fit = nullptr);
Zkad::ErrorStatus tevbCoverWires(BODY* body, bool ignoreFailure);
// A wire body of the profile's first ring, in the plane z = 0.
Zkad::ErrorStatus tevbMakeRingWire(BODY*& wire, TevProfile* profile);
// The profile's wire turned by rotation about its own z axis and placed at the point, facing
// back along the path's tangent at the parameter.
Zkad::ErrorStatus tevbPlaceProfileWire(BODY*& wire, TevProfile* profile, double rotation,
                                       const ZkGeCurve3d& path, const ZkGePoint3d& point,
                                       double param);
// Fills the profile with a four-segment circle (kind 1) or oval (kind 2) width x height.
Zkad::ErrorStatus tevbMakeRoundOrOvalProfile(TevProfile& profile, int kind, double width,
                                             double height);
// Classifies the profile's first ring and fills newProfile with a rebuilt ring for a skin against
// a four-sided profile: four lines give 0 (copied); one or two arcs without lines, or a ring
// starting with an arc that has two arcs and two lines one of which is shorter than 0.0001,
// give 1 (four quarter arcs about the first arc's centre, shifted along +X by the short line's
// length, starting at the diagonals); such a ring without a short line whose first arc's
// reference direction is +Y or -X gives 2 (its arcs rebuilt as half turns; facing +Y the ring
// starts at its second edge); anything else keeps -1 and builds nothing. 0; 3 without a ring;
// 15 when the rebuilt ring has too few edges.
Zkad::ErrorStatus tevbSplitProfileForSkin(TevProfile* profile, TevProfile* newProfile, int& kind);

// The plane that fits the points best (Newell's normal through their centre); 3 for fewer
// than three points or points on one line.
Zkad::ErrorStatus tevbPlaneOfPoints(const std::vector<ZkGePoint3d>& points, ZkGePlane& plane);
// The chord tolerance of a skin along a path for the drawing's units: 1.0 without a drawing or
// its setup.
double tevbSkinChordTolerance(ZkDbDatabase* db);
// The share of a section's size across that a covered sweep's chords may stray from its path.
constexpr double kCoveredSweepToleranceShare = 0.05;
// The tolerance a covered sweep of a section `across` wide samples its path to: the drawing's
// chord tolerance, but no coarser than a twentieth of the section, so that a member small for
// the drawing's tolerance keeps to the path drawn (its chords within 0.15 of it at 3 across,
// not 1), and never below 1e-6.
double tevbCoveredSweepTolerance(ZkDbDatabase* db, double across);
// The points a covered sweep along the path follows, from its start to its end: the path
// sampled so that no chord strays more than the tolerance from it (the two ends of a straight
// path). A spline starts with a run of `run` along its start tangent, so that the section laid
// square to that tangent sweeps along it, and, given an end tangent, ends with a like run along
// that tangent, so that the sweep ends square to it: the samples a run reaches over give way to
// it (so that the path never doubles back on itself), and a path with no room for a run ahead
// of it along its tangent keeps its chords there.
std::vector<ZkGePoint3d> tevbCoveredSweepPath(const ZkGeCurve3d& path, double tolerance,
                                              double run);
// How many sections a skin along the path gets: 2 or 3 to 32.
int tevbSkinSectionCount(const ZkGeCurve3d& path, double chordTolerance);

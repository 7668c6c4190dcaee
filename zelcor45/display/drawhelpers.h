#pragma once

#include "zk/db/objectid.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <string>
#include <vector>

class TevStreamZkad;

// Helpers the module's draws share.

// The transform from a work plane's coordinates to world: its matrix, or the identity when the
// work plane does not open.
ZkGeMatrix3d tevbWorkPlaneMatrix(const ZkDbObjectId& workPlaneId);

// The size of a point marker or layout circle for a stream, from the drawing's point display
// size p (0.05 without a drawing): p itself when positive; with p 0 or negative and a viewport,
// a share of the viewport's height (a twentieth for 0, p percent otherwise) taken through its
// eye-to-model transform, halved; p otherwise.
double tevbViewRelativeSize(const TevStreamZkad* stream);

// The text of a dimension: name=value ("%g") with a name, empty without.
std::string tevbDimensionText(const std::string& name, double value);
// A resource text carrying the value: its one "%1" replaced by the value formatted with "%g";
// a text without exactly one "%1" gets the value appended. Nothing else in the text is read as
// a conversion.
std::string tevbTextWithValue(const std::string& text, double value);

// Intersections of 2D curves given by their defining numbers; points appended.
// The infinite line through a and b with the circle about c of radius r.
void tevbIntersectLineCircle(const ZkGePoint2d& a, const ZkGePoint2d& b, const ZkGePoint2d& c,
                             double r, std::vector<ZkGePoint2d>& out);
// The infinite line through a and b with the ellipse about c with unit axes u, v and radii R, r.
void tevbIntersectLineEllipse(const ZkGePoint2d& a, const ZkGePoint2d& b, const ZkGePoint2d& c,
                              const ZkGeVector2d& u, const ZkGeVector2d& v, double majorRadius,
                              double minorRadius, std::vector<ZkGePoint2d>& out);
// Two circles.
void tevbIntersectCircles(const ZkGePoint2d& c1, double r1, const ZkGePoint2d& c2, double r2,
                          std::vector<ZkGePoint2d>& out);
// Two infinite lines; false when they are parallel.
bool tevbIntersectLines(const ZkGePoint2d& a1, const ZkGePoint2d& b1, const ZkGePoint2d& a2,
                        const ZkGePoint2d& b2, ZkGePoint2d& out);

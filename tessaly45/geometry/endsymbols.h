#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

class TevDrawContext;
class ZkDbCurve;

// Symbols that single-line displays draw at a connection: a point, an across direction d and
// half size a, an along direction e and two lengths b and c. Kinds: 0 nothing; 2 a line across
// at point + e*b; 3 that line and a dot at point + 2e*b; 4 that line, a line on along e by c and
// a dot at its end; 5 two ticks, b apart; 7 and 8 an oblong; 9, 10 and 14 a bracket with legs b
// long; 13 a cross; 15 a dot; 16 a box; any other kind a line across at the point. Dots are
// filled circles scaled by the drawing's annotation scale s (radius s/32; 0.06125*s for 15).
// 0, or 3 for no draw context, a zero across direction or a zero half size.
Zkad::ErrorStatus tevbDrawOneLineEndSymbol(TevDrawContext* ctx, const int* kind,
                                           const ZkGePoint3d& point, const ZkGeVector3d& across,
                                           double halfSize, const ZkGeVector3d& along, double b,
                                           double c);
// The same with no along direction and b = c = 0.
Zkad::ErrorStatus tevbDrawOneLineEndSymbolDefault(TevDrawContext* ctx, const int* kind,
                                                  const ZkGePoint3d& point,
                                                  const ZkGeVector3d& across, double halfSize);

// The frame of a polyline (or any curve, a member's own path too) at a distance along it: the
// point, the tangent (the first derivative, not normalised; on a corner, that of the stretch after
// it, whatever the last digits of the distance), the side (unit up x tangent) and the
// normal (unit up). When the tangent runs along up the side is that of the nearest stretch of the
// curve seen across (unit up x its tangent), the normal the perpendicular of the tangent that makes
// it unit (normal x tangent); the host's perpendicular when the whole curve runs along up. 0; 3
// for a zero tangent; the curve's answer for a distance off the polyline.
Zkad::ErrorStatus tevbFrameAtLengthOnPolyline(double distance, const ZkDbCurve* polyline,
                                              const ZkGeVector3d& up, ZkGePoint3d& point,
                                              ZkGeVector3d& tangent, ZkGeVector3d& side,
                                              ZkGeVector3d& normal);

// The most stations a flexible-run pattern draws. A stride so small against the length that it
// would need more stations draws no pattern (3), as a pitch that leaves no station does: stored
// pitches and widths are only floored at 1e-8, and a pattern of millions of pieces helps nobody.
constexpr long kTevbMaxFlexStations = 10000;

// The pattern of a flexible run along its path, at stations a pitch apart, between the path's
// start and end parameters narrowed to the limits given (an end limit of 0 does not narrow).
// Pattern kinds: 0 lines across, 1 circles (spaced by the width when it is larger than the
// pitch, starting half a step in), 2 ribs with loops, 3 a zigzag, 4 inset ribs joined at the
// sides, 5 a wave, 6 slanted lines; other kinds draw nothing at a station. Points take z = 0 when
// flat, else z + elevation. 0; 3 for no path, a zero pitch, width or length, no station, or more
// than kTevbMaxFlexStations stations.
// Where the pieces of a flexible-run pattern go: each station is announced with its point
// before its pieces (false ends the pattern there), then its lines, arcs (through three points;
// three that lie on one line within the point tolerance grown with their coordinates, or two
// that coincide, make none) and circles.
struct TevbFlexPatternSink {
    virtual ~TevbFlexPatternSink() = default;
    virtual bool station(const ZkGePoint3d&) { return true; }
    virtual void line(const ZkGePoint3d& a, const ZkGePoint3d& b) = 0;
    virtual void arc(const ZkGePoint3d& a, const ZkGePoint3d& m, const ZkGePoint3d& b) = 0;
    virtual void circle(const ZkGePoint3d& centre, double radius, const ZkGeVector3d& normal) = 0;
};
// The pattern's stations and pieces, by the rules of tevbDrawFlexGraphics, handed to a sink;
// the same answers.
Zkad::ErrorStatus tevbWalkFlexPattern(const ZkDbCurve* path, const ZkGeVector3d& up,
                                      const double* pitch, const double* width, int kind,
                                      double startLimit, double endLimit,
                                      TevbFlexPatternSink& sink);

Zkad::ErrorStatus tevbDrawFlexGraphics(TevDrawContext* ctx, const ZkDbCurve* path,
                                       const ZkGeVector3d& up, const double* pitch,
                                       const double* width, int kind, double startLimit,
                                       double endLimit, bool flat, double elevation);

#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tevbase/classrecord.h"
#include "tevbase/layouttool.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TevAuditChecks;
class ZkDbCurve;
struct ZkDbExtents;
class ZkGeBoundBlock3d;
class ZkGeCircArc3d;
class ZkGeCurve3d;
class ZkGeMatrix3d;

// The kinds of a member path: unset (a new piece), a straight line or a circular arc.
enum TevbPathKind { kTevbPathUnset = 0, kTevbPathLine = 1, kTevbPathArc = 2 };

// The path of one piece of a member, as the path curve and the swept path store it. A line
// uses the start point, the direction, the length and the normal (its up vector); an arc uses
// the centre, the normal, the radius, the included angle and the direction, which is then the
// unit vector from the centre towards the arc's start.
struct TevbPathData {
    int kind = kTevbPathUnset;
    ZkGePoint3d startPoint;
    ZkGeVector3d direction;
    double length = 0.0;
    ZkGePoint3d center;
    ZkGeVector3d normal;
    double radius = 0.0;
    double angle = 0.0;

    bool operator==(const TevbPathData& o) const {
        return kind == o.kind && startPoint == o.startPoint && direction == o.direction &&
               length == o.length && center == o.center && normal == o.normal &&
               radius == o.radius && angle == o.angle;
    }
    bool operator!=(const TevbPathData& o) const { return !(*this == o); }

    // The host curve of the path: a segment from the start point to start point + direction x
    // length for a line; for any other kind the arc from angle 0 to the included angle about
    // the normal, run the other way when `reversed`.
    std::unique_ptr<ZkGeCurve3d> makeCurve(bool reversed) const;
    // The frame of a line path: origin the start point, x the direction, y the perpendicular of
    // the direction (perpendicular-vector rule), z the normal.
    ZkGeMatrix3d lineFrame() const;
    // The boxes of the path alone: the world-axis box of the made arc, 1e-5 thick up from its
    // lowest corner where the arc lies level (its own height where it rises); for a line
    // `lineLength` along the line frame's x, 1e-5 across, centred on the path when `centred` or
    // with its corner on it otherwise.
    ZkGeBoundBlock3d arcBox(bool reversed) const;
    ZkGeBoundBlock3d lineBox(double lineLength, bool centred) const;
    // Converts the path's units: its points by the scale, its length and radius by the length
    // factor.
    void convertUnits(const TevScaleData& data);
    // The path's geometry in its holders' DXF groups, kind apart: start 10, direction 11,
    // length 41, centre 12, normal 210, radius 40, angle 50.
    void dxfOutGeometry(ZkDbDxfFiler* filer) const;
};

// The path's geometry as its holders' DWG walks file it, kind apart: start, direction, length,
// centre, normal, radius, angle.
template <class Io, class Path> void tevbWalkPathGeometry(Io& io, Path& path) {
    io.point3d(path.startPoint);
    io.vector3d(path.direction);
    io.real(path.length);
    io.point3d(path.center);
    io.vector3d(path.normal);
    io.real(path.radius);
    io.real(path.angle);
}

// The audit of a stored path: each point, vector or number that is not finite is reported and,
// when fixing, set to its default (a new path's). Answers whether anything was repaired.
bool tevbAuditPath(TevbPathData& path, TevAuditChecks& checks);

// What a host curve makes of a path, before the owner applies it through its setters.
struct TevbPathFromCurve {
    TevbPathData path;
    bool reversed = false;
};
// Reads a line segment or a circular arc as a path with the given up vector. An arc whose
// normal is the negated up vector is reversed in place first (its normal then is the up
// vector) and `reversed` is set. False for any other curve, which is left as it was.
bool tevbReadPathCurve(ZkGeCurve3d& curve, const ZkGeVector3d& up, TevbPathFromCurve& out);

// Whether an arc turns against the up vector: its normal is the negated up vector within the
// vector tolerance, grown with the rounding an arc made through points far from the origin
// carries in its normal (the point tolerance of its centre's coordinates over its radius).
bool tevbArcTurnsAgainst(const ZkGeCircArc3d& arc, const ZkGeVector3d& up);

// Whether point lies on the ray from `from` through `through`, ahead of `from`: off the line by no
// more than the host's direction tolerance carried out to the point, or than the rounding of the
// coordinates (the point's own, and that of the line's direction taken from two points far from
// the origin, carried out to the point). False when the two points are one.
bool tevbOnRayFrom(const ZkGePoint3d& from, const ZkGePoint3d& through, const ZkGePoint3d& point);

// The up vector of a run along the unit direction d: up itself when it stands square to d, up
// squared to d when it stands across d within 1e-8 (a direction taken from points far from the
// origin leans off a square up vector by far more than the frame's squareness check allows:
// some 1e-10 at a million over half a unit). False, z untouched, when up leans off d more.
bool tevbUpAcrossLine(const ZkGeVector3d& d, const ZkGeVector3d& up, ZkGeVector3d& z);

// The setters of an arc path, whose names differ between the path's two holders (the path
// curve's setCenter, the swept path's setArcCenter).
template <class Owner> struct TevbArcSetters {
    Zkad::ErrorStatus (Owner::*center)(const ZkGePoint3d&);
    Zkad::ErrorStatus (Owner::*radius)(double);
    Zkad::ErrorStatus (Owner::*angle)(double);
};

// Applies a DXF group of the path's geometry (TevbPathData::dxfOutGeometry's groups) through the
// owner's setters; false for any other group.
template <class Owner>
bool tevbDxfInPathGeometry(Owner& owner, const ZkDbDxfItem& item,
                           const TevbArcSetters<Owner>& arc) {
    switch (item.groupCode) {
    case 10:
        owner.setStartPoint(item.point);
        return true;
    case 11:
        owner.setDirection(item.point.asVector());
        return true;
    case 41:
        owner.setLength(item.real);
        return true;
    case 12:
        (owner.*arc.center)(item.point);
        return true;
    case 210:
        owner.setNormal(item.point.asVector());
        return true;
    case 40:
        (owner.*arc.radius)(item.real);
        return true;
    case 50:
        (owner.*arc.angle)(item.real);
        return true;
    default:
        return false;
    }
}

// Sets an owner's path (the path curve's, the swept path's) from a line segment or a circular arc
// and an up vector through the owner's setters: a line's kind, no reversal, length, direction,
// start and normal; an arc's reversal, radius, angle, kind, normal, centre and direction. The
// setters' own refusals are not passed on: a zero-length line keeps its old length. The owner
// takes the curve (curve becomes null); 3 for any other curve, which the caller keeps.
template <class Owner>
Zkad::ErrorStatus tevbSetPathFromCurve(Owner& owner, std::unique_ptr<ZkGeCurve3d>& curve,
                                       const ZkGeVector3d& up, const TevbArcSetters<Owner>& arc) {
    TevbPathFromCurve read;
    if (!curve || !tevbReadPathCurve(*curve, up, read)) return Zkad::eInvalidInput;
    const TevbPathData& p = read.path;
    if (p.kind == kTevbPathLine) {
        owner.setPathType(kTevbPathLine);
        owner.setReversed(false);
        owner.setLength(p.length);
        owner.setDirection(p.direction);
        owner.setStartPoint(p.startPoint);
        owner.setNormal(p.normal);
    } else {
        owner.setReversed(read.reversed);
        (owner.*arc.radius)(p.radius);
        (owner.*arc.angle)(p.angle);
        owner.setPathType(kTevbPathArc);
        owner.setNormal(p.normal);
        (owner.*arc.center)(p.center);
        owner.setDirection(p.direction);
    }
    curve.reset();
    return Zkad::eOk;
}

// Declares a path holder's accessors of its path (path_): the getters, and the setters that
// TEVB_DEFINE_PATH_SETTERS defines (with setPathType, the holder's own). The arc's centre,
// radius and angle are read and set under the names given. A direction is stored normalised (3
// for one shorter than the point tolerance); 3 when |length| is at most the point tolerance, and
// for a radius at most that in size, or negative.
#define TEVB_DECLARE_PATH_ACCESSORS(GET_CENTER, SET_CENTER, GET_RADIUS, SET_RADIUS, GET_ANGLE,     \
                                    SET_ANGLE)                                                     \
    int getPathType() const {                                                                      \
        return path_.kind;                                                                         \
    }                                                                                              \
    Zkad::ErrorStatus setPathType(int kind);                                                       \
    const ZkGePoint3d& getStartPoint() const {                                                     \
        return path_.startPoint;                                                                   \
    }                                                                                              \
    Zkad::ErrorStatus setStartPoint(const ZkGePoint3d& point);                                     \
    const ZkGeVector3d& getDirection() const {                                                     \
        return path_.direction;                                                                    \
    }                                                                                              \
    Zkad::ErrorStatus setDirection(const ZkGeVector3d& direction);                                 \
    Zkad::ErrorStatus setLength(double length);                                                    \
    const ZkGeVector3d& getNormal() const {                                                        \
        return path_.normal;                                                                       \
    }                                                                                              \
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);                                       \
    const ZkGePoint3d& GET_CENTER() const {                                                        \
        return path_.center;                                                                       \
    }                                                                                              \
    Zkad::ErrorStatus SET_CENTER(const ZkGePoint3d& center);                                       \
    double GET_RADIUS() const {                                                                    \
        return path_.radius;                                                                       \
    }                                                                                              \
    Zkad::ErrorStatus SET_RADIUS(double radius);                                                   \
    double GET_ANGLE() const {                                                                     \
        return path_.angle;                                                                        \
    }                                                                                              \
    Zkad::ErrorStatus SET_ANGLE(double angle)

// The unit vector a path's direction or normal is stored as: false for a vector shorter than
// the tolerance or without a direction (zkgeUnitDirection; a unit one is kept bit for bit).
inline bool tevbPathUnit(const ZkGeVector3d& v, double tolerance, ZkGeVector3d& unit) {
    if (v.length() < tolerance) return false;
    return zkgeUnitDirection(v, unit);
}

// Defines a path holder's setters of its path (path_) over the holder's own store: STORE(field,
// value) stores a checked value the holder's way and answers as setField does; CENTER, RADIUS
// and ANGLE name the arc's setters. A direction or normal shorter than the point tolerance
// (pointTol()) or without a direction (zkgeUnitDirection; a unit one is kept bit for bit), a
// length at most the point tolerance in size and a radius at most that or negative are refused
// (3).
#define TEVB_DEFINE_PATH_SETTERS(CLASS, STORE, CENTER, RADIUS, ANGLE)                              \
    Zkad::ErrorStatus CLASS::setStartPoint(const ZkGePoint3d& point) {                             \
        return STORE(path_.startPoint, point);                                                     \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::setDirection(const ZkGeVector3d& direction) {                         \
        ZkGeVector3d unit;                                                                         \
        if (!tevbPathUnit(direction, pointTol(), unit)) return Zkad::eInvalidInput;                \
        return STORE(path_.direction, unit);                                                       \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::setLength(double length) {                                            \
        if (std::fabs(length) <= pointTol()) return Zkad::eInvalidInput;                           \
        return STORE(path_.length, length);                                                        \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::setNormal(const ZkGeVector3d& normal) {                               \
        ZkGeVector3d unit;                                                                         \
        if (!tevbPathUnit(normal, pointTol(), unit)) return Zkad::eInvalidInput;                   \
        return STORE(path_.normal, unit);                                                          \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::CENTER(const ZkGePoint3d& center) {                                   \
        return STORE(path_.center, center);                                                        \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::RADIUS(double radius) {                                               \
        if (std::fabs(radius) <= pointTol() || radius < 0.0) return Zkad::eInvalidInput;           \
        return STORE(path_.radius, radius);                                                        \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::ANGLE(double angle) {                                                 \
        return STORE(path_.angle, angle);                                                          \
    }

// Defines the host-curve answers of a class that stores one path (path_) and answers
// isReversed(): the made curve, its start, end and middle points and its length.
#define TEVB_DEFINE_PATH_CURVE_ANSWERS(CLASS)                                                      \
    std::unique_ptr<ZkGeCurve3d> CLASS::makeGeCurve() const {                                      \
        return path_.makeCurve(isReversed());                                                      \
    }                                                                                              \
    ZkGePoint3d CLASS::getCurveStartPoint() const {                                                \
        return tevbCurveStartPoint(*makeGeCurve());                                                \
    }                                                                                              \
    ZkGePoint3d CLASS::getCurveEndPoint() const {                                                  \
        return tevbCurveEndPoint(*makeGeCurve());                                                  \
    }                                                                                              \
    ZkGePoint3d CLASS::getCurveMidPoint() const {                                                  \
        return tevbCurveMidPoint(*makeGeCurve());                                                  \
    }                                                                                              \
    double CLASS::getLength() const {                                                              \
        return tevbCurveLength(*makeGeCurve());                                                    \
    }

// Points and lengths of a made path curve.
ZkGePoint3d tevbCurveStartPoint(const ZkGeCurve3d& curve);
ZkGePoint3d tevbCurveEndPoint(const ZkGeCurve3d& curve);
// The point at the middle of the parameter interval.
ZkGePoint3d tevbCurveMidPoint(const ZkGeCurve3d& curve);
// The length over the whole parameter interval.
double tevbCurveLength(const ZkGeCurve3d& curve);
// Trims a line segment or circular arc to [from, to] of its parameter; any other curve is left
// as it is.
void tevbTrimPathCurve(ZkGeCurve3d& curve, double from, double to);
// Cuts a path (a line segment or circular arc) at those of the points that lie on it, through the
// host curve's split (in parameter order; a point at an end or repeated cuts no empty piece), and
// appends the pieces; `cut` says whether any point lay on it (nothing is appended when none did).
// 46 for a path the host has no curve for, else the split's status.
Zkad::ErrorStatus tevbSplitPathAtPoints(const ZkGeCurve3d& path,
                                        const std::vector<ZkGePoint3d>& points,
                                        std::vector<std::unique_ptr<ZkGeCurve3d>>& pieces,
                                        bool& cut);
// The arc an arc becomes when its ends move (an end that follows a joined member): through the
// new ends start and end and a middle point at the old sagitta (the distance from the old
// chord's middle to the old middle point) from the new chord's middle, on the side the old arc
// bulged to. An arc over half a circle keeps its sagitta, so it neither flattens nor flips.
// normal is the old arc's; it picks the side when the old arc had no bulge. Null when the new
// ends coincide or the three points make no arc.
std::unique_ptr<ZkGeCurve3d>
tevbArcKeepingSagitta(const ZkGePoint3d& oldStart, const ZkGePoint3d& oldEnd,
                      const ZkGePoint3d& oldMiddle, const ZkGeVector3d& normal,
                      const ZkGePoint3d& start, const ZkGePoint3d& end);

// A distance as a text, four decimals.
std::string tevbFormatDistance(double value);

// The host entity a made path curve stands for: a line segment becomes a line, a circular arc
// an arc about the same normal running over the same points (a full turn a circle). Null for
// any other curve. The base library's conversion under the module's name.
std::unique_ptr<ZkDbCurve> tevbMakeDatabaseCurve(const ZkGeCurve3d& curve);

// The layout geometry of a made path curve: the curve and the host line or arc made from it;
// null for no curve or one of another kind.
std::unique_ptr<TevLayoutGeometry> tevbPathLayoutGeometry(std::unique_ptr<ZkGeCurve3d> curve);
// The same with an arc whose normal differs from normal (a reversed arc) reversed back first, so
// that the entity carries the stored normal.
std::unique_ptr<TevLayoutGeometry> tevbPathLayoutGeometryAbout(std::unique_ptr<ZkGeCurve3d> curve,
                                                               const ZkGeVector3d& normal);

// The layout geometry of a path piece or a member: its curve and, where one was made from it,
// the host line or arc (null for a member).
class TevbPathLayoutGeometry : public TevLayoutGeometry {
public:
    TevbPathLayoutGeometry(std::unique_ptr<ZkGeCurve3d> curve, std::unique_ptr<ZkDbCurve> entity);
    ~TevbPathLayoutGeometry() override;

    // A copy of the curve the entity was made from.
    std::unique_ptr<ZkGeCurve3d> getCurve() const override;
    // The host line or arc, or null; the caller may take it.
    std::unique_ptr<ZkDbCurve>& entity() { return entity_; }

private:
    std::unique_ptr<ZkGeCurve3d> curve_;
    std::unique_ptr<ZkDbCurve> entity_;
};

// Extents records as the connection components and the connectivity graph use them.
// Sets the two corners as given, without checking their order.
void tevbSetExtents(ZkDbExtents& extents, const ZkGePoint3d& minPoint, const ZkGePoint3d& maxPoint);
// Grows extents to hold other, coordinate by coordinate; answers extents.
ZkDbExtents& tevbAddExtents(ZkDbExtents& extents, const ZkDbExtents& other);
// True unless the two boxes are apart on some axis by more than the point tolerance.
bool tevbExtentsOverlap(const ZkDbExtents& extents, const ZkDbExtents& other);

// One piece of a member's path: a line segment or a circular arc with a word of flags. Owners
// keep pieces in their containers and file them as embedded objects; the owning chain marks
// the open ends and the isometric plane.
class TevbGeCurve : public TevImpLayoutTool {
    TEV_RX_DECLARE_MEMBERS(TevbGeCurve);

public:
    // Bits of the flag word.
    enum Flags : uint32_t {
        kStartFlag = 1u << 0, // the start is an open end of the chain
        kEndFlag = 1u << 1,   // the end is an open end of the chain
        kFlagBit2 = 1u << 2,
        kReversed = 1u << 3,  // the arc's host curve runs the other way
        kTypeCode0 = 1u << 4, // isometric plane left
        kTypeCode1 = 1u << 5, // top
        kTypeCode2 = 1u << 6, // right
        kTypeCodeMask = kTypeCode0 | kTypeCode1 | kTypeCode2,
    };

    TevbGeCurve() = default;
    ~TevbGeCurve() override;

    const TevbPathData& path() const { return path_; }
    uint32_t flags() const { return flags_; }

    // setPathType stores any kind, without a check and without marking the object modified. A
    // negative length runs the line backwards.
    TEVB_DECLARE_PATH_ACCESSORS(getCenter, setCenter, getRadius, setRadius, getAngle, setAngle);

    // The chain's marks: set or cleared without marking the object modified.
    bool hasStartFlag() const { return (flags_ & kStartFlag) != 0; }
    void setStartFlag(bool on) { setBit(kStartFlag, on); }
    bool hasEndFlag() const { return (flags_ & kEndFlag) != 0; }
    void setEndFlag(bool on) { setBit(kEndFlag, on); }
    bool isFlagBit2() const { return (flags_ & kFlagBit2) != 0; }
    void setFlagBit2(bool on) { setBit(kFlagBit2, on); }
    bool isReversed() const { return (flags_ & kReversed) != 0; }
    // Always marks the object modified.
    Zkad::ErrorStatus setReversed(bool on);

    // The isometric plane code: 0 left, 1 top, 2 right.
    bool hasTypeCode() const { return (flags_ & kTypeCodeMask) != 0; }
    // 0 and the code; 2 (not applicable) and code untouched when the piece has none.
    Zkad::ErrorStatus getTypeCode(int* code) const;
    // 3 for a code other than 0, 1 or 2 (the object has been marked modified by then).
    Zkad::ErrorStatus setTypeCode(int code);
    Zkad::ErrorStatus clearTypeCode();

    // The host curve of the piece; the caller owns it.
    virtual std::unique_ptr<ZkGeCurve3d> makeGeCurve() const;
    virtual ZkGePoint3d getCurveStartPoint() const;
    virtual ZkGePoint3d getCurveEndPoint() const;
    virtual ZkGePoint3d getCurveMidPoint() const;
    // The length of the made curve (never negative).
    virtual double getLength() const;

    // The piece as a new host line or arc made from its host curve as it runs: a reversed arc
    // comes out about the negated normal. Null for a piece that is neither.
    std::unique_ptr<TevLayoutGeometry> getLayoutGeometry() const override;
    // The same, except that a reversed arc is turned back first, so the arc always lies about
    // the stored normal. The piece is one curve: index and reserved are not read.
    virtual std::unique_ptr<TevLayoutGeometry> getLayoutGeometryAt(int32_t index,
                                                                   int32_t reserved) const;

    // Sets the piece from a line segment or a circular arc and an up vector; the piece takes
    // the curve (curve becomes null). 3 for any other curve, which the caller keeps.
    Zkad::ErrorStatus setPathFromCurve(std::unique_ptr<ZkGeCurve3d>& curve, const ZkGeVector3d& up);

    Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const override;
    // Sets the length from the third dimension when the first two exceed the size tolerance;
    // else 3. The keep mask is not used.
    Zkad::ErrorStatus setSize(const ZkGeVector3d& size, unsigned keepMask) override;

    TEVB_DECLARE_FILED_LEVEL(30);
    // The layout tool's audit, then the path's (tevbAuditPath).
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    void setBit(uint32_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }

    uint32_t flags_ = 0;
    TevbPathData path_;
};

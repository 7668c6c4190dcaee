/*
 * Holds construction lines, leaders and three kinds of dimension as entities that store a few
 * points and settings and draw themselves from these on request. Setters that check their input do
 * so first and then test for write access, so a refused call leaves the field as it was.
 * Measurements, directions and texts are worked out anew at each call, so a setter has nothing
 * else to refresh. A dimension's worldDraw hands its text position to drawText, which asks
 * displayedText, which in turn asks the subclass for its measurement.
 */
#include "zk/db/annotation.h"

#include "zk/db/database.h"
#include "zk/gi/gi.h"

#include <cmath>
#include <cstdio>

namespace {

ZkRxObject* createXline() {
    return new ZkDbXline;
}
ZkRxObject* createLeader() {
    return new ZkDbLeader;
}
ZkRxObject* createRotatedDimension() {
    return new ZkDbRotatedDimension;
}
ZkRxObject* create3PointAngularDimension() {
    return new ZkDb3PointAngularDimension;
}
ZkRxObject* createRadialDimension() {
    return new ZkDbRadialDimension;
}

bool finite(const ZkGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Leaves out untouched on failure, which callers use to keep a default or an earlier value. The
// negated comparison also refuses a NaN length. v and out may be the same vector, as the length is
// taken before the assignment. (3,4,0) has length 5 and gives (0.6,0.8,0).
bool unitOf(const ZkGeVector3d& v, ZkGeVector3d& out) {
    const double len = v.length();
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    out = v / len;
    return true;
}

// The field belongs to obj and is passed by reference, so the write check must come before the
// assignment.
template <class T>
Zkad::ErrorStatus setChecked(const ZkDbObject* obj, T& field, const T& value) {
    if (!obj->assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = value;
    return Zkad::eOk;
}

Zkad::ErrorStatus setPoint(const ZkDbObject* obj, ZkGePoint3d& field, const ZkGePoint3d& p) {
    if (!finite(p)) return Zkad::eInvalidInput;
    return setChecked(obj, field, p);
}

bool segment(ZkGiWorldDraw* wd, const ZkGePoint3d& a, const ZkGePoint3d& b) {
    const ZkGePoint3d pts[2] = {a, b};
    return wd->geometry().polyline(2, pts);
}

std::string formatted(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4g", value);
    return buf;
}

} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbXline, ZkDbEntity, createXline)
ZK_RX_DEFINE_MEMBERS(ZkDbLeader, ZkDbEntity, createLeader)
ZK_RX_DEFINE_MEMBERS(ZkDbDimension, ZkDbEntity)
ZK_RX_DEFINE_MEMBERS(ZkDbRotatedDimension, ZkDbDimension, createRotatedDimension)
ZK_RX_DEFINE_MEMBERS(ZkDb3PointAngularDimension, ZkDbDimension, create3PointAngularDimension)
ZK_RX_DEFINE_MEMBERS(ZkDbRadialDimension, ZkDbDimension, createRadialDimension)

// --- construction line ----------------------------------------------------------------------

ZkDbXline::ZkDbXline(const ZkGePoint3d& basePoint, const ZkGeVector3d& direction) {
    // A constructor has no status to answer, so an unusable point or direction leaves that member
    // at its default.
    if (finite(basePoint)) base_ = basePoint;
    unitOf(direction, dir_);
}

Zkad::ErrorStatus ZkDbXline::setBasePoint(const ZkGePoint3d& point) {
    return setPoint(this, base_, point);
}

Zkad::ErrorStatus ZkDbXline::setUnitDir(const ZkGeVector3d& direction) {
    // The unit vector goes to a local first, so dir_ is not touched before setChecked has tested
    // write access.
    ZkGeVector3d unit;
    if (!unitOf(direction, unit)) return Zkad::eInvalidInput;
    return setChecked(this, dir_, unit);
}

bool ZkDbXline::worldDraw(ZkGiWorldDraw* /*wd*/) const {
    return false;
}

// --- leader ---------------------------------------------------------------------------------

Zkad::ErrorStatus ZkDbLeader::appendVertex(const ZkGePoint3d& point) {
    if (!finite(point)) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    vertices_.push_back(point);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbLeader::setArrowSize(double size) {
    // Written as a negation so that NaN is refused too. Zero is accepted and makes worldDraw leave
    // out the arrow.
    if (!(size >= 0.0) || !std::isfinite(size)) return Zkad::eInvalidInput;
    return setChecked(this, arrow_, size);
}

bool ZkDbLeader::worldDraw(ZkGiWorldDraw* wd) const {
    if (vertices_.size() < 2) return false;
    bool drew = wd->geometry().polyline(static_cast<std::uint32_t>(vertices_.size()),
                                        vertices_.data());
    ZkGeVector3d along;
    // The arrow sits at the first vertex and points away from the second. When these two coincide
    // there is no direction, and just the polyline is drawn.
    if (arrow_ > 0.0 && unitOf(vertices_[1] - vertices_[0], along)) {
        ZkGeVector3d across = along.crossProduct(ZkGeVector3d::kZAxis);
        // A first leg parallel to Z has a zero cross product, so another perpendicular is taken.
        if (!unitOf(across, across)) across = along.perpVector();
        const ZkGePoint3d tip = vertices_[0];
        // With the tip at (0,0,0), the next vertex at (10,0,0) and arrow_ 3, back is (3,0,0) and
        // the two strokes end at (3,-1,0) and (3,1,0).
        const ZkGePoint3d back = tip + along * arrow_;
        segment(wd, tip, back + across * (arrow_ / 3.0));
        segment(wd, tip, back - across * (arrow_ / 3.0));
    }
    return drew;
}

// --- dimension ------------------------------------------------------------------------------

Zkad::ErrorStatus ZkDbDimension::setNormal(const ZkGeVector3d& normal) {
    ZkGeVector3d unit;
    if (!unitOf(normal, unit)) return Zkad::eInvalidInput;
    return setChecked(this, normal_, unit);
}

Zkad::ErrorStatus ZkDbDimension::setDimensionText(const std::string& text) {
    return setChecked(this, text_, text);
}

Zkad::ErrorStatus ZkDbDimension::setDimstyleData(const ZkDbDimStyleData& data) {
    return setChecked(this, style_, data);
}

Zkad::ErrorStatus ZkDbDimension::setDatabaseDefaults(const ZkDbDatabase* db) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    setLayer("0");
    setColorIndex(256);
    setLinetype("ByLayer");
    // The dimension keeps its own copy of the style, so setDimscale and setDimlunit change this
    // dimension alone. Without a database the copy starts from the default data.
    style_ = db ? db->dimstyleData() : ZkDbDimStyleData();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbDimension::setDimscale(double scale) {
    if (!std::isfinite(scale)) return Zkad::eInvalidInput;
    return setChecked(this, style_.dimscale, scale);
}

Zkad::ErrorStatus ZkDbDimension::setDimlunit(std::int16_t format) {
    return setChecked(this, style_.dimlunit, format);
}

std::string ZkDbDimension::displayedText() const {
    const std::string measured = formatted(measurement());
    if (text_.empty()) return measured;
    std::string shown = text_;
    // The first "<>" stands for the measurement: "L=<> mm" with 12.5 shows "L=12.5 mm". A text
    // without it replaces the measurement altogether.
    const std::string::size_type at = shown.find("<>");
    if (at != std::string::npos) shown.replace(at, 2, measured);
    return shown;
}

// The zero direction for angles in the dimension's plane. A normal of (0,0,1) gives +X and
// (0,0,-1) gives -X; measuring and drawing both start from it, so they have to agree on it.
ZkGeVector3d ZkDbDimension::planeXAxis() const {
    if (normal_.isParallelTo(ZkGeVector3d::kZAxis))
        return normal_.z > 0 ? ZkGeVector3d::kXAxis : -ZkGeVector3d::kXAxis;
    return normal_.perpVector();
}

bool ZkDbDimension::drawText(ZkGiWorldDraw* wd, const ZkGePoint3d& position,
                             const ZkGeVector3d& direction) const {
    // setDimscale accepts zero and negative values, which count as 1 here: dimtxt 2.5 gives height
    // 25 at scale 10 and 2.5 at scale 0.
    const double scale = style_.dimscale > 0.0 ? style_.dimscale : 1.0;
    const double height = style_.dimtxt * scale;
    ZkGeVector3d dir;
    if (!unitOf(direction, dir)) dir = planeXAxis();
    return wd->geometry().text(position, normal_, dir, height, displayedText());
}

// --- rotated dimension ----------------------------------------------------------------------

Zkad::ErrorStatus ZkDbRotatedDimension::setRotation(double angle) {
    if (!std::isfinite(angle)) return Zkad::eInvalidInput;
    return setChecked(this, rotation_, angle);
}
Zkad::ErrorStatus ZkDbRotatedDimension::setXLine1Point(const ZkGePoint3d& p) {
    return setPoint(this, x1_, p);
}
Zkad::ErrorStatus ZkDbRotatedDimension::setXLine2Point(const ZkGePoint3d& p) {
    return setPoint(this, x2_, p);
}
Zkad::ErrorStatus ZkDbRotatedDimension::setDimLinePoint(const ZkGePoint3d& p) {
    return setPoint(this, dimLine_, p);
}

ZkGeVector3d ZkDbRotatedDimension::direction() const {
    ZkGeVector3d x = planeXAxis();
    return x.rotateBy(rotation_, normal());
}

// Measures along the rotated direction, not straight between the points: (0,0,0) and (3,4,0) with
// normal +Z and rotation 0 give 3, not 5, before dimlfac. The absolute value makes the order of
// the points irrelevant.
double ZkDbRotatedDimension::measurement() const {
    return std::fabs((x2_ - x1_).dotProduct(direction())) * dimlfac();
}

bool ZkDbRotatedDimension::worldDraw(ZkGiWorldDraw* wd) const {
    const ZkGeVector3d d = direction();
    // f1 and f2 are the extension points projected onto the dimension line. With d along X, points
    // (0,0,0) and (3,4,0) and dimLine_ (0,6,0), they are (0,6,0) and (3,6,0).
    const ZkGePoint3d f1 = dimLine_ + d * (x1_ - dimLine_).dotProduct(d);
    const ZkGePoint3d f2 = dimLine_ + d * (x2_ - dimLine_).dotProduct(d);
    bool drew = segment(wd, x1_, f1);
    // The call stands left of || so that it runs even when drew is already true.
    drew = segment(wd, x2_, f2) || drew;
    drew = segment(wd, f1, f2) || drew;
    const ZkGePoint3d middle = f1 + (f2 - f1) * 0.5;
    // Half the text height, with the same fallback for the scale as in drawText, moves the text
    // off the line.
    const double lift = dimstyleData().dimtxt * (dimscale() > 0.0 ? dimscale() : 1.0) * 0.5;
    ZkGeVector3d up = normal().crossProduct(d);
    drawText(wd, middle + up * lift, d);
    return drew;
}

// --- three-point angular dimension ----------------------------------------------------------

Zkad::ErrorStatus ZkDb3PointAngularDimension::setArcPoint(const ZkGePoint3d& p) {
    return setPoint(this, arc_, p);
}
Zkad::ErrorStatus ZkDb3PointAngularDimension::setCenterPoint(const ZkGePoint3d& p) {
    return setPoint(this, center_, p);
}
Zkad::ErrorStatus ZkDb3PointAngularDimension::setXLine1Point(const ZkGePoint3d& p) {
    return setPoint(this, x1_, p);
}
Zkad::ErrorStatus ZkDb3PointAngularDimension::setXLine2Point(const ZkGePoint3d& p) {
    return setPoint(this, x2_, p);
}

double ZkDb3PointAngularDimension::measurement() const {
    const ZkGeVector3d a = x1_ - center_, b = x2_ - center_;
    // A leg without length has no angle. The result is in degrees, and dimlfac, a factor for
    // lengths, is not applied.
    if (a.isZeroLength() || b.isZeroLength()) return 0.0;
    return a.angleTo(b) * 180.0 / M_PI;
}

bool ZkDb3PointAngularDimension::worldDraw(ZkGiWorldDraw* wd) const {
    ZkGeVector3d u1, u2, ua;
    const double radius = (arc_ - center_).length();
    if (!unitOf(x1_ - center_, u1) || !unitOf(x2_ - center_, u2) || !(radius > 0.0)) return false;
    bool drew = segment(wd, center_, center_ + u1 * radius);
    drew = segment(wd, center_, center_ + u2 * radius) || drew;
    // The arc runs between the legs on the side of the arc point.
    const double sweep = u1.angleTo(u2, normal());
    // Angles are counted from u1 about the normal. With u2 at 90 degrees, an arc point at 45 keeps
    // the sweep of 90 from u1; one at 200 lies outside it, so the arc starts at u2 and covers the
    // other 270.
    ZkGeVector3d start = u1;
    double angle = sweep;
    if (unitOf(arc_ - center_, ua) && u1.angleTo(ua, normal()) > sweep) {
        start = u2;
        angle = 2.0 * M_PI - sweep;
    }
    if (angle > 0.0)
        drew = wd->geometry().circularArc(center_, radius, normal(), start, angle) || drew;
    drawText(wd, arc_, planeXAxis());
    return drew;
}

// --- radial dimension -----------------------------------------------------------------------

Zkad::ErrorStatus ZkDbRadialDimension::setCenter(const ZkGePoint3d& p) {
    return setPoint(this, center_, p);
}
Zkad::ErrorStatus ZkDbRadialDimension::setChordPoint(const ZkGePoint3d& p) {
    return setPoint(this, chord_, p);
}
Zkad::ErrorStatus ZkDbRadialDimension::setLeaderLength(double length) {
    // A negative length is accepted and puts the end of the line on the centre's side of the chord
    // point.
    if (!std::isfinite(length)) return Zkad::eInvalidInput;
    return setChecked(this, leader_, length);
}

double ZkDbRadialDimension::measurement() const {
    return (chord_ - center_).length() * dimlfac();
}

bool ZkDbRadialDimension::worldDraw(ZkGiWorldDraw* wd) const {
    ZkGeVector3d out;
    if (!unitOf(chord_ - center_, out)) return false;
    // Centre (0,0,0), chord point (5,0,0) and leader length 2 end the line at (7,0,0), where the
    // text goes.
    const ZkGePoint3d end = chord_ + out * leader_;
    bool drew = segment(wd, center_, end);
    ZkGeVector3d dir = out;
    // The text then lies along the plane's X axis rather than along the reversed line.
    if (dir.dotProduct(planeXAxis()) < 0.0) dir = planeXAxis(); // text reads left to right
    drawText(wd, end, dir);
    return drew;
}

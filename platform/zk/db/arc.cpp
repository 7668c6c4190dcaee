/*
 * Implements circle and arc entities on one shared disc of centre, radius and unit normal:
 * checking, filing, drawing, transforming, measuring, splitting and extending. Angles are radians
 * counted from the normal's perpVector, counter-clockwise about the normal, and the curve, drawing
 * and extents code rebuild that same axis, so changing the rule in one place would shift arcs in
 * the others. An arc stores its angles as given; makeArc turns them into a start within one turn
 * and an end after it, and paramRange hands that range to drawing, extents, splitting and
 * extending. Reads and transforms work on a local disc first and assign the member once the checks
 * have passed.
 */
#include "zk/db/arc.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/gi.h"

#include <cmath>

namespace {
// So that a drawing being read can make circles and arcs by class name.
ZkRxObject* createCircle() {
    // The factory functions stand before the ZK_RX_DEFINE_MEMBERS lines because those lines take
    // them as arguments.
    return new ZkDbCircle;
}
ZkRxObject* createArc() {
    return new ZkDbArc;
}

// Two pi: one turn in radians, the unit the trigonometric calls below expect.
constexpr double kFullTurn = 6.283185307179586;

// Zero is accepted, so a default-constructed disc, whose radius is 0, can be written and read
// back. NaN and infinity fail the isfinite test.
bool radiusFits(double radius) {
    return std::isfinite(radius) && radius >= 0.0;
}

// An arc whose angles equal one another (or lie a whole number of turns apart) is a full turn.
ZkGeCircArc3d makeArc(const ZkGePoint3d& center, const ZkGeVector3d& normal, double radius,
                      double startAngle, double endAngle) {
    // fmod keeps the sign of its first operand, so a negative angle needs one turn added to land
    // in [0, 2pi). For angles -1 and 1 the start becomes about 5.283.
    double start = std::fmod(startAngle, kFullTurn);
    if (start < 0.0) start += kFullTurn;
    // The sweep ends up in (0, 2pi]. Angles 5 and 1 give -4, which becomes about 2.283, the way on
    // through zero; equal angles give 0, which becomes a full turn.
    double sweep = std::fmod(endAngle - startAngle, kFullTurn);
    if (sweep <= 0.0) sweep += kFullTurn;
    ZkGeCircArc3d arc;
    // The reference axis is fixed here as normal.perpVector(); pointAt, extremeAngle and the arc's
    // worldDraw measure from the same vector.
    arc.set(center, normal, normal.perpVector(), radius, 0.0, kFullTurn);
    // The end is start plus sweep and so may pass 2pi: for angles -1 and 1 the range is about
    // 5.283 to 7.283. Code using it must not assume an end below one turn.
    arc.setAngles(start, start + sweep);
    return arc;
}

// A normal read back is kept bit for bit when it is already of unit length, so that a round
// trip gives back what was stored.
ZkGeVector3d readNormal(const ZkGeVector3d& normal) {
    // Normalising a vector that is already unit can alter its last bits, so one within 1e-12 of
    // length 1 is left untouched.
    return std::fabs(normal.length() - 1.0) <= 1e-12 ? normal : normal.normal();
}

// Whether a normal gives a unit normal: checked after normalising, so that a normal whose
// length overflows, is not finite or is zero is refused rather than stored as zero or NaN
// (which a drawing file would then refuse to open).
bool normalFits(const ZkGeVector3d& normal) {
    return readNormal(normal).isUnitLength();
}

// The common gate for both classes and both file formats. It must pass before takenDisc, which
// normalises without checking the result.
bool discFits(const ZkDbDisc& d) {
    return radiusFits(d.radius) && normalFits(d.normal);
}

// What a disc read from a file keeps: its values, the normal as `readNormal` gives it.
ZkDbDisc takenDisc(const ZkDbDisc& d) {
    return ZkDbDisc{d.center, d.radius, readNormal(d.normal)};
}

// DWG: centre, radius, normal.
void writeDisc(ZkDbDwgFiler* filer, const ZkDbDisc& d) {
    filer->writePoint3d(d.center);
    filer->writeDouble(d.radius);
    filer->writeVector3d(d.normal);
}

// The order must match writeDisc, because the values carry no tags to tell them apart. Nothing is
// checked between reads, so the caller has to look at filerStatus before using the disc.
void readDisc(ZkDbDwgFiler* filer, ZkDbDisc& d) {
    filer->readPoint3d(&d.center);
    filer->readDouble(&d.radius);
    filer->readVector3d(&d.normal);
}

// DXF: 10 the centre, 40 the radius, 210 the normal (written last, after a class's own groups).
void writeDiscCenterAndRadius(ZkDbDxfFiler* filer, const ZkDbDisc& d) {
    filer->writePoint3d(10, d.center);
    filer->writeDouble(40, d.radius);
}

// Takes one DXF item of the disc; false for a group that is not the disc's.
bool readDiscGroup(const ZkDbDxfItem& item, ZkDbDisc& d) {
    switch (item.groupCode) {
    case 10:
        d.center = item.point;
        return true;
    case 40:
        d.radius = item.real;
        return true;
    case 210:
        // The item delivers group 210 as a point, so its coordinates are repacked as a vector. It
        // is not normalised yet; discFits and takenDisc deal with that after the last group.
        d.normal = ZkGeVector3d(item.point.x, item.point.y, item.point.z);
        return true;
    default:
        return false;
    }
}

} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbCircle, ZkDbCurve, createCircle)
ZK_RX_DEFINE_MEMBERS(ZkDbArc, ZkDbCurve, createArc)

// ---------------------------------------------------------------------------------------------
// Circle and arc: the disc's setters

namespace {
// The setters evaluate this before storeField is called, even for a normal that normalFits
// refuses, so a zero vector is passed through instead of being divided by its length.
ZkGeVector3d unitOrZero(const ZkGeVector3d& v) {
    return v.isZeroLength() ? v : v.normal();
}
// A constructor's normal: the unit normal given, the Z axis for one that gives none.
ZkGeVector3d unitOrZAxis(const ZkGeVector3d& v) {
    return normalFits(v) ? v.normal() : ZkGeVector3d::kZAxis;
}
} // namespace

// A constructor has no status to return, so bad input is replaced, where the setters refuse it: an
// unfit radius becomes 0 and an unfit normal the Z axis.
ZkDbCircle::ZkDbCircle(const ZkGePoint3d& center, const ZkGeVector3d& normal, double radius)
    : disc_{center, radiusFits(radius) ? radius : 0.0, unitOrZAxis(normal)} {}

Zkad::ErrorStatus ZkDbCircle::setCenter(const ZkGePoint3d& center) {
    return storeField(disc_.center, center);
}

// The check travels to storeField as its third argument, so the setter holds no branch of its own.
Zkad::ErrorStatus ZkDbCircle::setRadius(double radius) {
    return storeField(disc_.radius, radius, radiusFits(radius));
}

Zkad::ErrorStatus ZkDbCircle::setNormal(const ZkGeVector3d& normal) {
    return storeField(disc_.normal, unitOrZero(normal), normalFits(normal));
}

// Only non-finite angles are replaced, by 0. Others are kept as given, even beyond one turn or
// with the end below the start, since makeArc sorts that out on use.
ZkDbArc::ZkDbArc(const ZkGePoint3d& center, const ZkGeVector3d& normal, double radius,
                 double startAngle, double endAngle)
    : disc_{center, radiusFits(radius) ? radius : 0.0, unitOrZAxis(normal)},
      startAngle_(std::isfinite(startAngle) ? startAngle : 0.0),
      endAngle_(std::isfinite(endAngle) ? endAngle : 0.0) {}

Zkad::ErrorStatus ZkDbArc::setCenter(const ZkGePoint3d& center) {
    return storeField(disc_.center, center);
}

Zkad::ErrorStatus ZkDbArc::setRadius(double radius) {
    return storeField(disc_.radius, radius, radiusFits(radius));
}

Zkad::ErrorStatus ZkDbArc::setNormal(const ZkGeVector3d& normal) {
    return storeField(disc_.normal, unitOrZero(normal), normalFits(normal));
}

Zkad::ErrorStatus ZkDbArc::setStartAngle(double angle) {
    return storeField(startAngle_, angle, std::isfinite(angle));
}

Zkad::ErrorStatus ZkDbArc::setEndAngle(double angle) {
    return storeField(endAngle_, angle, std::isfinite(angle));
}

// ---------------------------------------------------------------------------------------------
// Circle

std::unique_ptr<ZkGeCurve3d> ZkDbCircle::makeGeCurve() const {
    // Equal angles, here 0 and 0, are makeArc's form for a full turn, which matches the range
    // paramRange gives.
    return std::make_unique<ZkGeCircArc3d>(
        makeArc(disc_.center, disc_.normal, disc_.radius, 0.0, 0.0));
}

void ZkDbCircle::paramRange(double& start, double& end) const {
    start = 0.0;
    end = kFullTurn;
}

ZkDbCurve::Carrier ZkDbCircle::carrier() const {
    return Carrier{true, disc_.center, disc_.normal, disc_.radius};
}

// The base class part goes first and dwgInFields reads it first; the two must stay in step.
Zkad::ErrorStatus ZkDbCircle::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    writeDisc(filer, disc_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbCircle::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    ZkDbDisc d;
    readDisc(filer, d);
    // The status is tested before the values, so a failed read reports the filer's own error and
    // not eInvalidInput for a half-filled disc.
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (!discFits(d)) return Zkad::eInvalidInput;
    disc_ = takenDisc(d);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCircle::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbCircle");
    writeDiscCenterAndRadius(filer, disc_);
    filer->writeVector3d(210, disc_.normal);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbCircle::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbCircle")) return Zkad::eWrongSubclassMarker;
    // Starts from the defaults, so a missing group 40 leaves radius 0 and a missing 210 leaves the
    // Z axis, and both pass discFits.
    ZkDbDisc d;
    // Items are matched by group code, so their order among themselves does not matter here. A
    // group that is not the disc's is answered with eEndOfObject.
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        return readDiscGroup(item, d) ? Zkad::eOk : Zkad::eEndOfObject;
    });
    if (es != Zkad::eOk) return es;
    // Values that do not fit are reported as eBadDxfSequence here, while the DWG read reports
    // eInvalidInput.
    if (!discFits(d)) return Zkad::eBadDxfSequence;
    disc_ = takenDisc(d);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Arc

std::unique_ptr<ZkGeCurve3d> ZkDbArc::makeGeCurve() const {
    return std::make_unique<ZkGeCircArc3d>(
        makeArc(disc_.center, disc_.normal, disc_.radius, startAngle_, endAngle_));
}

// Gives the normalised range, not the stored angles: stored 5 and 1 come back as 5 and about
// 7.283. The end is therefore always after the start by at most one turn.
void ZkDbArc::paramRange(double& start, double& end) const {
    ZkGeCircArc3d arc = makeArc(disc_.center, disc_.normal, disc_.radius, startAngle_, endAngle_);
    start = arc.startAng();
    end = arc.endAng();
}

// The carrier is the whole circle the arc lies on; the start and end angle play no part in it.
ZkDbCurve::Carrier ZkDbArc::carrier() const {
    return Carrier{true, disc_.center, disc_.normal, disc_.radius};
}

Zkad::ErrorStatus ZkDbArc::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    writeDisc(filer, disc_);
    // The angles follow the disc, start before end, and dwgInFields depends on that order.
    filer->writeDouble(startAngle_);
    filer->writeDouble(endAngle_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbArc::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    ZkDbDisc d;
    double startAngle = 0.0, endAngle = 0.0;
    readDisc(filer, d);
    filer->readDouble(&startAngle);
    filer->readDouble(&endAngle);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    // Disc and angles are judged together before the first assignment, so a bad angle cannot leave
    // a new disc paired with old angles.
    if (!discFits(d) || !std::isfinite(startAngle) || !std::isfinite(endAngle))
        return Zkad::eInvalidInput;
    disc_ = takenDisc(d);
    startAngle_ = startAngle;
    endAngle_ = endAngle;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbArc::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbArc");
    writeDiscCenterAndRadius(filer, disc_);
    filer->writeDouble(50, startAngle_);
    filer->writeDouble(51, endAngle_);
    filer->writeVector3d(210, disc_.normal);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbArc::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbArc")) return Zkad::eWrongSubclassMarker;
    ZkDbDisc d;
    double startAngle = 0.0, endAngle = 0.0;
    // The disc's groups are tried first and the arc adds 50 and 51. An absent angle stays 0, and
    // if both are absent the arc is a full turn.
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        if (readDiscGroup(item, d)) return Zkad::eOk;
        if (item.groupCode == 50) {
            startAngle = item.real;
            return Zkad::eOk;
        }
        if (item.groupCode == 51) {
            endAngle = item.real;
            return Zkad::eOk;
        }
        return Zkad::eEndOfObject;
    });
    if (es != Zkad::eOk) return es;
    if (!discFits(d) || !std::isfinite(startAngle) || !std::isfinite(endAngle))
        return Zkad::eBadDxfSequence;
    disc_ = takenDisc(d);
    startAngle_ = startAngle;
    endAngle_ = endAngle;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Drawing, moving and measuring

namespace {

// A disc carried by a matrix that keeps circles round: the new disc and the angle the plane's
// reference axis turned by (to add to an arc's angles). False for any other matrix.
bool carryDisc(const ZkDbDisc& disc, const ZkGeMatrix3d& m, ZkDbDisc& out, double& turn) {
    // Under a skewed or unevenly scaled matrix the image would be an ellipse, which a disc cannot
    // hold.
    if (!m.isUniScaledOrtho() || m.isSingular()) return false;
    const ZkGeVector3d xOld = disc.normal.perpVector();
    const ZkGeVector3d yOld = disc.normal.crossProduct(xOld);
    // The disc's own two axes are carried along, so their images show the scale, the new plane and
    // the turn together.
    ZkGeVector3d x = m * xOld, y = m * yOld;
    const double scale = x.length();
    // Written as a negated comparison so that a NaN length is refused as well as zero.
    if (!(scale > 0.0) || !std::isfinite(scale)) return false;
    x = x / scale;
    y = y / scale;
    // The image's own normal keeps the arc running counter-clockwise (a mirror turns it over).
    const ZkGeVector3d normal = x.crossProduct(y).normal();
    out.center = m * disc.center;
    out.radius = disc.radius * scale;
    out.normal = normal;
    // The new normal's perpVector need not be the image of the old one, so the angle between them
    // is what an arc must add to keep its points. A quarter turn about the normal leaves the
    // normal and its perpVector alone while x moves by pi/2, so turn is pi/2.
    turn = normal.perpVector().angleTo(x, normal);
    // A large radius times a finite scale can still overflow, so the product is checked too.
    return std::isfinite(out.radius);
}

// Where along world axis k a circle of the disc reaches furthest: its angle (a circle's
// parameter) for the positive side; the negative side lies half a turn on.
double extremeAngle(const ZkDbDisc& disc, int axis) {
    // Along the axis, a point at angle t lies ax cos t + ay sin t radii from the centre, which is
    // greatest at atan2(ay, ax). With ax 0 and ay 1 that is pi/2. If the axis is parallel to the
    // normal both are 0 and the angle is 0, which serves as well as any other, as the coordinate
    // is then constant.
    const ZkGeVector3d x = disc.normal.perpVector();
    const ZkGeVector3d y = disc.normal.crossProduct(x);
    const double ax = axis == 0 ? x.x : axis == 1 ? x.y : x.z;
    const double ay = axis == 0 ? y.x : axis == 1 ? y.y : y.z;
    return std::atan2(ay, ax);
}

// Turns a parameter into a point and accepts angles beyond one turn, as an arc's end may be.
ZkGePoint3d pointAt(const ZkDbDisc& disc, double angle) {
    const ZkGeVector3d x = disc.normal.perpVector();
    const ZkGeVector3d y = disc.normal.crossProduct(x);
    return disc.center + (x * std::cos(angle) + y * std::sin(angle)) * disc.radius;
}

} // namespace

bool ZkDbCircle::worldDraw(ZkGiWorldDraw* wd) const {
    return wd && wd->geometry().circle(disc_.center, disc_.radius, disc_.normal);
}

Zkad::ErrorStatus ZkDbCircle::transformBy(const ZkGeMatrix3d& transform) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    ZkDbDisc moved;
    // carryDisc needs somewhere to put the turn, but a circle has no angles to shift, so it goes
    // unused.
    double turn = 0.0;
    if (!carryDisc(disc_, transform, moved, turn)) return Zkad::eTransformRefused;
    disc_ = moved;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbCircle::getGeomExtents(ZkDbExtents& extents) const {
    extents = ZkDbExtents();
    for (int axis = 0; axis < 3; ++axis) {
        const double a = extremeAngle(disc_, axis);
        extents.addPoint(pointAt(disc_, a));
        // Half a turn on lies the opposite extreme, so three axes give six points, which fix the
        // box without sampling the curve.
        extents.addPoint(pointAt(disc_, a + kFullTurn / 2));
    }
    return Zkad::eOk;
}

bool ZkDbArc::worldDraw(ZkGiWorldDraw* wd) const {
    if (!wd) return false;
    double start = 0.0, end = 0.0;
    paramRange(start, end);
    const ZkGeVector3d x = disc_.normal.perpVector();
    const ZkGeVector3d y = disc_.normal.crossProduct(x);
    // A unit vector from the centre towards the arc's start; the radius is passed separately. The
    // sweep given with it is positive and at most a full turn.
    const ZkGeVector3d startVector = x * std::cos(start) + y * std::sin(start);
    return wd->geometry().circularArc(disc_.center, disc_.radius, disc_.normal, startVector,
                                      end - start);
}

Zkad::ErrorStatus ZkDbArc::transformBy(const ZkGeMatrix3d& transform) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    ZkDbDisc moved;
    double turn = 0.0;
    if (!carryDisc(disc_, transform, moved, turn)) return Zkad::eTransformRefused;
    // Both angles shift by the same turn, so the sweep is kept. They are tested before anything is
    // stored, so a refusal leaves the arc unchanged.
    const double start = startAngle_ + turn, end = endAngle_ + turn;
    if (!std::isfinite(start) || !std::isfinite(end)) return Zkad::eTransformRefused;
    disc_ = moved;
    // Brings the angles back within one turn either side of zero, so repeated transforms do not
    // make them grow. Dropping whole turns does not alter the arc, as makeArc works modulo a turn.
    startAngle_ = std::fmod(start, kFullTurn);
    endAngle_ = std::fmod(end, kFullTurn);
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbArc::getGeomExtents(ZkDbExtents& extents) const {
    double start = 0.0, end = 0.0;
    paramRange(start, end);
    extents = ZkDbExtents();
    // The ends are added first because an arc that reaches none of the axis extremes is bounded by
    // its ends alone.
    extents.addPoint(pointAt(disc_, start));
    extents.addPoint(pointAt(disc_, end));
    for (int axis = 0; axis < 3; ++axis) {
        for (double a : {extremeAngle(disc_, axis), extremeAngle(disc_, axis) + kFullTurn / 2}) {
            // The first turn of a at or after the start.
            double t = std::fmod(a - start, kFullTurn);
            // With a range of 5.5 to 7, an extreme at 0 gives t of about 0.783 and lands at 6.283,
            // inside the arc. One at pi gives about 3.925 and lands at 9.425, past the end, so it
            // is left out.
            if (t < 0.0) t += kFullTurn;
            if (start + t <= end) extents.addPoint(pointAt(disc_, start + t));
        }
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbArc::getSplitCurves(const std::vector<double>& params,
                                          std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const {
    std::vector<double> inner;
    // The loop below relies on distinct values, in rising order, strictly inside the range: a
    // piece whose two angles were equal would come out as a full turn.
    if (!innerSplitParams(params, inner)) return Zkad::eInvalidInput;
    double start = 0.0, end = 0.0;
    paramRange(start, end);
    double from = start;
    // Each piece starts where the last one stopped, so n inner parameters give n + 1 pieces. A
    // range of 0 to 3 cut at 1 and 2 gives 0 to 1, 1 to 2 and 2 to 3. Pieces are appended, and
    // what the vector already holds stays.
    for (double p : inner) {
        pieces.push_back(
            std::make_unique<ZkDbArc>(disc_.center, disc_.normal, disc_.radius, from, p));
        from = p;
    }
    pieces.push_back(
        std::make_unique<ZkDbArc>(disc_.center, disc_.normal, disc_.radius, from, end));
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbArc::extend(double param) {
    double start = 0.0, end = 0.0;
    paramRange(start, end);
    // A parameter already on the arc, either end included, extends nothing and is refused.
    if (!std::isfinite(param) || (param >= start && param <= end)) return Zkad::eInvalidInput;
    // The arc may grow up to, not onto, a full turn.
    const double newStart = std::min(param, start), newEnd = std::max(param, end);
    // For a range of 1 to 2, a parameter of 5 gives a span of 4 and is accepted, while 8 gives 7
    // and is refused. An arc that is already a full turn cannot be extended.
    if (newEnd - newStart >= kFullTurn) return Zkad::eInvalidInput;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Only the end that moves is stored. A start below 0 is normalised on next use, so extending 1
    // to 2 back to -0.5 later gives a range of about 5.783 to 8.283; parameters taken before the
    // call may then lie a turn off.
    return param < start ? setStartAngle(param) : setEndAngle(param);
}

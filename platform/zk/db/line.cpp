/*
 * Stores a segment as two end points and derives direction, length, carrier and parameter range
 * from them on demand. Because unitDirection has length one, a parameter is a distance from the
 * start, and getSplitCurves and extend rely on that to turn parameters into points. New
 * coordinates are checked before an edit stores them, and both readers fill locals first and
 * assign the ends last.
 */
#include "zk/db/line.h"

#include <cmath>

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/finite.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/gi.h"

namespace {
// So that a drawing being read can make lines by class name.
ZkRxObject* createLine() {
    return new ZkDbLine;
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbLine, ZkDbCurve, createLine)

Zkad::ErrorStatus ZkDbLine::setStartPoint(const ZkGePoint3d& point) {
    // Tested before storeField, so an unusable point answers eInvalidInput whatever state the line
    // is in.
    if (!zkgeUsable(point)) return Zkad::eInvalidInput;
    return storeField(start_, point);
}

Zkad::ErrorStatus ZkDbLine::setEndPoint(const ZkGePoint3d& point) {
    if (!zkgeUsable(point)) return Zkad::eInvalidInput;
    return storeField(end_, point);
}

// A unit direction makes the carrier's parameter the distance from the start; a line of no
// length still gets a direction so that its one point evaluates.
ZkGeVector3d ZkDbLine::unitDirection() const {
    const ZkGeVector3d dir = end_ - start_;
    // From (0,0,0) to (3,4,0) the length is 5 and the result (0.6, 0.8, 0). Equal ends give the X
    // axis instead of a division by zero.
    return dir.length() > 0.0 ? dir / dir.length() : ZkGeVector3d::kXAxis;
}

bool ZkDbLine::worldDraw(ZkGiWorldDraw* wd) const {
    if (!wd) return false;
    const ZkGePoint3d pts[2] = {start_, end_};
    return wd->geometry().polyline(2, pts);
}

Zkad::ErrorStatus ZkDbLine::transformBy(const ZkGeMatrix3d& transform) {
    // A transform that is not usable, or that would carry an end out of the usable range, is
    // refused before anything changes.
    const ZkGePoint3d start = transform * start_;
    const ZkGePoint3d end = transform * end_;
    if (!zkgeAllUsable(transform, start, end)) return Zkad::eInvalidInput;
    // Both new ends are known to be usable by now, so one cannot be moved and the other then
    // refused.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    start_ = start;
    end_ = end;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbLine::getGeomExtents(ZkDbExtents& extents) const {
    // Starts afresh, so that whatever the caller's variable held does not widen the box.
    extents = ZkDbExtents();
    extents.addPoint(start_);
    extents.addPoint(end_);
    return Zkad::eOk;
}

std::unique_ptr<ZkGeCurve3d> ZkDbLine::makeGeCurve() const {
    return std::make_unique<ZkGeLine3d>(start_, unitDirection());
}

void ZkDbLine::paramRange(double& start, double& end) const {
    start = 0.0;
    end = (end_ - start_).length();
}

ZkDbCurve::Carrier ZkDbLine::carrier() const {
    // Uses the same origin and direction as makeGeCurve, so that a parameter means the same point
    // on both.
    return Carrier{false, start_, unitDirection(), 0.0};
}

Zkad::ErrorStatus ZkDbLine::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writePoint3d(start_);
    filer->writePoint3d(end_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbLine::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    ZkGePoint3d start, end;
    filer->readPoint3d(&start);
    filer->readPoint3d(&end);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    start_ = start;
    end_ = end;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbLine::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbLine");
    filer->writePoint3d(10, start_);
    filer->writePoint3d(11, end_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbLine::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbCurve::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbLine")) return Zkad::eWrongSubclassMarker;
    // Starting from the current ends means that a missing 10 or 11 group keeps that end as it is.
    ZkGePoint3d start = start_, end = end_;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 10:
            start = item.point;
            return Zkad::eOk;
        case 11:
            end = item.point;
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    start_ = start;
    end_ = end;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbLine::getSplitCurves(const std::vector<double>& params,
                                           std::vector<std::unique_ptr<ZkDbCurve>>& pieces) const {
    std::vector<double> inner;
    if (!innerSplitParams(params, inner)) return Zkad::eInvalidInput;
    const ZkGeVector3d direction = unitDirection();
    ZkGePoint3d from = start_;
    for (double p : inner) {
        // Measured from start_ and not from the previous cut, since p is a distance along the
        // whole line. For (0,0,0) to (10,0,0) cut at 4 and 7, the pieces run 0 to 4, 4 to 7 and 7
        // to 10 along X.
        const ZkGePoint3d to = start_ + direction * p;
        pieces.push_back(std::make_unique<ZkDbLine>(from, to));
        from = to;
    }
    // The last piece takes the stored end, so no rounding creeps into it. With no inner parameters
    // it is the whole line.
    pieces.push_back(std::make_unique<ZkDbLine>(from, end_));
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbLine::extend(double param) {
    const double length = (end_ - start_).length();
    // Only a parameter outside [0, length] lengthens the line; the two ends themselves are
    // refused.
    if (!zkgeUsable(param) || (param >= 0.0 && param <= length)) return Zkad::eInvalidInput;
    const ZkGePoint3d point = start_ + unitDirection() * param;
    if (!zkgeUsable(point)) return Zkad::eInvalidInput;
    // On a line from (0,0,0) to (10,0,0), -2 moves the start to (-2,0,0) and 12 moves the end to
    // (12,0,0). Moving the start also shifts the parameters of the points already on the line, as
    // they count from the new start.
    return param < 0.0 ? setStartPoint(point) : setEndPoint(point);
}

/*
 * Implements layout tools: a placement (location, rotation, scale, normal) with a list of numbered
 * connectors, and the database entity in front of it. The entity's methods mostly obtain the
 * implementation for read or write and forward to it, answering eWasNotOpen when they get none.
 * Connector points are stored in the tool's own coordinates, and coordSystem(), computed from the
 * placement on every call, carries them to the world. A tool with placed_ false has no placement
 * to offer: its geometric queries answer eNotApplicable and its filing ends after the base part.
 */
#include "tevbase/layouttool.h"
#include "zk/ge/finite.h"

#include "tevbase/anchor.h"

#include "tevbase/auditcheck.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/filing.h"
#include "tevbase/lengthformat.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"

#include <algorithm>
#include <cctype>
#include <cmath>

ZK_RX_DEFINE_MEMBERS(TevImpLayoutTool, TevImpObj)
ZK_RX_DEFINE_MEMBERS(TevDbLayoutTool, TevDbEntity)

void tevSplitSize(const ZkGeVector3d& size, double* first, double* second, double* third) {
    // A caller passes null for a component it does not want.
    if (first) *first = size.x;
    if (second) *second = size.y;
    if (third) *third = size.z;
}

TevLayoutGeometry::~TevLayoutGeometry() = default;

std::unique_ptr<ZkGeCurve3d> TevLayoutGeometry::getCurve() const {
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TevImpLayoutTool

TevImpLayoutTool::~TevImpLayoutTool() = default;

Zkad::ErrorStatus TevImpLayoutTool::getBoundBlock(ZkGeBoundBlock3d&) const {
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus TevImpLayoutTool::setSize(const ZkGeVector3d&, unsigned) {
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus TevImpLayoutTool::setLocation(const ZkGePoint3d& location) {
    // An unchanged value returns before setField, so nothing is recorded and the graphics are left
    // alone. The rotation, scale and normal setters work the same way.
    if (location_ == location) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(location_, location);
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

Zkad::ErrorStatus TevImpLayoutTool::setRotation(double angle) {
    if (rotation_ == angle) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(rotation_, angle);
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

Zkad::ErrorStatus TevImpLayoutTool::setScale(const ZkGeScale3d& scale) {
    // A zero factor would flatten an axis, and moveConnectors could then not invert coordSystem().
    // Negative factors are let through, since setCoordSystem stores a mirrored frame with one.
    if (scale.sx == 0.0 || scale.sy == 0.0 || scale.sz == 0.0) return Zkad::eInvalidInput;
    if (scale_ == scale) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(scale_, scale);
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

Zkad::ErrorStatus TevImpLayoutTool::setNormal(const ZkGeVector3d& normal) {
    if (normal.isZeroLength()) return Zkad::eInvalidInput;
    // Stored at unit length, so (0,0,5) is kept as (0,0,1). coordSystem() multiplies the normal by
    // scale_.sz, and a longer vector would stretch the Z axis a second time.
    const ZkGeVector3d unit = normal.normal();
    if (normal_ == unit) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(normal_, unit);
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

// Starts from the normal's perpendicular vector, turns it by rotation_ about the normal to get X,
// takes Y from the cross product and then lengthens each axis by its factor. With normal (0,0,1),
// a rotation of pi/2, scale (2,1,1) and the location at the origin, X is (0,2,0) and Y is
// (-1,0,0), so a connector stored at (1,0,0) lies at (0,2,0) in the world.
ZkGeMatrix3d TevImpLayoutTool::coordSystem() const {
    ZkGeVector3d x = normal_.perpVector();
    x.rotateBy(rotation_, normal_);
    const ZkGeVector3d y = normal_.crossProduct(x);
    ZkGeMatrix3d cs;
    cs.setCoordSystem(location_, x * scale_.sx, y * scale_.sy, normal_ * scale_.sz);
    return cs;
}

// The reverse of coordSystem(): the axis lengths become the scale, the Z direction the normal, and
// the rotation is the angle from the normal's perpendicular vector to the X axis. Skewed axes are
// refused because the placement has no field that could hold the skew.
Zkad::ErrorStatus TevImpLayoutTool::setCoordSystem(const ZkGeMatrix3d& cs) {
    if (!placed_) return Zkad::eNotApplicable;
    // A frame holding a non-finite or huge number would hand it to the location, the normal or
    // the scale, which their own setters refuse.
    if (!zkgeUsable(cs)) return Zkad::eInvalidInput;
    ZkGeVector3d x = cs.getCsXAxis(), y = cs.getCsYAxis(), z = cs.getCsZAxis();
    const double sx = x.length(), sy = y.length(), sz = z.length();
    if (sx <= 0.0 || sy <= 0.0 || sz <= 0.0) return Zkad::eInvalidInput;
    x /= sx;
    y /= sy;
    z /= sz;
    if (!x.isPerpendicularTo(y) || !y.isPerpendicularTo(z) || !x.isPerpendicularTo(z))
        return Zkad::eInvalidInput;
    // Rotation and normal can only describe a right-handed frame, so a mirror goes into the sign
    // of the X factor. For the axes (-1,0,0), (0,1,0), (0,0,1) the triple product is -1; X is
    // turned to (1,0,0), the rotation comes out as 0 and the scale as (-1,1,1), from which
    // coordSystem() rebuilds the same axes.
    const bool mirrored = x.crossProduct(y).dotProduct(z) < 0.0;
    const ZkGeVector3d turnedX = mirrored ? -x : x;
    // Every refusal lies above or on this line, so the four fields change together or not at all.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    location_ = cs.getCsOrigin();
    normal_ = z;
    rotation_ = z.perpVector().angleTo(turnedX, z);
    scale_ = ZkGeScale3d(mirrored ? -sx : sx, sy, sz);
    recordGraphicsModified();
    return Zkad::eOk;
}

// The point is in the tool's coordinates. Indices start at 1 and are unique, but they need not be
// consecutive or sorted; the order of adding decides the position that grips, stretch points and
// getConnectorIndexAt use.
Zkad::ErrorStatus TevImpLayoutTool::addConnector(int32_t index, const ZkGePoint3d& point) {
    if (index < 1 || !zkgeUsable(point)) return Zkad::eInvalidInput;
    for (const Connector& c : connectors_)
        if (c.index == index) return Zkad::eDuplicateKey;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    connectors_.push_back(Connector{index, point});
    recordGraphicsModified();
    return Zkad::eOk;
}

// Takes the point in the tool's coordinates, while getConnectorPoint answers in world coordinates.
// Passing back a point read from there moves the connector unless the tool's frame is the
// identity.
Zkad::ErrorStatus TevImpLayoutTool::setConnectorPoint(int32_t index, const ZkGePoint3d& point) {
    if (!zkgeUsable(point)) return Zkad::eInvalidInput;
    for (Connector& c : connectors_) {
        if (c.index != index) continue;
        if (c.point == point) return Zkad::eOk;
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
        c.point = point;
        recordGraphicsModified();
        return Zkad::eOk;
    }
    return Zkad::eKeyNotFound;
}

Zkad::ErrorStatus TevImpLayoutTool::removeConnector(int32_t index) {
    auto it = std::find_if(connectors_.begin(), connectors_.end(),
                           [&](const Connector& c) { return c.index == index; });
    if (it == connectors_.end()) return Zkad::eKeyNotFound;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Later connectors move down one position, so their grip and stretch numbers change while
    // their connector indices stay the same.
    connectors_.erase(it);
    recordGraphicsModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpLayoutTool::getConnectorIndices(std::vector<int32_t>& indices) const {
    if (!placed_) return Zkad::eNotApplicable;
    indices.clear();
    for (const Connector& c : connectors_)
        indices.push_back(c.index);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpLayoutTool::getConnectorPoint(int32_t index, ZkGePoint3d& point) const {
    for (const Connector& c : connectors_) {
        if (c.index != index) continue;
        point = coordSystem() * c.point;
        return Zkad::eOk;
    }
    return Zkad::eKeyNotFound;
}

// layoutIndex is the position in the list, counted from 0, and index receives the connector's own
// number. With connectors added as 5, 2, 9, layoutIndex 1 gives 2.
Zkad::ErrorStatus TevImpLayoutTool::getConnectorIndexAt(int32_t layoutIndex, int32_t& index) const {
    if (layoutIndex < 0 || static_cast<size_t>(layoutIndex) >= connectors_.size())
        return Zkad::eInvalidIndex;
    index = connectors_[layoutIndex].index;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpLayoutTool::getNodeIds(std::vector<int32_t>& /*ids*/) const {
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus TevImpLayoutTool::getNodePosition(int32_t /*nodeId*/,
                                                    ZkGePoint3d& /*point*/) const {
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus TevImpLayoutTool::getNodeCoordSystem(int32_t /*nodeId*/,
                                                       ZkGeMatrix3d& /*cs*/) const {
    return Zkad::eNotImplementedYet;
}

std::unique_ptr<TevLayoutGeometry> TevImpLayoutTool::getLayoutGeometry() const {
    if (!placed_) return nullptr;
    auto geometry = std::make_unique<TevLayoutGeometry>();
    const ZkGeMatrix3d cs = coordSystem();
    // The two lists run in parallel: entry i of each belongs to the same connector, with its point
    // in world coordinates.
    for (const Connector& c : connectors_) {
        geometry->connectorIndices.push_back(c.index);
        geometry->connectorPoints.push_back(cs * c.point);
    }
    return geometry;
}

Zkad::ErrorStatus TevImpLayoutTool::getGeomExtents(ZkDbExtents& extents) const {
    if (!placed_) return Zkad::eNotApplicable;
    ZkDbExtents box;
    // The location always counts, so a tool without connectors still has extents, shrunk to that
    // one point.
    box.addPoint(location_);
    const ZkGeMatrix3d cs = coordSystem();
    for (const Connector& c : connectors_)
        box.addPoint(cs * c.point);
    extents = box;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpLayoutTool::checkTransform(const ZkGeMatrix3d& xform) const {
    if (!placed_) return Zkad::eNotApplicable;
    // transformBy folds the matrix into a single scale factor and rebuilds the frame from the X
    // axis and the normal alone, so uneven scaling, skew and mirroring, which it could not
    // represent, are refused here.
    if (!xform.isUniScaledOrtho() || xform.det() <= 0.0) return Zkad::eTransformRefused;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpLayoutTool::transformBy(const ZkGeMatrix3d& xform) {
    const Zkad::ErrorStatus refused = checkTransform(xform);
    if (refused != Zkad::eOk) return refused;
    // The rotation cannot simply be kept, because it is measured from a perpendicular vector that
    // depends on the normal. The unscaled X axis is transformed instead and its angle measured
    // afresh. A quarter turn about Z takes the X axis of an unrotated tool from (1,0,0) to
    // (0,1,0), which gives a rotation of pi/2. Connector points need no change, as they follow the
    // frame.
    ZkGeVector3d x = normal_.perpVector();
    x.rotateBy(rotation_, normal_);
    const ZkGeVector3d newX = (xform * x).normal();
    const ZkGeVector3d newNormal = (xform * normal_).normal();
    const double factor = xform.scale();
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    location_ = xform * location_;
    normal_ = newNormal;
    rotation_ = newNormal.perpVector().angleTo(newX, newNormal);
    scale_ = scale_ * factor;
    recordGraphicsModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpLayoutTool::getGripPoints(std::vector<ZkGePoint3d>& points) const {
    if (!placed_) return Zkad::eNotApplicable;
    // Grip 0 is the location and grip i + 1 the connector at position i; moveGripPointsAt relies
    // on this numbering. Points are appended to what the caller's list already holds.
    points.push_back(location_);
    return getStretchPoints(points);
}

// Positions count from 0 into connectors_ and are not checked here: callers pass them in range and
// without repeats, since a repeated one would move its connector twice. In a frame turned by pi/2
// with scale (2,1,1), the world offset (0,2,0) becomes the local offset (1,0,0).
Zkad::ErrorStatus TevImpLayoutTool::moveConnectors(const std::vector<size_t>& positions,
                                                   const ZkGeVector3d& offset) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // A world offset becomes an offset in the tool's coordinates (the translation plays no part).
    const ZkGeVector3d local = coordSystem().inverse() * offset;
    for (size_t pos : positions)
        connectors_[pos].point += local;
    recordGraphicsModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpLayoutTool::moveGripPointsAt(const std::vector<int>& indices,
                                                     const ZkGeVector3d& offset) {
    if (!placed_) return Zkad::eNotApplicable;
    std::vector<size_t> positions;
    bool whole = false;
    for (int i : indices) {
        // An index equal to the connector count is valid because the location takes grip 0: three
        // connectors have grips 0 to 3. A bad index returns before anything has moved.
        if (i < 0 || static_cast<size_t>(i) > connectors_.size()) return Zkad::eInvalidIndex;
        if (i == 0)
            whole = true;
        else if (std::find(positions.begin(), positions.end(), size_t(i - 1)) == positions.end())
            positions.push_back(size_t(i - 1));
    }
    // Moving the location carries the connectors along, so any connector grips in the same call
    // must not be moved again. Indices {0, 2} shift the whole tool by the offset once.
    if (whole) return setLocation(location_ + offset);
    if (positions.empty()) return Zkad::eOk;
    return moveConnectors(positions, offset);
}

Zkad::ErrorStatus TevImpLayoutTool::getStretchPoints(std::vector<ZkGePoint3d>& points) const {
    if (!placed_) return Zkad::eNotApplicable;
    const ZkGeMatrix3d cs = coordSystem();
    for (const Connector& c : connectors_)
        points.push_back(cs * c.point);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpLayoutTool::moveStretchPointsAt(const std::vector<int>& indices,
                                                        const ZkGeVector3d& offset) {
    if (!placed_) return Zkad::eNotApplicable;
    std::vector<size_t> positions;
    for (int i : indices) {
        if (i < 0 || static_cast<size_t>(i) >= connectors_.size()) return Zkad::eInvalidIndex;
        // Repeats are dropped so that no connector moves twice and so that the size comparison
        // below really means every connector.
        if (std::find(positions.begin(), positions.end(), size_t(i)) == positions.end())
            positions.push_back(size_t(i));
    }
    if (positions.empty()) return Zkad::eOk;
    // Stretching every connector moves the tool as a whole: the location shifts and the stored
    // points stay. A tool with a single connector therefore moves whenever that one is stretched.
    if (positions.size() == connectors_.size()) return setLocation(location_ + offset);
    return moveConnectors(positions, offset);
}

Zkad::ErrorStatus TevImpLayoutTool::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevImpObj::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevImpLayoutTool::cast(other);
    // Only the base part is copied when the source is of another class or either side has no
    // placement. That counts as success, and this tool keeps its own placement.
    if (!src || !placed_ || !src->placed_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    location_ = src->location_;
    rotation_ = src->rotation_;
    scale_ = src->scale_;
    normal_ = src->normal_;
    connectors_ = src->connectors_;
    return Zkad::eOk;
}

// The placement and the connectors behind an Int32 count. The level has no version word of its
// own: it is filed only for a placed tool, right after the base part.
template <class Self, class Io> Zkad::ErrorStatus TevImpLayoutTool::walkDwg(Self& self, Io& io) {
    io.point3d(self.location_);
    io.real(self.rotation_);
    io.scale3d(self.scale_);
    io.vector3d(self.normal_);
    // Writing files this count; reading replaces it with the filed one.
    int32_t n = static_cast<int32_t>(self.connectors_.size());
    Zkad::ErrorStatus es = io.count(n);
    // When writing, Self is const, so the clearing and appending have to be left out at compile
    // time and not merely skipped. The reading loop also stops at the first failed read instead of
    // running on to the filed count.
    if constexpr (Io::isReading()) {
        if (es != Zkad::eOk) return es;
        self.connectors_.clear();
        for (int32_t i = 0; i < n && io.ok(); ++i) {
            Connector c;
            io.int32(c.index);
            io.point3d(c.point);
            self.connectors_.push_back(c);
        }
    } else {
        for (const Connector& c : self.connectors_) {
            io.int32(c.index);
            io.point3d(c.point);
        }
    }
    return io.status();
}

Zkad::ErrorStatus TevImpLayoutTool::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = TevImpObj::dwgInFields(filer);
    // This level files no mark of its own for placed_, so the reading tool must have the same
    // value as the one that wrote the data.
    if (es != Zkad::eOk || !placed_) return es;
    TevDwgReader io(filer, objectVersion());
    return walkDwg(*this, io);
}

Zkad::ErrorStatus TevImpLayoutTool::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = TevImpObj::dwgOutFields(filer);
    if (es != Zkad::eOk || !placed_) return es;
    TevDwgWriter io(filer);
    return walkDwg(*this, io);
}

namespace {

// The next item, which must be of the group given; 51 otherwise.
Zkad::ErrorStatus readGroup(ZkDbDxfFiler* filer, int group, ZkDbDxfItem& item) {
    if (filer->readItem(&item) != Zkad::eOk || item.groupCode != group)
        return Zkad::eBadDxfSequence;
    return Zkad::eOk;
}

} // namespace

// Reads the groups in the fixed order that dxfOutFields writes: 10, 50, 11, 210, the count in 90,
// then a 91 and 12 pair for each connector. Everything is gathered in locals first, so a sequence
// that breaks off halfway leaves the placement and connectors as they were, although the base part
// has been read by then.
Zkad::ErrorStatus TevImpLayoutTool::dxfInFields(ZkDbDxfFiler* filer) {
    Zkad::ErrorStatus es = TevImpObj::dxfInFields(filer);
    if (es != Zkad::eOk || !placed_) return es;
    if (!filer->atSubclassData("TevImpLayoutTool")) return Zkad::eWrongSubclassMarker;
    ZkDbDxfItem item;
    if ((es = readGroup(filer, 10, item)) != Zkad::eOk) return es;
    const ZkGePoint3d location = item.point;
    if ((es = readGroup(filer, 50, item)) != Zkad::eOk) return es;
    const double rotation = item.real;
    if ((es = readGroup(filer, 11, item)) != Zkad::eOk) return es;
    const ZkGeScale3d scale(item.point.x, item.point.y, item.point.z);
    if ((es = readGroup(filer, 210, item)) != Zkad::eOk) return es;
    const ZkGeVector3d normal = item.point.asVector();
    if ((es = readGroup(filer, 90, item)) != Zkad::eOk) return es;
    // A count of zero is valid and leaves the tool without connectors.
    if (item.integer < 0) return Zkad::eBadDxfSequence;
    std::vector<Connector> connectors;
    for (int64_t i = 0; i < item.integer; ++i) {
        Connector c;
        ZkDbDxfItem part;
        if ((es = readGroup(filer, 91, part)) != Zkad::eOk) return es;
        c.index = static_cast<int32_t>(part.integer);
        if ((es = readGroup(filer, 12, part)) != Zkad::eOk) return es;
        c.point = part.point;
        connectors.push_back(c);
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    location_ = location;
    rotation_ = rotation;
    scale_ = scale;
    normal_ = normal;
    connectors_ = std::move(connectors);
    return filer->filerStatus();
}

Zkad::ErrorStatus TevImpLayoutTool::dxfOutFields(ZkDbDxfFiler* filer) const {
    Zkad::ErrorStatus es = TevImpObj::dxfOutFields(filer);
    if (es != Zkad::eOk || !placed_) return es;
    filer->writeString(100, "TevImpLayoutTool");
    filer->writePoint3d(10, location_);
    filer->writeDouble(50, rotation_);
    filer->writeScale3d(11, scale_);
    filer->writeVector3d(210, normal_);
    filer->writeInt32(90, static_cast<int32_t>(connectors_.size()));
    for (const Connector& c : connectors_) {
        filer->writeInt32(91, c.index);
        filer->writePoint3d(12, c.point);
    }
    return filer->filerStatus();
}

namespace {

std::string formatNumber(double v) {
    std::string text;
    tevAppendGeneral(text, v);
    return text;
}

std::string formatTriple(double x, double y, double z) {
    std::string text;
    text.reserve(48);
    text += '(';
    tevAppendGeneralTriple(text, x, y, z);
    text += ')';
    return text;
}

} // namespace

void TevImpLayoutTool::list(TevListWriter& out) const {
    TevImpObj::list(out);
    if (!placed_) return;
    out.item("Location", formatTriple(location_.x, location_.y, location_.z));
    out.item("Rotation", formatNumber(rotation_));
    out.item("Scale", formatTriple(scale_.sx, scale_.sy, scale_.sz));
    out.item("Normal", formatTriple(normal_.x, normal_.y, normal_.z));
    out.item("Connectors", std::to_string(connectors_.size()));
}

// Only lengths are converted: the location and the connector points. The rotation, normal and
// scale factors have no unit, and changing scale_ as well would apply the conversion twice. With a
// factor of 25.4, a connector at (1,0,0) moves to (25.4,0,0) and the scale stays as it is.
Zkad::ErrorStatus TevImpLayoutTool::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpObj::convertUnits(data);
    if (es != Zkad::eOk || !placed_) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const double f = data.lengthFactor();
    location_ = ZkGePoint3d(location_.x * f, location_.y * f, location_.z * f);
    for (Connector& c : connectors_)
        c.point = ZkGePoint3d(c.point.x * f, c.point.y * f, c.point.z * f);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Class identifiers

Zkad::ErrorStatus tevParseClassId(const std::string& text, TevClassId& out) {
    std::string s = text;
    if (s.size() == 38 && s.front() == '{' && s.back() == '}') s = s.substr(1, 36);
    if (s.size() != 36) return Zkad::eInvalidInput;
    TevClassId id{};
    size_t byte = 0;
    for (size_t i = 0; i < s.size();) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (s[i] != '-') return Zkad::eInvalidInput;
            ++i;
            continue;
        }
        // The runs between dashes have 8, 4, 4, 4 and 12 digits, all even, so a pair never
        // straddles a dash and s[i + 1] stays inside the text. Both characters are tested because
        // std::stoi would itself accept a leading blank or sign. The cast matters because
        // std::isxdigit is undefined for negative values.
        if (!std::isxdigit(static_cast<unsigned char>(s[i])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 1])))
            return Zkad::eInvalidInput;
        id[byte++] = static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16));
        i += 2;
    }
    out = id;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevDbLayoutTool

namespace {

const TevImpLayoutTool* toolForRead(const TevDbLayoutTool* db) {
    return db->impForRead<TevImpLayoutTool>();
}

} // namespace

Zkad::ErrorStatus TevDbLayoutTool::getGeomExtents(ZkDbExtents& extents) const {
    const TevImpLayoutTool* imp = toolForRead(this);
    return imp ? imp->getGeomExtents(extents) : Zkad::eWasNotOpen;
}

// Every family's entity moves through here: a transform holding a NaN, an infinity or a huge
// number, or one that would carry the tool's placement out of the usable range, is refused
// before the anchor or the family sees it, and nothing changes.
Zkad::ErrorStatus TevDbLayoutTool::transformBy(const ZkGeMatrix3d& xform) {
    TevImpLayoutTool* imp = impForWrite<TevImpLayoutTool>();
    if (!imp) return Zkad::eWasNotOpen;
    if (!zkgeUsable(xform)) return Zkad::eInvalidInput;
    // The matrix can be usable by itself and still push a tool that already lies far out beyond
    // the range, so the resulting frame is tested as well.
    if (!zkgeUsable(xform * imp->coordSystem())) return Zkad::eInvalidInput;
    if (imp->isPlaced() && !getAnchorId().isNull()) {
        // An anchored tool is offered to its anchor first. eNotApplicable hands the move back to
        // the plain transform below; any other status, eOk included, is final.
        const Zkad::ErrorStatus es = tevTransformAnchored(this, xform);
        if (es != Zkad::eNotApplicable) return es;
    }
    return imp->transformBy(xform);
}

Zkad::ErrorStatus TevDbLayoutTool::getEcs(ZkGeMatrix3d& ecs) const {
    const TevImpLayoutTool* imp = toolForRead(this);
    if (!imp) return Zkad::eWasNotOpen;
    if (!imp->isPlaced()) return Zkad::eNotApplicable;
    ecs = imp->coordSystem();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbLayoutTool::setEcs(const ZkGeMatrix3d& ecs) {
    TevImpLayoutTool* imp = impForWrite<TevImpLayoutTool>();
    return imp ? imp->setCoordSystem(ecs) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevDbLayoutTool::getExtentsWithoutPlacement(ZkGePoint3d& lo,
                                                              ZkGePoint3d& hi) const {
    const TevImpLayoutTool* imp = toolForRead(this);
    if (!imp) return Zkad::eWasNotOpen;
    if (!imp->isPlaced()) return Zkad::eNotApplicable;
    // The box is in the tool's coordinates and starts at their origin, which is where the tool's
    // location lies. A single connector at (2,3,0) gives (0,0,0) to (2,3,0), and a tool without
    // connectors gives the origin twice.
    lo = hi = ZkGePoint3d::kOrigin;
    for (const TevImpLayoutTool::Connector& c : imp->connectors()) {
        lo = ZkGePoint3d(std::min(lo.x, c.point.x), std::min(lo.y, c.point.y),
                         std::min(lo.z, c.point.z));
        hi = ZkGePoint3d(std::max(hi.x, c.point.x), std::max(hi.y, c.point.y),
                         std::max(hi.z, c.point.z));
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbLayoutTool::getGripPoints(std::vector<ZkGePoint3d>& points) const {
    const TevImpLayoutTool* imp = toolForRead(this);
    return imp ? imp->getGripPoints(points) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevDbLayoutTool::moveGripPointsAt(const std::vector<int>& indices,
                                                    const ZkGeVector3d& offset, int) {
    TevImpLayoutTool* imp = impForWrite<TevImpLayoutTool>();
    return imp ? imp->moveGripPointsAt(indices, offset) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevDbLayoutTool::getStretchPoints(std::vector<ZkGePoint3d>& points) const {
    const TevImpLayoutTool* imp = toolForRead(this);
    return imp ? imp->getStretchPoints(points) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevDbLayoutTool::moveStretchPointsAt(const std::vector<int>& indices,
                                                       const ZkGeVector3d& offset) {
    TevImpLayoutTool* imp = impForWrite<TevImpLayoutTool>();
    return imp ? imp->moveStretchPointsAt(indices, offset) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevDbLayoutTool::setObjectDefaults() {
    TevImpObj* imp = impForWrite();
    return imp ? imp->setObjectDefaults(this) : Zkad::eWasNotOpen;
}

std::unique_ptr<TevLayoutGeometry> TevDbLayoutTool::layoutGeometry() const {
    const TevImpLayoutTool* imp = toolForRead(this);
    return imp ? imp->getLayoutGeometry() : nullptr;
}

Zkad::ErrorStatus TevDbLayoutTool::getClassID(TevClassId&) const {
    return Zkad::eNotImplementedYet;
}

Zkad::ErrorStatus TevDbLayoutTool::subErase(bool erasing) {
    return TevDbEntity::subErase(erasing);
}

void TevDbLayoutTool::subClose() {
    TevDbEntity::subClose();
}

// Each check names the value to use in place of a number that is not finite. The normal falls back
// to (0,0,1) and not to a zero vector, because coordSystem() needs a direction. Connectors are
// visited by reference so that a repair reaches the stored point, and the graphics are marked as
// modified only when something was repaired. With a null info only the base audit runs.
Zkad::ErrorStatus TevImpLayoutTool::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpObj::audit(info);
    if (es != Zkad::eOk || !info) return es;
    TevAuditChecks checks(*this, info, "Non-finite number of a layout tool");
    checks.finite(location_, ZkGePoint3d::kOrigin, "Non-finite location of a layout tool");
    checks.finite(rotation_, 0.0, "Non-finite rotation of a layout tool");
    checks.finite(scale_, ZkGeScale3d{}, "Non-finite scale of a layout tool");
    checks.finite(normal_, ZkGeVector3d(0.0, 0.0, 1.0), "Non-finite normal of a layout tool");
    for (Connector& c : connectors_)
        checks.finite(c.point, ZkGePoint3d::kOrigin, "Non-finite connector point of a layout tool");
    if (checks.repaired() > 0) recordGraphicsModified();
    return Zkad::eOk;
}

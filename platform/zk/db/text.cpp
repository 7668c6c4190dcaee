/*
 * Implements the two text entities, one for a single line and one for several: their setters,
 * placement, drawing, transformation, extents and DWG and DXF storage. The setters go through one
 * shared helper that checks for write access, then for a valid value, and records the change. Both
 * entities estimate widths from a fixed character width, so drawing and extents start from the
 * same placement. The single-line entity stores its position, and its alignment point only takes
 * effect through a separate call, while the multi-line entity works out its line starts afresh at
 * each use. Readers fill locals and commit them after validation.
 */
#include "zk/db/text.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/gi.h"

#include <cmath>

namespace {
// Passed to the class macro below as the creator. The new object has the member defaults: an empty
// string, height 0.2 and the Z axis as normal.
ZkRxObject* createText() {
    return new ZkDbText;
}
ZkRxObject* createMText() {
    return new ZkDbMText;
}

bool finitePoint(const ZkGePoint3d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
bool finiteVector(const ZkGeVector3d& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
// NaN fails the first comparison and positive infinity the second, so what passes can be used as a
// length and multiplied into widths.
bool heightFits(double h) {
    return h > 0.0 && std::isfinite(h);
}
// Finiteness is tested before length, so the length test only sees real components. The vector
// need not be of unit length; the setters normalise after this check.
bool normalFits(const ZkGeVector3d& n) {
    return finiteVector(n) && !n.isZeroLength();
}

// The estimated length of a line of text.
double lineWidth(const std::string& text, double height) {
    return static_cast<double>(text.size()) * height * kZkDbCharWidthFactor;
}

// The box of a line of text from start along dir, up one height along up.
void addLineBox(ZkDbExtents& ext, const ZkGePoint3d& start, const ZkGeVector3d& dir,
                const ZkGeVector3d& up, double width, double height) {
    ext.addPoint(start);
    ext.addPoint(start + dir * width);
    ext.addPoint(start + up * height);
    ext.addPoint(start + dir * width + up * height);
}

// The scale of a matrix that keeps text undistorted; 0 for any other matrix.
double uniformScale(const ZkGeMatrix3d& m) {
    if (!m.isUniScaledOrtho() || m.isSingular()) return 0.0;
    const double s = m.scale();
    return std::isfinite(s) ? s : 0.0;
}
} // namespace

ZK_RX_DEFINE_MEMBERS(ZkDbText, ZkDbEntity, createText)
ZK_RX_DEFINE_MEMBERS(ZkDbMText, ZkDbEntity, createMText)

// ---------------------------------------------------------------------------------------------
// Single-line text

namespace {
// The shared body of the setters: eWasNotOpen unless open for write, 3 for a value refused.
template <class T> Zkad::ErrorStatus store(ZkDbEntity& e, T& field, const T& value, bool valid) {
    if (!e.assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (!valid) return Zkad::eInvalidInput;
    field = value;
    e.recordModified();
    return Zkad::eOk;
}
} // namespace

Zkad::ErrorStatus ZkDbText::setPosition(const ZkGePoint3d& position) {
    return store(*this, position_, position, finitePoint(position));
}
Zkad::ErrorStatus ZkDbText::setNormal(const ZkGeVector3d& normal) {
    // The vector is normalised only once it is known to be valid. A refused vector is passed
    // through unchanged merely to fill the argument, since store does not assign it. The rotation
    // is kept, but it is now measured from the perpendicular vector of the new normal, so the
    // baseline can turn.
    return store(*this, normal_, normalFits(normal) ? normal.normal() : normal, normalFits(normal));
}
Zkad::ErrorStatus ZkDbText::setRotation(double rotation) {
    // The angle is stored as given, without reduction to one turn.
    return store(*this, rotation_, rotation, std::isfinite(rotation));
}
Zkad::ErrorStatus ZkDbText::setHeight(double height) {
    return store(*this, height_, height, heightFits(height));
}
Zkad::ErrorStatus ZkDbText::setTextString(const std::string& text) {
    return store(*this, text_, text, true);
}

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kMaxOblique = 85.0 * kPi / 180.0;

// The angle brought into (-pi, pi]; NaN for a non-finite angle.
double signedAngle(double a) {
    if (!std::isfinite(a)) return a;
    // The remainder is taken to the nearest multiple of a full turn, so 350 degrees becomes -10
    // and 190 becomes -170. The result can be exactly -pi, which the next line moves to pi so that
    // a half turn has one form.
    a = std::remainder(a, 2.0 * kPi);
    return a <= -kPi ? a + 2.0 * kPi : a;
}
bool obliqueFits(double a) {
    // The small tolerance admits angles at the limit that rounding has pushed just past it, such
    // as 275 degrees folded to -85.
    return std::isfinite(a) && std::fabs(a) <= kMaxOblique + 1e-12;
}
// Takes a wide integer so that raw values from a file can be tested before being cast to the enum.
// The modes are listed one by one because 3 lies between valid values and must be refused.
bool horizontalModeFits(int64_t m) {
    return m == ZkDbText::kHorzLeft || m == ZkDbText::kHorzCenter || m == ZkDbText::kHorzRight ||
           m == ZkDbText::kHorzMid;
}
bool verticalModeFits(int64_t m) {
    return m >= ZkDbText::kVertBase && m <= ZkDbText::kVertTop;
}
} // namespace

Zkad::ErrorStatus ZkDbText::setOblique(double oblique) {
    // The angle is folded before the range test, so 350 degrees is accepted and stored as -10,
    // while 90 is refused. A non-finite angle comes back unchanged and fails the test.
    const double a = signedAngle(oblique);
    return store(*this, oblique_, obliqueFits(a) ? a : 0.0, obliqueFits(a));
}
// Changing a mode, the string or the height does not move the text. adjustAlignment has to be
// called afterwards for the position to follow the alignment point.
Zkad::ErrorStatus ZkDbText::setHorizontalMode(HorizontalMode mode) {
    return store(*this, horizontalMode_, mode, horizontalModeFits(mode));
}
Zkad::ErrorStatus ZkDbText::setVerticalMode(VerticalMode mode) {
    return store(*this, verticalMode_, mode, verticalModeFits(mode));
}
Zkad::ErrorStatus ZkDbText::setAlignmentPoint(const ZkGePoint3d& point) {
    return store(*this, alignment_, point, finitePoint(point));
}

Zkad::ErrorStatus ZkDbText::adjustAlignment() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Only this exact pair takes the position as the master. Left with kVertBottom goes on to the
    // general path, where both offsets are 0 and the position is set to the alignment point
    // instead.
    if (horizontalMode_ == kHorzLeft && verticalMode_ == kVertBase) {
        alignment_ = position_;
        recordModified();
        return Zkad::eOk;
    }
    // The point named by the modes, measured on the upright box (as the host's justification
    // does): a slant leans the box about it.
    double across = 0.0, up = 0.0;
    switch (horizontalMode_) {
    case kHorzCenter:
        across = 0.5;
        break;
    case kHorzRight:
        across = 1.0;
        break;
    case kHorzMid:
        across = 0.5;
        break;
    default:
        break;
    }
    // kHorzMid is tested first so that it overrides the vertical mode: with kVertTop set as well,
    // the text is still centred in height.
    if (horizontalMode_ == kHorzMid) {
        up = 0.5;
    } else if (verticalMode_ == kVertMid) {
        up = 0.5;
    } else if (verticalMode_ == kVertTop) {
        up = 1.0;
    }
    const ZkGeVector3d dir = direction();
    const ZkGeVector3d upDir = normal_.crossProduct(dir);
    // Steps back from the alignment point to the start of the baseline. For four characters at
    // height 2, centred and top, the width is 4.8, so the position lies 2.4 back along the
    // baseline and 2 below the alignment point.
    position_ = alignment_ - dir * (across * lineWidth(text_, height_)) - upDir * (up * height_);
    recordModified();
    return Zkad::eOk;
}

ZkGeVector3d ZkDbText::direction() const {
    // The stored angle has meaning only together with the normal, because its zero direction is
    // derived from the normal here. Code that changes the normal but wants the same baseline must
    // recompute the rotation, as transformBy does.
    ZkGeVector3d x = normal_.perpVector();
    return x.rotateBy(rotation_, normal_);
}

bool ZkDbText::worldDraw(ZkGiWorldDraw* wd) const {
    // Nothing is drawn for a null context or an empty string, and the result is then false.
    if (!wd || text_.empty()) return false;
    return wd->geometry().text(position_, normal_, direction(), height_, text_, oblique_);
}

Zkad::ErrorStatus ZkDbText::transformBy(const ZkGeMatrix3d& transform) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const double s = uniformScale(transform);
    // All refusals come before the first assignment, so a refused transform leaves the text
    // unchanged.
    if (s == 0.0) return Zkad::eTransformRefused;
    const ZkGeVector3d normal = (transform * normal_).normal();
    // The baseline is taken before normal_ and rotation_ are overwritten, since direction() reads
    // both.
    const ZkGeVector3d dir = transform * direction();
    position_ = transform * position_;
    // The alignment point moves with the position, so the two keep their relation and a later
    // adjustAlignment still applies.
    alignment_ = transform * alignment_;
    normal_ = normal;
    // The perpendicular vector of the new normal need not be the image of the old one, so the
    // angle is measured afresh from it to the transformed baseline rather than adjusted by a turn.
    rotation_ = normal.perpVector().angleTo(dir, normal);
    height_ *= s;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbText::getGeomExtents(ZkDbExtents& extents) const {
    extents = ZkDbExtents();
    const ZkGeVector3d dir = direction();
    const double width = lineWidth(text_, height_);
    const ZkGeVector3d up = normal_.crossProduct(dir);
    addLineBox(extents, position_, dir, up, width, height_);
    // The upright box stays in the extents and the slanted edge is added to it. At 45 degrees and
    // height 2 the top edge shifts by 2 along the baseline; a negative angle shifts it backwards.
    // The 85 degree limit keeps the tangent bounded.
    if (oblique_ != 0.0) {
        // The slanted top edge.
        const ZkGePoint3d top = position_ + up * height_ + dir * (std::tan(oblique_) * height_);
        extents.addPoint(top);
        extents.addPoint(top + dir * width);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbText::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    // The DWG stream carries no field tags here, so this order and these types must match
    // dwgInFields exactly.
    filer->writePoint3d(position_);
    filer->writeVector3d(normal_);
    filer->writeDouble(rotation_);
    filer->writeDouble(height_);
    filer->writeString(text_);
    filer->writeDouble(oblique_);
    filer->writeInt16(horizontalMode_);
    filer->writeInt16(verticalMode_);
    filer->writePoint3d(alignment_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbText::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    // Values are read into locals so that a failed read or a refused value leaves this class's
    // fields as they were. The base entity's part has already been read by then.
    ZkGePoint3d position;
    ZkGeVector3d normal;
    double rotation = 0.0, height = 0.0;
    std::string text;
    double oblique = 0.0;
    std::int16_t horizontal = 0, vertical = 0;
    ZkGePoint3d alignment;
    filer->readPoint3d(&position);
    filer->readVector3d(&normal);
    filer->readDouble(&rotation);
    filer->readDouble(&height);
    filer->readString(&text);
    filer->readDouble(&oblique);
    filer->readInt16(&horizontal);
    filer->readInt16(&vertical);
    filer->readPoint3d(&alignment);
    // One check after the last read covers all the fields, and it comes before validation so that
    // a read error is reported as itself.
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (!normalFits(normal) || !heightFits(height) || !std::isfinite(rotation) ||
        !obliqueFits(oblique) || !horizontalModeFits(horizontal) || !verticalModeFits(vertical) ||
        !finitePoint(alignment)) {
        // The filer is marked as failed too, so code that looks only at its status also learns of
        // the refusal.
        filer->setFilerStatus(Zkad::eFilerError);
        return Zkad::eFilerError;
    }
    // The oblique angle was tested as read, without folding: 350 degrees is refused here, whereas
    // the setter and the DXF reader turn it into -10.
    oblique_ = oblique;
    horizontalMode_ = static_cast<HorizontalMode>(horizontal);
    verticalMode_ = static_cast<VerticalMode>(vertical);
    alignment_ = alignment;
    position_ = position;
    normal_ = normal;
    rotation_ = rotation;
    height_ = height;
    text_ = std::move(text);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbText::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeString(100, "ZkDbText");
    filer->writePoint3d(10, position_);
    filer->writeVector3d(210, normal_);
    filer->writeDouble(50, rotation_);
    filer->writeDouble(40, height_);
    filer->writeString(1, text_);
    filer->writeDouble(51, oblique_);
    filer->writeInt16(72, horizontalMode_);
    filer->writeInt16(73, verticalMode_);
    filer->writePoint3d(11, alignment_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbText::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbText")) return Zkad::eWrongSubclassMarker;
    // The locals start from the current values, so a group absent from the input keeps what the
    // object already has.
    ZkGePoint3d position = position_;
    ZkGeVector3d normal = normal_;
    double rotation = rotation_, height = height_;
    std::string text = text_;
    double oblique = oblique_;
    // The modes stay 64 bits wide until they are checked. Narrowed first, 65536 would become 0 and
    // pass as a valid mode.
    int64_t horizontal = horizontalMode_, vertical = verticalMode_;
    ZkGePoint3d alignment = alignment_;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 10:
            position = item.point;
            return Zkad::eOk;
        case 11:
            alignment = item.point;
            return Zkad::eOk;
        case 51:
            oblique = signedAngle(item.real);
            return Zkad::eOk;
        case 72:
            horizontal = item.integer;
            return Zkad::eOk;
        case 73:
            vertical = item.integer;
            return Zkad::eOk;
        case 210:
            // The item delivers the three coordinates as a point, so subtracting the origin turns
            // them into a vector.
            normal = item.point - ZkGePoint3d::kOrigin;
            return Zkad::eOk;
        case 50:
            rotation = item.real;
            return Zkad::eOk;
        case 40:
            height = item.real;
            return Zkad::eOk;
        case 1:
            text = item.text;
            return Zkad::eOk;
        default:
            // A group code not listed above is answered with eEndOfObject, so a new field needs
            // its own case here as well as a line in dxfOutFields.
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    if (!normalFits(normal) || !heightFits(height) || !std::isfinite(rotation) ||
        !obliqueFits(oblique) || !horizontalModeFits(horizontal) || !verticalModeFits(vertical) ||
        !finitePoint(alignment))
        return Zkad::eInvalidInput;
    oblique_ = oblique;
    horizontalMode_ = static_cast<HorizontalMode>(horizontal);
    verticalMode_ = static_cast<VerticalMode>(vertical);
    alignment_ = alignment;
    position_ = position;
    normal_ = normal;
    rotation_ = rotation;
    height_ = height;
    text_ = std::move(text);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Multi-line text

namespace {
bool attachmentFits(int a) {
    return a >= 1 && a <= 9;
}
// The direction may lean out of the plane but must not be parallel to the normal, or its
// projection onto the plane would vanish. With the Z axis as normal, (1, 0, 1) passes and later
// projects to the X axis, while (0, 0, 1) is refused.
bool directionFits(const ZkGeVector3d& dir, const ZkGeVector3d& normal) {
    return normalFits(dir) && !dir.crossProduct(normal).isZeroLength();
}
} // namespace

Zkad::ErrorStatus ZkDbMText::setLocation(const ZkGePoint3d& location) {
    return store(*this, location_, location, finitePoint(location));
}
Zkad::ErrorStatus ZkDbMText::setNormal(const ZkGeVector3d& normal) {
    // The new normal is checked against the current direction, so order matters when both change.
    // Going from normal Z and direction X to normal X and direction Y, the direction must be set
    // first; setting the normal first is refused.
    const bool ok = normalFits(normal) && directionFits(direction_, normal);
    return store(*this, normal_, ok ? normal.normal() : normal, ok);
}
Zkad::ErrorStatus ZkDbMText::setDirection(const ZkGeVector3d& direction) {
    const bool ok = directionFits(direction, normal_);
    return store(*this, direction_, ok ? direction.normal() : direction, ok);
}
Zkad::ErrorStatus ZkDbMText::setTextHeight(double height) {
    return store(*this, height_, height, heightFits(height));
}
Zkad::ErrorStatus ZkDbMText::setWidth(double width) {
    // Zero is allowed, unlike for the height, because it stands for no wrapping. NaN fails the
    // comparison.
    return store(*this, width_, width, width >= 0.0 && std::isfinite(width));
}
Zkad::ErrorStatus ZkDbMText::setAttachment(AttachmentPoint attachment) {
    return store(*this, attachment_, attachment, attachmentFits(attachment));
}
Zkad::ErrorStatus ZkDbMText::setContents(const std::string& contents) {
    return store(*this, contents_, contents, true);
}

std::vector<ZkDbMText::Line> ZkDbMText::layoutLines() const {
    // Starting with one string means that empty contents still give one empty line, and a trailing
    // break gives an empty last line. Both count in the vertical placement.
    std::vector<std::string> texts(1);
    for (size_t i = 0; i < contents_.size(); ++i) {
        if (contents_[i] == '\n') {
            texts.emplace_back();
        } else if (contents_[i] == '\\' && i + 1 < contents_.size() && contents_[i + 1] == 'P') {
            texts.emplace_back();
            // Skips the P, which belongs to the break. A backslash before anything else, or at the
            // very end, is kept as text.
            ++i;
        } else {
            texts.back() += contents_[i];
        }
    }
    // The direction in the plane, and up from it.
    const ZkGeVector3d dir = (direction_ - normal_ * direction_.dotProduct(normal_)).normal();
    const ZkGeVector3d up = normal_.crossProduct(dir);
    const double pitch = height_ * kLineSpacing;
    const double n = static_cast<double>(texts.size());
    // Splits the attachment into a row from top to bottom and a column from left to right: 6 gives
    // row 1 and column 2, middle right.
    const int row = (attachment_ - 1) / 3, column = (attachment_ - 1) % 3;
    // The first baseline below the location.
    double first = -height_;
    // The block is one height plus n - 1 pitches tall. With three lines at height 3 the pitch is 5
    // and the block 13, so the first baseline is at 13 / 2 - 3 = 3.5 and the others at -1.5 and
    // -6.5, running from 6.5 down to -6.5. For a top row the baselines are -3, -8 and -13; for a
    // bottom row 10, 5 and 0, with the last one on the location.
    if (row == 1) first = (height_ + (n - 1) * pitch) / 2 - height_;
    if (row == 2) first = (n - 1) * pitch;
    std::vector<Line> lines;
    for (size_t i = 0; i < texts.size(); ++i) {
        const double w = lineWidth(texts[i], height_);
        // Each line is shifted by its own width, so centred and right-aligned lines of different
        // lengths start at different places.
        const double along = column == 0 ? 0.0 : column == 1 ? -w / 2 : -w;
        const double baseline = first - static_cast<double>(i) * pitch;
        lines.push_back({location_ + dir * along + up * baseline, texts[i]});
    }
    return lines;
}

bool ZkDbMText::worldDraw(ZkGiWorldDraw* wd) const {
    if (!wd) return false;
    const ZkGeVector3d dir = (direction_ - normal_ * direction_.dotProduct(normal_)).normal();
    bool drew = false;
    // The draw call stands before the || so that it runs for each non-empty line; with drew first,
    // lines after the first success would be skipped. The result is true if at least one call
    // returned true.
    for (const Line& line : layoutLines())
        if (!line.text.empty())
            drew = wd->geometry().text(line.start, normal_, dir, height_, line.text) || drew;
    return drew;
}

Zkad::ErrorStatus ZkDbMText::transformBy(const ZkGeMatrix3d& transform) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    const double s = uniformScale(transform);
    if (s == 0.0) return Zkad::eTransformRefused;
    location_ = transform * location_;
    normal_ = (transform * normal_).normal();
    // A uniform orthogonal transform keeps the angle between the normal and the direction, so a
    // direction that was valid remains so. Normalising both removes the scale, which is carried by
    // the height and width instead.
    direction_ = (transform * direction_).normal();
    height_ *= s;
    width_ *= s;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbMText::getGeomExtents(ZkDbExtents& extents) const {
    const ZkGeVector3d dir = (direction_ - normal_ * direction_.dotProduct(normal_)).normal();
    const ZkGeVector3d up = normal_.crossProduct(dir);
    extents = ZkDbExtents();
    // Empty lines add a box of zero width, so blank lines count in the extents although worldDraw
    // skips them. The stored width_ plays no part.
    for (const Line& line : layoutLines())
        addLineBox(extents, line.start, dir, up, lineWidth(line.text, height_), height_);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbMText::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    // This order must match the reads in dwgInFields.
    filer->writePoint3d(location_);
    filer->writeVector3d(normal_);
    filer->writeVector3d(direction_);
    filer->writeDouble(height_);
    filer->writeDouble(width_);
    filer->writeInt16(attachment_);
    filer->writeString(contents_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbMText::dwgInFields(ZkDbDwgFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    ZkGePoint3d location;
    ZkGeVector3d normal, direction;
    double height = 0.0, width = 0.0;
    // Zero is not a valid attachment, so a value that was not filled in is refused below.
    std::int16_t attachment = 0;
    std::string contents;
    filer->readPoint3d(&location);
    filer->readVector3d(&normal);
    filer->readVector3d(&direction);
    filer->readDouble(&height);
    filer->readDouble(&width);
    filer->readInt16(&attachment);
    filer->readString(&contents);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (!normalFits(normal) || !directionFits(direction, normal) || !heightFits(height) ||
        !(width >= 0.0 && std::isfinite(width)) || !attachmentFits(attachment)) {
        filer->setFilerStatus(Zkad::eFilerError);
        return Zkad::eFilerError;
    }
    location_ = location;
    normal_ = normal;
    direction_ = direction;
    height_ = height;
    width_ = width;
    attachment_ = static_cast<AttachmentPoint>(attachment);
    contents_ = std::move(contents);
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbMText::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    // The marker that dxfInFields asks for before it reads any of this class's groups; the two
    // strings must be the same.
    filer->writeString(100, "ZkDbMText");
    filer->writePoint3d(10, location_);
    filer->writeVector3d(210, normal_);
    filer->writeVector3d(11, direction_);
    filer->writeDouble(40, height_);
    filer->writeDouble(41, width_);
    filer->writeInt16(71, attachment_);
    filer->writeString(1, contents_);
    return filer->filerStatus();
}

Zkad::ErrorStatus ZkDbMText::dxfInFields(ZkDbDxfFiler* filer) {
    if (!filer) return Zkad::eNullObjectPointer;
    Zkad::ErrorStatus es = ZkDbEntity::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    if (!filer->atSubclassData("ZkDbMText")) return Zkad::eWrongSubclassMarker;
    // As in the single-line reader, groups that are absent leave the current values in place, and
    // the fields are assigned only after the whole set has passed.
    ZkGePoint3d location = location_;
    ZkGeVector3d normal = normal_, direction = direction_;
    double height = height_, width = width_;
    int64_t attachment = attachment_;
    std::string contents = contents_;
    es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
        switch (item.groupCode) {
        case 10:
            location = item.point;
            return Zkad::eOk;
        case 210:
            normal = item.point - ZkGePoint3d::kOrigin;
            return Zkad::eOk;
        case 11:
            direction = item.point - ZkGePoint3d::kOrigin;
            return Zkad::eOk;
        case 40:
            height = item.real;
            return Zkad::eOk;
        case 41:
            width = item.real;
            return Zkad::eOk;
        case 71:
            attachment = item.integer;
            return Zkad::eOk;
        case 1:
            contents = item.text;
            return Zkad::eOk;
        default:
            return Zkad::eEndOfObject;
        }
    });
    if (es != Zkad::eOk) return es;
    // The normal and direction are checked as a pair once all groups are in, so their order in the
    // input does not matter. The attachment is compared at its full width rather than through
    // attachmentFits, whose int parameter could narrow 4294967297 to 1.
    if (!normalFits(normal) || !directionFits(direction, normal) || !heightFits(height) ||
        !(width >= 0.0 && std::isfinite(width)) || attachment < 1 || attachment > 9)
        return Zkad::eInvalidInput;
    location_ = location;
    normal_ = normal;
    direction_ = direction;
    height_ = height;
    width_ = width;
    attachment_ = static_cast<AttachmentPoint>(attachment);
    contents_ = std::move(contents);
    return Zkad::eOk;
}

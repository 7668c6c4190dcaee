#pragma once

#include "zk/db/entity.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <string>
#include <vector>

// Without font metrics a character is taken to be this many text heights wide: the extents of
// text, and where an MText line starts, are estimates from it.
constexpr double kZkDbCharWidthFactor = 0.6;

// Single-line text: a string on a baseline from a position, turned by a rotation about the
// normal from the plane's x axis (the perpendicular-vector rule), of a height, its characters
// slanted by an oblique angle. A justification other than left on the baseline places the text
// by its alignment point instead: adjustAlignment moves the position so that the point named by
// the horizontal and vertical modes of the (slanted) text box lies on the alignment point.
//
// Setters need the text open for write (eWasNotOpen); a height that is not positive and finite,
// a rotation or position that is not finite, a zero normal, an oblique angle not within 85
// degrees of upright and a mode outside its list are refused (3).
class ZkDbText : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(ZkDbText);

public:
    ZkDbText() = default;
    ZkDbText(const ZkGePoint3d& position, const std::string& text, double height = 0.2,
             double rotation = 0.0)
        : position_(position), rotation_(rotation), height_(height), text_(text) {}

    const ZkGePoint3d& position() const { return position_; }
    Zkad::ErrorStatus setPosition(const ZkGePoint3d& position);
    const ZkGeVector3d& normal() const { return normal_; }
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    double rotation() const { return rotation_; }
    Zkad::ErrorStatus setRotation(double rotation);
    double height() const { return height_; }
    Zkad::ErrorStatus setHeight(double height);
    const std::string& textString() const { return text_; }
    Zkad::ErrorStatus setTextString(const std::string& text);
    // The slant of the characters from upright, radians in [-85, 85] degrees; an angle given
    // in [275, 360) degrees is taken as its negative equivalent.
    double oblique() const { return oblique_; }
    Zkad::ErrorStatus setOblique(double oblique);
    // Horizontal modes: 0 left, 1 centre, 2 right, 4 middle (centred both ways; the vertical
    // mode is then not used). Vertical modes: 0 baseline, 1 bottom (the baseline: no descent
    // is measured), 2 middle, 3 top.
    enum HorizontalMode : std::int16_t {
        kHorzLeft = 0,
        kHorzCenter = 1,
        kHorzRight = 2,
        kHorzMid = 4
    };
    enum VerticalMode : std::int16_t { kVertBase = 0, kVertBottom = 1, kVertMid = 2, kVertTop = 3 };
    HorizontalMode horizontalMode() const { return horizontalMode_; }
    Zkad::ErrorStatus setHorizontalMode(HorizontalMode mode);
    VerticalMode verticalMode() const { return verticalMode_; }
    Zkad::ErrorStatus setVerticalMode(VerticalMode mode);
    const ZkGePoint3d& alignmentPoint() const { return alignment_; }
    Zkad::ErrorStatus setAlignmentPoint(const ZkGePoint3d& point);
    // Places the text by its alignment point (left on the baseline: the alignment point is
    // set to the position instead). Character widths are the fixed estimate of this host.
    Zkad::ErrorStatus adjustAlignment();
    // The baseline's direction: the plane's x axis turned by the rotation.
    ZkGeVector3d direction() const;

    // One text primitive; nothing for an empty string.
    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // A rigid motion with a uniform scale, mirrored or not (150 otherwise). The height scales;
    // under a mirror the baseline follows and the text stays readable.
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    // The box from the baseline up one height, estimated with kZkDbCharWidthFactor.
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // DWG: the entity's part, position, normal, rotation, height, string, oblique, horizontal
    // and vertical modes (Int16), alignment point. DXF: group 100 "ZkDbText", 10 the position,
    // 210 the normal, 50 the rotation, 40 the height, 1 the string, 51 the oblique angle, 72
    // and 73 the modes, 11 the alignment point. Values the setters refuse are refused.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    ZkGePoint3d position_;
    ZkGeVector3d normal_ = ZkGeVector3d::kZAxis;
    double rotation_ = 0.0;
    double height_ = 0.2;
    std::string text_;
    double oblique_ = 0.0;
    HorizontalMode horizontalMode_ = kHorzLeft;
    VerticalMode verticalMode_ = kVertBase;
    ZkGePoint3d alignment_;
};

// Multi-line text: contents whose lines are split at "\P" or a line feed, placed about a
// location by an attachment (1 top left, 2 top centre, 3 top right, 4 to 6 middle, 7 to 9
// bottom), along a direction in the plane of the normal, of a text height; a width of 0 means no
// wrapping (no width wraps here: lines break only where the contents say).
//
// Setters need the text open for write (eWasNotOpen); a height not positive and finite, a
// negative or non-finite width, an attachment outside 1 to 9, a zero normal or direction and a
// direction along the normal are refused (3).
class ZkDbMText : public ZkDbEntity {
    ZK_RX_DECLARE_MEMBERS(ZkDbMText);

public:
    enum AttachmentPoint : std::int16_t {
        kTopLeft = 1,
        kTopCenter = 2,
        kTopRight = 3,
        kMiddleLeft = 4,
        kMiddleCenter = 5,
        kMiddleRight = 6,
        kBottomLeft = 7,
        kBottomCenter = 8,
        kBottomRight = 9,
    };
    // Baseline to baseline, in text heights.
    static constexpr double kLineSpacing = 5.0 / 3.0;

    const ZkGePoint3d& location() const { return location_; }
    Zkad::ErrorStatus setLocation(const ZkGePoint3d& location);
    const ZkGeVector3d& normal() const { return normal_; }
    Zkad::ErrorStatus setNormal(const ZkGeVector3d& normal);
    const ZkGeVector3d& direction() const { return direction_; }
    Zkad::ErrorStatus setDirection(const ZkGeVector3d& direction);
    double textHeight() const { return height_; }
    Zkad::ErrorStatus setTextHeight(double height);
    double width() const { return width_; }
    Zkad::ErrorStatus setWidth(double width);
    AttachmentPoint attachment() const { return attachment_; }
    Zkad::ErrorStatus setAttachment(AttachmentPoint attachment);
    const std::string& contents() const { return contents_; }
    Zkad::ErrorStatus setContents(const std::string& contents);

    // One text primitive per non-empty line, each line's start estimated with
    // kZkDbCharWidthFactor for centred and right attachments.
    bool worldDraw(ZkGiWorldDraw* wd) const override;
    // As single-line text: uniform only (150 otherwise).
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& transform) override;
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;

    // DWG: the entity's part, location, normal, direction, height, width, attachment (Int16),
    // contents. DXF: group 100 "ZkDbMText", 10 the location, 210 the normal, 11 the direction,
    // 40 the height, 41 the width, 71 the attachment, 1 the contents.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

private:
    struct Line {
        ZkGePoint3d start;
        std::string text;
    };
    std::vector<Line> layoutLines() const;

    ZkGePoint3d location_;
    ZkGeVector3d normal_ = ZkGeVector3d::kZAxis;
    ZkGeVector3d direction_ = ZkGeVector3d::kXAxis;
    double height_ = 0.2;
    double width_ = 0.0;
    AttachmentPoint attachment_ = kTopLeft;
    std::string contents_;
};

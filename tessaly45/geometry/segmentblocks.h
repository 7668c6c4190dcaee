#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <cstdint>

class TevDrawContext;
class ZkGeCurve3d;

// What the drawing of a custom segment block reads of its record: the block definition and the
// placement fields, and the colour of the display component the record is. The record class
// (a display component kept in a run's display properties) hands these over when it draws.
//
// Flag word: bit 0 fit along the path, bit 1 fit to the width, bit 2 fit to the height; bits 3,
// 4, 5 mirror in x, y, z; bits 6 and 7 the place along the path (bit 6: the middle, else bit 7:
// the end, else the start); bits 8 and 9 the side (bit 8: half the width to the negative side,
// bit 9: to the positive side, neither: centred); bits 10 and 11 the height (bit 10: half the
// height up, bit 11: down, neither: centred); bit 12 keep proportions; bit 13 repeat.
struct TevbCustomSegmentBlockData {
    static constexpr uint16_t kFitToLength = 0x0001;
    static constexpr uint16_t kFitToWidth = 0x0002;
    static constexpr uint16_t kFitToHeight = 0x0004;
    static constexpr uint16_t kMirrorX = 0x0008;
    static constexpr uint16_t kMirrorY = 0x0010;
    static constexpr uint16_t kMirrorZ = 0x0020;
    static constexpr uint16_t kAlongMiddle = 0x0040;
    static constexpr uint16_t kAlongEnd = 0x0080;
    static constexpr uint16_t kAcrossNegative = 0x0100;
    static constexpr uint16_t kAcrossPositive = 0x0200;
    static constexpr uint16_t kUpPositive = 0x0400;
    static constexpr uint16_t kUpNegative = 0x0800;
    static constexpr uint16_t kProportional = 0x1000;
    static constexpr uint16_t kRepeat = 0x2000;

    ZkDbObjectId blockId;
    uint16_t flags = 0;
    ZkGeVector3d offset;      // x along the path, y across it, z up
    double startInset = 0.0;  // kept free at the path's start
    double endInset = 0.0;    // kept free at the path's end
    double spacing = 0.0;     // gap between repeated copies
    int16_t colorIndex = 256; // of the display component: 0 by block, 256 by layer
};

// The most copies a repeated block draws. Stored spacings and block sizes are not bounded below,
// and a step so small against the path that it would take more copies draws one copy instead.
constexpr long kTevbMaxSegmentBlockCopies = 10000;

// The frame at arc length `distance` from the start of the curve's interval: the point, the unit
// tangent, and two perpendiculars built against up: side = unit (up x tangent) and normal =
// unit up; when the tangent runs along up, normal = a unit perpendicular of the tangent and side
// = unit (normal x tangent).
void tevbFrameAtLengthOnCurve(double distance, const ZkGeCurve3d& curve, const ZkGeVector3d& up,
                              ZkGePoint3d& point, ZkGeVector3d& tangent, ZkGeVector3d& side,
                              ZkGeVector3d& normal);

// Draws the record's block along the curve (path length L): nothing without a block or when it
// does not open.
//
// - Size of the block (for fitting, repeating and mirroring): the box of its points on layer
//   "defpoints" (ignoring case) when it has two or more, else its geometric extents.
// - A single copy sits at offset.x along the path, moved by offset.y along the side and
//   offset.z along the normal; the place along (end: + L, middle: + L/2), the side (+- width/2)
//   and the height (+- height/2) codes move it further.
// - Repeated copies use the offset as stored: the first at offset.x + start inset, then one each
//   block length plus spacing while the position stays within L - end inset (a position on it
//   within the rounding of the measured L included). The offset's x counts once. A step of no
//   length, or more than kTevbMaxSegmentBlockCopies copies, draws one.
// - Fitting: along the path the free length (L less both insets) over the block length; with
//   repeat the n whole copies that fit are stretched to fill it, and just those n are drawn.
//   Across, width over the block's y size; up, height over its z size; keeping proportions uses
//   the length factor across (or the width factor along). A factor of 0 is taken as 1.
// - A mirrored axis of some size is flipped within the block's box (min + max - x), so the
//   block stays where it was.
// - Each copy is placed in the frame at its position (axes tangent, side, normal), fitted and
//   mirrored, and drawn entity by entity when the colour is neither by block nor by layer, else
//   as the whole block.
void tevbDrawCustomSegmentBlock(TevDrawContext* ctx, const TevbCustomSegmentBlockData& block,
                                const ZkGeCurve3d& path, const ZkGeVector3d& up, double width,
                                double height);

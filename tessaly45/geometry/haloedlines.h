#pragma once

#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>
#include <vector>

// One projected polyline of a haloed-line view: points on the view plane, one depth per point
// (the signed distance of the 3d point from that plane, positive towards the viewer), a flag
// word, the directions of the lines that cross it at its ends and, for an arc, its centre.
class TevbHaloedLine {
public:
    enum Flag : int32_t { kEdgeLine = 8, kArc = 16 };

    TevbHaloedLine() = default;
    virtual ~TevbHaloedLine() = default;

    int pointCount() const { return static_cast<int>(points_.size()); }
    // Point i; the origin when i is out of range.
    ZkGePoint3d getPointAt(int i) const;
    // Depth i; 0 when i is out of range.
    double getDepthAt(int i) const;
    const std::vector<ZkGePoint3d>& points() const { return points_; }
    const std::vector<double>& depths() const { return depths_; }
    void setPoints(const std::vector<ZkGePoint3d>& points) { points_ = points; }
    void setDepths(const std::vector<double>& depths) { depths_ = depths; }
    void reversePoints();
    void reverseDepths();

    int32_t flags() const { return flags_; }
    void setFlags(int32_t flags) { flags_ = flags; }
    // Bit 3: the line comes from a solid body's edges.
    void setFlag3(bool on) { setBit(kEdgeLine, on); }
    // Bit 4: the line is a circular arc about its reference point.
    void setFlag4(bool on) { setBit(kArc, on); }

    const ZkGePoint3d& getReferencePoint() const { return referencePoint_; }
    // True when the point changed.
    bool setReferencePoint(const ZkGePoint3d& point);
    const ZkGeVector3d& getDirection1() const { return direction1_; }
    const ZkGeVector3d& getDirection2() const { return direction2_; }

private:
    void setBit(int32_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }

    std::vector<ZkGePoint3d> points_;
    std::vector<double> depths_;
    int32_t flags_ = 0;
    ZkGeVector3d direction1_;
    ZkGeVector3d direction2_;
    ZkGePoint3d referencePoint_;
};

// The haloed lines of one object for one view: the lines for display (first list) and its
// outline lines (second list). The set owns every line in it.
class TevbHaloedLines {
public:
    TevbHaloedLines() = default;
    virtual ~TevbHaloedLines() = default;
    TevbHaloedLines(const TevbHaloedLines&) = delete;
    TevbHaloedLines& operator=(const TevbHaloedLines&) = delete;

    int lineCount() const { return static_cast<int>(lines_.size()); }
    int otherLineCount() const { return static_cast<int>(otherLines_.size()); }
    // Entry i; null when out of range.
    TevbHaloedLine* lineAt(int i) const;
    TevbHaloedLine* otherLineAt(int i) const;

    // These take ownership of the line.
    void appendLine(TevbHaloedLine* line);
    void appendOtherLine(TevbHaloedLine* line);
    // Puts the line next to the first line whose end meets one of its ends, turned round when
    // it must be to continue that line; appends it when none meets it. Answers true.
    bool insertLineChained(TevbHaloedLine* line);
    bool insertOtherLineChained(TevbHaloedLine* line);
    void deleteAllLines();

private:
    using LineList = std::vector<std::unique_ptr<TevbHaloedLine>>;
    static void insertChained(LineList& list, TevbHaloedLine* line);

    LineList lines_;
    LineList otherLines_;
};

#include "tessaly45/geometry/haloedlines.h"

#include "zk/ge/tol.h"

#include <algorithm>
#include <cmath>

// --- one line -------------------------------------------------------------------------------

ZkGePoint3d TevbHaloedLine::getPointAt(int i) const {
    if (i < 0 || i >= pointCount()) return ZkGePoint3d::kOrigin;
    return points_[static_cast<size_t>(i)];
}

bool TevbHaloedLine::getPoints(std::vector<ZkGePoint3d>& out) const {
    if (points_.empty()) return false;
    out = points_;
    return true;
}

bool TevbHaloedLine::appendPoint(const ZkGePoint3d& point) {
    points_.push_back(point);
    return true;
}

void TevbHaloedLine::setPointAt(int i, const ZkGePoint3d& point) {
    if (i < 0 || i > pointCount()) return;
    if (i == pointCount())
        points_.push_back(point);
    else
        points_[static_cast<size_t>(i)] = point;
}

bool TevbHaloedLine::removePointAt(int i) {
    if (i < 0 || i >= pointCount()) return false;
    points_.erase(points_.begin() + i);
    return true;
}

bool TevbHaloedLine::containsPoint(const ZkGePoint3d& point) const {
    return std::any_of(points_.begin(), points_.end(),
                       [&](const ZkGePoint3d& p) { return p.isEqualTo(point); });
}

void TevbHaloedLine::reversePoints() {
    std::reverse(points_.begin(), points_.end());
}

double TevbHaloedLine::getDepthAt(int i) const {
    if (i < 0 || i >= depthCount()) return 0.0;
    return depths_[static_cast<size_t>(i)];
}

void TevbHaloedLine::setParameterAt(int i, double depth) {
    if (i < 0 || i > depthCount()) return;
    if (i == depthCount())
        depths_.push_back(depth);
    else
        depths_[static_cast<size_t>(i)] = depth;
}

bool TevbHaloedLine::appendDepth(double depth) {
    depths_.push_back(depth);
    return true;
}

bool TevbHaloedLine::removeDepthAt(int i) {
    if (i < 0 || i >= depthCount()) return false;
    depths_.erase(depths_.begin() + i);
    return true;
}

bool TevbHaloedLine::getDepths(std::vector<double>& out) const {
    if (depths_.empty()) return false;
    out = depths_;
    return true;
}

void TevbHaloedLine::reverseDepths() {
    std::reverse(depths_.begin(), depths_.end());
}

bool TevbHaloedLine::setDirection1(const ZkGeVector3d& v) {
    if (v == direction1_) return false;
    direction1_ = v;
    return true;
}

bool TevbHaloedLine::setDirection2(const ZkGeVector3d& v) {
    if (v == direction2_) return false;
    direction2_ = v;
    return true;
}

bool TevbHaloedLine::setReferencePoint(const ZkGePoint3d& point) {
    if (point == referencePoint_) return false;
    referencePoint_ = point;
    return true;
}

void TevbHaloedLine::copyFrom(const TevbHaloedLine& other) {
    if (&other == this) return;
    points_ = other.points_;
    depths_ = other.depths_;
    flags_ = other.flags_;
    direction1_ = other.direction1_;
    direction2_ = other.direction2_;
    referencePoint_ = other.referencePoint_;
}

void TevbHaloedLine::reset() {
    points_.clear();
    depths_.clear();
    flags_ = 0;
    direction1_ = ZkGeVector3d();
    direction2_ = ZkGeVector3d();
    referencePoint_ = ZkGePoint3d::kOrigin;
}

// --- the set --------------------------------------------------------------------------------

TevbHaloedLines::TevbHaloedLines() {
    setViewDirection(ZkGeVector3d::kZAxis);
}

TevbHaloedLine* TevbHaloedLines::lineAt(int i) const {
    return i >= 0 && i < lineCount() ? lines_[static_cast<size_t>(i)].get() : nullptr;
}

TevbHaloedLine* TevbHaloedLines::otherLineAt(int i) const {
    return i >= 0 && i < otherLineCount() ? otherLines_[static_cast<size_t>(i)].get() : nullptr;
}

void TevbHaloedLines::appendLine(TevbHaloedLine* line) {
    lines_.emplace_back(line);
}

void TevbHaloedLines::appendOtherLine(TevbHaloedLine* line) {
    otherLines_.emplace_back(line);
}

namespace {

bool insertAt(std::vector<std::unique_ptr<TevbHaloedLine>>& list, int i, TevbHaloedLine* line) {
    std::unique_ptr<TevbHaloedLine> owned(line);
    if (i < 0 || i > static_cast<int>(list.size())) return false;
    list.insert(list.begin() + i, std::move(owned));
    return true;
}

std::unique_ptr<TevbHaloedLine> copyOf(const TevbHaloedLine& line) {
    auto copy = std::make_unique<TevbHaloedLine>();
    copy->copyFrom(line);
    return copy;
}

} // namespace

bool TevbHaloedLines::insertLineAt(int i, TevbHaloedLine* line) {
    return insertAt(lines_, i, line);
}

bool TevbHaloedLines::insertOtherLineAt(int i, TevbHaloedLine* line) {
    return insertAt(otherLines_, i, line);
}

bool TevbHaloedLines::insertLineChained(TevbHaloedLine* line) {
    insertChained(lines_, line);
    return true;
}

bool TevbHaloedLines::insertOtherLineChained(TevbHaloedLine* line) {
    insertChained(otherLines_, line);
    return true;
}

void TevbHaloedLines::removeLineAt(int i) {
    if (i >= 0 && i < lineCount()) lines_.erase(lines_.begin() + i);
}

void TevbHaloedLines::deleteAllLines() {
    lines_.clear();
    otherLines_.clear();
}

void TevbHaloedLines::deleteOtherLines() {
    otherLines_.clear();
}

void TevbHaloedLines::insertChained(LineList& list, TevbHaloedLine* line) {
    std::unique_ptr<TevbHaloedLine> owned(line);
    if (!line || line->pointCount() == 0) {
        list.push_back(std::move(owned));
        return;
    }
    const ZkGePoint3d start = line->points().front(), end = line->points().back();
    auto turnRound = [line] {
        line->reversePoints();
        line->reverseDepths();
    };
    for (auto it = list.begin(); it != list.end(); ++it) {
        const TevbHaloedLine* other = it->get();
        if (!other || other->pointCount() == 0) continue;
        const ZkGePoint3d s = other->points().front(), e = other->points().back();
        if (s.isEqualTo(end)) {
            list.insert(it, std::move(owned));
            return;
        }
        if (s.isEqualTo(start)) {
            turnRound();
            list.insert(it, std::move(owned));
            return;
        }
        if (e.isEqualTo(start)) {
            list.insert(it + 1, std::move(owned));
            return;
        }
        if (e.isEqualTo(end)) {
            turnRound();
            list.insert(it + 1, std::move(owned));
            return;
        }
    }
    list.push_back(std::move(owned));
}

void TevbHaloedLines::copyFrom(const TevbHaloedLines& other) {
    if (&other == this) return;
    deleteAllLines();
    for (const auto& line : other.lines_)
        if (line) lines_.push_back(copyOf(*line));
    for (const auto& line : other.otherLines_)
        if (line) otherLines_.push_back(copyOf(*line));
    if (!other.points_.empty()) points_ = other.points_;
    view_ = other.view_;
    xDirection_ = other.xDirection_;
    worldToPlane_ = other.worldToPlane_;
    halfWidth_ = other.halfWidth_;
    flags_ = other.flags_;
}

bool TevbHaloedLines::copyOtherLinesToOther(TevbHaloedLines& target) const {
    if (otherLines_.empty()) return false;
    for (const auto& line : otherLines_)
        if (line) target.otherLines_.push_back(copyOf(*line));
    return true;
}

bool TevbHaloedLines::copyOtherLinesToFirst(TevbHaloedLines& target) const {
    if (otherLines_.empty()) return false;
    for (const auto& line : otherLines_)
        if (line) target.lines_.push_back(copyOf(*line));
    return true;
}

void TevbHaloedLines::setViewDirection(const ZkGeVector3d& v) {
    view_ = v;
    worldToPlane_ = ZkGeMatrix3d::worldToPlane(v);
    xDirection_ = ZkGeVector3d(worldToPlane_(0, 0), worldToPlane_(0, 1), worldToPlane_(0, 2));
}

void TevbHaloedLines::setPoint(const ZkGePoint3d& point) {
    points_.assign(1, point);
}

ZkGePoint3d TevbHaloedLines::pointAt(int i) const {
    if (i < 0 || i >= pointCount()) return ZkGePoint3d::kOrigin;
    return points_[static_cast<size_t>(i)];
}

bool TevbHaloedLines::getPoints(std::vector<ZkGePoint3d>& out) const {
    if (points_.empty()) return false;
    out = points_;
    return true;
}

void TevbHaloedLines::getExtents(ZkGePoint3d& minimum, ZkGePoint3d& maximum) const {
    if (lines_.empty()) return;
    minimum = ZkGePoint3d(1e12, 1e12, 1e12);
    maximum = ZkGePoint3d(-1e12, -1e12, -1e12);
    for (const auto& line : lines_) {
        if (!line) continue;
        for (const ZkGePoint3d& p : line->points()) {
            minimum = ZkGePoint3d(std::min(minimum.x, p.x), std::min(minimum.y, p.y),
                                  std::min(minimum.z, p.z));
            maximum = ZkGePoint3d(std::max(maximum.x, p.x), std::max(maximum.y, p.y),
                                  std::max(maximum.z, p.z));
        }
    }
}

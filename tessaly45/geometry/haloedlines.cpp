#include "tessaly45/geometry/haloedlines.h"

#include <algorithm>

ZkGePoint3d TevbHaloedLine::getPointAt(int i) const {
    if (i < 0 || i >= pointCount()) return ZkGePoint3d::kOrigin;
    return points_[i];
}

double TevbHaloedLine::getDepthAt(int i) const {
    if (i < 0 || i >= static_cast<int>(depths_.size())) return 0.0;
    return depths_[i];
}

void TevbHaloedLine::reversePoints() {
    std::reverse(points_.begin(), points_.end());
}

void TevbHaloedLine::reverseDepths() {
    std::reverse(depths_.begin(), depths_.end());
}

bool TevbHaloedLine::setReferencePoint(const ZkGePoint3d& point) {
    if (point == referencePoint_) return false;
    referencePoint_ = point;
    return true;
}

TevbHaloedLine* TevbHaloedLines::lineAt(int i) const {
    return i >= 0 && i < lineCount() ? lines_[i].get() : nullptr;
}

TevbHaloedLine* TevbHaloedLines::otherLineAt(int i) const {
    return i >= 0 && i < otherLineCount() ? otherLines_[i].get() : nullptr;
}

void TevbHaloedLines::appendLine(TevbHaloedLine* line) {
    lines_.emplace_back(line);
}

void TevbHaloedLines::appendOtherLine(TevbHaloedLine* line) {
    otherLines_.emplace_back(line);
}

bool TevbHaloedLines::insertLineChained(TevbHaloedLine* line) {
    insertChained(lines_, line);
    return true;
}

bool TevbHaloedLines::insertOtherLineChained(TevbHaloedLine* line) {
    insertChained(otherLines_, line);
    return true;
}

void TevbHaloedLines::deleteAllLines() {
    lines_.clear();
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

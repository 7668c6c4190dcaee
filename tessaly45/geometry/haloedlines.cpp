/*
 * Keeps runs of points with a depth per point, and sets that own two separate lists of such lines
 * together with the view they are seen along. A caller creates a line, fills its points and depths
 * index by index, and hands it to a set, which owns it from then on. Lines go in at the end, at an
 * index, or chained, where the set looks for an entry sharing an end point and may reverse the new
 * line to fit. Index access goes through shared bounds checks, so an index outside a list gives a
 * fallback, a null or no change. Copying between sets duplicates the lines, so no two sets share
 * one.
 */
#include "tessaly45/geometry/haloedlines.h"

#include "zk/ge/tol.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <cmath>

namespace {

template <class T> bool isIndexOf(const std::vector<T>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size());
}

// The value at i of the list; fallback when i is outside it.
template <class T> T valueAtOr(const std::vector<T>& list, int i, const T& fallback) {
    return isIndexOf(list, i) ? list[static_cast<size_t>(i)] : fallback;
}

// Replaces the value at i, or appends it when i is the list's size; nothing for any other i.
template <class T> void setOrAppend(std::vector<T>& list, int i, const T& value) {
    if (isIndexOf(list, i))
        list[static_cast<size_t>(i)] = value;
    else if (i == static_cast<int>(list.size()))
        list.push_back(value);
}

// Removes the value at i; false when i is outside the list.
template <class T> bool eraseAt(std::vector<T>& list, int i) {
    if (!isIndexOf(list, i)) return false;
    list.erase(list.begin() + i);
    return true;
}

// A copy of the list in out; false, with out as it was, when the list is empty.
template <class T> bool copyUnlessEmpty(const std::vector<T>& list, std::vector<T>& out) {
    if (list.empty()) return false;
    out = list;
    return true;
}

// Sets the field to value; false when it held that value already.
template <class T> bool changeTo(T& field, const T& value) {
    if (value == field) return false;
    field = value;
    return true;
}

} // namespace

// --- one line -------------------------------------------------------------------------------

ZkGePoint3d TevbHaloedLine::getPointAt(int i) const {
    return valueAtOr(points_, i, ZkGePoint3d::kOrigin);
}

bool TevbHaloedLine::getPoints(std::vector<ZkGePoint3d>& out) const {
    return copyUnlessEmpty(points_, out);
}

// Points and depths are separate lists matched by index alone, so a caller that adds, removes or
// reverses one must do the same to the other.
bool TevbHaloedLine::appendPoint(const ZkGePoint3d& point) {
    points_.push_back(point);
    return true;
}

void TevbHaloedLine::setPointAt(int i, const ZkGePoint3d& point) {
    setOrAppend(points_, i, point);
}

bool TevbHaloedLine::removePointAt(int i) {
    return eraseAt(points_, i);
}

// Compares against the stored points only: a position partway along a segment between two of them
// is not found.
bool TevbHaloedLine::containsPoint(const ZkGePoint3d& point) const {
    return std::any_of(points_.begin(), points_.end(),
                       [&](const ZkGePoint3d& p) { return zkgeSamePoint(p, point); });
}

void TevbHaloedLine::reversePoints() {
    std::reverse(points_.begin(), points_.end());
}

// The fallback of 0.0 looks the same as a stored depth of 0, so a caller that must tell them apart
// has to check the index first.
double TevbHaloedLine::getDepthAt(int i) const {
    return valueAtOr(depths_, i, 0.0);
}

void TevbHaloedLine::setParameterAt(int i, double depth) {
    setOrAppend(depths_, i, depth);
}

bool TevbHaloedLine::appendDepth(double depth) {
    depths_.push_back(depth);
    return true;
}

bool TevbHaloedLine::removeDepthAt(int i) {
    return eraseAt(depths_, i);
}

bool TevbHaloedLine::getDepths(std::vector<double>& out) const {
    return copyUnlessEmpty(depths_, out);
}

void TevbHaloedLine::reverseDepths() {
    std::reverse(depths_.begin(), depths_.end());
}

bool TevbHaloedLine::setDirection1(const ZkGeVector3d& v) {
    return changeTo(direction1_, v);
}

bool TevbHaloedLine::setDirection2(const ZkGeVector3d& v) {
    return changeTo(direction2_, v);
}

bool TevbHaloedLine::setReferencePoint(const ZkGePoint3d& point) {
    return changeTo(referencePoint_, point);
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

// The set keeps ownership of the line returned. Null means an index outside the list or an entry
// that is itself null, which appending a null line creates.
TevbHaloedLine* TevbHaloedLines::lineAt(int i) const {
    return i >= 0 && i < lineCount() ? lines_[static_cast<size_t>(i)].get() : nullptr;
}

TevbHaloedLine* TevbHaloedLines::otherLineAt(int i) const {
    return i >= 0 && i < otherLineCount() ? otherLines_[static_cast<size_t>(i)].get() : nullptr;
}

// Takes ownership: the line must come from new, belong to no other set, and not be deleted by the
// caller.
void TevbHaloedLines::appendLine(TevbHaloedLine* line) {
    lines_.emplace_back(line);
}

void TevbHaloedLines::appendOtherLine(TevbHaloedLine* line) {
    otherLines_.emplace_back(line);
}

namespace {

bool insertAt(std::vector<std::unique_ptr<TevbHaloedLine>>& list, int i, TevbHaloedLine* line) {
    // Owned before the index is tested, so a refused line is deleted here and the caller's pointer
    // is dead after false too. An index equal to the size appends.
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

// Deletes the line as well, so pointers to it from lineAt end here, and later lines move down by
// one index.
void TevbHaloedLines::removeLineAt(int i) {
    eraseAt(lines_, i);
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
    // A null line or one without points has no ends to match, so it goes to the back of the list
    // as it is.
    if (!line || line->pointCount() == 0) {
        list.push_back(std::move(owned));
        return;
    }
    // Copies of the ends as they were handed in; the first entry that matches decides the place,
    // and the entries already there are never reordered or turned.
    const ZkGePoint3d start = line->points().front(), end = line->points().back();
    // Both lists are reversed together so that each depth stays with its point.
    auto turnRound = [line] {
        line->reversePoints();
        line->reverseDepths();
    };
    for (auto it = list.begin(); it != list.end(); ++it) {
        const TevbHaloedLine* other = it->get();
        if (!other || other->pointCount() == 0) continue;
        const ZkGePoint3d s = other->points().front(), e = other->points().back();
        // New line (0,0) to (1,0), entry (1,0) to (2,0): the new line leads into the entry and
        // goes just before it.
        if (zkgeSamePoint(s, end)) {
            list.insert(it, std::move(owned));
            return;
        }
        // Both start at the same point: a new line (1,0) to (0,0) is turned into (0,0) to (1,0)
        // and then leads into an entry starting at (1,0).
        if (zkgeSamePoint(s, start)) {
            turnRound();
            list.insert(it, std::move(owned));
            return;
        }
        // The entry leads into the new line: (2,0) to (3,0) goes just after (1,0) to (2,0).
        if (zkgeSamePoint(e, start)) {
            list.insert(it + 1, std::move(owned));
            return;
        }
        // Both end at the same point: (3,0) to (2,0) is turned and then follows an entry ending at
        // (2,0).
        if (zkgeSamePoint(e, end)) {
            turnRound();
            list.insert(it + 1, std::move(owned));
            return;
        }
    }
    list.push_back(std::move(owned));
}

void TevbHaloedLines::copyFrom(const TevbHaloedLines& other) {
    // Without this test a set copied onto itself would delete its own lines before reading them.
    if (&other == this) return;
    deleteAllLines();
    // Null entries are left out, so a line's index in the copy can be lower than in the source.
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

// The copies are added after the lines the target already has, and this set keeps its own.
bool TevbHaloedLines::copyOtherLinesToFirst(TevbHaloedLines& target) const {
    if (otherLines_.empty()) return false;
    for (const auto& line : otherLines_)
        if (line) target.lines_.push_back(copyOf(*line));
    return true;
}

void TevbHaloedLines::setViewDirection(const ZkGeVector3d& v) {
    view_ = v;
    worldToPlane_ = ZkGeMatrix3d::worldToPlane(v);
    // The first row of the matrix gives a world vector's x in the plane, so it is the plane's x
    // axis in world coordinates. It must be read after the matrix is set. Lines already stored are
    // not projected again.
    xDirection_ = ZkGeVector3d(worldToPlane_(0, 0), worldToPlane_(0, 1), worldToPlane_(0, 2));
}

void TevbHaloedLines::setPoint(const ZkGePoint3d& point) {
    // Replaces the whole list, leaving this one point at index 0.
    points_.assign(1, point);
}

ZkGePoint3d TevbHaloedLines::pointAt(int i) const {
    return valueAtOr(points_, i, ZkGePoint3d::kOrigin);
}

bool TevbHaloedLines::getPoints(std::vector<ZkGePoint3d>& out) const {
    return copyUnlessEmpty(points_, out);
}

void TevbHaloedLines::getExtents(ZkGePoint3d& minimum, ZkGePoint3d& maximum) const {
    // With no lines the caller's values stay untouched. Lines that hold no points leave the
    // inverted start box, minimum 1e12 above maximum -1e12. The other lines do not count towards
    // the box.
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

#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>
#include <vector>

class TevbAcisBody;
class ZkDbDatabase;
class ZkGeCurve3d;
class ZkDbObjectId;

// One projected polyline of a haloed-line view: points on the view plane, one depth per point
// (the signed distance of the 3d point from that plane, positive towards the viewer), a flag
// word, the directions of the nearer lines that cross it at its ends and, for an arc, its
// centre.
class TevbHaloedLine {
public:
    enum Flag : int32_t {
        kHidden = 1,
        kTrimsStart = 2,
        kTrimsEnd = 4,
        kEdgeLine = 8,
        kArc = 16,
        kVisited = 32
    };

    TevbHaloedLine() = default;
    virtual ~TevbHaloedLine() = default;

    int pointCount() const { return static_cast<int>(points_.size()); }
    int depthCount() const { return static_cast<int>(depths_.size()); }
    // Point i; the origin when i is out of range.
    ZkGePoint3d getPointAt(int i) const;
    // Address of the first point; null when the line has none.
    const ZkGePoint3d* pointData() const { return points_.empty() ? nullptr : points_.data(); }
    // Copies the points; false when there are none.
    bool getPoints(std::vector<ZkGePoint3d>& out) const;
    const std::vector<ZkGePoint3d>& points() const { return points_; }
    void setPoints(const std::vector<ZkGePoint3d>& points) { points_ = points; }
    bool appendPoint(const ZkGePoint3d& point);
    // Replaces point i; appends when i is the count; ignores any index beyond.
    void setPointAt(int i, const ZkGePoint3d& point);
    // False when i is not a point index.
    bool removePointAt(int i);
    bool containsPoint(const ZkGePoint3d& point) const;
    void reversePoints();

    // Depth i; 0 when i is out of range.
    double getDepthAt(int i) const;
    // Replaces depth i; appends when i is the count; ignores any index beyond.
    void setParameterAt(int i, double depth);
    bool appendDepth(double depth);
    bool removeDepthAt(int i);
    bool getDepths(std::vector<double>& out) const;
    const std::vector<double>& depths() const { return depths_; }
    void setDepths(const std::vector<double>& depths) { depths_ = depths; }
    void reverseDepths();

    int32_t flags() const { return flags_; }
    void setFlags(int32_t flags) { flags_ = flags; }
    // Hidden behind the outline of a nearer object.
    bool isFlag0Set() const { return (flags_ & kHidden) != 0; }
    void setFlag0(bool on) { setBit(kHidden, on); }
    // The start or the end is shortened by the halo gap.
    bool trimsStart() const { return (flags_ & kTrimsStart) != 0; }
    void setTrimsStart(bool on) { setBit(kTrimsStart, on); }
    bool trimsEnd() const { return (flags_ & kTrimsEnd) != 0; }
    void setTrimsEnd(bool on) { setBit(kTrimsEnd, on); }
    // Made from a body's edges or from block contents, not from the object's own curves.
    bool isEdgeLine() const { return (flags_ & kEdgeLine) != 0; }
    void setEdgeLine(bool on) { setBit(kEdgeLine, on); }
    // Made from a circular arc or circle; the reference point is its centre.
    bool hasCentre() const { return (flags_ & kArc) != 0; }
    void setHasCentre(bool on) { setBit(kArc, on); }
    // Already taken while outline lines are chained.
    bool isVisited() const { return (flags_ & kVisited) != 0; }
    void setVisited(bool on) { setBit(kVisited, on); }

    const ZkGeVector3d& getDirection1() const { return direction1_; }
    const ZkGeVector3d& getDirection2() const { return direction2_; }
    const ZkGePoint3d& getReferencePoint() const { return referencePoint_; }
    // These store only a different value and answer whether it changed.
    bool setDirection1(const ZkGeVector3d& v);
    bool setDirection2(const ZkGeVector3d& v);
    bool setReferencePoint(const ZkGePoint3d& point);

    // Takes the other's points, depths, flags, directions and centre.
    void copyFrom(const TevbHaloedLine& other);
    void reset();

private:
    void setBit(int32_t bit, bool on) { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }

    std::vector<ZkGePoint3d> points_;
    std::vector<double> depths_;
    int32_t flags_ = 0;
    ZkGeVector3d direction1_;
    ZkGeVector3d direction2_;
    ZkGePoint3d referencePoint_;
};

// One straight piece of a haloed line, with its extents and depth range, used while halos are
// computed. The piece is kept by its two end points (in view-plane coordinates when its builder
// transformed it).
class TevbHaloedLineData {
public:
    TevbHaloedLineData() = default;
    virtual ~TevbHaloedLineData() = default;

    ZkGePoint3d start, end;
    ZkGePoint3d minCorner, maxCorner;
    double sortKey = 0.0;
    int32_t owner = 0;
    int32_t lineNumber = 0;
    int32_t pieceNumber = 0;
    uint8_t removed = 0;
    uint8_t endsLine = 1;
    uint8_t candidate = 0;
    uint8_t ownerFlag = 0;
    uint8_t reversed = 0;
    double minDepth = 0.0;
    double maxDepth = 0.0;
};

// Piece records, ordered by ascending sort key; the list owns them. Steps that work on "a copy"
// of a list share the records, so marks set through one are seen through all.
using TevbHaloedLineDataList = std::vector<std::shared_ptr<TevbHaloedLineData>>;

// The haloed lines of one object for one view: the lines for display (first list) and its
// outline lines (second list), a reference point list, the view and the computation's options.
// The set owns every line in it.
class TevbHaloedLines {
public:
    enum Flag : int32_t {
        kComputed = 1,
        kBoundaryMode = 2,
        kForeignEntities = 4,
        kBlockContents = 8,
        kDropsShortLines = 16,
        kStartCapRule = 32,
        kEndCapRule = 64,
        kRaisesTestDepth = 128
    };

    TevbHaloedLines();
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
    // Inserts before entry i, appends when i is the count; false (and the line is deleted)
    // beyond.
    bool insertLineAt(int i, TevbHaloedLine* line);
    bool insertOtherLineAt(int i, TevbHaloedLine* line);
    // Puts the line next to the first line whose end meets one of its ends, turned round when
    // it must be to continue that line; appends it when none meets it. Answers true.
    bool insertLineChained(TevbHaloedLine* line);
    bool insertOtherLineChained(TevbHaloedLine* line);
    // Removes entry i of the first list and deletes it.
    void removeLineAt(int i);
    void deleteAllLines();
    void deleteOtherLines();

    // Deep copy of the other's lines, points (unless it has none), view, half width and flags;
    // the database and the transient context stay.
    void copyFrom(const TevbHaloedLines& other);
    // Appends copies of this set's second-list lines to the target's second or first list;
    // false when this second list is empty.
    bool copyOtherLinesToOther(TevbHaloedLines& target) const;
    bool copyOtherLinesToFirst(TevbHaloedLines& target) const;

    void setViewDirection(const ZkGeVector3d& v);
    ZkGeVector3d viewDirection() const { return view_; }
    ZkGeVector3d xDirection() const { return xDirection_; }
    ZkGeMatrix3d worldToPlane() const { return worldToPlane_; }

    void setPoint(const ZkGePoint3d& point);
    void addPoint(const ZkGePoint3d& point) { points_.push_back(point); }
    int pointCount() const { return static_cast<int>(points_.size()); }
    ZkGePoint3d pointAt(int i) const;
    bool getPoints(std::vector<ZkGePoint3d>& out) const;
    const std::vector<ZkGePoint3d>& points() const { return points_; }
    ZkGePoint3d firstPoint() const { return pointAt(0); }
    // Least and greatest coordinates over every first-list point; an empty first list leaves
    // the outputs as they are.
    void getExtents(ZkGePoint3d& minimum, ZkGePoint3d& maximum) const;

    double halfWidth() const { return halfWidth_; }
    void setHalfWidth(double h) { halfWidth_ = h; }
    int32_t flags() const { return flags_; }
    void setFlags(int32_t flags) { flags_ = flags; }
    bool isComputed() const { return bit(kComputed); }
    void setComputed(bool on) { setBit(kComputed, on); }
    bool isBoundaryMode() const { return bit(kBoundaryMode); }
    void setBoundaryMode(bool on) { setBit(kBoundaryMode, on); }
    bool hasForeignEntities() const { return bit(kForeignEntities); }
    void setForeignEntities(bool on) { setBit(kForeignEntities, on); }
    bool isBlockContents() const { return bit(kBlockContents); }
    void setBlockContents(bool on) { setBit(kBlockContents, on); }
    bool dropsShortLines() const { return bit(kDropsShortLines); }
    void setDropsShortLines(bool on) { setBit(kDropsShortLines, on); }
    bool hasStartCapRule() const { return bit(kStartCapRule); }
    void setStartCapRule(bool on) { setBit(kStartCapRule, on); }
    bool hasEndCapRule() const { return bit(kEndCapRule); }
    void setEndCapRule(bool on) { setBit(kEndCapRule, on); }
    bool raisesTestDepth() const { return bit(kRaisesTestDepth); }
    void setRaisesTestDepth(bool on) { setBit(kRaisesTestDepth, on); }

    ZkDbDatabase* database() const { return db_; }
    void setDatabase(ZkDbDatabase* db) { db_ = db; }
    // The draw context or entity the set is being computed for, only during a computation.
    void* transientContext() const { return context_; }
    void setTransientContext(void* context) { context_ = context; }

    // Shortens the ends marked for trimming by the drawing's halo gap. Answers true.
    bool computeHalos();
    // Halos the object's own lines against each other and rebuilds the visible pieces, as seen
    // from the first reference point, into the second list.
    void splitAtHalos();

    // Splits first-list line `index` at X on piece a (from point a to a + 1). The piece's ends
    // are given, or taken from the line. The line keeps its start and ends at X; the rest
    // becomes a new last line. True when the new line was appended.
    bool splitLineAt(int& index, int& a, const ZkGePoint3d& x, const ZkGePoint3d* pieceStart,
                     const ZkGePoint3d* pieceEnd);
    bool splitLineAtPoint(int index, const ZkGePoint3d& point);
    bool splitLinesAtPoints(const std::vector<ZkGePoint3d>& points);
    // Closes small gaps between line ends of the first or second list.
    void joinLineEnds();
    void joinOtherLineEnds();
    // Chains the second list into one polyline.
    bool joinOtherLines(std::vector<ZkGePoint3d>& points, std::vector<double>& depths) const;
    bool joinOtherLinesMarked(std::vector<ZkGePoint3d>& points, std::vector<double>& depths);

    // Lines from host curves (each deleted) placed by the transform; sampled with the
    // tolerance.
    void addCurves(std::vector<ZkGeCurve3d*>& curves, const ZkGeMatrix3d& transform,
                   double& tolerance);
    // Lines of a block definition's entities, placed by the outer and inner transforms; solids
    // are united into the accumulator. Nested references deeper than
    // kTevbMaxBlockNesting, and references to a block already being walked, give no lines and
    // mark the set as holding foreign entities. False when the id is no block definition.
    bool addBlockContents(const ZkDbObjectId& blockId, const ZkGeMatrix3d& outer,
                          const ZkGeMatrix3d& inner, double& tolerance, TevbAcisBody* accumulator,
                          uint8_t& success);

private:
    using LineList = std::vector<std::unique_ptr<TevbHaloedLine>>;
    static void insertChained(LineList& list, TevbHaloedLine* line);
    static void joinEnds(LineList& list);
    bool bit(int32_t b) const { return (flags_ & b) != 0; }
    void setBit(int32_t b, bool on) { flags_ = on ? (flags_ | b) : (flags_ & ~b); }
    bool addBlockLevel(const ZkDbObjectId& blockId, const ZkGeMatrix3d& outer,
                       const ZkGeMatrix3d& inner, double& tolerance, TevbAcisBody* accumulator,
                       uint8_t& success, std::vector<ZkDbObjectId>& chain);

    void* context_ = nullptr;
    LineList lines_;
    LineList otherLines_;
    std::vector<ZkGePoint3d> points_;
    double halfWidth_ = 0.0;
    ZkGeVector3d view_;
    ZkGeVector3d xDirection_;
    ZkGeMatrix3d worldToPlane_;
    int32_t flags_ = 0;
    ZkDbDatabase* db_ = nullptr;
};

// How deep block references inside block contents are followed.
constexpr int kTevbMaxBlockNesting = 16;

// The depth at X on the piece from P1 (depth d1) to P2 (depth d2): d1 when the depths are
// equal or X is off the piece's line.
double tevbDepthAtPoint(const ZkGePoint3d& p1, double d1, const ZkGePoint3d& p2, double d2,
                        const ZkGePoint3d& x, const ZkGeVector3d& direction);

// Adds the pieces of a line to an ordered record list; 0 when the list then holds records,
// else 3 (also for a line of fewer than two points).
Zkad::ErrorStatus tevbAddPieceRecords(TevbHaloedLineDataList& records, const TevbHaloedLine& line,
                                      int32_t& owner, int32_t& lineNumber,
                                      const ZkGeMatrix3d& matrix, bool transform,
                                      uint8_t ownerFlag);

// Halos piece `piece` of own line `lineIndex` (F, least depth t) against the candidate records
// cut from the neighbour lines of N. True when the own line was split.
bool tevbHaloOwnPiece(TevbHaloedLines& s, int lineIndex, int piece, const TevbHaloedLines& n,
                      const ZkGeVector3d& v, ZkGePoint3d fStart, ZkGePoint3d fEnd, double t,
                      TevbHaloedLineDataList records, const ZkGeMatrix3d& m, bool transform);

// Halos every piece of S's own lines, lines appended by splits included: split(lineIndex, k,
// line) halos the piece that ends at point k of the line (as it stands after earlier splits) and
// answers whether the line was split, which ends that line's walk.
template <class Split> void tevbHaloOwnLines(TevbHaloedLines& s, Split&& split) {
    for (int li = 0; li < s.lineCount(); ++li) {
        const TevbHaloedLine* l = s.lineAt(li);
        if (!l || l->pointCount() < 2) continue;
        const int count = l->pointCount();
        for (int k = 1; k < count; ++k) {
            l = s.lineAt(li);
            if (!l || k >= l->pointCount()) break;
            if (split(li, k, *l)) break;
        }
    }
}

// Whether X (depth t) lies on or inside the outline of one of the neighbours whose records are
// given, where that neighbour is nearer than t.
bool tevbIsPointHidden(const ZkGePoint3d& x, double t, TevbHaloedLineDataList records,
                       int neighbourCount, const ZkGeVector3d& v);

// Adds a neighbour's outline lines (its second list) to N's first list and their pieces to R,
// with the neighbour's running number as owner; lineNumber counts N's lines. 0 when R holds
// records afterwards, else 3.
Zkad::ErrorStatus tevbAddNeighbourLines(TevbHaloedLines& n, TevbHaloedLineDataList& records,
                                        const TevbHaloedLines& neighbour, int32_t owner,
                                        int32_t& lineNumber, const ZkGeVector3d& v);

// The crossing and hidden passes of an object's set S against neighbour lines already collected
// into N and the records R (owners 0 .. neighbourCount - 1).
void tevbHaloAgainstLines(TevbHaloedLines& s, const TevbHaloedLines& n,
                          const TevbHaloedLineDataList& records, int neighbourCount,
                          const ZkGeVector3d& v);

// Joins end P of line A to line B across a gap: meets B's end, or the two lines' crossing when it
// lies within three gaps. 0, or 3 when an end direction cannot be taken.
Zkad::ErrorStatus tevbJoinLineEnd(TevbHaloedLine& a, TevbHaloedLine& b, const ZkGePoint3d& p,
                                  double& gap);

// A sampled curve as one line of the first list, every point at the given depth.
void tevbAddSampledCurveLine(TevbHaloedLines& set, const ZkGeCurve3d& curve, double& depth,
                             double& tolerance);
// The line from B to A at the given depth.
void tevbAddTwoPointLine(TevbHaloedLines& set, const ZkGePoint3d& a, const ZkGePoint3d& b,
                         double& depth);

// How far lines built on the view plane (through the origin, normal to view) move along the
// view's unit vector to lie at `at`'s depth again (depth), and the unit tolerance factor of db
// that sets hidden lines a little further (nudge); both negative when `at` lies behind the
// plane. What a member draws under the members' draw-mode override.
struct TevbViewPlaneLift {
    double depth = 0.0;
    double nudge = 0.0;
};
TevbViewPlaneLift tevbViewPlaneLift(const ZkGePoint3d& at, const ZkGeVector3d& view,
                                    ZkDbDatabase* db);

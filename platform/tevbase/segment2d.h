#pragma once

#include "tevbase/impobj.h"
#include "zk/ge/vector.h"

#include <cstdint>
#include <memory>
#include <vector>

// One edge of a boundary ring: a straight segment or a circular arc in the plane, given by its
// start point, its end point and its bulge (the tangent of a quarter of the arc's sweep;
// positive counter-clockwise, 0 for a straight segment). A segment is an embedded record: a
// change asks its owning object for write access first (TevImpObj). Classes derived from it add
// data; the base operations (copy, split, join) go through the derived class's copyFrom so that
// the pieces keep that data.
class TevGeSegment2d : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevGeSegment2d);

public:
    // The id under which plain segments are filed in a ring; derived classes file under their
    // registered persistent ids (tevbase/registries.h).
    static constexpr int kPersistentId = 910;
    // Two ends closer than this meet.
    static constexpr double kPointTolerance = 1e-9;

    static ZkRxObject* create();
    // A straight segment from (0, 0) to (1, 0).
    TevGeSegment2d();
    TevGeSegment2d(const ZkGePoint2d& start, const ZkGePoint2d& end, double bulge = 0.0);
    ~TevGeSegment2d() override;

    const ZkGePoint2d& startPoint() const { return start_; }
    const ZkGePoint2d& endPoint() const { return end_; }
    double bulge() const { return bulge_; }
    bool isLine() const { return bulge_ == 0.0; }
    // Changes the geometry; a bulge that is not finite is refused with 3.
    Zkad::ErrorStatus set(const ZkGePoint2d& start, const ZkGePoint2d& end, double bulge = 0.0);

    // The length along the segment (the arc length of an arc).
    double length() const;
    // The signed sweep of an arc (0 for a straight segment), its radius and centre.
    double sweep() const;
    double radius() const;
    ZkGePoint2d center() const;
    // The point at distance d along the segment from its start (clamped to the segment).
    ZkGePoint2d pointAtDistance(double d) const;
    // The point of the segment nearest to p, and its distance along the segment.
    ZkGePoint2d nearestPoint(const ZkGePoint2d& p, double* distanceAlong = nullptr) const;
    // Twice the signed area that the segment sweeps about the origin, arc bulge included: the
    // sum over a closed ring is twice the ring's signed area.
    double doubleAreaTerm() const;
    // Points along the segment from its start to its end, arcs sampled so that no chord strays
    // more than tolerance (at most 1024 chords).
    std::vector<ZkGePoint2d> sample(double tolerance) const;

    // A new segment of this segment's class, holding a copy of its data.
    std::unique_ptr<TevGeSegment2d> copy() const;
    // Takes the geometry of another segment (3 for anything else).
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // Splits at distance d from the start: this segment keeps the first piece and the second
    // piece, a copy of this segment's class and data, is returned. Null (nothing changed) when
    // d does not lie strictly inside the segment or the segment is not open for write.
    virtual std::unique_ptr<TevGeSegment2d> split(double d);
    // Takes other on at this segment's end: other must start where this one ends and continue
    // it (the same line, or the same circle in the same turning sense, together less than a full
    // turn). 3 when it does not, and nothing changes.
    virtual Zkad::ErrorStatus join(const TevGeSegment2d& other);

    // DWG: the start and end points and the bulge. DXF: 10 start, 11 end, 42 bulge.
    TEV_DECLARE_FILING();

private:
    ZkGePoint2d start_{0.0, 0.0};
    ZkGePoint2d end_{1.0, 0.0};
    double bulge_ = 0.0;
};

// One closed ring of segments, each starting where the one before ends. The ring owns its
// segments.
class TevSegmentRing {
public:
    TevSegmentRing() = default;
    TevSegmentRing(TevSegmentRing&&) = default;
    TevSegmentRing& operator=(TevSegmentRing&&) = default;
    // A deep copy: each segment copied as its own class.
    TevSegmentRing clone() const;

    size_t size() const { return segments_.size(); }
    TevGeSegment2d* at(size_t i) { return i < segments_.size() ? segments_[i].get() : nullptr; }
    const TevGeSegment2d* at(size_t i) const {
        return i < segments_.size() ? segments_[i].get() : nullptr;
    }
    void append(std::unique_ptr<TevGeSegment2d> segment);
    void insert(size_t i, std::unique_ptr<TevGeSegment2d> segment);
    // Takes the segment at i out and hands it over; null outside the ring.
    std::unique_ptr<TevGeSegment2d> take(size_t i);
    // Replaces the segment at i and hands back the old one; null (and the new one dropped)
    // outside the ring.
    std::unique_ptr<TevGeSegment2d> replace(size_t i, std::unique_ptr<TevGeSegment2d> segment);

    bool isClosed() const;
    double signedArea() const;
    std::vector<ZkGePoint2d> outline(double tolerance) const;

    // A ring of straight segments through the points and back to the first.
    static TevSegmentRing fromPoints(const std::vector<ZkGePoint2d>& points);

private:
    std::vector<std::unique_ptr<TevGeSegment2d>> segments_;
};

// A boundary of rings of segments: the first ring is the outer boundary, further rings are
// holes. Segments are filed each behind its persistent class id, so that a segment of a derived
// class reads back as that class. The owner of the profile is the owner of its segments.
class TevSegmentProfile : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevSegmentProfile);

public:
    // At most this many segments are read from a file.
    static constexpr uint32_t kMaxFiledSegments = 1u << 16;

    static ZkRxObject* create();
    TevSegmentProfile();
    ~TevSegmentProfile() override;

    std::unique_ptr<TevSegmentProfile> copy() const;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;

    size_t numRings() const { return rings_.size(); }
    TevSegmentRing* ring(size_t i) { return i < rings_.size() ? &rings_[i] : nullptr; }
    const TevSegmentRing* ring(size_t i) const { return i < rings_.size() ? &rings_[i] : nullptr; }
    // The number of segments of all rings.
    size_t numSegments() const;
    bool isEmpty() const { return rings_.empty(); }
    // Adds a ring (its segments take this profile's owner); an empty ring or one that is not
    // closed is refused with 3.
    Zkad::ErrorStatus addRing(TevSegmentRing ring);
    Zkad::ErrorStatus clear();
    // Points every segment at the profile's owner (after the profile moved to another owner).
    void adoptSegments();

    // The area inside the outer ring and outside the holes (rings taken as given: the outer one
    // counted positive, the holes negative).
    double area() const;
    // The centre of that area; the first ring's first start point when it has none (the origin
    // for an empty profile).
    ZkGePoint2d centroid() const;
    // Where p lies: 0 inside, 1 outside, 2 on a segment (within tolerance).
    int contains(const ZkGePoint2d& p, double tolerance = 1e-6) const;
    // The point of the profile nearest to p, with its ring, segment and distance along the
    // segment; false for an empty profile.
    bool nearestPoint(const ZkGePoint2d& p, ZkGePoint2d& out, size_t* ringIndex = nullptr,
                      size_t* segmentIndex = nullptr, double* distanceAlong = nullptr) const;

    // DWG: UInt32 ring count; per ring a UInt32 segment count and per segment its persistent
    // class id (Int32) and its fields. Counts are bounded and size nothing before the records
    // read; a read that fails leaves the rings as they were.
    // DXF: 90 ring count; per ring 91 its segment count and per segment 1 the class name and
    // the segment's groups.
    TEV_DECLARE_FILING();

private:
    std::vector<TevSegmentRing> rings_;
};

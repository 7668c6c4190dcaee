#pragma once

#include "zk/ge/vector.h"

// A 3d bounding block. It is either a box with edges along the world axes (set from two
// corners) or a parallelepiped (a base point and three edge vectors), which is what a box
// becomes when a transform turns it. `getMinPoint`/`getMaxPoint` always answer the world-axis
// extents of the block's eight corners.
class ZkGeBoundBlock3d {
public:
    // An empty box at the origin.
    ZkGeBoundBlock3d() = default;
    ZkGeBoundBlock3d(const ZkGePoint3d& p1, const ZkGePoint3d& p2) { set(p1, p2); }
    ZkGeBoundBlock3d(const ZkGePoint3d& base, const ZkGeVector3d& dir1, const ZkGeVector3d& dir2,
                     const ZkGeVector3d& dir3) {
        set(base, dir1, dir2, dir3);
    }

    // A box from two opposite corners in any order.
    ZkGeBoundBlock3d& set(const ZkGePoint3d& p1, const ZkGePoint3d& p2);
    // A parallelepiped: base and base + any sum of the three edges are its corners.
    ZkGeBoundBlock3d& set(const ZkGePoint3d& base, const ZkGeVector3d& dir1,
                          const ZkGeVector3d& dir2, const ZkGeVector3d& dir3);

    bool isBox() const { return isBox_; }
    // Turns the block into the world-axis box of its corners (true), or keeps it as it is.
    ZkGeBoundBlock3d& setToBox(bool toBox);
    ZkGePoint3d getMinPoint() const;
    ZkGePoint3d getMaxPoint() const;
    void getMinMaxPoints(ZkGePoint3d& minPt, ZkGePoint3d& maxPt) const;
    const ZkGePoint3d& getBasePoint() const { return base_; }
    const ZkGeVector3d& getDirection1() const { return dir_[0]; }
    const ZkGeVector3d& getDirection2() const { return dir_[1]; }
    const ZkGeVector3d& getDirection3() const { return dir_[2]; }

    // Grows the block to hold pt; a parallelepiped first becomes the box of its corners.
    ZkGeBoundBlock3d& extend(const ZkGePoint3d& pt);
    // Moves every face outwards by distance (inwards for a negative one, never past empty).
    ZkGeBoundBlock3d& swell(double distance);
    bool contains(const ZkGePoint3d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const;
    // True when the blocks have no point in common: some axis separates them by more than the
    // point tolerance (and, for a parallelepiped, the rounding its size brings). Two boxes are
    // tested along the world axes; a parallelepiped also along its faces' normals and the
    // cross products of its edges with the other block's, so that two turned blocks whose
    // world-axis extents meet are still told apart.
    bool isDisjoint(const ZkGeBoundBlock3d& other, const ZkGeTol& tol = ZkGeContext::gTol) const;
    // A box stays a box when the matrix keeps its edges along the world axes (no rotation other
    // than by quarter turns about the axes); otherwise it becomes a parallelepiped.
    ZkGeBoundBlock3d& transformBy(const ZkGeMatrix3d& mat);

private:
    ZkGePoint3d base_;
    ZkGeVector3d dir_[3];
    bool isBox_ = true;
};

// A 2d box with edges along the axes, the extents of 2d curves.
class ZkGeBoundBlock2d {
public:
    ZkGeBoundBlock2d() = default;
    ZkGeBoundBlock2d(const ZkGePoint2d& p1, const ZkGePoint2d& p2) { set(p1, p2); }

    ZkGeBoundBlock2d& set(const ZkGePoint2d& p1, const ZkGePoint2d& p2);
    const ZkGePoint2d& getMinPoint() const { return min_; }
    const ZkGePoint2d& getMaxPoint() const { return max_; }
    ZkGeBoundBlock2d& extend(const ZkGePoint2d& pt);
    ZkGeBoundBlock2d& extend(const ZkGeBoundBlock2d& other);
    bool contains(const ZkGePoint2d& pt, const ZkGeTol& tol = ZkGeContext::gTol) const;
    bool isDisjoint(const ZkGeBoundBlock2d& other, const ZkGeTol& tol = ZkGeContext::gTol) const;

private:
    ZkGePoint2d min_;
    ZkGePoint2d max_;
};

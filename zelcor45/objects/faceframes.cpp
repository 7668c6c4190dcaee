/*
 * Turns the corners of a box into face frames whose axes are ordered so that first x second points
 * outward.
 */
#include "zelcor45/objects/faceframes.h"

#include "zelcor45/body/geomutils.h"
#include "zk/ge/boundblock.h"

void tevbBoxFaceFrames(Zkad::ErrorStatus& status, const std::vector<ZkGePoint3d>& p,
                       std::vector<TevbFaceFrame>& frames) {
    status = Zkad::eOk;
    if (p.size() == 4) {
        frames.push_back({p[0], p[1] - p[0], p[3] - p[0]});
        return;
    }
    if (p.size() != 8) {
        status = Zkad::eInvalidInput;
        return;
    }
    // The corner order matters: swapping the two axes of a face would turn its normal inward. With
    // p3 at (0,0,1), p2 at (1,0,1) and p6 at (0,1,1), the top face gets u = +x and v = +y, so its
    // normal is +z.
    frames.push_back({p[3], p[2] - p[3], p[6] - p[3]});
    frames.push_back({p[5], p[4] - p[5], p[0] - p[5]});
    frames.push_back({p[0], p[1] - p[0], p[3] - p[0]});
    frames.push_back({p[4], p[5] - p[4], p[7] - p[4]});
    frames.push_back({p[5], p[0] - p[5], p[6] - p[5]});
    frames.push_back({p[1], p[4] - p[1], p[2] - p[1]});
}

void tevbBoundBlockFaceFrames(Zkad::ErrorStatus& status, const ZkGeBoundBlock3d& block,
                              std::vector<TevbFaceFrame>& frames) {
    std::vector<ZkGePoint3d> corners;
    tevbAppendBoxCorners(status, block, corners);
    if (status != Zkad::eOk) return;
    tevbBoxFaceFrames(status, corners, frames);
}

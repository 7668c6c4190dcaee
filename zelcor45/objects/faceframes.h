#pragma once

#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <vector>

class ZkGeBoundBlock3d;

// A face of a box with its own axes: the origin is a box corner and the two axes run along the
// box edges from it, with their lengths, so the face's normal (first x second) points out of
// the box. The placements of work planes and blocks take both the face's position and its
// axes from it, which a bare plane (a point and a normal) does not carry.
struct TevbFaceFrame {
    ZkGePoint3d origin;
    ZkGeVector3d u, v;
    ZkGeVector3d normal() const { return u.crossProduct(v).normal(); }
    // The corners origin, origin + u, origin + u + v, origin + v.
    std::vector<ZkGePoint3d> corners() const {
        return {origin, origin + u, origin + u + v, origin + v};
    }
};

// The faces of a box given by its corners in the order of tevbAppendBoxCorners: one face for
// four points (origin p0, axes p1 - p0 and p3 - p0), six for eight, in the order top, bottom,
// front (minimum y), back, left (minimum x), right; any other count gives none and 3.
void tevbBoxFaceFrames(Zkad::ErrorStatus& status, const std::vector<ZkGePoint3d>& points,
                       std::vector<TevbFaceFrame>& frames);
// The faces of a world-axis box in the same order: 3 and none when the block is no box.
void tevbBoundBlockFaceFrames(Zkad::ErrorStatus& status, const ZkGeBoundBlock3d& block,
                              std::vector<TevbFaceFrame>& frames);

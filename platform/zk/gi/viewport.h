#pragma once

#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

// What a viewport draw knows of the view it draws for: the corners of the viewport in device
// coordinates and the transform from eye coordinates to model coordinates. It notes whether a draw
// read it, so that a host drawing once can tell which entities' graphics depend on the view's size.
class ZkGiViewport {
public:
    ZkGiViewport() = default;
    ZkGiViewport(const ZkGePoint2d& lowerLeft, const ZkGePoint2d& upperRight,
                 const ZkGeMatrix3d& eyeToModel)
        : lowerLeft_(lowerLeft), upperRight_(upperRight), eyeToModel_(eyeToModel) {}

    void getViewportDcCorners(ZkGePoint2d& lowerLeft, ZkGePoint2d& upperRight) const {
        read_ = true;
        lowerLeft = lowerLeft_;
        upperRight = upperRight_;
    }
    void getEyeToModelTransform(ZkGeMatrix3d& transform) const {
        read_ = true;
        transform = eyeToModel_;
    }

    // Whether the corners or the transform were read since the last reset.
    bool wasRead() const { return read_; }
    void resetRead() const { read_ = false; }

private:
    ZkGePoint2d lowerLeft_{0.0, 0.0};
    ZkGePoint2d upperRight_{1.0, 1.0};
    ZkGeMatrix3d eyeToModel_;
    mutable bool read_ = false;
};

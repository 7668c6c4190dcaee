#pragma once

#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

// What a viewport draw knows of the view it draws for: the corners of the viewport in device
// coordinates and the transform from eye coordinates to model coordinates.
class ZkGiViewport {
public:
    ZkGiViewport() = default;
    ZkGiViewport(const ZkGePoint2d& lowerLeft, const ZkGePoint2d& upperRight,
                 const ZkGeMatrix3d& eyeToModel)
        : lowerLeft_(lowerLeft), upperRight_(upperRight), eyeToModel_(eyeToModel) {}

    void getViewportDcCorners(ZkGePoint2d& lowerLeft, ZkGePoint2d& upperRight) const {
        lowerLeft = lowerLeft_;
        upperRight = upperRight_;
    }
    void getEyeToModelTransform(ZkGeMatrix3d& transform) const { transform = eyeToModel_; }

private:
    ZkGePoint2d lowerLeft_{0.0, 0.0};
    ZkGePoint2d upperRight_{1.0, 1.0};
    ZkGeMatrix3d eyeToModel_;
};

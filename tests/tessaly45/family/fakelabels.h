#pragma once

// Label curves for tests: the label-curve access answered from a table, so that a test lays
// labels (a style, one box, nodes) on a member without the label-curve family.

#include "tessaly45/family/labelgaps.h"

#include "zk/db/objectid.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

#include <map>
#include <vector>

// A label curve as the fake answers it: its style (the label curve is its own style), one label
// box and its nodes.
struct FakeLabel {
    TevbLabelStyleData style;
    bool bit5 = false;
    ZkGeBoundBlock3d box;
    std::vector<ZkGeMatrix3d> nodes;
    ZkGeVector3d offset;
    double rotation = 0.0;
};

class FakeLabelCurves : public TevbLabelCurveAccess {
public:
    std::map<ZkDbObjectId, FakeLabel> labels;

    const FakeLabel* find(const ZkDbObjectId& id) const {
        auto it = labels.find(id);
        return it == labels.end() ? nullptr : &it->second;
    }
    Zkad::ErrorStatus getStyleId(const ZkDbObjectId& id, ZkDbObjectId& styleId) const override {
        if (!find(id)) return Zkad::eWrongObjectType;
        styleId = id;
        return Zkad::eOk;
    }
    Zkad::ErrorStatus isOutlineKept(const ZkDbObjectId& id, bool& set) const override {
        set = find(id)->bit5;
        return Zkad::eOk;
    }
    int32_t getNodeCount(const ZkDbObjectId& id) const override {
        return static_cast<int32_t>(find(id)->nodes.size());
    }
    Zkad::ErrorStatus getLabelExtents(const ZkDbObjectId& id,
                                      ZkGeBoundBlock3d& box) const override {
        box = find(id)->box;
        return Zkad::eOk;
    }
    Zkad::ErrorStatus getNodeCoordSystem(const ZkDbObjectId& id, int32_t node,
                                         ZkGeMatrix3d& placement) const override {
        placement = find(id)->nodes.at(static_cast<size_t>(node));
        return Zkad::eOk;
    }
    ZkGeVector3d getNodeDirection(const ZkDbObjectId& id, int32_t, int) const override {
        return find(id)->offset;
    }
    double getNodeRotation(const ZkDbObjectId& id, int32_t, int) const override {
        return find(id)->rotation;
    }
    Zkad::ErrorStatus getStyleData(const ZkDbObjectId& id,
                                   TevbLabelStyleData& data) const override {
        data = find(id)->style;
        return Zkad::eOk;
    }
    Zkad::ErrorStatus getFlowDirection(const ZkDbObjectId&, const ZkDbObjectId&,
                                       int&) const override {
        return Zkad::eInvalidInput;
    }
};

// A text label 2 wide and 1 high, centred on one node placed at the point.
inline FakeLabel fakeTextLabelAt(const ZkGePoint3d& at) {
    FakeLabel label;
    label.box.set(ZkGePoint3d(-1, -0.5, 0), ZkGeVector3d(2, 0, 0), ZkGeVector3d(0, 1, 0),
                  ZkGeVector3d(0, 0, 0.5));
    label.nodes.push_back(ZkGeMatrix3d::translation(at.asVector()));
    return label;
}

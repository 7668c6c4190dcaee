#pragma once

#include "tevbase/databasedata.h"
#include "tevbase/impobj.h"

#include <cstdint>

// The name of the collection a layout tool keeps its curve nodes in.
constexpr const char* kTevLayoutCurveNodesName = "TEV_LAYOUT_CURVE_NODES";

// A node of a layout tool laid out along a curve: an id the tool gives it (unique within the
// tool) and its distance along the curve from the curve's start.
//
// DWG: version word, Int32 id, Double distance. DXF: 100 "TevLayoutCurveNode", 170, 90 id, 40
// distance; the first other group ends the node's data.
class TevLayoutCurveNode : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevLayoutCurveNode);

public:
    TevLayoutCurveNode() = default;
    ~TevLayoutCurveNode() override;

    int32_t getId() const { return id_; }
    // Mark the owner modified only on a change.
    Zkad::ErrorStatus setId(int32_t id);
    double getDistance() const { return distance_; }
    Zkad::ErrorStatus setDistance(double distance);

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();
    // The distance follows the unit scale.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    int32_t id_ = 0;
    double distance_ = 0.0;
};

// The layout-suspension flag of a drawing: while it is set, layout tools laid out along curves
// leave their nodes where they are (an operation that moves many curves sets it and lays the
// nodes out once at its end). A module keeps it among its per-drawing data parts.
class TevLayoutSuspension : public TevDatabaseDataPart {
public:
    static const TevDatabaseDataPartKey kPartKey;
    bool suspended = false;
};

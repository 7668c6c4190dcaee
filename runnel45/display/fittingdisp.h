#pragma once

#include "tessaly45/mvpart/mvpartdisp.h"

// One draw of one schematic pipe fitting: the part's per-draw data, whose system definition is
// the fitting's, open for read while the draw lasts (null when it has none).
class TevbDispRepTDataSchematicPipeFitting : public TevbDispRepTDataMvPartBase {
    TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataSchematicPipeFitting);

public:
};

// The representation of schematic pipe fittings: the part's view blocks and annotation blocks,
// drawn with the display properties of schematic pipes (chosen from the fitting, its style and
// its system definition), and a tick across each connector that is not bound to the part's
// geometry (none for a connector pointing along the part's normal).
//
// Files its version word only (DWG Int16 45; DXF 100 "TevbDbDispRepSchematicPipeFitting", 170).
class TevbDbDispRepSchematicPipeFitting : public TevbDbDispRepMvPartBase {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepSchematicPipeFitting);

public:
    TevbDbDispRepSchematicPipeFitting();

    int getMinimumVersion() const override { return 33; }
    ZkRxClass* getObjectClass() const override;
    ZkRxClass* getDisplayPropsClass() const override;
    ZkRxClass* getDrawDataClass() const override;
    // A fitting and then its style; a fitting style; a plumbing system definition.
    void collectDisplayPropsOwners(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                                   std::vector<std::string>& names) const override;
    void drawConnectors(TevbDispRepTDataMvPartBase* data) override;
    // The view definition's annotation scale over its reference scale and its own scale, then
    // always the part's 3D scale.
    ZkGeMatrix3d getViewBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                       int index) const override;
    TEV_DECLARE_FILING();

protected:
    // The part's begin, then the properties chosen again with the fitting's system definition
    // as the last candidate.
    Zkad::ErrorStatus beginMemberDraw(TevDrawContext* ctx, TevbDispRepTDataMvPartBase& data,
                                      TevbDbMvPartBase& part) override;
};

#pragma once

#include "tessaly45/mvpart/mvpartdisp.h"

// The display of schematic symbols: the multi-view part's display with three fixed components
// (0 the view blocks' outer bracket, 1 the connectors, 2 the annotation blocks) and 30
// view-block components named after the style's view definitions (annotation definitions
// left out). Connectors are drawn as stubs 0.0001 drawing units long along their direction.
// An isometric symbol draws the isometric view blocks of its plane (at draw time the plane of
// the schematic line piece under it, unless fixed) that its rotation chooses, unturned at its
// location; texts of those blocks stay horizontal or readable as their view definition asks.
// Every class files only its version word (DWG Int16 45; DXF 100 class name, 170 45).
class TevbDbDispPropsSchematicSymbol : public TevbDbDispPropsMvPartBase {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsSchematicSymbol);

public:
    TevbDbDispPropsSchematicSymbol();
    const TevDispComp* getViewBlocksComponent() const override { return component(0); }
    const TevDispComp* getConnectorsComponent() const override { return component(1); }
    const TevDispComp* getAnnotationComponent() const override { return component(2); }
    int getViewBlockComponentCount() const override { return kTevbViewBlockComponentCount; }
    TEV_DECLARE_FILING();

protected:
    int firstViewBlockComponent() const override { return 3; }
    const ZkRxClass* partClass() const override;
    const ZkRxClass* styleClass() const override;
    std::vector<int> fixedNames() const override { return {442, 455, 449}; }
    bool offersAnnotationDefs() const override { return false; }
};

// The plan representation of schematic symbols.
class TevbDbDispRepSchematicSymbol : public TevbDbDispRepMvPartBase {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepSchematicSymbol);

public:
    TevbDbDispRepSchematicSymbol();
    std::string getDisplayName() const override;
    ZkRxClass* getObjectClass() const override;
    ZkRxClass* getDisplayPropsClass() const override;
    // A symbol: itself and its style; a symbol style: itself; anything else: nothing.
    void collectDisplayPropsOwners(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                                   std::vector<std::string>& names) const override;
    // Grips and stretch points: 46 for an object that is no schematic symbol; an isometric
    // symbol has the representation base's generic ones; any other symbol the part's (its
    // stretch moves follow its grip moves).
    Zkad::ErrorStatus getGripPoints(const ZkDbEntity* obj,
                                    std::vector<ZkGePoint3d>& points) const override;
    Zkad::ErrorStatus moveGripPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                       const ZkGeVector3d& offset) override;
    Zkad::ErrorStatus getStretchPoints(const ZkDbEntity* obj,
                                       std::vector<ZkGePoint3d>& points) const override;
    Zkad::ErrorStatus moveStretchPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                          const ZkGeVector3d& offset) override;
    void drawConnectors(TevbDispRepTDataMvPartBase* data) override;
    void drawViewBlocks(TevbDispRepTDataMvPartBase* data) override;
    // Annotation scale over reference scale (when used), the view's own scale (when used), and
    // always the symbol's 3D scale.
    ZkGeMatrix3d getViewBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                       int index) const override;
    TEV_DECLARE_FILING();

    // The length of a connector stub, in drawing units, whatever the symbol's scale.
    static constexpr double kStubLength = 0.0001;
};

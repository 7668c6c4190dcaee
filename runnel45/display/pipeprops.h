#pragma once

#include "tessaly45/mvpart/mvpartdisp.h"
#include "tessaly45/family/customblockprops.h"
#include "tevbase/collection.h"

#include <string>
#include <vector>

// The display properties schematic pipes and their fittings share. 36 components: 0 the pipe's
// line work and bend marks, 1 connector graphics (the pipe's end marks, the fitting's connector
// ticks), 2 annotation graphics, 3 rise and drop symbols, 4 the slope annotation, 5 part graphics
// and view blocks; 6 to 35 made switched off and not listed. Besides, the custom segment blocks
// ("TEVB_CUSTOM_SEGMENT_BLOCKS") repeated along a pipe.
//
// DWG after the part properties: version word; the custom segment blocks; the display
// components. DXF: 100 "TevbDbDispPropsSchematicPipe", 170; the display components; the custom
// segment blocks. Properties written before kept the components in the part properties' level,
// where they are still read (family/customblockprops.h).
class TevbDbDispPropsSchematicPipe
    : public TevbCustomBlockDispProps<TevbDbDispPropsSchematicPipe, TevbDbDispPropsMvPartBase> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsSchematicPipe);

public:
    static constexpr int kComponentCount = 36;
    static constexpr int kListedComponents = 6;

    TevbDbDispPropsSchematicPipe();
    int getFirstVersion() const override { return 33; }
    int getCurrentVersion() const override { return 45; }

    // Components 0 to 5 (null when missing or not open).
    const TevDispComp* lineComponent() const { return component(0); }
    const TevDispComp* connectorComponent() const { return component(1); }
    const TevDispComp* annotationComponent() const { return component(2); }
    const TevDispComp* riseDropComponent() const { return component(3); }
    const TevDispComp* slopeComponent() const { return component(4); }
    const TevDispComp* partComponent() const { return component(5); }

    const TevDispComp* getConnectorsComponent() const override { return component(1); }
    const TevDispComp* getAnnotationComponent() const override { return component(2); }
    const TevDispComp* getPartComponent() const override { return component(5); }
    const TevDispComp* getViewBlocksComponent() const override { return component(5); }
    // Component 5 for every index.
    const TevDispComp* getViewBlockComponent(int) const override { return component(5); }
    int getViewBlockComponentCount() const override { return 30; }

    // Components 0 to 5 under their names, then each custom segment block under the name of its
    // block (empty when the block is missing or does not open).
    void listComponents(std::vector<std::string>& names,
                        std::vector<const TevDispComp*>& components) override;
};

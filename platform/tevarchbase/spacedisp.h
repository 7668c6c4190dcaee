#pragma once

#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "zk/ge/matrix3d.h"

#include <utility>
#include <vector>

class TevDbSpace;
class TevSegmentProfile;

// The space displays of the architectural base library: the plan draws the space's boundary,
// a hatch of its area and its tag, the model its floor outline, hatch and its outline raised by
// the height. Modules derive their own space displays from these.
//
// Components (entity list / hatch list):
//   plan:  entity 0 boundary, entity 1 tag; hatch 0 the area's hatch.
//   model: entity 0 floor outline, entity 1 ceiling outline; hatch 0 the floor's hatch.
// A derived class appends its own entity components after these.

// The tag of a space in plan: the space's net area, two decimals, centred on the centre of that
// area at the drawing's text size. Its third setting turns the tag with the space: set
// (the default) the text runs along the space's own x axis; clear, it reads along the world x
// axis whatever the space's rotation.
class TevDispCompSpaceTag : public TevDispCompEnt {
    ZK_RX_DECLARE_MEMBERS(TevDispCompSpaceTag);

public:
    bool turnsWithSpace() const { return turnsWithSpace_; }
    Zkad::ErrorStatus setTurnsWithSpace(bool on) { return setField(turnsWithSpace_, on); }

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG: the entity component; version word; Bool the third setting. DXF: the entity
    // component; 100 "TevDispCompSpaceTag", 170; 290 the third setting (absent: set).
    TEV_DECLARE_FILING();

private:
    bool turnsWithSpace_ = true;
};

class TevDbDispPropsSpacePlan : public TevDbDispProps {
    ZK_RX_DECLARE_MEMBERS(TevDbDispPropsSpacePlan);

public:
    TevDbDispPropsSpacePlan();
    static constexpr int kBaseComponentCount = 2;

    const TevDispComp* getBoundaryComponent() const { return component(0); }
    // Null when entry 1 is no tag.
    const TevDispCompSpaceTag* getTagComponent() const;
    const TevDispCompHatch* getHatchComponent() const;
    // The same, writable (null unless open for write).
    TevDispComp* boundaryComponentForWrite();
    TevDispCompSpaceTag* tagComponentForWrite();
    TevDispCompHatch* hatchComponentForWrite();
    // The base's names and components for the display editor.
    virtual void getComponentNames(std::vector<std::string>& names,
                                   std::vector<const TevDispComp*>& components) const;
    // Lists written before the tag existed hold the boundary and then a derived class's own
    // components: reading one puts a tag (with the drawing's defaults) at entry 1, so that
    // every later entry keeps its index.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;

private:
    void ensureTagComponent();
};

class TevDbDispPropsSpaceModel : public TevDbDispProps {
    ZK_RX_DECLARE_MEMBERS(TevDbDispPropsSpaceModel);

public:
    TevDbDispPropsSpaceModel();
    static constexpr int kBaseComponentCount = 2;

    const TevDispComp* getFloorComponent() const { return component(0); }
    const TevDispComp* getCeilingComponent() const { return component(1); }
    const TevDispCompHatch* getHatchComponent(int index) const;
    TevDispComp* floorComponentForWrite();
    TevDispCompHatch* hatchComponentForWrite(int index);
    virtual void getComponentNames(std::vector<std::string>& names,
                                   std::vector<const TevDispComp*>& components) const;
};

// One draw of one space: the space, its coordinate system and the boundary's rings as point
// loops in the space's own plane (arcs sampled).
class TevDispRepTDataSpace : public TevDispRepTData {
    ZK_RX_DECLARE_MEMBERS(TevDispRepTDataSpace);

public:
    const TevDbSpace* space = nullptr;
    ZkGeMatrix3d spaceTransform;
    double height = 0.0;
    std::vector<std::vector<ZkGePoint3d>> loops;
};

class TevDbDispRepSpacePlan : public TevDbDispRep {
    ZK_RX_DECLARE_MEMBERS(TevDbDispRepSpacePlan);

public:
    using TevDbDispRep::TevDbDispRep;
    std::string getDisplayName() const override { return "Plan"; }
    ZkRxClass* getObjectClass() const override;
    ZkRxClass* getDisplayPropsClass() const override;
    ZkRxClass* getDrawDataClass() const override;
    // 3 for an object that is no space.
    Zkad::ErrorStatus beginDraw(TevDrawContext* ctx, TevDispRepTData* data) override;
    // The hatch, the boundary, then the tag, each in its component's bracket.
    bool draw(TevDispRepTData* data) override;
    Zkad::ErrorStatus endDraw(TevDispRepTData* data) override;
};

class TevDbDispRepSpaceModel : public TevDbDispRep {
    ZK_RX_DECLARE_MEMBERS(TevDbDispRepSpaceModel);

public:
    using TevDbDispRep::TevDbDispRep;
    std::string getDisplayName() const override { return "Model"; }
    ZkRxClass* getObjectClass() const override;
    ZkRxClass* getDisplayPropsClass() const override;
    ZkRxClass* getDrawDataClass() const override;
    Zkad::ErrorStatus beginDraw(TevDrawContext* ctx, TevDispRepTData* data) override;
    bool draw(TevDispRepTData* data) override;
    Zkad::ErrorStatus endDraw(TevDispRepTData* data) override;
};

// The ends of every segment of a profile, in profile order (ring by ring): two points per
// segment.
std::vector<std::pair<ZkGePoint2d, ZkGePoint2d>> tevSegmentEnds(const TevSegmentProfile& profile);

// Enters the display classes of the library in the class dictionary (once).
void tevInitArchDisplayClasses();

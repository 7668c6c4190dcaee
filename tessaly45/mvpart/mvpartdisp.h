#pragma once

#include "tessaly45/family/familyreps.h"
#include "tessaly45/family/memberdisplay.h"
#include "tevbase/classrecord.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "zk/ge/matrix3d.h"

#include <string>
#include <vector>

class TevbDbMvPartBase;
class TevbDbMvPartBaseDef;
class TevbMvPartViewDef;
class ZkDbDatabase;

// The display of multi-view parts (generic parts, devices, panels): the display-properties base
// with its numbered components, the per-draw data, and the representation base that classifies
// the view into a view index, chooses the style's view blocks for that index and its own name,
// and draws connectors, view blocks, annotation blocks, interference and open-connector markers,
// each inside the bracket of its component. The concrete classes mostly name themselves.
//
// Components of the generic part's properties: 0 view blocks (outer bracket), 1 connectors,
// 2 annotation blocks, 3 the part component, 4 + j the view block of the j-th view definition
// of the representation. Devices and panels have no part component: theirs start at 3.
//
// Every class files its version word only at its own level (DWG Int16 45; DXF 100 class name,
// 170 45); the components are the base library's and are filed at its level.

constexpr int kTevbViewBlockComponentCount = 30;

class TevbDbDispPropsMvPartBase : public TevDbDispProps {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsMvPartBase);

public:
    TevbDbDispPropsMvPartBase();

    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }

    // The fixed components (null when missing, not open, or for properties without one).
    virtual const TevDispComp* getViewBlocksComponent() const { return nullptr; }
    virtual const TevDispComp* getConnectorsComponent() const { return nullptr; }
    virtual const TevDispComp* getAnnotationComponent() const { return nullptr; }
    virtual const TevDispComp* getPartComponent() const { return nullptr; }
    virtual int getViewBlockComponentCount() const { return 0; }
    // The component of the i-th view definition of the representation (the view-block
    // components start at firstViewBlockComponent); null outside 0..count-1.
    virtual const TevDispComp* getViewBlockComponent(int i) const {
        return i >= 0 && i < getViewBlockComponentCount() ? component(i + firstViewBlockComponent())
                                                          : nullptr;
    }

    // The list for the display editor: the fixed components under their names, then one
    // component per view definition of the style behind the properties (see the .cpp). The
    // view-block components listed are switched on.
    virtual void listComponents(std::vector<std::string>& names,
                                std::vector<const TevDispComp*>& components);

    TEV_DECLARE_FILING();

protected:
    // Builds the fixed components (string ids) and then the view-block components, switched off.
    void makeComponents(const std::vector<int>& fixedNames);
    // The generic part's, the device's and the panel's properties file their component list at
    // their own level, after its version word; the base library's level leaves it out (and
    // still reads it where objects filed before kept it).
    void fileComponentsAtOwnLevel();
    // The index of the first view-block component.
    virtual int firstViewBlockComponent() const { return 0; }
    // The style class whose view definitions the list offers, and the part class owning it.
    virtual const ZkRxClass* partClass() const { return nullptr; }
    virtual const ZkRxClass* styleClass() const { return nullptr; }
    // The fixed components' names for listComponents.
    virtual std::vector<int> fixedNames() const { return {}; }
    // Whether a view definition at the position is offered (devices and panels skip annotation
    // definitions).
    virtual bool offersAnnotationDefs() const { return true; }
};

// The generic part's properties: 34 components.
class TevbDbDispPropsMvPart : public TevbDbDispPropsMvPartBase {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsMvPart);

public:
    TevbDbDispPropsMvPart();
    static Zkad::ErrorStatus openAndCast(TevbDbDispPropsMvPart*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);

    const TevDispComp* getViewBlocksComponent() const override { return component(0); }
    const TevDispComp* getConnectorsComponent() const override { return component(1); }
    const TevDispComp* getAnnotationComponent() const override { return component(2); }
    const TevDispComp* getPartComponent() const override { return component(3); }
    int getViewBlockComponentCount() const override { return kTevbViewBlockComponentCount; }

    // Reading a version of 33 or less inserts the part component, with the drawing's defaults,
    // at position 3 (those versions had three fixed components).
    TEV_DECLARE_FILING();

protected:
    int firstViewBlockComponent() const override { return 4; }
    const ZkRxClass* partClass() const override;
    const ZkRxClass* styleClass() const override;
    std::vector<int> fixedNames() const override { return {440, 439, 449, 459}; }
};

// What device and panel properties share: 33 components, no part component, and no annotation
// definitions offered. Each names its own part and style classes and its first fixed component.
class TevbElecDispPropsBase : public TevbDbDispPropsMvPartBase {
public:
    const TevDispComp* getViewBlocksComponent() const override { return component(0); }
    const TevDispComp* getConnectorsComponent() const override { return component(1); }
    const TevDispComp* getAnnotationComponent() const override { return component(2); }
    int getViewBlockComponentCount() const override { return kTevbViewBlockComponentCount; }

protected:
    int firstViewBlockComponent() const override { return 3; }
    bool offersAnnotationDefs() const override { return false; }
};

class TevbDbDispPropsDevice : public TevbElecDispPropsBase {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsDevice);

public:
    static ZkRxObject* create();
    TevbDbDispPropsDevice();
    TEV_DECLARE_FILING();

protected:
    const ZkRxClass* partClass() const override;
    const ZkRxClass* styleClass() const override;
    std::vector<int> fixedNames() const override;
};

class TevbDbDispPropsPanel : public TevbElecDispPropsBase {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsPanel);

public:
    static ZkRxObject* create();
    TevbDbDispPropsPanel();
    TEV_DECLARE_FILING();

protected:
    const ZkRxClass* partClass() const override;
    const ZkRxClass* styleClass() const override;
    std::vector<int> fixedNames() const override;
};

// One draw of one part, from beginDraw to endDraw.
// The part's style is its definition, open for read while the draw lasts (memberdisplay.h);
// parts draw without a system definition of their own.
class TevbDispRepTDataMvPartBase : public TevbMemberDrawData<TevbDbMvPartBaseDef, TevDbDictRecord> {
    TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataMvPartBase);

public:
    const TevbDbMvPartBase* part = nullptr;
    ZkGeMatrix3d placement;
    ZkGeMatrix3d secondTransform;
    int viewIndex = 6;
    int drawKind = 0;
    bool haloed = false;

protected:
    void forgetMember() override { part = nullptr; }
};

class TevbDbDispRepMvPartBase
    : public TevbMemberDispRep<TevbDbMvPartBase, TevbDispRepTDataMvPartBase> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepMvPartBase);

public:
    using TevbMemberDispRep::TevbMemberDispRep;
    static Zkad::ErrorStatus openAndCast(TevbDbDispRepMvPartBase*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);

    // Node snaps (mode 4): the part's end points; 3 for an object that is no part (in mode 4
    // also for a part not open for read).
    Zkad::ErrorStatus nodeSnapPoints(const TevbDbMvPartBase& part,
                                     std::vector<ZkGePoint3d>& points) const override;
    // The end points and annotation-block points of a part that is not joined; none for a
    // joined part. Always 0.
    Zkad::ErrorStatus getGripPoints(const ZkDbEntity* obj,
                                    std::vector<ZkGePoint3d>& points) const override;
    // End points and annotation-block points; 3 for an object that is no part.
    Zkad::ErrorStatus getStretchPoints(const ZkDbEntity* obj,
                                       std::vector<ZkGePoint3d>& points) const override;
    // Moving all the points moves the part; a connector point moves the part once; an
    // annotation-block point moves that block. eDegenerateGeometry (157) for a zero offset or a
    // part without style; 0 for an object that is no part.
    Zkad::ErrorStatus moveStretchPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                          const ZkGeVector3d& offset) override;
    // The grips move as the stretch points do.
    Zkad::ErrorStatus moveGripPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                       const ZkGeVector3d& offset) override {
        return moveStretchPointsAt(obj, indices, offset);
    }

    bool draw(TevDispRepTData* data) override;

    virtual void drawConnectors(TevbDispRepTDataMvPartBase* data);
    virtual void drawViewBlocks(TevbDispRepTDataMvPartBase* data);
    virtual void drawAnnotationBlocks(TevbDispRepTDataMvPartBase* data);
    // View index 6 becomes the part's default view (0 when that is 6 too), then drawViewBlocks.
    void drawResolvedView(TevbDispRepTDataMvPartBase* data);
    virtual void drawOpenConnectorMarkers(TevbDispRepTDataMvPartBase* data);
    virtual void drawPartComponent(TevbDispRepTDataMvPartBase* data);
    virtual ZkGeMatrix3d getViewBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                               int index) const;
    virtual ZkGeMatrix3d getAnnotationBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                                     int index) const;

    // The view index of a view direction seen in a part's axes (0 +Z … 5 +X, 6 none).
    static int viewIndexInAxes(const ZkGeVector3d& view, const ZkGeVector3d& x,
                               const ZkGeVector3d& y, const ZkGeVector3d& normal);

    TEV_DECLARE_FILING();

protected:
    // The part's begin: 3 without the part's body data or its definition; 151 for a context
    // that parts never draw into and while the drawing's open has not completed.
    Zkad::ErrorStatus beginMemberDraw(TevDrawContext* ctx, TevbDispRepTDataMvPartBase& data,
                                      TevbDbMvPartBase& part) override;
    // The draw kind of a context (0-3, see the .cpp).
    static int drawKindOf(const TevDrawContext& ctx);
    // Lifts the placement along the part's normal by its wiring elevation (devices and panels).
    static void liftByElevation(TevbDispRepTDataMvPartBase* data);
    // The concrete classes' steps, by their row (family and view kind).
    int familyOf() const;
    int viewKindOf() const;
    // Whether the row is a device's plan or ceiling-plan view, whose blocks scale their own way.
    bool isDevicePlanRow() const;
    void drawFamilyConnectors(TevbDispRepTDataMvPartBase* data);
    void drawFamilyViewBlocks(TevbDispRepTDataMvPartBase* data);
    ZkGeMatrix3d familyViewBlockTransform(const TevbDispRepTDataMvPartBase* data, int index) const;
    ZkGeMatrix3d familyAnnotationBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                                int index) const;
};

// What each concrete representation of mvpartdisp.def answers from its row there: its name, the
// part and properties classes of its family, the properties owners, and its drawing steps.
class TevbMvPartRowRep : public TevbDbDispRepMvPartBase {
public:
    std::string getDisplayName() const override;
    ZkRxClass* getObjectClass() const override;
    ZkRxClass* getDisplayPropsClass() const override;
    // A part of the row's family gives its id and its style's; a style of the family its own.
    void collectDisplayPropsOwners(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                                   std::vector<std::string>& names) const override;
    void drawConnectors(TevbDispRepTDataMvPartBase* data) override;
    void drawViewBlocks(TevbDispRepTDataMvPartBase* data) override;
    // Device and panel model views draw no annotation blocks.
    void drawAnnotationBlocks(TevbDispRepTDataMvPartBase* data) override;
    void drawPartComponent(TevbDispRepTDataMvPartBase* data) override;
    ZkGeMatrix3d getViewBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                       int index) const override;
    ZkGeMatrix3d getAnnotationBlockTransform(const TevbDispRepTDataMvPartBase* data,
                                             int index) const override;
};

// The generic part's five representations and the device and panel representations, one per
// row of the table.
#define TEVB_MVPART_REP_ROW(CLASS, ...) TEVB_FAMILY_REP_DECLARE(CLASS, TevbMvPartRowRep)
#include "tessaly45/mvpart/mvpartdisp.def"

// The representations each part class is drawn with, in the order the display configuration
// takes them from (the kind's standard name first, else the first).
const std::vector<TevbRepresentationList>& tevbPartRepresentationLists();

// Draws a text under the block transform w (pushed on the context) turned to stay readable or
// horizontal, or mirrored (the caller holds MIRRTEXT on meanwhile); false when the text needs
// neither and is to be drawn as it stands.
bool tevbDrawTurnedText(TevDrawContext* ctx, const ZkDbEntity* entity, const ZkGeMatrix3d& w,
                        bool horizontal, bool readable, const ZkGeVector3d* reference);

// Draws the entities (ids) of a view block of part under w, inside the view blocks' outer
// bracket (outer, open when outerOpen) and the block's own (own, open when ownOpen: this closes
// it). An own component coloured by layer draws in the colour of the layer in force (1 when
// that layer does not open); a point is left out when the entities take the part's traits by
// block (TevbByBlockRule); a text is turned as view asks (tevbDrawTurnedText), with turnMirrored
// also under a mirroring w when the view asks neither; no text is turned without a view.
//
// When the entities of a view block take the part's traits by block: always with the outer
// component open and by block, and then
enum class TevbByBlockRule {
    // (a part's) the own component off or by block, and the linetype in force not "ByBlock";
    kPart,
    // (a schematic symbol's) the own component off, or by block with the linetype in force
    // "ByBlock".
    kSchematicSymbol,
};
void tevbDrawViewBlockEntities(TevDrawContext* ctx, const ZkDbEntity* part,
                               const std::vector<ZkDbObjectId>& ids, const ZkGeMatrix3d& w,
                               const TevbMvPartViewDef* view, const TevDispComp* outer,
                               bool outerOpen, const TevDispComp* own, bool ownOpen,
                               bool turnMirrored, TevbByBlockRule rule);

// The drawing's MIRRTEXT is 1 while a scope lives when it was 0: mirrored texts of view blocks
// are drawn with it on and it is set back on every way out of the draw.
class TevbMirrTextScope {
public:
    explicit TevbMirrTextScope(ZkDbDatabase* db);
    ~TevbMirrTextScope();
    TevbMirrTextScope(const TevbMirrTextScope&) = delete;
    TevbMirrTextScope& operator=(const TevbMirrTextScope&) = delete;

private:
    ZkDbDatabase* db_ = nullptr;
    bool changed_ = false;
};

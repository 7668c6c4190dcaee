#pragma once

#include "tessaly45/family/memberdisplay.h"
#include "tevbase/classrecord.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"

#include <string>
#include <vector>

class TevbDbLabelCurve;
class TevbDbLabelCurveStyle;

// The display of label curves: nothing of the followed curve is drawn; at every layout node one
// label (a text and/or the style's label block), in the view plane, centred on the node, turned
// along the curve as seen so that it reads from left to right (or kept level), moved beside the
// member or off the curve by the style's rules or by the node's own offset and rotation for the
// view index. On an isometric schematic line the text is slanted to the plane of the piece under
// it. The representation also gives the nodes as grips (manual layout only) and snap points.

// The display properties of label curves: one entity component (0), inside whose bracket every
// label is drawn, listed under string 466.
//
// DWG after the base: the version word, then the component list (no hatch list). DXF: 100
// "TevbDbDispPropsLabelCurve", 170 (not for filer type 3), the component list; refused for
// filer type 0. Objects written before kept the component list and an empty hatch list in the
// base library's level, where they are still read.
class TevbDbDispPropsLabelCurve : public TevDbDispProps {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsLabelCurve);

public:
    TevbDbDispPropsLabelCurve();
    static Zkad::ErrorStatus openAndCast(TevbDbDispPropsLabelCurve*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }

    const TevDispComp* getComponent0() const { return component(0); }
    // Appends string 466 and component 0.
    void getComponentNames(std::vector<std::string>& names,
                           std::vector<const TevDispComp*>& components) const;

    TEV_DECLARE_FILING();
};

// One draw of one label curve, from beginDraw to endDraw.
// Its style is open for read while the draw lasts (memberdisplay.h); label curves have no system
// definition.
class TevbDispRepTDataLabelCurve
    : public TevbMemberDrawData<TevbDbLabelCurveStyle, TevDbDictRecord> {
    TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataLabelCurve);

public:
    const TevbDbLabelCurve* labelCurve = nullptr;
    bool curveIsSchematicLine = false;
    // The properties that apply when they are label-curve properties (the base's displayProps,
    // open for read), and their component 0.
    const TevbDbDispPropsLabelCurve* props = nullptr;
    const TevDispComp* component = nullptr;

protected:
    // Forgets the properties, their component and the label curve.
    void forgetMember() override;
};

// The representation of label curves in every view. Files its version word only (DWG Int16 45;
// DXF 100 "TevbDbDispRepLabelCurve", 170 45).
class TevbDbDispRepLabelCurve
    : public TevbMemberDispRep<TevbDbLabelCurve, TevbDispRepTDataLabelCurve> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepLabelCurve);

public:
    TevbDbDispRepLabelCurve();
    static Zkad::ErrorStatus openAndCast(TevbDbDispRepLabelCurve*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    ZkRxClass* getDisplayPropsClass() const override;
    // A label curve: it and its style; a label-curve style: itself; anything else: nothing.
    void collectDisplayPropsOwners(const ZkDbObject* obj, std::vector<ZkDbObjectId>& ids,
                                   std::vector<std::string>& names) const override;

    // In manual layout (mode 0) each node's position (the origin when it cannot be computed);
    // no grips in the other modes. 0 (nothing for another object).
    Zkad::ErrorStatus getGripPoints(const ZkDbEntity* obj,
                                    std::vector<ZkGePoint3d>& points) const override;
    // 157 for a zero offset; each listed node goes to the curve point nearest its position
    // plus the offset (indices outside the nodes are passed over). 0.
    Zkad::ErrorStatus moveGripPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                       const ZkGeVector3d& offset) override;
    Zkad::ErrorStatus getStretchPoints(const ZkDbEntity* obj,
                                       std::vector<ZkGePoint3d>& points) const override;
    Zkad::ErrorStatus moveStretchPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                          const ZkGeVector3d& offset) override;
    // Whatever the snap mode: the position of every node that can be computed. 0.
    Zkad::ErrorStatus getOsnapPoints(const ZkDbEntity* obj, int snapMode,
                                     std::vector<ZkGePoint3d>& points) const override;

    // False without a label curve, or without a text style for a text; true (nothing drawn)
    // when component 0 is hidden or missing; true once the labels are drawn.
    bool draw(TevDispRepTData* data) override;

    // The size of the labelled member as seen: a round profile's first size; otherwise its
    // second size when the member's Z axis is across the view, else its first. The open's
    // failure; 0 with size untouched for a curve that is no member or whose style does not
    // open; a member without a profile gives size 0 and the profile query's status; a
    // definition that does not open is 3 with size untouched.
    Zkad::ErrorStatus getMemberSize(const TevbDispRepTDataLabelCurve* data, double& size) const;

    TEV_DECLARE_FILING();

protected:
    // The label curve's begin: 3 when its followed curve does not open or its style does not.
    Zkad::ErrorStatus beginMemberDraw(TevDrawContext* ctx, TevbDispRepTDataLabelCurve& data,
                                      TevbDbLabelCurve& label) override;
};

// The representations label curves are drawn with.
const std::vector<TevbRepresentationList>& tevbLabelCurveRepresentationLists();

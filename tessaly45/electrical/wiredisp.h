#pragma once

#include "tessaly45/geometry/crossingcleanup.h"
#include "tessaly45/family/linedisplay.h"
#include "tessaly45/family/customblockprops.h"
#include "tevbase/classrecord.h"
#include "tevbase/collection.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/disprep.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"

#include <memory>
#include <string>
#include <vector>

class TevbDbElecSystemDef;
class TevbDbWire;
class TevbDbWireStyle;

// The display of wires: one representation for every view, drawing the wire's path (broken
// where other wires cross it or end on it, trimmed where it enters parts and junction blocks),
// its annotation ticks, the junction blocks at ends that meet other wires, the arrows of
// home-run wires, custom segment blocks and broken-connection markers.

// The display properties of wires: five components (0 path and junction blocks, 1 not drawn,
// 2 ticks, 3 home-run arrows, 4 not drawn and not listed) and the custom segment blocks
// ("TEVB_CUSTOM_SEGMENT_BLOCKS"), each its own component.
//
// DWG after the base: version word; the custom segment blocks; the components (no hatch list).
// DXF: 100 "TevbDbDispPropsWire", 170; the components; the custom segment blocks (read in any
// order). Objects written before kept the components and an empty hatch list in the base
// library's level, or an empty hatch list after the components here: both are still read.
class TevbDbDispPropsWire : public TevbCustomBlockDispProps<TevbDbDispPropsWire, TevDbDispProps> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsWire);

public:
    static constexpr int kComponentCount = 5;
    TevbDbDispPropsWire();
    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }

    const TevDispComp* getComponent0() const { return component(0); }
    const TevDispComp* getComponent1() const { return component(1); }
    const TevDispComp* getComponent2() const { return component(2); }
    const TevDispComp* getComponent3() const { return component(3); }
    const TevDispComp* getComponent4() const { return component(4); }

    // Components 0 to 3 under strings 448, 449, 447, 446; then each custom segment block under
    // its block's name (the component's own name when the block is not set or does not open).
    void getComponentNames(std::vector<std::string>& names,
                           std::vector<const TevDispComp*>& components) const;
};

// Where and how a wire's path is broken (the clean-up records schematic lines use as well).
using TevbWireCleanupRecord = TevbCleanupRecord;

// One draw of one wire, from beginDraw to endDraw.
class TevbDispRepTDataWire : public TevbLineDrawData<TevbDbWireStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataWire);

public:
    const TevbDbWire* wire = nullptr;
    bool startJoinsWire = false;
    bool endJoinsWire = false;

protected:
    void forgetMember() override { wire = nullptr; }
};

using TevbWireCurveList = TevbCurveList;

// The representation of wires in every view. Files its version word only (DWG Int16 45; DXF
// 100 "TevbDbDispRepWire", 170 45).
class TevbDbDispRepWire : public TevbLineDispRep<TevbDbDispRepWire, TevbDbWire, TevbDbDispPropsWire,
                                                 TevbDispRepTDataWire, TevbDbElecSystemDef> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepWire);

public:
    TevbDbDispRepWire();

    // Tick grips (each tick strictly inside its segment), then the vertices with arc middles.
    // 0 (nothing for an object that is no wire).
    Zkad::ErrorStatus getGripPoints(const ZkDbEntity* obj,
                                    std::vector<ZkGePoint3d>& points) const override;
    // The vertices with arc middles; 3 for an object that is no wire.
    Zkad::ErrorStatus getStretchPoints(const ZkDbEntity* obj,
                                       std::vector<ZkGePoint3d>& points) const override;
    // 157 for a zero offset, 3 for an object that is no wire. A tick index drags the tick
    // along the wire (not on a segment shorter than the tick groups); a vertex index moves
    // the vertex, and every segment that shares the point moves with it.
    Zkad::ErrorStatus moveGripPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                       const ZkGeVector3d& offset) override;
    Zkad::ErrorStatus moveStretchPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                          const ZkGeVector3d& offset) override;

    // False without a wire.
    bool draw(TevDispRepTData* data) override;
    // A home-run wire drawn in full tells what hangs on it that its graphics changed; then the
    // member display's end.
    Zkad::ErrorStatus endDraw(TevDispRepTData* data) override;

    TEV_DECLARE_FILING();

    // The drawing steps, in the order of the representation's hooks.
    virtual void drawWireGraphics(TevbDispRepTDataWire* data);
    virtual void drawConnectionMarkers(TevbDispRepTDataWire* data);
    virtual void drawTicks(TevbDispRepTDataWire* data);
    virtual void drawHomeRunArrows(TevbDispRepTDataWire* data);
    virtual void drawNothing(TevbDispRepTDataWire*) {}
    virtual void drawCustomSegmentBlocks(TevbDispRepTDataWire* data);
    virtual void drawStartJunction(TevbDispRepTDataWire* data);
    virtual void drawEndJunction(TevbDispRepTDataWire* data);
    // Breaks the curves at the clean-up records into out: hops and the pieces left, pieces
    // shorter than half the last cut width dropped. 3 for no curves. The global tolerances are
    // 1e-6 meanwhile and restored afterwards.
    virtual Zkad::ErrorStatus applyCleanup(TevbDispRepTDataWire* data, TevbWireCurveList curves,
                                           TevbWireCurveList& out);

    // The clean-up records of a draw (beginDraw's last step).
    static void collectCleanupRecords(TevbDispRepTDataWire* data);
    // The width of the first three tick groups along the wire (drawing units, at the annotation
    // scale given: the wire's drawing's).
    static double tickGroupWidth(const TevbDbWireStyle* style, double annotationScale);
    // The arrow length of a home-run wire of the style.
    static double arrowLength(const TevbDbWireStyle* style, double annotationScale);

protected:
    // The wire's begin: 3 without style or path; 151 while the drawing is still being opened.
    // Computes the clean-up records from the wires around this one.
    Zkad::ErrorStatus beginMemberDraw(TevDrawContext* ctx, TevbDispRepTDataWire& data,
                                      TevbDbWire& wire) override;

private:
    Zkad::ErrorStatus moveCollected(TevbDbWire* wire, const std::vector<ZkGePoint3d>& points,
                                    const ZkGeVector3d& offset);
};

// The representations wires are drawn with.
const std::vector<TevbRepresentationList>& tevbWireRepresentationLists();

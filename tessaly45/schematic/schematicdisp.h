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

class TevbCustomSegmentBlock;
class TevbDbSchematic;
class TevbDbSchematicSystemDef;
class TevbDbSchematicStyle;

struct ZkDbExtents;

// The box (world) of the blocks the line draws at its ends, the marker or the junction each end
// shows, where its draw places them; false when it draws none.
bool tevbSchematicEndBlocksBox(const TevbDbSchematic& line, ZkDbExtents& box);

// The display of schematic lines: one representation for every view, drawing the line's
// pieces (split where symbols sit on the line and trimmed at their outlines, broken where other
// schematic lines cross it, trimmed where it enters the symbols and blocks at its ends), the
// marker blocks at free or symbol-joined ends, the junction blocks at ends that meet another
// line, custom segment blocks and broken-connection markers.

// The display properties of schematic lines: three components (0 the line, 1 the block at the
// chain start, 2 the block at the chain end) and the custom segment blocks
// ("TEVB_CUSTOM_SEGMENT_BLOCKS"), each its own component.
//
// DWG after the base: version word; the custom segment blocks; the components (no hatch list).
// DXF: 100 "TevbDbDispPropsSchematic", 170; the components; the custom segment blocks (read in
// any order). Objects written before kept the components and an empty hatch list in the base
// library's level, or an empty hatch list after the components here: both are still read.
class TevbDbDispPropsSchematic
    : public TevbCustomBlockDispProps<TevbDbDispPropsSchematic, TevDbDispProps> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispPropsSchematic);

public:
    static constexpr int kComponentCount = 3;
    TevbDbDispPropsSchematic();
    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }

    const TevDispComp* getComponent0() const { return component(0); }
    const TevDispComp* getComponent1() const { return component(1); }
    const TevDispComp* getComponent2() const { return component(2); }

    // Components 0 to 2 under strings 445, 443, 444; then each custom segment block under its
    // block's name (the component's own name when the block is not set or does not open).
    void getComponentNames(std::vector<std::string>& names,
                           std::vector<const TevDispComp*>& components) const;
};

// One draw of one schematic line, from beginDraw to endDraw.
class TevbDispRepTDataSchematic : public TevbLineDrawData<TevbDbSchematicStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbDispRepTDataSchematic);

public:
    TevbDispRepTDataSchematic();

    const TevbDbSchematic* schematic = nullptr;
    bool startJoinsLine = false;
    bool endJoinsLine = false;
    // The multi-view part joined at each end (null for none), its definition's part type (the
    // trim mode: 1 box, 2 circle on axis, 3 circle, 4 geometry, else none), scale and frame.
    ZkDbObjectId startSymbol;
    ZkDbObjectId endSymbol;
    int32_t startTrimMode = 0;
    int32_t endTrimMode = 0;
    ZkGeScale3d startSymbolScale;
    ZkGeScale3d endSymbolScale;
    ZkGeMatrix3d startSymbolMatrix;
    ZkGeMatrix3d endSymbolMatrix;

protected:
    void forgetMember() override { schematic = nullptr; }
};

// The representation of schematic lines in every view. Files its version word only (DWG Int16
// 45; DXF 100 "TevbDbDispRepSchematic", 170 45).
class TevbDbDispRepSchematic
    : public TevbLineDispRep<TevbDbDispRepSchematic, TevbDbSchematic, TevbDbDispPropsSchematic,
                             TevbDispRepTDataSchematic, TevbDbSchematicSystemDef> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDispRepSchematic);

public:
    TevbDbDispRepSchematic();

    // The start of piece 0, then each piece's middle and end (world). 0, also for an object
    // that is no schematic line (no points).
    Zkad::ErrorStatus getGripPoints(const ZkDbEntity* obj,
                                    std::vector<ZkGePoint3d>& points) const override;
    // The start of piece 0, then each piece's end; 3 for an object that is no schematic line.
    Zkad::ErrorStatus getStretchPoints(const ZkDbEntity* obj,
                                       std::vector<ZkGePoint3d>& points) const override;
    // 157 for a zero offset. Grip 0 the start of piece 0; 2k + 1 the middle of arc piece k (both
    // ends of line piece k); 2k + 2 the end of piece k. Every piece end (and arc middle) at a
    // designated point moves by the offset; a piece whose ends would meet keeps its shape.
    Zkad::ErrorStatus moveGripPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                       const ZkGeVector3d& offset) override;
    // As the grip move, indices counting getStretchPoints' points.
    Zkad::ErrorStatus moveStretchPointsAt(ZkDbEntity* obj, const std::vector<int>& indices,
                                          const ZkGeVector3d& offset) override;

    // False without a line.
    bool draw(TevDispRepTData* data) override;

    TEV_DECLARE_FILING();

    // The drawing steps, in the order of the representation's hooks.
    virtual void drawLineGraphics(TevbDispRepTDataSchematic* data);
    virtual void drawConnectionMarkers(TevbDispRepTDataSchematic* data);
    virtual void drawStartMarker(TevbDispRepTDataSchematic* data);
    virtual void drawEndMarker(TevbDispRepTDataSchematic* data);
    virtual void drawCustomSegmentBlocks(TevbDispRepTDataSchematic* data);
    virtual void drawStartJunction(TevbDispRepTDataSchematic* data);
    virtual void drawEndJunction(TevbDispRepTDataSchematic* data);
    virtual void collectCleanupRecords(TevbDispRepTDataSchematic* data);
    // The curves cut at the clean-up records (tevbApplyCleanupRecords); 3 for no curves.
    virtual Zkad::ErrorStatus applyCleanup(TevbDispRepTDataSchematic* data, TevbCurveList curves,
                                           TevbCurveList& out);
    // The curves split at the multi-view parts anchored to the line or to the lines joined to
    // it, each side trimmed at the part's outline by its part type (a side lying inside the
    // part's extents is dropped); a split at an end of a curve leaves it as it is. 3 for no
    // curves or no anchored objects.
    virtual Zkad::ErrorStatus breakAtSymbols(TevbDispRepTDataSchematic* data, TevbCurveList curves,
                                             TevbCurveList& out);

    // The frame of the block at the chain start or end: at the marked end of the piece (after
    // trimming at the joined symbol), x along the piece, z the line's normal. Left as given when
    // the piece has no end mark.
    static void getEndFrame(const TevbDispRepTDataSchematic* data, bool atEnd, ZkGeMatrix3d& frame);
    static void drawBlockAlongPieces(TevbDispRepTDataSchematic* data,
                                     const TevbCustomSegmentBlock* block);

protected:
    // The line's begin: 3 without style or path; 151 while the drawing is still being opened.
    // Finds what the ends join and (unless quick drawing) the clean-up records.
    Zkad::ErrorStatus beginMemberDraw(TevDrawContext* ctx, TevbDispRepTDataSchematic& data,
                                      TevbDbSchematic& line) override;

private:
    Zkad::ErrorStatus moveCollected(TevbDbSchematic* line, const std::vector<ZkGePoint3d>& points,
                                    const ZkGeVector3d& worldOffset);
    // The grip move (grips set) or the stretch move: the points the indices name, moved by
    // moveCollected.
    Zkad::ErrorStatus moveIndexed(ZkDbEntity* obj, const std::vector<int>& indices,
                                  const ZkGeVector3d& offset, bool grips);
};

// The representations schematic lines are drawn with.
const std::vector<TevbRepresentationList>& tevbSchematicRepresentationLists();

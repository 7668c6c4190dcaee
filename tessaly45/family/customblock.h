#pragma once

#include "tessaly45/geometry/segmentblocks.h"
#include "tevbase/classrecord.h"
#include "tevdisplay/dispprops.h"
#include "zk/db/objectid.h"
#include "zk/ge/vector.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>

// A custom segment block: a user's block definition that the display of a run places along the
// run (a valve handle, a hanger, a repeated pattern). Each is a display component of its own,
// kept in the custom segment block list of a run's display properties, so its visibility and
// traits govern the block's drawing. The record holds the block and how it is placed; the flag
// bits are those of TevbCustomSegmentBlockData (geometry/segmentblocks.h), which the drawing
// reads (`drawData`).
//
// Filing: DWG: the entity component; version word; the block as a hard pointer; flags (UInt16);
// offset; start margin, end margin, spacing. DXF: the entity component; 100
// "TevbCustomSegmentBlock", 170; 71 flags, 341 block, 15 offset, 40 start margin, 41 end
// margin, 42 spacing, read in any order.
class TevbCustomSegmentBlock : public TevDispCompEnt {
    TEV_RX_DECLARE_MEMBERS(TevbCustomSegmentBlock);

public:
    TevbCustomSegmentBlock() = default;
    ~TevbCustomSegmentBlock() override;

    // Positions along the run, and the justifications across it and up.
    enum : int { kAtStart = 0, kAtEnd = 1, kAtMiddle = 2 };
    enum : int { kLateralCentred = 2, kLateralNegative = 3, kLateralPositive = 4 };
    enum : int { kVerticalDown = 5, kVerticalCentred = 6, kVerticalUp = 7 };

    const ZkDbObjectId& getBlockId() const { return blockId_; }
    // 16 for a null id (the old id stays).
    Zkad::ErrorStatus setBlockId(const ZkDbObjectId& id);

    uint16_t flags() const { return flags_; }
    bool isFitToLength() const { return has(TevbCustomSegmentBlockData::kFitToLength); }
    bool isFitToWidth() const { return has(TevbCustomSegmentBlockData::kFitToWidth); }
    bool isFitToHeight() const { return has(TevbCustomSegmentBlockData::kFitToHeight); }
    bool isMirroredX() const { return has(TevbCustomSegmentBlockData::kMirrorX); }
    bool isMirroredY() const { return has(TevbCustomSegmentBlockData::kMirrorY); }
    bool isMirroredZ() const { return has(TevbCustomSegmentBlockData::kMirrorZ); }
    bool isProportional() const { return has(TevbCustomSegmentBlockData::kProportional); }
    bool isRepeated() const { return has(TevbCustomSegmentBlockData::kRepeat); }
    // Each of these marks the record modified, even when the bit does not change.
    Zkad::ErrorStatus setFitToLength(bool on);
    Zkad::ErrorStatus setFitToWidth(bool on);
    Zkad::ErrorStatus setFitToHeight(bool on);
    Zkad::ErrorStatus setMirroredX(bool on);
    Zkad::ErrorStatus setMirroredY(bool on);
    Zkad::ErrorStatus setMirroredZ(bool on);
    Zkad::ErrorStatus setProportional(bool on);
    Zkad::ErrorStatus setRepeated(bool on);

    // The three-way settings: a setter clears both bits of its pair, then sets the bit of the
    // value; a value that is none of the pair's two leaves both clear (the first named value).
    // The value already held changes nothing.
    int getPositionAlongRun() const;
    Zkad::ErrorStatus setPositionAlongRun(int position);
    int getLateralJustification() const;
    Zkad::ErrorStatus setLateralJustification(int justification);
    int getVerticalJustification() const;
    Zkad::ErrorStatus setVerticalJustification(int justification);

    const ZkGeVector3d& getOffset() const { return offset_; }
    Zkad::ErrorStatus setOffset(const ZkGeVector3d& offset);
    double getStartMargin() const { return startMargin_; }
    Zkad::ErrorStatus setStartMargin(double margin);
    double getEndMargin() const { return endMargin_; }
    Zkad::ErrorStatus setEndMargin(double margin);
    double getSpacing() const { return spacing_; }
    Zkad::ErrorStatus setSpacing(double spacing);

    // What the drawing along a run reads.
    TevbCustomSegmentBlockData drawData() const;

    // The component's part, then (from another custom segment block) the block, flags, offset
    // and the three lengths; another kind of source: 3 after the component's part.
    TEVB_DECLARE_FILED_LEVEL(30);
    // The block must open as a block of the drawing; when fixing, a bad one is set to null.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    // 192 for a null block; deep: also for a block that is not one of the owner's drawing.
    Zkad::ErrorStatus validate(bool deep) const override;

private:
    bool has(uint16_t bit) const { return (flags_ & bit) != 0; }
    Zkad::ErrorStatus setBit(uint16_t bit, bool on);
    // A three-way setting kept in a pair of flag bits (customblock.cpp), and the three
    // settings.
    struct ThreeWay;
    static const ThreeWay kAlongRun;
    static const ThreeWay kAcross;
    static const ThreeWay kUp;
    int threeWay(const ThreeWay& setting) const;
    Zkad::ErrorStatus setThreeWay(const ThreeWay& setting, int value);

    ZkDbObjectId blockId_;
    uint16_t flags_ = 0;
    ZkGeVector3d offset_;
    double startMargin_ = 0.0;
    double endMargin_ = 0.0;
    double spacing_ = 0.0;
};

class TevNamedCollection;
class ZkDbDwgFiler;
class ZkDbDxfFiler;

// The custom segment blocks of display properties (runs', schematic pipes'), filed as the
// properties' own level over their base's.
// DWG: the version word, then the blocks; answers the filer's status.
Zkad::ErrorStatus tevbDwgOutCustomBlocks(ZkDbDwgFiler* filer, const TevNamedCollection& blocks);
// DXF: the level's subclass marker and version group (of cls), then the blocks: the level as
// stored before the properties' lists moved to it (the tests write that layout with it).
Zkad::ErrorStatus tevbDxfOutCustomBlocks(ZkDbDxfFiler* filer, const ZkRxClass* cls,
                                         const TevNamedCollection& blocks);
// Each block takes the drawing's defaults in order; the first failure stops and is answered.
Zkad::ErrorStatus tevbCustomBlocksDefaults(TevNamedCollection& blocks, ZkDbDatabase* db);

#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/layouttool.h"
#include "zk/ge/vector.h"
#include "tessaly45/base/filedlevel.h"

#include <cstdint>
#include <string>

class ZkGeBoundBlock3d;

// What the labels of a label curve show and how they sit: a text built from the labelled
// member (its size, system abbreviation, style description or name, annotation text) or a fixed
// text, and/or a label block (a block, or a multi-view part definition whose view blocks are
// drawn); prefix, size separator, suffix and diameter mark of size texts; the text style; the
// placement bits; the margin of the label box. Kept by name in "TEVB_LABELCURVE_STYLES".
//
// Bits of the flag word: 0 size text, 1 block scaled by the annotation scale, 2 system
// abbreviation (after the size and one space with bit 0), 3 style description, 4 style name,
// 5 labels keep the member's outline whole, 6 annotation text, 7 labels stay horizontal, 8 labels
// turn along the curve in any view, 9 labels move beside a member they do not fit in, 10 labels
// always beside the member, 11 labels at the offset from the curve, 12 the label block shows the
// flow direction.
//
// DWG after the dictionary record: version word, label block (hard pointer), fixed text, UInt32
// flags, block scale, prefix, separator, suffix, diameter mark, Double margin, text style (hard
// pointer; stored versions above 30), Double offset (above 31).
// DXF (not for a file filer): 100 "TevbImpLabelCurveStyle", 170, 341, 300, 90, 15, 301, 302,
// 303, 304, 40, 342, 41.
class TevbImpLabelCurveStyle : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpLabelCurveStyle);

public:
    // 3 for a source that is no label-curve style.
    TEVB_DECLARE_FILED_LEVEL(32);
    // The record's audit; in a drawing, a label block that is no block or part definition and a
    // text style that is none are reported; fixing clears the block and puts the drawing's
    // standard text style in place of the text style (when the drawing has one).
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // The record's references, then the label block and the text style.
    void collectReferences(TevReferenceCollector& ids) const override;
    void list(TevListWriter& out) const override;
    // The record's defaults, then separator "x", diameter mark "%%c" and bit 0.
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    // The record's conversion; margin and offset follow the length factor, whether or not the
    // conversion carries a scale.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

#define TEV_OPS_FILE "tessaly45/schematic/labelcurvestyle.ops"
#include "tevbase/opsimp.inc"

private:
    // Stores a value the labels show: the graphics are marked modified when it changes.
    template <class T> Zkad::ErrorStatus setShownField(T& field, const T& value);

    ZkDbObjectId blockId_;
    std::string text_;
    uint32_t flags_ = 0;
    ZkGeScale3d scale_{1.0, 1.0, 1.0};
    std::string prefix_;
    std::string separator_;
    std::string suffix_;
    std::string diameterMark_;
    double margin_ = 1.0;
    ZkDbObjectId textStyleId_;
    double offset_ = 0.0;
};

class TevbDbLabelCurveStyle
    : public TevbWithClassId<
          TevDbShell<TevbDbLabelCurveStyle, TevbDbDictRecord, TevbImpLabelCurveStyle>, 35> {
    TEV_RX_DECLARE_MEMBERS(TevbDbLabelCurveStyle);

public:
    using TevbWithClassId::TevbWithClassId;

    // The label texts of a member (the label curve's followed object). Each opens the member for
    // read (its failure is answered) and works only for a building-service member (46
    // otherwise); a text operation whose flag bit is clear answers 3 and leaves the text.
    //
    // Bit 0: the size of the member's profile (its style's, else connector 1's), seen along
    // viewDirection: prefix, size (round: with the diameter mark; else the two sizes with the
    // separator, turned about when the member is seen from its side), suffix; an empty text
    // (or the default label text) falls back to the annotation text with prefix and suffix.
    Zkad::ErrorStatus getSizeText(const ZkDbObjectId& member, const ZkGeVector3d& viewDirection,
                                  std::string& text) const;
    // The same for the connector nearest the point.
    Zkad::ErrorStatus getSizeTextAtPoint(const ZkDbObjectId& member, const ZkGePoint3d& point,
                                         const ZkGeVector3d& viewDirection,
                                         std::string& text) const;
    // Bit 2: the system's abbreviation, else its name, else the default label text.
    Zkad::ErrorStatus getSystemText(const ZkDbObjectId& member, std::string& text) const;
    Zkad::ErrorStatus getSystemTextAtPoint(const ZkDbObjectId& member, const ZkGePoint3d& point,
                                           std::string& text) const;
    // Bit 3: the description of the member's style, else the default label text.
    Zkad::ErrorStatus getStyleDescriptionText(const ZkDbObjectId& member, std::string& text) const;
    // Bit 4: only into an empty text: the style's display name, else its name.
    Zkad::ErrorStatus getStyleNameText(const ZkDbObjectId& member, std::string& text) const;
    // No bit: the member's annotation text, else the default label text.
    Zkad::ErrorStatus getAnnotationText(const ZkDbObjectId& member, std::string& text) const;
    // Bit 12: 1, or 0 when the member's connector 1 reports flow code 2; untouched for a member
    // without connectors.
    Zkad::ErrorStatus getFlowDirection(const ZkDbObjectId& member, int& flow) const;
    // The label box in label coordinates (centred at the origin): the label block's box and the
    // box of the text the style shows for the member (measured with the text style's fixed
    // height, else the annotation scale, grown by the margin), joined; a size within 1e-8 of
    // zero becomes 1; with neither box the unit box.
    Zkad::ErrorStatus getLabelExtents(const ZkDbObjectId& member, ZkGeBoundBlock3d& box) const;
    // The text the label shows for the member, as the label box measures it (view direction
    // +Z, no point); a text of one space with a label block is empty.
    std::string labelText(const ZkDbObjectId& member, const ZkGeVector3d& viewDirection) const;

#define TEV_OPS_FILE "tessaly45/schematic/labelcurvestyle.ops"
#include "tevbase/opsdb.inc"
};

// "TEVB_LABELCURVE_STYLES", whose records are label-curve styles used by label curves.
// Its getDefaultId(db) is the default entry of a drawing that has the dictionary; the null id
// when it has none.
TEVB_DECLARE_DRAWING_DICT(TevbDictLabelCurveStyle);

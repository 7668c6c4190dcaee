#pragma once

#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/flex/chainfamily.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/flex/multisegmentstyle.h"

#include <cstdint>
#include <string>
#include <vector>

// The flexible ducts and pipes: multi-segment members that add a flex pattern, the figure the
// one-line and two-line views draw along the run. Each run keeps two pattern settings, one for
// single-line and one for double-line display, each a pattern code and a spacing. Pattern -1 is
// no pattern; 0 to 6 select a figure; other codes are kept and draw nothing. A spacing is never
// negative; 0 stands for the drawing's annotation scale. Both families come from one row each
// of flexfamilies.def.
//
// DWG after the multi-segment's data: version word; from version 31 UInt16 single-line
// pattern, Double spacing, UInt16 double-line pattern, Double spacing (a pattern filed as 7 or
// more reads as the value - 65536, so 65535 is -1); older runs keep the defaults 5, 0, 4, 0. A
// negative spacing in the file reads as 0: no setter stores one.
// DXF (not for a file filer): 100 "TevbImp<F>", 170, 63 single-line pattern (signed 16 bits),
// 40 its spacing, 64 double-line pattern, 41 its spacing, read through the setters.
//
// The styles are multi-segment styles that hold part catalog data. DWG after the multi-segment
// style's data: version word, the part data (embedded); a version-30 style carries four flex
// values after it that are read and dropped.

// What one family is made of; the table runs in the order of flexfamilies.def.
using TevbFlexFamily = TevbFamilyRecord;
const TevbFlexFamily* tevbFlexFamilies();
size_t tevbFlexFamilyCount();

// The pattern a new run shows.
constexpr int32_t kTevbFlexDefaultSingleLinePattern = 5;
constexpr int32_t kTevbFlexDefaultDoubleLinePattern = 4;

// The data both families add to the chain.
class TevbImpFlexRun : public TevbImpMultiSegment {
public:
    TevbImpFlexRun();
    ~TevbImpFlexRun() override;

    int32_t getSingleLinePattern() const { return singlePattern_; }
    double getSingleLineSpacing() const { return singleSpacing_; }
    int32_t getDoubleLinePattern() const { return doublePattern_; }
    double getDoubleLineSpacing() const { return doubleSpacing_; }
    // A changed value is stored (asking for write access first); a negative spacing as 0. 0.
    Zkad::ErrorStatus setSingleLinePattern(const int32_t& code);
    Zkad::ErrorStatus setDoubleLinePattern(const int32_t& code);
    Zkad::ErrorStatus setSingleLineSpacing(double spacing);
    Zkad::ErrorStatus setDoubleLineSpacing(double spacing);
    // The pattern of the run's haloed lines: the double-line pattern and its spacing.
    int32_t haloedPattern(double& spacing) const override;
    // The run's lines for another object's display, as its family's haloed-line representation
    // and the properties it takes for the run decide (flexdisplays.cpp): none without a drawing,
    // display configuration or representation, nor while the configuration does not use that
    // representation for the family (unless the members' draw-mode override is on or the body
    // cache is off). The body (component 0, or the pattern in component 4 when there is one)
    // gives the run's own lines (kind 1); a shown insulation component 8 gives every segment's
    // lines grown by the insulation (kind 0). mode: a set of at most one line is split.
    TevbHaloedLines* getDisplayHaloedLines(const ZkGeVector3d& viewDirection, bool& fromCache,
                                           ZkGeMatrix3d xform, int32_t mode) override;

    // The chain's conversion; both spacings scaled by the X factor.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // The families' own data for their shells: filing of the four pattern values (after the
    // family's version word), their copy, and the listing lines of the two patterns (a zero
    // spacing listed as the drawing's annotation scale).
    template <class S, class Io> static Zkad::ErrorStatus walkOwn(S& self, Io& io);
    Zkad::ErrorStatus dxfInOwn(ZkDbDxfFiler* filer);
    Zkad::ErrorStatus dxfOutOwn(ZkDbDxfFiler* filer) const;
    Zkad::ErrorStatus copyOwn(const TevbImpFlexRun& src);
    void listOwn(TevListWriter& out) const;

private:
    int32_t singlePattern_ = kTevbFlexDefaultSingleLinePattern;
    double singleSpacing_ = 0.0;
    int32_t doublePattern_ = kTevbFlexDefaultDoubleLinePattern;
    double doubleSpacing_ = 0.0;
};

// The part data both families' styles hold.
class TevbImpFlexRunStyle : public TevbImpMultiSegmentStyle {
public:
    TevbImpFlexRunStyle();
    ~TevbImpFlexRunStyle() override;

    TevbPartCatalogData* getPartCatalogData() override;
    const TevbPartCatalogData* partCatalogData() const { return partData_.get(); }
    // Takes ownership of a new record and deletes the one held. A null record is refused with
    // 15 and the held record stays: copy and filing rely on one.
    Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data) override;

    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    void collectReferences(TevReferenceCollector& ids) const override;

    // The families' own data for their shells: filing and copy of the part data, and the
    // style's audit (with an owner the part data's audit, whose status is answered).
    template <class S, class Io> static Zkad::ErrorStatus walkOwn(S& self, Io& io);
    Zkad::ErrorStatus dxfInOwn(ZkDbDxfFiler* filer);
    Zkad::ErrorStatus dxfOutOwn(ZkDbDxfFiler* filer) const;
    Zkad::ErrorStatus copyOwn(const TevbImpFlexRunStyle& other);
    Zkad::ErrorStatus auditOwn(TevAuditInfo* info);

protected:
    TevbHeldPartData partData_;
};

// The shells the flexible runs' classes stand on, and what they add: the pattern settings of
// the run, and a style's sample run (tevbSampleFlexRun).
template <class Self>
using TevbFlexRunImpShell = TevbFamilyMemberImp<Self, TevbImpFlexRun, TevbImpFlexRun>;
template <class Self, class Imp> class TevbFlexRunDbShell : public TevbChainFamilyDb<Self, Imp> {
public:
    using TevbChainFamilyDb<Self, Imp>::TevbChainFamilyDb;
#define TEV_OPS_FILE "tessaly45/flex/flexrun.ops"
#define TEV_OPS_IMP Imp
#include "tevbase/opsinline.inc"
};
template <class Self>
using TevbFlexRunStyleImpShell = TevbFamilyStyleImp<Self, TevbImpFlexRunStyle, TevbImpFlexRunStyle>;
// A flexible run style's sample run, not in the drawing (the caller owns it): the drawing's
// defaults, the style, the layer of its layer key and one line of 30 along X with a round
// profile of 10; null when the run cannot be made.
template <class Run> Run* tevbSampleFlexRun(const TevbDbDictRecord& style);
template <class Self, class Imp, class Run>
using TevbFlexRunStyleDbShell =
    TevbFamilySampleStyleDb<Self, TevbDbMultiSegmentStyle, Imp, Run, &tevbSampleFlexRun<Run>>;

class TevbImpDuctFlex : public TevbFlexRunImpShell<TevbImpDuctFlex> {
    TEV_RX_DECLARE_MEMBERS(TevbImpDuctFlex);
};
class TevbDbDuctFlex : public TevbFlexRunDbShell<TevbDbDuctFlex, TevbImpDuctFlex> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuctFlex);
};
class TevbImpDuctFlexStyle : public TevbFlexRunStyleImpShell<TevbImpDuctFlexStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpDuctFlexStyle);
};
class TevbDbDuctFlexStyle
    : public TevbFlexRunStyleDbShell<TevbDbDuctFlexStyle, TevbImpDuctFlexStyle, TevbDbDuctFlex> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuctFlexStyle);
};
TEVB_DECLARE_DICT(TevbDictDuctFlexStyle);

class TevbImpPipeFlex : public TevbFlexRunImpShell<TevbImpPipeFlex> {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipeFlex);
};
class TevbDbPipeFlex : public TevbFlexRunDbShell<TevbDbPipeFlex, TevbImpPipeFlex> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipeFlex);
};
class TevbImpPipeFlexStyle : public TevbFlexRunStyleImpShell<TevbImpPipeFlexStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipeFlexStyle);
};
class TevbDbPipeFlexStyle
    : public TevbFlexRunStyleDbShell<TevbDbPipeFlexStyle, TevbImpPipeFlexStyle, TevbDbPipeFlex> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipeFlexStyle);
};
TEVB_DECLARE_DICT(TevbDictPipeFlexStyle);

// The shells of the two families are instantiated once, in flexruns.cpp.
#define TEVB_FLEX_FAMILY(F, ...)                                                                   \
    TEVB_DECLARE_FAMILY_RECORD_OF(F);                                                              \
    TEVB_FAMILY_SHELLS(extern template, F);                                                        \
    extern template class TevbFlexRunDbShell<TevbDb##F, TevbImp##F>;                               \
    extern template TevbDb##F* tevbSampleFlexRun(const TevbDbDictRecord&);
#include "tessaly45/flex/flexfamilies.def"

// Makes a flexible duct or pipe style of the name in the drawing's dictionary (a null drawing:
// the host's working one) with its object defaults and copies of the records, one per
// segment (null records are passed over; the caller keeps its own). 3 without a usable
// dictionary; 23 for a name already there, whose id is then given out.
Zkad::ErrorStatus tevbCreateDuctFlexStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                          const std::string& name,
                                          const std::vector<const TevbPartStyleData*>& records);
Zkad::ErrorStatus tevbCreatePipeFlexStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                          const std::string& name,
                                          const std::vector<const TevbPartStyleData*>& records);

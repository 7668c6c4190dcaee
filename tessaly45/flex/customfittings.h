#pragma once

#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/flex/chainfamily.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/flex/multisegmentstyle.h"
#include "tevbase/registries.h"

#include <string>
#include <vector>

class TevbPartStyleData;

// The duct and pipe custom fittings: multi-segment members laid out freely, segment by segment,
// with no data of their own. Both families are defined alike from customfittingfamilies.def;
// what they add to the chain is identity and rules: the family's style (a multi-segment style
// with no fields of its own) and system definition as defaults and as what the audit insists
// on, a listing of both, the haloed lines other displays ask for (as the family's haloed-line
// representation shows them, customfittingdisplays.cpp), and a two-segment sample.
//
// Filing: each class its version word after the multi-segment level (DWG Int16 45; DXF 100 the
// class name, 170 45). The styles' classification managers are made on first use and are not
// registered by the module start-up.

// What one family is made of, and the label of its style listing's record count; the table
// runs in the order of customfittingfamilies.def.
struct TevbCustomFittingFamily : TevbFamilyRecord {
    int countLabel; // the module string labelling the number of part-style records
};
const TevbCustomFittingFamily* tevbCustomFittingFamilies();
size_t tevbCustomFittingFamilyCount();

// The shells the custom fittings' classes stand on, and what they add: the copies of the
// fitting and the style, which answer 0 whatever the chain's or the multi-segment style's copy
// answered, unless other is of another family (3); the fitting's lines for another object's
// display, as the family's haloed-line representation decides (flexdisplays.h: nothing unless
// its body (0), insulation (8) or component 2 shows; the body alone gives the own lines (kind
// 1), else every segment's lines grown by the shown insulation (kind 0)); the style listing (the
// record's lines, then the number of part-style records); the family's own classification manager;
// a style's sample fitting (tevbSampleCustomFitting).
template <class Self>
class TevbCustomFittingImpShell : public TevbFamilyMemberImp<Self, TevbImpMultiSegment> {
public:
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TevbHaloedLines* getDisplayHaloedLines(const ZkGeVector3d& viewDirection, bool& fromCache,
                                           ZkGeMatrix3d xform, int32_t mode) override;
};
template <class Self>
class TevbCustomFittingStyleImpShell : public TevbFamilyStyleImp<Self, TevbImpMultiSegmentStyle> {
public:
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    void list(TevListWriter& out) const override;
    // The family's manager names the value (3 for a value with no name).
    TevClassificationManager* classificationManager() const;
};
// A custom fitting style's sample fitting, not in the drawing (the caller owns it): the
// drawing's defaults, the style, the layer of its layer key and two mitred lines, (0,0,0) to
// (30,0,0) and on to (60,30,0), each with a round profile of diameter 10.
template <class Fitting> Fitting* tevbSampleCustomFitting(const TevbDbDictRecord& style);
template <class Self, class Imp, class Fitting>
using TevbCustomFittingStyleDbShell =
    TevbFamilySampleStyleDb<Self, TevbDbMultiSegmentStyle, Imp, Fitting,
                            &tevbSampleCustomFitting<Fitting>>;

// A custom fitting family's classification manager (Style: the style's implementation class):
// one for the module, made on first use.
template <class Style>
class TevbCustomFittingClassificationManager : public TevClassificationManager {
public:
    static TevbCustomFittingClassificationManager& instance();
    // The null id first; 3 when the enumeration library has no name for the value, else the
    // drawing's classification of that name.
    Zkad::ErrorStatus getClassificationId(ZkDbDatabase* db, ZkDbObjectId& id,
                                          uint32_t value) const override;

private:
    TevbCustomFittingClassificationManager();
};

class TevbImpDuctCustomFitting : public TevbCustomFittingImpShell<TevbImpDuctCustomFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbImpDuctCustomFitting);
};
class TevbDbDuctCustomFitting
    : public TevbChainFamilyDb<TevbDbDuctCustomFitting, TevbImpDuctCustomFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuctCustomFitting);
};
class TevbImpDuctCustomFittingStyle
    : public TevbCustomFittingStyleImpShell<TevbImpDuctCustomFittingStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpDuctCustomFittingStyle);
};
class TevbDbDuctCustomFittingStyle
    : public TevbCustomFittingStyleDbShell<TevbDbDuctCustomFittingStyle,
                                           TevbImpDuctCustomFittingStyle, TevbDbDuctCustomFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuctCustomFittingStyle);
};
TEVB_DECLARE_DICT(TevbDictDuctCustomFittingStyle);
using TevbClassificationManagerDuctCustomFittingStyle =
    TevbCustomFittingClassificationManager<TevbImpDuctCustomFittingStyle>;

class TevbImpPipeCustomFitting : public TevbCustomFittingImpShell<TevbImpPipeCustomFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipeCustomFitting);
};
class TevbDbPipeCustomFitting
    : public TevbChainFamilyDb<TevbDbPipeCustomFitting, TevbImpPipeCustomFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipeCustomFitting);
};
class TevbImpPipeCustomFittingStyle
    : public TevbCustomFittingStyleImpShell<TevbImpPipeCustomFittingStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipeCustomFittingStyle);
};
class TevbDbPipeCustomFittingStyle
    : public TevbCustomFittingStyleDbShell<TevbDbPipeCustomFittingStyle,
                                           TevbImpPipeCustomFittingStyle, TevbDbPipeCustomFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipeCustomFittingStyle);
};
TEVB_DECLARE_DICT(TevbDictPipeCustomFittingStyle);
using TevbClassificationManagerPipeCustomFittingStyle =
    TevbCustomFittingClassificationManager<TevbImpPipeCustomFittingStyle>;

// The shells of the two families are instantiated once, in customfittings.cpp.
#define TEVB_CUSTOM_FITTING_FAMILY(F, ...)                                                         \
    TEVB_DECLARE_FAMILY_RECORD_OF(F);                                                              \
    TEVB_FAMILY_SHELLS(extern template, F);                                                        \
    extern template class TevbCustomFittingImpShell<TevbImp##F>;                                   \
    extern template class TevbCustomFittingStyleImpShell<TevbImp##F##Style>;                       \
    extern template TevbDb##F* tevbSampleCustomFitting(const TevbDbDictRecord&);                   \
    extern template class TevbCustomFittingClassificationManager<TevbImp##F##Style>;
#include "tessaly45/flex/customfittingfamilies.def"

// Makes a duct or pipe custom fitting style of the name in the drawing's dictionary (a null
// drawing: the host's working one) with its object defaults and copies of the records, one per
// segment (null records are passed over; the caller keeps its own). 3 without a usable
// dictionary; 23 for a name already there, whose id is then given out.
Zkad::ErrorStatus
tevbCreateDuctCustomFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name,
                                 const std::vector<const TevbPartStyleData*>& records);
Zkad::ErrorStatus
tevbCreatePipeCustomFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name,
                                 const std::vector<const TevbPartStyleData*>& records);

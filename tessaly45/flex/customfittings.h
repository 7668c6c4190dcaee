#pragma once

#include "tessaly45/definitions/dictrecord.h"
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

#define TEVB_CUSTOM_FITTING_FAMILY(F, ...)                                                         \
    class TevbImp##F : public TevbImpMultiSegment {                                                \
        TEV_RX_DECLARE_MEMBERS(TevbImp##F);                                                        \
                                                                                                   \
    public:                                                                                        \
        static ZkRxObject* create();                                                               \
        int getFirstVersion() const override { return 30; }                                        \
        int getCurrentVersion() const override { return 45; }                                      \
        TEV_DECLARE_FILING();                                                                      \
        /* The chain's copy; 3 (after it) when other is of another family. */                     \
        Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;                              \
        /* The chain's audit; then a style or system definition that is not the family's is        \
           reported and, when fixing, replaced by the drawing's default. 0. */                     \
        Zkad::ErrorStatus audit(TevAuditInfo* info) override;                                      \
        /* The chain's lines, then the system definition and the style. */                         \
        void list(TevListWriter& out) const override;                                              \
        /* The chain's defaults; then a fitting without style or system definition gets the        \
           drawing's default ones of the family. */                                                \
        Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;                          \
        /* The fitting's lines for another object's display, as the family's haloed-line           \
           representation decides: nothing unless its body (0), insulation (8) or component 2     \
           shows; the body alone gives the own lines (kind 1), else every segment's lines grown    \
           by the shown insulation (kind 0). */                                                    \
        TevbHaloedLines* getDisplayHaloedLines(const ZkGeVector3d& viewDirection,                  \
                                               bool& fromCache, ZkGeMatrix3d xform,                \
                                               int32_t mode) override;                             \
    };                                                                                             \
    class TevbDb##F : public TevDbShell<TevbDb##F, TevbDbMultiSegment, TevbImp##F> {               \
        TEV_RX_DECLARE_MEMBERS(TevbDb##F);                                                         \
                                                                                                   \
    public:                                                                                        \
        using TevDbShell::TevDbShell;                                                              \
        Zkad::ErrorStatus getClassID(TevClassId& id) const override;                               \
        /* The type word (also its default layer key). */                                          \
        std::string defaultLayerKey() const override;                                              \
        /* Takes over the other entity's layer, colour and linetype. Needs write access. */        \
        Zkad::ErrorStatus setPropertiesFromEntity(const ZkDbEntity* other);                        \
    };                                                                                             \
    class TevbImp##F##Style : public TevbImpMultiSegmentStyle {                                    \
        TEV_RX_DECLARE_MEMBERS(TevbImp##F##Style);                                                 \
                                                                                                   \
    public:                                                                                        \
        static ZkRxObject* create();                                                               \
        int getFirstVersion() const override { return 30; }                                        \
        int getCurrentVersion() const override { return 45; }                                      \
        TEV_DECLARE_FILING();                                                                      \
        /* The multi-segment style's copy; 3 (after it) for another family. */                    \
        Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;                              \
        /* The multi-segment style's audit; 0 whatever it reported. */                             \
        Zkad::ErrorStatus audit(TevAuditInfo* info) override;                                      \
        /* The record's lines, then the number of part-style records. */                          \
        void list(TevListWriter& out) const override;                                              \
        /* Needs write access; 335 for 0; else the family's manager names the value (3 for a       \
           value with no name) and the record takes its classification. */                        \
        Zkad::ErrorStatus setClassification(uint32_t value) override;                              \
    };                                                                                             \
    class TevbDb##F##Style                                                                         \
        : public TevDbShell<TevbDb##F##Style, TevbDbMultiSegmentStyle, TevbImp##F##Style> {        \
        TEV_RX_DECLARE_MEMBERS(TevbDb##F##Style);                                                  \
                                                                                                   \
    public:                                                                                        \
        using TevDbShell::TevDbShell;                                                              \
        Zkad::ErrorStatus getClassID(TevClassId& id) const;                                        \
        /* A sample fitting of the style, not in the drawing (the caller owns it): the drawing's   \
           defaults, this style, the layer of its layer key and two mitred lines, (0,0,0) to       \
           (30,0,0) and on to (60,30,0), each with a round profile of diameter 10. */              \
        TevbDb##F* createSampleEntity() const;                                                     \
    };                                                                                             \
    TEVB_DECLARE_DICT(TevbDict##F##Style);                                                         \
    /* The family's classification manager: one for the module, made on first use. */            \
    class TevbClassificationManager##F##Style : public TevClassificationManager {                  \
    public:                                                                                        \
        static TevbClassificationManager##F##Style& instance();                                    \
        /* The null id first; 3 when the enumeration library has no name for the value, else      \
           the drawing's classification of that name. */                                           \
        Zkad::ErrorStatus getClassificationId(ZkDbDatabase* db, ZkDbObjectId& id,                  \
                                              uint32_t value) const override;                      \
                                                                                                   \
    private:                                                                                       \
        TevbClassificationManager##F##Style();                                                     \
    };
#include "tessaly45/flex/customfittingfamilies.def"

// Makes a duct or pipe custom fitting style of the name in the drawing's dictionary (a null
// drawing: the services' current one, then the working one) with copies of the records, one per
// segment (null records are passed over; the caller keeps its own). 3 without a usable
// dictionary; 23 for a name already there, whose id is then given out.
Zkad::ErrorStatus
tevbCreateDuctCustomFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name,
                                 const std::vector<const TevbPartStyleData*>& records);
Zkad::ErrorStatus
tevbCreatePipeCustomFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name,
                                 const std::vector<const TevbPartStyleData*>& records);

#pragma once

#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tevscheduledata/compdesc.h"

#include <cstdint>
#include <string>
#include <vector>

class TevbPartStyleData;

// The four fitting families (ducts, pipes, cable trays and conduits): a fitting entity and its
// implementation, a style and its implementation, the style dictionary and the component
// description of each. They add no data to the fitting except the duct fitting's symbol flag
// and the cable tray fitting's pattern; what sets them apart is one row each of
// fittingfamilies.def.
//
// Filing of each level: the version word only (the duct and cable tray fittings add theirs,
// see below).

// What one family is made of; the table runs in the order of fittingfamilies.def.
struct TevbFittingFamily {
    const char* name;            // "Duct"
    const char* dbClass;         // "TevbDbDuctFitting"
    const char* impClass;        // "TevbImpDuctFitting"
    const char* styleClass;      // "TevbDbDuctFittingStyle"
    const char* styleImpClass;   // "TevbImpDuctFittingStyle"
    const char* dictClass;       // "TevbDictDuctFittingStyle"
    const char* compSpecClass;   // "TevbCompSpecDuctFitting"
    const char* dxfName;         // "TEVB_DUCTFITTING"
    const char* styleDxfName;    // "TEVB_DUCTFITTING_STYLE"
    const char* layerKey;        // "DUCTFITTING"
    const char* styleDictionary; // "TEVB_DUCTFITTING_STYLES"
    const char* classification;  // "DuctFitting Type"
    int idString;                // the module string of the entity's automation id
    int styleIdString;           // the same of the style
    int impId;                   // persistent id of the implementation class
    int styleImpId;              // persistent id of the style's implementation class
    int impFirstVersion;
    const char* systemClass; // the system definition of the family's fittings
};
const TevbFittingFamily* tevbFittingFamilies();
size_t tevbFittingFamilyCount();
// The family of a fitting, a fitting style or their implementations (by class or parent
// class); null for anything else.
const TevbFittingFamily* tevbFittingFamilyOf(const ZkRxObject* obj);

// The answer of a style's classification setter for classification 0.
constexpr Zkad::ErrorStatus kTevbNoFittingClassification = static_cast<Zkad::ErrorStatus>(335);

// The members every family's classes share.
#define TEVB_FITTING_IMP_MEMBERS(F)                                                                \
    TEV_RX_DECLARE_MEMBERS(TevbImp##F##Fitting);                                                   \
                                                                                                   \
public:                                                                                            \
    static ZkRxObject* create();                                                                   \
    /* The fitting's copy; 3 (after it) when other is of another family. */                        \
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;                                  \
    int getFirstVersion() const override;                                                          \
    int getCurrentVersion() const override {                                                       \
        return 45;                                                                                 \
    }                                                                                              \
    TEV_DECLARE_FILING();                                                                          \
    /* The fitting's audit; then a style or system definition that is not the family's is          \
       reported and, when fixing, replaced by the drawing's default. 0. */                         \
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;                                          \
    /* The fitting's lines, then the system definition and the style. */                           \
    void list(TevListWriter& out) const override;                                                  \
    /* The fitting's defaults; then a fitting without style or system definition gets the          \
       drawing's default ones of the family. */                                                    \
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;                              \
                                                                                                   \
private:                                                                                           \
    /* The family's own listing lines (after the system and the style). */                         \
    void listOwn(TevListWriter& out) const

#define TEVB_FITTING_DB_MEMBERS(F)                                                                 \
    TEV_RX_DECLARE_MEMBERS(TevbDb##F##Fitting);                                                    \
                                                                                                   \
public:                                                                                            \
    using TevDbShell::TevDbShell;                                                                  \
    /* The family's automation identifier, parsed once. */                                         \
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;                                   \
    /* The family's layer key. */                                                                  \
    std::string defaultLayerKey() const override;                                                  \
    std::string getLayerKey() const

#define TEVB_FITTING_STYLE_IMP_MEMBERS(F)                                                          \
    TEV_RX_DECLARE_MEMBERS(TevbImp##F##FittingStyle);                                              \
                                                                                                   \
public:                                                                                            \
    static ZkRxObject* create();                                                                   \
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;                                  \
    int getCurrentVersion() const override {                                                       \
        return 45;                                                                                 \
    }                                                                                              \
    TEV_DECLARE_FILING();                                                                          \
    /* The style's audit; its answer is 0. */                                                      \
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;                                          \
    /* Needs write access; 335 for 0; 3 when the family's classification manager is not            \
       registered; otherwise the manager's answer. */                                              \
    Zkad::ErrorStatus setClassification(uint32_t value) override

#define TEVB_FITTING_STYLE_DB_MEMBERS(F)                                                           \
    TEV_RX_DECLARE_MEMBERS(TevbDb##F##FittingStyle);                                               \
                                                                                                   \
public:                                                                                            \
    using TevDbShell::TevDbShell;                                                                  \
    Zkad::ErrorStatus getClassID(TevClassId& id) const;                                            \
    /* A new fitting of the family with this style, the defaults of the style's drawing, the       \
       layer of its layer key and the definition named like the style (given a quarter-turn arc    \
       when it has no segment yet), not in the drawing: the caller owns it. Null when the fitting  \
       cannot be made. */                                                                          \
    TevbDb##F##Fitting* createSampleEntity() const

// ---------------------------------------------------------------------------------------------
// Duct fittings: a flag that shows the view-block symbol of the definition.
//
// DWG after the version word, from version 40: Bool symbol shown. Older data read by a file
// filer takes the flag from whether the definition has a symbol; any other filer keeps it.
// DXF: 65 symbol shown (1 shows it, anything else hides it).

class TevbImpDuctFitting : public TevbImpFitting {
    TEVB_FITTING_IMP_MEMBERS(Duct);

public:
    bool isSymbolShown() const { return symbolShown_; }
    Zkad::ErrorStatus setSymbolShown(bool on);

private:
    bool symbolShown_ = false;
};
class TevbDbDuctFitting : public TevDbShell<TevbDbDuctFitting, TevbDbFitting, TevbImpDuctFitting> {
    TEVB_FITTING_DB_MEMBERS(Duct);

public:
    bool isSymbolShown() const;
    Zkad::ErrorStatus setSymbolShown(bool on);
};
class TevbImpDuctFittingStyle : public TevbImpFittingStyle {
    TEVB_FITTING_STYLE_IMP_MEMBERS(Duct);
};
class TevbDbDuctFittingStyle
    : public TevDbShell<TevbDbDuctFittingStyle, TevbDbFittingStyle, TevbImpDuctFittingStyle> {
    TEVB_FITTING_STYLE_DB_MEMBERS(Duct);
};

// ---------------------------------------------------------------------------------------------
// Pipe fittings

class TevbImpPipeFitting : public TevbImpFitting {
    TEVB_FITTING_IMP_MEMBERS(Pipe);
};
class TevbDbPipeFitting : public TevDbShell<TevbDbPipeFitting, TevbDbFitting, TevbImpPipeFitting> {
    TEVB_FITTING_DB_MEMBERS(Pipe);
};
class TevbImpPipeFittingStyle : public TevbImpFittingStyle {
    TEVB_FITTING_STYLE_IMP_MEMBERS(Pipe);
};
class TevbDbPipeFittingStyle
    : public TevDbShell<TevbDbPipeFittingStyle, TevbDbFittingStyle, TevbImpPipeFittingStyle> {
    TEVB_FITTING_STYLE_DB_MEMBERS(Pipe);
};

// ---------------------------------------------------------------------------------------------
// Cable tray fittings: a pattern drawn inside the tray (-1 none, 6 diagonal strokes, any other
// code cross rungs) at a spacing (0 draws none).
//
// DWG after the version word, from version 31: UInt16 pattern code (-1 filed as 65535; a filed
// value of 7 or more reads as value - 65536), Double spacing; older data keeps what the fitting
// has. DXF: 63 pattern code (a signed 16-bit value), 40 spacing, in either order.

class TevbImpCableTrayFitting : public TevbImpFitting {
    TEVB_FITTING_IMP_MEMBERS(CableTray);

public:
    static constexpr int32_t kDefaultPatternCode = 6;
    int32_t getPatternCode() const { return patternCode_; }
    Zkad::ErrorStatus setPatternCode(int32_t code);
    double getPatternSpacing() const { return patternSpacing_; }
    Zkad::ErrorStatus setPatternSpacing(double spacing);
    // The fitting's conversion; the spacing is scaled by its X factor.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

private:
    int32_t patternCode_ = kDefaultPatternCode;
    double patternSpacing_ = 0.0;
};
class TevbDbCableTrayFitting
    : public TevDbShell<TevbDbCableTrayFitting, TevbDbFitting, TevbImpCableTrayFitting> {
    TEVB_FITTING_DB_MEMBERS(CableTray);

public:
    int32_t getPatternCode() const;
    Zkad::ErrorStatus setPatternCode(int32_t code);
    double getPatternSpacing() const;
    Zkad::ErrorStatus setPatternSpacing(double spacing);
};
class TevbImpCableTrayFittingStyle : public TevbImpFittingStyle {
    TEVB_FITTING_STYLE_IMP_MEMBERS(CableTray);
};
class TevbDbCableTrayFittingStyle
    : public TevDbShell<TevbDbCableTrayFittingStyle, TevbDbFittingStyle,
                        TevbImpCableTrayFittingStyle> {
    TEVB_FITTING_STYLE_DB_MEMBERS(CableTray);
};

// ---------------------------------------------------------------------------------------------
// Conduit fittings

class TevbImpConduitFitting : public TevbImpFitting {
    TEVB_FITTING_IMP_MEMBERS(Conduit);
};
class TevbDbConduitFitting
    : public TevDbShell<TevbDbConduitFitting, TevbDbFitting, TevbImpConduitFitting> {
    TEVB_FITTING_DB_MEMBERS(Conduit);
};
class TevbImpConduitFittingStyle : public TevbImpFittingStyle {
    TEVB_FITTING_STYLE_IMP_MEMBERS(Conduit);
};
class TevbDbConduitFittingStyle
    : public TevDbShell<TevbDbConduitFittingStyle, TevbDbFittingStyle, TevbImpConduitFittingStyle> {
    TEVB_FITTING_STYLE_DB_MEMBERS(Conduit);
};

#undef TEVB_FITTING_IMP_MEMBERS
#undef TEVB_FITTING_DB_MEMBERS
#undef TEVB_FITTING_STYLE_IMP_MEMBERS
#undef TEVB_FITTING_STYLE_DB_MEMBERS

// The style dictionaries and the component descriptions.
#define TEVB_FITTING_FAMILY(F, ...)                                                                \
    TEVB_DECLARE_DICT(TevbDict##F##FittingStyle);                                                  \
    class TevbCompSpec##F##Fitting                                                                 \
        : public TevCompSpecOf<TevbDb##F##Fitting, TevbDb##F##FittingStyle,                        \
                               TevbMemberStyleIdReader> {                                          \
        TEV_RX_DECLARE_MEMBERS(TevbCompSpec##F##Fitting);                                          \
                                                                                                   \
    public:                                                                                        \
        static ZkRxObject* create();                                                               \
    };
#include "tessaly45/fitting/fittingfamilies.def"

// Creators of the cable tray and conduit fitting styles: a style of the family with its object
// defaults, the fitting type, the angle, each dimension that is not 0 (1e-8; a dimension left
// unset falls back to the one before it) and a copy of each non-null part-style record, added
// to the family's style dictionary of the drawing (null: the services' current drawing, else
// the working one) under the name. 0 with its id; 3 without a usable dictionary, 23 (the id
// untouched) when the name is taken, the dictionary's status when it refuses the style.
Zkad::ErrorStatus tevbCreateCableTrayFittingStyle(
    ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name, uint16_t fittingType,
    const std::vector<const TevbPartStyleData*>& records, double angle, double dimension1,
    double dimension2, double dimension3, double dimension4);
Zkad::ErrorStatus tevbCreateConduitFittingStyle(
    ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name, uint16_t fittingType,
    const std::vector<const TevbPartStyleData*>& records, double angle, double dimension1,
    double dimension2, double dimension3, double dimension4);
// The same for ducts and pipes, except that a taken name gives out the id of the style already
// there (still 23).
Zkad::ErrorStatus tevbCreateDuctFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                             const std::string& name, uint16_t fittingType,
                                             const std::vector<const TevbPartStyleData*>& records,
                                             double angle, double dimension1, double dimension2,
                                             double dimension3, double dimension4);
Zkad::ErrorStatus tevbCreatePipeFittingStyle(ZkDbDatabase* db, ZkDbObjectId& id,
                                             const std::string& name, uint16_t fittingType,
                                             const std::vector<const TevbPartStyleData*>& records,
                                             double angle, double dimension1, double dimension2,
                                             double dimension3, double dimension4);

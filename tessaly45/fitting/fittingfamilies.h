#pragma once

#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/family/familyshell.h"
#include "tessaly45/family/traypatternimp.h"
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
using TevbFittingFamily = TevbFamilyRecord;
const TevbFittingFamily* tevbFittingFamilies();
size_t tevbFittingFamilyCount();
// The family of a fitting, a fitting style or their implementations (by class or parent
// class); null for anything else.
const TevbFittingFamily* tevbFittingFamilyOf(const ZkRxObject* obj);

// The answer of a style's classification setter for classification 0.
constexpr Zkad::ErrorStatus kTevbNoFittingClassification = kTevbNoClassification;

// The shells the fitting families' classes stand on, and what the fittings add to them: a DXF
// file filer reads only the level's marker and version of a fitting and writes nothing
// (9, not implemented); a fitting's layer key (its type word); a style's sample fitting of the
// family (tevbSampleFitting).
template <class Self, class Base = TevbImpFitting, class Own = Self>
class TevbFittingImpShell : public TevbFamilyMemberImp<Self, Base, Own> {
public:
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;
};
template <class Self, class Imp>
class TevbFittingDbShell : public TevbFamilyMemberDb<Self, TevbDbFitting, Imp> {
public:
    using TevbFamilyMemberDb<Self, TevbDbFitting, Imp>::TevbFamilyMemberDb;
    std::string getLayerKey() const { return this->defaultLayerKey(); }
};
template <class Self>
using TevbFittingStyleImpShell = TevbFamilyStyleImp<Self, TevbImpFittingStyle>;
// A fitting style's sample: a new Fitting with the defaults of the style's drawing, the style,
// the layer of its layer key and the definition named like the style (given a quarter-turn arc
// when it has no segment yet), not in the drawing: the caller owns it. Null when the fitting
// cannot be made.
template <class Fitting> Fitting* tevbSampleFitting(const TevbDbDictRecord& style);
template <class Self, class Imp, class Fitting>
using TevbFittingStyleDbShell =
    TevbFamilySampleStyleDb<Self, TevbDbFittingStyle, Imp, Fitting, &tevbSampleFitting<Fitting>>;

// ---------------------------------------------------------------------------------------------
// Duct fittings: a flag that shows the view-block symbol of the definition.
//
// DWG after the version word, from version 40: Bool symbol shown. Older data read by a file
// filer takes the flag from whether the definition has a symbol; any other filer keeps it.
// DXF: 65 symbol shown (1 shows it, anything else hides it).

class TevbImpDuctFitting : public TevbFittingImpShell<TevbImpDuctFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbImpDuctFitting);

public:
    bool isSymbolShown() const { return symbolShown_; }
    Zkad::ErrorStatus setSymbolShown(bool on);

    // The family's own data for the shell.
    template <class S, class Io> static Zkad::ErrorStatus walkOwn(S& self, Io& io);
    Zkad::ErrorStatus dxfInOwn(ZkDbDxfFiler* filer);
    Zkad::ErrorStatus dxfOutOwn(ZkDbDxfFiler* filer) const;
    Zkad::ErrorStatus copyOwn(const TevbImpDuctFitting& src);

private:
    bool symbolShown_ = false;
};
class TevbDbDuctFitting : public TevbFittingDbShell<TevbDbDuctFitting, TevbImpDuctFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuctFitting);

public:
#define TEV_OPS_FILE "tessaly45/fitting/ductfitting.ops"
#include "tevbase/opsdb.inc"
};
class TevbImpDuctFittingStyle : public TevbFittingStyleImpShell<TevbImpDuctFittingStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpDuctFittingStyle);
};
class TevbDbDuctFittingStyle
    : public TevbFittingStyleDbShell<TevbDbDuctFittingStyle, TevbImpDuctFittingStyle,
                                     TevbDbDuctFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuctFittingStyle);
};

// ---------------------------------------------------------------------------------------------
// Pipe fittings

class TevbImpPipeFitting : public TevbFittingImpShell<TevbImpPipeFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipeFitting);
};
class TevbDbPipeFitting : public TevbFittingDbShell<TevbDbPipeFitting, TevbImpPipeFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipeFitting);
};
class TevbImpPipeFittingStyle : public TevbFittingStyleImpShell<TevbImpPipeFittingStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipeFittingStyle);
};
class TevbDbPipeFittingStyle
    : public TevbFittingStyleDbShell<TevbDbPipeFittingStyle, TevbImpPipeFittingStyle,
                                     TevbDbPipeFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipeFittingStyle);
};

// ---------------------------------------------------------------------------------------------
// Cable tray fittings: a pattern drawn inside the tray (-1 none, 6 diagonal strokes, any other
// code cross rungs) at a spacing (0 draws none), kept and filed as family/traypatternimp.h says;
// a change marks the graphics only.

using TevbFittingTrayPattern = TevbTrayPatternImp<TevbImpFitting, false, true>;
class TevbImpCableTrayFitting
    : public TevbFittingImpShell<TevbImpCableTrayFitting, TevbFittingTrayPattern,
                                 TevbFittingTrayPattern> {
    TEV_RX_DECLARE_MEMBERS(TevbImpCableTrayFitting);
};
class TevbDbCableTrayFitting
    : public TevbFittingDbShell<TevbDbCableTrayFitting, TevbImpCableTrayFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbCableTrayFitting);

public:
#define TEV_OPS_FILE "tessaly45/fitting/cabletrayfitting.ops"
#include "tevbase/opsdb.inc"
};
class TevbImpCableTrayFittingStyle : public TevbFittingStyleImpShell<TevbImpCableTrayFittingStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpCableTrayFittingStyle);
};
class TevbDbCableTrayFittingStyle
    : public TevbFittingStyleDbShell<TevbDbCableTrayFittingStyle, TevbImpCableTrayFittingStyle,
                                     TevbDbCableTrayFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbCableTrayFittingStyle);
};

// ---------------------------------------------------------------------------------------------
// Conduit fittings

class TevbImpConduitFitting : public TevbFittingImpShell<TevbImpConduitFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbImpConduitFitting);
};
class TevbDbConduitFitting
    : public TevbFittingDbShell<TevbDbConduitFitting, TevbImpConduitFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbConduitFitting);
};
class TevbImpConduitFittingStyle : public TevbFittingStyleImpShell<TevbImpConduitFittingStyle> {
    TEV_RX_DECLARE_MEMBERS(TevbImpConduitFittingStyle);
};
class TevbDbConduitFittingStyle
    : public TevbFittingStyleDbShell<TevbDbConduitFittingStyle, TevbImpConduitFittingStyle,
                                     TevbDbConduitFitting> {
    TEV_RX_DECLARE_MEMBERS(TevbDbConduitFittingStyle);
};

// The shells of the four families are instantiated once, in fittingfamilies.cpp.
#define TEVB_FITTING_FAMILY(D, ...)                                                                \
    TEVB_DECLARE_FAMILY_RECORD_OF(D##Fitting);                                                     \
    TEVB_FAMILY_SHELLS(extern template, D##Fitting);                                               \
    extern template class TevbFittingImpShell<                                                     \
        TevbImp##D##Fitting, TevbImp##D##Fitting::FamilyBase, TevbImp##D##Fitting::FamilyOwn>;     \
    extern template TevbDb##D##Fitting* tevbSampleFitting(const TevbDbDictRecord&);
#include "tessaly45/fitting/fittingfamilies.def"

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
// to the family's style dictionary of the drawing (null: the services' current drawing; 3
// without one) under the name. 0 with its id; 3 without a usable dictionary, 23 (the id
// untouched) when the name is taken, the dictionary's status when it refuses the style.
Zkad::ErrorStatus tevbCreateCableTrayFittingStyle(
    ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name, uint16_t fittingType,
    const std::vector<const TevbPartStyleData*>& records, double angle, double dimension1,
    double dimension2, double dimension3, double dimension4);
Zkad::ErrorStatus tevbCreateConduitFittingStyle(
    ZkDbDatabase* db, ZkDbObjectId& id, const std::string& name, uint16_t fittingType,
    const std::vector<const TevbPartStyleData*>& records, double angle, double dimension1,
    double dimension2, double dimension3, double dimension4);
// The same for ducts and pipes, except that a null drawing means the host's working drawing and
// a taken name gives out the id of the style already there (still 23).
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

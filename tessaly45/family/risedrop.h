#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partdef.h"
#include "zk/ge/vector.h"

#include <string>

// Rise and drop styles: part definitions whose view definitions name the rise and drop symbol
// blocks (tessaly45/geometry/symbolblocks.h), one per symbol kind, view index and
// representation, with the symbol's shape (0 rectangular, 1 round, 2 oval). One style class
// per run family, all alike: they file only their version word after the part definition.
//
// Database defaults (applied by the base library to a new record only, e.g. the dictionary's
// default entry) ensure each shape's drop block with edges and append five views per shape of
// the family: drop and rise for "2 Line" (views -Z and +Z), drop and rise for "1 Line" (-Z and
// +Z) and the drop tee for "1 Line" (+X). A duct style holds the rectangular, round and oval
// sets; the cable tray the rectangular, the conduit and the pipe the round one.

#define TEVB_DECLARE_RISEDROP_STYLE(FAMILY)                                                        \
    class TevbImp##FAMILY##RiseDropStyle : public TevbImpMvPartBaseDef {                           \
        TEV_RX_DECLARE_MEMBERS(TevbImp##FAMILY##RiseDropStyle);                                    \
                                                                                                   \
    public:                                                                                        \
        static ZkRxObject* create();                                                               \
        /* The part definition's copy; 3 for a source of another class. */                         \
        TEVB_DECLARE_FILED_LEVEL(30);                                                              \
        Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;                          \
    };                                                                                             \
    class TevbDb##FAMILY##RiseDropStyle                                                            \
        : public TevDbShell<TevbDb##FAMILY##RiseDropStyle, TevbDbMvPartBaseDef,                    \
                            TevbImp##FAMILY##RiseDropStyle> {                                      \
        TEV_RX_DECLARE_MEMBERS(TevbDb##FAMILY##RiseDropStyle);                                     \
                                                                                                   \
    public:                                                                                        \
        using TevDbShell::TevDbShell;                                                              \
    };                                                                                             \
    TEVB_DECLARE_DICT(TevbDict##FAMILY##RiseDropStyle)

TEVB_DECLARE_RISEDROP_STYLE(Duct);
TEVB_DECLARE_RISEDROP_STYLE(CableTray);
TEVB_DECLARE_RISEDROP_STYLE(Conduit);
TEVB_DECLARE_RISEDROP_STYLE(Pipe);

#undef TEVB_DECLARE_RISEDROP_STYLE

// The default styles of a family, made when the drawing lacks them (without a drawing: the
// working drawing for ducts and pipes, the services' current drawing for cable trays and
// conduits, so that none is made without services):
// "DUCTRECTRISEDROP", "DUCTROUNDRISEDROP" and "DUCTOVALRISEDROP"; "CABLETRAYRECTRISEDROP";
// "CONDUITROUNDRISEDROP"; "PIPEROUNDRISEDROP". A name already present is left as it is. A new
// style gets the object defaults only and four views of its shape (drop and rise, 2-line and
// 1-line; no tee), each when its block can be had. 3 when the dictionary cannot be had, or when
// it refuses a new style (which is deleted, and the other names are not tried).
Zkad::ErrorStatus tevbCreateDefaultDuctRiseDropStyles(ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateDefaultCableTrayRiseDropStyle(ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateDefaultConduitRiseDropStyle(ZkDbDatabase* db);
Zkad::ErrorStatus tevbCreateDefaultPipeRiseDropStyle(ZkDbDatabase* db);

// The text the creators send to the diagnostic output (the host's trace) when a dictionary
// refuses a new style.
extern const char* const kTevbFailedAddingDefinition;

class TevbDbBuildingServiceMember;

// The rise and drop style a run or fitting draws its symbols with (object and system open), in
// the object's own drawing (db, null for the working drawing, only for an object in none). The
// family comes from the object's class (duct, pipe, cable tray, conduit, or a fitting of one). The
// first style of the family's class that the system definition lists; else the family's default
// name in the family's dictionary (a duct's by shape kind 0 rectangular, 1 round, 2 oval; a duct of
// another kind looks up nothing); else, after the family's default styles are made, the
// dictionary's standard entry. 0 (out as it was for an object of another class, or when the
// system's question fails); 3 for a null object, a system that is no system definition, or a
// dictionary that cannot be had.
Zkad::ErrorStatus tevbDefaultRiseDropStyle(ZkDbObjectId& out, const ZkDbObject* object,
                                           const ZkDbObject* system, int kind, ZkDbDatabase* db);

// The scale a member's rise and drop symbol is drawn with for a representation: the first view
// definition of the member's default style (looked up for shape kind 1) that serves rep and the
// shape of the member's connector nearest to the origin (or any shape) and that scales: by
// annotation scale, *size over its reference scale (*size when that is 0) uniformly, times its
// own scale when it has one; else its own scale. (1, 1, 1) without member or system, an empty
// rep, a style that is not found, or no view definition that scales.
ZkGeScale3d tevbRiseDropSymbolScale(const double* size, const std::string& rep,
                                    const TevbDbBuildingServiceMember* member,
                                    const ZkDbObject* system, ZkDbDatabase* db);

// Registers the member kinds of the duct, electrical and pipe system definitions, which answer
// the rise and drop families their domain lists and those families' default styles (the system
// definitions' defaults add them); and takes them away.
void tevbRegisterRiseDropKinds();
void tevbUnregisterRiseDropKinds();

#pragma once

#include "zk/db/objectid.h"

#include <cstddef>

class ZkDbDatabase;
class ZkRxClass;
class ZkRxObject;

// The service domains and the member families built over them. A family is one kind of member
// (straight run, fitting, flexible run, custom fitting) in one domain; its record names the
// family's classes by their descriptor functions, so that whatever the module's class list says
// of a class (its name, parent, DXF name, versions, proxy flags, persistent id) is read from the
// class, never written again in a family table.

enum class TevbDomain {
#define TEVB_DOMAIN(D, ...) D,
#include "tessaly45/family/domains.def"
};

// One row of domains.def.
struct TevbDomainRecord {
    TevbDomain domain;
    const char* name;     // "CableTray": the stem of the families' class names and classifications
    const char* typeWord; // "CABLETRAY"
    ZkRxClass* (*systemClass)(); // the system definition of the domain's members
    ZkDbObjectId (*defaultSystem)(ZkDbDatabase* db); // the drawing's default one; null id if none
    // How a run's haloed lines are chosen: true for the body, insulation and end-graphics kinds
    // of ducts and pipes, false for the two flags of cable trays and conduits.
    bool insulatedHaloedLines;
};
const TevbDomainRecord* tevbDomainRecords();
size_t tevbDomainCount();
const TevbDomainRecord& tevbDomainRecord(TevbDomain domain);

enum class TevbFamilyKind { Run, Fitting, FlexRun, CustomFitting };

// One member family. The classes of family "DuctFitting" are TevbDbDuctFitting,
// TevbImpDuctFitting, TevbDbDuctFittingStyle, TevbImpDuctFittingStyle, TevbDictDuctFittingStyle
// and, where the family has one, TevbCompSpecDuctFitting.
struct TevbFamilyRecord {
    TevbFamilyKind kind;
    TevbDomain domain;
    const char* name;              // "DuctFitting"
    ZkRxClass* (*dbClass)();       // the member
    ZkRxClass* (*impClass)();      // its implementation
    ZkRxClass* (*styleClass)();    // the style
    ZkRxClass* (*styleImpClass)(); // its implementation
    ZkRxClass* (*dictClass)();     // the style dictionary
    ZkRxClass* (*compSpecClass)(); // the component description; null when the family has none
    ZkDbObjectId (*defaultStyle)(ZkDbDatabase* db); // the drawing's default style; null id if none
    const char* typeWord;        // "DUCTFITTING", also the default layer key of a new member
    const char* styleDictionary; // "TEVB_DUCTFITTING_STYLES"
    const char* classification;  // "DuctFitting Type"
    int idString;                // the module string of the member's automation id
    int styleIdString;           // the same of the style
    int impFirstVersion;         // first version of the member's implementation
    int styleImpFirstVersion;    // the same of the style's

    const TevbDomainRecord& domainRecord() const { return tevbDomainRecord(domain); }
    // Whether obj is of the member, the style or their implementations (or a class under one).
    bool owns(const ZkRxObject* obj) const;
};

// The record of the family a shell class (member, style or either implementation) belongs to;
// each family table defines it for its classes.
template <class C> const TevbFamilyRecord& tevbFamilyRecordOf();

// A family record from one row of a family table: the kind, the domain, the family's name
// (domain and kind word: the classes' stem), its type word, the two automation-id strings, the
// two first versions and the component description's descriptor (nullptr for none). The style
// dictionary and the classification text follow from the type word and the name.
#define TEVB_FAMILY_RECORD(KIND, DOMAIN, F, TYPE_WORD, ID_STRING, STYLE_ID_STRING, IMP_FIRST,      \
                           STYLE_IMP_FIRST, COMP_SPEC)                                             \
    {                                                                                              \
        TevbFamilyKind::KIND, TevbDomain::DOMAIN, #F, &TevbDb##F::desc, &TevbImp##F::desc,         \
            &TevbDb##F##Style::desc, &TevbImp##F##Style::desc, &TevbDict##F##Style::desc,          \
            COMP_SPEC, &tevbDictionaryDefault<TevbDict##F##Style>, TYPE_WORD,                      \
            "TEVB_" TYPE_WORD "_STYLES", #F " Type", ID_STRING, STYLE_ID_STRING, IMP_FIRST,        \
            STYLE_IMP_FIRST                                                                        \
    }

// The default entry of a dictionary of the drawing; the null id without a drawing or a usable
// dictionary.
template <class Dict> ZkDbObjectId tevbDictionaryDefault(ZkDbDatabase* db) {
    if (!db) return ZkDbObjectId();
    Dict dict(db);
    return dict.isUsable() ? dict.TevDict::getDefaultId() : ZkDbObjectId();
}

// The accessors of a family table, defined in the family's source over its array TABLE (one row
// per family, in the order of its .def): ROWS() answers the first row, COUNT() the number of
// rows.
#define TEVB_DEFINE_FAMILY_TABLE(FAMILY, ROWS, COUNT, TABLE)                                       \
    const FAMILY* ROWS() {                                                                         \
        return TABLE;                                                                              \
    }                                                                                              \
    size_t COUNT() {                                                                               \
        return sizeof TABLE / sizeof TABLE[0];                                                     \
    }

// The family of a table (FAMILY rows, TABLE their array) that obj belongs to: its class or a
// parent class is one of the family's member, style or implementation classes. Null for none.
template <class Family, size_t N>
const Family* tevbFamilyInTable(const Family (&table)[N], const ZkRxObject* obj) {
    for (const Family& f : table)
        if (f.owns(obj)) return &f;
    return nullptr;
}

#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/collection.h"
#include "tevbase/layouttool.h"

#include <cstdint>
#include <string>

class ZkDbDatabase;

// What a preference record is looked up by: its nine criteria and its flag.
struct TevbPartCatPrefKey {
    int32_t criteria[9] = {-3, -3, -3, -3, 0, 0, 0, 0, 0};
    bool flag = false;
};

// One part-catalog preference: nine criteria and a flag (together the key it is found by), a
// name and a text. Their meaning belongs to the interface modules that use them. An embedded
// record, kept in a preference definition's collection.
//
// DWG: version word; Int32 criteria 1 to 9; name; Bool flag; text (read from version 31 on).
// DXF (not for a file filer): 100 "TevbPartCatPref", 170, 90 to 98 the criteria, 3 name, 63
// flag (16-bit; non-zero is set), 7 text; read in any order, the first other group ends it.
class TevbPartCatPref : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbPartCatPref);

public:
    // Criterion k (1 to 9); 0 for any other k.
    int32_t getCriterion(int k) const;
    // Stored only when changed; 3 for k outside 1 to 9.
    Zkad::ErrorStatus setCriterion(int k, int32_t value);
    int32_t getCriterion1() const { return criteria_[0]; }
    int32_t getCriterion2() const { return criteria_[1]; }
    int32_t getCriterion3() const { return criteria_[2]; }
    int32_t getCriterion4() const { return criteria_[3]; }
    int32_t getCriterion5() const { return criteria_[4]; }
    int32_t getCriterion6() const { return criteria_[5]; }
    int32_t getCriterion7() const { return criteria_[6]; }
    int32_t getCriterion8() const { return criteria_[7]; }
    int32_t getCriterion9() const { return criteria_[8]; }
    Zkad::ErrorStatus setCriterion1(int32_t v) { return setCriterion(1, v); }
    Zkad::ErrorStatus setCriterion2(int32_t v) { return setCriterion(2, v); }
    Zkad::ErrorStatus setCriterion3(int32_t v) { return setCriterion(3, v); }
    Zkad::ErrorStatus setCriterion4(int32_t v) { return setCriterion(4, v); }
    Zkad::ErrorStatus setCriterion5(int32_t v) { return setCriterion(5, v); }
    Zkad::ErrorStatus setCriterion6(int32_t v) { return setCriterion(6, v); }
    Zkad::ErrorStatus setCriterion7(int32_t v) { return setCriterion(7, v); }
    Zkad::ErrorStatus setCriterion8(int32_t v) { return setCriterion(8, v); }
    Zkad::ErrorStatus setCriterion9(int32_t v) { return setCriterion(9, v); }
    const std::string& getName() const { return name_; }
    // The name, the text and the flag are stored only when changed and record that the
    // graphics changed.
    Zkad::ErrorStatus setName(const std::string& name);
    const std::string& getText() const { return text_; }
    Zkad::ErrorStatus setText(const std::string& text);
    bool getFlag() const { return flag_; }
    Zkad::ErrorStatus setFlag(bool on);
    // Whether the record's criteria and flag are key's.
    bool matches(const TevbPartCatPrefKey& key) const;

    TEVB_DECLARE_FILED_LEVEL(31);
    // The base's audit; 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;

private:
    int32_t criteria_[9] = {-3, -3, -3, -3, 0, 0, 0, 0, 0};
    std::string name_;
    bool flag_ = false;
    std::string text_;
};

// The data of a part-catalog preference style of any run domain: a text, the preference
// records (named collection "TEVB_PARTCATPREF_DEFS"), a domain code (1 duct, 2 pipe, 5 cable
// tray, 6 conduit), two further codes, three texts and a flag word whose bits 0 to 5 are six
// flags. The codes are 32-bit in memory and filed as 16-bit patterns read back signed.
//
// DWG after the dictionary record: version word; text 1 (from version 31); the records;
// UInt16 domain, first and second code; texts 2 to 4; UInt32 flags.
// DXF (not for a file filer): 100 "TevbImpPartCatPrefDef", 170, text 1 as a group-1 item (read
// above version 30), the records, 91 domain, 91 first code, 92 second code, 4/7/9 texts 2 to 4,
// 90 flags; read in any order (the first 91 is the domain, the next the first code), the first
// group nobody knows ends the data.
class TevbImpPartCatPrefDef : public TevbImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpPartCatPrefDef);

public:
    TevbImpPartCatPrefDef();
    ~TevbImpPartCatPrefDef() override;

    // The copy: the dictionary record's; 3 for another class; then every field, the records
    // deep.
    TEVB_DECLARE_FILED_LEVEL(31);
    // The record's audit; within a drawing object also the records' (its answer).
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;

#define TEV_OPS_FILE "tessaly45/definitions/partcatpref.ops"
#include "tevbase/opsimp.inc"

protected:
    // Sets the first code and the six flags, as the domain styles' defaults do; keepFirst leaves
    // the first code alone.
    void applyDomainDefaults(bool keepFirst, int32_t firstCode, bool flag4);

private:
    Zkad::ErrorStatus setBit(int bit, bool on);
    bool bit(int bit) const {
        return (flags_ >> bit) & 1u;
    }
    Zkad::ErrorStatus setText(std::string& field, const std::string& text, bool graphics);

    std::string text1_;
    TevNamedCollection records_;
    int32_t domain_ = 0;
    int32_t firstCode_ = -3;
    int32_t secondCode_ = 0;
    std::string text2_;
    std::string text3_;
    std::string text4_;
    uint32_t flags_ = 0;
};

// The database object of a part-catalog preference definition; the four domain styles stand on
// it.
class TevbDbPartCatPrefDef
    : public TevDbShell<TevbDbPartCatPrefDef, TevbDbDictRecord, TevbImpPartCatPrefDef> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPartCatPrefDef);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "tessaly45/definitions/partcatpref.ops"
#include "tevbase/opsdb.inc"
};

// The four domain styles. Each files only its version word after the definition's data; its
// object defaults set the definition's first code (cable tray 0, conduit 1; duct and pipe keep
// theirs) and flags 0 to 2 set, 3 and 5 clear, 4 set for pipes only.
#define TEVB_PARTCATPREF_DOMAIN(D)                                                                 \
    class TevbImp##D##PartCatPrefStyle : public TevbImpPartCatPrefDef {                            \
        TEV_RX_DECLARE_MEMBERS(TevbImp##D##PartCatPrefStyle);                                      \
                                                                                                   \
    public:                                                                                        \
        static ZkRxObject* create();                                                               \
        /* The copy: the definition's; 3 when other is another domain's style. */                  \
        TEVB_DECLARE_FILED_LEVEL(30);                                                              \
        /* The definition's audit, its answer dropped: 0. */                                       \
        Zkad::ErrorStatus audit(TevAuditInfo* info) override;                                      \
        Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;                           \
    };                                                                                             \
    class TevbDb##D##PartCatPrefStyle                                                              \
        : public TevDbShell<TevbDb##D##PartCatPrefStyle, TevbDbPartCatPrefDef,                     \
                            TevbImp##D##PartCatPrefStyle> {                                        \
        TEV_RX_DECLARE_MEMBERS(TevbDb##D##PartCatPrefStyle);                                       \
                                                                                                   \
    public:                                                                                        \
        using TevDbShell::TevDbShell;                                                              \
    };                                                                                             \
    class TevbDict##D##PartCatPrefStyle : public TevDict {                                         \
        TEV_RX_DECLARE_MEMBERS(TevbDict##D##PartCatPrefStyle);                                     \
                                                                                                   \
    public:                                                                                        \
        explicit TevbDict##D##PartCatPrefStyle(ZkDbDatabase* db);                                  \
        using TevDict::getDefaultId;                                                               \
        /* The default entry; the null id (and 3) when the drawing's dictionary cannot be had. */  \
        static Zkad::ErrorStatus getDefaultId(ZkDbObjectId& id, ZkDbDatabase* db);                 \
    };

TEVB_PARTCATPREF_DOMAIN(CableTray)
TEVB_PARTCATPREF_DOMAIN(Conduit)
TEVB_PARTCATPREF_DOMAIN(Duct)
TEVB_PARTCATPREF_DOMAIN(Pipe)
#undef TEVB_PARTCATPREF_DOMAIN

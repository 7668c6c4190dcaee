#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/family/familyrecord.h"
#include "tevbase/dbpair.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <string>

class TevAuditInfo;
class TevbDbDictRecord;
class TevClassificationManager;
class TevListWriter;
class ZkDbDwgFiler;
class ZkDbDxfFiler;

// The class shells of a member family: the four halves every family has (the member and its
// style, each a database class over an implementation), written once over the kind's classes.
// Each concrete class derives from its shell, declares its runtime-class members and adds only
// what its family has of its own; the family's record (tevbFamilyRecordOf) gives the versions,
// the automation ids, the type word and the style and system classes.
//
// The member bodies are in familyshell.inc, which a family's source includes together with an
// explicit instantiation of each shell it uses; its header declares those instantiations extern.
//
// Own is the class whose hooks give the family's own data: Self, where a hook Self does not
// declare is the shell's (nothing of its own), or a class between the kind's base and Self that
// holds data several families share, which then declares every data hook.
//   template <class S, class Io> static Zkad::ErrorStatus walkOwn(S& self, Io& io);
//                                     DWG items after the level's version word
//   Zkad::ErrorStatus dxfInOwn(ZkDbDxfFiler*); Zkad::ErrorStatus dxfOutOwn(ZkDbDxfFiler*) const;
//                                     DXF groups after the level's marker and version
//   Zkad::ErrorStatus copyOwn(const Own& src);   the copy after Base's copy and the family check
//   void listOwn(TevListWriter&) const;          member listing lines after system and style
//   Zkad::ErrorStatus auditOwn(TevAuditInfo*);   a style's audit answer (Base's audit, then 0)
// and, found from Self (its own, else the shell's):
//   TevClassificationManager* classificationManager() const;  a style's manager (the one
//                                     registered for the style class)

// The answer of a style's classification setter for classification 0.
constexpr Zkad::ErrorStatus kTevbNoClassification = static_cast<Zkad::ErrorStatus>(335);

// The level a family's member or style implementation adds over the kind's implementation
// Base: creation, the copy, the current version and the four filing trampolines, each handing
// the family's own data to Own's hooks.
template <class Self, class Base, class Own> class TevbFamilyLevelImp : public Base {
public:
    // The classes the family's implementation stands on, as its explicit instantiations name
    // them (TEVB_FAMILY_SHELLS).
    using FamilyBase = Base;
    using FamilyOwn = Own;

    static ZkRxObject* create() { return zkrxCreate<Self>(); }
    // Base's copy; 3 (after it) when other is of another family; then the family's own data.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getCurrentVersion() const override { return 45; }
    // Base's level, the version word, the family's own items.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override;

    // The hooks: no data of the family's own.
    template <class S, class Io> static Zkad::ErrorStatus walkOwn(S&, Io& io) {
        return io.status();
    }
    Zkad::ErrorStatus dxfInOwn(ZkDbDxfFiler* filer);
    Zkad::ErrorStatus dxfOutOwn(ZkDbDxfFiler* filer) const;
    Zkad::ErrorStatus copyOwn(const Own&) { return Zkad::eOk; }

protected:
    Self& self() { return static_cast<Self&>(*this); }
    const Self& self() const { return static_cast<const Self&>(*this); }
};

// The implementation of a family's member over the kind's member implementation Base.
template <class Self, class Base, class Own = Self>
class TevbFamilyMemberImp : public TevbFamilyLevelImp<Self, Base, Own> {
public:
    int getFirstVersion() const override { return tevbFamilyRecordOf<Self>().impFirstVersion; }
    // Base's audit; then a style or system definition that is not the family's is reported
    // and, when fixing, replaced by the drawing's default (none there: nothing replaced, nothing
    // counted). 0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // Base's lines, then the system definition, the style and the family's own lines.
    void list(TevListWriter& out) const override;
    // Base's object defaults; then a member without style or system definition gets the default
    // ones of the family in the drawing its defaults are for (tevDefaultsDatabase of the owner).
    // The database defaults are Base's alone.
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;

    // The hook: no listing lines of the family's own.
    void listOwn(TevListWriter&) const {}
};

// The database class of a family's member over the kind's member class Base.
template <class Self, class Base, class Imp>
class TevbFamilyMemberDb : public TevDbShell<Self, Base, Imp> {
public:
    using FamilyBase = Base;
    using TevDbShell<Self, Base, Imp>::TevDbShell;
    // The family's automation identifier, parsed once.
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    // The family's type word.
    std::string defaultLayerKey() const override { return tevbFamilyRecordOf<Self>().typeWord; }

private:
    static inline TevClassId classIdCache_{};
};

// The implementation of a family's style over the kind's style implementation Base.
template <class Self, class Base, class Own = Self>
class TevbFamilyStyleImp : public TevbFamilyLevelImp<Self, Base, Own> {
public:
    int getFirstVersion() const override { return tevbFamilyRecordOf<Self>().styleImpFirstVersion; }
    // The audit hook's answer (Base's audit, then 0).
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // Needs write access (the change is undone like any other); 335 for 0; 3 without the
    // family's classification manager or an owner; otherwise the manager's answer.
    Zkad::ErrorStatus setClassification(uint32_t value) override;

    // The hooks: Base's audit; the manager registered for the style class.
    Zkad::ErrorStatus auditOwn(TevAuditInfo* info);
    TevClassificationManager* classificationManager() const;
};

// The database class of a family's style over the kind's style class Base.
template <class Self, class Base, class Imp>
class TevbFamilyStyleDb : public TevDbShell<Self, Base, Imp> {
public:
    using FamilyBase = Base;
    using TevDbShell<Self, Base, Imp>::TevDbShell;
    // The style's automation identifier, parsed once.
    Zkad::ErrorStatus getClassID(TevClassId& id) const;

private:
    static inline TevClassId classIdCache_{};
};

// The database class of a family's style that shows itself with a sample member of the family
// (Member): Sample makes a new member with the style, in no drawing (the caller owns it), as the
// family sets a sample up, or answers null when it cannot make one. Each family writes only its
// Sample (a function template over its member classes, instantiated in its source).
template <class Self, class Base, class Imp, class Member,
          Member* (*Sample)(const TevbDbDictRecord& style)>
class TevbFamilySampleStyleDb : public TevbFamilyStyleDb<Self, Base, Imp> {
public:
    using TevbFamilyStyleDb<Self, Base, Imp>::TevbFamilyStyleDb;
    Member* createSampleEntity() const { return Sample(*this); }
};

// The explicit instantiations of a family's four shells (in its source) and their extern
// declarations (in its header, after the classes): HOW is `template` or `extern template`; the
// classes each shell stands on are the ones the family's classes name (FamilyBase, FamilyOwn).
#define TEVB_FAMILY_SHELLS(HOW, F)                                                                 \
    HOW class TevbFamilyLevelImp<TevbImp##F, TevbImp##F::FamilyBase, TevbImp##F::FamilyOwn>;       \
    HOW class TevbFamilyMemberImp<TevbImp##F, TevbImp##F::FamilyBase, TevbImp##F::FamilyOwn>;      \
    HOW class TevbFamilyMemberDb<TevbDb##F, TevbDb##F::FamilyBase, TevbImp##F>;                    \
    HOW class TevbFamilyLevelImp<TevbImp##F##Style, TevbImp##F##Style::FamilyBase,                 \
                                 TevbImp##F##Style::FamilyOwn>;                                    \
    HOW class TevbFamilyStyleImp<TevbImp##F##Style, TevbImp##F##Style::FamilyBase,                 \
                                 TevbImp##F##Style::FamilyOwn>;                                    \
    HOW class TevbFamilyStyleDb<TevbDb##F##Style, TevbDb##F##Style::FamilyBase, TevbImp##F##Style>

// The declarations of tevbFamilyRecordOf for a family's four shell classes (in its header), and
// their definitions answering RECORD (in its source).
#define TEVB_DECLARE_FAMILY_RECORD_OF(F)                                                           \
    template <> const TevbFamilyRecord& tevbFamilyRecordOf<TevbImp##F>();                          \
    template <> const TevbFamilyRecord& tevbFamilyRecordOf<TevbDb##F>();                           \
    template <> const TevbFamilyRecord& tevbFamilyRecordOf<TevbImp##F##Style>();                   \
    template <> const TevbFamilyRecord& tevbFamilyRecordOf<TevbDb##F##Style>()
#define TEVB_DEFINE_FAMILY_RECORD_OF(F, RECORD)                                                    \
    template <> const TevbFamilyRecord& tevbFamilyRecordOf<TevbImp##F>() {                         \
        return RECORD;                                                                             \
    }                                                                                              \
    template <> const TevbFamilyRecord& tevbFamilyRecordOf<TevbDb##F>() {                          \
        return RECORD;                                                                             \
    }                                                                                              \
    template <> const TevbFamilyRecord& tevbFamilyRecordOf<TevbImp##F##Style>() {                  \
        return RECORD;                                                                             \
    }                                                                                              \
    template <> const TevbFamilyRecord& tevbFamilyRecordOf<TevbDb##F##Style>() {                   \
        return RECORD;                                                                             \
    }

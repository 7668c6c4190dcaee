#pragma once

#include "tevbase/dbobject.h"
#include "tevbase/filing.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/db/transaction.h"
#include "zk/filer/dxffiler.h"

#include <cstdint>
#include <type_traits>

// The pairing of a database class with its implementation class. The database class is a thin
// shell: the drawing stores it, and every operation it adds forwards to the implementation
// object, which holds and files the data. A pair is written as
//
//   class TevbDbThing : public TevDbShell<TevbDbThing, TevbDbBase, TevbImpThing> {
//       TEV_RX_DECLARE_MEMBERS(TevbDbThing);
//   public:
//       using TevDbShell::TevDbShell;
//   #define TEV_OPS_FILE "tessaly45/family/thing.ops"
//   #include "tevbase/opsdb.inc"
//   };
//
// with the operation table (thing.ops) declaring the operations in both classes and
// "tevbase/opsforward.inc" defining the forwarders in the class's source file.

// What a forwarder answers when the object is not open the way it needs: eWasNotOpen for a
// status, the zero value otherwise.
template <class R> R tevNotOpenAnswer() {
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_same_v<R, Zkad::ErrorStatus>)
        return Zkad::eWasNotOpen;
    else
        return R{};
}

// Opens id as a T: 46 (the object closed again) when it is of another class.
template <class T>
Zkad::ErrorStatus tevOpenAndCast(T*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                 bool openErased = false) {
    return zkdbOpenObject<T>(out, id, mode, openErased);
}

// The same through the drawing's transaction manager, which then owns the object: 16 for a
// null id, 3 when the drawing has no transaction manager, the manager's status when it fails,
// 46 (the object left to the transaction) for another class.
template <class T>
Zkad::ErrorStatus tevOpenAndCastInTransaction(T*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                              bool openErased = false) {
    out = nullptr;
    if (id.isNull()) return Zkad::eNullObjectId;
    ZkDbDatabase* db = id.database();
    ZkDbTransactionManager* tm = db ? db->transactionManager() : nullptr;
    if (!tm) return Zkad::eInvalidInput;
    ZkDbObject* obj = nullptr;
    Zkad::ErrorStatus es = tm->getObject(obj, id, mode, openErased);
    if (es != Zkad::eOk) return es;
    out = T::cast(obj);
    return out ? Zkad::eOk : Zkad::eWrongObjectType;
}

// Marks the shells, so that a shell derived from another shell knows how to ask its base for
// no implementation object.
struct TevDbShellMark {};

// A shell over another shell carries the mark through its base (a second copy would make it
// ambiguous); it takes an empty base of its own instead.
template <class Self> struct TevDbShellLevel {};
template <class Self, class Base>
using TevDbShellMarkFor = std::conditional_t<std::is_base_of_v<TevDbShellMark, Base>,
                                             TevDbShellLevel<Self>, TevDbShellMark>;

// Whether the integer constructor of Base attaches no implementation object yet still files the
// one a derived class attaches: true over another shell. A base-library pair whose integer form
// means that too (rather than "no implementation at all") says so by a specialisation.
template <class Base>
struct TevDbShellBaseAttachesNothing : std::is_base_of<TevDbShellMark, Base>::type {};
// The base library's profile definition attaches nothing in its integer form and still files
// the implementation a derived class attaches.
class TevDbProfileDef;
template <> struct TevDbShellBaseAttachesNothing<TevDbProfileDef> : std::true_type {};

// The class shell of a database class Self over Base, owning an implementation of class Imp.
// It gives the class its creation function, the two open functions, the implementation in its
// reading and writing forms, and its level in the filing chain: the base's fields, then its own
// version word 45 (DWG) or its subclass marker and group 170 (DXF). The level's data is the
// implementation's. First is the version in which the class first appeared.
//
// The default constructor attaches a new Imp. The integer constructor attaches none: a derived
// class uses it and attaches its own implementation, which is still filed.
template <class Self, class Base, class Imp, int First = 30>
class TevDbShell : public Base, public TevDbShellMarkFor<Self, Base> {
public:
    using ImpType = Imp;

    TevDbShell() : TevDbShell(0) { this->attachImp(new Imp); }
    explicit TevDbShell(int) : TevDbShell(typename TevDbShellBaseAttachesNothing<Base>::type{}) {}

    static ZkRxObject* create() { return zkrxCreate<Self>(); }
    // The host's open status; 46 (the object closed again) for an object of another class.
    static Zkad::ErrorStatus openAndCast(Self*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                         bool openErased = false) {
        return tevOpenAndCast(out, id, mode, openErased);
    }
    static Zkad::ErrorStatus openAndCastInTransaction(Self*& out, const ZkDbObjectId& id,
                                                      ZkDb::OpenMode mode,
                                                      bool openErased = false) {
        return tevOpenAndCastInTransaction(out, id, mode, openErased);
    }
    const Imp* getImpForRead() const { return this->template impForRead<Imp>(); }
    Imp* getImpForWrite() { return this->template impForWrite<Imp>(); }

    int getFirstVersion() const override { return First; }
    int getCurrentVersion() const override { return kTevCurrentVersion; }
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        TevFilerScope scope(filer, this, Self::desc());
        Zkad::ErrorStatus es = Base::dwgInFields(filer);
        if (es != Zkad::eOk) return es;
        return this->dwgInVersion(filer);
    }
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        Zkad::ErrorStatus es = Base::dwgOutFields(filer);
        if (es != Zkad::eOk) return es;
        return tevDwgOutVersion(filer);
    }
    // A DXF file filer is refused before the base's level (tevbase/dxflevel.h).
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override {
        int16_t version = 0;
        if (filer->filerType() == ZkDb::kFileFiler)
            return tevDxfInBegin(filer, Self::desc(), &version);
        Zkad::ErrorStatus es = Base::dxfInFields(filer);
        if (es != Zkad::eOk) return es;
        return tevDxfInBegin(filer, Self::desc(), &version);
    }
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override {
        if (filer->filerType() == ZkDb::kFileFiler) return tevDxfOutBegin(filer, Self::desc());
        Zkad::ErrorStatus es = Base::dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        return tevDxfOutBegin(filer, Self::desc());
    }

private:
    // Over another shell (or a pair that says so), the base's integer form attaches nothing;
    // over a base-library pair, its default form does (its integer form would mean "no
    // implementation at all").
    explicit TevDbShell(std::true_type) : Base(1) {}
    explicit TevDbShell(std::false_type) : Base() {}
};

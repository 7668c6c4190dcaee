#pragma once

// The class shell of an implementation class: what every level of an implementation chain
// otherwise writes by hand, written once. It gives the class
//   - its creation function, `create()`, which answers a new Self;
//   - its first version, First (0: the answer of Base, so that a level that never said one
//     keeps what its base says); the current version stays Base's;
//   - its level of the filing chain, in both filers:
//       DWG: Base's level, then the version word (kept on the object) and the level's items,
//            walked by Self's DWG walk (tevDwgInLevel / tevDwgOutLevel of tevbase/dwgwalk.h);
//       DXF: Base's level, then the subclass marker and group 170 (tevDxfInLevel /
//            tevDxfOutLevel of tevbase/dxflevel.h), and no groups of its own.
// A level that has DWG items declares its walk with TEV_DECLARE_DWG_WALK(Class) in a public
// section of the class and, in its source file, writes the walk as one template over both
// directions and TEV_DEFINE_DWG_WALK(Class) after it. A level without items declares nothing:
// the shell's own walk (no items) hides the base's, so a base's items are never filed twice.
// A level with DXF groups of its own overrides dxfInFields and dxfOutFields itself.
//
//   class TevbImpColThing : public TevImpShell<TevbImpColThing, TevbImpColObject> {
//       TEV_RX_DECLARE_MEMBERS(TevbImpColThing);
//   public:
//       TEV_DECLARE_DWG_WALK(TevbImpColThing);
//   };
//
//   TEV_RX_DEFINE_FILED(TevbImpColThing, TevbImpColObject, &TevbImpColThing::create)
//   template <class Self, class Io>
//   Zkad::ErrorStatus TevbImpColThing::walkDwg(Self& self, Io& io) {
//       io.hardPointer(self.targetId_);
//       return io.status();
//   }
//   TEV_DEFINE_DWG_WALK(TevbImpColThing)
//
// The shell is no runtime class: Self registers and answers `desc` as before, with Base as its
// runtime parent. A constructor of Base that takes arguments is the shell's too.

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zk/errorstatus.h"

#include <cstdint>

class ZkDbDwgFiler;
class ZkDbDxfFiler;
class ZkRxObject;

template <class Self, class Base, int First = 0> class TevImpShell : public Base {
public:
    using Base::Base;

    static ZkRxObject* create() { return zkrxCreate<Self>(); }

    int getFirstVersion() const override {
        if constexpr (First == 0)
            return Base::getFirstVersion();
        else
            return First;
    }

    // The walk of a level with no DWG items of its own; a class with items hides both.
    static Zkad::ErrorStatus walkDwgIn(Self&, TevDwgReader& io) { return io.status(); }
    static Zkad::ErrorStatus walkDwgOut(const Self&, TevDwgWriter& io) { return io.status(); }

    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override {
        Self* self = static_cast<Self*>(this);
        return tevDwgInLevel<Base>(self, Self::desc(), filer,
                                   [self](TevDwgReader& io) { return Self::walkDwgIn(*self, io); });
    }
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override {
        const Self* self = static_cast<const Self*>(this);
        return tevDwgOutLevel<Base>(
            self, filer, [self](TevDwgWriter& io) { return Self::walkDwgOut(*self, io); });
    }
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override {
        return tevDxfInLevel<Base>(static_cast<Self*>(this), Self::desc(), filer,
                                   [](int16_t) { return Zkad::eOk; });
    }
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override {
        return tevDxfOutLevel<Base>(static_cast<const Self*>(this), Self::desc(), filer,
                                    [] { return Zkad::eOk; });
    }
};

// The DWG walk of a shelled level: the walk, one template over both directions (Io:
// TevDwgReader or TevDwgWriter), and its two directions, which the shell calls. The two are
// plain functions defined beside the walk by TEV_DEFINE_DWG_WALK, so a class that declares a
// walk and defines none fails to link in every build, and the walk is instantiated in its own
// source file only.
#define TEV_DECLARE_DWG_WALK(CLASS)                                                                \
    template <class Self, class Io> static Zkad::ErrorStatus walkDwg(Self& self, Io& io);          \
    static Zkad::ErrorStatus walkDwgIn(CLASS& self, TevDwgReader& io);                             \
    static Zkad::ErrorStatus walkDwgOut(const CLASS& self, TevDwgWriter& io)

#define TEV_DEFINE_DWG_WALK(CLASS)                                                                 \
    Zkad::ErrorStatus CLASS::walkDwgIn(CLASS& self, TevDwgReader& io) {                            \
        return walkDwg(self, io);                                                                  \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::walkDwgOut(const CLASS& self, TevDwgWriter& io) {                     \
        return walkDwg(self, io);                                                                  \
    }

/*
 * Tracks which class is being filed and handles the version prologue of each DWG or DXF level.
 * Scopes push class names on a shared stack and, on closing, record the class where a filer
 * failed. The stack and the failure record are plain globals without locking, so filing is
 * expected to stay on one thread.
 */
#include "tevbase/filing.h"

#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/rx/object.h"

namespace {

// Allocated once and never freed, so scopes closing during program exit still find it.
std::vector<std::string>& scopeStack() {
    static auto* stack = new std::vector<std::string>;
    return *stack;
}

std::string& lastFailure() {
    static auto* failure = new std::string;
    return *failure;
}

// The filer whose failure was last attributed to a class: the innermost scope of a failing
// filer names the class, the outer ones leave it.
const void* gAttributedFiler = nullptr;

std::string classNameOf(const ZkRxObject* obj, const ZkRxClass* cls) {
    if (cls) return cls->name();
    if (obj && obj->isA()) return obj->isA()->name();
    return "?";
}

} // namespace

TevFilerScope::TevFilerScope(ZkDbDwgFiler* filer, const ZkRxObject* obj, const ZkRxClass* cls)
    : dwg_(filer), className_(classNameOf(obj, cls)) {
    scopeStack().push_back(className_);
}

TevFilerScope::TevFilerScope(ZkDbDxfFiler* filer, const ZkRxObject* obj, const ZkRxClass* cls)
    : dxf_(filer), className_(classNameOf(obj, cls)) {
    scopeStack().push_back(className_);
}

// Inner scopes close first, so for a failing filer the deepest class records its name and the
// filer's address. Outer scopes then find the same filer and leave the name alone: if a base level
// fails inside a derived one, the base class is kept.
TevFilerScope::~TevFilerScope() {
    scopeStack().pop_back();
    Zkad::ErrorStatus es = dwg_ ? dwg_->filerStatus() : dxf_ ? dxf_->filerStatus() : Zkad::eOk;
    const void* filer = dwg_ ? static_cast<const void*>(dwg_) : static_cast<const void*>(dxf_);
    if (es != Zkad::eOk && gAttributedFiler != filer) {
        gAttributedFiler = filer;
        lastFailure() = className_;
    }
}

std::vector<std::string> TevFilerScope::openScopes() {
    return scopeStack();
}

const std::string& TevFilerScope::lastFailedClass() {
    return lastFailure();
}

Zkad::ErrorStatus tevDwgInVersion(ZkDbDwgFiler* filer, int16_t* version, int16_t current) {
    int16_t v = 0;
    Zkad::ErrorStatus es = filer->readInt16(&v);
    if (es != Zkad::eOk) return es;
    // A version of 46 against a current 45 leaves before *version is assigned, so the caller keeps
    // the value it passed in.
    if (v > current) return Zkad::eMakeMeProxy;
    *version = v;
    // The dropped Boolean must still be consumed, or each later item of the level would be read
    // one place off.
    if (v >= 20 && v <= 29) {
        bool legacy = false;
        es = filer->readBoolean(&legacy);
        if (es != Zkad::eOk) return es;
    }
    return filer->filerStatus();
}

Zkad::ErrorStatus tevDwgOutVersion(ZkDbDwgFiler* filer, int16_t current) {
    filer->writeInt16(current);
    return filer->filerStatus();
}

Zkad::ErrorStatus tevDxfOutBegin(ZkDbDxfFiler* filer, const ZkRxClass* cls, int16_t current) {
    if (filer->filerType() == ZkDb::kFileFiler) return Zkad::eNotImplementedYet;
    filer->writeString(100, cls ? cls->name() : std::string());
    // A bag filer gets no version group; tevDxfInBegin then takes the level as current.
    if (filer->filerType() != ZkDb::kBagFiler) filer->writeInt16(170, current);
    return filer->filerStatus();
}

Zkad::ErrorStatus tevDxfInBegin(ZkDbDxfFiler* filer, const ZkRxClass* cls, int16_t* version,
                                int16_t current) {
    if (filer->filerType() == ZkDb::kFileFiler) {
        filer->setError(Zkad::eWrongSubclassMarker, "DXF filing of this object needs a copy filer");
        return Zkad::eWrongSubclassMarker;
    }
    // The marker must match before any group is read, since the groups that follow belong to that
    // class.
    if (!cls || !filer->atSubclassData(cls->name().c_str())) return Zkad::eWrongSubclassMarker;
    ZkDbDxfItem item;
    Zkad::ErrorStatus es = filer->readItem(&item);
    if (es == Zkad::eOk && item.groupCode == 170) {
        if (item.integer > current) return Zkad::eMakeMeProxy;
        *version = static_cast<int16_t>(item.integer);
        return Zkad::eOk;
    }
    // The item read was not a version but the level's first own group, so it goes back for the
    // body to read.
    if (es == Zkad::eOk) filer->pushBackItem();
    *version = current;
    return Zkad::eOk;
}

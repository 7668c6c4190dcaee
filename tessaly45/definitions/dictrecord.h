#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/dbpair.h"
#include "tevbase/dict.h"
#include "tevbase/dictrecord.h"
#include "zk/db/object.h"

#include <cstdint>
#include <functional>
#include <utility>

class TevbPartCatalogData;

// The earlier spellings of the pair helpers of tevbase/dbpair.h, kept for the classes not yet
// written as shells (the connector style); they go once no class uses them.
template <class R> R tevbNotOpenAnswer() {
    return tevNotOpenAnswer<R>();
}

template <class Imp, class Db, class Fn, class... A>
auto tevbReadImp(const Db* db, Fn fn, A&&... args)
    -> decltype(std::invoke(fn, std::declval<const Imp*>(), std::forward<A>(args)...)) {
    using R = decltype(std::invoke(fn, std::declval<const Imp*>(), std::forward<A>(args)...));
    const Imp* imp = db->template impForRead<Imp>();
    if (!imp) return tevNotOpenAnswer<R>();
    return std::invoke(fn, imp, std::forward<A>(args)...);
}

template <class Imp, class Db, class Fn, class... A>
auto tevbWriteImp(Db* db, Fn fn, A&&... args)
    -> decltype(std::invoke(fn, std::declval<Imp*>(), std::forward<A>(args)...)) {
    using R = decltype(std::invoke(fn, std::declval<Imp*>(), std::forward<A>(args)...));
    Imp* imp = db->template impForWrite<Imp>();
    if (!imp) return tevNotOpenAnswer<R>();
    return std::invoke(fn, imp, std::forward<A>(args)...);
}

template <class T>
Zkad::ErrorStatus tevbOpenAndCast(T*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                  bool openErased = false) {
    return tevOpenAndCast(out, id, mode, openErased);
}

template <class T>
Zkad::ErrorStatus tevbOpenAndCastInTransaction(T*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                               bool openErased = false) {
    return tevOpenAndCastInTransaction(out, id, mode, openErased);
}

// The level of a database class in the filing chain, as TevDbShell gives it.
#define TEVB_DECLARE_DB_LEVEL()                                                                    \
    int getFirstVersion() const override;                                                          \
    int getCurrentVersion() const override {                                                       \
        return 45;                                                                                 \
    }                                                                                              \
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;                                   \
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;                            \
    Zkad::ErrorStatus dxfInFields(ZkDbDxfFiler* filer) override;                                   \
    Zkad::ErrorStatus dxfOutFields(ZkDbDxfFiler* filer) const override

#define TEVB_DEFINE_DB_LEVEL(CLASS, BASE, FIRST)                                                   \
    int CLASS::getFirstVersion() const {                                                           \
        return FIRST;                                                                              \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dwgInFields(ZkDbDwgFiler* filer) {                                    \
        TevFilingScope scope(filer, this, CLASS::desc());                                          \
        Zkad::ErrorStatus es = BASE::dwgInFields(filer);                                           \
        if (es != Zkad::eOk) return es;                                                            \
        return dwgInVersion(filer);                                                                \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dwgOutFields(ZkDbDwgFiler* filer) const {                             \
        Zkad::ErrorStatus es = BASE::dwgOutFields(filer);                                          \
        if (es != Zkad::eOk) return es;                                                            \
        return tevDwgOutVersion(filer);                                                            \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dxfInFields(ZkDbDxfFiler* filer) {                                    \
        Zkad::ErrorStatus es = BASE::dxfInFields(filer);                                           \
        if (es != Zkad::eOk) return es;                                                            \
        int16_t version = 0;                                                                       \
        return tevDxfInBegin(filer, CLASS::desc(), &version);                                      \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::dxfOutFields(ZkDbDxfFiler* filer) const {                             \
        Zkad::ErrorStatus es = BASE::dxfOutFields(filer);                                          \
        if (es != Zkad::eOk) return es;                                                            \
        return tevDxfOutBegin(filer, CLASS::desc());                                               \
    }

// A dictionary accessor of the module: a TevDict for one drawing (given as the drawing or as an
// object of it) with its dictionary name, record class and style flag. `getDefaultId` gives the
// default entry of the dictionary of obj's drawing: 0 with the id, or 124 with the null id when
// the dictionary is unavailable.
#define TEVB_DECLARE_DICT(CLASS)                                                                   \
    class CLASS : public TevDict {                                                                 \
        TEV_RX_DECLARE_MEMBERS(CLASS);                                                             \
                                                                                                   \
    public:                                                                                        \
        explicit CLASS(ZkDbDatabase* db);                                                          \
        explicit CLASS(const ZkDbObject* obj);                                                     \
        using TevDict::getDefaultId;                                                               \
        static Zkad::ErrorStatus getDefaultId(ZkDbObjectId& id, const ZkDbObject* obj);            \
    }

#define TEVB_DEFINE_DICT(CLASS, NAME, RECORD, STYLE_FLAG)                                          \
    TEV_RX_DEFINE_TRANSIENT(CLASS, TevDict)                                                        \
    CLASS::CLASS(ZkDbDatabase* db) : TevDict(db, NAME, RECORD::desc(), STYLE_FLAG) {}              \
    CLASS::CLASS(const ZkDbObject* obj) : TevDict(obj, NAME, RECORD::desc(), STYLE_FLAG) {}        \
    Zkad::ErrorStatus CLASS::getDefaultId(ZkDbObjectId& id, const ZkDbObject* obj) {               \
        CLASS dict(obj);                                                                           \
        id = dict.isUsable() ? dict.TevDict::getDefaultId() : ZkDbObjectId();                      \
        return dict.isUsable() ? Zkad::eOk : Zkad::eNoDatabase;                                    \
    }

// The implementation of the module's styles and definitions: a flag word and the queries that
// the styles of other families answer.
class TevbImpDictRecord : public TevImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpDictRecord);

public:
    static ZkRxObject* create();

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }
    // DWG: version word, UInt32 flag word. DXF: 100 "TevbImpDictRecord", 170, 90 flag word.
    TEV_DECLARE_FILING();

    virtual bool queryOption() const { return false; }
#define TEV_OPS_FILE "tessaly45/definitions/dictrecord.ops"
#include "tevbase/opsimp.inc"

    uint32_t flagWord() const {
        return flags_;
    }

private:
    uint32_t flags_ = 0;
};

// The database class of the module's styles and definitions.
class TevbDbDictRecord : public TevDbShell<TevbDbDictRecord, TevDbDictRecord, TevbImpDictRecord> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDictRecord);

public:
    using TevDbShell::TevDbShell;

#define TEV_OPS_FILE "tessaly45/definitions/dictrecord.ops"
#include "tevbase/opsdb.inc"
};

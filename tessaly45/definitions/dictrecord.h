#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/dict.h"
#include "tevbase/dictrecord.h"
#include "zk/db/object.h"

#include <cstdint>
#include <type_traits>
#include <utility>

class TevbPartCatalogData;

// What a forwarder answers when the object is not open the way it needs: eWasNotOpen for a
// status, the zero value otherwise.
template <class R> R tevbNotOpenAnswer() {
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_same_v<R, Zkad::ErrorStatus>)
        return Zkad::eWasNotOpen;
    else
        return R{};
}

// The database classes forward one to one to their implementation: for reading (queries) or
// for writing (changes), through the base library's accessors.
// fn is a member function of Imp; called directly rather than through std::invoke, whose
// header (<functional>) is heavy for the many files that include this one.
template <class Imp, class Db, class Fn, class... A>
auto tevbReadImp(const Db* db, Fn fn, A&&... args)
    -> decltype((std::declval<const Imp*>()->*fn)(std::forward<A>(args)...)) {
    using R = decltype((std::declval<const Imp*>()->*fn)(std::forward<A>(args)...));
    const Imp* imp = db->template impForRead<Imp>();
    if (!imp) return tevbNotOpenAnswer<R>();
    return (imp->*fn)(std::forward<A>(args)...);
}

template <class Imp, class Db, class Fn, class... A>
auto tevbWriteImp(Db* db, Fn fn, A&&... args)
    -> decltype((std::declval<Imp*>()->*fn)(std::forward<A>(args)...)) {
    using R = decltype((std::declval<Imp*>()->*fn)(std::forward<A>(args)...));
    Imp* imp = db->template impForWrite<Imp>();
    if (!imp) return tevbNotOpenAnswer<R>();
    return (imp->*fn)(std::forward<A>(args)...);
}

// Opens id as a T: 46 (the object closed again) when it is of another class.
template <class T>
Zkad::ErrorStatus tevbOpenAndCast(T*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                  bool openErased = false) {
    return zkdbOpenObject<T>(out, id, mode, openErased);
}

// The same through the drawing's transaction manager: 16 for a null id; the host's drawings
// have no transaction manager, so every other id answers 3.
template <class T>
Zkad::ErrorStatus tevbOpenAndCastInTransaction(T*& out, const ZkDbObjectId& id,
                                               ZkDb::OpenMode /*mode*/,
                                               bool /*openErased*/ = false) {
    out = nullptr;
    if (id.isNull()) return Zkad::eNullObjectId;
    return Zkad::eInvalidInput;
}

// The level of a database class in the filing chain: its base's fields, then its own version
// word 45 (DWG), or its subclass marker and group 170 (DXF). Its data is the implementation's.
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
    // The base answers 3 to the profile and dimension queries.
    virtual Zkad::ErrorStatus getStartProfileId(int32_t connector, ZkDbObjectId& out) const;
    virtual Zkad::ErrorStatus getProfileId(ZkDbObjectId& out) const;
    virtual Zkad::ErrorStatus getEndProfileId(int32_t connector, ZkDbObjectId& out) const;
    virtual Zkad::ErrorStatus getEndProfileId(ZkDbObjectId& out) const;
    virtual Zkad::ErrorStatus getDimension(int32_t code, double& out) const;
    virtual Zkad::ErrorStatus getConnectorDimension(int32_t connector, double& out) const;
    // Null in the base; styles holding part-catalog data hand it out.
    virtual TevbPartCatalogData* getPartCatalogData();
    // 1 in the base; styles holding data take ownership of the record.
    virtual Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data);
    virtual Zkad::ErrorStatus setClassification(uint32_t value);
    virtual bool isFlagSet() const { return (flags_ & 1u) != 0; }
    // Sets or clears bit 0; the other bits stay. A change marks the record modified.
    virtual Zkad::ErrorStatus setFlag(bool value);

    uint32_t flagWord() const { return flags_; }

private:
    uint32_t flags_ = 0;
};

// The database class of the module's styles and definitions.
class TevbDbDictRecord : public TevDbDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbDbDictRecord);

public:
    static ZkRxObject* create();
    TevbDbDictRecord();
    // For a derived class that attaches its own implementation: attaches nothing.
    explicit TevbDbDictRecord(int);

    static Zkad::ErrorStatus openAndCast(TevbDbDictRecord*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbDictRecord*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased = false);
    TevbImpDictRecord* impObjectForWrite() { return impForWrite<TevbImpDictRecord>(); }
    const TevbImpDictRecord* impObjectForRead() const { return impForRead<TevbImpDictRecord>(); }

    TEVB_DECLARE_DB_LEVEL();

    virtual Zkad::ErrorStatus getStartProfileId(int32_t connector, ZkDbObjectId& out) const;
    virtual Zkad::ErrorStatus getProfileId(ZkDbObjectId& out) const;
    virtual Zkad::ErrorStatus getEndProfileId(int32_t connector, ZkDbObjectId& out) const;
    virtual Zkad::ErrorStatus getEndProfileId(ZkDbObjectId& out) const;
    virtual Zkad::ErrorStatus getDimension(int32_t code, double& out) const;
    // Answers through the implementation's getDimension, as the callers (the straight run's
    // measure of its end fittings) expect.
    virtual Zkad::ErrorStatus getConnectorDimension(int32_t connector, double& out) const;
    virtual TevbPartCatalogData* getPartCatalogData();
    virtual Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data);
    virtual Zkad::ErrorStatus setClassification(uint32_t value);
    virtual bool isFlagSet() const;
    virtual Zkad::ErrorStatus setFlag(bool value);
};

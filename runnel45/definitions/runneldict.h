#pragma once

#include "tevbase/dict.h"

// A drawing dictionary of Runnel45 records: the base library's dictionary of one record class,
// and the id of its default entry for a drawing (the null id when the dictionary cannot be had
// or keeps no default).
#define RUNNEL_DECLARE_DICT(CLASS)                                                                 \
    class CLASS : public TevDict {                                                                 \
        TEV_RX_DECLARE_MEMBERS(CLASS);                                                             \
                                                                                                   \
    public:                                                                                        \
        explicit CLASS(ZkDbDatabase* db);                                                          \
        explicit CLASS(const ZkDbObject* obj);                                                     \
        using TevDict::getDefaultId;                                                               \
        static ZkDbObjectId getDefaultId(ZkDbDatabase* db);                                        \
    }

#define RUNNEL_DEFINE_DICT(CLASS, NAME, RECORD, DEFAULT_FLAG)                                      \
    TEV_RX_DEFINE_TRANSIENT(CLASS, TevDict)                                                        \
    CLASS::CLASS(ZkDbDatabase* db) : TevDict(db, NAME, RECORD::desc(), DEFAULT_FLAG) {}            \
    CLASS::CLASS(const ZkDbObject* obj) : TevDict(obj, NAME, RECORD::desc(), DEFAULT_FLAG) {}      \
    ZkDbObjectId CLASS::getDefaultId(ZkDbDatabase* db) {                                           \
        if (!db) return ZkDbObjectId();                                                            \
        CLASS dict(db);                                                                            \
        return dict.isUsable() ? dict.TevDict::getDefaultId() : ZkDbObjectId();                    \
    }

#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tevbase/classrecord.h"
#include "tevbase/dbpair.h"
#include "tevbase/dict.h"
#include "tevbase/dictrecord.h"
#include "zk/db/object.h"

#include <cstddef>
#include <cstdint>
#include <string>

class TevListWriter;
class TevbPartCatalogData;

// A dictionary accessor of the module: a TevDict for one drawing (given as the drawing or as an
// object of it) with its dictionary name, record class and style flag. `getDefaultId` gives the
// default entry of the dictionary of the drawing, given as the drawing or as an object of it: 0
// with the id, or 124 with the null id when the dictionary is unavailable (no drawing among them).
#define TEVB_DECLARE_DICT(CLASS)                                                                   \
    class CLASS : public TevDict {                                                                 \
        TEV_RX_DECLARE_MEMBERS(CLASS);                                                             \
                                                                                                   \
    public:                                                                                        \
        explicit CLASS(ZkDbDatabase* db);                                                          \
        explicit CLASS(const ZkDbObject* obj);                                                     \
        using TevDict::getDefaultId;                                                               \
        static Zkad::ErrorStatus getDefaultId(ZkDbObjectId& id, ZkDbDatabase* db);                 \
        static Zkad::ErrorStatus getDefaultId(ZkDbObjectId& id, const ZkDbObject* obj);            \
        static Zkad::ErrorStatus getDefaultId(ZkDbObjectId& id, std::nullptr_t) {                  \
            return getDefaultId(id, static_cast<ZkDbDatabase*>(nullptr));                          \
        }                                                                                          \
    }

#define TEVB_DEFINE_DICT(CLASS, NAME, RECORD, STYLE_FLAG)                                          \
    TEV_RX_DEFINE_TRANSIENT(CLASS, TevDict)                                                        \
    CLASS::CLASS(ZkDbDatabase* db) : TevDict(db, NAME, RECORD::desc(), STYLE_FLAG) {}              \
    CLASS::CLASS(const ZkDbObject* obj) : TevDict(obj, NAME, RECORD::desc(), STYLE_FLAG) {}        \
    Zkad::ErrorStatus CLASS::getDefaultId(ZkDbObjectId& id, ZkDbDatabase* db) {                    \
        CLASS dict(db);                                                                            \
        id = dict.isUsable() ? dict.TevDict::getDefaultId() : ZkDbObjectId();                      \
        return dict.isUsable() ? Zkad::eOk : Zkad::eNoDatabase;                                    \
    }                                                                                              \
    Zkad::ErrorStatus CLASS::getDefaultId(ZkDbObjectId& id, const ZkDbObject* obj) {               \
        return getDefaultId(id, obj ? obj->database() : nullptr);                                  \
    }

// A dictionary accessor for a drawing given as the drawing, with its dictionary name, record
// class and style flag: `getDefaultId` gives the default entry of the drawing's dictionary, the
// null id when the drawing has none (then nothing is made).
#define TEVB_DECLARE_DRAWING_DICT(CLASS)                                                           \
    class CLASS : public TevDict {                                                                 \
        TEV_RX_DECLARE_MEMBERS(CLASS);                                                             \
                                                                                                   \
    public:                                                                                        \
        explicit CLASS(ZkDbDatabase* db);                                                          \
        using TevDict::getDefaultId;                                                               \
        static ZkDbObjectId getDefaultId(ZkDbDatabase* db);                                        \
    }

#define TEVB_DEFINE_DRAWING_DICT(CLASS, NAME, RECORD, STYLE_FLAG)                                  \
    TEV_RX_DEFINE_TRANSIENT(CLASS, TevDict)                                                        \
    CLASS::CLASS(ZkDbDatabase* db) : TevDict(db, NAME, RECORD::desc(), STYLE_FLAG) {}              \
    ZkDbObjectId CLASS::getDefaultId(ZkDbDatabase* db) {                                           \
        CLASS dict(db);                                                                            \
        if (!dict.isUsable() || dict.dictionaryId().isNull()) return ZkDbObjectId();               \
        return dict.TevDict::getDefaultId();                                                       \
    }

// The implementation of the module's styles and definitions: a flag word and the queries that
// the styles of other families answer.
class TevbImpDictRecord : public TevImpDictRecord {
    TEV_RX_DECLARE_MEMBERS(TevbImpDictRecord);

public:
    // DWG: version word, UInt32 flag word. DXF: 100 "TevbImpDictRecord", 170, 90 flag word.
    TEVB_DECLARE_FILED_LEVEL(30);
    TEVB_DECLARE_DXF_GROUPS();

    virtual bool queryOption() const { return false; }
    uint32_t flagWord() const { return flags_; }

#define TEV_OPS_FILE "tessaly45/definitions/dictrecord.ops"
#include "tevbase/opsimp.inc"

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

// The listing line of a style or definition that an object's listing names: "label: N (D)", N
// the record's display name (its name when that is empty), D its description (left out with
// its brackets when empty). An empty label takes the module's text 615 ("Style"). Nothing is
// added when the id does not open as a dictionary record. Every family's listing of its style
// goes through it.
void tevbStyleDisplayName(TevListWriter& list, const ZkDbObjectId& id, const std::string& label);

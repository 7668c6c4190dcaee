#pragma once

#include "tessaly45/base/settingstable.h"
#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <string>
#include <vector>

class ZkDbDatabase;

// The free accessors of the drawing settings, one pair per setting, over a drawing (null: the
// working drawing). A getter opens the drawing's settings for read (making them on first use)
// and answers its own default when there are none; a setter opens them for write, sets the
// value (a refused value is not reported), saves it to the registry when asked, and answers
// the status of closing them, or 0 when there are none.

// The common home of the free accessors and the registry name functions; it holds nothing.
class TessalyPreferences {
public:
    TessalyPreferences() = default;
    virtual ~TessalyPreferences();
};

#define TEVB_FREE_SETTER_Save(Type, Name)                                                          \
    Zkad::ErrorStatus tevbSet##Name(ZkDbDatabase* db, Type value, bool save)
#define TEVB_FREE_SETTER_NoSave(Type, Name)                                                        \
    Zkad::ErrorStatus tevbSet##Name(ZkDbDatabase* db, Type value)

#define TEVB_DECLARE_FREE_BOOL(Name, Default, Retry, Free)                                         \
    bool tevbGet##Name(ZkDbDatabase* db);                                                          \
    TEVB_FREE_SETTER_##Free(bool, Name);
TEVB_BOOL_SETTINGS(TEVB_DECLARE_FREE_BOOL)
#undef TEVB_DECLARE_FREE_BOOL

#define TEVB_DECLARE_FREE_DOUBLE(Name, Default, Retry, Free, Saver, Check)                         \
    double tevbGet##Name(ZkDbDatabase* db);                                                        \
    TEVB_FREE_SETTER_##Free(double, Name);
TEVB_DOUBLE_SETTINGS(TEVB_DECLARE_FREE_DOUBLE)
#undef TEVB_DECLARE_FREE_DOUBLE

#define TEVB_DECLARE_FREE_INT16(Name, Default)                                                     \
    int16_t tevbGet##Name(ZkDbDatabase* db);                                                       \
    TEVB_FREE_SETTER_Save(int16_t, Name);
TEVB_INT16_SETTINGS(TEVB_DECLARE_FREE_INT16)
#undef TEVB_DECLARE_FREE_INT16

#define TEVB_DECLARE_FREE_INT32(Name, Default)                                                     \
    int32_t tevbGet##Name(ZkDbDatabase* db);                                                       \
    TEVB_FREE_SETTER_Save(int32_t, Name);
TEVB_INT32_SETTINGS(TEVB_DECLARE_FREE_INT32)
#undef TEVB_DECLARE_FREE_INT32

#define TEVB_DECLARE_FREE_TEXT(Name)                                                               \
    void tevbGet##Name(std::string& text, ZkDbDatabase* db);                                       \
    TEVB_FREE_SETTER_Save(const std::string&, Name);
TEVB_TEXT_SETTINGS(TEVB_DECLARE_FREE_TEXT)
#undef TEVB_DECLARE_FREE_TEXT

#define TEVB_DECLARE_FREE_ID(Name)                                                                 \
    void tevbGet##Name(ZkDbObjectId& id, ZkDbDatabase* db);                                        \
    TEVB_FREE_SETTER_NoSave(const ZkDbObjectId&, Name);
TEVB_ID_SETTINGS(TEVB_DECLARE_FREE_ID)
#undef TEVB_DECLARE_FREE_ID

int tevbGetCollisionColor(ZkDbDatabase* db);
TEVB_FREE_SETTER_Save(int, CollisionColor);

// The bits of OsnapTooltipStates; the setters save the whole word.
#define TEVB_DECLARE_FREE_BIT(Name, Bit, Default)                                                  \
    bool tevbGet##Name(ZkDbDatabase* db);                                                          \
    TEVB_FREE_SETTER_Save(bool, Name);
TEVB_OSNAP_BITS(TEVB_DECLARE_FREE_BIT)
#undef TEVB_DECLARE_FREE_BIT

// The parts of the packed circuit words; the setters save the whole word.
#define TEVB_DECLARE_FREE_PART(Name, GetType, SetType, Default, Word)                              \
    GetType tevbGet##Name(ZkDbDatabase* db);                                                       \
    TEVB_FREE_SETTER_Save(SetType, Name);
TEVB_PACKED_PARTS(TEVB_DECLARE_FREE_PART)
#undef TEVB_DECLARE_FREE_PART

// The layout slots, none saved.
#define TEVB_DECLARE_FREE_SLOT(Name, Index)                                                        \
    bool tevbGet##Name##Enabled(ZkDbDatabase* db);                                                 \
    TEVB_FREE_SETTER_NoSave(bool, Name##Enabled);                                                  \
    void tevbGet##Name##ObjectId(ZkDbObjectId& id, ZkDbDatabase* db);                              \
    TEVB_FREE_SETTER_NoSave(const ZkDbObjectId&, Name##ObjectId);                                  \
    int tevbGet##Name##ValueA(ZkDbDatabase* db);                                                   \
    TEVB_FREE_SETTER_NoSave(int, Name##ValueA);                                                    \
    int tevbGet##Name##ValueB(ZkDbDatabase* db);                                                   \
    TEVB_FREE_SETTER_NoSave(int, Name##ValueB);                                                    \
    double tevbGet##Name##Length(ZkDbDatabase* db);                                                \
    TEVB_FREE_SETTER_NoSave(double, Name##Length);
TEVB_SLOTS(TEVB_DECLARE_FREE_SLOT)
#undef TEVB_DECLARE_FREE_SLOT

#undef TEVB_FREE_SETTER_Save
#undef TEVB_FREE_SETTER_NoSave

// Empties list, copies the drawing's elevations into it and answers their number.
int tevbGetElevations(ZkDbDatabase* db, std::vector<std::string>& list);
Zkad::ErrorStatus tevbSetElevations(ZkDbDatabase* db, const std::vector<std::string>& list,
                                    bool save);
// As TevbDbVarsTessaly::getElevationEntry, with trailing white space cut from each part.
bool tevbParseElevationEntry(const std::vector<std::string>& list, size_t index,
                             std::string& elevation, std::string& name, std::string& description);

/*
 * Reads and writes single settings of a drawing for callers that hold no settings object. The two
 * templates carry the shared path: open the drawing's object through openOrCreate, run one lambda
 * on it, close it before returning. The macros below stamp out a getter and a setter per row of
 * the settings tables on top of them. Because openOrCreate makes a missing object, even a getter
 * can add one to the drawing. The elevation list has its own pair of functions, and the entry
 * parser at the end works on a list alone, without a drawing.
 */
#include "tessaly45/base/settingsaccess.h"

#include "tessaly45/base/settings.h"

#include <cctype>

// Defaulted out of line, so the destructor is compiled here and not in every file that includes
// the class.
TessalyPreferences::~TessalyPreferences() = default;

namespace {

using Vars = TevbDbVarsTessaly;

// Reads one value of the drawing's settings; fallback when the drawing has none.
template <class T, class Get>
T readSetting(ZkDbDatabase* db, bool retryForNotify, T fallback, Get get) {
    // With retryForNotify set, a read still succeeds while the object is open for write elsewhere;
    // without it the caller gets the fallback in that case.
    Vars* vars = Vars::openOrCreate(ZkDb::kForRead, db, retryForNotify);
    if (!vars) return fallback;
    // T is returned by value and taken before the close, so nothing handed back points into the
    // closed object.
    T value = get(*vars);
    vars->close();
    return value;
}

// Changes the drawing's settings; the status of closing them, or 0 when there are none.
template <class Set> Zkad::ErrorStatus writeSetting(ZkDbDatabase* db, Set set) {
    // The retry only concerns read opens, hence false here.
    Vars* vars = Vars::openOrCreate(ZkDb::kForWrite, db, false);
    // Null covers more than a missing object: a failed open or a drawing from a newer version also
    // ends here, so 0 alone does not prove that the value was stored.
    if (!vars) return Zkad::eOk;
    set(*vars);
    // The status is that of the close; what the lambda's setter answered is not part of it.
    return vars->close();
}

// Picked by token pasting: the Retry column of a table row holds the word Retry or NoRetry, and
// kRetry_##Retry turns it into one of these two. Renaming either constant breaks the expansion.
constexpr bool kRetry_Retry = true;
constexpr bool kRetry_NoRetry = false;

} // namespace

// The two forms of a free setter: with the save argument and the setting's saver, or without.
#define TEVB_FREE_SETTER_Save(Type, Name, Saver)                                                   \
    Zkad::ErrorStatus tevbSet##Name(ZkDbDatabase* db, Type value, bool save) {                     \
        return writeSetting(db, [&](Vars& v) {                                                     \
            v.set##Name(value);                                                                    \
            if (save) v.Saver();                                                                   \
        });                                                                                        \
    }
// Saver is unused but kept, so that both forms take the same three arguments and
// TEVB_FREE_SETTER_##Free can expand to either. The slot and id setters pass it empty.
#define TEVB_FREE_SETTER_NoSave(Type, Name, Saver)                                                 \
    Zkad::ErrorStatus tevbSet##Name(ZkDbDatabase* db, Type value) {                                \
        return writeSetting(db, [&](Vars& v) { v.set##Name(value); });                             \
    }
// Default is used only when no object could be opened, and need not match a new object's field: a
// slot's ValueA falls back to 0 here, while the field starts at 1.
#define TEVB_FREE_GETTER(Type, Name, Default, Retry)                                               \
    Type tevbGet##Name(ZkDbDatabase* db) {                                                         \
        return readSetting<Type>(db, kRetry_##Retry, Default,                                      \
                                 [](const Vars& v) { return v.get##Name(); });                     \
    }
// For members that fill an out parameter. The local value is returned by copy, and out is always
// overwritten: without settings it becomes a default-constructed Type.
#define TEVB_FREE_OUT_GETTER(Type, Name)                                                           \
    void tevbGet##Name(Type& out, ZkDbDatabase* db) {                                              \
        out = readSetting<Type>(db, false, Type(), [](const Vars& v) {                             \
            Type value;                                                                            \
            v.get##Name(value);                                                                    \
            return value;                                                                          \
        });                                                                                        \
    }

// The last two columns choose the variants. A row (X, false, Retry, Save) gives tevbGetX, which
// falls back to false and retries for notify, and tevbSetX(db, value, save), which calls saveX
// when asked.
#define TEVB_DEFINE_FREE_BOOL(Name, Default, Retry, Free)                                          \
    TEVB_FREE_GETTER(bool, Name, Default, Retry)                                                   \
    TEVB_FREE_SETTER_##Free(bool, Name, save##Name)
TEVB_BOOL_SETTINGS(TEVB_DEFINE_FREE_BOOL)
#undef TEVB_DEFINE_FREE_BOOL

#define TEVB_DEFINE_FREE_DOUBLE(Name, Default, Retry, Free, Saver, Check)                          \
    TEVB_FREE_GETTER(double, Name, Default, Retry)                                                 \
    TEVB_FREE_SETTER_##Free(double, Name, save##Name)
TEVB_DOUBLE_SETTINGS(TEVB_DEFINE_FREE_DOUBLE)
#undef TEVB_DEFINE_FREE_DOUBLE

#define TEVB_DEFINE_FREE_INT16(Name, Default)                                                      \
    TEVB_FREE_GETTER(int16_t, Name, Default, NoRetry)                                              \
    TEVB_FREE_SETTER_Save(int16_t, Name, save##Name)
TEVB_INT16_SETTINGS(TEVB_DEFINE_FREE_INT16)
#undef TEVB_DEFINE_FREE_INT16

#define TEVB_DEFINE_FREE_INT32(Name, Default)                                                      \
    TEVB_FREE_GETTER(int32_t, Name, Default, NoRetry)                                              \
    TEVB_FREE_SETTER_Save(int32_t, Name, save##Name)
TEVB_INT32_SETTINGS(TEVB_DEFINE_FREE_INT32)
#undef TEVB_DEFINE_FREE_INT32

#define TEVB_DEFINE_FREE_TEXT(Name)                                                                \
    void tevbGet##Name(std::string& text, ZkDbDatabase* db) {                                      \
        text = readSetting<std::string>(db, false, std::string(),                                  \
                                        [](const Vars& v) { return v.get##Name(); });              \
    }                                                                                              \
    TEVB_FREE_SETTER_Save(const std::string&, Name, save##Name)
TEVB_TEXT_SETTINGS(TEVB_DEFINE_FREE_TEXT)
#undef TEVB_DEFINE_FREE_TEXT

#define TEVB_DEFINE_FREE_ID(Name)                                                                  \
    TEVB_FREE_OUT_GETTER(ZkDbObjectId, Name)                                                       \
    TEVB_FREE_SETTER_NoSave(const ZkDbObjectId&, Name, )
TEVB_ID_SETTINGS(TEVB_DEFINE_FREE_ID)
#undef TEVB_DEFINE_FREE_ID

TEVB_FREE_GETTER(int, CollisionColor, 1, Retry)
TEVB_FREE_SETTER_Save(int, CollisionColor, saveCollisionColor)

#define TEVB_DEFINE_FREE_BIT(Name, Bit, Default)                                                   \
    bool tevbGet##Name(ZkDbDatabase* db) {                                                         \
        return readSetting<bool>(db, false, Default,                                               \
                                 [](const Vars& v) { return v.is##Name##Set(); });                 \
    }                                                                                              \
    TEVB_FREE_SETTER_Save(bool, Name, saveOsnapTooltipStates)
    TEVB_OSNAP_BITS(TEVB_DEFINE_FREE_BIT)
#undef TEVB_DEFINE_FREE_BIT

#define TEVB_DEFINE_FREE_PART(Name, GetType, SetType, Default, Word)                               \
    TEVB_FREE_GETTER(GetType, Name, Default, NoRetry)                                              \
    TEVB_FREE_SETTER_Save(SetType, Name, save##Word)
        TEVB_PACKED_PARTS(TEVB_DEFINE_FREE_PART)
#undef TEVB_DEFINE_FREE_PART

#define TEVB_DEFINE_FREE_SLOT(Name, Index)                                                         \
    bool tevbGet##Name##Enabled(ZkDbDatabase* db) {                                                \
        return readSetting<bool>(db, false, true,                                                  \
                                 [](const Vars& v) { return v.is##Name##EnabledSet(); });          \
    }                                                                                              \
    TEVB_FREE_SETTER_NoSave(bool, Name##Enabled, )                                                 \
        TEVB_FREE_OUT_GETTER(ZkDbObjectId, Name##ObjectId)                                         \
            TEVB_FREE_SETTER_NoSave(const ZkDbObjectId&, Name##ObjectId, )                         \
                TEVB_FREE_GETTER(int, Name##ValueA, 0, NoRetry)                                    \
                    TEVB_FREE_SETTER_NoSave(int, Name##ValueA, )                                   \
                        TEVB_FREE_GETTER(int, Name##ValueB, 0, NoRetry)                            \
                            TEVB_FREE_SETTER_NoSave(int, Name##ValueB, )                           \
                                TEVB_FREE_GETTER(double, Name##Length, 0.0, NoRetry)               \
                                    TEVB_FREE_SETTER_NoSave(double, Name##Length, )
            TEVB_SLOTS(TEVB_DEFINE_FREE_SLOT)
#undef TEVB_DEFINE_FREE_SLOT

#undef TEVB_FREE_SETTER_Save
#undef TEVB_FREE_SETTER_NoSave
#undef TEVB_FREE_GETTER
#undef TEVB_FREE_OUT_GETTER

                int tevbGetElevations(ZkDbDatabase* db, std::vector<std::string>& list) {
    // Cleared before the open, so a drawing without settings leaves an empty list and not the
    // caller's old entries.
    list.clear();
    Vars* vars = Vars::openOrCreate(ZkDb::kForRead, db, false);
    if (!vars) return 0;
    // getElevations answers a reference into the object, so the copy must be made before the
    // close.
    list = vars->getElevations();
    vars->close();
    return static_cast<int>(list.size());
}

Zkad::ErrorStatus tevbSetElevations(ZkDbDatabase* db, const std::vector<std::string>& list,
                                    bool save) {
    return writeSetting(db, [&](Vars& v) {
        v.setElevations(list);
        // Runs after the setter, so the export works on the new list.
        if (save) v.saveElevations();
    });
}

namespace {
void trimTrailingSpace(std::string& text) {
    // The cast matters: std::isspace is undefined for negative values other than EOF, which bytes
    // above 127 become where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
}
} // namespace

// The outputs come as elevation, name, description, while the entry is stored name first. "Level 1
// |3000 |Ground " gives elevation "3000", name "Level 1", description "Ground" and true; "Level
// 1|3000" has only two parts and gives false. Only trailing blanks go, so "| 3000|" keeps its
// leading one.
bool tevbParseElevationEntry(const std::vector<std::string>& list, size_t index,
                             std::string& elevation, std::string& name, std::string& description) {
    bool parsed = Vars::getElevationEntry(list, index, elevation, name, description);
    // Trimming needs no check of parsed: the split empties the outputs first, and an empty text
    // passes through unchanged.
    trimTrailingSpace(elevation);
    trimTrailingSpace(name);
    trimTrailingSpace(description);
    return parsed;
}

/*
 * Moves the drawing settings between the fields of the settings object and the registry, and hands
 * out the registry value names. The savers push one field at a time to the user's application
 * store, while setDefaults pulls a whole set of fields back, giving the machine-wide reader's
 * answer to the user's store as its fallback. The drawing directory getters and the facet modeller
 * switch use the same two-step lookup, but on every call, without going through a field. Most
 * functions are generated from the rows of settingstable.h, so the field, the value name constant
 * and the function share one name.
 */
#include "tessaly45/base/settingspreferences.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/settings.h"
#include "tevbase/app.h"
#include "tevbase/preferences.h"
#include "zk/db/database.h"

#include <cstdio>
#include <cstdlib>
#include <type_traits>

// The pasted constant kTevbPref_<Name> has to exist for every row, so a name added to the table
// without its constant stops the build here.
#define TEVB_DEFINE_PREFERENCE_NAME(Name)                                                          \
    std::string tevbPreferenceName##Name() {                                                       \
        return kTevbPref_##Name;                                                                   \
    }
// The header declares these functions from the same list, which keeps declarations and definitions
// in step: a new row gives both.
TEVB_PREFERENCE_NAMES(TEVB_DEFINE_PREFERENCE_NAME)
#undef TEVB_DEFINE_PREFERENCE_NAME

std::string tevbPreferencesKeyName() {
    return kTevbPreferencesKeyName;
}

// Callers can tell the missing application by the empty result, because a real path starts with
// the key name and a backslash. The application must be checked before its key text is asked for.
std::string tevbGetPreferencesPath() {
    const TevAppZor* app = tevbApplication();
    if (!app) return {};
    return std::string(kTevbPreferencesKeyName) + "\\" + app->registryKeyText();
}

namespace {

// The two stores, opened for one drawing for the length of one operation: the machine-wide
// module reader, and the user's application store, which is read last and so wins.
TevPreferenceReader moduleReader(ZkDbDatabase* db) {
    // The reader is returned by value, so the caller holds it as a local for as long as it has
    // values to read, as setDefaults does for its whole run.
    return TevPreferenceReader(db, tevbApplication(), kTevbPreferencesKeyName, 0, 1);
}

// Without an application object the store still gets built, with a null application and an empty
// key text. The test is needed because registryKeyText is called through the pointer. In the
// one-line savers the store is a temporary that lives until the end of the statement.
TevAppPreferenceStore appStore(ZkDbDatabase* db) {
    const TevAppZor* app = tevbApplication();
    return TevAppPreferenceStore(db, app, kTevbPreferencesKeyName,
                                 app ? app->registryKeyText() : std::string());
}

// Sixteen characters are enough: the largest word, 4294967295, has ten digits, and the terminator
// makes eleven. Formatting as unsigned keeps words with the top bit set free of a minus sign, and
// parseWord reads the same text back to the same word.
std::string formatWord(uint32_t word) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(word));
    return text;
}

// A packed word as saved: its decimal text, cut to 32 bits; an empty text gives the fallback.
uint32_t parseWord(const std::string& text, uint32_t fallback) {
    // The fallback covers the empty text alone. The text "0" is a real value and gives 0, and so
    // does a text that does not start with a number, because strtoll answers 0 for it.
    if (text.empty()) return fallback;
    // The 64-bit parse matters for words above 2147483647, which a signed 32-bit parse could not
    // hold: "4294967295" comes back as 0xFFFFFFFF. The cast keeps the low 32 bits, so "4294967297"
    // gives 1 and "-1" gives 0xFFFFFFFF.
    return static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 10));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Savers: each writes the current value of its setting to the application store.

#define TEVB_DEFINE_BOOL_SAVER(Name, Default, Retry, Free)                                         \
    void TevbDbVarsTessaly::save##Name() const {                                                   \
        appStore(database()).writeBool(kTevbPref_##Name, Name##_);                                 \
    }
// Every row gets a saver, including ShowBrokenConnectionMarkers, whose NoSave only shapes the free
// setter. The Default, Retry and Free columns are accepted and ignored here. The savers are const
// and return nothing, so a caller learns nothing about how the write went.
TEVB_BOOL_SETTINGS(TEVB_DEFINE_BOOL_SAVER)
#undef TEVB_DEFINE_BOOL_SAVER

#define TEVB_WRITE_Number(store, Name) store.writeDouble(kTevbPref_##Name, Name##_)
#define TEVB_WRITE_Length(store, Name) store.writeLength(kTevbPref_##Name, Name##_, true)
#define TEVB_DEFINE_DOUBLE_SAVER(Name, Default, Retry, Free, Saver, Check)                         \
    void TevbDbVarsTessaly::save##Name() const {                                                   \
        TevAppPreferenceStore store = appStore(database());                                        \
        TEVB_WRITE_##Saver(store, Name);                                                           \
    }
TEVB_DOUBLE_SETTINGS(TEVB_DEFINE_DOUBLE_SAVER)
#undef TEVB_DEFINE_DOUBLE_SAVER
#undef TEVB_WRITE_Number
#undef TEVB_WRITE_Length

#define TEVB_DEFINE_INT_SAVER(Name, Default)                                                       \
    void TevbDbVarsTessaly::save##Name() const {                                                   \
        appStore(database()).writeInt(kTevbPref_##Name, Name##_);                                  \
    }
TEVB_INT16_SETTINGS(TEVB_DEFINE_INT_SAVER)
TEVB_INT32_SETTINGS(TEVB_DEFINE_INT_SAVER)
#undef TEVB_DEFINE_INT_SAVER

#define TEVB_DEFINE_TEXT_SAVER(Name)                                                               \
    void TevbDbVarsTessaly::save##Name() const {                                                   \
        appStore(database()).writeString(kTevbPref_##Name, Name##_);                               \
    }
TEVB_TEXT_SETTINGS(TEVB_DEFINE_TEXT_SAVER)
#undef TEVB_DEFINE_TEXT_SAVER

void TevbDbVarsTessaly::saveCollisionColor() const {
    // The colour is stored as one signed byte, so numbers above 127 are written as negatives: 200
    // goes out as -56. A reader gets the number back by keeping the low byte, since -56 & 0xFF is
    // 200.
    appStore(database()).writeInt8(kTevbPref_CollisionColor, static_cast<int8_t>(CollisionColor_));
}

// There is one saver for all the bits, so saving after a change to one bit also stores the current
// state of the others.
void TevbDbVarsTessaly::saveOsnapTooltipStates() const {
    // The cast to a signed integer does not change the value while the bits in use stay within
    // those of TEVB_OSNAP_BITS: with bits 0 to 20 all set the word is 2097151, far below the sign
    // bit.
    appStore(database())
        .writeInt(kTevbPref_OsnapTooltipStates, static_cast<int32_t>(OsnapTooltipStates_));
}

void TevbDbVarsTessaly::saveCircuitNamingVarCollection() const {
    // Stored as decimal text and not as an integer, because setDefaults reads this value as text
    // and turns it back with parseWord. The two sides must keep the same form.
    appStore(database())
        .writeString(kTevbPref_CircuitNamingVarCollection, formatWord(CircuitNamingVarCollection_));
}

void TevbDbVarsTessaly::saveCircuitingVarCollection() const {
    // Takes the same decimal text form as the circuit naming word, so a word with its top bit set
    // is written as a positive number.
    appStore(database())
        .writeString(kTevbPref_CircuitingVarCollection, formatWord(CircuitingVarCollection_));
}

// Stores the list as numbered triples of name, elevation and description, plus a count under the
// plain value name. A reader needs the count to know how many triples are current, since triples
// with higher numbers from an earlier, longer list are not removed here.
void TevbDbVarsTessaly::saveElevations() const {
    // An empty list writes nothing at all, not even a count of 0, so whatever the store holds
    // stays as it is.
    if (Elevations_.empty()) return;
    TevAppPreferenceStore store = appStore(database());
    // Counts the entries that could be split into their parts, and so numbers the triples from 1
    // without gaps. It runs separately from i: if the second of three entries is refused, the
    // first and third are stored as 1 and 2 and the final count is 2.
    int k = 0;
    char valueName[64];
    for (size_t i = 0; i < Elevations_.size(); ++i) {
        // The three parts are declared inside the loop so that each entry starts with empty texts
        // and nothing carries over from the entry before.
        std::string elevation, name, description;
        if (getElevationEntry(Elevations_, i, elevation, name, description)) {
            ++k;
            // The number goes at the end of the value name, so the first entry's name is stored
            // under the elevations value name followed by "_Name_1". The buffer is reused for all
            // three names, so each must be written to the store before the next one is formatted.
            std::snprintf(valueName, sizeof valueName, "%s_Name_%d", kTevbPref_Elevations, k);
            store.writeString(valueName, name);
            std::snprintf(valueName, sizeof valueName, "%s_Elevation_%d", kTevbPref_Elevations, k);
            store.writeString(valueName, elevation);
            std::snprintf(valueName, sizeof valueName, "%s_Description_%d", kTevbPref_Elevations,
                          k);
            store.writeString(valueName, description);
        }
        // The count is rewritten after every entry, refused ones included, so it matches the
        // triples written so far. If every entry is refused it is stored as 0.
        store.writeInt(kTevbPref_Elevations, k);
    }
}

// ---------------------------------------------------------------------------------------------
// The drawing directories answer from the registry: the user's value over the machine's.

#define TEVB_DEFINE_REGISTRY_TEXT_GETTER(Name)                                                     \
    std::string TevbDbVarsTessaly::get##Name() const {                                             \
        ZkDbDatabase* db = database() ? database() : zkdbWorkingDatabase();                        \
        TevPreferenceReader reader = moduleReader(db);                                             \
        TevAppPreferenceStore store = appStore(db);                                                \
        return store.readString(kTevbPref_##Name, reader.readString(kTevbPref_##Name, ""));        \
    }
// These getters do not look at the matching fields, so what they answer is what the registry holds
// at the moment of the call. A settings object that belongs to no drawing falls back to the
// working drawing. With neither a user's nor a machine's value the answer is the empty text.
TEVB_REGISTRY_TEXT_SETTINGS(TEVB_DEFINE_REGISTRY_TEXT_GETTER)
#undef TEVB_DEFINE_REGISTRY_TEXT_GETTER

// ---------------------------------------------------------------------------------------------
// The reset from the registry.

Zkad::ErrorStatus TevbDbVarsTessaly::setDefaults(ZkDbDatabase* db) {
    // The base class resets its own part first, and its failure is passed on before a field of
    // this class is touched.
    Zkad::ErrorStatus es = TevDbVars::setDefaults(db);
    if (es != Zkad::eOk) return es;
    // The fields below are mostly assigned directly, not through setters, so the change has to be
    // opened once up front. If that is refused, the base part has already been reset but these
    // fields have not.
    if (!beginChange()) return Zkad::eWasNotOpen;
    TevPreferenceReader reader = moduleReader(db);
    TevAppPreferenceStore store = appStore(db);

    // Fixed whatever the stores hold.
    FlexDuctRadiusFactor_ = FlexPipeRadiusFactor_ = 1.5;
    // The values set in this block are starting points: the reads further down take the field's
    // present content as their fallback. They must therefore come first. With nothing in either
    // store FlexDuctRadiusFactor_ stays 1.5 and DefaultDuctConnectionType_ stays 11; a stored
    // value replaces them.
    CollisionColor_ = 1;
    EnableDuctLining_ = EnableDuctInsulation_ = EnablePipeInsulation_ = false;
    HaloedLinesGap_ = 0.0;
    FlexDuctRoutingMode_ = FlexDuctSingleLinePattern_ = FlexDuctDoubleLinePattern_ = 0;
    FlexPipeRoutingMode_ = FlexPipeSingleLinePattern_ = FlexPipeDoubleLinePattern_ = 0;
    CableTrayPattern_ = 0;
    DefaultDuctConnectionType_ = 11;
    DefaultPipeConnectionType_ = 2;
    DefaultCableTrayConnectionType_ = 0;
    DefaultConduitConnectionType_ = 21;

    // The unit system picks the starting lengths. Each metric number is 25 times the imperial one:
    // 1 and 25, 6 and 150, 48 and 1200.
    const bool imperial = reader.isImperial();
    const double thickness = imperial ? 1.0 : 25.0;
    const double spacing = imperial ? 6.0 : 150.0;
    const double slotLength = imperial ? 48.0 : 1200.0;
    // Lengths that are read later keep these numbers when the stores have none, so this too has to
    // run before the reads.
    DuctLiningThickness_ = DuctInsulationThickness_ = PipeInsulationThickness_ = thickness;
    FlexDuctSingleLineSpacing_ = FlexDuctDoubleLineSpacing_ = spacing;
    FlexPipeSingleLineSpacing_ = FlexPipeDoubleLineSpacing_ = CableTrayPatternSpacing_ = spacing;
    ConnectionMarkerSize_ = AnnotationScaleLimit_ = imperial ? 1.0 : 25.0;
    // The slot lengths have no registry value among the reads below, so the unit default is what a
    // reset leaves in all of them.
    for (double& length : SlotLengths_)
        length = slotLength;

    // Each value: the machine's over the current one, then the user's over that.
    auto readBool = [&](const char* name, bool& field) {
        // The inner call runs first and its answer becomes the fallback of the outer one. If the
        // machine says true and the user has nothing stored, the field becomes true; if the user
        // has false, it becomes false; if neither has a value, the field keeps what it had.
        field = store.readBool(name, reader.readBool(name, field));
    };
    // Takes the field as auto& because some integer options are held in 16 bits and others in 32.
    // The stores deal in wider integers, and the cast brings the answer back to the field's own
    // type.
    auto readInt = [&](const char* name, auto& field) {
        using T = std::remove_reference_t<decltype(field)>;
        field = static_cast<T>(store.readInt(name, reader.readInt(name, field)));
    };
    auto readNumber = [&](const char* name, double& field) {
        field = store.readDouble(name, reader.readDouble(name, field));
    };
    auto readLength = [&](const char* name, double& field) {
        // The user's store is read with the same last argument, true, that the length savers pass
        // to writeLength, while the machine's reader is given false. Change the saver and this
        // read together, or a saved length may not come back as the same number.
        field = store.readLength(name, reader.readLength(name, field, false), true);
    };
    // Takes no field, so the present content is not a fallback: a text set in neither store comes
    // back empty, and the caller's assignment then clears the field.
    auto readText = [&](const char* name) {
        return store.readString(name, reader.readString(name, ""));
    };

    // Goes through the setter instead of writing the field directly, and falls back to false
    // instead of the present value.
    setCollisionDetection(reader.readBool(kTevbPref_CollisionDetection, false));
    // The mask keeps the low byte, which also undoes a colour stored as a signed byte: -56 becomes
    // 200, and 257 becomes 1.
    CollisionColor_ =
        static_cast<uint8_t>(reader.readInt(kTevbPref_CollisionColor, CollisionColor_) & 0xFF);
    setCollisionColor(CollisionColor_);
    // This prompt option and the next two get no starting value in this function, so with nothing
    // stored they keep what they held after the base reset.
    readInt(kTevbPref_PromptDissmiliarSystemsToConnect, PromptDissmiliarSystemsToConnect_);
    readInt(kTevbPref_UseOfPartSelection, UseOfPartSelection_);
    readInt(kTevbPref_PromptDissmiliarShapeToConnect, PromptDissmiliarShapeToConnect_);
    readBool(kTevbPref_EnableDuctLining, EnableDuctLining_);
    readBool(kTevbPref_EnableDuctInsulation, EnableDuctInsulation_);
    readInt(kTevbPref_FlexDuctRoutingMode, FlexDuctRoutingMode_);
    readNumber(kTevbPref_FlexDuctRadiusFactor, FlexDuctRadiusFactor_);
    readInt(kTevbPref_FlexDuctSingleLinePattern, FlexDuctSingleLinePattern_);
    readInt(kTevbPref_FlexDuctDoubleLinePattern, FlexDuctDoubleLinePattern_);
    readInt(kTevbPref_DefaultDuctConnectionType, DefaultDuctConnectionType_);
    readLength(kTevbPref_DuctLiningThickness, DuctLiningThickness_);
    readLength(kTevbPref_DuctInsulationThickness, DuctInsulationThickness_);
    readLength(kTevbPref_FlexDuctSingleLineSpacing, FlexDuctSingleLineSpacing_);
    readLength(kTevbPref_FlexDuctDoubleLineSpacing, FlexDuctDoubleLineSpacing_);
    readBool(kTevbPref_EnablePipeInsulation, EnablePipeInsulation_);
    readInt(kTevbPref_FlexPipeRoutingMode, FlexPipeRoutingMode_);
    readNumber(kTevbPref_FlexPipeRadiusFactor, FlexPipeRadiusFactor_);
    readInt(kTevbPref_FlexPipeSingleLinePattern, FlexPipeSingleLinePattern_);
    readInt(kTevbPref_FlexPipeDoubleLinePattern, FlexPipeDoubleLinePattern_);
    readInt(kTevbPref_DefaultPipeConnectionType, DefaultPipeConnectionType_);
    readLength(kTevbPref_PipeInsulationThickness, PipeInsulationThickness_);
    readLength(kTevbPref_FlexPipeSingleLineSpacing, FlexPipeSingleLineSpacing_);
    readLength(kTevbPref_FlexPipeDoubleLineSpacing, FlexPipeDoubleLineSpacing_);
    readInt(kTevbPref_CableTrayPattern, CableTrayPattern_);
    readInt(kTevbPref_DefaultCableTrayConnectionType, DefaultCableTrayConnectionType_);
    readLength(kTevbPref_CableTrayPatternSpacing, CableTrayPatternSpacing_);
    readInt(kTevbPref_DefaultConduitConnectionType, DefaultConduitConnectionType_);
    // The texts are copied into the fields although the getters of these four settings ask the
    // registry again; the savers write from the fields.
    DrawingDirDevice_ = readText(kTevbPref_DrawingDirDevice);
    DrawingDirPanel_ = readText(kTevbPref_DrawingDirPanel);
    DrawingDirSchematicSymbol_ = readText(kTevbPref_DrawingDirSchematicSymbol);
    DrawingDirSchematicPipeFitting_ = readText(kTevbPref_DrawingDirSchematicPipeFitting);
    // Bits 0-9, 18 and 20 unless the registry says otherwise.
    const int32_t osnap = reader.readInt(kTevbPref_OsnapTooltipStates, 0x1403FF);
    // The user's word replaces the machine's as a whole; the two are not merged bit by bit. A user
    // value of 1 therefore leaves bit 0 set and turns all the other tooltip bits off, whatever the
    // machine's word has.
    OsnapTooltipStates_ = static_cast<uint32_t>(store.readInt(kTevbPref_OsnapTooltipStates, osnap));
    // This size and the scale limit fall back to 1 or 25 by the unit system, and the halo gap to
    // 0, all set above.
    readLength(kTevbPref_ConnectionMarkerSize, ConnectionMarkerSize_);
    readLength(kTevbPref_AnnotationScaleLimit, AnnotationScaleLimit_);
    readLength(kTevbPref_HaloedLinesGap, HaloedLinesGap_);
    // Read as text because the saver writes it as text. When neither store has it, readText gives
    // the empty text and parseWord answers the default word; a stored "0" is kept as 0.
    CircuitNamingVarCollection_ = parseWord(readText(kTevbPref_CircuitNamingVarCollection),
                                            kTevbDefaultCircuitNamingVarCollection);
    CircuitNamingPrefix_ = readText(kTevbPref_CircuitNamingPrefix);
    // The reset changes the object and writes nothing to the registry, so calling it does not turn
    // machine values into user values.
    return Zkad::eOk;
}

// Reads both stores on every call and keeps no copy, so callers that ask often pay for it each
// time.
bool tevbIsFacetmodelerFittingDisplay() {
    // This name is not a row of TEVB_PREFERENCE_NAMES, so it has no name function and no field or
    // saver in the settings object; the literal here has to match the registry value exactly.
    static constexpr const char* kName = "FacetmodelerFittingDisplay";
    ZkDbDatabase* db = zkdbWorkingDatabase();
    // The stores are built for a drawing, so without one the answer is false even if the registry
    // has the value set to true.
    if (!db) return false;
    TevPreferenceReader reader = moduleReader(db);
    TevAppPreferenceStore store = appStore(db);
    return store.readBool(kName, reader.readBool(kName, false));
}

#pragma once

#include "tessaly45/base/settingstable.h"
#include "tevbase/classrecord.h"
#include "tevbase/vars.h"

#include <cstdint>
#include <string>
#include <vector>

class ZkDbDatabase;
struct TevScaleData;
struct TevbVarsTessalyFiling;

// The default fitting allowance angle: 3 degrees, in radians.
extern const double kTevbDefaultFittingAllowanceAngle;
// The key under which a drawing keeps its settings object.
extern const char kTevbVarsTessalyKey[];
// The packed words' defaults: naming first code 0, second code 1, number 1, flag set;
// circuiting code 0, switch on, number 80, flag clear.
constexpr uint32_t kTevbDefaultCircuitNamingVarCollection = 0x80010100u;
constexpr uint32_t kTevbDefaultCircuitingVarCollection = 0x500100u;
// The largest number the packed words hold (15 bits).
constexpr int kTevbPackedNumberMax = 0x7FFF;
// The value names of the registry as constants: kTevbPref_<Name>.
#define TEVB_DECLARE_PREF_CONSTANT(Name) constexpr char kTevbPref_##Name[] = #Name;
TEVB_PREFERENCE_NAMES(TEVB_DECLARE_PREF_CONSTANT)
#undef TEVB_DECLARE_PREF_CONSTANT
constexpr char kTevbPreferencesKeyName[] = "Preferences";

// The drawing-wide settings of the building-services module: one object per drawing, stored in
// the named-object dictionary under "TEV_VARS_BUILDING_SYSTEMS". It holds its data in itself
// (no implementation object). Every setting has a getter and a setter here; the free functions
// over a drawing are in settingsaccess.h and the registry side in settingspreferences.h.
//
// Setters answer 0 and change nothing when the value equals the stored one; otherwise the
// object is marked modified and the value stored. A value refused by a check leaves the setting
// as it was. Setters need the object open for write (eWasNotOpen otherwise).
class TevbDbVarsTessaly : public TevDbVars {
    TEV_RX_DECLARE_MEMBERS(TevbDbVarsTessaly);

public:
    TevbDbVarsTessaly();
    ~TevbDbVarsTessaly() override;

    // Opens id as a settings object: the open's failure unchanged; 46 (object closed again) for
    // another class.
    static Zkad::ErrorStatus openAndCast(TevbDbVarsTessaly*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    // The same inside the drawing's transaction: 16 for a null id; 3 while the drawing has no
    // transaction manager (one is made when a transaction is first started).
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbVarsTessaly*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased = false);
    // The id of the drawing's settings object (null db: the working drawing); the null id when
    // there is none. With create set a missing one is made (and given the registry defaults).
    static ZkDbObjectId findId(ZkDbObjectId& id, ZkDbDatabase* db, bool create);
    // The drawing's settings object opened in mode, made on first use; null without a drawing,
    // without the services, when it cannot be opened or made, or when the drawing comes from a
    // newer version. With retry set, a read open refused because the object is open for write
    // opens it for notify instead. The caller closes the object.
    static TevbDbVarsTessaly* openOrCreate(ZkDb::OpenMode mode, ZkDbDatabase* db,
                                           bool retryForNotify);

    // Locked as any variables object is, and also when the object's own drawing was written by
    // a newer version of the module.
    bool isLocked() const override;
    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }

    TEV_DECLARE_FILING();
    // The reset from the registry preferences.
    Zkad::ErrorStatus setDefaults(ZkDbDatabase* db) override;
    // Scales the stored lengths by the absolute x factor of the conversion.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // --- Per-setting accessors, generated from the tables. ---
// A setting's getter (answering Type), setter (taking Param) and saver.
#define TEVB_DECLARE_SETTING(Type, Param, Name)                                                    \
    Type get##Name() const;                                                                        \
    Zkad::ErrorStatus set##Name(Param value);                                                      \
    void save##Name() const;

#define TEVB_DECLARE_BOOL(Name, ...) TEVB_DECLARE_SETTING(bool, bool, Name)
    TEVB_BOOL_SETTINGS(TEVB_DECLARE_BOOL)
#undef TEVB_DECLARE_BOOL

#define TEVB_DECLARE_DOUBLE(Name, ...) TEVB_DECLARE_SETTING(double, double, Name)
    TEVB_DOUBLE_SETTINGS(TEVB_DECLARE_DOUBLE)
#undef TEVB_DECLARE_DOUBLE

#define TEVB_DECLARE_INT16(Name, Default) TEVB_DECLARE_SETTING(int16_t, int16_t, Name)
    TEVB_INT16_SETTINGS(TEVB_DECLARE_INT16)
#undef TEVB_DECLARE_INT16

#define TEVB_DECLARE_INT32(Name, Default) TEVB_DECLARE_SETTING(int32_t, int32_t, Name)
    TEVB_INT32_SETTINGS(TEVB_DECLARE_INT32)
#undef TEVB_DECLARE_INT32

    // Texts: the getters hand out a new text. The drawing directories' getters answer from the
    // registry (the application store over the machine-wide reader), not from the field; the
    // field is what the setter stores, the saver writes and the drawing files.
#define TEVB_DECLARE_TEXT(Name) TEVB_DECLARE_SETTING(std::string, const std::string&, Name)
    TEVB_TEXT_SETTINGS(TEVB_DECLARE_TEXT)
#undef TEVB_DECLARE_TEXT
#undef TEVB_DECLARE_SETTING

#define TEVB_DECLARE_ID(Name)                                                                      \
    ZkDbObjectId get##Name(ZkDbObjectId& id) const;                                                \
    Zkad::ErrorStatus set##Name(const ZkDbObjectId& id);
    TEVB_ID_SETTINGS(TEVB_DECLARE_ID)
#undef TEVB_DECLARE_ID

    // The colour index of interference highlighting, 0 to 255; the setter keeps the low byte.
    int getCollisionColor() const;
    Zkad::ErrorStatus setCollisionColor(int value);
    void saveCollisionColor() const;

    uint32_t getOsnapTooltipStates() const;
    Zkad::ErrorStatus setOsnapTooltipStates(uint32_t value);
    void saveOsnapTooltipStates() const;
    bool isOsnapBitSet(int bit) const;
    Zkad::ErrorStatus setOsnapBit(int bit, bool value);
#define TEVB_DECLARE_BIT(Name, Bit, Default)                                                       \
    bool is##Name##Set() const {                                                                   \
        return isOsnapBitSet(Bit);                                                                 \
    }                                                                                              \
    Zkad::ErrorStatus set##Name(bool value) {                                                      \
        return setOsnapBit(Bit, value);                                                            \
    }                                                                                              \
    void save##Name() const {                                                                      \
        saveOsnapTooltipStates();                                                                  \
    }
    TEVB_OSNAP_BITS(TEVB_DECLARE_BIT)
#undef TEVB_DECLARE_BIT

    // The packed words whole, and their parts. A number part holds 0 to 32767: a larger or
    // negative value is refused with 3, since it would change the flag bit. The naming second
    // code keeps the low byte of its value; the circuiting switch stores 1 for any non-zero
    // value.
    uint32_t getCircuitNamingVarCollection() const;
    Zkad::ErrorStatus setCircuitNamingVarCollection(uint32_t value);
    void saveCircuitNamingVarCollection() const;
    uint32_t getCircuitingVarCollection() const;
    Zkad::ErrorStatus setCircuitingVarCollection(uint32_t value);
    void saveCircuitingVarCollection() const;
#define TEVB_DECLARE_PART(Name, GetType, SetType, Default, Word)                                   \
    GetType get##Name() const;                                                                     \
    Zkad::ErrorStatus set##Name(SetType value);                                                    \
    void save##Name() const {                                                                      \
        save##Word();                                                                              \
    }
    TEVB_PACKED_PARTS(TEVB_DECLARE_PART)
#undef TEVB_DECLARE_PART

    // Layout slots by index 0-7 (duct 1, duct 2, pipe 1, pipe 2, cable tray 1, cable tray 2,
    // conduit 1, conduit 2). An index outside 0-7 reads as the defaults and is refused with 151.
    // First values: a negative value (or one above 65535) is ignored without a status. Second
    // values: below 1 (or above 65535) refused with 151. Lengths: negative refused with 151.
    uint16_t getSlotEnabledFlags() const;
    bool isSlotEnabled(int slot) const;
    Zkad::ErrorStatus setSlotEnabled(int slot, bool value);
    ZkDbObjectId getSlotObjectId(int slot, ZkDbObjectId& id) const;
    Zkad::ErrorStatus setSlotObjectId(int slot, const ZkDbObjectId& id);
    int getSlotValueA(int slot) const;
    Zkad::ErrorStatus setSlotValueA(int slot, int value);
    int getSlotValueB(int slot) const;
    Zkad::ErrorStatus setSlotValueB(int slot, int value);
    double getSlotLength(int slot) const;
    Zkad::ErrorStatus setSlotLength(int slot, double value);
#define TEVB_DECLARE_SLOT(Name, Index)                                                             \
    bool is##Name##EnabledSet() const {                                                            \
        return isSlotEnabled(Index);                                                               \
    }                                                                                              \
    Zkad::ErrorStatus set##Name##Enabled(bool v) {                                                 \
        return setSlotEnabled(Index, v);                                                           \
    }                                                                                              \
    ZkDbObjectId get##Name##ObjectId(ZkDbObjectId& id) const {                                     \
        return getSlotObjectId(Index, id);                                                         \
    }                                                                                              \
    Zkad::ErrorStatus set##Name##ObjectId(const ZkDbObjectId& id) {                                \
        return setSlotObjectId(Index, id);                                                         \
    }                                                                                              \
    int get##Name##ValueA() const {                                                                \
        return getSlotValueA(Index);                                                               \
    }                                                                                              \
    Zkad::ErrorStatus set##Name##ValueA(int v) {                                                   \
        return setSlotValueA(Index, v);                                                            \
    }                                                                                              \
    int get##Name##ValueB() const {                                                                \
        return getSlotValueB(Index);                                                               \
    }                                                                                              \
    Zkad::ErrorStatus set##Name##ValueB(int v) {                                                   \
        return setSlotValueB(Index, v);                                                            \
    }                                                                                              \
    double get##Name##Length() const {                                                             \
        return getSlotLength(Index);                                                               \
    }                                                                                              \
    Zkad::ErrorStatus set##Name##Length(double v) {                                                \
        return setSlotLength(Index, v);                                                            \
    }
    TEVB_SLOTS(TEVB_DECLARE_SLOT)
#undef TEVB_DECLARE_SLOT

    // Named elevations, each "name|elevation|description". The setter always marks the object
    // modified and replaces the list by a copy.
    const std::vector<std::string>& getElevations() const;
    Zkad::ErrorStatus setElevations(const std::vector<std::string>& list);
    // Exports the list to the application store (Elevations_Name_<k> and so on, and the count
    // under "Elevations"); an empty list writes nothing.
    void saveElevations() const;
    // Splits entry index of list at "|": true when it gives more than two parts (name,
    // elevation, description; further parts ignored); the outputs are emptied first.
    static bool getElevationEntry(const std::vector<std::string>& list, size_t index,
                                  std::string& elevation, std::string& name,
                                  std::string& description);

private:
    friend struct TevbVarsTessalyFiling;
    // The notice before a change: false when the object is not open for write; otherwise the
    // object is marked modified.
    bool beginChange();
    template <class T> Zkad::ErrorStatus setField(T& field, const T& value);
    Zkad::ErrorStatus setPacked(uint32_t& word, int shift, uint32_t mask, uint32_t part);

    double ConnectorTolerance_ = 0.001;
    bool AllowDifferentSystemsToConnect_ = false;
    bool CollisionDetection_ = false;
    uint8_t CollisionColor_ = 1;
    int16_t PromptDissmiliarSystemsToConnect_ = 1;
    int16_t UseOfPartSelection_ = 1;
    int16_t PromptDissmiliarShapeToConnect_ = 1;
    bool AllowFittingAllowance_ = true;
    bool AlertOnInterferenceDetection_ = false;
    bool ShowCrossedObject_ = true;
    bool HideLowerCrosseDuct_ = false;
    double FittingAllowanceAngle_;
    std::vector<std::string> Elevations_;
    std::string CatalogMvPart_, CatalogHvac_, CatalogPipe_, CatalogCableTray_, CatalogConduit_;
    std::string ContentPathMvPart_, ContentPathHvac_, ContentPathPipe_, ContentPathCableTray_,
        ContentPathConduit_;
    std::string DrawingDirDevice_, DrawingDirPanel_, DrawingDirSchematicSymbol_,
        DrawingDirSchematicPipeFitting_;
    uint32_t OsnapTooltipStates_ = 0;
    bool EnableDuctLining_ = false;
    double DuctLiningThickness_ = 0.0;
    bool EnableDuctInsulation_ = false;
    double DuctInsulationThickness_ = 0.0;
    int32_t FlexDuctRoutingMode_ = 0;
    double FlexDuctRadiusFactor_ = 1.5;
    int32_t FlexDuctSingleLinePattern_ = 0;
    double FlexDuctSingleLineSpacing_ = 0.0;
    int32_t FlexDuctDoubleLinePattern_ = 0;
    double FlexDuctDoubleLineSpacing_ = 0.0;
    int32_t DefaultDuctConnectionType_ = 11;
    ZkDbObjectId DuctConnectionObjectId_;
    std::string DuctGauge_, DuctMaterial_;
    bool EnablePipeInsulation_ = false;
    double PipeInsulationThickness_ = 0.0;
    int32_t FlexPipeRoutingMode_ = 0;
    double FlexPipeRadiusFactor_ = 1.5;
    int32_t FlexPipeSingleLinePattern_ = 0;
    double FlexPipeSingleLineSpacing_ = 0.0;
    int32_t FlexPipeDoubleLinePattern_ = 0;
    double FlexPipeDoubleLineSpacing_ = 0.0;
    int32_t DefaultPipeConnectionType_ = 2;
    ZkDbObjectId PipeConnectionObjectId_;
    int32_t CableTrayPattern_ = 0;
    double CableTrayPatternSpacing_ = 0.0;
    int32_t DefaultCableTrayConnectionType_ = 0;
    ZkDbObjectId CableTrayConnectionObjectId_;
    int32_t DefaultConduitConnectionType_ = 21;
    ZkDbObjectId ConduitConnectionObjectId_;
    bool ShowBrokenConnectionMarkers_ = false;
    double ConnectionMarkerSize_ = 1.0;
    double AnnotationScaleLimit_ = 1.0;
    ZkDbObjectId DuctReferenceId_, PipeReferenceId_, CableTrayReferenceId_, ConduitReferenceId_;
    ZkDbObjectId SlotObjectIds_[8];
    uint16_t SlotEnabledFlags_ = 0;
    uint16_t SlotValuesA_[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint16_t SlotValuesB_[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    double SlotLengths_[8] = {};
    double HaloedLinesGap_ = 0.0;
    uint32_t CircuitNamingVarCollection_ = kTevbDefaultCircuitNamingVarCollection;
    std::string CircuitNamingPrefix_;
    std::string ElectricalProjectDatabaseName_;
    uint32_t CircuitingVarCollection_ = kTevbDefaultCircuitingVarCollection;
    double CircuitingTemperature_ = 30.0;
};

/*
 * Holds rows of setting names and their properties and produces no code by itself. A user of a
 * list defines a macro with exactly as many parameters as the rows have columns, passes it in as
 * X, and undefines it afterwards; columns it has no use for are still taken. The name column is
 * pasted into field, function and constant names, so renaming a row renames all of them. The
 * default columns feed the free getters, not the reset: DefaultDuctConnectionType has 0 here,
 * while setDefaults starts it at 11. A stored setting needs a row in its type's list and one among
 * the preference names.
 */
#pragma once

// The tables behind the drawing settings of Tessaly45. Each list is an X-macro: the settings
// class, its registry savers and the free accessors are all generated from these rows, so a
// setting is added in one place and every accessor of it follows.
//
// Tokens used in the rows:
//   Retry   Retry | NoRetry   whether the free getter opens the settings for notify when they
//                             are open for write elsewhere
//   Free    Save | NoSave     whether the free setter takes the save argument
//   Saver   Number | Length   how a double is kept in the registry (lengths are converted)
//   Check   Any | Positive | Always
//                             Positive refuses a value that is not above 0 with 151; Always
//                             stores (and marks the object modified) even an unchanged value

// The catalogs and content paths of the five domains (texts), in the order both of the lists
// below hold them.
#define TEVB_CATALOG_PATH_SETTINGS(X)                                                              \
    X(CatalogMvPart)                                                                               \
    X(CatalogHvac)                                                                                 \
    X(CatalogPipe)                                                                                 \
    X(CatalogCableTray)                                                                            \
    X(CatalogConduit)                                                                              \
    X(ContentPathMvPart)                                                                           \
    X(ContentPathHvac)                                                                             \
    X(ContentPathPipe)                                                                             \
    X(ContentPathCableTray)                                                                        \
    X(ContentPathConduit)

// The 68 registry value names of the module's "Preferences" key, in their fixed order.
#define TEVB_PREFERENCE_NAMES(X)                                                                   \
    X(CollisionDetection)                                                                          \
    X(CollisionColor)                                                                              \
    X(ConnectorTolerance)                                                                          \
    X(AllowDifferentSystemsToConnect)                                                              \
    X(PromptDissmiliarSystemsToConnect)                                                            \
    X(UseOfPartSelection)                                                                          \
    X(PromptDissmiliarShapeToConnect)                                                              \
    X(AllowFittingAllowance)                                                                       \
    X(FittingAllowanceAngle)                                                                       \
    X(AlertOnInterferenceDetection)                                                                \
    X(ShowCrossedObject)                                                                           \
    X(HideLowerCrosseDuct)                                                                         \
    X(Elevations)                                                                                  \
    TEVB_CATALOG_PATH_SETTINGS(X)                                                                  \
    X(DrawingDirDevice)                                                                            \
    X(DrawingDirPanel)                                                                             \
    X(DrawingDirSchematicSymbol)                                                                   \
    X(DrawingDirSchematicPipeFitting)                                                              \
    X(SystemLyrOverrideToUse)                                                                      \
    X(SystemLyrOverrideToUseHvac)                                                                  \
    X(SystemLyrOverrideToUsePipe)                                                                  \
    X(SystemLyrOverrideToUseElec)                                                                  \
    X(OsnapTooltipStates)                                                                          \
    X(EnableDuctLining)                                                                            \
    X(DuctLiningThickness)                                                                         \
    X(EnableDuctInsulation)                                                                        \
    X(DuctInsulationThickness)                                                                     \
    X(FlexDuctRoutingMode)                                                                         \
    X(FlexDuctRadiusFactor)                                                                        \
    X(FlexDuctSingleLinePattern)                                                                   \
    X(FlexDuctSingleLineSpacing)                                                                   \
    X(FlexDuctDoubleLinePattern)                                                                   \
    X(FlexDuctDoubleLineSpacing)                                                                   \
    X(DefaultDuctConnectionType)                                                                   \
    X(DuctGauge)                                                                                   \
    X(DuctMaterial)                                                                                \
    X(DisplayVanes)                                                                                \
    X(EnablePipeInsulation)                                                                        \
    X(PipeInsulationThickness)                                                                     \
    X(FlexPipeRoutingMode)                                                                         \
    X(FlexPipeRadiusFactor)                                                                        \
    X(FlexPipeSingleLinePattern)                                                                   \
    X(FlexPipeSingleLineSpacing)                                                                   \
    X(FlexPipeDoubleLinePattern)                                                                   \
    X(FlexPipeDoubleLineSpacing)                                                                   \
    X(DefaultPipeConnectionType)                                                                   \
    X(CableTrayPattern)                                                                            \
    X(CableTrayPatternSpacing)                                                                     \
    X(DefaultCableTrayConnectionType)                                                              \
    X(DefaultConduitConnectionType)                                                                \
    X(AnnotationScaleLimit)                                                                        \
    X(ShowBrokenConnectionMarkers)                                                                 \
    X(ConnectionMarkerSize)                                                                        \
    X(HaloedLinesGap)                                                                              \
    X(CircuitNamingVarCollection)                                                                  \
    X(CircuitingVarCollection)                                                                     \
    X(CircuitNamingPrefix)                                                                         \
    X(ElectricalProjectDatabaseName)                                                               \
    X(CircuitingTemperature)

// Booleans: X(Name, free getter default, Retry, Free). Every one has a boolean saver.
#define TEVB_BOOL_SETTINGS(X)                                                                      \
    X(CollisionDetection, false, Retry, Save)                                                      \
    X(AllowDifferentSystemsToConnect, false, NoRetry, Save)                                        \
    X(AllowFittingAllowance, true, NoRetry, Save)                                                  \
    X(AlertOnInterferenceDetection, true, NoRetry, Save)                                           \
    X(ShowCrossedObject, true, NoRetry, Save)                                                      \
    X(HideLowerCrosseDuct, false, NoRetry, Save)                                                   \
    X(ShowBrokenConnectionMarkers, false, Retry, NoSave)                                           \
    X(EnableDuctLining, false, NoRetry, Save)                                                      \
    X(EnableDuctInsulation, false, NoRetry, Save)                                                  \
    X(EnablePipeInsulation, false, NoRetry, Save)

// Doubles: X(Name, free getter default, Retry, Free, Saver, Check).
#define TEVB_DOUBLE_SETTINGS(X)                                                                    \
    X(ConnectorTolerance, 0.001, NoRetry, Save, Length, Positive)                                  \
    X(FittingAllowanceAngle, kTevbDefaultFittingAllowanceAngle, NoRetry, Save, Number, Any)        \
    X(ConnectionMarkerSize, 1.0, Retry, NoSave, Length, Any)                                       \
    X(AnnotationScaleLimit, 1.0, Retry, NoSave, Length, Any)                                       \
    X(HaloedLinesGap, 0.0, NoRetry, Save, Length, Any)                                             \
    X(CircuitingTemperature, 30.0, NoRetry, Save, Number, Always)                                  \
    X(DuctLiningThickness, 1.0, NoRetry, Save, Length, Any)                                        \
    X(DuctInsulationThickness, 1.0, NoRetry, Save, Length, Any)                                    \
    X(PipeInsulationThickness, 1.0, NoRetry, Save, Length, Any)                                    \
    X(FlexDuctRadiusFactor, 1.5, NoRetry, Save, Number, Any)                                       \
    X(FlexPipeRadiusFactor, 1.5, NoRetry, Save, Number, Any)                                       \
    X(FlexDuctSingleLineSpacing, 6.0, NoRetry, Save, Length, Any)                                  \
    X(FlexDuctDoubleLineSpacing, 6.0, NoRetry, Save, Length, Any)                                  \
    X(FlexPipeSingleLineSpacing, 6.0, NoRetry, Save, Length, Any)                                  \
    X(FlexPipeDoubleLineSpacing, 6.0, NoRetry, Save, Length, Any)                                  \
    X(CableTrayPatternSpacing, 6.0, NoRetry, Save, Length, Any)

// The three options held and filed as signed 16-bit integers; a negative value is refused with
// 151. X(Name, free getter default). Integer savers; the free setters save.
#define TEVB_INT16_SETTINGS(X)                                                                     \
    X(PromptDissmiliarSystemsToConnect, 1)                                                         \
    X(UseOfPartSelection, 0)                                                                       \
    X(PromptDissmiliarShapeToConnect, 1)

// Codes held as signed 32-bit integers. X(Name, free getter default). Integer savers; the free
// setters save.
#define TEVB_INT32_SETTINGS(X)                                                                     \
    X(FlexDuctRoutingMode, 0)                                                                      \
    X(FlexDuctSingleLinePattern, -1)                                                               \
    X(FlexDuctDoubleLinePattern, -1)                                                               \
    X(DefaultDuctConnectionType, 0)                                                                \
    X(FlexPipeRoutingMode, 0)                                                                      \
    X(FlexPipeSingleLinePattern, -1)                                                               \
    X(FlexPipeDoubleLinePattern, -1)                                                               \
    X(DefaultPipeConnectionType, 0)                                                                \
    X(CableTrayPattern, -1)                                                                        \
    X(DefaultCableTrayConnectionType, 0)                                                           \
    X(DefaultConduitConnectionType, 0)

// Texts: X(Name). The free getters give the empty text without settings; text savers; the free
// setters save. The four drawing directories are also texts but their getters answer from the
// registry (TEVB_REGISTRY_TEXT_SETTINGS).
#define TEVB_FIELD_TEXT_SETTINGS(X)                                                                \
    TEVB_CATALOG_PATH_SETTINGS(X)                                                                  \
    X(DuctGauge)                                                                                   \
    X(DuctMaterial)                                                                                \
    X(CircuitNamingPrefix)                                                                         \
    X(ElectricalProjectDatabaseName)

// The rows here get a member getter generated in settingspreferences.cpp that looks the text up in
// the registry, the user's value before the machine's. They still have a field and a saver through
// TEVB_TEXT_SETTINGS, so this list changes how a text is read, not whether it is kept. Moving a
// name to the field list takes that registry getter away, and a plain one has to take its place.
// The names must also stay in TEVB_PREFERENCE_NAMES, because the getter uses their value name
// constants.
#define TEVB_REGISTRY_TEXT_SETTINGS(X)                                                             \
    X(DrawingDirDevice)                                                                            \
    X(DrawingDirPanel)                                                                             \
    X(DrawingDirSchematicSymbol)                                                                   \
    X(DrawingDirSchematicPipeFitting)

// Joins the two text lists for code that treats all texts alike, such as the savers and the free
// accessors. X is expanded once per row, first for the 14 field texts (10 catalogs and content
// paths and 4 others) and then for the 4 drawing directories, which makes 18 text savers. A name
// must stand in just one of the two lists: in both, its saver would be defined twice and the build
// would fail.
#define TEVB_TEXT_SETTINGS(X) TEVB_FIELD_TEXT_SETTINGS(X) TEVB_REGISTRY_TEXT_SETTINGS(X)

// Object ids kept with the connection types and per domain: X(Name). Null without settings; no
// savers.
#define TEVB_ID_SETTINGS(X)                                                                        \
    X(DuctConnectionObjectId)                                                                      \
    X(PipeConnectionObjectId)                                                                      \
    X(CableTrayConnectionObjectId)                                                                 \
    X(ConduitConnectionObjectId)                                                                   \
    X(DuctReferenceId)                                                                             \
    X(PipeReferenceId)                                                                             \
    X(CableTrayReferenceId)                                                                        \
    X(ConduitReferenceId)

// The eight layout slots in their index order: X(Name, index).
#define TEVB_SLOTS(X)                                                                              \
    X(DuctSlot1, 0)                                                                                \
    X(DuctSlot2, 1)                                                                                \
    X(PipeSlot1, 2)                                                                                \
    X(PipeSlot2, 3)                                                                                \
    X(CableTraySlot1, 4)                                                                           \
    X(CableTraySlot2, 5)                                                                           \
    X(ConduitSlot1, 6)                                                                             \
    X(ConduitSlot2, 7)

// The bits of OsnapTooltipStates: X(Name, bit, free getter default). Each has a member pair
// (is<Name>Set, set<Name>), a free pair and a saver of the whole word.
#define TEVB_OSNAP_BITS(X)                                                                         \
    X(SettingsBit0, 0, true)                                                                       \
    X(SettingsBit1, 1, true)                                                                       \
    X(SettingsBit2, 2, true)                                                                       \
    X(SettingsBit3, 3, true)                                                                       \
    X(SettingsBit4, 4, true)                                                                       \
    X(SettingsBit5, 5, true)                                                                       \
    X(SettingsBit6, 6, true)                                                                       \
    X(SettingsBit7, 7, true)                                                                       \
    X(SettingsBit8, 8, true)                                                                       \
    X(SettingsBit9, 9, true)                                                                       \
    X(SettingsBit10, 10, true)                                                                     \
    X(SettingsBit11, 11, true)                                                                     \
    X(SettingsBit12, 12, true)                                                                     \
    X(SettingsBit13, 13, true)                                                                     \
    X(SettingsBit14, 14, true)                                                                     \
    X(SettingsBit15, 15, false)                                                                    \
    X(SettingsBit16, 16, false)                                                                    \
    X(SaveCachedGraphics, 17, false)                                                               \
    X(SettingsBit18, 18, true)                                                                     \
    X(SettingsBit19, 19, false)                                                                    \
    X(SettingsBit20, 20, true)

// The parts of the two packed words: X(Name, getter type, setter type, free getter default,
// packed word). Each part has a member pair, a free pair and a saver of the whole word.
#define TEVB_PACKED_PARTS(X)                                                                       \
    X(CircuitNamingFirstCode, int, int, 0, CircuitNamingVarCollection)                             \
    X(CircuitNamingSecondCode, int, int, 1, CircuitNamingVarCollection)                            \
    X(CircuitNamingNumber, int, int, 1, CircuitNamingVarCollection)                                \
    X(CircuitNamingFlag, bool, bool, true, CircuitNamingVarCollection)                             \
    X(CircuitingCode, int, int, 0, CircuitingVarCollection)                                        \
    X(CircuitingSwitch, bool, int, true, CircuitingVarCollection)                                  \
    X(CircuitingNumber, int, int, 80, CircuitingVarCollection)                                     \
    X(CircuitingFlag, bool, bool, true, CircuitingVarCollection)

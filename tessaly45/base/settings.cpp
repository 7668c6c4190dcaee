/*
 * Keeps the settings object of a drawing under one fixed key and carries its fields through DWG
 * and DXF filing, unit conversion and checked access. openOrCreate tries the id remembered in the
 * per-drawing data, then the key, and creates an object only when the key finds none and the
 * drawing is not from a newer version. DWG filing walks one ordered list for both directions; DXF
 * uses a run of texts told apart by their order, then a table looked up by group code. The setters
 * ask beginChange for write access before they touch a field, and most of them go through setField
 * or setPacked, which leave an equal value alone.
 */
#include "tessaly45/base/settings.h"

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tevbase/dbpair.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/filing.h"
#include "tevbase/impobj.h"
#include "tevbase/registries.h"
#include "tevbase/samevalue.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <type_traits>

// 3 degrees in radians, the base library's angle unit.
const double kTevbDefaultFittingAllowanceAngle = 3.0 * 3.14159265358979323846 / 180.0;
// The key under which the settings are searched for and created. With another text here, settings
// already stored in drawings would no longer be found.
const char kTevbVarsTessalyKey[] = "TEV_VARS_BUILDING_SYSTEMS";

namespace {
// One entry in the form getElevationEntry splits: name "UCS", elevation "0.0" and description
// "UCS, UCS", with a bar between them.
const char kElevationDefault[] = "UCS|0.0|UCS, UCS";
// What the per-drawing data records for a drawing whose settings a newer module wrote.
constexpr int kNewerDrawingVersion = 9999;

// Null without a drawing, so dwgInFields can still read an object that belongs to none and just
// skips recording the version.
TevbSettingsDrawingData* dataOf(ZkDbDatabase* db) {
    if (!db) return nullptr;
    return tevbDrawingPart<TevbSettingsDrawingData>(db);
}
} // namespace

TEV_RX_DEFINE_PERSISTENT(TevbDbVarsTessaly, TevDbVars, &zkrxCreate<TevbDbVarsTessaly>)

TevbDbVarsTessaly::TevbDbVarsTessaly() : FittingAllowanceAngle_(kTevbDefaultFittingAllowanceAngle) {
    // A new object starts with one entry. Code that appends to the list while reading has to clear
    // it first, as dxfInFields does.
    Elevations_.push_back(kElevationDefault);
}

TevbDbVarsTessaly::~TevbDbVarsTessaly() = default;

// ---------------------------------------------------------------------------------------------
// Finding and opening

Zkad::ErrorStatus TevbDbVarsTessaly::openAndCast(TevbDbVarsTessaly*& out, const ZkDbObjectId& id,
                                                 ZkDb::OpenMode mode, bool openErased) {
    return tevOpenAndCast(out, id, mode, openErased);
}

Zkad::ErrorStatus TevbDbVarsTessaly::openAndCastInTransaction(TevbDbVarsTessaly*& out,
                                                              const ZkDbObjectId& id,
                                                              ZkDb::OpenMode mode,
                                                              bool openErased) {
    return tevOpenAndCastInTransaction(out, id, mode, openErased);
}

// Gives the id both through the parameter and as the result, which lets openOrCreate test it for
// null in the same expression. A null db stands for the working drawing.
ZkDbObjectId TevbDbVarsTessaly::findId(ZkDbObjectId& id, ZkDbDatabase* db, bool create) {
    if (!db) db = zkdbWorkingDatabase();
    id = tevVarsFindId(db, kTevbVarsTessalyKey, desc(), create);
    return id;
}

namespace {
// Opens id as settings and, on success, keeps the id in the drawing's data.
TevbDbVarsTessaly* openAndCache(const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                TevbSettingsDrawingData* data) {
    TevbDbVarsTessaly* vars = nullptr;
    // The id is remembered only after the open succeeded, so one that does not open as settings is
    // not kept for the next call.
    if (TevbDbVarsTessaly::openAndCast(vars, id, mode) != Zkad::eOk) return nullptr;
    if (data) data->setSettingsId(vars->objectId());
    return vars;
}
} // namespace

// Returns the settings still open, or null. A caller that passes retryForNotify must be ready to
// get an object open for notify although it asked for read.
TevbDbVarsTessaly* TevbDbVarsTessaly::openOrCreate(ZkDb::OpenMode mode, ZkDbDatabase* db,
                                                   bool retryForNotify) {
    if (!db) db = zkdbWorkingDatabase();
    if (!db) return nullptr;
    // Without services nothing opens; without per-drawing data the settings are still found,
    // only not remembered.
    if (!tevbHasServices()) return nullptr;
    TevbSettingsDrawingData* data = tevbDrawingPart<TevbSettingsDrawingData>(db);

    // The short way, by the remembered id. If that id no longer opens, this is not the end:
    // control falls through to the search by key, which stores the id it finds once it opens.
    if (data && !data->settingsId().isNull()) {
        TevbDbVarsTessaly* vars = nullptr;
        Zkad::ErrorStatus es = openAndCast(vars, data->settingsId(), mode);
        if (es == Zkad::eOk) return vars;
        // Only a read that meets an object already open for write is tried again for notify. A
        // request for write is not, since its caller means to change the object. When the second
        // try fails as well, the error is reported and the search by key still follows.
        if (es == Zkad::eWasOpenedForWrite && mode == ZkDb::kForRead && retryForNotify) {
            es = openAndCast(vars, data->settingsId(), ZkDb::kForNotify);
            if (es == Zkad::eOk) return vars;
            tevReportError(es, "TevbDbVarsTessaly::openOrCreate");
        }
    }

    ZkDbObjectId id;
    // This first search does not create, so settings already there are opened even in a drawing
    // from a newer version. When they are found but do not open, the answer is null and no second
    // object is made.
    if (!findId(id, db, false).isNull()) return openAndCache(id, mode, data);
    // Has to stand between the two searches: ahead of the first it would hide existing settings,
    // and behind the second the object would already have been created.
    if (tevbIsDrawingFromNewerVersion(db)) return nullptr;
    if (findId(id, db, true).isNull()) return nullptr;
    return openAndCache(id, mode, data);
}

// Locked by the parent's rule, or because the object's own drawing comes from a newer version. For
// an object in no drawing the parent's rule alone decides.
bool TevbDbVarsTessaly::isLocked() const {
    if (TevDbVars::isLocked()) return true;
    // The drawing asked about is this object's own, not whichever drawing is being edited.
    ZkDbDatabase* db = database();
    return db && tevbIsDrawingFromNewerVersion(db);
}

// ---------------------------------------------------------------------------------------------
// Filing

struct TevbVarsTessalyFiling {
    using V = TevbDbVarsTessaly;

    // The DWG items in their filed order; reading and writing walk the same list
    // (TevDwgReader / TevDwgWriter).
    template <class Obj, class Items> static void walkDwg(Obj& v, Items& io) {
        // The order and kind of these calls are the stored format. An item added, dropped or moved
        // without a version test shifts every item behind it, and drawings already stored would be
        // read into the wrong fields.
        io.text(v.CatalogMvPart_);
        io.text(v.CatalogHvac_);
        io.text(v.CatalogPipe_);
        io.text(v.CatalogCableTray_);
        io.text(v.CatalogConduit_);
        io.text(v.ContentPathMvPart_);
        io.text(v.ContentPathHvac_);
        io.text(v.ContentPathPipe_);
        io.text(v.ContentPathCableTray_);
        io.text(v.ContentPathConduit_);
        io.text(v.DrawingDirDevice_);
        io.text(v.DrawingDirPanel_);
        io.text(v.DrawingDirSchematicSymbol_);
        // An item behind io.above(32) is in the stream only for versions above 32. Reading version
        // 32 goes straight on to AllowDifferentSystemsToConnect_ and leaves this text as it was.
        if (io.above(32)) io.text(v.DrawingDirSchematicPipeFitting_);
        io.flag(v.AllowDifferentSystemsToConnect_);
        io.real(v.ConnectorTolerance_);
        io.flag(v.CollisionDetection_);
        io.flag(v.ShowBrokenConnectionMarkers_);
        io.real(v.ConnectionMarkerSize_);
        io.int16(v.PromptDissmiliarSystemsToConnect_);
        io.int16(v.UseOfPartSelection_);
        io.int16(v.PromptDissmiliarShapeToConnect_);
        io.flag(v.AllowFittingAllowance_);
        io.real(v.FittingAllowanceAngle_);
        io.flag(v.AlertOnInterferenceDetection_);
        io.flag(v.ShowCrossedObject_);
        // legacyText, and legacyReal two items further on, hold the places of items that have no
        // field here; DXF groups 7 and 45 do the same with fixed values. Both calls must stay, or
        // the items after them no longer line up.
        io.legacyText();
        io.flag(v.HideLowerCrosseDuct_);
        io.legacyReal();
        io.list(v.Elevations_);
        io.uint32(v.OsnapTooltipStates_);
        io.flag(v.EnableDuctLining_);
        io.real(v.DuctLiningThickness_);
        io.flag(v.EnableDuctInsulation_);
        io.real(v.DuctInsulationThickness_);
        io.int16As(v.FlexDuctRoutingMode_);
        io.real(v.FlexDuctRadiusFactor_);
        io.int16As(v.FlexDuctSingleLinePattern_);
        io.real(v.FlexDuctSingleLineSpacing_);
        io.int16As(v.FlexDuctDoubleLinePattern_);
        io.real(v.FlexDuctDoubleLineSpacing_);
        io.int16As(v.DefaultDuctConnectionType_);
        io.id(v.DuctConnectionObjectId_);
        io.text(v.DuctGauge_);
        io.text(v.DuctMaterial_);
        io.flag(v.EnablePipeInsulation_);
        io.real(v.PipeInsulationThickness_);
        io.int16As(v.FlexPipeRoutingMode_);
        io.real(v.FlexPipeRadiusFactor_);
        io.int16As(v.FlexPipeSingleLinePattern_);
        io.real(v.FlexPipeSingleLineSpacing_);
        io.int16As(v.FlexPipeDoubleLinePattern_);
        io.real(v.FlexPipeDoubleLineSpacing_);
        io.int32(v.DefaultPipeConnectionType_);
        io.id(v.PipeConnectionObjectId_);
        io.int32(v.CableTrayPattern_);
        io.real(v.CableTrayPatternSpacing_);
        io.int32(v.DefaultCableTrayConnectionType_);
        io.id(v.CableTrayConnectionObjectId_);
        io.int32(v.DefaultConduitConnectionType_);
        io.id(v.ConduitConnectionObjectId_);
        if (io.above(32)) io.real(v.AnnotationScaleLimit_);
        io.id(v.DuctReferenceId_);
        io.id(v.PipeReferenceId_);
        io.id(v.CableTrayReferenceId_);
        io.id(v.ConduitReferenceId_);
        // The ids of duct slot 1 and pipe slot 1 are older than the rest of the slot data.
        io.id(v.SlotObjectIds_[0]);
        io.id(v.SlotObjectIds_[2]);
        // The other slot ids follow as 4, 5, 6, 7 and, after the flags, 1 and 3. With 0 and 2
        // filed above, each of the eight slots is filed exactly once. This is not the order of the
        // array, and a plain loop over it would read the ids into the wrong slots.
        if (io.above(39)) {
            for (int slot : {4, 5, 6, 7})
                io.id(v.SlotObjectIds_[slot]);
            io.uint16(v.SlotEnabledFlags_);
            io.id(v.SlotObjectIds_[1]);
            io.id(v.SlotObjectIds_[3]);
            for (auto& value : v.SlotValuesA_)
                io.uint16(value);
            for (auto& value : v.SlotValuesB_)
                io.uint16(value);
            for (auto& length : v.SlotLengths_)
                io.real(length);
        }
        // The version tests from here on stand side by side because the items do not come in order
        // of version. Version 35 has this block but neither the slot block before it nor the two
        // items after it; version 40 has all of these but not the temperature; version 45 has
        // everything.
        if (io.above(32)) {
            io.real(v.HaloedLinesGap_);
            io.uint32(v.CircuitNamingVarCollection_);
            io.text(v.CircuitNamingPrefix_);
            io.int8(v.CollisionColor_);
        }
        if (io.above(39)) {
            io.uint32(v.CircuitingVarCollection_);
            io.text(v.ElectricalProjectDatabaseName_);
        }
        if (io.above(44)) io.real(v.CircuitingTemperature_);
    }

    // The fourteen texts that go first in DXF, as group 1 items in this order.
    struct DxfText {
        // Writing takes the text straight from the field. Reading goes through the setter, which
        // asks for write access and skips an equal text.
        std::string V::*field;
        Zkad::ErrorStatus (V::*set)(const std::string&);
    };
    static const DxfText kDxfTexts[14];

    // One DXF group: how it is written (null: by another group's writer) and how a read item is
    // applied, through the setters so that their checks hold.
    struct DxfGroup {
        // The reader stops at the first row with a matching code, so a code may stand in the table
        // only once. A second row with the same code would be written but its items would be
        // applied by the first.
        int code;
        void (*write)(const V&, ZkDbDxfFiler*);
        // A plain function pointer, so the lambdas in the table cannot capture anything and work
        // only on the object and the item they are given.
        void (*apply)(V&, const ZkDbDxfItem&);
    };
    static const DxfGroup kDxfGroups[];
    static const size_t kDxfGroupCount;
};

// The rows carry no code of their own, because a text is matched to its field by position alone:
// the first group 1 item is CatalogMvPart_, the fourteenth DrawingDirSchematicPipeFitting_. Since
// the size is fixed at 14, a row left out would still compile and leave null pointers at the end
// of the table.
const TevbVarsTessalyFiling::DxfText TevbVarsTessalyFiling::kDxfTexts[14] = {
    {&V::CatalogMvPart_, &V::setCatalogMvPart},
    {&V::CatalogHvac_, &V::setCatalogHvac},
    {&V::CatalogPipe_, &V::setCatalogPipe},
    {&V::CatalogCableTray_, &V::setCatalogCableTray},
    {&V::CatalogConduit_, &V::setCatalogConduit},
    {&V::ContentPathMvPart_, &V::setContentPathMvPart},
    {&V::ContentPathHvac_, &V::setContentPathHvac},
    {&V::ContentPathPipe_, &V::setContentPathPipe},
    {&V::ContentPathCableTray_, &V::setContentPathCableTray},
    {&V::ContentPathConduit_, &V::setContentPathConduit},
    {&V::DrawingDirDevice_, &V::setDrawingDirDevice},
    {&V::DrawingDirPanel_, &V::setDrawingDirPanel},
    {&V::DrawingDirSchematicSymbol_, &V::setDrawingDirSchematicSymbol},
    {&V::DrawingDirSchematicPipeFitting_, &V::setDrawingDirSchematicPipeFitting},
};

// Booleans are written as Booleans and read as true exactly when their value is 1.
#define TEVB_DXF_BOOL(Code, Name)                                                                  \
    {                                                                                              \
        Code, [](const V& v, ZkDbDxfFiler* f) { f->writeBoolean(Code, v.Name##_); },               \
            [](V& v, const ZkDbDxfItem& i) { v.set##Name(i.integer == 1); }                        \
    }
// The setter's status is dropped, here as in the other rows. A value the setter refuses leaves the
// field as it was, and reading goes on with the next item.
#define TEVB_DXF_DOUBLE(Code, Name)                                                                \
    {                                                                                              \
        Code, [](const V& v, ZkDbDxfFiler* f) { f->writeDouble(Code, v.Name##_); },                \
            [](V& v, const ZkDbDxfItem& i) { v.set##Name(i.real); }                                \
    }
// Narrows in both directions. An item is cut to 16 bits before the setter sees it, so 65537 would
// arrive as 1.
#define TEVB_DXF_INT16(Code, Name)                                                                 \
    {                                                                                              \
        Code,                                                                                      \
            [](const V& v, ZkDbDxfFiler* f) {                                                      \
                f->writeInt16(Code, static_cast<int16_t>(v.Name##_));                              \
            },                                                                                     \
            [](V& v, const ZkDbDxfItem& i) { v.set##Name(static_cast<int16_t>(i.integer)); }       \
    }
#define TEVB_DXF_INT32(Code, Name)                                                                 \
    {                                                                                              \
        Code, [](const V& v, ZkDbDxfFiler* f) { f->writeInt32(Code, v.Name##_); },                 \
            [](V& v, const ZkDbDxfItem& i) { v.set##Name(static_cast<int32_t>(i.integer)); }       \
    }
#define TEVB_DXF_TEXT(Code, Name)                                                                  \
    {                                                                                              \
        Code, [](const V& v, ZkDbDxfFiler* f) { f->writeString(Code, v.Name##_); },                \
            [](V& v, const ZkDbDxfItem& i) { v.set##Name(i.text); }                                \
    }
// The setter ends in setField, which checks the id against the object's drawing. An id refused
// there leaves the field unchanged.
#define TEVB_DXF_ID(Code, Name)                                                                    \
    {                                                                                              \
        Code, [](const V& v, ZkDbDxfFiler* f) { f->writeObjectId(Code, v.Name##_); },              \
            [](V& v, const ZkDbDxfItem& i) { v.set##Name(i.id); }                                  \
    }
// Takes the slot index as well, because the slot ids live in an array and not in a field of their
// own. Only slots 0 and 2 have a row below; reading DXF leaves the ids of the other six as they
// were.
#define TEVB_DXF_SLOT_ID(Code, Slot)                                                               \
    {                                                                                              \
        Code, [](const V& v, ZkDbDxfFiler* f) { f->writeObjectId(Code, v.SlotObjectIds_[Slot]); }, \
            [](V& v, const ZkDbDxfItem& i) { v.setSlotObjectId(Slot, i.id); }                      \
    }

// Rows are written in this order but found by code when read, so the order of the items after the
// texts does not matter to the reader. The slot flags, slot values, slot lengths, the circuiting
// word, the project database name and the circuiting temperature have no row: they are filed in
// DWG only. A new setting that should travel through DXF too needs an unused code here besides its
// place in walkDwg.
const TevbVarsTessalyFiling::DxfGroup TevbVarsTessalyFiling::kDxfGroups[] = {
    TEVB_DXF_BOOL(64, AllowDifferentSystemsToConnect),
    TEVB_DXF_DOUBLE(43, ConnectorTolerance),
    TEVB_DXF_BOOL(63, CollisionDetection),
    TEVB_DXF_BOOL(65, ShowBrokenConnectionMarkers),
    TEVB_DXF_DOUBLE(44, ConnectionMarkerSize),
    TEVB_DXF_INT16(66, PromptDissmiliarSystemsToConnect),
    TEVB_DXF_INT16(68, UseOfPartSelection),
    TEVB_DXF_INT16(69, PromptDissmiliarShapeToConnect),
    TEVB_DXF_BOOL(70, AllowFittingAllowance),
    TEVB_DXF_DOUBLE(50, FittingAllowanceAngle),
    TEVB_DXF_BOOL(71, AlertOnInterferenceDetection),
    TEVB_DXF_BOOL(72, ShowCrossedObject),
    {7, [](const V&, ZkDbDxfFiler* f) { f->writeString(7, "0"); }, [](V&, const ZkDbDxfItem&) {}},
    TEVB_DXF_BOOL(73, HideLowerCrosseDuct),
    {45, [](const V&, ZkDbDxfFiler* f) { f->writeDouble(45, 0.0); }, [](V&, const ZkDbDxfItem&) {}},
    // The count is written for readers that want it; the entries themselves are what counts.
    {74,
     [](const V& v, ZkDbDxfFiler* f) {
         // This row writes the entries too, each as a group 9 item right behind the count, which
         // is why the row for 9 has no writer. Two elevations give a 74 item with the value 2 and
         // then two 9 items.
         f->writeInt16(74, static_cast<int16_t>(v.Elevations_.size()));
         for (const std::string& e : v.Elevations_)
             f->writeString(9, e);
     },
     [](V&, const ZkDbDxfItem&) {}},
    {9, nullptr,
     [](V& v, const ZkDbDxfItem& i) {
         // Appends one entry per item, so the list must be empty before the first one arrives;
         // dxfInFields sees to that. setElevations would not do here, as it replaces the whole
         // list.
         if (v.beginChange()) v.Elevations_.push_back(i.text);
     }},
    {99, [](const V& v, ZkDbDxfFiler* f) { f->writeUInt32(99, v.OsnapTooltipStates_); },
     [](V& v, const ZkDbDxfItem& i) {
         // Stores the word directly and not by setOsnapTooltipStates, so the object is marked as
         // modified even when the value is the same.
         if (v.beginChange()) v.OsnapTooltipStates_ = static_cast<uint32_t>(i.integer);
     }},
    TEVB_DXF_BOOL(75, EnableDuctLining),
    TEVB_DXF_DOUBLE(46, DuctLiningThickness),
    TEVB_DXF_BOOL(76, EnableDuctInsulation),
    TEVB_DXF_DOUBLE(47, DuctInsulationThickness),
    TEVB_DXF_INT16(170, FlexDuctRoutingMode),
    TEVB_DXF_DOUBLE(49, FlexDuctRadiusFactor),
    TEVB_DXF_INT16(171, FlexDuctSingleLinePattern),
    TEVB_DXF_DOUBLE(140, FlexDuctSingleLineSpacing),
    TEVB_DXF_INT16(172, FlexDuctDoubleLinePattern),
    TEVB_DXF_DOUBLE(141, FlexDuctDoubleLineSpacing),
    TEVB_DXF_INT16(173, DefaultDuctConnectionType),
    TEVB_DXF_ID(340, DuctConnectionObjectId),
    TEVB_DXF_TEXT(300, DuctGauge),
    TEVB_DXF_TEXT(301, DuctMaterial),
    TEVB_DXF_BOOL(174, EnablePipeInsulation),
    TEVB_DXF_DOUBLE(142, PipeInsulationThickness),
    TEVB_DXF_INT16(175, FlexPipeRoutingMode),
    TEVB_DXF_DOUBLE(143, FlexPipeRadiusFactor),
    TEVB_DXF_INT16(77, FlexPipeSingleLinePattern),
    TEVB_DXF_DOUBLE(144, FlexPipeSingleLineSpacing),
    TEVB_DXF_INT16(78, FlexPipeDoubleLinePattern),
    TEVB_DXF_DOUBLE(145, FlexPipeDoubleLineSpacing),
    TEVB_DXF_INT32(92, DefaultPipeConnectionType),
    TEVB_DXF_ID(341, PipeConnectionObjectId),
    TEVB_DXF_INT32(93, CableTrayPattern),
    TEVB_DXF_DOUBLE(146, CableTrayPatternSpacing),
    TEVB_DXF_INT32(94, DefaultCableTrayConnectionType),
    TEVB_DXF_ID(342, CableTrayConnectionObjectId),
    TEVB_DXF_INT32(95, DefaultConduitConnectionType),
    TEVB_DXF_ID(343, ConduitConnectionObjectId),
    TEVB_DXF_DOUBLE(147, AnnotationScaleLimit),
    TEVB_DXF_ID(344, DuctReferenceId),
    TEVB_DXF_ID(345, PipeReferenceId),
    TEVB_DXF_ID(346, CableTrayReferenceId),
    TEVB_DXF_ID(347, ConduitReferenceId),
    TEVB_DXF_SLOT_ID(348, 0),
    TEVB_DXF_SLOT_ID(349, 2),
    TEVB_DXF_DOUBLE(40, HaloedLinesGap),
    {90, [](const V& v, ZkDbDxfFiler* f) { f->writeUInt32(90, v.CircuitNamingVarCollection_); },
     [](V& v, const ZkDbDxfItem& i) {
         // The packed word travels as one number. The setters of its parts, with their range
         // checks, are not involved.
         v.setCircuitNamingVarCollection(static_cast<uint32_t>(i.integer));
     }},
    TEVB_DXF_TEXT(302, CircuitNamingPrefix),
    {280,
     [](const V& v, ZkDbDxfFiler* f) { f->writeInt8(280, static_cast<int8_t>(v.CollisionColor_)); },
     [](V& v, const ZkDbDxfItem& i) { v.setCollisionColor(static_cast<int>(i.integer)); }},
};
// Counted from the table's definition, so a new row needs no number changed elsewhere. The writing
// and the reading loop both run up to it.
const size_t TevbVarsTessalyFiling::kDxfGroupCount =
    sizeof TevbVarsTessalyFiling::kDxfGroups / sizeof TevbVarsTessalyFiling::kDxfGroups[0];

#undef TEVB_DXF_BOOL
#undef TEVB_DXF_DOUBLE
#undef TEVB_DXF_INT16
#undef TEVB_DXF_INT32
#undef TEVB_DXF_TEXT
#undef TEVB_DXF_ID
#undef TEVB_DXF_SLOT_ID

// tevDwgInLevel calls back with a reader that knows the stored version. The walk then fills the
// fields directly and not by the setters, so the range checks of the setters play no part in DWG
// reading.
Zkad::ErrorStatus TevbDbVarsTessaly::dwgInFields(ZkDbDwgFiler* filer) {
    // The version read is recorded for the object's drawing (the filer's while the object is
    // not in one), so that a drawing written by a newer module can be told apart.
    TevbSettingsDrawingData* data = dataOf(database() ? database() : filer->database());
    const bool fileFiler = filer->filerType() == ZkDb::kFileFiler;
    Zkad::ErrorStatus es =
        tevDwgInLevel<TevDbVars>(this, desc(), filer, [this, data](TevDwgReader& io) {
            // Recorded before the walk begins, so the version is known even if reading one of the
            // items fails.
            if (data) data->storedVersion = io.version();
            TevbVarsTessalyFiling::walkDwg(*this, io);
        });
    // A file read that ends in eMakeMeProxy is taken as settings from a newer module, and 9999
    // replaces whatever version was recorded. isLocked and openOrCreate later ask whether the
    // drawing is from a newer version. Reads through other kinds of filer leave the recorded
    // version alone.
    if (es == Zkad::eMakeMeProxy && fileFiler && data) data->storedVersion = kNewerDrawingVersion;
    return es;
}

// Passes the same walkDwg a const object and a writer. Obj becomes a const type there, so the one
// list serves both directions and an item added to it is read and written alike.
Zkad::ErrorStatus TevbDbVarsTessaly::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevDbVars>(
        this, filer, [this](TevDwgWriter& io) { TevbVarsTessalyFiling::walkDwg(*this, io); });
}

// Serves filers other than file filers; for a file it answers eNotImplementedYet before anything
// is written. The order is the parent's data, this class's opening, the fourteen texts and then
// the table, and dxfInFields relies on the same order.
Zkad::ErrorStatus TevbDbVarsTessaly::dxfOutFields(ZkDbDxfFiler* filer) const {
    if (filer->filerType() == ZkDb::kFileFiler) return Zkad::eNotImplementedYet;
    Zkad::ErrorStatus es = TevDbVars::dxfOutFields(filer);
    if (es != Zkad::eOk) return es;
    es = tevDxfOutBegin(filer, desc());
    if (es != Zkad::eOk) return es;
    for (const auto& text : TevbVarsTessalyFiling::kDxfTexts)
        filer->writeString(1, this->*text.field);
    for (size_t i = 0; i < TevbVarsTessalyFiling::kDxfGroupCount; ++i) {
        const auto& group = TevbVarsTessalyFiling::kDxfGroups[i];
        // Skips a row without a writer. That is group 9, whose items the row for 74 has already
        // written.
        if (group.write) group.write(*this, filer);
    }
    // No single write is checked above, so the filer's own status answers for all of them.
    return filer->filerStatus();
}

Zkad::ErrorStatus TevbDbVarsTessaly::dxfInFields(ZkDbDxfFiler* filer) {
    // Refuses a file before reading anything, and leaves the reason on the filer as well as
    // returning the status.
    if (filer->filerType() == ZkDb::kFileFiler) {
        filer->setError(Zkad::eWrongSubclassMarker, "DXF filing of this object needs a copy filer");
        return Zkad::eWrongSubclassMarker;
    }
    Zkad::ErrorStatus es = TevDbVars::dxfInFields(filer);
    if (es != Zkad::eOk) return es;
    int16_t version = kTevCurrentVersion;
    es = tevDxfInBegin(filer, desc(), &version);
    if (es != Zkad::eOk) return es;

    // The fourteen texts come as group 1 items; a shorter run leaves the rest as they were.
    for (const auto& text : TevbVarsTessalyFiling::kDxfTexts) {
        ZkDbDxfItem item;
        es = filer->readItem(&item);
        // Failing to get another item only ends the run of texts. Whether it was an error is
        // decided by the filer's status after the loop.
        if (es != Zkad::eOk) break;
        // An item of another group is the first one for the table and has to go back. If only
        // thirteen texts came, the next item would be group 64; without the push back it would be
        // lost and AllowDifferentSystemsToConnect would keep its old value.
        if (item.groupCode != 1) {
            filer->pushBackItem();
            break;
        }
        (this->*text.set)(item.text);
    }
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();

    // Group 9 items append, so the entry from the constructor and entries of an earlier read must
    // go first. Without this, reading one default elevation into a new object would leave two. A
    // stream with no group 9 item leaves the list empty.
    if (!Elevations_.empty() && beginChange()) Elevations_.clear();
    return zkdbReadDxfGroups(filer, [this](const ZkDbDxfItem& item) {
        for (size_t i = 0; i < TevbVarsTessalyFiling::kDxfGroupCount; ++i) {
            const auto& group = TevbVarsTessalyFiling::kDxfGroups[i];
            if (group.code != item.groupCode) continue;
            group.apply(*this, item);
            return Zkad::eOk;
        }
        // A code without a row is answered with eEndOfObject, as an item that is not one of this
        // class's groups. A fifteenth group 1 item would end up here too, because 1 is not in the
        // table.
        return Zkad::eEndOfObject;
    });
}

// Scales the parent's data first and then the lengths listed here, through their setters. With a
// factor of 25.4 a lining thickness of 2.0 becomes 50.8. Fields not listed keep their numbers, so
// a new setting that is to follow the drawing's units needs a line of its own.
Zkad::ErrorStatus TevbDbVarsTessaly::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevDbVars::convertUnits(data);
    if (es != Zkad::eOk) return es;
    const double f = data.lengthFactor();
    setDuctLiningThickness(DuctLiningThickness_ * f);
    setDuctInsulationThickness(DuctInsulationThickness_ * f);
    setFlexDuctSingleLineSpacing(FlexDuctSingleLineSpacing_ * f);
    setFlexDuctDoubleLineSpacing(FlexDuctDoubleLineSpacing_ * f);
    setPipeInsulationThickness(PipeInsulationThickness_ * f);
    setFlexPipeSingleLineSpacing(FlexPipeSingleLineSpacing_ * f);
    setFlexPipeDoubleLineSpacing(FlexPipeDoubleLineSpacing_ * f);
    setCableTrayPatternSpacing(CableTrayPatternSpacing_ * f);
    setHaloedLinesGap(HaloedLinesGap_ * f);
    // Takes all eight slots, enabled or not, so a slot switched on later already has its length in
    // the new units. With a factor of 1 the lengths stay equal and setField leaves them alone.
    for (int slot = 0; slot < 8; ++slot)
        setSlotLength(slot, SlotLengths_[slot] * f);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Accessors

bool TevbDbVarsTessaly::beginChange() {
    // Both calls come before the change itself. A caller must leave its field untouched when this
    // answers false, and should call it only once it knows that the value will change, as the
    // object counts as modified from then on.
    if (!assertWriteEnabled()) return false;
    recordModified();
    return true;
}

// The usual path of a setter: compare, check, ask for write access, store. The comparison comes
// first so that setting the value already held succeeds even when the object is not open for
// write, and does not mark it as modified.
template <class T> Zkad::ErrorStatus TevbDbVarsTessaly::setField(T& field, const T& value) {
    if (tevSameValue(field, value)) return Zkad::eOk;
    // An id of another drawing is refused (3): its handle, filed here, would name another object.
    if constexpr (std::is_same_v<T, ZkDbObjectId>)
        if (Zkad::ErrorStatus es = tevCheckIdOfDrawing(database(), value); es != Zkad::eOk)
            return es;
    if (!beginChange()) return Zkad::eWasNotOpen;
    field = value;
    return Zkad::eOk;
}

// Default, Retry and Free are not used here; they are named because the list passes four values
// for each setting.
#define TEVB_DEFINE_BOOL(Name, Default, Retry, Free)                                               \
    bool TevbDbVarsTessaly::get##Name() const {                                                    \
        return Name##_;                                                                            \
    }                                                                                              \
    Zkad::ErrorStatus TevbDbVarsTessaly::set##Name(bool value) {                                   \
        return setField(Name##_, value);                                                           \
    }
// A switch added to the list gets its getter and setter here, but it is filed only once it also
// stands in walkDwg and, for DXF, in kDxfGroups.
TEVB_BOOL_SETTINGS(TEVB_DEFINE_BOOL)
#undef TEVB_DEFINE_BOOL

// The checks of the double setters.
#define TEVB_DOUBLE_SET_Any(Name) return setField(Name##_, value);
#define TEVB_DOUBLE_SET_Positive(Name)                                                             \
    if (!(value > 0.0)) return Zkad::eIndexOutOfRange;                                             \
    return setField(Name##_, value);
#define TEVB_DOUBLE_SET_Always(Name)                                                               \
    if (!beginChange()) return Zkad::eWasNotOpen;                                                  \
    Name##_ = value;                                                                               \
    return Zkad::eOk;
#define TEVB_DEFINE_DOUBLE(Name, Default, Retry, Free, Saver, Check)                               \
    double TevbDbVarsTessaly::get##Name() const {                                                  \
        return Name##_;                                                                            \
    }                                                                                              \
    Zkad::ErrorStatus TevbDbVarsTessaly::set##Name(double value) {                                 \
        TEVB_DOUBLE_SET_##Check(Name)                                                              \
    }
TEVB_DOUBLE_SETTINGS(TEVB_DEFINE_DOUBLE)
#undef TEVB_DEFINE_DOUBLE
#undef TEVB_DOUBLE_SET_Any
#undef TEVB_DOUBLE_SET_Positive
#undef TEVB_DOUBLE_SET_Always

#define TEVB_DEFINE_INT16(Name, Default)                                                           \
    int16_t TevbDbVarsTessaly::get##Name() const {                                                 \
        return Name##_;                                                                            \
    }                                                                                              \
    Zkad::ErrorStatus TevbDbVarsTessaly::set##Name(int16_t value) {                                \
        if (value < 0) return Zkad::eIndexOutOfRange;                                              \
        return setField(Name##_, value);                                                           \
    }
TEVB_INT16_SETTINGS(TEVB_DEFINE_INT16)
#undef TEVB_DEFINE_INT16

#define TEVB_DEFINE_INT32(Name, Default)                                                           \
    int32_t TevbDbVarsTessaly::get##Name() const {                                                 \
        return Name##_;                                                                            \
    }                                                                                              \
    Zkad::ErrorStatus TevbDbVarsTessaly::set##Name(int32_t value) {                                \
        return setField(Name##_, value);                                                           \
    }
TEVB_INT32_SETTINGS(TEVB_DEFINE_INT32)
#undef TEVB_DEFINE_INT32

// The drawing directories' getters live with the registry code.
#define TEVB_DEFINE_TEXT_SETTER(Name)                                                              \
    Zkad::ErrorStatus TevbDbVarsTessaly::set##Name(const std::string& value) {                     \
        return setField(Name##_, value);                                                           \
    }
#define TEVB_DEFINE_TEXT_GETTER(Name)                                                              \
    std::string TevbDbVarsTessaly::get##Name() const {                                             \
        return Name##_;                                                                            \
    }
TEVB_TEXT_SETTINGS(TEVB_DEFINE_TEXT_SETTER)
TEVB_FIELD_TEXT_SETTINGS(TEVB_DEFINE_TEXT_GETTER)
#undef TEVB_DEFINE_TEXT_SETTER
#undef TEVB_DEFINE_TEXT_GETTER

#define TEVB_DEFINE_ID(Name)                                                                       \
    ZkDbObjectId TevbDbVarsTessaly::get##Name(ZkDbObjectId& id) const {                            \
        id = Name##_;                                                                              \
        return id;                                                                                 \
    }                                                                                              \
    Zkad::ErrorStatus TevbDbVarsTessaly::set##Name(const ZkDbObjectId& id) {                       \
        return setField(Name##_, id);                                                              \
    }
TEVB_ID_SETTINGS(TEVB_DEFINE_ID)
#undef TEVB_DEFINE_ID

int TevbDbVarsTessaly::getCollisionColor() const {
    return CollisionColor_;
}

Zkad::ErrorStatus TevbDbVarsTessaly::setCollisionColor(int value) {
    // Compares the stored byte as a signed one, the form in which DXF writes it. Reading -56 back
    // over a stored 200 therefore changes nothing.
    if (static_cast<int8_t>(CollisionColor_) == value) return Zkad::eOk;
    if (!beginChange()) return Zkad::eWasNotOpen;
    // Keeps the low eight bits, which undoes the signed form: 200 is written to DXF as -56, and
    // -56 & 0xFF is 200 again.
    CollisionColor_ = static_cast<uint8_t>(value & 0xFF);
    return Zkad::eOk;
}

uint32_t TevbDbVarsTessaly::getOsnapTooltipStates() const {
    return OsnapTooltipStates_;
}

Zkad::ErrorStatus TevbDbVarsTessaly::setOsnapTooltipStates(uint32_t value) {
    return setField(OsnapTooltipStates_, value);
}

bool TevbDbVarsTessaly::isOsnapBitSet(int bit) const {
    // A bit outside the word reads as not set. The test must come before the shift, which is
    // undefined for a negative count or one above 31.
    if (bit < 0 || bit > 31) return false;
    return (OsnapTooltipStates_ & (1u << bit)) != 0;
}

Zkad::ErrorStatus TevbDbVarsTessaly::setOsnapBit(int bit, bool value) {
    if (bit < 0 || bit > 31) return Zkad::eInvalidInput;
    const uint32_t mask = 1u << bit;
    // Besides sparing a needless change, this makes the subtraction below correct: the mask is
    // taken away only when its bit is set, so nothing is borrowed from higher bits. Clearing bit 2
    // of 5 gives 5 - 4 = 1, with bit 0 untouched.
    if (((OsnapTooltipStates_ & mask) != 0) == value) return Zkad::eOk;
    if (!beginChange()) return Zkad::eWasNotOpen;
    if (value)
        OsnapTooltipStates_ |= mask;
    else
        OsnapTooltipStates_ -= mask;
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// Packed words: bits 0-7 a code, bits 8-15 a second code (naming) or a switch (circuiting),
// bits 16-30 a number, bit 31 a flag.

namespace {
// A naming word with first code 3, second code 65, number 100 and the flag set is 0x80644103: 03
// in the lowest byte, 41 in the next, 0064 from bit 16 and the top bit on.
constexpr int kFirstShift = 0, kSecondShift = 8, kNumberShift = 16, kFlagShift = 31;
// The masks apply to a part already shifted down to bit 0. The number has fifteen bits, so it ends
// at 32767 and leaves bit 31 to the flag.
constexpr uint32_t kByteMask = 0xFF, kNumberMask = 0x7FFF, kFlagMask = 1;
// Shifts first and masks second. From 0x80644103 a shift by 16 gives 0x8064, and the number mask
// removes the flag to leave 0x64, which is 100.
uint32_t partOf(uint32_t word, int shift, uint32_t mask) {
    return (word >> shift) & mask;
}
} // namespace

// Changes one part of a packed word and keeps the rest. The part must already fit its mask,
// because the comparison takes it as it is; the callers cut it or check its range beforehand.
Zkad::ErrorStatus TevbDbVarsTessaly::setPacked(uint32_t& word, int shift, uint32_t mask,
                                               uint32_t part) {
    if (partOf(word, shift, mask) == part) return Zkad::eOk;
    if (!beginChange()) return Zkad::eWasNotOpen;
    // Clears the old part, then puts in the new one. Setting the number of 0x80644103 to 7 first
    // leaves 0x80004103 and then gives 0x80074103, with the codes and the flag kept.
    word = (word & ~(mask << shift)) | ((part & mask) << shift);
    return Zkad::eOk;
}

uint32_t TevbDbVarsTessaly::getCircuitNamingVarCollection() const {
    return CircuitNamingVarCollection_;
}
// Replaces all four parts at once, without a check on any of them; reading DXF group 90 comes
// through here.
Zkad::ErrorStatus TevbDbVarsTessaly::setCircuitNamingVarCollection(uint32_t value) {
    return setField(CircuitNamingVarCollection_, value);
}
uint32_t TevbDbVarsTessaly::getCircuitingVarCollection() const {
    return CircuitingVarCollection_;
}
Zkad::ErrorStatus TevbDbVarsTessaly::setCircuitingVarCollection(uint32_t value) {
    return setField(CircuitingVarCollection_, value);
}

int TevbDbVarsTessaly::getCircuitNamingFirstCode() const {
    return static_cast<int>(partOf(CircuitNamingVarCollection_, kFirstShift, kByteMask));
}
// Keeps only the low eight bits and does not refuse a larger value: 300 is stored as 44 and -1 as
// 255.
Zkad::ErrorStatus TevbDbVarsTessaly::setCircuitNamingFirstCode(int value) {
    return setPacked(CircuitNamingVarCollection_, kFirstShift, kByteMask,
                     static_cast<uint32_t>(value) & kByteMask);
}
int TevbDbVarsTessaly::getCircuitNamingSecondCode() const {
    return static_cast<int>(partOf(CircuitNamingVarCollection_, kSecondShift, kByteMask));
}
Zkad::ErrorStatus TevbDbVarsTessaly::setCircuitNamingSecondCode(int value) {
    return setPacked(CircuitNamingVarCollection_, kSecondShift, kByteMask,
                     static_cast<uint32_t>(value) & kByteMask);
}
int TevbDbVarsTessaly::getCircuitNamingNumber() const {
    return static_cast<int>(partOf(CircuitNamingVarCollection_, kNumberShift, kNumberMask));
}
// A number that does not fit in 15 bits would spill into the flag: refused.
Zkad::ErrorStatus TevbDbVarsTessaly::setCircuitNamingNumber(int value) {
    // Unlike the codes, the number is not masked before it goes to setPacked, so this test is what
    // keeps it within its bits.
    if (value < 0 || value > kTevbPackedNumberMax) return Zkad::eInvalidInput;
    return setPacked(CircuitNamingVarCollection_, kNumberShift, kNumberMask,
                     static_cast<uint32_t>(value));
}
bool TevbDbVarsTessaly::getCircuitNamingFlag() const {
    return partOf(CircuitNamingVarCollection_, kFlagShift, kFlagMask) != 0;
}
Zkad::ErrorStatus TevbDbVarsTessaly::setCircuitNamingFlag(bool value) {
    return setPacked(CircuitNamingVarCollection_, kFlagShift, kFlagMask, value ? 1u : 0u);
}

int TevbDbVarsTessaly::getCircuitingCode() const {
    return static_cast<int>(partOf(CircuitingVarCollection_, kFirstShift, kByteMask));
}
Zkad::ErrorStatus TevbDbVarsTessaly::setCircuitingCode(int value) {
    return setPacked(CircuitingVarCollection_, kFirstShift, kByteMask,
                     static_cast<uint32_t>(value) & kByteMask);
}
// Any value but 0 in the byte counts as on, which also covers words that were set whole and hold
// something other than 1 there.
bool TevbDbVarsTessaly::getCircuitingSwitch() const {
    return partOf(CircuitingVarCollection_, kSecondShift, kByteMask) != 0;
}
// Stores just 1 or 0. A word that holds 2 in this byte already reads as on, but switching it on
// again is a change and makes it 1.
Zkad::ErrorStatus TevbDbVarsTessaly::setCircuitingSwitch(int value) {
    return setPacked(CircuitingVarCollection_, kSecondShift, kByteMask, value != 0 ? 1u : 0u);
}
int TevbDbVarsTessaly::getCircuitingNumber() const {
    return static_cast<int>(partOf(CircuitingVarCollection_, kNumberShift, kNumberMask));
}
Zkad::ErrorStatus TevbDbVarsTessaly::setCircuitingNumber(int value) {
    if (value < 0 || value > kTevbPackedNumberMax) return Zkad::eInvalidInput;
    return setPacked(CircuitingVarCollection_, kNumberShift, kNumberMask,
                     static_cast<uint32_t>(value));
}
bool TevbDbVarsTessaly::getCircuitingFlag() const {
    return partOf(CircuitingVarCollection_, kFlagShift, kFlagMask) != 0;
}
Zkad::ErrorStatus TevbDbVarsTessaly::setCircuitingFlag(bool value) {
    return setPacked(CircuitingVarCollection_, kFlagShift, kFlagMask, value ? 1u : 0u);
}

// ---------------------------------------------------------------------------------------------
// Layout slots. The enabled flag of slot i is bit (i + 4) mod 8 of SlotEnabledFlags.

namespace {
// Slots run from 0 to 7. The accessors that take a slot ask this before they index an array or
// shift by a slot's bit.
bool validSlot(int slot) {
    return slot >= 0 && slot < 8;
}
// Slots 0 to 3 take bits 4 to 7 and slots 4 to 7 take bits 0 to 3. Slot 1 gives 5 % 8 = 5, the
// mask 32; slot 6 gives 10 % 8 = 2, the mask 4. The flags are filed as they stand, so another
// mapping would misread stored drawings.
uint16_t slotBit(int slot) {
    return static_cast<uint16_t>(1u << ((slot + 4) % 8));
}
} // namespace

uint16_t TevbDbVarsTessaly::getSlotEnabledFlags() const {
    return SlotEnabledFlags_;
}

bool TevbDbVarsTessaly::isSlotEnabled(int slot) const {
    // An invalid slot simply counts as not enabled. Its test comes first because slotBit could be
    // led to shift by a negative count.
    return validSlot(slot) && (SlotEnabledFlags_ & slotBit(slot)) != 0;
}

Zkad::ErrorStatus TevbDbVarsTessaly::setSlotEnabled(int slot, bool value) {
    if (!validSlot(slot)) return Zkad::eIndexOutOfRange;
    const uint16_t bit = slotBit(slot);
    // Switching on slot 4 in 0x10, where only slot 0 is on, gives 0x11. The casts are needed
    // because | and & yield an int, while setField wants field and value of one type.
    const uint16_t flags = value ? static_cast<uint16_t>(SlotEnabledFlags_ | bit)
                                 : static_cast<uint16_t>(SlotEnabledFlags_ & ~bit);
    return setField(SlotEnabledFlags_, flags);
}

ZkDbObjectId TevbDbVarsTessaly::getSlotObjectId(int slot, ZkDbObjectId& id) const {
    // An invalid slot overwrites id with a default one, so the caller is not left with what id
    // held before the call.
    id = validSlot(slot) ? SlotObjectIds_[slot] : ZkDbObjectId();
    return id;
}

Zkad::ErrorStatus TevbDbVarsTessaly::setSlotObjectId(int slot, const ZkDbObjectId& id) {
    if (!validSlot(slot)) return Zkad::eIndexOutOfRange;
    return setField(SlotObjectIds_[slot], id);
}

int TevbDbVarsTessaly::getSlotValueA(int slot) const {
    // An invalid slot answers 1, which a caller cannot tell from a stored 1.
    return validSlot(slot) ? SlotValuesA_[slot] : 1;
}

// A value the slot cannot hold is ignored; the first values report no status.
Zkad::ErrorStatus TevbDbVarsTessaly::setSlotValueA(int slot, int value) {
    // eOk here can also mean that nothing was stored. 0 is accepted, unlike in setSlotValueB. When
    // a valid value meets an object that is not open for write, setField's status still comes
    // back.
    if (!validSlot(slot) || value < 0 || value > 0xFFFF) return Zkad::eOk;
    return setField(SlotValuesA_[slot], static_cast<uint16_t>(value));
}

int TevbDbVarsTessaly::getSlotValueB(int slot) const {
    return validSlot(slot) ? SlotValuesB_[slot] : 1;
}

Zkad::ErrorStatus TevbDbVarsTessaly::setSlotValueB(int slot, int value) {
    // Accepts 1 to 65535. The test has to come before the cast, which would turn 65536 into 0.
    if (!validSlot(slot) || value < 1 || value > 0xFFFF) return Zkad::eIndexOutOfRange;
    return setField(SlotValuesB_[slot], static_cast<uint16_t>(value));
}

double TevbDbVarsTessaly::getSlotLength(int slot) const {
    return validSlot(slot) ? SlotLengths_[slot] : 0.0;
}

Zkad::ErrorStatus TevbDbVarsTessaly::setSlotLength(int slot, double value) {
    // Written as a negated comparison so that a NaN, for which every ordering test is false, is
    // refused together with negative lengths. A length of 0 is allowed.
    if (!validSlot(slot) || !(value >= 0.0)) return Zkad::eIndexOutOfRange;
    return setField(SlotLengths_[slot], value);
}

// ---------------------------------------------------------------------------------------------
// Elevations

const std::vector<std::string>& TevbDbVarsTessaly::getElevations() const {
    // Hands out the list itself and not a copy, so what the caller sees changes with the next edit
    // and must not be used after the object is gone.
    return Elevations_;
}

Zkad::ErrorStatus TevbDbVarsTessaly::setElevations(const std::vector<std::string>& list) {
    // No comparison here, unlike in setField: setting an equal list still needs write access and
    // marks the object as modified.
    if (!beginChange()) return Zkad::eWasNotOpen;
    // The caller may pass the very list that getElevations handed out; there is nothing to copy
    // then.
    if (&list != &Elevations_) Elevations_ = list;
    return Zkad::eOk;
}

// Splits one entry of the list at its bars. It answers false, with all three outputs empty, for an
// index past the end and for an entry of fewer than three parts.
bool TevbDbVarsTessaly::getElevationEntry(const std::vector<std::string>& list, size_t index,
                                          std::string& elevation, std::string& name,
                                          std::string& description) {
    // Cleared before the index is looked at, so old texts do not survive a failure. None of the
    // outputs may be an element of list, as it would be emptied before it is read.
    elevation.clear();
    name.clear();
    description.clear();
    if (index >= list.size()) return false;
    std::vector<std::string> parts;
    const std::string& entry = list[index];
    size_t start = 0;
    // For "UCS|0.0|UCS, UCS" the bars are at 3 and 7, so the parts start at 0, 4 and 8, and the
    // third takes the rest of the text.
    for (;;) {
        size_t bar = entry.find('|', start);
        // Empty parts count: "A||B" gives three, the middle one empty. After a bar at the very
        // end, start equals the length, for which substr still gives an empty text.
        parts.push_back(entry.substr(start, bar == std::string::npos ? bar : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Parts beyond the third are ignored, so "A|1|B|C" has the description B.
    if (parts.size() <= 2) return false;
    // The entry holds the name first and the elevation second, while the parameters come the other
    // way round.
    name = parts[0];
    elevation = parts[1];
    description = parts[2];
    return true;
}

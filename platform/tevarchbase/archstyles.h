#pragma once

#include "tevbase/dictrecord.h"
#include "zk/db/objectid.h"

class ZkDbDatabase;

// A style of the architectural library's door, window and surface dictionaries: a named
// record with a display name and a description, kept so that openings and the surfaces of a
// space can name the style they are drawn with.
class TevDbArchStyle : public TevDbDictRecord {
    ZK_RX_DECLARE_MEMBERS(TevDbArchStyle);

public:
    TevDbArchStyle();

    // The record, then its implementation's fields, in place.
    Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer) override;
    Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const override;
};

// The three style dictionaries of the library.
enum class TevArchStyleKind { kDoor, kWindow, kSurface };

// The dictionary name of a kind: "TEV_DOOR_STYLE", "TEV_WINDOW_STYLE", "TEV_SURFACE_STYLE".
const char* tevArchStyleDictionaryName(TevArchStyleKind kind);

// Whether the drawing offers the kind's dictionary. With create set, a drawing whose
// named-object dictionary opens gets the dictionary and its "Standard" entry when they are
// missing; without it only an existing dictionary counts.
bool tevArchStyleDictionaryAvailable(ZkDbDatabase* db, TevArchStyleKind kind, int create);

// The kind's default entry ("Standard"), made on demand as above; null when the drawing has no
// usable named-object dictionary.
ZkDbObjectId tevArchDefaultStyleId(ZkDbDatabase* db, TevArchStyleKind kind);

// Defaults of the surfaces of a space, all in the surface dictionary and made on demand: the
// profile surfaces take "Standard", floors "Floor", ceilings "Ceiling".
ZkDbObjectId tevArchSurfaceDefaultId(ZkDbDatabase* db);
ZkDbObjectId tevArchFloorDefaultId(ZkDbDatabase* db);
ZkDbObjectId tevArchCeilingDefaultId(ZkDbDatabase* db);

// Enters the style class in the class dictionary (once).
void tevInitArchStyleClasses();

#pragma once

#include "zk/db/dimstyle.h"
#include "zk/ge/matrix3d.h"

#include <cstddef>
#include <cstdint>

// The drawing settings the modules read that a drawing keeps beside its objects, as one value:
// a save files them (the drawing file's `settings` table), an open puts them back, and undo
// goes back to them. Each value as the database's setter takes it (zk/db/database.h).
struct ZkDbDrawingSettings {
    double userReals[5] = {0.0, 0.0, 0.0, 0.0, 0.0}; // USERR1 to USERR5
    ZkGeMatrix3d ucs;                                // the UCS, a rigid frame
    std::int16_t mirrText = 0;                       // MIRRTEXT, 0 or 1
    double pdsize = 0.0;                             // PDSIZE
    double textsize = 0.2;                           // TEXTSIZE, positive
    ZkDbDimStyleData dimstyle;                       // the dimension variables
    double ltscale = 1.0;                            // LTSCALE, positive
};

// One filed setting: the name of its row in a drawing file, whether the row holds an integer
// (else a real), how it is taken from and put into the settings, and whether a file may lack
// its row (a setting added after files were written: such a file keeps a new drawing's value).
struct ZkDbSettingField {
    const char* name;
    bool integer;
    double (*get)(const ZkDbDrawingSettings&);
    void (*set)(ZkDbDrawingSettings&, double);
    bool mayBeAbsent = false;
};

// The filed settings in the order a drawing file writes them; count gets their number.
const ZkDbSettingField* zkdbSettingFields(std::size_t& count);

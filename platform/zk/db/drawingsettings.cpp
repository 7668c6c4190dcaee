/*
 * Builds the constant table that ties the row name of each filed drawing setting to one function
 * that takes it from a ZkDbDrawingSettings and one that puts it back. Every value passes through a
 * double, whatever the field's own type, so a save or an open can treat all rows alike.
 * zkdbSettingFields hands out the table with its length; the array has static storage, so the
 * pointer stays valid.
 */
#include "zk/db/drawingsettings.h"

namespace {

using S = ZkDbDrawingSettings;

// A row per number: the UCS as its origin and its three axes, the dimension variables one by one.
#define ZK_REAL(NAME, FIELD)                                                                       \
    {                                                                                              \
        NAME, false, [](const S& s) { return s.FIELD; }, [](S& s, double v) { s.FIELD = v; }       \
    }
// Marks the row as an integer, though the two functions still exchange doubles. Every 16-bit value
// is exact in a double; on the way in the cast drops any fraction and needs a value already within
// the int16 range.
#define ZK_INT16(NAME, FIELD)                                                                      \
    {                                                                                              \
        NAME, true, [](const S& s) { return static_cast<double>(s.FIELD); },                       \
            [](S& s, double v) { s.FIELD = static_cast<std::int16_t>(v); }                         \
    }

// The UCS entries are indexed by row, then column: column 3 holds the origin and columns 0, 1 and
// 2 the x, y and z axes, so UCSXDIR_Y is entry[1][0]. LTSCALE is written out because it sets
// mayBeAbsent, which the macros leave false.
const ZkDbSettingField kFields[] = {
    ZK_REAL("USERR1", userReals[0]),
    ZK_REAL("USERR2", userReals[1]),
    ZK_REAL("USERR3", userReals[2]),
    ZK_REAL("USERR4", userReals[3]),
    ZK_REAL("USERR5", userReals[4]),
    ZK_REAL("UCSORG_X", ucs.entry[0][3]),
    ZK_REAL("UCSORG_Y", ucs.entry[1][3]),
    ZK_REAL("UCSORG_Z", ucs.entry[2][3]),
    ZK_REAL("UCSXDIR_X", ucs.entry[0][0]),
    ZK_REAL("UCSXDIR_Y", ucs.entry[1][0]),
    ZK_REAL("UCSXDIR_Z", ucs.entry[2][0]),
    ZK_REAL("UCSYDIR_X", ucs.entry[0][1]),
    ZK_REAL("UCSYDIR_Y", ucs.entry[1][1]),
    ZK_REAL("UCSYDIR_Z", ucs.entry[2][1]),
    ZK_REAL("UCSZDIR_X", ucs.entry[0][2]),
    ZK_REAL("UCSZDIR_Y", ucs.entry[1][2]),
    ZK_REAL("UCSZDIR_Z", ucs.entry[2][2]),
    ZK_INT16("MIRRTEXT", mirrText),
    ZK_REAL("PDSIZE", pdsize),
    ZK_REAL("TEXTSIZE", textsize),
    ZK_REAL("DIMSCALE", dimstyle.dimscale),
    ZK_REAL("DIMTXT", dimstyle.dimtxt),
    ZK_REAL("DIMASZ", dimstyle.dimasz),
    ZK_REAL("DIMEXE", dimstyle.dimexe),
    ZK_REAL("DIMEXO", dimstyle.dimexo),
    ZK_REAL("DIMDLI", dimstyle.dimdli),
    ZK_REAL("DIMLFAC", dimstyle.dimlfac),
    ZK_INT16("DIMLUNIT", dimstyle.dimlunit),
    {"LTSCALE", false, [](const S& s) { return s.ltscale; }, [](S& s, double v) { s.ltscale = v; },
     true},
};

#undef ZK_REAL
#undef ZK_INT16

} // namespace

// The length comes from the array itself, so a row added to the table is counted without a change
// here.
const ZkDbSettingField* zkdbSettingFields(std::size_t& count) {
    count = sizeof(kFields) / sizeof(kFields[0]);
    return kFields;
}

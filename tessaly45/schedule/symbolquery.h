#pragma once

#include "tessaly45/schedule/mvpartqueries.h"
#include "tessaly45/schematic/schematicsymbol.h"

// The schedule query and component description of schematic symbols.

// Schematic symbols (TevbDbSchematicSymbol): catalog fields id - 20000 at or above 20000.
// 200 the symbol's own system text (else the system names, 105), 201 its second text (the
// annotation), 202 and 203 the system text and second text of the schematic line the symbol is
// anchored to, 204 the abbreviation of the symbol's system, 205 its view ("Ortho", "Iso Left",
// "Iso Top", "Iso Right"), 206 the anchor's Z rotation as an angle. 205 and 206 are answered
// but not registered. 46 for an object of another class.
class TevbQueryTevbDbSchematicSymbol : public TevbQueryTevbDbMvPartBase {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbSchematicSymbol);
    virtual Zkad::ErrorStatus getSymbolSystemText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSymbolSecondText(ZkDbObject* obj, TevScheduleValue& value);
    // The anchored line's texts and the anchor's rotation: an empty text first; a symbol
    // without an anchor, or anchored to anything but a member, keeps it (status 0); a line that
    // does not open leaves it too. The anchor and the line are closed again.
    virtual Zkad::ErrorStatus getLineSystemText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getLineSecondText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSystemAbbreviation(ZkDbObject* obj, TevScheduleValue& value);
    // An empty text first; "Ortho" for a symbol that is not isometric, else its plane's name.
    virtual Zkad::ErrorStatus getViewText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getAnchorRotation(ZkDbObject* obj, TevScheduleValue& value);
};

// The component description of schematic symbols.
TEVB_DECLARE_MEMBER_COMPSPEC(SchematicSymbol);

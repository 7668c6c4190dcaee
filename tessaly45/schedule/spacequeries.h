#pragma once

#include "tessaly45/schedule/querysupport.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/espacestyle.h"
#include "tevscheduledata/query.h"

// The schedule query of engineering spaces: 600 the name, 602 to 613 the space's values
// (tevbSpaceValue; the volume in the drawing's volume unit), 614 to 618 the unit texts of kinds
// 0 to 4 (shared with the member query), 619 the surface area; every other id (601 among them)
// the library's. Derived straight from TevQuery. It holds no data; the virtual order after the
// query protocol is getSpaceValue, getSurfaceArea.
class TevbQueryTevbDbESpace : public TevQuery {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbESpace);
    // 600 and 602 to 613; 46 for an object that is not a space, 24 for another id.
    virtual Zkad::ErrorStatus getSpaceValue(ZkDbObject* obj, int32_t id, TevScheduleValue& value);
    // The sum over the space's surfaces of the segment length times the surface's effective
    // height, in the drawing's area unit; 46 for an object that is not a space.
    virtual Zkad::ErrorStatus getSurfaceArea(ZkDbObject* obj, TevScheduleValue& value);
};

// The schedule query of engineering zones: 500 to 520 the zone's values (tevbZoneValue; total
// area and volume in the drawing's units), 521 to 525 the unit texts; every other id (526 among
// them) the library's. The virtual order after the query protocol is getZoneValue.
class TevbQueryTevbDbEZone : public TevQuery {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbEZone);
    // 500 to 520; 46 for an object that is not a zone, 24 for another id, a failing zone
    // operation's status (nothing set).
    virtual Zkad::ErrorStatus getZoneValue(ZkDbObject* obj, int32_t id, TevScheduleValue& value);
};

// The style id of an engineering space, for its component description.
struct TevbSpaceStyleIdReader {
    static ZkDbObjectId styleIdOf(const ZkDbObject* obj);
};

// The component description of engineering spaces: the space and its style.
TEVB_DECLARE_COMPSPEC(ESpace, TevbDbESpace, TevbDbESpaceStyle, TevbSpaceStyleIdReader);

#pragma once

#include "tessaly45/electrical/wire.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/schedule/querysupport.h"

// The schedule queries of the multi-segment members and the flexible runs, derived from the
// member query: a catalog threshold, their own ids, everything else handed to the parent.

// Multi-segment members (TevbDbMultiSegment): threshold 15000. 3000 the summed length of the
// swept segments, 3002 the system's abbreviation. The system names (105) accept only
// multi-segment members and system definitions. A runtime class only (not registered).
class TevbQueryTevbDbMultiSegment : public TevbQueryTevbDbBldSrvMember {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbMultiSegment);
    // 46 for an object other than a multi-segment member or a system definition; otherwise the
    // member query's system names.
    Zkad::ErrorStatus getSystemName(ZkDbObject* obj, TevScheduleValue& value) override;
    virtual Zkad::ErrorStatus getSummedLength(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSystemAbbreviation(ZkDbObject* obj, TevScheduleValue& value);
};

// Flexible ducts and pipes: threshold 20000, 3001 the system names (105); the pipe's catalog
// field 601 at 20601.
class TevbQueryTevbDbDuctFlex : public TevbQueryTevbDbMultiSegment {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbDuctFlex);
};
class TevbQueryTevbDbPipeFlex : public TevbQueryTevbDbMultiSegment {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbPipeFlex);
};

// Custom fittings, straight under the member query (no summed length or abbreviation columns of
// the multi-segment query): threshold 15000. The duct custom fitting adds nothing; the pipe
// custom fitting answers 1250, its connection widths (46 for another object), named by the
// display name of catalog field 601.
class TevbQueryTevbDbDuctCustomFitting : public TevbQueryTevbDbBldSrvMember {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbDuctCustomFitting);
};
class TevbQueryTevbDbPipeCustomFitting : public TevbQueryTevbDbBldSrvMember {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbPipeCustomFitting);
    // 1250: the widths of the connections not bound to the geometry, ";"-separated (46 for
    // an object that is no pipe custom fitting).
    virtual Zkad::ErrorStatus getConnectionWidths(ZkDbObject* obj, TevScheduleValue& value);
};

// Wires: threshold 20000; 8000 to 8022 (8011 left to the multi-segment dispatch): the traced
// circuits and their wire length, the connected devices' circuit names and first circuit's
// run length, the wire's four group texts and wiring elevation, the style's tick-group values.
class TevbQueryTevbDbWire : public TevbQueryTevbDbMultiSegment {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbWire);
    // 8000 and 8017 from the circuits traced from this wire alone; a failed trace (85 while
    // the graph is suspended) is answered as it is and sets nothing. 46 for a non-wire.
    virtual Zkad::ErrorStatus getCircuitTrace(int32_t id, ZkDbObject* obj, TevScheduleValue& value);
    // 8015. 46 for a non-wire.
    virtual Zkad::ErrorStatus getDeviceCircuitNames(ZkDbObject* obj, TevScheduleValue& value);
    // 8016: the wiring elevation. 46 for a non-wire.
    virtual Zkad::ErrorStatus getWireValue(ZkDbObject* obj, TevScheduleValue& value);
    // 8018. 46 for a non-wire.
    virtual Zkad::ErrorStatus getFirstCircuitRunLength(ZkDbObject* obj, TevScheduleValue& value);
    // 8001 to 8022 of a wire (its group texts, else its style's values; a style that does not
    // open answers 0 and sets nothing) or of a wire style (its values only). 46 for an id
    // without a row, 3 for an object that is neither.
    virtual Zkad::ErrorStatus getWireOrStyleValue(ZkDbObject* obj, int32_t id,
                                                  TevScheduleValue& value);
};

// The component descriptions of the flexible runs, custom fittings and wires.
TEVB_DECLARE_MEMBER_COMPSPEC(DuctFlex);
TEVB_DECLARE_MEMBER_COMPSPEC(PipeFlex);
TEVB_DECLARE_MEMBER_COMPSPEC(DuctCustomFitting);
TEVB_DECLARE_MEMBER_COMPSPEC(PipeCustomFitting);
TEVB_DECLARE_MEMBER_COMPSPEC(Wire);

#pragma once

#include "tessaly45/member/member.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/schedule/familyqueries.h"

#include <vector>

// The schedule queries of the block-based parts. The part base answers every member property
// and catalog field id - 15000 at or above 15000; its two getters are exported for the plumbing
// module's part queries, which add theirs after getProperty958.
class TevbQueryTevbDbMvPartBase : public TevbQueryTevbDbBldSrvMember {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbMvPartBase);
    TevbQueryTevbDbMvPartBase();
    ~TevbQueryTevbDbMvPartBase() override;
    // 300 of air terminals and VAV boxes: a generic part's flow (tevbScheduleFlowRate).
    virtual Zkad::ErrorStatus getFlowRate(ZkDbObject* obj, TevScheduleValue& value);
    // 350 of sprinklers: a generic part's dynamic real 958.
    virtual Zkad::ErrorStatus getProperty958(ZkDbObject* obj, TevScheduleValue& value);
};

// Generic parts, all of them: catalog at or above 20000, its catalog fields 801, 802, 502, 501.
class TevbQueryTevbDbMvPart : public TevbQueryTevbDbMvPartBase {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbMvPart);
};

// The generic parts of some style classifications (the filter lists the drawing's records of
// the built-in codes; none of them in the drawing, no part), catalog at or above 21000 (fixtures
// 20000).
#define TEVB_CLASSIFIED_QUERY_MEMBERS(CLASS)                                                       \
    TEVB_QUERY_MEMBERS(CLASS);                                                                     \
    bool filtersByClassification() const override {                                                \
        return true;                                                                               \
    }                                                                                              \
    Zkad::ErrorStatus getClassificationFilter(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids)    \
        const override
// 300 flow; classification 1002.
class TevbQueryTevbDbAirTerminal : public TevbQueryTevbDbMvPartBase {
    TEVB_CLASSIFIED_QUERY_MEMBERS(TevbQueryTevbDbAirTerminal);
};
// 300 flow; classification 1044.
class TevbQueryTevbDbMvPartVavBox : public TevbQueryTevbDbMvPartBase {
    TEVB_CLASSIFIED_QUERY_MEMBERS(TevbQueryTevbDbMvPartVavBox);
};
// 350 the dynamic real 958; classification 1067.
class TevbQueryTevbDbSprinkler : public TevbQueryTevbDbMvPartBase {
    TEVB_CLASSIFIED_QUERY_MEMBERS(TevbQueryTevbDbSprinkler);
};
// 300 fixture type, 301 its flush text, 302 to 312 sums and extremes over the connectors of
// system types 1 to 3 (tevbFixtureConnectorValue); fourteen fixture classifications.
class TevbQueryTevbDbFixture : public TevbQueryTevbDbMvPartBase {
    TEVB_CLASSIFIED_QUERY_MEMBERS(TevbQueryTevbDbFixture);
};
#undef TEVB_CLASSIFIED_QUERY_MEMBERS

// Devices: 7001 connected load, 7000 connector voltages, 7002 the device text, 7003 the wiring
// elevation, 7004 to 7009 values of the circuit of the first connector (684 at instance 1) or
// of its panel, 7010 to 7015 the circuit's name, run length and loads; catalog at or above
// 21000.
class TevbQueryTevbDbDevice : public TevbQueryTevbDbMvPartBase {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbDevice);
    virtual Zkad::ErrorStatus getConnectedLoad(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getConnectorVoltages(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getDeviceText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getWiringElevation(ZkDbObject* obj, TevScheduleValue& value);
    // 7010 the circuit's name, 7011 its run length (tevbScheduleCircuitRunLength), 7012 to 7015
    // its loads of kind 2001, of kind 2000, of the other kinds and in total, evaluated in the
    // device's drawing. 3 when the device's circuit id cannot be read; 2 and no value when the
    // circuit does not open (a device on no circuit shows no circuit loads, not zeros).
    virtual Zkad::ErrorStatus getCircuitValue(int32_t id, ZkDbObject* obj, TevScheduleValue& value);
    // A linked circuit (state above 0) answers 7004 its third text (the project panel's name),
    // 7005 its real 956, 7006 its text 954, 7007 its integer 951, 7008 the phase text of its
    // integer 952 (1 single, 3 three phase, else empty) and 7009 its real 957, each set only
    // when read; a local circuit hands the id - 1004 to the panel query for its panel (6000 to
    // 6005). 3 when the device names no circuit it can read, 2 when the circuit or its panel
    // does not open or the circuit has no panel.
    virtual Zkad::ErrorStatus getCircuitOrPanelValue(int32_t id, ZkDbObject* obj,
                                                     TevScheduleValue& value);
};

// The run length of a circuit's wires for 7011, as the member kind of the circuit's class
// answers it (TevbMemberKind::circuitRunLength); 0.0 for a circuit that does not open.
double tevbScheduleCircuitRunLength(const ZkDbObjectId& circuitId, ZkDbDatabase* db);

// Panels: 6000 name, 6004 phase text, 6001 secondary value, 6003 code, 6002 secondary name,
// 6005 wiring elevation; catalog at or above 21000.
class TevbQueryTevbDbPanel : public TevbQueryTevbDbMvPartBase {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbPanel);
    virtual Zkad::ErrorStatus getPanelName(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getPhaseText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSecondaryValue(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getPanelCode(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSecondaryName(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getWiringElevation(ZkDbObject* obj, TevScheduleValue& value);
};

// The component descriptions of the parts.
TEVB_DECLARE_MEMBER_COMPSPEC(MvPart);
TEVB_DECLARE_MEMBER_COMPSPEC(Device);
TEVB_DECLARE_MEMBER_COMPSPEC(Panel);

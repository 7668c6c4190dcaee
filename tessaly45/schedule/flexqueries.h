#pragma once

#include "tessaly45/flex/flexruns.h"
#include "tessaly45/schedule/querysupport.h"
#include "tevscheduledata/compdesc.h"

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

// The component descriptions of the flexible runs (object class, style class, member style id).
#define TEVB_FLEX_COMPSPEC(NAME)                                                                   \
    class TevbCompSpec##NAME                                                                       \
        : public TevCompSpecOf<TevbDb##NAME, TevbDb##NAME##Style, TevbMemberStyleIdReader> {       \
        TEV_RX_DECLARE_MEMBERS(TevbCompSpec##NAME);                                                \
                                                                                                   \
    public:                                                                                        \
        static ZkRxObject* create();                                                               \
    }
TEVB_FLEX_COMPSPEC(DuctFlex);
TEVB_FLEX_COMPSPEC(PipeFlex);
#undef TEVB_FLEX_COMPSPEC

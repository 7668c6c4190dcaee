#pragma once

#include "tessaly45/schedule/querysupport.h"

class TevbDbBuildingServiceMember;

// The schedule queries of the straight runs and the fittings, each derived from the member
// query: a catalog threshold (ids at or above it are catalog field id - threshold), its own ids,
// and everything else handed to its parent. Each registers its parent's ids first, then its own.
// New getters come after the parent's, in the order declared.

// Straight runs (TevbDbSegment): threshold 15000. 1000 length, 1001 net length, 1002 the system
// names (105), 1003 to 1005 catalog fields 901, 501 and 902, 1006 insulation and 1007 lining
// thickness, 1008 the system's abbreviation, 1009 the style's catalog text 804, 1011 and 1012
// the style's section dimensions.
class TevbQueryTevbDbSegment : public TevbQueryTevbDbBldSrvMember {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbSegment);
    virtual Zkad::ErrorStatus getLength(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getNetLength(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getInsulationThickness(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getLiningThickness(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSystemAbbreviation(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getStyleText804(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getStyleDimensionA(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getStyleDimensionB(ZkDbObject* obj, TevScheduleValue& value);
};

// Ducts: threshold 20000; 1010 the style's section size, 1500 the shape name of the connector
// profile nearest the origin.
class TevbQueryTevbDbDuct : public TevbQueryTevbDbSegment {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbDuct);
    virtual Zkad::ErrorStatus getShapeName(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getStyleSizeText(ZkDbObject* obj, TevScheduleValue& value);
};

// Pipes: threshold 20000; 1200 the name of the run's third fitting definition.
class TevbQueryTevbDbPipe : public TevbQueryTevbDbSegment {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbPipe);
    virtual Zkad::ErrorStatus getFittingDefinitionName(ZkDbObject* obj, TevScheduleValue& value);
};

// Cable trays and conduits: threshold 20000; 1010 the style's section size.
class TevbQueryTevbDbCableTray : public TevbQueryTevbDbSegment {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbCableTray);
    virtual Zkad::ErrorStatus getStyleSizeText(ZkDbObject* obj, TevScheduleValue& value);
};
class TevbQueryTevbDbConduit : public TevbQueryTevbDbSegment {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbConduit);
    virtual Zkad::ErrorStatus getStyleSizeText(ZkDbObject* obj, TevScheduleValue& value);
};

// Fittings (TevbDbFitting): threshold 15000. 4000 the system names (105), 4001 and 4002 catalog
// fields 901 and 902, 4003 the shell thickness, 4004 the lining thickness, 4005 the system's
// abbreviation.
class TevbQueryTevbDbFitting : public TevbQueryTevbDbBldSrvMember {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbFitting);
    virtual Zkad::ErrorStatus getFirstThickness(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSecondThickness(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSystemAbbreviation(ZkDbObject* obj, TevScheduleValue& value);
};

// The four fitting families: threshold 20000, their own catalog properties.
// Duct fittings add 4006: the fitting's symbol flag (a Boolean; the fitting's view-block symbol
// is shown).
class TevbQueryTevbDbDuctFitting : public TevbQueryTevbDbFitting {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbDuctFitting);
    virtual Zkad::ErrorStatus getFittingFlag(ZkDbObject* obj, TevScheduleValue& value);
};
class TevbQueryTevbDbPipeFitting : public TevbQueryTevbDbFitting {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbPipeFitting);
};
class TevbQueryTevbDbCableTrayFitting : public TevbQueryTevbDbFitting {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbCableTrayFitting);
};
class TevbQueryTevbDbConduitFitting : public TevbQueryTevbDbFitting {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbConduitFitting);
};

// The connection widths a custom fitting's query shows (1250), over any member: for each
// connection component not bound to the member's geometry whose connector profile opens, the
// profile's width as a length (tevFormatLengthDefault), joined with ";". The text is set after
// every component, so a member without components leaves the value as it was. 0.
Zkad::ErrorStatus tevbScheduleConnectionWidths(const TevbDbBuildingServiceMember* member,
                                               TevScheduleValue& value);

#pragma once

#include "tessaly45/schedule/mvpartqueries.h"
#include "tessaly45/schedule/querysupport.h"
#include "tevscheduledata/compdesc.h"

class TevbDbSchematicPipe;
class TevbDbSchematicPipeStyle;
class TevbDbSchematicPipeFitting;
class TevbDbSchematicPipeFittingStyle;

// The schedule query of schematic pipes: the member properties, then 200 annotation value, 201
// value 1, 202 the style's enumeration code (as text), 203 length along the slope, 204
// elevation, 205 slope angle (grads), 206 the system's abbreviation, 207 the system's type (as
// text), 208 value 2, 209 rate 1, 210 rate 2. Any other id goes to the member query.
class TevbQueryTevbDbSchematicPipe : public TevbQueryTevbDbBldSrvMember {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbSchematicPipe);
    virtual Zkad::ErrorStatus getAnnotationValue(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getValue1(ZkDbObject* obj, TevScheduleValue& value);
    // The pipe's style, or a pipe style itself; 46 for another object or a style that does not
    // open.
    virtual Zkad::ErrorStatus getStyleEnumText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getTrueLength(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getElevation(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSlopeAngle(ZkDbObject* obj, TevScheduleValue& value);
    // The pipe's plumbing system, or a plumbing system definition itself; a system that does
    // not open leaves the value empty (0); any other object 46.
    virtual Zkad::ErrorStatus getSystemAbbreviation(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSystemTypeText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getValue2(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getRate1(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getRate2(ZkDbObject* obj, TevScheduleValue& value);
};

// The schedule query of schematic pipe fittings: the part properties, then 200 the style's type
// code (as text), 201 the length, 202 the text. 203 (not registered) answers the style's text.
class TevbQueryTevbDbSchematicPipeFitting : public TevbQueryTevbDbMvPartBase {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbSchematicPipeFitting);
    // The fitting's style, or a fitting style itself; 46 for another object or a style that
    // does not open.
    virtual Zkad::ErrorStatus getTypeText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getLengthValue(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getTextValue(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getStyleTextValue(ZkDbObject* obj, TevScheduleValue& value);
};

// The component descriptions of pipes and fittings: object class, style class, style id.
class TevbCompSpecSchematicPipe
    : public TevCompSpecOf<TevbDbSchematicPipe, TevbDbSchematicPipeStyle, TevbMemberStyleIdReader> {
    TEV_RX_DECLARE_MEMBERS(TevbCompSpecSchematicPipe);

public:
};

class TevbCompSpecSchematicPipeFitting
    : public TevCompSpecOf<TevbDbSchematicPipeFitting, TevbDbSchematicPipeFittingStyle,
                           TevbMemberStyleIdReader> {
    TEV_RX_DECLARE_MEMBERS(TevbCompSpecSchematicPipeFitting);

public:
};

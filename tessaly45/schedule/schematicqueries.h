#pragma once

#include "tessaly45/schedule/querysupport.h"
#include "tessaly45/schematic/labelcurve.h"
#include "tessaly45/schematic/labelcurvestyle.h"
#include "tessaly45/schematic/schematic.h"
#include "tessaly45/schematic/schematicstyle.h"

// The schedule queries and component descriptions of schematic lines and label curves.

// Schematic lines (TevbDbSchematic): threshold 15000. 200 the summed length of the pieces,
// 201 the line's own system text (else the system names, 105), 202 its second text (the
// annotation text), 203 the system's abbreviation. 46 for an object of another class.
class TevbQueryTevbDbSchematic : public TevbQueryTevbDbBldSrvMember {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbSchematic);
    virtual Zkad::ErrorStatus getSummedLength(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSystemText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSecondText(ZkDbObject* obj, TevScheduleValue& value);
    virtual Zkad::ErrorStatus getSystemAbbreviation(ZkDbObject* obj, TevScheduleValue& value);
};

// Label curves carry no scheduled values of their own: every id answers 22 and sets nothing;
// only the library's own properties (handle, object class) are registered.
class TevbQueryTevbDbLabelCurve : public TevbQueryTevbDbBldSrvMember {
    TEVB_QUERY_MEMBERS(TevbQueryTevbDbLabelCurve);
};

// The style id of a label curve, for its component description.
struct TevbLabelCurveStyleIdReader {
    static ZkDbObjectId styleIdOf(const ZkDbObject* obj);
};

// The component descriptions of schematic lines and label curves.
TEVB_DECLARE_MEMBER_COMPSPEC(Schematic);
TEVB_DECLARE_COMPSPEC(LabelCurve, TevbDbLabelCurve, TevbDbLabelCurveStyle,
                      TevbLabelCurveStyleIdReader);

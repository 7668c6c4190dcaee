/*
 * Answers the scheduled values of schematic lines through a table that pairs property ids with
 * getters. The length getter does its own cast and sum, while the text and abbreviation getters
 * leave the work to shared helpers. Label curves use the same query base but answer no id;
 * styleIdOf supplies their style for the component description.
 */
#include "tessaly45/schedule/schematicqueries.h"

#include "tessaly45/geometry/curve.h"
#include "zk/ge/curve3d.h"

TEVB_DEFINE_QUERY(TevbQueryTevbDbLabelCurve, TevbQueryTevbDbBldSrvMember, TevbDbLabelCurve)

TEVB_DEFINE_COMPSPEC(Schematic)
TEVB_DEFINE_COMPSPEC(LabelCurve)

ZkDbObjectId TevbLabelCurveStyleIdReader::styleIdOf(const ZkDbObject* obj) {
    // A null id marks an object that is no label curve.
    const TevbDbLabelCurve* label = TevbDbLabelCurve::cast(obj);
    return label ? label->getStyleId() : ZkDbObjectId();
}

// The first list holds the ids that are answered, the second those that are registered, so a new
// property needs a row in both.
const TevbQueryTable<TevbQueryTevbDbSchematic> kSchematicQuery = {
    kTevbFamilyThreshold,
    {{200, &TevbQueryTevbDbSchematic::getSummedLength},
     {201, &TevbQueryTevbDbSchematic::getSystemText},
     {202, &TevbQueryTevbDbSchematic::getSecondText},
     {203, &TevbQueryTevbDbSchematic::getSystemAbbreviation}},
    {{200, 667, kTevbLengthUnit}, {201, 704}, {202, 643}, {203, 703}},
    {}};

TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbSchematic, TevbQueryTevbDbBldSrvMember, TevbDbSchematic,
                        kSchematicQuery)

Zkad::ErrorStatus TevbQueryTevbDbSchematic::getSummedLength(ZkDbObject* obj,
                                                            TevScheduleValue& value) {
    const TevbDbSchematic* line = TevbDbSchematic::cast(obj);
    if (!line) return Zkad::eWrongObjectType;
    // Each piece's curve over its whole interval; an empty piece adds nothing.
    double length = 0.0;
    for (int32_t i = 0; i < line->getPieceCount(); ++i)
        if (std::unique_ptr<ZkGeCurve3d> curve = line->getPieceCurve(i))
            length += tevbCurveLength(*curve);
    // Pieces of 3.0 and 4.5 with an empty one between them give 7.5; a line without pieces gives
    // 0.0 and still succeeds.
    value.setReal(length);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbSchematic::getSystemText(ZkDbObject* obj,
                                                          TevScheduleValue& value) {
    // The closing true turns on the fallback to the system names; getSecondText goes without it.
    return tevbTextAnswer<TevbDbSchematic>(*this, obj, value, &TevbDbSchematic::getSystemName,
                                           true);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematic::getSecondText(ZkDbObject* obj,
                                                          TevScheduleValue& value) {
    return tevbTextAnswer<TevbDbSchematic>(*this, obj, value, &TevbDbSchematic::getAnnotationText);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematic::getSystemAbbreviation(ZkDbObject* obj,
                                                                  TevScheduleValue& value) {
    return getFamilySystemAbbreviation(obj, TevbDbSchematic::desc(), value);
}

Zkad::ErrorStatus TevbQueryTevbDbLabelCurve::getPropertyValue(ZkDbObject*, int32_t,
                                                              TevScheduleValue&) {
    // Neither object nor id is examined, so even a null object gets this status.
    return Zkad::eKeyNotFound;
}

Zkad::ErrorStatus TevbQueryTevbDbLabelCurve::registerProperties() {
    // Goes past the direct base to TevQuery, since getPropertyValue above would refuse anything
    // the member query added.
    return TevQuery::registerProperties();
}

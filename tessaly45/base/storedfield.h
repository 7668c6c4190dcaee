#pragma once

#include "tevbase/impobj.h"
#include "zk/errorstatus.h"

#include <cmath>
#include <type_traits>

// Setters that store what they are given (no value is refused as unusable), where the
// platform's checked setters (TevImpObj::setField, setDouble) would refuse it.

// Stores value in the field of record, with write access (45 without), whatever the field held:
// the record is marked modified even for an equal value. An id must name an object of the
// record's drawing, as for the checked setters (3 otherwise, nothing stored).
template <class T> Zkad::ErrorStatus tevbStoreField(TevImpObj& record, T& field, const T& value) {
    if constexpr (std::is_same_v<T, ZkDbObjectId>)
        if (Zkad::ErrorStatus es = record.checkIdOfThisDrawing(value); es != Zkad::eOk) return es;
    if (!record.assertWriteEnabled()) return Zkad::eWasNotOpen;
    field = value;
    return Zkad::eOk;
}

// The same, except that a value within tolerance of the one stored changes nothing and marks
// nothing (0).
inline Zkad::ErrorStatus tevbStoreUnlessWithin(TevImpObj& record, double& field, double value,
                                               double tolerance) {
    if (std::fabs(value - field) <= tolerance) return Zkad::eOk;
    return tevbStoreField(record, field, value);
}

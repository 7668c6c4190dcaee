#pragma once

#include "tessaly45/schedule/querysupport.h"
#include "tevscheduledata/value.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <string>

// The values the engineering space and zone queries publish, over any class with the space's
// or the zone's operations, so that they stand apart from the space classes themselves. Areas
// and volumes leave the space classes in drawing units; the queries pass the factors of the
// object's drawing (tevDrawingAreaConversion, tevDrawingVolumeConversion) that make them square
// and cubic feet or metres, the area unit the queries' unit text names.

// The factors an area and a volume are multiplied by; 1 leaves them in drawing units.
struct TevbSpaceConversions {
    double area = 1.0;
    double volume = 1.0;
};

// The space query's properties in registration order (601 is not registered: the library's).
// 614 to 618 are the unit texts of kinds 0 to 4 (TevbQueryTevbDbBldSrvMember::getUnitText), 619
// the surface area.
constexpr TevbNamedProperty kTevbSpaceProperties[] = {{600, 724},
                                                      {602, 726, TevScheduleUnit::kVolume},
                                                      {603, 728},
                                                      {604, 729},
                                                      {605, 730},
                                                      {606, 731},
                                                      {607, 732},
                                                      {608, 733},
                                                      {609, 734},
                                                      {610, 735},
                                                      {611, 736},
                                                      {612, 737},
                                                      {613, 738},
                                                      {614, 739},
                                                      {615, 740},
                                                      {616, 741},
                                                      {617, 742},
                                                      {618, 743},
                                                      {619, 760, TevScheduleUnit::kArea}};
// The zone query's properties in registration order; 521 to 525 are the unit texts.
constexpr TevbNamedProperty kTevbZoneProperties[] = {{500, 646},
                                                     {501, 755, TevScheduleUnit::kArea},
                                                     {502, 756, TevScheduleUnit::kVolume},
                                                     {503, 724},
                                                     {504, 728},
                                                     {505, 749},
                                                     {506, 729},
                                                     {507, 730},
                                                     {508, 750},
                                                     {509, 731},
                                                     {510, 732},
                                                     {511, 751},
                                                     {512, 733},
                                                     {513, 752},
                                                     {514, 734},
                                                     {515, 735},
                                                     {516, 736},
                                                     {517, 737},
                                                     {518, 753},
                                                     {519, 738},
                                                     {520, 754},
                                                     {521, 739},
                                                     {522, 740},
                                                     {523, 741},
                                                     {524, 742},
                                                     {525, 743}};

// A space's values 600 and 602 to 613: its name, volume (times conv.volume), change rate, flow,
// flow percentage (integer), percent flow, flow per share, flow per area, share count (integer) and
// design values 1 to 4. 24 for another id, the value untouched.
template <class Space>
Zkad::ErrorStatus tevbSpaceValue(const Space& space, int32_t id, TevScheduleValue& value,
                                 const TevbSpaceConversions& conv = {}) {
    switch (id) {
    case 600:
        value.setText(space.getName());
        return Zkad::eOk;
    case 602:
        value.setReal(space.getVolume() * conv.volume);
        return Zkad::eOk;
    case 603:
        value.setReal(space.getChangeRate());
        return Zkad::eOk;
    case 604:
        value.setReal(space.getFlow());
        return Zkad::eOk;
    case 605:
        value.setInteger(space.getFlowPercent());
        return Zkad::eOk;
    case 606:
        value.setReal(space.getPercentFlow());
        return Zkad::eOk;
    case 607:
        value.setReal(space.getFlowPerShare());
        return Zkad::eOk;
    case 608:
        value.setReal(space.getFlowPerArea());
        return Zkad::eOk;
    case 609:
        value.setInteger(space.getShareCount());
        return Zkad::eOk;
    case 610:
        value.setReal(space.getDesignValue1());
        return Zkad::eOk;
    case 611:
        value.setReal(space.getDesignValue2());
        return Zkad::eOk;
    case 612:
        value.setReal(space.getDesignValue3());
        return Zkad::eOk;
    case 613:
        value.setReal(space.getDesignValue4());
        return Zkad::eOk;
    default:
        return Zkad::eInvalidIndex;
    }
}

// A zone operation that reports a status: its value is set only when it succeeds.
template <class Zone, class T, class Set>
Zkad::ErrorStatus tevbZoneReported(const Zone& zone, Zkad::ErrorStatus (Zone::*get)(T&) const,
                                   Set set) {
    T out{};
    const Zkad::ErrorStatus es = (zone.*get)(out);
    if (es == Zkad::eOk) set(out);
    return es;
}

// A zone's values 500 to 520: member count, the sums (total area and volume times the
// conversions, flow, percent flow,
// share count, design values 1 and 2), the common values of its members (change rate, flow
// percentage, flow per share, flow per area, design values 3 and 4) each followed by whether
// the members differ in it, and its name. A sum or common value whose zone operation fails
// answers that status and sets nothing. 24 for another id.
template <class Zone>
Zkad::ErrorStatus tevbZoneValue(const Zone& zone, int32_t id, TevScheduleValue& value,
                                const TevbSpaceConversions& conv = {}) {
    auto real = [&value](double v) { value.setReal(v); };
    auto area = [&value, &conv](double v) { value.setReal(v * conv.area); };
    auto volume = [&value, &conv](double v) { value.setReal(v * conv.volume); };
    auto integer = [&value](int32_t v) { value.setInteger(v); };
    auto flag = [&value](bool v) {
        value.setBoolean(v);
        return Zkad::eOk;
    };
    switch (id) {
    case 500:
        value.setInteger(static_cast<int32_t>(zone.getMemberCount()));
        return Zkad::eOk;
    case 501:
        return tevbZoneReported(zone, &Zone::getTotalArea, area);
    case 502:
        return tevbZoneReported(zone, &Zone::getTotalVolume, volume);
    case 503:
        value.setText(zone.getName());
        return Zkad::eOk;
    case 504:
        return tevbZoneReported(zone, &Zone::getChangeRate, real);
    case 505:
        return flag(zone.changeRateVaries());
    case 506:
        return tevbZoneReported(zone, &Zone::getTotalFlow, real);
    case 507:
        return tevbZoneReported(zone, &Zone::getFlowPercent, integer);
    case 508:
        return flag(zone.flowPercentVaries());
    case 509:
        return tevbZoneReported(zone, &Zone::getTotalPercentFlow, real);
    case 510:
        return tevbZoneReported(zone, &Zone::getFlowPerShare, real);
    case 511:
        return flag(zone.flowPerShareVaries());
    case 512:
        return tevbZoneReported(zone, &Zone::getFlowPerArea, real);
    case 513:
        return flag(zone.flowPerAreaVaries());
    case 514:
        return tevbZoneReported(zone, &Zone::getTotalShareCount, integer);
    case 515:
        return tevbZoneReported(zone, &Zone::getTotalDesignValue1, real);
    case 516:
        return tevbZoneReported(zone, &Zone::getTotalDesignValue2, real);
    case 517:
        return tevbZoneReported(zone, &Zone::getDesignValue3, real);
    case 518:
        return flag(zone.designValue3Varies());
    case 519:
        return tevbZoneReported(zone, &Zone::getDesignValue4, real);
    case 520:
        return flag(zone.designValue4Varies());
    default:
        return Zkad::eInvalidIndex;
    }
}

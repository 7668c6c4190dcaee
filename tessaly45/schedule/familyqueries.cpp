/*
 * Answers schedule values for straight runs, fittings and the connections of a building service
 * member. Tables tie numeric value ids to static getters; a macro joins each table to a query
 * class and names its base query, so the duct, pipe, tray and conduit tables hold just what they
 * add to the run or fitting table. Plain figures are read from the object itself. Answers that
 * depend on a style or profile go through a memo shared during one schedule walk, keyed by that
 * style or profile and by the address of a static kKind, so two different answers must never share
 * a kKind.
 */
#include "tessaly45/schedule/familyqueries.h"
#include "tessaly45/schedule/querysupport.h"

#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/member.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tessaly45/run/segmentstyle.h"
#include "tevbase/formatters.h"
#include "tevbenummap/enummap.h"
#include "tevscheduledata/walkmemo.h"

namespace {

// The catalog record and profile of a run's style, for the section getters: the run's style
// opened with the style class S (when that fails: 0 and no value), or a style of class S
// itself. Any other object: 46. A run's answer is worked out once per style in a walk (kind
// tells the answers apart). fn(record, value, profile id) answers.
template <class Run, class S, class Fn>
Zkad::ErrorStatus withRunStyle(ZkDbObject* obj, TevScheduleValue& value, const void* kind, Fn fn) {
    // The eOk passed here is the status for a style that does not open, which makes such a run
    // count as answered with nothing set. The lambda captures fn by reference, which holds because
    // it is used only during this call.
    return tevbStyleAnswer<Run, S>(obj, value, kind, 0, Zkad::eOk,
                                   [&fn](S& style, TevScheduleValue& v) -> Zkad::ErrorStatus {
                                       // The profile id is fetched first, and a failure ends the
                                       // answer before fn can set a value.
                                       ZkDbObjectId profileId;
                                       Zkad::ErrorStatus es = style.getProfileId(profileId);
                                       if (es != Zkad::eOk) return es;
                                       // The record still belongs to the style, so fn may use it
                                       // only during the call and must not keep or delete it.
                                       return fn(style.getPartCatalogData(), v, profileId);
                                   });
}

// The catalog text 804 of a style's record; without a record, missing and no value.
Zkad::ErrorStatus styleText804(TevbDbDictRecord& style, TevScheduleValue& value,
                               Zkad::ErrorStatus missing) {
    // Any dictionary record can arrive here, not just a straight-run style, so a null record is a
    // normal case. The value is then left as it was and the caller chooses through missing whether
    // that counts as success.
    TevbPartCatalogData* record = style.getPartCatalogData();
    if (!record) return missing;
    std::string text;
    record->getText804(text);
    value.setText(text);
    return Zkad::eOk;
}

// One section answer of a run's style (the member query's getSizeText, getDimensionA or
// getDimensionB), worked out once per style in a walk.
using SectionAnswer = Zkad::ErrorStatus (*)(TevbPartCatalogData*, TevScheduleValue&,
                                            const ZkDbObjectId&);
// The getter is a template argument rather than a function parameter so that each getter gets its
// own instance, and with it its own kKind. Dimensions A and B use the same run and style classes;
// with a shared key, the second one asked for a style would be given the first one's stored
// answer.
template <class Run, class S, SectionAnswer answer>
Zkad::ErrorStatus styleSection(ZkDbObject* obj, TevScheduleValue& value) {
    static char kKind; // its address names the kind of answer (one per instance)
    return withRunStyle<Run, S>(obj, value, &kKind, answer);
}

// Run and S must be the matching pair of one family, such as TevbDbDuct with TevbDbDuctStyle,
// because objects of other classes are refused with 46.
template <class Run, class S>
Zkad::ErrorStatus styleSizeText(ZkDbObject* obj, TevScheduleValue& value) {
    return styleSection<Run, S, &TevbQueryTevbDbBldSrvMember::getSizeText>(obj, value);
}

} // namespace

// Straight runs.

const TevbQueryTable<TevbQueryTevbDbSegment> kSegmentQuery = {
    kTevbFamilyThreshold,
    {{1000, &TevbQueryTevbDbSegment::getLength},
     {1001, &TevbQueryTevbDbSegment::getNetLength},
     {1002, &TevbQueryTevbDbSegment::getSystemName},
     {1003, 901},
     {1004, 501},
     {1005, 902},
     {1006, &TevbQueryTevbDbSegment::getInsulationThickness},
     {1007, &TevbQueryTevbDbSegment::getLiningThickness},
     {1008, &TevbQueryTevbDbSegment::getSystemAbbreviation},
     {1009, &TevbQueryTevbDbSegment::getStyleText804},
     {1011, &TevbQueryTevbDbSegment::getStyleDimensionA},
     {1012, &TevbQueryTevbDbSegment::getStyleDimensionB}},
    {{1000, 667, kTevbLengthUnit},
     {1008, 703},
     {1011, 655, kTevbLengthUnit},
     {1012, 706, kTevbLengthUnit}},
    {801}};

// Id 1010 is left out of the run table because its getter needs the style class of one family; the
// duct, cable tray and conduit tables each add their own.
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbSegment, TevbQueryTevbDbBldSrvMember, TevbDbSegment,
                        kSegmentQuery)

Zkad::ErrorStatus TevbQueryTevbDbSegment::getLength(ZkDbObject* obj, TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbSegment::getLength);
}

// The run table gives id 1001 no unit row; the duct and pipe tables add one, so a change of this
// id has to be made in all three.
Zkad::ErrorStatus TevbQueryTevbDbSegment::getNetLength(ZkDbObject* obj, TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbSegment::getNetLength);
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getInsulationThickness(ZkDbObject* obj,
                                                                 TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbSegment::getInsulationThickness);
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getLiningThickness(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbSegment::getLiningThickness);
}

// The class descriptor tells the shared family getter which objects to accept; fittings make the
// same call with their own descriptor for id 4005.
Zkad::ErrorStatus TevbQueryTevbDbSegment::getSystemAbbreviation(ZkDbObject* obj,
                                                                TevScheduleValue& value) {
    return getFamilySystemAbbreviation(obj, TevbDbSegment::desc(), value);
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getStyleText804(ZkDbObject* obj,
                                                          TevScheduleValue& value) {
    // A style without a catalog record answers 0 when asked itself, 3 for a run.
    if (TevbDbDictRecord* style = TevbDbDictRecord::cast(obj))
        return styleText804(*style, value, Zkad::eOk);
    static char kKind; // its address names the kind of answer
    // This call would accept a style as well as a run, so the cast above has to come first: it is
    // what keeps the 0 for a style asked directly. Opening the style as a plain dictionary record
    // is enough, since the text needs the catalog record but no profile.
    return tevbStyleAnswer<TevbDbSegment, TevbDbDictRecord>(
        obj, value, &kKind, 0, Zkad::eInvalidInput,
        [](TevbDbDictRecord& style, TevScheduleValue& v) {
            return styleText804(style, v, Zkad::eInvalidInput);
        });
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getStyleDimensionA(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    // TevbDbSegmentStyle is the base of the run families' styles, so this one instance serves them
    // all, unlike the size text with its separate instance per family.
    return styleSection<TevbDbSegment, TevbDbSegmentStyle, &getDimensionA>(obj, value);
}

Zkad::ErrorStatus TevbQueryTevbDbSegment::getStyleDimensionB(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    return styleSection<TevbDbSegment, TevbDbSegmentStyle, &getDimensionB>(obj, value);
}

// Ducts.

const TevbQueryTable<TevbQueryTevbDbDuct> kDuctQuery = {
    kTevbTypeThreshold,
    {{1010, &TevbQueryTevbDbDuct::getStyleSizeText}, {1500, &TevbQueryTevbDbDuct::getShapeName}},
    {{1006, 662, kTevbLengthUnit},
     {1007, 668, kTevbLengthUnit},
     {1001, 642, kTevbLengthUnit},
     {1500, 626},
     {1010, 695}},
    {502, 501}};

// The rows for 1001, 1006 and 1007 add names and units to ids whose getters stand in the run
// table, so the numbers must agree between the two tables.
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbDuct, TevbQueryTevbDbSegment, TevbDbDuct, kDuctQuery)

Zkad::ErrorStatus TevbQueryTevbDbDuct::getShapeName(ZkDbObject* obj, TevScheduleValue& value) {
    // The cast is to the general run class, so the getter itself does not insist on a duct; it is
    // the duct table that offers it for ducts.
    TevbDbSegment* run = TevbDbSegment::cast(obj);
    if (!run) return Zkad::eWrongObjectType;
    ZkGePoint3d point;
    int32_t connector = 0;
    ZkDbObjectId systemId, profileId;
    ZkGeVector3d direction;
    // The connector nearest to the fixed point (0, 0, 0) supplies the profile; the point,
    // connector number, system and direction also returned go unused. A failed search gives the
    // same status as an object that is no run.
    if (run->getNearestConnector(ZkGePoint3d(0, 0, 0), point, connector, systemId, profileId,
                                 direction) != Zkad::eOk)
        return Zkad::eWrongObjectType;
    // Stopping here keeps a null id from becoming a key in the shared memo.
    if (profileId.isNull()) return Zkad::eInvalidInput;
    static char kKind; // its address names the kind of answer
    // The key is the profile, not the run: a hundred ducts with one profile each search for their
    // connector, but the shape name is worked out once.
    return tevScheduleSharedValue(&kKind, profileId, 0, value, [&profileId](TevScheduleValue& v) {
        ZkDbObjectPointer<TevbDbProfileDef> profile(profileId, ZkDb::kForRead);
        if (!profile) return Zkad::eInvalidInput;
        v.setText(tevbProfileShapeName(profile->getShapeType()));
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevbQueryTevbDbDuct::getStyleSizeText(ZkDbObject* obj, TevScheduleValue& value) {
    return styleSizeText<TevbDbDuct, TevbDbDuctStyle>(obj, value);
}

// Pipes.

const TevbQueryTable<TevbQueryTevbDbPipe> kPipeQuery = {
    kTevbTypeThreshold,
    {{1200, &TevbQueryTevbDbPipe::getFittingDefinitionName}},
    {{1006, 662, kTevbLengthUnit}, {1001, 642, kTevbLengthUnit}, {1200, 624}, {1009, 625}},
    {501, 601, 901, 902}};

TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbPipe, TevbQueryTevbDbSegment, TevbDbPipe, kPipeQuery)

Zkad::ErrorStatus TevbQueryTevbDbPipe::getFittingDefinitionName(ZkDbObject* obj,
                                                                TevScheduleValue& value) {
    // Clearing the text first means that an object that is no pipe leaves an empty text behind
    // along with the error, not an earlier value.
    value.setText(std::string());
    TevbDbPipe* pipe = TevbDbPipe::cast(obj);
    if (!pipe) return Zkad::eWrongObjectType;
    return tevbOpenedText<TevbDbFittingDef>(pipe->getThirdFittingDefId(), value,
                                            &TevbDbFittingDef::getName);
}

// Cable trays and conduits share one table: the style's section size at 1010, registered by the
// same name, then the catalog codes of the type.

namespace {

// The codes are a parameter pack that may be empty: cable trays pass none and get an empty list,
// conduits pass 600. Q must have a static getStyleSizeText.
template <class Q, int32_t... catalogCodes>
const TevbQueryTable<Q> kSizedRunQuery = {
    kTevbTypeThreshold, {{1010, &Q::getStyleSizeText}}, {{1010, 695}}, {catalogCodes...}};

} // namespace

// The conduit table below needs its extra parentheses: the preprocessor does not treat angle
// brackets as grouping, so the comma before 600 would split it into two macro arguments.
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbCableTray, TevbQueryTevbDbSegment, TevbDbCableTray,
                        kSizedRunQuery<TevbQueryTevbDbCableTray>)
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbConduit, TevbQueryTevbDbSegment, TevbDbConduit,
                        (kSizedRunQuery<TevbQueryTevbDbConduit, 600>))

Zkad::ErrorStatus TevbQueryTevbDbCableTray::getStyleSizeText(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    return styleSizeText<TevbDbCableTray, TevbDbCableTrayStyle>(obj, value);
}

Zkad::ErrorStatus TevbQueryTevbDbConduit::getStyleSizeText(ZkDbObject* obj,
                                                           TevScheduleValue& value) {
    return styleSizeText<TevbDbConduit, TevbDbConduitStyle>(obj, value);
}

// Fittings.

const TevbQueryTable<TevbQueryTevbDbFitting> kFittingQuery = {
    kTevbFamilyThreshold,
    {{4000, &TevbQueryTevbDbFitting::getSystemName},
     {4001, 901},
     {4002, 902},
     {4003, &TevbQueryTevbDbFitting::getFirstThickness},
     {4004, &TevbQueryTevbDbFitting::getSecondThickness},
     {4005, &TevbQueryTevbDbFitting::getSystemAbbreviation}},
    {{4005, 703}},
    {801, 802}};

TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbFitting, TevbQueryTevbDbBldSrvMember, TevbDbFitting,
                        kFittingQuery)

Zkad::ErrorStatus TevbQueryTevbDbFitting::getFirstThickness(ZkDbObject* obj,
                                                            TevScheduleValue& value) {
    // The first thickness of a fitting is its shell thickness; the duct and pipe fitting tables
    // add the length unit for id 4003.
    return tevbAnswerOf(obj, value, &TevbDbFitting::getShellThickness);
}

Zkad::ErrorStatus TevbQueryTevbDbFitting::getSecondThickness(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbFitting::getLiningThickness);
}

Zkad::ErrorStatus TevbQueryTevbDbFitting::getSystemAbbreviation(ZkDbObject* obj,
                                                                TevScheduleValue& value) {
    return getFamilySystemAbbreviation(obj, TevbDbFitting::desc(), value);
}

// The fitting families: their threshold and catalog codes; duct fittings add their symbol flag.

const TevbQueryTable<TevbQueryTevbDbDuctFitting> kDuctFittingQuery = {
    kTevbTypeThreshold,
    {{4006, &TevbQueryTevbDbDuctFitting::getFittingFlag}},
    {{4003, 662, kTevbLengthUnit}, {4004, 668, kTevbLengthUnit}, {4006, 644}},
    {502, 501}};
const TevbQueryTable<TevbQueryTevbDbPipeFitting> kPipeFittingQuery = {
    kTevbTypeThreshold, {}, {{4003, 662, kTevbLengthUnit}}, {501, 601, 901, 902}};
const TevbQueryTable<TevbQueryTevbDbCableTrayFitting> kCableTrayFittingQuery = {
    kTevbTypeThreshold, {}, {}, {}};
// The lists are told apart by position, so the two empty ones must stay for 600 to land among the
// catalog codes.
const TevbQueryTable<TevbQueryTevbDbConduitFitting> kConduitFittingQuery = {
    kTevbTypeThreshold, {}, {}, {600}};

TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbDuctFitting, TevbQueryTevbDbFitting, TevbDbDuctFitting,
                        kDuctFittingQuery)
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbPipeFitting, TevbQueryTevbDbFitting, TevbDbPipeFitting,
                        kPipeFittingQuery)
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbCableTrayFitting, TevbQueryTevbDbFitting,
                        TevbDbCableTrayFitting, kCableTrayFittingQuery)
TEVB_DEFINE_TABLE_QUERY(TevbQueryTevbDbConduitFitting, TevbQueryTevbDbFitting, TevbDbConduitFitting,
                        kConduitFittingQuery)

Zkad::ErrorStatus TevbQueryTevbDbDuctFitting::getFittingFlag(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    return tevbAnswerOf(obj, value, &TevbDbDuctFitting::isSymbolShown);
}

// Custom fittings.

Zkad::ErrorStatus tevbScheduleConnectionWidths(const TevbDbBuildingServiceMember* member,
                                               TevScheduleValue& value) {
    if (!member) return Zkad::eWrongObjectType;
    std::string text;
    // With no components the loop never runs: the value keeps what it held and the status is still
    // eOk. With components that are all skipped, the value becomes an empty text instead.
    const int32_t count = member->getConnectionComponentCount();
    for (int32_t i = 0; i < count; ++i) {
        const TevbConnectionComponentMember* component = member->getConnectionComponent(i);
        // Components bound to geometry add no width, and neither do those whose profile is null or
        // does not open.
        if (component && !component->isBoundToGeometry()) {
            const ZkDbObjectId profileId = component->getProfileId();
            ZkDbObjectPointer<TevbDbProfileDef> profile(profileId, ZkDb::kForRead);
            if (!profileId.isNull() && profile) {
                // The separator depends on the text so far, not on the index, so skipped
                // components leave no stray mark: widths shown as 10 and 20 around a skipped
                // component give 10;20.
                if (!text.empty()) text += ";";
                text += tevFormatLengthDefault(profile->getWidth());
            }
        }
        // Each pass stores the text so far, and the last pass leaves the complete list.
        value.setText(text);
    }
    return Zkad::eOk;
}

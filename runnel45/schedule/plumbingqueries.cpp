/*
 * Answers schedule requests for properties of schematic pipes and pipe fittings. At registration
 * each query adds its base's properties and then the rows of its own table, which pair an id with
 * a name resource and a unit. At reading, getPropertyValue switches on the same ids, hands the
 * object to one getter, and passes ids it does not know to the base query. Getters read the object
 * itself or, through withStyle and withSystem, a style or system opened for the length of one
 * callback. The result goes into the caller's TevScheduleValue, while the returned status tells
 * whether the object was of a usable kind.
 */
#include "runnel45/schedule/plumbingqueries.h"

#include "runnel45/base/slope.h"
#include "runnel45/base/strings.h"
#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/fitting/schematicpipefitting.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"

#include "tevbenummap/enummap.h"

#include <string>

TEVB_DEFINE_QUERY(TevbQueryTevbDbSchematicPipe, TevbQueryTevbDbBldSrvMember, TevbDbSchematicPipe)
TEVB_DEFINE_QUERY(TevbQueryTevbDbSchematicPipeFitting, TevbQueryTevbDbMvPartBase,
                  TevbDbSchematicPipeFitting)
TEV_RX_DEFINE_FILED(TevbCompSpecSchematicPipe, TevCompSpec, &zkrxCreate<TevbCompSpecSchematicPipe>)
TEV_RX_DEFINE_FILED(TevbCompSpecSchematicPipeFitting, TevCompSpec,
                    &zkrxCreate<TevbCompSpecSchematicPipeFitting>)

namespace {

// One row of a registration table. The id must agree with a case in the owning query's
// getPropertyValue, because nothing else ties the two together. The unit has a default, so a row
// without a measure can stop after the resource: {201, 28429} gets kNone.
struct RunnelProperty {
    int32_t id;
    int resource;
    TevScheduleUnit unit = TevScheduleUnit::kNone;
};

// The size, the length along the slope and the elevation are lengths (so is a fitting's
// length); the slope angle is in grads, as the slope's angle form gives it.
const RunnelProperty kPipeProperties[] = {
    {200, 28435, TevScheduleUnit::kLength},
    {201, 28429},
    {202, 28430},
    {203, 28433, TevScheduleUnit::kLength},
    {204, 28431, TevScheduleUnit::kLength},
    {205, 28436, TevScheduleUnit::kGrads},
    {206, 28437},
    {207, 28438},
    {208, 28434},
    {209, 28432},
    {210, 28439},
};
// These ids belong to the fitting query alone, so they overlap the pipe's without conflict: 201 is
// a length here but value 1 for a pipe.
const RunnelProperty kFittingProperties[] = {
    {200, 28428}, {201, 28425, TevScheduleUnit::kLength}, {202, 28426}};

// Sets an enumeration's value as a schedule shows it: the name the enumeration library gives
// it, or, for a code it has no name for, the code (a number written out).
void setEnumerationText(TevScheduleValue& value, const std::string& name, int32_t code) {
    // An empty name is the signal for "no name", so a caller without a name table passes an empty
    // string on purpose. With code 7 and an empty name the value receives the number text "7".
    if (name.empty())
        value.setNumberText(std::to_string(code));
    else
        value.setText(name);
}

// N is deduced from the array, so a row added to a table is registered without a count to update.
template <size_t N> void registerRunnel(TevQuery& query, const RunnelProperty (&rows)[N]) {
    for (const RunnelProperty& r : rows)
        query.registerProperty(r.id, runnelText(r.resource), r.unit);
}

// The style of a member, or the object itself when it is a style of that class: f is called
// with it open; 46 when neither, or the member's style does not open.
template <class Style, class Member, class F> Zkad::ErrorStatus withStyle(ZkDbObject* obj, F&& f) {
    // Here the caller already holds the object open, so it is used as it is and not closed.
    if (Style* style = Style::cast(obj)) {
        f(*style);
        return Zkad::eOk;
    }
    const Member* member = Member::cast(obj);
    if (!member) return Zkad::eWrongObjectType;
    Style* style = nullptr;
    // The open error itself is dropped: the caller sees eWrongObjectType both for a foreign object
    // and for a style that fails to open, and f has not run in either case.
    if (Style::openAndCast(style, member->getStyleId(), ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eWrongObjectType;
    // The style was opened here and is closed right after the call, so f must copy out what it
    // needs and keep no reference to it.
    f(*style);
    style->close();
    return Zkad::eOk;
}

// The plumbing system of a pipe, or the object itself when it is a plumbing system definition.
template <class F> Zkad::ErrorStatus withSystem(ZkDbObject* obj, F&& f) {
    // As in withStyle, an object passed in directly stays open, since its opening belongs to the
    // caller.
    if (TevbDbPlumbingSystemDef* def = TevbDbPlumbingSystemDef::cast(obj)) {
        f(*def);
        return Zkad::eOk;
    }
    const TevbDbSchematicPipe* pipe = TevbDbSchematicPipe::cast(obj);
    if (!pipe) return Zkad::eWrongObjectType;
    TevbDbPlumbingSystemDef* def = nullptr;
    // A system that does not open leaves the value empty.
    if (TevbDbPlumbingSystemDef::openAndCast(def, pipe->getSystemId(), ZkDb::kForRead) != Zkad::eOk)
        return Zkad::eOk;
    // Runs between open and close, so the definition may be used only inside f. Since a failed
    // open also returns eOk, the status does not tell a caller whether f ran.
    f(*def);
    def->close();
    return Zkad::eOk;
}

// R is deduced from the member pointer, so pipe getters with different return types share this one
// path. The getter has to be const and take no arguments; getTrueLength, which fills a parameter,
// cannot go through here.
template <class R>
Zkad::ErrorStatus pipeReal(ZkDbObject* obj, TevScheduleValue& value,
                           R (TevbDbSchematicPipe::*getter)() const) {
    return tevbAnswerOf<TevbDbSchematicPipe>(obj, value, getter);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pipes

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::registerProperties() {
    TevbQueryTevbDbBldSrvMember::registerProperties();
    registerRunnel(*this, kPipeProperties);
    return Zkad::eOk;
}

// The base is reached only from the default branch, so an id handled here hides a base property
// with the same number. A new pipe property needs both a case here and a row in kPipeProperties.
Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                                 TevScheduleValue& value) {
    switch (id) {
    case 200:
        return getAnnotationValue(obj, value);
    case 201:
        return getValue1(obj, value);
    case 202:
        return getStyleEnumText(obj, value);
    case 203:
        return getTrueLength(obj, value);
    case 204:
        return getElevation(obj, value);
    case 205:
        return getSlopeAngle(obj, value);
    case 206:
        return getSystemAbbreviation(obj, value);
    case 207:
        return getSystemTypeText(obj, value);
    case 208:
        return getValue2(obj, value);
    case 209:
        return getRate1(obj, value);
    case 210:
        return getRate2(obj, value);
    default:
        return TevbQueryTevbDbBldSrvMember::getPropertyValue(obj, id, value);
    }
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getAnnotationValue(ZkDbObject* obj,
                                                                   TevScheduleValue& value) {
    return pipeReal(obj, value, &TevbDbSchematicPipe::annotationValue);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getValue1(ZkDbObject* obj,
                                                          TevScheduleValue& value) {
    return pipeReal(obj, value, &TevbDbSchematicPipe::value1);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getStyleEnumText(ZkDbObject* obj,
                                                                 TevScheduleValue& value) {
    // The empty name always takes the number branch of setEnumerationText, so a style whose code
    // is 3 shows "3".
    return withStyle<TevbDbSchematicPipeStyle, TevbDbSchematicPipe>(
        obj, [&](const TevbDbSchematicPipeStyle& style) {
            // The enumeration library names no pipe type: the code.
            setEnumerationText(value, std::string(), style.enumCode());
        });
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getTrueLength(ZkDbObject* obj,
                                                              TevScheduleValue& value) {
    const TevbDbSchematicPipe* pipe = TevbDbSchematicPipe::cast(obj);
    if (!pipe) return Zkad::eWrongObjectType;
    // Starts at zero so that the value is defined even if the call leaves it unset.
    double length = 0.0;
    pipe->getTrueLength(length);
    value.setReal(length);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getElevation(ZkDbObject* obj,
                                                             TevScheduleValue& value) {
    return pipeReal(obj, value, &TevbDbSchematicPipe::elevation);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getSlopeAngle(ZkDbObject* obj,
                                                              TevScheduleValue& value) {
    const TevbDbSchematicPipe* pipe = TevbDbSchematicPipe::cast(obj);
    if (!pipe) return Zkad::eWrongObjectType;
    // The pipe's slope is wrapped in a TevbSlope to convert it, and the true argument asks for the
    // angle form. The result must stay in grads to match the unit registered for 205; a 45 degree
    // slope, for instance, is 50 grads.
    const TevbSlope slope(pipe->slope());
    value.setReal(slope.getRatio(true));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getSystemAbbreviation(ZkDbObject* obj,
                                                                      TevScheduleValue& value) {
    // The text is set only when a system was reached. For a pipe whose system does not open, the
    // lambda is skipped and value stays as the caller passed it, with eOk returned.
    return withSystem(obj, [&](const TevbDbPlumbingSystemDef& def) {
        std::string text;
        def.getAbbreviation(text);
        value.setText(text);
    });
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getSystemTypeText(ZkDbObject* obj,
                                                                  TevScheduleValue& value) {
    return withSystem(obj, [&](const TevbDbPlumbingSystemDef& def) {
        // The name is looked up first and the code serves as the fallback: a type 12 without a
        // name would show as "12".
        setEnumerationText(value, tevbSystemTypeName(def.getSystemType()), def.getSystemType());
    });
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getValue2(ZkDbObject* obj,
                                                          TevScheduleValue& value) {
    return pipeReal(obj, value, &TevbDbSchematicPipe::value2);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getRate1(ZkDbObject* obj, TevScheduleValue& value) {
    return pipeReal(obj, value, &TevbDbSchematicPipe::rate1);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipe::getRate2(ZkDbObject* obj, TevScheduleValue& value) {
    return pipeReal(obj, value, &TevbDbSchematicPipe::rate2);
}

// ---------------------------------------------------------------------------------------------
// Fittings

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipeFitting::registerProperties() {
    TevbQueryTevbDbMvPartBase::registerProperties();
    registerRunnel(*this, kFittingProperties);
    return Zkad::eOk;
}

// 203 has no row in kFittingProperties, yet a caller that passes it gets the style's text rather
// than the base query's answer.
Zkad::ErrorStatus TevbQueryTevbDbSchematicPipeFitting::getPropertyValue(ZkDbObject* obj, int32_t id,
                                                                        TevScheduleValue& value) {
    switch (id) {
    case 200:
        return getTypeText(obj, value);
    case 201:
        return getLengthValue(obj, value);
    case 202:
        return getTextValue(obj, value);
    case 203:
        return getStyleTextValue(obj, value);
    default:
        return TevbQueryTevbDbMvPartBase::getPropertyValue(obj, id, value);
    }
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipeFitting::getTypeText(ZkDbObject* obj,
                                                                   TevScheduleValue& value) {
    // Accepts a fitting or a fitting style, so the same property can be read from either.
    return withStyle<TevbDbSchematicPipeFittingStyle, TevbDbSchematicPipeFitting>(
        obj, [&](const TevbDbSchematicPipeFittingStyle& style) {
            // The enumeration library names no plumbing fitting type (the part types of the same
            // codes are the building-service fittings' subtypes, another enumeration): the code.
            setEnumerationText(value, std::string(), style.getTypeCode());
        });
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipeFitting::getLengthValue(ZkDbObject* obj,
                                                                      TevScheduleValue& value) {
    // Calls tevbAnswerOf directly because pipeReal is bound to the pipe class.
    return tevbAnswerOf<TevbDbSchematicPipeFitting>(obj, value,
                                                    &TevbDbSchematicPipeFitting::getLengthValue);
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipeFitting::getTextValue(ZkDbObject* obj,
                                                                    TevScheduleValue& value) {
    // Only a fitting is accepted here; a style passed in its place is not tried, unlike for 200
    // and 203.
    const TevbDbSchematicPipeFitting* fitting = TevbDbSchematicPipeFitting::cast(obj);
    if (!fitting) return Zkad::eWrongObjectType;
    std::string text;
    fitting->getTextValue(text);
    value.setText(text);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbQueryTevbDbSchematicPipeFitting::getStyleTextValue(ZkDbObject* obj,
                                                                         TevScheduleValue& value) {
    return withStyle<TevbDbSchematicPipeFittingStyle, TevbDbSchematicPipeFitting>(
        obj, [&](const TevbDbSchematicPipeFittingStyle& style) {
            // This text comes from the style, whereas 202 reads the fitting's own, so the two can
            // differ for one fitting. It is copied into value before withStyle closes the style.
            std::string text;
            style.getTextValue(text);
            value.setText(text);
        });
}

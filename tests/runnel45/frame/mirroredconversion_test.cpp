// A unit conversion whose scale is mirrored (a negative x factor) converts the plumbing
// classes' stored lengths as it converts those of every other class: by the size of the
// factor, so that no length turns negative.

#include "support/mirroredconversion.h"
#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/fitting/schematicpipefitting.h"
#include "runnel45/pipe/pipestyle.h"
#include "runnel45/pipe/schematicpipe.h"
#include "runnel45/tables/sanitarytable.h"
#include "runnel45/tables/supplytable.h"
#include "loaded_module.h"

#include <gtest/gtest.h>

#include <vector>

namespace frame_mirroredconversion_test {

namespace {

double pipeElevation(const TevScaleData& data) {
    TevbDbSchematicPipe pipe;
    pipe.setElevation(1.5);
    pipe.getImpForWrite()->convertUnits(data);
    return pipe.elevation();
}

double pipeRiseElevation(const TevScaleData& data) {
    TevbDbSchematicPipe pipe;
    pipe.setRiseElevation(1.5, true);
    pipe.getImpForWrite()->convertUnits(data);
    return pipe.getRiseElevation(true);
}

double pipeStyleCrossingWidth(const TevScaleData& data) {
    TevbDbSchematicPipeStyle style;
    style.setCrossingWidth(1.5);
    style.getImpForWrite()->convertUnits(data);
    return style.crossingWidth();
}

double fittingLength(const TevScaleData& data) {
    TevbDbSchematicPipeFitting fitting;
    fitting.setLengthValue(1.5);
    fitting.getImpForWrite()->convertUnits(data);
    return fitting.getLengthValue();
}

// The style scales its length when the conversion keeps sizes (its flag clear).
double fittingStyleLength(const TevScaleData& data) {
    TevScaleData keeping = data;
    keeping.hasScale = false;
    TevbDbSchematicPipeFittingStyle style;
    style.setLengthValue(1.5);
    style.getImpForWrite()->convertUnits(keeping);
    return style.getLengthValue();
}

double sanitaryPipeSize(const TevScaleData& data) {
    TevbStackPipeRecord row;
    row.setPipeSize(1.5);
    row.convertUnits(data);
    return row.getPipeSize();
}

double supplyLength(const TevScaleData& data) {
    TevbEquivPipeLengthRecord row;
    row.setLengths({1.5});
    row.convertUnits(data);
    std::vector<double> lengths;
    row.getLengths(lengths);
    return lengths.empty() ? 0.0 : lengths.front();
}

} // namespace

TEST(RunnelMirroredConversion, EveryStoredLengthScalesByTheSizeOfTheXFactor) {
    ASSERT_NE(runnelLoadedApp(), nullptr);
    expectLengthsScaleByTheSizeOfTheXFactor({
        {"pipe elevation", pipeElevation},
        {"pipe rise elevation", pipeRiseElevation},
        {"pipe style crossing width", pipeStyleCrossingWidth},
        {"fitting length", fittingLength},
        {"fitting style length", fittingStyleLength},
        {"sanitary table pipe size", sanitaryPipeSize},
        {"supply table length", supplyLength},
    });
}

} // namespace frame_mirroredconversion_test

/*
 * Runs `vellumhost modules` once and searches the captured text for a fixed table of class lines.
 * The order of the listing does not matter, and lines outside the table are ignored, so further
 * classes can be added without breaking the test. A changed parent, DXF name or persistent id in a
 * listed line does break it.
 */
#include <gtest/gtest.h>
#include "vellum_test_paths.h"

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace modules_listing_test {

namespace {

std::string run(const std::string& command) {
    std::string output;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // When the command cannot be started, the answer is an empty string, and every expected line
    // is then reported as not found.
    if (!pipe) return output;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get()))
        output += buffer.data();
    return output;
}

} // namespace

// The module listing names every class of the straight runs with its parent, its DXF name and,
// for an implementation, its persistent id.
TEST(Vellumhost, ModulesListTheRunClassesAndTheirIds) {
    const std::string listing =
        run(std::string(VELLUM_BIN_DIR) + "/vellumhost modules 2>/dev/null");
    // The text must match the listing exactly, including the two spaces after the parent. The
    // dictionary classes at the end have neither a DXF name nor an id, so their lines stop at the
    // parent.
    const char* const lines[] = {
        "TevbDbSegment : TevbDbBuildingServiceMember  \"TEVB_SEGMENT\"",
        "TevbDbSegmentStyle : TevbDbDictRecord  \"TEVB_SEGMENT_STYLE\"",
        "TevbDbDuct : TevbDbSegment  \"TEVB_DUCT\"",
        "TevbDbPipe : TevbDbSegment  \"TEVB_PIPE\"",
        "TevbDbCableTray : TevbDbSegment  \"TEVB_CABLETRAY\"",
        "TevbDbConduit : TevbDbSegment  \"TEVB_CONDUIT\"",
        "TevbDbDuctStyle : TevbDbSegmentStyle  \"TEVB_DUCT_STYLE\"",
        "TevbDbPipeStyle : TevbDbSegmentStyle  \"TEVB_PIPE_STYLE\"",
        "TevbDbCableTrayStyle : TevbDbSegmentStyle  \"TEVB_CABLETRAY_STYLE\"",
        "TevbDbConduitStyle : TevbDbSegmentStyle  \"TEVB_CONDUIT_STYLE\"",
        "TevbDbDispPropsDuct : TevDbDispProps  \"TEVB_DISP_PROPS_DUCT\"",
        "TevbDbDispPropsDuctHaloedLine : TevDbDispProps  \"TEVB_DISP_PROPS_DUCTHALOEDLINE\"",
        "TevbDbDispPropsCableTray : TevDbDispProps  \"TEVB_DISP_PROPS_CABLETRAY\"",
        ("TevbDbDispPropsCableTrayHaloedLine : TevDbDispProps  "
         "\"TEVB_DISP_PROPS_CABLETRAYHALOEDLINE\""),
        "TevbDbDispPropsConduit : TevDbDispProps  \"TEVB_DISP_PROPS_CONDUIT\"",
        "TevbDbDispPropsConduitHaloedLine : TevDbDispProps  \"TEVB_DISP_PROPS_CONDUITHALOEDLINE\"",
        "TevbImpSegment : TevbImpBuildingServiceMember  persistent id 10017",
        "TevbImpSegmentStyle : TevbImpDictRecord  persistent id 10082",
        "TevbImpCableTray : TevbImpSegment  persistent id 10041",
        "TevbImpCableTrayStyle : TevbImpSegmentStyle  persistent id 10042",
        "TevbImpConduit : TevbImpSegment  persistent id 10050",
        "TevbImpConduitStyle : TevbImpSegmentStyle  persistent id 10051",
        "TevbImpDuct : TevbImpSegment  persistent id 10056",
        "TevbImpDuctStyle : TevbImpSegmentStyle  persistent id 10057",
        "TevbImpPipe : TevbImpSegment  persistent id 10068",
        "TevbImpPipeStyle : TevbImpSegmentStyle  persistent id 10069",
        "TevbDictDuctStyle : TevDict",
        "TevbDictPipeStyle : TevDict",
        "TevbDictCableTrayStyle : TevDict",
        "TevbDictConduitStyle : TevDict",
    };
    // The indent and the line end make each entry match up to the end of its line:
    // "TevbDictDuctStyle : TevDict" would not pass if the listing put an id after it. EXPECT lets
    // the loop go on, so one run names all the lines that are not found.
    for (const char* line : lines)
        EXPECT_NE(listing.find(std::string("    ") + line + "\n"), std::string::npos) << line;
}

} // namespace modules_listing_test

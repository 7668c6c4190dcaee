// Generated sequences of the commands a user runs on a member, for every class of the shared
// class table (properties/properties.h): each state against the member made fresh where it
// stands. PROPERTIES_COMMANDS bounds a sequence's length (8 by default); the run ends with how
// often each command ran.

#include "properties/properties.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <cstdlib>
#include <string>

namespace commands_test {

namespace {

size_t maxCommands() {
    const char* env = std::getenv("PROPERTIES_COMMANDS");
    const long n = env ? std::strtol(env, nullptr, 10) : 0;
    return n > 0 && n < 1000 ? static_cast<size_t>(n) : 8;
}

// What the sequences found that is not mended yet: the class with the cause. ctest skips them,
// naming the cause; scripts/properties runs them all (PROPERTIES_ALL=1).
struct Found {
    const char* cls;
    const char* cause;
};
const Found kFound[] = {
    {"TevbDbESpace",
     "the spaces sample made fresh in a new drawing while the drawing under test is open: its "
     "spaces take the other drawing's wall style and their append is refused (3); "
     "PropertiesFound.DISABLED_TheSampleSpacesErasedAndUnerasedAreTheSpacesMadeFresh"},
    {"TevbDbEZone", "as TevbDbESpace: the zone's spaces made fresh beside another drawing"},
    {"TevbDbSchematicSymbol",
     "the isometric riser's valve, its line mirrored and mirrored back (the valve refusing the "
     "mirror), is drawn at its line's start: PropertiesFound.AValveStaysOnItsLineMirroredAndBack"},
    {"TevbDbSchematic",
     "the riser's line, mirrored and mirrored back with the part that breaks it (the part "
     "refusing the mirror), is drawn unbroken: PropertiesFound.ARiserLineStaysBrokenByItsPart"
     "MirroredAndBack"},
};

class Sequences : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        const char* all = std::getenv("PROPERTIES_ALL");
        if (all && std::string(all) == "1") return;
        for (const Found& f : kFound)
            if (GetParam() == f.cls) GTEST_SKIP() << "found, not mended: " << f.cause;
    }
};

std::string caseName(const ::testing::TestParamInfo<std::string>& info) {
    return info.param;
}

} // namespace

TEST_P(Sequences, EachStateAnswersAsTheMemberMadeFreshThere) {
    propCommandsReached();
    EXPECT_TRUE(rc::check(GetParam() + " commands", [cls = GetParam(), n = maxCommands()] {
        propCheckCommandSequences(cls, n);
    }));
    std::string reached;
    for (const auto& [command, times] : propCommandsReached())
        reached += (reached.empty() ? "" : ", ") + command + " " + std::to_string(times);
    std::cout << GetParam() << " reached: " << (reached.empty() ? "no command" : reached)
              << std::endl;
}

INSTANTIATE_TEST_SUITE_P(EveryClass, Sequences, ::testing::ValuesIn(propGeneratedClasses()),
                         caseName);

} // namespace commands_test

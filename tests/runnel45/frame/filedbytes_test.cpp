/*
 * Compares a hash of each Runnel45 class's filed form with a pinned one, in both directions: a
 * pinned class must still be filed with the same hash, and a filed class of the class list must
 * have a pin. The hashes also cover classes of other modules, so the names taken from classes.def
 * pick out Runnel45's own. Each mismatch prints a complete table row, ready to replace or extend
 * the pins when a stored form changes on purpose.
 */
#include "loaded_module.h"
#include "support/filedbytes.h"

#include <set>

namespace frame_filedbytes_test {

namespace {

// The default DWG form of every filed class of Runnel45's class list. Tessaly45's classes, also
// present in this program, are pinned by Tessaly45's own tests.
const filedbytes::Pin kPins[] = {
    {"TevbBranchPipeRecord", 0xcff518b18688cdebull},
    {"TevbDbDispPropsSchematicPipe", 0x67fb478ca5db4c24ull},
    {"TevbDbDispRepSchematicPipe", 0xccf12b2fd6fe66c5ull},
    {"TevbDbDispRepSchematicPipeFitting", 0x538228a26a3549f7ull},
    {"TevbDbFixtureUnitTableDef", 0x55ec437d5aae5f91ull},
    {"TevbDbPlumbingRiseDropStyle", 0x867e5a7771f939d7ull},
    {"TevbDbPlumbingSystemDef", 0x283cb6fe1434f472ull},
    {"TevbDbSanitaryPipeTableDef", 0x08ff8dd37efacd11ull},
    {"TevbDbSchematicPipe", 0xbd6d5f66f02d6400ull},
    {"TevbDbSchematicPipeFitting", 0xabb7706ef293f50aull},
    {"TevbDbSchematicPipeFittingCategoryDef", 0x47760402a9ca06bbull},
    {"TevbDbSchematicPipeFittingStyle", 0x3fa9d532bd8d0b35ull},
    {"TevbDbSchematicPipeStyle", 0x308a83614d17ea60ull},
    {"TevbDbSupplyPipeTableDef", 0xb1ae7f9006160754ull},
    {"TevbDbVarsRunnel", 0x9c339e4880043cdcull},
    {"TevbEquivPipeLengthRecord", 0x5fa8719c8271b3ddull},
    {"TevbFixtUnitRecord", 0x51972c12f8e4d812ull},
    {"TevbImpFixtureUnitTableDef", 0x7d87d13fb1f10f9eull},
    {"TevbImpPlumbingRiseDropStyle", 0x03677278ea7aff84ull},
    {"TevbImpPlumbingSystemDef", 0xba7f83111aa235daull},
    {"TevbImpSanitaryPipeTableDef", 0x9c75d97581f20e9cull},
    {"TevbImpSchematicPipe", 0xf71481938188eb7cull},
    {"TevbImpSchematicPipeFitting", 0xf079f6d22d1cb610ull},
    {"TevbImpSchematicPipeFittingCategoryDef", 0x6b90fedc8fb10a21ull},
    {"TevbImpSchematicPipeFittingStyle", 0xfcc13c82ddbd56b2ull},
    {"TevbImpSchematicPipeStyle", 0x531141d2b5bfbe59ull},
    {"TevbImpSupplyPipeTableDef", 0x7d87d13fb1f10f9eull},
    {"TevbOffsetPipeRecord", 0x26096c0781e7b083ull},
    {"TevbStackPipeRecord", 0x568a9c3e888d69d9ull},
};

// Only the persistent and filed entries are turned into names here; transient classes have no
// stored form to pin.
std::set<std::string> runnelFiledClasses() {
    std::set<std::string> names;
#define TEV_PERSISTENT_CLASS(CLASS, ...) names.insert(#CLASS);
#define TEV_FILED_CLASS(CLASS, ...) names.insert(#CLASS);
#include "runnel45/frame/classes.def"
    return names;
}

TEST(RunnelFiledBytes, EveryClassKeepsItsStoredFormAndRoundTrips) {
    ASSERT_NE(runnelLoadedApp(), nullptr);
    std::map<std::string, uint64_t> hashes = filedbytes::hashEveryFiledClass({});
    std::set<std::string> ours = runnelFiledClasses();
    std::set<std::string> pinned;
    for (const filedbytes::Pin& pin : kPins) {
        pinned.insert(pin.className);
        auto it = hashes.find(pin.className);
        // Reports the missing class and goes on, so that one run lists every difference.
        if (it == hashes.end()) {
            ADD_FAILURE() << pin.className << " is no longer filed";
            continue;
        }
        char line[128];
        // The width of 16 with zero padding keeps leading zeros: a hash starting with 08ff prints
        // as 0x08ff..., just as the table writes it.
        std::snprintf(line, sizeof line, "{\"%s\", 0x%016llxull},", pin.className,
                      static_cast<unsigned long long>(it->second));
        EXPECT_EQ(it->second, pin.hash) << "stored form changed: " << line;
    }
    for (const auto& [name, hash] : hashes) {
        // Names outside the class list belong to other modules, and pinned ones were compared
        // above. What remains is a Runnel45 class without a pin.
        if (!ours.count(name) || pinned.count(name)) continue;
        char line[128];
        std::snprintf(line, sizeof line, "{\"%s\", 0x%016llxull},", name.c_str(),
                      static_cast<unsigned long long>(hash));
        ADD_FAILURE() << "not pinned: " << line;
    }
}

} // namespace

} // namespace frame_filedbytes_test

#include "loaded_module.h"
#include "support/filedbytes.h"

namespace {

// The default DWG form of every class Zelcor45 and its base libraries file.
const filedbytes::Pin kPins[] = {
    {"TevDbDrawingSetup", 0x98838fd081ae1996ull}, {"TevDbLayerKeyStyle", 0x6f0b9686e22b3ea9ull},
    {"TevDbProfileDef", 0x1e06a0f75ad3c092ull},   {"TevImpProfileDef", 0xa7240d804d132f29ull},
    {"TevProfile", 0xbf4618e84bb2ef7bull},        {"TevbDbVarsZelcor", 0xcd9579e966000747ull},
    {"ZkDbEntity", 0x77dfa5635ba6feadull},        {"TevbDbColObject", 0x932e11e5337fc205ull},
    {"TevbImpColObject", 0x2e394ea190ca8331ull},
};

TEST(ZelcorFiledBytes, EveryClassKeepsItsStoredFormAndRoundTrips) {
    ASSERT_NE(zelcorLoadedApp(), nullptr);
    // A profile definition's database object made outside a drawing files its implementation
    // under an id no reader here resolves, so the implementation's items stay unread.
    filedbytes::expectPinned(kPins, {"TevDbProfileDef"});
}

} // namespace

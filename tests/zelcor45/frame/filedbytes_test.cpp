/*
 * Compares the form in which classes are filed with values pinned in a table, so that a change to
 * what a class writes shows up as a failing test. The table pairs class names with 64-bit values,
 * and the single test hands it whole to the shared pin checker after making sure that the module
 * is initialised. A class is found by its name, so renaming one breaks its row even when its data
 * stays the same. The second argument names the class whose implementation items are expected to
 * stay unread.
 */
#include "loaded_module.h"
#include "support/filedbytes.h"

namespace {

// The default DWG form of every class Zelcor45 and its base libraries file.
const filedbytes::Pin kPins[] = {
    {"TevDbClassification", 0x97ede94f30bf7202ull},
    {"TevDbClassificationLink", 0x71f72abd3141b969ull},
    {"TevDbDrawingSetup", 0x98838fd081ae1996ull},
    {"TevDbLayerKeyStyle", 0x6f0b9686e22b3ea9ull},
    {"TevDbProfileDef", 0x1e06a0f75ad3c092ull},
    {"TevImpProfileDef", 0xa7240d804d132f29ull},
    {"TevProfile", 0xbf4618e84bb2ef7bull},
    {"TevbDbVarsZelcor", 0xcd9579e966000747ull},
    {"ZkDbEntity", 0x77dfa5635ba6feadull},
    {"TevbDbColObject", 0x932e11e5337fc205ull},
    {"TevbImpColObject", 0x2e394ea190ca8331ull},
    {"TevbDbColConCoincident", 0x555ae87a9c7c5cdcull},
    {"TevbDbColConConcentric", 0x451f5464ec67c85bull},
    {"TevbDbColConEqualRadius", 0x74c87dc7dad8785bull},
    {"TevbDbColConNormal", 0xb7a9237d1d8f3c87ull},
    {"TevbDbColConParallel", 0xfd0aeb14536870b4ull},
    {"TevbDbColConPerpendicular", 0xc7432d5d4e86ed40ull},
    {"TevbDbColConstraint", 0x073f5951b665aeb1ull},
    {"TevbDbColDimDistance", 0xb75a5ac476850300ull},
    {"TevbDbColDimension", 0xb2ca1e9dccea453dull},
    {"TevbDbColGeometry", 0xc2680725c7c07da2ull},
    {"TevbDbColLine2d", 0xa6d7c80a1e855eb0ull},
    {"TevbDbColPoint2d", 0x17159f3b79ae3ff3ull},
    {"TevbDbColWorkPlane", 0x2d70803bd6bb0284ull},
    {"TevbDbColWorkPlaneLimit", 0x95bcddb9b3aa1257ull},
    {"TevbImpColConCoincident", 0x5df7e7779200e4ffull},
    {"TevbImpColConConcentric", 0x8211ad72a66eb373ull},
    {"TevbImpColConEqualRadius", 0xf5c3a61563d6ad35ull},
    {"TevbImpColConNormal", 0xc58a928d6ceeec63ull},
    {"TevbImpColConParallel", 0x1644029e0042a1ddull},
    {"TevbImpColConPerpendicular", 0x994640f7df8e3486ull},
    {"TevbImpColConstraint", 0x820d6eca811536b6ull},
    {"TevbImpColDimDistance", 0x747554c753a31da5ull},
    {"TevbImpColDimension", 0x2499c8f3ac87566eull},
    {"TevbImpColGeometry", 0xf5dcfc09d2319cf4ull},
    {"TevbImpColLine2d", 0xcd0868fbc0c693b5ull},
    {"TevbImpColPoint2d", 0x7d1497ea01da3491ull},
    {"TevbImpColWorkPlane", 0x43dabf1ec5c3cd55ull},
    {"TevbImpColWorkPlaneLimit", 0x3b5010405e23c6ebull},
    {"TevbDbColParameter", 0x107184f8ed03b76eull},
    {"TevbImpColParameter", 0xd0f0200db90599fbull},
    {"TevbDbColConEqualDistance", 0xf899d871594874d1ull},
    {"TevbDbColConMidpoint", 0xebbe7b788e9d2133ull},
    {"TevbDbColConSymmetric", 0x93425e45b155ca64ull},
    {"TevbDbColConTangent", 0x1f8c2ea00611d352ull},
    {"TevbDbColDimAngle", 0xb1bcb2b0e4128494ull},
    {"TevbImpColConEqualDistance", 0xdd7c34fdc6cdea64ull},
    {"TevbImpColConMidpoint", 0x8732c023f615aa92ull},
    {"TevbImpColConSymmetric", 0x84193e351061ca79ull},
    {"TevbImpColConTangent", 0xfa49759c6130ced2ull},
    {"TevbImpColDimAngle", 0x2a9a9e7cb5a4bf41ull},
    {"TevbDbColCircArc2d", 0xa95b33e5b846e726ull},
    {"TevbDbColEllipArc2d", 0xb71b1fbb21d7f1e2ull},
    {"TevbImpColCircArc2d", 0x9b9a40b2ea4fe917ull},
    {"TevbImpColEllipArc2d", 0x96d72cf08ee5ef7eull},
    {"TevbDbColDimDiameter", 0x8fe0e7b1ea994089ull},
    {"TevbDbColDimMajorRadius", 0x0c665a30ec2d2329ull},
    {"TevbDbColDimMinorRadius", 0x01811a87b66b0035ull},
    {"TevbDbColDimRadius", 0x391c53ac3822b67eull},
    {"TevbImpColDimDiameter", 0xc9c7179a2a9c100aull},
    {"TevbImpColDimMajorRadius", 0x920085c28c182683ull},
    {"TevbImpColDimMinorRadius", 0xee07ebd6e73c6832ull},
    {"TevbImpColDimRadius", 0x9b3f45aa8a2e384full},
    {"TevbDbColProfile", 0xfebbf733f1945cc2ull},
    {"TevbImpColProfile", 0xe1da322223416e44ull},
    {"TevbDbColModExtrusion", 0x07035a0490e8e362ull},
    {"TevbDbColModifier", 0x87baadcfd7c07806ull},
    {"TevbImpColModExtrusion", 0xcf5455a6a5ce5742ull},
    {"TevbImpColModifier", 0xb78f675dd40c6824ull},
};

// When a row fails, look first for a changed order, type or default among the fields that the
// class files. Replacing the pinned value makes the test pass again but does nothing for drawings
// already saved in the earlier form, so do it only when the new form is intended and the old one
// can still be read.
TEST(ZelcorFiledBytes, EveryClassKeepsItsStoredFormAndRoundTrips) {
    // The call does more than fetch a pointer: it initialises the module if no earlier test has
    // done so, and the check has to precede the pins because they are looked up by class name. A
    // null result ends the test here, in place of a failure for row after row.
    ASSERT_NE(zelcorLoadedApp(), nullptr);
    // A profile definition's database object made outside a drawing files its implementation
    // under an id no reader here resolves, so the implementation's items stay unread.
    filedbytes::expectPinned(kPins, {"TevDbProfileDef"});
}

} // namespace

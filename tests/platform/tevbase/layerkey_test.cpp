/*
 * Checks how numbers and lengths become text, how a drawing's setup survives a save, and how layer
 * keys pick the layer an entity goes on. The general and fixed formats take snprintf as their
 * reference, over hand-picked edge values and then seeded random ones. The setup and layer key
 * tests change objects through pointers opened for write, then ask free functions for the result.
 * The setup also names the style in which tevApplyLayerKey looks up its key, so an unknown style
 * name makes that lookup fail.
 */
#include "tevbase/drawingsetup.h"
#include "tevbase/layerkey.h"
#include "tevbase/lengthformat.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/drawingfile.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace layerkey_test {

// Modes 1 to 5 give scientific, decimal, feet with decimal inches, feet with fractional inches,
// and plain fractions; mode 9 falls back to fixed decimals. In the fractional modes precision is a
// power of two: 4 means sixteenths, so 0.1875 is 3/16, and 12.5 has 8/16 reduced to 1/2. Rounding
// must carry into the feet: 11.99 to the nearest quarter is 12, shown as 1'-0" and not as 0'-12".
TEST(LengthFormat, EachUnitModeFormatsAsTheHostShowsIt) {
    struct Case {
        double value;
        int mode;
        int precision;
        const char* want;
    } cases[] = {
        {12.0, 1, 2, "1.20E+01"},         {12.345, 2, 2, "12.35"},    {-0.5, 2, 3, "-0.500"},
        {18.5, 3, 2, "1'-6.50\""},        {18.5, 4, 4, "1'-6 1/2\""}, {11.99, 4, 2, "1'-0\""},
        {-24.0625, 4, 4, "-2'-0 1/16\""}, {12.0, 5, 4, "12"},         {12.5, 5, 4, "12 1/2"},
        {0.1875, 5, 4, "3/16"},           {0.01, 5, 4, "0"},          {3.0, 9, 1, "3.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tevFormatLength(c.value, c.mode, c.precision), c.want)
            << c.value << " mode " << c.mode;
}

// Fixed decimals are what "%.*f" writes, whole: halves, negative zero, huge values (once cut
// at 63 characters, so that 1e58 showed as a number 1e55 times smaller), infinities and NaN.
TEST(LengthFormat, FixedDecimalsAreWhatPrintfWrites) {
    // 0.125, 0.375 and 2.5 are exact in binary, so they are true ties at precision 2 or 0, while
    // 12.345 is not exact and rounds by its stored value.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.125,
                                  0.375,
                                  2.5,
                                  -2.5,
                                  1e-7,
                                  -1e-7,
                                  0.00005,
                                  12.345,
                                  1e15,
                                  1e20,
                                  1e58,
                                  1e70,
                                  -1e80,
                                  1e300,
                                  5e-324,
                                  123.456789,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(51);
    std::uniform_real_distribution<double> exponent(-8, 12), mantissa(-10, 10);
    for (int i = 0; i < 2000; ++i)
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
    for (double v : values) {
        for (int precision : {0, 2, 4, 6, 8}) {
            // The longest text here is 1e300 with 8 decimals: 301 digits, a point and 8 more make
            // 310 characters, which fit with the terminator.
            char expected[400];
            std::snprintf(expected, sizeof expected, "%.*f", precision, v);
            EXPECT_EQ(tevFormatFixed(v, precision), expected) << v << " " << precision;
            EXPECT_EQ(tevFormatLength(v, 2, precision), expected) << v << " " << precision;
        }
    }
    // 1e58 has 59 digits, and the point and 8 decimals bring it to 68 characters; -1e300 is a sign
    // and 301 digits, hence 302.
    EXPECT_GT(tevFormatFixed(1e58, 8).size(), 63u);
    EXPECT_EQ(tevFormatFixed(-1e300, 0).size(), 302u);
}

// Listings print numbers through tevAppendGeneral where they printed "%.6g": the characters
// must not change, at the edges of the two notations, in rounding up to a new digit, at the
// limits of the doubles, and for any bit pattern at all.
TEST(LengthFormat, AGeneralNumberIsWhatSixDigitPrintfWrites) {
    // %g turns to exponent form when the rounded decimal exponent is below -4 or at least 6: 1e-4
    // prints as 0.0001 but 1e-5 as 1e-05, and 999999.5 rounds up to seven digits and so prints as
    // 1e+06.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.1,
                                  1.0 / 3.0,
                                  1e-4,
                                  9.999995e-5,
                                  1e-5,
                                  -1e-5,
                                  99999.95,
                                  999999.0,
                                  999999.5,
                                  9999995.0,
                                  1e6,
                                  123456.0,
                                  1234567.0,
                                  0.000123456789,
                                  2.5,
                                  0.5,
                                  1.5e-7,
                                  1e15,
                                  1e16,
                                  1e21,
                                  1e100,
                                  -1e-100,
                                  1e300,
                                  1.7976931348623157e308,
                                  2.2250738585072014e-308,
                                  5e-324,
                                  -5e-324,
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN(),
                                  -std::numeric_limits<double>::quiet_NaN()};
    std::mt19937_64 random(52);
    std::uniform_real_distribution<double> exponent(-8, 12), mantissa(-10, 10);
    for (int i = 0; i < 2000; ++i) {
        values.push_back(mantissa(random) * std::pow(10.0, exponent(random)));
        // Rounded to fewer digits than shown, as coordinates usually are.
        values.push_back(std::round(values.back() * 1000.0) / 1000.0);
        // A raw 64-bit pattern can be a subnormal, an infinity or a NaN with an odd payload, which
        // scaling a mantissa does not reach; memcpy reinterprets it without breaking the aliasing
        // rules.
        const uint64_t bits = random();
        double any;
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    for (double v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.6g", v);
        // The prefix shows that tevAppendGeneral adds to the string and keeps what it held.
        std::string text = "x=";
        tevAppendGeneral(text, v);
        EXPECT_EQ(text, std::string("x=") + expected) << v;
    }
}

TEST(DrawingSetup, FilesItsFieldsAndRefusesBadModes) {
    ZkDbDatabase db;
    // Asked before this test creates a setup, these two give the defaults, 2 and 4.
    EXPECT_EQ(tevDrawingLinearUnits(&db), 2);
    EXPECT_EQ(tevDrawingVersionCode(&db), 4);
    {
        // The inner block ends the write access before the drawing is saved.
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        EXPECT_EQ(setup->setLinearUnits(6), Zkad::eInvalidInput);
        EXPECT_EQ(setup->setLinearPrecision(9), Zkad::eInvalidInput);
        setup->setLinearUnits(4);
        setup->setLinearPrecision(3);
        setup->setVersionCode(5);
        setup->setUnitCode(30);
        setup->setLayerKeyStyleName("Site");
    }
    std::string path = ::testing::TempDir() + "drawingsetup.vdwg";
    ASSERT_EQ(zkdbSaveDrawingFile(&db, path), Zkad::eOk);
    // Reading into a second database shows that the values come from the file and not from the
    // objects still in memory.
    std::unique_ptr<ZkDbDatabase> reopened;
    TevDbDrawingSetup::desc();
    ASSERT_EQ(zkdbOpenDrawingFile(path, reopened), Zkad::eOk);
    EXPECT_EQ(tevDrawingLinearUnits(reopened.get()), 4);
    EXPECT_EQ(tevDrawingLinearPrecision(reopened.get()), 3);
    EXPECT_EQ(tevDrawingVersionCode(reopened.get()), 5);
    int code = 0;
    EXPECT_TRUE(tevDrawingUnitCode(reopened.get(), code));
    EXPECT_EQ(code, 30);
    std::remove(path.c_str());
}

namespace {
// Appending hands the new entity to model space but leaves it open, so it is closed here;
// otherwise the caller could not open the id for write.
ZkDbObjectId addEntity(ZkDbDatabase& db) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
    auto* ent = new ZkDbEntity;
    ZkDbObjectId id;
    ms->appendZkDbEntity(id, ent);
    ent->close();
    return id;
}
} // namespace

TEST(LayerKeys, TheStandardStyleExistsOnceAndNamesLayersWithFilledPlaceholders) {
    ZkDbDatabase db;
    ZkDbObjectId dict = tevEnsureLayerKeyStyles(&db);
    EXPECT_EQ(tevEnsureLayerKeyStyles(&db), dict);
    ZkDbObjectPointer<TevDbLayerKeyStyle> style(tevCurrentLayerKeyStyleId(&db), ZkDb::kForWrite);
    ASSERT_TRUE(style);
    std::string layer;
    EXPECT_EQ(style->getLayerKey("duct", layer), Zkad::eOk); // keys ignore case
    EXPECT_EQ(layer, "M-Duct");
    // {Status} takes the override New- although that is filed under status, and {Suffix} has no
    // override and becomes empty: M- + New- + Return gives M-New-Return.
    style->setLayerKey("RETURN", "M-{Status}Return{Suffix}");
    style->setOverride("status", "New-");
    EXPECT_EQ(style->layerNameFor("Return", layer), Zkad::eOk);
    EXPECT_EQ(layer, "M-New-Return");
    EXPECT_EQ(style->setOverride("STATUS", "Old-"), Zkad::eOk);
    EXPECT_EQ(style->overrides().size(), 1u); // the same key, whatever its case
    EXPECT_EQ(style->removeOverride("Status"), Zkad::eOk);
    EXPECT_EQ(style->removeOverride("Status"), Zkad::eKeyNotFound);
    EXPECT_EQ(style->getLayerKey("NOPE", layer), Zkad::eKeyNotFound);
}

TEST(LayerKeys, ApplyingAKeyPutsTheEntityOnItsLayerAndMakesTheLayer) {
    ZkDbDatabase db;
    ZkDbObjectId id = addEntity(db);
    ZkDbObjectPointer<ZkDbEntity> ent(id, ZkDb::kForWrite);
    EXPECT_EQ(tevApplyLayerKey(ent.object(), "PIPE"), Zkad::eOk);
    EXPECT_EQ(ent->layer(), "P-Pipe");
    ZkDbObjectPointer<ZkDbLayerTable> layers(db.layerTableId(), ZkDb::kForRead);
    EXPECT_TRUE(layers->has("P-Pipe"));
    // The layer table is closed before the loop, since applying further keys can add layers to it.
    layers.close();
    // Every building-services family's default key is in the standard style.
    for (const char* key : {"CABLETRAY", "CONDUIT", "DEVICE", "DUCT", "DUCTCUSTOMFITTING",
                            "DUCTFITTING", "DUCTFLEX", "MVPART", "PANEL", "PIPE",
                            "PIPECUSTOMFITTING", "PIPEFITTING", "PIPEFLEX", "SCHEMATIC", "WIRE"})
        EXPECT_EQ(tevApplyLayerKey(ent.object(), key), Zkad::eOk) << key;
    // The loop ends with WIRE, so this puts the entity back on P-Pipe, the layer that the last
    // check expects to find unchanged.
    EXPECT_EQ(tevApplyLayerKey(ent.object(), "PIPE"), Zkad::eOk);
    struct Case {
        ZkDbObject* obj;
        const char* key;
        Zkad::ErrorStatus want;
    } cases[] = {
        {nullptr, "PIPE", Zkad::eNoInputObject},
        {ent.object(), "", Zkad::eEmptyLayerKey},
        {ent.object(), "NOSUCHKEY", Zkad::eKeyNotFound},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tevApplyLayerKey(c.obj, c.key), c.want) << c.key;
    ZkDbDictionary notAnEntity;
    EXPECT_EQ(tevApplyLayerKey(&notAnEntity, "PIPE"), Zkad::eWrongObjectType);
    // A drawing whose setup names a style it lacks applies nothing.
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(&db, true), ZkDb::kForWrite);
    // DUCT is in the standard style, so the failure comes from the style name alone: there is no
    // fallback to the standard style, and the entity keeps P-Pipe. The setup is closed first so
    // that the lookup can open it.
    setup->setLayerKeyStyleName("Missing");
    setup.close();
    EXPECT_EQ(tevApplyLayerKey(ent.object(), "DUCT"), Zkad::eKeyNotFound);
    EXPECT_EQ(ent->layer(), "P-Pipe");
}

} // namespace layerkey_test

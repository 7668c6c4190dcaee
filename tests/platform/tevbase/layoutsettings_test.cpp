/*
 * Checks the layout scale that a drawing keeps in a settings object made on demand. Without that
 * object the scale reads as 1.0, and both the setter and the reader refuse zero, negative and NaN
 * values.
 */
#include "tevbase/layoutsettings.h"

#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace layoutsettings_test {

TEST(LayoutSettings, ScaleIsOneUntilTheDrawingHasSettings) {
    ZkDbDatabase db;
    EXPECT_EQ(tevLayoutScale(nullptr), 1.0);
    EXPECT_EQ(tevLayoutScale(&db), 1.0);
    EXPECT_TRUE(tevLayoutSettingsId(&db, false).isNull());
    const ZkDbObjectId id = tevLayoutSettingsId(&db, true);
    ASSERT_FALSE(id.isNull());
    // Asking again with true returns the object already made, so repeated calls do not pile up
    // settings in the drawing.
    EXPECT_EQ(tevLayoutSettingsId(&db, true), id);
    {
        ZkDbObjectPointer<TevDbLayoutSettings> settings(id, ZkDb::kForWrite);
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->setLayoutScale(48.0), Zkad::eOk);
    }
    EXPECT_EQ(tevLayoutScale(&db), 48.0);
}

TEST(LayoutSettings, RefusesScalesThatCannotSizeAGap) {
    TevDbLayoutSettings settings;
    for (double bad : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(settings.setLayoutScale(bad), Zkad::eInvalidInput) << bad;
        EXPECT_EQ(settings.layoutScale(), 1.0);
    }
}

TEST(LayoutSettings, ReadsBackItsScaleAndRefusesABadStoredOne) {
    TevDbLayoutSettings out;
    ASSERT_EQ(out.setLayoutScale(2.5), Zkad::eOk);
    ZkDbDwgFiler f(ZkDb::kCopyFiler);
    ASSERT_EQ(out.dwgOutFields(&f), Zkad::eOk);
    f.rewind();
    TevDbLayoutSettings in;
    ASSERT_EQ(in.dwgInFields(&f), Zkad::eOk);
    EXPECT_EQ(in.layoutScale(), 2.5);

    for (double stored : {0.0, -1.0, std::nan("")}) {
        ZkDbDwgFiler bad(ZkDb::kCopyFiler);
        TevDbLayoutSettings plain;
        // The setter would refuse these values, so the stream is built by hand: the base class
        // fields first, then the raw double where the scale is read. After eFilerError the scale
        // is still 1.0.
        ASSERT_EQ(plain.ZkDbObject::dwgOutFields(&bad), Zkad::eOk);
        bad.writeDouble(stored);
        bad.rewind();
        TevDbLayoutSettings read;
        EXPECT_EQ(read.dwgInFields(&bad), Zkad::eFilerError) << stored;
        EXPECT_EQ(read.layoutScale(), 1.0);
    }
}

} // namespace layoutsettings_test

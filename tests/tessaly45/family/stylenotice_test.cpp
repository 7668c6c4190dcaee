/*
 * Checks how a changed profile definition marks the styles that use it as modified. The first test
 * hands the notice straight to an open style, so only the style's own reaction is tried. The
 * second changes a profile in a drawing with a graph reactor in place and lets the notice find its
 * way to the styles. Both depend on clearing the modified flags after set-up and before the
 * change, because only then does a set flag prove that the notice arrived.
 */
#include "tessaly45/family/familysupport.h"

#include "support/drawing.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/flex/multisegmentstyle.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "tevbase/notices.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"

#include <gtest/gtest.h>

namespace family_stylenotice_test {

namespace {

// Opens for read, so that looking does not itself count as a change. A failed open is recorded as
// a test failure and answers false.
template <class T> bool modified(const ZkDbObjectId& id) {
    T* obj = nullptr;
    EXPECT_EQ(T::openAndCast(obj, id, ZkDb::kForRead), Zkad::eOk);
    const bool is = obj && obj->isModified();
    if (obj) obj->close();
    return is;
}

// A failed ASSERT leaves only this helper, not the calling test, which then goes on with the flag
// as it was.
template <class T> void clearModified(const ZkDbObjectId& id) {
    T* obj = nullptr;
    ASSERT_EQ(T::openAndCast(obj, id, ZkDb::kForWrite), Zkad::eOk);
    obj->clearModified();
    obj->close();
}

} // namespace

// The notice itself: a changed profile definition marks a style open for read modified and
// leaves its open one for read; another kind, or another sender, leaves it alone.
TEST(StyleNotices, AChangedProfileMarksTheStyleAndKeepsItsOpen) {
    TestDrawing drawing;
    const ZkDbObjectId profile = drawing.add(new TevbDbProfileDef);
    const ZkDbObjectId other = drawing.add(new TevbDbMultiSegmentStyle);
    const ZkDbObjectId style = drawing.add(new TevbDbMultiSegmentStyle);
    // Both senders stay open for read through the whole loop, because the cases hold their raw
    // pointers; they are closed only after the last case.
    ZkDbObject* sender = nullptr;
    ZkDbObject* stranger = nullptr;
    ASSERT_EQ(zkdbOpenObject(sender, profile, ZkDb::kForRead), Zkad::eOk);
    ASSERT_EQ(zkdbOpenObject(stranger, other, ZkDb::kForRead), Zkad::eOk);
    struct Case {
        const char* what;
        ZkDbObject* from;
        int kind;
        bool marked;
    };
    for (const Case& c : {Case{"changed profile", sender, kTevNoticeChanged, true},
                          Case{"erased profile", sender, kTevNoticeErased, false},
                          Case{"changed style", stranger, kTevNoticeChanged, false}}) {
        SCOPED_TRACE(c.what);
        // Clears the mark left by the previous case. It opens the style for write itself, so it
        // has to come before the open for read below.
        clearModified<TevbDbMultiSegmentStyle>(style);
        TevbDbMultiSegmentStyle* open = nullptr;
        ASSERT_EQ(TevbDbMultiSegmentStyle::openAndCast(open, style, ZkDb::kForRead), Zkad::eOk);
        open->notifyRelated(c.from, c.kind, 0);
        EXPECT_EQ(open->isModified(), c.marked);
        EXPECT_FALSE(open->isWriteEnabled());
        open->close();
    }
    sender->close();
    stranger->close();
}

// In a drawing, a profile definition that closes changed reaches the styles that hold it (a
// multi-segment style's record, a symbol style's connector), found through the reference
// index; a style that does not hold it hears nothing.
TEST(StyleNotices, AChangedProfileReachesTheStylesHoldingIt) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    // Made before any object is added and in scope until the end, so it is present both for the
    // adds and for the close that sends the change.
    TevbRgGraphDatabaseReactor reactor(db);
    const ZkDbObjectId profile = drawing.add(new TevbDbProfileDef);
    auto* chainStyle = new TevbDbMultiSegmentStyle;
    ASSERT_EQ(chainStyle->setStartProfileIdAt(profile, 0), Zkad::eOk);
    const ZkDbObjectId chain = drawing.add(chainStyle);
    auto* symbolStyle = new TevbDbSchematicSymbolStyle;
    auto* connector = new TevbMvPartConnector;
    ASSERT_EQ(connector->setProfileId(profile), Zkad::eOk);
    ASSERT_EQ(symbolStyle->addConnector(connector), Zkad::eOk);
    const ZkDbObjectId symbol = drawing.add(symbolStyle);
    const ZkDbObjectId bystander = drawing.add(new TevbDbMultiSegmentStyle);

    // Building and adding the styles may already have marked them, so the flags are cleared last,
    // just before the profile changes.
    clearModified<TevbDbMultiSegmentStyle>(chain);
    clearModified<TevbDbSchematicSymbolStyle>(symbol);
    clearModified<TevbDbMultiSegmentStyle>(bystander);
    TevbDbProfileDef* def = nullptr;
    ASSERT_EQ(TevbDbProfileDef::openAndCast(def, profile, ZkDb::kForWrite), Zkad::eOk);
    // Marks the profile changed without altering its data; the styles are looked at only after the
    // close.
    def->recordModified();
    def->close();
    EXPECT_TRUE(modified<TevbDbMultiSegmentStyle>(chain));
    EXPECT_TRUE(modified<TevbDbSchematicSymbolStyle>(symbol));
    // The bystander has the same class as the chain style and lacks only the profile, so the
    // difference comes from the reference and not from the class.
    EXPECT_FALSE(modified<TevbDbMultiSegmentStyle>(bystander));
}

} // namespace family_stylenotice_test

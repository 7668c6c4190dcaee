// The custom segment block record, and the pipe display properties that hold such records.

#include "tessaly45/family/customblock.h"
#include "tessaly45/family/runprops.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/base/strings.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace family_customblock_test {

namespace {

template <class T> std::unique_ptr<T> fresh() {
    return std::unique_ptr<T>(static_cast<T*>(T::create()));
}

} // namespace

// A null block is refused and the old one kept.
TEST(CustomSegmentBlock, NullBlockIsRefused) {
    TestDrawing d;
    const ZkDbObjectId block = d.addBlock("VALVE");
    TevbCustomSegmentBlock record;
    ASSERT_EQ(record.setBlockId(block), Zkad::eOk);
    EXPECT_EQ(record.setBlockId(ZkDbObjectId()), Zkad::eNullObjectId);
    EXPECT_EQ(record.getBlockId(), block);
}

// The three-way settings clear their pair and set the bit of the value; other values leave the
// pair clear; the Boolean bits are independent.
TEST(CustomSegmentBlock, ThreeWaySettingsUseTheirBitPairs) {
    TevbCustomSegmentBlock record;
    struct Case {
        Zkad::ErrorStatus (TevbCustomSegmentBlock::*set)(int);
        int (TevbCustomSegmentBlock::*get)() const;
        int value;
        uint16_t bits;
        int back;
    } cases[] = {
        {&TevbCustomSegmentBlock::setPositionAlongRun, &TevbCustomSegmentBlock::getPositionAlongRun,
         1, 0x0080, 1},
        {&TevbCustomSegmentBlock::setPositionAlongRun, &TevbCustomSegmentBlock::getPositionAlongRun,
         2, 0x0040, 2},
        {&TevbCustomSegmentBlock::setPositionAlongRun, &TevbCustomSegmentBlock::getPositionAlongRun,
         0, 0x0000, 0},
        {&TevbCustomSegmentBlock::setPositionAlongRun, &TevbCustomSegmentBlock::getPositionAlongRun,
         9, 0x0000, 0},
        {&TevbCustomSegmentBlock::setLateralJustification,
         &TevbCustomSegmentBlock::getLateralJustification, 3, 0x0100, 3},
        {&TevbCustomSegmentBlock::setLateralJustification,
         &TevbCustomSegmentBlock::getLateralJustification, 4, 0x0200, 4},
        {&TevbCustomSegmentBlock::setLateralJustification,
         &TevbCustomSegmentBlock::getLateralJustification, 2, 0x0000, 2},
        {&TevbCustomSegmentBlock::setVerticalJustification,
         &TevbCustomSegmentBlock::getVerticalJustification, 7, 0x0400, 7},
        {&TevbCustomSegmentBlock::setVerticalJustification,
         &TevbCustomSegmentBlock::getVerticalJustification, 5, 0x0800, 5},
        {&TevbCustomSegmentBlock::setVerticalJustification,
         &TevbCustomSegmentBlock::getVerticalJustification, 6, 0x0000, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ((record.*c.set)(c.value), Zkad::eOk);
        EXPECT_EQ(record.flags() & 0x0FC0, c.bits);
        EXPECT_EQ((record.*c.get)(), c.back);
        EXPECT_EQ((record.*c.set)(0), Zkad::eOk);
        EXPECT_EQ((record.*c.set)(c.value == 6 ? 6 : 0), Zkad::eOk);
    }
    ASSERT_EQ(record.setRepeated(true), Zkad::eOk);
    ASSERT_EQ(record.setMirroredY(true), Zkad::eOk);
    EXPECT_EQ(record.flags(), 0x2010);
    EXPECT_TRUE(record.drawData().flags & TevbCustomSegmentBlockData::kRepeat);
}

// A record with every field set comes back the same through the DWG filers and the DXF copy
// filer, inside pipe display properties.
TEST(CustomSegmentBlock, RoundTripsInPipePropertiesThroughDwgAndDxf) {
    TestDrawing d;
    const ZkDbObjectId block = d.addBlock("HANGER");
    auto* props = new TevbDbDispPropsPipe;
    auto* record = new TevbCustomSegmentBlock;
    ASSERT_EQ(record->setBlockId(block), Zkad::eOk);
    ASSERT_EQ(record->setFitToLength(true), Zkad::eOk);
    ASSERT_EQ(record->setLateralJustification(4), Zkad::eOk);
    ASSERT_EQ(record->setOffset(ZkGeVector3d(1, 2, 3)), Zkad::eOk);
    ASSERT_EQ(record->setStartMargin(4.5), Zkad::eOk);
    ASSERT_EQ(record->setEndMargin(5.5), Zkad::eOk);
    ASSERT_EQ(record->setSpacing(6.5), Zkad::eOk);
    ASSERT_EQ(props->appendCustomSegmentBlock(record), Zkad::eOk);
    const ZkDbObjectId id = d.addToNamedObjects("PIPE PROPS", props);
    const std::vector<uint8_t> bytes = dwgBytesOf(id);
    ZkDbObjectPointer<TevbDbDispPropsPipe> open(id, ZkDb::kForRead);
    ASSERT_TRUE(open);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler, ZkDb::kUndoFiler})
        EXPECT_TRUE(givesBack(dwgRoundTrip(*open.object(), type), bytes)) << type;
    EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*open.object()), bytes));
    // The listing names the block.
    std::vector<std::string> names;
    std::vector<const TevDispComp*> components;
    open->listComponents(nullptr, names, components);
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names.back(), "HANGER");
}

// DXF: a record without group 170 reads as version 45, and a group of another record ends it
// and is left for the next reader.
TEST(CustomSegmentBlock, DxfWithoutVersionAndWithAForeignGroup) {
    TestDrawing d;
    TevbCustomSegmentBlock record;
    ASSERT_EQ(record.setSpacing(2.0), Zkad::eOk);
    ZkDbDxfFiler out(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(record.dxfOutFields(&out), Zkad::eOk);
    ZkDbDxfFiler in(ZkDb::kCopyFiler, d.get());
    bool mine = false;
    for (const ZkDbDxfItem& item : out.items()) {
        if (item.groupCode == 100) mine = item.text == "TevbCustomSegmentBlock";
        if (mine && item.groupCode == 170) continue;
        in.writeItem(item);
    }
    ZkDbDxfItem foreign;
    foreign.groupCode = 1;
    foreign.text = "NEXT";
    in.writeItem(foreign);
    in.rewind();
    TevbCustomSegmentBlock back;
    back.setObjectVersion(30);
    ASSERT_EQ(back.dxfInFields(&in), Zkad::eOk);
    EXPECT_EQ(back.objectVersion(), 45);
    EXPECT_EQ(back.getSpacing(), 2.0);
    ZkDbDxfItem next;
    ASSERT_EQ(in.readItem(&next), Zkad::eOk);
    EXPECT_EQ(next.text, "NEXT");
}

// Pipe display properties of version 30 stored five components: after reading they have six,
// the sixth a default rise and drop component, and their custom blocks unchanged.
TEST(PipeDisplayProps, Version30GainsADefaultSixthComponent) {
    TestDrawing d;
    for (bool dxf : {false, true}) {
        SCOPED_TRACE(dxf ? "DXF" : "DWG");
        auto old = fresh<TevbDbDispPropsPipe>();
        TevImpDispProps* imp = old->propsForWrite();
        imp->component(0)->setColor(5);
        ASSERT_EQ(imp->getDisplayComponents().removeAt(5), Zkad::eOk);
        ASSERT_EQ(old->appendCustomSegmentBlock(new TevbCustomSegmentBlock), Zkad::eOk);
        auto back = fresh<TevbDbDispPropsPipe>();
        if (!dxf) {
            ZkDbDwgFiler out(ZkDb::kFileFiler, d.get());
            ASSERT_EQ(old->dwgOutFields(&out), Zkad::eOk);
            const std::vector<size_t> words = int16ItemsHolding(out.bytes(), 45);
            ASSERT_FALSE(words.empty());
            // The pipe properties' own version word is the first after the base's level.
            ZkDbDwgFiler base(ZkDb::kFileFiler, d.get());
            ASSERT_EQ(old->TevDbDispProps::dwgOutFields(&base), Zkad::eOk);
            const size_t before = int16ItemsHolding(base.bytes(), 45).size();
            ASSERT_LT(before, words.size());
            const size_t word = words[before];
            ASSERT_EQ(readDwgBytes(*back, withInt16Item(out.bytes(), word, 30), ZkDb::kFileFiler,
                                   d.get()),
                      Zkad::eOk);
        } else {
            ZkDbDxfFiler out(ZkDb::kCopyFiler, d.get());
            ASSERT_EQ(old->dxfOutFields(&out), Zkad::eOk);
            ZkDbDxfFiler in(ZkDb::kCopyFiler, d.get());
            bool mine = false;
            for (ZkDbDxfItem item : out.items()) {
                if (mine && item.groupCode == 170) {
                    item.integer = 30;
                    mine = false;
                }
                if (item.groupCode == 100) mine = item.text == "TevbDbDispPropsPipe";
                in.writeItem(item);
            }
            in.rewind();
            ASSERT_EQ(back->dxfInFields(&in), Zkad::eOk);
        }
        EXPECT_EQ(back->objectVersion(), 30);
        ASSERT_EQ(back->numComponents(), 6);
        EXPECT_EQ(back->component(0)->color(), 5);
        EXPECT_EQ(back->component(5)->name(), tevLoadString(tevbResourceModule(), 465));
        EXPECT_EQ(back->customSegmentBlockCount(), 1);
    }
}

// The audit reports a block that does not open as a block of the drawing with why it does not,
// and answers that: 16 for no block, 46 for an object that is no block; a block that opens
// passes. (A block of another drawing, which the audit answers with 35, no longer comes in: the
// append refuses it.)
TEST(CustomSegmentBlock, AuditAnswersWhyTheBlockDoesNotOpen) {
    TestDrawing d;
    TestDrawing other;
    const ZkDbObjectId hanger = d.addBlock("HANGER");
    const ZkDbObjectId line = d.appendToModelSpace(new ZkDbLine);
    const ZkDbObjectId foreign = other.addBlock("FOREIGN");
    struct Case {
        const char* what;
        ZkDbObjectId block;
        Zkad::ErrorStatus status;
    } cases[] = {
        {"no block", ZkDbObjectId(), Zkad::eNullObjectId},
        {"a line", line, Zkad::eWrongObjectType},
        {"a block", hanger, Zkad::eOk},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* props = new TevbDbDispPropsDuct;
        auto* record = new TevbCustomSegmentBlock;
        if (!c.block.isNull()) ASSERT_EQ(record->setBlockId(c.block), Zkad::eOk);
        ASSERT_EQ(props->appendCustomSegmentBlock(record), Zkad::eOk);
        const ZkDbObjectId id = d.addToNamedObjects("PROPS " + std::to_string(n++), props);
        ZkDbObjectPointer<TevbDbDispPropsDuct> open(id, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        auto* held = const_cast<TevbCustomSegmentBlock*>(
            TevbCustomSegmentBlock::cast(open->customSegmentBlocks().at(0)));
        ASSERT_NE(held, nullptr);
        TevAuditInfo check(false);
        EXPECT_EQ(held->audit(&check), c.status);
        EXPECT_EQ(check.numErrors(), c.status == Zkad::eOk ? 0 : 1);
        if (c.status != Zkad::eOk) {
            ASSERT_EQ(check.reports().size(), 1u);
            EXPECT_EQ(check.reports()[0].statusText, Zkad::errorStatusText(c.status));
        }
    }
    // A record holding a block of another drawing does not come into the drawing: the append of
    // its display properties is refused (3) and they stay the caller's.
    auto props = std::make_unique<TevbDbDispPropsDuct>();
    auto* record = new TevbCustomSegmentBlock;
    ASSERT_EQ(record->setBlockId(foreign), Zkad::eOk) << "in no drawing yet";
    ASSERT_EQ(props->appendCustomSegmentBlock(record), Zkad::eOk);
    ZkDbObjectPointer<ZkDbDictionary> named(d.db().namedObjectsDictionaryId(), ZkDb::kForWrite);
    ASSERT_TRUE(named);
    ZkDbObjectId id;
    const Zkad::ErrorStatus es = named->setAt("PROPS FOREIGN", props.get(), id);
    if (es == Zkad::eOk) props.release()->close();
    EXPECT_EQ(es, Zkad::eInvalidInput);
}

} // namespace family_customblock_test

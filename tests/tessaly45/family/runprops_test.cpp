#include "tessaly45/family/runprops.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/family/customblock.h"
#include "tevbase/impobj.h"
#include "tevdisplay/disprep.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace family_runprops_test {

namespace {

std::string text(int id) {
    return tevLoadString(tevbResourceModule(), id);
}

std::vector<std::string> texts(std::initializer_list<int> ids) {
    std::vector<std::string> out;
    for (int id : ids)
        out.push_back(text(id));
    return out;
}

template <class Props> std::unique_ptr<Props> fresh() {
    return std::unique_ptr<Props>(static_cast<Props*>(Props::create()));
}

// A representation class registered by name only, for the listing's choice of the hatch.
ZkRxClass* repClassNamed(const char* name) {
    static std::vector<std::unique_ptr<ZkRxClass>> made;
    made.push_back(
        std::make_unique<ZkRxClass>(name, TevDbDispRep::desc(), 0, 0, 0, nullptr, "", ""));
    return made.back().get();
}

// The names of a listing.
std::vector<std::string> listed(const TevbDbDispPropsRun& props, const ZkRxClass* repClass) {
    std::vector<std::string> names;
    std::vector<const TevDispComp*> components;
    props.listComponents(repClass, names, components);
    EXPECT_EQ(names.size(), components.size());
    for (const TevDispComp* c : components)
        EXPECT_NE(c, nullptr);
    return names;
}

} // namespace

// Each class makes its components in index order, named by the module's strings, and only
// the duct classes a hatch.
TEST(RunDisplayProps, NewPropertiesHoldTheirComponentsInIndexOrder) {
    struct Case {
        std::unique_ptr<TevbDbDispPropsRun> props;
        std::vector<int> names;
        bool hatch;
        int firstVersion;
    };
    Case cases[] = {
        {fresh<TevbDbDispPropsDuct>(), {457, 455, 449, 452, 461, 463, 465}, true, 30},
        {fresh<TevbDbDispPropsDuctHaloedLine>(),
         {457, 458, 455, 456, 449, 450, 452, 453, 461, 462, 463, 464, 465},
         true,
         33},
        {fresh<TevbDbDispPropsCableTray>(), {451, 455, 449, 452, 465}, false, 30},
        {fresh<TevbDbDispPropsCableTrayHaloedLine>(),
         {457, 458, 455, 456, 449, 452, 453, 465},
         false,
         33},
        {fresh<TevbDbDispPropsConduit>(), {454, 455, 452, 465}, false, 30},
        {fresh<TevbDbDispPropsConduitHaloedLine>(), {457, 458, 455, 456, 452, 453, 465}, false, 33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.props->isA()->name());
        EXPECT_EQ(c.props->getFirstVersion(), c.firstVersion);
        EXPECT_EQ(c.props->getCurrentVersion(), 45);
        ASSERT_EQ(c.props->numComponents(), static_cast<int32_t>(c.names.size()));
        for (size_t i = 0; i < c.names.size(); ++i) {
            const TevDispComp* comp = c.props->component(static_cast<int32_t>(i));
            ASSERT_NE(TevDispCompEnt::cast(comp), nullptr);
            EXPECT_EQ(comp->name(), text(c.names[i]));
            EXPECT_TRUE(comp->isVisible());
        }
        EXPECT_EQ(c.props->component(static_cast<int32_t>(c.names.size())), nullptr);
        EXPECT_EQ(c.props->getHatchComponent() != nullptr, c.hatch);
        EXPECT_EQ(c.props->customSegmentBlockCount(), 0);
        EXPECT_EQ(c.props->customSegmentBlocks().name(), "TEVB_CUSTOM_SEGMENT_BLOCKS");
    }
    auto duct = fresh<TevbDbDispPropsDuct>();
    EXPECT_EQ(duct->getComponent6(), duct->component(6));
    EXPECT_EQ(duct->getHatchComponent()->name(), text(460));
}

TEST(RunDisplayProps, AnEmptyHatchListAnswersNoHatchComponent) {
    auto duct = fresh<TevbDbDispPropsDuct>();
    ASSERT_EQ(duct->propsForWrite()->getHatchComponents().removeAll(), Zkad::eOk);
    EXPECT_EQ(duct->getHatchComponent(), nullptr);
}

// The hatch is listed after the centreline only for the duct's 2-line kinds (exactly those
// classes), after the hidden centreline only for its haloed-line kinds; custom blocks follow.
TEST(RunDisplayProps, ListingPutsTheHatchWhereTheRepresentationDrawsIt) {
    auto duct = fresh<TevbDbDispPropsDuct>();
    auto haloed = fresh<TevbDbDispPropsDuctHaloedLine>();
    auto tray = fresh<TevbDbDispPropsCableTray>();
    const std::vector<std::string> plain = texts({457, 455, 449, 452, 461, 463, 465});
    const std::vector<std::string> withHatch = texts({457, 455, 449, 452, 460, 461, 463, 465});
    EXPECT_EQ(listed(*duct, repClassNamed("TevbDbDispRepDuct1Line")), plain);
    EXPECT_EQ(listed(*duct, repClassNamed("TevbDbDispRepDuctModel")), plain);
    EXPECT_EQ(listed(*duct, nullptr), plain);
    EXPECT_EQ(listed(*duct, repClassNamed("TevbDbDispRepDuct2Line")), withHatch);
    EXPECT_EQ(listed(*duct, repClassNamed("TevbDbDispRepDuctFlex2Line")), withHatch);
    EXPECT_EQ(listed(*haloed, repClassNamed("TevbDbDispRepDuctHaloedLine")),
              texts({457, 458, 455, 456, 449, 450, 452, 453, 460, 461, 462, 463, 464, 465}));
    EXPECT_EQ(listed(*haloed, repClassNamed("TevbDbDispRepDuct2Line")).size(), 13u);
    EXPECT_EQ(listed(*tray, repClassNamed("TevbDbDispRepDuct2Line")),
              texts({451, 455, 449, 452, 465}));

    // A custom block whose block is missing is listed, under the default text.
    ASSERT_EQ(duct->appendCustomSegmentBlock(new TevDispCompEnt), Zkad::eOk);
    const std::vector<std::string> names = listed(*duct, nullptr);
    ASSERT_EQ(names.size(), plain.size() + 1);
    EXPECT_FALSE(names.back().empty());
}

TEST(RunDisplayProps, CustomSegmentBlockListTakesAndRemovesRecords) {
    auto tray = fresh<TevbDbDispPropsCableTray>();
    EXPECT_EQ(tray->appendCustomSegmentBlock(nullptr), Zkad::eNullObjectPointer);
    ASSERT_EQ(tray->appendCustomSegmentBlock(new TevDispCompEnt), Zkad::eOk);
    EXPECT_EQ(tray->customSegmentBlockCount(), 1);
    EXPECT_EQ(tray->removeCustomSegmentBlock(1), Zkad::eInvalidIndex);
    EXPECT_EQ(tray->removeCustomSegmentBlock(-1), Zkad::eInvalidIndex);
    EXPECT_EQ(tray->removeCustomSegmentBlock(0), Zkad::eOk);
    EXPECT_EQ(tray->customSegmentBlockCount(), 0);
}

TEST(RunDisplayProps, RoundTripThroughDwgAndDxfKeepsListsAndChanges) {
    TestDrawing d;
    auto* duct = new TevbDbDispPropsDuct;
    duct->propsForWrite()->component(3)->setVisible(false);
    duct->propsForWrite()->hatchComponent(0)->setPatternName("ANSI31");
    ASSERT_EQ(duct->appendCustomSegmentBlock(new TevDispCompEnt), Zkad::eOk);
    const ZkDbObjectId id = d.addToNamedObjects("DUCT PROPS", duct);
    const std::vector<uint8_t> bytes = dwgBytesOf(id);
    ZkDbObjectPointer<TevbDbDispPropsDuct> open(id, ZkDb::kForRead);
    ASSERT_TRUE(open);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler, ZkDb::kUndoFiler})
        EXPECT_TRUE(givesBack(dwgRoundTrip(*open.object(), type), bytes))
            << ::testing::PrintToString(dwgItemTexts(bytes));
    EXPECT_TRUE(givesBack(dxfCopyRoundTrip(*open.object()), bytes));
}

namespace {

// The DWG form of run properties written item by item in the stored layout: the base's level
// (no lists in it), the version word, the custom segment blocks, the display components and,
// when asked, the hatch list.
template <class Props>
std::vector<uint8_t> storedLayout(TestDrawing& d, Props& props, int16_t version, bool hatch) {
    ZkDbDwgFiler out(ZkDb::kFileFiler, d.get());
    EXPECT_EQ(props.TevDbDispProps::dwgOutFields(&out), Zkad::eOk);
    out.writeInt16(version);
    EXPECT_EQ(props.customSegmentBlocks().dwgOutFields(&out), Zkad::eOk);
    const TevImpDispProps* imp = props.propsForRead();
    EXPECT_EQ(imp->getDisplayComponents().dwgOutFields(&out), Zkad::eOk);
    if (hatch) EXPECT_EQ(imp->getHatchComponents().dwgOutFields(&out), Zkad::eOk);
    return out.bytes();
}

// Duct properties as an older drawing would hold them: a hatch of its own (which an older
// object never filed: the stream holds no hatch list) and a coloured body component, with the
// run properties' version word 44.
template <class Props> std::unique_ptr<Props> oldDuctProps(TestDrawing& d, bool dxf) {
    auto props = fresh<Props>();
    props->propsForWrite()->hatchComponent(0)->setPatternName("ANSI31");
    props->propsForWrite()->hatchComponent(0)->setPatternAngle(0.7);
    props->propsForWrite()->component(0)->setColor(5);
    auto back = fresh<Props>();
    if (!dxf) {
        EXPECT_EQ(
            readDwgBytes(*back, storedLayout(d, *props, 44, false), ZkDb::kFileFiler, d.get()),
            Zkad::eOk);
        return back;
    }
    ZkDbDxfFiler out(ZkDb::kCopyFiler, d.get());
    EXPECT_EQ(props->dxfOutFields(&out), Zkad::eOk);
    ZkDbDxfFiler in(ZkDb::kCopyFiler, d.get());
    bool mine = false, patched = false;
    for (ZkDbDxfItem item : out.items()) {
        if (mine && item.groupCode == 170) {
            item.integer = 44;
            patched = true;
            mine = false;
        }
        if (item.groupCode == 100) mine = item.text == Props::desc()->name();
        in.writeItem(item);
    }
    EXPECT_TRUE(patched);
    in.rewind();
    EXPECT_EQ(back->dxfInFields(&in), Zkad::eOk);
    return back;
}

template <class Props> void expectOneDefaultHatch(TestDrawing& d, bool dxf) {
    SCOPED_TRACE(std::string(Props::desc()->name()) + (dxf ? " in DXF" : " in DWG"));
    std::unique_ptr<Props> back = oldDuctProps<Props>(d, dxf);
    EXPECT_EQ(back->objectVersion(), 44);
    const TevImpDispProps* imp = back->propsForRead();
    ASSERT_EQ(imp->getHatchComponents().count(), 1);
    const TevDispCompHatch* hatch = back->getHatchComponent();
    ASSERT_NE(hatch, nullptr);
    EXPECT_EQ(hatch->patternName(), TevDispCompHatch().patternName());
    EXPECT_EQ(hatch->patternAngle(), 0.0);
    EXPECT_EQ(hatch->name(), text(kTevbHatchComponentName));
    // The body component is an entity component: it keeps what was read.
    ASSERT_NE(TevDispCompEnt::cast(back->component(0)), nullptr);
    EXPECT_EQ(back->component(0)->color(), 5);
}

} // namespace

TEST(RunDisplayProps, OlderDuctPropertiesGetOneDefaultHatch) {
    TestDrawing d;
    for (bool dxf : {false, true}) {
        expectOneDefaultHatch<TevbDbDispPropsDuct>(d, dxf);
        expectOneDefaultHatch<TevbDbDispPropsDuctHaloedLine>(d, dxf);
    }
}

// Current duct properties keep the hatch they filed; the other families file none of their own.
TEST(RunDisplayProps, CurrentPropertiesKeepTheirHatchAndOthersHaveNone) {
    TestDrawing d;
    auto duct = fresh<TevbDbDispPropsDuct>();
    duct->propsForWrite()->hatchComponent(0)->setPatternName("ANSI31");
    ZkDbDwgFiler out(ZkDb::kFileFiler, d.get());
    ASSERT_EQ(duct->dwgOutFields(&out), Zkad::eOk);
    auto back = fresh<TevbDbDispPropsDuct>();
    ASSERT_EQ(readDwgBytes(*back, out.bytes(), ZkDb::kFileFiler, d.get()), Zkad::eOk);
    ASSERT_NE(back->getHatchComponent(), nullptr);
    EXPECT_EQ(back->getHatchComponent()->patternName(), "ANSI31");

    std::unique_ptr<TevbDbDispPropsRun> others[] = {fresh<TevbDbDispPropsCableTray>(),
                                                    fresh<TevbDbDispPropsConduitHaloedLine>()};
    for (const auto& other : others) {
        ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
        ASSERT_EQ(other->dxfOutFields(&dxf), Zkad::eOk);
        for (const ZkDbDxfItem& item : dxf.items())
            EXPECT_NE(item.text, "{TEV_DISPLAY_COMPONENTS_HATCH") << other->isA()->name();
    }
}

TEST(RunDisplayProps, DxfFileFilerIsRefused) {
    TestDrawing d;
    auto conduit = fresh<TevbDbDispPropsConduit>();
    ZkDbDxfFiler out(ZkDb::kFileFiler, d.get());
    EXPECT_EQ(conduit->dxfOutFields(&out), static_cast<Zkad::ErrorStatus>(1));
    EXPECT_TRUE(out.items().empty());
    ZkDbDxfFiler in(ZkDb::kFileFiler, d.get());
    EXPECT_EQ(conduit->dxfInFields(&in), Zkad::eWrongSubclassMarker);
}

// A stream cut short anywhere is refused, whatever part of the object it ends in (the base's
// lists, the version word, the custom block list).
TEST(RunDisplayProps, ACutStreamIsRefused) {
    TestDrawing d;
    auto duct = fresh<TevbDbDispPropsDuct>();
    ASSERT_EQ(duct->appendCustomSegmentBlock(new TevDispCompEnt), Zkad::eOk);
    ZkDbDwgFiler out(ZkDb::kFileFiler, d.get());
    ASSERT_EQ(duct->dwgOutFields(&out), Zkad::eOk);
    const std::vector<uint8_t> bytes = out.bytes();
    for (size_t n = 0; n < bytes.size(); ++n) {
        auto back = fresh<TevbDbDispPropsDuct>();
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        EXPECT_NE(readDwgBytes(*back, cut, ZkDb::kFileFiler, d.get()), Zkad::eOk) << n;
    }
}

// What the run properties store, item by item: the base's level, version word 45, the custom
// segment blocks, the display components, the hatch list (duct classes only). A stream written
// so by hand reads and gives back the same bytes.
TEST(RunDisplayProps, TheStoredLayoutPutsTheListsAfterTheVersionWord) {
    TestDrawing d;
    auto duct = fresh<TevbDbDispPropsDuct>();
    duct->propsForWrite()->component(2)->setColor(3);
    duct->propsForWrite()->hatchComponent(0)->setPatternName("ANSI31");
    ASSERT_EQ(duct->appendCustomSegmentBlock(new TevDispCompEnt), Zkad::eOk);
    const std::vector<uint8_t> stored = storedLayout(d, *duct, 45, true);
    ZkDbDwgFiler out(ZkDb::kFileFiler, d.get());
    ASSERT_EQ(duct->dwgOutFields(&out), Zkad::eOk);
    EXPECT_EQ(out.bytes(), stored) << ::testing::PrintToString(dwgItemTexts(out.bytes()));
    auto back = fresh<TevbDbDispPropsDuct>();
    ASSERT_EQ(readDwgBytes(*back, stored, ZkDb::kFileFiler, d.get()), Zkad::eOk);
    EXPECT_EQ(back->component(2)->color(), 3);
    EXPECT_EQ(back->getHatchComponent()->patternName(), "ANSI31");
    EXPECT_EQ(back->customSegmentBlockCount(), 1);

    // A class without a hatch stores none, and reads its own layout.
    auto tray = fresh<TevbDbDispPropsCableTray>();
    tray->propsForWrite()->component(4)->setVisible(false);
    const std::vector<uint8_t> trayStored = storedLayout(d, *tray, 45, false);
    ZkDbDwgFiler trayOut(ZkDb::kFileFiler, d.get());
    ASSERT_EQ(tray->dwgOutFields(&trayOut), Zkad::eOk);
    EXPECT_EQ(trayOut.bytes(), trayStored);
    auto trayBack = fresh<TevbDbDispPropsCableTray>();
    ASSERT_EQ(readDwgBytes(*trayBack, trayStored, ZkDb::kFileFiler, d.get()), Zkad::eOk);
    EXPECT_FALSE(trayBack->component(4)->isVisible());

    // DXF: the display components, the custom segment blocks, the hatch list after the
    // properties' own subclass marker and version.
    ZkDbDxfFiler dxf(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(duct->dxfOutFields(&dxf), Zkad::eOk);
    std::vector<std::string> lists;
    bool mine = false;
    for (const ZkDbDxfItem& item : dxf.items()) {
        if (item.groupCode == 100) mine = mine || item.text == "TevbDbDispPropsDuct";
        if (!item.text.empty() && item.text[0] == '{') {
            EXPECT_TRUE(mine) << item.text << " before the properties' subclass marker";
            lists.push_back(item.text);
        }
    }
    const std::vector<std::string> expected{
        "{TEV_DISPLAY_COMPONENTS", "{TEVB_CUSTOM_SEGMENT_BLOCKS", "{TEV_DISPLAY_COMPONENTS_HATCH"};
    EXPECT_EQ(lists, expected);
}

// What run properties stored before their lists moved (the display components and the hatch
// list in the base's level, the custom segment blocks alone after the version word) still
// reads, in DWG and in DXF, into the same object.
TEST(RunDisplayProps, TheEarlierLayoutStillReads) {
    TestDrawing d;
    auto duct = fresh<TevbDbDispPropsDuctHaloedLine>();
    duct->propsForWrite()->component(12)->setColor(6);
    duct->propsForWrite()->hatchComponent(0)->setPatternName("ANSI37");
    ASSERT_EQ(duct->appendCustomSegmentBlock(new TevDispCompEnt), Zkad::eOk);
    ZkDbDwgFiler current(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(duct->dwgOutFields(&current), Zkad::eOk);

    duct->propsForWrite()->setListsFiledByOwner(false);
    ZkDbDwgFiler earlier(ZkDb::kFileFiler, d.get());
    ASSERT_EQ(duct->TevDbDispProps::dwgOutFields(&earlier), Zkad::eOk);
    ASSERT_EQ(tevbDwgOutCustomBlocks(&earlier, duct->customSegmentBlocks()), Zkad::eOk);
    ZkDbDxfFiler earlierDxf(ZkDb::kCopyFiler, d.get());
    ASSERT_EQ(duct->TevDbDispProps::dxfOutFields(&earlierDxf), Zkad::eOk);
    ASSERT_EQ(tevbDxfOutCustomBlocks(&earlierDxf, duct->isA(), duct->customSegmentBlocks()),
              Zkad::eOk);
    duct->propsForWrite()->setListsFiledByOwner(true);

    for (bool dxf : {false, true}) {
        SCOPED_TRACE(dxf ? "DXF" : "DWG");
        auto back = fresh<TevbDbDispPropsDuctHaloedLine>();
        if (dxf) {
            earlierDxf.rewind();
            ASSERT_EQ(back->dxfInFields(&earlierDxf), Zkad::eOk);
        } else {
            ASSERT_EQ(readDwgBytes(*back, earlier.bytes(), ZkDb::kFileFiler, d.get()), Zkad::eOk);
        }
        EXPECT_EQ(back->component(12)->color(), 6);
        EXPECT_EQ(back->getHatchComponent()->patternName(), "ANSI37");
        EXPECT_EQ(back->customSegmentBlockCount(), 1);
        EXPECT_EQ(back->propsForRead()->getDisplayComponents().count(), 13);
        // Written again, it takes the stored layout.
        ZkDbDwgFiler again(ZkDb::kCopyFiler, d.get());
        ASSERT_EQ(back->dwgOutFields(&again), Zkad::eOk);
        EXPECT_EQ(again.bytes(), current.bytes());
    }
}

// A drawing holding run properties in the stored layout is saved and opened again.
TEST(RunDisplayProps, ADrawingOfStoredPropertiesOpens) {
    TestDrawing d;
    auto* duct = new TevbDbDispPropsDuct;
    duct->propsForWrite()->component(6)->setVisible(false);
    duct->propsForWrite()->hatchComponent(0)->setPatternName("ANSI31");
    ASSERT_EQ(duct->appendCustomSegmentBlock(new TevDispCompEnt), Zkad::eOk);
    const ZkDbObjectId id = d.addToNamedObjects("DUCT PROPS", duct);
    auto* conduit = new TevbDbDispPropsConduit;
    conduit->propsForWrite()->component(3)->setColor(2);
    const ZkDbObjectId conduitId = d.addToNamedObjects("CONDUIT PROPS", conduit);
    EXPECT_TRUE(givesBack(drawingFileRoundTrip(id), dwgBytesOf(id)));
    EXPECT_TRUE(givesBack(drawingFileRoundTrip(conduitId), dwgBytesOf(conduitId)));
}

// A custom segment block whose block is gone is reported; fixing, the audit forgets the block
// and takes the entry, left empty, out of the list. One that names a block stays.
TEST(RunDisplayProps, AuditTakesOutEmptyCustomSegmentBlocks) {
    TestDrawing d;
    const ZkDbObjectId hanger = d.addBlock("HANGER");
    auto* duct = new TevbDbDispPropsDuct;
    ASSERT_EQ(duct->appendCustomSegmentBlock(new TevbCustomSegmentBlock), Zkad::eOk);
    auto* named = new TevbCustomSegmentBlock;
    ASSERT_EQ(named->setBlockId(hanger), Zkad::eOk);
    ASSERT_EQ(duct->appendCustomSegmentBlock(named), Zkad::eOk);
    const ZkDbObjectId id = d.addToNamedObjects("DUCT PROPS", duct);
    ZkDbObjectPointer<TevbDbDispPropsDuct> open(id, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    // The answer is why the block does not open: there is none (16).
    TevAuditInfo check(false);
    EXPECT_EQ(open->audit(&check), Zkad::eNullObjectId);
    EXPECT_EQ(check.numErrors(), 1);
    EXPECT_EQ(open->customSegmentBlockCount(), 2);
    TevAuditInfo fix(true);
    EXPECT_EQ(open->audit(&fix), Zkad::eNullObjectId);
    EXPECT_EQ(fix.numFixes(), 1);
    ASSERT_EQ(open->customSegmentBlockCount(), 1);
    const auto* left = TevbCustomSegmentBlock::cast(open->customSegmentBlocks().at(0));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->getBlockId(), hanger);
    TevAuditInfo again(true);
    EXPECT_EQ(open->audit(&again), Zkad::eOk);
    EXPECT_EQ(again.numErrors(), 0);
}

// Pipe properties audit their custom segment blocks the same way (the block that is gone is
// reported and, fixing, forgotten) but keep every entry and answer 0; the blocks are handed
// out by index as custom segment blocks.
TEST(RunDisplayProps, PipePropertiesKeepTheirCustomSegmentBlocksAndAnswerZero) {
    TestDrawing d;
    const ZkDbObjectId hanger = d.addBlock("HANGER");
    auto* pipe = new TevbDbDispPropsPipe;
    ASSERT_EQ(pipe->appendCustomSegmentBlock(new TevbCustomSegmentBlock), Zkad::eOk);
    auto* named = new TevbCustomSegmentBlock;
    ASSERT_EQ(named->setBlockId(hanger), Zkad::eOk);
    ASSERT_EQ(pipe->appendCustomSegmentBlock(named), Zkad::eOk);
    ASSERT_EQ(pipe->appendCustomSegmentBlock(new TevDispCompEnt), Zkad::eOk);
    const ZkDbObjectId id = d.addToNamedObjects("PIPE PROPS", pipe);
    ZkDbObjectPointer<TevbDbDispPropsPipe> open(id, ZkDb::kForWrite);
    ASSERT_TRUE(open);
    ASSERT_NE(open->getCustomSegmentBlock(1), nullptr);
    EXPECT_EQ(open->getCustomSegmentBlock(1)->getBlockId(), hanger);
    EXPECT_NE(open->getCustomSegmentBlock(0), nullptr);
    EXPECT_EQ(open->getCustomSegmentBlock(2), nullptr); // no custom segment block
    EXPECT_EQ(open->getCustomSegmentBlock(3), nullptr);
    EXPECT_EQ(open->getCustomSegmentBlock(-1), nullptr);

    TevAuditInfo check(false);
    EXPECT_EQ(open->audit(&check), Zkad::eOk);
    EXPECT_EQ(check.numErrors(), 1);
    TevAuditInfo fix(true);
    EXPECT_EQ(open->audit(&fix), Zkad::eOk);
    EXPECT_EQ(fix.numFixes(), 1);
    EXPECT_EQ(open->customSegmentBlockCount(), 3);
    ASSERT_NE(open->getCustomSegmentBlock(0), nullptr);
    EXPECT_TRUE(open->getCustomSegmentBlock(0)->getBlockId().isNull());
    EXPECT_EQ(open->getCustomSegmentBlock(1)->getBlockId(), hanger);
}

} // namespace family_runprops_test

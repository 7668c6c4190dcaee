#include "tessaly45/family/runprops.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/base/strings.h"
#include "tevdisplay/disprep.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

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

// Duct properties as an older drawing would hold them: a hatch of its own (which an older
// object never filed) and a coloured body component, with the run properties' version word
// (the last one of the stream) set to 44.
template <class Props> std::unique_ptr<Props> oldDuctProps(TestDrawing& d, bool dxf) {
    auto props = fresh<Props>();
    props->propsForWrite()->hatchComponent(0)->setPatternName("ANSI31");
    props->propsForWrite()->hatchComponent(0)->setPatternAngle(0.7);
    props->propsForWrite()->component(0)->setColor(5);
    auto back = fresh<Props>();
    if (!dxf) {
        ZkDbDwgFiler out(ZkDb::kFileFiler, d.get());
        EXPECT_EQ(props->dwgOutFields(&out), Zkad::eOk);
        const std::vector<size_t> words = int16ItemsHolding(out.bytes(), 45);
        EXPECT_FALSE(words.empty());
        EXPECT_EQ(readDwgBytes(*back, withInt16Item(out.bytes(), words.back(), 44),
                               ZkDb::kFileFiler, d.get()),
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

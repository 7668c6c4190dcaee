#pragma once

// Display properties that file their component list at their own level and no hatch list, but
// whose stored objects carry an empty hatch list: written inside the base library's level with
// the components (the oldest layout), or after the components at their own level. Every stored
// form reads into a fresh object, which files the current layout again.

#include "support/ownedlists.h"
#include "tevdisplay/dispprops.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <memory>

namespace hatchless {

// props: an object of the class with component 1 coloured 6; fresh(): a new object of the class;
// head(filer) / headDxf(filer): the own level's DWG items / DXF groups before the lists.
// ownLevelHatchesStored: whether objects were also stored with the hatch list at the own level.
template <class Base, class Props, class Fresh, class Head, class HeadDxf>
void expectNoHatchListAndTheStoredLayoutsRead(Props& props, Fresh fresh, Head head, HeadDxf headDxf,
                                              bool ownLevelHatchesStored) {
    TevImpDispProps* imp = TevImpDispProps::cast(props.imp());
    ASSERT_NE(imp, nullptr);
    ASSERT_FALSE(imp->hasHatchList());

    // The current layout: the components after the own level's head, nothing after them.
    ZkDbDwgFiler current(ZkDb::kFileFiler, nullptr);
    ownedlists::expectCurrentLayout<Base>(props, head, current);
    if (::testing::Test::HasFatalFailure()) return;
    ZkDbDxfFiler currentDxf(ZkDb::kCopyFiler, nullptr);
    ASSERT_EQ(props.dxfOutFields(&currentDxf), Zkad::eOk);
    currentDxf.rewind();
    ZkDbDxfItem item;
    while (currentDxf.readItem(&item) == Zkad::eOk)
        EXPECT_FALSE(imp->isHatchListStart(item));

    // The stored layouts, with the empty hatch list of the time.
    imp->setHasHatchList(true);
    ZkDbDwgFiler ownLevel(ZkDb::kFileFiler, nullptr);
    ASSERT_EQ(props.dwgOutFields(&ownLevel), Zkad::eOk);
    ZkDbDxfFiler ownLevelDxf(ZkDb::kCopyFiler, nullptr);
    ASSERT_EQ(props.dxfOutFields(&ownLevelDxf), Zkad::eOk);
    imp->setListsFiledByOwner(false);
    ZkDbDwgFiler baseLevel(ZkDb::kFileFiler, nullptr);
    ASSERT_EQ(props.Base::dwgOutFields(&baseLevel), Zkad::eOk);
    head(baseLevel);
    ZkDbDxfFiler baseLevelDxf(ZkDb::kCopyFiler, nullptr);
    ASSERT_EQ(props.Base::dxfOutFields(&baseLevelDxf), Zkad::eOk);
    headDxf(baseLevelDxf);
    imp->setListsFiledByOwner(true);
    imp->setHasHatchList(false);

    struct Dwg {
        const char* name;
        ZkDbDwgFiler* filer;
    };
    for (const Dwg& d : {Dwg{"current layout", &current}, Dwg{"base level", &baseLevel},
                         Dwg{"own level with hatches", &ownLevel}}) {
        if (d.filer == &ownLevel && !ownLevelHatchesStored) continue;
        SCOPED_TRACE(d.name);
        d.filer->rewind();
        ownedlists::expectReadsBack<Props>(
            *imp, fresh, [&d](Props& back) { return back.dwgInFields(d.filer); },
            [&d] { return d.filer->atEnd(); }, current.bytes());
    }
    struct Dxf {
        const char* name;
        ZkDbDxfFiler* filer;
    };
    for (const Dxf& d :
         {Dxf{"current DXF layout", &currentDxf}, Dxf{"base level DXF", &baseLevelDxf},
          Dxf{"own level with hatches DXF", &ownLevelDxf}}) {
        if (d.filer == &ownLevelDxf && !ownLevelHatchesStored) continue;
        SCOPED_TRACE(d.name);
        d.filer->rewind();
        ownedlists::expectReadsBack<Props>(
            *imp, fresh, [&d](Props& back) { return back.dxfInFields(d.filer); },
            [&d] { return d.filer->atEndOfObject(); }, current.bytes());
    }
}

// The same for properties with custom segment blocks (none here) after their version word, stored
// with the hatch list at their own level too: BlocksOut(filer, class, blocks) writes the DXF head
// (the marker, the version group and the blocks: tevbDxfOutCustomBlocks).
template <class Base, class Props, class BlocksOut>
void expectNoHatchListAfterTheCustomBlocks(BlocksOut blocksOut) {
    Props props;
    TevImpDispProps::cast(props.imp())->component(1)->setColor(6);
    const TevNamedCollection blocks{"TEVB_CUSTOM_SEGMENT_BLOCKS"};
    expectNoHatchListAndTheStoredLayoutsRead<Base>(
        props, [] { return std::make_unique<Props>(); },
        [&blocks](ZkDbDwgFiler& f) {
            f.writeInt16(45);
            ASSERT_EQ(blocks.dwgOutFields(&f), Zkad::eOk);
        },
        [&](ZkDbDxfFiler& f) { ASSERT_EQ(blocksOut(&f, props.isA(), blocks), Zkad::eOk); }, true);
}

} // namespace hatchless

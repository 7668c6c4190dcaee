#pragma once

// The layouts of display properties whose lists are filed at their own level
// (tessaly45/family/ownedlists.h): the current one, Base's level with no lists, then the own
// level's head (its version word and what it files before the lists), then the lists; and the
// one written before, the lists inside Base's level, then the own level's head. Both read into
// a fresh object, which files the current layout again.

#include "tevbase/collection.h"
#include "tevdisplay/dispprops.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ownedlists {

// Reads one stored form (read(back) answers the reader's status; atEnd() whether it read all)
// into a new object from fresh(): it holds as many components as `want`, component 1 coloured 6,
// and files `current` again.
template <class Props, class Fresh, class Read, class AtEnd>
void expectReadsBack(const TevImpDispProps& want, Fresh fresh, Read read, AtEnd atEnd,
                     const std::vector<uint8_t>& current) {
    std::unique_ptr<Props> back = fresh();
    ASSERT_EQ(read(*back), Zkad::eOk);
    EXPECT_TRUE(atEnd());
    const TevImpDispProps* got = TevImpDispProps::cast(back->imp());
    ASSERT_EQ(got->getDisplayComponents().count(), want.getDisplayComponents().count());
    EXPECT_EQ(got->component(1)->color(), 6);
    ZkDbDwgFiler again(ZkDb::kFileFiler, nullptr);
    ASSERT_EQ(back->dwgOutFields(&again), Zkad::eOk);
    EXPECT_EQ(again.bytes(), current);
}

// Files props into `current` and checks it is the current layout: Base's level with no lists,
// head(filer) (the own level's DWG items before the lists), the components, the hatches when
// the class has them.
template <class Base, class Props, class Head>
void expectCurrentLayout(Props& props, Head head, ZkDbDwgFiler& current) {
    const TevImpDispProps* imp = TevImpDispProps::cast(props.imp());
    ASSERT_NE(imp, nullptr);
    ASSERT_TRUE(imp->listsFiledByOwner());
    ASSERT_EQ(props.dwgOutFields(&current), Zkad::eOk);
    ZkDbDwgFiler expected(ZkDb::kFileFiler, nullptr);
    ASSERT_EQ(props.Base::dwgOutFields(&expected), Zkad::eOk);
    head(expected);
    ASSERT_EQ(imp->getDisplayComponents().dwgOutFields(&expected), Zkad::eOk);
    if (imp->hasHatchList()) {
        ASSERT_EQ(imp->getHatchComponents().dwgOutFields(&expected), Zkad::eOk);
    }
    EXPECT_EQ(current.bytes(), expected.bytes());
}

// props: an object of the class with component 1 coloured 6; fresh(): a new object of the class;
// head(filer): writes the own level's DWG items before the lists; headDxf(filer) its DXF groups
// before them (the subclass marker and version group, and what follows them before the lists).
template <class Base, class Props, class Fresh, class Head, class HeadDxf>
void expectListsAfterTheOwnLevel(Props& props, Fresh fresh, Head head, HeadDxf headDxf) {
    TevImpDispProps* imp = TevImpDispProps::cast(props.imp());
    ASSERT_NE(imp, nullptr);
    ZkDbDwgFiler current(ZkDb::kFileFiler, nullptr);
    expectCurrentLayout<Base>(props, head, current);
    if (::testing::Test::HasFatalFailure()) return;

    // The layout written before: the lists in the base library's level.
    imp->setListsFiledByOwner(false);
    ZkDbDwgFiler earlier(ZkDb::kFileFiler, nullptr);
    ASSERT_EQ(props.Base::dwgOutFields(&earlier), Zkad::eOk);
    head(earlier);
    ZkDbDxfFiler earlierDxf(ZkDb::kCopyFiler, nullptr);
    ASSERT_EQ(props.Base::dxfOutFields(&earlierDxf), Zkad::eOk);
    headDxf(earlierDxf);
    imp->setListsFiledByOwner(true);
    ZkDbDxfFiler currentDxf(ZkDb::kCopyFiler, nullptr);
    ASSERT_EQ(props.dxfOutFields(&currentDxf), Zkad::eOk);

    for (ZkDbDxfFiler* filer : {&currentDxf, &earlierDxf}) {
        SCOPED_TRACE(filer == &currentDxf ? "current DXF layout" : "earlier DXF layout");
        filer->rewind();
        expectReadsBack<Props>(
            *imp, fresh, [filer](Props& back) { return back.dxfInFields(filer); },
            [filer] { return filer->atEndOfObject(); }, current.bytes());
    }
    for (ZkDbDwgFiler* filer : {&current, &earlier}) {
        SCOPED_TRACE(filer == &current ? "current layout" : "earlier layout");
        filer->rewind();
        expectReadsBack<Props>(
            *imp, fresh, [filer](Props& back) { return back.dwgInFields(filer); },
            [filer] { return filer->atEnd(); }, current.bytes());
    }
}

// The same for properties with custom segment blocks (none here) after their version word:
// BlocksOut(filer, class, blocks) writes the DXF head as stored before (the marker, the version
// group and the blocks: tevbDxfOutCustomBlocks).
template <class Base, class Props, class BlocksOut>
void expectListsAfterTheCustomBlocks(BlocksOut blocksOut) {
    Props props;
    TevImpDispProps::cast(props.imp())->component(1)->setColor(6);
    const TevNamedCollection blocks{"TEVB_CUSTOM_SEGMENT_BLOCKS"};
    expectListsAfterTheOwnLevel<Base>(
        props, [] { return std::make_unique<Props>(); },
        [&blocks](ZkDbDwgFiler& f) {
            f.writeInt16(45);
            ASSERT_EQ(blocks.dwgOutFields(&f), Zkad::eOk);
        },
        [&](ZkDbDxfFiler& f) { ASSERT_EQ(blocksOut(&f, props.isA(), blocks), Zkad::eOk); });
}

} // namespace ownedlists

#pragma once

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/family/cachedfield.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/geometry/storage.h"
#include "tessaly45/member/filedgraphics.h"
#include "tevbase/cachecell.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/objectpath.h"
#include "zk/errorstatus.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

class ZkGeBoundBlock3d;

// A member that keeps its graphics in cache cells (straight runs, fittings, multi-segment chains,
// parts), standing between the kind's member implementation Base and its class: the kCells
// cells, the neighbours whose haloed lines took the member into account (per block-reference
// path), and the filed graphics after the member's fields over the cells and the neighbours
// (member/filedgraphics.h).
template <class Base, int kCells> class TevbCachedCellsImp : public Base {
public:
    static constexpr int kCellCount = kCells;

    using Base::Base;

    TevCacheCell& cell(int index) { return cells_[static_cast<size_t>(index)]; }
    const TevCacheCell& cell(int index) const { return cells_[static_cast<size_t>(index)]; }
    // The neighbours whose haloed graphics took the member into account, per block-reference
    // path.
    const TevDependentsMap& dependentPaths() const { return dependents_; }
    void setDependentPaths(const TevObjectPath& path, std::vector<TevObjectPath> paths) {
        dependents_[path] = std::move(paths);
    }

    // The haloed lines kept for views other than the plan (geometry/storage.h).
    TevbKeptViewLines& viewLines() { return viewLines_; }

protected:
    // Empties cells first to last, and the lines kept for other views with them.
    void resetCells(int first, int last) {
        for (int i = first; i <= last; ++i)
            cells_[static_cast<size_t>(i)].invalidate();
        viewLines_.clear();
    }

    // Before the member writes its fields: empties the listed plan cells when the writer drops
    // plan caches (family/familysupport.h). The cells are caches, no part of what is written,
    // so a writing (const) member still drops them.
    template <class List> void dropPlanCellsFor(ZkDbDwgFiler* filer, const List& planCells) const {
        if (tevbDwgWriterDropsPlanCaches(filer)) dropCells(planCells);
    }
    template <class List> void dropPlanCellsFor(ZkDbDxfFiler* filer, const List& planCells) const {
        if (tevbDxfWriterDropsPlanCaches(filer)) dropCells(planCells);
    }
    // The member's DWG level, obj's walk over Base's level (tevDwgOutLevel), written after the
    // listed plan cells are dropped as above. obj is the member itself, as its class.
    template <class Obj, class List>
    Zkad::ErrorStatus dwgOutLevelDroppingPlan(const Obj* obj, ZkDbDwgFiler* filer,
                                              const List& planCells) const {
        static_assert(std::is_base_of_v<TevbCachedCellsImp, Obj>);
        dropPlanCellsFor(filer, planCells);
        return tevDwgOutLevel<Base>(obj, filer);
    }

    // The filed graphics after the member's fields: read with the stored extents and the flags
    // they restore (member/filedgraphics.h, TevFiledGraphicsState), written with the extents.
    Zkad::ErrorStatus dwgInGraphics(TevDwgReader& io, const TevFiledHaloedCells& filed,
                                    ZkGeBoundBlock3d& block, bool& extentsStale, bool& planStale,
                                    bool& graphicsStale, int32_t& counter) {
        return tevDwgInFiledGraphics(
            io, *this, filed,
            {block, cells_.data(), extentsStale, planStale, graphicsStale, counter, dependents_});
    }
    Zkad::ErrorStatus dwgOutGraphics(TevDwgWriter& io, const TevFiledHaloedCells& filed,
                                     const ZkGeBoundBlock3d& block) const {
        return tevDwgOutFiledGraphics(io, *this, filed, block, cells_.data(), dependents_);
    }
    // The same for a member that makes its extents again unless a drawing file gives them (runs,
    // chains): the reader first marks them to be made again (extentsStale), and a file of version
    // 32 or before holds no graphics. The writer's flags are not used.
    Zkad::ErrorStatus walkGraphics(TevDwgReader& io, const TevFiledHaloedCells& filed,
                                   ZkGeBoundBlock3d& block, bool& extentsStale, bool& planStale,
                                   bool& graphicsStale, int32_t& counter) {
        extentsStale = true;
        if (!io.above(32)) return io.status();
        return dwgInGraphics(io, filed, block, extentsStale, planStale, graphicsStale, counter);
    }
    Zkad::ErrorStatus walkGraphics(TevDwgWriter& io, const TevFiledHaloedCells& filed,
                                   const ZkGeBoundBlock3d& block, bool, bool, bool, int32_t) const {
        return dwgOutGraphics(io, filed, block);
    }

    std::array<TevCacheCell, kCells> cells_;
    TevDependentsMap dependents_;
    TevbKeptViewLines viewLines_;

private:
    template <class List> void dropCells(const List& list) const {
        tevbDropCells(const_cast<TevbCachedCellsImp*>(this)->cells_, list);
    }
};

// A member with cache cells that also has an insulation and a lining thickness, the two numbers
// whose change empties its caches (straight runs, fittings, multi-segment chains). It stands
// between the kind's member implementation Base and the class Self, which gives
// invalidateCache: the cells (above), and the two thicknesses with their setters
// (family/cachedfield.h), their DXF groups (43 insulation, 44 lining), scaling and DWG items
// (two Doubles, insulation first).
template <class Self, class Base, int kCells>
class TevbCachedMemberImp : public TevbCachedCellsImp<Base, kCells> {
public:
    using TevbCachedCellsImp<Base, kCells>::TevbCachedCellsImp;

    double getInsulationThickness() const { return insulation_; }
    double getLiningThickness() const { return lining_; }
    // A changed value: stored, the caches emptied.
    Zkad::ErrorStatus setInsulationThickness(double t) {
        return tevbSetCachedField(self(), insulation_, t);
    }
    Zkad::ErrorStatus setLiningThickness(double t) {
        return tevbSetCachedField(self(), lining_, t);
    }

protected:
    // Group 43 (the insulation) or 44 (the lining) read through its setter: the setter's status;
    // eEndOfObject for any other group.
    Zkad::ErrorStatus dxfInThickness(const ZkDbDxfItem& item) {
        if (item.groupCode == 43) return self().setInsulationThickness(item.real);
        if (item.groupCode == 44) return self().setLiningThickness(item.real);
        return Zkad::eEndOfObject;
    }
    void dxfOutThickness(ZkDbDxfFiler* filer) const {
        filer->writeDouble(43, insulation_);
        filer->writeDouble(44, lining_);
    }
    template <class Io> void walkThickness(Io& io) {
        io.real(insulation_);
        io.real(lining_);
    }
    template <class Io> void walkThickness(Io& io) const {
        io.real(insulation_);
        io.real(lining_);
    }
    void scaleThickness(double factor) {
        insulation_ *= factor;
        lining_ *= factor;
    }
    // The member's DWG level, Self's walk over Base's level (tevDwgInLevel), read with every cell
    // emptied first; a drawing file's read is then checked (Self's validate(false)).
    Zkad::ErrorStatus dwgInLevelValidated(ZkDbDwgFiler* filer) {
        this->resetCells(0, kCells - 1);
        Self& obj = self();
        const Zkad::ErrorStatus es = tevDwgInLevel<Base>(&obj, Self::desc(), filer);
        if (es == Zkad::eOk && filer->filerType() == ZkDb::kFileFiler) obj.validate(false);
        return es != Zkad::eOk ? es : filer->filerStatus();
    }
    // The member's DXF level, Self's over Base's, read with every cell emptied first and then
    // checked (Self's validate(false)); a DXF file is refused before anything is emptied or read
    // (base/dxfunlessfile.h), so a refused file read keeps the cells. The level reads the rest
    // with body (tevDxfInLevel) or takes each group with group (tevDxfInGroups); the read's
    // status is answered.
    template <class Body> Zkad::ErrorStatus dxfInLevelValidated(ZkDbDxfFiler* filer, Body&& body) {
        return dxfInValidated(filer, [&](Self& obj) {
            return tevDxfInLevel<Base>(&obj, Self::desc(), filer, std::forward<Body>(body));
        });
    }
    template <class Group>
    Zkad::ErrorStatus dxfInGroupsValidated(ZkDbDxfFiler* filer, Group&& group) {
        return dxfInValidated(filer, [&](Self& obj) {
            return tevDxfInGroups<Base>(&obj, Self::desc(), filer, std::forward<Group>(group));
        });
    }

    double insulation_ = 0.0;
    double lining_ = 0.0;

private:
    Self& self() { return static_cast<Self&>(*this); }
    template <class Read> Zkad::ErrorStatus dxfInValidated(ZkDbDxfFiler* filer, Read&& read) {
        if (tevbIsDxfFile(filer)) return tevbDxfFileRefused(filer, Self::desc());
        this->resetCells(0, kCells - 1);
        Self& obj = self();
        const Zkad::ErrorStatus es = read(obj);
        if (es == Zkad::eOk) obj.validate(false);
        return es;
    }
};

// The haloed-line cells a member files, kFiledCells in filed order, each with its key code from
// kFiledCodes as the key's last value, a number of type Key.
template <class Key, const auto& kFiledCells, const auto& kFiledCodes>
TevFiledHaloedCells tevbFiledHaloedCells() {
    return {std::data(kFiledCells), std::size(kFiledCells),
            [](size_t k) { return TevCacheKeyValue::of(static_cast<Key>(kFiledCodes[k])); }};
}

#pragma once

#include "tevbase/cachecell.h"
#include "tevbase/samevalue.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/errorstatus.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/matrix3d.h"

// The extents of a member that keeps them in its own coordinates and answers them placed (a
// straight run, a fitting): the stored block and whether it must be made again. It stands
// between the kind's member implementation Base and the class Self, which gives its extents in
// its own coordinates (getExtents: the stored block while it is current), its placement, and
// dropPlacedCaches, which empties the caches that hold placed geometry.
template <class Self, class Base> class TevbPlacedExtentsImp : public Base {
public:
    using Base::Base;

    bool extentsStale() const { return extentsStale_; }
    const ZkGeBoundBlock3d& storedExtents() const { return boundBlock_; }
    // Whether the stored block may be answered: made and still standing on what it was made
    // from (the definitions, style and connections read while it was made: tevbase/cachecell.h).
    bool storedExtentsStand() const { return !extentsStale_ && extentsSources_.stands(); }

    // The extents placed by the member's placement.
    Zkad::ErrorStatus getTransformedExtents(ZkGeBoundBlock3d& block) const {
        const Zkad::ErrorStatus es = self().getExtents(block);
        if (es != Zkad::eOk) return es;
        block.transformBy(self().placement());
        return Zkad::eOk;
    }
    Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const override {
        return getTransformedExtents(block);
    }
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override {
        ZkGeBoundBlock3d block;
        const Zkad::ErrorStatus es = getTransformedExtents(block);
        if (es == Zkad::eOk) extents = ZkDbExtents(block.getMinPoint(), block.getMaxPoint());
        return es;
    }
    // Makes the stored extents again when they are stale or no longer stand (always while the
    // drawing undoes): the unit block at the origin, then the member's extents when it has them
    // (their status otherwise, the extents still stale). What the making reads is what the block
    // stands on; the member's own changes mark it stale by its setters.
    Zkad::ErrorStatus updateExtents() {
        ZkDbDatabase* db = this->database();
        if (db && db->isUndoing()) extentsStale_ = true;
        if (storedExtentsStand()) return Zkad::eOk;
        extentsStale_ = true;
        boundBlock_.set(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 0, 0), ZkGeVector3d(0, 1, 0),
                        ZkGeVector3d(0, 0, 1));
        ZkGeBoundBlock3d block;
        extentsSources_.begin();
        const Zkad::ErrorStatus es = self().getExtents(block);
        extentsSources_.finish(this->ownerId());
        if (es != Zkad::eOk) {
            extentsSources_.clear();
            return es;
        }
        boundBlock_ = block;
        extentsStale_ = false;
        return Zkad::eOk;
    }

    // The placement setters: a changed location or rotation, and every transform, first drop the
    // placed caches (Self's dropPlacedCaches), then place the member; an unchanged value is not
    // stored again.
    Zkad::ErrorStatus setLocation(const ZkGePoint3d& location) {
        if (tevSameValue(location, this->location())) return Zkad::eOk;
        self().dropPlacedCaches();
        return Base::setLocation(location);
    }
    Zkad::ErrorStatus setRotation(double angle) {
        if (tevSameValue(angle, this->rotation())) return Zkad::eOk;
        self().dropPlacedCaches();
        return Base::setRotation(angle);
    }
    Zkad::ErrorStatus transformBy(const ZkGeMatrix3d& xform) override {
        const Zkad::ErrorStatus refused = this->checkTransform(xform);
        if (refused != Zkad::eOk) return refused;
        self().dropPlacedCaches();
        return Base::transformBy(xform);
    }

protected:
    // After the stored block was read: one read from a drawing file stands for the drawing as
    // opened (tevbase/cachecell.h); any other is made again.
    void extentsRead(const ZkDbDwgFiler* filer) {
        if (extentsStale_ || !filer || filer->filerType() != ZkDb::kFileFiler) {
            extentsSources_.clear();
            return;
        }
        extentsSources_.filedIn(this->database() ? this->database() : filer->database());
    }

    ZkGeBoundBlock3d boundBlock_;
    bool extentsStale_ = true;
    TevKeptSources extentsSources_;

private:
    const Self& self() const { return static_cast<const Self&>(*this); }
    Self& self() { return static_cast<Self&>(*this); }
};

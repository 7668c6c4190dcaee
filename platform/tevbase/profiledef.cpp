/*
 * Keeps one profile shape inside a dictionary record and carries it through editing, copying,
 * auditing, unit conversion and DWG and DXF filing. The database class only forwards to its
 * implementation object, which owns the shape. A shape that comes from outside, whether passed in,
 * copied from another record or read from a file, is first completed as a separate object and then
 * put in place of the held one. The overrides run the dictionary-record part before touching the
 * profile, and a failure there ends the call.
 */
#include "tevbase/profiledef.h"

#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

ZK_RX_DEFINE_MEMBERS(TevDbProfileDef, TevDbDictRecord, &zkrxCreate<TevDbProfileDef>)
ZK_RX_DEFINE_MEMBERS(TevImpProfileDef, TevImpDictRecord, &zkrxCreate<TevImpProfileDef>)

TevDbProfileDef::TevDbProfileDef() {
    attachImp(new TevImpProfileDef);
}

const TevProfile* TevDbProfileDef::getProfile() const {
    const auto* imp = impForRead<TevImpProfileDef>();
    return imp ? imp->getProfile() : nullptr;
}

Zkad::ErrorStatus TevDbProfileDef::setProfile(const TevProfile* profile,
                                              const ZkGePoint2d& insertionPoint) {
    auto* imp = impForWrite<TevImpProfileDef>();
    return imp ? imp->setProfile(profile, insertionPoint) : Zkad::eWasNotOpen;
}

TevImpProfileDef::TevImpProfileDef() = default;

TevImpProfileDef::~TevImpProfileDef() = default;

void TevImpProfileDef::adopt(std::unique_ptr<TevProfile> profile) {
    profile_ = std::move(profile);
}

// The copy is built and moved before the held profile is touched, so a failed move changes nothing
// and the argument may even be the profile this record already holds. With the source's insertion
// point at (2,3) and a target of (10,5), the copy moves by (8,2). A null argument leaves the copy
// null, which empties the record.
Zkad::ErrorStatus TevImpProfileDef::setProfile(const TevProfile* profile,
                                               const ZkGePoint2d& insertionPoint) {
    std::unique_ptr<TevProfile> copy;
    if (profile) {
        copy = profile->copy();
        Zkad::ErrorStatus es = copy->move(insertionPoint - copy->insertionPoint());
        if (es != Zkad::eOk) return es;
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    adopt(std::move(copy));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpProfileDef::copyFrom(const ZkRxObject* other) {
    const auto* src = TevImpProfileDef::cast(other);
    if (!src) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = TevImpDictRecord::copyFrom(other);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The source's shape is duplicated before the old one is released, so the two records share no
    // profile.
    adopt(src->profile_ ? src->profile_->copy() : nullptr);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpProfileDef::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpDictRecord::audit(info);
    if (es != Zkad::eOk || !profile_) return es;
    tevAdoptEmbedded(this, profile_.get());
    return profile_->audit(info);
}

Zkad::ErrorStatus TevImpProfileDef::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpDictRecord::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // Only a conversion that carries a scale scales the shape, as it does the sizes that
    // records built on this one keep beside it.
    const double factor = data.lengthFactor();
    // A factor of 1 returns before the write check, so such a conversion succeeds even on a record
    // that is not open for write.
    if (!profile_ || !data.hasScale || factor == 1.0) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Scaling is about the 2d origin, not the insertion point: with a factor of 10, a vertex at x
    // = 2 goes to x = 20.
    return profile_->scale(factor, factor);
}

// A Bool telling whether a profile follows, then the profile as its own level.
template <class Self, class Io> Zkad::ErrorStatus TevImpProfileDef::walkDwg(Self& self, Io& io) {
    bool hasProfile = self.profile_ != nullptr;
    Zkad::ErrorStatus es = io.flag(hasProfile);
    if (es != Zkad::eOk) return es;
    if constexpr (Io::isReading()) {
        if (!hasProfile) {
            self.adopt(nullptr);
            return Zkad::eOk;
        }
        // Reading goes into a fresh profile that is adopted only on success, so a failed read
        // keeps the one held before.
        auto profile = std::make_unique<TevProfile>();
        es = profile->dwgInFields(io.filer());
        if (es != Zkad::eOk) return es;
        self.adopt(std::move(profile));
        return Zkad::eOk;
    } else {
        return self.profile_ ? self.profile_->dwgOutFields(io.filer()) : Zkad::eOk;
    }
}

Zkad::ErrorStatus TevImpProfileDef::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpDictRecord>(this, filer);
}

Zkad::ErrorStatus TevImpProfileDef::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpDictRecord>(this, TevImpProfileDef::desc(), filer);
}

Zkad::ErrorStatus TevImpProfileDef::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpDictRecord>(
        this, TevImpProfileDef::desc(), filer, [&]() -> Zkad::ErrorStatus {
            filer->writeBool(290, profile_ != nullptr);
            // The filer's status is checked here so that no profile groups follow a flag that
            // failed to write.
            if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
            return profile_ ? profile_->dxfOutFields(filer) : Zkad::eOk;
        });
}

Zkad::ErrorStatus TevImpProfileDef::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpDictRecord>(
        this, TevImpProfileDef::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = Zkad::eOk;
            ZkDbDxfItem item;
            // The flag must be the first group of this level, since it decides whether the groups
            // after it belong to a profile.
            if (filer->readItem(&item) != Zkad::eOk || item.groupCode != 290)
                return Zkad::eBadDxfSequence;
            if (item.integer == 0) {
                adopt(nullptr);
                return filer->filerStatus();
            }
            auto profile = std::make_unique<TevProfile>();
            es = profile->dxfInFields(filer);
            if (es != Zkad::eOk) return es;
            adopt(std::move(profile));
            return Zkad::eOk;
        });
}

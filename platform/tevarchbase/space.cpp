/*
 * Holds the data of spaces and space styles, files it to DWG and DXF, and keeps its lengths
 * consistent when units or scale change. The database classes for both attach an implementation
 * object that carries the data; DWG filing runs the database level first and then the
 * implementation's. A space's boundary is replaced through one private step, whether it comes from
 * a caller, a copy or a file. Scaling a space is carried out as a unit conversion, so both change
 * the same lengths.
 */
#include "tevarchbase/space.h"

#include "tevbase/collection.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/tol.h"

#include <cmath>

ZK_RX_DEFINE_MEMBERS(TevImpCellLayoutTool, TevImpLayoutTool)
ZK_RX_DEFINE_MEMBERS(TevDbCellLayoutTool, TevDbLayoutTool)
ZK_RX_DEFINE_MEMBERS(TevImpSpace, TevImpCellLayoutTool, &zkrxCreate<TevImpSpace>)
ZK_RX_DEFINE_MEMBERS(TevDbSpace, TevDbCellLayoutTool, &zkrxCreate<TevDbSpace>, 893, "TEV_SPACE")
ZK_RX_DEFINE_MEMBERS(TevImpSpaceStyle, TevImpDictRecord, &zkrxCreate<TevImpSpaceStyle>)
ZK_RX_DEFINE_MEMBERS(TevDbSpaceStyle, TevDbDictRecord, &zkrxCreate<TevDbSpaceStyle>, 129,
                     "TEV_SPACE_STYLE")

namespace {
// The classes are in the class dictionary as soon as the library is loaded, so that a module's
// classes derived from them can be created by name.
const bool kArchClassesEntered = (tevInitArchClasses(), true);
} // namespace

// The cell layout tools are entered before the spaces, which derive from them.
void tevInitArchClasses() {
    TevImpCellLayoutTool::desc();
    TevDbCellLayoutTool::desc();
    TevImpSpace::desc();
    TevDbSpace::desc();
    TevImpSpaceStyle::desc();
    TevDbSpaceStyle::desc();
}

// ---------------------------------------------------------------------------------------------
// TevImpSpace

TevImpSpace::TevImpSpace() = default;
TevImpSpace::~TevImpSpace() = default;

// Takes ownership of profile and drops the old boundary; null leaves the space without one. A
// copied profile must get this space's owner object, not keep the one of its source. Write access
// is not checked here, so callers that change an open object check it first.
void TevImpSpace::adopt(std::unique_ptr<TevSegmentProfile> profile) {
    profile_ = std::move(profile);
    if (profile_) {
        profile_->setOwnerObject(ownerObject());
        profile_->adoptSegments();
    }
}

Zkad::ErrorStatus TevImpSpace::setProfile(const TevSegmentProfile& profile) {
    // The copy is made and checked before write access is asked for, so a refused profile leaves
    // the space unchanged. An empty profile skips the checks and hands null to adopt, which
    // removes the boundary.
    std::unique_ptr<TevSegmentProfile> copy;
    if (!profile.isEmpty()) {
        copy = profile.copy();
        // A differing count means the copy does not hold the segments that were given, so it
        // cannot stand for the boundary.
        if (copy->numSegments() != profile.numSegments()) return Zkad::eInvalidInput;
        for (size_t r = 0; r < copy->numRings(); ++r)
            if (!copy->ring(r)->isClosed()) return Zkad::eInvalidInput;
    }
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    adopt(std::move(copy));
    recordGraphicsModified();
    return Zkad::eOk;
}

// The boundary goes through the virtual one-argument form, so a derived class's version of it
// applies here too. The height is set after the boundary has been accepted.
Zkad::ErrorStatus TevImpSpace::setProfile(const TevSegmentProfile& profile, double height) {
    Zkad::ErrorStatus es = setProfile(profile);
    return es != Zkad::eOk ? es : setHeight(height);
}

// The space stores no area of its own, so the answer follows every change of the boundary. A space
// without boundary answers 0.
double TevImpSpace::getArea(int) const {
    return profile_ ? profile_->area() : 0.0;
}

// Infinity and NaN are refused because no later scaling could bring them back to a usable length.
// Zero and negative heights are accepted.
Zkad::ErrorStatus TevImpSpace::setHeight(double height) {
    if (!std::isfinite(height)) return Zkad::eInvalidInput;
    return setField(height_, height);
}

Zkad::ErrorStatus TevImpSpace::setHeightBelow(double v) {
    if (!std::isfinite(v)) return Zkad::eInvalidInput;
    return setField(below_, v);
}

Zkad::ErrorStatus TevImpSpace::setHeightAbove(double v) {
    if (!std::isfinite(v)) return Zkad::eInvalidInput;
    return setField(above_, v);
}

Zkad::ErrorStatus TevImpSpace::setStyleId(const ZkDbObjectId& id) {
    return setField(styleId_, id);
}

Zkad::ErrorStatus TevImpSpace::setBaseReference(const ZkDbObjectId& id) {
    return setField(baseReference_, id);
}

// Nothing looks for duplicates: an id added twice is listed, filed and reported twice.
Zkad::ErrorStatus TevImpSpace::addBaseItem(const ZkDbObjectId& id) {
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    baseItems_.push_back(id);
    return Zkad::eOk;
}

// The base data is copied through the layout tool directly, since the cell level adds none. The
// profile is copied rather than shared, so later edits of one space's boundary do not reach the
// other. The copy source is not taken over from src; the database class sets it afterwards.
Zkad::ErrorStatus TevImpSpace::copyFrom(const ZkRxObject* other) {
    const auto* src = TevImpSpace::cast(other);
    if (!src) return Zkad::eInvalidInput;
    // Copying onto itself is a success with nothing to do.
    if (src == this) return Zkad::eOk;
    Zkad::ErrorStatus es = TevImpLayoutTool::copyFrom(other);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    adopt(src->profile_ ? src->profile_->copy() : nullptr);
    height_ = src->height_;
    below_ = src->below_;
    above_ = src->above_;
    baseReference_ = src->baseReference_;
    styleId_ = src->styleId_;
    baseItems_ = src->baseItems_;
    return Zkad::eOk;
}

// One walk serves reading and writing, so the order of these calls is the file layout in both
// directions. Moving a line would make drawings already stored unreadable.
template <class Self, class Io> Zkad::ErrorStatus TevImpSpace::walkDwg(Self& self, Io& io) {
    if constexpr (Io::isReading()) {
        bool hasProfile = false;
        io.boolean(hasProfile);
        // The flag decides whether a profile is read next, so a failed read has to stop before the
        // flag is used.
        if (!io.ok()) return io.status();
        std::unique_ptr<TevSegmentProfile> read;
        if (hasProfile) {
            read = std::make_unique<TevSegmentProfile>();
            read->setOwnerObject(self.ownerObject());
            Zkad::ErrorStatus es = read->dwgInFields(io.filer());
            if (es != Zkad::eOk) return es;
        }
        // Only a profile that was read whole replaces the old boundary. A false flag hands over
        // null, which clears a boundary the object had before.
        self.adopt(std::move(read));
    } else {
        io.boolean(self.profile_ != nullptr);
        if (self.profile_) {
            Zkad::ErrorStatus es = self.profile_->dwgOutFields(io.filer());
            if (es != Zkad::eOk) return es;
        }
    }
    io.real(self.height_);
    io.real(self.below_);
    io.real(self.above_);
    io.hardPointer(self.baseReference_);
    io.hardPointer(self.styleId_);
    io.idList(self.baseItems_, TevIdKind::HardPointer);
    return io.status();
}

Zkad::ErrorStatus TevImpSpace::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpLayoutTool>(this, desc(), filer);
}

Zkad::ErrorStatus TevImpSpace::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpLayoutTool>(this, filer);
}

Zkad::ErrorStatus TevImpSpace::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpLayoutTool>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        // The flag goes out first because the reader insists on group 290 as its first item and
        // then lets the profile read its own groups.
        filer->writeBoolean(290, profile_ != nullptr);
        if (profile_) {
            Zkad::ErrorStatus es = profile_->dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
        }
        filer->writeDouble(40, height_);
        filer->writeDouble(41, below_);
        filer->writeDouble(42, above_);
        filer->writeObjectId(340, baseReference_);
        filer->writeObjectId(341, styleId_);
        // With two base items this writes 90 with the value 2, then two 342 groups. The order of
        // the items is kept.
        filer->writeInt32(90, static_cast<int32_t>(baseItems_.size()));
        for (const ZkDbObjectId& id : baseItems_)
            filer->writeObjectId(342, id);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevImpSpace::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpLayoutTool>(this, desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
        ZkDbDxfItem item;
        if (filer->readItem(&item) != Zkad::eOk || item.groupCode != 290)
            return Zkad::eBadDxfSequence;
        std::unique_ptr<TevSegmentProfile> read;
        if (item.integer != 0) {
            read = std::make_unique<TevSegmentProfile>();
            read->setOwnerObject(ownerObject());
            Zkad::ErrorStatus es = read->dxfInFields(filer);
            if (es != Zkad::eOk) return es;
        }
        // The remaining groups may come in any order, and a code not listed ends the level. The
        // base items are gathered aside and the new boundary waits in read, so both replace the
        // old ones after the groups have been read without error.
        std::vector<ZkDbObjectId> items;
        Zkad::ErrorStatus es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) {
            switch (g.groupCode) {
            case 40:
                height_ = g.real;
                return Zkad::eOk;
            case 41:
                below_ = g.real;
                return Zkad::eOk;
            case 42:
                above_ = g.real;
                return Zkad::eOk;
            case 340:
                baseReference_ = g.id;
                return Zkad::eOk;
            case 341:
                styleId_ = g.id;
                return Zkad::eOk;
            case 90:
                return Zkad::eOk; // the count: the items that follow are what counts
            case 342:
                items.push_back(g.id);
                return Zkad::eOk;
            default:
                return Zkad::eEndOfObject;
            }
        });
        if (es != Zkad::eOk) return es;
        adopt(std::move(read));
        baseItems_ = std::move(items);
        return Zkad::eOk;
    });
}

Zkad::ErrorStatus TevImpSpace::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpLayoutTool::audit(info);
    if (profile_) {
        // The profile is embedded in the space and is no database object of its own, so the audit
        // has to be passed on to it from here.
        tevAdoptEmbedded(this, profile_.get());
        profile_->audit(info);
    }
    return es;
}

// Null ids are left out, and the copy source is not reported. An id member added to the filed data
// has to be reported here as well.
void TevImpSpace::collectReferences(TevReferenceCollector& ids) const {
    TevImpLayoutTool::collectReferences(ids);
    if (!baseReference_.isNull()) ids.push_back(baseReference_);
    if (!styleId_.isNull()) ids.push_back(styleId_);
    for (const ZkDbObjectId& id : baseItems_)
        if (!id.isNull()) ids.push_back(id);
}

void TevImpSpace::list(TevListWriter& out) const {
    TevImpLayoutTool::list(out);
    out.item("Area", std::to_string(getArea(1)));
    out.item("Height", std::to_string(height_));
}

Zkad::ErrorStatus TevImpSpace::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpLayoutTool::convertUnits(data);
    if (es != Zkad::eOk) return es;
    const double f = data.lengthFactor();
    // A factor of 1 changes no length, so this level then asks for no write access.
    if (f == 1.0) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    height_ *= f;
    below_ *= f;
    above_ *= f;
    if (profile_) {
        for (size_t r = 0; r < profile_->numRings(); ++r) {
            TevSegmentRing* ring = profile_->ring(r);
            for (size_t s = 0; s < ring->size(); ++s) {
                TevGeSegment2d* seg = ring->at(s);
                ZkGePoint2d a = seg->startPoint(), b = seg->endPoint();
                a.scaleBy(f);
                b.scaleBy(f);
                // The bulge is a ratio and must not be scaled: with the end points scaled and the
                // bulge kept, an arc grows in proportion. A semicircle of bulge 1 from (0,0) to
                // (2,0) has radius 1; at factor 3 it ends at (6,0) and has radius 3.
                seg->set(a, b, seg->bulge());
            }
        }
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpSpace::transformBy(const ZkGeMatrix3d& xform) {
    // The scale is read before the base class applies the transform, so that the old value can be
    // put back at the end. A 4 by 3 space of height 2.5 scaled by 2 gets a boundary of 8 by 6, an
    // area of 48 instead of 12 and a height of 5, while its placement keeps its scale.
    const ZkGeScale3d kept = scale();
    Zkad::ErrorStatus es = TevImpCellLayoutTool::transformBy(xform);
    const double factor = xform.scale();
    // A turn's axes are of unit length only to round-off, which the placement keeps as it did.
    if (es != Zkad::eOk || std::fabs(factor - 1.0) <= ZkGeContext::gTol.equalVector()) return es;
    // The location is already where the transform put it. It is read here and set again after the
    // conversion, so that the factor cannot act on it a second time.
    const ZkGePoint3d at = location();
    // The call is virtual, so a derived space scales its own lengths along with these.
    es = convertUnits(TevScaleData(factor));
    if (es != Zkad::eOk) return es;
    es = setLocation(at);
    return es != Zkad::eOk ? es : setScale(kept);
}

// ---------------------------------------------------------------------------------------------
// TevDbSpace

TevDbSpace::TevDbSpace() : TevDbCellLayoutTool(1) {
    // The base was built with the form that attaches nothing, which leaves this place free for the
    // space's own implementation.
    attachImp(new TevImpSpace);
}

// Reads in the order dwgOutFields writes: the database level, then the implementation from the
// same stream. An object without implementation ends after the first part with that part's status.
Zkad::ErrorStatus TevDbSpace::dwgInFields(ZkDbDwgFiler* filer) {
    TevFilerScope scope(filer, this, desc());
    Zkad::ErrorStatus es = TevDbCellLayoutTool::dwgInFields(filer);
    if (es != Zkad::eOk || !imp()) return es;
    return imp()->dwgInFields(filer);
}

Zkad::ErrorStatus TevDbSpace::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = TevDbCellLayoutTool::dwgOutFields(filer);
    if (es != Zkad::eOk || !imp()) return es;
    return imp()->dwgOutFields(filer);
}

Zkad::ErrorStatus TevDbSpace::copyFrom(const ZkRxObject* other) {
    Zkad::ErrorStatus es = TevDbCellLayoutTool::copyFrom(other);
    if (es != Zkad::eOk) return es;
    const auto* src = TevDbSpace::cast(other);
    // The implementation does not know which database object it belonged to, so the source id is
    // recorded at this level. If other is no space or the implementation cannot be written, the
    // source stays unset and the copy still counts as done.
    if (auto* imp = impForWrite<TevImpSpace>(); imp && src) imp->setCopySource(src->objectId());
    return Zkad::eOk;
}

ZkDbObjectId TevDbSpace::styleId() const {
    const auto* imp = impForRead<TevImpSpace>();
    return imp ? imp->getStyleId() : ZkDbObjectId();
}

ZkGeVector3d TevDbSpace::spaceNormal() const {
    const auto* imp = impForRead<TevImpSpace>();
    // The fallback is the world z axis, so callers get a unit vector even without an
    // implementation.
    return imp ? imp->normal() : ZkGeVector3d(0.0, 0.0, 1.0);
}

// ---------------------------------------------------------------------------------------------
// Space styles

TevImpSpaceStyle::TevImpSpaceStyle() = default;

Zkad::ErrorStatus TevImpSpaceStyle::setValue(DoubleValue which, double v) {
    // The count enumerator is refused too, being one past the last slot. Negative finite values
    // are accepted.
    if (which < 0 || which >= kDoubleCount || !std::isfinite(v)) return Zkad::eInvalidInput;
    return setField(doubles_[which], v);
}

// The index is checked but the mode's value is stored as given.
Zkad::ErrorStatus TevImpSpaceStyle::setMode(IntValue which, int32_t v) {
    if (which < 0 || which >= kIntCount) return Zkad::eInvalidInput;
    return setField(ints_[which], v);
}

Zkad::ErrorStatus TevImpSpaceStyle::copyFrom(const ZkRxObject* other) {
    const auto* src = TevImpSpaceStyle::cast(other);
    if (!src) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = TevImpDictRecord::copyFrom(other);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    for (int i = 0; i < kDoubleCount; ++i)
        doubles_[i] = src->doubles_[i];
    for (int i = 0; i < kIntCount; ++i)
        ints_[i] = src->ints_[i];
    return Zkad::eOk;
}

// The enumerators are the array positions, and the values are filed in that order without any
// label. Reordering or inserting an enumerator would change what the values in stored styles mean.
template <class Self, class Io> Zkad::ErrorStatus TevImpSpaceStyle::walkDwg(Self& self, Io& io) {
    for (auto& v : self.ints_)
        io.int32(v);
    for (auto& v : self.doubles_)
        io.real(v);
    return io.status();
}

Zkad::ErrorStatus TevImpSpaceStyle::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpDictRecord>(this, desc(), filer);
}

Zkad::ErrorStatus TevImpSpaceStyle::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpDictRecord>(this, filer);
}

Zkad::ErrorStatus TevImpSpaceStyle::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpDictRecord>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        // The group code is the base code plus the array position: modes take 90 to 92 and doubles
        // 40 to 50. kTargetArea, at position 2, is written as 42.
        for (int i = 0; i < kIntCount; ++i)
            filer->writeInt32(90 + i, ints_[i]);
        for (int i = 0; i < kDoubleCount; ++i)
            filer->writeDouble(40 + i, doubles_[i]);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevImpSpaceStyle::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevImpDictRecord>(this, desc(), filer, [&](const ZkDbDxfItem& g) {
        // Subtracting the base code gives back the array position, and the range test keeps it
        // inside the array. A setting whose group is absent keeps the value it had.
        if (g.groupCode >= 90 && g.groupCode < 90 + kIntCount) {
            ints_[g.groupCode - 90] = static_cast<int32_t>(g.integer);
            return Zkad::eOk;
        }
        if (g.groupCode >= 40 && g.groupCode < 40 + kDoubleCount) {
            doubles_[g.groupCode - 40] = g.real;
            return Zkad::eOk;
        }
        return Zkad::eEndOfObject;
    });
}

Zkad::ErrorStatus TevImpSpaceStyle::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpDictRecord::convertUnits(data);
    if (es != Zkad::eOk) return es;
    const double f = data.lengthFactor();
    if (f == 1.0) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    for (int i : {kDefaultHeight, kThickness, kDefaultWidth, kMinimumWidth, kMaximumWidth,
                  kDefaultDepth, kMinimumDepth, kMaximumDepth})
        doubles_[i] *= f;
    // Areas follow the square of the factor. From millimetres to metres f is 0.001: a default
    // height of 3000 becomes 3, and a target area of 20000000 becomes 20. A new length or area
    // setting has to be added to the matching list, or it keeps its old number.
    for (int i : {kTargetArea, kMinimumArea, kMaximumArea})
        doubles_[i] *= f * f;
    return Zkad::eOk;
}

TevDbSpaceStyle::TevDbSpaceStyle() : TevDbDictRecord(1) {
    attachImp(new TevImpSpaceStyle);
}

Zkad::ErrorStatus TevDbSpaceStyle::dwgInFields(ZkDbDwgFiler* filer) {
    TevFilerScope scope(filer, this, desc());
    Zkad::ErrorStatus es = TevDbDictRecord::dwgInFields(filer);
    if (es != Zkad::eOk || !imp()) return es;
    return imp()->dwgInFields(filer);
}

Zkad::ErrorStatus TevDbSpaceStyle::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = TevDbDictRecord::dwgOutFields(filer);
    if (es != Zkad::eOk || !imp()) return es;
    return imp()->dwgOutFields(filer);
}

double TevDbSpaceStyle::getValue(TevImpSpaceStyle::DoubleValue which) const {
    const auto* imp = impForRead<TevImpSpaceStyle>();
    return imp ? imp->getValue(which) : 0.0;
}

int32_t TevDbSpaceStyle::getMode(TevImpSpaceStyle::IntValue which) const {
    const auto* imp = impForRead<TevImpSpaceStyle>();
    return imp ? imp->getMode(which) : 0;
}

Zkad::ErrorStatus TevDbSpaceStyle::setValue(TevImpSpaceStyle::DoubleValue which, double v) {
    auto* imp = impForWrite<TevImpSpaceStyle>();
    return imp ? imp->setValue(which, v) : Zkad::eWasNotOpen;
}

Zkad::ErrorStatus TevDbSpaceStyle::setMode(TevImpSpaceStyle::IntValue which, int32_t v) {
    auto* imp = impForWrite<TevImpSpaceStyle>();
    return imp ? imp->setMode(which, v) : Zkad::eWasNotOpen;
}

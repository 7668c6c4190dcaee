/*
 * Keeps the display components of a drawing record and files them to DWG and DXF. A component lays
 * its own traits over an entity's traits; the record holds entity components and hatch components
 * in two collections addressed by index. Filing goes level by level, the base class first, with
 * one walkDwg template per class for both DWG directions, while DXF reading goes by group code
 * through the setters. DWG reading fills most fields directly, so audit checks colour and linetype
 * scale afterwards. Flags on the record decide whether it or its owner files the two lists, and
 * they must be set before filing.
 */
#include "tevdisplay/dispprops.h"

#include "tevbase/auditcheck.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cmath>

ZK_RX_DEFINE_MEMBERS(TevDispComp, TevImpObj, &zkrxCreate<TevDispComp>)
ZK_RX_DEFINE_MEMBERS(TevDispCompEnt, TevDispComp, &zkrxCreate<TevDispCompEnt>)
ZK_RX_DEFINE_MEMBERS(TevDispCompHatch, TevDispComp, &zkrxCreate<TevDispCompHatch>)
ZK_RX_DEFINE_MEMBERS(TevImpDispProps, TevImpDictRecord, &zkrxCreate<TevImpDispProps>)
ZK_RX_DEFINE_MEMBERS(TevDbDispProps, TevDbDictRecord, &TevDbDispProps::create, 129,
                     "TEV_DISP_PROPS")

namespace {

// Both tests are needed: infinity passes v > 0.0, and 0.0 passes isfinite. So 0.5 is accepted,
// while 0.0, -1.0, infinity and NaN are refused.
bool isPositive(double v) {
    return std::isfinite(v) && v > 0.0;
}

} // namespace

// ---- TevDispComp

Zkad::ErrorStatus TevDispComp::setColor(std::int16_t color) {
    // Both ends are valid indexes: 256 is stored, while 257 and -1 return eInvalidInput and leave
    // the old colour in place.
    if (color < 0 || color > 256) return Zkad::eInvalidInput;
    return setField(color_, color);
}

Zkad::ErrorStatus TevDispComp::setLinetypeScale(double scale) {
    if (!isPositive(scale)) return Zkad::eInvalidInput;
    return setField(linetypeScale_, scale);
}

// Starts from a copy of base and replaces a trait only where the component has a value of its own.
// With base colour 3, a component colour of 0 leaves 3, colour 5 gives 5, and 256 gives 256, since
// by layer counts as a choice of its own.
ZkGiTraits TevDispComp::traitsOver(const ZkGiTraits& base) const {
    ZkGiTraits t = base;
    if (color_ != kZkGiColorByBlock) t.color = color_;
    if (!layer_.empty() && layer_ != "0") t.layer = layer_;
    if (!linetype_.empty() && linetype_ != "ByBlock") {
        t.linetype = linetype_;
        // The scale goes with the linetype: a component that keeps base's linetype keeps base's
        // scale too, whatever its own linetypeScale_ holds.
        t.linetypeScale = linetypeScale_;
    }
    if (lineWeight_ != -2) t.lineWeight = lineWeight_;
    return t;
}

Zkad::ErrorStatus TevDispComp::copyFrom(const ZkRxObject* other) {
    const auto* src = TevDispComp::cast(other);
    if (!src) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = TevImpObj::copyFrom(other);
    if (es != Zkad::eOk) return es;
    // The braced list runs the seven setters in the order written before the loop looks at a
    // single result. A refused value therefore does not stop the later fields from being copied;
    // the caller gets the first failure in list order.
    for (Zkad::ErrorStatus s :
         {setName(src->name_), setVisible(src->visible_), setColor(src->color_),
          setLayer(src->layer_), setLinetype(src->linetype_), setLinetypeScale(src->linetypeScale_),
          setLineWeight(src->lineWeight_)})
        if (s != Zkad::eOk) return s;
    return Zkad::eOk;
}

// One body reads and writes, with Self const when writing, so the two directions cannot drift
// apart. The order of the lines is the file layout: moving one, or adding one without a version
// test, would misread drawings already written. Values go straight into the fields here, past the
// range checks of setColor and setLinetypeScale.
template <class Self, class Io> Zkad::ErrorStatus TevDispComp::walkDwg(Self& self, Io& io) {
    io.text(self.name_);
    io.flag(self.visible_);
    io.int16(self.color_);
    io.text(self.layer_);
    io.text(self.linetype_);
    io.real(self.linetypeScale_);
    io.int32As(self.lineWeight_);
    return io.status();
}

Zkad::ErrorStatus TevDispComp::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpObj>(this, TevDispComp::desc(), filer);
}

Zkad::ErrorStatus TevDispComp::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpObj>(this, filer);
}

Zkad::ErrorStatus TevDispComp::dxfInFields(ZkDbDxfFiler* filer) {
    // Values pass through the setters, unlike in walkDwg, so a colour group of 300 makes the
    // handler return eInvalidInput instead of being stored. A field whose group is absent keeps
    // what it held.
    return tevDxfInGroups<TevImpObj>(
        this, TevDispComp::desc(), filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
            switch (item.groupCode) {
            case 1:
                return setName(item.text);
            case 290:
                return setVisible(item.integer != 0);
            case 62:
                return setColor(static_cast<std::int16_t>(item.integer));
            case 8:
                return setLayer(item.text);
            case 6:
                return setLinetype(item.text);
            case 48:
                return setLinetypeScale(item.real);
            case 370:
                return setLineWeight(static_cast<int>(item.integer));
            default:
                // Says that the group does not belong to this level. A derived level uses some of
                // the same codes with another meaning, such as 290 in TevDispCompHatch, so the
                // level a group stands in decides what it sets.
                return Zkad::eEndOfObject;
            }
        });
}

Zkad::ErrorStatus TevDispComp::dxfOutFields(ZkDbDxfFiler* filer) const {
    // Codes and value types pair with the switch in dxfInFields; a field added here needs its case
    // there.
    return tevDxfOutLevel<TevImpObj>(this, TevDispComp::desc(), filer, [&]() {
        filer->writeString(1, name_);
        filer->writeBool(290, visible_);
        filer->writeInt16(62, color_);
        filer->writeString(8, layer_);
        filer->writeString(6, linetype_);
        filer->writeDouble(48, linetypeScale_);
        filer->writeInt32(370, lineWeight_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevDispComp::audit(TevAuditInfo* info) {
    TevAuditChecks checks(*this, info, "Display component");
    // The colour is reset to 0, by block, only when report returns true, so the caller's audit
    // settings decide whether the object changes. The field is assigned directly because the
    // replacement is known to be in range.
    if ((color_ < 0 || color_ > 256) && checks.report("Display component colour")) color_ = 0;
    checks.finite(linetypeScale_, 1.0);
    // Written as a negation so that NaN is caught along with zero and negative scales: a
    // comparison with NaN is false.
    if (!(linetypeScale_ > 0.0) && checks.report("Display component linetype scale"))
        linetypeScale_ = 1.0;
    return Zkad::eOk;
}

// ---- TevDispCompEnt

template <class Self, class Io> Zkad::ErrorStatus TevDispCompEnt::walkDwg(Self&, Io& io) {
    // An entity component adds no fields, yet it files a level of its own after TevDispComp's, so
    // reader and writer must both keep this empty step.
    return io.status();
}

Zkad::ErrorStatus TevDispCompEnt::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevDispComp>(this, TevDispCompEnt::desc(), filer);
}

Zkad::ErrorStatus TevDispCompEnt::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevDispComp>(this, filer);
}

Zkad::ErrorStatus TevDispCompEnt::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevDispComp>(this, TevDispCompEnt::desc(), filer,
                                      [&](int16_t) { return filer->filerStatus(); });
}

Zkad::ErrorStatus TevDispCompEnt::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevDispComp>(this, TevDispCompEnt::desc(), filer,
                                       [&]() { return filer->filerStatus(); });
}

// ---- TevDispCompHatch

Zkad::ErrorStatus TevDispCompHatch::setKind(std::int16_t kind) {
    // Relies on the enumerators being consecutive, 0 to 3: 3 is stored, 4 and -1 are refused. A
    // new kind has to extend the upper bound here, or DWG and DXF reading will refuse it as well.
    if (kind < kTevHatchPredefined || kind > kTevHatchSolidFill) return Zkad::eInvalidInput;
    return setField(kind_, kind);
}

Zkad::ErrorStatus TevDispCompHatch::setPatternScale(double scale) {
    if (!isPositive(scale)) return Zkad::eInvalidInput;
    return setField(scale_, scale);
}

Zkad::ErrorStatus TevDispCompHatch::convertUnits(const TevScaleData& data) {
    // The pattern's scale sizes the pattern: only a conversion that carries a scale changes it.
    if (!data.hasScale) return Zkad::eOk;
    // With a scale of 2.0 and a length factor of 25.4 the pattern scale becomes 50.8. The product
    // is tested before it is stored, so a factor of 0 or an overflow to infinity returns
    // eInvalidInput and leaves 2.0.
    const double scaled = scale_ * data.lengthFactor();
    if (!isPositive(scaled)) return Zkad::eInvalidInput;
    return setField(scale_, scaled);
}

Zkad::ErrorStatus TevDispCompHatch::setPatternAngle(double angle) {
    // Any finite angle is stored as given, negative or beyond a full turn; nothing is normalised.
    if (!std::isfinite(angle)) return Zkad::eInvalidInput;
    return setField(angle_, angle);
}

Zkad::ErrorStatus TevDispCompHatch::copyFrom(const ZkRxObject* other) {
    const auto* src = TevDispCompHatch::cast(other);
    if (!src) return Zkad::eInvalidInput;
    // The component's own fields go first; if that copy fails, the hatch fields stay untouched.
    Zkad::ErrorStatus es = TevDispComp::copyFrom(other);
    if (es != Zkad::eOk) return es;
    for (Zkad::ErrorStatus s : {setKind(src->kind_), setPatternName(src->pattern_),
                                setPatternScale(src->scale_),
                                setPatternAngle(src->angle_),
                                setOrientedToObject(src->orientToObject_)})
        if (s != Zkad::eOk) return s;
    return Zkad::eOk;
}

template <class Self, class Io> Zkad::ErrorStatus TevDispCompHatch::walkDwg(Self& self, Io& io) {
    io.text(self.pattern_);
    io.real(self.scale_);
    io.real(self.angle_);
    io.flag(self.orientToObject_);
    // The kind stands last and behind a version test, so a component of an older level ends before
    // it and kind_ stays as it was. Later additions belong after it, behind a version test of
    // their own.
    if (io.above(kTevCurrentVersion)) {
        if constexpr (Io::isReading()) {
            // Read into a local so that setKind can check the range before kind_ changes. The
            // branch has to be if constexpr: when writing, self is const and a call to setKind
            // would not compile.
            int16_t kind = kTevHatchPredefined;
            if (io.int16(kind) != Zkad::eOk) return io.status();
            if (self.setKind(kind) != Zkad::eOk) {
                // The failure is put on the filer as well as returned, so code that looks only at
                // the filer's status also sees it. A stored kind of 7 ends the read here.
                io.filer()->setFilerStatus(Zkad::eFilerError);
                return Zkad::eFilerError;
            }
        } else {
            io.int16(self.kind_);
        }
    }
    return io.status();
}

Zkad::ErrorStatus TevDispCompHatch::dwgInFields(ZkDbDwgFiler* filer) {
    // The last argument is the version of this class's own level and must match the one
    // dwgOutFields passes, because walkDwg's test for the kind depends on it.
    return tevDwgInLevel<TevDispComp>(
        this, TevDispCompHatch::desc(), filer,
        [this](TevDwgReader& io) { return walkDwg(*this, io); }, kTevHatchKindVersion);
}

Zkad::ErrorStatus TevDispCompHatch::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevDispComp>(
        this, filer, [this](TevDwgWriter& io) { return walkDwg(*this, io); },
        kTevHatchKindVersion);
}

Zkad::ErrorStatus TevDispCompHatch::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevDispComp>(
        this, TevDispCompHatch::desc(), filer,
        [&](int16_t) -> Zkad::ErrorStatus {
            // Reads the groups after this level's version. Code 290 is the orientation choice
            // here, whereas in the base level it is visibility.
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
                switch (item.groupCode) {
                case 70:
                    return setKind(static_cast<std::int16_t>(item.integer));
                case 2:
                    return setPatternName(item.text);
                case 41:
                    return setPatternScale(item.real);
                case 52:
                    return setPatternAngle(item.real);
                case 290:
                    return setOrientedToObject(item.integer != 0);
                default:
                    return Zkad::eEndOfObject;
                }
            });
        },
        kTevHatchKindVersion);
}

Zkad::ErrorStatus TevDispCompHatch::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevDispComp>(
        this, TevDispCompHatch::desc(), filer,
        [&]() {
            filer->writeString(2, pattern_);
            filer->writeDouble(41, scale_);
            filer->writeDouble(52, angle_);
            filer->writeBool(290, orientToObject_);
            filer->writeInt16(70, kind_);
            return filer->filerStatus();
        },
        kTevHatchKindVersion);
}

// ---- TevImpDispProps

TevImpDispProps::TevImpDispProps() {
    // Both lists are members, so the owner pointer they are given lives as long as they do.
    components_.setOwner(this);
    hatches_.setOwner(this);
}

TevImpDispProps::~TevImpDispProps() = default;

TevDispComp* TevImpDispProps::component(int32_t index) {
    return TevDispComp::cast(components_.at(index));
}

const TevDispComp* TevImpDispProps::component(int32_t index) const {
    return TevDispComp::cast(components_.at(index));
}

TevDispCompHatch* TevImpDispProps::hatchComponent(int32_t index) {
    return TevDispCompHatch::cast(hatches_.at(index));
}

const TevDispCompHatch* TevImpDispProps::hatchComponent(int32_t index) const {
    return TevDispCompHatch::cast(hatches_.at(index));
}

Zkad::ErrorStatus TevImpDispProps::copyFrom(const ZkRxObject* other) {
    const auto* src = TevImpDispProps::cast(other);
    if (!src) return Zkad::eInvalidInput;
    Zkad::ErrorStatus es = TevImpDictRecord::copyFrom(other);
    if (es != Zkad::eOk) return es;
    // The lists are replaced without going through setField, so write access is checked here
    // first. The flags for the hatch list and for filing by the owner are not copied, as they
    // belong to the class of the target.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    es = components_.copyFrom(src->components_);
    if (es != Zkad::eOk) return es;
    return hatches_.copyFrom(src->hatches_);
}

template <class Self, class Io> Zkad::ErrorStatus TevImpDispProps::walkDwg(Self& self, Io& io) {
    // False only after a read that found no lists at this level; the owner then reads them at its
    // own. The flag starts true and is set true by a read when the owner does not file the lists,
    // so writing through here normally passes this test.
    if (!self.listsReadHere_) return io.status();
    Zkad::ErrorStatus es = io.fields(self.components_);
    if (es != Zkad::eOk) return es;
    if (!self.hasHatchList_) return io.status();
    es = io.fields(self.hatches_);
    if (es != Zkad::eOk) return es;
    return io.status();
}

Zkad::ErrorStatus TevImpDispProps::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpDictRecord>(
        this, TevImpDispProps::desc(), filer, [&](TevDwgReader& io) {
            // The starting value is a type that is not a list's count. If the owner files the
            // lists, the next item decides: an Int32 is a count, so the lists are here; an Int16
            // is the version word of the next level, so they are not.
            ZkDb::DwgItemType next = ZkDb::kDwgInt16;
            listsReadHere_ =
                !listsFiledByOwner_ || (filer->peekItemType(&next) && next == ZkDb::kDwgInt32);
            Zkad::ErrorStatus es = walkDwg(*this, io);
            // Without a hatch list of its own the object still takes one written here before.
            if (es != Zkad::eOk || !listsReadHere_ || hasHatchList_) return es;
            return dwgInHatchList(filer);
        });
}

Zkad::ErrorStatus TevImpDispProps::dwgInHatchList(ZkDbDwgFiler* filer) {
    // With a hatch list of its own the object reads without looking. Otherwise anything but an
    // Int32 means no list follows, and the list is left as it was.
    if (!hasHatchList_) {
        ZkDb::DwgItemType next = ZkDb::kDwgInt16;
        if (!filer->peekItemType(&next) || next != ZkDb::kDwgInt32) return filer->filerStatus();
    }
    return hatches_.dwgInFields(filer);
}

bool TevImpDispProps::isHatchListStart(const ZkDbDxfItem& item) const {
    return hatches_.isStartItem(item);
}

Zkad::ErrorStatus TevImpDispProps::dwgOutFields(ZkDbDwgFiler* filer) const {
    if (!listsFiledByOwner_) return tevDwgOutLevel<TevImpDictRecord>(this, filer);
    // Files the level with no items, so that the owner can write both lists after its own version
    // word without their appearing twice.
    return tevDwgOutLevel<TevImpDictRecord>(this, filer, TevNoItems());
}

Zkad::ErrorStatus TevImpDispProps::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevImpDictRecord>(
        this, TevImpDispProps::desc(), filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
            // A hatch list is taken even by an object without one: one written before.
            TevNamedCollection* collection = components_.isStartItem(item) ? &components_
                                             : isHatchListStart(item)      ? &hatches_
                                                                           : nullptr;
            if (!collection) return Zkad::eEndOfObject;
            // The group that starts a list has already been taken from the filer. It is put back
            // because the collection reads its own start; without this it would begin one group
            // too late.
            filer->pushBackItem();
            return collection->dxfInFields(filer);
        });
}

Zkad::ErrorStatus TevImpDispProps::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpDictRecord>(
        this, TevImpDispProps::desc(), filer, [&]() -> Zkad::ErrorStatus {
            // Same rule as in dwgOutFields: the level is still written, but the owner writes the
            // lists.
            if (listsFiledByOwner_) return filer->filerStatus();
            Zkad::ErrorStatus es = components_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            if (!hasHatchList_) return filer->filerStatus();
            es = hatches_.dxfOutFields(filer);
            if (es != Zkad::eOk) return es;
            return filer->filerStatus();
        });
}

Zkad::ErrorStatus TevImpDispProps::audit(TevAuditInfo* info) {
    Zkad::ErrorStatus es = TevImpDictRecord::audit(info);
    if (es != Zkad::eOk) return es;
    es = components_.audit(info);
    if (es != Zkad::eOk) return es;
    // Audited even when hasHatchList_ is false, since reading may have taken a hatch list from an
    // earlier layout; validate does the same.
    return hatches_.audit(info);
}

Zkad::ErrorStatus TevImpDispProps::validate(bool deep) const {
    Zkad::ErrorStatus es = components_.validate(deep);
    if (es != Zkad::eOk) return es;
    return hatches_.validate(deep);
}

// ---- TevDbDispProps

int32_t TevDbDispProps::numComponents() const {
    // Counts the entity components, not the hatches. A result of 0 can mean an empty list or a
    // record that is not open.
    const TevImpDispProps* imp = propsForRead();
    return imp ? imp->getDisplayComponents().count() : 0;
}

const TevDispComp* TevDbDispProps::component(int32_t index) const {
    const TevImpDispProps* imp = propsForRead();
    return imp ? imp->component(index) : nullptr;
}

ZkGeVector3d tevHatchReferenceDirection(const ZkGeVector3d& normal) {
    const double length = normal.length();
    // The negated test catches NaN as well as zero, and isfinite catches infinity, so perpVector
    // gets a usable length. For a normal of (0, 1, 0) the result is world Z x normal, (-1, 0, 0).
    if (!(length > 0.0) || !std::isfinite(length)) return ZkGeVector3d::kXAxis;
    return normal.perpVector();
}

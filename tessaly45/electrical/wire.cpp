// Wires: the annotation tick, the wire's data and filing, its database entity (ticks as
#include "tessaly45/base/levelfiling.h"
// distances, clean-up propagation, joined members, the conversion of older drawings), the
// wire walk over the connectivity graph and the connector-style reactor of wire clean-up.

#include "tessaly45/electrical/wire.h"

#include "tessaly45/base/dxfunlessfile.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/family/familyrecord.h"
#include "tessaly45/family/familysupport.h"
#include "tessaly45/family/memberdefaults.h"
#include "tessaly45/family/drawingcopy.h"
#include "tessaly45/family/drawnfield.h"
#include "tessaly45/family/opensas.h"
#include "tessaly45/family/writeupgrade.h"
#include "tessaly45/definitions/dictrecord.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/electrical/demandfactorstyle.h"
#include "tessaly45/electrical/wirecircuits.h"
#include "tessaly45/electrical/wiredisp.h"
#include "tessaly45/electrical/wirestyle.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/graph/cleanuppropagation.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/graph/graph.h"
#include "tessaly45/graph/graphnode.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/panel.h"
#include "tevbase/asciitext.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/formatters.h"
#include "tevbase/objectcheck.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/interval.h"

#include <algorithm>
#include <cmath>

TEV_RX_DEFINE_FILED(TevbWireAnnotationTick, TevImpObj, &zkrxCreate<TevbWireAnnotationTick>)
TEV_RX_DEFINE_FILED(TevbImpWire, TevbImpMultiSegment, &zkrxCreate<TevbImpWire>)
TEV_RX_DEFINE_PERSISTENT(TevbDbWire, TevbDbMultiSegment, &TevbDbWire::create)

namespace {

// The system type of a system definition; fallback when it does not open.
int32_t systemTypeOf(const ZkDbObjectId& id, int32_t fallback) {
    TevbDbSystemDef* def = nullptr;
    // The null test comes first, so an unset id answers fallback without an open. Callers choose
    // the fallback: setSystemId passes 100, syncConnectionComponents passes 0.
    if (id.isNull() || TevbDbSystemDef::openAndCast(def, id, ZkDb::kForRead) != Zkad::eOk)
        return fallback;
    // The type is read into a local because def may not be used after close.
    const int32_t t = def->getSystemType();
    def->close();
    return t;
}

// How far a block's contents reach from its base point; 0 for no block, 1 for a block that
// does not open or has nothing measurable.
double blockReach(const ZkDbObjectId& id) {
    if (id.isNull()) return 0.0;
    ZkDbObjectPointer<ZkDbBlockTableRecord> block(id, ZkDb::kForRead);
    ZkDbExtents box;
    if (!block || block->getGeomExtents(box) != Zkad::eOk || box.isEmpty()) return 1.0;
    // The block is drawn with its base point on the insertion point: its farthest corner from
    // the base point.
    const ZkGePoint3d base = block->origin();
    // On each axis the larger of the two distances from the base point counts. With the base at
    // (1,1,0) and a box from (0,0,0) to (4,5,0) this gives (3,4,0), so the reach is 5. Being a
    // radius, it holds however the block is rotated.
    const ZkGeVector3d far(
        std::max(std::fabs(box.minPoint.x - base.x), std::fabs(box.maxPoint.x - base.x)),
        std::max(std::fabs(box.minPoint.y - base.y), std::fabs(box.maxPoint.y - base.y)),
        std::max(std::fabs(box.minPoint.z - base.z), std::fabs(box.maxPoint.z - base.z)));
    return far.length();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The annotation tick

Zkad::ErrorStatus TevbWireAnnotationTick::setPosition(double position) {
    return setField(position_, position);
}

Zkad::ErrorStatus TevbWireAnnotationTick::setFlag(bool on) {
    // Only bit 0 is the flag; the other bits of the word keep their values.
    return setField(flags_, on ? (flags_ | 1u) : (flags_ & ~1u));
}

Zkad::ErrorStatus TevbWireAnnotationTick::copyFrom(const ZkRxObject* other) {
    const TevbWireAnnotationTick* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpObj>(*this, other, src);
    if (es != Zkad::eOk) return es;
    // The position is copied as stored, without conversion. getTick relies on this: it copies
    // first and then turns the copy's position into a distance.
    position_ = src->position_;
    flags_ = src->flags_;
    return Zkad::eOk;
}

// The position comes before the flag word in the stream; changing this order would make existing
// drawings read wrongly.
template <class Self, class Io>
Zkad::ErrorStatus TevbWireAnnotationTick::walkDwg(Self& self, Io& io) {
    io.real(self.position_);
    io.uint32(self.flags_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbWireAnnotationTick, TevImpObj)

Zkad::ErrorStatus TevbWireAnnotationTick::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevbDxfOutLevelUnlessFile<TevImpObj>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        filer->writeDouble(43, position_);
        filer->writeUInt32(90, flags_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbWireAnnotationTick::dxfInFields(ZkDbDxfFiler* filer) {
    return tevbDxfInLevelUnlessFile<TevImpObj>(this, desc(), filer, [&](int16_t) {
        Zkad::ErrorStatus es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) {
            switch (g.groupCode) {
            case 43: return setPosition(g.real);
            // The whole flag word is replaced here, while setFlag touches bit 0 alone, so bits
            // other than the flag survive a round trip.
            case 90: flags_ = static_cast<uint32_t>(g.integer); return Zkad::eOk;
            default: return Zkad::eEndOfObject;
            }
        });
        return es != Zkad::eOk ? es : filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbWireAnnotationTick::audit(TevAuditInfo* info) {
    TevImpObj::audit(info);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbWireAnnotationTick::convertUnits(const TevScaleData& data) {
    // Nothing of the tick's own is scaled: a position stored by addTick counts segments and
    // fractions of a segment, which stay the same when the wire's lengths change.
    TevImpObj::convertUnits(data);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The wire's data

TevbImpWire::TevbImpWire() : ticks_("TEVB_WIRE_ANNOTATION_TICK") {
    ticks_.setOwner(this);
    // The segment bodies of a wire are gathered as lumps.
    setSolidUnion(false);
}

TevbImpWire::~TevbImpWire() = default;

Zkad::ErrorStatus TevbImpWire::setWiringElevation(double value) {
    return setField(wiringElevation_, value);
}

Zkad::ErrorStatus TevbImpWire::setTicksShown(bool on) {
    return tevbSetDrawnField(*this, ticksShown_, on);
}

Zkad::ErrorStatus TevbImpWire::setHomeRun(bool on) {
    return tevbSetDrawnField(*this, homeRun_, on);
}

std::string TevbImpWire::getGroupText(int group) const {
    // Groups are numbered 1 to 4 and stored at 0 to 3. A number outside that range reads as an
    // empty text, whereas setGroupText refuses it with eInvalidIndex.
    return group >= 1 && group <= 4 ? groupTexts_[group - 1] : std::string();
}

Zkad::ErrorStatus TevbImpWire::setGroupText(int group, const std::string& value) {
    if (group < 1 || group > 4) return Zkad::eInvalidIndex;
    return tevbSetDrawnField(*this, groupTexts_[group - 1], value);
}

// The parameter span of each segment's bound curve in turn, handed to step while x (what step
// answers it has left) stays positive; 0 for a segment without a curve.
template <class Step> void TevbImpWire::walkSpans(double x, Step step) const {
    const int32_t n = getSegmentCount();
    // The loop ends as soon as nothing is left, so a zero or negative x visits no segment and both
    // conversions below answer 0 for it.
    for (int32_t i = 0; i < n && x > 0.0; ++i) {
        std::unique_ptr<ZkGeCurve3d> curve = getBoundCurve(i);
        ZkGeInterval interval;
        if (curve) curve->getInterval(interval);
        // Only the interval's upper bound is used, which takes every bound curve's parameter to
        // start at 0.
        x = step(x, curve ? interval.upperBound() : 0.0);
    }
}

// Turns a distance along the wire into the stored form: whole segments passed plus the fraction of
// the one it ends in. With spans 4 and 10, distance 7 uses up the first segment (1, with 3 left)
// and then adds 3/10, giving 1.3. A distance past the end stops at the number of segments, here 2.
double TevbImpWire::distanceToParameter(double x) const {
    double p = 0.0;
    walkSpans(x, [&p](double left, double u) {
        p += left > u ? 1.0 : (u > 0.0 ? left / u : 0.0);
        return left - u;
    });
    return p;
}

// The inverse of distanceToParameter. With spans 4 and 10, 1.3 takes the whole first span (4, with
// 0.3 left) and then 0.3 of 10, giving 7. A value above the segment count answers the sum of all
// spans, here 14.
double TevbImpWire::parameterToDistance(double x) const {
    double d = 0.0;
    walkSpans(x, [&d](double left, double u) {
        d += left > 1.0 ? u : left * u;
        return left - 1.0;
    });
    return d;
}

// Takes the extents of the segments and grows them by the farthest reach of whatever the style
// draws beside them: tick groups, crossing hops, junction blocks and home-run arrows. The largest
// single reach is used, not their sum, since each is measured from the wire itself.
Zkad::ErrorStatus TevbImpWire::getGeomExtents(ZkDbExtents& extents) const {
    const Zkad::ErrorStatus es = TevbImpMultiSegment::getGeomExtents(extents);
    if (es != Zkad::eOk) return es;
    const ZkDbObject* owner = ownerObject();
    ZkDbDatabase* db = owner ? owner->database() : nullptr;
    TevbDbWireStyle* style = nullptr;
    // Without a readable style the size of the marks is unknown, so the segments' own extents
    // stand and the answer is still success.
    if (TevbDbWireStyle::openAndCast(style, getStyleId(), ZkDb::kForRead) != Zkad::eOk) return es;
    // Style sizes are multiplied by the drawing's annotation scale, so the same style reaches
    // farther in a drawing with a larger scale.
    const double a = tevbAnnotationScaleOf(db);
    double reach = 0.0;
    if (!ticks_.isEmpty()) {
        // A group is laid from half the groups' width before its tick to half after, along
        // the segment's curve, past its end where the tick stands near it.
        double marks = 0.0;
        for (int g = 1; g <= 4; ++g)
            if (style->getGroupTickCount(g) > 0)
                marks = std::max(marks, std::fabs(style->getTickScale(g)) * a *
                                            blockReach(style->getTickBlockId(g)));
        // Half the width of all groups plus the largest mark: a width of 6 and a mark reaching 1.5
        // give 4.5.
        reach = TevbDbDispRepWire::tickGroupWidth(style, a) / 2.0 + marks;
    }
    // A hop is a half circle of half the crossing size about the crossing.
    if (style->getCrossingMode() == 1)
        reach = std::max(reach, std::fabs(style->getCrossingSize()) * a / 2.0);
    const double j = std::fabs(style->getJunctionScale()) * a;
    // At least the annotation scale is applied, so a junction scale below 1 does not shrink the
    // allowance. Without a junction block blockReach answers 0 and the term drops out.
    reach = std::max(reach, std::max(j, a) * blockReach(style->getJunctionBlockId()));
    if (homeRun_ && !style->getArrowBlockId().isNull()) {
        // The arrows stand one arrow length behind the other back from the wire's end.
        int32_t n = 1;
        // Counting circuits starts from the owner's object id, so a wire without an owner is
        // measured with a single arrow. A failed count, or one that finds no circuit, also leaves
        // one arrow.
        if (style->isOneArrowPerCircuit() && owner) {
            std::vector<ZkDbObjectId> circuits;
            double load = 0.0, total = 0.0;
            if (tevbCollectWireCircuitsByIds({owner->objectId()}, circuits, load, total, db) ==
                Zkad::eOk)
                n = std::max<int32_t>(1, static_cast<int32_t>(circuits.size()));
        }
        // The last of n arrows stands n - 1 lengths back, and its block reaches on from there: 3
        // arrows of length 2 with a block reach of 1.5 give 2 * 2 + 1.5 = 5.5.
        reach = std::max(reach, (n - 1) * TevbDbDispRepWire::arrowLength(style, a) +
                                    blockReach(style->getArrowBlockId()));
    }
    style->close();
    // Written as a negated comparison so that a NaN reach fails it as well; an infinite reach is
    // caught by isfinite. Either would make the extents useless, so they are left as the base
    // level gave them.
    if (!(reach > 0.0) || !std::isfinite(reach)) return es;
    // The marks may point any way, so the box grows by the same amount on all three axes.
    const ZkGeVector3d grow(reach, reach, reach);
    extents = ZkDbExtents(extents.minPoint - grow, extents.maxPoint + grow);
    return es;
}

// The caller hands in a tick whose position is a distance along the wire, and that same object is
// rewritten to the stored parameter form. Both refusals come before the rewrite, so a tick refused
// there still holds its distance.
Zkad::ErrorStatus TevbImpWire::addTick(TevbWireAnnotationTick* tick) {
    if (!tick) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    tick->setPosition(distanceToParameter(tick->getPosition()));
    return ticks_.append(tick);
}

// Answers a new object that the caller must delete, or null when no tick of this class stands at
// the index. Its position is a distance again, as addTick takes it. Changing the copy does not
// change the wire.
TevbWireAnnotationTick* TevbImpWire::getTick(int32_t index) const {
    const auto* stored = TevbWireAnnotationTick::cast(ticks_.at(index));
    if (!stored) return nullptr;
    auto* copy = new TevbWireAnnotationTick;
    copy->copyFrom(stored);
    copy->setPosition(parameterToDistance(stored->getPosition()));
    return copy;
}

Zkad::ErrorStatus TevbImpWire::removeTick(int32_t index) {
    // An index outside the ticks changes nothing.
    if (index < 0 || index >= ticks_.count()) return Zkad::eNotApplicable;
    // The range was tested first, so a bad index gets eNotApplicable even when the wire is not
    // open for write.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    return ticks_.removeAt(index);
}

Zkad::ErrorStatus TevbImpWire::removeAllTicks() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Removal runs from the last tick to the first, so the indices still to be visited do not
    // shift.
    for (int32_t i = ticks_.count() - 1; i >= 0; --i) ticks_.removeAt(i);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpWire::getTickPositions(std::vector<double>& positions) const {
    // A wire without ticks answers eInvalidInput and not an empty success, so callers must not
    // take that status for a broken wire.
    if (ticks_.isEmpty()) return Zkad::eInvalidInput;
    for (int32_t i = 0; i < ticks_.count(); ++i) {
        const auto* tick = TevbWireAnnotationTick::cast(ticks_.at(i));
        // Positions are appended to what the vector already holds. An entry that is no tick adds
        // 0, which keeps the positions in step with the tick indices.
        positions.push_back(tick ? parameterToDistance(tick->getPosition()) : 0.0);
    }
    return Zkad::eOk;
}

// Hands the older circuit data to convertLegacyData once. Clearing the panel also ends its checks
// in audit and validate, which look only at a panel that is set. The circuit name stays on the
// wire.
void TevbImpWire::takeLegacyCircuit(ZkDbObjectId& panel, std::string& name) {
    panel = legacyPanelId_;
    name = legacyCircuitName_;
    legacyPanelId_ = ZkDbObjectId();
    circuitPending_ = false;
}

// Reads and clears in one step, so the texts are filled from the style only once per read of older
// data.
bool TevbImpWire::takeGroupTextsPending() {
    const bool was = groupTextsPending_;
    groupTextsPending_ = false;
    return was;
}

Zkad::ErrorStatus TevbImpWire::copyFrom(const ZkRxObject* other) {
    const TevbImpWire* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpMultiSegment>(*this, other, src);
    if (es != Zkad::eOk) return es;
    // Ticks are copied in stored form, as parameters. They need no conversion, because the
    // segments they count along came over with the base level just before.
    es = ticks_.copyFrom(src->ticks_);
    if (es != Zkad::eOk) return es;
    // The two pending bytes are not part of the copy; the target keeps its own.
    wiringElevation_ = src->wiringElevation_;
    legacyPanelId_ = src->legacyPanelId_;
    legacyCircuitName_ = src->legacyCircuitName_;
    ticksShown_ = src->ticksShown_;
    homeRun_ = src->homeRun_;
    for (int i = 0; i < 4; ++i) groupTexts_[i] = src->groupTexts_[i];
    return Zkad::eOk;
}

// Field order is ticks, elevation, the older panel and circuit name, the two flags, the group
// texts. Data of version 30 has the panel and name but no texts, so a file read sets both pending
// bytes; version 40 has neither and sets only the one for the texts; version 45 carries the texts
// and sets none.
template <class Self, class Io> Zkad::ErrorStatus TevbImpWire::walkDwg(Self& self, Io& io) {
    const Zkad::ErrorStatus es = io.fields(self.ticks_);
    if (es != Zkad::eOk) return es;
    io.real(self.wiringElevation_);
    const bool fileFiler = io.filer()->filerType() == ZkDb::kFileFiler;
    // The pair is only ever read: writing leaves it out, since circuits replaced it. Reading must
    // still step over both values in older data, or every later field would be taken from the
    // wrong place.
    if constexpr (Io::isReading()) {
        if (io.version() < 33) {
            io.hardPointer(self.legacyPanelId_);
            io.text(self.legacyCircuitName_);
            // Only a read from a drawing file asks for a conversion; other filers, which also pass
            // through here, leave the pending byte as it is.
            if (fileFiler) self.circuitPending_ = true;
        }
    }
    io.flag(self.ticksShown_);
    io.flag(self.homeRun_);
    if (io.above(44)) {
        for (auto& t : self.groupTexts_) io.text(t);
    } else if constexpr (Io::isReading()) {
        // The texts are not filled in here but marked for convertLegacyData, which takes them from
        // the wire style.
        if (fileFiler) self.groupTextsPending_ = true;
    }
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpWire, TevbImpMultiSegment)

Zkad::ErrorStatus TevbImpWire::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpMultiSegment>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        Zkad::ErrorStatus es = ticks_.dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        filer->writeDouble(43, wiringElevation_);
        filer->writeBool(63, ticksShown_);
        filer->writeBool(64, homeRun_);
        // Groups 1 to 4 go out as codes 300 to 303, and dxfInFields subtracts 300 to find the slot
        // again.
        for (int i = 0; i < 4; ++i) filer->writeString(300 + i, groupTexts_[i]);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpWire::dxfInFields(ZkDbDxfFiler* filer) {
    // No pending byte is set here: DXF input carries current data.
    return tevDxfInLevel<TevbImpMultiSegment>(this, desc(), filer, [&](int16_t) {
        Zkad::ErrorStatus es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& g) -> Zkad::ErrorStatus {
            if (ticks_.isStartItem(g)) {
                // The start item belongs to the tick collection, which expects to read it itself,
                // so it is put back before the collection takes over.
                filer->pushBackItem();
                return ticks_.dxfInFields(filer);
            }
            switch (g.groupCode) {
            // Groups 7 and 340 carry the older circuit name and panel. They are accepted on input
            // although dxfOutFields does not write them.
            case 7: legacyCircuitName_ = g.text; return Zkad::eOk;
            case 43: return setWiringElevation(g.real);
            // Only the value 1 switches the flag on; any other number reads as off.
            case 63: ticksShown_ = g.integer == 1; return Zkad::eOk;
            case 64: homeRun_ = g.integer == 1; return Zkad::eOk;
            case 340: legacyPanelId_ = g.id; return Zkad::eOk;
            case 300: case 301: case 302: case 303:
                groupTexts_[g.groupCode - 300] = g.text;
                return Zkad::eOk;
            default: return Zkad::eEndOfObject;
            }
        });
        if (es != Zkad::eOk) return es;
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpWire::audit(TevAuditInfo* info) {
    TevbImpMultiSegment::audit(info);
    ZkDbObject* owner = ownerObject();
    // Everything below reports through info and names the owner, so without either only the base
    // audit runs.
    if (!info || !owner) return Zkad::eOk;
    ticks_.audit(info);
    ZkDbDatabase* db = owner->database();
    // A style reference that fails its check is offered the drawing's default wire style; the
    // system below is treated the same way with the default electrical system.
    tevbAuditReference(
        info, owner, getStyleId(), TevbDbWireStyle::desc(),
        [db] { return TevbDictWireStyle::getDefaultId(db); },
        tevbUnlessNull([this](const ZkDbObjectId& id) { return setStyleId(id); }));
    tevbAuditReference(
        info, owner, getSystemId(), TevbDbElecSystemDef::desc(),
        [db] { return tevbDictionaryDefault<TevbDictElecSystemDef>(db); },
        tevbUnlessNull([this](const ZkDbObjectId& id) { return setSystemId(id); }));
    if (ZkDbEntity::cast(owner) && !legacyPanelId_.isNull() &&
        tevCheckObjectReference(owner, legacyPanelId_, TevbDbPanel::desc(), true) != Zkad::eOk) {
        tevAuditReport(info, owner, tevbText(226), legacyPanelId_.asString());
        // The bad panel is reported in any case but cleared only when fixing was asked for and the
        // wire can be written. There is no default panel to put in its place, so the reference
        // goes back to null.
        if (info->fixErrors() && assertWriteEnabled()) {
            legacyPanelId_ = ZkDbObjectId();
            recordGraphicsModified();
            info->errorsFixed(1);
        }
    }
    return Zkad::eOk;
}

void TevbImpWire::collectReferences(TevReferenceCollector& ids) const {
    TevbImpMultiSegment::collectReferences(ids);
    ticks_.collectReferences(ids);
    ids.push_back(legacyPanelId_);
}

Zkad::ErrorStatus TevbImpWire::validate(bool deep) const {
    Zkad::ErrorStatus es = TevbImpMultiSegment::validate(deep);
    if (es != Zkad::eOk) return es;
    // Only a set panel of older circuit data can be wrong; new and converted wires have none.
    if (legacyPanelId_.isNull()) return Zkad::eOk;
    // Whatever the reference check found wrong is answered as the one status eReferenceInvalid.
    const Zkad::ErrorStatus why =
        tevCheckObjectReference(ownerObject(), legacyPanelId_, TevbDbPanel::desc(), true);
    return why == Zkad::eOk ? Zkad::eOk : Zkad::eReferenceInvalid;
}

// The mending form: where the const form above reports a bad panel, this one clears it and adds
// one to fixes. Write access is asked for only once there is something to clear, so a sound wire
// can be checked while open for read.
Zkad::ErrorStatus TevbImpWire::validate(int& fixes, bool deep) {
    Zkad::ErrorStatus es = TevbImpBuildingServiceMember::validate(deep);
    if (es != Zkad::eOk) return es;
    const ZkDbObject* owner = ownerObject();
    if (!ZkDbEntity::cast(owner)) return Zkad::eReferenceInvalid;
    if (!legacyPanelId_.isNull() &&
        tevCheckObjectReference(owner, legacyPanelId_, TevbDbPanel::desc(), true) != Zkad::eOk) {
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
        legacyPanelId_ = ZkDbObjectId();
        ++fixes;
    }
    return Zkad::eOk;
}

// The member's listing and the wire's own: each segment in the wire's own coordinate system,
// as the segments keep it (a line's ends, an arc's centre, radius and angle; its length), the
// system, the style and its tick groups. A wire lists no segment rotations and no insulation or
// lining, which are the chain's (the chain lists its points placed in the world). An arc's
// angle is listed in degrees, as every member lists an angle.
void TevbImpWire::list(TevListWriter& out) const {
    TevbImpBuildingServiceMember::list(out);
    for (int32_t i = 0; i < getSegmentCount(); ++i) {
        const TevbGeCurveSweep* s = getSegment(i);
        if (!s) continue;
        if (s->getPathType() == kArcPath) {
            out.item(tevbText(589), tevbListPointText(s->getArcCenter()));
            out.item(tevbText(601), std::to_string(s->getArcRadius()));
            out.item(tevbText(588), tevFormatAngleDefault(s->getArcAngle()));
        } else {
            listSegmentPath(out, *s, ZkGeMatrix3d::kIdentity, false);
        }
        out.item(tevbText(585), std::to_string(s->getLength()));
    }
    const ZkDbObjectId system = getSystemId();
    if (!system.isNull()) out.item(tevbText(616), system.asString());
    // What follows comes from the style or is listed beside its values, so the listing ends here
    // for a wire without one.
    if (getStyleId().isNull()) return;
    tevbStyleDisplayName(out, getStyleId(), std::string());
    TevbDbWireStyle* style = nullptr;
    if (TevbDbWireStyle::openAndCast(style, getStyleId(), ZkDb::kForRead) != Zkad::eOk) return;
    // One row per group. The columns are the labels of the style's text A, its text B, the wire's
    // own text and the tick count, in the order the loop below prints them.
    const int labels[4][4] = {
        {564, 563, 565, 580}, {576, 575, 577, 583}, {569, 568, 570, 581}, {572, 571, 573, 574}};
    for (int g = 1; g <= 4; ++g) {
        out.item(tevbText(labels[g - 1][0]), style->getGroupTextA(g));
        out.item(tevbText(labels[g - 1][1]), style->getGroupTextB(g));
        out.item(tevbText(labels[g - 1][2]), groupTexts_[g - 1]);
        out.item(tevbText(labels[g - 1][3]), std::to_string(style->getGroupTickCount(g)));
    }
    // The group-3 value as a decimal length, as the base library lists lengths.
    out.item(tevbText(567), tevFormatLengthDefault(style->getGroup3Value()));
    style->close();
}

Zkad::ErrorStatus TevbImpWire::setObjectDefaults(ZkDbObject* owner) {
    Zkad::ErrorStatus es = TevbImpMultiSegment::setObjectDefaults(owner);
    if (es != Zkad::eOk) return es;
    // A wire in no drawing takes the defaults of the drawing they are being set for.
    tevbTakeDefaultStyleAndSystem(*this, owner ? tevDefaultsDatabase(owner) : nullptr,
                                  &TevbDictWireStyle::getDefaultId,
                                  &tevbDictionaryDefault<TevbDictElecSystemDef>);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpWire::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpMultiSegment::convertUnits(data);
    if (es != Zkad::eOk) return es;
    // This reaches each tick's own convertUnits, which leaves the position alone; only real
    // lengths of the wire are scaled below.
    ticks_.convertUnits(data);
    // The elevation is a length of the drawing: it follows a conversion that carries a scale.
    if (data.hasScale && data.lengthFactor() != 1.0) {
        if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
        // From inches to millimetres the factor is 25.4, so an elevation of 96 becomes 2438.4. A
        // factor of 1 never gets here and needs no write access.
        wiringElevation_ *= data.lengthFactor();
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpWire::getConnectorIndices(std::vector<int32_t>& indices) const {
    TevbImpMultiSegment::getConnectorIndices(indices);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpWire::setSystemId(const ZkDbObjectId& id) {
    Zkad::ErrorStatus es = TevbImpMultiSegment::setSystemId(id);
    if (es != Zkad::eOk) return es;
    // The base level has already been given the null id at this point. The status tells the caller
    // that no system stands behind it, and the connectors keep their earlier system type.
    if (id.isNull()) return Zkad::eNullObjectId;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    const int32_t t = systemTypeOf(id, 100);
    // Each connector holds its own system type, so a new system has to be written to every one or
    // they would still carry the old type.
    for (int32_t i = 0; i < getConnectionComponentCount(); ++i)
        if (TevbConnectionComponentMember* c = getConnectionComponent(i)) c->setSystemType(t);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpWire::syncConnectionComponents(const ZkDbObjectId& styleId,
                                                        int32_t domain) {
    ZkDbObjectId style = styleId;
    // Domain 0 means the caller named none, and a wire's connectors are electric.
    if (domain == 0) domain = kTevbElectricDomain;
    // A style passed in wins. Otherwise the first connector of the same domain that already has a
    // style lends it to the rest, and only when none has one is the default electric connector
    // style looked up.
    if (style.isNull()) {
        for (int32_t i = 0; i < getConnectionComponentCount() && style.isNull(); ++i) {
            const TevbConnectionComponentMember* c =
                static_cast<const TevbImpWire*>(this)->getConnectionComponent(i);
            if (c && c->getDomain() == domain && !c->getStyleId().isNull()) style = c->getStyleId();
        }
        if (style.isNull()) {
            ZkDbDatabase* db = database();
            // A wire not yet in a drawing has no database, so the default is looked up in the
            // drawing the services are working on.
            if (!db && tevbServiceState()) db = tevbServiceState()->currentDatabase;
            tevbDefaultElectricConnectorStyle(style, db);
        }
    }
    Zkad::ErrorStatus es = TevbImpMultiSegment::syncConnectionComponents(style, domain);
    if (es != Zkad::eOk) return es;
    // The types are set after the base sync, so the loop covers the connectors as that step left
    // them. A missing system gives type 0 here, not the 100 that setSystemId uses.
    const int32_t t = systemTypeOf(getSystemId(), 0);
    for (int32_t i = 0; i < getConnectionComponentCount(); ++i)
        if (TevbConnectionComponentMember* c = getConnectionComponent(i)) c->setSystemType(t);
    return es;
}

// Builds the label from one of two sources: a home run names the panels its joined devices are fed
// from, any other wire names its circuits. Objects that do not open are skipped without failing
// the call, so the text may list fewer names than there are members.
Zkad::ErrorStatus TevbImpWire::getAnnotationText(std::string& out) const {
    const auto* wire = TevbDbWire::cast(ownerObject());
    std::vector<std::string> parts;
    if (homeRun_) {
        if (!wire) return Zkad::eWrongObjectType;
        std::vector<ZkDbObjectId> ids;
        std::vector<int32_t> indices;
        wire->getConnectedMembers(ids, indices);
        for (size_t k = 0; k < ids.size(); ++k) {
            TevbDbDevice* device = nullptr;
            if (TevbDbDevice::openAndCast(device, ids[k], ZkDb::kForRead) != Zkad::eOk) continue;
            ZkDbObjectId circuitId;
            // indices[k] is the connector at which the device meets this wire. A device may carry
            // a different circuit at each connector, so the property has to be read at that one.
            TevbDynamicProperties(device).getObjectIdValue(kTevbCircuitProperty, indices[k],
                                                           circuitId);
            device->close();
            TevbDbCircuit* circuit = nullptr;
            if (circuitId.isNull() ||
                TevbDbCircuit::openAndCast(circuit, circuitId, ZkDb::kForRead) != Zkad::eOk)
                continue;
            const ZkDbObjectId panelId = circuit->getPanelId();
            circuit->close();
            // This placeholder stands when the circuit has no panel or the panel does not open;
            // the entry is kept so that the unassigned circuit still shows in the label.
            std::string panelText = "<" + tevbText(619) + ">";
            TevbDbPanel* panel = nullptr;
            if (!panelId.isNull() &&
                TevbDbPanel::openAndCast(panel, panelId, ZkDb::kForRead) == Zkad::eOk) {
                panelText = panel->getPanelName();
                panel->close();
            }
            // One entry is added per joined device with a circuit, without merging: two devices
            // fed from panel "LP1" give "LP1, LP1".
            parts.push_back(panelText);
        }
    } else if (wire) {
        // An owner that is no wire skips this branch, and the answer is an empty text with
        // success, whereas a home run refuses such an owner.
        std::vector<ZkDbObjectId> circuits;
        tevbCollectWireCircuits(wire, circuits);
        for (const ZkDbObjectId& id : circuits) {
            TevbDbCircuit* circuit = nullptr;
            if (TevbDbCircuit::openAndCast(circuit, id, ZkDb::kForRead) != Zkad::eOk) continue;
            parts.push_back(circuit->getCircuitName());
            circuit->close();
        }
    }
    out.clear();
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The database entity

std::string TevbDbWire::defaultLayerKey() const {
    return "WIRE";
}

void TevbDbWire::subClose() {
    ZkDbDatabase* db = database();
    // Neighbours are refreshed only for a change made in this open, on a wire that still exists,
    // and not during undo. It must happen before the base close, while the wire can still be read.
    if (isWriteEnabled() && isModifiedInOpen() && !isErased() && propagate_ &&
        !(db && db->isUndoing()))
        propagateCleanup();
    // Suppression set by refreshGraphics lasts for one open only; without this reset the wire's
    // later changes would never reach its neighbours.
    propagate_ = true;
    TevbDbMultiSegment::subClose();
}

// Called on a neighbour by propagateCleanup. It marks the graphics as modified, which would
// normally make the neighbour propagate in turn when it closes. With wire A refreshing B, B would
// refresh A again without end, so propagation is switched off first.
Zkad::ErrorStatus TevbDbWire::refreshGraphics() {
    if (isErased()) return Zkad::eWasErased;
    propagate_ = false;
    bool wasUpgraded = false;
    if (!tevbUpgradeForChange(this, wasUpgraded)) return Zkad::eWasNotOpen;
    if (TevbImpWire* imp = getImpForWrite()) imp->recordGraphicsModified();
    // A wire that was raised from read to write here goes back to read, leaving the caller's open
    // mode as it was.
    if (wasUpgraded) return downgradeOpen();
    // This is not a failure: it tells that the wire was already open for write and still is.
    return Zkad::eWasOpenedForWrite;
}

// Each use makes one forwarder to the implementation object. PARAMS and ARGS are passed with their
// own parentheses, so a list with commas stays one macro argument. Without an implementation
// object a reader answers ZERO and a writer eWasNotOpen.
#define TEVB_WIRE_READ(RET, NAME, ZERO, PARAMS, ARGS)                                              \
    RET TevbDbWire::NAME PARAMS const {                                                            \
        const TevbImpWire* imp = getImpForRead();                                                  \
        return imp ? imp->NAME ARGS : ZERO;                                                        \
    }
#define TEVB_WIRE_WRITE(NAME, PARAMS, ARGS)                                                        \
    Zkad::ErrorStatus TevbDbWire::NAME PARAMS {                                                    \
        TevbImpWire* imp = getImpForWrite();                                                       \
        return imp ? imp->NAME ARGS : Zkad::eWasNotOpen;                                           \
    }
TEVB_WIRE_READ(double, getWiringElevation, 0.0, (), ())
TEVB_WIRE_WRITE(setWiringElevation, (double value), (value))
TEVB_WIRE_READ(bool, isTicksShown, false, (), ())
TEVB_WIRE_WRITE(setTicksShown, (bool on), (on))
TEVB_WIRE_READ(bool, isHomeRun, false, (), ())
TEVB_WIRE_WRITE(setHomeRun, (bool on), (on))
TEVB_WIRE_READ(std::string, getGroupText, std::string(), (int group), (group))
TEVB_WIRE_WRITE(setGroupText, (int group, const std::string& t), (group, t))
TEVB_WIRE_READ(int32_t, getTickCount, 0, (), ())
TEVB_WIRE_WRITE(addTick, (TevbWireAnnotationTick * tick), (tick))
TEVB_WIRE_READ(TevbWireAnnotationTick*, getTick, nullptr, (int32_t index), (index))
TEVB_WIRE_WRITE(removeTick, (int32_t index), (index))
TEVB_WIRE_WRITE(removeAllTicks, (), ())
TEVB_WIRE_READ(Zkad::ErrorStatus, getTickPositions, Zkad::eWasNotOpen,
               (std::vector<double> & positions), (positions))
#undef TEVB_WIRE_READ
#undef TEVB_WIRE_WRITE

// Neighbours refresh through their per-view cache refresh (refreshGraphics).
Zkad::ErrorStatus TevbDbWire::propagateCleanup() {
    return tevbPropagateCleanup<TevbDbWireStyle>(*this, kTevbWireCleanupName,
                                                 [](TevbDbWire& other) { other.refreshGraphics(); });
}

// Walks the wire's nodes in the connectivity graph and appends each joined member once, with its
// connector index at the same place in indices. A wire with no id, no graph or no node answers
// success with nothing added, so callers must look at the vectors and not at the status.
Zkad::ErrorStatus TevbDbWire::getConnectedMembers(std::vector<ZkDbObjectId>& ids,
                                                  std::vector<int32_t>& indices) const {
    if (objectId().isNull()) return Zkad::eOk;
    // A copy that lays this drawing's members down leaves their joins as it finds them; a copy
    // of another drawing does not concern the wire.
    if (tevbDrawingBeingCopied(database())) return Zkad::eOk;
    TevbRgGraphManager* manager = tevbGraphManagerOf(database(), false);
    if (!manager) return Zkad::eOk;
    TevbRgNodeGroup* node =
        manager->findNodeForObject(this, TevbRgGraphManager::defaultCollectionName());
    if (!node) return Zkad::eOk;
    for (const TevbRgNode* sub : node->subNodes()) {
        const TevbConnectionComponentMember* own = sub ? sub->getComponent() : nullptr;
        // Nodes bound to the wire's geometry are passed over, so members that meet it along its
        // body are not reported, only those at its other connectors.
        if (!sub || (own && own->isBoundToGeometry())) continue;
        for (const TevbRgNode* s : sub->successors()) {
            const ZkDbObjectId id = s->getObjectId();
            // The wire itself is skipped, and so is a member already listed: one joined at two
            // connectors appears once, with the index of the first node met. Ids the caller left
            // in the vector count as listed too.
            if (id == objectId() || std::find(ids.begin(), ids.end(), id) != ids.end()) continue;
            TevbDbBuildingServiceMember* member = nullptr;
            // The open serves only as a test that the id is a building service member; nothing is
            // read from it.
            if (TevbDbBuildingServiceMember::openAndCast(member, id, ZkDb::kForRead) != Zkad::eOk)
                continue;
            member->close();
            ids.push_back(id);
            const TevbConnectionComponentMember* c = s->getComponent();
            // Connector indices start at 1 here, so 0 can stand for a node without a connector.
            indices.push_back(c ? c->getConnectorIndex() : 0);
        }
    }
    return Zkad::eOk;
}

namespace {

// The conversion of one joined device: find or make the circuit of the older data and point
// the device's connector at it. The device is open for write.
void convertDeviceCircuit(TevbDbDevice* device, int32_t k, ZkDbDatabase* db,
                          const ZkDbObjectId& legacyPanel, const std::string& circuitName,
                          const std::string& circuitText, const ZkDbObjectId& wireSystem,
                          bool homeRun, double group3Value) {
    // k is the 1-based connector index the wire is joined at.
    const TevbConnectionComponentMember* connector =
        static_cast<const TevbDbDevice*>(device)->getConnectionComponent(k - 1);
    // The list of connectors starts at 0, so connector 1 is component 0. A device without that
    // connector gives type 0.
    const int32_t t = connector ? connector->getSystemType() : 0;
    // A power connection's voltage, the device's own value at the connector (its part-catalog
    // field), which the circuit made for it takes: not a value its style holds in its place.
    double voltage = 0.0;
    const TevbPartCatalogData* own = t == 102 ? device->getPartCatalogData() : nullptr;
    TevbPartCatalogDataField* held = nullptr;
    if (own && own->findFieldInstance(kTevbCircuitRealProperty, k, held))
        held->getDoubleValue(voltage);

    TevbDictCircuit dict(db);
    std::vector<ZkDbObjectId> circuits;
    if (dict.isUsable() && !dict.dictionaryId().isNull()) circuits = dict.entryIds();
    // Keeps the circuits of the wire's own panel, so that circuit "3" of one panel is not taken
    // for "3" of another. It runs backwards because erasing shifts the entries behind. A null
    // panel matches the circuits that have none. Entries that do not open stay in the list and are
    // passed over by the next loop.
    for (size_t i = circuits.size(); i-- > 0;) {
        TevbDbCircuit* c = nullptr;
        if (TevbDbCircuit::openAndCast(c, circuits[i], ZkDb::kForRead) != Zkad::eOk) continue;
        const bool otherPanel = c->getPanelId() != legacyPanel;
        c->close();
        if (otherPanel) circuits.erase(circuits.begin() + static_cast<long>(i));
    }
    ZkDbObjectId circuitId;
    for (const ZkDbObjectId& id : circuits) {
        TevbDbCircuit* c = nullptr;
        if (TevbDbCircuit::openAndCast(c, id, ZkDb::kForRead) != Zkad::eOk) continue;
        // Names are compared without regard to case, so "a1" finds "A1". The first match is taken.
        if (tevAsciiCompareNoCase(c->getCircuitName(), circuitName) != 0) {
            c->close();
            continue;
        }
        circuitId = id;
        bool wasUpgraded = false;
        // Values the circuit already has are kept and only gaps are filled. When write access
        // cannot be had, the circuit is used as it stands and the device is still pointed at it.
        if (tevbUpgradeForChange(c, wasUpgraded)) {
            if (c->getSystemDefinitionId().isNull() && !wireSystem.isNull())
                c->setSystemDefinitionId(wireSystem);
            if (c->getFirstText().empty() && !circuitText.empty()) c->setFirstText(circuitText);
            double value = 0.0;
            // A zero value is never written. With 4 from the wire's style, a circuit holding 0
            // takes the 4; one holding 2.5 keeps it for an ordinary wire but takes the 4 from a
            // home run.
            if (std::fabs(group3Value) > kTevbTolerance &&
                c->getRealProperty(kTevbWireStyleValueProperty, value) == Zkad::eOk &&
                (std::fabs(value) <= kTevbTolerance || homeRun))
                c->setRealProperty(kTevbWireStyleValueProperty, group3Value);
            const int type = c->getSystemType();
            // When two different types other than 100 meet on one circuit, it becomes 100: a
            // connector of type 102 on a circuit of type 101 has this effect. A connector of type
            // 100 changes nothing.
            if (t != 100 && type != 100 && type != t) c->setSystemType(100);
        }
        c->close();
        break;
    }
    // No circuit matched, so one is made from the older data. Later devices and wires with the
    // same panel and name then find it in the search above, and a wire with several devices ends
    // with one circuit, not one for each.
    if (circuitId.isNull() && dict.isUsable() && !dict.dictionaryId().isNull()) {
        auto* c = new TevbDbCircuit;
        c->setCircuitName(circuitName);
        c->setPanelId(legacyPanel);
        c->setSystemType(t);
        c->setSystemDefinitionId(wireSystem);
        c->setFirstText(circuitText);
        if (t == 102) {
            c->setRealProperty(kTevbCircuitRealProperty, voltage);
            c->setIntegerProperty(kTevbCircuitNumberProperty, 1);
            c->setObjectIdProperty(kTevbDemandFactorStyleProperty,
                                   TevbDictDemandFactorStyle::getDefaultId(db));
            c->setRealProperty(kTevbWireStyleValueProperty, group3Value);
        }
        // The entry key is not the circuit's name, since circuits of different panels may share a
        // name; the search above goes by panel and name, not by key.
        if (dict.add("*A", c, circuitId) != Zkad::eOk) {
            // A circuit the dictionary refused still belongs to this function. One it accepted is
            // open and must be closed, not deleted.
            delete c;
            return;
        }
        c->close();
    }
    if (circuitId.isNull()) return;
    TevbPartCatalogData* data = device->getPartCatalogData();
    if (!data) return;
    TevbPartCatalogDataField* existing = nullptr;
    // A connector that already holds a circuit field keeps it, so of two wires converted onto the
    // same connector the first decides.
    if (data->findFieldInstance(kTevbCircuitProperty, k, existing)) return;
    auto* field = new TevbPartCatalogDataField;
    field->setPropertyId(kTevbCircuitProperty);
    // The instance ties the field to connector k; getAnnotationText later reads the circuit back
    // by that same index.
    field->setInstance(k);
    field->setObjectIdValue(circuitId);
    if (data->addField(field) != Zkad::eOk) delete field;
}

} // namespace

// Brings a wire read from an older drawing up to date in two independent steps: circuits for the
// joined devices, then the group texts. Each pending byte is cleared as its step begins, so a
// second call does nothing. The graph must already know the wire's connections, as the devices are
// found through it.
Zkad::ErrorStatus TevbDbWire::convertLegacyData(ZkDbDatabase* db) {
    TevbImpWire* imp = getImpForWrite();
    // A wire open for write but without an implementation object has nothing to convert, and that
    // counts as success.
    if (!imp) return isWriteEnabled() ? Zkad::eOk : Zkad::eWasNotOpen;
    if (!db) db = database();
    if (imp->isCircuitConversionPending()) {
        ZkDbObjectId panel;
        std::string name;
        imp->takeLegacyCircuit(panel, name);
        const ZkDbObjectId system = imp->getSystemId();
        // Without a circuit name there is nothing to look up or to create, so the joined devices
        // are left alone.
        if (!name.empty()) {
            // The entity keeps no description text of its own: the circuit text stays empty.
            const std::string circuitText;
            double group3 = 0.0;
            TevbDbWireStyle* style = nullptr;
            if (TevbDbWireStyle::openAndCast(style, imp->getStyleId(), ZkDb::kForRead) ==
                Zkad::eOk) {
                group3 = style->getGroup3Value();
                style->close();
            }
            std::vector<ZkDbObjectId> ids;
            std::vector<int32_t> indices;
            getConnectedMembers(ids, indices);
            for (size_t k = 0; k < ids.size(); ++k) {
                TevbDbDevice* device = nullptr;
                // Joined members that are not devices, other wires for example, fail this open and
                // are skipped; only devices carry the circuit field.
                if (TevbDbDevice::openAndCast(device, ids[k], ZkDb::kForWrite) != Zkad::eOk)
                    continue;
                convertDeviceCircuit(device, indices[k], db, panel, name, circuitText, system,
                                     imp->isHomeRun(), group3);
                device->close();
            }
        }
    }
    // This step does not depend on the first: data of versions 33 to 44 arrives here with only the
    // texts pending.
    if (imp->takeGroupTextsPending()) {
        TevbDbWireStyle* style = nullptr;
        if (TevbDbWireStyle::openAndCast(style, imp->getStyleId(), ZkDb::kForRead) == Zkad::eOk) {
            // Groups 1 to 3 take the style's default texts; the text of group 4 is left as it is.
            imp->setGroupText(1, style->getGroupDefaultText(1));
            imp->setGroupText(3, style->getGroupDefaultText(3));
            imp->setGroupText(2, style->getGroupDefaultText(2));
            style->close();
        }
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The wire walk

TevbRgWireIterator::~TevbRgWireIterator() = default;

namespace {

// What the walk needs to know of a node: whether its connector is bound to geometry, and whether
// its object is a device or a wire.
struct NodeLook {
    bool bound = false;
    bool device = false;
    bool wire = false;
};

NodeLook lookAt(const TevbRgNode* node) {
    NodeLook look;
    const TevbConnectionComponentMember* c = node->getComponent();
    look.bound = c && c->isBoundToGeometry();
    ZkDbObject* obj = nullptr;
    // An object that does not open leaves only bound to go by.
    if (zkdbOpenObject(obj, node->getObjectId(), ZkDb::kForRead) != Zkad::eOk) return look;
    look.device = TevbDbDevice::cast(obj) != nullptr;
    look.wire = TevbDbWire::cast(obj) != nullptr;
    // Anything that is no building service member loses all three marks, bound included, so next()
    // finds no way on from it and turns back.
    if (!TevbDbBuildingServiceMember::cast(obj)) look = NodeLook{};
    obj->close();
    return look;
}

bool anySuccessorIsDevice(const TevbRgNode* node) {
    for (const TevbRgNode* s : node->successors())
        if (tevbOpensAs<TevbDbDevice>(s->getObjectId())) return true;
    return false;
}

// Whether the walk may step from c (looked at as look) to r.
bool allowed(const TevbRgNode* c, const NodeLook& look, const TevbRgNode* r) {
    const ZkDbObjectId rid = r->getObjectId();
    // Steps between nodes of one object are free, which is how the walk crosses a wire from one
    // end to the other. A node whose object does not open is let through too; lookAt then decides
    // how far the walk goes from there.
    if (rid == c->getObjectId() || !tevbOpensAs<ZkDbObject>(rid)) return true;
    const TevbConnectionComponentMember* rc = r->getComponent();
    const bool rBound = rc && rc->isBoundToGeometry();
    // From a node bound to geometry the walk may not go to a device, nor to a wire's node that has
    // a device among its successors.
    if (look.bound) {
        if (tevbOpensAs<TevbDbDevice>(rid)) return false;
        ZkDbObject* obj = nullptr;
        bool rIsWireToDevice = false;
        if (zkdbOpenObject(obj, rid, ZkDb::kForRead) == Zkad::eOk) {
            rIsWireToDevice = TevbDbWire::cast(obj) && anySuccessorIsDevice(r);
            obj->close();
        }
        return !rIsWireToDevice;
    }
    // A device is left only through nodes that are not bound to geometry.
    if (look.device) return !rBound;
    // A wire's node that is joined to a device does not lead on to bound nodes; without a device
    // there it may go anywhere.
    if (look.wire) return !(rBound && anySuccessorIsDevice(c));
    return false;
}

} // namespace

// Advances a depth-first walk by one node, which is then on top of the stack. Marks keep a node
// from being visited twice, and each node's cursor remembers which successor to try next when the
// walk comes back to it. The end shows in isDone(), not in the status, which is eOk either way.
Zkad::ErrorStatus TevbRgWireIterator::next() {
    std::vector<TevbRgNode*>& stack = getStack();
    if (stack.empty() || isDone()) {
        setDone(true);
        return Zkad::eOk;
    }
    while (!stack.empty()) {
        TevbRgNode* c = stack.back();
        const NodeLook look = lookAt(c);
        const int32_t n = c->getSuccessorCount();
        int32_t taken = -1;
        if (look.bound || look.device || look.wire) {
            // The search resumes where this node last stopped; a negative cursor counts as the
            // first successor.
            for (int32_t i = std::max(c->getCursor(), 0); i < n; ++i) {
                TevbRgNode* r = c->getSuccessor(i);
                if (r->getMark() != 0 || !allowed(c, look, r)) continue;
                taken = i;
                break;
            }
        }
        // Nothing is left to visit from this node, so the walk steps back and goes on with the one
        // below it.
        if (taken < 0) {
            pop();
            continue;
        }
        TevbRgNode* r = c->getSuccessor(taken);
        // The cursor may still hold a value from an earlier walk, which would skip successors, so
        // it starts again at 0.
        r->setCursor(0);
        r->setMark(1);
        push(r);
        // Moves past the successor just taken: after taking 2, the next look at this node starts
        // at 3.
        c->setCursor(taken + 1);
        return Zkad::eOk;
    }
    setDone(true);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// The connector-style reactor

TevbWireConnectorStyleReactor::~TevbWireConnectorStyleReactor() = default;

void TevbWireConnectorStyleReactor::onElectricStyleCreated(ZkDbObjectId& styleId) {
    // The rules are added under the same clean-up name that propagateCleanup passes, so new
    // electric styles and wire propagation must keep using that one constant.
    tevbAddCrossingCleanupRules(styleId, kTevbWireCleanupName);
}

TevbConnectorStyleReactor* tevbCreateWireConnectorStyleReactor() {
    return new TevbWireConnectorStyleReactor;
}

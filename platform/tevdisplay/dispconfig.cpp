/*
 * Keeps a two-level map from view kind to object class to representation class, with a flag and a
 * scale beside it, and files all three to DWG and DXF. DWG reading builds the map aside and swaps
 * it in at the end, while DXF reading passes each value through the setters and so through their
 * checks. Both writers follow the map order, by kind and then by class name.
 */
#include "tevdisplay/dispconfig.h"

#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <cmath>

ZK_RX_DEFINE_MEMBERS(TevImpDisplayConfig, TevImpDictRecord, &zkrxCreate<TevImpDisplayConfig>)
ZK_RX_DEFINE_MEMBERS(TevDbDisplayConfig, TevDbDictRecord, &TevDbDisplayConfig::create, 129,
                     "TEV_DISPLAY_CONFIG")

namespace {

// A count above its bound is a damaged file: the filer fails, nothing is sized from it.
Zkad::ErrorStatus tooMany(TevDwgReader& io) {
    io.filer()->setFilerStatus(Zkad::eFilerError);
    return Zkad::eFilerError;
}

} // namespace

std::string TevImpDisplayConfig::representationOf(int32_t kind,
                                                  const std::string& objectClass) const {
    auto k = kinds_.find(kind);
    if (k == kinds_.end()) return {};
    auto e = k->second.find(objectClass);
    return e == k->second.end() ? std::string() : e->second;
}

Zkad::ErrorStatus TevImpDisplayConfig::setRepresentation(int32_t kind,
                                                         const std::string& objectClass,
                                                         const std::string& representationClass) {
    if (objectClass.empty()) return Zkad::eInvalidInput;
    // An unchanged value returns before the write check. Removing an entry that does not exist
    // also ends here, since both names are empty.
    if (representationOf(kind, objectClass) == representationClass) return Zkad::eOk;
    auto k = kinds_.find(kind);
    // Only a new kind counts against the limit: with 64 kinds stored, a 65th is refused, but the
    // stored ones can still be changed. The limits are those walkDwg applies on reading, so a map
    // built here is not refused there for its counts.
    if (representationClass.empty()
            ? false
            : k == kinds_.end() && static_cast<int32_t>(kinds_.size()) >= kMaxKinds)
        return Zkad::eInvalidInput;
    if (!representationClass.empty() && k != kinds_.end() &&
        static_cast<int32_t>(k->second.size()) >= kMaxEntries)
        return Zkad::eInvalidInput;
    // The map is edited in place below, not through setField, so write access has to be asked for
    // here.
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (representationClass.empty()) {
        if (k != kinds_.end()) {
            k->second.erase(objectClass);
            // Dropping the emptied kind frees its place under kMaxKinds.
            if (k->second.empty()) kinds_.erase(k);
        }
    } else {
        kinds_[kind][objectClass] = representationClass;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevImpDisplayConfig::setDrawingScale(double scale) {
    if (!std::isfinite(scale) || scale <= 0.0) return Zkad::eInvalidInput;
    return setField(scale_, scale);
}

Zkad::ErrorStatus TevImpDisplayConfig::copyFrom(const ZkRxObject* other) {
    const auto* src = TevImpDisplayConfig::cast(other);
    if (!src) return Zkad::eInvalidInput;
    // The base record is copied first and each failure returns at once, so the fields copied
    // before it keep their new values.
    Zkad::ErrorStatus es = TevImpDictRecord::copyFrom(other);
    if (es != Zkad::eOk) return es;
    es = setField(kinds_, src->kinds_);
    if (es != Zkad::eOk) return es;
    es = setDisplayState(src->displayState_);
    if (es != Zkad::eOk) return es;
    return setDrawingScale(src->scale_);
}

// One template serves both directions, which keeps the field order of reader and writer together.
// The branch is chosen at compile time because Self is const when writing and the reading code
// would not compile for it. A map with one pair under kind 4 files, after flag and scale, as 1, 4,
// 1 and the two names.
template <class Self, class Io> Zkad::ErrorStatus TevImpDisplayConfig::walkDwg(Self& self, Io& io) {
    io.flag(self.displayState_);
    io.real(self.scale_);
    if constexpr (Io::isReading()) {
        std::map<int32_t, KindMap> kinds;
        int32_t nKinds = 0;
        Zkad::ErrorStatus es = io.count(nKinds);
        if (es != Zkad::eOk) return es;
        if (nKinds > kMaxKinds) return tooMany(io);
        for (int32_t i = 0; i < nKinds && io.ok(); ++i) {
            int32_t kind = 0, nEntries = 0;
            io.int32(kind);
            es = io.count(nEntries);
            if (es != Zkad::eOk) return es;
            if (nEntries > kMaxEntries) return tooMany(io);
            // A kind that occurs twice in the data continues the same map, and a later pair
            // replaces an earlier one of the same class.
            KindMap& map = kinds[kind];
            for (int32_t j = 0; j < nEntries && io.ok(); ++j) {
                std::string cls, rep;
                io.text(cls);
                io.text(rep);
                // Both names are read before this test, so a skipped pair still leaves the filer
                // at the next one.
                if (io.ok() && !cls.empty() && !rep.empty()) map[cls] = rep;
            }
        }
        if (!io.ok()) return io.status();
        // An unusable scale, such as 0 or NaN, becomes 1.0 here and does not fail the read.
        if (!(std::isfinite(self.scale_) && self.scale_ > 0.0)) self.scale_ = 1.0;
        self.kinds_.swap(kinds);
    } else {
        io.int32(static_cast<int32_t>(self.kinds_.size()));
        for (const auto& k : self.kinds_) {
            io.int32(k.first);
            io.int32(static_cast<int32_t>(k.second.size()));
            for (const auto& e : k.second) {
                io.text(e.first);
                io.text(e.second);
            }
        }
    }
    return io.status();
}

Zkad::ErrorStatus TevImpDisplayConfig::dwgInFields(ZkDbDwgFiler* filer) {
    return tevDwgInLevel<TevImpDictRecord>(this, TevImpDisplayConfig::desc(), filer);
}

Zkad::ErrorStatus TevImpDisplayConfig::dwgOutFields(ZkDbDwgFiler* filer) const {
    return tevDwgOutLevel<TevImpDictRecord>(this, filer);
}

Zkad::ErrorStatus TevImpDisplayConfig::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpDictRecord>(
        this, TevImpDisplayConfig::desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            // These outlive the single group: 91 and 1 only remember their values, and 2 stores
            // the entry with them. The groups 91 = 1, 1 = X, 2 = Y therefore end in
            // setRepresentation(1, X, Y), and 2 has to come last.
            int32_t kind = 0;
            std::string cls;
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) -> Zkad::ErrorStatus {
                switch (item.groupCode) {
                case 290:
                    return setDisplayState(item.integer != 0);
                case 40:
                    return setDrawingScale(item.real);
                case 91:
                    kind = static_cast<int32_t>(item.integer);
                    return Zkad::eOk;
                case 1:
                    cls = item.text;
                    return Zkad::eOk;
                case 2:
                    return setRepresentation(kind, cls, item.text);
                default:
                    return Zkad::eEndOfObject;
                }
            });
        });
}

Zkad::ErrorStatus TevImpDisplayConfig::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevImpDictRecord>(this, TevImpDisplayConfig::desc(), filer, [&]() {
        filer->writeBool(290, displayState_);
        filer->writeDouble(40, scale_);
        for (const auto& k : kinds_)
            for (const auto& e : k.second) {
                // The kind is repeated for each entry, so two entries of kind 1 write 91 twice. A
                // kind without entries writes nothing here, whereas DWG files it with a count of
                // 0.
                filer->writeInt32(91, k.first);
                filer->writeString(1, e.first);
                filer->writeString(2, e.second);
            }
        return filer->filerStatus();
    });
}

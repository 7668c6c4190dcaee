/*
 * Keeps a part definition's two ordered record lists, view definitions and connectors, and answers
 * lookups over them. The view lookups test each definition and keep either its block id, its list
 * position or both. The nearest-connector search carries every connector through the caller's
 * transform, picks one, then works out its direction and up vector in that same space. Copying,
 * DWG filing, validation and unit conversion take the base level first, then the view definitions,
 * then the connectors. List positions double as the indexes callers hold, so an insertion or
 * removal shifts the ones behind it.
 */
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/base/levelfiling.h"

#include "tessaly45/base/extremes.h"
#include "tessaly45/base/recordlist.h"
#include "tessaly45/base/tolerance.h"
#include "tessaly45/base/viewindex.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/pointtol.h"

#include <cmath>
#include <utility>

TEV_RX_DEFINE_FILED(TevbImpMvPartBaseDef, TevbImpDictRecord, &zkrxCreate<TevbImpMvPartBaseDef>)
TEV_RX_DEFINE_PERSISTENT(TevbDbMvPartBaseDef, TevbDbDictRecord, &TevbDbMvPartBaseDef::create)

namespace {

// A connector this far away or farther is never the nearest.
constexpr double kFarAway = 1e9;

bool repNameMatches(const std::string& stored, const std::string& given) {
    if (given.empty()) return stored.empty();
    return zkdbEqualsIgnoreCase(stored, given);
}

// The flag for all representations is tested first, so such a definition matches any name, an
// empty one included. Otherwise the names decide: a stored "Plan" matches a given "PLAN".
bool appliesToRep(const TevbMvPartViewDef& def, const std::string& repName) {
    return def.appliesToAllReps() || repNameMatches(def.getDisplayRepName(), repName);
}

// Callers pass whether their output container is empty after the walk. The collectors add to it
// without clearing it, so entries it held before the call also make the answer eOk.
Zkad::ErrorStatus emptyAnswer(bool empty) {
    return empty ? Zkad::eInvalidInput : Zkad::eOk;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TevbImpMvPartBaseDef

TevbImpMvPartBaseDef::TevbImpMvPartBaseDef()
    : viewDefs_(kViewDefsName), connectors_(kConnectorsName) {
    // Both lists get this definition as their owner here, before a record can be added to either.
    viewDefs_.setOwner(this);
    connectors_.setOwner(this);
}

// The members go in reverse order: the connectors first, then the view definitions.
TevbImpMvPartBaseDef::~TevbImpMvPartBaseDef() = default;

// take gets the definition's position in the list, not a running count of matches: with three
// definitions of which the middle one fails test, it is called with 0 and 2. The block maps use
// that position as their key.
template <class Test, class Take>
void TevbImpMvPartBaseDef::walkViewDefs(Test&& test, Take&& take) const {
    for (int32_t i = 0; i < viewDefs_.count(); ++i) {
        // cast answers null for a record that is not a view definition; its position is skipped
        // and the later ones keep their numbers.
        const auto* def = TevbMvPartViewDef::cast(viewDefs_.at(i));
        if (def && test(*def)) take(i, *def);
    }
}

// A block shown by two matching definitions is listed twice, since nothing removes duplicates. A
// view index outside 0 to 6 matches no definition, because hasViewDirection answers false for it.
Zkad::ErrorStatus TevbImpMvPartBaseDef::collectViewBlocks(int32_t viewIndex,
                                                          TevbBlockIdList& out) const {
    walkViewDefs([&](const TevbMvPartViewDef& d) { return d.hasViewDirection(viewIndex); },
                 [&](int32_t, const TevbMvPartViewDef& d) { out.push_back(d.getBlockId()); });
    return emptyAnswer(out.empty());
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::collectRepViewBlockIds(const std::string& repName,
                                                               TevbBlockIdList& out) const {
    walkViewDefs([&](const TevbMvPartViewDef& d) { return appliesToRep(d, repName); },
                 [&](int32_t, const TevbMvPartViewDef& d) { out.push_back(d.getBlockId()); });
    return emptyAnswer(out.empty());
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::collectViewRepViewBlockIds(int32_t viewIndex,
                                                                   const std::string& repName,
                                                                   TevbBlockIdList& out) const {
    // Both conditions must hold for the same definition: one that has the direction but names
    // another representation adds nothing.
    walkViewDefs(
        [&](const TevbMvPartViewDef& d) {
            return d.hasViewDirection(viewIndex) && appliesToRep(d, repName);
        },
        [&](int32_t, const TevbMvPartViewDef& d) { out.push_back(d.getBlockId()); });
    return emptyAnswer(out.empty());
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::collectAllViewBlockIds(TevbBlockIdList& out) const {
    walkViewDefs([](const TevbMvPartViewDef&) { return true; },
                 [&](int32_t, const TevbMvPartViewDef& d) { out.push_back(d.getBlockId()); });
    return emptyAnswer(out.empty());
}

namespace {
// emplace keeps an entry the map holds already for the index.
auto addToMap(TevbViewBlockMap& out) {
    // The callable holds out by reference, so it must not outlive the caller's map. The collectors
    // below hand it straight to one walk.
    return [&out](int32_t i, const TevbMvPartViewDef& d) { out.emplace(i, d.getBlockId()); };
}
} // namespace

// If definitions 0 and 2 have the direction, the map gets the keys 0 and 2, each with its own
// definition's block id, even when the two ids are equal.
Zkad::ErrorStatus TevbImpMvPartBaseDef::collectViewBlockMap(int32_t viewIndex,
                                                            TevbViewBlockMap& out) const {
    walkViewDefs([&](const TevbMvPartViewDef& d) { return d.hasViewDirection(viewIndex); },
                 addToMap(out));
    return emptyAnswer(out.empty());
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::collectRepViewBlocks(const std::string& repName,
                                                             TevbViewBlockMap& out) const {
    walkViewDefs([&](const TevbMvPartViewDef& d) { return appliesToRep(d, repName); },
                 addToMap(out));
    return emptyAnswer(out.empty());
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::collectViewRepViewBlockMap(int32_t viewIndex,
                                                                   const std::string& repName,
                                                                   TevbViewBlockMap& out) const {
    walkViewDefs(
        [&](const TevbMvPartViewDef& d) {
            return d.appliesToAllReps() || (d.hasViewDirection(viewIndex) &&
                                            repNameMatches(d.getDisplayRepName(), repName));
        },
        addToMap(out));
    return emptyAnswer(out.empty());
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::collectAllViewBlockMap(TevbViewBlockMap& out) const {
    walkViewDefs([](const TevbMvPartViewDef&) { return true; }, addToMap(out));
    return emptyAnswer(out.empty());
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::addViewDef(TevbMvPartViewDef* viewDef) {
    return tevbAddRecord(*this, viewDefs_, viewDef);
}

// The definitions behind the new one move up a position, so indexes taken earlier from a find
// method or a block map no longer name the same definitions. Removal shifts them the other way:
// once index 1 is removed, the former 2 is 1.
Zkad::ErrorStatus TevbImpMvPartBaseDef::insertViewDefAt(int32_t index, TevbMvPartViewDef* viewDef) {
    return tevbInsertRecord(*this, viewDefs_, index, viewDef);
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::removeViewDefAt(int32_t index) {
    return tevbRemoveRecord(*this, viewDefs_, index);
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::removeAllViewDefs() {
    return tevbRemoveAllRecords(*this, viewDefs_);
}

// The answer is null when the record there is not a view definition, so callers have to test it as
// the walks do.
TevbMvPartViewDef* TevbImpMvPartBaseDef::getViewDef(int32_t index) {
    return TevbMvPartViewDef::cast(viewDefs_.at(index));
}

const TevbMvPartViewDef* TevbImpMvPartBaseDef::getViewDef(int32_t index) const {
    return TevbMvPartViewDef::cast(viewDefs_.at(index));
}

int32_t TevbImpMvPartBaseDef::getViewDefCount() const {
    return viewDefs_.count();
}

namespace {
// The index of the first view definition with the block that passes test.
template <class Test>
bool findFirst(const TevNamedCollection& defs, const ZkDbObjectId& blockId, int32_t& index,
               Test&& test) {
    for (int32_t i = 0; i < defs.count(); ++i) {
        const auto* def = TevbMvPartViewDef::cast(defs.at(i));
        // The block id is compared before test runs, so the four find methods differ only in the
        // extra condition they pass.
        if (def && def->getBlockId() == blockId && test(*def)) {
            // The lowest position wins: a block held by definitions 1 and 3 is answered as 1.
            index = i;
            return true;
        }
    }
    // index keeps the caller's value when nothing is found; only the bool tells whether it means
    // anything.
    return false;
}
} // namespace

bool TevbImpMvPartBaseDef::findViewDefByBlock(const ZkDbObjectId& blockId, int32_t& index) const {
    return findFirst(viewDefs_, blockId, index, [](const TevbMvPartViewDef&) { return true; });
}

bool TevbImpMvPartBaseDef::findViewDefByBlockAndView(const ZkDbObjectId& blockId, int32_t viewIndex,
                                                     int32_t& index) const {
    return findFirst(viewDefs_, blockId, index,
                     [&](const TevbMvPartViewDef& d) { return d.hasViewDirection(viewIndex); });
}

bool TevbImpMvPartBaseDef::findViewDefByBlockAndRep(const ZkDbObjectId& blockId,
                                                    const std::string& repName,
                                                    int32_t& index) const {
    return findFirst(viewDefs_, blockId, index,
                     [&](const TevbMvPartViewDef& d) { return appliesToRep(d, repName); });
}

bool TevbImpMvPartBaseDef::findViewDefByBlockViewAndRep(const ZkDbObjectId& blockId,
                                                        int32_t viewIndex,
                                                        const std::string& repName,
                                                        int32_t& index) const {
    return findFirst(viewDefs_, blockId, index, [&](const TevbMvPartViewDef& d) {
        return d.hasViewDirection(viewIndex) && appliesToRep(d, repName);
    });
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::addConnector(TevbMvPartConnector* connector) {
    return tevbAddRecord(*this, connectors_, connector);
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::insertConnectorAt(int32_t index,
                                                          TevbMvPartConnector* connector) {
    return tevbInsertRecord(*this, connectors_, index, connector);
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::removeConnectorAt(int32_t index) {
    return tevbRemoveRecord(*this, connectors_, index);
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::removeAllConnectors() {
    return tevbRemoveAllRecords(*this, connectors_);
}

int32_t TevbImpMvPartBaseDef::getConnectorCount() const {
    return connectors_.count();
}

TevbMvPartConnector* TevbImpMvPartBaseDef::getConnectorAt(int32_t index) {
    return TevbMvPartConnector::cast(connectors_.at(index));
}

const TevbMvPartConnector* TevbImpMvPartBaseDef::getConnectorAt(int32_t index) const {
    return TevbMvPartConnector::cast(connectors_.at(index));
}

// Works in two steps: the connectors are compared by their transformed positions, then the
// winner's profile, direction and up vector are filled in. point must therefore be given in the
// space xform leads to, and the geometry answered is in that space too. When no connector is
// taken, the outputs keep the caller's values.
Zkad::ErrorStatus
TevbImpMvPartBaseDef::findNearestConnector(const ZkGePoint3d& point, const ZkGeMatrix3d& xform,
                                           ZkGePoint3d& outPoint, ZkGeVector3d& outDirection,
                                           ZkGeVector3d& outUp, ZkDbObjectId& outProfileId,
                                           int32_t& /*reserved*/) const {
    // A later connector wins only when nearer by more than the tolerance of the coordinates
    // compared: equally near connectors of a part carried far out stay a tie the first wins.
    TevbNearest<std::pair<int32_t, ZkGePoint3d>> nearest{kFarAway};
    for (int32_t i = 0; i < connectors_.count(); ++i) {
        const TevbMvPartConnector* connector = getConnectorAt(i);
        if (!connector) continue;
        ZkGePoint3d position = connector->getPosition();
        // A connector at (1, 0, 0) with an xform that moves by 10 along X is measured from (11, 0,
        // 0).
        position.transformBy(xform);
        // The transformed position is kept beside the index, so the winner's point needs no second
        // call to getPosition, which may open a fitting definition.
        nearest.take(position.distanceTo(point), zkgePointTolAt(position, point), {i, position});
    }
    // Reached with an empty list, and also when each connector lies at kFarAway or beyond.
    if (!nearest.taken) return Zkad::eInvalidInput;
    const int32_t best = nearest.item.first;
    outPoint = nearest.item.second;
    const TevbMvPartConnector* connector = getConnectorAt(best);
    if (!connector) return Zkad::eOk;

    outProfileId = connector->getProfileId();
    const ZkGeVector3d direction = connector->getDirection();
    outDirection = direction;
    // A transform that scales changes a vector's length: under a uniform scale of 2 a unit
    // direction comes out 2 long. Normalizing has to follow the transform for that reason.
    outDirection.transformBy(xform).normalize();

    const double rotation = connector->getRotation();
    ZkGeVector3d up = connector->getUpVector();
    if (up.isZeroLength()) {
        // No up vector of its own: the X axis turned by the rotation, carried into the frame
        // whose Z axis is the connector's direction.
        up = ZkGeVector3d::kXAxis;
        // The turn is made about Z before the frame maps Z onto the direction, which makes it a
        // turn about the connector's own axis. A quarter turn takes (1, 0, 0) to (0, 1, 0), and
        // the frame then carries that onto its y.
        if (std::fabs(rotation) > kTevbTolerance) up.rotateBy(rotation, ZkGeVector3d::kZAxis);
        const ZkGeVector3d z = direction.normal();
        const ZkGeVector3d x = z.perpVector();
        // z cross x keeps the frame right-handed; the other order would mirror it and reverse the
        // sense of the rotation.
        const ZkGeVector3d y = z.crossProduct(x);
        ZkGeMatrix3d frame;
        frame.setCoordSystem(ZkGePoint3d::kOrigin, x, y, z);
        up.transformBy(frame);
        up.transformBy(xform);
    } else {
        up.transformBy(xform).normalize();
        // up has already been transformed, so it turns about outDirection, which lies in the same
        // space, and not about the connector's stored direction.
        if (std::fabs(rotation) > kTevbTolerance) up.rotateBy(rotation, outDirection);
    }
    outUp = up;
    return Zkad::eOk;
}

// The same search for callers that need no up vector. It is computed and dropped, so the connector
// chosen and the status agree with the full method.
Zkad::ErrorStatus TevbImpMvPartBaseDef::findNearestConnectorPoint(
    const ZkGePoint3d& point, const ZkGeMatrix3d& xform, ZkGePoint3d& outPoint,
    ZkGeVector3d& outDirection, ZkDbObjectId& outProfileId, int32_t& reserved) const {
    ZkGeVector3d up;
    return findNearestConnector(point, xform, outPoint, outDirection, up, outProfileId, reserved);
}

uint16_t TevbImpMvPartBaseDef::getPartType() const {
    return static_cast<uint16_t>(partType_);
}

// The member is 32 bits wide but this setter takes 16, so a value set here survives getPartType's
// narrowing and the 16-bit fields of both file formats.
Zkad::ErrorStatus TevbImpMvPartBaseDef::setPartType(uint16_t type) {
    return setField(partType_, static_cast<uint32_t>(type));
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::getStartProfileId(int32_t connector,
                                                          ZkDbObjectId& out) const {
    int32_t k = connector - 1;
    if (k > getConnectorCount()) return Zkad::eInvalidInput;
    if (k < 0) k = 0;
    const TevbMvPartConnector* record = getConnectorAt(k);
    if (!record) return Zkad::eInvalidInput;
    // getProfileId asks the connector's fitting definition first, so the id may differ from the
    // one stored in the connector.
    out = record->getProfileId();
    // out is written by now, so a null profile comes back both as a null id and as a failure.
    return out.isNull() ? Zkad::eInvalidInput : Zkad::eOk;
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::copyFrom(const ZkRxObject* other) {
    const TevbImpMvPartBaseDef* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevbImpDictRecord>(*this, other, src);
    if (es != Zkad::eOk) return es;
    // A copy onto itself ends here, before either list is asked to copy from itself.
    if (src == this) return Zkad::eOk;
    es = viewDefs_.copyFrom(src->viewDefs_);
    if (es != Zkad::eOk) return es;
    es = connectors_.copyFrom(src->connectors_);
    if (es != Zkad::eOk) return es;
    // Assigned only after both lists have copied; a failure in either returns earlier and leaves
    // the part type as it was.
    partType_ = src->partType_;
    return Zkad::eOk;
}

template <class Self, class Io>
Zkad::ErrorStatus TevbImpMvPartBaseDef::walkDwg(Self& self, Io& io) {
    // One walk serves reading and writing, so this order is the stored layout. Moving a field
    // would make existing drawings read out of step.
    Zkad::ErrorStatus es = io.fields(self.viewDefs_);
    if (es != Zkad::eOk) return es;
    es = io.fields(self.connectors_);
    if (es != Zkad::eOk) return es;
    if constexpr (Io::isReading()) {
        // A first look at what was read; a broken reference is for the audit to report.
        if (io.ok()) {
            // The answers are dropped, so a record that fails the check does not stop the reading.
            self.viewDefs_.validate(false);
            self.connectors_.validate(false);
        }
    }
    io.uint16As(self.partType_);
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpMvPartBaseDef, TevbImpDictRecord)

Zkad::ErrorStatus TevbImpMvPartBaseDef::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevbImpDictRecord>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        Zkad::ErrorStatus es = viewDefs_.dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        es = connectors_.dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        filer->writeUInt16(63, getPartType());
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInGroups<TevbImpDictRecord>(this, desc(), filer, [&](const ZkDbDxfItem& item) {
        if (item.groupCode == 63) return setPartType(static_cast<uint16_t>(item.integer));
        for (TevNamedCollection* list : {&viewDefs_, &connectors_}) {
            if (!list->isStartItem(item)) continue;
            // The item that starts a list belongs to that list's own reader, so it is put back for
            // it to meet first.
            filer->pushBackItem();
            return list->dxfInFields(filer);
        }
        // A group that is neither the part type nor the start of a list is not taken at this
        // level.
        return Zkad::eEndOfObject;
    });
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::audit(TevAuditInfo* info) {
    TevbImpDictRecord::audit(info);
    if (!ownerObject()) return Zkad::eOk;
    for (TevNamedCollection* list : {&viewDefs_, &connectors_}) {
        list->audit(info);
        // Runs after the list's audit, so it sees the references as the fix left them.
        if (info && info->fixErrors()) list->validate(false);
    }
    return Zkad::eOk;
}

void TevbImpMvPartBaseDef::collectReferences(TevReferenceCollector& ids) const {
    TevbImpDictRecord::collectReferences(ids);
    viewDefs_.collectReferences(ids);
    connectors_.collectReferences(ids);
}

Zkad::ErrorStatus TevbImpMvPartBaseDef::validate(bool deep) const {
    Zkad::ErrorStatus es = TevbImpDictRecord::validate(deep);
    if (es != Zkad::eOk) return es;
    es = viewDefs_.validate(deep);
    if (es != Zkad::eOk) return es;
    return connectors_.validate(deep);
}

// The view definitions are listed before the connectors, each record through its own list method;
// a null entry is passed over.
void TevbImpMvPartBaseDef::list(TevListWriter& out) const {
    TevbImpDictRecord::list(out);
    for (const TevNamedCollection* records : {&viewDefs_, &connectors_})
        for (int32_t i = 0; i < records->count(); ++i)
            if (const TevImpObj* record = records->at(i)) record->list(out);
}

// The first failure ends the conversion where it stands: if the view definitions fail, the
// connectors are not converted.
Zkad::ErrorStatus TevbImpMvPartBaseDef::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevbImpDictRecord::convertUnits(data);
    if (es != Zkad::eOk) return es;
    es = viewDefs_.convertUnits(data);
    if (es != Zkad::eOk) return es;
    return connectors_.convertUnits(data);
}

// ---------------------------------------------------------------------------------------------
// TevbDbMvPartBaseDef

// The forwarders of the definition's operation table.
#define TEV_OPS_FILE "tessaly45/definitions/partdef.ops"
// These names steer the include that follows. The header feeds the same operation table to its own
// two includes, so an operation changed in the table changes in the declarations and the
// forwarders together.
#define TEV_OPS_DB TevbDbMvPartBaseDef
#define TEV_OPS_IMP TevbImpMvPartBaseDef
#include "tevbase/opsforward.inc"

Zkad::ErrorStatus tevbIsoViewBlocks(const TevbDbMvPartBaseDef* definition, double angle, int plane,
                                    std::vector<ZkDbObjectId>& out) {
    // The explicit template argument is needed: without it the call would prefer this non-template
    // overload and recurse without end.
    return tevbIsoViewBlocks<TevbDbMvPartBaseDef>(definition, angle, plane, out);
}

/*
 * Implements one connector of a building service member: its filed properties, its place in the
 * connectivity graph and the decision whether it may join another connector. Position, profile and
 * bound curves are not stored; they are asked of the owner by connector index at every call, and a
 * failed position or curve leaves a flag that makes mayConnect refuse. Live connections belong to
 * the graph through the component's nodes. The drawing file gets a snapshot taken at write time,
 * and the lists read back are held separately and checked by the audit. DWG filing handles the
 * fields directly, while DXF reading passes nearly all values through the setters and their
 * checks.
 */
#include "tessaly45/member/connectioncomponent.h"

#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/auditedid.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/member/connectivity.h"
#include "tessaly45/member/member.h"
#include "tevbase/auditcheck.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/layouttool.h"
#include "tevresmgr/strings.h"
#include "zk/db/entity.h"
#include "zk/db/objectpool.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/matrix3d.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

TEV_RX_DEFINE_FILED(TevbConnectionComponentMember, TevConnectionComponent,
                    &zkrxCreate<TevbConnectionComponentMember>)

namespace {

// The message of a connector reference that does not open as its class.
constexpr int kBadConnectorReferenceMessage = 228;

// The sizes are compared first because std::equal with three iterators would otherwise read past
// the end of a shorter b. The cast to unsigned char is needed because std::tolower is undefined
// for negative char values other than EOF.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

template <class List, class T> bool contains(const List& list, const T& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Instances come from the database pool. The allocator counts in unsigned char elements, so the
// count it is given equals the size in bytes.
void* TevbConnectionComponentMember::operator new(size_t size) {
    return ZkDbPoolAllocator<unsigned char>().allocate(size);
}

// The form of operator delete that takes a size is needed because the pool wants the count back;
// it has to be the one operator new was called with.
void TevbConnectionComponentMember::operator delete(void* p, size_t size) {
    ZkDbPoolAllocator<unsigned char>().deallocate(static_cast<unsigned char*>(p), size);
}

// Takes the component out of the graph: its nodes are given a null component, so that they are not
// left pointing at a destroyed object.
TevbConnectionComponentMember::~TevbConnectionComponentMember() {
    // Copy first: a node's answer may change this component's list.
    const TevbRgNodeRefs nodes = nodes_;
    // The loop runs over the copy because a removeNode call made from inside it would erase from
    // nodes_ and invalidate an iterator into that list.
    for (TevbRgNode* node : nodes)
        tevbMemberConnectivity().setNodeComponent(node, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Identity, internal connections, nodes

Zkad::ErrorStatus TevbConnectionComponentMember::addInternalConnection(int32_t key) {
    // A key already in the list is a success even when the object is not open for writing, since
    // nothing changes. removeInternalConnection differs: it demands write access even if the key
    // is absent.
    if (contains(internal_, key)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    internal_.push_back(key);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbConnectionComponentMember::removeInternalConnection(int32_t key) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    auto it = std::find(internal_.begin(), internal_.end(), key);
    // Erasing one match is enough for a list built by addInternalConnection, which keeps its keys
    // unique. An absent key is not an error.
    if (it != internal_.end()) internal_.erase(it);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbConnectionComponentMember::clearInternalConnections() {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    internal_.clear();
    return Zkad::eOk;
}

// Looks in this component's list alone; the relation is not mirrored. If connector 1 lists key 2
// but connector 2 does not list key 1, the answer is true asked of 1 and false asked of 2.
bool TevbConnectionComponentMember::isInternallyConnectedTo(int32_t key) const {
    return contains(internal_, key);
}

// Appends to the caller's vector without clearing it, as do getNodes, getConnectedIds and
// getConnectedKeys.
void TevbConnectionComponentMember::getInternalConnections(std::vector<int32_t>& keys) const {
    keys.insert(keys.end(), internal_.begin(), internal_.end());
}

// Nodes are run-time state, neither filed nor copied, so no write access is asked for. Null and
// duplicate nodes are ignored without a report, which lets removeNode stop at the first match.
void TevbConnectionComponentMember::addNode(TevbRgNode* node) {
    if (node && !contains(nodes_, node)) nodes_.push_back(node);
}

// Returns false when the node was not listed. The node itself is not told; the caller has to keep
// the graph's side in step.
bool TevbConnectionComponentMember::removeNode(TevbRgNode* node) {
    auto it = std::find(nodes_.begin(), nodes_.end(), node);
    if (it == nodes_.end()) return false;
    nodes_.erase(it);
    return true;
}

void TevbConnectionComponentMember::getNodes(std::vector<TevbRgNode*>& nodes) const {
    nodes.insert(nodes.end(), nodes_.begin(), nodes_.end());
}

// Gives the member ids as they were read from the drawing file, not what the graph says now. Entry
// k belongs with entry k of getConnectedKeys, so both must be fetched into vectors of equal length
// for the pairs to match.
void TevbConnectionComponentMember::getConnectedIds(std::vector<ZkDbObjectId>& ids) const {
    ids.insert(ids.end(), connectedIds_.begin(), connectedIds_.end());
}

void TevbConnectionComponentMember::getConnectedKeys(std::vector<int32_t>& keys) const {
    keys.insert(keys.end(), connectedKeys_.begin(), connectedKeys_.end());
}

// Null when the component has no owner or its owner is of another class, so callers must test the
// result. The pointer refers to the owner's own implementation object and must not be deleted.
const TevbImpBuildingServiceMember* TevbConnectionComponentMember::owningMember() const {
    const auto* db = TevbDbBuildingServiceMember::cast(ownerObject());
    return db ? TevbImpBuildingServiceMember::cast(db->imp()) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Setters

Zkad::ErrorStatus TevbConnectionComponentMember::setName(const std::string& name) {
    // Names that differ only in case count as equal: setting "supply" over "Supply" succeeds and
    // leaves "Supply". Copying and DXF reading assign name_ directly and so keep the spelling they
    // are given.
    if (equalIgnoringCase(name_, name)) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    name_ = name;
    return Zkad::eOk;
}

// Common path of the ids that affect how the component is drawn; field must be a member of this
// object. The graphics are marked modified only after setField has succeeded, so an unchanged id
// or a refused write causes no redraw.
Zkad::ErrorStatus TevbConnectionComponentMember::setDrawnId(ZkDbObjectId& field,
                                                            const ZkDbObjectId& id) {
    if (field == id) return Zkad::eOk;
    Zkad::ErrorStatus es = setField(field, id);
    if (es == Zkad::eOk) recordGraphicsModified();
    return es;
}

Zkad::ErrorStatus TevbConnectionComponentMember::setStyleId(const ZkDbObjectId& id) {
    return setDrawnId(styleId_, id);
}

Zkad::ErrorStatus TevbConnectionComponentMember::setSystemId(const ZkDbObjectId& id) {
    return setDrawnId(systemId_, id);
}

// A direction is kept of unit length (one of unit length already is kept bit for bit, so that it
// does not drift on every save); a zero one means none and is kept as given; an infinite or NaN
// one is refused.
Zkad::ErrorStatus TevbConnectionComponentMember::setDirection(const ZkGeVector3d& direction) {
    ZkGeVector3d unit;
    if (!zkgeUnitDirectionOrNone(direction, unit)) return Zkad::eInvalidInput;
    return setField(direction_, unit);
}

// ---------------------------------------------------------------------------------------------
// Geometry

ZkGePoint3d TevbConnectionComponentMember::getPosition() const {
    // The owner is cast to the general layout tool and not to a building service member, so a
    // connector on any layout tool has a position. Without one the origin is returned and the flag
    // stays as it was.
    const auto* owner = TevDbLayoutTool::cast(ownerObject());
    const auto* tool = owner ? TevImpLayoutTool::cast(owner->imp()) : nullptr;
    if (!tool) return ZkGePoint3d::kOrigin;
    ZkGePoint3d point = ZkGePoint3d::kOrigin;
    // The flag mirrors the latest query, although the method is const: a failure sets it and a
    // later success clears it. While it is set, mayConnect refuses this connector.
    setFlag(kPositionFailed, tool->getConnectorPoint(connectorIndex_, point) != Zkad::eOk);
    return point;
}

// Returns a null id when there is no owning member or the query fails, so an id left behind by a
// failed query never gets out. The direction is required by the call and dropped. Unlike
// getPosition, a failure sets no flag.
ZkDbObjectId TevbConnectionComponentMember::getProfileId() const {
    const TevbImpBuildingServiceMember* member = owningMember();
    if (!member) return ZkDbObjectId();
    ZkDbObjectId id;
    ZkGeVector3d direction;
    if (member->getConnectorProfile(connectorIndex_, id, direction) != Zkad::eOk)
        return ZkDbObjectId();
    return id;
}

int32_t TevbConnectionComponentMember::getBoundCurveCount() const {
    if (!bound_) return 0;
    // Index -1 stands for the whole member, any other index for one curve. With index 2 the count
    // is 1; with index -1 on a member of four bound curves it is 4.
    if (connectorIndex_ != -1) return 1;
    const TevbImpBuildingServiceMember* member = owningMember();
    return member ? member->getBoundCurveCount() : 0;
}

std::unique_ptr<ZkGeCurve3d> TevbConnectionComponentMember::getBoundCurve(int32_t i) const {
    const TevbImpBuildingServiceMember* member = owningMember();
    std::unique_ptr<ZkGeCurve3d> curve;
    // The argument i counts only for index -1. With connector index 2, getBoundCurve(0) gives the
    // member's curve 2, which fits the count of 1 from getBoundCurveCount.
    if (bound_ && member)
        curve = member->getBoundCurve(connectorIndex_ == -1 ? i : connectorIndex_);
    // A null result sets the flag, also for a connector that is not bound, and it stays set until
    // a later call yields a curve. Since mayConnect refuses while it is set, test the binding
    // before asking for a curve.
    setFlag(kBoundCurveFailed, !curve);
    return curve;
}

Zkad::ErrorStatus TevbConnectionComponentMember::getGeomExtents(ZkDbExtents& extents) const {
    // A connector without bound geometry gets a cube of side 2 around its position, so that its
    // extents are not a bare point. At (5, 0, 0) the box runs from (4, -1, -1) to (6, 1, 1).
    if (!bound_) {
        const ZkGePoint3d p = getPosition();
        extents = ZkDbExtents(ZkGePoint3d(p.x - 1.0, p.y - 1.0, p.z - 1.0),
                              ZkGePoint3d(p.x + 1.0, p.y + 1.0, p.z + 1.0));
        return Zkad::eOk;
    }
    // The first box replaces whatever the caller passed in and later ones are merged into it. If
    // no curve is found, extents keeps the caller's value and the result is still eOk.
    bool first = true;
    const int32_t n = getBoundCurveCount();
    for (int32_t i = 0; i < n; ++i) {
        std::unique_ptr<ZkGeCurve3d> curve = getBoundCurve(i);
        if (!curve) continue;
        ZkDbExtents box;
        ZkGePoint3d a, b;
        // The end points of a line segment give its exact box. Other curves may bulge beyond their
        // ends, as an arc does, so their bounding block is used.
        if (curve->type() == ZkGe::kLineSeg3d && curve->hasStartPoint(a) && curve->hasEndPoint(b)) {
            box.addPoint(a);
            box.addPoint(b);
        } else {
            const ZkGeBoundBlock3d block = curve->orthoBoundBlock();
            box.addPoint(block.getMinPoint());
            box.addPoint(block.getMaxPoint());
        }
        if (first)
            extents = box;
        else
            extents.addExt(box);
        first = false;
    }
    return Zkad::eOk;
}

bool TevbConnectionComponentMember::mayConnect(const std::string& ruleSetName,
                                               const TevConnectionComponent* other) const {
    const auto* that = TevbConnectionComponentMember::cast(other);
    // The flags are those left by the last getPosition and getBoundCurve calls on either side;
    // nothing is recomputed here. A component of another class or an empty rule set name is
    // refused too.
    if (!that || ruleSetName.empty() || flags_ != 0 || that->flags_ != 0) return false;
    // Two connectors of one member never reach the style rules: this side's internal list decides.
    // The first test keeps two components without an owner from passing as siblings because both
    // owners are null.
    if (ownerObject() && ownerObject() == that->ownerObject())
        return isInternallyConnectedTo(that->key_);
    // The order matters: this component supplies the style and comes first, the other second.
    // Swapping the two can ask another style and change the answer.
    return tevbMemberConnectivity().styleMayConnect(styleId_, ruleSetName, *this, *that);
}

// ---------------------------------------------------------------------------------------------
// Standard operations

Zkad::ErrorStatus TevbConnectionComponentMember::copyFrom(const ZkRxObject* other) {
    const TevbConnectionComponentMember* src = nullptr;
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevConnectionComponent>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The nodes and the connection lists read from the file are deliberately absent here, as they
    // describe the source's place in the graph. A field added to the class needs a line here as
    // well as in walkDwg and the DXF methods.
    styleId_ = src->styleId_;
    systemId_ = src->systemId_;
    name_ = src->name_;
    internal_ = src->internal_;
    direction_ = src->direction_;
    key_ = src->key_;
    connectorIndex_ = src->connectorIndex_;
    domain_ = src->domain_;
    flowDirection_ = src->flowDirection_;
    connectionType_ = src->connectionType_;
    endPairing_ = src->endPairing_;
    bound_ = src->bound_;
    flags_ = src->flags_;
    systemType_ = src->systemType_;
    return Zkad::eOk;
}

void TevbConnectionComponentMember::connectionsFromGraph(std::vector<ZkDbObjectId>& ids,
                                                         std::vector<int32_t>& keys) const {
    if (nodes_.empty()) return;
    const ZkDbObjectId memberId = ownerId();
    std::vector<TevbMemberConnectivity::Neighbour> neighbours;
    tevbMemberConnectivity().getNeighbours(database(), memberId, this, true, neighbours);
    std::vector<std::pair<ZkDbObjectId, int32_t>> joined;
    for (const auto& n : neighbours) {
        // Neighbours on the same member are internal connections, filed through internal_, and a
        // neighbour without a component has no key to file.
        if (n.memberId == memberId || !n.component) continue;
        // One entry is kept per member, the first the graph lists. Neighbours A with key 1, B with
        // key 4 and A with key 2 give A 1 and B 4. Id and key stay in one pair, so the sort below
        // cannot separate them.
        if (std::any_of(joined.begin(), joined.end(),
                        [&](const auto& p) { return p.first == n.memberId; }))
            continue;
        joined.emplace_back(n.memberId, n.component->getKey());
    }
    // Filed by handle: the graph lists a connector's neighbours in the order they were joined,
    // which an edit or an open changes (a member taken out and put back comes last) while the
    // connections stay the same; the drawing file keeps them in one order whatever the history.
    std::sort(joined.begin(), joined.end(),
              [](const auto& a, const auto& b) { return a.first.handle() < b.first.handle(); });
    for (const auto& [id, key] : joined) {
        ids.push_back(id);
        keys.push_back(key);
    }
}

// An index out of range is refused before the field is touched. DXF reading comes through here,
// while DWG reading fills the field directly.
Zkad::ErrorStatus TevbConnectionComponentMember::setConnectorIndex(int32_t index) {
    if (!tevFiledIndexInRange(index)) return Zkad::eInvalidInput;
    return setField(connectorIndex_, index);
}

// From version 33 the system type and, in a drawing file, the connections.
template <class Self, class Io>
Zkad::ErrorStatus TevbConnectionComponentMember::walkDwg(Self& self, Io& io) {
    // Reading and writing share this body, so the order of these calls is the file format. Moving
    // or inserting one would make existing drawings unreadable; a new field belongs at the end,
    // behind a version test.
    io.text(self.name_);
    io.hardPointer(self.styleId_);
    io.hardPointer(self.systemId_);
    io.int32List(self.internal_);
    io.vector3d(self.direction_);
    io.int32(self.key_);
    io.uint32Index(self.connectorIndex_);
    io.int32(self.domain_);
    io.int32(self.flowDirection_);
    io.int32(self.connectionType_);
    io.int32(self.endPairing_);
    io.flag(self.bound_);
    // Data of version 32 or lower ends here, and reading it leaves systemType_ at the value it
    // already had.
    if (!io.above(32)) return io.status();
    io.int32(self.systemType_);
    // Filers that do not write a drawing file, such as those for undo or copying, stop here, so
    // reading through them leaves the connection lists alone.
    if (io.filer()->filerType() != ZkDb::kFileFiler) return io.status();
    // Writing files what the graph says now, not what was read: the drawing file keeps the
    // connections so that the graph can be rebuilt without a search when the drawing opens
    // again. Reading takes them only when both lists were read.
    std::vector<ZkDbObjectId> ids;
    std::vector<int32_t> keys;
    if constexpr (!Io::isReading()) self.connectionsFromGraph(ids, keys);
    io.idList(ids, TevIdKind::SoftPointer);
    io.int32List(keys);
    if constexpr (Io::isReading()) {
        if (io.ok()) {
            self.connectedIds_ = std::move(ids);
            self.connectedKeys_ = std::move(keys);
        }
    }
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbConnectionComponentMember, TevConnectionComponent)

Zkad::ErrorStatus TevbConnectionComponentMember::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevConnectionComponent>(
        this, desc(), filer, [&](int16_t) -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = Zkad::eOk;
            if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
            // Group 61 adds one key at a time, so the old list has to go first or its keys would
            // mix with those being read. The other groups overwrite their field.
            internal_.clear();
            // The name is read by position, before the loop over group codes, so dxfOutFields must
            // keep writing it first. The groups after it are told apart by code and may come in
            // any order.
            es = tevDxfInStringItem(filer, name_);
            if (es != Zkad::eOk) return es;
            return zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
                const auto value = static_cast<int32_t>(item.integer);
                switch (item.groupCode) {
                case 10:
                    // The setter normalises the vector, so a direction written with length 2 comes
                    // back with length 1, and an infinite or NaN one is refused.
                    return setDirection(item.point.asVector());
                case 61:
                    // The cast restores the sign of a 16-bit value: a key that arrives as 65534
                    // becomes -2.
                    return addInternalConnection(static_cast<int16_t>(item.integer));
                case 63:
                    return setBoundToGeometry(item.integer != 0);
                case 90:
                    return setKey(value);
                case 91:
                    return setConnectorIndex(value);
                case 92:
                    return setDomain(value);
                case 93:
                    return setFlowDirection(value);
                case 94:
                    return setConnectionType(value);
                case 95:
                    return setEndPairing(value);
                case 96:
                    return setSystemType(value);
                case 341:
                    return setSystemId(item.id);
                case 342:
                    return setStyleId(item.id);
                default:
                    // A group code this level does not know marks the end of its data, so a new
                    // group needs its own case above as well as a line in dxfOutFields.
                    return Zkad::eEndOfObject;
                }
            });
        });
}

Zkad::ErrorStatus TevbConnectionComponentMember::dxfOutFields(ZkDbDxfFiler* filer) const {
    return tevDxfOutLevel<TevConnectionComponent>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        // The connections are left out here; of the two formats only the drawing file carries
        // them.
        tevDxfOutStringItem(filer, name_);
        filer->writeObjectId(342, styleId_);
        filer->writeObjectId(341, systemId_);
        for (int32_t key : internal_)
            filer->writeInt16(61, static_cast<int16_t>(key));
        filer->writeVector3d(10, direction_);
        filer->writeInt32(90, key_);
        // Index -1 goes out as 4294967295, and the cast to int32_t in dxfInFields turns it back
        // into -1.
        filer->writeUInt32(91, static_cast<uint32_t>(connectorIndex_));
        filer->writeInt32(92, domain_);
        filer->writeInt32(93, flowDirection_);
        filer->writeInt32(94, connectionType_);
        filer->writeInt32(95, endPairing_);
        filer->writeBool(63, bound_);
        filer->writeInt32(96, systemType_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbConnectionComponentMember::audit(TevAuditInfo* info) {
    TevConnectionComponent::audit(info);
    TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
    // A direction that is not finite is replaced by the X axis when repairing. The graphics are
    // marked only if a repair took place, so a report-only audit modifies nothing here.
    if (!checks.finite(direction_, ZkGeVector3d(1.0, 0.0, 0.0)) && checks.repaired() > 0)
        recordGraphicsModified();
    if (!info || !ownerObject()) return Zkad::eOk;
    // A null id passes, since it refers to nothing. The id is taken by reference so that a repair
    // can clear the field itself, and the status returned is the one found before that.
    auto check = [&](ZkDbObjectId& id, const char* className) {
        if (id.isNull()) return Zkad::eOk;
        const Zkad::ErrorStatus why = tevbOpenAsClassStatus(id, className);
        if (why == Zkad::eOk) return Zkad::eOk;
        tevbAuditClearedId(*this, *info, id,
                           tevLoadString(tevbResourceModule(), kBadConnectorReferenceMessage), why,
                           desc()->name(), true);
        return why;
    };
    check(styleId_, "TevbDbConnectorStyle");
    // This status becomes the result of the audit; what is wrong with the style or the connections
    // is told through info alone.
    const Zkad::ErrorStatus systemStatus = check(systemId_, "TevbDbSystemDef");
    auditConnections(info);
    return systemStatus;
}

// The connections the file kept for the graph: each id must name a member of the drawing, and
// each id has its key. An id that names none (or a key list of another length) is reported;
// repairing drops the id with its key (and keys without an id). The lists are read once at the
// open and never brought up to date, so a member erased since then is no damage: the user's
// erase left the neighbour sound, and an undo brings the member back under the same id.
void TevbConnectionComponentMember::auditConnections(TevAuditInfo* info) {
    // Good entries are moved down in place; kept never exceeds k, so no unread entry is
    // overwritten. Repairing three ids of which the second is bad moves entry 2 to slot 1 and ends
    // with kept at 2.
    size_t kept = 0;
    for (size_t k = 0; k < connectedIds_.size(); ++k) {
        const Zkad::ErrorStatus why =
            connectedIds_[k].isNull()
                ? Zkad::eNullObjectId
                : tevbOpenAsClassStatus(connectedIds_[k], "TevbDbBuildingServiceMember");
        // The second attempt also accepts erased objects, which tells an erased member from an
        // erased object of some other class.
        const bool erasedMember =
            why == Zkad::eWasErased &&
            tevbOpenAsClassStatus(connectedIds_[k], "TevbDbBuildingServiceMember", true) ==
                Zkad::eOk;
        const bool good = (why == Zkad::eOk || erasedMember) && k < connectedKeys_.size();
        if (!good) {
            // An id that opens well gets here only for want of a key, and since its own status is
            // eOk, eInvalidIndex is reported instead.
            info->printError(ownerId(),
                             tevLoadString(tevbResourceModule(), kBadConnectorReferenceMessage),
                             why == Zkad::eOk ? Zkad::eInvalidIndex : why, desc()->name());
            info->errorsFound(1);
        }
        // Without repairing every entry is kept, so kept equals k, the assignments change nothing
        // and the lists stay as they were read.
        if (good || !info->fixErrors()) {
            connectedIds_[kept] = connectedIds_[k];
            if (k < connectedKeys_.size()) connectedKeys_[kept] = connectedKeys_[k];
            ++kept;
        }
    }
    const bool extraKeys = connectedKeys_.size() > connectedIds_.size();
    if (extraKeys) {
        info->printError(ownerId(),
                         tevLoadString(tevbResourceModule(), kBadConnectorReferenceMessage),
                         Zkad::eInvalidIndex, desc()->name());
        info->errorsFound(1);
    }
    if (!info->fixErrors()) return;
    // Surplus keys count as one error however many there are, matching the single errorsFound
    // above: three good ids with five keys give 3 - 3 + 1 = 1.
    const size_t dropped = connectedIds_.size() - kept + (extraKeys ? 1 : 0);
    if (dropped == 0 || !assertWriteEnabled()) return;
    connectedIds_.resize(kept);
    // When repairing, an id is kept only if it has a key, so both lists end at the same length.
    connectedKeys_.resize(std::min(kept, connectedKeys_.size()));
    info->errorsFixed(static_cast<int>(dropped));
}

// Adds the style and the system, which walkDwg files as hard pointers. The connected members are
// soft pointers and are not collected.
void TevbConnectionComponentMember::collectReferences(TevReferenceCollector& ids) const {
    TevConnectionComponent::collectReferences(ids);
    ids.push_back(styleId_);
    ids.push_back(systemId_);
}

Zkad::ErrorStatus TevbConnectionComponentMember::validate(bool deep) const {
    Zkad::ErrorStatus es = TevConnectionComponent::validate(deep);
    if (es != Zkad::eOk) return es;
    // The shallow check opens no object and asks only that a style id is set.
    if (!deep) return styleId_.isNull() ? Zkad::eReferenceInvalid : Zkad::eOk;
    // A component without an owner passes the deep check, as audit also leaves its references
    // alone. For an owned one the system may be null, but the style must open as its class.
    if (!ownerObject()) return Zkad::eOk;
    if (!systemId_.isNull() && tevbOpenAsClassStatus(systemId_, "TevbDbSystemDef") != Zkad::eOk)
        return Zkad::eReferenceInvalid;
    if (tevbOpenAsClassStatus(styleId_, "TevbDbConnectorStyle") != Zkad::eOk)
        return Zkad::eReferenceInvalid;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbConnectionComponentMember::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevConnectionComponent::convertUnits(data);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The direction is scaled like any other vector of the component and kept as scaled: a
    // uniform scale of 2 leaves it twice as long. Readers of the direction normalise it.
    ZkGeMatrix3d scale;
    data.scale.getMatrix(scale);
    // Assigned directly because setDirection would bring the vector back to unit length. A uniform
    // scale of 2 turns (1, 0, 0) into (2, 0, 0).
    direction_ = scale * direction_;
    return Zkad::eOk;
}

/*
 * Implements what building-service members share: a style, connection components, part-catalog
 * data, a flag and maximum-size records, with their filing, audit, copying and unit conversion.
 * The database class passes calls on to the implementation class, which holds the data.
 * syncConnectionComponents brings the component list in line with the connectors the member
 * answers, and linkBoundComponent then ties the component bound to the member's curves to those
 * touching them. Connection queries take components from that list and ask the shared connectivity
 * graph under the member's own object id, so a component and its graph nodes have to change
 * together.
 */
#include "tessaly45/member/member.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/base/auditedid.h"
#include "tessaly45/base/levelfiling.h"
#include "tessaly45/base/recordlist.h"
#include "tessaly45/base/settingsaccess.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/base/classid.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/member/connectivity.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/auditcheck.h"
#include "tevbase/dwgwalk.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevbase/layoutaccess.h"
#include "tevresmgr/strings.h"
#include "zk/db/curve.h"
#include "zk/db/entity.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/pointtol.h"

#include <algorithm>
#include <set>

TEV_RX_DEFINE_FILED(TevbImpBuildingServiceMember, TevImpLayoutTool,
                    &zkrxCreate<TevbImpBuildingServiceMember>)
TEV_RX_DEFINE_PERSISTENT(TevbDbBuildingServiceMember, TevDbLayoutTool,
                         &TevbDbBuildingServiceMember::create)

namespace {

// Messages of the member's audit: a style that is not a style or definition, and a
// maximum-size record that is not valid.
constexpr int kBadMaxSizeMessage = 179;
// The string holding the class identifier.
constexpr int kClassIdString = 4;

// Both ends belong to the range: 600 and 606 pass, 599 and 607 do not. setMaxSize asks this before
// it makes a new record.
bool isMaxSizeCode(uint32_t code) {
    return code >= 600 && code <= 606;
}

// Two extents overlap unless, along some axis, one's minimum exceeds the other's maximum by
// more than the point tolerance.
bool extentsOverlap(const ZkDbExtents& a, const ZkDbExtents& b) {
    // Extents far from the origin carry the rounding of their coordinates.
    const double tol =
        std::max(zkgePointTolAt(a.minPoint, a.maxPoint), zkgePointTolAt(b.minPoint, b.maxPoint));
    // Boxes that merely touch count as overlapping: with x ranges 0 to 10 and 10 to 20 the gap is
    // 0, which is not above the tolerance, so the x axis does not separate them. One separating
    // axis is enough to make the answer false.
    return !(a.minPoint.x - b.maxPoint.x > tol || b.minPoint.x - a.maxPoint.x > tol ||
             a.minPoint.y - b.maxPoint.y > tol || b.minPoint.y - a.maxPoint.y > tol ||
             a.minPoint.z - b.maxPoint.z > tol || b.minPoint.z - a.maxPoint.z > tol);
}

// Moves each face outwards, so a range of 0 to 10 grown by 2 becomes -2 to 12. When two boxes are
// both grown, the gap they can bridge is twice the amount.
ZkDbExtents grown(const ZkDbExtents& e, double by) {
    return ZkDbExtents(ZkGePoint3d(e.minPoint.x - by, e.minPoint.y - by, e.minPoint.z - by),
                       ZkGePoint3d(e.maxPoint.x + by, e.maxPoint.y + by, e.maxPoint.z + by));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TevbImpBuildingServiceMember::MaxSizeInfo

TevbImpBuildingServiceMember::MaxSizeInfo::~MaxSizeInfo() = default;

// Reads code, index and value in the order dwgOutFields writes them; changing one side alone would
// misread stored records. The code is filed as 16 bits and goes through a local of that width. The
// filer keeps the first trouble, so its status is asked once at the end.
Zkad::ErrorStatus TevbImpBuildingServiceMember::MaxSizeInfo::dwgInFields(ZkDbDwgFiler* filer) {
    uint16_t c = 0;
    filer->readUInt16(&c);
    code = c;
    filer->readInt16(&index);
    filer->readDouble(&value);
    return filer->filerStatus();
}

Zkad::ErrorStatus
TevbImpBuildingServiceMember::MaxSizeInfo::dwgOutFields(ZkDbDwgFiler* filer) const {
    // The narrowing loses nothing for the codes setMaxSize accepts, as 606 fits easily in 16 bits.
    filer->writeUInt16(static_cast<uint16_t>(code));
    filer->writeInt16(index);
    filer->writeDouble(value);
    return filer->filerStatus();
}

// ---------------------------------------------------------------------------------------------
// TevbImpBuildingServiceMember: data

TevbImpBuildingServiceMember::TevbImpBuildingServiceMember()
    : TevImpLayoutTool(Placed{}), partData_(std::make_unique<TevbPartCatalogData>()) {
    // The collection learns its owner here, before a component can be added through this object.
    components_.setOwner(this);
}

TevbImpBuildingServiceMember::~TevbImpBuildingServiceMember() {
    partData_.reset();
    maxSizes_.clear();
    components_.removeAll();
}

// The member keeps ownership of the returned data. The pointer ends its life when
// setPartCatalogData puts another object in its place, so callers should not hold it across that
// call. The data is tied to this member again at each access.
TevbPartCatalogData* TevbImpBuildingServiceMember::getPartCatalogData() {
    tevAdoptEmbedded(this, partData_.get());
    return partData_.get();
}

// The const form ties the data to the member as well, so that data reached through a member open
// for read knows its owner in the same way.
const TevbPartCatalogData* TevbImpBuildingServiceMember::partCatalogData() const {
    tevAdoptEmbedded(this, partData_.get());
    return partData_.get();
}

// Takes ownership of data on success. When the member is not open for write nothing is taken over,
// and the caller still has to dispose of the object.
Zkad::ErrorStatus TevbImpBuildingServiceMember::setPartCatalogData(TevbPartCatalogData* data) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // Setting the pointer already held must stop here: resetting the owning pointer to its own
    // object would delete the object and keep the dead address.
    if (data == partData_.get()) return Zkad::eOk;
    partData_.reset(data);
    tevAdoptEmbedded(this, data);
    return Zkad::eOk;
}

bool TevbImpBuildingServiceMember::isFlagSet() const {
    return flag_;
}

// The result is the value passed in, not a report that it was stored; isFlagSet tells what the
// member holds.
bool TevbImpBuildingServiceMember::setFlag(bool value) {
    if (assertWriteEnabled()) flag_ = value;
    return value;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::getMaxSize(uint32_t code, int16_t index,
                                                           double& value) const {
    // A caller that ignores the status still sees -1.0 when no record has this code and index. The
    // first matching record answers, so the pair has to be unique in the list.
    value = -1.0;
    for (const auto& r : maxSizes_) {
        if (r->code != code || r->index != index) continue;
        value = r->value;
        return Zkad::eOk;
    }
    return Zkad::eNoMaxSizeRecord;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::setMaxSize(uint32_t code, int16_t index,
                                                           double value) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // An existing record is looked for before the code and index are checked, so one that came in
    // by a read or by appendMaxSizeRecord can be changed whatever its code.
    for (auto& r : maxSizes_) {
        if (r->code != code || r->index != index) continue;
        r->value = value;
        return Zkad::eOk;
    }
    // Only a new record has to meet the limits: a code from 600 to 606 and an index of at least 1.
    // On an empty list, setting (603, 1) to 2.5 adds a record, setting it again to 3.0 changes
    // that same record, and (603, 0) gives eInvalidInput.
    if (!isMaxSizeCode(code) || index <= 0) return Zkad::eInvalidInput;
    maxSizes_.push_back(std::make_unique<MaxSizeInfo>(code, index, value));
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::removeMaxSize(uint32_t code, int16_t index) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    auto it = std::find_if(maxSizes_.begin(), maxSizes_.end(),
                           [&](const auto& r) { return r->code == code && r->index == index; });
    // A missing record is eInvalidInput here, while getMaxSize answers eNoMaxSizeRecord for the
    // same case; callers that test the status must tell the two apart.
    if (it == maxSizes_.end()) return Zkad::eInvalidInput;
    maxSizes_.erase(it);
    return Zkad::eOk;
}

// Takes ownership of the record as it stands and ignores null. Write access, the code range and
// uniqueness are left to the caller; a second record with the same code and index would stay
// hidden behind the first in getMaxSize.
void TevbImpBuildingServiceMember::appendMaxSizeRecord(std::unique_ptr<MaxSizeInfo> record) {
    if (record) maxSizes_.push_back(std::move(record));
}

// Taking the const off the collection lets the const queries share this one accessor. The
// component handed back can be modified even when the member is const, so a const caller must take
// care to read only.
TevbConnectionComponentMember* TevbImpBuildingServiceMember::componentAt(int32_t position) const {
    return TevbConnectionComponentMember::cast(
        const_cast<TevNamedCollection&>(components_).at(position));
}

int32_t TevbImpBuildingServiceMember::getNextComponentKey() const {
    // One more than the largest key in use, so that a key freed by a removal is never handed
    // out while a component with the same key remains.
    int32_t largest = 0;
    for (int32_t i = 0; i < components_.count(); ++i)
        if (const auto* c = componentAt(i)) largest = std::max(largest, c->getKey());
    // Keys 1, 2 and 5 give 6, and an empty list gives 1, so the keys made here start at 1.
    return largest + 1;
}

// The first component with the key answers, null when there is none. addConnectionComponent relies
// on this to refuse a key already in use.
TevbConnectionComponentMember*
TevbImpBuildingServiceMember::findConnectionComponentByKey(int32_t key) const {
    for (int32_t i = 0; i < components_.count(); ++i) {
        TevbConnectionComponentMember* c = componentAt(i);
        if (c && c->getKey() == key) return c;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// TevbImpBuildingServiceMember: style, system, components

ZkDbObjectId TevbImpBuildingServiceMember::getStyleId() const {
    return styleId_;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::setStyleId(const ZkDbObjectId& id) {
    if (id.isNull()) return Zkad::eNullObjectId;
    // Setting the style already held succeeds before write access is asked for, so it works on a
    // member open for read and does not mark the graphics as modified.
    if (styleId_ == id) return Zkad::eOk;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    styleId_ = id;
    return Zkad::eOk;
}

// The member stores no system of its own: the component at position 0 speaks for it, and without
// one the answer is a null id. getSystemIdAt answers for a particular connector.
ZkDbObjectId TevbImpBuildingServiceMember::getSystemId() const {
    const TevbConnectionComponentMember* c = getConnectionComponent(0);
    return c ? c->getSystemId() : ZkDbObjectId();
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::setSystemId(const ZkDbObjectId& id) {
    if (id.isNull()) return Zkad::eNullObjectId;
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(id); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    recordGraphicsModified();
    // The system is stored in the components, so those missing for the current connectors are made
    // first; otherwise a member without components would have nowhere to keep it. A null style and
    // domain 0 leave the style and domain of existing components as they were, because only blank
    // ones are filled.
    syncConnectionComponents(ZkDbObjectId(), 0);
    for (int32_t i = 0; i < components_.count(); ++i)
        componentAt(i)->setSystemId(id);
    return Zkad::eOk;
}

// With the count of 0 given here, syncConnectionComponents makes no component bound to geometry.
int32_t TevbImpBuildingServiceMember::getBoundCurveCount() const {
    return 0;
}

std::unique_ptr<ZkGeCurve3d> TevbImpBuildingServiceMember::getBoundCurve(int32_t) const {
    return nullptr;
}

// The curve is taken from the layout geometry built for this call. The caller owns the result,
// which is null when the member has no layout geometry.
std::unique_ptr<ZkGeCurve3d> TevbImpBuildingServiceMember::getPathCurve() const {
    std::unique_ptr<TevLayoutGeometry> geometry = getLayoutGeometry();
    return geometry ? geometry->getCurve() : nullptr;
}

// On success the list holds the component. On any other status it was not taken, and the caller
// still owns it, as the add step of syncConnectionComponents shows by deleting it.
Zkad::ErrorStatus
TevbImpBuildingServiceMember::addConnectionComponent(TevbConnectionComponentMember* component) {
    if (!component) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (findConnectionComponentByKey(component->getKey())) return Zkad::eDuplicateKey;
    return components_.append(component);
}

// Looks the component up by key, not by address, and gives eOk even when no component in the list
// has that key.
Zkad::ErrorStatus
TevbImpBuildingServiceMember::removeConnectionComponent(TevbConnectionComponentMember* component) {
    if (!component) return Zkad::eNullObjectPointer;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    for (int32_t i = components_.count() - 1; i >= 0; --i) {
        if (componentAt(i)->getKey() != component->getKey()) continue;
        // Graph nodes refer to components, so they are removed while the component is still in the
        // list.
        tevbMemberConnectivity().removeComponentNodes(database(), ownerId(), component);
        components_.removeAt(i);
        // The loop must end here: the component passed in may be the one just taken out, and
        // another pass would read its key again.
        break;
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::removeAllConnectionComponents() {
    return tevbRemoveAllRecords(*this, components_);
}

// The component bound to geometry is passed over even if its index matches, because it stands for
// the curves and not for a single connector.
TevbConnectionComponentMember*
TevbImpBuildingServiceMember::findConnectionComponent(int32_t connectorIndex) const {
    for (int32_t i = 0; i < components_.count(); ++i) {
        TevbConnectionComponentMember* c = componentAt(i);
        if (!c->isBoundToGeometry() && c->getConnectorIndex() == connectorIndex) return c;
    }
    return nullptr;
}

int32_t TevbImpBuildingServiceMember::getConnectionComponentCount() const {
    return components_.count();
}

TevbConnectionComponentMember* TevbImpBuildingServiceMember::getConnectionComponent(int32_t p) {
    return componentAt(p);
}

const TevbConnectionComponentMember*
TevbImpBuildingServiceMember::getConnectionComponent(int32_t p) const {
    return componentAt(p);
}

Zkad::ErrorStatus
TevbImpBuildingServiceMember::getConnectorRuleSetNames(std::vector<std::string>& names) const {
    std::vector<ZkDbObjectId> styles;
    for (int32_t i = 0; i < components_.count(); ++i) {
        // Each style is asked about once, in the order of the components: styles A, B, A lead to
        // one request for A and one for B. Components without a style add nothing.
        const ZkDbObjectId id = componentAt(i)->getStyleId();
        if (!id.isNull() && std::find(styles.begin(), styles.end(), id) == styles.end())
            styles.push_back(id);
    }
    for (const ZkDbObjectId& id : styles)
        tevbMemberConnectivity().getRuleSetNames(id, names);
    return Zkad::eOk;
}

// Works in steps: complete or make a component for each connector, do the same for the bound
// component, drop components whose connector is gone, then link again. With connectors 1 and 2 and
// components for 2 and 3, the one for 2 is filled, one for 1 is added and the one for 3 is
// removed. Settings already made on a component survive.
Zkad::ErrorStatus TevbImpBuildingServiceMember::syncConnectionComponents(const ZkDbObjectId& style,
                                                                         int32_t domain) {
    // The style goes into components made here before they know the member: checked once here.
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(style); es != Zkad::eOk) return es;
    // Only blanks are filled: a style that is not null and a domain other than 0 stay.
    // setConnectorStyleAndDomain is the method that overwrites them.
    auto fill = [&](TevbConnectionComponentMember* c) {
        if (c->getStyleId().isNull()) c->setStyleId(style);
        if (c->getDomain() == 0) c->setDomain(domain);
    };
    // The key is drawn before the component is added, since addConnectionComponent refuses a key
    // in use. If the add fails, for instance because the member is not open for write, the new
    // component is still ours and is deleted.
    auto add = [&](int32_t connectorIndex, bool bound) {
        auto* c = new TevbConnectionComponentMember;
        c->setConnectorIndex(connectorIndex);
        c->setBoundToGeometry(bound);
        c->setKey(getNextComponentKey());
        c->setStyleId(style);
        c->setDomain(domain);
        if (addConnectionComponent(c) != Zkad::eOk) delete c;
    };
    std::vector<int32_t> indices;
    // A member that cannot name its connectors keeps its components untouched, and this counts as
    // success.
    if (getConnectorIndices(indices) != Zkad::eOk) return Zkad::eOk;
    for (int32_t index : indices) {
        if (TevbConnectionComponentMember* c = findConnectionComponent(index))
            fill(c);
        else
            add(index, false);
    }
    // One component stands for the bound curves together, however many there are. A new one gets
    // connector index -1 and is told apart by its bound mark.
    if (getBoundCurveCount() != 0) {
        TevbConnectionComponentMember* bound = nullptr;
        for (int32_t i = 0; i < components_.count() && !bound; ++i)
            if (componentAt(i)->isBoundToGeometry()) bound = componentAt(i);
        if (bound)
            fill(bound);
        else
            add(-1, true);
    }
    // The list is emptied before the connectors are asked for again, so that no index from the
    // first request can keep a stale component alive. If this second request fails, nothing is
    // removed.
    indices.clear();
    if (getConnectorIndices(indices) == Zkad::eOk) {
        // Runs backwards so that a removal does not shift the positions still to be visited.
        for (int32_t i = components_.count() - 1; i >= 0; --i) {
            TevbConnectionComponentMember* c = componentAt(i);
            if (c->isBoundToGeometry()) continue;
            if (std::find(indices.begin(), indices.end(), c->getConnectorIndex()) == indices.end())
                removeConnectionComponent(c);
        }
    }
    // Linking comes last because it needs the final list: it stores component keys, and a key of a
    // removed component would lead nowhere.
    linkBoundComponent();
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbImpBuildingServiceMember::setConnectorStyleAndDomain(const ZkDbObjectId& style,
                                                         int32_t domain) {
    // Every connector takes the style: one of another drawing is refused before any changes.
    if (Zkad::ErrorStatus es = checkIdOfThisDrawing(style); es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // A member without components gets them made with this style and domain straight away; the
    // loop below would have nothing to set.
    if (components_.isEmpty()) return syncConnectionComponents(style, domain);
    for (int32_t i = 0; i < components_.count(); ++i) {
        componentAt(i)->setStyleId(style);
        componentAt(i)->setDomain(domain);
    }
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::linkBoundComponent() {
    // Old links are dropped first, so that a connector which no longer touches a curve does not
    // stay linked. A member without a bound component therefore ends with no internal links at
    // all.
    for (int32_t i = 0; i < components_.count(); ++i)
        componentAt(i)->clearInternalConnections();
    TevbConnectionComponentMember* bound = nullptr;
    for (int32_t i = 0; i < components_.count() && !bound; ++i)
        if (componentAt(i)->isBoundToGeometry()) bound = componentAt(i);
    if (!bound) return Zkad::eOk;
    for (int32_t i = 0; i < components_.count(); ++i) {
        TevbConnectionComponentMember* other = componentAt(i);
        if (other == bound) continue;
        const ZkGePoint3d position = other->getPosition();
        const int32_t n = bound->getBoundCurveCount();
        for (int32_t k = 0; k < n; ++k) {
            std::unique_ptr<ZkGeCurve3d> curve = bound->getBoundCurve(k);
            if (!curve) continue;
            ZkGePoint3d start, end;
            // The curve's ends are compared as points too, so a connector sitting at an end counts
            // even when the curve itself does not report the position as lying on it.
            const bool touches = curve->isOn(position) ||
                                 (curve->hasStartPoint(start) && zkgeSamePoint(start, position)) ||
                                 (curve->hasEndPoint(end) && zkgeSamePoint(end, position));
            if (!touches) continue;
            // The link is stored on both sides by key, so it can be followed from either
            // component.
            bound->addInternalConnection(other->getKey());
            other->addInternalConnection(bound->getKey());
        }
    }
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbImpBuildingServiceMember: connection queries

Zkad::ErrorStatus TevbImpBuildingServiceMember::getEndPoints(std::vector<ZkGePoint3d>&) const {
    return Zkad::eNotApplicable;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::getConnectorProfile(int32_t, ZkDbObjectId&,
                                                                    ZkGeVector3d&,
                                                                    ZkGeVector3d&) const {
    return Zkad::eNotImplementedYet;
}

// The short forms ask the full ones, the second direction left out: a member answers the full
// form only.
Zkad::ErrorStatus TevbImpBuildingServiceMember::getConnectorProfile(int32_t connectorIndex,
                                                                    ZkDbObjectId& profileId,
                                                                    ZkGeVector3d& direction) const {
    ZkGeVector3d second;
    return getConnectorProfile(connectorIndex, profileId, direction, second);
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::getSystemIdAt(int32_t connectorIndex,
                                                              ZkDbObjectId& id) const {
    // Index 0 is refused before the output is touched; for other indices the id is set to null
    // first.
    if (connectorIndex == 0) return Zkad::eInvalidInput;
    id = ZkDbObjectId();
    Zkad::ErrorStatus es = Zkad::eKeyNotFound;
    // A matching component without a system does not end the search, as a later one with the same
    // index may have it. If none has, the result is eOk with a null id, while eKeyNotFound means
    // that no component has the index. Bound components are not skipped here.
    for (int32_t i = 0; i < components_.count() && id.isNull(); ++i) {
        const TevbConnectionComponentMember* c = componentAt(i);
        if (c->getConnectorIndex() != connectorIndex) continue;
        es = Zkad::eOk;
        id = c->getSystemId();
    }
    return es;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::getNearestConnector(const ZkGePoint3d&,
                                                                    ZkGePoint3d&, int32_t&,
                                                                    ZkDbObjectId&, ZkDbObjectId&,
                                                                    ZkGeVector3d&,
                                                                    ZkGeVector3d&) const {
    // The outputs stay as the caller set them, so eOk here does not mean that a connector was
    // found; callers should give them starting values.
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::getNearestConnector(
    const ZkGePoint3d& pick, ZkGePoint3d& point, int32_t& connectorIndex, ZkDbObjectId& systemId,
    ZkDbObjectId& profileId, ZkGeVector3d& direction) const {
    ZkGeVector3d second;
    return getNearestConnector(pick, point, connectorIndex, systemId, profileId, direction, second);
}

// Decides by rules alone: one pair of components whose rules agree is enough, and neither position
// nor distance plays a part. isConnectedTo is the query that looks at geometry.
bool TevbImpBuildingServiceMember::canConnectTo(const TevbDbBuildingServiceMember* other,
                                                const ZkRxClass* ruleClass,
                                                const std::string& ruleSetName) const {
    if (!other || !ruleClass) return false;
    TevbMemberConnectivity& graph = tevbMemberConnectivity();
    // A member that has an id needs the member graph if its drawing has a graph manager. A member
    // without an id, such as one not yet added to a drawing, goes on to the rules.
    if (!ownerId().isNull() && graph.hasGraphManager(database()) &&
        !graph.hasMemberGraph(database()))
        return false;
    for (int32_t i = 0; i < components_.count(); ++i) {
        const TevbConnectionComponentMember* mine = componentAt(i);
        const int32_t n = other->getConnectionComponentCount();
        for (int32_t k = 0; k < n; ++k) {
            const TevbConnectionComponentMember* theirs = other->getConnectionComponent(k);
            if (theirs && graph.rulesAgree(ruleClass, ruleSetName, *mine, *theirs)) return true;
        }
    }
    return false;
}

bool TevbImpBuildingServiceMember::isConnectedTo(const TevbDbBuildingServiceMember* other,
                                                 const std::string& ruleSetName) const {
    // The graph knows members by object id, so a member without one cannot be connected to
    // anything.
    if (!other || components_.isEmpty() || ownerId().isNull()) return false;
    ZkDbDatabase* db = database();
    TevbMemberConnectivity& graph = tevbMemberConnectivity();
    if (!graph.hasMemberGraph(db)) return false;
    std::vector<const TevbConnectionComponentMember*> mine, theirs;
    // ownerId is the id of this member's database object, hence the comparison with the other's
    // objectId: a member does not count as connected to itself.
    if (!graph.getGroupComponents(db, ownerId(), mine) ||
        !graph.getGroupComponents(db, other->objectId(), theirs) || ownerId() == other->objectId())
        return false;
    ZkDbExtents ownBox, otherBox;
    if (getGeomExtents(ownBox) != Zkad::eOk || other->getGeomExtents(otherBox) != Zkad::eOk)
        return false;
    const double tolerance = tevbGetConnectorTolerance(db);
    // A coarse test on whole members spares the pairwise one. Since both boxes grow, a tolerance
    // of 0.5 lets members with a gap of 0.8 through: each side moves 0.5 towards the other, and
    // 1.0 covers the gap.
    if (!extentsOverlap(grown(ownBox, tolerance), grown(otherBox, tolerance))) return false;
    for (const TevbConnectionComponentMember* a : mine) {
        if (!a) continue;
        ZkDbExtents aBox;
        a->getGeomExtents(aBox);
        if (a->flags() != 0) return false;
        for (const TevbConnectionComponentMember* b : theirs) {
            if (!b || b->flags() != 0) continue;
            ZkDbExtents bBox;
            b->getGeomExtents(bBox);
            // The boxes of the components are compared as they are, without the connector
            // tolerance, and the cheap box test runs before the rule check.
            if (extentsOverlap(aBox, bBox) && a->mayConnect(ruleSetName, b)) return true;
        }
    }
    return false;
}

// New ids are added behind those already in the list and none is entered twice, so a caller can
// gather the neighbours of several connectors in one list.
Zkad::ErrorStatus
TevbImpBuildingServiceMember::getObjectsConnectedAtIndex(int32_t connectorIndex,
                                                         std::vector<ZkDbObjectId>& ids) const {
    if (connectorIndex == 0) return Zkad::eInvalidInput;
    const TevbConnectionComponentMember* c = findConnectionComponent(connectorIndex);
    if (!c) return Zkad::eKeyNotFound;
    getObjectsConnectedAtComponent(c, ids);
    return Zkad::eOk;
}

Zkad::ErrorStatus
TevbImpBuildingServiceMember::getObjectsConnectedAtPoint(const ZkGePoint3d& point,
                                                         std::vector<ZkDbObjectId>& ids) const {
    std::vector<int32_t> indices;
    getConnectorIndices(indices);
    Zkad::ErrorStatus es = Zkad::eOk;
    for (int32_t index : indices) {
        ZkGePoint3d at;
        es = getConnectorPoint(index, at);
        // The first connector found at the point answers; others at the same place are not asked.
        if (es == Zkad::eOk && zkgeSamePoint(at, point))
            return getObjectsConnectedAtIndex(index, ids);
    }
    // Without a match this is the status of the last connector asked, or eOk when there are no
    // connectors. eOk with an unchanged list can therefore mean that no connector lies at the
    // point.
    return es;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::getObjectsConnectedAtLayoutIndex(
    int32_t layoutIndex, std::vector<ZkDbObjectId>& ids) const {
    int32_t index = 0;
    // The layout index is translated into the member's connector index first, since components are
    // found by the latter.
    Zkad::ErrorStatus es = getConnectorIndexAt(layoutIndex, index);
    if (es != Zkad::eOk) return es;
    return getObjectsConnectedAtIndex(index, ids);
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::getConnectionTypeAt(int32_t connectorIndex,
                                                                    int32_t& type) const {
    const TevbConnectionComponentMember* c = findConnectionComponent(connectorIndex);
    if (!c) return Zkad::eKeyNotFound;
    type = c->getConnectionType();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::getObjectsConnectedAtComponent(
    const TevbConnectionComponentMember* component, std::vector<ZkDbObjectId>& ids) const {
    if (!component) return Zkad::eNullObjectPointer;
    std::vector<TevbMemberConnectivity::Neighbour> neighbours;
    tevbMemberConnectivity().getNeighbours(database(), ownerId(), component, false, neighbours);
    // The member itself and ids already listed are left out. If the list holds B and the graph
    // gives A, B, A and this member, only A is added.
    for (const auto& n : neighbours)
        if (n.memberId != ownerId() && std::find(ids.begin(), ids.end(), n.memberId) == ids.end())
            ids.push_back(n.memberId);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::getAnnotationText(std::string&) const {
    return Zkad::eNotApplicable;
}

TevbHaloedLines* TevbImpBuildingServiceMember::getDisplayHaloedLines(const ZkGeVector3d&,
                                                                     bool& fromCache, ZkGeMatrix3d,
                                                                     int32_t) {
    fromCache = false;
    return nullptr;
}

// No plan cache is kept at this level: resetting, updating and enabling it do nothing, and
// isPlanCacheEnabled answers false to match.
void TevbImpBuildingServiceMember::resetPlanCache(const ZkGeVector3d&) {}

Zkad::ErrorStatus TevbImpBuildingServiceMember::getOuterExtents(ZkDbExtents&) const {
    return Zkad::eNotApplicable;
}

void TevbImpBuildingServiceMember::updatePlanCache(const ZkGeVector3d&, TevObjectPath, int) {}

Zkad::ErrorStatus TevbImpBuildingServiceMember::getFacetBody(Facetmodeler::Body&, int32_t) {
    return Zkad::eInvalidInput;
}

void TevbImpBuildingServiceMember::enablePlanCache() {}

bool TevbImpBuildingServiceMember::isPlanCacheEnabled() {
    return false;
}

// The block is a box along the axes, made from the geometric extents. If those cannot be had,
// their status is returned and the block stays unchanged.
Zkad::ErrorStatus TevbImpBuildingServiceMember::getBoundBlock(ZkGeBoundBlock3d& block) const {
    ZkDbExtents extents;
    Zkad::ErrorStatus es = getGeomExtents(extents);
    if (es != Zkad::eOk) return es;
    block.set(extents.minPoint, extents.maxPoint);
    return Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbImpBuildingServiceMember: standard operations

Zkad::ErrorStatus TevbImpBuildingServiceMember::copyFrom(const ZkRxObject* other) {
    const TevbImpBuildingServiceMember* src = nullptr;
    // The base level is copied first, and src is set by that call, so it may be read only after
    // the status has been checked.
    Zkad::ErrorStatus es = tevbCopyBaseLevel<TevImpLayoutTool>(*this, other, src);
    if (es != Zkad::eOk) return es;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    // The steps stop at the first failure without undoing earlier ones, so after an error here the
    // base level may already be that of the source.
    es = components_.copyFrom(src->components_);
    if (es != Zkad::eOk) return es;
    styleId_ = src->styleId_;
    flag_ = src->flag_;
    // The contents are copied into this member's own object instead of sharing the source's. A
    // pointer got earlier from getPartCatalogData stays valid, since existing data is reused.
    if (src->partData_) {
        if (!partData_) partData_ = std::make_unique<TevbPartCatalogData>();
        tevAdoptEmbedded(this, partData_.get());
        es = partData_->copyFrom(src->partData_.get());
        if (es != Zkad::eOk) return es;
    }
    // The copy replaces the records: adding to a list that already holds records would give
    // a member two records of one code and index, of which only the first is ever read.
    maxSizes_.clear();
    // Each record is cloned, so a later setMaxSize on one member does not reach the other.
    for (const auto& r : src->maxSizes_)
        maxSizes_.push_back(std::make_unique<MaxSizeInfo>(*r));
    return Zkad::eOk;
}

// The connection components, the style, the part-catalog data (from version 33) and the flag
// and maximum sizes (from version 45).
template <class Self, class Io>
Zkad::ErrorStatus TevbImpBuildingServiceMember::walkDwg(Self& self, Io& io) {
    // Reading and writing go through this one walk, which keeps the order of the fields the same
    // in both directions. A new field belongs at the end, behind a version test of its own, or
    // older drawings would be misread.
    Zkad::ErrorStatus es;
    if constexpr (Io::isReading()) {
        // The graph nodes of the components held now follow the components of the same keys
        // that the read brings (an undo reads a member in place while the graph stays).
        struct Links {
            int32_t key;
            std::vector<TevbRgNode*> nodes;
        };
        // The nodes have to be noted before the read, because afterwards the earlier components
        // can no longer be asked for them.
        std::vector<Links> links;
        for (int32_t i = 0; i < self.components_.count(); ++i) {
            Links l{self.componentAt(i)->getKey(), {}};
            self.componentAt(i)->getNodes(l.nodes);
            links.push_back(std::move(l));
        }
        es = io.fields(self.components_);
        // Keys are the only bond between the old and the new components. If the component with key
        // 2 had two nodes, both are pointed at the component that has key 2 after the read.
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            for (int32_t i = 0; i < self.components_.count(); ++i) {
                TevbConnectionComponentMember* c = self.componentAt(i);
                if (c->getKey() != it->key) continue;
                for (TevbRgNode* node : it->nodes)
                    tevbMemberConnectivity().setNodeComponent(node, c);
            }
        }
    } else {
        es = io.fields(self.components_);
    }
    if (es != Zkad::eOk) return es;

    io.hardPointer(self.styleId_);
    if (io.above(32)) {
        if constexpr (Io::isReading()) {
            // The data must exist and belong to this member before it is read into, as
            // setPartCatalogData can have left the member without it.
            if (!self.partData_) self.partData_ = std::make_unique<TevbPartCatalogData>();
            tevAdoptEmbedded(&self, self.partData_.get());
            es = tevDwgInEmbedded(io.filer(), *self.partData_);
        } else {
            // A member without part-catalog data files an empty record, so that the format
            // stays one.
            const TevbPartCatalogData empty;
            es = tevDwgOutEmbedded(io.filer(), self.partData_ ? *self.partData_ : empty);
        }
        if (es != Zkad::eOk) return es;
    }
    if (io.above(44)) {
        io.flag(self.flag_);
        int32_t n = static_cast<int32_t>(self.maxSizes_.size());
        es = io.count(n);
        if constexpr (Io::isReading()) {
            // A failed count returns before the clearing below, so the records held so far are
            // kept in that case.
            if (es != Zkad::eOk) return es;
            // A read replaces the records (an undo or a second read must not double them).
            self.maxSizes_.clear();
            // The filer's state is tested on each pass, so a count larger than the data ends the
            // loop when reading fails instead of running to n.
            for (int32_t i = 0; i < n && io.ok(); ++i) {
                auto r = std::make_unique<MaxSizeInfo>();
                r->dwgInFields(io.filer());
                self.maxSizes_.push_back(std::move(r));
            }
        } else {
            for (const auto& r : self.maxSizes_)
                r->dwgOutFields(io.filer());
        }
    }
    if constexpr (Io::isReading()) {
        // The light check of the components runs for a read from a drawing file only; other
        // filers, such as the one for undo, skip it.
        if (io.filer()->filerType() == ZkDb::kFileFiler) self.components_.validate(false);
    }
    return io.status();
}

TEVB_DEFINE_DWG_LEVEL(TevbImpBuildingServiceMember, TevImpLayoutTool)

Zkad::ErrorStatus TevbImpBuildingServiceMember::dxfInFields(ZkDbDxfFiler* filer) {
    return tevDxfInLevel<TevImpLayoutTool>(
        this, desc(), filer, [&](int16_t version) -> Zkad::ErrorStatus {
            Zkad::ErrorStatus es = Zkad::eOk;
            // The part-catalog data is read ahead of the groups below because dxfOutFields writes
            // it first.
            if (version > 32) {
                if (!partData_) partData_ = std::make_unique<TevbPartCatalogData>();
                tevAdoptEmbedded(this, partData_.get());
                es = partData_->dxfInFields(filer);
                if (es != Zkad::eOk) return es;
            }
            es = zkdbReadDxfGroups(filer, [&](const ZkDbDxfItem& item) {
                // The style is recognised by its group code, so it does not have to stand at a
                // fixed place relative to the components.
                if (item.groupCode == 341) {
                    styleId_ = item.id;
                    return Zkad::eOk;
                }
                // An item that is neither the style nor the start of the components ends this
                // level. A start item is handed back to the filer, because the collection expects
                // to read it itself.
                if (!components_.isStartItem(item)) return Zkad::eEndOfObject;
                filer->pushBackItem();
                return components_.dxfInFields(filer);
            });
            components_.validate(false);
            return es;
        });
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::dxfOutFields(ZkDbDxfFiler* filer) const {
    // Writes the part-catalog data, the components and the style, in that order. The flag and the
    // maximum sizes are written by walkDwg and not here.
    return tevDxfOutLevel<TevImpLayoutTool>(this, desc(), filer, [&]() -> Zkad::ErrorStatus {
        Zkad::ErrorStatus es = Zkad::eOk;
        const TevbPartCatalogData empty;
        // An empty record is written for a member without part-catalog data, since dxfInFields
        // expects one for each version above 32.
        es = (partData_ ? *partData_ : empty).dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        es = components_.dxfOutFields(filer);
        if (es != Zkad::eOk) return es;
        filer->writeObjectId(341, styleId_);
        return filer->filerStatus();
    });
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::audit(TevAuditInfo* info) {
    TevImpLayoutTool::audit(info);
    // Without an audit info there is nowhere to report to, so only the base level's audit has run
    // by then.
    if (!info) return Zkad::eOk;
    const std::string name = desc()->name();
    // A null style is not reported at this point; validate is what answers eReferenceInvalid for
    // it.
    if (!styleId_.isNull()) {
        const Zkad::ErrorStatus why = tevbOpenAsClassStatus(styleId_, "TevbDbDictRecord");
        if (why != Zkad::eOk)
            tevbAuditClearedId(*this, *info, styleId_,
                               tevLoadString(tevbResourceModule(), kTevbBadStyleMessage), why, name,
                               true);
    }
    components_.audit(info);
    if (partData_) {
        tevAdoptEmbedded(this, partData_.get());
        Zkad::ErrorStatus es = partData_->audit(info);
        if (es != Zkad::eOk) return es;
    }
    TevAuditChecks checks(*this, info, tevbNonFiniteNumberMessage());
    // The position advances only when a record stays. If record 1 of 0, 1, 2 is erased, the former
    // record 2 moves to position 1 and is looked at next; advancing here as well would skip it.
    for (size_t i = 0; i < maxSizes_.size();) {
        if (maxSizes_[i]->isValid()) {
            checks.finite(maxSizes_[i]->value, 0.0);
            ++i;
            continue;
        }
        info->printError(ownerId(), tevLoadString(tevbResourceModule(), kBadMaxSizeMessage),
                         Zkad::eInvalidInput, name);
        info->errorsFound(1);
        // The bad record is counted as an error but stays when the audit only reports or the
        // member cannot be opened for write. The position must still advance, or the loop would
        // not end.
        if (!info->fixErrors() || !assertWriteEnabled()) {
            ++i;
            continue;
        }
        maxSizes_.erase(maxSizes_.begin() + static_cast<std::ptrdiff_t>(i));
        info->errorsFixed(1);
    }
    if (info->fixErrors()) validate(false);
    return Zkad::eOk;
}

void TevbImpBuildingServiceMember::collectReferences(TevReferenceCollector& ids) const {
    TevImpLayoutTool::collectReferences(ids);
    // The style goes in without a test for null, ahead of the ids held by the components and the
    // part-catalog data.
    ids.push_back(styleId_);
    components_.collectReferences(ids);
    if (const TevbPartCatalogData* data = partCatalogData()) data->collectReferences(ids);
}

Zkad::ErrorStatus TevbImpBuildingServiceMember::validate(bool deep) const {
    Zkad::ErrorStatus es = TevImpLayoutTool::validate(deep);
    if (es != Zkad::eOk) return es;
    // The light check opens nothing: it only asks that a style is set. The deep one opens the
    // style and goes on to the part-catalog data and the components.
    if (!deep) return styleId_.isNull() ? Zkad::eReferenceInvalid : Zkad::eOk;
    if (tevbOpenAsClassStatus(styleId_, "TevbDbDictRecord") != Zkad::eOk)
        return Zkad::eReferenceInvalid;
    // Whatever is wrong with the part-catalog data is reported as eReferenceInvalid, while the
    // components' own status is passed on unchanged.
    if (const TevbPartCatalogData* data = partCatalogData())
        if (data->validate(true) != Zkad::eOk) return Zkad::eReferenceInvalid;
    return components_.validate(true);
}

// Converts the base level, the components and the part-catalog data in turn and stops at the first
// failure. Levels done before that stay converted, so a caller should not simply run it again
// after an error.
Zkad::ErrorStatus TevbImpBuildingServiceMember::convertUnits(const TevScaleData& data) {
    Zkad::ErrorStatus es = TevImpLayoutTool::convertUnits(data);
    if (es != Zkad::eOk) return es;
    es = components_.convertUnits(data);
    if (es != Zkad::eOk) return es;
    return partData_ ? getPartCatalogData()->convertUnits(data) : Zkad::eOk;
}

// ---------------------------------------------------------------------------------------------
// TevbDbBuildingServiceMember

// The forwarders of the member's operation table.
#define TEV_OPS_FILE "tessaly45/member/member.ops"
// The included file works from these names, so they have to be defined ahead of it.
#define TEV_OPS_DB TevbDbBuildingServiceMember
#define TEV_OPS_IMP TevbImpBuildingServiceMember
#include "tevbase/opsforward.inc"

namespace {

// An object without an id is not in a drawing yet, so there is no edit to give notice of.
void noticeEdit(const ZkDbObjectId& id) {
    if (id.isNull()) return;
    tevbNoticeObjectEdit(id);
}

// The class identifier, parsed from the resource module on first success.
TevClassId gClassId{};

} // namespace

Zkad::ErrorStatus TevbDbBuildingServiceMember::moveGripPointsAt(const std::vector<int>& indices,
                                                                const ZkGeVector3d& offset,
                                                                int flags) {
    // Notice is given before the base class moves the points, while the member still has its old
    // geometry.
    noticeEdit(objectId());
    return TevDbLayoutTool::moveGripPointsAt(indices, offset, flags);
}

Zkad::ErrorStatus TevbDbBuildingServiceMember::moveStretchPointsAt(const std::vector<int>& indices,
                                                                   const ZkGeVector3d& offset) {
    // The same order as for grips: notice first, then the move.
    noticeEdit(objectId());
    return TevDbLayoutTool::moveStretchPointsAt(indices, offset);
}

Zkad::ErrorStatus TevbDbBuildingServiceMember::getClassID(TevClassId& id) const {
    // One cached identifier serves the whole class, so the resource string need not be parsed for
    // each member.
    return tevbCachedClassId(gClassId, kClassIdString, id);
}

std::unique_ptr<TevLayoutGeometry> TevbDbBuildingServiceMember::getLayoutGeometry() const {
    return layoutGeometry();
}

// The path as a host curve, split by the host curve's own split at the points that lie on it;
// the points off the path are passed over, and a path no point lies on comes back whole.
Zkad::ErrorStatus
TevbDbBuildingServiceMember::splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                                                std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) {
    if (points.empty()) return Zkad::eInvalidInput;
    std::unique_ptr<ZkGeCurve3d> path = getPathCurve();
    if (!path) return Zkad::eInvalidInput;
    bool cut = false;
    const Zkad::ErrorStatus es = tevbSplitPathAtPoints(*path, points, curves, cut);
    // The path is handed over whole only when nothing was cut; otherwise the pieces are in the
    // list and the path is released on return. Curves already in the list are kept.
    if (es == Zkad::eOk && !cut) curves.push_back(std::move(path));
    return es;
}

void TevbDbBuildingServiceMember::resetPlanCache(const ZkGeVector3d& view) {
    // Resetting needs the member open for write, as it records a graphics change; otherwise it
    // returns without doing anything. updatePlanCache and enablePlanCache get by with read access.
    if (!assertWriteEnabled()) return;
    recordGraphicsModified();
    if (auto* imp = getImpForWrite()) imp->resetPlanCache(view);
}

TevbHaloedLines* TevbDbBuildingServiceMember::getDisplayHaloedLines(const ZkGeVector3d& view,
                                                                    bool& fromCache,
                                                                    ZkGeMatrix3d xform,
                                                                    int32_t mode) {
    // Set before the implementation is fetched, so the caller gets a definite answer even when
    // there is none.
    fromCache = false;
    auto* imp = const_cast<TevbImpBuildingServiceMember*>(getImpForRead());
    return imp ? imp->getDisplayHaloedLines(view, fromCache, xform, mode) : nullptr;
}

// Bodies are drawn graphics: a member open for read builds and caches them.
Zkad::ErrorStatus TevbDbBuildingServiceMember::getFacetBody(Facetmodeler::Body& body,
                                                            int32_t type) {
    auto* imp = const_cast<TevbImpBuildingServiceMember*>(getImpForRead());
    return imp ? imp->getFacetBody(body, type) : Zkad::eWasNotOpen;
}

// The plan cache is drawn graphics, not filed data: a member open for read refreshes it.
void TevbDbBuildingServiceMember::updatePlanCache(const ZkGeVector3d& view, TevObjectPath path,
                                                  int flag) {
    auto* imp = const_cast<TevbImpBuildingServiceMember*>(getImpForRead());
    if (imp) imp->updatePlanCache(view, std::move(path), flag);
}

// Works on a member open for read, for the same reason as updatePlanCache.
void TevbDbBuildingServiceMember::enablePlanCache() {
    auto* imp = const_cast<TevbImpBuildingServiceMember*>(getImpForRead());
    if (imp) imp->enablePlanCache();
}

// Lets callers ask any database object for its member style; an object of another class gives a
// null id, the same answer as a member whose style is not set.
ZkDbObjectId tevbMemberStyleId(const ZkDbObject* obj) {
    const TevbDbBuildingServiceMember* member = TevbDbBuildingServiceMember::cast(obj);
    return member ? member->getStyleId() : ZkDbObjectId();
}

#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/connectioncomponent.h"
#include "zk/db/objectid.h"
#include "zk/ge/vector.h"
#include "tessaly45/base/filedlevel.h"
#include "tessaly45/base/inlinelist.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TevbDbBuildingServiceMember;
class TevbImpBuildingServiceMember;
class TevbRgNode;
class ZkGeCurve3d;

// One connector of a building-service member: its style and system definition, its identity
// within the member (key and connector index), the codes the connection rules compare, its
// direction, whether it follows the member's curves, the keys of the member's connectors it is
// joined to inside the member, and, while the drawing is open, the graph nodes that stand for
// it. Components live in the member's collection "TEVB_CONNECTION_COMPONENTS", which owns them.
//
// DWG: version word; name; style id and system-definition id (hard pointers); internal
// connections (Int32 list); direction; key Int32; connector index UInt32; domain, flow
// direction, connection type, end pairing Int32; bound Bool; from version 33 the system type
// Int32 and, for file filers only, the connected member ids and connector keys that the graph
// holds at the moment of writing.
// DXF: 100 "TevbConnectionComponentMember", 170, the name (string item), 342 style, 341 system,
// 61 per internal connection (16 bits), 10 direction, 90 key, 91 connector index, 92 domain,
// 93 flow direction, 94 connection type, 95 end pairing, 63 bound, 96 system type.
class TevbConnectionComponentMember : public TevConnectionComponent {
    TEV_RX_DECLARE_MEMBERS(TevbConnectionComponentMember);

public:
    // Bits of the flags word (not filed): the last position or bound-curve query failed.
    enum Flags : int32_t { kPositionFailed = 1 << 0, kBoundCurveFailed = 1 << 1 };

    TevbConnectionComponentMember() = default;
    // Every node still naming this component forgets it.
    ~TevbConnectionComponentMember() override;
    // Components come from the object pool: every member makes one per connector, and a
    // drawing opened makes them by the hundred thousand.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size);

    int32_t getKey() const { return key_; }
    Zkad::ErrorStatus setKey(int32_t key) { return setField(key_, key); }
    bool isBoundToGeometry() const { return bound_; }
    Zkad::ErrorStatus setBoundToGeometry(bool bound) { return setField(bound_, bound); }
    int32_t getConnectorIndex() const { return connectorIndex_; }
    // An index outside -1 .. kTevMaxFiledIndex (-1 is "none") is refused with 3.
    Zkad::ErrorStatus setConnectorIndex(int32_t index);

    // Internal connections: keys of components of the same member joined to this one.
    Zkad::ErrorStatus addInternalConnection(int32_t key);
    Zkad::ErrorStatus removeInternalConnection(int32_t key);
    Zkad::ErrorStatus clearInternalConnections();
    bool isInternallyConnectedTo(int32_t key) const;
    void getInternalConnections(std::vector<int32_t>& keys) const;

    // Graph nodes (not owned, not filed; adding marks nothing modified).
    void addNode(TevbRgNode* node);
    bool removeNode(TevbRgNode* node);
    void getNodes(std::vector<TevbRgNode*>& nodes) const;

    // The connections as last read from a file.
    void getConnectedIds(std::vector<ZkDbObjectId>& ids) const;
    void getConnectedKeys(std::vector<int32_t>& keys) const;
    // The same lists, read where they are kept.
    const std::vector<ZkDbObjectId>& connectedIds() const { return connectedIds_; }
    const std::vector<int32_t>& connectedKeys() const { return connectedKeys_; }

    int32_t flags() const { return flags_; }
    // The member this component belongs to, or null.
    const TevbImpBuildingServiceMember* owningMember() const;

    // Curves the component follows when bound to geometry; a curve clears flag bit 1, a
    // missing one sets it. The caller owns a curve.
    int32_t getBoundCurveCount() const;
    std::unique_ptr<ZkGeCurve3d> getBoundCurve(int32_t i) const;

    TEVB_DECLARE_FILED_LEVEL(30);
    // A direction that is not finite is reported and, when fixing, set to the X axis; then, in
    // a drawing, a style id that does not open as a connector style or a system-definition id
    // that does not open as a system definition (null passes) is reported and, when fixing,
    // nulled. Answers the status of the system-definition check.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus validate(bool deep) const override;
    // The direction is multiplied by the scale and not made unit length again.
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // Not bound: the cube of side 2 about the position. Bound: the box of the bound curves
    // (extents untouched when there is none). Position failures are recorded in the flags.
    Zkad::ErrorStatus getGeomExtents(ZkDbExtents& extents) const override;
    bool mayConnect(const std::string& ruleSetName,
                    const TevConnectionComponent* other) const override;
    virtual const std::string& getName() const { return name_; }
    // Changes only when the texts differ ignoring letter case.
    virtual Zkad::ErrorStatus setName(const std::string& name);
    virtual ZkDbObjectId getStyleId() const { return styleId_; }
    virtual Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id);
    virtual int32_t getDomain() const { return domain_; }
    virtual Zkad::ErrorStatus setDomain(int32_t domain) { return setField(domain_, domain); }
    virtual ZkDbObjectId getSystemId() const { return systemId_; }
    virtual Zkad::ErrorStatus setSystemId(const ZkDbObjectId& id);
    // The owner's connector point for the connector index; the origin without a layout-tool
    // owner. A failing query sets flag bit 0, a successful one clears it.
    virtual ZkGePoint3d getPosition() const;
    virtual int32_t getConnectionType() const { return connectionType_; }
    virtual Zkad::ErrorStatus setConnectionType(int32_t t) { return setField(connectionType_, t); }
    virtual int32_t getEndPairing() const { return endPairing_; }
    virtual Zkad::ErrorStatus setEndPairing(int32_t e) { return setField(endPairing_, e); }
    virtual int32_t getFlowDirection() const { return flowDirection_; }
    virtual Zkad::ErrorStatus setFlowDirection(int32_t f) { return setField(flowDirection_, f); }
    virtual ZkGeVector3d getDirection() const { return direction_; }
    // Stored unit length.
    virtual Zkad::ErrorStatus setDirection(const ZkGeVector3d& direction);
    // The owning member's connector profile for the connector index; null without one.
    virtual ZkDbObjectId getProfileId() const;
    virtual int32_t getSystemType() const { return systemType_; }
    virtual Zkad::ErrorStatus setSystemType(int32_t t) { return setField(systemType_, t); }

private:
    void auditConnections(TevAuditInfo* info);
    // Stores an id the graphics are drawn by (style, system) and, when it changed, marks the
    // graphics modified.
    Zkad::ErrorStatus setDrawnId(ZkDbObjectId& field, const ZkDbObjectId& id);
    void setFlag(int32_t bit, bool on) const { flags_ = on ? (flags_ | bit) : (flags_ & ~bit); }
    void connectionsFromGraph(std::vector<ZkDbObjectId>& ids, std::vector<int32_t>& keys) const;

    ZkDbObjectId styleId_;
    ZkDbObjectId systemId_;
    std::string name_;
    std::vector<int32_t> internal_;
    ZkGeVector3d direction_{1.0, 0.0, 0.0};
    int32_t key_ = 0;
    int32_t connectorIndex_ = -1;
    int32_t domain_ = 0;
    int32_t flowDirection_ = 0;
    int32_t connectionType_ = 0;
    int32_t endPairing_ = 0;
    bool bound_ = false;
    // The graph nodes standing for the connector: one per collection holding its member, so
    // the first two are kept in place.
    using TevbRgNodeRefs = TevbInlineList<TevbRgNode*, 2>;
    TevbRgNodeRefs nodes_;
    std::vector<ZkDbObjectId> connectedIds_;
    std::vector<int32_t> connectedKeys_;
    mutable int32_t flags_ = 0;
    int32_t systemType_ = 0;
};

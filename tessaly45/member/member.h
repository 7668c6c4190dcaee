#pragma once

#include "tessaly45/definitions/dictrecord.h"
#include "tevbase/classrecord.h"
#include "tevbase/collection.h"
#include "tevbase/layouttool.h"
#include "tevbase/objectpath.h"
#include "zk/db/object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TevbConnectionComponentMember;
class TevbDbBuildingServiceMember;
class TevbPartCatalogData;
class ZkGeCurve3d;
class ZkGeMatrix3d;
struct ZkDbExtents;

// The output lists of a haloed-line query: the visible and the hidden curves (the caller owns
// them).
struct TevbHaloedLineLists {
    std::vector<std::unique_ptr<ZkGeCurve3d>> visible;
    std::vector<std::unique_ptr<ZkGeCurve3d>> hidden;
};

// The implementation of every building-services object: its connectors (the collection
// "TEVB_CONNECTION_COMPONENTS"), its style, its part-catalog data, a flag and its maximum-size
// records. It answers the connection, geometry and cached-graphics questions of every family
// with neutral defaults that the families replace.
//
// DWG: the layout tool's data; version word; the connector collection; style id (hard
// pointer); from version 33 the part-catalog data (embedded, version 45); from version 45 the
// flag (Bool), the record count (Int32) and per record UInt16 code, Int16 index, Double value.
// DXF: 100 "TevbImpBuildingServiceMember", 170, the part-catalog data, the connector
// collection, 341 style id. The flag and the records have no DXF form.
class TevbImpBuildingServiceMember : public TevImpLayoutTool {
    TEV_RX_DECLARE_MEMBERS(TevbImpBuildingServiceMember);

public:
    // One maximum-size record: valid when the code is non-zero and the index is not -1.
    class MaxSizeInfo {
    public:
        MaxSizeInfo() = default;
        MaxSizeInfo(uint32_t c, int16_t i, double v) : code(c), index(i), value(v) {}
        virtual ~MaxSizeInfo();
        // UInt16 code (zero-extended), Int16 index, Double value.
        virtual Zkad::ErrorStatus dwgInFields(ZkDbDwgFiler* filer);
        virtual Zkad::ErrorStatus dwgOutFields(ZkDbDwgFiler* filer) const;
        bool isValid() const { return code != 0 && index != -1; }

        uint32_t code = 0;
        int16_t index = -1;
        double value = 0.0;
    };

    static ZkRxObject* create();
    TevbImpBuildingServiceMember();
    ~TevbImpBuildingServiceMember() override;

    // Part-catalog data (owned; may be null after `setPartCatalogData(nullptr)`).
    TevbPartCatalogData* getPartCatalogData();
    const TevbPartCatalogData* partCatalogData() const;
    // Marks modified; replaces (and deletes) the held data, or removes it for null. 0.
    Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data);
    bool isFlagSet() const { return flag_; }
    // Marks modified; answers the value set.
    bool setFlag(bool value);
    // -51 and value -1.0 without a record of the code and index.
    Zkad::ErrorStatus getMaxSize(uint32_t code, int16_t index, double& value) const;
    // Marks modified always. Updates the first matching record, or appends a new one for a
    // code of 600 to 606 and an index above 0; 3 otherwise.
    Zkad::ErrorStatus setMaxSize(uint32_t code, int16_t index, double value);
    // Marks modified always; 3 without a matching record.
    Zkad::ErrorStatus removeMaxSize(uint32_t code, int16_t index);
    size_t maxSizeRecordCount() const { return maxSizes_.size(); }
    const MaxSizeInfo* maxSizeRecordAt(size_t i) const {
        return i < maxSizes_.size() ? maxSizes_[i].get() : nullptr;
    }
    // Appends a record as it is, valid or not (the reader's and the audit's view of the list).
    void appendMaxSizeRecord(std::unique_ptr<MaxSizeInfo> record);
    // The key a new component gets: one more than the largest key in use (1 for none).
    int32_t getNextComponentKey() const;
    // The first component with the key, bound or not; null when none.
    TevbConnectionComponentMember* findConnectionComponentByKey(int32_t key) const;

    virtual ZkDbObjectId getStyleId() const { return styleId_; }
    virtual Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id);
    virtual ZkDbObjectId getSystemId() const;
    virtual Zkad::ErrorStatus setSystemId(const ZkDbObjectId& id);
    virtual int32_t getBoundCurveCount() const { return 0; }
    virtual std::unique_ptr<ZkGeCurve3d> getBoundCurve(int32_t i) const;
    virtual std::unique_ptr<ZkGeCurve3d> getPathCurve() const;
    virtual Zkad::ErrorStatus addConnectionComponent(TevbConnectionComponentMember* component);
    virtual Zkad::ErrorStatus removeConnectionComponent(TevbConnectionComponentMember* component);
    virtual Zkad::ErrorStatus removeAllConnectionComponents();
    virtual TevbConnectionComponentMember* findConnectionComponent(int32_t connectorIndex) const;
    virtual int32_t getConnectionComponentCount() const;
    virtual TevbConnectionComponentMember* getConnectionComponent(int32_t position);
    virtual const TevbConnectionComponentMember* getConnectionComponent(int32_t position) const;
    virtual Zkad::ErrorStatus getConnectorRuleSetNames(std::vector<std::string>& names) const;
    virtual Zkad::ErrorStatus syncConnectionComponents(const ZkDbObjectId& styleId, int32_t domain);
    virtual Zkad::ErrorStatus setConnectorStyleAndDomain(const ZkDbObjectId& styleId,
                                                         int32_t domain);
    virtual Zkad::ErrorStatus linkBoundComponent();
    virtual Zkad::ErrorStatus getEndPoints(std::vector<ZkGePoint3d>& points) const;
    virtual Zkad::ErrorStatus getConnectorProfile(int32_t connectorIndex, ZkDbObjectId& profileId,
                                                  ZkGeVector3d& direction,
                                                  ZkGeVector3d& second) const;
    virtual Zkad::ErrorStatus getConnectorProfile(int32_t connectorIndex, ZkDbObjectId& profileId,
                                                  ZkGeVector3d& direction) const;
    virtual Zkad::ErrorStatus getSystemIdAt(int32_t connectorIndex, ZkDbObjectId& id) const;
    virtual Zkad::ErrorStatus getNearestConnector(const ZkGePoint3d& pick, ZkGePoint3d& point,
                                                  int32_t& connectorIndex, ZkDbObjectId& systemId,
                                                  ZkDbObjectId& profileId, ZkGeVector3d& direction,
                                                  ZkGeVector3d& second);
    virtual Zkad::ErrorStatus getNearestConnector(const ZkGePoint3d& pick, ZkGePoint3d& point,
                                                  int32_t& connectorIndex, ZkDbObjectId& systemId,
                                                  ZkDbObjectId& profileId, ZkGeVector3d& direction);
    virtual bool canConnectTo(const TevbDbBuildingServiceMember* other, const ZkRxClass* ruleClass,
                              const std::string& ruleSetName) const;
    virtual bool isConnectedTo(const TevbDbBuildingServiceMember* other,
                               const std::string& ruleSetName) const;
    virtual Zkad::ErrorStatus getObjectsConnectedAtIndex(int32_t connectorIndex,
                                                         std::vector<ZkDbObjectId>& ids) const;
    virtual Zkad::ErrorStatus getObjectsConnectedAtPoint(const ZkGePoint3d& point,
                                                         std::vector<ZkDbObjectId>& ids);
    virtual Zkad::ErrorStatus getObjectsConnectedAtLayoutIndex(int32_t layoutIndex,
                                                               std::vector<ZkDbObjectId>& ids);
    virtual Zkad::ErrorStatus getConnectionTypeAt(int32_t connectorIndex, int32_t& type) const;
    virtual Zkad::ErrorStatus
    getObjectsConnectedAtComponent(const TevbConnectionComponentMember* component,
                                   std::vector<ZkDbObjectId>& ids) const;
    virtual Zkad::ErrorStatus getAnnotationText(std::string& text) const;
    virtual Zkad::ErrorStatus getDisplayHaloedLines(const ZkGeVector3d& viewDirection,
                                                    const ZkGeMatrix3d& xform,
                                                    TevbHaloedLineLists& out);
    // Cached plan graphics: hooks the families fill; the member keeps no cache.
    virtual void resetPlanCache(const ZkGeVector3d& viewDirection);
    virtual Zkad::ErrorStatus getOuterExtents(ZkDbExtents& extents) const;
    virtual void updatePlanCache(const ZkGeVector3d& viewDirection, TevObjectPath path, int flag);
    virtual void enablePlanCache();
    virtual bool isPlanCacheEnabled();

    Zkad::ErrorStatus getBoundBlock(ZkGeBoundBlock3d& block) const override;
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus validate(bool deep) const override;
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    const TevNamedCollection& components() const { return components_; }

private:
    TevbConnectionComponentMember* componentAt(int32_t position) const;

    TevNamedCollection components_{"TEVB_CONNECTION_COMPONENTS"};
    ZkDbObjectId styleId_;
    std::unique_ptr<TevbPartCatalogData> partData_;
    bool flag_ = false;
    std::vector<std::unique_ptr<MaxSizeInfo>> maxSizes_;
};

// The database class of every building-services object; it forwards to its implementation.
class TevbDbBuildingServiceMember : public TevDbLayoutTool {
    TEV_RX_DECLARE_MEMBERS(TevbDbBuildingServiceMember);

public:
    static ZkRxObject* create();
    TevbDbBuildingServiceMember();
    // For a derived class that attaches its own implementation: attaches nothing.
    explicit TevbDbBuildingServiceMember(int);

    // The host's open status; 46 (the object closed again) for an object of another class.
    static Zkad::ErrorStatus openAndCast(TevbDbBuildingServiceMember*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbBuildingServiceMember*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased = false);
    const TevbImpBuildingServiceMember* getImpForRead() const {
        return impForRead<TevbImpBuildingServiceMember>();
    }
    TevbImpBuildingServiceMember* getImpForWrite() {
        return impForWrite<TevbImpBuildingServiceMember>();
    }

    TevbPartCatalogData* getPartCatalogData();
    Zkad::ErrorStatus setPartCatalogData(TevbPartCatalogData* data);
    bool isFlagSet() const;
    bool setFlag(bool value);
    Zkad::ErrorStatus getMaxSize(uint32_t code, int16_t index, double& value) const;
    Zkad::ErrorStatus setMaxSize(uint32_t code, int16_t index, double value);
    Zkad::ErrorStatus removeMaxSize(uint32_t code, int16_t index);

    TEVB_DECLARE_DB_LEVEL();

    // Tell the editor services which object is edited, then move.
    Zkad::ErrorStatus moveGripPointsAt(const std::vector<int>& indices, const ZkGeVector3d& offset,
                                       int flags) override;
    Zkad::ErrorStatus moveStretchPointsAt(const std::vector<int>& indices,
                                          const ZkGeVector3d& offset) override;
    // The identifier parsed from string 4 of the resource module, cached once parsed.
    Zkad::ErrorStatus getClassID(TevClassId& id) const override;
    ZkDbObjectId styleId() const override { return getStyleId(); }

    virtual ZkDbObjectId getStyleId() const;
    virtual Zkad::ErrorStatus setStyleId(const ZkDbObjectId& id);
    virtual ZkDbObjectId getSystemId() const;
    virtual Zkad::ErrorStatus setSystemId(const ZkDbObjectId& id);
    virtual std::unique_ptr<TevLayoutGeometry> getLayoutGeometry() const;
    virtual int32_t getBoundCurveCount() const;
    virtual std::unique_ptr<ZkGeCurve3d> getBoundCurve(int32_t i) const;
    virtual std::unique_ptr<ZkGeCurve3d> getPathCurve() const;
    // The host entity's split at points, which a member does not change: 2 (not applicable),
    // nothing appended, as for every entity that is not a host curve.
    virtual Zkad::ErrorStatus splitCurveAtPoints(const std::vector<ZkGePoint3d>& points,
                                                 std::vector<std::unique_ptr<ZkGeCurve3d>>& curves);
    virtual Zkad::ErrorStatus addConnectionComponent(TevbConnectionComponentMember* component);
    virtual Zkad::ErrorStatus removeConnectionComponent(TevbConnectionComponentMember* component);
    virtual Zkad::ErrorStatus removeAllConnectionComponents();
    virtual TevbConnectionComponentMember* findConnectionComponent(int32_t connectorIndex) const;
    virtual int32_t getConnectionComponentCount() const;
    virtual TevbConnectionComponentMember* getConnectionComponent(int32_t position);
    virtual const TevbConnectionComponentMember* getConnectionComponent(int32_t position) const;
    virtual Zkad::ErrorStatus getConnectorRuleSetNames(std::vector<std::string>& names) const;
    virtual Zkad::ErrorStatus syncConnectionComponents(const ZkDbObjectId& styleId, int32_t domain);
    virtual Zkad::ErrorStatus setConnectorStyleAndDomain(const ZkDbObjectId& styleId,
                                                         int32_t domain);
    virtual Zkad::ErrorStatus linkBoundComponent();
    virtual Zkad::ErrorStatus getEndPoints(std::vector<ZkGePoint3d>& points) const;
    virtual Zkad::ErrorStatus getConnectorProfile(int32_t connectorIndex, ZkDbObjectId& profileId,
                                                  ZkGeVector3d& direction,
                                                  ZkGeVector3d& second) const;
    virtual Zkad::ErrorStatus getConnectorProfile(int32_t connectorIndex, ZkDbObjectId& profileId,
                                                  ZkGeVector3d& direction) const;
    virtual Zkad::ErrorStatus getSystemIdAt(int32_t connectorIndex, ZkDbObjectId& id) const;
    virtual Zkad::ErrorStatus getNearestConnector(const ZkGePoint3d& pick, ZkGePoint3d& point,
                                                  int32_t& connectorIndex, ZkDbObjectId& systemId,
                                                  ZkDbObjectId& profileId, ZkGeVector3d& direction,
                                                  ZkGeVector3d& second);
    virtual Zkad::ErrorStatus getNearestConnector(const ZkGePoint3d& pick, ZkGePoint3d& point,
                                                  int32_t& connectorIndex, ZkDbObjectId& systemId,
                                                  ZkDbObjectId& profileId, ZkGeVector3d& direction);
    virtual bool canConnectTo(const TevbDbBuildingServiceMember* other, const ZkRxClass* ruleClass,
                              const std::string& ruleSetName) const;
    virtual bool isConnectedTo(const TevbDbBuildingServiceMember* other,
                               const std::string& ruleSetName) const;
    virtual Zkad::ErrorStatus getObjectsConnectedAtIndex(int32_t connectorIndex,
                                                         std::vector<ZkDbObjectId>& ids) const;
    virtual Zkad::ErrorStatus getObjectsConnectedAtPoint(const ZkGePoint3d& point,
                                                         std::vector<ZkDbObjectId>& ids);
    virtual Zkad::ErrorStatus getObjectsConnectedAtLayoutIndex(int32_t layoutIndex,
                                                               std::vector<ZkDbObjectId>& ids);
    virtual Zkad::ErrorStatus getConnectionTypeAt(int32_t connectorIndex, int32_t& type) const;
    virtual Zkad::ErrorStatus
    getObjectsConnectedAtComponent(const TevbConnectionComponentMember* component,
                                   std::vector<ZkDbObjectId>& ids) const;
    virtual Zkad::ErrorStatus getAnnotationText(std::string& text) const;
    virtual Zkad::ErrorStatus getDisplayHaloedLines(const ZkGeVector3d& viewDirection,
                                                    const ZkGeMatrix3d& xform,
                                                    TevbHaloedLineLists& out);
    // Asserts write access and records that the graphics changed, then forwards.
    virtual void resetPlanCache(const ZkGeVector3d& viewDirection);
    virtual Zkad::ErrorStatus getOuterExtents(ZkDbExtents& extents) const;
    // Works on a member open for read too: the cache is drawn graphics, not filed data.
    virtual void updatePlanCache(const ZkGeVector3d& viewDirection, TevObjectPath path, int flag);
    virtual void enablePlanCache();
    virtual bool isPlanCacheEnabled();
    virtual TevbConnectionComponentMember* findConnectionComponentByKey(int32_t key) const;
};

#pragma once

#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/collection.h"

#include <string>

// One layer-key override of a system definition: a layer key and the text that replaces it.
class TevbLayerKeyOverride : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbLayerKeyOverride);

public:
    static ZkRxObject* create();
    TevbLayerKeyOverride() = default;
    TevbLayerKeyOverride(const std::string& key, const std::string& text)
        : key_(key), override_(text) {}

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }
    // DWG: version word, key, override. DXF: 100 "TevbLayerKeyOverride", 170, 1 key, 2 override.
    TEV_DECLARE_FILING();

    const std::string& key() const { return key_; }
    const std::string& overrideText() const { return override_; }
    // Change only when the texts differ ignoring letter case.
    Zkad::ErrorStatus setKey(const std::string& key);
    Zkad::ErrorStatus setOverride(const std::string& text);

private:
    std::string key_;
    std::string override_;
};

// A building-service system of the drawing: layer key, system group and type, abbreviation,
// layer-key overrides, part-catalog records and the design values. Its members are the
// rise/drop styles the system uses.
class TevbImpSystemDef : public TevbImpCollectionDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpSystemDef);

public:
    static ZkRxObject* create();
    TevbImpSystemDef();
    ~TevbImpSystemDef() override;

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    int getFirstVersion() const override { return 30; }
    int getCurrentVersion() const override { return 45; }
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    void list(TevListWriter& out) const override;
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    // 3 for an id that does not open as a dictionary record.
    Zkad::ErrorStatus addMember(const ZkDbObjectId& id) override;

    // 22 when the text is empty (out left as it was).
    Zkad::ErrorStatus getLayerKey(std::string& out) const;
    Zkad::ErrorStatus getSystemGroup(std::string& out) const;
    Zkad::ErrorStatus getAbbreviation(std::string& out) const;
    // Always mark the definition modified.
    Zkad::ErrorStatus setLayerKey(const std::string& text);
    Zkad::ErrorStatus setSystemGroup(const std::string& text);
    Zkad::ErrorStatus setAbbreviation(const std::string& text);
    int32_t getSystemType() const { return systemType_; }
    Zkad::ErrorStatus setSystemType(int32_t code) { return setField(systemType_, code); }

    int32_t getCatalogDataCount() const { return catalog_.count(); }
    Zkad::ErrorStatus appendCatalogData(TevbPartCatalogData* data);
    Zkad::ErrorStatus insertCatalogData(int32_t index, TevbPartCatalogData* data);
    TevbPartCatalogData* getCatalogDataAt(int32_t index);
    Zkad::ErrorStatus removeCatalogDataAt(int32_t index);
    Zkad::ErrorStatus removeAllCatalogData();
    // The index of the first record of that part type; -1 when none.
    int32_t findCatalogDataByType(int32_t partType) const;

    Zkad::ErrorStatus setDesignDouble(const std::string& name, double value,
                                      const std::string& units);
    // -27 without a field of that name; 3 when it holds another type.
    Zkad::ErrorStatus getDesignDouble(const std::string& name, double& value,
                                      std::string& units) const;
    Zkad::ErrorStatus setDesignBool(const std::string& name, bool value);
    Zkad::ErrorStatus getDesignBool(const std::string& name, bool& value) const;
    // Gives a template field of a design property its default for the working drawing's
    // measurement; -27 for a property without a design default.
    static Zkad::ErrorStatus initDesignField(TevbPartCatalogDataField& field);
    Zkad::ErrorStatus addDesignField(int32_t propertyId);
    const TevbPartCatalogData& designData() const;

    int32_t getLayerOverrideCount() const { return overrides_.count(); }
    // The override text of key (ignoring case); empty when none.
    std::string getLayerOverride(const std::string& key, std::string& out) const;
    std::string getLayerOverrideAt(int32_t index, std::string& key, std::string& out) const;
    void setLayerOverride(const std::string& key, const std::string& text);
    void setLayerOverrideAt(int32_t index, const std::string& text);
    // 151 outside the list.
    Zkad::ErrorStatus removeLayerOverrideAt(int32_t index);
    Zkad::ErrorStatus removeAllLayerOverrides();

    bool isOldFile() const { return oldFile_ != 0; }
    void clearOldFile() { oldFile_ = 0; }

protected:
    TevbPartCatalogData& design();
    // Whether a member of the definition is of cls.
    bool hasMemberOfClass(const ZkRxClass* cls) const;

private:
    TevbLayerKeyOverride* overrideAt(int32_t index) const;
    TevbPartCatalogDataField* findDesignField(const std::string& name) const;
    Zkad::ErrorStatus setText(std::string& field, const std::string& text);

    TevNamedCollection catalog_;
    std::string layerKey_;
    std::string systemGroup_;
    std::string abbreviation_;
    int32_t systemType_ = 0;
    mutable TevbPartCatalogData designData_;
    TevNamedCollection overrides_;
    uint8_t oldFile_ = 0;
};

class TevbImpDuctSystemDef : public TevbImpSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpDuctSystemDef);

public:
    static ZkRxObject* create();
    // A new duct definition has its design fields.
    TevbImpDuctSystemDef();

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void list(TevListWriter& out) const override;

    // The stored value (-1.0 when not set); -37, -38, -35 when it is not above 0.
    Zkad::ErrorStatus getValueA(double& out) const;
    Zkad::ErrorStatus getValueB(double& out) const;
    Zkad::ErrorStatus getValueC(double& out) const;
    // A value of 0 or below is stored as -1.0 (not set).
    Zkad::ErrorStatus setValueA(double value);
    Zkad::ErrorStatus setValueB(double value);
    Zkad::ErrorStatus setValueC(double value);
    // Adds each design field the definition lacks.
    void ensureDesignFields();

private:
    double valueA_ = -1.0;
    double valueB_ = -1.0;
    double valueC_ = -1.0;
};

class TevbImpElecSystemDef : public TevbImpSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpElecSystemDef);

public:
    static ZkRxObject* create();
    int getFirstVersion() const override { return 31; }
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // Electrical systems are of system type 100 in a new drawing.
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;

    int32_t getElectricalKind() const { return kind_; }
    Zkad::ErrorStatus setElectricalKind(int32_t kind) { return setField(kind_, kind); }
    // After a drawing of an old file is opened: clears the old-file mark and gives a kind-3
    // definition without a system type the type 100.
    void upgradeSystemType();

private:
    int32_t kind_ = 3;
};

class TevbImpPipeSystemDef : public TevbImpSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipeSystemDef);

public:
    static ZkRxObject* create();
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void list(TevListWriter& out) const override;

    Zkad::ErrorStatus getValueC(double& out) const;
    Zkad::ErrorStatus setValueC(double value);

private:
    double valueC_ = -1.0;
};

class TevbImpSchematicSystemDef : public TevbImpSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematicSystemDef);

public:
    static ZkRxObject* create();
    int getFirstVersion() const override { return 33; }
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
};

class TevbDbSystemDef : public TevbDbCollectionDef {
    TEV_RX_DECLARE_MEMBERS(TevbDbSystemDef);

public:
    static ZkRxObject* create();
    TevbDbSystemDef();
    explicit TevbDbSystemDef(int noImplementation) : TevbDbCollectionDef(noImplementation) {}

    static Zkad::ErrorStatus openAndCast(TevbDbSystemDef*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbSystemDef*& out, const ZkDbObjectId& id,
                                                      ZkDb::OpenMode mode, bool openErased = false);
    TEVB_DECLARE_DB_LEVEL();

    Zkad::ErrorStatus getLayerKey(std::string& out) const;
    Zkad::ErrorStatus getSystemGroup(std::string& out) const;
    Zkad::ErrorStatus getAbbreviation(std::string& out) const;
    Zkad::ErrorStatus setLayerKey(const std::string& text);
    Zkad::ErrorStatus setSystemGroup(const std::string& text);
    Zkad::ErrorStatus setAbbreviation(const std::string& text);
    int32_t getSystemType() const;
    Zkad::ErrorStatus setSystemType(int32_t code);
    int32_t getCatalogDataCount() const;
    Zkad::ErrorStatus appendCatalogData(TevbPartCatalogData* data);
    Zkad::ErrorStatus insertCatalogData(int32_t index, TevbPartCatalogData* data);
    TevbPartCatalogData* getCatalogDataAt(int32_t index);
    Zkad::ErrorStatus removeCatalogDataAt(int32_t index);
    Zkad::ErrorStatus removeAllCatalogData();
    int32_t findCatalogDataByType(int32_t partType) const;
    Zkad::ErrorStatus setDesignDouble(const std::string& name, double value,
                                      const std::string& units);
    Zkad::ErrorStatus getDesignDouble(const std::string& name, double& value, std::string& units);
    Zkad::ErrorStatus setDesignBool(const std::string& name, bool value);
    Zkad::ErrorStatus getDesignBool(const std::string& name, bool& value);
    static Zkad::ErrorStatus initDesignField(TevbPartCatalogDataField& field);
    Zkad::ErrorStatus addDesignField(int32_t propertyId);
    int32_t getLayerOverrideCount() const;
    std::string getLayerOverride(const std::string& key, std::string& out);
    std::string getLayerOverrideAt(int32_t index, std::string& key, std::string& out);
    void setLayerOverride(const std::string& key, const std::string& text);
    void setLayerOverrideAt(int32_t index, const std::string& text);
    Zkad::ErrorStatus removeLayerOverrideAt(int32_t index);
    Zkad::ErrorStatus removeAllLayerOverrides();
};

class TevbDbDuctSystemDef : public TevbDbSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuctSystemDef);

public:
    static ZkRxObject* create();
    TevbDbDuctSystemDef();
    static Zkad::ErrorStatus openAndCast(TevbDbDuctSystemDef*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbDuctSystemDef*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased = false);
    TEVB_DECLARE_DB_LEVEL();

    Zkad::ErrorStatus getValueA(double& out) const;
    Zkad::ErrorStatus getValueB(double& out) const;
    Zkad::ErrorStatus getValueC(double& out) const;
    Zkad::ErrorStatus setValueA(double value);
    Zkad::ErrorStatus setValueB(double value);
    Zkad::ErrorStatus setValueC(double value);
};

class TevbDbElecSystemDef : public TevbDbSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbDbElecSystemDef);

public:
    static ZkRxObject* create();
    TevbDbElecSystemDef();
    static Zkad::ErrorStatus openAndCast(TevbDbElecSystemDef*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbElecSystemDef*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased = false);
    TEVB_DECLARE_DB_LEVEL();

    int32_t getElectricalKind() const;
    void setElectricalKind(int32_t kind);
    void upgradeSystemType(ZkDbDatabase* db);
};

class TevbDbPipeSystemDef : public TevbDbSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipeSystemDef);

public:
    static ZkRxObject* create();
    TevbDbPipeSystemDef();
    static Zkad::ErrorStatus openAndCast(TevbDbPipeSystemDef*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbPipeSystemDef*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased = false);
    TEVB_DECLARE_DB_LEVEL();

    Zkad::ErrorStatus getValueC(double& out) const;
    Zkad::ErrorStatus setValueC(double value);
};

class TevbDbSchematicSystemDef : public TevbDbSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicSystemDef);

public:
    static ZkRxObject* create();
    TevbDbSchematicSystemDef();
    static Zkad::ErrorStatus openAndCast(TevbDbSchematicSystemDef*& out, const ZkDbObjectId& id,
                                         ZkDb::OpenMode mode, bool openErased = false);
    static Zkad::ErrorStatus openAndCastInTransaction(TevbDbSchematicSystemDef*& out,
                                                      const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                                      bool openErased = false);
    TEVB_DECLARE_DB_LEVEL();
};

TEVB_DECLARE_DICT(TevbDictSystemDef);
TEVB_DECLARE_DICT(TevbDictDuctSystemDef);
TEVB_DECLARE_DICT(TevbDictElecSystemDef);
TEVB_DECLARE_DICT(TevbDictPipeSystemDef);
TEVB_DECLARE_DICT(TevbDictSchematicSystemDef);

// The measurement of the host's working drawing: 0 imperial (inches or feet, or no drawing
// setup), 1 metric.
int tevbWorkingMeasurement();

#pragma once

#include "tessaly45/base/classid.h"
#include "tessaly45/base/filedlevel.h"
#include "tessaly45/definitions/collectiondef.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tevbase/collection.h"

#include <string>

// One layer-key override of a system definition: a layer key and the text that replaces it.
class TevbLayerKeyOverride : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbLayerKeyOverride);

public:
    TevbLayerKeyOverride() = default;
    TevbLayerKeyOverride(const std::string& key, const std::string& text)
        : key_(key), override_(text) {}

    // DWG: version word, key, override. DXF: 100 "TevbLayerKeyOverride", 170, 1 key, 2 override.
    TEVB_DECLARE_FILED_LEVEL(30);
    TEVB_DECLARE_DXF_GROUPS();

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
    TevbImpSystemDef();
    ~TevbImpSystemDef() override;

    TEVB_DECLARE_FILED_LEVEL(30);
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    void list(TevListWriter& out) const override;
    // Both run the collection definition's defaults; then the duct, electrical and pipe
    // definitions add their families' default rise and drop styles to the members (the
    // dictionaries' default entries) and make the families' default styles. Object defaults do
    // so only while no member is a style of the domain's (first) family, for the owner's drawing.
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    // 3 for an id that does not open as a dictionary record.
    Zkad::ErrorStatus addMember(const ZkDbObjectId& id) override;

    // -27 without a field of that name; 3 when it holds another type.
    Zkad::ErrorStatus getDesignDouble(const std::string& name, double& value,
                                      std::string& units) const;
    Zkad::ErrorStatus getDesignBool(const std::string& name, bool& value) const;
    // Gives a template field of a design property its default for the working drawing's
    // measurement; -27 for a property without a design default.
    static Zkad::ErrorStatus initDesignField(TevbPartCatalogDataField& field);
    // The same for the measurement of drawing db (imperial for none).
    static Zkad::ErrorStatus initDesignField(TevbPartCatalogDataField& field, ZkDbDatabase* db);
    const TevbPartCatalogData& designData() const;
    // The override text of key (ignoring case); empty when none.
    std::string getLayerOverride(const std::string& key, std::string& out) const;
    std::string getLayerOverrideAt(int32_t index, std::string& key, std::string& out) const;

    bool isOldFile() const { return oldFile_ != 0; }
    void clearOldFile() { oldFile_ = 0; }

#define TEV_OPS_FILE "tessaly45/definitions/systemdef.ops"
#include "tevbase/opsimp.inc"

protected:
    TevbPartCatalogData& design();
    // Whether a member of the definition is of cls.
    bool hasMemberOfClass(const ZkRxClass* cls) const;

private:
    void addDefaultRiseDropStyles(ZkDbDatabase* db);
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
    // A new duct definition has its design fields.
    TevbImpDuctSystemDef();

    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();
    // The system definition's audit; then a value A, B or C that is not finite is reported
    // and, when fixing, set to -1 (not set).
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void list(TevListWriter& out) const override;

    // Adds each design field the definition lacks.
    void ensureDesignFields();
    // The system definition's drawing or object defaults; then the design fields made at
    // construction, for the working drawing's measurement while the definition was in no
    // drawing, take the defaults of the measurement of the drawing the defaults are for (a field
    // set since keeps its value).
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;
    Zkad::ErrorStatus setObjectDefaults(ZkDbObject* owner) override;

#define TEV_OPS_FILE "tessaly45/definitions/ductsystemdef.ops"
#include "tevbase/opsimp.inc"

private:
    double valueA_ = -1.0;
    double valueB_ = -1.0;
    double valueC_ = -1.0;
    // The measurement the constructor made the design fields for (0 imperial, 1 metric), until
    // the definition meets its drawing's defaults, is copied or read; -1 after. Not filed.
    int constructedMeasurement_ = -1;

    Zkad::ErrorStatus takeDesignDefaultsOf(ZkDbDatabase* db);
};

class TevbImpElecSystemDef : public TevbImpSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpElecSystemDef);

public:
    TEVB_DECLARE_FILED_LEVEL(31);
    TEVB_DECLARE_DXF_GROUPS();
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    // Electrical systems are of system type 100 in a new drawing.
    Zkad::ErrorStatus setDatabaseDefaults(ZkDbDatabase* db) override;

    Zkad::ErrorStatus setElectricalKind(int32_t kind) { return setField(kind_, kind); }
    // After a drawing of an old file is opened: clears the old-file mark and gives a kind-3
    // definition without a system type the type 100.
    void upgradeSystemType();

#define TEV_OPS_FILE "tessaly45/definitions/elecsystemdef.ops"
#include "tevbase/opsimp.inc"

private:
    int32_t kind_ = 3;
};

class TevbImpPipeSystemDef : public TevbImpSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpPipeSystemDef);

public:
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    TEV_DECLARE_FILING();
    // The system definition's audit; then a value C that is not finite is reported and, when
    // fixing, set to -1 (not set).
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void list(TevListWriter& out) const override;

#define TEV_OPS_FILE "tessaly45/definitions/pipesystemdef.ops"
#include "tevbase/opsimp.inc"

private:
    double valueC_ = -1.0;
};

class TevbImpSchematicSystemDef : public TevbImpSystemDef {
    TEV_RX_DECLARE_MEMBERS(TevbImpSchematicSystemDef);

public:
    TEVB_DECLARE_FILED_LEVEL(33);
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
};

// The system definitions' automation class ids are the module's strings 60 (the base), 27
// (duct), 28 (electrical), 51 (pipe) and 57 (schematic).
class TevbDbSystemDef
    : public TevbWithClassId<TevDbShell<TevbDbSystemDef, TevbDbCollectionDef, TevbImpSystemDef>,
                             60> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSystemDef);

public:
    using TevbWithClassId::TevbWithClassId;

#define TEV_OPS_FILE "tessaly45/definitions/systemdef.ops"
#include "tevbase/opsdb.inc"
    static Zkad::ErrorStatus initDesignField(TevbPartCatalogDataField& field);
};

class TevbDbDuctSystemDef
    : public TevbWithClassId<TevDbShell<TevbDbDuctSystemDef, TevbDbSystemDef, TevbImpDuctSystemDef>,
                             27> {
    TEV_RX_DECLARE_MEMBERS(TevbDbDuctSystemDef);

public:
    using TevbWithClassId::TevbWithClassId;

#define TEV_OPS_FILE "tessaly45/definitions/ductsystemdef.ops"
#include "tevbase/opsdb.inc"
};

class TevbDbElecSystemDef
    : public TevbWithClassId<TevDbShell<TevbDbElecSystemDef, TevbDbSystemDef, TevbImpElecSystemDef>,
                             28> {
    TEV_RX_DECLARE_MEMBERS(TevbDbElecSystemDef);

public:
    using TevbWithClassId::TevbWithClassId;

#define TEV_OPS_FILE "tessaly45/definitions/elecsystemdef.ops"
#include "tevbase/opsdb.inc"
};

class TevbDbPipeSystemDef
    : public TevbWithClassId<TevDbShell<TevbDbPipeSystemDef, TevbDbSystemDef, TevbImpPipeSystemDef>,
                             51> {
    TEV_RX_DECLARE_MEMBERS(TevbDbPipeSystemDef);

public:
    using TevbWithClassId::TevbWithClassId;

#define TEV_OPS_FILE "tessaly45/definitions/pipesystemdef.ops"
#include "tevbase/opsdb.inc"
};

// A schematic system adds no operation of its own; its database class first appeared in
// version 33.
class TevbDbSchematicSystemDef
    : public TevbWithClassId<
          TevDbShell<TevbDbSchematicSystemDef, TevbDbSystemDef, TevbImpSchematicSystemDef, 33>,
          57> {
    TEV_RX_DECLARE_MEMBERS(TevbDbSchematicSystemDef);

public:
    using TevbWithClassId::TevbWithClassId;
};

TEVB_DECLARE_DICT(TevbDictSystemDef);
TEVB_DECLARE_DICT(TevbDictDuctSystemDef);
TEVB_DECLARE_DICT(TevbDictElecSystemDef);
TEVB_DECLARE_DICT(TevbDictPipeSystemDef);
TEVB_DECLARE_DICT(TevbDictSchematicSystemDef);

// The measurement of drawing db: 0 imperial (inches or feet, no drawing setup, or no drawing), 1
// metric.
int tevbDrawingMeasurement(ZkDbDatabase* db);
// The measurement of the host's working drawing.
int tevbWorkingMeasurement();

// The system definition (any dictionary record) of id open for read; null for a null id, an
// object that does not open, or one that is no dictionary record (closed again). The caller
// closes what it gets.
TevDbDictRecord* tevbOpenSystemDefinition(const ZkDbObjectId& id);

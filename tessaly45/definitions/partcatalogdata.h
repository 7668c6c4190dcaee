#pragma once

#include "tessaly45/base/filedlevel.h"
#include "tevbase/classrecord.h"
#include "tevbase/collection.h"
#include "tevbase/impobj.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One typed value of a part-catalog record, identified by a property id (named by the
// enumeration map) and an instance. Only the value of the field's value type is meaningful.
class TevbPartCatalogDataField : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbPartCatalogDataField);

public:
    enum ValueType : int32_t {
        kNoValue = 0,
        kDoubleValue = 1,
        kInt32Value = 2,
        kBoolValue = 3,
        kStringValue = 4,
        kObjectIdValue = 5,
    };

    TevbPartCatalogDataField();
    ~TevbPartCatalogDataField() override;

    TEVB_DECLARE_FILED_LEVEL(30);
    // A double value that is not finite is reported and, when fixing, set to 0; an object id
    // that is not null and does not open as a style or definition (TevbDbDictRecord) is
    // reported and, when fixing, set to the null id.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus validate(bool deep) const override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    virtual const std::string& getName() const { return name_; }
    // Changes only when the texts differ ignoring letter case.
    virtual Zkad::ErrorStatus setName(const std::string& name);
    virtual const std::string& getDisplayName() const { return displayName_; }
    virtual Zkad::ErrorStatus setDisplayName(const std::string& name);
    virtual int32_t getPropertyId() const { return propertyId_; }
    // Also names the property by the enumeration map.
    virtual Zkad::ErrorStatus setPropertyId(int32_t id);
    virtual const std::string& getPropertyName() const { return propertyName_; }
    // Also sets the property id by the enumeration map.
    virtual Zkad::ErrorStatus setPropertyName(const std::string& name);
    virtual int32_t getInstance() const { return instance_; }
    // Keeps the low 16 bits, sign-extended.
    virtual Zkad::ErrorStatus setInstance(int32_t instance);
    virtual const std::string& getUnits() const { return units_; }
    virtual Zkad::ErrorStatus setUnits(const std::string& units);
    virtual int32_t getCode() const { return code_; }
    virtual Zkad::ErrorStatus setCode(int32_t code);
    virtual int32_t getValueType() const { return valueType_; }
    // The typed getters answer 3 and write nothing when the value type is another.
    virtual Zkad::ErrorStatus getObjectIdValue(ZkDbObjectId& out) const;
    virtual Zkad::ErrorStatus getStringValue(std::string& out) const;
    virtual Zkad::ErrorStatus getBoolValue(bool& out) const;
    virtual Zkad::ErrorStatus getDoubleValue(double& out) const;
    virtual Zkad::ErrorStatus getIntValue(int32_t& out) const;
    // 3 for a non-null id that does not open.
    virtual Zkad::ErrorStatus setObjectIdValue(const ZkDbObjectId& id);
    virtual Zkad::ErrorStatus setStringValue(const std::string& value);
    virtual Zkad::ErrorStatus setBoolValue(bool value);
    virtual Zkad::ErrorStatus setDoubleValue(double value);
    virtual Zkad::ErrorStatus setIntValue(int32_t value);
    virtual bool isFlagA() const { return flagA_; }
    virtual Zkad::ErrorStatus setFlagA(bool value);
    virtual int32_t getIndex() const { return index_; }
    virtual Zkad::ErrorStatus setIndex(int32_t index);
    virtual bool isFlagB() const { return flagB_; }
    virtual Zkad::ErrorStatus setFlagB(bool value);
    virtual bool isOverridable() const { return overridable_; }
    virtual Zkad::ErrorStatus setOverridable(bool value);

private:
    std::string name_;
    std::string displayName_;
    int32_t propertyId_ = 0;
    std::string propertyName_;
    int32_t instance_ = 0;
    std::string units_;
    int32_t valueType_ = kNoValue;
    int32_t code_ = 0;
    int32_t intValue_ = 0;
    double doubleValue_ = 0.0;
    bool boolValue_ = false;
    std::string stringValue_;
    ZkDbObjectId idValue_;
    bool flagA_ = false;
    bool flagB_ = false;
    bool overridable_ = true;
    int32_t index_ = -1;
};

// One named numeric value: the storage unit of the record's old file format and the form in
// which a record hands out its numeric variables.
class TevbPdVariable : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbPdVariable);

public:
    TevbPdVariable() = default;
    TevbPdVariable(const std::string& name, double value, int32_t instance, int32_t propertyId);

    TEVB_DECLARE_FILED_LEVEL(30);
    TEVB_DECLARE_DXF_GROUPS();
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;
    // A value read as NaN or infinite is reported and, when fixing, set to 0.0.
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;

    const std::string& getName() const { return name_; }
    // Changes only when the texts differ ignoring letter case.
    Zkad::ErrorStatus setName(const std::string& name);
    double getValue() const { return value_; }
    Zkad::ErrorStatus setValue(double value) { return setField(value_, value); }
    int32_t getInstance() const { return instance_; }
    Zkad::ErrorStatus setInstance(int32_t instance) { return setField(instance_, instance); }
    int32_t getPropertyId() const { return propertyId_; }
    Zkad::ErrorStatus setPropertyId(int32_t id) { return setField(propertyId_, id); }

private:
    std::string name_;
    double value_ = 0.0;
    int32_t instance_ = 0;
    int32_t propertyId_ = 0;
};

// The open-ended property record of a member, style or definition: an ordered list of typed
// fields, filed as the named collection "TEVB_PART_DATA_FIELD_ARRAY".
class TevbPartCatalogData : public TevImpObj {
    TEV_RX_DECLARE_MEMBERS(TevbPartCatalogData);

public:
    TevbPartCatalogData();
    ~TevbPartCatalogData() override;

    // Versions 20 to 30 are the old format, converted to fields as it is read.
    TEVB_DECLARE_FILED_LEVEL(31);
    Zkad::ErrorStatus audit(TevAuditInfo* info) override;
    void collectReferences(TevReferenceCollector& ids) const override;
    Zkad::ErrorStatus validate(bool deep) const override;
    Zkad::ErrorStatus convertUnits(const TevScaleData& data) override;

    // The finders answer false and null when no field matches.
    virtual bool findFieldByName(const std::string& name, TevbPartCatalogDataField*& out) const;
    virtual bool findField(int32_t propertyId, TevbPartCatalogDataField*& out) const;
    virtual bool findFieldByPropertyName(const std::string& text, int32_t instance,
                                         TevbPartCatalogDataField*& out) const;
    virtual bool findFieldInstance(int32_t propertyId, int32_t instance,
                                   TevbPartCatalogDataField*& out) const;
    // The largest instance of the property; 0 when none (negative instances never win).
    virtual int32_t getLastInstance(int32_t propertyId) const;
    virtual int32_t getFieldCount() const;
    virtual TevbPartCatalogDataField* getFieldAt(int32_t index);
    virtual const TevbPartCatalogDataField* getFieldAt(int32_t index) const;
    // Appends the fields of the numeric variable properties, in order.
    virtual Zkad::ErrorStatus getVariableFields(std::vector<TevbPartCatalogDataField*>& out) const;
    // Takes ownership; 15 for null.
    virtual Zkad::ErrorStatus addField(TevbPartCatalogDataField* field);
    // 24 outside the list.
    virtual Zkad::ErrorStatus removeFieldAt(int32_t index);
    virtual Zkad::ErrorStatus removeAllFields();
    virtual int32_t getDomain() const;
    virtual Zkad::ErrorStatus setDomain(int32_t code);
    virtual int32_t getPartType() const;
    virtual Zkad::ErrorStatus setPartType(int32_t code);
    // Getters leave out as it was when the field is missing or holds no text.
    virtual void getText803(std::string& out) const;
    virtual Zkad::ErrorStatus setText803(const std::string& text);
    virtual void getText804(std::string& out) const;
    virtual Zkad::ErrorStatus setText804(const std::string& text);
    virtual void getText805(std::string& out) const;
    virtual Zkad::ErrorStatus setText805(const std::string& text);
    virtual void getText806(std::string& out) const;
    virtual Zkad::ErrorStatus setText806(const std::string& text);
    virtual void getText809(std::string& out) const;
    virtual Zkad::ErrorStatus setText809(const std::string& text);
    virtual void getText802(std::string& out) const;
    virtual Zkad::ErrorStatus setText802(const std::string& text);
    virtual void getText810(std::string& out) const;
    virtual void getMaterial(std::string& out) const;
    virtual void getGauge(std::string& out) const;
    virtual bool getFlag305() const;
    // A new "TEVB_VARIABLE_ARRAY" of TevbPdVariable records, one per variable field.
    virtual std::unique_ptr<TevNamedCollection> makeVariables() const;

    const TevNamedCollection& fields() const { return fields_; }

private:
    void getText(int32_t propertyId, std::string& out) const;
    Zkad::ErrorStatus setText(int32_t propertyId, const std::string& text);
    // Appends a new field of the property holding the text, without looking for one.
    void appendTextField(int32_t propertyId, const std::string& text);
    Zkad::ErrorStatus dwgInOldFormat(ZkDbDwgFiler* filer);
    Zkad::ErrorStatus dxfInOldFormat(ZkDbDxfFiler* filer);
    Zkad::ErrorStatus convertVariables(TevNamedCollection& variables);

    TevNamedCollection fields_;
};

// The part-catalog data an object holds as an embedded record: a new empty record from the
// start, adopted by the holding object each time it is reached through of(), so that a change
// made through it marks the holder changed. Filing reads into held(); get() reads without adopting.
class TevbHeldPartData {
public:
    TevbHeldPartData();
    ~TevbHeldPartData();

    TevbPartCatalogData* of(const TevImpObj* owner) const;
    const TevbPartCatalogData* get() const { return data_.get(); }
    std::unique_ptr<TevbPartCatalogData>& held() { return data_; }
    const std::unique_ptr<TevbPartCatalogData>& held() const { return data_; }
    // Holds record (owned from then on, adopted by owner) in place of the one held: eWasNotOpen,
    // the record left to the caller, when owner is not open for write. A null record is the
    // caller's to refuse where the holder needs one.
    Zkad::ErrorStatus replace(TevImpObj* owner, TevbPartCatalogData* record);

private:
    std::unique_ptr<TevbPartCatalogData> data_;
};

// Reads a part catalog record embedded in another object's stream into held: the record held
// is replaced only when the one read is whole; the new one is adopted by owner when one is
// given. Answers the reader's status.
Zkad::ErrorStatus tevbDwgInPartData(ZkDbDwgFiler* filer, std::unique_ptr<TevbPartCatalogData>& held,
                                    const TevImpObj* owner);
Zkad::ErrorStatus tevbDxfInPartData(ZkDbDxfFiler* filer, std::unique_ptr<TevbPartCatalogData>& held,
                                    const TevImpObj* owner);

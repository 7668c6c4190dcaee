#pragma once

#include "tevbase/dbobject.h"

#include <string>

// A named record of one of the drawing's dictionaries: the base of styles, definitions and the
// per-drawing variables objects. Its name is its key in the dictionary that owns it; its
// display name and description live in its implementation object.
//
// Two forms, as every object pair: the default one expects a derived class to attach its
// implementation (a TevImpDictRecord or a kind of it); the one taking an integer keeps its data
// in itself and has no display name or description.
class TevDbDictRecord : public TevDbObject {
    ZK_RX_DECLARE_MEMBERS(TevDbDictRecord);

public:
    TevDbDictRecord() = default;
    explicit TevDbDictRecord(int noImplementation) : TevDbObject(noImplementation) {}

    // The record's key in the dictionary that owns it; 22 when no dictionary holds it.
    Zkad::ErrorStatus getName(std::string& name) const;
    // Empty when the record has no implementation or is not open.
    std::string displayName() const;
    std::string description() const;
    // 2 for a record without an implementation, eWasNotOpen when not open for write.
    Zkad::ErrorStatus setDisplayName(const std::string& text);
    Zkad::ErrorStatus setDescription(const std::string& text);
    // The implementation's object defaults, given this record as the owner.
    Zkad::ErrorStatus setObjectDefaults();
};

class TevImpDictRecord : public TevImpObj {
    ZK_RX_DECLARE_MEMBERS(TevImpDictRecord);

public:
    const std::string& displayName() const { return displayName_; }
    const std::string& description() const { return description_; }
    Zkad::ErrorStatus setDisplayName(const std::string& text) {
        return setField(displayName_, text);
    }
    Zkad::ErrorStatus setDescription(const std::string& text) {
        return setField(description_, text);
    }

    // 3 from another class; the display name and description.
    Zkad::ErrorStatus copyFrom(const ZkRxObject* other) override;
    // DWG: version word, display name, description. DXF: 100 "TevImpDictRecord", 170, 3 display
    // name, 4 description.
    TEV_DECLARE_FILING();
    // "Display name" and "Description" lines when they are not empty.
    void list(TevListWriter& out) const override;

private:
    std::string displayName_;
    std::string description_;
};

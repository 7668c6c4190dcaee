#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/rx/object.h"

#include <string>
#include <vector>

class TevDbDictRecord;
class ZkDbDatabase;
class ZkDbObject;

// Access to one of the drawing's record dictionaries: a dictionary in the named-object
// dictionary under its dictionary name, holding records of one class by name. Names compare
// ignoring case; the name "*A" asks for the next free anonymous name.
//
// A dictionary that keeps a default entry (the style flag) gets it on first use: asking for
// its default id creates the dictionary when it is missing and a record of the record class
// under the standard name when that is missing, with the drawing's and the object's defaults.
// A dictionary without the flag answers the standard entry when there is one, and makes
// nothing.
class TevDict : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TevDict);

public:
    TevDict(ZkDbDatabase* db, std::string dictionaryName, ZkRxClass* recordClass,
            bool keepsDefaultEntry);
    // For the drawing of obj (none when obj is null or not in a drawing).
    TevDict(const ZkDbObject* obj, std::string dictionaryName, ZkRxClass* recordClass,
            bool keepsDefaultEntry);
    ~TevDict() override;

    // The name of the default entry: "Standard".
    static const char* standardName();

    ZkDbDatabase* database() const { return db_; }
    const std::string& dictionaryName() const { return name_; }
    ZkRxClass* recordClass() const { return recordClass_; }
    bool keepsDefaultEntry() const { return keepsDefault_; }

    // Whether the dictionary can be used: a drawing whose named-object dictionary opens.
    bool isUsable() const;
    // The dictionary's id; with create set, a missing one is made. Null when there is none.
    ZkDbObjectId dictionaryId(bool create = false) const;

    // 22 when the name is not there (or there is no dictionary).
    Zkad::ErrorStatus getAt(const std::string& name, ZkDbObjectId& id) const;
    bool has(const std::string& name) const;
    // Adds a new record under name, making the dictionary when it is missing; the record is
    // left open for write, as the host's dictionaries leave it, and the caller closes it. 15 for
    // no record, 46 for a record that is not of the record class, 124 without a usable drawing,
    // 23 when the name is taken. `actualName` receives the name used ("*A" gives "*A<n>").
    Zkad::ErrorStatus add(const std::string& name, TevDbDictRecord* record, ZkDbObjectId& id,
                          std::string* actualName = nullptr);
    // The entries in name order.
    std::vector<ZkDbObjectId> entryIds() const;
    std::vector<std::string> names() const;
    // 22 when the old name is missing, 23 when the new one is taken.
    Zkad::ErrorStatus rename(const std::string& oldName, const std::string& newName);

    // The default entry's id (see above); null when the dictionary is unusable, when there is
    // no default entry and none is kept, or when the default record cannot be made.
    ZkDbObjectId getDefaultId();

private:
    ZkDbDatabase* db_;
    std::string name_;
    ZkRxClass* recordClass_;
    bool keepsDefault_;
};

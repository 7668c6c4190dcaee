#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ZkRxClass;

// The base library's registries that modules fill at initialisation and empty at unload.
// Every registration and removal is also written to the host's trace, in order.

// Persistent class ids: the number under which an implementation class is filed.
// 23 when the class or the number is taken, 15 for a null class.
Zkad::ErrorStatus tevRegisterPersistentId(ZkRxClass* cls, int id);
// 22 when the class has no id.
Zkad::ErrorStatus tevUnregisterPersistentId(ZkRxClass* cls);
// The id of a class, -1 when it has none.
int tevPersistentIdOf(const ZkRxClass* cls);
// The class filed under id, null when none.
ZkRxClass* tevClassOfPersistentId(int id);

// Style classes.
Zkad::ErrorStatus tevRegisterStyleClass(ZkRxClass* cls);
Zkad::ErrorStatus tevUnregisterStyleClass(ZkRxClass* cls);
std::vector<ZkRxClass*> tevStyleClasses();

// A classification manager: the classifications of the styles of one style class. The records
// live in the drawing and the styles keep theirs (tevbase/classification.h); the manager finds
// them by name under its classification text.
class ZkDbDatabase;
class TevClassificationManager {
public:
    TevClassificationManager(ZkRxClass* styleClass, std::string classificationText)
        : styleClass_(styleClass), text_(std::move(classificationText)) {}
    virtual ~TevClassificationManager() = default;
    ZkRxClass* styleClass() const { return styleClass_; }
    const std::string& classificationText() const { return text_; }

    // The classification record of that name and of this manager's kind in the drawing, made
    // when the drawing lacks it (classification.cpp). The id starts null; 124 without a drawing,
    // 3 for an empty name, 46 when the name holds a record of another class, else the status of
    // opening or adding.
    Zkad::ErrorStatus findClassification(ZkDbDatabase* db, const std::string& name,
                                         ZkDbObjectId& id) const;
    // The classification record of that name and of this manager's kind in the drawing, looked
    // up only: a drawing without it answers 0 with a null id and is left unchanged. 124 without a
    // drawing, 3 for an empty name, 46 when the name holds a record of another class.
    Zkad::ErrorStatus lookUpClassification(ZkDbDatabase* db, const std::string& name,
                                           ZkDbObjectId& id) const;
    // The classification record of a classification code: a module that names its codes
    // overrides this; the base library knows no names and answers 3 with a null id.
    virtual Zkad::ErrorStatus getClassificationId(ZkDbDatabase* db, ZkDbObjectId& id,
                                                  uint32_t code) const;

private:
    ZkRxClass* styleClass_;
    std::string text_;
};

Zkad::ErrorStatus tevRegisterClassificationManager(TevClassificationManager* manager);
Zkad::ErrorStatus tevUnregisterClassificationManager(TevClassificationManager* manager);
std::vector<TevClassificationManager*> tevClassificationManagers();

// Display-representation names per object class. The list stays the caller's.
Zkad::ErrorStatus tevRegisterDisplayRepresentations(ZkRxClass* cls,
                                                    const std::vector<std::string>* names);
Zkad::ErrorStatus tevUnregisterDisplayRepresentations(ZkRxClass* cls);
const std::vector<std::string>* tevDisplayRepresentationsOf(const ZkRxClass* cls);

// An application's display-representation lists: read from the "DisplayRepresentations" key of
// its registry key (one subkey per class, whose subkeys name the representations), handed to the
// display-representation registry, and taken back. A subkey naming a class that is not loaded
// is skipped; a class read twice keeps its first list.
class ZkRegKey;
class TevDisplayRepresentationMap {
public:
    TevDisplayRepresentationMap() = default;
    ~TevDisplayRepresentationMap();
    TevDisplayRepresentationMap(const TevDisplayRepresentationMap&) = delete;
    TevDisplayRepresentationMap& operator=(const TevDisplayRepresentationMap&) = delete;

    void read(ZkRegKey* appKey);
    // A list of the application's own for a class the registry did not list (a class already in
    // the map keeps its list); nothing for a null class.
    void add(ZkRxClass* cls, const std::vector<std::string>& names);
    void registerAll() const;
    // Unregisters every class, frees the lists and empties the map.
    void unregisterAll();
    // Ordered by descriptor address, as the pairs are handed on.
    const std::map<ZkRxClass*, std::vector<std::string>*>& entries() const { return entries_; }

private:
    std::map<ZkRxClass*, std::vector<std::string>*> entries_;
};

// The base library's error reporter: keeps the last report and writes it to the host's output.
void tevReportError(Zkad::ErrorStatus es, const std::string& where);
Zkad::ErrorStatus tevLastReportedError();
void tevClearReportedError();

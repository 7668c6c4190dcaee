#pragma once

#include "tevbase/databasedata.h"
#include "zk/db/objectid.h"

#include <map>
#include <vector>

// The dependency service of one drawing: which objects depend on an object, in two relations
// (the first: objects whose bodies are cut out of the object's body; the second: the same for
// the fittings and members that take their shape from it). The anchors that tie objects
// together record the relations; the body builders only ask. A value kept from a query stands
// only while no relation of the drawing changes (ZkDbDrawingValue::kDependents).
class TevDependencyService : public TevDatabaseDataPart {
public:
    static const TevDatabaseDataPartKey kPartKey;

    // Records that `dependent` depends on `on`; a pair already recorded is not added twice.
    // Null ids and an object depending on itself are refused with 3.
    Zkad::ErrorStatus addDependent(const ZkDbObjectId& on, const ZkDbObjectId& dependent);
    Zkad::ErrorStatus addSecondDependent(const ZkDbObjectId& on, const ZkDbObjectId& dependent);
    // Forgets what depends on `on` in both relations.
    void removeDependents(const ZkDbObjectId& on);
    // Forgets that `dependent` depends on `on` in the first relation.
    void removeDependent(const ZkDbObjectId& on, const ZkDbObjectId& dependent);

    // The first and the second dependents query: the ids in the order they were recorded,
    // appended to out. Answers 0 (an object nothing depends on gives none).
    Zkad::ErrorStatus getDependents(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& out) const;
    Zkad::ErrorStatus getSecondDependents(const ZkDbObjectId& id,
                                          std::vector<ZkDbObjectId>& out) const;

private:
    using Relation = std::map<ZkDbObjectId, std::vector<ZkDbObjectId>>;
    Zkad::ErrorStatus add(Relation& relation, const ZkDbObjectId& on,
                          const ZkDbObjectId& dependent);
    void get(const Relation& relation, const ZkDbObjectId& id,
             std::vector<ZkDbObjectId>& out) const;
    // Renews the drawing's dependency relations (zk/db/readrecorder.h).
    void changed() const;

    Relation first_;
    Relation second_;
};

/*
 * Keeps two maps from an object to the list of objects that depend on it, and renews the drawing's
 * dependents value when either map changes. Adding and querying each go through one shared routine
 * that takes the map to work on. A call that alters a map ends in changed(), and one that alters
 * nothing skips it, so values kept from earlier queries stay good. Both maps share that one value,
 * so a change in one also renews what was read from the other.
 */
#include "tevbase/dependents.h"

#include "zk/db/readrecorder.h"

#include <algorithm>

const TevDatabaseDataPartKey TevDependencyService::kPartKey{"TevDependencyService"};

// The relations are read by what members keep (an outline cut at the labels that depend on
// the member, a body with its dependents cut out): a query notes them in the recorders in
// force, and a change renews them (zk/db/readrecorder.h).
Zkad::ErrorStatus TevDependencyService::add(Relation& relation, const ZkDbObjectId& on,
                                            const ZkDbObjectId& dependent) {
    if (on.isNull() || dependent.isNull() || on == dependent) return Zkad::eInvalidInput;
    // Indexing makes the list for a first dependent. A list just made is empty, so the search
    // below fails and the dependent is stored: no empty list is left behind.
    std::vector<ZkDbObjectId>& list = relation[on];
    if (std::find(list.begin(), list.end(), dependent) != list.end()) return Zkad::eOk;
    list.push_back(dependent);
    changed();
    return Zkad::eOk;
}

void TevDependencyService::get(const Relation& relation, const ZkDbObjectId& id,
                               std::vector<ZkDbObjectId>& out) const {
    // Noted before the lookup, so a query that finds nothing is noted too; its empty answer goes
    // out of date once a dependent is added.
    if (ZkDbReadRecorder::anyRecording())
        ZkDbReadRecorder::noteDrawingValue(database(), ZkDbDrawingValue::kDependents);
    auto it = relation.find(id);
    if (it != relation.end()) out.insert(out.end(), it->second.begin(), it->second.end());
}

void TevDependencyService::changed() const {
    zkdbNoteDrawingValueChanged(database(), ZkDbDrawingValue::kDependents);
}

Zkad::ErrorStatus TevDependencyService::addDependent(const ZkDbObjectId& on,
                                                     const ZkDbObjectId& dependent) {
    return add(first_, on, dependent);
}

Zkad::ErrorStatus TevDependencyService::addSecondDependent(const ZkDbObjectId& on,
                                                           const ZkDbObjectId& dependent) {
    return add(second_, on, dependent);
}

void TevDependencyService::removeDependents(const ZkDbObjectId& on) {
    // The sum makes both erases run; a short-circuit "or" would leave the second relation standing
    // whenever the first had an entry.
    if (first_.erase(on) + second_.erase(on) > 0) changed();
}

void TevDependencyService::removeDependent(const ZkDbObjectId& on, const ZkDbObjectId& dependent) {
    auto it = first_.find(on);
    if (it == first_.end()) return;
    const auto gone = std::remove(it->second.begin(), it->second.end(), dependent);
    if (gone == it->second.end()) return;
    it->second.erase(gone, it->second.end());
    // An emptied list goes with its key, so that a key in the map means at least one dependent and
    // removeDependents() renews only for a real loss.
    if (it->second.empty()) first_.erase(it);
    changed();
}

Zkad::ErrorStatus TevDependencyService::getDependents(const ZkDbObjectId& id,
                                                      std::vector<ZkDbObjectId>& out) const {
    get(first_, id, out);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDependencyService::getSecondDependents(const ZkDbObjectId& id,
                                                            std::vector<ZkDbObjectId>& out) const {
    get(second_, id, out);
    return Zkad::eOk;
}

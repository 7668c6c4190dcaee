#include "tessaly45/electrical/circuit.h"
#include "tessaly45/electrical/circuithooks.h"
#include "tessaly45/electrical/circuitpanel.h"
#include "tessaly45/electrical/circuitvalues.h"
#include "tessaly45/definitions/voltagedef.h"
#include "tessaly45/member/dynamicproperties.h"
#include "tessaly45/member/member.h"
#include "zk/db/idmapping.h"
#include "zk/db/referrers.h"

#include <cmath>
#include <map>
#include <string>
#include <utility>

bool tevbListCircuitIds(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids) {
    if (!db) return false;
    TevbDictCircuit dict(db);
    if (!dict.isUsable() || dict.dictionaryId().isNull()) return false;
    for (const ZkDbObjectId& id : dict.entryIds())
        ids.push_back(id);
    return true;
}

namespace {

// Whether the object open for write may be changed: 0 (upgraded now) or 83 (open for write
// already) are accepted.
bool upgraded(Zkad::ErrorStatus es) {
    return es == Zkad::eOk || es == Zkad::eWasOpenedForWrite;
}

// Points every connector that names `from` through property 684 at `to`. False when some
// referrer could not be looked at or changed, so that `from` may still be named.
bool repointConnectors(const ZkDbObjectId& from, const ZkDbObjectId& to) {
    std::vector<ZkDbObjectId> referrers;
    if (zkdbFindReferringObjects(from, referrers) != Zkad::eOk) return false;
    bool all = true;
    for (auto it = referrers.rbegin(); it != referrers.rend(); ++it) {
        ZkDbObject* obj = nullptr;
        if (zkdbOpenObject(obj, *it, ZkDb::kForRead) != Zkad::eOk) {
            // An object that does not open may be a connector that names the circuit.
            all = false;
            continue;
        }
        auto* member = TevbDbBuildingServiceMember::cast(obj);
        if (!member) {
            obj->close();
            continue;
        }
        TevbDynamicProperties properties(member);
        const int32_t count = member->getConnectionComponentCount();
        for (int32_t n = count; n >= 1; --n) {
            ZkDbObjectId named;
            if (properties.getObjectIdValue(kTevbCircuitProperty, n, named) != Zkad::eOk ||
                named != from)
                continue;
            if (!upgraded(member->upgradeOpen()) ||
                properties.setObjectIdValue(kTevbCircuitProperty, n, to) != Zkad::eOk)
                all = false;
        }
        member->close();
    }
    return all;
}

// The project link that makes two circuits one: the project's text and the handle the circuit
// had there.
using LinkKey = std::pair<std::string, ZkDbHandle>;

// The link of a circuit that is linked (has its state); false for one that is not, or does
// not open.
bool readLink(const ZkDbObjectId& id, LinkKey& key) {
    TevbDbCircuit* circuit = nullptr;
    if (TevbDbCircuit::openAndCast(circuit, id, ZkDb::kForRead) != Zkad::eOk) return false;
    const bool linked = circuit->hasState();
    if (linked) key = {circuit->getSecondText(), circuit->getStoredHandle()};
    circuit->close();
    return linked;
}

} // namespace

// Every linked circuit but the first of its link is merged into that first one, the last
// circuit first. The first of a link is found by key in one pass (not by comparing every pair):
// the links do not change while the duplicates go, and a duplicate is erased only once nothing
// names it, so that it stays in the drawing (named) when a connector could not be moved on.
void tevbMergeDuplicateCircuits(ZkDbDatabase* db) {
    std::vector<ZkDbObjectId> ids;
    if (!tevbListCircuitIds(db, ids)) return;
    std::vector<LinkKey> links(ids.size());
    std::vector<bool> linked(ids.size(), false);
    std::map<LinkKey, size_t> first;
    for (size_t i = 0; i < ids.size(); ++i) {
        linked[i] = readLink(ids[i], links[i]);
        if (linked[i]) first.emplace(links[i], i); // the earliest index of each link stays
    }
    for (size_t k = ids.size(); k-- > 0;) {
        if (!linked[k]) continue;
        const size_t j = first.at(links[k]);
        if (j == k) continue;
        if (!repointConnectors(ids[k], ids[j])) continue;
        TevbDbCircuit* circuit = nullptr;
        if (TevbDbCircuit::openAndCast(circuit, ids[k], ZkDb::kForWrite) != Zkad::eOk) continue;
        circuit->erase(true);
        circuit->close();
    }
}

void tevbMergeDuplicateVoltageDefinitions(ZkDbDatabase* db) {
    if (!db) return;
    TevbDictVoltageDefinition dict(db);
    if (!dict.isUsable() || dict.dictionaryId().isNull()) return;
    std::vector<ZkDbObjectId> ids = dict.entryIds();
    struct Values {
        uint16_t phases;
        double v1, v2, v3;
    };
    auto read = [](const ZkDbObjectId& id, Values& out) {
        TevbDbVoltageDefinition* def = nullptr;
        if (TevbDbVoltageDefinition::openAndCast(def, id, ZkDb::kForRead) != Zkad::eOk)
            return false;
        out = {def->getPhaseCount(), def->getVoltage(), def->getSecondVoltage(),
               def->getThirdVoltage()};
        def->close();
        return true;
    };
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1e-8; };
    for (size_t k = 1; k < ids.size();) {
        Values later{};
        bool removed = false;
        if (read(ids[k], later)) {
            for (size_t i = 0; i < k; ++i) {
                Values earlier{};
                if (!read(ids[i], earlier)) continue;
                if (earlier.phases != later.phases || !near(earlier.v1, later.v1) ||
                    !near(earlier.v2, later.v2) || !near(earlier.v3, later.v3))
                    continue;
                TevbDbVoltageDefinition* def = nullptr;
                if (TevbDbVoltageDefinition::openAndCast(def, ids[k], ZkDb::kForWrite) ==
                    Zkad::eOk) {
                    removed = def->erase(true) == Zkad::eOk;
                    def->close();
                }
                break;
            }
        }
        if (removed)
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(k));
        else
            ++k;
    }
}

void tevbRepointCopiedPanelCircuits(ZkDbIdMapping& mapping) {
    const ZkDb::DeepCloneType context = mapping.deepCloneContext();
    if (context != ZkDb::kDcExplode && context != ZkDb::kDcObjects) return;
    for (const ZkDbIdPair& pair : mapping.pairs()) {
        if (!pair.isCloned() || pair.value().isNull() || !tevbIsPanel(pair.key())) continue;
        std::vector<ZkDbObjectId> circuits;
        tevbListCircuitIds(pair.key().database(), circuits);
        for (const ZkDbObjectId& id : circuits) {
            TevbDbCircuit* circuit = nullptr;
            if (TevbDbCircuit::openAndCast(circuit, id, ZkDb::kForWrite) != Zkad::eOk) continue;
            if (circuit->getPanelId() == pair.key()) circuit->setPanelId(pair.value());
            circuit->close();
        }
    }
}

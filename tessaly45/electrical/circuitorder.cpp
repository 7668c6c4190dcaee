/*
 * Turns circuit loads into display text, orders circuit names naturally and gathers circuits from
 * a drawing's dictionary. For ordering, a name is first reduced to a key of digit and letter runs,
 * and two keys are then compared run by run; the sort works on items that carry a ready key, so
 * each key is built once per sort. The collecting functions work on ids and open a circuit only
 * while they read it. Nothing here keeps state between calls.
 */
#include "tessaly45/electrical/circuitorder.h"

#include "tessaly45/base/strings.h"
#include "tessaly45/electrical/circuit.h"
#include "tevbase/asciitext.h"
#include "tevbase/namedidlist.h"
#include "tevresmgr/strings.h"
#include "zk/db/database.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kCurrentUnit = 175;
constexpr int kLoadUnitA = 176;
constexpr int kLoadUnitB = 177;
constexpr char kSeparator = static_cast<char>(0xB0);

std::string formatNumber(const char* format, double value) {
    // The largest finite double has 309 digits before the point, so with a sign and one decimal it
    // still fits; snprintf would cut longer text, not overrun the buffer.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

Zkad::ErrorStatus formatLoad(double load, std::string& out, bool withUnit, int unitId) {
    out = formatNumber("%.0f", load);
    if (withUnit) out += tevbText(unitId);
    return Zkad::eOk;
}

// The next run of a key from pos: its text and whether it is the key's last run.
std::string nextRun(const std::string& key, size_t& pos, bool& last) {
    const size_t end = key.find(kSeparator, pos);
    std::string run = key.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (end == std::string::npos) {
        pos = key.size();
        last = true;
    } else {
        pos = end;
        // Skipping a whole group of separators means no empty run arises between neighbours, and a
        // key ending in separators still reports its final text as the last run.
        while (pos < key.size() && key[pos] == kSeparator)
            ++pos;
        last = pos >= key.size();
    }
    return run;
}

// Two runs of digits by value, of any length: leading zeros dropped, then the longer is the
// larger, then digit by digit.
int compareDigits(const std::string& a, const std::string& b) {
    // No conversion to an integer takes place, so long numbers cannot overflow. "007" against "12"
    // becomes "7" against "12", and the shorter is smaller; a run of zeros becomes empty and
    // equals any other run of zeros.
    const size_t za = a.find_first_not_of('0');
    const size_t zb = b.find_first_not_of('0');
    const std::string x = za == std::string::npos ? std::string() : a.substr(za);
    const std::string y = zb == std::string::npos ? std::string() : b.substr(zb);
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

double tevbCircuitCurrent(double load, double voltage, int poles) {
    // The exact zero test on voltage keeps the divisions below defined. For example, load 3600 at
    // voltage 120 gives 30 with one pole, and load 36000 at voltage 208 gives about 99.9 with
    // three.
    if (load == 0.0 || voltage == 0.0 || poles < 1) return 0.0;
    if (poles <= 2) return load / voltage;
    if (poles == 3) return load / (voltage * std::sqrt(3.0));
    return 0.0;
}

Zkad::ErrorStatus tevbFormatLoadTextA(double load, std::string& out, bool withUnit) {
    return formatLoad(load, out, withUnit, kLoadUnitA);
}

Zkad::ErrorStatus tevbFormatLoadTextB(double load, std::string& out, bool withUnit) {
    return formatLoad(load, out, withUnit, kLoadUnitB);
}

Zkad::ErrorStatus tevbFormatCurrent(double load, double voltage, int poles, std::string& out,
                                    bool withUnit) {
    out = formatNumber("%.1f", tevbCircuitCurrent(load, voltage, poles));
    if (withUnit) out += tevbText(kCurrentUnit);
    return Zkad::eOk;
}

Zkad::ErrorStatus tevbFormatLoadAndCurrent(double load, double voltage, int poles,
                                           std::string& out, bool withUnit) {
    const std::string loadText = formatNumber("%.0f", load);
    const std::string current = formatNumber("%.1f", tevbCircuitCurrent(load, voltage, poles));
    if (withUnit)
        out = loadText + tevbText(kLoadUnitB) + " / " + current + tevbText(kCurrentUnit);
    else
        out = loadText + " / " + current;
    return Zkad::eOk;
}

// "LP-12a" gives the runs "LP", "12" and "a". Dropped characters at either end leave no separator,
// while one in the middle splits even runs of the same kind: "A-B" has two runs, "AB" one.
void tevbMakeCircuitSortKey(const std::string& name, std::string& key) {
    key.clear();
    bool dropped = false;
    bool previousDigit = false;
    for (char c : name) {
        const bool digit = tevAsciiIsDigit(c);
        if (!digit && !tevAsciiIsLetter(c)) {
            dropped = true;
            continue;
        }
        // One separator is enough when characters were dropped and the kind changed too. The test
        // for an empty key keeps the key from starting with a separator, which would read as an
        // empty first run.
        if (!key.empty() && (dropped || digit != previousDigit)) key += kSeparator;
        key += c;
        previousDigit = digit;
        dropped = false;
    }
}

int tevbCompareCircuitSortKeys(const std::string& a, const std::string& b) {
    // This must come before the run loop, which has no equal result of its own: when all runs
    // match, it answers -1 or 1.
    if (tevAsciiCompareNoCase(a, b) == 0) return 0;
    if (a.empty()) return -1;
    size_t pa = 0, pb = 0;
    for (;;) {
        // Catches an empty b on the first turn; later turns are reached only when neither key has
        // ended.
        if (pb >= b.size()) return 1;
        bool lastA = false, lastB = false;
        const std::string ra = nextRun(a, pa, lastA);
        const std::string rb = nextRun(b, pb, lastB);
        // The first character decides the kind of the whole run, because a built key never mixes
        // digits and letters within one. "A2" and "A10" match on "A", then 2 orders before 10,
        // where plain text order would reverse them.
        const bool numericA = !ra.empty() && tevAsciiIsDigit(ra[0]);
        const bool numericB = !rb.empty() && tevAsciiIsDigit(rb[0]);
        if (numericA != numericB) return numericA ? -1 : 1;
        const int c = numericA ? compareDigits(ra, rb) : tevAsciiCompareNoCase(ra, rb);
        if (c != 0) return c;
        if (lastA) return -1;
        if (lastB) return 1;
    }
}

int tevbCompareCircuitSortItems(const TevbCircuitSortItem& a, const TevbCircuitSortItem& b) {
    return tevbCompareCircuitSortKeys(a.key, b.key);
}

int tevbCompareCircuitNames(const std::string& a, const std::string& b) {
    std::string ka, kb;
    tevbMakeCircuitSortKey(a, ka);
    tevbMakeCircuitSortKey(b, kb);
    return tevbCompareCircuitSortKeys(ka, kb);
}

void tevbSortCircuitItems(std::vector<TevbCircuitSortItem>& items) {
    // A bottom-up merge sort: every step reads and writes inside the two lists, so an
    // inconsistent comparison can only give an odd order, never leave the list.
    const size_t n = items.size();
    std::vector<TevbCircuitSortItem> buffer(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            // The right-hand item goes first only when it is strictly less, so items that compare
            // as 0 keep their order.
            while (i < mid && j < hi)
                buffer[k++] = tevbCompareCircuitSortItems(items[j], items[i]) < 0
                                  ? std::move(items[j++])
                                  : std::move(items[i++]);
            while (i < mid)
                buffer[k++] = std::move(items[i++]);
            while (j < hi)
                buffer[k++] = std::move(items[j++]);
        }
        // Each pass writes every slot of buffer, including a short run at the end that has no
        // partner, so the swapped-in list is complete and the moved-from items become the next
        // scratch space.
        items.swap(buffer);
    }
}

void tevbSortCircuitMap(TevNamedIdList& map) {
    std::vector<TevbCircuitSortItem> items;
    for (int i = 0; i < map.count(); ++i) {
        TevbCircuitSortItem item;
        map.getAt(i, item.name, item.value);
        tevbMakeCircuitSortKey(item.name, item.key);
        items.push_back(std::move(item));
    }
    tevbSortCircuitItems(items);
    // The entries were copied out above, so the collection can be emptied and refilled in sorted
    // order.
    map.removeAll();
    for (const TevbCircuitSortItem& item : items)
        map.add(item.name, item.value);
}

void tevbFillCircuitNameMap(const std::vector<ZkDbObjectId>& ids, TevNamedIdList& map,
                            bool sort) {
    for (const ZkDbObjectId& id : ids) {
        TevbDbCircuit* circuit = nullptr;
        if (TevbDbCircuit::openAndCast(circuit, id, ZkDb::kForRead) != Zkad::eOk) continue;
        map.add(circuit->getCircuitName(), id);
        circuit->close();
    }
    if (sort) tevbSortCircuitMap(map);
}

void tevbAddCircuitPropertyIds(int systemType, std::vector<int32_t>& ids) {
    if (systemType != kTevbPowerSystemType) return;
    ids.push_back(kTevbCircuitNumberProperty);
    ids.push_back(kTevbCircuitRealProperty);
    ids.push_back(kTevbDemandFactorStyleProperty);
}

bool tevbSystemTypesCompatible(int a, int b) {
    // The relation is not transitive: two different types can each be compatible with 0 and still
    // not with each other.
    return a == b || a == 0 || b == 0 || a == kTevbMixedSystemType || b == kTevbMixedSystemType;
}

void tevbCircuitNoOperation() {}

bool tevbIsFirstSentinel(double value) {
    return std::fabs(value - tevbFirstSentinel) <= 1e-8;
}

bool tevbIsSecondSentinel(double value) {
    return std::fabs(value - tevbSecondSentinel) <= 1e-8;
}

void tevbCollectCircuitsIn(ZkDbDatabase* db, std::vector<ZkDbObjectId>& ids, int systemType) {
    TevbDictCircuit dict(db);
    if (!dict.isUsable() || dict.dictionaryId().isNull()) return;
    for (const ZkDbObjectId& id : dict.entryIds()) {
        // Type 0 takes ids without opening them, so an entry that does not open as a circuit is
        // listed too; with a type given, such entries are skipped.
        if (systemType == 0) {
            ids.push_back(id);
            continue;
        }
        TevbDbCircuit* circuit = nullptr;
        if (TevbDbCircuit::openAndCast(circuit, id, ZkDb::kForRead) != Zkad::eOk) continue;
        if (circuit->getSystemType() == systemType) ids.push_back(id);
        circuit->close();
    }
}

void tevbCollectCircuits(std::vector<ZkDbObjectId>& ids, int systemType) {
    tevbCollectCircuitsIn(zkdbWorkingDatabase(), ids, systemType);
}

Zkad::ErrorStatus tevbCollectPanelCircuits(const ZkDbObjectId& panelId, int systemType,
                                           std::vector<ZkDbObjectId>& ids) {
    // A null id has no drawing of its own, so the working drawing is searched, and the comparison
    // below then picks the circuits without a panel.
    ZkDbDatabase* db = panelId.isNull() ? zkdbWorkingDatabase() : panelId.database();
    std::vector<ZkDbObjectId> all;
    tevbCollectCircuitsIn(db, all, systemType);
    for (const ZkDbObjectId& id : all) {
        TevbDbCircuit* circuit = nullptr;
        if (TevbDbCircuit::openAndCast(circuit, id, ZkDb::kForRead) != Zkad::eOk) continue;
        if (circuit->getPanelId() == panelId) ids.push_back(id);
        circuit->close();
    }
    return Zkad::eOk;
}

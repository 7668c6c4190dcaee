#include "tessaly45/frame/registration.h"

#include "tevbase/classtable.h"

// The runtime functions of every listed class, defined beside the class by its TEV_RX_DEFINE_*
// line.
#define TEV_PERSISTENT_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_FILED_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#define TEV_TRANSIENT_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
#include "tessaly45/frame/classes.def"

void* gTessalyInstanceHandle = nullptr;

namespace {

// The application name the module's persistent classes are filed under.
const char kTessalyAppName[] = "Tessaly45|Custom Application";

// One row per class of the list, in the list's order: persistent database classes first, then
// implementation and other filed classes, then transient classes.
const TevClassTableRow kTessalyClassRows[] = {
#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS)       \
    TEV_PERSISTENT_ROW(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2),
#define TEV_FILED_CLASS(CLASS, PARENT, STR1, STR2, FACTS) TEV_FILED_ROW(CLASS, PARENT, STR1, STR2),
#define TEV_TRANSIENT_CLASS(CLASS, PARENT, STR1, STR2, FACTS)                                      \
    TEV_TRANSIENT_ROW(CLASS, PARENT, STR1, STR2),
#include "tessaly45/frame/classes.def"
};

// A plain pointer, not a static object: the records must go at a moment the library entry
// chooses, not whenever the loader runs static destructors.
TevClassTable* gTable = nullptr;

} // namespace

void tessalyBuildClassRecords() {
    if (!gTable)
        gTable = new TevClassTable(kTessalyClassRows, &gTessalyInstanceHandle, kTessalyAppName);
}

void tessalyDestroyClassRecords() {
    delete gTable;
    gTable = nullptr;
}

size_t tessalyClassRecordCount() {
    return gTable ? gTable->recordCount() : 0;
}

namespace {

// What initialisation registers a class as beyond its record: the last column of its row in the
// class list. -1 for each place the class does not take.
struct ClassFacts {
    int persistentId = -1;
    int styleOrder = -1;
    const char* classificationManager = nullptr;
    const char* classificationText = nullptr;
    int queryOrder = -1;
    int compSpecOrder = -1;
};

constexpr ClassFacts tessalyPersistentId(int id) {
    ClassFacts f;
    f.persistentId = id;
    return f;
}
constexpr ClassFacts tessalyStyleClass(int order, const char* manager = nullptr,
                                       const char* text = nullptr) {
    ClassFacts f;
    f.styleOrder = order;
    f.classificationManager = manager;
    f.classificationText = text;
    return f;
}
constexpr ClassFacts tessalyQueryClass(int order) {
    ClassFacts f;
    f.queryOrder = order;
    return f;
}
constexpr ClassFacts tessalyCompSpecClass(int order) {
    ClassFacts f;
    f.compSpecOrder = order;
    return f;
}

struct ListedFacts {
    const char* name;
    ClassFacts facts;
};

// Every row of the class list with its facts, in the list's order.
constexpr ListedFacts kListedFacts[] = {
#define TEV_PERSISTENT_CLASS(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2, FACTS)       \
    {#CLASS, ClassFacts(FACTS)},
#define TEV_FILED_CLASS(CLASS, PARENT, STR1, STR2, FACTS) {#CLASS, ClassFacts(FACTS)},
#define TEV_TRANSIENT_CLASS(CLASS, PARENT, STR1, STR2, FACTS) {#CLASS, ClassFacts(FACTS)},
#include "tessaly45/frame/classes.def"
};

// The place a class takes in one registration list (a member of ClassFacts), -1 for none.
using Place = int ClassFacts::*;

constexpr size_t countPlaced(Place place) {
    size_t n = 0;
    for (const ListedFacts& row : kListedFacts)
        if (row.facts.*place >= 0) ++n;
    return n;
}

// Whether the places taken in a list, less first, are each of 0 to count - 1 exactly once.
constexpr bool eachPlaceOnce(Place place, int first) {
    const size_t count = countPlaced(place);
    for (size_t k = 0; k < count; ++k) {
        size_t taken = 0;
        for (const ListedFacts& row : kListedFacts)
            if (row.facts.*place >= 0 && static_cast<size_t>(row.facts.*place - first) == k)
                ++taken;
        if (taken != 1) return false;
    }
    return true;
}

template <class Entry, size_t N> struct OrderedList { Entry entries[N]; };

// The names of the classes placed in a list, each at its place (less first).
template <size_t N> constexpr OrderedList<const char*, N> namesInPlace(Place place, int first) {
    OrderedList<const char*, N> list{};
    for (const ListedFacts& row : kListedFacts)
        if (row.facts.*place >= 0) list.entries[row.facts.*place - first] = row.name;
    return list;
}

constexpr size_t kIdCount = countPlaced(&ClassFacts::persistentId);
constexpr size_t kStyleCount = countPlaced(&ClassFacts::styleOrder);
constexpr size_t kQueryCount = countPlaced(&ClassFacts::queryOrder);
constexpr size_t kCompSpecCount = countPlaced(&ClassFacts::compSpecOrder);
static_assert(eachPlaceOnce(&ClassFacts::persistentId, kTessalyFirstPersistentId),
              "each persistent id from 10000 up is given to one class");
static_assert(eachPlaceOnce(&ClassFacts::styleOrder, 0), "each style place is taken once");
static_assert(eachPlaceOnce(&ClassFacts::queryOrder, 0), "each query place is taken once");
static_assert(eachPlaceOnce(&ClassFacts::compSpecOrder, 0),
              "each component-description place is taken once");

constexpr auto kIdClasses =
    namesInPlace<kIdCount>(&ClassFacts::persistentId, kTessalyFirstPersistentId);
constexpr auto kStyleClasses = namesInPlace<kStyleCount>(&ClassFacts::styleOrder, 0);
constexpr auto kQueryClasses = namesInPlace<kQueryCount>(&ClassFacts::queryOrder, 0);
constexpr auto kCompSpecClasses = namesInPlace<kCompSpecCount>(&ClassFacts::compSpecOrder, 0);

// The classified style classes in the style classes' order.
constexpr size_t countClassified() {
    size_t n = 0;
    for (const ListedFacts& row : kListedFacts)
        if (row.facts.styleOrder >= 0 && row.facts.classificationManager) ++n;
    return n;
}
constexpr size_t kClassificationCount = countClassified();

constexpr OrderedList<TessalyClassificationEntry, kClassificationCount> classificationsInOrder() {
    OrderedList<TessalyClassificationEntry, kClassificationCount> list{};
    size_t n = 0;
    for (size_t k = 0; k < kStyleCount; ++k)
        for (const ListedFacts& row : kListedFacts)
            if (row.facts.styleOrder == static_cast<int>(k) && row.facts.classificationManager)
                list.entries[n++] = {row.facts.classificationManager, row.name,
                                     row.facts.classificationText};
    return list;
}
constexpr auto kClassifications = classificationsInOrder();

} // namespace

const char* const* const kTessalyPersistentIdClasses = kIdClasses.entries;
const size_t kTessalyPersistentIdCount = kIdCount;
const char* const* const kTessalyStyleClasses = kStyleClasses.entries;
const size_t kTessalyStyleClassCount = kStyleCount;
const TessalyClassificationEntry* const kTessalyClassifications = kClassifications.entries;
const size_t kTessalyClassificationCount = kClassificationCount;
const char* const* const kTessalyQueryClasses = kQueryClasses.entries;
const size_t kTessalyQueryClassCount = kQueryCount;
const char* const* const kTessalyCompSpecClasses = kCompSpecClasses.entries;
const size_t kTessalyCompSpecClassCount = kCompSpecCount;

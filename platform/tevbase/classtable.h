#pragma once

#include "tevbase/classrecord.h"

#include <cstddef>

// The class table of a module: the registration records of its runtime classes and the module
// globals built between them, made from the rows of the module's class list in the list's order.
//
// A module's registration file declares every listed class's runtime functions, makes one
// row per list entry, and reads the entries' facts (their last column) into the module's
// registration lists (TevClassLists), each by including its class list after the matching
// row file of this folder:
//
//   #include "tevbase/classlistdecls.inc"
//   #include "<module>/frame/classes.def"
//
//   const TevClassTableRow kRows[] = {
//   #include "tevbase/classlistrows.inc"
//   #include "<module>/frame/classes.def"
//   };
//
//   constexpr TevListedFacts kFacts[] = {
//   #include "tevbase/classlistfacts.inc"
//   #include "<module>/frame/classes.def"
//   };
//   using Lists = TevClassLists<kFacts, kFirstPersistentId>;
//
// A class list #undefs the four row macros at its end.

// One row of a module's class list: a class record, or a module step (`construct` set).
struct TevClassTableRow {
    TevClassRecordInfo record; // the table fills in the module handle and application name
    void (*construct)();       // a module step: builds a module global when the table is built
    void (*undo)();            // frees that global again when the table goes; may be null
};

// The row macros: one braced TevClassTableRow per list entry, taking the entry's own arguments.
// clang-format off
#define TEV_PERSISTENT_ROW(CLASS, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2)                \
    TEV_CLASS_ROW_(CLASS, Persistent, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2)
#define TEV_FILED_ROW(CLASS, PARENT, STR1, STR2)                                                   \
    TEV_CLASS_ROW_(CLASS, Filed, PARENT, 0, 0, 0, nullptr, STR1, STR2)
#define TEV_TRANSIENT_ROW(CLASS, PARENT, STR1, STR2)                                               \
    TEV_CLASS_ROW_(CLASS, Transient, PARENT, 0, 0, 0, nullptr, STR1, STR2)
#define TEV_MODULE_STEP_ROW(CONSTRUCT, UNDO) {{}, CONSTRUCT, UNDO}

#define TEV_CLASS_ROW_(CLASS, KIND, PARENT, DWGVER, MAINTVER, PROXY, DXF, STR1, STR2)              \
    {{{TevClassKind::KIND, #PARENT, DWGVER, MAINTVER, PROXY, DXF, nullptr},                        \
      &tevRxCreateClass_##CLASS, &tevRxDesc_##CLASS, &tevRxForget_##CLASS, nullptr, STR1, STR2},   \
     nullptr, nullptr}
// clang-format on

// Declares a module step's functions: `void CONSTRUCT();` and, unless UNDO is nullptr,
// `void UNDO();`. (The paste turns a nullptr undo into two arguments, which moves the empty
// alternative into the picked place.)
#define TEV_DECLARE_MODULE_STEP(CONSTRUCT, UNDO)                                                   \
    void CONSTRUCT();                                                                              \
    TEV_STEP_PICK_SECOND_(TEV_STEP_NULL_##UNDO, void UNDO();, )
#define TEV_STEP_NULL_nullptr ~,
#define TEV_STEP_PICK_SECOND_(...) TEV_STEP_SECOND_(__VA_ARGS__)
#define TEV_STEP_SECOND_(FIRST, SECOND, ...) SECOND

// The facts column of a class list: what a module's initialisation registers a class as
// beyond its record. A row gives {} for nothing, or one of the makers below. -1 (or null) for
// each place the class does not take.
struct TevClassFacts {
    int persistentId = -1; // the persistent class id its objects are filed under
    int styleOrder = -1;   // its place among the style classes
    const char* classificationManager = nullptr; // the classification manager it is listed by
    const char* classificationText = nullptr;    // and the text it is listed under
    int queryOrder = -1;                         // its place among the schedule's query classes
    int compSpecOrder = -1; // its place among the schedule's component descriptions
};

// An implementation class filed under persistent class id `id`.
constexpr TevClassFacts tevPersistentId(int id) {
    TevClassFacts f;
    f.persistentId = id;
    return f;
}
// The `order`-th style class (from 0), classified under `text` by the manager named `manager`
// when they are given.
constexpr TevClassFacts tevStyleClass(int order, const char* manager = nullptr,
                                      const char* text = nullptr) {
    TevClassFacts f;
    f.styleOrder = order;
    f.classificationManager = manager;
    f.classificationText = text;
    return f;
}
// The schedule's `order`-th query class (from 0).
constexpr TevClassFacts tevQueryClass(int order) {
    TevClassFacts f;
    f.queryOrder = order;
    return f;
}
// The schedule's `order`-th component description (from 0).
constexpr TevClassFacts tevCompSpecClass(int order) {
    TevClassFacts f;
    f.compSpecOrder = order;
    return f;
}

// One row of the class list as its facts are read: the class's name and its facts column.
struct TevListedFacts {
    const char* name;
    TevClassFacts facts;
};
// The facts row of a list entry (FACTS is the entry's last column, {} for none).
#define TEV_FACTS_ROW(CLASS, FACTS)                                                                \
    { #CLASS, TevClassFacts(FACTS) }

// A classified style class: the manager that lists it, the class and the text.
struct TevClassificationEntry {
    const char* managerName;
    const char* styleClass;
    const char* classificationText;
};

// A list of N entries made while compiling (one slot is kept for an empty list).
template <class Entry, size_t N> struct TevPlacedList { Entry entries[N == 0 ? 1 : N]; };

namespace tevclasslists {

// The place a class takes in one registration list (a member of TevClassFacts), -1 for none.
using Place = int TevClassFacts::*;

template <size_t N> constexpr size_t countPlaced(const TevListedFacts (&rows)[N], Place place) {
    size_t n = 0;
    for (const TevListedFacts& row : rows)
        if (row.facts.*place >= 0) ++n;
    return n;
}

// Whether the places taken in a list, less first, are each of 0 to count - 1 exactly once.
template <size_t N>
constexpr bool eachPlaceOnce(const TevListedFacts (&rows)[N], Place place, int first) {
    const size_t count = countPlaced(rows, place);
    for (size_t k = 0; k < count; ++k) {
        size_t taken = 0;
        for (const TevListedFacts& row : rows)
            if (row.facts.*place >= 0 && static_cast<size_t>(row.facts.*place - first) == k)
                ++taken;
        if (taken != 1) return false;
    }
    return true;
}

// The names of the classes placed in a list, each at its place (less first).
template <size_t M, size_t N>
constexpr TevPlacedList<const char*, M> namesInPlace(const TevListedFacts (&rows)[N], Place place,
                                                     int first) {
    TevPlacedList<const char*, M> list{};
    for (const TevListedFacts& row : rows)
        if (row.facts.*place >= 0) list.entries[row.facts.*place - first] = row.name;
    return list;
}

template <size_t N> constexpr size_t countClassified(const TevListedFacts (&rows)[N]) {
    size_t n = 0;
    for (const TevListedFacts& row : rows)
        if (row.facts.styleOrder >= 0 && row.facts.classificationManager) ++n;
    return n;
}

// The classified style classes in the style classes' order.
template <size_t M, size_t N>
constexpr TevPlacedList<TevClassificationEntry, M>
classificationsInOrder(const TevListedFacts (&rows)[N], size_t styleCount) {
    TevPlacedList<TevClassificationEntry, M> list{};
    size_t n = 0;
    for (size_t k = 0; k < styleCount; ++k)
        for (const TevListedFacts& row : rows)
            if (row.facts.styleOrder == static_cast<int>(k) && row.facts.classificationManager)
                list.entries[n++] = {row.facts.classificationManager, row.name,
                                     row.facts.classificationText};
    return list;
}

} // namespace tevclasslists

// The registration lists a module's initialisation hands to the base library, read from the
// facts column of its class list (Rows, one TEV_FACTS_ROW per entry in the list's order) while
// compiling: the persistent-id classes in id order from FirstPersistentId, the style classes,
// the classified style classes in the style classes' order, the query classes and the component
// descriptions, each in its place order. Each list must take every place from its first once,
// none left empty; the module does not compile otherwise.
template <const auto& Rows, int FirstPersistentId> struct TevClassLists {
    static constexpr size_t persistentIdCount =
        tevclasslists::countPlaced(Rows, &TevClassFacts::persistentId);
    static constexpr size_t styleCount =
        tevclasslists::countPlaced(Rows, &TevClassFacts::styleOrder);
    static constexpr size_t classificationCount = tevclasslists::countClassified(Rows);
    static constexpr size_t queryCount =
        tevclasslists::countPlaced(Rows, &TevClassFacts::queryOrder);
    static constexpr size_t compSpecCount =
        tevclasslists::countPlaced(Rows, &TevClassFacts::compSpecOrder);

    static_assert(tevclasslists::eachPlaceOnce(Rows, &TevClassFacts::persistentId,
                                               FirstPersistentId),
                  "each persistent id from the module's first up is given to one class");
    static_assert(tevclasslists::eachPlaceOnce(Rows, &TevClassFacts::styleOrder, 0),
                  "each style place is taken once");
    static_assert(tevclasslists::eachPlaceOnce(Rows, &TevClassFacts::queryOrder, 0),
                  "each query place is taken once");
    static_assert(tevclasslists::eachPlaceOnce(Rows, &TevClassFacts::compSpecOrder, 0),
                  "each component-description place is taken once");

    static constexpr auto persistentIdClasses = tevclasslists::namesInPlace<persistentIdCount>(
        Rows, &TevClassFacts::persistentId, FirstPersistentId);
    static constexpr auto styleClasses =
        tevclasslists::namesInPlace<styleCount>(Rows, &TevClassFacts::styleOrder, 0);
    static constexpr auto classifications =
        tevclasslists::classificationsInOrder<classificationCount>(Rows, styleCount);
    static constexpr auto queryClasses =
        tevclasslists::namesInPlace<queryCount>(Rows, &TevClassFacts::queryOrder, 0);
    static constexpr auto compSpecClasses =
        tevclasslists::namesInPlace<compSpecCount>(Rows, &TevClassFacts::compSpecOrder, 0);
};

// Registers the classes of a module's persistent-id list (names, count: its
// persistentIdClasses) with the base library, the class at place i under firstId + i. A name
// that no class of the class dictionary carries is passed by; its place, and its id, stay
// reserved.
void tevRegisterPersistentIds(const char* const* names, size_t count, int firstId);
// Takes the classes of the same list out of the base library's persistent-id registry again.
void tevUnregisterPersistentIds(const char* const* names, size_t count);

class TevClassTable {
public:
    // Builds the table: makes each row's record (for the module at moduleHandle, persistent
    // classes with the module's application name) and runs each step's construction, in row
    // order.
    TevClassTable(const TevClassTableRow* rows, size_t count, void* const* moduleHandle,
                  const char* appName);
    template <size_t N>
    TevClassTable(const TevClassTableRow (&rows)[N], void* const* moduleHandle, const char* appName)
        : TevClassTable(rows, N, moduleHandle, appName) {}
    // Destroys the records and undoes the steps, last row first: each record's class leaves the
    // class dictionary, each step's global is freed.
    ~TevClassTable();
    TevClassTable(const TevClassTable&) = delete;
    TevClassTable& operator=(const TevClassTable&) = delete;

    // The number of class records (module steps not counted).
    size_t recordCount() const;

private:
    struct Entry;
    Entry* entries_ = nullptr;
    size_t count_ = 0;
};

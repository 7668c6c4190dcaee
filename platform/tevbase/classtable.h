#pragma once

#include "tevbase/classrecord.h"

#include <cstddef>

// The class table of a module: the registration records of its runtime classes and the module
// globals built between them, made from the rows of the module's class list in the list's order.
//
// A module's registration file declares every listed class's runtime functions and makes one
// row per list entry with the row macros below:
//
//   #define TEV_PERSISTENT_CLASS(CLASS, ...) TEV_RX_DECLARE_CLASS_FUNCTIONS(CLASS);
//   ... (the same for TEV_FILED_CLASS and TEV_TRANSIENT_CLASS)
//   #define TEV_MODULE_STEP(...) TEV_DECLARE_MODULE_STEP(__VA_ARGS__)
//   #include "<module>/frame/classes.def"
//
//   const TevClassTableRow kRows[] = {
//   #define TEV_PERSISTENT_CLASS(...) TEV_PERSISTENT_ROW(__VA_ARGS__),
//   ... (TEV_FILED_ROW, TEV_TRANSIENT_ROW, TEV_MODULE_STEP_ROW)
//   #include "<module>/frame/classes.def"
//   };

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

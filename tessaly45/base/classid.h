#pragma once

#include "zk/errorstatus.h"

#include <array>
#include <cstdint>
#include <string>

using TevClassId = std::array<uint8_t, 16>;

// The automation class ids of the module's classes, parsed once from their text.

// A class id parsed once from the module's string stringId into cache (an empty cache is
// parsed; a failed parse leaves it empty and answers the parser's status).
Zkad::ErrorStatus tevbCachedClassId(TevClassId& cache, int stringId, TevClassId& out);
// The same from the class id's own text (classes whose id is not among the module's strings).
Zkad::ErrorStatus tevbCachedClassIdFromText(TevClassId& cache, const std::string& text,
                                            TevClassId& out);

// A database class's shell with the automation identifier the class answers: the module's
// string StringId, parsed on first use and kept. A class whose id is one of the module's
// strings names it around its shell,
//
//   class TevbDbThing : public TevbWithClassId<TevDbShell<TevbDbThing, Base, TevbImpThing>, 15>
//
// and inherits the constructors through `using TevbWithClassId::TevbWithClassId;`.
template <class Shell, int StringId> class TevbWithClassId : public Shell {
public:
    using Shell::Shell;

    Zkad::ErrorStatus getClassID(TevClassId& id) const {
        static TevClassId cache{};
        return tevbCachedClassId(cache, StringId, id);
    }
};

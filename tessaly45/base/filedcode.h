#pragma once

#include "zk/errorstatus.h"

#include <cstdint>

// A code filed as the 16 bits of a UInt16 item (a shape, a pattern, a domain): written as its
// low 16 bits; read back through fromFiled, which turns the filed value into the code (which
// values stand for negative codes is the code's own rule). A failed read leaves the field as it
// was. The walk's status.
template <class Io, class T, class FromFiled>
Zkad::ErrorStatus tevbWalkFiledCode(Io& io, T& code, FromFiled&& fromFiled) {
    if constexpr (Io::isReading()) {
        uint16_t filed = 0;
        if (io.uint16(filed) == Zkad::eOk) code = fromFiled(filed);
    } else {
        io.uint16(static_cast<uint16_t>(code));
    }
    return io.status();
}

#pragma once

#include "zk/errorstatus.h"

#include <string>

namespace Zkad {

// A status's name in words, as the user is told it: eNotApplicable as "not applicable".
std::string errorStatusWords(ErrorStatus es);

} // namespace Zkad

#pragma once

#include <string>
#include <vector>

// A process-wide log of the host calls whose order the modules rely on (registrations, the
// solid modeller's start and end, ...). The host prints it on request and tests read it.
void zkTrace(const std::string& event);
const std::vector<std::string>& zkTraceEvents();
void zkTraceClear();

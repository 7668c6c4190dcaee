/*
 * Appends events in call order to one process-wide log that is never destroyed, even at exit.
 */
#include "zk/trace.h"

namespace {
std::vector<std::string>& events() {
    static std::vector<std::string>* log = new std::vector<std::string>;
    return *log;
}
} // namespace

void zkTrace(const std::string& event) {
    events().push_back(event);
}
const std::vector<std::string>& zkTraceEvents() {
    return events();
}
void zkTraceClear() {
    events().clear();
}

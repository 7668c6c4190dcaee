/*
 * Keeps the process-wide state behind forced failures, call counting, logging and modeller starts;
 * guarded blocks and the modeller calls pass through sk_take_forced_failure before doing any work.
 */
#include "solidkernel/outcome.h"

namespace {
// Plain zero-initialised state: nothing runs before main.
int forcedFailure = 0;
int callsBeforeFailure = 0; // calls still to pass before forcedFailure strikes
long long callCount = 0;
bool loggingOn = true;
int modellerStarts = 0;
} // namespace

void sk_fail_next_call(int status) {
    forcedFailure = status;
    callsBeforeFailure = 0;
}

void sk_fail_call(int n, int status) {
    // With n = 3 and status 337, two calls pass and the third fails; n below 1 clears whatever was
    // pending.
    forcedFailure = n >= 1 ? status : 0;
    callsBeforeFailure = n >= 1 ? n - 1 : 0;
}

long long sk_call_count() {
    return callCount;
}

int sk_take_forced_failure() {
    ++callCount;
    if (callsBeforeFailure > 0) {
        --callsBeforeFailure;
        return 0;
    }
    int status = forcedFailure;
    forcedFailure = 0;
    return status;
}

bool application_logging_on() {
    return loggingOn;
}

outcome api_logging(bool on) {
    loggingOn = on;
    return outcome();
}

outcome api_start_modeller(int) {
    if (int forced = sk_take_forced_failure()) return outcome(forced);
    ++modellerStarts;
    return outcome();
}

outcome api_stop_modeller() {
    // A forced failure returns before the count changes, so the modeller stays as it was.
    if (int forced = sk_take_forced_failure()) return outcome(forced);
    // An unmatched stop fails here, which keeps the count from going below zero.
    if (modellerStarts == 0) return outcome(SK_KERNEL_FAILURE);
    --modellerStarts;
    return outcome();
}

bool sk_modeller_running() {
    return modellerStarts > 0;
}

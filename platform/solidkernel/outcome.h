#pragma once

#include <type_traits>

// The result of every kernel call, the guarded call block and the fault hook that tests use to
// make the next kernel call fail.

// Error numbers the kernel reports. The modules turn any failure into their own status; these
// three match the statuses they pass on for the same failures.
enum sk_error_number : int {
    SK_TRANSFORM_REFUSED = 150, // a transform the kernel cannot apply
    SK_COVER_FAILED = 191,      // a wire that cannot be covered by a face
    SK_KERNEL_FAILURE = 337,    // any other failed kernel operation or kernel exception
};

class outcome {
public:
    outcome() = default;
    explicit outcome(int error_number) : error_(error_number) {}
    bool ok() const { return error_ == 0; }
    int error_number() const { return error_; }

private:
    int error_ = 0;
};

// Makes the next kernel call (an api_ function, AHL::compute_hidden_line or a guarded block)
// fail with `status` before it does anything. A status of 0 clears a pending failure.
void sk_fail_next_call(int status);

// Makes the n-th kernel call from now (1: the next one) fail with `status`; the calls before it
// run normally. Lets a test fail one step deep inside an operation.
void sk_fail_call(int n, int status);

// The number of kernel calls made so far (each api_ function and guarded block counts once,
// nested ones included).
long long sk_call_count();

// Counts one kernel call and answers the forced failure that is due now, clearing it; 0 when
// none is due.
int sk_take_forced_failure();

// The guarded call block: runs `work` so that no kernel error or exception leaves it. A forced
// failure skips the work. `work` returns nothing or an outcome; an exception becomes an outcome
// with SK_KERNEL_FAILURE.
template <class Work> outcome api_guarded(Work&& work) noexcept {
    if (int forced = sk_take_forced_failure()) return outcome(forced);
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            return outcome();
        } else {
            return work();
        }
    } catch (...) {
        return outcome(SK_KERNEL_FAILURE);
    }
}

// Kernel logging, a process-wide switch the modules' call brackets turn off and restore. The
// facade keeps no roll-back history, so the switch only records the state.
bool application_logging_on();
outcome api_logging(bool on);

// Modeller start and stop. Starts nest: the modeller runs while it has been started more often
// than stopped. The kernel needs no set-up of its own, so the count is all it keeps.
outcome api_start_modeller(int reserved = 0);
outcome api_stop_modeller();
bool sk_modeller_running();

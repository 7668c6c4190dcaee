#pragma once

// Runs a piece of a test in a child process, so that a crash (a read of freed memory, a bad
// pointer) fails that test case instead of ending the test program, and so that what the piece
// leaves behind (drawings closed, memory freed) stays in the child.

#include <functional>
#include <ostream>

// How a child process ended: its exit code when it exited, or the signal that ended it.
struct ChildEnd {
    int exitCode = -1; // -1 when a signal ended it
    int signal = 0;    // 0 when it exited
    // It exited with 0: the body ran to its end and none of its checks failed.
    bool clean() const { return signal == 0 && exitCode == 0; }
};

// The exit code of a child whose body ran to its end but failed one of its test checks
// (EXPECT_…/ASSERT_… in the child report in the child's output; the child then exits with this).
constexpr int kChildCheckFailed = 86;

// Prints "exited with N" or "ended by signal N (name)", for a test's failure message.
std::ostream& operator<<(std::ostream& out, const ChildEnd& end);

// Runs body in a forked child whose freed memory is filled (glibc's M_PERTURB with 165; the
// sanitizer build's allocator poisons freed memory itself and reports a read of it), and waits
// for it. The child exits with 0 when body returns without a failed test check, with
// kChildCheckFailed when a check failed; a crash ends it with its signal (or, in the sanitizer
// build, with the sanitizer's report and exit code). The child never runs the parent's exit
// handlers. A child still running after 120 seconds is ended by SIGALRM, so that a hang fails
// the case too. With the environment variable VELLUM_TEST_IN_PROCESS set (not empty), body
// runs in this process instead, without a time limit: for a run under a memory checker, which
// reports freed memory read itself (valgrind --error-exitcode=1).
ChildEnd runInChildWithFilledFreedMemory(const std::function<void()>& body);

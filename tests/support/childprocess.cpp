/*
 * Forks, runs the body in the child and turns the wait status into a ChildEnd. Failures recorded
 * in the child stay in its own copy of memory, so the parent learns the outcome from the exit code
 * or signal.
 */
#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The failed checks the running test has met so far.
int failedChecks() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test) return ::testing::Test::HasFailure() ? 1 : 0;
    const ::testing::TestResult* result = test->result();
    int failed = 0;
    for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) ++failed;
    return failed;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const ChildEnd& end) {
    if (end.signal != 0)
        return out << "ended by signal " << end.signal << " (" << ::strsignal(end.signal) << ")";
    return out << "exited with " << end.exitCode;
}

ChildEnd runInChildWithFilledFreedMemory(const std::function<void()>& body) {
    // What the parent has buffered is written once, not once more by the child.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        // The default exitCode of -1 keeps clean() false.
        return ChildEnd{};
    }
    if (child == 0) {
        ::alarm(120);
        ::mallopt(M_PERTURB, 165);
        // The fork copies failures the test already had: 2 before and 2 after exit with 0, 2
        // before and 3 after with kChildCheckFailed.
        const int failedBefore = failedChecks();
        body();
        const bool failed = failedChecks() > failedBefore;
        // _exit does not flush stdio, so buffered failure reports would be lost.
        std::fflush(nullptr);
        ::_exit(failed ? kChildCheckFailed : 0);
    }
    int status = 0;
    // EINTR means a signal interrupted the wait, not that the child ended, so wait again.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid failed: " << std::strerror(errno);
            return ChildEnd{};
        }
    ChildEnd end;
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    if (WIFEXITED(status)) end.exitCode = WEXITSTATUS(status);
    return end;
}

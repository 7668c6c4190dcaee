#pragma once

// A test case's body run in a child process with freed memory filled, so that a read of memory
// the body's code freed reads the fill instead of what was there, and a crash ends the child and
// fails the case instead of ending the test program.
//
// Header-only: it needs only the C library and GoogleTest.

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

// The byte glibc fills freed memory with in the child (M_PERTURB; MALLOC_PERTURB_ alike).
constexpr int kChildFreedMemoryFill = 165;

// Runs body in a child forked from this process, with freed memory filled, and fails the calling
// case unless the child ends by itself with every assertion of body holding. The child's failed
// assertions are printed in its output as they fail; the case adds how the child ended.
inline void runInChildProcess(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0) << "fork: " << std::strerror(errno);
    if (child == 0) {
        ::mallopt(M_PERTURB, kChildFreedMemoryFill);
        // Only the body's own failures count: the case may have failed before the fork.
        const ::testing::TestResult* result =
            ::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int before = result->total_part_count();
        body();
        bool failed = false;
        for (int i = before; i < result->total_part_count(); ++i)
            failed = failed || result->GetTestPartResult(i).failed();
        std::fflush(nullptr);
        // Without the parent's exit work: its files, its leak check and its result files are the
        // parent's.
        ::_exit(failed ? 1 : 0);
    }
    int status = 0;
    pid_t waited = -1;
    do
        waited = ::waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    ASSERT_EQ(waited, child) << "waitpid: " << std::strerror(errno);
    if (WIFSIGNALED(status))
        FAIL() << "the child ended on signal " << WTERMSIG(status) << " ("
               << ::strsignal(WTERMSIG(status)) << ")";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child failed (its failures are printed above)";
}

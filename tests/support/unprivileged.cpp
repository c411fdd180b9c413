/*
 * Forks, drops root in the child, runs the body there and turns the child's exit status into the
 * result. Test failures recorded in the child stay in its memory, so callers must check the
 * returned value.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

bool RunWithoutPrivileges(const std::function<void()>& body) {
    constexpr uid_t kNobody = 65534;
    const bool failedBefore = ::testing::Test::HasFailure();
    // Output still buffered at the fork would otherwise be printed by both processes.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "cannot start a child process";
        return false;
    }
    if (child == 0) {
        // Groups change first, because after setuid the process may no longer change them.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            std::fprintf(stderr, "cannot become the user nobody\n");
            std::fflush(nullptr);
            ::_exit(2);
        }
        body();
        const bool failed = ::testing::Test::HasFailure() && !failedBefore;
        std::fflush(nullptr);
        ::_exit(failed ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

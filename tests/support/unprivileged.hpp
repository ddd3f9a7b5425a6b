// Runs a drill in a child process that cannot write where it has no right to.
// POSIX only.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tirrow::testing {

// Tests run as root here, and permission bits do not stop root, so the child
// first becomes the unprivileged user "nobody". Failures inside the child are
// reported by it and fail this test through its exit status.
inline void run_without_root(const std::function<void()>& drill) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            const uid_t uid = nobody ? nobody->pw_uid : 65534;
            const gid_t gid = nobody ? nobody->pw_gid : 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
                std::printf("could not drop root: %s\n", std::strerror(errno));
                ::_exit(2);
            }
        }
        drill();
        std::fflush(stdout);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status))
        << "the drill's process died (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the drill failed in its process; its report is above";
}

}  // namespace tirrow::testing

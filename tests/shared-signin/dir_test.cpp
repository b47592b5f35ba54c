#include "shared_signin/dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "support.hpp"

namespace korvi::shared_signin {
namespace {

using testing::ScopedEnv;

TEST(HomeHash, LowBitsOf64BitFnv1a) {
    EXPECT_EQ(home_hash(""), 0x84222325u);
    EXPECT_EQ(home_hash("/home/alice"), 0x13a54afau);
    EXPECT_EQ(home_hash("/home/user"), 0x09ba673du);
}

TEST(SharedSigninDir, ResolvesFromTheEnvironment) {
    struct Case {
        std::optional<std::string> signin_dir, runtime_dir, tmpdir, home;
        std::string expected;
    };
    const Case cases[] = {
        {"/x/y", "/run/user/1000", "/var/tmp", "/home/alice", "/x/y"},
        {"/x/y/", std::nullopt, std::nullopt, std::nullopt, "/x/y/"},  // taken unchanged
        {"", "/run/user/1000", std::nullopt, "/home/alice", "/run/user/1000/korvi-signin-13a54afa"},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, "/tmp/korvi-signin-84222325"},
        {std::nullopt, "", "/var/tmp", "/home/user", "/var/tmp/korvi-signin-09ba673d"},
        {std::nullopt, std::nullopt, std::nullopt, "/home/user", "/tmp/korvi-signin-09ba673d"},
        // A home that is not UTF-8 hashes as the empty text.
        {std::nullopt, "/run/u", std::nullopt, "/home/\xff", "/run/u/korvi-signin-84222325"},
    };
    for (const auto& c : cases) {
        ScopedEnv signin("KORVI_SIGNIN_DIR", c.signin_dir);
        ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime_dir);
        ScopedEnv tmp("TMPDIR", c.tmpdir);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(shared_signin_dir().string(), c.expected);
    }
}

TEST(NowMs, FollowsTheWallClock) {
    auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
    auto now = now_ms();
    auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

}  // namespace
}  // namespace korvi::shared_signin

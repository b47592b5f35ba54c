#include <gtest/gtest.h>

#include "shared_signin/marker.hpp"
#include "shared_signin/vault.hpp"
#include "support.hpp"

namespace korvi::shared_signin {
namespace {

using testing::ChildProcess;
using testing::LockHolder;
using testing::ProcessResult;
using testing::TempDir;

const std::string kSignedIn = "shared sign-in: signed in\n";
const std::string kSignedOut = "shared sign-in: signed out\n";
const std::string kRemoved = "shared sign-in: signed out (record removed)\n";
const std::string kNoRecord = "shared sign-in: signed out (no record)\n";
const std::string kNoMode = "no mode\n";

class SigninModes : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(vault_delete(vault_identity()).has_value()); }

    // Runs the program entry's sign-in step with `argv` (its first element is the
    // program's own path) and the sign-in directory of this test.
    ProcessResult run(std::vector<std::string> argv,
                      std::map<std::string, std::optional<std::string>> env = {}) {
        env.emplace("KORVI_SIGNIN_DIR", dir.string());
        ChildProcess probe(SIGNIN_MODES_PROBE, std::move(argv), env);
        return probe.wait();
    }
    void store_record() {
        auto record = new_shared_record("user-1", "refresh-0123456789abcdef");
        ASSERT_TRUE(vault_store(vault_identity(), shared_record_to_json(*record)).has_value());
    }
    bool record_stored() {
        auto loaded = load_shared_record(vault_identity());
        return loaded && loaded->has_value();
    }

    TempDir temp;
    std::filesystem::path dir = temp / "signin";
};

TEST_F(SigninModes, StateModeTellsWhetherARecordIsStored) {
    struct Case {
        std::vector<std::string> argv;
        bool with_record;
        std::string out;
    };
    const Case cases[] = {
        {{"korvi-lantel", "--korvi-signin-state"}, false, kSignedOut},
        {{"korvi-lantel", "--korvi-signin-state"}, true, kSignedIn},
        // The state switch wins over sign-out in either order; nothing is signed out.
        {{"korvi-lantel", "--korvi-signout", "--korvi-signin-state"}, true, kSignedIn},
        {{"korvi-lantel", "--korvi-signin-state", "--korvi-signout"}, true, kSignedIn},
        // Any position counts, the program's own path included.
        {{"--korvi-signin-state", "https://www.korvi.ir/app/lantel"}, true, kSignedIn},
    };
    for (const auto& c : cases) {
        if (c.with_record) store_record();
        auto result = run(c.argv);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(record_stored(), c.with_record);
    }
    EXPECT_FALSE(std::filesystem::exists(dir)) << "the state mode touches no file";
}

TEST_F(SigninModes, SignOutModeSignsOutEverywhere) {
    store_record();
    auto removed = run({"korvi-lantel", "https://www.korvi.ir/app/lantel", "--korvi-signout"});
    EXPECT_EQ(removed.exit_code, 0);
    EXPECT_EQ(removed.out, kRemoved);
    EXPECT_EQ(removed.err, "");
    EXPECT_FALSE(record_stored());
    auto first_mark = read_signed_out_at(dir);
    EXPECT_GT(first_mark, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "device.lock"));

    // Shared sign-in switched off changes nothing for the command line.
    auto again = run({"--korvi-signout"}, {{"KORVI_SHARED_SIGNIN", "0"}});
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.out, kNoRecord);
    EXPECT_GT(read_signed_out_at(dir), first_mark);

    store_record();
    auto state_off = run({"korvi-lantel", "--korvi-signin-state"}, {{"KORVI_SHARED_SIGNIN", "0"}});
    EXPECT_EQ(state_off.out, kSignedIn);
}

TEST_F(SigninModes, ArgumentsThatOnlyLookLikeSwitchesSelectNoMode) {
    store_record();
    for (const char* arg : {"--korvi-signout=yes", "--KORVI-SIGNOUT", "--korvi-sign",
                            "--korvi-signin-states", "-korvi-signout", " --korvi-signout"}) {
        auto result = run({"korvi-lantel", arg});
        EXPECT_EQ(result.exit_code, 64) << arg;
        EXPECT_EQ(result.out, kNoMode) << arg;
    }
    EXPECT_TRUE(record_stored());
}

TEST_F(SigninModes, FailuresOfTheSignOutGoToStandardErrorWithExitCode2) {
    store_record();
    {
        LockHolder holder(dir);
        ASSERT_TRUE(holder.held());
        auto busy = run({"korvi-lantel", "--korvi-signout"});
        EXPECT_EQ(busy.exit_code, 2);
        EXPECT_EQ(busy.out, "");
        EXPECT_EQ(busy.err, "shared sign-in: sign-out failed (busy)\n");
        EXPECT_TRUE(record_stored());
    }

    std::map<std::string, std::optional<std::string>> no_keyring = {
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}};
    auto no_vault = run({"korvi-lantel", "--korvi-signout"}, no_keyring);
    EXPECT_EQ(no_vault.exit_code, 2);
    EXPECT_EQ(no_vault.out, "");
    EXPECT_EQ(no_vault.err, "shared sign-in: sign-out failed (no-vault)\n");
    EXPECT_EQ(read_signed_out_at(dir), 0) << "no marker after a failed sign-out";

    // The state mode cannot fail: an unreachable keyring reads as signed out.
    auto state = run({"korvi-lantel", "--korvi-signin-state"}, no_keyring);
    EXPECT_EQ(state.exit_code, 0);
    EXPECT_EQ(state.out, kSignedOut);
    EXPECT_TRUE(record_stored());
}

}  // namespace
}  // namespace korvi::shared_signin

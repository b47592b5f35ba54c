/*
 * Runs the program entry's sign-in step in a child process and checks its exit code, standard
 * output and standard error for the state switch, the sign-out switch and arguments that select
 * neither. Test and child share the record in the keyring and the directory named by
 * KORVI_SIGNIN_DIR, so a test prepares these, runs the child and reads them back. Failures are
 * brought about by a held lock, a bus address with nothing behind it and a bus that falls silent.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <cstring>

#include "shared_signin/marker.hpp"
#include "shared_signin/vault.hpp"
#include "support.hpp"

namespace korvi::shared_signin {
namespace {

using testing::ChildProcess;
using testing::LockHolder;
using testing::ProcessResult;
using testing::TempDir;

// Whole lines, line end included, because the output is compared exactly. Sign-out tells by its
// text whether there was a record to remove; the exit code is 0 either way.
const std::string kSignedIn = "shared sign-in: signed in\n";
const std::string kSignedOut = "shared sign-in: signed out\n";
const std::string kRemoved = "shared sign-in: signed out (record removed)\n";
const std::string kNoRecord = "shared sign-in: signed out (no record)\n";
const std::string kNoMode = "no mode\n";

class SigninModes : public ::testing::Test {
  protected:
    // The keyring, unlike the temporary folder, outlives a test, so a record left by an earlier
    // one must go first. Deleting when nothing is stored has to count as success.
    void SetUp() override { ASSERT_TRUE(vault_delete(vault_identity()).has_value()); }

    // Runs the program entry's sign-in step with `argv` (its first element is the
    // program's own path) and the sign-in directory of this test.
    ProcessResult run(std::vector<std::string> argv,
                      std::map<std::string, std::optional<std::string>> env = {}) {
        // emplace keeps an existing entry, so a test may pass its own directory. `env` is a copy,
        // and the caller's map stays as it was.
        env.emplace("KORVI_SIGNIN_DIR", dir.string());
        ChildProcess probe(SIGNIN_MODES_PROBE, std::move(argv), env);
        return probe.wait();
    }
    void store_record() {
        auto record = new_shared_record("user-1", "refresh-0123456789abcdef");
        // A failed ASSERT leaves only this helper; the calling test is marked failed but goes on.
        ASSERT_TRUE(vault_store(vault_identity(), shared_record_to_json(*record)).has_value());
    }
    bool record_stored() {
        // The load must succeed and also have found a record, so a keyring that cannot be read
        // counts as no record.
        auto loaded = load_shared_record(vault_identity());
        return loaded && loaded->has_value();
    }

    TempDir temp;
    // Built from `temp`, so it must be declared after it. It is not created here, which lets the
    // state test show that the child did not create it either.
    std::filesystem::path dir = temp / "signin";
};

TEST_F(SigninModes, StateModeTellsWhetherARecordIsStored) {
    struct Case {
        std::vector<std::string> argv;
        bool with_record;
        std::string out;
    };
    // The case without a record has to stay first: the later ones store one, and nothing in the
    // loop removes it.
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
        // Catches a sign-out carried out in the cases that pass both switches.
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
    // The marker reads 0 when there is none, so a value above 0 shows that this sign-out wrote it.
    EXPECT_GT(first_mark, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "device.lock"));

    // Shared sign-in switched off changes nothing for the command line.
    auto again = run({"--korvi-signout"}, {{"KORVI_SHARED_SIGNIN", "0"}});
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.out, kNoRecord);
    // The mark moves forward even though there was no record left to remove.
    EXPECT_GT(read_signed_out_at(dir), first_mark);

    store_record();
    // The marker of the earlier sign-outs is still in the directory, yet the newly stored record
    // makes the state read as signed in.
    auto state_off = run({"korvi-lantel", "--korvi-signin-state"}, {{"KORVI_SHARED_SIGNIN", "0"}});
    EXPECT_EQ(state_off.out, kSignedIn);
}

TEST_F(SigninModes, ArgumentsThatOnlyLookLikeSwitchesSelectNoMode) {
    store_record();
    // An attached value, upper case, a shortened and a lengthened name, a single dash and a
    // leading space: a switch counts only when the whole argument matches exactly.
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
        // The block ends the holder's life before the next run, which has to fail on the keyring
        // and not on the lock.
        LockHolder holder(dir);
        ASSERT_TRUE(holder.held());
        auto busy = run({"korvi-lantel", "--korvi-signout"});
        EXPECT_EQ(busy.exit_code, 2);
        EXPECT_EQ(busy.out, "");
        EXPECT_EQ(busy.err, "shared sign-in: sign-out failed (busy)\n");
        EXPECT_TRUE(record_stored());
    }

    // Given to the child only, so the test process still reaches the keyring and can check that
    // the record survived.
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

// A session bus that lets a client in (the authentication exchange) and then never
// answers a message, its first one (Hello) included.
class MuteSessionBus {
  public:
    // Listens before the thread starts, so a client can connect as soon as ready() is true, even
    // if serve() has not reached accept. The outcome is kept in ready_ for the test to assert,
    // since ASSERT cannot be used in a constructor.
    explicit MuteSessionBus(const std::filesystem::path& socket_path) : path_(socket_path) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The struct starts zeroed and one byte is held back, so the path stays NUL-terminated.
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        ready_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(listener_, 8) == 0;
        if (ready_) thread_ = std::thread([this] { serve(); });
    }
    // The shutdown wakes a serve() still waiting in accept; without it the join would never return
    // if no client came. Closing waits until after the join, so the thread cannot use a descriptor
    // number that has been given out again. With a client connected, the join lasts until that
    // client closes its end.
    ~MuteSessionBus() {
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    bool ready() const { return ready_; }
    std::string address() const { return "unix:path=" + path_.string(); }

  private:
    // Serves a single connection. A second client could connect through the backlog but would get
    // no answer, not even to its authentication.
    void serve() {
        int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        std::string line;
        char c;
        while (::read(client, &c, 1) == 1) {
            // A D-Bus client sends one NUL byte ahead of its first line.
            if (c == '\0') continue;
            if (c != '\n') {
                line.push_back(c);
                continue;
            }
            // Lines end in `\r\n` and the loop stops at `\n`, so the `\r` is still attached.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The client's side of the exchange: "AUTH" for the list of mechanisms,
            // "AUTH EXTERNAL", an empty "DATA", file-descriptor passing, "BEGIN".
            std::string answer;
            // The exact matches must precede the prefix test. A bare `AUTH EXTERNAL` is asked for
            // its data first, while one that carries an argument falls through to the prefix test
            // and gets `OK` at once.
            if (line == "AUTH")
                answer = "REJECTED EXTERNAL\r\n";
            else if (line == "AUTH EXTERNAL")
                answer = "DATA\r\n";
            else if (line.rfind("AUTH ", 0) == 0 || line.rfind("DATA", 0) == 0)
                answer = "OK 0123456789abcdef0123456789abcdef\r\n";
            else if (line == "NEGOTIATE_UNIX_FD")
                answer = "AGREE_UNIX_FD\r\n";
            else if (line == "BEGIN")
                break;  // from here on, messages: none is ever answered
            else
                answer = "ERROR\r\n";
            if (::write(client, answer.data(), answer.size()) < 0) break;
            line.clear();
        }
        // Hold the connection open, unanswered, until the bus is torn down.
        while (::read(client, &c, 1) == 1) {
        }
        ::close(client);
    }

    std::filesystem::path path_;
    int listener_ = -1;
    bool ready_ = false;
    // Stays without a thread when the socket could not be set up, hence the joinable() check
    // before the join.
    std::thread thread_;
};

TEST_F(SigninModes, SessionBusThatNeverAnswersIsCutOffByTheKeyringBound) {
    MuteSessionBus bus(temp / "mute-bus");
    ASSERT_TRUE(bus.ready());
    // The measured time includes the child's start and exit, so it can only be longer than the
    // wait for the keyring.
    auto start = std::chrono::steady_clock::now();
    auto state = run({"korvi-lantel", "--korvi-signin-state"},
                     {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(state.exit_code, 0);
    EXPECT_EQ(state.out, kSignedOut);
    // The keyring bound is 15 s; the bus handshake's own time-out, which must not be what
    // ends the call, is 25 s.
    EXPECT_GE(waited, std::chrono::seconds(15));
    // Leaves 9 s above the keyring bound for a slow machine and still ends 1 s before the
    // handshake's own time-out.
    EXPECT_LT(waited, std::chrono::seconds(24));
}

}  // namespace
}  // namespace korvi::shared_signin

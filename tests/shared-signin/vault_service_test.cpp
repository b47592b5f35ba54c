#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "keyring_items.hpp"
#include "shared_signin/vault.hpp"
#include "support.hpp"

namespace korvi::shared_signin {
namespace {

using namespace std::chrono_literals;
using testing::run_program;
using testing::ScopedEnv;
using testing::store_as_other_client;

std::string listing() {
    return testing::entry_listing();
}
std::size_t item_count() {
    return testing::entry_item_count();
}

const std::string kToken = "abcdefghijklmnop";

// The record the vault holds; a vault failure fails the test.
std::optional<SharedRecord> stored() {
    auto loaded = load_shared_record(vault_identity());
    EXPECT_TRUE(loaded.has_value()) << loaded.error();
    return loaded ? *loaded : std::nullopt;
}

TEST(Vault, StoresLoadsAndReplacesTheSharedRecord) {
    auto identity = vault_identity();
    EXPECT_EQ(identity.service, "ir.korvi.desktop.signin");
    EXPECT_EQ(identity.account, "shared");
    EXPECT_EQ(stored(), std::optional<SharedRecord>());

    auto record = new_shared_record("user-1", kToken);
    ASSERT_TRUE(vault_store(identity, shared_record_to_json(*record)).has_value());
    EXPECT_EQ(stored(), record);
    std::string items = listing();
    EXPECT_NE(items.find("attribute.application = korvi-shared-signin"), std::string::npos)
        << items;
    EXPECT_NE(
        items.find("label = shared@ir.korvi.desktop.signin:default (korvi-shared-signin v0.1.0)"),
        std::string::npos)
        << items;

    auto other_user = new_shared_record("user-2", std::string(40, 'Z'));
    ASSERT_TRUE(vault_store(identity, shared_record_to_json(*other_user)).has_value());
    EXPECT_EQ(stored(), other_user);
    EXPECT_EQ(item_count(), 1u);

    ASSERT_TRUE(vault_delete(identity).has_value());
    EXPECT_EQ(stored(), std::optional<SharedRecord>());
    EXPECT_EQ(item_count(), 0u);
    EXPECT_TRUE(vault_delete(identity).has_value()) << "deleting nothing succeeds";
}

TEST(Vault, SecretsThatAreNoValidRecordReadAsNone) {
    auto identity = vault_identity();
    struct Case {
        std::string secret;
        std::optional<SharedRecord> loaded;
    };
    const Case cases[] = {
        {R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop","updated_at":5})",
         SharedRecord{1, "u", kToken, 5}},
        {R"({"v":2,"user_id":"u","refresh_token":"abcdefghijklmnop","updated_at":5})",
         std::nullopt},
        {R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop"})",
         SharedRecord{1, "u", kToken, 0}},
        {R"({"v":1,"n":{"deep":[1,2]},"user_id":"u","refresh_token":"abcdefghijklmnop"})",
         SharedRecord{1, "u", kToken, 0}},
        {R"({"v":1,"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop"})", std::nullopt},
        {R"({"v":1,"user_id":"u.x","refresh_token":"abcdefghijklmnop"})", std::nullopt},
        {R"({"v":1,"user_id":"u","refresh_token":"short"})", std::nullopt},
        {"abc", std::nullopt},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(vault_store(identity, c.secret).has_value());
        auto loaded = load_shared_record(identity);
        ASSERT_TRUE(loaded.has_value()) << c.secret;
        EXPECT_EQ(*loaded, c.loaded) << c.secret;
    }
    // The unreadable entry stays until a store replaces it.
    EXPECT_EQ(item_count(), 1u);
    auto record = new_shared_record("u", kToken);
    ASSERT_TRUE(vault_store(identity, shared_record_to_json(*record)).has_value());
    EXPECT_EQ(stored(), record);
    ASSERT_TRUE(vault_delete(identity).has_value());
}

TEST(Vault, WorksOnTheItemOfAnotherClient) {
    auto identity = vault_identity();
    ASSERT_TRUE(
        store_as_other_client(R"({"v":1,"user_id":"theirs","refresh_token":"abcdefghijklmnop"})"));
    auto loaded = load_shared_record(identity);
    ASSERT_TRUE(loaded.has_value());
    ASSERT_TRUE(loaded->has_value());
    EXPECT_EQ((*loaded)->user_id, "theirs");

    // Replaced in place: still one item, still with the other client's label.
    auto record = new_shared_record("ours", kToken);
    ASSERT_TRUE(vault_store(identity, shared_record_to_json(*record)).has_value());
    EXPECT_EQ(item_count(), 1u);
    EXPECT_NE(listing().find("label = other app"), std::string::npos);
    EXPECT_EQ(stored(), record);
    ASSERT_TRUE(vault_delete(identity).has_value());
    EXPECT_EQ(item_count(), 0u);
}

TEST(Vault, AmbiguousOrUnreadableEntriesAreFailures) {
    auto identity = vault_identity();
    // Two items match the three attributes.
    ASSERT_TRUE(store_as_other_client(R"({"v":1,"user_id":"a","refresh_token":"abcdefghijklmnop"})",
                                      {"application", "one"}));
    ASSERT_TRUE(store_as_other_client(R"({"v":1,"user_id":"b","refresh_token":"abcdefghijklmnop"})",
                                      {"application", "two"}));
    ASSERT_EQ(item_count(), 2u);
    EXPECT_FALSE(load_shared_record(identity).has_value());
    EXPECT_FALSE(vault_store(identity, "{}").has_value());
    EXPECT_FALSE(vault_delete(identity).has_value());
    EXPECT_EQ(item_count(), 2u);
    ASSERT_EQ(run_program("/usr/bin/secret-tool",
                          {"secret-tool", "clear", "service", "ir.korvi.desktop.signin"})
                  .exit_code,
              0);
    ASSERT_EQ(item_count(), 0u);

    // A secret that is not UTF-8.
    ASSERT_TRUE(store_as_other_client("\xff\xfe{}"));
    EXPECT_FALSE(load_shared_record(identity).has_value());
    EXPECT_TRUE(vault_delete(identity).has_value());
}

// The first test of its process: the session bus is out of reach.
TEST(KeyringBound, UnreachableKeyringIsAFailure) {
    ScopedEnv no_bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    auto identity = vault_identity();
    EXPECT_FALSE(load_shared_record(identity).has_value());
    EXPECT_FALSE(vault_store(identity, "{}").has_value());
    EXPECT_FALSE(vault_delete(identity).has_value());
}

TEST(KeyringBound, LockedCollectionIsAFailure) {
    auto identity = vault_identity();
    auto record = new_shared_record("u", kToken);
    ASSERT_TRUE(vault_store(identity, shared_record_to_json(*record)).has_value());
    ASSERT_EQ(run_program("/usr/bin/gdbus",
                          {"gdbus", "call", "--session", "--dest", "org.freedesktop.secrets",
                           "--object-path", "/org/freedesktop/secrets", "--method",
                           "org.freedesktop.Secret.Service.Lock",
                           "['/org/freedesktop/secrets/collection/login']"})
                  .exit_code,
              0);
    // No prompt can unlock it here: a failure, not "no record".
    EXPECT_FALSE(load_shared_record(identity).has_value());
    EXPECT_FALSE(vault_store(identity, shared_record_to_json(*record)).has_value());
    EXPECT_FALSE(vault_delete(identity).has_value());
}

// Whether the process shows the stopped state ('T' in /proc/PID/stat) within the bound.
bool is_stopped_within(pid_t pid, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');  // the name may hold blanks and parentheses
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T') {
            return true;
        }
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(KeyringBound, FrozenKeyringIsCutOff) {
    const char* daemon = std::getenv("KORVI_TEST_KEYRING_PID");
    ASSERT_NE(daemon, nullptr);
    pid_t pid = std::stoi(daemon);
    // One call answered first (the collection may be locked by an earlier test, which is
    // an answer too), so the frozen call below meets a daemon that was serving.
    (void)load_shared_record(vault_identity());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    // kill() only queues the signal: on a loaded machine the daemon may still answer for a
    // moment, so the frozen call starts once the daemon is seen stopped.
    ASSERT_TRUE(is_stopped_within(pid, 20s));
    auto start = std::chrono::steady_clock::now();
    auto loaded = load_shared_record(vault_identity());
    auto waited = std::chrono::steady_clock::now() - start;
    ::kill(pid, SIGCONT);
    ASSERT_FALSE(loaded.has_value());
    EXPECT_GE(waited, 15s) << loaded.error();
    EXPECT_LT(waited, 60s);  // generous: only an unbounded call fails here
}

}  // namespace
}  // namespace korvi::shared_signin

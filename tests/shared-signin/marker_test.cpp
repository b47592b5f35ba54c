#include "shared_signin/marker.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>

#include "shared_signin/dir.hpp"
#include "support.hpp"

namespace korvi::shared_signin {
namespace {

using testing::TempDir;

TEST(SignedOutAt, ReadsOnlyASignedDecimal) {
    struct Case {
        std::string text;
        std::int64_t value;
    };
    const Case cases[] = {
        {" 42\n", 42},
        {"+7", 7},
        {"-5", -5},
        {"\t\r\n 9223372036854775807 \u3000", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"\u00a042\u2028", 42},  // Unicode white space is trimmed too
        {"12a", 0},
        {"", 0},
        {"+", 0},
        {"-", 0},
        {"+-1", 0},
        {"4 2", 0},
        {"0x10", 0},
        {"9223372036854775808", 0},
        {"-9223372036854775809", 0},
        {"\xff"
         "42",
         0},  // not UTF-8
        {"\x0b"
         "5\x0c",
         5},
    };
    for (const auto& c : cases) {
        TempDir temp;
        testing::write_file(temp / "signed-out-at", c.text);
        EXPECT_EQ(read_signed_out_at(temp.path()), c.value) << "text \"" << c.text << "\"";
    }
    TempDir empty;
    EXPECT_EQ(read_signed_out_at(empty.path()), 0);
    EXPECT_EQ(read_signed_out_at(empty / "missing"), 0);
}

TEST(SignedOutAt, OnlyAFileInOurOwnDirectoryIsRead) {
    struct Case {
        const char* what;
        std::function<std::filesystem::path(const std::filesystem::path&)> prepare;
    };
    const Case cases[] = {
        {"directory is a symbolic link",
         [](const std::filesystem::path& root) {
             auto dir = testing::linked_directory(root);
             testing::write_file(dir / "signed-out-at", "42\n");
             return dir;
         }},
        {"directory owned by another user",
         [](const std::filesystem::path& root) {
             auto dir = testing::foreign_directory(root);
             testing::write_file(dir / "signed-out-at", "42\n");
             return dir;
         }},
        {"marker is a pipe with no writer (must not block)",
         [](const std::filesystem::path& root) {
             EXPECT_EQ(::mkfifo((root / "signed-out-at").c_str(), 0600), 0);
             return root;
         }},
        {"marker is a directory",
         [](const std::filesystem::path& root) {
             std::filesystem::create_directory(root / "signed-out-at");
             return root;
         }},
    };
    for (const auto& c : cases) {
        TempDir temp;
        EXPECT_EQ(read_signed_out_at(c.prepare(temp.path())), 0) << c.what;
    }
}

TEST(SignedOutAt, EveryMarkIsGreaterThanTheOneItReplaces) {
    TempDir temp;
    auto dir = temp / "new" / "signin";  // made on demand
    auto before = now_ms();
    mark_signed_out(dir);
    auto first = read_signed_out_at(dir);
    EXPECT_GE(first, before);
    EXPECT_EQ(testing::read_file(dir / "signed-out-at"), std::to_string(first) + "\n");

    // Marks in quick succession still grow, by at least one each.
    std::int64_t previous = first;
    for (int i = 0; i < 50; ++i) {
        mark_signed_out(dir);
        auto next = read_signed_out_at(dir);
        EXPECT_GE(next, previous + 1);
        previous = next;
    }

    // A marker in the future is followed by that value plus 1.
    auto future = now_ms() + 3'600'000;
    testing::write_file(dir / "signed-out-at", std::to_string(future) + "\n");
    mark_signed_out(dir);
    EXPECT_EQ(read_signed_out_at(dir), future + 1);

    // An invalid marker counts as 0.
    testing::write_file(dir / "signed-out-at", "garbage");
    before = now_ms();
    mark_signed_out(dir);
    EXPECT_GE(read_signed_out_at(dir), before);

    // The largest value has no successor: it stays, never wrapping to a small one.
    testing::write_file(dir / "signed-out-at", std::to_string(INT64_MAX));
    mark_signed_out(dir);
    EXPECT_EQ(read_signed_out_at(dir), INT64_MAX);
}

TEST(SignedOutAt, AMarkThatCannotBeWrittenIsLostSilently) {
    TempDir temp;
    // The marker's name is a link to another file: the writer never follows it, so the
    // mark is lost and the reader keeps seeing the old value.
    testing::write_file(temp / "elsewhere", "42\n");
    std::filesystem::create_symlink(temp / "elsewhere", temp / "signed-out-at");
    mark_signed_out(temp.path());
    EXPECT_EQ(testing::read_file(temp / "elsewhere"), "42\n");
    EXPECT_EQ(read_signed_out_at(temp.path()), 42);

    // A directory that cannot be made: nothing happens, nothing fails.
    testing::write_file(temp / "file", "");
    mark_signed_out(temp / "file" / "signin");
    EXPECT_EQ(read_signed_out_at(temp / "file" / "signin"), 0);
}

}  // namespace
}  // namespace korvi::shared_signin

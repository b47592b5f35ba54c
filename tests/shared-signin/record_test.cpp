/*
 * Pins down the shared record in three stages: making one from a user id and token, writing it as
 * JSON, and reading it back. Reading and validating are separate steps: the reader checks only
 * structure, types and number ranges, so a record it returns may still fail is_valid_record. Code
 * that loads a record needs both.
 */
#include "shared_signin/record.hpp"

#include <gtest/gtest.h>

#include "shared_signin/dir.hpp"

namespace korvi::shared_signin {
namespace {

const std::string kToken = "abcdefghijklmnop";  // 16 token characters

TEST(SharedRecord, UserIdAndTokenRules) {
    struct Case {
        std::string user_id, token;
        bool accepted;
    };
    // User ids take 1 to 64 ASCII letters, digits, hyphens or underscores; tokens take 16 to 4096
    // characters from a wider set. The rows with a bad token character are at least 16 bytes long:
    // "abcdefghijklmno%" has exactly 16, so only the percent sign can be the reason for its
    // rejection.
    const Case cases[] = {
        {"u-1_X", kToken, true},
        {std::string(64, 'a'), kToken, true},
        {std::string(65, 'a'), kToken, false},
        {"", kToken, false},
        {"a.b", kToken, false},
        {"a b", kToken, false},
        {"\xc3\xa9", kToken, false},
        {"u", std::string(15, 'a'), false},
        {"u", std::string(16, 'a'), true},
        {"u", std::string(4096, 'a'), true},
        {"u", std::string(4097, 'a'), false},
        {"u", "AZaz09+-./=_~aaaa", true},
        {"u", "abcdefghijklmno p", false},
        {"u", "abcdefghijklmno%", false},
        {"u", "abcdefghijklmno\xc3\xa9", false},
    };
    for (const auto& c : cases) {
        // Read before and after the call, so the two values bracket updated_at without a fixed
        // clock.
        auto before = now_ms();
        auto record = new_shared_record(c.user_id, c.token);
        EXPECT_EQ(record.has_value(), c.accepted) << c.user_id << " / " << c.token;
        if (record) {
            EXPECT_EQ(record->v, 1);
            EXPECT_EQ(record->user_id, c.user_id);
            EXPECT_EQ(record->refresh_token, c.token);
            EXPECT_GE(record->updated_at, before);
            EXPECT_LE(record->updated_at, now_ms());
        }
    }
    // This check looks at characters alone. The minimum length is enforced separately, when a
    // record is made or validated.
    EXPECT_TRUE(is_token_text(""));
}

TEST(SharedRecord, WrittenFormIsCompactInFieldOrder) {
    SharedRecord record{1, "user-7", kToken, 1700000000123};
    // Compared as exact text, so a change in field order or spacing fails even though a JSON
    // reader would see no difference.
    EXPECT_EQ(
        shared_record_to_json(record),
        R"({"v":1,"user_id":"user-7","refresh_token":"abcdefghijklmnop","updated_at":1700000000123})");
    // The time is signed, and a negative value is written as it stands.
    record.updated_at = -5;
    EXPECT_EQ(shared_record_to_json(record),
              R"({"v":1,"user_id":"user-7","refresh_token":"abcdefghijklmnop","updated_at":-5})");
    // Round trip, field for field.
    auto made = new_shared_record("someone_else", std::string(300, 'T'));
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(read_shared_record_json(shared_record_to_json(*made)), made);
}

TEST(SharedRecord, ReaderIsLenientButStrictAboutTypes) {
    struct Case {
        std::string text;
        std::optional<SharedRecord> expected;
    };
    // The two usual results: five for texts that give updated_at, zero for those that leave it
    // out, since a missing time reads as 0.
    const SharedRecord five{1, "u", kToken, 5};
    const SharedRecord zero{1, "u", kToken, 0};
    // Field order is free, and unknown fields are skipped even when they repeat keys inside. An
    // array is read by position, with 3 or 4 elements. The version may be 0 to 255 and must be
    // written as an integer, so -0 reads as 0 while 1.0 and 1e0 fail. A repeated known field
    // fails, and so does a null updated_at, although a missing one is allowed. 9223372036854775808
    // is one more than a signed 64-bit integer can hold.
    const Case cases[] = {
        {R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop","updated_at":5})", five},
        {R"( { "updated_at" : 5 , "refresh_token":"abcdefghijklmnop", "user_id":"u","v":1 } )",
         five},
        {R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop"})", zero},
        {R"({"v":1,"x":{"a":[1,{"b":null}],"a":2},"user_id":"u","refresh_token":"abcdefghijklmnop","y":[]})",
         zero},
        {R"({"v":1,"user_id":"\u0075","refresh_token":"abcdefghijklmnop"})", zero},
        {R"([1,"u","abcdefghijklmnop",5])", five},
        {R"([1,"u","abcdefghijklmnop"])", zero},
        {R"({"v":2,"user_id":"u","refresh_token":"abcdefghijklmnop"})",
         SharedRecord{2, "u", kToken, 0}},
        {R"({"v":255,"user_id":"","refresh_token":""})", SharedRecord{255, "", "", 0}},
        {R"({"v":-0,"user_id":"u","refresh_token":"abcdefghijklmnop"})",
         SharedRecord{0, "u", kToken, 0}},
        // Unreadable texts.
        {R"({"v":1,"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop"})", std::nullopt},
        {R"({"v":256,"user_id":"u","refresh_token":"abcdefghijklmnop"})", std::nullopt},
        {R"({"v":-1,"user_id":"u","refresh_token":"abcdefghijklmnop"})", std::nullopt},
        {R"({"v":1.0,"user_id":"u","refresh_token":"abcdefghijklmnop"})", std::nullopt},
        {R"({"v":1e0,"user_id":"u","refresh_token":"abcdefghijklmnop"})", std::nullopt},
        {R"({"v":"1","user_id":"u","refresh_token":"abcdefghijklmnop"})", std::nullopt},
        {R"({"user_id":"u","refresh_token":"abcdefghijklmnop"})", std::nullopt},
        {R"({"v":1,"refresh_token":"abcdefghijklmnop"})", std::nullopt},
        {R"({"v":1,"user_id":7,"refresh_token":"abcdefghijklmnop"})", std::nullopt},
        {R"({"v":1,"user_id":"u","refresh_token":null})", std::nullopt},
        {R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop","updated_at":null})",
         std::nullopt},
        {R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop","updated_at":1.5})",
         std::nullopt},
        {R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop","updated_at":9223372036854775808})",
         std::nullopt},
        {R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop"} x)", std::nullopt},
        {R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop"}{})", std::nullopt},
        {R"([1,"u"])", std::nullopt},
        {R"([1,"u","abcdefghijklmnop",5,6])", std::nullopt},
        {"abc", std::nullopt},
        // A byte order mark is no JSON white space, before or after the value.
        {"\xEF\xBB\xBF"
         R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop"})",
         std::nullopt},
        {R"({"v":1,"user_id":"u","refresh_token":"abcdefghijklmnop"})"
         "\xEF\xBB\xBF",
         std::nullopt},
        {"", std::nullopt},
        {"null", std::nullopt},
        {"\"text\"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_shared_record_json(c.text), c.expected) << c.text;
    // Rule checks are separate from reading.
    EXPECT_TRUE(is_valid_record(five));
    // The reader accepts version 2 in the table above; it is turned down only here. The next
    // record fails because "short" has 5 characters of the 16 needed.
    EXPECT_FALSE(is_valid_record(SharedRecord{2, "u", kToken, 0}));
    EXPECT_FALSE(is_valid_record(SharedRecord{1, "u", "short", 0}));
}

}  // namespace
}  // namespace korvi::shared_signin

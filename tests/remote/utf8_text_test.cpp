/*
 * Checks the UTF-8 text helpers with byte strings and their expected results: replacement of
 * invalid sequences, trimming of Unicode white space, and counting and cutting by scalar value.
 */
#include "remote/utf8_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvi::remote {
namespace {

const std::string replacement = "\xEF\xBF\xBD";

// E2 82 is a valid beginning, so both bytes share one replacement. After ED only 80 to 9F may
// follow, so in ED A0 80 each byte stands alone and gives three.
TEST(Utf8Lossy, EachMaximalInvalidSubpartBecomesOneReplacement) {
    // Some literals are split because a hex escape swallows the hex digits after it: `\xFFb` would
    // be one escape.
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain", "plain"},
        {"\u0633\u0644\u0627\u0645", "\u0633\u0644\u0627\u0645"},
        {"a\xFF"
         "b",
         "a" + replacement + "b"},
        {"\xC0\xAF", replacement + replacement},  // overlong lead never valid
        {"\xE2\x82", replacement},                // cut short: one subpart
        {"\xE2\x82"
         "A",
         replacement + "A"},
        {"\xED\xA0\x80", replacement + replacement + replacement},  // a surrogate
        {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\x80\x80", replacement + replacement},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8_lossy(c.bytes), c.text);
}

TEST(Utf8Trim, UnicodeWhiteSpaceAtBothEnds) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"  a b  ", "a b"},
        {"\t\r\n a\n", "a"},
        {"\u00a0\u3000\u2009x\u202f\u2028", "x"},
        {"\u200bx\u200b", "\u200bx\u200b"},  // zero width space is not white space
        {"\u0085\u1680", ""},
        {"", ""},
        {"\u0633 ", "\u0633"},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_unicode_white_space(c.text), c.trimmed);
    EXPECT_EQ(trim_unicode_white_space_start("  x  "), "x  ");
}

TEST(Utf8Count, ScalarValuesNotBytes) {
    EXPECT_EQ(count_scalar_values(""), 0u);
    EXPECT_EQ(count_scalar_values("abc"), 3u);
    EXPECT_EQ(count_scalar_values("\u0633\u0644"), 2u);
    EXPECT_EQ(count_scalar_values("\xF0\x9F\x98\x80"), 1u);
    // Cuts between characters: two of the three letters are 4 bytes. A count past the end gives
    // the whole text.
    EXPECT_EQ(first_scalar_values("\u0633\u0644\u0627", 2), "\u0633\u0644");
    EXPECT_EQ(first_scalar_values("ab", 5), "ab");
}

}  // namespace
}  // namespace korvi::remote

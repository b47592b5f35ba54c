#include "core/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvi::core {
namespace {

const std::string r = "\xEF\xBF\xBD";  // U+FFFD as UTF-8

// Each case: bytes, the bytes read as UTF-8 (invalid parts replaced), and the bytes trimmed of
// Unicode white space. Valid input reads back unchanged, so it is valid exactly when the
// lossy text equals it.
struct TextCase {
    std::string bytes;
    std::string lossy;
    std::string trimmed;
};

const TextCase kTextCases[] = {
    {"plain/path.AppImage", "plain/path.AppImage", "plain/path.AppImage"},
    {"\u06A9\u0648\u0631\u0648\u06CC", "\u06A9\u0648\u0631\u0648\u06CC",
     "\u06A9\u0648\u0631\u0648\u06CC"},
    {"\u0633\u0644\u0627\u0645", "\u0633\u0644\u0627\u0645", "\u0633\u0644\u0627\u0645"},
    {"a\xFFz", "a" + r + "z", "a\xFFz"},
    {"\xC3", r, "\xC3"},          // cut short at the end
    {"\xE2\x82", r, "\xE2\x82"},  // a truncated three-byte sequence is one subpart
    {"\xE2\x82z", r + "z", "\xE2\x82z"},
    {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    {"\xF0\x9F\x98", r, "\xF0\x9F\x98"},
    {"\xC0\xAF", r + r, "\xC0\xAF"},                          // overlong: each byte on its own
    {"\xED\xA0\x80", r + r + r, "\xED\xA0\x80"},              // a surrogate
    {"\xF4\x90\x80\x80", r + r + r + r, "\xF4\x90\x80\x80"},  // above U+10FFFF
    {"\x80\x80", r + r, "\x80\x80"},
    // White space at the ends.
    {"  a b  ", "  a b  ", "a b"},
    {"\t\r\n a\n", "\t\r\n a\n", "a"},
    {"\u00a0\u3000\u2009x\u202f\u2028", "\u00a0\u3000\u2009x\u202f\u2028", "x"},
    {"\u00a042\u2028", "\u00a042\u2028", "42"},
    {"\u200bx\u200b", "\u200bx\u200b", "\u200bx\u200b"},  // zero width space is not white space
    {"\u0085\u1680", "\u0085\u1680", ""},
    {"\u000b\u000c\u2000\u200a\u205f\u2029", "\u000b\u000c\u2000\u200a\u205f\u2029", ""},
    {"", "", ""},
    {"\u0633 ", "\u0633 ", "\u0633"},
    // Invalid bytes are never white space: they stop the trim and stay, at either end.
    {"fa \x80", "fa " + r, "fa \x80"},
    {"\x80 fa", r + " fa", "\x80 fa"},
    {" \xC2 x", " " + r + " x", "\xC2 x"},
    {"x \xE2\x80", "x " + r, "x \xE2\x80"},  // the first bytes of U+2000, cut short
};

TEST(Text, LossyUtf8ValidityAndTrimTable) {
    for (const auto& c : kTextCases) {
        const std::string shown = ::testing::PrintToString(c.bytes);
        EXPECT_EQ(lossy_utf8(c.bytes), c.lossy) << shown;
        EXPECT_EQ(path_text(std::filesystem::path(c.bytes)), c.lossy) << shown;
        EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.lossy) << shown;
        EXPECT_EQ(trim_white_space(c.bytes), c.trimmed) << shown;
    }
    EXPECT_EQ(trim_white_space_start("  x  "), "x  ");
    EXPECT_EQ(trim_white_space_start("\x80 x"), "\x80 x");
}

TEST(Text, DecodesAndEncodesScalarValues) {
    const struct {
        std::string bytes;
        char32_t scalar;
    } cases[] = {
        {"A", U'A'},           {"\u00e9", U'\u00e9'},         {"\u0633", U'\u0633'},
        {"\uffff", U'\uffff'}, {"\U0001F600", U'\U0001F600'}, {"\U0010FFFF", U'\U0010FFFF'},
    };
    for (const auto& c : cases) {
        const Utf8Step step = decode_utf8_at(c.bytes, 0);
        EXPECT_TRUE(step.valid) << ::testing::PrintToString(c.bytes);
        EXPECT_EQ(step.scalar, c.scalar);
        EXPECT_EQ(step.length, c.bytes.size());
        std::string encoded;
        append_utf8(encoded, c.scalar);
        EXPECT_EQ(encoded, c.bytes);
    }
    // An invalid sequence steps over its maximal subpart, as one replacement stands for it.
    EXPECT_EQ(decode_utf8_at("x\xE2\x82z", 1).length, 2u);
    EXPECT_FALSE(decode_utf8_at("x\xE2\x82z", 1).valid);
}

TEST(Text, CountsScalarValuesNotBytes) {
    EXPECT_EQ(count_scalar_values(""), 0u);
    EXPECT_EQ(count_scalar_values("abc"), 3u);
    EXPECT_EQ(count_scalar_values("\u0633\u0644"), 2u);
    EXPECT_EQ(count_scalar_values("\xF0\x9F\x98\x80"), 1u);
    EXPECT_EQ(count_scalar_values("\xE2\x82z"), 2u);  // an invalid sequence counts as one
    EXPECT_EQ(first_scalar_values("\u0633\u0644\u0627", 2), "\u0633\u0644");
    EXPECT_EQ(first_scalar_values("ab", 5), "ab");
}

TEST(Text, AsciiCaseLeavesOtherBytesAlone) {
    EXPECT_EQ(ascii_lower("Setup.AppImage \u00c9\xC3"), "setup.appimage \u00c9\xC3");
    EXPECT_TRUE(equals_ignoring_ascii_case("AppImage", "aPPiMAGE"));
    EXPECT_FALSE(equals_ignoring_ascii_case("\u00c9", "\u00e9"));  // only ASCII folds
    EXPECT_FALSE(equals_ignoring_ascii_case("ab", "abc"));
    EXPECT_TRUE(ends_with_ignoring_ascii_case("Tool.APPIMAGE", ".appimage"));
    EXPECT_FALSE(ends_with_ignoring_ascii_case("appimage", ".appimage"));
    EXPECT_TRUE(is_ascii("plain ~"));
    EXPECT_FALSE(is_ascii("caf\u00e9"));
}

TEST(Text, PercentDecodesOnlyTwoHexDigitEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"plugin%3Aapp%7Cversion", "plugin:app|version"},
        {"%e2%82%ac", "\u20ac"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%G1%41", "%G1A"},
        {"%%41", "%A"},
        {"%00", std::string(1, '\0')},
        {"a+b", "a+b"},
    };
    for (const auto& [text, decoded] : cases) EXPECT_EQ(percent_decode(text), decoded) << text;
}

}  // namespace
}  // namespace korvi::core

#include "dorvan/text.hpp"

#include <gtest/gtest.h>

namespace korvi::dorvan {
namespace {

TEST(LossyUtf8, ReplacesEachMaximalInvalidSubpart) {
    const std::string r = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain/path.AppImage", "plain/path.AppImage"},
        {"\u06A9\u0648\u0631\u0648\u06CC", "\u06A9\u0648\u0631\u0648\u06CC"},
        {"a\xFFz", "a" + r + "z"},
        {"\xC3", r},      // cut short at the end
        {"\xE2\x82", r},  // a truncated three-byte sequence is one subpart
        {"\xE2\x82z", r + "z"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xF0\x9F\x98", r},
        {"\xC0\xAF", r + r},                  // overlong: each byte on its own
        {"\xED\xA0\x80", r + r + r},          // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
        {"\x80\x80", r + r},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(lossy_utf8(bytes), text) << ::testing::PrintToString(bytes);
        EXPECT_EQ(is_valid_utf8(bytes), bytes == text) << ::testing::PrintToString(bytes);
    }
}

}  // namespace
}  // namespace korvi::dorvan

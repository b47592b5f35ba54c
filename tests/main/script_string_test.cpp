#include "main/script_string.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvi::shell {
namespace {

TEST(QuoteScriptString, EscapesWhatAScriptLiteralNeeds) {
    using namespace std::string_literals;
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"https://www.korvi.ir/app/lantel?a=1&b=2", R"("https://www.korvi.ir/app/lantel?a=1&b=2")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {R"(C:\dir)", R"("C:\\dir")"},
        {"it's", R"("it's")"},  // the apostrophe stays
        {"a\tb\rc\nd", R"("a\tb\rc\nd")"},
        {"nul\0end"s, R"("nul\0end")"},
        {"nul\0"s
         "7",
         R"("nul\u{0}7")"},  // never a legacy octal escape
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"no\u00a0break", R"("no\u{a0}break")"},
        {"\u2028\u2029", R"("\u{2028}\u{2029}")"},
        {"zw\u200bj\u200dn\u200c", R"("zw\u{200b}j\u{200d}n\u{200c}")"},  // format characters
        {"e\u0301", R"("e\u{301}")"},  // a combining mark extends its grapheme
        {"\u20dd", R"("\u{20dd}")"},   // an enclosing mark
        {"\u0bbe", R"("\u{bbe}")"},    // a spacing mark that extends graphemes
        {"\u0903", "\"\u0903\""},      // a spacing mark that does not
        {"\U0001F44D\U0001F3FD", "\"\U0001F44D\\u{1f3fd}\""},  // emoji modifier
        {"\ue000", R"("\u{e000}")"},                           // private use
        {"\U000e0001", R"("\u{e0001}")"},
        {"\u0378", R"("\u{378}")"},  // unassigned
        {"لانتل کوروی", "\"لانتل کوروی\""},
        {"\u3000", R"("\u{3000}")"},  // spaces other than the ASCII space
        {"\xff", "\"\uFFFD\""},       // a byte that is not UTF-8
    };
    for (const auto& [text, literal] : cases)
        EXPECT_EQ(quote_script_string(text), literal) << literal;
}

}  // namespace
}  // namespace korvi::shell

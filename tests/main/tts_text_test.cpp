#include "main/tts_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace korvi::shell {
namespace {

std::string repeat(std::string_view unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

TEST(TtsRate, SinglePrecisionMappingWithHalvesAwayFromZero) {
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float rate;
        int value;
    } cases[] = {
        {1.0f, 0},
        {0.5f, -50},
        {0.75f, -25},
        {1.25f, 25},
        {1.3f, 30},
        {1.015f, 1},  // the single-precision product lies just below 1.5
        {1.005f, 0},
        {1.025f, 2},
        {2.0f, 100},
        {3.0f, 100},
        {1000.0f, 100},
        {0.1f, -90},
        {0.05f, -90},
        {0.0f, -90},
        {-1.0f, -90},
        {static_cast<float>(1e39), 100},  // the nearest single is infinite
        {static_cast<float>(-1e39), -90},
        {infinity, 100},
        {-infinity, -90},
        {std::nanf(""), 0},
        // Products just inside a half, and 1.995 whose product is exactly 99.5.
        {0.995f, 0},
        {0.985f, -1},
        {1.995f, 100},
        {1.996f, 100},
    };
    for (const auto& c : cases) EXPECT_EQ(tts_rate_value(c.rate), c.value) << c.rate;
}

TEST(TtsRate, HalvesRoundAwayFromZero) {
    // Rates whose scaled value is exactly a half in single precision.
    EXPECT_EQ(tts_rate_value(1.125f), 13);   // 12.5
    EXPECT_EQ(tts_rate_value(0.875f), -13);  // -12.5
    EXPECT_EQ(tts_rate_value(1.375f), 38);   // 37.5
    EXPECT_EQ(tts_rate_value(0.625f), -38);  // -37.5
}

TEST(TtsLanguage, TextBeforeTheFirstDashOrUnderscore) {
    const struct {
        std::string lang;
        std::string part;
    } cases[] = {
        {"fa-IR", "fa"}, {"en_US", "en"},      {"de", "de"},         {"", ""},        {"-IR", ""},
        {"_x", ""},      {"zh_Hant-TW", "zh"}, {"sr-Latn_RS", "sr"}, {"FA-ir", "FA"},
    };
    for (const auto& c : cases) EXPECT_EQ(tts_language_part(c.lang), c.part) << c.lang;
}

TEST(TtsText, CutAfterFourHundredCharactersNeverInsideALetter) {
    const std::string persian = repeat("\u0633", 500);  // 2 bytes each
    EXPECT_EQ(tts_spoken_text(persian), repeat("\u0633", 400));
    EXPECT_EQ(tts_spoken_text(repeat("a", 1000)), repeat("a", 400));
    EXPECT_EQ(tts_spoken_text(repeat("a", 399) + "\u0633\u0633"), repeat("a", 399) + "\u0633");
    EXPECT_EQ(tts_spoken_text(repeat("\xF0\x9F\x98\x80", 401)), repeat("\xF0\x9F\x98\x80", 400));
    EXPECT_EQ(tts_spoken_text("short"), "short");
}

TEST(TtsText, BlankMeansUnicodeWhiteSpaceOnly) {
    EXPECT_TRUE(tts_blank(""));
    EXPECT_TRUE(tts_blank(" \t\r\n"));
    EXPECT_TRUE(tts_blank("\u00a0\u3000\u2003"));
    EXPECT_FALSE(tts_blank(" x "));
    EXPECT_FALSE(tts_blank("\u200b"));  // zero width space is not white space
    // Blanks filling the first 400 characters hide the words after them.
    EXPECT_TRUE(tts_blank(tts_spoken_text(repeat(" ", 400) + "words")));
}

}  // namespace
}  // namespace korvi::shell

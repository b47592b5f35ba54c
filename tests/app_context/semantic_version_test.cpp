#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app_context/semantic_version.hpp"

namespace korvi::config {
namespace {

TEST(SemanticVersion, ParsesNumbersPreReleaseAndBuild) {
    const struct {
        std::string text;
        SemanticVersion version;
    } cases[] = {
        {"1.0.0", {1, 0, 0, "", ""}},
        {"0.0.0", {0, 0, 0, "", ""}},
        {"10.20.30", {10, 20, 30, "", ""}},
        {"1.2.3-alpha.1", {1, 2, 3, "alpha.1", ""}},
        {"1.2.3+build.5", {1, 2, 3, "", "build.5"}},
        {"1.2.3-rc-1+sha.0abc", {1, 2, 3, "rc-1", "sha.0abc"}},
        {"1.2.3+007", {1, 2, 3, "", "007"}},  // build identifiers may lead with zeros
        {"1.2.3-0a", {1, 2, 3, "0a", ""}},
        {"18446744073709551615.0.0", {std::numeric_limits<std::uint64_t>::max(), 0, 0, "", ""}},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_semantic_version(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text << ": " << parsed.error();
        EXPECT_EQ(*parsed, c.version) << c.text;
    }
}

TEST(SemanticVersion, RefusesMalformedTexts) {
    for (const char* text :
         {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.00.0", "1.0.-1", "1..0", "a.b.c", " 1.0.0",
          "1.0.0 ", "1.0.0-", "1.0.0+", "1.0.0-01", "1.0.0-a..b", "1.0.0-a_b", "1.0.0+a+b",
          "18446744073709551616.0.0", "v1.0.0"}) {
        EXPECT_FALSE(parse_semantic_version(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace korvi::config

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "permissions/label_pattern.hpp"
#include "permissions/url_pattern.hpp"

namespace korvi::config {
namespace {

TEST(LabelPattern, MatchesTheWholeLabelWithStarsForAnyRun) {
    const struct {
        std::string pattern;
        std::string label;
        bool matches;
    } cases[] = {
        {"main", "main", true},
        {"main", "mainx", false},
        {"main", "xmain", false},
        {"main", "Main", false},
        {"main", "", false},
        {"", "", true},
        {"", "x", false},
        {"*", "", true},
        {"*", "anything at all", true},
        {"private-*", "private-", true},
        {"private-*", "private-1", true},
        {"private-*", "private", false},
        {"*-end", "x-end", true},
        {"*-end", "-end", true},
        {"*-end", "-ends", false},
        {"a*b*c", "abc", true},
        {"a*b*c", "aXbYc", true},
        {"a*b*c", "abbc", true},
        {"a*b*c", "acb", false},
        {"a*b*c", "ac", false},
        {"ab*ba", "aba", false},  // the two literal runs may not overlap
        {"ab*ba", "abba", true},
        {"a**b", "ab", true},
        {"k?x", "kax", false},  // only '*' is special
        {"k?x", "k?x", true},
        {"[ab]", "a", false},
        {"[ab]", "[ab]", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LabelPattern(c.pattern).matches(c.label), c.matches)
            << "pattern '" << c.pattern << "' label '" << c.label << "'";
    }
}

core::Url url(std::string scheme, std::string host, std::optional<std::uint16_t> port = {}) {
    core::Url u;
    u.scheme = std::move(scheme);
    u.host = std::move(host);
    u.port = port;
    u.path = {"some", "path"};
    u.query = "q=1";
    u.fragment = "top";
    return u;
}

TEST(UrlPattern, MatchesSchemeHostAndDefaultPortOnly) {
    const auto exact = UrlPattern::compile("https://WWW.Example.TEST");
    const auto any = UrlPattern::compile("https://*.example.test");
    ASSERT_TRUE(exact && any);
    const struct {
        core::Url url;
        bool exact, any;
    } cases[] = {
        {url("https", "www.example.test"), true, true},
        {url("https", "a.b.example.test"), false, true},
        {url("https", "example.test"), false, false},
        {url("https", "wwwexample.test"), false, false},
        {url("https", "www.example.test.evil"), false, false},
        {url("https", "www.example.test", 8443), false, false},
        {url("http", "www.example.test"), false, false},
        {url("https", "WWW.EXAMPLE.TEST"), false, false},  // hosts arrive lower-cased
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.scheme + "://" + *c.url.host);
        EXPECT_EQ(exact->matches(c.url), c.exact);
        EXPECT_EQ(any->matches(c.url), c.any);
    }
    core::Url no_host;
    no_host.scheme = "https";
    EXPECT_FALSE(any->matches(no_host));
    EXPECT_EQ(exact->source(), "https://WWW.Example.TEST");
}

TEST(UrlPattern, RefusesWhatItCannotHonour) {
    for (const char* text :
         {"", "https", "https://", "://www.example.test", "1ttps://x.test",
          "https://www.example.test:443", "https://www.example.test/", "https://www.example.test?x",
          "https://www.example.test#x", "https://user@www.example.test", "https://*", "https://*.",
          "https://a..b", "https://.example.test", "https://example.test.", "https://ex ample.test",
          "https://www.*.test", "https://ex\\a.test", "https://bücher.test"}) {
        EXPECT_FALSE(UrlPattern::compile(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace korvi::config

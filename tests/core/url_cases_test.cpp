// Addresses whose host is easy to get wrong. Every expectation here is what WebKitGTK's own
// parser answers for the same text, so a page that loads on host X parses to host X here.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/url.hpp"

namespace {

using korvi::core::parse_url;
using korvi::core::Url;

constexpr const char* kPanel = "https://www.korvi.ir/app/lantel?standalone=1#top";

struct Case {
    std::string input;
    const char* base;  // nullptr: parsed as an absolute address
    const char* href;  // nullptr: must fail
    const char* host;  // host with port, as the URL API's `host` shows it
};

// One line per case, so a failure names the input.
std::string show(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c >= 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

void expect_case(const Case& c) {
    std::optional<Url> base;
    if (c.base) {
        auto parsed = parse_url(c.base);
        ASSERT_TRUE(parsed) << c.base;
        base = *parsed;
    }
    auto url = parse_url(c.input, base ? &*base : nullptr);
    const std::string where = "input \"" + show(c.input) + "\"";
    if (!c.href) {
        EXPECT_FALSE(url) << where << " parsed as " << url->href();
        return;
    }
    ASSERT_TRUE(url) << where << " failed: " << url.error().message;
    EXPECT_EQ(url->href(), c.href) << where;
    EXPECT_EQ(url->host_with_port(), c.host) << where;
}

TEST(UrlHostAgreement, SeparatorsControlsAndUserInfo) {
    const Case cases[] = {
        // Backslashes are slashes in special URLs, so they end the authority.
        {"https:\\\\www.korvi.ir\\app\\lantel", nullptr, "https://www.korvi.ir/app/lantel",
         "www.korvi.ir"},
        {"https://evil.test\\@www.korvi.ir/", nullptr, "https://evil.test/@www.korvi.ir/",
         "evil.test"},
        // Tabs and new lines vanish anywhere; C0 controls and spaces only at the ends.
        {"https://www.ko\trvi.ir/", nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {"ht\ntps://www.korvi.ir/", nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {"https://www.korvi.ir\r\n/app", nullptr, "https://www.korvi.ir/app", "www.korvi.ir"},
        {"  \x01https://www.korvi.ir/\x1f ", nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {std::string("https://www.korvi.ir\0.evil.test/", 32), nullptr, nullptr, nullptr},
        // Everything before the last '@' is user information.
        {"https://www.korvi.ir:pw@evil.test/", nullptr, "https://www.korvi.ir:pw@evil.test/",
         "evil.test"},
        {"https://evil.test@www.korvi.ir", nullptr, "https://evil.test@www.korvi.ir/",
         "www.korvi.ir"},
        {"https://a@b@c/", nullptr, "https://a%40b@c/", "c"},
        {"https://user:pa:ss@www.korvi.ir/", nullptr, "https://user:pa%3Ass@www.korvi.ir/",
         "www.korvi.ir"},
        {"https://@www.korvi.ir/", nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {"https://user@/", nullptr, nullptr, nullptr},
        // Special schemes need no slashes; with a base of the same scheme it is a path.
        {"https:www.korvi.ir/app", nullptr, "https://www.korvi.ir/app", "www.korvi.ir"},
        {"https:/evil.test", nullptr, "https://evil.test/", "evil.test"},
        {"https:evil.test", kPanel, "https://www.korvi.ir/app/evil.test", "www.korvi.ir"},
        {"https:/evil.test", kPanel, "https://www.korvi.ir/evil.test", "www.korvi.ir"},
        {"HTTPS://WWW.KORVI.IR/APP", nullptr, "https://www.korvi.ir/APP", "www.korvi.ir"},
    };
    for (const auto& c : cases) expect_case(c);
}

TEST(UrlHostAgreement, PercentEncodedAndInternationalHosts) {
    const Case cases[] = {
        {"https://www.%6Borvi.ir/", nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {"https://%77%77%77.korvi.ir", nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {"https://www%2Ekorvi.ir/", nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {"https://www.korvi.ir%2F.evil.test/", nullptr, nullptr, nullptr},
        {"https://evil.test%23.www.korvi.ir", nullptr, nullptr, nullptr},
        {"https://%E2%98%83.ir", nullptr, "https://xn--n3h.ir/", "xn--n3h.ir"},
        {"https://WWW.K\xC3\x96RVI.ir/", nullptr, "https://www.xn--krvi-5qa.ir/",
         "www.xn--krvi-5qa.ir"},
        // Non-transitional: sharp s stays and is encoded, not turned into "ss".
        {"https://fa\xC3\x9F.de/", nullptr, "https://xn--fa-hia.de/", "xn--fa-hia.de"},
        // Full-width letters and ideographic full stops map to ASCII.
        {"https://\xEF\xBD\x97\xEF\xBD\x97\xEF\xBD\x97\xEF\xBC\x8E\xEF\xBD\x8B\xEF\xBD\x8F\xEF\xBD"
         "\x92\xEF\xBD\x96\xEF\xBD\x89\xEF\xBC\x8E\xEF\xBD\x89\xEF\xBD\x92/",
         nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {"https://www\xE3\x80\x82korvi\xE3\x80\x82ir/", nullptr, "https://www.korvi.ir/",
         "www.korvi.ir"},
        // A zero-width space is ignored; a bidi-invalid label is refused.
        {"https://www.korvi\xE2\x80\x8B.ir/", nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {"https://a\xD7\x90.ir/", nullptr, nullptr, nullptr},
        {"https://\xF0\x9F\x92\xA9.ir/", nullptr, "https://xn--ls8h.ir/", "xn--ls8h.ir"},
        {"https://ab--\xC3\xB1.ir/", nullptr, "https://xn--ab---jqa.ir/", "xn--ab---jqa.ir"},
        {"https://-\xC3\xB1.ir/", nullptr, "https://xn----rga.ir/", "xn----rga.ir"},
        {"https://\xE2\x98\x83\"0/", nullptr, "https://xn--\"0-esx/", "xn--\"0-esx"},
        // Punycode labels are checked, not copied.
        {"https://xn--n3h.ir/", nullptr, "https://xn--n3h.ir/", "xn--n3h.ir"},
        {"https://XN--ZCA.de/", nullptr, "https://xn--zca.de/", "xn--zca.de"},
        {"https://xn--/", nullptr, nullptr, nullptr},
        {"https://xn--n3hxn--zca/", nullptr, nullptr, nullptr},
        // Trailing dots are kept, so they make a different host.
        {"https://www.korvi.ir./", nullptr, "https://www.korvi.ir./", "www.korvi.ir."},
        {"https://www.korvi.ir../", nullptr, "https://www.korvi.ir../", "www.korvi.ir.."},
        // Non-special URLs keep an opaque host: no lower case, no IDNA.
        {"sc://\xC3\x91.Test/", nullptr, "sc://%C3%91.Test/", "%C3%91.Test"},
    };
    for (const auto& c : cases) expect_case(c);
}

TEST(UrlHostAgreement, NumericHostsAndPorts) {
    const Case cases[] = {
        {"http://0x7f.1/", nullptr, "http://127.0.0.1/", "127.0.0.1"},
        {"http://2130706433/", nullptr, "http://127.0.0.1/", "127.0.0.1"},
        {"http://0177.0.0.1/", nullptr, "http://127.0.0.1/", "127.0.0.1"},
        {"http://127.1/", nullptr, "http://127.0.0.1/", "127.0.0.1"},
        {"http://127.0.0.1./", nullptr, "http://127.0.0.1/", "127.0.0.1"},
        {"http://0x.0x.0/", nullptr, "http://0.0.0.0/", "0.0.0.0"},
        {"http://%30%78%37%66.1/", nullptr, "http://127.0.0.1/", "127.0.0.1"},
        {"http://4294967295/", nullptr, "http://255.255.255.255/", "255.255.255.255"},
        {"http://4294967296/", nullptr, nullptr, nullptr},
        {"http://99999999999999999999999/", nullptr, nullptr, nullptr},
        {"http://1.2.3.4.5/", nullptr, nullptr, nullptr},
        {"http://1.2.3.09/", nullptr, nullptr, nullptr},
        {"http://256.1.1.1/", nullptr, nullptr, nullptr},
        {"http://foo.0x1a/", nullptr, nullptr, nullptr},
        {"http://foo.1a/", nullptr, "http://foo.1a/", "foo.1a"},
        {"http://[0:0:0:0:0:0:0:1]/", nullptr, "http://[::1]/", "[::1]"},
        {"http://[1:0:0:2::3:0]/", nullptr, "http://[1::2:0:0:3:0]/", "[1::2:0:0:3:0]"},
        {"http://[1:0::0:1]/", nullptr, "http://[1::1]/", "[1::1]"},
        {"http://[::ffff:192.168.0.1]/", nullptr, "http://[::ffff:c0a8:1]/", "[::ffff:c0a8:1]"},
        {"http://[ABCD::]/", nullptr, "http://[abcd::]/", "[abcd::]"},
        {"http://[::1/", nullptr, nullptr, nullptr},
        {"http://[::1]x/", nullptr, nullptr, nullptr},
        {"http://[1::2::3]/", nullptr, nullptr, nullptr},
        {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, nullptr, nullptr},
        // Default ports are dropped, however they are written; others are kept.
        {"https://www.korvi.ir:443/", nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {"https://www.korvi.ir:00443/", nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {"wss://www.korvi.ir:443/", nullptr, "wss://www.korvi.ir/", "www.korvi.ir"},
        {"ws://WWW.korvi.ir:80/", nullptr, "ws://www.korvi.ir/", "www.korvi.ir"},
        {"ftp://www.korvi.ir:21/", nullptr, "ftp://www.korvi.ir/", "www.korvi.ir"},
        {"https://www.korvi.ir:80/", nullptr, "https://www.korvi.ir:80/", "www.korvi.ir:80"},
        {"https://www.korvi.ir:8443/", nullptr, "https://www.korvi.ir:8443/", "www.korvi.ir:8443"},
        {"https://www.korvi.ir:/", nullptr, "https://www.korvi.ir/", "www.korvi.ir"},
        {"https://www.korvi.ir:65536/", nullptr, nullptr, nullptr},
        {"https://www.korvi.ir:99999999999999999999/", nullptr, nullptr, nullptr},
        {"https://www.korvi.ir:4a/", nullptr, nullptr, nullptr},
        {"https://[::1]:443/", nullptr, "https://[::1]/", "[::1]"},
    };
    for (const auto& c : cases) expect_case(c);
}

TEST(UrlHostAgreement, FileUrlsAndDriveLetters) {
    const Case cases[] = {
        {"file:c:\\foo\\bar", nullptr, "file:///c:/foo/bar", ""},
        {"file://C|/x", nullptr, "file:///C:/x", ""},
        {"file:///C:/../..", nullptr, "file:///C:/", ""},
        {"file://localhost/etc", nullptr, "file:///etc", ""},
        {"file://LOCALHOST/etc", nullptr, "file:///etc", ""},
        {"file://server/share", nullptr, "file://server/share", "server"},
        {"..\\..\\x", "file:///C:/a/b", "file:///C:/x", ""},
        {"/d:/y", "file:///C:/a/b", "file:///d:/y", ""},
        {"/y", "file:///C:/a/b", "file:///C:/y", ""},
    };
    for (const auto& c : cases) expect_case(c);
}

TEST(UrlResolution, AgainstThePanelAddress) {
    const Case cases[] = {
        {"", kPanel, "https://www.korvi.ir/app/lantel?standalone=1", "www.korvi.ir"},
        {"?x=1", kPanel, "https://www.korvi.ir/app/lantel?x=1", "www.korvi.ir"},
        {"#frag", kPanel, "https://www.korvi.ir/app/lantel?standalone=1#frag", "www.korvi.ir"},
        {"../other", kPanel, "https://www.korvi.ir/other", "www.korvi.ir"},
        {"../../../../x", kPanel, "https://www.korvi.ir/x", "www.korvi.ir"},
        {"  /x  ", kPanel, "https://www.korvi.ir/x", "www.korvi.ir"},
        {"//evil.test/p", kPanel, "https://evil.test/p", "evil.test"},
        {"\\\\evil.test\\p", kPanel, "https://evil.test/p", "evil.test"},
        {"/\\evil.test", kPanel, "https://evil.test/", "evil.test"},
        {"http:evil.test", kPanel, "http://evil.test/", "evil.test"},
        {"b", "mailto:a", nullptr, nullptr},
        {"#x", "mailto:a", "mailto:a#x", ""},
    };
    for (const auto& c : cases) expect_case(c);
}

TEST(UrlPath, DotSegmentsAndEncoding) {
    const Case cases[] = {
        {"https://www.korvi.ir/app/%2e%2E/x/./%2e/y", nullptr, "https://www.korvi.ir/x/y",
         "www.korvi.ir"},
        {"https://www.korvi.ir/a/b/..", nullptr, "https://www.korvi.ir/a/", "www.korvi.ir"},
        {"https://www.korvi.ir/a/.%2E/b", nullptr, "https://www.korvi.ir/b", "www.korvi.ir"},
        {"https://www.korvi.ir/a/...", nullptr, "https://www.korvi.ir/a/...", "www.korvi.ir"},
        {"https://www.korvi.ir/ a\"<>`{}^?q='\"#f`", nullptr,
         "https://www.korvi.ir/%20a%22%3C%3E%60%7B%7D%5E?q=%27%22#f%60", "www.korvi.ir"},
        {"sc://h/?q='", nullptr, "sc://h/?q='", "h"},
        {"web+demo:/.//not-a-host/", nullptr, "web+demo:/.//not-a-host/", ""},
    };
    for (const auto& c : cases) expect_case(c);
}

TEST(UrlComponents, ViewsOfOneAddress) {
    auto url = parse_url("HTTPS://us%65r:p@ss@WWW.KORVI.IR:8443/a/./b/../c?x=1&y#frag");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->username, "us%65r");
    EXPECT_EQ(url->password, "p%40ss");
    EXPECT_EQ(url->host, "www.korvi.ir");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->pathname(), "/a/c");
    EXPECT_EQ(url->search(), "?x=1&y");
    EXPECT_EQ(url->hash(), "#frag");
    EXPECT_EQ(url->origin(), "https://www.korvi.ir:8443");
    EXPECT_EQ(url->host_with_port(), "www.korvi.ir:8443");
    EXPECT_TRUE(url->is_special());

    // An empty query or fragment is still part of the address, but not of search and hash.
    auto empty = parse_url("https://www.korvi.ir/?#");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->href(), "https://www.korvi.ir/?#");
    EXPECT_EQ(empty->search(), "");
    EXPECT_EQ(empty->hash(), "");
    EXPECT_EQ(empty->query, "");
    EXPECT_EQ(empty->fragment, "");

    auto mail = parse_url("mailto:User@Example.COM?subject=hi");
    ASSERT_TRUE(mail);
    EXPECT_FALSE(mail->host);
    EXPECT_EQ(mail->opaque_path, "User@Example.COM");
    EXPECT_EQ(mail->origin(), "null");
    EXPECT_FALSE(mail->is_special());
}

TEST(UrlOrigin, TupleOriginsAndOpaqueOnes) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.korvi.ir:443/app", "https://www.korvi.ir"},
        {"http://[::1]:8080/", "http://[::1]:8080"},
        {"wss://a.b/", "wss://a.b"},
        {"ftp://a.b:2121/", "ftp://a.b:2121"},
        {"blob:https://www.korvi.ir/uuid", "https://www.korvi.ir"},
        {"blob:ftp://a.b/uuid", "null"},
        {"file:///etc/passwd", "null"},
        {"about:blank", "null"},
        {"data:text/html,x", "null"},
        {"javascript:alert(1)", "null"},
    };
    for (const auto& [input, origin] : cases) {
        auto url = parse_url(input);
        ASSERT_TRUE(url) << input;
        EXPECT_EQ(url->origin(), origin) << input;
    }
}

// Bytes that are not UTF-8 become U+FFFD, which is then percent-encoded where the component
// allows it and refused in a domain.
TEST(UrlBytes, InvalidUtf8IsReplacedNotPassedOn) {
    const Case cases[] = {
        {"https://www.korvi.ir/\xFF\xFE", nullptr, "https://www.korvi.ir/%EF%BF%BD%EF%BF%BD",
         "www.korvi.ir"},
        {"https://www.korvi.ir/?\xC3", nullptr, "https://www.korvi.ir/?%EF%BF%BD", "www.korvi.ir"},
        {"https://www.korvi.ir/#\xED\xA0\x80", nullptr,
         "https://www.korvi.ir/#%EF%BF%BD%EF%BF%BD%EF%BF%BD", "www.korvi.ir"},
        {"https://www.korvi.ir/\xE2\x82", nullptr, "https://www.korvi.ir/%EF%BF%BD",
         "www.korvi.ir"},
        {"https://www.korvi.ir/\xF0\x9F\x92", nullptr, "https://www.korvi.ir/%EF%BF%BD",
         "www.korvi.ir"},
        {"https://\xFF.ir/", nullptr, nullptr, nullptr},
        {"https://%FF.ir/", nullptr, nullptr, nullptr},
        {"https://www.korvi.ir%C3/", nullptr, nullptr, nullptr},
        {"sc://\xFF/", nullptr, "sc://%EF%BF%BD/", "%EF%BF%BD"},
        {"\xC0\xAFhttps://www.korvi.ir/", nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) expect_case(c);
}

}  // namespace

/*
 * Checks the address helpers of shared sign-in: percent-encoding of a single component, reducing
 * an address to a path that begins with exactly one slash, and building the hand-off address that
 * carries a ticket and a next path.
 */
#include "shared_signin/url.hpp"

#include <gtest/gtest.h>

#include "korvi/build_settings.hpp"

namespace korvi::shared_signin {
namespace {

TEST(PercentEncodeComponent, KeepsOnlyUnreservedBytes) {
    EXPECT_EQ(percent_encode_component("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(percent_encode_component("/?&= +%#"), "%2F%3F%26%3D%20%2B%25%23");
    EXPECT_EQ(percent_encode_component("\xc3\xa9\n"), "%C3%A9%0A");
    // The explicit length keeps the zero byte; built from the bare literal, the string would be
    // empty and repeat the case below.
    EXPECT_EQ(percent_encode_component(std::string("\0", 1)), "%00");
    EXPECT_EQ(percent_encode_component(""), "");
}

TEST(SameSitePath, AlwaysOneLeadingSlash) {
    struct Case {
        const char* address;
        const char* path;
    };
    // A path starting with two slashes would be read by a browser as another host, so "//evil/x"
    // has to come back as "/evil/x". Slashes later in the path or query stay as they are.
    const Case cases[] = {
        {"https://www.korvi.ir/app/x?y=1#z", "/app/x?y=1#z"},
        {"https://www.korvi.ir", "/"},
        {"https://www.korvi.ir?q=1", "/?q=1"},
        {"https://www.korvi.ir#f", "/#f"},
        {"//evil/x", "/evil/x"},
        {"https:////x", "/x"},
        {"https:///x", "/x"},
        {"  https://www.korvi.ir/app/lantel/settings?a=b \n", "/app/lantel/settings?a=b"},
        {"\u3000https://h/p\u00a0", "/p"},
        {"https://h/a://b/c", "/a://b/c"},
        {"mailto:someone", "/"},
        {"", "/"},
        {"///", "/"},
        {"https://h/p?next=//evil", "/p?next=//evil"},
    };
    for (auto [address, path] : cases) EXPECT_EQ(same_site_path(address), path) << address;
}

TEST(SessionHandoffUrl, EncodesTicketAndNextPath) {
    EXPECT_EQ(
        session_handoff_url("t/k=1&x", "/app/lantel?standalone=1&sv=1.0.0.12"),
        std::string(SIGNIN_ORIGIN) +
            "/api/sso/"
            "session?ticket=t%2Fk%3D1%26x&next=%2Fapp%2Flantel%3Fstandalone%3D1%26sv%3D1.0.0.12");
    // The optional third argument takes the place of SIGNIN_ORIGIN, port included.
    EXPECT_EQ(session_handoff_url("abc", "/", "https://127.0.0.1:8443"),
              "https://127.0.0.1:8443/api/sso/session?ticket=abc&next=%2F");
    EXPECT_EQ(SIGNIN_ORIGIN, "https://" + std::string(korvi::build::kWebHost));
}

}  // namespace
}  // namespace korvi::shared_signin

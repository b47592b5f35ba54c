#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "main/setup.hpp"
#include "main/web_permissions.hpp"

namespace korvi::shell {
namespace {

TEST(PermissionPolicy, GrantsLocationAndMediaToTheStartHostOnly) {
    const std::optional<std::string> host = "www.korvi.ir";
    struct Case {
        const char* page;
        bool location_and_media;
    };
    const Case cases[] = {
        {"https://www.korvi.ir/app/lantel", true},
        {"HTTPS://WWW.KORVI.IR/app/lantel", true},  // the parser lower-cases the host
        {"http://www.korvi.ir/app/lantel", true},   // only the host is compared
        {"https://www.korvi.ir:8443/", true},
        {"https://sub.www.korvi.ir/", false},
        {"https://korvi.ir/", false},
        {"https://other.test/", false},
        {"about:blank", false},
        {"data:text/html,hi", false},
        {"not an address", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        const char* page = c.page ? c.page : "(no address)";
        EXPECT_EQ(permission_granted(c.page, host, PermissionKind::geolocation),
                  c.location_and_media)
            << page;
        EXPECT_EQ(permission_granted(c.page, host, PermissionKind::user_media),
                  c.location_and_media)
            << page;
        EXPECT_FALSE(permission_granted(c.page, host, PermissionKind::other)) << page;
    }
}

TEST(PermissionPolicy, NoStartHostRefusesEverything) {
    for (auto kind : {PermissionKind::geolocation, PermissionKind::user_media}) {
        EXPECT_FALSE(permission_granted("https://www.korvi.ir/", std::nullopt, kind));
    }
    EXPECT_EQ(permission_start_host("https://WWW.korvi.ir:8443/app/lantel"), "www.korvi.ir");
    EXPECT_EQ(permission_start_host("http-not-an-address"), std::nullopt);
    EXPECT_EQ(permission_start_host("httpfoo:opaque"), std::nullopt);  // parses, no host
}

}  // namespace
}  // namespace korvi::shell

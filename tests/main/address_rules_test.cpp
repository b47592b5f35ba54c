// The address rules of start-up, the main window's load target and the panel windows.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "main/load_target.hpp"
#include "main/panel_address.hpp"
#include "main/start_address.hpp"

namespace korvi::shell {
namespace {

const std::string kStart(START_URL);

TEST(StartAddress, AcceptsOnlyAnHttpsFirstArgumentOnTheStartHost) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"korvi-lantel"}, kStart},
        {{}, kStart},
        {{"korvi-lantel", "https://www.korvi.ir:8443/other/path?x=1#f"},
         "https://www.korvi.ir:8443/other/path?x=1#f"},
        {{"korvi-lantel", "https://WWW.KORVI.IR/app/lantel"}, "https://WWW.KORVI.IR/app/lantel"},
        {{"korvi-lantel", "HTTPS://www.korvi.ir/app/lantel"}, "HTTPS://www.korvi.ir/app/lantel"},
        {{"korvi-lantel", "https://user:pw@www.korvi.ir/"}, "https://user:pw@www.korvi.ir/"},
        {{"korvi-lantel", "https://www.korvi.ir./app"}, kStart},  // a trailing dot is another host
        {{"korvi-lantel", "http://www.korvi.ir/app/lantel"}, kStart},
        {{"korvi-lantel", "https://sub.www.korvi.ir/app/lantel"}, kStart},
        {{"korvi-lantel", "https://korvi.ir/app/lantel"}, kStart},
        {{"korvi-lantel", "https://other.test/app/lantel"}, kStart},
        {{"korvi-lantel", "https://www.korvi.ir.other.test/"}, kStart},
        {{"korvi-lantel", "lantel"}, kStart},
        {{"korvi-lantel", "/app/lantel"}, kStart},
        {{"korvi-lantel", ""}, kStart},
        {{"korvi-lantel", "--korvi-signout=yes"}, kStart},
        {{"korvi-lantel", "https://www.korvi.ir/\xff"}, kStart},  // not text
        {{"korvi-lantel", "word", "https://www.korvi.ir/second"}, kStart},
    };
    for (const auto& [args, expected] : cases) {
        EXPECT_EQ(choose_start_address(args), expected) << (args.size() > 1 ? args[1] : "none");
    }
}

TEST(LoadTarget, WebAddressesAreParsedAndAnythingElseOpensTheStubPage) {
    // Every form the start-address rule accepts opens the address itself.
    const std::pair<const char*, const char*> external[] = {
        {"https://www.korvi.ir/app/lantel?standalone=1",
         "https://www.korvi.ir/app/lantel?standalone=1"},
        {"https://WWW.korvi.ir", "https://www.korvi.ir/"},
        {"HTTPS://www.korvi.ir/app/lantel", "https://www.korvi.ir/app/lantel"},
        {"Https://www.korvi.ir/app/lantel", "https://www.korvi.ir/app/lantel"},
        {" https://www.korvi.ir/app/lantel", "https://www.korvi.ir/app/lantel"},
        {"http://www.korvi.ir/x", "http://www.korvi.ir/x"},
    };
    for (const auto& [address, href] : external) {
        auto target = choose_load_target(address);
        ASSERT_TRUE(target.has_value()) << address;
        ASSERT_TRUE(std::holds_alternative<fw::ExternalUrl>(*target)) << address;
        EXPECT_EQ(std::get<fw::ExternalUrl>(*target).href, href);
        EXPECT_TRUE(is_web_address(address)) << address;
    }

    for (const char* address : {"", "htt", "ftp://x/", "HTTP", "httpfoo:opaque"}) {
        auto asset = choose_load_target(address);
        ASSERT_TRUE(asset.has_value()) << address;
        ASSERT_TRUE(std::holds_alternative<fw::AppAsset>(*asset)) << address;
        EXPECT_EQ(std::get<fw::AppAsset>(*asset).path, "index.html");
        EXPECT_FALSE(is_web_address(address)) << address;
    }

    for (const char* address : {"httpx", "http", "https://"}) {
        auto refused = choose_load_target(address);
        ASSERT_FALSE(refused.has_value()) << address;
        EXPECT_EQ(refused.error(), "invalid start address");
    }
}

struct PanelCase {
    std::string url;
    std::string open_window;      // answer of korvi_open_window's rule
    std::string open_app_window;  // answer of korvi_open_app_window's rule
};

std::string outcome(const std::expected<std::string, std::string>& result) {
    return result ? "ok " + *result : result.error();
}

TEST(PanelAddress, RefusesWithEachCommandsOwnMessages) {
    const PanelCase cases[] = {
        {"https://www.korvi.ir/app/battle?x=1", "ok https://www.korvi.ir/app/battle?x=1",
         "ok https://www.korvi.ir/app/battle?x=1"},
        {"HTTPS://WWW.Korvi.IR:443/app/x", "ok https://www.korvi.ir/app/x",
         "ok https://www.korvi.ir/app/x"},
        {"https://www.korvi.ir:8443/a", "ok https://www.korvi.ir:8443/a",
         "ok https://www.korvi.ir:8443/a"},
        {"http://www.korvi.ir/app/x", "korvi_open_window: foreign host refused",
         "foreign host refused"},
        {"https://other.test/app/x", "korvi_open_window: foreign host refused",
         "foreign host refused"},
        {"https://sub.www.korvi.ir/app/x", "korvi_open_window: foreign host refused",
         "foreign host refused"},
        {"mailto:someone@www.korvi.ir", "korvi_open_window: foreign host refused",
         "foreign host refused"},
        {"/app/x", "korvi_open_window: bad address", "bad address"},
        {"", "korvi_open_window: bad address", "bad address"},
        {"https://", "korvi_open_window: bad address", "bad address"},
    };
    for (const PanelCase& c : cases) {
        EXPECT_EQ(outcome(panel_address(c.url, kOpenWindowMessages)), c.open_window) << c.url;
        EXPECT_EQ(outcome(panel_address(c.url, kOpenAppWindowMessages)), c.open_app_window)
            << c.url;
    }
}

// The built-in start address is judged first: when it does not parse, no address passes,
// whatever the page sent; one without a host admits nothing either.
TEST(PanelAddress, AStartAddressThatDoesNotParseIsTheFirstMessage) {
    const struct {
        std::string start, url, open_window, open_app_window;
    } cases[] = {
        {"no address", "https://www.korvi.ir/app/x", "korvi_open_window: no panel address",
         "korvi_open_app_window: no panel address"},
        {"https://", "/app/x", "korvi_open_window: no panel address",
         "korvi_open_app_window: no panel address"},
        {"mailto:panel", "https://www.korvi.ir/app/x", "korvi_open_window: foreign host refused",
         "foreign host refused"},
        {"https://WWW.korvi.ir:8443/other", "https://www.korvi.ir/app/x",
         "ok https://www.korvi.ir/app/x", "ok https://www.korvi.ir/app/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(panel_address_against(c.start, c.url, kOpenWindowMessages)),
                  c.open_window)
            << c.start << " " << c.url;
        EXPECT_EQ(outcome(panel_address_against(c.start, c.url, kOpenAppWindowMessages)),
                  c.open_app_window)
            << c.start << " " << c.url;
    }
}

}  // namespace
}  // namespace korvi::shell

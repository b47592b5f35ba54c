#include "main/own_page.hpp"

#include <gtest/gtest.h>

#include <string>

namespace korvi::shell {
namespace {

TEST(OwnPage, OnlyTheMainWindowOnAnHttpsPageOfTheStartHost) {
    struct Case {
        std::string label;
        std::expected<std::string, std::string> address;
        bool own;
    };
    const Case cases[] = {
        {"main", "https://www.korvi.ir/app/lantel?standalone=1&sv=1.0.0.12", true},
        {"main", "https://www.korvi.ir/any/path?q#frag", true},
        {"main", "https://www.korvi.ir:8443/app/lantel", true},
        {"main", "HTTPS://WWW.KORVI.IR/app/lantel", true},
        {"main", "https://user@www.korvi.ir/", true},
        {"main", "http://www.korvi.ir/app/lantel", false},
        {"main", "https://sub.www.korvi.ir/app/lantel", false},
        {"main", "https://mivo.korvi.ir/app/lantel", false},
        {"main", "https://korvi.ir/app/lantel", false},
        {"main", "about:blank", false},
        {"main", "", false},
        {"main", std::unexpected(std::string("window is gone")), false},
        {"Main", "https://www.korvi.ir/app/lantel", false},
        {"main-2", "https://www.korvi.ir/app/lantel", false},
        {"korvi-game", "https://www.korvi.ir/app/lantel", false},
        {"korvi-battle-1", "https://www.korvi.ir/app/lantel", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_own_page_address(c.label, c.address), c.own)
            << c.label << " " << c.address.value_or("(unreadable)");
    }
}

}  // namespace
}  // namespace korvi::shell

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
        EXPECT_EQ(is_own_page_address(c.label, c.address, "https://www.korvi.ir"), c.own)
            << c.label << " " << c.address.value_or("(unreadable)");
    }
}

TEST(OwnPage, TheCallingFrameMustBeOnTheStartHostToo) {
    // The main window shows the own page; the call comes from a frame with this origin.
    struct Case {
        std::string frame_origin;
        bool own;
    };
    const Case cases[] = {
        {"https://www.korvi.ir", true},
        {"https://www.korvi.ir:8443", true},
        {"https://WWW.korvi.ir", true},
        {"https://sub.korvi.ir", false},
        {"https://mivo.korvi.ir", false},
        {"https://korvi.ir", false},
        {"https://sub.www.korvi.ir", false},
        {"http://www.korvi.ir", false},
        {"korvi-asset://localhost", false},
        {"null", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_own_page_address("main", "https://www.korvi.ir/app/lantel", c.frame_origin),
                  c.own)
            << c.frame_origin;
    }
}

}  // namespace
}  // namespace korvi::shell

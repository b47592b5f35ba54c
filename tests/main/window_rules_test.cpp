// Labels and sizes of the windows the page opens or resizes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "main/window_bounds.hpp"

namespace korvi::shell {
namespace {

TEST(PanelWindowLabel, KeepsUpTo48AllowedCharacters) {
    const std::string sixty = std::string(30, 'a') + std::string(30, 'B');
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, "korvi-game"},
        {"", "korvi-game"},
        {"#!?. ()", "korvi-game"},
        {"Game #1 (test)", "Game1test"},
        {"korvi-battle-7", "korvi-battle-7"},
        {"private_room", "private_room"},
        {"main", "main"},
        {"بازی-1", "-1"},  // non-ASCII letters are dropped, not replaced
        {"tab\tnew\nline", "tabnewline"},
        {sixty, sixty.substr(0, 48)},
        {"!" + sixty, sixty.substr(0, 48)},  // dropped characters do not count
    };
    for (const auto& [requested, label] : cases) {
        EXPECT_EQ(panel_window_label(requested), label) << requested.value_or("(absent)");
    }
}

struct SizeCase {
    std::optional<double> width, height;
    double resized_width, resized_height;  // korvi_window_ctl size
    double new_width, new_height;          // a new panel window
};

TEST(WindowSize, DefaultsAndBoundsDifferForResizeAndNewWindows) {
    const SizeCase cases[] = {
        {std::nullopt, std::nullopt, 1280, 800, 1280, 800},
        {100, std::nullopt, 320, 800, 480, 800},
        {std::nullopt, 10000, 1280, 4320, 1280, 4320},
        {200, 200, 320, 240, 480, 360},
        {400, 300, 400, 300, 480, 360},
        {1024.5, 768.25, 1024.5, 768.25, 1024.5, 768.25},
        {99999, -5, 7680, 240, 7680, 360},
        {7680, 4320, 7680, 4320, 7680, 4320},
        {1e300, -1e300, 7680, 240, 7680, 360},
    };
    for (const SizeCase& c : cases) {
        LogicalSize resized = bounded_size(c.width, c.height, kResizeBounds);
        LogicalSize opened = bounded_size(c.width, c.height, kNewWindowBounds);
        EXPECT_EQ(resized.width, c.resized_width);
        EXPECT_EQ(resized.height, c.resized_height);
        EXPECT_EQ(opened.width, c.new_width);
        EXPECT_EQ(opened.height, c.new_height);
    }
}

}  // namespace
}  // namespace korvi::shell

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/own_page.hpp"
#include "main/window_commands.hpp"
#include "tests/main/recording_window.hpp"

namespace korvi::shell {
namespace {

using testing::RecordingWindow;
using Ops = std::vector<std::string>;

std::string answer_text(const fw::CommandResult& result) {
    return result ? result->json : "failure: " + result.error();
}

TEST(WindowCtl, EachOperationWordRunsItsStepsInOrder) {
    struct Case {
        std::string op;
        std::optional<double> width, height;
        Ops operations;
    };
    const Case cases[] = {
        {"size",
         std::nullopt,
         std::nullopt,
         {"fullscreen off", "unmaximize", "size 1280x800", "center"}},
        {"size", 100, 10000, {"fullscreen off", "unmaximize", "size 320x4320", "center"}},
        {"size", 1000.5, 700, {"fullscreen off", "unmaximize", "size 1000.5x700", "center"}},
        {"close", 500, 500, {"close"}},
        {"front", std::nullopt, std::nullopt, {"show", "focus"}},
        {"framed", std::nullopt, std::nullopt, {"decorations on"}},
        {"frameless", std::nullopt, std::nullopt, {"decorations off"}},
        {"maximize", std::nullopt, std::nullopt, {"maximize"}},
        {"fullscreen", std::nullopt, std::nullopt, {"fullscreen on"}},
    };
    for (const Case& c : cases) {
        RecordingWindow window("main");
        EXPECT_EQ(answer_text(window_ctl(window, c.op, c.width, c.height)), "null") << c.op;
        EXPECT_EQ(window.operations, c.operations) << c.op;
    }
}

TEST(WindowCtl, UnknownWordsTouchNothing) {
    for (const char* op : {"Size", "frame", "maximise", "", "size ", "FULLSCREEN"}) {
        RecordingWindow window("main");
        EXPECT_EQ(answer_text(window_ctl(window, op, 800, 600)),
                  "failure: korvi_window_ctl: unknown op")
            << op;
        EXPECT_TRUE(window.operations.empty()) << op;
    }
}

TEST(WindowCtl, OnlyTheCountingStepDecidesTheAnswer) {
    {
        // Leaving fullscreen, unmaximising and centring may fail unnoticed.
        RecordingWindow window("main");
        window.failures = {{"fullscreen", "no"}, {"unmaximize", "no"}, {"center", "no"}};
        EXPECT_EQ(answer_text(window_ctl(window, "size", 800, 600)), "null");
    }
    {
        // A failed resize skips centring and is the answer.
        RecordingWindow window("main");
        window.failures = {{"size", "window is gone"}};
        EXPECT_EQ(answer_text(window_ctl(window, "size", 800, 600)), "failure: window is gone");
        EXPECT_EQ(window.operations, (Ops{"fullscreen off", "unmaximize", "size 800x600"}));
    }
    {
        // "front" answers the focus error although the window was shown.
        RecordingWindow window("main");
        window.failures = {{"focus", "cannot focus"}, {"show", "ignored"}};
        EXPECT_EQ(answer_text(window_ctl(window, "front", {}, {})), "failure: cannot focus");
        EXPECT_EQ(window.operations, (Ops{"show", "focus"}));
    }
    {
        RecordingWindow window("main");
        window.failures = {{"close", "already closed"}};
        EXPECT_EQ(answer_text(window_ctl(window, "close", {}, {})), "failure: already closed");
    }
}

// The origin of a frame on the platform's web host.
constexpr std::string_view kOwnFrame = "https://www.korvi.ir";

TEST(GateCommands, ShowTheOwnPageAndRefuseEveryOtherPage) {
    RecordingWindow own("main", "https://www.korvi.ir/app/lantel");
    EXPECT_EQ(answer_text(gate_show_window(own, kOwnFrame)), "null");
    EXPECT_EQ(answer_text(app_ready(own, kOwnFrame)), "null");
    EXPECT_EQ(own.operations, (Ops{"show"}));

    RecordingWindow failing("main", "https://www.korvi.ir/app/lantel");
    failing.failures = {{"show", "window is gone"}};
    EXPECT_EQ(answer_text(gate_show_window(failing, kOwnFrame)), "failure: window is gone");

    RecordingWindow panel("korvi-battle-1", "https://www.korvi.ir/app/lantel");
    RecordingWindow foreign("main", "https://mivo.korvi.ir/app/lantel");
    for (RecordingWindow* window : {&panel, &foreign}) {
        EXPECT_EQ(answer_text(gate_show_window(*window, kOwnFrame)),
                  "failure: gate: not the application's own page");
        EXPECT_EQ(answer_text(app_ready(*window, kOwnFrame)),
                  "failure: ready: not the application's own page");
        EXPECT_TRUE(window->operations.empty());
    }
    // A sub-domain iframe inside the own page.
    RecordingWindow framed("main", "https://www.korvi.ir/app/lantel");
    EXPECT_EQ(answer_text(gate_show_window(framed, "https://sub.korvi.ir")),
              "failure: gate: not the application's own page");
    EXPECT_EQ(answer_text(app_ready(framed, "https://sub.korvi.ir")),
              "failure: ready: not the application's own page");
    EXPECT_TRUE(framed.operations.empty());
}

}  // namespace
}  // namespace korvi::shell

#include "main/dispatcher.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/command_table.hpp"
#include "tests/main/recording_app.hpp"
#include "tests/main/recording_window.hpp"
#include "tests/main/test_call.hpp"

namespace korvi::shell {
namespace {

using testing::RecordingApp;
using testing::RecordingWindow;
using testing::TestCall;
using Keys = std::vector<std::string>;

TEST(CommandTable, HoldsTheShellsOwnCommandsAndWhereEachRuns) {
    const std::pair<const char*, Runs> expected[] = {
        {"tts_stop", Runs::at_once},
        {"tts_speak", Runs::at_once},
        {"tts_available", Runs::at_once},
        {"korvi_gate_open", Runs::at_once},
        {"korvi_gate_show", Runs::at_once},
        {"korvi_app_ready", Runs::at_once},
        {"korvi_window_ctl", Runs::task},
        {"korvi_open_window", Runs::task},
        {"korvi_open_app_window", Runs::at_once},
        {"korvi_signin_state", Runs::at_once},
        {"korvi_signin_mint", Runs::task},
        {"korvi_signin_share", Runs::task},
        {"korvi_signin_forget", Runs::task},
        {"korvi_signin_forget_here", Runs::task},
        {"korvi_update_begin", Runs::at_once},
        {"korvi_update_chunk", Runs::at_once},
        {"korvi_update_install", Runs::at_once},
        {"korvi_dorvan_begin", Runs::at_once},
        {"korvi_dorvan_chunk", Runs::at_once},
        {"korvi_dorvan_cancel", Runs::at_once},
        {"korvi_dorvan_install", Runs::task},
        {"korvi_dorvan_installed", Runs::task},
        {"korvi_dorvan_launch", Runs::at_once},
        {"korvi_rd_start", Runs::task},
        {"korvi_rd_set_password", Runs::task},
        {"korvi_rd_new_password", Runs::task},
        {"korvi_rd_info", Runs::task},
    };
    auto table = command_table();
    ASSERT_EQ(table.size(), std::size(expected));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].name, expected[i].first);
        EXPECT_EQ(table[i].runs, expected[i].second) << expected[i].first;
        EXPECT_NE(table[i].run, nullptr) << expected[i].first;
        EXPECT_EQ(find_command(expected[i].first), &table[i]);
    }
}

TEST(Dispatcher, MatchesNamesExactlyAndLeavesOthersToTheFramework) {
    for (const char* name : {"mivo_devtools", "mivo_private_window", "mivo_set_options", "TTS_STOP",
                             "tts_stop ", " tts_stop", "tts_sto", "tts_stopx", "korvi_gate",
                             "Korvi_gate_open", "plugin:app|version", ""}) {
        auto call = TestCall::json(name, "{}");
        EXPECT_FALSE(dispatch_command(call)) << name;
        EXPECT_EQ(call->replies(), 0) << name;
        EXPECT_TRUE(call->asked_for().empty()) << name;
    }
}

TEST(Dispatcher, TakesArgumentsInTableOrderAndAnswersTheFirstFailure) {
    struct Case {
        std::string command, body;
        Keys asked;
        std::string answer;
    };
    auto main_window = std::make_shared<RecordingWindow>("main", "https://www.korvi.ir/app/lantel");
    const Case cases[] = {
        {"korvi_open_app_window",
         "{}",
         {"url"},
         "failure invalid args `url` for command `korvi_open_app_window`: command "
         "korvi_open_app_window missing required key url"},
        {"korvi_open_app_window",
         R"({"url":"http://www.korvi.ir/"})",
         {"url"},
         "failure foreign host refused"},
        {"korvi_open_app_window", R"({"url":"/app/x"})", {"url"}, "failure bad address"},
        {"korvi_window_ctl", R"({"op":"nope","width":"wide"})", {"window", "op", "width"}, ""},
        {"korvi_window_ctl",
         R"({"op":"nope","width":null,"height":3})",
         {"window", "op", "width", "height"},
         "failure korvi_window_ctl: unknown op"},
        {"korvi_window_ctl",
         R"({"width":1})",
         {"window", "op"},
         "failure invalid args `op` for command `korvi_window_ctl`: command korvi_window_ctl "
         "missing required key op"},
        {"korvi_open_window",
         R"({"url":"https://www.korvi.ir/","title":7})",
         {"app", "url", "width", "height", "label", "title"},
         ""},
        {"korvi_open_window",
         R"({"url":"https://other.test/","label":"x"})",
         {"app", "url", "width", "height", "label", "title"},
         "failure korvi_open_window: foreign host refused"},
        {"tts_speak",
         R"({"rate":"fast"})",
         {"text"},
         "failure invalid args `text` for command `tts_speak`: command tts_speak missing "
         "required key text"},
        {"tts_speak", R"({"text":"salam","rate":"fast"})", {"text", "lang", "rate"}, ""},
        {"korvi_gate_open", "{}", {"window", "origin"}, "value null"},
        {"korvi_app_ready", "[]", {"window", "origin"}, "value null"},
    };
    RecordingApp app;
    for (const Case& c : cases) {
        auto call = std::make_shared<TestCall>(c.command, fw::CallArguments::from_json(c.body),
                                               main_window, &app);
        ASSERT_TRUE(dispatch_command(call)) << c.command;
        std::string answer = call->answer();
        EXPECT_EQ(call->asked_for(), c.asked) << c.command << " " << c.body;
        if (c.answer.empty()) {
            // The reader's own wording of a type mismatch, for the last key asked.
            EXPECT_TRUE(answer.starts_with("failure invalid args `" + c.asked.back() +
                                           "` for command `" + c.command + "`: "))
                << answer;
        } else {
            EXPECT_EQ(answer, c.answer) << c.command << " " << c.body;
        }
    }
    EXPECT_TRUE(app.built.empty());
}

TEST(Dispatcher, ARawBytePayloadFailsOnTheFirstKeyedArgument) {
    auto window = std::make_shared<RecordingWindow>("main", "https://www.korvi.ir/");
    auto speak =
        std::make_shared<TestCall>("tts_speak", fw::CallArguments::from_bytes("xyz"), window);
    ASSERT_TRUE(dispatch_command(speak));
    EXPECT_EQ(speak->answer(),
              "failure invalid args `text` for command `tts_speak`: command tts_speak expected "
              "a value for key text but the IPC call used a bytes payload");

    // A command without keyed arguments works whatever the body.
    auto ready =
        std::make_shared<TestCall>("korvi_app_ready", fw::CallArguments::from_bytes("xyz"), window);
    ASSERT_TRUE(dispatch_command(ready));
    EXPECT_EQ(ready->answer(), "value null");
}

TEST(Dispatcher, GuardedCommandsJudgeTheCallingFrame) {
    // The main window shows the own page; the calls come from a sub-domain iframe in it.
    auto window = std::make_shared<RecordingWindow>("main", "https://www.korvi.ir/app/lantel");
    const std::pair<const char*, const char*> cases[] = {
        {"korvi_gate_open", "failure gate: not the application's own page"},
        {"korvi_gate_show", "failure gate: not the application's own page"},
        {"korvi_app_ready", "failure ready: not the application's own page"},
        {"korvi_signin_state", "failure no"},
        {"korvi_signin_mint", "failure no"},
        {"korvi_signin_share", "failure no"},
        {"korvi_signin_forget_here", "failure no"},
    };
    for (const auto& [command, refusal] : cases) {
        auto call = std::make_shared<TestCall>(
            command, fw::CallArguments::from_json(R"({"access":"a","ticket":"t"})"), window);
        call->frame_origin = "https://sub.korvi.ir";
        ASSERT_TRUE(dispatch_command(call));
        EXPECT_EQ(call->answer(), refusal) << command;
    }
    EXPECT_TRUE(window->operations.empty());
}

TEST(Dispatcher, TaskCommandsAnswerFromTheRunTime) {
    // The window records its operations; the task answers once they have returned.
    auto window = std::make_shared<RecordingWindow>("korvi-battle-1");
    auto call = std::make_shared<TestCall>(
        "korvi_window_ctl", fw::CallArguments::from_json(R"({"op":"size","width":100})"), window);
    ASSERT_TRUE(dispatch_command(call));
    EXPECT_EQ(call->answer(), "value null");
    EXPECT_EQ(window->operations, (Keys{"fullscreen off", "unmaximize", "size 320x800", "center"}));

    auto gate =
        std::make_shared<TestCall>("korvi_gate_show", fw::CallArguments::from_json("{}"), window);
    ASSERT_TRUE(dispatch_command(gate));
    // At-once commands have answered when the dispatcher returns.
    EXPECT_TRUE(gate->answered_now());
    EXPECT_EQ(gate->answer(), "failure gate: not the application's own page");
}

}  // namespace
}  // namespace korvi::shell

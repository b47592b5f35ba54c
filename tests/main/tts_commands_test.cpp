#include "main/tts_commands.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/remote/program_fixture.hpp"

namespace korvi::shell {
namespace {

namespace fs = std::filesystem;
using korvi::testing::PathOverride;
using korvi::testing::RecordingProgram;
using korvi::testing::TempDir;
using Runs = std::vector<std::vector<std::string>>;

std::string answer_text(const fw::CommandResult& result) {
    return result ? result->json : "failure: " + result.error();
}

std::string repeat(std::string_view unit, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += unit;
    return text;
}

// PATH holds only `which` and, once installed, a recording spd-say.
class TtsCommands : public ::testing::Test {
  protected:
    TtsCommands()
        : speech_bin_(scratch_.path() / "speech"),
          tools_bin_(scratch_.path() / "tools"),
          log_(scratch_.path() / "spd-say.log"),
          path_(speech_bin_.string() + ":" + tools_bin_.string()) {
        fs::create_directories(speech_bin_);
        fs::create_directories(tools_bin_);
        fs::create_symlink("/usr/bin/which", tools_bin_ / "which");
    }

    RecordingProgram install_spd_say() { return RecordingProgram(speech_bin_ / "spd-say", log_); }
    void remove_spd_say() { fs::remove(speech_bin_ / "spd-say"); }

    // Speaks, then waits for the stop run and the speaking run.
    Runs speak_and_wait(std::string_view text, std::optional<std::string_view> lang,
                        std::optional<float> rate) {
        RecordingProgram spd_say = install_spd_say();
        const std::size_t before = spd_say.runs().size();
        EXPECT_EQ(answer_text(tts_speak(text, lang, rate)), "null");
        Runs runs = spd_say.wait_for_runs(before + 2);
        return Runs(runs.begin() + static_cast<std::ptrdiff_t>(before), runs.end());
    }

    TempDir scratch_;
    fs::path speech_bin_;
    fs::path tools_bin_;
    fs::path log_;
    PathOverride path_;
};

TEST_F(TtsCommands, SpeakStopsFirstThenSpeaksWithTheTextAfterDoubleDash) {
    EXPECT_EQ(speak_and_wait("hello", std::nullopt, std::nullopt),
              (Runs{{"-C"}, {"-r", "0", "--", "hello"}}));
}

TEST_F(TtsCommands, SpeakArgumentsInOrder) {
    const struct {
        std::string text;
        std::optional<std::string_view> lang;
        std::optional<float> rate;
        std::vector<std::string> args;
    } cases[] = {
        {"salam", "fa-IR", 1.0f, {"-r", "0", "-l", "fa", "--", "salam"}},
        {"hi", "en_US", 1.015f, {"-r", "1", "-l", "en", "--", "hi"}},
        {"hallo", "de", 0.0f, {"-r", "-90", "-l", "de", "--", "hallo"}},
        {"x", "", 2.5f, {"-r", "100", "-l", "", "--", "x"}},
        {"x", std::nullopt, 0.5f, {"-r", "-50", "--", "x"}},
        // A text that looks like an option stays the text; it is passed untrimmed.
        {"-C --wait", std::nullopt, std::nullopt, {"-r", "0", "--", "-C --wait"}},
        {"  two words \n", std::nullopt, std::nullopt, {"-r", "0", "--", "  two words \n"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(speak_and_wait(c.text, c.lang, c.rate), (Runs{{"-C"}, c.args})) << c.text;
    }
}

TEST_F(TtsCommands, LongTextsAreCutToFourHundredCharacters) {
    const Runs persian = speak_and_wait(repeat("\u0633", 500), std::nullopt, std::nullopt);
    ASSERT_EQ(persian.size(), 2u);
    EXPECT_EQ(persian[1].back(), repeat("\u0633", 400));
    const Runs latin = speak_and_wait(repeat("a", 1000), "en", std::nullopt);
    ASSERT_EQ(latin.size(), 2u);
    EXPECT_EQ(latin[1].back(), repeat("a", 400));
}

TEST_F(TtsCommands, BlankTextRunsNothing) {
    RecordingProgram spd_say = install_spd_say();
    for (const std::string& text :
         {std::string(), std::string(" \t\n\u00a0"), repeat(" ", 400) + "words after the cut"}) {
        EXPECT_EQ(answer_text(tts_speak(text, "fa-IR", 1.0f)), "null");
    }
    // A run would have been recorded before tts_stop's own stop run.
    EXPECT_EQ(answer_text(tts_stop()), "null");
    EXPECT_EQ(spd_say.wait_for_runs(1), (Runs{{"-C"}}));
}

TEST_F(TtsCommands, AvailabilityKeepsItsFirstAnswerWhileSpeakAndStopLookAgain) {
    TtsAvailability missing_at_first;
    EXPECT_EQ(answer_text(tts_available(missing_at_first)), "false");
    EXPECT_EQ(answer_text(tts_speak("hello", std::nullopt, std::nullopt)),
              "failure: no tts backend");
    EXPECT_EQ(answer_text(tts_stop()), "null");

    RecordingProgram spd_say = install_spd_say();
    EXPECT_EQ(answer_text(tts_available(missing_at_first)), "false");
    EXPECT_EQ(answer_text(tts_stop()), "null");
    EXPECT_EQ(spd_say.wait_for_runs(1), (Runs{{"-C"}}));
    EXPECT_EQ(answer_text(tts_speak("hello", std::nullopt, std::nullopt)), "null");
    EXPECT_EQ(spd_say.wait_for_runs(3).size(), 3u);

    TtsAvailability present_at_first;
    EXPECT_EQ(answer_text(tts_available(present_at_first)), "true");
    remove_spd_say();
    EXPECT_EQ(answer_text(tts_available(present_at_first)), "true");
    EXPECT_EQ(answer_text(tts_speak("hello", std::nullopt, std::nullopt)),
              "failure: no tts backend");
    EXPECT_EQ(answer_text(tts_stop()), "null");
    EXPECT_EQ(spd_say.runs().size(), 3u);
}

TEST_F(TtsCommands, ATextWithANulIsNotSpokenCutShort) {
    RecordingProgram spd_say = install_spd_say();
    EXPECT_EQ(
        answer_text(tts_speak(std::string("read this\0not this", 18), std::nullopt, std::nullopt)),
        "failure: Invalid argument (os error 22)");
    // Only the stop run, which comes first.
    EXPECT_EQ(spd_say.wait_for_runs(1), (Runs{{"-C"}}));
    EXPECT_EQ(answer_text(tts_stop()), "null");
    EXPECT_EQ(spd_say.wait_for_runs(2), (Runs{{"-C"}, {"-C"}}));
}

TEST_F(TtsCommands, SpeechProgramThatCannotStartAnswersTheSystemError) {
    // Found by `which` (executable), but no program the system can run.
    korvi::testing::write_file(speech_bin_ / "spd-say",
                               std::string("\x7f"
                                           "BAD\0\0\0",
                                           7),
                               fs::perms::owner_all);
    EXPECT_EQ(answer_text(tts_speak("hello", std::nullopt, std::nullopt)),
              "failure: Exec format error (os error 8)");
    EXPECT_EQ(answer_text(tts_stop()), "null");
}

}  // namespace
}  // namespace korvi::shell

/*
 * Speaks text by running spd-say as a separate process, after looking for it with `which`.
 * tts_speak keeps a fixed order: find the program, cut and test the text, silence earlier speech,
 * then start the new speech without waiting for it. tts_available remembers its first answer,
 * while tts_speak and tts_stop search again on each call.
 */
#include "main/tts_commands.hpp"

#include <string>

#include "core/os_error.hpp"
#include "core/program.hpp"
#include "main/tts_text.hpp"

namespace korvi::shell {
namespace {

constexpr std::string_view speech_program = "spd-say";

// Silences current speech; its outcome, a failure to start included, does not matter.
void stop_speech() {
    // The run is waited for, because a silencing run still under way could cut off the text that
    // tts_speak starts next.
    core::Program run{.file = std::string(speech_program), .args = {"-C"}, .search_path = true};
    (void)core::run_and_wait(run);
}

}  // namespace

std::optional<std::string_view> find_tts_backend() {
    core::Program which{.file = "which",
                        .args = {std::string(speech_program)},
                        .search_path = true,
                        .out = core::StdStream::Null,
                        .err = core::StdStream::Null};
    const auto status = core::run_and_wait(which);
    // A `which` that cannot be started counts the same as a program that is not found.
    if (status && status->exited_with_zero()) return speech_program;
    return std::nullopt;
}

bool TtsAvailability::available() {
    // A separate flag records that the search was made, so a negative answer is remembered too.
    if (!computed_) {
        available_ = find_tts_backend().has_value();
        computed_ = true;
    }
    return available_;
}

fw::CommandResult tts_available(TtsAvailability& availability) {
    return fw::Json(availability.available());
}

fw::CommandResult tts_speak(std::string_view text, std::optional<std::string_view> lang,
                            std::optional<float> rate) {
    if (!find_tts_backend()) return std::unexpected(std::string(tts_no_backend));
    const std::string_view spoken = tts_spoken_text(text);
    // Blank text returns before stop_speech, so speech already under way goes on. The test sees
    // only the cut text: words that begin after the cut do not count.
    if (tts_blank(spoken)) return nullptr;

    stop_speech();

    core::Program run{.file = std::string(speech_program),
                      .search_path = true,
                      .out = core::StdStream::Null,
                      .err = core::StdStream::Null};
    run.args = {"-r", std::to_string(tts_rate_value(rate.value_or(1.0f)))};
    if (lang) {
        run.args.emplace_back("-l");
        // A `lang` of "fa-IR" is passed on as "fa".
        run.args.emplace_back(tts_language_part(*lang));
    }
    // The text is never read as an option, even when it begins with "-".
    run.args.emplace_back("--");
    run.args.emplace_back(spoken);

    // Success means that the program was started, not that it has finished speaking.
    if (auto started = core::start_unwaited(run); !started) {
        return core::os_failure(started.error());
    }
    return nullptr;
}

fw::CommandResult tts_stop() {
    if (find_tts_backend()) stop_speech();
    return nullptr;
}

}  // namespace korvi::shell

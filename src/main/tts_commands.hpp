#pragma once
#include <optional>
#include <string_view>

#include "framework/json.hpp"

namespace korvi::shell {

// Whether speech can be used, as the first `tts_available` call found it; never computed
// again for the life of the process. Touched on the main thread only.
class TtsAvailability {
  public:
    bool available();

  private:
    bool computed_ = false;
    bool available_ = false;
};

inline constexpr std::string_view tts_no_backend = "no tts backend";

// The speech program's name when it can be found on the program search path.
std::optional<std::string_view> find_tts_backend();

// The three speech commands; each runs at once on the main thread.
// Answers the once-computed availability as a boolean.
fw::CommandResult tts_available(TtsAvailability& availability);
// Stops current speech, then starts speaking the first 400 characters of `text`; a text
// with nothing but white space runs nothing. `rate` absent means 1.0.
fw::CommandResult tts_speak(std::string_view text, std::optional<std::string_view> lang,
                            std::optional<float> rate);
// Stops current speech; always answers null.
fw::CommandResult tts_stop();

}  // namespace korvi::shell

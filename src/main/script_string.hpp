#pragma once
#include <string>
#include <string_view>

namespace korvi::shell {

// Writes `text` as a double-quoted script string literal (not JSON): the usual backslash
// escapes, \u{hex} for grapheme-extending and non-printable characters, every other
// character as it is. Every value the shell puts into an initialization script goes
// through here.
std::string quote_script_string(std::string_view text);

}  // namespace korvi::shell

#pragma once
#include <string>
#include <string_view>

namespace korvi::shell {

// The shell's page-script text: the desktop bridge, the launcher scope guard and the
// installer bridge, each in its own function scope, as compiled in.
std::string_view page_script_text();

// The main window's initialization script: the panel address and the language hint as
// page globals, then the page-script text.
std::string main_window_init_script(std::string_view start_address, std::string_view boot_language);

// A further panel window's initialization script: the built-in start address as the panel
// address, then the page-script text.
std::string panel_window_init_script(std::string_view serialised_start_url);

}  // namespace korvi::shell

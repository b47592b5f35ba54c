/*
 * Builds initialization scripts by placing quoted values as window globals in front of the fixed
 * page-script text. The assignments come first, so the globals are set by the time that text runs.
 */
#include "main/page_script.hpp"

#include "main/page_script_text.hpp"
#include "main/script_string.hpp"

namespace korvi::shell {

std::string_view page_script_text() {
    return generated::kPageScriptText;
}

std::string main_window_init_script(std::string_view start_address,
                                    std::string_view boot_language) {
    std::string script = "window.__KV_PANEL_URL=";
    // Quoting keeps a quotation mark or line break in the address inside the literal, where it
    // would otherwise end the string early or break the script.
    script += quote_script_string(start_address);
    script += ";\nwindow.__KV_BOOT_LANG=";
    script += quote_script_string(boot_language);
    script += ";\n";
    script += page_script_text();
    return script;
}

std::string panel_window_init_script(std::string_view serialised_start_url) {
    std::string script = "window.__KV_PANEL_URL=";
    script += quote_script_string(serialised_start_url);
    script += ";\n";
    script += page_script_text();
    return script;
}

}  // namespace korvi::shell

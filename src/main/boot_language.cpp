#include "main/boot_language.hpp"

#include <glib.h>

#include <memory>
#include <string_view>

namespace korvi::shell {

std::string boot_language(const EnvLookup& env) {
    for (std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = env(name);
        if (!value) continue;
        std::string_view part = std::string_view(*value).substr(0, value->find_first_of("_.-@"));
        std::unique_ptr<gchar, decltype(&g_free)> lowered(
            g_utf8_strdown(part.data(), static_cast<gssize>(part.size())), &g_free);
        std::string language(lowered.get());
        if (language.size() == 2) return language;
    }
    return {};
}

}  // namespace korvi::shell

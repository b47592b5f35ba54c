#include "main/boot_language.hpp"

#include <string_view>

#include "framework/unicode.hpp"

namespace korvi::shell {

std::string boot_language(const EnvLookup& env) {
    for (std::string_view name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        auto value = env(name);
        if (!value) continue;
        std::string_view part = std::string_view(*value).substr(0, value->find_first_of("_.-@"));
        std::string language = fw::utf8_lowercase(part);
        if (language.size() == 2) return language;
    }
    return {};
}

}  // namespace korvi::shell

// libFuzzer target: the installer-name sanitizer, fed any file name a page may send. A name
// it gives holds only the kept characters, is 1 to 128 bytes with no leading or trailing
// dot, ends in an installer suffix, is what is left of the last path segment, and comes
// back unchanged when sanitized again. The outcome agrees with a plain model of the rule.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dorvan/installer_name.hpp"

namespace {

using korvi::dorvan::installer_suffixes;
using korvi::dorvan::sanitize_installer_name;

void require(bool condition, const char* what, std::string_view input) {
    if (condition) return;
    std::fprintf(stderr, "installer_name_fuzz: %s\n  input: %.*s\n", what,
                 static_cast<int>(input.size()), input.data());
    std::abort();
}

bool is_allowed(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool has_installer_suffix(std::string_view name) {
    return std::any_of(installer_suffixes.begin(), installer_suffixes.end(),
                       [&](std::string_view suffix) {
                           if (name.size() < suffix.size()) return false;
                           auto tail = name.substr(name.size() - suffix.size());
                           return std::equal(tail.begin(), tail.end(), suffix.begin(),
                                             [](char a, char b) { return lower(a) == b; });
                       });
}

// The rule one step at a time: the last segment after either separator, the allowed
// characters of it, then dots dropped from both ends.
std::string model_name(std::string_view input) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < input.size(); ++i)
        if (input[i] == '/' || input[i] == '\\') start = i + 1;
    std::string kept;
    for (char c : input.substr(start))
        if (is_allowed(c)) kept.push_back(c);
    while (!kept.empty() && kept.front() == '.') kept.erase(kept.begin());
    while (!kept.empty() && kept.back() == '.') kept.pop_back();
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto name = sanitize_installer_name(input);
    const std::string model = model_name(input);

    if (!name) {
        const bool bad_name = model.empty() || model.size() > 128;
        require(name.error() == (bad_name ? "bad installer name" : "unsupported installer kind"),
                "failure text differs from the rule's", input);
        if (!bad_name) require(!has_installer_suffix(model), "a good name refused", input);
        return 0;
    }
    require(*name == model, "name differs from the rule's", input);
    require(!name->empty() && name->size() <= 128, "length outside 1 to 128", input);
    require(std::all_of(name->begin(), name->end(), is_allowed), "a character not allowed", input);
    require(name->front() != '.' && name->back() != '.', "a leading or trailing dot", input);
    require(has_installer_suffix(*name), "no installer suffix", input);
    const auto again = sanitize_installer_name(*name);
    require(again && *again == *name, "sanitizing again changes the name", input);
    return 0;
}

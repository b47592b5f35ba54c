#include "app_context/semantic_version.hpp"

#include <charconv>

namespace korvi::config {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool all_digits(std::string_view s) {
    for (char c : s) {
        if (!is_digit(c)) return false;
    }
    return true;
}

std::expected<std::uint64_t, std::string> parse_number(std::string_view part,
                                                       std::string_view what) {
    if (part.empty() || !all_digits(part)) {
        return std::unexpected(std::string(what) + " is not a decimal number");
    }
    if (part.size() > 1 && part.front() == '0') {
        return std::unexpected(std::string(what) + " has a leading zero");
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc{} || end != part.data() + part.size()) {
        return std::unexpected(std::string(what) + " is too large");
    }
    return value;
}

// Dot-separated identifiers of letters, digits and '-'.
std::expected<void, std::string> check_identifiers(std::string_view text, bool pre_release) {
    const std::string_view what = pre_release ? "pre-release" : "build metadata";
    for (;;) {
        const auto dot = text.find('.');
        const std::string_view id = text.substr(0, dot);
        if (id.empty()) return std::unexpected(std::string(what) + " has an empty identifier");
        for (char c : id) {
            const bool ok =
                is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
            if (!ok) return std::unexpected(std::string(what) + " has an invalid character");
        }
        if (pre_release && id.size() > 1 && id.front() == '0' && all_digits(id)) {
            return std::unexpected(std::string(what) + " has a leading zero");
        }
        if (dot == std::string_view::npos) return {};
        text.remove_prefix(dot + 1);
    }
}

}  // namespace

std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text) {
    SemanticVersion version;
    std::string_view core = text;
    if (const auto plus = core.find('+'); plus != std::string_view::npos) {
        version.build = std::string(core.substr(plus + 1));
        if (auto ok = check_identifiers(version.build, false); !ok) {
            return std::unexpected(ok.error());
        }
        core = core.substr(0, plus);
    }
    if (const auto dash = core.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(core.substr(dash + 1));
        if (auto ok = check_identifiers(version.pre_release, true); !ok) {
            return std::unexpected(ok.error());
        }
        core = core.substr(0, dash);
    }
    std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
    constexpr std::string_view names[] = {"major version", "minor version", "patch version"};
    for (int i = 0; i < 3; ++i) {
        const auto dot = core.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) {
            return std::unexpected(std::string("version must have three numbers"));
        }
        auto number = parse_number(core.substr(0, dot), names[i]);
        if (!number) return std::unexpected(number.error());
        *fields[i] = *number;
        core = dot == std::string_view::npos ? std::string_view{} : core.substr(dot + 1);
    }
    return version;
}

}  // namespace korvi::config

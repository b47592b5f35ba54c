#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace korvi::config {

// A semantic version: MAJOR.MINOR.PATCH[-PRE-RELEASE][+BUILD].
struct SemanticVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::string pre_release;  // empty when none
    std::string build;        // empty when none

    bool operator==(const SemanticVersion&) const = default;
};

// Parses a version text: three dot-separated decimal numbers without leading zeros, then
// optional dot-separated pre-release identifiers after "-" and build identifiers after
// "+" (letters, digits and "-"; numeric pre-release identifiers without leading zeros).
std::expected<SemanticVersion, std::string> parse_semantic_version(std::string_view text);

}  // namespace korvi::config

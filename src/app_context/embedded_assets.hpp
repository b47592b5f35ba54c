#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace korvi::config {

// The embedded front-end assets as the build made them: each key maps to its brotli
// stream, borrowed from constant data. The two hash lists serve content-security
// support and are empty in this build.
struct EmbeddedAssets {
    std::map<std::string, std::span<const std::uint8_t>, std::less<>> entries;
    std::vector<std::string> global_hashes;                                    // for every page
    std::map<std::string, std::vector<std::string>, std::less<>> page_hashes;  // by page key
};

// The record of what the build embedded (config/dist-stub).
EmbeddedAssets embedded_assets();

}  // namespace korvi::config

#include "main/start_address.hpp"

#include "core/text.hpp"

namespace korvi::shell {

bool is_https_on_host_of(const core::Url& address, const core::Url& reference) {
    return address.scheme == "https" && address.host.has_value() && reference.host.has_value() &&
           *address.host == *reference.host;
}

std::string choose_start_address(std::span<const std::string> args) {
    if (args.size() < 2) return std::string(START_URL);
    const std::string& candidate = args[1];
    // The rule works on text: an argument that is not UTF-8 is no address.
    if (!core::is_valid_utf8(candidate)) return std::string(START_URL);
    auto parsed = core::parse_url(candidate);
    auto start = core::parse_url(START_URL);
    if (!parsed || !start || !is_https_on_host_of(*parsed, *start)) return std::string(START_URL);
    return candidate;
}

}  // namespace korvi::shell

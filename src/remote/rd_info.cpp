#include "remote/rd_info.hpp"

#include "core/text.hpp"

namespace korvi::remote {
namespace {

// Far deeper than any info object. Writing the answer recurses once per level, so a line
// nested without bound would overflow the stack; such a line counts as no object.
constexpr int kMaxInfoDepth = 512;

fw::Json parse_info_line(std::string_view line) {
    bool too_deep = false;
    // `depth` counts the objects and arrays open around the one starting.
    auto limit = [&](int depth, fw::Json::parse_event_t event, fw::Json&) {
        const bool starts = event == fw::Json::parse_event_t::object_start ||
                            event == fw::Json::parse_event_t::array_start;
        if (starts && depth + 1 > kMaxInfoDepth) too_deep = true;
        return !too_deep;  // nothing deeper is kept
    };
    fw::Json info = fw::Json::parse(line, limit, false);
    if (too_deep || !info.is_object()) return fw::Json::object();
    return info;
}

}  // namespace

std::string_view pick_rd_info_line(std::string_view output) {
    while (true) {
        const std::size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (core::trim_white_space_start(line).starts_with('{')) return line;
        if (end == std::string_view::npos) return "{}";
        output.remove_prefix(end + 1);
    }
}

fw::Json rd_info_from_output(std::string_view output) {
    fw::Json info = parse_info_line(pick_rd_info_line(output));
    info["installed"] = true;
    const auto service = info.find("service");
    const bool service_on = service != info.end() && service->is_boolean() && service->get<bool>();
    if (!service_on) info["id"] = nullptr;
    return info;
}

fw::Json rd_info_not_installed() {
    return fw::Json{{"installed", false}};
}

}  // namespace korvi::remote

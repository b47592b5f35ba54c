#include "remote/rd_info.hpp"

#include "remote/utf8_text.hpp"

namespace korvi::remote {

std::string_view pick_rd_info_line(std::string_view output) {
    while (true) {
        const std::size_t end = output.find('\n');
        std::string_view line = output.substr(0, end);
        if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        if (trim_unicode_white_space_start(line).starts_with('{')) return line;
        if (end == std::string_view::npos) return "{}";
        output.remove_prefix(end + 1);
    }
}

fw::Json rd_info_from_output(std::string_view output) {
    fw::Json info = fw::Json::parse(pick_rd_info_line(output), nullptr, false);
    if (!info.is_object()) info = fw::Json::object();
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

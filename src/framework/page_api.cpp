#include "framework/page_api.hpp"

#include "framework/json.hpp"
#include "framework/page_api_script.hpp"

namespace korvi::fw {
namespace {

std::string string_literal(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string_view page_api_script() {
    return generated::kPageApiScript;
}

std::string event_dispatch_script(std::string_view event, std::string_view payload_json,
                                  std::span<const std::uint64_t> handlers) {
    std::string ids;
    for (auto id : handlers) {
        if (!ids.empty()) ids += ',';
        ids += std::to_string(id);
    }
    std::string global = "window." + std::string(kPageApiGlobal);
    return "(function(h){if(h&&h.__dispatch)h.__dispatch(" + string_literal(event) + "," +
           string_literal(payload_json) + ",[" + ids + "]);})(" + global + ");";
}

}  // namespace korvi::fw

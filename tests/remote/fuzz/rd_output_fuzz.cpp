// libFuzzer target: the remote-desktop engine's output reader, fed any bytes the engine may
// print. The output is taken as the engine runner hands it on (read as UTF-8 with invalid
// sequences replaced, white space trimmed) and read into the info answer, which must be an
// object marked installed, with `id` null unless `service` is exactly true, and must write
// as the command's JSON answer and read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text.hpp"
#include "remote/rd_info.hpp"

namespace {

using namespace korvi::remote;
using namespace korvi::core;
using korvi::fw::Json;

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "rd_output_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::string lossy = lossy_utf8(raw);
    require(is_valid_utf8(lossy), "lossy text is not UTF-8");
    if (is_valid_utf8(raw)) require(lossy == raw, "valid UTF-8 changed");
    const std::string_view output = trim_white_space(lossy);
    if (!output.empty()) {
        require(!is_unicode_white_space(decode_utf8_at(output, 0).scalar), "white space left");
    }

    const std::string_view line = pick_rd_info_line(output);
    require(line.find('\n') == std::string_view::npos, "picked line holds a line end");
    require(trim_white_space_start(line).starts_with('{'), "picked line is no object");

    const Json info = rd_info_from_output(output);
    require(info.is_object(), "info is not an object");
    require(info.at("installed") == true, "info not marked installed");
    const auto service = info.find("service");
    const bool service_on = service != info.end() && *service == true;
    if (!service_on) require(info.at("id").is_null(), "id kept without the service on");
    const Json printed = Json::parse(line, nullptr, false);
    if (service_on && printed.is_object() && printed.contains("id"))
        require(info.at("id") == printed.at("id"), "id changed");

    // The command's answer is written with the strict error handler: it must not throw.
    const korvi::fw::Answer answer(info);
    require(Json::parse(answer.json, nullptr, false) == info, "answer reads back differently");
    return 0;
}

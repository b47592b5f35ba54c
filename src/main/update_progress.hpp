#pragma once
#include <cstdint>
#include <string_view>

#include "framework/app.hpp"
#include "framework/json.hpp"

namespace korvi::shell {

inline constexpr std::string_view kUpdateProgressEvent = "korvi://update-progress";

// received / total as a whole percentage: rounded half away from zero, at most 100;
// -1 when no total was announced.
std::int32_t update_percent(std::uint64_t received, std::uint64_t total);

// {"received":R,"total":T,"percent":P}, in this field order.
fw::OrderedJson update_progress_payload(std::uint64_t received, std::uint64_t total);

// Sends the progress event to every page; the event's own failure is not reported.
void emit_update_progress(fw::App& app, std::uint64_t received, std::uint64_t total);

}  // namespace korvi::shell

#include "main/update_progress.hpp"

#include <cmath>

namespace korvi::shell {

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
    if (total == 0) return -1;
    const double percent =
        std::round(static_cast<double>(received) / static_cast<double>(total) * 100.0);
    // More may arrive than was announced; the cap also keeps the value in range.
    return percent >= 100.0 ? 100 : static_cast<std::int32_t>(percent);
}

fw::OrderedJson update_progress_payload(std::uint64_t received, std::uint64_t total) {
    fw::OrderedJson payload = fw::OrderedJson::object();
    payload["received"] = received;
    payload["total"] = total;
    payload["percent"] = update_percent(received, total);
    return payload;
}

void emit_update_progress(fw::App& app, std::uint64_t received, std::uint64_t total) {
    app.emit(kUpdateProgressEvent, update_progress_payload(received, total));
}

}  // namespace korvi::shell

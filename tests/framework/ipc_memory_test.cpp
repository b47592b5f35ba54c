// Memory of a long stream of large calls through the real IPC path: whatever a call holds
// (its request, its body, its arguments) must be gone once it is answered. The one memory
// assertion of the tests, with a bound far above noise: it catches a per-call leak.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>

#include "harness.hpp"

namespace korvi::fw::testing {
namespace {

using nlohmann::json;

// The resident size of this process (the UI process) in bytes, or 0 when unreadable.
std::size_t resident_bytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return 0;
    unsigned long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%lu %lu", &size, &resident) == 2;
    std::fclose(statm);
    return read ? resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

TEST(IpcMemory, ResidentMemoryDoesNotGrowWithTheNumberOfChunks) {
    constexpr int kWarm = 10;
    constexpr int kChunks = 200;
    // Two distinct 2 MiB blocks as base64, sent as a download is: each chunk awaited.
    const std::string page =
        R"JS(
    const BLOCK = 2 * 1024 * 1024;
    const bodies = [];
    for (let b = 0; b < 2; ++b) {
      const bytes = new Uint8Array(BLOCK);
      for (let at = 0; at < BLOCK; at += 65536) crypto.getRandomValues(bytes.subarray(at, at + 65536));
      let text = '';
      for (let i = 0; i < BLOCK; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      bodies.push(btoa(text));
    }
    let total = 0;
    for (let c = 0; c < )JS" +
        std::to_string(kWarm) +
        R"JS(; ++c) total += await api.invoke('chunk', { data: bodies[c % 2] });
    await api.invoke('mark', {});
    for (let c = 0; c < )JS" +
        std::to_string(kChunks) +
        R"JS(; ++c) total += await api.invoke('chunk', { data: bodies[c % 2] });
    await api.invoke('mark', {});
    out.total = total;
    out.length = bodies[0].length;
    )JS";

    std::vector<std::size_t> marks;
    AppOptions options;
    options.assets["/index.html"] = report_page(page);
    options.permissions->commands = {"chunk", "mark"};
    options.handler = [&marks](CallPtr call) {
        if (call->command() == "chunk") {
            auto data = call->text("data");
            call->reply(data ? CommandResult(Answer(json(data->size())))
                             : CommandResult(std::unexpected(data.error())));
        } else if (call->command() == "mark") {
            marks.push_back(resident_bytes());
            call->reply(nullptr);
        } else {
            return false;
        }
        return true;
    };
    auto run = run_app(std::move(options), windows_told_their_label({"main"}, "label"));
    ASSERT_EQ(run.reports.size(), 1u);
    const json report = json::parse(run.reports[0]);
    ASSERT_FALSE(report.contains("exception")) << report.dump();
    const std::size_t length = report["length"].get<std::size_t>();
    EXPECT_EQ(report["total"].get<std::size_t>(), (kWarm + kChunks) * length);

    ASSERT_EQ(marks.size(), 2u);
    ASSERT_GT(marks[0], 0u);
    const std::size_t sent = kChunks * length;
    const std::size_t grown = marks[1] > marks[0] ? marks[1] - marks[0] : 0;
    EXPECT_LT(grown, sent / 2) << "resident memory grew by " << (grown >> 20) << " MiB over "
                               << kChunks << " chunks (" << (sent >> 20) << " MiB sent)";
}

}  // namespace
}  // namespace korvi::fw::testing

// The argument step on arbitrary body bytes: every accessor answers a value or the
// page-facing error text, never crashes, and a failure names the key and command asked.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/call_arguments.hpp"

namespace {

constexpr std::string_view kCommand = "fuzz_cmd";

void require(bool condition) {
    if (!condition) std::abort();
}

template <class T>
void check_answer(const std::expected<T, std::string>& answer, std::string_view key) {
    if (answer) return;
    std::string prefix = "invalid args `";
    prefix.append(key).append("` for command `").append(kCommand).append("`: ");
    require(answer.error().starts_with(prefix));
    require(answer.error().size() > prefix.size());
}

void read_keys(const korvi::fw::CallArguments& args, std::string_view key) {
    check_answer(args.text(kCommand, key), key);
    check_answer(args.optional_text(kCommand, key), key);
    check_answer(args.optional_f64(kCommand, key), key);
    check_answer(args.optional_f32(kCommand, key), key);
    check_answer(args.optional_count(kCommand, key), key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the key asked for (one the body may well contain), the rest is
    // the body.
    static constexpr std::string_view kKeys[] = {"a", "k", "data", "text", "", "\xff"};
    std::string_view key = kKeys[size > 0 ? data[0] % std::size(kKeys) : 0];
    std::string body(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                     size > 0 ? size - 1 : 0);

    auto args = korvi::fw::CallArguments::from_json(body);
    auto shape = args.check_shape(kCommand);
    if (!shape) require(shape.error().starts_with("invalid args for command `fuzz_cmd`: "));
    // Keys are read after the shape check in the framework, but even on a refused body a
    // read answers a value or its text.
    read_keys(args, key);
    read_keys(args, "a");

    auto bytes = korvi::fw::CallArguments::from_bytes(body);
    require(bytes.check_shape(kCommand).has_value());
    require(!bytes.text(kCommand, key));
    require(!bytes.optional_count(kCommand, key));
    return 0;
}

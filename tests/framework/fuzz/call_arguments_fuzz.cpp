// The argument step on arbitrary body bytes: every accessor answers a value or the
// page-facing error text, never crashes, and a failure names the key and command asked.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/call_arguments.hpp"

namespace {

constexpr std::string_view kCommand = "fuzz_cmd";

void require(bool condition) {
    if (!condition) std::abort();
}

// Every new item below `options` names its kind (possibly empty text) and nests no deeper
// than a well-formed body can.
bool kinds_named(const korvi::fw::ItemOptions& options, int depth) {
    if (depth > 1024) return false;
    if (!options.items) return true;
    for (const auto& item : *options.items) {
        if (item.existing) {
            if (!item.kind.empty() || item.options.items) return false;
            continue;
        }
        if (!kinds_named(item.options, depth + 1)) return false;
    }
    return true;
}

// A keyed read answers a value, the shape text of a body that is not one well-formed object,
// or a text naming the key and command.
template <class T>
void check_answer(const std::expected<T, std::string>& answer, std::string_view key,
                  const std::expected<void, std::string>& shape) {
    if (answer) {
        require(shape.has_value());
        return;
    }
    if (!shape) {
        require(answer.error() == shape.error());
        return;
    }
    std::string prefix = "invalid args `";
    prefix.append(key).append("` for command `").append(kCommand).append("`: ");
    require(answer.error().starts_with(prefix));
    require(answer.error().size() > prefix.size());
}

void read_keys(const korvi::fw::CallArguments& args, std::string_view key) {
    const auto shape = args.check_shape(kCommand);
    check_answer(args.text(kCommand, key), key, shape);
    check_answer(args.optional_text(kCommand, key), key, shape);
    check_answer(args.optional_f64(kCommand, key), key, shape);
    check_answer(args.optional_f32(kCommand, key), key, shape);
    check_answer(args.optional_count(kCommand, key), key, shape);
    check_answer(args.optional_bool(kCommand, key), key, shape);
    check_answer(args.optional_texts(kCommand, key), key, shape);
    check_answer(args.optional_resource(kCommand, key), key, shape);
    check_answer(args.optional_resources(kCommand, key), key, shape);
    check_answer(args.optional_point(kCommand, key), key, shape);
    // An array of numbers: each one a byte, and no more of them than the body could hold.
    auto bytes = args.optional_bytes(kCommand, key);
    check_answer(bytes, key, shape);
    if (bytes && *bytes) require((*bytes)->size() * 2 <= args.body().size());
    // Nested item options: every new item has its kind, at every depth.
    auto options = args.optional_item_options(kCommand, key);
    check_answer(options, key, shape);
    if (options && *options) require(kinds_named(**options, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the key asked for (one the body may well contain), the rest is
    // the body.
    static constexpr std::string_view kKeys[] = {"a",     "k",       "data", "text", "",  "\xff",
                                                 "items", "options", "rgba", "item", "at"};
    std::string_view key = kKeys[size > 0 ? data[0] % std::size(kKeys) : 0];
    std::string body(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                     size > 0 ? size - 1 : 0);

    // Keys first, as a command reads them: the shape is judged on the first keyed read.
    auto args = korvi::fw::CallArguments::from_json(body);
    read_keys(args, key);
    read_keys(args, "a");
    auto shape = args.check_shape(kCommand);
    if (!shape) require(shape.error().starts_with("invalid args for command `fuzz_cmd`: "));
    // A name written with escapes is the same name: with the first letter of every quoted
    // `"key"` written as \u00XX (inside a string that changes nothing else either), a
    // well-formed body reads the same.
    if (shape && !key.empty() && static_cast<unsigned char>(key[0]) < 0x80) {
        const std::string quoted = "\"" + std::string(key) + "\"";
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(key[0]));
        const std::string spelt = "\"" + std::string(escape) + std::string(key.substr(1)) + "\"";
        std::string variant = body;
        for (std::size_t at = variant.find(quoted); at != std::string::npos;
             at = variant.find(quoted, at + spelt.size())) {
            variant.replace(at, quoted.size(), spelt);
        }
        auto escaped = korvi::fw::CallArguments::from_json(variant);
        require(escaped.check_shape(kCommand).has_value());
        require(escaped.text(kCommand, key) == args.text(kCommand, key));
        require(escaped.optional_f64(kCommand, key) == args.optional_f64(kCommand, key));
        require(escaped.optional_count(kCommand, key) == args.optional_count(kCommand, key));
        require(escaped.optional_bool(kCommand, key) == args.optional_bool(kCommand, key));
        require(escaped.optional_bytes(kCommand, key) == args.optional_bytes(kCommand, key));
        require(escaped.optional_resources(kCommand, key) ==
                args.optional_resources(kCommand, key));
        require(escaped.optional_item_options(kCommand, key) ==
                args.optional_item_options(kCommand, key));
    }

    auto bytes = korvi::fw::CallArguments::from_bytes(body);
    require(bytes.check_shape(kCommand).has_value());
    require(!bytes.text(kCommand, key));
    require(!bytes.optional_count(kCommand, key));
    require(!bytes.optional_bytes(kCommand, key));
    require(!bytes.optional_item_options(kCommand, key));
    return 0;
}

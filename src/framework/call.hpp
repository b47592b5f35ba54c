#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "framework/call_values.hpp"
#include "framework/json.hpp"
#include "framework/window.hpp"

namespace korvi::fw {

class App;

// One admitted page call. The argument accessors implement the framework's argument
// step: a failure answers the full text "invalid args `key` for command `cmd`: reason".
// reply() may be called from any thread and at most once; later calls are ignored.
class Call {
  public:
    virtual ~Call() = default;

    virtual const std::string& command() const = 0;
    virtual App& app() const = 0;
    // The window whose web view made the call (every web view of ours is a window's).
    virtual std::expected<std::shared_ptr<Window>, std::string> calling_window() const = 0;
    // The calling frame's own origin as the engine sent it ("null" when it sent none): the
    // origin the permission check judged, which may be an iframe's, not the top page's.
    virtual const std::string& origin() const = 0;

    virtual std::expected<std::string, std::string> text(std::string_view key) const = 0;
    // text(), for a command whose last read this is: the value may be moved out of the call's
    // arguments instead of copied (a download chunk is megabytes); later reads of the
    // arguments may fail. The call itself (command, window, answer) stays as it was.
    virtual std::expected<std::string, std::string> take_text(std::string_view key) const {
        return text(key);
    }
    virtual std::expected<std::optional<std::string>, std::string> optional_text(
        std::string_view key) const = 0;
    virtual std::expected<std::optional<double>, std::string> optional_f64(
        std::string_view key) const = 0;
    virtual std::expected<std::optional<float>, std::string> optional_f32(
        std::string_view key) const = 0;
    virtual std::expected<std::optional<std::uint64_t>, std::string> optional_count(
        std::string_view key) const = 0;
    // The structured kinds: booleans, byte arrays, text arrays, `[rid, kind]` references
    // (one or an array), `{x, y}` points and nested item options.
    virtual std::expected<std::optional<bool>, std::string> optional_bool(
        std::string_view key) const = 0;
    virtual std::expected<std::optional<std::vector<std::uint8_t>>, std::string> optional_bytes(
        std::string_view key) const = 0;
    virtual std::expected<std::optional<std::vector<std::string>>, std::string> optional_texts(
        std::string_view key) const = 0;
    virtual std::expected<std::optional<ResourceRef>, std::string> optional_resource(
        std::string_view key) const = 0;
    virtual std::expected<std::optional<std::vector<ResourceRef>>, std::string> optional_resources(
        std::string_view key) const = 0;
    virtual std::expected<std::optional<Point>, std::string> optional_point(
        std::string_view key) const = 0;
    virtual std::expected<std::optional<ItemOptions>, std::string> optional_item_options(
        std::string_view key) const = 0;

    virtual void reply(CommandResult result) = 0;
};

using CallPtr = std::shared_ptr<Call>;

}  // namespace korvi::fw

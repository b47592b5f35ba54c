#include "framework/ipc_call.hpp"

#include <glib-object.h>

#include "framework/app.hpp"
#include "framework/ipc_reply.hpp"

namespace korvi::fw {

IpcCall::IpcCall(App& app, std::string command, std::string window_label, std::string origin,
                 CallArguments arguments, WebKitURISchemeRequest* request)
    : app_(app),
      command_(std::move(command)),
      window_label_(std::move(window_label)),
      origin_(std::move(origin)),
      arguments_(std::move(arguments)),
      request_(request) {}

IpcCall::~IpcCall() {
    if (request_.load() != nullptr) {
        reply(std::unexpected("command " + command_ + " ended without an answer"));
    }
}

std::expected<std::shared_ptr<Window>, std::string> IpcCall::calling_window() const {
    if (auto window = app_.get_window(window_label_)) return window;
    return std::unexpected("the calling window " + window_label_ + " no longer exists");
}

std::expected<std::string, std::string> IpcCall::text(std::string_view key) const {
    return arguments_.text(command_, key);
}
std::expected<std::string, std::string> IpcCall::take_text(std::string_view key) const {
    return arguments_.take_text(command_, key);
}
std::expected<std::optional<std::string>, std::string> IpcCall::optional_text(
    std::string_view key) const {
    return arguments_.optional_text(command_, key);
}
std::expected<std::optional<double>, std::string> IpcCall::optional_f64(
    std::string_view key) const {
    return arguments_.optional_f64(command_, key);
}
std::expected<std::optional<float>, std::string> IpcCall::optional_f32(std::string_view key) const {
    return arguments_.optional_f32(command_, key);
}
std::expected<std::optional<std::uint64_t>, std::string> IpcCall::optional_count(
    std::string_view key) const {
    return arguments_.optional_count(command_, key);
}

std::expected<std::optional<bool>, std::string> IpcCall::optional_bool(std::string_view key) const {
    return arguments_.optional_bool(command_, key);
}
std::expected<std::optional<std::vector<std::uint8_t>>, std::string> IpcCall::optional_bytes(
    std::string_view key) const {
    return arguments_.optional_bytes(command_, key);
}
std::expected<std::optional<std::vector<std::string>>, std::string> IpcCall::optional_texts(
    std::string_view key) const {
    return arguments_.optional_texts(command_, key);
}
std::expected<std::optional<ResourceRef>, std::string> IpcCall::optional_resource(
    std::string_view key) const {
    return arguments_.optional_resource(command_, key);
}
std::expected<std::optional<std::vector<ResourceRef>>, std::string> IpcCall::optional_resources(
    std::string_view key) const {
    return arguments_.optional_resources(command_, key);
}
std::expected<std::optional<Point>, std::string> IpcCall::optional_point(
    std::string_view key) const {
    return arguments_.optional_point(command_, key);
}
std::expected<std::optional<ItemOptions>, std::string> IpcCall::optional_item_options(
    std::string_view key) const {
    return arguments_.optional_item_options(command_, key);
}

void IpcCall::reply(CommandResult result) {
    // The first reply takes the request; later ones find nothing to answer.
    WebKitURISchemeRequest* request = request_.exchange(nullptr);
    if (request == nullptr) return;
    std::string body = encode_reply(result);
    auto finish = [request, origin = origin_, body = std::move(body)]() mutable {
        finish_ipc_request(request, origin, std::move(body));
        g_object_unref(request);
    };
    if (on_main_thread()) {
        finish();
        return;
    }
    // When the main loop is gone the request cannot be completed any more; its reference is
    // left to the exiting process rather than dropped off the main thread.
    post_to_main(std::move(finish));
}

}  // namespace korvi::fw

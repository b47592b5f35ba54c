#pragma once
#include <atomic>
#include <string>

#include "framework/call.hpp"
#include "framework/call_arguments.hpp"

typedef struct _WebKitURISchemeRequest WebKitURISchemeRequest;

namespace korvi::fw {

// One page call that arrived over the IPC scheme and passed the permission check.
// reply() may come from any thread; the WebKit request is completed on the main thread.
// A call dropped without an answer is answered with a failure, so no page waits for ever
// on a call nobody holds.
class IpcCall final : public Call {
  public:
    // Takes over one reference to `request` (created on the main thread).
    IpcCall(App& app, std::string command, std::string window_label, std::string origin,
            CallArguments arguments, WebKitURISchemeRequest* request);
    ~IpcCall() override;

    const std::string& command() const override { return command_; }
    App& app() const override { return app_; }
    std::expected<std::shared_ptr<Window>, std::string> calling_window() const override;

    std::expected<std::string, std::string> text(std::string_view key) const override;
    std::expected<std::string, std::string> take_text(std::string_view key) const override;
    std::expected<std::optional<std::string>, std::string> optional_text(
        std::string_view key) const override;
    std::expected<std::optional<double>, std::string> optional_f64(
        std::string_view key) const override;
    std::expected<std::optional<float>, std::string> optional_f32(
        std::string_view key) const override;
    std::expected<std::optional<std::uint64_t>, std::string> optional_count(
        std::string_view key) const override;
    std::expected<std::optional<bool>, std::string> optional_bool(
        std::string_view key) const override;
    std::expected<std::optional<std::vector<std::uint8_t>>, std::string> optional_bytes(
        std::string_view key) const override;
    std::expected<std::optional<std::vector<std::string>>, std::string> optional_texts(
        std::string_view key) const override;
    std::expected<std::optional<ResourceRef>, std::string> optional_resource(
        std::string_view key) const override;
    std::expected<std::optional<std::vector<ResourceRef>>, std::string> optional_resources(
        std::string_view key) const override;
    std::expected<std::optional<Point>, std::string> optional_point(
        std::string_view key) const override;
    std::expected<std::optional<ItemOptions>, std::string> optional_item_options(
        std::string_view key) const override;

    void reply(CommandResult result) override;

    const std::string& window_label() const { return window_label_; }
    const std::string& origin() const override { return origin_; }
    const CallArguments& arguments() const { return arguments_; }

  private:
    App& app_;
    const std::string command_;
    const std::string window_label_;
    const std::string origin_;         // the Origin header as sent, echoed in the answer
    mutable CallArguments arguments_;  // take_text() may move a value out
    std::atomic<WebKitURISchemeRequest*> request_;
};

}  // namespace korvi::fw

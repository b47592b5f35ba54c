#include "framework/image_commands.hpp"

#include <climits>
#include <functional>
#include <span>

#include "core/runtime.hpp"
#include "framework/app_directories.hpp"
#include "framework/gtk_app.hpp"
#include "framework/image_file.hpp"
#include "framework/ipc_call.hpp"
#include "framework/required_arg.hpp"

namespace korvi::fw {
namespace {

using CallRef = const std::shared_ptr<IpcCall>&;
using Decoded = std::expected<RgbaImage, std::string>;

CommandResult failure(std::string text) {
    return std::unexpected(std::move(text));
}

std::string calling_window_gone(const IpcCall& call) {
    return "the calling window " + call.window_label() + " no longer exists";
}

// Runs `decode` on the blocking pool; back on the main thread the image becomes a resource of
// the calling window, if that window is still the one that made the call.
void decode_later(AppImpl& app, const std::shared_ptr<IpcCall>& call,
                  std::shared_ptr<Window> window, std::function<Decoded()> decode) {
    core::spawn([&app, call, window = std::weak_ptr<Window>(window),
                 decode = std::move(decode)]() mutable {
        auto ran = core::run_blocking(decode);
        Decoded decoded = ran ? std::move(*ran)
                              : Decoded(std::unexpected("the image could not be decoded: " +
                                                        ran.error().message));
        // When the main loop is gone the call is dropped and answers for itself.
        post_to_main([&app, call, window, decoded = std::move(decoded)]() mutable {
            auto owner = window.lock();
            if (!owner || app.get_window(call->window_label()) != owner) {
                call->reply(failure(calling_window_gone(*call)));
                return;
            }
            if (!decoded) {
                call->reply(failure(std::move(decoded.error())));
                return;
            }
            auto image = std::make_shared<ImageResource>(std::move(*decoded));
            call->reply(Answer(Json(app.resources().add(call->window_label(), std::move(image)))));
        });
    });
}

CommandResult new_image(AppImpl& app, const IpcCall& call) {
    auto rgba = required(call.optional_bytes("rgba"), call, "rgba");
    if (!rgba) return failure(std::move(rgba.error()));
    auto width = required(call.optional_count("width"), call, "width");
    if (!width) return failure(std::move(width.error()));
    auto height = required(call.optional_count("height"), call, "height");
    if (!height) return failure(std::move(height.error()));
    if (*width > INT_MAX || *height > INT_MAX) return failure("the image is too large");
    const std::uint64_t needed = *width * *height * 4;  // both below 2^31: no overflow
    if (rgba->size() != needed) {
        return failure("rgba holds " + std::to_string(rgba->size()) + " bytes, but a " +
                       std::to_string(*width) + " x " + std::to_string(*height) + " image needs " +
                       std::to_string(needed));
    }
    auto window = call.calling_window();
    if (!window) return failure(std::move(window.error()));
    RgbaImage image{static_cast<int>(*width), static_cast<int>(*height), std::move(*rgba)};
    return Answer(Json(app.resources().add(call.window_label(),
                                           std::make_shared<ImageResource>(std::move(image)))));
}

void from_bytes(AppImpl& app, CallRef call) {
    auto window = call->calling_window();
    if (!window) return call->reply(failure(std::move(window.error())));
    // The bytes are read from the body off the main thread as well: they may be megabytes.
    decode_later(app, call, *window, [call]() -> Decoded {
        auto bytes = required(call->optional_bytes("bytes"), *call, "bytes");
        if (!bytes) return std::unexpected(std::move(bytes.error()));
        return decode_image(std::span<const std::uint8_t>(*bytes));
    });
}

void from_path(AppImpl& app, CallRef call) {
    auto path = call->text("path");
    if (!path) return call->reply(failure(std::move(path.error())));
    auto window = call->calling_window();
    if (!window) return call->reply(failure(std::move(window.error())));
    decode_later(app, call, *window,
                 [path = std::move(*path), identifier = app.context().identifier]() -> Decoded {
                     auto bytes = read_app_file(path, app_owned_folders(identifier));
                     if (!bytes) return std::unexpected(std::move(bytes.error()));
                     return decode_image(std::span<const std::uint8_t>(*bytes));
                 });
}

// The calling window's image `rid`.
std::expected<std::shared_ptr<ImageResource>, std::string> image_arg(AppImpl& app,
                                                                     const IpcCall& call) {
    auto rid = required(call.optional_count("rid"), call, "rid");
    if (!rid) return std::unexpected(std::move(rid.error()));
    auto window = call.calling_window();
    if (!window) return std::unexpected(std::move(window.error()));
    auto image = app.resources().get<ImageResource>(*rid, call.window_label());
    if (!image) return std::unexpected(invalid_resource(*rid));
    return image;
}

CommandResult rgba(AppImpl& app, const IpcCall& call) {
    auto image = image_arg(app, call);
    if (!image) return failure(std::move(image.error()));
    const auto& bytes = (*image)->image().rgba;
    Answer answer;
    answer.json.clear();
    answer.json.reserve(bytes.size() * 4 + 2);
    answer.json.push_back('[');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) answer.json.push_back(',');
        answer.json.append(std::to_string(bytes[i]));
    }
    answer.json.push_back(']');
    return answer;
}

CommandResult size(AppImpl& app, const IpcCall& call) {
    auto image = image_arg(app, call);
    if (!image) return failure(std::move(image.error()));
    OrderedJson answer;
    answer["width"] = (*image)->image().width;
    answer["height"] = (*image)->image().height;
    return Answer(answer);
}

CommandResult close_resource(AppImpl& app, const IpcCall& call) {
    auto rid = required(call.optional_count("rid"), call, "rid");
    if (!rid) return failure(std::move(rid.error()));
    auto window = call.calling_window();
    if (!window) return failure(std::move(window.error()));
    if (!app.resources().close(*rid, call.window_label())) return failure(invalid_resource(*rid));
    return Answer(nullptr);
}

constexpr CoreCommand kImageCommands[] = {
    {"new", new_image}, {"from_bytes", from_bytes}, {"from_path", from_path}, {"rgba", rgba},
    {"size", size},
};
constexpr CoreCommand kResourcesCommands[] = {{"close", close_resource}};

}  // namespace

std::span<const CoreCommand> image_commands() {
    return kImageCommands;
}
std::span<const CoreCommand> resources_commands() {
    return kResourcesCommands;
}

}  // namespace korvi::fw

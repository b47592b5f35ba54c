/*
 * Turns a title and a start address into the main window. setup_app registers shared state, works
 * out what to load, builds the configuration, creates the window and then attaches what needs an
 * existing window. Two addresses run side by side: the load address decides what the window opens,
 * while the start address goes into the script, the permission policy and the sign-out reactions.
 */
#include "main/setup.hpp"

#include <memory>

#include "core/url.hpp"
#include "dorvan/download_owner.hpp"
#include "dorvan/download_slot.hpp"
#include "main/boot_language.hpp"
#include "main/environment.hpp"
#include "main/fatal.hpp"
#include "main/page_script.hpp"
#include "main/signin_startup.hpp"
#include "main/web_permissions.hpp"

namespace korvi::shell {
fw::WindowConfig main_window_config(LoadTarget target, std::string title, std::string init_script) {
    fw::WindowConfig config;
    config.label = "main";
    config.content = std::move(target);
    config.title = std::move(title);
    config.width = 1280;
    config.height = 800;
    config.min_size = std::pair{480.0, 360.0};
    config.maximized = true;
    config.visible = true;
    config.file_drop_handling = false;
    config.initialization_scripts = {std::move(init_script)};
    return config;
}

std::optional<std::string> permission_start_host(std::string_view start_address) {
    auto parsed = core::parse_url(start_address);
    if (!parsed) return std::nullopt;
    return parsed->host;
}

fw::Status setup_app(fw::App& app, std::string title, std::string start_address) {
    // Both slots are registered before the window is created, so they are in place when its page
    // first runs.
    app.manage(std::make_shared<dorvan::UpdateSlot>());
    app.manage(std::make_shared<dorvan::DorvanSlot>());

    std::string load_address = load_address_for(start_address);
    auto target = choose_load_target(load_address);
    // fatal_stop does not return, so `target` holds a value from here on.
    if (!target) fatal_stop(target.error());

    std::string script = main_window_init_script(start_address, boot_language(process_env_text));
    auto config = main_window_config(std::move(*target), std::move(title), std::move(script));
    config.media_streams = true;
    if (is_web_address(start_address)) {
        config.permission_policy = permission_policy(permission_start_host(start_address));
    }
    auto window = app.create_window(std::move(config));
    // A window that cannot be created is reported to the caller, unlike a bad load target, which
    // ends the process.
    if (!window) return std::unexpected(window.error());
    dorvan::release_staging_when_closed(app, **window);

    start_sign_out_reactions(*window, start_address);
    return {};
}

}  // namespace korvi::shell

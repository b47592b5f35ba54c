/*
 * Opens a further panel window, or brings forward the one that already holds the label. The
 * arguments become a complete window configuration first, so a refused address ends the command
 * before any window is looked up or created. The label then decides between showing an existing
 * window and creating a new one.
 */
#include "core/url.hpp"
#include "dorvan/download_owner.hpp"
#include "main/page_script.hpp"
#include "main/panel_address.hpp"
#include "main/start_address.hpp"
#include "main/window_bounds.hpp"
#include "main/window_commands.hpp"

namespace korvi::shell {

std::expected<fw::WindowConfig, std::string> panel_window_config(const OpenWindowArgs& args) {
    auto address = panel_address(args.url, kOpenWindowMessages);
    if (!address) return std::unexpected(address.error());
    // The address rule has parsed START_URL already, so this parse succeeds.
    auto start = core::parse_url(START_URL);
    LogicalSize size = bounded_size(args.width, args.height, kNewWindowBounds);
    fw::WindowConfig config;
    config.label = panel_window_label(args.label);
    config.content = fw::ExternalUrl{*address};
    config.title = args.title.value_or(std::string(kDefaultPanelTitle));
    config.width = size.width;
    config.height = size.height;
    config.focused = true;
    // The script is given the serialised built-in start address, not the address this window
    // opens.
    config.initialization_scripts = {panel_window_init_script(start ? start->href() : "")};
    return config;
}

fw::CommandResult open_window(fw::App& app, std::string url, std::optional<double> width,
                              std::optional<double> height, std::optional<std::string> label,
                              std::optional<std::string> title) {
    auto config =
        panel_window_config({std::move(url), width, height, std::move(label), std::move(title)});
    if (!config) return std::unexpected(config.error());
    // The lookup uses the label from the finished configuration, the same one a new window would
    // be created with. An existing window is only shown and focused: the address, size and title
    // just worked out for it are dropped.
    if (auto existing = app.get_window(config->label)) {
        (void)existing->show();
        (void)existing->set_focus();
        return nullptr;
    }
    // The configuration is moved from here, so its label must not be read after this call.
    auto created = app.create_window(std::move(*config));
    if (!created) return std::unexpected(created.error());
    dorvan::release_staging_when_closed(app, **created);
    (void)(*created)->set_focus();
    return nullptr;
}

}  // namespace korvi::shell

#include "config/command_areas.hpp"

#include <array>

namespace korvi::config {
namespace {

using namespace std::string_view_literals;

constexpr std::array kOwnCommands = {
    "tts_available"sv,
    "tts_speak"sv,
    "tts_stop"sv,
    "korvi_window_ctl"sv,
    "korvi_open_window"sv,
    "korvi_open_app_window"sv,
    "korvi_gate_open"sv,
    "korvi_gate_show"sv,
    "korvi_app_ready"sv,
    "korvi_signin_state"sv,
    "korvi_signin_mint"sv,
    "korvi_signin_share"sv,
    "korvi_signin_forget"sv,
    "korvi_signin_forget_here"sv,
    "korvi_update_begin"sv,
    "korvi_update_chunk"sv,
    "korvi_update_install"sv,
    "korvi_dorvan_begin"sv,
    "korvi_dorvan_chunk"sv,
    "korvi_dorvan_cancel"sv,
    "korvi_dorvan_install"sv,
    "korvi_dorvan_installed"sv,
    "korvi_dorvan_launch"sv,
    "korvi_rd_start"sv,
    "korvi_rd_info"sv,
    "korvi_rd_new_password"sv,
    "korvi_rd_set_password"sv,
    "mivo_devtools"sv,
    "mivo_private_window"sv,
    "mivo_set_options"sv,
};

constexpr std::array kAppGranted = {
    "version"sv,           "name"sv,
    "framework_version"sv, "identifier"sv,
    "bundle_type"sv,       "register_listener"sv,
    "remove_listener"sv,   "supports_multiple_windows"sv,
};
constexpr std::array kAppRefused = {
    "app_hide"sv,
    "app_show"sv,
    "default_window_icon"sv,
    "fetch_data_store_identifiers"sv,
    "remove_data_store"sv,
    "set_app_theme"sv,
    "set_dock_visibility"sv,
};

constexpr std::array kEventGranted = {"listen"sv, "unlisten"sv, "emit"sv, "emit_to"sv};

constexpr std::array kImageGranted = {"new"sv, "from_bytes"sv, "from_path"sv, "rgba"sv, "size"sv};

constexpr std::array kMenuGranted = {
    "new"sv,
    "append"sv,
    "prepend"sv,
    "insert"sv,
    "remove"sv,
    "remove_at"sv,
    "items"sv,
    "get"sv,
    "popup"sv,
    "create_default"sv,
    "set_as_app_menu"sv,
    "set_as_window_menu"sv,
    "text"sv,
    "set_text"sv,
    "is_enabled"sv,
    "set_enabled"sv,
    "set_accelerator"sv,
    "set_as_windows_menu_for_nsapp"sv,
    "set_as_help_menu_for_nsapp"sv,
    "is_checked"sv,
    "set_checked"sv,
    "set_icon"sv,
};

constexpr std::array kPathGranted = {
    "resolve_directory"sv, "resolve"sv, "normalize"sv, "join"sv,
    "dirname"sv,           "extname"sv, "basename"sv,  "is_absolute"sv,
};

constexpr std::array kResourcesGranted = {"close"sv};

constexpr std::array kTrayGranted = {
    "new"sv,
    "get_by_id"sv,
    "remove_by_id"sv,
    "set_icon"sv,
    "set_menu"sv,
    "set_tooltip"sv,
    "set_title"sv,
    "set_visible"sv,
    "set_temp_dir_path"sv,
    "set_icon_as_template"sv,
    "set_icon_with_as_template"sv,
    "set_show_menu_on_left_click"sv,
};

constexpr std::array kWebviewGranted = {
    "get_all_webviews"sv,
    "webview_position"sv,
    "webview_size"sv,
    "internal_toggle_devtools"sv,
};
constexpr std::array kWebviewRefused = {
    "clear_all_browsing_data"sv,
    "create_webview"sv,
    "create_webview_window"sv,
    "print"sv,
    "reparent"sv,
    "set_webview_auto_resize"sv,
    "set_webview_background_color"sv,
    "set_webview_focus"sv,
    "set_webview_position"sv,
    "set_webview_size"sv,
    "set_webview_zoom"sv,
    "webview_close"sv,
    "webview_hide"sv,
    "webview_show"sv,
};

constexpr std::array kWindowGranted = {
    "get_all_windows"sv,    "scale_factor"sv,
    "inner_position"sv,     "outer_position"sv,
    "inner_size"sv,         "outer_size"sv,
    "is_fullscreen"sv,      "is_minimized"sv,
    "is_maximized"sv,       "is_focused"sv,
    "is_decorated"sv,       "is_resizable"sv,
    "is_maximizable"sv,     "is_minimizable"sv,
    "is_closable"sv,        "is_visible"sv,
    "is_enabled"sv,         "title"sv,
    "current_monitor"sv,    "primary_monitor"sv,
    "monitor_from_point"sv, "available_monitors"sv,
    "cursor_position"sv,    "theme"sv,
    "is_always_on_top"sv,   "activity_name"sv,
    "scene_identifier"sv,   "internal_toggle_maximize"sv,
};
constexpr std::array kWindowRefused = {
    "center"sv,
    "close"sv,
    "create"sv,
    "destroy"sv,
    "hide"sv,
    "maximize"sv,
    "minimize"sv,
    "request_user_attention"sv,
    "set_always_on_bottom"sv,
    "set_always_on_top"sv,
    "set_background_color"sv,
    "set_badge_count"sv,
    "set_badge_label"sv,
    "set_closable"sv,
    "set_content_protected"sv,
    "set_cursor_grab"sv,
    "set_cursor_icon"sv,
    "set_cursor_position"sv,
    "set_cursor_visible"sv,
    "set_decorations"sv,
    "set_effects"sv,
    "set_enabled"sv,
    "set_focus"sv,
    "set_focusable"sv,
    "set_fullscreen"sv,
    "set_icon"sv,
    "set_ignore_cursor_events"sv,
    "set_max_size"sv,
    "set_maximizable"sv,
    "set_min_size"sv,
    "set_minimizable"sv,
    "set_overlay_icon"sv,
    "set_position"sv,
    "set_progress_bar"sv,
    "set_resizable"sv,
    "set_shadow"sv,
    "set_simple_fullscreen"sv,
    "set_size"sv,
    "set_size_constraints"sv,
    "set_skip_taskbar"sv,
    "set_theme"sv,
    "set_title"sv,
    "set_title_bar_style"sv,
    "set_visible_on_all_workspaces"sv,
    "show"sv,
    "start_dragging"sv,
    "start_resize_dragging"sv,
    "toggle_maximize"sv,
    "unmaximize"sv,
    "unminimize"sv,
};

constexpr std::array<std::string_view, 0> kNone{};

const std::array kCoreAreas = {
    CommandArea{"core:app", kAppGranted, kAppRefused},
    CommandArea{"core:event", kEventGranted, kNone},
    CommandArea{"core:image", kImageGranted, kNone},
    CommandArea{"core:menu", kMenuGranted, kNone},
    CommandArea{"core:path", kPathGranted, kNone},
    CommandArea{"core:resources", kResourcesGranted, kNone},
    CommandArea{"core:tray", kTrayGranted, kNone},
    CommandArea{"core:webview", kWebviewGranted, kWebviewRefused},
    CommandArea{"core:window", kWindowGranted, kWindowRefused},
};

constexpr std::array kCoreBundleOrder = {
    "core:path"sv,  "core:event"sv,     "core:window"sv, "core:webview"sv, "core:app"sv,
    "core:image"sv, "core:resources"sv, "core:menu"sv,   "core:tray"sv,
};

}  // namespace

std::span<const std::string_view> own_commands() {
    return kOwnCommands;
}
std::span<const CommandArea> core_command_areas() {
    return kCoreAreas;
}
std::span<const std::string_view> core_bundle_order() {
    return kCoreBundleOrder;
}

}  // namespace korvi::config

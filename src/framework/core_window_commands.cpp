/*
 * Answers the page's questions about windows, monitors, pointer and theme, and can toggle a window
 * between maximised and normal. For most rows the target window is resolved first, and the body
 * then reads GTK or GDK through the small accessors at the top. A window that has never been
 * realised has no GDK window, so the bodies that need one fall back to GTK's own values, to
 * cleared state flags or to null. Sizes and positions are multiplied by a scale factor on the way
 * out. The rows run on the main thread, as GTK requires.
 */
#include <gtk/gtk.h>

#include <array>
#include <string>

#include "core/text.hpp"
#include "framework/call_args.hpp"
#include "framework/core_area_tables.hpp"
#include "framework/core_args.hpp"
#include "framework/core_geometry.hpp"
#include "framework/gtk_app.hpp"
#include "framework/gtk_window.hpp"

// Every answer is read from GTK and GDK at the time of the call (window state flags,
// GdkMonitor, the seat's pointer); nothing here remembers what the window was asked to be.
namespace korvi::fw {
namespace {

using namespace args;

// Needs a live widget, which TargetWindow has checked before a body runs.
GtkWindow* gtk(GtkAppWindow& window) {
    return GTK_WINDOW(window.widget());
}

// The window's X window, or null while it has never been realised (never shown).
GdkWindow* surface(GtkAppWindow& window) {
    return gtk_widget_get_window(window.widget());
}

int scale(GtkAppWindow& window) {
    return gtk_widget_get_scale_factor(window.widget());
}

GdkDisplay* display(GtkAppWindow& window) {
    return gtk_widget_get_display(window.widget());
}

// Before the window is realised no flag is set, so the state questions answer false.
GdkWindowState state(GtkAppWindow& window) {
    GdkWindow* x_window = surface(window);
    return x_window != nullptr ? gdk_window_get_state(x_window) : GdkWindowState{};
}

// The bool parameter turns a masked state bit into true or false, so the page does not see the
// number of the bit.
Answer flag(bool value) {
    return Answer(Json(value));
}

// The monitor must not be null; callers that may have none go through monitor_or_null. Each
// monitor is scaled by its own factor, not the window's: a 1920 by 1080 geometry at factor 2 is
// answered as 3840 by 2160.
OrderedJson monitor_json(GdkMonitor* monitor) {
    GdkRectangle geometry;
    GdkRectangle work_area;
    gdk_monitor_get_geometry(monitor, &geometry);
    gdk_monitor_get_workarea(monitor, &work_area);
    const int factor = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    OrderedJson json;
    // GDK may not know the model, and the name is then null instead of an empty text.
    json["name"] = model != nullptr ? OrderedJson(core::lossy_utf8(model)) : OrderedJson(nullptr);
    json["size"] = size_json(geometry.width, geometry.height, factor);
    json["position"] = position_json(geometry.x, geometry.y, factor);
    json["workArea"] = {{"size", size_json(work_area.width, work_area.height, factor)},
                        {"position", position_json(work_area.x, work_area.y, factor)}};
    json["scaleFactor"] = factor;
    return json;
}

Answer monitor_or_null(GdkMonitor* monitor) {
    return monitor != nullptr ? Answer(monitor_json(monitor)) : Answer(nullptr);
}

CommandResult get_all_windows(AppImpl& app) {
    Json labels = Json::array();
    for (const auto& window : app.windows_in_opening_order()) labels.push_back(window->label());
    return Answer(labels);
}

// Prefers the factor of the monitor the window is on, and uses the widget's factor when there is
// no GDK window or no monitor.
CommandResult scale_factor(GtkAppWindow& window) {
    GdkWindow* x_window = surface(window);
    GdkMonitor* monitor = x_window != nullptr
                              ? gdk_display_get_monitor_at_window(display(window), x_window)
                              : nullptr;
    return Answer(Json(monitor != nullptr ? gdk_monitor_get_scale_factor(monitor) : scale(window)));
}

// The origin is that of the GDK window in root coordinates, without the window manager's frame;
// outer_position includes the frame.
CommandResult inner_position(GtkAppWindow& window) {
    int x = 0;
    int y = 0;
    if (GdkWindow* x_window = surface(window)) {
        gdk_window_get_origin(x_window, &x, &y);
    } else {
        gtk_window_get_position(gtk(window), &x, &y);
    }
    return Answer(position_json(x, y, scale(window)));
}

// The frame the window manager drew around the window (the window itself when it has none).
GdkRectangle frame(GtkAppWindow& window) {
    // Starts zeroed. Without a GDK window it takes GTK's position and size, so the outer answers
    // then equal the inner ones.
    GdkRectangle rect{};
    if (GdkWindow* x_window = surface(window)) {
        gdk_window_get_frame_extents(x_window, &rect);
    } else {
        gtk_window_get_position(gtk(window), &rect.x, &rect.y);
        gtk_window_get_size(gtk(window), &rect.width, &rect.height);
    }
    return rect;
}

CommandResult outer_position(GtkAppWindow& window) {
    const GdkRectangle rect = frame(window);
    return Answer(position_json(rect.x, rect.y, scale(window)));
}

// Both branches give logical pixels, so the scale is applied once, at the end.
CommandResult inner_size(GtkAppWindow& window) {
    int width = 0;
    int height = 0;
    if (GdkWindow* x_window = surface(window)) {
        width = gdk_window_get_width(x_window);
        height = gdk_window_get_height(x_window);
    } else {
        gtk_window_get_size(gtk(window), &width, &height);
    }
    return Answer(size_json(width, height, scale(window)));
}

CommandResult outer_size(GtkAppWindow& window) {
    const GdkRectangle rect = frame(window);
    return Answer(size_json(rect.width, rect.height, scale(window)));
}

CommandResult is_fullscreen(GtkAppWindow& window) {
    return flag(state(window) & GDK_WINDOW_STATE_FULLSCREEN);
}

// GDK calls a minimised window iconified.
CommandResult is_minimized(GtkAppWindow& window) {
    return flag(state(window) & GDK_WINDOW_STATE_ICONIFIED);
}

CommandResult is_maximized(GtkAppWindow& window) {
    return flag(state(window) & GDK_WINDOW_STATE_MAXIMIZED);
}

// Reads the state reported for the window, so a request to stay on top that the window manager
// ignored answers false.
CommandResult is_always_on_top(GtkAppWindow& window) {
    return flag(state(window) & GDK_WINDOW_STATE_ABOVE);
}

CommandResult is_focused(GtkAppWindow& window) {
    return flag(gtk_window_is_active(gtk(window)));
}

CommandResult is_decorated(GtkAppWindow& window) {
    return flag(gtk_window_get_decorated(gtk(window)));
}

// GTK 3 has no separate maximisable setting: a window that can be resized can be maximised.
CommandResult is_resizable(GtkAppWindow& window) {
    return flag(gtk_window_get_resizable(gtk(window)));
}

// Nor a minimisable one: every window can be minimised.
CommandResult is_minimizable(GtkAppWindow&) {
    return flag(true);
}

CommandResult is_closable(GtkAppWindow& window) {
    return flag(gtk_window_get_deletable(gtk(window)));
}

// This is the widget's own visible flag. A minimised or covered window still counts as visible.
CommandResult is_visible(GtkAppWindow& window) {
    return flag(gtk_widget_get_visible(window.widget()));
}

CommandResult is_enabled(GtkAppWindow& window) {
    return flag(gtk_widget_is_sensitive(window.widget()));
}

// GTK returns null for a window without a title, which is answered as an empty text.
CommandResult title(GtkAppWindow& window) {
    const char* text = gtk_window_get_title(gtk(window));
    return Answer(Json(core::lossy_utf8(text != nullptr ? text : "")));
}

// A window that has not been realised is on no monitor yet, so the answer is null.
CommandResult current_monitor(GtkAppWindow& window) {
    GdkWindow* x_window = surface(window);
    if (x_window == nullptr) return nullptr;
    return monitor_or_null(gdk_display_get_monitor_at_window(display(window), x_window));
}

// GDK returns null when no monitor is set as primary, and the page then gets null too.
CommandResult primary_monitor(GtkAppWindow& window) {
    return monitor_or_null(gdk_display_get_primary_monitor(display(window)));
}

// GDK answers the nearest monitor for a point outside all of them; a page asks which one
// holds the point, so the point is tested against each monitor's physical geometry.
CommandResult monitor_from_point(GtkAppWindow& window, double x, double y) {
    // The window only selects the display; x and y are physical pixels on the whole desktop, not
    // relative to the window.
    GdkDisplay* screen = display(window);
    const int count = gdk_display_get_n_monitors(screen);
    for (int i = 0; i < count; ++i) {
        GdkMonitor* monitor = gdk_display_get_monitor(screen, i);
        GdkRectangle geometry;
        gdk_monitor_get_geometry(monitor, &geometry);
        const double factor = gdk_monitor_get_scale_factor(monitor);
        const double left = geometry.x * factor;
        const double top = geometry.y * factor;
        // The left and top edges belong to the monitor, the right and bottom edges do not. With
        // two monitors 1920 wide side by side at factor 1, x = 1920 fails 1920 < 1920 on the first
        // and passes 1920 >= 1920 on the second, so a shared edge has one owner.
        if (x >= left && x < left + geometry.width * factor && y >= top &&
            y < top + geometry.height * factor) {
            return Answer(monitor_json(monitor));
        }
    }
    // The point lies in a gap or outside the desktop.
    return nullptr;
}

// Lists the monitors of the window's display in GDK's index order.
CommandResult available_monitors(GtkAppWindow& window) {
    GdkDisplay* screen = display(window);
    OrderedJson monitors = OrderedJson::array();
    const int count = gdk_display_get_n_monitors(screen);
    for (int i = 0; i < count; ++i) {
        monitors.push_back(monitor_json(gdk_display_get_monitor(screen, i)));
    }
    return Answer(monitors);
}

CommandResult cursor_position(GtkAppWindow& window) {
    GdkSeat* seat = gdk_display_get_default_seat(display(window));
    GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    // A display can lack a seat or a pointing device, and asking for a position without one would
    // pass null to GDK.
    if (pointer == nullptr) return std::unexpected("the display has no pointer");
    int x = 0;
    int y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    // GDK reports root coordinates in logical pixels, and the target window's factor converts
    // them.
    return Answer(position_json(x, y, scale(window)));
}

CommandResult theme(GtkAppWindow& window) {
    GtkSettings* settings = gtk_settings_get_for_screen(gtk_widget_get_screen(window.widget()));
    gboolean prefer_dark = FALSE;
    gchar* theme_text = nullptr;
    // For a string property g_object_get hands over a new copy, which theme_name frees. The
    // closing null ends the property list.
    g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name",
                 &theme_text, nullptr);
    GCharPtr theme_name(theme_text);
    // Either sign is enough: the dark preference, or a theme name ending in "-dark".
    // "Adwaita-dark" is dark with the preference off, while "Adwaita" is then light.
    const bool dark =
        prefer_dark || (theme_name != nullptr && g_str_has_suffix(theme_name.get(), "-dark"));
    return Answer(Json(dark ? "dark" : "light"));
}

// Takes no arguments, so these commands fail the same way whatever the page sends.
CommandResult not_on_this_platform() {
    return std::unexpected("not available on this platform");
}

CommandResult internal_toggle_maximize(GtkAppWindow& window) {
    // A window of fixed size is left alone, and the page still gets a plain null answer.
    if (!gtk_window_get_resizable(gtk(window))) return nullptr;
    // The flag changes once the window manager has acted, so a second toggle sent before that may
    // repeat the first request.
    if (state(window) & GDK_WINDOW_STATE_MAXIMIZED) {
        gtk_window_unmaximize(gtk(window));
    } else {
        gtk_window_maximize(gtk(window));
    }
    return nullptr;
}

// Short form for rows whose body takes just the target window.
template <auto Body>
constexpr AnswerNow on_target = now<Body, TargetWindow>;

// Bodies that need more than the window, or no window, spell out their takers with now. The
// command is_maximizable shares the body of is_resizable.
constexpr std::array kCommands = std::to_array<CoreCommand>({
    {"get_all_windows", now<get_all_windows, Framework>},
    {"scale_factor", on_target<scale_factor>},
    {"inner_position", on_target<inner_position>},
    {"outer_position", on_target<outer_position>},
    {"inner_size", on_target<inner_size>},
    {"outer_size", on_target<outer_size>},
    {"is_fullscreen", on_target<is_fullscreen>},
    {"is_minimized", on_target<is_minimized>},
    {"is_maximized", on_target<is_maximized>},
    {"is_focused", on_target<is_focused>},
    {"is_decorated", on_target<is_decorated>},
    {"is_resizable", on_target<is_resizable>},
    {"is_maximizable", on_target<is_resizable>},
    {"is_minimizable", on_target<is_minimizable>},
    {"is_closable", on_target<is_closable>},
    {"is_visible", on_target<is_visible>},
    {"is_enabled", on_target<is_enabled>},
    {"title", on_target<title>},
    {"current_monitor", on_target<current_monitor>},
    {"primary_monitor", on_target<primary_monitor>},
    {"monitor_from_point", now<monitor_from_point, TargetWindow, F64<"x">, F64<"y">>},
    {"available_monitors", on_target<available_monitors>},
    {"cursor_position", on_target<cursor_position>},
    {"theme", on_target<theme>},
    {"is_always_on_top", on_target<is_always_on_top>},
    {"activity_name", now<not_on_this_platform>},
    {"scene_identifier", now<not_on_this_platform>},
    {"internal_toggle_maximize", on_target<internal_toggle_maximize>},
});

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const CoreCommand> core_window_commands() {
    return kCommands;
}

}  // namespace korvi::fw

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>

#include "framework/call_args.hpp"
#include "framework/core_area_tables.hpp"
#include "framework/core_args.hpp"
#include "framework/core_geometry.hpp"
#include "framework/gtk_app.hpp"
#include "framework/gtk_window.hpp"

// Each window holds one web view, labelled as its window.
namespace korvi::fw {
namespace {

using namespace args;

GtkWidget* view_widget(GtkAppWindow& window) {
    return GTK_WIDGET(window.web_view());
}

CommandResult get_all_webviews(AppImpl& app) {
    OrderedJson views = OrderedJson::array();
    for (const auto& window : app.windows_in_opening_order()) {
        views.push_back({{"label", window->label()}, {"windowLabel", window->label()}});
    }
    return Answer(views);
}

// Where the web view sits inside its window's content area (below a menu bar, say).
CommandResult webview_position(GtkAppWindow& window) {
    int x = 0;
    int y = 0;
    if (!gtk_widget_translate_coordinates(view_widget(window), window.widget(), 0, 0, &x, &y)) {
        GtkAllocation allocation;
        gtk_widget_get_allocation(view_widget(window), &allocation);
        x = allocation.x;
        y = allocation.y;
    }
    return Answer(position_json(x, y, gtk_widget_get_scale_factor(window.widget())));
}

CommandResult webview_size(GtkAppWindow& window) {
    GtkWidget* view = view_widget(window);
    return Answer(size_json(gtk_widget_get_allocated_width(view),
                            gtk_widget_get_allocated_height(view),
                            gtk_widget_get_scale_factor(window.widget())));
}

// Developer tools are off in this build: there is nothing to open.
CommandResult internal_toggle_devtools(GtkAppWindow&) {
    return nullptr;
}

constexpr std::array kCommands = std::to_array<CoreCommand>({
    {"get_all_webviews", now<get_all_webviews, Framework>},
    {"webview_position", now<webview_position, TargetWindow>},
    {"webview_size", now<webview_size, TargetWindow>},
    {"internal_toggle_devtools", now<internal_toggle_devtools, TargetWindow>},
});

}  // namespace

std::span<const CoreCommand> core_webview_commands() {
    return kCommands;
}

}  // namespace korvi::fw

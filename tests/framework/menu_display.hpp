#pragma once
// What the menu tests ask of the display: the menu bar a window shows, whether a popup menu is
// on screen, and real key presses sent through the X server with xdotool.
#include <gtk/gtk.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "config/command_areas.hpp"
#include "framework/gtk_window.hpp"
#include "harness.hpp"

namespace korvi::fw::testing {

inline AppOptions menu_options(std::string page_body) {
    AppOptions options;
    options.assets["/index.html"] = report_page(std::string(kSettleJs) + R"JS(
    const call = (name, args) => settle(api.invoke('plugin:menu|' + name, args));
    const must = (name, args) => api.invoke('plugin:menu|' + name, args);
    )JS" + page_body);
    // Every command of the menu area, as the application's own catalogue lists them.
    const auto areas = korvi::config::core_command_areas();
    const auto menu =
        std::ranges::find(areas, std::string_view("core:menu"), &korvi::config::CommandArea::key);
    if (menu == areas.end()) throw std::logic_error("the catalogue has no core:menu area");
    for (const std::string_view name : menu->granted) {
        options.permissions->commands.insert("plugin:menu|" + std::string(name));
    }
    options.permissions->commands.insert("plugin:image|new");
    options.permissions->commands.insert("plugin:resources|close");
    options.permissions->commands.insert("plugin:event|listen");
    return options;
}

// The labels of the menu bar shown in `window` (null when it shows none), as GTK has them.
inline nlohmann::json shown_bar(GtkAppWindow& window) {
    GtkWidget* box = gtk_bin_get_child(GTK_BIN(window.widget()));
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    nlohmann::json labels = nullptr;
    for (GList* child = children; child != nullptr; child = child->next) {
        GtkWidget* widget = GTK_WIDGET(child->data);
        if (!GTK_IS_MENU_BAR(widget) || !gtk_widget_get_visible(widget)) continue;
        labels = nlohmann::json::array();
        GList* items = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* item = items; item != nullptr; item = item->next) {
            const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item->data));
            labels.push_back(label ? label : "");
        }
        g_list_free(items);
    }
    g_list_free(children);
    return labels;
}

// Whether a popup menu is on screen (its window mapped).
inline bool popup_mapped() {
    bool mapped = false;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* at = toplevels; at != nullptr; at = at->next) {
        GtkWindow* window = GTK_WINDOW(at->data);
        GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
        if (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP &&
            gtk_widget_get_mapped(GTK_WIDGET(window)) && child != nullptr && GTK_IS_MENU(child)) {
            mapped = true;
        }
    }
    g_list_free(toplevels);
    return mapped;
}

// Runs xdotool with `arguments` (a shell-quoted command line after "xdotool").
inline bool xdotool(const std::string& arguments) {
    const int status = std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Host commands the page uses to ask what the display shows and to press keys.
inline bool display_commands(CallPtr call) {
    const std::string& name = call->command();
    if (name == "bar") {
        auto label = call->optional_text("label").value();
        auto window = label ? call->app().get_window(*label) : call->calling_window().value();
        call->reply(Answer(shown_bar(dynamic_cast<GtkAppWindow&>(*window))));
        return true;
    }
    if (name == "popup_mapped") {
        call->reply(Answer(nlohmann::json(popup_mapped())));
        return true;
    }
    if (name == "press") {
        // Real key presses from the X server: off the main thread, which must go on running.
        std::string keys = call->text("keys").value();
        auto focus = call->optional_text("focus").value();
        std::thread([call, keys, focus] {
            bool ok = true;
            if (focus) {
                // Through the window manager where one runs, else straight to the X server.
                const std::string search = "search --sync --name '^" + *focus + "$' ";
                ok = xdotool(search + "windowactivate --sync") ||
                     xdotool(search + "windowfocus --sync");
            }
            ok = ok && xdotool("key --clearmodifiers " + keys);
            call->reply(ok ? CommandResult(Answer(nullptr))
                           : CommandResult(std::unexpected(std::string("xdotool failed"))));
        }).detach();
        return true;
    }
    return false;
}

}  // namespace korvi::fw::testing

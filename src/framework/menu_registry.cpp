#include "framework/menu_registry.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>

#include "framework/gtk_app.hpp"
#include "framework/gtk_window.hpp"

namespace korvi::fw {
namespace {

void run_editing_command(GtkAppWindow& window, const char* command) {
    if (window.web_view() != nullptr) {
        webkit_web_view_execute_editing_command(window.web_view(), command);
    }
}

void show_about(AppImpl& app, GtkAppWindow& window) {
    GtkWidget* dialog = gtk_about_dialog_new();
    gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(dialog), app.context().name.c_str());
    gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(dialog), app.context().version.c_str());
    gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(window.widget()));
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
    gtk_widget_show(dialog);
}

// A predefined item's own job, in the window where it was activated.
void run_predefined(AppImpl& app, PredefinedItem item, GtkAppWindow& window) {
    GtkWindow* gtk_window = GTK_WINDOW(window.widget());
    GdkWindow* surface = gtk_widget_get_window(window.widget());
    const GdkWindowState state = surface ? gdk_window_get_state(surface) : GdkWindowState{};
    switch (item) {
        case PredefinedItem::Separator:
            return;
        case PredefinedItem::Copy:
            return run_editing_command(window, WEBKIT_EDITING_COMMAND_COPY);
        case PredefinedItem::Cut:
            return run_editing_command(window, WEBKIT_EDITING_COMMAND_CUT);
        case PredefinedItem::Paste:
            return run_editing_command(window, WEBKIT_EDITING_COMMAND_PASTE);
        case PredefinedItem::SelectAll:
            return run_editing_command(window, WEBKIT_EDITING_COMMAND_SELECT_ALL);
        case PredefinedItem::Undo:
            return run_editing_command(window, WEBKIT_EDITING_COMMAND_UNDO);
        case PredefinedItem::Redo:
            return run_editing_command(window, WEBKIT_EDITING_COMMAND_REDO);
        case PredefinedItem::Minimize:
            return gtk_window_iconify(gtk_window);
        case PredefinedItem::Maximize:
            if (state & GDK_WINDOW_STATE_MAXIMIZED) return gtk_window_unmaximize(gtk_window);
            return gtk_window_maximize(gtk_window);
        case PredefinedItem::Fullscreen:
            if (state & GDK_WINDOW_STATE_FULLSCREEN) return gtk_window_unfullscreen(gtk_window);
            return gtk_window_fullscreen(gtk_window);
        case PredefinedItem::CloseWindow:
            return gtk_window_close(gtk_window);
        case PredefinedItem::Quit:
            app.request_exit(0);
            return;
        case PredefinedItem::About:
            return show_about(app, window);
    }
}

}  // namespace

MenuRegistry::~MenuRegistry() {
    popups_.clear();
    windows_.clear();
}

std::unique_ptr<MenuTree> MenuRegistry::make_tree(std::shared_ptr<MenuModel> menu,
                                                  std::shared_ptr<GtkAppWindow> window,
                                                  MenuTree::Shape shape) {
    return std::make_unique<MenuTree>(
        std::move(menu), std::move(window), shape,
        [this](MenuModel& item, GtkAppWindow& where) { activated(item, where); });
}

void MenuRegistry::show_bar(WindowMenus& menus) {
    auto window = menus.window.lock();
    if (!window || window->widget() == nullptr) return;
    const auto& menu = menus.own ? menus.own : app_menu_;
    if (menus.bar && menus.bar->root() == menu) return;
    // The new bar first, so the window never shows none in between.
    std::unique_ptr<MenuTree> bar;
    if (menu) bar = make_tree(menu, window, MenuTree::Shape::Bar);
    window->set_menu_bar(bar ? bar->widget() : nullptr);
    menus.bar = std::move(bar);
}

std::shared_ptr<MenuModel> MenuRegistry::set_app_menu(std::shared_ptr<MenuModel> menu) {
    auto previous = std::exchange(app_menu_, std::move(menu));
    for (auto& [label, menus] : windows_) show_bar(menus);
    return previous;
}

std::shared_ptr<MenuModel> MenuRegistry::set_window_menu(
    const std::shared_ptr<GtkAppWindow>& window, std::shared_ptr<MenuModel> menu) {
    auto& menus = windows_[window->label()];
    menus.window = window;
    auto previous = std::exchange(menus.own, std::move(menu));
    show_bar(menus);
    return previous;
}

void MenuRegistry::window_opened(const std::shared_ptr<GtkAppWindow>& window) {
    auto& menus = windows_[window->label()];
    menus = WindowMenus{};
    menus.window = window;
    show_bar(menus);
}

void MenuRegistry::window_closed(const std::string& label) {
    windows_.erase(label);
    std::erase_if(popups_, [&](const auto& tree) { return tree->window()->label() == label; });
}

void MenuRegistry::changed(const MenuModel& model, bool items) {
    for (auto& [label, menus] : windows_) {
        if (menus.bar) menus.bar->changed(model, items);
    }
    for (auto& popup : popups_) popup->changed(model, items);
}

void MenuRegistry::activated(MenuModel& item, GtkAppWindow& window) {
    if (item.kind == MenuKind::Check) changed(item, false);  // the other trees follow
    if (item.kind == MenuKind::Predefined) {
        // Later, outside the menu's own signal: the job may close the window and its menus.
        post_to_main([this, predefined = item.predefined, target = window.shared_from_this()] {
            if (target->widget() != nullptr) run_predefined(app_, predefined, *target);
        });
        return;
    }
    app_.emit_json(window.label(), "menu-activated", Json{{"id", item.id}}.dump());
}

Status MenuRegistry::popup(const std::shared_ptr<GtkAppWindow>& window,
                           std::shared_ptr<MenuModel> menu, std::optional<Point> at) {
    GdkWindow* surface = gtk_widget_get_window(window->widget());
    if (surface == nullptr || !gtk_widget_get_mapped(window->widget())) {
        return std::unexpected("window " + window->label() + " is not shown");
    }
    GdkRectangle rect{0, 0, 1, 1};
    if (at) {
        const double scale = std::max(1, gtk_widget_get_scale_factor(window->widget()));
        rect.x = static_cast<int>(std::lround(at->x / scale));
        rect.y = static_cast<int>(std::lround(at->y / scale));
    } else {
        GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window->widget()));
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (pointer != nullptr) {
            gdk_window_get_device_position(surface, pointer, &rect.x, &rect.y, nullptr);
        }
    }
    auto tree = make_tree(std::move(menu), window, MenuTree::Shape::Popup);
    GtkMenu* gtk_menu = GTK_MENU(tree->widget());
    gtk_menu_attach_to_widget(gtk_menu, window->widget(), nullptr);
    MenuTree* handle = tree.get();
    popups_.push_back(std::move(tree));
    using Closing = std::pair<MenuRegistry*, MenuTree*>;
    auto on_deactivate = +[](GtkMenuShell*, gpointer data) {
        auto* closing = static_cast<Closing*>(data);
        closing->first->close_popup(closing->second);
    };
    g_signal_connect_data(
        gtk_menu, "deactivate", G_CALLBACK(on_deactivate), new Closing(this, handle),
        +[](gpointer data, GClosure*) { delete static_cast<Closing*>(data); },
        static_cast<GConnectFlags>(0));
    gtk_menu_popup_at_rect(gtk_menu, surface, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                           nullptr);
    return {};
}

void MenuRegistry::close_popup(MenuTree* tree) {
    // After the item's activation has run (GTK deactivates the menu first): then the tree goes.
    post_to_main([this, tree] {
        std::erase_if(popups_, [tree](const auto& popup) { return popup.get() == tree; });
    });
}

}  // namespace korvi::fw

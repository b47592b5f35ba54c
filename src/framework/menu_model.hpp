#pragma once
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/resources.hpp"

namespace korvi::fw {

class ImageResource;

enum class MenuKind { Menu, Submenu, MenuItem, Check, Icon, Predefined };

// The jobs of the predefined items.
enum class PredefinedItem {
    Separator,
    Copy,
    Cut,
    Paste,
    SelectAll,
    Undo,
    Redo,
    Minimize,
    Maximize,
    Fullscreen,
    CloseWindow,
    Quit,
    About,
};

std::optional<MenuKind> menu_kind_named(std::string_view name);
std::string_view menu_kind_name(MenuKind kind);
std::optional<PredefinedItem> predefined_item_named(std::string_view name);
// The text a predefined item shows unless the page gives one.
std::string_view predefined_item_text(PredefinedItem item);

// A key with its modifiers, as gtk_accelerator_parse reads GTK's own notation.
struct Accelerator {
    unsigned key = 0;
    unsigned modifiers = 0;  // GdkModifierType bits
    bool operator==(const Accelerator&) const = default;
};
// Fails "invalid accelerator: X" for a text GTK cannot read.
std::expected<Accelerator, std::string> parse_accelerator(const std::string& text);

// One menu or menu item as the page made it. The widgets that show it are built from this
// model, one tree per window (see MenuTree); a model never touches GTK itself. Main thread.
struct MenuModel final : Resource {
    MenuKind kind = MenuKind::MenuItem;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;                                   // Check
    std::optional<Accelerator> accelerator;                 // not on Menu or Submenu
    std::shared_ptr<ImageResource> icon;                    // Icon
    PredefinedItem predefined = PredefinedItem::Separator;  // Predefined
    std::vector<std::shared_ptr<MenuModel>> items;          // Menu and Submenu
    MenuModel* parent = nullptr;                            // the menu holding this item, if any

    bool holds_items() const { return kind == MenuKind::Menu || kind == MenuKind::Submenu; }
    // Whether `other` is this model or one of the menus it lies in.
    bool is_or_lies_in(const MenuModel& other) const;
    // The first model with `id` below this one (depth first), or null.
    std::shared_ptr<MenuModel> find(std::string_view id) const;
};

}  // namespace korvi::fw

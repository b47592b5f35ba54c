#include "framework/menu_model.hpp"

#include <gtk/gtk.h>

#include <array>
#include <utility>

namespace korvi::fw {
namespace {

constexpr std::array<std::pair<std::string_view, MenuKind>, 6> kKinds{{
    {"Menu", MenuKind::Menu},
    {"Submenu", MenuKind::Submenu},
    {"MenuItem", MenuKind::MenuItem},
    {"Check", MenuKind::Check},
    {"Icon", MenuKind::Icon},
    {"Predefined", MenuKind::Predefined},
}};

struct PredefinedEntry {
    std::string_view name;
    PredefinedItem item;
    std::string_view text;
};
constexpr std::array<PredefinedEntry, 13> kPredefined{{
    {"Separator", PredefinedItem::Separator, ""},
    {"Copy", PredefinedItem::Copy, "Copy"},
    {"Cut", PredefinedItem::Cut, "Cut"},
    {"Paste", PredefinedItem::Paste, "Paste"},
    {"SelectAll", PredefinedItem::SelectAll, "Select All"},
    {"Undo", PredefinedItem::Undo, "Undo"},
    {"Redo", PredefinedItem::Redo, "Redo"},
    {"Minimize", PredefinedItem::Minimize, "Minimize"},
    {"Maximize", PredefinedItem::Maximize, "Maximize"},
    {"Fullscreen", PredefinedItem::Fullscreen, "Toggle Full Screen"},
    {"CloseWindow", PredefinedItem::CloseWindow, "Close Window"},
    {"Quit", PredefinedItem::Quit, "Quit"},
    {"About", PredefinedItem::About, "About"},
}};

}  // namespace

std::optional<MenuKind> menu_kind_named(std::string_view name) {
    for (const auto& [text, kind] : kKinds) {
        if (text == name) return kind;
    }
    return std::nullopt;
}

std::string_view menu_kind_name(MenuKind kind) {
    for (const auto& [text, entry] : kKinds) {
        if (entry == kind) return text;
    }
    return {};
}

std::optional<PredefinedItem> predefined_item_named(std::string_view name) {
    for (const auto& entry : kPredefined) {
        if (entry.name == name) return entry.item;
    }
    return std::nullopt;
}

std::string_view predefined_item_text(PredefinedItem item) {
    for (const auto& entry : kPredefined) {
        if (entry.item == item) return entry.text;
    }
    return {};
}

std::expected<Accelerator, std::string> parse_accelerator(const std::string& text) {
    guint key = 0;
    GdkModifierType modifiers = static_cast<GdkModifierType>(0);
    gtk_accelerator_parse(text.c_str(), &key, &modifiers);
    if (key == 0) return std::unexpected("invalid accelerator: " + text);
    return Accelerator{key, static_cast<unsigned>(modifiers)};
}

bool MenuModel::is_or_lies_in(const MenuModel& other) const {
    for (const MenuModel* at = this; at != nullptr; at = at->parent) {
        if (at == &other) return true;
    }
    return false;
}

std::shared_ptr<MenuModel> MenuModel::find(std::string_view wanted) const {
    for (const auto& item : items) {
        if (item->id == wanted) return item;
        if (auto found = item->find(wanted)) return found;
    }
    return nullptr;
}

}  // namespace korvi::fw

#include "framework/menu_commands.hpp"

#include <set>

#include "framework/gtk_app.hpp"
#include "framework/image_commands.hpp"
#include "framework/ipc_call.hpp"
#include "framework/menu_model.hpp"
#include "framework/menu_registry.hpp"
#include "framework/required_arg.hpp"

namespace korvi::fw {
namespace {

using Model = std::shared_ptr<MenuModel>;
template <class T>
using Result = std::expected<T, std::string>;

CommandResult failure(std::string text) {
    return std::unexpected(std::move(text));
}

std::string fresh_id() {
    static std::uint64_t next = 1;  // main thread only
    return "menu-item-" + std::to_string(next++);
}

std::string item_text(const MenuModel& item) {
    return "menu item " + item.id;
}

std::string holds_no_items(const MenuModel& model) {
    return "a " + std::string(menu_kind_name(model.kind)) + " holds no items";
}

// `[rid, id, kind]` of an item; its rid is 0 once no window keeps it.
Json triple(AppImpl& app, const MenuModel& model) {
    return Json::array({app.resources().rid_of(&model), model.id, menu_kind_name(model.kind)});
}

// The calling window must still be there for every menu command.
Result<std::shared_ptr<GtkAppWindow>> calling_window(AppImpl& app, const IpcCall& call) {
    auto window = call.calling_window();
    if (!window) return std::unexpected(std::move(window.error()));
    return std::dynamic_pointer_cast<GtkAppWindow>(*window);
}

// The window `label` names, else the calling one.
Result<std::shared_ptr<GtkAppWindow>> target_window(AppImpl& app, const IpcCall& call) {
    auto label = call.optional_text("label");
    if (!label) return std::unexpected(std::move(label.error()));
    auto caller = calling_window(app, call);
    if (!caller || !*label) return caller;
    auto window = std::dynamic_pointer_cast<GtkAppWindow>(app.get_window(**label));
    if (!window) return std::unexpected("window " + **label + " no longer exists");
    return window;
}

// The model `ref` names, seen from the calling window, of the kind the page says.
Result<Model> resolve(AppImpl& app, const IpcCall& call, const ResourceRef& ref) {
    auto model = app.resources().get<MenuModel>(ref.rid, call.window_label());
    if (!model || menu_kind_name(model->kind) != ref.kind) {
        return std::unexpected(invalid_resource(ref.rid));
    }
    return model;
}

// The `{rid, kind}` of the call.
Result<Model> target_model(AppImpl& app, const IpcCall& call) {
    auto rid = required(call.optional_count("rid"), call, "rid");
    if (!rid) return std::unexpected(std::move(rid.error()));
    auto kind = call.text("kind");
    if (!kind) return std::unexpected(std::move(kind.error()));
    if (auto window = calling_window(app, call); !window) {
        return std::unexpected(std::move(window.error()));
    }
    return resolve(app, call, ResourceRef{*rid, std::move(*kind)});
}

Result<Model> target_menu(AppImpl& app, const IpcCall& call) {
    auto model = target_model(app, call);
    if (model && !(*model)->holds_items()) return std::unexpected(holds_no_items(**model));
    return model;
}

// An existing item that may go into `container`.
Result<Model> movable_item(AppImpl& app, const IpcCall& call, const ResourceRef& ref,
                           const MenuModel* container, std::set<const MenuModel*>& taken) {
    auto item = resolve(app, call, ref);
    if (!item) return item;
    if ((*item)->kind == MenuKind::Menu) {
        return std::unexpected("a Menu cannot be an item of another menu");
    }
    if ((*item)->parent != nullptr || taken.contains(item->get())) {
        return std::unexpected(item_text(**item) + " is already in a menu");
    }
    if (container != nullptr && container->is_or_lies_in(**item)) {
        return std::unexpected(item_text(**item) + " cannot be put inside itself");
    }
    taken.insert(item->get());
    return item;
}

// A new menu or item with its options; nothing is kept unless every part of it is good.
struct NewModels {
    std::vector<Model> fresh;
    std::vector<std::pair<MenuModel*, Model>> adopted;  // existing items and their new menu
    std::set<const MenuModel*> taken;
};

Result<Model> build(AppImpl& app, const IpcCall& call, const std::string& kind_name,
                    const ItemOptions& options, NewModels& out, bool as_item) {
    auto kind = menu_kind_named(kind_name);
    if (!kind) return std::unexpected("unknown menu kind " + kind_name);
    if (as_item && *kind == MenuKind::Menu) {
        return std::unexpected("a Menu cannot be an item of another menu");
    }
    auto model = std::make_shared<MenuModel>();
    model->kind = *kind;
    model->id = options.id ? *options.id : fresh_id();
    model->enabled = options.enabled.value_or(true);
    if (*kind == MenuKind::Predefined) {
        if (!options.item) return std::unexpected(missing_key(call.command(), "item"));
        auto item = predefined_item_named(*options.item);
        if (!item) return std::unexpected("unknown predefined item " + *options.item);
        model->predefined = *item;
        model->text = predefined_item_text(*item);
    }
    if (options.text) model->text = *options.text;
    if (options.accelerator) {
        auto accelerator = parse_accelerator(*options.accelerator);
        if (!accelerator) return std::unexpected(std::move(accelerator.error()));
        model->accelerator = *accelerator;
    }
    if (*kind == MenuKind::Check) model->checked = options.checked.value_or(false);
    if (*kind == MenuKind::Icon && options.icon) {
        model->icon = app.resources().get<ImageResource>(*options.icon, call.window_label());
        if (!model->icon) return std::unexpected(invalid_resource(*options.icon));
    }
    if (options.items) {
        if (!model->holds_items()) return std::unexpected(holds_no_items(*model));
        for (const auto& spec : *options.items) {
            Result<Model> item = spec.existing
                                     ? movable_item(app, call, *spec.existing, nullptr, out.taken)
                                     : build(app, call, spec.kind, spec.options, out, true);
            if (!item) return item;
            if (spec.existing) {
                out.adopted.emplace_back(model.get(), *item);
            } else {
                (*item)->parent = model.get();
            }
            model->items.push_back(*item);
        }
    }
    out.fresh.push_back(model);
    return model;
}

// Keeps what build() made: the new models become the calling window's resources.
void keep(AppImpl& app, const IpcCall& call, NewModels& made) {
    for (auto& [menu, item] : made.adopted) item->parent = menu;
    for (auto& model : made.fresh) app.resources().add(call.window_label(), model);
}

Json rid_and_id(AppImpl& app, const Model& model) {
    return Json::array({app.resources().rid_of(model.get()), model->id});
}

CommandResult menu_new(AppImpl& app, const IpcCall& call) {
    auto kind = call.text("kind");
    if (!kind) return failure(std::move(kind.error()));
    auto options = call.optional_item_options("options");
    if (!options) return failure(std::move(options.error()));
    if (auto window = calling_window(app, call); !window) return failure(window.error());
    NewModels made;
    auto model = build(app, call, *kind, options->value_or(ItemOptions{}), made, false);
    if (!model) return failure(std::move(model.error()));
    keep(app, call, made);
    return Answer(rid_and_id(app, *model));
}

enum class Place { End, Start, At };

CommandResult add_items(AppImpl& app, const IpcCall& call, Place place) {
    auto menu = target_menu(app, call);
    if (!menu) return failure(std::move(menu.error()));
    auto refs = required(call.optional_resources("items"), call, "items");
    if (!refs) return failure(std::move(refs.error()));
    std::size_t at = place == Place::Start ? 0 : (*menu)->items.size();
    if (place == Place::At) {
        auto position = required(call.optional_count("position"), call, "position");
        if (!position) return failure(std::move(position.error()));
        if (*position > (*menu)->items.size()) {
            return failure("position " + std::to_string(*position) + " is out of range");
        }
        at = *position;
    }
    std::set<const MenuModel*> taken;
    std::vector<Model> items;
    for (const auto& ref : *refs) {
        auto item = movable_item(app, call, ref, menu->get(), taken);
        if (!item) return failure(std::move(item.error()));
        items.push_back(*item);
    }
    for (auto& item : items) item->parent = menu->get();
    (*menu)->items.insert((*menu)->items.begin() + static_cast<std::ptrdiff_t>(at), items.begin(),
                          items.end());
    app.menus().changed(**menu, true);
    return Answer(nullptr);
}

CommandResult append(AppImpl& app, const IpcCall& call) {
    return add_items(app, call, Place::End);
}
CommandResult prepend(AppImpl& app, const IpcCall& call) {
    return add_items(app, call, Place::Start);
}
CommandResult insert(AppImpl& app, const IpcCall& call) {
    return add_items(app, call, Place::At);
}

Model take_out(AppImpl& app, MenuModel& menu, std::size_t index) {
    Model item = menu.items[index];
    menu.items.erase(menu.items.begin() + static_cast<std::ptrdiff_t>(index));
    item->parent = nullptr;
    app.menus().changed(menu, true);
    return item;
}

CommandResult remove(AppImpl& app, const IpcCall& call) {
    auto menu = target_menu(app, call);
    if (!menu) return failure(std::move(menu.error()));
    auto ref = required(call.optional_resource("item"), call, "item");
    if (!ref) return failure(std::move(ref.error()));
    auto item = resolve(app, call, *ref);
    if (!item) return failure(std::move(item.error()));
    auto& items = (*menu)->items;
    auto it = std::find(items.begin(), items.end(), *item);
    if (it == items.end()) return failure(item_text(**item) + " is not in this menu");
    take_out(app, **menu, static_cast<std::size_t>(it - items.begin()));
    return Answer(nullptr);
}

CommandResult remove_at(AppImpl& app, const IpcCall& call) {
    auto menu = target_menu(app, call);
    if (!menu) return failure(std::move(menu.error()));
    auto position = required(call.optional_count("position"), call, "position");
    if (!position) return failure(std::move(position.error()));
    if (*position >= (*menu)->items.size()) return Answer(nullptr);
    Model item = take_out(app, **menu, *position);
    return Answer(triple(app, *item));
}

CommandResult items(AppImpl& app, const IpcCall& call) {
    auto menu = target_menu(app, call);
    if (!menu) return failure(std::move(menu.error()));
    Json list = Json::array();
    for (const auto& item : (*menu)->items) list.push_back(triple(app, *item));
    return Answer(list);
}

CommandResult get(AppImpl& app, const IpcCall& call) {
    auto menu = target_menu(app, call);
    if (!menu) return failure(std::move(menu.error()));
    auto id = call.text("id");
    if (!id) return failure(std::move(id.error()));
    auto found = (*menu)->find(*id);
    return found ? Answer(triple(app, *found)) : Answer(nullptr);
}

CommandResult popup(AppImpl& app, const IpcCall& call) {
    auto menu = target_menu(app, call);
    if (!menu) return failure(std::move(menu.error()));
    auto at = call.optional_point("at");
    if (!at) return failure(std::move(at.error()));
    auto window = target_window(app, call);
    if (!window) return failure(std::move(window.error()));
    if (auto shown = app.menus().popup(*window, *menu, *at); !shown) return failure(shown.error());
    return Answer(nullptr);
}

CommandResult create_default(AppImpl& app, const IpcCall& call) {
    if (auto window = calling_window(app, call); !window) return failure(window.error());
    auto predefined = [](const char* name) {
        ItemSpec spec;
        spec.kind = "Predefined";
        spec.options.item = name;
        return spec;
    };
    auto submenu = [](const char* text, std::vector<ItemSpec> items) {
        ItemSpec spec;
        spec.kind = "Submenu";
        spec.options.text = text;
        spec.options.items = std::move(items);
        return spec;
    };
    ItemOptions options;
    options.items = std::vector<ItemSpec>{
        submenu("File", {predefined("CloseWindow"), predefined("Separator"), predefined("Quit")}),
        submenu("Edit",
                {predefined("Undo"), predefined("Redo"), predefined("Separator"), predefined("Cut"),
                 predefined("Copy"), predefined("Paste"), predefined("SelectAll")}),
        submenu("View", {predefined("Fullscreen")}),
        submenu("Window", {predefined("Minimize"), predefined("Maximize")}),
        submenu("Help", {predefined("About")}),
    };
    NewModels made;
    auto menu = build(app, call, "Menu", options, made, false);
    if (!menu) return failure(std::move(menu.error()));
    keep(app, call, made);
    return Answer(rid_and_id(app, *menu));
}

// A menu for a bar: `rid` of any Menu or Submenu the calling window sees, or none.
Result<Model> optional_bar_menu(AppImpl& app, const IpcCall& call) {
    auto rid = call.optional_count("rid");
    if (!rid) return std::unexpected(std::move(rid.error()));
    if (!*rid) return Model();
    auto menu = app.resources().get<MenuModel>(**rid, call.window_label());
    if (!menu || !menu->holds_items()) return std::unexpected(invalid_resource(**rid));
    return menu;
}

void hand_over(AppImpl& app, const MenuModel& model, const std::string& owner) {
    if (Rid rid = app.resources().rid_of(&model)) app.resources().set_owner(rid, owner);
    for (const auto& item : model.items) hand_over(app, *item, owner);
}

Answer previous_menu(AppImpl& app, const Model& previous) {
    return previous ? Answer(rid_and_id(app, previous)) : Answer(nullptr);
}

CommandResult set_as_app_menu(AppImpl& app, const IpcCall& call) {
    if (auto window = calling_window(app, call); !window) return failure(window.error());
    auto menu = optional_bar_menu(app, call);
    if (!menu) return failure(std::move(menu.error()));
    // The app keeps its menu until it is replaced; the one replaced goes to the caller.
    if (*menu) hand_over(app, **menu, std::string(ResourceTable::kAppOwner));
    Model previous = app.menus().set_app_menu(*menu);
    if (previous && previous != *menu) hand_over(app, *previous, call.window_label());
    return previous_menu(app, previous);
}

CommandResult set_as_window_menu(AppImpl& app, const IpcCall& call) {
    auto window = target_window(app, call);
    if (!window) return failure(std::move(window.error()));
    auto menu = optional_bar_menu(app, call);
    if (!menu) return failure(std::move(menu.error()));
    return previous_menu(app, app.menus().set_window_menu(*window, *menu));
}

CommandResult text(AppImpl& app, const IpcCall& call) {
    auto model = target_model(app, call);
    if (!model) return failure(std::move(model.error()));
    return Answer(Json((*model)->text));
}

CommandResult set_text(AppImpl& app, const IpcCall& call) {
    auto model = target_model(app, call);
    if (!model) return failure(std::move(model.error()));
    auto text = call.text("text");
    if (!text) return failure(std::move(text.error()));
    (*model)->text = std::move(*text);
    app.menus().changed(**model, false);
    return Answer(nullptr);
}

CommandResult is_enabled(AppImpl& app, const IpcCall& call) {
    auto model = target_model(app, call);
    if (!model) return failure(std::move(model.error()));
    return Answer(Json((*model)->enabled));
}

CommandResult set_enabled(AppImpl& app, const IpcCall& call) {
    auto model = target_model(app, call);
    if (!model) return failure(std::move(model.error()));
    auto enabled = required(call.optional_bool("enabled"), call, "enabled");
    if (!enabled) return failure(std::move(enabled.error()));
    (*model)->enabled = *enabled;
    app.menus().changed(**model, false);
    return Answer(nullptr);
}

Result<Model> target_check(AppImpl& app, const IpcCall& call) {
    auto model = target_model(app, call);
    if (model && (*model)->kind != MenuKind::Check) {
        return std::unexpected("a " + std::string(menu_kind_name((*model)->kind)) +
                               " has no checked state");
    }
    return model;
}

CommandResult is_checked(AppImpl& app, const IpcCall& call) {
    auto model = target_check(app, call);
    if (!model) return failure(std::move(model.error()));
    return Answer(Json((*model)->checked));
}

CommandResult set_checked(AppImpl& app, const IpcCall& call) {
    auto model = target_check(app, call);
    if (!model) return failure(std::move(model.error()));
    auto checked = required(call.optional_bool("checked"), call, "checked");
    if (!checked) return failure(std::move(checked.error()));
    (*model)->checked = *checked;
    app.menus().changed(**model, false);
    return Answer(nullptr);
}

CommandResult set_accelerator(AppImpl& app, const IpcCall& call) {
    auto model = target_model(app, call);
    if (!model) return failure(std::move(model.error()));
    auto text = call.optional_text("accelerator");
    if (!text) return failure(std::move(text.error()));
    std::optional<Accelerator> accelerator;
    if (*text) {
        auto parsed = parse_accelerator(**text);
        if (!parsed) return failure(std::move(parsed.error()));
        accelerator = *parsed;
    }
    (*model)->accelerator = accelerator;
    app.menus().changed(**model, false);
    return Answer(nullptr);
}

CommandResult set_icon(AppImpl& app, const IpcCall& call) {
    auto model = target_model(app, call);
    if (!model) return failure(std::move(model.error()));
    if ((*model)->kind != MenuKind::Icon) {
        return failure("a " + std::string(menu_kind_name((*model)->kind)) + " has no icon");
    }
    auto icon = call.optional_count("icon");
    if (!icon) return failure(std::move(icon.error()));
    std::shared_ptr<ImageResource> image;
    if (*icon) {
        image = app.resources().get<ImageResource>(**icon, call.window_label());
        if (!image) return failure(invalid_resource(**icon));
    }
    (*model)->icon = std::move(image);
    app.menus().changed(**model, false);
    return Answer(nullptr);
}

// Menus of the macOS application object; nothing to do on Linux.
CommandResult no_meaning_here(AppImpl&, const IpcCall&) {
    return Answer(nullptr);
}

constexpr CoreCommand kMenuCommands[] = {
    {"new", menu_new},
    {"append", append},
    {"prepend", prepend},
    {"insert", insert},
    {"remove", remove},
    {"remove_at", remove_at},
    {"items", items},
    {"get", get},
    {"popup", popup},
    {"create_default", create_default},
    {"set_as_app_menu", set_as_app_menu},
    {"set_as_window_menu", set_as_window_menu},
    {"text", text},
    {"set_text", set_text},
    {"is_enabled", is_enabled},
    {"set_enabled", set_enabled},
    {"set_accelerator", set_accelerator},
    {"set_as_windows_menu_for_nsapp", no_meaning_here},
    {"set_as_help_menu_for_nsapp", no_meaning_here},
    {"is_checked", is_checked},
    {"set_checked", set_checked},
    {"set_icon", set_icon},
};

}  // namespace

std::span<const CoreCommand> menu_commands() {
    return kMenuCommands;
}

}  // namespace korvi::fw

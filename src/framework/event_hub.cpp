/*
 * Keeps page listeners in one flat list and finds the handlers that should receive an event. A
 * listener is identified by window label, event and handler number together; its origin is stored
 * beside them and compared only on lookup.
 */
#include "framework/event_hub.hpp"

#include <algorithm>

namespace korvi::fw {

void EventHub::listen(std::string_view window_label, std::string origin, std::string event,
                      std::uint64_t handler) {
    // Registering the same listener again replaces the old entry, so it is not called twice and
    // takes the new origin. This must come before event is moved from.
    unlisten(window_label, event, handler);
    listeners_.push_back({std::string(window_label), std::move(origin), std::move(event), handler});
}

void EventHub::unlisten(std::string_view window_label, std::string_view event,
                        std::uint64_t handler) {
    std::erase_if(listeners_, [&](const Listener& l) {
        return l.window_label == window_label && l.event == event && l.handler == handler;
    });
}

void EventHub::forget_window(std::string_view window_label) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.window_label == window_label; });
}

// Handlers come back in the order they were registered.
std::vector<std::uint64_t> EventHub::handlers(std::string_view window_label, std::string_view event,
                                              std::string_view top_origin) const {
    std::vector<std::uint64_t> found;
    for (const auto& l : listeners_) {
        if (l.window_label == window_label && l.event == event && l.origin == top_origin) {
            found.push_back(l.handler);
        }
    }
    return found;
}

// The limit counts bytes, and any non-ASCII byte fails.
bool valid_event_name(std::string_view name) {
    if (name.empty() || name.size() > 256) return false;
    return std::ranges::all_of(name, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '/' || c == ':' || c == '_';
    });
}

}  // namespace korvi::fw

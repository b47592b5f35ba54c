#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::fw {

// Which page listeners exist, by window. Main thread only.
// A listener belongs to the document that registered it: it is kept with the registering
// frame's origin and only ever receives events while the window's top page has that same
// origin; a new top document drops the window's listeners.
class EventHub {
  public:
    void listen(std::string_view window_label, std::string origin, std::string event,
                std::uint64_t handler);
    void unlisten(std::string_view window_label, std::string_view event, std::uint64_t handler);
    void forget_window(std::string_view window_label);

    std::vector<std::uint64_t> handlers(std::string_view window_label, std::string_view event,
                                        std::string_view top_origin) const;

  private:
    struct Listener {
        std::string window_label;
        std::string origin;
        std::string event;
        std::uint64_t handler;
    };
    std::vector<Listener> listeners_;
};

// Event names are short words: letters, digits and - / : _ (for example
// "korvi://update-progress").
bool valid_event_name(std::string_view name);

}  // namespace korvi::fw

#include "dorvan/download_owner.hpp"

#include <memory>
#include <mutex>

#include "dorvan/staging.hpp"

namespace korvi::dorvan {

std::optional<std::string> refusal_for(const DorvanSlot& slot, std::string_view caller) {
    if (slot.owner && *slot.owner != caller) return std::string(kOtherWindowsDownload);
    return std::nullopt;
}

void release_window_staging(DorvanSlot& slot, std::string_view label) {
    std::lock_guard lock(slot.mutex);
    if (slot.owner != label) return;
    // No staged path while the owner is set means its install holds the file: that install
    // frees the slot once it has answered, so another window's begin cannot replace the
    // file meanwhile.
    if (!slot.path) return;
    empty_slot(slot);
    slot.owner.reset();
}

void release_staging_when_closed(fw::App& app, fw::Window& window) {
    std::shared_ptr<DorvanSlot> slot = app.state<DorvanSlot>();
    if (!slot) return;
    window.on_event([slot, label = window.label()](const fw::WindowEvent& event) {
        if (event.kind == fw::WindowEvent::Kind::Destroyed) release_window_staging(*slot, label);
    });
}

}  // namespace korvi::dorvan

#include <glib.h>

#include <memory>

#include "framework/app.hpp"

namespace korvi::fw {
namespace {

gboolean run_delayed(gpointer data) {
    try {
        (*static_cast<std::function<void()>*>(data))();
    } catch (...) {
        // The work's failure must not unwind into the main loop.
    }
    return G_SOURCE_REMOVE;
}

void drop_delayed(gpointer data) {
    delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void run_on_main_after(std::chrono::milliseconds delay, std::function<void()> fn) {
    // The timer owns the work: it is freed after its run, or unrun with the timer's source.
    auto work = std::make_unique<std::function<void()>>(std::move(fn));
    const auto ms = delay.count() < 0 ? 0u : static_cast<guint>(delay.count());
    g_timeout_add_full(G_PRIORITY_DEFAULT, ms, run_delayed, work.release(), drop_delayed);
}

}  // namespace korvi::fw

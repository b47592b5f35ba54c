#include "framework/child_watch.hpp"

#include <glib.h>

namespace korvi::fw {
namespace {

void reap_child(GPid pid, gint /*status*/, gpointer /*unused*/) {
    g_spawn_close_pid(pid);
}

}  // namespace

void reap_on_main_loop(pid_t pid) {
    g_child_watch_add(pid, reap_child, nullptr);
}

}  // namespace korvi::fw

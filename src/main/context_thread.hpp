#pragma once
#include <cstddef>
#include <functional>

#include "framework/app_context.hpp"

namespace korvi::shell {

inline constexpr std::size_t kContextThreadStackBytes = 8 * 1024 * 1024;

// Runs `body` on a new thread with a stack of `stack_bytes` and waits for it to end. A thread
// that cannot be started is a fatal stop ("unable to create thread with 8MiB stack: …").
void run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> body);

// Builds the application context on the context thread (8 MiB of stack) while the caller
// waits. A context that cannot be built is a fatal stop.
fw::AppContext build_context_on_context_thread();

}  // namespace korvi::shell

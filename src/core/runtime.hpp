#pragma once
#include <expected>
#include <functional>
#include <string>
#include <type_traits>

namespace korvi::core {

// Runs `task` detached on the task workers (grown on demand, at most 64 threads).
void spawn(std::function<void()> task);

// An exception escaped a function run on the blocking pool.
struct JoinError {
    std::string message;
};

namespace detail {
// Runs `job` on the blocking pool (grown on demand, at most 512 threads) and waits for it.
// Answers the message of an exception that escaped `job`, if any.
std::expected<void, JoinError> run_on_blocking_pool(std::function<void()> job);
}  // namespace detail

// Runs `fn` on the blocking pool and waits for its result, holding only the caller's thread.
template <class F>
auto run_blocking(F&& fn) -> std::expected<std::invoke_result_t<F>, JoinError>;

}  // namespace korvi::core

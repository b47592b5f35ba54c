#pragma once
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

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

template <class F>
auto run_blocking(F&& fn) -> std::expected<std::invoke_result_t<F>, JoinError> {
    using Result = std::invoke_result_t<F>;
    // The caller waits until the job has finished, so the job may borrow `fn` and the
    // result slot from this frame.
    if constexpr (std::is_void_v<Result>) {
        return detail::run_on_blocking_pool([&fn] { std::invoke(std::forward<F>(fn)); });
    } else {
        std::optional<Result> result;
        auto finished = detail::run_on_blocking_pool(
            [&fn, &result] { result.emplace(std::invoke(std::forward<F>(fn))); });
        if (!finished) return std::unexpected(std::move(finished.error()));
        return std::move(*result);
    }
}

}  // namespace korvi::core

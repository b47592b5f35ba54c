#pragma once
#include <expected>
#include <future>
#include <memory>
#include <string>
#include <type_traits>

#include "framework/app.hpp"

namespace korvi::fw::detail {

inline constexpr const char* kMainLoopGone = "the main loop is not running";

// Runs `fn` (answering std::expected<T, std::string>) on the main thread and waits for its
// answer; at once when already there. When the main loop is gone, or ends before the work
// ran, the answer is an error text instead of a wait without end.
template <class F>
auto call_on_main(F&& fn) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if (on_main_thread()) return fn();
    auto promise = std::make_shared<std::promise<R>>();
    auto future = promise->get_future();
    // The work holds the only reference to the promise: dropping it unrun breaks the promise.
    bool posted = post_to_main([promise = std::move(promise), fn = std::forward<F>(fn)]() mutable {
        promise->set_value(fn());
    });
    if (!posted) return std::unexpected(std::string(kMainLoopGone));
    try {
        return future.get();
    } catch (const std::future_error&) {
        return std::unexpected(std::string(kMainLoopGone));
    }
}

}  // namespace korvi::fw::detail

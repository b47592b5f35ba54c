#pragma once
// How a command's handles and JSON arguments are taken from a call, in the order its table
// row lists them: the first that fails is the command's answer and the body does not run.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "framework/app.hpp"
#include "framework/call.hpp"
#include "framework/json.hpp"

namespace korvi::shell::args {

// An argument key as a template parameter: Text<"url">.
template <std::size_t N>
struct Key {
    char text[N]{};
    constexpr Key(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// Each taker names the value it takes and what the body receives for it.
template <Key K>
struct Text {
    using Value = std::string;
    static std::expected<Value, std::string> take(fw::Call& call) { return call.text(K.view()); }
    static Value&& pass(Value& value) { return std::move(value); }
};
// Text for the last value a command reads: taken out of the call, not copied (a chunk).
template <Key K>
struct TakenText {
    using Value = std::string;
    static std::expected<Value, std::string> take(fw::Call& call) {
        return call.take_text(K.view());
    }
    static Value&& pass(Value& value) { return std::move(value); }
};
template <Key K>
struct OptionalText {
    using Value = std::optional<std::string>;
    static std::expected<Value, std::string> take(fw::Call& call) {
        return call.optional_text(K.view());
    }
    static Value&& pass(Value& value) { return std::move(value); }
};
template <Key K>
struct OptionalF64 {
    using Value = std::optional<double>;
    static std::expected<Value, std::string> take(fw::Call& call) {
        return call.optional_f64(K.view());
    }
    static Value pass(Value& value) { return value; }
};
template <Key K>
struct OptionalF32 {
    using Value = std::optional<float>;
    static std::expected<Value, std::string> take(fw::Call& call) {
        return call.optional_f32(K.view());
    }
    static Value pass(Value& value) { return value; }
};
template <Key K>
struct OptionalCount {
    using Value = std::optional<std::uint64_t>;
    static std::expected<Value, std::string> take(fw::Call& call) {
        return call.optional_count(K.view());
    }
    static Value pass(Value& value) { return value; }
};

// The window whose web view made the call; the body receives fw::Window&.
struct CallingWindow {
    using Value = std::shared_ptr<fw::Window>;
    static std::expected<Value, std::string> take(fw::Call& call) { return call.calling_window(); }
    static fw::Window& pass(Value& value) { return *value; }
};

// The application handle; the body receives fw::App&.
struct Application {
    using Value = fw::App*;
    static std::expected<Value, std::string> take(fw::Call& call) { return &call.app(); }
    static fw::App& pass(Value& value) { return *value; }
};

// Application-managed state by type (the download slots); the body receives T&.
template <class T>
struct Managed {
    using Value = std::shared_ptr<T>;
    static std::expected<Value, std::string> take(fw::Call& call) {
        if (auto value = call.app().template state<T>()) return value;
        return std::unexpected("invalid args `slot` for command `" + call.command() +
                               "`: state not managed");
    }
    static T& pass(Value& value) { return *value; }
};

// State the dispatcher keeps for at-once commands, used on the main thread only; created
// on first use. The body receives T&.
template <class T>
struct DispatcherOwned {
    using Value = T*;
    static std::expected<Value, std::string> take(fw::Call&) {
        static T value;
        return &value;
    }
    static T& pass(Value& value) { return *value; }
};

template <class Arg>
bool take_into(fw::Call& call, std::optional<typename Arg::Value>& slot,
               std::optional<std::string>& failure) {
    auto taken = Arg::take(call);
    if (!taken) {
        failure = std::move(taken.error());
        return false;
    }
    slot.emplace(std::move(*taken));
    return true;
}

// Takes Args in order, then runs Body with what they pass.
template <auto Body, class... Args>
fw::CommandResult take_and_run(fw::Call& call) {
    std::tuple<std::optional<typename Args::Value>...> values;
    std::optional<std::string> failure;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((take_into<Args>(call, std::get<I>(values), failure)) && ...);
    }
    (std::index_sequence_for<Args...>{});
    if (failure) return std::unexpected(std::move(*failure));
    return [&]<std::size_t... I>(std::index_sequence<I...>)->fw::CommandResult {
        return std::invoke(Body, Args::pass(*std::get<I>(values))...);
    }
    (std::index_sequence_for<Args...>{});
}

}  // namespace korvi::shell::args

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
#include <type_traits>
#include <utility>
#include <vector>

#include "framework/app.hpp"
#include "framework/call.hpp"
#include "framework/json.hpp"
#include "framework/required_arg.hpp"

namespace korvi::fw::args {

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
// A value the call reads by key through one of its readers; the body receives it moved out.
template <auto Read, Key K>
struct ByKey {
    using Value =
        typename std::invoke_result_t<decltype(Read), const Call&, std::string_view>::value_type;
    static std::expected<Value, std::string> take(const Call& call) {
        return std::invoke(Read, call, K.view());
    }
    static Value&& pass(Value& value) { return std::move(value); }
};
template <Key K>
using Text = ByKey<&Call::text, K>;
// Text for the last value a command reads: taken out of the call, not copied (a chunk).
template <Key K>
using TakenText = ByKey<&Call::take_text, K>;
template <Key K>
using OptionalText = ByKey<&Call::optional_text, K>;
template <Key K>
using OptionalF64 = ByKey<&Call::optional_f64, K>;
template <Key K>
using OptionalF32 = ByKey<&Call::optional_f32, K>;
template <Key K>
using OptionalCount = ByKey<&Call::optional_count, K>;
template <Key K>
using OptionalTexts = ByKey<&Call::optional_texts, K>;

// A required value: the optional taker's value, which must be present.
template <class Optional, Key K>
struct Required {
    using Value = typename Optional::Value::value_type;
    static std::expected<Value, std::string> take(const Call& call) {
        auto value = Optional::take(call);
        if (!value) return std::unexpected(std::move(value.error()));
        if (!*value) return std::unexpected(missing_key(call.command(), K.view()));
        return **value;
    }
    static Value&& pass(Value& value) { return std::move(value); }
};
template <Key K>
using F64 = Required<OptionalF64<K>, K>;
template <Key K>
using Count = Required<OptionalCount<K>, K>;
template <Key K>
using Texts = Required<OptionalTexts<K>, K>;

// The window whose web view made the call; the body receives Window&.
struct CallingWindow {
    using Value = std::shared_ptr<Window>;
    static std::expected<Value, std::string> take(const Call& call) {
        return call.calling_window();
    }
    static Window& pass(Value& value) { return *value; }
};

// The label of the window whose web view made the call; the body receives the text.
struct CallingLabel {
    using Value = std::string;
    static std::expected<Value, std::string> take(const Call& call) {
        auto window = call.calling_window();
        if (!window) return std::unexpected(std::move(window.error()));
        return (*window)->label();
    }
    static Value&& pass(Value& value) { return std::move(value); }
};

// The calling frame's own origin; the body receives std::string_view.
struct CallingOrigin {
    using Value = std::string;
    static std::expected<Value, std::string> take(const Call& call) { return call.origin(); }
    static std::string_view pass(Value& value) { return value; }
};

// The application handle; the body receives App&.
struct Application {
    using Value = App*;
    static std::expected<Value, std::string> take(const Call& call) { return &call.app(); }
    static App& pass(Value& value) { return *value; }
};

// Application-managed state by type (the download slots); the body receives T&.
template <class T>
struct Managed {
    using Value = std::shared_ptr<T>;
    static std::expected<Value, std::string> take(const Call& call) {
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
    static std::expected<Value, std::string> take(const Call&) {
        static T value;
        return &value;
    }
    static T& pass(Value& value) { return *value; }
};

template <class Arg>
bool take_into(const Call& call, std::optional<typename Arg::Value>& slot,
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
CommandResult take_and_run(const Call& call) {
    std::tuple<std::optional<typename Args::Value>...> values;
    std::optional<std::string> failure;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (void)((take_into<Args>(call, std::get<I>(values), failure)) && ...);
    }
    (std::index_sequence_for<Args...>{});
    if (failure) return std::unexpected(std::move(*failure));
    return [&]<std::size_t... I>(std::index_sequence<I...>)->CommandResult {
        return std::invoke(Body, Args::pass(*std::get<I>(values))...);
    }
    (std::index_sequence_for<Args...>{});
}

}  // namespace korvi::fw::args

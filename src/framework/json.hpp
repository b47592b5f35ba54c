#pragma once
#include <expected>
#include <nlohmann/json.hpp>
#include <string>

namespace korvi::fw {

using Json = nlohmann::json;                 // keys in ascending byte order
using OrderedJson = nlohmann::ordered_json;  // keys in insertion order (fixed records)

// A command's successful answer, already serialised as JSON text.
struct Answer {
    std::string json = "null";
    Answer() = default;
    Answer(const Json& value) : json(value.dump()) {}
    Answer(const OrderedJson& value) : json(value.dump()) {}
    Answer(std::nullptr_t) {}
};

// Success is a JSON value, failure is a text sent to the page as a JSON string.
using CommandResult = std::expected<Answer, std::string>;
// Result of a window or framework operation.
using Status = std::expected<void, std::string>;

}  // namespace korvi::fw

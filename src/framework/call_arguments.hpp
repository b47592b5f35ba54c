#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/call_values.hpp"

namespace korvi::fw {

// The arguments of one page call: a JSON object, or a raw byte body. The accessors are the
// argument step; a failure is the whole page-facing text
// "invalid args `KEY` for command `CMD`: REASON". A command that reads no key runs whatever
// the body; reading a key first checks that a JSON body is one well-formed object (once per
// call) and answers check_shape's text when it is not. Member names are compared after
// unescaping. Safe to read from any one thread at a time.
class CallArguments {
  public:
    // `body` is the JSON text as received; its storage is padded for the JSON reader here.
    static CallArguments from_json(std::string body);
    static CallArguments from_bytes(std::string body);

    bool is_bytes() const { return is_bytes_; }
    std::string_view body() const { return body_; }

    // Checks that a JSON body is one well-formed object (raw bodies pass). Answers the
    // page-facing failure text "invalid args for command `CMD`: REASON" otherwise.
    std::expected<void, std::string> check_shape(std::string_view command) const;

    std::expected<std::string, std::string> text(std::string_view command,
                                                 std::string_view key) const;
    // text(), but a value without escapes is not copied: the body's own storage becomes
    // the answer (a download chunk is megabytes). The arguments are spent afterwards: every
    // later read fails, its reason "the call's arguments were already taken".
    std::expected<std::string, std::string> take_text(std::string_view command,
                                                      std::string_view key);
    std::expected<std::optional<std::string>, std::string> optional_text(
        std::string_view command, std::string_view key) const;
    std::expected<std::optional<double>, std::string> optional_f64(std::string_view command,
                                                                   std::string_view key) const;
    std::expected<std::optional<float>, std::string> optional_f32(std::string_view command,
                                                                  std::string_view key) const;
    std::expected<std::optional<std::uint64_t>, std::string> optional_count(
        std::string_view command, std::string_view key) const;
    std::expected<std::optional<bool>, std::string> optional_bool(std::string_view command,
                                                                  std::string_view key) const;
    // An array of numbers, each 0 to 255.
    std::expected<std::optional<std::vector<std::uint8_t>>, std::string> optional_bytes(
        std::string_view command, std::string_view key) const;
    std::expected<std::optional<std::vector<std::string>>, std::string> optional_texts(
        std::string_view command, std::string_view key) const;
    // `[rid, kind]`, and an array of them.
    std::expected<std::optional<ResourceRef>, std::string> optional_resource(
        std::string_view command, std::string_view key) const;
    std::expected<std::optional<std::vector<ResourceRef>>, std::string> optional_resources(
        std::string_view command, std::string_view key) const;
    // `{x, y}`, both numbers.
    std::expected<std::optional<Point>, std::string> optional_point(std::string_view command,
                                                                    std::string_view key) const;
    // An object of item options, its `items` nested to any depth the body allows.
    std::expected<std::optional<ItemOptions>, std::string> optional_item_options(
        std::string_view command, std::string_view key) const;

  private:
    CallArguments(std::string body, bool is_bytes);
    // The JSON reader's reason why the body is not one well-formed object, or null.
    const char* shape_failure() const;

    std::string body_;  // capacity >= size + the JSON reader's padding
    bool is_bytes_ = false;
    mutable bool shape_checked_ = false;
    mutable const char* shape_failure_ = nullptr;
    bool spent_ = false;  // take_text() has taken the body

    // Names this body to the thread's JSON reader; a copy or a moved-to object (whose body
    // may live elsewhere) is a new one.
    struct Serial {
        Serial();
        Serial(const Serial&) : Serial() {}
        Serial& operator=(const Serial&) {
            value = Serial().value;
            return *this;
        }
        std::uint64_t value;
    };
    Serial serial_;
};

}  // namespace korvi::fw

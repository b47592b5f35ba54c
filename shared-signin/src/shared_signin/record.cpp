/*
 * Builds, checks, writes and reads the shared sign-in record as compact JSON. new_shared_record
 * stamps the time and hands out only records that pass is_valid_record, and shared_record_to_json
 * writes the fields in a fixed order. read_shared_record_json checks structure and types only, so
 * it can return a record that breaks the rules, for instance one with v 2; is_valid_record is the
 * separate test for that.
 */
#include "shared_signin/record.hpp"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "shared_signin/dir.hpp"

namespace korvi::shared_signin {
namespace {

using nlohmann::json;

bool is_ascii_alnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::optional<std::uint8_t> read_version(const json& value) {
    // The parser stores 1 as unsigned, -1 as signed and 1.0 as floating point, so 1 is read, while
    // -1, 1.0 and 256 give none.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 255)
        return static_cast<std::uint8_t>(value.get<std::uint64_t>());
    // "-0" parses as a signed zero.
    if (value.is_number_integer() && !value.is_number_unsigned() && value.get<std::int64_t>() == 0)
        return 0;
    return std::nullopt;
}

std::optional<std::int64_t> read_time(const json& value) {
    if (value.is_number_unsigned()) {
        // 9223372036854775807 still fits; one more is refused here rather than turned negative by
        // the cast.
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<std::string> read_text(const json& value) {
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

// Parses `text` as one JSON value, refusing it when a key repeats in the top-level object.
// Keys repeated deeper, inside a skipped value, do not matter.
std::optional<json> parse_without_repeated_keys(std::string_view text) {
    // The parser would skip a leading byte order mark, which is no JSON white space.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    std::set<std::string> top_keys;
    bool repeated = false;
    auto watch = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 &&
            !top_keys.insert(parsed.get<std::string>()).second)
            repeated = true;
        // Returning false would only drop the member and let parsing go on, so a repeat is noted
        // in the flag and refused afterwards.
        return true;
    };
    json value = json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
    if (value.is_discarded() || repeated) return std::nullopt;
    return value;
}

}  // namespace

// Empty text passes; is_valid_record sets the length limits.
bool is_token_text(std::string_view text) {
    for (char c : text) {
        if (is_ascii_alnum(c)) continue;
        switch (c) {
            case '+':
            case '-':
            case '.':
            case '/':
            case '=':
            case '_':
            case '~':
                continue;
            default:
                return false;
        }
    }
    return true;
}

bool is_user_id_text(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text)
        if (!is_ascii_alnum(c) && c != '-' && c != '_') return false;
    return true;
}

// updated_at is left out of the test, so zero and negative times are accepted.
bool is_valid_record(const SharedRecord& record) {
    return record.v == 1 && is_user_id_text(record.user_id) && record.refresh_token.size() >= 16 &&
           record.refresh_token.size() <= 4096 && is_token_text(record.refresh_token);
}

std::optional<SharedRecord> new_shared_record(std::string_view user_id,
                                              std::string_view refresh_token) {
    SharedRecord record{1, std::string(user_id), std::string(refresh_token), now_ms()};
    if (!is_valid_record(record)) return std::nullopt;
    return record;
}

std::string shared_record_to_json(const SharedRecord& record) {
    // ordered_json keeps insertion order; plain json would sort the keys, putting refresh_token
    // first and v last.
    nlohmann::ordered_json form;
    form["v"] = record.v;
    form["user_id"] = record.user_id;
    form["refresh_token"] = record.refresh_token;
    form["updated_at"] = record.updated_at;
    // Valid fields are ASCII; anything else is replaced rather than thrown over.
    return form.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<SharedRecord> read_shared_record_json(std::string_view text) {
    auto value = parse_without_repeated_keys(text);
    if (!value) return std::nullopt;

    // A null pointer means the field is absent. A JSON null is present and fails its type check,
    // so a null updated_at is refused while a missing one is fine. The pointers reach into value,
    // which must outlive them.
    const json *version = nullptr, *user_id = nullptr, *token = nullptr, *updated = nullptr;
    if (value->is_object()) {
        for (auto& [key, member] : value->items()) {
            if (key == "v")
                version = &member;
            else if (key == "user_id")
                user_id = &member;
            else if (key == "refresh_token")
                token = &member;
            else if (key == "updated_at")
                updated = &member;
        }
    } else if (value->is_array() && (value->size() == 3 || value->size() == 4)) {
        // The array form is positional: v, user_id, refresh_token and an optional updated_at. The
        // size test keeps these indexes in range; operator[] past the end would add nulls to the
        // array.
        version = &(*value)[0];
        user_id = &(*value)[1];
        token = &(*value)[2];
        if (value->size() == 4) updated = &(*value)[3];
    } else {
        return std::nullopt;
    }
    if (!version || !user_id || !token) return std::nullopt;

    SharedRecord record;
    auto v = read_version(*version);
    auto id = read_text(*user_id);
    auto refresh = read_text(*token);
    if (!v || !id || !refresh) return std::nullopt;
    record.v = *v;
    record.user_id = std::move(*id);
    record.refresh_token = std::move(*refresh);
    if (updated) {
        auto time = read_time(*updated);
        if (!time) return std::nullopt;
        record.updated_at = *time;
    }
    return record;
}

}  // namespace korvi::shared_signin

#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvi::shared_signin {

// The session shared by the platform's desktop applications, kept in the keyring as JSON.
struct SharedRecord {
    std::uint8_t v = 1;
    std::string user_id;
    std::string refresh_token;
    std::int64_t updated_at = 0;  // milliseconds since the Unix epoch

    bool operator==(const SharedRecord&) const = default;
};

// Every byte is an ASCII letter or digit or one of "+-./=_~" (true for the empty text).
bool is_token_text(std::string_view text);

// 1 to 64 bytes, each an ASCII letter, digit, "-" or "_".
bool is_user_id_text(std::string_view text);

// v is 1 and the user id and refresh token keep their rules.
bool is_valid_record(const SharedRecord& record);

// A valid record stamped with now, or none when either text breaks its rule.
std::optional<SharedRecord> new_shared_record(std::string_view user_id,
                                              std::string_view refresh_token);

// The compact JSON form, keys in field order:
// {"v":1,"user_id":..,"refresh_token":..,"updated_at":..}
std::string shared_record_to_json(const SharedRecord& record);

// Reads the JSON form leniently: an object with the keys in any order (unknown keys
// skipped, updated_at optional, a repeated key refused) or an array of 3 or 4 values in
// field order. None when the text is not that form; the record rules are not checked here.
std::optional<SharedRecord> read_shared_record_json(std::string_view text);

}  // namespace korvi::shared_signin

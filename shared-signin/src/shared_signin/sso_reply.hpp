#pragma once
#include <expected>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace korvi::shared_signin {

// How a single-sign-on call failed: the kind, which decides the word callers answer, and a
// detail for the log line (the status, the transfer's error text, what the body lacks),
// never a body, token or ticket.
struct NetError {
    enum Kind {
        Refused,      // status 401 or 403
        Unavailable,  // no reply, or another non-success status
        BadReply,     // a success reply whose body is unreadable, not JSON or lacks a field
    };
    Kind kind;
    std::string detail;

    NetError(Kind kind, std::string detail = {}) : kind(kind), detail(std::move(detail)) {}
    // Failures compare by kind: the detail only tells the log more.
    friend bool operator==(const NetError& error, Kind kind) { return error.kind == kind; }
    friend bool operator==(const NetError& a, const NetError& b) { return a.kind == b.kind; }
};

// A reply: its status, and its body when it was read whole (bodies of replies outside
// 2xx, and bodies larger than kMaxReplyBody, are not read).
struct HttpReply {
    long status = 0;
    std::optional<std::string> body;
    std::string unread_because;  // why a success reply's body was not read, for the log
};

// Far above any real reply (a few hundred bytes); a larger body is a bad reply.
inline constexpr std::size_t kMaxReplyBody = std::size_t{1} << 20;

struct ClientSession {
    std::string user_id;
    std::string token;
    std::string refresh_token;
};

struct RefreshedSession {
    std::string token;          // the new access token
    std::string refresh_token;  // the new refresh token
};

// 401/403 Refused, other non-2xx Unavailable, a 2xx body that is unreadable or not JSON
// BadReply; else the body's JSON value.
std::expected<nlohmann::json, NetError> read_json_reply(const HttpReply& reply);

// The fields of the replies' JSON values; BadReply when one is missing or of another kind.
// The ticket call's: its `ticket` (16+ bytes).
std::expected<std::string, NetError> read_ticket_reply(const nlohmann::json& reply);
// The client-session call's: `user.id` (not empty), `token`, `refreshToken`.
std::expected<ClientSession, NetError> read_client_session_reply(const nlohmann::json& reply);
// The refresh call's: `token`, `refreshToken`.
std::expected<RefreshedSession, NetError> read_refreshed_session_reply(const nlohmann::json& reply);

}  // namespace korvi::shared_signin

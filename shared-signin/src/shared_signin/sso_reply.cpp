#include "shared_signin/sso_reply.hpp"

namespace korvi::shared_signin {
namespace {

using nlohmann::json;

const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> string_member(const json& object, const char* key) {
    const json* value = member(object, key);
    if (value == nullptr || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

}  // namespace

std::expected<json, NetError> read_json_reply(const HttpReply& reply) {
    const std::string status = "HTTP status " + std::to_string(reply.status);
    if (reply.status == 401 || reply.status == 403)
        return std::unexpected(NetError(NetError::Refused, status));
    if (reply.status < 200 || reply.status > 299)
        return std::unexpected(NetError(NetError::Unavailable, status));
    if (!reply.body) {
        std::string why = reply.unread_because.empty() ? "not read" : reply.unread_because;
        return std::unexpected(NetError(NetError::BadReply, status + ", body " + why));
    }
    if (reply.body->empty())
        return std::unexpected(NetError(NetError::BadReply, status + ", empty body"));
    // The parser would skip a leading byte order mark; a body with one is no JSON text.
    if (reply.body->starts_with("\xEF\xBB\xBF"))
        return std::unexpected(NetError(NetError::BadReply, "body starts with a byte order mark"));
    json value = json::parse(*reply.body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::unexpected(NetError(NetError::BadReply, "body is not JSON"));
    return value;
}

std::expected<std::string, NetError> read_ticket_reply(const json& reply) {
    auto ticket = string_member(reply, "ticket");
    if (!ticket || ticket->size() < 16)
        return std::unexpected(NetError(NetError::BadReply, "no ticket of 16 or more bytes"));
    return *ticket;
}

std::expected<ClientSession, NetError> read_client_session_reply(const json& reply) {
    const json* user = member(reply, "user");
    auto user_id = user ? string_member(*user, "id") : std::nullopt;
    auto token = string_member(reply, "token");
    auto refresh_token = string_member(reply, "refreshToken");
    if (!user_id || user_id->empty() || !token || !refresh_token)
        return std::unexpected(
            NetError(NetError::BadReply, "reply lacks user.id, token or refreshToken"));
    return ClientSession{std::move(*user_id), std::move(*token), std::move(*refresh_token)};
}

std::expected<RefreshedSession, NetError> read_refreshed_session_reply(const json& reply) {
    auto token = string_member(reply, "token");
    auto refresh_token = string_member(reply, "refreshToken");
    if (!token || !refresh_token)
        return std::unexpected(NetError(NetError::BadReply, "reply lacks token or refreshToken"));
    return RefreshedSession{std::move(*token), std::move(*refresh_token)};
}

}  // namespace korvi::shared_signin

// libFuzzer target: the sign-in client's reply readers, fed raw reply bodies. The first byte
// picks the status, the rest is the body. Refused and unavailable statuses never look at the
// body; a body that reads as JSON gives the same fields as its written form read again, and
// what a field reader accepts keeps the reader's rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shared_signin/sso_reply.hpp"

namespace {

using namespace korvi::shared_signin;
using nlohmann::json;

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "sso_reply_fuzz: %s\n", what);
    std::abort();
}

template <class T>
bool same(const std::expected<T, NetError>& a, const std::expected<T, NetError>& b) {
    if (a.has_value() != b.has_value()) return false;
    return a ? true : a.error() == b.error();
}

struct Fields {
    std::expected<std::string, NetError> ticket;
    std::expected<ClientSession, NetError> session;
    std::expected<RefreshedSession, NetError> refreshed;
};

Fields read_fields(const json& value) {
    Fields fields{read_ticket_reply(value), read_client_session_reply(value),
                  read_refreshed_session_reply(value)};
    if (fields.ticket) require(fields.ticket->size() >= 16, "short ticket accepted");
    if (!fields.ticket) require(fields.ticket.error() == NetError::BadReply, "ticket error");
    if (fields.session) require(!fields.session->user_id.empty(), "empty user id accepted");
    if (!fields.session) require(fields.session.error() == NetError::BadReply, "session error");
    if (!fields.refreshed) require(fields.refreshed.error() == NetError::BadReply, "refresh error");
    return fields;
}

// How deeply the body nests. Reading works without recursion, writing recurses once per
// level, so only bodies of a depth a stack bears are written back.
int nesting(const std::string& body) {
    int deepest = 0;
    auto watch = [&](int depth, json::parse_event_t, json&) {
        deepest = std::max(deepest, depth);
        return true;
    };
    (void)json::parse(body, watch, false);
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr long kStatuses[] = {200, 201, 204, 299, 401, 403, 302, 404, 500, 100};
    const long status = size > 0 ? kStatuses[data[0] % std::size(kStatuses)] : 200;
    HttpReply reply{status, std::nullopt};
    if (size > 0) reply.body.emplace(reinterpret_cast<const char*>(data) + 1, size - 1);

    auto value = read_json_reply(reply);
    if (status == 401 || status == 403) {
        require(!value && value.error() == NetError::Refused, "401/403 not refused");
        return 0;
    }
    if (status < 200 || status > 299) {
        require(!value && value.error() == NetError::Unavailable, "non-2xx not unavailable");
        return 0;
    }
    if (!value) {
        require(value.error() == NetError::BadReply, "unreadable 2xx body not a bad reply");
        return 0;
    }
    require(!reply.body->starts_with("\xEF\xBB\xBF"), "byte order mark accepted");

    const Fields fields = read_fields(*value);
    if (nesting(*reply.body) > 512) return 0;
    // The parsed value holds only valid UTF-8, so it writes without replacement and reads
    // back to the same fields.
    auto again = read_json_reply(HttpReply{200, value->dump()});
    require(again.has_value() && *again == *value, "written reply reads back differently");
    const Fields again_fields = read_fields(*again);
    require(same(fields.ticket, again_fields.ticket) &&
                (!fields.ticket || *fields.ticket == *again_fields.ticket),
            "ticket differs after writing");
    require(same(fields.session, again_fields.session) &&
                (!fields.session ||
                 (fields.session->user_id == again_fields.session->user_id &&
                  fields.session->token == again_fields.session->token &&
                  fields.session->refresh_token == again_fields.session->refresh_token)),
            "session differs after writing");
    require(same(fields.refreshed, again_fields.refreshed) &&
                (!fields.refreshed ||
                 (fields.refreshed->token == again_fields.refreshed->token &&
                  fields.refreshed->refresh_token == again_fields.refreshed->refresh_token)),
            "refreshed session differs after writing");
    return 0;
}

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "shared_signin/net.hpp"
#include "sso_test_server.hpp"

namespace korvi::shared_signin {
namespace {

using namespace std::chrono_literals;
using testing::CannedReply;
using testing::SsoTestServer;

constexpr auto kGenerous = 60s;  // only a call that ignores its time-outs reaches this

template <class T>
std::optional<NetError> error_of(const std::expected<T, NetError>& result) {
    if (result) return std::nullopt;
    return result.error();
}

// Replies that every call maps the same way, whatever the call relies on.
struct StatusCase {
    int status;
    std::string body;
    NetError error;
};
const StatusCase kStatusCases[] = {
    {401, R"({"ticket":"abcdefghijklmnop"})", NetError::Refused},
    {403, "", NetError::Refused},
    {404, "{}", NetError::Unavailable},
    {500, R"({"ticket":"abcdefghijklmnop"})", NetError::Unavailable},
    {302, "", NetError::Unavailable},
    {200, "", NetError::BadReply},
    {200, "not json", NetError::BadReply},
    {200, "[1,2]", NetError::BadReply},
    {200,
     "\xEF\xBB\xBF"
     R"({"ticket":"abcdefghijklmnop","token":"t","refreshToken":"r"})",
     NetError::BadReply},
    {204, "", NetError::BadReply},
};

TEST(SsoClient, TicketCall) {
    SsoTestServer server;
    ASSERT_TRUE(server.valid());
    struct Case {
        std::string body;
        std::optional<std::string> ticket;
    };
    const Case cases[] = {
        {R"({"ticket":"abcdefghijklmnop"})", "abcdefghijklmnop"},
        {R"({"extra":[1,{"x":null}],"ticket":"0123456789abcdef0123"})", "0123456789abcdef0123"},
        {R"({"ticket":"abcdefghijklmno"})", std::nullopt},
        {R"({"ticket":1234567890123456789})", std::nullopt},
        {R"({"ticket":null})", std::nullopt},
        {R"({})", std::nullopt},
        {R"("abcdefghijklmnop")", std::nullopt},
    };
    for (const auto& c : cases) {
        server.reply("/api/sso/ticket", 200, c.body);
        auto client = signin_http_client(server.origin());
        auto ticket = mint_ticket(client, "access-token-1");
        if (c.ticket) {
            EXPECT_EQ(ticket, *c.ticket) << c.body;
        } else {
            EXPECT_EQ(error_of(ticket), NetError::BadReply) << c.body;
        }
    }
    for (const auto& c : kStatusCases) {
        server.reply("/api/sso/ticket", c.status, c.body);
        auto client = signin_http_client(server.origin());
        EXPECT_EQ(error_of(mint_ticket(client, "access-token-1")), c.error)
            << c.status << " " << c.body;
    }
    auto request = server.seen().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/sso/ticket");
    EXPECT_EQ(request.body, R"({"panel":"mivo-desktop"})");
    EXPECT_EQ(request.content_type, "application/json");
    EXPECT_EQ(request.authorization, "Bearer access-token-1");
    EXPECT_EQ(request.user_agent, "KorviDesktop-Signin/0.1.0");
}

TEST(SsoClient, ClientSessionCall) {
    SsoTestServer server;
    ASSERT_TRUE(server.valid());
    struct Case {
        std::string body;
        bool accepted;
    };
    const Case cases[] = {
        {R"({"user":{"id":"u1","name":"x"},"token":"t","refreshToken":"r","more":1})", true},
        {R"({"user":{"id":"u1"},"token":"","refreshToken":""})", true},
        {R"({"user":{"id":""},"token":"t","refreshToken":"r"})", false},
        {R"({"user":"u1","token":"t","refreshToken":"r"})", false},
        {R"({"user":{"id":7},"token":"t","refreshToken":"r"})", false},
        {R"({"user":{"id":"u1"},"refreshToken":"r"})", false},
        {R"({"user":{"id":"u1"},"token":"t","refreshToken":5})", false},
        {R"({"token":"t","refreshToken":"r"})", false},
    };
    for (const auto& c : cases) {
        server.reply("/api/sso/client-session", 200, c.body);
        auto client = signin_http_client(server.origin());
        auto session = client_session(client, "ticket-\"quoted\"");
        EXPECT_EQ(session.has_value(), c.accepted) << c.body;
        if (!c.accepted) {
            EXPECT_EQ(error_of(session), NetError::BadReply) << c.body;
        }
    }
    server.reply("/api/sso/client-session", 200,
                 R"({"user":{"id":"u1"},"token":"tok","refreshToken":"ref"})");
    auto client = signin_http_client(server.origin());
    auto session = client_session(client, "tk");
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->user_id, "u1");
    EXPECT_EQ(session->token, "tok");
    EXPECT_EQ(session->refresh_token, "ref");
    for (const auto& c : kStatusCases) {
        server.reply("/api/sso/client-session", c.status, c.body);
        EXPECT_EQ(error_of(client_session(client, "tk")), c.error) << c.status << " " << c.body;
    }
    auto request = server.seen().front();
    EXPECT_EQ(request.body, R"({"ticket":"ticket-\"quoted\""})");
    EXPECT_EQ(request.authorization, "");
    EXPECT_EQ(request.content_type, "application/json");
}

TEST(SsoClient, RefreshAndLogoutCalls) {
    SsoTestServer server;
    ASSERT_TRUE(server.valid());
    auto client = signin_http_client(server.origin());
    server.reply("/api/auth/refresh", 200,
                 R"({"token":"new-access","refreshToken":"new-refresh"})");
    auto refreshed = refresh_shared_session(client, "old-refresh");
    ASSERT_TRUE(refreshed.has_value());
    EXPECT_EQ(refreshed->token, "new-access");
    EXPECT_EQ(refreshed->refresh_token, "new-refresh");
    for (const char* body :
         {R"({"token":"a"})", R"({"refreshToken":"b"})", R"({"token":1,"refreshToken":"b"})"}) {
        server.reply("/api/auth/refresh", 200, body);
        EXPECT_EQ(error_of(refresh_shared_session(client, "old-refresh")), NetError::BadReply)
            << body;
    }
    for (const auto& c : kStatusCases) {
        server.reply("/api/auth/refresh", c.status, c.body);
        EXPECT_EQ(error_of(refresh_shared_session(client, "old")), c.error) << c.status;
    }

    server.reply("/api/auth/logout", 500, "");
    logout_everywhere_call(client, "old-refresh");  // nothing to report, whatever the answer

    auto seen = server.seen();
    EXPECT_EQ(seen.front().body, R"({"refreshToken":"old-refresh"})");
    EXPECT_EQ(seen.back().path, "/api/auth/logout");
    EXPECT_EQ(seen.back().body, R"({"everywhere":true,"refreshToken":"old-refresh"})");
}

TEST(SsoClient, ReplyBodyIsCappedAtOneMebibyte) {
    SsoTestServer server;
    ASSERT_TRUE(server.valid());
    // A valid ticket reply padded to an exact size with white space after the JSON value.
    auto reply_of_size = [](std::size_t size) {
        std::string body = R"({"ticket":"abcdefghijklmnop"})";
        body.resize(size, ' ');
        return body;
    };
    auto client = signin_http_client(server.origin());
    server.reply("/api/sso/ticket", 200, reply_of_size(kMaxReplyBody));
    EXPECT_EQ(mint_ticket(client, "a"), "abcdefghijklmnop");
    for (std::size_t size : {kMaxReplyBody + 1, 8 * kMaxReplyBody}) {
        server.reply("/api/sso/ticket", 200, reply_of_size(size));
        EXPECT_EQ(error_of(mint_ticket(client, "a")), NetError::BadReply) << size;
    }
    // A body sent in pieces with no length announced is cut off the same way.
    server.reply("/api/sso/ticket",
                 CannedReply{200, reply_of_size(kMaxReplyBody + 1), CannedReply::Kind::Chunked});
    EXPECT_EQ(error_of(mint_ticket(client, "a")), NetError::BadReply);
    // The client stays usable after a cut-off reply.
    server.reply("/api/sso/ticket", 200, reply_of_size(100));
    EXPECT_EQ(mint_ticket(client, "a"), "abcdefghijklmnop");
}

TEST(SsoClient, UnsendableHeaderValueIsUnavailableAndNothingIsSent) {
    SsoTestServer server;
    ASSERT_TRUE(server.valid());
    server.reply("/api/sso/ticket", 200, R"({"ticket":"abcdefghijklmnop"})");
    auto client = signin_http_client(server.origin());
    for (const char* token : {"token\n", "tok\r\nX-Injected: 1", "a\x01"}) {
        EXPECT_EQ(error_of(mint_ticket(client, token)), NetError::Unavailable);
    }
    EXPECT_TRUE(server.seen().empty());
    // Tabs and octets past ASCII may be sent.
    EXPECT_TRUE(mint_ticket(client, "t\tok\xc3\xa9").has_value());
}

TEST(SsoClient, NoReplyIsUnavailable) {
    // Nothing listens on the port.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), length), 0);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    std::string closed = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    ::close(probe);
    auto client = signin_http_client(closed);
    EXPECT_EQ(error_of(mint_ticket(client, "a")), NetError::Unavailable);

    // Accepts connections but never speaks TLS.
    int silent = ::socket(AF_INET, SOCK_STREAM, 0);
    address.sin_port = 0;
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(silent, 8), 0);
    length = sizeof address;
    ::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length);
    auto mute = signin_http_client("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(refresh_shared_session(mute, "r")), NetError::Unavailable);
    EXPECT_LT(std::chrono::steady_clock::now() - start, kGenerous);
    ::close(silent);

    // A certificate that does not name the host asked for.
    SsoTestServer server;
    server.reply("/api/sso/ticket", 200, R"({"ticket":"abcdefghijklmnop"})");
    auto by_other_name = signin_http_client("https://127.0.0.2:" +
                                            server.origin().substr(server.origin().rfind(':') + 1));
    EXPECT_EQ(error_of(mint_ticket(by_other_name, "a")), NetError::Unavailable);
}

TEST(SsoClient, StalledServerRunsIntoTheTimeOuts) {
    SsoTestServer server;
    ASSERT_TRUE(server.valid());
    auto client = signin_http_client(server.origin());

    // No status ever comes: the header time-out ends the call.
    server.reply("/api/sso/ticket", CannedReply{200, "", CannedReply::Kind::NeverAnswer});
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(mint_ticket(client, "a")), NetError::Unavailable);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 8s);
    EXPECT_LT(waited, kGenerous);

    // The status comes but the body stalls: the body time-out makes it unreadable.
    server.reply("/api/auth/refresh",
                 CannedReply{200, R"({"token":"a",)", CannedReply::Kind::StallBody});
    auto fresh = signin_http_client(server.origin());
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(refresh_shared_session(fresh, "r")), NetError::BadReply);
    waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 8s);
    EXPECT_LT(waited, kGenerous);
}

}  // namespace
}  // namespace korvi::shared_signin

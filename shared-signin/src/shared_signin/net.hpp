#pragma once
#include <chrono>
#include <expected>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared_signin/sso_reply.hpp"
#include "shared_signin/url.hpp"

namespace korvi::shared_signin {

struct HttpSettings {
    std::optional<std::chrono::milliseconds> connect_timeout;
    std::chrono::milliseconds header_timeout;  // from sending until status and headers
    std::chrono::milliseconds body_timeout;    // from the headers until the body's end
    std::optional<std::string> user_agent;
};

// A blocking HTTPS client for the calls to one origin. Not shared between threads.
class SigninHttpClient {
  public:
    SigninHttpClient(std::string origin, HttpSettings settings);
    ~SigninHttpClient();
    SigninHttpClient(SigninHttpClient&&) noexcept;
    SigninHttpClient& operator=(SigninHttpClient&&) noexcept;

    const std::string& origin() const { return origin_; }
    const HttpSettings& settings() const { return settings_; }

    // POSTs `json_body` to origin + `path` with Content-Type application/json and the
    // extra headers ("Name: value"). Fails, with a text for the log saying why, when no
    // reply came within the time-outs, or when a header value holds a character a header
    // may not carry. A body larger than kMaxReplyBody is not read (the reply has no body).
    std::expected<HttpReply, std::string> post_json(
        std::string_view path, std::string_view json_body,
        const std::vector<std::pair<std::string, std::string>>& headers);

  private:
    struct Handles;
    std::string origin_;
    HttpSettings settings_;
    std::unique_ptr<Handles> handles_;
};

// Connect 4 s, headers 8 s, body 8 s, User-Agent "KorviDesktop-Signin/0.1.0".
SigninHttpClient signin_http_client(std::string_view origin = SIGNIN_ORIGIN);

// POST /api/sso/ticket with "Authorization: Bearer <access token>"; the ticket (16+ bytes).
std::expected<std::string, NetError> mint_ticket(SigninHttpClient& client,
                                                 std::string_view access_token);

// POST /api/sso/client-session {"ticket":..}.
std::expected<ClientSession, NetError> client_session(SigninHttpClient& client,
                                                      std::string_view ticket);

// POST /api/auth/refresh {"refreshToken":..}.
std::expected<RefreshedSession, NetError> refresh_shared_session(SigninHttpClient& client,
                                                                 std::string_view refresh_token);

// POST /api/auth/logout {"everywhere":true,"refreshToken":..}; every outcome is ignored.
void logout_everywhere_call(SigninHttpClient& client, std::string_view refresh_token);

}  // namespace korvi::shared_signin

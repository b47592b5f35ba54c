/*
 * Sends JSON POST requests to one origin through libcurl and turns the replies into typed results
 * or a NetError. The endpoint functions pass a small body through call_json to
 * SigninHttpClient::post_json and hand the parsed reply to a reader; logout alone calls post_json
 * directly and drops the result. post_json runs one transfer at a time on the client's handles,
 * while two curl callbacks record status, header time and body in a Transfer that the loop
 * consults for its deadlines.
 */
#include "shared_signin/net.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace korvi::shared_signin {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A header value may hold visible characters, blanks and tabs, and other octets past
// ASCII; a line break or another control character would let a value forge headers.
bool is_header_value(std::string_view value) {
    return std::none_of(value.begin(), value.end(), [](char c) {
        // Where char is signed, an octet past ASCII is negative and would count as below 0x20;
        // after the cast 0xE9 compares as 233 and stays allowed.
        auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t') || byte == 0x7F;
    });
}

// Written compactly, keys in byte order; text that is not UTF-8 is replaced, never thrown.
std::string compact(const json& body) {
    return body.dump(-1, ' ', false, json::error_handler_t::replace);
}

// What one transfer has seen so far; filled by curl's callbacks.
struct Transfer {
    CURL* easy = nullptr;
    bool headers_done = false;
    Clock::time_point headers_at;
    long status = 0;
    std::string body;
    bool body_too_large = false;

    // curl calls this for each header line, including the blank one that ends a header block, and
    // takes a return other than the full byte count as an error that ends the transfer.
    static size_t on_header(char* data, size_t size, size_t count, void* self_ptr) {
        auto* self = static_cast<Transfer*>(self_ptr);
        std::string_view line(data, size * count);
        if (line == "\r\n" || line == "\n") {
            long status = 0;
            curl_easy_getinfo(self->easy, CURLINFO_RESPONSE_CODE, &status);
            if (status >= 200) {  // interim 1xx replies are followed by the real one
                self->headers_done = true;
                self->headers_at = Clock::now();
                self->status = status;
                // The body of a reply outside 2xx is never read: stop here.
                if (status > 299) return 0;
            }
        }
        return size * count;
    }

    static size_t on_body(char* data, size_t size, size_t count, void* self_ptr) {
        // body never grows past kMaxReplyBody, so the subtraction below cannot wrap; a chunk that
        // exactly fills the cap is still taken.
        auto* self = static_cast<Transfer*>(self_ptr);
        // A hostile or broken server must not make us buffer without bound: past the cap
        // the transfer stops (a short count is a write error to curl).
        if (size * count > kMaxReplyBody - self->body.size()) {
            self->body_too_large = true;
            return 0;
        }
        self->body.append(data, size * count);
        return size * count;
    }
};

// Sends one call and maps its reply to JSON.
std::expected<json, NetError> call_json(
    SigninHttpClient& client, std::string_view path, const json& body,
    const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    auto reply = client.post_json(path, compact(body), headers);
    if (!reply) return std::unexpected(NetError(NetError::Unavailable, std::move(reply.error())));
    return read_json_reply(*reply);
}

}  // namespace

struct SigninHttpClient::Handles {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    ~Handles() {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }
};

SigninHttpClient::SigninHttpClient(std::string origin, HttpSettings settings)
    : origin_(std::move(origin)), settings_(std::move(settings)), handles_(new Handles) {
    init_curl_once();
    // One easy handle for every call of this client keeps its connection for the next call.
    handles_->easy = curl_easy_init();
    handles_->multi = curl_multi_init();
}

// Defaulted here rather than in the header because unique_ptr needs the complete Handles to
// destroy it.
SigninHttpClient::~SigninHttpClient() = default;
SigninHttpClient::SigninHttpClient(SigninHttpClient&&) noexcept = default;
SigninHttpClient& SigninHttpClient::operator=(SigninHttpClient&&) noexcept = default;

std::expected<HttpReply, std::string> SigninHttpClient::post_json(
    std::string_view path, std::string_view json_body,
    const std::vector<std::pair<std::string, std::string>>& headers) {
    if (!handles_ || !handles_->easy || !handles_->multi)
        return std::unexpected(std::string("no HTTP client handle"));
    CURL* easy = handles_->easy;
    // Clears the options of the previous call, among them pointers to its header list and
    // Transfer, which died when it returned; live connections are kept.
    curl_easy_reset(easy);

    // curl keeps the pointer to the list without copying it, so header_list must outlive the
    // transfer; its destructor frees the list on every return path.
    struct HeaderList {
        curl_slist* list = nullptr;
        ~HeaderList() { curl_slist_free_all(list); }
        bool add(const std::string& line) {
            curl_slist* grown = curl_slist_append(list, line.c_str());
            if (grown == nullptr) return false;
            list = grown;
            return true;
        }
    } header_list;
    // The empty Expect header stops curl from announcing a larger body and waiting for an interim
    // 100 reply before sending it.
    if (!header_list.add("Content-Type: application/json") || !header_list.add("Expect:"))
        return std::unexpected(std::string("the request headers could not be made"));
    for (const auto& [name, value] : headers) {
        // The error names the header but not its value, since mint_ticket passes an access token
        // this way and the text is meant for the log.
        if (!is_header_value(value))
            return std::unexpected("the " + name + " header's value cannot be sent");
        if (!header_list.add(name + ": " + value))
            return std::unexpected(std::string("the request headers could not be made"));
    }

    Transfer transfer;
    transfer.easy = easy;
    std::string url = origin_ + std::string(path);
    // The body size must be set before COPYPOSTFIELDS, which copies that many bytes at once; the
    // copy is needed because the temporary string is gone before the transfer runs. The first
    // option that fails skips the rest.
    bool configured =
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_POST, 1L) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(json_body.size())) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, std::string(json_body).c_str()) ==
            CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, header_list.list) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::on_header) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::on_body) == CURLE_OK &&
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    // Connecting also counts against header_timeout: with 4 s and 8 s, a connection made after 3 s
    // leaves about 5 s for the headers.
    if (settings_.connect_timeout)
        configured =
            configured &&
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                             static_cast<long>(settings_.connect_timeout->count())) == CURLE_OK;
    if (settings_.user_agent)
        configured = configured && curl_easy_setopt(easy, CURLOPT_USERAGENT,
                                                    settings_.user_agent->c_str()) == CURLE_OK;
    if (!configured) return std::unexpected(std::string("the request could not be set up"));

    // Drive the transfer ourselves so the headers and the body each get their own deadline.
    CURLM* multi = handles_->multi;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK)
        return std::unexpected(std::string("the request could not be started"));
    auto sent_at = Clock::now();
    bool timed_out = false;
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK) break;
        // Completion is tested before the deadline, so a transfer that finished in this round is
        // not reported as timed out.
        if (running == 0) break;
        // Worked out anew each round, so the deadline moves when the headers arrive: with 8 s for
        // each stage, headers after 3 s let the body run until 11 s.
        auto deadline = transfer.headers_done ? transfer.headers_at + settings_.body_timeout
                                              : sent_at + settings_.header_timeout;
        auto now = Clock::now();
        if (now >= deadline) {
            timed_out = true;
            break;
        }
        // Rounding up keeps a remainder such as 0.4 ms from becoming a zero wait that would spin;
        // the 1000 ms cap also keeps the cast to int in range.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        curl_multi_poll(multi, nullptr, 0,
                        static_cast<int>(std::min<long long>(left.count(), 1000)), nullptr);
    }
    CURLcode result = CURLE_OK;
    bool finished = false;
    int queued = 0;
    // The result comes as a queued message and must be read before the easy handle is removed,
    // which would discard it.
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            result = message->data.result;
            finished = true;
        }
    }
    curl_multi_remove_handle(multi, easy);

    // Why the transfer did not end well, if it did not.
    std::string problem;
    // The order matters: stopping at the size cap also ends in a curl write error, so the cap is
    // tested before curl's general text is used.
    if (timed_out) {
        problem = transfer.headers_done ? "timed out" : "no reply headers in time";
    } else if (transfer.body_too_large) {
        problem = "larger than " + std::to_string(kMaxReplyBody) + " bytes";
    } else if (!finished) {
        problem = "transfer did not finish";
    } else if (result != CURLE_OK) {
        problem = curl_easy_strerror(result);
    }
    if (!transfer.headers_done) return std::unexpected(problem.empty() ? "no reply" : problem);
    // Once the headers are in, the call succeeds whatever follows. A 404 keeps only its status:
    // on_header stopped it on purpose, so curl's write error text is dropped. A 200 cut off
    // halfway keeps its status, loses the partial body and gives the reason in unread_because.
    HttpReply reply{transfer.status, std::nullopt, {}};
    bool success_status = transfer.status >= 200 && transfer.status <= 299;
    if (success_status && problem.empty()) {
        reply.body = std::move(transfer.body);
    } else if (success_status) {
        reply.unread_because = std::move(problem);
    }
    return reply;
}

SigninHttpClient signin_http_client(std::string_view origin) {
    return SigninHttpClient(std::string(origin),
                            HttpSettings{.connect_timeout = 4s,
                                         .header_timeout = 8s,
                                         .body_timeout = 8s,
                                         .user_agent = "KorviDesktop-Signin/0.1.0"});
}

std::expected<std::string, NetError> mint_ticket(SigninHttpClient& client,
                                                 std::string_view access_token) {
    // The token travels in a header, so one holding a line break is refused by post_json and comes
    // back as Unavailable with no request sent.
    auto reply = call_json(client, "/api/sso/ticket", json{{"panel", "mivo-desktop"}},
                           {{"Authorization", "Bearer " + std::string(access_token)}});
    if (!reply) return std::unexpected(reply.error());
    return read_ticket_reply(*reply);
}

std::expected<ClientSession, NetError> client_session(SigninHttpClient& client,
                                                      std::string_view ticket) {
    auto reply = call_json(client, "/api/sso/client-session", json{{"ticket", ticket}});
    if (!reply) return std::unexpected(reply.error());
    return read_client_session_reply(*reply);
}

std::expected<RefreshedSession, NetError> refresh_shared_session(SigninHttpClient& client,
                                                                 std::string_view refresh_token) {
    auto reply = call_json(client, "/api/auth/refresh", json{{"refreshToken", refresh_token}});
    if (!reply) return std::unexpected(reply.error());
    return read_refreshed_session_reply(*reply);
}

void logout_everywhere_call(SigninHttpClient& client, std::string_view refresh_token) {
    // Though the outcome is ignored, the call blocks until the reply or a time-out, up to about 16
    // s with the settings of signin_http_client.
    json body{{"everywhere", true}, {"refreshToken", refresh_token}};
    // The reply, or the failure, is dropped unread.
    client.post_json("/api/auth/logout", compact(body), {});
}

}  // namespace korvi::shared_signin

// The URL Standard's basic URL parser (without the setters' state override), working on the
// UTF-8 bytes of the input.
#include <cstdint>
#include <string>

#include "core/text.hpp"
#include "core/url.hpp"
#include "core/url_host.hpp"
#include "core/url_scheme.hpp"
#include "core/url_text.hpp"

namespace korvi::core {

namespace {

using namespace url_detail;

// Lies outside the 0 to 255 that at() answers for real bytes, so even a NUL byte is not mistaken
// for the end.
constexpr int kEof = -1;

enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
};

std::unexpected<UrlError> fail(const char* what) {
    return std::unexpected(UrlError{what});
}

// Two code points: an ASCII letter, then ':' or '|' (or only ':' when `normalized`).
bool is_windows_drive_letter(std::string_view s, bool normalized = false) {
    return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) &&
           (s[1] == ':' || (!normalized && s[1] == '|'));
}

// The pair must end the text or be followed by a delimiter: "C|" and "C:/x" match, "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    if (s.size() == 2) return true;
    char c = s[2];
    return c == '/' || c == '\\' || c == '?' || c == '#';
}

// Segments are compared while still percent-encoded, so an escaped dot has to be recognised by its
// spelling, in either letter case.
bool is_single_dot_segment(std::string_view s) {
    return s == "." || equals_ignoring_ascii_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s) {
    return s == ".." || equals_ignoring_ascii_case(s, ".%2e") ||
           equals_ignoring_ascii_case(s, "%2e.") || equals_ignoring_ascii_case(s, "%2e%2e");
}

// Drops the last segment, but a file URL does not climb above its drive: with the path holding
// just "C:", ".." changes nothing. An empty path is left as it is.
void shorten_path(Url& url) {
    auto& path = url.path;
    if (url.scheme == "file" && path.size() == 1 && is_windows_drive_letter(path[0], true)) {
        return;
    }
    if (!path.empty()) path.pop_back();
}

// Leading and trailing C0 controls and spaces go, then every tab and newline.
std::string preprocess(std::string_view raw) {
    // Runs first so that the later stages, parse_host among them, work on valid UTF-8. `view`
    // points into this string, which therefore has to stay alive until the copy below is done.
    std::string valid = lossy_utf8(raw);
    std::string_view view = valid;
    while (!view.empty() && is_c0_control_or_space(static_cast<unsigned char>(view.front()))) {
        view.remove_prefix(1);
    }
    while (!view.empty() && is_c0_control_or_space(static_cast<unsigned char>(view.back()))) {
        view.remove_suffix(1);
    }
    std::string out;
    out.reserve(view.size());
    for (char c : view) {
        if (!is_tab_or_newline(static_cast<unsigned char>(c))) out.push_back(c);
    }
    return out;
}

// A state machine that run() feeds one byte at a time. A step looks at the byte at p_, collects it
// in buffer_ or writes to url_, and sets state_ for the next byte. Since run() adds one to p_
// after a step, a step that wants its new state to see the same byte first takes one off. A state
// that hands over normally leaves buffer_ empty, because the next state appends to it. An object
// serves one parse: run() moves the result out.
class Parser {
  public:
    Parser(std::string input, const Url* base) : in_(std::move(input)), base_(base) {}

    std::expected<Url, UrlError> run();

  private:
    int at(std::ptrdiff_t i) const {
        return i >= 0 && i < size() ? static_cast<unsigned char>(in_[i]) : kEof;
    }
    std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(in_.size()); }
    std::string_view from_pointer() const {
        return p_ < size() ? std::string_view(in_).substr(p_) : std::string_view();
    }
    bool special() const { return is_special_scheme(url_.scheme); }
    bool special_backslash(int c) const { return c == '\\' && special(); }

    // Each step handles the code point `c` at the pointer; a failure ends the parse.
    std::expected<void, UrlError> step(int c);
    std::expected<void, UrlError> scheme_step(int c);
    std::expected<void, UrlError> no_scheme_step(int c);
    void relative_step(int c);
    void relative_slash_step(int c);
    std::expected<void, UrlError> authority_step(int c);
    std::expected<void, UrlError> host_step(int c);
    std::expected<void, UrlError> port_step(int c);
    void file_step(int c);
    void file_slash_step(int c);
    std::expected<void, UrlError> file_host_step(int c);
    void path_start_step(int c);
    void path_step(int c);
    void opaque_path_step(int c);
    void query_step(int c);

    // A '?' starts the query and a '#' the fragment; answers whether `c` was one of them.
    bool begin_query_or_fragment(int c);
    // Parses the buffer as the host, then moves on to `next`.
    std::expected<void, UrlError> take_host(State next);
    void copy_authority_from_base();
    void append_encoded(std::string& out, int c, EncodeSet set) const;

    std::string in_;
    // Borrowed, and may be null. The relative states dereference it unchecked, as they are entered
    // only after a test that a base exists.
    const Url* base_;
    Url url_;
    State state_ = State::scheme_start;
    // Signed, because a step may leave it at -1 for run() to bring back to 0.
    std::ptrdiff_t p_ = 0;
    // Holds whatever the current state is collecting: scheme, credentials, host, port digits, a
    // path segment or the query.
    std::string buffer_;
    bool at_sign_seen_ = false;
    // While set, a ':' belongs to an IPv6 address and does not start the port.
    bool inside_brackets_ = false;
    // Stays set across a further '@', so that later text keeps going to the password.
    bool password_token_seen_ = false;
};

bool Parser::begin_query_or_fragment(int c) {
    if (c == '?') {
        // An empty query that is present differs from no query, so a bare '?' is kept. This also
        // replaces a query copied from the base.
        url_.query.emplace();
        state_ = State::query;
        return true;
    }
    if (c == '#') {
        url_.fragment.emplace();
        state_ = State::fragment;
        return true;
    }
    return false;
}

std::expected<void, UrlError> Parser::take_host(State next) {
    // The choice between domain and opaque parsing depends on url_.scheme, which must be set by
    // now.
    auto host = parse_host(buffer_, !special());
    if (!host) return std::unexpected(host.error());
    url_.host = std::move(*host);
    buffer_.clear();
    state_ = next;
    return {};
}

void Parser::copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
}

void Parser::append_encoded(std::string& out, int c, EncodeSet set) const {
    const char ch = char(c);
    percent_encode_append(out, std::string_view(&ch, 1), set);
}

std::expected<Url, UrlError> Parser::run() {
    for (;;) {
        auto done = step(at(p_));
        if (!done) return std::unexpected(done.error());
        if (p_ >= size()) break;
        ++p_;
    }
    return std::move(url_);
}

std::expected<void, UrlError> Parser::step(int c) {
    switch (state_) {
        // URL standard: the scheme start state.
        case State::scheme_start:
            if (is_ascii_alpha(c)) {
                buffer_.push_back(ascii_lower(char(c)));
                state_ = State::scheme;
            } else {
                state_ = State::no_scheme;
                --p_;
            }
            return {};
        case State::scheme:
            return scheme_step(c);
        case State::no_scheme:
            return no_scheme_step(c);
        // URL standard: the special relative or authority state.
        case State::special_relative_or_authority:
            if (c == '/' && at(p_ + 1) == '/') {
                state_ = State::special_authority_ignore_slashes;
                ++p_;
            } else {
                state_ = State::relative;
                --p_;
            }
            return {};
        // URL standard: the path or authority state.
        case State::path_or_authority:
            // scheme_step has already consumed one slash, so another one here completes "//".
            // Otherwise that first slash was the start of the path, and "x:/a" gets the single
            // segment "a".
            if (c == '/') {
                state_ = State::authority;
            } else {
                state_ = State::path;
                --p_;
            }
            return {};
        case State::relative:
            relative_step(c);
            return {};
        case State::relative_slash:
            relative_slash_step(c);
            return {};
        // URL standard: the special authority slashes state.
        case State::special_authority_slashes:
            state_ = State::special_authority_ignore_slashes;
            if (c == '/' && at(p_ + 1) == '/') {
                ++p_;
            } else {
                --p_;
            }
            return {};
        // URL standard: the special authority ignore slashes state.
        case State::special_authority_ignore_slashes:
            if (c != '/' && c != '\\') {
                state_ = State::authority;
                --p_;
            }
            return {};
        case State::authority:
            return authority_step(c);
        case State::host:
            return host_step(c);
        case State::port:
            return port_step(c);
        case State::file:
            file_step(c);
            return {};
        case State::file_slash:
            file_slash_step(c);
            return {};
        case State::file_host:
            return file_host_step(c);
        case State::path_start:
            path_start_step(c);
            return {};
        case State::path:
            path_step(c);
            return {};
        case State::opaque_path:
            opaque_path_step(c);
            return {};
        case State::query:
            query_step(c);
            return {};
        // URL standard: the fragment state.
        case State::fragment:
            // Nothing ends a fragment but the end of input; a later '#' or '?' is part of it.
            if (c != kEof) append_encoded(*url_.fragment, c, EncodeSet::fragment);
            return {};
    }
    return {};
}

// URL standard: the scheme state.
std::expected<void, UrlError> Parser::scheme_step(int c) {
    if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
        buffer_.push_back(ascii_lower(char(c)));
        return {};
    }
    if (c != ':') {
        // Not a scheme after all: read the whole input again as a relative reference.
        buffer_.clear();
        state_ = State::no_scheme;
        // One before the start, as run() adds one before the next step.
        p_ = -1;
        return {};
    }
    url_.scheme = std::move(buffer_);
    buffer_.clear();
    if (url_.scheme == "file") {
        state_ = State::file;
    } else if (special() && base_ && base_->scheme == url_.scheme) {
        state_ = State::special_relative_or_authority;
    } else if (special()) {
        state_ = State::special_authority_slashes;
    } else if (at(p_ + 1) == '/') {
        state_ = State::path_or_authority;
        ++p_;
    } else {
        // Must exist before opaque_path_step, which dereferences it. It also marks the URL as
        // opaque when nothing follows the colon.
        url_.opaque_path.emplace();
        state_ = State::opaque_path;
    }
    return {};
}

// URL standard: the no scheme state.
std::expected<void, UrlError> Parser::no_scheme_step(int c) {
    // An opaque path has no segments to resolve against, so such a base accepts only a reference
    // that starts with '#'.
    if (!base_ || (base_->opaque_path && c != '#')) {
        return fail("missing-scheme-non-relative-URL");
    }
    if (base_->opaque_path && c == '#') {
        url_.scheme = base_->scheme;
        url_.opaque_path = base_->opaque_path;
        url_.query = base_->query;
        url_.fragment.emplace();
        state_ = State::fragment;
    } else if (base_->scheme != "file") {
        state_ = State::relative;
        --p_;
    } else {
        state_ = State::file;
        --p_;
    }
    return {};
}

// URL standard: the relative state.
void Parser::relative_step(int c) {
    // Has to come before special_backslash(), which reads url_.scheme.
    url_.scheme = base_->scheme;
    if (c == '/' || special_backslash(c)) {
        state_ = State::relative_slash;
        return;
    }
    copy_authority_from_base();
    url_.path = base_->path;
    url_.query = base_->query;
    // An empty reference, or one starting with '?' or '#', keeps the whole base path, and '#'
    // keeps the base query too. Anything else first drops the last segment: "c" against "/a/b"
    // gives "/a/c".
    if (!begin_query_or_fragment(c) && c != kEof) {
        url_.query.reset();
        shorten_path(url_);
        state_ = State::path;
        --p_;
    }
}

// URL standard: the relative slash state.
void Parser::relative_slash_step(int c) {
    if (special() && (c == '/' || c == '\\')) {
        state_ = State::special_authority_ignore_slashes;
    } else if (c == '/') {
        state_ = State::authority;
    } else {
        // A single slash keeps the base's authority but not its path; url_.path is still empty
        // here.
        copy_authority_from_base();
        state_ = State::path;
        --p_;
    }
}

// URL standard: the authority state.
std::expected<void, UrlError> Parser::authority_step(int c) {
    if (c == '@') {
        // This later '@' shows that the previous one was part of the credentials, so it is put
        // back in escaped form. "a@b@c" has the username "a%40b" and the host "c".
        if (at_sign_seen_) buffer_.insert(0, "%40");
        at_sign_seen_ = true;
        for (char ch : buffer_) {
            // Only the first ':' separates username from password; later ones are password text.
            if (ch == ':' && !password_token_seen_) {
                password_token_seen_ = true;
                continue;
            }
            percent_encode_append(password_token_seen_ ? url_.password : url_.username,
                                  std::string_view(&ch, 1), EncodeSet::userinfo);
        }
        buffer_.clear();
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || special_backslash(c)) {
        if (at_sign_seen_ && buffer_.empty()) return fail("host-missing");
        p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
        buffer_.clear();
        state_ = State::host;
    } else {
        buffer_.push_back(char(c));
    }
    return {};
}

// URL standard: the host state (also the hostname state).
std::expected<void, UrlError> Parser::host_step(int c) {
    if (c == ':' && !inside_brackets_) {
        // A port needs a host whatever the scheme, while an empty host before a delimiter is
        // refused only for special schemes.
        if (buffer_.empty()) return fail("host-missing");
        return take_host(State::port);
    } else if (c == kEof || c == '/' || c == '?' || c == '#' || special_backslash(c)) {
        --p_;
        if (special() && buffer_.empty()) return fail("host-missing");
        return take_host(State::path_start);
    } else {
        if (c == '[') inside_brackets_ = true;
        if (c == ']') inside_brackets_ = false;
        buffer_.push_back(char(c));
    }
    return {};
}

// URL standard: the port state.
std::expected<void, UrlError> Parser::port_step(int c) {
    if (is_ascii_digit(c)) {
        buffer_.push_back(char(c));
        return {};
    }
    if (c == kEof || c == '/' || c == '?' || c == '#' || special_backslash(c)) {
        if (!buffer_.empty()) {
            std::uint32_t port = 0;
            for (char d : buffer_) {
                port = port * 10 + std::uint32_t(d - '0');
                // Testing after each digit stops a long run before the 32-bit value can overflow,
                // and makes the narrowing below exact.
                if (port > 65535) return fail("port-out-of-range");
            }
            if (default_port(url_.scheme) == std::optional<std::uint16_t>(port)) {
                url_.port.reset();
            } else {
                url_.port = static_cast<std::uint16_t>(port);
            }
            buffer_.clear();
        }
        state_ = State::path_start;
        --p_;
        return {};
    }
    return fail("port-invalid");
}

// URL standard: the file state.
void Parser::file_step(int c) {
    // Set here because no_scheme_step also leads to this state, with no scheme read from the
    // input.
    url_.scheme = "file";
    url_.host = "";
    if (c == '/' || c == '\\') {
        state_ = State::file_slash;
    } else if (base_ && base_->scheme == "file") {
        url_.host = base_->host;
        url_.path = base_->path;
        url_.query = base_->query;
        if (!begin_query_or_fragment(c) && c != kEof) {
            url_.query.reset();
            if (!starts_with_windows_drive_letter(from_pointer())) {
                shorten_path(url_);
            } else {
                url_.path.clear();
            }
            state_ = State::path;
            --p_;
        }
    } else {
        state_ = State::path;
        --p_;
    }
}

// URL standard: the file slash state.
void Parser::file_slash_step(int c) {
    if (c == '/' || c == '\\') {
        state_ = State::file_host;
        return;
    }
    if (base_ && base_->scheme == "file") {
        url_.host = base_->host;
        if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
            is_windows_drive_letter(base_->path[0], true)) {
            url_.path.push_back(base_->path[0]);
        }
    }
    state_ = State::path;
    --p_;
}

// URL standard: the file host state.
std::expected<void, UrlError> Parser::file_host_step(int c) {
    if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
        buffer_.push_back(char(c));
        return {};
    }
    --p_;
    if (is_windows_drive_letter(buffer_)) {
        // "file://C:/" is a drive letter, not a host; the buffer becomes the first segment.
        state_ = State::path;
    } else if (buffer_.empty()) {
        url_.host = "";
        state_ = State::path_start;
    } else {
        auto taken = take_host(State::path_start);
        if (!taken) return taken;
        if (*url_.host == "localhost") url_.host->clear();
    }
    return {};
}

// URL standard: the path start state.
void Parser::path_start_step(int c) {
    if (special()) {
        state_ = State::path;
        if (c != '/' && c != '\\') --p_;
    } else if (!begin_query_or_fragment(c) && c != kEof) {
        state_ = State::path;
        if (c != '/') --p_;
    }
}

// URL standard: the path state.
void Parser::path_step(int c) {
    const bool slash = c == '/' || special_backslash(c);
    if (c == kEof || slash || c == '?' || c == '#') {
        if (is_double_dot_segment(buffer_)) {
            shorten_path(url_);
            // A dot segment that ends the path leaves an empty segment behind, which keeps the
            // trailing slash: "/a/b/.." becomes "/a/", whereas "/a/../c" becomes "/c".
            if (!slash) url_.path.emplace_back();
        } else if (is_single_dot_segment(buffer_)) {
            if (!slash) url_.path.emplace_back();
        } else {
            if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) {
                // Stores "C|" as "C:", the only form that shorten_path and the checks on a base's
                // first segment recognise.
                buffer_[1] = ':';
            }
            url_.path.push_back(std::move(buffer_));
        }
        // Needed after the move above, which leaves the string's contents unspecified.
        buffer_.clear();
        begin_query_or_fragment(c);
        return;
    }
    append_encoded(buffer_, c, EncodeSet::path);
}

// URL standard: the opaque path state.
void Parser::opaque_path_step(int c) {
    if (begin_query_or_fragment(c)) return;
    if (c == ' ') {
        // A space just before the query or fragment is encoded, so that the opaque path never
        // ends in a space once those are removed.
        int next = at(p_ + 1);
        url_.opaque_path->append(next == '?' || next == '#' ? "%20" : " ");
    } else if (c != kEof) {
        append_encoded(*url_.opaque_path, c, EncodeSet::c0_control);
    }
}

// URL standard: the query state.
void Parser::query_step(int c) {
    // A further '?' is ordinary query text. The raw bytes are collected until the query ends and
    // then encoded in one go, with the set that the scheme calls for.
    if (c == '#' || c == kEof) {
        percent_encode_append(*url_.query, buffer_,
                              special() ? EncodeSet::special_query : EncodeSet::query);
        buffer_.clear();
        begin_query_or_fragment(c);  // c is '#' or the end here
    } else {
        buffer_.push_back(char(c));
    }
}

}  // namespace

// `base` is read only during the call; the resulting Url holds its own copies of whatever it takes
// from it.
std::expected<Url, UrlError> parse_url(std::string_view input, const Url* base) {
    return Parser(preprocess(input), base).run();
}

}  // namespace korvi::core

#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace korvi::dorvan {

// Decodes one chunk of standard (RFC 4648) base64, leniently: tab, line feed, carriage
// return and space are skipped anywhere, the first '=' ends the input (whatever follows
// is not read), and bits left over at the end are dropped. Any other byte fails the whole
// chunk with "bad base64". The answer holds the decoded bytes (raw bytes, not text).
std::expected<std::string, std::string> decode_base64_chunk(std::string_view data);

// The same decoding written over `data` itself, which then holds the decoded bytes: no
// second buffer for a chunk of megabytes. On failure `data` holds no meaning.
std::expected<void, std::string> decode_base64_chunk_in_place(std::string& data);

}  // namespace korvi::dorvan

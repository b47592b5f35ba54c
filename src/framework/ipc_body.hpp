#pragma once
#include <cstddef>
#include <expected>
#include <string>

typedef struct _GInputStream GInputStream;

namespace korvi::fw {

// Legitimate bodies are a few megabytes; anything past this is refused unread.
inline constexpr std::size_t kMaxIpcBody = std::size_t{64} << 20;
inline constexpr const char* kBodyTooLarge = "request body too large";

// Reads a request body (absent stream: empty) up to `limit` bytes; one byte more and the
// answer is kBodyTooLarge, the rest left unread. A read error answers its message.
std::expected<std::string, std::string> read_ipc_body(GInputStream* stream,
                                                      std::size_t limit = kMaxIpcBody);

}  // namespace korvi::fw

#include "framework/ipc_body.hpp"

#include <gio/gio.h>
#include <simdjson.h>

#include <algorithm>
#include <array>

#include "framework/glib_handles.hpp"

namespace korvi::fw {
namespace {

// Room past the body that the JSON reader needs, reserved with the body so a JSON call is
// read where it was received.
constexpr std::size_t kTailRoom = simdjson::SIMDJSON_PADDING;
// A small call is read on the stack first and then kept in a buffer of its own size.
constexpr std::size_t kSmallBody = 16 * 1024;

// Reads into `room` until it is full or the stream ends; answers the bytes read.
std::expected<std::size_t, std::string> fill(GInputStream* stream, char* room, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        GErrorPtr error;
        const gssize got =
            g_input_stream_read(stream, room + done, size - done, nullptr, error.out());
        if (got < 0) return std::unexpected(std::string(error.message()));
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace

std::expected<std::string, std::string> read_ipc_body(GInputStream* stream, std::size_t limit) {
    std::string body;
    if (stream == nullptr) return body;
    std::array<char, kSmallBody> small;
    // One byte past the limit tells "exactly at the limit" from "over it".
    const std::size_t most = limit + 1;
    auto first = fill(stream, small.data(), std::min(small.size(), most));
    if (!first) return std::unexpected(std::move(first.error()));
    if (*first > limit) return std::unexpected(std::string(kBodyTooLarge));
    if (*first < std::min(small.size(), most)) {
        body.reserve(*first + kTailRoom);
        body.assign(small.data(), *first);
        return body;
    }
    // A large body (the engine does not tell its size) goes into one buffer with room for
    // the largest one: it never moves while it fills, only the pages written are ever
    // resident, and so large a block goes straight back to the system when the call is
    // done instead of staying with the allocator.
    body.reserve(most + kTailRoom);
    body.assign(small.data(), *first);
    std::expected<std::size_t, std::string> rest;
    body.resize_and_overwrite(most, [&](char* data, std::size_t) {
        rest = fill(stream, data + *first, most - *first);
        return *first + rest.value_or(0);
    });
    if (!rest) return std::unexpected(std::move(rest.error()));
    if (body.size() > limit) return std::unexpected(std::string(kBodyTooLarge));
    return body;
}

}  // namespace korvi::fw

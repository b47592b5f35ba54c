#include "framework/ipc_body.hpp"

#include <gio/gio.h>

#include <algorithm>

#include "framework/gobject_ptr.hpp"

namespace korvi::fw {

std::expected<std::string, std::string> read_ipc_body(GInputStream* stream, std::size_t limit) {
    std::string body;
    if (stream == nullptr) return body;
    std::size_t chunk = 256 * 1024;
    for (;;) {
        // Room for one byte past the limit tells "exactly at the limit" from "over it".
        std::size_t room = std::min(chunk, limit + 1 - body.size());
        std::size_t old_size = body.size();
        body.resize(old_size + room);
        GErrorPtr error;
        gssize got =
            g_input_stream_read(stream, body.data() + old_size, room, nullptr, error.out());
        if (got < 0) return std::unexpected(std::string(error.message()));
        body.resize(old_size + static_cast<std::size_t>(got));
        if (got == 0) return body;
        if (body.size() > limit) return std::unexpected(std::string(kBodyTooLarge));
        chunk = std::min<std::size_t>(chunk * 2, 8 << 20);
    }
}

}  // namespace korvi::fw

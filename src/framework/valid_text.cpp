#include "framework/valid_text.hpp"

#include <glib.h>

#include "framework/glib_handles.hpp"

namespace korvi::fw {

std::string valid_text(std::string_view bytes) {
    if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
        return std::string(bytes);
    }
    GCharPtr valid(g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size())));
    return std::string(valid.get());
}

}  // namespace korvi::fw

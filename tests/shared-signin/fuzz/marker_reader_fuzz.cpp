// libFuzzer target: the sign-out marker reader, fed any file content. A value it reads
// must read back the same from its own decimal form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "shared_signin/marker.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvi::shared_signin;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto value = parse_signed_out_at(text)) {
        if (parse_signed_out_at(std::to_string(*value) + "\n") != value) std::abort();
    }
    return 0;
}

// libFuzzer target: the shared record's JSON reader, fed whatever a keyring item may hold.
// A record it reads must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared_signin/record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace korvi::shared_signin;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto record = read_shared_record_json(text);
    if (record && is_valid_record(*record)) {
        auto again = read_shared_record_json(shared_record_to_json(*record));
        if (!again || !(*again == *record)) std::abort();
    }
    return 0;
}

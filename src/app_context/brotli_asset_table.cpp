#include "app_context/brotli_asset_table.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>

namespace korvi::config {
namespace {

struct DecoderDeleter {
    void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};
using Decoder = std::unique_ptr<BrotliDecoderState, DecoderDeleter>;

}  // namespace

std::optional<std::string> brotli_decompress(std::span<const std::uint8_t> stream) {
    Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
    if (!decoder) return std::nullopt;
    std::string out;
    std::array<std::uint8_t, 16 * 1024> buffer;
    const std::uint8_t* next_in = stream.data();
    std::size_t available_in = stream.size();
    for (;;) {
        std::uint8_t* next_out = buffer.data();
        std::size_t available_out = buffer.size();
        const auto result = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                          &available_out, &next_out, nullptr);
        out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
        switch (result) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                // Bytes after the end of the stream mean the entry is not one stream.
                if (available_in != 0) return std::nullopt;
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                continue;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // the whole stream is given: truncated
            case BROTLI_DECODER_RESULT_ERROR:
            default:
                return std::nullopt;
        }
    }
}

std::optional<std::string> BrotliAssetTable::get(std::string_view key) const {
    const auto it = assets_.entries.find(key);
    if (it == assets_.entries.end()) return std::nullopt;
    return brotli_decompress(it->second);
}

std::vector<std::string> BrotliAssetTable::keys() const {
    std::vector<std::string> keys;
    keys.reserve(assets_.entries.size());
    for (const auto& [key, stream] : assets_.entries) keys.push_back(key);
    return keys;
}

std::vector<std::string> BrotliAssetTable::content_hashes(std::string_view key) const {
    std::vector<std::string> hashes = assets_.global_hashes;
    if (const auto it = assets_.page_hashes.find(key); it != assets_.page_hashes.end()) {
        hashes.insert(hashes.end(), it->second.begin(), it->second.end());
    }
    return hashes;
}

}  // namespace korvi::config

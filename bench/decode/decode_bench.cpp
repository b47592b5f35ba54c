// The chunk decoder against OpenSSL's EVP_DecodeBlock on the page's chunk size: base64 of
// 2 MiB of random bytes, without line breaks, as the page's encoder makes it. memcpy of the
// same text is printed beside them as what memory allows. Figures are MB/s of decoded
// bytes, best of several rounds, the three taken in turn within each round.
//
//   decode_bench [ROUNDS]
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dorvan/base64_chunk.hpp"

namespace {

constexpr std::size_t kBlock = 2 * 1024 * 1024;
constexpr int kCallsPerRound = 100;

std::string encode(const std::vector<unsigned char>& bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3), '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                       static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Seconds for one call, as the best over `rounds` rounds of kCallsPerRound calls.
double seconds_per_call(const std::function<void()>& call) {
    const auto begin = std::chrono::steady_clock::now();
    for (int i = 0; i < kCallsPerRound; ++i) call();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
    return spent.count() / kCallsPerRound;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

    std::vector<unsigned char> bytes(kBlock);
    std::mt19937_64 rng(42);
    for (auto& b : bytes) b = static_cast<unsigned char>(rng());
    const std::string text = encode(bytes);

    // Both decoders must give back the block before their speed means anything.
    auto ours = korvi::dorvan::decode_base64_chunk(text);
    if (!ours || ours->size() != kBlock || std::memcmp(ours->data(), bytes.data(), kBlock) != 0) {
        std::fprintf(stderr, "decode_bench: decode_base64_chunk does not give the block back\n");
        return 1;
    }
    std::vector<unsigned char> out(text.size());
    const int openssl_length =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size()));
    if (openssl_length < static_cast<int>(kBlock) ||
        std::memcmp(out.data(), bytes.data(), kBlock)) {
        std::fprintf(stderr, "decode_bench: EVP_DecodeBlock does not give the block back\n");
        return 1;
    }

    std::vector<char> copy(text.size());
    volatile std::size_t sink = 0;
    const std::function<void()> calls[] = {
        [&] {
            auto decoded = korvi::dorvan::decode_base64_chunk(text);
            sink = sink + decoded->size() + static_cast<unsigned char>((*decoded)[kBlock / 2]);
        },
        [&] {
            sink = sink +
                   static_cast<std::size_t>(EVP_DecodeBlock(
                       out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                       static_cast<int>(text.size()))) +
                   out[kBlock / 2];
        },
        [&] {
            std::memcpy(copy.data(), text.data(), text.size());
            sink = sink + static_cast<unsigned char>(copy[kBlock / 2]);
        },
    };
    double best[3] = {1e9, 1e9, 1e9};
    for (auto& call : calls) call();  // warm caches and the allocator
    for (int r = 0; r < rounds; ++r) {
        for (int i = 0; i < 3; ++i) best[i] = std::min(best[i], seconds_per_call(calls[i]));
    }

    const double mb = static_cast<double>(kBlock) / 1e6;
    std::printf("decode: base64 of %zu KiB blocks (%zu bytes of text), best of %d rounds of %d\n",
                kBlock / 1024, text.size(), rounds, kCallsPerRound);
    std::printf("  decode_base64_chunk    %8.0f MB/s decoded\n", mb / best[0]);
    std::printf("  EVP_DecodeBlock        %8.0f MB/s decoded\n", mb / best[1]);
    std::printf("  memcpy of the text     %8.0f MB/s (as decoded bytes), %.0f MB/s of text\n",
                mb / best[2], static_cast<double>(text.size()) / 1e6 / best[2]);
    std::printf("  ratio decode_base64_chunk / EVP_DecodeBlock: %.2fx\n", best[1] / best[0]);
    std::printf("  ratio decode_base64_chunk / memcpy:          %.2fx\n", best[2] / best[0]);
    return sink == 0 ? 1 : 0;
}

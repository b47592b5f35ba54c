#include "signin/last_sign_out.hpp"

#include <atomic>

namespace korvi::signin {
namespace {

std::atomic<std::int64_t> g_last_sign_out_seen{0};
std::atomic<int> g_own_sign_outs{0};

}  // namespace

std::int64_t last_sign_out_seen() {
    return g_last_sign_out_seen.load(std::memory_order_seq_cst);
}

std::int64_t store_last_sign_out_seen(std::int64_t marker) {
    return g_last_sign_out_seen.exchange(marker, std::memory_order_seq_cst);
}

bool take_newer_sign_out(std::int64_t marker) {
    std::int64_t seen = g_last_sign_out_seen.load(std::memory_order_seq_cst);
    // A failed exchange reloads `seen`: another check took this marker (then it is no
    // longer newer) or a plain store came in between (then compare against that).
    while (marker > seen) {
        if (g_last_sign_out_seen.compare_exchange_weak(seen, marker, std::memory_order_seq_cst))
            return true;
    }
    return false;
}

OwnSignOutScope::OwnSignOutScope() {
    g_own_sign_outs.fetch_add(1, std::memory_order_seq_cst);
}

OwnSignOutScope::~OwnSignOutScope() {
    g_own_sign_outs.fetch_sub(1, std::memory_order_seq_cst);
}

bool own_sign_out_running() {
    return g_own_sign_outs.load(std::memory_order_seq_cst) > 0;
}

}  // namespace korvi::signin

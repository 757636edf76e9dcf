#include "support/base/siphash.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <random>

static_assert(std::endian::native == std::endian::little, "SipHash13::update reads words in memory order");

namespace vantorel {

namespace {
inline void sip_round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
}
}  // namespace

SipHash13::SipHash13(std::uint64_t k0, std::uint64_t k1)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL) {}

void SipHash13::compress(std::uint64_t m) {
    v3_ ^= m;
    sip_round(v0_, v1_, v2_, v3_);
    v0_ ^= m;
}

void SipHash13::update_byte(std::uint8_t byte) {
    tail_ |= static_cast<std::uint64_t>(byte) << (8 * tail_len_);
    ++total_;
    if (++tail_len_ == 8) {
        compress(tail_);
        tail_ = 0;
        tail_len_ = 0;
    }
}

void SipHash13::update_word(std::uint64_t word) {
    total_ += 8;
    if (tail_len_ == 0) {
        compress(word);
        return;
    }
    // The tail's bytes first, then as many of the word's as fill it; the
    // rest of the word is the new tail, of the same length.
    const unsigned shift = 8 * tail_len_;
    compress(tail_ | (word << shift));
    tail_ = word >> (64 - shift);
}

void SipHash13::update(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && tail_len_ != 0) update_byte(bytes[i++]);
    // Here the tail is empty or every byte is taken. Words are read in
    // little-endian order, as the algorithm defines them.
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t m;
        std::memcpy(&m, bytes.data() + i, 8);
        compress(m);
        total_ += 8;
    }
    const std::size_t rest = bytes.size() - i;
    if (rest != 0) {
        std::uint64_t m = 0;
        std::memcpy(&m, bytes.data() + i, rest);
        tail_ = m;
        tail_len_ = static_cast<unsigned>(rest);
        total_ += rest;
    }
}

void SipHash13::update(std::string_view text) {
    update(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::uint64_t SipHash13::finish() const {
    std::uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    const std::uint64_t b = (total_ << 56) | tail_;
    v3 ^= b;
    sip_round(v0, v1, v2, v3);
    v0 ^= b;
    v2 ^= 0xff;
    for (int i = 0; i < 3; ++i) sip_round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

HashKeys random_hash_keys() {
    static const HashKeys drawn = [] {
        std::random_device device;
        HashKeys keys;
        keys.k0 = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        keys.k1 = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        return keys;
    }();
    static std::atomic<std::uint64_t> tables{0};
    // An odd multiplier spreads the count over the whole word.
    const std::uint64_t count = tables.fetch_add(1, std::memory_order_relaxed) + 1;
    return {drawn.k0, drawn.k1 ^ (count * 0x9E3779B97F4A7C15ULL)};
}

}  // namespace vantorel

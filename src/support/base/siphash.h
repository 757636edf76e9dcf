#pragma once
// SipHash-1-3 with a 128-bit key; used with both key halves zero as a stable
// content key (never as protection): equal bytes give equal values everywhere.

#include <cstdint>
#include <span>
#include <string_view>

namespace vantorel {

class SipHash13 {
public:
    explicit SipHash13(std::uint64_t k0 = 0, std::uint64_t k1 = 0);
    void update(std::span<const std::uint8_t> bytes);
    void update(std::string_view text);
    void update_byte(std::uint8_t byte);
    // The word's eight bytes in little-endian order, as eight update_byte calls
    // give them, in one compression (about a third of the instructions of a
    // byte at a time; bench/NOTES.md, "Words hashed whole").
    void update_word(std::uint64_t word);
    std::uint64_t finish() const;

private:
    void compress(std::uint64_t m);
    std::uint64_t v0_, v1_, v2_, v3_;
    std::uint64_t tail_ = 0;
    unsigned tail_len_ = 0;
    std::uint64_t total_ = 0;
};

// Keys for a hash table's SipHash13 that no input can predict: drawn from
// the system's random source once per process, then told apart per table by
// a count mixed in. A std::random_device made per table asks the processor
// about its random number instruction each time, which a virtual machine
// answers slowly (48 tables per comparison, about 0.5 ms; bench/NOTES.md,
// "Hash keys drawn once").
struct HashKeys {
    std::uint64_t k0 = 0;
    std::uint64_t k1 = 0;
};
HashKeys random_hash_keys();

}  // namespace vantorel

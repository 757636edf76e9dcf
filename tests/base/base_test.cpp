#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/base/result.h"
#include "support/base/siphash.h"

using namespace vantorel;

TEST(Result, ContextChainsOutermostFirst) {
    Result<int> r = fail("not a zip archive");
    r = with_context(std::move(r), "cannot open x.docx");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "cannot open x.docx");
    EXPECT_EQ(r.error().to_string(), "cannot open x.docx: not a zip archive");
}

TEST(Result, ErrorUnless) {
    EXPECT_EQ(*error_unless(std::optional<int>(3), "no w:body"), 3);
    auto r = error_unless(std::optional<int>(), "no w:body");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().messages, std::vector<std::string>{"no w:body"});
}

// Reference values of SipHash-1-3 with a zero key.
TEST(SipHash, KnownValues) {
    const std::uint8_t zeros[8] = {};
    EXPECT_EQ(siphash13(zeros), 0xbd60acb658c79e45ULL);
    const std::uint8_t abc[] = {3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(siphash13(abc), 0x4aa3e4b34416e6c9ULL);
}

TEST(SipHash, StreamingEqualsOneShot) {
    std::vector<std::uint8_t> data(100);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t split = 0; split <= data.size(); split += 13) {
        SipHash13 h;
        h.update(std::span(data).first(split));
        h.update(std::span(data).subspan(split));
        EXPECT_EQ(h.finish(), siphash13(data)) << split;
    }
    // A word is its eight bytes in little-endian order, wherever the tail stands.
    for (std::size_t lead = 0; lead < 10; ++lead) {
        SipHash13 words, bytes;
        words.update(std::span(data).first(lead));
        bytes.update(std::span(data).first(lead));
        for (const std::uint64_t word : {0x0123456789ABCDEFULL, 0ULL, ~0ULL}) {
            words.update_word(word);
            for (int shift = 0; shift < 64; shift += 8) bytes.update_byte(static_cast<std::uint8_t>(word >> shift));
        }
        EXPECT_EQ(words.finish(), bytes.finish()) << lead;
    }
}

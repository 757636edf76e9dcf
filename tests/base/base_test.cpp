/*
 * Checks the small base helpers: error results and their macros, the streaming hash, values
 * destroyed beside the caller, and random hash keys. The macro test runs passed_on once per row of
 * a table and compares both the outcome and how often the step was evaluated. The hash tests
 * compare pieces fed in different ways with sip_hash, which feeds all bytes at once. Tracked
 * reports its own destruction through pointers into the test, so those targets must outlive it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/base/result.h"
#include "support/base/run_beside.h"
#include "support/base/siphash.h"

using namespace vantorel;

TEST(Result, ContextChainsOutermostFirst) {
    Result<int> r = fail("not a zip archive");
    // The result is moved out and assigned back; the context goes in front, so message() gives it
    // and to_string() joins both with a colon.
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

namespace {

Status failed_step() { return fail(Error("disk full").context("cannot write x.pdf")); }

// What the macros give the function that uses them, for each kind of step.
Result<std::string> passed_on(int step, int& evaluated) {
    // Counts evaluations of a macro's argument: a macro that expanded it twice would raise the
    // count to 2.
    const auto counted = [&](Result<int> r) {
        ++evaluated;
        return r;
    };
    switch (step) {
    case 0: {
        VANTOREL_ASSIGN_OR_RETURN(const int n, counted(41));
        return std::to_string(n + 1);
    }
    case 1: {
        // The error crosses from Result<int> to Result<std::string>, and its kind and subject must
        // survive that.
        VANTOREL_ASSIGN_OR_RETURN(const int n, counted(fail(ErrorKind::NothingToCompare, "no pair", "Lease")));
        return std::to_string(n);
    }
    case 2: {
        // A success lets control go on to the next step, whose failure returns; only this first
        // step is counted, hence 1 in the table.
        VANTOREL_TRY(counted(7));
        VANTOREL_TRY(failed_step());
        return "not reached";
    }
    case 3: {
        // A move-only value, into a name declared before.
        std::unique_ptr<int> p;
        // The pointer can't be copied, so this compiles only if the macro moves the value out.
        VANTOREL_ASSIGN_OR_RETURN(p, Result<std::unique_ptr<int>>(std::make_unique<int>(5)));
        return std::to_string(*p);
    }
    default: {
        // Inside a lambda that gives a Result of its own.
        const auto inner = [&]() -> Result<int> {
            // The macro's return leaves only the lambda; the one after it passes the same error
            // out of passed_on, still after one evaluation.
            VANTOREL_ASSIGN_OR_RETURN(const int n, counted(fail("inner")));
            return n;
        };
        VANTOREL_ASSIGN_OR_RETURN(const int n, inner());
        return std::to_string(n);
    }
    }
}

}  // namespace

TEST(Result, MacrosPassValuesOnAndErrorsUnchanged) {
    struct Case {
        int step;
        // Set where success is expected; messages, kind and subject are then not compared.
        std::optional<std::string> value;
        std::vector<std::string> messages;
        ErrorKind kind;
        std::string subject;
        int evaluated;
    };
    const Case cases[] = {
        {0, "42", {}, ErrorKind::None, "", 1},
        {1, std::nullopt, {"no pair"}, ErrorKind::NothingToCompare, "Lease", 1},
        {2, std::nullopt, {"cannot write x.pdf", "disk full"}, ErrorKind::None, "", 1},
        {3, "5", {}, ErrorKind::None, "", 0},
        {4, std::nullopt, {"inner"}, ErrorKind::None, "", 1},
    };
    for (const Case& c : cases) {
        int evaluated = 0;
        const Result<std::string> r = passed_on(c.step, evaluated);
        EXPECT_EQ(evaluated, c.evaluated) << c.step;
        if (c.value) {
            ASSERT_TRUE(r) << c.step;
            EXPECT_EQ(*r, *c.value);
            continue;
        }
        ASSERT_FALSE(r) << c.step;
        EXPECT_EQ(r.error().messages, c.messages) << c.step;
        EXPECT_EQ(r.error().kind, c.kind) << c.step;
        EXPECT_EQ(r.error().subject, c.subject) << c.step;
    }
}

namespace {

// The hash of the bytes given in one piece.
std::uint64_t sip_hash(std::span<const std::uint8_t> bytes) {
    SipHash13 h;
    h.update(bytes);
    return h.finish();
}

}  // namespace

// Reference values of SipHash-1-3 with a zero key.
TEST(SipHash, KnownValues) {
    const std::uint8_t zeros[8] = {};
    EXPECT_EQ(sip_hash(zeros), 0xbd60acb658c79e45ULL);
    // Eleven bytes: one full eight-byte word, then a tail of three.
    const std::uint8_t abc[] = {3, 0, 0, 0, 0, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(sip_hash(abc), 0x4aa3e4b34416e6c9ULL);
}

TEST(SipHash, StreamingEqualsOneShot) {
    std::vector<std::uint8_t> data(100);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    // Splits run 0, 13, 26 to 91; modulo 8 they give 0, 5, 2, 7, 4, 1, 6, 3, so the cut falls at
    // each offset within a word, and the first piece is once empty.
    for (std::size_t split = 0; split <= data.size(); split += 13) {
        SipHash13 h;
        h.update(std::span(data).first(split));
        h.update(std::span(data).subspan(split));
        EXPECT_EQ(h.finish(), sip_hash(data)) << split;
    }
    // A word is its eight bytes in little-endian order, wherever the tail stands.
    for (std::size_t lead = 0; lead < 10; ++lead) {
        // Leads of 0 to 9 bytes leave tails of 0 to 7, then 0 and 1 again after a full word.
        SipHash13 words, bytes;
        words.update(std::span(data).first(lead));
        bytes.update(std::span(data).first(lead));
        for (const std::uint64_t word : {0x0123456789ABCDEFULL, 0ULL, ~0ULL}) {
            words.update_word(word);
            // Lowest byte first: 0x0123456789ABCDEF goes in as EF, CD, AB and so on to 01.
            for (int shift = 0; shift < 64; shift += 8) bytes.update_byte(static_cast<std::uint8_t>(word >> shift));
        }
        EXPECT_EQ(words.finish(), bytes.finish()) << lead;
    }
}

namespace {

// Counts its destruction and tells on which thread; a moved-from one counts nothing.
struct Tracked {
    Tracked(std::atomic<int>* count, std::thread::id* thread) : count(count), thread(thread) {}
    // Clearing the source's pointer leaves one counting owner, however often the value is moved on
    // its way to the other thread.
    Tracked(Tracked&& other) noexcept : count(std::exchange(other.count, nullptr)), thread(other.thread) {}
    Tracked& operator=(Tracked&&) = delete;
    ~Tracked() {
        if (!count) return;
        *thread = std::this_thread::get_id();
        // Raised after the thread id is stored, so whoever sees the count sees the id too.
        ++*count;
    }
    std::atomic<int>* count;
    std::thread::id* thread;
};

}  // namespace

TEST(FreeBeside, DestroysTheValueOnceByTheTimeItsFutureIsGone) {
    // Covers both ways to finish: waiting with get(), and merely dropping the future.
    for (const bool asked : {false, true}) {
        std::atomic<int> destroyed{0};
        std::thread::id where;
        {
            Tracked value(&destroyed, &where);
            // Declared after value, so it is destroyed first at the end of the scope; the
            // moved-from value then adds nothing to the count.
            std::future<void> freed = free_beside(std::move(value));
            if (asked) freed.get();
        }
        EXPECT_EQ(destroyed.load(), 1) << asked;
        // Off the caller's thread wherever a second one may run.
        if (usable_processors() > 1) {
            EXPECT_NE(where, std::this_thread::get_id()) << asked;
        }
    }
}

TEST(RandomHashKeys, EachTableHasKeysOfItsOwn) {
    const HashKeys first = random_hash_keys();
    const HashKeys second = random_hash_keys();
    // One equal half is allowed; only a match of both fails.
    EXPECT_FALSE(first.k0 == second.k0 && first.k1 == second.k1);
}

#include "document/line_layout/highlight.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace vantorel {
namespace {

// (bytes, overlay, marked) of each span.
struct Piece {
    std::size_t length;
    std::optional<std::uint32_t> overlay;
    bool marked = false;
    bool operator==(const Piece&) const = default;
};

std::vector<Piece> pieces(const StyledText& styled) {
    std::vector<Piece> out;
    for (const StyledSpan& span : styled.spans) out.push_back({span.length, span.overlay, span.overlay_flag});
    return out;
}

// Spans of the given lengths, alternately inserted and unchanged so that
// each keeps its own change.
StyledText spans_of(std::vector<std::size_t> lengths) {
    StyledText styled;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        StyledSpan span;
        span.length = lengths[i];
        span.change = i % 2 ? RevisionMark::Inserted : RevisionMark::None;
        styled.spans.push_back(span);
        styled.text += std::string(lengths[i], 'a');
    }
    return styled;
}

constexpr std::uint32_t kRed = 0xFF000080;
constexpr std::uint32_t kBlue = 0x0000FF80;

TEST(HighlightRunRange, CutsSpansAtTheRangeEnds) {
    const struct {
        const char* why;
        std::size_t start, end;
        std::vector<Piece> expected;
    } cases[] = {
        {"inside one span, into the next", 2, 7, {{2, {}}, {3, kRed}, {2, kRed}, {3, {}}}},
        {"one whole span", 5, 10, {{5, {}}, {5, kRed}}},
        {"empty range", 3, 3, {{5, {}}, {5, {}}}},
        {"reversed range", 6, 3, {{5, {}}, {5, {}}}},
        {"past every span", 12, 20, {{5, {}}, {5, {}}}},
        {"reaching past the end", 8, 40, {{5, {}}, {3, {}}, {2, kRed}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        StyledText styled = spans_of({5, 5});
        highlight_run_range(styled, c.start, c.end, kRed);
        EXPECT_EQ(pieces(styled), c.expected);
    }
    // Every piece keeps its span's change.
    StyledText styled = spans_of({5, 5});
    highlight_run_range(styled, 2, 7, kRed);
    ASSERT_EQ(styled.spans.size(), 4u);
    EXPECT_EQ(styled.spans[1].change, RevisionMark::None);
    EXPECT_EQ(styled.spans[2].change, RevisionMark::Inserted);
}

TEST(HighlightRunRange, LaterRangesWinWhereTheyOverlap) {
    StyledText styled = spans_of({10});
    highlight_run_range(styled, 0, 6, kRed);
    highlight_run_range(styled, 4, 8, kBlue);
    EXPECT_EQ(pieces(styled), (std::vector<Piece>{{4, kRed}, {2, kBlue}, {2, kBlue}, {2, {}}}));
}

TEST(HighlightRunRange, ShiftsCarryTheRangeIntoTheDisplayText) {
    // "ab[image]cd" shown as "ab\uFFFCcd": offsets after the placeholder land
    // four bytes earlier; a tab shown as "\t" moves nothing.
    StyledText picture = spans_of({2, 3, 2});
    picture.shifts = {{2, -4}};
    highlight_run_range(picture, 9, 11, kRed);  // "cd"
    EXPECT_EQ(pieces(picture), (std::vector<Piece>{{2, {}}, {3, {}}, {2, kRed}}));

    StyledText tab = spans_of({1, 1, 2});
    tab.shifts = {{1, 0}};
    highlight_run_range(tab, 2, 4, kRed);
    EXPECT_EQ(pieces(tab), (std::vector<Piece>{{1, {}}, {1, {}}, {2, kRed}}));

    // A tab shown as four spaces moves what follows it by three.
    StyledText wide_tab = spans_of({1, 4, 2});
    wide_tab.shifts = {{1, 3}};
    highlight_run_range(wide_tab, 2, 4, kRed);
    EXPECT_EQ(pieces(wide_tab), (std::vector<Piece>{{1, {}}, {4, {}}, {2, kRed}}));

    // Shifts before the start that would take it below zero saturate.
    StyledText saturated = spans_of({3});
    saturated.shifts = {{0, -4}};
    highlight_run_range(saturated, 2, 6, kRed);
    EXPECT_EQ(pieces(saturated), (std::vector<Piece>{{2, kRed}, {1, {}}}));
}

TEST(MarkRunRange, SetsTheFlagAndKeepsOverlays) {
    StyledText styled = spans_of({4, 4});
    highlight_run_range(styled, 0, 2, kRed);
    mark_run_range(styled, 1, 6);
    EXPECT_EQ(pieces(styled), (std::vector<Piece>{{1, kRed}, {1, kRed, true}, {2, {}, true}, {2, {}, true}, {2, {}}}));
    // Marking again across a marked span keeps it marked in every piece.
    mark_run_range(styled, 0, 2);
    EXPECT_EQ(pieces(styled),
              (std::vector<Piece>{{1, kRed, true}, {1, kRed, true}, {2, {}, true}, {2, {}, true}, {2, {}}}));
}

}  // namespace
}  // namespace vantorel

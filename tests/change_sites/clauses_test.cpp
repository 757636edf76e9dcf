#include "document/change_sites/clauses.h"

#include <gtest/gtest.h>

#include "view/helpers.h"

namespace vantorel {
namespace {

using namespace test;

TEST(Excerpt, CutsLongTextsAtABlankPastTheMiddle) {
    const std::string sentence_250 = [] {
        std::string s;
        while (s.size() < 250) s += "word ";
        return s.substr(0, 250);
    }();
    const std::string no_blank(250, 'x');
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"short  text\n here", 200, "short text here"},
        {std::string(200, 'a'), 200, std::string(200, 'a')},     // exactly the limit: no mark
        {sentence_250, 200, sentence_250.substr(0, 199) + "…"},  // back to the last blank
        {no_blank, 200, std::string(200, 'x') + "…"},            // no blank: kept whole
        {"alpha beta, gamma delta", 12, "alpha beta…"},          // ", " dropped before the mark
        {"   \t\n ", 60, ""},
        {std::string(201, ','), 200, "…"},
        {"ééééé ééééé", 8, "ééééé…"},            // characters, not bytes
        {"éééé abcdefghij", 10, "éééé abcde…"},  // the blank is 4 characters in: not past the middle
    };
    for (const Case& c : cases) EXPECT_EQ(excerpt(c.text, c.limit), c.expected) << c.text;
}

DisplayParagraph labelled(std::string text, std::optional<std::string> label, std::optional<std::string> style = {}) {
    DisplayParagraph p = plain(std::move(text));
    if (label) p.list_label = ListLabel{*label, std::nullopt, RunStyle{}, LevelSuffix::Tab, 0};
    p.style_id = std::move(style);
    return p;
}

TEST(TrackClause, NumbersAndHeadingsRunOnFromParagraphToParagraph) {
    ClauseTrack track;
    struct Step {
        DisplayParagraph paragraph;
        std::string clause;
    } steps[] = {
        {labelled("Payment", "5.", "Heading1"), "5 Payment"},
        {labelled("The price is due.", "(b)"), "(b) (5 Payment)"},
        {labelled("Bulleted", "•"), "(b) (5 Payment)"},  // a bullet is no number
        {labelled("Plain text", std::nullopt), "(b) (5 Payment)"},
        {labelled("5.1. ", "5.1."), "5.1 (5 Payment)"},
        {labelled("Term", std::nullopt, "heading2"), "Term"},  // a heading without a label clears the number
        {labelled("", "7.", "Heading1"), "7 (Term)"},          // a heading without words: only its number
    };
    for (Step& step : steps) {
        track_clause(step.paragraph, track);
        EXPECT_EQ(clause_label(track), step.clause);
    }

    // A heading whose words were all deleted still names the clause.
    DisplayParagraph deleted = para({run("Liability", D)});
    deleted.format.outline_level = 1;
    track_clause(deleted, track);
    EXPECT_EQ(track.heading, "Liability");
}

// A clause number typed at the start of a paragraph numbers it as a list
// label would; a bare number or a year does not.
TEST(TrackClause, NumbersTypedAtTheStartOfTheText) {
    ClauseTrack track;
    const struct {
        const char* text;
        const char* clause;
    } steps[] = {
        {"1.4 \u201cCovered Employees\u201d means the staff.", "1.4"},
        {"100 employees are covered.", "1.4"},
        {"2024 was the first year.", "1.4"},
        {"12. Notices go by post.", "12"},
        {"(b) the Supplier shall pay.", "(b)"},
        {"3.1.2\tTabbed.", "3.1.2"},
        {"1.4.Covered", "3.1.2"},  // no blank after the number
        {"(toolong) words", "3.1.2"},
    };
    for (const auto& step : steps) {
        DisplayParagraph paragraph = labelled(step.text, std::nullopt);
        track_clause(paragraph, track);
        EXPECT_EQ(clause_label(track), step.clause) << step.text;
    }
}

DisplayParagraph at_level(std::string text, std::string label, std::uint8_t level,
                          std::optional<std::string> style = {}) {
    DisplayParagraph p = labelled(std::move(text), std::move(label), std::move(style));
    p.list_label->level = level;
    return p;
}

TEST(TrackClause, SubParagraphLabelsReadWithTheNumbersAboveThem) {
    ClauseTrack track;
    struct Step {
        DisplayParagraph paragraph;
        std::string clause;
    } steps[] = {
        {at_level("The Services", "2.", 0, "Heading1"), "2 The Services"},
        {at_level("Scope.", "2.1", 1), "2.1 (2 The Services)"},
        {at_level("design;", "(c)", 2), "2.1(c) (2 The Services)"},
        {at_level("drawings;", "(ii)", 3), "2.1(c)(ii) (2 The Services)"},
        {at_level("build;", "d)", 2), "2.1(d) (2 The Services)"},  // a deeper level is forgotten
        {at_level("Standards.", "2.2", 1), "2.2 (2 The Services)"},
        {at_level("first", "a", 2), "2.2(a) (2 The Services)"},
        {at_level("restarts", "1", 2), "1 (2 The Services)"},  // a bare number is a numbering of its own
        {at_level("Definitions", "(a)", 0), "(a) (2 The Services)"},
        {labelled("Schedule", std::nullopt, "Heading1"), "Schedule"},
        {at_level("unnumbered above", "(b)", 2), "(b) (Schedule)"},  // an unnumbered heading starts afresh
    };
    for (Step& step : steps) {
        track_clause(step.paragraph, track);
        EXPECT_EQ(clause_label(track), step.clause) << step.paragraph.runs.front().text;
    }
}

TEST(ClauseLabel, Table) {
    using O = std::optional<std::string>;
    EXPECT_EQ(clause_label(O{}, O{}), "");
    EXPECT_EQ(clause_label(O{}, O{"Payment"}), "Payment");
    EXPECT_EQ(clause_label(O{"3"}, O{}), "3");
    EXPECT_EQ(clause_label(O{"3"}, O{"3 Payment"}), "3 Payment");
    EXPECT_EQ(clause_label(O{"3.1"}, O{"3 Payment"}), "3.1 (3 Payment)");
}

}  // namespace
}  // namespace vantorel

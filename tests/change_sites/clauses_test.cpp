#include "change_sites/clauses.h"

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

PreviewParagraph labelled(std::string text, std::optional<std::string> label, std::optional<std::string> style = {}) {
    PreviewParagraph p = plain(std::move(text));
    if (label) p.list_label = ListLabel{*label, std::nullopt, RunStyle{}, LevelSuffix::Tab, 0};
    p.style_id = std::move(style);
    return p;
}

TEST(TrackClause, NumbersAndHeadingsRunOnFromParagraphToParagraph) {
    std::optional<std::string> number, heading;
    struct Step {
        PreviewParagraph paragraph;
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
        track_clause(step.paragraph, number, heading);
        EXPECT_EQ(clause_label(number, heading), step.clause);
    }

    // A heading whose words were all deleted still names the clause.
    PreviewParagraph deleted = para({run("Liability", D)});
    deleted.format.outline_level = 1;
    track_clause(deleted, number, heading);
    EXPECT_EQ(heading, "Liability");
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

/*
 * Follows a changed paragraph or table row towards the report: it gets a kind label with a colour,
 * then styled excerpt runs, then a shortened excerpt, and at last lines of a given width. Helpers
 * build display paragraphs by hand and wrap them in a BlockChange that only points at them, so the
 * paragraph or row must outlive the change. The shortening and fitting tests start from hand-made
 * excerpt runs instead, styled like those the earlier tests expect from change_runs. Fonts are
 * needed for fitting alone, and that fixture loads them before each test.
 */
#include "outputs/report/change_excerpts.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantorel {
namespace {

// The mark and the formatting flag are independent: a run may be unmarked and still count as
// changed because its formatting did.
DisplayRun run(std::string text, RevisionMark mark = RevisionMark::None, bool formatting = false) {
    DisplayRun r;
    r.text = std::move(text);
    r.mark = mark;
    r.formatting_changed = formatting;
    return r;
}

// The mark given here is the paragraph's own, apart from the marks of its runs. The joined and
// split cases depend on the two differing.
DisplayParagraph paragraph_of_runs(std::vector<DisplayRun> runs, RevisionMark mark = RevisionMark::None) {
    DisplayParagraph p;
    p.runs = std::move(runs);
    p.mark = mark;
    return p;
}

// Keeps the address of p and no copy. A paragraph built in the argument itself lives only to the
// end of the full expression, so it suits a change that is used up within the same statement.
BlockChange paragraph_change(const DisplayParagraph& p, std::size_t story = 0) {
    return BlockChange{ChangeTarget{&p}, std::nullopt, story, nullptr};
}

// Drops style and role and keeps the text alone, so a check through this helper cannot see where
// one run ends and the next begins.
std::string joined(const std::vector<ExcerptRun>& runs) {
    std::string out;
    for (const auto& r : runs) out += r.text;
    return out;
}
std::string joined(const std::vector<StyledRun>& runs) {
    std::string out;
    for (const auto& r : runs) out += r.text;
    return out;
}
// Nothing is put between the lines. Where wrapping dropped a blank, the last word of one line and
// the first of the next come out run together.
std::string joined(const std::vector<ReportLine>& lines) {
    std::string out;
    for (const auto& line : lines)
        for (const auto& r : line.runs) out += r.text;
    return out;
}

using R = RevisionMark;

TEST(ChangeKindLabel, ParagraphCases) {
    struct Case {
        const char* name;
        DisplayParagraph paragraph;
        std::string_view label;
        Rgb colour;
    };
    // Built ahead of the table because the helper has no argument for changed properties.
    DisplayParagraph properties = paragraph_of_runs({run("Same words.")});
    properties.properties_changed = true;
    // The cases fix which kind wins when several marks meet. Inserted and deleted text together
    // make a replacement, but either side of a move next to any edit makes "Move and edit" in the
    // colour of a move. The paragraph's own mark decides only when its runs are unmarked or
    // missing: unmarked text under a deleted mark reads as joined, under an inserted one as split.
    const Case cases[] = {
        {"insertion", paragraph_of_runs({run("Kept "), run("new", R::Inserted)}), "Insertion", rgb(0x1F4FBF)},
        {"replacement", paragraph_of_runs({run("old", R::Deleted), run("new", R::Inserted)}), "Replacement",
         rgb(0x1B1B1B)},
        {"deletion", paragraph_of_runs({run("Kept "), run("gone", R::Deleted)}), "Deletion", rgb(0xB3261E)},
        {"move", paragraph_of_runs({run("moved", R::MovedTo)}), "Move", rgb(0x2E7D32)},
        {"insert and move", paragraph_of_runs({run("a", R::MovedFrom), run("b", R::Inserted)}), "Move and edit",
         rgb(0x2E7D32)},
        {"delete and move", paragraph_of_runs({run("a", R::MovedTo), run("b", R::Deleted)}), "Move and edit",
         rgb(0x2E7D32)},
        {"replace inside a move",
         paragraph_of_runs({run("a ", R::MovedTo), run("twelve", R::Inserted), run("ten", R::Deleted)}),
         "Move and edit", rgb(0x2E7D32)},
        {"formatting", paragraph_of_runs({run("bold now", R::None, true)}), "Formatting", rgb(0x9D5D00)},
        {"properties", properties, "Formatting", rgb(0x9D5D00)},
        {"joined", paragraph_of_runs({run("Same words.")}, R::Deleted), "Paragraphs joined", rgb(0xB3261E)},
        {"joined by a move", paragraph_of_runs({run("Same words.")}, R::MovedFrom), "Paragraphs joined", rgb(0xB3261E)},
        {"split", paragraph_of_runs({run("Same words.")}, R::Inserted), "Paragraph split", rgb(0x1F4FBF)},
        {"empty inserted paragraph", paragraph_of_runs({}, R::Inserted), "Paragraph split", rgb(0x1F4FBF)},
        // A paragraph inserted whole counts its mark as its runs'.
        {"whole paragraph", paragraph_of_runs({run("All new.", R::Inserted)}, R::Inserted), "Insertion", rgb(0x1F4FBF)},
        {"nothing marked", paragraph_of_runs({run("Same words.")}), "Change", rgb(0x1B1B1B)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChangeKindLabel label = change_kind_label(paragraph_change(c.paragraph));
        EXPECT_EQ(label.label, c.label);
        EXPECT_EQ(label.colour, c.colour);
    }
}

TEST(ChangeKindLabel, TableRows) {
    // The arguments run from the outside in: the row's mark, the first cell's mark, then the mark
    // of that cell's only run. Setting one at a time shows which level the label was taken from.
    auto row_with = [](RevisionMark row_mark, RevisionMark cell_mark, RevisionMark run_mark) {
        DisplayRow row;
        row.mark = row_mark;
        DisplayCell cell;
        cell.mark = cell_mark;
        cell.blocks.emplace_back(paragraph_of_runs({run("cell", run_mark)}));
        row.cells.push_back(cell);
        // The second cell has no blocks at all, so each case also checks that a cell without
        // content does not disturb the label.
        row.cells.push_back(DisplayCell{});
        return row;
    };
    struct Case {
        const char* name;
        DisplayRow row;
        std::string_view label;
    };
    // A row label needs the row's mark and its text to agree. When the text was moved instead, the
    // move wins over the row's mark, and a row without a mark takes its label from its cell's mark
    // or its text.
    const Case cases[] = {
        {"inserted row", row_with(R::Inserted, R::None, R::Inserted), "Row inserted"},
        {"deleted row", row_with(R::Deleted, R::None, R::Deleted), "Row deleted"},
        {"moved row with an inserted word", row_with(R::MovedTo, R::None, R::Inserted), "Move and edit"},
        // A row moved whole is marked inserted where it arrives, deleted where it left.
        {"row moved here", row_with(R::Inserted, R::None, R::MovedTo), "Move"},
        {"row moved away", row_with(R::Deleted, R::None, R::MovedFrom), "Move"},
        {"deleted cell", row_with(R::None, R::Deleted, R::None), "Deletion"},
        {"edited cell", row_with(R::None, R::None, R::Inserted), "Insertion"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BlockChange change{ChangeTarget{&c.row}, std::nullopt, 0, nullptr};
        EXPECT_EQ(change_kind_label(change).label, c.label);
    }
}

// The position in this list is the story number the tests pass on: 0 is the body, 1 the footnotes,
// and anything from 2 up lies outside.
std::vector<Story> word_stories() {
    std::vector<Story> stories;
    stories.push_back(Story{"Document", StoryKind::Body, {}});
    stories.push_back(Story{"Footnotes", StoryKind::Footnotes, {}});
    return stories;
}

TEST(ChangeRuns, StoryPrefixOnlyOutsideAWordBody) {
    const DisplayParagraph p = paragraph_of_runs({run("Kept "), run("new", R::Inserted)});
    const auto stories = word_stories();

    // One paragraph serves all the calls of this test, so a difference in the result can only come
    // from the story it is said to stand in.
    const auto body = change_runs(stories, paragraph_change(p, 0), 9);
    EXPECT_EQ(joined(body), "Kept new");
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body[0].role, ExcerptRole::Context);
    EXPECT_EQ(body[0].colour, rgb(0x1B1B1B));
    EXPECT_EQ(body[1].role, ExcerptRole::Change);
    EXPECT_EQ(body[1].decoration, Decoration::Underline);
    EXPECT_EQ(body[1].colour, rgb(0x1F4FBF));
    EXPECT_EQ(body[1].size, 9);

    const auto note = change_runs(stories, paragraph_change(p, 1), 9);
    // Stops the test here if there are no runs, since the checks below read the first one.
    ASSERT_FALSE(note.empty());
    EXPECT_EQ(note[0].text, "Footnotes: ");
    EXPECT_EQ(note[0].role, ExcerptRole::Label);
    EXPECT_EQ(note[0].font, kBuiltinBold);
    EXPECT_EQ(note[0].colour, rgb(0x5F5F5F));

    // A story index outside the list gets no prefix.
    EXPECT_EQ(joined(change_runs(stories, paragraph_change(p, 7), 9)), "Kept new");

    // Story 0 is a slide here and does get a prefix, so it is the kind of the story that decides
    // and not its position.
    std::vector<Story> slides{Story{"Slide 1", StoryKind::Slide, {}}, Story{"Slide 2", StoryKind::Slide, {}}};
    EXPECT_EQ(joined(change_runs(slides, paragraph_change(p, 0), 9)), "Slide 1: Kept new");
}

TEST(ChangeRuns, TheDeletedAndTheInsertedWordsOfAReplacementStandApart) {
    const DisplayParagraph p =
        paragraph_of_runs({run("Uptime "), run("99.8", R::Deleted), run("99.5", R::Inserted), run("%")});
    const auto runs = change_runs(word_stories(), paragraph_change(p, 0), 9);
    EXPECT_EQ(joined(runs), "Uptime 99.8 / 99.5%");
    // The five runs are "Uptime ", "99.8", the separator " / ", "99.5" and "%". Index 2 is
    // therefore the separator, which has the grey of a label and the colour of neither side.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[2].colour, rgb(0x5F5F5F));
    // A deletion alone, or words inserted next to kept ones, get none.
    EXPECT_EQ(
        joined(change_runs(word_stories(),
                           paragraph_change(paragraph_of_runs({run("a "), run("b", R::Deleted), run(" c")}), 0), 9)),
        "a b c");
}

TEST(ChangeRuns, TableRowCellsJoinedBySeparators) {
    DisplayRow row;
    for (const char* text : {"left", "right"}) {
        DisplayCell cell;
        cell.blocks.emplace_back(paragraph_of_runs({run(text, R::Inserted)}));
        row.cells.push_back(cell);
    }
    const BlockChange change{ChangeTarget{&row}, std::nullopt, 0, nullptr};
    // Two cells give three runs, because a separator stands between cells and not after the last
    // one. It has the role of context, so it does not count as changed text.
    const auto runs = change_runs(word_stories(), change, 9);
    EXPECT_EQ(joined(runs), "left | right");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].colour, rgb(0xD6D6D6));
    EXPECT_EQ(runs[1].role, ExcerptRole::Context);
}

TEST(ChangeRuns, AnEmptyRowReadsAsAnEmptyParagraph) {
    // An inserted row of two empty cells: the separator between the cells is
    // no text of the change.
    DisplayRow row;
    row.mark = R::Inserted;
    for (int i = 0; i < 2; ++i) {
        DisplayCell cell;
        cell.blocks.emplace_back(paragraph_of_runs({}));
        row.cells.push_back(cell);
    }
    const BlockChange change{ChangeTarget{&row}, std::nullopt, 0, nullptr};
    const auto runs = change_runs(word_stories(), change, 9);
    EXPECT_EQ(joined(runs), "(empty paragraph)");
    // Joined text alone would not show an empty run left behind by the separator, so the count is
    // checked too.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs.back().role, ExcerptRole::Label);
    // The same in a story with a prefix: its name is no text of the change either.
    const auto in_footnote = change_runs(word_stories(), BlockChange{ChangeTarget{&row}, std::nullopt, 1, nullptr}, 9);
    EXPECT_EQ(joined(in_footnote), "Footnotes: (empty paragraph)");
    // A cell with text is no empty row.
    row.cells[1].blocks[0] = DisplayBlock(paragraph_of_runs({run("x", R::Inserted)}));
    // The change still points at the row, so it sees the new text without being built again. The
    // empty first cell adds no text, but its separator stays now that the row has some, which
    // gives " | x".
    EXPECT_EQ(joined(change_runs(word_stories(), change, 9)), " | x");
}

TEST(ChangeRuns, PilcrowsPlaceholderAndHighlight) {
    const auto stories = word_stories();
    {
        const DisplayParagraph p = paragraph_of_runs({run("Same words.")}, R::Deleted);
        // The text itself is unmarked, so the change would be invisible without the pilcrow. It
        // follows the text as a run of its own, in the colour of the paragraph's mark.
        const auto runs = change_runs(stories, paragraph_change(p), 9);
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[1].text, "¶");
        EXPECT_EQ(runs[1].colour, rgb(0xB3261E));
        EXPECT_EQ(runs[1].font, kBuiltinBold);
        EXPECT_EQ(runs[1].role, ExcerptRole::Change);
    }
    {
        const DisplayParagraph p = paragraph_of_runs({run("Same words.")}, R::Inserted);
        const auto runs = change_runs(stories, paragraph_change(p), 9);
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[1].colour, rgb(0x1F4FBF));
    }
    {
        // Every run carries the paragraph mark: no pilcrow.
        const DisplayParagraph p = paragraph_of_runs({run("All new.", R::Inserted)}, R::Inserted);
        EXPECT_EQ(joined(change_runs(stories, paragraph_change(p), 9)), "All new.");
    }
    {
        // White space alone changed: its name, in the change's colour.
        const DisplayParagraph p = paragraph_of_runs({run("Same"), run("  ", R::Inserted), run("words.")});
        const auto runs = change_runs(stories, paragraph_change(p), 9);
        // Three runs in, three out: the name takes the place of the blank run and is not added
        // beside it. Its own blanks at both ends keep it off "Same" and "words.", which have none.
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_EQ(runs[1].text, " space inserted ");
        EXPECT_EQ(runs[1].font, kBuiltinItalic);
        EXPECT_EQ(runs[1].colour, rgb(0x1F4FBF));
        EXPECT_EQ(runs[1].role, ExcerptRole::Change);
    }
    {
        const DisplayParagraph p = paragraph_of_runs({run("  ", R::Inserted)}, R::Inserted);
        const auto runs = change_runs(stories, paragraph_change(p), 9);
        // The text is blank and the whole paragraph is new, so the placeholder is used and not the
        // name of the white space. It is a label in grey, not a change in the colour of an
        // insertion.
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[1].text, "(empty paragraph)");
        EXPECT_EQ(runs[1].font, kBuiltinItalic);
        EXPECT_EQ(runs[1].colour, rgb(0x5F5F5F));
        EXPECT_EQ(runs[1].role, ExcerptRole::Label);
    }
    {
        const DisplayParagraph p = paragraph_of_runs({run("bold now", R::None, true)});
        const auto runs = change_runs(stories, paragraph_change(p), 9);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].frame, kReformattedFrame);  // framed, never a highlight
        EXPECT_EQ(runs[0].highlight, std::nullopt);
        // The run has no revision mark, yet its role is that of a change because its formatting
        // differs.
        EXPECT_EQ(runs[0].role, ExcerptRole::Change);
    }
}

// ---- shortening ----

ExcerptRun excerpt(std::string text, ExcerptRole role) {
    // Gives each role the look that the tests above expect from change_runs: plain context, an
    // underlined change in the colour of an insertion, and a bold grey label. Shortening can then
    // be tested without building paragraphs.
    ExcerptRun r;
    r.text = std::move(text);
    r.size = 9;
    r.colour = rgb(0x1B1B1B);
    r.role = role;
    if (role == ExcerptRole::Change) {
        r.decoration = Decoration::Underline;
        r.colour = rgb(0x1F4FBF);
    } else if (role == ExcerptRole::Label) {
        r.font = kBuiltinBold;
        r.colour = rgb(0x5F5F5F);
    }
    return r;
}
ExcerptRun ctx(std::string text) { return excerpt(std::move(text), ExcerptRole::Context); }
ExcerptRun chg(std::string text) { return excerpt(std::move(text), ExcerptRole::Change); }
ExcerptRun label(std::string text) { return excerpt(std::move(text), ExcerptRole::Label); }

// Puts one blank between words and none at either end, so words(20) is 20 * 4 + 19 = 99 characters
// long. Callers add the blank that should touch the change themselves.
std::string words(std::size_t count, const char* word = "word") {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? " " : "") + std::string(word);
    return out;
}

TEST(ShortenExcerpt, Cases) {
    // Each string fills a context of 15 exactly and has no white space inside, so only the text
    // placed between the two counts as the gap.
    const std::string a15(15, 'a'), b15(15, 'b');
    struct Case {
        const char* name;
        std::vector<ExcerptRun> runs;
        std::size_t context;
        std::string want;
    };
    // With a context of 15, " xxxxxx " leaves a gap of 8 and stays, while " xxxxxxx " makes it 9
    // and turns into an ellipsis. At the start, the last 15 characters before X are "word word
    // word ", which already begin at a word. In 40 letters without a blank there is no such place,
    // so exactly 15 are kept. A label always stays in front of the ellipsis.
    const Case cases[] = {
        // The gap between the two kept contexts is 8 characters: kept.
        {"gap of 8", {chg("A"), ctx(a15 + " xxxxxx " + b15), chg("B")}, 15, "A" + a15 + " xxxxxx " + b15 + "B"},
        {"gap of 9", {chg("A"), ctx(a15 + " xxxxxxx " + b15), chg("B")}, 15, "A" + a15 + " … " + b15 + "B"},
        {"dropped at the start", {ctx(words(20) + " "), chg("X")}, 15, "… word word word X"},
        {"dropped at the end", {chg("X"), ctx(" " + words(20))}, 15, "X word word word …"},
        {"after a story prefix",
         {label("Footnotes: "), ctx(words(20) + " "), chg("X")},
         15,
         "Footnotes: … word word word X"},
        {"context cut inside a word when there is no white space",
         {ctx(std::string(40, 'c')), chg("X")},
         15,
         "… " + std::string(15, 'c') + "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(joined(shorten_excerpt(c.runs, c.context)), c.want);
    }
}

TEST(ShortenExcerpt, LongChangedStretchKeepsHeadAndTail) {
    // The stretch has 320 + 20 + 160 = 500 characters. Different letters show exactly where the
    // cuts fall: the first 320 and the last 160 stay, and only the 20 in the middle go.
    const std::string head(320, 'h'), middle(20, 'm'), tail(160, 't');
    const std::vector<ExcerptRun> runs{chg(head + middle + tail)};
    const auto out = shorten_excerpt(runs, 80);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].text, head);
    EXPECT_EQ(out[1].text, " … ");
    EXPECT_EQ(out[2].text, tail);
    // The ellipsis takes the dropped text's size, font and colour but no decoration.
    EXPECT_EQ(out[1].colour, rgb(0x1F4FBF));
    EXPECT_EQ(out[1].decoration, Decoration::None);
    EXPECT_EQ(out[0].decoration, Decoration::Underline);
    EXPECT_EQ(runs[0].text.size(), 500u);  // the input is left alone
}

TEST(ShortenExcerpt, KeptTextOfOneStyleStaysOneRun) {
    // Everything fits within the context, so nothing is dropped. The two context runs share one
    // style and become one, while the change differs in style and stays apart.
    const auto out = shorten_excerpt({ctx("one "), ctx("two "), chg("three")}, 80);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].text, "one two ");
}

// Fitting measures text against a width, so these tests need real fonts. The framework makes a new
// fixture object for each test, which loads its own set and shares nothing with the others.
class FitChangeExcerpt : public ::testing::Test {
protected:
    void SetUp() override {
        auto loaded = load_builtin_fonts();
        // A failed assertion leaves SetUp before the result is dereferenced, and the framework
        // then skips the test body, so no test runs on a null pointer.
        ASSERT_TRUE(loaded) << loaded.error().message();
        fonts = std::make_unique<ReportFonts>(std::move(*loaded));
    }
    // Held by pointer because the fonts exist only once loading has succeeded in SetUp.
    std::unique_ptr<ReportFonts> fonts;
};

TEST_F(FitChangeExcerpt, ShortExcerptIsLaidOutUnchanged) {
    const std::vector<ExcerptRun> runs{ctx("Kept words "), chg("new")};
    const auto lines = fit_change_excerpt(*fonts, runs, 313.28f, 3);
    // The text fits on one line of the three allowed, so it must come back whole and without an
    // ellipsis.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(joined(lines), "Kept words new");
}

TEST_F(FitChangeExcerpt, OneWordInALongParagraphKeepsEightyCharactersAround) {
    const std::string before = words(60, "alpha") + " ";
    const std::string after = " " + words(60, "omega");
    const std::vector<ExcerptRun> runs{ctx(before), chg("CHANGED"), ctx(after)};
    const auto lines = fit_change_excerpt(*fonts, runs, 321.28f, 8);
    ASSERT_LE(lines.size(), 8u);
    const std::string text = joined(lines);
    ASSERT_TRUE(text.starts_with("… ")) << text;
    ASSERT_TRUE(text.ends_with(" …")) << text;
    // The joined text is split at the changed word, so that the context on each side can be
    // measured apart from the ellipses.
    const std::size_t at = text.find("CHANGED");
    ASSERT_NE(at, std::string::npos);
    // Context is cut at white space, no more than 80 characters on each side.
    const std::string left = text.substr(std::string("… ").size(), at - std::string("… ").size());
    // The 7 is the length of "CHANGED". The ellipsis takes several bytes in UTF-8, so its size is
    // taken from the literal and not counted as one character.
    const std::string right = text.substr(at + 7, text.size() - at - 7 - std::string(" …").size());
    EXPECT_LE(left.size(), 80u);
    // "alpha " has 6 characters, so 13 whole words make 78 and a fourteenth would pass 80. The
    // lower bound leaves room for blanks dropped at line ends.
    EXPECT_GE(left.size(), 70u);
    EXPECT_TRUE(left.starts_with("alpha")) << left;
    EXPECT_LE(right.size(), 80u);
    EXPECT_GE(right.size(), 70u);

    // With less room the context shrinks further.
    const auto tight = fit_change_excerpt(*fonts, runs, 321.28f, 1);
    // Only one line is allowed now. The test asks for a shorter text that still holds the changed
    // word, and does not demand that the result fit on that line.
    EXPECT_LT(joined(tight).size(), text.size());
    EXPECT_NE(joined(tight).find("CHANGED"), std::string::npos);
}

TEST_F(FitChangeExcerpt, WithoutContextShortenedOnceWhateverItsLength) {
    // There is a label and a change but no context that could shrink. The change is 150 * 8 + 149
    // = 1349 characters long, enough to be cut in its middle.
    const std::vector<ExcerptRun> runs{label("Footnotes: "), chg(words(150, "inserted"))};
    const auto lines = fit_change_excerpt(*fonts, runs, 313.28f, 1);
    // More lines than the maximum of 1 are accepted here: the changed text is shortened once and
    // not cut further to fit.
    EXPECT_GT(lines.size(), 1u);
    // Line ends drop their blanks.
    auto no_blanks = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    // Blanks are taken out of both sides because the laid out lines have lost some of theirs. What
    // remains must match a single shortening exactly.
    EXPECT_EQ(no_blanks(joined(lines)), no_blanks(joined(shorten_excerpt(runs, 30))));
    EXPECT_NE(joined(lines).find("…"), std::string::npos);
}

TEST_F(FitChangeExcerpt, WithoutChangeTextCutToTheMaximumWithEllipsis) {
    // No run has the role of a change, so there is nothing that must be kept, and the 999
    // characters may be cut at the line limit.
    const std::vector<ExcerptRun> runs{ctx(words(200))};
    const auto lines = fit_change_excerpt(*fonts, runs, 313.28f, 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(joined({lines.back()}).ends_with("…"));
    // The ellipsis has to fit inside the width together with the text before it. The small
    // tolerance allows for rounding in float sums.
    EXPECT_LE(lines.back().width, 313.28f + 0.01f);
}

}  // namespace
}  // namespace vantorel

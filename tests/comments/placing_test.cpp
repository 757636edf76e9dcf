// Placing both documents' Word comments on a redline built by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/comments/word_comments.h"

namespace vantorel {
namespace {

using M = RevisionMark;
using K = CommentAnchorKind;

// The text comes in by value and is moved on, so a literal or temporary is not copied a second
// time. A run left at the default mark counts as text of both the original and the revised side.
DisplayRun run(std::string text, M mark = M::None) {
    DisplayRun r;
    r.text = std::move(text);
    r.mark = mark;
    return r;
}

// `mark` belongs to the end of the paragraph, not to its runs, so a wholly deleted paragraph needs
// the mark on its runs and here as well. With the mark on the end alone, the paragraph runs on
// into the next one on the side that lacks it.
DisplayParagraph paragraph(std::vector<DisplayRun> runs, std::vector<CommentAnchor> anchors = {}, M mark = M::None) {
    DisplayParagraph p;
    p.runs = std::move(runs);
    p.comment_anchors = std::move(anchors);
    p.mark = mark;
    return p;
}

// A paragraph of one run, the whole of it commented by `id`.
DisplayParagraph commented(const std::string& text, const std::string& id) {
    // Offsets count into the paragraph's text, so "intro" gets its Start at 0 and both End and
    // Reference at 5. `run(text)` takes a copy, which leaves `text.size()` valid for the anchors.
    return paragraph({run(text)}, {{id, 0, K::Start}, {id, text.size(), K::End}, {id, text.size(), K::Reference}});
}

// The name is more than a label: a comment's story is looked up in the redline by it. Documents
// built with the default all have a "Document" story and so match each other.
Story story(std::vector<DisplayBlock> blocks, std::string name = "Document", StoryKind kind = StoryKind::Body) {
    Story s;
    s.name = std::move(name);
    s.kind = kind;
    s.blocks = std::move(blocks);
    return s;
}

DisplayDocument document(std::vector<Story> stories) {
    DisplayDocument d;
    d.stories = std::move(stories);
    return d;
}

// The single story has index 0, which is why places expected in such a document read at(0, n).
DisplayDocument body(std::vector<DisplayBlock> blocks) { return document({story(std::move(blocks))}); }

// WordComment is filled by position, and id, author, initials and text are all strings, so
// swapping two of them would still compile. Two comments made with the defaults agree in author
// and date, so equal text is enough for them to merge.
WordComment word_comment(std::string id, std::string text, std::string author = "Ann",
                         std::optional<std::string> date = "2024-01-01T00:00:00Z",
                         std::optional<std::string> parent = std::nullopt) {
    return WordComment{std::move(id),   std::move(author), "A",  std::move(text),
                       std::move(date), std::move(parent), false};
}

const DisplayDocument empty_document = body({});

// Both sides have the same types, so passing them in the wrong order compiles. It would change
// which comments lead the result and whose place wins in a merged item.
std::vector<PlacedComment> place(const DisplayDocument& redline, const DisplayDocument& original,
                                 const std::vector<WordComment>& original_comments, const DisplayDocument& revised,
                                 const std::vector<WordComment>& revised_comments) {
    return place_word_comments(redline, {original, original_comments}, {revised, revised_comments});
}

// Returning the optional rather than the bare anchor lets the value stand beside std::nullopt in a
// table and compare directly with an item's `anchor`.
std::optional<PlacedAnchor> at(std::size_t story, std::size_t paragraph) { return PlacedAnchor{story, paragraph}; }

// The result lists the revised comments first, in their own order, and then the original ones that
// found no partner. Here 2 revised and 4 original comments with one merged pair give 2 + 4 - 1 = 5
// items.
TEST(PlaceWordComments, MergesEqualCommentsAndKeepsTheRest) {
    // Redline: "intro" unchanged, "old" deleted, "new" inserted, "tail" unchanged.
    DisplayDocument redline = body({paragraph({run("intro")}), paragraph({run("old", M::Deleted)}, {}, M::Deleted),
                                    paragraph({run("new", M::Inserted)}, {}, M::Inserted), paragraph({run("tail")})});
    // Only ids 1 and 2 have anchors here. Comments 3 and 4 must still come out, without a place
    // and with an empty quote, rather than be dropped.
    DisplayDocument original = body({commented("intro", "1"), commented("old", "2"), paragraph({run("tail")})});
    DisplayDocument revised = body({paragraph({run("intro")}), commented("new", "7"), commented("tail", "8")});
    // Ids belong to one document and play no part in merging: original 1 pairs with revised 7
    // because author, date and text agree. Of the two equal originals, 1 and 3, the earlier one is
    // taken.
    std::vector<WordComment> original_comments = {
        word_comment("1", "same"), word_comment("2", "on old"),
        word_comment("3", "same"),    // a second equal one: not merged again
        word_comment("4", "tail x"),  // differs in one letter from revised 8
    };
    std::vector<WordComment> revised_comments = {word_comment("7", "same"), word_comment("8", "tail y")};

    auto items = place(redline, original, original_comments, revised, revised_comments);
    // Stops the test on a wrong count, because the loop below runs to the size of `items` and
    // would otherwise read past the end of `expected`.
    ASSERT_EQ(items.size(), 5u);
    struct Expect {
        std::string text;
        CommentVersion version;
        std::optional<PlacedAnchor> anchor;
        std::string quote;
    };
    // Original 1 covers "intro" in paragraph 0, yet the merged item points at paragraph 2, where
    // revised 7 sits. "on old" lands on paragraph 1, since a deleted paragraph stays in the
    // redline and counts in its numbering.
    Expect expected[] = {
        {"same", CommentVersion::Both, at(0, 2), "new"},  // the revised comment's place wins
        {"tail y", CommentVersion::Revised, at(0, 3), "tail"},  {"on old", CommentVersion::Original, at(0, 1), "old"},
        {"same", CommentVersion::Original, std::nullopt, ""},  // no range for id 3
        {"tail x", CommentVersion::Original, std::nullopt, ""},
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].text, expected[i].text);
        EXPECT_EQ(items[i].version, expected[i].version);
        EXPECT_EQ(items[i].anchor, expected[i].anchor);
        EXPECT_EQ(items[i].quote, expected[i].quote);
    }
}

// Each row changes at most one field of the original comment against a fixed revised one. One item
// means the two merged, two items mean both were kept.
TEST(PlaceWordComments, MatchNeedsAuthorDateAndText) {
    DisplayDocument doc = body({commented("p", "1")});
    struct Case {
        const char* name;
        WordComment original;
        std::size_t items;
    };
    Case cases[] = {
        {"equal", word_comment("1", "t"), 1},
        {"other author", word_comment("1", "t", "Bob"), 2},
        {"other date", word_comment("1", "t", "Ann", "2024-01-02T00:00:00Z"), 2},
        {"date on one side only", word_comment("1", "t", "Ann", std::nullopt), 2},
    };
    for (const auto& c : cases) {
        auto items = place(doc, doc, {c.original}, doc, {word_comment("1", "t")});
        EXPECT_EQ(items.size(), c.items) << c.name;
    }
    // Both without a date match.
    auto items = place(doc, doc, {word_comment("1", "t", "Ann", std::nullopt)}, doc,
                       {word_comment("1", "t", "Ann", std::nullopt)});
    // Two absent dates count as equal, whereas the last row above shows that an absent date does
    // not match a present one.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].version, CommentVersion::Both);
}

// The fallback covers the place and the quote together. Revised 9 has no anchors, so the item
// takes at(0, 0) and "kept" from original 1 and still counts as being in both versions.
TEST(PlaceWordComments, MergedCommentWithoutPlaceTakesTheOriginals) {
    DisplayDocument redline = body({paragraph({run("kept")})});
    DisplayDocument original = body({commented("kept", "1")});
    DisplayDocument revised = body({paragraph({run("kept")})});  // the revised comment has no range
    auto items = place(redline, original, {word_comment("1", "t")}, revised, {word_comment("9", "t")});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].version, CommentVersion::Both);
    EXPECT_EQ(items[0].anchor, at(0, 0));
    EXPECT_EQ(items[0].quote, "kept");
}

// `reply_to` is an index into the returned items, not a comment id. Parent ids are looked up among
// the comments of the same side and then turned into the item that holds the parent, merged or
// not. The document has no anchors, so links do not depend on places.
TEST(PlaceWordComments, ReplyLinks) {
    DisplayDocument doc = body({paragraph({run("x")})});
    std::vector<WordComment> revised = {
        word_comment("1", "root"), word_comment("2", "reply", "Bob", "d", "1"),
        word_comment("3", "self", "Bob", "d", "3"),     // names itself: no link
        word_comment("4", "orphan", "Bob", "d", "99"),  // parent missing: no link
    };
    // Original 10 was merged into item 0, so "old reply" must link to 0. Original 12 names 11,
    // which becomes item 4. If its link replaced the one from revised 2, item 1 would hold 4
    // instead of 0.
    std::vector<WordComment> original = {
        word_comment("10", "root"),  // merged with revised 1
        word_comment("11", "old reply", "Eve", "d", "10"),
        word_comment("12", "reply", "Bob", "d", "11"),  // merged with revised 2, which has its link already
    };
    auto items = place(doc, doc, original, doc, revised);
    ASSERT_EQ(items.size(), 5u);
    std::vector<std::optional<std::size_t>> links;
    for (const auto& item : items) links.push_back(item.reply_to);
    // The items are root, reply, self, orphan and old reply, in that order, so both replies point
    // at item 0 and the other three have no link.
    EXPECT_EQ(links, (std::vector<std::optional<std::size_t>>{std::nullopt, 0, std::nullopt, std::nullopt, 0}));
    EXPECT_EQ(items[4].text, "old reply");

    // An item shared by both sides takes the original's link when the revised one gave none.
    auto shared = place(doc, doc, {word_comment("1", "root"), word_comment("2", "r", "Bob", "d", "1")}, doc,
                        {word_comment("5", "r", "Bob", "d")});
    // The revised "r" is item 0 and the unmatched original "root" follows as item 1. A link may
    // therefore point forward, and code that walks the items cannot expect a parent to come before
    // its reply.
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].reply_to, 1u);
}

TEST(PlaceWordComments, ReplyLoopsAreCut) {
    // Hostile files can link replies in a loop; one link of each loop goes,
    // so that every thread has a root.
    DisplayDocument doc = body({paragraph({run("x")})});
    // Counted as items, 0 and 1 reply to each other, and 2 replies to 4, 4 to 3 and 3 to 2. Item 5
    // hangs on the first loop without being part of it.
    std::vector<WordComment> revised = {
        word_comment("1", "a", "A", "d", "2"), word_comment("2", "b", "B", "d", "1"),
        word_comment("3", "c", "C", "d", "5"), word_comment("4", "d", "D", "d", "3"),
        word_comment("5", "e", "E", "d", "4"), word_comment("6", "f", "F", "d", "1"),
    };
    auto items = place(doc, doc, {}, doc, revised);
    std::vector<std::optional<std::size_t>> links;
    for (const auto& item : items) links.push_back(item.reply_to);
    // In each loop the link that leads back to its lowest item goes: 1 to 0 in the first, 3 to 2
    // in the second. Item 5 keeps its link to 0, because only a link within a loop is cut.
    EXPECT_EQ(links, (std::vector<std::optional<std::size_t>>{1, std::nullopt, 4, std::nullopt, 3, 0}));
}

TEST(LocateWordComments, QuotesFollowTheRanges) {
    struct Case {
        const char* name;
        std::vector<DisplayBlock> blocks;
        std::string quote;
        std::optional<PlacedAnchor> anchor;
    };
    // Offsets count deleted and moved-away words even though the quote leaves them out. In "ab",
    // "cd", "ef", "gh" the range 1 to 7 covers "b", "cd", "ef" and "g", of which "bg" is revised
    // text. Paragraphs are joined by one space, and an empty one adds no second space. A second
    // Start moves the place but keeps the words already gathered, hence "a b" at paragraph 1.
    Case cases[] = {
        {"spans two paragraphs",
         {paragraph({run("alpha")}, {{"c", 0, K::Start}}), paragraph({run("beta")}, {{"c", 4, K::End}})},
         "alpha beta",
         at(0, 0)},
        {"starts in the middle of a run",
         {paragraph({run("one two three")}, {{"c", 4, K::Start}, {"c", 7, K::End}})},
         "two",
         at(0, 0)},
        {"cut across runs, deleted words left out",
         {paragraph({run("ab"), run("cd", M::Deleted), run("ef", M::MovedFrom), run("gh", M::Inserted)},
                    {{"c", 1, K::Start}, {"c", 7, K::End}})},
         "bg",
         at(0, 0)},
        {"reference only", {paragraph({run("a")}), paragraph({run("b")}, {{"c", 1, K::Reference}})}, "", at(0, 1)},
        {"reference does not move a started range",
         {paragraph({run("a")}, {{"c", 0, K::Start}, {"c", 1, K::End}}),
          paragraph({run("b")}, {{"c", 0, K::Reference}})},
         "a",
         at(0, 0)},
        {"later start replaces the place",
         {paragraph({run("a")}, {{"c", 0, K::Start}}), paragraph({run("b")}, {{"c", 0, K::Start}, {"c", 1, K::End}})},
         "a b",
         at(0, 1)},
        {"anchors past the last run", {paragraph({run("ab")}, {{"c", 5, K::Start}})}, "", at(0, 0)},
        {"empty paragraph in the range",
         {paragraph({run("a")}, {{"c", 0, K::Start}}), paragraph({}), paragraph({run("b")}, {{"c", 1, K::End}})},
         "a b",
         at(0, 0)},
    };
    for (auto& c : cases) {
        DisplayDocument doc = body(c.blocks);
        std::vector<WordComment> comments = {word_comment("c", "t")};
        // The document stands in as its own redline, so paragraph numbers are the same on both and
        // the rows test only how ranges are read. `in_revised_text` selects the marks whose text
        // enters the quote.
        auto located = locate_word_comments(doc.stories, {doc, comments}, in_revised_text);
        ASSERT_EQ(located.size(), 1u);
        EXPECT_EQ(located[0].quote, c.quote) << c.name;
        EXPECT_EQ(located[0].anchor, c.anchor) << c.name;
    }
}

// The range has a Start and no End. It must close with its story, or the quote would go on into
// the footnote and read "body note".
TEST(LocateWordComments, RangesStopAtTheEndOfAStory) {
    DisplayDocument doc = document({story({paragraph({run("body")}, {{"c", 0, K::Start}})}),
                                    story({paragraph({run("note")})}, "Footnotes", StoryKind::Footnotes)});
    std::vector<WordComment> comments = {word_comment("c", "t")};
    auto located = locate_word_comments(doc.stories, {doc, comments}, in_revised_text);
    EXPECT_EQ(located[0].quote, "body");
}

TEST(LocateWordComments, FindsTheStoryByName) {
    DisplayDocument doc =
        document({story({paragraph({run("text")})}),
                  story({paragraph({run("n1")}), commented("n2", "c")}, "Footnotes", StoryKind::Footnotes)});
    // The redline has a header before the footnotes, and one footnote more.
    DisplayDocument redline = document(
        {story({paragraph({run("text")})}), story({paragraph({run("h")})}, "Header", StoryKind::Header),
         story({paragraph({run("n0", M::Inserted)}, {}, M::None), paragraph({run("n1")}), paragraph({run("n2")})},
               "Footnotes", StoryKind::Footnotes)});
    // The comment sits in story 1, paragraph 1 of its own document. The header moves the footnotes
    // to story 2, and the inserted "n0" makes three paragraphs against two, so the paragraph is
    // found by its text "n2" at index 2.
    std::vector<WordComment> comments = {word_comment("c", "t")};
    auto located = locate_word_comments(redline.stories, {doc, comments}, in_revised_text);
    EXPECT_EQ(located[0].anchor, at(2, 2));
    // A redline without that story: no place, the quote stays.
    DisplayDocument bare = document({story({paragraph({run("text")})})});
    // The quote is read from the comment's own document, not from the redline, so it survives when
    // no place is found.
    located = locate_word_comments(bare.stories, {doc, comments}, in_revised_text);
    EXPECT_EQ(located[0].anchor, std::nullopt);
    EXPECT_EQ(located[0].quote, "n2");
}

// With equal paragraph counts the index decides. Otherwise the paragraph's key must be equal, and
// among equal keys the one nearest to the proportional place wins. Without an equal key there is
// no place at all, not even a roughly fitting one.
TEST(LocateWordComments, ParagraphMatching) {
    struct Case {
        const char* name;
        std::vector<std::string> own;  // the document's paragraphs; the comment is on `commented_at`
        std::size_t commented_at;
        std::vector<std::string> redline;  // all unchanged
        std::optional<std::size_t> expected;
    };
    // Rows that test keys use lists of different lengths on purpose, since equal lengths would
    // match by index and never look at the text.
    Case cases[] = {
        {"same count: by index, texts ignored", {"a", "b"}, 1, {"x", "y"}, 1},
        {"bracketed number ignored", {"a", "Term [12] here"}, 1, {"a", "b", "Term here"}, 2},
        {"bracket around a letter kept", {"a", "Term [x] here"}, 1, {"a", "b", "Term here"}, std::nullopt},
        {"empty brackets kept", {"a", "Term [] here"}, 1, {"a", "b", "Term here"}, std::nullopt},
        {"white space collapsed", {"a", " two   words "}, 1, {"a", "b", "two words"}, 2},
        // 4 own, 8 redline: target 2 x 8 / 4 = 4; keys at 1 and 6: 6 is nearer.
        {"nearest to the proportional place", {"a", "b", "k", "c"}, 2, {"k", "1", "2", "3", "4", "5", "k", "7"}, 6},
        // 2 own, 4 redline: target 2; keys at 1 and 3 are equally near: the earlier.
        {"tie goes to the earlier", {"z", "k"}, 1, {"0", "k", "2", "k"}, 1},
        {"no equal key", {"a", "q"}, 1, {"a", "b", "c"}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<DisplayBlock> own;
        for (std::size_t i = 0; i < c.own.size(); ++i)
            own.push_back(i == c.commented_at ? commented(c.own[i], "c") : paragraph({run(c.own[i])}));
        std::vector<DisplayBlock> redline;
        // The runs and paragraphs are unmarked, so each redline paragraph is one side paragraph
        // and `expected` can be given directly as a redline index.
        for (const auto& text : c.redline) redline.push_back(paragraph({run(text)}));
        DisplayDocument doc = body(own);
        DisplayDocument red = body(redline);
        std::vector<WordComment> comments = {word_comment("c", "t")};
        auto located = locate_word_comments(red.stories, {doc, comments}, in_revised_text);
        std::optional<PlacedAnchor> expected;
        if (c.expected) expected = at(0, *c.expected);
        EXPECT_EQ(located[0].anchor, expected) << c.name;
    }
}

// A paragraph whose end mark is not on the chosen side continues into the next one. `entries` maps
// each redline paragraph to its side paragraph, and a side paragraph remembers the first redline
// paragraph that gave it text.
TEST(SideParagraphs, MarksOffTheSideRunOn) {
    // The redline: "a" with an inserted mark joins "b" on the original side;
    // "gone" (deleted, with a deleted mark) joins "c" on the revised side.
    DisplayDocument redline = body({
        paragraph({run("a")}, {}, M::Inserted),
        paragraph({run("b")}),
        paragraph({run("gone", M::Deleted)}, {}, M::Deleted),
        paragraph({run("c")}),
    });
    auto original = story_side_texts(redline.stories, in_original_text);
    auto revised = story_side_texts(redline.stories, in_revised_text);
    // Original side: "a" and "b" share side paragraph 0, "gone" is 1 and "c" is 2, which gives the
    // entries 0, 0, 1, 2.
    ASSERT_EQ(original[0].paragraphs.size(), 3u);
    EXPECT_EQ(original[0].paragraphs[0], (SideParagraph{"ab", 0, true}));
    EXPECT_EQ(original[0].entries, (std::vector<std::optional<std::size_t>>{0, 0, 1, 2}));
    ASSERT_EQ(revised[0].paragraphs.size(), 3u);
    // "gone" adds no revised text, so "c" becomes the side paragraph's first paragraph.
    EXPECT_EQ(revised[0].paragraphs[2], (SideParagraph{"c", 3, true}));
    EXPECT_EQ(revised[0].entries, (std::vector<std::optional<std::size_t>>{0, 1, 2, 2}));
}

TEST(SideParagraphs, TablesRowsAndCells) {
    auto cell = [](std::vector<DisplayBlock> blocks, M mark = M::None) {
        DisplayCell c;
        c.blocks = std::move(blocks);
        c.mark = mark;
        return c;
    };
    DisplayTable inner;
    inner.rows.push_back(DisplayRow{});
    inner.rows[0].cells.push_back(cell({paragraph({run("nested")})}));
    DisplayTable table;
    table.rows.resize(2);
    table.rows[0].cells = {cell({paragraph({run("r0c0")})}), cell({paragraph({run("r0c1")}), DisplayBlock(inner)})};
    // Only the row is marked, while the run in it is not. The row's mark alone must keep "new row"
    // off the original side.
    table.rows[1].mark = M::Inserted;
    table.rows[1].cells = {cell({paragraph({run("new row")})})};
    // "open" has an inserted mark: on the original side it must not run into the table.
    DisplayDocument doc =
        body({paragraph({run("open")}, {}, M::Inserted), DisplayBlock(table), paragraph({run("end")})});

    auto original = story_side_texts(doc.stories, in_original_text);
    std::vector<std::string> texts;
    for (const auto& p : original[0].paragraphs) texts.push_back(p.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"open", "r0c0", "r0c1", "nested", "end"}));
    // Paragraphs are numbered in reading order: row by row, cell by cell, with a nested table
    // after the text before it. The one in the inserted row has no entry on the original side, and
    // "end" takes the next free number, 4.
    EXPECT_EQ(original[0].entries, (std::vector<std::optional<std::size_t>>{0, 1, 2, 3, std::nullopt, 4}));
    auto revised = story_side_texts(doc.stories, in_revised_text);
    EXPECT_EQ(revised[0].paragraphs.size(), 6u);
    EXPECT_EQ(revised[0].paragraphs[4].text, "new row");
}

TEST(SideParagraphs, DeepTablesNeedNoRecursion) {
    // The nest grows from the inside out: each turn wraps the block so far in a table of one cell.
    // Moving it keeps a turn cheap, where a copy would walk the whole nest built up to then.
    DisplayBlock block = paragraph({run("core")});
    for (int i = 0; i < 5000; ++i) {
        DisplayTable table;
        table.rows.resize(1);
        table.rows[0].cells.resize(1);
        table.rows[0].cells[0].blocks.push_back(std::move(block));
        block = DisplayBlock(std::move(table));
    }
    std::vector<DisplayBlock> blocks;
    blocks.push_back(std::move(block));
    SideText side;
    side_paragraphs(blocks, true, in_revised_text, side);
    ASSERT_EQ(side.paragraphs.size(), 1u);
    EXPECT_EQ(side.paragraphs[0].text, "core");
    // Tear the nest down without recursing either.
    while (!blocks.empty()) {
        // `current` owns the table while its children move to the flat list, so what is destroyed
        // at the end of a turn is a table whose cells hold only emptied blocks. The pop has to
        // come before the children are pushed, or it would remove one of them.
        DisplayBlock current = std::move(blocks.back());
        blocks.pop_back();
        if (auto* t = current.table())
            for (auto& r : t->rows)
                for (auto& c : r.cells)
                    for (auto& b : c.blocks) blocks.push_back(std::move(b));
    }
}

}  // namespace
}  // namespace vantorel

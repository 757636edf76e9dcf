/*
 * Drives the paragraph diff and the redline writer with small hand-written document fragments and
 * checks what comes out. Small string builders make the original and the revised XML, story_pair
 * parses both, and redline_paragraph_blocks writes one merged block from the first block of each
 * side. The result is then compared as rendered text, as exact XML, or through the writer's
 * summary of changes and its note pairs. Each writer starts numbering at revision id 1, so the ids
 * in the expected XML can be written out literally. A few tests call paragraph_word_diff directly
 * to look at its steps, its search bounds and its behaviour on long input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/redline/pair.h"
#include "engine/redline/state.h"
#include "redline/story_support.h"
#include "redline/structure_check.h"

using namespace vantorel;
using namespace vantorel::testing;

namespace {

// The text and the properties are pasted in as raw XML, so a caller must escape markup characters
// itself and can pass several property elements in one string. The xml:space attribute matters
// here, because many cases differ only in leading, trailing or doubled spaces. An empty text still
// gives a run with an empty w:t.
std::string run(std::string_view text, std::string_view props = "") {
    std::string out = "<w:r>";
    if (!props.empty()) out += "<w:rPr>" + std::string(props) + "</w:rPr>";
    return out + "<w:t xml:space=\"preserve\">" + std::string(text) + "</w:t></w:r>";
}

// An empty ppr leaves w:pPr out altogether rather than writing an empty one. A case that needs an
// empty w:pPr, or other XML around the content, has to spell out its own w:p.
std::string para(std::string_view content, std::string_view ppr = "") {
    std::string out = "<w:p>";
    if (!ppr.empty()) out += "<w:pPr>" + std::string(ppr) + "</w:pPr>";
    return out + std::string(content) + "</w:p>";
}

// What a test needs after the writer is gone: the summary and the note pairs are taken out of the
// writer, which is local to write_pair. The parsed stories sit behind a pointer, so they keep
// their address when the result is returned.
struct PairResult {
    std::unique_ptr<StoryPair> pair;
    XmlNode node;
    RedlineSummary summary;
    std::vector<NotePair> note_pairs;
};

// Takes the common path from two XML strings to a written block. Each string must parse to exactly
// one block, since only blocks[0] of each side is compared. The structure rules are checked on
// every result, so a test that goes through here needs no check of its own. Tests that need a
// special writer, such as one with comment ids, build it themselves.
PairResult write_pair(std::string_view original, std::string_view revised, bool track_formatting = true) {
    PairResult result;
    result.pair = story_pair(original, revised);
    // These are EXPECT and not ASSERT because a fatal assertion returns without a value, which a
    // function with a result type cannot do.
    EXPECT_EQ(result.pair->original.blocks.size(), 1u);
    EXPECT_EQ(result.pair->revised.blocks.size(), 1u);
    const CompareOptions options = test_options(track_formatting);
    PartImporter importer;
    // The last argument is the first revision id to hand out. The expected XML and the numbers in
    // the expected change lists rely on it being 1.
    RedlineWriter writer = new_redline_writer(options, importer, 1);
    result.node = redline_paragraph_blocks(writer, result.pair->original.blocks[0], result.pair->revised.blocks[0]);
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // violations themselves. The default options leave author, date and move pairing unchecked.
    EXPECT_EQ(check_redline_structure(std::vector<XmlNode>{result.node}), std::vector<std::string>{});
    result.summary = writer.summary;
    result.note_pairs = writer.note_pairs;
    return result;
}

}  // namespace

// Normalisation of the word diff, seen through the written paragraph.
TEST(ParagraphWordDiff, NormalisesChangesAndSeparators) {
    // In the expected text {+...+} is an insertion and [-...-] a deletion, with the insertion
    // first where both replace each other, and each paragraph ends with a newline. The two
    // counters count changes and not words: replacing "quick brown" by "slow red" is one insertion
    // and one deletion.
    struct Case {
        const char* name;
        const char* original;
        const char* revised;
        const char* expected;
        std::uint64_t insertions;
        std::uint64_t deletions;
    };
    // In the first case the space between "quick" and "brown" equals the one between "slow" and
    // "red". Kept as equal it would split the replacement into two insertions and two deletions,
    // so it is absorbed and each count is 1. The full stop in "x y." has no change after it and
    // stays equal, and the space in " b c" stays because the strong item "b" follows it. White
    // space is compared by length: a tab against one space is no change, while two spaces against
    // one mark just the surplus one.
    const Case cases[] = {
        {"lone space between replacements is absorbed", "the quick brown fox", "the slow red fox",
         "the {+slow red+}[-quick brown-] fox\n", 1, 1},
        {"final full stop stays equal", "x y.", "x z.", "x {+z+}[-y-].\n", 1, 1},
        {"space before a strong equal item stays", "a b c", "d b c", "{+d+}[-a-] b c\n", 1, 1},
        {"comma and space between replacements are absorbed", "one, two end", "three, four end",
         "{+three, four+}[-one, two-] end\n", 1, 1},
        {"nothing in common", "alpha beta", "gamma", "{+gamma+}[-alpha beta-]\n", 1, 1},
        {"pure insertion", "keep this", "keep all of this", "keep {+all of +}this\n", 1, 0},
        {"pure deletion at the end", "keep this too", "keep this", "keep this[- too-]\n", 0, 1},
        {"same white space length, other characters", "a\tb", "a b", "a b\n", 0, 0},
        // Only the white space that went or came is marked.
        {"one of two spaces deleted", "two  spaces", "two spaces", "two [- -]spaces\n", 0, 1},
        {"a space added", "two spaces", "two   spaces", "two {+  +}spaces\n", 1, 0},
        {"identical", "same words here", "same words here", "same words here\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PairResult result = write_pair(para(run(c.original)), para(run(c.revised)));
        EXPECT_EQ(render(result.node), c.expected);
        // Checked apart from the rendering, since two neighbouring insertions counted separately
        // could still look acceptable to a reader of the text.
        EXPECT_EQ(result.summary.insertions, c.insertions);
        EXPECT_EQ(result.summary.deletions, c.deletions);
    }
}

// A listed change's text is what changed as a reader sees it after the
// change: white space by its name, a paragraph's new properties with the
// text that holds them.
TEST(ParagraphWordDiff, ListedTexts) {
    // The texts are whole paragraphs here, not bare words, because the last case needs paragraph
    // properties on one side only.
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
        std::vector<RedlineChange> changes;
    };
    // In the last case the paragraph's formatting change takes number 1 and the word changes
    // follow with 2 and 3, so the properties are numbered before the content. Its text is "the
    // slow fox", the revised wording, without the deleted "quick".
    const Case cases[] = {
        {"space deleted",
         para(run("two  spaces")),
         para(run("two spaces")),
         {{"space deleted", 1, ChangeKind::Deletion}}},
        {"tab inserted", para(run("a\tb c")), para(run("a\t\tb c")), {{"tab inserted", 1, ChangeKind::Insertion}}},
        {"words replaced in a paragraph centred",
         para(run("the quick fox")),
         para(run("the slow fox"), "<w:jc w:val=\"center\"/>"),
         {{"the slow fox", 1, ChangeKind::Formatting, {"Alignment centred"}},
          {"slow", 2, ChangeKind::Insertion},
          {"quick", 3, ChangeKind::Deletion}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(write_pair(c.original, c.revised).summary.changes, c.changes);
    }
}

// Pins what the rendered form hides. Equal items next to each other share one run, so "the" and
// its space are written together. The insertion stands before the deletion and takes the lower id.
// The absorbed spaces lie inside the wrappers, and deleted text is held in w:delText instead of
// w:t.
TEST(ParagraphWordDiff, QuickBrownFoxExactXml) {
    const PairResult result = write_pair(para(run("the quick brown fox")), para(run("the slow red fox")));
    EXPECT_EQ(
        to_xml(result.node),
        "<w:p><w:r><w:t xml:space=\"preserve\">the </w:t></w:r>"
        "<w:ins w:id=\"1\" w:author=\"A\" w:date=\"D\"><w:r><w:t xml:space=\"preserve\">slow red</w:t></w:r></w:ins>"
        "<w:del w:id=\"2\" w:author=\"A\" w:date=\"D\"><w:r><w:delText xml:space=\"preserve\">quick "
        "brown</w:delText></w:r></w:del>"
        "<w:r><w:t xml:space=\"preserve\"> fox</w:t></w:r></w:p>");
    // The number of a listed change is the w:id of its revision element: 1 for the w:ins and 2 for
    // the w:del in the XML above.
    const std::vector<RedlineChange> want = {{"slow red", 1, ChangeKind::Insertion},
                                             {"quick brown", 2, ChangeKind::Deletion}};
    EXPECT_EQ(result.summary.changes, want);
}

// Looks at the diff's own output, before any XML is written. Steps refer to content items by
// index, counted separately on each side.
TEST(ParagraphWordDiff, StepsOfTheNormalisedDiff) {
    auto pair = story_pair(para(run("a, b c")), para(run("x, y c")));
    const auto& o = pair->original.blocks[0].as_paragraph()->content();
    const auto& r = pair->revised.blocks[0].as_paragraph()->content();
    // a "," " " b " " c against x "," " " y " " c: the weak ", " between the
    // two changes is absorbed; the final " c" holds a strong item and stays.
    const std::vector<ContentStep> steps = paragraph_word_diff(o, r);
    // Fatal, because the lines below index both steps.
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].kind, ContentStep::Kind::Changed);
    // On both sides the items are word 0, comma 1, space 2, word 3, space 4 and "c" 5. The changed
    // step therefore holds 0 to 3 of each side, including the comma and the space that are equal.
    // A changed step lists its indexes per side, while an unchanged one holds pairs of original
    // and revised index.
    EXPECT_EQ(steps[0].original, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(steps[0].revised, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(steps[1].kind, ContentStep::Kind::Same);
    EXPECT_EQ(steps[1].same, (std::vector<std::pair<std::size_t, std::size_t>>{{4, 4}, {5, 5}}));
}

// A complex field whose own characters changed is written as the old field
// deleted and the new one inserted, each whole: a redline reader counts the
// field characters of both sides, and two begins with one end lose the text
// that follows (the field rule of check_redline_structure). A field whose
// instruction or result changed keeps its characters and marks the words.
TEST(ParagraphWordDiff, AFieldWhoseCharactersChangedIsReplacedWhole) {
    // Builds a complete field in five runs: begin, instruction, separate, result and end. The
    // first parameter is the content of the begin character, which is where form field data such
    // as a check box state lives. An empty result still gives a run between separate and end.
    const auto field = [](std::string_view begin, std::string_view instruction, std::string_view result) {
        return "<w:r><w:fldChar w:fldCharType=\"begin\">" + std::string(begin) +
               "</w:fldChar></w:r><w:r><w:instrText xml:space=\"preserve\">" + std::string(instruction) +
               "</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" + run(result) +
               "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>";
    };
    // Only w:checked varies, so two boxes differ inside the begin character while instruction and
    // result stay equal.
    const auto box = [](bool checked) {
        return std::string(
                   "<w:ffData><w:name w:val=\"Check\"/><w:checkBox><w:default w:val=\"0\"/><w:checked "
                   "w:val=\"") +
               (checked ? "1" : "0") + "\"/></w:checkBox></w:ffData>";
    };
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
        const char* expected;
        std::vector<RedlineChange> changes;
    };
    // A replaced check box renders as {++}[--], since its field holds no text, but the change list
    // shows the box as a ticked or an empty symbol. In the second case the word "yes" between the
    // two boxes is unchanged and keeps the replacements apart, which gives four changes numbered 1
    // to 4. In the last case the field characters are equal, so just the result "3" is replaced by
    // "4" and the field around it stays unmarked.
    const Case cases[] = {
        {"a check box ticked",
         para(run("Sex: ") + field(box(false), " FORMCHECKBOX ", "") + run(" male")),
         para(run("Sex: ") + field(box(true), " FORMCHECKBOX ", "") + run(" male")),
         "Sex: {++}[--] male\n",
         {{"\u2612", 1, ChangeKind::Insertion}, {"\u2610", 2, ChangeKind::Deletion}}},
        {"a check box ticked beside another one cleared",
         para(field(box(true), " FORMCHECKBOX ", "") + run(" yes ") + field(box(false), " FORMCHECKBOX ", "") +
              run(" no")),
         para(field(box(false), " FORMCHECKBOX ", "") + run(" yes ") + field(box(true), " FORMCHECKBOX ", "") +
              run(" no")),
         "{++}[--] yes {++}[--] no\n",
         {{"\u2610", 1, ChangeKind::Insertion},
          {"\u2612", 2, ChangeKind::Deletion},
          {"\u2612", 3, ChangeKind::Insertion},
          {"\u2610", 4, ChangeKind::Deletion}}},
        {"a field's result changed",
         para(run("Page ") + field("", " PAGE ", "3")),
         para(run("Page ") + field("", " PAGE ", "4")),
         "Page {+4+}[-3-]\n",
         {{"4", 1, ChangeKind::Insertion}, {"3", 2, ChangeKind::Deletion}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PairResult result = write_pair(c.original, c.revised);
        EXPECT_EQ(render(result.node), c.expected);
        EXPECT_EQ(result.summary.changes, c.changes);
        // Each side keeps exactly one field per box: one begin and one end each.
        for (const char* name : {"w:ins", "w:del"}) {
            std::vector<const XmlElement*> wrappers;
            // Looks through the whole written paragraph, so wrappers are found at whatever depth
            // they stand.
            descendants_named(*result.node.as_element(), name, wrappers);
            for (const XmlElement* wrapper : wrappers) {
                std::vector<const XmlElement*> chars;
                descendants_named(*wrapper, "w:fldChar", chars);
                // A wrapper without field characters is fine: it marks words, as in the case where
                // only the result changed. One that has them must hold all three, begin, separate
                // and end; a field spread over several wrappers would give 1 or 2 here.
                if (!chars.empty()) {
                    EXPECT_EQ(chars.size(), 3u) << name;
                }
            }
        }
    }
}

// Text that is equal on both sides must never turn into an insertion and a deletion, however its
// properties differ. A difference is either recorded as a formatting change, shown as "*" before
// the piece it applies to, or leaves no mark.
TEST(ParagraphWordDiff, FormattingOfEqualText) {
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
        bool track;
        const char* expected;
        std::uint64_t formatting;
    };
    // The "*" shows where a marked piece begins but not where it ends: "*Hello" has just "Hel"
    // made bold. With the hint on curly quotes the two quote characters are marked and "net"
    // between them is not, which gives two changes. Adding an ascii font to the hint makes the
    // whole text one change. A difference in language alone is not recorded.
    const Case cases[] = {
        {"word made bold", para(run("a big deal")), para(run("a ") + run("big", "<w:b/>") + run(" deal")), true,
         "a *big deal\n", 1},
        {"word made bold, formatting not tracked", para(run("a big deal")),
         para(run("a ") + run("big", "<w:b/>") + run(" deal")), false, "a big deal\n", 0},
        {"part of a word made bold", para(run("Hello")), para(run("Hel", "<w:b/>") + run("lo")), true, "*Hello\n", 1},
        {"bold removed", para(run("plain", "<w:b/>")), para(run("plain")), true, "*plain\n", 1},
        // A font hint chooses the font of the characters Word could draw with
        // either font; Latin and CJK letters have a font of their own.
        {"font hint on Latin and CJK text", para(run("net 30 \u65e5")),
         para(run("net 30 \u65e5", "<w:rFonts w:hint=\"eastAsia\"/>")), true, "net 30 \u65e5\n", 0},
        {"font hint on curly quotes", para(run("\u201cnet\u201d")),
         para(run("\u201cnet\u201d", "<w:rFonts w:hint=\"eastAsia\"/>")), true, "*\u201cnet*\u201d\n", 2},
        {"font hint and a font", para(run("net 30")),
         para(run("net 30", "<w:rFonts w:ascii=\"Arial\" w:hint=\"eastAsia\"/>")), true, "*net 30\n", 1},
        {"language only differs", para(run("same", "<w:lang w:val=\"en-GB\"/>")),
         para(run("sa", "<w:lang w:val=\"fr-FR\"/>") + run("me", "<w:lang w:val=\"de-DE\"/>")), true, "same\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PairResult result = write_pair(c.original, c.revised, c.track);
        EXPECT_EQ(render(result.node), c.expected);
        EXPECT_EQ(result.summary.formatting_changes, c.formatting);
        // The sum of both counters is enough here, as neither may rise for equal text.
        EXPECT_EQ(result.summary.insertions + result.summary.deletions, 0u);
    }
}

// Shows where the formatted piece ends, which the rendering "*Hello" leaves open. The original has
// one run, and it is split at the revised document's run boundary in the middle of the word. The
// new properties stand directly in w:rPr, and the change record inside it holds the old ones, here
// an empty w:rPr.
TEST(ParagraphWordDiff, PartialBoldSplitsTheRunExactly) {
    const PairResult result = write_pair(para(run("Hello")), para(run("Hel", "<w:b/>") + run("lo")));
    EXPECT_EQ(
        to_xml(result.node),
        "<w:p><w:r><w:rPr><w:b/><w:rPrChange w:id=\"1\" w:author=\"A\" w:date=\"D\"><w:rPr/></w:rPrChange>"
        "</w:rPr><w:t xml:space=\"preserve\">Hel</w:t></w:r><w:r><w:t xml:space=\"preserve\">lo</w:t></w:r></w:p>");
    ASSERT_EQ(result.summary.changes.size(), 1u);
    // The listed text is the piece whose formatting changed, "Hel", not the whole word around it.
    EXPECT_EQ(result.summary.changes[0], (RedlineChange{"Hel", 1, ChangeKind::Formatting, {"Bold added"}}));
}

// Runs whose properties differ only where the run key does not look are
// joined, taking the first piece's properties.
TEST(ParagraphWordDiff, EqualRunKeysShareOneRun) {
    // The outcome must be the same in both modes: a language difference gives no change record
    // even when formatting is tracked. Of the three languages, fr-FR remains, from the first
    // revised piece; the original's en-GB is not kept.
    for (const bool track : {true, false}) {
        SCOPED_TRACE(track);
        const PairResult result =
            write_pair(para(run("same", "<w:lang w:val=\"en-GB\"/>")),
                       para(run("sa", "<w:lang w:val=\"fr-FR\"/>") + run("me", "<w:lang w:val=\"de-DE\"/>")), track);
        EXPECT_EQ(
            to_xml(result.node),
            "<w:p><w:r><w:rPr><w:lang w:val=\"fr-FR\"/></w:rPr><w:t xml:space=\"preserve\">same</w:t></w:r></w:p>");
    }
}

// Covers which parts of w:pPr lead to a change record. The record holds the old properties, and an
// empty w:pPr when the original had none.
TEST(ParagraphWordDiff, ParagraphPropertyChanges) {
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
        const char* expected_ppr;  // the written w:pPr, "" when none
    };
    const std::string body = run("text of the paragraph");
    // Losing all properties still writes a w:pPr, because the record of the old indent needs a
    // place to stand. A change in the paragraph mark's run properties takes the revised ones
    // without a record, and a w:sectPr found only in the original leaves nothing behind.
    const Case cases[] = {
        {"gains w:jc", para(body), para(body, "<w:jc w:val=\"center\"/>"),
         "<w:pPr><w:jc w:val=\"center\"/><w:pPrChange w:id=\"1\" w:author=\"A\" "
         "w:date=\"D\"><w:pPr/></w:pPrChange></w:pPr>"},
        {"loses its properties", para(body, "<w:ind w:left=\"720\"/>"), para(body),
         "<w:pPr><w:pPrChange w:id=\"1\" w:author=\"A\" w:date=\"D\"><w:pPr><w:ind w:left=\"720\"/></w:pPr>"
         "</w:pPrChange></w:pPr>"},
        {"only the mark's run properties change", para(body, "<w:rPr><w:b/></w:rPr>"),
         para(body, "<w:rPr><w:i/></w:rPr>"), "<w:pPr><w:rPr><w:i/></w:rPr></w:pPr>"},
        {"only the section properties change", para(body, "<w:sectPr/>"), para(body), ""},
        {"empty revised w:pPr is kept", para(body), "<w:p><w:pPr/>" + body + "</w:p>", "<w:pPr/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PairResult result = write_pair(c.original, c.revised);
        // A missing w:pPr leaves the string empty, while one without content gives "<w:pPr/>". The
        // cases with these two expectations depend on that difference.
        const XmlElement* ppr = child(result.node.element(), "w:pPr");
        std::string written;
        if (ppr) write_xml(*ppr, written);
        EXPECT_EQ(written, c.expected_ppr);
    }
}

// Neither paragraph has any text, so there is no word to carry the bookmark end. It must still be
// written after the properties, and it keeps its own id 3 while the property change takes revision
// id 1.
TEST(ParagraphWordDiff, EmptyParagraphsAndTrailingMarkers) {
    const PairResult result =
        write_pair(para("", "<w:jc w:val=\"left\"/>"),
                   "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:bookmarkEnd w:id=\"3\"/></w:p>");
    EXPECT_EQ(to_xml(result.node),
              "<w:p><w:pPr><w:jc w:val=\"right\"/><w:pPrChange w:id=\"1\" w:author=\"A\" w:date=\"D\"><w:pPr>"
              "<w:jc w:val=\"left\"/></w:pPr></w:pPrChange></w:pPr><w:bookmarkEnd w:id=\"3\"/></w:p>");
}

// Both paragraphs refer to one note twice, the original as 2 and the revised as 5. The references
// match in spite of their ids, each rendered as "^" with no change marked, and the two matches
// give one note pair, with the original id first and the revised id last.
TEST(ParagraphWordDiff, NoteReferencesPairOncePerRevisedId) {
    const std::string ref2 = "<w:r><w:footnoteReference w:id=\"2\"/></w:r>";
    const std::string ref5 = "<w:r><w:footnoteReference w:id=\"5\"/></w:r>";
    const PairResult result =
        write_pair(para(run("a") + ref2 + run(" b") + ref2), para(run("a") + ref5 + run(" b") + ref5));
    EXPECT_EQ(result.note_pairs, (std::vector<NotePair>{{"2", NoteKind::Footnote, "5"}}));
    EXPECT_EQ(render(result.node), "a^ b^\n");

    // A reference without an id has nothing to pair by, so it is matched without recording a note
    // pair.
    const PairResult no_id = write_pair(para(run("a") + "<w:r><w:footnoteReference/></w:r>"),
                                        para(run("a") + "<w:r><w:footnoteReference/></w:r>"));
    EXPECT_TRUE(no_id.note_pairs.empty());
}

// The writer made by write_pair has no comment id map, so the original's comment is not carried
// over. Its lost reference neither counts as a deletion nor leaves a w:del in the output.
TEST(ParagraphWordDiff, DeletedCommentReferenceIsNoDeletion) {
    const PairResult result =
        write_pair(para(run("word") + "<w:r><w:commentReference w:id=\"0\"/></w:r>"), para(run("word")));
    EXPECT_EQ(result.summary.deletions, 0u);
    EXPECT_EQ(count_named({result.node}, {"w:del", "w:commentReference"}), 0u);  // not merged: dropped
}

// Counterpart of the dropped reference: the comment exists in the original alone, but its id 0 is
// mapped to 7. Range start, range end and reference must all carry the new id, since a comment is
// tied to its range by that id.
TEST(ParagraphWordDiff, MergedCommentsKeepRangesAndReferences) {
    auto pair = story_pair(para("<w:commentRangeStart w:id=\"0\"/>" + run("kept words") +
                                "<w:commentRangeEnd w:id=\"0\"/><w:r><w:commentReference w:id=\"0\"/></w:r>"),
                           para(run("kept words")));
    const CompareOptions options = test_options();
    PartImporter importer;
    // The map goes in before anything is written. write_pair has no way to pass one, so the steps
    // are spelled out here.
    RedlineWriter writer = with_comment_ids(new_redline_writer(options, importer, 1), CommentIdMap{{"0", "7"}});
    const XmlNode node = redline_paragraph_blocks(writer, pair->original.blocks[0], pair->revised.blocks[0]);
    const std::string xml = to_xml(node);
    // These searches prove that each element is present with its new id, not where it stands. The
    // whole XML is printed when one fails.
    EXPECT_NE(xml.find("<w:commentRangeStart w:id=\"7\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:commentRangeEnd w:id=\"7\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<w:commentReference w:id=\"7\"/>"), std::string::npos) << xml;
    EXPECT_EQ(writer.summary.deletions, 0u);
}

// A range marker inside a word (Word's hidden _GoBack bookmark, any
// bookmark or comment range) changes nothing about the word; the revised
// document's marker keeps its place between the word's runs.
TEST(ParagraphWordDiff, RangeMarkersInsideAWordChangeNothing) {
    // The start and the end stand side by side, so the bookmark spans no text and serves only to
    // split a word between two runs.
    const std::string go_back = "<w:bookmarkStart w:id=\"0\" w:name=\"_GoBack\"/><w:bookmarkEnd w:id=\"0\"/>";
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
        const char* expected;
        std::vector<RedlineChange> changes;
    };
    // A marker splits a word into two runs but not into two words. One that exists only in the
    // original is not written, and with markers on both sides the revised position wins. In the
    // changed word the marker divides the inserted text into two w:ins with ids 1 and 2, yet
    // "Videos" is listed as a single insertion; that is why the deletion has number 3.
    const Case cases[] = {
        {"marker in the revised word",
         para(run("Video clips")),
         para(run("Vid") + go_back + run("eo clips")),
         "Vid|eo clips\n",
         {}},
        {"marker in the original word",
         para(run("Vid") + go_back + run("eo clips")),
         para(run("Video clips")),
         "Video clips\n",
         {}},
        {"markers in both words",
         para(run("Vi") + go_back + run("deo clips")),
         para(run("Vid") + go_back + run("eo clips")),
         "Vid|eo clips\n",
         {}},
        {"marker in a changed word",
         para(run("Video clips")),
         para(run("Vid") + go_back + run("eos clips")),
         "{+Vid+}|{+eos+}[-Video-] clips\n",
         {{"Videos", 1, ChangeKind::Insertion}, {"Video", 3, ChangeKind::Deletion}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tracking formatting must make no difference here, since splitting a run changes no
        // properties.
        for (const bool track : {true, false}) {
            SCOPED_TRACE(track);
            const PairResult result = write_pair(c.original, c.revised, track);
            EXPECT_EQ(render(result.node), c.expected);
            EXPECT_EQ(result.summary.changes, c.changes);
        }
    }
    // The rendering shows the bookmark as a single "|", so the exact XML is needed to see that
    // both its start and its end are written between the two runs.
    const PairResult result = write_pair(para(run("Video clips")), para(run("Vid") + go_back + run("eo clips")));
    EXPECT_EQ(to_xml(result.node), "<w:p><w:r><w:t xml:space=\"preserve\">Vid</w:t></w:r>" + go_back +
                                       "<w:r><w:t xml:space=\"preserve\">eo clips</w:t></w:r></w:p>");
}

// A merged comment's range that started inside an unchanged word of the
// original starts before the word in the redline.
TEST(ParagraphWordDiff, MergedCommentRangeInsideAWordStandsBeforeIt) {
    // The comment range opens after "Vid" in the original, while the revised word is a single run.
    // That run is not split for a marker from the other side, so the start moves to the front of
    // "Video". The range end already stands at a word's end and stays after "clips".
    auto pair = story_pair(
        para(run("Vid") + "<w:commentRangeStart w:id=\"0\"/>" + run("eo clips") + "<w:commentRangeEnd w:id=\"0\"/>"),
        para(run("Video clips")));
    const CompareOptions options = test_options();
    PartImporter importer;
    RedlineWriter writer = with_comment_ids(new_redline_writer(options, importer, 1), CommentIdMap{{"0", "7"}});
    const XmlNode node = redline_paragraph_blocks(writer, pair->original.blocks[0], pair->revised.blocks[0]);
    EXPECT_EQ(to_xml(node),
              "<w:p><w:commentRangeStart w:id=\"7\"/><w:r><w:t xml:space=\"preserve\">Video clips</w:t>"
              "</w:r><w:commentRangeEnd w:id=\"7\"/></w:p>");
    // Moving the marker and giving it a new id is not a change that a reader would see listed.
    EXPECT_TRUE(writer.summary.changes.empty());
}

// The function that writes paragraphs takes table blocks as well. Each part below compares one
// pair of tables with a fresh writer, so revision ids and summary do not carry over.
TEST(ParagraphWordDiff, TablePairs) {
    // The extra XML goes after the paragraph but still inside the cell, which lets a case put a
    // marker at the very end of the cell.
    const auto cell = [](std::string_view text, std::string_view extra = "") {
        return "<w:tc><w:tcPr><w:tcW w:w=\"100\"/></w:tcPr>" + para(run(text)) + std::string(extra) + "</w:tc>";
    };
    const auto row = [](std::string cells) { return "<w:tr>" + cells + "</w:tr>"; };
    const auto table = [](std::string rows) { return "<w:tbl><w:tblPr/><w:tblGrid/>" + rows + "</w:tbl>"; };

    {
        SCOPED_TRACE("an extra cell at the end of a revised row");
        auto pair = story_pair(table(row(cell("one two three") + cell("four five six"))),
                               table(row(cell("one two three") + cell("four five six") + cell("seven"))));
        const CompareOptions options = test_options();
        PartImporter importer;
        RedlineWriter writer = new_redline_writer(options, importer, 1);
        const XmlNode node = redline_paragraph_blocks(writer, pair->original.blocks[0], pair->revised.blocks[0]);
        EXPECT_EQ(check_redline_structure(std::vector<XmlNode>{node}), std::vector<std::string>{});
        // Just the third cell is new. The first two are matched with their counterparts and must
        // not be marked.
        EXPECT_EQ(count_named({node}, {"w:cellIns"}), 1u);
        EXPECT_EQ(render(node), "one two three\nfour five six\n{+seven+}\n");
    }
    {
        SCOPED_TRACE("a row inserted in the middle");
        auto pair = story_pair(
            table(row(cell("first row words")) + row(cell("last row words"))),
            table(row(cell("first row words")) + row(cell("middle row added")) + row(cell("last row words"))));
        const CompareOptions options = test_options();
        PartImporter importer;
        RedlineWriter writer = new_redline_writer(options, importer, 1);
        const XmlNode node = redline_paragraph_blocks(writer, pair->original.blocks[0], pair->revised.blocks[0]);
        EXPECT_EQ(render(node), "first row words\n{+middle row added+}\nlast row words\n");
        std::vector<const XmlElement*> rows;
        descendants_named(node.element(), "w:tr", rows);
        ASSERT_EQ(rows.size(), 3u);
        // An inserted row is marked by a w:ins in its row properties, in addition to the marks on
        // its text. The neighbouring rows are searched at every depth, so a wrong match of rows
        // would show up here even if just one word were marked.
        EXPECT_EQ(find_element(*rows[0], "w:ins"), nullptr);
        ASSERT_NE(child(*rows[1], "w:trPr"), nullptr);
        EXPECT_NE(child(*child(*rows[1], "w:trPr"), "w:ins"), nullptr);
        EXPECT_EQ(find_element(*rows[2], "w:ins"), nullptr);
    }
    {
        SCOPED_TRACE("a cell's trailing bookmark end goes into its last paragraph");
        auto pair = story_pair(table(row(cell("cell text here"))),
                               table(row(cell("cell text here", "<w:bookmarkEnd w:id=\"9\"/>"))));
        const CompareOptions options = test_options();
        PartImporter importer;
        RedlineWriter writer = new_redline_writer(options, importer, 1);
        const XmlNode node = redline_paragraph_blocks(writer, pair->original.blocks[0], pair->revised.blocks[0]);
        const XmlElement* tc = find_element(node.element(), "w:tc");
        ASSERT_NE(tc, nullptr);
        // The bookmark end must not stay behind the paragraph as the cell's last child; moved
        // inside it, the cell still ends with a w:p.
        const XmlElement& last = tc->children.back().element();
        ASSERT_EQ(last.name, "w:p");
        EXPECT_EQ(last.children.back().element().name, "w:bookmarkEnd");
    }
}

// A content control is written as one shell whose inner blocks are compared as a story of their
// own. The word inserted in the first line is therefore marked inside the control, rather than the
// whole control being replaced.
TEST(ParagraphWordDiff, ContainerPairsAreNestedStories) {
    const auto sdt = [](std::string blocks) {
        return "<w:sdt><w:sdtPr><w:alias w:val=\"box\"/></w:sdtPr><w:sdtContent>" + blocks + "</w:sdtContent></w:sdt>";
    };
    auto pair = story_pair(sdt(para(run("inside the control")) + para(run("second line kept here"))),
                           sdt(para(run("inside the content control")) + para(run("second line kept here"))));
    // Makes sure the control was parsed as a container; otherwise the test would exercise another
    // kind of pair.
    ASSERT_NE(pair->revised.blocks[0].as_container(), nullptr);
    const CompareOptions options = test_options();
    PartImporter importer;
    RedlineWriter writer = new_redline_writer(options, importer, 1);
    const XmlNode node = redline_paragraph_blocks(writer, pair->original.blocks[0], pair->revised.blocks[0]);
    EXPECT_EQ(check_redline_structure(std::vector<XmlNode>{node}), std::vector<std::string>{});
    const XmlElement& shell = node.element();
    EXPECT_EQ(shell.name, "w:sdt");
    ASSERT_NE(child(shell, "w:sdtPr"), nullptr);
    ASSERT_NE(child(shell, "w:sdtContent"), nullptr);
    EXPECT_EQ(render(node), "inside the {+content +}control\nsecond line kept here\n");
    EXPECT_EQ(writer.summary.insertions, 1u);
}

// A block that is neither a paragraph, a table nor a container is copied as it stands. Copying
// must not use up a revision id or touch the summary, hence the checks on the counter and on a
// default summary.
TEST(ParagraphWordDiff, OtherPairsCopyTheRevisedBlock) {
    auto pair = story_pair("<w:altChunk r:id=\"x1\" xmlns:r=\"r\"/>", "<w:altChunk r:id=\"x1\" xmlns:r=\"r\"/>");
    const CompareOptions options = test_options();
    PartImporter importer;
    RedlineWriter writer = new_redline_writer(options, importer, 1);
    ASSERT_NE(pair->revised.blocks[0].as_other(), nullptr);
    const XmlNode node = redline_paragraph_blocks(writer, pair->original.blocks[0], pair->revised.blocks[0]);
    EXPECT_EQ(node.element(), *pair->revised.blocks[0].as_other());
    EXPECT_EQ(writer.summary, RedlineSummary{});
    EXPECT_EQ(writer.next_revision_id, 1u);
}

namespace {

// The skeleton of a written table: rows "tr" and cells "tc" with "+" / "-"
// for inserted and deleted ones, content controls "sdt(...)", custom XML
// "xml(...)" and range markers "@"; other children are left out.
std::string table_outline(const XmlElement& element) {
    // Works on the children of the given element and calls itself for rows, content controls and
    // custom XML. Cells are not entered, so a table nested in a cell does not appear in the
    // outline.
    std::string out;
    for (const XmlNode& node : element.children) {
        const XmlElement* e = node.as_element();
        if (e == nullptr) continue;
        // Insertions and deletions of rows and cells are marked by a child of their properties
        // element, so the same lookup serves both with different names. A missing properties
        // element gives no mark.
        const auto mark = [&](std::string_view properties, std::string_view inserted, std::string_view deleted) {
            const XmlElement* found = child(*e, properties);
            if (found != nullptr && child(*found, inserted) != nullptr) return "+";
            if (found != nullptr && child(*found, deleted) != nullptr) return "-";
            return "";
        };
        // Puts a space between siblings that appear in the outline. The names listed here write
        // nothing themselves, and without the exclusion they would leave stray spaces; another
        // kind of child that is to be left out has to be added here as well.
        if (!out.empty() && e->name != "w:tblPr" && e->name != "w:tblGrid" && e->name != "w:trPr" &&
            e->name != "w:tcPr" && e->name != "w:sdtPr" && e->name != "w:p")
            out += " ";
        if (e->name == "w:tr") {
            out += std::string("tr") + mark("w:trPr", "w:ins", "w:del") + "[" + table_outline(*e) + "]";
        } else if (e->name == "w:tc") {
            out += std::string("tc") + mark("w:tcPr", "w:cellIns", "w:cellDel");
            // Reads the last child, so a cell must have at least one. After moving markers into
            // paragraphs, a cell that ends with a content control gives "tc!", and one closed by
            // an empty paragraph gives "tc_".
            if (e->children.back().as_element() == nullptr || e->children.back().element().name != "w:p")
                out += "!";  // a cell that does not end with a paragraph
            else if (e->children.back().element().children.empty())
                out += "_";  // a cell that ends with an empty paragraph
        } else if (e->name == "w:sdt") {
            // The rows or cells sit one level down in w:sdtContent; a control without it is
            // written as "sdt()". Custom XML holds them directly and needs no such step.
            const XmlElement* content = child(*e, "w:sdtContent");
            out += "sdt(" + (content ? table_outline(*content) : std::string()) + ")";
        } else if (e->name == "w:customXml") {
            out += "xml(" + table_outline(*e) + ")";
        } else if (is_range_marker(e->name)) {
            out += "@";
        }
    }
    return out;
}

}  // namespace

// Rows and cells in content controls and custom XML are compared like any
// other and written back inside their wrappers: consecutive ones share one
// copy of a wrapper (a repeating section keeps its items together), and a
// deleted one stays inside the revised copy of its wrapper.
TEST(ParagraphWordDiff, RowsAndCellsInContentControls) {
    const auto cell = [](std::string_view text) { return "<w:tc>" + para(run(text)) + "</w:tc>"; };
    const auto row = [&](std::string_view text) { return "<w:tr>" + cell(text) + "</w:tr>"; };
    const auto sdt = [](std::string_view properties, std::string inner) {
        return "<w:sdt><w:sdtPr>" + std::string(properties) + "</w:sdtPr><w:sdtContent>" + inner +
               "</w:sdtContent></w:sdt>";
    };
    // Each item has an id of its own, so neighbouring items remain separate controls instead of
    // being joined into one copy.
    const auto item = [&](int id, std::string inner) {
        return sdt("<w:id w:val=\"" + std::to_string(id) + "\"/><w15:repeatingSectionItem/>", std::move(inner));
    };
    const auto section = [&](std::string items) { return sdt("<w:id w:val=\"1\"/><w15:repeatingSection/>", items); };
    const auto table = [](std::string rows) { return "<w:tbl><w:tblPr/><w:tblGrid/>" + rows + "</w:tbl>"; };
    const std::string paper = row("paper costs ten"), ink = row("ink costs twenty"), stamps = row("stamps cost thirty");
    // The second cell holds its paragraph inside a content control, followed by a bookmark end.
    // The cell thus has no paragraph of its own at the end where the marker could go.
    const std::string form_row = "<w:tr>" + cell("Name") + "<w:tc>" + sdt("<w:tag w:val=\"n\"/>", para(run("Alice"))) +
                                 "<w:bookmarkEnd w:id=\"4\"/></w:tc></w:tr>";
    struct Case {
        const char* name;
        std::string original;
        std::string revised;
        std::string outline;
        std::string text;
    };
    // When item 3 is deleted, its row is marked "tr-" inside its own item control, which stays
    // between items 2 and 4 in the one section. A new section has no mark itself; the rows inside
    // it carry the "tr+". In the last case both cells share one control, and the deleted one is
    // "tc-" next to the cell that stays.
    const Case cases[] = {
        {"a repeating section compared with itself",
         table(row("head") + section(item(2, paper) + item(3, ink) + item(4, stamps)) + row("foot")),
         table(row("head") + section(item(2, paper) + item(3, ink) + item(4, stamps)) + row("foot")),
         "tr[tc] sdt(sdt(tr[tc]) sdt(tr[tc]) sdt(tr[tc])) tr[tc]",
         "head\npaper costs ten\nink costs twenty\nstamps cost thirty\nfoot\n"},
        {"an item edited and one deleted", table(section(item(2, paper) + item(3, ink) + item(4, stamps))),
         table(section(item(2, row("paper costs fifteen")) + item(4, stamps))),
         "sdt(sdt(tr[tc]) sdt(tr-[tc]) sdt(tr[tc]))",
         "paper costs {+fifteen+}[-ten-]\n[-ink costs twenty-]\nstamps cost thirty\n"},
        {"items inserted into a new section", table(row("head")),
         table(row("head") + section(item(2, paper) + item(3, ink))), "tr[tc] sdt(sdt(tr+[tc]) sdt(tr+[tc]))",
         "head\n{+paper costs ten+}\n{+ink costs twenty+}\n"},
        {"rows of one content control and of custom XML",
         table(sdt("<w:tag w:val=\"rows\"/>", paper + ink) + "<w:customXml w:element=\"x\">" + stamps +
               "</w:customXml>"),
         table(sdt("<w:tag w:val=\"rows\"/>", paper + ink) + "<w:customXml w:element=\"x\">" + stamps +
               "</w:customXml>"),
         "sdt(tr[tc] tr[tc]) xml(tr[tc])", "paper costs ten\nink costs twenty\nstamps cost thirty\n"},
        {"a cell that ends with a content control gets no paragraph after it", table(form_row), table(form_row),
         "tr[tc tc!]", "Name\nAlice\n"},
        {"cells of one content control, one of them deleted",
         table("<w:tr>" + sdt("", cell("one two") + cell("three four")) + "</w:tr>"),
         table("<w:tr>" + sdt("", cell("one two")) + "</w:tr>"), "tr[sdt(tc tc-)]", "one two\n[-three four-]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PairResult result = write_pair(c.original, c.revised);
        EXPECT_EQ(table_outline(result.node.element()), c.outline);
        EXPECT_EQ(render(result.node), c.text);
        // Compared with itself, a table of wrapped rows is written as it was.
        if (c.original == c.revised && c.original != table(form_row)) {
            EXPECT_EQ(to_xml(result.node), c.revised);
        }
    }
    // The cell's bookmark end, after its content control, goes to the end of
    // the control's paragraph.
    PairResult form = write_pair(table(form_row), table(form_row));
    const XmlElement* control = find_element(form.node.element(), "w:sdtContent");
    ASSERT_NE(control, nullptr);
    const XmlElement& paragraph = control->children.back().element();
    EXPECT_EQ(paragraph.children.back().element().name, "w:bookmarkEnd");
}

// Where the first search is stopped by its bound, the second, on the items'
// keys (a text's or an object's), finds as short a script; where both are
// stopped the diff says so, and its script still pairs only equal items.
TEST(ParagraphWordDiff, ASearchCutShortIsSearchedAgainOnKeys) {
    // A symbol and a line break are content without text, so the search on keys has to deal with
    // objects as well as with words. Their order is swapped between the two sides to make the
    // shortest script less obvious.
    const std::string arrow = "<w:r><w:sym w:font=\"Wingdings\" w:char=\"F0E0\"/></w:r>";
    const std::string line_break = "<w:r><w:br/></w:r>";
    auto pair = story_pair(para(run("the quick brown fox") + line_break + run("jumps over") + arrow + run("the dog")),
                           para(run("a quick red fox") + arrow + run("jumps") + line_break + run("over the dog")));
    const auto& o = pair->original.blocks[0].as_paragraph()->content();
    const auto& r = pair->revised.blocks[0].as_paragraph()->content();
    ASSERT_TRUE(std::ranges::any_of(o, [](const ContentItem& item) { return !item.has_text(); }));
    // Measures a script by the number of items it deletes and inserts. The sizes are compared
    // instead of the steps, since several scripts can be equally short.
    const auto changed_items = [](const std::vector<ContentStep>& steps) {
        std::size_t count = 0;
        for (const ContentStep& step : steps) count += step.original.size() + step.revised.size();
        return count;
    };
    // Compares the items themselves and not their keys, so a pair matched by key alone would be
    // found here.
    const auto pairs_equal_items = [&](const std::vector<ContentStep>& steps) {
        for (const ContentStep& step : steps)
            for (const auto& [i, j] : step.same)
                if (!content_items_equal(o[i], r[j])) return false;
        return true;
    };
    bool shortest = false;
    const std::vector<ContentStep> exact = paragraph_word_diff(o, r, &shortest);
    EXPECT_TRUE(shortest);
    // The last argument holds the bounds of the first and of the second search. A first bound of 0
    // stops the first search, while the second keeps its usual bound and still reaches a shortest
    // script.
    const std::vector<ContentStep> keyed = paragraph_word_diff(o, r, &shortest, {0, kKeyedDiffCostBound});
    EXPECT_TRUE(shortest);
    EXPECT_EQ(changed_items(keyed), changed_items(exact));
    EXPECT_TRUE(pairs_equal_items(keyed));
    // With both bounds at 0 neither search can finish. The flag turns false and the script is
    // longer than the exact one, but it remains a valid script.
    const std::vector<ContentStep> coarse = paragraph_word_diff(o, r, &shortest, {0, 0});
    EXPECT_FALSE(shortest);
    EXPECT_GT(changed_items(coarse), changed_items(exact));
    EXPECT_TRUE(pairs_equal_items(coarse));
}

// The opening joins runs of white space into one space and cuts a long text at the end of a word,
// adding an ellipsis. The cut here comes after twelve words, which are also sixty characters. A
// paragraph without text gets a fixed phrase, so that its name is never blank.
TEST(ParagraphWordDiff, AParagraphIsNamedByItsFirstWords) {
    const auto opening = [](const std::string& text) {
        auto pair = story_pair(para(run(text)), para(run(text)));
        return paragraph_opening(pair->original.blocks[0].as_paragraph()->content());
    };
    EXPECT_EQ(opening("Short  one."), "Short one.");
    EXPECT_EQ(opening("The Seller shall deliver the goods to the Buyer at the place named in the order, on the day"),
              "The Seller shall deliver the goods to the Buyer at the place\u2026");
    EXPECT_EQ(opening(""), "(an empty paragraph)");
}

// A long paragraph is compared on its items' keys from the first search on:
// the same shortest script, its replaced words one change each.
TEST(ParagraphWordDiff, ALongParagraphIsComparedOnKeys) {
    // The words repeat every 97, so each has many equal partners further along and a careless
    // match could drift. The three replacements occur nowhere in the original and must come out as
    // changes.
    std::vector<std::string> words;
    for (int i = 0; i < 2200; ++i) words.push_back("w" + std::to_string(i % 97));
    std::vector<std::string> changed = words;
    for (std::size_t at : {10u, 1000u, 2150u}) changed[at] = "new" + std::to_string(at);
    const auto joined = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& word : list) text += (text.empty() ? "" : " ") + word;
        return text;
    };
    auto pair = story_pair(para(run(joined(words))), para(run(joined(changed))));
    const auto& o = pair->original.blocks[0].as_paragraph()->content();
    const auto& r = pair->revised.blocks[0].as_paragraph()->content();
    // Each side has 2200 words and 2199 spaces, 4399 items, so together 8798. The check keeps the
    // input long enough for this test if the way text is split into items should change.
    ASSERT_GE(o.size() + r.size(), 4096u);
    bool shortest = false;
    const std::vector<ContentStep> steps = paragraph_word_diff(o, r, &shortest);
    EXPECT_TRUE(shortest);
    std::vector<std::pair<std::size_t, std::size_t>> replaced;
    for (const ContentStep& step : steps) {
        if (step.kind != ContentStep::Kind::Changed) continue;
        // Exactly one item on each side: the spaces and words around a replaced word must stay
        // outside its step.
        ASSERT_EQ(step.original.size(), 1u);
        ASSERT_EQ(step.revised.size(), 1u);
        replaced.emplace_back(step.original.front(), step.revised.front());
    }
    // Word k is item 2k: words and the spaces between them alternate.
    EXPECT_EQ(replaced, (std::vector<std::pair<std::size_t, std::size_t>>{{20, 20}, {2000, 2000}, {4300, 4300}}));
}

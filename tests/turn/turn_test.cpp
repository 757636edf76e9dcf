// Our turn: naming changes, the declined set, the decision summary and the
// change rows, and the groups of changes that are decided together.

#include "outputs/turn/turn.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "document/display/reader.h"
#include "document/view/changes.h"
#include "engine/compare/build.h"
#include "support/compare_options.h"
#include "support/docx.h"

namespace vantorel {
namespace {

using test::test_options;

using test::docx;
using test::p;
using test::r;

// The unmarked run in front gives each paragraph some unchanged text. The tests rely on it: a
// reference can match words outside the change, and the change rows show the whole paragraph.
DisplayParagraph changed(std::string text, RevisionMark mark = RevisionMark::Inserted) {
    DisplayParagraph paragraph;
    paragraph.runs.push_back({"Clause: ", false, RevisionMark::None});
    paragraph.runs.push_back({std::move(text), false, mark});
    return paragraph;
}

// A turn over a preview of one changed paragraph per text.
TurnComparison turn_of(const std::vector<std::string>& texts) {
    // Each text becomes a paragraph with one change, so the text at index i is change i in the
    // code and number i + 1 to the reader. No groups and no review are set; tests that need groups
    // fill them in themselves.
    TurnComparison turn;
    Story story{"Document", StoryKind::Body, {}};
    for (const std::string& text : texts) story.blocks.emplace_back(changed(text));
    turn.preview.stories.push_back(std::move(story));
    return turn;
}

// The redline of two bodies as the turn builds it.
TurnComparison turn_of_bodies(const Package& original, const Package& revised) {
    auto redline = build_redline(original, revised, test_options(), false);
    EXPECT_TRUE(redline) << redline.error().to_string();
    auto preview = read_preview(redline->package);
    EXPECT_TRUE(preview);
    // The preview and the groups are both read from the same package, so their change indexes
    // agree. Both reads must come before the return, which moves the package into the turn.
    auto linked = linked_changes(redline->package);
    EXPECT_TRUE(linked) << linked.error().to_string();
    return TurnComparison{std::move(redline->package), std::move(*preview), std::move(*linked), std::nullopt};
}

TEST(ChangeReference, NumbersAndTexts) {
    std::vector<std::string> texts;
    // Twelve fees take indexes 0 to 11 and the deposit takes 12, which makes the 13 changes the
    // messages count.
    for (int i = 0; i < 12; ++i) texts.push_back(fmt::format("fee {}", i));
    texts.push_back("Deposit \"held\" in trust");
    const TurnComparison turn = turn_of(texts);

    // A case expects either an index or an error text; the index decides which of the two is
    // checked.
    struct Case {
        std::string reference;
        std::optional<std::size_t> index;
        std::string error;
    };
    // Numbers count from 1 and the result from 0, so "3" gives 2, while 0 and 14 lie just outside
    // the range of 1 to 13. Text is matched without regard to case or to the width of spaces. An
    // ambiguous text lists the first ten matches of its twelve, and a line break is shown escaped
    // so that the message stays on one line.
    const Case cases[] = {
        {"3", 2, ""},
        {"#3", 2, ""},
        {"+3", 2, ""},
        {"  ##3 ", 2, ""},
        {"0", std::nullopt, "change 0 is not in the comparison (13 changes)"},
        {"14", std::nullopt, "change 14 is not in the comparison (13 changes)"},
        {"DEPOSIT  \"held\"", 12, ""},
        // A minus sign makes it text.
        {"-3", std::nullopt, "no change contains \"-3\""},
        {"nothing\nhere", std::nullopt, "no change contains \"nothing\\nhere\""},
        {"fee", std::nullopt,
         "12 changes contain \"fee\" (changes 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); quote more of the text or give the "
         "number"},
        // Only the unchanged rest holds the words: the second pass finds the paragraph.
        {"Clause: Deposit", 12, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        auto resolved = resolve_change_reference(turn, c.reference);
        // The assertions stop the test before a result is read as a value or an error that it does
        // not hold.
        if (c.index) {
            ASSERT_TRUE(resolved) << resolved.error().to_string();
            EXPECT_EQ(*resolved, *c.index);
        } else {
            ASSERT_FALSE(resolved);
            EXPECT_EQ(resolved.error().message(), c.error);
        }
    }
}

TEST(DeclinedSet, ReviewDeclinesAcceptsAndGroups) {
    TurnComparison turn = turn_of({"a", "b", "c", "d", "e"});
    // Groups hold indexes from 0, so changes 2 and 4 as a reader counts them are decided together.
    turn.linked = {{1, 3}};
    Review review = new_review();
    review.entries[0].decision = ChangeDecision::Decline;
    review.entries[2].decision = ChangeDecision::Accept;
    review.entries[9].decision = ChangeDecision::Decline;  // no longer in the comparison

    // The third argument of declined_change_set lists the declines, the fourth the accepts, and
    // the last flag declines all changes to begin with.
    const std::size_t three[] = {3};
    const std::size_t zero[] = {0};
    const std::size_t one[] = {1};
    EXPECT_EQ(declined_change_set(turn, &review, {}, {}, false), (DeclinedSet{0}));
    EXPECT_EQ(declined_change_set(turn, nullptr, {}, {}, false), (DeclinedSet{}));
    // A declined member brings its group, even against an explicit accept.
    EXPECT_EQ(declined_change_set(turn, &review, three, one, false), (DeclinedSet{0, 1, 3}));
    // Given both ways, a change ends accepted.
    EXPECT_EQ(declined_change_set(turn, &review, zero, zero, false), (DeclinedSet{}));
    // The flag starts from 0 to 4 and the explicit accept takes out 0. Change 2 stays declined
    // although the review accepts it: the flag outweighs the review, but not an accept given in
    // the call.
    EXPECT_EQ(declined_change_set(turn, &review, {}, zero, true), (DeclinedSet{1, 2, 3, 4}));
    // Declining everything in a comparison without changes gives an empty set, not an error.
    EXPECT_EQ(declined_change_set(turn_of({}), nullptr, {}, {}, true), (DeclinedSet{}));
}

TEST(DecisionSummary, Wording) {
    // With no changes at all both "none" and "all" would be true, so this case has a wording of
    // its own.
    EXPECT_EQ(decline_summary(0, 0), "the draft has no changes");
    EXPECT_EQ(decline_summary(4, 0), "none of the 4 changes declined");
    EXPECT_EQ(decline_summary(4, 4), "all 4 changes declined");
    EXPECT_EQ(decline_summary(4, 2), "2 of 4 changes declined");
}

TEST(ShortenText, CollapsesAndCuts) {
    EXPECT_EQ(shorten_text("a  b\nc", 160), "a b c");
    // The limit counts characters, not bytes. Exactly 160 fit uncut; one more, here a letter of
    // two bytes, leaves 159 and the ellipsis, which counts towards the limit. A limit of 0 still
    // gives the ellipsis, so a cut text is never shown as empty.
    const std::string exact(160, 'x');
    EXPECT_EQ(shorten_text(exact, 160), exact);
    EXPECT_EQ(shorten_text(exact + "\u00e9", 160), std::string(159, 'x') + "\u2026");
    EXPECT_EQ(shorten_text("\u00e9\u00e9\u00e9", 2), "\u00e9\u2026");
    EXPECT_EQ(shorten_text("abc", 0), "\u2026");
}

TEST(ChangeRows, DecisionsAndDecidedWith) {
    TurnComparison turn = turn_of({"first   change", "second", "third"});
    turn.linked = {{0, 2}};
    Review review = new_review();
    review.entries[1].decision = ChangeDecision::Accept;
    // The declines come from the set and the accept from the review. Indexes 0 and 2 are one
    // group, so rows 1 and 3 name each other, counted from 1, and the row without a group has no
    // such field. The exact text can be compared because ordered_json keeps the keys in the order
    // they were added.
    const nlohmann::ordered_json rows = turn_change_rows(turn.preview, &review, DeclinedSet{0, 2}, turn.linked);
    EXPECT_EQ(rows.dump(), R"([{"change":1,"text":"Clause: first change","decision":"decline","decided_with":[3]},)"
                           R"({"change":2,"text":"Clause: second","decision":"accept"},)"
                           R"({"change":3,"text":"Clause: third","decision":"decline","decided_with":[1]}])");
    EXPECT_EQ(turn_change_rows(turn.preview, nullptr, {}, {})[1]["decision"], nullptr);
}

TEST(LinkedChanges, TheTwoEndsOfAMove) {
    const std::string moved = "The parties shall meet once every quarter to review the progress of the works.";
    const std::string stays = p("Second clause stays.") + p("Third clause stays.");
    const TurnComparison turn = turn_of_bodies(docx(p(moved) + stays + p("Last clause stays.")),
                                               docx(stays + p(moved) + p("Last clause stays.")));
    // A move shows as two changes, the paragraph taken out at the top and the same one put in
    // further down.
    ASSERT_EQ(turn_change_count(turn), 2u);
    EXPECT_EQ(turn.linked, (LinkedGroups{{0, 1}}));
    // Naming the first end alone is enough: the group brings in the other, so a move is never half
    // undone.
    const std::size_t first[] = {0};
    EXPECT_EQ(declined_change_set(turn, nullptr, first, {}, false), (DeclinedSet{0, 1}));
}

TEST(LinkedChanges, ANoteReferenceWithItsNote) {
    const std::string reference =
        R"(<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="1"/></w:r>)";
    const TurnComparison turn =
        turn_of_bodies(docx(p("Payment is due.") + p("Other clause.")),
                       docx("<w:p>" + r("Payment is due.") + reference + "</w:p>" + p("Other clause."),
                            R"(<w:footnote w:id="1">)" + p("See the schedule.") + "</w:footnote>"));
    // The paragraph with the reference and the text of the note are at least two changes. Their
    // exact number is left open; what counts is that the one group is as large as the whole
    // comparison.
    ASSERT_GE(turn_change_count(turn), 2u);
    ASSERT_EQ(turn.linked.size(), 1u);
    EXPECT_EQ(turn.linked[0].size(), turn_change_count(turn));
}

// The paragraph mark before an added last paragraph, which carries its
// insertion, is no change of its own: the one change is the paragraph.
TEST(LinkedChanges, AnAddedLastParagraphWithTheMarkBeforeIt) {
    const TurnComparison turn =
        turn_of_bodies(docx(p("One.") + p("Two.")), docx(p("One.") + p("Two.") + p("Three added at the end.")));
    ASSERT_EQ(turn_change_count(turn), 1u);
    // A lone change has nothing to be decided with, so there is no group, not a group of one.
    EXPECT_EQ(turn.linked, LinkedGroups{});
}

TEST(LinkedChanges, PresentationsAreRefused) {
    Package deck;
    // These two parts are enough for the package to be taken for a presentation. The refusal has
    // to be an error, because an empty list of groups would read as a document whose changes are
    // all independent.
    deck.parts.push_back({"[Content_Types].xml", "<Types/>"});
    deck.parts.push_back({"ppt/presentation.xml", "<p:presentation/>"});
    auto linked = linked_changes(deck);
    ASSERT_FALSE(linked);
    EXPECT_EQ(linked.error().message(),
              "A working copy works on Word documents, and this is a PowerPoint presentation");
}

}  // namespace
}  // namespace vantorel

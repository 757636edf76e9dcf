// Real decks: pairs written by LibreOffice Impress and small hand-written
// packages (fixtures/make_fixtures.py), each with known edits. Every pair
// must compare, and the listed changes must be exactly the edits made.

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/pptx/slide_comparison.h"
#include "engine/redline/options.h"
#include "helpers.h"

namespace vantorel {
namespace {

using namespace vantorel::testing;
using ::testing::AnyOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// One fixture pair and what comparing it must give. Both lists are matched whole and in order, so
// an extra, missing or reordered entry fails the case.
struct DeckCase {
    const char* name;
    std::vector<std::string> stories;
    std::vector<std::string> changes;
};

// Opens the "-original" and "-revised" decks of a pair and compares them with the default options.
// It returns a value, so it can't use the ASSERT macros, which need a void function; a failure is
// recorded with EXPECT and an empty comparison is returned.
PresentationComparison compare_fixture(const std::string& name) {
    const std::filesystem::path folder(VANTOREL_FIXTURES);
    auto original = open_package(folder / (name + "-original.pptx"));
    auto revised = open_package(folder / (name + "-revised.pptx"));
    EXPECT_TRUE(original && revised) << name;
    // Both packages are dereferenced below, so a missing one has to end the function here even
    // though the failure is already recorded.
    if (!original || !revised) return {};
    auto result = compare_presentations(*original, *revised, default_compare_options());
    EXPECT_TRUE(result) << name << ": " << (result ? "" : result.error().to_string());
    return result ? std::move(*result) : PresentationComparison{};
}

// Text form of a whole comparison for failure messages: each story name, then its block lines
// indented by two spaces.
std::string dump(const PresentationComparison& comparison) {
    std::string out;
    for (const Story& story : comparison.document.stories) {
        out += story.name + "\n";
        for (const std::string& line : block_lines(story.blocks)) out += "  " + line + "\n";
    }
    return out;
}

TEST(Decks, EveryPairListsExactlyItsEdits) {
    // Kept and inserted slides are numbered by their place in the revised deck, a deleted one by
    // its place in the original. That is why "hidden" expects both a "Slide 3" and an "Original
    // slide 3". In "table", the texts South and 80 count as two insertions, not one.
    const std::vector<DeckCase> cases = {
        {"bullets",
         {"Slide 1: Quarterly results", "Slide 2: Outlook"},
         // LibreOffice wrote the two kept bullets with other paragraph properties.
         {"insertion: twelve", "deletion: ten", "formatting: Hire two engineers", "formatting: Open the Leeds office",
          "insertion: Launch the mobile app"}},
        {"table",
         {"Slide 1: Sales by region"},
         {"insertion: 120", "deletion: 100", "insertion: South", "insertion: 80"}},
        {"hidden",
         {"Slide 1: Plan", "Slide 2 (inserted) (hidden): Backup", "Slide 3 (hidden): Budget",
          "Original slide 3 (deleted): Old ideas"},
         {"insertion: Backup", "insertion: Extra figures", "deletion: Old ideas", "deletion: Drop the fax machine"}},
        {"pictures", {"Slide 1: Logo", "Slide 2: Team photo"}, {"insertion: [image]", "deletion: [image]"}},
        {"groups", {"Slide 1: Org chart"}, {"insertion: reviews", "deletion: writes"}},
        {"handpictures", {"Slide 1: Gallery"}, {"deletion: [image]"}},
        {"mixed",
         {"Slide 1: Start", "Notes of slide 1: Start", "Slide 2 (hidden): Appendix"},
         {"insertion: words", "deletion: text", "insertion: Then start the demo"}},
    };
    // EXPECT is used throughout, so one failing pair doesn't keep the later ones from running.
    for (const DeckCase& c : cases) {
        const PresentationComparison result = compare_fixture(c.name);
        EXPECT_THAT(story_names(result.document.stories), ElementsAreArray(c.stories)) << c.name << "\n"
                                                                                       << dump(result);
        EXPECT_THAT(change_lines(result.summary), ElementsAreArray(c.changes)) << c.name << "\n" << dump(result);
    }
}

TEST(Decks, NotesEditIsOneInsertion) {
    const PresentationComparison result = compare_fixture("notes");
    EXPECT_THAT(story_names(result.document.stories),
                ElementsAre("Slide 1: Welcome", "Notes of slide 1: Welcome", "Slide 2: Close"))
        << dump(result);
    // Where the inserted space falls among equal spaces is the diff's choice.
    EXPECT_THAT(change_lines(result.summary), ElementsAre(AnyOf("insertion: Leeds ", "insertion:  Leeds")))
        << dump(result);
    // The list above is built from the summary's changes; this checks the separate insertion
    // counter, which must agree with it.
    EXPECT_EQ(result.summary.insertions, 1u);
}

TEST(Decks, ReorderedSlidesAreOneMove) {
    // Swapping two neighbouring slides can be read as either one moving past the other, so both
    // answers are accepted, but only one move may be listed.
    const PresentationComparison result = compare_fixture("reorder");
    EXPECT_THAT(change_lines(result.summary),
                ElementsAre(AnyOf("move: Gamma The third slide of three", "move: Beta The second slide of three")))
        << dump(result);
    EXPECT_EQ(result.summary.moves, 1u);
    // A moved slide is shown at its old and its new place, so three slides give 3 + 1 = 4 stories.
    EXPECT_EQ(result.document.stories.size(), 4u);
}

// A slide that moves and also changes must still be paired with its original: one move plus the
// word edit, not a whole slide deleted and another inserted.
TEST(Decks, MovedAndEditedSlideShowsItsChangedWord) {
    const PresentationComparison result = compare_fixture("moved_edit");
    EXPECT_THAT(story_names(result.document.stories),
                ElementsAre("Slide 1: Agenda", "Original slide 2 (moved to slide 4): Budget", "Slide 2: Hiring",
                            "Slide 3: Closing", "Slide 4 (moved from slide 2): Budget"))
        << dump(result);
    EXPECT_EQ(result.summary.moves, 1u);
    // A superset match leaves room for the entry of the move itself, whose text isn't pinned here.
    EXPECT_THAT(change_lines(result.summary), ::testing::IsSupersetOf({"insertion: twelve", "deletion: ten"}))
        << dump(result);
    // The last story is the slide at its new place, "Slide 4 (moved from slide 2)".
    const auto& moved = result.document.stories.back();
    bool kept_moved = false;
    for (const std::string& line : block_lines(moved.blocks)) {
        EXPECT_EQ(line.find("[="), std::string::npos) << line;  // nothing of it is unmarked
        // "[>" opens a run marked as moved here. Finding the unedited start of the sentence behind
        // it shows that kept words carry the move mark, not an insertion mark.
        kept_moved = kept_moved || line.find("[>The travel budget for the coming year is ") != std::string::npos;
    }
    EXPECT_TRUE(kept_moved) << dump(result);
}

TEST(Decks, AFileComparedWithItselfHasNoChanges) {
    for (const char* name :
         {"bullets", "table", "hidden", "pictures", "groups", "mixed", "notes", "reorder", "moved_edit"}) {
        const std::filesystem::path path =
            std::filesystem::path(VANTOREL_FIXTURES) / (std::string(name) + "-revised.pptx");
        auto package = open_package(path);
        ASSERT_TRUE(package) << name;
        // The same package object serves as both sides, so any reported change would come from the
        // comparison itself.
        auto result = compare_presentations(*package, *package, default_compare_options());
        ASSERT_TRUE(result) << name;
        // Equality with a default-constructed summary covers the counters and the change list in
        // one check.
        EXPECT_EQ(result->summary, RedlineSummary{}) << name;
        for (const Story& story : result->document.stories) {
            std::vector<const DisplayParagraph*> paragraphs;
            paragraph_blocks(story.blocks, paragraphs);
            for (const DisplayParagraph* paragraph : paragraphs) {
                // Paragraphs and runs carry separate marks, so a clean paragraph mark says nothing
                // about its runs and both levels are checked.
                EXPECT_EQ(paragraph->mark, RevisionMark::None) << name;
                for (const DisplayRun& run : paragraph->runs) EXPECT_EQ(run.mark, RevisionMark::None) << name;
            }
        }
    }
}

TEST(Decks, ImpressTextReadsAsWritten) {
    auto package = open_package(std::filesystem::path(VANTOREL_FIXTURES) / "bullets-revised.pptx");
    ASSERT_TRUE(package);
    auto text = presentation_text(*package);
    ASSERT_TRUE(text) << text.error().to_string();
    // The outer list has one entry per slide and the inner one an entry per paragraph, with the
    // title first.
    EXPECT_THAT(
        *text,
        ElementsAre(ElementsAre("Quarterly results", "Revenue grew by twelve percent", "Costs stayed flat this year"),
                    ElementsAre("Outlook", "Hire two engineers", "Open the Leeds office", "Launch the mobile app")));
    // The plain text above doesn't show bullets, so the deck is read again as shapes to check the
    // flag on the first paragraph of the first slide's second shape.
    auto slides = read_presentation(*package);
    ASSERT_TRUE(slides);
    EXPECT_TRUE((*slides)[0].shapes[1].content.paragraphs()->front().bulleted);
}

}  // namespace
}  // namespace vantorel

/*
 * Checks the wording and order of the sentences redline_notes builds from two counts, a flag and a
 * list of paragraph openings. The table varies the counts alone, then two single calls add the
 * flag and the list. Whole vectors are compared, so an extra, missing or reordered note fails.
 */
#include <gtest/gtest.h>

#include "engine/redline/caveats.h"

namespace vantorel {
namespace {

TEST(RedlineNotes, OneLinePerCountThatIsNotZeroBlocksFirst) {
    struct Case {
        std::uint64_t blocks;
        std::uint64_t stories;
        std::vector<std::string> notes;
    };
    // Two zeros must give an empty list, not a sentence about zero. The last case mixes singular
    // and plural, 1 block with "was" and 2 stories with "belong" and "are", so each count has to
    // pick its own verb.
    const Case cases[] = {
        {0, 0, {}},
        {3, 0, {"3 blocks of unsupported content were carried over without tracking"}},
        {0, 1, {"1 header/footer story belongs to sections only the original has and is not shown"}},
        {1,
         2,
         {"1 block of unsupported content was carried over without tracking",
          "2 header/footer stories belong to sections only the original has and are not shown"}},
    };
    for (const Case& c : cases) EXPECT_EQ(redline_notes(c.blocks, c.stories), c.notes) << c.blocks << " " << c.stories;
    EXPECT_EQ(redline_notes(0, 1, true),
              (std::vector<std::string>{
                  "1 header/footer story belongs to sections only the original has and is not shown",
                  "a source document was protected against editing; the redline is left unprotected so that its "
                  "changes can be accepted and rejected"}));
    // Each paragraph whose word diff was cut short, by its first words, last.
    const std::vector<std::string> coarse{"The Seller shall\u2026", "Price"};
    // Entries are quoted as given, in list order: the ellipsis is already part of the first one,
    // and "Price" gets none.
    EXPECT_EQ(redline_notes(1, 0, false, coarse),
              (std::vector<std::string>{"1 block of unsupported content was carried over without tracking",
                                        "the paragraph \u201cThe Seller shall\u2026\u201d has too many changes to be "
                                        "compared word by word throughout: part of it is shown deleted and inserted "
                                        "whole",
                                        "the paragraph \u201cPrice\u201d has too many changes to be compared word by "
                                        "word throughout: part of it is shown deleted and inserted whole"}));
}

}  // namespace
}  // namespace vantorel

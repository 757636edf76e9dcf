/*
 * Builds the warning sentences of a comparison from its counts and flags; a comparison with
 * nothing to warn about gives an empty list.
 */
#include "engine/redline/caveats.h"

#include <fmt/format.h>

namespace vantorel {

std::vector<std::string> redline_notes(std::uint64_t untracked_blocks, std::uint64_t untracked_stories,
                                       bool source_protected, std::span<const std::string> coarse_paragraphs) {
    std::vector<std::string> notes;
    // Noun and verb are chosen apart because words stand between them: 1 gives "1 block of
    // unsupported content was", 3 gives "3 blocks of unsupported content were".
    if (untracked_blocks != 0)
        notes.push_back(fmt::format("{} {} of unsupported content {} carried over without tracking", untracked_blocks,
                                    untracked_blocks == 1 ? "block" : "blocks",
                                    untracked_blocks == 1 ? "was" : "were"));
    if (untracked_stories != 0)
        notes.push_back(fmt::format("{} header/footer {} to sections only the original has and {} not shown",
                                    untracked_stories, untracked_stories == 1 ? "story belongs" : "stories belong",
                                    untracked_stories == 1 ? "is" : "are"));
    if (source_protected)
        notes.push_back(
            "a source document was protected against editing; the redline is left unprotected so that its changes "
            "can be accepted and rejected");
    for (const std::string& opening : coarse_paragraphs) notes.push_back(coarse_paragraph_note(opening));
    return notes;
}

// The opening is put in as it comes, neither shortened nor checked for being empty:
// paragraph_opening has already cut a long one and names a paragraph without text.
std::string coarse_paragraph_note(std::string_view opening) {
    return fmt::format(
        "the paragraph \u201c{}\u201d has too many changes to be compared word by word throughout: part of it is "
        "shown deleted and inserted whole",
        opening);
}

}  // namespace vantorel

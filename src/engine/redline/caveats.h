#pragma once
// What a redline leaves out or carries over without tracking, in the words
// both the command line and the window warn with.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// One line for the untracked blocks, then one for the original's header and
// footer stories not shown, each only when its count is not 0; then one
// when a source enforced editing protection, which the redline leaves out;
// then one for each paragraph whose word diff its bound cut short
// (coarse_paragraph_note).
std::vector<std::string> redline_notes(std::uint64_t untracked_blocks, std::uint64_t untracked_stories,
                                       bool source_protected = false,
                                       std::span<const std::string> coarse_paragraphs = {});

// "the paragraph “{opening}” has too many changes to be compared word by
// word throughout: part of it is shown deleted and inserted whole".
std::string coarse_paragraph_note(std::string_view opening);

}  // namespace vantorel

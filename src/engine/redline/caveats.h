#pragma once
// What a redline leaves out or carries over without tracking, in the words
// both the command line and the window warn with.

#include <cstdint>
#include <string>
#include <vector>

namespace vantorel {

// One line for the untracked blocks, then one for the original's header and
// footer stories not shown, each only when its count is not 0; then one
// when a source enforced editing protection, which the redline leaves out.
std::vector<std::string> redline_notes(std::uint64_t untracked_blocks, std::uint64_t untracked_stories,
                                       bool source_protected = false);

}  // namespace vantorel

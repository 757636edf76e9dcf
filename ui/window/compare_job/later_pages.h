#pragma once
// The report's own pages of a long document, laid out in two steps: the
// compare job lays out the pages a first screen shows, and once the window
// has drawn the comparison it lays out the rest beside it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "document/comments/word_comments.h"
#include "document/display/display_document.h"
#include "ui/window/compare_job/full_view.h"

namespace vantorel {

// The pages the compare job lays out: at most a page and a half shows in any
// window, a short first page (a title page) besides. The rest are laid out
// after the comparison is drawn (the launch about 0.55× the time;
// bench/NOTES.md, "Later pages laid out after the first frame").
inline constexpr std::uint32_t kFirstScreenPages = 3;

// A copy of the preview with all its own pages laid out, and its view built
// with the Word comments the shown view places.
struct LaidOutPages {
    std::shared_ptr<const DisplayDocument> preview;
    FullView full;
};

// Lays out the pages that the compare job left (own_pages_partial), on a
// thread of the lowest priority so that it never slows the window drawing
// meanwhile; none when nothing is left or a report face cannot be read.
std::optional<LaidOutPages> lay_out_remaining_pages(const DisplayDocument& preview,
                                                    std::vector<PlacedComment> word_comments);

}  // namespace vantorel

#pragma once
// What every report operation takes of one comparison: the descriptive record
// with the compared data attached, the user's two report choices, and where
// the body drew each change so that other sections can link to it. Change
// indices count from 0 in the order of changed_blocks; users see index + 1.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/comments/word_comments.h"
#include "document/display/display_document.h"
#include "engine/redline/state.h"
#include "records/review/review.h"

namespace vantorel {

struct ReportComparison {
    std::string original;  // file names
    std::string revised;
    std::string date;                            // "%Y-%m-%d"
    std::optional<std::vector<bool>> untracked;  // per change: made without tracking
    std::optional<std::string> original_caption;
    std::optional<std::vector<std::string>> earlier_captions;
    std::optional<std::vector<std::optional<std::size_t>>> since;  // per change: index into earlier_captions
    std::optional<std::string> title;
    std::optional<std::string> revised_caption;
    DisplayDocument preview;
    std::vector<PlacedComment> comments;
    ChangeCounts counts;
    std::optional<Review> review;
};

struct ReportOptions {
    bool changes_only = false;
    bool word_comments = true;
};

// Top of the row or paragraph that holds a change; page 0, y 0 when no row showed it.
struct ChangePosition {
    std::uint64_t page = 0;
    float y = 0;
    // The number of the document page the body drew it on; for a note's
    // change the page its reference was drawn on, for a header's or footer's
    // the first page that shows it; 0 for a change on no page of the body
    // (slides, a change never drawn).
    std::uint32_t document_page = 0;

    bool operator==(const ChangePosition&) const = default;
};

// The two file names and the date part of the timestamp; every optional field empty.
ReportComparison new_report_comparison(const std::filesystem::path& original, const std::filesystem::path& revised,
                                       std::string_view timestamp);

// Any story is a slide.
bool is_presentation(std::span<const Story> stories);
bool is_presentation(const DisplayDocument& preview);

}  // namespace vantorel

#pragma once
// The exports that start from the open comparison, which the toolbar, its
// document menu, Ctrl+S and the comments panel offer: the PDF report of the
// comparison (written by a background job, its notice that of the window's
// file tasks), the review's Markdown, and the copy with comments and the
// comments' brief of a document reviewed alone.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/comments/word_comments.h"
#include "document/display/display_document.h"
#include "records/review/review.h"
#include "records/text_comments/comment_file.h"
#include "ui/window/exports/export_flow.h"
#include "use_cases/compare_case/shown_report.h"

namespace vantorel {

struct WindowState;
struct Services;

// "Export PDF…", the toolbar's "export-pdf-result" and Ctrl+S on two
// presentations: nothing without a finished comparison and its preview;
// otherwise the report taken as it stands, so that later edits do not
// change the report being written, the save dialog for
// "{stem}-comparison.pdf", then the job.
void export_comparison_report(WindowState& view, const Services& services);

// The chosen target: refused when it is one of the compared documents (by
// file identity), otherwise written by the job in the background, which
// refuses what the command line refuses of a PDF report (a version of the
// open project or another, a file the app keeps, a hard link, a file of
// another kind) in its words.
void finish_comparison_report(WindowState& view, const Services& services, ShownReport job);

// The job: the report written by its use case (write_shown_report). The
// error with its causes, or none.
std::optional<std::string> comparison_report_job(const ShownReport& job);

// "Export review…" of the document menu: the review's Markdown, built at
// once from the review as it stands, then the save dialog for
// "{stem}-review.md".
void export_review(WindowState& view, const Services& services);

// The chosen target: refused when it is one of the compared documents,
// otherwise written through a temporary file renamed over it, so that a
// failed write leaves a file that was there whole, unless the guard of the
// comparison's outputs refuses it (write_shown_review).
void finish_review_export(WindowState& view, const Services& services, const std::filesystem::path& target,
                          const std::string& text, const std::filesystem::path& original,
                          const std::filesystem::path& revised);

// A document reviewed alone: its copy with the open comments as Word
// comments ("save-with-comments", Ctrl+S), the Markdown brief of its open
// comments on the clipboard ("Copy for AI") and in a file ("Export
// comments…"). The comments panel's work fills them in.
void save_copy_with_comments(WindowState& view, const Services& services);
void copy_comments_brief(WindowState& view, const Services& services);
void export_comments_brief(WindowState& view, const Services& services);

inline constexpr std::string_view kCopyOverDocumentMessage =
    "Save the copy with comments under another name: the document itself stays as it is";
inline constexpr std::string_view kBriefOverDocumentMessage =
    "Save the comments under another name: the document itself stays as it is";

// The steps once the save dialog has answered with a target: the window's
// own refusal of the document itself, then the command line's refusals of
// the Word copy and the Markdown brief (save_comments_copy,
// save_comments_brief).
void finish_copy_with_comments(WindowState& view, const Services& services, const std::filesystem::path& document,
                               const std::optional<CommentFile>& store, const std::string& author,
                               const std::filesystem::path& target);
void finish_comments_brief(WindowState& view, const Services& services, const std::filesystem::path& document,
                           const std::string& text, const std::filesystem::path& target);

}  // namespace vantorel

#pragma once
// The comparison of two documents, the one road every comparison takes: both
// packages opened, Word told from PowerPoint, the redline built (or the
// slides compared) and read back, its numbered changes completing the
// listed ones (complete_listed_changes), then only the steps the caller asks
// for: the preview kept, both documents' Word comments placed on it, the
// changes made without tracking marked, the changes' review fingerprints
// and the stored review. Writing the outputs is a step of its own, after the
// check that no output replaces an input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/comments/word_comments.h"
#include "document/display/model.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "engine/untracked/marks.h"
#include "engine/untracked/untracked.h"
#include "office/package/package.h"
#include "outputs/report/inputs.h"
#include "records/review/review.h"
#include "support/base/operation_files.h"
#include "support/base/paths.h"
#include "support/base/result.h"

namespace vantorel {

// Where the stored review of a comparison is looked for: the reviews folder
// and the two compared files, whose bytes name the review file.
struct ReviewLookup {
    std::filesystem::path folder{};
    std::filesystem::path original{};
    std::filesystem::path revised{};
};

// What a caller wants beside the comparison itself.
struct ComparisonSteps {
    // The redline read back as a preview, kept (a slide comparison always
    // has its view). A Word comparison always reads it, for its counts.
    bool preview = false;
    // Both documents' Word comments placed on the preview (Word documents);
    // comments that cannot be read are left out.
    bool word_comments = false;
    // The changes made without tracking marked (Word documents; the
    // original is the draft we sent).
    bool untracked = false;
    // One review fingerprint per numbered change.
    bool fingerprints = false;
    // The stored review of the comparison (with the fingerprints).
    std::optional<ReviewLookup> review{};
    // Both documents' Word comments merged into the redline.
    bool merge_comments = true;
    // The kinds are not told apart: the redline builder takes any package and
    // refuses what is no Word document.
    bool word_only = false;
    // A redline file will be written, which two presentations cannot give:
    // refused as soon as the kinds are known.
    bool redline_file = false;
    // "could not open {path}" above the error of a document that cannot be opened.
    bool name_unopened = false;
    // A redline that cannot be read back, or checked for changes made
    // without tracking, leaves the comparison without them (the preview's
    // error kept) instead of failing it.
    bool lenient = false;
    // Only a check for changes made without tracking that fails leaves the
    // comparison without its marks (the error kept).
    bool untracked_optional = false;
};

// The marks of one comparison with earlier versions: which newer earlier
// version each change was made after.
struct RoundMarks {
    std::vector<std::string> names;                            // the newer earlier versions, in list order
    std::vector<std::optional<std::size_t>> by_change;         // per numbered change: a position in names
    std::vector<std::optional<std::size_t>> by_listed_change;  // per listed change

    bool operator==(const RoundMarks&) const = default;
};

// What a report of several comparisons tells of each.
struct ComparisonSummary {
    RedlineSummary summary;
    std::optional<UntrackedFindings> untracked;
    std::optional<RoundMarks> rounds;
    std::size_t changed_rows = 0;  // numbered changes
    bool comments_unread = false;  // the Word comments asked for could not be read
};

// A comparison: what the comparison of two documents and its steps gave,
// and, for a report of several, its comparisons with each earlier version.
struct Comparison {
    DocumentKind kind = DocumentKind::Word;
    std::optional<Package> redline{};              // two Word documents
    RedlineSummary summary{};                      // of the redline, or of the slide comparison
    std::optional<DisplayDocument> preview{};      // the redline read back, or the slide comparison's view
    std::optional<Error> preview_error{};          // why a lenient comparison has no preview
    std::vector<PlacedComment> word_comments{};    // when asked for
    std::optional<UntrackedFindings> untracked{};  // when asked for, of two Word documents
    // Why the comments, or the marks of a lenient or optional check, that
    // were asked for are missing.
    std::optional<Error> word_comments_error{};
    std::optional<Error> untracked_error{};
    std::vector<std::string> fingerprints{};  // when asked for, one per numbered change
    std::optional<Review> review{};           // when asked for and stored
    // Per listed change of two Word documents, when asked for: its numbered change.
    std::vector<std::optional<std::size_t>> change_numbers{};
    // A report of several: one per earlier version, in order (the summary
    // above is the first's), and the report's entries with their views,
    // kept until the report is written.
    std::vector<ComparisonSummary> comparisons{};
    std::vector<ReportComparison> report_entries{};
};

struct OpenedPair {
    Package original{};
    Package revised{};
};

// The refusal of a redline file for two presentations.
inline constexpr std::string_view kPresentationRedlineRefusal =
    "PowerPoint has no tracked changes, so two presentations cannot be compared into a redline file; write the "
    "comparison as a PDF report instead";

// One document opened; with `name_path` a failure is "could not open {path}"
// above the package's error.
Result<Package> open_document(const std::filesystem::path& path, bool name_path);

// Both documents opened, the original first.
Result<OpenedPair> open_pair(const std::filesystem::path& original, const std::filesystem::path& revised,
                             bool name_path);

// The kind both packages share. Errors: "not a Word document or PowerPoint
// presentation" (the original examined first), "cannot compare a {} with a
// {}: both documents must be Word documents or both PowerPoint presentations".
Result<DocumentKind> package_kind(const Package& original, const Package& revised);

// The comparison of two open packages (only read) and its steps. The review
// step reads the files the lookup names. Errors: those of telling the kinds
// apart, the refusal of a redline file for presentations, those of the
// comparison, of reading the redline back and of the untracked check (unless
// lenient).
Result<Comparison> compare_opened(const Package& original, const Package& revised, const CompareOptions& options,
                                  const ComparisonSteps& steps);

// Both files opened and compared. Errors: those of opening, then those of
// compare_opened.
Result<Comparison> compare_paths(const std::filesystem::path& original, const std::filesystem::path& revised,
                                 const CompareOptions& options, const ComparisonSteps& steps);

// Where a comparison is written: either, both or neither.
struct ComparisonOutputs {
    std::optional<std::filesystem::path> redline{};
    std::optional<std::filesystem::path> pdf{};
};

// The files of one comparison refused as refuse_overwrites does (the
// original, the revised document; the redline output, the PDF report).
Status check_outputs(const std::filesystem::path& original, const std::filesystem::path& revised,
                     const std::optional<std::filesystem::path>& output,
                     const std::optional<std::filesystem::path>& pdf);

// The files of one comparison: the original and the revised document;
// the redline output and the PDF report.
OperationFiles comparison_files(const std::filesystem::path& original, const std::filesystem::path& revised,
                                const std::optional<std::filesystem::path>& output,
                                const std::optional<std::filesystem::path>& pdf);

// The report's bytes written through a temporary file renamed over the
// path; a failure is "writing {path}" above the cause.
Status write_pdf(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// The PDF report of the comparison (from its preview, its Word comments and
// its counts; no review), as bytes.
Result<std::vector<std::uint8_t>> comparison_report_bytes(const Comparison& comparison, const ReportComparison& entry,
                                                          const ReportOptions& options);

// The report rendered before anything is written, then the redline saved,
// then the report written. The comparison must have its preview when a PDF
// is asked for, and its redline when a redline file is.
Status write_redline_and_report(const Comparison& comparison, const ComparisonOutputs& outputs,
                                const ReportComparison& entry, const ReportOptions& options);

}  // namespace vantorel

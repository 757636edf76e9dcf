#pragma once
// The comparison of two documents, the one road every comparison takes: both
// packages opened, Word told from PowerPoint, the redline built (or the
// slides compared) and read back, its numbered changes completing the
// listed ones (complete_listed_changes), then only the steps the caller asks
// for: the preview kept, both documents' Word comments placed on it, the
// changes made without tracking marked, the changes' review fingerprints
// and the stored review. Writing the outputs is left to the outputs tier,
// after the check that no output replaces an input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "document/comments/word_comments.h"
#include "document/display/display_document.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "engine/untracked/untracked.h"
#include "engine/untracked/untracked_matching.h"
#include "office/package/package.h"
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

// Whether the changes made without tracking are marked: asked when the
// original is the draft we sent and the revised document the other side's
// answer to it (Word documents).
enum class UntrackedChanges : std::uint8_t { Unmarked, Marked };

// How a comparison tells its documents' kind.
enum class KindRule : std::uint8_t {
    // Two Word documents or two presentations, told apart by their main parts.
    Told,
    // Not told apart: the redline builder takes any package and refuses
    // what is no Word document.
    WordOnly,
};

// How the error of a document that cannot be opened reads.
enum class OpenErrors : std::uint8_t {
    Plain,  // the package's error alone
    Named,  // "could not open {path}" above the package's error
};

// What a step that fails does to the comparison.
enum class FailurePolicy : std::uint8_t {
    // A redline that cannot be read back (when anything read back is asked
    // for) or a failed check for changes made without tracking fails it.
    Strict,
    // Only a failed check for changes made without tracking leaves the
    // comparison without its marks (the error kept).
    UntrackedOptional,
    // A redline that cannot be read back, or a failed check for changes
    // made without tracking, leaves the comparison without them (the
    // preview's or the check's error kept).
    Lenient,
};

// What a caller wants beside the comparison itself.
struct ComparisonSteps {
    // The redline read back as a preview, kept (a slide comparison always
    // has its view). A Word comparison always reads it, for its counts.
    bool preview = false;
    // Both documents' Word comments placed on the preview (Word documents);
    // comments that cannot be read are left out.
    bool word_comments = false;
    UntrackedChanges untracked = UntrackedChanges::Unmarked;
    // One review fingerprint per numbered change.
    bool fingerprints = false;
    // The stored review of the comparison (with the fingerprints).
    std::optional<ReviewLookup> review{};
    // Both documents' Word comments merged into the redline.
    bool merge_comments = true;
    // The redline is to be written: its parts are compressed as they will be
    // written beside its reading back, so that writing it only copies.
    bool redline_written = false;
    OpenErrors open_errors = OpenErrors::Plain;
    FailurePolicy failures = FailurePolicy::Strict;
    // The redline's main part tree is freed after the comparison returns,
    // at the lowest priority, rather than before (TreeFreeing::Later).
    bool tree_freed_later = false;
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
    // above is the first's).
    std::vector<ComparisonSummary> comparisons{};
};

struct OpenedPair {
    Package original{};
    Package revised{};
};

// The refusal of a redline file for two presentations.
inline constexpr std::string_view kPresentationRedlineRefusal =
    "PowerPoint has no tracked changes, so two presentations cannot be compared into a redline file; write the "
    "comparison as a PDF report instead";

// One document opened, its error reading as asked.
Result<Package> open_document(const std::filesystem::path& path, OpenErrors errors);

// One document opened and its main part told, once, by the one reader of
// kinds (none: neither a Word document nor a presentation).
struct OpenedDocument {
    Package package{};
    std::optional<MainPart> main{};
};

// open_document, its main part told.
Result<OpenedDocument> open_told_document(const std::filesystem::path& path, OpenErrors errors);

// Both documents opened, the original first.
Result<OpenedPair> open_pair(const std::filesystem::path& original, const std::filesystem::path& revised,
                             OpenErrors errors);

// One document of a comparison, and its kind when a decision needed it
// before the document was opened (read from its file's directory).
struct PlannedInput {
    std::filesystem::path path{};
    std::optional<DocumentKind> kind{};
};

// One comparison of two documents as planned before either is opened: the
// documents, how their kind is told and the steps wanted.
struct PairPlan {
    PlannedInput original{};
    PlannedInput revised{};
    KindRule kinds = KindRule::Told;
    ComparisonSteps steps{};
};

// A plan of two Word documents whose kind is not told (KindRule::WordOnly):
// the redline builder refuses anything else.
PairPlan word_pair_plan(std::filesystem::path original, std::filesystem::path revised, ComparisonSteps steps);

// The kind of an opened input: the plan's when it told one, else its
// package's main part's; none when neither says.
std::optional<DocumentKind> input_kind(const PlannedInput& input, const Package& package);

// The kind both opened documents share, each told as input_kind tells it.
// Errors: "not a Word document or PowerPoint presentation" (the original
// examined first), "cannot compare a {} with a {}: both documents must be
// Word documents or both PowerPoint presentations".
Result<DocumentKind> comparison_kind(const PairPlan& plan, const Package& original, const Package& revised);

// The comparison of the plan's two documents, open as packages (only read),
// and its steps. The review step reads the files the lookup names. Errors:
// those of telling the kinds apart (KindRule::Told), those of the
// comparison, of reading the redline back and of the untracked check (as
// the failure policy lets them).
Result<Comparison> compare_opened(const PairPlan& plan, const Package& original, const Package& revised,
                                  const CompareOptions& options);

// The plan's documents opened and compared. Errors: those of opening, then
// those of compare_opened.
Result<Comparison> compare_planned(const PairPlan& plan, const CompareOptions& options);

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

}  // namespace vantorel

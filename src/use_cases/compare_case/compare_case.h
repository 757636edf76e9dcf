#pragma once
// compare: the one use case of every comparison the program, the MCP server
// and the window make. Two files, or one revised file against several
// earlier versions for one report, or versions of a project document with
// their numbers, are compared by run_comparison into one Comparison (a
// report's entries kept beside it); its outputs (the redline file, the PDF
// report) are written by a step of their own. A report may also lead with a
// comparison already made and follow it with its comparisons with earlier
// versions. Also the carrying of the original's open text comments to the
// revised document that goes with a comparison.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "comparison/pipeline/pipeline.h"
#include "document/comments/word_comments.h"
#include "document/display/display_document.h"
#include "document/view/view.h"
#include "engine/redline/options.h"
#include "engine/redline/state.h"
#include "engine/untracked/untracked_matching.h"
#include "outputs/combined_reports/combined_reports.h"
#include "outputs/comment_carry/carry.h"
#include "outputs/report/inputs.h"
#include "records/comment_store/anchoring.h"
#include "records/comment_store/listings.h"
#include "records/project/project.h"
#include "support/base/result.h"

namespace vantorel {

// Where the outputs a request does not name go.
enum class UnnamedOutputs : std::uint8_t {
    // Nowhere: only the named outputs are written (the command line, which
    // requires one).
    Left,
    // Beside the revised document: a Word comparison's redline, a
    // presentation's PDF report, and the report of several comparisons; a
    // presentation's one named output is taken as its PDF report (the MCP
    // tools, whose caller may name none).
    BesideRevised,
};

// The original's open text comments carried to the revised document once
// the comparison is written: the two documents (the original may be another
// version than the one compared) and the folders of their comment files.
struct CommentCarry {
    std::filesystem::path original{};
    std::filesystem::path revised{};
    std::filesystem::path original_folder{};
    std::filesystem::path revised_folder{};
};

// What a comparison is made for.
enum class ComparisonUse : std::uint8_t {
    // Its outputs (or its counts): the view read back only as they need it.
    Written,
    // Shown as the window shows it: the view and both documents' Word
    // comments kept, and a redline that cannot be read back, or a check for
    // changes made without tracking that fails, leaves the comparison
    // without them (the error kept) instead of failing it; the view is then
    // drawn with its view_parts.
    Shown,
};

// Whether each listed change of two Word documents carries its number
// ("change", from 1), the one the report, issue links and turns give it.
enum class ChangeNumbering : std::uint8_t { Unnumbered, Numbered };

struct CompareDocumentsRequest {
    std::filesystem::path original{};
    std::filesystem::path revised{};
    // What write_comparison_outputs writes; run_comparison refuses an
    // output that would replace an input, a version or the other output.
    ComparisonOutputs outputs{};
    CompareOptions options{};
    ReportOptions report{};
    // Two files only: the changes made without tracking, and the listed
    // changes' numbers.
    UntrackedChanges untracked = UntrackedChanges::Unmarked;
    ChangeNumbering numbering = ChangeNumbering::Unnumbered;
    // Several earlier versions in one report, newest first (the original
    // among them); empty for a comparison of two files.
    std::vector<EarlierVersion> earlier{};
    // The earlier versions' numbers, when they are versions of a project.
    std::vector<std::uint64_t> earlier_numbers{};
    // The folder whose stored reviews a report of several comparisons shows.
    std::optional<std::filesystem::path> reviews{};
    // The project whose versions are compared, held by the caller: no output
    // may replace one of its versions, and the outputs are kept out of its
    // documents' scans. None for a plain comparison, whose outputs only
    // their names (kRedlineSuffix) keep out of the scans: it writes no project
    // file.
    const Project* project = nullptr;
    // What the comparison is for; Shown only for two files.
    ComparisonUse use = ComparisonUse::Written;
    // compare_documents only: where unnamed outputs go, and the comments
    // carried after the writes.
    UnnamedOutputs unnamed = UnnamedOutputs::Left;
    std::optional<CommentCarry> carry{};
};

// What compare_documents did: the request as it ran (its outputs named),
// the comparison, and what carrying the comments did (none when not asked,
// when there was nothing to carry or it failed).
struct CompareDocumentsResult {
    CompareDocumentsRequest request{};
    Comparison comparison{};
    std::optional<CarryReport> carried{};
};

// The refusal of several earlier versions without a PDF report; the front
// end adds the hint that names its own input.
inline constexpr std::string_view kEarlierVersionsNeedReport =
    "comparing with several earlier versions writes a PDF report";

// The one entry of a comparison that writes: the comparison planned, run
// (its outputs refused first when they would replace an input or a
// version), its outputs written and the comments carried. Errors: those of
// plan_comparison, run_comparison and write_comparison_outputs.
Result<CompareDocumentsResult> compare_documents(const CompareDocumentsRequest& request);

// What a view of a comparison (or of a document alone) is drawn with beside
// the view itself: each numbered change's review fingerprint, the changes
// that touch only references, and, asked for where text comments can
// anchor, the paragraphs of the revised document they anchor in.
struct ViewParts {
    std::vector<std::string> fingerprints{};
    std::vector<std::size_t> reference_only_changes{};
    std::shared_ptr<const CommentParagraphs> comment_paragraphs{};
};

// Which of the view parts are asked for.
enum class ViewPartsFor : std::uint8_t {
    Slides,        // a presentation comparison: no text comments anchor
    WordDocument,  // a Word comparison: the comment paragraphs too
    DocumentAlone  // a Word document reviewed alone: its comment paragraphs only
};

// The parts the view needs, from the view alone (only read: the caller may
// read it at the same time).
ViewParts view_parts(const DisplayDocument& view, ViewPartsFor use);

// A document whose pages Word does not give gets the report's own, so that
// a page layout numbers its pages as the report's list does. A report face
// that cannot be read leaves the pages as they are. With first_pages, only
// the pages a first screen shows are laid out and the rest wait, marked
// partial, for a later whole layout.
void lay_out_report_pages(DisplayDocument& view, std::uint32_t first_pages = 0);
// The same, giving back the view the pages were laid out from
// (lay_out_own_pages_keeping_view); none when none was laid out.
std::optional<ComparisonView> lay_out_report_pages_keeping_view(DisplayDocument& view, std::uint32_t first_pages);

// One document opened and read as it is reviewed alone: its view and its
// Word comments placed on it (comments that cannot be read are left out).
struct DocumentAlone {
    DisplayDocument view{};
    std::vector<PlacedComment> word_comments{};
    DocumentKind kind = DocumentKind::Word;  // as its main part tells
};

// Errors: those of opening the package and reading its view.
Result<DocumentAlone> open_document_alone(const std::filesystem::path& path);

// One earlier version of a report that leads with a comparison already
// made, with the folder whose stored review its comparison shows.
struct ShownReportVersion {
    EarlierVersion version{};
    std::optional<std::filesystem::path> reviews{};
};

// A report that leads with a comparison already made and shown (the
// window's open one), followed by the revised document's comparison with
// each earlier version, newest first. The shown comparison is not made
// again: its entry, its view among it, leads the list that the rounds are
// marked over. Its output is guarded by the caller.
struct ShownComparisonReport {
    std::filesystem::path revised{};
    ReportComparison shown{};
    std::vector<ShownReportVersion> earlier{};
    CompareOptions options{};  // the shown comparison's, for every earlier comparison too
    std::string date{};        // the date of every earlier comparison's entry
    ReportOptions report{};
    std::filesystem::path pdf{};
};

// What such a report left out: the earlier versions (by their labels) whose
// comparison went without its Word comments, or without its marks of the
// changes made without tracking, because they could not be read or checked.
struct ShownReportGaps {
    std::vector<std::string> without_comments{};
    std::vector<std::string> without_marks{};
};

// The revised document opened once, compared with each earlier version,
// the rounds marked and the report written. Errors: those of opening,
// comparing and rendering, "writing {pdf}".
Result<ShownReportGaps> write_shown_comparison_report(ShownComparisonReport request);

// The versions of a project document a comparison takes: the revised one,
// the original and, for a report of several, every earlier version newest
// first (the original among them).
struct ProjectVersions {
    std::size_t document = 0;
    std::size_t original = 0;
    std::size_t revised = 0;
    std::vector<std::size_t> earlier{};
};

// The original, then each named version ("base": the version the revised
// one answers), without repeats, newest first. Errors: "{revised} has no
// base version", those of resolve_version_name, "{revised} is the version
// compared; name an earlier one".
Result<std::vector<std::size_t>> earlier_project_versions(const Project& project, std::size_t document,
                                                          std::size_t original, std::size_t revised,
                                                          const std::vector<std::string>& names);

// The request for the versions: their paths, the project, the untracked
// marks when the revised version is a draft from the other side answering
// the original, and for several the earlier versions' entries, numbers and
// the project's reviews folder; the outputs and options are the caller's to
// set. The project must outlive the request.
CompareDocumentsRequest project_comparison_request(const Project& project, const ProjectVersions& versions);

// Carries the earlier document's open comments to its later version through
// the redline of the two (carry_open_comments); the earlier comment file is
// never changed. None when the earlier document has no comment file or no
// open comment; otherwise the counts, and the later comment file written
// when anything was carried. Errors: the system's error for an unreadable document (no
// path added), those of reading either comment file, of reading the
// packages, of the comparison and of writing the later file.
Result<std::optional<CarryReport>> carry_comments(const std::filesystem::path& earlier,
                                                  const std::filesystem::path& later,
                                                  const std::filesystem::path& earlier_folder,
                                                  const std::filesystem::path& later_folder);

// Where carried comments went when they left the earlier document's folder
// for another (the earlier one in a project, the later one in none): "warning:
// the {n} comment(s) carried from {earlier} to {later} are kept in
// {later_folder}[, the application's data folder,] apart from
// {earlier_folder}", so that a matter's comment texts never go elsewhere
// without a word. None when nothing was carried or the folders are one.
std::optional<std::string> carried_elsewhere_note(const CarryReport& report, const std::filesystem::path& earlier,
                                                  const std::filesystem::path& later,
                                                  const std::filesystem::path& earlier_folder,
                                                  const std::filesystem::path& later_folder);

}  // namespace vantorel

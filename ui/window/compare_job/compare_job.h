#pragma once
// The compare job: everything the window compares on a background job (or
// the program at launch, before the toolkit has started) and what it gives
// back. The job reads both documents, tells their kinds apart, compares
// them, reads the redline back as the view and gathers the Word comments,
// the text comments, the stored review's place and the marks of the
// changes made without tracking; nothing in it refers to the window.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "document/comments/word_comments.h"
#include "engine/redline/state.h"
#include "records/review/editing.h"
#include "records/review/review_storage.h"
#include "ui/kit/prefs/prefs.h"
#include "ui/window/comment_stores/comment_stores.h"
#include "ui/window/compare_job/full_view.h"
#include "ui/window/compare_job/pair_project.h"
#include "ui/window/compare_job/slot_checks.h"

namespace vantorel {

struct Package;

// What a successful compare job gives.
struct CompareOutcome {
    DocumentKind kind = DocumentKind::Word;  // as the comparison told it
    std::shared_ptr<const Package> redline;  // two Word documents only
    std::optional<ChangeCounts> counts;      // none for a document reviewed alone
    // The compared document as shown, or the text of the error that kept the
    // redline from being read back.
    std::variant<std::shared_ptr<const DisplayDocument>, std::string> view;
    std::vector<std::string> fingerprints;
    std::vector<std::size_t> reference_only_changes;
    // The Word comments of the documents placed on the view, less the echoes
    // of the text comments.
    std::vector<PlacedComment> word_comments;
    // The text comments of the revised document (or of the document reviewed alone).
    std::optional<CommentsOpened> text_comments;
    // One mark per change made without tracking, when that check ran.
    std::optional<std::vector<bool>> untracked;
    std::optional<ReviewLocation> review_location;
    bool even_and_odd_headers = false;
    // The redline's listed changes (two Word documents), which the later
    // check for changes made without tracking matches against.
    std::shared_ptr<const std::vector<RedlineChange>> changes;
    // Built by the job from `view` and the Word comments (which it then
    // holds no more) rather than on the UI thread.
    std::optional<FullView> full_view;
    // The paragraphs the text comments anchor in, when there are text comments.
    std::shared_ptr<const CommentParagraphs> comment_paragraphs;
    // The project file the job found the documents in and kept the review
    // and comments in (CompareJobInput::find_project).
    std::optional<std::filesystem::path> project_file;
};

using CompareResult = std::variant<CompareOutcome, std::string>;

// Everything the background job owns.
struct CompareJobInput {
    CompareRequest request;
    std::vector<TagWithColour> tags;
    // The open project's folders for the documents that are its versions;
    // none of them: the application's reviews folder.
    RunProjectFolders project;
    // The open project does not hold both documents (or none is open): the
    // job looks for the project that does and takes its folders instead, so
    // that a pair reached before its project is open (at launch, dropped,
    // typed) still finds its review where the project keeps it.
    bool find_project = false;
    // The open project, when it holds either document: the job checks that
    // their folders are believed (check_request_folders) before it reads them.
    std::optional<Project> open_project;
    DataReviewsFolder data_reviews;
    // Called on the job's thread once the redline is read back, before the
    // job lays out its first pages, with the first paragraphs of its body
    // (first_body_paragraphs): the window can shape their words while the
    // job goes on.
    std::function<void(std::shared_ptr<const DisplayDocument>)> first_paragraphs;
};

// The application's reviews folder (VANTOREL_REVIEWS_DIR aside), asked by the compare job.
std::optional<std::filesystem::path> application_reviews_folder();

// The job's input for the request, with the settings' tag catalogue and the
// open project's folders; with none open (or one that does not hold both
// documents) the job looks for their project.
CompareJobInput compare_job_input(const CompareRequest& request, const Prefs& prefs, DataReviewsFolder data_reviews,
                                  const Project* open_project = nullptr);

// The request that the window's first run makes for the launch documents
// (build_app_view), dated `now`; none when that run would not start.
std::optional<CompareRequest> launch_compare_request(const std::vector<std::filesystem::path>& documents,
                                                     const std::optional<std::filesystem::path>& review,
                                                     const Prefs& prefs, const std::string& now);

// The most text of the body's first paragraphs handed to `first_paragraphs`,
// in bytes: with 5,000 the applied comparison still shaped words of its
// first screen, with 25,000 it was drawn no sooner (bench/NOTES.md, "The
// first paragraphs' words shaped before the result").
inline constexpr std::size_t kFirstParagraphsText = 12000;

// The document with only the body's first paragraphs (those of its tables
// among them, as paragraphs of their own), as many as begin within
// `text_bytes` of text, and the font families and sections that choose their
// fonts; the other stories are left out.
DisplayDocument first_body_paragraphs(const DisplayDocument& document, std::size_t text_bytes);

// Reads and compares; the message of a failure is the error with its causes
// joined by ": ", and an unexpected abort is "the comparison panicked".
CompareResult compare_job(CompareJobInput input);

// The author stamped on tracked changes: the setting trimmed of white space,
// or the default author when that leaves nothing.
std::string change_author(const Prefs& prefs);

}  // namespace vantorel
